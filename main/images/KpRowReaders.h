#ifndef KPROWREADERS_H
#define KPROWREADERS_H

// Readers of PNG, GIF and BMP files (every kind of bitmap, run-length coded too) that hand the picture over a row at a time,
// either into the whole picture or straight into a small picture for a thumbnail: a thumbnail
// then holds a few hundred kilobytes whatever the picture's size, an interlaced PNG's too.
//
// A file cut short (or damaged after its header) still gives a picture: every pixel the file
// does not describe is opaque black (a GIF's its background), as with a cut TIFF, and the
// damage is noted as a warning.  A file whose header cannot be read is refused.  Every pixel
// of a result is written; no memory that was not written reaches a caller.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QImage>

#include "KpRowTarget.h"

class QIODevice;

namespace KpRowReaders {

enum class Format { None, Png, Gif, Bmp };
// The format the first bytes of a file show (any name).
Format formatOf(const QByteArray& head);
Format formatOfFile(const QString& path);

enum class Result {
    Read,        // every pixel came from the file
    Cut,         // the file ended early or was damaged after its header: the rest is filled
    Broken,      // the header cannot be read, or is of a kind not read (a BMP holding a JPEG): refused
    Oversized,   // beyond KpImageLoader::withinDecodeBudget: refused before any allocation
    Unsupported  // not a PNG, GIF or BMP file
};

// The picture's size and whether it has transparent pixels, from the header alone.
struct Header
{
    QSize size;
    bool alpha = false;
};
Result readHeader(const QString& path, Header* header);

// The whole picture (thumbBox invalid) or its thumbnail reduced while read (the caller scales
// it into the box), in *image; pictureSize receives the size the header gives.  A picture
// beyond the size rule is noted with KpImageLoader::noteOversized.
Result read(const QString& path, const QSize& thumbBox, QImage* image, QSize* pictureSize);

} // namespace KpRowReaders

#endif // KPROWREADERS_H
