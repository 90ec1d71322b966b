// Order operations of the order-server client.
#include "KpNetworkingVARN.h"

#include <QtCore/QDebug>

// TODO(main/net): the order operations are not built yet; they refuse.

namespace {

bool refuse(const char* operation)
{
    qWarning() << "KpNetworkingVARN::" << operation << "--- WARNING: order operation not available.";
    return false;
}

} // namespace

bool KpNetworkingVARN::authorizePayment(KpOrder*, QString&, QString&) { return refuse("authorizePayment"); }
bool KpNetworkingVARN::verifyPrice(KpOrder*) { return refuse("verifyPrice"); }
bool KpNetworkingVARN::verifyVoucher(KpOrder*) { return refuse("verifyVoucher"); }
bool KpNetworkingVARN::getOrderInvoice(KpOrder*) { return refuse("getOrderInvoice"); }
bool KpNetworkingVARN::getShipmentCost(KpOrder*, int*, double*, QString*) { return refuse("getShipmentCost"); }
bool KpNetworkingVARN::getRebateCost(KpOrder*, int*, double*, QString*, int*) { return refuse("getRebateCost"); }

KpNetworking::NetworkSuccess KpNetworkingVARN::verifyOrder(KpOrder*, int)
{
    refuse("verifyOrder");
    return NoAnswer;
}

void KpNetworkingVARN::removeOrderSessionIDs(KpOrder*)
{
    myOrderID.clear();
}

bool KpNetworkingVARN::prepareReorder(const QString&) { return refuse("prepareReorder"); }
void KpNetworkingVARN::finishReorder() {}
bool KpNetworkingVARN::getOrderInvoice(const QString&, QString&) { return refuse("getOrderInvoice"); }
bool KpNetworkingVARN::fillModelWithOrderHistory(QStandardItemModel&) { return refuse("fillModelWithOrderHistory"); }
bool KpNetworkingVARN::fillModelWithOrderHistoryUsingGivenUrls(QStandardItemModel&)
{
    return refuse("fillModelWithOrderHistoryUsingGivenUrls");
}
bool KpNetworkingVARN::requestOrderIDIfNeeded(KpOrder*) { return refuse("requestOrderIDIfNeeded"); }
bool KpNetworkingVARN::getCurrentOpenOrder(KpOrder*) { return refuse("getCurrentOpenOrder"); }
