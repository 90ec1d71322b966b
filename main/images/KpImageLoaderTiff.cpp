#include "KpImageLoaderTiff.h"

#include "KpImageLoaderJPEG.h"
#include "KpImageSettings.h"
#include "KpOnDemandLibraries.h"
#include "KpRowTarget.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <algorithm>
#include <limits>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include <tiffio.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// What one tile read a row at a time holds besides its rows (the decoder's state, the file
// object around the tile): tiles side by side are read so only while all of them fit in a
// band (see readTallTiles).
const quint64 tileOverheadBytes = quint64(64) << 10;
// Pictures up to this size (decoded) are read whole for their thumbnail and scaled smoothly.
const quint64 smallPictureBytes = quint64(16) << 20;

void tiffMessage(const char* level, const char* module, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    qWarning().noquote() << QStringLiteral("KpImageLoaderTiff::load --- %1: %2 %3")
                                .arg(QLatin1String(level),
                                     QString::fromLocal8Bit(module ? module : ""),
                                     QString::fromLocal8Bit(buffer));
}

void tiffError(const char* module, const char* format, va_list args)
{
    tiffMessage("WARNING", module, format, args);
}

void tiffWarning(const char* module, const char* format, va_list args)
{
    tiffMessage("INFO", module, format, args);
}

// Closes the file; a buffer the file's bytes were read into (exactTileBuffer) is freed after it.
struct TiffCloser
{
    std::unique_ptr<unsigned char[]> rawBuffer;
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Has libtiff read the stored bytes of the tiles of an uncompressed picture into a buffer of
// exactly a tile's size, kept with the handle.  libtiff's RGBA interface takes an uncompressed
// tile only where the buffer it read the tile's bytes into is as large as the tile (libtiff 4.5
// compares the buffer's size, later versions the bytes read), and a buffer libtiff makes itself
// for a file it does not map is rounded up to whole kilobytes: a tile of 16 x 16 grey (256
// bytes) or 48 x 32 RGB would be refused as damaged.  The buffer costs what libtiff's own does,
// and only once a tile is read into it: it is neither cleared nor touched before (a tile read a
// few rows at a time, see TileAsStrip, never is).
void exactTileBuffer(TiffHandle& tif)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    const tmsize_t tileBytes = TIFFIsTiled(tif.get()) ? TIFFTileSize(tif.get()) : 0;
    if (compression != COMPRESSION_NONE || tileBytes <= 0)
        return;
    std::unique_ptr<unsigned char[]>& buffer = tif.get_deleter().rawBuffer;
    buffer.reset(new (std::nothrow) unsigned char[size_t(tileBytes)]);
    if (buffer && !TIFFReadBufferSetup(tif.get(), buffer.get(), tileBytes))
        buffer.reset();
}

// Whether the picture's orientation turns it by a quarter (the file's rows are the columns of
// the picture as it is seen): 5 to 8.
bool isTransposed(TIFF* tif)
{
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
}

// Opens the file and reads its size; null (with a warning when the picture is refused) when
// it cannot be read or would cost too much, for the thumbnail as for the full load.  Called
// with the mutex held.
TiffHandle openPicture(const QString& path, uint32_t& width, uint32_t& height)
{
    static const bool handlersSet = [] {
        TIFFSetErrorHandler(tiffError);
        TIFFSetWarningHandler(tiffWarning);
        return true;
    }();
    Q_UNUSED(handlersSet);

    // Read with the file's own reads ("m": not mapped): a mapping makes every page of the file
    // that was read part of the program's resident memory (the whole file, of gigabytes, for a
    // thumbnail), and libtiff decodes its tiles and strips from one more slowly than from its
    // own buffer.
    TiffHandle tif(TIFFOpen(QFile::encodeName(path).constData(), "rm"));
    if (!tif)
        return nullptr;
    width = 0;
    height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    const quint64 pixels = quint64(width) * quint64(height);
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    const quint64 dataBytes = (pixels * qMax<quint64>(bitsPerSample, 1)
                               * qMax<quint64>(samplesPerPixel, 1) + 7) / 8;
    const quint64 fileBytes = quint64(qMax<qint64>(QFileInfo(path).size(), 1));
    // A tile is decoded as a whole wherever it is not read a row at a time; one beyond the
    // budget is refused.
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    if (TIFFIsTiled(tif.get())) {
        TIFFGetField(tif.get(), TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &tileLength);
    }
    const quint64 tileBytes = quint64(tileWidth) * quint64(tileLength) * 4;
    // A row is the least that is decoded at once: the file's row as it is stored (one plane's
    // when the planes lie apart), the row of 32-bit pixels made of it and a tile's row must
    // each fit in a band.
    uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    const quint64 sampleBits = quint64(qMax<uint16_t>(bitsPerSample, 1))
                               * (planar == PLANARCONFIG_SEPARATE ? 1 : qMax<uint16_t>(samplesPerPixel, 1));
    const quint64 rowBytes = qMax(quint64(width) * 4, (quint64(width) * sampleBits + 7) / 8);
    const quint64 tileRowBytes = qMax(quint64(tileWidth) * 4, (quint64(tileWidth) * sampleBits + 7) / 8);
    const bool damaged = width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu
                         || dataBytes / fileBytes > KpImageLoaderTiff::maxCompressionRatio;
    // The thumbnail is refused wherever the full load would be (a turned picture costs what
    // it costs upright: see readPicture).
    const bool oversized = !KpImageLoader::withinSizeRule(width, height, qMax(rowBytes, tileRowBytes))
                           || tileBytes > KpImageLoader::maxDecodeBytes();
    if (damaged || oversized) {
        qWarning().noquote()
            << QStringLiteral("KpImageLoaderTiff::load --- WARNING: refusing %1 x %2 pixels in %3")
                   .arg(width).arg(height).arg(path);
        if (!damaged)
            KpImageLoader::noteOversized(width, height);
        return nullptr;
    }
    exactTileBuffer(tif);
    return tif;
}

void appendProfile(TIFF* tif, QByteArray* icc)
{
    if (!icc || !KpImageSettings::useICC())
        return;
    uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &count, &data) && data && count > 0)
        icc->append(static_cast<const char*>(data), int(count));
}

// The 32-bit picture with its rows and columns swapped (the top left pixel stays), in blocks
// that stay in the cache.
QImage* transposed(const QImage& image)
{
    std::unique_ptr<QImage> out(new QImage(image.height(), image.width(), image.format()));
    if (out->isNull())
        return nullptr;
    const int block = 64;
    for (int y0 = 0; y0 < image.height(); y0 += block) {
        const int y1 = qMin(y0 + block, image.height());
        for (int x0 = 0; x0 < image.width(); x0 += block) {
            const int x1 = qMin(x0 + block, image.width());
            for (int y = y0; y < y1; ++y) {
                const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = x0; x < x1; ++x)
                    reinterpret_cast<QRgb*>(out->scanLine(x))[y] = from[x];
            }
        }
    }
    return out.release();
}

// The flips of an orientation that come before its quarter turn (see isTransposed): the rows
// mirrored left to right, the rows bottom up.
void orientationFlips(uint16_t orientation, bool& mirrored, bool& bottomUp)
{
    mirrored = orientation == ORIENTATION_TOPRIGHT || orientation == ORIENTATION_LEFTBOT
               || orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT;
    bottomUp = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_RIGHTBOT
               || orientation == ORIENTATION_BOTLEFT || orientation == ORIENTATION_RIGHTTOP;
}

// A TIFF file held in memory, read through libtiff's client interface.
struct MemoryFile
{
    std::vector<unsigned char> bytes;
    toff_t position = 0;
    // Bytes past the end the file says it has (the data of a tile read elsewhere); they read
    // as nothing.
    toff_t absent = 0;

    static tmsize_t read(thandle_t h, void* buffer, tmsize_t size)
    {
        auto* f = static_cast<MemoryFile*>(h);
        if (size <= 0 || f->position >= f->bytes.size())
            return 0;
        const tmsize_t n = tmsize_t(qMin<quint64>(quint64(size), f->bytes.size() - f->position));
        std::memcpy(buffer, f->bytes.data() + f->position, size_t(n));
        f->position += toff_t(n);
        return n;
    }
    static tmsize_t write(thandle_t, void*, tmsize_t) { return 0; }
    static toff_t seek(thandle_t h, toff_t offset, int whence)
    {
        auto* f = static_cast<MemoryFile*>(h);
        if (whence == SEEK_CUR)
            offset += f->position;
        else if (whence == SEEK_END)
            offset += f->bytes.size();
        f->position = offset;
        return offset;
    }
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h)
    {
        auto* f = static_cast<MemoryFile*>(h);
        return toff_t(f->bytes.size()) + f->absent;
    }
    static int map(thandle_t, void**, toff_t*) { return 0; }
    static void unmap(thandle_t, void*, toff_t) {}
};

// Entries of a TIFF directory, written in tag order, in the byte order of the file they come
// from (libtiff takes the samples of a file in its byte order: 16-bit samples, and a predictor
// over them, are read right only so).
class DirectoryWriter
{
public:
    explicit DirectoryWriter(bool bigEndian = false) : myBigEndian(bigEndian) {}

    void shorts(uint16_t tag, const std::vector<uint16_t>& values)
    {
        QByteArray data;
        for (uint16_t v : values)
            put(data, v, 2);
        add(tag, 3, uint32_t(values.size()), data);
    }
    void longs(uint16_t tag, const std::vector<uint32_t>& values)
    {
        QByteArray data;
        for (uint32_t v : values)
            put(data, v, 4);
        add(tag, 4, uint32_t(values.size()), data);
    }
    void rationals(uint16_t tag, const float* values, int count)
    {
        std::vector<uint32_t> parts;
        for (int i = 0; i < count; ++i) {
            const double v = qBound(0.0, double(values[i]), 4.0e3);
            parts.push_back(uint32_t(v * 1.0e6 + 0.5));
            parts.push_back(1000000u);
        }
        QByteArray data;
        for (uint32_t v : parts)
            put(data, v, 4);
        add(tag, 5, uint32_t(count), data);
    }
    void bytes(uint16_t tag, const void* data, uint32_t count)
    {
        add(tag, 7, count, QByteArray(static_cast<const char*>(data), int(count)));
    }

    // The file: header, directory, the values that do not fit an entry, then the data
    // pieces; the entries named in offsetTag get the offsets of the pieces.
    std::vector<unsigned char> file(uint16_t offsetTag, const std::vector<QByteArray>& pieces) const
    {
        std::sort(myEntries.begin(), myEntries.end(),
                  [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
        const quint64 directoryEnd = 8 + 2 + quint64(myEntries.size()) * 12 + 4;
        quint64 extra = directoryEnd;
        for (const Entry& e : myEntries)
            if (e.data.size() > 4)
                extra += quint64(e.data.size() + (e.data.size() & 1));
        std::vector<uint32_t> offsets;
        quint64 at = extra;
        for (const QByteArray& piece : pieces) {
            offsets.push_back(uint32_t(at));
            at += quint64(piece.size());
        }
        QByteArray out(myBigEndian ? "MM" : "II");
        put(out, 42, 2);
        put(out, 8, 4);
        put(out, uint32_t(myEntries.size()), 2);
        QByteArray values;
        for (const Entry& e : myEntries) {
            QByteArray data = e.data;
            if (e.tag == offsetTag) {
                data.clear();
                for (uint32_t o : offsets)
                    put(data, o, 4);
            }
            put(out, e.tag, 2);
            put(out, e.type, 2);
            put(out, e.count, 4);
            if (data.size() <= 4) {
                out.append(data);
                out.append(QByteArray(4 - data.size(), '\0'));
            } else {
                put(out, uint32_t(directoryEnd + quint64(values.size())), 4);
                values.append(data);
                if (data.size() & 1)
                    values.append('\0');
            }
        }
        put(out, 0, 4);
        out.append(values);
        std::vector<unsigned char> result(out.begin(), out.end());
        for (const QByteArray& piece : pieces)
            result.insert(result.end(), piece.begin(), piece.end());
        return result;
    }

private:
    struct Entry
    {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        QByteArray data;
    };
    // A number of that many bytes in the file's byte order.
    void put(QByteArray& out, uint32_t v, int bytes) const
    {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * (myBigEndian ? bytes - 1 - i : i))) & 0xff));
    }
    void add(uint16_t tag, uint16_t type, uint32_t count, const QByteArray& data)
    {
        myEntries.push_back(Entry{ tag, type, count, data });
    }
    bool myBigEndian;
    mutable std::vector<Entry> myEntries;
};

// How the words of libtiff's RGBA conversion carry a picture's transparency.  Pixels whose
// samples lie side by side: RGB comes with its colour multiplied by its alpha (libtiff
// multiplies unassociated alpha itself); grey of 8 bits keeps its colour as the file holds it;
// 16-bit grey, CMYK and colour-table pixels come without their alpha, which is then taken from
// the file's samples (a colour table's colours are taken as they are, associated or not: the
// table cannot be multiplied by each pixel's alpha).  Planes lying apart are converted as RGB with
// alpha whatever the colour model: their colour comes multiplied by their alpha.
struct AlphaRule
{
    bool alpha = false;
    bool premultiplied = false;
    int sampleBits = 0;      // bits of the alpha sample to take from the file; 0: libtiff's word
    int samples = 1;         // samples of a pixel
    int colours = 1;         // samples of the colour; the alpha is the one after them
};

AlphaRule alphaRuleOf(const TIFFRGBAImage& image)
{
    AlphaRule rule;
    rule.alpha = image.alpha == EXTRASAMPLE_ASSOCALPHA || image.alpha == EXTRASAMPLE_UNASSALPHA;
    if (!rule.alpha)
        return rule;
    if (!image.isContig) {
        rule.premultiplied = true;
        return rule;
    }
    const bool grey = image.photometric == PHOTOMETRIC_MINISBLACK || image.photometric == PHOTOMETRIC_MINISWHITE;
    const bool palette = image.photometric == PHOTOMETRIC_PALETTE;
    const bool inks = image.photometric == PHOTOMETRIC_SEPARATED;
    rule.premultiplied = grey || inks ? image.alpha == EXTRASAMPLE_ASSOCALPHA : !palette;
    // libtiff's conversion leaves out the alpha of 16-bit grey, of 8-bit grey with more samples
    // than grey and alpha, and of a colour table.
    if (((grey && (image.bitspersample == 16 || (image.bitspersample == 8 && image.samplesperpixel > 2)))
         || (palette && image.bitspersample == 8))
        && image.samplesperpixel >= 2) {
        rule.sampleBits = image.bitspersample;
        rule.samples = image.samplesperpixel;
    } else if (inks && image.bitspersample == 8 && image.samplesperpixel >= 5) {
        rule.sampleBits = 8;
        rule.samples = image.samplesperpixel;
        rule.colours = 4;
    }
    return rule;
}

// The alpha of count pixels from a contiguous row of the file's samples, where libtiff leaves
// it out (AlphaRule::sampleBits).
void takeAlphaFromSamples(const AlphaRule& rule, const unsigned char* samples, uint32_t* words, uint32_t count)
{
    if (!rule.alpha || rule.sampleBits == 0)
        return;
    for (uint32_t x = 0; x < count; ++x) {
        uint32_t a = 0;
        if (rule.sampleBits == 16) {
            const uint32_t v = reinterpret_cast<const uint16_t*>(samples)[size_t(x) * rule.samples + size_t(rule.colours)];
            a = (v * 255 + 32767) / 65535;
        } else {
            a = samples[size_t(x) * rule.samples + size_t(rule.colours)];
        }
        words[x] = (words[x] & 0x00ffffffu) | (a << 24);
    }
}

// Colour beside unassociated alpha (RGB and alpha of 8 or 16 bits side by side), as the file
// stores it: libtiff's own routines multiply it by alpha in 8 bits, and dividing that again is
// a level off for some pairs of colour and alpha, which then shows on white.  Words as
// libtiff's: red in the lowest byte, alpha in the highest.
void putUnassociated8(TIFFRGBAImage* image, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h,
                      int32_t fromSkew, int32_t toSkew, unsigned char* from)
{
    const int samples = image->samplesperpixel;
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t x = 0; x < w; ++x, from += samples)
            *to++ = uint32_t(from[0]) | (uint32_t(from[1]) << 8) | (uint32_t(from[2]) << 16) | (uint32_t(from[3]) << 24);
        to += toSkew;
        from += qint64(fromSkew) * samples;
    }
}

void putUnassociated16(TIFFRGBAImage* image, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h,
                       int32_t fromSkew, int32_t toSkew, unsigned char* bytes)
{
    const int samples = image->samplesperpixel;
    const uint16_t* from = reinterpret_cast<const uint16_t*>(bytes);
    auto eight = [](uint32_t v) { return (v * 255 + 32767) / 65535; };
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t x = 0; x < w; ++x, from += samples)
            *to++ = eight(from[0]) | (eight(from[1]) << 8) | (eight(from[2]) << 16) | (eight(from[3]) << 24);
        to += toSkew;
        from += qint64(fromSkew) * samples;
    }
}

// The same of planes lying apart.
template <typename Sample, typename Eight>
void putUnassociatedPlanes(uint32_t* to, uint32_t w, uint32_t h, int32_t fromSkew, int32_t toSkew,
                           const Sample* r, const Sample* g, const Sample* b, const Sample* a, Eight eight)
{
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t x = 0; x < w; ++x)
            *to++ = eight(*r++) | (eight(*g++) << 8) | (eight(*b++) << 16) | (eight(*a++) << 24);
        to += toSkew;
        r += fromSkew;
        g += fromSkew;
        b += fromSkew;
        a += fromSkew;
    }
}

void putUnassociatedPlanes8(TIFFRGBAImage*, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromSkew,
                            int32_t toSkew, unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a)
{
    putUnassociatedPlanes(to, w, h, fromSkew, toSkew, r, g, b, a, [](uint32_t v) { return v; });
}

void putUnassociatedPlanes16(TIFFRGBAImage*, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h, int32_t fromSkew,
                             int32_t toSkew, unsigned char* r8, unsigned char* g8, unsigned char* b8, unsigned char* a8)
{
    putUnassociatedPlanes(to, w, h, fromSkew, toSkew, reinterpret_cast<const uint16_t*>(r8),
                          reinterpret_cast<const uint16_t*>(g8), reinterpret_cast<const uint16_t*>(b8),
                          reinterpret_cast<const uint16_t*>(a8),
                          [](uint32_t v) { return (v * 255 + 32767) / 65535; });
}

// Has libtiff's conversion (just begun) hand over unassociated colour and alpha as they are,
// where the layout allows it; the rule then says the colour is not multiplied.
void keepUnassociatedColour(TIFFRGBAImage& image, AlphaRule& rule)
{
    if (rule.alpha && image.alpha == EXTRASAMPLE_UNASSALPHA && !image.isContig && image.put.separate
        && image.photometric == PHOTOMETRIC_RGB && image.samplesperpixel >= 4
        && (image.bitspersample == 8 || image.bitspersample == 16)) {
        image.put.separate = image.bitspersample == 8 ? putUnassociatedPlanes8 : putUnassociatedPlanes16;
        rule.premultiplied = false;
        return;
    }
    if (!rule.alpha || image.alpha != EXTRASAMPLE_UNASSALPHA || !image.isContig || !image.put.contig
        || image.photometric != PHOTOMETRIC_RGB || image.samplesperpixel < 4
        || (image.bitspersample != 8 && image.bitspersample != 16))
        return;
    image.put.contig = image.bitspersample == 8 ? putUnassociated8 : putUnassociated16;
    rule.premultiplied = false;
}

#if defined(__GNUC__) && defined(__x86_64__)
// A colour table of 256 colours (libtiff's words, red in the lowest byte) as three tables of
// bytes, red, green and blue, for the look-up of 64 pixels at a time; kept for the next rows
// as long as their table is the same.
struct TableBytes
{
    uint32_t colours[256] = {};
    alignas(64) uint8_t channel[3][256] = {};
    bool made = false;

    void takeFrom(const uint32_t* table)
    {
        if (made && std::memcmp(colours, table, sizeof(colours)) == 0)
            return;
        std::memcpy(colours, table, sizeof(colours));
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                channel[c][i] = uint8_t(colours[i] >> (8 * c));
        made = true;
    }
};

// Where the bytes of 64 pixels are taken from by the byte and word shuffles of
// tableWithAlpha64.
struct TableShuffles
{
    alignas(64) uint8_t index[64] = {};      // the first sample of each of 64 pixels of two
    alignas(64) uint8_t alpha[64] = {};      // the second
    alignas(64) uint8_t pairsLow[64] = {};   // two channels of pixels 0 to 31 side by side
    alignas(64) uint8_t pairsHigh[64] = {};  // of pixels 32 to 63
    alignas(64) uint16_t wordsLow[32] = {};  // two pairs of pixels 0 to 15 side by side
    alignas(64) uint16_t wordsHigh[32] = {}; // of pixels 16 to 31

    TableShuffles()
    {
        for (int i = 0; i < 64; ++i) {
            index[i] = uint8_t(2 * i);
            alpha[i] = uint8_t(2 * i + 1);
            pairsLow[i] = uint8_t(i / 2 + (i % 2 ? 64 : 0));
            pairsHigh[i] = uint8_t(32 + i / 2 + (i % 2 ? 64 : 0));
        }
        for (int i = 0; i < 32; ++i) {
            wordsLow[i] = uint16_t(i / 2 + (i % 2 ? 32 : 0));
            wordsHigh[i] = uint16_t(16 + i / 2 + (i % 2 ? 32 : 0));
        }
    }
};

// The pixels of an 8-bit index beside an 8-bit alpha (two samples a pixel), 64 at a time, as
// libtiff's words: the table's colour with the sample's alpha, the same words as the plain loop
// makes.  Returns the pixels done (a multiple of 64; the rest are left to the caller).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint32_t tableWithAlpha64(const uint8_t* from, uint32_t w,
                                                                                 uint32_t* to, const TableBytes& t)
{
    static const TableShuffles shuffles;
    const __m512i index = _mm512_load_si512(shuffles.index);
    const __m512i alpha = _mm512_load_si512(shuffles.alpha);
    const __m512i pairsLow = _mm512_load_si512(shuffles.pairsLow);
    const __m512i pairsHigh = _mm512_load_si512(shuffles.pairsHigh);
    const __m512i wordsLow = _mm512_load_si512(shuffles.wordsLow);
    const __m512i wordsHigh = _mm512_load_si512(shuffles.wordsHigh);
    __m512i table[3][4];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q)
            table[c][q] = _mm512_load_si512(t.channel[c] + 64 * q);
    uint32_t x = 0;
    for (; x + 64 <= w; x += 64, from += 128, to += 64) {
        const __m512i v0 = _mm512_loadu_si512(from);
        const __m512i v1 = _mm512_loadu_si512(from + 64);
        const __m512i i = _mm512_permutex2var_epi8(v0, index, v1);
        const __m512i a = _mm512_permutex2var_epi8(v0, alpha, v1);
        // The low seven bits pick one of 128 entries of two registers, the highest bit which
        // half of the table.
        const __mmask64 upper = _mm512_movepi8_mask(i);
        __m512i colour[3];
        for (int c = 0; c < 3; ++c)
            colour[c] = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(table[c][0], i, table[c][1]),
                                               _mm512_permutex2var_epi8(table[c][2], i, table[c][3]));
        const __m512i redGreenLow = _mm512_permutex2var_epi8(colour[0], pairsLow, colour[1]);
        const __m512i redGreenHigh = _mm512_permutex2var_epi8(colour[0], pairsHigh, colour[1]);
        const __m512i blueAlphaLow = _mm512_permutex2var_epi8(colour[2], pairsLow, a);
        const __m512i blueAlphaHigh = _mm512_permutex2var_epi8(colour[2], pairsHigh, a);
        _mm512_storeu_si512(to, _mm512_permutex2var_epi16(redGreenLow, wordsLow, blueAlphaLow));
        _mm512_storeu_si512(to + 16, _mm512_permutex2var_epi16(redGreenLow, wordsHigh, blueAlphaLow));
        _mm512_storeu_si512(to + 32, _mm512_permutex2var_epi16(redGreenHigh, wordsLow, blueAlphaHigh));
        _mm512_storeu_si512(to + 48, _mm512_permutex2var_epi16(redGreenHigh, wordsHigh, blueAlphaHigh));
    }
    return x;
}
#endif

// An index of 8 bits into a colour table beside alpha (its first extra sample), made into
// libtiff's words in one pass: the table's colour with the sample's alpha.
void putTableWithAlpha8(TIFFRGBAImage* image, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h,
                        int32_t fromSkew, int32_t toSkew, unsigned char* from)
{
    const int samples = image->samplesperpixel;
    uint32_t* const* map = image->PALmap;
#if defined(__GNUC__) && defined(__x86_64__)
    // Index and alpha alone, where libtiff's table of 8 bits lies in one piece (as it makes it):
    // 64 pixels at a time by the processor's byte shuffles, where it has them.
    static const bool shuffles = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                                 && __builtin_cpu_supports("avx512vbmi");
    if (shuffles && samples == 2 && w >= 64 && map[255] == map[0] + 255) {
        thread_local TableBytes bytes;
        bytes.takeFrom(map[0]);
        for (uint32_t i = 0; i < h; ++i) {
            const uint32_t done = tableWithAlpha64(from, w, to, bytes);
            from += size_t(done) * 2;
            to += done;
            for (uint32_t x = done; x < w; ++x, from += 2)
                *to++ = (bytes.colours[from[0]] & 0x00ffffffu) | (uint32_t(from[1]) << 24);
            to += toSkew;
            from += qint64(fromSkew) * samples;
        }
        return;
    }
#endif
    // The table's colours side by side, where the pixels are many enough to pay for it: one
    // look-up a pixel instead of two.
    uint32_t colours[256];
    const bool flat = quint64(w) * h >= 1024;
    if (flat)
        for (int i = 0; i < 256; ++i)
            colours[i] = map[i][0] & 0x00ffffffu;
    for (uint32_t i = 0; i < h; ++i) {
        if (flat) {
            for (uint32_t x = 0; x < w; ++x, from += samples)
                *to++ = colours[from[0]] | (uint32_t(from[1]) << 24);
        } else {
            for (uint32_t x = 0; x < w; ++x, from += samples)
                *to++ = (map[from[0]][0] & 0x00ffffffu) | (uint32_t(from[1]) << 24);
        }
        to += toSkew;
        from += qint64(fromSkew) * samples;
    }
}

// Has libtiff's conversion (just begun) hand over a colour table's colour with the alpha of the
// pixel's samples at once, where the layout allows it; the rule then takes no alpha from them.
void keepTableAlpha(TIFFRGBAImage& image, AlphaRule& rule)
{
    if (!rule.alpha || rule.sampleBits != 8 || rule.colours != 1 || !image.isContig || !image.put.contig
        || image.photometric != PHOTOMETRIC_PALETTE || image.bitspersample != 8 || image.samplesperpixel < 2
        || !image.PALmap)
        return;
    image.put.contig = putTableWithAlpha8;
    rule.sampleBits = 0;
}

// CMYK inks of 8 bits beside alpha (the first extra sample), made into libtiff's words in one
// pass: the colour as libtiff's own routine makes it (what of white the ink and black leave),
// with the sample's alpha.
void putInksWithAlpha8(TIFFRGBAImage* image, uint32_t* to, uint32_t, uint32_t, uint32_t w, uint32_t h,
                       int32_t fromSkew, int32_t toSkew, unsigned char* from)
{
    const int samples = image->samplesperpixel;
    for (uint32_t i = 0; i < h; ++i) {
        for (uint32_t x = 0; x < w; ++x, from += samples) {
            const uint32_t k = 255u - from[3];
            *to++ = (k * (255u - from[0])) / 255u | ((k * (255u - from[1])) / 255u) << 8
                    | ((k * (255u - from[2])) / 255u) << 16 | uint32_t(from[4]) << 24;
        }
        to += toSkew;
        from += qint64(fromSkew) * samples;
    }
}

// Has libtiff's conversion (just begun) hand over the colour of CMYK inks with the alpha of the
// pixel's samples at once, where it converts the inks by its own routine (no table of levels);
// the rule then takes no alpha from the samples.
void keepInksAlpha(TIFFRGBAImage& image, AlphaRule& rule)
{
    if (!rule.alpha || rule.sampleBits != 8 || rule.colours != 4 || !image.isContig || !image.put.contig
        || image.photometric != PHOTOMETRIC_SEPARATED || image.bitspersample != 8 || image.samplesperpixel < 5
        || image.Map)
        return;
    image.put.contig = putInksWithAlpha8;
    rule.sampleBits = 0;
}

// The width and length of the tiles, or of the strips (the picture's width, at least one row
// and at most the picture's height), that a picture of width x height is stored in.
void cellShape(TIFF* tif, uint32_t width, uint32_t height, uint32_t* cellWidth, uint32_t* cellLength)
{
    *cellWidth = width;
    *cellLength = height;
    if (TIFFIsTiled(tif)) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, cellWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, cellLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, cellLength);
        *cellLength = qBound<uint32_t>(1, *cellLength, height);
    }
}

// One tile of a tiled picture, read scan line by scan line: its compressed data is given to
// libtiff as the one strip of a small picture in memory with the tile's size and the file's
// coding, so a tall tile is decoded once, a row at a time; an uncompressed one is read from the
// file a few rows at a time, and never held whole.
class TileAsStrip
{
public:
    TileAsStrip() = default;
    ~TileAsStrip()
    {
        if (myStarted)
            TIFFRGBAImageEnd(&myImage);
        if (myTif)
            TIFFClose(myTif);
    }
    TileAsStrip(const TileAsStrip&) = delete;
    TileAsStrip& operator=(const TileAsStrip&) = delete;

    bool open(TIFF* source, uint32_t tile, uint32_t tileWidth, uint32_t tileLength)
    {
        uint16_t samples = 1;
        uint16_t bits = 1;
        uint16_t compression = COMPRESSION_NONE;
        uint16_t photometric = PHOTOMETRIC_MINISWHITE;
        uint16_t fillOrder = FILLORDER_MSB2LSB;
        uint16_t sampleFormat = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(source, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(source, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(source, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(source, TIFFTAG_FILLORDER, &fillOrder);
        TIFFGetFieldDefaulted(source, TIFFTAG_SAMPLEFORMAT, &sampleFormat);

        // The tile's bytes as the file gives their offset and count: never outside the file.
        const uint64_t rawBytes = TIFFGetStrileByteCount(source, tile);
        const uint64_t rawOffset = TIFFGetStrileOffset(source, tile);
        const uint64_t fileBytes = TIFFGetSizeProc(source)(TIFFClientdata(source));
        if (rawBytes == 0 || rawBytes > fileBytes || rawOffset > fileBytes - rawBytes
            || rawBytes > uint64_t(0x7fffffff))
            return false;
        // Samples stored as they are (bytes in the order they are read in, no bits to turn
        // round) are read from the file a few rows at a time where they are needed: a tile of
        // a gigabyte costs no more than its rows being read.  Others are given to libtiff whole.
        const bool swapped = TIFFIsByteSwapped(source) != 0;
        myRowBytes = TIFFTileRowSize(source);
        myDirect = compression == COMPRESSION_NONE && fillOrder == FILLORDER_MSB2LSB && myRowBytes > 0
                   && (!swapped || bits == 8 || bits == 16 || bits == 32 || bits == 64);
        QByteArray raw;
        if (myDirect) {
            mySource = source;
            myOffset = rawOffset;
            // Rows the stored bytes do not hold whole cannot be read.
            myRows = uint32_t(qMin<uint64_t>(rawBytes / uint64_t(myRowBytes), tileLength));
            mySwapBits = swapped && bits > 8 ? bits : 0;
        } else {
            raw = QByteArray(int(rawBytes), Qt::Uninitialized);
            if (TIFFReadRawTile(source, tile, raw.data(), tmsize_t(rawBytes)) != tmsize_t(rawBytes))
                return false;
        }

        DirectoryWriter dir(TIFFIsBigEndian(source) != 0);
        dir.longs(TIFFTAG_IMAGEWIDTH, { tileWidth });
        dir.longs(TIFFTAG_IMAGELENGTH, { tileLength });
        dir.shorts(TIFFTAG_BITSPERSAMPLE, std::vector<uint16_t>(samples, bits));
        dir.shorts(TIFFTAG_COMPRESSION, { compression });
        dir.shorts(TIFFTAG_PHOTOMETRIC, { photometric });
        dir.shorts(TIFFTAG_FILLORDER, { fillOrder });
        dir.longs(TIFFTAG_STRIPOFFSETS, { 0 });
        dir.shorts(TIFFTAG_SAMPLESPERPIXEL, { samples });
        dir.longs(TIFFTAG_ROWSPERSTRIP, { tileLength });
        dir.longs(TIFFTAG_STRIPBYTECOUNTS, { uint32_t(rawBytes) });
        dir.shorts(TIFFTAG_PLANARCONFIG, { PLANARCONFIG_CONTIG });
        dir.shorts(TIFFTAG_SAMPLEFORMAT, std::vector<uint16_t>(samples, sampleFormat));
        uint16_t predictor = 0;
        if (TIFFGetField(source, TIFFTAG_PREDICTOR, &predictor) && predictor > 1)
            dir.shorts(TIFFTAG_PREDICTOR, { predictor });
        // A fax coding's options (two-dimensional rows, rows ending on a byte) say how its
        // rows are coded: without them a tile would be read as one-dimensional rows.
        uint32_t faxOptions = 0;
        if (compression == COMPRESSION_CCITTFAX3 && TIFFGetField(source, TIFFTAG_GROUP3OPTIONS, &faxOptions))
            dir.longs(TIFFTAG_GROUP3OPTIONS, { faxOptions });
        if (compression == COMPRESSION_CCITTFAX4 && TIFFGetField(source, TIFFTAG_GROUP4OPTIONS, &faxOptions))
            dir.longs(TIFFTAG_GROUP4OPTIONS, { faxOptions });
        uint16_t* red = nullptr;
        uint16_t* green = nullptr;
        uint16_t* blue = nullptr;
        if (photometric == PHOTOMETRIC_PALETTE && bits <= 16
            && TIFFGetField(source, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            const size_t n = size_t(1) << bits;
            std::vector<uint16_t> map(red, red + n);
            map.insert(map.end(), green, green + n);
            map.insert(map.end(), blue, blue + n);
            dir.shorts(TIFFTAG_COLORMAP, map);
        }
        uint16_t extraCount = 0;
        uint16_t* extra = nullptr;
        if (TIFFGetField(source, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0)
            dir.shorts(TIFFTAG_EXTRASAMPLES, std::vector<uint16_t>(extra, extra + extraCount));
        uint32_t tablesBytes = 0;
        void* tables = nullptr;
        if (compression == COMPRESSION_JPEG
            && TIFFGetField(source, TIFFTAG_JPEGTABLES, &tablesBytes, &tables) && tables && tablesBytes > 0)
            dir.bytes(TIFFTAG_JPEGTABLES, tables, tablesBytes);
        if (photometric == PHOTOMETRIC_YCBCR) {
            uint16_t sub[2] = { 2, 2 };
            TIFFGetFieldDefaulted(source, TIFFTAG_YCBCRSUBSAMPLING, &sub[0], &sub[1]);
            dir.shorts(TIFFTAG_YCBCRSUBSAMPLING, { sub[0], sub[1] });
            uint16_t positioning = YCBCRPOSITION_CENTERED;
            TIFFGetFieldDefaulted(source, TIFFTAG_YCBCRPOSITIONING, &positioning);
            dir.shorts(TIFFTAG_YCBCRPOSITIONING, { positioning });
            float* coefficients = nullptr;
            if (TIFFGetField(source, TIFFTAG_YCBCRCOEFFICIENTS, &coefficients) && coefficients)
                dir.rationals(TIFFTAG_YCBCRCOEFFICIENTS, coefficients, 3);
        }
        float* blackWhite = nullptr;
        if (TIFFGetField(source, TIFFTAG_REFERENCEBLACKWHITE, &blackWhite) && blackWhite)
            dir.rationals(TIFFTAG_REFERENCEBLACKWHITE, blackWhite, 6);

        myFile.bytes = dir.file(TIFFTAG_STRIPOFFSETS, { raw });
        myFile.absent = myDirect ? toff_t(rawBytes) : 0;
        raw = QByteArray();
        myTif = TIFFClientOpen("tile", "rm", &myFile, MemoryFile::read, MemoryFile::write,
                               MemoryFile::seek, MemoryFile::close, MemoryFile::size,
                               MemoryFile::map, MemoryFile::unmap);
        if (!myTif)
            return false;
        char message[1024] = {};
        if (!TIFFRGBAImageOK(myTif, message) || !TIFFRGBAImageBegin(&myImage, myTif, 0, message))
            return false;
        myStarted = true;
        if (!myImage.isContig || !myImage.put.contig || myImage.photometric == PHOTOMETRIC_YCBCR)
            return false;
        const tmsize_t lineSize = TIFFScanlineSize(myTif);
        if (lineSize <= 0)
            return false;
        myLine.assign(size_t(lineSize), 0);
        myAlpha = alphaRuleOf(myImage);
        keepUnassociatedColour(myImage, myAlpha);
        keepTableAlpha(myImage, myAlpha);
        keepInksAlpha(myImage, myAlpha);
        return true;
    }

    // Decodes the tile's next row (rows come in order); puts its first `width` pixels as
    // libtiff's RGBA words (with the alpha of the file's samples, see AlphaRule) when `out` is
    // given.  False when the row cannot be read.
    bool next(uint32_t row, uint32_t* out, uint32_t width)
    {
        if (!nextInto(row, myLine.data()))
            return false;
        if (out) {
            myImage.put.contig(&myImage, out, 0, 0, width, 1, 0, 0, myLine.data());
            takeAlphaFromSamples(myAlpha, myLine.data(), out, width);
        }
        return true;
    }

    // Decodes the tile's next row (rows come in order) into `to`, as the file stores it (a
    // scan line's bytes).  False when the row cannot be read.
    bool nextInto(uint32_t row, unsigned char* to)
    {
        if (!myDirect)
            return TIFFReadScanline(myTif, to, row, 0) >= 0;
        if (row >= myRows)
            return false;
        // Up to 256 KiB of rows are read from the file at once.
        const size_t rowBytes = size_t(myRowBytes);
        if (row < myChunkFirst || row >= myChunkFirst + myChunkRows) {
            const uint32_t rows = uint32_t(qBound<size_t>(1, (size_t(256) << 10) / rowBytes, myRows - row));
            myChunk.resize(size_t(rows) * rowBytes);
            thandle_t file = TIFFClientdata(mySource);
            const tmsize_t wanted = tmsize_t(myChunk.size());
            myChunkRows = 0;
            if (TIFFGetSeekProc(mySource)(file, toff_t(myOffset + uint64_t(row) * rowBytes), SEEK_SET)
                    != toff_t(myOffset + uint64_t(row) * rowBytes)
                || TIFFGetReadProc(mySource)(file, myChunk.data(), wanted) != wanted)
                return false;
            if (mySwapBits == 16)
                TIFFSwabArrayOfShort(reinterpret_cast<uint16_t*>(myChunk.data()), tmsize_t(myChunk.size() / 2));
            else if (mySwapBits == 32)
                TIFFSwabArrayOfLong(reinterpret_cast<uint32_t*>(myChunk.data()), tmsize_t(myChunk.size() / 4));
            else if (mySwapBits == 64)
                TIFFSwabArrayOfDouble(reinterpret_cast<double*>(myChunk.data()), tmsize_t(myChunk.size() / 8));
            myChunkFirst = row;
            myChunkRows = rows;
        }
        std::memcpy(to, myChunk.data() + size_t(row - myChunkFirst) * rowBytes, rowBytes);
        return true;
    }

    // The tile's row that next decoded last, as the file stores it.
    const unsigned char* line() const { return myLine.data(); }

private:
    MemoryFile myFile;
    TIFF* myTif = nullptr;
    TIFFRGBAImage myImage = {};
    bool myStarted = false;
    AlphaRule myAlpha;
    std::vector<unsigned char> myLine;
    // Rows read straight from the source file (see open).
    bool myDirect = false;
    TIFF* mySource = nullptr;
    uint64_t myOffset = 0;
    tmsize_t myRowBytes = 0;
    uint32_t myRows = 0;
    int mySwapBits = 0;
    std::vector<unsigned char> myChunk;
    uint32_t myChunkFirst = 0;
    uint32_t myChunkRows = 0;
};

// libtiff's conversion state, with what putTileRows needs beside it: libtiff hands a put routine
// the state it was given, and the state comes first.
struct RgbaState
{
    TIFFRGBAImage image = {};
    tileContigRoutine putRows = nullptr;   // libtiff's own routine
    tmsize_t tileRowBytes = 0;
};

// libtiff's routine for the pixels of a tile, called one row at a time.  Its routines for some
// layouts (grey with alpha, 16-bit grey) step from one row of a tile to the next by the unused
// pixels of a tile past the right edge of the picture as if they were bytes of one sample, which
// shifts the rows of the last column of tiles; called a row at a time, they take no such step:
// it is taken here, by the tile's row as the file stores it.
void putTileRows(TIFFRGBAImage* image, uint32_t* to, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                 int32_t, int32_t toSkew, unsigned char* from)
{
    const RgbaState* state = reinterpret_cast<const RgbaState*>(image);
    for (uint32_t i = 0; i < h; ++i) {
        state->putRows(image, to, x, y, w, 1, 0, 0, from);
        to += qint64(w) + toSkew;
        from += state->tileRowBytes;
    }
}

// The rows of a picture through libtiff's RGBA conversion, as RGB32 (ARGB32 with the file's
// alpha, see hasAlpha), mirrored and flipped as the file's orientation says.  A picture turned
// by a quarter (isTransposed) comes with its rows and columns still swapped: the caller
// transposes what it made of the rows.
// Rows go straight where the caller wants them: one row at a time for pictures in strips, one
// band of strips or tiles at a time otherwise, so the whole picture is never held twice.
class TiffRows
{
    // What a row that cannot be read becomes (a libtiff word).
    static constexpr uint32_t opaqueBlack = 0xff000000u;

public:
    // Where the row of the upright picture goes; null when it is not needed.
    using Target = std::function<QRgb*(int y)>;
    // Told after a row was written to its target.
    using Done = std::function<void(int y, const QRgb* row)>;

    TiffRows(TIFF* tif, uint32_t width, uint32_t height)
        : myTif(tif), myWidth(width), myHeight(height), myImage(myState.image)
    {
    }
    ~TiffRows()
    {
        if (myStarted)
            TIFFRGBAImageEnd(&myImage);
    }
    TiffRows(const TiffRows&) = delete;
    TiffRows& operator=(const TiffRows&) = delete;

    // Prepares the conversion (read does it too); false when libtiff does not read the file.
    bool begin()
    {
        if (myStarted)
            return true;
        char message[1024] = {};
        if (!TIFFRGBAImageOK(myTif, message) || !TIFFRGBAImageBegin(&myImage, myTif, 0, message)) {
            if (message[0])
                qWarning().noquote() << QStringLiteral("KpImageLoaderTiff::load --- WARNING: %1")
                                            .arg(QString::fromLocal8Bit(message));
            return false;
        }
        myStarted = true;
        // libtiff only flips (it reads the orientations that turn a quarter as mirrors), so
        // it is asked for the rows as they lie in the file and the flips are done here; a
        // quarter turn is left to the caller, which transposes the rows (see isTransposed).
        myImage.req_orientation = myImage.orientation;
        orientationFlips(myImage.orientation, myMirrored, myBottomUp);
        myAlpha = alphaRuleOf(myImage);
        keepUnassociatedColour(myImage, myAlpha);
        keepTableAlpha(myImage, myAlpha);
        keepInksAlpha(myImage, myAlpha);
        // Tiles side by side are put a row at a time (see putTileRows); subsampled colour comes
        // in blocks of rows and steps by its blocks itself.
        if (TIFFIsTiled(myTif) && myImage.isContig && myImage.put.contig
            && myImage.photometric != PHOTOMETRIC_YCBCR && TIFFTileRowSize(myTif) > 0) {
            static_assert(std::is_standard_layout<RgbaState>::value, "the state must come first");
            myState.putRows = myImage.put.contig;
            myState.tileRowBytes = TIFFTileRowSize(myTif);
            myImage.put.contig = putTileRows;
        }
        return true;
    }

    // Whether the rows come as ARGB32 with the file's alpha (after begin).
    bool hasAlpha() const { return myAlpha.alpha; }
    // What libtiff makes of the file's extra samples (after begin): EXTRASAMPLE_ASSOCALPHA or
    // EXTRASAMPLE_UNASSALPHA for alpha, else 0.
    int alphaKind() const { return myAlpha.alpha ? int(myImage.alpha) : 0; }

    bool read(const Target& target, const Done& done)
    {
        if (!begin())
            return false;
        const bool rowByRow = !TIFFIsTiled(myTif) && myImage.isContig && myImage.put.contig
                              && myImage.photometric != PHOTOMETRIC_YCBCR;
        if (rowByRow)
            return readRows(target, done);
        // Tiles taller than a band would be decoded again for every band that crosses them:
        // they are read a row at a time instead, each tile once, as long as the tiles side by
        // side fit in a band with what each of them holds while it is read; more of them (a
        // picture millions of pixels wide in narrow tiles) go through the bands, each tile
        // decoded again for every band that crosses it.
        uint32_t tileWidth = 0;
        uint32_t tileLength = 0;
        if (TIFFIsTiled(myTif)) {
            TIFFGetField(myTif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(myTif, TIFFTAG_TILELENGTH, &tileLength);
        }
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(myTif, TIFFTAG_COMPRESSION, &compression);
        const quint64 across = tileWidth > 0 ? (quint64(myWidth) + tileWidth - 1) / tileWidth : 0;
        const tmsize_t tileLineBytes = tileWidth > 0 ? TIFFTileRowSize(myTif) : 0;
        const bool tilesFit = tileLineBytes > 0
                              && across * (tileOverheadBytes + quint64(tileLineBytes))
                                     <= KpImageLoader::maxBandBytes();
        if (tileWidth > 0 && tileLength > bandRows(tileLength) && tilesFit && myImage.isContig
            && myImage.photometric != PHOTOMETRIC_YCBCR && compression != COMPRESSION_OJPEG)
            return readTallTiles(tileWidth, tileLength, target, done);
        return readBands(target, done);
    }

    // Where readCells hands the pixels of a tile or strip: rows rows of the file from row top on,
    // stride words apart, columns pixels from column left on, as the file stores them (neither
    // mirrored nor flipped), their samples lying as layout says: libtiff's words where their
    // colour is not multiplied by alpha, else RGB32 (ARGB32 with the file's alpha).
    using Cell = std::function<void(uint32_t top, uint32_t rows, const QRgb* pixels, size_t stride, uint32_t left,
                                    uint32_t columns, const KpRowTarget::Samples& layout)>;

    // The picture tile after tile (or strip after strip), each decoded whole and converted by the
    // RGBA interface's own routine at once, where a tile or strip and its pixels fit in a band,
    // of samples side by side (not subsampled colour, not old-style JPEG) or of grey or RGB
    // planes lying apart: its rows go to cell together.  *handled is false where the picture is
    // not read so (nothing was read).  A tile or strip that cannot be read is black (the first
    // one must be read).
    bool readCells(const Cell& cell, bool* handled)
    {
        *handled = false;
        if (!begin() || myImage.photometric == PHOTOMETRIC_YCBCR)
            return false;
        // Planes apart: grey or RGB, then alpha.
        const bool grey = myImage.photometric == PHOTOMETRIC_MINISBLACK || myImage.photometric == PHOTOMETRIC_MINISWHITE;
        const int planes = (grey ? 1 : 3) + (myImage.alpha ? 1 : 0);
        if (myImage.isContig ? !myImage.put.contig
                             : !myImage.put.separate || !(grey || myImage.photometric == PHOTOMETRIC_RGB)
                                   || myImage.samplesperpixel < planes)
            return false;
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(myTif, TIFFTAG_COMPRESSION, &compression);
        const bool tiled = TIFFIsTiled(myTif);
        uint32_t cellWidth = 0;
        uint32_t cellLength = 0;
        cellShape(myTif, myWidth, myHeight, &cellWidth, &cellLength);
        const tmsize_t cellBytes = tiled ? TIFFTileSize(myTif) : TIFFStripSize(myTif);
        const tmsize_t lineBytes = tiled ? TIFFTileRowSize(myTif) : TIFFScanlineSize(myTif);
        const quint64 band = KpImageLoader::maxBandBytes();
        const int read = myImage.isContig ? 1 : planes;
        if (compression == COMPRESSION_OJPEG || cellWidth == 0 || cellLength == 0 || cellBytes <= 0 || lineBytes <= 0
            || quint64(cellBytes) * quint64(read) > band || quint64(cellWidth) * cellLength * 4 > band
            || quint64(cellBytes) < quint64(lineBytes) * cellLength)
            return false;
        *handled = true;
        // Colour not multiplied by alpha goes on as libtiff's words (red in the lowest byte).
        const bool words32 = !myAlpha.alpha || !myAlpha.premultiplied;
        const KpRowTarget::Samples layout
            = !words32 ? (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? KpRowTarget::Samples{ 4, 2, 1, 0, 3 }
                                                          : KpRowTarget::Samples{ 4, 1, 2, 3, 0 })
                       : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? KpRowTarget::Samples{ 4, 0, 1, 2, myAlpha.alpha ? 3 : -1 }
                                                          : KpRowTarget::Samples{ 4, 3, 2, 1, myAlpha.alpha ? 0 : -1 });
        std::vector<unsigned char> raw(size_t(cellBytes) * size_t(read), 0);
        // Of samples side by side, the pixels of up to 64 KiB of rows at a time.
        const uint32_t pieceRows = myImage.isContig ? qBound<uint32_t>(1, (64u << 10) / (cellWidth * 4u), cellLength)
                                                     : cellLength;
        std::vector<uint32_t> words(size_t(cellWidth) * pieceRows, 0);
        bool anyRead = false;
        for (uint32_t top = 0; top < myHeight; top += cellLength) {
            const uint32_t rows = qMin(cellLength, myHeight - top);
            for (uint32_t left = 0; left < myWidth; left += cellWidth) {
                const uint32_t columns = qMin(cellWidth, myWidth - left);
                // Rows the tile or strip (any of its planes) did not give are black.
                uint32_t given = rows;
                for (int s = 0; s < read; ++s) {
                    unsigned char* to = raw.data() + size_t(s) * size_t(cellBytes);
                    const tmsize_t got = tiled ? TIFFReadEncodedTile(myTif, TIFFComputeTile(myTif, left, top, 0, uint16_t(s)),
                                                                     to, cellBytes)
                                               : TIFFReadEncodedStrip(myTif, TIFFComputeStrip(myTif, top, uint16_t(s)), to,
                                                                      tmsize_t(quint64(lineBytes) * rows));
                    given = qMin(given, got > 0 ? uint32_t(qMin<quint64>(quint64(got) / quint64(lineBytes), rows)) : 0);
                }
                if (given == 0 && !anyRead)
                    return false;
                anyRead = anyRead || given > 0;
                if (myImage.isContig) {
                    // Samples side by side are made into pixels and handed on a few rows at a
                    // time, so that the pixels are summed while they are still in the cache.
                    for (uint32_t first = 0; first < rows; first += pieceRows) {
                        const uint32_t count = qMin(pieceRows, rows - first);
                        const uint32_t put = first < given ? qMin(count, given - first) : 0;
                        if (put > 0)
                            myImage.put.contig(&myImage, words.data(), left, top + first, cellWidth, put, 0, 0,
                                               raw.data() + size_t(first) * size_t(lineBytes));
                        for (uint32_t i = 0; i < count; ++i) {
                            uint32_t* row = words.data() + size_t(i) * cellWidth;
                            if (i >= put)
                                std::fill(row, row + columns, words32 ? opaqueBlack : qRgb(0, 0, 0));
                            else
                                takeAlphaFromSamples(myAlpha, raw.data() + size_t(first + i) * size_t(lineBytes), row,
                                                     columns);
                            if (i < put && !words32)
                                toRgb32(row, columns, false);
                        }
                        cell(top + first, count, reinterpret_cast<const QRgb*>(words.data()), cellWidth, left, columns,
                             layout);
                    }
                    continue;
                }
                if (given > 0) {
                    unsigned char* plane[4] = {};
                    for (int s = 0; s < planes; ++s)
                        plane[s] = raw.data() + size_t(s) * size_t(cellBytes);
                    unsigned char* colour1 = grey ? plane[0] : plane[1];
                    unsigned char* colour2 = grey ? plane[0] : plane[2];
                    myImage.put.separate(&myImage, words.data(), left, top, cellWidth, given, 0, 0, plane[0], colour1,
                                         colour2, myImage.alpha ? plane[planes - 1] : nullptr);
                }
                for (uint32_t i = 0; i < rows; ++i) {
                    uint32_t* row = words.data() + size_t(i) * cellWidth;
                    if (i >= given)
                        std::fill(row, row + columns, words32 ? opaqueBlack : qRgb(0, 0, 0));
                    if (i < given && !words32)
                        toRgb32(row, columns, false);
                }
                cell(top, rows, reinterpret_cast<const QRgb*>(words.data()), cellWidth, left, columns, layout);
            }
        }
        return anyRead;
    }

private:
    // libtiff's words hold red in the lowest byte: opaque RGB32, or ARGB32 with the colour
    // as it is without its alpha where the picture has one.
    void toRgb32(uint32_t* row, bool mirror) const { toRgb32(row, myWidth, mirror); }
    void toRgb32(uint32_t* row, uint32_t count, bool mirror) const
    {
        if (mirror)
            std::reverse(row, row + count);
        if (!myAlpha.alpha) {
            for (uint32_t x = 0; x < count; ++x) {
                const uint32_t v = row[x];
                row[x] = qRgb(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)));
            }
            return;
        }
        for (uint32_t x = 0; x < count; ++x) {
            const uint32_t v = row[x];
            if (!myAlpha.premultiplied) {
                row[x] = qRgba(int(TIFFGetR(v)), int(TIFFGetG(v)), int(TIFFGetB(v)), int(TIFFGetA(v)));
                continue;
            }
            // Colour multiplied by alpha is no larger than alpha: a larger sample (16-bit grey's
            // more significant byte beside its alpha rounded to 8 bits, or a file's own) is
            // taken as alpha, not divided past white.
            const int a = int(TIFFGetA(v));
            row[x] = qUnpremultiply(qRgba(qMin(int(TIFFGetR(v)), a), qMin(int(TIFFGetG(v)), a),
                                          qMin(int(TIFFGetB(v)), a), a));
        }
    }

    // Scan lines in file order, each converted by the RGBA interface's own routine.  A strip is
    // decoded from its start up to the last row wanted in it (codecs cannot skip rows); strips
    // without a row wanted are not read at all.  A strip that cannot be read leaves the rest of
    // its rows black (the first row read must succeed).
    bool readRows(const Target& target, const Done& done)
    {
        const tmsize_t lineSize = TIFFScanlineSize(myTif);
        if (lineSize <= 0)
            return false;
        std::vector<unsigned char> line(size_t(lineSize), 0);
        uint32_t rowsPerStrip = myHeight;
        TIFFGetFieldDefaulted(myTif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        const quint64 stripRows = qBound<quint64>(quint64(1), quint64(rowsPerStrip), quint64(myHeight));
        auto pictureRow = [this](quint64 r) { return int(myBottomUp ? myHeight - 1 - r : r); };
        bool anyRead = false;
        for (quint64 first = 0; first < myHeight; first += stripRows) {
            const quint64 end = qMin<quint64>(first + stripRows, myHeight);
            quint64 last = end;
            while (last > first && !target(pictureRow(last - 1)))
                --last;
            bool broken = false;
            for (quint64 r = first; r < last; ++r) {
                const int y = pictureRow(r);
                QRgb* out = target(y);
                if (!broken) {
                    if (TIFFReadScanline(myTif, line.data(), uint32_t(r), 0) < 0) {
                        if (!anyRead)
                            return false;
                        broken = true;
                    } else {
                        anyRead = true;
                    }
                }
                if (!out)
                    continue;
                uint32_t* row = reinterpret_cast<uint32_t*>(out);
                if (broken) {
                    std::fill(row, row + myWidth, opaqueBlack);
                } else {
                    myImage.put.contig(&myImage, row, 0, 0, myWidth, 1, 0, 0, line.data());
                    takeAlphaFromSamples(myAlpha, line.data(), row, myWidth);
                }
                toRgb32(row, myMirrored);
                if (done)
                    done(y, out);
            }
        }
        return anyRead;
    }

    // The rows of a band: those of a strip or tile row, as far as a band's bytes allow.
    uint32_t bandRows(uint32_t wanted) const
    {
        return uint32_t(KpImageLoader::bandRows(quint64(myWidth) * 4,
                                                int(qMin<quint64>(qMin(wanted, myHeight), 0x7fffffff))));
    }

    // Tile rows whose tiles are read side by side, a scan line of each at a time: every tile
    // is decoded once and only a row of each is held.  A tile that cannot be read leaves the
    // rest of its rows black (the first row read must succeed).
    bool readTallTiles(uint32_t tileWidth, uint32_t tileLength, const Target& target, const Done& done)
    {
        const uint32_t across = uint32_t((quint64(myWidth) + tileWidth - 1) / tileWidth);
        std::vector<uint32_t> row(myWidth, 0);
        bool anyRead = false;
        for (uint32_t first = 0; first < myHeight; first += tileLength) {
            const uint32_t rows = qMin(tileLength, myHeight - first);
            auto pictureRow = [this, first](uint32_t i) {
                return int(myBottomUp ? myHeight - 1 - (first + i) : first + i);
            };
            // Rows after the last one wanted are not decoded.
            uint32_t last = rows;
            while (last > 0 && !target(pictureRow(last - 1)))
                --last;
            if (last == 0)
                continue;
            std::vector<std::unique_ptr<TileAsStrip>> tiles;
            std::vector<bool> broken(across, false);
            for (uint32_t t = 0; t < across; ++t) {
                tiles.emplace_back(new TileAsStrip);
                const uint32_t index = TIFFComputeTile(myTif, t * tileWidth, first, 0, 0);
                if (!tiles.back()->open(myTif, index, tileWidth, tileLength)) {
                    if (!anyRead)
                        return false;
                    broken[t] = true;
                }
            }
            for (uint32_t i = 0; i < last; ++i) {
                const int y = pictureRow(i);
                QRgb* out = target(y);
                for (uint32_t t = 0; t < across; ++t) {
                    const uint32_t x = t * tileWidth;
                    const uint32_t width = qMin(tileWidth, myWidth - x);
                    if (!broken[t] && tiles[t]->next(i, out ? row.data() + x : nullptr, width)) {
                        anyRead = true;
                        continue;
                    }
                    if (!anyRead)
                        return false;
                    broken[t] = true;
                    std::fill(row.begin() + x, row.begin() + x + width, opaqueBlack);
                }
                if (!out)
                    continue;
                toRgb32(row.data(), myMirrored);
                std::memcpy(out, row.data(), size_t(myWidth) * 4);
                if (done)
                    done(y, out);
            }
        }
        return anyRead;
    }

    // Bands of whole strips or tile rows through the RGBA interface (tiles, separate planes,
    // subsampled colour), at most a band's bytes each.
    bool readBands(const Target& target, const Done& done)
    {
        uint32_t band = myHeight;
        if (TIFFIsTiled(myTif))
            TIFFGetField(myTif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(myTif, TIFFTAG_ROWSPERSTRIP, &band);
        band = bandRows(band);
        std::vector<uint32_t> raster(size_t(myWidth) * band);
        for (uint32_t first = 0; first < myHeight; first += band) {
            const uint32_t rows = qMin(band, myHeight - first);
            // Raster row i is the file's row first + i.
            auto pictureRow = [this, first](uint32_t i) {
                return int(myBottomUp ? myHeight - 1 - (first + i) : first + i);
            };
            bool wanted = false;
            for (uint32_t i = 0; i < rows && !wanted; ++i)
                wanted = target(pictureRow(i)) != nullptr;
            if (!wanted)
                continue;
            myImage.row_offset = int(first);
            myImage.col_offset = 0;
            if (!TIFFRGBAImageGet(&myImage, raster.data(), myWidth, rows))
                return false;
            takeBandAlpha(first, rows, raster.data());
            for (uint32_t i = 0; i < rows; ++i) {
                const int y = pictureRow(i);
                QRgb* out = target(y);
                if (!out)
                    continue;
                uint32_t* row = raster.data() + size_t(i) * myWidth;
                toRgb32(row, myMirrored);
                std::memcpy(out, row, size_t(myWidth) * 4);
                if (done)
                    done(y, out);
            }
        }
        return true;
    }

    // The alpha of the file's rows first to first + rows - 1 (raster row i is the file's row
    // first + i), where libtiff's conversion leaves it out (AlphaRule::sampleBits): taken from
    // the samples of the tiles or strips that hold the rows, each decoded once more.  A tile or
    // strip that cannot be read keeps what the conversion gave.
    void takeBandAlpha(uint32_t first, uint32_t rows, uint32_t* raster) const
    {
        if (!myAlpha.alpha || myAlpha.sampleBits == 0 || !myImage.isContig)
            return;
        const bool tiled = TIFFIsTiled(myTif);
        uint32_t cellWidth = 0;
        uint32_t cellLength = 0;
        cellShape(myTif, myWidth, myHeight, &cellWidth, &cellLength);
        const tmsize_t cellBytes = tiled ? TIFFTileSize(myTif) : TIFFStripSize(myTif);
        if (cellWidth == 0 || cellLength == 0 || cellBytes <= 0
            || quint64(cellBytes) > KpImageLoader::maxDecodeBytes())
            return;
        const size_t pixelBytes = size_t(myAlpha.samples) * size_t(myAlpha.sampleBits / 8);
        const size_t lineBytes = size_t(cellWidth) * pixelBytes;
        std::vector<unsigned char> cell(static_cast<size_t>(cellBytes));
        const uint32_t end = first + rows;
        for (uint32_t top = first - first % cellLength; top < end; top += cellLength) {
            for (uint32_t left = 0; left < myWidth; left += cellWidth) {
                const tmsize_t got = tiled ? TIFFReadTile(myTif, cell.data(), left, top, 0, 0)
                                           : TIFFReadEncodedStrip(myTif, TIFFComputeStrip(myTif, top, 0),
                                                                  cell.data(), cellBytes);
                if (got <= 0)
                    continue;
                const uint32_t columns = qMin(cellWidth, myWidth - left);
                const uint32_t last = qMin<quint64>(quint64(top) + cellLength, end);
                for (uint32_t y = qMax(top, first); y < last; ++y) {
                    const size_t at = size_t(y - top) * lineBytes;
                    if (at + size_t(columns) * pixelBytes > size_t(got))
                        break;
                    takeAlphaFromSamples(myAlpha, cell.data() + at, raster + size_t(y - first) * myWidth + left,
                                         columns);
                }
            }
        }
    }

    TIFF* myTif;
    uint32_t myWidth;
    uint32_t myHeight;
    RgbaState myState;
    TIFFRGBAImage& myImage;
    bool myStarted = false;
    AlphaRule myAlpha;
    bool myMirrored = false;
    bool myBottomUp = false;
};

// The whole picture upright (ARGB32 where it has alpha), or null; width and height are those of
// the file's rows.  A picture turned by a quarter is read into a band of rows, which is turned
// into its columns of the picture in blocks that stay in the cache whenever it is full: the
// picture is never held twice.
QImage* readPicture(TIFF* tif, uint32_t width, uint32_t height)
{
    const bool turned = isTransposed(tif);
    TiffRows rows(tif, width, height);
    if (!rows.begin())
        return nullptr;
    const QImage::Format format = rows.hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    std::unique_ptr<QImage> image(turned ? new QImage(int(height), int(width), format)
                                         : new QImage(int(width), int(height), format));
    if (image->isNull())
        return nullptr;
    QImage* target = image.get();
    KpImageLoader::adviseLargePages(target);
    if (!turned) {
        if (!rows.read([target](int y) { return reinterpret_cast<QRgb*>(target->scanLine(y)); }, nullptr))
            return nullptr;
        return image.release();
    }
    // Rows come in file order, top down or bottom up; each band of bandRows rows is turned
    // once its last row arrived.  A band holds up to 64 rows, as far as its bytes allow: one
    // row of a picture 16 million pixels wide.
    const int bandRows = KpImageLoader::bandRows(quint64(width) * 4, int(qMin<uint32_t>(height, 64)));
    // The bands begin where the picture's rows begin a cache line (the first band is shorter),
    // so that a band fills whole lines of each of them.
    const int offset = KpImageLoader::turnedBandOffset(*target, bandRows);
    // The band's rows lie a cache line more than a row apart: a column of it (what one row
    // of the picture takes) is then read from different cache sets, not from one set again
    // and again as with rows a power of two apart.
    const size_t stride = size_t(width) + 16;
    std::vector<QRgb> band(stride * size_t(bandRows));
    std::vector<int> filled((height + offset + bandRows - 1) / bandRows, 0);
    const bool ok = rows.read(
        [&band, stride, bandRows, offset](int y) {
            return band.data() + size_t((y + offset) % bandRows) * stride;
        },
        [&](int y, const QRgb*) {
            const int index = (y + offset) / bandRows;
            const int first = qMax(0, index * bandRows - offset);
            const int end = qMin(int(height), (index + 1) * bandRows - offset);
            if (++filled[size_t(index)] == end - first)
                KpImageLoader::turnRowsIntoColumns(
                    reinterpret_cast<const uchar*>(band.data() + size_t((first + offset) % bandRows) * stride),
                    stride * 4, end - first, first, false, false, target);
        });
    if (!ok)
        return nullptr;
    return image.release();
}

// The rows of a fax-coded page (CCITT RLE, group 3, group 4) as libtiff's decoder ends them:
// it hands each row's runs (white, black, white, ...; lastx the row's width) to a fill
// function, whose own work is to set the bits of the black runs (white is a clear bit, whatever
// colour the file gives it).  While a FaxRowWatch is alive, a row that is one white run is
// noted as clear and its bytes are not written (nothing reads them: the decoder keeps its
// reference row as runs); every other row is filled by libtiff's own function.  The fill is
// only set on the file while the watch is the one for the rows read on its thread.
class FaxRowWatch
{
public:
    using Fill = void (*)(unsigned char*, uint32_t*, uint32_t*, uint32_t);

    explicit FaxRowWatch(TIFF* tif) : myTif(tif)
    {
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (compression != COMPRESSION_CCITTRLE && compression != COMPRESSION_CCITTRLEW
            && compression != COMPRESSION_CCITTFAX3 && compression != COMPRESSION_CCITTFAX4)
            return;
        Fill original = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_FAXFILLFUNC, &original) || !original
            || !TIFFSetField(tif, TIFFTAG_FAXFILLFUNC, &FaxRowWatch::fill))
            return;
        myOriginal = original;
        myOuter = current;
        current = this;
    }
    ~FaxRowWatch()
    {
        if (!myOriginal)
            return;
        TIFFSetField(myTif, TIFFTAG_FAXFILLFUNC, myOriginal);
        current = myOuter;
    }
    FaxRowWatch(const FaxRowWatch&) = delete;
    FaxRowWatch& operator=(const FaxRowWatch&) = delete;

    // Whether the row read last was one white run (no bit set), its bytes left as they were.
    bool lastRowClear() const { return myClear; }

private:
    static void fill(unsigned char* buffer, uint32_t* runs, uint32_t* end, uint32_t lastx)
    {
        FaxRowWatch* watch = current;
        bool clear = end > runs && runs[0] == lastx;
        for (const uint32_t* r = runs + 1; clear && r < end; ++r)
            clear = *r == 0;
        watch->myClear = clear;
        if (!clear)
            watch->myOriginal(buffer, runs, end, lastx);
    }

    static thread_local FaxRowWatch* current;
    TIFF* myTif;
    Fill myOriginal = nullptr;
    FaxRowWatch* myOuter = nullptr;
    bool myClear = false;
};

thread_local FaxRowWatch* FaxRowWatch::current = nullptr;

// How the samples of a pixel lie in a row as the file stores it (after libtiff's decoding, in
// the machine's byte order): grey or RGB of 8 or 16 bits a sample, perhaps alpha and samples
// that are not read.
struct StoredPixels
{
    int sampleBytes = 1;   // 1 or 2
    int samples = 1;       // of a pixel
    int colours = 1;       // 1 grey, 3 RGB: the first samples
    int alpha = -1;        // the sample holding alpha, -1 for none
    bool premultiplied = false;

    int pixelBytes() const { return sampleBytes * samples; }
    // The byte of sample k that a thumbnail reads: of 16 bits the more significant one.
    int byteOf(int k) const
    {
        return k * sampleBytes + (sampleBytes == 2 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0);
    }
    // Whether a thumbnail takes the samples as they lie (else they are made into 8-bit RGBA):
    // without alpha, or RGBA of 8 bits, or of 16 bits in the machine's byte order, or grey and
    // alpha (of which KpRowTarget sums the more significant bytes), its colour multiplied by
    // alpha or not.
    bool asStored() const
    {
        return alpha < 0 || (samples == 4 && (sampleBytes == 1 || colours == 3))
               || (samples == 2 && colours == 1 && alpha == 1);
    }
    KpRowTarget::Samples layout() const
    {
        if (!asStored())
            return KpRowTarget::Samples{ 4, 0, 1, 2, 3 };
        const int red = byteOf(0);
        return KpRowTarget::Samples{ pixelBytes(), red, colours == 3 ? byteOf(1) : red,
                                     colours == 3 ? byteOf(2) : red, alpha >= 0 ? byteOf(alpha) : -1,
                                     alpha >= 0 && premultiplied };
    }
};

// count pixels of such a row made into 8-bit red, green, blue and alpha, the colour without
// its alpha (as libtiff's conversion gives it, less its rounding).
void toRgba8(const StoredPixels& from, const unsigned char* in, unsigned char* out, uint32_t count)
{
    if (from.sampleBytes == 1 && from.samples == 4 && from.colours == 3 && from.alpha == 3 && !from.premultiplied) {
        std::memcpy(out, in, size_t(count) * 4);
        return;
    }
    const int high = from.byteOf(0);
    uint32_t x = 0;
#if defined(__SSE2__)
    if (from.sampleBytes == 2 && from.samples == 4 && from.colours == 3 && from.alpha == 3 && !from.premultiplied) {
        // Two pixels of 16 bits a sample a step: the more significant bytes, packed.
        for (; x + 4 <= count; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 8));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 8 + 16));
            const __m128i packed = high == 1 ? _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8))
                                             : _mm_packus_epi16(_mm_and_si128(a, _mm_set1_epi16(0xff)),
                                                                _mm_and_si128(b, _mm_set1_epi16(0xff)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4), packed);
        }
    } else if (from.samples == 2 && from.colours == 1 && from.alpha == 1 && !from.premultiplied) {
        // Grey and alpha: each pair of samples (made 8-bit) as grey, grey, grey, alpha.
        const __m128i low = _mm_set1_epi32(0xff);
        const __m128i keep = _mm_set1_epi32(int(0xffff00ffu));
        auto put = [&](__m128i pairs, unsigned char* to) {
            // pairs: eight 16-bit lanes of grey (low byte) and alpha (high byte).
            for (int half = 0; half < 2; ++half) {
                const __m128i v = half == 0 ? _mm_unpacklo_epi16(pairs, pairs) : _mm_unpackhi_epi16(pairs, pairs);
                const __m128i rgba = _mm_or_si128(_mm_and_si128(v, keep), _mm_slli_epi32(_mm_and_si128(v, low), 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + half * 16), rgba);
            }
        };
        if (from.sampleBytes == 1) {
            for (; x + 8 <= count; x += 8)
                put(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 2)), out + size_t(x) * 4);
        } else {
            for (; x + 8 <= count; x += 8) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 4));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 4 + 16));
                const __m128i pairs = high == 1 ? _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8))
                                                : _mm_packus_epi16(_mm_and_si128(a, _mm_set1_epi16(0xff)),
                                                                   _mm_and_si128(b, _mm_set1_epi16(0xff)));
                put(pairs, out + size_t(x) * 4);
            }
        }
    }
#endif
    const size_t pixelBytes = size_t(from.pixelBytes());
    const int green = from.colours == 3 ? from.byteOf(1) : high;
    const int blue = from.colours == 3 ? from.byteOf(2) : high;
    const int alpha = from.byteOf(from.alpha);
    for (; x < count; ++x) {
        const unsigned char* p = in + size_t(x) * pixelBytes;
        unsigned char* o = out + size_t(x) * 4;
        if (from.premultiplied) {
            const QRgb straight = qUnpremultiply(qRgba(p[high], p[green], p[blue], p[alpha]));
            o[0] = uchar(qRed(straight));
            o[1] = uchar(qGreen(straight));
            o[2] = uchar(qBlue(straight));
            o[3] = uchar(qAlpha(straight));
        } else {
            o[0] = p[high];
            o[1] = p[green];
            o[2] = p[blue];
            o[3] = p[alpha];
        }
    }
}

// count pixels of 8-bit red, green, blue and alpha whose colour was multiplied by alpha as a
// file stored it: no sample larger than its pixel's alpha (a file may hold larger ones).
void clampToAlpha(unsigned char* rgba, uint32_t count)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i alphaByte = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= count; x += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(rgba + size_t(x) * 4);
        const __m128i v = _mm_loadu_si128(at);
        const __m128i a = _mm_srli_epi32(v, 24);
        const __m128i spread = _mm_or_si128(_mm_or_si128(a, _mm_slli_epi32(a, 8)), _mm_or_si128(_mm_slli_epi32(a, 16), alphaByte));
        _mm_storeu_si128(at, _mm_min_epu8(v, spread));
    }
#endif
    for (; x < count; ++x) {
        unsigned char* p = rgba + size_t(x) * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = qMin(p[c], p[3]);
    }
}

// Whether every one of count pixels of such a row is opaque (its alpha sample all ones).
bool allOpaque(const StoredPixels& from, const unsigned char* in, uint32_t count)
{
    const size_t pixelBytes = size_t(from.pixelBytes());
    const size_t at = size_t(from.alpha * from.sampleBytes);
    auto opaqueAt = [&](const unsigned char* pixel) {
        for (int b = 0; b < from.sampleBytes; ++b)
            if (pixel[at + size_t(b)] != 0xff)
                return false;
        return true;
    };
    size_t x = 0;
#if defined(__SSE2__)
    if (16 % pixelBytes == 0) {
        // The bytes of 16 / pixelBytes pixels at a time anded together, looked at now and then.
        const size_t step = 16 / pixelBytes;
        while (x + step <= count) {
            __m128i all = _mm_set1_epi8(char(0xff));
            const size_t end = qMin<size_t>(count - (count - x) % step, x + 64 * step);
            for (; x < end; x += step)
                all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * pixelBytes)));
            alignas(16) unsigned char bytes[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(bytes), all);
            for (size_t i = 0; i < 16; i += pixelBytes)
                if (!opaqueAt(bytes + i))
                    return false;
        }
    }
#endif
    for (; x < count; ++x)
        if (!opaqueAt(in + x * pixelBytes))
            return false;
    return true;
}

// Off: only 8-bit grey and RGB without alpha, and one bit, in strips and in tiles taller than a
// band, are summed as stored (KpImageLoaderTiff::setSummingStoredSamples).
std::atomic<bool> summingStoredSamples{ true };

// The rows of a picture whose pixels are grey or RGB samples of 8 or 16 bits side by side, with
// or without alpha, or one bit of black and white (no colour map), straight into a thumbnail,
// each decoded scan line summed as it lies: what libtiff's RGBA interface gives such a row is
// its samples (of 16 bits, the more significant byte; of a bit, black or white), with alpha the
// colour multiplied by it.  A row whose colour is multiplied by its alpha in the file, or whose
// samples are not 8-bit RGBA or without alpha, is first made into 8-bit RGBA (toRgba8).  In
// strips, in tiles that are read a row at a time (as TiffRows reads them), or in tiles of a
// band's size at most, read one after another.  alphaKind is what libtiff makes of the file's
// extra samples (TIFFRGBAImage::alpha).  False when the picture is not of that kind, or not
// readable (the caller then reads it through the RGBA interface); *ok tells whether the rows
// were read.  As there, a strip or tile that cannot be read leaves the rest of its rows black
// (the first row read must succeed).  The rows of a mirrored picture go to the thumbnail as they
// are stored, unmirrored: the caller mirrors the thumbnail.
bool readStoredRows(TIFF* tif, uint32_t width, uint32_t height, int alphaKind, KpRowTarget* target, bool* ok)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    const bool photometricSet = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool alpha = alphaKind == EXTRASAMPLE_ASSOCALPHA || alphaKind == EXTRASAMPLE_UNASSALPHA;
    const bool rgb = photometric == PHOTOMETRIC_RGB;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK;
    const int colours = rgb ? 3 : 1;
    // The colour samples come first, then the extra ones (alpha the first of them); four RGB
    // samples without a word about the fourth are taken by libtiff as RGB with alpha.
    const bool samplesKnown = samples >= colours + (alpha ? 1 : 0) && samples <= 16
                              && (samples - extraCount == colours || (alpha && extraCount == 0 && samples == 4));
    const bool coloured = (rgb || grey) && (bits == 8 || bits == 16) && samplesKnown;
    const bool bilevel = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE)
                         && samples == 1 && bits == 1;
    bool mirrored = false;
    bool bottomUp = false;
    orientationFlips(orientation, mirrored, bottomUp);
    if (!photometricSet || !(coloured || bilevel) || format != SAMPLEFORMAT_UINT
        || (planar != PLANARCONFIG_CONTIG && samples > 1) || compression == COMPRESSION_JPEG
        || compression == COMPRESSION_OJPEG)
        return false;
    if (!summingStoredSamples && (alpha || bits == 16 || samples != colours || mirrored))
        return false;
    StoredPixels stored;
    stored.sampleBytes = bits / 8;
    stored.samples = samples;
    stored.colours = colours;
    stored.alpha = alpha ? colours : -1;
    stored.premultiplied = alphaKind == EXTRASAMPLE_ASSOCALPHA;
    const KpRowTarget::Samples layout = stored.layout();
    // The bytes of a row of the picture, and of a row of pixels from column x on.
    auto bytesOf = [bits, samples](quint64 pixels) { return size_t((pixels * bits * samples + 7) / 8); };
    const size_t rowBytes = bytesOf(width);
    // A clear bit is black where the file says 0 is black, else white.
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb zero = photometric == PHOTOMETRIC_MINISBLACK ? black : white;
    std::vector<unsigned char> rgba(bilevel || stored.asStored() ? 0 : size_t(width) * 4);
    // Of colour multiplied by alpha, the samples as they lie (made 8-bit RGBA), and how those are
    // summed.
    StoredPixels straight = stored;
    straight.premultiplied = false;
    KpRowTarget::Samples premultipliedRgba{ 4, 0, 1, 2, 3 };
    premultipliedRgba.premultiplied = true;
    // A strip or tile of another layout with alpha, made 8-bit RGBA whole, its rows in the
    // picture's order.
    std::vector<unsigned char> block;
    // Row r of the file, count pixels from column x on (a whole row of one bit a pixel).
    auto put = [&](uint32_t r, const unsigned char* line, uint32_t x, uint32_t count) {
        const int y = int(bottomUp ? height - 1 - r : r);
        if (!line) {
            target->putRun(y, black, int(x), int(count));
        } else if (bilevel) {
            target->putBits(y, line, zero, zero == white ? black : white);
        } else if (stored.premultiplied && !stored.asStored()) {
            // Grey already multiplied by alpha: summed as it is.
            toRgba8(straight, line, rgba.data(), count);
            clampToAlpha(rgba.data(), count);
            target->putSamples(y, rgba.data(), premultipliedRgba, int(x), int(count));
        } else if (stored.alpha >= 0 && !stored.asStored() && allOpaque(stored, line, count)) {
            // Opaque pixels (the whole picture, often, of a file with alpha): summed as colour
            // alone, which costs a thumbnail far less.
            if (stored.sampleBytes == 1) {
                KpRowTarget::Samples colour = StoredPixels{ 1, stored.samples, stored.colours, -1, false }.layout();
                target->putSamples(y, line, colour, int(x), int(count));
            } else {
                toRgba8(StoredPixels{ stored.sampleBytes, stored.samples, stored.colours, stored.alpha, false }, line,
                        rgba.data(), count);
                target->putSamples(y, rgba.data(), KpRowTarget::Samples{ 4, 0, 1, 2, -1 }, int(x), int(count));
            }
        } else if (!rgba.empty()) {
            toRgba8(stored, line, rgba.data(), count);
            target->putSamples(y, rgba.data(), layout, int(x), int(count));
        } else {
            target->putSamples(y, line, layout, int(x), int(count));
        }
    };
    // rows rows of the file from row r on, stride bytes apart, count pixels from column x on:
    // samples as they lie go to the thumbnail together.
    auto putRows = [&](uint32_t r, uint32_t rows, const unsigned char* lines, size_t stride, uint32_t x, uint32_t count) {
        if (bilevel || rows == 0) {
            for (uint32_t i = 0; i < rows; ++i)
                put(r + i, lines + size_t(i) * stride, x, count);
        } else if (!stored.asStored()) {
            // Grey with alpha: the rows made 8-bit RGBA together, then summed together.
            const size_t out = size_t(count) * 4;
            block.resize(size_t(rows) * out);
            for (uint32_t i = 0; i < rows; ++i) {
                unsigned char* to = block.data() + size_t(bottomUp ? rows - 1 - i : i) * out;
                toRgba8(straight, lines + size_t(i) * stride, to, count);
                if (stored.premultiplied)
                    clampToAlpha(to, count);
            }
            KpRowTarget::Samples rgba8{ 4, 0, 1, 2, 3 };
            rgba8.premultiplied = stored.premultiplied;
            target->putSampleRows(int(bottomUp ? height - r - rows : r), int(rows), block.data(), ptrdiff_t(out), rgba8,
                                  int(x), int(count));
        } else if (bottomUp) {
            target->putSampleRows(int(height - r - rows), int(rows), lines + size_t(rows - 1) * stride,
                                  -ptrdiff_t(stride), layout, int(x), int(count));
        } else {
            target->putSampleRows(int(r), int(rows), lines, ptrdiff_t(stride), layout, int(x), int(count));
        }
    };
    bool anyRead = false;
    if (!TIFFIsTiled(tif)) {
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        if (lineSize <= 0 || size_t(lineSize) != rowBytes)
            return false;
        std::vector<unsigned char> line(size_t(lineSize), 0);
        uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        const quint64 stripRows = qBound<quint64>(quint64(1), quint64(rowsPerStrip), quint64(height));
        // Samples: each strip decoded whole at once where it fits in a band (the codecs decode a
        // whole strip faster than its rows one at a time: Deflate through libdeflate).
        const tmsize_t stripBytes = TIFFStripSize(tif);
        if (!bilevel && stripRows > 1 && stripBytes > 0 && quint64(stripBytes) <= KpImageLoaderTiff::maxBandBytes()
            && quint64(stripBytes) >= stripRows * rowBytes) {
            std::vector<unsigned char> strip(size_t(stripBytes), 0);
            for (quint64 first = 0; first < height; first += stripRows) {
                const quint64 rows = qMin<quint64>(stripRows, height - first);
                const tmsize_t got = TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, uint32_t(first), 0), strip.data(),
                                                          tmsize_t(rows * rowBytes));
                if (got <= 0 && !anyRead) {
                    *ok = false;
                    return true;
                }
                // Rows the strip did not give are black.
                const quint64 given = got > 0 ? quint64(got) / rowBytes : 0;
                anyRead = anyRead || given > 0;
                putRows(uint32_t(first), uint32_t(qMin(given, rows)), strip.data(), rowBytes, 0, width);
                for (quint64 i = given; i < rows; ++i)
                    put(uint32_t(first + i), nullptr, 0, width);
            }
            *ok = anyRead;
            return true;
        }
        // A fax page's white rows are known from the decoder's runs; those in a row one after
        // another are handed over at once.
        const FaxRowWatch watch(tif);
        quint64 clearFrom = 0;
        quint64 clearRows = 0;
        auto putClear = [&] {
            if (clearRows == 0)
                return;
            const quint64 top = bottomUp ? height - (clearFrom + clearRows) : clearFrom;
            target->putClearBits(int(top), int(clearRows), zero, zero == white ? black : white);
            clearRows = 0;
        };
        for (quint64 first = 0; first < height; first += stripRows) {
            const quint64 end = qMin<quint64>(first + stripRows, height);
            bool broken = false;
            for (quint64 r = first; r < end; ++r) {
                if (!broken) {
                    if (TIFFReadScanline(tif, line.data(), uint32_t(r), 0) < 0) {
                        if (!anyRead) {
                            *ok = false;
                            return true;
                        }
                        broken = true;
                    } else {
                        anyRead = true;
                        if (bilevel && watch.lastRowClear()) {
                            if (clearRows == 0)
                                clearFrom = r;
                            ++clearRows;
                            continue;
                        }
                    }
                }
                putClear();
                put(uint32_t(r), broken ? nullptr : line.data(), 0, width);
            }
        }
        putClear();
        *ok = anyRead;
        return true;
    }
    uint32_t tileWidth = 0;
    uint32_t tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    const tmsize_t tileLineBytes = TIFFTileRowSize(tif);
    if (tileWidth == 0 || tileLength == 0 || tileLineBytes <= 0 || size_t(tileLineBytes) != bytesOf(tileWidth)
        || (bits == 1 && tileWidth % 8 != 0))
        return false;
    const quint64 across = (quint64(width) + tileWidth - 1) / tileWidth;
    const bool tilesFit = across * (tileOverheadBytes + quint64(tileLineBytes)) <= KpImageLoader::maxBandBytes();
    const uint32_t bandRows = uint32_t(KpImageLoader::bandRows(quint64(width) * 4, int(qMin(tileLength, height))));
    const tmsize_t tileBytes = TIFFTileSize(tif);
    // A tile that fits in a band, or in an eighth of the budget (128 MiB of the 1 GiB), is decoded
    // whole, however tall it is beside the picture's width: a thumbnail takes a tile's rows as
    // pieces of the picture's rows, in any order.  Decoded at once, a Deflate tile costs a third
    // of what it costs a few rows at a time (libtiff then inflates it with libdeflate); a larger
    // one is read a few rows at a time, so that a thumbnail never holds more.
    const quint64 wholeTileBytes = qMax(KpImageLoader::maxBandBytes(), KpImageLoader::maxDecodeBytes() / 8);
    const bool tileFits = !bilevel && tileBytes > 0 && quint64(tileBytes) <= wholeTileBytes
                          && quint64(tileBytes) >= quint64(tileLineBytes) * tileLength;
    if (tileLength <= bandRows || (tileFits && summingStoredSamples)) {
        if (!summingStoredSamples)
            return false;
        // Each tile decoded whole, once, and its rows handed over together as pieces of the
        // picture's rows, tile after tile (one bit a pixel goes by whole rows: through the RGBA
        // interface, or a row at a time below).
        if (!tileFits)
            return false;
        std::vector<unsigned char> tile(size_t(tileBytes), 0);
        for (uint32_t top = 0; top < height; top += tileLength) {
            const uint32_t rows = qMin(tileLength, height - top);
            for (uint32_t left = 0; left < width; left += tileWidth) {
                const uint32_t columns = qMin(tileWidth, width - left);
                const bool read = TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), tile.data(),
                                                      tileBytes) > 0;
                if (!read && !anyRead) {
                    *ok = false;
                    return true;
                }
                anyRead = anyRead || read;
                if (read) {
                    putRows(top, rows, tile.data(), size_t(tileLineBytes), left, columns);
                } else {
                    for (uint32_t i = 0; i < rows; ++i)
                        put(top + i, nullptr, left, columns);
                }
            }
        }
        *ok = anyRead;
        return true;
    }
    // Tiles larger than a band: tile after tile, each decoded once, a few of its rows at a time
    // (as the strip of a small picture of its own), which go to the thumbnail together as pieces
    // of the picture's rows.
    if (!bilevel) {
        const size_t chunkRows = qBound<size_t>(1, (size_t(1) << 20) / size_t(tileLineBytes), tileLength);
        std::vector<unsigned char> chunk(chunkRows * size_t(tileLineBytes), 0);
        for (uint32_t top = 0; top < height; top += tileLength) {
            const uint32_t rows = qMin(tileLength, height - top);
            for (uint32_t left = 0; left < width; left += tileWidth) {
                const uint32_t columns = qMin(tileWidth, width - left);
                TileAsStrip tile;
                bool broken = !tile.open(tif, TIFFComputeTile(tif, left, top, 0, 0), tileWidth, tileLength);
                for (uint32_t i = 0; i < rows;) {
                    const uint32_t n = uint32_t(qMin<size_t>(chunkRows, rows - i));
                    uint32_t got = 0;
                    while (!broken && got < n) {
                        broken = !tile.nextInto(i + got, chunk.data() + size_t(got) * size_t(tileLineBytes));
                        got += broken ? 0 : 1;
                    }
                    if (got > 0) {
                        anyRead = true;
                    } else if (!anyRead) {
                        *ok = false;
                        return true;
                    }
                    // Rows of a tile that cannot be read are black.
                    putRows(top + i, got, chunk.data(), size_t(tileLineBytes), left, columns);
                    for (uint32_t k = got; k < n; ++k)
                        put(top + i + k, nullptr, left, columns);
                    i += n;
                }
            }
        }
        *ok = anyRead;
        return true;
    }
    // One bit a pixel goes by whole rows: tiles taller than a band only where TiffRows reads
    // them a row at a time (they fit side by side in a band), each tile decoded once.
    if (!tilesFit)
        return false;
    // A tile as wide as the picture gives its rows as they are; tiles side by side are put
    // together into a row of the picture.
    std::vector<unsigned char> row(across > 1 || tileWidth != width ? rowBytes : 0, 0);
    for (uint32_t first = 0; first < height; first += tileLength) {
        const uint32_t rows = qMin(tileLength, height - first);
        std::vector<std::unique_ptr<TileAsStrip>> tiles;
        std::vector<bool> broken(size_t(across), false);
        for (uint32_t t = 0; t < across; ++t) {
            tiles.emplace_back(new TileAsStrip);
            if (!tiles.back()->open(tif, TIFFComputeTile(tif, t * tileWidth, first, 0, 0), tileWidth, tileLength)) {
                if (!anyRead) {
                    *ok = false;
                    return true;
                }
                broken[t] = true;
            }
        }
        for (uint32_t i = 0; i < rows; ++i) {
            if (row.empty()) {
                const bool read = !broken[0] && tiles[0]->next(i, nullptr, 0);
                if (!read && !anyRead) {
                    *ok = false;
                    return true;
                }
                broken[0] = !read;
                anyRead = anyRead || read;
                put(first + i, read ? tiles[0]->line() : nullptr, 0, width);
                continue;
            }
            for (uint32_t t = 0; t < across; ++t) {
                const uint32_t x = t * tileWidth;
                unsigned char* to = row.data() + bytesOf(x);
                const size_t n = bytesOf(qMin(tileWidth, width - x));
                if (!broken[t] && tiles[t]->next(i, nullptr, 0)) {
                    anyRead = true;
                    std::memcpy(to, tiles[t]->line(), n);
                    continue;
                }
                if (!anyRead) {
                    *ok = false;
                    return true;
                }
                broken[t] = true;
                // Black: clear bits where a clear bit is black, else set ones; no samples,
                // colour or alpha.
                std::memset(to, bilevel && zero == white ? 0xff : 0, n);
                if (!bilevel && stored.alpha >= 0)
                    for (size_t at = size_t(stored.alpha * stored.sampleBytes); at < n; at += size_t(stored.pixelBytes()))
                        std::memset(to + at, 0xff, size_t(stored.sampleBytes));
            }
            put(first + i, row.data(), 0, width);
        }
    }
    *ok = anyRead;
    return true;
}

// The box in which the file's rows of a picture turned by a quarter take the size the upright
// picture takes in box, turned: the side the upright picture fills stays the box's, the other is
// left free (a nearly square picture's sides are otherwise rounded from its stored shape, and
// come out square where the upright one does not).
QSize turnedBox(const QSize& upright, const QSize& box)
{
    const QSize size = upright.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int free = std::numeric_limits<int>::max() / 2;
    return size.height() == box.height() ? QSize(size.height(), free) : QSize(free, size.width());
}

// Rows of the upright picture from libtiff's RGBA conversion (RGB32, or ARGB32 with alpha), on
// their way into a thumbnail: gathered a few megabytes at a time, then handed over together in
// pieces of a few hundred columns, so that the thumbnail sums the rows of a piece that lie in
// one of its rows together (a row at a time, a row of a picture 65535 pixels wide is summed
// alone).  Rows come one after another, top down or bottom up.
class ConvertedRows
{
public:
    ConvertedRows(uint32_t width, bool alpha, KpRowTarget* target)
        : myWidth(width), myTarget(target),
          myRows(int(qBound<quint64>(1, qMin<quint64>(quint64(8) << 20, KpImageLoader::maxBandBytes())
                                             / (quint64(width) * 4), 64))),
          myBlock(size_t(width) * size_t(myRows)), myLayout(layout(alpha))
    {
    }

    // A QRgb's bytes as they lie in memory (RGB32, or ARGB32 with alpha).
    static KpRowTarget::Samples layout(bool alpha)
    {
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            return KpRowTarget::Samples{ 4, 2, 1, 0, alpha ? 3 : -1 };
        return KpRowTarget::Samples{ 4, 1, 2, 3, alpha ? 0 : -1 };
    }

    static constexpr uint32_t pieceColumns = 512;

    // Where the next row goes.
    QRgb* next()
    {
        if (myCount == myRows)
            flush();
        return slot(myCount);
    }

    // The row just written where next() said is row y of the picture.
    void done(int y)
    {
        if (myCount > 0 && y != myFirst + myStep * myCount && !(myCount == 1 && (y == myFirst + 1 || y == myFirst - 1))) {
            // Not the row after the others: they go first.
            const int count = myCount;
            flushRows(count);
            std::memmove(slot(0), slot(count), size_t(myWidth) * 4);
        }
        if (myCount == 0)
            myFirst = y;
        else if (myCount == 1)
            myStep = y - myFirst;
        ++myCount;
    }

    void flush() { flushRows(myCount); }

private:
    QRgb* slot(int i) { return myBlock.data() + size_t(i) * myWidth; }

    // Hands over the first count rows gathered.
    void flushRows(int count)
    {
        if (count <= 0)
            return;
        const bool up = myStep < 0;
        const int top = up ? myFirst - (count - 1) : myFirst;
        const uchar* first = reinterpret_cast<const uchar*>(slot(up ? count - 1 : 0));
        const ptrdiff_t stride = ptrdiff_t(myWidth) * 4 * (up ? -1 : 1);
        for (uint32_t x = 0; x < myWidth; x += pieceColumns)
            myTarget->putSampleRows(top, count, first + size_t(x) * 4, stride, myLayout, int(x),
                                    int(qMin(pieceColumns, myWidth - x)));
        myCount = 0;
        myStep = 1;
    }

    uint32_t myWidth;
    KpRowTarget* myTarget;
    int myRows;
    std::vector<QRgb> myBlock;
    KpRowTarget::Samples myLayout;
    int myCount = 0;
    int myFirst = 0;
    int myStep = 1;
};

// The thumbnail of a picture larger than its box, averaged row by row as the rows come: each
// pixel of it the mean of all the pixels it stands for (KpRowTarget), so that a fine pattern
// (thin lines, a dither) gives its brightness and no moire.  Width and height are those of the
// file's rows; the thumbnail takes the size the upright picture has in the box.
QImage* readThumbnail(TIFF* tif, uint32_t width, uint32_t height, const QSize& box)
{
    const bool turned = isTransposed(tif);
    TiffRows rows(tif, width, height);
    if (!rows.begin())
        return nullptr;
    KpRowTarget reduced(QSize(int(width), int(height)), turned ? turnedBox(QSize(int(height), int(width)), box) : box,
                        0xff000000u, rows.hasAlpha());
    if (!reduced.isValid())
        return nullptr;
    bool ok = false;
    // The samples as they lie are summed unmirrored: the thumbnail of a mirrored picture is the
    // mirror of the thumbnail of its rows as stored (every small pixel stands for the same
    // pixels, mirrored).
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    bool mirrored = false;
    bool bottomUp = false;
    orientationFlips(orientation, mirrored, bottomUp);
    bool stored = readStoredRows(tif, width, height, rows.alphaKind(), &reduced, &ok);
    if (!stored) {
        // Tiles or strips converted whole, their rows summed together in pieces of columns.
        stored = true;
        ok = rows.readCells(
            [&](uint32_t top, uint32_t count, const QRgb* pixels, size_t stride, uint32_t left, uint32_t columns,
                const KpRowTarget::Samples& layout) {
                const uchar* first = reinterpret_cast<const uchar*>(pixels);
                ptrdiff_t step = ptrdiff_t(stride) * 4;
                int y = int(top);
                if (bottomUp) {
                    first += ptrdiff_t(count - 1) * step;
                    step = -step;
                    y = int(height - top - count);
                }
                for (uint32_t x = 0; x < columns; x += ConvertedRows::pieceColumns)
                    reduced.putSampleRows(y, int(count), first + size_t(x) * 4, step, layout, int(left + x),
                                          int(qMin(ConvertedRows::pieceColumns, columns - x)));
            },
            &stored);
    }
    if (!stored) {
        ConvertedRows converted(width, rows.hasAlpha(), &reduced);
        ok = rows.read([&converted](int) { return converted.next(); },
                       [&converted](int y, const QRgb*) { converted.done(y); });
        converted.flush();
    }
    if (!ok)
        return nullptr;
    auto* thumb = new QImage(reduced.take());
    if (thumb->isNull()) {
        delete thumb;
        return nullptr;
    }
    if (stored && mirrored)
        *thumb = thumb->mirrored(true, false);
    if (turned) {
        QImage* upright = transposed(*thumb);
        delete thumb;
        return upright;
    }
    return thumb;
}

// ---- JPEG-in-TIFF thumbnails at a reduced scale -------------------------------------------

// The picture of a JPEG-in-TIFF file (tiles or strips, 8-bit YCbCr, RGB or grey), its sides
// divided by `denominator` (rounded up), in the file's orientation; each tile or strip is
// decoded once by libjpeg at that scale, as a JPEG file is for its thumbnail, so a huge tile
// costs a fraction of its full decode and a few of its rows.  Null when the picture is not of
// that kind (or its first stream is not): the caller then reads it at full scale.  A later
// stream that cannot be read, or claims more bytes than the file (fileBytes) holds, stays
// black.
QImage* readJpegReduced(TIFF* tif, uint32_t width, uint32_t height, int denominator, quint64 fileBytes)
{
    uint16_t compression = COMPRESSION_NONE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool ycbcr = photometric == PHOTOMETRIC_YCBCR && samples == 3;
    const bool suited = (ycbcr || (photometric == PHOTOMETRIC_RGB && samples == 3)
                         || (photometric == PHOTOMETRIC_MINISBLACK && samples == 1));
    if (compression != COMPRESSION_JPEG || !suited || bits != 8
        || (planar != PLANARCONFIG_CONTIG && samples > 1) || denominator < 2)
        return nullptr;

    const bool tiled = TIFFIsTiled(tif);
    uint32_t cellWidth = width;
    uint32_t cellLength = height;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &cellWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &cellLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &cellLength);
        cellLength = qMin(cellLength, height);
    }
    // Tiles and strips must start on whole pixels of the reduced picture.
    if (cellWidth == 0 || cellLength == 0 || cellWidth % uint32_t(denominator) != 0
        || (cellLength % uint32_t(denominator) != 0 && cellLength < height))
        return nullptr;
    const quint64 reducedWidth = (quint64(width) + denominator - 1) / denominator;
    const quint64 reducedHeight = (quint64(height) + denominator - 1) / denominator;
    if (reducedWidth * reducedHeight * 4 > KpImageLoader::maxBandBytes())
        return nullptr;
    std::unique_ptr<QImage> reduced(new QImage(int(reducedWidth), int(reducedHeight), QImage::Format_RGB32));
    if (reduced->isNull())
        return nullptr;
    reduced->fill(Qt::black);

    QByteArray tables;
    uint32_t tablesBytes = 0;
    void* tablesData = nullptr;
    if (TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesBytes, &tablesData) && tablesData && tablesBytes > 0)
        tables = QByteArray(static_cast<const char*>(tablesData), int(tablesBytes));
    bool anyRead = false;
    QByteArray stream;
    for (uint32_t top = 0; top < height; top += cellLength) {
        for (uint32_t left = 0; left < width; left += cellWidth) {
            const uint32_t index = tiled ? TIFFComputeTile(tif, left, top, 0, 0) : TIFFComputeStrip(tif, top, 0);
            const uint64_t rawBytes = TIFFGetStrileByteCount(tif, index);
            auto result = KpImageLoaderJPEG::ScaledRead::Broken;
            if (rawBytes > 0 && rawBytes <= fileBytes && rawBytes <= uint64_t(0x7fffffff)) {
                stream.resize(int(rawBytes));
                const tmsize_t got = tiled ? TIFFReadRawTile(tif, index, stream.data(), tmsize_t(rawBytes))
                                           : TIFFReadRawStrip(tif, index, stream.data(), tmsize_t(rawBytes));
                if (got == tmsize_t(rawBytes))
                    result = KpImageLoaderJPEG::readScaledInto(
                        tables, stream, int(samples), ycbcr, denominator, reduced.get(),
                        int(left / uint32_t(denominator)), int(top / uint32_t(denominator)));
            }
            if (result == KpImageLoaderJPEG::ScaledRead::Read)
                anyRead = true;
            else if (!anyRead)
                return nullptr;
        }
    }
    return reduced.release();
}

// The thumbnail of a JPEG-in-TIFF picture from its reduced decode (readJpegReduced), upright
// and of the given size; null when the picture is not read that way.  Width and height are
// those of the file's rows; fileBytes is the size of the file.
QImage* readJpegThumbnail(TIFF* tif, uint32_t width, uint32_t height, const QSize& uprightSize,
                          quint64 fileBytes)
{
    const bool turned = isTransposed(tif);
    const QSize size = turned ? uprightSize.transposed() : uprightSize;
    const int denominator = KpImageLoaderJPEG::thumbScaleDenominator(
        int(width), int(height), size.width(), size.height());
    std::unique_ptr<QImage> reduced(readJpegReduced(tif, width, height, denominator, fileBytes));
    if (!reduced)
        return nullptr;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    bool mirrored = false;
    bool bottomUp = false;
    orientationFlips(orientation, mirrored, bottomUp);
    QImage thumb = KpRowTarget::reduced(*reduced, size);
    reduced.reset();
    if (thumb.isNull())
        return nullptr;
    if (mirrored || bottomUp)
        thumb = thumb.mirrored(mirrored, bottomUp);
    if (turned)
        return transposed(thumb);
    return new QImage(thumb);
}

} // namespace

QMutex* KpImageLoaderTiff::mutex()
{
    static QMutex m;
    return &m;
}

QString KpImageLoaderTiff::name()
{
    return QStringLiteral("Tiff");
}

void KpImageLoaderTiff::setSummingStoredSamples(bool on)
{
    summingStoredSamples = on;
}

bool KpImageLoaderTiff::systemSupportsTiff()
{
    return true;
}

bool KpImageLoaderTiff::registerIfSupported(bool supported)
{
    if (!supported)
        return false;
    register_for(QStringLiteral("tif"), this);
    register_for(QStringLiteral("tiff"), this);
    return true;
}

QImage* KpImageLoaderTiff::load(const QString& path, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->load(path, exif, icc);
    QMutexLocker lock(mutex());
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Tiff))
        return nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    const TiffHandle tif = openPicture(path, width, height);
    if (!tif)
        return nullptr;
    appendProfile(tif.get(), icc);
    return readPicture(tif.get(), width, height);
}

QImage* KpImageLoaderTiff::loadThumb(QString& path, int width, int height, int* fullWidth,
                                     int* fullHeight, QByteArray* exif, QByteArray* icc)
{
    if (KpImageLoader* reader = readerElsewhere(path))
        return reader->loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    if (width <= 0 || height <= 0)
        return KpImageLoader::loadThumb(path, width, height, fullWidth, fullHeight, exif, icc);
    QMutexLocker lock(mutex());
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Tiff))
        return nullptr;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    const TiffHandle tif = openPicture(path, pictureWidth, pictureHeight);
    if (!tif)
        return nullptr;
    appendProfile(tif.get(), icc);
    // The size of the picture as it is seen: turned by its orientation.
    QSize full{ int(pictureWidth), int(pictureHeight) };
    if (isTransposed(tif.get()))
        full.transpose();
    QSize size = full.scaled(width, height, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    const quint64 wholeBytes = quint64(pictureWidth) * pictureHeight * 4;
    const bool sampled = size.width() < full.width() && size.height() < full.height()
                         && (wholeBytes > smallPictureBytes || wholeBytes > maxDecodeBytes());
    std::unique_ptr<QImage> thumb;
    if (sampled) {
        thumb.reset(readJpegThumbnail(tif.get(), pictureWidth, pictureHeight, size,
                                        quint64(qMax<qint64>(QFileInfo(path).size(), 0))));
        if (!thumb)
            thumb.reset(readThumbnail(tif.get(), pictureWidth, pictureHeight, QSize(width, height)));
    } else if (wholeBytes <= maxDecodeBytes()) {
        // A small picture is read whole and reduced as every other format's.
        QImage* whole = readPicture(tif.get(), pictureWidth, pictureHeight);
        if (whole)
            thumb.reset(toThumbSize(whole, width, height));
    }
    if (!thumb)
        return nullptr;
    if (fullWidth)
        *fullWidth = full.width();
    if (fullHeight)
        *fullHeight = full.height();
    return thumb.release();
}
