#ifndef KPIMAGESOURCEMODEL_H
#define KPIMAGESOURCEMODEL_H

#include <QDir>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>

class QAbstractFileIconProvider;
class QFileSystemModel;
class QMimeData;
class KpiPhoto;

// The folder model of picture sources: the folders of the file system (through the
// toolkit's file-system model, which it owns) plus the entries it answers for itself when
// there is an iPhoto library: one entry "iPhoto" after the own entries of the volumes folder
// (KpConfig::volumesDirectory(), found by its index), with one entry per album below it.
// These entries have no file path, count as folders, and never reach the file-system model.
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

    // True for folders and for the library's entries.
    bool isDir(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;

    QFileSystemModel* fileSystemModel() const { return fsModel; }
    // An icon provider for a model that shows folders only: folders get their usual icon and
    // type, files (never shown there) none, which spares looking up the kind of every file of
    // each folder read. Shared by the whole program; never deleted.
    static QAbstractFileIconProvider* folderIconProvider();

private slots:
    void sourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex>& sourceParents,
                                      QAbstractItemModel::LayoutChangeHint hint);
    void sourceLayoutChanged(const QList<QPersistentModelIndex>& sourceParents,
                             QAbstractItemModel::LayoutChangeHint hint);

private:
    bool isLibraryEntry(const QModelIndex& index) const;
    bool isAlbumEntry(const QModelIndex& index) const;
    bool isOwn(const QModelIndex& index) const { return isLibraryEntry(index) || isAlbumEntry(index); }
    // The volumes folder in this model, and whether the index is it.
    QModelIndex volumesIndex() const;
    bool isVolumes(const QModelIndex& index) const;
    int ownRows(const QModelIndex& parent) const;

    QFileSystemModel* fsModel;
    bool lazy = true;
    KpiPhoto* library;
    // The volumes folder in the file-system model, found once: looking a path up may add
    // entries to that model, which must not happen while it reports a change.
    QPersistentModelIndex volumesSource;
    // Its address tags the "iPhoto" entry.
    char marker = 0;
    // Persistent indexes across a layout change of the file-system model: the proxy's own and,
    // for folders, the file-system model's; the library's entries have none there.
    QModelIndexList layoutProxyIndexes;
    QList<QPersistentModelIndex> layoutSourceIndexes;
};

#endif
