#include "KpThumbListView.h"

#include "KpPluginConfig.h"
#include "KpTouchEvent.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QIcon>

namespace fun_040904 {

KpThumbListView::KpThumbListView(QWidget* parent) : QListView(parent)
{
    KpTouchHandler::notify(this);
    const int height = KpPluginConfig::instance()->thumbSize().height() + 36;
    setMinimumHeight(height);
    setMaximumHeight(height);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragDropOverwriteMode(false);
}

KpThumbListView::~KpThumbListView() = default;

void KpThumbListView::setModel(QAbstractItemModel* model)
{
    QAbstractItemView::setModel(model);
    if (!qobject_cast<QAbstractListModel*>(model))
        return;
    QModelIndex sample = model->index(1, 0);
    if (!sample.isValid())
        sample = model->index(0, 0);
    const QIcon icon = qvariant_cast<QIcon>(model->data(sample, Qt::DecorationRole));
    const QSize size = icon.actualSize(QSize(1000, 1000), QIcon::Normal, QIcon::Off);
    setIconSize(size);
    setGridSize(size + QSize(20, 20));
    // The document asks the views to make a row current (after moving a page group).
    if (model->metaObject()->indexOfSignal(
            "selectItem(QModelIndex,QItemSelectionModel::SelectionFlags)") < 0)
        return;
    connect(model, SIGNAL(selectItem(QModelIndex, QItemSelectionModel::SelectionFlags)),
            selectionModel(), SLOT(setCurrentIndex(QModelIndex, QItemSelectionModel::SelectionFlags)));
}

bool KpThumbListView::event(QEvent* event)
{
    if (event->type() == KpTouchEventType) {
        touchEvent(static_cast<KpTouchEvent*>(event));
        return true;
    }
    return QListView::event(event);
}

void KpThumbListView::touchEvent(KpTouchEvent*) {}

void KpThumbListView::mousePressEvent(QMouseEvent* event)
{
    QAbstractItemView::mousePressEvent(event);
}

void KpThumbListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
}

void KpThumbListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
}

void KpThumbListView::dropEvent(QDropEvent* event)
{
    // The model decides (the document turns a page group dropped onto another into a move).
    QAbstractItemView::dropEvent(event);
}

} // namespace fun_040904
