#ifndef KPIMAGELOADERJPEG_H
#define KPIMAGELOADERJPEG_H

#include "KpImageLoader.h"

class QMutex;

// JPEG files on libjpeg: scaled (DCT) thumbnail decoding, the EXIF block and the ICC profile
// carried through, saving with a quality and a JFIF density.  Each of load, loadThumb and
// save is serialised by its own mutex, so one of each may run at the same time.
class KpImageLoaderJPEG : public KpImageLoader
{
public:
    KpImageLoaderJPEG();
    ~KpImageLoaderJPEG() override;

    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override;
    QString name() override;
    bool save(QImage* image, QString& path, int quality, QByteArray* exif,
              QByteArray* icc) override;
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray* exif, QByteArray* icc) override;

    // Decodes a JPEG stream held in memory (the first picture of an MPO file).
    QImage* loadFromData(const QByteArray& data, QByteArray* exif, QByteArray* icc);

    // The scale denominator (1, 2, 4 or 8) used for a thumbnail of a picture of that size.
    static int thumbScaleDenominator(int fullWidth, int fullHeight, int thumbWidth,
                                     int thumbHeight);

    // Pictures above this number of pixels, or announcing more pixels than their bytes can
    // describe (a JPEG needs at least a bit or two per 8 x 8 block of each component), are
    // refused before anything is allocated: a small crafted file must not make the reader
    // claim gigabytes.
    static const quint64 maxPixels = quint64(1) << 28;
    static const quint64 maxPixelsPerByte = 4096;

    static QMutex* loadMutex();
    static QMutex* saveMutex();
    static QMutex* loadThumbMutex();
};

#endif // KPIMAGELOADERJPEG_H
