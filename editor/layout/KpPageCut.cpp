/*
 * Divides a rectangle into cells with a binary tree of cuts, where an empty child slot stands for
 * one cell. The static functions recurse over the tree and accept null, so a tree without cuts is
 * a single cell. A node owns its two subtrees.
 */
#include "KpPageCut.h"

#include <algorithm>

namespace fun_040904 {

KpPageCut::KpPageCut()
    : myOrientation(Qt::Horizontal),
      myRatio(0.5),
      mySpace(0.0),
      myFirstCut(nullptr),
      mySecondCut(nullptr)
{
}

KpPageCut::~KpPageCut()
{
    delete myFirstCut;
    delete mySecondCut;
}

QPair<QRectF, QRectF> KpPageCut::singleCut(const QRectF& r) const
{
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    if (myOrientation == Qt::Horizontal) {
        // The gap is centered on the cut: width 100 at x 0, ratio 0.25 and space 10 give 0 to 20
        // and 30 to 100. A gap too large for a part makes its length negative, which the caller
        // has to check.
        const double c = x + w * myRatio;
        return qMakePair(QRectF(x, y, c - mySpace / 2 - x, h),
                         QRectF(c + mySpace / 2, y, w - (c + mySpace / 2 - x), h));
    }
    const double c = y + h * myRatio;
    return qMakePair(QRectF(x, y, w, c - mySpace / 2 - y),
                     QRectF(x, c + mySpace / 2, w, h - (c + mySpace / 2 - y)));
}

QList<QRectF> KpPageCut::cut(const KpPageCut* node, const QRectF& rect)
{
    if (!node)
        return {rect};
    const QPair<QRectF, QRectF> parts = node->singleCut(rect);
    return cut(node->myFirstCut, parts.first) + cut(node->mySecondCut, parts.second);
}

int KpPageCut::countCut(const KpPageCut* node)
{
    if (!node)
        return 1;
    return countCut(node->myFirstCut) + countCut(node->mySecondCut);
}

int KpPageCut::sections(const KpPageCut* node, Qt::Orientation orientation)
{
    if (!node)
        return 1;
    const int first = sections(node->myFirstCut, orientation);
    const int second = sections(node->mySecondCut, orientation);
    // Cuts along the asked direction add their cells; across it, the fuller side counts.
    if (node->myOrientation == orientation)
        return first + second;
    return std::max(first, second);
}

QString KpPageCut::dump(const KpPageCut* node)
{
    if (!node)
        return QStringLiteral("0");
    return QLatin1String(node->myOrientation == Qt::Horizontal ? "H" : "V") +
           QString::number(node->myRatio, 'g', 6) + QLatin1Char('(') + dump(node->myFirstCut) +
           QLatin1Char(',') + dump(node->mySecondCut) + QLatin1Char(')');
}

void KpPageCut::setCut(KpPageCut*& slot, KpPageCut* node)
{
    // Deleting the old subtree would otherwise destroy the node being set. For the same reason the
    // new node must not lie inside the old subtree.
    if (slot == node)
        return;
    delete slot;
    slot = node;
}

} // namespace fun_040904
