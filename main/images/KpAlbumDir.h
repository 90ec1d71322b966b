#ifndef KPALBUMDIR_H
#define KPALBUMDIR_H

#include "KpAlbumAbstract.h"

// The picture files of one folder.
// TODO(main/images): the folder album is not built yet.
class KpAlbumDir : public KpAlbumAbstract
{
    Q_OBJECT
public:
    explicit KpAlbumDir(const QString& directory, QObject* parent = nullptr);
    QString directory() const { return dir; }

private:
    QString dir;
};

#endif
