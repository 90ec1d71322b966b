#include "KpRowReaders.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSysInfo>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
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

KpRowTarget::KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha)
    : size(pictureSize), fillColour(fill), withAlpha(alpha)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (thumbBox.isValid() && !thumbBox.isEmpty()) {
        factor = reductionFor(size, thumbBox);
        sample = qMax(1, factor / 4);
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

int KpRowTarget::nextWantedRow(int y) const
{
    if (factor == 0 || y < 0)
        return y;
    const qint64 offset = y % factor;
    const qint64 taken = (offset + sample - 1) / sample * sample;
    const qint64 next = qint64(y) - offset + (taken < factor ? taken : factor);
    return int(qMin<qint64>(next, std::numeric_limits<int>::max()));
}

void KpRowTarget::putRow(int y, const QRgb* pixels, int x, int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || step < 1
        || !wantsRow(y))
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
                row[x + i * step] = pixels[i];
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
            // Pixels handed over step columns apart (a pass of an interlaced PNG) count where
            // the same columns of a row given whole would: one of every sample.
            if (step > 1 && (column + k * step - cell * factor) % sample != 0)
                continue;
            const QRgb p = withAlpha ? qPremultiply(pixels[i + k]) : pixels[i + k];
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
bool pngStart(PngState* s, bool whole)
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
    // The whole picture takes libpng's passes at their places; a thumbnail takes each pass as
    // the small picture it is and places its pixels itself.
    if (s->interlaced && whole)
        png_set_interlace_handling(s->png);
    png_read_update_info(s->png, s->info);
    return png_get_rowbytes(s->png, s->info) == size_t(s->width) * 4;
}

// The rows into the target: every pass into the whole picture, or the rows of a thumbnail.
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
        // Every pass, each of its rows where it belongs: libpng hands a pass as the small
        // picture it is (its rows and columns one after another), and its pixels go to their
        // columns (start column, then every step-th) of their rows.  Each pixel of the picture
        // comes once, so the thumbnail averages the same pixels a plain file's does, whatever
        // pattern the picture has (the first pass alone shows only every eighth pixel of every
        // eighth row).  libpng skips a pass that holds no pixel.
        for (int pass = 0; pass < 7; ++pass) {
            const int columns = int(PNG_PASS_COLS(png_uint_32(width), pass));
            const int passRows = int(PNG_PASS_ROWS(png_uint_32(height), pass));
            if (columns == 0 || passRows == 0)
                continue;
            const int firstColumn = int(PNG_PASS_START_COL(pass));
            const int columnStep = int(PNG_PASS_COL_OFFSET(pass));
            for (int r = 0; r < passRows; ++r) {
                png_read_row(s->png, row, nullptr);
                target->putRow(int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass)), pixels, firstColumn,
                               columns, columnStep);
            }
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
    if (!pngStart(s, !box.isValid() || box.isEmpty()))
        return Result::Broken;
    KpRowTarget rows(size, box, opaqueBlack, s->alpha);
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

// ---- GIF (giflib) ------------------------------------------------------------------------------

// Hands giflib the bytes it asks for; fewer at the end of the file.
int gifRead(GifFileType* gif, GifByteType* data, int length)
{
    if (length <= 0)
        return 0;
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->read(reinterpret_cast<char*>(data), length);
    return n > 0 ? int(n) : 0;
}

struct GifCloser
{
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The first picture of a file, as far as its place and colours go.
struct GifFrame
{
    QSize screen;
    QRect frame;             // where the file puts it, whatever of it the screen shows
    bool interlaced = false;
    bool transparent = false;
    // A colour for every index giflib gives (0 to 255): those past the picture's table are
    // opaque black, the transparent one transparent.
    QRgb colours[256];
    QRgb fill = opaqueBlack; // the background: every pixel the picture does not cover
};

// Reads the file up to the first picture's pixel data; false when the file holds no picture
// or breaks before it (giflib refuses an LZW code size beyond 8 bits here).
bool gifStart(GifFileType* gif, GifFrame* f)
{
    int transparentIndex = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type != EXTENSION_RECORD_TYPE)
            return false;   // the trailer before any picture
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return false;
        // The graphic control extension that precedes the picture: its first block gives the
        // transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparentIndex = (block[1] & 1) ? block[4] : -1;
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return false;

    const GifImageDesc& d = gif->Image;
    f->frame = QRect(d.Left, d.Top, d.Width, d.Height);
    f->interlaced = d.Interlace;
    f->screen = QSize(gif->SWidth, gif->SHeight);
    if (f->screen.width() <= 0 || f->screen.height() <= 0)
        f->screen = QSize(d.Left + d.Width, d.Top + d.Height);

    const ColorMapObject* global = gif->SColorMap;
    const ColorMapObject* table = d.ColorMap ? d.ColorMap : global;
    const int count = table ? qBound(0, table->ColorCount, 256) : 0;
    for (int i = 0; i < 256; ++i) {
        f->colours[i] = i < count ? qRgb(table->Colors[i].Red, table->Colors[i].Green, table->Colors[i].Blue)
                                  : opaqueBlack;
    }
    f->transparent = transparentIndex >= 0;
    if (f->transparent) {
        f->colours[transparentIndex] = 0;
        f->fill = 0;
    } else if (global && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < qMin(global->ColorCount, 256)) {
        const GifColorType& c = global->Colors[gif->SBackGroundColor];
        f->fill = qRgb(c.Red, c.Green, c.Blue);
    }
    return !f->screen.isEmpty();
}

// Decodes the first picture's rows into the target, each placed where it belongs (an
// interlaced picture's four passes) and cut to the screen; false when the data end or break
// before the last row.  giflib is handed whole rows of the picture, as it wants them, and takes
// the data in whole blocks of up to 255 bytes: of a file cut inside a block, the rows before
// that block are kept.
bool readGifRows(GifFileType* gif, const GifFrame& f, KpRowTarget* target)
{
    const QRect shown = f.frame & QRect(QPoint(0, 0), f.screen);
    if (shown.isEmpty())
        return true;   // nothing of it on the screen: nothing to decode
    const int width = f.frame.width();
    const int height = f.frame.height();
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    std::vector<QRgb> row(static_cast<size_t>(shown.width()));
    const int skipped = shown.x() - f.frame.x();
    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;   // the row of the picture the next line of the file is
    for (int n = 0; n < height; ++n) {
        if (DGifGetLine(gif, line.data(), width) == GIF_ERROR)
            return false;
        const int screenY = f.frame.y() + y;
        if (screenY >= shown.top() && screenY <= shown.bottom() && target->wantsRow(screenY)) {
            for (int x = 0; x < shown.width(); ++x)
                row[size_t(x)] = f.colours[line[size_t(skipped + x)]];
            target->putRow(screenY, row.data(), shown.x(), shown.width());
        }
        if (!f.interlaced) {
            // The rows below the screen are not decoded.
            if (screenY >= shown.bottom())
                return true;
            ++y;
            continue;
        }
        y += passStep[pass];
        while (y >= height && pass < 3) {
            ++pass;
            y = passStart[pass];
        }
    }
    return true;
}

Result readGif(QIODevice* device, const QString& path, const QSize& box, QImage* image,
               QSize* pictureSize, Header* header)
{
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(device, gifRead, &error));
    if (!gif)
        return Result::Broken;
    std::unique_ptr<GifFrame> f(new GifFrame);
    if (!gifStart(gif.get(), f.get()))
        return Result::Broken;
    if (pictureSize)
        *pictureSize = f->screen;
    if (header) {
        header->size = f->screen;
        header->alpha = f->transparent;
        return Result::Read;
    }
    const Result sized = checkSize(f->screen, path);
    if (sized != Result::Read)
        return sized;
    // What is decoded is the whole picture, however little of it the screen shows: a picture
    // beyond the size rule is too large before any of its rows is read, as is one a row of
    // which does not fit in a band as 32-bit pixels.
    const Result framed = checkSize(f->frame.size(), path);
    if (framed != Result::Read)
        return framed;
    if (quint64(f->frame.width()) * 4 > KpImageLoader::maxBandBytes()) {
        qWarning().noquote() << QStringLiteral("KpRowReaders --- WARNING: refusing %1 x %2 pixels in %3")
                                    .arg(f->frame.width()).arg(f->frame.height()).arg(path);
        KpImageLoader::noteOversized(quint64(f->frame.width()), quint64(f->frame.height()));
        return Result::Oversized;
    }
    KpRowTarget rows(f->screen, box, f->fill, f->transparent);
    if (!rows.isValid())
        return Result::Broken;
    const bool complete = readGifRows(gif.get(), *f, &rows);
    if (!complete) {
        const char* why = GifErrorString(gif->Error);
        noteCut(path, why ? why : "the picture data ends early");
    }
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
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
    // The pixels skipped from (x, r) to (toX, toR) are the fill.  The whole picture starts
    // filled; a thumbnail is told, so that its small pixels show them as the picture does.
    auto skipTo = [&](qint64 toX, qint64 toR) {
        if (target->isThumbnail() && r < height) {
            // The rest of line r, the lines between whole (only those the thumbnail counts:
            // a long picture has many), and line toR up to toX.
            const qint64 firstTo = toR == r ? qMin<qint64>(toX, width) : width;
            if (x < firstTo)
                target->putRun(line(r), opaqueBlack, int(x), int(firstTo - x));
            const qint64 end = qMin<qint64>(toR, height);
            if (end - 1 >= r + 1) {
                const int low = qMin(line(r + 1), line(end - 1));
                const int high = qMax(line(r + 1), line(end - 1));
                for (int y = target->nextWantedRow(low); y <= high; y = target->nextWantedRow(y + 1))
                    target->putRun(y, opaqueBlack, 0, width);
            }
            if (toR > r && toR < height && toX > 0)
                target->putRun(line(toR), opaqueBlack, 0, int(qMin<qint64>(toX, width)));
        }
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
