#ifndef KPPOINTF_H
#define KPPOINTF_H

#include <QtCore/QPointF>

namespace fun_040904 {

// A point with the vector helpers of the editor's circular controls (shadow direction and
// distance, ring menu, flick scrolling). Angles run from the positive x axis towards the
// positive y axis, in [0, 2π) or [0, 360): clockwise on screen, where y points down. The
// null point has no direction: its angles are -1.
class KpPointF : public QPointF
{
public:
    KpPointF(const QPointF& point);
    KpPointF(double x, double y);
    virtual ~KpPointF();

    double norm2() const;
    double arg() const;    // radians, -1.0 for the null point
    double argDeg() const; // degrees, -1.0 for the null point

    static KpPointF fromPolarCoords(double angle, double radius);    // angle in radians
    static KpPointF fromPolarCoordsDeg(double angle, double radius); // angle in degrees
    // The angle from direction a to direction b in degrees, in [0, 360); -1 when either is null.
    static double angleDeg(const QPointF& a, const QPointF& b);

    static const double myPi;
};

} // namespace fun_040904

#endif // KPPOINTF_H
