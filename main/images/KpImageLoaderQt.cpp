#include "KpImageLoaderQt.h"
#include "KpWholeFile.h"

#include "KpImageManipulator.h"
#include "KpMapReaders.h"
#include "KpRowReaders.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <cstring>

namespace {

const char pngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

quint32 bigEndian32(const char* p)
{
    const uchar* u = reinterpret_cast<const uchar*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

bool isTextChunk(const char* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0
           || std::memcmp(type, "iTXt", 4) == 0;
}

// What the toolkit holds for a pixel of that format (4 when the header does not say).
int bytesPerPixel(QImage::Format format)
{
    if (format == QImage::Format_Invalid)
        return 4;
    return qMax(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

// The picture, when its header shows it within the size rule of every format; a picture
// beyond it is refused as oversized before anything is decoded.
QImage readWithinBudget(QImageReader& reader, const QString& path, bool* refused)
{
    const QSize size = reader.size();
    if (size.isValid()
        && !KpImageLoader::withinSizeRule(quint64(size.width()), quint64(size.height()), 0,
                                          quint64(bytesPerPixel(reader.imageFormat())))) {
        qWarning().noquote() << QStringLiteral("KpImageLoaderQt --- WARNING: refusing %1 x %2 "
                                               "pixels in %3")
                                    .arg(size.width()).arg(size.height()).arg(path);
        KpImageLoader::noteOversized(quint64(size.width()), quint64(size.height()));
        *refused = true;
        return QImage();
    }
    return reader.read();
}

// The readers of the program's own: PNG, GIF and BMP (KpRowReaders), then the portable maps
// and X bitmaps (KpMapReaders).  Unsupported for any other file.
KpRowReaders::Result readOwn(const QString& path, const QSize& box, QImage* image, QSize* size)
{
    const KpRowReaders::Result result = KpRowReaders::read(path, box, image, size);
    if (result != KpRowReaders::Result::Unsupported)
        return result;
    return KpMapReaders::read(path, box, image, size);
}

} // namespace

bool KpImageFileReader::isPng(const QByteArray& head)
{
    return head.size() >= 8 && std::memcmp(head.constData(), pngSignature, 8) == 0;
}

QByteArray KpImageFileReader::withoutTextChunks(QIODevice& png, bool headerOnly)
{
    QByteArray out = png.read(8);
    if (!isPng(out))
        return out + png.readAll();
    for (;;) {
        const QByteArray head = png.read(8);   // length and type
        if (head.size() < 8) {
            out += head;
            break;
        }
        const quint32 length = bigEndian32(head.constData());
        const char* type = head.constData() + 4;
        const qint64 rest = qint64(length) + 4;   // data and check sum
        if (length > 0x7fffffffu || rest > png.bytesAvailable()) {
            out += head + png.readAll();   // cut short: the decoder says what it makes of it
            break;
        }
        if (isTextChunk(type)) {
            if (!png.skip(rest))
                break;
            continue;
        }
        out += head + png.read(rest);
        if (std::memcmp(type, "IEND", 4) == 0 || (headerOnly && std::memcmp(type, "IDAT", 4) == 0))
            break;
    }
    return out;
}

KpImageFileReader::KpImageFileReader(const QString& path, bool headerOnly)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && isPng(file.peek(8))) {
        myBuffer.setData(withoutTextChunks(file, headerOnly));
        myBuffer.open(QIODevice::ReadOnly);
        myReader.setDevice(&myBuffer);
        myReader.setFormat("png");
    } else {
        // Any other file by its content alone, whatever its name says, and only in a format
        // whose decoder reads the pixels the file holds.
        myReader.setFileName(path);
        myReader.setDecideFormatFromContent(true);
        const QByteArray format = myReader.format();
        if (!readsItsOwnPixels(format)) {
            if (!format.isEmpty())
                qWarning().noquote() << QStringLiteral("KpImageLoaderQt --- WARNING: %1 holds no "
                                                       "picture of its own (%2); not read")
                                            .arg(path, QString::fromLatin1(format));
            myReader.setDevice(nullptr);
        }
    }
}

bool KpImageFileReader::readsItsOwnPixels(const QByteArray& format)
{
    // Not an icon file, whose decoder hands the PNG or bitmap inside it to the toolkit's
    // readers, unbounded by the size its directory tells, nor a vector drawing, whose decoder
    // reads the pictures it refers to (files by their names among them).  PNG, GIF and BMP
    // never come here (the row readers read them), nor the portable maps and X bitmaps (the
    // map readers read them: the toolkit's refuse them beyond 32767 pixels a side and take a
    // cut X bitmap for a whole one).
    static const QByteArray formats[] = {"jpeg", "tiff", "xpm", "mng"};
    for (const QByteArray& known : formats) {
        if (format == known)
            return true;
    }
    return false;
}

QMutex* KpImageLoaderQt::mutex()
{
    static QMutex m;
    return &m;
}

QString KpImageLoaderQt::name()
{
    return QStringLiteral("Qt");
}

QImage* KpImageLoaderQt::load(const QString& path, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->load(path, exif, icc);
    // No lock: every read has a decoder of its own (see mutex()).
    QImage image;
    switch (readOwn(path, QSize(), &image, nullptr)) {
    case KpRowReaders::Result::Read:
    case KpRowReaders::Result::Cut:
        return image.isNull() ? nullptr : new QImage(std::move(image));
    case KpRowReaders::Result::Broken:
    case KpRowReaders::Result::Oversized:
        return nullptr;
    case KpRowReaders::Result::Unsupported:
        break;
    }

    // None of those: the toolkit's other formats.
    bool refused = false;
    KpImageFileReader file(path);
    image = readWithinBudget(file.reader(), path, &refused);
    if (image.isNull() && !refused) {
        // A pixmap cut short: what it holds, the rest filled, as with every other format.
        const QByteArray completed = KpMapReaders::completedXpm(path);
        if (!completed.isEmpty() && image.loadFromData(completed, "XPM")) {
            image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            qWarning().noquote() << QStringLiteral("KpImageLoaderQt --- WARNING: %1 is damaged (the file "
                                                   "ends before its last row); the part it lacks is filled.")
                                        .arg(path);
        }
    }
    if (image.isNull())
        return nullptr;
    return new QImage(image);
}

QImage* KpImageLoaderQt::loadThumb(QString& path, int width, int height, int* fullWidth,
                                   int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    QImage small;
    QSize size;
    const KpRowReaders::Result result =
        readOwn(path, QSize(qMax(1, width), qMax(1, height)), &small, &size);
    if (result == KpRowReaders::Result::Unsupported)
        return KpImageLoader::loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    if ((result != KpRowReaders::Result::Read && result != KpRowReaders::Result::Cut) || small.isNull())
        return nullptr;
    if (fullWidth)
        *fullWidth = size.width();
    if (fullHeight)
        *fullHeight = size.height();
    return toThumbSize(new QImage(std::move(small)), width, height);
}

QSize KpImageLoaderQt::headerSize(const QString& path)
{
    KpRowReaders::Header header;
    KpRowReaders::Result result = KpRowReaders::readHeader(path, &header);
    if (result == KpRowReaders::Result::Unsupported)
        result = KpMapReaders::readHeader(path, &header);
    switch (result) {
    case KpRowReaders::Result::Read:
        return header.size;
    case KpRowReaders::Result::Unsupported:
        // None of the program's own: the toolkit reads the header of the others, by their content
        // as it reads their pictures.  Chosen by the name, its reader of a file named .gif that
        // is none decodes the whole of what the file claims to tell its size.
        return KpImageFileReader(path, true).reader().size();
    default:
        return QSize();
    }
}

bool KpImageLoaderQt::save(QImage* image, QString& path, int quality, QByteArray* exif,
                           QByteArray* icc)
{
    Q_UNUSED(exif);
    Q_UNUSED(icc);
    QMutexLocker lock(mutex());
    if (!image || image->isNull())
        return false;
    return KpPLUGIN::writeWholeImage(path, KpImageManipulator::overWhite(*image), "jpeg", quality);
}
