// The lab's master-data lists: countries, card types, stores and group sets; each read from
// its file, with missing and malformed files, the nested "content" form and the refresh
// after a download.  Also checks that the demo lab's installed master data is readable.
#include <QSignalSpy>
#include <QtTest>

#include "FakeNetworking.h"
#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpPlatformIndependent.h"
#include "KpProductList.h"
#include "KpStore.h"
#include "KpStoreList.h"
#include "MasterDataTestSupport.h"

using namespace MasterDataTest;

// Each test puts one master-data file into the configuration folder, or takes it away, then asks
// the matching singleton for its list and compares names, codes and counts. The file has to be in
// place before the first instance() call of a test, because init() resets the lists and a list
// that is already loaded is meant to change only through updateViaNet(). The test functions run in
// declaration order, and the first one sets up the environment that the later ones use. The
// refresh tests swap the file below a loaded list and let a FakeNetworking object refuse or accept
// the download.
class TestMasterDataLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void countriesBeforeSettingsComeFromResources();
    void countriesFromFile();
    void countriesAbsentOrBroken_data();
    void countriesAbsentOrBroken();
    void countriesRefresh();

    void cardTypesFromFile();
    void cardTypesAbsentOrBroken_data();
    void cardTypesAbsentOrBroken();
    void cardTypesRefreshKeepsDroppedTypes();

    void storeTexts();
    void storeSearch_data();
    void storeSearch();
    void storeLookup_data();
    void storeLookup();
    void storesAbsentOrBroken_data();
    void storesAbsentOrBroken();
    void storesRefreshAnnouncesChange();

    void groupSetsRead();
    void groupSetRules_data();
    void groupSetRules();
    void groupSetsUnusedWithoutSetsOrConfiguration_data();
    void groupSetsUnusedWithoutSetsOrConfiguration();

    void demoLabMasterData();

private:
    // Root of the temporary installation; filled by initTestCase() and handed to the first test as
    // KP_INSTALL_ROOT.
    QString myInstallRoot;
};

// Builds only an installation tree and leaves out initEnvironment() on purpose: the first test
// needs a process without a KpConfig instance.
void TestMasterDataLists::initTestCase()
{
    // Before the user settings exist the country list comes from the installation.
    QTemporaryDir* install = new QTemporaryDir;
    // QTemporaryDir deletes its folder in its destructor. A local object would take the country
    // file away when this function returns, before the first test reads it.
    myInstallRoot = install->path();
    // QFile::copy creates no folders, so the target folder has to exist first.
    QDir().mkpath(myInstallRoot + QStringLiteral("/Resources/config"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("countrylist_nested.xml")),
                        myInstallRoot + QStringLiteral("/Resources/config/countrylist.xml")));
}

// Qt Test calls this before each test function and again before each data row, so no row sees the
// lists of the row before it. The check keeps the lists untouched until the first test has created
// the environment.
void TestMasterDataLists::init()
{
    if (KpConfig::hasInstance())
        resetLists();
}

// Must stay the first test slot: it needs a process without KpConfig, and its last lines create
// the environment for the tests after it. The nested fixture is the only file below the temporary
// root, so the two expected names show that the list came from there.
void TestMasterDataLists::countriesBeforeSettingsComeFromResources()
{
    QVERIFY(!KpConfig::hasInstance());
    // Kept to restore the variable exactly; a null array stands for "not set", which is different
    // from "set but empty".
    const QByteArray previous = qgetenv("KP_INSTALL_ROOT");
    // The order matters: first the variable, then the folder reset, then the list reset, so that
    // the next instance() looks the folder up again and reads from the temporary root.
    qputenv("KP_INSTALL_ROOT", myInstallRoot.toUtf8());
    KpPlatformIndependent::resetResourceFolder();

    KpCountryList::resetInstance();
    QCOMPARE(KpCountryList::instance()->toQStringList(),
             QStringList({QStringLiteral("Deutschland"), QStringLiteral("Schweiz")}));
    // Reading the countries must not create the settings as a side effect.
    QVERIFY(!KpConfig::hasInstance());

    // A variable that was not set is removed again rather than set to an empty value, since
    // qgetenv() tells the two apart.
    if (previous.isNull())
        qunsetenv("KP_INSTALL_ROOT");
    else
        qputenv("KP_INSTALL_ROOT", previous);
    // Both resets repeat after the variable is restored; otherwise the temporary folder and its
    // two countries would stay in use.
    KpPlatformIndependent::resetResourceFolder();
    KpCountryList::resetInstance();

    // Runs only now, with the original installation root back in place.
    initEnvironment();
    resetLists();
}

// Checks both directions, name to code and code to name. Both compare exactly, including case, and
// answer with an empty string when nothing fits.
void TestMasterDataLists::countriesFromFile()
{
    installFixture(QStringLiteral("countrylist.xml"), QStringLiteral("countrylist.xml"));
    KpCountryList* list = KpCountryList::instance();

    // Plain text order: "Ö" sorts after the ASCII letters; entries without a name are left out.
    QCOMPARE(list->toQStringList(),
             QStringList({QStringLiteral("Allemagne"), QStringLiteral("Deutschland"),
                          QStringLiteral("Nowhere"), QStringLiteral("Schweiz"),
                          QStringLiteral("Österreich")}));
    QCOMPARE(list->isoCode(QStringLiteral("Schweiz")), QStringLiteral("CH"));
    QCOMPARE(list->isoCode(QStringLiteral("schweiz")), QString());
    // "Nowhere" is in the list but has no code, so an empty code does not prove that a country is
    // unknown; "Atlantis" in the next check gives the same answer without being listed.
    QCOMPARE(list->isoCode(QStringLiteral("Nowhere")), QString());
    QCOMPARE(list->isoCode(QStringLiteral("Atlantis")), QString());
    // Two names share DE: the one that sorts first answers.
    QCOMPARE(list->country(QStringLiteral("DE")), QStringLiteral("Allemagne"));
    QCOMPARE(list->country(QStringLiteral("AT")), QStringLiteral("Österreich"));
    QCOMPARE(list->country(QStringLiteral("XX")), QString());
    // Codes are case-sensitive as well: "DE" finds a country, "de" does not.
    QCOMPARE(list->country(QStringLiteral("de")), QString());
    QCOMPARE(list->resource(), QStringLiteral("demo-lab-countries"));
}

// An empty fixture name stands for "no file". Missing and malformed files both give an empty list;
// unlike the card types, countries have no built-in entries here once the settings exist.
void TestMasterDataLists::countriesAbsentOrBroken_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("missing") << QString() << QStringList();
    QTest::newRow("malformed") << QStringLiteral("malformed.xml") << QStringList();
    // The content element may lie below another root element; the two countries must be found all
    // the same.
    QTest::newRow("nested content")
        << QStringLiteral("countrylist_nested.xml")
        << QStringList({QStringLiteral("Deutschland"), QStringLiteral("Schweiz")});
}

void TestMasterDataLists::countriesAbsentOrBroken()
{
    QFETCH(QString, fixtureName);
    QFETCH(QStringList, names);
    // Earlier tests and rows install this very file, so the missing case has to remove it
    // explicitly.
    if (fixtureName.isEmpty())
        removeConfigFile(QStringLiteral("countrylist.xml"));
    else
        installFixture(fixtureName, QStringLiteral("countrylist.xml"));
    QCOMPARE(KpCountryList::instance()->toQStringList(), names);
}

// A refresh replaces the whole list, in contrast to the card types, where dropped entries stay.
// The same list pointer is used throughout, so the object must update itself in place.
void TestMasterDataLists::countriesRefresh()
{
    installFixture(QStringLiteral("countrylist.xml"), QStringLiteral("countrylist.xml"));
    KpCountryList* list = KpCountryList::instance();
    // The new file is already on disk before the refused update. If the list read it in spite of
    // the refusal, the count below would be 2 and not 5.
    installFixture(QStringLiteral("countrylist_nested.xml"), QStringLiteral("countrylist.xml"));

    FakeNetworking refused(false);
    QVERIFY(!list->updateViaNet(&refused));
    QCOMPARE(list->toQStringList().size(), 5);

    // A refreshed file that drops a country removes it.
    FakeNetworking accepted(true);
    QVERIFY(list->updateViaNet(&accepted));
    QCOMPARE(list->toQStringList(),
             QStringList({QStringLiteral("Deutschland"), QStringLiteral("Schweiz")}));
    // The lookup by name must forget the dropped country too, not just the list of names.
    QCOMPARE(list->isoCode(QStringLiteral("Österreich")), QString());
}

// The brand is found by the exact display name: "Mastercard" gives "MC", while "visa" does not
// find "Visa".
void TestMasterDataLists::cardTypesFromFile()
{
    installFixture(QStringLiteral("creditcardtypes.xml"), QStringLiteral("creditcardtypes.xml"));
    KpCreditCards* cards = KpCreditCards::instance();
    QCOMPARE(cards->toQStringList(),
             QStringList({QStringLiteral("American Express"), QStringLiteral("Mastercard"),
                          QStringLiteral("Visa")}));
    QCOMPARE(cards->brand(QStringLiteral("Mastercard")), QStringLiteral("MC"));
    // An unknown or empty card type is never sent under some other brand.
    QCOMPARE(cards->brand(QStringLiteral("Diners")), QString());
    QCOMPARE(cards->brand(QString()), QString());
    QCOMPARE(cards->brand(QStringLiteral("visa")), QString());
}

// Only a missing file brings the built-in pair. A file that is there but malformed or without
// entries gives an empty list, so the fallback depends on the file's absence and not on the number
// of types read.
void TestMasterDataLists::cardTypesAbsentOrBroken_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("mastercardBrand");

    // The built-in brand "MAST" differs from the "MC" of the fixture file, which shows where the
    // answer came from.
    QTest::newRow("missing: built-in pair")
        << QByteArray() << QStringList({QStringLiteral("Mastercard"), QStringLiteral("VISA")})
        << QStringLiteral("MAST");
    QTest::newRow("malformed: nothing") << QByteArray("<content><creditcardtype>")
                                        << QStringList() << QString();
    QTest::newRow("bare root: nothing") << QByteArray("<content lastchange=\"x\"/>")
                                        << QStringList() << QString();
    // The expected list has one element, an empty string; it is not an empty list. The entry
    // counts although it has no name, and its ID "X" must not be given out for "Mastercard".
    QTest::newRow("entry without name is kept under the empty name")
        << QByteArray("<content><creditcardtype><creditcardid>X</creditcardid></creditcardtype>"
                      "</content>")
        << QStringList(QString()) << QString();
    // Two entries with the same name leave one list entry. M1 is read first and M2 replaces it, so
    // the brand is "M2"; the content element also lies one level deeper here.
    QTest::newRow("nested content, later entry replaces")
        << QByteArray("<data><content>"
                      "<creditcardtype><creditcardid>M1</creditcardid><name>Mastercard</name></creditcardtype>"
                      "<creditcardtype><creditcardid>M2</creditcardid><name>Mastercard</name></creditcardtype>"
                      "</content></data>")
        << QStringList(QStringLiteral("Mastercard")) << QStringLiteral("M2");
}

void TestMasterDataLists::cardTypesAbsentOrBroken()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QString, mastercardBrand);
    // Tests for null and not for empty, as the data table marks the missing file with a
    // default-constructed array.
    if (content.isNull())
        removeConfigFile(QStringLiteral("creditcardtypes.xml"));
    else
        writeConfigFile(QStringLiteral("creditcardtypes.xml"), content);
    KpCreditCards* cards = KpCreditCards::instance();
    QCOMPARE(cards->toQStringList(), names);
    QCOMPARE(cards->brand(QStringLiteral("Mastercard")), mastercardBrand);
    // Holds for every row, including the one whose entry has an empty name: an unknown type must
    // not end up with that entry's brand.
    QCOMPARE(cards->brand(QStringLiteral("Unknown")), QString());
}

// A refresh merges here: entries of the new file overwrite those with the same name, and types
// that the file no longer names stay. From three types and a file with only Mastercard come three
// types again, with Mastercard changed from "MC" to "MC2".
void TestMasterDataLists::cardTypesRefreshKeepsDroppedTypes()
{
    installFixture(QStringLiteral("creditcardtypes.xml"), QStringLiteral("creditcardtypes.xml"));
    KpCreditCards* cards = KpCreditCards::instance();
    writeConfigFile(QStringLiteral("creditcardtypes.xml"),
                    "<content><creditcardtype><creditcardid>MC2</creditcardid>"
                    "<name>Mastercard</name></creditcardtype></content>");

    FakeNetworking refused(false);
    QVERIFY(!cards->updateViaNet(&refused));
    // The file on disk already says "MC2"; the old brand shows that a refused download leaves the
    // loaded types alone.
    QCOMPARE(cards->brand(QStringLiteral("Mastercard")), QStringLiteral("MC"));

    FakeNetworking accepted(true);
    QVERIFY(cards->updateViaNet(&accepted));
    QCOMPARE(cards->brand(QStringLiteral("Mastercard")), QStringLiteral("MC2"));
    QCOMPARE(cards->toQStringList().size(), 3);
    // Visa is not in the new file and still keeps its brand.
    QCOMPARE(cards->brand(QStringLiteral("Visa")), QStringLiteral("VISA"));
}

// The one-line text is "zip city, name, street" and doubles as the key by which a store is found
// again, so a change of its format also changes what compare() accepts. The country passed last
// appears in neither text.
void TestMasterDataLists::storeTexts()
{
    KpStore store(7, QStringLiteral("Photo Corner"), QStringLiteral("Main Street 1"),
                  QStringLiteral("12345"), QStringLiteral("Springfield"), QStringLiteral("DE"));
    QCOMPARE(store.toString(), QStringLiteral("12345 Springfield, Photo Corner, Main Street 1"));
    QCOMPARE(store.toRichText(),
             QStringLiteral("Photo Corner<br>Main Street 1<br>12345 Springfield<br>"));
    QVERIFY(store.compare(QStringLiteral("12345 Springfield, Photo Corner, Main Street 1")));
    // One additional blank before the street is enough to fail: the text is compared as it stands,
    // without trimming or joining blanks.
    QVERIFY(!store.compare(QStringLiteral("12345 Springfield, Photo Corner,  Main Street 1")));
    // The city matches on any part and without regard to case: "FIELD" is found inside
    // "Springfield".
    QVERIFY(store.matchesCity(QStringLiteral("FIELD")));
    QVERIFY(!store.matchesCity(QStringLiteral("Shelby")));
}

// The mode decides how the text is used: "zip" compares the beginning, "city" looks for a part and
// ignores case, and another mode such as "name" does not filter at all.
void TestMasterDataLists::storeSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("dealerNames");

    // The expected names follow the order of the list. "Photo Corner" is there twice because two
    // stores share the same text, and "No ID" is listed although its dealer ID is not a number.
    const QStringList all = {QStringLiteral("Photo Corner"), QStringLiteral("Altstadt Foto"),
                             QStringLiteral("Elbe Bilder"), QStringLiteral("Photo Corner"),
                             QStringLiteral("No ID")};
    QTest::newRow("empty text lists all") << QString() << QStringLiteral("zip") << all;
    QTest::newRow("zip prefix 12") << QStringLiteral("12") << QStringLiteral("zip")
                                   << QStringList({QStringLiteral("Photo Corner"),
                                                   QStringLiteral("Photo Corner")});
    // "23" occurs inside "12345" but not at its start, so nothing is found.
    QTest::newRow("zip is a prefix, not a part") << QStringLiteral("23") << QStringLiteral("zip")
                                                 << QStringList();
    QTest::newRow("city ignores case") << QStringLiteral("BERG") << QStringLiteral("city")
                                       << QStringList(QStringLiteral("Altstadt Foto"));
    QTest::newRow("other mode lists all") << QStringLiteral("xyz") << QStringLiteral("name")
                                          << all;
}

// content() returns display texts, and each is turned back into a store by findStore(), which
// checks at the same time that every listed text can be looked up. For the two stores with equal
// text both lookups give the first one; their names are equal, so the comparison still holds.
void TestMasterDataLists::storeSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QStringList, dealerNames);
    installFixture(QStringLiteral("dealerlist.xml"), QStringLiteral("dealerlist.xml"));
    KpStoreList* list = KpStoreList::instance();
    const QStringList found = list->content(text, mode);
    QStringList names;
    for (const QString& storeText : found) {
        KpStore* store = list->findStore(storeText);
        // Ends the test before the null pointer would be used in the next line.
        QVERIFY(store);
        names << store->name();
    }
    QCOMPARE(names, dealerNames);
}

// 0 stands for "no usable ID". It is the answer both for a text that fits no store and for a store
// whose ID is not a number, so callers cannot tell the two cases apart by it.
void TestMasterDataLists::storeLookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dealerID");
    QTest::newRow("exact") << QStringLiteral("69117 Heidelberg, Altstadt Foto, Hauptstraße 5") << 101;
    QTest::newRow("one blank more") << QStringLiteral("69117  Heidelberg, Altstadt Foto, Hauptstraße 5") << 0;
    // Two stores have this same text; the one listed first, with ID 100, answers.
    QTest::newRow("twins: the first") << QStringLiteral("12345 Springfield, Photo Corner, Main Street 1") << 100;
    // Zip and street are empty here, but the separators stay: an empty zip leaves the leading
    // blank, an empty street the trailing comma and blank. The store is found by this text, yet
    // its ID gives 0.
    QTest::newRow("dealer ID not a number") << QStringLiteral(" Nowhere, No ID, ") << 0;
    QTest::newRow("unknown") << QStringLiteral("nothing") << 0;
}

void TestMasterDataLists::storeLookup()
{
    QFETCH(QString, text);
    QFETCH(int, dealerID);
    installFixture(QStringLiteral("dealerlist.xml"), QStringLiteral("dealerlist.xml"));
    QCOMPARE(KpStoreList::instance()->findStoreID(text), dealerID);
}

// A missing file gives no stores, as there is no built-in list. Malformed input must not leave a
// half-read store behind.
void TestMasterDataLists::storesAbsentOrBroken_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("malformed") << QByteArray("<content><store>") << 0;
    // The store has only an ID and a zip; missing name, city and street do not keep it from being
    // counted.
    QTest::newRow("nested content")
        << QByteArray("<x><content><store><dealerID>5</dealerID><zip>1</zip></store></content></x>")
        << 1;
    // The store lies directly below a root that is not the content element, so it is not read.
    QTest::newRow("root neither content nor holding it") << QByteArray("<stores><store/></stores>")
                                                          << 0;
}

void TestMasterDataLists::storesAbsentOrBroken()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    if (content.isNull())
        removeConfigFile(QStringLiteral("dealerlist.xml"));
    else
        writeConfigFile(QStringLiteral("dealerlist.xml"), content);
    KpStoreList* list = KpStoreList::instance();
    QCOMPARE(list->stores().size(), count);
    // An empty search text lists every store, so this count must equal the number of stores.
    QCOMPARE(list->content(QString(), QString()).size(), count);
    // The cast gives both sides of QCOMPARE the same type, which a bare nullptr would not.
    QCOMPARE(list->findStore(QStringLiteral("x")), static_cast<KpStore*>(nullptr));
}

// The refresh replaces the stores, five by one, and reports it with a single signal. A refused
// update must change nothing and stay silent, because receivers would otherwise react to unchanged
// data.
void TestMasterDataLists::storesRefreshAnnouncesChange()
{
    installFixture(QStringLiteral("dealerlist.xml"), QStringLiteral("dealerlist.xml"));
    KpStoreList* list = KpStoreList::instance();
    // Connected after the first read, so it counts only what the two updates below emit.
    QSignalSpy spy(list, &KpStoreList::storesChanged);
    writeConfigFile(QStringLiteral("dealerlist.xml"),
                    "<content><store><dealerID>9</dealerID><zip>1</zip><city>A</city>"
                    "<name>B</name><street>C</street></store></content>");

    FakeNetworking refused(false);
    QVERIFY(!list->updateViaNet(&refused));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(list->stores().size(), 5);

    FakeNetworking accepted(true);
    QVERIFY(list->updateViaNet(&accepted));
    QCOMPARE(spy.count(), 1);
    // The parts of the new store appear in the order zip, city, name, street: 1, A, B, C.
    QCOMPARE(list->content(QString(), QString()), QStringList(QStringLiteral("1 A, B, C")));
    QCOMPARE(list->findStoreID(QStringLiteral("1 A, B, C")), 9);
}

// A set's products are those in at least one of its groups, plus the products without groups,
// which belong to every set. Therefore "Free" appears in both sets, P1 only in set 1 and P3 only
// in set 2.
void TestMasterDataLists::groupSetsRead()
{
    readCatalogue({product(QStringLiteral("1"), QStringLiteral("P1"), 1, 100, groups({"g1"})),
                   product(QStringLiteral("2"), QStringLiteral("P3"), 2, 100, groups({"g3"})),
                   product(QStringLiteral("3"), QStringLiteral("Free"), 3)});
    installFixture(QStringLiteral("groupsets.xml"), QStringLiteral("groupsets.xml"));
    KpGroupSetList* sets = KpGroupSetList::instance();
    QCOMPARE(sets->setIDs(), QList<int>({1, 2}));
    // No product of this catalogue is in g2; the groups of a set come from the file and do not
    // depend on the catalogue.
    QCOMPARE(sets->groupsOfSet(1), QStringList({QStringLiteral("g1"), QStringLiteral("g2")}));
    QCOMPARE(sets->productsOfSet(1), QStringList({QStringLiteral("P1"), QStringLiteral("Free")}));
    QCOMPARE(sets->productsOfSet(2), QStringList({QStringLiteral("P3"), QStringLiteral("Free")}));
}

// The sets are those of groupSetsRead(): A is set 1 with g1 and g2, B is set 2 with g3. The cart's
// products narrow down the sets, and the answer is the products of the sets that remain.
void TestMasterDataLists::groupSetRules_data()
{
    QTest::addColumn<QStringList>("cart");
    QTest::addColumn<QStringList>("valid");

    // "Odd" is missing from the result, since its group g7 is in no set and only products of some
    // set are offered.
    QTest::newRow("empty cart: products of every set")
        << QStringList() << QStringList({"P1", "P2", "P3", "Free"});
    QTest::newRow("product without groups restricts nothing")
        << QStringList({"Free"}) << QStringList({"P1", "P2", "P3", "Free"});
    // P2 is allowed through g2 although its second group g9 belongs to neither set: one matching
    // group is enough.
    QTest::newRow("product in g1: only set A")
        << QStringList({"P1"}) << QStringList({"P1", "P2", "Free"});
    QTest::newRow("product in g3: only set B")
        << QStringList({"Free", "P3"}) << QStringList({"P3", "Free"});
    QTest::newRow("groups of no set: the cart itself")
        << QStringList({"Free", "Odd"}) << QStringList({"Free", "Odd"});
    // P1 fits only set A and P3 only set B, so no set covers the cart. The answer is then the
    // cart's own products, with nothing to add.
    QTest::newRow("mixed sets: the cart itself")
        << QStringList({"P1", "P3"}) << QStringList({"P1", "P3"});
}

void TestMasterDataLists::groupSetRules()
{
    QFETCH(QStringList, cart);
    QFETCH(QStringList, valid);
    // The rules apply only with this setting on, so it has to be in place before the list is
    // asked.
    useApplicationConfig(
        QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
    readCatalogue({product(QStringLiteral("1"), QStringLiteral("P1"), 1, 100, groups({"g1"})),
                   product(QStringLiteral("2"), QStringLiteral("P2"), 2, 100, groups({"g2", "g9"})),
                   product(QStringLiteral("3"), QStringLiteral("P3"), 3, 100, groups({"g3"})),
                   product(QStringLiteral("4"), QStringLiteral("Free"), 4),
                   product(QStringLiteral("5"), QStringLiteral("Odd"), 5, 100, groups({"g7"}))});
    installFixture(QStringLiteral("groupsets.xml"), QStringLiteral("groupsets.xml"));
    KpGroupSetList* sets = KpGroupSetList::instance();
    QVERIFY(sets->used());
    QCOMPARE(sets->validProducts(&cart), valid);
    // Goes back to the configuration without the setting, so that it does not reach the following
    // tests.
    useApplicationConfig();
}

// An empty content means the regular group-set file here, "-" means no file, and anything else is
// written as it is. The first two rows thus have valid sets and lack only the setting; the last
// three have the setting and lack only the sets.
void TestMasterDataLists::groupSetsUnusedWithoutSetsOrConfiguration_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<QByteArray>("content");
    const QString prohibit =
        QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>");
    QTest::newRow("configuration missing") << QString() << QByteArray();
    // The value is compared exactly: "True" with a capital letter does not switch the rule on.
    QTest::newRow("configuration not exactly true")
        << QStringLiteral("<prohibitusersfrommixinggroupsets>True</prohibitusersfrommixinggroupsets>")
        << QByteArray();
    QTest::newRow("no file") << prohibit << QByteArray("-");
    QTest::newRow("malformed file") << prohibit << QByteArray("<content><groupset>");
    QTest::newRow("bare root") << prohibit << QByteArray("<content/>");
}

void TestMasterDataLists::groupSetsUnusedWithoutSetsOrConfiguration()
{
    QFETCH(QString, configuration);
    QFETCH(QByteArray, content);
    useApplicationConfig(configuration);
    readCatalogue({product(QStringLiteral("1"), QStringLiteral("P1"), 1, 100, groups({"g1"})),
                   product(QStringLiteral("3"), QStringLiteral("P3"), 3, 100, groups({"g3"}))});
    if (content.isEmpty())
        installFixture(QStringLiteral("groupsets.xml"), QStringLiteral("groupsets.xml"));
    else if (content == "-")
        removeConfigFile(QStringLiteral("groupsets.xml"));
    else
        writeConfigFile(QStringLiteral("groupsets.xml"), content);
    KpGroupSetList* sets = KpGroupSetList::instance();
    QVERIFY(!sets->used());
    QStringList cart = {QStringLiteral("P1")};
    // The whole catalogue stays allowed. With the rule in force the cart's P1 would limit the
    // choice to set 1 and P3 would be missing.
    QCOMPARE(sets->validProducts(&cart), QStringList({"P1", "P3"}));
    useApplicationConfig();
}

// Copies the demo lab's files over those of the earlier tests and reads them with the real
// readers. Most checks are lower bounds, but the number of stores is exact and has to follow the
// data.
void TestMasterDataLists::demoLabMasterData()
{
    // The installed master data of the demo lab is read by the same readers.
    const QString source = QStringLiteral(KP_SOURCE_DIR "/resources/config/");
    const QStringList files = {"countrylist.xml",   "creditcardtypes.xml", "dealerlist.xml",
                               "deliverymethods.xml", "deliverymethods_cd.xml", "groupsets.xml",
                               "productlist.xml"};
    for (const QString& name : files) {
        // QFile::copy does not overwrite, so a file left by an earlier test would make it fail.
        QFile::remove(configPath(name));
        QVERIFY2(QFile::copy(source + name, configPath(name)), qPrintable(name));
        // The copy takes over the permissions of its source. From a read-only source tree it would
        // be read-only too and could not be replaced later.
        QFile::setPermissions(configPath(name), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Drops the small catalogue of the group-set tests and reads the copied one. This has to come
    // before the delivery checks, which look up postage products in it.
    KpProductList::resetInstance();
    KpProductList::productList();

    KpCountryList* countries = KpCountryList::instance();
    QVERIFY(countries->toQStringList().contains(QStringLiteral("Deutschland")));
    QCOMPARE(countries->isoCode(QStringLiteral("Deutschland")), QStringLiteral("DE"));

    QVERIFY(KpCreditCards::instance()->toQStringList().size() >= 2);

    KpStoreList* stores = KpStoreList::instance();
    QCOMPARE(stores->stores().size(), 3);
    // A dealer ID that is not a number would come out as 0, so this also checks that the IDs are
    // readable.
    for (const KpStore* store : stores->stores())
        QVERIFY(store->dealerID() > 0);

    KpDeliveryMethods* methods = KpDeliveryMethods::instance();
    // The way of receiving is asked for in lower case here, while the payment lookups below take
    // the same ways in upper case.
    QVERIFY(methods->hasThisReceive(QStringLiteral("mail"), QString()));
    QVERIFY(methods->hasThisReceive(QStringLiteral("outlet"), QString()));
    QVERIFY(methods->hasThisReceive(QStringLiteral("cd"), QString()));
    QVERIFY(methods->getPaymentsForDelivery(QStringLiteral("MAIL"), 2000, false, false).size() >= 3);
    QVERIFY(!methods->getPaymentsForDelivery(QStringLiteral("OUTLET"), 2000, false, false).isEmpty());
    QVERIFY(!methods->getPaymentsForDelivery(QStringLiteral("CD"), 2000, false, false).isEmpty());
    // Postage is a product of the catalogue.
    QVERIFY(methods->priceOf(KpDeliveryMethods::MAIL) > 0);
    // Each ID named by the delivery method has to exist in the catalogue; the failing ID is
    // printed to point at the wrong entry.
    for (const QString& id : methods->relatedProducts(KpDeliveryMethods::MAIL))
        QVERIFY2(KpProductList::instance()->findProductByID(id), qPrintable(id));

    QVERIFY(!KpGroupSetList::instance()->setIDs().isEmpty());
}

// Runs the private slots in the order of their declaration, on which the first test depends. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestMasterDataLists)
#include "tst_masterdatalists.moc"
