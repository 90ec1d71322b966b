// Lists a folder of generated 12-megapixel JPEG pictures the way the album views do (one
// thumbnail and the full size of each picture) and imports them into a temporary image store
// (thumbnail, metadata, copy into the store).
//
//   bench_imagestore [count]      (default 200 pictures of 4000 x 3000)
//
// The store's JPEG loader decodes each thumbnail at a reduced DCT scale and takes the full
// size from the header, so a folder is listed without one full decode.  The baseline does
// what a plain loader does: decode every picture in full with QImageReader, then scale it
// down with QImage::scaled.  Both run in the same process on the same files; the first ratio
// printed is full decode / store for listing (well above 1.0 expected), the second compares
// the same listing with the toolkit's own reduced decoding (QImageReader::setScaledSize), and
// the last two lines do the same for a whole import into the store.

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

// A plain loader: every thumbnail is a full decode followed by scaling.  The full size is
// the decoded picture's size.
class FullDecodeLoader : public KpImageLoader
{
public:
    QImage* load(const QString& path, QByteArray*, QByteArray*) override
    {
        QImage image = QImageReader(path).read();
        return image.isNull() ? nullptr : new QImage(image);
    }
    QString name() override { return QStringLiteral("FullDecode"); }
    QImage* loadThumb(QString& path, int width, int height, int* fullWidth, int* fullHeight,
                      QByteArray*, QByteArray*) override
    {
        const QImage decoded = QImageReader(path).read();
        if (decoded.isNull())
            return nullptr;
        if (fullWidth)
            *fullWidth = decoded.width();
        if (fullHeight)
            *fullHeight = decoded.height();
        return new QImage(decoded.scaled(width, height, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
    }
};

// The toolkit's JPEG reader with QImageReader::setScaledSize, as a loader, so that the
// second run does exactly the store's work with only the thumbnail decoder changed.
class ToolkitScaledLoader : public FullDecodeLoader
{
public:
    QString name() override { return QStringLiteral("ToolkitScaled"); }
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

// Lists the folder: one thumbnail and the full size of every picture; answers the seconds
// taken, or a negative number when a thumbnail failed or a full size was wrong.
double listFolder(KpImageLoader* loader, const QString& sources, const QStringList& files)
{
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (const QString& file : files) {
        QString path = sources + QLatin1Char('/') + file;
        int w = 0, h = 0;
        QImage* thumb = loader->loadThumb(path, kThumb, kThumb, &w, &h, nullptr, nullptr);
        if (!thumb || thumb->isNull() || qMax(thumb->width(), thumb->height()) != kThumb
            || w != kWidth || h != kHeight) {
            std::fprintf(stderr, "%s: thumbnail of %s wrong (full size %d x %d)\n",
                         qPrintable(loader->name()), qPrintable(file), w, h);
            ok = false;
        }
        delete thumb;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return ok ? seconds : -1.0;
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
    FullDecodeLoader fullDecode;
    ToolkitScaledLoader toolkit;

    // Each measurement runs three times, alternating, and the best time counts (other work
    // on the machine only ever makes a run slower).
    double storeList = 1e30, fullList = 1e30, toolkitList = 1e30;
    double storeSeconds = 1e30, fullSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        KpImageLoader* order[3] = {jpeg, &fullDecode, &toolkit};
        double* best[3] = {&storeList, &fullList, &toolkitList};
        for (int turn = 0; turn < 3; ++turn) {
            const int k = (turn + round) % 3;
            const double seconds = listFolder(order[k], sources, files);
            if (seconds < 0)
                return 1;
            *best[k] = qMin(*best[k], seconds);
        }

        // The order of the two imports changes from round to round.
        const QString suffix = QString::number(round);
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                storeSeconds =
                    qMin(storeSeconds, importAll(work.filePath("store" + suffix), sources, files));
            } else {
                KpImageLoader::register_for(QStringLiteral("JPG"), &fullDecode);
                fullSeconds = qMin(fullSeconds,
                                   importAll(work.filePath("full" + suffix), sources, files));
                KpImageLoader::register_for(QStringLiteral("JPG"), jpeg);
            }
        }
        QDir(work.filePath("store" + suffix)).removeRecursively();
        QDir(work.filePath("full" + suffix)).removeRecursively();
    }

    std::printf("listing %d pictures (thumbnail %d px and full size of each):\n", count, kThumb);
    std::printf("  store, DCT-scaled decode, size from the header: %8.2f pictures/s (%.2f s)\n",
                count / storeList, storeList);
    std::printf("  full decode, then QImage::scaled:               %8.2f pictures/s (%.2f s)\n",
                count / fullList, fullList);
    std::printf("  QImageReader::setScaledSize:                    %8.2f pictures/s (%.2f s)\n",
                count / toolkitList, toolkitList);
    std::printf("import into the store (thumbnail, metadata, copy):\n");
    std::printf("  store's JPEG loader:                            %8.2f pictures/s (%.2f s)\n",
                count / storeSeconds, storeSeconds);
    std::printf("  full decode, then QImage::scaled:               %8.2f pictures/s (%.2f s)\n",
                count / fullSeconds, fullSeconds);
    std::printf("ratio listing full decode/store: %.2f (well above 1.00 expected: no full decode)\n",
                fullList / storeList);
    std::printf("ratio listing setScaledSize/store: %.2f (about 1.00: both decode at a reduced DCT scale)\n",
                toolkitList / storeList);
    std::printf("ratio import full decode/store: %.2f\n", fullSeconds / storeSeconds);
    return 0;
}
