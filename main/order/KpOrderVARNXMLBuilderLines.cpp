// The order document's order lines, files and price.
#include "KpOrderVARNXMLBuilder.h"

#include <QtCore/QDebug>
#include <QtWidgets/QMessageBox>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpCropRect.h"
#include "KpDeliveryMethods.h"
#include "KpImage.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpProductPluginInterface.h"
#include "KpTR.h"

namespace {

// Properties of one file of a line, keyed by names such as "filename" and "type".
// orderFilesOfLine() supplies them, buildOrderLinesAndFiles() takes "role" out for the line's
// reference, and buildFile() writes a fixed set of the rest.
typedef QHash<QString, QString> FileProperties;

QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// The reason of a line whose product the price list no longer holds.
QString notInThePriceList(const QString& line)
{
    return KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(QStringLiteral("%1: the product is not in the price list."),
                                                         QStringLiteral("@%1: das Produkt ist nicht in der Preisliste.")),
                                         line)
        .text();
}

// The reason of a line whose product the price list still names but no longer offers.
QString notOffered(const QString& line)
{
    return KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(QStringLiteral("%1: the lab no longer offers the product."),
                                                         QStringLiteral("@%1: das Labor bietet das Produkt nicht mehr an.")),
                                         line)
        .text();
}

} // namespace

// The result is the plain number of cents without a decimal point: 1190 becomes "1190". A negative
// amount gives the placeholder, so it cannot pass as a number in the document.
QString KpOrderVARNXMLBuilder::money(qint64 cents)
{
    if (cents < 0)
        return KpTR::TRANSLATE(QStringLiteral("??.??"), QStringLiteral("@??.??"));
    return QString::number(cents);
}

// The rate is in hundredths of a percent, so the gross amount stands for 10000 + rate parts and
// the tax for rate of them. At 1900, a gross of 1190 gives 1190 * 1900 / 11900 = 190; a gross of
// 1000 gives 159, the fraction being cut off.
qint64 KpOrderVARNXMLBuilder::vatOf(qint64 gross, int rate)
{
    const qint64 divisor = qint64(rate) + 10000;
    // A rate of -10000 would make the divisor zero.
    if (divisor == 0)
        return 0;
    return gross * rate / divisor;
}

// The line number is the 1-based place in the cart, so callers pass their index plus one. It can
// differ from the position written into the document, which counts only written lines.
QString KpOrderVARNXMLBuilder::lineLabel(int line, KpOrderItem* item)
{
    return KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(QStringLiteral("line %1 (%2, product ID %3)"),
                                                         QStringLiteral("@Posten %1 (%2, Produkt-ID %3)")),
                                         line, item->product(), item->productID())
        .text();
}

qint64 KpOrderVARNXMLBuilder::orderTotal() const
{
    // Both parts are widened first, so the sum is formed in 64 bits. buildPrice() writes this same
    // value for a cart that is not a re-order.
    return qint64(KpDeliveryMethods::instance()->priceOf(myOrder->receiveHow()))
           + qint64(myOrder->totalPrice(false));
}

KpProductPluginInterface* KpOrderVARNXMLBuilder::loadPlugin(const QString& name, int version)
{
    return KpPlugin::load(name, version);
}

// Gathers the files before anything of the line is written, so a false result lets the caller skip
// the line without leaving a half-built element behind. True with an empty list is valid: the line
// is then written without files.
bool KpOrderVARNXMLBuilder::orderFilesOfLine(KpOrderItem* item,
                                             const KpAbstractProduct* product, int line,
                                             QList<FileProperties>& files)
{
    // No plug-in name means a plain picture line, which has at most one file: the optimised copy
    // of its image.
    if (product->pluginName().isEmpty()) {
        const KpImagePtr image = item->image();
        // A picture line without an image is not an error here; the list stays as it was passed
        // in.
        if (image.isNull())
            return true;
        FileProperties file;
        // The crop area goes into the request for the optimised copy's name; a null pointer asks
        // for it without a crop.
        if (item->needsCrop()) {
            const KpCropRect area(item->productRect());
            file.insert(key("filename"), image->getInternalNameOptimized(&area));
        } else {
            file.insert(key("filename"), image->getInternalNameOptimized(nullptr));
        }
        file.insert(key("type"), key("image"));
        file.insert(key("format"), key("jpg"));
        file.insert(key("original_name"), image->getImageTitle());
        // The sizes are not measured here; the document carries "0" for all three.
        file.insert(key("bytes"), key("0"));
        file.insert(key("height"), key("0"));
        file.insert(key("width"), key("0"));
        file.insert(key("role"), QString(QLatin1String("")));
        files << file;
        return true;
    }

    KpProductPluginInterface* plugin = loadPlugin(product->pluginName(), product->pluginVersion());
    // The customer sees a box at once, and the recorded error makes the order as a whole count as
    // refused. Both are needed: the box alone would leave errorText() empty.
    if (!plugin) {
        qWarning().noquote() << QStringLiteral("MISSING PLUGIN %1").arg(product->pluginName());
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(QStringLiteral("Plugin missing"), QStringLiteral("@Fehlendes Plugin")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(
                    QStringLiteral("The plug-in '%1' was not found or could not be loaded. The "
                                   "product cannot be ordered."),
                    QStringLiteral("@Das Plugin '%1' wurde nicht gefunden oder konnte nicht geladen "
                                   "werden. Das Produkt kann nicht bestellt werden.")),
                product->pluginName()),
            QMessageBox::Ok, QMessageBox::Ok);
        addError(KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(QStringLiteral("%1: the plug-in '%2' is missing."),
                                                               QStringLiteral("@%1: das Plugin '%2' fehlt.")),
                                               lineLabel(line, item), product->pluginName())
                     .text(),
                 Advice::PluginMissing);
        return false;
    }
    // A complex line may have no container yet; the plug-in is then given a null path.
    const QString containerPath = item->container() ? item->container()->path() : QString();
    // This replaces the list, while the picture branch appends to it, so callers should pass an
    // empty list.
    files = plugin->orderFileData(item->productID(), containerPath);
    return true;
}

// Works on the whole amount of a line or order, not on a unit price. With a gross of 1190 and a
// rate of 1900 it writes amount 1190, vatpercent 1900 and vatamount 190.
QDomNode KpOrderVARNXMLBuilder::buildMoney(QDomNode parent, qint64 gross)
{
    const int rate = KpProductList::productList()->vat();
    QDomElement price = buildElement(parent, QStringLiteral("price"));
    buildElement(price, QStringLiteral("amount"), money(gross));
    buildElement(price, QStringLiteral("vatpercent"), QString::number(rate));
    buildElement(price, QStringLiteral("vatamount"), money(vatOf(gross, rate)));
    buildElement(price, QStringLiteral("currency"), KpApplicationConfig::instance()->currency());
    return price;
}

// Reads the lines from the earlier order's XML, not from cart items. That is why the label is put
// together here in the wording of lineLabel(), which needs an item.
void KpOrderVARNXMLBuilder::addReorderLineErrors(KpOrderVARNXMLDecoder* reorder)
{
    KpProductList* catalogue = KpProductList::productList();
    const QDomElement lines = reorder->orderNode().firstChildElement(QStringLiteral("order_lines"));
    int line = 0;
    for (QDomElement orderLine = lines.firstChildElement(QStringLiteral("order_line")); !orderLine.isNull();
         orderLine = orderLine.nextSiblingElement(QStringLiteral("order_line"))) {
        // Counted before any line is passed over, so the number in a message is the line's place
        // in the earlier order.
        ++line;
        const QDomElement product = orderLine.firstChildElement(QStringLiteral("product_id"));
        const QString id = product.firstChildElement(QStringLiteral("ID")).text().trimmed();
        // A line that names no product, or a cart without a price list, is not judged here.  A
        // product the list still names but no longer offers (not purchasable, of another product
        // line) is as gone as one it no longer names.
        if (id.isEmpty() || !catalogue || catalogue->products().isEmpty() || catalogue->offeredProduct(id))
            continue;
        addError(notInThePriceList(KpPLUGIN::KpMessageText::fill(
                                       KpTR::TRANSLATE(QStringLiteral("line %1 (%2, product ID %3)"),
                                                       QStringLiteral("@Posten %1 (%2, Produkt-ID %3)")),
                                       line, product.firstChildElement(QStringLiteral("name")).text(), id)
                                       .text()),
                 Advice::ProductGone);
    }
}

bool KpOrderVARNXMLBuilder::judgeReorderLines()
{
    // Errors, advice and the line counts belong together and are cleared together; otherwise a
    // second call would repeat the reasons of the first.
    myErrors.clear();
    myAdvice.clear();
    myAdvisedLines.clear();
    // The cast gives null for an ordinary cart, which leaves the error list empty and the result
    // true.
    if (KpOrderVARNXMLDecoder* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(myOrder))
        addReorderLineErrors(reorder);
    return myErrors.isEmpty();
}

QDomNode KpOrderVARNXMLBuilder::buildOrderLinesAndFiles(QDomNode parent)
{
    if (KpOrderVARNXMLDecoder* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(myOrder)) {
        // The earlier order's lines go as they were, each of a product the lab still offers.
        addReorderLineErrors(reorder);
        return reorder->buildOrderLinesAndFiles(parent);
    }

    // Both sections are created before the loops, which fixes their order in the parent while
    // lines and files are then filled in side by side.
    QDomElement orderLines = buildElement(parent, QStringLiteral("order_lines"));
    QDomElement filesSection = buildElement(parent, QStringLiteral("files"));

    const QList<KpOrderItem*> items = myOrder->orderItems();
    const bool genuine = myOrder->isGenuine();
    KpProductList* catalogue = KpProductList::productList();

    int position = 1;
    // The number the next new file will get; after the first loop, the files are numbered 1 to
    // fileCounter - 1.
    int fileCounter = 1;
    // File names in the order of their numbers, so index + 1 is a file's number. Only names that
    // went through buildFile() may be added, or the references would point to the wrong files.
    QStringList written;

    // Captures by reference, so it reads the current position at each call; the loops must advance
    // it only after a line is finished. The returned element shares its node with the document, so
    // children added later appear there.
    auto lineHead = [&](KpOrderItem* item, const KpAbstractProduct* product, bool withTheme) {
        QDomElement orderLine = buildElement(orderLines, QStringLiteral("order_line"));
        buildElement(orderLine, QStringLiteral("position"), QString::number(position));
        buildNamedID(orderLine, QStringLiteral("product_id"), item->productID(), item->product());
        if (withTheme && !item->themeTitle().isEmpty())
            buildElement(orderLine, QStringLiteral("description"), item->themeTitle());
        buildElement(orderLine, QStringLiteral("type"), product->type());
        buildElement(orderLine, QStringLiteral("is_purchasable"), QStringLiteral("1"));
        buildElement(orderLine, QStringLiteral("quantity"), QString::number(item->amount()));
        buildElement(orderLine, QStringLiteral("quality"), QStringLiteral("5"));
        return orderLine;
    };
    auto linePrice = [&](QDomElement orderLine, KpOrderItem* item, int line) {
        // Widened before multiplying, so a large quantity does not overflow the int range.
        const qint64 gross = qint64(item->price(genuine)) * qint64(item->amount());
        // The line is still completed and its amount becomes the placeholder; the recorded error
        // is what refuses the order.
        if (gross < 0)
            addError(KpPLUGIN::KpMessageText::fill(KpTR::TRANSLATE(QStringLiteral("%1: the amount is negative."),
                                                                   QStringLiteral("@%1: der Betrag ist negativ.")),
                                                   lineLabel(line, item))
                         .text());
        buildMoney(orderLine, gross);
    };

    // Every line that the lab produces from files, in cart order.
    for (int i = 0; i < items.size(); ++i) {
        KpOrderItem* item = items.at(i);
        // Tested before the product lookup, so a line with nothing ordered cannot cause a refusal,
        // even if its product is gone.
        if (item->amount() == 0)
            continue;
        const KpAbstractProduct* product = catalogue->findProductByID(item->productID());
        if (!product) {
            // The loop goes on after an error, so that one pass collects the reasons of all lines.
            addError(notInThePriceList(lineLabel(i + 1, item)),
                     Advice::ProductGone);
            continue;
        }
        // A product the list still names but no longer sells is refused as one it no longer
        // names: the order's total leaves such a line out, so the lab must not get it.
        if (!catalogue->offeredProduct(item->productID())) {
            addError(notOffered(lineLabel(i + 1, item)), Advice::ProductGone);
            continue;
        }
        // Left to the second loop, because such a line refers to all files and their number is
        // known only after this loop.
        if (product->isOrderProduct())
            continue;

        QList<FileProperties> files;
        if (!orderFilesOfLine(item, product, i + 1, files))
            continue;

        QDomElement orderLine = lineHead(item, product, true);
        if (!files.isEmpty()) {
            QDomElement lineFiles = buildElement(orderLine, QStringLiteral("files"));
            // Each entry is a copy, since take() below changes it.
            for (FileProperties file : files) {
                // The role describes how this line uses the file, so it goes into the line's
                // reference and not into the shared file element.
                const QString role = file.take(key("role"));
                const QString name = file.value(key("filename"));
                if (!myFileLines.contains(name))
                    myFileLines.insert(name, lineLabel(i + 1, item));
                // A file used by several lines is described once. For the names a, b, a the
                // numbers are 1, 2, 1: indexOf() gives -1 for a new name, hence 0 here, and only
                // then is a file element written.
                int number = written.indexOf(name) + 1;
                if (number == 0) {
                    number = fileCounter++;
                    buildFile(filesSection, file, number);
                    written << name;
                }
                buildNamedID(lineFiles, QStringLiteral("file_id"), QString::number(number), role);
            }
        }
        linePrice(orderLine, item, i + 1);
        ++position;
    }

    // Order-level products refer to every file of the order.
    for (int i = 0; i < items.size(); ++i) {
        KpOrderItem* item = items.at(i);
        if (item->amount() == 0)
            continue;
        const KpAbstractProduct* product = catalogue->findProductByID(item->productID());
        // No error is recorded here, since the first loop has already reported missing and no
        // longer offered products.
        if (!product || !product->isOrderProduct() || !catalogue->offeredProduct(item->productID()))
            continue;
        QDomElement orderLine = lineHead(item, product, false);
        QDomElement lineFiles = buildElement(orderLine, QStringLiteral("files"));
        // Runs over the numbers given out above. Without files the line keeps an empty files
        // element.
        for (int number = 1; number < fileCounter; ++number)
            buildNamedID(lineFiles, QStringLiteral("file_id"), QString::number(number), QString());
        linePrice(orderLine, item, i + 1);
        // Positions continue from the first loop: after two produced lines, the first order-level
        // product gets position 3.
        ++position;
    }
    return orderLines;
}

QDomNode KpOrderVARNXMLBuilder::buildFile(QDomNode parent, const FileProperties& properties,
                                          int position)
{
    QDomElement file = buildElement(parent, QStringLiteral("file"));
    buildElement(file, QStringLiteral("position"), QString::number(position));
    // The list fixes the order of the elements. A property that is missing gives an empty element,
    // and one not named here is left out.
    for (const char* name : { "type", "format", "filename", "original_name", "bytes", "height",
                              "width" })
        buildElement(file, key(name), properties.value(key(name), QString(QLatin1String(""))));
    return file;
}

QDomNode KpOrderVARNXMLBuilder::buildPrice(QDomNode parent)
{
    // A re-order takes its price from the decoder, just as its lines do, so price and lines come
    // from the same source.
    if (KpOrderVARNXMLDecoder* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(myOrder))
        return reorder->buildPrice(parent);
    return buildMoney(parent, orderTotal());
}
