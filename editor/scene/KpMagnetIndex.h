#ifndef KPMAGNETINDEX_H
#define KPMAGNETINDEX_H

// The magnet rectangles of a scene for one dragged item, sorted by each edge, so that a drag
// step finds the first rectangle in reach in logarithmic time instead of walking all of
// them. "First" keeps the order of the scene's magnet map: print rectangles of the pages
// (role 1) before the other items (role 2), the newest first within a role.

#include <QtCore/QMultiMap>
#include <QtCore/QPair>
#include <QtCore/QRectF>
#include <QtCore/QVector>

#include "KpGScene.h"

namespace fun_040904 {

class KpMagnetIndex
{
public:
    // Left, right, top and bottom edges are looked up among the other items (role 2);
    // centres among all rectangles.
    enum Edge { left, right, horizontalCentre, top, bottom, verticalCentre };

    explicit KpMagnetIndex(const QMultiMap<KpGScene::MagnetRole, QRectF>& magnets);

    static double edge(Edge which, const QRectF& r);
    // The first rectangle (in map order) whose edge minus value lies strictly between
    // -range and range; null when none does.
    const QRectF* first(Edge which, double value, double range) const;
    int size() const { return myRects.size(); }

private:
    QVector<QRectF> myRects;                 // in map order
    QVector<QPair<double, int>> mySorted[6]; // edge value and place in myRects
};

} // namespace fun_040904

#endif // KPMAGNETINDEX_H
