// The thumbnail of a huge, nearly empty TIFF: a white 16384 x 16384 bilevel page in CCITT
// group 4 (what `convert -size 16384x16384 xc:white -monochrome -compress Group4 flat.tif`
// writes: about two kilobytes), as the album view asks for it (124 x 124).  The baseline of the
// same run is the bare decode of the same file with libtiff (every scan line read, nothing
// converted): the floor of what any thumbnail of it costs.  Prints the seconds (median of the
// rounds), the growth of the process's peak memory during the first thumbnail, and the ratio
// thumbnail / bare decode; the thumbnail is expected within 2 s and 200 MB.
//
//   bench_tiffthumb [rounds] [file]     (default 5 rounds of a generated page)

#include "KpImageLoader.h"
#include "KpImageLoaderTiff.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <tiffio.h>

namespace {

const uint32_t kSide = 16384;

bool writePage(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kSide);
    std::vector<unsigned char> white(kSide / 8, 0);
    bool ok = true;
    for (uint32_t y = 0; y < kSide && ok; ++y)
        ok = TIFFWriteScanline(tif, white.data(), y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

// Every scan line decoded, nothing converted.
bool bareDecode(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return false;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::vector<unsigned char> line(size_t(TIFFScanlineSize(tif)));
    bool ok = true;
    for (uint32_t y = 0; y < height && ok; ++y)
        ok = TIFFReadScanline(tif, line.data(), y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

qint64 peakResidentBytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

double medianSeconds(const std::function<bool()>& work, int rounds, bool& ok)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        ok = work() && ok;
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("flat.tif"));
    if (argc <= 2 && !writePage(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    KpImageLoader* loader = KpImageLoader::loader(path);
    if (!loader)
        return 1;

    bool ok = true;
    int fullWidth = 0;
    int fullHeight = 0;
    QSize thumbSize;
    auto thumbnail = [&] {
        std::unique_ptr<QImage> thumb(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
        if (thumb)
            thumbSize = thumb->size();
        return bool(thumb);
    };
    const qint64 before = peakResidentBytes();
    QElapsedTimer first;
    first.start();
    ok = thumbnail();
    const double firstSeconds = first.nsecsElapsed() / 1e9;
    const double grownMB = (peakResidentBytes() - before) / 1e6;
    const double thumbSeconds = medianSeconds(thumbnail, rounds, ok);
    const double bareSeconds = medianSeconds([&] { return bareDecode(path); }, rounds, ok);
    if (!ok) {
        std::fprintf(stderr, "reading %s failed\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %s, %lld bytes, %d x %d pixels\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size(), fullWidth, fullHeight);
    std::printf("bare decode with libtiff (baseline):   %8.3f s (median of %d)\n", bareSeconds, rounds);
    std::printf("thumbnail %d x %d:                    %8.3f s (median of %d; first %.3f s)\n",
                thumbSize.width(), thumbSize.height(), thumbSeconds, rounds, firstSeconds);
    std::printf("peak memory growth during the first:   %8.1f MB\n", grownMB);
    std::printf("ratio thumbnail / bare decode (time): %.2f; within 2 s: %s; within 200 MB: %s\n",
                thumbSeconds / bareSeconds, thumbSeconds < 2.0 ? "yes" : "no", grownMB < 200.0 ? "yes" : "no");
    return 0;
}
