// The order-server client against the demo order server on loopback: session, login, close,
// abort, ping, version, relocation, redirects and the failure numbers, driven by the server's
// scenario file.
#include <QtTest/QtTest>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDemoServerProcess.h"
#include "KpNetPolicy.h"
#include "KpNetworkError.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworkingFactory.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "stdsoap2.h"
#include "../soap/KpSoapTestTransport.h"

namespace {

// Sits at namespace scope because a Qt message handler is a plain function pointer and can capture
// nothing. loginLogHoldsNoPassword clears it before installing the handler and joins it
// afterwards.
QStringList messages;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

} // namespace

// The tests share one demo server process and the static state of KpNetworkingVARN. Each therefore
// starts from init(), which restores the lab configuration, an empty scenario, an empty call list
// and a fresh cart. A test that changes KpConfig beyond this has to undo it itself.
class TestSession : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase(). The call list it keeps is what proves that a request was
    // sent, or was not sent, since the client's return value alone cannot tell.
    KpDemoServerProcess server;
    // Filled only after the server has started, so useLab() must not run before that point.
    QString url;
    // Milliseconds of every wait the client asked for, in order. The waits are recorded and not
    // slept.
    QList<int> sleeps;

    // The lab's configuration with the demo server as every service, plus these elements.
    void useLab(const QMap<QString, QString>& extra = {})
    {
        // The server's address uses 127.0.0.1. Listing localhost as an allowed host lets the
        // redirect and relocation tests move the client to a second name of the same server.
        QMap<QString, QString> elements = { { QStringLiteral("varnserviceurl_http"), url },
                                            { QStringLiteral("varnserviceurl_https"), url },
                                            { QStringLiteral("varnserviceurl_upload"), url },
                                            { QStringLiteral("sileserviceurl"), url },
                                            { QStringLiteral("allowedserverhosts"), QStringLiteral("localhost") },
                                            { QStringLiteral("language"), QStringLiteral("de") } };
        // Runs after the defaults are in place: QMap::insert replaces the value of an existing
        // key, so a test can override a service address as well as add an element.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            elements.insert(it.key(), it.value());
        KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")), elements);
        // Session, service addresses and the relocated mark are static. Without this reset they
        // would outlive the client objects of the previous test and hide the new configuration.
        KpNetworkingVARN::resetClassState();
    }
    // Hands ownership of a new client to the caller. The cast is not checked at run time, so it
    // relies on the factory creating a KpNetworkingVARN for the lab configuration.
    std::unique_ptr<KpNetworkingVARN> client()
    {
        return std::unique_ptr<KpNetworkingVARN>(
            static_cast<KpNetworkingVARN*>(KpNetworkingFactory().createNetworking()));
    }
    // Counts since the last clearCalls(), comparing the whole operation name. A name the server
    // never records gives 0, so a misspelt one would let a "was not called" check pass.
    int count(const QString& call) const { return server.calls().count(call); }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        // When this fails, Qt Test runs none of the test functions, so no test has to check for a
        // missing server. The endpoint is read only afterwards.
        QVERIFY(server.start(QString()));
        url = QString::fromLatin1(server.endpoint());
        // Replaces real waiting for the whole run. Three redirects of 5000 ms would otherwise hold
        // a test up for 15 seconds.
        KpClock::setSleeper([this](int ms) { sleeps << ms; });
    }
    // Qt Test calls this before each test function and, for data-driven ones, before each row, so
    // rows do not see each other's session or calls.
    void init()
    {
        useLab();
        server.setScenario(QString());
        server.clearCalls();
        sleeps.clear();
        KpTestSupport::freshCart();
    }

    // Walks one order through the whole conversation on a single client. The order of the steps
    // matters: the login needs the session, and the abort comes before the session is closed.
    void orderServerRoundTrip()
    {
        auto net = client();
        QVERIFY(net->ping());
        QString current, recommended, oldest, download, info;
        QVERIFY(net->checkLatestVersion(&current, &recommended, &oldest, &download, &info));
        QVERIFY(!current.isEmpty());
        QVERIFY(net->requestSessionID(KpOrder::instance()));
        const QString session = KpNetworkingVARN::currentSessionID();
        QVERIFY(!session.isEmpty());
        QVERIFY(net->requestSessionID(nullptr)); // held: no second opening
        QCOMPARE(count(QStringLiteral("openSessionLight")), 1);

        // The login is sent only for a customer with credentials;
        // customerWithoutPasswordNeedsNoLogin covers the other case.
        KpOrder::instance()->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        KpOrder::instance()->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        QVERIFY(net->authorizeSessionIfNeeded());
        // The second request answers true from the login already made, which is why the server
        // still counts one authorizeSession.
        QVERIFY(net->authorizeSessionIfNeeded());
        QCOMPARE(count(QStringLiteral("authorizeSession")), 1);

        QVERIFY(net->abortOrder(QStringLiteral("stopped by the user")));
        // An abort has no operation of its own on the server: it arrives there as closeOrder.
        QCOMPARE(count(QStringLiteral("closeOrder")), 1);
        QVERIFY(net->closeSession());
        QVERIFY(KpNetworkingVARN::currentSessionID().isEmpty());
        QVERIFY(!net->errorOccured());
        // Looking at the first two calls shows that neither the ping nor the version query opened
        // a session beforehand.
        QCOMPARE(server.calls().mid(0, 2), (QStringList{ QStringLiteral("ping"), QStringLiteral("getVersionInfo") }));
    }

    // The reason given with an abort is the text the customer read, in the program's language:
    // one with umlauts reaches the lab as well, which then closes the order.
    void abortWithTheReasonInEveryLanguage_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("English") << QStringLiteral("The picture \"s_1x65535\" could not be prepared for sending.");
        // The characters cover different encoded lengths: in UTF-8 the umlaut and the sharp s take
        // two bytes each and the euro sign, which Latin-1 lacks, takes three.
        QTest::newRow("German") << QStringLiteral("Das Bild \"s_1x65535\" konnte nicht f\u00fcr das Senden aufbereitet "
                                                  "werden. Stra\u00dfe, \u20ac");
    }
    void abortWithTheReasonInEveryLanguage()
    {
        QFETCH(QString, reason);
        auto net = client();
        QVERIFY(net->requestSessionID(KpOrder::instance()));
        KpOrder::instance()->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        KpOrder::instance()->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        QVERIFY(net->authorizeSessionIfNeeded());
        QVERIFY(net->abortOrder(reason));
        // A reason that broke the request on its way would leave this count at 0 even if the
        // client had reported success.
        QCOMPARE(count(QStringLiteral("closeOrder")), 1);
        QVERIFY(net->closeSession());
    }

    // The stored session of an interrupted transfer reaches its order for the abort only: the
    // run's own session and addresses are as before afterwards.  While its server does not
    // answer the stored session stays; once it answered that it knows no such session (it can
    // never reach the order again) the stored session and the cart's server order are gone, and
    // the answer says the order could not be closed.
    void givingUpAStoredOrder()
    {
        // Opens the run's own session first and notes session, addresses and relocated mark, so
        // that each round can compare them after the stored values were used in between.
        auto net = client();
        QVERIFY(net->requestSessionID(nullptr));
        const QString held = KpNetworkingVARN::currentSessionID();
        const QStringList addresses = KpNetworkingVARN::serviceAddresses();
        const bool relocated = KpNetworkingVARN::relocated();
        const QString validUntil = QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate);
        // A free port on loopback stands for a server that does not answer, so the first round
        // gets a failed connection without leaving the machine.
        const QString away = QStringLiteral("http://127.0.0.1:%1/cgi-bin/SOAPqlm").arg(KpDemoServerProcess::freePort());
        KpOrder::instance()->setVARNID(QStringLiteral("700001"));
        // The unreachable address has to come first. That round keeps the order number 700001,
        // which the second round needs; the other way round it would already be cleared, as it is
        // set only once before the loop.
        for (const QString& stored : { away, url }) {
            KpConfig::instance()->setSessionID(QStringLiteral("DEMO-STORED"), validUntil, stored, stored, stored, false);
            server.clearCalls();
            const bool answered = stored == url;
            QCOMPARE(net->giveUpStoredOrder(KpOrder::instance(), QStringLiteral("given up")),
                     answered ? KpNetworking::SessionExpired : KpNetworking::NotReached);
            // An empty list in the unreachable round also proves that the request was not sent to
            // the run's own server instead. In the answered round closeOrder is the only call, so
            // no session is opened for it.
            const QStringList calls = answered ? QStringList{ "closeOrder" } : QStringList();
            QCOMPARE(server.calls(), calls);
            QCOMPARE(KpConfig::instance()->sessionID(), answered ? QString() : QStringLiteral("DEMO-STORED"));
            QCOMPARE(KpOrder::instance()->VARNID(), answered ? QString() : QStringLiteral("700001"));
            QCOMPARE(KpNetworkingVARN::currentSessionID(), held);
            QCOMPARE(KpNetworkingVARN::serviceAddresses(), addresses);
            QCOMPARE(KpNetworkingVARN::relocated(), relocated);
            // The outcome is told by the return value alone: even NotReached leaves no error
            // behind on the client.
            QVERIFY(!net->errorOccured());
        }
        net->closeSession();
    }

    // The fresh cart's customer has no credentials. authorizeSessionIfNeeded() then counts as
    // successful without asking the server, so a caller need not tell the two cases apart.
    void customerWithoutPasswordNeedsNoLogin()
    {
        auto net = client();
        QVERIFY(net->authorizeSessionIfNeeded());
        QCOMPARE(count(QStringLiteral("authorizeSession")), 0);
    }

    // Uses two different secrets, one for the login and one for the proxy, so a failing check
    // tells which of them reached the log.
    void loginLogHoldsNoPassword()
    {
        KpConfig::instance()->setProxyUserID(QStringLiteral("proxyuser"));
        KpConfig::instance()->setProxyPasswd(QStringLiteral("proxy-secret-77"));
        KpOrder::instance()->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        KpOrder::instance()->customer()->set(QStringLiteral("password"), QStringLiteral("login-secret-42"));
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        {
            // The inner block destroys the client while the recording handler is still installed,
            // so messages written by its destructor are searched too.
            auto net = client();
            net->authorizeSessionIfNeeded(); // the demo server refuses this password
        }
        qInstallMessageHandler(previous);
        // KpConfig is a shared instance, so the proxy values are taken out before the checks: a
        // failing QVERIFY returns at once and would leave them to the following tests.
        KpConfig::instance()->setProxyUserID(QString());
        KpConfig::instance()->setProxyPasswd(QString());
        const QString log = messages.join(QLatin1Char('\n'));
        QVERIFY(!log.contains(QStringLiteral("login-secret-42")));
        QVERIFY(!log.contains(QStringLiteral("proxy-secret-77")));
    }

    // Each scenario names the operation, the kind of answer and its arguments, separated by bars.
    // A return code of the server is reported with 10000 added, so 13005 becomes 23005 and 4711
    // becomes 14711.
    void failures_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("number");
        QTest::newRow("refused") << "openSessionLight|code|13005|Too old" << 23005;
        QTest::newRow("server text escaped") << "openSessionLight|code|4711|<b>x</b>" << 14711;
        // A missing, negative or non-numeric return code gives 916 in all three rows; -5000 is not
        // shifted to 5000.
        QTest::newRow("no return code") << "openSessionLight|noreturncode" << 916;
        QTest::newRow("negative return code") << "openSessionLight|code|-5000|x" << 916;
        QTest::newRow("non-numeric return code") << "openSessionLight|code|abc|x" << 916;
        // Fault numbers that could be mistaken for success, 0 and 2000, must still end as an
        // error, here 1012.
        QTest::newRow("fault 2000 is no success") << "openSessionLight|fault|2000|saved nothing" << 1012;
        QTest::newRow("fault 0 is no success") << "openSessionLight|fault|0|x" << 1012;
        // Unlike a return code, this fault number is reported as it is, without the added 10000.
        QTest::newRow("numeric fault") << "openSessionLight|fault|16016|unknown" << 16016;
        QTest::newRow("connection dropped") << "openSessionLight|drop" << 999;
        // An HTTP status is reported with 1000 added: 403 gives 1403, 404 gives 1404 and 407 gives
        // 1407.
        QTest::newRow("http 403") << "openSessionLight|http|403" << 1403;
        QTest::newRow("http 404") << "openSessionLight|http|404" << 1404;
        QTest::newRow("http 407") << "openSessionLight|http|407" << 1407;
        // Without a repeat count the server redirects every time, so only the client's own limit
        // ends the loop. The error is the last code plus 10000: 5000 gives 15000.
        QTest::newRow("redirect forever") << "openSessionLight|code|5000|127.0.0.1" << 15000;
        // The target is neither configured nor listed in allowedserverhosts, so the client refuses
        // it with 915 instead of following it.
        QTest::newRow("redirect to a strange host") << "openSessionLight|code|5000|evil.example" << 915;
        // Two words cannot be spread over the four service addresses; redirectTable shows the same
        // target form giving an empty list.
        QTest::newRow("redirect with two words") << "openSessionLight|code|5000|127.0.0.1 localhost" << 916;
    }
    void failures()
    {
        QFETCH(QString, scenario);
        QFETCH(int, number);
        QVERIFY(server.setScenario(scenario));
        auto net = client();
        QVERIFY(!net->requestSessionID(nullptr));
        QVERIFY(net->errorOccured());
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), number);
        // A failed opening must leave no half-made session, or the next request would take it as
        // held and skip the opening.
        QVERIFY(KpNetworkingVARN::currentSessionID().isEmpty());
        // Matters for the row whose server text is markup: the error text may carry it only in
        // escaped form.
        QVERIFY(!net->getErrorString().contains(QStringLiteral("<b>x")));
    }

    void redirectsAreBoundedAndWait()
    {
        // The last field is the number of redirects, after which the server answers normally.
        // Three redirects thus mean three waits of 5000 ms and four calls of openSessionLight.
        QVERIFY(server.setScenario(QStringLiteral("openSessionLight|code|5000|localhost|3\n")));
        auto net = client();
        QVERIFY(net->requestSessionID(nullptr));
        QCOMPARE(sleeps, (QList<int>{ 5000, 5000, 5000 }));
        QCOMPARE(count(QStringLiteral("openSessionLight")), 4);
        QVERIFY(KpNetworkingVARN::serviceAddresses().at(0).startsWith(QStringLiteral("http://localhost:")));
        net->closeSession();

        // One more redirect than allowed.
        net.reset();
        // The redirects changed the static addresses, and destroying the client does not promise
        // to restore them. The reset makes the second half start from the configured ones.
        KpNetworkingVARN::resetClassState();
        net = client();
        sleeps.clear();
        QVERIFY(server.setScenario(QStringLiteral("openSessionLight|code|5000|127.0.0.1|4\n")));
        QVERIFY(!net->requestSessionID(nullptr));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 15000);
        // The fourth redirect is refused before any wait, so only the three that were followed
        // appear here.
        QCOMPARE(sleeps.size(), 3);
    }

    // With 5001 the answer brings a session along with the new host. The client takes that session
    // over and does not wait, whereas 5000 makes it wait and open again.
    void redirect5001KeepsItsSession()
    {
        QVERIFY(server.setScenario(QStringLiteral("openSessionLight|codesession|5001|localhost\n")));
        auto net = client();
        QVERIFY(net->requestSessionID(nullptr));
        QCOMPARE(KpNetworkingVARN::currentSessionID(), QStringLiteral("scripted-session"));
        QVERIFY(sleeps.isEmpty());
    }

    // Pairs four configured addresses with a redirect target. Their schemes, ports and paths
    // differ, so the expected lists show which parts survive the change of host.
    void redirectTable_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("expected");
        const QStringList lab = { "http://a.lab:8080/varn", "https://b.lab/varn", "https://c.lab:8443/up",
                                  "https://d.lab/sile" };
        QTest::newRow("one host keeps ports") << lab << "x.lab"
                                              << QStringList{ "http://x.lab:8080/varn", "https://x.lab/varn",
                                                              "https://x.lab:8443/up", "https://x.lab/sile" };
        // With several words the configured ports go, so 8080 and 8443 disappear. The first three
        // addresses take a word each and the fourth takes the first word again. The double space
        // must not count as an empty word.
        QTest::newRow("three hosts drop ports")
            << lab << "h1 h2  h3" << QStringList{ "http://h1/varn", "https://h2/varn", "https://h3/up", "https://h1/sile" };
        QTest::newRow("four hosts") << lab << "h1 h2 h3 h4:9"
                                    << QStringList{ "http://h1/varn", "https://h2/varn", "https://h3/up",
                                                    "https://h4:9/sile" };
        QTest::newRow("two words refused") << lab << "h1 h2" << QStringList();
    }
    void redirectTable()
    {
        QFETCH(QStringList, configured);
        QFETCH(QString, target);
        QFETCH(QStringList, expected);
        // Deriving from the client gives access to redirectedAddresses. It is a static function,
        // so the table needs neither a client object nor the server.
        struct Probe : KpNetworkingVARN
        {
            static QStringList run(const QStringList& c, const QString& t) { return redirectedAddresses(c, t); }
        };
        QCOMPARE(Probe::run(configured, target), expected);
    }

    // Relocation is asked for only when relocatorserviceurl is configured. Closing the session and
    // pinging afterwards must not ask again, as the result belongs to the class and not to the
    // session.
    void relocationOncePerRun()
    {
        const QString other = url;
        QString moved = other;
        // The moved address is the same server under its other name: calls still arrive and are
        // counted, while the text shows whether the relocation took effect.
        moved.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        useLab({ { QStringLiteral("relocatorserviceurl"), url } });
        // The relocator's answer holds four addresses separated by spaces, and %1 fills all of
        // them with the same one.
        QVERIFY(server.setScenario(QStringLiteral("relocate|addresses||%1 %1 %1 %1\n").arg(moved)));
        auto net = client();
        QVERIFY(net->requestSessionID(nullptr));
        QVERIFY(net->closeSession());
        QVERIFY(net->ping());
        QCOMPARE(count(QStringLiteral("relocate")), 1);
        QCOMPARE(KpNetworkingVARN::serviceAddresses(), (QStringList{ moved, moved, moved, moved }));
        QVERIFY(KpNetworkingVARN::relocated());
    }

    void relocationToAStrangeHostIsRefused()
    {
        useLab({ { QStringLiteral("relocatorserviceurl"), url } });
        QVERIFY(server.setScenario(QStringLiteral("relocate|addresses||https://evil.example/a https://evil.example/b "
                                                  "https://evil.example/c https://evil.example/d\n")));
        auto net = client();
        QVERIFY(net->requestSessionID(nullptr));
        // The refused answer does not fail the session: it opens at the configured addresses, and
        // none of the four is replaced.
        QCOMPARE(KpNetworkingVARN::serviceAddresses(), (QStringList{ url, url, url, url }));
        // A relocator that fails counts as asked: no second try.
        QVERIFY(net->closeSession());
        QCOMPARE(count(QStringLiteral("relocate")), 1);
    }

    // previous is the address being replaced and candidate the one offered. The rows vary either
    // the host or the scheme, so each shows one rule.
    void allowListAndSchemes_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("configured host") << "https://lab.example/a" << "https://lab.example/b" << true;
        QTest::newRow("listed host") << "https://lab.example/a" << "https://mirror.example/b" << true;
        // The list entry begins with a dot and so covers hosts below that domain: .cdn.example
        // accepts s1.cdn.example.
        QTest::newRow("listed domain") << "https://lab.example/a" << "https://s1.cdn.example/b" << true;
        QTest::newRow("other host") << "https://lab.example/a" << "https://evil.example/b" << false;
        // The host is the configured one, so it is the step down from https to http that is
        // refused.
        QTest::newRow("https to http") << "https://lab.example/a" << "http://lab.example/b" << false;
        // Here the scheme does not change and the host is configured, yet plain http is still
        // refused outside loopback. The other tests can use http only because their server is on
        // loopback.
        QTest::newRow("http off loopback") << "http://lab.example/a" << "http://lab.example/b" << false;
    }
    void allowListAndSchemes()
    {
        QFETCH(QString, previous);
        QFETCH(QString, candidate);
        QFETCH(bool, accepted);
        // This list replaces the default one with localhost. lab.example is accepted through the
        // configured https address, without being listed.
        useLab({ { QStringLiteral("varnserviceurl_https"), QStringLiteral("https://lab.example/varn") },
                 { QStringLiteral("allowedserverhosts"), QStringLiteral("mirror.example, .cdn.example") } });
        QCOMPARE(KpNetPolicy::acceptServiceAddress(previous, candidate), accepted);
    }

    // The configured address itself is checked before anything is sent. The 915 is the refusal
    // number also given for a strange redirect host, not a failed lookup or connection, and the
    // message has to name the address.
    void plainHttpToTheInternetIsRefused()
    {
        useLab({ { QStringLiteral("varnserviceurl_http"), QStringLiteral("http://example.invalid/varn") } });
        auto net = client();
        QVERIFY(!net->requestSessionID(nullptr));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 915);
        QVERIFY(net->getErrorString().contains(QStringLiteral("http://example.invalid/varn")));
        QCOMPARE(count(QStringLiteral("openSessionLight")), 0);
    }

    void clientDescription()
    {
        // The key account contains the field separator and the escape character. & becomes %26 and
        // % becomes %25; an unescaped & would split the value, giving 30 fields instead of 29 and
        // shifting all that follow.
        useLab({ { QStringLiteral("keyaccount"), QStringLiteral("A&B%C") },
                 { QStringLiteral("serverplatform"), QStringLiteral("mac") } });
        // The description is read by position, so adding or removing a field moves the meaning of
        // every later one. The checks therefore fix the total as well as single places.
        const QStringList fields = KpNetworkingVARN::clientDescription(2).split(QLatin1Char('&'));
        QCOMPARE(fields.size(), 29);
        QCOMPARE(fields.at(0), QStringLiteral("2"));
        QCOMPARE(fields.at(1), QStringLiteral("Lumora"));
        QCOMPARE(fields.at(2), KpApplicationConfig::version6());
        QCOMPARE(fields.at(4), QStringLiteral("mac"));
        QCOMPARE(fields.at(6), QStringLiteral("desktop"));
        QCOMPARE(fields.at(10), QStringLiteral("02021400"));
        QCOMPARE(fields.at(16), QStringLiteral("image"));
        QCOMPARE(fields.at(20), QStringLiteral("A%26B%25C"));
        QCOMPARE(fields.at(22), QStringLiteral("de"));
        QCOMPARE(fields.at(25), QStringLiteral("2"));
        QCOMPARE(fields.mid(26), (QStringList{ "20050101000000", "0", "1" }));
        useLab();
        QCOMPARE(KpNetworkingVARN::clientDescription().split(QLatin1Char('&')).at(4), QStringLiteral("linux"));
    }

    // The session belongs to the class, not to the object that opened it. Creating and destroying
    // a second client in the inner block must neither end it nor cause another opening.
    void secondObjectKeepsTheSession()
    {
        auto first = client();
        QVERIFY(first->requestSessionID(nullptr));
        const QString session = KpNetworkingVARN::currentSessionID();
        {
            auto oneShot = client();
            QCOMPARE(KpNetworkingVARN::currentSessionID(), session);
        }
        // Had the end of the second client dropped the session, this request would open a new one
        // and the count would be 2.
        QVERIFY(first->requestSessionID(nullptr));
        QCOMPARE(count(QStringLiteral("openSessionLight")), 1);
        first->closeSession();
        first.reset();
        // With no object alive, a new one starts without session.
        KpNetworkingVARN::resetClassState();
    }

    // Closing is reported as done even if the server cannot be reached, so a caller is not held up
    // by it. The failure is still readable as 1020, and ping() does answer false.
    void closeAnswersTrueWithoutServer()
    {
        useLab({ { QStringLiteral("varnserviceurl_http"), QStringLiteral("http://127.0.0.1:1/varn") } });
        auto net = client();
        QVERIFY(net->closeSession());
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 1020);
        QVERIFY(net->getOrderID().isEmpty());
        QVERIFY(!net->ping());
    }

    void proxySetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << "proxy.lan:3128" << "proxy.lan" << 3128;
        QTest::newRow("with scheme") << "http://proxy.lan:3128" << "proxy.lan" << 3128;
        // A port that is no number does not make the parsing fail: the host is still returned,
        // with port 0.
        QTest::newRow("port no number") << "proxy.lan:abc" << "proxy.lan" << 0;
    }
    void proxySetting()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString h;
        // Starts at -1 so that a port left unset differs from the 0 expected in the last row.
        int p = -1;
        QVERIFY(KpSoapContext::parseProxy(text, &h, &p));
        QCOMPARE(h, host);
        QCOMPARE(p, port);
    }

    // The context keeps only pointers to the proxy's texts; they must stay valid across the
    // freeing of each call's data, so the demo server acting as the proxy answers every call.
    void proxyOutlivesCalls()
    {
        struct Probe : KpNetworkingVARN
        {
            const struct soap* context() const { return soap; }
        };
        KpConfig* config = KpConfig::instance();
        config->setHttpProxyChoice(QStringLiteral("manual"));
        config->setHttpProxy(QStringLiteral("127.0.0.1"));
        config->setHttpProxyPort(url.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0));
        config->setProxyUserID(QStringLiteral("proxyuser"));
        config->setProxyPasswd(QStringLiteral("proxysecret"));
        // Undoes the shared settings on every way out, including the early return of a failing
        // check. As net is declared later, it is destroyed before the guard runs.
        const auto restore = qScopeGuard([config] {
            config->setHttpProxyChoice(QStringLiteral("no"));
            config->setHttpProxy(QString());
            config->setProxyUserID(QString());
            config->setProxyPasswd(QString());
        });
        Probe net;
        // One call would not be enough, because the texts could be lost only when that call's data
        // is freed. Reading the pointers after each call and then calling again covers this.
        for (int call = 0; call < 3; ++call) {
            QVERIFY2(net.ping(), qPrintable(QString::number(call)));
            QCOMPARE(QByteArray(net.context()->proxy_host), QByteArray("127.0.0.1"));
            QCOMPARE(QByteArray(net.context()->proxy_userid), QByteArray("proxyuser"));
            QCOMPARE(QByteArray(net.context()->proxy_passwd), QByteArray("proxysecret"));
        }
        QString current, recommended, oldest, download, info;
        // Repeats the check with another operation, whose answer carries data of its own to be
        // freed.
        QVERIFY(net.checkLatestVersion(&current, &recommended, &oldest, &download, &info));
        QCOMPARE(QByteArray(net.context()->proxy_host), QByteArray("127.0.0.1"));
        QCOMPARE(count(QStringLiteral("ping")), 3);
    }

    void tlsIsVerified()
    {
        const QString certs = KpTestSupport::scratchPath(QStringLiteral("certs"));
        // Makes the authority and the server certificate anew for this run. KP_SOURCE_DIR has to
        // be a string literal for the concatenation to compile.
        QCOMPARE(QProcess::execute(QStringLiteral(KP_SOURCE_DIR "/scripts/make-demo-cert"), { certs }), 0);
        // A second process beside the shared one, as that one speaks plain http. Its calls do not
        // appear in count().
        KpDemoServerProcess tls;
        QVERIFY(tls.start(QString(), { QStringLiteral("--tls-key"), certs + QStringLiteral("/server.pem") }));
        const QString secure = QString::fromLatin1(tls.endpoint("https"));
        // Both addresses are replaced because opening a session uses varnserviceurl_http, as
        // plainHttpToTheInternetIsRefused shows; left alone, it would still reach the plain
        // server.
        const QMap<QString, QString> addresses = { { QStringLiteral("varnserviceurl_http"), secure },
                                                   { QStringLiteral("varnserviceurl_https"), secure } };
        // Without the lab's authority the server is a stranger.
        useLab(addresses);
        {
            auto net = client();
            QVERIFY(!net->requestSessionID(nullptr));
            QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 1022);
        }
        QMap<QString, QString> withCA = addresses;
        // The only difference to the refused attempt is the authority file, so success here shows
        // that 1022 came from the certificate check.
        withCA.insert(QStringLiteral("cafile"), certs + QStringLiteral("/ca.pem"));
        useLab(withCA);
        {
            auto net = client();
            QVERIFY2(net->requestSessionID(nullptr), qPrintable(net->getErrorString()));
            QVERIFY(net->closeSession());
            QVERIFY(!net->errorOccured());
        }
    }

    // These updates answer true without any request, so the empty call list is the real check. An
    // implementation that starts asking the server has to change this test.
    void orderServerClientDefaults()
    {
        auto net = client();
        QVERIFY(net->updateCountryList());
        QVERIFY(net->updateStoreList());
        QVERIFY(net->updateCreditCardList());
        QVERIFY(net->updateDeliveryMethods());
        QVERIFY(net->updateGroupSetList());
        QVERIFY(net->updateDiscountInfo());
        QVERIFY(net->getVendorOrderID().isEmpty());
        QVERIFY(server.calls().isEmpty());
    }

    // An answer whose element is not the operation's answer (misnamed, or of another
    // namespace) is the binding's tag mismatch: error 1003 with its own message, not the HTTP
    // status of the answer read as error 1200 ("No access to server").
    void unreadableAnswerIsATagMismatch_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // Both rows carry the return code 0, so the answer would count as success if its element
        // were accepted. Only the element's name can cause the failure.
        QTest::newRow("misnamed") << QByteArray("<varn:getVersionInfoResponseX><returnCode><ID>0</ID></returnCode>"
                                                "</varn:getVersionInfoResponseX>");
        // The local name is right and only the namespace bound to the prefix differs, so a
        // comparison by name alone would let this answer through.
        QTest::newRow("other namespace")
            << QByteArray("<o:getVersionInfoResponse xmlns:o=\"urn:other\"><returnCode><ID>0</ID></returnCode>"
                          "</o:getVersionInfoResponse>");
    }
    void unreadableAnswerIsATagMismatch()
    {
        QFETCH(QByteArray, answer);
        class Client : public KpNetworkingVARN
        {
        public:
            struct soap* context() const { return soap; }
        };
        Client net;
        // Feeds a prepared answer into the client's own context, so the demo server takes no part.
        // Declared after net, it is destroyed first, while the context still exists.
        KpSoapTestTransport transport(net.context());
        transport.answer(KpSoapTestTransport::envelope(answer));
        QString current, recommended, oldest, download, info;
        QVERIFY(!net.checkLatestVersion(&current, &recommended, &oldest, &download, &info));
        QCOMPARE(net.getNetworkErrorObject()->errorNumber(), 1003);
        QVERIFY2(net.getErrorString().contains(QLatin1String("The server sent an answer that this program cannot read.")),
                 qPrintable(net.getErrorString()));
    }

    // A list of an answer with more items than the runtime reads (100000) fails with an
    // error of its own that names the answer as too large, with or without a declared size;
    // the server did answer, so it is no "No access to server".
    void answerWithTooManyItemsIsTooLarge_data()
    {
        // The declared rows state their size in the array type before the items, whereas for the
        // others the excess shows only as items are read. Both ways have to end in the same error.
        QTest::addColumn<int>("items");
        QTest::addColumn<QByteArray>("arrayType");
        QTest::newRow("100002 declared") << 100002 << QByteArray("varn:Product[100002]");
        QTest::newRow("100002 undeclared") << 100002 << QByteArray();
        QTest::newRow("150000 declared") << 150000 << QByteArray("varn:Product[150000]");
        QTest::newRow("150000 undeclared") << 150000 << QByteArray();
    }
    void answerWithTooManyItemsIsTooLarge()
    {
        QFETCH(int, items);
        QFETCH(QByteArray, arrayType);
        class Client : public KpNetworkingVARN
        {
        public:
            struct soap* context() const { return soap; }
        };
        Client net;
        KpSoapTestTransport transport(net.context());
        QByteArray list = arrayType.isEmpty()
                              ? QByteArray("<products>")
                              : "<products xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"" + arrayType + "\">";
        // Each item is seven characters long, so 100002 items need 700014 bytes. The extra 32
        // leave room for the closing tag, and the list grows without being copied again.
        list.reserve(list.size() + items * 7 + 32);
        for (int i = 0; i < items; ++i)
            list += "<item/>";
        list += "</products>";
        transport.answer(KpSoapTestTransport::envelope(
            "<varn:getMainDataCombinedResponse><returnCode><ID>0</ID></returnCode>" + list
            + "</varn:getMainDataCombinedResponse>"));
        QVERIFY(!net.updateProductList());
        // QCOMPARE needs the same type on both sides, hence the conversion of the enumerator to
        // int.
        QCOMPARE(net.getNetworkErrorObject()->errorNumber(), int(KpNetworkErrorVARN::AnswerTooLarge));
        const QString text = net.getErrorString();
        QVERIFY2(text.contains(QLatin1String("The server's answer is too large")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("No access to server")), qPrintable(text));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
