/*
 * Collects picture paths, handed over directly or read from a text file, and passes them to
 * addImages; createKpImage turns one path into a picture. The item model lets pictures be dragged
 * out but takes no drops.
 */
#include "KpAlbumFiles.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

KpAlbumFiles::KpAlbumFiles()
    : KpAlbumAbstract(QString())
{
}

// first() needs a non-empty list, so an empty one, as KpAlbumDir passes, gives an empty name.
KpAlbumFiles::KpAlbumFiles(const QStringList& paths, QObject* parent)
    : KpAlbumAbstract(paths.isEmpty() ? QString() : paths.first(), parent)
{
    addImages(paths);
}

KpAlbumFiles::~KpAlbumFiles()
{
    // The pool must not call createKpImage on a half-destroyed album.
    stopJob(false);
}

bool KpAlbumFiles::addImagesFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    QStringList lines;
    // A blank line is not skipped; it reaches addImages as an empty string.
    while (!stream.atEnd())
        lines << stream.readLine().trimmed();
    file.close();
    addImages(lines);
    return true;
}

KpImagePtr KpAlbumFiles::createKpImage(const QString& path)
{
    return KpImage::newImage(QString(), path);
}

QString KpAlbumFiles::albumLoaded()
{
    return name();
}

Qt::ItemFlags KpAlbumFiles::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

Qt::DropActions KpAlbumFiles::supportedDropActions() const
{
    return Qt::IgnoreAction;
}

bool KpAlbumFiles::dropMimeData(const QMimeData*, Qt::DropAction action, int, int,
                                const QModelIndex&)
{
    return action == Qt::IgnoreAction;
}
