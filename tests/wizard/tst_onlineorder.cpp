// One online order from the cart to the lab, driven through the wizard's pages against the
// demo order server and account service on loopback: login, address, delivery by mail with a
// credit card, card data, a voucher, the offer, the upload and the closing with the invoice.
#include <QtTest/QtTest>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <memory>

#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpImage.h"
#include "KpNetworking.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpSafeTextBrowser.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpUrlOpener.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

const QString lab_elements = QStringLiteral(
    "<shipmentbase>server</shipmentbase>"
    "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield><mustfield>cardnumber</mustfield></customer>"
    "<invoiceaddress widthcontrol=\"standard\">"
    "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
    "<row><element field=\"street\"/></row>"
    "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
    "</invoiceaddress>");

const QString graph = QStringLiteral(
    "<page type=\"login\" step=\"1\" next_login=\"2\"/>"
    "<page type=\"address\" step=\"2\" next=\"3\"/>"
    "<page type=\"receiveselection\" step=\"3\" next=\"5\" next_creditcard=\"4\"/>"
    "<page type=\"paymentcreditcard\" step=\"4\" next=\"5\"/>"
    "<page type=\"voucher\" step=\"5\" next=\"6\"/>"
    "<page type=\"invoice_offer\" step=\"6\" next=\"7\"/>"
    "<page type=\"send_net\" step=\"7\" next=\"8\"/>"
    "<page type=\"order_closing\" step=\"8\" next=\"10\" next_offer_changed=\"9\"/>"
    "<page type=\"invoice_changed\" step=\"9\" next=\"8\"/>"
    "<page type=\"invoice_confirm\" step=\"10\" is_final=\"true\"/>");

template <class T>
T* child(QWidget* parent, const QString& name)
{
    return parent->findChild<T*>(name);
}

} // namespace

class TestOnlineOrder : public QObject
{
    Q_OBJECT

    KpWizardLab lab;

    static int step(KpWizardOrderNet* wizard)
    {
        KpWizPageOrder* page = wizard->pageOrder(wizard->currentId());
        return page ? page->step() : 0;
    }
    static void progress(KpWizardOrderNet* wizard) { wizard->onButtonClicked(KpWizardOwn::Progress); }

private slots:
    void initTestCase()
    {
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
    }
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    void cartToLab()
    {
        auto wizard = lab.netWizard(graph, lab_elements);
        QVERIFY(wizard);
        wizard->setResult(-1);
        // The lab's products first, then two pictures in the cart.
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        KpOrder* cart = KpOrder::instance();
        for (const QString& name : { QStringLiteral("beach.jpg"), QStringLiteral("hills.jpg") }) {
            const QFileInfo file(KpTestSupport::picturePath(name, 900, 600));
            QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 2,
                                           KpImage::newImage(file.absolutePath(), file.fileName())));
        }
        cart->setNeedsSave(true);
        QCOMPARE(cart->rowCount(), 2);
        wizard->currentPage()->initialize();

        // login demo/demo
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 2);
        // the account's address
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        // delivery by mail, paid by card
        auto* card = child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/CREDITCARD"));
        QVERIFY(card);
        card->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        QWidget* form = wizard->currentPage();
        child<QLineEdit>(form, QStringLiteral("cardownerEdit"))->setText(QStringLiteral("Max Mustermann"));
        child<QLineEdit>(form, QStringLiteral("cardnumberEdit"))->setText(QStringLiteral("4111111111111111"));
        child<QLineEdit>(form, QStringLiteral("cvnEdit"))->setText(QStringLiteral("123"));
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        QCOMPARE(lab.count(QStringLiteral("verifyPayment")), 1);
        // a voucher
        child<QLineEdit>(wizard->currentPage(), QString())->setText(QStringLiteral("DEMO 10"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 6);
        QCOMPARE(cart->transferFee(), 395);
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage());
        QVERIFY(offer->termsBox());
        offer->termsBox()->click();
        // the transfer copies as the upload reads them (the closing removes them)
        QMap<QString, QByteArray> copies;
        connect(wizard->networking(), &KpNetworking::uploadImage, this,
                [&copies](const QString& path) { copies.insert(QFileInfo(path).fileName(), KpTestSupport::readFile(path)); });
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        progress(wizard.get());
        QTRY_COMPARE_WITH_TIMEOUT(step(wizard.get()), 10, 60000);

        // the invoice with its number; the order placed
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(wizard->currentPage());
        QVERIFY(!cart->invoiceNumber().isEmpty());
        QVERIFY(!confirm->invoice().contains(QStringLiteral("###")));
        QVERIFY(!cart->needsSaveFlag());
        QCOMPARE(wizard->result(), -1);
        // No box but the price warning (the demo server prices the order by its own rules).
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);

        // the server holds the order XML and both pictures as sent
        const QDir orders(QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads")));
        const QStringList folders = orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
        QVERIFY(!folders.isEmpty());
        const QDir order(orders.filePath(folders.first()));
        const QString xml = KpTestSupport::readText(order.filePath(QStringLiteral("varn_ord.xml")));
        QVERIFY(xml.contains(QStringLiteral("DEMO10")));
        QCOMPARE(copies.size(), 2);
        for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
            QVERIFY2(xml.contains(QStringLiteral("<filename>%1</filename>").arg(it.key())), qPrintable(it.key()));
            QVERIFY(it.value().startsWith("\xff\xd8"));
            QCOMPARE(KpTestSupport::readFile(order.filePath(it.key())), it.value());
        }
    }

    // The cart stops its preparation for lack of disc space: its one box says how much is
    // needed and free, where, and what to do; nothing is sent, and the customer may go back or
    // cancel.
    void discFullStopsBeforeTheUpload_data()
    {
        QTest::addColumn<double>("freeBytes");
        QTest::addColumn<int>("freeMegabytes");
        QTest::newRow("almost nothing free") << 1000.0 << 0;
        QTest::newRow("8 MB free, below the 10 MB needed") << 8.0 * 1024 * 1024 << 8;
    }
    void discFullStopsBeforeTheUpload()
    {
        QFETCH(double, freeBytes);
        QFETCH(int, freeMegabytes);
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"
                                                   "<page type=\"send_net\" step=\"2\"/>"
                                                   "<page type=\"order_closing\" step=\"3\"/>"
                                                   "<page type=\"invoice_confirm\" step=\"4\" is_final=\"true\"/>"),
                                    lab_elements);
        wizard->setResult(-1);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("dunes.jpg"), 900, 600));
        QVERIFY(KpTestSupport::addLine(KpOrder::instance(), QStringLiteral("1001"), 1,
                                       KpImage::newImage(file.absolutePath(), file.fileName())));
        KpOrder::setFreeSpaceProvider([freeBytes](const QString&, double& total, double& free) {
            total = 1e9;
            free = freeBytes;
            return true;
        });
        lab.server.clearCalls();
        wizard->currentPage()->initialize();
        KpTestSupport::boxTexts().clear();
        progress(wizard.get());
        QTRY_VERIFY_WITH_TIMEOUT(!KpTestSupport::boxTexts().isEmpty(), 30000);
        QTest::qWait(300); // a second box would come now
        KpOrder::setFreeSpaceProvider({});
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ KpTestSupport::noDiscSpaceBox(freeMegabytes) });
        QCOMPARE(step(wizard.get()), 2);
        QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
        QVERIFY(wizard->button(KpWizardOwn::Cancel)->isEnabled());
        QVERIFY(!wizard->button(KpWizardOwn::Cancel)->isHidden());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        QCOMPARE(lab.count(QStringLiteral("setVARNOrderXML")), 0);
        QCOMPARE(lab.count(QStringLiteral("getNextFiles")), 0);
    }

    // The price list taken over at the login no longer holds the product of a cart line: the
    // notes page's Continue names the line in one box that says what to do, every time, and
    // the wizard stays there with a usable Back; nothing reaches the server.
    void productNoLongerOfferedIsNamed()
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(wizard);
        wizard->setResult(-1);
        KpOrder* cart = KpOrder::instance();
        // a line of the installed price list, which the lab's list (1001, 1002, 2001) lacks
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("meadow.jpg"), 900, 600));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("101"), 1,
                                       KpImage::newImage(file.absolutePath(), file.fileName())));
        const QString product = cart->orderItems().first()->product();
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
        const QString box = QStringLiteral("The order cannot be written.|<qt>line 1 (%1, product ID 101): the product "
                                           "is not in the price list.<p>The lab no longer offers the product of this "
                                           "line. Please remove the line from the shopping cart or choose another "
                                           "product for it, then order again.</qt>")
                                .arg(product.toHtmlEscaped());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            KpTestSupport::boxTexts().clear();
            progress(wizard.get());
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
            QCOMPARE(step(wizard.get()), 10);
            QVERIFY(wizard->button(KpWizardOwn::Back)->isEnabled());
            QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        }
        QCOMPARE(lab.count(QStringLiteral("setVARNOrderXML")), 0);
        // Back leads where the customer came from.
        wizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(step(wizard.get()), 5);
    }

    // The demo lab's own online wizard (what "make run" shows), paid with PayPal: the browser
    // gets the server's secure address, and the order ends on the invoice page.
    void demoLabPaypalOrder()
    {
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(wizard);
        wizard->setResult(-1);
        QList<QUrl> opened;
        KpUrlOpener::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        KpOrder* cart = KpOrder::instance();
        for (const QString& name : { QStringLiteral("lake.jpg"), QStringLiteral("forest.jpg") }) {
            const QFileInfo file(KpTestSupport::picturePath(name, 600, 900));
            QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 4,
                                           KpImage::newImage(file.absolutePath(), file.fileName())));
        }
        wizard->currentPage()->initialize();
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        auto* paypal = child<QRadioButton>(wizard->currentPage(), QStringLiteral("MAIL/PAYPAL"));
        QVERIFY(paypal);
        paypal->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 8);
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        child<QPushButton>(wizard->currentPage(), QStringLiteral("paypal"))->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        QCOMPARE(opened.first().host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!cart->paypalToken.isEmpty());
        QVERIFY(opened.first().query().contains(cart->paypalToken));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 10);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 11);
        qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage())->termsBox()->click();
        progress(wizard.get());
        QTRY_COMPARE_WITH_TIMEOUT(step(wizard.get()), 15, 60000);
        QVERIFY(!cart->invoiceNumber().isEmpty());
        QVERIFY(qobject_cast<KpWizPageOrderInvoiceConfirm*>(wizard->currentPage())
                    ->invoiceDisplay()
                    ->toPlainText()
                    .contains(cart->invoiceNumber()));
        KpUrlOpener::setOpener({});
    }
};

QTEST_MAIN(TestOnlineOrder)
#include "tst_onlineorder.moc"
