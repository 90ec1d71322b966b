#ifndef KPWIZPAGEORDERPAYMENTPAYPAL_H
#define KPWIZPAGEORDERPAYMENTPAYPAL_H

#include "KpWizPageOrderPayment.h"

// PayPal: the order server authorises a PayPal payment and answers an address, which opens
// in the user's web browser; the transaction ID is kept in the cart.  The page is complete
// once the browser was opened.
class KpWizPageOrderPaymentPaypal : public KpWizPageOrderPayment
{
    Q_OBJECT
public:
    KpWizPageOrderPaymentPaypal(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderPaymentPaypal();
    ~KpWizPageOrderPaymentPaypal() override;

    // Complete once the browser was opened for an authorisation whose transaction ID the cart
    // still holds (going back to the delivery page, or a new start, empties it).
    bool isComplete() const override;
    qint8 validate() override { return 2; }
    // Come back to after the order was sent (Back from the offer): the next order needs an
    // authorisation of its own, so the browser is to be started again.
    void clear() override;
    QWidget* createContentWidget() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

public slots:
    void startPaypal();

private:
    bool myPaypalStarted = false;
};

#endif // KPWIZPAGEORDERPAYMENTPAYPAL_H
