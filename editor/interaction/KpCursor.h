#ifndef KPCURSOR_H
#define KPCURSOR_H

// The editor's own mouse cursors: resize (a four-headed arrow) and rotate (two curved arrows
// in an open circle). A lab may ship them as "cursors/<name>.jpg" with "<name>_mask.jpg" in
// the plug-in's or the shared resources; otherwise the built-in pictures are used. Each is
// made on first use and kept for the program's life.

#include <QtGui/QCursor>
#include <QtGui/QImage>

namespace fun_040904 {

class KpCursor
{
public:
    static const QCursor& resize();
    static const QCursor& rotate();
    // A cursor from the shipped picture of the name, else from the built-in picture and mask
    // (16 by 16, two colours), with the hot spot in the middle.
    static QCursor createCursor(const QString& name, const QImage& image, const QImage& mask);

    // The built-in pictures and masks (white and black).
    static QImage builtInImage(const QString& name);
    static QImage builtInMask(const QString& name);

private:
    KpCursor() = delete;
};

} // namespace fun_040904

#endif // KPCURSOR_H
