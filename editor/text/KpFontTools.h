#ifndef KPFONTTOOLS_H
#define KPFONTTOOLS_H

// The editor's font-size rules: texts store ten times the user's point size, and one document
// unit is a millimetre (metric installations) or a tenth of an inch. The factors are taken from
// the host once and kept for the life of the process.

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QFont>

class QPainter;

namespace fun_040904 {

class KpFontTools
{
public:
    static KpFontTools* instance();
    static double convertPointsPerPoints() { return 10.0; }
    // User points per document unit.
    static double pointsPerUnit();
    // Stored points per document unit.
    static double convertPointsPerUnit() { return convertPointsPerPoints() * pointsPerUnit(); }
    // The font with its whole point size times 0.1 (to user points) or times 10.
    static QFont convertFont(const QFont& font, bool toUserPoints);
    static bool isOutline(const QFont& font);
    // Texts of a product are laid out without a paint device, the way Qt's text items lay out
    // theirs: a point takes the application's resolution on the screen, in the order PDF
    // (72 dpi), in the editor's SVG print and in every picture, so a text prints at the size
    // the editor shows. A painter's font would take its device's resolution instead and
    // shrink on the PDF to three quarters. The font must be the text's own, not one taken
    // back from a painter (that one carries the painter's resolution).
    static QRectF textBoundingRect(const QFont& font, const QString& text);
    // Draws the text with its baseline starting at the point, in the painter's pen.
    static void drawText(QPainter* painter, const QPointF& baseline, const QString& text,
                         const QFont& font);
    // The font chooser; warns (and still answers the font) when it would print grainy.
    static QFont selectFont(bool& ok, const QFont& initial);

private:
    KpFontTools() {}
};

} // namespace fun_040904

#endif // KPFONTTOOLS_H
