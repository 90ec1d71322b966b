#include "KpAlbumFiles.h"

KpAlbumFiles::KpAlbumFiles(const QStringList& paths, QObject* parent)
    : KpAlbumAbstract(parent)
{
    if (!paths.isEmpty())
        albumName = paths.first();
}
