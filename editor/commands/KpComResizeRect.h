#ifndef KPCOMRESIZERECT_H
#define KPCOMRESIZERECT_H

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIRect;

// Resizes a rectangular item between two geometries (position and rectangle; the matrix is
// not touched).
// Item last: the values are the old geometry, the item (already changed) holds the new one.
// Item first: the item holds the old geometry, the values are the new one.
class KpComResizeRect : public KpComBase
{
public:
    KpComResizeRect(const QPointF& oldPos, const QRectF& oldRect, KpGIRect* item,
                    QUndoCommand* parent = nullptr);
    KpComResizeRect(KpGIRect* item, const QPointF& newPos, const QRectF& newRect,
                    QUndoCommand* parent = nullptr);
    ~KpComResizeRect() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QPointF& pos, const QRectF& rect);

    KpGIRect* myItem;
    QPointF myOldPos, myNewPos;
    QRectF myOldRect, myNewRect;
};

} // namespace fun_040904

#endif // KPCOMRESIZERECT_H
