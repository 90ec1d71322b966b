// The screens of the classic wizard factory that the wizard shell and the online wizard
// share: login, registration, security question, the plain frames and the address screen.

#include "ClassicFixture.h"

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpImage.h"
#include "KpMessageBox.h"
#include "KpOrderItem.h"
#include "KpSaveOrderController.h"
#include "KpProductList.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpLineEdit.h"
#include "KpLumoraFactory.h"
#include "KpCDOrderWizard.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpWizardFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char* const addressFormats = R"(
  <invoiceaddress widthcontrol="standard" fieldwidth="250">
    <row><element field="salutation" width="30"/></row>
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50" mandatory="yes"/></row>
    <row><element field="street" width="100" mandatory="yes"/></row>
    <row><element field="zip" width="30" mandatory="yes"/><element field="city" width="70" mandatory="yes"/></row>
    <row><element field="country" width="100"/></row>
    <row><element field="email" width="100" mandatory="yes"/></row>
  </invoiceaddress>
  <deliveryaddress>
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50" mandatory="yes"/></row>
    <row><element field="street" width="100" mandatory="yes"/></row>
    <row><element field="zip" width="30"/><element field="city" width="70"/></row>
    <row><element field="country" width="100"/></row>
  </deliveryaddress>)";

// An address format of `rows` rows with one field each.
QString formatOfRows(const QString& name, int rows, const QString& attributes = QString())
{
    QString text = QStringLiteral("<%1 %2>").arg(name, attributes);
    const QStringList keys = {"firstname", "lastname", "street", "zip", "city", "phone",
                              "company", "company2", "suburb", "pobox", "email", "fax",
                              "mobile", "salutation", "country", "birthday"};
    for (int i = 0; i < rows; ++i)
        text += QStringLiteral("<row><element field=\"%1\"/></row>").arg(keys.value(i % keys.size()));
    return text + QStringLiteral("</%1>").arg(name);
}

QLabel* rowLabel(QGroupBox* group, int row)
{
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    QLayoutItem* item = grid ? grid->itemAtPosition(row, 0) : nullptr;
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}

int columnOf(QGroupBox* group, QWidget* widget)
{
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
    return column * 10 + columnSpan;
}

QStringList editNames(QWidget* group)
{
    QStringList names;
    for (QWidget* w : group->findChildren<QWidget*>())
        if (w->objectName().endsWith(QLatin1String("Edit")))
            names << w->objectName();
    names.sort();
    return names;
}

} // namespace

namespace {
// The standard UI factory, recording which wizards it was asked to style.
class StyleRecordingFactory : public KpLumoraFactory
{
public:
    using KpLumoraFactory::KpLumoraFactory;
    QStringList styled;
    void configureWizard(KpWizardCompat* wizard) override { styled << wizard->objectName(); }
};
} // namespace

namespace {
// The standard UI factory of an edition without an order name.
class NoOrderNameFactory : public KpLumoraFactory
{
public:
    using KpLumoraFactory::KpLumoraFactory;
    bool hasOrderName() override { return false; }
};
} // namespace

class TestClassicScreens : public QObject
{
    Q_OBJECT

private slots:
    void screens_data();
    void screens();
    void loginTypes_data();
    void loginTypes();
    void loginFields();
    void registrationNeedsNameAndPassword();
    void factoryBasics();
    void wizardCreatorsLetTheUiFactoryStyle();
    void storedAddressAtTheFirstOrder_data();
    void storedAddressAtTheFirstOrder();
    void addressSize_data();
    void addressSize();
    void addressLayout();
    void fieldShownMandatoryIsChecked();
    void addressWithoutDeliveryFormat();
    void addressWithoutDelivery();
    void deliveryCheckBox();
    void knownDeliveriesFillTheDeliveryGroup();
    void knownDeliveryTitleInTheFormLanguage_data();
    void knownDeliveryTitleInTheFormLanguage();
    void customerNumber_data();
    void customerNumber();
    void albumScreens();
    void textScreens();
    void globalPropertiesMoveOffAnUnavailableValue();
    void globalPropertiesWithNothingToOffer();
    void globalPropertiesScreenDroppedWhenEmpty();
    void globalPropertiesOtherValueClicked();
    void globalPropertiesValueTakenAsItIs_data();
    void globalPropertiesValueTakenAsItIs();
    void globalPropertiesOptimisation();
};

// Every screen, every named widget, its kind, and what reaches the wizard when it is used.
void TestClassicScreens::screens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("calls");

    const QStringList none;
    const QStringList integrity{"checkIntegrity()"};
    const QStringList typed{"checkIntegrity(QString)"};
    const QStringList login{"checkIntegrity(QString)", "enableRegisteredRadioButton"};

    auto row = [](const char* screen, const char* child, const char* kind, const char* action,
                  const QStringList& calls) {
        QTest::addRow("%s/%s", screen, child) << screen << child << kind << action << calls;
    };
    row("networkLoginScreen", "networkLoginScreen", "QFrame", "", none);
    row("networkLoginScreen", "registered", "QRadioButton", "click", integrity);
    row("networkLoginScreen", "email", "QLabel", "", none);
    row("networkLoginScreen", "loginEdit", "KpLineEdit", "type", login);
    row("networkLoginScreen", "Passwort", "QLabel", "", none);
    row("networkLoginScreen", "PasswordEdit", "KpLineEdit", "type", login);
    row("networkLoginScreen", "notregistered", "QRadioButton", "click", integrity);
    row("networkLoginScreen", "forgotPassword", "QCheckBox", "click", integrity);
    row("networkLoginScreen", "orderwithoutregistering", "QRadioButton", "click", integrity);
    row("registrationScreen", "registrationScreen", "QFrame", "", none);
    for (const char* key : {"usernameEdit", "passwordEdit", "passwordCheckEdit", "emailEdit",
                            "emailCheckEdit", "securityQEdit"})
        row("registrationScreen", key, "KpLineEdit", "type", typed);
    row("securityQuestionScreen", "securityQuestionScreen", "QFrame", "", none);
    row("securityQuestionScreen", "email", "QLabel", "", none);
    row("securityQuestionScreen", "loginEdit", "KpLineEdit", "type",
        {"checkIntegrity(QString)", "checkIntegrity()"});
    row("globalPropertiesScreen", "globalPropertiesScreen", "QFrame", "", none);
    row("receiveSelectionScreen", "receiveSelectionScreen", "QFrame", "", none);
    row("orderProductsScreen", "orderProductsScreen", "QFrame", "", none);
    row("createAddressScreen", "createAddressScreen", "QFrame", "", none);
    row("createAddressScreen", "differentdeliveryaddress", "QCheckBox", "click", integrity);
    row("createAddressScreen", "paymentaddressgroup", "QGroupBox", "", none);
    row("createAddressScreen", "deliveryaddressgroup", "QGroupBox", "", none);
    row("createAddressScreen", "saveData", "QCheckBox", "", none);
    row("createAddressScreen", "firstnameEdit", "KpLineEdit", "type", typed);
    row("firstInfoScreen", "firstInfoScreen", "QFrame", "", none);
    row("firstInfoScreen", "finalCDTextLabel", "QLabel", "", none);
    row("resumeScreen", "resumeScreen", "QFrame", "", none);
    row("saveAsAlbumScreen", "saveAsAlbumScreen", "QFrame", "", none);
    row("saveAsAlbumScreen", "SaveOrderAsAlbum_SaveIt", "QCheckBox", "click", none);
    row("saveAsAlbumScreen", "SaveOrderAsAlbum_NameEdit", "KpLineEdit", "", none);
    row("saveAsWebAlbumScreen", "saveAsWebAlbumScreen", "QFrame", "", none);
    row("saveAsWebAlbumScreen", "SaveOrderAsWebAlbum_SaveIt", "QCheckBox", "click", none);
    for (const char* key : {"SaveOrderAsWebAlbum_NameEdit", "SaveOrderAsWebAlbum_LoginEdit",
                            "SaveOrderAsWebAlbum_PasswordEdit"})
        row("saveAsWebAlbumScreen", key, "KpLineEdit", "", none);
    row("storeScreen", "storeScreen", "QFrame", "", none);
    row("storeScreen", "postalcode", "QLabel", "", none);
    row("storeScreen", "postalcodeEdit", "KpLineEdit", "", none);
    row("storeScreen", "city", "QLabel", "", none);
    row("storeScreen", "cityEdit", "KpLineEdit", "", none);
    row("storeScreen", "storeBox", "KpStoreComboBox", "", none);
    row("storeScreen", "dealerLabel", "QLabel", "", none);
    row("bankAccountScreen", "bankAccountScreen", "QFrame", "", none);
    for (const char* key : {"accountownerEdit", "accountEdit", "bankleitzahlEdit", "banknameEdit"})
        row("bankAccountScreen", key, "KpLineEdit", "type", typed);
    row("bankAccountScreen", "saveBankAccountData", "QCheckBox", "", none);
    row("creditCardScreen", "creditCardScreen", "QFrame", "", none);
    for (const char* key : {"cardownerEdit", "cardnumberEdit", "cvnEdit"})
        row("creditCardScreen", key, "KpLineEdit", "type", typed);
    row("paypalScreen", "paypalScreen", "QFrame", "", none);
    row("paypalScreen", "paypal", "QPushButton", "", none);
    row("voucherScreen", "voucherScreen", "QFrame", "", none);
    row("finalOrderScreen", "BonSpace", "QTextEdit", "", none);
    row("finalOrderScreen", "printbon", "QPushButton", "", none);
    row("finalOrderScreen", "savebon", "QPushButton", "", none);
    row("finalOrderScreen:terms", "terms", "QCheckBox", "click", integrity);
    row("finalOrderScreen:terms", "showagb", "QPushButton", "", none);
    row("sendViaNetScreen", "sendViaNetScreen", "QFrame", "", none);
    row("sendViaNetScreen", "picture", "QLabel", "", none);
    row("sendViaNetScreen", "optimizeLabel", "QLabel", "", none);
    row("sendViaNetScreen", "optimizeProgress", "QProgressBar", "", none);
    row("sendViaNetScreen", "networkProgress", "QProgressBar", "", none);
    row("sendViaNetScreen", "cancelSubmitImagesButton", "QPushButton", "", none);
}

void TestClassicScreens::screens()
{
    QFETCH(QString, screen);
    QFETCH(QString, child);
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QStringList, calls);

    ClassicEnvironment env(QStringLiteral("<logintype>may_login</logintype>") + addressFormats);
    RecordingWizard wizard(env.wizards);
    const QMap<QString, std::function<QWidget*()>> builders{
        {"networkLoginScreen", [&] { return env.wizards->createNetLoginScreen(nullptr, &wizard); }},
        {"registrationScreen", [&] { return env.wizards->createRegistrationScreen(nullptr, &wizard); }},
        {"securityQuestionScreen", [&] { return env.wizards->createSecurityQuestionScreen(&wizard); }},
        {"globalPropertiesScreen", [&] { return env.wizards->createGlobalPropertiesScreen(nullptr, &wizard); }},
        {"receiveSelectionScreen", [&] { return env.wizards->createReceiveSelectionScreen(nullptr, &wizard); }},
        {"orderProductsScreen", [&] { return env.wizards->createOrderProductsScreen(nullptr, &wizard); }},
        {"createAddressScreen", [&] { return wizard.addressScreen(); }},
        {"firstInfoScreen", [&] { return env.wizards->createFirstInfoScreen(nullptr, &wizard); }},
        {"resumeScreen", [&] { return env.wizards->createResumeScreen(nullptr, &wizard); }},
        {"saveAsAlbumScreen", [&] { return env.wizards->createSaveAsAlbumScreen(nullptr, &wizard); }},
        {"saveAsWebAlbumScreen", [&] { return env.wizards->createSaveAsWebAlbumScreen(nullptr, &wizard); }},
        {"storeScreen", [&] { return env.wizards->createStoreScreen(nullptr, &wizard); }},
        {"bankAccountScreen", [&] { return env.wizards->createBankAccountScreen(nullptr, &wizard, true); }},
        {"creditCardScreen", [&] { return env.wizards->createCreditCardScreen(nullptr, &wizard); }},
        {"paypalScreen", [&] { return env.wizards->createPaypalScreen(nullptr, &wizard); }},
        {"voucherScreen", [&] { return env.wizards->createVoucherScreen(nullptr, &wizard); }},
        {"finalOrderScreen", [&] { return env.wizards->createFinalOrderScreen(nullptr, &wizard, true, false, false); }},
        {"finalOrderScreen:terms", [&] { return env.wizards->createFinalOrderScreen(nullptr, &wizard, false, true, false); }},
        {"sendViaNetScreen", [&] { return env.wizards->createSendViaNetScreen(nullptr, &wizard); }}};
    QWidget* built = builders.value(screen)();
    QVERIFY(built);
    QCOMPARE(built->objectName(), screen.section(QLatin1Char(':'), 0, 0));
    QCOMPARE(built->parent(), &wizard);

    QWidget* widget = child == screen ? built : built->findChild<QWidget*>(child);
    QVERIFY2(widget, qPrintable(child));
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());

    wizard.calls.clear();
    if (action == QLatin1String("click"))
        qobject_cast<QAbstractButton*>(widget)->click();
    else if (action == QLatin1String("type"))
        QTest::keyClicks(widget, QStringLiteral("1")); // a digit: some fields take only digits
    for (const QString& call : calls)
        QVERIFY2(wizard.calls.contains(call), qPrintable(wizard.calls.join(',')));
    if (calls.isEmpty())
        QVERIFY2(wizard.calls.isEmpty(), qPrintable(wizard.calls.join(',')));
}

void TestClassicScreens::loginTypes_data()
{
    QTest::addColumn<QString>("loginType");
    QTest::addColumn<int>("radioButtons"); // -1: no login and no registration screen
    QTest::addColumn<bool>("unknown");

    QTest::newRow("must_login") << "must_login" << 2 << false;
    QTest::newRow("may_login") << "may_login" << 3 << false;
    QTest::newRow("cannot_login") << "cannot_login" << -1 << false;
    QTest::newRow("empty") << "" << -1 << false;
    QTest::newRow("leading blank") << " must_login" << -1 << true;
    QTest::newRow("letter case") << "Must_Login" << -1 << true;
}

void TestClassicScreens::loginTypes()
{
    QFETCH(QString, loginType);
    QFETCH(int, radioButtons);
    QFETCH(bool, unknown);

    ClassicEnvironment env(QStringLiteral("<logintype>%1</logintype>").arg(loginType));
    RecordingWizard wizard(env.wizards);
    if (unknown) {
        QTest::ignoreMessage(QtDebugMsg, "Unknown loginType in config");
        QTest::ignoreMessage(QtDebugMsg, "Unknown loginType in config");
    }
    QWidget* login = env.wizards->createNetLoginScreen(nullptr, &wizard);
    QWidget* registration = env.wizards->createRegistrationScreen(nullptr, &wizard);
    if (radioButtons < 0) {
        QVERIFY(!login);
        QVERIFY(!registration);
        return;
    }
    QVERIFY(login && registration);
    QCOMPARE(login->findChildren<QRadioButton*>().size(), radioButtons);
    QVERIFY(login->findChild<QRadioButton*>("registered")->isChecked());
}

void TestClassicScreens::loginFields()
{
    ClassicEnvironment env(QStringLiteral("<logintype>may_login</logintype>"));
    RecordingWizard wizard(env.wizards);
    QWidget* login = env.wizards->createNetLoginScreen(nullptr, &wizard);
    auto* name = login->findChild<KpLineEdit*>("loginEdit");
    auto* password = login->findChild<KpLineEdit*>("PasswordEdit");
    QCOMPARE(name->maxLength(), 45);
    QCOMPARE(password->maxLength(), 20);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    // No blanks, at the start, in the middle or alone.
    QTest::keyClicks(name, QStringLiteral(" an na "));
    QCOMPARE(name->text(), QStringLiteral("anna"));
    QTest::keyClicks(password, QStringLiteral("se cret"));
    QCOMPARE(password->text(), QStringLiteral("secret"));
    name->clear();
    QTest::keyClicks(name, QString(50, QLatin1Char('n')));
    QCOMPARE(name->text().size(), 45);

    // Choosing another radio button disables the login fields and the check box together.
    wizard.show();
    auto* forgot = login->findChild<QCheckBox*>("forgotPassword");
    QVERIFY(name->isEnabled() && password->isEnabled() && forgot->isEnabled());
    login->findChild<QRadioButton*>("notregistered")->click();
    QVERIFY(!name->isEnabled() && !password->isEnabled() && !forgot->isEnabled());
    QVERIFY(!login->findChild<QRadioButton*>("registered")->isChecked());
    login->findChild<QRadioButton*>("registered")->click();
    QVERIFY(name->isEnabled() && forgot->isEnabled());
}

void TestClassicScreens::registrationNeedsNameAndPassword()
{
    ClassicEnvironment env(QStringLiteral("<logintype>must_login</logintype>"));
    RecordingWizard wizard(env.wizards);
    QWidget* screen = env.wizards->createRegistrationScreen(nullptr, &wizard);
    auto edit = [screen](const char* name) { return screen->findChild<KpLineEdit*>(name); };
    QCOMPARE(edit("usernameEdit")->maxLength(), 45);
    QCOMPARE(edit("passwordEdit")->maxLength(), 20);
    QCOMPARE(edit("passwordCheckEdit")->maxLength(), 20);
    QCOMPARE(edit("passwordCheckEdit")->echoMode(), QLineEdit::Password);

    edit("emailEdit")->setText("anna@example.org");
    edit("emailCheckEdit")->setText("anna@example.org");
    QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(screen));
    edit("usernameEdit")->setText("anna");
    QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(screen));
    edit("passwordEdit")->setText("secret");
    edit("passwordCheckEdit")->setText("secret");
    QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(screen));
    // Both rows are marked mandatory.
    const QList<QLabel*> labels = screen->findChildren<QLabel*>();
    int marked = 0;
    for (QLabel* label : labels)
        marked += label->text().endsWith(QLatin1String(" *"));
    QCOMPARE(marked, 2);
}

// Each of the three wizard creators names its wizard and hands it to the UI factory to style.
void TestClassicScreens::wizardCreatorsLetTheUiFactoryStyle()
{
    ClassicEnvironment env;
    KpOfflineClientFactory* standard = myFactory;
    StyleRecordingFactory recording(qApp);
    myFactory = &recording;
    std::unique_ptr<QDialog> net(env.wizards->createNetOrderWizard(nullptr, KpOrder::instance()));
    std::unique_ptr<QDialog> resume(env.wizards->createResumeWizard(nullptr));
    std::unique_ptr<KpCDOrderWizard> cd(env.wizards->createCDOrderWizard(nullptr, KpOrder::instance()));
    myFactory = standard;
    QCOMPARE(recording.styled,
             QStringList({ "netOrderWizard", "resumeOrderWizard", "cdOrderWizard" }));
    QCOMPARE(cd->objectName(), QStringLiteral("cdOrderWizard"));
}

// The first order after the program's start (a cart whose customer record was never read
// from this computer) offers the invoice address stored with "Save invoice address", as every
// later order does; the CD wizard offers it with the box ticked.
void TestClassicScreens::storedAddressAtTheFirstOrder_data()
{
    QTest::addColumn<bool>("cd");
    QTest::newRow("online") << false;
    QTest::newRow("CD") << true;
}

void TestClassicScreens::storedAddressAtTheFirstOrder()
{
    QFETCH(bool, cd);
    ClassicEnvironment env(QString::fromLatin1(addressFormats));
    const QMap<QString, QString> stored{ { QStringLiteral("firstname"), QStringLiteral("Karl") },
                                         { QStringLiteral("lastname"), QStringLiteral("Speicher") },
                                         { QStringLiteral("street"), QStringLiteral("Ablage 1") },
                                         { QStringLiteral("zip"), QStringLiteral("10115") },
                                         { QStringLiteral("city"), QStringLiteral("Berlin") },
                                         { QStringLiteral("email"), QStringLiteral("karl@example.test") } };
    KpCustomer(stored).save(4);
    KpCustomer(stored).save(5);
    KpTestSupport::freshCart();
    QVERIFY(!KpOrder::instance()->customer()->isLoaded());
    std::unique_ptr<KpOrderWizard> wizard(
        cd ? static_cast<KpOrderWizard*>(env.wizards->createCDOrderWizard(nullptr, KpOrder::instance()))
           : static_cast<KpOrderWizard*>(env.wizards->createNetOrderWizard(nullptr, KpOrder::instance())));
    QWidget* invoice = wizard->addressScreen()->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QCOMPARE(invoice->findChild<QLineEdit*>(it.key() + QStringLiteral("Edit"))->text(), it.value());
    QCOMPARE(invoice->findChild<QCheckBox*>(QStringLiteral("saveData"))->isChecked(), cd);
    wizard.reset();
    KpCustomer(QMap<QString, QString>()).save(0); // nothing stored for the tests after this one
    KpTestSupport::freshCart();
}

void TestClassicScreens::factoryBasics()
{
    ClassicEnvironment env;
    QCOMPARE(env.factory->wizardFactory(), env.wizards);
    KpWizardCompat empty;
    KpWizardFactory::disableHelp(&empty);
    QCOMPARE(env.wizards->createSelectPaymentScreen(nullptr, &empty), nullptr);
    QCOMPARE(env.wizards->createAGBScreen(nullptr, nullptr), nullptr);

    KpTR::setSourceLanguage(QStringLiteral("de"));
    KpWizardFactory::relabelButtons(&empty);
    QCOMPARE(empty.backButton()->text(), QStringLiteral("Zurück"));
    QCOMPARE(empty.nextButton()->text(), QStringLiteral("Weiter"));
    QCOMPARE(empty.finishButton()->text(), QStringLiteral("Fertig"));
    QCOMPARE(empty.cancelButton()->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(empty.helpButton()->text(), QStringLiteral("Hilfe"));
}

void TestClassicScreens::addressSize_data()
{
    QTest::addColumn<int>("invoiceRows");
    QTest::addColumn<int>("deliveryRows");
    QTest::addColumn<int>("height");

    QTest::newRow("8 and 10 rows") << 8 << 10 << 560;
    QTest::newRow("16 rows") << 16 << 10 << 740;
    QTest::newRow("delivery longer") << 8 << 16 << 740;
}

void TestClassicScreens::addressSize()
{
    QFETCH(int, invoiceRows);
    QFETCH(int, deliveryRows);
    QFETCH(int, height);
    ClassicEnvironment env(formatOfRows("invoiceaddress", invoiceRows)
                           + formatOfRows("deliveryaddress", deliveryRows));
    RecordingWizard wizard(env.wizards);
    QCOMPARE(wizard.minimumHeight(), height);
    QCOMPARE(wizard.maximumHeight(), height);
    QCOMPARE(wizard.addressScreen()->minimumWidth(), 550);
}

void TestClassicScreens::addressLayout()
{
    ClassicEnvironment env(R"(
  <invoiceaddress widthcontrol="pixelpercent" fieldwidth="250">
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50"/></row>
    <row><!-- a comment counts for the column --><element field="street" width="40"/></row>
    <row><element field="city" width="100" validator="[A-Z].*" mandatory="yes"/></row>
  </invoiceaddress>)");
    RecordingWizard wizard(env.wizards);
    auto* group = wizard.addressScreen()->findChild<QGroupBox*>("paymentaddressgroup");
    auto field = [group](const char* name) { return group->findChild<QWidget*>(name); };
    // Half-width fields take one column each; a full-width field spans two.
    QCOMPARE(columnOf(group, field("firstnameEdit")), 11);
    QCOMPARE(columnOf(group, field("lastnameEdit")), 21);
    QCOMPARE(columnOf(group, field("streetEdit")), 21);
    QCOMPARE(columnOf(group, field("cityEdit")), 12);
    // 250 pixels x 40 percent.
    QCOMPARE(field("streetEdit")->maximumWidth(), 100);
    QCOMPARE(field("firstnameEdit")->maximumWidth(), 125);
    QCOMPARE(rowLabel(group, 0)->text(), QStringLiteral("First name, Last name: *"));
    QCOMPARE(rowLabel(group, 1)->text(), QStringLiteral("Street, No.:"));
    // A mandatory field with a pattern does not take an empty text.
    auto* city = qobject_cast<KpLineEdit*>(field("cityEdit"));
    QString empty;
    int position = 0;
    QVERIFY(city->validator()->validate(empty, position) != QValidator::Acceptable);
    QVERIFY(group->findChild<QCheckBox*>("saveData"));
    QVERIFY(!group->findChild<QCheckBox*>("saveData")->isChecked());
}

// A field marked " *" by its format is mandatory even when the lab's list of mandatory
// customer fields does not name it.
void TestClassicScreens::fieldShownMandatoryIsChecked()
{
    ClassicEnvironment env(R"(
  <invoiceaddress widthcontrol="pixelpercent" fieldwidth="250">
    <row><element field="firstname" width="50" mandatory="yes"/><element field="lastname" width="50"/></row>
    <row><element field="city" width="100" mandatory="yes"/></row>
  </invoiceaddress>)");
    QVERIFY(!KpCustomer::isMustField(QStringLiteral("firstname")));
    QVERIFY(!KpCustomer::isMustField(QStringLiteral("city")));
    RecordingWizard wizard(env.wizards);
    auto* group = wizard.addressScreen()->findChild<QGroupBox*>("paymentaddressgroup");
    auto edit = [group](const char* name) { return group->findChild<KpLineEdit*>(name); };
    QCOMPARE(rowLabel(group, 0)->text(), QStringLiteral("First name, Last name: *"));
    edit("firstnameEdit")->setText(QString());
    edit("cityEdit")->setText(QStringLiteral("Ulm"));
    QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(group));
    QVERIFY(!edit("firstnameEdit")->isLegal());
    QVERIFY(edit("lastnameEdit")->isLegal()); // not marked: may stay empty
    edit("firstnameEdit")->setText(QStringLiteral("Anna"));
    QVERIFY(KpCustomer::mustFieldsOnScreenAreFilled(group));
    edit("cityEdit")->setText(QString());
    QVERIFY(!KpCustomer::mustFieldsOnScreenAreFilled(group));
    QVERIFY(!edit("cityEdit")->isLegal());
}

void TestClassicScreens::addressWithoutDeliveryFormat()
{
    ClassicEnvironment env(formatOfRows("invoiceaddress", 4));
    RecordingWizard wizard(env.wizards);
    QWidget* invoice = wizard.addressScreen()->findChild<QWidget*>("paymentaddressgroup");
    QWidget* delivery = wizard.addressScreen()->findChild<QWidget*>("deliveryaddressgroup");
    QVERIFY(delivery);
    QCOMPARE(editNames(delivery), editNames(invoice));
}

void TestClassicScreens::addressWithoutDelivery()
{
    ClassicEnvironment env(formatOfRows("invoiceaddress", 16)
                           + "<has_different_delivery_address>false</has_different_delivery_address>"
                           + formatOfRows("deliveryaddress", 20));
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    QVERIFY(!screen->findChild<QWidget*>("deliveryaddressgroup"));
    QVERIFY(!screen->findChild<QWidget*>("differentdeliveryaddress"));
    QVERIFY(!screen->findChild<QWidget*>("deliveryaddresscombobox"));
    QCOMPARE(wizard.maximumHeight(), 740); // 16 invoice rows decide
}

void TestClassicScreens::deliveryCheckBox()
{
    ClassicEnvironment env(addressFormats);
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    auto* box = screen->findChild<QCheckBox*>("differentdeliveryaddress");
    auto* delivery = screen->findChild<QWidget*>("deliveryaddressgroup");
    const QList<QWidget*> fields = delivery->findChildren<QWidget*>(
        QRegularExpression(QStringLiteral("^.*Edit$")));
    QVERIFY(fields.size() >= 5);
    for (QWidget* field : fields)
        QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
    for (QLabel* label : delivery->findChildren<QLabel*>())
        QVERIFY(label->isEnabled());
    box->setChecked(true);
    QVERIFY(KpOrder::instance()->differentDeliveryAddress());
    for (QWidget* field : fields)
        QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
    box->setChecked(false);
    QVERIFY(!KpOrder::instance()->differentDeliveryAddress());
    for (QWidget* field : fields)
        QVERIFY(!field->isEnabled());
}

void TestClassicScreens::knownDeliveriesFillTheDeliveryGroup()
{
    ClassicEnvironment env(QStringLiteral("<offer_known_deliveries>true</offer_known_deliveries>")
                           + addressFormats);
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    QVERIFY(!screen->findChild<QCheckBox*>("differentdeliveryaddress"));
    auto* combo = screen->findChild<QComboBox*>("deliveryaddresscombobox");
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemData(0).toMap().value("usePaymentAddress").toString(), QStringLiteral("true"));
    QVERIFY(combo->itemData(1).toMap().isEmpty());

    // A known address fills the delivery fields; they cannot be edited.
    const QVariantMap known{{"usePaymentAddress", "false"},
                            {"existsFillData", "true"},
                            {"firstnameEdit", "Erika"},
                            {"streetEdit", "Hafenweg 3"},
                            {"countryEdit", "Atlantis"}};
    combo->addItem(QStringLiteral("Erika"), known);
    wizard.addPage(screen, QStringLiteral("40address"));
    wizard.showPage(screen);
    QTest::ignoreMessage(QtDebugMsg,
                         "KpOrderWizard::checkAddressScreen --- AtlantisincountryEdit nicht gefunden.");
    combo->setCurrentIndex(2);
    QVERIFY(KpOrder::instance()->differentDeliveryAddress());
    QWidget* delivery = screen->findChild<QWidget*>("deliveryaddressgroup");
    auto* first = delivery->findChild<QLineEdit*>("firstnameEdit");
    QCOMPARE(first->text(), QStringLiteral("Erika"));
    QVERIFY(first->isReadOnly());
    QVERIFY(first->isEnabled());
    QCOMPARE(delivery->findChild<QLineEdit*>("streetEdit")->text(), QStringLiteral("Hafenweg 3"));
    // Back to the invoice address: the delivery fields are emptied and disabled.
    combo->setCurrentIndex(0);
    QVERIFY(!KpOrder::instance()->differentDeliveryAddress());
    QVERIFY(first->text().isEmpty());
    QVERIFY(!first->isEnabled());
    QVERIFY(!first->isReadOnly());
}

// A known delivery address keeps its title as the account stored it (an account registered
// under English texts holds "Mrs"); the delivery group shows it in the words of the form's
// language.
void TestClassicScreens::knownDeliveryTitleInTheFormLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Mrs in a German form") << "de" << "Mrs" << "Frau";
    QTest::newRow("Frau in an English form") << "en" << "Frau" << "Ms";
    QTest::newRow("Herr in a German form") << "de" << "Herr" << "Herr";
}

void TestClassicScreens::knownDeliveryTitleInTheFormLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
    QString formats = QString::fromLatin1(addressFormats);
    formats.replace(QStringLiteral("<deliveryaddress>"),
                    QStringLiteral("<deliveryaddress><row><element field=\"salutation\" width=\"30\"/></row>"));
    ClassicEnvironment env(QStringLiteral("<offer_known_deliveries>true</offer_known_deliveries>") + formats);
    KpTR::setSourceLanguage(language); // the screens are built in the texts of that language
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.addressScreen();
    auto* combo = screen->findChild<QComboBox*>("deliveryaddresscombobox");
    QVERIFY(combo);
    const QVariantMap known{{"usePaymentAddress", "false"},
                            {"existsFillData", "true"},
                            {"salutationEdit", stored},
                            {"firstnameEdit", "Erika"},
                            {"lastnameEdit", "Mustermann"},
                            {"streetEdit", "Hafenweg 3"}};
    combo->addItem(QStringLiteral("Erika"), known);
    wizard.addPage(screen, QStringLiteral("40address"));
    wizard.showPage(screen);
    combo->setCurrentIndex(combo->count() - 1);
    QWidget* delivery = screen->findChild<QWidget*>("deliveryaddressgroup");
    QVERIFY(delivery);
    auto* title = delivery->findChild<QComboBox*>("salutationEdit");
    QVERIFY(title);
    QCOMPARE(delivery->findChild<QLineEdit*>("streetEdit")->text(), QStringLiteral("Hafenweg 3"));
    QCOMPARE(title->currentText(), shown);
}

void TestClassicScreens::customerNumber_data()
{
    QTest::addColumn<QString>("idField");
    QTest::addColumn<QString>("wizardName");
    QTest::addColumn<int>("state"); // 0: no field, 1: editable, 2: disabled

    const QString online = QStringLiteral("Order Wizard (Internet)");
    QTest::newRow("net disabled") << "<net>disabled</net>" << online << 2;
    QTest::newRow("net editable") << "<net>yes</net>" << online << 1;
    QTest::newRow("net none") << "<net> None </net>" << online << 0;
    QTest::newRow("cd wizard reads cd") << "<net>disabled</net>" << "cdOrderWizard" << 0;
    QTest::newRow("cd editable") << "<cd>yes</cd>" << "cdOrderWizard" << 1;
}

void TestClassicScreens::customerNumber()
{
    QFETCH(QString, idField);
    QFETCH(QString, wizardName);
    QFETCH(int, state);
    ClassicEnvironment env(QStringLiteral("<order_wizard_ID_field>%1</order_wizard_ID_field>")
                               .arg(idField)
                           + addressFormats);
    RecordingWizard wizard(env.wizards, wizardName);
    auto* number = wizard.addressScreen()->findChild<QLineEdit*>("useridEdit");
    QCOMPARE(number != nullptr, state != 0);
    if (number)
        QCOMPARE(number->isEnabled(), state == 1);
}

QTEST_MAIN(TestClassicScreens)
// Ticking the box enables the fields, unticking disables them; the web album's password never
// shows; before the wizard runs the album's name is a free one and the box is unticked.
void TestClassicScreens::albumScreens()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* album = env.wizards->createSaveAsAlbumScreen(nullptr, &wizard);
    auto* saveIt = album->findChild<QCheckBox*>(QStringLiteral("SaveOrderAsAlbum_SaveIt"));
    auto* name = album->findChild<QLineEdit*>(QStringLiteral("SaveOrderAsAlbum_NameEdit"));
    QVERIFY(!saveIt->isChecked());
    QVERIFY(!name->isEnabled());
    QCOMPARE(name->maxLength(), 30);
    saveIt->click();
    QVERIFY(name->isEnabled());
    auto* controller = album->findChild<KpSaveOrderController*>(QStringLiteral("SaveOrderAsAlbum_Controller"));
    QVERIFY(controller);
    QCOMPARE(controller->saveItBox(), saveIt);
    QCOMPARE(controller->nameEditor(), name);
    name->clear();
    emit wizard.aboutToRun();
    QVERIFY(!saveIt->isChecked());
    QVERIFY(!name->isEnabled());
    QVERIFY(name->text().startsWith(QStringLiteral("Order from ")));

    QWidget* web = env.wizards->createSaveAsWebAlbumScreen(nullptr, &wizard);
    auto* webSaveIt = web->findChild<QCheckBox*>(QStringLiteral("SaveOrderAsWebAlbum_SaveIt"));
    const QStringList fields{"SaveOrderAsWebAlbum_NameEdit", "SaveOrderAsWebAlbum_LoginEdit",
                             "SaveOrderAsWebAlbum_PasswordEdit"};
    QVERIFY(!webSaveIt->isChecked());
    for (const QString& field : fields)
        QVERIFY2(!web->findChild<QLineEdit*>(field)->isEnabled(), qPrintable(field));
    webSaveIt->click();
    for (const QString& field : fields)
        QVERIFY2(web->findChild<QLineEdit*>(field)->isEnabled(), qPrintable(field));
    webSaveIt->click();
    QVERIFY(!web->findChild<QLineEdit*>(fields.last())->isEnabled());
    QCOMPARE(web->findChild<QLineEdit*>(fields.last())->echoMode(), QLineEdit::Password);
    QCOMPARE(web->findChild<QLineEdit*>(fields.first())->echoMode(), QLineEdit::Normal);
}

// The screens no classic wizard shows: introduction, resume, waiting, order view; and the
// order tracking that no edition has.
void TestClassicScreens::textScreens()
{
    ClassicEnvironment env;
    RecordingWizard wizard(env.wizards);
    QWidget* info = env.wizards->createFirstInfoScreen(nullptr, &wizard);
    QVERIFY(info->findChild<QLabel*>(QStringLiteral("finalCDTextLabel"))->text().contains(
        QStringLiteral("uploaded to our server")));
    QWidget* resume = env.wizards->createResumeScreen(nullptr, &wizard);
    QVERIFY(resume->findChild<QLabel*>()->text().contains(QStringLiteral("You can resume your order")));
    auto* grid = qobject_cast<QGridLayout*>(resume->layout());
    QCOMPARE(grid->itemAtPosition(1, 1)->widget(), resume->findChild<QLabel*>());

    auto* waiting = qobject_cast<QLabel*>(
        env.wizards->createWaitingForNetworkScreen(nullptr, &wizard, QStringLiteral("prices")));
    QVERIFY(waiting);
    QCOMPARE(waiting->parent(), &wizard);
    QCOMPARE(waiting->text(), QStringLiteral("<qt>Fetching data from server...<br>prices</qt>"));

    QWidget* order = env.wizards->createOrderScreen(nullptr, &wizard);
    QCOMPARE(order->parent(), &wizard);
    auto* view = order->findChild<QTextEdit*>(QStringLiteral("finalOrderView"));
    QVERIFY(view);
    QVERIFY(view->isReadOnly());

    QCOMPARE(env.wizards->createOrderTrackingScreen(nullptr, &wizard), nullptr);
}

// The current value of a global property that a product of the cart cannot take is replaced
// by the first value every product can take, the cart follows, and the note names the value
// left out; the content built twice holds one set of choices; a click sets the value.
void TestClassicScreens::globalPropertiesMoveOffAnUnavailableValue()
{
    ClassicEnvironment env(QStringLiteral("<forcedgenuineproperties><forcedgenuineproperty>surface"
                                          "</forcedgenuineproperty></forcedgenuineproperties>"));
    // 103: a print only in matt.
    QString catalogue = KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml"));
    QString matt = catalogue.mid(catalogue.indexOf(QStringLiteral(" <product>\n  <productID>102<")));
    matt = matt.left(matt.indexOf(QStringLiteral("</product>")) + 11);
    matt.replace(QStringLiteral("<productID>102<"), QStringLiteral("<productID>103<"));
    matt.replace(QStringLiteral("<description>10x15<"), QStringLiteral("<description>13x18<"));
    catalogue.replace(QStringLiteral("</content>"), matt + QStringLiteral("</content>"));
    KpProductList* list = KpTestSupport::readCatalogue(catalogue);
    list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("glossy"));
    KpOrder* cart = KpTestSupport::freshCart();
    const KpImagePtr picture = KpImage::newImage(
        QFileInfo(KpTestSupport::picturePath(QStringLiteral("a.jpg"))).absolutePath(), QStringLiteral("a.jpg"));
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("101"), 1, picture));
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("103"), 1, picture));
    QCOMPARE(cart->disabledValuesForGlobalProperty(QStringLiteral("surface")), QStringList{"glossy"});

    QWidget content;
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QCOMPARE(content.findChildren<QGroupBox*>().size(), 1);
    QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("matt"));
    QStringList lines;
    for (const KpOrderItem* item : cart->orderItems())
        lines << item->productID();
    QCOMPARE(lines, (QStringList{"102", "103"}));
    QRadioButton* glossy = nullptr;
    QRadioButton* mattButton = nullptr;
    for (QRadioButton* button : content.findChildren<QRadioButton*>()) {
        if (button->text() == QLatin1String("glossy"))
            glossy = button;
        else if (button->text() == QLatin1String("matt"))
            mattButton = button;
    }
    QVERIFY(glossy && mattButton);
    QVERIFY(!glossy->isEnabled());
    QVERIFY(mattButton->isChecked());
    bool noted = false;
    for (QLabel* label : content.findChildren<QLabel*>())
        noted = noted || label->text().endsWith(QStringLiteral("not avaliable as  glossy."));
    QVERIFY(noted);

    auto* name = content.findChild<QLineEdit*>(QStringLiteral("GlobalProperties_OrderNameEdit"));
    QVERIFY(name);
    name->setText(QStringLiteral("Holidays"));
    QCOMPARE(cart->orderName(), QStringLiteral("Holidays"));
}

void TestClassicScreens::globalPropertiesWithNothingToOffer()
{
    ClassicEnvironment env(QStringLiteral("<global_optimize>false</global_optimize>"));
    KpOrder* cart = KpTestSupport::freshCart();
    QWidget content;
    // The standard edition has an order name.
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QVERIFY(!content.findChild<QCheckBox*>());
    QVERIFY(content.findChild<QLineEdit*>(QStringLiteral("GlobalProperties_OrderNameEdit")));
}

// No global property in the cart, no optimisation and an edition without order name: the
// builder has nothing to offer, and the wizard drops the screen.
void TestClassicScreens::globalPropertiesScreenDroppedWhenEmpty()
{
    ClassicEnvironment env(QStringLiteral("<global_optimize>false</global_optimize>"
                                          "<placeofglobalattributes>order_wizard</placeofglobalattributes>"));
    KpOrder* cart = KpTestSupport::freshCart();
    KpOfflineClientFactory* standard = myFactory;
    NoOrderNameFactory edition(qApp);
    myFactory = &edition;
    QWidget content;
    const bool offered = env.wizards->createGlobalPropertiesScreenContent(&content, cart);
    RecordingWizard wizard(env.wizards);
    QWidget* screen = wizard.globalPropertiesScreen();
    myFactory = standard;
    QVERIFY(!offered);
    QVERIFY(content.findChildren<QWidget*>().isEmpty());
    QVERIFY(!screen);

    // With an order name the same wizard keeps the screen.
    RecordingWizard named(env.wizards);
    QVERIFY(named.globalPropertiesScreen());
}

// Clicking another value: the catalogue takes it and the cart lines follow to its variants.
void TestClassicScreens::globalPropertiesOtherValueClicked()
{
    ClassicEnvironment env;
    KpProductList* list =
        KpTestSupport::readCatalogue(KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml")));
    list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("matt"));
    KpOrder* cart = KpTestSupport::freshCart();
    const KpImagePtr picture = KpImage::newImage(
        QFileInfo(KpTestSupport::picturePath(QStringLiteral("a.jpg"))).absolutePath(), QStringLiteral("a.jpg"));
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("102"), 1, picture));
    QCOMPARE(cart->orderItems().first()->productID(), QStringLiteral("102"));

    QWidget content;
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QRadioButton* glossy = nullptr;
    for (QRadioButton* button : content.findChildren<QRadioButton*>())
        if (button->text() == QLatin1String("glossy"))
            glossy = button;
    QVERIFY(glossy && glossy->isEnabled() && !glossy->isChecked());
    glossy->click();
    QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("glossy"));
    QCOMPARE(cart->orderItems().first()->productID(), QStringLiteral("101")); // the glossy 10x15
}

// The lab's value of a global property holds what a value may hold ("/", "&", umlauts): the
// value the customer ticks is the value the catalogue, the cart line and the order document
// get, and the button shows it as it is.  A value the lab sells none of the cart's products
// in is refused in a box that names it, and the value the cart keeps is ticked again; so too
// when the screen moves off a value a cart product cannot take.
void TestClassicScreens::globalPropertiesValueTakenAsItIs_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("road");
    for (const QString& value : { QStringLiteral("glossy/satin"), QStringLiteral("glossy & satin"),
                                  QStringLiteral("Glänzend über") }) {
        QTest::addRow("%s, ticked", qPrintable(value)) << value << "ticked";
        QTest::addRow("%s, ticked but not sold", qPrintable(value)) << value << "not sold";
        QTest::addRow("%s, moved onto", qPrintable(value)) << value << "moved onto";
    }
}

void TestClassicScreens::globalPropertiesValueTakenAsItIs()
{
    QFETCH(QString, value);
    QFETCH(QString, road);
    const bool movedOnto = road == QLatin1String("moved onto");
    ClassicEnvironment env(movedOnto ? QStringLiteral("<forcedgenuineproperties><forcedgenuineproperty>surface"
                                                      "</forcedgenuineproperty></forcedgenuineproperties>")
                                     : QString());
    QString catalogue = KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml"));
    catalogue.replace(QStringLiteral("<value>glossy</value>"), QStringLiteral("<value>%1</value>").arg(value.toHtmlEscaped()));
    const int glossy = catalogue.indexOf(QStringLiteral(" <product>\n  <productID>101<"));
    if (road == QLatin1String("not sold"))
        catalogue.replace(catalogue.indexOf(QStringLiteral("<isPurchasable>1<"), glossy), 17, QStringLiteral("<isPurchasable>0<"));
    if (movedOnto) {
        // 103: a print only in the value.
        QString only = catalogue.mid(glossy);
        only = only.left(only.indexOf(QStringLiteral("</product>")) + 11);
        only.replace(QStringLiteral("<productID>101<"), QStringLiteral("<productID>103<"));
        only.replace(QStringLiteral("<description>10x15<"), QStringLiteral("<description>13x18<"));
        catalogue.replace(QStringLiteral("</content>"), only + QStringLiteral("</content>"));
    }
    KpProductList* list = KpTestSupport::readCatalogue(catalogue);
    QVERIFY(list->valuesForGlobalProperty(QStringLiteral("surface")).contains(value));
    list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("matt"));
    KpOrder* cart = KpTestSupport::freshCart();
    const KpImagePtr picture = KpImage::newImage(
        QFileInfo(KpTestSupport::picturePath(QStringLiteral("a.jpg"))).absolutePath(), QStringLiteral("a.jpg"));
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("102"), 1, picture));
    if (movedOnto) {
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("103"), 1, picture));
        QCOMPARE(cart->disabledValuesForGlobalProperty(QStringLiteral("surface")), QStringList{ "matt" });
    }

    KpTestSupport::boxTexts().clear();
    KpTestSupport::answerBoxes(QMessageBox::Ok);
    QWidget content;
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QRadioButton* ticked = nullptr;
    QRadioButton* matt = nullptr;
    for (QRadioButton* button : content.findChildren<QRadioButton*>()) {
        // shown as it is: an "&" of the value is no shortcut mark
        if (button->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == value
            && QKeySequence::mnemonic(button->text()).isEmpty())
            ticked = button;
        else if (button->text() == QLatin1String("matt"))
            matt = button;
    }
    QVERIFY(ticked && matt && ticked->isEnabled());
    if (!movedOnto) {
        QVERIFY(matt->isChecked());
        ticked->click();
    }
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    if (road == QLatin1String("not sold")) {
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral("Not available for your shopping cart.|<qt>The products of your shopping "
                                             "cart are not available as %1 (surface). They stay matt.</qt>")
                                  .arg(value.toHtmlEscaped()) });
        QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("matt"));
        QVERIFY(matt->isChecked() && !ticked->isChecked());
        QCOMPARE(cart->orderItems().first()->productID(), QStringLiteral("102"));
        return;
    }
    QCOMPARE(KpTestSupport::boxTexts(), QStringList());
    QVERIFY(ticked->isChecked());
    QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), value);
    QCOMPARE(cart->orderItems().first()->productID(), QStringLiteral("101"));
    // The line's product (which the order document names) is the one of the value.
    const KpAbstractProduct* product = cart->orderItems().first()->productObject();
    QVERIFY(product && product->properties().value(QStringLiteral("surface")));
    QCOMPARE(product->properties().value(QStringLiteral("surface"))->value, value);
}

// The optimisation check box starts as the cart's flag and sets it.
void TestClassicScreens::globalPropertiesOptimisation()
{
    ClassicEnvironment env;
    KpOrder* cart = KpTestSupport::freshCart();
    cart->setOptimize(false);
    QWidget content;
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&content, cart));
    QCheckBox* box = content.findChild<QCheckBox*>();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Automatic picture optimization"));
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(cart->optimize());
    box->click();
    QVERIFY(!cart->optimize());
    cart->setOptimize(true);
    QWidget again;
    QVERIFY(env.wizards->createGlobalPropertiesScreenContent(&again, cart));
    QVERIFY(again.findChild<QCheckBox*>()->isChecked());
}

#include "tst_classicscreens.moc"
