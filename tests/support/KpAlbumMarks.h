#ifndef KPALBUMMARKS_H
#define KPALBUMMARKS_H

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace KpTestSupport {

// What the album shows of its tiles' "in shopping cart" marks, a text a tile: its title, then
// "badge" when the black box with the count covers the top right corner of its picture (else
// "no badge"), then the tooltip's line above the picture's path, or "-" when it has none.
inline QStringList albumMarks(const QAbstractItemModel& album)
{
    QStringList shown;
    for (int row = 0; row < album.rowCount(); ++row) {
        const QModelIndex tile = album.index(row, 0);
        const QIcon icon = tile.data(Qt::DecorationRole).value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        const QImage picture = sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
        const bool badge = !picture.isNull() && picture.pixelColor(picture.width() - 2, 1) == QColor(Qt::black);
        const QStringList tip = tile.data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
        shown << QStringLiteral("%1 %2 %3")
                     .arg(tile.data(Qt::DisplayRole).toString(),
                          badge ? QStringLiteral("badge") : QStringLiteral("no badge"),
                          tip.size() > 1 ? tip.first() : QStringLiteral("-"));
    }
    return shown;
}

} // namespace KpTestSupport

#endif // KPALBUMMARKS_H
