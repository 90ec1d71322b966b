// The thumbnail of a small PNG that carries many large compressed text chunks: a 64 x 64
// picture with 25 or 100 zTXt chunks, each 7.9 MB of text deflated to a few kilobytes, as the
// album view asks for it (124 x 124).  The baseline of the same run is the thumbnail of the
// same picture without its text chunks.  Each row runs in a process of its own and prints the
// seconds (median of the rounds), the growth of that process's peak memory during its first
// thumbnail and the ratios to the baseline; the 100-chunk file is expected within 200 MB.
//
//   bench_pngtext [rounds] [--reference]
//
// --reference adds the row of the 25-chunk file read by the toolkit by its name alone, as the
// loader did before it left the text chunks out (about 1 GB).

#include "KpBenchSupport.h"
#include "KpImageLoader.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray c;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        c.append(char((length >> shift) & 0xff));
    c.append(type, 4);
    c.append(data);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(c.constData() + 4),
                            uInt(c.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        c.append(char((crc >> shift) & 0xff));
    return c;
}

// The plain picture, and the same with the text chunks between its header and its data.
bool writePictures(const QString& plainPath, const QString& many25, const QString& many100)
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(30, 140, 220));
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return false;
    const int idat = int(plain.indexOf("IDAT")) - 4;
    const QByteArray text(7900000, 'x');
    const QByteArray packed = qCompress(text, 9).mid(4);   // a zlib stream
    const QByteArray zTXt = chunk("zTXt", QByteArray("Comment\0\0", 9) + packed);
    auto withChunks = [&](int count) {
        QByteArray out = plain.left(idat);
        for (int i = 0; i < count; ++i)
            out += zTXt;
        return out + plain.mid(idat);
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    return write(plainPath, plain) && write(many25, withChunks(25)) && write(many100, withChunks(100));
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
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    const QString many25 = dir.filePath(QStringLiteral("ztxt25.png"));
    const QString many100 = dir.filePath(QStringLiteral("ztxt100.png"));
    if (!writePictures(plain, many25, many100)) {
        std::fprintf(stderr, "cannot write the pictures\n");
        return 1;
    }
    auto thumbnail = [](const QString& path) {
        return [path] {
            QString p = path;
            int w = 0, h = 0;
            std::unique_ptr<QImage> thumb(
                KpImageLoader::loader(p)->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
            return bool(thumb) && w == 64 && h == 64;
        };
    };
    struct Case
    {
        const char* label;
        QString path;
        std::function<bool()> work;
    };
    std::vector<Case> cases = {
        { "64x64 without text (baseline)", plain, thumbnail(plain) },
        { "64x64 with 25 zTXt chunks", many25, thumbnail(many25) },
        { "64x64 with 100 zTXt chunks", many100, thumbnail(many100) },
    };
    if (reference)
        cases.push_back({ "25 zTXt chunks, toolkit reading the file", many25,
                          [many25] { return !QImageReader(many25).read().isNull(); } });

    std::vector<KpBench::Row> rows;
    for (const Case& c : cases)
        rows.push_back(KpBench::measureInChild(c.work, rounds));
    const KpBench::Row& base = rows[0];
    if (!base.ran || !base.succeeded) {
        std::fprintf(stderr, "the baseline thumbnail failed\n");
        return 1;
    }
    std::printf("%-44s %9s %9s %10s %10s %10s %10s\n", "file (thumbnail 124 x 124)", "bytes", "seconds",
                "peak MB", "result", "time/base", "MB-base");
    for (size_t i = 0; i < cases.size(); ++i) {
        const KpBench::Row& r = rows[i];
        std::printf("%-44s %9lld %9.4f %10.1f %10s %10.2f %10.1f\n", cases[i].label,
                    QFileInfo(cases[i].path).size(), r.seconds, r.grownMB,
                    !r.ran ? "crashed" : r.succeeded ? "thumbnail" : "failed", r.seconds / base.seconds,
                    r.grownMB - base.grownMB);
    }
    std::printf("100-chunk file within 200 MB: %s\n",
                rows[2].ran && rows[2].succeeded && rows[2].grownMB < 200.0 ? "yes" : "no");
    return 0;
}
