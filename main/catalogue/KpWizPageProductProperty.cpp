#include "KpWizPageProductProperty.h"

#include "KpAbstractProduct.h"
#include "KpMessageText.h"
#include "KpProductList.h"
#include "KpProductProperty.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

// ---- base ----------------------------------------------------------------------------------

KpWizPageProductProperty::KpWizPageProductProperty(KpWizardProductProperty::CallType callType,
                                                   QWidget* parent)
    : KpWizPage(parent), myCallType(callType)
{
    setMinimumHeight(200);
}

KpWizardProductProperty* KpWizPageProductProperty::productWizard() const
{
    return qobject_cast<KpWizardProductProperty*>(wizard());
}

QString KpWizPageProductProperty::currentlySelected() const
{
    if (myCombo)
        return myCombo->currentText();
    if (myButtons && myButtons->checkedButton())
        return myButtons->checkedButton()->text();
    return QString();
}

bool KpWizPageProductProperty::isComplete() const
{
    if (myCombo)
        return !myCombo->currentText().isNull();
    if (myButtons)
        return myButtons->checkedButton() && !myButtons->checkedButton()->text().isNull();
    return true;
}

int KpWizPageProductProperty::nextId() const
{
    KpWizardProductProperty* w = productWizard();
    return w ? w->firstNonEmptyPageId(pageId + 1) : -1;
}

void KpWizPageProductProperty::selectionChanged()
{
    if (KpWizardProductProperty* w = productWizard())
        w->deleteSelectionsAfterPageID(pageId);
}

void KpWizPageProductProperty::deleteMyObjects()
{
    myCombo = nullptr;
    myButtons = nullptr;
    KpWizPage::deleteMyObjects();
}

QStringList KpWizPageProductProperty::orderValues(const QStringList& values)
{
    // Values are put in numeric order only when every one of them is an integer as written
    // ("7", "-3"; not "07", " 7" or "A4"); otherwise they keep the catalogue's order. Either
    // way each value is offered with its own text, the one the products carry.
    QList<QPair<int, QString>> numbers;
    for (const QString& v : values) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok || QString::number(n) != v)
            return values;
        numbers << qMakePair(n, v);
    }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const QPair<int, QString>& a, const QPair<int, QString>& b) {
                         return a.first < b.first;
                     });
    QStringList ordered;
    for (const auto& n : numbers)
        ordered << n.second;
    return ordered;
}

QString KpWizPageProductProperty::noteText() const
{
    const bool isNew = myCallType == KpWizardProductProperty::NewProduct;
    if (isMutable()) {
        if (isMutableInMain() || isNew)
            return QString();
        return KpTR::TRANSLATE(
            tr("<qt><font color=\"red\">This property can only be changed by editing the "
               "product.</font></qt>"),
            tr("@<qt><font color=\"red\">Diese Eigenschaft können Sie nur durch Bearbeiten des "
               "Produktes ändern.</font></qt>"));
    }
    if (isNew)
        return KpTR::TRANSLATE(
            tr("<qt><font color=\"red\">This property can't be changed later on.</font></qt>"),
            tr("@<qt><font color=\"red\">Diese Eigenschaft können Sie später nicht mehr "
               "ändern.</font></qt>"));
    return KpTR::TRANSLATE(
        tr("<qt><font color=\"red\">This property can't be changed.</font></qt>"),
        tr("@<qt><font color=\"red\">Diese Esgenschaft können Sie nicht mehr ändern.</font></qt>"));
}

void KpWizPageProductProperty::initializePage()
{
    QString restore;
    if (myCallType == KpWizardProductProperty::UpdateProperties) {
        restore = currentlySelected();
        if (restore.isEmpty())
            restore = defaultSelection();
    }
    deleteMyObjects();

    auto keep = [this](QObject* o) {
        myObjects << o;
        return o;
    };
    auto* main = new QVBoxLayout;
    keep(main);
    // The titles name products and properties of the lab's catalogue: shown as they stand.
    auto* header = new QLabel(KpPLUGIN::KpMessageText::fill(
                                  QStringLiteral("<font size=\"+1\">%1</font><br><b>%2</b><br>"), myTitle, mySubTitle)
                                  .text());
    keep(header);
    main->addWidget(header);
    auto* row = new QHBoxLayout;
    keep(row);
    main->addLayout(row);
    auto* column = new QVBoxLayout;
    keep(column);
    row->addLayout(column);

    const bool enabled = isMutableInMain() || myCallType == KpWizardProductProperty::NewProduct;
    const QStringList offered = orderValues(values());

    if (offered.size() > 8) {
        if (!offered.contains(restore))
            restore = offered.first();
        myCombo = new QComboBox;
        keep(myCombo);
        myCombo->addItems(offered);
        myCombo->setEnabled(enabled);
        if (!restore.isEmpty()) {
            const int at = offered.indexOf(restore);
            if (at >= 0)
                myCombo->setCurrentIndex(at);
        }
        auto* comboRow = new QHBoxLayout;
        keep(comboRow);
        comboRow->addWidget(myCombo);
        comboRow->addStretch();
        column->addLayout(comboRow);
        connect(myCombo, &QComboBox::currentIndexChanged, this,
                &KpWizPageProductProperty::completeChanged);
        connect(myCombo, &QComboBox::currentIndexChanged, this,
                &KpWizPageProductProperty::selectionChanged);
    } else if (!offered.isEmpty()) {
        myButtons = new QButtonGroup(this);
        keep(myButtons);
        for (const QString& value : offered) {
            auto* button = new QRadioButton(value);
            keep(button);
            button->setEnabled(enabled);
            if ((!restore.isEmpty() && restore == value) || offered.size() == 1)
                button->setChecked(true);
            myButtons->addButton(button);
            column->addWidget(button);
            connect(button, &QAbstractButton::released, this,
                    &KpWizPageProductProperty::completeChanged);
            connect(button, &QAbstractButton::released, this,
                    &KpWizPageProductProperty::selectionChanged);
        }
    }
    if (!offered.isEmpty())
        column->addStretch();

    if (!infoPixmap.isNull()) {
        row->addStretch();
        auto* pictureColumn = new QVBoxLayout;
        keep(pictureColumn);
        auto* picture = new QLabel;
        keep(picture);
        picture->setPixmap(infoPixmap);
        pictureColumn->addWidget(picture);
        pictureColumn->addStretch();
        row->addLayout(pictureColumn);
    }

    if (infoText.isEmpty()) {
        main->addStretch();
    } else {
        auto* text = new QTextBrowser;
        keep(text);
        text->setReadOnly(true);
        text->setOpenLinks(false);
        text->setWordWrapMode(QTextOption::WordWrap);
        text->setText(infoText);
        if (!infoPixmap.isNull() && infoPixmap.height() > infoPixmap.width())
            column->addWidget(text, 10);
        else
            main->addWidget(text, 10);
    }

    const QString note = noteText();
    if (!note.isEmpty()) {
        auto* noteLabel = new QLabel(note);
        keep(noteLabel);
        noteLabel->setObjectName(QStringLiteral("propertyNote"));
        noteLabel->setWordWrap(true);
        main->addWidget(noteLabel);
    }
    setLayout(main);
}

// ---- product families ----------------------------------------------------------------------

KpWizPageProductNames::KpWizPageProductNames(KpWizardProductProperty::CallType callType,
                                             const QStringList& products, QWidget* parent)
    : KpWizPageProductProperty(callType, parent)
{
    setWizTitle(KpTR::TRANSLATE(tr("Product selection "), tr("@Produktauswahl ")));
    infoName = QStringLiteral("products");
    setInfoPixmap2(infoName, infoPlugin);
    if (products.isEmpty()) {
        qWarning("KpWizPageProductNames::product: products is empty");
        return;
    }
    KpProductList* catalogue = KpProductList::instance();
    genericNames = catalogue->genericNamesForProductList(products);
    if (!genericNames.isEmpty())
        product = catalogue->findProduct(genericNames.first());
}

QString KpWizPageProductNames::defaultSelection() const
{
    return product ? product->genericName() : QString();
}

QString KpWizPageProductNames::currentlySelected() const
{
    const QString chosen = KpWizPageProductProperty::currentlySelected();
    return chosen.isNull() ? defaultSelection() : chosen;
}

// ---- products of a family ------------------------------------------------------------------

KpWizPageProductGenericNames::KpWizPageProductGenericNames(
    KpWizardProductProperty::CallType callType, QWidget* parent)
    : KpWizPageProductProperty(callType, parent)
{
    setWizTitle(KpTR::TRANSLATE(tr("Product selection "), tr("@Produktauswahl ")));
}

KpAbstractProduct* KpWizPageProductGenericNames::product() const
{
    KpWizardProductProperty* w = productWizard();
    return w ? KpProductList::instance()->findProduct(w->collectGenericName()) : nullptr;
}

void KpWizPageProductGenericNames::initializePage()
{
    if (KpAbstractProduct* p = product()) {
        setWizSubTitle(p->genericName());
        infoName = p->genericName();
        infoPlugin = p->pluginName();
        setInfoPixmap2(infoName, infoPlugin);
    }
    KpWizPageProductProperty::initializePage();
}

QStringList KpWizPageProductGenericNames::values()
{
    KpAbstractProduct* p = product();
    return p ? KpProductList::instance()->productGroupsForGenericName(p->genericName())
             : QStringList();
}

QString KpWizPageProductGenericNames::defaultSelection() const
{
    KpAbstractProduct* p = product();
    return p ? p->name() : QString();
}

QString KpWizPageProductGenericNames::currentlySelected() const
{
    const QString chosen = KpWizPageProductProperty::currentlySelected();
    return chosen.isNull() ? defaultSelection() : chosen;
}

// ---- one property --------------------------------------------------------------------------

KpWizPageProperty::KpWizPageProperty(KpWizardProductProperty::CallType callType,
                                     KpProductProperty* property, KpAbstractProduct* startProduct,
                                     QWidget* parent)
    : KpWizPageProductProperty(callType, parent), myProperty(property), startProduct(startProduct)
{
    setWizSubTitle(KpTR::TRANSLATE(tr("Property \""), tr("@Eigenschaft \"")) + property->name
                   + QLatin1Char('"'));
    infoName = property->internalName;
}

void KpWizPageProperty::initializePage()
{
    KpWizardProductProperty* w = productWizard();
    const QStringList ids = w ? w->collectProductIDs(pageId) : QStringList();
    KpAbstractProduct* first =
        ids.isEmpty() ? nullptr : KpProductList::instance()->findProductByID(ids.first());
    if (first) {
        setWizTitle(KpTR::TRANSLATE(tr("Properties for "), tr("@Eigenschaften für "))
                    + first->genericName());
        infoPlugin = first->pluginName();
        setInfoPixmap2(infoName, infoPlugin);
    } else {
        setWizTitle(KpTR::TRANSLATE(tr("Properties "), tr("@Eigenschaften ")));
    }
    KpWizPageProductProperty::initializePage();
}

QStringList KpWizPageProperty::values()
{
    KpWizardProductProperty* w = productWizard();
    if (!w)
        return QStringList();
    return KpProductList::instance()->valuesForProductProperty(w->collectProductIDs(pageId),
                                                               myProperty->name);
}

QString KpWizPageProperty::defaultSelection() const
{
    if (!startProduct)
        return QString();
    const KpProductPropertyMap properties = startProduct->properties();
    KpProductProperty* own = properties.value(myProperty->name);
    return own ? own->value : QString();
}

bool KpWizPageProperty::isMutable() const
{
    return myProperty->isMutable;
}

bool KpWizPageProperty::isMutableInMain() const
{
    return myProperty->isMutableInMain();
}
