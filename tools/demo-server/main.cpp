// Demo order server of the demo lab: answers the order-server operations on 127.0.0.1.
//   demo_order_server [--port N] [--data DIR] [--tls-key PEM]
// --port   TCP port on 127.0.0.1 (default 18080)
// --data   folder for uploads, plug-ins to serve (DIR/plugins) and the call log (default: a
//          temporary folder removed at exit)
// --tls-key  PEM file with the server's key and certificate: serve https instead of http
#include "KpDemoOrderServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int port = 18080;
    QString data;
    QString tlsKey;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--port") && hasValue) {
            bool ok = false;
            port = args.at(++i).toInt(&ok);
            if (!ok || port <= 0 || port > 65535) {
                std::fprintf(stderr, "demo_order_server: invalid port\n");
                return 2;
            }
        } else if (a == QLatin1String("--data") && hasValue) {
            data = args.at(++i);
        } else if (a == QLatin1String("--tls-key") && hasValue) {
            tlsKey = args.at(++i);
        } else {
            std::fprintf(stderr, "usage: demo_order_server [--port N] [--data DIR] [--tls-key PEM]\n");
            return 2;
        }
    }
    QTemporaryDir temp;
    if (data.isEmpty()) {
        if (!temp.isValid()) {
            std::fprintf(stderr, "demo_order_server: no temporary folder\n");
            return 1;
        }
        data = temp.path();
    }
    if (!QDir().mkpath(data)) {
        std::fprintf(stderr, "demo_order_server: cannot create the data folder\n");
        return 1;
    }
    KpDemoOrderServer server(QDir(data).absolutePath());
    return server.run(port, tlsKey) ? 0 : 1;
}
