// The whole start-up inside this process: a restart asked for while the event loop runs is
// started only after the loop has returned, once, with "-restart"; quit handlers that go
// away are never told.

#include "KpLumoraExec.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpQuitHandler.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

namespace {

class PlainHandler : public KpQuitHandler
{
public:
    PlainHandler(QStringList* log, const QString& name) : log(log), name(name) {}
    void onQuit() override
    {
        log->append(name);
        if (victim) {
            delete victim; // goes away while the list is being walked
            victim = nullptr;
        }
    }
    QStringList* log;
    QString name;
    PlainHandler* victim = nullptr;
};

} // namespace

class TestRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    }

    void handlersThatGoAwayLeaveTheList()
    {
        QStringList log;
        const int before = KpMainWindow::quitHandlerCount();
        auto* first = new PlainHandler(&log, QStringLiteral("first"));
        auto* gone = new PlainHandler(&log, QStringLiteral("gone"));
        auto* later = new PlainHandler(&log, QStringLiteral("later"));
        auto* last = new PlainHandler(&log, QStringLiteral("last"));
        KpMainWindow::notifyQuit(first);
        KpMainWindow::notifyQuit(gone);
        KpMainWindow::notifyQuit(later);
        KpMainWindow::notifyQuit(last);
        QCOMPARE(KpMainWindow::quitHandlerCount(), before + 4);

        // Destroyed without a word: off the list.
        delete gone;
        QCOMPARE(KpMainWindow::quitHandlerCount(), before + 3);

        // An earlier handler destroys a later one while the list is walked.
        first->victim = later;
        KpMainWindow window;
        window.walkQuitList();
        QCOMPARE(log, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
        QCOMPARE(KpMainWindow::quitHandlerCount(), before + 2);

        delete first;
        delete last;
        QCOMPARE(KpMainWindow::quitHandlerCount(), before);
    }

    // The start-up runs to the event loop; the main window asks for a restart from the loop.
    void restartStartsAfterTheEventLoop()
    {
        qputenv("KP_SCRIPTED_RUN", "1");
        KpPLUGIN::KpMessageBox::setAnswerPolicy(
            [](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* { return box->defaultButton(); });

        QList<QPair<QString, QStringList>> started;
        bool loopHadEnded = false;
        bool loopWasRunning = false;
        KpMainWindow::resetRestartRequest();
        KpMainWindow::setProcessStarter(
            [&](const QString& program, const QStringList& arguments) {
                // Started only once the event loop is over.
                loopHadEnded = QThread::currentThread()->loopLevel() == 0;
                started.append({program, arguments});
                return true;
            });

        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!mainApplicationWindow || QThread::currentThread()->loopLevel() < 1)
                return;
            poll.stop();
            loopWasRunning = true;
            QVERIFY(started.isEmpty());
            mainApplicationWindow->quitAppAndRestart();
            // Asked for, not started: the loop has not returned yet.
            QVERIFY(KpMainWindow::restartRequested());
            QVERIFY(started.isEmpty());
        });
        poll.start();
        // A safety net: the loop ends even when the window never came up.
        QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(3); });

        const int rc = KpLumoraExec::exec(0, nullptr, nullptr);
        QVERIFY(loopWasRunning);
        QCOMPARE(rc, 0);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first, QCoreApplication::applicationFilePath());
        QCOMPARE(started.first().second, QStringList{QStringLiteral("-restart")});
        QVERIFY(loopHadEnded);

        // Asked again (the end of the application object does so): nothing more is started.
        QVERIFY(!KpMainWindow::runRequestedRestart());
        QCOMPARE(started.size(), 1);

        KpMainWindow::setProcessStarter({});
        KpMainWindow::resetRestartRequest();
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    }
};

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
