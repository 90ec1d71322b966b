// scripts/run-demo on a stand-in application folder: the program it starts reports the order
// server address of the configuration it reads, the demo server it starts reports its
// arguments.  The port chosen with KP_DEMO_PORT reaches the program in every mode, and
// KP_DEMO_DATA gives the server a data folder that stays.
#include <QtTest/QtTest>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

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
    // status.
    QString run(const QProcessEnvironment& extra, int* status)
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
        // The demo order server: its arguments.
        QVERIFY(writeScript(app() + QStringLiteral("/bin/demo_order_server"),
                            "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/../server-args\"\n"));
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
};

QTEST_GUILESS_MAIN(TestRunDemoScript)
#include "tst_rundemo.moc"
