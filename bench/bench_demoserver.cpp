// The demo order server under load: the cost of a ping and of openSession with no sessions
// (the baseline) and with 10,000 sessions open, also after the server was started again on
// its folder; the cost of openOrder in one session with 1,000 orders made (the baseline) and
// with 10,000; and the time of a ping while 200 clients send half a request and then one byte
// now and then.  Prints each figure and its ratio to the baseline of the same run (ping and
// openSession expected flat: at most 1.5; openOrder within 2; the ping among slow clients
// within 1 s).
// The account service on a server of its own: ping and authenticateUser with 10 accounts (the
// baseline) and with 3,000 registered through insertUser by 8 clients at once, and the cost of
// a registration at both (expected flat: within 2); an order-server ping alone (the baseline)
// and while 20 clients log in with authenticateUser in a loop, at both (expected within 10 ms);
// an order-server ping alone (the baseline) and while 8 clients register with insertUser in a
// loop, with 10 accounts and with the accounts registered (medians and the slowest; expected
// within 10 ms at both: a registration costs the same whatever the number of accounts).
//
//   bench_demoserver [sessions] [server program] [accounts]
//   bench_demoserver accounts [server program] [accounts]   (the account rows alone)

#include "KpSoapCompat.h"
#include "sileH.h"
#include "varnH.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace varn;

namespace {

struct Server
{
    QProcess process;
    int port = 0;
    QString program;
    QString data;

    bool start()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        process.setProgram(program);
        process.setArguments({ QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), data });
        // The server logs every call on its standard output: into a file, so that it never
        // waits for a reader.
        const QString log = data + QStringLiteral("/output.txt");
        QFile::remove(log);
        process.setStandardOutputFile(log);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        QElapsedTimer waiting;
        waiting.start();
        while (waiting.elapsed() < 60000) {
            QFile output(log);
            if (output.open(QIODevice::ReadOnly) && output.readAll().contains("READY"))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    void stop()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(port) + "/cgi-bin/SOAPqlm"; }
};

struct Client
{
    struct soap *soap = soap_new();
    Client() { KpSoapCompat::prepareOrderServerContext(soap); }
    ~Client()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
    bool ping(const QByteArray &url)
    {
        varn__pingResponse r;
        const bool ok = soap_call_varn__ping(soap, url.constData(), "", 41, r) == SOAP_OK && r.numerPlusOne == 42;
        soap_end(soap);
        return ok;
    }
    bool openSession(const QByteArray &url)
    {
        static const QByteArray fields = "2&Lumora&04090000&4.9.0&linux&Linux&1&&&&02021400&&&&&&image&image&4711&&KA1&&de&DE&&0&"
                                         "20050101000000&0&1";
        varn__openSessionLightResponse r;
        const bool ok = soap_call_varn__openSessionLight(soap, url.constData(), "",
                                                         KpSoapCompat::text(soap, fields.constData()), r) == SOAP_OK
                        && r.sessionID;
        soap_end(soap);
        return ok;
    }
    QByteArray session(const QByteArray &url)
    {
        static const QByteArray fields = "2&Lumora&04090000&4.9.0&linux&Linux&1&&&&02021400&&&&&&image&image&4711&&KA1&&de&DE&&0&"
                                         "20050101000000&0&1";
        varn__openSessionLightResponse r;
        QByteArray id;
        if (soap_call_varn__openSessionLight(soap, url.constData(), "", KpSoapCompat::text(soap, fields.constData()), r)
                == SOAP_OK
            && r.sessionID)
            id = r.sessionID;
        soap_end(soap);
        return id;
    }
    bool openOrder(const QByteArray &url, const QByteArray &session)
    {
        varn__openOrderResponse r;
        const bool ok = soap_call_varn__openOrder(soap, url.constData(), "", KpSoapCompat::text(soap, session.constData()), r)
                            == SOAP_OK
                        && r.orderID;
        soap_end(soap);
        return ok;
    }
};

// The mean milliseconds of a call, over n calls.
template <class Call>
double meanMs(int n, Call call)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        if (!call())
            return -1;
    }
    return timer.nsecsElapsed() / 1e6 / n;
}

// The best of five such means: a figure that other load on the machine disturbs less.
template <class Call>
double bestMs(int n, Call call)
{
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double ms = meanMs(n, call);
        if (ms < 0)
            return -1;
        best = qMin(best, ms);
    }
    return best;
}

// A client of the account service (served on the same port).
struct AccountClient
{
    struct soap *soap = soap_new();
    QByteArray url;
    explicit AccountClient(int port) : url("http://127.0.0.1:" + QByteArray::number(port) + "/SILEServer")
    {
        KpSoapCompat::prepareAccountServiceContext(soap);
    }
    ~AccountClient()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
    }
    char *text(const QByteArray &s) { return KpSoapCompat::text(soap, s.constData()); }
    sile::zeffsile__CallInfo *callInfo()
    {
        sile::zeffsile__CallInfo *c = sile::soap_new_zeffsile__CallInfo(soap);
        c->protocolVersion = text("01010000");
        return c;
    }
    bool ping()
    {
        sile::zeffsile__pingResponse r;
        const bool ok = sile::soap_call_zeffsile__ping(soap, url.constData(), "", 41, r) == SOAP_OK && r.numerPlusOne == 42;
        soap_end(soap);
        return ok;
    }
    bool authenticate(const QByteArray &login, const QByteArray &password)
    {
        sile::zeffsile__authenticateUserResponse r;
        const bool ok = sile::soap_call_zeffsile__authenticateUser(soap, url.constData(), "", callInfo(), text(login),
                                                                    text(password), nullptr, r)
                            == SOAP_OK
                        && r.passwordCorrect;
        soap_end(soap);
        return ok;
    }
    // A completed registration with an address, as the registration wizard sends it.
    bool insert(const QByteArray &login)
    {
        const QList<QPair<QByteArray, QByteArray>> fields{
            { "ZS_Login", login }, { "ZS_Password1", "Bench-pass-1" }, { "ZS_Password2", "Bench-pass-1" },
            { "Ecom_ShipTo_Online_Email", login + "@example.test" }, { "ZS_Mnemonic", "Pet?" },
            { "ZS_MnemonicAnswer", "Rex" }, { "ZS_IsFinal", "1" }, { "Ecom_ShipTo_Postal_Name_Prefix", "Herr" },
            { "Ecom_ShipTo_Postal_Name_First", "Jens" }, { "Ecom_ShipTo_Postal_Name_Last", "Weber" },
            { "Ecom_ShipTo_Postal_Street_Company1", "" }, { "Ecom_ShipTo_Postal_Street_Line1", "Lindenallee 3" },
            { "Ecom_ShipTo_Postal_City", "Graz" }, { "Ecom_ShipTo_Postal_PostalCode", "8010" },
            { "Ecom_ShipTo_Postal_CountryCode", "AT" }, { "Ecom_ShipTo_Telecom_Phone_Number", "+43 316 1" },
            { "QLMData_Birthday", "1970-01-02" } };
        sile::ArrayOfParameters *a = sile::soap_new_ArrayOfParameters(soap);
        a->__size = int(fields.size());
        a->__ptr = static_cast<sile::zeffsile__Parameter **>(soap_malloc(soap, sizeof(void *) * (fields.size() + 1)));
        for (int i = 0; i < fields.size(); ++i) {
            a->__ptr[i] = sile::soap_new_zeffsile__Parameter(soap);
            a->__ptr[i]->key = text(fields.at(i).first);
            a->__ptr[i]->value = text(fields.at(i).second);
        }
        sile::zeffsile__insertUserResponse r;
        const bool ok = sile::soap_call_zeffsile__insertUser(soap, url.constData(), "", callInfo(), a, text("member"), r)
                            == SOAP_OK
                        && r.errors && r.errors->__size == 0;
        soap_end(soap);
        return ok;
    }
};

QByteArray benchLogin(int i)
{
    return "bench" + QByteArray::number(i).rightJustified(5, '0');
}

// The median milliseconds of n calls.
template <class Call>
double medianMs(int n, Call call)
{
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!call())
            return -1;
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

// The account rows, on a server of their own: false when a call failed.
bool benchAccounts(const QString &program, int accounts)
{
    QTemporaryDir data;
    Server server;
    server.program = program;
    server.data = data.path();
    if (!data.isValid() || !server.start()) {
        std::fprintf(stderr, "the demo order server does not start\n");
        return false;
    }
    AccountClient account(server.port);
    Client order;
    const QByteArray orderUrl = server.url();
    // The demo account and 9 registered: 10 accounts.
    int registered = 0;
    bool ok = true;
    for (; registered < 9 && ok; ++registered)
        ok = account.insert(benchLogin(registered));
    const int n = 200;
    const int slow = 20;   // calls that derive a password take tens of milliseconds
    const QByteArray someone = benchLogin(3);
    // An order-server ping alone, and while 20 clients log in with authenticateUser in a loop
    // (the logins registered first): medians of 50, and the logins a second meanwhile.
    std::atomic<bool> failed{ false };
    struct Pings
    {
        double alone = -1;
        double loggingIn = -1;
        double loginRate = 0;
    };
    auto pingWhileLoggingIn = [&](int logins) {
        const int pings = 50;
        Pings result;
        result.alone = medianMs(pings, [&] { return order.ping(orderUrl); });
        std::atomic<bool> stop{ false };
        std::atomic<int> done{ 0 };
        std::vector<std::thread> loggingIn;
        for (int t = 0; t < 20; ++t) {
            loggingIn.emplace_back([&, t] {
                AccountClient c(server.port);
                const QByteArray login = benchLogin(t % logins);
                QElapsedTimer running;
                running.start();
                while (!stop && running.elapsed() < 120000) {
                    if (!c.authenticate(login, "Bench-pass-1")) {
                        failed = true;
                        return;
                    }
                    ++done;
                }
            });
        }
        QThread::msleep(300);
        const int before = done;
        QElapsedTimer during;
        during.start();
        result.loggingIn = medianMs(pings, [&] { return order.ping(orderUrl); });
        result.loginRate = (done - before) / (during.nsecsElapsed() / 1e9);
        stop = true;
        for (std::thread &t : loggingIn)
            t.join();
        return result;
    };
    // An order-server ping alone, and while 8 clients register new accounts in a loop: medians
    // and the slowest of 50, and the registrations a second meanwhile.
    struct RegisteringPings
    {
        double alone = -1;
        double registering = -1;
        double slowest = -1;
        double rate = 0;
    };
    std::atomic<int> duringRegistration{ 0 };
    auto pingWhileRegistering = [&](const QByteArray &prefix) {
        const int pings = 50;
        RegisteringPings result;
        result.alone = medianMs(pings, [&] { return order.ping(orderUrl); });
        std::atomic<bool> stop{ false };
        std::vector<std::thread> registering;
        for (int t = 0; t < 8; ++t) {
            registering.emplace_back([&, t] {
                AccountClient c(server.port);
                QElapsedTimer running;
                running.start();
                for (int i = 0; !stop && running.elapsed() < 120000; ++i) {
                    if (!c.insert(prefix + QByteArray::number(t) + "_" + QByteArray::number(i))) {
                        failed = true;
                        return;
                    }
                    ++duringRegistration;
                }
            });
        }
        QThread::msleep(300);
        const int before = duringRegistration;
        QElapsedTimer during;
        during.start();
        double slowest = 0;
        result.registering = medianMs(pings, [&] {
            QElapsedTimer one;
            one.start();
            const bool answered = order.ping(orderUrl);
            slowest = qMax(slowest, one.nsecsElapsed() / 1e6);
            return answered;
        });
        result.slowest = slowest;
        result.rate = (duringRegistration - before) / (during.nsecsElapsed() / 1e9);
        stop = true;
        for (std::thread &t : registering)
            t.join();
        return result;
    };
    const RegisteringPings registering10 = ok ? pingWhileRegistering("reg") : RegisteringPings();
    const int registered10 = registered + 1;   // with the demo account
    const int base = registered10 + duringRegistration;   // the accounts of the rows below
    const double ping10 = ok ? bestMs(n, [&] { return account.ping(); }) : -1;
    const double auth10 = ok ? bestMs(slow, [&] { return account.authenticate(someone, "Bench-pass-1"); }) : -1;
    int late = 0;
    const double insert10 = ok ? meanMs(slow, [&] { return account.insert("late" + QByteArray::number(late++)); }) : -1;
    const Pings pings10 = ok ? pingWhileLoggingIn(registered) : Pings();

    ok = ok && !failed;

    // The rest registered by 8 clients at once, within 15 minutes.
    const int first = registered + late + duringRegistration + 1;
    QElapsedTimer filling;
    filling.start();
    std::atomic<int> next{ registered };
    std::atomic<int> added{ 0 };
    std::vector<std::thread> clients;
    for (int t = 0; t < 8 && ok; ++t) {
        clients.emplace_back([&] {
            AccountClient c(server.port);
            while (!failed && filling.elapsed() < 15 * 60 * 1000) {
                const int i = next++;
                if (i >= accounts - 1 - late - duringRegistration)
                    break;
                if (!c.insert(benchLogin(i)))
                    failed = true;
                else
                    ++added;
            }
        });
    }
    for (std::thread &t : clients)
        t.join();
    const double fillSeconds = filling.elapsed() / 1000.0;
    const int total = first + added;
    ok = ok && !failed;
    const double pingN = ok ? bestMs(n, [&] { return account.ping(); }) : -1;
    const double authN = ok ? bestMs(slow, [&] { return account.authenticate(someone, "Bench-pass-1"); }) : -1;
    const double insertN = ok ? meanMs(slow, [&] { return account.insert("late" + QByteArray::number(late++)); }) : -1;
    const Pings pingsN = ok ? pingWhileLoggingIn(20) : Pings();
    const int beforeRegisteringN = total + slow;   // with the late registrations
    const RegisteringPings registeringN = ok ? pingWhileRegistering("regN") : RegisteringPings();

    server.stop();
    if (!ok || failed || ping10 < 0 || auth10 < 0 || insert10 < 0 || pingN < 0 || authN < 0 || insertN < 0
        || pings10.alone < 0 || pings10.loggingIn < 0 || pingsN.alone < 0 || pingsN.loggingIn < 0
        || registering10.alone < 0 || registering10.registering < 0 || registeringN.alone < 0
        || registeringN.registering < 0) {
        std::fprintf(stderr, "an account call failed\n");
        return false;
    }
    std::printf("account service of %s:\n", qPrintable(program));
    std::printf("  registering %d accounts by 8 clients: %.1f s%s\n", int(added), fillSeconds,
                total < accounts ? " (stopped at 15 minutes)" : "");
    std::printf("  ping (account service), %4d accounts: %8.3f ms (best of 5 means of %d)\n", base, ping10, n);
    std::printf("  ping (account service), %4d accounts: %8.3f ms  ratio %.2f (flat within 2: %s)\n", total, pingN,
                pingN / ping10, pingN / ping10 <= 2.0 ? "yes" : "no");
    std::printf("  authenticateUser,       %4d accounts: %8.3f ms (best of 5 means of %d)\n", base, auth10, slow);
    std::printf("  authenticateUser,       %4d accounts: %8.3f ms  ratio %.2f (flat within 2: %s)\n", total, authN,
                authN / auth10, authN / auth10 <= 2.0 ? "yes" : "no");
    std::printf("  insertUser,             %4d accounts: %8.3f ms (mean of %d)\n", base, insert10, slow);
    std::printf("  insertUser,             %4d accounts: %8.3f ms  ratio %.2f (flat within 2: %s)\n", total, insertN,
                insertN / insert10, insertN / insert10 <= 2.0 ? "yes" : "no");
    const auto pingRows = [](int accountCount, const Pings &p) {
        std::printf("  order-server ping alone,              %4d accounts: %8.3f ms (median of 50)\n", accountCount, p.alone);
        std::printf("  order-server ping, 20 clients log in, %4d accounts: %8.3f ms  ratio %.1f (within 10 ms: %s); "
                    "%.0f logins/s\n",
                    accountCount, p.loggingIn, p.loggingIn / p.alone, p.loggingIn <= 10.0 ? "yes" : "no", p.loginRate);
    };
    pingRows(base + slow, pings10);
    pingRows(total, pingsN);
    const auto registeringRows = [](int accountCount, const RegisteringPings &p) {
        std::printf("  order-server ping alone,                %4d accounts: %8.3f ms (median of 50)\n", accountCount,
                    p.alone);
        std::printf("  order-server ping, 8 clients register, %4d accounts: %8.3f ms  ratio %.1f; slowest %.3f ms "
                    "(within 10 ms: %s); %.0f registrations/s\n",
                    accountCount, p.registering, p.registering / p.alone, p.slowest,
                    p.registering <= 10.0 ? "yes" : "no", p.rate);
    };
    registeringRows(registered10, registering10);
    registeringRows(beforeRegisteringN, registeringN);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool accountsOnly = argc > 1 && !strcmp(argv[1], "accounts");
    const int sessions = argc > 1 && !accountsOnly ? qMax(2000, atoi(argv[1])) : 10000;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KP_DEMO_SERVER);
    const int accounts = argc > 3 ? qBound(100, atoi(argv[3]), 100000) : 3000;
    if (accountsOnly)
        return benchAccounts(program, accounts) ? 0 : 1;
    QTemporaryDir data;
    Server server;
    server.program = program;
    server.data = data.path();
    if (!data.isValid() || !server.start()) {
        std::fprintf(stderr, "the demo order server does not start\n");
        return 1;
    }
    Client client;
    const int n = 200;
    const QByteArray url = server.url();
    const double ping0 = bestMs(n, [&] { return client.ping(url); });
    const double open0 = bestMs(n, [&] { return client.openSession(url); });
    QElapsedTimer filling;
    filling.start();
    const double fill = meanMs(sessions - 10 * n, [&] { return client.openSession(url); });
    const double pingN = bestMs(n, [&] { return client.ping(url); });
    const double openN = bestMs(n, [&] { return client.openSession(url); });
    server.stop();
    if (!server.start()) {
        std::fprintf(stderr, "the demo order server does not start again\n");
        return 1;
    }
    const QByteArray again = server.url();
    const double pingR = bestMs(n, [&] { return client.ping(again); });
    const double openR = bestMs(n, [&] { return client.openSession(again); });

    // Orders of one session: openOrder with 1,000 orders made, and with 10,000.
    const QByteArray session = client.session(again);
    int made = 0;
    auto order = [&] { ++made; return client.openOrder(again, session); };
    const double fill1k = meanMs(1000, order);
    const double order1k = bestMs(n, order);
    const double fill10k = meanMs(qMax(0, 10000 - made), order);
    const double order10k = bestMs(n, order);

    // 200 slow clients: half a request each, then a byte now and then.
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<QTcpSocket>());
        slow.back()->connectToHost(QHostAddress::LocalHost, quint16(server.port));
        slow.back()->waitForConnected(5000);
        slow.back()->write("POST /cgi-bin/SOAPqlm HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
                           "Content-Length: 4000\r\n\r\n<?xml");
        slow.back()->flush();
    }
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (auto &c : slow) {
        c->write(" ");
        c->flush();
    }
    client.soap->recv_timeout = 120;
    client.soap->connect_timeout = 120;
    const double slowPing = meanMs(1, [&] { return client.ping(again); });
    server.stop();
    if (ping0 < 0 || open0 < 0 || fill < 0 || pingN < 0 || openN < 0 || pingR < 0 || openR < 0 || session.isEmpty()
        || fill1k < 0 || order1k < 0 || fill10k < 0 || order10k < 0) {
        std::fprintf(stderr, "a call failed\n");
        return 1;
    }
    std::printf("demo order server %s, best of 5 means of %d calls each:\n", qPrintable(server.program), n);
    std::printf("  ping,        no sessions:          %8.3f ms\n", ping0);
    std::printf("  openSession, no sessions:          %8.3f ms\n", open0);
    std::printf("  openSession while filling:         %8.3f ms (mean over %d)\n", fill, sessions - 10 * n);
    std::printf("  ping,        %5d sessions:       %8.3f ms  ratio %.2f\n", sessions, pingN, pingN / ping0);
    std::printf("  openSession, %5d sessions:       %8.3f ms  ratio %.2f\n", sessions, openN, openN / open0);
    std::printf("  ping,        after a restart:      %8.3f ms  ratio %.2f\n", pingR, pingR / ping0);
    std::printf("  openSession, after a restart:      %8.3f ms  ratio %.2f\n", openR, openR / open0);
    std::printf("  openOrder,    1000 orders:         %8.3f ms\n", order1k);
    std::printf("  openOrder,   10000 orders:         %8.3f ms  ratio %.2f (flat within 2: %s)\n", order10k,
                order10k / order1k, order10k / order1k <= 2.0 ? "yes" : "no");
    if (slowPing < 0)
        std::printf("  ping among 200 slow clients:       no answer\n");
    else
        std::printf("  ping among 200 slow clients:       %8.3f ms  ratio %.0f (within 1 s: %s)\n", slowPing,
                    slowPing / ping0, slowPing < 1000 ? "yes" : "no");
    std::fflush(stdout);
    return benchAccounts(program, accounts) ? 0 : 1;
}
