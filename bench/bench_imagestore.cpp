// Imports generated 12-megapixel JPEG pictures into a temporary image store (thumbnail,
// metadata, copy into the store) and prints pictures per second, next to the same work
// done with the toolkit's reader and QImageReader::setScaledSize for the thumbnail (the
// toolkit's reader replaces the JPEG loader for the second run, nothing else changes).
//
//   bench_imagestore [count]      (default 200 pictures of 4000 x 3000)
//
// The ratio printed last is store / toolkit; at least 1.0 means the store's DCT-scaled
// thumbnails are at least as fast as the toolkit's.

#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageSettings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <cstdio>
#include <unistd.h>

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

// The toolkit's JPEG reader with QImageReader::setScaledSize, as a loader, so that the
// second run does exactly the store's work with only the thumbnail decoder changed.
class ToolkitScaledLoader : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray*, QByteArray*) override
    {
        QImage image = QImageReader(path).read();
        return image.isNull() ? nullptr : new QImage(image);
    }
    QString name() override { return QStringLiteral("ToolkitScaled"); }
    bool save(QImage*, QString&, int, QByteArray*, QByteArray*) override { return false; }
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray*, QByteArray*) override
    {
        QImageReader reader(path);
        const QSize full = reader.size();
        const int d = KpImageLoaderJPEG::thumbScaleDenominator(full.width(), full.height(),
                                                               width, height);
        reader.setScaledSize(full / d);
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return nullptr;
        if (fullWidth)
            *fullWidth = full.width();
        if (fullHeight)
            *fullHeight = full.height();
        return new QImage(decoded.scaled(width, height, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
    }
};

// Lists and saves every file into a fresh store below root; answers the seconds taken.
double importAll(const QString& root, const QString& sources, const QStringList& files)
{
    KpImage::resetStore();
    KpImageSettings::setStoreRoot(root);
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        KpImagePtr image = KpImage::newImage(sources, file);
        if (image->isBrokenImage() || !image->save())
            std::fprintf(stderr, "import of %s failed\n", qPrintable(file));
    }
    return timer.nsecsElapsed() / 1e9;
}

// Thumbnail decoding alone.
double thumbnailsOnly(KpImageLoader* loader, const QString& sources, const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString& file : files) {
        QString path = sources + QLatin1Char('/') + file;
        int w = 0, h = 0;
        delete loader->loadThumb(path, kThumb, kThumb, &w, &h, nullptr, nullptr);
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
            // Further pictures are hard links to the first ones (copies where links fail).
            const QString first =
                sources + QStringLiteral("/IMG_%1.JPG").arg(i % kDistinct, 4, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
                QFile::copy(first, path);
        }
        files << file;
    }

    KpImageSettings::setThumbSize(kThumb, kThumb);
    KpImageLoader* jpeg = KpImageLoader::loader(QStringLiteral("JPG"));
    ToolkitScaledLoader toolkit;

    // Each measurement runs three times, alternating, and the best time counts (other work
    // on the machine only ever makes a run slower).
    double storeDecode = 1e30, toolkitDecode = 1e30, storeSeconds = 1e30, toolkitSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        storeDecode = qMin(storeDecode, thumbnailsOnly(jpeg, sources, files));
        toolkitDecode = qMin(toolkitDecode, thumbnailsOnly(&toolkit, sources, files));

        // The order of the two imports changes from round to round.
        const QString suffix = QString::number(round);
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                storeSeconds =
                    qMin(storeSeconds, importAll(work.filePath("store" + suffix), sources, files));
            } else {
                KpImageLoader::register_for(QStringLiteral("JPG"), &toolkit);
                toolkitSeconds = qMin(toolkitSeconds,
                                      importAll(work.filePath("toolkit" + suffix), sources, files));
                KpImageLoader::register_for(QStringLiteral("JPG"), jpeg);
            }
        }
        QDir(work.filePath("store" + suffix)).removeRecursively();
        QDir(work.filePath("toolkit" + suffix)).removeRecursively();
    }

    std::printf("thumbnail decoding only: store %.2f pictures/s, toolkit %.2f pictures/s\n",
                count / storeDecode, count / toolkitDecode);
    const double storeRate = count / storeSeconds;
    const double toolkitRate = count / toolkitSeconds;
    std::printf("import with store files, DCT-scaled thumbnails:     %8.2f pictures/s (%.2f s)\n",
                storeRate, storeSeconds);
    std::printf("import with store files, QImageReader::setScaledSize: %6.2f pictures/s (%.2f s)\n",
                toolkitRate, toolkitSeconds);
    std::printf("ratio store/toolkit: %.2f (at least 1.00 expected)\n", storeRate / toolkitRate);
    return 0;
}
