// The re-order reader: a cart rebuilt from an earlier order's document, and the document of
// the re-order that copies the earlier lines, files and price.
#include <QtTest>

#include <QtCore/QScopeGuard>
#include <QtXml/QDomDocument>

#include <memory>

#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDeliveryMethods.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "OrderXmlTestSupport.h"

using namespace OrderXmlTest;

namespace {

// Tests the decoder that turns an earlier order's XML into a cart, and the document the builder
// writes from that cart. Each test hands tryNew an ID and a text, which comes from a recorded
// fixture, from a small order wrapped by the helper here, or from a cart the builder has just
// written. The result is then checked in two ways: through the cart's customer, delivery address
// and flags, and by passing it to a builder and parsing what comes out. Price list, source
// language, optimisation setting and pictures are shared between tests, so they are reset before
// each run or put back by scope guards.
QString document(const QString& orderContent)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<varn_order_xml xmlns=\"http://order.kplumora.org/varn_order_xml\">"
                          "<order>%1</order></varn_order_xml>")
        .arg(orderContent);
}

// A buyer with every element that buyerRecord expects to be read or passed over: a second company
// line and a clear password are there to prove that they do not reach the customer record. The
// bytes are UTF-8 because of the umlaut, so callers convert with QString::fromUtf8, and the
// ampersand is escaped because the text goes into XML as it is.
const char* const firmBuyer =
    "<buyer><account><login>firm.login</login><password><password_clear>x</password_clear>"
    "</password></account><title>Firma</title><firstname>Eva</firstname><lastname>Roth"
    "</lastname><company1>Roth &amp; Söhne GmbH</company1><company2>ignored</company2>"
    "<street>Am Hafen 2</street><zip>20457</zip><city>Hamburg</city><country>DE</country>"
    "<email>eva@roth.example</email><phone>040 1</phone></buyer>";


} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once per row, and QFETCH reads the
// columns by name, so column and variable names have to agree.
class TestReorder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    // Runs before each test function and again before each data row, so a row that switches
    // optimisation on cannot influence the next one.
    void init()
    {
        resetPictures();
        KpConfig::instance()->setOptimization(false);
    }

    // Whole documents from fixture files, each in a different form of delivery. Customer and
    // address are written as fields joined by a bar, so one string comparison checks several
    // fields: "Köhler||Deutschland|anna.k" means no company, and "||" means that all three address
    // fields are empty.
    void recordedAnswers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("buyer");    // lastname|company|country|username
        QTest::addColumn<bool>("different");
        QTest::addColumn<QString>("delivery"); // lastname|street|country
        QTest::addColumn<bool>("optimize");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("files");

        // The writer names the buyer's own address as recipient when the cart has no delivery
        // address of its own.
        QTest::newRow("writer's form: recipient under mail")
            << "picture_mail_card.xml" << true << "Köhler||Deutschland|anna.k" << false
            << "Köhler|Lindenweg 5|Deutschland" << true << 3 << 2;
        // Without the recipient element the address counts as a separate one, so the flag is
        // expected to be true here.
        QTest::newRow("older form: address directly in mail")
            << "reorder/mail_form.xml" << true << "Köhler||Deutschland|anna.k" << true
            << "Berg|Ringstraße 1|Österreich" << true << 1 << 1;
        QTest::newRow("store pick-up")
            << "reorder/outlet_form.xml" << true << "Roth|Roth & Söhne|Deutschland|" << false
            << "||" << false << 2 << 2;
        // Only the first two columns matter here. The decoder returns null and the test stops
        // before it looks at the rest, which are fillers.
        QTest::newRow("order as the document element")
            << "reorder/order_root_form.xml" << false << "" << false << "" << false << 0 << 0;
    }

    void recordedAnswers()
    {
        QFETCH(QString, file);
        QFETCH(bool, valid);
        QFETCH(QString, buyer);
        QFETCH(bool, different);
        QFETCH(QString, delivery);
        QFETCH(bool, optimize);
        QFETCH(int, lines);
        QFETCH(int, files);
        const QString answer = readText(fixture(file));
        QVERIFY(!answer.isEmpty());
        // tryNew hands over a raw pointer that the caller owns, or null when the text is not
        // accepted; the unique_ptr covers both cases.
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("RE-699001"), answer));
        QCOMPARE(bool(reorder), valid);
        // A rejected document ends the row here, since everything below dereferences the decoder.
        if (!valid)
            return;
        KpCustomer* customer = reorder->customer();
        QCOMPARE(QStringList({ customer->get(QStringLiteral("lastname")),
                               customer->get(QStringLiteral("company")),
                               customer->get(QStringLiteral("country")),
                               customer->get(QStringLiteral("username")) })
                     .join(QLatin1Char('|')),
                 buyer);
        QCOMPARE(reorder->differentDeliveryAddress(), different);
        KpCustomer* address = reorder->deliveryAddress();
        QCOMPARE(QStringList({ address->get(QStringLiteral("lastname")),
                               address->get(QStringLiteral("street")),
                               address->get(QStringLiteral("country")) })
                     .join(QLatin1Char('|')),
                 delivery);
        QCOMPARE(reorder->optimize(), optimize);
        // The earlier lines do not become cart items. They stay in the kept document, and the
        // builder copies them from there, which is why the line count below is taken from the
        // output and not from the cart.
        QVERIFY(reorder->orderItems().isEmpty());

        TestBuilder builder(reorder.get());
        const QString text = builder.buildAll();
        QVERIFY2(!text.isEmpty(), qPrintable(builder.errorText()));
        const QDomElement order = parse(text).documentElement().firstChildElement(
            QStringLiteral("order"));
        // childNodes() counts nodes of every kind, not only elements, so stray text or comments
        // among the lines would also make this fail.
        QCOMPARE(order.firstChildElement(QStringLiteral("order_lines")).childNodes().count(), lines);
        const QDomElement copied = order.firstChildElement(QStringLiteral("files"));
        QCOMPARE(copied.childNodes().count(), files);
        for (QDomElement entry = copied.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            // The mark on each copied file carries the ID that was passed to tryNew, not one read
            // from the document.
            QCOMPARE(textAt(entry, QStringLiteral("server_origin/ID")), QStringLiteral("RE-699001"));
            // The position matters as well as the content: the mark must stand directly before the
            // file name.
            QCOMPARE(entry.firstChildElement(QStringLiteral("server_origin")).nextSiblingElement().tagName(),
                     QStringLiteral("filename"));
        }
        // The price is compared with the one in the recorded answer, so it has to be carried over
        // and not worked out anew from the cart, which has no items.
        QCOMPARE(textAt(order, QStringLiteral("price/amount")),
                 textAt(parse(answer).documentElement(), QStringLiteral("order/price/amount")));
    }

    // Checks how buyer elements map to customer fields. Some keys differ from the tag names: title
    // becomes salutation, company1 becomes company, the login inside account becomes username, and
    // the one email element fills both email and emailCheck. The country code DE becomes the name
    // "Deutschland".
    void buyerRecord()
    {
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("R-1"), document(QString::fromUtf8(firmBuyer))));
        QVERIFY(reorder);
        QCOMPARE(reorder->reorderID(), QStringLiteral("R-1"));
        KpCustomer* customer = reorder->customer();
        // The last entries expect empty values. The phone element alone is present, so
        // cellularphone stays empty, while company2 and password are in the document and must
        // still not show up in the record.
        const QMap<QString, QString> expected = {
            { "salutation", "Firma" }, { "firstname", "Eva" }, { "lastname", "Roth" },
            { "company", "Roth & Söhne GmbH" }, { "street", "Am Hafen 2" }, { "zip", "20457" },
            { "city", "Hamburg" }, { "country", "Deutschland" }, { "email", "eva@roth.example" },
            { "emailCheck", "eva@roth.example" }, { "phone", "040 1" }, { "cellularphone", "" },
            { "username", "firm.login" }, { "company2", "" }, { "password", "" }
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(customer->get(it.key()), it.value());
        // The document has a buyer but no deliveries, so nothing may raise the delivery flag.
        QVERIFY(!reorder->differentDeliveryAddress());
        QVERIFY(!reorder->warnOnPriceDifference());
        QVERIFY(reorder->orderItems().isEmpty());
    }

    // fillAddress overwrites and does not merge: a field it reads is cleared when its element is
    // absent, so "old" must not survive as the last name. Fields outside its set, here the login
    // and the post box, keep what they held.
    void fillAddressSetsEveryFieldAndKeepsTheLogin()
    {
        KpCustomer customer;
        customer.set(QStringLiteral("username"), QStringLiteral("kept"));
        customer.set(QStringLiteral("lastname"), QStringLiteral("old"));
        customer.set(QStringLiteral("pobox"), QStringLiteral("PF 9"));
        QDomDocument doc;
        doc.setContent(QStringLiteral("<buyer><firstname>Neu</firstname><country>XX</country></buyer>"));
        KpOrderVARNXMLDecoder::fillAddress(&customer, doc.documentElement());
        QCOMPARE(customer.get(QStringLiteral("username")), QStringLiteral("kept"));
        QCOMPARE(customer.get(QStringLiteral("lastname")), QString());
        QCOMPARE(customer.get(QStringLiteral("firstname")), QStringLiteral("Neu"));
        QCOMPARE(customer.get(QStringLiteral("country")), QString()); // unknown ISO code
        QCOMPARE(customer.get(QStringLiteral("pobox")), QStringLiteral("PF 9")); // not read
        KpOrderVARNXMLDecoder::fillAddress(nullptr, doc.documentElement()); // no record: no crash
    }

    // Covers when an address in the document counts as a separate delivery address. The flag and
    // the address fields are checked apart from each other, because an address can be read in full
    // while the flag stays false.
    void deliveryAddressForms_data()
    {
        QTest::addColumn<QString>("deliveries");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("lastname");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("buyer");

        const QString buyer = QStringLiteral(
            "<buyer><title>Herr</title><firstname>Jürgen</firstname><lastname>Größmann</lastname>"
            "<street>Schloßstraße 5</street><zip>80331</zip><city>München</city><country>DE</country>"
            "<email>j@example.org</email></buyer>");
        // The placeholder is the house number. With 5 the address matches the buyer's above, with
        // 7 it differs in that single character.
        const QString address = QStringLiteral(
            "<firstname>Jürgen</firstname><lastname>Größmann</lastname><street>Schloßstraße %1</street>"
            "<zip>80331</zip><city>München</city><country>DE</country>");
        // The inner arg() fills in the house number first, and the finished address then goes into
        // the delivery. The recipient has neither title nor email, unlike the buyer, and must
        // still be taken as the same address.
        QTest::newRow("recipient is the buyer's own address: no flag")
            << QStringLiteral("<delivery><mail><recipient>%1</recipient></mail></delivery>").arg(address.arg(5))
            << false << "Größmann" << "Deutschland" << buyer;
        // Name, postcode and city all match, so the street has to be part of the comparison.
        QTest::newRow("recipient in another house of the buyer's street")
            << QStringLiteral("<delivery><mail><recipient>%1</recipient></mail></delivery>").arg(address.arg(7))
            << true << "Größmann" << "Deutschland" << buyer;
        // The very address that gives no flag inside a recipient does give one here: in this form
        // the address counts as separate even when it equals the buyer's.
        QTest::newRow("buyer's address directly in mail")
            << QStringLiteral("<delivery><mail>%1</mail></delivery>").arg(address.arg(5))
            << true << "Größmann" << "Deutschland" << buyer;

        // From here on the buyer column is a null string, so the order has no buyer element and
        // there is nothing for the address to match.
        QTest::newRow("recipient as the writer nests it")
            << "<delivery><mail><recipient><lastname>Berg</lastname><street>Weg 1</street>"
               "<country>AT</country></recipient></mail></delivery>"
            << true << "Berg" << "Österreich" << QString();
        QTest::newRow("address directly in mail")
            << "<delivery><mail><lastname>Tal</lastname><country>CH</country></mail></delivery>"
            << true << "Tal" << "Schweiz" << QString();
        // A title on its own does not make an address, so a recipient holding nothing else must
        // not raise the flag.
        QTest::newRow("empty recipient ships nowhere: no flag")
            << "<delivery><mail><recipient><title>Herr</title></recipient></mail></delivery>"
            << false << "" << "" << QString();
        // The counterpart to the row above: a street is enough, even with no last name and no
        // country.
        QTest::newRow("street alone is an address")
            << "<delivery><mail><recipient><street>Gasse 4</street></recipient></mail></delivery>"
            << true << "" << "" << QString();
        QTest::newRow("store pick-up") << "<delivery><outlet><outlet><ID>7001</ID><name/></outlet>"
                                          "</outlet></delivery>"
                                       << false << "" << "" << QString();
        // The first delivery has no postal address. The second one does, but it must neither raise
        // the flag nor supply the last name.
        QTest::newRow("only the first delivery counts")
            << "<delivery><web><account><login>w</login></account></web></delivery>"
               "<delivery><mail><recipient><lastname>Spät</lastname></recipient></mail></delivery>"
            << false << "" << "" << QString();
        // The null string is deliberate: the test tells it apart from an empty one and then leaves
        // out the deliveries element altogether.
        QTest::newRow("no deliveries") << QString() << false << "" << "" << QString();
    }

    void deliveryAddressForms()
    {
        QFETCH(QString, deliveries);
        QFETCH(bool, flag);
        QFETCH(QString, lastname);
        QFETCH(QString, country);
        QFETCH(QString, buyer);
        // isNull() and not isEmpty(), so that a row could still ask for an empty deliveries
        // element. The conditional is in parentheses because + binds more tightly than the
        // question mark.
        const QString content = buyer + (deliveries.isNull()
                                             ? QString()
                                             : QStringLiteral("<deliveries>%1</deliveries>").arg(deliveries));
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("R"), document(content)));
        QVERIFY(reorder);
        QCOMPARE(reorder->differentDeliveryAddress(), flag);
        QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("lastname")), lastname);
        QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("country")), country);
    }

    // Only the exact text "1" switches optimisation on; "true" and " 1" with a leading blank both
    // switch it off. In the rows that hold an optimize element, the setting before is the opposite
    // of the expected result, so a decoder that ignored the element would fail.
    void optimizeFlag_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::newRow("one") << "<optimize>1</optimize>" << false << true;
        QTest::newRow("zero") << "<optimize>0</optimize>" << true << false;
        QTest::newRow("true is not one") << "<optimize>true</optimize>" << true << false;
        QTest::newRow("empty") << "<optimize/>" << true << false;
        QTest::newRow("blank one") << "<optimize> 1</optimize>" << true << false;
        // With no optimize element the earlier setting has to survive. It is true here because
        // init() sets false, and a false result would not show whether the setting was picked up.
        QTest::newRow("missing keeps the setting") << "<icc>1</icc>" << true << true;
    }

    void optimizeFlag()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, before);
        QFETCH(bool, after);
        // The cart starts from the user's optimisation setting.
        TestCart setter;
        // This cart serves only to store the setting. It has to happen before tryNew, because the
        // new cart takes its starting value at that point.
        setter.setOptimize(before);
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(KpOrderVARNXMLDecoder::tryNew(
            QStringLiteral("R"), document(QStringLiteral("<attributes>%1</attributes>").arg(attributes))));
        QVERIFY(reorder);
        QCOMPARE(reorder->optimize(), after);
    }

    // Texts for which tryNew must return null. Some are not well-formed XML; others parse, but
    // have no order element as a direct child of the document element.
    void malformedAnswers_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::newRow("empty") << QString();
        QTest::newRow("not XML") << "this is not XML <order>";
        // 120 characters end inside the buyer: 39 for the XML declaration with its line break, 65
        // for the root tag, 7 each for the order and buyer tags make 118, so the text breaks off
        // two characters into the account tag.
        QTest::newRow("truncated") << document(QString::fromUtf8(firmBuyer)).left(120);
        QTest::newRow("order as document element") << "<order><buyer/></order>";
        // An order element exists here, but two levels down, so a search through the whole tree
        // would wrongly accept it.
        QTest::newRow("order deeper down") << "<a><b><order/></b></a>";
        QTest::newRow("other root content") << "<varn_order_xml><orders/></varn_order_xml>";
    }

    void malformedAnswers()
    {
        QFETCH(QString, xml);
        QVERIFY(KpOrderVARNXMLDecoder::tryNew(QStringLiteral("R"), xml) == nullptr);
    }

    // An empty order element is still a valid order. The sections missing from it must be left out
    // of the new document, not written as empty elements.
    void missingSectionsAreSkipped()
    {
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("R"), document(QString())));
        QVERIFY(reorder);
        TestBuilder builder(reorder.get());
        const QDomElement order = parse(builder.buildAll()).documentElement().firstChildElement(
            QStringLiteral("order"));
        // No lines, files or price to copy.
        QVERIFY(order.firstChildElement(QStringLiteral("order_lines")).isNull());
        QVERIFY(order.firstChildElement(QStringLiteral("files")).isNull());
        QVERIFY(order.firstChildElement(QStringLiteral("price")).isNull());
        QCOMPARE(textAt(order, QStringLiteral("buyer/lastname")), QString());
    }

    // Follows a small order through the builder. The first file has a file name and the second has
    // none, which gives the two places where server_origin can end up: before the file name, or
    // last when there is no file name.
    void filesGainTheirServerOrigin()
    {
        const QString content = QStringLiteral(
            "<order_lines><order_line><position>1</position><files><file_id><ID>1</ID><name/>"
            "</file_id></files></order_line></order_lines>"
            "<files><file><position>1</position><type>image</type><filename>00000007.jpg"
            "</filename></file><file><position>2</position><type>pdf</type></file></files>"
            "<price><amount>1234</amount></price>");
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("RE-42"), document(content)));
        QVERIFY(reorder);
        TestBuilder builder(reorder.get());
        const QDomElement order = parse(builder.buildAll()).documentElement().firstChildElement(
            QStringLiteral("order"));
        // The decoder's own copy of the earlier order, used as the reference for the lines and,
        // further down, to see that writing left it alone.
        const QDomElement original = reorder->orderNode().toElement();
        // Lines are copied unchanged, including the empty name element inside file_id.
        QCOMPARE(serialised(order.firstChildElement(QStringLiteral("order_lines"))),
                 serialised(original.firstChildElement(QStringLiteral("order_lines"))));
        QCOMPARE(childNames(elementAt(order, QStringLiteral("files/file"))),
                 QStringList({ "position", "type", "server_origin", "filename" }));
        QCOMPARE(textAt(order, QStringLiteral("files/file/server_origin/ID")), QStringLiteral("RE-42"));
        QCOMPARE(textAt(order, QStringLiteral("files/file/server_origin/name")), QStringLiteral("reorder"));
        QCOMPARE(childNames(order.firstChildElement(QStringLiteral("files")).lastChildElement()),
                 QStringList({ "position", "type", "server_origin" }));
        QCOMPARE(textAt(order, QStringLiteral("price/amount")), QStringLiteral("1234"));
        // Cuts the list of child names from "attributes" on, so the order of the copied sections
        // is checked without fixing what the builder writes ahead of them.
        QCOMPARE(childNames(order).mid(childNames(order).indexOf(QStringLiteral("attributes"))),
                 QStringList({ "attributes", "order_lines", "files", "price" }));
        // The kept document itself is not changed by writing.
        QVERIFY(elementAt(original, QStringLiteral("files/file/server_origin")).isNull());
        // A second document gets the mark once.
        const QDomElement again = parse(builder.buildAll()).documentElement().firstChildElement(
            QStringLiteral("order"));
        // If the builder put the mark into the kept document and not into a copy, the second run
        // would find two of them here.
        QCOMPARE(elementAt(again, QStringLiteral("files/file")).elementsByTagName(
                     QStringLiteral("server_origin")).count(), 1);
    }

    // An earlier order repeated after the lab's price list changed. Each line whose product
    // the list no longer holds is named, and the advice speaks of that one line or of all of
    // them, in the language the program speaks. A line that names no product is left as it was.
    void reorderOfProductsNoLongerOffered_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("gone");      // product IDs the new price list lacks
        QTest::addColumn<int>("unnamedLine");       // a line whose product ID is blank; 0: none
        QTest::addColumn<QString>("refusal");       // empty: the re-order is written

        // The earlier order: a 10x15 print and two 13x18 prints.
        const QString line1 = QStringLiteral("line 1 (Print 10x15, product ID 101): the product is not in the price list.");
        const QString line2 = QStringLiteral("line 2 (Print 13x18, product ID 102): the product is not in the price list.");
        const QString line3 = QStringLiteral("line 3 (Print 13x18, product ID 102): the product is not in the price list.");
        const QString posten1 = QStringLiteral("Posten 1 (Print 10x15, Produkt-ID 101): das Produkt ist nicht in der Preisliste.");
        const QString posten2 = QStringLiteral("Posten 2 (Print 13x18, Produkt-ID 102): das Produkt ist nicht in der Preisliste.");
        const QString posten3 = QStringLiteral("Posten 3 (Print 13x18, Produkt-ID 102): das Produkt ist nicht in der Preisliste.");
        QTest::newRow("one line, English")
            << "en" << QStringList{ "101" } << 0
            << QStringLiteral("<qt>") + line1
                   + QStringLiteral("<p>The lab no longer offers the product of this line, so this order cannot be "
                                    "repeated as it was. Please order the pictures anew from your shopping cart.</qt>");
        QTest::newRow("two lines, English")
            << "en" << QStringList{ "102" } << 0
            << QStringLiteral("<qt>") + line2 + QStringLiteral("<br>") + line3
                   + QStringLiteral("<p>The lab no longer offers the products of these lines, so this order cannot "
                                    "be repeated as it was. Please order the pictures anew from your shopping "
                                    "cart.</qt>");
        QTest::newRow("one line, German")
            << "de" << QStringList{ "101" } << 0
            << QStringLiteral("<qt>") + posten1
                   + QStringLiteral("<p>Das Labor bietet das Produkt dieses Postens nicht mehr an, deshalb kann "
                                    "dieser Auftrag nicht so wiederholt werden. Bitte bestellen Sie die Bilder neu "
                                    "über Ihren Warenkorb.</qt>");
        QTest::newRow("two lines, German")
            << "de" << QStringList{ "102" } << 0
            << QStringLiteral("<qt>") + posten2 + QStringLiteral("<br>") + posten3
                   + QStringLiteral("<p>Das Labor bietet die Produkte dieser Posten nicht mehr an, deshalb kann "
                                    "dieser Auftrag nicht so wiederholt werden. Bitte bestellen Sie die Bilder neu "
                                    "über Ihren Warenkorb.</qt>");
        QTest::newRow("a line that names no product") << "en" << QStringList() << 1 << QString();
    }

    // The order of steps matters: the earlier order is written and decoded with the full price
    // list, and only then does the list shrink, so the missing product can only be noticed when
    // the second builder runs.
    void reorderOfProductsNoLongerOffered()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, gone);
        QFETCH(int, unnamedLine);
        QFETCH(QString, refusal);
        TestCart cart;
        cart.setPayment(KpOrder::INVOICE);
        cart.addLine(picture(QStringLiteral("beach.jpg")), QStringLiteral("Print 10x15"), 2);
        cart.addLine(picture(QStringLiteral("tower.jpg")), QStringLiteral("Print 13x18"), 1);
        cart.addLine(picture(QStringLiteral("beach.jpg")), QStringLiteral("Print 13x18"), 3);
        TestBuilder first(&cart);
        QString earlier = first.buildAll();
        QVERIFY2(!earlier.isEmpty(), qPrintable(first.errorText()));
        if (unnamedLine > 0) {
            // Blanks the product ID of one line. unnamedLine counts from 1 and the node list from
            // 0. QDomElement refers to the node in the document, so removing the text child
            // changes the document itself and leaves an empty ID element behind.
            QDomDocument changed = parse(earlier);
            const QDomElement line = changed.elementsByTagName(QStringLiteral("order_line")).at(unnamedLine - 1).toElement();
            QDomElement id = line.firstChildElement(QStringLiteral("product_id")).firstChildElement(QStringLiteral("ID"));
            QVERIFY(!id.isNull());
            id.removeChild(id.firstChild());
            earlier = changed.toString(1);
        }
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(KpOrderVARNXMLDecoder::tryNew(QStringLiteral("RE-8"), earlier));
        QVERIFY(reorder);
        // The payment is set on the re-order itself, as it is not one of the sections copied from
        // the earlier order.
        reorder->setPayment(KpOrder::INVOICE);

        // The price list as the lab has it now.
        auto listBack = qScopeGuard([] { installMasterData(); });
        QString list = readText(fixture(QStringLiteral("masterdata/productlist.xml")));
        for (const QString& id : std::as_const(gone)) {
            // Matches the fixture's exact layout, blanks and line break included. The closing "<"
            // after the ID keeps 101 from also matching a longer ID such as 1010.
            const int start = list.indexOf(QStringLiteral(" <product>\n  <productID>%1<").arg(id));
            QVERIFY2(start >= 0, qPrintable(id));
            // The end tag has 10 characters, so 11 also takes the one that follows it and the
            // product's text goes without a gap.
            const int end = list.indexOf(QLatin1String("</product>"), start) + 11;
            list.remove(start, end - start);
        }
        KpTestSupport::readCatalogue(list);
        // Proves that the products really are gone, since otherwise a missing refusal would say
        // nothing about the builder.
        for (const QString& id : std::as_const(gone))
            QVERIFY(!KpProductList::productList()->findProductByID(id));

        KpTR::setSourceLanguage(language);
        auto englishAgain = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        TestBuilder second(reorder.get());
        const QString again = second.buildAll();
        QCOMPARE(second.refusalText(), refusal);
        // The text and the refusal exclude each other: a refused re-order gives a null document,
        // and a written one gives an empty refusal.
        QCOMPARE(again.isNull(), !refusal.isEmpty());
        if (refusal.isEmpty()) {
            const QDomElement order = parse(again).documentElement().firstChildElement(QStringLiteral("order"));
            // All three lines are copied, the one without a product ID among them.
            QCOMPARE(order.firstChildElement(QStringLiteral("order_lines")).childNodes().count(), 3);
        }
    }

    // A document written by the writer, read back and written again as a re-order: a cart
    // that ships to a delivery address of its own, and one that ships to the buyer.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("different");
        QTest::newRow("delivery address of its own") << true;
        QTest::newRow("the buyer's own address") << false;
    }
    // Writes a cart, decodes the result and writes it again. Most sections must come out identical
    // the second time, and the files may differ only by their server_origin mark.
    void roundTrip()
    {
        QFETCH(bool, different);
        TestPlugin plugin;
        // The plugin offers a single file for key 201. Together with the one picture this makes
        // the two files counted at the end.
        plugin.files.insert(QStringLiteral("201"),
                            { TestPlugin::file(QStringLiteral("book.pdf"), QStringLiteral("cover")) });
        TestCart cart;
        KpCustomer* customer = cart.customer();
        customer->set(QStringLiteral("username"), QStringLiteral("anna.k"));
        customer->set(QStringLiteral("salutation"), QStringLiteral("Frau"));
        customer->set(QStringLiteral("firstname"), QStringLiteral("Anna"));
        customer->set(QStringLiteral("lastname"), QStringLiteral("Köhler"));
        customer->set(QStringLiteral("company"), QStringLiteral("Köhler & Co"));
        customer->set(QStringLiteral("street"), QStringLiteral("Lindenweg 5"));
        customer->set(QStringLiteral("zip"), QStringLiteral("50667"));
        customer->set(QStringLiteral("city"), QStringLiteral("Köln"));
        customer->set(QStringLiteral("country"), QStringLiteral("Deutschland"));
        customer->set(QStringLiteral("email"), QStringLiteral("anna@example.org"));
        customer->set(QStringLiteral("phone"), QStringLiteral("0221"));
        customer->set(QStringLiteral("cellularphone"), QStringLiteral("0170"));
        const QMap<QString, QString> delivery{ { "firstname", "Jürgen" },      { "lastname", "Größmann" },
                                               { "company", "Weiß & Söhne" },  { "street", "Schloßstraße 5" },
                                               { "zip", "80331" },             { "city", "München" },
                                               { "country", "Österreich" } };
        // In the other row the cart's delivery address is left alone and only the flag is set to
        // false, so the document names the buyer as the recipient.
        if (different) {
            for (auto it = delivery.cbegin(); it != delivery.cend(); ++it)
                cart.deliveryAddress()->set(it.key(), it.value());
        }
        cart.setDifferentDeliveryAddress(different);
        cart.setOptimize(true);
        cart.setPayment(KpOrder::INVOICE);
        cart.addLine(picture(QStringLiteral("beach.jpg")), QStringLiteral("Print 10x15"), 2);
        // The book and the CD have no picture, so both lines are added with a null image pointer.
        cart.addLine(KpImagePtr(), QStringLiteral("Photo book"), 1);
        cart.addLine(KpImagePtr(), QStringLiteral("Picture CD"), 1);
        TestBuilder first(&cart, &plugin);
        const QString earlier = first.buildAll();
        QVERIFY(!earlier.isEmpty());

        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
            KpOrderVARNXMLDecoder::tryNew(QStringLiteral("RE-7"), earlier));
        QVERIFY(reorder);
        // Compares the decoded buyer with the cart's own customer and not with literals, so each
        // field has to survive both writing and reading.
        for (const char* key : { "salutation", "firstname", "lastname", "company", "street", "zip",
                                 "city", "country", "email", "phone", "cellularphone", "username" })
            QCOMPARE(reorder->customer()->get(QLatin1String(key)), customer->get(QLatin1String(key)));
        QCOMPARE(reorder->differentDeliveryAddress(), different);
        // The flag is part of the loop condition, so the loop does not run at all in the row
        // without a separate address.
        for (auto it = delivery.cbegin(); it != delivery.cend() && different; ++it)
            QCOMPARE(reorder->deliveryAddress()->get(it.key()), it.value());
        QVERIFY(reorder->optimize());

        // The re-order's document: its own header, buyer and payment, the earlier lines,
        // files and price.
        reorder->setPayment(KpOrder::INVOICE);
        TestBuilder second(reorder.get(), &plugin);
        // The first build has already used the plugin. Clearing the record here means that the
        // check after the second build sees only calls made for the re-order, and there must be
        // none, as the files come from the earlier document.
        plugin.calls.clear();
        const QString again = second.buildAll();
        QVERIFY(!again.isEmpty());
        QVERIFY(plugin.calls.isEmpty());
        const QDomElement before = parse(earlier).documentElement().firstChildElement(QStringLiteral("order"));
        const QDomElement after = parse(again).documentElement().firstChildElement(QStringLiteral("order"));
        // Compares names and sequence of all sections, so a re-order has neither more nor fewer of
        // them than the order it repeats.
        QCOMPARE(childNames(after), childNames(before));
        // The files are left out of this list because they gain the mark; they are compared
        // separately below.
        for (const char* section : { "order_lines", "price", "buyer", "deliveries", "attributes" })
            QCOMPARE(serialised(after.firstChildElement(QLatin1String(section))),
                     serialised(before.firstChildElement(QLatin1String(section))));
        const QDomElement files = after.firstChildElement(QStringLiteral("files"));
        QCOMPARE(files.childNodes().count(), 2);
        for (QDomElement file = files.firstChildElement(); !file.isNull(); file = file.nextSiblingElement()) {
            QCOMPARE(textAt(file, QStringLiteral("server_origin/ID")), QStringLiteral("RE-7"));
            // Takes the mark out of the parsed document so that the rest can be compared as a
            // whole. Only a child of the file is removed, so stepping on to the next file still
            // works.
            file.removeChild(file.firstChildElement(QStringLiteral("server_origin")));
        }
        QCOMPARE(serialised(files), serialised(before.firstChildElement(QStringLiteral("files"))));
    }
};

// Supplies main() and runs the class above. Since that class uses Q_OBJECT inside a .cpp file, the
// moc output has to be included after it.
QTEST_MAIN(TestReorder)
#include "tst_reorder.moc"
