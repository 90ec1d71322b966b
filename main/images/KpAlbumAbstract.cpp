#include "KpAlbumAbstract.h"

#include <QDebug>

KpAlbumAbstract::KpAlbumAbstract(QObject* parent)
    : QAbstractListModel(parent)
{
}

KpAlbumAbstract::~KpAlbumAbstract() = default;

int KpAlbumAbstract::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return 0;
}

QVariant KpAlbumAbstract::data(const QModelIndex&, int) const
{
    return QVariant();
}

bool KpAlbumAbstract::addImagesFromFile(const QString& fileName)
{
    qWarning() << "KpAlbumAbstract::addImagesFromFile --- WARNING: albums are not built yet:" << fileName;
    return false;
}

void KpAlbumAbstract::addImages(const QStringList& paths)
{
    qWarning() << "KpAlbumAbstract::addImages --- WARNING: albums are not built yet;" << paths.size()
               << "picture(s) not added.";
}

void KpAlbumAbstract::cancelAllFutures()
{
    // TODO(main/images): cancel the map-reduce jobs of all albums. No album runs one yet.
}

void KpAlbumAbstract::setUsageQuantity(const QStringList&, const QString&)
{
    qWarning("KpAlbumAbstract::setUsageQuantity --- WARNING: usage counts are not kept in this "
             "build.");
}

void KpAlbumAbstract::modifyUsageQuantity(const QStringList&, const QStringList&)
{
    qWarning("KpAlbumAbstract::modifyUsageQuantity --- WARNING: usage counts are not kept in this "
             "build.");
}
