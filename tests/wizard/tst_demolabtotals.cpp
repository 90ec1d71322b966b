// An online order with the demo lab's own configuration and catalogue against the demo order
// server that offers that catalogue: the customer meets one total everywhere, in the cart, at
// the price check (no "Different price." box), in the offer, in the invoice and in the order
// history.
#include <QtTest/QtTest>

#include <QtGui/QStandardItemModel>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

#include <memory>

#include "KpCheckBox.h"
#include "KpClock.h"
#include "KpCustomer.h"
#include "KpImage.h"
#include "KpLineEdit.h"
#include "KpLumoraExec.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpUrlOpener.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderSend.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

const QString labFolder = QStringLiteral(KP_SOURCE_DIR "/resources/config");

// The pages of the lab's online wizard a customer with an account passes on an order by mail
// paid by invoice.
const QString demoGraph = QStringLiteral(
    "<wizard type=\"net\">"
    "<page type=\"login\" step=\"1\" next_login=\"2\"/>"
    "<page type=\"address\" step=\"2\" next=\"3\"/>"
    "<page type=\"receiveselection\" step=\"3\" next=\"4\"/>"
    "<page type=\"invoice_offer\" step=\"4\" next=\"5\"/>"
    "<page type=\"send_net\" step=\"5\" next=\"6\"/>"
    "<page type=\"order_closing\" step=\"6\" next=\"8\" next_offer_changed=\"7\"/>"
    "<page type=\"invoice_changed\" step=\"7\" next=\"6\"/>"
    "<page type=\"invoice_confirm\" step=\"8\" is_final=\"true\"/>"
    "</wizard>");

// The same road paid with PayPal: its page between the choice and the offer.
const QString paypalGraph = QStringLiteral(
    "<wizard type=\"net\">"
    "<page type=\"login\" step=\"1\" next_login=\"2\"/>"
    "<page type=\"address\" step=\"2\" next=\"3\"/>"
    "<page type=\"receiveselection\" step=\"3\" next=\"5\" next_paypal=\"4\"/>"
    "<page type=\"paymentpaypal\" step=\"4\" next=\"5\"/>"
    "<page type=\"invoice_offer\" step=\"5\" next=\"6\"/>"
    "<page type=\"send_net\" step=\"6\" next=\"7\"/>"
    "<page type=\"order_closing\" step=\"7\" next=\"9\" next_offer_changed=\"8\"/>"
    "<page type=\"invoice_changed\" step=\"8\" next=\"7\"/>"
    "<page type=\"invoice_confirm\" step=\"9\" is_final=\"true\"/>"
    "</wizard>");

// The demo lab's configuration without its own wizards and its certificate authority (the test
// server speaks plain http).
QString demoLabConfig()
{
    QString config = KpTestSupport::readText(labFolder + QStringLiteral("/default.xml"));
    config.remove(QRegularExpression(QStringLiteral("<wizard\\s[^>]*>.*?</wizard>"),
                                     QRegularExpression::DotMatchesEverythingOption));
    config.remove(QRegularExpression(QStringLiteral("<cafile>[^<]*</cafile>")));
    return config;
}

// "Total: 17.70 EUR" of the server's offer and invoice pages, in cents; -1 without one.
int pageTotal(const QString& page)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Total: (\\d+)\\.(\\d\\d) EUR")).match(page);
    return m.hasMatch() ? m.captured(1).toInt() * 100 + m.captured(2).toInt() : -1;
}

// Whether the line edit shows its whole text without scrolling it: the text and the cursor
// within the contents rectangle less the text margins and two pixels on either side.
bool showsWholeText(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    return edit->fontMetrics().horizontalAdvance(edit->text()) + 1 <= contents.width() - 2 * 2;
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

// Four 9x13 prints and a poster 40x60: a mixed order at the prices of the lab's list.
bool fillMixedCart(KpOrder* cart)
{
    for (const QString& name : { QStringLiteral("beach.jpg"), QStringLiteral("hills.jpg") }) {
        const QFileInfo file(KpTestSupport::picturePath(name, 900, 600));
        if (!KpTestSupport::addLine(cart, QStringLiteral("1001"), 2, KpImage::newImage(file.absolutePath(), file.fileName())))
            return false;
    }
    const QFileInfo poster(KpTestSupport::picturePath(QStringLiteral("dunes.jpg"), 1500, 1000));
    if (!KpTestSupport::addLine(cart, QStringLiteral("2001"), 1, KpImage::newImage(poster.absolutePath(), poster.fileName())))
        return false;
    cart->setNeedsSave(true);
    return true;
}

// What the demo server's page at this address (of the server itself) says, over plain http
// as the test server speaks it.
QByteArray serverPage(const QUrl& address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write("GET " + address.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                 + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

} // namespace

class TestDemoLabTotals : public QObject
{
    Q_OBJECT

    KpWizardLab lab;

private slots:
    void initTestCase()
    {
        // The server offers the lab's own catalogue, as scripts/run-demo starts it.
        QVERIFY(lab.server.start(QString(), { QStringLiteral("--catalogue"), labFolder + QStringLiteral("/productlist.xml"),
                                              QStringLiteral("--scenario"),
                                              lab.scenarioFolder.filePath(QStringLiteral("accounts.json")) }));
        QVERIFY(lab.start());
        KpClock::setSleeper([](int) { QThread::msleep(5); });
        KpWizPageOrderSendNet::setStartDelay(0);
        KpWizPageOrderSendClose::setStartDelay(0);
    }
    void cleanup()
    {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        qApp->setStyleSheet(QString());
    }

    void oneTotalEverywhere()
    {
        lab.useConfig(demoGraph, demoLabConfig());
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(wizard);
        wizard->setResult(-1);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        KpOrder* cart = KpOrder::instance();
        QVERIFY(fillMixedCart(cart));

        // The cart: 4 x 0.19 + 12.99, and the postage of 3.95 the delivery by mail costs.
        QCOMPARE(cart->totalPrice(true), 1375);
        QCOMPARE(cart->transferFee(), 395);
        const int cartTotal = cart->totalPrice(true) + cart->transferFee();
        QCOMPARE(cartTotal, 1770);

        wizard->currentPage()->initialize();
        wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 2);
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        auto* mail = wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/INVOICE"));
        QVERIFY(mail);
        mail->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);

        // The price check found the program's price; the offer names the cart's total.
        const QStringList boxes = KpTestSupport::boxTexts();
        QVERIFY2(boxes.filter(QRegularExpression(QStringLiteral("^Different price"))).isEmpty(),
                 qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(cart->verifiedPrice(), cart->totalPrice(false));
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage());
        QVERIFY(offer);
        QCOMPARE(pageTotal(offer->invoice()), cartTotal);

        offer->termsBox()->click();
        progress(wizard.get());
        QTRY_COMPARE_WITH_TIMEOUT(step(wizard.get()), 8, 60000);
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(wizard->currentPage());
        QVERIFY(confirm);
        QVERIFY(!cart->invoiceNumber().isEmpty());
        QCOMPARE(pageTotal(confirm->invoice()), cartTotal);
        QVERIFY2(KpTestSupport::boxTexts().isEmpty(), qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));

        // The order history lists the order at its invoice's total.
        QStandardItemModel history;
        auto* networking = dynamic_cast<KpNetworkingVARN*>(wizard->networking());
        QVERIFY(networking);
        QVERIFY(networking->fillModelWithOrderHistory(history));
        const QList<QStandardItem*> rows = history.findItems(cart->invoiceNumber(), Qt::MatchExactly, 6);
        QCOMPARE(rows.size(), 1);
        const QString listed = history.item(rows.first()->row(), 8)->text();
        QVERIFY2(listed.contains(QStringLiteral("17.70")) || listed.contains(QStringLiteral("17,70")), qPrintable(listed));
    }

    // Paid with PayPal, the customer authorises the cart's total, delivery included: the demo
    // PayPal page shows the same 17.70 EUR as the cart, the offer and the invoice.
    void paypalAuthorisesTheCartTotal()
    {
        lab.useConfig(paypalGraph, demoLabConfig());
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
        QVERIFY(fillMixedCart(cart));
        QCOMPARE(cart->totalPrice(true) + cart->transferFee(), 1770);

        wizard->currentPage()->initialize();
        wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("loginEdit"))->setText(QStringLiteral("demo"));
        wizard->currentPage()->findChild<KpLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QStringLiteral("demo"));
        progress(wizard.get());
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 3);
        auto* paypal = wizard->currentPage()->findChild<QRadioButton*>(QStringLiteral("MAIL/PAYPAL"));
        QVERIFY(paypal);
        paypal->setChecked(true);
        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 4);
        wizard->currentPage()->findChild<QPushButton*>(QStringLiteral("paypal"))->click();
        KpUrlOpener::setOpener({});
        QCOMPARE(opened.size(), 1);
        const QByteArray page = serverPage(opened.first(), QUrl(lab.url()).port());
        QVERIFY2(page.contains("Amount: <b id=\"amount\">17.70 EUR</b>"), page.constData());

        progress(wizard.get());
        QCOMPARE(step(wizard.get()), 5);
        auto* offer = qobject_cast<KpWizPageOrderInvoiceOffer*>(wizard->currentPage());
        QVERIFY(offer);
        QCOMPARE(pageTotal(offer->invoice()), 1770);
        offer->termsBox()->click();
        progress(wizard.get());
        QTRY_COMPARE_WITH_TIMEOUT(step(wizard.get()), 9, 60000);
        auto* confirm = qobject_cast<KpWizPageOrderInvoiceConfirm*>(wizard->currentPage());
        QVERIFY(confirm);
        QCOMPARE(pageTotal(confirm->invoice()), 1770);
    }

    // The demo lab's address page at the wizard's own size: every caption whole, every box
    // and every field of the demo account's address wide enough for what it shows, in English
    // and German.
    void addressFormFits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    void addressFormFits()
    {
        QFETCH(QString, language);
        lab.useConfig(QStringLiteral("<wizard type=\"net\"><page type=\"address\" step=\"1\" is_final=\"true\"/></wizard>"),
                      demoLabConfig());
        // With the lab's style sheets, as the program shows its windows (framed, padded fields).
        for (const QString& sheet : QDir(labFolder).entryList({ QStringLiteral("style*.css") }))
            lab.environment->writeResource(QStringLiteral("config/") + sheet,
                                           KpTestSupport::readText(labFolder + QLatin1Char('/') + sheet).toUtf8());
        KpLumoraExec::applyStyleSheets();
        QVERIFY(!qApp->styleSheet().isEmpty());
        KpTR::setSourceLanguage(language);
        std::unique_ptr<KpWizardOrderNet> wizard(KpWizardOrderNet::tryNew(KpOrder::instance(), nullptr, {}));
        QVERIFY(wizard);
        // The demo account's address, as the account service gives it.
        KpCustomer* customer = KpOrder::instance()->customer();
        const QList<QPair<QString, QString>> address = {
            { QStringLiteral("firstname"), QStringLiteral("Erika") },
            { QStringLiteral("lastname"), QStringLiteral("Mustermann") },
            { QStringLiteral("street"), QStringLiteral("Heidestraße 17") },
            { QStringLiteral("zip"), QStringLiteral("51147") },
            { QStringLiteral("city"), QStringLiteral("Köln") },
            { QStringLiteral("email"), QStringLiteral("demo@example.test") },
            { QStringLiteral("phone"), QStringLiteral("+49 221 000000") } };
        for (const auto& field : address)
            customer->set(field.first, field.second);
        wizard->currentPage()->initialize();
        wizard->show();
        QVERIFY(QTest::qWaitForWindowExposed(wizard.get()));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QWidget* page = wizard->currentPage();
        QStringList cut;
        for (const auto& field : address) {
            auto* edit = page->findChild<QLineEdit*>(field.first + QStringLiteral("Edit"));
            QVERIFY2(edit, qPrintable(field.first));
            QCOMPARE(edit->text(), field.second);
            if (!showsWholeText(edit))
                cut << QStringLiteral("%1 (%2 pixels wide)").arg(edit->text()).arg(edit->width());
        }
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap() || label->text().startsWith('<'))
                continue;
            if (label->width() < label->fontMetrics().horizontalAdvance(label->text()))
                cut << label->text();
        }
        for (QComboBox* box : page->findChildren<QComboBox*>()) {
            if (!box->isVisibleTo(page) || box->currentText().isEmpty())
                continue;
            if (box->width() < box->minimumSizeHint().width() && box->width() < box->fontMetrics().horizontalAdvance(box->currentText()) + 30)
                cut << box->currentText();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestDemoLabTotals)
#include "tst_demolabtotals.moc"
