// The order document: whole documents against golden files, the rules of each section, the
// refusals and the log redaction.
#include <QtTest>

#include <QtCore/QScopeGuard>
#include <QtXml/QDomDocument>

#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpMessageBox.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "OrderXmlTestSupport.h"

using namespace OrderXmlTest;

namespace {

typedef QMap<QString, QString> Fields;

Fields fieldsOf(const QString& text)
{
    Fields fields;
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        fields.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return fields;
}

void fill(KpCustomer* customer, const Fields& fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        customer->set(it.key(), it.value());
}

const Fields anna = {
    { "userid", "10042" },
    { "username", "anna.k" },
    { "password", "Geheim!2011" },
    { "salutation", "Frau" },
    { "firstname", "Anna" },
    { "lastname", "Köhler" },
    { "street", "Lindenweg 5" },
    { "zip", "50667" },
    { "city", "Köln" },
    { "country", "Deutschland" },
    { "email", "anna@example.org" },
    { "phone", "0221 123456" },
    { "cellularphone", "0170 1234567" },
    { "cardowner", "Anna Köhler" },
    { "cardnumber", "4111111111111111" },
    { "cardtype", "Mastercard" },
    { "validuntil", "5/2014" },
    { "cvn", "737" },
    { "accountowner", "Anna Köhler" },
    { "account", "1234567890" },
    { "bankleitzahl", "37040044" },
    { "bankname", "Commerzbank Köln" },
};

// Captures every message of the process while alive.
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        myPrevious = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(myPrevious); }
    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines() << message;
    }
    QtMessageHandler myPrevious;
};

} // namespace

class TestOrderDocument : public QObject
{
    Q_OBJECT

private:
    TestPlugin plugin;

    // Anna's order by mail, paid by card: three print lines of two pictures, one of them
    // cropped, two notes and a voucher.
    void fillPictureCart(TestCart& cart)
    {
        fill(cart.customer(), anna);
        cart.setPayment(KpOrder::CREDITCARD);
        cart.setReceiveHow(KpDeliveryMethods::MAIL);
        cart.setOrderName(QStringLiteral("Sommerurlaub"));
        cart.setOptimize(true);
        cart.setNoteText(QStringLiteral("shipment"), QStringLiteral("Bitte beim Nachbarn abgeben"));
        cart.setNoteText(QStringLiteral("general"), QStringLiteral("Danke & Gruß <Anna>"));
        cart.setVoucher(7, QStringLiteral("SUMMER11"));
        cart.setVoucher(2, QStringLiteral(" AB 12 "));
        const KpImagePtr beach = picture(QStringLiteral("beach.jpg"));
        const KpImagePtr tower = picture(QStringLiteral("tower.jpg"));
        cart.addLine(beach, QStringLiteral("Print 10x15"), 2);
        cart.addLine(beach, QStringLiteral("Print 13x18"), 1);
        KpOrderItem* cropped = cart.addLine(tower, QStringLiteral("Print 10x15"), 1);
        QVERIFY(cropped);
        cropped->setCropRect(KpCropRect(6, 4, 30, 20));
        QVERIFY(cropped->needsCrop());
    }

    QString build(KpOrder* cart, KpOrderVARNXMLBuilder* builder = nullptr)
    {
        if (builder)
            return builder->buildAll();
        TestBuilder local(cart, &plugin);
        return local.buildAll();
    }

    QDomElement orderOf(const QString& text)
    {
        return parse(text).documentElement().firstChildElement(QStringLiteral("order"));
    }

    void compareGolden(const QString& text, const QString& name)
    {
        QString difference;
        QVERIFY2(matchesGolden(text, name, &difference), qPrintable(name + QLatin1String(": ")
                                                                    + difference));
    }

private slots:
    void initTestCase()
    {
        initEnvironment();
        plugin.files.insert(QStringLiteral("201"),
                            { TestPlugin::file(QStringLiteral("book_cover.pdf"),
                                               QStringLiteral("cover")),
                              TestPlugin::file(QStringLiteral("book_content.pdf"),
                                               QStringLiteral("content")) });
    }

    void init()
    {
        resetPictures();
        KpConfig::instance()->setOptimization(false); // new carts start from this setting
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    }

    // --- whole documents ------------------------------------------------------------------

    void pictureOrderByMailPaidByCard()
    {
        TestCart cart;
        fillPictureCart(cart);
        const QString text = build(&cart);
        QVERIFY(!text.isEmpty());
        compareGolden(text, QStringLiteral("picture_mail_card.xml"));
    }

    void paymentDocumentOfTheAuthorisation()
    {
        TestCart cart;
        fillPictureCart(cart);
        TestBuilder builder(&cart, &plugin);
        const QString payment = builder.buildPayment();
        compareGolden(payment, QStringLiteral("payment_card.xml"));

        // The content of the section of the order document, plus the card number and the
        // card check number, which the order document carries empty.
        const QDomElement inOrder = orderOf(builder.buildAll()).firstChildElement(
            QStringLiteral("payment"));
        QDomDocument alone = parse(payment);
        QCOMPARE(alone.documentElement().tagName(), QStringLiteral("payment"));
        const QDomElement card = elementAt(alone.documentElement(), QStringLiteral("details/creditcard"));
        for (const char* secret : { "cardnumber", "cvn" }) {
            QDomElement element = card.firstChildElement(QLatin1String(secret));
            QVERIFY(!element.text().isEmpty());
            while (element.hasChildNodes())
                element.removeChild(element.firstChild());
        }
        QCOMPARE(serialised(alone.documentElement()), serialised(inOrder));
        QVERIFY(payment.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    }

    // The order document also goes with every cost question and onto the CD: the card number
    // and the card check number stand only in the payment document of the authorisation.
    void cardSecretsOnlyInThePaymentDocument()
    {
        TestCart cart;
        fillPictureCart(cart);
        cart.setPayment(KpOrder::CREDITCARD);
        TestBuilder builder(&cart, &plugin);
        const QString before = builder.buildAll();
        const QString payment = builder.buildPayment();
        const QString after = builder.buildAll(); // the same writer afterwards
        QVERIFY(!before.isEmpty());
        for (const QString& order : { before, after }) {
            QVERIFY(!order.contains(QLatin1String("4111111111111111")));
            QVERIFY(!order.contains(QLatin1String("737")));
            const QDomElement card =
                elementAt(orderOf(order), QStringLiteral("payment/details/creditcard"));
            QCOMPARE(childNames(card), QStringList({ "cardowner", "cardnumber", "cardtype",
                                                     "validuntil", "cvn" }));
            QCOMPARE(textAt(card, QStringLiteral("cardnumber")), QString());
            QCOMPARE(textAt(card, QStringLiteral("cvn")), QString());
            QCOMPARE(textAt(card, QStringLiteral("cardowner")), QStringLiteral("Anna Köhler"));
        }
        const QDomElement card =
            elementAt(parse(payment).documentElement(), QStringLiteral("details/creditcard"));
        QCOMPARE(textAt(card, QStringLiteral("cardnumber")), QStringLiteral("4111111111111111"));
        QCOMPARE(textAt(card, QStringLiteral("cvn")), QStringLiteral("737"));
    }

    void paymentDocumentOfEachKind_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("golden");
        QTest::newRow("pickup") << 0 << "payment_pickup.xml";
        QTest::newRow("debit") << 2 << "payment_debit.xml";
        QTest::newRow("invoice") << 3 << "payment_invoice.xml";
        QTest::newRow("cash on delivery") << 4 << "payment_cod.xml";
        QTest::newRow("paypal") << 5 << "payment_paypal.xml";
        QTest::newRow("cheque") << 6 << "payment_cheque.xml";
        QTest::newRow("cash in advance") << 7 << "payment_cashinadvance.xml";
    }

    void paymentDocumentOfEachKind()
    {
        QFETCH(int, method);
        QFETCH(QString, golden);
        TestCart cart;
        fill(cart.customer(), anna);
        cart.setPayment(KpOrder::Payment(method));
        cart.paypalToken = QStringLiteral("7XK21934AB");
        TestBuilder builder(&cart, &plugin);
        compareGolden(builder.buildPayment(), golden);
    }

    void complexLinesDebitToAnotherAddress()
    {
        TestCart cart;
        fill(cart.customer(), anna);
        fill(cart.deliveryAddress(), fieldsOf(QStringLiteral(
            "salutation=Herr;firstname=Ben;lastname=Köhler;street=Ringstraße 1;zip=1010;"
            "city=Wien;country=Österreich;email=ben@example.org")));
        cart.setDifferentDeliveryAddress(true);
        cart.setPayment(KpOrder::DEBIT);
        cart.setReceiveHow(KpDeliveryMethods::MAIL);
        cart.setOrderName(QStringLiteral("Fotobuch"));
        cart.setVARNID(QStringLiteral("880011"));
        cart.setTotalRebate(300, false);
        // The order-level line stands first in the cart and is written last.
        QVERIFY(cart.addLine(KpImagePtr(), QStringLiteral("Picture CD"), 1));
        KpOrderItem* book = cart.addLine(KpImagePtr(), QStringLiteral("Photo book"), 1);
        QVERIFY(book && book->container());
        QVERIFY(cart.addLine(picture(QStringLiteral("beach.jpg")), QStringLiteral("Print 10x15"), 3));
        QVERIFY(cart.addLine(KpImagePtr(), QStringLiteral("Photo book"), 2));

        TestBuilder builder(&cart, &plugin);
        plugin.calls.clear();
        const QString text = builder.buildAll();
        QVERIFY2(!text.isEmpty(), qPrintable(builder.errorText()));
        compareGolden(text, QStringLiteral("complex_debit_otheraddress.xml"));
        QCOMPARE(builder.pluginRequests,
                 QStringList() << QStringLiteral("testfun/1") << QStringLiteral("testfun/1"));
        QCOMPARE(plugin.calls.first(), QStringLiteral("201|") + book->container()->path());
    }

    void cdOrderForAStoreByInvoiceWithNonAsciiTexts()
    {
        TestCart cart;
        fill(cart.customer(), fieldsOf(QStringLiteral(
            "salutation=Herr;firstname=Jürgen;lastname=Größe-Ærøskøbing;company=Bäckerei Größe;"
            "company2=Filiale Süd;pobox=Postfach 12 34;street=Straße des 17. Juni 3;zip=8001;"
            "city=Zürich;suburb=Altstadt;country=Schweiz;email=jg@example.ch;phone=+41 44 000")));
        cart.setPayment(KpOrder::INVOICE);
        cart.setReceiveHow(KpDeliveryMethods::CD);
        cart.setStore(QStringLiteral("50667 Köln, Foto Müller, Hohe Straße 12"));
        cart.setOrderName(QStringLiteral("Grüße aus Zürich – 東京"));
        cart.setNoteText(QStringLiteral("production"), QStringLiteral("Matt, bitte & danke"));
        QVERIFY(cart.addLine(picture(QStringLiteral("Ölberg Ärger.jpg")),
                             QStringLiteral("Print 13x18"), 4));

        const QString text = build(&cart);
        QVERIFY(!text.isEmpty());
        compareGolden(text, QStringLiteral("cd_store_invoice.xml"));
    }

    void storePickUpWithWebAlbum()
    {
        TestCart cart;
        fill(cart.customer(), fieldsOf(QStringLiteral(
            "username=anna.k;firstname=Anna;lastname=Köhler;street=Lindenweg 5;zip=50667;"
            "city=Köln;country=Deutschland")));
        cart.setPayment(KpOrder::PICKUP);
        cart.setReceiveHow(KpDeliveryMethods::OUTLET);
        cart.setStore(QStringLiteral("53111 Bonn, Bild & Rahmen, Markt 3"));
        cart.setOrderName(QStringLiteral("Abholung"));
        cart.setWebAlbum(true, QStringLiteral("Urlaub 2011"), QStringLiteral("anna.web"),
                         QStringLiteral("Web&Pass<1>"));
        QVERIFY(cart.addLine(KpImagePtr(), QStringLiteral("Gift wrap"), 1));
        QVERIFY(cart.addLine(picture(QStringLiteral("tower.jpg")), QStringLiteral("Print 10x15"), 5));

        const QString text = build(&cart);
        QVERIFY(!text.isEmpty());
        compareGolden(text, QStringLiteral("pickup_webalbum.xml"));
    }

    void textFormAndInjectedValues()
    {
        TestCart cart;
        cart.setOrderName(QStringLiteral("x"));
        TestBuilder builder(&cart, &plugin);
        builder.setNamespaceURI(QStringLiteral("http://lab.example/varn_order_xml"));
        builder.setCreationTime(QStringLiteral("2020-01-02T03:04:05"));
        const QString text = builder.buildAll();
        QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                              "<varn_order_xml xmlns=\"http://lab.example/"
                                              "varn_order_xml\">\n <protocol_version>\n  <ID>")));
        const QDomElement root = parse(text).documentElement();
        QCOMPARE(textAt(root, QStringLiteral("received/node/received_timestamp")),
                 QStringLiteral("2020-01-02T03:04:05"));
        QCOMPARE(textAt(root, QStringLiteral("order/properties/created_timestamp")),
                 QStringLiteral("2020-01-02T03:04:05"));
        // A second document of the same writer carries the same time.
        QCOMPARE(textAt(parse(builder.buildAll()).documentElement(),
                        QStringLiteral("order/properties/created_timestamp")),
                 QStringLiteral("2020-01-02T03:04:05"));

        // Without injection: the local time of construction, without fraction or zone.
        KpOrderVARNXMLBuilder plain(&cart);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                    .match(plain.creationTime())
                    .hasMatch());
        QCOMPARE(plain.namespaceURI(), KpOrderVARNXMLBuilder::defaultNamespaceURI());
    }

    void headerOfAnOrderWithoutOptionalSections()
    {
        TestCart cart;
        cart.setOrderName(QStringLiteral("plain"));
        cart.setOptimize(false);
        const QDomElement order = orderOf(build(&cart));
        QCOMPARE(childNames(order),
                 QStringList({ "properties", "vendor", "buyer", "payment", "deliveries",
                               "attributes", "order_lines", "files", "price" }));
        QCOMPARE(childNames(order.firstChildElement(QStringLiteral("attributes"))),
                 QStringList({ "optimize" }));
        QCOMPARE(textAt(order, QStringLiteral("attributes/optimize")), QStringLiteral("0"));
        QCOMPARE(textAt(order, QStringLiteral("properties/order_id")), QString());
        QVERIFY(!elementAt(order, QStringLiteral("properties/order_id")).isNull());
        QCOMPARE(textAt(order, QStringLiteral("properties/inputchannel")), QStringLiteral("online"));
    }

    void configurationDrivenSections_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // "-" : no such element

        QTest::newRow("no partner") << QString() << "order/partner" << "-";
        QTest::newRow("partner") << "<partnerid>P-77</partnerid>" << "order/partner/ID" << "P-77";
        QTest::newRow("partner label") << "<partnerid>P-77</partnerid>" << "order/partner/name" << "";
        QTest::newRow("icc off") << "<icc>false</icc>" << "order/attributes/icc" << "-";
        QTest::newRow("icc on") << "<icc> TRUE </icc>" << "order/attributes/icc" << "1";
        QTest::newRow("vendor key account latin-1")
            << "<keyaccount>Łódź-1</keyaccount>" << "order/vendor/keyaccount/ID" << "?ód?-1";
        QTest::newRow("received vendor latin-1")
            << "<keyaccountcustomer>Käse€</keyaccountcustomer>"
            << "received/node/vendor/customer/ID" << "Käse?";
        QTest::newRow("language as configured") << QString() << "order/vendor/language" << "de";
        QTest::newRow("country of the user settings") << QString() << "order/vendor/country" << "DE";
        QTest::newRow("empty distribution") << "<distribution></distribution>"
                                            << "received/node/program/distribution/ID" << "";
        QTest::newRow("platform from the configuration")
            << "<orderdocument_platform_id>mac</orderdocument_platform_id>"
            << "received/node/program/platform/ID" << "mac";
        QTest::newRow("password placeholder from the configuration")
            << "<orderdocument_password_placeholder>Xy</orderdocument_password_placeholder>"
            << "order/buyer/account/password/password_clear" << "Xy";
        QTest::newRow("default password placeholder")
            << QString() << "order/buyer/account/password/password_clear" << "Vb4Ht8Ln3";
    }

    void configurationDrivenSections()
    {
        QFETCH(QString, config);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        useApplicationConfig(config);
        TestCart cart;
        cart.customer()->set(QStringLiteral("username"), QStringLiteral("anna.k"));
        KpOrderVARNXMLBuilder builder(&cart); // platform as configured
        const QDomElement root = parse(builder.buildAll()).documentElement();
        useApplicationConfig();
        const QDomElement element = elementAt(root, path);
        if (expected == QLatin1String("-")) {
            QVERIFY(element.isNull());
        } else {
            QVERIFY2(!element.isNull(), qPrintable(path));
            QCOMPARE(element.text(), expected);
        }
    }

    void headerValues()
    {
        TestCart cart;
        const QDomElement root = parse(build(&cart)).documentElement();
        QCOMPARE(textAt(root, QStringLiteral("protocol_version/ID")), QStringLiteral("02010200"));
        QVERIFY(textAt(root, QStringLiteral("protocol_version/name"))
                    .startsWith(QLatin1String("$Id: KpOrderVARNXMLBuilder 8638 2011-08-04 14:38:35Z ")));
        QCOMPARE(textAt(root, QStringLiteral("received/node/program/protocol_version/ID")),
                 QStringLiteral("02010000"));
        QCOMPARE(textAt(root, QStringLiteral("received/node/program/version/ID")),
                 QStringLiteral("04090601"));
        QCOMPARE(textAt(root, QStringLiteral("received/node/program/client/name")),
                 QStringLiteral("Lumora"));
        QCOMPARE(textAt(root, QStringLiteral("received/node/transfer_type/ID")), QStringLiteral("file"));
        QCOMPARE(textAt(root, QStringLiteral("received/node/program/platform/ID")),
                 QStringLiteral("linux"));
    }

    void notes_data()
    {
        QTest::addColumn<QStringList>("notes"); // name=text
        QTest::addColumn<QStringList>("expected"); // children of notes; empty: no notes element
        QTest::addColumn<bool>("debugLine");

        QTest::newRow("none") << QStringList() << QStringList() << false;
        QTest::newRow("only an unknown note") << QStringList({ "gift=for mum" }) << QStringList() << true;
        QTest::newRow("alphabetical order") << QStringList({ "shipment=a", "general=b" })
                                            << QStringList({ "general", "shipment" }) << false;
        QTest::newRow("known names are case-sensitive")
            << QStringList({ "General=x", "production=y" }) << QStringList({ "production" }) << true;
        QTest::newRow("hash leaves the note out")
            << QStringList({ "general=#", "shipment=#1" }) << QStringList({ "shipment" }) << false;
    }

    void notes()
    {
        QFETCH(QStringList, notes);
        QFETCH(QStringList, expected);
        QFETCH(bool, debugLine);
        TestCart cart;
        for (const QString& note : notes)
            cart.setNoteText(note.section(QLatin1Char('='), 0, 0), note.section(QLatin1Char('='), 1));
        QString text;
        QString log;
        {
            LogCapture capture;
            text = build(&cart);
            log = capture.text();
        }
        const QDomElement element = orderOf(text).firstChildElement(QStringLiteral("notes"));
        if (expected.isEmpty())
            QVERIFY(element.isNull());
        else
            QCOMPARE(childNames(element), expected);
        QCOMPARE(log.contains(QLatin1String("KpOrderVARNXMLBuilder::buildNotes -- unknown note name: ")),
                 debugLine);
    }

    // Pasted texts with characters XML 1.0 cannot carry: the document still parses and keeps
    // everything else of the text.
    void charactersXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("field"); // note:<name> or a customer field
        QTest::addColumn<QString>("path");
        const QString noteName = QStringLiteral("note:general");
        QTest::newRow("note") << noteName << "notes/general";
        QTest::newRow("first name") << "firstname" << "buyer/firstname";
        QTest::newRow("last name") << "lastname" << "buyer/lastname";
        QTest::newRow("street") << "street" << "buyer/street";
        QTest::newRow("city") << "city" << "buyer/city";
        QTest::newRow("e-mail") << "email" << "buyer/email";
    }

    void charactersXmlCannotCarry()
    {
        QFETCH(QString, field);
        QFETCH(QString, path);
        const QString typed = QStringLiteral("A") + QChar(0x000B) + QStringLiteral("b")
                              + QChar(0x0001) + QStringLiteral("c") + QChar(0xFFFE)
                              + QChar(0xD800) + QStringLiteral("d\tKöln ")
                              + QString::fromUtf8("\xF0\x9F\x98\x80"); // an emoji stays
        const QString kept = QStringLiteral("Abcd\tKöln ") + QString::fromUtf8("\xF0\x9F\x98\x80");
        TestCart cart;
        if (field.startsWith(QLatin1String("note:")))
            cart.setNoteText(field.mid(5), typed);
        else
            cart.customer()->set(field, typed);
        const QString text = build(&cart);
        QVERIFY(!text.isEmpty());
        QDomDocument document;
        const auto parsed = document.setContent(text);
        QVERIFY2(bool(parsed), "the order document does not parse");
        QCOMPARE(textAt(document.documentElement().firstChildElement(QStringLiteral("order")), path),
                 kept);
    }

    // --- buyer and address records ----------------------------------------------------------

    void addressRecord_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");

        const QStringList base = { "title", "firstname", "lastname", "company1", "company2",
                                   "street", "zip", "city", "country", "email", "phone", "mobile" };
        QTest::newRow("guest begins with title") << "firstname=A" << base << "firstname" << "A";
        QTest::newRow("login without customer number")
            << "username=anna" << (QStringList({ "account" }) + base) << "account/login" << "anna";
        QTest::newRow("placeholder whatever the password")
            << "username=anna;password=" << (QStringList({ "account" }) + base)
            << "account/password/password_clear" << "Vb4Ht8Ln3";
        QTest::newRow("customer number and login")
            << "userid=77;username=anna" << (QStringList({ "user", "account" }) + base)
            << "user/ID" << "77";
        QTest::newRow("post box and suburb")
            << "pobox=PF 1;suburb=Nord"
            << QStringList({ "title", "firstname", "lastname", "company1", "company2", "pobox",
                             "street", "zip", "city", "suburb", "country", "email", "phone",
                             "mobile" })
            << "suburb" << "Nord";
        QTest::newRow("empty street still written") << "street=" << base << "street" << "";
        QTest::newRow("unknown country") << "country=Atlantis" << base << "country" << "";
        QTest::newRow("country as ISO code") << "country=Österreich" << base << "country" << "AT";
        QTest::newRow("hash drops title") << "salutation=#" << base.mid(1) << "firstname" << "";
        QTest::newRow("hash-one kept") << "salutation=#1" << base << "title" << "#1";
        QTest::newRow("blank-hash kept") << "salutation= #" << base << "title" << " #";
        QTest::newRow("mobile from cellular phone") << "cellularphone=0170" << base << "mobile" << "0170";
        QTest::newRow("company") << "company=ACME;company2=Lab" << base << "company2" << "Lab";
    }

    void addressRecord()
    {
        QFETCH(QString, fields);
        QFETCH(QStringList, children);
        QFETCH(QString, path);
        QFETCH(QString, value);
        TestCart cart;
        fill(cart.customer(), fieldsOf(fields));
        const QDomElement buyer = orderOf(build(&cart)).firstChildElement(QStringLiteral("buyer"));
        QCOMPARE(childNames(buyer), children);
        QCOMPARE(textAt(buyer, path), value);
    }

    // --- payment -------------------------------------------------------------------------------

    void payment_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("methodText"); // "-": no method element
        QTest::addColumn<QStringList>("details"); // children of details/<first>; empty: none

        QTest::newRow("pickup") << 0 << "pickup" << QStringList();
        QTest::newRow("card") << 1 << "creditcard"
                              << QStringList({ "creditcard", "cardowner", "cardnumber", "cardtype",
                                               "validuntil", "cvn" });
        QTest::newRow("debit") << 2 << "debit"
                               << QStringList({ "debit", "accountowner", "accountnumber",
                                                "bankcode", "bankname", "bankcountry" });
        QTest::newRow("invoice") << 3 << "invoice" << QStringList({ "invoice", "recipient" });
        QTest::newRow("cash on delivery") << 4 << "cod" << QStringList();
        QTest::newRow("paypal before the start") << 5 << "paypal" << QStringList({ "paypal" });
        QTest::newRow("cheque") << 6 << "cheque" << QStringList();
        QTest::newRow("cash in advance") << 7 << "cashinadvance" << QStringList();
        QTest::newRow("unknown") << 8 << "-" << QStringList();
        QTest::newRow("invalid") << -1 << "-" << QStringList();
    }

    void payment()
    {
        QFETCH(int, method);
        QFETCH(QString, methodText);
        QFETCH(QStringList, details);
        TestCart cart;
        fill(cart.customer(), anna);
        cart.setPayment(KpOrder::Payment(method));
        const QDomElement payment = orderOf(build(&cart)).firstChildElement(QStringLiteral("payment"));
        QVERIFY(!payment.isNull());
        if (methodText == QLatin1String("-")) {
            QVERIFY(!payment.hasChildNodes());
            return;
        }
        QCOMPARE(textAt(payment, QStringLiteral("method")), methodText);
        if (details.isEmpty()) {
            QCOMPARE(childNames(payment), QStringList({ "method" }));
            return;
        }
        QCOMPARE(childNames(payment), QStringList({ "method", "details" }));
        const QDomElement detail = elementAt(payment, QStringLiteral("details/") + details.first());
        QCOMPARE(childNames(payment.firstChildElement()
                                .nextSiblingElement()),
                 QStringList({ details.first() }));
        QCOMPARE(childNames(detail), details.mid(1));
    }

    void paymentValues()
    {
        TestCart cart;
        fill(cart.customer(), anna);
        cart.customer()->set(QStringLiteral("country"), QStringLiteral("Österreich"));
        cart.setPayment(KpOrder::DEBIT);
        QDomElement debit = elementAt(orderOf(build(&cart)), QStringLiteral("payment/details/debit"));
        QCOMPARE(textAt(debit, QStringLiteral("accountnumber")), QStringLiteral("1234567890"));
        QCOMPARE(textAt(debit, QStringLiteral("bankcode")), QStringLiteral("37040044"));
        // The country chosen in the user settings, not the record's.
        QCOMPARE(textAt(debit, QStringLiteral("bankcountry")), QStringLiteral("DE"));

        cart.setPayment(KpOrder::CREDITCARD);
        QDomElement card = elementAt(orderOf(build(&cart)), QStringLiteral("payment/details/creditcard"));
        QCOMPARE(textAt(card, QStringLiteral("cardtype")), QStringLiteral("MAST"));
        QCOMPARE(textAt(card, QStringLiteral("cardnumber")), QString());
        // A card type the table does not know is not sent under another brand.
        cart.customer()->set(QStringLiteral("cardtype"), QStringLiteral("Diners"));
        card = elementAt(orderOf(build(&cart)), QStringLiteral("payment/details/creditcard"));
        QCOMPARE(textAt(card, QStringLiteral("cardtype")), QString());

        cart.setPayment(KpOrder::PAYPAL);
        cart.paypalToken = QStringLiteral("7XK21934AB");
        const QDomElement paypal =
            elementAt(orderOf(build(&cart)), QStringLiteral("payment/details/paypal"));
        QCOMPARE(childNames(paypal), QStringList({ "token" }));
        QCOMPARE(textAt(paypal, QStringLiteral("token")), QStringLiteral("7XK21934AB"));

        cart.setPayment(KpOrder::INVOICE);
        const QDomElement recipient =
            elementAt(orderOf(build(&cart)), QStringLiteral("payment/details/invoice/recipient"));
        QCOMPARE(textAt(recipient, QStringLiteral("lastname")), QStringLiteral("Köhler"));
        QCOMPARE(textAt(recipient, QStringLiteral("country")), QStringLiteral("AT"));
    }

    void validUntil_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("two-digit month") << "12/2014" << "12" << "14";
        QTest::newRow("one-digit month") << "5/2014" << "5" << "14";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("no slash") << "0514" << "0514" << "14";
        QTest::newRow("short year") << "5/14" << "5" << "";
    }

    void validUntil()
    {
        QFETCH(QString, text);
        QFETCH(QString, month);
        QFETCH(QString, year);
        TestCart cart;
        cart.customer()->set(QStringLiteral("validuntil"), text);
        cart.setPayment(KpOrder::CREDITCARD);
        const QDomElement valid = elementAt(orderOf(build(&cart)),
                                            QStringLiteral("payment/details/creditcard/validuntil"));
        QCOMPARE(childNames(valid), QStringList({ "month", "year" }));
        QCOMPARE(textAt(valid, QStringLiteral("month")), month);
        QCOMPARE(textAt(valid, QStringLiteral("year")), year);
    }

    // --- deliveries ------------------------------------------------------------------------------

    void deliveries_data()
    {
        QTest::addColumn<int>("receive");
        QTest::addColumn<bool>("different");
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("webAlbum");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("deliveries");

        QTest::newRow("mail to the buyer") << 0 << false << QString() << false
                                           << "delivery/mail/recipient/lastname" << "Köhler" << 1;
        QTest::newRow("mail to an empty other address")
            << 0 << true << QString() << false << "delivery/mail/recipient/lastname" << "" << 1;
        QTest::newRow("outlet of a known store")
            << 1 << false << "53111 Bonn, Bild & Rahmen, Markt 3" << false
            << "delivery/outlet/outlet/ID" << "7002" << 1;
        QTest::newRow("outlet of an unknown store")
            << 1 << false << "nowhere" << false << "delivery/outlet/outlet/ID" << "0" << 1;
        QTest::newRow("CD in the outlet form")
            << 2 << false << "50667 Köln, Foto Müller, Hohe Straße 12" << false
            << "delivery/outlet/outlet/ID" << "7001" << 1;
        QTest::newRow("web album second") << 0 << false << QString() << true
                                          << "delivery/mail/recipient/firstname" << "Anna" << 2;
    }

    void deliveries()
    {
        QFETCH(int, receive);
        QFETCH(bool, different);
        QFETCH(QString, store);
        QFETCH(bool, webAlbum);
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(int, deliveries);
        TestCart cart;
        fill(cart.customer(), anna);
        cart.setReceiveHow(KpDeliveryMethods::TransferType(receive));
        cart.setDifferentDeliveryAddress(different);
        cart.setStore(store);
        cart.setWebAlbum(webAlbum, QStringLiteral("Album"), QStringLiteral("login"),
                         QStringLiteral("pw 1"));
        const QDomElement order = orderOf(build(&cart));
        const QDomElement element = order.firstChildElement(QStringLiteral("deliveries"));
        QCOMPARE(childNames(element), QStringList(deliveries, QStringLiteral("delivery")));
        QVERIFY2(!elementAt(element, path).isNull(), qPrintable(path));
        QCOMPARE(textAt(element, path), value);
        if (receive == 0 && !different) {
            // The recipient is the buyer's record.
            QDomElement recipient = elementAt(element, QStringLiteral("delivery/mail/recipient"));
            QDomElement buyer = order.firstChildElement(QStringLiteral("buyer"));
            QCOMPARE(childNames(recipient), childNames(buyer));
            QString inner = serialised(recipient);
            QString buyerInner = serialised(buyer);
            QCOMPARE(inner.mid(11, inner.size() - 23), buyerInner.mid(7, buyerInner.size() - 15));
        }
        if (different)
            QCOMPARE(childNames(elementAt(element, QStringLiteral("delivery/mail/recipient"))).first(),
                     QStringLiteral("title"));
        if (webAlbum) {
            const QDomElement web = element.lastChildElement().firstChildElement(QStringLiteral("web"));
            QCOMPARE(childNames(web), QStringList({ "account", "album" }));
            QCOMPARE(textAt(web, QStringLiteral("account/login")), QStringLiteral("login"));
            QCOMPARE(textAt(web, QStringLiteral("account/password/password_clear")),
                     QStringLiteral("pw 1"));
            QCOMPARE(textAt(web, QStringLiteral("album")), QStringLiteral("Album"));
        }
    }

    // --- order lines, files and price -------------------------------------------------------------

    void threePrintsOfOnePictureShareOneFile()
    {
        TestCart cart;
        const KpImagePtr beach = picture(QStringLiteral("beach.jpg"));
        cart.addLine(beach, QStringLiteral("Print 10x15"), 1);
        cart.addLine(beach, QStringLiteral("Print 13x18"), 1);
        cart.addLine(beach, QStringLiteral("Print 10x15"), 4);
        const QDomElement order = orderOf(build(&cart));
        QCOMPARE(childNames(order.firstChildElement(QStringLiteral("files"))), QStringList({ "file" }));
        const QDomElement file = elementAt(order, QStringLiteral("files/file"));
        QCOMPARE(textAt(file, QStringLiteral("filename")), beach->getInternalNameOptimized(nullptr));
        QCOMPARE(textAt(file, QStringLiteral("original_name")), QStringLiteral("beach"));
        for (const char* zero : { "bytes", "height", "width" })
            QCOMPARE(textAt(file, QLatin1String(zero)), QStringLiteral("0"));
        int lines = 0;
        for (QDomElement line = elementAt(order, QStringLiteral("order_lines/order_line"));
             !line.isNull(); line = line.nextSiblingElement()) {
            ++lines;
            QCOMPARE(textAt(line, QStringLiteral("position")), QString::number(lines));
            QCOMPARE(childNames(line.firstChildElement(QStringLiteral("files"))),
                     QStringList({ "file_id" }));
            QCOMPARE(textAt(line, QStringLiteral("files/file_id/ID")), QStringLiteral("1"));
            QCOMPARE(textAt(line, QStringLiteral("files/file_id/name")), QString());
        }
        QCOMPARE(lines, 3);
    }

    void linePrice_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("vat");
        QTest::newRow("two prints at 149") << "Print 10x15" << 2 << "298" << "47";
        QTest::newRow("one print at 199") << "Print 13x18" << 1 << "199" << "31";
        QTest::newRow("large amount without overflow") << "Photo book" << 9000 << "26955000"
                                                       << "4303739";
    }

    void linePrice()
    {
        QFETCH(QString, product);
        QFETCH(int, amount);
        QFETCH(QString, gross);
        QFETCH(QString, vat);
        TestCart cart;
        cart.addLine(product.startsWith(QLatin1String("Print")) ? picture(QStringLiteral("a.jpg"))
                                                                : KpImagePtr(),
                     product, amount);
        const QDomElement price = elementAt(orderOf(build(&cart)),
                                            QStringLiteral("order_lines/order_line/price"));
        QCOMPARE(childNames(price), QStringList({ "amount", "vatpercent", "vatamount", "currency" }));
        QCOMPARE(textAt(price, QStringLiteral("amount")), gross);
        QCOMPARE(textAt(price, QStringLiteral("vatpercent")), QStringLiteral("1900"));
        QCOMPARE(textAt(price, QStringLiteral("vatamount")), vat);
        QCOMPARE(textAt(price, QStringLiteral("currency")), QStringLiteral("EUR"));
    }

    void linesAndPositions()
    {
        TestCart cart;
        const KpImagePtr a = picture(QStringLiteral("a.jpg"));
        const KpImagePtr b = picture(QStringLiteral("b.jpg"));
        cart.addLine(KpImagePtr(), QStringLiteral("Picture CD"), 1); // order-level: last
        cart.addLine(a, QStringLiteral("Print 10x15"), 0);           // amount 0: left out
        cart.addLine(a, QStringLiteral("Print 13x18"), 1);
        cart.addLine(KpImagePtr(), QStringLiteral("Gift wrap"), 2); // no picture: no files
        cart.addLine(b, QStringLiteral("Print 10x15"), 1);
        const QDomElement order = orderOf(build(&cart));
        QStringList seen;
        for (QDomElement line = elementAt(order, QStringLiteral("order_lines/order_line"));
             !line.isNull(); line = line.nextSiblingElement())
            seen << textAt(line, QStringLiteral("position")) + QLatin1Char(':')
                        + textAt(line, QStringLiteral("product_id/ID")) + QLatin1Char(':')
                        + QString::number(line.firstChildElement(QStringLiteral("files"))
                                              .elementsByTagName(QStringLiteral("file_id"))
                                              .count())
                        + (line.firstChildElement(QStringLiteral("files")).isNull()
                               ? QStringLiteral("-") : QString());
        QCOMPARE(seen, QStringList({ "1:102:1", "2:401:0-", "3:101:1", "4:301:2" }));
        const QDomElement last = elementAt(order, QStringLiteral("order_lines")).lastChildElement();
        QCOMPARE(childNames(last), QStringList({ "position", "product_id", "type", "is_purchasable",
                                                 "quantity", "quality", "files", "price" }));
        QCOMPARE(textAt(last, QStringLiteral("type")), QStringLiteral("order"));
        QCOMPARE(textAt(last, QStringLiteral("files/file_id/ID")), QStringLiteral("1"));
        QCOMPARE(elementAt(last, QStringLiteral("files")).lastChildElement().firstChildElement().text(),
                 QStringLiteral("2"));
        QCOMPARE(textAt(order, QStringLiteral("order_lines/order_line/quality")), QStringLiteral("5"));
        QCOMPARE(textAt(order, QStringLiteral("order_lines/order_line/is_purchasable")),
                 QStringLiteral("1"));
    }

    void orderLevelLineWithoutFiles()
    {
        TestCart cart;
        cart.addLine(KpImagePtr(), QStringLiteral("Picture CD"), 1);
        const QDomElement line = elementAt(orderOf(build(&cart)),
                                           QStringLiteral("order_lines/order_line"));
        QVERIFY(!line.firstChildElement(QStringLiteral("files")).isNull());
        QVERIFY(!line.firstChildElement(QStringLiteral("files")).hasChildNodes());
    }

    void complexLinesShareFilesWithTheirOwnRoles()
    {
        TestPlugin local;
        local.files.insert(QStringLiteral("201"),
                           { TestPlugin::file(QStringLiteral("shared.pdf"), QStringLiteral("cover")),
                             TestPlugin::file(QStringLiteral("pages.pdf"), QStringLiteral("pages")),
                             TestPlugin::file(QStringLiteral("shared.pdf"), QStringLiteral("back")) });
        QHash<QString, QString> incomplete;
        incomplete.insert(QStringLiteral("filename"), QStringLiteral("extra.xml"));
        local.files[QStringLiteral("201")] << incomplete;
        TestCart cart;
        cart.addLine(KpImagePtr(), QStringLiteral("Photo book"), 1);
        cart.addLine(KpImagePtr(), QStringLiteral("Photo book"), 1);
        TestBuilder builder(&cart, &local);
        const QDomElement order = orderOf(builder.buildAll());
        QCOMPARE(childNames(order.firstChildElement(QStringLiteral("files"))),
                 QStringList({ "file", "file", "file" }));
        QCOMPARE(childNames(elementAt(order, QStringLiteral("files/file"))),
                 QStringList({ "position", "type", "format", "filename", "original_name", "bytes",
                               "height", "width" }));
        const QDomElement extra = order.firstChildElement(QStringLiteral("files")).lastChildElement();
        QCOMPARE(textAt(extra, QStringLiteral("filename")), QStringLiteral("extra.xml"));
        QCOMPARE(textAt(extra, QStringLiteral("type")), QString());
        QVERIFY(!extra.firstChildElement(QStringLiteral("bytes")).isNull());
        const QDomElement second = elementAt(order, QStringLiteral("order_lines")).lastChildElement();
        QStringList refs;
        for (QDomElement id = elementAt(second, QStringLiteral("files/file_id")); !id.isNull();
             id = id.nextSiblingElement())
            refs << textAt(id, QStringLiteral("ID")) + QLatin1Char('/') + textAt(id, QStringLiteral("name"));
        QCOMPARE(refs, QStringList({ "1/cover", "2/pages", "1/back", "3/" }));
    }

    void orderPriceIncludesDeliveryAndRebates_data()
    {
        QTest::addColumn<int>("receive");
        QTest::addColumn<int>("rebate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("vat");
        // 2 × 149 = 298 goods
        QTest::newRow("mail adds shipping") << 0 << 0 << "693" << "110";
        QTest::newRow("rebate subtracted") << 0 << 100 << "593" << "94";
        QTest::newRow("outlet handling") << 1 << 0 << "398" << "63";
        QTest::newRow("CD has no delivery product") << 2 << 0 << "298" << "47";
    }

    void orderPriceIncludesDeliveryAndRebates()
    {
        QFETCH(int, receive);
        QFETCH(int, rebate);
        QFETCH(QString, amount);
        QFETCH(QString, vat);
        TestCart cart;
        cart.addLine(picture(QStringLiteral("a.jpg")), QStringLiteral("Print 10x15"), 2);
        cart.setReceiveHow(KpDeliveryMethods::TransferType(receive));
        cart.setTotalRebate(rebate, false);
        const QDomElement price = orderOf(build(&cart)).firstChildElement(QStringLiteral("price"));
        QCOMPARE(textAt(price, QStringLiteral("amount")), amount);
        QCOMPARE(textAt(price, QStringLiteral("vatamount")), vat);
        QCOMPARE(textAt(price, QStringLiteral("currency")), QStringLiteral("EUR"));
    }

    void money_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("cents") << qint64(1999) << "1999";
        QTest::newRow("beyond 32 bits") << qint64(5000000000LL) << "5000000000";
        QTest::newRow("negative") << qint64(-1) << "??.??";
    }

    void money()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(KpOrderVARNXMLBuilder::money(cents), text);
    }

    void vatIn64Bits_data()
    {
        QTest::addColumn<qint64>("gross");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("vat");
        QTest::newRow("298 at 19 %") << qint64(298) << 1900 << qint64(47);
        QTest::newRow("truncated") << qint64(100) << 700 << qint64(6);
        QTest::newRow("no rate") << qint64(5000) << 0 << qint64(0);
        QTest::newRow("above 1,130,000 cents") << qint64(1200000) << 1900 << qint64(191596);
        QTest::newRow("ten million euros") << qint64(1000000000) << 1900 << qint64(159663865);
    }

    void vatIn64Bits()
    {
        QFETCH(qint64, gross);
        QFETCH(int, rate);
        QFETCH(qint64, vat);
        QCOMPARE(KpOrderVARNXMLBuilder::vatOf(gross, rate), vat);
    }

    // --- refusals --------------------------------------------------------------------------------

    void missingPluginStopsTheDocument()
    {
        TestCart cart;
        cart.addLine(picture(QStringLiteral("a.jpg")), QStringLiteral("Print 10x15"), 1);
        cart.addLine(KpImagePtr(), QStringLiteral("Wall calendar"), 1);
        int boxes = 0;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            ++boxes;
            return box->button(QMessageBox::Ok);
        });
        TestBuilder builder(&cart, &plugin);
        QString log;
        QString text;
        {
            LogCapture capture;
            text = builder.buildAll();
            log = capture.text();
        }
        QVERIFY(text.isNull());
        QVERIFY(builder.hasError());
        QVERIFY2(builder.errorText().contains(QLatin1String("line 2")), qPrintable(builder.errorText()));
        QVERIFY(builder.errorText().contains(QLatin1String("absentplugin")));
        QVERIFY(log.contains(QLatin1String("MISSING PLUGIN absentplugin")));
        QCOMPARE(boxes, 1);
        QCOMPARE(builder.pluginRequests, QStringList({ "absentplugin/2" }));

        // The same writer builds again once the line is gone.
        cart.removeImage(cart.orderItems().last(), false);
        QVERIFY(!builder.buildAll().isEmpty());
        QVERIFY(!builder.hasError());
    }

    void productMissingFromThePriceListStopsTheDocument()
    {
        TestCart cart;
        cart.addLine(picture(QStringLiteral("a.jpg")), QStringLiteral("Print 10x15"), 1);
        cart.addLine(picture(QStringLiteral("b.jpg")), QStringLiteral("Print 13x18"), 0);
        cart.addLine(picture(QStringLiteral("b.jpg")), QStringLiteral("Print 13x18"), 1);
        // A new price list without product 102.
        QString list = readText(fixture(QStringLiteral("masterdata/productlist.xml")));
        const int start = list.indexOf(QLatin1String(" <product>\n  <productID>102"));
        const int end = list.indexOf(QLatin1String("</product>"), start) + 11;
        list.remove(start, end - start);
        QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(list.toUtf8());
        file.close();
        QVERIFY(KpProductList::productList()->reloadProducts());
        QVERIFY(!KpProductList::productList()->findProductByID(QStringLiteral("102")));

        TestBuilder builder(&cart, &plugin);
        const QString text = builder.buildAll();
        installMasterData();
        QVERIFY(text.isNull());
        // Only the line that would be ordered is named; the line of amount 0 is passed over.
        QVERIFY2(builder.errorText().contains(QLatin1String("line 3")), qPrintable(builder.errorText()));
        QVERIFY(!builder.errorText().contains(QLatin1String("line 2")));
        QVERIFY(builder.errorText().contains(QLatin1String("Print 13x18")));
    }

    // The box that refuses a new cart speaks of the one line it names or of all of them, in the
    // language the program speaks; each piece of advice once.
    void refusalAdviceFitsItsLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");   // product names, in cart order
        QTest::addColumn<QStringList>("gone");    // product IDs the new price list lacks
        QTest::addColumn<QString>("refusal");

        const QStringList prints{ "Print 10x15", "Print 13x18" };
        const QStringList twice{ "Print 13x18", "Print 10x15", "Print 13x18" };
        const QStringList books{ "Print 10x15", "Wall calendar" };
        QTest::newRow("product gone, one line, English")
            << "en" << prints << QStringList{ "102" }
            << "<qt>line 2 (Print 13x18, product ID 102): the product is not in the price list.<p>The lab no "
               "longer offers the product of this line. Please remove the line from the shopping cart or choose "
               "another product for it, then order again.</qt>";
        QTest::newRow("product gone, two lines, English")
            << "en" << twice << QStringList{ "102" }
            << "<qt>line 1 (Print 13x18, product ID 102): the product is not in the price list.<br>line 3 (Print "
               "13x18, product ID 102): the product is not in the price list.<p>The lab no longer offers the "
               "products of these lines. Please remove the lines from the shopping cart or choose another product "
               "for each of them, then order again.</qt>";
        QTest::newRow("product gone, one line, German")
            << "de" << prints << QStringList{ "102" }
            << "<qt>Posten 2 (Print 13x18, Produkt-ID 102): das Produkt ist nicht in der Preisliste.<p>Das Labor "
               "bietet das Produkt dieses Postens nicht mehr an. Bitte entfernen Sie den Posten aus dem Warenkorb "
               "oder wählen Sie ein anderes Produkt dafür, und bestellen Sie dann erneut.</qt>";
        QTest::newRow("product gone, two lines, German")
            << "de" << twice << QStringList{ "102" }
            << "<qt>Posten 1 (Print 13x18, Produkt-ID 102): das Produkt ist nicht in der Preisliste.<br>Posten 3 "
               "(Print 13x18, Produkt-ID 102): das Produkt ist nicht in der Preisliste.<p>Das Labor bietet die "
               "Produkte dieser Posten nicht mehr an. Bitte entfernen Sie die Posten aus dem Warenkorb oder wählen "
               "Sie für jeden ein anderes Produkt, und bestellen Sie dann erneut.</qt>";
        QTest::newRow("plug-in missing, one line, English")
            << "en" << books << QStringList()
            << "<qt>line 2 (Wall calendar, product ID 202): the plug-in 'absentplugin' is missing.<p>Please "
               "install the missing product module, or remove the line from the shopping cart, then order "
               "again.</qt>";
        QTest::newRow("plug-in missing, two lines, German")
            << "de" << QStringList{ "Wall calendar", "Print 10x15", "Wall calendar" } << QStringList()
            << "<qt>Posten 1 (Wall calendar, Produkt-ID 202): das Plugin 'absentplugin' fehlt.<br>Posten 3 (Wall "
               "calendar, Produkt-ID 202): das Plugin 'absentplugin' fehlt.<p>Bitte installieren Sie für jeden "
               "dieser Posten das fehlende Produktmodul oder entfernen Sie die Posten aus dem Warenkorb, und "
               "bestellen Sie dann erneut.</qt>";
        QTest::newRow("product gone and plug-in missing, English")
            << "en" << QStringList{ "Wall calendar", "Print 13x18", "Print 13x18" } << QStringList{ "102" }
            << "<qt>line 1 (Wall calendar, product ID 202): the plug-in 'absentplugin' is missing.<br>line 2 "
               "(Print 13x18, product ID 102): the product is not in the price list.<br>line 3 (Print 13x18, "
               "product ID 102): the product is not in the price list.<p>Please install the missing product "
               "module, or remove the line from the shopping cart, then order again.<br>The lab no longer offers "
               "the products of these lines. Please remove the lines from the shopping cart or choose another "
               "product for each of them, then order again.</qt>";
    }

    void refusalAdviceFitsItsLines()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, gone);
        QFETCH(QString, refusal);
        TestCart cart;
        const KpImagePtr photo = picture(QStringLiteral("a.jpg"));
        for (const QString& name : std::as_const(lines))
            QVERIFY2(cart.addLine(name.startsWith(QLatin1String("Print")) ? photo : KpImagePtr(), name, 1),
                     qPrintable(name));
        // A new price list without those products.
        auto listBack = qScopeGuard([] { installMasterData(); });
        QString list = readText(fixture(QStringLiteral("masterdata/productlist.xml")));
        for (const QString& id : std::as_const(gone)) {
            const int start = list.indexOf(QStringLiteral(" <product>\n  <productID>%1<").arg(id));
            QVERIFY2(start >= 0, qPrintable(id));
            const int end = list.indexOf(QLatin1String("</product>"), start) + 11;
            list.remove(start, end - start);
        }
        QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(list.toUtf8());
        file.close();
        QVERIFY(KpProductList::productList()->reloadProducts());

        KpTR::setSourceLanguage(language);
        auto englishAgain = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        TestBuilder builder(&cart, &plugin);
        QVERIFY(builder.buildAll().isNull());
        QCOMPARE(builder.refusalText(), refusal);
    }

    void negativeTotalStopsTheDocument()
    {
        TestCart cart;
        cart.addLine(picture(QStringLiteral("a.jpg")), QStringLiteral("Print 10x15"), 1);
        cart.setReceiveHow(KpDeliveryMethods::CD);
        cart.setTotalRebate(500, false);
        TestBuilder builder(&cart, &plugin);
        QVERIFY(builder.buildAll().isNull());
        QVERIFY(builder.errorText().contains(QLatin1String("negative")));
        QVERIFY(builder.document().isNull());
    }

    void negativeLineAmountStopsTheDocument()
    {
        TestCart cart;
        cart.addLine(picture(QStringLiteral("a.jpg")), QStringLiteral("Print 10x15"), 5);
        cart.addLine(picture(QStringLiteral("b.jpg")), QStringLiteral("Print 10x15"), -1);
        TestBuilder builder(&cart, &plugin);
        QVERIFY(builder.buildAll().isNull());
        QVERIFY2(builder.errorText().contains(QLatin1String("line 2")), qPrintable(builder.errorText()));
    }

    // --- the log --------------------------------------------------------------------------------

    void documentNeverReachesTheLog_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("card") << int(KpOrder::CREDITCARD);
        QTest::newRow("debit") << int(KpOrder::DEBIT);
        QTest::newRow("invoice") << int(KpOrder::INVOICE);
    }

    void documentNeverReachesTheLog()
    {
        QFETCH(int, method);
        TestCart cart;
        fillPictureCart(cart);
        cart.setPayment(KpOrder::Payment(method));
        cart.setWebAlbum(true, QStringLiteral("Album"), QStringLiteral("web.login"),
                         QStringLiteral("WebAlbumSecret"));
        QString text;
        QString log;
        {
            LogCapture capture;
            TestBuilder builder(&cart, &plugin);
            text = builder.buildAll();
            builder.buildPayment();
            log = capture.text();
        }
        QVERIFY(!text.isEmpty());
        for (const char* secret : { "4111111111111111", "737", "1234567890", "Vb4Ht8Ln3",
                                    "WebAlbumSecret", "Geheim!2011" })
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
        // Nor who the customer is or where the customer lives.
        for (const QString personal :
             { QStringLiteral("Anna"), QStringLiteral("Köhler"), QStringLiteral("Lindenweg"),
               QStringLiteral("50667"), QStringLiteral("Köln"), QStringLiteral("anna@example.org"),
               QStringLiteral("0221 123456"), QStringLiteral("0170 1234567"),
               QStringLiteral("anna.k") })
            QVERIFY2(!log.contains(personal), qPrintable(personal));
        QVERIFY(log.contains(QLatin1String("<buyer>")));
        QVERIFY(!log.contains(text));
        QVERIFY(!log.contains(QLatin1String("<cvn")));
        if (method == KpOrder::CREDITCARD)
            QVERIFY(log.contains(QLatin1String("<cardnumber>****</cardnumber>")));
        if (method == KpOrder::DEBIT)
            QVERIFY(log.contains(QLatin1String("<accountnumber>****90</accountnumber>")));
    }

    void redactedCopy()
    {
        const QString document = QStringLiteral(
            "<a><payment><details><creditcard><cardnumber>4111 1111 1111 1234</cardnumber>"
            "<cvn>999</cvn></creditcard></details></payment><x><password><password_clear>p"
            "</password_clear></password></x><password_clear>q</password_clear>"
            "<accountnumber>0012345678</accountnumber></a>");
        const QString redacted = KpOrderVARNXMLBuilder::redactedText(document);
        QVERIFY(redacted.contains(QLatin1String("<cardnumber>****1234</cardnumber>")));
        QVERIFY(redacted.contains(QLatin1String("<accountnumber>****78</accountnumber>")));
        QVERIFY(!redacted.contains(QLatin1String("cvn")));
        QVERIFY(!redacted.contains(QLatin1String("password")));
        QVERIFY(!redacted.contains(QLatin1String("999")));
        // Text that does not parse is not shown at all.
        QVERIFY(!KpOrderVARNXMLBuilder::redactedText(QStringLiteral("<a><cvn>999</a>"))
                     .contains(QLatin1String("999")));
    }
};

QTEST_MAIN(TestOrderDocument)
#include "tst_orderdocument.moc"
