#include "KpImageLoaderMPO.h"

#include "KpImageLoaderJPEG.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {
const char kPictureStart[4] = {char(0xFF), char(0xD8), char(0xFF), char(0xE1)};
}

QString KpImageLoaderMPO::name()
{
    return QStringLiteral("MPO");
}

QByteArray KpImageLoaderMPO::firstPicture(const QByteArray& data)
{
    const QByteArray start = QByteArray::fromRawData(kPictureStart, 4);
    const qsizetype first = data.indexOf(start);
    if (first < 0)
        return QByteArray();
    const qsizetype second = data.indexOf(start, first + 1);
    if (second < 0)
        return QByteArray();
    return data.left(second);
}

namespace {

// The first picture of the stereo file at the path (a JPEG stream), empty when the file is
// not one or cannot be read.
QByteArray firstPictureOfFile(const QString& path)
{
    // The suffix in any case, as the registry looks it up ("pair.Mpo" too).
    if (!path.endsWith(QLatin1String(".mpo"), Qt::CaseInsensitive)) {
        qWarning() << "KpImageLoaderMPO - filename wrong !";
        return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return KpImageLoaderMPO::firstPicture(file.readAll());
}

} // namespace

KpImageLoader* KpImageLoaderMPO::notAStereoFile(const QString& path)
{
    // A JPEG stream is read here, whatever its name (the name is checked on); a file of
    // another format (a PNG saved as .mpo) goes to its own loader.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(2) == QByteArray("\xFF\xD8", 2))
        return nullptr;
    return readerElsewhere(path);
}

QImage* KpImageLoaderMPO::load(const QString& path, QByteArray* exif, QByteArray* icc)
{
    return loadUpright(path, 1, exif, icc);
}

QImage* KpImageLoaderMPO::loadUpright(const QString& path, unsigned int orientation,
                                      QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = notAStereoFile(path))
        return reader->loadUpright(path, orientation, exif, icc);
    const QByteArray first = firstPictureOfFile(path);
    if (first.isEmpty())
        return nullptr;

    // The first picture is decoded from memory: no file is written under a name that comes
    // from the card, and parallel loads of pictures of the same name cannot mix.
    KpImageLoaderJPEG* jpeg = dynamic_cast<KpImageLoaderJPEG*>(KpImageLoader::loader(QStringLiteral("JPG")));
    if (!jpeg)
        return nullptr;
    QImage* image = jpeg->loadFromData(first, exif, icc, orientation);
    stateProgressive = jpeg->progressiveState();
    return image;
}

QImage* KpImageLoaderMPO::loadThumb(QString& path, int width, int height, int* fullWidth,
                                    int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = notAStereoFile(path))
        return reader->loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    const QByteArray first = firstPictureOfFile(path);
    KpImageLoaderJPEG* jpeg = dynamic_cast<KpImageLoaderJPEG*>(KpImageLoader::loader(QStringLiteral("JPG")));
    if (first.isEmpty() || !jpeg)
        return nullptr;
    QImage* thumb = jpeg->loadThumbFromData(first, width, height, fullWidth, fullHeight, exif, icc);
    stateProgressive = jpeg->progressiveState();
    return thumb;
}
