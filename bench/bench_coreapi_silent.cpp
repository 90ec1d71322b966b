// The core API with silent clients: the time of one ping over loopback with no other client
// (the baseline), and with 20 connections open that send nothing, and how many times the
// event loop ran meanwhile (the window repaints only when it runs).  Prints both times and
// their ratio; the ping with silent clients is expected within 1 s.
//
//   bench_coreapi_silent [silent connections]

#include "KpCoreAPI.h"
#include "KpDemoServerProcess.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include "coreapiH.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>
#include <vector>

extern SOAP_NMAC struct Namespace coreapi_namespaces[];

namespace {

// One ping from a worker thread while the event loop runs; the seconds until the answer and
// the event-loop turns (timer ticks of 10 ms) meanwhile.
double timedPing(int port, int& ticks)
{
    QFuture<bool> future = QtConcurrent::run([port]() {
        const std::string ep = "http://127.0.0.1:" + std::to_string(port) + "/COREAPIServer";
        struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
        soap_set_namespaces(soap, coreapi_namespaces);
        coreapi::coreapi__pingResponse r;
        const bool ok = coreapi::soap_call_coreapi__ping(soap, ep.c_str(), nullptr, 41, r) == SOAP_OK
                        && r.numberPlusOne == 42;
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        return ok;
    });
    ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10);
    QElapsedTimer timer;
    timer.start();
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return future.result() ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int silent = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("bench-coreapi-silent")));
    KpTR::setSourceLanguage(QStringLiteral("en"));
    std::freopen("/dev/null", "w", stderr);

    const int port = KpDemoServerProcess::freePort();
    if (!KpCoreAPI::instance()->serve(port))
        return 1;

    int baseTicks = 0;
    double base = 1e30;
    for (int i = 0; i < 5; ++i)
        base = qMin(base, timedPing(port, baseTicks));

    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < silent; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        clients.back()->waitForConnected(2000);
    }
    int ticks = 0;
    const double loaded = timedPing(port, ticks);
    if (base < 0 || loaded < 0)
        return 1;
    std::printf("ping over loopback, alone:                   %9.4f s\n", base);
    std::printf("ping with %3d silent connections open:        %9.4f s (event loop ran %d times)\n", silent,
                loaded, ticks);
    std::printf("ratio with silent clients / alone (time): %.1f; answered within 1 s: %s\n", loaded / base,
                loaded < 1.0 ? "yes" : "no");
    return 0;
}
