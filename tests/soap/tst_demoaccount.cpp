// The account-service call stubs against the demo account server (served by the demo order
// server program on the same port) on a free loopback port.
#include <QtTest>
#include <QElapsedTimer>
#include <QTcpSocket>

#include "KpDemoServerProcess.h"
#include "KpSoapCompat.h"
#include "sileH.h"
#include "varnH.h"

using Params = QMap<QByteArray, QByteArray>;

namespace {

QByteArray textOf(const char *s)
{
    return s ? QByteArray(s) : QByteArray("(null)");
}

Params toMap(const sile::ArrayOfParameters *a)
{
    Params m;
    for (int i = 0; a && i < a->__size; ++i) {
        if (a->__ptr[i])
            m.insert(textOf(a->__ptr[i]->key), textOf(a->__ptr[i]->value));
    }
    return m;
}

QByteArrayList tokens(const sile::ArrayOfErrors *e)
{
    QByteArrayList list;
    for (int i = 0; e && i < e->__size; ++i)
        list << (e->__ptr[i] ? textOf(e->__ptr[i]->token) : QByteArray("-"));
    return list;
}

} // namespace

class TestDemoAccount : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir data;
    KpDemoServerProcess server;
    QString scenario;
    QByteArray url;
    struct soap *soap = nullptr;

    char *s(const QByteArray &text) { return KpSoapCompat::text(soap, text.constData()); }
    sile::zeffsile__CallInfo *callInfo()
    {
        sile::zeffsile__CallInfo *c = sile::soap_new_zeffsile__CallInfo(soap);
        c->protocolVersion = s("01010000");
        return c;
    }
    sile::ArrayOfParameters *params(const Params &p)
    {
        sile::ArrayOfParameters *a = sile::soap_new_ArrayOfParameters(soap);
        a->__size = int(p.size());
        a->__ptr = static_cast<sile::zeffsile__Parameter **>(soap_malloc(soap, sizeof(void *) * (p.size() + 1)));
        int i = 0;
        for (auto it = p.begin(); it != p.end(); ++it, ++i) {
            a->__ptr[i] = sile::soap_new_zeffsile__Parameter(soap);
            a->__ptr[i]->key = s(it.key());
            a->__ptr[i]->value = s(it.value());
        }
        return a;
    }
    void setScenario(const QByteArray &json)
    {
        QFile f(scenario);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
    static Params registration(const QByteArray &login, bool final)
    {
        Params p{ { "ZS_Login", login }, { "ZS_Password1", "Geheim-42" }, { "ZS_Password2", "Geheim-42" },
                  { "Ecom_ShipTo_Online_Email", login + "@example.test" }, { "ZS_Mnemonic", "Pet?" } };
        if (final) {
            p.insert("ZS_IsFinal", "1");
            p.insert("Ecom_ShipTo_Postal_Name_Prefix", "Herr");
            p.insert("Ecom_ShipTo_Postal_Name_First", "Jürgen");
            p.insert("Ecom_ShipTo_Postal_Name_Last", "Weiß");
            p.insert("Ecom_ShipTo_Postal_Street_Company1", "");
            p.insert("Ecom_ShipTo_Postal_Street_Line1", "Lindenallee 3");
            p.insert("Ecom_ShipTo_Postal_City", "Graz");
            p.insert("Ecom_ShipTo_Postal_PostalCode", "8010");
            p.insert("Ecom_ShipTo_Postal_CountryCode", "AT");
            p.insert("Ecom_ShipTo_Telecom_Phone_Number", "+43 316 1");
            p.insert("Ecom_ShipTo_Telecom_Mobile_Number", "");
            p.insert("QLMData_Birthday", "1970-01-02");
        }
        return p;
    }
    int insert(const Params &p, sile::zeffsile__insertUserResponse &r)
    {
        return sile::soap_call_zeffsile__insertUser(soap, url.constData(), "", callInfo(), params(p), s("member"), r);
    }
    int userData(const QByteArray &login, const QByteArray &password, sile::zeffsile__getUserDataResponse &r)
    {
        return sile::soap_call_zeffsile__getUserData(soap, url.constData(), "", callInfo(), s(login), s(password),
                                                     params(Params()), nullptr, r);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(data.isValid());
        scenario = data.filePath(QStringLiteral("scenario.json"));
        setScenario("{}");
        QVERIFY(server.start(data.path(), QStringList{ QStringLiteral("--scenario"), scenario }));
        url = "http://127.0.0.1:" + QByteArray::number(server.port) + "/SILEServer";
    }
    void init()
    {
        soap = soap_new();
        KpSoapCompat::prepareAccountServiceContext(soap);
        setScenario("{}");
    }
    void cleanup()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        soap = nullptr;
    }

    void registrationInTwoSteps();
    void registrationErrors_data();
    void registrationErrors();
    void updateAndWrongPassword();
    void forgotPassword();
    void addressBook();
    void scriptedAnswers();
    void registeredAccountAuthorisesOrderSession();
    void ordersAndAccountsStayTheirOwn();
    void ping();
    void pingAnswersOnlyWhatFits_data();
    void pingAnswersOnlyWhatFits();
    void oversizedFieldsAreRefused();
    void sessionsAreTrackedAndEnded();
    void userDataHoldsNoSecurityAnswer();
    void brokenTextIsRefused_data();
    void brokenTextIsRefused();
    void binaryUploadsAreNotText();
};

// First step (no "ZS_IsFinal") then the final registration with the same login and password;
// the account then answers its data with the user id.
void TestDemoAccount::registrationInTwoSteps()
{
    sile::zeffsile__insertUserResponse first;
    QCOMPARE(insert(registration("jweiss", false), first), int(SOAP_OK));
    QCOMPARE(tokens(first.errors), QByteArrayList());
    const QByteArray userID = toMap(first.outParameters).value("ZS_UserID");
    QVERIFY(!userID.isEmpty());

    sile::zeffsile__insertUserResponse final;
    QCOMPARE(insert(registration("jweiss", true), final), int(SOAP_OK));
    QCOMPARE(tokens(final.errors), QByteArrayList());
    QCOMPARE(toMap(final.outParameters).value("ZS_UserID"), userID);

    sile::zeffsile__getUserDataResponse r;
    QCOMPARE(userData("jweiss", "Geheim-42", r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    const Params out = toMap(r.outParameters);
    QCOMPARE(out.value("ZS_UserID"), userID);
    QCOMPARE(out.value("ZS_Login"), QByteArray("jweiss"));
    QCOMPARE(QString::fromUtf8(out.value("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Weiß"));
    QCOMPARE(out.value("Ecom_ShipTo_Postal_CountryCode"), QByteArray("AT"));
    QVERIFY(!out.contains("ZS_Password1") && !out.contains("ZS_Password2"));

    // A completed registration cannot be taken over by registering the login again.
    sile::zeffsile__insertUserResponse again;
    QCOMPARE(insert(registration("jweiss", true), again), int(SOAP_OK));
    QCOMPARE(tokens(again.errors), QByteArrayList({ "LOGIN_EXISTS" }));
}

void TestDemoAccount::registrationErrors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::newRow("no login") << QByteArray("ZS_Login") << QByteArray("") << QByteArrayList{ "LOGIN_VALUE_MISSING" };
    QTest::newRow("repeat differs") << QByteArray("ZS_Password2") << QByteArray("other") << QByteArrayList{ "PASSWORD_MATCH_ERROR" };
    QTest::newRow("e-mail of demo") << QByteArray("Ecom_ShipTo_Online_Email") << QByteArray("demo@example.test")
                                    << QByteArrayList{ "EMAIL_EXISTS" };
    QTest::newRow("login of demo") << QByteArray("ZS_Login") << QByteArray("demo") << QByteArrayList{ "LOGIN_EXISTS" };
}

void TestDemoAccount::registrationErrors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArrayList, expected);
    Params p = registration("fresh", true);
    p.insert(key, value);
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(p, r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), expected);
}

void TestDemoAccount::updateAndWrongPassword()
{
    sile::zeffsile__insertUserResponse reg;
    QCOMPARE(insert(registration("upd", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());

    sile::zeffsile__updateUserResponse r;
    QCOMPARE(sile::soap_call_zeffsile__updateUser(soap, url.constData(), "", callInfo(), s("upd"), s("Geheim-42"),
                                                  params({ { "Ecom_ShipTo_Postal_City", "Linz" } }), nullptr, r),
             int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("upd", "Geheim-42", data), int(SOAP_OK));
    QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_City"), QByteArray("Linz"));
    QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_Street_Line1"), QByteArray("Lindenallee 3"));

    QCOMPARE(sile::soap_call_zeffsile__updateUser(soap, url.constData(), "", callInfo(), s("upd"), s("wrong"),
                                                  params({ { "Ecom_ShipTo_Postal_City", "Wels" } }), nullptr, r),
             int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList({ "DENIED" }));
    QCOMPARE(userData("upd", "wrong", data), int(SOAP_OK));
    QCOMPARE(tokens(data.errors), QByteArrayList({ "DENIED" }));
    QVERIFY(toMap(data.outParameters).isEmpty());
}

void TestDemoAccount::forgotPassword()
{
    sile::zeffsile__forgotPasswordResponse r;
    QCOMPARE(sile::soap_call_zeffsile__forgotPassword(soap, url.constData(), "", callInfo(), s("demo@example.test"),
                                                      params({ { "ZS_Login", "demo@example.test" } }), r),
             int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    QCOMPARE(sile::soap_call_zeffsile__forgotPassword(soap, url.constData(), "", callInfo(), s("nobody"),
                                                      params({ { "ZS_Login", "nobody" } }), r),
             int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList({ "USER_NOT_FOUND" }));
}

// The demo account's book: three addresses, the last one without names.
void TestDemoAccount::addressBook()
{
    sile::zeffsile__getAddressbookListResponse r;
    QCOMPARE(sile::soap_call_zeffsile__getAddressbookList(soap, url.constData(), "", callInfo(), s("demo"), s("demo"),
                                                          params({ { "ZS_Login", "demo" } }), nullptr, r),
             int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    QVERIFY(r.arrayOfOutParameters);
    QCOMPARE(r.arrayOfOutParameters->__size, 3);
    QByteArrayList cities;
    for (int i = 0; i < 3; ++i)
        cities << toMap(r.arrayOfOutParameters->__ptr[i]->arrayOfParameters).value("Ecom_ShipTo_Postal_City");
    QCOMPARE(QString::fromUtf8(cities.join('|')), QStringLiteral("Köln|Wien|Zürich"));
    QCOMPARE(toMap(r.arrayOfOutParameters->__ptr[2]->arrayOfParameters).value("Ecom_ShipTo_Postal_Name_First"), QByteArray());
}

// Tokens, a proposed address and a fault scripted through the scenario file, taken in order;
// once used up the operation works normally.
void TestDemoAccount::scriptedAnswers()
{
    setScenario(R"({"insertUser": [{"errors": ["ADDRESS_CORRECTED"],
                                    "parameters": {"Ecom_ShipTo_Postal_Street_Line1": "Lindenallee 3a"}},
                                   {"fault": "account database offline"}],
                    "getUserData": [{"errors": ["DENIED", "DATABASE_ACCESS_READONLY"]}]})");
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList({ "ADDRESS_CORRECTED" }));
    const Params proposal = toMap(r.outParameters);
    QCOMPARE(proposal.value("Ecom_ShipTo_Postal_Street_Line1"), QByteArray("Lindenallee 3a"));
    QCOMPARE(proposal.value("Ecom_ShipTo_Postal_City"), QByteArray("Graz"));

    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_SVR_FAULT));
    QCOMPARE(KpSoapCompat::faultText(soap), QStringLiteral("SOAP-ENV:Server: account database offline"));

    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());

    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("demo", "demo", data), int(SOAP_OK));
    QCOMPARE(tokens(data.errors), QByteArrayList({ "DENIED", "DATABASE_ACCESS_READONLY" }));
    QCOMPARE(userData("demo", "demo", data), int(SOAP_OK));
    QCOMPARE(tokens(data.errors), QByteArrayList());
}

// The order server and the account service share the customer table.
void TestDemoAccount::registeredAccountAuthorisesOrderSession()
{
    sile::zeffsile__insertUserResponse reg;
    QCOMPARE(insert(registration("orderer", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());

    KpSoapCompat::prepareOrderServerContext(soap);
    const QByteArray orderUrl = server.endpoint();
    varn::varn__openSessionLightResponse session;
    QByteArrayList fields;
    for (int i = 0; i < 29; ++i)
        fields << "";
    QCOMPARE(varn::soap_call_varn__openSessionLight(soap, orderUrl.constData(), "", s(fields.join('&')), session),
             int(SOAP_OK));
    QVERIFY(session.sessionID);
    varn::varn__authorizeSessionResponse login;
    QCOMPARE(varn::soap_call_varn__authorizeSession(soap, orderUrl.constData(), "", s(session.sessionID), s("orderer"),
                                                    s("Geheim-42"), login),
             int(SOAP_OK));
    QCOMPARE(textOf(login.returnCode->ID), QByteArray("0"));
    QCOMPARE(varn::soap_call_varn__authorizeSession(soap, orderUrl.constData(), "", s(session.sessionID), s("orderer"),
                                                    s("wrong"), login),
             int(SOAP_OK));
    QVERIFY(textOf(login.returnCode->ID) != "0");
}

// Each account sees and repeats only its own orders; registered accounts and their orders are
// kept in the data folder (the password not in clear) and are there after a restart.
void TestDemoAccount::ordersAndAccountsStayTheirOwn()
{
    sile::zeffsile__insertUserResponse reg;
    QCOMPARE(insert(registration("hanna", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());

    const QByteArray orderUrl = server.endpoint();
    auto session = [&](const QByteArray &login, const QByteArray &password) {
        KpSoapCompat::prepareOrderServerContext(soap);
        QByteArrayList fields;
        for (int i = 0; i < 29; ++i)
            fields << "";
        varn::varn__openSessionLightResponse opened;
        varn::varn__authorizeSessionResponse authorised;
        if (varn::soap_call_varn__openSessionLight(soap, orderUrl.constData(), "", s(fields.join('&')), opened) != SOAP_OK
            || !opened.sessionID
            || varn::soap_call_varn__authorizeSession(soap, orderUrl.constData(), "", opened.sessionID, s(login),
                                                      s(password), authorised)
                   != SOAP_OK
            || textOf(authorised.returnCode ? authorised.returnCode->ID : nullptr) != "0")
            return QByteArray();
        return QByteArray(opened.sessionID);
    };
    // The history as "orderID:canReorder" entries.
    auto history = [&](const QByteArray &sid) {
        KpSoapCompat::prepareOrderServerContext(soap);
        QByteArrayList ids;
        varn::varn__getOrderHistoryListResponse r;
        if (varn::soap_call_varn__getOrderHistoryList(soap, orderUrl.constData(), "", s(sid), r) != SOAP_OK)
            return QByteArrayList{ "failed" };
        for (int i = 0; r.orderHistory && i < r.orderHistory->__size; ++i)
            ids << textOf(r.orderHistory->__ptr[i]->orderID) + (r.orderHistory->__ptr[i]->canReorder ? ":1" : ":0");
        return ids;
    };
    auto reorder = [&](const QByteArray &sid, const QByteArray &orderID) {
        KpSoapCompat::prepareOrderServerContext(soap);
        varn::varn__prepareReorderResponse r;
        if (varn::soap_call_varn__prepareReorder(soap, orderUrl.constData(), "", s(sid), s(orderID), r) != SOAP_OK)
            return QByteArray("failed");
        return textOf(r.returnCode ? r.returnCode->ID : nullptr);
    };

    const QByteArray hanna = session("hanna", "Geheim-42");
    QVERIFY(!hanna.isEmpty());
    KpSoapCompat::prepareOrderServerContext(soap);
    varn::varn__openOrderResponse opened;
    QCOMPARE(varn::soap_call_varn__openOrder(soap, orderUrl.constData(), "", s(hanna), opened), int(SOAP_OK));
    const QByteArray orderID(opened.orderID);
    varn::varn__setVARNOrderXMLResponse xml;
    QCOMPARE(varn::soap_call_varn__setVARNOrderXML(soap, orderUrl.constData(), "", s(hanna),
                                                   s("<order><account><login>hanna</login></account></order>"), xml),
             int(SOAP_OK));
    varn::varn__NamedID mode;
    mode.ID = s("close");
    mode.name = s("");
    varn::varn__closeOrderResponse closed;
    QCOMPARE(varn::soap_call_varn__closeOrder(soap, orderUrl.constData(), "", s(hanna), &mode, closed), int(SOAP_OK));
    QCOMPARE(textOf(closed.returnCode->ID), QByteArray("0"));

    for (int run = 0; run < 2; ++run) {
        const QByteArray own = session("hanna", "Geheim-42");
        const QByteArray demo = session("demo", "demo");
        QVERIFY2(!own.isEmpty() && !demo.isEmpty(), run ? "after the restart" : "first run");
        QCOMPARE(history(own), QByteArrayList{ orderID + ":1" });
        const QByteArrayList demoHistory = history(demo);
        QVERIFY(demoHistory.contains("699001:1"));
        QVERIFY(!demoHistory.contains(orderID + ":1"));
        QCOMPARE(reorder(demo, orderID), QByteArray("4600"));
        QCOMPARE(reorder(own, "699001"), QByteArray("4600"));
        QCOMPARE(reorder(own, orderID), QByteArray("0"));

        KpSoapCompat::prepareAccountServiceContext(soap);
        sile::zeffsile__getUserDataResponse r;
        QCOMPARE(userData("hanna", "Geheim-42", r), int(SOAP_OK));
        QCOMPARE(tokens(r.errors), QByteArrayList());
        QCOMPARE(QString::fromUtf8(toMap(r.outParameters).value("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Weiß"));
        sile::zeffsile__getUserDataResponse wrong;
        QCOMPARE(userData("hanna", "geheim-42", wrong), int(SOAP_OK));
        QCOMPARE(tokens(wrong.errors), QByteArrayList({ "DENIED" }));
        sile::zeffsile__insertUserResponse again;
        QCOMPARE(insert(registration("hanna", true), again), int(SOAP_OK));
        QCOMPARE(tokens(again.errors), QByteArrayList({ "LOGIN_EXISTS" }));

        QFile accounts(QDir(server.dataFolder()).filePath(QStringLiteral("accounts.json")));
        QVERIFY(accounts.open(QIODevice::ReadOnly));
        const QByteArray stored = accounts.readAll();
        QVERIFY(stored.contains("\"hanna\""));
        QVERIFY(!stored.contains("Geheim-42"));
        if (run == 0)
            QVERIFY(server.restart());
    }
}

void TestDemoAccount::ping()
{
    sile::zeffsile__pingResponse r;
    QCOMPARE(sile::soap_call_zeffsile__ping(soap, url.constData(), "", 41, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 42);
}

// The sum must fit an int: the largest int and negative numbers are answered with a fault.
void TestDemoAccount::pingAnswersOnlyWhatFits_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");   // -1: a fault
    QTest::newRow("one below the largest") << 2147483646 << 2147483647;
    QTest::newRow("largest int") << 2147483647 << -1;
    QTest::newRow("negative") << -3 << -1;
}

void TestDemoAccount::pingAnswersOnlyWhatFits()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    sile::zeffsile__pingResponse r;
    const int err = sile::soap_call_zeffsile__ping(soap, url.constData(), "", number, r);
    if (answer < 0) {
        QCOMPARE(err, int(SOAP_CLI_FAULT));
        QVERIFY(KpSoapCompat::faultText(soap).contains(QLatin1String("out of range")));
    } else {
        QCOMPARE(err, int(SOAP_OK));
        QCOMPARE(r.numerPlusOne, answer);
    }
}

// A registration with a field past its bound is refused with a fault and stores nothing; so
// is a login text past its bound.
void TestDemoAccount::oversizedFieldsAreRefused()
{
    Params p = registration("bigfields", true);
    p.insert("Ecom_ShipTo_Postal_City", QByteArray(5000, 'x'));
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(p, r), int(SOAP_CLI_FAULT));
    QVERIFY2(KpSoapCompat::faultText(soap).contains(QLatin1String("too long")), qPrintable(KpSoapCompat::faultText(soap)));
    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("bigfields", "Geheim-42", data), int(SOAP_OK));
    QCOMPARE(tokens(data.errors), QByteArrayList({ "DENIED" }));
    QCOMPARE(userData(QByteArray(5000, 'd'), "demo", data), int(SOAP_CLI_FAULT));

    p = registration("bigfields", true);
    QCOMPARE(insert(p, r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
}

// Sessions are issued by openSession and known until closeSession; a session never issued or
// already closed is unknown.
void TestDemoAccount::sessionsAreTrackedAndEnded()
{
    auto status = [&](const QByteArray &sid) {
        sile::zeffsile__getSessionStatusResponse r;
        if (sile::soap_call_zeffsile__getSessionStatus(soap, url.constData(), "", callInfo(),
                                                       params(Params{ { "ZS_SessionID", sid } }), nullptr, r) != SOAP_OK)
            return QByteArrayList({ "fault" });
        return tokens(r.errors);
    };
    sile::zeffsile__openSessionResponse opened;
    QCOMPARE(sile::soap_call_zeffsile__openSession(soap, url.constData(), "", callInfo(), params(Params()), nullptr, opened),
             int(SOAP_OK));
    const QByteArray sid = toMap(opened.outParameters).value("ZS_SessionID");
    QVERIFY(!sid.isEmpty());
    QCOMPARE(status(sid), QByteArrayList());
    QCOMPARE(status("SILE4711"), QByteArrayList({ "SESSION_UNKNOWN" }));
    sile::zeffsile__closeSessionResponse closed;
    QCOMPARE(sile::soap_call_zeffsile__closeSession(soap, url.constData(), "", callInfo(),
                                                    params(Params{ { "ZS_SessionID", sid } }), nullptr, closed),
             int(SOAP_OK));
    QCOMPARE(tokens(closed.errors), QByteArrayList());
    QCOMPARE(status(sid), QByteArrayList({ "SESSION_UNKNOWN" }));
    QCOMPARE(sile::soap_call_zeffsile__closeSession(soap, url.constData(), "", callInfo(),
                                                    params(Params{ { "ZS_SessionID", sid } }), nullptr, closed),
             int(SOAP_OK));
    QCOMPARE(tokens(closed.errors), QByteArrayList({ "SESSION_UNKNOWN" }));
}

// The customer's data do not carry the answer to the security question; the answer still
// lets the password be set anew.
void TestDemoAccount::userDataHoldsNoSecurityAnswer()
{
    Params p = registration("asker", true);
    p.insert("ZS_MnemonicAnswer", "Rex");
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(p, r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("asker", "Geheim-42", data), int(SOAP_OK));
    const Params answer = toMap(data.outParameters);
    QCOMPARE(answer.value("ZS_Mnemonic"), QByteArray("Pet?"));
    QVERIFY(!answer.contains("ZS_MnemonicAnswer"));
    sile::zeffsile__setPasswordResponse set;
    QCOMPARE(sile::soap_call_zeffsile__setPassword(soap, url.constData(), "", callInfo(), s("asker"),
                                                   params(Params{ { "ZS_MnemonicAnswer", "Rex" },
                                                                  { "ZS_Password1", "Neu-4711" },
                                                                  { "ZS_Password2", "Neu-4711" } }),
                                                   set),
             int(SOAP_OK));
    QCOMPARE(tokens(set.errors), QByteArrayList());
}

// Text that is not UTF-8 or holds a NUL (as a byte or a character reference) is answered at
// once with a fault, by the account service and by the order server alike.
void TestDemoAccount::brokenTextIsRefused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    const QByteArray sile = "<zeffsile:getUserData xmlns:zeffsile=\"http://localhost/ZEFFSILEServer\"><login>";
    const QByteArray sileEnd = "</login><password>demo</password></zeffsile:getUserData>";
    QTest::newRow("account: NUL reference in the login") << QByteArray("/SILEServer") << sile + "demo&#0;x" + sileEnd;
    QTest::newRow("account: NUL reference in hex") << QByteArray("/SILEServer") << sile + "demo&#x00;x" + sileEnd;
    QTest::newRow("account: NUL byte in the login") << QByteArray("/SILEServer") << sile + QByteArray("demo\0x", 6) + sileEnd;
    QTest::newRow("account: cut UTF-8 sequence") << QByteArray("/SILEServer") << sile + "demo\xe4" + sileEnd;
    QTest::newRow("account: Latin-1 byte") << QByteArray("/SILEServer") << sile + "D\xfc" "sseldorf" + sileEnd;
    const QByteArray varn = "<varn:validateSession xmlns:varn=\"http://localhost/VARNServer\"><sessionID>";
    const QByteArray varnEnd = "</sessionID></varn:validateSession>";
    QTest::newRow("order server: cut UTF-8 sequence") << QByteArray("/cgi-bin/SOAPqlm") << varn + "DEMO\xe2\x82" + varnEnd;
    QTest::newRow("order server: NUL reference") << QByteArray("/cgi-bin/SOAPqlm") << varn + "DEMO&#0;1" + varnEnd;
}

void TestDemoAccount::brokenTextIsRefused()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    const QByteArray envelope = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
                                "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                                + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.port));
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                 "Content-Length: " + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
    QByteArray answer;
    while (!answer.contains("</SOAP-ENV:Envelope>") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    QVERIFY2(answer.contains("Fault") && answer.contains("not valid UTF-8"), answer.constData());
    QVERIFY2(!answer.contains("ZS_UserID"), answer.constData());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// Uploads are bytes, not text: a PUT with NUL and bytes that are no UTF-8 is stored as sent.
void TestDemoAccount::binaryUploadsAreNotText()
{
    const QByteArray bytes("\x00\xff\xfe\xe4<\x00\x80", 7);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.port));
    QVERIFY(socket.waitForConnected(5000));
    socket.write("PUT /sink/bytes.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                 + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 201"), answer.constData());
    QFile stored(QDir(server.dataFolder()).filePath(QStringLiteral("sink/bytes.bin")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), bytes);
}

QTEST_APPLESS_MAIN(TestDemoAccount)
#include "tst_demoaccount.moc"
