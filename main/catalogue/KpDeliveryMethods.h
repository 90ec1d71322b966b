#ifndef KPDELIVERYMETHODS_H
#define KPDELIVERYMETHODS_H

// TODO(main/catalogue): the delivery and payment methods of the master data are not built
// yet; only the receive kinds are declared, because prices and the cart name them.
class KpDeliveryMethods
{
public:
    /** How an order is received; the master data spells them "MAIL", "OUTLET" and "CD". */
    enum TransferType { MAIL = 0, OUTLET = 1, CD = 2 };
};

#endif // KPDELIVERYMETHODS_H
