#ifndef KPCROPRECT_H
#define KPCROPRECT_H

#include <QtCore/QRect>

// The crop rectangle of an order line in picture pixels (left, top, right and bottom
// inclusive).  It counts as set when it is at least 5 pixels wide or high; a rectangle that is
// not set means the whole picture.
class KpCropRect
{
public:
    // The null rectangle: left 0, top 0, right -1, bottom -1.
    KpCropRect();
    // right = left + width - 1, bottom = top + height - 1.
    KpCropRect(int left, int top, int width, int height);
    KpCropRect(const QRect& r);

    bool isSet() const;

    int left() const { return rect.left(); }
    int top() const { return rect.top(); }
    int width() const { return rect.width(); }
    int height() const { return rect.height(); }
    const QRect& getRect() const { return rect; }
    void setRect(const QRect& r) { rect = r; }

    bool operator==(const KpCropRect& o) const { return rect == o.rect && set == o.set; }
    bool operator!=(const KpCropRect& o) const { return !(*this == o); }

    QRect rect;
    bool set;

    static const int minimumSetExtent = 5;
};

#endif // KPCROPRECT_H
