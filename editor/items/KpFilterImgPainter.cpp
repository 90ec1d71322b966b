/*
 * Changes a pixmap in place, step by step. The duotone and the transparency convert it to an
 * image, rewrite the pixels and convert it back, while the tint is painted straight onto the
 * pixmap. Each step tests its own switch and returns early if it has nothing to do, so it can also
 * be called alone.
 */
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
    // The duotone has to come before the tint: it keeps just the grey value of a pixel, so a tint
    // laid on earlier would lose its hue.
    applyMonochromeOnPixmap(pixmap, filter);
    applyColorTintOnPixmap(pixmap, filter);
    applyTransparenceOnPixmap(pixmap, filter);
}

namespace {

// a × b / 255, rounded: the product of two alpha values.
inline int alphaProduct(int a, int b)
{
    // Divides by 255 with shifts: 200 × 150 is 30128 after adding 128, and (30128 + 117) >> 8 =
    // 118, the rounded value of 117.65.
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

// Every step keeps the picture's own alpha (a cut-out's transparent parts stay transparent):
// what a step makes transparent is combined with it, never put in its place.

void KpFilterImgPainter::applyMonochromeOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const
{
    if (!filter || !filter->isMonochrome || pixmap.isNull())
        return;
    const QRgb bright = filter->colorBright.rgba();
    const QRgb dark = filter->colorDark.rgba();
    const bool needsAlpha = qAlpha(bright) < 255 || qAlpha(dark) < 255;
    const bool ownAlpha = pixmap.hasAlphaChannel();
    // Neither format stores colours multiplied by alpha, so qGray() sees the real colour of
    // translucent pixels.
    QImage image = pixmap.toImage().convertToFormat(
        needsAlpha || ownAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int g = qGray(line[x]);
            // The weights g and h add up to 255, so a mixed channel fits in a byte: grey 100
            // between dark 0 and bright 255 gives 25500 / 256 = 99.
            const int h = 255 - g;
            int alpha = ownAlpha ? qAlpha(line[x]) : 255;
            if (needsAlpha)
                alpha = alphaProduct(alpha, (g * qAlpha(bright) + h * qAlpha(dark)) / 256);
            line[x] = qRgba((g * qRed(bright) + h * qRed(dark)) / 256,
                            (g * qGreen(bright) + h * qGreen(dark)) / 256,
                            (g * qBlue(bright) + h * qBlue(dark)) / 256, alpha);
        }
    }
    pixmap = QPixmap::fromImage(image);
}

void KpFilterImgPainter::applyColorTintOnPixmap(QPixmap& pixmap, const KpFilterImg* filter) const
{
    if (!filter || !filter->hasColorTint || !filter->colorTint.isValid() ||
        filter->colorTint.alpha() <= 0 || pixmap.isNull())
        return;
    // Destroyed at the end of the function, which finishes the painting before the next step reads
    // the pixmap.
    QPainter painter(&pixmap);
    // Over the picture only: its transparent parts take no colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(pixmap.rect(), filter->colorTint);
}

void KpFilterImgPainter::applyTransparenceOnPixmap(QPixmap& pixmap,
                                                   const KpFilterImg* filter) const
{
    if (!filter || !filter->hasOpacity || filter->opacity >= 255 || pixmap.isNull())
        return;
    // Unpremultiplied, so that the alpha byte can be changed alone; an opaque pixel at opacity 150
    // gets alpha 150.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const int opacity = filter->opacity;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0x00ffffffu) |
                      (QRgb(alphaProduct(qAlpha(line[x]), opacity)) << 24);
    }
    pixmap = QPixmap::fromImage(image);
}

} // namespace fun_040904
