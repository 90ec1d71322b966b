// Every way the program restarts itself (or ends after failed order files) keeps the cart, in
// every edition: the current-cart file is still there and the next run reads its lines.  Only
// a regular quit empties the cart, and only in the editions that say so (10002, 10004).  Each
// road runs inside the application's event loop, as in the program, where quitting closes the
// main window too.

#include "KpAbstractOrder.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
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
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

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

    const QString failure = QStringLiteral("Error while Ordering.");
    const QStringList online{QStringLiteral("-C"), QStringLiteral("orderinternet")};
    const QStringList cd{QStringLiteral("-C"), QStringLiteral("ordercd")};
    const QStringList plain{QStringLiteral("-restart")};
    for (const char* edition : {"-1", "10000", "10001", "10002", "10003", "10004", "10005"}) {
        const bool emptiesOnQuit = qstrcmp(edition, "10002") == 0 || qstrcmp(edition, "10004") == 0;
        QTest::addRow("%s, online order failed, Try to reorder", edition)
            << edition << "online" << "Try to reorder" << failure << online << true;
        QTest::addRow("%s, online order failed, Close Application", edition)
            << edition << "online" << "Close Application" << failure << QStringList() << true;
        QTest::addRow("%s, CD order failed, Try to reorder", edition)
            << edition << "cd" << "Try to reorder" << failure << cd << true;
        QTest::addRow("%s, CD order failed, Close Application", edition)
            << edition << "cd" << "Close Application" << failure << QStringList() << true;
        QTest::addRow("%s, new data folder", edition)
            << edition << "folder" << "Change data directory, then close program"
            << "Change data directory." << plain << true;
        QTest::addRow("%s, country reset", edition)
            << edition << "country" << "Reset country selection and restart"
            << "Reset country selection." << plain << true;
        QTest::addRow("%s, regular quit", edition)
            << edition << "quit" << QString() << QString() << QStringList() << !emptiesOnQuit;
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
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
    QCOMPARE(KpApplicationConfig::instance()->designID(), edition.toInt());
    KpNetworkingVARN::resetClassState();

    // Every row starts in the same data folder with an empty order folder.
    KpConfig::instance()->setRootDirectory(dataRoot);
    KpConfig::instance()->saveSettings();
    KpMainWindow::resetRestartRequest();
    QStringList started;
    KpMainWindow::setProcessStarter([&started](const QString&, const QStringList& arguments) {
        started = arguments;
        return true;
    });
    auto restore = qScopeGuard([this] {
        KpMainWindow::resetRestartRequest();
        KpMainWindow::setProcessStarter({});
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpConfig::instance()->setRootDirectory(dataRoot);
        KpConfig::instance()->saveSettings();
    });

    StartupWindow startup;
    QVERIFY(startup.window);
    startup.factory->createMainScreen(startup.window);
    KpMainWindow* mw = startup.window;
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
    if (road == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(otherRoot));
        KpPlatformIndependent::copyDirRecursive(QDir(dataRoot), QDir(otherRoot), nullptr, nullptr);
    }

    // The customer's answers; every box is recorded.
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes, answer](KpPLUGIN::KpMessageBox* shown) -> QAbstractButton* {
        boxes << shown->text();
        for (QAbstractButton* button : shown->buttons()) {
            const QString label = button->text().remove(QLatin1Char('&'));
            if (label == answer || label == QLatin1String("OK"))
                return button;
        }
        return shown->defaultButton();
    });

    std::unique_ptr<KpWizardOrder> wizard;
    std::unique_ptr<PreferencesWithFolder> preferences;
    const auto takeRoad = [&] {
        if (road == QLatin1String("online")) {
            wizard.reset(KpWizardOrderNet::tryNew(cart, mw, {}));
            QVERIFY(wizard);
            wizard->reactOnFailureCreateOrderFiles(QStringLiteral("restart:small_PDF"));
        } else if (road == QLatin1String("cd")) {
            wizard.reset(KpWizardOrderCD::tryNew(cart, mw, {}));
            QVERIFY(wizard);
            wizard->reactOnFailureCreateOrderFiles(QStringLiteral("restart:small_PDF"));
        } else if (road == QLatin1String("folder")) {
            preferences = std::make_unique<PreferencesWithFolder>(mw, otherRoot);
            preferences->show();
            preferences->browse();
        } else if (road == QLatin1String("country")) {
            mw->resetCountry();
        } else {
            mw->close();
        }
    };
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

    // The next run starts with these arguments, once this one has ended.
    QCOMPARE(KpMainWindow::restartRequested(), !restart.isEmpty());
    if (!restart.isEmpty()) {
        QVERIFY(KpMainWindow::runRequestedRestart());
        QCOMPARE(started, restart);
    }

    wizard.reset();
    preferences.reset();

    // The next run reads the current-cart file of its data folder.
    if (road == QLatin1String("folder")) {
        QCOMPARE(QDir::cleanPath(KpConfig::instance()->rootDirectory()), QDir::cleanPath(otherRoot));
        QVERIFY2(QFileInfo::exists(cartFile), "the cart of the old data folder is gone");
    }
    QCOMPARE(QFileInfo::exists(currentCartFile()), kept);
    KpOrder* next = KpTestSupport::freshCart();
    next->load(QString(), false);
    QCOMPARE(productsOf(next), kept ? twoPrints : QStringList());
}

QTEST_MAIN(TestRestartKeepsCart)
#include "tst_restartkeepscart.moc"
