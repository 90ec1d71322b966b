#include "KpImageLoaderTiff.h"

#include "KpImageSettings.h"
#include "KpOnDemandLibraries.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtGui/QImage>

#include <cstdarg>
#include <cstdio>
#include <tiffio.h>

namespace {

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

} // namespace

QMutex* KpImageLoaderTiff::mutex()
{
    static QMutex m;
    return &m;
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

    static const bool handlersSet = [] {
        TIFFSetErrorHandler(tiffError);
        TIFFSetWarningHandler(tiffWarning);
        return true;
    }();
    Q_UNUSED(handlersSet);

    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return nullptr;

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const quint64 pixels = quint64(width) * quint64(height);
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    const quint64 dataBytes = (pixels * qMax<quint64>(bitsPerSample, 1)
                               * qMax<quint64>(samplesPerPixel, 1) + 7) / 8;
    const quint64 fileBytes = quint64(qMax<qint64>(QFileInfo(path).size(), 1));
    if (width == 0 || height == 0 || pixels > maxPixels || width > 0x7fffffffu
        || height > 0x7fffffffu || dataBytes / fileBytes > maxCompressionRatio) {
        qWarning().noquote()
            << QStringLiteral("KpImageLoaderTiff::load --- WARNING: refusing %1 x %2 pixels in %3")
                   .arg(width).arg(height).arg(path);
        TIFFClose(tif);
        return nullptr;
    }

    uint32_t* raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(pixels * 4)));
    if (!raster) {
        TIFFClose(tif);
        return nullptr;
    }

    if (icc && KpImageSettings::useICC()) {
        uint32_t count = 0;
        void* data = nullptr;
        if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0)
            icc->append(static_cast<const char*>(data), int(count));
    }

    QImage* image = new QImage(int(width), int(height), QImage::Format_RGB32);
    if (image->isNull() || !TIFFReadRGBAImage(tif, width, height, raster, 0)) {
        delete image;
        image = nullptr;
    } else {
        // The raster starts with the bottom row.
        for (uint32_t r = 0; r < height; ++r) {
            const uint32_t* src = raster + quint64(r) * width;
            QRgb* dst = reinterpret_cast<QRgb*>(image->scanLine(int(height - 1 - r)));
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t v = src[x];
                dst[x] = qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)));
            }
        }
    }

    _TIFFfree(raster);
    TIFFClose(tif);
    return image;
}
