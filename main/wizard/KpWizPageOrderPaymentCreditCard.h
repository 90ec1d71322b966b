#ifndef KPWIZPAGEORDERPAYMENTCREDITCARD_H
#define KPWIZPAGEORDERPAYMENTCREDITCARD_H

#include "KpWizPageOrderPayment.h"

// Card owner, number, validity, card type and check number; the order server authorises the
// card before the wizard goes on.
class KpWizPageOrderPaymentCreditCard : public KpWizPageOrderPayment
{
    Q_OBJECT
public:
    KpWizPageOrderPaymentCreditCard(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderPaymentCreditCard();
    ~KpWizPageOrderPaymentCreditCard() override;

    // Every mandatory field on the form is filled and acceptable.
    bool isComplete() const override;
    qint8 validate() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERPAYMENTCREDITCARD_H
