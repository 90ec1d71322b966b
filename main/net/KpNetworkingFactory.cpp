#include "KpNetworkingFactory.h"

#include "KpNetworkingVARN.h"

KpNetworkingFactory::~KpNetworkingFactory() = default;

KpNetworking* KpNetworkingFactory::createNetworking()
{
    return new KpNetworkingVARN;
}
