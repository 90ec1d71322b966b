/*
 * Places items from left to right and starts a new line when the next one does not fit. The list
 * items holds widgets, nested layouts and spacers in order; stretches holds the factors of those
 * spacers that grow, which is how a stretch is told from a fixed space. arrange does the work for
 * both heightForWidth, which only measures, and setGeometry, which also moves the items, so the
 * two agree on the line breaks. Changes to the list call invalidate so that Qt asks for the sizes
 * again.
 */
#include "KpFlowLayout.h"

#include <QSpacerItem>
#include <QWidget>

KpFlowLayout::KpFlowLayout(QWidget* parent) : QLayout(parent) {}

KpFlowLayout::~KpFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. The layout owns its items,
    // but deleting a widget's item leaves the widget alone.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void KpFlowLayout::addSpacing(int size)
{
    addItem(new QSpacerItem(size, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
}

void KpFlowLayout::addStretch(int stretch)
{
    auto* item = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The factor is recorded before addItem; a negative one counts as 0.
    stretches.insert(item, qMax(0, stretch));
    addItem(item);
}

void KpFlowLayout::addLayout(QLayout* layout)
{
    // adoptLayout fails for a layout that already has a parent, which is then not added.
    if (layout && adoptLayout(layout))
        addItem(layout);
}

int KpFlowLayout::stretch(int index) const
{
    // An index out of range yields a null item, which has no entry, hence 0.
    return stretches.value(items.value(index), 0);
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
    return items.value(index);
}

QLayoutItem* KpFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    QLayoutItem* item = items.takeAt(index);
    // The key is the item's address, so the entry must go before the caller can delete the item
    // and the address be used again.
    stretches.remove(item);
    if (QLayout* layout = item->layout()) {
        // The caller owns the layout from here on, so this layout must give up being its parent.
        if (layout->parent() == this)
            layout->setParent(nullptr);
    }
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
    // The widest item on a line of its own, at its minimum: a button's minimum is its whole
    // text, while a selector that grows with its entries (an album of a long name) gives way
    // down to its own minimum width, so that the column never outgrows its window.
    QSize size;
    for (QLayoutItem* item : items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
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
        // Spacers report themselves as empty too, so they are let through explicitly; what is
        // skipped are items such as hidden widgets.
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
    // The items of each line with their places, the stretch before each and the stretch at
    // the line's end; then placed with the line's height and its free room shared out.
    struct Placed { QLayoutItem* item; int x; QSize size; int stretchBefore; };
    struct Line { QList<Placed> placed; int trailingStretch = 0; };
    QList<Line> lines(1);
    int x = area.x();
    int pendingSpace = 0;
    int pendingStretch = 0;
    for (QLayoutItem* item : items) {
        // Spacers are not placed. Their room is collected until the next visible item shows
        // whether it stays on this line.
        if (item->spacerItem()) {
            if (stretches.contains(item))
                pendingStretch += stretches.value(item);
            else
                pendingSpace += item->sizeHint().width();
            continue;
        }
        if (item->isEmpty())
            continue;
        // The minimum is applied last and so wins over a smaller maximum.
        QSize size = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        // An item wider than a whole line takes the line, as far as its minimum allows.
        if (size.width() > area.width())
            size.setWidth(qMax(item->minimumSize().width(), area.width()));
        Line* line = &lines.last();
        const int before = line->placed.isEmpty() ? 0 : gap + pendingSpace;
        // With an area 100 wide, a gap of 5 and items of 60 and 40, the second would end at 105
        // and wraps. The first item of a line never wraps, however wide, so no line is left empty
        // before it. QRect::right() is the last pixel inside, hence the + 1.
        if (!line->placed.isEmpty() && x + before + size.width() > area.right() + 1) {
            // The stretch before the break stays with the old line as its end; fixed space before
            // the break is dropped.
            line->trailingStretch += pendingStretch;
            lines.append(Line());
            // The append may move the lines in memory, so the pointer is fetched again.
            line = &lines.last();
            x = area.x();
            pendingStretch = 0;
        } else {
            x += before;
        }
        line->placed.append(Placed{item, x, size, line->placed.isEmpty() ? 0 : pendingStretch});
        x += size.width();
        pendingSpace = 0;
        pendingStretch = 0;
    }
    lines.last().trailingStretch += pendingStretch;

    int y = area.y();
    bool firstLine = true;
    for (const Line& line : std::as_const(lines)) {
        // Without visible items the single initial line is empty and only the margins add to the
        // height.
        if (line.placed.isEmpty())
            continue;
        int height = 0;
        int total = line.trailingStretch;
        for (const Placed& p : line.placed) {
            height = qMax(height, p.size.height());
            total += p.stretchBefore;
        }
        if (!firstLine)
            y += gap;
        if (apply) {
            const Placed& last = line.placed.last();
            const int free = qMax(0, area.right() + 1 - (last.x + last.size.width()));
            int stretchSoFar = 0;
            for (const Placed& p : line.placed) {
                stretchSoFar += p.stretchBefore;
                // Each item moves by the share of the stretches up to it: with 100 free and
                // factors 1 before the second item and 1 at the end, the second item moves by 50.
                // A line without stretch stays at the left.
                const int shift = total > 0 ? free * stretchSoFar / total : 0;
                // Lower items are centred in the height of their line.
                p.item->setGeometry(QRect(QPoint(p.x + shift, y + (height - p.size.height()) / 2), p.size));
            }
        }
        y += height;
        firstLine = false;
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}
