/*
 * Finds a magnet rectangle for a dragged edge by binary search. The constructor copies the
 * rectangles in map order and fills one sorted list per edge with pairs of edge value and place;
 * first then scans the window around a value and keeps the lowest place it meets.
 */
#include "KpMagnetIndex.h"

#include <algorithm>
#include <cmath>

namespace fun_040904 {

KpMagnetIndex::KpMagnetIndex(const QMultiMap<KpGScene::MagnetRole, QRectF>& magnets)
{
    myRects.reserve(magnets.size());
    for (auto it = magnets.cbegin(); it != magnets.cend(); ++it) {
        const int place = myRects.size();
        myRects.append(it.value());
        for (int e = left; e <= verticalCentre; ++e) {
            const bool centre = e == horizontalCentre || e == verticalCentre;
            if (centre || it.key() == KpGScene::ItemMagnet)
                mySorted[e].append(qMakePair(edge(Edge(e), it.value()), place));
        }
    }
    for (auto& sorted : mySorted)
        std::sort(sorted.begin(), sorted.end());
}

double KpMagnetIndex::edge(Edge which, const QRectF& r)
{
    switch (which) {
    case left:
        return r.left();
    case right:
        return r.left() + r.width();
    case horizontalCentre:
        return r.left() + r.width() / 2;
    case top:
        return r.top();
    case bottom:
        return r.top() + r.height();
    case verticalCentre:
        return r.top() + r.height() / 2;
    }
    return 0.0;
}

const QRectF* KpMagnetIndex::first(Edge which, double value, double range) const
{
    const QVector<QPair<double, int>>& sorted = mySorted[which];
    // A little wider than the range, then the exact test of the difference.
    const double slack = 1e-9 * (1.0 + std::abs(value) + range);
    // Place -1 sorts before the real places, so no pair at the boundary value is passed over.
    auto it = std::lower_bound(sorted.cbegin(), sorted.cend(),
                               qMakePair(value - range - slack, -1));
    int best = -1;
    for (; it != sorted.cend() && it->first < value + range + slack; ++it) {
        const double difference = it->first - value;
        // With value 100 and range 5, edges at 96 and 103 qualify and 105 does not; the lower
        // place wins, even if its edge is farther away.
        if (-range < difference && difference < range && (best < 0 || it->second < best))
            best = it->second;
    }
    return best < 0 ? nullptr : &myRects[best];
}

} // namespace fun_040904
