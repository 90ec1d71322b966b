#ifndef KPWIZPAGEORDERRECEIVESELECTION_H
#define KPWIZPAGEORDERRECEIVESELECTION_H

#include "KpWizPageOrder.h"

class QButtonGroup;
class QFrame;
class QLabel;
class QRadioButton;

// The choice of how the order reaches the customer and how it is paid: one radio button per
// delivery kind and payment method that the lab's delivery methods allow for the cart's
// amount ("MAIL/INVOICE", "OUTLET/CREDITCARD", ...).  Its validate writes the choice into the
// cart; its next step branches to the card, debit, PayPal or store page ("next_creditcard",
// "next_debit", "next_paypal", "next_outlet", each falling back to "next").  Where a delivery
// kind offers nothing for the amount, a text says why instead of the buttons.
class KpWizPageOrderReceiveSelection : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderReceiveSelection(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderReceiveSelection();
    ~KpWizPageOrderReceiveSelection() override;

    // Online: a session and current master data first (1 keeps the wizard where it is).
    qint8 confirmReady() override;
    QWidget* createContentWidget() override;
    // Only while a choice is checked.
    bool isComplete() const override;
    // The choice is in place: the wizard asks isComplete again.
    void initializeFill() override;
    qint8 validate() override;
    int nextStep() const override;
    QSet<int> possibleNextSteps() const override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    QRadioButton* createMailPayments(bool online, QGridLayout* grid, QButtonGroup* group, QFrame* frame, int& row);
    QRadioButton* createOutletPayments(bool online, QGridLayout* grid, QButtonGroup* group, QFrame* frame, int& row);
    QRadioButton* createCDPayments(bool online, QGridLayout* grid, QButtonGroup* group, QFrame* frame, int& row);
    // Why a delivery kind offers no payment for the amount (cents).
    static QLabel* createInvalidAmountLabel(int amount, const QString& delivery, bool differentDeliveryAddress,
                                            QWidget* parent);
    // The text of that label.
    static QString invalidAmountText(int amount, const QString& delivery, bool differentDeliveryAddress);

    // Object name of the checked choice ("MAIL/INVOICE"); a null text when none is checked.
    QString getSelectedReceiveHowButtonName() const;
    QString getSelectedDelivery() const;
    QString getSelectedPayment() const;

private:
    // One group of buttons; the payments are the first `rows` of the payment table.
    QRadioButton* createPayments(const QString& kind, const QString& namePrefix, const char* english,
                                 const char* german, int amount, int rows, QGridLayout* grid,
                                 QButtonGroup* group, QFrame* frame, int& row);
    // Cart total, with the transfer fee unless the kind is "OUTLET".
    int amountFor(const QString& kind) const;
};

#endif // KPWIZPAGEORDERRECEIVESELECTION_H
