#include "KpDeliveryMethods.h"

#include <QDebug>

// TODO(main/catalogue): read "deliverymethods.xml" and "deliverymethods_cd.xml"; until then
// every question answers as for an empty list.

KpDeliveryMethods* KpDeliveryMethods::instance()
{
    static KpDeliveryMethods* theInstance = new KpDeliveryMethods;
    return theInstance;
}

QStringList KpDeliveryMethods::getPaymentsForDelivery(const QString&, int, bool,
                                                      bool debitAsDefault)
{
    qWarning() << "KpDeliveryMethods::getPaymentsForDelivery --- WARNING: delivery methods are not available yet.";
    return debitAsDefault ? QStringList(QStringLiteral("DEBIT")) : QStringList();
}

int KpDeliveryMethods::getPaymentsForDeliveryExtremalPriceLimit(const QString&, bool,
                                                                bool) const
{
    qWarning() << "KpDeliveryMethods::getPaymentsForDeliveryExtremalPriceLimit --- WARNING: delivery methods are not available yet.";
    return 0;
}

bool KpDeliveryMethods::hasThisReceive(const QString&, const QString&)
{
    qWarning() << "KpDeliveryMethods::hasThisReceive --- WARNING: delivery methods are not available yet.";
    return false;
}

bool KpDeliveryMethods::hasMoreThanOnePayment(const QString& deliveryType)
{
    return deliveryType != QLatin1String("CD");
}

QStringList KpDeliveryMethods::relatedProducts(TransferType)
{
    qWarning() << "KpDeliveryMethods::relatedProducts --- WARNING: delivery methods are not available yet.";
    return QStringList();
}

int KpDeliveryMethods::priceOf(TransferType)
{
    qWarning() << "KpDeliveryMethods::priceOf --- WARNING: delivery methods are not available yet.";
    return 0;
}

bool KpDeliveryMethods::updateViaNet(KpNetworking*)
{
    qWarning() << "KpDeliveryMethods::updateViaNet --- WARNING: delivery methods are not available yet.";
    return false;
}
