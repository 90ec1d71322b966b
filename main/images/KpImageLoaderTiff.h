#ifndef KPIMAGELOADERTIFF_H
#define KPIMAGELOADERTIFF_H

#include "KpImageLoader.h"

class QMutex;

// TIFF pictures through libtiff's RGBA interface, with their ICC profile.  TIFF files are
// never written.  All loads in the process pass one at a time through one mutex.
//
// The picture is read strip by strip (or tile by tile) straight into its rows: a full load
// costs the picture itself (4 bytes per pixel) and one strip, or a band of rows when the
// picture is turned by a quarter.  A thumbnail never holds the
// whole picture: the rows are read one after another and sampled into the scaled picture as
// they come, so a huge page that packs into a few kilobytes costs the time of its decode and
// next to no memory.
class KpImageLoaderTiff : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray* exif, QByteArray* icc) override;

    // Registers the loader under "tif" and "tiff" when the running system supports it;
    // answers whether it did.
    bool registerIfSupported(bool systemSupportsTiff);
    // Whether the running system reads TIFF through this loader (always on Linux).
    static bool systemSupportsTiff();

    // Pictures beyond the size rule of every format (KpImageLoader::withinDecodeBudget) are
    // refused, thumbnail and full load alike (a crafted header must not make the reader
    // overflow or decode for minutes, and a picture that is listed must also open).  A picture
    // turned by a quarter costs what the same picture upright costs: its rows are turned into
    // place a band at a time.
    //
    // Pictures whose pixel data would be more than this many times the size of the file are
    // refused too: no compression of a real picture reaches it (a blank fax page stays far
    // below), and a small crafted file must not make the reader work through hundreds of
    // megabytes of pixels that are not there.
    static const quint64 maxCompressionRatio = 20000;

    static QMutex* mutex();

    // Whether the thumbnail of a large picture with alpha, of 16 bits a sample or in tiles that
    // fit in a band sums the file's samples as they are stored (on, the default), or takes its
    // rows through libtiff's RGBA conversion (off: the road the benchmark measures it against,
    // bench_imagestore --formats).
    static void setSummingStoredSamples(bool on);
};

#endif // KPIMAGELOADERTIFF_H
