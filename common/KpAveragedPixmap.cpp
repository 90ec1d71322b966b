#include "KpAveragedPixmap.h"

#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <cmath>

namespace KpPLUGIN {

namespace {

// The device pixels one picture pixel spans along one side, scale s of n pixels: at least one.
int coveredPixels(int n, double s)
{
    // A scale that is 1 up to rounding keeps the side.
    const double v = double(n) * s;
    return qMax(1, qCeil(v - 1e-6));
}

} // namespace

QSize KpAveragedPixmap::reducedSize(const QSize& pictureSize, const QTransform& toDevice)
{
    // The length a picture pixel's edge has on the device, along the picture's rows and
    // columns (also when the picture is turned).
    const double sx = std::hypot(toDevice.m11(), toDevice.m12());
    const double sy = std::hypot(toDevice.m21(), toDevice.m22());
    QSize size = pictureSize;
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return size;
    if (sx < 1.0)
        size.setWidth(qMin(pictureSize.width(), coveredPixels(pictureSize.width(), sx)));
    if (sy < 1.0)
        size.setHeight(qMin(pictureSize.height(), coveredPixels(pictureSize.height(), sy)));
    return size;
}

bool KpAveragedPixmap::averagesOn(const QPainter* painter)
{
    // Screens and pictures are drawn by the raster engine; a PDF or a printer keeps the
    // picture's own pixels.
    const QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    return engine && engine->type() == QPaintEngine::Raster;
}

QPixmap KpAveragedPixmap::reduced(const QPixmap& pixmap, const QSize& size)
{
    QImage image = pixmap.toImage();
    // The toolkit's smooth scaling averages the area of every target pixel in these formats.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image = image.convertToFormat(format);
    return QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void KpAveragedPixmap::clear()
{
    myKey = 0;
    mySize = QSize();
    myReduced = QPixmap();
}

void KpAveragedPixmap::draw(QPainter* painter, const QRectF& target, const QPixmap& pixmap,
                            const QRectF& source)
{
    if (!painter || pixmap.isNull() || target.isEmpty() || source.isEmpty())
        return;
    if (!averagesOn(painter)) {
        painter->drawPixmap(target, pixmap, source);
        return;
    }
    double ratio = 1.0;
    if (const QPaintDevice* device = painter->device())
        ratio = qMax(1.0, device->devicePixelRatio());
    const QTransform toDevice =
        QTransform::fromScale(target.width() / source.width(), target.height() / source.height()) *
        painter->combinedTransform() * QTransform::fromScale(ratio, ratio);
    const QSize size = reducedSize(pixmap.size(), toDevice);
    if (size == pixmap.size()) {
        painter->drawPixmap(target, pixmap, source);
        return;
    }
    if (myKey != pixmap.cacheKey() || mySize != size || myReduced.isNull()) {
        myReduced = reduced(pixmap, size);
        myKey = pixmap.cacheKey();
        mySize = size;
    }
    const double fx = double(size.width()) / pixmap.width();
    const double fy = double(size.height()) / pixmap.height();
    const QRectF part(source.x() * fx, source.y() * fy, source.width() * fx, source.height() * fy);
    // What remains is a placement at about one to one, which filtering keeps in place.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    if (!smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, myReduced, part);
    if (!smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace KpPLUGIN
