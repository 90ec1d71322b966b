#include "KpDeliveryMethods.h"

#include <QtCore/QDebug>

KpDeliveryMethods* KpDeliveryMethods::instance()
{
    static KpDeliveryMethods methods;
    return &methods;
}

bool KpDeliveryMethods::hasThisReceive(const QString& receive, const QString&) const
{
    // TODO(main/catalogue): read the delivery methods of the master data.
    qWarning().noquote() << "KpDeliveryMethods::hasThisReceive --- WARNING: delivery methods are"
                            " not available; no way of receiving" << receive;
    return false;
}

bool KpDeliveryMethods::hasMoreThanOnePayment(const QString& type) const
{
    return type != QLatin1String("CD");
}
