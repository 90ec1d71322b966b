#include "KpAlbum.h"

#include <QDebug>

bool KpAlbum::remove(QString& name)
{
    qWarning() << "KpAlbum::remove --- WARNING: user albums are not built yet; album not removed:" << name;
    return false;
}

QStringList KpAlbum::getAlbums()
{
    return QStringList();
}
