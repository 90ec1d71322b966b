/*
 * Derives nested rectangles from an item's rectangle and fills them. The band's outer edge, moved
 * by the shadow offset, gives the middle of the blur; the complete shadow and its dark kernel lie
 * half a blur outside and inside it. paint() draws the band first, then one of the two shadow
 * versions. Both take their geometry from the same static methods and clip to the same area, so a
 * shadow lies in the same place whichever version draws it.
 */
#include "KpFramePainter.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QGraphicsItem>

#include <cmath>

#include "KpComplexProduct.h"
#include "KpFrame.h"
#include "KpGIFrame.h"
#include "KpGScene.h"

namespace fun_040904 {

namespace {

// The area between the outer frame rectangle and the whole shadow: the only place shadows
// paint.
QPainterPath shadowArea(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item)
{
    QPainterPath path;
    // The outer frame rectangle lies inside the bounding one, so its points count twice and drop
    // out of the path.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(KpFramePainter::boundingFrameRect(rect, frame, item));
    path.addRect(KpFramePainter::outerFrameRect(rect, frame, item));
    return path;
}

bool fuzzyEqual(const QRectF& a, const QRectF& b)
{
    // qFuzzyCompare() works relative to the smaller value, so next to 0 even a tiny rounding
    // difference would count as unequal; adding 1 avoids that for coordinates at the origin.
    return qFuzzyCompare(1.0 + a.x(), 1.0 + b.x()) && qFuzzyCompare(1.0 + a.y(), 1.0 + b.y()) &&
           qFuzzyCompare(1.0 + a.width(), 1.0 + b.width()) &&
           qFuzzyCompare(1.0 + a.height(), 1.0 + b.height());
}

// Fills one straight shadow edge with a gradient between two corners of the band. The corners are
// taken after the clipping, so a shortened band still runs through the whole fade.
void fillLinear(QPainter* painter, QRectF band, const QPointF& centre, int alignment,
                int fromCorner, int toCorner, const QColor& from, const QColor& to)
{
    KpFramePainter::clipRectToPoint(band, centre, alignment);
    if (band.width() <= 0 || band.height() <= 0)
        return;
    // The numbers are those of the enum tl, tr, bl, br in paintShadow(); the two must stay in
    // step.
    auto corner = [&band](int which) {
        switch (which) {
        case 0: return band.topLeft();
        case 1: return band.topRight();
        case 2: return band.bottomLeft();
        default: return band.bottomRight();
        }
    };
    QLinearGradient gradient(corner(fromCorner), corner(toCorner));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter->fillRect(band, QBrush(gradient));
}

} // namespace

// ---- geometry --------------------------------------------------------------------------------

double KpFramePainter::scale(const KpGIFrame* item)
{
    if (!item || !item->toGI())
        return 1.0;
    const QTransform t = item->toGI()->transform();
    const double s = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    // A collapsed transform has determinant 0; returning 1 keeps the callers' divisions by the
    // scale valid. Unequal factors are averaged: 4 across and 1 down give 2.
    return s > 0 ? s : 1.0;
}

QRectF KpFramePainter::outerFrameRect(const QRectF& rect, const KpFrame* frame,
                                      const KpGIFrame* item)
{
    if (!frame || !frame->hasMainFrame())
        return rect;
    // A width of 2 on an item scaled by 2 becomes 1 in item coordinates, which the item's
    // transform turns back into 2 on the page.
    const double w = frame->width / scale(item);
    return rect.adjusted(-w, -w, w, w);
}

QPointF KpFramePainter::shadowOffset(const QRectF&, const KpFrame* frame, const KpGIFrame* item)
{
    if (!frame)
        return QPointF();
    const QPointF offset(frame->shadowX, frame->shadowY);
    if (!item || !item->toGI())
        return offset;
    const QGraphicsItem* gi = item->toGI();
    // Subtracting the mapped origin removes the item's position and leaves the pure direction. For
    // an item turned by 90° clockwise the page offset (1, 2.5) becomes (2.5, -1) in item
    // coordinates.
    return gi->mapFromScene(offset) - gi->mapFromScene(QPointF(0, 0));
}

double KpFramePainter::shadowBlurWidth(const QRectF&, const KpFrame* frame,
                                       const KpGIFrame* item)
{
    return frame ? frame->shadowBlurWidth / scale(item) : 0.0;
}

QRectF KpFramePainter::middleShadowRect(const QRectF& rect, const KpFrame* frame,
                                        const KpGIFrame* item)
{
    return outerFrameRect(rect, frame, item).translated(shadowOffset(rect, frame, item));
}

QRectF KpFramePainter::completeShadowRect(const QRectF& rect, const KpFrame* frame,
                                          const KpGIFrame* item)
{
    // Half the blur goes outwards and half inwards: a frame 100 wide with a blur of 10 has a
    // complete shadow of 110 and a kernel of 90.
    const double half = shadowBlurWidth(rect, frame, item) / 2.0;
    return middleShadowRect(rect, frame, item).adjusted(-half, -half, half, half);
}

QRectF KpFramePainter::kernelShadowRect(const QRectF& rect, const KpFrame* frame,
                                        const KpGIFrame* item)
{
    const double half = shadowBlurWidth(rect, frame, item) / 2.0;
    // The result is inverted if the blur is larger than the rectangle: 6 wide with a blur of 10
    // gives a width of -4. Callers have to test for that before filling it.
    return middleShadowRect(rect, frame, item).adjusted(half, half, -half, -half);
}

QRectF KpFramePainter::boundingFrameRect(const QRectF& rect, const KpFrame* frame,
                                         const KpGIFrame* item)
{
    return outerFrameRect(rect, frame, item).united(completeShadowRect(rect, frame, item));
}

QColor KpFramePainter::kernelShadowColor(const KpFrame* frame)
{
    return QColor(0, 0, 0, frame ? qBound(0, frame->shadowOpacity, 255) : 200);
}

unsigned char KpFramePainter::shadowGradient(unsigned char alpha, double t)
{
    // Written as a negation so that NaN also returns the plain alpha. Values above 1 are points
    // further inside than the blur reaches.
    if (!(t >= 0.0 && t <= 1.0))
        return alpha;
    // The sine rises fast at the outer edge and flattens towards the core, so the fade joins it
    // without a visible step. Alpha 200 at t = 0.5 gives 141.
    return static_cast<unsigned char>(static_cast<int>(alpha * std::sin(t * M_PI / 2.0)) & 0xff);
}

void KpFramePainter::clipRectToPoint(QRectF& r, const QPointF& p, int alignment)
{
    // The low five bits choose the horizontal side and the high three the vertical one, so a
    // corner can combine both, as top | left does. A rectangle wholly beyond the point ends up
    // with a negative size, which callers must check.
    switch (alignment & 0x1F) {
    case 1:
        if (r.right() > p.x())
            r.setWidth(p.x() - r.x());
        break;
    case 2:
        if (r.x() < p.x()) {
            // The width is cut before the move because moveLeft() keeps the size: 0 to 10 clipped
            // at 4 becomes 6 wide and then spans 4 to 10, with the right edge unmoved.
            r.setWidth(r.width() - (p.x() - r.x()));
            r.moveLeft(p.x());
        }
        break;
    default: break;
    }
    switch (alignment & 0xE0) {
    case 0x20:
        if (r.bottom() > p.y())
            r.setHeight(p.y() - r.y());
        break;
    case 0x40:
        if (r.y() < p.y()) {
            r.setHeight(r.height() - (p.y() - r.y()));
            r.moveTop(p.y());
        }
        break;
    default: break;
    }
}

QImage KpFramePainter::shadowImage(int width, int height, int bp, unsigned char alpha)
{
    // Negative sizes are raised to 0, which gives a null image and skips the loops.
    QImage image(qMax(width, 0), qMax(height, 0), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Distance to the nearer horizontal edge, 0 on the outermost rows: five rows give 0, 1, 2,
        // 1, 0.
        const int dy = qMin(y, image.height() - 1 - y);
        // A blur below one pixel is a hard edge: every pixel keeps the full alpha.
        const unsigned char row = bp > 0 ? shadowGradient(alpha, double(dy) / bp) : alpha;
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int dx = qMin(x, image.width() - 1 - x);
            // Starts from the row's faded alpha, so both fades multiply in the corners: 200
            // halfway into each blur gives 141 and then 99. Where dx is beyond bp the row's alpha
            // stays as it is.
            const unsigned char a = bp > 0 ? shadowGradient(row, double(dx) / bp) : row;
            line[x] = qRgba(0, 0, 0, a);
        }
    }
    return image;
}

// ---- painting --------------------------------------------------------------------------------

void KpFramePainter::paint(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                           QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget)
{
    if (!frame || !painter)
        return;
    paintFrame(rect, frame, item, painter, option, widget);
    if (!frame->hasShadow)
        return;
    const KpGScene* scene = item ? item->kpgscene() : nullptr;
    // Without an item there is no scene, so thumbnails get the vector shadow.
    const bool bitmap =
        scene && (scene->myIsPrinting || (scene->product() && scene->product()->isInPreviewMode()));
    if (bitmap)
        paintShadowImg(rect, frame, item, painter, option, widget);
    else
        paintShadow(rect, frame, item, painter, option, widget);
}

void KpFramePainter::paintFrame(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                                QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!frame || !frame->hasMainFrame())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF outer = outerFrameRect(rect, frame, item);
    if (!fuzzyEqual(outer, rect)) {
        // Left out for translucent colours, where the line would show through the band as a darker
        // stripe.
        if (frame->color.alpha() == 255) {
            // A hairline along the middle of the band closes the seam antialiasing leaves.
            QPen pen(frame->color);
            // A cosmetic pen keeps its width in device pixels, however far the painter is scaled.
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(QPointF((rect.left() + outer.left()) / 2.0,
                                             (rect.top() + outer.top()) / 2.0),
                                     QPointF((rect.right() + outer.right()) / 2.0,
                                             (rect.bottom() + outer.bottom()) / 2.0)));
        }
        QPainterPath band;
        // Odd-even filling leaves the inner rectangle as a hole, so the band does not cover the
        // item itself.
        band.setFillRule(Qt::OddEvenFill);
        band.addRect(outer);
        band.addRect(rect);
        painter->fillPath(band, QBrush(frame->color));
    }
    painter->restore();
}

void KpFramePainter::paintShadow(const QRectF& rect, const KpFrame* frame, const KpGIFrame* item,
                                 QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    // Intersecting keeps a clip that the caller has already set. The restore() at the end takes
    // this one away again.
    painter->setClipPath(shadowArea(rect, frame, item), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QColor k = kernelShadowColor(frame);
    const QColor t(0, 0, 0, 0);
    const QRectF kernel = kernelShadowRect(rect, frame, item);
    const QRectF complete = completeShadowRect(rect, frame, item);
    const double b = shadowBlurWidth(rect, frame, item);
    // Opposite edges are cut at this centre, so that they do not overlap and darken each other
    // when the blur is larger than the shadow.
    const QPointF c = complete.center();
    // These values are the alignment bits that clipRectToPoint() decodes.
    const int left = 1, right = 2, top = 0x20, bottom = 0x40;
    enum { tl = 0, tr = 1, bl = 2, br = 3 };

    if (kernel.width() > 0 && kernel.height() > 0)
        painter->fillRect(kernel, k);
    // Upper and lower edges exist only where the kernel has a width; with an inverted kernel the
    // corners alone make up that direction. Each edge runs from the kernel's colour to full
    // transparency at the complete rectangle.
    if (kernel.left() < kernel.right()) {
        fillLinear(painter, QRectF(QPointF(kernel.left(), complete.top()),
                                   QPointF(kernel.right(), kernel.top())),
                   c, top, bl, tl, k, t);
        fillLinear(painter, QRectF(QPointF(kernel.left(), kernel.bottom()),
                                   QPointF(kernel.right(), complete.bottom())),
                   c, bottom, tl, bl, k, t);
    }
    if (kernel.top() < kernel.bottom()) {
        fillLinear(painter, QRectF(QPointF(complete.left(), kernel.top()),
                                   QPointF(kernel.left(), kernel.bottom())),
                   c, left, tr, tl, k, t);
        fillLinear(painter, QRectF(QPointF(kernel.right(), kernel.top()),
                                   QPointF(complete.right(), kernel.bottom())),
                   c, right, tl, tr, k, t);
    }
    struct Corner
    {
        QPointF square;
        int alignment;
        QPointF centre;
    };
    // Each square spans from a corner of the complete shadow to the matching kernel corner, which
    // is exactly one blur width in both directions.
    const Corner corners[] = {
        {QPointF(complete.left(), complete.top()), top | left, kernel.topLeft()},
        {QPointF(kernel.right(), complete.top()), top | right, kernel.topRight()},
        {QPointF(complete.left(), kernel.bottom()), bottom | left, kernel.bottomLeft()},
        {QPointF(kernel.right(), kernel.bottom()), bottom | right, kernel.bottomRight()}};
    // Without a blur the kernel already fills the whole shadow and no corners are left to draw.
    if (b > 0) {
        for (const Corner& corner : corners) {
            QRectF square(corner.square, QSizeF(b, b));
            // Takes effect when the squares overlap. For an outer rectangle from 0 to 6, no offset
            // and a blur of 10, the left squares span -5 to 5 and the right ones 1 to 11; both are
            // cut at 3.
            clipRectToPoint(square, c, corner.alignment);
            if (square.width() <= 0 || square.height() <= 0)
                continue;
            // Centred on the kernel corner with the blur as radius, so the fade matches the
            // straight edges where they meet.
            QRadialGradient gradient(corner.centre, b);
            gradient.setColorAt(0, k);
            gradient.setColorAt(1, t);
            painter->fillRect(square, QBrush(gradient));
        }
    }
    painter->restore();
}

void KpFramePainter::paintShadowImg(const QRectF& rect, const KpFrame* frame,
                                    const KpGIFrame* item, QPainter* painter,
                                    const QStyleOptionGraphicsItem*, QWidget*)
{
    const KpGScene* scene = item ? item->kpgscene() : nullptr;
    KpComplexProduct* product = scene ? scene->product() : nullptr;
    // The product supplies the resolution, so without one there is no pixel size to compute.
    if (!product || !frame)
        return;
    const QRectF complete = completeShadowRect(rect, frame, item);
    const double s = scale(item);
    // Dots per millimetre, as an inch has 25.4 mm: 300 dpi give about 11.81.
    const double d = product->optimalDPI() / 25.4;
    // The item's scale turns the width from item coordinates into page millimetres before it
    // becomes pixels.
    const double w = s * complete.width() * d;
    const double h = s * complete.height() * d;
    // Adding 0.49 rounds nearly every fraction up while whole numbers stay: 118.3 becomes 119, but
    // 118.0 stays 118.
    const int width = qRound(w + 0.49);
    const int height = qRound(h + 0.49);
    if (width <= 0 || height <= 0 || complete.width() <= 0)
        return;
    const double b = shadowBlurWidth(rect, frame, item);
    // w / complete.width() is the number of pixels per item unit. A blur of 10 mm at 300 dpi gives
    // 118 after truncation; below one pixel it becomes 0, the hard edge of shadowImage().
    const int bp = int(b * (w / complete.width()));
    const unsigned char alpha = static_cast<unsigned char>(qBound(0, frame->shadowOpacity, 255));
    const QPixmap pixmap = QPixmap::fromImage(shadowImage(width, height, bp, alpha));
    painter->save();
    painter->setClipPath(shadowArea(rect, frame, item), Qt::IntersectClip);
    // Stretches the bitmap to the exact rectangle, so rounding its pixel size does not change the
    // shadow's size on the page.
    painter->drawPixmap(complete, pixmap, QRectF(pixmap.rect()));
    painter->restore();
}

} // namespace fun_040904
