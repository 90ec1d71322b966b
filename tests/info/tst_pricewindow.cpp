// The price list: the table's HTML (colours, one or two price columns, "from", amounts that
// are negative or unknown), the text below the table, online and CD prices, the tabbed layout
// after a price-list update, and what the page may load.

#include "KpConfig.h"
#include "KpInfoWindowPrice.h"
#include "KpOrder.h"
#include "KpProductList.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"

#include <QLabel>
#include <QTabWidget>
#include <QTcpServer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// Builds the XML of one product. The id also fills the sort field, so the list order follows the
// ids. The name is escaped here, so a test passes it as plain text. When amount and genuine are
// the same, the product does not ask for a second price column.
QString product(const QString& id, const QString& name, int amount, int genuine,
                const QString& category = QString(), const QString& type = "image")
{
    // The arg calls depend on their order: the first fills %1 and %2, the two numbers take %3 and
    // %4, and the last fills %5 and %6. The type therefore comes last although its tag stands near
    // the front.
    return QStringLiteral("<product><productID>%1</productID><type>%6</type>"
                          "<isPurchasable>1</isPurchasable><sort>%1</sort>"
                          "<description>%2</description><heightPixel>1200</heightPixel>"
                          "<widthPixel>1800</widthPixel><prices><price><quantity>0</quantity>"
                          "<amount>%3</amount><genuineAmount>%4</genuineAmount></price></prices>"
                          "<vatpercent>1900</vatpercent><displayCategory>%5</displayCategory>"
                          "</product>")
        .arg(id, name.toHtmlEscaped())
        .arg(amount)
        .arg(genuine)
        .arg(category, type);
}

// Wraps the products in a content element. The date goes into lastchange, so a test can write a
// second list with a later date to play an update.
QString catalogue(const QStringList& products, const QString& date = "2024-05-02")
{
    return QStringLiteral("<content lastchange=\"%1\">").arg(date) + products.join("")
           + QStringLiteral("</content>");
}

// Settings for the environment. The two line colours vary by test, while heading #AAAAAA and font
// #000033 are fixed because the expected strings below repeat them literally.
QString colours(const QString& odd, const QString& even)
{
    return QStringLiteral("<pricewindowlineodd>%1</pricewindowlineodd>"
                          "<pricewindowlineeven>%2</pricewindowlineeven>"
                          "<pricewindowtableheadingcolor>#AAAAAA</pricewindowtableheadingcolor>"
                          "<pricewindowfontcolor>#000033</pricewindowfontcolor>")
        .arg(odd, even);
}

// Writes the text shown below the table. It needs the test's KpTestUiEnvironment to exist already,
// since the path comes from KpConfig. A failing QVERIFY here leaves this helper but not the
// calling test, which runs on and is still counted as failed.
void writePriceText(const QByteArray& bytes)
{
    QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->addTextPath("price.txt"), bytes));
}

} // namespace

// The slots share no fields. Each test makes its own environment, then a fresh cart, then the
// catalogue, and creates the window after these, because the window takes its settings and
// products from them.
class TestPriceWindow : public QObject
{
    Q_OBJECT

private slots:
    void goldenPage();
    void lineColours_data();
    void lineColours();
    void amounts();
    void twoPriceColumns();
    void textBelowTheTable_data();
    void textBelowTheTable();
    void onlineAndCDPrices();
    void headerAndUpdates();
    void tabsFollowUpdates();
    void voucherTabListsTheVouchers();
    void namesAndHeadingsStayWhole();
    void nothingRemote();
};

// Compares the complete page character by character, so spaces around an equals sign and the order
// of closing tags count too. Any intended change to the table's HTML has to be repeated here.
void TestPriceWindow::goldenPage()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    // Both products have equal amounts, which gives a single price column. The second name holds
    // markup: the helper escapes it for the XML, reading the list undoes that, and the window has
    // to escape it once more for the page.
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30),
                                             product("102", "A <b> & B", 1250, 1250) }));
    KpInfoWindowPrice window;
    window.show();
    QCOMPARE(window.objectName(), QStringLiteral("infowindow_price"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Prices"));
    // Without the tabbed setting the window has one browser and no tab widget. tabsFollowUpdates
    // checks the reverse.
    QVERIFY(window.priceBrowser());
    QVERIFY(!window.tabWidget());
    const QString font = "<font color=#000033>";
    // The star after the currency refers to the footnote at the end of the page.
    const QString currencyCell =
        "<td align = \"left\">" + font + "&nbsp;EUR*</font></td>";
    // 30 becomes 0,30 and 1250 becomes 12,50. No price text was written, so a bare qt tag follows
    // the table, and the page's last tag closes it.
    const QString expected =
        "&nbsp;&nbsp;&nbsp;<br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"-1\"></font><center>"
        "<table border = \"0\" cellspacing = \"1\" width=\"350\"><tr>"
        "<td bgcolor=#AAAAAA><nobr><b>" + font + "Format / Product</b></nobr></font></td>"
        "<td colspan=\"2\" align=\"center\" bgcolor=#AAAAAA><nobr><b>" + font
        + "Unit price</font></b></nobr></td></tr>"
          "<tr bgcolor = #EEEEEE><td><nobr>" + font + "9x13</font></nobr></td><td align = \"right\">"
        + font + "0,30</font></td>" + currencyCell + "</font></tr>"
          "<tr bgcolor = #EEEEEE><td><nobr>" + font
        + "A &lt;b&gt; &amp; B</font></nobr></td><td align = \"right\">" + font + "12,50</font></td>"
        + currencyCell + "</font></tr>"
          "</table><qt></center><br>*All prices without shipping and handling</font></qt>";
    QCOMPARE(window.createBrowserContentString(), expected);
    // The name with markup is shown as text.
    QVERIFY(window.priceBrowser()->toPlainText().contains("A <b> & B"));
}

// Each entry in rows is the piece of a table row from its colour up to and including the first
// closing bracket, which is how lineColours cuts it out of the page.
void TestPriceWindow::lineColours_data()
{
    QTest::addColumn<QString>("odd");
    QTest::addColumn<QString>("even");
    QTest::addColumn<QString>("spacing");
    QTest::addColumn<QStringList>("rows");
    // With equal colours the rows would run together, so a cell spacing of 1 separates them. Rows
    // that differ in colour get 0.
    QTest::newRow("equal") << "#EEEEEE" << "#EEEEEE" << "1"
                           << QStringList{ "#EEEEEE>", "#EEEEEE>", "#EEEEEE>" };
    // The third row is back at the odd colour, which shows that the colours alternate and that
    // counting starts with odd.
    QTest::newRow("different") << "#EEEEEE" << "#DDDDDD" << "0"
                               << QStringList{ "#EEEEEE>", "#DDDDDD>", "#EEEEEE>" };
    // One missing colour is enough to drop both: every row turns white, even though the other
    // colour is set. The blank before the closing bracket belongs to this fallback and is compared
    // as well.
    QTest::newRow("odd empty") << "" << "#DDDDDD" << "0"
                               << QStringList{ "#FFFFFF >", "#FFFFFF >", "#FFFFFF >" };
    QTest::newRow("even empty") << "#EEEEEE" << "" << "0"
                                << QStringList{ "#FFFFFF >", "#FFFFFF >", "#FFFFFF >" };
}

void TestPriceWindow::lineColours()
{
    QFETCH(QString, odd);
    QFETCH(QString, even);
    QFETCH(QString, spacing);
    QFETCH(QStringList, rows);
    KpTestUiEnvironment env(colours(odd, even));
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30), product("102", "10x15", 50, 50),
                                             product("103", "13x18", 70, 70) }));
    KpInfoWindowPrice window;
    const QString html = window.createBrowserContentString();
    QVERIFY(html.contains("cellspacing = \"" + spacing + "\""));
    QStringList found;
    // The part before the first match holds the heading, whose row tag has no colour, so mid(1)
    // skips it. From "#EEEEEE><td>..." the cut keeps "#EEEEEE>".
    for (const QString& piece : html.split("<tr bgcolor = ").mid(1))
        found << piece.left(piece.indexOf('>') + 1);
    QCOMPARE(found, rows);
}

void TestPriceWindow::amounts()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    // Two products share the name 10x15 and differ in price, which makes them one row with the
    // lower amount, 250, and the word "from" before it.
    KpTestSupport::readCatalogue(catalogue({ product("101", "10x15", 300, 300), product("102", "10x15", 250, 250),
                                             product("103", "Refund", -50, -50),
                                             product("104", "Big", 123405, 123405) }));
    QCOMPARE(KpInfoWindowPrice::money(1250), QStringLiteral("12,50"));
    // The part after the comma is padded to two digits.
    QCOMPARE(KpInfoWindowPrice::money(5), QStringLiteral("0,05"));
    // The whole part of -50 divided by 100 is 0 and has no sign of its own, so the minus has to be
    // put in separately.
    QCOMPARE(KpInfoWindowPrice::money(-50), QStringLiteral("-0,50"));
    QCOMPARE(KpInfoWindowPrice::money(-1250), QStringLiteral("-12,50"));
    // Minus one stands for an unknown price and becomes a dash. An amount of -0,01 can therefore
    // not be shown, while other negative amounts, such as the refund, can.
    QCOMPARE(KpInfoWindowPrice::money(-1), QStringLiteral("\u2013"));
    KpInfoWindowPrice window;
    const QString font = "<font color=#000033>";
    // A list of names limits the table to these rows. "Unknown" is not in the catalogue and still
    // gets a row, with the dash as its price.
    const QString html = window.createBrowserContentString({ "10x15", "Refund", "Big", "Unknown" });
    QVERIFY(html.contains("<td align = \"right\">" + font + "from 2,50</font></td>"));
    QVERIFY(html.contains("<td align = \"right\">" + font + "-0,50</font></td>"));
    // 123405 shows that thousands are not grouped.
    QVERIFY(html.contains("<td align = \"right\">" + font + "1234,05</font></td>"));
    QVERIFY(html.contains("<td align = \"right\">" + font + "\u2013</font></td>"));
    // One match in the whole page: names with a single price must not get the word.
    QCOMPARE(html.count("from "), 1);
}

// A second price column appears as soon as one product's genuine amount differs from its normal
// amount.
void TestPriceWindow::twoPriceColumns()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    // The columns find their lowest price separately. For 10x15 the normal amounts 60 and 70 give
    // "from 0,60", and the genuine amounts 50 and 55 give "from 0,50".
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 40), product("102", "10x15", 60, 50),
                                             product("103", "10x15", 70, 55) }));
    KpInfoWindowPrice window;
    const QString font = "<font color=#000033>";
    const QString currencyCell = "<td align = \"left\">" + font + "&nbsp;EUR*</font></td>";
    const QString html = window.createBrowserContentString();
    // The heading order has to match the order of the cells checked below, or the prices would
    // stand under the wrong title.
    QVERIFY(html.contains("Unit price<br>Unmixed order</font></b></nobr></td><td colspan=\"2\" align=\"center\" "
                          "bgcolor=#AAAAAA><nobr><b>" + font + "Unit price<br>Mixed order"));
    // Genuine (unmixed) first, then the normal price.
    QVERIFY(html.contains("<td><nobr>" + font + "9x13</font></nobr></td><td align = \"right\">" + font + "0,40</font></td>"
                          + currencyCell + "<td align = \"right\">" + font + "0,30</font></td>" + currencyCell
                          + "</font></tr>"));
    QVERIFY(html.contains("<td align = \"right\">" + font + "from 0,50</font></td>" + currencyCell
                          + "<td align = \"right\">" + font + "from 0,60</font></td>"));
}

// Whatever the file holds, the result leaves one qt tag open, because the end of the page closes
// it. The rows cover the ways a file can start and end.
void TestPriceWindow::textBelowTheTable_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("below");
    // The file's own closing tag is removed in either case of its letters, together with the
    // newline after it. Otherwise the qt element would end before the footnote.
    QTest::newRow("qt with closing") << true << QByteArray("<qt>Shipping <b>free</b></QT>\n") << "<qt>Shipping <b>free</b>";
    // Text without a qt tag gets one appended. The line break between the lines stays, the one at
    // the end goes.
    QTest::newRow("two lines, no qt") << true << QByteArray("line one\nline two\n") << "line one\nline two<qt>";
    QTest::newRow("qt without closing") << true << QByteArray("<qt>open only") << "<qt>open only";
    // A missing file is a normal case and gives the bare tag, not an error.
    QTest::newRow("missing file") << false << QByteArray() << "<qt>";
}

void TestPriceWindow::textBelowTheTable()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, file);
    QFETCH(QString, below);
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30) }));
    // The file has to be in place before the window fetches the text.
    if (present)
        writePriceText(file);
    KpInfoWindowPrice window;
    QCOMPARE(window.fetchContentOfTxtFile(), below);
    // The text belongs directly between the end of the table and the end of the centred part.
    QVERIFY(window.createBrowserContentString().contains("</table>" + below + "</center>"));
}

void TestPriceWindow::onlineAndCDPrices()
{
    // With this setting off, the window leaves prices out while the cart is an online one.
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE")
                            + "<netimageprices_infowindows>off</netimageprices_infowindows>");
    KpOrder* cart = KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30) }));
    KpInfoWindowPrice window;
    // The cart's state is read whenever the content is built, so the same window gives a different
    // page after each change, without being created again.
    cart->setOnline(true);
    QString html = window.createBrowserContentString();
    // The product keeps its row and name, but neither an amount nor a currency follows.
    QVERIFY(html.contains("9x13</font></nobr></td><td align = \"right\"><font color=#000033></font></tr>"));
    QVERIFY(!html.contains("0,30"));
    cart->setOnline(false);
    html = window.createBrowserContentString();
    QVERIFY(html.contains("0,30"));
}

void TestPriceWindow::headerAndUpdates()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30) }));
    KpInfoWindowPrice window;
    window.show();
    QLabel* label = window.lastUpdateLabel();
    QVERIFY(label->text().contains("Price list"));
    // Compares with the product list's own date text, so the test does not depend on how the date
    // is formatted.
    QVERIFY(label->text().contains(KpProductList::instance()->lastChange()));
    QVERIFY(window.findChild<QWidget*>("updatePricesButton"));
    QVERIFY(window.priceBrowser()->toPlainText().contains("0,30"));

    // A price-list update: the table and the date follow.
    QVERIFY(KpTestSupport::writeFile(KpTestSupport::configPath("productlist.xml"),
                                     catalogue({ product("101", "9x13", 45, 45) }, "2025-01-31").toUtf8()));
    // Reloading reads the file just written. The window is open and gets no further call from the
    // test, so table and label have to change through the product list's signal: 0,30 becomes
    // 0,45.
    QVERIFY(KpProductList::instance()->reloadProducts());
    QVERIFY(window.priceBrowser()->toPlainText().contains("0,45"));
    QVERIFY(label->text().contains(KpProductList::instance()->lastChange()));

    // Reopening rebuilds the table; the date changes only through the update signal.
    window.hide();
    // A marker text: if showing the window wrote the label again, the marker would be gone.
    label->setText("kept");
    window.show();
    QCOMPARE(label->text(), QStringLiteral("kept"));
}

void TestPriceWindow::tabsFollowUpdates()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE")
                            + "<pricelist_tabbed_layout>true</pricelist_tabbed_layout>");
    KpTestSupport::freshCart();
    // No categories at first: a tab widget without tabs.
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30) }));
    KpInfoWindowPrice window;
    window.show();
    // In the tabbed layout there is no single browser, so callers have to expect null here. The
    // tab widget exists even when empty, so that a later update has somewhere to put its tabs.
    QVERIFY(!window.priceBrowser());
    QTabWidget* tabs = window.tabWidget();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 0);

    // An update that brings categories makes their tabs.
    QVERIFY(KpTestSupport::writeFile(
        KpTestSupport::configPath("productlist.xml"),
        catalogue({ product("101", "9x13", 30, 30, "Prints"), product("102", "10x15", 60, 60, "Prints"),
                    product("201", "Poster", 990, 990, "Posters", "poster") }, "2025-01-31")
            .toUtf8()));
    QVERIFY(KpProductList::instance()->reloadProducts());
    // Three products in two categories make two tabs. The pointer taken before the update is still
    // used, so an update has to refill this tab widget and not replace it.
    QCOMPARE(tabs->count(), 2);
    // Prints comes before Posters as in the product list; alphabetical order would turn them
    // round.
    QCOMPARE(tabs->tabText(0), QStringLiteral("Prints"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Posters"));
    // The page of a tab is the text browser itself, without a container around it.
    auto* prints = qobject_cast<QTextBrowser*>(tabs->widget(0));
    QVERIFY(prints->toPlainText().contains("9x13"));
    QVERIFY(prints->toPlainText().contains("10x15"));
    QVERIFY(!prints->toPlainText().contains("Poster"));
    QCOMPARE(window.tabBrowsers().size(), 2);

    // Reopening makes the tabs again, no more of them.
    window.hide();
    window.show();
    // Showing the window builds the tabs anew, so the old ones have to go first or there would be
    // four.
    QCOMPARE(tabs->count(), 2);
}

// The gift voucher is offered by no product selector of the cart; its category's tab lists it
// with its price all the same, and leaves the other tabs as they are.
void TestPriceWindow::voucherTabListsTheVouchers()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#DDDDDD") + "<pricelist_tabbed_layout>true</pricelist_tabbed_layout>");
    KpTestSupport::freshCart();
    // The shipping product has no category and must not appear anywhere, which is why three
    // products lead to two tabs.
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30, "Prints"),
                                             product("3001", "Gift voucher 25 EUR", 2500, 2500, "Vouchers", "voucher"),
                                             product("9001", "Shipping", 395, 395, "", "shipment") }));
    KpInfoWindowPrice window;
    window.show();
    QTabWidget* tabs = window.tabWidget();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(1), QStringLiteral("Vouchers"));
    const QString vouchers = qobject_cast<QTextBrowser*>(tabs->widget(1))->toPlainText();
    // The voucher's amount of 2500 has to appear as 25,00, so a row with the name alone is not
    // enough.
    QVERIFY2(vouchers.contains("Gift voucher 25 EUR") && vouchers.contains("25,00"), qPrintable(vouchers));
    const QString prints = qobject_cast<QTextBrowser*>(tabs->widget(0))->toPlainText();
    QVERIFY(prints.contains("9x13"));
    QVERIFY(!prints.contains("Gift voucher"));
    QVERIFY(!prints.contains("Shipping") && !vouchers.contains("Shipping"));
}

// In the window's own size every product name and every heading stays on one line, with one
// and with two price columns.
void TestPriceWindow::namesAndHeadingsStayWhole()
{
    // The first pass has equal amounts and one price column. The second, with 2895 against 2995,
    // forces the wider table with two columns into the same window.
    for (int genuine : { 2995, 2895 }) {
        KpTestUiEnvironment env(colours("#EEEEEE", "#DDDDDD"));
        KpTestSupport::freshCart();
        KpTestSupport::readCatalogue(catalogue({ product("5001", "Photo book A4 portrait", 2995, genuine),
                                                 product("5002", "Photo book A4 landscape", 3995, 3995) }));
        KpInfoWindowPrice window;
        window.show();
        // The viewport has its real width only once the window is exposed, and the line counts
        // below depend on that width.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.width() <= 450);
        QTextDocument* page = window.priceBrowser()->document();
        // Lays the page out at exactly the visible width, so that a line that would wrap for the
        // user wraps here too.
        page->setTextWidth(window.priceBrowser()->viewport()->width());
        for (const QString& text : { QStringLiteral("Photo book A4 portrait"), QStringLiteral("Photo book A4 landscape"),
                                     QStringLiteral("Format / Product"), QStringLiteral("Unmixed order") }) {
            // With one price column this heading does not exist, and searching for it would fail.
            if (genuine == 2995 && text == QLatin1String("Unmixed order"))
                continue;
            const QTextCursor found = page->find(text);
            QVERIFY2(!found.isNull(), qPrintable(text));
            // A table cell's text has its own block, so the line count belongs to this name or
            // heading and not to the whole row.
            QTextLayout* layout = found.block().layout();
            QVERIFY(layout);
            // "Unit price<br>Unmixed order" is two lines by its own line break, never more.
            const int lines = text == QLatin1String("Unmixed order") ? 2 : 1;
            QVERIFY2(layout->lineCount() == lines,
                     qPrintable(text + QStringLiteral(": %1 lines in a page %2 wide").arg(layout->lineCount()).arg(page->textWidth())));
        }
    }
}

void TestPriceWindow::nothingRemote()
{
    KpTestUiEnvironment env(colours("#EEEEEE", "#EEEEEE"));
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue({ product("101", "9x13", 30, 30) }));
    // A server on this computer stands in for a remote host. It has to listen before its port is
    // asked for, because the system picks the port then.
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    writePriceText(QStringLiteral("<qt><img src=\"http://127.0.0.1:%1/x.png\"></qt>")
                       .arg(listener.serverPort())
                       .toUtf8());
    KpInfoWindowPrice window;
    window.show();
    // Drawing the window makes the browser lay out the page, which is when it would ask for the
    // picture.
    window.grab();
    QCoreApplication::processEvents();
    // The wait returns false when 50 milliseconds pass without a connection, and that is the
    // outcome wanted here.
    QVERIFY(!listener.waitForNewConnection(50));
}

// Supplies main with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestPriceWindow)
#include "tst_pricewindow.moc"
