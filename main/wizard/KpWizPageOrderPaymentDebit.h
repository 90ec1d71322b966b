#ifndef KPWIZPAGEORDERPAYMENTDEBIT_H
#define KPWIZPAGEORDERPAYMENTDEBIT_H

#include "KpWizPageOrderPayment.h"

// Account owner, account number, bank code and bank name; the order server authorises the
// debit.  "Save data" is the customer's consent to keep the bank data in the owner-only
// settings file.
class KpWizPageOrderPaymentDebit : public KpWizPageOrderPayment
{
    Q_OBJECT
public:
    KpWizPageOrderPaymentDebit(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderPaymentDebit();
    ~KpWizPageOrderPaymentDebit() override;

    bool isComplete() const override;
    // Authorised and "Save data" ticked: the bank fields are stored as well.
    qint8 validate() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERPAYMENTDEBIT_H
