// Wire format of the account-service binding: requests as the call stubs write them, and
// answers as the stubs read them.
#include <QtTest>

#include "KpSoapCompat.h"
#include "KpSoapTestTransport.h"
#include "sileH.h"

using namespace sile;

namespace {

// Calls that pass this address reach the wire with its path, so the request line in
// envelopeAndHeader must read POST /cgi-bin/SOAPer.
const char *kEndpoint = "http://account.test/cgi-bin/SOAPer";

// Wraps an answer body the way the service would. The service namespace is bound to the prefix z
// here, while the stubs write zeffsile, so an answer is recognised by namespace and not by prefix.
// Rows that use xsi:, xsd:, SOAP-ENC: or SOAP-ENV: rely on the declarations made here.
QByteArray sileEnvelope(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:z=\"http://localhost/ZEFFSILEServer\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Keeps a null text apart from an empty one: null becomes "(null)", while "" stays empty, so two
// items can print as k: and n:(null).
QByteArray textOf(const char *s)
{
    return s ? QByteArray(s) : QByteArray("(null)");
}

// "errors=[A,-] out=[k:v]": what an answer holds, null items as "-".
template <class Response>
QByteArray summary(const Response &r)
{
    QByteArray out = "errors=";
    // An absent array and an array without items are different results and must print differently:
    // null for the first, [] for the second.
    if (!r.errors) {
        out += "null";
    } else {
        QByteArrayList items;
        // Runs over the declared size, not over the items that arrived, so slots nobody filled
        // appear as "-". With __size 2 and one item DENIED the result is [DENIED,-].
        for (int i = 0; i < r.errors->__size; ++i)
            items << (r.errors->__ptr[i] ? textOf(r.errors->__ptr[i]->token) : QByteArray("-"));
        out += "[" + items.join(',') + "]";
    }
    out += " out=";
    if (!r.outParameters) {
        out += "null";
    } else {
        QByteArrayList items;
        for (int i = 0; i < r.outParameters->__size; ++i) {
            const zeffsile__Parameter *p = r.outParameters->__ptr[i];
            // The null check concerns the whole item. A present item with a null key or value
            // still prints as a pair, through textOf.
            items << (p ? textOf(p->key) + ":" + textOf(p->value) : QByteArray("-"));
        }
        out += "[" + items.join(',') + "]";
    }
    return out;
}

} // namespace

// Each test sets an answer on the transport, calls a stub, and then looks at the sent text, the
// return code or the filled response. The answer has to be set before the call, because the stub
// sends and reads in one go. Requests are compared as exact text, so a change in field order,
// prefixes or empty-element form shows up here.
class TestSileWire : public QObject
{
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so it is valid only while a test function runs.
    // The helpers below allocate from its soap context, which is why no test deletes the objects
    // it builds.
    KpSoapTestTransport *t = nullptr;
    // The word struct is needed in the return type: inside the class this function's name hides
    // the type soap.
    struct soap *soap() const { return t->soap(); }
    // Expected requests repeat equal texts in place, so two calls with the same text must give two
    // different pointers. One pointer used twice is written as a reference, as
    // sharedTextGoesOutOnce() shows.
    char *s(const char *text) { return KpSoapCompat::text(soap(), text); }
    zeffsile__CallInfo *callInfo()
    {
        zeffsile__CallInfo *c = soap_new_zeffsile__CallInfo(soap());
        c->protocolVersion = s("01010000");
        return c;
    }
    // Builds an array in the soap context from key and value pairs. A pair with a null key stands
    // for a null item: it takes up a slot and counts in __size, and its value is ignored.
    ArrayOfParameters *params(const QList<QPair<const char *, const char *>> &pairs)
    {
        ArrayOfParameters *a = soap_new_ArrayOfParameters(soap());
        a->__size = int(pairs.size());
        // One pointer more than needed, so an empty list still asks for memory and gets a __ptr.
        // That separates an array with no items, written as Parameter[0], from one that is absent
        // and not written. Three pairs allocate four pointers but set __size to 3; the spare one
        // is never filled.
        a->__ptr = static_cast<zeffsile__Parameter **>(soap_malloc(soap(), sizeof(zeffsile__Parameter *) * (pairs.size() + 1)));
        for (int i = 0; i < pairs.size(); ++i) {
            if (!pairs.at(i).first) {
                // soap_malloc does not clear the memory, so the empty slot has to be set to null
                // explicitly.
                a->__ptr[i] = nullptr;
                continue;
            }
            a->__ptr[i] = soap_new_zeffsile__Parameter(soap());
            a->__ptr[i]->key = s(pairs.at(i).first);
            a->__ptr[i]->value = s(pairs.at(i).second);
        }
        return a;
    }
    // The operation element of the last request, without the envelope around it.
    QByteArray sentOperation() const
    {
        // Cuts from the first element with the service prefix to the end tag of the Body. The
        // namespace declaration does not match, since it has no "<" before zeffsile. Elements that
        // follow the operation element inside the Body stay in the result.
        const QByteArray body = t->sentBody();
        const int from = body.indexOf("<zeffsile:");
        const int to = body.indexOf("</SOAP-ENV:Body>");
        // If either mark is missing the whole body is returned, so a failing comparison shows what
        // was really sent.
        return from < 0 || to < 0 ? body : body.mid(from, to - from);
    }

private slots:
    // Qt Test runs this before each test function and before each data row, so every row starts
    // with a new transport and context and sees nothing of earlier answers or errors.
    void init()
    {
        t = new KpSoapTestTransport;
        // Has to come before the first stub call, and the tests also allocate from this context,
        // so it is prepared here and not in the single tests.
        KpSoapCompat::prepareAccountServiceContext(soap());
    }
    void cleanup()
    {
        delete t;
        t = nullptr;
    }

    void envelopeAndHeader();
    void defaultEndpointAndAction();
    void requestFieldsInOrder();
    void arraysOnTheWire();
    void sharedTextGoesOutOnce();
    // Qt Test pairs a function with its rows by name: the _data suffix must follow the exact name
    // of the test that fetches them.
    void readsAnswers_data();
    void readsAnswers();
    void readsArrayLimit();
    void readsAddressBook();
    void readsBooleans_data();
    void readsBooleans();
    void readsPing();
    void faultAndMissingAnswer();
};

// The whole request of a getUserData call: envelope with the five prefixes, encoding style, the
// operation element with its fields unqualified and without types.
void TestSileWire::envelopeAndHeader()
{
    t->answer(sileEnvelope("<z:getUserDataResponse></z:getUserDataResponse>"));
    zeffsile__getUserDataResponse r;
    // The login and the ZS_Login value have the same text but separate memory, so both are
    // expected written out in place. The null client argument leaves no trace in the request.
    QCOMPARE(soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("anna"), s("geheim"),
                                             params({ { "ZS_Login", "anna" } }), nullptr, r),
             int(SOAP_OK));
    // The comparison covers every byte of the body, including the line break after the XML
    // declaration and the CR LF after the closing Envelope tag.
    QCOMPARE(t->sentBody(),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                        "xmlns:zeffsile=\"http://localhost/ZEFFSILEServer\">"
                        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
                        "<zeffsile:getUserData>"
                        "<callInfo><protocolVersion>01010000</protocolVersion></callInfo>"
                        "<login>anna</login><password>geheim</password>"
                        "<inParameters xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"zeffsile:Parameter[1]\">"
                        "<item><key>ZS_Login</key><value>anna</value></item></inParameters>"
                        "</zeffsile:getUserData></SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n"));
    // The header is checked piece by piece, without fixing its remaining lines or their order.
    // Each check passes the header as its message, so a failure prints all of it.
    const QByteArray header = t->sentHeader();
    QVERIFY2(header.startsWith("POST /cgi-bin/SOAPer HTTP/1.1\r\n"), header.constData());
    QVERIFY2(header.contains("Content-Type: text/xml; charset=utf-8\r\n"), header.constData());
    QVERIFY2(header.contains("\r\nSOAPAction: \"\""), header.constData());
}

// A null endpoint posts to the definition's own address (https, never plain http); a null
// action goes out as two double quotes.
void TestSileWire::defaultEndpointAndAction()
{
    t->answer(sileEnvelope("<z:pingResponse><numerPlusOne>2</numerPlusOne></z:pingResponse>"));
    zeffsile__pingResponse r;
    QCOMPARE(soap_call_zeffsile__ping(soap(), nullptr, nullptr, 1, r), int(SOAP_OK));
    const QByteArray header = t->sentHeader();
    // Port 443 in the Host line is what shows that the default address is https. The path is the
    // same as in kEndpoint, so host and port tell the two apart.
    QVERIFY2(header.contains("\r\nHost: localhost:443\r\n"), header.constData());
    QVERIFY2(header.startsWith("POST /cgi-bin/SOAPer HTTP/1.1\r\n"), header.constData());
    QVERIFY2(header.contains("\r\nSOAPAction: \"\""), header.constData());
    QCOMPARE(sentOperation(), QByteArray("<zeffsile:ping><number>1</number></zeffsile:ping>"));
}

// Makes three calls on one context. Each needs its own answer set just before it, and
// sentOperation() then refers to the latest request.
void TestSileWire::requestFieldsInOrder()
{
    // Null client identification: no element at all.
    t->answer(sileEnvelope("<z:getUserDataResponse/>"));
    zeffsile__getUserDataResponse user;
    QCOMPARE(soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, user),
             int(SOAP_OK));
    QCOMPARE(sentOperation(), QByteArray("<zeffsile:getUserData><callInfo><protocolVersion>01010000</protocolVersion>"
                                         "</callInfo><login>a</login><password>b</password></zeffsile:getUserData>"));

    // insertUser: parameters before the user status name; an empty text is an empty element.
    t->answer(sileEnvelope("<z:insertUserResponse/>"));
    zeffsile__insertUserResponse insert;
    // A null callInfo is left out completely, so inParameters becomes the first child. The value
    // "" is not null and therefore still appears, as <value/>.
    QCOMPARE(soap_call_zeffsile__insertUser(soap(), kEndpoint, "", nullptr, params({ { "k", "" } }), s("member"), insert),
             int(SOAP_OK));
    QCOMPARE(sentOperation(), QByteArray("<zeffsile:insertUser><inParameters xsi:type=\"SOAP-ENC:Array\" "
                                         "SOAP-ENC:arrayType=\"zeffsile:Parameter[1]\"><item><key>k</key><value/>"
                                         "</item></inParameters><userStatusName>member</userStatusName></zeffsile:insertUser>"));

    // Client identification, when given, comes last.
    zeffsile__ClientIdent *client = soap_new_zeffsile__ClientIdent(soap());
    client->remoteAddr = s("10.0.0.1");
    t->answer(sileEnvelope("<z:useServiceResponse/>"));
    zeffsile__useServiceResponse use;
    // Both callInfo and the parameter list are null here, so the client element directly follows
    // service.
    QCOMPARE(soap_call_zeffsile__useService(soap(), kEndpoint, "", nullptr, s("a"), s("b"), s("print"), nullptr, client, use),
             int(SOAP_OK));
    QCOMPARE(sentOperation(), QByteArray("<zeffsile:useService><login>a</login><password>b</password><service>print"
                                         "</service><client><remoteAddr>10.0.0.1</remoteAddr></client></zeffsile:useService>"));
}

// Empty and absent arrays, and the position of the item after a left-out null item.
void TestSileWire::arraysOnTheWire()
{
    struct Case { ArrayOfParameters *array; QByteArray expected; };
    // Both arrays hold nothing, but empty has a __ptr and size 0, while absent is left as soap_new
    // made it. The first must produce an inParameters element and the second none.
    ArrayOfParameters *empty = params({});
    ArrayOfParameters *absent = soap_new_ArrayOfParameters(soap());
    // Positions count from 0, and null items still count in the declared size. With items null, b,
    // c the type says [3], b carries position [1], and c needs none because it follows directly.
    // With a, null, c it is c that carries [2]. All arrays are built before the loop, so they must
    // survive the calls made for the cases before them.
    const QList<Case> cases{
        { empty, "<zeffsile:prepareInsertUser><inParameters xsi:type=\"SOAP-ENC:Array\" "
                 "SOAP-ENC:arrayType=\"zeffsile:Parameter[0]\"></inParameters></zeffsile:prepareInsertUser>" },
        { absent, "<zeffsile:prepareInsertUser></zeffsile:prepareInsertUser>" },
        { params({ { nullptr, nullptr }, { "b", "2" }, { "c", "3" } }),
          "<zeffsile:prepareInsertUser><inParameters xsi:type=\"SOAP-ENC:Array\" "
          "SOAP-ENC:arrayType=\"zeffsile:Parameter[3]\"><item SOAP-ENC:position=\"[1]\"><key>b</key><value>2</value></item>"
          "<item><key>c</key><value>3</value></item></inParameters></zeffsile:prepareInsertUser>" },
        { params({ { "a", "1" }, { nullptr, nullptr }, { "c", "3" } }),
          "<zeffsile:prepareInsertUser><inParameters xsi:type=\"SOAP-ENC:Array\" "
          "SOAP-ENC:arrayType=\"zeffsile:Parameter[3]\"><item><key>a</key><value>1</value></item>"
          "<item SOAP-ENC:position=\"[2]\"><key>c</key><value>3</value></item></inParameters></zeffsile:prepareInsertUser>" },
    };
    for (const Case &c : cases) {
        t->answer(sileEnvelope("<z:prepareInsertUserResponse/>"));
        zeffsile__prepareInsertUserResponse r;
        QCOMPARE(soap_call_zeffsile__prepareInsertUser(soap(), kEndpoint, "", nullptr, c.array, r), int(SOAP_OK));
        QCOMPARE(sentOperation(), c.expected);
    }
}

// A text two fields point to is written once, as an independent element after the operation
// element, and referred to at both places (the number is the runtime's).
void TestSileWire::sharedTextGoesOutOnce()
{
    // Sharing is decided by the pointer, not by equal text. Both fields are therefore pointed at
    // this one copy after params() has given them their own.
    char *same = s("x");
    ArrayOfParameters *a = params({ { "k", "v" } });
    a->__ptr[0]->key = same;
    a->__ptr[0]->value = same;
    t->answer(sileEnvelope("<z:prepareInsertUserResponse/>"));
    zeffsile__prepareInsertUserResponse r;
    QCOMPARE(soap_call_zeffsile__prepareInsertUser(soap(), kEndpoint, "", nullptr, a, r), int(SOAP_OK));
    QString sent = QString::fromUtf8(sentOperation());
    // Ids are numbered at run time, so each underscore, digits and closing quote is rewritten to
    // _1 before comparing. An href="#_7" and an id="_7" both end in _1.
    sent.replace(QRegularExpression(QStringLiteral("_[0-9]+\"")), QStringLiteral("_1\""));
    // The id element lies behind the operation's end tag and is part of the text because
    // sentOperation() cuts at the end of the Body. Outside its field it carries its own xsi:type.
    QCOMPARE(sent.toUtf8(), QByteArray("<zeffsile:prepareInsertUser><inParameters xsi:type=\"SOAP-ENC:Array\" "
                                         "SOAP-ENC:arrayType=\"zeffsile:Parameter[1]\"><item><key href=\"#_1\"/>"
                                         "<value href=\"#_1\"/></item></inParameters></zeffsile:prepareInsertUser>"
                                         "<id id=\"_1\" xsi:type=\"xsd:string\">x</id>"));
}

// The content column is what stands inside getUserDataResponse, and expected is the form summary()
// gives. Rows that end in an error are judged by their return code.
void TestSileWire::readsAnswers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rc");
    QTest::addColumn<QByteArray>("expected");
    // Ends at the equals sign: each row appends the quoted item type and size. The parameter lists
    // use it as well as the error lists.
    const QByteArray errType = "xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=";
    QTest::newRow("success, no lists") << QByteArray() << int(SOAP_OK) << QByteArray("errors=null out=null");
    QTest::newRow("empty error list")
        << QByteArray("<errors " + errType + "\"z:Error[0]\"/>") << int(SOAP_OK) << QByteArray("errors=[] out=null");
    // The declared size decides the number of slots, so readers of an answer must expect null
    // items within __size.
    QTest::newRow("declared two, one item: second slot null")
        << QByteArray("<errors " + errType + "\"z:Error[2]\"><item><token>DENIED</token></item></errors>")
        << int(SOAP_OK) << QByteArray("errors=[DENIED,-] out=null");
    QTest::newRow("declared one, two items: second skipped")
        << QByteArray("<errors " + errType + "\"z:Error[1]\"><item><token>A</token></item><item><token>B</token></item></errors>")
        << int(SOAP_OK) << QByteArray("errors=[A] out=null");
    // The nil item takes slot 0. Position [2] then moves C to the third slot, and slot 1, which
    // nothing filled, stays null.
    QTest::newRow("position after a null item")
        << QByteArray("<errors " + errType + "\"z:Error[3]\"><item xsi:nil=\"true\"/><item SOAP-ENC:position=\"[2]\">"
                      "<token>C</token></item></errors>")
        << int(SOAP_OK) << QByteArray("errors=[-,-,C] out=null");
    // Index 5 does not exist in an array of size 1. The call fails; the array is not enlarged and
    // the item is not dropped.
    QTest::newRow("position outside the array")
        << QByteArray("<errors " + errType + "\"z:Error[1]\"><item SOAP-ENC:position=\"[5]\"><token>C</token></item></errors>")
        << int(SOAP_IOB) << QByteArray("errors=null out=null");
    QTest::newRow("wrong item type") << QByteArray("<errors " + errType + "\"xsd:string[1]\"><item>x</item></errors>")
                                     << int(SOAP_TYPE) << QByteArray("errors=null out=null");
    QTest::newRow("any item type")
        << QByteArray("<errors " + errType + "\"xsd:anyType[1]\"><item><token>A</token></item></errors>") << int(SOAP_OK)
        << QByteArray("errors=[A] out=null");
    // The element is called p and not item, value comes before key, and outParameters before
    // errors. The result is the same as in the usual order.
    QTest::newRow("item names and field order do not matter")
        << QByteArray("<outParameters " + errType + "\"z:Parameter[1]\"><p><value>v</value><key>k</key></p></outParameters>"
                      "<errors " + errType + "\"z:Error[0]\"/>")
        << int(SOAP_OK) << QByteArray("errors=[] out=[k:v]");
    QTest::newRow("unknown element between fields")
        << QByteArray("<errors " + errType + "\"z:Error[0]\"/><extra><deep>1</deep></extra>"
                      "<outParameters " + errType + "\"z:Parameter[1]\"><item><key>k</key><value>v</value></item></outParameters>")
        << int(SOAP_OK) << QByteArray("errors=[] out=[k:v]");
    QTest::newRow("duplicate field: first wins")
        << QByteArray("<outParameters " + errType + "\"z:Parameter[1]\"><item><key>first</key><value>1</value></item></outParameters>"
                      "<outParameters " + errType + "\"z:Parameter[1]\"><item><key>second</key><value>2</value></item></outParameters>")
        << int(SOAP_OK) << QByteArray("errors=null out=[first:1]");
    // An empty element reads as "" and a nil element as null, and textOf() keeps the two visible
    // as k: and n:(null).
    QTest::newRow("empty text and nil")
        << QByteArray("<outParameters " + errType + "\"z:Parameter[2]\"><item><key>k</key><value></value></item>"
                      "<item><key>n</key><value xsi:nil=\"true\"/></item></outParameters>")
        << int(SOAP_OK) << QByteArray("errors=null out=[k:,n:(null)]");
    QTest::newRow("nil list") << QByteArray("<errors xsi:nil=\"true\"/>") << int(SOAP_OK) << QByteArray("errors=null out=null");
    // The content closes the answer element itself so that the array can stand behind it as an
    // independent element. The end marker tells readsAnswers() not to add a second closing tag. As
    // no outParameters is present, that function also inserts one with href="#_1".
    QTest::newRow("list by reference, after the answer")
        << QByteArray("</z:getUserDataResponse><SOAP-ENC:Array id=\"_1\" " + errType
                      + "\"z:Parameter[1]\"><item><key>k</key><value>v</value></item></SOAP-ENC:Array>"
                        "<z:getUserDataResponse-end/>")
        << int(SOAP_OK) << QByteArray("errors=null out=[k:v]");
    // Here the list is in place and only its texts are referred to. The content already has
    // outParameters, so no reference is inserted for it.
    QTest::newRow("texts by reference")
        << QByteArray("<outParameters " + errType + "\"z:Parameter[1]\"><item><key href=\"#_2\"/><value href=\"#_3\"/>"
                      "</item></outParameters></z:getUserDataResponse><id id=\"_2\" xsi:type=\"xsd:string\">k</id>"
                      "<id id=\"_3\" xsi:type=\"xsd:string\">v</id><z:getUserDataResponse-end/>")
        << int(SOAP_OK) << QByteArray("errors=null out=[k:v]");
    // Members are matched by local name whatever their prefix; SOAP-ENV elements are no members.
    QTest::newRow("members with the service's prefix")
        << QByteArray("<z:errors " + errType + "\"z:Error[1]\"><item><z:token>DENIED</z:token></item></z:errors>"
                      "<z:outParameters " + errType + "\"z:Parameter[1]\"><item><z:key>k</z:key><z:value>v</z:value>"
                      "</item></z:outParameters>")
        << int(SOAP_OK) << QByteArray("errors=[DENIED] out=[k:v]");
    QTest::newRow("members with a prefix of another namespace")
        << QByteArray("<p:errors xmlns:p=\"urn:elsewhere\" " + errType + "\"z:Error[1]\"><item><p:token>A</p:token>"
                      "</item></p:errors>")
        << int(SOAP_OK) << QByteArray("errors=[A] out=null");
    QTest::newRow("prefixed duplicate: first wins")
        << QByteArray("<errors " + errType + "\"z:Error[1]\"><item><token>FIRST</token></item></errors>"
                      "<z:errors " + errType + "\"z:Error[1]\"><item><token>SECOND</token></item></z:errors>")
        << int(SOAP_OK) << QByteArray("errors=[FIRST] out=null");
    QTest::newRow("SOAP-ENV element among the members")
        << QByteArray("<SOAP-ENV:errors " + errType + "\"z:Error[1]\"><item><token>A</token></item></SOAP-ENV:errors>")
        << int(SOAP_TAG_MISMATCH) << QByteArray();
    // An unknown element is normally skipped, as in the row with extra. With mustUnderstand="1"
    // the same situation has to fail the whole call.
    QTest::newRow("unknown element to be understood")
        << QByteArray("<errors " + errType + "\"z:Error[0]\"/><policy SOAP-ENV:mustUnderstand=\"1\">x</policy>")
        << int(SOAP_MUSTUNDERSTAND)
        << QByteArray("errors=null out=null");
}

void TestSileWire::readsAnswers()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rc);
    QFETCH(QByteArray, expected);
    QByteArray body = "<z:getUserDataResponse>" + content + "</z:getUserDataResponse>";
    // Rows with the marker bring their own closing tag, so the body is put together again without
    // the one added above, and the marker is removed before sending.
    if (content.contains("<z:getUserDataResponse-end/>")) {
        // The answer element closes inside the content; an href to the list follows it.
        body = "<z:getUserDataResponse>" + content;
        body.replace("<z:getUserDataResponse-end/></z:getUserDataResponse>", "");
        body.replace("<z:getUserDataResponse-end/>", "");
        // For the list by reference the body becomes an answer holding <outParameters
        // href="#_1"/>, followed by the array with id _1.
        if (!body.contains("<outParameters"))
            body.replace("<z:getUserDataResponse>", "<z:getUserDataResponse><outParameters href=\"#_1\"/>");
    }
    t->answer(sileEnvelope(body));
    zeffsile__getUserDataResponse r;
    const int result = soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, r);
    QCOMPARE(result, rc);
    // The response is compared after a successful call; for a failed one the return code is the
    // whole result.
    if (rc == SOAP_OK)
        QCOMPARE(summary(r), expected);
}

// A declared size up to the runtime's limit gives that many slots; above it the size counts as
// not given and the items are read to the end of the array.
void TestSileWire::readsArrayLimit()
{
    // Both answers contain two items. A declared 100000 gives 100000 slots, of which two are
    // filled; a declared 100001 is disregarded and gives __size 2. Either way B must be at index
    // 1.
    const QList<QPair<int, int>> cases{ { 100000, 100000 }, { 100001, 2 } };
    for (const auto &c : cases) {
        t->answer(sileEnvelope("<z:getUserDataResponse><errors xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:Error["
                               + QByteArray::number(c.first) + "]\"><item><token>A</token></item><item><token>B</token>"
                               "</item></errors></z:getUserDataResponse>"));
        zeffsile__getUserDataResponse r;
        QCOMPARE(soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, r),
                 int(SOAP_OK));
        QVERIFY(r.errors);
        QCOMPARE(r.errors->__size, c.second);
        QCOMPARE(QByteArray(r.errors->__ptr[1]->token), QByteArray("B"));
    }
}

void TestSileWire::readsAddressBook()
{
    // Builds a nested answer: an outer array whose items each wrap an inner array with one
    // parameter. The number of names must agree with the [3] declared below and with the loop that
    // reads them back.
    QByteArray items;
    for (const char *name : { "Anna", "Bernd", "" }) {
        items += "<item><arrayOfParameters xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:Parameter[1]\"><item>"
                 "<key>Ecom_ShipTo_Postal_Name_First</key><value>" + QByteArray(name) + "</value></item></arrayOfParameters></item>";
    }
    t->answer(sileEnvelope("<z:getAddressbookListResponse><errors xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:Error[0]\"/>"
                           "<arrayOfOutParameters xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:ArrayOfArrayOfParameter[3]\">"
                           + items + "</arrayOfOutParameters></z:getAddressbookListResponse>"));
    zeffsile__getAddressbookListResponse r;
    QCOMPARE(soap_call_zeffsile__getAddressbookList(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, r),
             int(SOAP_OK));
    // QVERIFY leaves the function on failure, so the size check has to come before the loop uses
    // the slots 0 to 2.
    QVERIFY(r.arrayOfOutParameters && r.arrayOfOutParameters->__size == 3);
    QByteArrayList names;
    for (int i = 0; i < 3; ++i) {
        const ArrayOfParameters *p = r.arrayOfOutParameters->__ptr[i]->arrayOfParameters;
        QVERIFY(p && p->__size == 1);
        names << p->__ptr[0]->value;
    }
    QCOMPARE(names, QByteArrayList({ "Anna", "Bernd", "" }));
}

void TestSileWire::readsBooleans_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("rc");
    QTest::addColumn<bool>("value");
    QTest::newRow("true") << QByteArray("true") << int(SOAP_OK) << true;
    QTest::newRow("1") << QByteArray("1") << int(SOAP_OK) << true;
    QTest::newRow("0") << QByteArray("0") << int(SOAP_OK) << false;
    QTest::newRow("yes") << QByteArray("yes") << int(SOAP_TYPE) << false;
    // The text column also carries the attribute in the typed rows, from the quote after the value
    // up to an open quote at the end. readsBooleans() takes it apart and adds the closing quote.
    QTest::newRow("typed boolean") << QByteArray("true\" xsi:type=\"xsd:boolean") << int(SOAP_OK) << true;
    QTest::newRow("typed as string") << QByteArray("true\" xsi:type=\"xsd:string") << int(SOAP_TYPE) << false;
}

// The booleans of authenticateUser: "true"/"false" or 0/1, anything else a type error.
void TestSileWire::readsBooleans()
{
    QFETCH(QByteArray, text);
    QFETCH(int, rc);
    QFETCH(bool, value);
    QByteArray element = "<hasAccess>" + text + "</hasAccess>";
    if (text.contains("xsi:type")) {
        // For the typed rows the value is everything before the first quote. true"
        // xsi:type="xsd:boolean becomes <hasAccess xsi:type="xsd:boolean">true</hasAccess>.
        const QByteArray v = text.left(text.indexOf('"'));
        const QByteArray type = text.mid(text.indexOf("xsi:type"));
        element = "<hasAccess " + type + "\">" + v + "</hasAccess>";
    }
    // The two fields before hasAccess have fixed, opposite values, so a mix-up between them is
    // noticed in each successful row.
    t->answer(sileEnvelope("<z:authenticateUserResponse><loginExists>true</loginExists><passwordCorrect>false"
                           "</passwordCorrect>" + element + "</z:authenticateUserResponse>"));
    zeffsile__authenticateUserResponse r;
    QCOMPARE(soap_call_zeffsile__authenticateUser(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, r), rc);
    if (rc == SOAP_OK) {
        QVERIFY(r.loginExists);
        QVERIFY(!r.passwordCorrect);
        QCOMPARE(r.hasAccess, value);
    }
}

// The answer of ping spells its field "numerPlusOne" (with or without a prefix); the correct
// spelling is not read.
void TestSileWire::readsPing()
{
    t->answer(sileEnvelope("<z:pingResponse><numerPlusOne>8</numerPlusOne></z:pingResponse>"));
    zeffsile__pingResponse r;
    QCOMPARE(soap_call_zeffsile__ping(soap(), kEndpoint, "", 7, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 8);
    t->answer(sileEnvelope("<z:pingResponse><numberPlusOne>8</numberPlusOne></z:pingResponse>"));
    // The same r still holds 8 from the call before. Expecting 0 shows that the stub resets the
    // response before reading, and that the other spelling is passed over as an unknown element
    // without an error.
    QCOMPARE(soap_call_zeffsile__ping(soap(), kEndpoint, "", 7, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 0);
    t->answer(sileEnvelope("<z:pingResponse><z:numerPlusOne>9</z:numerPlusOne></z:pingResponse>"));
    QCOMPARE(soap_call_zeffsile__ping(soap(), kEndpoint, "", 8, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 9);
}

// A fault is returned with its code and string readable; an answer of another operation is no
// answer at all.
void TestSileWire::faultAndMissingAnswer()
{
    t->answer(sileEnvelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>database down"
                           "</faultstring></SOAP-ENV:Fault>"));
    zeffsile__getUserDataResponse r;
    QCOMPARE(soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, r),
             int(SOAP_SVR_FAULT));
    // The text is taken from the context right after the failed call, before the next call uses
    // that context. Code and string are joined with a colon and a space.
    QCOMPARE(KpSoapCompat::faultText(soap()), QStringLiteral("SOAP-ENV:Server: database down"));

    // An errors field would fit getUserDataResponse too, so it is the name of the answer element
    // alone that makes this a mismatch.
    t->answer(sileEnvelope("<z:updateUserResponse><errors xsi:nil=\"true\"/></z:updateUserResponse>"));
    QCOMPARE(soap_call_zeffsile__getUserData(soap(), kEndpoint, "", callInfo(), s("a"), s("b"), nullptr, nullptr, r),
             int(SOAP_TAG_MISMATCH));
}

// Runs the tests without creating an application object, so nothing in this class may depend on
// one or on its event loop.
QTEST_APPLESS_MAIN(TestSileWire)
#include "tst_silewire.moc"
