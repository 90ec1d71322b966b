// The catalogue: reading, queries, global properties, price-list groups, CD mapping and the
// rule by which a re-read catalogue replaces the current one.
#include <QtTest>

#include "CatalogueTestSupport.h"
#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpImage.h"
#include "KpMessageBox.h"
#include "KpPrice.h"
#include <QAbstractButton>
#include <QMessageBox>
#include "KpConfig.h"
#include "KpDiskSpace.h"
#include "KpFatal.h"
#include "KpNetworking.h"
#include "KpOutsideNames.h"
#include "KpPluginResource.h"
#include "KpProductList.h"
#include "KpTR.h"

using namespace CatalogueTest;

namespace {

// Keeps the order of the list, so the comparisons built on it check the sort order as well as the
// set of products.
QStringList ids(const QList<KpAbstractProduct*>& products)
{
    QStringList list;
    for (KpAbstractProduct* product : products)
        list << product->productID();
    return list;
}

// A file that cannot be opened gives a null string and no failure of its own; the caller's
// comparison has to notice it.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The other master-data files of one download (the stores are new in it), by file name.
const QMap<QString, QString> downloadedMasterData = {
    { "deliverymethods.xml", "<content><deliverymethod><type>NEWMAIL</type></deliverymethod></content>" },
    { "countrylist.xml", "<content><country><name>Neuland</name><iso_code>NL</iso_code></country></content>" },
    { "dealerlist.xml", "<content><store><name>New store</name></store></content>" },
};
// The same files as they were before it (no stores).
const QMap<QString, QString> previousMasterData = {
    { "deliverymethods.xml", "<content><deliverymethod><type>MAIL</type></deliverymethod></content>" },
    { "countrylist.xml", "<content><country><name>Deutschland</name><iso_code>DE</iso_code></country></content>" },
};

// Brings the three files to exactly the state given by the map: a name the map lacks is absent
// from disk afterwards. With previousMasterData, for instance, dealerlist.xml is removed and not
// written again. A QVERIFY that fails in here marks the test as failed but returns from this
// helper alone, so the calling test runs on.
void installMasterData(const QMap<QString, QString>& files)
{
    for (const QString& name : { QStringLiteral("deliverymethods.xml"), QStringLiteral("countrylist.xml"),
                                 QStringLiteral("dealerlist.xml") }) {
        // Removing comes first for all three names, because a file left by an earlier test must
        // not survive when the map has no entry for it.
        QFile::remove(configPath(name));
        if (files.contains(name))
            QVERIFY(KpTestSupport::writeFile(configPath(name), files.value(name).toUtf8()));
    }
}

// Stands in for the order server: "downloads" a given product list, with the other
// master-data files of the download.
class FakeNetworking : public KpNetworking
{
public:
    // The text and the answer are independent: the text decides what lands on disk, the answer is
    // what the caller of updateProductList() is told. A null text leaves the disk as it is.
    FakeNetworking(const QString& text, bool answer) : myText(text), myAnswer(answer) {}
    bool updateProductList() override
    {
        ++calls;
        // The test is for null, not for empty: QString("") is not null and installs an empty
        // product list, which one row of listWithoutCartProductIsRefused needs, while QString()
        // stands for a download that brought nothing.
        if (!myText.isNull()) {
            installCatalogueText(myText);
            installMasterData(downloadedMasterData);
        }
        return myAnswer;
    }
    int calls = 0;

private:
    QString myText;
    bool myAnswer;
};

} // namespace

// Each test function and each row of its _data function starts with init(), which drops the shared
// KpProductList, so the next productList() reads the file on disk anew. Files and singletons are
// shared by all tests: tests that read a catalogue install or remove productlist.xml themselves,
// and whatever a test changes beyond what init() resets it has to put back itself. A usual test
// installs a file, sets up the configuration, then gets the list and compares.
class TestProductList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initEnvironment();
        // QFile::copy() does not overwrite, so a mapping left by an earlier run would make the
        // copy fail. The mapping is installed once for the whole run; a test that takes it away
        // must bring it back.
        QFile::remove(configPath("cdproduktmapping.xml"));
        QVERIFY(QFile::copy(fixture("cdproduktmapping.xml"), configPath("cdproduktmapping.xml")));
    }

    // Sets back the application configuration, product line, preferred format and catalogue. The
    // source language, root directory and disc space provider are not set back here, so tests that
    // change those restore them.
    void init()
    {
        useApplicationConfig();
        KpConfig::instance()->setProductLine(QString());
        KpConfig::instance()->setPreferedFormat(QString());
        KpProductList::resetInstance();
    }

    // init() drops the instance before a test, which leaves the one of the last test; it goes
    // here.
    void cleanupTestCase() { KpProductList::resetInstance(); }

    // --- reading --------------------------------------------------------------------------

    void readsTheFixtureCatalogue()
    {
        installCatalogueFixture("catalogue.xml");
        // An expected message has to be announced before the call that prints it, and QtTest fails
        // the test if it never comes. The line thus also checks that the refused record is
        // reported.
        QTest::ignoreMessage(QtDebugMsg, "Warning: unknown product type Image");
        KpProductList* list = KpProductList::productList();

        // equal sort numbers: the product read later comes first
        QCOMPARE(ids(list->products()), QStringList({ "201", "102", "101", "99", "301", "401", "601" }));
        QCOMPARE(list->productNames(), QStringList({ "Poster", "10x15" }));
        QCOMPARE(list->complexProductNames(), QStringList({ "Photo book" }));
        QCOMPARE(list->complexProductDescriptions(), QStringList({ "Photo book 24" }));
        QVERIFY(list->hasComplexProducts());
        // Names are listed once although several products carry them: 102 and 101 are both
        // "10x15", 99 and 301 are both "Photo book 24". The book appears under its full name here,
        // not under its generic name "Photo book".
        QCOMPARE(list->deliverableProducts(), QStringList({ "Poster", "10x15", "Photo book 24" }));

        QCOMPARE(list->vat(), 700); // last positive VAT of a product created
        QVERIFY(list->genuineHasDifferentPrice());
        QCOMPARE(list->lastUpdated(), QStringLiteral("2009-11-05"));
        QCOMPARE(list->lastChangeDate(), QDate(2009, 11, 5));
        QCOMPARE(list->lastChange(), QStringLiteral("From:") + KpConfig::formatDate(QDate(2009, 11, 5)));
        QCOMPARE(list->currency(), QStringLiteral("EUR"));
        QCOMPARE(list->currencySymbol(), QStringLiteral("&euro;"));

        // values of the record reach the product
        KpAbstractProduct* book = list->findProductByID("301");
        QVERIFY(book);
        QCOMPARE(book->pluginName(), QStringLiteral("Kpfun"));
        QCOMPARE(book->pluginVersion(), 3);
        QCOMPARE(book->pluginType(), QStringLiteral("photobook"));
        QCOMPARE(book->pluginProperties().value("format"), QStringLiteral("A4"));
        QCOMPARE(book->genericName(), QStringLiteral("Photo book"));
        KpAbstractProduct* print = list->findProductByID("101");
        QCOMPARE(print->widthCM(), 1500);
        QCOMPARE(print->heightCM(), 1000);
        QCOMPARE(print->productGroups(), QStringList({ "prints" }));
        QCOMPARE(print->defaultAspectRatio()->name(), QStringLiteral("ratio32"));
        QCOMPARE(print->getAspectRatioList().size(), 2); // ratio43 filtered out
        QCOMPARE(print->rebateType(), 2);
        QCOMPARE(print->displayCategory(), QStringLiteral("Prints"));
        QCOMPARE(list->priceByID("201", true), 999); // genuine 0 takes the amount
        QCOMPARE(list->priceByID("301", false), 1995); // price without tiers
        QCOMPARE(list->priceByID("99", true), 2495);
        // An empty "prices" element keeps the product (found by its ID), priced 0.
        QVERIFY(list->findProductByID("601"));
        // Announced here and not before the reading, because the warning is expected from the
        // price query that follows.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("price without quantity tiers"));
        QCOMPARE(list->priceByID("601", false), 0);

        // global properties, also from a record the factory refused
        QVERIFY(list->isGlobalProperty("surface"));
        QVERIFY(list->isGlobalProperty("refusedglobal"));
        // Asked before and after valuesForGlobalProperty(): a query for a name that is no global
        // property must not add it as one, which a careless map access would do.
        QVERIFY(!list->isGlobalProperty("pages"));
        QCOMPARE(list->valuesForGlobalProperty("pages"), QStringList());
        QVERIFY(!list->isGlobalProperty("pages"));
        QCOMPARE(list->valuesForGlobalProperty("surface"), QStringList({ "glossy", "matt" }));
        QCOMPARE(list->globalPropertyValue("surface"), QStringLiteral("matt"));
    }

    void readingRules_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expectedIDs");
        QTest::addColumn<QStringList>("cartNames");

        // The helper already writes an isPurchasable of 1 and the extra text adds a 0, so the
        // replace drops the first one. Its pattern includes the sort number 30 and so leaves the
        // records with 10 and 20 alone. The later record for ID 1 takes the place of the earlier
        // one, sort number included: 1 moves from 10 to 30, behind product 2, and loses its place
        // among the cart names.
        QTest::newRow("not purchasable replaces the earlier product of its ID")
            << catalogue({ product("1", "image", "A", 10), product("2", "image", "B", 20),
                           product("1", "image", "A hidden", 30,
                                   "<isPurchasable>0</isPurchasable>") })
                   .replace("<isPurchasable>1</isPurchasable><sort>30", "<sort>30")
            << QStringList({ "2", "1" }) << QStringList({ "B" });
        // The replace works on the text of product 2 alone. That product is still read and listed,
        // but any flag text other than 1 as written here keeps it out of the cart names.
        QTest::newRow("flag true is not 1")
            << catalogue({ product("1", "image", "A", 10),
                           QString(product("2", "image", "B", 20))
                               .replace("<isPurchasable>1</isPurchasable>",
                                        "<isPurchasable>true</isPurchasable>") })
            << QStringList({ "1", "2" }) << QStringList({ "A" });
        // Product 3 leads with sort number 5; 1 and 2 share 10, so the one read later, 2, comes
        // before 1. Their common name gives one cart entry.
        QTest::newRow("same name twice is offered once")
            << catalogue({ product("1", "image", "A", 10), product("2", "image", "A", 10),
                           product("3", "fun", "C", 5) })
            << QStringList({ "3", "2", "1" }) << QStringList({ "C", "A" });
        // The records are still found when the content element sits one level below the document
        // element.
        QTest::newRow("document element with a content child")
            << QStringLiteral("<productlist>%1</productlist>")
                   .arg(catalogue({ product("1", "image", "A", 10) }))
            << QStringList({ "1" }) << QStringList({ "A" });
        QTest::newRow("comments are no products")
            << catalogue({ "<!-- a remark -->", product("1", "image", "A", 10) })
            << QStringList({ "1" }) << QStringList({ "A" });
    }
    void readingRules()
    {
        QFETCH(QString, xml);
        KpProductList* list = readCatalogue(xml);
        // QTEST compares with the column of that name in the current row, so the expected values
        // need no QFETCH.
        QTEST(ids(list->products()), "expectedIDs");
        QTEST(list->productNames(), "cartNames");
    }

    void priceWithoutTiersElement()
    {
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "A", 10, "<price>250</price><priceGenuine>300</priceGenuine>") }));
        KpAbstractProduct* product = list->findProductByID("1");
        // Without tiers the plain price becomes a single amount with the key 0, so price() has one
        // tier to answer from: 250 for the normal and 300 for the genuine price.
        QCOMPARE(product->getPrice()->priceAmounts().size(), 1);
        QCOMPARE(product->getPrice()->priceAmounts().firstKey(), 0);
        QCOMPARE(product->price(false), 250);
        QCOMPARE(product->price(true), 300);
        // 250 and 300 differ, yet the flag stays false: a difference between the two plain price
        // elements does not set it.
        QVERIFY(!list->genuineHasDifferentPrice());
    }

    void vatOfTheLastProductWithVat()
    {
        // Read in this order the VAT values are 1900, 700, 0 and none. 700 replaces 1900, while
        // neither the zero nor the missing element replaces 700.
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "A", 10, "<vatpercent>1900</vatpercent>"),
              product("2", "image", "B", 20, "<vatpercent>700</vatpercent>"),
              product("3", "image", "C", 30, "<vatpercent>0</vatpercent>"),
              product("4", "image", "D", 40) }));
        QCOMPARE(list->vat(), 700);
        // A catalogue without any VAT gives 0, so the 700 of the list read just before is not
        // carried over.
        list = readCatalogue(catalogue({ product("1", "image", "A", 10) }));
        QCOMPARE(list->vat(), 0);
    }

    void filteredTypeContributesNothing()
    {
        // The configuration has to be in place before the catalogue is read, as the type filter
        // acts while reading.
        useApplicationConfig("<show_producttypes><type>image</type></show_producttypes>");
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "A", 10, "<vatpercent>1900</vatpercent>"),
              product("2", "poster", "P", 20,
                      "<vatpercent>700</vatpercent><properties>" + propertyXml("frame", "black", true)
                          + "</properties>") }));
        QCOMPARE(ids(list->products()), QStringList({ "1" }));
        // The poster comes second and would have changed the VAT to 700 and added the global
        // property "frame" had its record been used. A type filtered out by the configuration thus
        // differs from a record the factory refuses, whose global properties are kept.
        QCOMPARE(list->vat(), 1900);
        QVERIFY(!list->isGlobalProperty("frame"));
    }

    void globalPropertyDefaults_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("debugLines");
        QTest::newRow("no default") << "" << "A" << 0;
        QTest::newRow("default B") << "<propertydefaults><property name=\"surface\" value=\"B\"/></propertydefaults>"
                                   << "B" << 0;
        // No product has the value C, so the default is dropped in favour of A, and the reading is
        // expected to print the debug line twice.
        QTest::newRow("default C nobody offers")
            << "<propertydefaults><property name=\"surface\" value=\"C\"/></propertydefaults>" << "A" << 2;
    }
    void globalPropertyDefaults()
    {
        QFETCH(QString, config);
        QFETCH(int, debugLines);
        useApplicationConfig(config);
        // One ignoreMessage() call covers one message, so the pattern is registered as often as
        // the line is expected. With a count of 0 nothing is registered.
        for (int i = 0; i < debugLines; ++i)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
                "KpProductList::updateProducts --- WARNING confDefValue.*not in StringList"));
        // The ID doubles as the sort number and as part of the name, so the three products have
        // distinct names and stand in the order of their IDs.
        const auto withSurface = [](const QString& id, const QString& value) {
            return product(id, "image", "P" + id, id.toInt(),
                           "<properties>" + propertyXml("surface", value, true) + "</properties>");
        };
        // The values arrive as B, A, B. The value list is expected sorted and without repeats, as
        // A, B. Without a default the current value is A, the last one that was new when it
        // arrived; the second B changes nothing.
        KpProductList* list = readCatalogue(
            catalogue({ withSurface("1", "B"), withSurface("2", "A"), withSurface("3", "B") }));
        QCOMPARE(list->valuesForGlobalProperty("surface"), QStringList({ "A", "B" }));
        QTEST(list->globalPropertyValue("surface"), "current");
    }

    // --- failures -------------------------------------------------------------------------

    void unusableCatalogueIsFatal_data()
    {
        QTest::addColumn<QString>("xml"); // null: no file at all
        QTest::addColumn<QString>("line");
        QTest::newRow("missing file") << QString() << "";
        // An empty but existing file, unlike the null text of the row above, which removes the
        // file.
        QTest::newRow("empty file") << "" << "";
        QTest::newRow("malformed") << readAll(fixture("malformed.xml")) << "";
        QTest::newRow("no content element") << "<other>" + product("1", "image", "A", 1) + "</other>" << "";
        QTest::newRow("only refused types") << catalogue({ product("1", "calendar", "A", 1) }) << "";
        // A voucher is a product the factory creates, but it is not offered in the cart selector,
        // and a catalogue with nothing to offer there counts as unusable too.
        QTest::newRow("no cart product") << catalogue({ product("1", "voucher", "V", 1) }) << "";
        // The catalogue itself is fine; the configured line "home" leaves none of its products.
        QTest::newRow("all outside the product line")
            << catalogue({ product("1", "image", "A", 1, "<productLine>pro</productLine>") }) << "home";
    }
    void unusableCatalogueIsFatal()
    {
        QFETCH(QString, xml);
        QFETCH(QString, line);
        if (xml.isNull())
            QFile::remove(configPath("productlist.xml"));
        else
            installCatalogueText(xml);
        // Set before the first productList() call, because the reading already picks the cart
        // names by the product line and stops when none is left.
        KpConfig::instance()->setProductLine(line);
        // While the guard lives, a fatal stop throws KpFatalError and does not end the process, so
        // the test can look at the state afterwards.
        KpFatal::Guard guard;
        int boxes = 0;
        // Counts the boxes and presses Ok only when both texts are the expected ones; a box with
        // other text gets no button.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            ++boxes;
            if (box->text() != QStringLiteral("Configuration error.")
                || box->informativeText()
                       != QStringLiteral("The program could not find a product list. Is the program installed correctly?"))
                return static_cast<QAbstractButton*>(nullptr);
            return box->button(QMessageBox::Ok);
        });
        QVERIFY_THROWS_EXCEPTION(KpFatalError, KpProductList::productList());
        // The policy above holds a reference to the local variable boxes, so another answer is set
        // before this function ends.
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(boxes, 1);
        QCOMPARE(KpFatal::stopCount(), 1);
        // what is left is a catalogue without products, never a dangling one
        QVERIFY(KpProductList::productList()->products().isEmpty());
        QVERIFY(!KpProductList::productList()->findProduct("A"));
    }

    // A product list that is missing from the data folder because its disc is full: the one
    // box names the disc and the folder and says what to do; with room left, or when the free
    // space cannot be read, the installation stays the suspect.
    void missingCatalogueOnAFullDisc_data()
    {
        // known is whether the free space could be read at all, free is the number of bytes
        // reported. Title and text are the two parts of the one box expected.
        QTest::addColumn<bool>("known");
        QTest::addColumn<double>("free");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text"); // %1: the data folder
        const QString full = "No free disc space available.";
        const QString fullText = "<qt>The program could not copy its product list into its data folder %1, because "
                                 "there is no free disc space left there. Please free some disc space on that drive "
                                 "and start the program again.</qt>";
        const QString config = "Configuration error.";
        const QString configText = "The program could not find a product list. Is the program installed correctly?";
        QTest::newRow("full disc") << true << 40000.0 << false << full << fullText;
        // One byte below 10,000,000 still counts as full, so this row pins the upper edge of the
        // range that blames the disc.
        QTest::newRow("just under 10 MB") << true << 9999999.0 << false << full << fullText;
        QTest::newRow("full disc, German")
            << true << 0.0 << true << "Kein freier Speicherplatz vorhanden."
            << "<qt>Das Programm konnte seine Produktliste nicht in seinen Datenordner %1 kopieren, weil dort kein "
               "Speicherplatz mehr frei ist. Bitte schaffen Sie auf diesem Laufwerk Platz und starten Sie das "
               "Programm erneut.</qt>";
        QTest::newRow("room left") << true << 1e11 << false << config << configText;
        // The reported 0 bytes would count as full, but the reading is marked invalid, and an
        // invalid reading must not be taken for a full disc.
        QTest::newRow("free space unknown") << false << 0.0 << false << config << configText;
    }
    void missingCatalogueOnAFullDisc()
    {
        QFETCH(bool, known);
        QFETCH(double, free);
        QFETCH(bool, german);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFile::remove(configPath("productlist.xml"));
        KpConfig::instance()->setProductLine(QString());
        // known and free are captured by value, so the provider does not depend on the locals of
        // this function while it is installed.
        KpDiskSpace::setProvider([known, free](const QString&) {
            KpDiskSpace::Space space;
            space.valid = known;
            space.total = 1e12;
            space.free = free;
            return space;
        });
        // A scope guard and not a plain call at the end, because a failing QVERIFY or QCOMPARE
        // returns at once; without it the faked disc would stay in force for the tests that
        // follow. The language below is restored in the same way.
        const auto restoreSpace = qScopeGuard([] { KpDiskSpace::setProvider({}); });
        const QString language = KpTR::sourceLanguage();
        KpTR::setSourceLanguage(german ? QStringLiteral("de") : QStringLiteral("en"));
        const auto restoreLanguage = qScopeGuard([language] { KpTR::setSourceLanguage(language); });
        KpFatal::Guard guard;
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            // Both texts are joined into one entry per box, so the comparison below checks the
            // wording and the number of boxes together.
            boxes << box->text() + "|" + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        QVERIFY_THROWS_EXCEPTION(KpFatalError, KpProductList::productList());
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        // The box shows the absolute folder with the separators of the platform. Its text is rich
        // text, so the folder is escaped for HTML before it is put in for %1. The two texts of the
        // configuration rows have no %1, and arg() gives them back unchanged.
        const QString folder = QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath());
        QCOMPARE(boxes, QStringList{ title + "|" + text.arg(folder.toHtmlEscaped()) });
        QCOMPARE(KpFatal::stopCount(), 1);
    }

    // The data folder in that box is named as it stands, whatever its name holds.
    void fullDiscNamesTheDataFolderAsItStands_data()
    {
        QTest::addColumn<QString>("name");
        // The first of each pair names the row, the second is the folder name under test.
        for (const auto& name : KpTestSupport::boxFileNames())
            QTest::newRow(qPrintable(name.first)) << name.second;
    }
    void fullDiscNamesTheDataFolderAsItStands()
    {
        QFETCH(QString, name);
        QFile::remove(configPath("productlist.xml"));
        KpConfig* config = KpConfig::instance();
        // Remembered because the data folder is shared with the other tests, and init() does not
        // set it back.
        const QString root = config->rootDirectory();
        config->setRootDirectory(QDir::tempPath() + QStringLiteral("/") + name + QStringLiteral("/"));
        KpDiskSpace::setProvider([](const QString&) {
            KpDiskSpace::Space space;
            space.valid = true;
            space.total = 1e12;
            space.free = 0.0;
            return space;
        });
        const auto restore = qScopeGuard([config, root] {
            KpDiskSpace::setProvider({});
            config->setRootDirectory(root);
        });
        KpFatal::Guard guard;
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            // Compares what the user sees, not the source of the text: false asks for the main
            // text, true for the informative one. The expected string therefore has no markup and
            // holds the name unescaped, where the test before compares the rich text with the
            // escaped folder.
            boxes << KpTestSupport::shownText(box, false) + "|" + KpTestSupport::shownText(box, true);
            return box->button(QMessageBox::Ok);
        });
        QVERIFY_THROWS_EXCEPTION(KpFatalError, KpProductList::productList());
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(boxes, QStringList{ "No free disc space available.|The program could not copy its product list "
                                     "into its data folder " + QDir::tempPath() + "/" + name
                                     + ", because there is no free disc space left there. Please free some disc "
                                       "space on that drive and start the program again." });
    }

    // Outside a test's guard the stop ends the program with a failure status, never with 0.
    void unusableCatalogueEndsTheProgramWithFailure()
    {
        // The function plays two parts. The test run starts its own program again with this
        // variable set, and the child takes this branch: no product list, the box answered
        // beforehand, and no guard, so productList() has to end the process. Getting as far as
        // QFAIL means that it came back.
        if (qEnvironmentVariableIsSet("KP_CATALOGUE_CHILD")) {
            QFile::remove(configPath("productlist.xml"));
            KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
            KpProductList::productList();
            QFAIL("the program went on without a product list");
        }
        // The child's home, configuration and data folders all point into this directory, so the
        // product list it removes is not looked for in the real home. The directory goes away with
        // the variable.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KP_CATALOGUE_CHILD", "1");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
        QProcess child;
        child.setProcessEnvironment(env);
        // Both output channels are merged, so the one readAll() below gets the fatal line and the
        // test output whichever channel they use.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The function name as argument makes QtTest run this one test in the child, with
        // initTestCase() and init() before it as usual.
        child.start(QCoreApplication::applicationFilePath(),
                    { "unusableCatalogueEndsTheProgramWithFailure" });
        // Two minutes in milliseconds; the default of waitForFinished() is 30 seconds.
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        // Checked before the exit code, which means something only after a normal exit; a crash
        // would not be the orderly stop wanted here.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() != 0, output.constData());
        QVERIFY2(output.contains("KpProductList::updateProductNameList --- FATAL"), output.constData());
        // A failed QFAIL in the child also gives an exit code other than 0, so the code alone
        // could not tell the stop from a program that went on. The text of QFAIL must therefore be
        // absent.
        QVERIFY2(!output.contains("went on without"), output.constData());
    }

    void productLineChange()
    {
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "Home print", 1, "<productLine>home</productLine>"),
              product("2", "image", "Pro print", 2, "<productLine>pro</productLine>"),
              product("3", "print", "Any", 3, "<productLine>pro</productLine>") }));
        // init() has left the product line empty, which lets the products of both lines through.
        // "Any" is missing from the names here and also under its own line "pro" below.
        QCOMPARE(list->productNames(), QStringList({ "Home print", "Pro print" }));
        // Asks about a line that is not the configured one, so a change can be checked before it
        // is made.
        QVERIFY(list->productLineOffersCartProducts("pro"));
        QVERIFY(!list->productLineOffersCartProducts("office"));
        KpConfig::instance()->setProductLine("pro");
        // The records are not read again for a new product line; the names are picked anew from
        // the products already in memory.
        list->updateProductNameList();
        QCOMPARE(list->productNames(), QStringList({ "Pro print" }));

        // No product belongs to this line, and picking the names then ends in the same fatal stop
        // as an unusable file, although the products are still loaded.
        KpConfig::instance()->setProductLine("office");
        KpFatal::Guard guard;
        QVERIFY_THROWS_EXCEPTION(KpFatalError, list->updateProductNameList());
    }

    // --- queries --------------------------------------------------------------------------

    void findProductFollowsTheGlobalValues()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        // Two products are called "10x15", and the current surface decides between them: matt
        // gives 102 at 55, glossy gives 101 at 50. Setting the global value is enough, without
        // reading the catalogue again.
        QCOMPARE(list->findProduct("10x15")->productID(), QStringLiteral("102")); // matt
        QCOMPARE(list->price("10x15", false), 55);
        list->setGlobalPropertyValue("surface", "glossy");
        QCOMPARE(list->findProduct("10x15")->productID(), QStringLiteral("101"));
        QCOMPARE(list->price("10x15", false), 50);
        QCOMPARE(list->price("10x15", true), 45);
        QCOMPARE(list->pricesAsString("10x15", false),
                 list->findProductByID("101")->pricesAsString(false));
        // by generic name; non-global properties with values: the later variant
        QCOMPARE(list->findProduct("Photo book")->productID(), QStringLiteral("301"));
        QCOMPARE(list->findProduct("Photo book 24")->productID(), QStringLiteral("301"));
        // format() turns the generic name into the full name of the product found for it.
        QCOMPARE(list->format("Photo book"), QStringLiteral("Photo book 24"));
    }

    void unknownNames()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        // what is ordered and what it costs: exact
        QCOMPARE(list->price("No such", false), -1);
        QCOMPARE(list->productID("No such"), QString());
        QCOMPARE(list->format("No such"), QString());
        QVERIFY(!list->findKnownProduct("No such"));
        QCOMPARE(list->priceByID("4711", false), -1);
        QVERIFY(!list->findProductByID("4711"));
        QCOMPARE(list->fullProductName("4711"), QString());
        // a default product is wanted: the first cart selector product
        QCOMPARE(list->findProduct("No such")->productID(), QStringLiteral("201"));
        // With no image and an unknown name the answer is 4, as for the default product.
        // emptyCatalogueLookups expects 0, because there no default product is left either.
        QCOMPARE(list->quality("No such", SmartPtr<KpImage>()), 4);
        // generic names are no product names
        QVERIFY(list->productListByName("Photo book").isEmpty());
        // Starts as true so that the check below proves the method writes false itself when it
        // finds no product.
        bool differ = true;
        QCOMPARE(list->cheapestPrice("Photo book", differ, false), -1);
        QVERIFY(!differ);
        QVERIFY(list->findProductIDsByProperties("Photo book", {}).isEmpty());
    }

    void emptyCatalogueLookups()
    {
        KpProductList* list = readCatalogue(catalogue({ product("1", "image", "A", 1) }));
        // An empty catalogue cannot come from a file, since reading one is fatal, so a valid one
        // is read first and then emptied.
        list->clear();
        QVERIFY(!list->findProduct("A"));
        QCOMPARE(list->price("A", false), -1);
        QCOMPARE(list->quality("A", SmartPtr<KpImage>()), 0);
    }

    void cheapestPrice_data()
    {
        QTest::addColumn<QList<int>>("prices");
        QTest::addColumn<int>("cheapest");
        QTest::addColumn<bool>("differ");
        // The cheapest price is not the first one and occurs twice, so neither taking the first
        // product nor comparing just the neighbours gives both answers right.
        QTest::newRow("500 300 300") << QList<int>({ 500, 300, 300 }) << 300 << true;
        QTest::newRow("300 300") << QList<int>({ 300, 300 }) << 300 << false;
        QTest::newRow("one") << QList<int>({ 120 }) << 120 << false;
    }
    void cheapestPrice()
    {
        QFETCH(QList<int>, prices);
        QStringList products;
        // The products share a name and differ in ID and price, the way variants do. The helper is
        // written with its namespace because the fetched column prices hides it.
        for (int i = 0; i < prices.size(); ++i)
            products << product(QString::number(i + 1), "image", "Same", i,
                                CatalogueTest::prices({ { 0, prices.at(i) } }));
        KpProductList* list = readCatalogue(catalogue(products));
        // Run with both starting values, so a flag that is merely left as the caller set it fails
        // in one of the two rounds.
        for (bool initial : { true, false }) {
            bool differ = initial;
            QTEST(list->cheapestPrice("Same", differ, false), "cheapest");
            QTEST(differ, "differ");
        }
    }

    void variantsAndProperties()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        QCOMPARE(ids(list->productListByType("image")), QStringList({ "102", "101", "99", "301" }));
        QCOMPARE(ids(list->productListByName("Photo book 24")), QStringList({ "99", "301" }));
        // 99 is the lowest as a number. Compared as text "301" would come before "99", which is
        // the order the map keys further down have.
        QCOMPARE(list->findLowestProductID("Photo book 24"), QStringLiteral("99"));
        QCOMPARE(list->findLowestProductID("No such"), QString());
        QCOMPARE(list->productIDForGenericName("Photo book"), QStringLiteral("99"));
        // The non-global properties follow the name in brackets, ordered by property name.
        QCOMPARE(list->fullProductName("301"), QStringLiteral("Photo book 24 (cover: hard, pages: 24)"));
        QCOMPARE(list->fullProductName("201"), QStringLiteral("Poster"));
        // The argument is a regular expression on the product type, so one call can ask for
        // several types; a name shared by variants comes once.
        QCOMPARE(list->productsForProductType("^(image|poster)$"),
                 QStringList({ "Poster", "10x15", "Photo book 24" }));
        // The pattern need not cover the whole name: "fun" finds the plugin "Kpfun".
        QCOMPARE(list->productsForPlugin("fun"), QStringList({ "Photo book 24" }));
        QCOMPARE(list->productsForPluginType("^photo"), QStringList({ "Photo book 24" }));
        // "Photo book 24" becomes its generic name, the "Photo book" at the end is the same name
        // again and adds nothing, and "10x15" stays as it is.
        QCOMPARE(list->genericNamesForProductList({ "Photo book 24", "10x15", "Photo book" }),
                 QStringList({ "Photo book", "10x15" }));
        QCOMPARE(list->productGroupsForGenericName("Photo book"), QStringList({ "Photo book 24" }));
        // The values come in the order of the catalogue, where 99 with 36 pages stands before 301
        // with 24, not in the order of the IDs passed. 201 has no pages and adds no value.
        QCOMPARE(list->valuesForProductProperty({ "301", "99", "201" }, "pages"),
                 QStringList({ "36", "24" }));

        const QList<KpProductProperty*> sorted = list->sortedNonGlobalProperties();
        // One entry per property name: the books differ in pages, 24 and 36, yet "pages" is there
        // once.
        QCOMPARE(sorted.size(), 2);
        QCOMPARE(sorted.at(0)->name, QStringLiteral("cover"));
        QCOMPARE(sorted.at(1)->name, QStringLiteral("pages"));

        // Wanted values narrow the variants down, but a property none of them has does not:
        // "colour" below leaves both books, as does an empty map.
        QCOMPARE(list->findProductIDsByProperties("Photo book 24", { { "pages", "24" } }),
                 QStringList({ "301" }));
        QCOMPARE(list->findProductIDsByProperties("Photo book 24", { { "colour", "red" } }),
                 QStringList({ "99", "301" }));
        QCOMPARE(list->findProductIDsByProperties("Photo book 24", {}), QStringList({ "99", "301" }));

        // Maps the IDs of the products that vary in the given property to their values. The
        // product asked about is among them, here 99 with 36 pages.
        const QMap<QString, QString> variation =
            list->getProductIDsForPropertyVariation("99", "pages");
        QCOMPARE(variation.keys(), QStringList({ "301", "99" })); // ordered as text
        QCOMPARE(variation.value("99"), QStringLiteral("36"));

        // Ordered by page count: 301 with 24 pages comes before 99 with 36, although 99 is first
        // both as a number and in the catalogue. The price comes along with each entry.
        const QList<KpPageVariation> pages = list->getProductIDsForPagesVariation("301");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0).pageCount, 24);
        QCOMPARE(pages.at(0).productID, 301);
        QCOMPARE(pages.at(0).price, 1995);
        QCOMPARE(pages.at(1).pageCount, 36);
        QCOMPARE(pages.at(1).productID, 99);
        QCOMPARE(pages.at(1).price, 2495);

        // The poster has no "pages"; the answer is an empty list and a warning, not a stop. An
        // unknown ID below is handled the same way, with its own message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARNING property .*pages.* not found in propertyMap"));
        QVERIFY(list->getProductIDsForPagesVariation("201").isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARNING product .*4711.* not found"));
        QVERIFY(list->getProductIDsForPropertyVariation("4711", "pages").isEmpty());
        // Unlike the variation queries, no warning is announced for an unknown ID here.
        QVERIFY(list->pluginStyles("4711").isEmpty());

        // A catalogue read anew answers with its own prices; an emptied one knows no variants.
        installCatalogueText(readAll(fixture("catalogue.xml")).replace("<price>1995</price>", "<price>2195</price>")
                                 .replace("<priceGenuine>1995</priceGenuine>", "<priceGenuine>2195</priceGenuine>"));
        QVERIFY(list->reloadProducts());
        const QList<KpPageVariation> repriced = list->getProductIDsForPagesVariation("301");
        QCOMPARE(repriced.size(), 2);
        QCOMPARE(repriced.at(0).productID, 301);
        QCOMPARE(repriced.at(0).price, 2195);
        QCOMPARE(repriced.at(1).price, 2495);
        list->clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARNING product .*301.* not found"));
        QVERIFY(list->getProductIDsForPagesVariation("301").isEmpty());
    }

    void defaultProduct()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        QCOMPARE(list->defaultProduct(), QStringLiteral("Poster")); // first cart selector name
        QVERIFY(list->setDefaultProduct("10x15"));
        QCOMPARE(list->defaultProduct(), QStringLiteral("10x15"));
        // A name the list does not offer is no default: every add and the preferences take the
        // first cart selector name, as an add with it would.
        QVERIFY(!list->setDefaultProduct("No such"));
        // The refused name also ends the earlier choice: the answer is the first name "Poster" and
        // no longer "10x15".
        QCOMPARE(list->defaultProduct(), QStringLiteral("Poster"));
        // With an empty default of its own the list turns to the preferred format of the
        // configuration, so the choice made through the list has to be cleared before that can be
        // seen.
        list->setDefaultProduct(QString());
        KpConfig::instance()->setPreferedFormat("10x15");
        QCOMPARE(list->defaultProduct(), QStringLiteral("10x15"));
    }

    void defaultProductOutsideTheProductLine()
    {
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "Home print", 1, "<productLine>home</productLine>"),
              product("2", "image", "Pro print", 2, "<productLine>pro</productLine>") }));
        // The preference is kept in the configuration but not offered in the line "pro", so the
        // first name of that line is the default.
        KpConfig::instance()->setPreferedFormat("Home print");
        KpConfig::instance()->setProductLine("pro");
        list->updateProductNameList();
        QCOMPARE(list->defaultProduct(), QStringLiteral("Pro print"));
    }

    void globalPropertySlots_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("current");
        // The text is split at the slashes, empty parts are dropped, and the first two left are
        // name and value. "surface//glossy" thus reads like "surface/glossy", and in
        // "surface/glossy/silk" the third part is ignored. Text without a slash, an unknown name
        // or a value no product has changes nothing.
        QTest::newRow("name/value") << "surface/glossy" << "glossy";
        QTest::newRow("no slash") << "surfaceglossy" << "matt";
        QTest::newRow("three parts") << "surface/glossy/silk" << "glossy";
        QTest::newRow("empty part dropped") << "surface//glossy" << "glossy";
        QTest::newRow("value nobody offers") << "surface/silk" << "matt";
        QTest::newRow("unknown property") << "frame/glossy" << "matt";
    }
    void globalPropertySlots()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        QCOMPARE(list->globalPropertyValue("surface"), QStringLiteral("matt"));
        QFETCH(QString, text);
        // Called by name through the meta-object. List and test live in the same thread, so the
        // slot has run by the time this returns and the next line can check the result.
        QMetaObject::invokeMethod(list, "setGlobalPropertyValue", Q_ARG(QString, text));
        QTEST(list->globalPropertyValue("surface"), "current");
        // Setting a value for an unknown property must not create that property.
        QVERIFY(!list->isGlobalProperty("frame"));
    }

    void priceListGroupsAndCDMapping()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        QCOMPARE(list->priceListCategories(), QStringList({ "Posters", "Prints", "Books", "Vouchers" }));
        // The argument is one of the price list categories above. A category can be known and
        // still give no names, as "Vouchers" shows.
        QCOMPARE(list->getProductFromPlugin("Prints"), QStringList({ "10x15" }));
        QCOMPARE(list->getProductFromPlugin("Books"), QStringList({ "Photo book 24" }));
        QCOMPARE(list->getProductFromPlugin("Vouchers"), QStringList()); // not offered
        QCOMPARE(list->getProductFromPlugin("None"), QStringList());

        // Makes 101 the product behind "10x15", so the mapped number below is the one for 101 and
        // not for 102.
        list->setGlobalPropertyValue("surface", "glossy");
        QCOMPARE(list->productID("10x15"), QStringLiteral("101"));
        // With false the number from the CD mapping is given, here 9101 for 101. A product for
        // which the mapping has no number answers with its own ID.
        QCOMPARE(list->productID("10x15", false), QStringLiteral("9101"));
        QCOMPARE(list->productID("Poster", false), QStringLiteral("9202")); // later entry counts
        QCOMPARE(list->productID("Photo book", false), QStringLiteral("301")); // entry without cd
    }

    void missingDateAndMapping()
    {
        // Moved aside and not deleted, because initTestCase() installs the mapping once for all
        // tests. It is moved back before the first comparison, since a failing one would leave the
        // function early.
        QFile::rename(configPath("cdproduktmapping.xml"), configPath("cdproduktmapping.xml.off"));
        // The content element is written by hand to leave out the date of the last change.
        KpProductList* list = readCatalogue(
            QStringLiteral("<content>%1</content>").arg(product("201", "image", "A", 1)));
        QFile::rename(configPath("cdproduktmapping.xml.off"), configPath("cdproduktmapping.xml"));
        QCOMPARE(list->lastUpdated(), QStringLiteral("unknown"));
        QVERIFY(!list->lastChangeDate().isValid());
        QCOMPARE(list->lastChange(), QStringLiteral("From:"));
        // The mapping has a number for 201 and is back on disk by now. The plain ID shows that the
        // mapping is read together with the catalogue and not at the query.
        QCOMPARE(list->productID("A", false), QStringLiteral("201"));
    }

    void germanTexts()
    {
        KpTR::setSourceLanguage("de");
        KpProductList* list = readCatalogue(
            QStringLiteral("<content>%1</content>").arg(product("1", "image", "A", 1)));
        QCOMPARE(list->lastUpdated(), QStringLiteral("unbekannt"));
        // Without a date the prefix stands alone, and the German one ends with a space where the
        // English one has none.
        QCOMPARE(list->lastChange(), QStringLiteral("Stand: "));
        list = readCatalogue(catalogue({ product("1", "image", "A", 1) }, "2009-11-05"));
        QCOMPARE(list->lastChange(), QStringLiteral("Stand: ") + KpConfig::formatDate(QDate(2009, 11, 5)));
        // init() does not set the language, and the other tests compare English texts.
        KpTR::setSourceLanguage("en");
    }

    // --- re-reading after a download ------------------------------------------------------

    void repeatedPropertyOfAProduct()
    {
        // The later of two properties with one name wins, also among the variant properties.
        KpProductList* list = readCatalogue(catalogue(
            { product("1", "image", "Book", 10,
                      "<properties>" + propertyXml("cover", "hard", false) + propertyXml("pages", "24", false)
                          + propertyXml("cover", "soft", false) + "</properties>") }));
        QCOMPARE(ids(list->products()), QStringList({ "1" }));
        QCOMPARE(list->findProductByID("1")->properties().value("cover")->value, QStringLiteral("soft"));
        QStringList variants;
        // Name and value are joined so that a "cover=hard" left over from the first property would
        // show up as an extra or wrong entry.
        for (const KpProductProperty* property : list->sortedNonGlobalProperties())
            variants << property->name + "=" + property->value;
        variants.sort();
        QCOMPARE(variants, QStringList({ "cover=soft", "pages=24" }));
    }

    void rereadReplacesTheCatalogue()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        // The new list has glossy first and matt second, which on a first reading makes matt
        // current. Choosing glossy here makes the user's choice distinguishable from that rule.
        list->setGlobalPropertyValue("surface", "glossy");
        // Holds the old product 101 beyond the swap. The new list has a product with the same ID,
        // so this is an object of its own.
        KpProductPtr kept(list->findProductByID("101"));
        // Created after the first reading, so it counts the signals of the update alone.
        QSignalSpy changed(list, &KpProductList::lastUpdateChanged);

        const QString newList = catalogue(
            { product("101", "image", "10x15", 1,
                      "<properties>" + propertyXml("surface", "glossy", true) + "</properties>"),
              product("102", "image", "10x15", 1,
                      "<properties>" + propertyXml("surface", "matt", true) + "</properties>"),
              product("700", "image", "New format", 2) },
            "2010-01-02");
        FakeNetworking net(newList, true);
        QVERIFY(list->updateViaNet(&net));
        QCOMPARE(net.calls, 1);
        QCOMPARE(ids(list->products()), QStringList({ "102", "101", "700" })); // nothing twice
        QVERIFY(!list->findProductByID("201")); // withdrawn by the lab
        QCOMPARE(list->productNames(), QStringList({ "10x15", "New format" }));
        QCOMPARE(list->priceListCategories(), QStringList());
        QCOMPARE(list->lastUpdated(), QStringLiteral("2010-01-02"));
        QCOMPARE(changed.count(), 1);
        // The signal carries the finished text of lastChange(), so a receiver need not ask the
        // list again.
        QCOMPARE(changed.at(0).at(0).toString(), list->lastChange());
        QCOMPARE(list->globalPropertyValue("surface"), QStringLiteral("glossy")); // user's choice stays
        QVERIFY(!list->isGlobalProperty("refusedglobal"));
        QCOMPARE(kept->productID(), QStringLiteral("101")); // a held product outlives the swap
        QVERIFY(!QFile::exists(configPath("productlist.xml.previous")));
        // The other master data of the download are in place, with no copies left beside them.
        for (auto it = downloadedMasterData.cbegin(); it != downloadedMasterData.cend(); ++it) {
            QCOMPARE(readAll(configPath(it.key())), it.value());
            QVERIFY(!QFile::exists(configPath(it.key() + ".previous")));
        }
    }

    void failedDownloadKeepsTheCatalogue()
    {
        installCatalogueFixture("catalogue.xml");
        KpProductList* list = KpProductList::productList();
        const QStringList before = ids(list->products());
        // The null text leaves the files alone, and the answer false alone must be enough to keep
        // the catalogue.
        FakeNetworking net(QString(), false);
        QVERIFY(!list->updateViaNet(&net));
        QCOMPARE(ids(list->products()), before);
    }

    void listWithoutCartProductIsRefused_data()
    {
        QTest::addColumn<QString>("download");
        QTest::newRow("only a voucher") << catalogue({ product("9", "voucher", "V", 1) });
        QTest::newRow("malformed") << readAll(fixture("malformed.xml"));
        // Not null, so the fake installs an empty file and reports a successful download.
        QTest::newRow("empty") << QString("");
    }
    void listWithoutCartProductIsRefused()
    {
        installCatalogueFixture("catalogue.xml");
        // Has no dealerlist.xml, while the download brings one, so taking the download back has to
        // delete that file and not just restore copies.
        installMasterData(previousMasterData);
        const QString oldFile = readAll(configPath("productlist.xml"));
        KpProductList* list = KpProductList::productList();
        const QStringList before = ids(list->products());
        QSignalSpy changed(list, &KpProductList::lastUpdateChanged);
        int boxes = 0;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            ++boxes;
            return box->button(QMessageBox::Ok);
        });
        QFETCH(QString, download);
        FakeNetworking net(download, true);
        // The lists used here are fatal at the first reading. In an update a usable catalogue is
        // still in memory, so the refusal must end in one box and the answer false; the stop count
        // of 0 below checks that.
        KpFatal::Guard guard;
        // The download reports success; the false comes from reading what it brought.
        QVERIFY(!list->updateViaNet(&net));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(KpFatal::stopCount(), 0);
        QCOMPARE(boxes, 1); // the failure is reported
        QCOMPARE(ids(list->products()), before);
        QCOMPARE(list->productNames(), QStringList({ "Poster", "10x15" }));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(readAll(configPath("productlist.xml")), oldFile); // next start reads the old list
        // ... with the master data that belong to it: every file of the download is taken back,
        // one the download brought anew is gone again, and no copy is left beside them.
        for (const QString& name : { QStringLiteral("deliverymethods.xml"), QStringLiteral("countrylist.xml"),
                                     QStringLiteral("dealerlist.xml") }) {
            QCOMPARE(QFile::exists(configPath(name)), previousMasterData.contains(name));
            if (previousMasterData.contains(name))
                QCOMPARE(readAll(configPath(name)), previousMasterData.value(name));
            QVERIFY(!QFile::exists(configPath(name + ".previous")));
        }
    }

    // --- the demo lab's product list ------------------------------------------------------

    void demoLabProductList()
    {
        const QString path = QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // written as the master-data download writes it: the date at bytes 21 to 30
        QVERIFY(bytes.startsWith("<content lastchange=\""));
        QVERIFY(QDate::fromString(QString::fromLatin1(bytes.mid(21, 10)), Qt::ISODate).isValid());

        KpProductList* list = readCatalogue(QString::fromUtf8(bytes));
        // Counts the single-image products with more than one amount, that is with prices that
        // depend on the quantity. The check is a minimum, so further products can be added to the
        // list.
        int tiered = 0;
        for (KpAbstractProduct* product : list->productListByType("image"))
            if (product->isStandardSingleImageProduct() && product->getPrice()->priceAmounts().size() > 1)
                ++tiered;
        QVERIFY(tiered >= 3);
        QVERIFY(!list->productListByType("poster").isEmpty());
        QVERIFY(!list->productListByType("voucher").isEmpty());
        QVERIFY(!list->productListByType("fun").isEmpty());
        QVERIFY(list->productListByType("fun").first()->isStandardSingleImageProduct());
        // the photo books and the canvas
        QCOMPARE(list->productsForPlugin("^Kpfun$").size(), 2);
        QVERIFY(list->hasComplexProducts());
        QVERIFY(list->productNames().size() >= 4);
        QVERIFY(list->vat() > 0);
        for (KpAbstractProduct* product : list->products())
            QVERIFY2(product->price(false) > 0, qPrintable(product->name()));

        // with the demo lab's own configuration
        KpApplicationConfig::setInstance(new KpApplicationConfig(
            QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        list = readCatalogue(QString::fromUtf8(bytes));
        QCOMPARE(list->globalPropertyValue("surface"), QStringLiteral("glossy"));
        QCOMPARE(list->defaultProduct(), QStringLiteral("10x15"));
        KpAbstractProduct* print = list->findProduct("10x15");
        QCOMPARE(print->getInternalPropertyValue("surface"), QStringLiteral("glossy"));
        QCOMPARE(print->defaultAspectRatio()->name(), QStringLiteral("productsize"));
        // Ratios are filtered by the configuration, and this one must leave no "freehand" for the
        // print.
        for (KpAspectRatio* ratio : print->getAspectRatioList())
            QVERIFY(ratio->name() != QLatin1String("freehand"));
    }
};

// Supplies main(), which also serves the child process of
// unusableCatalogueEndsTheProgramWithFailure and takes the test name from its command line. The
// moc file is included below because the class with Q_OBJECT is declared in a source file and not
// in a header.
QTEST_MAIN(TestProductList)
#include "tst_productlist.moc"
