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
//   bench_jpegthumb [rounds] [--reference]
//
// --reference adds the row of the progressive 16k picture decoded at 1/8 by libjpeg alone, as
// the loader did before it counted the coefficients of such a file (some 1.5 GB).

#include "KpBenchSupport.h"
#include "KpImageLoader.h"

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
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.comp_info[0].h_samp_factor = fullChroma ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = fullChroma ? 1 : 2;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.next_scanline < cinfo.image_height) {
        // A gentle gradient, so that the small picture is a photo of sorts.
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(width > 8192 ? 200 : x * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(width > 8192 ? 180 : y * 255 / height);
            row[size_t(x) * 3 + 2] = JSAMPLE(120);
        }
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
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
        QString baseline;
        QString progressive;
    };
    std::vector<Picture> pictures = {
        { "16384x16384 4:4:4", 16384, 16384, true, {}, {} },
        { "16384x16384 4:2:0", 16384, 16384, false, {}, {} },
        { "11648x8736 (100 MP) 4:4:4", 11648, 8736, true, {}, {} },
        { "4000x3000 4:2:0", 4000, 3000, false, {}, {} },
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
        else
            smallThumbnails = smallThumbnails && prog.ran && prog.succeeded;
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
    return 0;
}
