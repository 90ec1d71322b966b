/*
 * Fills the painter's whole logical window, not a fixed size, with a diagonal gradient, so callers
 * may choose their own window beforehand.
 */
#include "KpDataResource.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace fun_040904 {

void KpDataResource::paintThumbBackgroundGradient(QPainter& painter) const
{
    const QRectF window(painter.window());
    QLinearGradient gradient(window.bottomLeft(), window.topRight());
    gradient.setColorAt(0, QColor(0, 0, 0));
    gradient.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(window, QBrush(gradient));
}

} // namespace fun_040904
