#ifndef KPROWREADERSSHARED_H
#define KPROWREADERSSHARED_H

// What the readers of PNG, GIF and BMP files share, and each one's entry, for the dispatcher in
// KpRowReaders.cpp.  Not for use outside the readers.

#include "KpRowReaders.h"

class QIODevice;

namespace KpRowReaders {

constexpr QRgb opaqueBlack = 0xff000000u;

void noteCut(const QString& path, const char* why);

// What every reader does once it knows the picture's size, before any buffer is sized: refuse
// it when it is beyond the size rule (rowBytes: the widest row the reader holds, as the file
// stores it or the decoder gives it; the row of 32-bit pixels always counts).
Result checkSize(const QSize& size, const QString& path, quint64 rowBytes = 0);

// Each format's read: the whole picture or a thumbnail into *image, or the header alone into
// *header (when header is not null).
Result readPng(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header);
Result readGif(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header);
Result readBmp(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header);

} // namespace KpRowReaders

#endif // KPROWREADERSSHARED_H
