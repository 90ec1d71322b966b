/*
 * Switches a rectangular item between two stored geometries, each a position and a rectangle that
 * redo and undo write together through apply.
 */
#include "KpComResizeRect.h"

#include "KpGIRect.h"

namespace fun_040904 {

// The new geometry is read from the item here, so calling this before the change would store the
// old geometry as the new one.
KpComResizeRect::KpComResizeRect(const QPointF& oldPos, const QRectF& oldRect, KpGIRect* item,
                                 QUndoCommand* parent)
    : KpComBase(QStringLiteral("ResizeRect"), parent),
      myItem(item),
      myOldPos(oldPos),
      myNewPos(item->pos()),
      myOldRect(oldRect),
      myNewRect(item->rect())
{
}

KpComResizeRect::KpComResizeRect(KpGIRect* item, const QPointF& newPos, const QRectF& newRect,
                                 QUndoCommand* parent)
    : KpComBase(QStringLiteral("ResizeRect"), parent),
      myItem(item),
      myOldPos(item->pos()),
      myNewPos(newPos),
      myOldRect(item->rect()),
      myNewRect(newRect)
{
}

KpComResizeRect::~KpComResizeRect() = default;

void KpComResizeRect::apply(const QPointF& pos, const QRectF& rect)
{
    myItem->setPos(pos);
    myItem->setRect(rect);
    // Called once both values are set, so whoever is told sees the finished geometry.
    myItem->contentsChanged();
}

void KpComResizeRect::specialRedo()
{
    apply(myNewPos, myNewRect);
}

void KpComResizeRect::specialUndo()
{
    apply(myOldPos, myOldRect);
}

} // namespace fun_040904
