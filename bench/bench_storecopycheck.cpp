// What looking at the program's own copies of the cart's pictures costs, for a cart of camera
// pictures (about 5 MB each): the start reads every stored picture (its metadata and
// thumbnail) and looks at its copy only as the file system tells (size); the fingerprint
// (SHA-256 of the whole copy) is read where a copy is about to be shown, cut or sent, and
// not again while the file stays as it was. Each row is a ratio against the start's reading of
// the same pictures in the same run.
//
//   build/bench/bench_storecopycheck [pictures]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpTR.h"

namespace {

template <class F>
double seconds(F work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? qMax(1, atoi(argv[1])) : 100;

    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpApplicationConfig::setInstance(
        new KpApplicationConfig(QStringLiteral(KP_SOURCE_DIR "/tests/fixtures/cart/config.xml")));
    KpConfig::instance();

    // A camera picture: noise, so that it is as large as a photo's file (about 5 MB).
    QImage noise(2600, 1950, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    const QString sources = home.filePath(QStringLiteral("camera"));
    QDir().mkpath(sources);
    const QString first = QDir(sources).filePath(QStringLiteral("IMG_0000.JPG"));
    noise.save(first, "JPEG", 92);
    QFile firstFile(first);
    firstFile.open(QIODevice::ReadOnly);
    const QByteArray bytes = firstFile.readAll();
    firstFile.close();
    QStringList names;
    qint64 total = 0;
    for (int i = 0; i < count; ++i) {
        // Each file another picture to its fingerprint: a different comment after the end.
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(QDir(sources).filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes + QByteArray::number(i));
        file.close();
        KpImagePtr picture = KpImage::newImage(sources, name);
        if (!picture->save()) {
            std::fprintf(stderr, "could not store %s\n", qPrintable(name));
            return 1;
        }
        names << picture->getInternalName();
        total += picture->filesize();
    }
    std::printf("%d pictures, %.1f MB in the store\n", count, total / 1e6);

    // The start: every stored picture read from the store files, its copy looked at quickly.
    QList<KpImagePtr> pictures;
    KpImage::resetStore();
    const double start = seconds([&] {
        for (const QString& name : std::as_const(names))
            pictures << KpImage::findImage(name);
    });
    int bad = 0;
    const double quick = seconds([&] {
        for (const KpImagePtr& p : std::as_const(pictures))
            bad += p->storeCopyState(KpImage::CopyCheck::Quick) != KpImage::StoreCopy::Good;
    });
    const double full = seconds([&] {
        for (const KpImagePtr& p : std::as_const(pictures))
            bad += p->storeCopyState(KpImage::CopyCheck::Full) != KpImage::StoreCopy::Good;
    });
    const double again = seconds([&] {
        for (const KpImagePtr& p : std::as_const(pictures))
            bad += p->storeCopyState(KpImage::CopyCheck::Full) != KpImage::StoreCopy::Good;
    });
    if (bad != 0) {
        std::fprintf(stderr, "%d copies were not found good\n", bad);
        return 1;
    }
    std::printf("start, reading the pictures (baseline)  %8.3f s\n", start);
    std::printf("copies' sizes (every start)             %8.3f s  ratio %.3f\n", quick, quick / start);
    std::printf("copies' fingerprints (first order/view) %8.3f s  ratio %.2f  (%.0f MB/s)\n", full,
                full / start, total / 1e6 / full);
    std::printf("fingerprints again, files unchanged     %8.3f s  ratio %.3f\n", again, again / start);
    return 0;
}
