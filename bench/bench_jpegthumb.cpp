// The thumbnail of a huge, flat JPEG (16384 x 16384, colour at full resolution or halved, 4:2:0)
// written baseline and then made progressive as `jpegtran -progressive` does, as the album view
// asks for it (124 x 124).  The baseline of each row, measured in the same run, is the
// thumbnail of the same picture baseline.  Beside them: a 100-megapixel picture with its colour
// at full resolution and an ordinary 4000 x 3000 photo, whose progressive files must still give
// their thumbnail.  Each thumbnail is measured in a process of its own: the seconds (median of
// the rounds), the growth of that process's peak memory during its first thumbnail, and
// whether a thumbnail came back; the progressive 16k pictures are expected within 2 s and
// 200 MB, or refused in milliseconds.
//
// Two more pictures lie just under the bound of the coefficients a progressive file may keep
// (14944 x 14944 at 4:2:0, 10568 x 10568 at 4:4:4, 639 MiB each) but beyond the decode budget
// once the picture itself is counted: a second table loads them whole, baseline and
// progressive, beside their thumbnails.  The thumbnail and the full load of a file must agree:
// a progressive file whose full load is refused must be refused for its thumbnail as well (in
// milliseconds), so that no picture is listed that cannot be opened.
//
//   bench_jpegthumb [rounds] [--reference]
//
// --reference adds the row of the progressive 16k picture decoded at 1/8 by libjpeg alone, as
// the loader did before it counted the coefficients of such a file (some 1.5 GB).

#include "KpBenchSupport.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageManipulator.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

bool writeFlat(const QString& path, int width, int height, bool fullChroma)
{
    return KpBench::writeJpeg(path, width, height, 0, fullChroma, [&](int y, JSAMPLE* row) {
        // A gentle gradient, so that the small picture is a photo of sorts.
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(width > 8192 ? 200 : x * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(width > 8192 ? 180 : y * 255 / height);
            row[size_t(x) * 3 + 2] = JSAMPLE(120);
        }
    });
}

// Lossless transcoding into a progressive file (what jpegtran -progressive does).
bool makeProgressive(const QString& from, const QString& to)
{
    FILE* in = std::fopen(QFile::encodeName(from).constData(), "rb");
    FILE* out = std::fopen(QFile::encodeName(to).constData(), "wb");
    if (!in || !out)
        return false;
    jpeg_decompress_struct src;
    jpeg_compress_struct dst;
    jpeg_error_mgr srcErr, dstErr;
    src.err = jpeg_std_error(&srcErr);
    dst.err = jpeg_std_error(&dstErr);
    jpeg_create_decompress(&src);
    jpeg_create_compress(&dst);
    jpeg_stdio_src(&src, in);
    jpeg_read_header(&src, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&src);
    jpeg_copy_critical_parameters(&src, &dst);
    jpeg_simple_progression(&dst);
    jpeg_stdio_dest(&dst, out);
    jpeg_write_coefficients(&dst, coefficients);
    jpeg_finish_compress(&dst);
    jpeg_destroy_compress(&dst);
    jpeg_finish_decompress(&src);
    jpeg_destroy_decompress(&src);
    std::fclose(in);
    return std::fclose(out) == 0;
}

// The libjpeg decode at 1/8 that the loader did for every file before.
bool libjpegEighth(const QString& path)
{
    FILE* in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    std::vector<JSAMPLE> row(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 3;
    bool reference = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reference") == 0)
            reference = true;
        else
            rounds = qMax(1, std::atoi(argv[i]));
    }
    QTemporaryDir dir;
    struct Picture
    {
        const char* label;
        int width;
        int height;
        bool fullChroma;
        bool underBound;   // just under the coefficient bound, beyond the decode budget
        QString baseline;
        QString progressive;
    };
    std::vector<Picture> pictures = {
        { "16384x16384 4:4:4", 16384, 16384, true, false, {}, {} },
        { "16384x16384 4:2:0", 16384, 16384, false, false, {}, {} },
        { "14944x14944 4:2:0", 14944, 14944, false, true, {}, {} },
        { "10568x10568 4:4:4", 10568, 10568, true, true, {}, {} },
        { "11648x8736 (100 MP) 4:4:4", 11648, 8736, true, false, {}, {} },
        { "4000x3000 4:2:0", 4000, 3000, false, false, {}, {} },
    };
    std::fprintf(stderr, "writing the pictures ...\n");
    for (Picture& picture : pictures) {
        const QString name = QStringLiteral("%1x%2-%3").arg(picture.width).arg(picture.height)
                                 .arg(picture.fullChroma ? 444 : 420);
        picture.baseline = dir.filePath(name + QStringLiteral(".jpg"));
        picture.progressive = dir.filePath(name + QStringLiteral("-progressive.jpg"));
        if (!writeFlat(picture.baseline, picture.width, picture.height, picture.fullChroma)
            || !KpBench::inChild([&] { return makeProgressive(picture.baseline, picture.progressive); })) {
            std::fprintf(stderr, "cannot write the pictures\n");
            return 1;
        }
    }

    auto thumbnail = [](const QString& path) {
        return [path] {
            QString p = path;
            int w = 0, h = 0;
            std::unique_ptr<QImage> thumb(
                KpImageLoader::loader(p)->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
            return bool(thumb) && w > 0 && h > 0;
        };
    };
    auto result = [](const KpBench::Row& r) { return !r.ran ? "crashed" : r.succeeded ? "thumbnail" : "refused"; };
    std::printf("%-27s | %-28s | %-38s | %s\n", "picture (thumbnail 124x124)", "baseline file",
                "progressive file (jpegtran -progressive)", "progressive/baseline");
    std::printf("%-27s | %8s %7s %10s | %8s %7s %10s %10s | %9s\n", "", "bytes", "seconds", "peak MB",
                "bytes", "seconds", "peak MB", "result", "time");
    bool bigWithin = true;
    bool smallThumbnails = true;
    for (const Picture& picture : pictures) {
        const KpBench::Row base = KpBench::measureInChild(thumbnail(picture.baseline), rounds);
        const KpBench::Row prog = KpBench::measureInChild(thumbnail(picture.progressive), rounds);
        std::printf("%-27s | %8lld %7.3f %10.1f | %8lld %7.3f %10.1f %10s | %9.3f\n", picture.label,
                    QFileInfo(picture.baseline).size(), base.seconds, base.grownMB,
                    QFileInfo(picture.progressive).size(), prog.seconds, prog.grownMB, result(prog),
                    prog.seconds / qMax(base.seconds, 1e-9));
        if (!base.ran || !base.succeeded) {
            std::fprintf(stderr, "the baseline thumbnail of %s failed\n", picture.label);
            return 1;
        }
        if (picture.width == 16384)
            bigWithin = bigWithin && prog.ran
                        && (prog.succeeded ? prog.seconds < 2.0 && prog.grownMB < 200.0 : prog.seconds < 0.1);
        else if (!picture.underBound)
            smallThumbnails = smallThumbnails && prog.ran && prog.succeeded;
    }

    // The same files loaded whole, as the picture view, the editors and the lab's copy load
    // them; the thumbnail of each progressive file is measured again beside it.
    auto fullLoad = [](const QString& path) {
        return [path] {
            std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
            return bool(whole) && !whole->isNull();
        };
    };
    auto loaded = [](const KpBench::Row& r) { return !r.ran ? "crashed" : r.succeeded ? "loaded" : "refused"; };
    std::printf("\n%-27s | %-28s | %-49s | %s\n", "picture (full load)", "baseline file",
                "progressive file", "progressive/baseline");
    std::printf("%-27s | %7s %9s %10s | %7s %9s %10s %9s %9s | %9s\n", "", "seconds", "peak MB", "result",
                "seconds", "peak MB", "result", "thumbnail", "thumb s", "time");
    bool agree = true;
    for (const Picture& picture : pictures) {
        if (!picture.underBound)
            continue;
        const KpBench::Row base = KpBench::measureInChild(fullLoad(picture.baseline), 1);
        const KpBench::Row prog = KpBench::measureInChild(fullLoad(picture.progressive), rounds);
        const KpBench::Row thumb = KpBench::measureInChild(thumbnail(picture.progressive), rounds);
        std::printf("%-27s | %7.3f %9.1f %10s | %7.3f %9.1f %10s %9s %9.3f | %9.3f\n", picture.label,
                    base.seconds, base.grownMB, loaded(base), prog.seconds, prog.grownMB, loaded(prog),
                    result(thumb), thumb.seconds, prog.seconds / qMax(base.seconds, 1e-9));
        agree = agree && prog.ran && thumb.ran && prog.succeeded == thumb.succeeded;
    }
    // A picture turned by its EXIF orientation, loaded upright as the picture view and the
    // editors load it: turned while it is decoded (orientation 6) beside the same file as it
    // lies (orientation 1), and beside loading it and then turning the whole picture.
    {
        const Picture& photo = pictures[4];
        auto upright = [](const QString& path, unsigned int orientation) {
            return [path, orientation] {
                auto* jpeg = static_cast<KpImageLoaderJPEG*>(KpImageLoader::loader(path));
                std::unique_ptr<QImage> whole(jpeg->loadUpright(path, orientation, nullptr, nullptr));
                return bool(whole) && !whole->isNull();
            };
        };
        auto turnedAfter = [](const QString& path) {
            return [path] {
                std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
                if (!whole || whole->isNull())
                    return false;
                KpImageManipulator turner;
                const QImage turned = turner.upright(*whole, 6);
                return !turned.isNull();
            };
        };
        const KpBench::Row one = KpBench::measureInChild(upright(photo.baseline, 1), rounds);
        const KpBench::Row six = KpBench::measureInChild(upright(photo.baseline, 6), rounds);
        const KpBench::Row after = KpBench::measureInChild(turnedAfter(photo.baseline), rounds);
        std::printf("\n%-27s | %-28s | %-28s | %-28s | %s\n", "orientation 6 vs 1 (full)",
                    "orientation 1", "orientation 6", "6: loaded, then turned", "6/1");
        std::printf("%-27s | %7.3f %9.1f %10s | %7.3f %9.1f %10s | %7.3f %9.1f %10s | %5.3f time %5.3f peak\n",
                    photo.label, one.seconds, one.grownMB, loaded(one), six.seconds, six.grownMB,
                    loaded(six), after.seconds, after.grownMB, loaded(after),
                    six.seconds / qMax(one.seconds, 1e-9), six.grownMB / qMax(one.grownMB, 1e-9));
    }
    if (reference) {
        const QString progressive = pictures[0].progressive;
        const KpBench::Row r = KpBench::measureInChild([progressive] { return libjpegEighth(progressive); }, rounds);
        std::printf("%-27s | %28s | %8lld %7.3f %10.1f %10s |\n", "16k 4:4:4 libjpeg alone 1/8", "",
                    QFileInfo(progressive).size(), r.seconds, r.grownMB, !r.ran ? "crashed" : "decoded");
    }
    std::printf("(seconds: median of %d; peak MB: growth of the process's peak memory during the first)\n", rounds);
    std::printf("16k progressive pictures within 2 s and 200 MB, or refused in milliseconds: %s\n",
                bigWithin ? "yes" : "no");
    std::printf("progressive photos up to 100 MP give their thumbnail: %s\n", smallThumbnails ? "yes" : "no");
    std::printf("thumbnail and full load of the progressive files under the coefficient bound agree: %s\n",
                agree ? "yes" : "no");
    return 0;
}
