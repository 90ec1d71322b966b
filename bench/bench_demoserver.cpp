// The demo order server under load: the cost of a ping and of openSession with no sessions
// (the baseline) and with 10,000 sessions open, also after the server was started again on
// its folder; the cost of openOrder in one session with 1,000 orders made (the baseline) and
// with 10,000; and the time of a ping while 200 clients send half a request and then one byte
// now and then.  Prints each figure and its ratio to the baseline of the same run (ping and
// openSession expected flat: at most 1.5; openOrder within 2; the ping among slow clients
// within 1 s).
//
//   bench_demoserver [sessions] [server program]

#include "KpSoapCompat.h"
#include "varnH.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdio>
#include <memory>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sessions = argc > 1 ? qMax(2000, atoi(argv[1])) : 10000;
    QTemporaryDir data;
    Server server;
    server.program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KP_DEMO_SERVER);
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
    return 0;
}
