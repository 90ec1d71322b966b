#include "KpImageLoaderTiff.h"

#include "KpImageSettings.h"
#include "KpOnDemandLibraries.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

std::atomic<quint64> decodeBudget{ quint64(1) << 30 };
// A band of rows that libtiff converts at once (tiles, separate planes) holds at most this.
const quint64 bandBytes = quint64(64) << 20;
// A thumbnail pixel is the mean of up to this many samples in each direction of its area.
const int thumbSamples = 16;
// Pictures up to this size (decoded) are read whole for their thumbnail and scaled smoothly.
const quint64 smallPictureBytes = quint64(16) << 20;

void tiffMessage(const char* level, const char* module, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    qWarning().noquote() << QStringLiteral("KpImageLoaderTiff::load --- %1: %2 %3")
                                .arg(QLatin1String(level),
                                     QString::fromLocal8Bit(module ? module : ""),
                                     QString::fromLocal8Bit(buffer));
}

void tiffError(const char* module, const char* format, va_list args)
{
    tiffMessage("WARNING", module, format, args);
}

void tiffWarning(const char* module, const char* format, va_list args)
{
    tiffMessage("INFO", module, format, args);
}

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the file and reads its size; null (with a warning when the picture is refused) when
// it cannot be read or would cost too much.  A full load also needs room for the decoded
// picture within the budget.  Called with the mutex held.
TiffHandle openPicture(const QString& path, bool full, uint32_t& width, uint32_t& height)
{
    static const bool handlersSet = [] {
        TIFFSetErrorHandler(tiffError);
        TIFFSetWarningHandler(tiffWarning);
        return true;
    }();
    Q_UNUSED(handlersSet);

    TiffHandle tif(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tif)
        return nullptr;
    width = 0;
    height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    const quint64 pixels = quint64(width) * quint64(height);
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    const quint64 dataBytes = (pixels * qMax<quint64>(bitsPerSample, 1)
                               * qMax<quint64>(samplesPerPixel, 1) + 7) / 8;
    const quint64 fileBytes = quint64(qMax<qint64>(QFileInfo(path).size(), 1));
    const bool refused = width == 0 || height == 0 || pixels > KpImageLoaderTiff::maxPixels
                         || width > 0x7fffffffu || height > 0x7fffffffu
                         || dataBytes / fileBytes > KpImageLoaderTiff::maxCompressionRatio
                         || (full && pixels * 4 > KpImageLoaderTiff::maxDecodeBytes());
    if (refused) {
        qWarning().noquote()
            << QStringLiteral("KpImageLoaderTiff::load --- WARNING: refusing %1 x %2 pixels in %3")
                   .arg(width).arg(height).arg(path);
        return nullptr;
    }
    return tif;
}

void appendProfile(TIFF* tif, QByteArray* icc)
{
    if (!icc || !KpImageSettings::useICC())
        return;
    uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0)
        icc->append(static_cast<const char*>(data), int(count));
}

// The rows of a picture through libtiff's RGBA conversion, as opaque RGB32 and upright (as the
// RGBA interface orients a picture whose top row is its first).  Rows go straight where the
// caller wants them: one row at a time for pictures in strips, one band of strips or tiles at
// a time otherwise, so the whole picture is never held twice.
class TiffRows
{
public:
    // Where the row of the upright picture goes; null when it is not needed.
    using Target = std::function<QRgb*(int y)>;
    // Told after a row was written to its target.
    using Done = std::function<void(int y, const QRgb* row)>;

    TiffRows(TIFF* tif, uint32_t width, uint32_t height) : myTif(tif), myWidth(width), myHeight(height) {}
    ~TiffRows()
    {
        if (myStarted)
            TIFFRGBAImageEnd(&myImage);
    }
    TiffRows(const TiffRows&) = delete;
    TiffRows& operator=(const TiffRows&) = delete;

    bool read(const Target& target, const Done& done)
    {
        char message[1024] = {};
        if (!TIFFRGBAImageOK(myTif, message) || !TIFFRGBAImageBegin(&myImage, myTif, 0, message)) {
            if (message[0])
                qWarning().noquote() << QStringLiteral("KpImageLoaderTiff::load --- WARNING: %1")
                                            .arg(QString::fromLocal8Bit(message));
            return false;
        }
        myStarted = true;
        myImage.req_orientation = ORIENTATION_TOPLEFT;
        switch (myImage.orientation) {
        case ORIENTATION_TOPRIGHT:
        case ORIENTATION_RIGHTTOP:
            myMirrored = true;
            break;
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_RIGHTBOT:
            myMirrored = true;
            myBottomUp = true;
            break;
        case ORIENTATION_BOTLEFT:
        case ORIENTATION_LEFTBOT:
            myBottomUp = true;
            break;
        default:
            break;
        }
        const bool rowByRow = !TIFFIsTiled(myTif) && myImage.isContig && myImage.put.contig
                              && myImage.photometric != PHOTOMETRIC_YCBCR;
        return rowByRow ? readRows(target, done) : readBands(target, done);
    }

private:
    // libtiff's words hold red in the lowest byte; the picture's alpha is dropped.
    void toRgb32(uint32_t* row, bool mirror) const
    {
        if (mirror)
            std::reverse(row, row + myWidth);
        for (uint32_t x = 0; x < myWidth; ++x) {
            const uint32_t v = row[x];
            row[x] = qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)));
        }
    }

    // Scan lines in file order, each converted by the RGBA interface's own routine.  A strip is
    // decoded from its start up to the last row wanted in it (codecs cannot skip rows); strips
    // without a row wanted are not read at all.  A strip that cannot be read leaves the rest of
    // its rows black (the first row read must succeed).
    bool readRows(const Target& target, const Done& done)
    {
        const tmsize_t lineSize = TIFFScanlineSize(myTif);
        if (lineSize <= 0)
            return false;
        std::vector<unsigned char> line(size_t(lineSize), 0);
        uint32_t rowsPerStrip = myHeight;
        TIFFGetFieldDefaulted(myTif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        const quint64 stripRows = qBound<quint64>(quint64(1), quint64(rowsPerStrip), quint64(myHeight));
        auto pictureRow = [this](quint64 r) { return int(myBottomUp ? myHeight - 1 - r : r); };
        bool anyRead = false;
        for (quint64 first = 0; first < myHeight; first += stripRows) {
            const quint64 end = qMin<quint64>(first + stripRows, myHeight);
            quint64 last = end;
            while (last > first && !target(pictureRow(last - 1)))
                --last;
            bool broken = false;
            for (quint64 r = first; r < last; ++r) {
                const int y = pictureRow(r);
                QRgb* out = target(y);
                if (!broken) {
                    if (TIFFReadScanline(myTif, line.data(), uint32_t(r), 0) < 0) {
                        if (!anyRead)
                            return false;
                        broken = true;
                    } else {
                        anyRead = true;
                    }
                }
                if (!out)
                    continue;
                uint32_t* row = reinterpret_cast<uint32_t*>(out);
                if (broken) {
                    std::memset(row, 0, size_t(myWidth) * 4);
                } else {
                    myImage.put.contig(&myImage, row, 0, 0, myWidth, 1, 0, 0, line.data());
                }
                toRgb32(row, myMirrored);
                if (done)
                    done(y, out);
            }
        }
        return anyRead;
    }

    // Bands of whole strips or tile rows through the RGBA interface (tiles, separate planes,
    // subsampled colour), at most bandBytes each.
    bool readBands(const Target& target, const Done& done)
    {
        uint32_t band = myHeight;
        if (TIFFIsTiled(myTif))
            TIFFGetField(myTif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(myTif, TIFFTAG_ROWSPERSTRIP, &band);
        const quint64 fitting = qMax<quint64>(1, bandBytes / (quint64(myWidth) * 4));
        band = uint32_t(qBound<quint64>(quint64(1), quint64(band), qMin<quint64>(fitting, quint64(myHeight))));
        std::vector<uint32_t> raster(size_t(myWidth) * band);
        for (uint32_t first = 0; first < myHeight; first += band) {
            const uint32_t rows = qMin(band, myHeight - first);
            const uint32_t top = myBottomUp ? myHeight - first - rows : first;
            bool wanted = false;
            for (uint32_t i = 0; i < rows && !wanted; ++i)
                wanted = target(int(top + i)) != nullptr;
            if (!wanted)
                continue;
            myImage.row_offset = int(first);
            myImage.col_offset = 0;
            if (!TIFFRGBAImageGet(&myImage, raster.data(), myWidth, rows))
                return false;
            for (uint32_t i = 0; i < rows; ++i) {
                QRgb* out = target(int(top + i));
                if (!out)
                    continue;
                uint32_t* row = raster.data() + size_t(i) * myWidth;
                toRgb32(row, false);
                std::memcpy(out, row, size_t(myWidth) * 4);
                if (done)
                    done(int(top + i), out);
            }
        }
        return true;
    }

    TIFF* myTif;
    uint32_t myWidth;
    uint32_t myHeight;
    TIFFRGBAImage myImage = {};
    bool myStarted = false;
    bool myMirrored = false;
    bool myBottomUp = false;
};

// The whole picture, or null.
QImage* readPicture(TIFF* tif, uint32_t width, uint32_t height)
{
    std::unique_ptr<QImage> image(new QImage(int(width), int(height), QImage::Format_RGB32));
    if (image->isNull())
        return nullptr;
    TiffRows rows(tif, width, height);
    QImage* target = image.get();
    if (!rows.read([target](int y) { return reinterpret_cast<QRgb*>(target->scanLine(y)); }, nullptr))
        return nullptr;
    return image.release();
}

// Places of the samples along one side: `samples` per output pixel, each in the middle of its
// share of the pixel's area, in ascending order.
std::vector<uint32_t> samplePlaces(uint32_t full, int scaled, int samples)
{
    std::vector<uint32_t> places;
    places.reserve(size_t(scaled) * size_t(samples));
    const quint64 cells = quint64(scaled) * quint64(samples);
    for (quint64 i = 0; i < cells; ++i)
        places.push_back(uint32_t(((2 * i + 1) * full) / (2 * cells)));
    return places;
}

// The thumbnail of a picture larger than its box, sampled row by row as the rows come.
QImage* readThumbnail(TIFF* tif, uint32_t width, uint32_t height, const QSize& size)
{
    const int sx = int(qBound<quint64>(quint64(1), width / quint64(size.width()), quint64(thumbSamples)));
    const int sy = int(qBound<quint64>(quint64(1), height / quint64(size.height()), quint64(thumbSamples)));
    const std::vector<uint32_t> columns = samplePlaces(width, size.width(), sx);
    const std::vector<uint32_t> rowPlaces = samplePlaces(height, size.height(), sy);
    std::vector<quint32> sums(size_t(size.width()) * size_t(size.height()) * 3, 0);
    std::vector<QRgb> line(width);

    // The index of a sampled row among rowPlaces, or -1.
    auto sampleOf = [&rowPlaces](int y) {
        const auto it = std::lower_bound(rowPlaces.begin(), rowPlaces.end(), uint32_t(y));
        return it != rowPlaces.end() && *it == uint32_t(y) ? int(it - rowPlaces.begin()) : -1;
    };
    TiffRows rows(tif, width, height);
    const bool ok = rows.read(
        [&](int y) { return sampleOf(y) >= 0 ? line.data() : nullptr; },
        [&](int y, const QRgb* row) {
            quint32* sum = sums.data() + size_t(sampleOf(y) / sy) * size_t(size.width()) * 3;
            size_t c = 0;
            for (int x = 0; x < size.width(); ++x, sum += 3) {
                for (int i = 0; i < sx; ++i, ++c) {
                    const QRgb p = row[columns[c]];
                    sum[0] += quint32(qRed(p));
                    sum[1] += quint32(qGreen(p));
                    sum[2] += quint32(qBlue(p));
                }
            }
        });
    if (!ok)
        return nullptr;
    auto* thumb = new QImage(size, QImage::Format_RGB32);
    if (thumb->isNull()) {
        delete thumb;
        return nullptr;
    }
    const quint32 count = quint32(sx) * quint32(sy);
    const quint32* sum = sums.data();
    for (int y = 0; y < size.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(thumb->scanLine(y));
        for (int x = 0; x < size.width(); ++x, sum += 3)
            out[x] = qRgb(int((sum[0] + count / 2) / count), int((sum[1] + count / 2) / count),
                          int((sum[2] + count / 2) / count));
    }
    return thumb;
}

} // namespace

QMutex* KpImageLoaderTiff::mutex()
{
    static QMutex m;
    return &m;
}

quint64 KpImageLoaderTiff::maxDecodeBytes()
{
    return decodeBudget.load();
}

void KpImageLoaderTiff::setMaxDecodeBytes(quint64 bytes)
{
    decodeBudget = bytes;
}

QString KpImageLoaderTiff::name()
{
    return QStringLiteral("Tiff");
}

bool KpImageLoaderTiff::systemSupportsTiff()
{
    return true;
}

bool KpImageLoaderTiff::registerIfSupported(bool supported)
{
    if (!supported)
        return false;
    register_for(QStringLiteral("tif"), this);
    register_for(QStringLiteral("tiff"), this);
    return true;
}

QImage* KpImageLoaderTiff::load(const QString& path, QByteArray* exif, QByteArray* icc)
{
    Q_UNUSED(exif);
    QMutexLocker lock(mutex());
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Tiff))
        return nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    const TiffHandle tif = openPicture(path, true, width, height);
    if (!tif)
        return nullptr;
    appendProfile(tif.get(), icc);
    return readPicture(tif.get(), width, height);
}

QImage* KpImageLoaderTiff::loadThumb(QString& path, int width, int height, int* fullWidth,
                                     int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    Q_UNUSED(exif);
    if (width <= 0 || height <= 0)
        return KpImageLoader::loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    QMutexLocker lock(mutex());
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Tiff))
        return nullptr;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    const TiffHandle tif = openPicture(path, false, pictureWidth, pictureHeight);
    if (!tif)
        return nullptr;
    appendProfile(tif.get(), icc);
    const QSize full{ int(pictureWidth), int(pictureHeight) };
    QSize size = full.scaled(width, height, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    const quint64 wholeBytes = quint64(pictureWidth) * pictureHeight * 4;
    const bool sampled = size.width() < full.width() && size.height() < full.height()
                         && (wholeBytes > smallPictureBytes || wholeBytes > maxDecodeBytes());
    std::unique_ptr<QImage> thumb;
    if (sampled) {
        thumb.reset(readThumbnail(tif.get(), pictureWidth, pictureHeight, size));
    } else if (wholeBytes <= maxDecodeBytes()) {
        // A small picture is read whole and scaled smoothly, as every other format.
        std::unique_ptr<QImage> whole(readPicture(tif.get(), pictureWidth, pictureHeight));
        if (whole)
            thumb.reset(new QImage(whole->scaled(width, height, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation)));
    }
    if (!thumb)
        return nullptr;
    if (fullWidth)
        *fullWidth = full.width();
    if (fullHeight)
        *fullHeight = full.height();
    return thumb.release();
}
