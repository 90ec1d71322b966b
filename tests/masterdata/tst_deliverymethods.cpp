// Delivery and payment methods: reading both files (with the installed CD method), payment
// windows per order amount, the rules for a different delivery address and for CD orders,
// the amount limits shown when nothing fits, and the cost of a delivery type.
#include <QtTest>

#include "FakeNetworking.h"
#include "KpConfig.h"
#include "KpDeliveryMethods.h"
#include "KpProductList.h"
#include "MasterDataTestSupport.h"

using namespace MasterDataTest;

namespace {
// A delivery-methods document with one method per entry: type and its payments written as
// "TYPE:min:max".
QByteArray methods(const QList<QPair<QString, QStringList>>& entries)
{
    // Types and amounts go into the XML unescaped, so entries must not hold characters such as &
    // or <. The elements written here include no related products, so methods built this way have
    // none.
    QString text = QStringLiteral("<content>");
    for (const auto& entry : entries) {
        text += QStringLiteral("<deliverymethod><type>%1</type><paymentmethods>").arg(entry.first);
        // An entry with an empty payment list still gets its paymentmethods element, just with
        // nothing inside; several rows below use this for a method without payments.
        for (const QString& payment : entry.second) {
            // value() returns an empty string for a missing part, so "DEBIT" alone would give
            // empty amount elements instead of failing. "DEBIT:1000:9000" becomes type DEBIT,
            // minimum 1000 and maximum 9000.
            const QStringList parts = payment.split(QLatin1Char(':'));
            text += QStringLiteral("<paymentmethod><type>%1</type><minimumamount>%2</minimumamount>"
                                   "<maximumamount>%3</maximumamount></paymentmethod>")
                        .arg(parts.value(0), parts.value(1), parts.value(2));
        }
        text += QStringLiteral("</paymentmethods></deliverymethod>");
    }
    return (text + QStringLiteral("</content>")).toUtf8();
}
} // namespace

// QtTest runs each private slot as a test and calls init() before every data row. The tests share
// files on disk and the static list KpDeliveryMethods::deliveries, so a test has to put its files
// in place before its first instance() call, which is when they are read.
class TestDeliveryMethods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readsBothFiles();
    // QtTest pairs a slot with its table by name: files_data() fills the rows and files() runs
    // once for each of them.
    void files_data();
    void files();

    void paymentWindows_data();
    void paymentWindows();
    void differentAddressAndCD_data();
    void differentAddressAndCD();
    void extremalLimits_data();
    void extremalLimits();

    void receiveWays_data();
    void receiveWays();
    void moreThanOnePayment_data();
    void moreThanOnePayment();
    void relatedProductsAndPrice();
    void refresh();
};

void TestDeliveryMethods::initTestCase()
{
    initEnvironment();
}

void TestDeliveryMethods::init()
{
    useApplicationConfig();
    // Drops the object left by the previous row, so that the next instance() call reads the files
    // again. Without this a row would see the methods of the row before it.
    KpDeliveryMethods::resetInstance();
    // Both fixtures are put back for every row because other tests overwrite or remove these two
    // files.
    installFixture(QStringLiteral("deliverymethods.xml"), QStringLiteral("deliverymethods.xml"));
    installFixture(QStringLiteral("deliverymethods_cd.xml"),
                   QStringLiteral("deliverymethods_cd.xml"));
}

void TestDeliveryMethods::readsBothFiles()
{
    // Called for its side effect: it fills the static list that the next line refers to.
    KpDeliveryMethods::instance();
    const QList<KpDeliveryMethod>& list = KpDeliveryMethods::deliveries;
    // Three methods from the main file, in file order, plus the one from the CD file.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).type, QStringLiteral("MAIL"));
    QCOMPARE(list.at(0).payments.size(), 3);
    QCOMPARE(list.at(0).payments.at(1).type, QStringLiteral("DEBIT"));
    QCOMPARE(list.at(0).payments.at(1).minimumAmount, 1000);
    QCOMPARE(list.at(0).relatedProducts, QStringList(QStringLiteral("9001")));
    QCOMPARE(list.at(1).type, QStringLiteral("OUTLET"));
    QVERIFY(list.at(1).relatedProducts.isEmpty());
    // A minimum that is no number reads as 0.
    QCOMPARE(list.at(2).payments.at(0).minimumAmount, 0);
    QCOMPARE(list.at(2).payments.at(0).maximumAmount, 20000);
    // The installed CD method comes last.
    QCOMPARE(list.at(3).type, QStringLiteral("CD"));
    QCOMPARE(list.at(3).relatedProducts, QStringList(QStringLiteral("9003")));
}

void TestDeliveryMethods::files_data()
{
    // Null and empty differ here: QByteArray() means that the file is absent, while a non-null
    // value is written out as it stands.
    QTest::addColumn<QByteArray>("main");   // null: no file
    QTest::addColumn<QByteArray>("cd");     // null: no file
    QTest::addColumn<QStringList>("types");

    // These documents carry a type and nothing else, so the rows also show that a method without
    // payments or related products is still read.
    const QByteArray cd = "<content><deliverymethod><type>CD</type></deliverymethod></content>";
    const QByteArray mail = "<content><deliverymethod><type>MAIL</type></deliverymethod></content>";
    // The CD method is only added to a main document that could be read. Without one the list
    // stays empty although the CD file is fine.
    QTest::newRow("no main file: nothing, not even CD") << QByteArray() << cd << QStringList();
    QTest::newRow("malformed main file") << QByteArray("<content><deliverymethod>") << cd
                                         << QStringList();
    QTest::newRow("no CD file") << mail << QByteArray() << QStringList({"MAIL"});
    // The reverse case: a broken CD file costs only the CD method, and the main file's methods
    // stay.
    QTest::newRow("malformed CD file") << mail << QByteArray("<content><deliv") << QStringList({"MAIL"});
    // The comment is the first child node of content, so the CD method has to be found as an
    // element and not simply taken as the first child.
    QTest::newRow("CD file with a leading comment")
        << mail << QByteArray("<content><!-- installed --><deliverymethod><type>CD</type>"
                              "</deliverymethod></content>")
        << QStringList({"MAIL", "CD"});
    // The CD method joins the nested content node, where the methods are read.
    QTest::newRow("nested content")
        << QByteArray("<masterdata><content><deliverymethod><type>OUTLET</type></deliverymethod>"
                      "</content></masterdata>")
        << cd << QStringList({"OUTLET", "CD"});
    // An empty but well-formed main file is enough for the CD method to be added, unlike the
    // missing and malformed ones above.
    QTest::newRow("bare root plus CD") << QByteArray("<content/>") << cd << QStringList({"CD"});
}

void TestDeliveryMethods::files()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, cd);
    QFETCH(QStringList, types);
    // The file has to be removed explicitly, since init() has just installed the fixture under
    // this name.
    if (main.isNull())
        removeConfigFile(QStringLiteral("deliverymethods.xml"));
    else
        writeConfigFile(QStringLiteral("deliverymethods.xml"), main);
    if (cd.isNull())
        removeConfigFile(QStringLiteral("deliverymethods_cd.xml"));
    else
        writeConfigFile(QStringLiteral("deliverymethods_cd.xml"), cd);

    // The first instance() call of the row, placed after the file changes so that it reads them.
    // The local name hides the helper methods() in this function.
    KpDeliveryMethods* methods = KpDeliveryMethods::instance();
    QStringList read;
    for (const KpDeliveryMethod& method : qAsConst(KpDeliveryMethods::deliveries))
        read << method.type;
    QCOMPARE(read, types);
    // The way is asked for in lower case while the list holds the type "CD"; both have to agree on
    // whether the CD method is present.
    QCOMPARE(methods->hasThisReceive(QStringLiteral("cd"), QString()), types.contains("CD"));
    // With an empty list the lookups must still answer: no payments, and a price of 0.
    if (types.isEmpty()) {
        QCOMPARE(methods->getPaymentsForDelivery(QStringLiteral("MAIL"), 100, false, false),
                 QStringList());
        QCOMPARE(methods->priceOf(KpDeliveryMethods::MAIL), 0);
    }
}

void TestDeliveryMethods::paymentWindows_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("debitAsDefault");
    QTest::addColumn<QStringList>("payments");

    // MAIL: INVOICE 0..5000, DEBIT from 1000, CREDITCARD always; second MAIL: PAYPAL ..20000.
    QTest::newRow("below 1000") << "MAIL" << 999 << false
                                << QStringList({"INVOICE", "CREDITCARD", "PAYPAL"});
    // The minimum is inclusive: DEBIT is missing at 999 and present at 1000.
    QTest::newRow("minimum reached at 1000") << "MAIL" << 1000 << false
                                             << QStringList({"INVOICE", "DEBIT", "CREDITCARD", "PAYPAL"});
    QTest::newRow("maximum 5000 included") << "MAIL" << 5000 << false
                                           << QStringList({"INVOICE", "DEBIT", "CREDITCARD", "PAYPAL"});
    // One above INVOICE's maximum of 5000, so INVOICE drops out and the rest stay.
    QTest::newRow("above 5000") << "MAIL" << 5001 << false
                                << QStringList({"DEBIT", "CREDITCARD", "PAYPAL"});
    // 20001 is past PAYPAL's 20000 as well. What remains has no upper limit.
    QTest::newRow("above every maximum") << "MAIL" << 20001 << false
                                         << QStringList({"DEBIT", "CREDITCARD"});
    QTest::newRow("zero amount") << "MAIL" << 0 << false
                                 << QStringList({"INVOICE", "CREDITCARD", "PAYPAL"});
    // -1 gives the same payments as 0, so INVOICE's minimum of 0 does not shut out negative
    // amounts.
    QTest::newRow("negative amount") << "MAIL" << -1 << false
                                     << QStringList({"INVOICE", "CREDITCARD", "PAYPAL"});
    QTest::newRow("outlet") << "OUTLET" << 123 << false << QStringList({"PICKUP"});
    // The lookup by type is case-sensitive, unlike hasThisReceive(), which also accepts "mail".
    QTest::newRow("type compared exactly") << "mail" << 123 << false << QStringList();
    // DEBIT comes from the debitAsDefault flag, not from the file: no method has the type POST.
    QTest::newRow("unknown type, DEBIT stands in") << "POST" << 123 << true
                                                   << QStringList({"DEBIT"});
}

void TestDeliveryMethods::paymentWindows()
{
    QFETCH(QString, type);
    QFETCH(int, amount);
    QFETCH(bool, debitAsDefault);
    QFETCH(QStringList, payments);
    // The third argument is false, meaning the same address, so the forbidden list plays no part
    // in these rows.
    QCOMPARE(KpDeliveryMethods::instance()->getPaymentsForDelivery(type, amount, false,
                                                                  debitAsDefault),
             payments);
}

void TestDeliveryMethods::differentAddressAndCD_data()
{
    QTest::addColumn<QString>("forbidden");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("different");
    QTest::addColumn<bool>("debitAsDefault");
    QTest::addColumn<QStringList>("payments");

    // At 2000 all four MAIL payments are within their windows, so whatever is missing was removed
    // by the forbidden list.
    QTest::newRow("forbidden INVOICE and DEBIT") << "INVOICE,DEBIT" << "MAIL" << 2000 << true
                                                 << false << QStringList({"CREDITCARD", "PAYPAL"});
    QTest::newRow("same address ignores the list") << "INVOICE,DEBIT" << "MAIL" << 2000 << false
                                                   << false
                                                   << QStringList({"INVOICE", "DEBIT", "CREDITCARD", "PAYPAL"});
    // Splitting at the comma leaves " DEBIT" with its space, which does not equal "DEBIT". Only
    // INVOICE is forbidden.
    QTest::newRow("parts are not trimmed") << "INVOICE, DEBIT" << "MAIL" << 2000 << true << false
                                           << QStringList({"DEBIT", "CREDITCARD", "PAYPAL"});
    QTest::newRow("empty parts left out") << ",,PAYPAL," << "MAIL" << 2000 << true << false
                                          << QStringList({"INVOICE", "DEBIT", "CREDITCARD"});
    // The forbidden list is empty and the address is the same, so neither can be the reason why
    // CREDITCARD is left out here.
    QTest::newRow("CD never offers CREDITCARD") << "" << "CD" << 500 << false << false
                                                << QStringList({"CASHINADVANCE"});
    QTest::newRow("everything forbidden, DEBIT stands in") << "PICKUP" << "OUTLET" << 5 << true
                                                           << true << QStringList({"DEBIT"});
    QTest::newRow("everything forbidden, no stand-in") << "PICKUP" << "OUTLET" << 5 << true
                                                       << false << QStringList();
}

void TestDeliveryMethods::differentAddressAndCD()
{
    QFETCH(QString, forbidden);
    QFETCH(QString, type);
    QFETCH(int, amount);
    QFETCH(bool, different);
    QFETCH(bool, debitAsDefault);
    QFETCH(QStringList, payments);
    // Called again after the plain call in init(), this time with the forbidden list of the row,
    // before any payment is looked up.
    useApplicationConfig(QStringLiteral("<forbidden_payment_methods_for_different_delivery_address>%1"
                                        "</forbidden_payment_methods_for_different_delivery_address>")
                             .arg(forbidden));
    QCOMPARE(KpDeliveryMethods::instance()->getPaymentsForDelivery(type, amount, different,
                                                                  debitAsDefault),
             payments);
}

void TestDeliveryMethods::extremalLimits_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("forbidden");
    QTest::addColumn<bool>("different");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");

    // The OUTLET limits lie outside the MAIL ones on both sides, so 10 or 100000 would show up in
    // the results if other types were counted.
    const QByteArray mail = methods({{"MAIL", {"INVOICE:2000:5000", "DEBIT:1000:9000"}},
                                     {"OUTLET", {"PICKUP:10:100000"}}});
    QTest::newRow("lowest minimum and highest maximum") << mail << "" << false << 1000 << 9000;
    // Without DEBIT only INVOICE's 2000 and 5000 are left.
    QTest::newRow("forbidden payments left out") << mail << "DEBIT" << true << 2000 << 5000;
    QTest::newRow("forbidden only with a different address") << mail << "DEBIT" << false << 1000 << 9000;
    // 99999 and 0 are the results when no payment counts. The lowest is then above the highest,
    // which no real window would give.
    QTest::newRow("no payment at all") << methods({{"MAIL", {}}}) << "" << false << 99999 << 0;
    QTest::newRow("no method of the type") << methods({{"OUTLET", {"PICKUP:5:6"}}}) << "" << false
                                           << 99999 << 0;
    // A minimum of 0 counts as a real lower limit and wins over 500, while a maximum of 0 is
    // passed over in favour of 700.
    QTest::newRow("minimum 0 gives 0") << methods({{"MAIL", {"A:0:0", "B:500:700"}}}) << "" << false
                                       << 0 << 700;
    // A maximum of 0 is not reported as unlimited: the highest limit stays 0, even below the
    // minimum of 5.
    QTest::newRow("maximum 0 never raises") << methods({{"MAIL", {"A:5:0"}}}) << "" << false << 5 << 0;
    // The result never rises above 99999, so a minimum of 150000 gives the same answer as no
    // payment at all.
    QTest::newRow("minimum above 99999 is capped") << methods({{"MAIL", {"A:150000:0"}}}) << ""
                                                   << false << 99999 << 0;
    // The limits are taken across both methods: 200 is the lower of 300 and 200, and 800 the
    // higher of 400 and 800.
    QTest::newRow("two MAIL methods both count")
        << methods({{"MAIL", {"A:300:400"}}, {"MAIL", {"B:200:800"}}}) << "" << false << 200 << 800;
}

void TestDeliveryMethods::extremalLimits()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, forbidden);
    QFETCH(bool, different);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    useApplicationConfig(QStringLiteral("<forbidden_payment_methods_for_different_delivery_address>%1"
                                        "</forbidden_payment_methods_for_different_delivery_address>")
                             .arg(forbidden));
    writeConfigFile(QStringLiteral("deliverymethods.xml"), document);
    // Keeps the installed CD method out, so that only the row's own document is searched.
    removeConfigFile(QStringLiteral("deliverymethods_cd.xml"));
    const KpDeliveryMethods* list = KpDeliveryMethods::instance();
    // The last argument picks the end: true asks for the lowest minimum, false for the highest
    // maximum.
    QCOMPARE(list->getPaymentsForDeliveryExtremalPriceLimit(QStringLiteral("MAIL"), different, true),
             lowest);
    QCOMPARE(list->getPaymentsForDeliveryExtremalPriceLimit(QStringLiteral("MAIL"), different, false),
             highest);
}

void TestDeliveryMethods::receiveWays_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("exists");
    QTest::newRow("outlet") << "outlet" << true;
    QTest::newRow("mail") << "mail" << true;
    QTest::newRow("cd") << "cd" << true;
    QTest::newRow("type text itself") << "OUTLET" << true;
    // The lower-case word and the type text both match, but the comparison is not case-insensitive
    // in general.
    QTest::newRow("other spelling") << "Outlet" << false;
    QTest::newRow("unknown") << "pigeon" << false;
}

void TestDeliveryMethods::receiveWays()
{
    QFETCH(QString, way);
    QFETCH(bool, exists);
    KpDeliveryMethods* list = KpDeliveryMethods::instance();
    // The second argument is an arbitrary text, and the answer must not depend on it.
    QCOMPARE(list->hasThisReceive(way, QStringLiteral("any channel")), exists);
    QVERIFY(!list->hasMoreThanOnePayment(QStringLiteral("CD")));
}

// The online wizard offers its choice page only when there is something to choose: more than
// one pair of an online way and a payment.
void TestDeliveryMethods::moreThanOnePayment_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("net");
    QTest::newRow("one way, one payment") << methods({{"MAIL", {"INVOICE:0:0"}}}) << false;
    QTest::newRow("outlet only, one payment") << methods({{"OUTLET", {"PICKUP:0:0"}}}) << false;
    QTest::newRow("one way, two payments") << methods({{"MAIL", {"INVOICE:0:0", "DEBIT:0:0"}}}) << true;
    // Pairs are added up over the ways: one for MAIL and one for OUTLET make two, although neither
    // way offers a choice by itself.
    QTest::newRow("two ways, one payment each")
        << methods({{"MAIL", {"INVOICE:0:0"}}, {"OUTLET", {"PICKUP:0:0"}}}) << true;
    // Three pairs in all, but two belong to CD, which leaves one for an online order.
    QTest::newRow("CD payments do not count for online orders")
        << methods({{"MAIL", {"INVOICE:0:0"}}, {"CD", {"CHEQUE:0:0", "INVOICE:0:0"}}}) << false;
    QTest::newRow("no payment at all") << methods({{"MAIL", {}}}) << false;
}

void TestDeliveryMethods::moreThanOnePayment()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, net);
    writeConfigFile(QStringLiteral("deliverymethods.xml"), document);
    removeConfigFile(QStringLiteral("deliverymethods_cd.xml"));
    KpDeliveryMethods* list = KpDeliveryMethods::instance();
    QCOMPARE(list->hasMoreThanOnePayment(QStringLiteral("net")), net);
    // Holds for every row, even the one whose CD method has two payments.
    QVERIFY(!list->hasMoreThanOnePayment(QStringLiteral("CD")));
}

void TestDeliveryMethods::relatedProductsAndPrice()
{
    // The last number of each product is its price, which priceOf() has to find by way of the
    // related product numbers. 1001 is related to none of the delivery types asked for here.
    readCatalogue({product(QStringLiteral("1001"), QStringLiteral("10x15"), 1, 19),
                   product(QStringLiteral("9001"), QStringLiteral("Postage"), 2, 395),
                   product(QStringLiteral("9002"), QStringLiteral("Packing"), 3, 100),
                   product(QStringLiteral("9003"), QStringLiteral("CD handling"), 4, 250)});
    KpDeliveryMethods* list = KpDeliveryMethods::instance();
    // Two MAIL methods: the last one counts; 7777 is not in the catalogue and adds nothing.
    QCOMPARE(list->relatedProducts(KpDeliveryMethods::MAIL),
             QStringList({QStringLiteral("9002"), QStringLiteral("7777")}));
    // 100 for 9002 and nothing for 7777. The 395 of 9001 belongs to the first MAIL method and is
    // not added.
    QCOMPARE(list->priceOf(KpDeliveryMethods::MAIL), 100);
    QCOMPARE(list->relatedProducts(KpDeliveryMethods::OUTLET), QStringList());
    // A type without related products costs nothing.
    QCOMPARE(list->priceOf(KpDeliveryMethods::OUTLET), 0);
    QCOMPARE(list->priceOf(KpDeliveryMethods::CD), 250);
}

void TestDeliveryMethods::refresh()
{
    // The list is loaded from the fixtures before the file changes, so the new content can only
    // appear through updateViaNet().
    KpDeliveryMethods* list = KpDeliveryMethods::instance();
    writeConfigFile(QStringLiteral("deliverymethods.xml"),
                    methods({{"OUTLET", {"PICKUP:0:0"}}}));

    // The flag given to FakeNetworking decides whether the update succeeds.
    FakeNetworking refused(false);
    QVERIFY(!list->updateViaNet(&refused));
    // A failed update leaves the old four methods in place, although the file on disk is already
    // different.
    QCOMPARE(KpDeliveryMethods::deliveries.size(), 4);

    FakeNetworking accepted(true);
    QVERIFY(list->updateViaNet(&accepted));
    // OUTLET from the new main file plus the CD method, whose file is still installed. The same
    // object is used on, so the pointer has to stay valid across the update.
    QCOMPARE(KpDeliveryMethods::deliveries.size(), 2);
    QVERIFY(!list->hasThisReceive(QStringLiteral("mail"), QString()));
    QVERIFY(list->hasThisReceive(QStringLiteral("cd"), QString()));
}

// Generates main(). The moc output has to be included below it because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TestDeliveryMethods)
#include "tst_deliverymethods.moc"
