#ifndef KPCOMMOVE_H
#define KPCOMMOVE_H

#include "KpComBase.h"

#include <QtCore/QPointF>
#include <QtGui/QTransform>

namespace fun_040904 {

class KpGIBase;

// Moves, turns or re-stacks a layout item.
// Item last: the values are the old state, the item (already changed) holds the new one.
// Item first: the item holds the old state, the values are the new one.
// The z form ("changeZ") keeps position and matrix and changes only the z value.
class KpComMove : public KpComBase
{
public:
    KpComMove(const QPointF& oldPos, const QTransform& oldMatrix, KpGIBase* item);
    KpComMove(KpGIBase* item, const QPointF& newPos, const QTransform& newMatrix);
    KpComMove(KpGIBase* item, double newZ);
    ~KpComMove() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QPointF& pos, const QTransform& matrix, double z);

    KpGIBase* myItem;
    QPointF myOldPos;
    QPointF myNewPos;
    QTransform myOldMatrix;
    QTransform myNewMatrix;
    double myOldZ;
    double myNewZ;
};

} // namespace fun_040904

#endif // KPCOMMOVE_H
