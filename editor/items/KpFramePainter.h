#ifndef KPFRAMEPAINTER_H
#define KPFRAMEPAINTER_H

// Draws a frame and its shadow around a rectangle (item coordinates) and computes the
// rectangles they cover. Widths are compensated for the item's own scale, so that a frame
// keeps its width on the page; the shadow offset is a page vector, so that the shadow falls
// down and to the right on the page however the item is turned. Without an item (thumbnails)
// nothing is compensated.
//
// Two shadows: a vector one of gradients for the editor and thumbnails, and a bitmap one for
// printing and previews. Both paint only outside the frame's outer rectangle.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

namespace fun_040904 {

class KpFrame;
class KpGIFrame;

class KpFramePainter
{
public:
    KpFramePainter() {}
    virtual ~KpFramePainter() {}

    virtual void paint(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                       QPainter* painter, const QStyleOptionGraphicsItem* option,
                       QWidget* widget);
    virtual void paintFrame(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                            QPainter* painter, const QStyleOptionGraphicsItem* option,
                            QWidget* widget);
    virtual void paintShadow(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                             QPainter* painter, const QStyleOptionGraphicsItem* option,
                             QWidget* widget);
    virtual void paintShadowImg(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                                QPainter* painter, const QStyleOptionGraphicsItem* option,
                                QWidget* widget);

    // The item's own scale: the square root of the absolute determinant of its transform (a
    // mirrored item has a negative one); 1 without an item.
    static double scale(const KpGIFrame* item);
    static QRectF outerFrameRect(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item);
    static QPointF shadowOffset(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item);
    static double shadowBlurWidth(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item);
    static QRectF middleShadowRect(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item);
    static QRectF completeShadowRect(const QRectF& rect, const KpFrame* frame,
                                     const KpGIFrame* item);
    static QRectF kernelShadowRect(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item);
    static QRectF boundingFrameRect(const QRectF& rect, const KpFrame* frame,
                                    const KpGIFrame* item);
    static QColor kernelShadowColor(const KpFrame* frame);
    // alpha × sin(t·π/2) for t in [0, 1], truncated, low byte; the alpha itself outside.
    static unsigned char shadowGradient(unsigned char alpha, double t);
    // Keeps a band from reaching past the centre point (alignment: left 1, right 2, top 0x20,
    // bottom 0x40).
    static void clipRectToPoint(QRectF& rect, const QPointF& point, int alignment);
    // The bitmap shadow of that pixel size, blur bp pixels and core alpha: a dark core whose
    // edges fade out over bp pixels; a blur below one pixel gives a hard edge.
    static QImage shadowImage(int width, int height, int blurPixels, unsigned char alpha);
};

} // namespace fun_040904

#endif // KPFRAMEPAINTER_H
