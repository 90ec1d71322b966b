#ifndef KPCOREAPI_H
#define KPCOREAPI_H

// The core-API server through which another program drives the product editor.
// TODO(main/coreapi): the server is not built yet (its folder is not part of the core library
// until its SOAP binding exists). serve() refuses, so server mode cannot start.

#include <QtCore/QObject>

class KpCoreAPI : public QObject
{
    Q_OBJECT
public:
    static KpCoreAPI* instance();
    // Serves the core API on the port (loopback only); false when it cannot listen.
    bool serve(int port);

private:
    KpCoreAPI();
};

#endif // KPCOREAPI_H
