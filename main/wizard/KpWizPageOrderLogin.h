#ifndef KPWIZPAGEORDERLOGIN_H
#define KPWIZPAGEORDERLOGIN_H

#include <optional>

#include "KpWizPageOrder.h"
#include "KpWizardOrderNet.h"

class KpCustomer;
class KpLineEdit;
class QCheckBox;
class QRadioButton;

// The entry page of an online order: an existing customer logs in (or asks for a password
// reminder), a new customer registers, or, unless "must_login" is on, the customer orders
// without registering.  The answer decides the next step ("next_login",
// "next_getloginpassword", "next_regist", "next_no_login") and the wizard's login state.
class KpWizPageOrderLogin : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderLogin(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderLogin();
    ~KpWizPageOrderLogin() override;

    bool isComplete() const override;
    // 0 outside an online wizard; 1 when the login is refused; 2 otherwise.
    qint8 validate() override;
    QWidget* createContentWidget() override;
    int nextStep() const override;
    QSet<int> possibleNextSteps() const override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    // The element's "must_login" (on unless it reads "false"), read once.
    bool mustLogin() const;
    // Opens the session (with the master-data refresh) and checks the typed login with the
    // account service; the customer's login fields are emptied again when it is refused.
    bool startSessionWithExistingLogin();

public slots:
    // Typing a login or password chooses "I am registered".
    void enableRegisteredRadioButton(const QString& text);

private:
    bool registered() const;
    bool forgotPassword() const;
    // The login state of a logged-in customer: new while the account is not yet complete.
    static KpWizardOrderNet::LoginState loginStateOf(const KpCustomer* customer);

    QRadioButton* myRegistered = nullptr;
    KpLineEdit* myLoginEdit = nullptr;
    KpLineEdit* myPasswordEdit = nullptr;
    QRadioButton* myNotRegistered = nullptr;
    QCheckBox* myForgotPassword = nullptr;
    QRadioButton* myNoRegistration = nullptr;
    mutable std::optional<bool> myMustLogin;
};

#endif // KPWIZPAGEORDERLOGIN_H
