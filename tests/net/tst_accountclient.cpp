// The account-service client of KpNetworkingVARN: the requests it sends (recorded through the
// test transport and compared with golden files), how it reads answers and error tokens, the
// address correction, its address rule, and the calls against the demo account server.
#include <QtTest/QtTest>
#include <QtCore/QSettings>
#include <QtWidgets/QApplication>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpNetworkError.h"
#include "KpNetworkingVARN.h"
#include "KpSoapCompat.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "sileH.h"

#include "KpDemoServerProcess.h"
#include "../soap/KpSoapTestTransport.h"

#include <memory>

using namespace KpTestSupport;
using AddressList = QList<QPair<QString, QMap<QString, QVariant> > >;

namespace {

// The client with its account-service helpers and class-wide address open to the test.
class AccountClient : public KpNetworkingVARN
{
public:
    using KpNetworkingVARN::createInputParameters;
    using KpNetworkingVARN::handleSileErrors;
    using KpNetworkingVARN::SILEMap2SOAP;
    using KpNetworkingVARN::SOAP2SILEMap;
    // Gives access to the raw context, which KpSoapTestTransport is built on and which
    // readsAnswerParameters passes to a generated call. Anything holding this pointer has to go
    // before the client does.
    struct soap* context() const { return soap; }
    // The address is static, so setting it also redirects clients that already exist.
    // againstDemoServer relies on this to point the client built by init() at the demo server.
    static void setAccountAddress(const QByteArray& address) { sileServiceUrl = address; }
};

// Puts bodyContent into the envelope as it stands, so callers supply finished, escaped XML. The z
// prefix used by the answer elements and the arrayType values is declared here, and prefixed()
// renames that declaration together with its uses.
QByteArray sileEnvelope(const QByteArray& bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:z=\"http://localhost/ZEFFSILEServer\">"
           "<SOAP-ENV:Body>" + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The array size in arrayType is taken from the list, so it matches the items: two tokens give
// z:Error[2], and no tokens give z:Error[0] with an empty element. Tokens go in unescaped, so a
// token with markup has to arrive as references, such as NEW_&lt;b&gt;_TOKEN.
QByteArray errorsElement(const QByteArrayList& tokens)
{
    QByteArray items;
    for (const QByteArray& t : tokens)
        items += "<item><token>" + t + "</token></item>";
    return "<errors xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:Error[" + QByteArray::number(tokens.size()) + "]\">"
           + items + "</errors>";
}

// Takes a list of pairs instead of a map so that a test controls the order and can send a key
// twice. Values are pasted in raw, which is how character references such as B&#xF6;hm reach the
// client's XML reader undecoded.
QByteArray paramsElement(const char* name, const QList<QPair<QByteArray, QByteArray>>& params)
{
    QByteArray items;
    for (const auto& p : params)
        items += "<item><key>" + p.first + "</key><value>" + p.second + "</value></item>";
    return "<" + QByteArray(name) + " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"z:Parameter["
           + QByteArray::number(params.size()) + "]\">" + items + "</" + QByteArray(name) + ">";
}

// An answer of the operation with these error tokens and output parameters.
QByteArray answer(const QByteArray& operation, const QByteArrayList& tokens = {},
                  const QList<QPair<QByteArray, QByteArray>>& params = {})
{
    // Both arrays are written even when empty, errors first, so answer("insertUser") is a complete
    // success answer with sizes 0 and 0.
    return sileEnvelope("<z:" + operation + "Response>" + errorsElement(tokens) + paramsElement("outParameters", params)
                        + "</z:" + operation + "Response>");
}

// Order matters here: addressCorrection and prefixedAnswers_data replace entries by position,
// index 0 being the login and index 6 the first street line. Insert new entries after those, or
// adjust both tests. Values are XML text, not plain text.
const QList<QPair<QByteArray, QByteArray>> storedData{
    { "ZS_Login", "anna" },
    { "ZS_UserID", "4711" },
    { "Ecom_ShipTo_Online_Email", "anna@example.test" },
    { "Ecom_ShipTo_Postal_Name_Prefix", "Frau" },
    { "Ecom_ShipTo_Postal_Name_First", "Anna" },
    { "Ecom_ShipTo_Postal_Name_Last", "B&#xF6;hm" },
    { "Ecom_ShipTo_Postal_Street_Line1", "Ring 1" },
    { "Ecom_ShipTo_Postal_City", "Wien" },
    { "Ecom_ShipTo_Postal_PostalCode", "1010" },
    { "Ecom_ShipTo_Postal_CountryCode", "AT" },
    { "Ecom_ShipTo_Telecom_Phone_Number", "+43 1" },
    { "Ecom_ShipTo_Telecom_Mobile_Number", "+43 660" },
    { "Ecom_ShipTo_Postal_Street_Company1", "Firma" },
    { "QLMData_Birthday", "1980-02-03" },
};

// Builds a new record for every call, so a test may change it freely. Name, street and city differ
// from storedData, which lets a test tell from "Graz" or "Wien" whether an answer was copied into
// the customer. The log test searches for parts of this password and street, so keep them in step.
std::unique_ptr<KpCustomer> customer()
{
    return std::make_unique<KpCustomer>(QMap<QString, QString>{
        { QStringLiteral("username"), QStringLiteral("jweiss") },
        { QStringLiteral("password"), QStringLiteral("Pa$$-w0rd-secret") },
        { QStringLiteral("email"), QStringLiteral("j.weiss@example.test") },
        { QStringLiteral("securityQ"), QStringLiteral("Erstes Haustier?") },
        { QStringLiteral("salutation"), QStringLiteral("Herr") },
        { QStringLiteral("firstname"), QStringLiteral("Jürgen") },
        { QStringLiteral("lastname"), QStringLiteral("Weiß") },
        { QStringLiteral("company"), QString() },
        { QStringLiteral("street"), QStringLiteral("Lindenallee 3") },
        { QStringLiteral("city"), QStringLiteral("Graz") },
        { QStringLiteral("zip"), QStringLiteral("8010") },
        { QStringLiteral("country"), QStringLiteral("Österreich") },
        { QStringLiteral("phone"), QStringLiteral("+43 316 1") },
        { QStringLiteral("cellularphone"), QString() },
        { QStringLiteral("birthday"), QStringLiteral("1970-01-02") },
    });
}

// The operation element of a recorded request, without HTTP header and envelope.
QByteArray operationOf(const QByteArray& request)
{
    // Cuts from the start of the operation element up to, but not including, the closing Body tag.
    // If either marker is missing the whole request is returned, so that a malformed request shows
    // up in full in the golden comparison.
    const int from = request.indexOf("<zeffsile:");
    const int to = request.indexOf("</SOAP-ENV:Body>");
    return from < 0 || to < 0 ? request : request.mid(from, to - from);
}

// The same answer with every member written with a prefix ("p:errors", "p:token", ...).
QByteArray prefixed(QByteArray answer)
{
    // Works on its own copy, since the answer is passed by value. The three replacements cover
    // opening tags, closing tags and the quoted arrayType values, so "z:Error[1]" becomes
    // "p:Error[1]".
    answer.replace("<z:", "<p:").replace("</z:", "</p:").replace("\"z:", "\"p:");
    for (const QByteArray name : { QByteArray("errors"), QByteArray("outParameters"), QByteArray("token"), QByteArray("key"),
                                   QByteArray("value") }) {
        // An opening tag is matched with its closing bracket or a following space, because errors
        // and outParameters carry attributes while token, key and value do not. Matching the full
        // name also keeps a tag from being prefixed twice. The item elements stay without a
        // prefix.
        answer.replace("<" + name + ">", "<p:" + name + ">").replace("<" + name + " ", "<p:" + name + " ");
        answer.replace("</" + name + ">", "</p:" + name + ">");
    }
    // The declaration has to follow the renamed uses; with z still declared, the p prefix would be
    // unbound and the answer would not be namespace-valid XML.
    answer.replace("xmlns:z=", "xmlns:p=");
    return answer;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with init() and cleanup() around
// every data row, and takes the rows of a test from the slot of the same name ending in _data.
// newClient and checkGolden are plain members, so they are not run as tests.
class TestAccountClient : public QObject
{
    Q_OBJECT

private:
    // Declared before the transport so that implicit destruction, which runs in reverse order,
    // removes the transport first, while the context it was built on still exists.
    std::unique_ptr<AccountClient> client;
    std::unique_ptr<KpSoapTestTransport> transport;
    // The default is a plain-http address on this computer, which the client's address rule
    // accepts. Answers come from the test transport, so no server has to listen there.
    void newClient(const QByteArray& address = "http://127.0.0.1:9/SILEServer");
    void checkGolden(const QString& name, const QList<QByteArray>& requests);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void goldenRequests_data();
    void goldenRequests();
    void readsAnswerParameters();
    void customerRecordOfServerText_data();
    void customerRecordOfServerText();
    void errorTokens_data();
    void errorTokens();
    void addressCorrection_data();
    void addressCorrection();
    void newCustomerIsFetchedBack();
    void prefixedAnswers_data();
    void prefixedAnswers();
    void earlierErrorMakesEveryOperationFalse();
    void accountAddressRule_data();
    void accountAddressRule();
    void logHoldsNoPassword();

    void againstDemoServer();
    void tlsAccountServer();
};

// Also called at the end of tlsAccountServer to put this configuration back, so it has to stay
// repeatable.
void TestAccountClient::initTestCase()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    useTestLabConfig(scratchPath(QStringLiteral("config.xml")),
                     { { QStringLiteral("country"), QStringLiteral("AT") },
                       { QStringLiteral("language"), QStringLiteral("de") },
                       { QStringLiteral("sileserviceurl"), QStringLiteral("http://127.0.0.1:9/SILEServer") } });
    KpConfig::instance();
    // The client sends country codes while customers hold names, so the tests depend on this list:
    // "Österreich" goes out as AT and AT comes back as "Österreich". "Atlantis" must stay out of
    // it, as goldenRequests uses it as the unknown country.
    QVERIFY(writeFile(configPath(QStringLiteral("countrylist.xml")),
                      "<content lastchange=\"2024-05-02\">"
                      "<country><name>Deutschland</name><iso_code>DE</iso_code></country>"
                      "<country><name>Österreich</name><iso_code>AT</iso_code></country>"
                      "<country><name>Schweiz</name><iso_code>CH</iso_code></country></content>"));
    // Drops a list that may have been built earlier, so that the next use works from the file just
    // written.
    KpCountryList::resetInstance();
}

void TestAccountClient::init()
{
    // errorTokens switches to German for some rows, so the language is set back here. This has to
    // come before newClient(), because a client builds its error table in the language current at
    // its construction.
    KpTR::setSourceLanguage(QStringLiteral("en"));
    // The recorded texts outlive a test. Clearing them lets tests check for exactly one box, or
    // for none, without counting those of an earlier row.
    boxTexts().clear();
    // Cancel is the default reply to a message box. The refused address proposal in
    // prefixedAnswers relies on it, while addressCorrection overrides it with a button of its own.
    answerBoxes(QMessageBox::Cancel);
    newClient();
}

void TestAccountClient::cleanup()
{
    // Same order as in newClient: the transport goes before the client whose context it uses, and
    // the class-wide state is reset once no client is left.
    transport.reset();
    client.reset();
    KpNetworkingVARN::resetClassState();
}

void TestAccountClient::newClient(const QByteArray& address)
{
    // The old transport belongs to the old client's context, and the assignment below destroys
    // that client. Resetting the transport later would leave it with a dangling context.
    transport.reset();
    client = std::make_unique<AccountClient>();
    // Set after construction, so that the test's address is the one in force whatever the
    // constructor took from the configuration.
    AccountClient::setAccountAddress(address);
    QVERIFY(client->context());
    transport = std::make_unique<KpSoapTestTransport>(client->context());
}

// Compares the operation elements alone, one per line, so HTTP headers and the envelope are not
// part of the golden files and need checks of their own, as in goldenRequests.
void TestAccountClient::checkGolden(const QString& name, const QList<QByteArray>& requests)
{
    QByteArray text;
    for (const QByteArray& r : requests)
        text += operationOf(r) + "\n";
    const QString path = fixturePath(QStringLiteral("sile/") + name + QStringLiteral(".xml"));
    // With KP_UPDATE_GOLDEN set, the file is rewritten from the current requests and the
    // comparison below then matches by construction. Such a run records behaviour and does not
    // test it, so the changed files need to be read.
    if (qEnvironmentVariableIsSet("KP_UPDATE_GOLDEN"))
        QVERIFY(writeFile(path, text));
    // Decoded to QString so that a mismatch is reported as readable text, umlauts included.
    QCOMPARE(QString::fromUtf8(text), QString::fromUtf8(readFile(path)));
}

void TestAccountClient::goldenRequests_data()
{
    // The single column serves as selector of the call and as name of the golden file:
    // "checkNewLogin" is compared with sile/checkNewLogin.xml. A new row therefore needs a branch
    // in goldenRequests and a file.
    QTest::addColumn<QString>("operation");
    QTest::newRow("checkNewLogin") << QStringLiteral("checkNewLogin");
    QTest::newRow("checkExistingLogin") << QStringLiteral("checkExistingLogin");
    QTest::newRow("changeExistingLogin") << QStringLiteral("changeExistingLogin");
    QTest::newRow("changeExistingLogin_noBirthday_unknownCountry")
        << QStringLiteral("changeExistingLogin_noBirthday_unknownCountry");
    QTest::newRow("getSecurityQuestion") << QStringLiteral("getSecurityQuestion");
    QTest::newRow("fillAddressListWithKnownAddresses") << QStringLiteral("fillAddressListWithKnownAddresses");
}

// What goes out: parameters in key order with the four common keys of the configuration, no
// client identification, "ZS_IsFinal" with the full data only, no empty birthday, an unknown
// country as an empty code.
void TestAccountClient::goldenRequests()
{
    QFETCH(QString, operation);
    auto c = customer();
    bool ok = false;
    if (operation == QLatin1String("checkNewLogin")) {
        // The answer has to be in place before the call, because the call sends its request and
        // reads the reply in one go. It carries no tokens and no parameters, which is enough for
        // success.
        transport->answer(answer("insertUser"));
        ok = client->checkNewLogin(c.get());
    } else if (operation == QLatin1String("checkExistingLogin")) {
        // An answer without parameters still counts as a successful login here; what happens to
        // the customer's fields is tested in readsAnswerParameters.
        transport->answer(answer("getUserData"));
        ok = client->checkExistingLogin(QStringLiteral("jweiss"), QStringLiteral("Pa$$-w0rd-secret"), c.get());
    } else if (operation.startsWith(QLatin1String("changeExistingLogin"))) {
        // The row name does two jobs: its beginning selects changeExistingLogin and its ending
        // asks for the changed customer. With the birthday empty and the country not in the list,
        // the request shows how both are sent.
        if (operation.endsWith(QLatin1String("unknownCountry"))) {
            c->set(QStringLiteral("birthday"), QString());
            c->set(QStringLiteral("country"), QStringLiteral("Atlantis"));
        }
        transport->answer(answer("updateUser"));
        ok = client->changeExistingLogin(c.get());
    } else if (operation == QLatin1String("getSecurityQuestion")) {
        transport->answer(answer("forgotPassword"));
        // The marker text shows that a successful call leaves the output string alone. An empty
        // start value could not tell "not touched" from "set to empty".
        QString question = QStringLiteral("unchanged");
        ok = client->getSecurityQuestion(QStringLiteral("j.weiss@example.test"), &question);
        QCOMPARE(question, QStringLiteral("unchanged"));
    } else {
        // A response element with no content at all: the call has to succeed and add nothing to
        // the list.
        transport->answer(sileEnvelope("<z:getAddressbookListResponse/>"));
        AddressList list;
        ok = client->fillAddressListWithKnownAddresses(c.get(), list);
        QVERIFY(list.isEmpty());
    }
    QVERIFY2(ok, qPrintable(client->getErrorString()));
    const QList<QByteArray> requests = transport->requests();
    // One request also for changeExistingLogin, since this customer is not marked as new. A new
    // one causes a second request, as newCustomerIsFetchedBack shows.
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests.first().startsWith("POST /SILEServer HTTP/1.1\r\n"));
    // The line breaks on both sides pin this to a whole header line whose value is a pair of
    // quotes, so a missing header or a filled-in action fails.
    QVERIFY(requests.first().contains("\r\nSOAPAction: \"\"\r\n"));
    checkGolden(operation, requests);
}

// The answer's parameters become the customer's 13 fields (the country by name) and its user
// id; a customer whose registration is not final keeps its fields but gets the user id.
void TestAccountClient::readsAnswerParameters()
{
    // Starts from a filled customer, so the comparison below proves that old values are replaced:
    // "Graz" has to become "Wien", and "Weiß" has to become "Böhm".
    auto c = customer();
    transport->answer(answer("getUserData", {}, storedData));
    QVERIFY(client->checkExistingLogin(QStringLiteral("anna"), QStringLiteral("pw"), c.get()));
    const QMap<QString, QString> expected{
        { "username", "anna" },       { "email", "anna@example.test" }, { "salutation", "Frau" },
        { "firstname", "Anna" },      { "lastname", "Böhm" },            { "street", "Ring 1" },
        { "city", "Wien" },           { "zip", "1010" },                 { "country", "Österreich" },
        { "phone", "+43 1" },         { "cellularphone", "+43 660" },    { "company", "Firma" },
        { "birthday", "1980-02-03" }, { "userid", "4711" },
        { "password", "Pa$$-w0rd-secret" },   // never copied back
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(c->get(it.key()), it.value());

    auto fresh = customer();
    // Same answer, but with the customer marked as new. The last name stays "Weiß" instead of
    // becoming "Böhm", while the user id is still taken over.
    fresh->setIsNew(true);
    transport->answer(answer("getUserData", {}, storedData));
    QVERIFY(client->checkExistingLogin(QStringLiteral("anna"), QStringLiteral("pw"), fresh.get()));
    QCOMPARE(fresh->get(QStringLiteral("lastname")), QStringLiteral("Weiß"));
    QCOMPARE(fresh->get(QStringLiteral("userid")), QStringLiteral("4711"));

    // A later duplicate key wins; a missing array reads as an empty map.
    transport->answer(sileEnvelope("<z:getUserDataResponse>" + paramsElement("outParameters", { { "k", "1" }, { "k", "2" } })
                                   + "</z:getUserDataResponse>"));
    // Calls the generated function directly to get at the raw response structure, which the
    // client's own methods do not hand out.
    sile::zeffsile__getUserDataResponse r;
    // This direct call bypasses the client's methods, so the context has to be prepared here
    // first.
    KpSoapCompat::prepareAccountServiceContext(client->context());
    // The transport sits on this same context, so it supplies the answer queued above and the
    // address is not contacted. The input arguments are null because nothing but the answer
    // matters here.
    QCOMPARE(sile::soap_call_zeffsile__getUserData(client->context(), "http://127.0.0.1:9/", "", nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, r),
             int(SOAP_OK));
    // The answer holds k=1 and then k=2, so reading "2" shows that entries are taken in order and
    // a later one overwrites an earlier one.
    QCOMPARE(client->SOAP2SILEMap(r.outParameters).value(QStringLiteral("k")), QStringLiteral("2"));
    QVERIFY(client->SOAP2SILEMap(nullptr).isEmpty());

    // The four common keys of the configuration replace what the map held.
    const QMap<QString, QString> sent = client->SOAP2SILEMap(client->SILEMap2SOAP(
        { { QStringLiteral("ZS_Country"), QStringLiteral("XX") }, { QStringLiteral("ZS_KeyAccountID"), QStringLiteral("X") },
          { QStringLiteral("a"), QString() } }));
    // Three entries go in and five come out: XX becomes AT, X becomes TEST-1, the two common keys
    // that were absent are added, and "a" survives. QString treats null and empty as equal, so the
    // last entry proves that the key is kept, not which of the two its value is.
    QCOMPARE(sent, (QMap<QString, QString>{ { QStringLiteral("QLMData_KeyAccountID"), QStringLiteral("TEST-1") },
                                            { QStringLiteral("ZS_Country"), QStringLiteral("AT") },
                                            { QStringLiteral("ZS_KeyAccountID"), QStringLiteral("TEST-1") },
                                            { QStringLiteral("ZS_Language"), QStringLiteral("de") },
                                            { QStringLiteral("a"), QStringLiteral("") } }));
}

// The account's data from the lab's server with characters an XML 1.0 document cannot carry
// (the references "&#1;" and "&#11;" of the answer): the customer record keeps them out of the
// stored fields and reads back whole.
void TestAccountClient::customerRecordOfServerText_data()
{
    // In each row, "key" picks the parameter to replace, "sent" is its XML text, "field" is the
    // customer field it ends up in, and "expected" is the value after saving and loading.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The text B&#1;&#xF6;hm&#11; decodes to "Böhm" with a control character after the B and
    // another at the end. Both have to vanish while the ö, also sent as a reference, stays.
    QTest::newRow("last name") << QByteArray("Ecom_ShipTo_Postal_Name_Last") << QByteArray("B&#1;&#xF6;hm&#11;")
                               << "lastname" << QStringLiteral("Böhm");
    QTest::newRow("city") << QByteArray("Ecom_ShipTo_Postal_City") << QByteArray("Wi&#11;en") << "city" << "Wien";
    QTest::newRow("street") << QByteArray("Ecom_ShipTo_Postal_Street_Line1") << QByteArray("&#1;Ring&#11; 1")
                            << "street" << "Ring 1";
    QTest::newRow("company") << QByteArray("Ecom_ShipTo_Postal_Street_Company1") << QByteArray("Photo&#11;Corner")
                             << "company" << "PhotoCorner";
}

void TestAccountClient::customerRecordOfServerText()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, sent);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QList<QPair<QByteArray, QByteArray>> data = storedData;
    // Replaces by key, so these rows do not depend on positions in storedData. Working on a copy
    // keeps the shared list unchanged for other tests.
    for (auto& entry : data) {
        if (entry.first == key)
            entry.second = sent;
    }
    auto c = customer();
    transport->answer(answer("getUserData", {}, data));
    QVERIFY(client->checkExistingLogin(QStringLiteral("anna"), QStringLiteral("pw"), c.get()));
    // Proves that the control characters really reached the customer object, since they are
    // removed on the way to storage and not on reading the answer. Without this check the test
    // would also pass if they had been lost earlier, and would say nothing about saving. &#11; is
    // decimal, hence 0xB.
    QVERIFY(c->get(field).contains(QChar(0x1)) || c->get(field).contains(QChar(0xB)));
    c->save(0);

    // A second object is loaded from storage, so the comparison sees what was written and not what
    // the first one still holds in memory.
    KpCustomer back;
    back.load();
    QCOMPARE(back.get(field), expected);
    // Reads the file independently of KpCustomer: it has to parse without error and already hold
    // the cleaned value, so the cleaning cannot be happening on loading alone.
    QSettings settings(KpConfig::settingsFileName(), QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    QCOMPARE(settings.value(QStringLiteral("/customer_data/") + field).toString(), expected);
    // A field none of the rows touch, to show that the bad characters did not damage the rest of
    // the record.
    QCOMPARE(back.get(QStringLiteral("zip")), QStringLiteral("1010"));
    QVERIFY(boxTexts().isEmpty());
}

void TestAccountClient::errorTokens_data()
{
    // Number 0 stands for success, and the text column is then not compared.
    QTest::addColumn<QByteArrayList>("tokens");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("no tokens") << QByteArrayList() << "en" << 0 << QString();
    // The answer names EMAIL_EXISTS first, yet the text for LOGIN_EXISTS is expected: the order of
    // the client's table decides, not the order of the tokens sent.
    QTest::newRow("table order decides") << QByteArrayList{ "EMAIL_EXISTS", "LOGIN_EXISTS" } << "en" << 1999
                                         << "There is already a user with this login name";
    // The token decides the number as well as the text: with both present the result is 1999 for
    // DENIED, although the read-only token alone gives 1998.
    QTest::newRow("denied before read-only") << QByteArrayList{ "DATABASE_ACCESS_READONLY", "DENIED" } << "en" << 1999
                                             << "Username/ password not correct";
    QTest::newRow("read-only alone") << QByteArrayList{ "DATABASE_ACCESS_READONLY" } << "en" << 1998
                                     << "Registration not possible at the moment. The address data is only valid for this order.";
    QTest::newRow("read-only, German") << QByteArrayList{ "DATABASE_ACCESS_READONLY" } << "de" << 1998
                                       << "Derzeit können Sie sich nicht registrieren. Sämtliche Adressen-Angaben gelten "
                                          "nur für diese Bestellung.";
    QTest::newRow("LOGIN_MISSING is its own token") << QByteArrayList{ "LOGIN_MISSING" } << "de" << 1999
                                                    << "Benutzername konnte nicht ermittelt werden";
    QTest::newRow("LOGIN_VALUE_MISSING is its own token") << QByteArrayList{ "LOGIN_VALUE_MISSING" } << "de" << 1999
                                                          << "Benutzername wurde nicht ausgefuellt";
    // LOGIN is contained in LOGIN_EXISTS and LOGIN_MISSING but is no entry itself. Tokens have to
    // be compared as a whole, so this one ends in the general text with the token appended.
    QTest::newRow("part of a token") << QByteArrayList{ "LOGIN" } << "en" << 1999 << "Registration error: LOGIN";
    // The XML reader turns the sent token into NEW_<b>_TOKEN. Since the message is rich text
    // inside a qt element, the client has to escape it again, or the b would act as markup instead
    // of being shown.
    QTest::newRow("unknown token, escaped") << QByteArrayList{ "NEW_&lt;b&gt;_TOKEN" } << "en" << 1999
                                            << "Registration error: NEW_&lt;b&gt;_TOKEN";
    QTest::newRow("unknown token, German") << QByteArrayList{ "NEW_TOKEN" } << "de" << 1999
                                           << "Fehler beim der Registrierung: NEW_TOKEN";
}

// Error tokens become 1999 (1998 for a read-only database) with the table's text.
void TestAccountClient::errorTokens()
{
    QFETCH(QByteArrayList, tokens);
    QFETCH(QString, language);
    QFETCH(int, number);
    QFETCH(QString, text);
    // Has to precede newClient(); the client from init() already carries the English table.
    KpTR::setSourceLanguage(language);
    newClient();   // the table is built in the language of the moment
    transport->answer(answer("forgotPassword", tokens));
    // A null output pointer is allowed for this call. The comparison ties the return value to the
    // row: true for number 0 and false for any other.
    QCOMPARE(client->getSecurityQuestion(QStringLiteral("anna"), nullptr), number == 0);
    QCOMPARE(client->getNetworkErrorObject()->errorNumber(), number);
    if (number)
        QCOMPARE(client->getErrorString(), QStringLiteral("<qt>%1</qt> [%2]").arg(text).arg(number));
}

void TestAccountClient::addressCorrection_data()
{
    // "button" is the caption to press, "number" the final error, and "street" the value expected
    // in the customer afterwards, which is also the one a repeated request has to carry.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("repeatAnswer");   // empty: no repeat expected; "fail": transport failure
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("street");
    QTest::newRow("use my data") << "Use my data" << answer("updateUser") << 0 << "Lindenallee 3";
    QTest::newRow("use proposed address") << "Use proposed Address" << answer("updateUser") << 0 << "Lindenallee 3a";
    QTest::newRow("cancel") << "Cancel" << QByteArray() << 1999 << "Lindenallee 3";
    QTest::newRow("repeat answers a token") << "Use my data" << answer("updateUser", { "ADDRESS_INCORRECT" }) << 1999
                                            << "Lindenallee 3";
    QTest::newRow("repeat fails") << "Use my data" << QByteArray("fail") << 1999 << "Lindenallee 3";
}

// ADDRESS_CORRECTED: the user keeps the typed address or takes the proposal (one forced repeat
// of the call), or cancels.
void TestAccountClient::addressCorrection()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, repeatAnswer);
    QFETCH(int, number);
    QFETCH(QString, street);
    answerBoxesWithText(button);
    auto c = customer();
    QList<QPair<QByteArray, QByteArray>> proposal = storedData;
    // Gives the proposal the login of the customer under test. Removing and prepending one entry
    // leaves the other positions as they were, so index 6 below is still the street.
    proposal.removeFirst();
    proposal.prepend({ "ZS_Login", "jweiss" });
    proposal[6] = { "Ecom_ShipTo_Postal_Street_Line1", "Lindenallee 3a" };
    // The first answer carries both the token and the proposed data; the repeat's answer, if there
    // is one, is queued behind it.
    QList<QByteArray> answers{ answer("updateUser", { "ADDRESS_CORRECTED" }, proposal) };
    // Text that is not well-formed XML makes the repeat fail while being read, so no error token
    // ever arrives.
    if (repeatAnswer == "fail")
        answers << QByteArray("<not a SOAP answer");
    else if (!repeatAnswer.isEmpty())
        answers << repeatAnswer;
    transport->queueAnswers(answers);
    QCOMPARE(client->changeExistingLogin(c.get()), number == 0);
    QCOMPARE(client->getNetworkErrorObject()->errorNumber(), number);
    // Taking the proposal changes the customer itself to "Lindenallee 3a". In the other rows, the
    // failing ones included, the typed street has to stay.
    QCOMPARE(c->get(QStringLiteral("street")), street);
    // One box even when the call is repeated: the forced repeat does not ask the user again.
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY2(boxTexts().first().startsWith(QStringLiteral("Which address to use?|You meant the following address:\n")),
             qPrintable(boxTexts().first()));
    QVERIFY(boxTexts().first().contains(QStringLiteral("Lindenallee 3a")));

    const QList<QByteArray> requests = transport->requests();
    // Cancel, the row with an empty answer, must not send anything more after the first request.
    QCOMPARE(requests.size(), repeatAnswer.isEmpty() ? 1 : 2);
    QVERIFY(!requests.first().contains("ZS_ForceInsert"));
    if (requests.size() == 2) {
        // The force key appears in the repeat alone. In the first request it would tell the
        // service to skip the correction before the user had been asked.
        QVERIFY(requests.last().contains("<item><key>ZS_ForceInsert</key><value>1</value></item>"));
        QVERIFY(requests.last().contains("<value>" + street.toUtf8() + "</value>"));
    }
    // Cancelling and a repeat that cannot be read end in the same message, so the reading failure
    // does not show as a number of its own.
    if (button == QLatin1String("Cancel") || repeatAnswer == "fail")
        QCOMPARE(client->getErrorString(), QStringLiteral("<qt>Address correction rejected</qt> [1999]"));
    // When the repeat is answered with a token, that token's text is reported instead of the
    // rejection message.
    if (repeatAnswer.contains("ADDRESS_INCORRECT"))
        QCOMPARE(client->getErrorString(), QStringLiteral("<qt>Address data not valid</qt> [1999]"));
}

// The final registration of a new customer: insertUser, then the stored data fetched back.
void TestAccountClient::newCustomerIsFetchedBack()
{
    auto c = customer();
    transport->answer(answer("insertUser"));
    QVERIFY(client->checkNewLogin(c.get()));
    // A successful checkNewLogin marks the customer as new, and this mark makes the next
    // changeExistingLogin send insertUser instead of updateUser.
    QVERIFY(c->isNew());
    // Drops what the first step recorded, so that the count and positions below cover the second
    // step alone.
    transport->clear();
    // The queue order has to match the calls: the final insertUser first, then the getUserData
    // that the client sends by itself.
    transport->queueAnswers({ answer("insertUser", {}, { { "ZS_UserID", "4711" } }), answer("getUserData", {}, storedData) });
    QVERIFY(client->changeExistingLogin(c.get()));
    QVERIFY(!c->isNew());
    QCOMPARE(c->get(QStringLiteral("userid")), QStringLiteral("4711"));
    // "Wien" exists in the second answer alone, so it proves that the stored data was fetched and
    // copied, which needs the new mark to be gone by then.
    QCOMPARE(c->get(QStringLiteral("city")), QStringLiteral("Wien"));
    const QList<QByteArray> requests = transport->requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(0).contains("<zeffsile:insertUser>"));
    QVERIFY(requests.at(0).contains("<item><key>ZS_IsFinal</key><value>1</value></item>"));
    QVERIFY(requests.at(1).contains("<zeffsile:getUserData>"));

    // A registration refused keeps the customer new.
    auto other = customer();
    transport->answer(answer("insertUser", { "LOGIN_EXISTS" }));
    // LOGIN_EXISTS makes the first step fail, and the customer is then not marked as new.
    QVERIFY(!client->checkNewLogin(other.get()));
    QVERIFY(!other->isNew());
}

// Errors stay until cleared: every operation answers false after an earlier error, even when
// the service answers without one.
void TestAccountClient::prefixedAnswers_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // Shows whether the answer was applied: "Anna" comes from storedData, while "Jürgen" means the
    // customer was left alone.
    QTest::addColumn<QString>("firstname");
    QTest::addColumn<QString>("box");
    QList<QPair<QByteArray, QByteArray>> proposal = storedData;
    // Uses the fixed positions of storedData: 0 is the login and 6 the street.
    proposal[0] = { "ZS_Login", "jweiss" };
    proposal[6] = { "Ecom_ShipTo_Postal_Street_Line1", "Lindenallee 3a" };
    QTest::newRow("login with a wrong password")
        << QByteArray("getUserData") << prefixed(answer("getUserData", { "DENIED" })) << 1999
        << "Username/ password not correct" << "Jürgen" << QString();
    QTest::newRow("login") << QByteArray("getUserData") << prefixed(answer("getUserData", {}, storedData)) << 0 << QString()
                           << "Anna" << QString();
    QTest::newRow("registration of a login taken")
        << QByteArray("insertUser") << prefixed(answer("insertUser", { "LOGIN_EXISTS" })) << 1999
        << "There is already a user with this login name" << "Jürgen" << QString();
    // The box is answered with the Cancel set in init(), hence the rejection message, the
    // unchanged first name and a box text to compare.
    QTest::newRow("update with an address proposal, refused")
        << QByteArray("updateUser") << prefixed(answer("updateUser", { "ADDRESS_CORRECTED" }, proposal)) << 1999
        << "Address correction rejected" << "Jürgen" << "Which address to use?|You meant the following address:\n";
}

// Answers whose members carry a prefix are read as the same answers without: error tokens,
// output parameters and address proposals.
void TestAccountClient::prefixedAnswers()
{
    QFETCH(QByteArray, operation);
    // This local variable hides the function answer() for the rest of the body, so answers have to
    // be built in the data slot.
    QFETCH(QByteArray, answer);
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(QString, firstname);
    QFETCH(QString, box);
    // Checks the fixture first: if prefixed() no longer matched the builders' output, the answers
    // would go out without prefixes and the test would pass without testing anything.
    QVERIFY2(answer.contains("<p:errors ") && !answer.contains("<errors") && !answer.contains("<token>"),
             answer.constData());
    auto c = customer();
    transport->answer(answer);
    bool ok = false;
    if (operation == "getUserData")
        ok = client->checkExistingLogin(QStringLiteral("anna"), QStringLiteral("pw"), c.get());
    else if (operation == "insertUser")
        ok = client->checkNewLogin(c.get());
    else
        ok = client->changeExistingLogin(c.get());
    QCOMPARE(ok, number == 0);
    QCOMPARE(client->getNetworkErrorObject()->errorNumber(), number);
    if (number)
        QCOMPARE(client->getErrorString(), QStringLiteral("<qt>%1</qt> [%2]").arg(text).arg(number));
    QCOMPARE(c->get(QStringLiteral("firstname")), firstname);
    if (box.isEmpty()) {
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().startsWith(box), qPrintable(boxTexts().first()));
        // The box names the proposed street, so the parameters were read despite their prefixes.
        QVERIFY(boxTexts().first().contains(QStringLiteral("Lindenallee 3a")));
    }
}

void TestAccountClient::earlierErrorMakesEveryOperationFalse()
{
    // Plants an error that none of the operations below cause themselves, so the final check can
    // tell whether it was replaced.
    client->getNetworkErrorObject()->raise(999);
    auto c = customer();
    AddressList list;
    QString question;
    transport->answer(answer("insertUser"));
    QVERIFY(!client->checkNewLogin(c.get()));
    // The service accepted the registration, but the earlier error also keeps the customer from
    // being marked as new.
    QVERIFY(!c->isNew());
    transport->answer(answer("getUserData", {}, storedData));
    QVERIFY(!client->checkExistingLogin(QStringLiteral("a"), QStringLiteral("b"), c.get()));
    // The answer held "Wien". Staying at "Graz" shows that no data is copied while an error is
    // pending.
    QCOMPARE(c->get(QStringLiteral("city")), QStringLiteral("Graz"));
    transport->answer(answer("updateUser"));
    QVERIFY(!client->changeExistingLogin(c.get()));
    transport->answer(answer("forgotPassword"));
    QVERIFY(!client->getSecurityQuestion(QStringLiteral("a"), &question));
    transport->answer(sileEnvelope("<z:getAddressbookListResponse/>"));
    QVERIFY(!client->fillAddressListWithKnownAddresses(c.get(), list));
    // Five successful answers neither clear nor replace the first error.
    QCOMPARE(client->getNetworkErrorObject()->errorNumber(), 999);
}

void TestAccountClient::accountAddressRule_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("plain http elsewhere") << QByteArray("http://accounts.example.test/SILEServer") << false;
    QTest::newRow("plain http to this computer") << QByteArray("http://127.0.0.1:9/SILEServer") << true;
    QTest::newRow("https") << QByteArray("https://accounts.example.test/SILEServer") << true;
}

// No built-in address: an empty or plain-http address elsewhere is 915 without a request.
void TestAccountClient::accountAddressRule()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, allowed);
    // Replaces the client from init(), which was given the accepted default address.
    newClient(address);
    auto c = customer();
    transport->answer(answer("getUserData"));
    QCOMPARE(client->checkExistingLogin(QStringLiteral("a"), QStringLiteral("b"), c.get()), allowed);
    QCOMPARE(transport->requests().size(), allowed ? 1 : 0);
    if (!allowed)
        QCOMPARE(client->getNetworkErrorObject()->errorNumber(), 915);
}

void TestAccountClient::logHoldsNoPassword()
{
    // Has to exist before the first call, as it collects lines from its creation on.
    auto log = std::make_unique<KpTestSupport::LogRecorder>();
    auto c = customer();
    transport->answer(answer("insertUser"));
    client->checkNewLogin(c.get());
    // The first step marked the customer as new, so this call sends insertUser and then
    // getUserData. The second answer is broken, which makes the fetch fail after the registration
    // went through.
    transport->queueAnswers({ answer("insertUser"), QByteArray("<broken") });
    client->changeExistingLogin(c.get());
    transport->answer(QByteArray("<broken"));
    client->checkExistingLogin(QStringLiteral("jweiss"), c->get(QStringLiteral("password")), c.get());
    // Copied because the recorder is destroyed next, before the checks, so that their own output
    // is not collected.
    const QStringList logLines = log->lines;
    log.reset();
    QVERIFY(!logLines.isEmpty());   // the failures were logged
    for (const QString& line : logLines) {
        // Searches for a middle part of the password without its special characters, so the
        // password is also found where the log writes "$" in an escaped form.
        QVERIFY2(!line.contains(QLatin1String("w0rd")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("Lindenallee")), qPrintable(line));
    }
}

// Against the demo account server: registration in two steps, the data read back, a change,
// the forgotten password and the demo account's address book.
void TestAccountClient::againstDemoServer()
{
    // A new directory for each run, so the login "jweiss" is not yet taken. It is declared before
    // the server and therefore removed after the server object is gone.
    QTemporaryDir data;
    KpDemoServerProcess server;
    QVERIFY(server.start(data.path()));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.port) + "/SILEServer";
    // Without the test transport the client's calls go over the network to the demo server.
    transport.reset();
    AccountClient::setAccountAddress(url);

    auto c = customer();
    QVERIFY2(client->checkNewLogin(c.get()), qPrintable(client->getErrorString()));
    QVERIFY(c->isNew());
    QVERIFY2(client->changeExistingLogin(c.get()), qPrintable(client->getErrorString()));
    QVERIFY(!c->isNew());
    QVERIFY(!c->get(QStringLiteral("userid")).isEmpty());
    // The country goes out as a code and returns as one, so getting the name back shows the
    // translation in both directions.
    QCOMPARE(c->get(QStringLiteral("country")), QStringLiteral("Österreich"));

    auto again = std::make_unique<KpCustomer>();
    QVERIFY(client->checkExistingLogin(QStringLiteral("jweiss"), QStringLiteral("Pa$$-w0rd-secret"), again.get()));
    // These are the fields an answer can fill. Password and security question are left out because
    // they do not come back from the server.
    for (const char* field : { "username", "email", "salutation", "firstname", "lastname", "street", "city", "zip", "country",
                               "phone", "cellularphone", "company", "birthday", "userid" })
        QCOMPARE(again->get(QLatin1String(field)), c->get(QLatin1String(field)));

    c->set(QStringLiteral("city"), QStringLiteral("Leoben"));
    // The customer is no longer new, so this is an update. The login below reads the city from the
    // server into the other object, which still held the old one.
    QVERIFY(client->changeExistingLogin(c.get()));
    QVERIFY(client->checkExistingLogin(QStringLiteral("jweiss"), QStringLiteral("Pa$$-w0rd-secret"), again.get()));
    QCOMPARE(again->get(QStringLiteral("city")), QStringLiteral("Leoben"));

    QString question = QStringLiteral("unchanged");
    QVERIFY(client->getSecurityQuestion(QStringLiteral("j.weiss@example.test"), &question));
    QCOMPARE(question, QStringLiteral("unchanged"));

    KpCustomer demo(QMap<QString, QString>{ { QStringLiteral("username"), QStringLiteral("demo") },
                                            { QStringLiteral("password"), QStringLiteral("demo") } });
    // Starts with one entry to show that the call appends: the earlier one stays at index 0 and
    // three addresses of the demo account follow, four in all.
    AddressList list{ qMakePair(QStringLiteral("earlier"), QMap<QString, QVariant>()) };
    QVERIFY(client->fillAddressListWithKnownAddresses(&demo, list));
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0).first, QStringLiteral("earlier"));
    QCOMPARE(list.at(1).first, QStringLiteral("Erika Mustermann"));
    // The label of this address is a single space, not an empty string, so code looking for
    // entries without a name has to trim it first.
    QCOMPARE(list.at(3).first, QStringLiteral(" "));
    const QMap<QString, QVariant> station = list.at(3).second;
    QCOMPARE(station.value(QStringLiteral("streetEdit")).toString(), QStringLiteral("Packstation 101"));
    QCOMPARE(station.value(QStringLiteral("countryEdit")).toString(), QStringLiteral("Schweiz"));
    QCOMPARE(station.value(QStringLiteral("existsFillData")).toString(), QStringLiteral("true"));
    QCOMPARE(list.at(2).second.value(QStringLiteral("companyEdit")).toString(), QStringLiteral("Demo GmbH"));

    // A wrong password: DENIED's text, nothing changes.
    auto wrong = customer();
    QVERIFY(!client->checkExistingLogin(QStringLiteral("jweiss"), QStringLiteral("wrong"), wrong.get()));
    QCOMPARE(client->getErrorString(), QStringLiteral("<qt>Username/ password not correct</qt> [1999]"));
    // The refused login leaves the customer's own city in place.
    QCOMPARE(wrong->get(QStringLiteral("city")), QStringLiteral("Graz"));
}

// Passwords go to a verified https server only: a self-signed server is refused, and taken
// when its certificate is the configured CA file.
void TestAccountClient::tlsAccountServer()
{
    QTemporaryDir pki;
    QString pem;
    QString cert;
    // The certificate is made with the openssl command, so the test is skipped where it is missing
    // instead of failing.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl command not available");
    QVERIFY(KpDemoServerProcess::makeCertificate(pki.path(), &pem, &cert));
    QTemporaryDir data;
    KpDemoServerProcess server;
    QVERIFY(server.start(data.path(), { QStringLiteral("--tls-key"), pem }));
    const QByteArray url = "https://127.0.0.1:" + QByteArray::number(server.port) + "/SILEServer";

    auto c = customer();
    // This test needs real connections, so the transport goes. The class-wide state is reset
    // between two clients so that the next one starts without settings kept from the last.
    transport.reset();
    client.reset();
    KpNetworkingVARN::resetClassState();
    client = std::make_unique<AccountClient>();
    AccountClient::setAccountAddress(url);
    // With no CA file configured, the self-signed certificate cannot be verified, so the call has
    // to fail with 1022 although the login itself would be valid.
    QVERIFY(!client->checkExistingLogin(QStringLiteral("demo"), QStringLiteral("demo"), c.get()));
    QCOMPARE(client->getNetworkErrorObject()->errorNumber(), 1022);

    // Adds the server's own certificate as CA file. The address is part of this configuration, so
    // the client below gets it without setAccountAddress.
    useTestLabConfig(scratchPath(QStringLiteral("config-tls.xml")),
                     { { QStringLiteral("country"), QStringLiteral("AT") },
                       { QStringLiteral("language"), QStringLiteral("de") },
                       { QStringLiteral("cafile"), cert },
                       { QStringLiteral("sileserviceurl"), QString::fromLatin1(url) } });
    // The old client and the class-wide state date from before the new configuration. Both have to
    // go, or the CA file and address would not be picked up.
    client.reset();
    KpNetworkingVARN::resetClassState();
    client = std::make_unique<AccountClient>();
    QVERIFY2(client->checkExistingLogin(QStringLiteral("demo"), QStringLiteral("demo"), c.get()),
             qPrintable(client->getErrorString()));
    // "Köln" comes from the demo account and replaces "Graz", so the answer was really read over
    // the verified connection.
    QCOMPARE(c->get(QStringLiteral("city")), QStringLiteral("Köln"));
    // Puts back the configuration without CA file and https address for whatever runs after this
    // test.
    initTestCase();
}

// With QtWidgets included, this macro creates a QApplication, which the client's message boxes
// need. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestAccountClient)
#include "tst_accountclient.moc"
