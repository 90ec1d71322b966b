#ifndef KPCARDPANELS_H
#define KPCARDPANELS_H

// The panels of a folded card for the 3D card preview: the front picture cut at the folds into
// full-height strips from left to right, and for each strip the part of the back picture that
// lies behind it when the sheet is turned over (the strip mirrored across the sheet).

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QImage>

namespace fun_040904 {

class KpCardFolding;

struct KpCardPanels
{
    // Panel rectangles in the front picture, left to right.
    QList<QRect> frontRects;
    // The mirrored rectangles in the back picture, in reverse order (the last one lies behind
    // the first front panel).
    QList<QRect> backRects;
    QList<QImage> fronts;
    // Cut at backRects; null pictures when the back is null.
    QList<QImage> backs;

    static KpCardPanels split(const QImage& front, const QImage& back,
                              const KpCardFolding& folding);
};

} // namespace fun_040904

#endif // KPCARDPANELS_H
