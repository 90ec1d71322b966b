#include "KpFilterImgPainter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include "KpFilterImg.h"

namespace fun_040904 {

void KpFilterImgPainter::applyFilterOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const
{
    if (pixmap.isNull() || !filter)
        return;
    applyMonochromeOnPixmap(pixmap, filter);
    applyColorTintOnPixmap(pixmap, filter);
    applyTransparenceOnPixmap(pixmap, filter);
}

void KpFilterImgPainter::applyMonochromeOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const
{
    if (!filter || !filter->isMonochrome || pixmap.isNull())
        return;
    const QRgb bright = filter->colorBright.rgba();
    const QRgb dark = filter->colorDark.rgba();
    const bool needsAlpha = qAlpha(bright) < 255 || qAlpha(dark) < 255;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    QImage alpha;
    if (needsAlpha)
        alpha = QImage(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        QRgb* alphaLine = needsAlpha ? reinterpret_cast<QRgb*>(alpha.scanLine(y)) : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            const int h = 255 - g;
            line[x] = qRgba((g * qRed(bright) + h * qRed(dark)) / 256,
                            (g * qGreen(bright) + h * qGreen(dark)) / 256,
                            (g * qBlue(bright) + h * qBlue(dark)) / 256, 255);
            if (alphaLine) {
                const int a = (g * qAlpha(bright) + h * qAlpha(dark)) / 256;
                alphaLine[x] = qRgb(a, a, a);
            }
        }
    }
    if (needsAlpha) {
        image.setAlphaChannel(alpha.convertToFormat(QImage::Format_Grayscale8));
        pixmap = QPixmap::fromImage(image);
    } else {
        pixmap = QPixmap::fromImage(image);
    }
}

void KpFilterImgPainter::applyColorTintOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const
{
    if (!filter || !filter->hasColorTint || !filter->colorTint.isValid() ||
        filter->colorTint.alpha() <= 0 || pixmap.isNull())
        return;
    QPainter painter(&pixmap);
    painter.fillRect(pixmap.rect(), filter->colorTint);
}

void KpFilterImgPainter::applyTransparenceOnPixmap(QPixmap& pixmap,
                                                   const KpFilterImg* filter) const
{
    if (!filter || !filter->hasOpacity || filter->opacity >= 255 || pixmap.isNull())
        return;
    // Without its old alpha, so that the one opacity replaces what earlier steps produced.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    QImage alpha(image.size(), QImage::Format_Grayscale8);
    alpha.fill(filter->opacity);
    image.setAlphaChannel(alpha);
    pixmap = QPixmap::fromImage(image);
}

} // namespace fun_040904
