#include "KpImageIconView.h"

#include "KpAlbumAbstract.h"

#include <QDebug>

KpImageIconView::KpImageIconView(QWidget* parent, bool dropTarget)
    : QListView(parent)
    , isDropTarget(dropTarget)
{
    setViewMode(QListView::IconMode);
}

void KpImageIconView::setModel(KpAlbumAbstract* album)
{
    // TODO(main/images): progress bar, loading signals and the previous model's release.
    if (album == shownAlbum)
        return;
    KpAlbumAbstract* old = shownAlbum;
    shownAlbum = album;
    QListView::setModel(album);
    delete old;
    emit albumChanged(album ? album->name() : QString());
}

void KpImageIconView::setAlbum(const QString& name)
{
    qWarning() << "KpImageIconView::setAlbum --- WARNING: user albums are not built yet:" << name;
}

void KpImageIconView::setIconSizes(int size)
{
    iconSize = size;
    setIconSize(QSize(size, size));
}

void KpImageIconView::setDirectory(const QString& path)
{
    qWarning() << "KpImageIconView::setDirectory --- WARNING: folder albums are not built yet:" << path;
}

void KpImageIconView::setDirectory(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    setDirectory(index.data(33).toString());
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

void KpImageIconView::deleteItem()
{
    qWarning() << "KpImageIconView::deleteItem --- WARNING: albums are not built yet.";
}

void KpImageIconView::addFiles(const QStringList& paths)
{
    qWarning() << "KpImageIconView::addFiles --- WARNING: albums are not built yet;" << paths.size()
               << "picture(s) not shown.";
}

void KpImageIconView::addFiles(const QModelIndex& index)
{
    Q_UNUSED(index);
    qWarning() << "KpImageIconView::addFiles --- WARNING: albums are not built yet.";
}

void KpImageIconView::addItem(const QStringList& paths)
{
    addFiles(paths);
}

void KpImageIconView::diaShow(int row)
{
    qWarning() << "KpImageIconView::diaShow --- WARNING: the slide show is not built yet; row" << row;
}

void KpImageIconView::diaShow()
{
    diaShow(0);
}
