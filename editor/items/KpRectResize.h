#ifndef KPRECTRESIZE_H
#define KPRECTRESIZE_H

// The geometry of resizing a rectangular item with one of its handles, apart from the item:
// each step is computed from the state at the mouse press, so that steps never drift; then
// the magnets draw the dragged edges onto the print rectangles and onto other items' edges.
//
// Coordinates: the item's parent is the page group, whose coordinates are the scene's.

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QTransform>

namespace fun_040904 {

class KpRectResize
{
public:
    struct Press
    {
        QRectF rect;         // the item's rectangle at the press (item coordinates)
        QPointF position;    // the item's position at the press
        QTransform matrix;   // the item's matrix at the press
        QPointF scenePoint;  // where the mouse was pressed (scene coordinates)
        int selectState = 0; // the handle (Qt alignment flags)
    };

    struct Step
    {
        QRectF rect;      // the new rectangle (item coordinates)
        QPointF position; // the new position
    };

    // One resize step to the mouse position (item coordinates of the present item) with the
    // item's present position and matrix; maximum (-1, -1) or any side <= 0: no limit.
    static Step resize(const Press& press, const QPointF& presentPosition,
                       const QTransform& presentMatrix, const QPointF& mouse, bool shift,
                       const QSizeF& maximum);

    // The three rectangles of the print magnets: inner and outer print rectangles of the
    // shown pages and the one half way between them.
    struct PrintRects
    {
        QRectF inner, outer, middle;
    };

    struct Magnets
    {
        double dx = 0.0, dy = 0.0;       // scene distances to move the dragged edges
        bool snappedX = false, snappedY = false;
        QLineF xLine, yLine;             // matching lines of the item snaps (null: none)
    };

    // Which edges of the item the handle drags (scene coordinates).
    struct Edges
    {
        bool top = false, bottom = false, left = false, right = false;
    };
    static Edges draggedEdges(const Press& press, const QTransform& itemToScene);

    // The magnet distances for the item's scene rectangle mr: print magnets when print is
    // given, then the first of the other items' rectangles within range (not while Shift is
    // held).
    static Magnets magnets(const QRectF& mr, double range, const QList<QRectF>& others,
                           const PrintRects* print, const Edges& edges, bool shift);

    // The step moved so that the dragged edges land on the magnet lines; false (and the step
    // left as it was) when both sides would fall below 10.
    static bool applyMagnets(Step& step, const Press& press, const QTransform& presentMatrix,
                             const Magnets& magnets);

    // A matching line through the value along the union of both rectangles.
    static QLineF matchingLine(bool vertical, double value, const QRectF& a, const QRectF& b);
};

} // namespace fun_040904

#endif // KPRECTRESIZE_H
