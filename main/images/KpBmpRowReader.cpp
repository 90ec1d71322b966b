#include "KpRowReadersShared.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace KpRowReaders {
namespace {

// ---- a buffered source of bytes --------------------------------------------------------------

class ByteSource
{
public:
    explicit ByteSource(QIODevice* device) : myDevice(device) {}
    // The next byte, or -1 at the end of the file.
    int next()
    {
        if (at == filled) {
            filled = myDevice->read(buffer, sizeof(buffer));
            at = 0;
            if (filled <= 0) {
                filled = 0;
                return -1;
            }
        }
        return uchar(buffer[at++]);
    }
    // n bytes into out; false when the file ends first.
    bool read(uchar* out, int n)
    {
        for (int i = 0; i < n; ++i) {
            const int c = next();
            if (c < 0)
                return false;
            out[i] = uchar(c);
        }
        return true;
    }
    bool skip(int n)
    {
        for (int i = 0; i < n; ++i) {
            if (next() < 0)
                return false;
        }
        return true;
    }

private:
    QIODevice* myDevice;
    char buffer[65536];
    qint64 filled = 0;
    qint64 at = 0;
};

int little16(const uchar* p)
{
    return p[0] | (p[1] << 8);
}

quint32 little32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// ---- BMP -----------------------------------------------------------------------------------------
//
// Every kind of bitmap: the OS/2 header of 12 bytes (BITMAPCOREHEADER), the Windows headers of
// 40, 52, 56, 108 and 124 bytes (and the OS/2 2.x headers of 16 to 64 bytes), bottom up or top
// down, 1, 4, 8, 16, 24 and 32 bits, run-length coded (8 and 4 bits) and with colour masks
// (BI_BITFIELDS, BI_ALPHABITFIELDS).  Any other kind (a bitmap holding a JPEG or PNG picture,
// OS/2 Huffman or 24-bit runs, CMYK) is refused as damaged.

struct Mask
{
    quint32 mask = 0;
    int shift = 0;
    quint32 maximum = 0;

    explicit Mask(quint32 m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        maximum = m >> shift;
        while (maximum & (maximum + 1))   // only the lowest run of bits counts
            maximum &= maximum >> 1;
    }
    int value(quint32 pixel) const
    {
        if (!maximum)
            return 0;
        const quint32 v = (pixel >> shift) & maximum;
        return int((quint64(v) * 255 + maximum / 2) / maximum);
    }
};

enum BmpCompression : quint32 {
    BmpRgb = 0,
    BmpRle8 = 1,
    BmpRle4 = 2,
    BmpBitFields = 3,
    BmpAlphaBitFields = 6
};

struct BmpHeader
{
    QSize size;
    bool topDown = false;
    int bits = 0;
    quint32 compression = BmpRgb;
    quint32 dataOffset = 0;
    QRgb palette[256];
    Mask red, green, blue, alpha;
};

void noteKind(const QString& path, const char* why, quint32 value)
{
    qWarning().noquote() << QStringLiteral("KpRowReaders --- WARNING: %1 is a bitmap of a kind "
                                           "that cannot be read (%2 %3); refused as damaged.")
                                .arg(path, QString::fromLatin1(why)).arg(value);
}

// The header, the colour masks and the colour table; the size only (Broken) when the header
// itself is damaged or of a kind that is not read.  Nothing is allocated from its values.
Result readBmpHeader(ByteSource& in, const QString& path, BmpHeader* h)
{
    uchar file[18];
    if (!in.read(file, 18) || file[0] != 'B' || file[1] != 'M')
        return Result::Broken;
    h->dataOffset = little32(file + 10);
    const quint32 headerSize = little32(file + 14);
    // 12: OS/2 1.x; 16 to 64 (but the Windows sizes): OS/2 2.x; 40 and up: Windows.
    const bool core = headerSize == 12;
    if (!core && (headerSize < 16 || headerSize > 4096))
        return Result::Broken;
    const bool os2 = !core && (headerSize < 40 || headerSize == 64);
    uchar d[124 - 4] = {0};   // the fields of the largest header; a shorter one leaves zeros
    const quint32 held = qMin<quint32>(headerSize - 4, sizeof(d));
    if (!in.read(d, int(held)) || !in.skip(int(headerSize - 4 - held)))
        return Result::Broken;
    quint32 used = 0;
    qint64 width = 0;
    qint64 height = 0;
    if (core) {
        width = little16(d);
        height = little16(d + 2);
        h->bits = little16(d + 6);
    } else {
        width = qint32(little32(d));
        height = qint32(little32(d + 4));
        h->bits = little16(d + 10);
        h->compression = little32(d + 12);
        used = little32(d + 28);
    }
    if (height < 0) {
        h->topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Result::Broken;
    h->size = QSize(int(width), int(height));

    const int bits = h->bits;
    const quint32 compression = h->compression;
    const bool depthKnown = core ? (bits == 1 || bits == 4 || bits == 8 || bits == 24)
                                 : (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!depthKnown) {
        noteKind(path, "bits per pixel", quint32(bits));
        return Result::Broken;
    }
    const bool masked = !os2 && (compression == BmpBitFields || compression == BmpAlphaBitFields);
    const bool known = compression == BmpRgb
                       || (compression == BmpRle8 && bits == 8)
                       || (compression == BmpRle4 && bits == 4)
                       || (masked && (bits == 16 || bits == 32));
    if (!known) {
        // A JPEG or PNG inside (4, 5), OS/2 Huffman or 24-bit runs (3, 4), CMYK (11 to 13), or a
        // coding that does not fit the depth.
        noteKind(path, "compression", compression);
        return Result::Broken;
    }

    if (masked) {
        quint32 m[4] = {0, 0, 0, 0};
        if (headerSize >= 52) {
            // The masks are part of the header (V2 and later; the alpha mask from V3 on).
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                m[i] = little32(d + 36 + 4 * i);
        } else {
            uchar extra[16];
            const int count = compression == BmpAlphaBitFields ? 4 : 3;
            if (!in.read(extra, 4 * count))
                return Result::Broken;
            for (int i = 0; i < count; ++i)
                m[i] = little32(extra + 4 * i);
        }
        h->red = Mask(m[0]);
        h->green = Mask(m[1]);
        h->blue = Mask(m[2]);
        h->alpha = Mask(m[3]);
    } else if (bits == 16) {
        h->red = Mask(0x7c00);
        h->green = Mask(0x03e0);
        h->blue = Mask(0x001f);
    } else if (bits == 32) {
        h->red = Mask(0x00ff0000);
        h->green = Mask(0x0000ff00);
        h->blue = Mask(0x000000ff);
    }

    // The colour table: the entries the header gives (all of the depth when it gives none),
    // as far as they lie before the pixels; an index beyond them is black.
    std::fill(h->palette, h->palette + 256, opaqueBlack);
    if (bits <= 8) {
        const int entry = core ? 3 : 4;
        const quint64 tableAt = 14 + quint64(headerSize) + (masked && headerSize < 52 ? 12 : 0);
        quint64 count = used > 0 ? qMin<quint64>(used, 1u << bits) : (1u << bits);
        if (h->dataOffset > tableAt)
            count = qMin<quint64>(count, (h->dataOffset - tableAt) / quint64(entry));
        for (quint64 i = 0; i < count; ++i) {
            uchar e[4];
            if (!in.read(e, entry))
                return Result::Broken;
            h->palette[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    return Result::Read;
}

// The pixels of one piece of a row (whole bytes) as colours.
void bmpPixels(const BmpHeader& h, const uchar* bytes, int count, QRgb* out)
{
    switch (h.bits) {
    case 1:
        for (int i = 0; i < count; ++i)
            out[i] = h.palette[(bytes[i >> 3] >> (7 - (i & 7))) & 1];
        break;
    case 4:
        for (int i = 0; i < count; ++i)
            out[i] = h.palette[(bytes[i >> 1] >> ((i & 1) ? 0 : 4)) & 15];
        break;
    case 8:
        for (int i = 0; i < count; ++i)
            out[i] = h.palette[bytes[i]];
        break;
    case 24:
        for (int i = 0; i < count; ++i, bytes += 3)
            out[i] = qRgb(bytes[2], bytes[1], bytes[0]);
        break;
    default: {
        const bool wide = h.bits == 32;
        const bool withAlpha = h.alpha.mask != 0;
        for (int i = 0; i < count; ++i) {
            const quint32 p = wide ? little32(bytes + 4 * i) : quint32(little16(bytes + 2 * i));
            out[i] = qRgba(h.red.value(p), h.green.value(p), h.blue.value(p),
                           withAlpha ? h.alpha.value(p) : 255);
        }
        break;
    }
    }
}

// The rows, bottom up unless the header says otherwise, a piece of at most 16384 pixels at a
// time (a very wide picture's row is never held whole); false when the file ends first.
bool readBmpRows(QIODevice* device, const BmpHeader& h, KpRowTarget* target)
{
    if (!device->seek(h.dataOffset))
        return false;
    const int width = h.size.width();
    const int height = h.size.height();
    const quint64 stride = (quint64(width) * quint64(h.bits) + 31) / 32 * 4;
    const int piece = 16384;   // a multiple of 8 pixels: whole bytes at every depth
    std::vector<uchar> bytes(size_t(piece) * size_t(h.bits) / 8 + 4);
    std::vector<QRgb> pixels(static_cast<size_t>(piece));
    const qint64 fileSize = device->size();
    for (int r = 0; r < height; ++r) {
        const int y = h.topDown ? r : height - 1 - r;
        if (!target->wantsRow(y)) {
            // Not read at all; a row the file does not hold is a cut file all the same.  The
            // last row's pixels must be there, its padding need not be (as when it is read).
            const qint64 next = device->pos() + qint64(stride);
            const qint64 pixelsEnd = device->pos() + qint64((quint64(width) * quint64(h.bits) + 7) / 8);
            if ((r + 1 < height ? next : pixelsEnd) > fileSize || !device->seek(next))
                return false;
            continue;
        }
        quint64 done = 0;
        for (int x = 0; x < width; x += piece) {
            const int count = qMin(piece, width - x);
            const qint64 need = qint64((quint64(count) * quint64(h.bits) + 7) / 8);
            const qint64 got = device->read(reinterpret_cast<char*>(bytes.data()), need);
            done += quint64(qMax<qint64>(got, 0));
            if (got < need) {
                // The pixels the file still holds whole.
                const int whole = int(quint64(qMax<qint64>(got, 0)) * 8 / quint64(h.bits));
                if (whole > 0) {
                    bmpPixels(h, bytes.data(), whole, pixels.data());
                    target->putRow(y, pixels.data(), x, whole);
                }
                return false;
            }
            bmpPixels(h, bytes.data(), count, pixels.data());
            target->putRow(y, pixels.data(), x, count);
        }
        // The row's padding; the last row may go without it.
        const qint64 padding = qint64(stride - done);
        if (padding > 0 && r + 1 < height && device->skip(padding) != padding)
            return false;
    }
    return true;
}

// A run-length coded picture (8 or 4 bits), bottom up unless the header says otherwise: runs
// of one index (of two alternating ones at 4 bits), pixels as they are, the end of a line, a
// move right and on by a number of lines, the end of the picture.  Pixels the runs skip keep
// the fill, as do the lines after the end of the picture or of the file.  False when the file
// ends before the end of the picture.
bool readBmpRuns(QIODevice* device, const BmpHeader& h, KpRowTarget* target)
{
    const int width = h.size.width();
    const int height = h.size.height();
    qint64 x = 0;
    qint64 r = 0;   // the line, in the file's order
    auto line = [&h, height](qint64 fileLine) { return h.topDown ? int(fileLine) : height - 1 - int(fileLine); };
    // The pixels skipped from (x, r) to (toX, toR) are the fill: the whole picture starts
    // filled, and a thumbnail counts what no run reaches as the fill.
    auto skipTo = [&](qint64 toX, qint64 toR) {
        x = toX;
        r = toR;
    };
    if (!device->seek(h.dataOffset)) {
        skipTo(0, height);
        return false;
    }
    std::unique_ptr<ByteSource> in(new ByteSource(device));
    const bool four = h.bits == 4;
    QRgb pixels[256];
    uchar bytes[256];
    bool complete = false;
    while (r < height) {
        const int a = in->next();
        const int b = in->next();
        if (a < 0 || b < 0)
            break;
        const int y = line(r);
        if (a > 0) {
            if (x < width) {
                if (!four || (b >> 4) == (b & 15)) {
                    target->putRun(y, h.palette[four ? (b & 15) : b], int(x), a);
                } else {
                    for (int i = 0; i < a; ++i)
                        pixels[i] = h.palette[(i & 1) ? (b & 15) : (b >> 4)];
                    target->putRow(y, pixels, int(x), a);
                }
            }
            x += a;
            continue;
        }
        if (b == 0) {          // end of the line
            skipTo(0, r + 1);
        } else if (b == 1) {   // end of the picture
            complete = true;
            break;
        } else if (b == 2) {   // move right and on
            const int dx = in->next();
            const int dy = in->next();
            if (dx < 0 || dy < 0)
                break;
            skipTo(x + dx, r + dy);
        } else {               // b pixels as they are, padded to whole words
            const int count = four ? (b + 1) / 2 : b;
            if (!in->read(bytes, count))
                break;
            if ((count & 1) && in->next() < 0)
                break;
            for (int i = 0; i < b; ++i)
                pixels[i] = h.palette[four ? ((i & 1) ? (bytes[i / 2] & 15) : (bytes[i / 2] >> 4)) : bytes[i]];
            if (x < width)
                target->putRow(y, pixels, int(x), b);
            x += b;
        }
    }
    // The rest of the picture, after its end or the end of the file.
    const bool whole = complete || r >= height;
    skipTo(0, height);
    return whole;
}

// Whether a 32-bit picture without colour masks keeps alpha in its fourth bytes: most writers
// put it there, and a file whose fourth bytes are all zero is opaque (the padding of writers
// that put none).  The pixels are looked at as far as the file holds them, up to the first
// byte that is not zero.
bool fourthBytesHoldAlpha(QIODevice* device, const BmpHeader& h)
{
    if (!device->seek(h.dataOffset))
        return false;
    const quint64 total = quint64(h.size.width()) * quint64(h.size.height()) * 4;
    std::vector<char> buffer(size_t(1) << 16);
    quint64 seen = 0;
    while (seen < total) {
        const qint64 want = qint64(qMin<quint64>(total - seen, buffer.size()));
        const qint64 got = device->read(buffer.data(), want);
        if (got <= 0)
            break;
        // Rows of 32-bit pixels need no padding: every fourth byte of the data is an alpha byte.
        for (qint64 i = 3; i < got; i += 4) {
            if (buffer[size_t(i)] != 0)
                return true;
        }
        seen += quint64(got);
        if (got % 4)
            break;   // the file ends inside a pixel
    }
    return false;
}

} // namespace

Result readBmp(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    std::unique_ptr<BmpHeader> h(new BmpHeader);
    {
        ByteSource in(device);
        const Result headed = readBmpHeader(in, path, h.get());
        if (headed != Result::Read) {
            // A header that tells the size tells a picture too large, whatever else is wrong.
            if (h->size.isValid() && checkSize(h->size, path) == Result::Oversized)
                return Result::Oversized;
            return headed;
        }
        if (pictureSize)
            *pictureSize = h->size;
        if (header) {
            header->size = h->size;
            header->alpha = h->alpha.mask != 0;
            return Result::Read;
        }
        // The size rule, before anything is allocated for the picture.
        const Result sized = checkSize(h->size, path);
        if (sized != Result::Read)
            return sized;
    }
    if (h->bits == 32 && h->compression == BmpRgb && fourthBytesHoldAlpha(device, *h))
        h->alpha = Mask(0xff000000u);
    KpRowTarget rows(h->size, box, opaqueBlack, h->alpha.mask != 0);
    if (!rows.isValid())
        return Result::Broken;
    const bool runs = h->compression == BmpRle8 || h->compression == BmpRle4;
    const bool complete = runs ? readBmpRuns(device, *h, &rows) : readBmpRows(device, *h, &rows);
    if (!complete)
        noteCut(path, "the file holds fewer rows than its header gives");
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

} // namespace KpRowReaders
