#ifndef KPALBUMFILES_H
#define KPALBUMFILES_H

#include "KpAlbumAbstract.h"

// A list of picture files (dropped files, a text file of paths given at start, an album of the
// picture library).  Nothing is written; its pictures are not copied into the store.
class KpAlbumFiles : public KpAlbumAbstract
{
    Q_OBJECT
public:
    KpAlbumFiles();
    // The name is the first path; the paths are added on the thread pool.
    explicit KpAlbumFiles(const QStringList& paths, QObject* parent = nullptr);
    ~KpAlbumFiles() override;

    // Adds the pictures listed in a text file, one path a line (trimmed); nothing happens when
    // the file cannot be opened.  False in that case.
    bool addImagesFromFile(const QString& fileName);

    KpImagePtr createKpImage(const QString& path) override;
    QString albumLoaded() override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
};

#endif // KPALBUMFILES_H
