#ifndef KPIMAGELOADERTIFF_H
#define KPIMAGELOADERTIFF_H

#include "KpImageLoader.h"

class QMutex;

// TIFF pictures through libtiff's RGBA interface, with their ICC profile.  TIFF files are
// never written.  All loads in the process pass one at a time through one mutex.
class KpImageLoaderTiff : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;

    // Registers the loader under "tif" and "tiff" when the running system supports it;
    // answers whether it did.
    bool registerIfSupported(bool systemSupportsTiff);
    // Whether the running system reads TIFF through this loader (always on Linux).
    static bool systemSupportsTiff();

    // Pictures above this number of pixels are refused (a crafted header must not make the
    // reader allocate or overflow).
    static const quint64 maxPixels = quint64(1) << 28;
    // Pictures whose pixel data would be more than this many times the size of the file are
    // refused too: no compression of a real picture reaches it (a blank fax page stays far
    // below), and a small crafted file must not make the reader work through hundreds of
    // megabytes of pixels that are not there.
    static const quint64 maxCompressionRatio = 20000;

    static QMutex* mutex();
};

#endif // KPIMAGELOADERTIFF_H
