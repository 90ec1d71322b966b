// The thumbnail of a huge, flat JPEG (16384 x 16384, colour at full resolution), written
// baseline and then made progressive as `jpegtran -progressive` does, as the album view asks
// for it (124 x 124).  The baseline of the same run is the thumbnail of the same picture
// baseline.  Beside them: the same picture progressive with its colour halved (4:2:0), and an
// ordinary 4000 x 3000 progressive photo, which must still give its thumbnail.  Each row runs
// in a process of its own and prints the seconds (median of the rounds), the growth of that
// process's peak memory during its first thumbnail, and whether a thumbnail came back; the
// progressive 16k picture is expected within 2 s and 200 MB, or refused in milliseconds.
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
    const QString baseline = dir.filePath(QStringLiteral("flat16k.jpg"));
    const QString progressive = dir.filePath(QStringLiteral("flat16k-progressive.jpg"));
    const QString halved = dir.filePath(QStringLiteral("flat16k-420.jpg"));
    const QString halvedProgressive = dir.filePath(QStringLiteral("flat16k-420-progressive.jpg"));
    const QString photo = dir.filePath(QStringLiteral("photo4000.jpg"));
    const QString photoProgressive = dir.filePath(QStringLiteral("photo4000-progressive.jpg"));
    std::fprintf(stderr, "writing the pictures ...\n");
    if (!writeFlat(baseline, 16384, 16384, true) || !writeFlat(halved, 16384, 16384, false)
        || !writeFlat(photo, 4000, 3000, false)
        || !KpBench::inChild([&] { return makeProgressive(baseline, progressive); })
        || !KpBench::inChild([&] { return makeProgressive(halved, halvedProgressive); })
        || !KpBench::inChild([&] { return makeProgressive(photo, photoProgressive); })) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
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
    struct Case
    {
        const char* label;
        QString path;
        std::function<bool()> work;
    };
    std::vector<Case> cases = {
        { "16k baseline 4:4:4 (baseline)", baseline, thumbnail(baseline) },
        { "16k progressive 4:4:4", progressive, thumbnail(progressive) },
        { "16k progressive 4:2:0", halvedProgressive, thumbnail(halvedProgressive) },
        { "4000x3000 progressive 4:2:0", photoProgressive, thumbnail(photoProgressive) },
    };
    if (reference)
        cases.push_back({ "16k progressive 4:4:4, libjpeg alone at 1/8", progressive,
                          [progressive] { return libjpegEighth(progressive); } });

    std::vector<KpBench::Row> rows;
    for (const Case& c : cases)
        rows.push_back(KpBench::measureInChild(c.work, rounds));
    const KpBench::Row& base = rows[0];
    if (!base.ran || !base.succeeded) {
        std::fprintf(stderr, "the baseline thumbnail failed\n");
        return 1;
    }
    std::printf("%-46s %10s %9s %10s %12s %9s\n", "file (thumbnail 124 x 124)", "bytes", "seconds",
                "peak MB", "result", "time/base");
    for (size_t i = 0; i < cases.size(); ++i) {
        const KpBench::Row& r = rows[i];
        std::printf("%-46s %10lld %9.3f %10.1f %12s %9.3f\n", cases[i].label,
                    QFileInfo(cases[i].path).size(), r.seconds, r.grownMB,
                    !r.ran ? "crashed" : r.succeeded ? "thumbnail" : "refused", r.seconds / base.seconds);
    }
    const KpBench::Row& p = rows[1];
    const bool within = p.ran && (p.succeeded ? p.seconds < 2.0 && p.grownMB < 200.0 : p.seconds < 0.1);
    std::printf("16k progressive 4:4:4 within 2 s and 200 MB, or refused in milliseconds: %s\n",
                within ? "yes" : "no");
    std::printf("ordinary progressive photo gives its thumbnail: %s\n", rows[3].succeeded ? "yes" : "no");
    return 0;
}
