// The login pages and the registration page of the online wizard: the login answers and where
// they lead, completeness, a login, a refused login and the password reminder against the
// demo servers, the customer number, the registration form and a new account completed by the
// address page.
#include <QtTest/QtTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <memory>

#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "KpWizPageOrderGetLoginPassword.h"
#include "KpWizPageOrderLogin.h"
#include "KpWizPageOrderLoginByID.h"
#include "KpWizPageOrderRegistration.h"
#include "KpWizardLab.h"
#include "KpWizardOrderNet.h"

namespace {

const QString loginGraph = QStringLiteral(
    "<page type=\"login\" step=\"1\" %1 next_login=\"5\" next_getloginpassword=\"2\" next_regist=\"3\" "
    "next_no_login=\"4\"/>"
    "<page type=\"getloginpassword\" step=\"2\" next=\"9\"/>"
    "<page type=\"debug\" step=\"3\"/><page type=\"debug\" step=\"4\"/><page type=\"debug\" step=\"5\"/>"
    "<page type=\"debug\" step=\"9\" is_final=\"true\"/>");

void progress(KpWizardOwn* wizard)
{
    wizard->onButtonClicked(KpWizardOwn::Progress);
}

template <class T>
T* child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QLatin1String(name));
}

KpCustomer* customer()
{
    return KpOrder::instance()->customer();
}

} // namespace

class TestWizardLogin : public QObject
{
    Q_OBJECT

private:
    KpWizardLab lab;

    // The online wizard of the login graph, its first page entered as exec would.
    std::unique_ptr<KpWizardOrderNet> loginWizard(const QString& loginAttributes = QString(),
                                                  const QString& elements = QString())
    {
        auto wizard = lab.netWizard(loginGraph.arg(loginAttributes), elements);
        wizard->currentPage()->initialize();
        wizard->updateProgressButtonState();
        return wizard;
    }

private slots:
    void initTestCase() { QVERIFY(lab.start()); }
    void cleanup() { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); }

    void loginAnswers_data()
    {
        QTest::addColumn<QString>("mustLogin");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("possible");
        QTest::newRow("registered") << "" << "registered" << 5 << int(KpWizardOrderNet::LoginExisting)
                                    << QList<int>{ 2, 3, 5 };
        QTest::newRow("forgotten password") << "must_login=\" TRUE \"" << "forgotPassword" << 2
                                            << int(KpWizardOrderNet::LoginNone) << QList<int>{ 2, 3, 5 };
        QTest::newRow("register") << "must_login=\"yes\"" << "notregistered" << 3 << int(KpWizardOrderNet::LoginNew)
                                  << QList<int>{ 2, 3, 5 };
        QTest::newRow("without registering") << "must_login=\" False \"" << "orderwithoutregistering" << 4
                                             << int(KpWizardOrderNet::LoginNone) << QList<int>{ 2, 3, 4, 5 };
    }
    void loginAnswers()
    {
        QFETCH(QString, mustLogin);
        QFETCH(QString, answer);
        QFETCH(int, step);
        QFETCH(int, state);
        QFETCH(QList<int>, possible);
        auto wizard = loginWizard(mustLogin);
        auto* page = qobject_cast<KpWizPageOrderLogin*>(wizard->currentPage());
        QVERIFY(page);
        QCOMPARE(page->findChild<QRadioButton*>(QStringLiteral("orderwithoutregistering")) != nullptr,
                 possible.contains(4));
        QCOMPARE(page->possibleNextSteps(), QSet<int>(possible.cbegin(), possible.cend()));
        child<QAbstractButton>(page, answer.toLatin1().constData())->click();
        // A valid state other than the expected one, so the comparison shows that nextStep set it.
        wizard->loginState = state == KpWizardOrderNet::LoginNew ? KpWizardOrderNet::LoginExisting
                                                                 : KpWizardOrderNet::LoginNew;
        QCOMPARE(page->nextStep(), step);
        QCOMPARE(int(wizard->loginState), state);
    }

    void loginCompleteness()
    {
        auto wizard = loginWizard(QStringLiteral("must_login=\"false\""));
        KpWizPageOwn* page = wizard->currentPage();
        auto* login = child<KpLineEdit>(page, "loginEdit");
        auto* password = child<KpLineEdit>(page, "PasswordEdit");
        auto* forgot = child<QCheckBox>(page, "forgotPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(login->maxLength(), 45);
        QCOMPARE(password->maxLength(), 20);
        QVERIFY(!page->isComplete()); // registered, nothing typed
        QVERIFY(!wizard->button(KpWizardOwn::Progress)->isEnabled());
        QVERIFY(!login->isLegal());
        login->setText(QStringLiteral("demo"));
        QVERIFY(!page->isComplete());
        QVERIFY(login->isLegal() && !password->isLegal());
        forgot->click(); // the reminder needs no password
        QVERIFY(page->isComplete());
        QVERIFY(wizard->button(KpWizardOwn::Progress)->isEnabled());

        child<QRadioButton>(page, "notregistered")->click();
        QVERIFY(page->isComplete());
        QVERIFY(!forgot->isChecked()); // another answer unchecks the reminder
        QVERIFY(!login->parentWidget()->isEnabled());
        // typing a password chooses "I am registered" again
        password->setText(QStringLiteral("x"));
        QVERIFY(child<QRadioButton>(page, "registered")->isChecked());
        QVERIFY(page->isComplete());
        QVERIFY(login->parentWidget()->isEnabled());
    }

    // demo/demo: the session, the master data, the account's data in the customer.
    void goodLogin()
    {
        auto wizard = loginWizard();
        child<KpLineEdit>(wizard->currentPage(), "loginEdit")->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), "PasswordEdit")->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 5);
        QCOMPARE(int(wizard->loginState), int(KpWizardOrderNet::LoginExisting));
        QVERIFY(wizard->priceListUpdated);
        QCOMPARE(customer()->get(QStringLiteral("username")), QStringLiteral("demo"));
        QCOMPARE(customer()->get(QStringLiteral("email")), QStringLiteral("demo@example.test"));
        QCOMPARE(customer()->get(QStringLiteral("firstname")), QStringLiteral("Erika"));
        QCOMPARE(customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
        QCOMPARE(customer()->get(QStringLiteral("street")), QStringLiteral("Heidestraße 17"));
        QCOMPARE(customer()->get(QStringLiteral("zip")), QStringLiteral("51147"));
        QCOMPARE(customer()->get(QStringLiteral("city")), QStringLiteral("Köln"));
        QVERIFY(!customer()->get(QStringLiteral("userid")).isEmpty());
        QVERIFY(KpTestSupport::boxTexts().isEmpty());
        const QStringList calls = lab.calls();
        QVERIFY(calls.indexOf(QStringLiteral("getMainDataCombined")) < calls.indexOf(QStringLiteral("sile:getUserData")));
    }

    // The master data fetched at the login cannot be saved (a full data folder): the login goes
    // on to the next page with the data in use, and the customer is told once, also when a later
    // page starts its session again.
    void loginGoesOnWhenTheMasterDataCannotBeSaved()
    {
        auto wizard = loginWizard();
        const QString productList = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
        const QByteArray inUse = KpTestSupport::readFile(productList);
        lab.refuseMasterDataSaving();
        KpTestSupport::boxTexts().clear();
        child<KpLineEdit>(wizard->currentPage(), "loginEdit")->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), "PasswordEdit")->setText(QStringLiteral("demo"));
        progress(wizard.get());
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ KpWizardLab::masterDataNotSavedBox() });
        QCOMPARE(wizard->currentId(), 5);
        QCOMPARE(int(wizard->loginState), int(KpWizardOrderNet::LoginExisting));
        QCOMPARE(customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
        QCOMPARE(KpTestSupport::readFile(productList), inUse);
        QVERIFY(wizard->getSessionIDAndUpdatePriceList(nullptr));
        QCOMPARE(lab.count(QStringLiteral("getMainDataCombined")), 1);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
    }

    // A wrong password: the page stays, the login fields are empty again, one error box.
    void refusedLogin()
    {
        auto wizard = loginWizard();
        child<KpLineEdit>(wizard->currentPage(), "loginEdit")->setText(QStringLiteral("demo"));
        child<KpLineEdit>(wizard->currentPage(), "PasswordEdit")->setText(QStringLiteral("wrong"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 1);
        for (const char* key : { "email", "username", "password", "userid" })
            QVERIFY2(customer()->get(QLatin1String(key)).isEmpty(), key);
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
        QVERIFY2(KpTestSupport::boxTexts().first().contains(QStringLiteral("password not correct")),
                 qPrintable(KpTestSupport::boxTexts().first()));
    }

    // The forgotten password: the typed login becomes the user id; the reminder page asks the
    // account service and confirms.
    void passwordReminder()
    {
        auto wizard = loginWizard();
        KpWizPageOwn* login = wizard->currentPage();
        child<KpLineEdit>(login, "loginEdit")->setText(QStringLiteral("demo"));
        child<QCheckBox>(login, "forgotPassword")->click();
        progress(wizard.get());
        QCOMPARE(customer()->get(QStringLiteral("userid")), QStringLiteral("demo"));
        auto* reminder = qobject_cast<KpWizPageOrderGetLoginPassword*>(wizard->currentPage());
        QVERIFY(reminder);
        auto* edit = child<KpLineEdit>(reminder, "loginEdit");
        QVERIFY(!reminder->isComplete());
        QVERIFY(!edit->isLegal());
        edit->setText(QStringLiteral("demo@example.test"));
        QVERIFY(reminder->isComplete());
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 6);
        QCOMPARE(lab.count(QStringLiteral("sile:forgotPassword")), 1);
        QCOMPARE(KpTestSupport::boxTexts(),
                 QStringList{ QStringLiteral("The reminder has been mailed to the e-mail address associated with the "
                                             "account.|Please check your appropriate mailbox.") });
    }

    void customerNumber_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("complete");
        QTest::newRow("six digits") << "\\d{6}" << "123456" << true;
        QTest::newRow("five digits") << "\\d{6}" << "12345" << false;
        QTest::newRow("seven digits") << "\\d{6}" << "1234567" << false;
        QTest::newRow("a letter") << "\\d{6}" << "12a456" << false;
        QTest::newRow("no mask, no number") << "" << "" << true;
        QTest::newRow("no mask, a number") << "" << "1" << false;
    }
    void customerNumber()
    {
        QFETCH(QString, mask);
        QFETCH(QString, number);
        QFETCH(bool, complete);
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"login_by_id\" step=\"1\" id_mask=\"%1\"/>"
                                                   "<page type=\"debug\" step=\"2\" is_final=\"true\"/>")
                                        .arg(mask));
        auto* page = qobject_cast<KpWizPageOrderLoginByID*>(wizard->currentPage());
        QVERIFY(page);
        QVERIFY(page->loginId().isNull());
        page->initialize();
        auto* edit = page->findChild<KpLineEdit*>();
        edit->setText(number);
        QCOMPARE(page->isComplete(), complete);
        QCOMPARE(edit->isLegal(), complete);
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->isEnabled(), complete);
        if (!complete)
            return;
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 2);
        for (const char* key : { "lastname", "firstname", "userid" })
            QCOMPARE(customer()->get(QLatin1String(key)), number);
        QCOMPARE(KpOrder::instance()->payment(), KpOrder::PICKUP);
        QVERIFY(lab.calls().isEmpty()); // nothing asked of a server
    }

    // The registration page is entered only for "must_login" and "may_login".
    void registrationLoginType_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<bool>("entered");
        QTest::newRow("must_login") << "<logintype>must_login</logintype>" << true;
        QTest::newRow("may_login") << "<logintype>may_login</logintype>" << true;
        QTest::newRow("cannot_login") << "<logintype>cannot_login</logintype>" << false;
        QTest::newRow("none") << "" << false;
        QTest::newRow("unknown") << "<logintype>sometimes</logintype>" << false;
    }
    void registrationLoginType()
    {
        QFETCH(QString, element);
        QFETCH(bool, entered);
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"debug\" step=\"1\"/>"
                                                   "<page type=\"registration\" step=\"2\"/>"),
                                    element);
        if (element.contains(QLatin1String("sometimes")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown loginType in config")));
        wizard->setResult(-1);
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), entered ? 2 : 1);
        QCOMPARE(wizard->result(), entered ? -1 : int(QDialog::Rejected));
    }

    void registrationForm_data()
    {
        QTest::addColumn<QStringList>("texts"); // user name, password, repeat, e-mail, repeat
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("illegal");
        QTest::newRow("all well") << QStringList{ "anna", "pw-1", "pw-1", "a@bc", "a@bc" } << true << "";
        QTest::newRow("passwords differ") << QStringList{ "anna", "pw-1", "pw-2", "a@bc", "a@bc" } << false
                                          << "passwordCheckEdit";
        QTest::newRow("one character after @") << QStringList{ "anna", "pw", "pw", "a@b", "a@b" } << false
                                               << "emailEdit";
        QTest::newRow("e-mails differ") << QStringList{ "anna", "pw", "pw", "a@bc", "a@bd" } << false
                                        << "emailCheckEdit";
        QTest::newRow("no user name") << QStringList{ "", "pw", "pw", "a@bc", "a@bc" } << false << "usernameEdit";
    }
    void registrationForm()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, complete);
        QFETCH(QString, illegal);
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"registration\" step=\"1\"/>"),
                                    QStringLiteral("<logintype>may_login</logintype><customer>"
                                                   "<mustfield>username</mustfield><mustfield>password</mustfield>"
                                                   "<mustfield>email</mustfield><mustfield>emailCheck</mustfield>"
                                                   "</customer>"));
        KpWizPageOwn* page = wizard->currentPage();
        QVERIFY(page->isComplete()); // no form yet
        page->initialize();
        const char* names[] = { "usernameEdit", "passwordEdit", "passwordCheckEdit", "emailEdit", "emailCheckEdit" };
        for (int i = 0; i < 5; ++i)
            child<KpLineEdit>(page, names[i])->setText(texts.at(i));
        QCOMPARE(page->isComplete(), complete);
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->isEnabled(), complete);
        if (!illegal.isEmpty())
            QVERIFY(!child<KpLineEdit>(page, illegal.toLatin1().constData())->isLegal());
        QCOMPARE(child<KpLineEdit>(page, "usernameEdit")->maxLength(), 45);
        QCOMPARE(child<KpLineEdit>(page, "passwordEdit")->maxLength(), 20);
        QCOMPARE(child<KpLineEdit>(page, "passwordCheckEdit")->maxLength(), 20);
        QCOMPARE(child<KpLineEdit>(page, "passwordCheckEdit")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<KpLineEdit>(page, "emailEdit")->maxLength(), 32767);
        QVERIFY(child<KpLineEdit>(page, "securityQEdit"));
    }

    // Whatever the lab lists as mandatory (here nothing): an account needs a user name, a
    // password typed the same twice and an e-mail address; a repeat that differs is named.
    void registrationFormWithoutMandatoryFields_data()
    {
        QTest::addColumn<QStringList>("texts"); // user name, password, repeat, e-mail, repeat
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QString>("illegal");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty form") << QStringList{ "", "", "", "", "" } << false << "usernameEdit" << "";
        QTest::newRow("no password") << QStringList{ "anna", "", "", "a@bc", "a@bc" } << false << "passwordEdit"
                                     << "";
        QTest::newRow("no e-mail") << QStringList{ "anna", "abc", "abc", "", "" } << false << "emailEdit" << "";
        QTest::newRow("passwords differ") << QStringList{ "anna", "abc", "xyz", "a@bc", "a@bc" } << false
                                          << "passwordCheckEdit" << "The two passwords are not the same.";
        QTest::newRow("e-mails differ") << QStringList{ "anna", "abc", "abc", "a@bc", "a@bd" } << false
                                        << "emailCheckEdit" << "The two e-mail addresses are not the same.";
        QTest::newRow("all well") << QStringList{ "anna", "abc", "abc", "a@bc", "a@bc" } << true << "" << "";
    }
    void registrationFormWithoutMandatoryFields()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, complete);
        QFETCH(QString, illegal);
        QFETCH(QString, problem);
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"registration\" step=\"1\"/>"),
                                    QStringLiteral("<logintype>may_login</logintype><customer/>"));
        KpWizPageOwn* page = wizard->currentPage();
        page->initialize();
        const char* names[] = { "usernameEdit", "passwordEdit", "passwordCheckEdit", "emailEdit", "emailCheckEdit" };
        for (int i = 0; i < 5; ++i) {
            child<KpLineEdit>(page, names[i])->setText(QStringLiteral("x")); // typed, then replaced
            child<KpLineEdit>(page, names[i])->setText(texts.at(i));
        }
        QCOMPARE(page->isComplete(), complete);
        QCOMPARE(wizard->button(KpWizardOwn::Progress)->isEnabled(), complete);
        if (!illegal.isEmpty())
            QVERIFY(!child<KpLineEdit>(page, illegal.toLatin1().constData())->isLegal());
        const QLabel* label = page->findChild<QLabel*>(QStringLiteral("registrationProblem"));
        if (problem.isEmpty()) {
            QVERIFY(!label || label->isHidden());
        } else {
            QVERIFY(label);
            QCOMPARE(label->text(), problem);
            QVERIFY(!label->isHidden());
        }
    }

    void registrationPasswordsDifferInGerman()
    {
        auto wizard = lab.netWizard(QStringLiteral("<page type=\"registration\" step=\"1\"/>"),
                                    QStringLiteral("<logintype>may_login</logintype><customer/>"));
        KpTR::setSourceLanguage(QStringLiteral("de"));
        KpWizPageOwn* page = wizard->currentPage();
        page->initialize();
        child<KpLineEdit>(page, "usernameEdit")->setText(QStringLiteral("anna"));
        child<KpLineEdit>(page, "passwordEdit")->setText(QStringLiteral("abc"));
        child<KpLineEdit>(page, "passwordCheckEdit")->setText(QStringLiteral("xyz"));
        child<KpLineEdit>(page, "emailEdit")->setText(QStringLiteral("a@bc"));
        child<KpLineEdit>(page, "emailCheckEdit")->setText(QStringLiteral("a@bc"));
        const bool complete = page->isComplete();
        const QLabel* label = page->findChild<QLabel*>(QStringLiteral("registrationProblem"));
        const QString text = label ? label->text() : QString();
        KpTR::resetSourceLanguage();
        QVERIFY(!complete);
        QCOMPARE(text, QStringLiteral("Die beiden Kennwörter stimmen nicht überein."));
    }

    // A new customer: the account is made on the registration page, completed once by the
    // address page; a second pass without changes sends nothing.
    void newAccountCompletedByTheAddressPage()
    {
        auto wizard = lab.netWizard(
            QStringLiteral("<page type=\"login\" step=\"1\" next_regist=\"2\" next_login=\"3\"/>"
                           "<page type=\"registration\" step=\"2\" next=\"3\"/>"
                           "<page type=\"address\" step=\"3\" has_different_delivery_address=\"false\"/>"
                           "<page type=\"debug\" step=\"4\" is_final=\"true\"/>"),
            QStringLiteral("<logintype>may_login</logintype>"
                           "<customer><mustfield>username</mustfield><mustfield>password</mustfield>"
                           "<mustfield>lastname</mustfield><mustfield>city</mustfield></customer>"
                           "<invoiceaddress><row><element field=\"firstname\" width=\"50\"/>"
                           "<element field=\"lastname\" width=\"50\" mandatory=\"yes\"/></row>"
                           "<row><element field=\"street\"/></row>"
                           "<row><element field=\"zip\" width=\"30\"/><element field=\"city\" width=\"70\" "
                           "mandatory=\"yes\"/></row>"
                           "<row><element field=\"email\"/></row></invoiceaddress>"));
        auto log = std::make_unique<KpTestSupport::LogRecorder>();
        wizard->currentPage()->initialize();
        child<QRadioButton>(wizard->currentPage(), "notregistered")->click();
        progress(wizard.get());
        QCOMPARE(int(wizard->loginState), int(KpWizardOrderNet::LoginNew));
        KpWizPageOwn* form = wizard->currentPage();
        QVERIFY(qobject_cast<KpWizPageOrderRegistration*>(form));
        const QString login = QStringLiteral("new%1").arg(QDateTime::currentMSecsSinceEpoch());
        child<KpLineEdit>(form, "usernameEdit")->setText(login);
        child<KpLineEdit>(form, "passwordEdit")->setText(QStringLiteral("s3cret-pw"));
        QVERIFY(!form->isComplete());
        child<KpLineEdit>(form, "passwordCheckEdit")->setText(QStringLiteral("s3cret-pw"));
        child<KpLineEdit>(form, "emailEdit")->setText(login + QStringLiteral("@example.test"));
        child<KpLineEdit>(form, "emailCheckEdit")->setText(login + QStringLiteral("@example.test"));
        QVERIFY(form->isComplete());
        // Someone else ordered before in this run: none of it goes into the new account.
        customer()->set(QStringLiteral("firstname"), QStringLiteral("Erika"));
        customer()->set(QStringLiteral("lastname"), QStringLiteral("Mustermann"));
        customer()->set(QStringLiteral("street"), QStringLiteral("Heidestraße 17"));
        customer()->set(QStringLiteral("userid"), QStringLiteral("10042"));
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 3);
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 1);
        QVERIFY(customer()->isNew());
        QCOMPARE(customer()->get(QStringLiteral("username")), login);
        QCOMPARE(customer()->get(QStringLiteral("firstname")), QString());
        QCOMPARE(customer()->get(QStringLiteral("street")), QString());

        KpWizPageOwn* address = wizard->currentPage();
        QCOMPARE(child<KpLineEdit>(address, "firstnameEdit")->text(), QString());
        QCOMPARE(child<KpLineEdit>(address, "streetEdit")->text(), QString());
        QVERIFY(!address->isComplete());
        child<KpLineEdit>(address, "lastnameEdit")->setText(QStringLiteral("Neumann"));
        child<KpLineEdit>(address, "cityEdit")->setText(QStringLiteral("Bonn"));
        child<KpLineEdit>(address, "emailEdit")->setText(login + QStringLiteral("@example.test"));
        QVERIFY(address->isComplete());
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 4);
        QCOMPARE(int(wizard->loginState), int(KpWizardOrderNet::LoginExisting));
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
        QVERIFY(!customer()->isNew());
        QVERIFY(KpTestSupport::boxTexts().isEmpty());

        wizard->onButtonClicked(KpWizardOwn::Back);
        progress(wizard.get());
        QCOMPARE(wizard->currentId(), 4);
        QCOMPARE(lab.count(QStringLiteral("sile:insertUser")), 2);
        QCOMPARE(lab.count(QStringLiteral("sile:updateUser")), 0);
        const QStringList lines = log->lines;
        log.reset();
        for (const QString& line : lines) // no password and no session in the log
            QVERIFY2(!line.contains(QLatin1String("s3cret-pw"))
                         && !line.contains(KpNetworkingVARN::currentSessionID()),
                     qPrintable(line));
    }
};

QTEST_MAIN(TestWizardLogin)
#include "tst_wizardlogin.moc"
