/*
 * Fills a combo box with aspect ratios and keeps follower boxes in step with master boxes. Entries
 * carry raw ratio pointers, first from the configuration and, once productChanged(name) finds a
 * product, from that product. Two static lists record the participating boxes; constructor and
 * destructor maintain them together with the signal connections. A master's choice reaches
 * followers by index through the connected signal, or by ratio name through sendAllSlaves.
 */
#include "KpCropRatioComboBox.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpImageSettings.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtWidgets/QStyleFactory>

QList<KpAspectRatioComboBox*> KpAspectRatioComboBox::allFCBs;
QList<KpAspectRatioComboBox*> KpAspectRatioComboBox::masterFCBs;

KpAspectRatioComboBox::KpAspectRatioComboBox(bool editable, QWidget* parent, const char* name,
                                             int role, const QString& product)
    : QComboBox(parent), productName(product)
{
    setEditable(editable);
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (KpImageSettings::groupSetsUsed()) {
        if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows"))) {
            // setStyle() does not take ownership, so the box becomes the parent and the style is
            // deleted with it.
            style->setParent(this);
            setStyle(style);
        }
    }

    if (role == MasterRole) {
        // Connecting before the box joins allFCBs keeps it from being connected to itself. Earlier
        // masters in the list are connected too, but their slot returns at once.
        for (KpAspectRatioComboBox* box : std::as_const(allFCBs))
            connect(this, &QComboBox::activated, box,
                    qOverload<int>(&KpAspectRatioComboBox::activatedByMaster));
        master = true;
        masterFCBs.append(this);
        allFCBs.append(this);
    } else if (role == FollowerRole) {
        allFCBs.append(this);
    }
    // The entries come from the configuration even when a product name was given; until
    // productChanged(name) runs, the name only helps selectAspectRatio find a default.
    fill();
}

KpAspectRatioComboBox::~KpAspectRatioComboBox()
{
    // The static lists hold plain pointers, so a box must leave them before it dies; otherwise the
    // next master or sendAllSlaves would use a dead object.
    allFCBs.removeAll(this);
    if (master) {
        for (KpAspectRatioComboBox* box : std::as_const(allFCBs))
            disconnect(this, &QComboBox::activated, box,
                       qOverload<int>(&KpAspectRatioComboBox::activatedByMaster));
        masterFCBs.removeAll(this);
    }
    for (KpAspectRatioComboBox* m : std::as_const(masterFCBs))
        disconnect(m, &QComboBox::activated, this,
                   qOverload<int>(&KpAspectRatioComboBox::activatedByMaster));
    // Holds only ratios read from the configuration; a product's ratios are not entered here and
    // so are not deleted.
    qDeleteAll(ownedRatios);
    delete freehandFallback;
}

QList<KpAspectRatioComboBox*> KpAspectRatioComboBox::allBoxes()
{
    return allFCBs;
}

QList<KpAspectRatioComboBox*> KpAspectRatioComboBox::masterBoxes()
{
    return masterFCBs;
}

void KpAspectRatioComboBox::fill()
{
    QList<KpAspectRatio*>* list =
        KpApplicationConfig::instance()->aspectRatioList(QStringLiteral("aspectratios"));
    const QList<KpAspectRatio*> previous = ownedRatios;
    ownedRatios = *list;
    delete list;
    fill(ownedRatios);
    // The old ratios go last, because the entries point at them until the refill has replaced
    // them.
    qDeleteAll(previous);
}

void KpAspectRatioComboBox::fill(const QList<KpAspectRatio*>& ratios)
{
    // Keeps clear() and addItem() from announcing passing selections; the earlier blocking state
    // is restored afterwards, so a caller's own block survives.
    const bool blocked = blockSignals(true);
    clear();
    for (KpAspectRatio* ratio : ratios) {
        if (ratio)
            addItem(ratio->caption(), QVariant::fromValue(ratio));
    }
    blockSignals(blocked);
    update();
}

KpAspectRatio* KpAspectRatioComboBox::ratioAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return itemData(index).value<KpAspectRatio*>();
}

QList<KpAspectRatio*>* KpAspectRatioComboBox::getAspectRatioList() const
{
    auto* list = new QList<KpAspectRatio*>;
    for (int i = 0; i < count(); ++i)
        list->append(ratioAt(i));
    return list;
}

KpAspectRatio* KpAspectRatioComboBox::getCurrentRatio()
{
    if (count() == 0) {
        // Created on first need and reused, so repeated calls on an empty box return the same
        // pointer until the box is destroyed.
        if (!freehandFallback) {
            freehandFallback = KpAspectRatio::createAspectRatio(
                QStringLiteral("freehand"), false, 1, 0,
                QStringLiteral("KpAspectRatioComboBox::getCurrentRatio::auto"),
                KpTR::TRANSLATE(tr("Freehand"), tr("@Freihand")), false);
        }
        return freehandFallback;
    }
    if (currentIndex() < 0) {
        qDebug() << "KpAspectRatioComboBox::getCurrentRatio: no item selected";
        return nullptr;
    }
    return ratioAt(currentIndex());
}

// Selects the first entry with the same name and leaves the selection alone if there is none.
// setCurrentIndex() does not emit activated, so callers emit it themselves where listeners must
// react.
bool KpAspectRatioComboBox::trySelectAspectRatio(const KpAspectRatio* ratio)
{
    if (!ratio)
        return false;
    for (int i = 0; i < count(); ++i) {
        KpAspectRatio* entry = ratioAt(i);
        if (entry && entry->equals(ratio)) {
            setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// True means the requested ratio itself was selected. On false the selection may still have moved,
// to the product's default ratio or else to the first entry.
bool KpAspectRatioComboBox::selectAspectRatio(const KpAspectRatio* ratio)
{
    if (trySelectAspectRatio(ratio))
        return true;
    if (!productName.isEmpty()) {
        KpAbstractProduct* product = KpProductList::instance()->findProduct(productName);
        if (product && trySelectAspectRatio(product->defaultAspectRatio()))
            return false;
    }
    if (count() > 0)
        setCurrentIndex(0);
    return false;
}

void KpAspectRatioComboBox::hideOrShowMyself()
{
    if (KpApplicationConfig::instance()->hideAspectRatioBoxes(count())) {
        hide();
        emit hidesItself();
    } else {
        show();
        emit showsItself();
    }
}

void KpAspectRatioComboBox::activatedByMaster(int index)
{
    if (master)
        return;
    // The index is used as it stands, so a follower must list its ratios in the same order as its
    // master; the overload taking a ratio matches by name instead.
    setCurrentIndex(index);
    emit activated(currentIndex());
}

void KpAspectRatioComboBox::activatedByMaster(KpAspectRatio* ratio)
{
    if (master)
        return;
    // A fallback selection changes the box silently: activated is emitted only if the master's
    // ratio was found.
    if (selectAspectRatio(ratio))
        emit activated(currentIndex());
}

void KpAspectRatioComboBox::sendAllSlaves()
{
    KpAspectRatio* ratio = getCurrentRatio();
    // Walks a copy, so a box created or removed by a slot does not change the list during the
    // loop. Masters, this one included, ignore the call.
    const QList<KpAspectRatioComboBox*> boxes = allFCBs;
    for (KpAspectRatioComboBox* box : boxes)
        box->activatedByMaster(ratio);
}

void KpAspectRatioComboBox::productChanged()
{
}

void KpAspectRatioComboBox::productChanged(const QString& name)
{
    // Set before the selection below, which uses the name to look up the default ratio.
    productName = name;
    KpAspectRatio* remembered = getCurrentRatio();
    // The remembered ratio may belong to this box: it stays alive until the selection is made.
    QList<KpAspectRatio*> retired;
    retired.swap(ownedRatios);

    KpAbstractProduct* product =
        name.isEmpty() ? nullptr : KpProductList::instance()->findProduct(name);
    if (product) {
        fill(product->getAspectRatioList());
        // A master moves to the new product's default, while a follower tries to keep its current
        // ratio by name.
        if (master && product->defaultAspectRatio())
            remembered = product->defaultAspectRatio();
    } else {
        // An unknown product leaves the entries as they are.
        ownedRatios.swap(retired);
    }
    selectAspectRatio(remembered);
    // Empty when the product was unknown, since the swap above gave the ratios back to the box.
    qDeleteAll(retired);
    hideOrShowMyself();
}

void KpAspectRatioComboBox::setCurrentItem(int index)
{
    setCurrentIndex(index);
}
