#ifndef KPIMAGELOADERQT_H
#define KPIMAGELOADERQT_H

#include "KpImageLoader.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtGui/QImageReader>

class QMutex;

// The formats the GUI toolkit reads.  Writing always produces JPEG.  EXIF and ICC are
// never read.  PNG, GIF and BMP files (known by their first bytes, whatever their name) are
// read a row at a time (KpRowReaders) and never by the toolkit: their thumbnails are reduced
// while they are read and cost what a JPEG's costs, a cut file gives a picture whose missing
// part is filled, and a kind the readers do not know is refused as damaged.  Portable maps
// (PBM, PGM, PPM) and X bitmaps are read so too (KpMapReaders), within the one size rule and
// not the toolkit's 32767 pixels a side.  A JPEG or TIFF
// file under one of these names goes to its own loader (loaderForFile).  The other formats
// are read whole by the toolkit, by their content and only where the file holds its own pixels
// (KpImageFileReader): a drawing or icon file under a picture's name is no picture.
class KpImageLoaderQt : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;
    bool save(QImage* image, QString& path, int quality, QByteArray* exif,
              QByteArray* icc) override;
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray* exif, QByteArray* icc) override;

    // The picture's size from its header alone (invalid when the header does not tell it);
    // no picture is decoded.
    static QSize headerSize(const QString& path);

    static QMutex* mutex();
};

// The toolkit's reader of a picture file.  A PNG file is handed to it without its text chunks
// (tEXt, zTXt, iTXt): the program never uses them, and the toolkit's PNG reader would inflate
// and keep every one of them, so that a few kilobytes of compressed text could cost gigabytes.
// Other files are read by their content, never by their name, and only in a format whose
// decoder reads the pixels the file holds (readsItsOwnPixels); in another the reader reads
// nothing.
class KpImageFileReader
{
public:
    // headerOnly: only what comes before the picture data is needed (the size).
    explicit KpImageFileReader(const QString& path, bool headerOnly = false);
    KpImageFileReader(const KpImageFileReader&) = delete;
    KpImageFileReader& operator=(const KpImageFileReader&) = delete;

    QImageReader& reader() { return myReader; }

    // The PNG stream without its text chunks: the signature and every other chunk as they
    // stand; with headerOnly it ends after the first picture data chunk.  A stream cut short
    // keeps its last piece as it is.
    static QByteArray withoutTextChunks(QIODevice& png, bool headerOnly = false);
    static bool isPng(const QByteArray& head);
    // Whether the toolkit's decoder of that format (as the toolkit names it) reads only the
    // pixels of the file: no picture inside it handed on to another reader, no other file.
    static bool readsItsOwnPixels(const QByteArray& format);

private:
    QBuffer myBuffer;
    QImageReader myReader;
};

#endif // KPIMAGELOADERQT_H
