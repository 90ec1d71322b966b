#include "KpImageLoaderQt.h"

#include "KpImageManipulator.h"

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
        myReader.setFileName(path);
    }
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
    Q_UNUSED(exif);
    Q_UNUSED(icc);
    QMutexLocker lock(mutex());

    QImage image;
    {
        KpImageFileReader file(path);
        file.reader().setDecideFormatFromContent(true);
        image = file.reader().read();
    }
    if (image.isNull() && QFileInfo::exists(path) && path.endsWith(QLatin1String(".jpg"))) {
        // A bitmap saved under a JPEG name: read it as a bitmap, the file keeps its name.
        QImageReader reader(path, "bmp");
        image = reader.read();
    }
    if (image.isNull())
        return nullptr;
    return new QImage(image);
}

bool KpImageLoaderQt::save(QImage* image, QString& path, int quality, QByteArray* exif,
                           QByteArray* icc)
{
    Q_UNUSED(exif);
    Q_UNUSED(icc);
    QMutexLocker lock(mutex());
    if (!image || image->isNull())
        return false;
    QImageWriter writer(path, "jpeg");
    writer.setQuality(quality);
    return writer.write(KpImageManipulator::overWhite(*image));
}
