#ifndef KPNETWORKINGFACTORY_H
#define KPNETWORKINGFACTORY_H

class KpNetworking;

// Makes the networking object: callers make a factory on the stack, call createNetworking
// once and own (delete) what it answers.
class KpNetworkingFactory
{
public:
    virtual ~KpNetworkingFactory();
    // A new order-server client without parent.
    virtual KpNetworking* createNetworking();
};

#endif // KPNETWORKINGFACTORY_H
