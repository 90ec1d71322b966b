/*
 * Shows one album at a time as a grid of thumbnails and turns clicks, drops and slots into calls
 * on that album. Whatever the source, a named album, a folder, a library row or a list of paths,
 * it ends in setModel, which wires up the new album, hands it to the list view and then lets the
 * former one go. Adding and deleting pictures is passed on to the album, and the full-screen
 * display is opened on it. A progress bar and a copy-all button can be attached from outside and
 * follow the album's loading signals.
 */
#include "KpImageIconView.h"

#include "KpAlbum.h"
#include "KpAlbumAbstract.h"
#include "KpAlbumDir.h"
#include "KpAlbumFiles.h"
#include "KpImage.h"
#include "KpImageDisplay.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpiPhoto.h"

#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>

namespace {
// The format a drag carries store names under, as UTF-8 text with blanks between the names;
// acceptedStoreNames is its reader here.
const char* const dragFormat = "KpImageDrag";
}

KpImageIconView::KpImageIconView(QWidget* parent, bool dropTarget)
    : QListView(parent)
    , isDropTarget(dropTarget)
{
    // Without a factory the size stays 0, and the list view keeps its own default icon size.
    myIconSize = myFactory ? myFactory->thumbWidthTotal() : 0;
    setViewMode(QListView::IconMode);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setMovement(QListView::Free);
    setResizeMode(QListView::Adjust);
    if (myIconSize > 0)
        setIconSize(QSize(myIconSize, myIconSize));
    // These calls have to follow setMovement: Free movement switches dragging and dropping on by
    // itself, and would undo the choice made here.
    if (isDropTarget) {
        setDragEnabled(false);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
    } else {
        setDragEnabled(true);
        setDropIndicatorShown(false);
        setDragDropMode(QAbstractItemView::DragOnly);
        setDragDropOverwriteMode(false);
    }
}

KpImageIconView::~KpImageIconView()
{
    deleteModel();
}

// Null when nothing is shown, and also when the album was deleted elsewhere, since shownAlbum is a
// QPointer.
KpAlbumAbstract* KpImageIconView::album() const
{
    return shownAlbum.data();
}

void KpImageIconView::deleteModel()
{
    KpAlbumAbstract* old = shownAlbum.data();
    shownAlbum = nullptr;
    letGo(old);
}

// Ends the view's part in an album. The signals are cut first, so nothing the album sends while it
// goes reaches the view or the bar. The type decides the rest: a KpAlbum is shared and only gives
// back one hold, any other album belongs to the view and is deleted. An album given to setModel
// must therefore be on the heap and not be deleted by its maker.
void KpImageIconView::letGo(KpAlbumAbstract* old)
{
    if (!old)
        return;
    disconnect(old, nullptr, this, nullptr);
    if (progressBar)
        disconnect(old, nullptr, progressBar, nullptr);
    if (KpAlbum* user = qobject_cast<KpAlbum*>(old))
        KpAlbum::releaseAlbum(user);
    else
        delete old;
}

// Takes over the caller's hold on a KpAlbum, or the ownership of any other album. Null empties the
// view and reports an empty name.
void KpImageIconView::setModel(KpAlbumAbstract* album)
{
    if (album && album == shownAlbum.data())
        return;
    KpAlbumAbstract* old = shownAlbum.data();
    QItemSelectionModel* oldSelection = selectionModel();

    shownAlbum = album;
    if (album) {
        if (progressBar) {
            // The former album may still be loading; once it is let go its finished signal no
            // longer hides the bar. The bar has to be set before the album, as it is connected
            // only here.
            progressBar->hide();
            connect(album, &KpAlbumAbstract::started, progressBar, &QWidget::show);
            connect(album, &KpAlbumAbstract::finished, progressBar, &QWidget::hide);
            connect(album, &KpAlbumAbstract::progressRangeChanged, progressBar, &QProgressBar::setRange);
            connect(album, &KpAlbumAbstract::progressValueChanged, progressBar, &QProgressBar::setValue);
        }
        connect(album, &KpAlbumAbstract::started, this, &KpImageIconView::loadStart);
        connect(album, &KpAlbumAbstract::finished, this, &KpImageIconView::loadFinish);
    }
    QListView::setModel(album);
    // The view made a new selection model; the one of the album shown before goes.
    if (oldSelection && oldSelection != selectionModel())
        delete oldSelection;
    // Only now, after the list view has switched to the new model, may the old one be deleted.
    if (old != album)
        letGo(old);
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &KpImageIconView::checkSelection);
    emit albumChanged(album ? album->albumLoaded() : QString());
    checkSelection();
}

void KpImageIconView::setAlbum(const QString& name)
{
    KpAlbum* album = KpAlbum::retrieveAlbum(name);
    if (album == shownAlbum.data()) {
        // Shown already: the view keeps the one hold it has.
        KpAlbum::releaseAlbum(album);
        return;
    }
    setModel(album);
}

void KpImageIconView::setIconSizes(int size)
{
    myIconSize = size;
    setIconSize(QSize(size, size));
    // The cell is larger than the icon: size 100 gives cells of 105 x 125.
    setGridSize(QSize(size + 5, size + 25));
    viewport()->update();
}

void KpImageIconView::setDirectory(const QString& path)
{
    setModel(new KpAlbumDir(path));
}

void KpImageIconView::setDirectory(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    KpiPhoto* library = KpiPhoto::instance();
    // An index that carries the library's own address stands for one of its albums, named by the
    // row; any other index gives a folder path through role 33.
    if (library && index.internalPointer() == library) {
        setModel(new KpAlbumFiles(library->imagesForAlbum(index.row())));
        return;
    }
    setModel(new KpAlbumDir(index.data(33).toString()));
}

void KpImageIconView::KpselectAll()
{
    selectAll();
    setFocus();
}

void KpImageIconView::KpdeselectAll()
{
    clearSelection();
    setFocus();
}

void KpImageIconView::checkSelection()
{
    if (selectionModel())
        emit hasSelection(selectionModel()->hasSelection());
}

void KpImageIconView::showAsFullScreen(const QModelIndex& index)
{
    if (index.isValid())
        diaShow(index.row());
}

QStringList KpImageIconView::getSelectedItems() const
{
    QStringList names;
    if (!selectionModel())
        return names;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected) {
        if (index.isValid())
            names << index.data(KpAlbumAbstract::InternalNameRole).toString();
    }
    return names;
}

void KpImageIconView::deleteItem()
{
    KpAlbumAbstract* current = album();
    if (!current || !selectionModel() || !selectionModel()->hasSelection())
        return;
    const int answer = KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Question,
        KpTR::TRANSLATE(tr("Do you really want to remove the selected picture(s)?"),
                        tr("@Wollen Sie die ausgewählten Bilder wirklich entfernen?")),
        KpTR::TRANSLATE(tr("This action can not be undone."),
                        tr("@Diese Aktion kann nicht widerrufen werden.")),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer != QMessageBox::Ok)
        return;
    // The selection is read after the answer, so what is selected at that moment is deleted.
    current->deleteImages(selectionModel()->selectedIndexes());
}

// An album that takes no pictures is replaced, not extended: afterwards the view shows these paths
// alone.
void KpImageIconView::addFiles(const QStringList& paths)
{
    KpAlbumAbstract* current = album();
    if (current && current->canAddImages())
        current->addImages(paths);
    else
        setModel(new KpAlbumFiles(paths));
}

void KpImageIconView::addFiles(const QModelIndex& index)
{
    const QString name = index.data(KpAlbumAbstract::InternalNameRole).toString();
    if (!KpLumoraController::instance()->isOrderModeActive()) {
        emit addingFiles(QStringList(name));
        return;
    }
    if (index.isValid())
        KpOrder::instance()->addFiles(QStringList(name), false, nullptr);
}

// A hidden view ignores the call. An empty file list is put in first when no album is shown, so
// that album() is not null below.
void KpImageIconView::addItem(const QStringList& paths)
{
    if (!isVisible())
        return;
    if (!album())
        setModel(new KpAlbumFiles());
    album()->addImages(paths);
}

void KpImageIconView::diaShow(int row)
{
    KpAlbumAbstract* current = album();
    if (!current) {
        qDebug() << "KpImageIconView::diaShow <-- no album shown";
        return;
    }
    KpImageDisplay* display = new KpImageDisplay(nullptr, current);
    display->setObjectName(QStringLiteral("imagedisplay_iconview"));
    // No pointer to the display is kept here; it deletes itself when it is closed.
    display->setAttribute(Qt::WA_DeleteOnClose);
    // The row is chosen before the display is shown, so it opens on that picture.
    display->selectionChanged(row);
    display->showAsFullScreen(true);
}

void KpImageIconView::diaShow()
{
    diaShow(0);
}

void KpImageIconView::loadStart()
{
    if (copyAllButton)
        copyAllButton->setEnabled(false);
}

void KpImageIconView::loadFinish()
{
    if (copyAllButton)
        copyAllButton->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// drag and drop

bool KpImageIconView::acceptsDrag(const QDropEvent* e) const
{
    // A drag from another program has a null source, which differs from this view and so passes
    // the last test.
    return isDropTarget && e->mimeData() && e->mimeData()->hasUrls() && e->source() != this;
}

// The base class is not called: it would judge the drag by the formats the model names, not by
// acceptsDrag.
void KpImageIconView::dragEnterEvent(QDragEnterEvent* e)
{
    if (acceptsDrag(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

void KpImageIconView::dragMoveEvent(QDragMoveEvent* e)
{
    if (acceptsDrag(e))
        e->acceptProposedAction();
    else
        e->ignore();
}

QStringList KpImageIconView::acceptedStoreNames(const QMimeData* data, const QObject* source)
{
    if (!data || !data->hasFormat(QLatin1String(dragFormat)))
        return QStringList();
    // Only a thumbnail view of this program hands over store names.
    if (!qobject_cast<const KpImageIconView*>(source))
        return QStringList();
    const QStringList names = QString::fromUtf8(data->data(QLatin1String(dragFormat)))
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (!KpImage::isStoreName(name)) {
            qWarning() << "KpImageIconView::acceptedStoreNames --- WARNING: not a store name:" << name;
            // One wrong name rejects the whole list, so a drop is never taken half by name and
            // half by address.
            return QStringList();
        }
    }
    return names;
}

// Folders are collected apart and opened last: a drop of folder A and then file b gives b first,
// then the files in A. Addresses that are not local are passed over.
QStringList KpImageIconView::droppedPaths(const QMimeData* data)
{
    QStringList files;
    QStringList folders;
    if (!data)
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).isDir())
            folders << path;
        else
            files << path;
    }
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::NoSort);
        for (const QFileInfo& entry : entries)
            files << entry.absoluteFilePath();
    }
    return files;
}

// Store names win over file addresses, yet the drop must carry addresses in either case, or it is
// ignored.
void KpImageIconView::dropEvent(QDropEvent* e)
{
    KpAlbumAbstract* current = album();
    if (!current || !e->mimeData() || !e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    QStringList names = acceptedStoreNames(e->mimeData(), e->source());
    if (names.isEmpty())
        names = droppedPaths(e->mimeData());
    current->addImages(names);
    e->acceptProposedAction();
}

// The base class asks the model for the drag's data, so the store names have to come from the
// album, not from this view.
void KpImageIconView::startDrag(Qt::DropActions supportedActions)
{
    QListView::startDrag(supportedActions);
}
