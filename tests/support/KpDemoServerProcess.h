#ifndef KPDEMOSERVERPROCESS_H
#define KPDEMOSERVERPROCESS_H

// The demo order server as a child process on a free loopback port; killed when the object
// goes.  KP_DEMO_SERVER is the path of its executable.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class KpDemoServerProcess
{
public:
    static int freePort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        return probe.serverPort();
    }

    // A self-signed certificate for 127.0.0.1 and localhost in the folder: the certificate
    // ("server.crt", the CA a client must trust) and the key with the certificate ("server.pem",
    // for --tls-key).  False when the openssl command is missing or fails.
    static bool makeCertificate(const QString &folder, QString *pem, QString *certificate)
    {
        const QString key = folder + QStringLiteral("/server.key");
        *certificate = folder + QStringLiteral("/server.crt");
        *pem = folder + QStringLiteral("/server.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                        QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), *certificate });
        if (!openssl.waitForStarted(10000) || !openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        QFile k(key), c(*certificate), out(*pem);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return false;
        const QByteArray both = k.readAll() + c.readAll();
        return out.write(both) == both.size();
    }

    // Starts the server with the data folder (none: a temporary folder of its own) and waits
    // for its "READY" line.
    bool start(const QString &dataDir, const QStringList &extra = QStringList(),
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        // The server chooses a free port itself and tells it: a port probed here could be
        // taken by another program before the server binds it.
        port = 0;
        QStringList args{ QStringLiteral("--port"), QStringLiteral("0") };
        if (!dataDir.isEmpty())
            args << QStringLiteral("--data") << dataDir;
        process.setProgram(QStringLiteral(KP_DEMO_SERVER));
        process.setArguments(args + extra);
        process.setProcessEnvironment(environment);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        if (!waitUntilReady())
            return false;
        const int at = output.indexOf("READY ");
        port = output.mid(at + 6, output.indexOf(' ', at + 6) - at - 6).toInt();
        // A restart listens on the same port again.
        args[1] = QString::number(port);
        restartArguments = args + extra;
        return port > 0;
    }
    // Starts the server again on its port and data folder (after it ended or is killed now);
    // a server started with a data folder of its own goes on where it stopped.
    bool restart()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        const QString data = dataFolder();
        output.clear();
        QStringList args = restartArguments.isEmpty() ? process.arguments() : restartArguments;
        if (!args.contains(QStringLiteral("--data")))
            args << QStringLiteral("--data") << data;
        process.setArguments(args);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        return waitUntilReady();
    }
    // Reads the server's output up to its whole "READY <port> <scheme>" line.
    bool waitUntilReady()
    {
        for (;;) {
            const int at = output.indexOf("READY");
            if (at >= 0 && output.indexOf('\n', at) > at)
                return true;
            if (!process.waitForReadyRead(10000))
                return false;
            output += process.readAllStandardOutput();
        }
    }
    // The data folder the server announced.
    QString dataFolder() const
    {
        const int at = output.indexOf("DATA ");
        return at < 0 ? QString() : QString::fromLocal8Bit(output.mid(at + 5, output.indexOf('\n', at) - at - 5));
    }
    // Replaces the scenario file the server reads before every call (see KpDemoScenario).
    bool setScenario(const QString &rules) const
    {
        QFile f(QDir(dataFolder()).filePath(QStringLiteral("scenario.txt")));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(rules.toUtf8()) == rules.toUtf8().size();
    }
    // The operations called so far, in order ("GET <path>" for file downloads).
    QStringList calls() const
    {
        QFile f(QDir(dataFolder()).filePath(QStringLiteral("calls.log")));
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Forgets the calls logged so far.
    void clearCalls() const { QFile::remove(QDir(dataFolder()).filePath(QStringLiteral("calls.log"))); }
    // Ends the server as "make run" does (SIGTERM); true when it ended by itself.
    bool terminate()
    {
        process.terminate();
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit;
    }
    ~KpDemoServerProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QByteArray endpoint(const char *scheme = "http") const
    {
        return QByteArray(scheme) + "://127.0.0.1:" + QByteArray::number(port) + "/cgi-bin/SOAPqlm";
    }

    QProcess process;
    QByteArray output;
    int port = 0;
    // The arguments of a restart: the first start's, with the port it was given.
    QStringList restartArguments;
};

#endif // KPDEMOSERVERPROCESS_H
