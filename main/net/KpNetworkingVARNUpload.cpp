// Picture upload of the order-server client.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>

// TODO(main/net): the upload is not built yet; it refuses.

bool KpNetworkingVARN::transmitOrder(KpOrder*)
{
    return !errorOccured();
}

bool KpNetworkingVARN::uploadAllPictures(KpNetThread*, KpOrder*)
{
    qWarning() << "KpNetworkingVARN::uploadAllPictures --- WARNING: upload not available.";
    return false;
}

bool KpNetworkingVARN::uploadOnePicture(KpOrder*, QString, QString)
{
    qWarning() << "KpNetworkingVARN::uploadOnePicture --- WARNING: upload not available.";
    return false;
}
