// The orders the online wizards open on the lab's server, the payments they authorise there and
// the orders they close, counted in the demo order server's call log: a cart the lab's price
// list no longer takes whole is refused before any order is opened or payment authorised; a
// payment is authorised once per order however often the customer goes Back and on; every
// order opened and then left (replaced by a fresh one, cancelled) is closed on the server, and
// so is the order of an interrupted transfer that the customer gives up later.
// The configurable wizard (the demo lab's own), the classic wizard and a re-order.
#include <QtTest/QtTest>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtXml/QDomDocument>

#include <memory>
#include <thread>

#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpStore.h"
#include "KpStoreList.h"
#include "KpCustomer.h"
#include "KpImage.h"
#include "KpInfoDialogGlobalProperties.h"
#include "KpLumoraController.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetOrderWizard.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpProductList.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTR.h"
#include "KpUrlOpener.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"
#include "KpWizardFactory.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

// The lab's own price list, which scripts/run-demo has the demo server offer.
const QString labPriceList = QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml");

// The payment addresses the PayPal pages gave to the browser, in order.
QList<QUrl>& openedAddresses()
{
    static QList<QUrl> addresses;
    return addresses;
}

// The classic wizard's lab (no wizard element in the configuration).
const QString classic_elements = QStringLiteral(
    "<logintype>may_login</logintype>"
    "<shipmentbase>server</shipmentbase>"
    "<customer><mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
    "<invoiceaddress widthcontrol=\"standard\">"
    "<row><element field=\"firstname\" width=\"50\"/><element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
    "<row><element field=\"street\"/></row>"
    "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" mandatory=\"yes\"/></row>"
    "</invoiceaddress>");

template <class T>
T* child(QWidget* parent, const QString& name)
{
    return parent ? parent->findChild<T*>(name) : nullptr;
}

// One online wizard of either kind, driven by what a customer does: Continue, Go Back,
// Cancel, the choice of delivery and payment.  Where it stands is told by a name: "login",
// "address", "choice", "payment", "vouchers", "offer", or the configurable page's step.
class Run
{
public:
    virtual ~Run() = default;
    virtual void next() = 0;
    virtual void back() = 0;
    virtual void cancel() = 0;
    virtual QString at() const = 0;
    virtual QWidget* page() const = 0;
    // The wizard was closed without the customer's Cancel (rejected).
    virtual bool ended() const = 0;
    // Logged in as the demo account and past its address: on the choice of delivery and payment.
    virtual bool toChoice() = 0;
    // The wizard's own button that goes on (the configurable wizard's; none for the classic).
    virtual QPushButton* goOnButton() const { return nullptr; }
    // The offer's terms accepted, where the offer asks for them.
    void acceptTerms()
    {
        QCheckBox* terms = nullptr;
        if (auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(page()))
            terms = offer->termsBox();
        else
            terms = child<QCheckBox>(page(), QStringLiteral("terms"));
        if (terms && !terms->isChecked())
            terms->click();
    }
    // Chooses delivery by mail with the payment ("CREDITCARD", "DEBIT", "PAYPAL", "INVOICE") and
    // goes on.
    void choose(const QString& payment)
    {
        const QString delivery = payment == QLatin1String("PICKUP") ? QStringLiteral("OUTLET/") : QStringLiteral("MAIL/");
        auto* button = child<QRadioButton>(page(), delivery + payment);
        QVERIFY2(button, qPrintable(payment));
        button->setChecked(true);
        next();
    }
    // Fills the payment page and goes on.
    void payAndGoOn()
    {
        fillPayment();
        next();
    }
    // Fills the payment page (the demo server takes any data); on the PayPal page, starts the
    // browser unless the cart still holds the transaction of an earlier start.
    void fillPayment()
    {
        if (auto* paypal = child<QPushButton>(page(), QStringLiteral("paypal"))) {
            if (KpOrder::instance()->paypalToken.isEmpty())
                paypal->click();
            return;
        }
        const QList<QPair<QString, QString>> fields{ { QStringLiteral("cardownerEdit"), QStringLiteral("Max Mustermann") },
                                                     { QStringLiteral("cardnumberEdit"), QStringLiteral("4111111111111111") },
                                                     { QStringLiteral("cvnEdit"), QStringLiteral("123") },
                                                     { QStringLiteral("accountownerEdit"), QStringLiteral("Max Mustermann") },
                                                     { QStringLiteral("accountEdit"), QStringLiteral("1234567890") },
                                                     { QStringLiteral("bankleitzahlEdit"), QStringLiteral("37040044") },
                                                     { QStringLiteral("banknameEdit"), QStringLiteral("Demo Bank") } };
        for (const auto& field : fields) {
            if (auto* edit = child<QLineEdit>(page(), field.first))
                edit->setText(field.second);
        }
    }
};

// The demo lab's own configurable wizard: login 1, address 4, choice 5, card 6, debit 7,
// PayPal 8, vouchers and notes 10, offer 11.
class ConfigurableRun : public Run
{
public:
    explicit ConfigurableRun(KpOrder* cart) : wizard(KpWizardOrderNet::tryNew(cart, nullptr, {}))
    {
        if (wizard)
            wizard->setResult(-1);
    }
    void next() override { wizard->onButtonClicked(KpWizardOwn::Progress); }
    void back() override { wizard->onButtonClicked(KpWizardOwn::Back); }
    void cancel() override { wizard->onButtonClicked(KpWizardOwn::Cancel); }
    QWidget* page() const override { return wizard->currentPage(); }
    bool ended() const override { return wizard->result() == QDialog::Rejected; }
    QPushButton* goOnButton() const override { return wizard->button(KpWizardOwn::Progress); }
    QString at() const override
    {
        KpWizPageOrder* page = wizard->pageOrder(wizard->currentId());
        switch (page ? page->step() : 0) {
        case 1: return QStringLiteral("login");
        case 4: return QStringLiteral("address");
        case 5: return QStringLiteral("choice");
        case 6:
        case 7:
        case 8: return QStringLiteral("payment");
        case 9: return QStringLiteral("store");
        case 10: return QStringLiteral("vouchers");
        case 11: return QStringLiteral("offer");
        default: return QString::number(page ? page->step() : 0);
        }
    }
    bool toChoice() override
    {
        if (!wizard || !wizard->getSessionIDAndUpdatePriceList(nullptr))
            return false;
        wizard->currentPage()->initialize();
        child<KpLineEdit>(page(), QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<KpLineEdit>(page(), QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        next();
        if (at() != QLatin1String("address"))
            return false;
        next();
        return at() == QLatin1String("choice");
    }
    std::unique_ptr<KpWizardOrderNet> wizard;
};

// The classic wizard of the configuration without a wizard element.
class ClassicRun : public Run
{
public:
    ClassicRun()
        : wizard(static_cast<KpNetOrderWizard*>(factory.createNetOrderWizard(nullptr, KpOrder::instance())))
    {
        wizard->setResult(-1);
        wizard->startRun();
    }
    void next() override
    {
        wizard->checkIntegrity();
        wizard->next();
    }
    void back() override { wizard->back(); }
    void cancel() override { wizard->reject(); }
    QWidget* page() const override { return wizard->currentPage(); }
    bool ended() const override { return wizard->result() == QDialog::Rejected; }
    QString at() const override
    {
        QWidget* shown = wizard->currentPage();
        if (shown == wizard->loginScreen())
            return QStringLiteral("login");
        if (shown == wizard->addressScreen())
            return QStringLiteral("address");
        if (shown == wizard->receiveSelectionScreen())
            return QStringLiteral("choice");
        if (shown == wizard->creditCardScreen() || shown == wizard->bankAccountScreen() || shown == wizard->paypalScreen())
            return QStringLiteral("payment");
        if (shown == wizard->voucherScreen())
            return QStringLiteral("vouchers");
        if (shown == wizard->storeScreen())
            return QStringLiteral("store");
        if (shown == wizard->orderScreen())
            return QStringLiteral("offer");
        return shown ? shown->objectName() : QString();
    }
    bool toChoice() override
    {
        if (!wizard->getSessionIDAndUpdatePriceList(nullptr))
            return false;
        wizard->show();
        wizard->showPage(wizard->page(0));
        QWidget* login = wizard->loginScreen();
        child<QRadioButton>(login, QStringLiteral("registered"))->setChecked(true);
        child<QLineEdit>(login, QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        child<QLineEdit>(login, QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        next();
        if (at() != QLatin1String("address"))
            return false;
        next();
        return at() == QLatin1String("choice");
    }
    KpWizardFactory factory;
    std::unique_ptr<KpNetOrderWizard> wizard;
};

// Where the question after an interrupted transfer leads, instead of opening the wizards (the
// resume wizard itself where resumes is set).
class GivingUpController : public KpLumoraController
{
public:
    QStringList reached;
    bool resumes = false;
    void startWizardResume() override
    {
        reached << QStringLiteral("resume");
        if (resumes)
            KpLumoraController::startWizardResume();
    }
    bool continueWithNotEnoughSpace() override
    {
        reached << QStringLiteral("new order");
        return false;
    }
};

} // namespace

class TestServerOrders : public QObject
{
    Q_OBJECT

    KpWizardLab lab;
    std::unique_ptr<KpNetworkingVARN> history;

    // The demo server offers the lab's own price list, as scripts/run-demo starts it, or (off)
    // its own short one, on the same port and data folder.
    bool serveLabPriceList(bool on)
    {
        QStringList& arguments = lab.server.restartArguments;
        const int at = arguments.indexOf(QStringLiteral("--catalogue"));
        if ((at >= 0) == on)
            return true;
        if (on)
            arguments << QStringLiteral("--catalogue") << labPriceList;
        else
            arguments.remove(at, 2);
        return lab.server.restart();
    }

    // The customer chooses the value of the shop-wide surface in the cart's dialog and presses
    // OK; answers what went wrong.
    static QString chooseShopWideSurface(const QString& value)
    {
        KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
        QRadioButton* chosen = nullptr;
        for (QRadioButton* button : dialog.propertyButtons())
            if (button->property("key").toString() == QStringLiteral("surface/") + value)
                chosen = button;
        if (!chosen)
            return QStringLiteral("no button for ") + value;
        chosen->setChecked(true);
        dialog.accept();
        return dialog.result() == QDialog::Accepted ? QString() : QStringLiteral("not accepted");
    }

    // A fresh lab for the wizard kind and its run on the current cart.
    std::unique_ptr<Run> newRun(const QString& kind)
    {
        if (kind == QLatin1String("classic")) {
            lab.useConfig(classic_elements);
            return std::make_unique<ClassicRun>();
        }
        lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        return std::make_unique<ConfigurableRun>(KpOrder::instance());
    }

    // The wizard's session with the lab's price list taken over, then a line of the lab's
    // product 1001 added (copies prints; the lab takes PayPal from 1.00 EUR on); with gone, a
    // line of the installed product 101 (which the lab's price list lacks) was put in the cart
    // before; then on the choice again.  Answers the gone line's product ("-": not on the choice).
    static QString fillCart(Run* run, bool gone, int copies = 2)
    {
        KpOrder* cart = KpOrder::instance();
        QString product;
        if (gone) {
            const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("meadow.jpg"), 900, 600));
            if (!KpTestSupport::addLine(cart, QStringLiteral("101"), 1, KpImage::newImage(file.absolutePath(), file.fileName())))
                return QString();
            product = cart->orderItems().first()->product();
        }
        if (!run->toChoice())
            return QStringLiteral("-");
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("beach.jpg"), 900, 600));
        KpTestSupport::addLine(cart, QStringLiteral("1001"), copies, KpImage::newImage(file.absolutePath(), file.fileName()));
        // The choice entered again offers the payments for the cart's amount.
        run->back();
        run->next();
        if (run->at() != QLatin1String("choice"))
            return QStringLiteral("-");
        return product;
    }

    // The calls of the demo server that open, authorise, send and close orders, in order.
    QStringList orderCalls() const
    {
        QStringList calls;
        for (const QString& call : lab.calls()) {
            if (call == QLatin1String("openOrder") || call == QLatin1String("verifyPayment")
                || call == QLatin1String("setVARNOrderXML") || call == QLatin1String("closeOrder"))
                calls << call;
        }
        return calls;
    }

    // A run of the wizard kind on the current cart, in the installation in use.
    static std::unique_ptr<Run> nextRun(const QString& kind)
    {
        if (kind == QLatin1String("classic"))
            return std::make_unique<ClassicRun>();
        return std::make_unique<ConfigurableRun>(KpOrder::instance());
    }

    // The wizard's order of the cart and one more picture, paid by credit card, sent until the
    // server dies after storing the first picture; the customer leaves the wizard.  The order
    // stays open on the server with its payment authorised and a picture stored, its session
    // kept for a resume.  Answers the server's order ID.
    QString interruptOrder(Run* run)
    {
        if (!fillCart(run, false).isEmpty())
            return QString();
        const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("dunes.jpg"), 900, 600));
        KpTestSupport::addLine(KpOrder::instance(), QStringLiteral("1001"), 1,
                               KpImage::newImage(file.absolutePath(), file.fileName()));
        run->choose(QStringLiteral("CREDITCARD"));
        run->payAndGoOn();
        if (run->at() != QLatin1String("vouchers"))
            return QString();
        run->next();
        if (run->at() != QLatin1String("offer"))
            return QString();
        run->acceptTerms();
        const QString stored = QDir(lab.server.dataFolder()).filePath(QStringLiteral("stored.log"));
        QFile::remove(stored);
        if (!lab.server.setScenario(QStringLiteral("setFileDIME|die|1")))
            return QString();
        KpTestSupport::boxTexts().clear();
        run->next();
        if (!QTest::qWaitFor([] { return !KpTestSupport::boxTexts().isEmpty(); }, 60000))
            return QString();
        run->cancel();
        lab.server.setScenario(QString());
        return KpTestSupport::readText(stored).section(QLatin1Char('/'), 0, 0);
    }

    // The demo server's record of the order: "closed" (by the customer's abort: no invoice),
    // "closed with invoice" or "open".
    QString orderState(const QString& orderID) const
    {
        const QByteArray json = KpTestSupport::readFile(
            QDir(lab.server.dataFolder()).filePath(QStringLiteral("orders/%1.json").arg(orderID)));
        const QJsonObject order = QJsonDocument::fromJson(json).object();
        if (order.isEmpty())
            return QStringLiteral("unknown");
        if (!order.value(QStringLiteral("closed")).toBool())
            return QStringLiteral("open");
        return order.value(QStringLiteral("invoiceNumber")).toString().isEmpty() ? QStringLiteral("closed")
                                                                                : QStringLiteral("closed with invoice");
    }

    // The customer gives the interrupted order up by the road: "start" (the question at the
    // next start, "Cancel transfer"), "order" (Order in the same run, "Start new order").
    // Answers where the controller went on to.
    static QStringList giveUp(const QString& road)
    {
        GivingUpController controller;
        if (road == QLatin1String("start")) {
            // as at the next start: the class-wide session and the cart's server order are gone
            KpNetworkingVARN::resetClassState();
            KpOrder::instance()->setVARNID(QString());
            KpOrder::instance()->setOrderSent(false);
            KpTestSupport::answerBoxesWithText(QStringLiteral("Cancel transfer"));
            controller.startWizardResumeIfNeccessary();
        } else {
            KpTestSupport::answerBoxesWithText(QStringLiteral("Start new order"));
            controller.startWizardNet();
        }
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        return controller.reached;
    }

    // The demo server started again on its data with sessions that end after one idle second,
    // and that second gone: the session of an interrupted order is no longer known there.
    bool expireSessions()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KP_DEMO_SESSION_SECONDS"), QStringLiteral("1"));
        lab.server.process.setProcessEnvironment(environment);
        const bool started = lab.server.restart();
        QTest::qWait(1600);
        return started;
    }
    // The demo server started again with sessions that last as usual.
    bool usualSessions()
    {
        lab.server.process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        return lab.server.restart();
    }

    // The one box of a session the lab's server ended while the customer waited: the order the
    // cart had opened there (none: empty) closed through the session, or not.
    static QString expiredBox(const QString& orderID, bool closed, bool german)
    {
        QString text = german ? QStringLiteral("Der Server des Labors hat die Sitzung dieser Bestellung beendet, weil sie "
                                               "eine Weile nicht genutzt wurde, deshalb kann die Bestellung von hier aus "
                                               "nicht weitergehen.")
                              : QStringLiteral("The lab's server ended the session of this order because it was not used "
                                               "for a while, so the order cannot go on from here.");
        if (!orderID.isEmpty() && closed)
            text += QStringLiteral(" The order %1 was cancelled at the lab, together with the payments reserved for it.")
                        .arg(orderID);
        else if (!orderID.isEmpty() && german)
            text += QStringLiteral(" Der Auftrag %1 konnte von hier aus nicht abgebrochen werden. Falls dafür eine Zahlung "
                                   "vorgemerkt wurde (Kreditkarte, Bankverbindung oder PayPal), wenden Sie sich bitte an "
                                   "das Labor und nennen Sie die Auftragsnummer %1.")
                        .arg(orderID);
        else if (!orderID.isEmpty())
            text += QStringLiteral(" The order %1 could not be cancelled from here. If a payment was reserved for it "
                                   "(credit card, bank account or PayPal), please contact the lab and give the order "
                                   "number %1.")
                        .arg(orderID);
        text += german ? QStringLiteral(" Ihr Warenkorb bleibt erhalten. Um ihn zu bestellen, starten Sie die Bestellung "
                                        "erneut und melden Sie sich wieder an.")
                       : QStringLiteral(" Your shopping cart is kept. To order it, start the order again and log in again.");
        return (german ? QStringLiteral("Ihre Sitzung beim Labor ist abgelaufen.|<qt>")
                       : QStringLiteral("Your session at the lab has expired.|<qt>"))
               + text + QStringLiteral("</qt>");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
        // The PayPal pages open the demo server's page in no browser.
        KpUrlOpener::setOpener([](const QUrl& url) {
            openedAddresses() << url;
            return true;
        });
    }
    void cleanupTestCase() { KpUrlOpener::setOpener({}); }
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        if (KpConfig::hasInstance()) {
            KpConfig::instance()->clearSessionID(true);
            KpConfig::instance()->clearOpenedOrder();
        }
        if (history) {
            history->finishReorder();
            history.reset();
        }
        KpOrder::setOrder(nullptr);
        QVERIFY(serveLabPriceList(false));
    }

    // The price list taken over at the login lacks the product of a cart line: the page that
    // would authorise the payment (or, paid by invoice, the offer that opens the order) is not
    // entered; one box names the line and says what to do; nothing is opened, authorised or
    // sent on the server, and a Cancel then leaves nothing to close.
    void goneProductRefusedBeforeAnyOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("stays");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s card", kind) << kind << "CREDITCARD" << "choice";
            QTest::addRow("%s debit", kind) << kind << "DEBIT" << "choice";
            QTest::addRow("%s PayPal", kind) << kind << "PAYPAL" << "choice";
            QTest::addRow("%s invoice", kind) << kind << "INVOICE" << "vouchers";
        }
    }
    void goneProductRefusedBeforeAnyOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payment);
        QFETCH(QString, stays);
        std::unique_ptr<Run> run = newRun(kind);
        const QString product = fillCart(run.get(), true, payment == QLatin1String("PAYPAL") ? 8 : 2);
        QVERIFY(!product.isEmpty() && product != QLatin1String("-"));
        QCOMPARE(run->at(), QStringLiteral("choice"));
        KpTestSupport::boxTexts().clear();
        run->choose(payment);
        if (run->at() == QLatin1String("vouchers") && stays != QLatin1String("vouchers"))
            QFAIL("the vouchers were entered");
        if (run->at() == QLatin1String("vouchers"))
            run->next();
        const QString box = QStringLiteral("The order cannot be written.|<qt>line 1 (%1, product ID 101): the product "
                                           "is not in the price list.<p>The lab no longer offers the product of this "
                                           "line. Please remove the line from the shopping cart or choose another "
                                           "product for it, then order again.</qt>")
                                .arg(product.toHtmlEscaped());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
        QCOMPARE(run->at(), stays);
        // Again: the same box, the same page.
        run->next();
        QCOMPARE(KpTestSupport::boxTexts(), (QStringList{ box, box }));
        QCOMPARE(run->at(), stays);
        run->cancel();
        QCOMPARE(orderCalls(), QStringList());
    }

    // Card and bank account, Back and on over the payment page and the vouchers: one order,
    // authorised once (PayPal: once more where it is chosen again on the choice, which starts
    // a new payment at PayPal).  Back from the offer (the order sent) and on over the payment
    // page: the sent order is closed and a fresh one takes the cart, authorised once.  Cancel
    // closes it.
    void paymentAuthorisedOncePerOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payment");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s card", kind) << kind << "CREDITCARD";
            QTest::addRow("%s debit", kind) << kind << "DEBIT";
            QTest::addRow("%s PayPal", kind) << kind << "PAYPAL";
        }
    }
    void paymentAuthorisedOncePerOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payment);
        std::unique_ptr<Run> run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false, payment == QLatin1String("PAYPAL") ? 8 : 2), QString());
        run->choose(payment);
        QCOMPARE(run->at(), QStringLiteral("payment"));
        run->payAndGoOn();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        // Go Back and Continue, twice over the payment page, once from the choice on.
        run->back();
        QCOMPARE(run->at(), QStringLiteral("payment"));
        run->payAndGoOn();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->back();
        run->back();
        QCOMPARE(run->at(), QStringLiteral("choice"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("payment"));
        run->payAndGoOn();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        QStringList calls{ "openOrder", "verifyPayment" };
        if (payment == QLatin1String("PAYPAL"))
            calls << "verifyPayment";
        QCOMPARE(orderCalls(), calls);
        // The offer sends the order; Back over the payment page makes a fresh order of it.
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        run->back();
        run->back();
        QCOMPARE(run->at(), QStringLiteral("payment"));
        run->payAndGoOn();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->back();
        run->payAndGoOn();
        calls << "setVARNOrderXML" << "closeOrder" << "openOrder" << "verifyPayment";
        QCOMPARE(orderCalls(), calls);
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        run->cancel();
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 2);
        QVERIFY(KpOrder::instance()->VARNID().isEmpty());
    }

    // Passing over the choice of delivery and payment forgets no saved choice: the store the
    // customer picked up from last time stays remembered, whether the customer goes on to the
    // store page, goes back or cancels there.
    void savedStoreKeptOverThePickUpChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("leave"); // how the customer leaves after the choice
        for (const char* kind : { "configurable", "classic" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, cancel").arg(kind))) << kind << "cancel";
            QTest::newRow(qPrintable(QStringLiteral("%1, back and cancel").arg(kind))) << kind << "back";
        }
    }
    void savedStoreKeptOverThePickUpChoice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, leave);
        std::unique_ptr<Run> run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false), QString());
        // The lab's second store, as the store page lists it.
        QVERIFY(KpStoreList::instance()->stores().size() > 1);
        const QString saved = KpStoreList::instance()->stores().at(1)->toString();
        QCOMPARE(saved, QStringLiteral("80331 München, Demo Photo Lab Corner, Marktplatz 7"));
        KpConfig::instance()->setStore(saved);
        auto* pickUp = child<QRadioButton>(run->page(), QStringLiteral("OUTLET/PICKUP"));
        QVERIFY(pickUp);
        pickUp->setChecked(true);
        run->next();
        QVERIFY2(run->at() != QLatin1String("choice"), qPrintable(run->at()));
        QCOMPARE(KpConfig::instance()->store(), saved);
        if (leave == QLatin1String("back")) {
            run->back();
            QCOMPARE(run->at(), QStringLiteral("choice"));
        }
        run->cancel();
        QCOMPARE(KpConfig::instance()->store(), saved);
        KpTestSupport::forgetSettings();
        QCOMPARE(KpConfig::instance()->store(), saved);
    }

    // PayPal started again in one order.  A second start asks first: Ok sends the customer to a
    // new checkout at PayPal (the server authorises anew: a new transaction and its own address),
    // the second restart as the first; Cancel keeps the payment begun.  PayPal chosen again
    // after Back starts afresh too.  Plain Back and Continue over the PayPal page authorise
    // nothing again.  The order goes on with the last transaction.
    void paypalStartsAfresh_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("authorisations");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s restart Ok", kind) << kind << "Ok" << 3;
            QTest::addRow("%s restart Cancel", kind) << kind << "Cancel" << 1;
            QTest::addRow("%s PayPal chosen again", kind) << kind << "chosen again" << 3;
            QTest::addRow("%s Back and Continue", kind) << kind << "Back and Continue" << 1;
        }
    }
    void paypalStartsAfresh()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        QFETCH(int, authorisations);
        std::unique_ptr<Run> run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false, 8), QString());
        KpOrder* cart = KpOrder::instance();
        run->choose(QStringLiteral("PAYPAL"));
        QCOMPARE(run->at(), QStringLiteral("payment"));
        openedAddresses().clear();
        KpTestSupport::boxTexts().clear();
        auto start = [&] {
            auto* button = child<QPushButton>(run->page(), QStringLiteral("paypal"));
            QVERIFY(button);
            button->click();
        };
        start();
        QCOMPARE(openedAddresses().size(), 1);
        QStringList tokens{ cart->paypalToken };
        QVERIFY(!tokens.first().isEmpty());
        const QString again = QStringLiteral("You already started a payment with PayPal.|Do you want to start your "
                                             "webbrowser again?");
        QStringList boxes;
        for (int round = 0; round < 2; ++round) {
            if (road == QLatin1String("Ok") || road == QLatin1String("Cancel")) {
                KpTestSupport::answerBoxes(road == QLatin1String("Ok") ? QMessageBox::Ok : QMessageBox::Cancel);
                start();
                boxes << again;
            } else if (road == QLatin1String("chosen again")) {
                run->back();
                QCOMPARE(run->at(), QStringLiteral("choice"));
                QVERIFY(child<QRadioButton>(run->page(), QStringLiteral("MAIL/PAYPAL"))->isChecked());
                run->next();
                QCOMPARE(run->at(), QStringLiteral("payment"));
                QVERIFY(cart->paypalToken.isEmpty());
                start();
            } else {
                run->next();
                QCOMPARE(run->at(), QStringLiteral("vouchers"));
                run->back();
                QCOMPARE(run->at(), QStringLiteral("payment"));
            }
            if (!cart->paypalToken.isEmpty() && !tokens.contains(cart->paypalToken))
                tokens << cart->paypalToken;
        }
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        QCOMPARE(KpTestSupport::boxTexts(), boxes);
        // One transaction and one address in the browser for each authorisation, none twice.
        QCOMPARE(tokens.size(), authorisations);
        QCOMPARE(openedAddresses().size(), authorisations);
        for (int k = 0; k < authorisations; ++k) {
            QVERIFY2(openedAddresses().at(k).query().contains(QStringLiteral("token=") + tokens.at(k)),
                     qPrintable(openedAddresses().at(k).toString()));
        }
        QCOMPARE(cart->paypalToken, tokens.last());
        QStringList calls{ "openOrder" };
        for (int k = 0; k < authorisations; ++k)
            calls << "verifyPayment";
        QCOMPARE(orderCalls(), calls);
        // The page is complete: the order goes on with the last transaction.
        run->next();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        QCOMPARE(orderCalls(), calls);
        run->cancel();
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
    }

    // Within one order the customer goes Back to the choice and takes another payment, then the
    // one authorised before again: a card or bank account already authorised for the order's
    // amount is not authorised again, whatever was chosen in between; every PayPal start is.
    void everyAuthorisedPaymentKeptForTheOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<int>("authorisations");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s card, PayPal, card", kind) << kind << QStringList{ "CREDITCARD", "PAYPAL", "CREDITCARD" } << 2;
            QTest::addRow("%s bank, card, bank", kind) << kind << QStringList{ "DEBIT", "CREDITCARD", "DEBIT" } << 2;
            QTest::addRow("%s card, PayPal, PayPal, card", kind)
                << kind << QStringList{ "CREDITCARD", "PAYPAL", "PAYPAL", "CREDITCARD" } << 3;
            QTest::addRow("%s PayPal, card, PayPal, card, bank, card", kind)
                << kind << QStringList{ "PAYPAL", "CREDITCARD", "PAYPAL", "CREDITCARD", "DEBIT", "CREDITCARD" } << 4;
        }
    }
    void everyAuthorisedPaymentKeptForTheOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, payments);
        QFETCH(int, authorisations);
        std::unique_ptr<Run> run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false, 8), QString());
        KpTestSupport::boxTexts().clear();
        for (const QString& payment : payments) {
            QCOMPARE(run->at(), QStringLiteral("choice"));
            run->choose(payment);
            QCOMPARE(run->at(), QStringLiteral("payment"));
            run->payAndGoOn();
            QCOMPARE(run->at(), QStringLiteral("vouchers"));
            run->back();
            run->back();
        }
        QCOMPARE(run->at(), QStringLiteral("choice"));
        QStringList calls{ "openOrder" };
        for (int k = 0; k < authorisations; ++k)
            calls << "verifyPayment";
        QCOMPARE(orderCalls(), calls);
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        // The order goes on with the last payment chosen.
        run->choose(payments.last());
        run->payAndGoOn();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        QCOMPARE(orderCalls(), calls);
        run->cancel();
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
    }

    // Paid by invoice, Back and on over the offer: each entry sends the cart to a fresh order,
    // and the order it replaces is closed first; Cancel on the offer closes the last one.  The
    // configurable and the classic wizard, and a re-order of an earlier order.
    void leftOrdersAreClosed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("configurable") << "configurable";
        QTest::newRow("classic") << "classic";
        QTest::newRow("re-order") << "re-order";
    }
    void leftOrdersAreClosed()
    {
        QFETCH(QString, kind);
        std::unique_ptr<Run> run;
        if (kind == QLatin1String("re-order")) {
            lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
            history = std::make_unique<KpNetworkingVARN>();
            KpOrder::setOrder(nullptr);
            KpOrder* own = KpOrder::instance();
            own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
            own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
            QVERIFY2(history->prepareReorder(QStringLiteral("699001")), qPrintable(history->getErrorString()));
            auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
            QVERIFY(reorder);
            lab.server.clearCalls();
            run = std::make_unique<ConfigurableRun>(reorder);
            QVERIFY(run->toChoice());
        } else {
            run = newRun(kind);
            QCOMPARE(fillCart(run.get(), false), QString());
        }
        run->choose(QStringLiteral("INVOICE"));
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        QCOMPARE(orderCalls(), (QStringList{ "openOrder", "setVARNOrderXML" }));
        run->back();
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        QCOMPARE(orderCalls(), (QStringList{ "openOrder", "setVARNOrderXML", "closeOrder", "openOrder", "setVARNOrderXML" }));
        run->cancel();
        QCOMPARE(orderCalls(), (QStringList{ "openOrder", "setVARNOrderXML", "closeOrder", "openOrder", "setVARNOrderXML",
                                             "closeOrder" }));
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }

    // An order whose transfer broke off stays open on the server until the customer gives it up
    // at the next start ("Cancel transfer") or at Order ("Start new order"): then it is closed
    // there with the abort, through the stored session, and only then is the session removed;
    // one box tells the customer that the order was cancelled at the lab.
    // While the server cannot be reached one box says so, the session stays and no new order
    // starts; given up again once the server is back, the order is closed.  A second interrupted
    // order in the same run is given up the same way.  Both wizard kinds.
    void givenUpInterruptedOrdersAreClosed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s, Cancel transfer at the next start", kind) << kind << "start";
            QTest::addRow("%s, Start new order at Order", kind) << kind << "order";
        }
    }
    void givenUpInterruptedOrdersAreClosed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        const QString question = QStringLiteral("Transfer interrupted.|The last order was not transferred completely.");
        const QString notCancelled = QStringLiteral(
            "The interrupted order was not cancelled.|<qt>The lab's server could not be reached, so the interrupted "
            "order is still open there. Please check your internet connection. The next time you order or start "
            "the program you are asked again and can cancel the order or continue its transfer. The order number "
            "is %1.</qt>");
        const QString cancelled = QStringLiteral(
            "The interrupted order was cancelled.|<qt>The lab has cancelled your order %1, together with the payments "
            "reserved for it: it was not placed. Your shopping cart is kept.</qt>");
        const QStringList newOrder = road == QLatin1String("order") ? QStringList{ "new order" } : QStringList();
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(kind);
        for (int order = 1; order <= 2; ++order) {
            if (order == 2)
                run = nextRun(kind);
            const QString orderID = interruptOrder(run.get());
            QVERIFY2(!orderID.isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
            run.reset();
            const QString session = KpConfig::instance()->sessionID();
            QVERIFY(!session.isEmpty());
            const QString settings = KpConfig::instance()->settingsFileName();
            QVERIFY(KpTestSupport::readText(settings).contains(session));
            QCOMPARE(orderState(orderID), QStringLiteral("open"));

            if (order == 1) {
                // the server still away: told, kept, no new order
                KpTestSupport::boxTexts().clear();
                QCOMPARE(giveUp(road), QStringList());
                QCOMPARE(KpTestSupport::boxTexts(), (QStringList{ question, notCancelled.arg(orderID) }));
                QCOMPARE(KpConfig::instance()->sessionID(), session);
                QVERIFY(KpTestSupport::readText(settings).contains(session));
            }
            QVERIFY(lab.server.restart());
            QCOMPARE(orderState(orderID), QStringLiteral("open"));
            lab.server.clearCalls();
            KpTestSupport::boxTexts().clear();
            QCOMPARE(giveUp(road), newOrder);
            QCOMPARE(KpTestSupport::boxTexts(), (QStringList{ question, cancelled.arg(orderID) }));
            QCOMPARE(orderCalls(), QStringList{ "closeOrder" });
            QCOMPARE(orderState(orderID), QStringLiteral("closed"));
            QVERIFY(KpConfig::instance()->sessionID().isEmpty());
            QVERIFY(!KpTestSupport::readText(settings).contains(session));
            QVERIFY(KpOrder::instance()->VARNID().isEmpty());
        }
    }

    // The lab's server has dropped the session of the interrupted order (idle too long) while the
    // program still keeps it: given up at the next start or at Order, the abort is answered
    // "Session unknown or expired".  The order could not be closed: one box says so and what to
    // do, and the useless session is removed, so that the question does not come again; at
    // Order the new order goes on.  A second interrupted order in the same run the same way.
    // Both wizard kinds.
    void expiredSessionsOfGivenUpOrders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("language");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s, Cancel transfer at the next start", kind) << kind << "start" << "en";
            QTest::addRow("%s, Start new order at Order", kind) << kind << "order" << "en";
        }
        QTest::newRow("configurable, Auftrag abbrechen, German") << "configurable" << "start" << "de";
    }
    void expiredSessionsOfGivenUpOrders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        QFETCH(QString, language);
        const bool german = language == QLatin1String("de");
        // The lab is asked first: the session it no longer knows is told at once, without the
        // question, whose answers could do nothing with it.
        const QString expired = german
            ? QStringLiteral("Ihr Auftrag wurde nicht aufgegeben.|<qt>Der Server des Labors kennt die Sitzung für Ihren "
                             "Auftrag %1 nicht mehr; deshalb kann der Auftrag von hier aus weder fortgesetzt noch "
                             "abgebrochen werden, und er wurde nicht angenommen. Ihr Warenkorb bleibt erhalten: Sie "
                             "können ihn erneut bestellen. Falls für den Auftrag eine Zahlung vorgemerkt wurde, wenden "
                             "Sie sich bitte an das Labor.</qt>")
            : QStringLiteral("Your order was not placed.|<qt>The lab's server no longer knows the session of your order "
                             "%1, so the order can no longer be continued or cancelled from here; it was not placed. Your "
                             "shopping cart is kept: you can order it again. If a payment was reserved for the order, "
                             "please contact the lab about it.</qt>");
        const QStringList newOrder = road == QLatin1String("order") ? QStringList{ "new order" } : QStringList();
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(kind);
        for (int order = 1; order <= 2; ++order) {
            if (order == 2) {
                QVERIFY(usualSessions());
                run = nextRun(kind);
            }
            const QString orderID = interruptOrder(run.get());
            QVERIFY2(!orderID.isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
            run.reset();
            const QString session = KpConfig::instance()->sessionID();
            QVERIFY(!session.isEmpty());
            const QString settings = KpConfig::instance()->settingsFileName();
            QVERIFY(expireSessions());
            lab.server.clearCalls();
            KpTestSupport::boxTexts().clear();
            if (german)
                KpTR::setSourceLanguage(QStringLiteral("de"));
            QStringList reached;
            if (german) {
                GivingUpController controller;
                KpNetworkingVARN::resetClassState();
                KpOrder::instance()->setVARNID(QString());
                KpTestSupport::answerBoxesWithText(QStringLiteral("Auftrag abbrechen"));
                controller.startWizardResumeIfNeccessary();
                KpTestSupport::answerBoxes(QMessageBox::Ok);
                reached = controller.reached;
                KpTR::setSourceLanguage(QStringLiteral("en"));
            } else {
                reached = giveUp(road);
            }
            QCOMPARE(reached, newOrder);
            QCOMPARE(KpTestSupport::boxTexts(), QStringList{ expired.arg(orderID) });
            QCOMPARE(orderCalls(), QStringList());
            // The lab still has the order open: nothing here closed it.
            QCOMPARE(orderState(orderID), QStringLiteral("open"));
            QVERIFY(KpConfig::instance()->sessionID().isEmpty());
            QVERIFY(!KpTestSupport::readText(settings).contains(session));
            QVERIFY(KpOrder::instance()->VARNID().isEmpty());
            // Not asked again.
            QVERIFY(!KpConfig::instance()->hasResumeSession());
        }
        QVERIFY(usualSessions());
    }

    // "Continue transfer" of an interrupted order whose session the lab's server has dropped:
    // one box names the error and says that the order can no longer be continued (no promise
    // to continue it), the dead session is removed and the wizard ends.  Both wizard kinds.
    void resumeOfAnExpiredSession_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("configurable") << "configurable";
        QTest::newRow("classic") << "classic";
    }
    void resumeOfAnExpiredSession()
    {
        QFETCH(QString, kind);
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(kind);
        const QString orderID = interruptOrder(run.get());
        QVERIFY2(!orderID.isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        run.reset();
        QVERIFY(!KpConfig::instance()->sessionID().isEmpty());
        QVERIFY(expireSessions());
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        // A wizard that waits where it cannot go on is closed by the test after a minute.
        bool hung = false;
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [&hung] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                hung = true;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        guard.start(60000);
        GivingUpController controller;
        controller.resumes = true;
        KpNetworkingVARN::resetClassState();
        KpOrder::instance()->setVARNID(QString());
        // The resume as "Continue transfer" starts it (the question at the start asks the lab
        // first and would tell the dropped session itself).
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        controller.startWizardResume();
        guard.stop();
        QVERIFY2(!hung, "the wizard stayed open");
        QCOMPARE(controller.reached, QStringList{ "resume" });
        const QStringList boxes = KpTestSupport::boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.last().contains(QStringLiteral("Session unknown or expired")), qPrintable(boxes.last()));
        QVERIFY2(!boxes.last().contains(QStringLiteral("can be continued")), qPrintable(boxes.last()));
        QVERIFY2(boxes.last().endsWith(QStringLiteral(
                     "<p>The lab's server no longer knows the session of this order, so the order can no longer "
                     "be continued. Your shopping cart is kept: you can order it again. If a payment was reserved "
                     "for the interrupted order, please contact the lab about it.</qt>")),
                 qPrintable(boxes.last()));
        QVERIFY(KpConfig::instance()->sessionID().isEmpty());
        QVERIFY(!KpConfig::instance()->hasResumeSession());
        QCOMPARE(orderState(orderID), QStringLiteral("open"));
        QVERIFY(!lab.calls().contains(QStringLiteral("setFileDIME")));
        QVERIFY(usualSessions());
    }

    // The session of the order expires while the customer waits on a page of either wizard (the
    // lab's server ends a session left unused): the page's next server call, or Cancel, gives
    // one box that names the expiry and the next step, never another cause (PayPal "not possible
    // at the moment", a bare "Session unknown or expired" at every Continue).  The order opened
    // for the cart is closed through its session where the lab still takes it (a lab that
    // answered so to one call only); otherwise the box gives its number, to tell the lab about a
    // payment reserved for it.  The wizard ends with the cart kept; ordered again, the customer
    // logs in anew and goes on.
    void expiredSessionOnEveryPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("labStillKnows");
        QTest::addColumn<bool>("german");
        for (const char* kind : { "configurable", "classic" }) {
            for (const char* page : { "card", "debit", "PayPal", "invoice", "offer", "offer, back", "store" })
                QTest::addRow("%s, %s", kind, page) << kind << page << false << false;
            QTest::addRow("%s, card, the lab still knows the order", kind) << kind << "card" << true << false;
        }
        QTest::newRow("configurable, PayPal, German") << "configurable" << "PayPal" << false << true;
    }
    void expiredSessionOnEveryPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        QFETCH(bool, labStillKnows);
        QFETCH(bool, german);
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        std::unique_ptr<Run> run = newRun(kind);
        if (kind == QLatin1String("classic") && page == QLatin1String("store")) {
            // The classic wizard has its store page when the lab's delivery methods, taken over
            // at a login, offer the store.
            QVERIFY(run->toChoice());
            run->cancel();
            run = nextRun(kind);
        }
        QCOMPARE(fillCart(run.get(), false, 8), QString());
        KpOrder* cart = KpOrder::instance();
        const int lines = cart->rowCount();
        const QMap<QString, QString> payments{ { "card", "CREDITCARD" }, { "debit", "DEBIT" }, { "PayPal", "PAYPAL" },
                                               { "invoice", "INVOICE" }, { "offer", "INVOICE" },
                                               { "offer, back", "INVOICE" }, { "store", "PICKUP" } };
        const bool paymentPage = page == QLatin1String("card") || page == QLatin1String("debit")
                                 || page == QLatin1String("PayPal");
        run->choose(payments.value(page));
        // Where the customer waits: on the payment page of an order opened with the payment
        // authorised, on the vouchers (nothing opened yet), on the offer (the order sent), on the
        // store page with a store chosen.
        if (paymentPage) {
            QCOMPARE(run->at(), QStringLiteral("payment"));
            run->payAndGoOn();
            QCOMPARE(run->at(), QStringLiteral("vouchers"));
            run->back();
            QCOMPARE(run->at(), QStringLiteral("payment"));
        } else if (page.startsWith(QLatin1String("offer"))) {
            run->next();
            QCOMPARE(run->at(), QStringLiteral("offer"));
        } else if (page == QLatin1String("store")) {
            QCOMPARE(run->at(), QStringLiteral("store"));
            auto* stores = run->page()->findChild<QListWidget*>();
            QVERIFY(stores && stores->count() > 0);
            stores->setCurrentRow(0);
        } else {
            QCOMPARE(run->at(), QStringLiteral("vouchers"));
        }
        const QString orderID = cart->VARNID();
        QCOMPARE(orderID.isEmpty(), page == QLatin1String("invoice") || page == QLatin1String("store"));
        if (labStillKnows)
            QVERIFY(lab.server.setScenario(QStringLiteral("verifyPayment|code|4001|Session unknown or expired|1")));
        else
            QVERIFY(expireSessions());
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        if (german)
            KpTR::setSourceLanguage(QStringLiteral("de"));
        QStringList boxes;
        if (page == QLatin1String("card") || page == QLatin1String("debit")) {
            // Other card or bank data: authorised anew.
            auto* edit = child<QLineEdit>(run->page(), page == QLatin1String("card") ? QStringLiteral("cardnumberEdit")
                                                                                      : QStringLiteral("accountEdit"));
            QVERIFY(edit);
            edit->setText(page == QLatin1String("card") ? QStringLiteral("5555555555554444") : QStringLiteral("9876543210"));
            run->next();
        } else if (page == QLatin1String("PayPal")) {
            child<QPushButton>(run->page(), QStringLiteral("paypal"))->click();
            boxes << (german ? QStringLiteral("Sie haben bereits eine Bezahlung mit PayPal begonnen.|Wollen Sie den "
                                              "Webbrowser erneut starten?")
                             : QStringLiteral("You already started a payment with PayPal.|Do you want to start your "
                                              "webbrowser again?"));
        } else if (page == QLatin1String("offer")) {
            run->cancel();
        } else if (page == QLatin1String("offer, back")) {
            // Back to the vouchers and on again: the cart goes to the lab anew, as a new order.
            run->back();
            QCOMPARE(run->at(), QStringLiteral("vouchers"));
            run->next();
        } else {
            run->next();
            if (page == QLatin1String("store")) {
                QCOMPARE(run->at(), QStringLiteral("vouchers"));
                run->next();
            }
        }
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        boxes << expiredBox(orderID, labStillKnows, german);
        QCOMPARE(KpTestSupport::boxTextsButPriceNotes(), boxes);
        QVERIFY(run->ended());
        QVERIFY(cart->VARNID().isEmpty());
        QCOMPARE(cart->rowCount(), lines);
        // Closed through the session where the lab still takes it; the order of an ended
        // session stays for the lab to see to.
        if (page == QLatin1String("offer, back")) {
            // On again from the vouchers, the order sent may first be closed to make way for a
            // new one: refused, the cart keeps it, and no new order is opened beside it.
            QVERIFY(lab.count(QStringLiteral("closeOrder")) >= 1);
            QCOMPARE(lab.count(QStringLiteral("openOrder")), 0);
        } else {
            QCOMPARE(lab.count(QStringLiteral("closeOrder")), orderID.isEmpty() ? 0 : 1);
        }
        if (!orderID.isEmpty())
            QCOMPARE(orderState(orderID), labStillKnows ? QStringLiteral("closed") : QStringLiteral("open"));

        // Ordered again: a new login, the cart as it was.
        run.reset();
        QVERIFY(lab.server.setScenario(QString()));
        QVERIFY(usualSessions());
        run = nextRun(kind);
        QVERIFY(run->toChoice());
        QCOMPARE(cart->rowCount(), lines);
        run->choose(QStringLiteral("INVOICE"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        const QStringList after = KpTestSupport::boxTextsButPriceNotes();
        QCOMPARE(after, boxes);
        run->cancel();
    }

    // An order of either wizard, paid by invoice, to its closing, with the demo server's
    // scenario during the sending and the closing (empty: as usual).  The wizard is then left
    // as the customer leaves it.  Answers the server's order ID.  The customer presses the
    // wizard's button that goes on as soon as the closing page shows (in *pressedEarly, where
    // the wizard stood before and after), and every box is answered with OK; in *pressable the
    // boxes under which that button could be pressed.
    QString orderToItsClosing(Run* run, const QString& scenario, QString* pressedEarly = nullptr,
                              QStringList* pressable = nullptr)
    {
        if (!fillCart(run, false).isEmpty())
            return QString();
        run->choose(QStringLiteral("INVOICE"));
        if (run->at() != QLatin1String("vouchers"))
            return QString();
        run->next();
        if (run->at() != QLatin1String("offer"))
            return QString();
        run->acceptTerms();
        const QString orderID = KpOrder::instance()->VARNID();
        if (orderID.isEmpty() || !lab.server.setScenario(scenario))
            return QString();
        KpTestSupport::boxTexts().clear();
        QStringList underBoxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([run, &underBoxes](KpPLUGIN::KpMessageBox* box) {
            KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
            if (QPushButton* goOn = run->goOnButton(); goOn && goOn->isEnabled())
                underBoxes << box->text();
            return box->button(QMessageBox::Ok);
        });
        // The closing page waits a little before it sends the close: the customer presses the
        // button then, before the lab has answered.
        KpWizPageOrderSendClose::setStartDelay(400);
        run->next();
        const bool waited = QTest::qWaitFor(
            [&] {
                if (pressedEarly && pressedEarly->isEmpty() && run->goOnButton()
                    && qobject_cast<KpWizPageOrderSendClose*>(run->page())) {
                    const QString closingPage = run->at();
                    const bool enabled = run->goOnButton()->isEnabled();
                    run->goOnButton()->click();
                    *pressedEarly = closingPage + (enabled ? QStringLiteral(" (enabled) -> ") : QStringLiteral(" -> "))
                                    + run->at();
                }
                // Closed, or the closing told in a box.
                return !KpTestSupport::boxTextsButPriceNotes().isEmpty()
                       || orderState(orderID) == QLatin1String("closed with invoice");
            },
            60000);
        KpWizPageOrderSendClose::setStartDelay(0);
        if (!waited)
            return QString();
        QTest::qWait(300);
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        if (pressable)
            *pressable = underBoxes;
        run->cancel();
        lab.server.setScenario(QString());
        return orderID;
    }

    // As at the next start (or at Order, road "order"), the customer gives one answer to every
    // question; the resume wizard runs where it is chosen and is closed once the order is.
    // Answers where the controller went on to.
    QStringList nextStart(const QString& road, const QString& answer, const QString& orderID)
    {
        GivingUpController controller;
        controller.resumes = true;
        KpNetworkingVARN::resetClassState();
        KpOrder::instance()->setVARNID(QString());
        KpOrder::instance()->setOrderSent(false);
        KpOrder::instance()->setInvoiceNumber(QString());
        KpTestSupport::answerBoxesWithText(answer);
        QTimer closer;
        int waited = 0;
        connect(&closer, &QTimer::timeout, [&] {
            ++waited;
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal && !qobject_cast<QMessageBox*>(modal) && !qobject_cast<QProgressDialog*>(modal)
                && (orderState(orderID) != QLatin1String("open") || waited > 300))
                modal->reject();
        });
        closer.start(200);
        if (road == QLatin1String("start"))
            controller.startWizardResumeIfNeccessary();
        else
            controller.startWizardNet();
        closer.stop();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        return controller.reached;
    }

    // An order whose closing answer was lost, in either wizard: the lab is asked what became of
    // it before anything else, the customer told "placed" with its invoice number or "not placed",
    // and the stored session removed; only an order the lab holds open offers to continue or
    // give it up, and "No open order" is never taken as given up.  Nothing is ordered twice.
    //  - answered: nothing stored, nothing asked later;
    //  - lost after the lab closed (the lab's server not reachable for the question right after,
    //    so the next start asks): placed, told at once at the next start, no question;
    //  - the same with the lab not reached (or refusing the question with an error of its own)
    //    at the next start and at the try after it: each time
    //    the box that it is not known whether the order was placed, nothing offered over it;
    //    then, the lab reached, placed;
    //  - lost before the lab closed: the order is open, the question comes, each answer does
    //    what it says (continued and placed, cancelled with a box that says so, a new order
    //    after the cancelled one).
    //  - the same, the give-up or the continued transfer answered "No open order" and the lab
    //    then not reached for the question of what became of the order (or refusing it with
    //    an error of its own), at the next start and at the try after it: each time the
    //    question, then the box that it is not known whether the order was placed, naming the
    //    order; nothing cancelled, continued or promised to be, no new order, the stored order
    //    kept to be asked about again; then, the lab reached, cancelled as given up, or
    //    continued and placed.
    // The configurable wizard's closing page cannot be left forwards before the lab has
    // answered, and its button to go on is not pressable under any box.
    void lostClosings_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QString>("answer");
        for (const char* kind : { "configurable", "classic" }) {
            for (const char* closing : { "answered", "lost after the lab closed", "lost after the lab closed, not asked at first",
                                         "lost after the lab closed, question refused at first", "lost before the lab closed",
                                         "lost before the lab closed, answered as not open, then the lab not reached",
                                         "lost before the lab closed, answered as not open, then the question refused" }) {
                for (const char* answer : { "Continue transfer", "Cancel transfer", "Start new order" })
                    QTest::addRow("%s, %s, %s", kind, closing, answer) << kind << closing << answer;
            }
        }
    }
    void lostClosings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, closing);
        QFETCH(QString, answer);
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        const bool after = closing.startsWith(QLatin1String("lost after"));
        const bool before = closing.startsWith(QLatin1String("lost before"));
        // The lab not reached for the question (the connection dropped), or answering it with an
        // error of its own.
        const bool refusedAtFirst = closing.endsWith(QLatin1String("question refused at first"));
        const bool notAskedAtFirst = closing.endsWith(QLatin1String("not asked at first")) || refusedAtFirst;
        QString scenario;
        if (after)
            scenario = QStringLiteral("closeOrder|lost|||1\ncloseOrder|drop|||1\ngetCurrentOpenOrder|drop|||1\n");
        else if (before)
            scenario = QStringLiteral("closeOrder|drop|||2\ngetCurrentOpenOrder|drop|||1\n");
        auto run = newRun(kind);
        QString pressedEarly;
        QStringList pressable;
        const QString orderID = orderToItsClosing(run.get(), scenario, &pressedEarly, &pressable);
        QVERIFY2(!orderID.isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        // The closing page cannot be left forwards before the lab's answer is in, nor under a box.
        if (kind == QLatin1String("configurable")) {
            QVERIFY(!pressedEarly.isEmpty());
            const QString closingPage = pressedEarly.section(QStringLiteral(" -> "), 0, 0);
            QCOMPARE(pressedEarly, closingPage + QStringLiteral(" -> ") + closingPage);
        }
        QCOMPARE(pressable, QStringList());
        const QString invoice = QStringLiteral("R-") + orderID;
        const QString unconfirmed = QStringLiteral(
            "The server is currently unable to send an order completion confirmation. This doesn't have to mean "
            "that your order is lost. Maybe the order was successful and you will get an email with an approval in "
            "some minutes.<p>The lab could not be asked either. The next time you order or start the program, the "
            "program asks the lab whether the order was placed and tells you; until then, please do not order the "
            "same pictures again.|");
        if (closing == QLatin1String("answered")) {
            QCOMPARE(orderState(orderID), QStringLiteral("closed with invoice"));
            QVERIFY(KpConfig::instance()->sessionID().isEmpty());
        } else {
            // No confirmation and the lab not reached: the box says what is true and what comes.
            QCOMPARE(KpTestSupport::boxTextsButPriceNotes(), QStringList{ unconfirmed });
            QCOMPARE(orderState(orderID), after ? QStringLiteral("closed with invoice") : QStringLiteral("open"));
            QVERIFY(!KpConfig::instance()->sessionID().isEmpty());
        }
        run.reset();

        const QString road = answer == QLatin1String("Start new order") ? QStringLiteral("order") : QStringLiteral("start");
        const QString question = QStringLiteral("Transfer interrupted.|The last order was not transferred completely.");
        if (notAskedAtFirst) {
            // The lab not reached at the next start nor at the try after it in the same run: the
            // close was sent, so the lab may have placed the order.  Each time one box says that
            // it is not known, names the order and what to do; nothing is offered over it (no
            // question, no resume, no new order) and the stored order stays to be asked again.
            const QString notKnown = QStringLiteral(
                "Whether your order was placed is not known.|<qt>The lab's server could not be reached or gave no "
                "answer, so it could not be asked whether it placed your order %1. The closing of the order was sent, so the lab may have placed "
                "it. The program asks the lab again the next time you order or start the program, and tells you. Your "
                "shopping cart is kept. Please look for the lab's confirmation e-mail or ask the lab, naming the order "
                "number %1, before you order the same pictures again.</qt>").arg(orderID);
            QVERIFY(lab.server.setScenario(refusedAtFirst ? QStringLiteral("getCurrentOpenOrder|code|5000|Service busy|2\n")
                                                          : QStringLiteral("getCurrentOpenOrder|drop|||2\n")));
            for (int attempt = 1; attempt <= 2; ++attempt) {
                lab.server.clearCalls();
                KpTestSupport::boxTexts().clear();
                QCOMPARE(nextStart(road, answer, orderID), QStringList());
                QCOMPARE(KpTestSupport::boxTextsButPriceNotes(), QStringList{ notKnown });
                QCOMPARE(orderCalls(), QStringList());
                QCOMPARE(lab.count(QStringLiteral("getCurrentOpenOrder")), 1);
                QVERIFY(KpConfig::instance()->hasResumeSession());
            }
        }
        if (closing.contains(QLatin1String("answered as not open"))) {
            // "No open order" to the give-up, or to the continued transfer: the lab may have
            // placed the order.  Then the lab not reached for the question (or refusing it): one
            // box says that it is not known, names the order and what to do; nothing is
            // cancelled or continued, no resume is promised, no new order starts, and the stored
            // order stays to be asked about again.  Twice in the run.
            const bool continuing = answer == QLatin1String("Continue transfer");
            const QString notKnown = QStringLiteral(
                "Whether your order was placed is not known.|<qt>The interrupted order could not be %2: the "
                "lab's server answered that your order %1 is no longer open there, so the lab may have placed it. "
                "Then the server could not be reached or gave no answer, so it could not be asked whether it did. The "
                "program asks the lab again the next time you order or start the program, and tells you. Your "
                "shopping cart is kept. Please look for the lab's confirmation e-mail or ask the lab, naming the "
                "order number %1, before you order the same pictures again.</qt>")
                                         .arg(orderID, continuing ? QStringLiteral("continued") : QStringLiteral("cancelled"));
            const QString followUp = closing.endsWith(QLatin1String("question refused"))
                                         ? QStringLiteral("getCurrentOpenOrder|code|5000|Service busy|1\n")
                                         : QStringLiteral("getCurrentOpenOrder|drop|||1\n");
            for (int attempt = 1; attempt <= 2; ++attempt) {
                // The first question (before the customer's answer) as usual, the give-up (or
                // the continued transfer's look for its order) answered "No open order", the
                // question after it not answered.
                QVERIFY(lab.server.setScenario(QStringLiteral("# try %1\ngetCurrentOpenOrder|delay|0||1\n%2")
                                                   .arg(attempt)
                                                   .arg(continuing ? QStringLiteral("getCurrentOpenOrder|code|4300|No open order|1\n")
                                                                   : QStringLiteral("closeOrder|code|4300|No open order|1\n"))
                                               + followUp));
                lab.server.clearCalls();
                KpTestSupport::boxTexts().clear();
                QCOMPARE(nextStart(road, answer, orderID), continuing ? QStringList{ "resume" } : QStringList());
                QCOMPARE(KpTestSupport::boxTextsButPriceNotes(), (QStringList{ question, notKnown }));
                QCOMPARE(orderCalls(), continuing ? QStringList() : QStringList{ "closeOrder" });
                QCOMPARE(lab.count(QStringLiteral("getCurrentOpenOrder")), continuing ? 3 : 2);
                QCOMPARE(orderState(orderID), QStringLiteral("open"));
                QVERIFY(KpConfig::instance()->hasResumeSession());
            }
            QVERIFY(lab.server.setScenario(QString()));
        }
        // The lab reached (after a restart).
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        const QStringList reached = nextStart(road, answer, orderID);
        const QString placed = QStringLiteral("Your order was placed.|<qt>The lab has placed your order %1 with the invoice "
                                              "number %2. Nothing more needs to be sent for it. Your shopping cart is "
                                              "kept; ordering it again would be a new order, charged again.</qt>")
                                   .arg(orderID, invoice);
        QStringList boxes;
        QStringList goneOn;
        QString state;
        if (closing == QLatin1String("answered")) {
            // Nothing stored: nothing asked, a new order starts at Order.
            if (road == QLatin1String("order"))
                goneOn << QStringLiteral("new order");
            state = QStringLiteral("closed with invoice");
        } else if (after) {
            boxes << placed;
            state = QStringLiteral("closed with invoice");
        } else {
            boxes << question;
            if (answer == QLatin1String("Continue transfer")) {
                goneOn << QStringLiteral("resume");
                state = QStringLiteral("closed with invoice");
            } else {
                // Given up: cancelled at the lab, and the customer told so.
                boxes << QStringLiteral("The interrupted order was cancelled.|<qt>The lab has cancelled your order %1, "
                                        "together with the payments reserved for it: it was not placed. Your shopping "
                                        "cart is kept.</qt>")
                             .arg(orderID);
                if (answer == QLatin1String("Start new order"))
                    goneOn << QStringLiteral("new order");
                state = QStringLiteral("closed");
            }
        }
        const QStringList shown = KpTestSupport::boxTextsButPriceNotes();
        QCOMPARE(shown, boxes);
        QCOMPARE(reached, goneOn);
        QCOMPARE(orderState(orderID), state);
        // Closed once at most, never opened again over it.
        QVERIFY2(lab.count(QStringLiteral("closeOrder")) <= 1, qPrintable(lab.calls().join(QLatin1Char(' '))));
        QCOMPARE(lab.count(QStringLiteral("openOrder")), 0);
        QVERIFY(KpConfig::instance()->sessionID().isEmpty());
        QVERIFY(!KpConfig::instance()->hasResumeSession());
        lab.server.setScenario(QString());
        // Asked again: nothing more comes.
        KpTestSupport::boxTexts().clear();
        QCOMPARE(nextStart(QStringLiteral("start"), answer, orderID), QStringList());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    }

    // A picture's upload of a first transfer answered "No open order": the lab may have placed
    // the order, so both wizards ask it what became of the order before they say anything, and
    // neither promises that the transfer can be continued where that is not known.
    //  - the lab answers (the order still open there): the transfer's error with how to go on;
    //  - the lab not reached for the question: the box that it is not known whether the order
    //    was placed, naming the order; the stored order kept to be asked about again.
    void notOpenAtUpload_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reached");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s, lab reached", kind) << kind << true;
            QTest::addRow("%s, lab not reached", kind) << kind << false;
        }
    }
    void notOpenAtUpload()
    {
        QFETCH(QString, kind);
        QFETCH(bool, reached);
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false), QString());
        run->choose(QStringLiteral("INVOICE"));
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        run->acceptTerms();
        const QString orderID = KpOrder::instance()->VARNID();
        QVERIFY(!orderID.isEmpty());
        QVERIFY(lab.server.setScenario(QStringLiteral("setFileDIME|code|4300|No open order|\n")
                                       + (reached ? QString() : QStringLiteral("getCurrentOpenOrder|drop|||1\n"))));
        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        run->next();
        QVERIFY(QTest::qWaitFor([] { return !KpTestSupport::boxTextsButPriceNotes().isEmpty(); }, 60000));
        QTest::qWait(300);
        const QStringList shown = KpTestSupport::boxTextsButPriceNotes();
        // The lab was asked before anything was said.
        QCOMPARE(lab.count(QStringLiteral("getCurrentOpenOrder")), 1);
        QStringList boxes;
        if (reached) {
            // The lab holds the order open: it can be continued, as the box says.
            boxes << QStringLiteral("Error.|<qt>No open order [14300]<p>Your order is on the lab's server and can be "
                                    "continued: start the order again when the connection works and choose \"Continue "
                                    "transfer\". The pictures already sent are not sent again.</qt>");
        } else {
            boxes << QStringLiteral(
                         "Whether your order was placed is not known.|<qt>The interrupted order could not be continued: "
                         "the lab's server answered that your order %1 is no longer open there, so the lab may have "
                         "placed it. Then the server could not be reached or gave no answer, so it could not be asked "
                         "whether it did. The program asks the lab again the next time you order or start the program, "
                         "and tells you. Your shopping cart is kept. Please look for the lab's confirmation e-mail or ask "
                         "the lab, naming the order number %1, before you order the same pictures again.</qt>")
                         .arg(orderID);
        }
        QCOMPARE(shown, boxes);
        QCOMPARE(orderState(orderID), QStringLiteral("open"));
        QVERIFY(KpConfig::instance()->hasResumeSession());
        run->cancel();
        lab.server.setScenario(QString());
        // Given up afterwards (the lab reached): cancelled, nothing more left over.
        KpTestSupport::boxTexts().clear();
        nextStart(QStringLiteral("start"), QStringLiteral("Cancel transfer"), orderID);
        QCOMPARE(orderState(orderID), QStringLiteral("closed"));
        QVERIFY(!KpConfig::instance()->hasResumeSession());
    }

    // The customer closes the wizard's window while "Finishing order ..." waits for the lab's
    // answer to the close: the lab places the order all the same, so the wizard stays and shows
    // the invoice page; it does not vanish without a word over an order that was charged.
    void windowClosedWhileTheOrderIsFinished()
    {
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(QStringLiteral("configurable"));
        QCOMPARE(fillCart(run.get(), false), QString());
        run->choose(QStringLiteral("INVOICE"));
        QCOMPARE(run->at(), QStringLiteral("vouchers"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        run->acceptTerms();
        const QString orderID = KpOrder::instance()->VARNID();
        QVERIFY(!orderID.isEmpty());
        lab.server.clearCalls();
        QVERIFY(lab.server.setScenario(QStringLiteral("closeOrder|delay|3||1\n")));
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        QWidget* window = static_cast<ConfigurableRun*>(run.get())->wizard.get();
        window->show();
        // The window's close comes while the program waits for the lab, as the window system
        // delivers it: queued, and taken once the program looks at its events again.
        std::thread closer([window] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            QCoreApplication::postEvent(window, new QCloseEvent);
        });
        run->next();
        const bool closed = QTest::qWaitFor([&] { return orderState(orderID) == QLatin1String("closed with invoice"); }, 20000);
        closer.join();
        QTest::qWait(500);
        lab.server.setScenario(QString());
        QVERIFY(closed);
        QVERIFY(!run->ended());
        QVERIFY(window->isVisible());
        QVERIFY(!qobject_cast<KpWizPageOrderSendClose*>(run->page()));
        QCOMPARE(KpTestSupport::boxTextsButPriceNotes(), QStringList());
        QCOMPARE(lab.count(QStringLiteral("closeOrder")), 1);
        run->cancel();
    }

    // An order the lab opened and the program left open when it ended before the transfer began
    // (killed while the products are prepared): the next start, or Order, finds it, closes it at
    // the lab through its own session and tells the customer it was not placed; at Order the new
    // order goes on.  The record is written when the lab opens the order.  Both wizard kinds.
    void orderLeftOpenByAnEndedProgram_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        for (const char* kind : { "configurable", "classic" }) {
            QTest::addRow("%s, next start", kind) << kind << "start";
            QTest::addRow("%s, Order", kind) << kind << "order";
        }
    }
    void orderLeftOpenByAnEndedProgram()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        if (lab.server.process.state() == QProcess::NotRunning)
            QVERIFY(lab.server.restart());
        auto run = newRun(kind);
        QCOMPARE(fillCart(run.get(), false), QString());
        run->choose(QStringLiteral("INVOICE"));
        run->next();
        QCOMPARE(run->at(), QStringLiteral("offer"));
        const QString orderID = KpOrder::instance()->VARNID();
        QVERIFY(!orderID.isEmpty());
        // What a program that ends now leaves: the order open at the lab and its record written.
        const QString settings = KpConfig::instance()->settingsFileName();
        QVERIFY2(KpTestSupport::readText(settings).contains(orderID), qPrintable(KpTestSupport::readText(settings)));
        const QString session = KpConfig::instance()->openedOrderSession();
        QVERIFY(!session.isEmpty());
        if (auto* configurable = dynamic_cast<ConfigurableRun*>(run.get()))
            configurable->wizard.reset();
        else
            static_cast<ClassicRun*>(run.get())->wizard.reset();
        run.reset();
        QCOMPARE(orderState(orderID), QStringLiteral("open"));
        QVERIFY(KpConfig::instance()->sessionID().isEmpty());

        lab.server.clearCalls();
        KpTestSupport::boxTexts().clear();
        const QStringList reached = nextStart(road, QStringLiteral("Ok"), orderID);
        const QString notPlaced = QStringLiteral("Your order was not placed.|<qt>The lab had opened your order %1 when the "
                                                 "program ended, before it was sent. The lab has now cancelled it: it was "
                                                 "not placed. Your shopping cart is kept: you can order it again.</qt>")
                                      .arg(orderID);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ notPlaced });
        QCOMPARE(reached, road == QLatin1String("order") ? QStringList{ "new order" } : QStringList());
        QCOMPARE(orderCalls(), QStringList{ "closeOrder" });
        QCOMPARE(orderState(orderID), QStringLiteral("closed"));
        QVERIFY(KpConfig::instance()->openedOrderSession().isEmpty());
        QVERIFY(!KpTestSupport::readText(settings).contains(session));
        // Not again.
        KpTestSupport::boxTexts().clear();
        QCOMPARE(nextStart(QStringLiteral("start"), QStringLiteral("Ok"), orderID), QStringList());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    }

    // A re-order runs with the earlier order's picture optimisation (the demo order 699001:
    // on) and with what is chosen for it, while the customer's own settings stay as the
    // customer left them (optimisation off, a pick-up store): when its notice shows, when it is
    // given up (on the login page, on the offer), when it is sent, and at the next start.
    //
    // With the lab's own price list (whose prints carry the shop-wide surface, glossy or matt),
    // the customer's cart holds a print and the customer switched the shop-wide surface to matt
    // in the cart's dialog; the earlier order is of a glossy print.  The re-order keeps its
    // glossy print; the shop-wide surface, the customer's print and what a new print gets stay
    // matt, and the customer's way of delivery and payment stay as they were, after the re-order
    // and at the next start.
    void reorderKeepsItsSettingsToItself_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("surface");
        QTest::newRow("configurable given up on the login page") << "configurable" << "login" << false;
        QTest::newRow("configurable given up on the offer") << "configurable" << "offer" << false;
        QTest::newRow("configurable sent") << "configurable" << "sent" << false;
        QTest::newRow("classic given up on the login page") << "classic" << "login" << false;
        QTest::newRow("classic given up on the offer") << "classic" << "offer" << false;
        QTest::newRow("configurable given up on the offer, shop-wide surface matt") << "configurable" << "offer" << true;
        QTest::newRow("configurable sent, shop-wide surface matt") << "configurable" << "sent" << true;
        QTest::newRow("classic given up on the offer, shop-wide surface matt") << "classic" << "offer" << true;
        QTest::newRow("classic sent, shop-wide surface matt") << "classic" << "sent" << true;
    }
    void reorderKeepsItsSettingsToItself()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        QFETCH(bool, surface);
        QVERIFY(serveLabPriceList(surface));
        if (kind == QLatin1String("classic"))
            lab.useConfig(classic_elements);
        else
            lab.useConfig(QString(), KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")));
        if (surface)
            KpTestSupport::readCatalogue(KpTestSupport::readText(labPriceList));
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        // The customer's print, matt for the whole cart; picked up at a store and paid by card;
        // a delivery address of the customer's own.
        QString print;
        if (surface) {
            KpProductList* catalogue = KpProductList::instance();
            QVERIFY(catalogue->isGlobalProperty(QStringLiteral("surface")));
            const QFileInfo file(KpTestSupport::picturePath(QStringLiteral("harbour.jpg"), 900, 600));
            const KpImagePtr harbour = KpImage::newImage(file.absolutePath(), file.fileName());
            QVERIFY(harbour->save());
            QVERIFY(KpTestSupport::addLine(own, QStringLiteral("1011"), 1, harbour));
            print = own->orderItems().first()->product();
            QCOMPARE(chooseShopWideSurface(QStringLiteral("matt")), QString());
            QCOMPARE(catalogue->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("matt"));
            QCOMPARE(own->orderItems().first()->productID(), QStringLiteral("1012"));
        }
        own->setReceiveHow(KpDeliveryMethods::OUTLET);
        own->setPayment(KpOrder::CREDITCARD);
        own->setDifferentDeliveryAddress(true);
        own->deliveryAddress()->set(QStringLiteral("lastname"), QStringLiteral("Lieferer"));
        // The customer switched the optimisation off (the cart's global properties) and picks up
        // at a store of his own.
        own->setOptimize(true);
        own->setOptimize(false);
        QCOMPARE(KpConfig::instance()->optimization(), false);
        const QString store = QStringLiteral("Foto Müller, Hauptstraße 1");
        KpConfig::instance()->setStore(store);
        own->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        own->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));

        history = std::make_unique<KpNetworkingVARN>();
        QVERIFY2(history->prepareReorder(QStringLiteral("699001")), qPrintable(history->getErrorString()));
        auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
        QVERIFY(reorder);
        // The notice of the re-order shows: the re-order optimises, the customer's cart does not.
        QCOMPARE(reorder->optimize(), true);
        QCOMPARE(KpConfig::instance()->optimization(), false);
        QCOMPARE(own->optimize(), false);
        if (surface)
            QCOMPARE(KpProductList::instance()->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("matt"));

        std::unique_ptr<Run> run;
        if (kind == QLatin1String("classic"))
            run = std::make_unique<ClassicRun>();
        else
            run = std::make_unique<ConfigurableRun>(reorder);
        if (road != QLatin1String("login")) {
            QVERIFY(run->toChoice());
            run->choose(QStringLiteral("INVOICE"));
            QCOMPARE(run->at(), QStringLiteral("vouchers"));
            run->next();
            QCOMPARE(run->at(), QStringLiteral("offer"));
        }
        QString sent;
        if (road == QLatin1String("sent")) {
            run->acceptTerms();
            run->next();
            QTRY_VERIFY_WITH_TIMEOUT(!reorder->invoiceNumber().isEmpty() && lab.count(QStringLiteral("closeOrder")) == 1,
                                     60000);
            // The demo server's invoice number is "R-" and the order's ID.
            sent = reorder->invoiceNumber().mid(2);
        } else {
            run->cancel();
        }
        QCOMPARE(reorder->optimize(), true);
        QCOMPARE(KpConfig::instance()->optimization(), false);
        QCOMPARE(KpConfig::instance()->store(), store);
        run.reset();
        history->finishReorder();
        history.reset();
        QCOMPARE(KpOrder::instance(), own);
        QCOMPARE(own->optimize(), false);
        QCOMPARE(own->receiveHow(), KpDeliveryMethods::OUTLET);
        QCOMPARE(own->payment(), KpOrder::CREDITCARD);
        QCOMPARE(own->differentDeliveryAddress(), true);
        QCOMPARE(own->deliveryAddress()->get(QStringLiteral("lastname")), QStringLiteral("Lieferer"));
        if (surface) {
            KpProductList* catalogue = KpProductList::instance();
            QCOMPARE(catalogue->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("matt"));
            QCOMPARE(own->orderItems().size(), 1);
            QCOMPARE(own->orderItems().first()->productID(), QStringLiteral("1012"));
            // A print the customer adds now is matt too.
            QVERIFY(catalogue->findProduct(print));
            QCOMPARE(catalogue->findProduct(print)->productID(), QStringLiteral("1012"));
            QCOMPARE(own->usedGlobalProperties(), QStringList{ QStringLiteral("surface") });
        }
        if (!sent.isEmpty()) {
            // The re-order went to the lab with the earlier order's optimisation and print.
            QDomDocument document;
            QVERIFY(document.setContent(KpTestSupport::readText(
                QDir(lab.server.dataFolder()).filePath(QStringLiteral("uploads/%1/varn_ord.xml").arg(sent)))));
            QCOMPARE(document.elementsByTagName(QStringLiteral("optimize")).at(0).toElement().text(), QStringLiteral("1"));
            const QDomNodeList lines = document.elementsByTagName(QStringLiteral("order_line"));
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.at(0).firstChildElement(QStringLiteral("product_id")).firstChildElement(QStringLiteral("ID")).text(),
                     QStringLiteral("1001"));
        }
        // The next start reads the customer's own settings and cart.
        KpTestSupport::forgetSettings();
        QCOMPARE(KpConfig::instance()->optimization(), false);
        QCOMPARE(KpConfig::instance()->store(), store);
        if (surface)
            KpProductList::resetInstance();
        KpOrder::setOrder(nullptr);
        QCOMPARE(KpOrder::instance()->optimize(), false);
        if (surface) {
            QVERIFY(KpOrder::instance()->load(QString(), true));
            QCOMPARE(KpOrder::instance()->orderItems().size(), 1);
            QCOMPARE(KpOrder::instance()->orderItems().first()->productID(), QStringLiteral("1012"));
        }
        const QStringList boxes = KpTestSupport::boxTextsButPriceNotes();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestServerOrders)
#include "tst_serverorders.moc"
