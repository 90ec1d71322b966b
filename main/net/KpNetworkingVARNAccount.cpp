// Account-service operations of the order-server client.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>

namespace {

bool refuse(const char* operation)
{
    qWarning() << "KpNetworkingVARN::" << operation << "--- WARNING: the account service is not available.";
    return false;
}

} // namespace

// TODO(main/net): the account-service client is not built yet; its operations refuse.
void KpNetworkingVARN::fillErrorTokens() {}

bool KpNetworkingVARN::checkExistingLogin(QString, QString, KpCustomer*)
{
    return refuse("checkExistingLogin"); // TODO(main/net)
}

bool KpNetworkingVARN::checkNewLogin(KpCustomer*)
{
    return refuse("checkNewLogin"); // TODO(main/net)
}

bool KpNetworkingVARN::changeExistingLogin(KpCustomer*)
{
    return refuse("changeExistingLogin"); // TODO(main/net)
}

bool KpNetworkingVARN::fillAddressListWithKnownAddresses(KpCustomer*,
                                                         QList<QPair<QString, QMap<QString, QVariant> > >&)
{
    return refuse("fillAddressListWithKnownAddresses"); // TODO(main/net)
}

bool KpNetworkingVARN::getSecurityQuestion(QString, QString*)
{
    return refuse("getSecurityQuestion"); // TODO(main/net)
}
