/*
 * Lays out items from left to right and starts a new line when the next one no longer fits, so the
 * height depends on the width. heightForWidth() and setGeometry() both go through arrange(), which
 * only measures for the first and also moves the items for the second, so the reported height
 * matches the placement. Spacers widen the distance between neighbours but are not placed
 * themselves. The layout owns its items and deletes them in its destructor.
 */
#include "KpFlowLayout.h"

#include <QSpacerItem>
#include <QWidget>

KpFlowLayout::KpFlowLayout(QWidget* parent) : QLayout(parent) {}

KpFlowLayout::~KpFlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void KpFlowLayout::addSpacing(int size)
{
    addItem(new QSpacerItem(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void KpFlowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
    invalidate();
}

int KpFlowLayout::count() const
{
    return items.size();
}

QLayoutItem* KpFlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how Qt's loops over a layout find the
    // end.
    return items.value(index);
}

QLayoutItem* KpFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* item = items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations KpFlowLayout::expandingDirections() const
{
    return {};
}

bool KpFlowLayout::hasHeightForWidth() const
{
    return true;
}

int KpFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize KpFlowLayout::minimumSize() const
{
    // The widest item on a line of its own.
    QSize size;
    for (QLayoutItem* item : items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize KpFlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    bool first = true;
    for (QLayoutItem* item : items) {
        // A spacer item reports itself as empty, so it is exempted here for its width to count.
        if (item->isEmpty() && !item->spacerItem())
            continue;
        const QSize hint = item->sizeHint();
        if (!item->spacerItem() && !first)
            width += spacing();
        width += hint.width();
        if (!item->spacerItem()) {
            height = qMax(height, hint.height());
            first = false;
        }
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void KpFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int KpFlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = qMax(0, spacing());
    // The items of each line with their widths, then placed with the line's height.
    struct Placed { QLayoutItem* item; int x; QSize size; };
    QList<QList<Placed>> lines(1);
    int x = area.x();
    int pendingSpace = 0;
    for (QLayoutItem* item : items) {
        if (item->spacerItem()) {
            pendingSpace += item->sizeHint().width();
            continue;
        }
        if (item->isEmpty())
            continue;
        // The minimum is applied last and so wins over a smaller maximum.
        const QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // Spacing collected since the previous item counts only within a line; at the start of a
        // line it is dropped.
        const int before = lines.last().isEmpty() ? 0 : gap + pendingSpace;
        // right() is the last pixel inside the area, hence the + 1: in a width of 100, items of 40
        // and 50 with a gap of 10 end at 100 and still share a line. The first item of a line is
        // accepted even when it is wider than the area.
        if (!lines.last().isEmpty() && x + before + size.width() > area.right() + 1) {
            lines.append(QList<Placed>());
            x = area.x();
        } else {
            x += before;
        }
        lines.last().append(Placed{item, x, size});
        x += size.width();
        pendingSpace = 0;
    }
    int y = area.y();
    bool firstLine = true;
    for (const QList<Placed>& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        int height = 0;
        for (const Placed& p : line)
            height = qMax(height, p.size.height());
        if (!firstLine)
            y += gap;
        if (apply) {
            // Items are centred in the line's height: one 20 high in a line of 30 sits 5 lower.
            for (const Placed& p : line)
                p.item->setGeometry(QRect(QPoint(p.x, y + (height - p.size.height()) / 2), p.size));
        }
        y += height;
        firstLine = false;
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}
