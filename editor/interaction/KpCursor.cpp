/*
 * Makes two mouse cursors out of two-colour pictures and masks. A vector path chosen by name is
 * painted on a white 16 by 16 image, once as the picture and once as the wider mask. createCursor
 * prefers a picture and mask found in the host's folders, takes the painted pair otherwise, and
 * turns either pair into a cursor. resize and rotate each keep their cursor in a local static, so
 * the folders are searched at the first call only.
 */
#include "KpCursor.h"

#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"

#include <QtCore/QDir>
#include <QtGui/QBitmap>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace fun_040904 {

namespace {

// The shapes of the built-in cursors, drawn on 16 by 16 pixels.
QPainterPath shape(const QString& name)
{
    QPainterPath path;
    if (name == QLatin1String("resize")) {
        // A cross with arrow heads at its four ends.
        path.addRect(7, 3, 2, 10);
        path.addRect(3, 7, 10, 2);
        path.addPolygon(QPolygonF({QPointF(8, 0), QPointF(11, 3), QPointF(5, 3)}));
        path.addPolygon(QPolygonF({QPointF(8, 16), QPointF(11, 13), QPointF(5, 13)}));
        path.addPolygon(QPolygonF({QPointF(0, 8), QPointF(3, 5), QPointF(3, 11)}));
        path.addPolygon(QPolygonF({QPointF(16, 8), QPointF(13, 5), QPointF(13, 11)}));
    } else {
        // Two arcs of a circle with an arrow head at the end of each.
        QPainterPath arcs;
        // Angles count counterclockwise from three o'clock: the arcs cover 20 to 160 and 200 to
        // 340 degrees, and the arrow heads sit at the gaps on the left and right.
        arcs.arcMoveTo(2, 2, 12, 12, 20);
        arcs.arcTo(2, 2, 12, 12, 20, 140);
        arcs.arcMoveTo(2, 2, 12, 12, 200);
        arcs.arcTo(2, 2, 12, 12, 200, 140);
        // An arc is a line without area, and the picture is filled without a pen; the stroker
        // gives the arcs an outline two pixels wide that can be filled.
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        path = stroker.createStroke(arcs);
        path.addPolygon(QPolygonF({QPointF(1, 5), QPointF(6, 5), QPointF(3, 9)}));
        path.addPolygon(QPolygonF({QPointF(15, 11), QPointF(10, 11), QPointF(13, 7)}));
    }
    return path.simplified();
}

QImage draw(const QString& name, bool mask)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Smoothed edges would bring in greys, which the conversion to Format_Mono would scatter into
    // dots.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPainterPath path = shape(name);
    if (mask) {
        // The mask covers the shape with a one-pixel border, so the black shape shows on
        // any background with a white outline.
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::black);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
    }
    painter.drawPath(path);
    painter.end();
    return image.convertToFormat(QImage::Format_Mono);
}

QImage loadShipped(const QString& folder, const QString& file)
{
    return QImage(QDir(folder).filePath(file));
}

} // namespace

QImage KpCursor::builtInImage(const QString& name)
{
    return draw(name, false);
}

QImage KpCursor::builtInMask(const QString& name)
{
    return draw(name, true);
}

QCursor KpCursor::createCursor(const QString& name, const QImage& image, const QImage& mask)
{
    QImage picture;
    QImage pictureMask;
    if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface()) {
        for (const QString& folder : {host->resourceDir(QStringLiteral("cursors")),
                                      host->resourceDir(QStringLiteral(
                                          "../../shared/Resources/cursors"))}) {
            picture = loadShipped(folder, name + QStringLiteral(".jpg"));
            if (!picture.isNull()) {
                // A folder with the picture ends the search even if its mask does not load; the
                // test below then takes both built-in images, so a shipped picture is never
                // combined with a built-in mask.
                pictureMask = loadShipped(folder, name + QStringLiteral("_mask.jpg"));
                break;
            }
        }
    }
    if (picture.isNull() || pictureMask.isNull()) {
        picture = image;
        pictureMask = mask;
    }
    // QCursor shows black where picture and mask are both black, white where only the mask is, and
    // the background where neither is.
    const QBitmap bitmap = QBitmap::fromImage(picture.convertToFormat(QImage::Format_Mono));
    const QBitmap maskBitmap =
        QBitmap::fromImage(pictureMask.convertToFormat(QImage::Format_Mono));
    return QCursor(bitmap, maskBitmap, -1, -1);
}

const QCursor& KpCursor::resize()
{
    static const QCursor cursor = createCursor(QStringLiteral("resize"),
                                               builtInImage(QStringLiteral("resize")),
                                               builtInMask(QStringLiteral("resize")));
    return cursor;
}

const QCursor& KpCursor::rotate()
{
    static const QCursor cursor = createCursor(QStringLiteral("rotate"),
                                               builtInImage(QStringLiteral("rotate")),
                                               builtInMask(QStringLiteral("rotate")));
    return cursor;
}

} // namespace fun_040904
