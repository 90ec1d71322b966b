/*
 * Swaps an item between its old and its new frame and deletes the one that is off the item when
 * the command ends; if it never ran, that is the new frame.
 */
#include "KpComChangeFrame.h"

#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsScene>

#include "KpFrame.h"
#include "KpGIFrame.h"

namespace fun_040904 {

KpComChangeFrame::KpComChangeFrame(KpGIFrame* item, KpFrame* frame, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeFrame"), parent),
      myItem(item),
      myOldFrame(item->frame()),
      myNewFrame(frame)
{
    if (myNewFrame && myNewFrame->isNull()) {
        delete myNewFrame;
        myNewFrame = nullptr;
    }
}

KpComChangeFrame::~KpComChangeFrame()
{
    delete (myDone ? myOldFrame : myNewFrame);
}

void KpComChangeFrame::specialDo(bool redo)
{
    QGraphicsItem* gi = myItem->toGI();
    // The bounds are read before the swap since a frame may change them; repainting both areas
    // together also clears what only the old frame covered.
    const QRectF before = gi->scene() ? gi->sceneBoundingRect() : QRectF();
    myItem->swapFrame(redo ? myNewFrame : myOldFrame);
    myDone = redo;
    if (QGraphicsScene* scene = gi->scene()) {
        myItem->contentsChanged();
        scene->update(before.united(gi->sceneBoundingRect()));
    }
}

} // namespace fun_040904
