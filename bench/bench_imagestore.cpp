// Lists a folder of 12-megapixel JPEG pictures the way the album views do (one thumbnail and
// the full size of each picture) and imports them into a temporary image store (thumbnail,
// metadata, copy into the store).
//
//   bench_imagestore [count]          generated pictures (default 200 of 4000 x 3000)
//   bench_imagestore --dir FOLDER     the JPEG pictures of a folder (camera pictures)
//   bench_imagestore --write FOLDER [count]   only writes the generated pictures there
//   bench_imagestore --write-formats FOLDER   only writes those 16k pictures there
//   bench_imagestore --formats [rounds] [caption starts]  a 16k picture of every format (or
//                                             of the rows whose caption begins with one of the starts, "a|b"): thumbnail and
//                                             listing beside the whole decode (KpBenchFormats.h)
//   bench_imagestore --order [rounds]         the order's copy of a 16k PNG print: its peak
//                                             memory beside the picture decoded once
//   bench_imagestore --formats-against PROGRAM [rounds] [caption starts]  the thumbnail and
//                                             listing rows beside those of another build of
//                                             this benchmark (an earlier commit's), run first
//                                             in the same run (KpBenchAgainst.h)
//   bench_imagestore --shapes [rounds] [caption starts]  pictures far longer than wide (and
//                                             wider than long) beside the 16k square of their format,
//                                             and ordinary thumbnails while a 16k PNG is opened
//
// The generated pictures look like camera pictures to the decoder: noise and fine detail over
// smooth areas, 4:2:0 at quality 92, an EXIF block in front.
//
// The store's JPEG loader decodes each thumbnail at a reduced DCT scale and takes the full
// size from the header, so a folder is listed without one full decode.  In the same run, on
// the same files, it is compared with a plain loader (full decode with QImageReader, then
// QImage::scaled), with the toolkit's own reduced decoding (QImageReader::setScaledSize) and,
// when they are installed, with vipsthumbnail (libvips-tools) and with djpeg -scale 1/8
// -dct fast (libjpeg-turbo-progs: the bare decode, the floor of what a listing can reach).
// The ratios printed are rates relative to the store (above 1.00: faster than the store).

#include "KpBenchAgainst.h"
#include "KpBenchFormats.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const int kWidth = 4000;
const int kHeight = 3000;
const int kThumb = 124;
const int kDistinct = 8;

// Smooth shading, edges and texture, with sensor noise on every pixel.
QImage picture(int seed)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    quint32 x32 = 2463534242u + quint32(seed) * 7919u;
    auto noise = [&x32]() {
        x32 ^= x32 << 13;
        x32 ^= x32 >> 17;
        x32 ^= x32 << 5;
        return int(x32 & 31) - 16;
    };
    for (int y = 0; y < kHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double fy = y / double(kHeight);
        for (int x = 0; x < kWidth; ++x) {
            const double fx = x / double(kWidth);
            int r = int(120 + 90 * std::sin(6.0 * fx + seed) * std::cos(4.0 * fy));
            int g = int(110 + 80 * std::cos(5.0 * fy + fx * 3.0 + seed));
            int b = int(100 + 70 * std::sin(9.0 * (fx + fy)));
            // Fine detail (foliage, fabric) in parts of the picture, hard edges between them.
            if (((x / 400) + (y / 300) + seed) % 3 == 0) {
                const int t = ((x * 7) ^ (y * 13)) & 63;
                r += t - 32;
                g += (t * 3 & 63) - 32;
            }
            if ((x / 250 + y / 250) % 5 == 0)
                b += 40;
            row[x] = qRgb(qBound(0, r + noise(), 255), qBound(0, g + noise(), 255),
                          qBound(0, b + noise(), 255));
        }
    }
    return image;
}

// The JPEG with an EXIF block of a camera's size (about 30 kB) right after its start.
QByteArray withExif(const QByteArray& jpeg)
{
    QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    tiff += QByteArray(30000, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = payload.size() + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QSize headerSize(const QString& path)
{
    return QImageReader(path).size();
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
// import run does exactly the store's work with only the thumbnail decoder changed.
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
        reader.setScaledSize(QSize((full.width() + d - 1) / d, (full.height() + d - 1) / d));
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
double listFolder(KpImageLoader* loader, const QString& sources, const QStringList& files,
                  const QList<QSize>& sizes)
{
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (int i = 0; i < files.size(); ++i) {
        QString path = sources + QLatin1Char('/') + files.at(i);
        int w = 0, h = 0;
        QImage* thumb = loader->loadThumb(path, kThumb, kThumb, &w, &h, nullptr, nullptr);
        if (!thumb || thumb->isNull() || qMax(thumb->width(), thumb->height()) != kThumb
            || QSize(w, h) != sizes.at(i)) {
            std::fprintf(stderr, "%s: thumbnail of %s wrong (full size %d x %d)\n",
                         qPrintable(loader->name()), qPrintable(files.at(i)), w, h);
            ok = false;
        }
        delete thumb;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    return ok ? seconds : -1.0;
}

// Runs an outside program on the files (several per call where it takes them); answers the
// seconds taken, negative when it failed.
double runTool(const QString& program, const QStringList& before, const QStringList& paths,
               int perCall, const QStringList& after = QStringList())
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < paths.size(); i += perCall) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, before + paths.mid(i, perCall) + after);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            return -1.0;
        }
    }
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int formatsAt = int(args.indexOf(QStringLiteral("--formats")));
    const int writeFormatsAt = int(args.indexOf(QStringLiteral("--write-formats")));
    if (writeFormatsAt > 0 && writeFormatsAt + 1 < args.size())
        return KpBenchFormats::writeAll(args.at(writeFormatsAt + 1)) ? 0 : 1;
    const int againstAt = int(args.indexOf(QStringLiteral("--formats-against")));
    if (againstAt > 0 && againstAt + 1 < args.size())
        return KpBenchFormats::runAgainst(args.at(againstAt + 1),
                                          againstAt + 2 < args.size() ? qMax(1, args.at(againstAt + 2).toInt()) : 3,
                                          againstAt + 3 < args.size() ? args.at(againstAt + 3) : QString());
    const int shapesAt = int(args.indexOf(QStringLiteral("--shapes")));
    if (shapesAt > 0)
        return KpBenchFormats::runShapes(shapesAt + 1 < args.size() ? qMax(1, args.at(shapesAt + 1).toInt()) : 3,
                                         shapesAt + 2 < args.size() ? args.at(shapesAt + 2) : QString());
    const int orderAt = int(args.indexOf(QStringLiteral("--order")));
    if (orderAt > 0)
        return KpBenchFormats::runOrder(orderAt + 1 < args.size() ? qMax(1, args.at(orderAt + 1).toInt()) : 1);
    if (formatsAt > 0)
        return KpBenchFormats::run(formatsAt + 1 < args.size() ? qMax(1, args.at(formatsAt + 1).toInt()) : 3,
                                   formatsAt + 2 < args.size() ? args.at(formatsAt + 2) : QString());
    QTemporaryDir work;
    QString sources;
    QStringList files;
    int count = 200;
    const int dirAt = int(args.indexOf(QStringLiteral("--dir")));
    if (dirAt > 0 && dirAt + 1 < args.size()) {
        sources = QDir(args.at(dirAt + 1)).absolutePath();
        files = QDir(sources).entryList({ "*.jpg", "*.JPG", "*.jpeg", "*.JPEG" }, QDir::Files, QDir::Name);
        count = int(files.size());
        if (!count) {
            std::fprintf(stderr, "no JPEG pictures in %s\n", qPrintable(sources));
            return 2;
        }
        std::printf("%d pictures of %s\n", count, qPrintable(sources));
    } else {
        const int writeAt = int(args.indexOf(QStringLiteral("--write")));
        const bool writeOnly = writeAt > 0 && writeAt + 1 < args.size();
        if (writeOnly && writeAt + 2 < args.size())
            count = qMax(1, args.at(writeAt + 2).toInt());
        else if (!writeOnly && args.size() > 1)
            count = qMax(1, args.at(1).toInt());
        sources = writeOnly ? QDir(args.at(writeAt + 1)).absolutePath() : work.filePath("sources");
        QDir().mkpath(sources);
        std::printf("Generating %d pictures of %d x %d ...\n", count, kWidth, kHeight);
        std::fflush(stdout);
        for (int i = 0; i < count; ++i) {
            const QString file = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            const QString path = sources + QLatin1Char('/') + file;
            if (i < kDistinct) {
                QByteArray jpeg;
                {
                    QBuffer buffer(&jpeg);
                    buffer.open(QIODevice::WriteOnly);
                    QImageWriter writer(&buffer, "jpeg");
                    writer.setQuality(92);
                    writer.write(picture(i));
                }
                QFile out(path);
                if (!out.open(QIODevice::WriteOnly) || out.write(withExif(jpeg)) < 0)
                    return 1;
            } else {
                // Further pictures are hard links to the first ones (copies where links fail).
                const QString first = sources
                    + QStringLiteral("/IMG_%1.JPG").arg(i % kDistinct, 4, 10, QLatin1Char('0'));
                if (::link(QFile::encodeName(first).constData(), QFile::encodeName(path).constData()) != 0)
                    QFile::copy(first, path);
            }
            files << file;
        }
        if (writeOnly)
            return 0;
    }
    QStringList paths;
    QList<QSize> sizes;
    for (const QString& file : files) {
        paths << sources + QLatin1Char('/') + file;
        sizes << headerSize(paths.last());
    }

    KpImageSettings::setThumbSize(kThumb, kThumb);
    KpImageLoader* jpeg = KpImageLoader::loader(QStringLiteral("JPG"));
    FullDecodeLoader fullDecode;
    ToolkitScaledLoader toolkit;
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    const QString thumbs = work.filePath("vips");
    QDir().mkpath(thumbs);

    // Each measurement runs three times, alternating, and the best time counts (other work
    // on the machine only ever makes a run slower).
    double storeList = 1e30, fullList = 1e30, toolkitList = 1e30, vipsList = 1e30, djpegList = 1e30;
    double storeSeconds = 1e30, fullSeconds = 1e30;
    for (int round = 0; round < 3; ++round) {
        KpImageLoader* order[3] = { jpeg, &fullDecode, &toolkit };
        double* best[3] = { &storeList, &fullList, &toolkitList };
        for (int turn = 0; turn < 3; ++turn) {
            const int k = (turn + round) % 3;
            const double seconds = listFolder(order[k], sources, files, sizes);
            if (seconds < 0)
                return 1;
            *best[k] = qMin(*best[k], seconds);
        }
        if (!vips.isEmpty()) {
            const double seconds = runTool(vips, { QStringLiteral("--size"), QString::number(kThumb),
                                                   QStringLiteral("-o"), thumbs + QStringLiteral("/%s.jpg") },
                                           paths, 50);
            if (seconds > 0)
                vipsList = qMin(vipsList, seconds);
        }
        if (!djpeg.isEmpty()) {
            const double seconds = runTool(djpeg, { QStringLiteral("-scale"), QStringLiteral("1/8"),
                                                    QStringLiteral("-dct"), QStringLiteral("fast") },
                                           paths, 1);
            if (seconds > 0)
                djpegList = qMin(djpegList, seconds);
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

    auto rate = [count](const char* what, double seconds) {
        std::printf("  %-48s %8.2f pictures/s (%.2f s)\n", what, count / seconds, seconds);
    };
    std::printf("listing %d pictures (thumbnail %d px and full size of each):\n", count, kThumb);
    rate("store, DCT-scaled decode, size from the header:", storeList);
    rate("QImageReader::setScaledSize:", toolkitList);
    rate("full decode, then QImage::scaled:", fullList);
    if (vipsList < 1e30)
        rate("vipsthumbnail (libvips):", vipsList);
    else
        std::printf("  vipsthumbnail: not installed (libvips-tools)\n");
    if (djpegList < 1e30)
        rate("djpeg -scale 1/8 -dct fast (decode floor):", djpegList);
    else
        std::printf("  djpeg: not installed (libjpeg-turbo-progs)\n");
    std::printf("import into the store (thumbnail, metadata, copy):\n");
    rate("store's JPEG loader:", storeSeconds);
    rate("full decode, then QImage::scaled:", fullSeconds);
    std::printf("ratio store/setScaledSize: %.2f (at least 1.00 expected)\n", toolkitList / storeList);
    std::printf("ratio store/full decode: %.2f (well above 1.00 expected: no full decode)\n",
                fullList / storeList);
    if (vipsList < 1e30)
        std::printf("ratio store/vipsthumbnail: %.2f\n", vipsList / storeList);
    if (djpegList < 1e30)
        std::printf("ratio store/djpeg: %.2f (the bare decode; at most about 1.00)\n", djpegList / storeList);
    std::printf("ratio import store/full decode: %.2f\n", fullSeconds / storeSeconds);
    return 0;
}
