// Imports generated 12-megapixel JPEG pictures into a temporary image store (thumbnail,
// metadata, copy into the store) and prints pictures per second, next to the same work
// done with the toolkit's reader and QImageReader::setScaledSize for the thumbnail.
//
//   bench_imagestore [count]      (default 200 pictures of 4000 x 3000)
//
// The ratio printed last is store / toolkit; at least 1.0 means the store's DCT-scaled
// thumbnails are at least as fast as the toolkit's.

#include "KpImage.h"
#include "KpImageSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <cstdio>

namespace {

const int kWidth = 4000;
const int kHeight = 3000;
const int kThumb = 124;
const int kDistinct = 8;

QImage picture(int seed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = qRgb((x + seed * 31) & 255, (y + x / 7) & 255, ((x ^ y) + seed) & 255);
    }
    return image;
}

// The store's work done with the toolkit: scaled read, thumbnail PNG, metadata, copy.
void importWithToolkit(const QString& source, const QString& storeRoot, int number)
{
    const QString name = QString::asprintf("%08d.jpg", number);
    QImageReader reader(source);
    const QSize full = reader.size();
    QSize box = full;
    while (box.width() / 2 >= kThumb && box.height() / 2 >= kThumb && box.width() > full.width() / 8)
        box /= 2;
    reader.setScaledSize(box);
    const QImage decoded = reader.read();
    const QImage thumb = decoded.scaled(kThumb, kThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    QSaveFile png(storeRoot + "/thumbsbig/" + name);
    png.open(QIODevice::WriteOnly);
    thumb.save(&png, "PNG");
    png.commit();

    QSaveFile xml(storeRoot + "/imageinfo/" + name.left(8) + ".xml");
    xml.open(QIODevice::WriteOnly);
    QTextStream(&xml) << "<imageinfo>\n <width>" << full.width() << "</width>\n <height>"
                      << full.height() << "</height>\n</imageinfo>\n";
    xml.commit();

    QFile::copy(source, storeRoot + "/image/" + name);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;

    QTemporaryDir work;
    const QString sources = work.filePath("sources");
    QDir().mkpath(sources);
    std::printf("Generating %d pictures of %d x %d ...\n", count, kWidth, kHeight);
    std::fflush(stdout);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        const QString path = sources + QLatin1Char('/') + file;
        if (i < kDistinct) {
            QImageWriter writer(path, "jpeg");
            writer.setQuality(85);
            writer.write(picture(i));
        } else {
            QFile::copy(sources + QStringLiteral("/IMG_%1.JPG").arg(i % kDistinct, 4, 10, QLatin1Char('0')),
                        path);
        }
        files << file;
    }

    // Store: DCT-scaled thumbnails through the image store.
    const QString storeRoot = work.filePath("store");
    KpImageSettings::setStoreRoot(storeRoot);
    KpImageSettings::setThumbSize(kThumb, kThumb);
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        KpImagePtr image = KpImage::newImage(sources, file);
        if (image->isBrokenImage() || !image->save())
            std::fprintf(stderr, "import of %s failed\n", qPrintable(file));
    }
    const double storeSeconds = timer.nsecsElapsed() / 1e9;

    // Toolkit: the same work with QImageReader::setScaledSize.
    const QString toolkitRoot = work.filePath("toolkit");
    for (const char* sub : {"image", "imageinfo", "thumbsbig"})
        QDir().mkpath(toolkitRoot + QLatin1Char('/') + QLatin1String(sub));
    timer.restart();
    int number = 0;
    for (const QString& file : files)
        importWithToolkit(sources + QLatin1Char('/') + file, toolkitRoot, ++number);
    const double toolkitSeconds = timer.nsecsElapsed() / 1e9;

    const double storeRate = count / storeSeconds;
    const double toolkitRate = count / toolkitSeconds;
    std::printf("image store (DCT-scaled thumbnails): %8.2f pictures/s (%.2f s)\n", storeRate,
                storeSeconds);
    std::printf("toolkit (QImageReader::setScaledSize): %6.2f pictures/s (%.2f s)\n",
                toolkitRate, toolkitSeconds);
    std::printf("ratio store/toolkit: %.2f (at least 1.00 expected)\n", storeRate / toolkitRate);
    return 0;
}
