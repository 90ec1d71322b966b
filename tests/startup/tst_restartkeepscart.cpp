// Every way the program restarts itself (or ends after failed order files) keeps the cart, in
// every edition: the current-cart file is still there and the next run reads its lines.  Only
// a regular quit empties the cart, and only in the editions that say so (10002, 10004).  Each
// road runs inside the application's event loop, as in the program, where quitting closes the
// main window too.  The roads of a start-up command run the whole start as the launcher runs
// it, with that command line: the order command of a restarted program fails again, or the
// data folder is changed from "-C preferences"; that start ends there, and a later start is
// quit regularly.

#include "KpAbstractOrder.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpLumoraExec.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpNetworkingVARN.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpPlatformIndependent.h"
#include "KpPreferencesScreen.h"
#include "KpRestarter.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpWizardOrderCD.h"
#include "KpWizardOrderNet.h"
#include "StartupWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <functional>
#include <memory>

namespace {

// The preferences dialog with the folder the customer picks in its folder dialog.
class PreferencesWithFolder : public KpPreferencesScreen
{
public:
    PreferencesWithFolder(QWidget* parent, const QString& folder)
        : KpPreferencesScreen(parent), folder(folder)
    {
    }

protected:
    QString askForFolder() override { return folder; }

private:
    QString folder;
};

QString currentCartFile()
{
    return QDir(KpConfig::instance()->orderDirectory())
        .absoluteFilePath(KpAbstractOrder::currentOrderName());
}

QStringList productsOf(const KpOrder* cart)
{
    QStringList products;
    for (const KpOrderItem* line : cart->orderItems())
        products << line->productID();
    return products;
}

// The visible top-level window of that class, or null.
template <class Window>
Window* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// One start of the program as the launcher makes it, with this command line, in this process:
// the start-up sequence with its event loop.  `step` is called every 50 ms while the start
// runs, inside whatever loop runs (a wizard's too).  When the start has not ended after 15
// seconds, the windows still open are named in `stranded`, closed, and the loop is ended
// with 3.  The main window and the factory of the start are taken down afterwards.
int startAsTheLauncher(const QStringList& commandLine, const std::function<void()>& step,
                       QStringList* stranded)
{
    // A new process prepares the folders of its data folder (a country reset before removed
    // the country's copied data).  A start that broke off in an earlier row would offer the
    // reset of all data.
    KpConfig::instance()->installDirs();
    QFile::remove(KpPlatformIndependent::startupfile());
    KpModeFactory::resetClassData();
    // A new process begins with an empty cart, which its start reads from the data folder.
    KpTestSupport::freshCart();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, step);
    poll.start();
    QTimer safetyNet;
    safetyNet.setInterval(15000);
    QObject::connect(&safetyNet, &QTimer::timeout, [stranded] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || widget == mainApplicationWindow)
                continue;
            *stranded << QString::fromLatin1(widget->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                dialog->reject();
            else
                widget->close();
        }
        QCoreApplication::exit(3);
    });
    safetyNet.start();
    const int rc = KpLumoraExec::exec(QStringList{QCoreApplication::applicationFilePath()} + commandLine);
    poll.stop();
    safetyNet.stop();
    delete mainApplicationWindow;
    mainApplicationWindow = nullptr;
    KpModeFactory::resetClassData();
    delete myFactory;
    myFactory = nullptr;
    return rc;
}

} // namespace

class TestRestartKeepsCart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRoadInEveryEdition_data();
    void everyRoadInEveryEdition();

private:
    KpDemoServerProcess server;
    QString dataRoot;
};

void TestRestartKeepsCart::initTestCase()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    // The demo lab's installation: its catalogue, its wizards, its texts.
    KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    // The online wizard aborts the failed order at the demo order server.
    QVERIFY(server.start(QString()));
    dataRoot = KpConfig::instance()->rootDirectory();
    KpRestarter::setStarter({});
    KpRestarter::setQuitter({});
}

void TestRestartKeepsCart::cleanupTestCase()
{
    KpMainWindow::resetRestartRequest();
    KpMainWindow::setProcessStarter({});
}

void TestRestartKeepsCart::everyRoadInEveryEdition_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("answer");      // the button the customer clicks in the road's box
    QTest::addColumn<QString>("box");         // the text of that box
    QTest::addColumn<QStringList>("restart"); // the next run's arguments; none: no restart
    QTest::addColumn<bool>("kept");           // the cart is there for the next run
    // Start-up roads only: the cart is still there after a later start is quit regularly.
    QTest::addColumn<bool>("keptAfterQuit");

    const QString failure = QStringLiteral("Error while Ordering.");
    const QStringList online{QStringLiteral("-C"), QStringLiteral("orderinternet")};
    const QStringList cd{QStringLiteral("-C"), QStringLiteral("ordercd")};
    const QStringList plain{QStringLiteral("-restart")};
    for (const char* edition : {"-1", "10000", "10001", "10002", "10003", "10004", "10005"}) {
        const bool emptiesOnQuit = qstrcmp(edition, "10002") == 0 || qstrcmp(edition, "10004") == 0;
        QTest::addRow("%s, online order failed, Try to reorder", edition)
            << edition << "online" << "Try to reorder" << failure << online << true << true;
        QTest::addRow("%s, online order failed, Close Application", edition)
            << edition << "online" << "Close Application" << failure << QStringList() << true << true;
        QTest::addRow("%s, CD order failed, Try to reorder", edition)
            << edition << "cd" << "Try to reorder" << failure << cd << true << true;
        QTest::addRow("%s, CD order failed, Close Application", edition)
            << edition << "cd" << "Close Application" << failure << QStringList() << true << true;
        QTest::addRow("%s, new data folder", edition)
            << edition << "folder" << "Change data directory, then close program"
            << "Change data directory." << plain << true << true;
        QTest::addRow("%s, country reset", edition)
            << edition << "country" << "Reset country selection and restart"
            << "Reset country selection." << plain << true << true;
        QTest::addRow("%s, regular quit", edition)
            << edition << "quit" << QString() << QString() << QStringList() << !emptiesOnQuit << !emptiesOnQuit;
        // The restarted program runs its order command ("-C orderinternet", "-C ordercd")
        // and the order fails a second time; or the program is started with
        // "-C preferences" and the data folder is changed there.
        QTest::addRow("%s, restarted to order online, failed again, Try to reorder", edition)
            << edition << "start-up online" << "Try to reorder" << failure << online << true
            << !emptiesOnQuit;
        QTest::addRow("%s, restarted to order online, failed again, Close Application", edition)
            << edition << "start-up online" << "Close Application" << failure << QStringList()
            << true << !emptiesOnQuit;
        QTest::addRow("%s, restarted to order by CD, failed again, Try to reorder", edition)
            << edition << "start-up cd" << "Try to reorder" << failure << cd << true
            << !emptiesOnQuit;
        QTest::addRow("%s, restarted to order by CD, failed again, Close Application", edition)
            << edition << "start-up cd" << "Close Application" << failure << QStringList()
            << true << !emptiesOnQuit;
        // The start offers to resume an interrupted transfer; the resumed order fails.
        QTest::addRow("%s, transfer resumed at the start, failed, Try to reorder", edition)
            << edition << "start-up resume" << "Try to reorder" << failure << online << true
            << !emptiesOnQuit;
        QTest::addRow("%s, transfer resumed at the start, failed, Close Application", edition)
            << edition << "start-up resume" << "Close Application" << failure << QStringList()
            << true << !emptiesOnQuit;
        QTest::addRow("%s, started with the preferences, new data folder", edition)
            << edition << "start-up preferences" << "Change data directory, then close program"
            << "Change data directory." << plain << true << !emptiesOnQuit;
    }
}

void TestRestartKeepsCart::everyRoadInEveryEdition()
{
    QFETCH(QString, edition);
    QFETCH(QString, road);
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QStringList, restart);
    QFETCH(bool, kept);
    QFETCH(bool, keptAfterQuit);

    // A start-up road begins in the running program with the failure before the restart (the
    // order roads) or with the start itself (the preferences).
    const QString startUp = QStringLiteral("start-up ");
    const bool atStart = road.startsWith(startUp);
    const QString firstRoad = atStart ? road.mid(startUp.size()) : road;

    // The demo lab's configuration as this edition, with the demo order server.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString xml = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"));
    QVERIFY(xml.contains(QStringLiteral("<designID>10003</designID>")));
    xml.replace(QStringLiteral("<designID>10003</designID>"),
                QStringLiteral("<designID>%1</designID>").arg(edition));
    const QString url = QString::fromLatin1(server.endpoint());
    xml.replace(QStringLiteral("https://127.0.0.1:18080/VARNServer"), url);
    xml.replace(QStringLiteral("https://127.0.0.1:18080/SILEServer"), url);
    const QString configPath = scratch.filePath(QStringLiteral("default.xml"));
    QVERIFY(KpTestSupport::writeFile(configPath, xml.toUtf8()));
    const auto useEdition = [&configPath] {
        KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
        KpNetworkingVARN::resetClassState();
    };
    useEdition();
    QCOMPARE(KpApplicationConfig::instance()->designID(), edition.toInt());

    // Every row starts in the same data folder with an empty order folder.
    KpConfig::instance()->setRootDirectory(dataRoot);
    KpConfig::instance()->saveSettings();
    KpMainWindow::resetRestartRequest();
    // Every new process that is started, with its arguments.
    QList<QStringList> started;
    KpMainWindow::setProcessStarter([&started](const QString&, const QStringList& arguments) {
        started << arguments;
        return true;
    });
    auto restore = qScopeGuard([this] {
        KpMainWindow::resetRestartRequest();
        KpMainWindow::setProcessStarter({});
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpConfig::instance()->clearSessionID(true);
        KpApplicationConfig::setInstance(nullptr);
        KpConfig::instance()->setRootDirectory(dataRoot);
        KpConfig::instance()->saveSettings();
        KpConfig::instance()->installDirs();
    });

    auto startup = std::make_unique<StartupWindow>();
    QVERIFY(startup->window);
    startup->factory->createMainScreen(startup->window);
    KpMainWindow* mw = startup->window;
    mw->show();

    // Two prints in the cart; the cart writes its current-cart file at once.
    KpOrder* cart = KpTestSupport::freshCart(true);
    const QString tag = QString(QTest::currentDataTag()).remove(QLatin1Char(' ')).remove(QLatin1Char(','));
    for (const char* name : {"first", "second"}) {
        const QString picture = KpTestSupport::picturePath(tag + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".jpg"));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, KpImage::findOrCreateImage(picture)));
    }
    const QStringList twoPrints{QStringLiteral("1001"), QStringLiteral("1001")};
    QCOMPARE(productsOf(cart), twoPrints);
    const QString cartFile = currentCartFile();
    QVERIFY(QFileInfo::exists(cartFile));

    // The new data folder is one the customer used before: it holds a cart of its own.
    const QString otherRoot = scratch.filePath(QStringLiteral("data2/"));
    if (firstRoad == QLatin1String("folder") || firstRoad == QLatin1String("preferences")) {
        QVERIFY(QDir().mkpath(otherRoot));
        KpPlatformIndependent::copyDirRecursive(QDir(dataRoot), QDir(otherRoot), nullptr, nullptr);
    }

    // The customer's answers; every box is recorded.  The first failure of an order road that
    // goes on at the next start is answered with "Try to reorder".  The order goes on past the
    // checks before the wizard (the small pictures) and the offer to resume a transfer.
    QStringList boxes;
    QStringList clicks{atStart ? QStringLiteral("Try to reorder") : answer, QStringLiteral("OK"),
                       QStringLiteral("Continue Ordering"), QStringLiteral("Continue transfer")};
    const auto answerBoxes = [&boxes, &clicks] {
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes, &clicks](KpPLUGIN::KpMessageBox* shown) -> QAbstractButton* {
            boxes << shown->text();
            for (QAbstractButton* button : shown->buttons()) {
                if (clicks.contains(button->text().remove(QLatin1Char('&'))))
                    return button;
            }
            return shown->defaultButton();
        });
    };
    answerBoxes();

    std::unique_ptr<KpWizardOrder> wizard;
    std::unique_ptr<PreferencesWithFolder> preferences;
    const auto takeRoad = [&] {
        if (firstRoad == QLatin1String("online")) {
            wizard.reset(KpWizardOrderNet::tryNew(cart, mw, {}));
            QVERIFY(wizard);
            wizard->reactOnFailureCreateOrderFiles(QStringLiteral("restart:small_PDF"));
        } else if (firstRoad == QLatin1String("cd")) {
            wizard.reset(KpWizardOrderCD::tryNew(cart, mw, {}));
            QVERIFY(wizard);
            wizard->reactOnFailureCreateOrderFiles(QStringLiteral("restart:small_PDF"));
        } else if (firstRoad == QLatin1String("folder")) {
            preferences = std::make_unique<PreferencesWithFolder>(mw, otherRoot);
            preferences->show();
            preferences->browse();
        } else if (firstRoad == QLatin1String("country")) {
            mw->resetCountry();
        } else {
            mw->close();
        }
    };
    // The start-up roads of the preferences and of the resumed transfer begin with the start
    // itself: with the command, with the interrupted transfer of an earlier run.
    QStringList commandLine;
    if (firstRoad == QLatin1String("preferences"))
        commandLine = QStringList{QStringLiteral("-C"), QStringLiteral("preferences")};
    if (firstRoad == QLatin1String("resume")) {
        // The lab holds the interrupted order open (the start asks it first, and only an open
        // order offers its transfer to continue).
        QString session;
        {
            KpNetworkingVARN lab;
            KpOrder* cart = KpOrder::instance();
            QVERIFY(lab.requestSessionID(nullptr));
            QVERIFY(lab.requestOrderIDIfNeeded(cart));
            session = KpNetworkingVARN::currentSessionID();
            cart->setVARNID(QString());
        }
        KpConfig::instance()->clearOpenedOrder();
        KpNetworkingVARN::resetClassState();
        KpConfig::instance()->setSessionID(session, QStringLiteral("2099-01-01T00:00:00"), url, url, url);
    }
    if (firstRoad != QLatin1String("preferences") && firstRoad != QLatin1String("resume")) {
        // The road is taken inside the event loop; the loop ends when the program quits.
        QTimer::singleShot(0, qApp, takeRoad);
        QTimer safetyNet; // the loop ends even when the road never quits
        safetyNet.setSingleShot(true);
        connect(&safetyNet, &QTimer::timeout, qApp, [] { QCoreApplication::exit(3); });
        safetyNet.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        safetyNet.stop();
        if (QTest::currentTestFailed())
            return;
        if (!box.isEmpty())
            QVERIFY2(boxes.contains(box), qPrintable(boxes.join(QLatin1Char('|'))));

        // The next run starts with these arguments, once this one has ended: for a start-up
        // road, the order command of the failed order.
        const QStringList next = !atStart ? restart
            : QStringList{QStringLiteral("-C"), firstRoad == QLatin1String("online")
                                                    ? QStringLiteral("orderinternet")
                                                    : QStringLiteral("ordercd")};
        QCOMPARE(KpMainWindow::restartRequested(), !next.isEmpty());
        if (!next.isEmpty()) {
            QVERIFY(KpMainWindow::runRequestedRestart());
            QCOMPARE(started, QList<QStringList>{next});
            commandLine = next;
        }
    }

    wizard.reset();
    preferences.reset();
    if (!atStart) {
        // The next run reads the current-cart file of its data folder.
        if (road == QLatin1String("folder")) {
            QCOMPARE(QDir::cleanPath(KpConfig::instance()->rootDirectory()), QDir::cleanPath(otherRoot));
            QVERIFY2(QFileInfo::exists(cartFile), "the cart of the old data folder is gone");
        }
        QCOMPARE(QFileInfo::exists(currentCartFile()), kept);
        KpOrder* next = KpTestSupport::freshCart();
        next->load(QString(), false);
        QCOMPARE(productsOf(next), kept ? twoPrints : QStringList());
        return;
    }

    // The first program has ended.  The next one starts as the launcher starts it, with the
    // command line asked for, and runs its command: the order fails again (answered as the
    // row says), or the data folder is changed in the preferences.
    startup.reset();
    useEdition();
    clicks.first() = answer;
    answerBoxes();
    boxes.clear();
    started.clear();
    KpMainWindow::resetRestartRequest();
    bool failedAgain = false;
    bool browsed = false;
    // The folder dialog: the folder is opened when the dialog is first seen, the dialog is
    // accepted once, at the next look.
    int folderSteps = 0;
    const auto takeRoadAtStart = [&] {
        if (firstRoad == QLatin1String("preferences")) {
            if (auto* folders = shownWindow<QFileDialog>()) {
                const QString folder = QDir::cleanPath(otherRoot);
                if (folderSteps == 0) {
                    // In the folder itself with no name typed, the dialog answers that folder.
                    folders->setDirectory(folder);
                } else if (folderSteps == 1) {
                    QMetaObject::invokeMethod(folders, "accept", Qt::QueuedConnection);
                }
                ++folderSteps;
            } else if (auto* shown = shownWindow<KpPreferencesScreen>(); shown && !browsed) {
                browsed = true;
                QTimer::singleShot(0, shown, [shown] { shown->browse(); });
            }
            return;
        }
        if (auto* shown = shownWindow<KpWizardOrder>(); shown && !failedAgain) {
            failedAgain = true;
            QTimer::singleShot(0, shown, [shown] {
                shown->reactOnFailureCreateOrderFiles(QStringLiteral("restart:small_PDF"));
            });
        }
    };
    QStringList stranded;
    int rc = startAsTheLauncher(commandLine, takeRoadAtStart, &stranded);
    QVERIFY(failedAgain || browsed);
    QVERIFY2(stranded.isEmpty(),
             qPrintable(QStringLiteral("the program was told to quit but did not end; still open: ")
                        + stranded.join(QStringLiteral(", "))));
    QCOMPARE(rc, 0);
    QVERIFY2(boxes.contains(box), qPrintable(boxes.join(QLatin1Char('|'))));
    // The next start exactly once, after this one has ended; none after "Close Application".
    QCOMPARE(started, restart.isEmpty() ? QList<QStringList>() : QList<QStringList>{restart});
    if (firstRoad == QLatin1String("preferences")) {
        QCOMPARE(QDir::cleanPath(KpConfig::instance()->rootDirectory()), QDir::cleanPath(otherRoot));
        QVERIFY2(QFileInfo::exists(cartFile), "the cart of the old data folder is gone");
    }
    QCOMPARE(QFileInfo::exists(currentCartFile()), kept);
    {
        KpOrder* next = KpTestSupport::freshCart();
        next->load(QString(), false);
        QCOMPARE(productsOf(next), kept ? twoPrints : QStringList());
    }

    // A later start is quit with File > Quit: a regular quit, which starts nothing and empties
    // the cart only in the editions that say so.  An interrupted transfer offered again is
    // not resumed.
    clicks = QStringList{QStringLiteral("OK")};
    boxes.clear();
    started.clear();
    KpMainWindow::resetRestartRequest();
    bool quitAsked = false;
    const auto quitOnceStarted = [&quitAsked] {
        if (quitAsked || !mainApplicationWindow || !mainApplicationWindow->isVisible()
            || QFile::exists(KpPlatformIndependent::startupfile()) || QApplication::activeModalWidget())
            return;
        quitAsked = true;
        QTimer::singleShot(0, mainApplicationWindow, [] {
            mainApplicationWindow->action(QStringLiteral("file.quit"))->trigger();
        });
    };
    rc = startAsTheLauncher({}, quitOnceStarted, &stranded);
    QVERIFY(quitAsked);
    QVERIFY2(stranded.isEmpty(), qPrintable(stranded.join(QStringLiteral(", "))));
    QCOMPARE(rc, 0);
    QVERIFY2(started.isEmpty(), qPrintable(started.value(0).join(QLatin1Char(' '))));
    QVERIFY(!KpMainWindow::restartRequested());
    QCOMPARE(QFileInfo::exists(currentCartFile()), keptAfterQuit);
    KpOrder* next = KpTestSupport::freshCart();
    next->load(QString(), false);
    QCOMPARE(productsOf(next), keptAfterQuit ? twoPrints : QStringList());
}

QTEST_MAIN(TestRestartKeepsCart)
#include "tst_restartkeepscart.moc"
