// A re-order through the demo lab's own online wizard: the server prepares the cart from an
// earlier order, the wizard runs on it to the invoice, and the customer's cart is current again.
#include <QtTest/QtTest>

#include <QtWidgets/QRadioButton>

#include <memory>

#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

template <class T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

int step(KpWizardOrderNet* wizard)
{
    KpWizPageOrder* page = wizard->pageOrder(wizard->currentId());
    return page ? page->step() : 0;
}

void progress(KpWizardOrderNet* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

} // namespace

class TestReorderWizard : public QObject
{
    Q_OBJECT

    KpWizardLab lab;

private slots:
    void initTestCase()
    {
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
    }
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    void reorderReachesTheServer()
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        // The order history logged the customer in with the account's login.
        own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        KpNetworkingVARN history;
        QVERIFY2(history.prepareReorder(QStringLiteral("699001")), qPrintable(history.getErrorString()));
        auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
        QVERIFY(reorder);
        QVERIFY(reorder->isEmpty()); // the earlier order's lines go into the order document

        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(reorder, nullptr, {}));
        QVERIFY(wizard);
        wizard->setResult(-1);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        wizard->currentPage()->initialize();
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        auto* invoice = child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/INVOICE"));
        QVERIFY(invoice);
        invoice->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 10);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 11);
        qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage())->termsBox()->click();
        progress(wizard.get());
        QTRY_COMPARE_WITH_TIMEOUT(step(wizard.get()) == 15 || !KpTestSupport::boxTexts().isEmpty(), true, 60000);
        // No box on the way: no "Different price." for a cart whose lines are the earlier
        // order's, no upload error for files that are on the server already.
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join("\n")));
        QCOMPARE(step(wizard.get()), 15);
        QVERIFY(!reorder->invoiceNumber().isEmpty());
        QCOMPARE(lab.count(QStringLiteral("prepareReorder")), 1);
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        wizard.reset();
        history.finishReorder();
        QCOMPARE(KpOrder::instance(), own);
    }
};

QTEST_MAIN(TestReorderWizard)
#include "tst_reorderwizard.moc"
