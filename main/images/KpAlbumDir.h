#ifndef KPALBUMDIR_H
#define KPALBUMDIR_H

#include "KpAlbumFiles.h"

// The picture files of one folder of the file system.  Nothing is written, and a folder album
// never deletes files.
class KpAlbumDir : public KpAlbumFiles
{
    Q_OBJECT
public:
    explicit KpAlbumDir(const QString& directory, QObject* parent = nullptr);
    ~KpAlbumDir() override;

    QString directory() const { return myDirectory; }

    // Shows the picture files of a folder (sorted by name without regard to case) and keeps
    // the folder as the last folder of the user settings.
    virtual void loadDirectory(const QString& directory);
    // Only logs: a folder album never deletes files.
    virtual void deleteImages(const QStringList& names);
    using KpAlbumFiles::deleteImages;

    KpImagePtr createKpImage(const QString& path) override;
    bool canAddImages() override;

private:
    QString myDirectory;
};

#endif // KPALBUMDIR_H
