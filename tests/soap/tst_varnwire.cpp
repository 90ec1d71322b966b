// Wire format of the order-server binding: requests as the call stubs write them (checked
// against recorded request files), and answers as the stubs read them.
#include <QtTest>

#include "KpSoapCompat.h"
#include "KpSoapTestTransport.h"
#include "varnH.h"

#include <sstream>

using namespace varn;

// The round trip test builds a bare writing context and needs this table to bind the prefixes it
// writes, varn: among them. The other tests use the context made ready by
// prepareOrderServerContext.
extern SOAP_NMAC struct Namespace varn_namespaces[];

namespace {

// The stubs want a full endpoint address, though each answer comes from the queue of the test
// transport. The .test top-level domain is reserved, so no real host bears this name.
const char *kEndpoint = "http://order.test/cgi-bin/SOAPqlm";

// Builds a whole envelope around one answer element with the varn prefix. With "pingResponse" and
// a numerPlusOne of 42 the Body holds varn:pingResponse around the unprefixed member. Neither name
// nor content is checked here, which lets tests queue misnamed or malformed answers. Without
// content the answer is a plain success with ID 0.
QByteArray answerFor(const char *responseElement, const QByteArray &content = "<returnCode><ID>0</ID><name>OK</name></returnCode>")
{
    return KpSoapTestTransport::envelope("<varn:" + QByteArray(responseElement) + ">" + content + "</varn:"
                                         + QByteArray(responseElement) + ">");
}

// KP_FIXTURE_DIR has to be a string literal set by the build, since it is joined with "/soap/" at
// compile time.
QString fixture(const QString &name)
{
    return QStringLiteral(KP_FIXTURE_DIR "/soap/") + name;
}

} // namespace

// Each test queues an answer on the transport, calls a stub, then looks at the bytes sent, the
// values read, or both. The transport owns the soap context, so everything allocated through s()
// and named() belongs to the test that asked for it.
class TestVarnWire : public QObject
{
    Q_OBJECT

private:
    // Set by init() and cleared by cleanup(), so it is only valid inside a running test function.
    KpSoapTestTransport *t = nullptr;
    struct soap *soap() const { return t->soap(); }
    // Gives a separate pointer at each call, even for equal texts. The href checks depend on that:
    // the serializer recognises a shared value by its address, not by its content.
    char *s(const char *text) { return KpSoapCompat::text(soap(), text); }
    // Allocated in the context and never deleted by the test. Each call makes a new object, so two
    // equal IDs still go out as two inline elements.
    varn__NamedID *named(const char *id, const char *name)
    {
        varn__NamedID *n = soap_new_varn__NamedID(soap());
        n->ID = s(id);
        n->name = s(name);
        return n;
    }
    // Kept out of the slots section, because QtTest would otherwise run it as a test of its own.
    void checkGolden(const QString &name, const QByteArray &body);

private slots:
    // QtTest calls this before each test function and again before each data row. A row therefore
    // starts with a new context and leaves no queued answers, installed hooks or reference numbers
    // to the next one.
    void init()
    {
        t = new KpSoapTestTransport;
        KpSoapCompat::prepareOrderServerContext(soap());
    }
    // Runs after a failed check too, as QCOMPARE and QVERIFY merely return from the test function.
    void cleanup()
    {
        delete t;
        t = nullptr;
    }

    // QtTest finds the rows by name: requests_data feeds requests, and so on for each pair below.
    // Renaming one half alone cuts the test off from its rows.
    void requests_data();
    void requests();
    void multiReferenceOnlyOnPurpose();
    void dimeUpload();
    void dimeUploadOfShrunkFile();

    void readsAnyOrderAndSkipsUnknown();
    void readsHrefForwardAndBackward();
    void failsOnMissingHrefTarget();
    void failsOnMustUnderstand();
    void readsOnlyTheMisspelledVoucherAnswer();
    void answerElementMismatch_data();
    void answerElementMismatch();
    void readsPrefixedMembers_data();
    void readsPrefixedMembers();
    void nullActionSendsTheEmptyAction_data();
    void nullActionSendsTheEmptyAction();
    void readsBooleans_data();
    void readsBooleans();
    void readsIntegers_data();
    void readsIntegers();
    void readsArrays_data();
    void readsArrays();
    void readsFaultWithoutBodies();
    void readsEmptyAndMissingResults();
    void roundTripsMasterData();
};

// Compares a request with its recorded file, or records it first when asked to. A failed check in
// here returns from this helper only, not from the calling test, so the call belongs at the end of
// a test.
void TestVarnWire::checkGolden(const QString &name, const QByteArray &body)
{
    const QString path = fixture(name + QStringLiteral(".xml"));
    // Only the presence of the variable counts: a value of 0 or an empty one also rewrites the
    // files. In that mode each request is compared with what was just written, so the recorded
    // files have to be looked over by hand afterwards.
    if (qEnvironmentVariableIsSet("KP_UPDATE_GOLDEN")) {
        // The block limits the life of this file object: its destructor flushes and closes the
        // file before it is opened again for reading below.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(body);
    }
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(body, f.readAll());
}

// Each name does three jobs: row title, selector of the branch in requests(), and base name of the
// recorded file. A new row therefore needs a branch and a file of the same name.
void TestVarnWire::requests_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : { "relocate", "ping", "getVersionInfo", "closeOrder_close", "closeOrder_abort",
                           "getOrderInvoice_current", "getPluginDIME", "getStringResource_utf8",
                           "deleteDeliveryAddress_gap", "deleteDeliveryAddress_empty",
                           "deleteDeliveryAddress_nullItems", "setFileDIME_inline",
                           "authorizeSession_nullSession" })
        QTest::newRow(n) << QString::fromLatin1(n);
}

// Each request goes out byte for byte as recorded; none carries an href unless on purpose.
void TestVarnWire::requests()
{
    QFETCH(QString, name);
    // Differs from SOAP_OK, which is 0, so a row whose name matches no branch fails at the check
    // below instead of passing without a call.
    int rc = -1;
    if (name == QLatin1String("relocate")) {
        t->answer(answerFor("relocateResponse"));
        varn__relocateResponse r;
        rc = soap_call_varn__relocate(soap(), kEndpoint, "", r);
    } else if (name == QLatin1String("ping")) {
        // The number comes from this queued text, not from the 41 sent; the stub does no
        // arithmetic on it.
        t->answer(answerFor("pingResponse", "<numerPlusOne>42</numerPlusOne>"));
        varn__pingResponse r;
        rc = soap_call_varn__ping(soap(), kEndpoint, "", 41, r);
        QCOMPARE(r.numerPlusOne, 42);
    } else if (name == QLatin1String("getVersionInfo")) {
        t->answer(answerFor("getVersionInfoResponse"));
        varn__Program program;
        program.client = named("2", "Lumora");
        program.version = named("04090000", "4.9.0");
        program.platform = named("linux", "Linux");
        program.distribution = named("1", "");
        // Empty strings, not null pointers: the recorded request shows how a present but empty
        // member travels.
        program.subDistribution = named("", "");
        program.protocol = named("02021400", "");
        varn__getVersionInfoResponse r;
        rc = soap_call_varn__getVersionInfo(soap(), kEndpoint, "", &program, named("4711", ""), named("KA1", ""),
                                            s("de"), s("DE"), r);
    } else if (name == QLatin1String("closeOrder_close")) {
        t->answer(answerFor("closeOrderResponse"));
        varn__closeOrderResponse r;
        rc = soap_call_varn__closeOrder(soap(), kEndpoint, "", s("S1"), named("close", ""), r);
    } else if (name == QLatin1String("closeOrder_abort")) {
        t->answer(answerFor("closeOrderResponse"));
        varn__closeOrderResponse r;
        // Differs from the closeOrder_close row in the ID and in a name that is not empty, so both
        // forms of the same structure are recorded.
        rc = soap_call_varn__closeOrder(soap(), kEndpoint, "", s("S1"), named("abort", "customer cancelled"), r);
    } else if (name == QLatin1String("getOrderInvoice_current")) {
        t->answer(answerFor("getOrderInvoiceResponse"));
        varn__getOrderInvoiceResponse r;
        rc = soap_call_varn__getOrderInvoice(soap(), kEndpoint, "", s("S1"), s(""), s("qml"), r);
    } else if (name == QLatin1String("getPluginDIME")) {
        t->answer(answerFor("getPluginDIMEResponse"));
        varn__getPluginDIMEResponse r;
        rc = soap_call_varn__getPluginDIME(soap(), kEndpoint, "", s("02021400"), s("2"), s("04090000"), s("linux"),
                                           s("6.4.2"), s("plugin"), s("Kpfun"), s("3"), s("KA1"), s("de"), s("DE"), r);
    } else if (name == QLatin1String("getStringResource_utf8")) {
        t->answer(answerFor("getStringResourceResponse"));
        varn__getStringResourceResponse r;
        // The text holds the two UTF-8 bytes of one letter together with & and <, which XML does
        // not allow unescaped in content. The recorded file fixes how all of them are written.
        rc = soap_call_varn__getStringResource(soap(), kEndpoint, "", s("S1"), s("K\xc3\xb6ln & <x>.html"), 0, s(""), r);
    } else if (name == QLatin1String("deleteDeliveryAddress_gap")) {
        t->answer(answerFor("deleteDeliveryAddressResponse"));
        // The array holds addresses of these locals, which therefore have to outlive the call. The
        // null in the middle is the gap: three places, of which only the first and third have a
        // value.
        int a = 7, c = 9;
        int *items[3] = { &a, nullptr, &c };
        ArrayOfAddressIDs ids;
        ids.__ptr = items;
        ids.__size = 3;
        varn__deleteDeliveryAddressResponse r;
        rc = soap_call_varn__deleteDeliveryAddress(soap(), kEndpoint, "", s("S1"), &ids, r);
    } else if (name == QLatin1String("deleteDeliveryAddress_empty")) {
        t->answer(answerFor("deleteDeliveryAddressResponse"));
        // C++ has no arrays of length zero, so one unused slot supplies a block pointer that is
        // not null. With __size 0 this is an empty array, unlike the absent one of the
        // deleteDeliveryAddress_nullItems row.
        int *items[1] = { nullptr };
        ArrayOfAddressIDs ids;
        ids.__ptr = items;
        ids.__size = 0;
        varn__deleteDeliveryAddressResponse r;
        rc = soap_call_varn__deleteDeliveryAddress(soap(), kEndpoint, "", s("S1"), &ids, r);
    } else if (name == QLatin1String("deleteDeliveryAddress_nullItems")) {
        // No block of items: the array is absent, whatever its size says.
        t->answer(answerFor("deleteDeliveryAddressResponse"));
        ArrayOfAddressIDs ids;
        ids.__ptr = nullptr;
        ids.__size = 3;
        varn__deleteDeliveryAddressResponse r;
        rc = soap_call_varn__deleteDeliveryAddress(soap(), kEndpoint, "", s("S1"), &ids, r);
    } else if (name == QLatin1String("setFileDIME_inline")) {
        t->answer(answerFor("setFileDIMEResponse"));
        // The zero byte in the middle shows that the length decides how much is sent, not a
        // terminator: sizeof gives 6, the same number passed as the size argument of the call.
        unsigned char bytes[] = { 'J', 'P', 'E', 'G', 0, 1 };
        varn__base64Data data;
        // No upload hooks are installed in this test, so the pointer leads to the content itself.
        // In dimeUpload the same member holds a file path.
        data.__ptr = bytes;
        data.__size = sizeof bytes;
        varn__setFileDIMEResponse r;
        rc = soap_call_varn__setFileDIME(soap(), kEndpoint, "", s("S1"), s("00000001.jpg"), 6, s("image/jpeg"),
                                         &data, s("700001"), r);
    } else if (name == QLatin1String("authorizeSession_nullSession")) {
        t->answer(answerFor("authorizeSessionResponse"));
        varn__authorizeSessionResponse r;
        // The session is a null pointer while the last text is present but empty, so one recorded
        // request covers both cases.
        rc = soap_call_varn__authorizeSession(soap(), kEndpoint, "", nullptr, s("demo"), s(""), r);
    }
    QCOMPARE(rc, int(SOAP_OK));
    // Holds for each row because no two arguments share an address. Passing one s() result twice
    // in a branch above would bring in an href and fail here.
    QVERIFY(!t->sentBody().contains("href="));
    QVERIFY(t->sentHeader().contains("SOAPAction: \"\""));
    checkGolden(name, t->sentBody());
}

// Two members sharing one buffer are one value: it travels once as an independent element.
void TestVarnWire::multiReferenceOnlyOnPurpose()
{
    t->answer(answerFor("verifyPaymentResponse"));
    // One pointer, passed twice below. The equal address makes it a shared value; equal text alone
    // would not.
    char *shared = s("EUR");
    varn__verifyPaymentResponse r;
    QCOMPARE(soap_call_varn__verifyPayment(soap(), kEndpoint, "", shared, s("<payment/>"), 1234, shared, r),
             int(SOAP_OK));
    const QByteArray body = t->sentBody();
    // Both places refer to the same id, and the text itself stands once in the independent element
    // checked next.
    QCOMPARE(body.count("href=\"#_1\""), 2);
    QVERIFY(body.contains("<id id=\"_1\" xsi:type=\"xsd:string\">EUR</id>"));

    // The same texts copied apart carry no reference.
    t->answer(answerFor("verifyPaymentResponse"));
    QCOMPARE(soap_call_varn__verifyPayment(soap(), kEndpoint, "", s("EUR"), s("<payment/>"), 1234, s("EUR"), r),
             int(SOAP_OK));
    // The first request held two references, so this check also relies on sentBody() giving the
    // latest request alone.
    QVERIFY(!t->sentBody().contains("href"));
}

// Uploads a ten byte file by its path and checks the DIME message: the reference in the XML, the
// record with the bytes, and that the local path stays out of it.
void TestVarnWire::dimeUpload()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("00000001.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    // Closing flushes the ten bytes to disk; the upload opens the file by name and would otherwise
    // find it short.
    f.close();
    // Has to come before the call: with the hooks installed, __ptr is taken as the name of a file
    // to read and not as the data.
    KpSoapCompat::installUploadHooks(soap());
    const QByteArray local = QFile::encodeName(path);

    varn__base64Data data;
    // The cast only satisfies the declared type of the member. What is stored is the encoded path,
    // copied into the context so that it lasts for both calls.
    data.__ptr = reinterpret_cast<unsigned char *>(soap_strdup(soap(), local.constData()));
    // Has to be the real length of the file, as it is announced in the record before the content
    // is read. dimeUploadOfShrunkFile shows what happens when it is not.
    data.__size = 10;
    // Empty but not null. gSOAP sends binary data as an attachment when its id or type is set; the
    // setFileDIME_inline row sets neither.
    data.type = s("");
    t->answer(answerFor("setFileDIMEResponse"));
    varn__setFileDIMEResponse r;
    QCOMPARE(soap_call_varn__setFileDIME(soap(), kEndpoint, "", s("S1"), s("00000001.jpg"), 10, s("image/jpeg"),
                                         &data, s("700001"), r),
             int(SOAP_OK));
    QVERIFY(t->sentHeader().contains("Content-Type: application/dime"));
    const QByteArray sent = t->sentBody();
    QVERIFY(sent.contains("<data href=\"cid:id4\"/>"));
    // The line feed is the last byte of the record's data length: 10 is 0x0A. DIME pads the id to
    // a multiple of four, so "id4" gets one zero byte, and the empty type adds nothing before the
    // data. The explicit length 5 keeps that zero in the QByteArray. A file of another size needs
    // another first byte here.
    QVERIFY(sent.contains(QByteArray("\nid4\0", 5) + "0123456789"));   // record id without "cid:", the bytes
    QVERIFY(!sent.contains(local));            // the path itself never travels

    // A null session changes the attachment's number: it counts the registered pointers.
    t->answer(answerFor("setFileDIMEResponse"));
    // Uses the same data structure again. Leaving out the session registers one pointer fewer,
    // which turns id4 into id3.
    QCOMPARE(soap_call_varn__setFileDIME(soap(), kEndpoint, "", nullptr, s("00000001.jpg"), 10, s("image/jpeg"),
                                         &data, s("700001"), r),
             int(SOAP_OK));
    QVERIFY(t->sentBody().contains("<data href=\"cid:id3\"/>"));
}

// The size is taken once; a file that delivers fewer bytes fails the call instead of sending a
// corrupt record.  A missing file fails too.
void TestVarnWire::dimeUploadOfShrunkFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("01234");
    f.close();
    KpSoapCompat::installUploadHooks(soap());
    varn__base64Data data;
    data.__ptr = reinterpret_cast<unsigned char *>(soap_strdup(soap(), QFile::encodeName(path).constData()));
    // The file holds 5 bytes, so reading ends 4091 bytes before the announced size.
    data.__size = 4096;
    data.type = s("");
    t->answer(answerFor("setFileDIMEResponse"));
    varn__setFileDIMEResponse r;
    // Only failure as such is required; the error code is left open on purpose of the check being
    // about not sending a short record as a success.
    QVERIFY(soap_call_varn__setFileDIME(soap(), kEndpoint, "", s("S1"), s("a.jpg"), 4096, s("image/jpeg"), &data,
                                        s("1"), r)
            != SOAP_OK);

    data.__ptr = reinterpret_cast<unsigned char *>(soap_strdup(soap(), "/nonexistent/b.jpg"));
    data.__size = 5;
    t->answer(answerFor("setFileDIMEResponse"));
    QVERIFY(soap_call_varn__setFileDIME(soap(), kEndpoint, "", s("S1"), s("b.jpg"), 5, s("image/jpeg"), &data,
                                        s("1"), r)
            != SOAP_OK);
}

void TestVarnWire::readsAnyOrderAndSkipsUnknown()
{
    // The members arrive in reverse, name before ID inside returnCode as well. The unknown element
    // is nested three deep, so skipping has to run to its own end tag and not to the first one
    // met.
    t->answer(answerFor("getVersionInfoResponse",
                        "<infoText>Neu: K\xc3\xb6ln &amp; mehr</infoText>"
                        "<extra><deep><deeper>1</deeper></deep></extra>"
                        "<currentVersion>040906</currentVersion>"
                        "<currentVersion>999999</currentVersion>"
                        "<downloadURL>https://lab.test/dl</downloadURL>"
                        "<returnCode><name>OK</name><ID>0</ID></returnCode>"));
    varn__getVersionInfoResponse r;
    // All request arguments are null, which the stub accepts; the test is about the answer alone.
    QCOMPARE(soap_call_varn__getVersionInfo(soap(), kEndpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, r),
             int(SOAP_OK));
    QVERIFY(r.returnCode);
    QCOMPARE(QByteArray(r.returnCode->ID), QByteArray("0"));
    QCOMPARE(QByteArray(r.currentVersion), QByteArray("040906"));   // the first of two
    // Two conversions are checked at once: the UTF-8 bytes reach the char buffer unchanged, and
    // &amp; has become a plain &.
    QCOMPARE(QString::fromUtf8(r.infoText), QStringLiteral("Neu: Köln & mehr"));
    QCOMPARE(QByteArray(r.downloadURL), QByteArray("https://lab.test/dl"));
    // A member that was not sent stays null and does not become an empty string, so callers can
    // tell the two apart.
    QVERIFY(!r.recommendedVersion);
}

void TestVarnWire::readsHrefForwardAndBackward()
{
    // Calls envelope() directly because the independent elements have to stand beside the answer
    // element, not inside it. returnCode and oldestWorkingVersion point forward to them;
    // recommendedVersion points back to the currentVersion already read.
    t->answer(KpSoapTestTransport::envelope(
        "<varn:getVersionInfoResponse>"
        "<returnCode href=\"#_1\"/>"
        "<currentVersion id=\"v\">040901</currentVersion>"
        "<recommendedVersion href=\"#v\"/>"
        "<oldestWorkingVersion href=\"#_2\"/>"
        "</varn:getVersionInfoResponse>"
        "<id id=\"_1\" xsi:type=\"varn:NamedID\"><ID>14050</ID><name>Voucher used</name></id>"
        "<id id=\"_2\" xsi:type=\"xsd:string\">040000</id>"));
    varn__getVersionInfoResponse r;
    QCOMPARE(soap_call_varn__getVersionInfo(soap(), kEndpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, r),
             int(SOAP_OK));
    QVERIFY(r.returnCode);
    QCOMPARE(QByteArray(r.returnCode->ID), QByteArray("14050"));
    QCOMPARE(QByteArray(r.recommendedVersion), QByteArray("040901"));
    QCOMPARE(QByteArray(r.oldestWorkingVersion), QByteArray("040000"));
}

void TestVarnWire::failsOnMissingHrefTarget()
{
    // No element carries the id _9. A target may follow its reference, so the gap is only certain
    // once the rest of the message has been read.
    t->answer(answerFor("getVersionInfoResponse", "<returnCode href=\"#_9\"/>"));
    varn__getVersionInfoResponse r;
    QCOMPARE(soap_call_varn__getVersionInfo(soap(), kEndpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, r),
             int(SOAP_MISSING_ID));
}

void TestVarnWire::failsOnMustUnderstand()
{
    // An unknown element is normally skipped, as in readsAnyOrderAndSkipsUnknown. The
    // mustUnderstand attribute with value 1 turns the same situation into an error, even after a
    // good returnCode.
    t->answer(answerFor("closeSessionResponse",
                        "<returnCode><ID>0</ID></returnCode><policy SOAP-ENV:mustUnderstand=\"1\">x</policy>"));
    varn__closeSessionResponse r;
    QCOMPARE(soap_call_varn__closeSession(soap(), kEndpoint, "", s("S1"), nullptr, r), int(SOAP_MUSTUNDERSTAND));
}

void TestVarnWire::readsOnlyTheMisspelledVoucherAnswer()
{
    // The doubled e is part of the element name the stub expects. Correcting it in the binding
    // would make this answer fail and the next one pass.
    t->answer(answerFor("generateReferralVoucherReesponse", "<returnCode><ID>0</ID></returnCode><voucher>V1</voucher>"));
    varn__generateReferralVoucherReesponse r;
    QCOMPARE(soap_call_varn__generateReferralVoucher(soap(), kEndpoint, "", s("S1"), s("a@b.test"), r), int(SOAP_OK));
    QCOMPARE(QByteArray(r.voucher), QByteArray("V1"));

    t->answer(answerFor("generateReferralVoucherResponse", "<returnCode><ID>0</ID></returnCode><voucher>V1</voucher>"));
    QCOMPARE(soap_call_varn__generateReferralVoucher(soap(), kEndpoint, "", s("S1"), s("a@b.test"), r),
             int(SOAP_TAG_MISMATCH));
}

// Whatever stands in the Body in place of the answer element, misnamed or in another
// namespace, is the binding's tag mismatch, not the HTTP status of the answer (200).
void TestVarnWire::answerElementMismatch_data()
{
    // The columns have to be added in the order in which the rows stream their values, and with
    // the same types.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("error");
    QTest::newRow("answer") << QByteArray("<varn:pingResponse><numerPlusOne>42</numerPlusOne></varn:pingResponse>")
                            << int(SOAP_OK);
    // The right name is a prefix of this one, so a comparison that stops at the length of the
    // expected name would let it through.
    QTest::newRow("misnamed") << QByteArray("<varn:pingResponseX><numerPlusOne>42</numerPlusOne></varn:pingResponseX>")
                              << int(SOAP_TAG_MISMATCH);
    QTest::newRow("other namespace")
        << QByteArray("<o:pingResponse xmlns:o=\"urn:other\"><numerPlusOne>42</numerPlusOne></o:pingResponse>")
        << int(SOAP_TAG_MISMATCH);
    // The answer element needs its namespace. Its members are treated more leniently:
    // readsPrefixedMembers accepts them with no prefix.
    QTest::newRow("no namespace") << QByteArray("<pingResponse><numerPlusOne>42</numerPlusOne></pingResponse>")
                                  << int(SOAP_TAG_MISMATCH);
    QTest::newRow("empty body") << QByteArray() << int(SOAP_TAG_MISMATCH);
}

void TestVarnWire::answerElementMismatch()
{
    QFETCH(QByteArray, body);
    QFETCH(int, error);
    t->answer(KpSoapTestTransport::envelope(body));
    varn__pingResponse r;
    QCOMPARE(soap_call_varn__ping(soap(), kEndpoint, "", 41, r), error);
    // The row's 42 must not leak into the result when the element is refused, so a failed call
    // leaves 0.
    QCOMPARE(r.numerPlusOne, error == SOAP_OK ? 42 : 0);
}

// Members are read by their name with or without a prefix of the order service's namespace;
// an element of another namespace is no member and is skipped.
void TestVarnWire::readsPrefixedMembers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("returnCode");   // ID, or empty when returnCode stays null
    QTest::addColumn<QByteArray>("version");
    QTest::newRow("no prefix") << QByteArray("<returnCode><ID>0</ID></returnCode><currentVersion>040906</currentVersion>")
                               << QByteArray("0") << QByteArray("040906");
    QTest::newRow("varn prefix")
        << QByteArray("<varn:returnCode><varn:ID>0</varn:ID><varn:name>OK</varn:name></varn:returnCode>"
                      "<varn:currentVersion>040906</varn:currentVersion>")
        << QByteArray("0") << QByteArray("040906");
    // Another prefix bound to the same namespace: matching goes by the namespace, not by the
    // letters of the prefix.
    QTest::newRow("own prefix of the service")
        << QByteArray("<v:returnCode xmlns:v=\"http://localhost/VARNServer\"><v:ID>14050</v:ID></v:returnCode>"
                      "<currentVersion>040906</currentVersion>")
        << QByteArray("14050") << QByteArray("040906");
    // The foreign returnCode is skipped together with its ID, and the call still succeeds. Both
    // members stay null.
    QTest::newRow("other namespace")
        << QByteArray("<o:returnCode xmlns:o=\"urn:other\"><o:ID>0</o:ID></o:returnCode>"
                      "<o:currentVersion xmlns:o=\"urn:other\">040906</o:currentVersion>")
        << QByteArray() << QByteArray();
}

void TestVarnWire::readsPrefixedMembers()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, returnCode);
    QFETCH(QByteArray, version);
    t->answer(answerFor("getVersionInfoResponse", content));
    varn__getVersionInfoResponse r;
    QCOMPARE(soap_call_varn__getVersionInfo(soap(), kEndpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, r),
             int(SOAP_OK));
    // A QByteArray made from a null pointer is empty and compares equal to an empty one, so the
    // rows can state a missing value as QByteArray().
    QCOMPARE(QByteArray(r.returnCode ? r.returnCode->ID : nullptr), returnCode);
    QCOMPARE(QByteArray(r.currentVersion), version);
}

// Every request carries the empty SOAPAction, also when the caller passes none.
void TestVarnWire::nullActionSendsTheEmptyAction_data()
{
    QTest::addColumn<bool>("null");
    QTest::newRow("null") << true;
    QTest::newRow("empty") << false;
}

void TestVarnWire::nullActionSendsTheEmptyAction()
{
    QFETCH(bool, null);
    t->answer(answerFor("pingResponse", "<numerPlusOne>42</numerPlusOne>"));
    varn__pingResponse r;
    QCOMPARE(soap_call_varn__ping(soap(), kEndpoint, null ? nullptr : "", 41, r), int(SOAP_OK));
    // The line breaks on both sides pin down a whole header line: neither a longer header name
    // ending in SOAPAction nor extra text after the quotes would match.
    QVERIFY2(t->sent().contains("\r\nSOAPAction: \"\"\r\n"), t->sentHeader().constData());
}

void TestVarnWire::readsBooleans_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("value");
    QTest::newRow("true") << QByteArray("<exists>true</exists>") << int(SOAP_OK) << true;
    QTest::newRow("blanks") << QByteArray("<exists> true </exists>") << int(SOAP_OK) << true;
    QTest::newRow("1") << QByteArray("<exists>1</exists>") << int(SOAP_OK) << true;
    QTest::newRow("0") << QByteArray("<exists>0</exists>") << int(SOAP_OK) << false;
    QTest::newRow("false") << QByteArray("<exists>false</exists>") << int(SOAP_OK) << false;
    // Empty content counts as false without an error, the same result as for an absent element.
    QTest::newRow("empty") << QByteArray("<exists></exists>") << int(SOAP_OK) << false;
    QTest::newRow("empty-tag") << QByteArray("<exists/>") << int(SOAP_OK) << false;
    QTest::newRow("absent") << QByteArray() << int(SOAP_OK) << false;
    // The spelling is case-sensitive. XML Schema knows just true, false, 1 and 0 as booleans, so
    // this row and the next two are type errors and not a silent false.
    QTest::newRow("TRUE") << QByteArray("<exists>TRUE</exists>") << int(SOAP_TYPE) << false;
    QTest::newRow("yes") << QByteArray("<exists>yes</exists>") << int(SOAP_TYPE) << false;
    QTest::newRow("2") << QByteArray("<exists>2</exists>") << int(SOAP_TYPE) << false;
    // The text alone would be valid; the declared type decides. The integer rows do accept a
    // different type where it is a narrower integer.
    QTest::newRow("xsi:type int") << QByteArray("<exists xsi:type=\"xsd:int\">1</exists>") << int(SOAP_TYPE) << false;
}

void TestVarnWire::readsBooleans()
{
    QFETCH(QByteArray, element);
    QFETCH(int, error);
    QFETCH(bool, value);
    // The returnCode in front is good, so an error can only stem from the element under test.
    t->answer(answerFor("checkResourceExistsResponse", "<returnCode><ID>0</ID></returnCode>" + element));
    varn__checkResourceExistsResponse r;
    QCOMPARE(soap_call_varn__checkResourceExists(soap(), kEndpoint, "", s("02021400"), s("KA"), s("de"), s("x.png"), r),
             error);
    if (error == SOAP_OK)
        QCOMPARE(r.exists, value);
}

void TestVarnWire::readsIntegers_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("<bytes>1048576</bytes>") << int(SOAP_OK) << 1048576;
    QTest::newRow("blanks") << QByteArray("<bytes> -7 </bytes>") << int(SOAP_OK) << -7;
    QTest::newRow("empty") << QByteArray("<bytes></bytes>") << int(SOAP_OK) << 0;
    QTest::newRow("empty-tag") << QByteArray("<bytes/>") << int(SOAP_OK) << 0;
    // Every xsd:short fits into an int, so the declared type is accepted. The next row carries the
    // same digits as xsd:string and is refused.
    QTest::newRow("xsd:short") << QByteArray("<bytes xsi:type=\"xsd:short\">5</bytes>") << int(SOAP_OK) << 5;
    QTest::newRow("xsd:string") << QByteArray("<bytes xsi:type=\"xsd:string\">5</bytes>") << int(SOAP_TYPE) << 0;
    // The whole text has to be a number; it is not read as 12 with the rest dropped.
    QTest::newRow("text") << QByteArray("<bytes>12a</bytes>") << int(SOAP_TYPE) << 0;
    // Larger than 2147483647, the greatest 32-bit int. The call fails instead of returning a
    // wrapped or clipped value.
    QTest::newRow("range") << QByteArray("<bytes>99999999999</bytes>") << int(SOAP_TYPE) << 0;
}

void TestVarnWire::readsIntegers()
{
    QFETCH(QByteArray, element);
    QFETCH(int, error);
    QFETCH(int, value);
    // The type element after the number serves as a probe: it can only be read if the parser
    // stopped exactly at the end of the number, also for an empty one.
    t->answer(answerFor("getPluginDIMEResponse", "<returnCode><ID>0</ID></returnCode>" + element + "<type>plugin</type>"));
    varn__getPluginDIMEResponse r;
    QCOMPARE(soap_call_varn__getPluginDIME(soap(), kEndpoint, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           s("Kpfun"), nullptr, nullptr, nullptr, nullptr, r),
             error);
    if (error == SOAP_OK) {
        QCOMPARE(r.bytes, value);
        QCOMPARE(QByteArray(r.type), QByteArray("plugin"));   // reading went on after the number
    }
}

void TestVarnWire::readsArrays_data()
{
    QTest::addColumn<QByteArray>("files");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");   // one letter per place: name's first letter or '-'
    const QByteArray a = "<item><filename>a.jpg</filename></item>";
    const QByteArray b = "<item><filename>b.jpg</filename></item>";
    const QByteArray c = "<item><filename>c.jpg</filename></item>";
    // The declared size wins over the number of items: the array has three places and the last one
    // stays null, giving "ab-".
    QTest::newRow("declared 3, holds 2")
        << QByteArray("<files xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"varn:File[3]\">" + a + b + "</files>") << int(SOAP_OK)
        << QStringLiteral("ab-");
    // With no size announced the array grows with its items, here to five.
    QTest::newRow("no arrayType")
        << QByteArray("<files>" + a + b + c + a + b + "</files>") << int(SOAP_OK) << QStringLiteral("abcab");
    // Positions count from 0. The first item takes place 0, [2] puts the second item in the third
    // place, and place 1 stays null: "a-c".
    QTest::newRow("position")
        << QByteArray("<files SOAP-ENC:arrayType=\"varn:File[3]\">" + a
               + "<item SOAP-ENC:position=\"[2]\"><filename>c.jpg</filename></item></files>")
        << int(SOAP_OK) << QStringLiteral("a-c");
    QTest::newRow("anyType")
        << QByteArray("<files SOAP-ENC:arrayType=\"xsd:anyType[2]\">" + a + b + "</files>") << int(SOAP_OK) << QStringLiteral("ab");
    QTest::newRow("empty") << QByteArray("<files SOAP-ENC:arrayType=\"varn:File[0]\"></files>") << int(SOAP_OK)
                           << QString();
    // More items announced than the runtime allocates at once (100000): read as an array of
    // unknown size, as many items as arrive.
    QTest::newRow("more declared than the limit")
        << QByteArray("<files SOAP-ENC:arrayType=\"varn:File[200000]\">" + a + b + c + "</files>") << int(SOAP_OK)
        << QStringLiteral("abc");
    // One more than the limit, so this row marks its upper side; the result holds the single item
    // that arrived, not 100001 places.
    QTest::newRow("more declared, with a type")
        << QByteArray("<files xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"varn:File[100001]\">" + a + "</files>")
        << int(SOAP_OK) << QStringLiteral("a");
    // The item itself looks like a File, but the declared item type does not match and the array
    // is refused.
    QTest::newRow("other item type")
        << QByteArray("<files SOAP-ENC:arrayType=\"varn:Price[1]\">" + a + "</files>") << int(SOAP_TYPE) << QString();
    // An array of two has the places 0 and 1, so [5] is out of bounds and ends the call with an
    // error instead of enlarging the array.
    QTest::newRow("position outside")
        << QByteArray("<files SOAP-ENC:arrayType=\"varn:File[2]\"><item SOAP-ENC:position=\"[5]\"><filename>a</filename></item></files>")
        << int(SOAP_IOB) << QString();
}

void TestVarnWire::readsArrays()
{
    QFETCH(QByteArray, files);
    QFETCH(int, error);
    QFETCH(QString, expected);
    t->answer(answerFor("getNextFilesResponse",
                        "<returnCode><ID>0</ID></returnCode><sendAnotherFile>true</sendAnotherFile>" + files));
    varn__getNextFilesResponse r;
    QCOMPARE(soap_call_varn__getNextFiles(soap(), kEndpoint, "", s("S1"), r), error);
    // After an error the content of the answer is not examined; the rows leave their expected text
    // empty.
    if (error != SOAP_OK)
        return;
    QVERIFY(r.files);   // an empty array is an array, not a null pointer
    QString got;
    // Places may be null, so each pointer is tested before use. Any code walking over such an
    // array has to do the same.
    for (int i = 0; i < r.files->__size; ++i)
        got += r.files->__ptr[i] ? QChar::fromLatin1(r.files->__ptr[i]->filename[0]) : QLatin1Char('-');
    QCOMPARE(got, expected);
}

void TestVarnWire::readsFaultWithoutBodies()
{
    // A fault stands in the Body in place of the answer element, yet it is reported as the fault
    // it carries and not as a tag mismatch.
    t->answer(KpSoapTestTransport::envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                            "<faultstring>database offline</faultstring></SOAP-ENV:Fault>"),
              "text/xml; charset=utf-8");
    varn__authorizeSessionResponse r;
    // Kept in a variable so that the same buffer can be sent, looked for in the fault text and
    // wiped at the end.
    char *password = s("geheim-123");
    QCOMPARE(soap_call_varn__authorizeSession(soap(), kEndpoint, "", s("S1"), s("demo"), password, r), int(SOAP_SVR_FAULT));
    // No answer element was read, so there is no returnCode to look at; callers have to check the
    // result of the stub first.
    QVERIFY(!r.returnCode);
    const QString text = KpSoapCompat::faultText(soap());
    QVERIFY2(text.contains(QLatin1String("SOAP-ENV:Server")) && text.contains(QLatin1String("database offline")),
             qPrintable(text));
    // The fault text is built after a request that carried the password, and no part of that
    // request may show up in it.
    QVERIFY(!text.contains(QLatin1String("geheim")));
    KpSoapCompat::wipe(password);
    QCOMPARE(password[0], '\0');
}

// flushFiles has an empty answer (children skipped); an answer without returnCode reads with
// a null returnCode and the stub reports no error: the caller has to check.
void TestVarnWire::readsEmptyAndMissingResults()
{
    t->answer(answerFor("flushFilesResponse", "<stray>1</stray>"));
    varn__flushFilesResponse f;
    QCOMPARE(soap_call_varn__flushFiles(soap(), kEndpoint, "", s("S1"), f), int(SOAP_OK));

    t->answer(answerFor("setVARNOrderXMLResponse", ""));
    varn__setVARNOrderXMLResponse r;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap(), kEndpoint, "", s("S1"), s("<order/>"), r), int(SOAP_OK));
    QVERIFY(!r.returnCode);

    t->answer(answerFor("pingResponse", "<numerPlusOne>0</numerPlusOne>"));
    varn__pingResponse p;
    // A value that could not come from the answer: the 0 checked below proves that the old content
    // of the structure does not survive the call.
    p.numerPlusOne = 99;
    QCOMPARE(soap_call_varn__ping(soap(), kEndpoint, "", 17, p), int(SOAP_OK));
    QCOMPARE(p.numerPlusOne, 0);
}

// An answer written by the binding reads back into the same values.
void TestVarnWire::roundTripsMasterData()
{
    // Writing uses a context of its own, so nothing read back later can be a pointer left over
    // from the written objects.
    struct soap *w = soap_new();
    soap_set_namespaces(w, varn_namespaces);
    // Makes the writer take char texts as UTF-8. Otherwise the two bytes of the multiplication
    // sign below would count as two characters.
    soap_set_omode(w, SOAP_C_UTFSTRING);
    auto S = [w](const char *x) { return soap_strdup(w, x); };

    varn__getMainDataCombinedResponse m;
    // Sets the members to their defaults first, so whatever is not filled in below, such as
    // outlets, is left out of the message.
    soap_default_varn__getMainDataCombinedResponse(w, &m);
    m.returnCode = soap_new_varn__NamedID(w);
    m.returnCode->ID = S("0");
    varn__Product *p = soap_new_varn__Product(w);
    p->productID = soap_new_varn__NamedID(w);
    p->productID->ID = S("1001");
    p->type = S("print");
    p->isPurchasable = true;
    p->sort = 3;
    p->category.ID = S("prints");
    // The literal is split after \x97 because a hex escape takes in all hex digits that follow,
    // and the 15 would become part of it.
    p->description = S("Abzug 10\xc3\x97" "15 & mehr");
    p->rebateType = S("scaled");
    p->vatpercent = 1900;
    p->dpi = 300;
    p->prices = soap_new_ArrayOfPrice(w);
    varn__Price *tier = soap_new_varn__Price(w);
    tier->quantity = 50;
    tier->amount = 15;
    tier->genuineAmount = 19;
    // soap_malloc does not clear the block, so each place has to be filled before __size counts
    // it.
    p->prices->__ptr = static_cast<varn__Price **>(soap_malloc(w, sizeof(varn__Price *)));
    p->prices->__ptr[0] = tier;
    p->prices->__size = 1;
    p->pluginData = soap_new_varn__PluginData(w);
    p->pluginData->pluginName = S("Kpfun");
    p->pluginData->pluginVersion = 3;
    varn__Product *bare = soap_new_varn__Product(w);   // all pointers null
    bare->prices = soap_new_ArrayOfPrice(w);
    // The block must not be null even for no items: a null block means an absent array, and this
    // product is meant to carry an empty one.
    bare->prices->__ptr = static_cast<varn__Price **>(soap_malloc(w, sizeof(varn__Price *)));
    bare->prices->__size = 0;
    m.products = soap_new_ArrayOfProduct(w);
    m.products->__ptr = static_cast<varn__Product **>(soap_malloc(w, 2 * sizeof(varn__Product *)));
    m.products->__ptr[0] = p;
    m.products->__ptr[1] = bare;
    m.products->__size = 2;
    m.deliveryCountries = soap_new_ArrayOfDeliveryCountry(w);
    varn__Country *de = soap_new_varn__Country(w);
    de->ISOCountry = S("DE");
    de->name = S("Deutschland");
    m.deliveryCountries->__ptr = static_cast<varn__Country **>(soap_malloc(w, sizeof(varn__Country *)));
    m.deliveryCountries->__ptr[0] = de;
    m.deliveryCountries->__size = 1;

    std::ostringstream os;
    w->os = &os;
    w->encodingStyle = "";
    // The order is fixed: begin sending, let the serialize pass register the pointers so that
    // shared values are known, then write envelope and body from the outside in.
    QCOMPARE(soap_begin_send(w), int(SOAP_OK));
    soap_serialize_varn__getMainDataCombinedResponse(w, &m);
    QVERIFY(soap_envelope_begin_out(w) == SOAP_OK && soap_body_begin_out(w) == SOAP_OK
            && soap_put_varn__getMainDataCombinedResponse(w, &m, "varn:getMainDataCombinedResponse", "") == SOAP_OK
            && soap_body_end_out(w) == SOAP_OK && soap_envelope_end_out(w) == SOAP_OK
            && soap_end_send(w) == SOAP_OK);
    // A copy of the bytes, independent of the writing context that is torn down next.
    const QByteArray written = QByteArray::fromStdString(os.str());
    // Three steps in this order: the objects made by the soap_new functions, then the memory from
    // soap_malloc and soap_strdup, then the context. From here on the pointers in m, p and their
    // members are dangling.
    soap_destroy(w);
    soap_end(w);
    soap_free(w);
    QVERIFY(written.contains("SOAP-ENC:arrayType=\"varn:Country[1]\""));
    // Comes from the second product: its empty price list is written with size 0 and not dropped.
    QVERIFY(written.contains("SOAP-ENC:arrayType=\"varn:Price[0]\""));
    // Null members are left out altogether instead of being written as nil elements.
    QVERIFY(!written.contains("xsi:nil"));

    // Already a complete envelope, so it is queued as it is and not wrapped by answerFor().
    t->answer(written);
    varn__getMainDataCombinedResponse r;
    QCOMPARE(soap_call_varn__getMainDataCombined(soap(), kEndpoint, "", s("S1"), s(""), r), int(SOAP_OK));
    QVERIFY(r.products && r.products->__size == 2);
    const varn__Product *q = r.products->__ptr[0];
    QCOMPARE(QByteArray(q->productID->ID), QByteArray("1001"));
    QCOMPARE(QByteArray(q->category.ID), QByteArray("prints"));
    QCOMPARE(QString::fromUtf8(q->description), QStringLiteral("Abzug 10×15 & mehr"));
    // isPhysical was never set while writing, so the false here is the default after the trip.
    QVERIFY(q->isPurchasable && !q->isPhysical);
    QCOMPARE(q->sort, 3);
    QCOMPARE(q->vatpercent, 1900);
    QCOMPARE(q->dpi, 300);
    QVERIFY(q->prices && q->prices->__size == 1);
    QCOMPARE(q->prices->__ptr[0]->genuineAmount, 19);
    QCOMPARE(QByteArray(q->pluginData->pluginName), QByteArray("Kpfun"));
    QCOMPARE(q->pluginData->pluginVersion, 3);
    QVERIFY(!q->deliveryTime && !q->productGroups);
    const varn__Product *e = r.products->__ptr[1];
    QVERIFY(e->prices && e->prices->__size == 0);   // empty array, not null
    // category is a structure embedded in the product and cannot be null itself; its absence shows
    // in the null ID.
    QVERIFY(!e->productID && !e->category.ID && !e->type);
    QVERIFY(r.deliveryCountries && r.deliveryCountries->__size == 1);
    QCOMPARE(QByteArray(r.deliveryCountries->__ptr[0]->ISOCountry), QByteArray("DE"));
    QVERIFY(!r.outlets && !r.expiresSoft);
    // The objects read belong to the transport's context and must not be used after cleanup() has
    // deleted it.
    QCOMPARE(r.products->__ptr[0]->soap, soap());   // owned by the reading context
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The moc output is
// included after it because a class with Q_OBJECT is defined in this source file itself.
QTEST_GUILESS_MAIN(TestVarnWire)
#include "tst_varnwire.moc"
