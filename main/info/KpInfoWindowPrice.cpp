/*
 * Shows the price list as an HTML page generated from the product list, in a single browser or in
 * one tab per category. createContent builds the header and the browsers, showEvent fills them on
 * the first show and refreshes them on later ones, and the lastUpdateChanged signal of
 * KpProductList refreshes them in between. The configuration decides whether myPriceBrowser or
 * myTabWidget is created, and the other methods go by which pointer is set. The window's text file
 * is merely an insert below the table.
 */
#include "KpInfoWindowPrice.h"

#include "KpAbstractProduct.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpLumoraController.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpPlatformIndependent.h"
#include "KpPrice.h"
#include "KpProductList.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Hands on the configured value as it is, even when empty; the callers decide what an empty colour
// means.
QString colour(const char* key)
{
    return KpApplicationConfig::instance()->priceWindowColorsettings(QString::fromLatin1(key));
}

} // namespace

KpInfoWindowPrice::KpInfoWindowPrice(QWidget* parent, const char* name)
    : KpInfoWindow(parent, name)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Prices"), tr("@Preisliste")));
    setObjectName(QStringLiteral("infowindow_price"));
    setContent(QStringLiteral("price"));
}

namespace {

// Names and headings of the table never break inside a cell: the rich-text layout ignores the
// cells' <nobr> when it shares out the width and broke names and headings mid-word.
void keepCellsWhole(QTextBrowser* browser)
{
    // Has to come before setHtml: the document applies the sheet to HTML set afterwards, not to
    // text it already holds.
    browser->document()->setDefaultStyleSheet(QStringLiteral("td { white-space: nowrap; }"));
}

} // namespace

// The result is a plain container, so textArea() gives null for this window and createText of the
// base class shows nothing in it; the browsers are reached through the members instead.
QWidget* KpInfoWindowPrice::createContent(QWidget* parent)
{
    QWidget* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("ContentWidget"));
    QVBoxLayout* layout = new QVBoxLayout(content);

    QWidget* upper = new QWidget(content);
    upper->setObjectName(QStringLiteral("upperWidget"));
    QString background = colour("pricewindowbackgroundcolor");
    if (background.isEmpty())
        background = QStringLiteral("#FFFFFF");
    upper->setAutoFillBackground(true);
    QPalette upperPalette = upper->palette();
    upperPalette.setColor(QPalette::Window, QColor(background));
    upper->setPalette(upperPalette);
    QHBoxLayout* header = new QHBoxLayout(upper);
    myLastUpdateLabel = new QLabel(upper);
    myLastUpdateLabel->setObjectName(QStringLiteral("lastUpdateLabel"));
    header->addWidget(myLastUpdateLabel);
    header->addStretch(10);
    const QString updateText =
        KpTR::TRANSLATE(tr("Update price list"), tr("@Preistabelle aktualisieren"));
    QPushButton* update = makeButton(updateText, upper, "updatePricesButton");
    header->addWidget(update);
    header->addSpacing(8);
    connect(update, &QPushButton::clicked, this, &KpInfoWindowPrice::updateProductList);
    layout->addWidget(upper);
    // The last change is already known and no signal will report it again, so its date is written
    // here, once the label exists.
    lastUpdateSetText(KpProductList::instance()->lastChange());

    if (!KpApplicationConfig::instance()->tabbedPricelist()) {
        myPriceBrowser = makeTextBrowser(content, "KpInfoWindowBrowser", true);
        keepCellsWhole(myPriceBrowser);
        // The configured colour as it stands; an empty one names no colour and changes nothing.
        const QColor configured(colour("pricewindowbackgroundcolor"));
        if (configured.isValid()) {
            QPalette palette = myPriceBrowser->palette();
            palette.setColor(QPalette::Base, configured);
            myPriceBrowser->setPalette(palette);
        }
        layout->addWidget(myPriceBrowser);
    } else {
        myTabWidget = new QTabWidget(parent);
        createPricelistTabs();
        layout->addWidget(myTabWidget);
    }
    return content;
}

// Can be repeated: the old tabs go, then an empty browser is made for each category. fillTabs has
// to follow, as it finds the browsers by the category stored here.
void KpInfoWindowPrice::createPricelistTabs()
{
    if (!myTabWidget)
        return;
    // clear takes the pages out of the tab widget without deleting them, so they are deleted
    // separately, and the map is emptied so that no deleted browser stays in it.
    myTabWidget->clear();
    qDeleteAll(myTabBrowsers);
    myTabBrowsers.clear();
    for (const QString& category : KpProductList::instance()->priceListCategories()) {
        QTextBrowser* browser = makeTextBrowser(myTabWidget, "KpInfoWindowBrowser", false);
        keepCellsWhole(browser);
        myTabWidget->addTab(browser, category);
        myTabBrowsers.insert(category, browser);
    }
}

void KpInfoWindowPrice::fillTabs()
{
    KpProductList* products = KpProductList::instance();
    for (auto it = myTabBrowsers.constBegin(); it != myTabBrowsers.constEnd(); ++it) {
        QStringList names = products->getProductFromPlugin(it.key());
        // A category none of whose products the cart offers (the gift vouchers) lists its
        // purchasable products, so that its tab is not empty.
        if (names.isEmpty()) {
            for (const KpAbstractProduct* product : products->products()) {
                if (product->displayCategory() == it.key() && product->isPurchasable()
                    && !names.contains(product->name()))
                    names << product->name();
            }
        }
        it.value()->setHtml(createBrowserContentString(names));
    }
}

void KpInfoWindowPrice::lastUpdateSetText(QString text)
{
    if (!myLastUpdateLabel)
        return;
    myLastUpdateLabel->setText(
        QStringLiteral("<font face = arial size = 4><b>")
        + KpTR::TRANSLATE(tr("&nbsp;&nbsp;&nbsp;&nbsp;Price list"),
                          tr("@&nbsp;&nbsp;&nbsp;&nbsp;Preisliste"))
        + QStringLiteral("</b></font><br>") + QStringLiteral("<nobr><font size = 2>&nbsp;&nbsp;&nbsp;&nbsp;")
        + text + QStringLiteral("</font></nobr>"));
}

// The first show fills the browsers with the generated page, not with the text file as the base
// class would. Later shows generate it again, because prices may have changed, and pass a null
// text so that the date stays.
void KpInfoWindowPrice::showEvent(QShowEvent* event)
{
    if (!built) {
        init();
        built = true;
        if (myPriceBrowser)
            myPriceBrowser->setHtml(createBrowserContentString());
        else
            fillTabs();
        connect(KpProductList::instance(), &KpProductList::lastUpdateChanged, this,
                &KpInfoWindowPrice::updateBrowserAndLabel, Qt::UniqueConnection);
    } else {
        updateBrowserAndLabel(QString());
    }
    QDialog::showEvent(event);
}

// Nothing is redrawn here; the window changes when the product list sends lastUpdateChanged.
void KpInfoWindowPrice::updateProductList()
{
    KpLumoraController::instance()->updateProductList();
}

void KpInfoWindowPrice::updateBrowserAndLabel(QString txtAndDate)
{
    if (myPriceBrowser)
        myPriceBrowser->setHtml(createBrowserContentString());
    // The tabs are made again on every update, also from none: an update may bring the first
    // categories.
    if (myTabWidget) {
        createPricelistTabs();
        fillTabs();
    }
    // Null and empty differ: null, as passed by showEvent, keeps the date line, while an empty
    // text would clear the date.
    if (!txtAndDate.isNull())
        lastUpdateSetText(txtAndDate);
}

// Turns cents into text with a decimal comma: 1995 becomes "19,95" and 5 becomes "0,05". The value
// -1 is a marker that gives a dash, so it cannot be used for minus one cent.
QString KpInfoWindowPrice::money(int cents)
{
    if (cents == -1)
        return QStringLiteral("\u2013");
    const int whole = std::abs(cents / 100);
    const int rest = std::abs(cents % 100);
    // The sign is taken from cents itself: for -50 the whole part is 0 and carries no sign, yet
    // the result has to be "-0,50".
    return QString::asprintf("%s%d,%02d", cents < 0 ? "-" : "", whole, rest);
}

QString KpInfoWindowPrice::createBrowserContentString()
{
    return createBrowserContentString(KpProductList::instance()->deliverableProducts());
}

// Writes the page as one string: table, inserted text file, tax remark and closing picture. Each
// price takes two cells, the amount aligned right and the currency aligned left, which is why a
// price heading spans two columns.
QString KpInfoWindowPrice::createBrowserContentString(const QStringList& names)
{
    KpProductList* products = KpProductList::instance();
    const QString font = QStringLiteral("<font color=") + colour("pricewindowfontcolor") + QLatin1Char('>');
    const QString end = QStringLiteral("</font>");
    const QString head = colour("pricewindowtableheadingcolor");
    const QString odd = colour("pricewindowlineodd");
    const QString even = colour("pricewindowlineeven");
    const QString currency = KpApplicationConfig::instance()->currency();
    const QString sign = KpPrice::taxRemarkSign();
    // Governs headings and rows alike. Both put the unmixed price first and the mixed one second;
    // changing one without the other would place prices under the wrong heading.
    const bool twoColumns = products->genuineHasDifferentPrice();
    const bool online = KpOrder::instance()->isOnline();
    const bool showPrices = KpApplicationConfig::instance()->showPricesInfoWindow(online);
    const QString from = KpTR::TRANSLATE(tr("from "), tr("@ab "));
    const QString currencyCell = QStringLiteral("<td align = \"left\">") + font + QStringLiteral("&nbsp;")
                                 + currency + sign + end + QStringLiteral("</td>");

    QString s;
    s += QStringLiteral("&nbsp;&nbsp;") + insertPicture(QStringLiteral("whiteline.xpm"))
         + QStringLiteral("&nbsp;<br>")
         + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"-1\"></font>")
         + QStringLiteral("<center>");
    // When odd and even rows share a colour, a gap of 1 keeps them apart; with different colours
    // the rows touch.
    s += QStringLiteral("<table border = \"0\" cellspacing = \"") + (odd == even ? QStringLiteral("1") : QStringLiteral("0"))
         + QStringLiteral("\" width=\"350\"><tr>");
    s += QStringLiteral("<td bgcolor=") + head + QStringLiteral("><nobr><b>") + font
         + KpTR::TRANSLATE(tr("Format"), tr("@Format")) + QStringLiteral(" / ")
         + KpTR::TRANSLATE(tr("Product"), tr("@Produkt")) + QStringLiteral("</b></nobr>") + end
         + QStringLiteral("</td>");
    auto priceHeading = [&](const QString& text) {
        return QStringLiteral("<td colspan=\"2\" align=\"center\" bgcolor=") + head
               + QStringLiteral("><nobr><b>") + font + text + end + QStringLiteral("</b></nobr></td>");
    };
    if (twoColumns) {
        s += priceHeading(KpTR::TRANSLATE(tr("Unit price<br>Unmixed order"),
                                          tr("@Einzelpreis<br>Sortenreiner Auftrag")));
        s += priceHeading(KpTR::TRANSLATE(tr("Unit price<br>Mixed order"),
                                          tr("@Einzelpreis<br>Mischauftrag")));
    } else {
        s += priceHeading(KpTR::TRANSLATE(tr("Unit price"), tr("@Einzelpreis")));
    }
    s += QStringLiteral("</tr>");

    int row = 0;
    for (const QString& name : names) {
        ++row;
        s += QStringLiteral("<tr bgcolor = ");
        // Counting starts at 1, so the first product gets the odd colour. If either colour is
        // missing, all rows are white.
        if (odd.isEmpty() || even.isEmpty())
            s += QStringLiteral("#FFFFFF >");
        else
            s += (row % 2 == 1 ? odd : even) + QLatin1Char('>');
        s += QStringLiteral("<td><nobr>") + font + name.toHtmlEscaped() + end + QStringLiteral("</nobr></td>")
             + QStringLiteral("<td align = \"right\">") + font;
        // With prices hidden, a row has its name and an empty cell, while the headings stay.
        if (showPrices) {
            // Each flag is filled by cheapestPrice and puts "from" before its amount. With two
            // columns, genuine 1495 and normal 1995, the latter flagged, the row reads 14,95 and
            // then from 19,95, each followed by a currency cell.
            bool normalDiffers = false;
            bool genuineDiffers = false;
            const int normal = products->cheapestPrice(name, normalDiffers, false);
            const int genuine = products->cheapestPrice(name, genuineDiffers, true);
            if (twoColumns) {
                if (genuineDiffers)
                    s += from;
                s += money(genuine) + end + QStringLiteral("</td>") + currencyCell
                     + QStringLiteral("<td align = \"right\">") + font;
            }
            if (normalDiffers)
                s += from;
            s += money(normal) + end + QStringLiteral("</td>") + currencyCell;
        }
        s += end + QStringLiteral("</tr>");
    }

    s += QStringLiteral("</table>") + fetchContentOfTxtFile() + QStringLiteral("</center>")
         + QStringLiteral("<br>") + KpPrice::taxRemark() + QStringLiteral("</font>")
         + insertPicture(QStringLiteral("preislistenbild.xpm")) + QStringLiteral("</qt>");
    return s;
}

// Returns the text file with its qt element left open, because the caller still adds the tax
// remark, a picture and the closing tag. A text without an opening qt tag gets one at its end, and
// a missing file gives the opening tag alone.
QString KpInfoWindowPrice::fetchContentOfTxtFile()
{
    QString text = QStringLiteral("<qt>");
    QFile file(KpConfig::instance()->addTextPath(content() + QStringLiteral(".txt")));
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        const QString whole = KpSafeTextBrowser::decodeText(file.readAll());
        QStringList lines = whole.split(QLatin1Char('\n'));
        // Two lines that both end in a line break split into three entries, the last one empty; it
        // is dropped so that the final break adds no line.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        text = lines.join(QLatin1Char('\n'));
    }
    if (text.contains(QLatin1String("<qt>"))) {
        // Only a closing tag that is there: a text with "<qt>" alone stays whole.
        const int at = text.lastIndexOf(QLatin1String("</qt>"), -1, Qt::CaseInsensitive);
        // 5 is the length of the closing tag; what follows the tag in the file is kept.
        if (at >= 0)
            text.remove(at, 5);
    } else {
        text += QStringLiteral("<qt>");
    }
    return text;
}

// Gives an empty string for a missing picture, so the page goes without it instead of showing a
// placeholder. The path is escaped because it stands inside a quoted attribute.
QString KpInfoWindowPrice::insertPicture(const QString& name)
{
    const QString path = KpPlatformIndependent::addResourcePath(QStringLiteral("icons")) + QLatin1Char('/') + name;
    if (!QFileInfo::exists(path))
        return QString();
    return QStringLiteral("<img src=\"") + path.toHtmlEscaped() + QStringLiteral("\">");
}
