// The classic wizard shell: Next on the delivery and payment choice, the Next button on the
// order screen, the delivery type on show and hide, storing the invoice address, the title
// row with and without a banner, and the button texts.

#include "ClassicFixture.h"

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizardFactory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

// Four fields are named both as mustfield and as mandatory elements, and each becomes a line edit
// whose object name is the field plus "Edit", so "city" is found as "cityEdit". The address tests
// look the edits up by these names and expect Next to stay disabled until all four hold text, so a
// field added here as mandatory must be filled there too.
const char* const addressFormat = R"(
  <customer>
    <mustfield>firstname</mustfield><mustfield>lastname</mustfield>
    <mustfield>street</mustfield><mustfield>city</mustfield>
  </customer>
  <invoiceaddress>
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50" mandatory="yes"/></row>
    <row><element field="street" width="100" mandatory="yes"/></row>
    <row><element field="city" width="100" mandatory="yes"/></row>
  </invoiceaddress>)";

// Puts the sixteen delivery and payment buttons on the receive-selection screen.
QList<QRadioButton*> addReceiveButtons(QWidget* screen)
{
    QList<QRadioButton*> buttons;
    // A QButtonGroup is exclusive by default, so checking one button unchecks the others. The
    // group and the buttons belong to the screen and go away with it. No button is checked here,
    // which receiveSelectionWithoutChoice relies on.
    auto* group = new QButtonGroup(screen);
    for (const QString& name : KpOrderWizard::receiveButtonNames()) {
        auto* button = new QRadioButton(name, screen);
        // The object name is the key for both sides: the test finds the button by it, and
        // getSelectedReceiveHowButtonName() is expected to return the same string.
        button->setObjectName(name);
        group->addButton(button);
        buttons << button;
    }
    return buttons;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and receiveSelection once for
// each row of its _data slot. KpOrder::instance() is shared between the wizards and the checks, so
// a test first puts the order into a known state, then drives the wizard through showPage(),
// next(), back(), show() or hide() and reads the order or the buttons afterwards.
class TestOrderShell : public QObject
{
    Q_OBJECT

private slots:
    void receiveSelection_data();
    void receiveSelection();
    void receiveSelectionWithoutChoice();
    void nextOnTheOrderScreen();
    void deliveryTypeOnShowAndHide();
    void savingTheInvoiceAddressLeavesBankDataAlone();
    void deliveryAddressFromTheChosenGroup();
    void titleRow();
    void pagesAndScreens();
    void germanButtons();
};

void TestOrderShell::receiveSelection_data()
{
    // QFETCH in receiveSelection looks the columns up by these names and types, so both places
    // must change together.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("receiveHow");
    QTest::addColumn<int>("payment");

    // Maps the part of a button name after the slash to the expected payment number. QMap::value()
    // gives 0 for an unknown key, which is also the number for PICKUP, so a payment name missing
    // here would be expected as 0 instead of being reported as missing.
    const QMap<QString, int> payments{{"CREDITCARD", 1}, {"INVOICE", 3},  {"DEBIT", 2},
                                      {"COD", 4},        {"PICKUP", 0},   {"PAYPAL", 5},
                                      {"CHEQUE", 6},     {"CASHINADVANCE", 7}};
    for (const QString& name : KpOrderWizard::receiveButtonNames()) {
        // The part before the first slash is the delivery type and the rest is the payment. A name
        // like MAIL/DEBIT would give the row 0 and 2; anything other than MAIL in front gives
        // delivery type 1.
        const QString delivery = name.section('/', 0, 0);
        QTest::newRow(qPrintable(name)) << name << (delivery == "MAIL" ? 0 : 1)
                                        << payments.value(name.section('/', 1));
    }
}

void TestOrderShell::receiveSelection()
{
    QFETCH(QString, button);
    QFETCH(int, receiveHow);
    QFETCH(int, payment);

    // The environment is declared before the wizard, so it is destroyed after the wizard that was
    // built from its factory.
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.receiveSelectionScreen();
    addReceiveButtons(screen);
    QWidget* after = new QWidget(&wizard);
    wizard.addPage(screen, QStringLiteral("30receive"));
    wizard.addPage(after, QStringLiteral("31after"));

    KpOrder* order = KpOrder::instance();
    // The order starts with values that differ from the expected ones, so a Next that changes
    // nothing cannot pass. 1 - receiveHow swaps the two delivery types: if 1 is expected, the
    // order starts with 0.
    order->setStore(QStringLiteral("Old store"));
    order->setReceiveHow(KpDeliveryMethods::TransferType(1 - receiveHow));
    order->setPayment(KpOrder::INVALID_PAYMENT);
    order->paypalToken = QStringLiteral("old token");
    screen->findChild<QRadioButton*>(button)->setChecked(true);
    QCOMPARE(wizard.getSelectedReceiveHowButtonName(), button);
    wizard.showPage(screen);
    QVERIFY(wizard.nextButton()->isEnabled());
    wizard.next();

    QCOMPARE(wizard.currentPage(), after);
    QCOMPARE(int(order->receiveHow()), receiveHow);
    QCOMPARE(int(order->payment()), payment);
    QVERIFY(order->store().isEmpty());
    // The old token must be gone exactly when the chosen payment is PAYPAL; with the other
    // payments it has to survive.
    QCOMPARE(order->paypalToken.isEmpty(), button.endsWith(QLatin1String("PAYPAL")));
}

void TestOrderShell::receiveSelectionWithoutChoice()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.receiveSelectionScreen();
    addReceiveButtons(screen);
    wizard.addPage(screen, QStringLiteral("30receive"));
    wizard.addPage(new QWidget(&wizard), QStringLiteral("31after"));
    KpOrder* order = KpOrder::instance();
    // These values must still be there after the refused Next, which shows that the order is not
    // touched before a choice exists.
    order->setReceiveHow(KpDeliveryMethods::MAIL);
    order->setPayment(KpOrder::INVOICE);
    order->setStore(QString());

    wizard.showPage(screen);
    QVERIFY(!wizard.nextButton()->isEnabled());
    // Calling next() directly goes past the disabled button, so the wizard itself has to refuse to
    // leave the page.
    wizard.next();
    QCOMPARE(wizard.currentPage(), screen);
    QCOMPARE(int(order->receiveHow()), int(KpDeliveryMethods::MAIL));
    QCOMPARE(int(order->payment()), int(KpOrder::INVOICE));
    QVERIFY(!wizard.nextButton()->isEnabled());
}

void TestOrderShell::nextOnTheOrderScreen()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* before = new QWidget(&wizard);
    QWidget* summary = new QWidget(&wizard);
    QWidget* voucher = new QWidget(&wizard);
    QWidget* last = new QWidget(&wizard);
    // Pages follow each other in the order they are added, so two Next steps lead from the voucher
    // page to the summary.
    wizard.addPage(voucher, QStringLiteral("35voucher"));
    wizard.addPage(before, QStringLiteral("36before"));
    wizard.addPage(summary, QStringLiteral("37summary"));
    wizard.addPage(last, QStringLiteral("38sending"));
    // The order screen is the page on which Next reads "Send order"; the checks below cover
    // entering and leaving it in both directions.
    wizard.setOrderScreen(summary);

    wizard.showPage(voucher);
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Next"));
    wizard.next();
    wizard.next();
    QCOMPARE(wizard.currentPage(), summary);
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Send order"));
    wizard.next();
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Next"));
    // Back into the summary and out of it again: every other page shows the ordinary Next.
    wizard.back();
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Send order"));
    wizard.back();
    QCOMPARE(wizard.currentPage(), before);
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Next"));
    wizard.back();
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Next"));
}

void TestOrderShell::deliveryTypeOnShowAndHide()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* first = new QWidget(&wizard);
    wizard.addPage(first, QStringLiteral("10first"));
    wizard.addPage(new QWidget(&wizard), QStringLiteral("11second"));
    KpOrder* order = KpOrder::instance();
    // Starts from the other delivery type, so that the MAIL found after show() must have been set
    // by showing the wizard.
    order->setReceiveHow(KpDeliveryMethods::OUTLET);
    wizard.show();
    QCOMPARE(int(order->receiveHow()), int(KpDeliveryMethods::MAIL));
    QCOMPARE(wizard.currentPage(), first);
    QVERIFY(!wizard.isSizeGripEnabled());
    // A finished store pick-up order keeps its delivery type.
    order->setReceiveHow(KpDeliveryMethods::OUTLET);
    wizard.hide();
    QCOMPARE(int(order->receiveHow()), int(KpDeliveryMethods::OUTLET));
    // Moves off the first page so that the return to it can be seen. The wizard is already hidden,
    // and hiding it again would send no hide event, so the handler is called directly.
    wizard.next();
    wizard.hideEvent();
    QCOMPARE(wizard.currentPage(), first);
}

void TestOrderShell::savingTheInvoiceAddressLeavesBankDataAlone()
{
    ClassicEnvironment env(addressFormat);
    KpOrder* order = KpOrder::instance();
    KpCustomer* customer = order->customer();
    customer->set(QStringLiteral("account"), QStringLiteral("123456"));
    // Puts the account number into the stored customer data before the wizard runs; it is the
    // value that must survive the later save.
    customer->save(2);

    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    wizard.addPage(screen, QStringLiteral("40address"));
    wizard.addPage(new QWidget(&wizard), QStringLiteral("41after"));
    wizard.show();
    QCOMPARE(wizard.currentPage(), screen);
    QVERIFY(!wizard.nextButton()->isEnabled());
    QWidget* invoice = screen->findChild<QWidget*>("paymentaddressgroup");
    invoice->findChild<QLineEdit*>("firstnameEdit")->setText("Anna");
    invoice->findChild<QLineEdit*>("lastnameEdit")->setText("Berg");
    invoice->findChild<QLineEdit*>("streetEdit")->setText("Am Hang 1");
    // Three of the four mandatory fields are filled, which is not enough yet.
    QVERIFY(!wizard.nextButton()->isEnabled());
    invoice->findChild<QLineEdit*>("cityEdit")->setText("Kassel");
    QVERIFY(wizard.nextButton()->isEnabled());
    QVERIFY(wizard.addressCheckCount() > 0);

    screen->findChild<QCheckBox*>("saveData")->setChecked(true);
    // Now the customer in memory says 999 while the stored one says 123456. If saving the address
    // wrote the whole customer, the stored account would become 999.
    customer->set(QStringLiteral("account"), QStringLiteral("999"));
    wizard.next();

    // A fresh customer loaded from storage shows what was really saved, independent of the order's
    // customer in memory.
    KpCustomer stored;
    stored.load();
    QCOMPARE(stored.get("firstname"), QStringLiteral("Anna"));
    QCOMPARE(stored.get("city"), QStringLiteral("Kassel"));
    QCOMPARE(stored.get("account"), QStringLiteral("123456"));
    // Without a different delivery address, the delivery address is the invoice address.
    QCOMPARE(order->deliveryAddress()->get("lastname"), QStringLiteral("Berg"));
}

void TestOrderShell::deliveryAddressFromTheChosenGroup()
{
    ClassicEnvironment env(addressFormat);
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    wizard.addPage(screen, QStringLiteral("40address"));
    wizard.addPage(new QWidget(&wizard), QStringLiteral("41after"));
    wizard.show();
    QWidget* invoice = screen->findChild<QWidget*>("paymentaddressgroup");
    QWidget* delivery = screen->findChild<QWidget*>("deliveryaddressgroup");
    for (const char* name : {"firstnameEdit", "lastnameEdit", "streetEdit", "cityEdit"})
        invoice->findChild<QLineEdit*>(name)->setText("invoice");
    // Ticking the box makes the empty delivery fields count as well, so Next is disabled again
    // although the invoice address is complete.
    screen->findChild<QCheckBox*>("differentdeliveryaddress")->setChecked(true);
    QVERIFY(!wizard.nextButton()->isEnabled());
    for (const char* name : {"firstnameEdit", "lastnameEdit", "streetEdit", "cityEdit"})
        delivery->findChild<QLineEdit*>(name)->setText("delivery");
    QVERIFY(wizard.nextButton()->isEnabled());
    wizard.next();
    // The two groups hold different texts, so a mix-up of delivery address and customer would show
    // up here.
    QCOMPARE(KpOrder::instance()->deliveryAddress()->get("street"), QStringLiteral("delivery"));
    QCOMPARE(KpOrder::instance()->customer()->get("street"), QStringLiteral("invoice"));
}

void TestOrderShell::titleRow()
{
    ClassicEnvironment env;
    {
        // This wizard lives in its own block and is gone before the banner picture is written; the
        // next one is built with the picture in place.
        RecordingWizard wizard(env.wizards);
        QWidget* page = new QWidget(&wizard);
        wizard.addPage(page, QStringLiteral("50<qt><b>Summary</b></qt>"));
        wizard.showPage(page);
        QVERIFY(wizard.wizardTitleLabel());
        QCOMPARE(wizard.wizardTitleLabel()->text(), QStringLiteral("<qt><b>Summary</b></qt>"));
        QVERIFY(!wizard.wizardTitleLabel()->isHidden());
        QVERIFY(!wizard.logoLabel()->isHidden());
        QCOMPARE(wizard.minimumWidth(), 700);
        QCOMPARE(wizard.maximumWidth(), 700);
        // The style's top colour is the title's background.
        QCOMPARE(wizard.wizardTitleLabel()->palette().color(wizard.wizardTitleLabel()->backgroundRole()),
                 QColor("#333333"));
    }
    // The page titled "50..." shows this picture in the second half of the test. Without it, the
    // same title appeared as text with a fixed width of 700.
    env.writePicture(QStringLiteral("icons/wizard_top_banner_5.jpg"), 640, 90);
    RecordingWizard wizard(env.wizards);
    QWidget* page = new QWidget(&wizard);
    QWidget* other = new QWidget(&wizard);
    wizard.addPage(page, QStringLiteral("50<qt><b>Summary</b></qt>"));
    wizard.addPage(other, QStringLiteral("xx<qt>no number</qt>"));
    wizard.showPage(page);
    QVERIFY(!wizard.logoLabel()->pixmap().isNull());
    QCOMPARE(wizard.logoLabel()->pixmap().width(), 640);
    // The title label may not have been created yet, so a missing label counts the same as a
    // hidden one.
    QVERIFY(!wizard.wizardTitleLabel() || wizard.wizardTitleLabel()->isHidden());
    // With a banner the wizard takes the width of the logo label instead of 700; the page without
    // a banner below brings 700 back.
    QCOMPARE(wizard.maximumWidth(), wizard.logoLabel()->sizeHint().width());
    // A title without a number shows its text (without the first two characters).
    wizard.showPage(other);
    QCOMPARE(wizard.wizardTitleLabel()->text(), QStringLiteral("<qt>no number</qt>"));
    QCOMPARE(wizard.maximumWidth(), 700);
}

void TestOrderShell::pagesAndScreens()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    // A null page is ignored and takes no place in the page list.
    wizard.addPage(nullptr, QStringLiteral("10nothing"));
    QCOMPARE(wizard.pageCount(), 0);
    QWidget* page = new QWidget(&wizard);
    wizard.addPage(page, QStringLiteral("10page"));
    wizard.showPage(page);
    QVERIFY(wizard.helpButton()->isHidden());
    // The place of the global properties is the cart, not the wizard.
    QVERIFY(!wizard.globalPropertiesScreen());
    QVERIFY(wizard.addressScreen());
    QVERIFY(wizard.receiveSelectionScreen());
    QCOMPARE(wizard.logoLabel()->objectName(), QStringLiteral("orderIconLabel"));
    QVERIFY(wizard.logoLabel()->minimumHeight() >= 80);
    // Login data of the cart's customer are cleared when the wizard is made.
    KpOrder::instance()->customer()->set(QStringLiteral("password"), QStringLiteral("secret"));
    // Building a second wizard is enough to clear the password that was just set on the shared
    // order's customer.
    RecordingWizard again(env.wizards);
    QVERIFY(KpOrder::instance()->customer()->get(QStringLiteral("password")).isEmpty());
    QSignalSpy aboutToRun(&again, &KpOrderWizard::aboutToRun);
    // exec() blocks until the dialog closes. The zero timer fires once its event loop runs and
    // rejects the dialog; without it the test would hang.
    QTimer::singleShot(0, &again, &QDialog::reject);
    QCOMPARE(again.exec(), int(QDialog::Rejected));
    QCOMPARE(aboutToRun.count(), 1);
}

void TestOrderShell::germanButtons()
{
    ClassicEnvironment env;
    // The language is set before the wizard is built, because the button texts are checked right
    // after construction.
    KpTR::setSourceLanguage(QStringLiteral("de"));
    RecordingWizard wizard(env.wizards);
    QCOMPARE(wizard.backButton()->text(), QStringLiteral("Zurück"));
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Weiter"));
    QCOMPARE(wizard.finishButton()->text(), QStringLiteral("Fertig"));
    QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("Abbrechen"));
    QWidget* summary = new QWidget(&wizard);
    wizard.addPage(new QWidget(&wizard), QStringLiteral("36before"));
    wizard.addPage(summary, QStringLiteral("37summary"));
    wizard.setOrderScreen(summary);
    wizard.showPage(wizard.page(0));
    wizard.next();
    QCOMPARE(wizard.nextButton()->text(), QStringLiteral("Bestellung abschicken"));
}

// Supplies main() for the test class. The class with Q_OBJECT is defined in a source file, so the
// generated moc file has to be included after it.
QTEST_MAIN(TestOrderShell)
#include "tst_ordershell.moc"
