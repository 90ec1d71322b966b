#ifndef KPAVERAGEDPIXMAP_H
#define KPAVERAGEDPIXMAP_H

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QPainter;
class QTransform;

namespace KpPLUGIN {

// Draws a picture on the screen or into a picture the way the thumbnails are made: where it
// comes out smaller than its pixels, every screen pixel is the average of the picture pixels
// it covers, over two of them at least (a copy reduced so is drawn), instead of the painter
// picking one or four of them, which turns fine patterns (a one-pixel checkerboard, a dithered GIF) into
// hard patterns and moire that are not in the picture. Enlarged by less than two (a picture a
// little larger than its pixels, on a screen of 150 % at its own size), every screen pixel is
// the average of two picture pixels, so that such a pattern is its mean there too and not
// bands where the pixels fall in and out of step with the screen's. At its size, or at twice
// its size and more, the picture itself is drawn. The copy is kept until the picture or the
// size it is drawn at changes, so that panning and repainting cost nothing more.
//
// Only screens and pictures get the reduced copy: a printer or a PDF receives the picture's
// own pixels. Transparency is kept (the copy is made of the picture as it is, alpha and all).
// Shared by the main library and the editor plug-in.
class KpAveragedPixmap
{
public:
    // Draws the part source of pixmap (in its pixels) into target (in the painter's
    // coordinates), as QPainter::drawPixmap(target, pixmap, source) does.
    void draw(QPainter* painter, const QRectF& target, const QPixmap& pixmap, const QRectF& source);
    void draw(QPainter* painter, const QRectF& target, const QPixmap& pixmap)
    {
        draw(painter, target, pixmap, QRectF(pixmap.rect()));
    }
    // Forgets the reduced copy.
    void clear();

    // The size a picture of pictureSize is reduced to when its pixels are drawn through the
    // transformation (picture pixels to device pixels): each side that comes out smaller
    // is reduced to the device pixels it covers. pictureSize itself when nothing is smaller.
    static QSize reducedSize(const QSize& pictureSize, const QTransform& toDevice);
    // The size of the copy drawn: reducedSize, and each side enlarged by less than two at the
    // device pixels it covers.
    static QSize shownSize(const QSize& pictureSize, const QTransform& toDevice);
    // True for the painters whose pixels are shown as they are (widgets, pictures).
    static bool averagesOn(const QPainter* painter);
    // The picture reduced to size, its transparency kept: every pixel the average of the
    // picture's pixels it stands for, over at least two of them along each side that is
    // reduced, so that a pattern of single pixels is even also at a reduction by less than
    // two. A side that keeps its length is not filtered.
    static QPixmap reduced(const QPixmap& pixmap, const QSize& size);
    static QImage reducedImage(const QImage& picture, const QSize& size);
    // The picture at any size, for a screen: smaller, as reducedImage; enlarged by less than
    // two, every pixel the average of the two picture pixels around its place (a pattern of
    // single pixels is its mean); enlarged to twice or more, every pixel the average of the
    // picture it covers (each picture pixel keeps its colour in the middle of its span).
    static QImage shownImage(const QImage& picture, const QSize& size);

private:
    qint64 myKey = 0;
    QSize mySize;
    QPixmap myReduced;
};

} // namespace KpPLUGIN

#endif // KPAVERAGEDPIXMAP_H
