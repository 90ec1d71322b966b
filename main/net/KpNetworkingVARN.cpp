#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>

KpNetworkingVARN::KpNetworkingVARN() = default;
KpNetworkingVARN::~KpNetworkingVARN() = default;

bool KpNetworkingVARN::closeSession()
{
    // TODO(main/net): close the order-server session.
    qWarning() << "KpNetworkingVARN::closeSession --- WARNING: no order-server client available.";
    return false;
}
