/*
 * Writes one of two complete placements of a layout item: position, matrix and z. Each constructor
 * fills both sets, copying the parts that stay the same from old to new, so apply needs no cases.
 * Redo writes the new set and undo the old one.
 */
#include "KpComMove.h"

#include "KpGIBase.h"

#include <QtWidgets/QGraphicsItem>

namespace fun_040904 {

KpComMove::KpComMove(const QPointF& oldPos, const QTransform& oldMatrix, KpGIBase* item)
    : KpComBase(QStringLiteral("Move")),
      myItem(item),
      myOldPos(oldPos),
      myNewPos(item->toGI()->pos()),
      myOldMatrix(oldMatrix),
      myNewMatrix(item->matrixGI()),
      myOldZ(item->toGI()->zValue()),
      myNewZ(myOldZ)
{
}

KpComMove::KpComMove(KpGIBase* item, const QPointF& newPos, const QTransform& newMatrix)
    : KpComBase(QStringLiteral("Move")),
      myItem(item),
      myOldPos(item->toGI()->pos()),
      myNewPos(newPos),
      myOldMatrix(item->matrixGI()),
      myNewMatrix(newMatrix),
      myOldZ(item->toGI()->zValue()),
      myNewZ(myOldZ)
{
}

// With the item at z 3 and newZ 5, redo sets 5 and undo 3; the position and matrix written along
// are those at construction.
KpComMove::KpComMove(KpGIBase* item, double newZ)
    : KpComBase(QStringLiteral("changeZ")),
      myItem(item),
      myOldPos(item->toGI()->pos()),
      myNewPos(myOldPos),
      myOldMatrix(item->matrixGI()),
      myNewMatrix(myOldMatrix),
      myOldZ(item->toGI()->zValue()),
      myNewZ(newZ)
{
}

KpComMove::~KpComMove() = default;

void KpComMove::apply(const QPointF& pos, const QTransform& matrix, double z)
{
    myItem->toGI()->setPos(pos);
    myItem->setMatrixGI(matrix, false);
    myItem->toGI()->setZValue(z);
    myItem->contentsChanged();
}

void KpComMove::specialRedo()
{
    apply(myNewPos, myNewMatrix, myNewZ);
}

void KpComMove::specialUndo()
{
    apply(myOldPos, myOldMatrix, myOldZ);
}

} // namespace fun_040904
