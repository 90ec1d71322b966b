#include "KpRowReadersShared.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <cstring>

namespace KpRowReaders {

void noteCut(const QString& path, const char* why)
{
    qWarning().noquote() << QStringLiteral("KpRowReaders --- WARNING: %1 is damaged (%2); the part "
                                           "it lacks is filled.")
                                .arg(path, QString::fromLatin1(why));
}

// What every reader does once it knows the picture's size, before any buffer is sized: refuse
// it when it is beyond the size rule (rowBytes: the widest row the reader holds, as the file
// stores it or the decoder gives it; the row of 32-bit pixels always counts).
Result checkSize(const QSize& size, const QString& path, quint64 rowBytes)
{
    if (!KpImageLoader::admitSize("KpRowReaders", path, quint64(qMax(0, size.width())),
                                  quint64(qMax(0, size.height())), rowBytes))
        return Result::Oversized;
    return Result::Read;
}

namespace {

Result readAny(const QString& path, const QSize& box, QImage* image, QSize* pictureSize,
               Header* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Broken;
    switch (formatOf(file.peek(8))) {
    case Format::Png:
        return readPng(&file, path, box, image, pictureSize, header);
    case Format::Gif:
        return readGif(&file, path, box, image, pictureSize, header);
    case Format::Bmp:
        return readBmp(&file, path, box, image, pictureSize, header);
    case Format::None:
        break;
    }
    return Result::Unsupported;
}

} // namespace

Format formatOf(const QByteArray& head)
{
    static const char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (head.size() >= 8 && std::memcmp(head.constData(), png, 8) == 0)
        return Format::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Format::Gif;
    if (head.startsWith("BM"))
        return Format::Bmp;
    return Format::None;
}

Format formatOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::None;
    return formatOf(file.read(8));
}

Result readHeader(const QString& path, Header* header)
{
    return readAny(path, QSize(), nullptr, nullptr, header);
}

Result read(const QString& path, const QSize& thumbBox, QImage* image, QSize* pictureSize)
{
    return readAny(path, thumbBox, image, pictureSize, nullptr);
}

} // namespace KpRowReaders
