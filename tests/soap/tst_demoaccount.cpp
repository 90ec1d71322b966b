// The account-service call stubs against the demo account server (served by the demo order
// server program on the same port) on a free loopback port.
#include <QtTest>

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
    void ping();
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

void TestDemoAccount::ping()
{
    sile::zeffsile__pingResponse r;
    QCOMPARE(sile::soap_call_zeffsile__ping(soap, url.constData(), "", 41, r), int(SOAP_OK));
    QCOMPARE(r.numerPlusOne, 42);
}

QTEST_APPLESS_MAIN(TestDemoAccount)
#include "tst_demoaccount.moc"
