#include "KpAlbumDir.h"

KpAlbumDir::KpAlbumDir(const QString& directory, QObject* parent)
    : KpAlbumAbstract(parent)
    , dir(directory)
{
}
