#include "KpRowReaders.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSysInfo>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

// ---- target ----------------------------------------------------------------------------------

int KpRowTarget::reductionFor(const QSize& pictureSize, const QSize& thumbBox)
{
    // The picture is scaled into the box keeping its proportions, by the larger of the two
    // ratios: reduced by a whole factor no larger than that, it stays at least as large as
    // what the box shows of it.
    if (thumbBox.width() <= 0 || thumbBox.height() <= 0)
        return 1;
    const quint64 across = quint64(qMax(0, pictureSize.width())) / quint64(thumbBox.width());
    const quint64 down = quint64(qMax(0, pictureSize.height())) / quint64(thumbBox.height());
    return int(qBound<quint64>(1, qMax(across, down), 0x7fffffff));
}

KpRowTarget::KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha,
                         int grid)
    : size(pictureSize), fillColour(fill), withAlpha(alpha)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (thumbBox.isValid() && !thumbBox.isEmpty()) {
        factor = reductionFor(size, thumbBox);
        sample = qMax(1, factor / 4);
        if (grid > 1) {
            // Every small pixel begins on a row and a column of the grid: it holds grid points,
            // the last one too, and the rows that come are exactly the ones counted.
            factor = qMax(grid, factor - factor % grid);
            sample = grid;
        }
        small = QSize(int((qint64(size.width()) + factor - 1) / factor),
                      int((qint64(size.height()) + factor - 1) / factor));
        const size_t cells = size_t(small.width()) * size_t(small.height()) * 5;
        sums.reset(new (std::nothrow) quint64[cells]());
        return;
    }
    full = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!full.isNull())
        full.fill(fill);
}

bool KpRowTarget::isValid() const
{
    return factor > 0 ? sums != nullptr : !full.isNull();
}

QRgb* KpRowTarget::rowToWrite(int y)
{
    if (factor > 0 || full.isNull() || y < 0 || y >= size.height())
        return nullptr;
    return reinterpret_cast<QRgb*>(full.scanLine(y));
}

bool KpRowTarget::wantsRow(int y) const
{
    return factor == 0 || (y % factor) % sample == 0;
}

void KpRowTarget::putRow(int y, const QRgb* pixels, int x, int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || step < 1 || !wantsRow(y))
        return;
    // Only the columns inside the picture.
    const qint64 room = (qint64(size.width()) - x + step - 1) / step;
    count = int(qBound<qint64>(0, qint64(count), room));
    if (factor == 0) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        if (step == 1) {
            std::memcpy(row + x, pixels, size_t(count) * sizeof(QRgb));
        } else {
            for (int i = 0; i < count; ++i)
                row[x + i * step] = pixels[size_t(i) * size_t(step)];
        }
        return;
    }
    quint64* cells = sums.get() + size_t(y / factor) * size_t(small.width()) * 5;
    int column = x;
    for (int i = 0; i < count;) {
        const int cell = column / factor;
        // The pixels of the row that fall into this small pixel.
        const int boundary = (cell + 1) * factor;
        const int n = qMin(count - i, (boundary - column + step - 1) / step);
        // Of a row given pixel by pixel, the columns of the small pixel's sample.
        const int first = step == 1 ? (sample - (column - cell * factor) % sample) % sample : 0;
        const int stride = step == 1 ? sample : 1;
        quint64 b = 0, g = 0, r = 0, a = 0, taken = 0;
        for (int k = first; k < n; k += stride) {
            const QRgb p = withAlpha ? qPremultiply(pixels[size_t(i + k) * size_t(step)])
                                     : pixels[size_t(i + k) * size_t(step)];
            b += qBlue(p);
            g += qGreen(p);
            r += qRed(p);
            a += qAlpha(p);
            ++taken;
        }
        quint64* s = cells + size_t(cell) * 5;
        s[0] += b;
        s[1] += g;
        s[2] += r;
        s[3] += a;
        s[4] += taken;
        i += n;
        column += n * step;
    }
}

void KpRowTarget::putRun(int y, QRgb colour, int x, int count)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || !wantsRow(y))
        return;
    count = int(qMin<qint64>(count, qint64(size.width()) - x));
    if (count <= 0)
        return;
    if (factor == 0) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y)) + x;
        std::fill(row, row + count, colour);
        return;
    }
    const QRgb p = withAlpha ? qPremultiply(colour) : colour;
    quint64* cells = sums.get() + size_t(y / factor) * size_t(small.width()) * 5;
    for (int column = x; column < x + count;) {
        const int cell = column / factor;
        const int n = qMin(x + count, (cell + 1) * factor) - column;
        quint64* s = cells + size_t(cell) * 5;
        s[0] += quint64(qBlue(p)) * quint64(n);
        s[1] += quint64(qGreen(p)) * quint64(n);
        s[2] += quint64(qRed(p)) * quint64(n);
        s[3] += quint64(qAlpha(p)) * quint64(n);
        s[4] += quint64(n);
        column += n;
    }
}

QImage KpRowTarget::take()
{
    if (factor == 0)
        return std::move(full);
    if (!sums)
        return QImage();
    QImage out(small, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRgb none = withAlpha ? qPremultiply(fillColour) : (fillColour | 0xff000000u);
    for (int y = 0; y < small.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const quint64* s = sums.get() + size_t(y) * size_t(small.width()) * 5;
        for (int x = 0; x < small.width(); ++x, s += 5) {
            const quint64 n = s[4];
            if (n == 0) {
                row[x] = none;
                continue;
            }
            const quint64 half = n / 2;
            row[x] = qRgba(int((s[2] + half) / n), int((s[1] + half) / n), int((s[0] + half) / n),
                           withAlpha ? int((s[3] + half) / n) : 255);
        }
    }
    sums.reset();
    return out;
}

namespace KpRowReaders {
namespace {

const QRgb opaqueBlack = 0xff000000u;

void noteCut(const QString& path, const char* why)
{
    qWarning().noquote() << QStringLiteral("KpRowReaders --- WARNING: %1 is damaged (%2); the part "
                                           "it lacks is filled.")
                                .arg(path, QString::fromLatin1(why));
}

// What every reader does once it knows the picture's size, before any buffer is sized: refuse
// it when it is beyond the size rule (rowBytes: the widest row the reader holds, as the file
// stores it or the decoder gives it; the row of 32-bit pixels always counts).
Result checkSize(const QSize& size, const QString& path, quint64 rowBytes = 0)
{
    if (!KpImageLoader::admitSize("KpRowReaders", path, quint64(qMax(0, size.width())),
                                  quint64(qMax(0, size.height())), rowBytes))
        return Result::Oversized;
    return Result::Read;
}

// ---- PNG (libpng) --------------------------------------------------------------------------

// The file as libpng reads it, chunk by chunk.  libpng takes the data of a picture chunk (IDAT)
// in pieces of several kilobytes and gives up on a piece the file does not hold whole, so a
// file cut inside its picture data would lose every row of that piece (a small file, all of
// them; an interlaced file, every pass read so far).  The chunk the file is cut in is therefore
// handed on as a whole chunk of the bytes the file holds, with its check sum: libpng decodes
// every row those bytes give and stops at the end of the file that follows.
struct PngStream
{
    qint64 signatureLeft = 8;  // the bytes of the signature not yet handed on
    quint64 chunkLeft = 0;     // of the chunk being handed on: data and check sum not yet given
    bool cutChunk = false;     // that chunk is the picture chunk the file is cut in
    quint32 check = 0;         // its check sum, computed over what is handed on
    uchar pending[8];          // a chunk's header or a check sum to hand on
    int pendingSize = 0;
    int pendingAt = 0;
};

struct PngState
{
    std::jmp_buf jump;
    png_structp png = nullptr;
    png_infop info = nullptr;
    QIODevice* device = nullptr;
    PngStream stream;
    char message[160] = {0};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    bool interlaced = false;
};

quint32 big32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void putBig32(uchar* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar(v >> (24 - 8 * i));
}

// Hands length bytes of the file to libpng; see PngStream.
void pngRead(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    PngStream& in = state->stream;
    QIODevice* device = state->device;
    auto fromFile = [&](quint64 wanted) {
        const qint64 n = qint64(qMin<quint64>(wanted, quint64(length)));
        if (device->read(reinterpret_cast<char*>(data), n) != n)
            png_error(png, "the file ends early");
        return n;
    };
    while (length > 0) {
        qint64 given = 0;
        if (in.pendingAt < in.pendingSize) {
            given = qMin<qint64>(in.pendingSize - in.pendingAt, qint64(length));
            std::memcpy(data, in.pending + in.pendingAt, size_t(given));
            in.pendingAt += int(given);
        } else if (in.signatureLeft > 0) {
            given = fromFile(quint64(in.signatureLeft));
            in.signatureLeft -= given;
        } else if (in.cutChunk) {
            if (in.chunkLeft == 0)
                png_error(png, "the file ends early");
            if (in.chunkLeft == 4) {
                // The check sum of what the file holds of the chunk.
                putBig32(in.pending, in.check);
                in.pendingSize = 4;
                in.pendingAt = 0;
                in.chunkLeft = 0;
                continue;
            }
            given = fromFile(in.chunkLeft - 4);
            in.check = quint32(crc32(in.check, data, uInt(given)));
            in.chunkLeft -= quint64(given);
        } else if (in.chunkLeft > 0) {
            given = fromFile(in.chunkLeft);
            in.chunkLeft -= quint64(given);
        } else {
            // The header of the next chunk.
            if (device->read(reinterpret_cast<char*>(in.pending), 8) != 8)
                png_error(png, "the file ends early");
            const quint64 declared = big32(in.pending);
            const quint64 held = quint64(qMax<qint64>(0, device->size() - device->pos()));
            in.chunkLeft = declared + 4;
            if (std::memcmp(in.pending + 4, "IDAT", 4) == 0 && declared <= 0x7fffffffu && in.chunkLeft > held) {
                const quint64 kept = qMin(declared, held);
                putBig32(in.pending, quint32(kept));
                in.cutChunk = true;
                in.chunkLeft = kept + 4;
                in.check = quint32(crc32(0, in.pending + 4, 4));
            }
            in.pendingSize = 8;
            in.pendingAt = 0;
            continue;
        }
        data += given;
        length -= size_t(given);
    }
}

[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message ? message : "", sizeof(state->message) - 1);
    std::longjmp(state->jump, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// The picture's header (the first chunk, IHDR) as the file gives it, read before libpng sees
// the file, so that the size rule is judged before libpng sizes anything.  False when the file
// does not begin with a header libpng could take.
struct PngHeader
{
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
};

bool readPngHeader(QIODevice* device, PngHeader* h)
{
    const QByteArray head = device->peek(8 + 8 + 13);
    if (head.size() < 8 + 8 + 13)
        return false;
    const uchar* chunk = reinterpret_cast<const uchar*>(head.constData()) + 8;
    if (big32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0)
        return false;
    h->width = big32(chunk + 8);
    h->height = big32(chunk + 12);
    h->depth = chunk[16];
    return h->width > 0 && h->height > 0 && h->width <= 0x7fffffffu && h->height <= 0x7fffffffu;
}

// The widest row a read holds: libpng's row of the file's samples and the row it widens them
// to, 4 bytes a pixel, or 8 where the samples have 16 bits (they are narrowed last).
quint64 pngRowBytes(const PngHeader& h)
{
    return quint64(h.width) * (h.depth > 8 ? 8 : 4);
}

// Reads the chunks up to the picture data.  libpng may not take a picture larger than the
// header read before (the size rule's), nor hold more than a few megabytes for one chunk.
// Only plain data lives in this frame (it is left by longjmp).
bool pngInfo(PngState* s, const PngHeader& h)
{
    if (setjmp(s->jump))
        return false;
    png_set_read_fn(s->png, s, pngRead);
    // Text chunks are never used: they are not even inflated.
    static const png_byte text[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0, 'i', 'T', 'X', 't', 0};
    png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, text, 3);
    png_set_user_limits(s->png, h.width, h.height);
    png_set_chunk_malloc_max(s->png, 8000000);
    png_read_info(s->png, s->info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(s->png, s->info, &s->width, &s->height, &depth, &colour, &interlace, nullptr, nullptr);
    s->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    s->interlaced = interlace != PNG_INTERLACE_NONE;
    return s->width == h.width && s->height == h.height && depth == h.depth;
}

// Sets the conversion to 32-bit pixels as QImage keeps them; libpng sizes its rows here.
bool pngStart(PngState* s)
{
    if (setjmp(s->jump))
        return false;
    const int depth = png_get_bit_depth(s->png, s->info);
    const int colour = png_get_color_type(s->png, s->info);
    const bool transparency = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(s->png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(s->png);
    if (transparency)
        png_set_tRNS_to_alpha(s->png);
    if (depth == 16)
        png_set_strip_16(s->png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s->png);
    if (!s->alpha)
        png_set_filler(s->png, 0xff, PNG_FILLER_AFTER);
    // B, G, R, A in memory is a QRgb on a little-endian machine; A, R, G, B on a big-endian one.
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        png_set_bgr(s->png);
    else
        png_set_swap_alpha(s->png);
    if (s->interlaced)
        png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    return png_get_rowbytes(s->png, s->info) == size_t(s->width) * 4;
}

// The rows into the target: every pass into the whole picture, or the rows of a thumbnail (of
// an interlaced file only its first pass, every eighth pixel of every eighth row, which the
// target was made for).
bool pngRows(PngState* s, KpRowTarget* target, png_bytep row)
{
    if (setjmp(s->jump))
        return false;
    const int width = int(s->width);
    const int height = int(s->height);
    if (!target->isThumbnail()) {
        const int passes = s->interlaced ? 7 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (int y = 0; y < height; ++y)
                png_read_row(s->png, reinterpret_cast<png_bytep>(target->rowToWrite(y)), nullptr);
        }
        return true;
    }
    const QRgb* pixels = reinterpret_cast<const QRgb*>(row);
    if (s->interlaced) {
        // libpng hands the first pass's pixels at their places in the row (columns 0, 8, 16 ...)
        // and leaves the row alone for the rows the pass does not hold.
        for (int y = 0; y < height; ++y) {
            png_read_row(s->png, row, nullptr);
            if (y % 8 == 0)
                target->putRow(y, pixels, 0, (width + 7) / 8, 8);
        }
        return true;
    }
    for (int y = 0; y < height; ++y) {
        png_read_row(s->png, row, nullptr);
        target->putRow(y, pixels, 0, width, 1);
    }
    return true;
}

class PngReader
{
public:
    explicit PngReader(QIODevice* device)
    {
        state.device = device;
        state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
        if (state.png)
            state.info = png_create_info_struct(state.png);
    }
    ~PngReader() { png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr); }
    PngState state;
};

Result readPng(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    PngHeader ihdr;
    if (!readPngHeader(device, &ihdr))
        return Result::Broken;
    const QSize size(int(ihdr.width), int(ihdr.height));
    if (pictureSize)
        *pictureSize = size;
    // A picture beyond the size rule is refused from its header, whatever else is wrong with
    // the file, before libpng holds anything of it; its header alone tells its size.
    if (!header) {
        const Result sized = checkSize(size, path, pngRowBytes(ihdr));
        if (sized != Result::Read)
            return sized;
    }
    PngReader reader(device);
    PngState* s = &reader.state;
    if (!s->png || !s->info || !pngInfo(s, ihdr))
        return Result::Broken;
    if (header) {
        header->size = size;
        header->alpha = s->alpha;
        return Result::Read;
    }
    if (!pngStart(s))
        return Result::Broken;
    // A thumbnail of an interlaced file is made from its first pass when that is enough (the
    // target then takes the pass's 8 x 8 grid); a small interlaced picture is read whole and
    // scaled.
    const bool firstPass = s->interlaced && box.isValid() && KpRowTarget::reductionFor(size, box) >= 8;
    const QSize target = s->interlaced && !firstPass ? QSize() : box;
    KpRowTarget rows(size, target, opaqueBlack, s->alpha, firstPass ? 8 : 1);
    if (!rows.isValid())
        return Result::Broken;
    std::vector<png_byte> row;
    if (rows.isThumbnail())
        row.assign(size_t(size.width()) * 4, 0);
    const bool complete = pngRows(s, &rows, row.data());
    if (!complete)
        noteCut(path, s->message);
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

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

// ---- GIF ---------------------------------------------------------------------------------------

struct GifHeader
{
    QSize screen;
    QRgb palette[256];
    int colours = 0;
    bool transparent = false;
    int transparentIndex = -1;
    QRgb fill = opaqueBlack;
    // The first picture of the file.
    QRect frame;
    bool interlaced = false;
};

// The logical screen, the first picture's place and colours; false when the file holds none.
bool readGifHeader(ByteSource& in, GifHeader* h)
{
    uchar screen[13];
    if (!in.read(screen, 13) || std::memcmp(screen, "GIF8", 4) != 0
        || (screen[4] != '7' && screen[4] != '9') || screen[5] != 'a')
        return false;
    h->screen = QSize(little16(screen + 6), little16(screen + 8));
    const int flags = screen[10];
    const int background = screen[11];
    QRgb global[256];
    int globalColours = 0;
    auto readTable = [&in](QRgb* table, int count) {
        for (int i = 0; i < count; ++i) {
            uchar rgb[3];
            if (!in.read(rgb, 3))
                return false;
            table[i] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
        return true;
    };
    if (flags & 0x80) {
        globalColours = 2 << (flags & 7);
        if (!readTable(global, globalColours))
            return false;
    }
    for (;;) {
        const int block = in.next();
        if (block == 0x21) {
            const int label = in.next();
            if (label < 0)
                return false;
            for (;;) {
                const int length = in.next();
                if (length < 0)
                    return false;
                if (length == 0)
                    break;
                uchar data[255];
                if (!in.read(data, length))
                    return false;
                if (label == 0xf9 && length >= 4 && (data[0] & 1)) {
                    h->transparent = true;
                    h->transparentIndex = data[3];
                }
            }
        } else if (block == 0x2c) {
            uchar d[9];
            if (!in.read(d, 9))
                return false;
            h->frame = QRect(little16(d), little16(d + 2), little16(d + 4), little16(d + 6));
            h->interlaced = (d[8] & 0x40) != 0;
            if (d[8] & 0x80) {
                h->colours = 2 << (d[8] & 7);
                if (!readTable(h->palette, h->colours))
                    return false;
            } else {
                h->colours = globalColours;
                std::copy(global, global + globalColours, h->palette);
            }
            break;
        } else {
            return false;   // the trailer or the end of the file before any picture
        }
    }
    if (h->screen.width() == 0 || h->screen.height() == 0)
        h->screen = QSize(h->frame.x() + h->frame.width(), h->frame.y() + h->frame.height());
    if (h->transparent)
        h->fill = 0;
    else if (globalColours > 0 && background < globalColours)
        h->fill = global[background];
    return !h->screen.isEmpty();
}

// Decodes the first picture's LZW data into the target; false when it ends before every
// pixel of the picture was given.
bool readGifPixels(ByteSource& in, const GifHeader& h, KpRowTarget* target)
{
    const int width = h.frame.width();
    const int height = h.frame.height();
    if (width == 0 || height == 0)
        return true;
    const int minimum = in.next();
    if (minimum < 2 || minimum > 11)
        return false;
    QRgb colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = i < h.colours ? h.palette[i] : opaqueBlack;
    if (h.transparent)
        colours[h.transparentIndex] = 0;

    std::vector<QRgb> row(static_cast<size_t>(width));
    int column = 0;
    int line = 0;          // rows given so far
    int pass = 0;
    int y = 0;             // the row of the frame being written
    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    auto emitPixel = [&](int index) {
        row[size_t(column)] = colours[index];
        if (++column < width)
            return;
        target->putRow(h.frame.y() + y, row.data(), h.frame.x(), width);
        column = 0;
        ++line;
        if (!h.interlaced) {
            ++y;
            return;
        }
        y += passStep[pass];
        while (y >= height && pass < 3) {
            ++pass;
            y = passStart[pass];
        }
    };

    const int clear = 1 << minimum;
    const int end = clear + 1;
    quint16 prefix[4096];
    uchar suffix[4096];
    uchar stack[4097];
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = uchar(i);
    }
    int codeSize = minimum + 1;
    int next = clear + 2;
    int old = -1;
    int first = 0;
    quint32 bits = 0;
    int bitCount = 0;
    int blockLeft = 0;
    bool dataEnded = false;
    while (line < height) {
        while (bitCount < codeSize) {
            if (blockLeft == 0) {
                blockLeft = in.next();
                if (blockLeft <= 0) {
                    dataEnded = true;
                    break;
                }
            }
            const int byte = in.next();
            if (byte < 0) {
                dataEnded = true;
                break;
            }
            --blockLeft;
            bits |= quint32(byte) << bitCount;
            bitCount += 8;
        }
        if (dataEnded)
            return false;
        int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        bitCount -= codeSize;
        if (code == clear) {
            codeSize = minimum + 1;
            next = clear + 2;
            old = -1;
            continue;
        }
        if (code == end)
            return false;
        if (old < 0) {
            if (code >= clear)
                return false;
            emitPixel(code);
            old = first = code;
            continue;
        }
        const int incoming = code;
        int top = 0;
        if (code >= next) {
            if (code > next)
                return false;
            stack[top++] = uchar(first);
            code = old;
        }
        while (code >= clear) {
            stack[top++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code];
        stack[top++] = uchar(first);
        if (next < 4096) {
            prefix[next] = quint16(old);
            suffix[next] = uchar(first);
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        old = incoming;
        while (top > 0 && line < height)
            emitPixel(stack[--top]);
    }
    return true;
}

Result readGif(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    ByteSource in(device);
    std::unique_ptr<GifHeader> h(new GifHeader);
    if (!readGifHeader(in, h.get()))
        return Result::Broken;
    if (pictureSize)
        *pictureSize = h->screen;
    if (header) {
        header->size = h->screen;
        header->alpha = h->transparent;
        return Result::Read;
    }
    const Result sized = checkSize(h->screen, path);
    if (sized != Result::Read)
        return sized;
    KpRowTarget rows(h->screen, box, h->fill, h->transparent);
    if (!rows.isValid())
        return Result::Broken;
    const bool complete = readGifPixels(in, *h, &rows);
    if (!complete)
        noteCut(path, "the picture data ends early");
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

// ---- BMP (uncompressed) ------------------------------------------------------------------------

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

struct BmpHeader
{
    QSize size;
    bool topDown = false;
    int bits = 0;
    quint32 compression = 0;
    quint32 dataOffset = 0;
    QRgb palette[256];
    Mask red, green, blue, alpha;
};

Result readBmpHeader(ByteSource& in, BmpHeader* h)
{
    uchar file[18];
    if (!in.read(file, 18) || file[0] != 'B' || file[1] != 'M')
        return Result::Broken;
    h->dataOffset = little32(file + 10);
    const quint32 headerSize = little32(file + 14);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 4096))
        return Result::Broken;
    std::vector<uchar> d(headerSize - 4);
    if (!in.read(d.data(), int(d.size())))
        return Result::Broken;
    quint32 used = 0;
    qint64 width = 0;
    qint64 height = 0;
    if (headerSize == 12) {
        width = little16(d.data());
        height = little16(d.data() + 2);
        h->bits = little16(d.data() + 6);
    } else {
        width = qint32(little32(d.data()));
        height = qint32(little32(d.data() + 4));
        h->bits = little16(d.data() + 10);
        h->compression = little32(d.data() + 12);
        used = little32(d.data() + 28);
    }
    if (height < 0) {
        h->topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > 0x7fffffff || height > 0x7fffffff)
        return Result::Broken;
    h->size = QSize(int(width), int(height));
    const int bits = h->bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Result::Broken;
    // Embedded pictures (JPEG, PNG) are the toolkit's.
    const bool masked = h->compression == 3 || h->compression == 6;
    const bool runs = (h->compression == 1 && bits == 8) || (h->compression == 2 && bits == 4);
    if (h->compression != 0 && !(masked && (bits == 16 || bits == 32)) && !(runs && !h->topDown))
        return Result::Unsupported;

    if (masked) {
        quint32 m[4] = {0, 0, 0, 0};
        if (headerSize >= 52) {
            for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i)
                m[i] = little32(d.data() + 36 + 4 * i);
        } else {
            uchar extra[16];
            const int count = h->compression == 6 ? 4 : 3;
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
    std::fill(h->palette, h->palette + 256, opaqueBlack);
    if (bits <= 8) {
        const int entry = headerSize == 12 ? 3 : 4;
        const int count = int(used > 0 ? qMin<quint32>(used, 1u << bits) : (1u << bits));
        for (int i = 0; i < count; ++i) {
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
            // Not read at all; a row the file does not hold is a cut file all the same.
            const qint64 next = device->pos() + qint64(stride);
            if (next > fileSize || !device->seek(next))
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

// A run-length coded picture (8 or 4 bits), bottom up; pixels the runs skip keep the fill.
// False when the file ends before the end of the picture.
bool readBmpRuns(QIODevice* device, const BmpHeader& h, KpRowTarget* target)
{
    if (!device->seek(h.dataOffset))
        return false;
    std::unique_ptr<ByteSource> in(new ByteSource(device));
    const int width = h.size.width();
    const int height = h.size.height();
    const bool four = h.bits == 4;
    QRgb pixels[256];
    uchar bytes[256];
    qint64 x = 0;
    qint64 r = 0;
    while (r < height) {
        const int a = in->next();
        const int b = in->next();
        if (a < 0 || b < 0)
            return false;
        const int y = height - 1 - int(r);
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
            ++r;
            x = 0;
        } else if (b == 1) {   // end of the picture
            return true;
        } else if (b == 2) {   // move right and up
            const int dx = in->next();
            const int dy = in->next();
            if (dx < 0 || dy < 0)
                return false;
            x += dx;
            r += dy;
        } else {               // b pixels as they are, padded to whole words
            const int count = four ? (b + 1) / 2 : b;
            if (!in->read(bytes, count))
                return false;
            if ((count & 1) && in->next() < 0)
                return false;
            for (int i = 0; i < b; ++i)
                pixels[i] = h.palette[four ? ((i & 1) ? (bytes[i / 2] & 15) : (bytes[i / 2] >> 4)) : bytes[i]];
            if (x < width)
                target->putRow(y, pixels, int(x), b);
            x += b;
        }
    }
    return true;
}

Result readBmp(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    std::unique_ptr<BmpHeader> h(new BmpHeader);
    {
        ByteSource in(device);
        const Result headed = readBmpHeader(in, h.get());
        if (headed == Result::Broken)
            return headed;
        if (pictureSize)
            *pictureSize = h->size;
        if (header) {
            header->size = h->size;
            header->alpha = h->alpha.mask != 0;
            return Result::Read;
        }
        const Result sized = checkSize(h->size, path);
        if (sized != Result::Read || headed != Result::Read)
            return sized != Result::Read ? sized : headed;
    }
    KpRowTarget rows(h->size, box, opaqueBlack, h->alpha.mask != 0);
    if (!rows.isValid())
        return Result::Broken;
    const bool complete = h->compression == 1 || h->compression == 2 ? readBmpRuns(device, *h, &rows)
                                                                      : readBmpRows(device, *h, &rows);
    if (!complete)
        noteCut(path, "the file holds fewer rows than its header gives");
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

Result readAny(const QString& path, const QSize& box, QImage* image, QSize* pictureSize,
               Header* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Broken;
    switch (formatOf(file.peek(8))) {
    case Format::Png:
        return readPng(&file, path, box, image, pictureSize, header);
    case Format::Gif:
        return readGif(&file, path, box, image, pictureSize, header);
    case Format::Bmp:
        return readBmp(&file, path, box, image, pictureSize, header);
    case Format::None:
        break;
    }
    return Result::Unsupported;
}

} // namespace

Format formatOf(const QByteArray& head)
{
    static const char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (head.size() >= 8 && std::memcmp(head.constData(), png, 8) == 0)
        return Format::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Format::Gif;
    if (head.startsWith("BM"))
        return Format::Bmp;
    return Format::None;
}

Format formatOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::None;
    return formatOf(file.read(8));
}

Result readHeader(const QString& path, Header* header)
{
    return readAny(path, QSize(), nullptr, nullptr, header);
}

Result read(const QString& path, const QSize& thumbBox, QImage* image, QSize* pictureSize)
{
    return readAny(path, thumbBox, image, pictureSize, nullptr);
}

} // namespace KpRowReaders
