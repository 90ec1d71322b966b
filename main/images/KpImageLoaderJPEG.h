#ifndef KPIMAGELOADERJPEG_H
#define KPIMAGELOADERJPEG_H

#include "KpImageLoader.h"

#include <functional>
#include <memory>

class QMutex;
struct jpeg_decompress_struct;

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
    QImage* loadForScreen(QString& path, int width, int height, int* fullWidth,
                          int* fullHeight) override;
    // While a QuickReads lives, loadForScreen on its thread reads a picture of quickReadPixels
    // or more at 1/8, as the folder thumbnail is read (only the blocks' means are computed),
    // whatever the box: a read to show at once while the picture is read again finely.
    class QuickReads
    {
    public:
        QuickReads();
        ~QuickReads();
        QuickReads(const QuickReads&) = delete;
        QuickReads& operator=(const QuickReads&) = delete;

    private:
        bool before;
    };
    static const quint64 quickReadPixels = quint64(1) << 24;

    QImage* loadUpright(const QString& path, unsigned int orientation, QByteArray* exif,
                        QByteArray* icc) override;
    bool turnsWhileDecoding() const override { return true; }

    // Decodes a JPEG stream held in memory (the first picture of an MPO file), upright as the
    // orientation says (1: as it lies).
    QImage* loadFromData(const QByteArray& data, QByteArray* exif, QByteArray* icc,
                         unsigned int orientation = 1);
    // The thumbnail of a JPEG stream held in memory (the first picture of an MPO file), as
    // loadThumb makes it of a file: decoded at a reduced scale, the full size from the header.
    QImage* loadThumbFromData(const QByteArray& data, int width, int height, int* fullWidth,
                              int* fullHeight, QByteArray* exif, QByteArray* icc);

    // The scale denominator (1, 2, 4 or 8) used for a thumbnail of a picture of that size.
    static int thumbScaleDenominator(int fullWidth, int fullHeight, int thumbWidth,
                                     int thumbHeight);

    // Pictures beyond the size rule of every format (KpImageLoader::withinDecodeBudget), or
    // announcing more pixels than their bytes can describe (a JPEG needs at least a bit or two
    // per 8 x 8 block of each component), are refused before anything is allocated: a small
    // crafted file must not make the reader claim gigabytes.  What a decode holds at once is
    // the decoded picture and, for a file of several scans (every progressive file), the
    // coefficients of the whole picture, which the decoder keeps whatever the scale.
    static const quint64 maxPixelsPerByte = 4096;

    // The coefficients of a file of several scans take 2 bytes for each pixel of each
    // component at its own resolution, and must all be read before the first row comes out,
    // also for a thumbnail: 611 MB for a 100-megapixel picture (11648 x 8736) with its colour
    // at full resolution, 305 MB with it halved (4:2:0), 805 MB for a 16384 x 16384 picture
    // with its colour halved, 1.6 GB at full.  A file that needs more than 640 MiB is refused
    // like an oversized picture, thumbnail and full load alike, as soon as its header is read:
    // progressive photos up to 100 megapixels still load, while a 16k progressive picture no
    // longer costs most of a gigabyte and many seconds for a thumbnail.
    static const quint64 maxCoefficientBytes = quint64(640) << 20;
    // The coefficient store of the file whose header is read: 0 for a file of one scan.
    static quint64 coefficientBytes(jpeg_decompress_struct* cinfo);
    // What decoding the file whose header is read would hold: at full size, or for a thumbnail
    // of that box (width and height above 0) at the scale chosen for it.
    static quint64 decodeBytes(jpeg_decompress_struct* cinfo, int thumbWidth, int thumbHeight);
    // Whether the file whose header is read (fileBytes long) may be decoded, at full size or
    // for a thumbnail of that box: within maxPixelsPerByte and maxCoefficientBytes, and its
    // full decode within the size rule of every format.  A thumbnail is refused wherever the
    // full load would be: a picture that is listed must also open.
    static bool withinBudget(jpeg_decompress_struct* cinfo, quint64 fileBytes, int thumbWidth,
                             int thumbHeight);

    // How readScaledInto ended: the stream was read (a part of it may have been missing), it
    // is not of the kind asked for or has several scans, or it could not be read.
    enum class ScaledRead { Read, Unsuited, Broken };
    // Decodes a JPEG stream held in memory at 1/denominator (1, 2, 4 or 8) into `target` (a
    // 32-bit image), its top left corner at (x, y), clipped to the target; `tables` is an
    // abbreviated stream of the tables the stream leaves out (as TIFF files keep them), or
    // empty.  The stream has 1 component (grey) or 3, YCbCr when ycbcr, else RGB, of 8 bits.
    // A stream of several scans is not read: it would hold every coefficient it has.
    static ScaledRead readScaledInto(const QByteArray& tables, const QByteArray& stream,
                                     int components, bool ycbcr, int denominator, QImage* target,
                                     int x, int y);

    // Reads a colour JPEG file a band of rows at a time, each band as load gives those rows
    // (32-bit, with the file's density), and hands it to band with the number of its first
    // row; band answers false to stop the read.  Only the file and one band are held.  False
    // when the file cannot be read or the read was stopped; *suited is false, and nothing is
    // read, for a file whose rows do not come so (grey, CMYK, beyond the size rule).  Without
    // a band only the header is looked at.
    using Band = std::function<bool(const QImage& rows, int top)>;
    static bool readBands(const QString& path, const Band& band, bool* suited, int bandRows = 64);

    // A JPEG written a band of rows at a time, as save writes a 32-bit picture of that size
    // with the density of the first band, the EXIF block and the ICC profile.  On a failure
    // the file is left as it is: the caller removes it.
    class RowWriter
    {
    public:
        RowWriter(const QString& path, const QSize& size, int quality, const QByteArray* exif = nullptr,
                  const QByteArray* icc = nullptr);
        ~RowWriter();
        RowWriter(const RowWriter&) = delete;
        RowWriter& operator=(const RowWriter&) = delete;
        // The next rows of the picture, as wide as it; false once anything failed.
        bool write(const QImage& rows);
        // Ends the file; false when it is not complete (fewer rows than the picture has, a
        // full disc).
        bool finish();

    private:
        struct State;
        std::unique_ptr<State> d;
    };

    static QMutex* loadMutex();
    static QMutex* saveMutex();
    static QMutex* loadThumbMutex();
};

#endif // KPIMAGELOADERJPEG_H
