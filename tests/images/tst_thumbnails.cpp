// The thumbnail of every format and kind shows the picture: each loader's loadThumb is compared
// pixel by pixel with the toolkit's decode of the same file scaled to the thumbnail's size.
// The pictures are gradients across and down (red grows to the right, green downwards), so that
// rows from other heights of the picture, or rows left unfilled, cannot pass.  The PNG rows cover
// every kind (grey, RGB, RGBA, grey with alpha, palette with transparency, 16-bit), plain and
// interlaced, at sizes on either side of 8 times the thumbnail box (below it an interlaced
// picture is read whole; from it on its first pass alone) and of the reduction factors.
// Pictures of fine patterns (a one-pixel checkerboard, an ordered dither, thin lines on every
// eighth row and column, run-length bitmaps beside their uncompressed twins) are compared with
// the exact area average of their pixels: every thumbnail pixel the mean of all the pixels it
// stands for, and the thumbnail as even (or as uneven) as that average.

#include "ImageFixtures.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "KpPixelChecks.h"
#include "KpRowReaders.h"
#include "KpRowTarget.h"
#include "TiffWriting.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace ImageFixtures;

namespace {

enum class PngKind { Grey, GreyAlpha, Rgb, Rgba, Palette, Grey16, Rgb16, Rgba16 };

// The samples of pixel (x, y): the gradient's red and green, 8 or 16 bits.
struct Ramp
{
    int width;
    int height;
    quint32 across(int x, quint32 top) const { return quint32((quint64(x) * top) / quint64(qMax(1, width - 1))); }
    quint32 down(int y, quint32 top) const { return quint32((quint64(y) * top) / quint64(qMax(1, height - 1))); }
};

// A PNG of that kind written by libpng, Adam7-interlaced when asked: the gradient, or the
// pixels of a given 8-bit grey picture (of the picture's size, as a grey PNG).
bool writePng(const QString& path, PngKind kind, int width, int height, bool interlaced,
              const QImage& grey = QImage())
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    const bool wide = kind == PngKind::Grey16 || kind == PngKind::Rgb16 || kind == PngKind::Rgba16;
    int colour = PNG_COLOR_TYPE_RGB;
    int samples = 3;
    switch (kind) {
    case PngKind::Grey:
    case PngKind::Grey16:
        colour = PNG_COLOR_TYPE_GRAY;
        samples = 1;
        break;
    case PngKind::GreyAlpha:
        colour = PNG_COLOR_TYPE_GRAY_ALPHA;
        samples = 2;
        break;
    case PngKind::Rgba:
    case PngKind::Rgba16:
        colour = PNG_COLOR_TYPE_RGB_ALPHA;
        samples = 4;
        break;
    case PngKind::Palette:
        colour = PNG_COLOR_TYPE_PALETTE;
        samples = 1;
        break;
    default:
        break;
    }
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), wide ? 16 : 8, colour,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind == PngKind::Palette) {
        // Colours that change smoothly with the index, and transparency growing with it.
        png_color palette[256];
        png_byte alpha[256];
        for (int i = 0; i < 256; ++i) {
            palette[i].red = png_byte(i);
            palette[i].green = png_byte(255 - i);
            palette[i].blue = png_byte(64 + i / 4);
            alpha[i] = png_byte(255 - i / 2);
        }
        png_set_PLTE(png, info, palette, 256);
        png_set_tRNS(png, info, alpha, 256, nullptr);
    }
    png_write_info(png, info);
    if (wide)
        png_set_swap(png);   // the rows below are written in the machine's order
    const Ramp ramp{ width, height };
    const int bytes = wide ? 2 : 1;
    std::vector<png_byte> row(size_t(width) * size_t(samples) * size_t(bytes));
    auto put = [&](int x, int s, quint32 v) {
        if (wide)
            reinterpret_cast<quint16*>(row.data())[size_t(x) * samples + s] = quint16(v);
        else
            row[size_t(x) * samples + s] = png_byte(v);
    };
    const quint32 top = wide ? 65535 : 255;
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (!grey.isNull()) {
                png_write_row(png, const_cast<png_bytep>(grey.constScanLine(y)));
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const quint32 red = ramp.across(x, top);
                const quint32 green = ramp.down(y, top);
                switch (kind) {
                case PngKind::Grey:
                case PngKind::Grey16:
                    put(x, 0, (red + 2 * green) / 3);
                    break;
                case PngKind::GreyAlpha:
                    put(x, 0, green);
                    put(x, 1, top - red / 2);
                    break;
                case PngKind::Palette:
                    put(x, 0, (red + green) / 2);
                    break;
                default:
                    put(x, 0, red);
                    put(x, 1, green);
                    put(x, 2, top * 3 / 8);
                    if (samples == 4)
                        put(x, 3, top - red / 2);
                    break;
                }
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A GIF of the picture's colours (a palette of 256 that changes smoothly with the index),
// coded with 9-bit codes only: a clear code comes before the code table would grow.
QByteArray gradientGif(int width, int height)
{
    auto little16 = [](QByteArray& out, int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    QByteArray gif("GIF89a");
    little16(gif, width);
    little16(gif, height);
    gif.append(char(0xF7)).append('\0').append('\0');   // a global table of 256 colours
    for (int i = 0; i < 256; ++i)
        gif.append(char(i)).append(char(255 - i)).append(char(64 + i / 4));
    gif.append(char(0x2C));
    little16(gif, 0);
    little16(gif, 0);
    little16(gif, width);
    little16(gif, height);
    gif.append('\0');
    gif.append(char(8));   // minimum code size
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 9;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    const Ramp ramp{ width, height };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
            code(int((ramp.across(x, 255) + ramp.down(y, 255)) / 2));
            ++sinceClear;
        }
    }
    code(257);
    if (count > 0)
        data.append(char(bits & 0xff));
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

QByteArray written(const QImage& image, const char* format, int quality = -1)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// The largest difference of any channel of any pixel (premultiplied), and where it is.
int largestDifference(const QImage& a, const QImage& b, QPoint* where)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = qMax(qMax(qAbs(qRed(p[col]) - qRed(q[col])), qAbs(qGreen(p[col]) - qGreen(q[col]))),
                               qMax(qAbs(qBlue(p[col]) - qBlue(q[col])), qAbs(qAlpha(p[col]) - qAlpha(q[col]))));
            if (d > worst) {
                worst = d;
                *where = QPoint(col, row);
            }
        }
    }
    return worst;
}

// What is wrong with the loader's thumbnail (into 124 x 124) of the file at path against the
// area average of the picture seen, its pixels as the file holds them: empty when it is that
// average exactly and the loader names the picture's size.
QString thumbnailDiffersFromTheAverage(const QString& path, const QImage& seen)
{
    const QSize box(124, 124);
    KpImageLoader* loader = KpImageLoader::loader(path);
    if (!loader)
        return QStringLiteral("no loader for %1").arg(path);
    QString name = path;
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(name, box.width(), box.height(), &fullWidth, &fullHeight,
                                                    nullptr, nullptr));
    if (!thumb)
        return QStringLiteral("no thumbnail");
    if (QSize(fullWidth, fullHeight) != seen.size())
        return QStringLiteral("the picture's size read as %1 x %2").arg(fullWidth).arg(fullHeight);
    const QImage expected = KpRowTarget::reduced(seen, box).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage got = thumb->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (got.size() != expected.size())
        return QStringLiteral("a thumbnail of %1 x %2").arg(got.width()).arg(got.height());
    QPoint where;
    if (largestDifference(got, expected, &where) == 0)
        return QString();
    return QStringLiteral("thumbnail pixel %1,%2 is %3, the picture's average there %4")
        .arg(where.x()).arg(where.y()).arg(got.pixel(where), 8, 16, QLatin1Char('0'))
        .arg(expected.pixel(where), 8, 16, QLatin1Char('0'));
}

// ---- fine patterns ----------------------------------------------------------------------------

enum class Pattern { Checker, Lines, Dither, Page };
// How a pattern is written: by the toolkit (or libpng), or as a bitmap of 4 or 8 bits, plain
// or run-length coded (at 8 bits also with its black rows skipped by moves: left to the fill);
// a TIFF in Deflate strips (Toolkit), as one Deflate tile, as a black-and-white page in group 4
// (one bit a pixel, 0 white; also with the rows stored bottom up, and in group 3) or in
// uncompressed tiles 512 pixels wide (one bit, 0 black).
enum BmpCoding { Toolkit, Bits4, Rle4, Bits8, Rle8, Rle8Moves, TiffTile, TiffFax, TiffBitTiles, TiffFaxBottomUp, TiffFax3 };

// A TIFF of the picture as the coding asks (TiffTile, TiffFax, TiffBitTiles); a pattern of
// black and white where it has one bit a pixel.
bool writeCodedTiff(const QString& path, const QImage& picture, int coding)
{
    TiffWriting::Layout layout;
    layout.width = quint32(picture.width());
    layout.height = quint32(picture.height());
    if (coding == TiffTile) {
        // One tile of whole steps of 16 pixels, as wide and as long as the picture or a little
        // more (the rest of it is not the picture's).
        const int tileWidth = (picture.width() + 15) / 16 * 16;
        const int tileLength = (picture.height() + 15) / 16 * 16;
        layout.compression = COMPRESSION_ADOBE_DEFLATE;
        TIFF* tif = TiffWriting::open(path, layout);
        if (!tif)
            return false;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, quint32(tileWidth));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, quint32(tileLength));
        QByteArray pixels(tileWidth * tileLength * 3, '\0');
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                char* at = pixels.data() + (qsizetype(y) * tileWidth + x) * 3;
                at[0] = char(qRed(p));
                at[1] = char(qGreen(p));
                at[2] = char(qBlue(p));
            }
        const bool ok = TIFFWriteEncodedTile(tif, 0, pixels.data(), pixels.size()) >= 0;
        TIFFClose(tif);
        return ok;
    }
    const bool fax = coding == TiffFax || coding == TiffFaxBottomUp || coding == TiffFax3;
    const bool bottomUp = coding == TiffFaxBottomUp;
    layout.bitsPerSample = 1;
    layout.samplesPerPixel = 1;
    layout.photometric = fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
    layout.compression = !fax ? COMPRESSION_NONE : coding == TiffFax3 ? COMPRESSION_CCITTFAX3 : COMPRESSION_CCITTFAX4;
    if (bottomUp)
        layout.orientation = ORIENTATION_BOTLEFT;
    // Bit x of a row of width pixels: set where the file says so (black in the page, white in
    // the tiles).
    auto bitsOf = [&](int y, int from, int width) {
        QByteArray bits((width + 7) / 8, '\0');
        for (int x = 0; x < width && from + x < picture.width(); ++x) {
            const bool black = qRed(picture.pixel(from + x, y)) < 128;
            if (black == fax)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        }
        return bits;
    };
    if (fax) {
        QByteArray row;
        return TiffWriting::writeRows(TiffWriting::open(path, layout), [&](quint32 y) {
            row = bitsOf(bottomUp ? picture.height() - 1 - int(y) : int(y), 0, picture.width());
            return row.constData();
        });
    }
    TIFF* tif = TiffWriting::open(path, layout);
    if (!tif)
        return false;
    const int tileWidth = 512;
    const int tileLength = (picture.height() + 15) / 16 * 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, quint32(tileWidth));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, quint32(tileLength));
    bool ok = true;
    for (int left = 0; left < picture.width() && ok; left += tileWidth) {
        QByteArray tile;
        for (int y = 0; y < tileLength; ++y)
            tile += y < picture.height() ? bitsOf(y, left, tileWidth) : QByteArray(tileWidth / 8, '\0');
        ok = TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, quint32(left), 0, 0, 0), tile.data(), tile.size()) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// A one-pixel checkerboard (grey to the eye); black lines on every eighth row and column of a
// white picture; a red-to-blue ramp dithered with an 8 x 8 ordered matrix into red, blue,
// magenta and black (purple to the eye).
QImage patternPicture(Pattern pattern, int width, int height)
{
    static const int bayer[8][8] = {
        { 0, 32, 8, 40, 2, 34, 10, 42 },   { 48, 16, 56, 24, 50, 18, 58, 26 },
        { 12, 44, 4, 36, 14, 46, 6, 38 },  { 60, 28, 52, 20, 62, 30, 54, 22 },
        { 3, 35, 11, 43, 1, 33, 9, 41 },   { 51, 19, 59, 27, 49, 17, 57, 25 },
        { 15, 47, 7, 39, 13, 45, 5, 37 },  { 63, 31, 55, 23, 61, 29, 53, 21 },
    };
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (pattern) {
            case Pattern::Checker:
                row[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                break;
            case Pattern::Lines:
                row[x] = (x % 8 == 0 || y % 8 == 0) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                break;
            case Pattern::Dither: {
                const int threshold = bayer[y % 8][x % 8] * 4 + 2;
                const int blue = x * 255 / qMax(1, width - 1);
                row[x] = qRgb(255 - blue > threshold ? 255 : 0, 0, blue > threshold ? 255 : 0);
                break;
            }
            case Pattern::Page:
                // A page of print: white rows, runs of them of every length, between rows of
                // dashes, a dot wandering along the rows, and the first and last rows marked at
                // their ends.
                row[x] = (y % 29 == 0 && x % 3 == 0) || (y % 53 == 7 && x == (y * 7) % width)
                                 || ((y == 0 || y == height - 1) && (x == 0 || x == width - 1))
                             ? qRgb(0, 0, 0)
                             : qRgb(255, 255, 255);
                break;
            }
        }
    }
    return image;
}

// The picture's colour table (black, white, red, blue, magenta) and the index of each pixel,
// rows top down.
const QList<QRgb> kPatternColours = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255),
                                      qRgb(255, 0, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0) };

QByteArray patternIndices(const QImage& picture)
{
    QByteArray indices;
    indices.reserve(picture.width() * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            indices.append(char(kPatternColours.indexOf(picture.pixel(x, y) | 0xff000000u)));
    return indices;
}

QByteArray patternGif(const QImage& picture, bool interlaced)
{
    ImageFixtures::GifPicture frame;
    frame.place = QRect(QPoint(0, 0), picture.size());
    frame.indices = patternIndices(picture);
    frame.interlaced = interlaced;
    frame.codeSize = 3;
    return ImageFixtures::gifFile(picture.size(), kPatternColours, 0, { frame });
}

// A bottom-up bitmap of 4 or 8 bits, plain or run-length coded (the coder's own runs: of one
// index, and at 4 bits of two alternating ones, as a one-pixel checker is coded); with moves,
// every row all black is skipped by a move on by one line (the reader fills it black).
QByteArray patternBmp(const QImage& picture, int bits, bool runs, bool moves = false)
{
    const QByteArray indices = patternIndices(picture);
    const int width = picture.width();
    QByteArray data;
    for (int y = picture.height() - 1; y >= 0; --y) {
        const char* row = indices.constData() + qsizetype(y) * width;
        if (!runs) {
            QByteArray line;
            for (int x = 0; x < width; x += (bits == 4 ? 2 : 1)) {
                if (bits == 4)
                    line.append(char((row[x] << 4) | (x + 1 < width ? row[x + 1] : 0)));
                else
                    line.append(row[x]);
            }
            while (line.size() % 4)
                line.append('\0');
            data += line;
            continue;
        }
        if (moves && std::all_of(row, row + width, [](char i) { return i == 0; })) {
            data.append('\0').append('\2').append('\0').append('\1');
            continue;
        }
        for (int x = 0; x < width;) {
            const char first = row[x];
            const char second = bits == 4 && x + 1 < width ? row[x + 1] : first;
            int n = 1;
            while (x + n < width && n < 255 && row[x + n] == ((bits == 4 && n % 2) ? second : first))
                ++n;
            data.append(char(n)).append(bits == 4 ? char((first << 4) | second) : first);
            x += n;
        }
        data.append('\0').append('\0');   // the end of the line
    }
    if (runs)
        data.append('\0').append('\1');   // the end of the picture
    return ImageFixtures::bmpFile(width, picture.height(), bits, runs ? (bits == 4 ? 2 : 1) : 0,
                                  kPatternColours.mid(0, bits == 4 ? 8 : 8), QByteArray(), data);
}

// The exact area average of the picture at that size: each pixel the mean of the picture's
// pixels under it, each weighed by the part of it the pixel covers (premultiplied).
QImage areaAverage(const QImage& picture, const QSize& size)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    // The pixels of the picture under each column (row) of the small picture and their shares.
    struct Share { int at; double weight; };
    auto shares = [](int full, int small) {
        QList<QList<Share>> out(small);
        const double span = double(full) / small;
        for (int i = 0; i < small; ++i) {
            const double from = i * span;
            const double to = (i + 1) * span;
            for (int p = int(from); p < full && p < to; ++p) {
                const double w = qMin(to, double(p + 1)) - qMax(from, double(p));
                if (w > 1e-12)
                    out[i].append({ p, w / span });
            }
        }
        return out;
    };
    const QList<QList<Share>> columns = shares(width, size.width());
    const QList<QList<Share>> rows = shares(height, size.height());
    // Across first: every row of the picture reduced to the small width.
    std::vector<double> across(size_t(height) * size_t(size.width()) * 4, 0.0);
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        double* out = across.data() + size_t(y) * size_t(size.width()) * 4;
        for (int c = 0; c < size.width(); ++c, out += 4) {
            for (const Share& s : columns[c]) {
                const QRgb p = line[s.at];
                out[0] += s.weight * qRed(p);
                out[1] += s.weight * qGreen(p);
                out[2] += s.weight * qBlue(p);
                out[3] += s.weight * qAlpha(p);
            }
        }
    }
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < size.height(); ++r) {
        for (int c = 0; c < size.width(); ++c) {
            double v[4] = { 0, 0, 0, 0 };
            for (const Share& s : rows[r]) {
                const double* in = across.data() + (size_t(s.at) * size_t(size.width()) + size_t(c)) * 4;
                for (int k = 0; k < 4; ++k)
                    v[k] += s.weight * in[k];
            }
            result.setPixel(c, r, qRgba(qRound(v[0]), qRound(v[1]), qRound(v[2]), qRound(v[3])));
        }
    }
    return result;
}

// The spread of a picture: the standard deviation of its pixels' channels about their means,
// the largest of the channels.
double spread(const QImage& picture)
{
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    for (int k = 0; k < 3; ++k) {
        double sum = 0;
        double squares = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                const QRgb q = p.pixel(x, y);
                const double v = k == 0 ? qRed(q) : k == 1 ? qGreen(q) : qBlue(q);
                sum += v;
                squares += v * v;
            }
        const double n = double(p.width()) * p.height();
        worst = qMax(worst, std::sqrt(qMax(0.0, squares / n - (sum / n) * (sum / n))));
    }
    return worst;
}

// A one-pixel checkerboard of black and white; with alpha, in a picture with an alpha channel
// whose top left pixel is transparent (the rest opaque), so that every format keeps the channel.
QImage checkerWithAlpha(int width, int height, bool alpha)
{
    QImage picture = patternPicture(Pattern::Checker, width, height)
                         .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (alpha)
        picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return picture;
}

// The picture as a TIFF of 8-bit samples, RGB or RGB with unassociated alpha.
bool writePatternTiff(const QString& path, const QImage& picture)
{
    const bool alpha = picture.hasAlphaChannel();
    TiffWriting::Layout layout;
    layout.width = quint32(picture.width());
    layout.height = quint32(picture.height());
    layout.samplesPerPixel = alpha ? 4 : 3;
    layout.rowsPerStrip = 16;
    TIFF* tif = TiffWriting::open(path, layout);
    if (tif && alpha) {
        const quint16 extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const int n = alpha ? 4 : 3;
    QByteArray row(picture.width() * n, '\0');
    return TiffWriting::writeRows(tif, [&](quint32 y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, int(y));
            row[n * x] = char(qRed(p));
            row[n * x + 1] = char(qGreen(p));
            row[n * x + 2] = char(qBlue(p));
            if (alpha)
                row[n * x + 3] = char(qAlpha(p));
        }
        return row.constData();
    });
}

// The picture laid on white, as the stored thumbnail shows it.
QImage onWhite(const QImage& picture)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, picture);
    return out;
}

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thumbnailShowsThePicture_data();
    void thumbnailShowsThePicture();
    void finePatternKeepsItsBrightness_data();
    void finePatternKeepsItsBrightness();
    void rowsBesideThePictureAreLeftOut_data();
    void rowsBesideThePictureAreLeftOut();
    void pixelsNoRowReachesAreTheFill_data();
    void pixelsNoRowReachesAreTheFill();
    void smallAndLargePatternsAreTheirAreaAverage_data();
    void smallAndLargePatternsAreTheirAreaAverage();
    void smallPatternsEnlargedShowNoBands_data();
    void smallPatternsEnlargedShowNoBands();
    void storedSamplesWithAlphaAreThePixelsTheyHold_data();
    void storedSamplesWithAlphaAreThePixelsTheyHold();
    void rowsWithAlphaThroughTheLoaderAreThePixelsTheyHold_data();
    void rowsWithAlphaThroughTheLoaderAreThePixelsTheyHold();
    void tiffLayoutsWithAlphaAreThePixelsTheyHold_data();
    void tiffLayoutsWithAlphaAreThePixelsTheyHold();

private:
    QTemporaryDir store;
};

void TestThumbnails::initTestCase()
{
    QVERIFY(store.isValid());
    KpImageSettings::setStoreRoot(store.path());
    QImageReader::setAllocationLimit(0);
}

void TestThumbnails::thumbnailShowsThePicture_data()
{
    QTest::addColumn<QString>("name");      // the file's name (its suffix chooses the loader)
    QTest::addColumn<QByteArray>("bytes");  // empty: a PNG written from the columns below
    QTest::addColumn<int>("kind");          // PngKind
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");         // the thumbnail box asked for
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("pattern");       // -1: the gradient; else a Pattern, compared by area
    QTest::addColumn<int>("coding");        // of a pattern's bitmap: a BmpCoding

    const QSize box(124, 124);
    const QSize wideBox(150, 100);   // 8 times it is 1200 x 800
    struct Sized { QSize size; QSize box; };
    // Reduction factors (by the larger ratio): 7, 8, 9, 10, 12, 16, 25, 32; odd sizes leave the
    // last small pixels partly covered; a tall and a wide picture.
    const QList<Sized> sizes = {
        { QSize(900, 600), box },    { QSize(1000, 700), box },   { QSize(1150, 780), box },
        { QSize(1199, 799), wideBox }, { QSize(1200, 800), wideBox }, { QSize(1300, 900), box },
        { QSize(1501, 1103), box },  { QSize(1999, 1001), box },  { QSize(3100, 2103), box },
        { QSize(4000, 4000), box },  { QSize(333, 5001), box },   { QSize(6007, 251), box },
    };
    for (bool interlaced : { false, true }) {
        for (const Sized& s : sizes) {
            // A thumbnail a few pixels across (the tall and the wide picture) is made of a few
            // small pixels, the last of which stands for less of the picture than the others:
            // it lies up to a third of a thumbnail pixel off, some twenty levels of the ramp.
            const bool few = qMin(s.size.width(), s.size.height()) * 124 / qMax(s.size.width(), s.size.height()) < 12;
            QTest::addRow("png rgb %s %d x %d", interlaced ? "interlaced" : "plain", s.size.width(), s.size.height())
                << "picture.png" << QByteArray() << int(PngKind::Rgb) << interlaced << s.size << s.box << (few ? 24 : 6) << -1 << 0;
        }
        for (const Sized& s : { sizes.at(1), sizes.at(4), sizes.at(7) }) {
            QTest::addRow("png grey %s %d x %d", interlaced ? "interlaced" : "plain", s.size.width(), s.size.height())
                << "picture.png" << QByteArray() << int(PngKind::Grey) << interlaced << s.size << s.box << 6 << -1 << 0;
        }
        const struct { const char* caption; PngKind kind; } kinds[] = {
            { "grey and alpha", PngKind::GreyAlpha }, { "rgba", PngKind::Rgba },
            { "palette with transparency", PngKind::Palette }, { "grey 16-bit", PngKind::Grey16 },
            { "rgb 16-bit", PngKind::Rgb16 }, { "rgba 16-bit", PngKind::Rgba16 },
        };
        for (const auto& k : kinds) {
            for (const Sized& s : { sizes.at(0), sizes.at(6) }) {
                QTest::addRow("png %s %s %d x %d", k.caption, interlaced ? "interlaced" : "plain", s.size.width(),
                              s.size.height())
                    << "picture.png" << QByteArray() << int(k.kind) << interlaced << s.size << s.box << 6 << -1 << 0;
            }
        }
    }

    // The other formats through their loaders, one row each.
    const QImage picture = gradient(1501, 1103);
    const QByteArray jpeg = written(picture, "jpeg", 95);
    // Each picture of a stereo file starts with an (here empty) APP1 segment.
    const QByteArray stereo = QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6) + jpeg.mid(2);
    QTest::newRow("jpeg") << "picture.jpg" << jpeg << 0 << false << picture.size() << box << 10 << -1 << 0;
    QTest::newRow("mpo") << "picture.mpo" << stereo + stereo << 0 << false << picture.size() << box << 10 << -1 << 0;
    QTest::newRow("tiff") << "picture.tif" << QByteArray() << 0 << false << picture.size() << box << 6 << -1 << 0;
    QTest::newRow("gif") << "picture.gif" << gradientGif(1501, 1103) << 0 << false << picture.size() << box << 6 << -1 << 0;
    QTest::newRow("bmp") << "picture.bmp" << written(picture, "bmp") << 0 << false << picture.size() << box << 6 << -1 << 0;

    // Fine patterns, compared with the exact area average of their pixels, at sizes on either
    // side of the reduction steps 7 to 8, 11 to 12 and 23 to 24 (where a reduction that took one
    // pixel in every few would change its step) and at 3000 x 2000.
    const QList<QSize> fine = { QSize(991, 661),   QSize(992, 661),   QSize(1487, 991), QSize(1488, 992),
                                QSize(2975, 1983), QSize(2976, 1984), QSize(3000, 2000) };
    struct Road { const char* caption; const char* name; bool interlaced; int coding; int tolerance; };
    const struct { const char* caption; Pattern pattern; QList<Road> roads; QList<QSize> sizes; } patterns[] = {
        { "checkerboard", Pattern::Checker,
          { { "png", "checker.png", false, Toolkit, 1 }, { "png interlaced", "checker.png", true, Toolkit, 1 },
            { "gif", "checker.gif", false, Toolkit, 1 }, { "bmp 24 bits", "checker.bmp", false, Toolkit, 1 },
            { "bmp 4 bits", "checker.bmp", false, Bits4, 1 }, { "bmp rle4", "checker.bmp", false, Rle4, 1 } },
          fine },
        { "lines", Pattern::Lines,
          { { "png", "lines.png", false, Toolkit, 1 }, { "png interlaced", "lines.png", true, Toolkit, 1 },
            { "gif interlaced", "lines.gif", true, Toolkit, 1 }, { "bmp 8 bits", "lines.bmp", false, Bits8, 1 },
            { "bmp rle8", "lines.bmp", false, Rle8, 1 }, { "bmp rle8 with moves", "lines.bmp", false, Rle8Moves, 1 } },
          fine },
        { "ordered dither", Pattern::Dither,
          { { "gif", "dither.gif", false, Toolkit, 1 }, { "gif interlaced", "dither.gif", true, Toolkit, 1 },
            { "png", "dither.png", false, Toolkit, 1 }, { "bmp rle8", "dither.bmp", false, Rle8, 1 } },
          { fine.at(1), fine.at(5), fine.at(6) } },
        // The roads of the other loaders: the toolkit's (scaled a band at a time), TIFF's and
        // the reduced decode of JPEG (a lossy file: its own pixels are the reference).
        { "checkerboard", Pattern::Checker,
          { { "ppm", "checker.ppm", false, Toolkit, 1 }, { "tiff", "checker.tif", false, Toolkit, 1 },
            { "jpeg", "checker.jpg", false, Toolkit, 4 }, { "mpo", "checker.mpo", false, Toolkit, 4 } },
          { fine.at(5), fine.at(6) } },
        { "lines", Pattern::Lines,
          { { "ppm", "lines.ppm", false, Toolkit, 1 }, { "tiff", "lines.tif", false, Toolkit, 1 } },
          { fine.at(5), fine.at(6) } },
        // TIFF's other roads for a thumbnail: one tile read a row at a time, pages of one bit a
        // pixel in strips and in tiles side by side (a width of whole bytes and one of not).
        { "checkerboard", Pattern::Checker,
          { { "tiff one tile", "checker.tif", false, TiffTile, 1 }, { "tiff group 4", "checker.tif", false, TiffFax, 1 },
            { "tiff bilevel tiles", "checker.tif", false, TiffBitTiles, 1 } },
          { fine.at(4), fine.at(6) } },
        { "lines", Pattern::Lines,
          { { "tiff one tile", "lines.tif", false, TiffTile, 1 }, { "tiff group 4", "lines.tif", false, TiffFax, 1 },
            { "tiff bilevel tiles", "lines.tif", false, TiffBitTiles, 1 } },
          { fine.at(4) } },
        // A page mostly white: its white rows are taken at once, in runs within one row of
        // the thumbnail and across several, from the top down and from the bottom up.
        { "page", Pattern::Page,
          { { "tiff group 4", "page.tif", false, TiffFax, 1 },
            { "tiff group 4 bottom up", "page.tif", false, TiffFaxBottomUp, 1 },
            { "tiff group 3", "page.tif", false, TiffFax3, 1 },
            { "tiff bilevel tiles", "page.tif", false, TiffBitTiles, 1 } },
          { fine.at(4), QSize(1000, 6000), QSize(4001, 1100) } },
        // Run-length bitmaps beside their uncompressed twins, on either side of 8 times the box.
        { "checkerboard", Pattern::Checker,
          { { "bmp 4 bits", "checker.bmp", false, Bits4, 1 }, { "bmp rle4", "checker.bmp", false, Rle4, 1 } },
          { QSize(991, 64), QSize(992, 64), QSize(1024, 64) } },
        { "lines", Pattern::Lines,
          { { "bmp 8 bits", "lines.bmp", false, Bits8, 1 }, { "bmp rle8", "lines.bmp", false, Rle8, 1 },
            { "bmp rle8 with moves", "lines.bmp", false, Rle8Moves, 1 } },
          { QSize(991, 64), QSize(992, 64), QSize(1024, 64) } },
    };
    for (const auto& p : patterns) {
        for (const QSize& size : p.sizes) {
            for (const Road& road : p.roads) {
                QTest::addRow("%s %s %d x %d", p.caption, road.caption, size.width(), size.height())
                    << road.name << QByteArray() << 0 << road.interlaced << size << box << road.tolerance
                    << int(p.pattern) << road.coding;
            }
        }
    }
}

void TestThumbnails::thumbnailShowsThePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(bool, interlaced);
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(int, tolerance);
    QFETCH(int, pattern);
    QFETCH(int, coding);

    QString path = store.filePath(name);
    // A pattern: its pixels, written as the row asks.
    QImage source;
    if (pattern >= 0) {
        source = patternPicture(Pattern(pattern), size.width(), size.height());
        if (name.endsWith(QLatin1String(".png")) && Pattern(pattern) != Pattern::Dither)
            QVERIFY(writePng(path, PngKind::Grey, size.width(), size.height(), interlaced,
                             source.convertToFormat(QImage::Format_Grayscale8)));
        else if (name.endsWith(QLatin1String(".tif")) && coding != Toolkit)
            QVERIFY(writeCodedTiff(path, source, coding));
        else if (name.endsWith(QLatin1String(".tif")))
            QVERIFY(writeOrientedTiff(path, source, 1));
        else if (name.endsWith(QLatin1String(".gif")))
            bytes = patternGif(source, interlaced);
        else if (name.endsWith(QLatin1String(".bmp")) && coding != Toolkit)
            bytes = patternBmp(source, coding == Bits4 || coding == Rle4 ? 4 : 8, coding >= Rle4 && coding != Bits8,
                               coding == Rle8Moves);
        else if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".mpo")))
            bytes = written(source, "jpeg", 95);
        else
            bytes = written(source, QFileInfo(name).suffix().toLatin1().constData());
        if (name.endsWith(QLatin1String(".mpo"))) {
            const QByteArray stereo = QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6) + bytes.mid(2);
            bytes = stereo + stereo;
        }
        if (!bytes.isEmpty())
            QVERIFY(writeFile(path, bytes));
    } else if (name.endsWith(QLatin1String(".png")))
        QVERIFY(writePng(path, PngKind(kind), size.width(), size.height(), interlaced));
    else if (name.endsWith(QLatin1String(".tif")))
        QVERIFY(writeOrientedTiff(path, gradient(size.width(), size.height()), 1));
    else
        QVERIFY(writeFile(path, bytes));

    // The reference: the toolkit's decode of the file (of a stereo file, its first picture; of
    // a TIFF, which the toolkit does not read, the gradient it was written from); of a pattern
    // written without loss, its pixels.
    QImage reference;
    if (!source.isNull() && !name.endsWith(QLatin1String(".jpg")) && !name.endsWith(QLatin1String(".mpo")))
        reference = source;
    else if (name.endsWith(QLatin1String(".tif")))
        reference = gradient(size.width(), size.height());
    else if (name.endsWith(QLatin1String(".mpo")))
        reference.loadFromData(bytes.left(bytes.size() / 2), "jpeg");
    else
        reference = QImageReader(path).read();
    QVERIFY(!reference.isNull());
    QCOMPARE(reference.size(), size);

    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    // Tiles are read a row at a time where a tile is taller than a band of rows: so they are
    // within a budget of 64 MiB (a band of 4 MiB).
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([budget] { KpImageLoader::setMaxDecodeBytes(budget); });
    if (coding == TiffTile || coding == TiffBitTiles)
        KpImageLoader::setMaxDecodeBytes(64 << 20);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, box.width(), box.height(), &fullWidth, &fullHeight,
                                                    nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), size);
    // In the box, in the picture's proportions (the reduced decode may round a pixel).
    const QSize fitted = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    QVERIFY2(qAbs(thumb->width() - fitted.width()) <= 1 && qAbs(thumb->height() - fitted.height()) <= 1
                 && thumb->width() <= box.width() && thumb->height() <= box.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(thumb->width()).arg(thumb->height())));

    // A pattern's thumbnail is the exact area average of its pixels, and as even as that: a
    // reduction that takes some pixels only shows a checker, a colour or a moire instead.
    const QImage expected = pattern >= 0 ? areaAverage(reference, thumb->size())
                                         : reference.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                               .scaled(thumb->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (pattern >= 0) {
        const double got = spread(*thumb);
        const double wanted = spread(expected);
        QVERIFY2(qAbs(got - wanted) <= 2.0,
                 qPrintable(QStringLiteral("the thumbnail's spread is %1, the area average's %2")
                                .arg(got, 0, 'f', 1).arg(wanted, 0, 'f', 1)));
    }
    QPoint where;
    const int worst = largestDifference(*thumb, expected, &where);
    const QRgb got = thumb->convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(where);
    QVERIFY2(worst <= tolerance,
             qPrintable(QStringLiteral("thumbnail pixel %1,%2 is %3, the picture there %4 (differs by %5)")
                            .arg(where.x()).arg(where.y()).arg(got, 8, 16, QLatin1Char('0'))
                            .arg(expected.pixel(where), 8, 16, QLatin1Char('0')).arg(worst)));
}

// A picture of fine lines on every eighth row and column (a scan, a screenshot): its
// thumbnail has the picture's brightness, interlaced or not, not that of the pixels one pass
// of the file holds.
void TestThumbnails::finePatternKeepsItsBrightness_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::newRow("plain") << false;
    QTest::newRow("interlaced") << true;
}

void TestThumbnails::finePatternKeepsItsBrightness()
{
    QFETCH(bool, interlaced);
    QImage grey(2400, 1600, QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = (x % 8 == 0 || y % 8 == 0) ? 0 : 255;
    }
    const QString path = store.filePath(QStringLiteral("lines.png"));
    QVERIFY(writePng(path, PngKind::Grey, grey.width(), grey.height(), interlaced, grey));

    QString name = path;
    int width = 0;
    int height = 0;
    std::unique_ptr<QImage> thumb(KpImageLoader::loader(name)->loadThumb(name, 124, 124, &width, &height,
                                                                         nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(width, height), grey.size());
    // 49 of every 64 pixels are white: a brightness of 195.
    quint64 sum = 0;
    for (int y = 0; y < thumb->height(); ++y)
        for (int x = 0; x < thumb->width(); ++x)
            sum += quint64(qGray(thumb->pixel(x, y)));
    const int mean = int(sum / quint64(thumb->width() * thumb->height()));
    QVERIFY2(qAbs(mean - 195) <= 30, qPrintable(QStringLiteral("the thumbnail's brightness is %1").arg(mean)));

    // The same pixels in a plain file give the same thumbnail: no pass weighs more than another.
    if (interlaced) {
        QString plain = store.filePath(QStringLiteral("lines-plain.png"));
        QVERIFY(writePng(plain, PngKind::Grey, grey.width(), grey.height(), false, grey));
        std::unique_ptr<QImage> other(KpImageLoader::loader(plain)->loadThumb(plain, 124, 124, &width, &height,
                                                                              nullptr, nullptr));
        QVERIFY(other);
        QCOMPARE(thumb->size(), other->size());
        for (int y = 0; y < thumb->height(); ++y)
            for (int x = 0; x < thumb->width(); ++x)
                QVERIFY2(qAbs(qGray(thumb->pixel(x, y)) - qGray(other->pixel(x, y))) <= 2,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3, in the plain file's thumbnail %4")
                                        .arg(x).arg(y).arg(qGray(thumb->pixel(x, y))).arg(qGray(other->pixel(x, y)))));
    }
}

// Pixels a reader hands over right of the picture's edge (a frame that lies beside it) change
// nothing and stop nothing, whole and reduced.
void TestThumbnails::rowsBesideThePictureAreLeftOut_data()
{
    QTest::addColumn<QSize>("box");
    QTest::newRow("whole picture") << QSize();
    QTest::newRow("thumbnail") << QSize(4, 4);
}

void TestThumbnails::rowsBesideThePictureAreLeftOut()
{
    QFETCH(QSize, box);
    KpRowTarget target(QSize(16, 16), box, qRgb(0, 0, 255), false);
    QVERIFY(target.isValid());
    const std::vector<QRgb> red(32, qRgb(255, 0, 0));
    for (int y = 0; y < 16; ++y) {
        target.putRow(y, red.data(), 16, 8);
        target.putRow(y, red.data(), 17, 8);
        target.putRow(y, red.data(), 40, 8, 2);
    }
    const QImage picture = target.take();
    QVERIFY(!picture.isNull());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            QCOMPARE(picture.pixel(x, y), qRgb(0, 0, 255));
}

// Pixels no row of the file reaches (beside a GIF's picture on its larger screen, after the
// end of a cut file) are the fill in the whole picture; in the thumbnail they count as the
// fill too, so that a small pixel partly over them is their mixture, as the whole picture
// averaged shows it, not the colour of the few pixels that were read.
void TestThumbnails::pixelsNoRowReachesAreTheFill_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept");   // the bytes of the file kept; -1: all

    const QList<QRgb> colours = { qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255) };
    auto frame = [](const QRect& place, char index, bool checker = false, bool interlaced = false) {
        GifPicture p;
        p.place = place;
        p.indices = QByteArray(place.width() * place.height(), index);
        if (checker) {
            for (int y = 0; y < place.height(); ++y)
                for (int x = 0; x < place.width(); ++x)
                    if ((x + y) % 2)
                        p.indices[y * place.width() + x] = 2;
        }
        p.interlaced = interlaced;
        return p;
    };
    const QSize screen(1000, 800);
    QTest::newRow("gif picture inside a larger screen")
        << "frame.gif" << gifFile(screen, colours, 0, { frame(QRect(37, 29, 500, 400), 1) }) << -1;
    QTest::newRow("gif picture of one pixel")
        << "dot.gif" << gifFile(screen, colours, 0, { frame(QRect(500, 400, 1, 1), 1) }) << -1;
    QTest::newRow("gif picture past the screen's right edge")
        << "past.gif" << gifFile(screen, colours, 0, { frame(QRect(900, 5, 300, 700), 1) }) << -1;
    GifPicture clear = frame(QRect(37, 29, 500, 400), 0, true);
    clear.transparent = 0;
    QTest::newRow("gif picture with a transparent index on a transparent screen")
        << "clear.gif" << gifFile(screen, colours, 0, { clear }) << -1;
    const QByteArray interlaced = gifFile(QSize(999, 801), colours, 3, { frame(QRect(13, 11, 601, 377), 1, true, true) });
    QTest::newRow("gif interlaced checker beside the screen's corner") << "corner.gif" << interlaced << -1;
    QTest::newRow("gif interlaced checker cut in its second pass")
        << "corner.gif" << interlaced << int(interlaced.size() * 2 / 5);

    // Files cut inside their pixels: the rows after the cut are black.
    const QImage checker = patternPicture(Pattern::Checker, 1001, 703);
    const QByteArray ppm = written(checker, "ppm");
    QTest::newRow("ppm cut inside a row") << "cut.ppm" << ppm << int(ppm.size() / 2 + 1001);
    const QByteArray bmp = written(checker, "bmp");
    QTest::newRow("bmp cut inside a row") << "cut.bmp" << bmp << int(bmp.size() * 7 / 16);
}

void TestThumbnails::pixelsNoRowReachesAreTheFill()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    const QString path = store.filePath(name);
    QVERIFY(writeFile(path, kept < 0 ? bytes : bytes.left(kept)));
    if (kept >= 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    std::unique_ptr<QImage> whole(loader->load(path, nullptr, nullptr));
    QVERIFY(whole);

    if (kept >= 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
    QString thumbPath = path;
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(thumbPath, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), whole->size());
    QCOMPARE(thumb->size(), whole->size().scaled(QSize(124, 124), Qt::KeepAspectRatio));

    const QImage expected = areaAverage(*whole, thumb->size());
    QPoint where;
    const int worst = largestDifference(*thumb, expected, &where);
    QVERIFY2(worst <= 1,
             qPrintable(QStringLiteral("thumbnail pixel %1,%2 is %3, the whole picture averaged there %4 (differs by %5)")
                            .arg(where.x()).arg(where.y())
                            .arg(thumb->convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(where), 8, 16, QLatin1Char('0'))
                            .arg(expected.pixel(where), 8, 16, QLatin1Char('0')).arg(worst)));
}

// A one-pixel checkerboard of every format, with and without an alpha channel, a little larger
// than the box (reduced by less than two: 125 to 247 pixels a side) and many times larger: its
// thumbnail and its stored tile are the exact area average of its pixels, as even as that
// average, however it is stored; not the bands a reduction shows that takes some pixels only.
// A one-pixel checkerboard smaller than the thumbnail box is enlarged into it: a little (by
// less than two) it is its even grey, not bands of dark and light where its pixels fall in and
// out of step with the thumbnail's; twice or more, every square keeps its own colour in the
// middle of its span.
void TestThumbnails::smallPatternsEnlargedShowNoBands_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("size");
    for (const char* suffix : { "png", "gif", "bmp", "tif", "jpg" }) {
        for (const QSize& size : { QSize(100, 66), QSize(110, 80), QSize(70, 50), QSize(62, 40), QSize(40, 30) }) {
            // JPEG does not keep the squares to the level: only its even grey is looked at.
            if (qstrcmp(suffix, "jpg") == 0 && size.width() * 2 <= 124)
                continue;
            QTest::addRow("%s %d x %d", suffix, size.width(), size.height()) << QString::fromLatin1(suffix) << size;
        }
    }
}

void TestThumbnails::smallPatternsEnlargedShowNoBands()
{
    QFETCH(QString, suffix);
    QFETCH(QSize, size);
    const QImage picture = patternPicture(Pattern::Checker, size.width(), size.height());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(QStringLiteral("small.") + suffix);
    if (suffix == QLatin1String("tif"))
        QVERIFY(writePatternTiff(path, picture));
    else if (suffix == QLatin1String("gif"))
        QVERIFY(writeFile(path, patternGif(picture, false)));
    else
        QVERIFY(writeFile(path, written(picture, suffix == QLatin1String("jpg") ? "jpeg" : suffix.toLatin1().constData(),
                                        100)));
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), size);
    const QSize fitted = size.scaled(124, 124, Qt::KeepAspectRatio);
    QCOMPARE(thumb->size(), fitted);
    const QImage seen = thumb->convertToFormat(QImage::Format_RGB32);
    // JPEG keeps the board only to a few levels.
    const int slack = suffix == QLatin1String("jpg") ? 8 : 0;
    const double factor = double(fitted.width()) / size.width();
    if (factor < 2.0) {
        QVERIFY2(spread(seen) <= 2.0 + slack, qPrintable(QStringLiteral("the spread is %1").arg(spread(seen), 0, 'f', 1)));
        const QString stray = pixelsOutside(seen, seen.rect(), QColor(120, 120, 120), QColor(135, 135, 135));
        QVERIFY2(slack > 0 || stray.isEmpty(), qPrintable(stray));
        return;
    }
    const double fy = double(fitted.height()) / size.height();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = seen.pixel(int((x + 0.5) * factor), int((y + 0.5) * fy));
            const int want = qRed(picture.pixel(x, y));
            QVERIFY2(qAbs(qRed(p) - want) <= 1,
                     qPrintable(QStringLiteral("square %1,%2 is %3, not %4").arg(x).arg(y).arg(qRed(p)).arg(want)));
        }
    }
}

void TestThumbnails::smallAndLargePatternsAreTheirAreaAverage_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<QSize>("size");
    const QList<QSize> sizes = { QSize(200, 150), QSize(125, 125), QSize(247, 185), QSize(150, 200),
                                 QSize(1001, 703) };
    const struct { const char* suffix; bool alpha; } formats[] = {
        { "tif", true }, { "tif", false }, { "png", true }, { "png", false },
        { "xpm", true }, { "xpm", false }, { "gif", false },
    };
    for (const auto& f : formats)
        for (const QSize& size : sizes)
            QTest::addRow("%s %s %d x %d", f.suffix, f.alpha ? "with alpha" : "without alpha", size.width(),
                          size.height())
                << QString::fromLatin1(f.suffix) << f.alpha << size;
}

void TestThumbnails::smallAndLargePatternsAreTheirAreaAverage()
{
    QFETCH(QString, suffix);
    QFETCH(bool, alpha);
    QFETCH(QSize, size);
    const QImage picture = checkerWithAlpha(size.width(), size.height(), alpha);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = QStringLiteral("checker.") + suffix;
    QString path = folder.filePath(name);
    if (suffix == QLatin1String("tif"))
        QVERIFY(writePatternTiff(path, picture));
    else if (suffix == QLatin1String("gif"))
        QVERIFY(writeFile(path, patternGif(patternPicture(Pattern::Checker, size.width(), size.height()), false)));
    else
        QVERIFY(writeFile(path, written(picture, suffix.toLatin1().constData())));

    const QSize box(124, 124);
    const QSize fitted = size.scaled(box, Qt::KeepAspectRatio);
    const QImage expected = areaAverage(picture, fitted);
    auto check = [&](const QImage& seen, const QImage& wanted, const char* what) {
        QCOMPARE(seen.size(), wanted.size());
        const double got = spread(seen);
        const double even = spread(wanted);
        QVERIFY2(qAbs(got - even) <= 2.0,
                 qPrintable(QStringLiteral("%1: the spread is %2, the area average's %3")
                                .arg(QLatin1String(what)).arg(got, 0, 'f', 1).arg(even, 0, 'f', 1)));
        QPoint where;
        const int worst = largestDifference(seen, wanted, &where);
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1: pixel %2,%3 is %4, the area average %5")
                                            .arg(QLatin1String(what)).arg(where.x()).arg(where.y())
                                            .arg(seen.convertToFormat(QImage::Format_ARGB32).pixel(where), 8, 16)
                                            .arg(wanted.convertToFormat(QImage::Format_ARGB32).pixel(where), 8, 16)));
    };

    // The loader's thumbnail.
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, box.width(), box.height(), &fullWidth, &fullHeight,
                                                    nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), size);
    check(*thumb, expected, "thumbnail");
    if (QTest::currentTestFailed())
        return;

    // The tile the store keeps of it, on white where it is transparent.
    KpImagePtr stored = KpImage::newImage(folder.path(), name);
    QVERIFY(stored);
    QVERIFY(!stored->isBrokenImage());
    QVERIFY(stored->save());
    check(stored->getThumbnail(), onWhite(expected), "stored tile");
}

void TestThumbnails::storedSamplesWithAlphaAreThePixelsTheyHold_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("sampleBytes");
    QTest::addColumn<int>("tileWidth");   // 0: whole rows
    QTest::addColumn<int>("blockRows");   // the rows handed over at once
    QTest::addColumn<bool>("bottomUp");   // the rows lie bottom up in memory
    QTest::addColumn<int>("repeat");      // rows in groups of that many the same (0: none)
    QTest::addColumn<bool>("leftOnly");   // of such a group only the left half the same
    QTest::addColumn<int>("alphaRun");    // the pixels of a run of one kind of alpha
    QTest::addColumn<QByteArray>("order");   // the samples of a pixel: red, green, blue, alpha; y grey
    QTest::addColumn<bool>("lone");       // opaque but for one pixel a row, each row at another column
    QTest::addColumn<bool>("premultiplied");   // the colour samples stored multiplied by alpha
    const struct { const char* name; QSize size; QSize box; int bytes; int tile; int block; bool bottomUp; int repeat = 0; bool leftOnly = false; int alphaRun = 24; const char* order = "rgba"; bool lone = false; bool premultiplied = false; } rows[] = {
        { "8-bit, a row at a time", QSize(301, 517), QSize(124, 124), 1, 0, 1, false },
        { "8-bit, strips of 16 rows", QSize(301, 517), QSize(124, 124), 1, 0, 16, false },
        { "8-bit, tiles of 37 x 29", QSize(301, 517), QSize(124, 124), 1, 37, 29, false },
        { "16-bit, a row at a time", QSize(517, 301), QSize(124, 124), 2, 0, 1, false },
        { "16-bit, strips of 16 rows", QSize(517, 301), QSize(124, 124), 2, 0, 16, false },
        { "16-bit, tiles of 37 x 29", QSize(517, 301), QSize(124, 124), 2, 37, 29, false },
        { "16-bit, tiles of 64 x 64, bottom up", QSize(517, 301), QSize(124, 124), 2, 64, 64, true },
        { "8-bit, strips of 700 rows, bands of 300 rows", QSize(64, 1200), QSize(4, 4), 1, 0, 700, false },
        { "16-bit, tiles of 40 x 1200, bands of 300 rows", QSize(64, 1200), QSize(4, 4), 2, 40, 1200, false },
        // Rows the same as the row before them, within a block and across blocks and bands.
        { "8-bit, tiles of 37 x 29, rows repeated", QSize(301, 517), QSize(124, 124), 1, 37, 29, false, 5 },
        { "16-bit, tiles of 64 x 64, bottom up, rows repeated", QSize(517, 301), QSize(124, 124), 2, 64, 64, true, 7 },
        { "8-bit, strips of 700 rows, bands of 300 rows, rows repeated", QSize(64, 1200), QSize(4, 4), 1, 0, 700, false, 250 },
        { "16-bit, strips of 16 rows, left halves repeated", QSize(517, 301), QSize(124, 124), 2, 0, 16, false, 6, true },
        { "8-bit, tiles of 64 x 64, left halves repeated", QSize(301, 517), QSize(124, 124), 1, 64, 64, false, 9, true },
        // Rows far wider than the thumbnail, a row at a time; long runs of alpha, opaque ones
        // longer than a small pixel.
        { "8-bit, a row at a time, far wider", QSize(20011, 9), QSize(124, 124), 1, 0, 1, false },
        { "16-bit, a row at a time, far wider, rows across bands", QSize(12007, 401), QSize(124, 124), 2, 0, 1, false },
        { "8-bit, a row at a time, far wider, long runs", QSize(20011, 9), QSize(124, 124), 1, 0, 1, false, 0, false, 2000 },
        { "16-bit, a row at a time, far wider, long runs", QSize(40009, 5), QSize(124, 124), 2, 0, 1, false, 0, false, 3001 },
        { "8-bit, tiles of 997 x 1, far wider", QSize(20011, 9), QSize(124, 124), 1, 997, 1, false },
        // Opaque pieces with one pixel that is not (each row at another place in the eight pixels
        // taken at once); rows in another order of samples (made into RGBA a row at a time); tiles
        // of one row ending in a pixel across a border; roads mixed in one band; a width of exactly
        // 8 thumbnail pixels each; thumbnails one pixel tall and one pixel wide.
        { "8-bit, a row at a time, 8 times wider, opaque but one pixel", QSize(992, 6), QSize(124, 124), 1, 0, 1, false, 0, false, 24, "rgba", true },
        { "16-bit, a row at a time, far wider, opaque but one pixel", QSize(12007, 2), QSize(124, 124), 2, 0, 1, false, 0, false, 24, "rgba", true },
        { "8-bit grey and alpha, strips of 5 rows, far wider", QSize(4099, 301), QSize(124, 124), 1, 0, 5, false, 0, false, 700, "ya" },
        { "16-bit alpha first, tiles of 299 x 1, far wider, rows across bands", QSize(1001, 37), QSize(124, 124), 2, 299, 1, false, 3, false, 24, "argb" },
        { "8-bit BGRA, strips of 3 rows, far wider, the last alone", QSize(5003, 7), QSize(124, 124), 1, 0, 3, true, 2, false, 24, "bgra" },
        { "16-bit, a row at a time, one pixel wide", QSize(30, 4001), QSize(124, 124), 2, 0, 1, false, 0, false, 5 },
        // Strips of rows each longer than a quarter of a megabyte, all in one band.
        { "8-bit, strips of 3 rows, 70001 wide", QSize(70001, 3), QSize(124, 124), 1, 0, 3, false },
        { "16-bit, strips of 4 rows, 33000 wide, bottom up", QSize(33000, 4), QSize(124, 124), 2, 0, 4, true },
        // Colour stored multiplied by alpha (associated alpha).
        { "8-bit premultiplied, tiles of 37 x 29", QSize(301, 517), QSize(124, 124), 1, 37, 29, false, 0, false, 24, "rgba", false, true },
        { "16-bit premultiplied, strips of 16 rows, rows repeated", QSize(517, 301), QSize(124, 124), 2, 0, 16, false, 3, false, 24, "rgba", false, true },
        { "8-bit premultiplied, a row at a time", QSize(301, 517), QSize(124, 124), 1, 0, 1, false, 0, false, 24, "rgba", false, true },
        { "16-bit premultiplied, a row at a time, far wider", QSize(20011, 9), QSize(124, 124), 2, 0, 1, false, 0, false, 24, "rgba", false, true },
        { "8-bit grey and alpha premultiplied, strips of 5 rows", QSize(4099, 301), QSize(124, 124), 1, 0, 5, false, 0, false, 700, "ya", false, true },
        // Grey and alpha summed as they lie: odd tile widths, rows repeated, bottom up.
        { "16-bit grey and alpha, tiles of 37 x 29", QSize(517, 301), QSize(124, 124), 2, 37, 29, false, 0, false, 24, "ya" },
        { "8-bit grey and alpha, tiles of 63 x 64, bottom up, rows repeated", QSize(301, 517), QSize(124, 124), 1, 63, 64, true, 5, false, 24, "ya" },
        { "16-bit grey and alpha premultiplied, strips of 16 rows, left halves repeated", QSize(517, 301), QSize(124, 124), 2, 0, 16, false, 4, true, 24, "ya", false, true },
        { "8-bit grey and alpha, a row at a time, opaque but one pixel", QSize(992, 6), QSize(124, 124), 1, 0, 1, false, 0, false, 24, "ya", true },
    };
    for (const auto& r : rows)
        QTest::newRow(r.name) << r.size << r.box << r.bytes << r.tile << r.block << r.bottomUp << r.repeat << r.leftOnly
                              << r.alphaRun << QByteArray(r.order) << r.lone << r.premultiplied;
}

// Rows of RGBA samples as a file stores them (8 or 16 bits, alpha not premultiplied), handed to
// a thumbnail a row, a strip or a tile at a time, give the thumbnail of the same pixels handed
// over as colours: every colour weighed by its alpha as the toolkit premultiplies it.  Runs of
// opaque, clear, half and uneven alpha; of 16-bit samples only the more significant byte counts.
void TestThumbnails::storedSamplesWithAlphaAreThePixelsTheyHold()
{
    QFETCH(QSize, size);
    QFETCH(QSize, box);
    QFETCH(int, sampleBytes);
    QFETCH(int, tileWidth);
    QFETCH(int, blockRows);
    QFETCH(bool, bottomUp);
    QFETCH(int, repeat);
    QFETCH(bool, leftOnly);
    QFETCH(int, alphaRun);
    QFETCH(QByteArray, order);
    QFETCH(bool, lone);
    QFETCH(bool, premultiplied);
    const int width = size.width();
    const int height = size.height();
    const bool grey = order.contains('y');
    const size_t pixelBytes = size_t(sampleBytes) * size_t(order.size());
    const size_t rowBytes = size_t(width) * pixelBytes;
    std::vector<uchar> samples(rowBytes * size_t(height));
    std::vector<QRgb> pixels(size_t(width) * size_t(height));
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xff;
    };
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    for (int y = 0; y < height; ++y) {
        uchar* row = samples.data() + size_t(bottomUp ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // Alpha in runs: opaque, clear, half, every value; or opaque but for one pixel.
            const int run = (x / alphaRun + y) % 4;
            quint32 alpha = run == 0 ? 255 : run == 1 ? 0 : run == 2 ? 128 : next();
            const bool nearlyClear = lone && x == (y * 37 + 13) % width;
            if (lone)
                alpha = nearlyClear ? 1 + next() % 8 : 255;
            quint32 rgba[4] = { next(), next(), next(), alpha };
            if (nearlyClear)
                rgba[0] = rgba[1] = rgba[2] = 248 + next() % 8;   // far from what its alpha leaves of it
            if (grey)
                rgba[1] = rgba[2] = rgba[0];
            const QRgb colour = qRgba(int(rgba[0]), int(rgba[1]), int(rgba[2]), int(rgba[3]));
            pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
            if (premultiplied) {
                // As the toolkit multiplies it.
                const QRgb p = qPremultiply(colour);
                rgba[0] = quint32(qRed(p));
                rgba[1] = quint32(qGreen(p));
                rgba[2] = quint32(qBlue(p));
            }
            for (int k = 0; k < order.size(); ++k) {
                uchar* sample = row + size_t(x) * pixelBytes + size_t(k * sampleBytes);
                const quint32 v = rgba[order[k] == 'a' ? 3 : order[k] == 'g' ? 1 : order[k] == 'b' ? 2 : 0];
                if (sampleBytes == 1) {
                    sample[0] = uchar(v);
                } else {
                    sample[littleEndian ? 1 : 0] = uchar(v);
                    sample[littleEndian ? 0 : 1] = uchar(next());   // the less significant byte
                }
            }
        }
        if (repeat > 0 && y % repeat != 0) {
            // The same pixels as the row before (of its left half only).
            const int same = leftOnly ? width / 2 : width;
            const uchar* before = samples.data() + size_t(bottomUp ? height - y : y - 1) * rowBytes;
            std::memcpy(row, before, size_t(same) * pixelBytes);
            std::copy_n(pixels.data() + size_t(y - 1) * size_t(width), same, pixels.data() + size_t(y) * size_t(width));
        }
    }

    // The colours, each row in two pieces: each pixel premultiplied by the toolkit (qPremultiply).
    KpRowTarget colours(size, box, 0xff000000u, true);
    QVERIFY(colours.isValid());
    for (int y = 0; y < height; ++y) {
        const QRgb* row = pixels.data() + size_t(y) * size_t(width);
        colours.putRow(y, row, 0, width / 2);
        colours.putRow(y, row + width / 2, width / 2, width - width / 2);
    }
    const QImage expected = colours.take();

    const int high = sampleBytes == 2 && littleEndian ? 1 : 0;
    auto at = [&](char sample) { return int(order.indexOf(grey && sample != 'a' ? 'y' : sample)) * sampleBytes + high; };
    const KpRowTarget::Samples layout{ int(pixelBytes), at('r'), at('g'), at('b'), at('a'), premultiplied };
    KpRowTarget stored(size, box, 0xff000000u, true);
    QVERIFY(stored.isValid());
    const int across = tileWidth > 0 ? tileWidth : width;
    for (int top = 0; top < height; top += blockRows) {
        const int rows = qMin(blockRows, height - top);
        for (int left = 0; left < width; left += across) {
            const int count = qMin(across, width - left);
            const uchar* first = samples.data() + size_t(bottomUp ? height - 1 - top : top) * rowBytes
                                 + size_t(left) * pixelBytes;
            const ptrdiff_t stride = bottomUp ? -ptrdiff_t(rowBytes) : ptrdiff_t(rowBytes);
            if (rows == 1)
                stored.putSamples(top, first, layout, left, count);
            else
                stored.putSampleRows(top, rows, first, stride, layout, left, count);
        }
    }
    const QImage seen = stored.take();
    QCOMPARE(seen.size(), expected.size());
    QCOMPARE(seen.format(), expected.format());
    QPoint where;
    QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1 differing pixels, the largest difference %2")
                                              .arg([&] {
                                                  int n = 0;
                                                  for (int y = 0; y < seen.height(); ++y)
                                                      for (int x = 0; x < seen.width(); ++x)
                                                          n += seen.pixel(x, y) != expected.pixel(x, y);
                                                  return n;
                                              }())
                                              .arg(largestDifference(seen, expected, &where))));
}

void TestThumbnails::rowsWithAlphaThroughTheLoaderAreThePixelsTheyHold_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("rowsPerStrip");
    QTest::addColumn<int>("orientation");
    // Pictures large enough to be summed as their strips are read; rows longer than a quarter
    // of a megabyte (the longest 8-bit rows are shorter).
    QTest::newRow("TIFF, 16-bit RGBA, strips of 8 rows, 33000 wide") << "tif" << QSize(33000, 128) << 16 << 8 << 1;
    QTest::newRow("TIFF, 16-bit RGBA, strips of 8 rows, 33000 wide, bottom up")
        << "tif" << QSize(33000, 128) << 16 << 8 << 4;
    // Rows far wider than the thumbnail, each summed across as it comes.
    QTest::newRow("PNG, 16-bit RGBA, far wider, rows across bands") << "png" << QSize(3001, 210) << 16 << 0 << 1;
    QTest::newRow("PNG, 8-bit RGBA, 8 times wider") << "png" << QSize(992, 50) << 8 << 0 << 1;
}

// A TIFF (alpha unassociated) or a PNG of RGBA samples, read by its loader into a thumbnail,
// gives the thumbnail of its pixels: of 16-bit samples the more significant bytes, each colour
// weighed by its alpha as the toolkit premultiplies it.
void TestThumbnails::rowsWithAlphaThroughTheLoaderAreThePixelsTheyHold()
{
    QFETCH(QString, suffix);
    QFETCH(QSize, size);
    QFETCH(int, bits);
    QFETCH(int, rowsPerStrip);
    QFETCH(int, orientation);
    const int width = size.width();
    const int height = size.height();
    const int sampleBytes = bits / 8;
    quint32 seed = 4711;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xff;
    };
    // The picture as it is seen, and the file's rows of it (bottom up for orientation 4).
    QImage seen(size, QImage::Format_ARGB32);
    std::vector<quint8> file(size_t(width) * size_t(height) * 4 * size_t(sampleBytes));
    const size_t rowBytes = size_t(width) * 4 * size_t(sampleBytes);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(seen.scanLine(y));
        quint8* row = file.data() + size_t(orientation == 4 ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int run = (x / 29 + y) % 4;
            const quint32 alpha = run == 0 ? 255 : run == 1 ? 0 : run == 2 ? 128 : next();
            const quint32 rgba[4] = { next(), next(), next(), alpha };
            line[x] = qRgba(int(rgba[0]), int(rgba[1]), int(rgba[2]), int(rgba[3]));
            for (int k = 0; k < 4; ++k) {
                if (sampleBytes == 1) {
                    row[size_t(x) * 4 + size_t(k)] = quint8(rgba[k]);
                } else {
                    const quint16 v = quint16((rgba[k] << 8) | next());
                    std::memcpy(row + (size_t(x) * 4 + size_t(k)) * 2, &v, 2);
                }
            }
        }
    }
    const QString path = store.filePath(QStringLiteral("stored-rows.") + suffix);
    const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
    if (suffix == QLatin1String("png")) {
        FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
        QVERIFY(out);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        bool written = false;
        if (!setjmp(png_jmpbuf(png))) {
            png_init_io(png, out);
            png_set_compression_level(png, 1);
            png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bits, PNG_COLOR_TYPE_RGB_ALPHA,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            if (bits == 16 && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
                png_set_swap(png);   // the rows hold the machine's order
            for (int r = 0; r < height; ++r)
                png_write_row(png, file.data() + size_t(r) * rowBytes);
            png_write_end(png, nullptr);
            written = true;
        }
        png_destroy_write_struct(&png, &info);
        QVERIFY(std::fclose(out) == 0 && written);
    } else {
        TiffWriting::Layout layout;
        layout.width = quint32(width);
        layout.height = quint32(height);
        layout.bitsPerSample = quint16(bits);
        layout.samplesPerPixel = 4;
        layout.rowsPerStrip = quint32(rowsPerStrip);
        layout.orientation = quint16(orientation);
        TIFF* tif = TiffWriting::open(path, layout);
        QVERIFY(tif);
        const quint16 extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        QVERIFY(TiffWriting::writeRows(tif, [&](quint32 r) { return file.data() + size_t(r) * rowBytes; }));
    }

    const QString wrong = thumbnailDiffersFromTheAverage(path, seen);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestThumbnails::tiffLayoutsWithAlphaAreThePixelsTheyHold_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("colours");     // 1 grey, 3 RGB
    QTest::addColumn<int>("extra");       // samples after alpha
    QTest::addColumn<int>("alphaKind");   // ExtraSamples' first; -1: no such tag (RGB and a fourth sample)
    QTest::addColumn<bool>("above");      // associated colour samples above their alpha
    QTest::addColumn<QSize>("tile");      // invalid: strips
    QTest::addColumn<int>("rowsPerStrip");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("alphaRun");
    QTest::addColumn<int>("budget");      // MiB of decoded bytes (bands a sixteenth of it); 0: as it is
    QTest::addColumn<int>("kind");        // 0 grey or RGB side by side; 1 a colour table, 2 CMYK, 3 planes apart
    const int assoc = EXTRASAMPLE_ASSOCALPHA;
    const int unassoc = EXTRASAMPLE_UNASSALPHA;
    QTest::newRow("8-bit grey and alpha, associated, above alpha, tiles of 48 x 32, big-endian")
        << QSize(4101, 1029) << 8 << 1 << 0 << assoc << true << QSize(48, 32) << 0 << 1 << true << 24 << 0 << 0;
    QTest::newRow("16-bit grey and alpha, associated, above alpha, tiles of 16 x 16, bottom up")
        << QSize(4097, 1027) << 16 << 1 << 0 << assoc << true << QSize(16, 16) << 0 << 4 << false << 3 << 0 << 0;
    QTest::newRow("16-bit grey and alpha, big-endian, a strip longer than a band, bottom up")
        << QSize(2053, 2061) << 16 << 1 << 0 << unassoc << false << QSize() << 2061 << 4 << true << 24 << 20 << 0;
    QTest::newRow("8-bit grey and alpha, strips of one row, far wider")
        << QSize(40009, 107) << 8 << 1 << 0 << unassoc << false << QSize() << 1 << 1 << false << 24 << 0 << 0;
    QTest::newRow("8-bit grey, alpha and another, associated, above alpha, tiles taller than a band, bottom up")
        << QSize(4099, 1031) << 8 << 1 << 1 << assoc << true << QSize(272, 1040) << 0 << 4 << false << 24 << 24 << 0;
    QTest::newRow("16-bit grey, alpha and two others, strips of 7 rows")
        << QSize(4101, 1029) << 16 << 1 << 2 << unassoc << false << QSize() << 7 << 1 << false << 24 << 0 << 0;
    QTest::newRow("8-bit RGBA and another, associated, above alpha, tiles of 16 x 16, bottom up")
        << QSize(4097, 1027) << 8 << 3 << 1 << assoc << true << QSize(16, 16) << 0 << 4 << false << 3 << 0 << 0;
    QTest::newRow("16-bit RGB and an untagged fourth sample, above it, tiles of 48 x 32, big-endian")
        << QSize(4101, 1029) << 16 << 3 << 0 << -1 << true << QSize(48, 32) << 0 << 1 << true << 24 << 0 << 0;
    QTest::newRow("16-bit RGBA, associated, above alpha, tiles taller than a band, bottom up")
        << QSize(4099, 1031) << 16 << 3 << 0 << assoc << true << QSize(272, 1040) << 0 << 4 << false << 24 << 24 << 0;
    // Tiles taller than a band (95 rows of 4099 pixels in a band of 1.5 MiB), each fitting in a
    // band: decoded whole, tile after tile; tiles past the right edge.
    QTest::newRow("8-bit RGBA, tiles taller than a band, each within one")
        << QSize(4099, 1031) << 8 << 3 << 0 << unassoc << false << QSize(64, 1040) << 0 << 1 << false << 24 << 24 << 0;
    QTest::newRow("16-bit RGBA, tiles taller than a band, each within one, bottom up")
        << QSize(4099, 1031) << 16 << 3 << 0 << unassoc << false << QSize(64, 1040) << 0 << 4 << false << 24 << 24 << 0;
    QTest::newRow("8-bit grey and alpha, tiles taller than a band, each within one")
        << QSize(4099, 1031) << 8 << 1 << 0 << unassoc << false << QSize(112, 528) << 0 << 1 << false << 24 << 24 << 0;
    QTest::newRow("16-bit grey and alpha, tiles taller than a band, each within one, big-endian")
        << QSize(4099, 1031) << 16 << 1 << 0 << unassoc << false << QSize(112, 528) << 0 << 1 << true << 24 << 24 << 0;
    QTest::newRow("8-bit RGBA, associated, tiles taller than a band, each within one, bottom up")
        << QSize(4099, 1031) << 8 << 3 << 0 << assoc << false << QSize(64, 1040) << 0 << 4 << false << 3 << 24 << 0;
    QTest::newRow("16-bit RGBA, associated, above alpha, tiles taller than a band, each within one")
        << QSize(4099, 1031) << 16 << 3 << 0 << assoc << true << QSize(64, 1040) << 0 << 1 << false << 24 << 24 << 0;
    // Tiles larger than a band: a few rows of each at a time, tile after tile.
    QTest::newRow("8-bit RGBA, tiles larger than a band")
        << QSize(4099, 1031) << 8 << 3 << 0 << unassoc << false << QSize(512, 1040) << 0 << 1 << false << 24 << 24 << 0;
    QTest::newRow("16-bit RGBA, tiles larger than a band, bottom up, big-endian")
        << QSize(4099, 1031) << 16 << 3 << 0 << unassoc << false << QSize(272, 1040) << 0 << 4 << true << 24 << 24 << 0;
    QTest::newRow("8-bit grey and alpha, associated, tiles larger than a band")
        << QSize(4099, 1031) << 8 << 1 << 0 << assoc << false << QSize(1024, 1040) << 0 << 1 << false << 3 << 24 << 0;
    QTest::newRow("16-bit grey and alpha, tiles larger than a band, bottom up")
        << QSize(4099, 1031) << 16 << 1 << 0 << unassoc << false << QSize(512, 1040) << 0 << 4 << false << 24 << 24 << 0;
    QTest::newRow("8-bit RGBA, associated, tiles larger than a band, one tile across")
        << QSize(4099, 1031) << 8 << 3 << 0 << assoc << false << QSize(4112, 528) << 0 << 1 << false << 24 << 24 << 0;
    // Layouts through libtiff's RGBA conversion, whose rows go to the thumbnail a few at a time,
    // in pieces of columns; and mirrored pictures (their samples summed as stored, the thumbnail
    // mirrored).
    const int table = 1, inks = 2, planes = 3;
    QTest::newRow("8-bit colour table and alpha, tiles taller than a band")
        << QSize(4099, 1031) << 8 << 1 << 0 << unassoc << false << QSize(64, 1040) << 0 << 1 << false << 24 << 24 << table;
    QTest::newRow("8-bit colour table and alpha, tiles of 96 x 64")
        << QSize(4099, 1031) << 8 << 1 << 0 << unassoc << false << QSize(96, 64) << 0 << 1 << false << 24 << 24 << table;
    QTest::newRow("8-bit colour table and alpha, strips of 16 rows, bottom up")
        << QSize(4101, 1029) << 8 << 1 << 0 << unassoc << false << QSize() << 16 << 4 << false << 3 << 24 << table;
    QTest::newRow("8-bit CMYK and alpha, tiles of 64 x 64, big-endian")
        << QSize(4101, 1029) << 8 << 4 << 0 << unassoc << false << QSize(64, 64) << 0 << 1 << true << 24 << 0 << inks;
    QTest::newRow("8-bit CMYK and alpha, strips of one row, mirrored")
        << QSize(4099, 1031) << 8 << 4 << 0 << unassoc << false << QSize() << 1 << 2 << false << 3 << 24 << inks;
    QTest::newRow("8-bit RGBA in planes, associated, tiles of 64 x 64")
        << QSize(4099, 1031) << 8 << 3 << 0 << assoc << false << QSize(64, 64) << 0 << 1 << false << 24 << 24 << planes;
    QTest::newRow("8-bit RGBA in planes, tiles of 64 x 64, bottom up")
        << QSize(4099, 1031) << 8 << 3 << 0 << unassoc << false << QSize(64, 64) << 0 << 4 << false << 24 << 24 << planes;
    QTest::newRow("8-bit RGBA in planes, associated, strips of 7 rows, turned half round")
        << QSize(4101, 1029) << 8 << 3 << 0 << assoc << false << QSize() << 7 << 3 << false << 3 << 0 << planes;
    QTest::newRow("8-bit RGBA, mirrored, tiles taller than a band, each within one")
        << QSize(4099, 1031) << 8 << 3 << 0 << unassoc << false << QSize(64, 1040) << 0 << 2 << false << 24 << 24 << 0;
    QTest::newRow("16-bit RGBA, turned half round, strips of 8 rows")
        << QSize(4101, 1029) << 16 << 3 << 0 << unassoc << false << QSize() << 8 << 3 << false << 3 << 0 << 0;
    QTest::newRow("8-bit grey and alpha, mirrored, tiles larger than a band")
        << QSize(4099, 1031) << 8 << 1 << 0 << unassoc << false << QSize(1024, 1040) << 0 << 2 << false << 24 << 24 << 0;
}

// A TIFF of grey or RGB with alpha in any layout its loader sums as stored (grey and alpha, more
// samples after alpha, colour multiplied by alpha, even above it; strips, tiles, tiles taller
// than a band, bottom up, either byte order), read into a thumbnail, gives the thumbnail of its
// pixels: of 16-bit samples the more significant bytes; colour multiplied by alpha as it is
// stored but never above alpha, else weighed by alpha as the toolkit premultiplies it.
void TestThumbnails::tiffLayoutsWithAlphaAreThePixelsTheyHold()
{
    QFETCH(QSize, size);
    QFETCH(int, bits);
    QFETCH(int, colours);
    QFETCH(int, extra);
    QFETCH(int, alphaKind);
    QFETCH(bool, above);
    QFETCH(QSize, tile);
    QFETCH(int, rowsPerStrip);
    QFETCH(int, orientation);
    QFETCH(bool, bigEndian);
    QFETCH(int, alphaRun);
    QFETCH(int, budget);
    QFETCH(int, kind);
    const int width = size.width();
    const int height = size.height();
    const int samples = colours + 1 + extra;
    // The colour table's entries (of 16 bits, as a file holds them: libtiff takes their more
    // significant bytes).
    auto tableColour = [](quint32 index, int channel) {
        return channel == 0 ? index : channel == 1 ? (index * 7) & 0xff : 255 - index;
    };
    // Orientations 2 and 3 mirror the stored rows, 3 and 4 store them bottom up.
    const bool mirrored = orientation == 2 || orientation == 3;
    const bool bottomUp = orientation == 3 || orientation == 4;
    const int sampleBytes = bits / 8;
    const size_t pixelBytes = size_t(samples * sampleBytes);
    const size_t rowBytes = size_t(width) * pixelBytes;
    const bool associated = alphaKind != EXTRASAMPLE_UNASSALPHA;
    std::vector<uchar> file(rowBytes * size_t(height));
    QImage seen(size, QImage::Format_ARGB32);
    quint32 seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0xff;
    };
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(seen.scanLine(y));
        uchar* row = file.data() + size_t(bottomUp ? height - 1 - y : y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int run = (x / alphaRun + y) % 4;
            const quint32 alpha = run == 0 ? 255 : run == 1 ? 0 : run == 2 ? 128 : next();
            quint32 s[8];
            s[0] = next();
            s[1] = colours >= 3 ? next() : s[0];
            s[2] = colours >= 3 ? next() : s[0];
            if (colours == 4)
                s[3] = next();
            QRgb colour = qRgba(int(s[0]), int(s[1]), int(s[2]), int(alpha));
            if (kind == 1) {
                colour = qRgba(int(tableColour(s[0], 0)), int(tableColour(s[0], 1)), int(tableColour(s[0], 2)),
                               int(alpha));
            } else if (kind == 2) {
                // Inks: what of white each of them and black leave.
                const quint32 k = 255 - s[3];
                colour = qRgba(int(k * (255 - s[0]) / 255), int(k * (255 - s[1]) / 255), int(k * (255 - s[2]) / 255),
                               int(alpha));
            }
            if (associated) {
                if (!above) {
                    const QRgb p = qPremultiply(colour);
                    s[0] = quint32(qRed(p));
                    s[1] = quint32(qGreen(p));
                    s[2] = quint32(qBlue(p));
                }
                // Stored multiplied: never above alpha.
                colour = qUnpremultiply(qRgba(int(qMin(s[0], alpha)), int(qMin(s[1], alpha)), int(qMin(s[2], alpha)),
                                              int(alpha)));
            }
            line[x] = colour;
            s[colours] = alpha;
            for (int k = colours + 1; k < samples; ++k)
                s[k] = next();
            for (int k = 0; k < samples; ++k) {
                uchar* at = row + size_t(mirrored ? width - 1 - x : x) * pixelBytes + size_t(k * sampleBytes);
                if (sampleBytes == 1) {
                    at[0] = uchar(s[k]);
                } else {
                    const quint16 v = quint16((s[k] << 8) | next());
                    std::memcpy(at, &v, 2);
                }
            }
        }
    }
    const QString path = store.filePath(QStringLiteral("layout.tif"));
    const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
    {
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), bigEndian ? "wb" : "wl");
        QVERIFY(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, quint32(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, quint32(height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, quint16(bits));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, quint16(samples));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, kind == 3 ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, kind == 1   ? PHOTOMETRIC_PALETTE
                                               : kind == 2 ? PHOTOMETRIC_SEPARATED
                                               : colours == 3 ? PHOTOMETRIC_RGB
                                                              : PHOTOMETRIC_MINISBLACK);
        std::vector<quint16> map(3 * 256);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                map[size_t(c * 256 + i)] = quint16(tableColour(quint32(i), c) * 257);
        if (kind == 1)
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        if (kind == 2)
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        TIFFSetField(tif, TIFFTAG_ORIENTATION, quint16(orientation));
        if (alphaKind >= 0) {
            const quint16 kinds[3] = { quint16(alphaKind), EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED };
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1 + extra, kinds);
        }
        // libtiff turns the bytes of a file of the other order in place: each cell is a copy.  Of
        // planes lying apart, each plane's samples of the cell one after another.
        bool written = true;
        auto write = [&](std::vector<uchar>& cell, quint32 left, quint32 top, quint32 strip) {
            if (kind != 3)
                return (tile.isValid() ? TIFFWriteTile(tif, cell.data(), left, top, 0, 0)
                                       : TIFFWriteEncodedStrip(tif, strip, cell.data(), tmsize_t(cell.size()))) >= 0;
            const size_t pixels = cell.size() / pixelBytes;
            std::vector<uchar> plane(pixels * size_t(sampleBytes));
            const quint32 strips = quint32((height + rowsPerStrip - 1) / qMax(rowsPerStrip, 1));
            for (int k = 0; k < samples; ++k) {
                for (size_t i = 0; i < pixels; ++i)
                    std::memcpy(plane.data() + i * size_t(sampleBytes), cell.data() + i * pixelBytes + size_t(k * sampleBytes),
                                size_t(sampleBytes));
                const bool ok = tile.isValid()
                                    ? TIFFWriteTile(tif, plane.data(), left, top, 0, quint16(k)) >= 0
                                    : TIFFWriteEncodedStrip(tif, quint32(k) * strips + strip, plane.data(),
                                                            tmsize_t(plane.size())) >= 0;
                if (!ok)
                    return false;
            }
            return true;
        };
        if (tile.isValid()) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, quint32(tile.width()));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, quint32(tile.height()));
            std::vector<uchar> cell(size_t(tile.width()) * size_t(tile.height()) * pixelBytes);
            for (int top = 0; top < height && written; top += tile.height()) {
                for (int left = 0; left < width && written; left += tile.width()) {
                    std::fill(cell.begin(), cell.end(), uchar(0x5a));   // beyond the picture
                    for (int r = 0; r < tile.height() && top + r < height; ++r)
                        std::memcpy(cell.data() + size_t(r) * size_t(tile.width()) * pixelBytes,
                                    file.data() + size_t(top + r) * rowBytes + size_t(left) * pixelBytes,
                                    size_t(qMin(tile.width(), width - left)) * pixelBytes);
                    written = write(cell, quint32(left), quint32(top), 0);
                }
            }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, quint32(rowsPerStrip));
            for (int top = 0, strip = 0; top < height && written; top += rowsPerStrip, ++strip) {
                const int rows = qMin(rowsPerStrip, height - top);
                std::vector<uchar> cell(file.data() + size_t(top) * rowBytes, file.data() + size_t(top + rows) * rowBytes);
                written = write(cell, 0, 0, quint32(strip));
            }
        }
        TIFFClose(tif);
        QVERIFY(written);
    }

    const quint64 decodeBudget = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([decodeBudget] { KpImageLoader::setMaxDecodeBytes(decodeBudget); });
    if (budget > 0)
        KpImageLoader::setMaxDecodeBytes(quint64(budget) << 20);
    if (alphaKind < 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ExtraSamples"));
    const QString wrong = thumbnailDiffersFromTheAverage(path, seen);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
