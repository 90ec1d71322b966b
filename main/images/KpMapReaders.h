#ifndef KPMAPREADERS_H
#define KPMAPREADERS_H

// Readers of the portable maps (PBM, PGM, PPM: plain and raw, 1 to 16 bits a sample) and of X
// bitmaps (XBM), which hand the picture over a row at a time, into the whole picture or
// straight into a small one for a thumbnail (KpRowTarget), as the PNG, GIF and BMP readers do.
// The toolkit's own readers of these formats refuse a picture of more than 32767 pixels a side
// whatever the size rule says, and take a cut file for a damaged one (a portable map) or for a
// whole one (an X bitmap, whose missing rows they leave white without a word); these readers
// follow the size rule of every format and read a cut file as every other reader does: what
// the file holds, the rest opaque black, and the damage noted as a warning.
//
// X pixmaps (XPM) are read by the toolkit; their header is read here only to judge the size
// rule and the toolkit's own bound of 32767 pixels a side, so that a pixmap beyond either is
// called too large and not damaged.

#include "KpRowReaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

namespace KpMapReaders {

enum class Format { None, Pnm, Xbm, Xpm };
// The format the first bytes of a file show (any name): "P1" to "P6" followed by a blank or a
// comment, "#define" (after blanks), "/* XPM */" (after blanks).
Format formatOf(const QByteArray& head);
Format formatOfFile(const QString& path);

// As KpRowReaders::readHeader and KpRowReaders::read: Unsupported for a file of none of these
// formats, and for an X pixmap within the size rule (the toolkit reads it).
KpRowReaders::Result readHeader(const QString& path, KpRowReaders::Header* header);
KpRowReaders::Result read(const QString& path, const QSize& thumbBox, QImage* image,
                          QSize* pictureSize);

// An X pixmap the file holds only in part (cut in its rows, or before them), completed: its
// header and colours as they stand and one colour more, opaque black, for every pixel the
// file lacks, so that the toolkit reads what the file holds with the rest filled.  Empty for
// a pixmap that is whole, one cut before its colours end, and any other file.
QByteArray completedXpm(const QString& path);

} // namespace KpMapReaders

#endif // KPMAPREADERS_H
