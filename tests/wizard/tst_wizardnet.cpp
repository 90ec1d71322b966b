// The online wizard against the demo order server on loopback: the version check, the session
// and the master-data refresh once per run, a failing refresh, the abort after failed order
// files, and the banner above each page.
#include <QtTest/QtTest>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QProgressDialog>

#include <memory>

#include "KpMessageBox.h"
#include "KpNetworkError.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpRestarter.h"
#include "KpTestSupport.h"
#include "KpLineEdit.h"
#include "KpWizPageOrder.h"
#include "KpWizPageOrderAddress.h"
#include "KpWizPageOrderLogin.h"
#include "KpWizPageOrderRegistration.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"
#include "KpWizardOrderResume.h"

namespace {

const QString resources = QStringLiteral("<resources><resource>agb.html</resource></resources>");

} // namespace

class TestWizardNet : public QObject
{
    Q_OBJECT

private:
    KpWizardLab lab;

private slots:
    void initTestCase() { QVERIFY(lab.start()); }
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpRestarter::setStarter({});
        KpRestarter::setQuitter({});
    }

    // Version, session and the six lists with the resources; a second call in the same run
    // checks the session again but leaves the version and the master data alone.
    void sessionAndPriceListOncePerRun()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"), resources);
        QVERIFY(wizard);
        QProgressDialog progress(QString(), QString(), 0, 9);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(&progress));
        QCOMPARE(progress.value(), 6);
        QVERIFY(wizard->priceListUpdated);
        QVERIFY(!KpNetworkingVARN::currentSessionID().isEmpty());
        const QStringList first = lab.calls();
        QVERIFY2(first.indexOf(QStringLiteral("getVersionInfo")) < first.indexOf(QStringLiteral("openSessionLight")),
                 qPrintable(first.join(QLatin1Char(' '))));
        QCOMPARE(first.count(QStringLiteral("getMainDataCombined")), 1);
        QCOMPARE(first.count(QStringLiteral("getStringResource")), 1);
        QVERIFY(KpTestSupport::boxTexts().isEmpty());

        QProgressDialog again(QString(), QString(), 0, 9);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(&again));
        QCOMPARE(again.value(), 3);
        QCOMPARE(lab.count(QStringLiteral("getVersionInfo")), 1); // held for the run once fetched
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 1);
        QCOMPARE(lab.count(QStringLiteral("getStringResource")), 1);
        QCOMPARE(lab.count(QStringLiteral("openSessionLight")), 1); // the session is held
    }

    // A refresh that fails after the product list: one box, false, the resources unfinished;
    // the next call refreshes everything again.
    void failingRefresh()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"), resources);
        QVERIFY(lab.server.setScenario(QStringLiteral("getStringResource|code|26016|Resource refused|1\n")));
        QVERIFY(!wizard->getSessionIDAndUpdatePriceList(nullptr));
        QVERIFY(!wizard->priceListUpdated);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 1);
        QVERIFY(wizard->networking()->getNetworkErrorObject()->errorNumber() == 0); // shown and cleared

        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 2);
        QVERIFY(wizard->priceListUpdated);
    }

    // No session: the error box, false, and no master data asked.
    void sessionRefused()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"));
        QVERIFY(lab.server.setScenario(QStringLiteral("openSessionLight|code|4711|No sessions today\n")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Abort: requestSessionID failed")));
        QVERIFY(!wizard->getSessionIDAndUpdatePriceList(nullptr));
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 0);
    }

    // Failed order files: the order is aborted on the server; "restart:" asks, quits and
    // restarts with the argument list, never through a shell.
    void failedOrderFilesAbortOnTheServer()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"));
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        QStringList started;
        bool quit = false;
        KpRestarter::setStarter([&](const QString& program, const QStringList& arguments, const QString&) {
            started << program << arguments;
            return true;
        });
        KpRestarter::setQuitter([&] { quit = true; });
        KpTestSupport::answerBoxes(QMessageBox::Retry);
        wizard->reactOnFailureCreateOrderFiles(QStringLiteral("restart:no space left"));
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        QVERIFY(quit);
        QCOMPARE(started.mid(1), QStringList({ QStringLiteral("-C"), QStringLiteral("orderinternet") }));

        wizard->setResult(-1);
        wizard->reactOnFailureCreateOrderFiles(QStringLiteral("no space left"));
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 2);
        QCOMPARE(wizard->result(), int(QDialog::Rejected));
    }

    // The demo lab's own wizards: the online order starts at the login (ordering without an
    // account offered), registration is reachable, demo/demo logs in and reaches the address
    // page with the account's stored addresses; the resume wizard exists.
    void demoLabWizards()
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(wizard);
        QCOMPARE(wizard->windowTitle(), QStringLiteral("Assistent for online ordering"));
        QCOMPARE(wizard->size(), QSize(750, 640));
        QVERIFY(qobject_cast<KpWizPageOrderRegistration*>(wizard->pageOrder(wizard->idOfStep(3))));
        auto* login = qobject_cast<KpWizPageOrderLogin*>(wizard->currentPage());
        QVERIFY(login);
        QCOMPARE(int(login->confirmReady()), 2);
        login->initialize();
        QVERIFY(login->findChild<QRadioButton*>(QStringLiteral("orderwithoutregistering")));
        login->findChild<KpLineEdit*>(QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        login->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        wizard->onButtonClicked(KpWizardOwn::Progress);
        auto* address = qobject_cast<KpWizPageOrderAddress*>(wizard->currentPage());
        QVERIFY(address);
        QCOMPARE(address->findChild<QComboBox*>(QStringLiteral("deliveryaddresscombobox"))->count(), 5);
        QVERIFY(KpTestSupport::boxTexts().isEmpty());

        std::unique_ptr<KpWizardOrderResume> resume(KpWizardOrderResume::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(resume);
        QCOMPARE(resume->windowTitle(), QStringLiteral("Continue online order"));
    }

    // Banners: the page's own step, its bannerstep, or (once any page uses bannerstep) the
    // banner of the nearest page of a lower step.  The banners differ in width.
    void bannerChoice_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QList<int>>("widths"); // per page in step order; 0: no banner
        QTest::newRow("own step")
            << "<page type=\"debug\" step=\"1\"/><page type=\"debug\" step=\"2\"/><page type=\"debug\" step=\"3\"/>"
            << QList<int>{ 101, 102, 0 };
        QTest::newRow("bannerstep")
            << "<page type=\"debug\" step=\"1\" bannerstep=\"2\"/><page type=\"debug\" step=\"2\"/>"
               "<page type=\"debug\" step=\"3\" bannerstep=\"1\"/><page type=\"debug\" step=\"4\"/>"
            << QList<int>{ 102, 102, 101, 101 };
        QTest::newRow("lowest step without bannerstep")
            << "<page type=\"debug\" step=\"1\"/><page type=\"debug\" step=\"2\" bannerstep=\"2\"/>"
               "<page type=\"debug\" step=\"3\"/>"
            << QList<int>{ 101, 102, 102 };
    }
    void bannerChoice()
    {
        QFETCH(QString, pages);
        QFETCH(QList<int>, widths);
        auto wizard = lab.netWizard(pages);
        lab.environment->writePicture(QStringLiteral("icons/wizard_top_banner_1.jpg"), 101, 20);
        lab.environment->writePicture(QStringLiteral("icons/wizard_top_banner_2.jpg"), 102, 20);
        for (int id = 1; id <= widths.size(); ++id) {
            KpWizPageOrder* page = wizard->pageOrder(id);
            QVERIFY(page);
            page->initialize();
            auto* banner = page->findChild<QLabel*>(QStringLiteral("topIconLabel"));
            QCOMPARE(banner ? banner->pixmap().width() : 0, widths.at(id - 1));
        }
    }
};

QTEST_MAIN(TestWizardNet)
#include "tst_wizardnet.moc"
