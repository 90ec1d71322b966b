#ifndef KPWIZPAGEORDERREGISTRATION_H
#define KPWIZPAGEORDERREGISTRATION_H

#include "KpWizPageOrder.h"

class QFrame;
class QProgressDialog;
class KpCustomer;
class KpWizardOrderNet;

// A new customer chooses user name, password, e-mail address and reminder; the page creates
// the account with the account service.  The address page later completes it.
class KpWizPageOrderRegistration : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderRegistration(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderRegistration();
    ~KpWizPageOrderRegistration() override;

    bool isComplete() const override;
    // 0 outside an online wizard or without a customer; 1 when the session or the account
    // could not be made; 2 once the account exists.  An account made on an earlier pass of
    // this wizard is not made again.
    qint8 validate() override;
    // 2 when the configuration's "logintype" is "must_login" or "may_login", else 0.
    qint8 confirmReady() override;
    // Back onto the page once the account exists: the account's customer number is kept, for
    // a pass over the login page, which empties the record's login.
    void clear() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

private:
    // The account exists: its user name is kept, and the user name and password editors are
    // locked (they are the account's).
    void accountMade(const QString& login);
    // The record belongs to another account than the one made here (a login since): the
    // page forgets that account and offers an empty, unlocked form.
    void forgetAccountOfAnotherRecord();

    // What the account holds of this page's fields (made or last updated by this page).
    void accountHolds(const KpCustomer* customer);
    // Sends a changed e-mail address or reminder of an existing account: 2 when sent or when
    // it cannot be taken now (said so), 1 when the update failed.
    qint8 updateAccount(KpWizardOrderNet* wizard, KpCustomer* customer, QProgressDialog* progress);

    QFrame* myForm = nullptr;
    QString myAccountLogin; // the user name of the account this page made; empty before
    QString myAccountUserId; // its customer number, once known
    QString myAccountEmail;
    QString myAccountReminder;
};

#endif // KPWIZPAGEORDERREGISTRATION_H
