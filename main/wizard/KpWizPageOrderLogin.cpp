/*
 * Builds the form with the possible answers to how the customer wants to order, and turns the
 * chosen one into customer data, a login state and a step number. The radio buttons, the check box
 * and the two editors hold the page's state, and isComplete(), validate() and nextStep() each read
 * them afresh. Logging in is the one answer that validate() takes to the server, through
 * startSessionWithExistingLogin(). nextStep() also writes the login state into the wizard, so
 * calling it has an effect although it is const. The widget pointers stay null until
 * createContentWidget() has run.
 */
#include "KpWizPageOrderLogin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpNetworking.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

namespace {

// White while the editor can be typed into; the window's colour while it is disabled.
void blendWhenDisabled(QWidget* edit)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

void fixCharWidth(QLineEdit* edit, int characters)
{
    // The 12 pixels are added on top of the text width: at an average character width of 7, 20
    // characters give 7 * 20 + 12 = 152 pixels.
    edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * characters + 12);
}

} // namespace

KpWizPageOrderLogin::KpWizPageOrderLogin(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderLogin::KpWizPageOrderLogin() = default;

KpWizPageOrderLogin::~KpWizPageOrderLogin() = default;

// The new page is built from the given element alone; answers and typed text of this page are not
// carried over.
KpWizPageOrder* KpWizPageOrderLogin::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderLogin(element, parent);
}

bool KpWizPageOrderLogin::mustLogin() const
{
    // The attribute is read on the first call and kept, so the form and possibleNextSteps() agree
    // on whether ordering without registering is offered.
    if (!myMustLogin)
        myMustLogin = config().attributeToBool(QStringLiteral("must_login"), true);
    return *myMustLogin;
}

bool KpWizPageOrderLogin::registered() const
{
    // False before the form exists, which lets nextStep() fall through to the plain next step.
    return myRegistered && myRegistered->isChecked();
}

// Used both after a successful check and in nextStep(), so the two cannot disagree about the same
// customer. Without a customer the answer is LoginExisting.
KpWizardOrderNet::LoginState KpWizPageOrderLogin::loginStateOf(const KpCustomer* customer)
{
    // An account whose registration is not yet complete is completed by the address page as
    // a new one, with everything it was registered with.
    return customer && customer->isNew() ? KpWizardOrderNet::LoginNew : KpWizardOrderNet::LoginExisting;
}

bool KpWizPageOrderLogin::forgotPassword() const
{
    // This is the bare state of the check box. It counts only together with registered(), so
    // callers test both.
    return myForgotPassword && myForgotPassword->isChecked();
}

QWidget* KpWizPageOrderLogin::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("networkLoginScreen"));
    auto* outer = new QHBoxLayout(frame);
    auto* column = new QVBoxLayout;
    outer->addStretch(10);
    outer->addLayout(column);
    outer->addStretch(10);

    column->addStretch(10);
    myRegistered = new QRadioButton(KpTR::TRANSLATE(tr("I am registered:"), tr("@Ich bin bereits registriert:")), frame);
    myRegistered->setObjectName(QStringLiteral("registered"));
    // Set before toggled is connected below; the login box is enabled by default and so already
    // fits this first choice.
    myRegistered->setChecked(true);
    column->addWidget(myRegistered);

    auto* loginRow = new QHBoxLayout;
    loginRow->addSpacing(20);
    auto* loginBox = new QGroupBox(frame);
    auto* form = new QFormLayout(loginBox);
    myLoginEdit = createLineEdit(loginBox, "loginEdit", true);
    myPasswordEdit = createLineEdit(loginBox, "PasswordEdit", true);
    // Refuses white space anywhere in the text. An empty editor can still be edited, because the
    // validator treats it as unfinished input and not as wrong; isComplete() deals with emptiness.
    // Both editors share the one validator, which the frame owns.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\S+$")), frame);
    for (KpLineEdit* edit : { myLoginEdit, myPasswordEdit }) {
        fixCharWidth(edit, 20);
        edit->setValidator(validator);
        blendWhenDisabled(edit);
        connect(edit, &QLineEdit::textChanged, this, &KpWizPageOrderLogin::enableRegisteredRadioButton);
    }
    myLoginEdit->setMaxLength(45);
    myPasswordEdit->setMaxLength(20);
    myPasswordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(KpTR::TRANSLATE(tr("Login:"), tr("@Benutzername:")), myLoginEdit);
    form->addRow(KpTR::TRANSLATE(tr("Password:"), tr("@Kennwort:")), myPasswordEdit);
    myForgotPassword = new QCheckBox(
        KpTR::TRANSLATE(tr("I forgot my password"), tr("@Ich habe mein Kennwort vergessen")), loginBox);
    myForgotPassword->setObjectName(QStringLiteral("forgotPassword"));
    form->addRow(myForgotPassword);
    loginRow->addWidget(loginBox);
    column->addLayout(loginRow);

    myNotRegistered = new QRadioButton(
        KpTR::TRANSLATE(tr("I want to register"), tr("@Ich möchte mich registrieren")), frame);
    myNotRegistered->setObjectName(QStringLiteral("notregistered"));
    column->addWidget(myNotRegistered);
    column->addSpacing(25);
    // With a mandatory login the third button is not created and its pointer stays null; the loop
    // below and nextStep() test for that.
    if (!mustLogin()) {
        myNoRegistration = new QRadioButton(KpTR::TRANSLATE(tr("I want to order without registering"),
                                                            tr("@Ich möchte bestellen, ohne mich zu registrieren")),
                                            frame);
        myNoRegistration->setObjectName(QStringLiteral("orderwithoutregistering"));
        column->addWidget(myNoRegistration);
    }
    column->addStretch(20);

    auto* answers = new QButtonGroup(frame);
    answers->setExclusive(true);
    for (QRadioButton* radio : { myRegistered, myNotRegistered, myNoRegistration }) {
        if (!radio)
            continue;
        answers->addButton(radio);
        // Uses clicked, which only the user's action raises. Code that calls setChecked() must
        // emit completeChanged itself if the page is to be judged again.
        connect(radio, &QAbstractButton::clicked, this, &KpWizPageOwn::completeChanged);
    }
    connect(myForgotPassword, &QAbstractButton::clicked, this, &KpWizPageOwn::completeChanged);
    // Choosing another answer disables the whole box, including the check box in it, and choosing
    // this one enables it again.
    connect(myRegistered, &QAbstractButton::toggled, loginBox, &QWidget::setEnabled);
    if (myFactory) {
        myFactory->makeActiveBaseColorWhite(myRegistered);
        myFactory->makeActiveBaseColorWhite(myNotRegistered);
    }
    return frame;
}

void KpWizPageOrderLogin::enableRegisteredRadioButton(const QString& text)
{
    if (text.isEmpty() || !myRegistered)
        return;
    // setChecked() raises toggled, which enables the login box, but not clicked, so
    // completeChanged has to be emitted by hand afterwards.
    myRegistered->setChecked(true);
    emit completeChanged();
}

bool KpWizPageOrderLogin::isComplete() const
{
    const bool isRegistered = registered();
    const bool forgot = forgotPassword();
    // A reminder makes sense only for a registered customer, so another answer clears the tick. As
    // setChecked() does not raise clicked, this does not lead back into isComplete(). The local
    // copy may keep its old value, since any answer but "registered" already makes both fields
    // legal.
    if (!isRegistered && forgot)
        myForgotPassword->setChecked(false);
    bool complete = true;
    // Both editors are visited even after the first has failed, so that each gets its own mark.
    // With the login "anna" and no password, the login is marked legal, the password illegal, and
    // the page is incomplete.
    for (KpLineEdit* edit : { myLoginEdit, myPasswordEdit }) {
        const bool legal = !isRegistered || forgot || (edit && !edit->text().isEmpty());
        if (edit)
            edit->setLegal(legal);
        complete = complete && legal;
    }
    return complete;
}

int KpWizPageOrderLogin::nextStep() const
{
    KpWizardOrderNet* net = wizardOrderNet();
    QString key;
    KpWizardOrderNet::LoginState state = net ? net->loginState : KpWizardOrderNet::LoginNone;
    // Must be tested before the plain registered case, which would otherwise also catch a customer
    // who asked for a reminder and send him on as logged in.
    if (registered() && forgotPassword()) {
        key = QStringLiteral("getloginpassword");
        state = KpWizardOrderNet::LoginNone;
    } else if (registered()) {
        key = QStringLiteral("login");
        state = loginStateOf(net ? net->customer() : nullptr);
    } else if (myNotRegistered && myNotRegistered->isChecked()) {
        key = QStringLiteral("regist");
        state = KpWizardOrderNet::LoginNew;
    } else if (myNoRegistration && myNoRegistration->isChecked()) {
        key = QStringLiteral("no_login");
        state = KpWizardOrderNet::LoginNone;
    } else {
        // No answer is chosen, for instance before the form exists: the wizard's login state is
        // left as it was.
        return config().next();
    }
    if (net)
        net->loginState = state;
    return config().next(key);
}

QSet<int> KpWizPageOrderLogin::possibleNextSteps() const
{
    // A page that finishes the wizard has no successor, whatever its element names.
    if (progressType() == ProgressFinish)
        return {};
    // Being a set, it holds a step once even if several answers lead to it.
    QSet<int> steps{ config().next(QStringLiteral("getloginpassword")), config().next(QStringLiteral("login")),
                     config().next(QStringLiteral("regist")) };
    if (!mustLogin())
        steps.insert(config().next(QStringLiteral("no_login")));
    return steps;
}

qint8 KpWizPageOrderLogin::validate()
{
    if (!wizardOrderNet())
        return 0;
    KpCustomer* customer = wizardOrder()->customer();
    const bool isRegistered = registered();
    const bool forgot = forgotPassword();
    // Only this case contacts the server. The cases below just prepare the customer record and let
    // the wizard go on.
    if (isRegistered && !forgot)
        return startSessionWithExistingLogin() ? 2 : 1;
    if (!customer)
        return 2;
    // Registered at this point implies a forgotten password, so only the login name is kept for
    // the steps that follow.
    if (isRegistered) {
        customer->set(QStringLiteral("userid"), myLoginEdit ? myLoginEdit->text() : QString());
        return 2;
    }
    // Registering or ordering without an account must not go on with a login that the record still
    // holds, for example after the customer came back to this page.
    for (const char* key : { "username", "password", "userid" })
        customer->set(QLatin1String(key), QString());
    return 2;
}

bool KpWizPageOrderLogin::startSessionWithExistingLogin()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    KpNetworking* net = wizard ? wizard->networking() : nullptr;
    KpCustomer* customer = wizard ? wizard->customer() : nullptr;
    if (!net || !customer)
        return false;
    // The dialog is owned here and goes away on every return. The session call works with the same
    // dialog before the values 7 and 8 of 9 are set below.
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(9));
    // The session comes first. If it cannot be opened, the function ends before the customer's
    // login is touched.
    if (!wizard->getSessionIDAndUpdatePriceList(progress.get()))
        return false;
    const QString login = myLoginEdit ? myLoginEdit->text() : QString();
    const QString password = myPasswordEdit ? myPasswordEdit->text() : QString();
    // The record takes the typed login before the check, which is given the same record; a refusal
    // is undone by loginRefused() below.
    customer->takeLogin(login, password);
    progress->setLabelText(KpTR::TRANSLATE(tr("Checking user name and password ..."),
                                           tr("@Prüfen von Benutzername und Kennwort ...")));
    progress->setValue(7);
    // Lets the dialog paint its new label before the check starts.
    QCoreApplication::processEvents();
    const bool ok = net->checkExistingLogin(login, password, customer);
    // Read only after the check, which had the record in hand. On a refusal the wizard keeps its
    // former state.
    if (ok)
        wizard->loginState = loginStateOf(customer);
    progress->setValue(8);
    QCoreApplication::processEvents();
    if (!ok)
        customer->loginRefused();
    return ok;
}
