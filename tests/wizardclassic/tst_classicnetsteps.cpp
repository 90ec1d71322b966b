// The classic online wizard's steps against a scripted networking object: the delivery choice
// it rebuilds, vouchers, fees and the offer, failures that keep the customer on the voucher
// page, PayPal, card data, and closing (changed offer, retry).

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpFakeNet.h"
#include "KpInvalidAmountCases.h"
#include "KpMessageBox.h"
#include "KpNetOrderWizard.h"
#include "KpOrder.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"
#include "KpTR.h"
#include "KpUnsentLines.h"
#include "KpUrlOpener.h"
#include "KpWizardFactory.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>
#include <QImageReader>
#include <QScopeGuard>

#include <memory>

// The double that also starts sessions and keeps accounts: the program's version suits the
// server, the master data stay as they are (their files are read again), a new account takes
// what the registration page holds, and the account's address comes back.
class AccountNet : public FakeNet
{
public:
    QMap<QString, QString> account; // what the new account was made of

    bool checkLatestVersion(QString*, QString*, QString*, QString*, QString*) override { return true; }
    bool requestSessionID(KpOrder*) override { return !refused("requestSessionID"); }
    bool updateProductList() override { return true; }
    bool updateCountryList() override { return true; }
    bool updateGroupSetList() override { return true; }
    bool updateDeliveryMethods() override { return true; }
    bool updateCreditCardList() override { return true; }
    bool updateResources(QStringList*) override { return true; }
    bool checkNewLogin(KpCustomer* customer) override
    {
        if (refused("checkNewLogin"))
            return false;
        for (const char* key : {"username", "password", "email"})
            account.insert(QLatin1String(key), customer->get(QLatin1String(key)));
        customer->set(QStringLiteral("userid"), QStringLiteral("U7"));
        return true;
    }
    bool getExistingLogin(KpCustomer* customer) override
    {
        if (refused("getExistingLogin"))
            return false;
        customer->set(QStringLiteral("lastname"), QStringLiteral("Berg"));
        return true;
    }
    bool changeExistingLogin(KpCustomer*) override { return !refused("changeExistingLogin"); }
    bool getCreditCardInfo(KpCustomer*) override { return !refused("getCreditCardInfo"); }
};

// The double that records the orders it closed.
class AbortNet : public FakeNet
{
public:
    QStringList aborted;
    QString watched; // a copy whose size the upload notes
    QSize sent;
    bool uploadAllPictures(KpNetThread*, KpOrder*) override
    {
        sent = QImageReader(watched).size();
        return true;
    }
    bool abortOrder(const QString& message) override
    {
        calls << QStringLiteral("abortOrder");
        aborted << message;
        return true;
    }
};

class TestClassicNetSteps : public QObject
{
    Q_OBJECT

    std::unique_ptr<KpTestUiEnvironment> env;
    std::unique_ptr<KpNetOrderWizard> wizard;
    FakeNet* net = nullptr;
    QString deliveries; // the delivery methods the next wizard is made with

    void makeWizard(const QString& elements = QString(), FakeNet* double_ = nullptr, bool resume = false)
    {
        wizard.reset();
        env = std::make_unique<KpTestUiEnvironment>(
            QStringLiteral("<shipmentbase>server</shipmentbase><has_album>false</has_album>") + elements);
        KpTestSupport::freshCart();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        useDeliveries(deliveries);
        wizard.reset(static_cast<KpNetOrderWizard*>(
            resume ? env->wizards->createResumeWizard(nullptr)
                   : env->wizards->createNetOrderWizard(nullptr, KpOrder::instance())));
        net = double_ ? double_ : new FakeNet;
        net->shipment = 490;
        net->serverData = QStringLiteral(
            "<!-- offer<p>Offer</p>offer --><!-- invoice<p>Invoice ###</p>invoice -->");
        wizard->setNetworking(net);
        wizard->startRun();
        wizard->show();
    }

    QString bonText(QWidget* screen) const
    {
        return screen->findChild<QTextEdit*>(QStringLiteral("BonSpace"))->toPlainText();
    }

private slots:
    void init()
    {
        KpNetOrderWizard::setSendDelay(60000);
        deliveries = QStringLiteral("MAIL:INVOICE,PAYPAL,CREDITCARD");
    }
    void cleanup()
    {
        wizard.reset();
        env.reset();
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpUrlOpener::setOpener({});
    }

    // The online wizard's own screens and which of them carry receipt buttons or terms.
    void finalScreensByCaller()
    {
        makeWizard(QStringLiteral("<must_confirm_agb>true</must_confirm_agb>"));
        QVERIFY(wizard->orderScreen()->findChild<QObject*>(QStringLiteral("terms")));
        QVERIFY(!wizard->orderScreen()->findChild<QObject*>(QStringLiteral("printbon")));
        QVERIFY(wizard->finalScreen()->findChild<QObject*>(QStringLiteral("printbon")));
        QVERIFY(wizard->finalScreen()->findChild<QObject*>(QStringLiteral("savebon")));
        QVERIFY(!wizard->finalScreen()->findChild<QObject*>(QStringLiteral("terms")));
        QVERIFY(!wizard->changedOfferScreen()->findChild<QObject*>(QStringLiteral("terms")));
        QCOMPARE(wizard->changedOfferScreen()->findChildren<QLabel*>().size(), 1);
        QCOMPARE(wizard->trackingScreen(), nullptr);
        QCOMPARE(wizard->sendScreen()->objectName(), QStringLiteral("sendViaNetScreen"));
        QCOMPARE(wizard->voucherScreen()->objectName(), QStringLiteral("voucherScreen"));
    }

    // The login page's choices without an existing account.  A new account: the registration
    // page (Next only with user name and password), the account made from it, its address
    // shown, and that address sent back to the account on Next.  A refused account: the error,
    // back on the login page.  No account: straight to the address page, no account calls and
    // no login data kept.
    void newOrNoAccount_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("loginCalls");
        QTest::addColumn<bool>("onAddressPage");
        QTest::addColumn<QStringList>("addressCalls");
        QTest::newRow("registration") << "notregistered" << QString()
                                      << QStringList{"requestSessionID", "checkNewLogin", "getExistingLogin"} << true
                                      << QStringList{"changeExistingLogin", "requestSessionID"};
        QTest::newRow("registration refused") << "notregistered" << "checkNewLogin"
                                              << QStringList{"requestSessionID", "checkNewLogin"} << false
                                              << QStringList();
        QTest::newRow("no registration") << "orderwithoutregistering" << QString() << QStringList() << true
                                         << QStringList{"requestSessionID"};
    }
    void newOrNoAccount()
    {
        QFETCH(QString, choice);
        QFETCH(QString, refused);
        QFETCH(QStringList, loginCalls);
        QFETCH(bool, onAddressPage);
        QFETCH(QStringList, addressCalls);
        auto* accounts = new AccountNet;
        if (!refused.isEmpty())
            accounts->failures.insert(refused, 1003);
        makeWizard(QStringLiteral("<logintype>may_login</logintype><invoiceaddress widthcontrol=\"standard\">"
                                  "<row><element field=\"lastname\" mandatory=\"yes\"/></row></invoiceaddress>"),
                   accounts);
        KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
        KpCustomer* customer = KpOrder::instance()->customer();
        customer->set(QStringLiteral("username"), QStringLiteral("old"));
        customer->set(QStringLiteral("password"), QStringLiteral("old-secret"));
        customer->set(QStringLiteral("firstname"), QStringLiteral("Erika")); // of an earlier order
        QWidget* login = wizard->loginScreen();
        QWidget* registration = wizard->registrationScreen();
        QVERIFY(registration);
        wizard->showPage(login);
        login->findChild<QRadioButton*>(choice)->click();
        QVERIFY(wizard->nextButton()->isEnabled());
        wizard->next();
        if (choice == QLatin1String("notregistered")) {
            QCOMPARE(wizard->currentPage(), registration);
            QVERIFY(!wizard->nextButton()->isEnabled());
            registration->findChild<QLineEdit*>(QStringLiteral("usernameEdit"))->setText(QStringLiteral("anna"));
            QVERIFY(!wizard->nextButton()->isEnabled());
            registration->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("s3cret"));
            registration->findChild<QLineEdit*>(QStringLiteral("emailEdit"))->setText(QStringLiteral("anna@example.com"));
            registration->findChild<QLineEdit*>(QStringLiteral("emailCheckEdit"))->setText(QStringLiteral("anna@example.com"));
            // The repeat of the password must be the same.
            registration->findChild<QLineEdit*>(QStringLiteral("passwordCheckEdit"))->setText(QStringLiteral("s3cre"));
            QVERIFY(!wizard->nextButton()->isEnabled());
            QLabel* problem = registration->findChild<QLabel*>(QStringLiteral("registrationProblem"));
            QVERIFY(problem && !problem->isHidden());
            QCOMPARE(problem->text(), QStringLiteral("The two passwords are not the same."));
            registration->findChild<QLineEdit*>(QStringLiteral("passwordCheckEdit"))->setText(QStringLiteral("s3cret"));
            QVERIFY(problem->isHidden());
            QVERIFY(wizard->nextButton()->isEnabled());
            wizard->next();
            // The new account starts empty: nothing of the earlier customer goes into it.
            QCOMPARE(customer->get(QStringLiteral("firstname")), QString());
        }
        QCOMPARE(net->calls, loginCalls);
        QCOMPARE(KpTestSupport::boxTexts().size(), onAddressPage ? 0 : 1);
        if (!onAddressPage) {
            QCOMPARE(wizard->currentPage(), login);
            QVERIFY(!net->errorOccured());
            return;
        }
        QCOMPARE(wizard->currentPage(), wizard->addressScreen());
        if (choice == QLatin1String("notregistered")) {
            QCOMPARE(accounts->account.value(QStringLiteral("username")), QStringLiteral("anna"));
            QCOMPARE(accounts->account.value(QStringLiteral("password")), QStringLiteral("s3cret"));
            QCOMPARE(accounts->account.value(QStringLiteral("email")), QStringLiteral("anna@example.com"));
            QCOMPARE(wizard->addressScreen()->findChild<QLineEdit*>(QStringLiteral("lastnameEdit"))->text(),
                     QStringLiteral("Berg"));
        } else {
            for (const char* key : {"username", "password", "userid"})
                QVERIFY2(customer->get(QLatin1String(key)).isEmpty(), key);
        }
        net->calls.clear();
        wizard->next();
        QCOMPARE(net->calls, addressCalls);
        QVERIFY(wizard->currentPage() != wizard->addressScreen());
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
    }

    // One delivery and payment only: the choice page is passed over; Next on the address page sets
    // them (a stale payment and way of receiving replaced) before the next page is chosen, so
    // the payment's detail page or the store page follows.
    void onePaymentMethod_data()
    {
        QTest::addColumn<QString>("deliveries");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("payment");
        QTest::addColumn<int>("receiveHow");
        QTest::newRow("invoice by mail") << "MAIL:INVOICE" << "voucher" << int(KpOrder::INVOICE)
                                         << int(KpDeliveryMethods::MAIL);
        QTest::newRow("card by mail") << "MAIL:CREDITCARD" << "creditcard" << int(KpOrder::CREDITCARD)
                                      << int(KpDeliveryMethods::MAIL);
        QTest::newRow("outlet-only lab") << "OUTLET:PICKUP" << "store" << int(KpOrder::Payment(0))
                                         << int(KpDeliveryMethods::OUTLET);
    }
    void onePaymentMethod()
    {
        QFETCH(QString, deliveries);
        QFETCH(QString, next);
        QFETCH(int, payment);
        QFETCH(int, receiveHow);
        this->deliveries = deliveries;
        makeWizard(QString(), new AccountNet);
        KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
        // The master data come once per wizard; the lab's methods stay this one.
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        useDeliveries(deliveries);
        QWidget* choice = wizard->receiveSelectionScreen();
        KpOrder* cart = KpOrder::instance();
        cart->setPayment(receiveHow == int(KpDeliveryMethods::OUTLET) ? KpOrder::CREDITCARD : KpOrder::DEBIT);
        cart->setReceiveHow(receiveHow == int(KpDeliveryMethods::OUTLET) ? KpDeliveryMethods::MAIL
                                                                         : KpDeliveryMethods::OUTLET);
        wizard->showPage(wizard->addressScreen());
        wizard->next();
        const QMap<QString, QWidget*> pages = { { "voucher", wizard->voucherScreen() },
                                                { "creditcard", wizard->creditCardScreen() },
                                                { "store", wizard->storeScreen() } };
        QVERIFY(pages.value(next));
        QCOMPARE(wizard->currentPage(), pages.value(next));
        QVERIFY(!wizard->appropriate(choice)); // nothing to choose: the page is passed over
        QCOMPARE(int(cart->payment()), payment);
        QCOMPARE(int(cart->receiveHow()), receiveHow);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
    }

    // Rows of the choice: a heading per delivery, its payments below; built twice, one set.
    void deliveryChoiceRows()
    {
        makeWizard();
        useDeliveries(QStringLiteral("MAIL:INVOICE,DEBIT;OUTLET:PICKUP"));
        QWidget* content = wizard->receiveSelectionScreen();
        env->wizards->createReceiveSelectionScreenContent(content, true);
        env->wizards->createReceiveSelectionScreenContent(content, true);
        auto* grid = qobject_cast<QGridLayout*>(content->layout());
        QVERIFY(grid);
        auto at = [grid](int row) {
            QLayoutItem* item = grid->itemAtPosition(row, 2);
            return item && item->widget() ? item->widget()->objectName() : QString();
        };
        QCOMPARE(at(3), QStringLiteral("MAIL/INVOICE"));
        QCOMPARE(at(4), QStringLiteral("MAIL/DEBIT"));
        QCOMPARE(at(7), QStringLiteral("OUTLET/PICKUP"));
        QCOMPARE(content->findChildren<QRadioButton*>().size(), 3);
        QVERIFY(content->findChild<QRadioButton*>(QStringLiteral("MAIL/INVOICE"))->isChecked());
        wizard->showPage(content);
        QVERIFY(wizard->nextButton()->isEnabled());

        // Nothing fits: the reason instead of buttons, and no Next.
        useDeliveries(QStringLiteral("MAIL:INVOICE[100000-200000]"));
        env->wizards->createReceiveSelectionScreenContent(content, true);
        QCOMPARE(content->findChildren<QRadioButton*>().size(), 0);
        wizard->showPage(content);
        QVERIFY(!wizard->nextButton()->isEnabled());
    }

    // The classic screen explains a delivery without payment with the same rule and texts as
    // the configurable wizard.
    void invalidAmountText_data() { KpInvalidAmountCases::addRows(); }
    void invalidAmountText()
    {
        QFETCH(QString, deliveries);
        QFETCH(QString, delivery);
        QFETCH(int, amount);
        QFETCH(bool, different);
        QFETCH(QString, text);
        KpTestUiEnvironment environment(KpInvalidAmountCases::forbiddenForDifferentAddress()
                                        + QStringLiteral("<shipmentbase>server</shipmentbase>"));
        KpTestSupport::freshCart();
        useDeliveries(deliveries);
        QLocale::setDefault(QLocale::c());
        KpOrder::instance()->setTransferFee(amount, false);
        KpOrder::instance()->setDifferentDeliveryAddress(different);
        // What the delivery choice shows (the online screen for mail, the CD screen for CD).
        QWidget content;
        environment.wizards->createReceiveSelectionScreenContent(&content, delivery != QLatin1String("CD"));
        QCOMPARE(content.findChildren<QRadioButton*>().size(), 0);
        const QList<QLabel*> labels = content.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), text);
        QVERIFY(!labels.first()->text().contains(QStringLiteral(" and 0")));
        QVERIFY(labels.first()->wordWrap());
    }

    void voucherFields_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("fields");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("3") << "<maxvouchers>3</maxvouchers>" << 3;
        QTest::newRow("25") << "<maxvouchers>25</maxvouchers>" << 10;
    }
    void voucherFields()
    {
        QFETCH(QString, element);
        QFETCH(int, fields);
        makeWizard(element);
        const QList<QLineEdit*> edits = wizard->voucherScreen()->findChildren<QLineEdit*>();
        QCOMPARE(edits.size(), fields);
        edits.last()->setText(QStringLiteral("ABC"));
        QCOMPARE(KpOrder::instance()->voucher(fields - 1), QStringLiteral("ABC"));
        // Pasted with Unicode blanks: the code alone.
        edits.last()->setText(QStringLiteral("ABC\u00a0"));
        QCOMPARE(KpOrder::instance()->voucher(fields - 1), QStringLiteral("ABC"));
        edits.last()->setText(QStringLiteral("\u3000A\u2003BC\u00a0"));
        QCOMPARE(KpOrder::instance()->voucher(fields - 1), QStringLiteral("ABC"));
    }

    // Fees from the server with their VAT unrounded; the offer without its markers; a 1-cent
    // difference warns with plain numbers.
    void feesVouchersAndOffer()
    {
        makeWizard();
        net->serverPrice = KpOrder::instance()->totalPrice(false) + 1;
        wizard->showPage(wizard->voucherScreen());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->orderScreen());
        QCOMPARE(KpOrder::instance()->transferFee(), 490);
        QCOMPARE(net->calls, QStringList({"getShipmentCost", "verifyVoucher", "verifyPrice", "getOrderInvoice"}));
        const QStringList boxes = KpTestSupport::boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Different price.|")), qPrintable(boxes.first()));
        QVERIFY2(!boxes.first().contains(QStringLiteral("EUR EUR")), qPrintable(boxes.first()));
        QCOMPARE(bonText(wizard->orderScreen()).trimmed(), QStringLiteral("Offer"));
    }

    void failedStepsStayOnTheVoucherPage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("shipping") << "getShipmentCost";
        QTest::newRow("voucher") << "verifyVoucher";
        QTest::newRow("price, connection dropped") << "verifyPrice";
        QTest::newRow("offer") << "getOrderInvoice";
    }
    void failedStepsStayOnTheVoucherPage()
    {
        QFETCH(QString, operation);
        makeWizard();
        net->failures.insert(operation, 906);
        wizard->showPage(wizard->voucherScreen());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->voucherScreen());
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(!net->errorOccured());
        QCOMPARE(net->calls.last(), operation);
    }

    void paypalOpensOnlySecureAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://pay.example.com/start?t=1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "paypal://start" << false;
    }
    void paypalOpensOnlySecureAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        makeWizard();
        net->paymentAddress = address;
        QList<QUrl> urls;
        KpUrlOpener::setOpener([&urls](const QUrl& url) {
            urls << url;
            return true;
        });
        wizard->showPage(wizard->paypalScreen());
        wizard->startPaypal();
        QCOMPARE(urls.size(), opened ? 1 : 0);
        QCOMPARE(KpOrder::instance()->paypalToken, opened ? QStringLiteral("T42") : QString());
        QCOMPARE(KpTestSupport::boxTexts().size(), opened ? 0 : 1);
        QCOMPARE(wizard->nextButton()->isEnabled(), opened);
    }

    // Card number and code reach the payment check, then stay nowhere: not in the customer
    // record, not in the log.
    void cardSecretsAreWiped()
    {
        makeWizard();
        KpTestSupport::LogRecorder log;
        QWidget* card = wizard->creditCardScreen();
        QCOMPARE(card->findChild<QLineEdit*>(QStringLiteral("cvnEdit"))->echoMode(), QLineEdit::Password);
        card->findChild<QLineEdit*>(QStringLiteral("cardnumberEdit"))->setText(QStringLiteral("4111111111111111"));
        card->findChild<QLineEdit*>(QStringLiteral("cvnEdit"))->setText(QStringLiteral("987"));
        wizard->showPage(card);
        QVERIFY(wizard->nextAtCreditCardScreen());
        QCOMPARE(net->calls, QStringList{"authorizePayment"});
        KpCustomer* customer = KpOrder::instance()->customer();
        QVERIFY(customer->get(QStringLiteral("cardnumber")).isEmpty());
        QVERIFY(customer->get(QStringLiteral("cvn")).isEmpty());
        for (const QString& line : log.lines) {
            QVERIFY2(!line.contains(QStringLiteral("4111111111111111")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("987")), qPrintable(line));
        }
    }

    // The resume wizard's first page is shown twice as it opens (by the dialog and by the
    // wizard itself): one sending, one closing, no error after it.
    void resumeSendsOnce()
    {
        KpNetOrderWizard::setSendDelay(0);
        makeWizard(QString(), nullptr, true);
        QTRY_VERIFY(wizard->currentPage() != wizard->sendScreen());
        QTest::qWait(50);
        QCOMPARE(net->calls, QStringList({"setResume", "getOrderInvoice", "verifyOrder"}));
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
    }

    // The lines of the order are prepared before sending. A picture with a side longer than a
    // JPEG holds is sent scaled to fit; a copy that cannot be written, or a book whose product
    // editor cannot be loaded, ends the order in one box (the line, the reason, what to do),
    // the lab's order is closed with the plain reason, and the wizard ends. Twice in one run:
    // the second attempt says the same.
    void lineThatCannotBePrepared_data() { KpTestSupport::addUnsentLineRows(); }
    void lineThatCannotBePrepared()
    {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            auto* abortNet = new AbortNet;
            makeWizard(QString(), abortNet);
            wizard->setResult(-1);
            KpOrder* cart = KpOrder::instance();
            cart->setServerOrderData(net->serverData);
            cart->setVARNID(QStringLiteral("O-1"));
            const KpTestSupport::UnsentLine line(cart);
            if (QTest::currentTestFailed())
                return;
            abortNet->watched = line.copy();
            wizard->showPage(wizard->sendScreen());
            KpTestSupport::boxTexts().clear();
            KpTestSupport::answerBoxes(QMessageBox::Ok);
            wizard->transmitImages();
            if (line.sent())
                QCOMPARE(wizard->currentPage(), wizard->finalScreen());
            line.check(KpTestSupport::boxTexts(), abortNet->aborted, abortNet->sent,
                       wizard->result() == QDialog::Rejected);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Error 14050 at closing: the changed offer, whose Next closes again.
    void changedOfferClosesAgain()
    {
        makeWizard();
        KpOrder::instance()->setServerOrderData(QStringLiteral("<!-- offer<p>First offer 11.62</p>offer -->"));
        net->serverData = QStringLiteral("<!-- offer<p>Changed offer 7.67</p>offer -->"
                                         "<!-- invoice<p>Invoice ###</p>invoice -->");
        net->closeAnswers = {KpNetworking::OfferChanged, KpNetworking::Success};
        wizard->closeOrder();
        QCOMPARE(wizard->currentPage(), wizard->changedOfferScreen());
        QVERIFY(bonText(wizard->changedOfferScreen()).contains(QStringLiteral("Changed offer 7.67")));
        QVERIFY(!bonText(wizard->changedOfferScreen()).contains(QStringLiteral("First offer")));
        QCOMPARE(net->calls, QStringList({"verifyOrder", "getOrderInvoice"}));
        QVERIFY(!wizard->backButton()->isEnabled());
        wizard->next();
        QCOMPARE(wizard->currentPage(), wizard->finalScreen());
        QCOMPARE(net->calls.count(QStringLiteral("verifyOrder")), 2);
        QVERIFY(bonText(wizard->finalScreen()).contains(QStringLiteral("Invoice R-2026-17")));
    }

    // Other closing errors offer Retry (which closes again) and Cancel (which stays).
    void closingErrorOffersRetry_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("closings");
        QTest::newRow("retry") << "Retry" << 2;
        QTest::newRow("cancel") << "Cancel" << 1;
    }
    void closingErrorOffersRetry()
    {
        QFETCH(QString, button);
        QFETCH(int, closings);
        makeWizard();
        wizard->showPage(wizard->sendScreen());
        KpOrder::instance()->setServerOrderData(net->serverData); // the offer step fetched it
        net->closeAnswers = {KpNetworking::ServerError, KpNetworking::Success};
        KpTestSupport::answerBoxesWithText(button);
        wizard->closeOrder();
        QCOMPARE(net->calls.count(QStringLiteral("verifyOrder")), closings);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QCOMPARE(wizard->currentPage(), closings == 2 ? wizard->finalScreen() : wizard->sendScreen());
        if (closings == 2) {
            // closed on the second try: the invoice, no error left
            QVERIFY(!net->errorOccured());
            QVERIFY(bonText(wizard->finalScreen()).contains(QStringLiteral("Invoice R-2026-17")));
        } else {
            // cancelled: the order stays open, nothing claims it was closed
            QVERIFY(KpOrder::instance()->invoiceNumber().isEmpty());
            QVERIFY(!bonText(wizard->finalScreen()).contains(QStringLiteral("R-2026-17")));
        }
    }

    // Error 14050, and the changed offer cannot be fetched: an error with Retry (which fetches
    // again) and Cancel, never the first offer shown as the changed one; the error left by the
    // failed fetch does not spoil the next closing.
    void changedOfferFetchFails_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("retry") << "Retry";
        QTest::newRow("cancel") << "Cancel";
    }
    void changedOfferFetchFails()
    {
        QFETCH(QString, button);
        makeWizard();
        wizard->showPage(wizard->sendScreen());
        KpOrder::instance()->setServerOrderData(QStringLiteral("<!-- offer<p>First offer 11.62</p>offer -->"
                                                               "<!-- invoice<p>Invoice ###</p>invoice -->"));
        net->serverData = QStringLiteral("<!-- offer<p>Changed offer 7.67</p>offer -->"
                                         "<!-- invoice<p>Invoice ###</p>invoice -->");
        net->closeAnswers = {KpNetworking::OfferChanged, KpNetworking::Success};
        net->failures.insert(QStringLiteral("getOrderInvoice"), 1020);
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
            boxes << box->objectName();
            const QString wanted = box->objectName() == QLatin1String("changedOfferErrorBox") ? button
                                                                                              : QStringLiteral("OK");
            if (box->objectName() == QLatin1String("changedOfferErrorBox"))
                net->failures.clear(); // the next fetch works
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(QLatin1Char('&')) == wanted)
                    return b;
            return box->buttons().value(0);
        });
        wizard->closeOrder();
        QVERIFY(wizard->currentPage() != wizard->finalScreen());
        QCOMPARE(boxes.count(QStringLiteral("changedOfferErrorBox")), 1);
        if (button == QLatin1String("Retry")) {
            QCOMPARE(net->calls.count(QStringLiteral("getOrderInvoice")), 2);
            QCOMPARE(wizard->currentPage(), wizard->changedOfferScreen());
            QVERIFY(bonText(wizard->changedOfferScreen()).contains(QStringLiteral("Changed offer 7.67")));
            wizard->next();
        } else {
            QCOMPARE(net->calls.count(QStringLiteral("getOrderInvoice")), 1);
            QCOMPARE(wizard->currentPage(), wizard->sendScreen());
            QVERIFY(!bonText(wizard->changedOfferScreen()).contains(QStringLiteral("First offer")));
            QVERIFY(KpOrder::instance()->invoiceNumber().isEmpty());
            wizard->closeOrder(); // the customer's next try
        }
        QCOMPARE(wizard->currentPage(), wizard->finalScreen());
        QCOMPARE(net->calls.count(QStringLiteral("verifyOrder")), 2);
        QVERIFY(!net->errorOccured());
        QVERIFY(bonText(wizard->finalScreen()).contains(QStringLiteral("Invoice R-2026-17")));
    }

    // A receipt that cannot be saved says so: a folder that does not exist, a full disc.
    void receiptThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        const QString missing = KpTestSupport::scratchPath(QStringLiteral("no such folder")) + QStringLiteral("/bon.html");
        QTest::newRow("no folder") << missing << "en"
                                   << QStringLiteral("Receipt not saved.|The file %1 cannot be written.").arg(missing);
        if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
            QTest::newRow("full disc") << "/dev/full" << "en"
                                       << QStringLiteral("Receipt not saved.|The file /dev/full cannot be written.");
            QTest::newRow("full disc, German")
                << "/dev/full" << "de"
                << QStringLiteral("Quittung nicht gespeichert.|Die Datei /dev/full kann nicht geschrieben werden.");
        }
    }
    void receiptThatCannotBeSaved()
    {
        QFETCH(QString, target);
        QFETCH(QString, language);
        QFETCH(QString, box);
        makeWizard();
        KpOrder::instance()->setServerOrderData(net->serverData);
        wizard->showPage(wizard->finalScreen());
        KpNetOrderWizard::setFileChooser([&](QWidget*, const QString&, const QString&, const QString&) {
            return target;
        });
        KpTR::setSourceLanguage(language);
        KpTestSupport::boxTexts().clear();
        wizard->saveBon();
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpNetOrderWizard::setFileChooser({});
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{box});
    }

    // Cancel in the error box of a closing that did not end (a closing error, or a changed
    // offer that could not be fetched): the sending page says that the order is continued at
    // the next start.  That resumed order shows a changed offer before it closes (its Next
    // closes); an order without a changed offer closes at once.
    void closingCancelledContinuesAtNextStart_data()
    {
        QTest::addColumn<bool>("offerChanged");
        QTest::newRow("closing error") << false;
        QTest::newRow("changed offer not fetched") << true;
    }
    void closingCancelledContinuesAtNextStart()
    {
        QFETCH(bool, offerChanged);
        const QString changed = QStringLiteral("<!-- offer<p>Changed offer 7.67</p>offer -->"
                                               "<!-- invoice<p>Invoice ###</p>invoice -->");
        makeWizard();
        KpConfig::instance()->setSessionID(QStringLiteral("S1"), QStringLiteral("2099-01-01T00:00:00"),
                                           QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("http://127.0.0.1:1/"),
                                           QStringLiteral("http://127.0.0.1:1/"), true);
        wizard->showPage(wizard->sendScreen());
        KpOrder::instance()->setServerOrderData(QStringLiteral("<!-- offer<p>First offer 11.62</p>offer -->"
                                                               "<!-- invoice<p>Invoice ###</p>invoice -->"));
        net->serverData = changed;
        net->closeAnswers = {offerChanged ? KpNetworking::OfferChanged : KpNetworking::ServerError};
        if (offerChanged)
            net->failures.insert(QStringLiteral("getOrderInvoice"), 1020);
        KpTestSupport::answerBoxesWithText(QStringLiteral("Cancel"));
        wizard->closeOrder();
        QCOMPARE(wizard->currentPage(), wizard->sendScreen());
        const QString note = wizard->sendScreen()->findChild<QLabel*>(QStringLiteral("picture"))->text();
        QVERIFY2(note.contains(QStringLiteral("can be continued at the next start of the order")), qPrintable(note));
        QVERIFY(note.contains(QStringLiteral("\"Continue transfer\"")));
        QVERIFY(KpOrder::instance()->invoiceNumber().isEmpty());

        // The next start: the resume wizard.
        wizard.reset();
        KpNetOrderWizard::setSendDelay(0);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        std::unique_ptr<KpNetOrderWizard> resumed(
            static_cast<KpNetOrderWizard*>(env->wizards->createResumeWizard(nullptr)));
        auto* again = new FakeNet;
        again->serverData = changed;
        resumed->setNetworking(again);
        resumed->startRun();
        resumed->show();
        QTRY_VERIFY(resumed->currentPage() != resumed->sendScreen());
        if (offerChanged) {
            QCOMPARE(resumed->currentPage(), resumed->changedOfferScreen());
            QVERIFY(bonText(resumed->changedOfferScreen()).contains(QStringLiteral("Changed offer 7.67")));
            QCOMPARE(again->calls.count(QStringLiteral("verifyOrder")), 0);
            resumed->next();
        }
        QCOMPARE(resumed->currentPage(), resumed->finalScreen());
        QCOMPARE(again->calls.count(QStringLiteral("verifyOrder")), 1);
        QVERIFY(!KpConfig::instance()->sessionOfferChanged());
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
        resumed.reset();
        KpConfig::instance()->clearSessionID(true);
    }
};

QTEST_MAIN(TestClassicNetSteps)
#include "tst_classicnetsteps.moc"
