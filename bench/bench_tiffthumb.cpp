// Thumbnails of huge TIFFs that pack into little, as the album view asks for them (124 x 124):
//
//   - a white 16384 x 16384 bilevel page in CCITT group 4 in one strip (what `convert -size
//     16384x16384 xc:white -monochrome -compress Group4 flat.tif` writes: about two kilobytes);
//   - a flat 16384 x 16384 RGB picture stored as one tile, Deflate (what `tiffcp -c zip -t
//     -w 16384 -l 16384` makes of it: under a megabyte);
//   - the same picture as one tile of JPEG-in-TIFF (a few megabytes).
//
// The baseline of each row, measured in the same run, is the bare decode with libtiff of the same
// pixels in strips of the same coding (every scan line read at full size, nothing converted):
// the floor of what a thumbnail costs that must see every pixel (Deflate, group 4); a JPEG
// thumbnail is decoded at a reduced scale and may take less.  Each row runs in a process of
// its own, so that its peak memory is its own.  Prints per row the seconds (median of the
// rounds) and the processor seconds of a round, for the baseline and the thumbnail, the growth
// of the process's peak memory during the first thumbnail and the ratio thumbnail / bare
// decode (processor seconds, the median of the rounds: on a busy machine they show what the work
// costs apart from the time it waits for a processor); every thumbnail is expected within 2 s
// and 200 MB.  With --against another build of this benchmark (an earlier commit's), each row
// is measured by that build too, in the same run, and its thumbnail's figures printed beside.
//
// A second table turns a flat 16384 x 16384 RGB picture in LZW strips (what `tiffset -s 274 6`
// makes of it) by its orientation: the thumbnail and the full load of the file tagged 6 beside
// the same file tagged 1, each in a process of its own (seconds and peak memory); the turned
// picture is expected to cost what the upright one costs (within 1.25 times, in processor
// seconds, and 64 MB).  With --against, the other build measures these rows too, in the same
// run, and its figures are printed beside.
//
//   bench_tiffthumb [--against PROGRAM] [rounds] [file]
//                                       (default 3 rounds of the generated pictures; a file
//                                        given is measured alone against its own bare decode)
//   bench_tiffthumb --turned [--against PROGRAM] [rounds]
//                                       (the second table alone)

#include "KpBenchSupport.h"
#include "KpImageLoader.h"
#include "KpImageLoaderTiff.h"
#include "TiffWriting.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

const uint32_t kSide = 16384;
// The flat colour of the RGB pictures.
const unsigned char kColour[3] = { 200, 120, 60 };

TiffWriting::Layout layout()
{
    TiffWriting::Layout l;
    l.width = kSide;
    l.height = kSide;
    return l;
}

// One row of the flat RGB picture.
std::vector<unsigned char> flatLine()
{
    std::vector<unsigned char> line(size_t(kSide) * 3);
    for (size_t i = 0; i < line.size(); i += 3)
        std::memcpy(line.data() + i, kColour, 3);
    return line;
}

bool writePage(const QString& path)
{
    TiffWriting::Layout page = layout();
    page.bitsPerSample = 1;
    page.samplesPerPixel = 1;
    page.photometric = PHOTOMETRIC_MINISWHITE;
    page.compression = COMPRESSION_CCITTFAX4;
    const std::vector<unsigned char> white(kSide / 8, 0);
    return TiffWriting::writeRows(TiffWriting::open(path, page), [&](quint32) { return white.data(); });
}

// The flat RGB picture, Deflate or JPEG (YCbCr, as tiffcp -c jpeg writes it), as one tile or in
// strips of 64 rows.
bool writeFlat(const QString& path, bool jpeg, bool oneTile)
{
    TiffWriting::Layout flat = layout();
    flat.compression = jpeg ? COMPRESSION_JPEG : COMPRESSION_ADOBE_DEFLATE;
    flat.photometric = jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
    flat.oneTile = oneTile;
    flat.rowsPerStrip = 64;
    TIFF* tif = TiffWriting::open(path, flat);
    if (!tif)
        return false;
    if (jpeg) {
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
    }
    const std::vector<unsigned char> line = flatLine();
    if (!oneTile)
        return TiffWriting::writeRows(tif, [&](quint32) { return line.data(); });
    QByteArray tile;
    tile.reserve(qsizetype(line.size()) * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        tile.append(reinterpret_cast<const char*>(line.data()), qsizetype(line.size()));
    return TiffWriting::writeWhole(tif, tile, false);
}

// The flat RGB picture in LZW strips of 64 rows, tagged with the orientation.
bool writeTurned(const QString& path, int orientation)
{
    TiffWriting::Layout turned = layout();
    turned.compression = COMPRESSION_LZW;
    turned.orientation = uint16_t(orientation);
    turned.rowsPerStrip = 64;
    const std::vector<unsigned char> line = flatLine();
    return TiffWriting::writeRows(TiffWriting::open(path, turned), [&](quint32) { return line.data(); });
}

// Every scan line (or tile) decoded, nothing converted to pixels of the program.
bool bareDecode(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return false;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    bool ok = true;
    if (TIFFIsTiled(tif)) {
        std::vector<unsigned char> tile(size_t(TIFFTileSize(tif)));
        for (uint32_t t = 0; t < TIFFNumberOfTiles(tif) && ok; ++t)
            ok = TIFFReadEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())) >= 0;
    } else {
        uint32_t height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        std::vector<unsigned char> line(size_t(TIFFScanlineSize(tif)));
        for (uint32_t y = 0; y < height && ok; ++y)
            ok = TIFFReadScanline(tif, line.data(), y, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// One row, in this process: the thumbnail first (its memory), then the baseline.  Prints one
// line: "thumbSeconds firstSeconds grownMB width height thumbWidth thumbHeight bareSeconds
// fileBytes".
int measure(const QString& path, const QString& baseline, int rounds)
{
    KpImageLoader* loader = KpImageLoader::loader(path);
    if (!loader)
        return 1;
    bool ok = true;
    int fullWidth = 0;
    int fullHeight = 0;
    QSize thumbSize;
    QString file = path;
    auto thumbnail = [&] {
        std::unique_ptr<QImage> thumb(loader->loadThumb(file, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
        if (thumb)
            thumbSize = thumb->size();
        return bool(thumb);
    };
    const qint64 before = KpBench::peakResidentBytes();
    QElapsedTimer first;
    first.start();
    ok = thumbnail();
    const double firstSeconds = first.nsecsElapsed() / 1e9;
    const double grownMB = (KpBench::peakResidentBytes() - before) / 1e6;
    // Each round's processor seconds, and their median.
    auto processorMedian = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> thumbTimes, bareTimes;
    auto timed = [](const std::function<bool()>* work, std::vector<double>* times) {
        return [work, times] {
            const double start = KpBench::processorSeconds();
            const bool ok = (*work)();
            times->push_back(KpBench::processorSeconds() - start);
            return ok;
        };
    };
    const std::function<bool()> thumbWork = thumbnail;
    const std::function<bool()> bareWork = [&] { return bareDecode(baseline); };
    const double thumbSeconds = KpBench::medianSeconds(timed(&thumbWork, &thumbTimes), rounds, ok);
    const double bareSeconds = KpBench::medianSeconds(timed(&bareWork, &bareTimes), rounds, ok);
    const double thumbProcessor = processorMedian(thumbTimes);
    const double bareProcessor = processorMedian(bareTimes);
    if (!ok) {
        std::fprintf(stderr, "reading %s failed\n", qPrintable(path));
        return 1;
    }
    std::printf("%.4f %.4f %.1f %d %d %d %d %.4f %lld %.4f %.4f\n", thumbSeconds, firstSeconds, grownMB,
                fullWidth, fullHeight, thumbSize.width(), thumbSize.height(), bareSeconds,
                QFileInfo(path).size(), thumbProcessor, bareProcessor);
    return 0;
}

// One row of the turned table, in this process: the thumbnail ("thumb") or the full load
// ("full") of the file, each round in a process of its own (KpBench::measureInChild).  Prints
// "ran succeeded cpuSeconds grownMB seconds".
int measureTurn(const QString& kind, const QString& path, int rounds)
{
    const bool full = kind == QLatin1String("full");
    const std::function<bool()> work = [full, path] {
        QString p = path;
        KpImageLoader* loader = KpImageLoader::loader(p);
        if (!loader)
            return false;
        if (full) {
            std::unique_ptr<QImage> whole(loader->load(p, nullptr, nullptr));
            return bool(whole) && whole->width() == int(kSide) && whole->height() == int(kSide);
        }
        int w = 0, h = 0;
        std::unique_ptr<QImage> thumb(loader->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
        return bool(thumb) && w == int(kSide) && h == int(kSide);
    };
    const KpBench::Row r = KpBench::measureInChild(work, rounds);
    std::printf("%d %d %.4f %.1f %.4f\n", int(r.ran), int(r.succeeded), r.cpuSeconds, r.grownMB, r.seconds);
    return 0;
}

bool runChild(const QStringList& arguments, QByteArray* output)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    if (output)
        *output = child.readAllStandardOutput();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--write")) {
        const QString kind = args[2];
        const QString path = args[3];
        const bool ok = kind == QLatin1String("g4") ? writePage(path)
                        : kind.startsWith(QLatin1String("lzw-orientation-"))
                            ? writeTurned(path, kind.mid(16).toInt())
                            : writeFlat(path, kind.startsWith(QLatin1String("jpeg")), kind.endsWith(QLatin1String("tile")));
        return ok ? 0 : 1;
    }
    if (args.size() >= 5 && args[1] == QLatin1String("--measure"))
        return measure(args[2], args[3], qMax(1, args[4].toInt()));
    if (args.size() >= 5 && args[1] == QLatin1String("--measure-turn"))
        return measureTurn(args[2], args[3], qMax(1, args[4].toInt()));

    // --against PROGRAM: the other build, measuring each row too.
    QStringList rest = args;
    QString other;
    const int againstAt = int(rest.indexOf(QStringLiteral("--against")));
    if (againstAt > 0 && againstAt + 1 < rest.size()) {
        other = rest.at(againstAt + 1);
        rest.remove(againstAt, 2);
    }
    const bool turnedOnly = rest.removeAll(QStringLiteral("--turned")) > 0;
    const int rounds = rest.size() > 1 ? qMax(1, rest.at(1).toInt()) : 3;
    QTemporaryDir dir;
    struct Row
    {
        const char* caption;
        QString file;
        QString baseline;
    };
    std::vector<Row> rows;
    const bool fileGiven = rest.size() > 2;
    if (fileGiven && !turnedOnly) {
        const QString file = rest.at(2);
        rows.push_back({ "file given", file, file });
    } else if (!turnedOnly) {
        auto make = [&](const char* kind) {
            const QString path = dir.filePath(QLatin1String(kind) + QStringLiteral(".tif"));
            if (!runChild({ QStringLiteral("--write"), QLatin1String(kind), path }, nullptr)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
            return path;
        };
        const QString page = make("g4");
        rows.push_back({ "bilevel page, group 4, one strip", page, page });
        rows.push_back({ "RGB, one tile, Deflate", make("zip-tile"), make("zip-strips") });
        rows.push_back({ "RGB, one tile, JPEG-in-TIFF", make("jpeg-tile"), make("jpeg-strips") });
    }

    if (!rows.empty()) {
        std::printf("%-34s %10s %8s | %-19s | %-29s %8s | %s\n", "picture (16384 x 16384)", "file", "thumb",
                    "baseline: bare decode", "thumbnail", "", "ratio thumbnail/baseline (cpu s, seconds),");
        std::printf("%-34s %10s %8s | %9s %9s | %9s %9s %9s %8s | %s\n", "", "", "", "seconds", "cpu s",
                    "seconds", "cpu s", "first", "memory", "within 2 s / 200 MB");
    }
    struct Figures
    {
        double thumb = 0, first = 0, grown = 0, bare = 0, thumbCpu = 0, bareCpu = 0;
        int w = 0, h = 0, tw = 0, th = 0;
        long long bytes = 0;
    };
    // One row measured by a build of this benchmark (this one, or the other).
    auto measured = [rounds](const QString& program, const Row& row, Figures* f) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, { QStringLiteral("--measure"), row.file, row.baseline, QString::number(rounds) });
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        const QByteArray out = child.readAllStandardOutput();
        return std::sscanf(out.constData(), "%lf %lf %lf %d %d %d %d %lf %lld %lf %lf", &f->thumb, &f->first,
                           &f->grown, &f->w, &f->h, &f->tw, &f->th, &f->bare, &f->bytes, &f->thumbCpu, &f->bareCpu)
               == 11;
    };
    std::vector<std::pair<Figures, Figures>> beside;   // the other build's, this build's
    bool allWithin = true;
    for (const Row& row : rows) {
        Figures before;
        const bool otherRead = !other.isEmpty() && measured(other, row, &before);
        Figures f;
        if (!measured(QCoreApplication::applicationFilePath(), row, &f)) {
            std::printf("%-34s  reading failed\n", row.caption);
            allWithin = false;
            continue;
        }
        if (otherRead)
            beside.push_back({ before, f });
        const bool within = f.thumb < 2.0 && f.first < 2.0 && f.grown < 200.0;
        allWithin = allWithin && within;
        std::printf("%-34s %8.0f kB %3dx%-4d | %8.3f s %7.4f s | %8.3f s %7.4f s %8.3f s %5.0f MB | %.2f, %.2f; %s\n",
                    row.caption, f.bytes / 1024.0, f.tw, f.th, f.bare, f.bareCpu, f.thumb, f.thumbCpu, f.first,
                    f.grown, f.thumbCpu / qMax(f.bareCpu, 1e-9), f.thumb / qMax(f.bare, 1e-9), within ? "yes" : "NO");
    }
    if (!beside.empty()) {
        std::printf("\n%-34s | %-19s | %-19s | %-9s | %s\n", "the same rows, in the same run", "other build: thumb",
                    "this build: thumb", "this/other", "to the bare decode (cpu s): other, this");
        std::printf("%-34s | %9s %9s | %9s %9s | %9s |\n", "", "seconds", "cpu s", "seconds", "cpu s", "cpu s");
        size_t k = 0;
        for (const Row& row : rows) {
            if (k >= beside.size())
                break;
            const Figures& o = beside[k].first;
            const Figures& n = beside[k].second;
            ++k;
            std::printf("%-34s | %8.3f s %7.4f s | %8.3f s %7.4f s | %9.3f | %.2f, %.2f\n", row.caption, o.thumb,
                        o.thumbCpu, n.thumb, n.thumbCpu, n.thumbCpu / qMax(o.thumbCpu, 1e-9),
                        o.thumbCpu / qMax(n.bareCpu, 1e-9), n.thumbCpu / qMax(n.bareCpu, 1e-9));
        }
        std::printf("(other build: %s)\n", qPrintable(other));
    }
    if (!rows.empty())
        std::printf("(baseline: bare decode of the same pixels in strips of the same coding; seconds: median "
                    "of %d, cpu s: processor seconds, median of the rounds; first: the first thumbnail; memory: peak "
                    "growth during the first)\n",
                    rounds);
    if (fileGiven)
        return allWithin ? 0 : 2;

    // The turned picture beside the upright one: thumbnail and full load.
    const QString upright = dir.filePath(QStringLiteral("lzw-1.tif"));
    const QString turned = dir.filePath(QStringLiteral("lzw-6.tif"));
    if (!runChild({ QStringLiteral("--write"), QStringLiteral("lzw-orientation-1"), upright }, nullptr)
        || !runChild({ QStringLiteral("--write"), QStringLiteral("lzw-orientation-6"), turned }, nullptr)) {
        std::fprintf(stderr, "cannot write the LZW pictures\n");
        return 1;
    }
    // One row by a build of this benchmark (this one, or the other).
    auto turnRow = [rounds](const QString& program, const char* kind, const QString& path) {
        KpBench::Row r;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, { QStringLiteral("--measure-turn"), QLatin1String(kind), path, QString::number(rounds) });
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return r;
        int ran = 0, succeeded = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%d %d %lf %lf %lf", &ran, &succeeded,
                        &r.cpuSeconds, &r.grownMB, &r.seconds) == 5) {
            r.ran = ran != 0;
            r.succeeded = succeeded != 0;
        }
        return r;
    };
    auto outcome = [](const KpBench::Row& r) { return !r.ran ? "crashed" : r.succeeded ? "read" : "refused"; };
    std::printf("\n%-34s %10s | %-30s | %-30s | %s\n", "16384 x 16384 RGB, LZW strips", "file",
                "baseline: orientation 1", "orientation 6 (turned)", "ratio turned/upright");
    std::printf("%-34s %10s | %8s %10s %10s | %8s %10s %10s | %6s %6s\n", "", "", "cpu s", "peak MB",
                "result", "cpu s", "peak MB", "result", "cpu s", "memory");
    bool turnedWithin = true;
    const char* const captions[] = { "thumbnail 124 x 124", "full load" };
    const char* const kinds[] = { "thumb", "full" };
    std::vector<std::pair<KpBench::Row, KpBench::Row>> otherRows;   // the other build's, upright and turned
    for (int k = 0; k < 2; ++k) {
        if (!other.isEmpty())
            otherRows.push_back({ turnRow(other, kinds[k], upright), turnRow(other, kinds[k], turned) });
        const KpBench::Row base = turnRow(QCoreApplication::applicationFilePath(), kinds[k], upright);
        const KpBench::Row turn = turnRow(QCoreApplication::applicationFilePath(), kinds[k], turned);
        const double timeRatio = turn.cpuSeconds / qMax(base.cpuSeconds, 1e-9);
        const double memoryRatio = turn.grownMB / qMax(base.grownMB, 1e-9);
        std::printf("%-34s %8.0f kB | %8.3f %10.1f %10s | %8.3f %10.1f %10s | %6.2f %6.2f\n", captions[k],
                    QFileInfo(turned).size() / 1024.0, base.cpuSeconds, base.grownMB, outcome(base), turn.cpuSeconds,
                    turn.grownMB, outcome(turn), timeRatio, memoryRatio);
        if (!other.isEmpty()) {
            const KpBench::Row& ob = otherRows.back().first;
            const KpBench::Row& ot = otherRows.back().second;
            std::printf("%-34s %11s | %8.3f %10.1f %10s | %8.3f %10.1f %10s | %6.2f %6.2f | turned, this/other: %.2f\n",
                        "  the same by the other build", "", ob.cpuSeconds, ob.grownMB, outcome(ob), ot.cpuSeconds,
                        ot.grownMB, outcome(ot), ot.cpuSeconds / qMax(ob.cpuSeconds, 1e-9),
                        ot.grownMB / qMax(ob.grownMB, 1e-9), turn.cpuSeconds / qMax(ot.cpuSeconds, 1e-9));
        }
        turnedWithin = turnedWithin && base.ran && turn.ran && base.succeeded && turn.succeeded
                       && timeRatio < 1.25 && turn.grownMB < base.grownMB + 64.0;
    }
    if (!other.isEmpty())
        std::printf("(other build: %s)\n", qPrintable(other));
    std::printf("(cpu s: processor seconds, median of %d; peak MB: growth of the process's peak memory during the "
                "first)\n", rounds);
    std::printf("the turned picture is read and costs what the upright one costs: %s\n", turnedWithin ? "yes" : "NO");
    return allWithin && turnedWithin ? 0 : 2;
}
