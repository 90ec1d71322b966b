#ifndef KPALBUM_H
#define KPALBUM_H

#include "KpAlbumAbstract.h"

// A user album, stored as a text file in the album folder of the data root.
// TODO(main/images): user albums are not built yet.
class KpAlbum : public KpAlbumAbstract
{
    Q_OBJECT
public:
    // Deletes the user-album file of that name; true when a file was removed.
    static bool remove(QString& name);
    // The names of all user albums.
    static QStringList getAlbums();
};

#endif
