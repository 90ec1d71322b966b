// The product window (quality size, orientation, description, one price or a table of the
// variants, a description that is a web address) and the store window (all stores, narrowing
// by ZIP code and city, a refreshed store list, a missing store screen).

#include "KpConfig.h"
#include "KpInfoWindowProduct.h"
#include "KpInfoWindowStore.h"
#include "KpLineEdit.h"
#include "KpNetworking.h"
#include "KpProductList.h"
#include "KpStoreComboBox.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"
#include "KpWizardFactory.h"

#include <QDesktopServices>
#include <QTcpServer>
#include <QTextBrowser>
#include <QtTest>

namespace {

// One product in the test catalogue. Variants passed together share a name and so appear as
// versions of one product in the window.
struct Variant
{
    QString id;
    int width;
    int height;
    bool fixed;
    int amount;
    // An empty finish leaves out the whole properties element, which makes a product without a
    // property column.
    QString finish;
};

// Builds a complete product list for one name. Each variant's amount is used for both price
// fields, and a plug-in name, when given, is attached to every variant.
QString catalogue(const QString& name, const QList<Variant>& variants, const QString& plugin = QString())
{
    QString xml = "<content lastchange=\"2024-05-02\">";
    for (const Variant& v : variants) {
        // Some tests search and replace in this text, such as variantsTheLabSells. If the order of
        // the tags changes, their replacements no longer match and silently do nothing.
        xml += QStringLiteral("<product><productID>%1</productID><type>image</type>"
                              "<isPurchasable>1</isPurchasable><sort>%1</sort><description>%2</description>"
                              "<widthPixel>%3</widthPixel><heightPixel>%4</heightPixel>"
                              "<isFixedOrientation>%5</isFixedOrientation>"
                              "<prices><price><quantity>0</quantity><amount>%6</amount>"
                              "<genuineAmount>%6</genuineAmount></price></prices><vatpercent>1900</vatpercent>")
                   .arg(v.id, name.toHtmlEscaped())
                   .arg(v.width)
                   .arg(v.height)
                   .arg(v.fixed ? 1 : 0)
                   .arg(v.amount);
        if (!v.finish.isEmpty())
            xml += QStringLiteral("<properties><property><name>Finish</name><value>%1</value><sort>1</sort>"
                                  "</property></properties>")
                       .arg(v.finish.toHtmlEscaped());
        if (!plugin.isEmpty())
            xml += "<pluginData><pluginName>" + plugin + "</pluginName><pluginVersion>1</pluginVersion></pluginData>";
        xml += "</product>";
    }
    return xml + "</content>";
}

// Writes the description file that belongs to a product id. It has to be called after the
// environment is made, as the folder comes from KpConfig, and before the window builds its page.
void describe(const QString& productID, const QByteArray& text)
{
    QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->specialinfosDirectory() + "/" + productID + ".txt", text));
}

} // namespace

// Takes the place of the system's browser. QDesktopServices calls the handler by its slot name, so
// the class needs Q_OBJECT and the name has to match the one given in init.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// A wizard factory whose store screen has no store list.
class NoStoreListFactory : public KpWizardFactory
{
public:
    QWidget* createStoreScreen(QWidget* parent, KpOrderWizard*) override
    {
        // The parent owns the screen and deletes it. The object name lets the test find the screen
        // inside the window.
        QWidget* screen = new QWidget(parent);
        screen->setObjectName("storeScreen");
        return screen;
    }
};

// Replaces the factory the store window asks for its screen, which is how storeScreenWithoutList
// gets a screen with no list in it.
class StoreWindowWithoutList : public KpInfoWindowStore
{
protected:
    KpWizardFactory* createWizardFactory() override { return new NoStoreListFactory; }
};

// Answers the store-list request as the order server would after writing the file.
class StoreListNetworking : public KpNetworking
{
public:
    // Reports success without any request. The test has already written the new file, so the store
    // list goes on to read it.
    bool updateStoreList() override { return true; }
};

// The recorder is the one thing the tests share. init connects and empties it before each test and
// each data row, and cleanup disconnects it afterwards.
class TestProductWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void qualitySize_data();
    void qualitySize();
    void orientation_data();
    void orientation();
    void prices();
    void variantsTheLabSells();
    void descriptionIsEscaped();
    void lineOwnProductPrices();
    void widePictureFitsTheWindow();
    void webAddress_data();
    void webAddress();
    void nothingRemote();
    void storesNarrowAndRefresh();
    void storeScreenWithoutList();

private:
    UrlRecorder recorder;
};

void TestProductWindow::init()
{
    // The handlers catch web and file addresses, so no test starts a program, and an address
    // opened by mistake is seen in the recorder.
    for (const char* scheme : { "http", "https", "file" })
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    // Data rows of webAddress run one after another on the same object, and each counts the opened
    // addresses from zero.
    recorder.opened.clear();
    KpTestSupport::answerBoxes();
}

void TestProductWindow::cleanup()
{
    for (const char* scheme : { "http", "https", "file" })
        QDesktopServices::unsetUrlHandler(scheme);
    // qualitySize switches to German. Setting English back here also works when that test fails
    // halfway, and the other tests compare English text.
    KpTR::setSourceLanguage("en");
}

void TestProductWindow::qualitySize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    // The smaller side comes first, whatever the orientation: 301 is 1800 wide and 1200 high and
    // is shown as 1200x1800.
    QTest::newRow("en") << "en" << "Minimum size for best picture quality is 1200x1800 pixel.<br>";
    QTest::newRow("de") << "de" << "Bildgröße fuer optimale Bildeignung mindestens 1200x1800 Pixel.<br>";
}

void TestProductWindow::qualitySize()
{
    QFETCH(QString, language);
    QFETCH(QString, line);
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "" },
                                                       { "302", 1500, 1000, false, 990, "" } }));
    // The language has to be set before the page is built, since the sentence is chosen while
    // building.
    KpTR::setSourceLanguage(language);
    KpInfoWindowProduct window("Canvas");
    const QString page = window.createProductScreen();
    // The second variant would need just 1000x1500, but the line names the size of 301.
    QVERIFY2(page.contains(line), qPrintable(page));
    QVERIFY(page.startsWith("<qt><p><center><big><big>Canvas</big></big></center><br><center><img src=\""));
    // The window was given a name, not an id. Of the two products with that name it takes 301.
    QCOMPARE(window.productID(), QStringLiteral("301"));

    // Products of a plug-in have no print quality.
    const QString print = catalogue("Print", { { "101", 1800, 1200, false, 30, "" } });
    // Joins two lists into one: the closing tag of the first is replaced by the products of the
    // second, which bring their own closing tag along.
    KpTestSupport::readCatalogue(catalogue("Book", { { "501", 1800, 1200, false, 1995, "" } }, "kpbook")
                                     .replace("</content>", print.mid(print.indexOf("<product>"))));
    KpInfoWindowProduct book("Book");
    // The book has the same pixel fields as the canvas above, so the line is missing because of
    // the plug-in and not for want of a size.
    QVERIFY(!book.createProductScreen().contains("1200x1800"));
}

// The height belongs to the second variant, which is 1500 wide. The first one stays landscape at
// 1800x1200 in all rows.
void TestProductWindow::orientation_data()
{
    QTest::addColumn<bool>("firstFixed");
    QTest::addColumn<bool>("secondFixed");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("line");
    // The two blanks are part of the text: the words "in some cases" of the next row stand between
    // them when not every variant is fixed.
    QTest::newRow("all fixed, landscape") << true << true << 1000 << "This product can  only be printed landscape.<br>";
    QTest::newRow("some fixed, landscape")
        << true << false << 1000 << "This product can in some cases only be printed landscape.<br>";
    // The second variant is 1500x2400 here. It turns the sentence to portrait although the first
    // variant is landscape.
    QTest::newRow("all fixed, portrait") << true << true << 2400 << "This product can  only be printed portrait.<br>";
    QTest::newRow("none fixed") << false << false << 1000 << "";
}

void TestProductWindow::orientation()
{
    QFETCH(bool, firstFixed);
    QFETCH(bool, secondFixed);
    QFETCH(int, height);
    QFETCH(QString, line);
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue("Panorama", { { "311", 1800, 1200, firstFixed, 990, "" },
                                                         { "312", 1500, height, secondFixed, 990, "" } }));
    KpInfoWindowProduct window("Panorama");
    const QString page = window.createProductScreen();
    // Every page contains an empty string, so a row without a line checks that the common part of
    // the sentences is absent.
    if (line.isEmpty())
        QVERIFY(!page.contains("only be printed"));
    else
        QVERIFY2(page.contains(line), qPrintable(page));
}

// A variant the lab still lists but no longer sells is no row of the price table: the one it
// sells is shown with its own price.
void TestProductWindow::variantsTheLabSells()
{
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    QString list = catalogue("9x13", { { "301", 1800, 1200, false, 5, "glossy" },
                                        { "302", 1800, 1200, false, 25, "matt" } });
    // The search text starts with the id, so just variant 301 is switched to not purchasable and
    // 302 stays on sale.
    list.replace("<productID>301</productID><type>image</type><isPurchasable>1</isPurchasable>",
                 "<productID>301</productID><type>image</type><isPurchasable>0</isPurchasable>");
    KpTestSupport::readCatalogue(list);
    KpInfoWindowProduct window("9x13");
    const QString page = window.createProductScreen();
    // One variant remains, and a single price needs no table.
    QVERIFY2(!page.contains("<table>"), qPrintable(page));
    QVERIFY2(!page.contains("glossy"), qPrintable(page));
    // 302 costs 25, shown as 0.25. Had the cheaper 301 been counted, the price would be 0.05. This
    // window writes a decimal point where the price list has a comma.
    QVERIFY2(page.contains("Price:0.25 EUR"), qPrintable(page));
}

void TestProductWindow::prices()
{
    KpTestUiEnvironment env("<pricewindowlineodd>#EEEEEE</pricewindowlineodd>"
                            "<pricewindowlineeven>#DDDDDD</pricewindowlineeven>"
                            "<pricewindowtableheadingcolor>#AAAAAA</pricewindowtableheadingcolor>"
                            "<pricewindowfontcolor>#000033</pricewindowfontcolor>");
    KpTestSupport::freshCart();
    // One price line without properties.
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "" } }));
    describe("301", "Stretched on a frame");
    {
        // Each window lives in its own block, so it is gone before the next catalogue is read.
        KpInfoWindowProduct window("Canvas");
        const QString page = window.createProductScreen();
        QVERIFY(page.contains("<br>Stretched on a frame<br><br><br>Price:"));
        QVERIFY(!page.contains("<table>"));
        QVERIFY(page.endsWith("*<br><br>*All prices without shipping and handling"));
        // Without prices there is no price part at all.
        window.showPrices = false;
        QVERIFY(window.createProductScreen().endsWith(
            "Stretched on a frame<br><br><br><br>*All prices without shipping and handling"));
    }
    // Variants with properties and one common price: one line.
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "matt" },
                                                       { "302", 1800, 1200, false, 990, "glossy" } }));
    {
        // The finishes differ but both cost 990. The price decides between line and table, not the
        // properties.
        KpInfoWindowProduct window("Canvas");
        const QString page = window.createProductScreen();
        QVERIFY(page.contains("<br><br><br>Price:"));
        QVERIFY(!page.contains("<table>"));
    }
    // Different prices: a table, one row per variant, colours alternating.
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "matt" },
                                                       { "302", 1800, 1200, false, 1290, "glossy" },
                                                       { "303", 1800, 1200, false, 1490, "silk <&>" } }));
    {
        KpInfoWindowProduct window("Canvas");
        const QString page = window.createProductScreen();
        // The table has a column for the property and one for the price. The heading uses its own
        // colour, and the rows start with the odd one.
        QVERIFY2(page.contains("<br><table><tr bgcolor=#AAAAAA><td><font color=#000033>Finish</font></td>"
                               "<td><font color=#000033>Price</font></td></tr><tr bgcolor=#EEEEEE><td>matt</td>"
                               "<td align='right'>"),
                 qPrintable(page));
        QVERIFY(page.contains("<tr bgcolor=#DDDDDD><td>glossy</td>"));
        // The third row returns to the odd colour. Its finish contains markup characters, which
        // have to be escaped in the cell just like a name.
        QVERIFY(page.contains("<tr bgcolor=#EEEEEE><td>silk &lt;&amp;&gt;</td>"));
        QVERIFY(page.contains("</table><br><br>*All prices"));
    }
    // A name the catalogue does not know: no price, no crash.
    KpInfoWindowProduct unknown("Nothing of that name");
    QVERIFY(!unknown.createProductScreen().contains("Price:"));
    // An empty name gives an empty page, without even the heading and the footnote that an unknown
    // name may still get.
    KpInfoWindowProduct empty("");
    QVERIFY(empty.createProductScreen().isEmpty());
}

// The lab maps its online products to CD products the catalogue does not hold: the window of a
// cart line still shows the line's own product and its price.
void TestProductWindow::lineOwnProductPrices()
{
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    // The mapping is written before the catalogue is read, so that it is in place when the product
    // ids are looked up.
    QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->addConfigPath("cdproduktmapping.xml"),
                                     "<cdproduktmapping><product net=\"301\" cd=\"8301\"/>"
                                     "<product net=\"302\" cd=\"8302\"/></cdproduktmapping>"));
    // Everything after the opening tag of the second list replaces the closing tag of the first,
    // so both products end up in one list.
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "" } })
                                     .replace("</content>", catalogue("Poster", { { "302", 1800, 1200, false, 1290, "" } })
                                                                .section("<content lastchange=\"2024-05-02\">", 1)));
    // Proves that the mapping is in force. Without this check the test would also pass with a
    // mapping file that was not read.
    QCOMPARE(KpProductList::instance()->productID("Canvas", false), QStringLiteral("8301"));
    {
        KpInfoWindowProduct window("Canvas");
        const QString page = window.createProductScreen();
        // The lookup leads to 8301, which the catalogue lacks, so the window has to come back to
        // 301 to find a price.
        QCOMPARE(window.productID(), QStringLiteral("301"));
        QVERIFY2(page.contains("<br>Price:9.90 EUR*"), qPrintable(page));
    }
    {
        KpInfoWindowProduct window("Poster");
        // The cart line's id is set before the page is built, because the page takes product and
        // price from it.
        window.setLineProductID("302");
        const QString page = window.createProductScreen();
        QCOMPARE(window.productID(), QStringLiteral("302"));
        QVERIFY2(page.contains("<br>Price:12.90 EUR*"), qPrintable(page));
    }
}

// A product picture wider than the window is scaled to the window's width, keeping its
// proportions; a small one keeps its size.
void TestProductWindow::widePictureFitsTheWindow()
{
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "" } }));
    // Four times as wide as high, which makes the expected height easy to derive from the width.
    QImage wide(1600, 400, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    // The picture is found by the product id, in the same folder as the descriptions.
    const QString picture = KpConfig::instance()->specialinfosDirectory() + "/301.jpg";
    QVERIFY(wide.save(picture, "JPG"));
    KpInfoWindowProduct window("Canvas");
    window.show();
    // Before the window is exposed its viewport does not have the final width to which the picture
    // is scaled.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.width() <= 450);
    const QString html = window.createProductScreen();
    // The path before the file name may be anything. The two groups take out the width and height
    // the page gives the picture.
    const QRegularExpressionMatch m = QRegularExpression("<img src=\"[^\"]*301\\.jpg\" width=\"(\\d+)\" height=\"(\\d+)\">").match(html);
    QVERIFY2(m.hasMatch(), qPrintable(html));
    const int width = m.captured(1).toInt();
    // The upper limit keeps the picture inside the visible part. The lower one of 200 catches a
    // picture scaled to next to nothing, which would also fit.
    QVERIFY2(width <= window.pageBrowser()->viewport()->width() && width >= 200, qPrintable(m.captured(0)));
    // Whole-number division: a width of 420 expects 105, and 422 expects 105 as well.
    QCOMPARE(m.captured(2).toInt(), width / 4);
    window.hide();

    // Overwrites the same file, so a new window for the same product meets the small picture.
    QImage small(120, 80, QImage::Format_RGB32);
    small.fill(Qt::darkRed);
    QVERIFY(small.save(picture, "JPG"));
    KpInfoWindowProduct other("Canvas");
    // The tag ends right after the file name, so no width or height is given and the picture keeps
    // its 120x80.
    QVERIFY(other.createProductScreen().contains("301.jpg\"></center>"));
}

void TestProductWindow::descriptionIsEscaped()
{
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue("Canvas", { { "301", 1800, 1200, false, 990, "" } }));
    // The text begins like an address and contains markup. It has to be shown as it stands, with
    // the tags visible, and must not be opened.
    describe("301", "file:///etc/passwd <b>bold</b>");
    KpInfoWindowProduct window("Canvas");
    window.show();
    QCOMPARE(window.pageBrowser()->objectName(), QStringLiteral("KpInfoWindowProductBrowser"));
    QVERIFY(window.pageBrowser()->toPlainText().contains("file:///etc/passwd <b>bold</b>"));
    QCOMPARE(window.maximumHeight(), 500);
    // The recorder also handles file addresses, so an empty list means that nothing was opened.
    QVERIFY(recorder.opened.isEmpty());
}

void TestProductWindow::webAddress_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("opened");
    // The name is appended to the address and encoded: a blank becomes %20 and the ampersand %26,
    // which would otherwise begin a new query field.
    QTest::newRow("https") << QByteArray("https://shop.example.com/info?product=") << "Canvas XL & more" << 1
                           << "https://shop.example.com/info?product=Canvas%20XL%20%26%20more";
    QTest::newRow("http becomes https") << QByteArray("http://shop.example.com/p/") << "Canvas" << 1
                                        << "https://shop.example.com/p/Canvas";
    // An address on this computer keeps http and its port, unlike the row above, where the scheme
    // is changed.
    QTest::newRow("http to this computer") << QByteArray("http://127.0.0.1:8080/p/") << "Canvas" << 1
                                           << "http://127.0.0.1:8080/p/Canvas";
    // Begins with the letters http but has a different scheme, so comparing just the start of the
    // text would let it through.
    QTest::newRow("other scheme") << QByteArray("httpx://shop.example.com/") << "Canvas" << 0 << "";
    QTest::newRow("no host") << QByteArray("https:///p/") << "Canvas" << 0 << "";
}

void TestProductWindow::webAddress()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(QString, opened);
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    KpTestSupport::readCatalogue(catalogue(name, { { "301", 1800, 1200, false, 990, "" } }));
    describe("301", description);
    KpInfoWindowProduct window(name);
    // The expected warning has to be announced before exec runs. If it does not come, the test
    // fails, so the refusal has to be reported too.
    if (!result)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpInfoWindowProduct::exec --- WARNING"));
    // For a web address exec returns at once, with 1 when the address was opened and 0 when it was
    // refused. No dialog is built or shown in either case.
    QCOMPARE(window.exec(), result);
    QVERIFY(!window.isVisible());
    QVERIFY(!window.isBuilt());
    if (opened.isEmpty()) {
        QVERIFY(recorder.opened.isEmpty());
    } else {
        QCOMPARE(recorder.opened.size(), 1);
        // Compared in encoded form, because the default text of a QUrl would show the %20 as a
        // blank.
        QCOMPARE(recorder.opened.first().toString(QUrl::FullyEncoded), opened);
    }
}

void TestProductWindow::nothingRemote()
{
    KpTestUiEnvironment env;
    KpTestSupport::freshCart();
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    // The product's name is itself an image tag that points at the listener, and the description
    // repeats it, so both places where text enters the page are tried.
    const QString name = QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\">").arg(listener.serverPort());
    KpTestSupport::readCatalogue(catalogue(name, { { "301", 1800, 1200, false, 990, "" } }));
    describe("301", name.toUtf8());
    KpInfoWindowProduct window(name);
    window.show();
    window.grab();
    QCoreApplication::processEvents();
    QVERIFY(!listener.waitForNewConnection(50));
    // Shows that the tag reached the page as text. Without this, a page that dropped the name
    // would pass as well.
    QVERIFY(window.pageBrowser()->toPlainText().contains(name));
}

void TestProductWindow::storesNarrowAndRefresh()
{
    KpTestUiEnvironment env;
    QVERIFY(KpTestSupport::installConfigFile(KpTestSupport::fixturePath("masterdata/dealerlist.xml"),
                                             "dealerlist.xml"));
    // The store list is a single shared object. Resetting it makes the window read the file just
    // installed and not stores from an earlier test.
    KpStoreList::resetInstance();
    KpInfoWindowStore window;
    window.show();
    QCOMPARE(window.objectName(), QStringLiteral("infowindow_branch"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Branch"));
    KpStoreComboBox* stores = window.storeList();
    QVERIFY(stores);
    // The number without any narrowing, kept for comparison after the refresh.
    const int all = stores->count();
    QCOMPARE(all, KpStoreList::instance()->content(QString(), QString()).size());

    auto* zip = window.findChild<KpLineEdit*>("postalcodeEdit");
    auto* city = window.findChild<KpLineEdit*>("cityEdit");
    QVERIFY(zip && city);
    // The start of a ZIP code is enough to narrow the list.
    zip->setText("691");
    QCOMPARE(stores->count(), 1);
    QVERIFY(stores->item(0)->text().contains("Altstadt Foto"));
    // The ZIP code is not cleared by the test, and its one match was a different store. The city
    // typed last therefore has to replace the earlier narrowing, not add to it.
    city->setText("Dresden");
    QCOMPARE(stores->count(), 1);
    QVERIFY(stores->item(0)->text().contains("Elbe Bilder"));
    city->setText("Atlantis");
    // No match still leaves one row, the text "No store". The count alone does not tell this case
    // from a single hit.
    QCOMPARE(stores->count(), 1);
    QCOMPARE(stores->item(0)->text(), QStringLiteral("No store"));

    // A refreshed store list reaches the open window.
    QString file = KpTestSupport::readText(KpTestSupport::fixturePath("masterdata/dealerlist.xml"));
    file.replace("</content>", "<store><city>Kiel</city><country>DE</country><dealerID>104</dealerID>"
                               "<name>Foerde Foto</name><street>Kai 2</street><zip>24103</zip></store></content>");
    QVERIFY(KpTestSupport::writeFile(KpTestSupport::configPath("dealerlist.xml"), file.toUtf8()));
    StoreListNetworking networking;
    QVERIFY(KpStoreList::instance()->updateViaNet(&networking));
    // The last city typed matched nothing, yet the whole list plus the new store is shown, so a
    // refresh also ends the narrowing.
    QCOMPARE(stores->count(), all + 1);
    // Drops the list with the added store, so that a later test reads its own file.
    KpStoreList::resetInstance();
}

void TestProductWindow::storeScreenWithoutList()
{
    KpTestUiEnvironment env;
    StoreWindowWithoutList window;
    window.show();
    // The window counts as built even though its screen has no store list. storeList then returns
    // null, and callers have to check for that.
    QVERIFY(window.isBuilt());
    QVERIFY(!window.storeList());
    // Has to return quietly when there is no list to fill. A crash here would end the whole test
    // program.
    window.updateStores();
    QVERIFY(window.findChild<QWidget*>("storeScreen"));
}

QTEST_MAIN(TestProductWindow)
#include "tst_productwindow.moc"
