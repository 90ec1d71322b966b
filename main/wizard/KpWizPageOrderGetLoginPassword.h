#ifndef KPWIZPAGEORDERGETLOGINPASSWORD_H
#define KPWIZPAGEORDERGETLOGINPASSWORD_H

#include "KpWizPageOrder.h"

// Asks the account service to mail the password reminder for a login or e-mail address.
class KpWizPageOrderGetLoginPassword : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderGetLoginPassword(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderGetLoginPassword();
    ~KpWizPageOrderGetLoginPassword() override;

    bool isComplete() const override;
    qint8 validate() override;
    // 2 in an online wizard, else 0.
    qint8 confirmReady() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERGETLOGINPASSWORD_H
