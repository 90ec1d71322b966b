#ifndef KPWIZPAGEORDERPAYMENT_H
#define KPWIZPAGEORDERPAYMENT_H

#include "KpWizPageOrder.h"

// The base of the pages that take the data of a payment method (card, bank account, PayPal).
// The data go into the wizard's customer record; editors are found by the record's names
// (field key + "Edit").
class KpWizPageOrderPayment : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderPayment(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderPayment();
    ~KpWizPageOrderPayment() override;

    // Fills the editors of the frame from the customer record; while the record was not read
    // from the user settings, the stored values of the frame's own empty fields are taken first.
    void fillScreen(QWidget* frame);

protected:
    // Copies the form into the customer record and, online, lets the order server authorise
    // the payment with a progress dialog showing the label; 2 when authorised or offline,
    // else 1 (the wizard shows the networking error).
    qint8 authorize(const char* english, const char* german);
};

#endif // KPWIZPAGEORDERPAYMENT_H
