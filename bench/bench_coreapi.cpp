// The core API's round trips against the bare SOAP runtime: N ping calls and N page-variant
// queries to the program's core-API server (each connection read and answered by a thread of
// the server, the page-variant query too, which reads the catalogue under its lock),
// and N calls of a one-operation echo service served by a plain gSOAP loop in its own thread,
// all over loopback with one connection per call.  The three run in turn in each round, so
// that load on the machine meets them alike; prints the median rates and the medians of the
// rounds' two time ratios (core API / echo), each expected to be at most 2.
//
//   bench_coreapi [calls] [rounds]     (default 1000 calls, 41 rounds: single rounds on a busy
//   machine range from about 1 to 3, so the median needs many of them to be steady)

#include "KpCoreAPI.h"
#include "KpDemoServerProcess.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include "coreapiH.h"
#include "echoH.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

extern SOAP_NMAC struct Namespace coreapi_namespaces[];
extern SOAP_NMAC struct Namespace echo_namespaces[];

namespace {

const char* const kCatalogue = R"(<content lastchange="2024-05-02">
 <product><productID>101</productID><type>image</type><isPurchasable>1</isPurchasable><sort>10</sort>
  <description>9x13</description><prices><price><quantity>0</quantity><amount>30</amount></price></prices></product>
 <product><productID>301</productID><type>image</type><isPurchasable>1</isPurchasable><sort>30</sort>
  <description>Book</description><prices><price><quantity>0</quantity><amount>1995</amount></price></prices>
  <properties><property><name>pages</name><value>24</value><isGlobal>0</isGlobal><isMutable>1</isMutable>
   <internalName>pages</internalName><sort>1</sort></property></properties></product>
 <product><productID>302</productID><type>image</type><isPurchasable>1</isPurchasable><sort>30</sort>
  <description>Book</description><prices><price><quantity>0</quantity><amount>2495</amount></price></prices>
  <properties><property><name>pages</name><value>36</value><isGlobal>0</isGlobal><isMutable>1</isMutable>
   <internalName>pages</internalName><sort>1</sort></property></properties></product>
</content>)";

// The bare runtime: accept, serve, clean up, calls times.
void echoServer(int port, int calls)
{
    struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
    soap_set_namespaces(soap, echo_namespaces);
    if (!soap_valid_socket(soap_bind(soap, "127.0.0.1", port, 100))) {
        soap_print_fault(soap, stderr);
        soap_free(soap);
        return;
    }
    for (int i = 0; i < calls; ++i) {
        if (!soap_valid_socket(soap_accept(soap)))
            break;
        echo::echo_serve(soap);
        soap_destroy(soap);
        soap_end(soap);
    }
    soap_done(soap);
    soap_free(soap);
}

double echoCalls(int port, int calls)
{
    const std::string ep = "http://127.0.0.1:" + std::to_string(port) + "/EchoServer";
    struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
    soap_set_namespaces(soap, echo_namespaces);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i) {
        echo::echo__pingResponse r;
        if (echo::soap_call_echo__ping(soap, ep.c_str(), nullptr, i, r) != SOAP_OK || r.numberPlusOne != i + 1) {
            soap_print_fault(soap, stderr);
            return -1;
        }
        soap_end(soap);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    soap_free(soap);
    return seconds;
}

// Calls the core API from a worker thread while the event loop serves; answers the seconds.
double coreCalls(int port, int calls, bool variants)
{
    QFuture<double> future = QtConcurrent::run([port, calls, variants]() {
        const std::string ep = "http://127.0.0.1:" + std::to_string(port) + "/COREAPIServer";
        struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
        soap_set_namespaces(soap, coreapi_namespaces);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            bool ok = false;
            if (variants) {
                coreapi::coreapi__getProductIDsForPagesVariationResponse r;
                ok = coreapi::soap_call_coreapi__getProductIDsForPagesVariation(soap, ep.c_str(), nullptr, 301, r)
                         == SOAP_OK
                     && r.products && r.products->__sizeitem == 2;
            } else {
                coreapi::coreapi__pingResponse r;
                ok = coreapi::soap_call_coreapi__ping(soap, ep.c_str(), nullptr, i, r) == SOAP_OK
                     && r.numberPlusOne == i + 1;
            }
            if (!ok) {
                soap_print_fault(soap, stderr);
                return -1.0;
            }
            soap_end(soap);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        soap_free(soap);
        return seconds;
    });
    QFutureWatcher<double> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<double>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int calls = argc > 1 ? qMax(10, atoi(argv[1])) : 1000;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("bench-coreapi")));
    KpTR::setSourceLanguage(QStringLiteral("en"));
    if (!KpTestSupport::readCatalogue(QString::fromUtf8(kCatalogue)))
        return 1;
    // The bodies write each call's name to standard error: not timed here.
    std::freopen("/dev/null", "w", stderr);

    const int corePort = KpDemoServerProcess::freePort();
    if (!KpCoreAPI::instance()->serve(corePort))
        return 1;

    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 41;
    // One round to warm up (first connections, first catalogue reads), not counted.
    std::vector<double> echoes, pings, variants, pingRatios, variantRatios;
    for (int round = 0; round <= rounds; ++round) {
        const int echoPort = KpDemoServerProcess::freePort();
        std::thread server(echoServer, echoPort, calls);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double e = echoCalls(echoPort, calls);
        server.join();
        const double p = coreCalls(corePort, calls, false);
        const double v = coreCalls(corePort, calls, true);
        if (e < 0 || p < 0 || v < 0)
            return 1;
        if (round == 0)
            continue;
        echoes.push_back(e);
        pings.push_back(p);
        variants.push_back(v);
        pingRatios.push_back(p / e);
        variantRatios.push_back(v / e);
    }
    const auto range = [](const std::vector<double>& v) {
        return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    const double pingRatio = median(pingRatios);
    const double variantRatio = median(variantRatios);
    std::printf("%d calls over loopback, one connection each (median of %d rounds after one to warm up):\n", calls,
                rounds);
    std::printf("  bare runtime, echo ping:                 %8.0f calls/s\n", calls / median(echoes));
    std::printf("  core API, ping:                          %8.0f calls/s\n", calls / median(pings));
    std::printf("  core API, getProductIDsForPagesVariation:%8.0f calls/s\n", calls / median(variants));
    std::printf("ratio core-API ping / echo ping (time): %.2f, rounds %.2f to %.2f (at most 2 expected)\n", pingRatio,
                range(pingRatios).first, range(pingRatios).second);
    std::printf("ratio page variants / echo ping (time): %.2f, rounds %.2f to %.2f (at most 2 expected)\n",
                variantRatio, range(variantRatios).first, range(variantRatios).second);
    return 0;
}
