// Demo order server of the demo lab: answers the order-server operations on 127.0.0.1, and the
// account-service operations on the same port.
//   demo_order_server [--port N] [--data DIR] [--tls-key PEM] [--scenario JSON]
// --port   TCP port on 127.0.0.1 (default 18080); 0: a free port the system chooses, told
//          in the READY line
// --data   folder for uploads, plug-ins to serve (DIR/plugins), the call log, the server's
//          state (orders, sessions and the registered accounts, "accounts.json" and its journal
//          "accounts.log": a server started again on the folder goes on where it stopped) and
//          extra order-history entries
//          ("history.txt", lines "orderID|name|dateTime|status|priceTotal|invoiceNumber|
//          canReorder[|login]"; without a login they are the demo account's), and extra
//          master data ("maindata.txt", lines "store|outletID|name|street|zip|city" in place of
//          the server's stores and "product|productID|description|widthCM|heightCM|cents" after
//          its products, "text|name|content" for a text resource; "&#N;" in a field stands
//          for the character N) (default: a temporary
//          folder removed at exit)
// --tls-key  PEM file with the server's key and certificate: serve https instead of http
// --scenario JSON file scripting answers of the account service (KpDemoOrderServer.h)
// --catalogue  a lab's "productlist.xml": the price list offers its products (default: a few
//          prints and a poster of the server's own)
// It prints "DATA <folder>" and then "READY <port> <scheme>" once it listens, and ends on
// SIGTERM, SIGINT or SIGHUP.
#include "KpDemoOrderServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void requestStop(int)
{
    KpDemoOrderServer::stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int port = 18080;
    QString data;
    QString tlsKey;
    QString scenario;
    QString catalogue;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--port") && hasValue) {
            bool ok = false;
            port = args.at(++i).toInt(&ok);
            if (!ok || port < 0 || port > 65535) {
                std::fprintf(stderr, "demo_order_server: invalid port\n");
                return 2;
            }
        } else if (a == QLatin1String("--data") && hasValue) {
            data = args.at(++i);
        } else if (a == QLatin1String("--tls-key") && hasValue) {
            tlsKey = args.at(++i);
        } else if (a == QLatin1String("--scenario") && hasValue) {
            scenario = args.at(++i);
        } else if (a == QLatin1String("--catalogue") && hasValue) {
            catalogue = args.at(++i);
        } else {
            std::fprintf(stderr, "usage: demo_order_server [--port N] [--data DIR] [--tls-key PEM] [--scenario JSON] [--catalogue XML]\n");
            return 2;
        }
    }
    // Only a folder of its own is removed at the end; a folder given with --data stays.
    std::unique_ptr<QTemporaryDir> temp;
    if (data.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("demo_order_server-XXXXXX")));
        if (!temp->isValid()) {
            std::fprintf(stderr, "demo_order_server: no temporary folder\n");
            return 1;
        }
        data = temp->path();
    }
    if (!QDir().mkpath(data)) {
        std::fprintf(stderr, "demo_order_server: cannot create the data folder\n");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    KpDemoOrderServer server(QDir(data).absolutePath());
    if (!scenario.isEmpty())
        server.setScenarioFile(QFileInfo(scenario).absoluteFilePath());
    if (!catalogue.isEmpty())
        server.setCatalogueFile(QFileInfo(catalogue).absoluteFilePath());
    std::printf("DATA %s\n", QFile::encodeName(server.dataDir()).constData());
    std::fflush(stdout);
    const bool served = server.run(port, tlsKey);
    if (temp)
        temp->remove();
    std::fflush(stdout);
    // Connections still being served end with the process.
    std::_Exit(served ? 0 : 1);
}
