// The scene's mouse input: which item a press goes to (a handle of a selected item before
// anything else, then a selected item before the ones above it; in touch mode a picture inside
// its box) and what a double click does.

#include "KpGScene.h"

#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsTextItem>

#include "KpGIBase.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpMessageBox.h"

namespace fun_040904 {

namespace {

QString tr2(const char* english, const char* german)
{
    return KpPLUGIN::KpMessageBox::translate(QObject::tr(english), QObject::tr(german));
}

// The image box the item is or lies in, when it has a picture.
KpGIImg* imageBoxWithPicture(QGraphicsItem* item)
{
    QGraphicsItem* candidate = item;
    if (candidate && candidate->type() != KpGIImg::Type)
        candidate = candidate->parentItem();
    if (!candidate || candidate->type() != KpGIImg::Type)
        return nullptr;
    auto* box = dynamic_cast<KpGIImg*>(candidate);
    return box && box->imgContent() ? box : nullptr;
}

// Whether Qt's lookup at the point would find the item if no ancestor held its children in
// its shape: the same tests (visible, not transparent, bounding rectangle, shape, ancestors
// that clip their children).
bool foundWithoutContainment(const QGraphicsItem* item, const QPointF& point)
{
    if (!item->isVisible() || item->effectiveOpacity() < 0.001)
        return false;
    if (!item->sceneBoundingRect().intersects(QRectF(point, QSizeF(1, 1))) ||
        !item->contains(item->mapFromScene(point)))
        return false;
    for (const QGraphicsItem* up = item->parentItem(); up; up = up->parentItem())
        if ((up->flags() & QGraphicsItem::ItemClipsChildrenToShape) &&
            !up->contains(up->mapFromScene(point)))
            return false;
    return true;
}

bool insideContainingAncestor(const QGraphicsItem* item)
{
    for (const QGraphicsItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->flags() & QGraphicsItem::ItemContainsChildrenInShape)
            return true;
    return false;
}

} // namespace

QList<QGraphicsItem*> KpGScene::itemsAt(const QPointF& point) const
{
    const QList<QGraphicsItem*> found =
        items(point, Qt::IntersectsItemShape, Qt::DescendingOrder);
    // Qt skips the children of a box that holds them in its shape where the box is not: those
    // found here join in the stacking order of all items.
    const QList<QGraphicsItem*> all = items(Qt::DescendingOrder);
    const QSet<QGraphicsItem*> foundSet(found.cbegin(), found.cend());
    QList<QGraphicsItem*> result;
    bool added = false;
    for (QGraphicsItem* item : all) {
        if (foundSet.contains(item)) {
            result << item;
        } else if (insideContainingAncestor(item) && foundWithoutContainment(item, point)) {
            result << item;
            added = true;
        }
    }
    return added ? result : found;
}

QGraphicsItem* KpGScene::topSelectedOrTopItem(const QPointF& point)
{
    const QList<QGraphicsItem*> under = itemsAt(point);
    for (QGraphicsItem* item : under)
        if (item->isSelected())
            return item;
    return under.isEmpty() ? nullptr : under.first();
}

QGraphicsItem* KpGScene::selectedHandleAt(const QPointF& point) const
{
    const QList<QGraphicsItem*> selected = selectedInStackingOrder();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        QGraphicsItem* item = *it;
        const KpGIBase* base = KpGIBase::toKpGIBase(item, false);
        if (base && item->isVisible() && !base->cornerRectPath().isEmpty() &&
            base->handleAt(item->mapFromScene(point)) != KpGIBase::moveState)
            return item;
    }
    return nullptr;
}

void KpGScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF point = event->scenePos();
    // The handles of the selected item are drawn over everything, so they take the press
    // before any item that lies above or beneath them.
    QGraphicsItem* pressed = selectedHandleAt(point);
    if (!pressed) {
        const QList<QGraphicsItem*> under = itemsAt(point);
        QList<QGraphicsItem*> candidates;
        for (QGraphicsItem* item : under)
            if (item->isSelected())
                candidates << item;
        if (candidates.isEmpty() && !under.isEmpty())
            candidates << under.first();
        for (QGraphicsItem* item : qAsConst(candidates)) {
            KpGIBase* base = KpGIBase::toKpGIBase(item, true);
            if (base && !base->isBackground()) {
                pressed = item;
                break;
            }
        }
    }

    if (pressed && isInTouchMode()) {
        if (KpGIImg* box = imageBoxWithPicture(pressed)) {
            bool keep = false;
            if (box->isSelected() && event->button() != Qt::RightButton) {
                event->setPos(box->mapFromScene(point));
                box->setStateMousePress(event);
                event->setPos(QPointF(0, 0));
                keep = box->selectState() != 0;
            }
            if (!keep) {
                clearSelection();
                box->imgContent()->setSelected(true);
                pressed = box->imgContent();
            }
        }
    }

    // The item pressed goes on top for Qt's delivery, and so do the boxes it lies in (a
    // picture is stacked with its box among the other items of the page group).
    QList<QPair<QGraphicsItem*, double>> lifted;
    for (QGraphicsItem* up = pressed; up && (up == pressed || up->parentItem());
         up = up->parentItem()) {
        lifted << qMakePair(up, up->zValue());
        up->setZValue(5000);
    }
    QGraphicsScene::mousePressEvent(event);
    for (const auto& item : qAsConst(lifted))
        item.first->setZValue(item.second);
    if (myTouchCounter <= 9)
        ++myTouchCounter;
}

void KpGScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* item = topSelectedOrTopItem(event->scenePos());
    if (!item)
        return;
    if (KpGIBase* base = KpGIBase::toKpGIBase(item, false)) {
        if (base->allowEdit()) {
            base->editItem();
        } else if (base->canEdit()) {
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Warning, tr2("Object not editable.", "@Objekt nicht editierbar."),
                tr2("This object or frame may not be edited.",
                    "@Dieses Objekt oder Frame darf nicht editiert werden."),
                QMessageBox::Ok, QMessageBox::Ok);
        }
        return;
    }
    if (item->type() == QGraphicsTextItem::Type) {
        event->setPos(item->mapFromScene(event->scenePos()));
        sendEvent(item, event);
        return;
    }
    if (myLayoutEditable)
        QGraphicsScene::mouseDoubleClickEvent(event);
}

} // namespace fun_040904
