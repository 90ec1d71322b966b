#ifndef KPALBUMFILES_H
#define KPALBUMFILES_H

#include "KpAlbumAbstract.h"

// A list of picture files.
// TODO(main/images): the file-list album is not built yet.
class KpAlbumFiles : public KpAlbumAbstract
{
    Q_OBJECT
public:
    explicit KpAlbumFiles(const QStringList& paths = QStringList(), QObject* parent = nullptr);
};

#endif
