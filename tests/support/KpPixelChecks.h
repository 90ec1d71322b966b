#ifndef KPPIXELCHECKS_H
#define KPPIXELCHECKS_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// A checkerboard of one-pixel squares, first where x + y is even, second where it is odd: a
// pattern finer than any picture shown smaller than its pixels, its mean the two's average.
inline QImage pixelBoard(int width, int height, QRgb first = qRgb(0, 0, 0), QRgb second = qRgb(255, 255, 255))
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (x + y) % 2 ? second : first;
    }
    return image;
}

// The pixels of area whose channels lie outside lowest..highest: how many, and the first few
// with their places, as text for a failing check; empty when there are none.
inline QString pixelsOutside(const QImage& image, const QRect& area, const QColor& lowest,
                             const QColor& highest)
{
    QStringList found;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < lowest.red() || c.red() > highest.red() || c.green() < lowest.green()
                || c.green() > highest.green() || c.blue() < lowest.blue() || c.blue() > highest.blue()) {
                if (found.size() < 5)
                    found << QStringLiteral("(%1, %2) %3").arg(x).arg(y).arg(c.name());
                ++count;
            }
        }
    }
    if (!count)
        return QString();
    return QStringLiteral("%1 of %2 pixels, e.g. %3")
        .arg(count)
        .arg(area.width() * area.height())
        .arg(found.join(QStringLiteral(", ")));
}

// The same for grey levels lowest..highest in every channel.
inline QString notGrey(const QImage& image, const QRect& area, int lowest, int highest)
{
    return pixelsOutside(image, area, QColor(lowest, lowest, lowest), QColor(highest, highest, highest));
}

#endif
