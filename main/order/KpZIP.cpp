#include "KpZIP.h"

#include <QtCore/QDebug>

bool KpZIP::unzip(const QString& zipFile, const QString&)
{
    qWarning().noquote() << QStringLiteral("KpZIP::unzip --- WARNING: unpacking '%1' is not "
                                           "available in this build.").arg(zipFile);
    return false;
}
