#include "KpImageSourceModel.h"

#include <QFileSystemModel>

KpImageSourceModel::KpImageSourceModel(QObject* parent)
    : QIdentityProxyModel(parent)
    , fsModel(new QFileSystemModel(this))
{
    setSourceModel(fsModel);
}

KpImageSourceModel::~KpImageSourceModel() = default;

QString KpImageSourceModel::filePath(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return QString();
    return fsModel->filePath(mapToSource(index));
}

QModelIndex KpImageSourceModel::index(const QString& path, int column) const
{
    return mapFromSource(fsModel->index(path, column));
}

QModelIndex KpImageSourceModel::systemAlbumIndex() const
{
    // TODO(main/images): the synthetic entry of the picture-library albums once the library
    // reader exists; there is no library on this platform yet.
    return QModelIndex();
}

void KpImageSourceModel::setFilter(QDir::Filters filters)
{
    fsModel->setFilter(filters);
}

void KpImageSourceModel::setLazyChildCount(bool on)
{
    // The file-system model counts children only when a folder is expanded.
    lazy = on;
}

void KpImageSourceModel::setResolveSymlinks(bool resolve)
{
    fsModel->setOption(QFileSystemModel::DontResolveSymlinks, !resolve);
}

bool KpImageSourceModel::resolveSymlinks() const
{
    return !fsModel->testOption(QFileSystemModel::DontResolveSymlinks);
}

QModelIndex KpImageSourceModel::setRootPath(const QString& path)
{
    return mapFromSource(fsModel->setRootPath(path));
}

QVariant KpImageSourceModel::data(const QModelIndex& index, int role) const
{
    if (role == PathRole)
        return filePath(index);
    return QIdentityProxyModel::data(index, role);
}
