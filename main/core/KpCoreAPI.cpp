#include "KpCoreAPI.h"

#include <QtCore/QDebug>

KpCoreAPI::KpCoreAPI() : QObject(nullptr) {}

KpCoreAPI* KpCoreAPI::instance()
{
    static KpCoreAPI* server = new KpCoreAPI();
    return server;
}

bool KpCoreAPI::serve(int port)
{
    qWarning().noquote() << QStringLiteral("KpCoreAPI::serve --- WARNING: the core-API server is "
                                           "not available in this build (port %1).").arg(port);
    return false;
}
