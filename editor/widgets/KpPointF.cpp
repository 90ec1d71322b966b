#include "KpPointF.h"

#include <cmath>

namespace fun_040904 {

const double KpPointF::myPi = std::acos(-1.0);

KpPointF::KpPointF(const QPointF& point) : QPointF(point) {}

KpPointF::KpPointF(double x, double y) : QPointF(x, y) {}

KpPointF::~KpPointF() = default;

double KpPointF::norm2() const
{
    return std::sqrt(x() * x() + y() * y());
}

double KpPointF::arg() const
{
    if (x() == 0.0 && y() == 0.0)
        return -1.0;
    const double a = std::acos(x() / norm2());
    return y() < 0 ? 2 * myPi - a : a;
}

double KpPointF::argDeg() const
{
    if (x() == 0.0 && y() == 0.0)
        return -1.0;
    return arg() * 360.0 / (2 * myPi);
}

KpPointF KpPointF::fromPolarCoords(double angle, double radius)
{
    return KpPointF(radius * std::cos(angle), radius * std::sin(angle));
}

KpPointF KpPointF::fromPolarCoordsDeg(double angle, double radius)
{
    return fromPolarCoords(angle * myPi / 180.0, radius);
}

double KpPointF::angleDeg(const QPointF& a, const QPointF& b)
{
    const double da = KpPointF(a).argDeg();
    const double db = KpPointF(b).argDeg();
    if (da == -1.0 || db == -1.0)
        return -1.0;
    double d = db - da;
    if (d < 0)
        d += 360.0;
    return d;
}

} // namespace fun_040904
