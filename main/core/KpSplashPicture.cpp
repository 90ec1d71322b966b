/*
 * Loads the splash picture through a cache file and paints it in bands. load() reads the PNG bytes
 * first, because their size and CRC-32 decide whether the cache may be used; if not, it decodes
 * them, derives mask and screen format and writes a new cache. readCache() and writeCache() must
 * agree on the header's fields, their order and the raw rows behind it. A cache that cannot be
 * read or written does not stop load() from returning the decoded picture.
 */
#include "KpSplashPicture.h"
#include "KpWholeFile.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>

#include <zlib.h>

namespace {

// The cache file: a fixed header (big-endian), the picture's rows, then the mask's rows.
const char kMagic[8] = {'K', 'P', 'S', 'P', 'L', 'A', 'S', 'H'};
// Raise this number whenever the header or the rows change their layout, so that older files are
// refused and made anew.
const quint32 kVersion = 1;
// magic, version, source size, source checksum, alpha, picture width, height, format, row
// length, mask row length, mask colours 0 and 1.
const int kHeaderSize = 8 + 4 + 8 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 4;
// Larger pictures are not kept (a splash screen is far smaller).
const int kMaxSide = 8192;

quint32 checksum(const QByteArray& bytes)
{
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                         uInt(bytes.size())));
}

// Sets *out only after all checks and reads have succeeded, so on false the caller can go on
// filling the same object by decoding.
bool readCache(const QString& cacheFile, qint64 sourceSize, quint32 sourceSum,
               KpSplashPicture* out)
{
    QFile file(cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() != kHeaderSize || !header.startsWith(QByteArray(kMagic, 8)))
        return false;
    QDataStream in(header);
    in.skipRawData(8);
    quint32 version = 0, sum = 0, alpha = 0, format = 0, color0 = 0, color1 = 0;
    quint64 size = 0;
    qint32 width = 0, height = 0, rowBytes = 0, maskRowBytes = 0;
    in >> version >> size >> sum >> alpha >> width >> height >> format >> rowBytes
        >> maskRowBytes >> color0 >> color1;
    if (in.status() != QDataStream::Ok || version != kVersion || size != quint64(sourceSize)
        || sum != sourceSum || alpha > 1)
        return false;
    const QImage::Format wanted = alpha ? QImage::Format_ARGB32_Premultiplied
                                        : QImage::Format_RGB32;
    // The sides are bounded before the images are allocated, so a damaged header cannot ask for
    // more than 8192 x 8192 pixels, which is 256 MiB at 4 bytes each.
    if (format != quint32(wanted) || width <= 0 || height <= 0 || width > kMaxSide
        || height > kMaxSide)
        return false;
    QImage picture(width, height, wanted);
    QImage mask(width, height, QImage::Format_MonoLSB);
    // Rows are stored raw with their padding, so the row lengths must match exactly. A 400 x 300
    // picture has 1600 bytes per row and its mask 52 (50 bytes of bits, rounded up to a multiple
    // of 4), so the file must have 56 + 480000 + 15600 bytes.
    if (picture.isNull() || mask.isNull() || picture.bytesPerLine() != rowBytes
        || mask.bytesPerLine() != maskRowBytes
        || file.size() != kHeaderSize + picture.sizeInBytes() + mask.sizeInBytes())
        return false;
    if (file.read(reinterpret_cast<char*>(picture.bits()), picture.sizeInBytes())
            != picture.sizeInBytes()
        || file.read(reinterpret_cast<char*>(mask.bits()), mask.sizeInBytes())
               != mask.sizeInBytes())
        return false;
    // The mask's rows hold only colour indices; the two colours themselves come from the header.
    mask.setColorCount(2);
    mask.setColor(0, color0);
    mask.setColor(1, color1);
    out->picture = picture;
    out->mask = mask;
    out->alpha = alpha != 0;
    return true;
}

void writeCache(const QString& cacheFile, qint64 sourceSize, quint32 sourceSum,
                const KpSplashPicture& splash)
{
    const QImage& picture = splash.picture;
    const QImage& mask = splash.mask;
    // Does not write what readCache() would refuse or could not restore.
    if (picture.width() > kMaxSide || picture.height() > kMaxSide
        || mask.format() != QImage::Format_MonoLSB || mask.size() != picture.size()
        || mask.colorCount() != 2)
        return;
    if (!QDir().mkpath(QFileInfo(cacheFile).absolutePath()))
        return;
    QByteArray header;
    {
        // The casts fix the width of each field. A field added here without changing kHeaderSize
        // makes the size check below give up the write.
        QDataStream out(&header, QIODevice::WriteOnly);
        out.writeRawData(kMagic, 8);
        out << kVersion << quint64(sourceSize) << sourceSum << quint32(splash.alpha ? 1 : 0)
            << qint32(picture.width()) << qint32(picture.height()) << quint32(picture.format())
            << qint32(picture.bytesPerLine()) << qint32(mask.bytesPerLine())
            << quint32(mask.color(0)) << quint32(mask.color(1));
    }
    if (header.size() != kHeaderSize)
        return;
    QByteArray bytes = header;
    bytes.append(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    bytes.append(reinterpret_cast<const char*>(mask.constBits()), mask.sizeInBytes());
    // A failed write is only logged: the picture is already decoded, and the next start tries
    // again.
    if (!KpPLUGIN::writeWholeFile(cacheFile, bytes))
        qWarning().noquote() << "KpSplashPicture --- WARNING: cannot write" << cacheFile;
}

} // namespace

KpSplashPicture KpSplashPicture::load(const QString& pngFile, const QString& cacheFile)
{
    KpSplashPicture result;
    QFile png(pngFile);
    if (!png.open(QIODevice::ReadOnly))
        return result;
    const QByteArray bytes = png.readAll();
    png.close();
    if (bytes.isEmpty())
        return result;
    const quint32 sum = checksum(bytes);
    if (!cacheFile.isEmpty() && readCache(cacheFile, bytes.size(), sum, &result)) {
        result.fromCache = true;
        return result;
    }

    // The picture's own format decides, whatever its name says.
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull())
        return result;
    // The window takes the picture's shape: its transparent parts, or else the colour of its
    // corners.
    result.alpha = decoded.hasAlphaChannel();
    // Both calls give a MonoLSB image, the one mask format writeCache() accepts.
    result.mask = result.alpha ? decoded.createAlphaMask() : decoded.createHeuristicMask();
    // The form the screen takes it in, so that showing it converts nothing.
    result.picture = decoded.convertToFormat(result.alpha ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    if (!cacheFile.isEmpty())
        writeCache(cacheFile, bytes.size(), sum, result);
    return result;
}

QString KpSplashPicture::defaultCacheFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // An empty name makes load() work without a cache.
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("splashscreen.cache"));
}

bool KpSplashScreen::event(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QSplashScreen::event(event);
    // As QSplashScreen paints, band by band.
    QPainter painter(this);
    painter.setRenderHints(QPainter::SmoothPixmapTransform);
    painter.setLayoutDirection(layoutDirection());
    const QPixmap picture = pixmap();
    const qreal ratio = picture.devicePixelRatio();
    // Bands are cut in the pixmap's own pixels but placed in logical ones, hence the division. A
    // picture of 150 rows gives bands of 64, 64 and 22; at a ratio of 2 the second one starts at y
    // = 32.
    for (int top = 0; top < picture.height(); top += bandRows) {
        const QRect band(0, top, picture.width(), qMin(bandRows, picture.height() - top));
        painter.drawPixmap(QPointF(0, top / ratio), picture, band);
    }
    drawContents(&painter);
    // Calls QWidget and not QSplashScreen, which would draw the whole picture again in one piece.
    return QWidget::event(event);
}
