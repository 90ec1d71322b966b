#ifndef KPDELIVERYMETHODS_H
#define KPDELIVERYMETHODS_H

// TODO(main/catalogue): the delivery and payment methods of the master data are not built
// yet; only the receive kinds are declared, because prices and the cart name them.
#include <QtCore/QString>

class KpDeliveryMethods
{
public:
    /** How an order is received; the master data spells them "MAIL", "OUTLET" and "CD". */
    enum TransferType { MAIL = 0, OUTLET = 1, CD = 2 };

    static KpDeliveryMethods* instance();
    // Whether some delivery method has the receive way "outlet", "mail" or "cd"; the second
    // argument (the order channel) is not used.
    bool hasThisReceive(const QString& receive, const QString& channel) const;
    // False for the type "CD", true for every other text.
    bool hasMoreThanOnePayment(const QString& type) const;
};

#endif // KPDELIVERYMETHODS_H
