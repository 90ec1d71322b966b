#ifndef KPDELIVERYMETHODS_H
#define KPDELIVERYMETHODS_H

#include <QList>
#include <QString>
#include <QStringList>

class KpNetworking;
class QDomElement;

// One payment method of a delivery method, with its order-amount window in cents
// (0 = no limit on that side).
class KpPaymentMethod
{
public:
    KpPaymentMethod(const QString& type = QString(), int minimumAmount = 0, int maximumAmount = 0)
        : type(type), minimumAmount(minimumAmount), maximumAmount(maximumAmount) {}

    // True when an order of that amount lies inside the window.
    bool allows(int amount) const
    {
        return (minimumAmount == 0 || minimumAmount <= amount)
            && (maximumAmount == 0 || amount <= maximumAmount);
    }

    QString type;       // "DEBIT", "INVOICE", "CREDITCARD", ... as the master data spells it
    int minimumAmount;
    int maximumAmount;
};

// One way an order reaches the customer, with its payments and the products that make its
// cost.
class KpDeliveryMethod
{
public:
    QString type;                       // "MAIL", "OUTLET" or "CD"
    QList<KpPaymentMethod> payments;    // file order
    QStringList relatedProducts;        // product IDs, file order
};

// The lab's delivery methods, read from "deliverymethods.xml" and the installed
// "deliverymethods_cd.xml" of the configuration folder; answers which ways of receiving
// exist, which payments fit an order and what a delivery type costs.
class KpDeliveryMethods
{
public:
    /** How an order is received; the master data spells them "MAIL", "OUTLET" and "CD". */
    enum TransferType { MAIL = 0, OUTLET = 1, CD = 2 };

    static KpDeliveryMethods* instance();

    // The type text of a transfer type ("MAIL", "OUTLET", "CD").
    static QString typeText(TransferType type);

    // Payment types to offer for a delivery type and an order amount in cents.  With a
    // different delivery address the payments the configuration forbids for it are left
    // out; CD orders never offer "CREDITCARD"; an empty answer becomes "DEBIT" when
    // debitAsDefault is set.
    QStringList getPaymentsForDelivery(const QString& deliveryType, int amount,
                                       bool differentDeliveryAddress, bool debitAsDefault);
    // The amount limit to show when no payment fits: the lowest minimum (at most 99999) or
    // the highest maximum (at least 0) of the delivery type's payments.
    int getPaymentsForDeliveryExtremalPriceLimit(const QString& deliveryType,
                                                 bool differentDeliveryAddress,
                                                 bool lowest) const;
    // True when a delivery method of that way exists ("outlet", "mail", "cd"; any other text
    // is compared unchanged).  The channel is not used.
    bool hasThisReceive(const QString& way, const QString& unused);
    // Whether the customer has a choice of ways and payments: for "net" more than one pair
    // of an online way (mail, pick-up) and a payment of it; false for "CD".
    bool hasMoreThanOnePayment(const QString& deliveryType);
    // Related product IDs of the last delivery method of that type.
    QStringList relatedProducts(TransferType type);
    // Sum of the normal one-piece prices of those products the catalogue knows, in cents.
    int priceOf(TransferType type);
    // Asks the networking object for the delivery methods; on success re-reads both files.
    bool updateViaNet(KpNetworking* networking);

    // Reads the delivery methods below a document element (tests and the file reader).
    void readFrom(const QDomElement& documentElement);

    // Forgets the list so that the next instance() reads anew (tests only).
    static void resetInstance();

    // The delivery methods, process-wide, in file order.
    static QList<KpDeliveryMethod> deliveries;

private:
    KpDeliveryMethods();
    void read();

    static KpDeliveryMethods* theInstance;
};

#endif // KPDELIVERYMETHODS_H
