#include "KpRowReadersShared.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QSysInfo>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace KpRowReaders {
namespace {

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

// The message of a read that finds the end of the file.
const char fileEndsEarly[] = "the file ends early";

// Hands length bytes of the file to libpng; see PngStream.
void pngRead(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    PngStream& in = state->stream;
    QIODevice* device = state->device;
    auto fromFile = [&](quint64 wanted) {
        const qint64 n = qint64(qMin<quint64>(wanted, quint64(length)));
        if (device->read(reinterpret_cast<char*>(data), n) != n)
            png_error(png, fileEndsEarly);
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
                png_error(png, fileEndsEarly);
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
                png_error(png, fileEndsEarly);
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

// Where a thumbnail finds the samples in the rows as the file stores them: 8 or 16 bits of
// grey or RGB, with alpha or without, and no transparent colour.  Other pictures (a colour
// table, fewer bits, a transparent colour) are converted by libpng first (bytesPerPixel 0).
KpRowTarget::Samples pngSamples(const PngState* s)
{
    const int depth = png_get_bit_depth(s->png, s->info);
    const int colour = png_get_color_type(s->png, s->info);
    if ((depth != 8 && depth != 16) || png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0)
        return KpRowTarget::Samples{ 0, 0, 0, 0, -1 };
    // Samples of 16 bits lie more significant byte first: their offsets are those of that byte.
    const int b = depth / 8;
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
        return KpRowTarget::Samples{ b, 0, 0, 0, -1 };
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return KpRowTarget::Samples{ 2 * b, 0, 0, 0, b };
    case PNG_COLOR_TYPE_RGB:
        return KpRowTarget::Samples{ 3 * b, 0, b, 2 * b, -1 };
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return KpRowTarget::Samples{ 4 * b, 0, b, 2 * b, 3 * b };
    default:
        return KpRowTarget::Samples{ 0, 0, 0, 0, -1 };
    }
}

// The rows as the file stores them (samples: see pngSamples), for a thumbnail.
bool pngStartStored(PngState* s, const KpRowTarget::Samples& samples)
{
    if (setjmp(s->jump))
        return false;
    png_read_update_info(s->png, s->info);
    return png_get_rowbytes(s->png, s->info) == size_t(s->width) * size_t(samples.bytesPerPixel);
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

// The rows into the target: every pass into the whole picture, or the rows of a thumbnail,
// converted to 32-bit pixels or as the file stores them (samples.bytesPerPixel above 0).
bool pngRows(PngState* s, KpRowTarget* target, png_bytep row, const KpRowTarget::Samples& samples)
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
                const int y = int(PNG_ROW_FROM_PASS_ROW(png_uint_32(r), pass));
                if (samples.bytesPerPixel > 0)
                    target->putSamples(y, row, samples, firstColumn, columns, columnStep);
                else
                    target->putRow(y, pixels, firstColumn, columns, columnStep);
            }
        }
        return true;
    }
    for (int y = 0; y < height; ++y) {
        png_read_row(s->png, row, nullptr);
        if (samples.bytesPerPixel > 0)
            target->putSamples(y, row, samples, 0, width, 1);
        else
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

} // namespace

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
    if (!s->png || !s->info)
        return Result::Broken;
    if (!pngInfo(s, ihdr)) {
        // A file that ends after its header but before the picture's data (or inside the
        // chunks between them) is a cut picture of that size, every pixel of it missing; any
        // other fault there is damage.
        if (std::strcmp(s->message, fileEndsEarly) != 0)
            return Result::Broken;
        if (header) {
            header->size = size;
            return Result::Read;
        }
        KpRowTarget missing(size, box, opaqueBlack, false);
        if (!missing.isValid())
            return Result::Broken;
        noteCut(path, "the file ends before the picture's data");
        *image = missing.take();
        return Result::Cut;
    }
    if (header) {
        header->size = size;
        header->alpha = s->alpha;
        return Result::Read;
    }
    const bool whole = !box.isValid() || box.isEmpty();
    // A thumbnail sums the samples as the file stores them where it can: no row is converted.
    const KpRowTarget::Samples samples = whole ? KpRowTarget::Samples{ 0, 0, 0, 0, -1 } : pngSamples(s);
    if (samples.bytesPerPixel > 0 ? !pngStartStored(s, samples) : !pngStart(s, whole))
        return Result::Broken;
    KpRowTarget rows(size, box, opaqueBlack, s->alpha);
    if (!rows.isValid())
        return Result::Broken;
    std::vector<png_byte> row;
    if (rows.isThumbnail())
        row.assign(size_t(size.width()) * size_t(samples.bytesPerPixel > 0 ? samples.bytesPerPixel : 4), 0);
    const bool complete = pngRows(s, &rows, row.data(), samples);
    if (!complete)
        noteCut(path, s->message);
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

} // namespace KpRowReaders
