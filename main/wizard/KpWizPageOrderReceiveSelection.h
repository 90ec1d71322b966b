#ifndef KPWIZPAGEORDERRECEIVESELECTION_H
#define KPWIZPAGEORDERRECEIVESELECTION_H

#include "KpOrder.h"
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
    // Every later entry builds the rows again for the cart's current amount, delivery address
    // and master data, keeping the earlier choice while it is still offered.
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
    // The payment codes a delivery screen has a button for, in the order of its rows: every
    // row for "MAIL" and "OUTLET"; for "CD" the first six rows without "CREDITCARD".
    static QStringList offerablePayments(const QString& delivery);
    // The payment's name as its button reads ("Invoice", "Prepayment"); empty for none.
    static QString paymentName(KpOrder::Payment payment);
    // An amount in cents as the program shows prices.
    static QString priceText(int cents);
    // The payments of the master data that a screen offers for the delivery, the amount
    // (cents) and the delivery address, in the master data's order.
    static QStringList offeredPayments(const QString& delivery, int amount, bool differentDeliveryAddress);
    // Whether a delivery address different from the invoice address still leaves a payment to
    // choose: false only where the delivery to an address (by mail online, the CD otherwise)
    // offers payments for the cart's amount and the lab refuses every one of them with a
    // different delivery address.  Unknown delivery methods and an amount no payment takes
    // are not the different address's fault: then true.
    static bool paymentAllowsDifferentDeliveryAddress(KpOrder* cart, bool online);

    // A re-order's choice among the buttons under content: the earlier order's delivery and
    // payment, else its payment with the other delivery; null for the customer's own cart or
    // when neither is offered now.
    static QRadioButton* earlierOrderChoice(QWidget* content, KpOrder* cart);

    // Object name of the checked choice ("MAIL/INVOICE"); a null text when none is checked.
    QString getSelectedReceiveHowButtonName() const;
    QString getSelectedDelivery() const;
    QString getSelectedPayment() const;

private:
    // One group of buttons, for the payments the kind can offer.
    QRadioButton* createPayments(const QString& kind, const QString& namePrefix, const char* english,
                                 const char* german, int amount, QGridLayout* grid,
                                 QButtonGroup* group, QFrame* frame, int& row);
    // Cart total, with the transfer fee unless the kind is "OUTLET".
    int amountFor(const QString& kind) const;
    // (Re)builds the groups; keep: the object name of the choice to keep checked when offered.
    void fillChoices(const QString& keep);

    QFrame* myFrame = nullptr;
    QButtonGroup* myGroup = nullptr;
    bool myChoicesFresh = false; // the rows were made by createContentWidget and not yet shown

};

#endif // KPWIZPAGEORDERRECEIVESELECTION_H
