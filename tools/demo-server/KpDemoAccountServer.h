#ifndef KPDEMOACCOUNTSERVER_H
#define KPDEMOACCOUNTSERVER_H

struct soap;
struct Namespace;

// The demo lab's account service, served by the demo order server program on its own port:
// the operations of the account-service definition (sile::zeffsile__<operation>) work on the
// customer accounts of KpDemoOrderServer, so an account registered here authorises an
// order-server session.  Error tokens and proposed addresses can be scripted through the
// server's scenario file.
class KpDemoAccountServer
{
public:
    // One namespace table with the prefixes of both services.
    static struct Namespace *namespaces();

    // Serves the requests of one accepted connection, each handed to the order-server or the
    // account-service skeleton by its operation element.
    static int serve(struct soap *soap);
};

#endif // KPDEMOACCOUNTSERVER_H
