// The refusals of the start-up sequence and a whole scripted start that quits gracefully.

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpLumoraExec.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>
#include <QtCore/QTranslator>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <csignal>

using KpPLUGIN::KpMessageBox;

class TestStartup : public QObject
{
    Q_OBJECT

    QStringList boxes; // main text and informative text of every box shown

    void answer(QMessageBox::StandardButton button)
    {
        boxes.clear();
        KpMessageBox::setAnswerPolicy([this, button](KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(button);
        });
    }
    int boxesWith(const QString& part) const { return boxes.filter(part).size(); }

    // The whole program of the build: the launcher and the host plug-in.
    const QString launcher = QStringLiteral(KP_APP_DIR "/bin/launcher");
    bool programBuilt() const
    {
        return QFileInfo::exists(launcher)
            && QFileInfo::exists(QStringLiteral(KP_APP_DIR "/Plugins/main/libKpLumora.so"));
    }
    // The program with the demo lab, a home of its own, no display and no user to answer.
    static void prepareProgram(QProcess& program, const QTemporaryDir& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KP_SCRIPTED_RUN"), QStringLiteral("1"));
        env.remove(QStringLiteral("KP_INSTALL_ROOT"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
    }

private slots:
    void initTestCase()
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    }
    void cleanup() { KpMessageBox::setAnswerPolicy({}); }

    void qtsOwnButtonsSpeakTheInstallationsLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("close");
        QTest::newRow("English installation") << "en" << "Cancel" << "Close";
        QTest::newRow("German installation") << "de" << "Abbrechen" << "Schließen";
    }

    // The buttons that Qt itself labels (message boxes, dialogs) speak the language of the
    // installation: the build ships Qt's translation for it beside the program's own.
    void qtsOwnButtonsSpeakTheInstallationsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QString, close);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        KpTestSupport::useTestLabConfig(dir.filePath(QStringLiteral("default.xml")),
                                        { { QStringLiteral("qtlanguage"), language },
                                          { QStringLiteral("language"), language } });
        auto untranslated = qScopeGuard([] {
            for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
            QLocale::setDefault(QLocale::c());
            KpApplicationConfig::setInstance(nullptr);
        });
        KpLumoraExec::setUpLanguage();
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Cancel | QMessageBox::Close);
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        QCOMPARE(box.button(QMessageBox::Close)->text().remove(QLatin1Char('&')), close);
    }

    void missingResourceFolderStopsWithStatus1()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        KpTestSupport::useInstallRoot(empty.path());
        answer(QMessageBox::Abort);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("resource folder missing")));
        QCOMPARE(KpLumoraExec::checkResources(), 1);
        QCOMPARE(boxesWith(QStringLiteral("Some program files were not found.")), 1);
        // The whole start stops there too, with the work it began in the background ended.
        answer(QMessageBox::Abort);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("resource folder missing")));
        QCOMPARE(KpLumoraExec::exec(0, nullptr, nullptr), 1);
        QCOMPARE(boxesWith(QStringLiteral("Some program files were not found.")), 1);

        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
        answer(QMessageBox::Abort);
        QCOMPARE(KpLumoraExec::checkResources(), 0);
        QVERIFY(boxes.isEmpty());
    }

    void unwritableDataFolderStopsWithStatus1()
    {
        KpConfig* config = KpConfig::instance();
        QVERIFY(config);
        const QString testfile = config->addConfigPath(QStringLiteral("testfile"));
        QFile::remove(testfile);
        // A folder in the way of the write test (permissions do not stop every user).
        QVERIFY(QDir().mkpath(testfile));
        answer(QMessageBox::Ok);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not writable")));
        QCOMPARE(KpLumoraExec::checkDataFolder(), 1);
        // One box, which names the data folder the program cannot write to and says what to do.
        QCOMPARE(boxes, QStringList{ "This program can not be used form a write-only medium.|<qt>Copy the "
                                     "program to disk or desktop and launch it there.<br><br>The program "
                                     "cannot write to its data folder "
                                     + QDir::cleanPath(config->rootDirectory())
                                     + ". Please make sure that this folder and its drive are not "
                                       "write-protected and that there is free disc space, then start the "
                                       "program again.</qt>" });

        QVERIFY(QDir(testfile).removeRecursively());
        answer(QMessageBox::Ok);
        QCOMPARE(KpLumoraExec::checkDataFolder(), 0);
        QVERIFY(boxes.isEmpty());
    }

    void crashMarkerOfThePreviousStart()
    {
        KpConfig::instance();
        const QString marker = KpPlatformIndependent::startupfile();
        QFile::remove(marker);

        // A clean previous start: no reset offered, the marker is set for this start.
        answer(QMessageBox::Ok);
        KpLumoraExec::checkPreviousStart();
        QCOMPARE(boxesWith(QStringLiteral("crashed")), 0);
        QVERIFY(QFile::exists(marker));

        // The marker is still there: the last start crashed; the user keeps the data.
        answer(QMessageBox::Cancel);
        KpLumoraExec::checkPreviousStart();
        QCOMPARE(boxesWith(QStringLiteral("The last launch of the application crashed")), 1);
        QVERIFY(QFile::exists(marker));
        QVERIFY(QDir(KpConfig::instance()->rootDirectory()).exists());

        KpPlatformIndependent::removeStartupCrash();
        QVERIFY(!QFile::exists(marker));
    }

    // The whole program: start with the demo lab, run "-C quit", quit gracefully, status 0.
    void scriptedStartQuitsWithStatus0()
    {
        if (!programBuilt())
            QSKIP("the program is not built");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess program;
        prepareProgram(program, home);
        program.start(launcher, { QStringLiteral("-C"), QStringLiteral("quit") });
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(120000);
        if (!ended)
            program.kill();
        QVERIFY2(ended, program.readAll().constData());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    // The whole program in server mode ("-d port"): the loaded plug-in answers a core-API
    // call, so the SOAP runtime is there when the server starts.
    void serverModeAnswersTheCoreApi()
    {
        const QString client = QStringLiteral(KP_APP_DIR "/bin/coreapi_client");
        if (!programBuilt() || !QFileInfo::exists(client))
            QSKIP("the program is not built");
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString port = QString::number(probe.serverPort());
        probe.close();

        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcess program;
        prepareProgram(program, home);
        // The program starts with the default action for SIGPIPE, as from a desktop launcher:
        // this test process ignores the signal (Qt Network does so on its first write), and an
        // ignored signal would pass on to the program through the exec.
        program.setChildProcessModifier([] { std::signal(SIGPIPE, SIG_DFL); });
        program.start(launcher, { QStringLiteral("-d"), port });
        QVERIFY(program.waitForStarted());
        auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(10000);
        });

        QByteArray answer;
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            QProcess call;
            call.start(client, { QStringLiteral("--port"), port, QStringLiteral("ping"),
                                 QStringLiteral("41") });
            QVERIFY(call.waitForFinished(30000));
            if (call.exitCode() == 0) {
                answer = call.readAllStandardOutput();
                break;
            }
            QTest::qWait(200);
        }
        QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
        QCOMPARE(answer.trimmed(), QByteArray("42"));

        // The running program ignores SIGPIPE: a write to a connection whose other end has gone
        // (an order server that died during an upload over TLS, a core-API client that hung
        // up) fails that write instead of ending the program.
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        QVERIFY(status.open(QIODevice::ReadOnly));
        bool found = false;
        quint64 ignored = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigIgn:"))
                ignored = line.mid(7).trimmed().toULongLong(&found, 16);
        }
        QVERIFY(found);
        QVERIFY2(ignored & (quint64(1) << (SIGPIPE - 1)), QByteArray::number(ignored, 16).constData());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
