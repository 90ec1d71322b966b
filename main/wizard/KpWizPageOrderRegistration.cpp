/*
 * Creates a customer account from a form on the first pass over the page and, on later passes,
 * only sends changes to it. The myAccount strings carry the state between passes: while
 * myAccountLogin is empty no account was made here, and validate chooses between creation and
 * update by it. After a successful creation the login, e-mail address and reminder are recorded;
 * clear adds the customer number once the record has one. confirmReady drops this state when the
 * customer record has moved to another account.
 */
#include "KpWizPageOrderRegistration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressDialog>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpNetworkError.h"
#include "KpNetworking.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderRegistration::KpWizPageOrderRegistration(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderRegistration::KpWizPageOrderRegistration() = default;

KpWizPageOrderRegistration::~KpWizPageOrderRegistration() = default;

KpWizPageOrder* KpWizPageOrderRegistration::clone(const KpWizConfigPage& element, QWidget* parent)
{
    // The copy starts without a form and without an account; the myAccount strings are not taken
    // over.
    return new KpWizPageOrderRegistration(element, parent);
}

qint8 KpWizPageOrderRegistration::confirmReady()
{
    const QString loginType = KpApplicationConfig::instance()->loginType();
    if (loginType == QLatin1String("must_login") || loginType == QLatin1String("may_login")) {
        // Has to happen before validate: a leftover myAccountLogin would lead it to update an
        // account that is no longer the record's.
        forgetAccountOfAnotherRecord();
        return 2;
    }
    // An empty setting and "cannot_login" give 0 silently. Other unknown text gives 0 too, but
    // leaves a warning in the log.
    if (!loginType.isEmpty() && loginType != QLatin1String("cannot_login"))
        qWarning() << "KpWizPageOrderRegistration::confirmReady --- Unknown loginType in config";
    return 0;
}

QWidget* KpWizPageOrderRegistration::createContentWidget()
{
    myForm = new QFrame;
    myForm->setObjectName(QStringLiteral("registrationScreen"));
    auto* grid = new QGridLayout(myForm);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    // Rows 0 and 6 share the spare height 1 to 2, so the fields in rows 1 to 4 sit above the
    // middle.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(6, 2);
    grid->setRowStretch(13, 0);
    grid->setColumnMinimumWidth(0, 60);
    grid->setColumnMinimumWidth(7, 60);
    struct Field
    {
        const char* key;
        int row;
        int column;
        int maxLength;
    };
    // Each entry gives key, row, column and length limit; 0 sets no limit here. The password and
    // its repetition need the same limit (20), or a long password could not be repeated.
    const Field fields[] = { { "username", 1, 1, 45 },      { "password", 2, 1, 20 }, { "passwordCheck", 2, 4, 20 },
                             { "email", 3, 1, 0 },          { "emailCheck", 3, 4, 0 }, { "securityQ", 4, 1, 0 } };
    for (const Field& field : fields) {
        QWidget* editor = createInputLineByCustomer(myForm, QLatin1String(field.key), nullptr, grid, field.row,
                                                    field.column, false, false, QString(), QString(), true);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && field.maxLength > 0)
            line->setMaxLength(field.maxLength);
    }
    return myForm;
}

bool KpWizPageOrderRegistration::isComplete() const
{
    // Before createContentWidget has run there is nothing to check, so the page does not hold the
    // customer back.
    if (!myForm)
        return true;
    QString problem;
    const bool complete = KpCustomer::registrationFormIsComplete(myForm, &problem);
    // Although the method is const, each call also passes the problem text to the form, whether
    // complete or not.
    KpCustomer::showRegistrationProblem(myForm, problem);
    return complete;
}

qint8 KpWizPageOrderRegistration::validate()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    if (!wizard)
        return 0;
    // Owned by this method, so the dialog is gone on each way out below.
    std::unique_ptr<QProgressDialog> progress(KpWizardOrderNet::createProgressDialog(9, wizard));
    // Without a session result is 1 and the whole account part below is skipped; record and form
    // stay as they are.
    qint8 result = wizard->getSessionIDAndUpdatePriceList(progress.get()) ? 2 : 1;
    progress->setLabelText(KpTR::TRANSLATE(tr("Creating user name  ..."), tr("@Anlegen des Benutzernamens  ...")));
    progress->setValue(7);
    QCoreApplication::processEvents();
    if (result == 2) {
        KpCustomer* customer = wizard->customer();
        if (!customer) {
            qWarning() << "KpWizPageOrderRegistration::validatePage --- WARN No customer.";
            result = 0;
        } else if (!myAccountLogin.isEmpty()) {
            // Back over this page after the account was made: the account exists and is not
            // made again (the record keeps what the later pages added); user name, password
            // and customer number are those of the account.  A changed e-mail address or
            // reminder goes to it.
            customer->copyFromScreen(myForm);
            // Put back after the copy, since a pass over the login page may have emptied the
            // record's login. An unknown number overwrites nothing.
            if (!myAccountUserId.isEmpty())
                customer->set(QStringLiteral("userid"), myAccountUserId);
            // Must precede the next test, which reads this flag. With e-mail address and reminder
            // both unchanged and no flag set earlier, nothing is sent and result stays 2.
            if (customer->get(QStringLiteral("securityQ")) != myAccountReminder)
                customer->setReminderChanged(true);
            if (customer->get(QStringLiteral("email")) != myAccountEmail || customer->reminderChanged())
                result = updateAccount(wizard, customer, progress.get());
            progress->setValue(8);
        } else {
            // The record is started anew before the form is copied, so that the entries of the
            // form are what remains in it.
            customer->startNewAccount();
            customer->copyFromScreen(myForm);
            // A flag left set would make a later pass call updateAccount although nothing was
            // altered.
            customer->setReminderChanged(false);
            result = wizard->networking()->checkNewLogin(customer) ? 2 : 1;
            qDebug() << "KpWizPageOrderRegistration::validatePage --- checkNewLogin: " << result;
            // After a failure myAccountLogin stays empty and the editors unlocked, so the next
            // attempt creates the account with whatever name is entered then.
            if (result == 2) {
                accountMade(customer->get(QStringLiteral("username")));
                accountHolds(customer);
            }
            progress->setValue(8);
            QCoreApplication::processEvents();
        }
    }
    return result;
}

void KpWizPageOrderRegistration::clear()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    const KpCustomer* customer = wizard ? wizard->customer() : nullptr;
    // The customer number is taken only while the record still carries the user name of the
    // account made here; another account's number must not get in.
    if (!customer || myAccountLogin.isEmpty() || customer->get(QStringLiteral("username")) != myAccountLogin)
        return;
    // An empty number does not replace one already known.
    if (!customer->get(QStringLiteral("userid")).isEmpty())
        myAccountUserId = customer->get(QStringLiteral("userid"));
}

void KpWizPageOrderRegistration::forgetAccountOfAnotherRecord()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    const KpCustomer* customer = wizard ? wizard->customer() : nullptr;
    // With no account made here the form is left alone, so entries not yet sent survive. If "anna"
    // was made here and the record now says "bert", everything below is reset.
    if (!customer || myAccountLogin.isEmpty() || customer->accountLogin() == myAccountLogin)
        return;
    // The customer logged into another account since: the account made here is not brought
    // back (its data would mix with that account's); the page is one for a new account.
    myAccountLogin.clear();
    myAccountUserId.clear();
    myAccountEmail.clear();
    myAccountReminder.clear();
    KpCustomer::resetRegistrationForm(myForm);
}

void KpWizPageOrderRegistration::accountMade(const QString& login)
{
    // From here on validate takes the update path.
    myAccountLogin = login;
    KpCustomer::lockAccountLogin(myForm);
}

void KpWizPageOrderRegistration::accountHolds(const KpCustomer* customer)
{
    // These are the values validate compares with. Recording them after a failed update would hide
    // the change from the next pass.
    myAccountEmail = customer->get(QStringLiteral("email"));
    myAccountReminder = customer->get(QStringLiteral("securityQ"));
}

qint8 KpWizPageOrderRegistration::updateAccount(KpWizardOrderNet* wizard, KpCustomer* customer,
                                                QProgressDialog* progress)
{
    if (wizard->registrationFailed) {
        // The account service took no data of this account in this run.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Your customer account cannot be updated at the moment."),
                            tr("@Ihr Kundenkonto kann derzeit nicht aktualisiert werden.")),
            KpTR::TRANSLATE(tr("The changed e-mail address and reminder are only valid for this order."),
                            tr("@Die geänderte E-Mail-Adresse und Eselsbrücke gelten nur für diese Bestellung.")),
            QMessageBox::Ok, QMessageBox::Ok);
        accountHolds(customer); // said once
        return 2;
    }
    // Not yet completed by the address page: that page sends every field of the account,
    // these included.
    if (customer->isNew())
        return 2;
    progress->setLabelText(KpTR::TRANSLATE(tr("Updating customer data ..."), tr("@Kundendaten aktualisieren ...")));
    QCoreApplication::processEvents();
    KpNetworking* net = wizard->networking();
    if (net->changeExistingLogin(customer)) {
        accountHolds(customer);
        return 2;
    }
    // The account service cannot take changes now (the wizard shows its message): the data
    // serve this order only, and no further update is tried.
    if (net->getNetworkErrorObject() && net->getNetworkErrorObject()->errorNumber() == 1998) {
        // accountHolds is not called here, so the next pass with the same data still sees a change
        // and reaches the message at the top, which then records the values.
        wizard->registrationFailed = true;
        return 2;
    }
    // The recorded values stay old, so the next attempt sends the change again.
    return 1;
}
