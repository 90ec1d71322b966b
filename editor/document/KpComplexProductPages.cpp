// Page counts of a complex product (with bonus pages), the switch to the variant of another
// page count, adding and removing page groups, and the structure of a new product: a cover
// (back, spine, front) and inner page groups, filled with page templates.

#include "KpComplexProduct.h"
#include "KpWholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QUndoStack>
#include <QtWidgets/QProgressDialog>

#include <algorithm>
#include <memory>

#include "KpComChangeNumberOfPages.h"
#include "KpException.h"
#include "KpFunProduct.h"
#include "KpGIBase.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGIRect.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpPage.h"
#include "KpPageVerdict.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceFactory.h"
#include "KpResourceStyle.h"

#include "KpResourcePageTemplate.h"
#include "KpVerdictStamp.h"

namespace fun_040904 {

namespace {

KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

bool toInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

double cm(const QMap<QString, QString>& properties, const char* key)
{
    return properties.value(QLatin1String(key)).toDouble() * 0.1;
}

// Inner pages come in spreads: an odd count would lose a page and fewer than two would still
// make two, so the count is made even and at least two.
int inSpreads(int pages)
{
    return qMax(2, pages + (pages % 2 != 0 ? 1 : 0));
}

KpPage* pageOfRole(KpGIPageGroup* pageGroup, int role)
{
    for (KpPage* page : pageGroup->pages()) {
        if (page->ID() == role)
            return page;
    }
    return nullptr;
}

// The variants of the product in "pages": product ID to page count.
QMap<QString, QString> pageVariants(KpLumoraInterface* h, const QString& productID)
{
    QMap<QString, QString> variants;
    if (!h)
        return variants;
    for (const QString& id :
         h->getProductIDsForPropertyVariation(productID, QStringLiteral("pages")))
        variants.insert(id, h->getProductPluginProperties(id).value(QStringLiteral("pages")));
    return variants;
}

} // namespace

// ---- counts -------------------------------------------------------------------------------------

int KpComplexProduct::numberOfPagesIntern(const QMap<QString, QString>& properties)
{
    int pages = 0;
    return toInt(properties.value(QStringLiteral("inletpages")), &pages) ? pages
                                                                          : numberOfPages(properties);
}

bool KpComplexProduct::hasBonusPages() const
{
    const QString value = myProperties.value(QStringLiteral("bonuspages"));
    return value == QLatin1String("true") || value == QLatin1String("inclusive")
           || value == QLatin1String("exclusive");
}

bool KpComplexProduct::includeBonusPagesInPageCount() const
{
    return myProperties.value(QStringLiteral("bonuspages")) == QLatin1String("inclusive");
}

int KpComplexProduct::numberOfPagesIncludingBonusPages(const QMap<QString, QString>& properties)
{
    const int n = numberOfPagesIntern(properties);
    return hasBonusPages() && !includeBonusPagesInPageCount() ? n + 2 : n;
}

int KpComplexProduct::numberOfPagesExcludingBonusPages(const QMap<QString, QString>& properties)
{
    const int n = numberOfPagesIntern(properties);
    return hasBonusPages() && includeBonusPagesInPageCount() ? n - 2 : n;
}

int KpComplexProduct::calculateNumberOfInletPages()
{
    int pages = 0;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        if (pageGroup->layoutType() == KpGIPageGroup::inlet && pageGroup->kpgscene())
            pages += pageGroup->kpgscene()->pageList().size();
    }
    return pages + numberOfPages() - numberOfPagesIncludingBonusPages();
}

int KpComplexProduct::numberOfInletPagesLaidOut(const QMap<QString, QString>& properties)
{
    return inSpreads(numberOfPagesExcludingBonusPages(properties)) + (hasBonusPages() ? 2 : 0);
}

namespace KpPageVerdict {

namespace {
const KpEditorTexts tr2("KpComplexProduct");
const char* const keptPageCountName = "kpKeptPageCount";
const char* const loadDamageName = "kpLoadDamage";
// The refusal of the last order, below the state of the layout file it was made of.
const char* const orderRefusalFile = "order_refusal.txt";
} // namespace

int pagesLaidOut(const KpComplexProduct& product)
{
    int pages = 0;
    for (const KpGIPageGroup* pageGroup : product.pageGroupList()) {
        if (pageGroup && pageGroup->layoutType() != KpGIPageGroup::cover)
            pages += pageGroup->pages().size();
    }
    return pages;
}

int keptPageCount(const KpComplexProduct& product)
{
    const QVariant kept = product.property(keptPageCountName);
    return kept.isValid() ? kept.toInt() : -1;
}

void setKeptPageCount(KpComplexProduct& product, int pages)
{
    product.setProperty(keptPageCountName, pages >= 0 ? QVariant(pages) : QVariant());
}

void changeKeptPageCount(KpComplexProduct& product, int pages)
{
    const int kept = keptPageCount(product);
    if (kept >= 0)
        setKeptPageCount(product, qMax(0, kept + pages));
}

QString loadDamage(const KpComplexProduct& product)
{
    return product.property(loadDamageName).toString();
}

void setLoadDamage(KpComplexProduct& product, const QString& code)
{
    product.setProperty(loadDamageName, code.isEmpty() ? QVariant() : QVariant(code));
}

QString loadDamageMessage(const KpComplexProduct& product)
{
    const QString damage = loadDamage(product);
    if (damage.isEmpty())
        return QString();
    if (damage == QLatin1String("corrupt_document:missing_original")) {
        // Each picture named with its page and its missing file.
        QStringList text{tr2("Pictures of its layout are missing.",
                             "@Bilder seiner Gestaltung fehlen.")};
        text << product.missingPicturesOnLoad();
        return text.join(QLatin1Char(' '));
    }
    return tr2("Its layout file is damaged and could not be read completely.",
               "@Seine Layout-Datei ist beschädigt und konnte nicht vollständig gelesen werden.");
}

bool layoutFileLost(const QDir& container)
{
    return !QFileInfo::exists(container.filePath(QStringLiteral("layout.xml")))
           && QFileInfo::exists(container.filePath(QStringLiteral("productid.txt")));
}

QString lostLayoutMessage()
{
    return tr2("Its layout file is missing, so its design is lost.",
               "@Seine Layout-Datei fehlt, daher ist seine Gestaltung verloren.");
}

QString refusalOfOrderFiles(KpComplexProduct& product)
{
    if (auto* fun = dynamic_cast<KpFunProduct*>(&product)) {
        if (!fun->orderFileRefusalReason().isEmpty())
            return QStringLiteral("no_printable_content");
    }
    const QString code = product.documentError() ? product.documentError()->code() : QString();
    if (code == QLatin1String("small_PDF_absolute") || code == QLatin1String("empty_stream_in_pdf"))
        return code;
    return QString();
}

QString refusalText(const QString& reason)
{
    if (reason == QLatin1String("small_PDF_absolute"))
        return tr2("Its order file was too small to be accepted when it was ordered: please give "
                   "it more pictures, or pictures of a higher resolution.",
                   "@Seine Bestelldatei war beim Bestellen zu klein, um angenommen zu werden: "
                   "Bitte fügen Sie weitere Bilder oder Bilder mit höherer Auflösung hinzu.");
    if (reason == QLatin1String("empty_stream_in_pdf"))
        return tr2("Its order file could not be made completely when it was ordered: please "
                   "open it, check it and change it, or send an error report.",
                   "@Seine Bestelldatei konnte beim Bestellen nicht vollständig erzeugt werden: "
                   "Bitte öffnen Sie es, prüfen und ändern Sie es, oder schicken Sie einen "
                   "Fehlerbericht.");
    if (reason == QLatin1String("small_PDF_foretold"))
        return tr2("Its order file would be too small to be accepted: please give it more "
                   "pictures, or pictures of a higher resolution.",
                   "@Seine Bestelldatei wäre zu klein, um angenommen zu werden: Bitte fügen Sie "
                   "weitere Bilder oder Bilder mit höherer Auflösung hinzu.");
    if (reason == QLatin1String("small_PDF_without_pictures"))
        return tr2("It holds no picture yet, so its order file would be too small to be accepted: "
                   "please design it first.",
                   "@Es enthält noch kein Bild, daher wäre seine Bestelldatei zu klein, um "
                   "angenommen zu werden: Bitte gestalten Sie es zuerst.");
    if (reason == QLatin1String("no_printable_content"))
        return tr2("It has no printable content yet: please design it first.",
                   "@Es enthält noch keinen zu druckenden Inhalt: Bitte gestalten Sie es zuerst.");
    return QString();
}

QString productInCart(const QString& productID, const QString& containerPath)
{
    const QString name = KpProductPluginFacade::lineName(productID, containerPath);
    // The host tells the line of the product's container.
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    const int line =
        host ? host->preference(QStringLiteral("cartline:") + containerPath).toInt() : 0;
    if (line > 0)
        return KpPLUGIN::KpMessageText::fill(
            tr2("It is the product \"%1\" in line %2 of the shopping cart.",
                "@Es handelt sich um das Produkt \"%1\" an Position %2 im Warenkorb."),
            name, line).text();
    return KpPLUGIN::KpMessageText::fill(
        tr2("It is the product \"%1\" in the shopping cart.",
            "@Es handelt sich um das Produkt \"%1\" im Warenkorb."),
        name).text();
}

QString messageOnProductInCart(const QString& text, const QString& productID,
                               const QString& containerPath)
{
    // The host's box guesses plain or rich from the text it is handed: a plain message that
    // would read as rich (a title like "<b>x") goes escaped in a rich frame.
    return KpPLUGIN::KpMessageText::fill(QStringLiteral("%1 %2"), text,
                                         productInCart(productID, containerPath))
        .autoText();
}

namespace {

// The refusal goes with the design it was made of: the fingerprint of the product's order
// file (KpComplexProduct::trialFingerprint: its layout, the files of its pictures, what the
// check of the file weighs), so that better pictures put in place of the refused ones end it
// as a changed layout does. A copy of the product (a duplicated line) carries it, and every
// later judgement of that design finds it, whoever judges.
const char* const refusalKeyPrefix = "design ";

QByteArray refusalKey(KpComplexProduct& product)
{
    const QByteArray fingerprint = product.trialFingerprint();
    return fingerprint.isEmpty() ? QByteArray() : refusalKeyPrefix + fingerprint;
}

bool writeRefusalFile(const QString& containerPath, const QByteArray& key, const QString& reason)
{
    return KpPLUGIN::writeWholeFile(QDir(containerPath).filePath(QLatin1String(orderRefusalFile)),
                                    key + '\n' + reason.toUtf8() + '\n');
}

void writeOrderRefusal(KpComplexProduct& product, const QString& reason)
{
    const QString containerPath = product.containerDir().absolutePath();
    if (reason.isEmpty())
        return;
    const QByteArray key = refusalKey(product);
    if (key.isEmpty())
        return;
    // The reason is kept, not its sentence: the refusal is told in the language the program
    // speaks when it is told again.
    if (!writeRefusalFile(containerPath, key, reason))
        qWarning().noquote() << "KpPageVerdict::keepOrderRefusal --- WARNING: cannot keep the "
                                "refusal in" << containerPath;
}

} // namespace

void keepOrderRefusal(KpComplexProduct& product, const QString& reason)
{
    writeOrderRefusal(product, reason);
    product.checkAndSave(KpGIBase::errors);
}

QString keptOrderRefusal(KpComplexProduct& product)
{
    const QDir container = product.containerDir();
    QFile file(container.filePath(QLatin1String(orderRefusalFile)));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray key = file.readLine().trimmed();
    const QString reason = QString::fromUtf8(file.readAll()).trimmed();
    file.close();
    bool holds = false;
    if (key.startsWith(refusalKeyPrefix)) {
        holds = key == refusalKey(product);
    } else if (!key.isEmpty() && key == KpPLUGIN::KpVerdictStamp::ofLayout(container.absolutePath())) {
        // Kept by an earlier version, below the state of the layout file alone: it holds for
        // the product as it is found now, and from now on ends when its pictures change too.
        holds = true;
        const QByteArray now = refusalKey(product);
        if (!now.isEmpty())
            writeRefusalFile(container.absolutePath(), now, reason);
    }
    if (holds) {
        // A refusal kept by an earlier version holds its sentence.
        const QString text = refusalText(reason);
        return text.isEmpty() ? reason : text;
    }
    // The product changed since it was refused: the next order judges it anew.
    file.remove();
    return QString();
}

void keepVerdictDetails(const QString& containerPath, const QStringList& advice,
                        const QStringList& files)
{
    const QString path = QDir(containerPath).filePath(KpPLUGIN::KpVerdictStamp::detailsFileName());
    if (advice.isEmpty() && files.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QByteArray text;
    for (const QString& kind : advice)
        text += "advice\t" + kind.toUtf8() + '\n';
    for (const QString& file : files)
        text += "file\t" + file.toUtf8() + '\n';
    KpPLUGIN::writeWholeFile(path, text);
}

void keepOrderVerdict(const QString& containerPath, KpComplexProduct* product, bool judgeOrderFile)
{
    if (product) {
        // A product found wrong already is not rendered on trial: that stops it anyway. What
        // the trial foretells is the order's refusal of this design, kept as one: the line's
        // verdict stays the same whoever judges it next (the editor, a start of the program,
        // a copy of the line) until the design changes.
        if (judgeOrderFile && !product->documentError()
            && product->check(KpGIBase::errors).isEmpty()) {
            const QString refusal = product->orderFileRefusalReason();
            // A trial the customer stopped tells nothing: the verdict kept and its stamp stay
            // as they were, and the next order makes the product on trial again.
            if (orderCheckCancelled())
                return;
            writeOrderRefusal(*product, refusal);
        }
        product->checkAndSave(KpGIBase::errors);
        return;
    }
    const QDir container(containerPath);
    if (!container.exists())
        return;
    QFile file(container.filePath(QStringLiteral("warnings_serious.txt")));
    const bool lost = layoutFileLost(container);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && lost)
        file.write(lostLayoutMessage().toUtf8() + '\n');
    file.close();
    keepVerdictDetails(container.absolutePath(),
                       lost ? QStringList{QStringLiteral("remake")} : QStringList(), QStringList());
    KpPLUGIN::KpVerdictStamp::keep(container.absolutePath(), KpProductPluginFacade::language());
}

} // namespace KpPageVerdict

bool KpComplexProduct::hasPagesOfItsProduct(int* found, int* expected)
{
    // The count the book was made with is what its pages must be: a catalogue page count
    // that differs from the product's template (or changed since) says nothing of a loss.
    const int kept = KpPageVerdict::keptPageCount(*this);
    if (kept >= 0) {
        const int has = KpPageVerdict::pagesLaidOut(*this);
        if (found)
            *found = has;
        if (expected)
            *expected = kept;
        return has == kept;
    }
    int stated = 0;
    const int has = calculateNumberOfInletPages();
    // Counted as calculateNumberOfInletPages counts the page groups of a new product: a product
    // the program laid out itself always has its pages, whatever its page count.
    const int needs = numberOfInletPagesLaidOut(myProperties) + numberOfPages()
                      - numberOfPagesIncludingBonusPages();
    if (found)
        *found = has;
    if (expected)
        *expected = needs;
    if (!toInt(myProperties.value(QStringLiteral("pages")), &stated))
        return true;
    return has == needs;
}

int KpComplexProduct::numberOfPagesMadeWith()
{
    const int kept = KpPageVerdict::keptPageCount(*this);
    if (kept < 0)
        return numberOfPages();
    // The kept count is of the pages laid out, bonus pages included (as the page check counts
    // them); calculateNumberOfInletPages turns such a count into the catalogue's count alike.
    return kept + numberOfPages() - numberOfPagesIncludingBonusPages();
}

int KpComplexProduct::lastNormalPagegroupIndex()
{
    return myPageGroups.size() - 2;
}

// ---- variants -------------------------------------------------------------------------------------

QStringList KpComplexProduct::numPagesList()
{
    KpLumoraInterface* h = host();
    if (!h)
        return QStringList();
    QList<int> counts;
    const QMap<QString, QString> variants = pageVariants(h, myProductID);
    for (const QString& value : variants) {
        int pages = 0;
        if (toInt(value, &pages))
            counts << pages;
    }
    std::sort(counts.begin(), counts.end());
    QStringList result;
    for (int pages : qAsConst(counts))
        result << QString::number(pages);
    return result;
}

bool KpComplexProduct::setNumberOfPages(int pages)
{
    if (numberOfPages() == pages)
        return true;
    KpLumoraInterface* h = host();
    const QMap<QString, QString> variants = pageVariants(h, myProductID);
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        int count = 0;
        if (!toInt(it.value(), &count) || count != pages)
            continue;
        myProductID = it.key();
        h->setProductID(myProductID);
        updateCachedProperties();
        updateCover();
        save();
        return true;
    }
    qDebug().noquote() << QStringLiteral("KpComplexProduct::setNumberOfPages: no product found "
                                         "for %1 pages, productID %2")
                              .arg(pages)
                              .arg(myProductID);
    return false;
}

// ---- adding and removing ----------------------------------------------------------------------------

bool KpComplexProduct::addPageGroups(KpLayoutWidget* widget, int pages, bool atEnd)
{
    int row = lastNormalPagegroupIndex();
    if (row < 0)
        return false;
    if (!atEnd && widget) {
        for (int r = widget->currentPageGroup() - 1; r >= 0 && r < row; ++r) {
            if (isMoveable(pageGroupAt(r))) {
                row = r;
                break;
            }
        }
    }
    KpGIPageGroup* model = pageGroupAt(row);
    const int perGroup = model && model->kpgscene() ? model->kpgscene()->pageList().size() : 0;
    if (perGroup <= 0)
        return false;
    const int k = pages / perGroup;
    QList<KpGIPageGroup*> copies;
    for (int i = 0; i < k; ++i) {
        KpGIPageGroup* copy = KpGIPageGroup::makeCopy(*this, model);
        if (!copy) {
            qDeleteAll(copies);
            return false;
        }
        copies.prepend(copy);
    }
    if (copies.isEmpty())
        return false;
    myUndoStack->push(
        new KpComChangeNumberOfPages(widget, numberOfPages(), copies, row + 1, true));
    return true;
}

bool KpComplexProduct::removePageGroups(KpLayoutWidget* widget, int pages, bool atEnd)
{
    const int last = lastNormalPagegroupIndex();
    if (last < 0)
        return false;
    KpGIPageGroup* model = pageGroupAt(last);
    const int perGroup = model && model->kpgscene() ? model->kpgscene()->pageList().size() : 0;
    if (perGroup <= 0)
        return false;
    const int k = pages / perGroup;
    int start = last - k + 1;
    if (!atEnd && widget) {
        for (int r = widget->currentPageGroup() - 1; r >= 0 && r < start; ++r) {
            if (isMoveable(pageGroupAt(r))) {
                start = r;
                break;
            }
        }
    }
    QList<KpGIPageGroup*> removed;
    int withContent = 0;
    for (int i = 0; i < k; ++i) {
        KpGIPageGroup* pageGroup = pageGroupAt(start + i);
        if (!pageGroup)
            return false;
        removed.prepend(pageGroup);
        if (pageGroup->hasContent())
            ++withContent;
    }
    if (withContent > 0) {
        std::unique_ptr<QMessageBox> box(
            KpProductPluginFactory::instance()->createDeleteCheckErrorBox(withContent));
        const int answer = box->exec();
        if (answer != QMessageBox::Ok)
            return false;
    }
    if (removed.isEmpty())
        return false;
    myUndoStack->push(
        new KpComChangeNumberOfPages(widget, numberOfPages(), removed, start, false));
    return true;
}

// ---- structure of a new product ----------------------------------------------------------------------

void KpComplexProduct::createNewProduct(const QDomElement& element)
{
    const QMap<QString, QString> properties = myProperties;
    createCover(properties, element);
    createInlet(properties, element);
    fillProductWithRandomTemplates(properties, element);
}

QSizeF KpComplexProduct::spineSize()
{
    if (myProperties.value(QStringLiteral("covertype")).toInt() != 2)
        return QSizeF(-1, -1);
    const double height = cm(myProperties, "coverheightcm");
    bool ok = false;
    const double formula = myProperties.value(QStringLiteral("spineformula")).toDouble(&ok);
    if (ok)
        return QSizeF(formula * 0.1, height);
    const double p = numberOfPages(myProperties);
    const bool hard = myProperties.value(QStringLiteral("cover")).toLower()
                      == QLatin1String("hardcover");
    return QSizeF(hard ? p * 13.0 / 192.0 + 4.125 : p * 31.0 / 480.0 + 0.85, height);
}

bool KpComplexProduct::createCover(const QMap<QString, QString>& properties, const QDomElement&)
{
    const int type = properties.value(QStringLiteral("covertype")).toInt();
    if (type == 0)
        return true;
    const double w = cm(properties, "coverwidthcm");
    const double h = cm(properties, "coverheightcm");
    double x = 0;
    QList<KpPage> pages;
    if (type == 4) {
        pages << KpPage(QRectF(0, 0, w, h), KpPage::cover_single_img);
        x = w;
    } else {
        pages << KpPage(QRectF(0, 0, w, h), KpPage::cover_back);
        x = w;
        const QSizeF spine = spineSize();
        if (spine.width() > 0 && spine.height() > 0) {
            pages << KpPage(QRectF(x, 0, spine.width(), spine.height()), KpPage::cover_spine);
            x += spine.width();
        }
        pages << KpPage(QRectF(x, 0, w, h), KpPage::cover_front);
        x += w;
    }
    if (KpGIPageGroup* cover = KpProductPluginFactory::instance()->createGIPageGroup(
            this, QRectF(0, 0, x, h), pages, char(KpGIPageGroup::cover)))
        addPageGroup(cover, myPageGroups.size());
    return true;
}

bool KpComplexProduct::createInlet(const QMap<QString, QString>& properties, const QDomElement&)
{
    int n = numberOfPagesExcludingBonusPages(properties);
    if (n != inSpreads(n)) {
        const int adjusted = inSpreads(n);
        qWarning().noquote() << "KpComplexProduct::createInlet --- WARNING:" << n
                             << "inner pages cannot be laid out in spreads; using" << adjusted;
        n = adjusted;
    }
    const double w = cm(properties, "inletwidthcm");
    const double h = cm(properties, "inletheightcm");
    const QRectF area(0, 0, 2 * w, h);
    const KpPage left(QRectF(0, 0, w, h), KpPage::inlet_left);
    const KpPage right(QRectF(w, 0, w, h), KpPage::inlet_right);
    QList<QList<KpPage>> groups;
    if (hasBonusPages()) {
        for (int i = 0; i < n / 2 + 1; ++i)
            groups << QList<KpPage>{left, right};
    } else {
        groups << QList<KpPage>{right};
        for (int i = 0; i < n / 2 - 1; ++i)
            groups << QList<KpPage>{left, right};
        groups << QList<KpPage>{left};
    }
    for (const QList<KpPage>& pages : qAsConst(groups)) {
        if (KpGIPageGroup* pageGroup = KpProductPluginFactory::instance()->createGIPageGroup(
                this, area, pages, char(KpGIPageGroup::inlet)))
            addPageGroup(pageGroup, myPageGroups.size());
    }
    return true;
}

bool KpComplexProduct::updateCover()
{
    const QSizeF spine = spineSize();
    if (spine.width() <= 0 || spine.height() <= 0 || myPageGroups.isEmpty())
        return true;
    KpGIPageGroup* cover = myPageGroups.first();
    KpPage* back = pageOfRole(cover, KpPage::cover_back);
    KpPage* spinePage = pageOfRole(cover, KpPage::cover_spine);
    KpPage* front = pageOfRole(cover, KpPage::cover_front);
    const double dSpine = spine.width() - (spinePage ? spinePage->width() : 0.0);
    const double dSide = back && front ? cm(myProperties, "coverwidthcm") - front->width() : 0.0;
    if (dSpine == 0 && dSide == 0)
        return true;
    // Which cover page each item belongs to, before anything moves.
    QList<QPair<KpGIBase*, KpPage*>> owners;
    QList<KpGIBase*> backgrounds;
    for (QGraphicsItem* child : cover->childItems()) {
        KpGIBase* item = KpGIBase::toKpGIBase(child, false);
        if (!item)
            continue;
        // Backgrounds belong to a page like every other item (one of the front moves with the
        // front); those that reach over the spine are fitted to their pages afterwards.
        if (item->isBackground())
            backgrounds << item;
        KpPage* owner = nullptr;
        for (KpPage* page : {back, spinePage, front}) {
            if (page && item->fixedOnPage() == page->ID()) {
                owner = page;
                break;
            }
        }
        if (!owner && !item->fixedOnPage()) {
            for (KpPage* page : {back, spinePage, front}) {
                if (!page)
                    continue;
                if ((item->pageIDs().size() == 1 && item->pageIDs().first() == page->ID())
                    || item->locatedOnPage(page)) {
                    owner = page;
                    break;
                }
            }
        }
        if (owner)
            owners << qMakePair(item, owner);
    }
    cover->updateWidth(dSpine + 2 * dSide);
    for (const auto& entry : qAsConst(owners)) {
        KpGIBase* item = entry.first;
        KpPage* page = entry.second;
        const double change = page == spinePage ? dSpine : dSide;
        const double centre = item->toGI()->sceneBoundingRect().center().x();
        double dx = page->width() > 0 ? change * (centre - page->x()) / page->width() : 0.0;
        if (page == spinePage || page == front)
            dx += dSide;
        if (page == front)
            dx += dSpine;
        item->toGI()->moveBy(dx, 0);
    }
    if (back)
        back->setWidth(back->width() + dSide);
    if (spinePage) {
        spinePage->moveLeft(spinePage->x() + dSide);
        spinePage->setWidth(spinePage->width() + dSpine);
    }
    if (front) {
        front->moveLeft(front->x() + dSide + dSpine);
        front->setWidth(front->width() + dSide);
    }
    invalidatePrintRectCache();
    KpGScene* scene = cover->kpgscene();
    for (KpGIBase* item : qAsConst(backgrounds)) {
        if (!(dSide != 0 || (spinePage && item->pageIDs().contains(spinePage->ID()))))
            continue;
        QRectF united;
        for (KpPage* page : cover->pages()) {
            if (item->pageIDs().contains(page->ID())) {
                const QRectF r = printRect(page, scene, true);
                united = united.isNull() ? r : united.united(r);
            }
        }
        if (KpGIRect* rect = KpGIRect::toKpGIRect(item->toGI())) {
            rect->setPos(united.topLeft());
            rect->setRect(QRectF(QPointF(0, 0), united.size()));
            // A background picture fills its new rectangle again (no undo step).
            if (rect->type() == KpGIImg::Type)
                static_cast<KpGIImg*>(rect)->fitImgContent(false, false, true);
        }
    }
    if (scene)
        scene->contentsChanged();
    return true;
}

// ---- templates ---------------------------------------------------------------------------------------

static QList<QDir> templateFolders(const QString& productID, const QString& folder,
                                   const QString& suffix, const char* emptyLine)
{
    QList<QDir> result;
    KpLumoraInterface* h = host();
    if (h) {
        const QStringList paths = h->pathsOfStandardProductFileResearch(
            productID, {QDir(h->resourceDir(folder))}, suffix, true, QStringList());
        for (const QString& path : paths) {
            const QDir category(path);
            for (const QString& sub : category.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QDir inner(category.filePath(sub));
                for (const QString& t : inner.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                    result << QDir(inner.filePath(t));
            }
        }
    }
    if (result.isEmpty())
        qDebug("%s", emptyLine);
    return result;
}

QList<QDir> KpComplexProduct::resourcesCoverTemplates()
{
    return templateFolders(myProductID, QStringLiteral("pagetemplates/cover/"),
                           QStringLiteral("_cover"),
                           "KpComplexProduct::fillProductWithRandomTemplates --- No cover "
                           "templates found.");
}

QList<QDir> KpComplexProduct::resourcesInletTemplates()
{
    return templateFolders(myProductID, QStringLiteral("pagetemplates/inlet/"),
                           QStringLiteral("_inlet"),
                           "KpComplexProduct::fillProductWithRandomTemplates --- No inlet "
                           "templates found.");
}

bool KpComplexProduct::fillProductWithTemplates(const QList<QDir>& cover, const QList<QDir>& inlet)
{
    int coverCounter = 0;
    int inletCounter = 0;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        const bool isCover = pageGroup->layoutType() == KpGIPageGroup::cover;
        const QList<QDir>& list = isCover ? cover : inlet;
        int& counter = isCover ? coverCounter : inletCounter;
        if (list.isEmpty() || !pageGroup->kpgscene())
            continue;
        for (int i = 0; i < pageGroup->kpgscene()->pageList().size(); ++i) {
            const QDir folder = list.at(counter % list.size());
            ++counter;
            std::unique_ptr<KpResourcePageTemplate> pageTemplate(
                KpResourceFactory::instance()->tryCreateResourcePageTemplate(folder.absolutePath(),
                                                                            nullptr));
            if (!pageTemplate)
                continue;
            KpGScene* scene = pageGroup->kpgscene();
            scene->setTemplateOnPage(pageTemplate.get(), scene->pageList().at(i), false, 6);
            // A page-group template laid out the whole page group.
            if (!pageTemplate->isForSinglePage())
                break;
        }
    }
    return true;
}

bool KpComplexProduct::fillProductWithRandomTemplates(const QMap<QString, QString>&,
                                                      const QDomElement&)
{
    return fillProductWithTemplates(resourcesCoverTemplates(), resourcesInletTemplates());
}

void KpComplexProduct::rollDiceForAllPages(bool push)
{
    const QString folder =
        KpProductPluginFactory::exists()
            ? KpProductPluginFactory::instance()->absolutePathOfMainProgramWorkingDirSubPath(myStyle)
            : QString();
    if (folder.isEmpty()) {
        // No style, or a reference outside the data root: nothing to draw from.
        qDebug("KpComplexProduct::createRollDiceForAllPagesCommand -- resource not found.");
        return;
    }
    const KpResourceStyle style{QDir(folder)};
    std::unique_ptr<QProgressDialog> progress(
        KpProductPluginFactory::exists()
            ? KpProductPluginFactory::instance()->progressDialog(
                  KpProductPluginFacade::translate(tr("Randomizing pages..."),
                                                   tr("@Seiten würfeln...")))
            : nullptr);
    if (progress)
        progress->setRange(0, myPageGroups.size());
    // The macro is opened with the first commands that go onto the stack: no empty step is
    // left behind.
    bool macro = false;
    const bool onePerPageGroup = style.rangeIsPageGroup();
    int done = 0;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        if (progress)
            progress->setValue(++done);
        std::unique_ptr<KpResourcePageTemplate> pageTemplate(style.pageTemplate());
        if (!pageTemplate) {
            qDebug("KpComplexProduct::createRollDiceForAllPagesCommand -- resource not found.");
            break;
        }
        KpGScene* scene = pageGroup->kpgscene();
        if (!scene)
            continue;
        for (KpPage* page : scene->pageList()) {
            if (!onePerPageGroup)
                pageTemplate.reset(style.pageTemplate());
            if (!pageTemplate)
                continue;
            const QList<KpComBase*> commands = pageTemplate->createCommand(scene, page);
            QList<QUndoCommand*> list;
            for (KpComBase* command : commands)
                list << command;
            if (push && myUndoStack && !list.isEmpty() && !macro) {
                myUndoStack->beginMacro(QStringLiteral("multiplePageTemplates"));
                macro = true;
            }
            exec(list, push, this, QString());
        }
    }
    if (macro)
        myUndoStack->endMacro();
}

void KpComplexProduct::autofill(const QStringList& pictures)
{
    if (pictures.isEmpty())
        return;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups))
        qDeleteAll(pageGroup->toGI()->childItems());

    // Every page but the back, spine and front of a cover takes pictures.
    QList<QPair<KpGIPageGroup*, KpPage*>> eligible;
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        for (KpPage* page : pageGroup->pages()) {
            if (page->ID() < 1 || page->ID() > 3)
                eligible.append({pageGroup, page});
        }
    }
    if (eligible.isEmpty())
        return;
    const qsizetype count = pictures.size();
    for (qsizetype k = 0; k < count; ++k) {
        const auto& [pageGroup, page] = eligible.at(int(k * eligible.size() / count));
        auto* box = new KpGIImg(pageGroup);
        box->moveItemToSaveAreaAt(page->center());
    }
    for (KpGIPageGroup* pageGroup : qAsConst(myPageGroups)) {
        if (KpGScene* scene = pageGroup->kpgscene())
            scene->contentsChanged();
    }
    // The first page group hands the pictures to the empty boxes in order.
    myPageGroups.first()->dropImagesCommand(pictures, nullptr, false);
    fillProductWithTemplates(resourcesCoverTemplates(), QList<QDir>());
    rollDiceForAllPages(false);
    // The filling is how the new product starts, not a step the customer can take back (one
    // undo would empty every box); the stack also held nothing that still fits the product
    // once its items were deleted above.
    myUndoStack->clear();
    save();
}

QString KpComplexProduct::templateForFlashPreviewXML()
{
    KpLumoraInterface* h = host();
    const QStringList paths =
        h ? h->pathsOfStandardProductFileResearch(
                myProductID, {QDir(h->resourceDir(QStringLiteral("flashpreview/xml/")))},
                QStringLiteral("xml"), true, QStringList())
          : QStringList();
    if (paths.isEmpty()) {
        qDebug("KpComplexProduct::templatesForFlashPreviewXML --- No xml templates found.");
        return QString();
    }
    return paths.first();
}

} // namespace fun_040904
