#ifndef KPIMAGESOURCEMODEL_H
#define KPIMAGESOURCEMODEL_H

#include <QDir>
#include <QIdentityProxyModel>

class QFileSystemModel;

// The folder model of picture sources: the folders of the file system (through the
// toolkit's file-system model, which it owns) plus the entries it answers for itself
// (the picture-library albums, when there is a library).
class KpImageSourceModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    enum { PathRole = 33 };

    explicit KpImageSourceModel(QObject* parent = nullptr);
    ~KpImageSourceModel() override;

    // The folder path of an index; empty for an entry that is no folder.
    QString filePath(const QModelIndex& index) const;
    using QIdentityProxyModel::index;
    QModelIndex index(const QString& path, int column = 0) const;
    // The entry of the picture-library albums; invalid when there is no library.
    QModelIndex systemAlbumIndex() const;

    void setFilter(QDir::Filters filters);
    void setLazyChildCount(bool lazy);
    void setResolveSymlinks(bool resolve);
    bool resolveSymlinks() const;
    // Starts watching the folder and answers its index.
    QModelIndex setRootPath(const QString& path);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QFileSystemModel* fileSystemModel() const { return fsModel; }

private:
    QFileSystemModel* fsModel;
    bool lazy = true;
};

#endif
