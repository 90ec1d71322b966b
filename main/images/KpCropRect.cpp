/*
 * Builds crop rectangles on QRect's inclusive edges and judges by their extent whether a crop
 * counts as set.
 */
#include "KpCropRect.h"

KpCropRect::KpCropRect()
    : rect(0, 0, 0, 0), set(true)
{
    // QRect(0, 0, 0, 0) is left 0, top 0, right -1, bottom -1.
}

KpCropRect::KpCropRect(int left, int top, int width, int height)
    : rect(QPoint(left, top), QPoint(left + width - 1, top + height - 1)), set(true)
{
}

KpCropRect::KpCropRect(const QRect& r)
    : rect(r), set(true)
{
}

bool KpCropRect::isSet() const
{
    // One side of sufficient length is enough; the default rectangle has an extent of 0 both ways.
    return rect.right() - rect.left() + 1 >= minimumSetExtent
        || rect.bottom() - rect.top() + 1 >= minimumSetExtent;
}
