/*
 * Works out the geometry of one corner resize, keeping the corner opposite the handle (the anchor)
 * in place. A caller first gets a plain step from resize(), then asks draggedEdges() which scene
 * edges the handle moves, passes these to magnets() to find a snapping distance, and lets
 * applyMagnets() correct the step by it. Sizes are always computed from the press state, so
 * rounding does not add up over a long drag. Steps and mouse are in item coordinates, magnets in
 * scene coordinates; no state is kept between calls.
 */
#include "KpRectResize.h"

#include <QtCore/QtMath>

#include "KpGIBase.h"

namespace fun_040904 {

namespace {

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Item coordinates to parent (scene) coordinates for an item at position p with matrix m.
QTransform itemToParent(const QPointF& p, const QTransform& m)
{
    // Qt applies the left factor first: the point goes through m and is then shifted by p.
    // Swapped, the shift itself would be turned and scaled.
    return m * QTransform::fromTranslate(p.x(), p.y());
}

} // namespace

KpRectResize::Step KpRectResize::resize(const Press& press, const QPointF& presentPosition,
                                        const QTransform& presentMatrix, const QPointF& mouse,
                                        bool shift, const QSizeF& maximum)
{
    const QPointF handle = KpGIBase::selectState2Point(press.selectState);
    // The handle is a corner in fractions of the rectangle; ax and ay are the same for the anchor,
    // sx and sy give the direction of growth. Handle (0, 0) has ax = 1 and sx = 1, handle (1, 1)
    // has ax = 0 and sx = -1.
    const double ax = 1.0 - handle.x(), ay = 1.0 - handle.y();
    const double sx = 1.0 - 2.0 * handle.x(), sy = 1.0 - 2.0 * handle.y();
    const QRectF& r0 = press.rect;
    // The item may have moved since the press, so the press point is brought into the present item
    // coordinates, the ones the mouse is given in.
    const QPointF P = itemToParent(presentPosition, presentMatrix).inverted().map(press.scenePoint);
    const QPointF A(r0.x() + ax * r0.width(), r0.y() + ay * r0.height());

    double dw = 0.0, dh = 0.0;
    if (!shift) {
        // With handle (0, 0), a press at x = 0 and the mouse at -10, dw is 1 * (0 + 10) = 10. For
        // handle (1, 1) the sign turns, so moving right widens.
        dw = sx * (P.x() - mouse.x());
        dh = sy * (P.y() - mouse.y());
    } else {
        // The anchor carried from the frame at the press into the present one.
        const QPointF anchor = presentMatrix.inverted().map(
            press.matrix.map(A) + press.position - presentPosition);
        const double toPress = distance(anchor, P);
        // Both sides scale by the distance from the anchor: at half the press distance 90 × 60
        // becomes 45 × 30. A press on the anchor itself would divide by zero and counts as 1.
        const double ratio = toPress > 0 ? distance(anchor, mouse) / toPress : 1.0;
        QSizeF size(ratio * r0.width(), ratio * r0.height());
        // The smallest size of these proportions with both sides at least 10: for 6 × 4 it is 15 ×
        // 10. As the proportions match, comparing widths is enough.
        const QSizeF smallest = size.scaled(10, 10, Qt::KeepAspectRatioByExpanding);
        if (size.width() < smallest.width())
            size = smallest;
        dw = size.width() - r0.width();
        dh = size.height() - r0.height();
    }
    double w = qMax(10.0, r0.width() + dw);
    double h = qMax(10.0, r0.height() + dh);
    // Applied after the minimum, so the maximum has the last word; a side of zero or less switches
    // it off.
    if (maximum.width() > 0 && maximum.height() > 0) {
        w = qMin(w, maximum.width());
        h = qMin(h, maximum.height());
    }
    Step step;
    // The origin stays, so growth at the left or top shows as a shift of the position. With handle
    // (0, 0), no rotation and a width going from 90 to 100, the position moves by -10 and the
    // right edge stays put.
    step.rect = QRectF(r0.x(), r0.y(), w, h);
    // The anchor stays where it was on the page.
    step.position = press.position +
                    presentMatrix.map(QPointF(-ax * (w - r0.width()), -ay * (h - r0.height())));
    return step;
}

// Compares the dragged corner with its two neighbours in scene coordinates, so a turned item snaps
// by the side where the corner really sticks out. Upright, handle (1, 1) gives bottom and right,
// because equal values count; turned 45 degrees clockwise it is only the lowest point and gives
// bottom alone.
KpRectResize::Edges KpRectResize::draggedEdges(const Press& press, const QTransform& itemToScene)
{
    const QPointF handle = KpGIBase::selectState2Point(press.selectState);
    const QRectF& r0 = press.rect;
    const QPointF a(r0.x() + (1.0 - handle.x()) * r0.width(),
                    r0.y() + (1.0 - handle.y()) * r0.height());
    const QPointF b(r0.x() + handle.x() * r0.width(), r0.y() + handle.y() * r0.height());
    const QPointF B = itemToScene.map(b);
    const QPointF P1 = itemToScene.map(QPointF(a.x(), b.y()));
    const QPointF P2 = itemToScene.map(QPointF(b.x(), a.y()));
    Edges e;
    e.top = B.y() <= P1.y() && B.y() <= P2.y();
    e.bottom = B.y() >= P1.y() && B.y() >= P2.y();
    e.left = B.x() <= P1.x() && B.x() <= P2.x();
    e.right = B.x() >= P1.x() && B.x() >= P2.x();
    return e;
}

QLineF KpRectResize::matchingLine(bool vertical, double value, const QRectF& a, const QRectF& b)
{
    const QRectF u = a.united(b);
    return vertical ? QLineF(value, u.top(), value, u.bottom())
                    : QLineF(u.left(), value, u.right(), value);
}

KpRectResize::Magnets KpRectResize::magnets(const QRectF& mr, double range,
                                            const QList<QRectF>& others, const PrintRects* print,
                                            const Edges& edges, bool shift)
{
    Magnets m;
    // Strict on both sides: a distance equal to range does not snap.
    auto within = [range](double d) { return -range < d && d < range; };
    // One edge: the print band first, then the first other item within range.
    auto snap = [&](double edge, double inner, double outer, double middle, bool lowSide,
                    auto otherEdge, bool vertical, double& d, bool& snapped, QLineF& line) {
        if (print) {
            const bool between = lowSide ? (outer < edge && edge < inner)
                                         : (inner < edge && edge < outer);
            // Inside the band the edge goes to the nearer side as split by middle, whatever range
            // is. For a top edge with outer 0, middle 3 and inner 6, an edge at 2 gives d = -2 and
            // one at 5 gives d = 1.
            if (between) {
                const bool toOuter = lowSide ? edge <= middle : edge >= middle;
                d = (toOuter ? outer : inner) - edge;
            }
        }
        // A print shift wins over other items, and with Shift the items are not tried at all.
        if (shift || d != 0.0)
            return;
        for (const QRectF& r : others) {
            const double diff = otherEdge(r) - edge;
            if (within(diff)) {
                d = diff;
                line = matchingLine(vertical, otherEdge(r), r, mr);
                snapped = true;
                return;
            }
        }
    };
    const QRectF inner = print ? print->inner : QRectF();
    const QRectF outer = print ? print->outer : QRectF();
    const QRectF middle = print ? print->middle : QRectF();
    if (edges.top)
        snap(mr.top(), inner.top(), outer.top(), middle.top(), true,
             [](const QRectF& r) { return r.top(); }, false, m.dy, m.snappedY, m.yLine);
    if (edges.bottom) {
        // Needs its own variables: snap() stops when d is not 0, so a shift found for the top
        // would block the search at the bottom.
        double dy = 0.0;
        bool snapped = false;
        QLineF line;
        snap(mr.bottom(), inner.bottom(), outer.bottom(), middle.bottom(), false,
             [](const QRectF& r) { return r.bottom(); }, false, dy, snapped, line);
        if (dy != 0.0) { // a bottom match replaces a top one
            m.dy = dy;
            m.snappedY = snapped;
            m.yLine = line;
        }
    }
    if (edges.left)
        snap(mr.left(), inner.left(), outer.left(), middle.left(), true,
             [](const QRectF& r) { return r.left(); }, true, m.dx, m.snappedX, m.xLine);
    if (edges.right) {
        double dx = 0.0;
        bool snapped = false;
        QLineF line;
        snap(mr.right(), inner.right(), outer.right(), middle.right(), false,
             [](const QRectF& r) { return r.right(); }, true, dx, snapped, line);
        if (dx != 0.0) {
            m.dx = dx;
            m.snappedX = snapped;
            m.xLine = line;
        }
    }
    return m;
}

bool KpRectResize::applyMagnets(Step& step, const Press& press, const QTransform& presentMatrix,
                                const Magnets& magnets)
{
    const QPointF handle = KpGIBase::selectState2Point(press.selectState);
    const double ax = 1.0 - handle.x(), ay = 1.0 - handle.y();
    const double sx = 1.0 - 2.0 * handle.x(), sy = 1.0 - 2.0 * handle.y();
    // Scene distances as item distances (the translation cancels).
    const QPointF local = presentMatrix.inverted().map(QPointF(magnets.dx, magnets.dy)) -
                          presentMatrix.inverted().map(QPointF(0, 0));
    // Worked on as a copy, so that a refusal leaves the caller's step as it was.
    Step moved = step;
    // With handle (0, 0), no rotation and dx = -4, the width grows by 4 and the position moves by
    // -4, so the right edge stays. With handle (1, 1) ax is 0 and only the size changes.
    moved.rect.setBottomRight(step.rect.bottomRight() +
                              QPointF(-sx * local.x(), -sy * local.y()));
    moved.position = step.position + presentMatrix.map(QPointF(ax * sx * local.x(),
                                                               ay * sy * local.y())) -
                     presentMatrix.map(QPointF(0, 0));
    if (moved.rect.width() < 10 && moved.rect.height() < 10)
        return false;
    step = moved;
    return true;
}

} // namespace fun_040904
