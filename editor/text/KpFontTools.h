#ifndef KPFONTTOOLS_H
#define KPFONTTOOLS_H

// The editor's font-size rules: texts store ten times the user's point size, and one document
// unit is a millimetre (metric installations) or a tenth of an inch. The factors are taken from
// the host once and kept for the life of the process.

#include <QtGui/QFont>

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
    // The font chooser; warns (and still answers the font) when it would print grainy.
    static QFont selectFont(bool& ok, const QFont& initial);

private:
    KpFontTools() {}
};

} // namespace fun_040904

#endif // KPFONTTOOLS_H
