/*
 * Shows the file-system model through an identity proxy and adds rows that model does not have: a
 * library entry after the last child of the volumes folder, with the albums below it. The added
 * indexes are told apart by their internal pointer, the address of marker for the library entry
 * and library for an album. Structure and data methods look for these first and pass the rest to
 * the base class. Since the added rows have no source index, layout changes are handled here in
 * two steps, before and after the source model rearranges itself.
 */
#include "KpImageSourceModel.h"

#include "KpConfig.h"
#include "KpiPhoto.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QMimeData>

KpImageSourceModel::KpImageSourceModel(QObject* parent)
    : QIdentityProxyModel(parent)
    , fsModel(new QFileSystemModel(this))
    , library(KpiPhoto::instance())
{
    // The base class makes its signal connections in this call, so the two disconnects have to
    // come after it.
    setSourceModel(fsModel);
    // A layout change (a re-sort, a folder loaded) would drop the library's entries, which
    // have no counterpart in the file-system model: this model moves its persistent indexes
    // itself.
    disconnect(fsModel, SIGNAL(layoutAboutToBeChanged(QList<QPersistentModelIndex>,QAbstractItemModel::LayoutChangeHint)),
               this, nullptr);
    disconnect(fsModel, SIGNAL(layoutChanged(QList<QPersistentModelIndex>,QAbstractItemModel::LayoutChangeHint)), this,
               nullptr);
    connect(fsModel, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &KpImageSourceModel::sourceLayoutAboutToBeChanged);
    connect(fsModel, &QAbstractItemModel::layoutChanged, this, &KpImageSourceModel::sourceLayoutChanged);
    const QString volumes = KpConfig::volumesDirectory();
    // Without a library or a volumes folder volumesSource stays unset; isVolumes then matches
    // nothing and no entry is added.
    if (library && !volumes.isEmpty())
        volumesSource = fsModel->index(volumes);
}

KpImageSourceModel::~KpImageSourceModel() = default;

namespace {
// Gives files an empty icon and type, which spares the platform lookup for them; folders, and
// links to folders, get the usual ones.
class FolderIconProvider : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        return info.isDir() ? QAbstractFileIconProvider::icon(info) : QIcon();
    }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QAbstractFileIconProvider::type(info) : QString();
    }
};
} // namespace

// One provider serves all callers. It is created at the first call and never deleted, so it
// outlives the models that use it.
QAbstractFileIconProvider* KpImageSourceModel::folderIconProvider()
{
    // The file-system model's reader thread uses it while the model lives.
    static FolderIconProvider* const provider = new FolderIconProvider;
    return provider;
}

QString KpImageSourceModel::filePath(const QModelIndex& index) const
{
    // The added entries have no path, and an index of another model must not reach mapToSource, so
    // both give an empty string.
    if (!index.isValid() || index.model() != this || isOwn(index))
        return QString();
    return fsModel->filePath(mapToSource(index));
}

QModelIndex KpImageSourceModel::index(const QString& path, int column) const
{
    return mapFromSource(fsModel->index(path, column));
}

QModelIndex KpImageSourceModel::systemAlbumIndex() const
{
    if (!library)
        return QModelIndex();
    const QModelIndex volumes = volumesIndex();
    // The row follows the real entries: with three volumes in rows 0 to 2 the library entry is row
    // 3, and it moves to 4 when a fourth appears. Only the address of marker matters, as a tag.
    return volumes.isValid() ? createIndex(ownRows(volumes), 0, const_cast<char*>(&marker))
                             : QModelIndex();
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
    // Qt's option is the negative one, hence the reversal here and in resolveSymlinks.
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

// ---- layout changes of the file-system model ---------------------------------------------------

namespace {

QList<QPersistentModelIndex> mappedParents(const KpImageSourceModel* model,
                                           const QList<QPersistentModelIndex>& sourceParents)
{
    QList<QPersistentModelIndex> parents;
    parents.reserve(sourceParents.size());
    // An invalid parent means the top level and is passed on as such. An empty list stays empty,
    // which tells receivers that the whole model may change.
    for (const QPersistentModelIndex& parent : sourceParents)
        parents << (parent.isValid() ? QPersistentModelIndex(model->mapFromSource(parent)) : QPersistentModelIndex());
    return parents;
}

} // namespace

void KpImageSourceModel::sourceLayoutAboutToBeChanged(const QList<QPersistentModelIndex>& sourceParents,
                                                      QAbstractItemModel::LayoutChangeHint hint)
{
    // Sent before the indexes are collected, because receivers may create persistent indexes in
    // answer to it, and those have to be moved too.
    emit layoutAboutToBeChanged(mappedParents(this, sourceParents), hint);
    layoutProxyIndexes.clear();
    layoutSourceIndexes.clear();
    for (const QModelIndex& index : persistentIndexList()) {
        // The two lists run in parallel. The proxy index keeps the old position, while the
        // persistent source index follows its entry through the change, so sourceLayoutChanged can
        // pair old with new.
        layoutProxyIndexes << index;
        layoutSourceIndexes << QPersistentModelIndex(mapToSource(index)); // invalid for the library's
    }
}

void KpImageSourceModel::sourceLayoutChanged(const QList<QPersistentModelIndex>& sourceParents,
                                             QAbstractItemModel::LayoutChangeHint hint)
{
    for (qsizetype i = 0; i < layoutProxyIndexes.size(); ++i) {
        const QModelIndex from = layoutProxyIndexes.at(i);
        QModelIndex to;
        if (isAlbumEntry(from)) {
            continue; // an album keeps its row below the library entry
        } else if (isLibraryEntry(from)) {
            // Still the row after the volumes folder's own entries.
            const QModelIndex volumes = volumesIndex();
            // If the volumes folder is gone, the target stays invalid and the persistent index
            // becomes invalid with it.
            if (volumes.isValid())
                to = createIndex(ownRows(volumes), from.column(), const_cast<char*>(&marker));
        } else {
            to = mapFromSource(layoutSourceIndexes.at(i));
        }
        if (to != from)
            changePersistentIndex(from, to);
    }
    // Emptied so that the source model need not keep these persistent indexes up to date any
    // longer.
    layoutProxyIndexes.clear();
    layoutSourceIndexes.clear();
    // Sent last, since receivers read their persistent indexes as soon as it arrives.
    emit layoutChanged(mappedParents(this, sourceParents), hint);
}

// ---- the library's entries -------------------------------------------------------------------

bool KpImageSourceModel::isLibraryEntry(const QModelIndex& index) const
{
    // The model is compared before the pointer, because an internal pointer has a meaning only
    // within its own model.
    return library && index.isValid() && index.model() == this && index.internalPointer() == &marker;
}

bool KpImageSourceModel::isAlbumEntry(const QModelIndex& index) const
{
    // Albums all carry the same pointer; the row alone says which one is meant.
    return library && index.isValid() && index.model() == this && index.internalPointer() == library;
}

QModelIndex KpImageSourceModel::volumesIndex() const
{
    // Mapped afresh at each call, so that the result does not depend on an earlier row of the
    // folder.
    return volumesSource.isValid() ? mapFromSource(volumesSource) : QModelIndex();
}

bool KpImageSourceModel::isVolumes(const QModelIndex& index) const
{
    return library && index.isValid() && !isOwn(index) && index.column() == 0 &&
           index == volumesIndex();
}

int KpImageSourceModel::ownRows(const QModelIndex& parent) const
{
    // Counts the file-system entries alone. The base class is named on purpose: rowCount of this
    // class adds the library entry, and calls this method to do so.
    return QIdentityProxyModel::rowCount(parent);
}

QModelIndex KpImageSourceModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // The base class hands the internal pointer on to the source model, which would take marker or
    // library for one of its own nodes.
    if (isOwn(proxyIndex))
        return QModelIndex();
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

bool KpImageSourceModel::isDir(const QModelIndex& index) const
{
    if (isOwn(index))
        return true;
    return fsModel->isDir(mapToSource(index));
}

QModelIndex KpImageSourceModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    // Columns beyond the first are allowed here, so that a row of the view is complete; children
    // hang on column 0 alone, as rowCount shows.
    if (isLibraryEntry(parent))
        return row < library->albums().size() ? createIndex(row, column, library) : QModelIndex();
    if (isAlbumEntry(parent))
        return QModelIndex();
    // The row just past the real entries: with three volumes, row 3 is the library entry, and rows
    // below 3 go to the base class.
    if (isVolumes(parent) && row == ownRows(parent))
        return createIndex(row, column, const_cast<char*>(&marker));
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex KpImageSourceModel::parent(const QModelIndex& child) const
{
    // Has to mirror index(): an album leads to the library entry and that to the volumes folder,
    // or views lose their way up the tree.
    if (isLibraryEntry(child))
        return volumesIndex();
    if (isAlbumEntry(child))
        return systemAlbumIndex();
    return QIdentityProxyModel::parent(child);
}

QModelIndex KpImageSourceModel::sibling(int row, int column, const QModelIndex& idx) const
{
    if (isOwn(idx))
        return index(row, column, parent(idx));
    // A volume's sibling can be the library entry. The base class would ask the source model,
    // which does not know that row.
    if (isVolumes(parent(idx)))
        return index(row, column, parent(idx));
    return QIdentityProxyModel::sibling(row, column, idx);
}

int KpImageSourceModel::rowCount(const QModelIndex& parent) const
{
    if (isLibraryEntry(parent))
        return parent.column() == 0 ? int(library->albums().size()) : 0;
    if (isAlbumEntry(parent))
        return 0;
    if (isVolumes(parent))
        return ownRows(parent) + 1;
    return QIdentityProxyModel::rowCount(parent);
}

int KpImageSourceModel::columnCount(const QModelIndex& parent) const
{
    // The same columns as the file-system model, so that the added rows line up with the folders.
    if (isOwn(parent))
        return fsModel->columnCount();
    return QIdentityProxyModel::columnCount(parent);
}

bool KpImageSourceModel::hasChildren(const QModelIndex& parent) const
{
    if (isLibraryEntry(parent))
        return parent.column() == 0 && !library->albums().isEmpty();
    if (isAlbumEntry(parent))
        return false;
    if (isVolumes(parent))
        return true;
    return QIdentityProxyModel::hasChildren(parent);
}

Qt::ItemFlags KpImageSourceModel::flags(const QModelIndex& index) const
{
    // No drag flag, as there is no file behind these entries.
    if (isOwn(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

QMimeData* KpImageSourceModel::mimeData(const QModelIndexList& indexes) const
{
    QModelIndexList folders;
    for (const QModelIndex& index : indexes) {
        if (!isOwn(index))
            folders << index;
    }
    // In a mixed selection the added entries are dropped and the folders remain. With none left
    // there is no drag data at all.
    return folders.isEmpty() ? nullptr : QIdentityProxyModel::mimeData(folders);
}

bool KpImageSourceModel::canFetchMore(const QModelIndex& parent) const
{
    // An added entry maps to the invalid source index, which stands for the root, so passing it on
    // would ask about the root instead. The albums need no fetching in steps.
    return !isOwn(parent) && QIdentityProxyModel::canFetchMore(parent);
}

void KpImageSourceModel::fetchMore(const QModelIndex& parent)
{
    if (!isOwn(parent))
        QIdentityProxyModel::fetchMore(parent);
}

QVariant KpImageSourceModel::data(const QModelIndex& index, int role) const
{
    if (isLibraryEntry(index)) {
        if (index.column() != 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return QStringLiteral("iPhoto");
        if (role == Qt::DecorationRole)
            return library->icon();
        // Callers asking for the path get an empty string, as from filePath, and no invalid value.
        return role == PathRole ? QVariant(QString()) : QVariant();
    }
    if (isAlbumEntry(index)) {
        if (index.column() != 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return library->albumNames().value(index.row());
        if (role == Qt::DecorationRole)
            return library->iconForAlbum(index.row());
        return role == PathRole ? QVariant(QString()) : QVariant();
    }
    if (role == PathRole)
        return filePath(index);
    return QIdentityProxyModel::data(index, role);
}
