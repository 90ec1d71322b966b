/*
 * Cuts both pictures of a card along the folds, with the rectangles taken from the front's size
 * alone, so the back is expected to be equally large.
 */
#include "KpCardPanels.h"

#include "KpCardFolding.h"

namespace fun_040904 {

KpCardPanels KpCardPanels::split(const QImage& front, const QImage& back,
                                 const KpCardFolding& folding)
{
    KpCardPanels result;
    const QRectF sheet(front.rect());
    const QList<QRectF> panels = folding.split(sheet);
    for (const QRectF& panel : panels) {
        // On a 300 wide sheet, panels 0-100 and 100-300 mirror to 200-300 and 0-200; prepending
        // leaves backRects running left to right.
        const QRectF mirrored((sheet.x() + sheet.width()) - (panel.x() + panel.width()),
                              panel.y(), panel.width(), panel.height());
        result.frontRects.append(panel.toRect());
        result.backRects.prepend(mirrored.toRect());
    }
    for (const QRect& rect : result.frontRects)
        result.fronts.append(front.isNull() ? QImage() : front.copy(rect));
    for (const QRect& rect : result.backRects)
        result.backs.append(back.isNull() ? QImage() : back.copy(rect));
    return result;
}

} // namespace fun_040904
