#include "KpAlbumDir.h"

#include "KpConfig.h"
#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>

KpAlbumDir::KpAlbumDir(const QString& directory, QObject* parent)
    : KpAlbumFiles(QStringList(), parent)
{
    loadDirectory(directory);
}

KpAlbumDir::~KpAlbumDir()
{
    stopJob(false);
}

void KpAlbumDir::loadDirectory(const QString& directory)
{
    // The running job reads the folder name on pool threads: stop it before it changes.
    clearImages();
    myDirectory = directory;
    // No folder (the picture library's own entry in the folder tree names none): nothing is
    // listed, and the folder remembered for the next start stays; an empty name would
    // otherwise stand for the folder the program was started from.
    if (directory.isEmpty())
        return;
    const QStringList filters =
        KpImageLoader::supportedImageFormats().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QDir folder(directory);
    const QStringList entries = folder.entryList(
        filters, QDir::Files | QDir::Dirs | QDir::Drives, QDir::Name | QDir::IgnoreCase);
    addImages(entries);
    KpConfig::instance()->setLastDirectory(directory);
}

void KpAlbumDir::deleteImages(const QStringList&)
{
    qDebug() << "KpAlbumDir::deleteImages should not be called";
}

KpImagePtr KpAlbumDir::createKpImage(const QString& path)
{
    return KpImage::newImage(myDirectory, path);
}

bool KpAlbumDir::canAddImages()
{
    return false;
}
