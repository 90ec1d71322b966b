#ifndef KPDELIVERYMETHODS_H
#define KPDELIVERYMETHODS_H

#include <QString>
#include <QStringList>

class KpNetworking;

// The lab's delivery methods and the payments each allows.
// TODO(main/catalogue): the delivery-method master data is not read yet: the list is empty,
// so no receive way exists and no payment is offered.
class KpDeliveryMethods
{
public:
    /** How an order is received; the master data spells them "MAIL", "OUTLET" and "CD". */
    enum TransferType { MAIL = 0, OUTLET = 1, CD = 2 };

    static KpDeliveryMethods* instance();

    QStringList getPaymentsForDelivery(const QString& deliveryType, int amount,
                                       bool differentDeliveryAddress, bool debitAsDefault);
    int getPaymentsForDeliveryExtremalPriceLimit(const QString& deliveryType,
                                                 bool differentDeliveryAddress,
                                                 bool lowest) const;
    bool hasThisReceive(const QString& way, const QString& unused);
    bool hasMoreThanOnePayment(const QString& deliveryType);
    QStringList relatedProducts(TransferType type);
    int priceOf(TransferType type);
    bool updateViaNet(KpNetworking* networking);

private:
    KpDeliveryMethods() = default;
};

#endif // KPDELIVERYMETHODS_H
