#include "KpNetworking.h"

#include <QtCore/QDebug>

// TODO(main/net): the order-server client overrides these; the base refuses.

KpNetworking::KpNetworking() : QObject(nullptr) {}
KpNetworking::~KpNetworking() = default;

bool KpNetworking::getShipmentCost(KpOrder*, int*, double*, QString*)
{
    return false;
}

bool KpNetworking::getRebateCost(KpOrder*, int*, double*, QString*, int*)
{
    return false;
}

bool KpNetworking::requestSessionID(KpOrder*)
{
    return false;
}

bool KpNetworking::errorOccured()
{
    return true;
}

QString KpNetworking::getErrorString()
{
    return QString();
}

bool KpNetworking::updateProductList()
{
    qWarning() << "KpNetworking::updateProductList --- WARNING: no order-server client available.";
    return false;
}

bool KpNetworking::updateCountryList() { return false; }
bool KpNetworking::updateStoreList() { return false; }
bool KpNetworking::updateCreditCardList() { return false; }
bool KpNetworking::updateDeliveryMethods() { return false; }
bool KpNetworking::updateGroupSetList() { return false; }

void KpNetworking::clearError() {}
