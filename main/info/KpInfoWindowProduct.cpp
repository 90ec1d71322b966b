/*
 * Builds an HTML page about one product name and shows it in a text browser, or opens the web
 * browser instead when the product's text begins with "http". The constructor fetches that text,
 * exec() chooses between the two ways, and on the window's way the first showEvent() runs init()
 * and fills the page from createProductScreen(). That method settles myProductID and the list of
 * variants before it calls appendPriceStringList(), which reads the ID from the member and gets
 * the list as an argument. showPrices and the line's product ID therefore have to be set before
 * the first show, since later shows keep the page.
 */
#include "KpInfoWindowProduct.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDownloadCheck.h"
#include "KpPrice.h"
#include "KpProductList.h"
#include "KpProductProperty.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImageReader>
#include <QShowEvent>
#include <QTextBrowser>

KpInfoWindowProduct::KpInfoWindowProduct(QString productName, QWidget* parent, const char* name)
    : KpInfoWindow(parent, name), myProductName(productName)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Product information"), tr("@Produktinformationen")));
    setObjectName(QStringLiteral("infowindow_product"));
    // The text is read once, here. For a name the catalogue does not know it stays empty, so
    // exec() then takes the way of the window.
    if (KpAbstractProduct* product = KpProductList::instance()->findProduct(myProductName))
        myProductText = product->productText();
}

int KpInfoWindowProduct::maximumPictureWidth(int viewportWidth)
{
    // The window is at most 450 pixels wide; its page leaves room for the frame, the
    // document's margins and a scroll bar.
    const int page = viewportWidth > 100 ? viewportWidth : 450 - 40;
    // Takes off 4 pixels of margin on each side and 20 for a scroll bar. A viewport of 430 gives
    // 402; one of 100 or less is disregarded, so a width of 0 gives 410 - 8 - 20 = 382.
    return qMax(50, page - 2 * 4 - 20);
}

int KpInfoWindowProduct::defaultHeight()
{
    return 500;
}

QWidget* KpInfoWindowProduct::createContent(QWidget* parent)
{
    QStringList pictureFolders;
    if (KpConfig::hasInstance())
        pictureFolders << KpConfig::instance()->specialinfosDirectory();
    // The product's picture may lie in its plug-in's resources.
    if (KpAbstractProduct* product = KpProductList::instance()->findProduct(myProductName)) {
        // Must be the same picture that createProductScreen() puts into the page, because its
        // folder is added here to those handed to the browser.
        const QString picture = product->productImage(false);
        if (!picture.isEmpty())
            pictureFolders << QFileInfo(picture).absolutePath();
    }
    myBrowser = makeTextBrowser(parent, "KpInfoWindowProductBrowser", true, pictureFolders);
    return myBrowser;
}

void KpInfoWindowProduct::showEvent(QShowEvent* event)
{
    // The page is set before the dialog's own handler runs, and only once. The base call goes
    // straight to QDialog, past KpInfoWindow.
    if (!built) {
        init();
        built = true;
        if (myBrowser)
            myBrowser->setHtml(createProductScreen());
    }
    QDialog::showEvent(event);
}

QUrl KpInfoWindowProduct::productAddress(const QString& productText, const QString& productName)
{
    // The name is encoded completely, so a "&", "#" or "/" in it cannot change the structure of
    // the address: a text ending in "?name=" and the product "Foto 10x15" give
    // "?name=Foto%2010x15".
    const QString address =
        productText.trimmed() + QString::fromLatin1(QUrl::toPercentEncoding(productName));
    // Strict mode refuses malformed text instead of repairing it. The host is checked as well,
    // since an address without one can still count as valid.
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        if (!KpPLUGIN::KpDownloadCheck::isLoopbackHost(url.host()))
            url.setScheme(QStringLiteral("https"));
    } else if (scheme != QLatin1String("https")) {
        return QUrl();
    }
    return url;
}

int KpInfoWindowProduct::exec()
{
    // On this way no window is built, because showEvent() does not run. A text that begins with
    // "http" but yields no address ends in Rejected; there is no fallback to the page.
    if (myProductText.startsWith(QLatin1String("http"))) {
        const QUrl url = productAddress(myProductText, myProductName);
        if (!url.isValid()) {
            qWarning().noquote() << QStringLiteral("KpInfoWindowProduct::exec --- WARNING: the "
                                                   "description of \"%1\" is no web address that "
                                                   "may be opened: %2")
                                        .arg(myProductName, myProductText);
            return QDialog::Rejected;
        }
        QDesktopServices::openUrl(url);
        return QDialog::Accepted;
    }
    return KpInfoWindow::exec();
}

QString KpInfoWindowProduct::createProductScreen()
{
    if (myProductName.isEmpty())
        return QString();
    KpProductList* catalogue = KpProductList::instance();
    QStringList parts;
    parts << QStringLiteral("<qt>") << QStringLiteral("<p>");
    // Has to be settled before appendPriceStringList() is called below, which looks up the priced
    // product by this ID.
    myProductID = catalogue->productID(myProductName, false);
    // The prices are those of the cart line's own product; without one, those of the name's
    // product in this catalogue when its CD mapping names a product the catalogue lacks.
    if (!myLineProductID.isEmpty() && catalogue->findProductByID(myLineProductID))
        myProductID = myLineProductID;
    else if (!catalogue->findProductByID(myProductID))
        myProductID = catalogue->productID(myProductName, true);
    KpAbstractProduct* product = catalogue->findProduct(myProductName);
    if (product) {
        const QString picture = product->productImage(false);
        // A picture wider than the window is shown at the window's width.
        QString size;
        // QImageReader can usually tell the size from the file's header without decoding the
        // picture. If it cannot, the size is invalid and the picture goes into the page without
        // width and height.
        const QSize natural = picture.isEmpty() ? QSize() : QImageReader(picture).size();
        // This is a public slot and may run before the browser exists; the width 0 then selects
        // the default page width.
        const int widest = maximumPictureWidth(myBrowser ? myBrowser->viewport()->width() : 0);
        if (natural.isValid() && natural.width() > widest)
            size = QStringLiteral("\" width=\"%1\" height=\"%2")
                       .arg(widest)
                       .arg(qMax(1, int(qint64(natural.height()) * widest / natural.width())));
        // Only the path is escaped. The size text is appended afterwards because its quotes must
        // reach the page as markup.
        parts << QStringLiteral("<center><big><big>") << product->name().toHtmlEscaped()
              << QStringLiteral("</big></big></center>") << QStringLiteral("<br>")
              << QStringLiteral("<center>") << QStringLiteral("<img src=\"")
              << picture.toHtmlEscaped() + size << QStringLiteral("\">")
              << QStringLiteral("</center>") << QStringLiteral("<br>");
    }

    // The variants the lab sells, with their sizes and prices; a name it sells none of any more
    // (the product of an old cart line) shows what the list still holds of it.
    QList<KpAbstractProduct*> variants;
    const QList<KpAbstractProduct*> listed = catalogue->productListByName(myProductName);
    for (KpAbstractProduct* variant : listed)
        if (catalogue->offeredProduct(variant->productID()))
            variants << variant;
    if (variants.isEmpty())
        variants = listed;
    // Width and height are maxima taken separately, so they may come from different variants. With
    // no variants at all, both texts below are left out.
    int width = 0;
    int height = 0;
    int fixed = 0;
    bool quality = false;
    for (const KpAbstractProduct* variant : variants) {
        width = qMax(width, variant->widthPixel());
        height = qMax(height, variant->heightPixel());
        if (variant->isFixedOrientation())
            ++fixed;
        quality = quality || variant->hasQuality();
    }
    if (quality) {
        parts << KpTR::TRANSLATE(tr("Minimum size for best picture quality is %1x%2 pixel."),
                                 tr("@Bildgröße fuer optimale Bildeignung mindestens %1x%2 Pixel."))
                     .arg(height)
                     .arg(width)
              << QStringLiteral("<br>");
    }
    if (fixed > 0) {
        // The restriction is qualified only when some variants are free of it. Otherwise the empty
        // text leaves two blanks in a row, which HTML shows as one.
        const QString some = fixed == variants.size()
                                 ? QString()
                                 : KpTR::TRANSLATE(tr("in some cases"), tr("@in einigen Fällen "));
        // Equal width and height count as portrait.
        const QString orientation = width <= height
                                        ? KpTR::TRANSLATE(tr("portrait"), tr("@Hochformat"))
                                        : KpTR::TRANSLATE(tr("landscape"), tr("@Querformat"));
        parts << KpTR::TRANSLATE(tr("This product can %1 only be printed %2."),
                                 tr("@Dieses Produkt kann %1 nur im %2 gedruckt werden."))
                     .arg(some, orientation)
              << QStringLiteral("<br>");
    }
    // The description is escaped, so markup in it appears as plain characters.
    parts << QStringLiteral("<br>") << myProductText.toHtmlEscaped() << QStringLiteral("<br><br>");
    appendPriceStringList(parts, variants);
    parts << QStringLiteral("<br><br>") + KpPrice::taxRemark();
    return parts.join(QString());
}

// Adds nothing, one price line or a table with one row per variant. The table is used only if the
// priced product has properties and the variants differ in price.
void KpInfoWindowProduct::appendPriceStringList(QStringList& parts, QList<KpAbstractProduct*> products)
{
    if (!showPrices)
        return;
    parts << QStringLiteral("<br>");
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(myProductID);
    if (!product) {
        // A name the catalogue does not know (or a CD product it lacks): no price to show.
        qDebug().noquote() << QStringLiteral("KpInfoWindowProduct::appendPriceStringList: no "
                                             "product of the ID \"%1\" for \"%2\".")
                                  .arg(myProductID, myProductName);
        return;
    }
    const QString priceLabel = KpTR::TRANSLATE(tr("Price:"), tr("@Preis: "));
    const QString sign = KpPrice::taxRemarkSign();
    const KpProductPropertyMap properties = product->properties();
    // Without properties there would be no columns to tell variants apart, and without variants no
    // rows; the price then comes from the product of myProductID itself.
    if (properties.isEmpty() || products.isEmpty()) {
        parts << priceLabel + product->cheapestPriceAsString(true) + sign;
        return;
    }

    bool samePrice = true;
    const KpAbstractProduct* first = products.first();
    for (const KpAbstractProduct* variant : products) {
        // Both prices have to agree with the first variant's, as one line stands for all variants
        // below.
        if (variant->price(false) != first->price(false) || variant->price(true) != first->price(true))
            samePrice = false;
    }
    if (samePrice) {
        parts << priceLabel + first->cheapestPriceAsString(true) + sign;
        return;
    }

    KpApplicationConfig* config = KpApplicationConfig::instance();
    // The colours go into attributes without quotes, so a configured value must not contain
    // blanks.
    const QString font = QStringLiteral("<font color=")
                         + config->priceWindowColorsettings(QStringLiteral("pricewindowfontcolor"))
                         + QLatin1Char('>');
    const QString odd = config->priceWindowColorsettings(QStringLiteral("pricewindowlineodd"));
    const QString even = config->priceWindowColorsettings(QStringLiteral("pricewindowlineeven"));
    QString table = QStringLiteral("<table>") + QStringLiteral("<tr bgcolor=")
                    + config->priceWindowColorsettings(QStringLiteral("pricewindowtableheadingcolor"))
                    + QLatin1Char('>');
    // The columns come from the priced product, and the same list drives the heading and each row,
    // which keeps the cells aligned. A variant without one of these properties gets an empty cell;
    // a property only the variant has is not shown.
    const QStringList names = properties.keys();
    for (const QString& name : names)
        table += QStringLiteral("<td>") + font + name.toHtmlEscaped() + QStringLiteral("</font></td>");
    table += QStringLiteral("<td>") + font + KpTR::TRANSLATE(tr("Price"), tr("@Preis"))
             + QStringLiteral("</font></td></tr>");
    int row = 0;
    for (const KpAbstractProduct* variant : products) {
        // Counted before use, so the first row below the heading is row 1 and takes the odd
        // colour.
        ++row;
        table += QStringLiteral("<tr bgcolor=%1>").arg(row % 2 == 1 ? odd : even);
        const KpProductPropertyMap own = variant->properties();
        for (const QString& name : names) {
            const KpProductProperty* property = own.value(name, nullptr);
            table += QStringLiteral("<td>") + (property ? property->value.toHtmlEscaped() : QString())
                     + QStringLiteral("</td>");
        }
        table += QStringLiteral("<td align='right'>") + variant->cheapestPriceAsString(true) + sign
                 + QStringLiteral("</td>");
    }
    table += QStringLiteral("</table>");
    parts << table;
}
