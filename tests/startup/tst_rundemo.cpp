// scripts/run-demo on a stand-in application folder: the program it starts reports the order
// server address of the configuration it reads, the demo server it starts reports its
// arguments.  The port chosen with KP_DEMO_PORT reaches the program in every mode, and
// KP_DEMO_DATA gives the server a data folder that stays.  The program starts only once the
// server listens: a server that cannot take the port stops the run with a message.
#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>

#include "KpDemoServerProcess.h"

namespace {

bool writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestRunDemoScript : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString app() const { return dir.filePath(QStringLiteral("build/app")); }

    // Runs the script on the stand-in build folder; the program's output and the script's
    // status (and its error output).
    QString run(const QProcessEnvironment& extra, int* status, QString* errors = nullptr)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& key : { QStringLiteral("KP_DEMO_PORT"), QStringLiteral("KP_DEMO_DATA"),
                                    QStringLiteral("KP_DEMO_WIZARDS"), QStringLiteral("KP_INSTALL_ROOT") })
            environment.remove(key);
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
        environment.insert(extra);
        QProcess script;
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral("bash"), { QStringLiteral(KP_SOURCE_DIR "/scripts/run-demo"),
                                               dir.filePath(QStringLiteral("build")) });
        if (!script.waitForFinished(60000))
            return QString();
        *status = script.exitCode();
        if (errors)
            *errors = QString::fromUtf8(script.readAllStandardError());
        return QString::fromUtf8(script.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(app() + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(app() + QStringLiteral("/Plugins/main")));
        QVERIFY(QDir().mkpath(app() + QStringLiteral("/Resources/config")));
        QVERIFY(QDir().mkpath(app() + QStringLiteral("/Resources/demo-tls")));
        QVERIFY(QFile::copy(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"),
                            app() + QStringLiteral("/Resources/config/default.xml")));
        for (const char* name : { "/Plugins/main/libKpLumora.so", "/Resources/demo-tls/ca.pem",
                                  "/Resources/demo-tls/server.pem" })
            QVERIFY(writeScript(app() + QLatin1String(name), "x\n"));
        // The program: the order server address and whether the configuration has wizards.
        QVERIFY(writeScript(app() + QStringLiteral("/bin/launcher"),
                            "#!/bin/sh\n"
                            "root=${KP_INSTALL_ROOT:-$(dirname \"$0\")/..}\n"
                            // Restarting itself as the program does: a detached copy with
                            // "-restart" that reads its configuration a moment later.
                            "if [ -n \"$KP_TEST_RESTART\" ]; then\n"
                            "  if [ \"$1\" = -restart ]; then\n"
                            "    sleep 2\n"
                            "    if [ -f \"$root/Resources/config/default.xml\" ]; then r=found; else r=missing; fi\n"
                            "    echo $r > \"$KP_TEST_RESTART\"\n"
                            "  else\n"
                            "    setsid \"$0\" -restart </dev/null >/dev/null 2>&1 &\n"
                            "  fi\n"
                            "  exit 0\n"
                            "fi\n"
                            "grep -o '<varnserviceurl_https>[^<]*' \"$root/Resources/config/default.xml\"\n"
                            "grep -c '<wizard ' \"$root/Resources/config/default.xml\" || true\n"));
        // The demo order server: its arguments; then it listens as the real one says it does,
        // or, with KP_TEST_SERVER "taken", fails to bind its port as the real one does.
        QVERIFY(writeScript(app() + QStringLiteral("/bin/demo_order_server"), standInServer()));
    }

    static QByteArray standInServer()
    {
        return "#!/bin/sh\n"
               "echo \"$@\" > \"$(dirname \"$0\")/../server-args\"\n"
               "if [ \"$KP_TEST_SERVER\" = taken ]; then\n"
               "  echo 'Error -1 fault is internal [no subcode]' >&2\n"
               "  echo '\"Could not bind to host\"' >&2\n"
               "  exit 1\n"
               "fi\n"
               "echo DATA /tmp/x\n"
               "echo READY 18080 https\n"
               "exec sleep 30\n";
    }

    void portReachesTheProgram_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("wizards");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("wizardCount");
        QTest::newRow("default port") << QString() << QString() << "https://127.0.0.1:18080/VARNServer" << "3";
        QTest::newRow("other port, configured wizards")
            << "18113" << QString() << "https://127.0.0.1:18113/VARNServer" << "3";
        QTest::newRow("other port, classic wizards")
            << "18113" << "classic" << "https://127.0.0.1:18113/VARNServer" << "0";
    }
    void portReachesTheProgram()
    {
        QFETCH(QString, port);
        QFETCH(QString, wizards);
        QFETCH(QString, address);
        QFETCH(QString, wizardCount);
        QProcessEnvironment extra;
        if (!port.isEmpty())
            extra.insert(QStringLiteral("KP_DEMO_PORT"), port);
        if (!wizards.isEmpty())
            extra.insert(QStringLiteral("KP_DEMO_WIZARDS"), wizards);
        int status = -1;
        const QStringList lines = run(extra, &status).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(status, 0);
        QCOMPARE(lines, QStringList({ QStringLiteral("<varnserviceurl_https>") + address, wizardCount }));
        QTRY_VERIFY(readText(app() + QStringLiteral("/server-args"))
                        .startsWith(QStringLiteral("--port %1 ").arg(port.isEmpty() ? QStringLiteral("18080") : port)));
        QFile::remove(app() + QStringLiteral("/server-args"));
    }

    // The program restarts itself (a new data folder): the script keeps the configuration it
    // made for the port until the restarted program has ended.
    void restartedProgramFindsItsConfiguration()
    {
        const QString report = dir.filePath(QStringLiteral("restart-report"));
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("KP_DEMO_PORT"), QStringLiteral("18113"));
        extra.insert(QStringLiteral("KP_TEST_RESTART"), report);
        int status = -1;
        QElapsedTimer clock;
        clock.start();
        run(extra, &status);
        QCOMPARE(status, 0);
        QTRY_VERIFY(QFileInfo::exists(report));
        QCOMPARE(readText(report), QStringLiteral("found\n"));
        // The script returned only once the restarted program had ended.
        QVERIFY(clock.elapsed() >= 2000);
        QFile::remove(app() + QStringLiteral("/server-args"));
    }

    void dataFolderIsKept()
    {
        const QString data = dir.filePath(QStringLiteral("server data"));
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("KP_DEMO_DATA"), data);
        int status = -1;
        run(extra, &status);
        QCOMPARE(status, 0);
        QTRY_VERIFY(readText(app() + QStringLiteral("/server-args")).endsWith(QStringLiteral(" --data %1\n").arg(data)));
        QVERIFY(QFileInfo(data).isDir());
        QFile::remove(app() + QStringLiteral("/server-args"));
    }

    // Another program listens on the port: the script stops with a message instead of
    // starting the program against it.  Once with the stand-in, once with the real server.
    void serverThatCannotListenStopsTheRun_data()
    {
        QTest::addColumn<bool>("realServer");
        QTest::addColumn<bool>("portTaken");
        QTest::newRow("stand-in server, port taken") << false << true;
        QTest::newRow("real server, port taken") << true << true;
        QTest::newRow("real server, port free") << true << false;
    }
    void serverThatCannotListenStopsTheRun()
    {
        QFETCH(bool, realServer);
        QFETCH(bool, portTaken);
        const QString server = app() + QStringLiteral("/bin/demo_order_server");
        const QString tls = app() + QStringLiteral("/Resources/demo-tls");
        if (realServer) {
            QString pem, certificate;
            QVERIFY(KpDemoServerProcess::makeCertificate(tls, &pem, &certificate));
            QVERIFY(QFile::remove(tls + QStringLiteral("/ca.pem")));
            QVERIFY(QFile::copy(certificate, tls + QStringLiteral("/ca.pem")));
            QVERIFY(QFile::remove(server));
            QVERIFY(QFile::link(QStringLiteral(KP_DEMO_SERVER), server));
        }
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(other.serverPort());
        if (!portTaken)
            other.close();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("KP_DEMO_PORT"), port);
        if (portTaken)
            extra.insert(QStringLiteral("KP_TEST_SERVER"), QStringLiteral("taken"));
        int status = -1;
        QString errors;
        const QString output = run(extra, &status, &errors);
        if (realServer) {
            QVERIFY(QFile::remove(server));
            QVERIFY(writeScript(server, standInServer()));
        }
        if (portTaken) {
            QCOMPARE(status, 1);
            // The program did not start.
            QCOMPARE(output, QString());
            QVERIFY2(errors.contains(QStringLiteral(
                         "run-demo: the demo order server did not start on 127.0.0.1:%1; another program "
                         "may be listening there. Stop it or choose a free port with KP_DEMO_PORT.\n")
                                         .arg(port)),
                     qPrintable(errors));
        } else {
            QCOMPARE(status, 0);
            QCOMPARE(output.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                     QStringList({ QStringLiteral("<varnserviceurl_https>https://127.0.0.1:%1/VARNServer").arg(port),
                                   QStringLiteral("3") }));
            QVERIFY2(errors.contains(QStringLiteral("READY %1 https").arg(port)), qPrintable(errors));
        }
        QFile::remove(app() + QStringLiteral("/server-args"));
    }
};

QTEST_GUILESS_MAIN(TestRunDemoScript)
#include "tst_rundemo.moc"
