/*
 * Fills in the shared part-swapping command for filters: the box's present filter becomes the old
 * part, and the box's scene bounds are the area to repaint.
 */
#include "KpComChangeFilter.h"

#include "KpFilterImg.h"
#include "KpGIImg.h"

namespace fun_040904 {

KpComChangeFilter::KpComChangeFilter(KpGIImg* item, KpFilterImg* filter, QUndoCommand* parent)
    : KpComChangeImgPart(QStringLiteral("changeFilter"), item, item->filter(), filter, parent)
{
}

void KpComChangeFilter::putOn(KpFilterImg* filter)
{
    myItem->changeFilter(filter);
}

QRectF KpComChangeFilter::changedArea() const
{
    return myItem->sceneBoundingRect();
}

} // namespace fun_040904
