// The order-server call stubs against the demo order server on a free loopback port.
#include <QtTest>
#include <QProcess>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <vector>
#include <zlib.h>

#include "KpDemoServerProcess.h"
#include "KpSoapCompat.h"
#include "varnH.h"

using namespace varn;

namespace {

QByteArray code(const varn__NamedID *rc)
{
    return rc && rc->ID ? QByteArray(rc->ID) : QByteArray("<null>");
}

QByteArray randomBytes(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u + seed;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Raw deflate of one piece that refers to nothing before it and ends on a byte boundary, so
// pieces can be strung together; only the last piece closes the stream.
QByteArray deflatePiece(const QByteArray &data, bool last)
{
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// A gzip request body of about 1 MB that inflates to a call with a 1 GiB string.
QByteArray gzipBomb()
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                            "xmlns:varn=\"http://localhost/VARNServer\"><SOAP-ENV:Body>"
                            "<varn:getStringResource><sessionID>";
    const QByteArray tail = "</sessionID></varn:getStringResource></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const QByteArray chunk(1 << 20, 'A');
    const QByteArray chunkDeflated = deflatePiece(chunk, false);
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    QByteArray body("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    body += deflatePiece(head, false);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    for (int i = 0; i < 1024; ++i) {
        body += chunkDeflated;
        crc = crc32_combine(crc, chunkCrc, chunk.size());
    }
    body += deflatePiece(tail, true);
    crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef *>(tail.constData()), uInt(tail.size())),
                        tail.size());
    const quint32 size = quint32(head.size() + tail.size());   // modulo 2^32: the GiB adds nothing
    for (quint32 v : { quint32(crc), size })
        for (int b = 0; b < 4; ++b)
            body += char((v >> (8 * b)) & 0xff);
    return body;
}

// Resident memory of a process in MiB (-1 when not known).
int residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return int(line.mid(6).trimmed().split(' ').first().toLongLong() / 1024);
    return -1;
}

} // namespace

class TestDemoServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir data;
    KpDemoServerProcess server;
    struct soap *soap = nullptr;
    QByteArray url;

    char *s(const char *text) { return KpSoapCompat::text(soap, text); }
    char *s(const QByteArray &text) { return KpSoapCompat::text(soap, text.constData()); }
    varn__NamedID *named(const char *id, const char *name)
    {
        varn__NamedID *n = soap_new_varn__NamedID(soap);
        n->ID = s(id);
        n->name = s(name);
        return n;
    }
    QByteArray openSession();
    bool sessionValid(const QByteArray &sid);
    // A second server on the folder whose sessions end after one idle second; the calls go
    // to it from then on.
    bool startWithOneSecondSessions(KpDemoServerProcess &server, const QString &folder);
    // Gives the calls back to the test's own server when the test ends, also when it fails.
    struct EndpointRestore
    {
        QByteArray &url;
        const QByteArray saved;
        explicit EndpointRestore(QByteArray &current) : url(current), saved(current) {}
        ~EndpointRestore() { url = saved; }
    };
    varn__base64Data *fileAttachment(const QString &path);
    // One GET of a path of the server, the whole answer with status line and header.
    QByteArray httpGet(const QByteArray &path);

private slots:
    void initTestCase()
    {
        QVERIFY(data.isValid());
        QVERIFY(server.start(data.path()));
        url = server.endpoint();
    }
    void init()
    {
        soap = soap_new();
        KpSoapCompat::prepareOrderServerContext(soap);
    }
    void cleanup()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        soap = nullptr;
    }

    void everyOperationAnswers();
    void orderWithUploads();
    void accountOrdersOnlyToAnAcceptedLogin_data();
    void accountOrdersOnlyToAnAcceptedLogin();
    void guestOrderNamingAnAccountStaysTheGuests();
    void pluginDownloadStreamsIntoFile();
    void testEditorProductAndThemePage();
    void paypalCheckoutPage_data();
    void paypalCheckoutPage();
    void faultAndTransportFailure();
    void tlsRequiresTrustedCertificate();
    void pingAnswersOnlyWhatFits_data();
    void pingAnswersOnlyWhatFits();
    void sessionEndsAtClose();
    void failedReplacementKeepsAcceptedFile();
    void hostileClientDelaysNoOne_data();
    void hostileClientDelaysNoOne();
    void ownDataFolderRemovedAtExit();
    void idleSessionsExpire();
    void sessionsDroppedTogetherStayEnded();
    void manySlowClientsDelayNoOne();
    void ordersAreWrittenOneByOne();
    void ordersOfEndedSessionsExpire();
    void uploadStatusCountsWhatArrived();
    void unusableUploadNamesAreRefused_data();
    void unusableUploadNamesAreRefused();
    void resourcesAreFoundByPathBelowTheRoot_data();
    void resourcesAreFoundByPathBelowTheRoot();
};

QByteArray TestDemoServer::openSession()
{
    QByteArrayList fields{ "2", "Lumora", "04090000", "4.9.0", "linux", "Linux", "1", "", "", "", "02021400", "",
                           "", "", "", "", "image", "image", "4711", "", "KA1", "", "de", "DE", "", "0",
                           "20050101000000", "0", "1" };
    varn__openSessionLightResponse r;
    if (soap_call_varn__openSessionLight(soap, url.constData(), "", s(fields.join('&')), r) != SOAP_OK
        || code(r.returnCode) != "0" || !r.sessionID)
        return QByteArray();
    return QByteArray(r.sessionID);
}

bool TestDemoServer::sessionValid(const QByteArray &sid)
{
    varn__validateSessionResponse r;
    return soap_call_varn__validateSession(soap, url.constData(), "", s(sid), r) == SOAP_OK && r.valid;
}

bool TestDemoServer::startWithOneSecondSessions(KpDemoServerProcess &server, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KP_DEMO_SESSION_SECONDS"), QStringLiteral("1"));
    if (!server.start(folder, QStringList(), environment))
        return false;
    url = server.endpoint();
    return true;
}

QByteArray TestDemoServer::httpGet(const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(QUrl(QString::fromLatin1(url)).port()));
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

varn__base64Data *TestDemoServer::fileAttachment(const QString &path)
{
    varn__base64Data *d = soap_new_varn__base64Data(soap);
    d->__ptr = reinterpret_cast<unsigned char *>(s(QFile::encodeName(path)));
    d->__size = int(QFileInfo(path).size());
    d->type = s("");
    return d;
}

// Each of the 44 operations goes out once and is answered; the server logs every call.
void TestDemoServer::everyOperationAnswers()
{
    const char *u = url.constData();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    QList<QPair<const char *, QByteArray>> results;   // operation, result code or stub error
    auto rc = [&](const char *op, int err, varn__NamedID *const &returnCode) {   // read after the call
        results.append(qMakePair(op, err != SOAP_OK ? "soap " + QByteArray::number(err) : code(returnCode)));
    };
    {
        varn__relocateResponse r;
        rc("relocate", soap_call_varn__relocate(soap, u, "", r), r.returnCode);
        QVERIFY(r.varnserviceurlhttp && QByteArray(r.varnserviceurlhttp).contains("127.0.0.1"));
    }
    {
        varn__getServerListResponse r;
        rc("getServerList", soap_call_varn__getServerList(soap, u, "", r), r.returnCode);
        QVERIFY(r.serverList && r.serverList->__size == 1 && r.serverList->__ptr[0]->sileserviceurl);
    }
    {
        varn__Program program;
        program.client = named("2", "Lumora");
        varn__openSessionResponse r;
        rc("openSession", soap_call_varn__openSession(soap, u, "", &program, nullptr, nullptr, named("image", "image"),
                                                       nullptr, nullptr, s("de"), s("DE"), s(""), 0,
                                                       s("20050101000000"), 0, true, r),
           r.returnCode);
    }
    results.append(qMakePair("openSessionLight", QByteArray("0")));
    { varn__authenticateSessionResponse r; rc("authenticateSession", soap_call_varn__authenticateSession(soap, u, "", s(sid), s("x"), r), r.returnCode); }
    { varn__authorizeSessionResponse r; rc("authorizeSession", soap_call_varn__authorizeSession(soap, u, "", s(sid), s("demo"), s("demo"), r), r.returnCode); }
    { varn__validateSessionResponse r; rc("validateSession", soap_call_varn__validateSession(soap, u, "", s(sid), r), r.returnCode); QVERIFY(r.valid); }
    { varn__getDeliveryAddressListResponse r; rc("getDeliveryAddressList", soap_call_varn__getDeliveryAddressList(soap, u, "", s(sid), r), r.returnCode);
      QVERIFY(r.deliveryAddresses && r.deliveryAddresses->__size == 1); }
    { varn__setValueVoucherResponse r; rc("setValueVoucher", soap_call_varn__setValueVoucher(soap, u, "", s(sid), s("V"), 500, r), r.returnCode); }
    { varn__generateReferralVoucherReesponse r; rc("generateReferralVoucher", soap_call_varn__generateReferralVoucher(soap, u, "", s(sid), s("a@b.test"), r), r.returnCode);
      QVERIFY(r.voucher); }
    {
        int one = 1;
        int *items[1] = { &one };
        ArrayOfAddressIDs ids;
        ids.__ptr = items;
        ids.__size = 1;
        varn__deleteDeliveryAddressResponse r;
        rc("deleteDeliveryAddress", soap_call_varn__deleteDeliveryAddress(soap, u, "", s(sid), &ids, r), r.returnCode);
    }
    { varn__getStringResourceResponse r; rc("getStringResource", soap_call_varn__getStringResource(soap, u, "", s(sid), s("info.html"), 0, s(""), r), r.returnCode);
      QVERIFY(r.resource && QByteArray(r.resource).contains("info.html")); }
    { varn__getBinaryResourceResponse r; rc("getBinaryResource", soap_call_varn__getBinaryResource(soap, u, "", s(sid), s("logo.png"), 0, s(""), r), r.returnCode); }
    { varn__getPluginDIMEResponse r; rc("getPluginDIME", soap_call_varn__getPluginDIME(soap, u, "", s("02021400"), s("2"), s("04090000"), s("linux"), s("6.4.2"), s("plugin"), s("NoSuchPlugin"), s("1"), s("KA1"), s("de"), s("DE"), r), r.returnCode); }
    { varn__checkResourceExistsResponse r; rc("checkResourceExists", soap_call_varn__checkResourceExists(soap, u, "", s("02021400"), s("KA1"), s("de"), s("bg.jpg"), r), r.returnCode);
      QVERIFY(!r.exists); }
    { varn__getProductListResponse r; rc("getProductList", soap_call_varn__getProductList(soap, u, "", s(sid), s(""), r), r.returnCode);
      QVERIFY(r.products && r.products->__size == 3); }
    { varn__getDeliveryMethodListResponse r; rc("getDeliveryMethodList", soap_call_varn__getDeliveryMethodList(soap, u, "", s(sid), s(""), r), r.returnCode); }
    { varn__getDeliveryCountryListResponse r; rc("getDeliveryCountryList", soap_call_varn__getDeliveryCountryList(soap, u, "", s(sid), s(""), r), r.returnCode); }
    { varn__getOutletListResponse r; rc("getOutletList", soap_call_varn__getOutletList(soap, u, "", s(sid), s(""), r), r.returnCode); }
    { varn__getCreditCardListResponse r; rc("getCreditCardList", soap_call_varn__getCreditCardList(soap, u, "", s(sid), s(""), r), r.returnCode); }
    { varn__getGroupSetListResponse r; rc("getGroupSetList", soap_call_varn__getGroupSetList(soap, u, "", s(sid), s(""), r), r.returnCode); }
    {
        varn__getMainDataCombinedResponse r;
        rc("getMainDataCombined", soap_call_varn__getMainDataCombined(soap, u, "", s(sid), s(""), r), r.returnCode);
        QVERIFY(r.products && r.deliveryMethods && r.deliveryCountries && r.outlets && r.creditCards && r.groupSets);
        QCOMPARE(r.products->__ptr[0]->prices->__ptr[0]->amount, 19);
        QCOMPARE(QString::fromUtf8(r.deliveryCountries->__ptr[1]->name), QStringLiteral("Österreich"));
        QCOMPARE(QByteArray(r.deliveryMethods->__ptr[1]->paymentMethods->__ptr[0]->type), QByteArray("PICKUP"));
    }
    { varn__getProductIDForFulfillerListResponse r; rc("getProductIDForFulfillerList", soap_call_varn__getProductIDForFulfillerList(soap, u, "", s(sid), s("F"), s(""), r), r.returnCode); }
    { varn__getVersionInfoResponse r; rc("getVersionInfo", soap_call_varn__getVersionInfo(soap, u, "", nullptr, named("4711", ""), named("KA1", ""), s("de"), s("DE"), r), r.returnCode);
      QCOMPARE(QByteArray(r.currentVersion), QByteArray("040900")); }
    QByteArray orderID;
    { varn__openOrderResponse r; rc("openOrder", soap_call_varn__openOrder(soap, u, "", s(sid), r), r.returnCode); orderID = r.orderID; }
    { varn__getCurrentOpenOrderResponse r; rc("getCurrentOpenOrder", soap_call_varn__getCurrentOpenOrder(soap, u, "", s(sid), r), r.returnCode);
      QCOMPARE(QByteArray(r.orderID), orderID); }
    { varn__verifyVoucherResponse r; rc("verifyVoucher", soap_call_varn__verifyVoucher(soap, u, "", s(sid), s("DEMO10"), r), r.returnCode); }
    { varn__verifyPaymentResponse r; rc("verifyPayment", soap_call_varn__verifyPayment(soap, u, "", s(sid), s("<payment/>"), 1234, s("EUR"), r), r.returnCode);
      QVERIFY(r.transactionID); }
    { varn__getShipmentCostResponse r; rc("getShipmentCost", soap_call_varn__getShipmentCost(soap, u, "", s(sid), s("<order/>"), s("qml"), r), r.returnCode);
      QCOMPARE(r.priceShipment, 395); QCOMPARE(r.vatpercentShipment, 1900); }
    { varn__getRebateCostResponse r; rc("getRebateCost", soap_call_varn__getRebateCost(soap, u, "", s(sid), s("<order/>"), s("qml"), r), r.returnCode); }
    { varn__setVARNOrderXMLResponse r; rc("setVARNOrderXML", soap_call_varn__setVARNOrderXML(soap, u, "", s(sid), s("<order><file>inline.jpg</file></order>"), r), r.returnCode); }
    { varn__getNextFileResponse r; rc("getNextFile", soap_call_varn__getNextFile(soap, u, "", s(sid), r), r.returnCode);
      QCOMPARE(QByteArray(r.filename), QByteArray("inline.jpg")); }
    { varn__getNextFilesResponse r; rc("getNextFiles", soap_call_varn__getNextFiles(soap, u, "", s(sid), r), r.returnCode);
      QVERIFY(r.sendAnotherFile && r.files && r.files->__size == 1); }
    { varn__flushFilesResponse r; const int e = soap_call_varn__flushFiles(soap, u, "", s(sid), r); results.append(qMakePair("flushFiles", QByteArray(e == SOAP_OK ? "0" : "soap"))); }
    { varn__form form; form.href = s("cid:x"); varn__setFileMIMEResponse r;
      rc("setFileMIME", soap_call_varn__setFileMIME(soap, u, "", s(sid), s("m.jpg"), 1, s("image/jpeg"), form, s(orderID), r), r.returnCode); }
    {
        unsigned char bytes[] = { 1, 2, 3 };
        varn__base64Data inlineData;
        inlineData.__ptr = bytes;
        inlineData.__size = 3;
        varn__setFileDIMEResponse r;
        rc("setFileDIME", soap_call_varn__setFileDIME(soap, u, "", s(sid), s("inline.jpg"), 3, s("image/jpeg"), &inlineData, s(orderID), r), r.returnCode);
    }
    { varn__setFileInlineResponse r; rc("setFileInline", soap_call_varn__setFileInline(soap, u, "", s(sid), s("other.jpg"), 3, s("image/jpeg"), s("AQID"), r), r.returnCode); }
    { varn__getOrderHistoryListResponse r; rc("getOrderHistoryList", soap_call_varn__getOrderHistoryList(soap, u, "", s(sid), r), r.returnCode);
      QVERIFY(r.orderHistory && r.orderHistory->__size == 1);
      QCOMPARE(QByteArray(r.orderHistory->__ptr[0]->status.name), QByteArray("finished")); }
    { varn__getOrderInvoiceResponse r; rc("getOrderInvoice", soap_call_varn__getOrderInvoice(soap, u, "", s(sid), s(""), s("qml"), r), r.returnCode);
      QVERIFY(r.invoice && QByteArray(r.invoice).contains("<!-- offer") && QByteArray(r.invoice).contains("<!-- invoice")
              && QByteArray(r.invoice).contains("###")); }
    { varn__prepareReorderResponse r; rc("prepareReorder", soap_call_varn__prepareReorder(soap, u, "", s(sid), s("699001"), r), r.returnCode);
      QVERIFY(r.VARNOrderXML); }
    { varn__uploadOrderResponse r; rc("uploadOrder", soap_call_varn__uploadOrder(soap, u, "", s(sid), s("order.xml"), 10, true, r), r.returnCode); }
    { varn__closeOrderResponse r; rc("closeOrder", soap_call_varn__closeOrder(soap, u, "", s(sid), named("close", ""), r), r.returnCode);
      QVERIFY(r.invoiceNumber); }
    { varn__closeSessionResponse r; rc("closeSession", soap_call_varn__closeSession(soap, u, "", s(sid), named("close", ""), r), r.returnCode); }
    { varn__pingResponse r; const int e = soap_call_varn__ping(soap, u, "", 17, r); results.append(qMakePair("ping", QByteArray(e == SOAP_OK && r.numerPlusOne == 18 ? "0" : "bad"))); }

    QCOMPARE(results.size(), 44);
    QStringList answers;
    for (const auto &r : results)
        answers << QString::fromLatin1(r.first) + QLatin1Char('=') + QString::fromLatin1(r.second);
    // setFileMIME is refused by the demo lab (it takes DIME); the plug-in asked for does not exist.
    for (const QString &a : answers) {
        if (a.startsWith(QLatin1String("setFileMIME=")))
            QCOMPARE(a, QStringLiteral("setFileMIME=4500"));
        else if (a.startsWith(QLatin1String("getPluginDIME=")))
            QCOMPARE(a, QStringLiteral("getPluginDIME=4040"));
        else
            QVERIFY2(a.endsWith(QLatin1String("=0")), qPrintable(a));
    }
    const QByteArray log = readFile(data.filePath(QStringLiteral("calls.log")));
    for (const auto &r : results)
        QVERIFY2(log.contains(QByteArray(r.first) + '\n'), r.first);
}

// The history is the account's: a session lists it only while its last login was accepted.
void TestDemoServer::accountOrdersOnlyToAnAcceptedLogin_data()
{
    QTest::addColumn<QByteArrayList>("passwords");   // logins of "demo" on the session, in turn
    QTest::addColumn<QByteArray>("answer");          // return code of the history
    QTest::newRow("no login") << QByteArrayList{} << QByteArray("4100");
    QTest::newRow("right password") << QByteArrayList{ "demo" } << QByteArray("0");
    QTest::newRow("wrong password") << QByteArrayList{ "wrong" } << QByteArray("4100");
    QTest::newRow("wrong twice") << QByteArrayList{ "wrong", "Demo" } << QByteArray("4100");
    QTest::newRow("right, then wrong") << QByteArrayList{ "demo", "wrong" } << QByteArray("4100");
    QTest::newRow("wrong, then right") << QByteArrayList{ "wrong", "demo" } << QByteArray("0");
}

void TestDemoServer::accountOrdersOnlyToAnAcceptedLogin()
{
    QFETCH(QByteArrayList, passwords);
    QFETCH(QByteArray, answer);
    const char *u = url.constData();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    for (const QByteArray &password : passwords) {
        varn__authorizeSessionResponse login;
        QCOMPARE(soap_call_varn__authorizeSession(soap, u, "", s(sid), s("demo"), s(password), login), int(SOAP_OK));
        QCOMPARE(code(login.returnCode), password == "demo" ? QByteArray("0") : QByteArray("4100"));
    }
    varn__getOrderHistoryListResponse r;
    QCOMPARE(soap_call_varn__getOrderHistoryList(soap, u, "", s(sid), r), int(SOAP_OK));
    QCOMPARE(code(r.returnCode), answer);
    QStringList invoices;
    for (int i = 0; r.orderHistory && i < r.orderHistory->__size; ++i)
        invoices << QString::fromUtf8(r.orderHistory->__ptr[i]->invoiceNumber);
    QCOMPARE(invoices.contains(QStringLiteral("R-699001")), answer == "0");
    if (answer != "0")
        QCOMPARE(invoices, QStringList());

    // The account's order itself (its invoice, its re-order) goes the same way.
    varn__getOrderInvoiceResponse invoice;
    QCOMPARE(soap_call_varn__getOrderInvoice(soap, u, "", s(sid), s("699001"), s("qml"), invoice), int(SOAP_OK));
    QCOMPARE(code(invoice.returnCode), answer == "0" ? QByteArray("0") : QByteArray("4610"));
    QCOMPARE(invoice.invoice != nullptr && QByteArray(invoice.invoice).contains("699001"), answer == "0");
    varn__prepareReorderResponse reorder;
    QCOMPARE(soap_call_varn__prepareReorder(soap, u, "", s(sid), s("699001"), reorder), int(SOAP_OK));
    QCOMPARE(code(reorder.returnCode), answer == "0" ? QByteArray("0") : QByteArray("4600"));
    QCOMPARE(reorder.VARNOrderXML != nullptr && *reorder.VARNOrderXML != '\0', answer == "0");
}

// An order closed without a login belongs to the session that made it, whatever account its
// document names (the document is the client's): it is not listed, shown or repeated to that
// account, also once the server has started again on its data.
void TestDemoServer::guestOrderNamingAnAccountStaysTheGuests()
{
    const QByteArray guest = openSession();
    QVERIFY(!guest.isEmpty());
    varn__openOrderResponse opened;
    QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(guest), opened), int(SOAP_OK));
    const QByteArray orderID(opened.orderID);
    varn__setVARNOrderXMLResponse xml;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap, url.constData(), "", s(guest),
                                             s("<order><account><login>demo</login></account></order>"), xml),
             int(SOAP_OK));
    QCOMPARE(code(xml.returnCode), QByteArray("0"));
    varn__closeOrderResponse closed;
    QCOMPARE(soap_call_varn__closeOrder(soap, url.constData(), "", s(guest), named("close", ""), closed), int(SOAP_OK));
    QCOMPARE(QByteArray(closed.invoiceNumber), "R-" + orderID);

    for (int start = 0; start < 2; ++start) {
        if (start == 1) {
            QVERIFY(server.restart());
            url = server.endpoint();
        }
        const char *u = url.constData();
        // The guest's own session still gets its invoice.
        varn__getOrderInvoiceResponse own;
        QCOMPARE(soap_call_varn__getOrderInvoice(soap, u, "", s(guest), s(orderID), s("qml"), own), int(SOAP_OK));
        QCOMPARE(code(own.returnCode), QByteArray("0"));
        // The account the document names sees nothing of it.
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        varn__authorizeSessionResponse login;
        QCOMPARE(soap_call_varn__authorizeSession(soap, u, "", s(sid), s("demo"), s("demo"), login), int(SOAP_OK));
        QCOMPARE(code(login.returnCode), QByteArray("0"));
        varn__getOrderHistoryListResponse history;
        QCOMPARE(soap_call_varn__getOrderHistoryList(soap, u, "", s(sid), history), int(SOAP_OK));
        QStringList invoices;
        for (int i = 0; history.orderHistory && i < history.orderHistory->__size; ++i)
            invoices << QString::fromUtf8(history.orderHistory->__ptr[i]->invoiceNumber);
        QVERIFY(invoices.contains(QStringLiteral("R-699001")));
        QVERIFY2(!invoices.contains(QString::fromLatin1("R-" + orderID)), qPrintable(invoices.join(' ')));
        varn__getOrderInvoiceResponse invoice;
        QCOMPARE(soap_call_varn__getOrderInvoice(soap, u, "", s(sid), s(orderID), s("qml"), invoice), int(SOAP_OK));
        QCOMPARE(code(invoice.returnCode), QByteArray("4610"));
        varn__prepareReorderResponse reorder;
        QCOMPARE(soap_call_varn__prepareReorder(soap, u, "", s(sid), s(orderID), reorder), int(SOAP_OK));
        QCOMPARE(code(reorder.returnCode), QByteArray("4600"));
    }
}

// A session with a refused and an accepted login, the file list of the order, picture uploads
// as DIME attachments streamed from files, and the closing of the order.
void TestDemoServer::orderWithUploads()
{
    const char *u = url.constData();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    varn__authorizeSessionResponse login;
    char *password = s("wrong");
    QCOMPARE(soap_call_varn__authorizeSession(soap, u, "", s(sid), s("demo"), password, login), int(SOAP_OK));
    KpSoapCompat::wipe(password);
    QCOMPARE(code(login.returnCode), QByteArray("4100"));   // an error answer is a complete exchange
    QVERIFY(login.returnCode->name);
    QCOMPARE(soap_call_varn__authorizeSession(soap, u, "", s(sid), s("demo"), s("demo"), login), int(SOAP_OK));
    QCOMPARE(code(login.returnCode), QByteArray("0"));

    varn__openOrderResponse order;
    QCOMPARE(soap_call_varn__openOrder(soap, u, "", s(sid), order), int(SOAP_OK));
    const QByteArray orderID(order.orderID);
    varn__setVARNOrderXMLResponse xml;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap, u, "", s(sid),
                                             s("<order><image file=\"00000001.jpg\"/><image file=\"00000002.jpg\"/></order>"), xml),
             int(SOAP_OK));
    varn__getNextFilesResponse next;
    QCOMPARE(soap_call_varn__getNextFiles(soap, u, "", s(sid), next), int(SOAP_OK));
    QVERIFY(next.sendAnotherFile && next.files && next.files->__size == 2);

    QTemporaryDir local;
    const QByteArray first = randomBytes(3 * 1024 * 1024 + 17, 1);
    const QByteArray second = randomBytes(200000, 2);
    QVERIFY(writeFile(local.filePath(QStringLiteral("00000001.jpg")), first));
    QVERIFY(writeFile(local.filePath(QStringLiteral("00000002.jpg")), second));
    KpSoapCompat::installUploadHooks(soap);

    varn__setFileDIMEResponse sent;
    // A name that leaves the upload folder is refused and nothing is written.
    QCOMPARE(soap_call_varn__setFileDIME(soap, u, "", s(sid), s("../00000001.jpg"), first.size(), s("image/jpeg"),
                                         fileAttachment(local.filePath(QStringLiteral("00000001.jpg"))), s(orderID), sent),
             int(SOAP_OK));
    QCOMPARE(code(sent.returnCode), QByteArray("4510"));
    QVERIFY(!QFile::exists(data.filePath(QStringLiteral("uploads/00000001.jpg"))));

    for (const char *name : { "00000001.jpg", "00000002.jpg" }) {
        const QString path = local.filePath(QString::fromLatin1(name));
        QCOMPARE(soap_call_varn__setFileDIME(soap, u, "", s(sid), s(name), int(QFileInfo(path).size()), s("image/jpeg"),
                                             fileAttachment(path), s(orderID), sent),
                 int(SOAP_OK));
        QCOMPARE(code(sent.returnCode), QByteArray("0"));
        varn__flushFilesResponse flushed;
        QCOMPARE(soap_call_varn__flushFiles(soap, u, "", s(sid), flushed), int(SOAP_OK));
    }
    const QString stored = data.filePath(QStringLiteral("uploads/") + QString::fromLatin1(orderID));
    QCOMPARE(readFile(stored + QStringLiteral("/00000001.jpg")), first);
    QCOMPARE(readFile(stored + QStringLiteral("/00000002.jpg")), second);

    QCOMPARE(soap_call_varn__getNextFiles(soap, u, "", s(sid), next), int(SOAP_OK));
    QVERIFY(!next.sendAnotherFile);
    QVERIFY(next.files && next.files->__size == 0);
    varn__closeOrderResponse closed;
    QCOMPARE(soap_call_varn__closeOrder(soap, u, "", s(sid), named("close", ""), closed), int(SOAP_OK));
    QCOMPARE(code(closed.returnCode), QByteArray("0"));
    QCOMPARE(QByteArray(closed.invoiceNumber), "R-" + orderID);
}

// A plug-in larger than the runtime's in-memory attachment limit (8 MB) streams into a part
// file and becomes the target only when its size is the announced one.
void TestDemoServer::pluginDownloadStreamsIntoFile()
{
    const QByteArray plugin = randomBytes(9 * 1024 * 1024 + 3, 3);
    QVERIFY(writeFile(data.filePath(QStringLiteral("plugins/Kpfun.zip")), plugin));
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("Kpfun.zip"));

    auto download = [&](qint64 expectedOverride) {
        KpSoapCompat::installDownloadHooks(soap, target);
        varn__getPluginDIMEResponse r;
        const int err = soap_call_varn__getPluginDIME(soap, url.constData(), "", s("02021400"), s("2"), s("04090000"),
                                                      s("linux"), s("6.4.2"), s("plugin"), s("Kpfun.zip"), s("1"),
                                                      s("KA1"), s("de"), s("DE"), r);
        const bool done = KpSoapCompat::finishDownload(soap, expectedOverride ? expectedOverride : r.bytes);
        return err == SOAP_OK && code(r.returnCode) == "0" && r.bytes == plugin.size() && done;
    };
    QVERIFY(download(0));
    QCOMPARE(readFile(target), plugin);
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));

    QVERIFY(QFile::remove(target));
    QVERIFY(!download(plugin.size() - 1));   // a size that does not fit: nothing is kept
    QVERIFY(!QFile::exists(target));
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
}

// The test editor's product is offered while its archive lies in the plug-in folder, with the
// archive's SHA-256; the theme page lists the theme archives as links carrying their SHA-256.
void TestDemoServer::testEditorProductAndThemePage()
{
    const QByteArray archive = randomBytes(2000, 7);
    const QString pluginFile = data.filePath(QStringLiteral("plugins/testeditor"));
    auto editorProduct = [&]() -> varn__Product * {
        const QByteArray sid = openSession();
        varn__getProductListResponse r;
        if (soap_call_varn__getProductList(soap, url.constData(), "", s(sid), s(""), r) != SOAP_OK || !r.products)
            return nullptr;
        for (int i = 0; i < r.products->__size; ++i) {
            varn__Product *p = r.products->__ptr[i];
            if (p && p->pluginData && QByteArray(p->pluginData->pluginName) == "testeditor")
                return p;
        }
        return nullptr;
    };
    QVERIFY(!editorProduct());
    QVERIFY(writeFile(pluginFile, archive));
    varn__Product *product = editorProduct();
    QVERIFY(product);
    QMap<QByteArray, QByteArray> properties;
    for (int i = 0; product->pluginData->pluginProperties && i < product->pluginData->pluginProperties->__size; ++i) {
        varn__PluginProperty *p = product->pluginData->pluginProperties->__ptr[i];
        properties.insert(p->key, p->value);
    }
    QCOMPARE(properties.value("sha256"), QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
    QCOMPARE(properties.value("size"), QByteArray::number(archive.size()));
    QVERIFY(QFile::remove(pluginFile));

    const QByteArray theme = randomBytes(500, 9);
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("themes/testeditor"))));
    QVERIFY(writeFile(data.filePath(QStringLiteral("themes/testeditor/autumn.zip")), theme));
    auto get = [this](const QByteArray &path) { return httpGet(path); };
    const QByteArray page = get("/themes/en/testeditor");
    QVERIFY2(page.startsWith("HTTP/1.1 200"), page.constData());
    const QByteArray link = "/themes/en/testeditor/autumn.zip#sha256="
                            + QCryptographicHash::hash(theme, QCryptographicHash::Sha256).toHex();
    QVERIFY2(page.contains("href=\"" + link + "\""), page.constData());
    QVERIFY(get("/themes/en/testeditor/autumn.zip").endsWith(theme));
    QVERIFY(get("/themes/en/testeditor/..%2F..%2Fplugins%2Ftestplugin").startsWith("HTTP/1.1 404"));
    QVERIFY(get("/themes/en/nothing").contains("<ul>\n</ul>"));

    // The editor's resource packages: "/resources/<kind>" lists "<data>/resources/<kind>/*.zip";
    // the packages built beside the server are offered from the start.
    const QByteArray package = randomBytes(300, 11);
    QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("resources/frames"))));
    QVERIFY(writeFile(data.filePath(QStringLiteral("resources/frames/Gold.zip")), package));
    const QByteArray resources = get("/resources/frames");
    QVERIFY2(resources.startsWith("HTTP/1.1 200"), resources.constData());
    QVERIFY2(resources.contains("href=\"/resources/frames/Gold.zip#sha256="
                                + QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex() + "\""),
             resources.constData());
    QVERIFY(get("/resources/frames/Gold.zip").endsWith(package));
    QVERIFY(get("/resources/backgrounds").contains("href=\"/resources/backgrounds/Sunset.zip#sha256="));
    QVERIFY(get("/resources/frames/..%2F..%2Fstate.json").startsWith("HTTP/1.1 404"));
    QVERIFY(get("/resources/nothing").startsWith("HTTP/1.1 404"));
}

// The PayPal address that verifyPayment hands out opens a page of the demo lab with the amount
// and an "Authorise" button; its form action authorises the payment. An address of no payment
// is not found.
void TestDemoServer::paypalCheckoutPage_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QByteArray>("currency");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("euros") << 1234 << QByteArray("EUR") << QByteArray("12.34 EUR");
    QTest::newRow("below one") << 5 << QByteArray("CHF") << QByteArray("0.05 CHF");
    QTest::newRow("currency as markup") << 700 << QByteArray("<b>") << QByteArray("7.00 &lt;b&gt;");
}

void TestDemoServer::paypalCheckoutPage()
{
    QFETCH(int, amount);
    QFETCH(QByteArray, currency);
    QFETCH(QByteArray, shown);

    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    varn__verifyPaymentResponse r;
    QCOMPARE(soap_call_varn__verifyPayment(soap, url.constData(), "", s(sid), s("<payment><paypal/></payment>"),
                                           amount, s(currency), r), SOAP_OK);
    QCOMPARE(code(r.returnCode), QByteArray("0"));
    QVERIFY(r.transactionID && r.URL);
    const QUrl address(QString::fromUtf8(r.URL));
    QCOMPARE(address.scheme(), QStringLiteral("https"));
    QCOMPARE(address.path(), QStringLiteral("/paypal/checkout"));
    QCOMPARE(QUrlQuery(address).queryItemValue(QStringLiteral("token")), QString::fromUtf8(r.transactionID));
    const QByteArray checkout = address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);

    const QByteArray page = httpGet(checkout);
    QVERIFY2(page.startsWith("HTTP/1.1 200"), page.constData());
    QVERIFY2(page.contains("Amount: <b id=\"amount\">" + shown + "</b>"), page.constData());
    QVERIFY2(page.contains("<form method=\"get\" action=\"/paypal/authorise\">"), page.constData());
    QVERIFY2(page.contains("name=\"token\" value=\"" + QByteArray(r.transactionID) + "\""), page.constData());
    QVERIFY2(page.contains("value=\"Authorise\""), page.constData());
    QVERIFY(!page.contains("id=\"authorised\""));

    // The button: the form's action with its hidden field.
    const QByteArray authorised = httpGet("/paypal/authorise?token=" + QByteArray(r.transactionID));
    QVERIFY2(authorised.startsWith("HTTP/1.1 200"), authorised.constData());
    QVERIFY2(authorised.contains("id=\"authorised\""), authorised.constData());
    QVERIFY(authorised.contains("continue the order in the program"));
    QVERIFY(!authorised.contains("<form"));
    // The page opened again says so and offers no second authorisation.
    const QByteArray again = httpGet(checkout);
    QVERIFY(again.contains("id=\"authorised\""));
    QVERIFY(!again.contains("<form"));

    for (const QByteArray &unknown : { QByteArray("/paypal/checkout?token=T0"), QByteArray("/paypal/checkout"),
                                       QByteArray("/paypal/authorise?token=%3Cscript%3E") })
        QVERIFY2(httpGet(unknown).startsWith("HTTP/1.1 404"), unknown.constData());
}

// A SOAP fault arrives as the runtime's fault code with the fault's texts; a server that
// cannot be reached is a transport error and leaves the caller's answer record untouched.
void TestDemoServer::faultAndTransportFailure()
{
    varn__pingResponse r;
    QCOMPARE(soap_call_varn__ping(soap, url.constData(), "", -1, r), int(SOAP_CLI_FAULT));
    QVERIFY(KpSoapCompat::faultText(soap).contains(QLatin1String("number out of range")));

    const int closedPort = KpDemoServerProcess::freePort();
    QVERIFY(closedPort);
    const QByteArray nowhere = "http://127.0.0.1:" + QByteArray::number(closedPort) + "/cgi-bin/SOAPqlm";
    r.numerPlusOne = 4711;
    const int err = soap_call_varn__ping(soap, nowhere.constData(), "", 17, r);
    QCOMPARE(err, int(SOAP_TCP_ERROR));
    QVERIFY(KpSoapCompat::isTransportError(err));
    QCOMPARE(r.numerPlusOne, 4711);
}

// https is verified: a self-signed certificate is refused until its CA is configured.
void TestDemoServer::tlsRequiresTrustedCertificate()
{
    QTemporaryDir pki;
    QString pem;
    QString cert;
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl command not available");
    QVERIFY(KpDemoServerProcess::makeCertificate(pki.path(), &pem, &cert));

    QTemporaryDir tlsData;
    KpDemoServerProcess tls;
    QVERIFY(tls.start(tlsData.path(), { QStringLiteral("--tls-key"), pem }));
    const QByteArray https = tls.endpoint("https");

    QVERIFY(KpSoapCompat::setupTlsClient(soap));
    varn__pingResponse r;
    QCOMPARE(soap_call_varn__ping(soap, https.constData(), "", 17, r), int(SOAP_SSL_ERROR));

    cleanup();
    init();
    QVERIFY(KpSoapCompat::setupTlsClient(soap, cert));
    QCOMPARE(soap_call_varn__ping(soap, https.constData(), "", 17, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 18);
}

void TestDemoServer::pingAnswersOnlyWhatFits_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");   // -1: a fault
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("one below the largest") << 2147483646 << 2147483647;
    QTest::newRow("largest int: the sum does not fit") << 2147483647 << -1;
    QTest::newRow("negative") << -5 << -1;
}

void TestDemoServer::pingAnswersOnlyWhatFits()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    varn__pingResponse r;
    r.numerPlusOne = 4711;
    const int err = soap_call_varn__ping(soap, url.constData(), "", number, r);
    if (answer < 0) {
        QCOMPARE(err, int(SOAP_CLI_FAULT));
        QVERIFY(KpSoapCompat::faultText(soap).contains(QLatin1String("out of range")));
    } else {
        QCOMPARE(err, int(SOAP_OK));
        QCOMPARE(r.numerPlusOne, answer);
    }
}

// After closeSession the session is unknown: nothing more can be done in it.
void TestDemoServer::sessionEndsAtClose()
{
    const char *u = url.constData();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    varn__closeSessionResponse closed;
    QCOMPARE(soap_call_varn__closeSession(soap, u, "", s(sid), named("close", ""), closed), int(SOAP_OK));
    QCOMPARE(code(closed.returnCode), QByteArray("0"));
    varn__validateSessionResponse valid;
    QCOMPARE(soap_call_varn__validateSession(soap, u, "", s(sid), valid), int(SOAP_OK));
    QVERIFY(!valid.valid);
    varn__openOrderResponse order;
    QCOMPARE(soap_call_varn__openOrder(soap, u, "", s(sid), order), int(SOAP_OK));
    QCOMPARE(code(order.returnCode), QByteArray("4001"));
    QCOMPARE(soap_call_varn__closeSession(soap, u, "", s(sid), named("close", ""), closed), int(SOAP_OK));
    QCOMPARE(code(closed.returnCode), QByteArray("4001"));
}

// A re-upload that fails leaves the file accepted before, and the order closes with it.
void TestDemoServer::failedReplacementKeepsAcceptedFile()
{
    const char *u = url.constData();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    varn__openOrderResponse order;
    QCOMPARE(soap_call_varn__openOrder(soap, u, "", s(sid), order), int(SOAP_OK));
    const QByteArray orderID(order.orderID);
    varn__setVARNOrderXMLResponse xml;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap, u, "", s(sid), s("<order><file>00000009.jpg</file></order>"), xml),
             int(SOAP_OK));
    const QString stored = data.filePath(QStringLiteral("uploads/%1/00000009.jpg").arg(QString::fromLatin1(orderID)));

    varn__setFileInlineResponse sent;
    QCOMPARE(soap_call_varn__setFileInline(soap, u, "", s(sid), s("00000009.jpg"), 3, s("image/jpeg"), s("AQID"), sent),
             int(SOAP_OK));
    QCOMPARE(code(sent.returnCode), QByteArray("0"));
    QCOMPARE(readFile(stored), QByteArray("\x01\x02\x03"));

    // Announced 5 bytes, sent 4: refused, the accepted file stays as it was.
    QCOMPARE(soap_call_varn__setFileInline(soap, u, "", s(sid), s("00000009.jpg"), 5, s("image/jpeg"), s("BAUGBw=="), sent),
             int(SOAP_OK));
    QCOMPARE(code(sent.returnCode), QByteArray("4520"));
    QCOMPARE(readFile(stored), QByteArray("\x01\x02\x03"));
    QCOMPARE(QDir(QFileInfo(stored).path()).entryList(QDir::Files),
             (QStringList{ QStringLiteral("00000009.jpg"), QStringLiteral("varn_ord.xml") }));

    // A complete replacement takes its place.
    QCOMPARE(soap_call_varn__setFileInline(soap, u, "", s(sid), s("00000009.jpg"), 4, s("image/jpeg"), s("BAUGBw=="), sent),
             int(SOAP_OK));
    QCOMPARE(code(sent.returnCode), QByteArray("0"));
    QCOMPARE(readFile(stored), QByteArray("\x04\x05\x06\x07"));
    varn__closeOrderResponse closed;
    QCOMPARE(soap_call_varn__closeOrder(soap, u, "", s(sid), named("close", ""), closed), int(SOAP_OK));
    QCOMPARE(code(closed.returnCode), QByteArray("0"));
}

void TestDemoServer::hostileClientDelaysNoOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("half a request, then silence") << "stall";
    QTest::newRow("MIME attachment to setFileDIME") << "mime";
    QTest::newRow("MTOM attachment to setFileDIME") << "mtom";
    QTest::newRow("1 MB of gzip inflating to 1 GiB") << "gzip";
}

// While one client misbehaves, another client's call is answered at once, and the server
// neither crashes nor grows.
void TestDemoServer::hostileClientDelaysNoOne()
{
    QFETCH(QString, kind);
    QTcpSocket raw;
    struct soap *other = soap_new();
    std::unique_ptr<struct soap, void (*)(struct soap *)> otherGuard(other, [](struct soap *c) {
        soap_destroy(c);
        soap_end(c);
        soap_free(c);
    });
    KpSoapCompat::prepareOrderServerContext(other);
    if (kind == QLatin1String("stall") || kind == QLatin1String("gzip")) {
        raw.connectToHost(QHostAddress::LocalHost, quint16(server.port));
        QVERIFY(raw.waitForConnected(5000));
        if (kind == QLatin1String("stall")) {
            raw.write("POST /cgi-bin/SOAPqlm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                      "Content-Length: 4000\r\n\r\n<?xml version=\"1.0\"?><SOAP-ENV:Env");
        } else {
            const QByteArray body = gzipBomb();
            QVERIFY(body.size() < 2 * 1024 * 1024);
            raw.write("POST /cgi-bin/SOAPqlm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                      "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
            raw.write(body);
        }
        raw.flush();
        QVERIFY(raw.waitForBytesWritten(5000) || raw.bytesToWrite() == 0 || raw.state() != QAbstractSocket::ConnectedState);
    } else if (kind == QLatin1String("mime")) {
        // SOAP with attachments: the picture as a MIME part that the call refers to.
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        const QByteArray envelope =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
            "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:varn=\"http://localhost/VARNServer\">"
            "<SOAP-ENV:Body><varn:setFileDIME><sessionID>" + sid + "</sessionID><filename>00000001.jpg</filename>"
            "<bytes>3</bytes><type>image/jpeg</type><data href=\"cid:picture-1\"/></varn:setFileDIME>"
            "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
        const QByteArray body = "--part\r\nContent-Type: text/xml; charset=utf-8\r\nContent-ID: <envelope>\r\n\r\n"
                                + envelope + "\r\n--part\r\nContent-Type: image/jpeg\r\n"
                                "Content-Transfer-Encoding: binary\r\nContent-ID: <picture-1>\r\n\r\n\x01\x02\x03"
                                "\r\n--part--\r\n";
        raw.connectToHost(QHostAddress::LocalHost, quint16(server.port));
        QVERIFY(raw.waitForConnected(5000));
        raw.write("POST /cgi-bin/SOAPqlm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/related; "
                  "boundary=\"part\"; type=\"text/xml\"; start=\"<envelope>\"\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray answer;
        while (raw.waitForReadyRead(5000))
            answer += raw.readAll();
        answer += raw.readAll();
        QVERIFY2(answer.contains("Fault") && answer.contains("Attachment not supported"), answer.constData());
    } else {
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        soap_set_omode(other, SOAP_ENC_MTOM);
        unsigned char bytes[] = { 1, 2, 3 };
        varn__base64Data attachment;
        attachment.__ptr = bytes;
        attachment.__size = 3;
        attachment.id = KpSoapCompat::text(other, "picture-1");
        attachment.type = KpSoapCompat::text(other, "image/jpeg");
        varn__setFileDIMEResponse r;
        const int err = soap_call_varn__setFileDIME(other, url.constData(), "", KpSoapCompat::text(other, sid.constData()),
                                                    KpSoapCompat::text(other, "00000001.jpg"), 3,
                                                    KpSoapCompat::text(other, "image/jpeg"), &attachment, nullptr, r);
        QCOMPARE(err, int(SOAP_CLI_FAULT));   // refused as a fault, not a dropped connection
        soap_destroy(other);
        soap_end(other);
    }

    // The second client gives the server two seconds.
    soap->connect_timeout = 2;
    soap->recv_timeout = 2;
    soap->send_timeout = 2;
    varn__pingResponse r;
    QCOMPARE(soap_call_varn__ping(soap, url.constData(), "", 41, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 42);
    QCOMPARE(server.process.state(), QProcess::Running);
    if (kind == QLatin1String("gzip")) {
        // The refused request is over once the server has closed the connection.
        if (raw.state() == QAbstractSocket::ConnectedState)
            raw.waitForDisconnected(10000);
        const int resident = residentMiB(server.process.processId());
        QVERIFY2(resident >= 0 && resident < 200, qPrintable(QString::number(resident)));
    }
}

// The server removes the temporary data folder it made when it ends; a folder given with
// --data stays, and then none is made.
void TestDemoServer::ownDataFolderRemovedAtExit()
{
    QTemporaryDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temp.path());

    KpDemoServerProcess own;
    QVERIFY(own.start(QString(), {}, environment));
    const QString folder = own.dataFolder();
    QVERIFY2(folder.startsWith(temp.path() + QLatin1Char('/')), qPrintable(folder));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(own.terminate());
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    QTemporaryDir given;
    KpDemoServerProcess kept;
    QVERIFY(kept.start(given.path(), {}, environment));
    QCOMPARE(kept.dataFolder(), given.path());
    QVERIFY(kept.terminate());
    QVERIFY(QFileInfo(given.filePath(QStringLiteral("uploads"))).isDir());
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}


// A session not used for longer than the time-out (here one second) has ended: it is not
// valid any more, and a server started again on the folder does not know it either.  A
// session in use stays; calls that change nothing leave the saved state as it was.
void TestDemoServer::idleSessionsExpire()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KpDemoServerProcess shortLived;
    const EndpointRestore back(url);
    QVERIFY(startWithOneSecondSessions(shortLived, folder.path()));
    const QByteArray idle = openSession();
    const QByteArray busy = openSession();
    QVERIFY(!idle.isEmpty() && !busy.isEmpty());
    QVERIFY(sessionValid(idle));
    const QByteArray state = readFile(folder.filePath(QStringLiteral("state.json")));
    const QByteArray journal = readFile(folder.filePath(QStringLiteral("sessions.log")));
    for (int i = 0; i < 3; ++i) {
        varn__pingResponse r;
        QCOMPARE(soap_call_varn__ping(soap, url.constData(), "", 1, r), int(SOAP_OK));
    }
    QCOMPARE(readFile(folder.filePath(QStringLiteral("state.json"))), state);
    QCOMPARE(readFile(folder.filePath(QStringLiteral("sessions.log"))), journal);
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(400);
        QVERIFY(sessionValid(busy));
    }
    QVERIFY(!sessionValid(idle));
    QVERIFY(shortLived.restart());
    url = shortLived.endpoint();
    QVERIFY(!sessionValid(idle));
    QVERIFY(sessionValid(busy));
}

// Every 1024th new session drops all idle ones at once.  Their "end" lines make the session
// journal long enough to be rewritten in the middle of that sweep; a server started again on
// the folder knows none of the dropped sessions, only the one still in use.
void TestDemoServer::sessionsDroppedTogetherStayEnded()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KpDemoServerProcess sweeping;
    const EndpointRestore back(url);
    QVERIFY(startWithOneSecondSessions(sweeping, folder.path()));
    QByteArrayList idle;
    for (int i = 0; i < 1023; ++i) {
        idle << openSession();
        QVERIFY(!idle.last().isEmpty());
    }
    QTest::qWait(1200);
    const QByteArray busy = openSession();   // the 1024th: the idle ones are dropped
    QVERIFY(!busy.isEmpty());
    QVERIFY(sweeping.restart());
    url = sweeping.endpoint();
    QVERIFY(sessionValid(busy));
    int known = 0;
    for (const QByteArray &sid : idle)
        known += sessionValid(sid) ? 1 : 0;
    QCOMPARE(known, 0);
}

// Two hundred clients that send half a request and then fall silent do not hold the server:
// another client's call is answered at about the speed of a call to the idle server, far
// within the read time-out (5 s) that one held connection would cost it.  The bound is ten
// times the idle server's answer time (at least one second, at most four), so that a loaded
// machine slows the baseline and the call alike.
void TestDemoServer::manySlowClientsDelayNoOne()
{
    soap->connect_timeout = 4;
    soap->recv_timeout = 4;
    soap->send_timeout = 4;
    const auto pingTime = [this](int number) {
        QElapsedTimer timer;
        timer.start();
        varn__pingResponse r;
        const bool ok = soap_call_varn__ping(soap, url.constData(), "", number, r) == SOAP_OK
                        && r.numerPlusOne == number + 1;
        soap_end(soap);
        return ok ? timer.elapsed() : qint64(-1);
    };
    qint64 idle = 0;
    for (int i = 0; i < 3; ++i) {
        const qint64 ms = pingTime(i);
        QVERIFY(ms >= 0);
        idle = qMax(idle, ms);
    }
    const qint64 bound = qBound(qint64(1000), 10 * idle, qint64(4000));

    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(QHostAddress::LocalHost, quint16(server.port));
        QVERIFY(slow.back()->waitForConnected(5000));
        slow.back()->write("POST /cgi-bin/SOAPqlm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                           "Content-Length: 4000\r\n\r\n<?xml");
        slow.back()->flush();
    }
    QTest::qWait(300);
    for (auto &client : slow) {
        client->write(" ");
        client->flush();
    }
    const qint64 busy = pingTime(41);
    QVERIFY(busy >= 0);
    QVERIFY2(busy < bound, qPrintable(QStringLiteral("%1 ms (idle server: %2 ms)").arg(busy).arg(idle)));
    QCOMPARE(server.process.state(), QProcess::Running);
}


// Each order has a file of its own, written when a call changed that order: a new order leaves
// the files of the others as they were, and a server started again knows every order.
void TestDemoServer::ordersAreWrittenOneByOne()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KpDemoServerProcess own;
    const EndpointRestore back(url);
    QVERIFY(own.start(folder.path()));
    url = own.endpoint();
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    QByteArrayList ids;
    for (int i = 0; i < 3; ++i) {
        varn__openOrderResponse r;
        QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(sid), r), int(SOAP_OK));
        QVERIFY(r.orderID);
        ids << QByteArray(r.orderID);
    }
    const QString orders = folder.filePath(QStringLiteral("orders/"));
    for (const QByteArray &id : ids)
        QVERIFY2(QFileInfo::exists(orders + QString::fromLatin1(id) + QStringLiteral(".json")), id.constData());
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("state.json"))));
    const QDateTime firstWritten = QFileInfo(orders + QString::fromLatin1(ids.first()) + QStringLiteral(".json")).lastModified();
    const QByteArray first = readFile(orders + QString::fromLatin1(ids.first()) + QStringLiteral(".json"));
    QTest::qWait(20);
    varn__setVARNOrderXMLResponse xml;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap, url.constData(), "", s(sid),
                                             s("<order><image file=\"00000001.jpg\"/></order>"), xml),
             int(SOAP_OK));
    QCOMPARE(code(xml.returnCode), QByteArray("0"));
    QCOMPARE(readFile(orders + QString::fromLatin1(ids.first()) + QStringLiteral(".json")), first);
    QCOMPARE(QFileInfo(orders + QString::fromLatin1(ids.first()) + QStringLiteral(".json")).lastModified(), firstWritten);
    QVERIFY(readFile(orders + QString::fromLatin1(ids.last()) + QStringLiteral(".json")).contains("00000001.jpg"));

    QVERIFY(own.restart());
    url = own.endpoint();
    varn__getNextFilesResponse next;
    QCOMPARE(soap_call_varn__getNextFiles(soap, url.constData(), "", s(sid), next), int(SOAP_OK));
    QVERIFY(next.files && next.files->__size == 1);
    QCOMPARE(QByteArray(next.files->__ptr[0]->filename), QByteArray("00000001.jpg"));
    varn__openOrderResponse more;
    QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(sid), more), int(SOAP_OK));
    QVERIFY(!ids.contains(QByteArray(more.orderID)));   // the counter went on
}

// The orders of a session that has ended go when they have not been used for the session
// time-out (here one second), with their files; the orders of a live session stay.
void TestDemoServer::ordersOfEndedSessionsExpire()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    KpDemoServerProcess shortLived;
    const EndpointRestore back(url);
    QVERIFY(startWithOneSecondSessions(shortLived, folder.path()));
    const QString orders = folder.filePath(QStringLiteral("orders/"));
    const QByteArray ended = openSession();
    QVERIFY(!ended.isEmpty());
    varn__openOrderResponse old;
    QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(ended), old), int(SOAP_OK));
    const QString oldFile = orders + QString::fromUtf8(old.orderID) + QStringLiteral(".json");
    QVERIFY(QFileInfo::exists(oldFile));
    varn__closeSessionResponse closed;
    QCOMPARE(soap_call_varn__closeSession(soap, url.constData(), "", s(ended), named("close", ""), closed), int(SOAP_OK));
    QTest::qWait(1200);
    // Every 1024th new order drops the expired ones.
    const QByteArray live = openSession();
    QVERIFY(!live.isEmpty());
    QString liveFile;
    for (int i = 0; i < 1024; ++i) {
        varn__openOrderResponse r;
        QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(live), r), int(SOAP_OK));
        QVERIFY(r.orderID);
        if (i == 0)
            liveFile = orders + QString::fromUtf8(r.orderID) + QStringLiteral(".json");
        soap_end(soap);
    }
    QVERIFY(!QFileInfo::exists(oldFile));
    QVERIFY(QFileInfo::exists(liveFile));
    QVERIFY(shortLived.restart());
    url = shortLived.endpoint();
    QVERIFY(!QFileInfo::exists(oldFile));
    QVERIFY(QFileInfo::exists(liveFile));
}

// The upload status counts the files received and their bytes.
void TestDemoServer::uploadStatusCountsWhatArrived()
{
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    const char *u = url.constData();
    varn__openOrderResponse order;
    QCOMPARE(soap_call_varn__openOrder(soap, u, "", s(sid), order), int(SOAP_OK));
    varn__setVARNOrderXMLResponse xml;
    QCOMPARE(soap_call_varn__setVARNOrderXML(soap, u, "", s(sid),
                                             s("<order><image file=\"00000001.jpg\"/><image file=\"00000002.jpg\"/></order>"),
                                             xml),
             int(SOAP_OK));
    const QByteArray first(1500, 'a');
    varn__setFileInlineResponse sent;
    QCOMPARE(soap_call_varn__setFileInline(soap, u, "", s(sid), s("00000001.jpg"), first.size(), s("image/jpeg"),
                                           s(first.toBase64()), sent),
             int(SOAP_OK));
    QCOMPARE(code(sent.returnCode), QByteArray("0"));
    varn__getNextFilesResponse files;
    QCOMPARE(soap_call_varn__getNextFiles(soap, u, "", s(sid), files), int(SOAP_OK));
    QCOMPARE(files.numberOfFilesSent, 1);
    QCOMPARE(files.numberOfFilesTotal, 2);
    QCOMPARE(files.bytesSent, 1500);
    QCOMPARE(files.bytesTotal, 1500);
    varn__getNextFileResponse file;
    QCOMPARE(soap_call_varn__getNextFile(soap, u, "", s(sid), file), int(SOAP_OK));
    QCOMPARE(QByteArray(file.filename), QByteArray("00000002.jpg"));
    QCOMPARE(file.numberOfFilesSent, 1);
    QCOMPARE(file.bytesSent, 1500);

    const QByteArray second(700, 'b');
    QCOMPARE(soap_call_varn__setFileInline(soap, u, "", s(sid), s("00000002.jpg"), second.size(), s("image/jpeg"),
                                           s(second.toBase64()), sent),
             int(SOAP_OK));
    QCOMPARE(soap_call_varn__getNextFiles(soap, u, "", s(sid), files), int(SOAP_OK));
    QVERIFY(!files.sendAnotherFile);
    QCOMPARE(files.numberOfFilesSent, 2);
    QCOMPARE(files.numberOfFilesTotal, 2);
    QCOMPARE(files.bytesSent, 2200);
    QCOMPARE(files.bytesTotal, 2200);
}

// A name that starts with a dot, holds a control character or is blank is refused with a
// fault, and nothing is stored under it.
void TestDemoServer::unusableUploadNamesAreRefused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("stored");
    QTest::newRow("plain") << QByteArray("00000003.jpg") << true;
    QTest::newRow("dot") << QByteArray(".x") << false;
    QTest::newRow("hidden jpeg") << QByteArray(".00000003.jpg") << false;
    QTest::newRow("U+0001") << QByteArray("a\x01" "b.jpg") << false;
    QTest::newRow("tab") << QByteArray("a\tb.jpg") << false;
    QTest::newRow("blank") << QByteArray(" ") << false;
    QTest::newRow("blanks") << QByteArray("   ") << false;
}

void TestDemoServer::unusableUploadNamesAreRefused()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, stored);
    const QByteArray sid = openSession();
    QVERIFY(!sid.isEmpty());
    const char *u = url.constData();
    varn__openOrderResponse order;
    QCOMPARE(soap_call_varn__openOrder(soap, u, "", s(sid), order), int(SOAP_OK));
    const QByteArray content("JPEG");
    varn__setFileInlineResponse sent;
    const int rc = soap_call_varn__setFileInline(soap, u, "", s(sid), s(name), content.size(), s("image/jpeg"),
                                                 s(content.toBase64()), sent);
    const QString target = data.filePath(QStringLiteral("uploads/") + QString::fromUtf8(order.orderID) + QLatin1Char('/')
                                         + QString::fromUtf8(name));
    if (stored) {
        QCOMPARE(rc, int(SOAP_OK));
        QCOMPARE(code(sent.returnCode), QByteArray("0"));
        QCOMPARE(readFile(target), content);
    } else {
        QCOMPARE(rc, int(SOAP_CLI_FAULT));
        QVERIFY(QString::fromUtf8(*soap_faultstring(soap)).contains(QLatin1String("File name not allowed")));
        QVERIFY(!QFileInfo::exists(target));
    }
}

// The client asks for a picture by its path below its data root; nothing outside the lab's
// resource folder is ever reported.
void TestDemoServer::resourcesAreFoundByPathBelowTheRoot_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("exists");
    const QByteArray outside = QFile::encodeName(data.filePath(QStringLiteral("outside.jpg")));
    QTest::newRow("path") << QByteArray("Plugins/Kpfun/Resources/backgrounds/lab/own/original.jpg") << true;
    QTest::newRow("bare name") << QByteArray("own.jpg") << true;
    QTest::newRow("missing") << QByteArray("Plugins/Kpfun/Resources/backgrounds/lab/none/original.jpg") << false;
    QTest::newRow("folder") << QByteArray("Plugins/Kpfun") << false;
    QTest::newRow("parent") << QByteArray("../outside.jpg") << false;
    QTest::newRow("parent inside") << QByteArray("Plugins/../../outside.jpg") << false;
    QTest::newRow("dot") << QByteArray("./own.jpg") << false;
    QTest::newRow("empty part") << QByteArray("Plugins//Kpfun/Resources/backgrounds/lab/own/original.jpg") << false;
    QTest::newRow("absolute") << outside << false;
    QTest::newRow("backslash") << QByteArray("..\\outside.jpg") << false;
    QTest::newRow("link out") << QByteArray("out/outside.jpg") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestDemoServer::resourcesAreFoundByPathBelowTheRoot()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, exists);
    const QDir root(data.filePath(QStringLiteral("resources")));
    QVERIFY(root.mkpath(QStringLiteral("Plugins/Kpfun/Resources/backgrounds/lab/own")));
    QVERIFY(writeFile(root.filePath(QStringLiteral("Plugins/Kpfun/Resources/backgrounds/lab/own/original.jpg")), "JPEG"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("own.jpg")), "JPEG"));
    QVERIFY(writeFile(data.filePath(QStringLiteral("outside.jpg")), "JPEG"));
    if (!QFileInfo(root.filePath(QStringLiteral("out"))).isSymLink())
        QVERIFY(QFile::link(data.path(), root.filePath(QStringLiteral("out"))));
    varn__checkResourceExistsResponse r;
    QCOMPARE(soap_call_varn__checkResourceExists(soap, url.constData(), "", s("02021400"), s("KA1"), s("de"), s(name), r),
             int(SOAP_OK));
    QCOMPARE(code(r.returnCode), QByteArray("0"));
    QCOMPARE(r.exists, exists);
}

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
