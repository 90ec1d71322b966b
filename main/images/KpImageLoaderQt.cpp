#include "KpImageLoaderQt.h"

#include "KpImageManipulator.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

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
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        image = reader.read();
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
