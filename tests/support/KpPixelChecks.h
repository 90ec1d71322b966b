#ifndef KPPIXELCHECKS_H
#define KPPIXELCHECKS_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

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
