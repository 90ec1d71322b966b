#ifndef KPNETWORKINGVARN_H
#define KPNETWORKINGVARN_H

// The client of the lab's order server.
// TODO(main/net): the client is not built yet; it answers every request as the networking
// interface's base does, and closing a session fails.

#include "KpNetworking.h"

class KpNetworkingVARN : public KpNetworking
{
    Q_OBJECT

public:
    KpNetworkingVARN();
    ~KpNetworkingVARN() override;

    // Closes the order-server session; true on success.
    virtual bool closeSession();
};

#endif // KPNETWORKINGVARN_H
