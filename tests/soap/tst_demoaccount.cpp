// The account-service call stubs against the demo account server (served by the demo order
// server program on the same port) on a free loopback port.
#include <QtTest>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "KpDemoServerProcess.h"
#include "KpSoapCompat.h"
#include "sileH.h"
#include "varnH.h"

using Params = QMap<QByteArray, QByteArray>;

// The journal lines the demo account service keeps before it folds them into its accounts' file
// (at least; more once the file holds more accounts).
constexpr int MinAccountsJournalLines = 256;

namespace {

// A null pointer becomes the visible text "(null)", so a test can tell an element that was absent
// from the answer from one that was there but empty. The bytes are copied, so the result stays
// valid after the SOAP context has freed its memory.
QByteArray textOf(const char *s)
{
    return s ? QByteArray(s) : QByteArray("(null)");
}

// Turns a key/value answer into a map that can be looked up. A null array gives an empty map, null
// entries are skipped, and a key that comes twice keeps its last value, because QMap::insert()
// replaces.
Params toMap(const sile::ArrayOfParameters *a)
{
    Params m;
    for (int i = 0; a && i < a->__size; ++i) {
        if (a->__ptr[i])
            m.insert(textOf(a->__ptr[i]->key), textOf(a->__ptr[i]->value));
    }
    return m;
}

// Lists the error tokens in the order the server sent them, so comparisons also check the order. A
// null array and an empty one both give an empty list, which the tests read as success. A null
// entry is kept as "-", so it still makes such a comparison fail.
QByteArrayList tokens(const sile::ArrayOfErrors *e)
{
    QByteArrayList list;
    for (int i = 0; e && i < e->__size; ++i)
        list << (e->__ptr[i] ? textOf(e->__ptr[i]->token) : QByteArray("-"));
    return list;
}

// What a data folder keeps of the accounts: the accounts' file ("accounts.json", one JSON
// object of the accounts by login) and its journal ("accounts.log", one object per line that
// adds or replaces accounts, or removes them with null), read in that order.  A last line cut
// short by a kill is skipped; `problem` tells a file that is no whole JSON object, a journal
// line before the last that is none, or a folder that keeps no accounts.
QJsonObject storedAccounts(const QString &folder, QString *problem)
{
    // Callers must look at `problem` before the result: each failure returns an empty object,
    // which on its own looks like a store with no accounts.
    problem->clear();
    QFile file(QDir(folder).filePath(QStringLiteral("accounts.json")));
    QFile journal(QDir(folder).filePath(QStringLiteral("accounts.log")));
    // One of the two files is enough. A folder may have a journal before there is an accounts'
    // file, or a file without a journal.
    if (!file.exists() && !journal.exists()) {
        *problem = QStringLiteral("missing");
        return QJsonObject();
    }
    QJsonObject accounts;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // The accounts' file gets no leniency for a cut end, unlike the journal below: if it does
        // not parse as one whole object, the store counts as broken.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            *problem = QStringLiteral("unreadable file");
            return QJsonObject();
        }
        accounts = document.object();
    }
    // Splitting at newlines leaves one more part than there are newlines: "a\nb\n" gives "a", "b"
    // and "". For a journal that ends cleanly the last part is therefore empty.
    const QByteArrayList lines = journal.open(QIODevice::ReadOnly) ? journal.readAll().split('\n') : QByteArrayList();
    for (int i = 0; i < lines.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument line = QJsonDocument::fromJson(lines.at(i), &error);
        // An empty part does not parse either, so the empty rest after the final newline takes the
        // same path as a line cut short. With three parts, an error at i = 0 or 1 is a problem and
        // one at i = 2 is passed over.
        if (error.error != QJsonParseError::NoError || !line.isObject()) {
            if (i + 1 < lines.size()) {
                *problem = QStringLiteral("unreadable journal line %1").arg(i + 1);
                return QJsonObject();
            }
            continue;
        }
        // Lines are applied from first to last, so a later line for a login replaces the whole
        // earlier account rather than merging with it. Removing a login that is not there does
        // nothing.
        const QJsonObject change = line.object();
        for (auto it = change.begin(); it != change.end(); ++it) {
            if (it.value().isNull())
                accounts.remove(it.key());
            else
                accounts.insert(it.key(), it.value());
        }
    }
    return accounts;
}

// The bytes a data folder keeps of the accounts (file and journal).
QByteArray storedAccountBytes(const QString &folder)
{
    // Raw bytes rather than parsed accounts, so that a search for a clear password also covers
    // replaced journal lines and a torn tail. A file that does not open adds nothing, so a search
    // that should find nothing needs a second check that the bytes are there at all.
    QByteArray bytes;
    for (const char *name : { "accounts.json", "accounts.log" }) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

} // namespace

// One demo server runs for the whole class, while every test function and data row gets a SOAP
// context of its own from init(). Accounts made by one test stay on the server for the later ones,
// so the tests use different logins; since registration() derives the e-mail address from the
// login, the addresses differ too. Tests that need a prepared data folder start a second server of
// their own.
class TestDemoAccount : public QObject
{
    Q_OBJECT

private:
    // Declared before the server, so it is destroyed after it: the folder is still there while the
    // server object is being taken down.
    QTemporaryDir data;
    KpDemoServerProcess server;
    // Path of the file given to the server with --scenario. It is rewritten while the server runs,
    // and that is how a test scripts the next answers.
    QString scenario;
    // Address that insert(), userData(), authenticate() and loginOfEmail() call. Tests with a
    // server of their own point it there and must put it back, which they do with a scope guard.
    // It is not computed anew after server.restart(), so it relies on the port staying the same.
    QByteArray url;
    // Valid between init() and cleanup(). The helpers below allocate from it, so their results
    // must not be kept beyond the test function or data row that made them.
    struct soap *soap = nullptr;

    // Takes a plain character pointer, so text after a NUL byte would be lost. Tests that must
    // send a NUL write to a socket instead.
    char *s(const QByteArray &text) { return KpSoapCompat::text(soap, text.constData()); }
    sile::zeffsile__CallInfo *callInfo()
    {
        sile::zeffsile__CallInfo *c = sile::soap_new_zeffsile__CallInfo(soap);
        c->protocolVersion = s("01010000");
        return c;
    }
    // Builds the parameter array in the context's memory, so nothing is freed by hand. QMap
    // iterates by key, so the parameters go out sorted by key and not in the order the test wrote
    // them.
    sile::ArrayOfParameters *params(const Params &p)
    {
        sile::ArrayOfParameters *a = sile::soap_new_ArrayOfParameters(soap);
        a->__size = int(p.size());
        // One slot more than needed keeps the allocation above zero for an empty map: no
        // parameters still give room for one pointer, with __size 0.
        a->__ptr = static_cast<sile::zeffsile__Parameter **>(soap_malloc(soap, sizeof(void *) * (p.size() + 1)));
        int i = 0;
        for (auto it = p.begin(); it != p.end(); ++it, ++i) {
            a->__ptr[i] = sile::soap_new_zeffsile__Parameter(soap);
            a->__ptr[i]->key = s(it.key());
            a->__ptr[i]->value = s(it.value());
        }
        return a;
    }
    // Replaces the whole script. The file is closed when the function returns, so the text is
    // written out before the next call to the server. A failed QVERIFY here marks the test as
    // failed but returns from this helper only, and the calling test goes on.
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
        // Without these fields the call is the first step of a registration, which reserves the
        // login; "ZS_IsFinal" makes it the completing one. The empty values are sent as empty
        // parameters and not left out.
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
    // The return value tells only whether the call itself went through. A registration the server
    // refuses still returns SOAP_OK and names its reason in r.errors, so the tests check both.
    int insert(const Params &p, sile::zeffsile__insertUserResponse &r)
    {
        return sile::soap_call_zeffsile__insertUser(soap, url.constData(), "", callInfo(), params(p), s("member"), r);
    }
    // As with insert(), a refusal such as "DENIED" arrives in r.errors with SOAP_OK, while a SOAP
    // fault shows in the return value.
    int userData(const QByteArray &login, const QByteArray &password, sile::zeffsile__getUserDataResponse &r)
    {
        return sile::soap_call_zeffsile__getUserData(soap, url.constData(), "", callInfo(), s(login), s(password),
                                                     params(Params()), nullptr, r);
    }
    // authenticateUser's answer as "loginExists passwordCorrect hasAccess" ("1 1 1"); "fault" on failure.
    QByteArray authenticate(const QByteArray &login, const QByteArray &password)
    {
        // A SOAP fault and a failed connection both end as "fault"; the context still holds the
        // details. A known login with a wrong password gives "1 0 0", an unknown one "0 0 0".
        sile::zeffsile__authenticateUserResponse r;
        if (sile::soap_call_zeffsile__authenticateUser(soap, url.constData(), "", callInfo(), s(login), s(password),
                                                       params(Params()), r)
            != SOAP_OK)
            return "fault";
        return QByteArray::number(r.loginExists) + ' ' + QByteArray::number(r.passwordCorrect) + ' '
            + QByteArray::number(r.hasAccess);
    }
    // Three outcomes stay apart: the login, "(null)" when the answer carries no login for the
    // address, and "fault" when the call failed.
    QByteArray loginOfEmail(const QByteArray &email)
    {
        sile::zeffsile__getLoginFromUserDataResponse r;
        if (sile::soap_call_zeffsile__getLoginFromUserData(soap, url.constData(), "", callInfo(), s(email),
                                                           params(Params()), r)
            != SOAP_OK)
            return "fault";
        return textOf(r.login);
    }

private slots:
    // Runs once before all tests; if a check fails here, Qt Test runs none of them. The scenario
    // file is written before the start so that the path handed to the server names a file with
    // valid JSON, and the URL comes last because the port is taken from the started server.
    void initTestCase()
    {
        QVERIFY(data.isValid());
        scenario = data.filePath(QStringLiteral("scenario.json"));
        setScenario("{}");
        QVERIFY(server.start(data.path(), QStringList{ QStringLiteral("--scenario"), scenario }));
        url = "http://127.0.0.1:" + QByteArray::number(server.port) + "/SILEServer";
    }
    // Runs before each test function and each data row. A new context carries no error or
    // connection over from the one before, and the empty script drops scripted answers that a
    // failed test did not use up.
    void init()
    {
        soap = soap_new();
        KpSoapCompat::prepareAccountServiceContext(soap);
        setScenario("{}");
    }
    // Runs after failed tests too. The order matters: soap_destroy() deletes the objects the
    // context manages, soap_end() frees its other data, and soap_free() releases the context that
    // both of them need.
    void cleanup()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        soap = nullptr;
    }

    // Qt Test runs the slots in the order they are declared, on the same server data. The
    // functions ending in _data supply rows to their namesake and are not tests themselves.
    void registrationInTwoSteps();
    void registrationErrors_data();
    void registrationErrors();
    void updateAndWrongPassword();
    void forgotPassword();
    void addressBook();
    void scriptedAnswers();
    void registeredAccountAuthorisesOrderSession();
    void ordersAndAccountsStayTheirOwn();
    void authenticateUser_data();
    void authenticateUser();
    void accountChangesSurviveRestart();
    void accountsOfAnEarlierServerLoad();
    void ping();
    void pingAnswersOnlyWhatFits_data();
    void pingAnswersOnlyWhatFits();
    void oversizedFieldsAreRefused();
    void sessionsAreTrackedAndEnded();
    void userDataHoldsNoSecurityAnswer();
    void brokenTextIsRefused_data();
    void brokenTextIsRefused();
    void binaryUploadsAreNotText();
    void concurrentRegistrationsStayInTheFile();
    void registrationAppendsOneLine();
    void tornJournalLineIsSkipped();
};

// First step (no "ZS_IsFinal") then the final registration with the same login and password;
// the account then answers its data with the user id.
void TestDemoAccount::registrationInTwoSteps()
{
    // The response objects are kept apart because the user ID of the first step is compared with
    // what the second step and getUserData answer.
    sile::zeffsile__insertUserResponse first;
    QCOMPARE(insert(registration("jweiss", false), first), int(SOAP_OK));
    QCOMPARE(tokens(first.errors), QByteArrayList());
    const QByteArray userID = toMap(first.outParameters).value("ZS_UserID");
    QVERIFY(!userID.isEmpty());

    sile::zeffsile__insertUserResponse final;
    // The login already exists at this point, yet no "LOGIN_EXISTS" is expected: the account is
    // still open and the password is the one from the first step.
    QCOMPARE(insert(registration("jweiss", true), final), int(SOAP_OK));
    QCOMPARE(tokens(final.errors), QByteArrayList());
    QCOMPARE(toMap(final.outParameters).value("ZS_UserID"), userID);

    sile::zeffsile__getUserDataResponse r;
    QCOMPARE(userData("jweiss", "Geheim-42", r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
    const Params out = toMap(r.outParameters);
    QCOMPARE(out.value("ZS_UserID"), userID);
    QCOMPARE(out.value("ZS_Login"), QByteArray("jweiss"));
    // The values travel as UTF-8 bytes and are compared as decoded text, so a double or wrong
    // conversion on the way shows up as a different string.
    QCOMPARE(QString::fromUtf8(out.value("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Weiß"));
    QCOMPARE(out.value("Ecom_ShipTo_Postal_CountryCode"), QByteArray("AT"));
    QVERIFY(!out.contains("ZS_Password1") && !out.contains("ZS_Password2"));

    // A completed registration cannot be taken over by registering the login again.
    sile::zeffsile__insertUserResponse again;
    // Even with the right password a completed account is closed to insertUser; changes go through
    // updateUser instead.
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
    // insert() replaces the value that registration() set under this key, so the parameter is not
    // sent twice.
    p.insert(key, value);
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(p, r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), expected);
}

// Shows that an update touches the fields it is given and no others, and that a wrong password
// neither changes nor reads anything.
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
    // The street was not part of the update. Its old value shows that the server merges the new
    // fields into the stored ones rather than replacing them all.
    QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_Street_Line1"), QByteArray("Lindenallee 3"));

    QCOMPARE(sile::soap_call_zeffsile__updateUser(soap, url.constData(), "", callInfo(), s("upd"), s("wrong"),
                                                  params({ { "Ecom_ShipTo_Postal_City", "Wels" } }), nullptr, r),
             int(SOAP_OK));
    // The call itself succeeds and the refusal comes as a token.
    QCOMPARE(tokens(r.errors), QByteArrayList({ "DENIED" }));
    QCOMPARE(userData("upd", "wrong", data), int(SOAP_OK));
    QCOMPARE(tokens(data.errors), QByteArrayList({ "DENIED" }));
    // A refusal must also carry no data: an answer with "DENIED" next to the customer's address
    // would pass the token check alone.
    QVERIFY(toMap(data.outParameters).isEmpty());
}

// The account is named by its e-mail address here, not by its login "demo". An unknown name is
// reported with a token, not with a fault.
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
    // The loop below relies on this count: QCOMPARE leaves the function when it differs, so the
    // indices 0 to 2 exist.
    QCOMPARE(r.arrayOfOutParameters->__size, 3);
    QByteArrayList cities;
    for (int i = 0; i < 3; ++i)
        cities << toMap(r.arrayOfOutParameters->__ptr[i]->arrayOfParameters).value("Ecom_ShipTo_Postal_City");
    // Joining the cities into one string checks their order along with their values.
    QCOMPARE(QString::fromUtf8(cities.join('|')), QStringLiteral("Köln|Wien|Zürich"));
    // QMap::value() gives an empty array for a key that is not there, so this passes whether the
    // server leaves the name out or sends it empty.
    QCOMPARE(toMap(r.arrayOfOutParameters->__ptr[2]->arrayOfParameters).value("Ecom_ShipTo_Postal_Name_First"), QByteArray());
}

// Tokens, a proposed address and a fault scripted through the scenario file, taken in order;
// once used up the operation works normally.
void TestDemoAccount::scriptedAnswers()
{
    // Each operation has its own list, and each call takes the next entry of its list: two entries
    // for insertUser, one for getUserData. The third insertUser and the second getUserData below
    // therefore meet the normal service.
    setScenario(R"({"insertUser": [{"errors": ["ADDRESS_CORRECTED"],
                                    "parameters": {"Ecom_ShipTo_Postal_Street_Line1": "Lindenallee 3a"}},
                                   {"fault": "account database offline"}],
                    "getUserData": [{"errors": ["DENIED", "DATABASE_ACCESS_READONLY"]}]})");
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList({ "ADDRESS_CORRECTED" }));
    const Params proposal = toMap(r.outParameters);
    QCOMPARE(proposal.value("Ecom_ShipTo_Postal_Street_Line1"), QByteArray("Lindenallee 3a"));
    // The scripted entry names the street only. The city comes from the request, so the proposal
    // is the address as sent with the scripted fields laid over it.
    QCOMPARE(proposal.value("Ecom_ShipTo_Postal_City"), QByteArray("Graz"));

    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_SVR_FAULT));
    // The fault text is the fault code and the scripted message joined by ": ".
    QCOMPARE(KpSoapCompat::faultText(soap), QStringLiteral("SOAP-ENV:Server: account database offline"));

    // That this registration succeeds also proves that the two scripted answers stored nothing; a
    // completed "scripted" account would have given "LOGIN_EXISTS".
    QCOMPARE(insert(registration("scripted", true), r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());

    sile::zeffsile__getUserDataResponse data;
    // The right password is used, so "DENIED" can come from the script alone; the same call
    // repeated below then succeeds.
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

    // The context was set up for the account service by init(). It has to be prepared for the
    // order server before a varn stub uses it.
    KpSoapCompat::prepareOrderServerContext(soap);
    const QByteArray orderUrl = server.endpoint();
    varn::varn__openSessionLightResponse session;
    QByteArrayList fields;
    // The session call takes its client details as one string joined with '&'. Twenty-nine empty
    // fields give a string of 28 separators, which keeps the number of fields while saying nothing
    // about the client.
    for (int i = 0; i < 29; ++i)
        fields << "";
    QCOMPARE(varn::soap_call_varn__openSessionLight(soap, orderUrl.constData(), "", s(fields.join('&')), session),
             int(SOAP_OK));
    QVERIFY(session.sessionID);
    varn::varn__authorizeSessionResponse login;
    QCOMPARE(varn::soap_call_varn__authorizeSession(soap, orderUrl.constData(), "", s(session.sessionID), s("orderer"),
                                                    s("Geheim-42"), login),
             int(SOAP_OK));
    // The order server reports success or failure in the return code of its answer, with "0" for
    // success; the SOAP call is SOAP_OK in both cases.
    QCOMPARE(textOf(login.returnCode->ID), QByteArray("0"));
    QCOMPARE(varn::soap_call_varn__authorizeSession(soap, orderUrl.constData(), "", s(session.sessionID), s("orderer"),
                                                    s("wrong"), login),
             int(SOAP_OK));
    // Only the refusal is checked, not which code it carries. The session is the one that was just
    // authorised, so a wrong password must fail there as well.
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
    // Opens and authorises an order session and returns its ID, or an empty array when any step
    // fails. The conditions depend on their order: the session ID is checked for null before it is
    // used, and the return code before its ID is read.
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
        // Copied out of the context's memory, because the ID is used in later calls.
        return QByteArray(opened.sessionID);
    };
    // The history as "orderID:canReorder" entries.
    auto history = [&](const QByteArray &sid) {
        // Each of these lambdas prepares the context itself, since the loop below switches between
        // the order server and the account service. A failed call gives the single entry "failed",
        // which matches no expected history.
        KpSoapCompat::prepareOrderServerContext(soap);
        QByteArrayList ids;
        varn::varn__getOrderHistoryListResponse r;
        if (varn::soap_call_varn__getOrderHistoryList(soap, orderUrl.constData(), "", s(sid), r) != SOAP_OK)
            return QByteArrayList{ "failed" };
        for (int i = 0; r.orderHistory && i < r.orderHistory->__size; ++i)
            ids << textOf(r.orderHistory->__ptr[i]->orderID) + (r.orderHistory->__ptr[i]->canReorder ? ":1" : ":0");
        return ids;
    };
    // Gives the return code's ID, so one comparison covers success ("0") and a refusal ("4600"); a
    // failed call gives "failed".
    auto reorder = [&](const QByteArray &sid, const QByteArray &orderID) {
        KpSoapCompat::prepareOrderServerContext(soap);
        varn::varn__prepareReorderResponse r;
        if (varn::soap_call_varn__prepareReorder(soap, orderUrl.constData(), "", s(sid), s(orderID), r) != SOAP_OK)
            return QByteArray("failed");
        return textOf(r.returnCode ? r.returnCode->ID : nullptr);
    };

    const QByteArray hanna = session("hanna", "Geheim-42");
    QVERIFY(!hanna.isEmpty());
    // Opens an order, gives it its XML and closes it, all in one session, so that "hanna" has one
    // order in her history.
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

    // Two passes with a restart between them: the same checks must hold for the running server and
    // for one that has only the data folder to go by. Sessions are opened anew in each pass.
    for (int run = 0; run < 2; ++run) {
        const QByteArray own = session("hanna", "Geheim-42");
        const QByteArray demo = session("demo", "demo");
        QVERIFY2(!own.isEmpty() && !demo.isEmpty(), run ? "after the restart" : "first run");
        // An exact comparison: the history holds the one order and nothing of another account.
        QCOMPARE(history(own), QByteArrayList{ orderID + ":1" });
        const QByteArrayList demoHistory = history(demo);
        QVERIFY(demoHistory.contains("699001:1"));
        QVERIFY(!demoHistory.contains(orderID + ":1"));
        // Tried in both directions, each account with the other's order. The order exists in both
        // cases, so the refusal is about whose it is.
        QCOMPARE(reorder(demo, orderID), QByteArray("4600"));
        QCOMPARE(reorder(own, "699001"), QByteArray("4600"));
        QCOMPARE(reorder(own, orderID), QByteArray("0"));

        // The lambdas above left the context set up for the order server, and userData() and
        // insert() need the account service again.
        KpSoapCompat::prepareAccountServiceContext(soap);
        sile::zeffsile__getUserDataResponse r;
        QCOMPARE(userData("hanna", "Geheim-42", r), int(SOAP_OK));
        QCOMPARE(tokens(r.errors), QByteArrayList());
        QCOMPARE(QString::fromUtf8(toMap(r.outParameters).value("Ecom_ShipTo_Postal_Name_Last")), QStringLiteral("Weiß"));
        sile::zeffsile__getUserDataResponse wrong;
        // The password differs in the case of one letter only, so this also shows that the
        // comparison is case-sensitive.
        QCOMPARE(userData("hanna", "geheim-42", wrong), int(SOAP_OK));
        QCOMPARE(tokens(wrong.errors), QByteArrayList({ "DENIED" }));
        sile::zeffsile__insertUserResponse again;
        QCOMPARE(insert(registration("hanna", true), again), int(SOAP_OK));
        QCOMPARE(tokens(again.errors), QByteArrayList({ "LOGIN_EXISTS" }));

        const QByteArray stored = storedAccountBytes(server.dataFolder());
        // Checked first to show that the stored bytes were really read. Without it, the next check
        // would also pass on an empty or unreadable folder.
        QVERIFY(stored.contains("\"hanna\""));
        QVERIFY(!stored.contains("Geheim-42"));
        if (run == 0)
            QVERIFY(server.restart());
    }
}

// The wrong passwords are a change of case, an empty text and the password that the accounts of
// other tests use. All three must still say that the login exists; just the unknown login gets a 0
// in the first place.
void TestDemoAccount::authenticateUser_data()
{
    QTest::addColumn<QByteArray>("login");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("answer");   // loginExists passwordCorrect hasAccess
    QTest::newRow("right password") << QByteArray("demo") << QByteArray("demo") << QByteArray("1 1 1");
    QTest::newRow("wrong password") << QByteArray("demo") << QByteArray("Demo") << QByteArray("1 0 0");
    QTest::newRow("empty password") << QByteArray("demo") << QByteArray("") << QByteArray("1 0 0");
    QTest::newRow("password of another login") << QByteArray("demo") << QByteArray("Geheim-42") << QByteArray("1 0 0");
    QTest::newRow("unknown login") << QByteArray("nobody") << QByteArray("demo") << QByteArray("0 0 0");
}

void TestDemoAccount::authenticateUser()
{
    QFETCH(QByteArray, login);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, answer);
    QCOMPARE(authenticate(login, password), answer);
}

// Every call that changes an account is in the data folder when it has answered: a changed
// address, a new password, a deleted account, a registration's first step; the server killed
// and started again on its folder goes on with them.
void TestDemoAccount::accountChangesSurviveRestart()
{
    // Three accounts for three kinds of change: "keeper" is updated and gets a new password,
    // "leaver" is deleted, and "halfway" stays at its first step. The mnemonic answer is added
    // because setPassword below needs it.
    Params keeper = registration("keeper", true);
    keeper.insert("ZS_MnemonicAnswer", "Rex");
    sile::zeffsile__insertUserResponse reg;
    QCOMPARE(insert(keeper, reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    QCOMPARE(insert(registration("leaver", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    QCOMPARE(insert(registration("halfway", false), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    // Kept to prove after the restart that completing the registration continues this account and
    // does not make a new one.
    const QByteArray halfwayID = toMap(reg.outParameters).value("ZS_UserID");
    QVERIFY(!halfwayID.isEmpty());

    sile::zeffsile__updateUserResponse updated;
    QCOMPARE(sile::soap_call_zeffsile__updateUser(soap, url.constData(), "", callInfo(), s("keeper"), s("Geheim-42"),
                                                  params({ { "Ecom_ShipTo_Postal_City", "Linz" } }), nullptr, updated),
             int(SOAP_OK));
    QCOMPARE(tokens(updated.errors), QByteArrayList());
    sile::zeffsile__setPasswordResponse set;
    // No old password is sent: the account is named by its e-mail address, and the answer to the
    // security question vouches for the caller.
    QCOMPARE(sile::soap_call_zeffsile__setPassword(soap, url.constData(), "", callInfo(), s("keeper@example.test"),
                                                   params({ { "ZS_MnemonicAnswer", "Rex" }, { "ZS_Password1", "Neu-4711" },
                                                            { "ZS_Password2", "Neu-4711" } }),
                                                   set),
             int(SOAP_OK));
    QCOMPARE(tokens(set.errors), QByteArrayList());
    sile::zeffsile__deleteUserResponse deleted;
    QCOMPARE(sile::soap_call_zeffsile__deleteUser(soap, url.constData(), "", callInfo(), s("leaver"), s("Geheim-42"),
                                                  params(Params()), nullptr, deleted),
             int(SOAP_OK));
    QCOMPARE(tokens(deleted.errors), QByteArrayList());

    // The first pass shows that the changes took effect, the second that they were stored. The
    // text in `when` tells in a failure message which of the two went wrong.
    for (int run = 0; run < 2; ++run) {
        const char *when = run ? "after the restart" : "before the restart";
        QVERIFY2(authenticate("keeper", "Neu-4711") == "1 1 1", when);
        // The old password has to stop working, also after the restart: if the password change
        // were not stored, this call would then answer "1 1 1".
        QVERIFY2(authenticate("keeper", "Geheim-42") == "1 0 0", when);
        QVERIFY2(authenticate("leaver", "Geheim-42") == "0 0 0", when);
        sile::zeffsile__getUserDataResponse data;
        QCOMPARE(userData("keeper", "Neu-4711", data), int(SOAP_OK));
        QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_City"), QByteArray("Linz"));
        QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_Street_Line1"), QByteArray("Lindenallee 3"));
        // The e-mail address names its login in any case; a deleted account's address names none.
        QCOMPARE(loginOfEmail("Keeper@EXAMPLE.test"), QByteArray("keeper"));
        QCOMPARE(loginOfEmail("leaver@example.test"), QByteArray("(null)"));
        QCOMPARE(loginOfEmail("demo@example.test"), QByteArray("demo"));
        if (run == 0)
            QVERIFY(server.restart());
    }

    // The first step is completed with its password only, and keeps its user ID.
    Params other = registration("halfway", true);
    // A different password on an open first step gets the same "LOGIN_EXISTS" as a completed
    // account, so a reserved login cannot be finished by someone who does not know its password.
    // The refused try must leave the account open, as the next call shows.
    other.insert("ZS_Password1", "Anders-1");
    other.insert("ZS_Password2", "Anders-1");
    QCOMPARE(insert(other, reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList({ "LOGIN_EXISTS" }));
    QCOMPARE(insert(registration("halfway", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    QCOMPARE(toMap(reg.outParameters).value("ZS_UserID"), halfwayID);
    // The deleted account's address is free again; the keeper's is not.
    Params reuse = registration("comeback", true);
    // Written in other case than at registration. Deleting "leaver" must free the address, so this
    // one is accepted.
    reuse.insert("Ecom_ShipTo_Online_Email", "LEAVER@example.test");
    QCOMPARE(insert(reuse, reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    reuse = registration("copycat", true);
    // The counterpart: the address differs from the stored one in case only and still counts as
    // taken, so addresses are compared without regard to case.
    reuse.insert("Ecom_ShipTo_Online_Email", "keeper@example.TEST");
    QCOMPARE(insert(reuse, reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList({ "EMAIL_EXISTS" }));
}

// The accounts' file of an earlier server (one JSON object of the accounts by login, each with
// its salt, PBKDF2 digest, user ID, data and addresses) is read as it is, and stays in that
// form when the accounts change.
void TestDemoAccount::accountsOfAnEarlierServerLoad()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // The inner block closes the file before the server starts, so that the server reads it
        // complete.
        QFile file(folder.filePath(QStringLiteral("accounts.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // "Alt-Passwort-7" with 10,000 rounds of PBKDF2 (SHA-256) and the salt as given.
        file.write(R"({"altkunde":{"addresses":[{"Ecom_ShipTo_Postal_City":"Bremen","Ecom_ShipTo_Postal_Name_Last":"Alt"}],)"
                   R"("data":{"Ecom_ShipTo_Online_Email":"alt@example.test","Ecom_ShipTo_Postal_City":"Bremen",)"
                   R"("Ecom_ShipTo_Postal_Name_Last":"Alt"},"final":true,)"
                   R"("passwordDigest":"68b0bdc428b8fc78f379b1b0ca7ffb0334c9b959876e74d82a588777d8d95edf",)"
                   R"("salt":"5eed0fa11a5eed0f0123456789abcdef","userID":"50042"}})");
    }
    KpDemoServerProcess earlier;
    QVERIFY(earlier.start(folder.path()));
    const QByteArray ownUrl = url;
    // Set up before the URL changes. A failing check returns from the function early, and without
    // the guard the tests that follow would call a server that is gone.
    const auto restoreUrl = qScopeGuard([&] { url = ownUrl; });
    url = "http://127.0.0.1:" + QByteArray::number(earlier.port) + "/SILEServer";

    QCOMPARE(authenticate("altkunde", "Alt-Passwort-7"), QByteArray("1 1 1"));
    // The first letter differs in case. Together with the line above it shows that the stored
    // digest is really checked with its salt, not merely that the login is known.
    QCOMPARE(authenticate("altkunde", "alt-passwort-7"), QByteArray("1 0 0"));
    QCOMPARE(loginOfEmail("ALT@example.test"), QByteArray("altkunde"));
    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("altkunde", "Alt-Passwort-7", data), int(SOAP_OK));
    QCOMPARE(toMap(data.outParameters).value("ZS_UserID"), QByteArray("50042"));
    QCOMPARE(toMap(data.outParameters).value("Ecom_ShipTo_Postal_City"), QByteArray("Bremen"));
    sile::zeffsile__getAddressbookListResponse book;
    QCOMPARE(sile::soap_call_zeffsile__getAddressbookList(soap, url.constData(), "", callInfo(), s("altkunde"),
                                                          s("Alt-Passwort-7"), params(Params()), nullptr, book),
             int(SOAP_OK));
    QVERIFY(book.arrayOfOutParameters);
    QCOMPARE(book.arrayOfOutParameters->__size, 1);
    QCOMPARE(toMap(book.arrayOfOutParameters->__ptr[0]->arrayOfParameters).value("Ecom_ShipTo_Postal_Name_Last"),
             QByteArray("Alt"));

    sile::zeffsile__updateUserResponse updated;
    QCOMPARE(sile::soap_call_zeffsile__updateUser(soap, url.constData(), "", callInfo(), s("altkunde"),
                                                  s("Alt-Passwort-7"), params({ { "Ecom_ShipTo_Postal_City", "Hamburg" } }),
                                                  nullptr, updated),
             int(SOAP_OK));
    QCOMPARE(tokens(updated.errors), QByteArrayList());
    sile::zeffsile__insertUserResponse reg;
    QCOMPARE(insert(registration("neukunde", true), reg), int(SOAP_OK));
    QCOMPARE(tokens(reg.errors), QByteArrayList());
    // New user IDs must continue above the highest one in the loaded file. Starting from a fixed
    // number could give an ID to two customers.
    QVERIFY(toMap(reg.outParameters).value("ZS_UserID").toInt() > 50042);

    QVERIFY(!storedAccountBytes(folder.path()).contains("Geheim-42"));
    QString problem;
    // Read through storedAccounts(), because the change and the new account may still be in the
    // journal while the accounts' file holds the old state.
    const QJsonObject all = storedAccounts(folder.path(), &problem);
    QCOMPARE(problem, QString());
    const QJsonObject old = all.value(QStringLiteral("altkunde")).toObject();
    // An address change must leave salt, digest and user ID as they were. A new salt without a new
    // digest would lock the customer out.
    QCOMPARE(old.value(QStringLiteral("salt")).toString(), QStringLiteral("5eed0fa11a5eed0f0123456789abcdef"));
    QCOMPARE(old.value(QStringLiteral("passwordDigest")).toString(),
             QStringLiteral("68b0bdc428b8fc78f379b1b0ca7ffb0334c9b959876e74d82a588777d8d95edf"));
    QCOMPARE(old.value(QStringLiteral("userID")).toString(), QStringLiteral("50042"));
    QCOMPARE(old.value(QStringLiteral("final")).toBool(), true);
    QCOMPARE(old.value(QStringLiteral("data")).toObject().value(QStringLiteral("Ecom_ShipTo_Postal_City")).toString(),
             QStringLiteral("Hamburg"));
    // The update changed the customer's own address; the entry in the address book is stored apart
    // and stays.
    QCOMPARE(old.value(QStringLiteral("addresses")).toArray().size(), 1);
    const QJsonObject fresh = all.value(QStringLiteral("neukunde")).toObject();
    // A SHA-256 digest has 32 bytes, written as 64 hexadecimal digits.
    QCOMPARE(fresh.value(QStringLiteral("passwordDigest")).toString().size(), 64);
    QVERIFY(!fresh.value(QStringLiteral("salt")).toString().isEmpty());
    QCOMPARE(fresh.value(QStringLiteral("data")).toObject().value(QStringLiteral("Ecom_ShipTo_Online_Email")).toString(),
             QStringLiteral("neukunde@example.test"));

    // The server now loads what it wrote itself, and both the old account and the new one must
    // still log in.
    QVERIFY(earlier.restart());
    QCOMPARE(authenticate("altkunde", "Alt-Passwort-7"), QByteArray("1 1 1"));
    QCOMPARE(authenticate("neukunde", "Geheim-42"), QByteArray("1 1 1"));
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
    // No valid answer is negative, because negative numbers are refused as well; that leaves -1
    // free to stand for a fault.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("answer");   // -1: a fault
    // The largest number that is answered: 2147483646 + 1 is 2147483647, the largest 32-bit int.
    // One more would overflow.
    QTest::newRow("one below the largest") << 2147483646 << 2147483647;
    QTest::newRow("largest int") << 2147483647 << -1;
    // The sum of -3 and 1 would fit an int. The fault is for the negative number itself.
    QTest::newRow("negative") << -3 << -1;
}

void TestDemoAccount::pingAnswersOnlyWhatFits()
{
    QFETCH(int, number);
    QFETCH(int, answer);
    sile::zeffsile__pingResponse r;
    const int err = sile::soap_call_zeffsile__ping(soap, url.constData(), "", number, r);
    if (answer < 0) {
        // A client fault, not a server fault: the number sent is at fault, and the same request
        // would fail again.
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
    // The other fields stay valid, so the length of the city is the one reason for a refusal.
    p.insert("Ecom_ShipTo_Postal_City", QByteArray(5000, 'x'));
    sile::zeffsile__insertUserResponse r;
    QCOMPARE(insert(p, r), int(SOAP_CLI_FAULT));
    QVERIFY2(KpSoapCompat::faultText(soap).contains(QLatin1String("too long")), qPrintable(KpSoapCompat::faultText(soap)));
    sile::zeffsile__getUserDataResponse data;
    QCOMPARE(userData("bigfields", "Geheim-42", data), int(SOAP_OK));
    // "DENIED" is also what a wrong password gives, so it does not yet prove that nothing was
    // stored. The registration at the end of this test does: it would get "LOGIN_EXISTS" if the
    // refused one had left a completed account.
    QCOMPARE(tokens(data.errors), QByteArrayList({ "DENIED" }));
    // A login that is merely unknown is answered with a token, as above; one that is too long is
    // refused with a fault.
    QCOMPARE(userData(QByteArray(5000, 'd'), "demo", data), int(SOAP_CLI_FAULT));

    p = registration("bigfields", true);
    QCOMPARE(insert(p, r), int(SOAP_OK));
    QCOMPARE(tokens(r.errors), QByteArrayList());
}

// Sessions are issued by openSession and known until closeSession; a session never issued or
// already closed is unknown.
void TestDemoAccount::sessionsAreTrackedAndEnded()
{
    // An empty list means that the session is known. A failed call gives "fault", so it cannot be
    // mistaken for either state.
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
    // An ID that was not issued gives the same token as a closed session, so the answer does not
    // tell the two apart.
    QCOMPARE(status("SILE4711"), QByteArrayList({ "SESSION_UNKNOWN" }));
    sile::zeffsile__closeSessionResponse closed;
    QCOMPARE(sile::soap_call_zeffsile__closeSession(soap, url.constData(), "", callInfo(),
                                                    params(Params{ { "ZS_SessionID", sid } }), nullptr, closed),
             int(SOAP_OK));
    QCOMPARE(tokens(closed.errors), QByteArrayList());
    QCOMPARE(status(sid), QByteArrayList({ "SESSION_UNKNOWN" }));
    // Closing a second time is a normal answer with a token, not a fault.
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
    // The question itself is part of the data; only the answer is held back. Checking both keeps
    // the test from passing on an answer without any mnemonic fields.
    QCOMPARE(answer.value("ZS_Mnemonic"), QByteArray("Pet?"));
    QVERIFY(!answer.contains("ZS_MnemonicAnswer"));
    sile::zeffsile__setPasswordResponse set;
    // Here the account is named by its login; accountChangesSurviveRestart() does the same by
    // e-mail address. The accepted "Rex" shows that the answer was stored although getUserData
    // does not return it.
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
    // The opening and closing parts of a request, so that each row puts its broken bytes in the
    // middle of an otherwise well-formed element.
    const QByteArray sile = "<zeffsile:getUserData xmlns:zeffsile=\"http://localhost/ZEFFSILEServer\"><login>";
    const QByteArray sileEnd = "</login><password>demo</password></zeffsile:getUserData>";
    QTest::newRow("account: NUL reference in the login") << QByteArray("/SILEServer") << sile + "demo&#0;x" + sileEnd;
    QTest::newRow("account: NUL reference in hex") << QByteArray("/SILEServer") << sile + "demo&#x00;x" + sileEnd;
    // The length is given because the array would otherwise end at the NUL: "demo", the NUL and
    // "x" are 6 bytes, of which only 4 would be left.
    QTest::newRow("account: NUL byte in the login") << QByteArray("/SILEServer") << sile + QByteArray("demo\0x", 6) + sileEnd;
    // 0xE4 starts a three-byte UTF-8 sequence, but the '<' of the closing tag follows. A reader
    // that trusted the lead byte would swallow part of the markup.
    QTest::newRow("account: cut UTF-8 sequence") << QByteArray("/SILEServer") << sile + "demo\xe4" + sileEnd;
    // 0xFC does not occur in valid UTF-8 at all; in Latin-1 it is the letter ü.
    QTest::newRow("account: Latin-1 byte") << QByteArray("/SILEServer") << sile + "D\xfc" "sseldorf" + sileEnd;
    const QByteArray varn = "<varn:validateSession xmlns:varn=\"http://localhost/VARNServer\"><sessionID>";
    const QByteArray varnEnd = "</sessionID></varn:validateSession>";
    // Two bytes of a three-byte sequence, with the third replaced by the closing tag.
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
    // A plain socket sends the request, since the call stubs take their text as C strings and
    // could not carry these bytes.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.port));
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    // The length is counted in bytes and includes a NUL, as QByteArray::size() does. The server
    // therefore knows where the body ends and need not wait for more.
    socket.write("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                 "Content-Length: " + QByteArray::number(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope);
    QByteArray answer;
    // Reads until the envelope is complete, or until nothing more comes for 3 seconds or the
    // connection closes; an incomplete answer is then caught by the checks below.
    while (!answer.contains("</SOAP-ENV:Envelope>") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    // The rows with a NUL expect this wording too: the server reports them with the same message
    // as bytes that are not UTF-8.
    QVERIFY2(answer.contains("Fault") && answer.contains("not valid UTF-8"), answer.constData());
    // The broken login starts with "demo" and the password is demo's. A server that cut the text
    // at the NUL would log in and answer with the user ID.
    QVERIFY2(!answer.contains("ZS_UserID"), answer.constData());
    // The limit is below the 3 seconds that the loop waits, so a server that stalls on the broken
    // text before answering fails here.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

// Uploads are bytes, not text: a PUT with NUL and bytes that are no UTF-8 is stored as sent.
void TestDemoAccount::binaryUploadsAreNotText()
{
    // Seven bytes with the length given, because the array starts with a NUL and would be empty
    // without it. The '<' is there as something an XML reader would react to.
    const QByteArray bytes("\x00\xff\xfe\xe4<\x00\x80", 7);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.port));
    QVERIFY(socket.waitForConnected(5000));
    // The content type claims XML on purpose: the check for valid text must go by the kind of
    // request, not by this header.
    socket.write("PUT /sink/bytes.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                 + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
    QByteArray answer;
    // Waiting for the end of the header is enough, as only the status line is checked.
    while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 201"), answer.constData());
    QFile stored(QDir(server.dataFolder()).filePath(QStringLiteral("sink/bytes.bin")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), bytes);
}

namespace {

// A completed registration over a connection of its own (for a client thread); true when the
// server took it.
bool registerAccount(const QByteArray &url, const QByteArray &login)
{
    // A gSOAP context must not be used by two threads at once, so each call makes and frees its
    // own. For the same reason nothing of the test class is touched here.
    struct soap *own = soap_new();
    KpSoapCompat::prepareAccountServiceContext(own);
    const QList<QPair<QByteArray, QByteArray>> fields{
        { "ZS_Login", login }, { "ZS_Password1", "Geheim-42" }, { "ZS_Password2", "Geheim-42" },
        { "Ecom_ShipTo_Online_Email", login + "@example.test" }, { "ZS_IsFinal", "1" },
        { "Ecom_ShipTo_Postal_Name_Last", "Weiß" }, { "Ecom_ShipTo_Postal_City", "Graz" } };
    sile::ArrayOfParameters *a = sile::soap_new_ArrayOfParameters(own);
    a->__size = int(fields.size());
    // No spare slot is needed as in params(), because the list above is not empty.
    a->__ptr = static_cast<sile::zeffsile__Parameter **>(soap_malloc(own, sizeof(void *) * fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        a->__ptr[i] = sile::soap_new_zeffsile__Parameter(own);
        a->__ptr[i]->key = KpSoapCompat::text(own, fields.at(i).first.constData());
        a->__ptr[i]->value = KpSoapCompat::text(own, fields.at(i).second.constData());
    }
    sile::zeffsile__CallInfo *info = sile::soap_new_zeffsile__CallInfo(own);
    info->protocolVersion = KpSoapCompat::text(own, "01010000");
    sile::zeffsile__insertUserResponse r;
    // Stricter than tokens(): an answer without an error array counts as a failure as well. The
    // result is worked out before the context's memory, which holds that array, is freed.
    const bool ok = sile::soap_call_zeffsile__insertUser(own, url.constData(), "", info, a,
                                                          KpSoapCompat::text(own, "member"), r) == SOAP_OK
                    && r.errors && r.errors->__size == 0;
    soap_destroy(own);
    soap_end(own);
    soap_free(own);
    return ok;
}

// The logins a data folder keeps (storedAccounts); its problem alone when it has one.
QStringList loginsOfFile(const QString &folder)
{
    // Returning the problem as the only entry lets one comparison cover both cases, and the
    // message then appears in the test's output. The keys of a QJsonObject come sorted.
    QString problem;
    const QJsonObject accounts = storedAccounts(folder, &problem);
    return problem.isEmpty() ? accounts.keys() : QStringList{ problem };
}

} // namespace

// 8 clients register at once: the data folder holds every account registered, whichever
// call wrote last.  Then the server is killed (SIGKILL) while they go on registering, after
// the journal was folded into the file at least once: the file is still whole, the journal
// whole but perhaps for its last line, and together they hold every registration that was
// answered before the kill; the server started again on the folder lets each of them log in.
void TestDemoAccount::concurrentRegistrationsStayInTheFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A server with a folder of its own, so that the accounts can be counted exactly. It is
    // declared after the folder and so goes away before it.
    KpDemoServerProcess own;
    QVERIFY(own.start(folder.path()));
    const QByteArray ownUrl = "http://127.0.0.1:" + QByteArray::number(own.port) + "/SILEServer";

    const int clients = 8;
    const int each = 5;
    // The threads count their failures instead of using QVERIFY, which in a thread would only
    // leave the lambda. The count is checked after they have joined.
    std::atomic<int> failed{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < clients; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                if (!registerAccount(ownUrl, "client" + QByteArray::number(t) + "_" + QByteArray::number(i)))
                    ++failed;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    threads.clear();
    QCOMPARE(failed.load(), 0);
    QStringList expected{ QStringLiteral("demo") };
    for (int t = 0; t < clients; ++t) {
        for (int i = 0; i < each; ++i)
            expected << QStringLiteral("client%1_%2").arg(t).arg(i);
    }
    // loginsOfFile() returns its logins sorted, so the expected list must be too.
    expected.sort();
    // Compared as a whole: 8 clients with 5 accounts each and the demo account make 41 logins. A
    // lost one, an extra one and a damaged file all show up here.
    QCOMPARE(loginsOfFile(folder.path()), expected);

    // Killed during registrations, once more registrations were answered than the journal
    // takes before it is folded into the file.
    const int enough = MinAccountsJournalLines + 3 * clients;
    std::atomic<bool> stop{ false };
    QMutex answeredLock;
    QStringList answered;
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&, t] {
            // The kill ends the loop either through `stop` or through a call that fails. The bound
            // of 1000 keeps the threads from running on forever if neither happens.
            for (int i = 0; !stop && i < 1000; ++i) {
                const QByteArray login = "late" + QByteArray::number(t) + "_" + QByteArray::number(i);
                if (!registerAccount(ownUrl, login))
                    return;
                QMutexLocker locked(&answeredLock);
                // Asked again under the lock. A registration answered around the time of the kill
                // is left out, since the test could not say which came first. It may still be in
                // the folder, which is allowed.
                if (!stop)
                    answered << QString::fromLatin1(login);
            }
        });
    }
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 120000) {
        {
            // The lock is held in a block of its own, so that the threads can add their logins
            // while this one sleeps.
            QMutexLocker locked(&answeredLock);
            // 256 journal lines and 3 for each of the 8 clients make 280 answers, so the journal
            // must have been folded by then. If 120 seconds do not suffice, the loop ends and the
            // check after the joins reports the number reached.
            if (answered.size() >= enough)
                break;
        }
        QThread::msleep(10);
    }
    {
        // No answer is counted after the kill.
        QMutexLocker locked(&answeredLock);
        stop = true;
        // QProcess::kill() sends SIGKILL, so the server cannot finish a line or tidy up. The lock
        // is held from setting `stop` until the process has ended.
        own.process.kill();
        own.process.waitForFinished(5000);
    }
    for (std::thread &t : threads)
        t.join();
    threads.clear();
    QVERIFY2(answered.size() >= enough, qPrintable(QString::number(answered.size())));
    QString problem;
    const QJsonObject kept = storedAccounts(folder.path(), &problem);
    // storedAccounts() forgives a broken last journal line only, so an empty problem also says
    // that the file and all the other lines are whole.
    QCOMPARE(problem, QString());
    // Checked in this direction only: the folder may hold more than was answered, because the
    // server may have stored an account and been killed before its answer was counted.
    for (const QString &login : std::as_const(expected) + answered)
        QVERIFY2(kept.contains(login), qPrintable(login));
    // The file alone was written anew with registrations of the journal.
    QFile file(folder.filePath(QStringLiteral("accounts.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // `expected` has 41 logins from the first round. More than that in the file alone can come
    // only from the second round, by way of the journal.
    QVERIFY2(QJsonDocument::fromJson(file.readAll()).object().size() > expected.size(), "the journal was never folded in");

    // Started again on the folder: every answered registration logs in (8 clients at once).
    QVERIFY(own.restart());
    // The threads share this counter, and each takes the next index with one atomic step, so no
    // login is checked twice. At the end each thread draws one index past the list and stops.
    std::atomic<int> next{ 0 };
    QMutex deniedLock;
    QStringList denied;
    QStringList all = expected + answered;
    all.removeOne(QStringLiteral("demo"));   // its password is another
    for (int t = 0; t < clients; ++t) {
        threads.emplace_back([&] {
            struct soap *client = soap_new();
            KpSoapCompat::prepareAccountServiceContext(client);
            for (int i = next++; i < all.size(); i = next++) {
                sile::zeffsile__CallInfo *info = sile::soap_new_zeffsile__CallInfo(client);
                info->protocolVersion = KpSoapCompat::text(client, "01010000");
                sile::zeffsile__authenticateUserResponse r;
                const int rc = sile::soap_call_zeffsile__authenticateUser(
                    client, ownUrl.constData(), "", info, KpSoapCompat::text(client, all.at(i).toLatin1().constData()),
                    KpSoapCompat::text(client, "Geheim-42"), nullptr, r);
                // Frees the context's data after each call, as one thread makes many. The flag
                // read next is held in `r` itself and not in that memory.
                soap_end(client);
                // Collected rather than checked at once, so that one run names every account that
                // cannot log in and says whether it was denied or the call failed.
                if (rc != SOAP_OK || !r.passwordCorrect) {
                    QMutexLocker locked(&deniedLock);
                    denied << QStringLiteral("%1 (%2)").arg(all.at(i), rc == SOAP_OK ? QStringLiteral("denied")
                                                                                     : QStringLiteral("error %1").arg(rc));
                }
            }
            soap_destroy(client);
            soap_end(client);
            soap_free(client);
        });
    }
    for (std::thread &t : threads)
        t.join();
    QVERIFY2(denied.isEmpty(), qPrintable(denied.join(QLatin1Char(' '))));
    // The journal was folded into the file at the start.
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("accounts.log"))).size(), qint64(0));
    // `kept` was read before the restart. The same number afterwards shows that folding the
    // journal into the file lost no account and added none.
    QCOMPARE(loginsOfFile(folder.path()).size(), kept.size());
}

// With many accounts a registration is one line at the end of the journal: the accounts'
// file is not written again (the same bytes, the same file), and the line holds the new
// account alone, its password only as a salted digest.  The server started again on the
// folder knows the accounts of both.
void TestDemoAccount::registrationAppendsOneLine()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString accountsFile = folder.filePath(QStringLiteral("accounts.json"));
    const QString journalFile = folder.filePath(QStringLiteral("accounts.log"));
    const int many = 5000;
    {
        // "Alt-Passwort-7" with 10,000 rounds of PBKDF2 (SHA-256) and the salt as given, for all.
        QByteArray json = "{";
        // Written by hand as one object, which is the form the server loads. All accounts share
        // one salt and digest, so the slow password digest need not be computed 5000 times;
        // logins, addresses and the user IDs from 60000 to 64999 differ.
        for (int i = 0; i < many; ++i) {
            if (i)
                json += ',';
            json += "\"kunde" + QByteArray::number(i) + "\":{\"addresses\":[],\"data\":{\"Ecom_ShipTo_Online_Email\":\"kunde"
                    + QByteArray::number(i)
                    + "@example.test\",\"Ecom_ShipTo_Postal_City\":\"Bremen\"},\"final\":true,"
                      "\"passwordDigest\":\"68b0bdc428b8fc78f379b1b0ca7ffb0334c9b959876e74d82a588777d8d95edf\","
                      "\"salt\":\"5eed0fa11a5eed0f0123456789abcdef\",\"userID\":\""
                    + QByteArray::number(60000 + i) + "\"}";
        }
        json += '}';
        QFile file(accountsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(json), json.size());
    }
    QFile before(accountsFile);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Contents and file status are recorded before the server starts, so a rewrite at the start
    // would be noticed as well.
    const QByteArray bytes = before.readAll();
    struct stat file = {};
    QCOMPARE(::stat(QFile::encodeName(accountsFile).constData(), &file), 0);

    KpDemoServerProcess own;
    QVERIFY(own.start(folder.path()));
    const QByteArray ownUrl = "http://127.0.0.1:" + QByteArray::number(own.port) + "/SILEServer";
    // A journal that cannot be opened gives a list of one entry, which fails the check of the line
    // count below.
    auto journalLines = [&] {
        QFile journal(journalFile);
        return journal.open(QIODevice::ReadOnly) ? journal.readAll().split('\n') : QByteArrayList{ "no journal" };
    };
    QVERIFY(registerAccount(ownUrl, "neukunde"));
    // The first pass looks at the registration made just before the loop, the second makes another
    // one and checks that it was appended in the same way.
    for (const char *login : { "neukunde", "zweiter" }) {
        if (QByteArray(login) == "zweiter")
            QVERIFY(registerAccount(ownUrl, login));
        struct stat now = {};
        QCOMPARE(::stat(QFile::encodeName(accountsFile).constData(), &now), 0);
        // Writing a new file and renaming it into place gives another inode even when size and
        // contents stay the same. The byte comparison below covers a change made in place.
        QVERIFY2(now.st_ino == file.st_ino && now.st_size == file.st_size, "the accounts' file was written anew");
        QFile after(accountsFile);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY2(after.readAll() == bytes, "the accounts' file changed");
        const QByteArrayList lines = journalLines();
        // One line with its newline splits into 2 parts and two lines into 3, the last part being
        // empty. A journal that held more than the new accounts would give more.
        QCOMPARE(lines.size(), QByteArray(login) == "neukunde" ? 2 : 3);   // each line ends with a newline
        QVERIFY(lines.constLast().isEmpty());
        // The last part is the empty one, so the line written last is the one before it: index 0
        // in the first pass, index 1 in the second.
        const QJsonObject line = QJsonDocument::fromJson(lines.at(lines.size() - 2)).object();
        // The line holds this one login. A journal line that repeated other accounts would grow
        // with their number.
        QCOMPARE(line.keys(), QStringList{ QString::fromLatin1(login) });
        const QJsonObject account = line.value(QString::fromLatin1(login)).toObject();
        QCOMPARE(account.value(QStringLiteral("passwordDigest")).toString().size(), 64);
        QVERIFY(!account.value(QStringLiteral("salt")).toString().isEmpty());
        QVERIFY(!lines.join('\n').contains("Geheim-42"));
    }

    QVERIFY(own.restart());
    const QByteArray keptUrl = url;
    const auto restoreUrl = qScopeGuard([&] { url = keptUrl; });
    url = ownUrl;
    QCOMPARE(authenticate("neukunde", "Geheim-42"), QByteArray("1 1 1"));
    QCOMPARE(authenticate("zweiter", "Geheim-42"), QByteArray("1 1 1"));
    // The last account of the prepared file; logging in shows that the file was loaded to its end.
    QCOMPARE(authenticate("kunde4999", "Alt-Passwort-7"), QByteArray("1 1 1"));
    QCOMPARE(loginOfEmail("kunde17@example.test"), QByteArray("kunde17"));
    // The 5000 prepared accounts, "neukunde", "zweiter" and "demo" make 5003.
    QCOMPARE(loginsOfFile(folder.path()).size(), many + 3);   // with the demo account
}

// A server killed while it wrote a journal line leaves the line cut short: started again, the
// server knows the accounts of the file and of the whole lines (a later line of the same
// login in place of the earlier, a removal with null), skips the cut line, and goes on with
// a journal whose next line is whole.
void TestDemoAccount::tornJournalLineIsSkipped()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // "Alt-Passwort-7" with 10,000 rounds of PBKDF2 (SHA-256) and the salt as given.
    const QByteArray account = R"({"addresses":[],"data":{"Ecom_ShipTo_Online_Email":"%1@example.test"},"final":true,)"
                               R"("passwordDigest":"68b0bdc428b8fc78f379b1b0ca7ffb0334c9b959876e74d82a588777d8d95edf",)"
                               R"("salt":"5eed0fa11a5eed0f0123456789abcdef","userID":"%2"})";
    // True only when all bytes were taken. The file closes as the lambda returns, before the
    // server is started.
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // Gives one `"login":{...}` member without outer braces, so that several can be joined in one
    // object. The replacements work on a copy and leave the template as it is.
    auto record = [&](const QByteArray &login, int userID) {
        return "\"" + login + "\":" + QByteArray(account).replace("%1", login).replace("%2", QByteArray::number(userID));
    };
    // The file starts with two accounts. The journal then adds "journaled", removes "gone", moves
    // "imfile" to another address and breaks off inside "cutshort", so "imfile" and "journaled"
    // must remain.
    QVERIFY(write(folder.filePath(QStringLiteral("accounts.json")),
                               "{" + record("imfile", 50101) + "," + record("gone", 50102) + "}"));
    const QByteArray changed = QByteArray("{") + record("imfile", 50101) + "}";
    // The last record is cut to its first 60 bytes and has no newline after it, as if the server
    // had been killed while writing.
    QVERIFY(write(folder.filePath(QStringLiteral("accounts.log")),
                               "{" + record("journaled", 50103) + "}\n{\"gone\":null}\n"
                                   + QByteArray(changed).replace("@example.test", "@other.test") + "\n{"
                                   + record("cutshort", 50104).left(60)));
    KpDemoServerProcess own;
    QVERIFY(own.start(folder.path()));
    const QByteArray keptUrl = url;
    const auto restoreUrl = qScopeGuard([&] { url = keptUrl; });
    url = "http://127.0.0.1:" + QByteArray::number(own.port) + "/SILEServer";
    for (int run = 0; run < 2; ++run) {
        const char *when = run ? "after a registration and a restart" : "at the first start";
        QVERIFY2(authenticate("imfile", "Alt-Passwort-7") == "1 1 1", when);
        QVERIFY2(authenticate("journaled", "Alt-Passwort-7") == "1 1 1", when);
        QVERIFY2(authenticate("gone", "Alt-Passwort-7") == "0 0 0", when);
        QVERIFY2(authenticate("cutshort", "Alt-Passwort-7") == "0 0 0", when);
        // The journal's version of "imfile" has replaced the one in the file, so the new address
        // finds the login and the old one, checked next, finds none.
        QCOMPARE(loginOfEmail("imfile@other.test"), QByteArray("imfile"));
        QCOMPARE(loginOfEmail("imfile@example.test"), QByteArray("(null)"));
        if (run == 0) {
            // The journal ended in the middle of a line when this server started. If the new line
            // were simply put behind that rest, the two would form one unreadable line and
            // "danach" would be lost after the restart.
            QVERIFY(registerAccount(url, "danach"));
            QVERIFY(own.restart());
        }
    }
    QCOMPARE(authenticate("danach", "Geheim-42"), QByteArray("1 1 1"));
    QString problem;
    const QJsonObject kept = storedAccounts(folder.path(), &problem);
    // After the restart no broken line may be left before the end of the journal either.
    QCOMPARE(problem, QString());
    QStringList logins = kept.keys();
    // The keys come sorted, so the list is written in that order. "gone" and "cutshort" are
    // absent, and "demo" is stored alongside the others.
    QCOMPARE(logins, QStringList({ "danach", "demo", "imfile", "journaled" }));
}

// Runs the tests without creating an application object. The sockets used here work through
// blocking waitFor calls and need no event loop.
QTEST_APPLESS_MAIN(TestDemoAccount)
#include "tst_demoaccount.moc"
