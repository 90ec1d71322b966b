/*
 * Turns the mouse, tool-tip and drop events of the cart list into work for the delegate and the
 * cart. A press is remembered in viewport coordinates before the base class handles it; the click
 * slots convert it to content coordinates, in which the delegate tests its areas. A hit opens the
 * line's editor, which finds the same press again through lastClickPosition(). Drops bypass the
 * model interface and go to KpOrder directly.
 */
#include "KpOrderListView.h"

#include "KpImage.h"
#include "KpImageIconView.h"
#include "KpOrder.h"
#include "KpOrderListViewDelegate.h"

#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

KpOrderListView::KpOrderListView(QWidget* parent, const char* name)
    : QListView(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    setFrameStyle(0);
    // The delegate reports one fixed size for all lines, so Qt may measure a single item, and the
    // row arithmetic below relies on the same fact.
    setUniformItemSizes(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    myDelegate = new KpOrderListViewDelegate(this);
    setItemDelegate(myDelegate);

    connect(this, &QAbstractItemView::clicked, this, &KpOrderListView::indexClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &KpOrderListView::indexDoubleClicked);
}

QSize KpOrderListView::minimumSizeHint() const
{
    QSize size = QListView::minimumSizeHint();
    const int scrollBar =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    size.setWidth(qMax(size.width(), myDelegate->minimumLineWidth() + scrollBar + 2 * frameWidth()));
    return size;
}

void KpOrderListView::setOnline(bool online)
{
    myDelegate->setOnline(online);
    // The reset also closes open editor rows, which were built with the former online value.
    reset();
}

// ---------------------------------------------------------------------------------------------
// clicks

void KpOrderListView::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base class runs, because its handling may already open an editor that
    // reads this point.
    lastPress = event->position().toPoint();
    hasLastPress = true;
    QListView::mousePressEvent(event);
}

void KpOrderListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    lastPress = event->position().toPoint();
    hasLastPress = true;
    QListView::mouseDoubleClickEvent(event);
}

QPoint KpOrderListView::lastClickPosition() const
{
    if (hasLastPress)
        return lastPress;
    return viewport()->mapFromGlobal(QCursor::pos());
}

int KpOrderListView::scrollOffsetFor(const QModelIndex& index) const
{
    if (!index.isValid())
        return verticalScrollBar()->value() * myDelegate->height();
    return index.row() * myDelegate->height() - visualRect(index).top();
}

QPoint KpOrderListView::contentPoint(const QModelIndex& index, int* scrollOffset) const
{
    const int offset = scrollOffsetFor(index);
    if (scrollOffset)
        *scrollOffset = offset;
    const QPoint click = lastClickPosition();
    // Counts the click from the top of the first line: y 170 with an offset of 240 becomes 410,
    // which is 10 pixels into row 5 when lines are 80 high.
    return QPoint(click.x(), click.y() + offset);
}

void KpOrderListView::indexClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    int offset = 0;
    const QPoint p = contentPoint(index, &offset);
    // The hit test must come before edit(): it also leaves the scroll offset in the delegate,
    // where createEditor() needs it to locate the click.
    if (myDelegate->checkHit(p, index, offset))
        edit(index);
    else
        closePersistentEditor(index);
}

void KpOrderListView::indexDoubleClicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    int offset = 0;
    const QPoint p = contentPoint(index, &offset);
    // A hit sets the delegate's thumbnail mark, which makes the new editor row start cropping or
    // editing.
    if (myDelegate->checkHitThumbnail(p, index.row(), offset))
        edit(index);
}

// ---------------------------------------------------------------------------------------------
// tool tips

bool KpOrderListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        myDelegate->showToolTip(help->pos(), help->globalPos(), indexAt(help->pos()));
        return true; // the cart gives no tool-tip role that could replace the text shown
    }
    return QListView::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------------
// drag and drop

void KpOrderListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void KpOrderListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

QStringList KpOrderListView::storeNamesOfDrag(const QMimeData* data, const QObject* source)
{
    const QString format = QStringLiteral("KpImageDrag");
    if (!data || !data->hasFormat(format))
        return QStringList();
    // Only an album view of this program hands store names; anything else goes by its URLs.
    if (!qobject_cast<const KpImageIconView*>(source))
        return QStringList();
    const QStringList names = QString::fromUtf8(data->data(format)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // One foreign name empties the whole result, since addDrop() passes the list on as either all
    // store names or all paths.
    for (const QString& name : names) {
        if (!KpImage::isStoreName(name)) {
            qWarning().noquote() << QStringLiteral("KpOrderListView::storeNamesOfDrag --- WARNING: "
                                                   "\"%1\" is no store name; the drop goes by its "
                                                   "file addresses.")
                                        .arg(name);
            return QStringList();
        }
    }
    return names;
}

QStringList KpOrderListView::filesOfDrop(const QMimeData* data)
{
    QStringList files;
    QStringList folders;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (info.isDir())
            folders << path;
        else if (info.isFile())
            files << path;
    }
    if (!files.isEmpty())
        return files;
    for (const QString& folder : folders) {
        // Subfolders are not searched, and files of every type are taken in whatever order the
        // file system lists them.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Unsorted);
        for (const QFileInfo& entry : entries)
            files << entry.absoluteFilePath();
    }
    return files;
}

bool KpOrderListView::addDrop(const QMimeData* data, QObject* source)
{
    if (!data || !data->hasUrls())
        return false;
    QStringList names = storeNamesOfDrag(data, source);
    const bool filePaths = names.isEmpty();
    if (filePaths)
        names = filesOfDrop(data);
    if (!names.isEmpty())
        KpOrder::instance()->addFiles(names, filePaths, nullptr);
    scrollToBottom();
    if (auto* album = qobject_cast<KpImageIconView*>(source))
        album->KpdeselectAll();
    // True even when no usable file was found, so dropEvent() accepts each drop that carries URLs.
    return true;
}

void KpOrderListView::dropEvent(QDropEvent* event)
{
    if (addDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
}
