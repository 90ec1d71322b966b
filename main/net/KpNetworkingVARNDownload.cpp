// Master-data, resource and plug-in downloads of the order-server client.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>

// TODO(main/net): the downloads are not built yet; they refuse.

bool KpNetworkingVARN::updateProductList()
{
    qWarning() << "KpNetworkingVARN::updateProductList --- WARNING: master-data download not available.";
    return false; // TODO(main/net)
}

bool KpNetworkingVARN::updateResources(QStringList*)
{
    qWarning() << "KpNetworkingVARN::updateResources --- WARNING: resource download not available.";
    return false; // TODO(main/net)
}

bool KpNetworkingVARN::missingImages(QStringList&)
{
    qWarning() << "KpNetworkingVARN::missingImages --- WARNING: resource check not available.";
    return false; // TODO(main/net)
}

bool KpNetworkingVARN::downloadPlugin(const QString&, int, const QString&)
{
    qWarning() << "KpNetworkingVARN::downloadPlugin --- WARNING: plug-in download not available.";
    return false; // TODO(main/net)
}
