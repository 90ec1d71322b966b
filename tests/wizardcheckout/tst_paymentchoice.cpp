// The checkout's choice pages: delivery and payment choice over a table of delivery methods,
// the card, debit and PayPal pages against a networking double, the voucher fields and the
// store page.
#include <QtTest/QtTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtCore/QScopeGuard>

#include "CheckoutFixture.h"
#include "KpCustomer.h"
#include "KpInvalidAmountCases.h"
#include "KpMessageBox.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpOutletWidget.h"
#include "KpWizardFactory.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpUrlOpener.h"
#include "KpWizPageOrderOutlet.h"
#include "KpWizPageOrderPaymentCreditCard.h"
#include "KpWizPageOrderPaymentDebit.h"
#include "KpWizPageOrderPaymentPaypal.h"
#include "KpValidUntilEdit.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizPageOrderVoucher.h"

namespace {

const QString mandatoryCard = QStringLiteral("<customer><mustfield>cardnumber</mustfield>"
                                             "<mustfield>account</mustfield></customer>");

QStringList buttonNames(QWidget* page)
{
    QStringList names;
    for (QRadioButton* button : page->findChildren<QRadioButton*>())
        names << button->objectName();
    return names;
}

QStringList labelTexts(QWidget* page)
{
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

class TestPaymentChoice : public QObject
{
    Q_OBJECT

    std::unique_ptr<KpTestUiEnvironment> env;
    std::unique_ptr<KpWizardOrder> wizard;
    FakeNet* net = nullptr;

    // A lab whose "net" wizard has these pages; the double as its networking object.
    KpWizardOrder* online(const QString& pages, const QString& extra = QString())
    {
        wizard.reset();
        env.reset(new KpTestUiEnvironment(extra + QStringLiteral("<shipmentbase>server</shipmentbase>"
                                                                 "<wizard type=\"net\">%1</wizard>")
                                                      .arg(pages)));
        KpTestSupport::freshCart();
        auto* w = KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {});
        net = new FakeNet;
        w->setNetworking(net);
        w->priceListUpdated = true;
        wizard.reset(w);
        return w;
    }
    KpWizardOrder* offline(const QString& pages, const QString& extra = QString())
    {
        wizard.reset();
        env.reset(new KpTestUiEnvironment(extra + QStringLiteral("<shipmentbase>server</shipmentbase>"
                                                                 "<wizard type=\"cd\">%1</wizard>")
                                                      .arg(pages)));
        KpTestSupport::freshCart();
        net = nullptr;
        wizard.reset(new OfflineWizard(*KpOrder::instance(), KpWizConfig(QStringLiteral("cd"), QString())));
        return wizard.get();
    }
    template <class Page> Page* shown()
    {
        auto* page = qobject_cast<Page*>(wizard->currentPage());
        if (page && !page->hasContent())
            page->initialize();
        return page;
    }
    void progress() { wizard->onButtonClicked(KpWizardOwn::Progress); }

private slots:
    void initTestCase() { KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home"))); }
    void cleanup()
    {
        wizard.reset();
        env.reset();
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        KpUrlOpener::setOpener({});
    }

    // ---- delivery and payment choice ---------------------------------------------------------

    void receiveSelection_data()
    {
        QTest::addColumn<bool>("isOnline");
        QTest::addColumn<QString>("deliveries");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("fee");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QList<int>>("steps");
        const QString attributes = QStringLiteral("next=\"10\" next_creditcard=\"11\" next_debit=\"12\" "
                                                  "next_paypal=\"13\" next_outlet=\"14\"");
        QTest::newRow("mail first") << true << "MAIL:PAYPAL,INVOICE,CREDITCARD;OUTLET:PICKUP,DEBIT" << attributes << 0
                                    << QStringList{ "MAIL/CREDITCARD", "MAIL/INVOICE", "MAIL/PAYPAL", "OUTLET/DEBIT",
                                                    "OUTLET/PICKUP" }
                                    << "MAIL/CREDITCARD" << QList<int>{ 10, 11, 12, 13, 14 };
        QTest::newRow("outlet first") << true << "MAIL:INVOICE;OUTLET:PICKUP,DEBIT"
                                      << attributes + QStringLiteral(" outlet_first=\"true\"") << 0
                                      << QStringList{ "OUTLET/DEBIT", "OUTLET/PICKUP", "MAIL/INVOICE" }
                                      << "OUTLET/DEBIT" << QList<int>{ 10, 12, 14 };
        QTest::newRow("special only") << true << "MAIL:CREDITCARD,DEBIT,PAYPAL" << attributes << 0
                                      << QStringList{ "MAIL/CREDITCARD", "MAIL/DEBIT", "MAIL/PAYPAL" }
                                      << "MAIL/CREDITCARD" << QList<int>{ 11, 12, 13 };
        QTest::newRow("fee counts for mail only")
            << true << "MAIL:INVOICE[0-500];OUTLET:PICKUP[0-500]" << attributes << 900
            << QStringList{ "OUTLET/PICKUP" } << "OUTLET/PICKUP" << QList<int>{ 14 };
        QTest::newRow("cd group") << false
                                  << "MAIL:INVOICE;CD:CREDITCARD,INVOICE,DEBIT,COD,PICKUP,PAYPAL,CHEQUE,CASHINADVANCE"
                                  << attributes << 0
                                  << QStringList{ "MAIL/INVOICE", "MAIL/DEBIT", "MAIL/COD", "MAIL/PICKUP",
                                                  "MAIL/PAYPAL" }
                                  << "MAIL/INVOICE" << QList<int>{ 10, 12, 13 };
        QTest::newRow("nothing offered") << true << "CD:INVOICE" << attributes << 0 << QStringList() << QString()
                                         << QList<int>();
    }
    void receiveSelection()
    {
        QFETCH(bool, isOnline);
        QFETCH(QString, deliveries);
        QFETCH(QString, attributes);
        QFETCH(int, fee);
        QFETCH(QStringList, buttons);
        QFETCH(QString, checked);
        QFETCH(QList<int>, steps);
        const QString pages = QStringLiteral("<page type=\"receiveselection\" step=\"1\" %1/>"
                                             "<page type=\"debug\" step=\"10\"/><page type=\"debug\" step=\"11\"/>"
                                             "<page type=\"debug\" step=\"12\"/><page type=\"debug\" step=\"13\"/>"
                                             "<page type=\"debug\" step=\"14\"/>")
                                  .arg(attributes);
        if (isOnline)
            online(pages);
        else
            offline(pages);
        useDeliveries(deliveries);
        KpOrder::instance()->setTransferFee(fee, false);
        auto* page = shown<KpWizPageOrderReceiveSelection>();
        QVERIFY(page);
        QCOMPARE(buttonNames(page), buttons);
        QCOMPARE(page->getSelectedReceiveHowButtonName(), checked);
        QCOMPARE(page->isComplete(), !checked.isEmpty());
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->isEnabled(), !checked.isEmpty());
        const QSet<int> expected(steps.cbegin(), steps.cend());
        QCOMPARE(page->possibleNextSteps(), expected);
        if (!isOnline && !buttons.isEmpty()) {
            QVERIFY(labelTexts(page).contains(QStringLiteral("<qt><b>Payment method</b></qt>")));
            QCOMPARE(int(page->validate()), 2);
            QCOMPARE(KpOrder::instance()->receiveHow(), KpDeliveryMethods::MAIL);
        }
    }

    // A re-order starts with the earlier order's delivery and payment where the lab still
    // offers them, else with its payment by the other delivery, else with the first choice; the
    // customer's own cart with the first choice.  Configurable and classic wizard.
    void reorderStartsWithTheEarlierChoice_data()
    {
        QTest::addColumn<bool>("classic");
        QTest::addColumn<QString>("delivery"); // of the earlier order; empty: the own cart
        QTest::addColumn<QString>("method");   // its payment method; empty: none named
        QTest::addColumn<QString>("checked");
        for (const bool classic : { false, true }) {
            const char* kind = classic ? "classic" : "configurable";
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", kind, name) << classic;
            };
            row("invoice by mail") << "mail" << "invoice" << "MAIL/INVOICE";
            row("debit by mail") << "mail" << "debit" << "MAIL/DEBIT";
            row("invoice at the store") << "outlet" << "invoice" << "OUTLET/INVOICE";
            row("paid at pick-up, sent by mail") << "mail" << "pickup" << "OUTLET/PICKUP";
            row("cash on delivery no longer offered") << "mail" << "cod" << "MAIL/CREDITCARD";
            row("no payment named") << "mail" << "" << "MAIL/CREDITCARD";
            row("own cart") << "" << "" << "MAIL/CREDITCARD";
        }
    }
    void reorderStartsWithTheEarlierChoice()
    {
        QFETCH(bool, classic);
        QFETCH(QString, delivery);
        QFETCH(QString, method);
        QFETCH(QString, checked);
        wizard.reset();
        env.reset(new KpTestUiEnvironment(QStringLiteral(
            "<shipmentbase>server</shipmentbase><wizard type=\"net\"><page type=\"receiveselection\" step=\"1\" "
            "next=\"10\"/><page type=\"debug\" step=\"10\"/></wizard>")));
        KpOrder* own = KpTestSupport::freshCart();
        KpOrder* cart = own;
        if (!delivery.isEmpty()) {
            const QString place = delivery == QLatin1String("mail")
                ? QStringLiteral("<mail><recipient><lastname>Muster</lastname></recipient></mail>")
                : QStringLiteral("<outlet><outlet><ID>0</ID><name/></outlet></outlet>");
            const QString payment = method.isEmpty()
                ? QString()
                : QStringLiteral("<payment><method>%1</method></payment>").arg(method);
            cart = KpOrderVARNXMLDecoder::tryNew(
                QStringLiteral("R1"), QStringLiteral("<varn_order_xml><order><buyer><lastname>Muster</lastname></buyer>"
                                                     "%1<deliveries><delivery>%2</delivery></deliveries>"
                                                     "</order></varn_order_xml>")
                                          .arg(payment, place));
            QVERIFY(cart);
            KpOrder::setOrder(cart);
        }
        const auto back = qScopeGuard([&] {
            wizard.reset();
            if (cart != own)
                KpOrder::setOrder(nullptr);
        });
        useDeliveries(QStringLiteral("MAIL:CREDITCARD,INVOICE,DEBIT;OUTLET:PICKUP,INVOICE"));
        if (classic) {
            QWidget content;
            env->wizards->createReceiveSelectionScreenContent(&content, true);
            QStringList on;
            for (QRadioButton* button : content.findChildren<QRadioButton*>()) {
                if (button->isChecked())
                    on << button->objectName();
            }
            QCOMPARE(on, QStringList{ checked });
            return;
        }
        auto* w = KpWizardOrderNet::tryNew(cart, nullptr, {});
        QVERIFY(w);
        net = new FakeNet;
        w->setNetworking(net);
        w->priceListUpdated = true;
        wizard.reset(w);
        auto* page = shown<KpWizPageOrderReceiveSelection>();
        QVERIFY(page);
        QCOMPARE(page->getSelectedReceiveHowButtonName(), checked);
        // What the customer then passes is what the cart records.
        QCOMPARE(int(page->validate()), 2);
        QCOMPARE(KpOrder::payment2String(cart->payment()), checked.section(QLatin1Char('/'), 1));
    }

    // Each choice: what validate writes into the cart and where Progress leads.
    void receiveSelectionChoice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("payment");
        QTest::addColumn<int>("receiveHow");
        QTest::addColumn<int>("step");
        QTest::newRow("mail invoice") << "MAIL/INVOICE" << int(KpOrder::INVOICE) << 0 << 10;
        QTest::newRow("outlet invoice") << "OUTLET/INVOICE" << int(KpOrder::INVOICE) << 1 << 14;
        QTest::newRow("outlet card") << "OUTLET/CREDITCARD" << int(KpOrder::CREDITCARD) << 1 << 11;
        QTest::newRow("mail debit") << "MAIL/DEBIT" << int(KpOrder::DEBIT) << 0 << 12;
        QTest::newRow("mail paypal") << "MAIL/PAYPAL" << int(KpOrder::PAYPAL) << 0 << 13;
        QTest::newRow("outlet cheque") << "OUTLET/CHEQUE" << int(KpOrder::CHEQUE) << 1 << 14;
    }
    void receiveSelectionChoice()
    {
        QFETCH(QString, button);
        QFETCH(int, payment);
        QFETCH(int, receiveHow);
        QFETCH(int, step);
        online(QStringLiteral("<page type=\"receiveselection\" step=\"1\" next=\"10\" next_creditcard=\"11\" "
                              "next_debit=\"12\" next_paypal=\"13\" next_outlet=\"14\"/>"));
        useDeliveries(QStringLiteral("MAIL:CREDITCARD,INVOICE,DEBIT,PAYPAL;OUTLET:CREDITCARD,INVOICE,CHEQUE"));
        KpOrder* cart = KpOrder::instance();
        cart->paypalToken = QStringLiteral("old");
        cart->setStore(QStringLiteral("Somewhere"));
        auto* page = shown<KpWizPageOrderReceiveSelection>();
        page->findChild<QRadioButton*>(button)->setChecked(true);
        QCOMPARE(int(page->validate()), 2);
        QCOMPARE(int(cart->payment()), payment);
        QCOMPARE(int(cart->receiveHow()), receiveHow);
        QVERIFY(cart->store().isEmpty());
        QCOMPARE(cart->paypalToken.isEmpty(), payment == KpOrder::PAYPAL);
        QCOMPARE(page->nextStep(), step);
    }

    // Continue without a choice would end the order: the page is incomplete instead, and a
    // forced validate rejects with a warning.
    void receiveSelectionWithoutChoice()
    {
        online(QStringLiteral("<page type=\"receiveselection\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"));
        useDeliveries(QStringLiteral("MAIL:INVOICE[1000-0]"));
        auto* page = shown<KpWizPageOrderReceiveSelection>();
        QVERIFY(!page->isComplete());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("invalidAmountLabel")));
        QTest::ignoreMessage(QtWarningMsg, "KpWizPageOrderReceiveSelection::validatePage --- WARN No payment set.");
        QCOMPARE(int(page->validate()), 0);
    }

    // The explanation the page shows in place of a delivery's buttons names the real reason, and
    // the delivery offers nothing to choose; the same cases hold for the classic wizard.  The
    // amount is the transfer fee of an empty cart.
    void invalidAmountText_data() { KpInvalidAmountCases::addRows(); }
    void invalidAmountText()
    {
        QFETCH(QString, deliveries);
        QFETCH(QString, delivery);
        QFETCH(int, amount);
        QFETCH(bool, different);
        QFETCH(QString, text);
        const QString pages = QStringLiteral("<page type=\"receiveselection\" step=\"1\"/>"
                                             "<page type=\"debug\" step=\"2\"/>");
        if (delivery == QLatin1String("CD"))
            offline(pages, KpInvalidAmountCases::forbiddenForDifferentAddress());
        else
            online(pages, KpInvalidAmountCases::forbiddenForDifferentAddress());
        useDeliveries(deliveries);
        QLocale::setDefault(QLocale::c());
        KpOrder::instance()->setTransferFee(amount, false);
        KpOrder::instance()->setDifferentDeliveryAddress(different);
        auto* page = shown<KpWizPageOrderReceiveSelection>();
        QVERIFY(page);
        QCOMPARE(buttonNames(page), QStringList());
        const QList<QLabel*> explanations = page->findChildren<QLabel*>(QStringLiteral("invalidAmountLabel"));
        QCOMPARE(explanations.size(), 1);
        QCOMPARE(explanations.first()->text(), text);
        QVERIFY(!labelTexts(page).join(QString()).contains(QStringLiteral("</b>"))); // no heading over nothing
        QVERIFY(!page->isComplete());
        QCOMPARE(page->possibleNextSteps(), QSet<int>());
    }

    // ---- card, debit and PayPal --------------------------------------------------------------

    void creditCard()
    {
        online(QStringLiteral("<page type=\"paymentcreditcard\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"),
               mandatoryCard);
        auto* page = shown<KpWizPageOrderPaymentCreditCard>();
        auto* number = page->findChild<QLineEdit*>(QStringLiteral("cardnumberEdit"));
        QVERIFY(number);
        number->setText(QStringLiteral("1234567890123"));
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        number->setText(QStringLiteral("12345678901234"));
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        // refused: the page stays and the error is shown
        net->failures.insert(QStringLiteral("authorizePayment"), 17000);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        progress();
        QCOMPARE(wizard->currentId(), 1);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(KpTestSupport::boxTexts().first().contains(QStringLiteral("[17000]")));
        QCOMPARE(KpOrder::instance()->customer()->get(QStringLiteral("cardnumber")), QStringLiteral("12345678901234"));
        net->failures.clear();
        progress();
        QCOMPARE(wizard->currentId(), 2);
    }

    // Card number, check number and vouchers belong to one order: when the wizard ends they are
    // gone, and the next order's card page shows neither them nor an expired month.
    void cardAndVouchersWipedAtTheEnd()
    {
        online(QStringLiteral("<page type=\"voucher\" step=\"1\" next=\"2\"/>"
                              "<page type=\"paymentcreditcard\" step=\"2\" next=\"3\"/><page type=\"debug\" step=\"3\"/>"),
               mandatoryCard);
        KpOrder* cart = KpOrder::instance();
        shown<KpWizPageOrderVoucher>()->findChild<QLineEdit*>()->setText(QStringLiteral("GIFT-2026"));
        QCOMPARE(cart->voucher(0), QStringLiteral("GIFT-2026"));
        progress();
        auto* page = shown<KpWizPageOrderPaymentCreditCard>();
        QVERIFY(page);
        auto* validUntil = page->findChild<KpValidUntilEdit*>(QStringLiteral("validuntilEdit"));
        QVERIFY(validUntil);
        QCOMPARE(validUntil->month(), QDate::currentDate().month());
        QCOMPARE(validUntil->year(), QDate::currentDate().year());
        page->findChild<QLineEdit*>(QStringLiteral("cardnumberEdit"))->setText(QStringLiteral("12345678901234"));
        page->findChild<QLineEdit*>(QStringLiteral("cvnEdit"))->setText(QStringLiteral("321"));
        progress();
        QCOMPARE(cart->customer()->get(QStringLiteral("cardnumber")), QStringLiteral("12345678901234"));
        wizard->accept();
        QCOMPARE(cart->customer()->get(QStringLiteral("cardnumber")), QString());
        QCOMPARE(cart->customer()->get(QStringLiteral("cvn")), QString());
        QCOMPARE(cart->voucher(0), QString());

        // The next order of the run, on the same cart.
        auto* again = KpWizardOrderNet::tryNew(cart, nullptr, {});
        again->setNetworking(net = new FakeNet);
        again->priceListUpdated = true;
        wizard.reset(again);
        QCOMPARE(shown<KpWizPageOrderVoucher>()->findChild<QLineEdit*>()->text(), QString());
        progress();
        auto* next = shown<KpWizPageOrderPaymentCreditCard>();
        QCOMPARE(next->findChild<QLineEdit*>(QStringLiteral("cardnumberEdit"))->text(), QString());
        QCOMPARE(next->findChild<QLineEdit*>(QStringLiteral("cvnEdit"))->text(), QString());
    }

    void debitSavesOnlyWithConsent_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("not ticked") << false;
        QTest::newRow("ticked") << true;
    }
    void debitSavesOnlyWithConsent()
    {
        QFETCH(bool, save);
        online(QStringLiteral("<page type=\"paymentdebit\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"),
               mandatoryCard);
        auto* page = shown<KpWizPageOrderPaymentDebit>();
        page->findChild<QLineEdit*>(QStringLiteral("accountownerEdit"))->setText(QStringLiteral("Erika Muster"));
        page->findChild<QLineEdit*>(QStringLiteral("accountEdit"))->setText(QStringLiteral("1234567"));
        page->findChild<QLineEdit*>(QStringLiteral("bankleitzahlEdit"))->setText(QStringLiteral("37040044"));
        page->findChild<QCheckBox*>(QStringLiteral("saveBankAccountData"))->setChecked(save);
        progress();
        QCOMPARE(wizard->currentId(), 2);
        KpCustomer stored;
        stored.load();
        QCOMPARE(stored.get(QStringLiteral("account")), save ? QStringLiteral("1234567") : QString());
        QCOMPARE(stored.get(QStringLiteral("accountowner")), save ? QStringLiteral("Erika Muster") : QString());
    }

    void paypal()
    {
        online(QStringLiteral("<page type=\"paymentpaypal\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"));
        QList<QUrl> opened;
        bool browserOpens = true;
        KpUrlOpener::setOpener([&](const QUrl& url) {
            opened << url;
            return browserOpens;
        });
        auto* page = shown<KpWizPageOrderPaymentPaypal>();
        QVERIFY(!page->isComplete());
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Cancel);
        page->findChild<QPushButton*>(QStringLiteral("paypal"))->click();
        QCOMPARE(opened, QList<QUrl>{ QUrl(QStringLiteral("https://pay.example.com/start?t=1")) });
        QCOMPARE(KpOrder::instance()->paypalToken, QStringLiteral("T42"));
        QVERIFY(page->isComplete());
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        // a second start asks first; Cancel keeps the transaction
        net->transaction = QStringLiteral("T43");
        page->startPaypal();
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY(KpTestSupport::boxTexts().first().startsWith(QStringLiteral("You already started")));
        QCOMPARE(KpOrder::instance()->paypalToken, QStringLiteral("T42"));
        QCOMPARE(net->calls.count(QStringLiteral("authorizePayment")), 1);
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        page->startPaypal();
        QCOMPARE(KpOrder::instance()->paypalToken, QStringLiteral("T43"));
        QCOMPARE(opened.size(), 2);
    }

    // The order may not go on without a transaction ID: Back to the delivery page and forward
    // again empties it, and so does a second start whose authorisation fails.
    void paypalCompleteOnlyWithToken()
    {
        online(QStringLiteral("<page type=\"receiveselection\" step=\"1\" next=\"3\" next_paypal=\"2\"/>"
                              "<page type=\"paymentpaypal\" step=\"2\" next=\"3\"/><page type=\"debug\" step=\"3\"/>"));
        useDeliveries(QStringLiteral("MAIL:PAYPAL,INVOICE"));
        KpUrlOpener::setOpener([](const QUrl&) { return true; });
        KpOrder* cart = KpOrder::instance();
        auto* choice = shown<KpWizPageOrderReceiveSelection>();
        choice->findChild<QRadioButton*>(QStringLiteral("MAIL/PAYPAL"))->setChecked(true);
        progress();
        auto* page = shown<KpWizPageOrderPaymentPaypal>();
        QVERIFY(page);
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        page->findChild<QPushButton*>(QStringLiteral("paypal"))->click();
        QCOMPARE(cart->paypalToken, QStringLiteral("T42"));
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());

        // Back and forward: the delivery page empties the token.
        wizard->onButtonClicked(KpWizardOwn::Back);
        QVERIFY(qobject_cast<KpWizPageOrderReceiveSelection*>(wizard->currentPage()));
        progress();
        QCOMPARE(wizard->currentPage(), static_cast<KpWizPageOrder*>(page));
        QVERIFY(cart->paypalToken.isEmpty());
        QVERIFY(!page->isComplete());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());

        // Started again, then a second start answered Ok whose authorisation fails.
        page->startPaypal();
        QVERIFY(page->isComplete());
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        net->failures.insert(QStringLiteral("authorizePayment"), 17000);
        page->startPaypal();
        QVERIFY(cart->paypalToken.isEmpty());
        QVERIFY(!page->isComplete());
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
    }

    // Only a secure web address opens; a browser that does not open leaves the page as it was.
    void paypalRefusals_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QString>("box");
        QTest::newRow("file") << "file:///etc/passwd" << true << "Payment not possible.";
        QTest::newRow("plain http") << "http://pay.example.com/x" << true << "Payment not possible.";
        QTest::newRow("own scheme") << "paypal-app://x" << true << "Payment not possible.";
        QTest::newRow("no browser") << "https://pay.example.com/x" << false
                                    << "It was not possible to start a web browser.";
    }
    void paypalRefusals()
    {
        QFETCH(QString, address);
        QFETCH(bool, browserOpens);
        QFETCH(QString, box);
        online(QStringLiteral("<page type=\"paymentpaypal\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"));
        net->paymentAddress = address;
        QList<QUrl> opened;
        KpUrlOpener::setOpener([&](const QUrl& url) {
            opened << url;
            return browserOpens;
        });
        auto* page = shown<KpWizPageOrderPaymentPaypal>();
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        page->startPaypal();
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY2(KpTestSupport::boxTexts().first().startsWith(box), qPrintable(KpTestSupport::boxTexts().first()));
        QCOMPARE(opened.size(), browserOpens ? 0 : 1);
        QVERIFY(KpOrder::instance()->paypalToken.isEmpty());
        QVERIFY(!page->isComplete());
        QVERIFY(!net->errorOccured());
    }

    void safeWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loopbackHttp");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https") << "https://pay.example.com/a?b=c" << false << true;
        QTest::newRow("HTTPS") << "HTTPS://pay.example.com/" << false << true;
        QTest::newRow("https without host") << "https:///x" << false << false;
        QTest::newRow("http") << "http://pay.example.com/" << true << false;
        QTest::newRow("loopback http, not allowed") << "http://127.0.0.1:8080/pay" << false << false;
        QTest::newRow("loopback http, allowed") << "http://127.0.0.1:8080/pay" << true << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///home/user/.bashrc" << true << false;
    }
    void safeWebAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, loopbackHttp);
        QFETCH(bool, safe);
        KpUrlOpener::setLoopbackHttpAllowed(loopbackHttp);
        QCOMPARE(KpUrlOpener::isSafeWebAddress(QUrl(address, QUrl::StrictMode)), safe);
        int opened = 0;
        KpUrlOpener::setOpener([&opened](const QUrl&) { return ++opened > 0; });
        if (!safe)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused to open")));
        QCOMPARE(KpUrlOpener::open(QUrl(address, QUrl::StrictMode)), safe);
        QCOMPARE(opened, safe ? 1 : 0);
        KpUrlOpener::setLoopbackHttpAllowed(false);
    }

    // ---- vouchers and store --------------------------------------------------------------------

    void voucherFieldCount_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<int>("fields");
        QTest::newRow("absent") << "" << 1;
        QTest::newRow("1") << "number=\"1\"" << 1;
        QTest::newRow("0") << "number=\"0\"" << 1;
        QTest::newRow("-4") << "number=\"-4\"" << 1;
        QTest::newRow("3") << "number=\"3\"" << 3;
        QTest::newRow("10") << "number=\"10\"" << 10;
        QTest::newRow("25") << "number=\"25\"" << 10;
    }
    void voucherFieldCount()
    {
        QFETCH(QString, attribute);
        QFETCH(int, fields);
        online(QStringLiteral("<page type=\"voucher\" step=\"1\" %1/>").arg(attribute));
        auto* page = shown<KpWizPageOrderVoucher>();
        QCOMPARE(page->findChildren<QLineEdit*>().size(), fields);
        const bool plural = labelTexts(page).contains(QStringLiteral("<qt><center>Enter your vouchers here:</center></qt>"));
        QCOMPARE(plural, fields > 1);
    }

    // The fields show the cart's codes; codes beyond the fields are removed; typed codes lose
    // their blanks.
    void voucherFieldsAndCart()
    {
        online(QStringLiteral("<page type=\"voucher\" step=\"1\" number=\"2\"/><page type=\"debug\" step=\"2\"/>"));
        KpOrder* cart = KpOrder::instance();
        cart->setVoucher(0, QStringLiteral("OLD1"));
        cart->setVoucher(4, QStringLiteral("HIDDEN"));
        auto* page = shown<KpWizPageOrderVoucher>();
        const QList<QLineEdit*> fields = page->findChildren<QLineEdit*>();
        QCOMPARE(fields.at(0)->text(), QStringLiteral("OLD1"));
        QCOMPARE(cart->vouchers(), QStringList{ QStringLiteral("OLD1") });
        fields.at(1)->setText(QStringLiteral(" AB 12\tC "));
        QCOMPARE(cart->voucher(1), QStringLiteral("AB12C"));
        fields.at(0)->setText(QStringLiteral("\u00a0XY\u20037\u3000"));
        QCOMPARE(cart->voucher(0), QStringLiteral("XY7"));
        fields.at(0)->clear();
        QCOMPARE(cart->vouchers(), QStringList{ QStringLiteral("AB12C") });
        progress();
        wizard->onButtonClicked(KpWizardOwn::Back);
        QCOMPARE(fields.at(1)->text(), QStringLiteral(" AB 12\tC "));
    }

    void outletNeedsTheOnlineWizard()
    {
        offline(QStringLiteral("<page type=\"outlet\" step=\"1\"/>"));
        auto* page = qobject_cast<KpWizPageOrderOutlet*>(wizard->currentPage());
        QCOMPARE(int(page->confirmReady()), 0);
        QTest::ignoreMessage(QtDebugMsg, "KpWizPageOrderOutlet::isComplete -- myOutletWidget has not been set");
        QVERIFY(!page->isComplete());
        online(QStringLiteral("<page type=\"outlet\" step=\"1\"/><page type=\"debug\" step=\"2\"/>"));
        auto* store = shown<KpWizPageOrderOutlet>();
        QCOMPARE(int(store->confirmReady()), 2);
        QVERIFY(store->outletWidget());
        QCOMPARE(store->isComplete(), !store->outletWidget()->currentText().isEmpty());
        KpOrder::instance()->setReceiveHow(KpDeliveryMethods::MAIL);
        QCOMPARE(int(store->validate()), 2);
        QCOMPARE(KpOrder::instance()->receiveHow(), KpDeliveryMethods::OUTLET);
    }
};

QTEST_MAIN(TestPaymentChoice)
#include "tst_paymentchoice.moc"
