#ifndef KPBENCHFORMATS_H
#define KPBENCHFORMATS_H

// The thumbnail and the store listing of a 16k picture of every format the store reads, in one
// run: JPEG and TIFF (decoded at a reduced scale, or a band at a time) beside PNG (RGB, RGBA
// with 8 and with 16 bits a sample, grey interlaced, an RGB gradient interlaced, and two 69-byte files of a single row beyond the size
// rule, whose goal is their refusal as too large), GIF (a whole flat picture, the 35-byte file
// of a 16383 x 16383 screen, and a 65535 x 65535 picture on a screen of 16 x 16, to be refused),
// BMP (24 bits cut to 64 kB, 8-bit runs bottom up and top down, and a single row of 268435456
// pixels, to be refused), a stereo MPO and a JPEG named .png.  Each row is measured in a process
// of its own (KpBench::measureInChild): the thumbnail the loader gives (124 x 124), the listing
// (KpImage::newImage: thumbnail, size and the composed store thumbnail), and as baseline the
// road every format but JPEG and TIFF took before: the whole picture decoded by the toolkit
// (the first picture of an MPO by the JPEG loader) and scaled.  Beside the RGB TIFF, RGBA TIFFs
// of 8 and 16 bits a sample in strips and in tiles, whose baseline is the same thumbnail with
// the rows through libtiff's RGBA conversion (the road they took before their samples were
// summed as stored).  Beside the PNG, GIF and TIFF
// rows the floor: the format library's own read of every row of the same file (libpng, giflib,
// libtiff), measured in the same run.  Goal: every file within 200 MB for its thumbnail and its
// listing, and its thumbnail within 1.25 times the floor in processor seconds (on a busy machine
// they show what the work costs apart from the waiting); a file no library reads here (JPEG,
// BMP, MPO) within 2 s.  The TIFF rows with alpha are photographs with a mask (PhotoTiff: no two
// rows or tiles alike) in tiles taller than a band, in smaller tiles and in strips, beside one
// flat picture whose rows repeat.

#include "ImageFixtures.h"
#include "KpCropRect.h"
#include "KpBenchSupport.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderMPO.h"
#include "KpImageLoaderTiff.h"
#include "KpImageSettings.h"
#include "TiffWriting.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

namespace KpBenchFormats {

const int kSide = 16384;
const unsigned char kRgb[3] = {200, 120, 60};

inline void little(QByteArray& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

inline bool save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A flat grey PNG, interlaced (Adam7), written with libpng; with rgbGradient an RGB one whose
// red grows to the right and green downwards.
inline bool writePngInterlaced(const QString& path, bool rgbGradient = false)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, rgbGradient ? 1 : 6);
    png_set_IHDR(png, info, kSide, kSide, 8, rgbGradient ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(size_t(kSide) * (rgbGradient ? 3 : 1), 150);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < kSide; ++y) {
            if (rgbGradient) {
                for (int x = 0; x < kSide; ++x) {
                    row[size_t(x) * 3] = png_byte(x * 255 / (kSide - 1));
                    row[size_t(x) * 3 + 1] = png_byte(y * 255 / (kSide - 1));
                    row[size_t(x) * 3 + 2] = 96;
                }
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A flat RGBA PNG, 8 or 16 bits a sample, the top half half transparent, written with libpng.
inline bool writePngRgba(const QString& path, bool sixteenBit)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kSide, kSide, sixteenBit ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t sampleBytes = sixteenBit ? 2 : 1;
    std::vector<png_byte> row(size_t(kSide) * 4 * sampleBytes);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const unsigned char rgba[4] = { kRgb[0], kRgb[1], kRgb[2], png_byte(y < kSide / 2 ? 128 : 255) };
            for (int c = 0; c < 4; ++c)
                for (size_t b = 0; b < sampleBytes; ++b)   // 16 bits: the byte twice, big-endian
                    row[(size_t(x) * 4 + size_t(c)) * sampleBytes + b] = rgba[c];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// The 69 bytes of a PNG announcing width x 1 pixels (8-bit RGB, or 16-bit RGBA), with a few
// bytes of picture data: within the pixel bound, a single row beyond any band.
inline QByteArray widePngHeader(quint32 width, bool sixteenBit)
{
    QByteArray header;
    for (quint32 v : { width, quint32(1) })
        for (int i = 3; i >= 0; --i)
            header.append(char((v >> (8 * i)) & 0xff));
    header.append(char(sixteenBit ? 16 : 8)).append(char(sixteenBit ? 6 : 2)).append(3, '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + ImageFixtures::pngChunk("IHDR", header)
           + ImageFixtures::pngChunk("IDAT", QByteArray("\x78\x01\x62\x60\x00\x00\x00\x00\x00\x00\x00\x00", 12))
           + ImageFixtures::pngChunk("IEND", QByteArray());
}

inline QByteArray bmpHeader(int bits, int compression, quint32 dataBytes, int colours)
{
    const quint32 offset = 14 + 40 + quint32(colours) * 4;
    QByteArray bmp("BM");
    little(bmp, offset + dataBytes, 4);
    little(bmp, 0, 4);
    little(bmp, offset, 4);
    little(bmp, 40, 4);
    little(bmp, kSide, 4);
    little(bmp, kSide, 4);
    little(bmp, 1, 2);
    little(bmp, quint32(bits), 2);
    little(bmp, quint32(compression), 4);
    little(bmp, dataBytes, 4);
    little(bmp, 2835, 4);
    little(bmp, 2835, 4);
    little(bmp, quint32(colours), 4);
    little(bmp, 0, 4);
    for (int i = 0; i < colours; ++i)
        little(bmp, i == 0 ? (quint32(kRgb[0]) << 16 | quint32(kRgb[1]) << 8 | kRgb[2]) : 0, 4);
    return bmp;
}

// 24 bits, its header promising 16384 rows, the file cut to 64 kB.
inline bool writeBmpCut(const QString& path)
{
    QByteArray bmp = bmpHeader(24, 0, quint32(kSide) * kSide * 3, 0);
    QByteArray row;
    for (int x = 0; x < kSide; ++x)
        row.append(char(kRgb[2])).append(char(kRgb[1])).append(char(kRgb[0]));
    while (bmp.size() < 65536)
        bmp += row;
    return save(path, bmp.left(65536));
}

// A flat JPEG (4:2:0, quality 90), with an EXIF block in front when asked (an MPO's pictures
// begin so); in memory.
inline QByteArray flatJpeg(bool withExif)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kSide;
    cinfo.image_height = kSide;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (withExif)
        cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (withExif) {
        static const char exif[] = "Exif\0\0II*\0\10\0\0\0\0\0\0\0\0\0";
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), sizeof(exif) - 1);
    }
    std::vector<JSAMPLE> row(size_t(kSide) * 3);
    for (int x = 0; x < kSide; ++x)
        std::copy(kRgb, kRgb + 3, row.begin() + x * 3);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray out(reinterpret_cast<const char*>(buffer), int(size));
    std::free(buffer);
    return out;
}

// A flat RGB TIFF in Deflate strips of 16 rows.
inline bool writeTiff(const QString& path)
{
    TiffWriting::Layout layout;
    layout.width = kSide;
    layout.height = kSide;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    layout.rowsPerStrip = 16;
    std::vector<unsigned char> row(size_t(kSide) * 3);
    for (int x = 0; x < kSide; ++x)
        std::copy(kRgb, kRgb + 3, row.begin() + x * 3);
    return TiffWriting::writeRows(TiffWriting::open(path, layout), [&](quint32) { return row.data(); });
}

// A Deflate TIFF of RGB (or grey) with alpha, unassociated (or associated: the colour multiplied
// by alpha), open for its pixels; null when it cannot be made.
inline TIFF* openTiffRgba(const QString& path, quint32 width, quint32 height, int bits, quint32 rowsPerStrip,
                          bool grey = false, bool associated = false, quint16 compression = COMPRESSION_ADOBE_DEFLATE)
{
    TiffWriting::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerSample = bits;
    layout.samplesPerPixel = grey ? 2 : 4;
    layout.photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
    layout.compression = compression;
    layout.rowsPerStrip = rowsPerStrip;
    TIFF* tif = TiffWriting::open(path, layout);
    if (!tif)
        return nullptr;
    const uint16_t extra = associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    return tif;
}

// ---- photographs with a mask --------------------------------------------------------------
//
// A TIFF with alpha as a photograph with a mask gives it to a thumbnail: smooth gradients with
// sensor noise on every sample (of 16 bits, the less significant byte too), and an alpha that
// runs from clear through every level to opaque, noisy as well.  No two rows, no two tiles and
// hardly two pixels side by side are alike, so no pixel is summed for another (a flat picture's
// rows repeat: they show what a repeated row costs).
struct PhotoTiff
{
    quint32 width;
    quint32 height;
    int bits;                 // 8 or 16
    bool grey;                // grey with alpha, else RGB with alpha
    bool associated;          // the colour multiplied by alpha
    quint32 tileSide;         // 0: strips
    quint32 rowsPerStrip = 1;
    // The layouts libtiff's RGBA conversion reads (8 bits, alpha unassociated): a colour table
    // (an index of 8 bits beside alpha) or CMYK inks beside alpha (0: RGB or grey as above),
    // the planes lying apart (in tiles), JPEG coding (RGB and alpha, quality 90), a mirroring
    // orientation, and tiles of tileWidth x tileLength instead of square ones.
    quint16 photometric = 0;
    bool separate = false;
    quint16 compression = COMPRESSION_ADOBE_DEFLATE;
    quint16 orientation = ORIENTATION_TOPLEFT;
    quint32 tileWidth = 0;
    quint32 tileLength = 0;

    quint32 across() const { return tileWidth ? tileWidth : tileSide; }
    quint32 down() const { return tileLength ? tileLength : tileSide; }
    int samples() const
    {
        return photometric == PHOTOMETRIC_PALETTE ? 2 : photometric == PHOTOMETRIC_SEPARATED ? 5 : grey ? 2 : 4;
    }
};

// A hash of the place, from which each sample takes its noise.
inline quint32 photoNoise(quint32 x, quint32 y)
{
    quint32 h = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u + 0x27d4eb2fu);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The samples of pixel (x, y) of 16 bits: red, green, blue (or grey), then alpha.
inline void photoPixel(const PhotoTiff& p, quint32 x, quint32 y, quint16* out)
{
    const quint32 h = photoNoise(x, y);
    const quint32 h2 = photoNoise(y, x ^ 0x5bd1e995u);
    auto noisy = [](qint64 base, quint32 bits, int scale) {
        const qint64 n = qint64(qint8(bits & 0xff)) * scale;   // about eight levels of 255 either way
        return quint16(qBound(qint64(0), base + n, qint64(65535)));
    };
    const qint64 fx = qint64(x) * 65535 / qMax<quint32>(p.width - 1, 1);
    const qint64 fy = qint64(y) * 65535 / qMax<quint32>(p.height - 1, 1);
    const qint64 red = 10000 + fx * 45000 / 65535 + ((x / 97 + y / 61) % 7) * 1200;
    const qint64 green = 8000 + fy * 50000 / 65535 + ((x * 3 + y) % 4099) * 2;
    const qint64 blue = 30000 + (fx - fy) / 3;
    // The mask: bands running across, from clear to opaque over some hundreds of pixels.
    const qint64 ramp = qint64((x / 3 + y / 2 + (x / 211) * 37) % 1024) * 110 - 20000;
    quint16 colour[3] = { noisy(red, h, 16), noisy(green, h >> 8, 16), noisy(blue, h >> 16, 16) };
    const quint16 alpha = noisy(ramp, h >> 24, 24);
    if (p.grey)
        colour[0] = quint16((quint32(colour[0]) + colour[1] + (h2 & 0xff)) / 2);
    for (int c = 0; c < 3; ++c) {
        if (p.associated)
            colour[c] = quint16((quint32(colour[c]) * alpha + 32767) / 65535);
        out[c] = colour[c];
    }
    out[3] = alpha;
}

// The colour table of a photograph in colours of a table: a ramp from dark blue through
// grey-green to light orange, every entry another colour.
inline void photoColourTable(std::vector<quint16>& map)
{
    map.assign(3 * 256, 0);
    for (int i = 0; i < 256; ++i) {
        map[size_t(i)] = quint16((20 + i * 235 / 255) * 257);
        map[size_t(256 + i)] = quint16((60 + (i * 150 / 255) - (i * i / 2000)) * 257);
        map[size_t(512 + i)] = quint16((200 - i * 150 / 255) * 257);
    }
}

// count pixels of row y from column x on, as the file stores them (samples in the machine's
// byte order, side by side).
inline void photoPixels(const PhotoTiff& p, quint32 x, quint32 y, quint32 count, unsigned char* to)
{
    const int samples = p.samples();
    if (p.photometric == PHOTOMETRIC_PALETTE || p.photometric == PHOTOMETRIC_SEPARATED) {
        for (quint32 i = 0; i < count; ++i) {
            quint16 v[4];
            photoPixel(p, x + i, y, v);
            const int r = v[0] >> 8, g = v[1] >> 8, b = v[2] >> 8;
            unsigned char* at = to + size_t(i) * size_t(samples);
            if (p.photometric == PHOTOMETRIC_PALETTE) {
                at[0] = uchar((r * 3 + g * 5 + b * 2) / 10);   // the table runs with brightness
            } else {
                const int k = (255 - qMax(r, qMax(g, b))) / 2;
                at[0] = uchar(255 - r - k);
                at[1] = uchar(255 - g - k);
                at[2] = uchar(255 - b - k);
                at[3] = uchar(k);
            }
            at[samples - 1] = uchar(v[3] >> 8);
        }
        return;
    }
    for (quint32 i = 0; i < count; ++i) {
        quint16 v[4];
        photoPixel(p, x + i, y, v);
        const quint16 s[4] = { v[0], p.grey ? v[3] : v[1], v[2], v[3] };
        for (int c = 0; c < samples; ++c) {
            if (p.bits == 16)
                std::memcpy(to + (size_t(i) * samples + c) * 2, &s[c], 2);
            else
                to[size_t(i) * samples + c] = uchar(s[c] >> 8);
        }
    }
}

// Writes the photograph as Deflate (or JPEG) tiles or strips (written fast: the reading is
// measured).
inline bool writePhotoTiff(const QString& path, const PhotoTiff& p)
{
    const bool tiled = p.tileSide || p.tileWidth;
    TIFF* tif = openTiffRgba(path, p.width, p.height, p.bits, tiled ? p.height : p.rowsPerStrip, p.grey, p.associated,
                             p.compression);
    if (!tif)
        return false;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.across());
        TIFFSetField(tif, TIFFTAG_TILELENGTH, p.down());
    }
    const int samples = p.samples();
    if (p.photometric) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, quint16(samples));
        const quint16 extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        if (p.photometric == PHOTOMETRIC_SEPARATED)
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        if (p.photometric == PHOTOMETRIC_PALETTE) {
            std::vector<quint16> map;
            photoColourTable(map);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
        }
    }
    if (p.orientation != ORIENTATION_TOPLEFT)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
    if (p.separate)
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    if (p.compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    else
        TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
    const size_t pixelBytes = size_t(samples) * size_t(p.bits / 8);
    if (p.separate) {
        // Each plane's tiles after the other's: the samples of the pixels taken apart.
        const quint32 across = p.across(), down = p.down();
        const size_t sampleBytes = size_t(p.bits / 8);
        std::vector<unsigned char> pixels(size_t(across) * down * pixelBytes);
        std::vector<unsigned char> plane(size_t(across) * down * sampleBytes);
        bool ok = true;
        for (quint32 top = 0; top < p.height && ok; top += down)
            for (quint32 left = 0; left < p.width && ok; left += across) {
                for (quint32 i = 0; i < down; ++i)
                    photoPixels(p, left, top + i, across, pixels.data() + size_t(i) * across * pixelBytes);
                for (int s = 0; s < samples && ok; ++s) {
                    for (size_t k = 0; k < size_t(across) * down; ++k)
                        std::memcpy(plane.data() + k * sampleBytes, pixels.data() + k * pixelBytes + size_t(s) * sampleBytes,
                                    sampleBytes);
                    ok = TIFFWriteTile(tif, plane.data(), left, top, 0, quint16(s)) >= 0;
                }
            }
        TIFFClose(tif);
        return ok;
    }
    if (!tiled) {
        std::vector<unsigned char> row(size_t(p.width) * pixelBytes);
        return TiffWriting::writeRows(tif, [&](quint32 y) {
            photoPixels(p, 0, y, p.width, row.data());
            return static_cast<const void*>(row.data());
        });
    }
    const quint32 across = p.across(), down = p.down();
    std::vector<unsigned char> tile(size_t(across) * down * pixelBytes);
    bool ok = true;
    for (quint32 top = 0; top < p.height && ok; top += down)
        for (quint32 left = 0; left < p.width && ok; left += across) {
            for (quint32 i = 0; i < down; ++i)
                photoPixels(p, left, top + i, across, tile.data() + size_t(i) * across * pixelBytes);
            ok = TIFFWriteTile(tif, tile.data(), left, top, 0, 0) >= 0;
        }
    TIFFClose(tif);
    return ok;
}

// A flat 16-bit RGBA TIFF of the photographs' size in their tall tiles, the top half half
// transparent: its rows repeat (what a repeated row costs beside the photograph).
inline bool writeFlatTallTiles(const QString& path)
{
    const quint32 width = 65535, height = 1024, side = 512;
    TIFF* tif = openTiffRgba(path, width, height, 16, height);
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, side);
    std::vector<quint16> tile(size_t(side) * side * 4);
    bool ok = true;
    for (quint32 top = 0; top < height && ok; top += side) {
        const quint16 alpha = top < height / 2 ? 128 * 257 : 65535;
        for (size_t i = 0; i < tile.size(); ++i)
            tile[i] = i % 4 == 3 ? alpha : quint16(kRgb[i % 4] * 257);
        for (quint32 left = 0; left < width && ok; left += side)
            ok = TIFFWriteTile(tif, tile.data(), left, top, 0, 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// The road of every format but JPEG and TIFF before: the whole picture, then scaled.
inline bool wholeThenScaled(const QString& path)
{
    std::unique_ptr<QImage> whole;
    if (path.endsWith(QLatin1String(".mpo"))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        auto* jpeg = dynamic_cast<KpImageLoaderJPEG*>(KpImageLoader::loader(QStringLiteral("jpg")));
        whole.reset(jpeg->loadFromData(KpImageLoaderMPO::firstPicture(file.readAll()), nullptr, nullptr));
    } else {
        QImageReader::setAllocationLimit(0);
        QImageReader reader(path);
        whole.reset(new QImage(reader.read()));
    }
    if (!whole || whole->isNull())
        return false;
    const QImage thumb = whole->scaled(124, 124, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return !thumb.isNull();
}

// ---- the floor: the format library's own read of every row --------------------------------
//
// libpng, giflib and libtiff decode every row of the file (every pass of an interlaced PNG)
// into a row of their own and nothing more: nothing is converted, nothing kept.  A thumbnail
// that must see every pixel cannot cost less; measured in the same run beside each row of
// those formats, so the ratio holds on any machine.  A file the library stops reading early
// (a cut file) is read as far as it goes.

struct PngBare
{
    std::jmp_buf jump;
};

inline void pngBareError(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngBare*>(png_get_error_ptr(png))->jump, 1);
}

inline void pngBareWarning(png_structp, png_const_charp) {}

inline bool barePng(FILE* file)
{
    PngBare bare;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &bare, pngBareError, pngBareWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row;
    if (setjmp(bare.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_init_io(png, file);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    row.assign(png_get_rowbytes(png, info), 0);
    if (interlace == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, row.data(), nullptr);
    } else {
        // Each pass as the small picture it is.
        for (int pass = 0; pass < 7; ++pass) {
            if (PNG_PASS_COLS(width, pass) == 0)
                continue;
            for (png_uint_32 r = 0; r < PNG_PASS_ROWS(height, pass); ++r)
                png_read_row(png, row.data(), nullptr);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

inline bool bareGif(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif)
        return false;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif, &type) != GIF_ERROR && type == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            break;
        while (block && DGifGetExtensionNext(gif, &block) != GIF_ERROR) {}
    }
    if (type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) != GIF_ERROR) {
        const int width = gif->Image.Width;
        std::vector<GifPixelType> line(size_t(qMax(width, 1)));
        for (int y = 0; y < gif->Image.Height; ++y)
            if (DGifGetLine(gif, line.data(), width) == GIF_ERROR)
                break;
    }
    DGifCloseFile(gif, &error);
    return true;
}

inline bool bareTiff(const QString& path)
{
    // Read with the file's own reads ("m"): libtiff reads a file it maps more slowly, and every
    // page of it that was read counts as the process's memory.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "rm");
    if (!tif)
        return false;
    if (TIFFIsTiled(tif)) {
        std::vector<unsigned char> tile(size_t(TIFFTileSize(tif)));
        for (uint32_t t = 0; t < TIFFNumberOfTiles(tif); ++t)
            if (TIFFReadEncodedTile(tif, t, tile.data(), tmsize_t(tile.size())) < 0)
                break;
    } else {
        // Each strip decoded whole: quicker than row by row, where a strip holds more than one.
        std::vector<unsigned char> strip(size_t(TIFFStripSize(tif)));
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            if (TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size())) < 0)
                break;
    }
    TIFFClose(tif);
    return true;
}

// Which library reads the file, by its first bytes: "png", "gif", "tiff", or none (the store
// reads JPEG at a reduced scale and BMP without a library: they have no such floor).
inline const char* bareLibrary(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG"))
        return "png";
    if (head.startsWith("GIF8"))
        return "gif";
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    return nullptr;
}

inline bool bareRead(const QString& path)
{
    const char* library = bareLibrary(path);
    if (!library)
        return false;
    if (std::strcmp(library, "gif") == 0)
        return bareGif(path);
    if (std::strcmp(library, "tiff") == 0)
        return bareTiff(path);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    const bool ok = barePng(file);
    std::fclose(file);
    return ok;
}

// What the loader of a picture reads of it (read(loader, path)): the picture, or, refused, its
// refusal as too large.
template <typename Read>
inline bool readOrRefused(const QString& path, bool refused, Read read)
{
    QString p = path;
    KpImageLoader* loader = KpImageLoader::loader(p);
    KpImageLoader::takeOversized();
    std::unique_ptr<QImage> image(loader ? read(loader, p) : nullptr);
    if (refused)
        return !image && KpImageLoader::takeOversized().isValid();
    return image && !image->isNull();
}

// The thumbnail of a 16k picture (or of one of that size). A picture beyond the size rule
// (refused) succeeds when it is refused as too large.
inline bool thumbnail(const QString& path, bool refused = false, const QSize& size = QSize(kSide, kSide))
{
    int w = 0, h = 0;
    const bool read = readOrRefused(path, refused, [&](KpImageLoader* loader, QString& p) {
        return loader->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr);
    });
    return read && (refused || (w >= size.width() - 1 && h >= size.height() - 1));
}

inline bool listing(const QString& path, bool refused = false)
{
    const QFileInfo info(path);
    const KpImagePtr picture = KpImage::newImage(info.absolutePath(), info.fileName());
    const bool ok = refused ? picture->isBrokenImage() && picture->isOversizedImage()
                            : !picture->isBrokenImage() && !picture->getThumbnail().isNull();
    picture->remove();
    return ok;
}

// The thumbnail of a TIFF with its rows through libtiff's RGBA conversion: what every TIFF with
// alpha, of 16 bits a sample or in tiles no taller than a band cost before its samples were
// summed as stored (KpImageLoaderTiff::setSummingStoredSamples); measured in a process of its own.
inline bool thumbnailThroughConversion(const QString& path, const QSize& size)
{
    KpImageLoaderTiff::setSummingStoredSamples(false);
    return thumbnail(path, false, size);
}

// A flat GIF picture of 65535 x 65535 on a logical screen of 16 x 16 (1.6 MB).
inline QByteArray frameOnSmallScreen()
{
    QByteArray gif = ImageFixtures::flatGif(65535, 65535);
    gif[6] = 16;
    gif[7] = 0;
    gif[8] = 16;
    gif[9] = 0;
    return gif;
}

// Writes the 16k pictures of the table into the folder (for walking the program with them).
inline bool writeAll(const QString& folder)
{
    const QDir dir(folder);
    const QByteArray left = flatJpeg(true);
    // The flat PNG, GIF and BMP (8-bit runs) are the picture tests' own writers.
    const QByteArray gif = ImageFixtures::flatGif(kSide - 1, kSide - 1);
    return save(dir.filePath("flat16k.jpg"), flatJpeg(false))
           && save(dir.filePath("rgb16k.png"), ImageFixtures::flatPng(kSide, kSide, false, 6))
           && writePngRgba(dir.filePath("rgba16k.png"), false) && writePngRgba(dir.filePath("rgba16k16.png"), true)
           && writePngInterlaced(dir.filePath("grey16k.png"))
           && writePngInterlaced(dir.filePath("gradient16k.png"), true)
           && save(dir.filePath("wide268435456.png"), widePngHeader(268435456u, false))
           && save(dir.filePath("wide2147483647.png"), widePngHeader(2147483647u, true))
           && save(dir.filePath("flat16k.gif"), gif)
           && save(dir.filePath("screen16k.gif"), gif.left(35)) && writeBmpCut(dir.filePath("cut16k.bmp"))
           && save(dir.filePath("runs16k.bmp"), ImageFixtures::flatBmp(kSide, kSide))
           && save(dir.filePath("pair16k.mpo"), left + left) && writeTiff(dir.filePath("flat16k.tif"))
           && save(dir.filePath("runsdown16k.bmp"), ImageFixtures::flatBmp(kSide, kSide, true))
           && save(dir.filePath("jpeg16k.png"), flatJpeg(false))
           && save(dir.filePath("wide268435456.bmp"),
                   ImageFixtures::bmpFile(268435456, 1, 24, 0, {}, QByteArray(), QByteArray(64, '\0')))
           && save(dir.filePath("frame65535.gif"), frameOnSmallScreen())
           && writeFlatTallTiles(dir.filePath("flattall65535x1024.tif"));
}

// The rows of the table: a caption and the file writeAll writes for it.
struct FormatRow
{
    const char* caption;
    const char* file;
    bool refused = false;   // beyond the size rule: the goal is its refusal as too large
    // The baseline is the same thumbnail through libtiff's RGBA conversion
    // (thumbnailThroughConversion) instead of the whole picture read by the toolkit.
    bool throughConversion = false;
    int width = kSide;   // the picture's size, where it is not the 16k square
    int height = kSide;
    // A photograph with a mask (PhotoTiff), written just before its row is measured and
    // removed after it (each takes up to two gigabytes).
    const PhotoTiff* photo = nullptr;
    QSize size() const { return QSize(width, height); }
};
// The photographs of the TIFF rows with alpha: 65535 x 4096 (the longest side the size rule
// admits, 2 GB of 16-bit samples) in RGBA tiles of 512, 8 and 16 bits a sample; 65535 x 1024 (a
// quarter of that, so that the whole table is measured within the hour: each of them is written
// before its row, and its baseline through libtiff's RGBA conversion takes up to ten times its
// read) in tiles of 512 (taller than a band of rows of that width) and of 256, 8 and 16 bits a
// sample, RGBA, grey with alpha and the colour multiplied by alpha; the same pixels as one-row
// strips; 8192 x 8192 in strips of 16 rows; and the layouts read through libtiff's RGBA
// conversion, each with alpha: a colour table, CMYK inks, planes lying apart, JPEG coding, a
// mirroring orientation (tiles of 512, and one-row strips), and tiles of 16384 x 1040 (68 MB,
// more than a band); CMYK inks beside alpha also at 65535 x 4096.
const PhotoTiff kPhotos[] = {
    {65535, 4096, 8, false, false, 512},  {65535, 4096, 16, false, false, 512},
    {65535, 1024, 8, true, false, 512},   {65535, 1024, 16, true, false, 512},
    {65535, 1024, 8, false, true, 512},   {65535, 1024, 16, false, true, 512},
    {65535, 1024, 8, false, false, 256},  {65535, 1024, 16, false, false, 256},
    {65535, 1024, 8, true, false, 256},   {65535, 1024, 16, true, false, 256},
    {65535, 1024, 8, false, true, 256},   {65535, 1024, 16, false, true, 256},
    {65535, 1024, 8, false, false, 0, 1}, {65535, 1024, 16, false, false, 0, 1},
    {8192, 8192, 8, false, false, 0, 16}, {8192, 8192, 16, false, false, 0, 16},
    {65535, 1024, 8, false, false, 512, 1, PHOTOMETRIC_PALETTE},
    {65535, 1024, 8, false, false, 512, 1, PHOTOMETRIC_SEPARATED},
    {65535, 1024, 8, false, false, 512, 1, 0, true},
    {65535, 1024, 8, false, false, 512, 1, 0, false, COMPRESSION_JPEG},
    {65535, 1024, 8, false, false, 512, 1, 0, false, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPRIGHT},
    {65535, 1024, 16, false, false, 0, 1, 0, false, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_BOTRIGHT},
    {65535, 1024, 8, false, false, 0, 1, 0, false, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT, 16384, 1040},
    {65535, 1024, 8, false, false, 0, 16, PHOTOMETRIC_PALETTE},
    {65535, 4096, 8, false, false, 512, 1, PHOTOMETRIC_SEPARATED},
};
const FormatRow kRows[] = {
    {"JPEG, RGB 4:2:0", "flat16k.jpg"},        {"TIFF, RGB, Deflate strips", "flat16k.tif"},
    {"TIFF RGBA16 flat 512 tiles", "flattall65535x1024.tif", false, true, 65535, 1024},
    {"TIFF RGBA photo 512, 4096", "photo-rgba-t512.tif", false, true, 65535, 4096, &kPhotos[0]},
    {"TIFF RGBA16 photo 512, 4096", "photo-rgba16-t512.tif", false, true, 65535, 4096, &kPhotos[1]},
    {"TIFF grey+a photo 512 tiles", "photo-ga-t512.tif", false, true, 65535, 1024, &kPhotos[2]},
    {"TIFF grey+a16 photo 512 tiles", "photo-ga16-t512.tif", false, true, 65535, 1024, &kPhotos[3]},
    {"TIFF assoc. photo 512 tiles", "photo-as-t512.tif", false, true, 65535, 1024, &kPhotos[4]},
    {"TIFF assoc.16 photo 512 tiles", "photo-as16-t512.tif", false, true, 65535, 1024, &kPhotos[5]},
    {"TIFF RGBA photo 256 tiles", "photo-rgba-t256.tif", false, true, 65535, 1024, &kPhotos[6]},
    {"TIFF RGBA16 photo 256 tiles", "photo-rgba16-t256.tif", false, true, 65535, 1024, &kPhotos[7]},
    {"TIFF grey+a photo 256 tiles", "photo-ga-t256.tif", false, true, 65535, 1024, &kPhotos[8]},
    {"TIFF grey+a16 photo 256 tiles", "photo-ga16-t256.tif", false, true, 65535, 1024, &kPhotos[9]},
    {"TIFF assoc. photo 256 tiles", "photo-as-t256.tif", false, true, 65535, 1024, &kPhotos[10]},
    {"TIFF assoc.16 photo 256 tiles", "photo-as16-t256.tif", false, true, 65535, 1024, &kPhotos[11]},
    {"TIFF RGBA photo 1-row strips", "photo-rgba-r1.tif", false, true, 65535, 1024, &kPhotos[12]},
    {"TIFF RGBA16 photo 1-row strips", "photo-rgba16-r1.tif", false, true, 65535, 1024, &kPhotos[13]},
    {"TIFF RGBA photo 16-row strips", "photo-rgba-r16.tif", false, true, 8192, 8192, &kPhotos[14]},
    {"TIFF RGBA16 photo 16-row strips", "photo-rgba16-r16.tif", false, true, 8192, 8192, &kPhotos[15]},
    {"TIFF table+a photo 512 tiles", "photo-pal-t512.tif", false, true, 65535, 1024, &kPhotos[16]},
    {"TIFF CMYK+a photo 512 tiles", "photo-cmyk-t512.tif", false, true, 65535, 1024, &kPhotos[17]},
    {"TIFF CMYK+a photo 512, 4096", "photo-cmyk-t512-4096.tif", false, true, 65535, 4096, &kPhotos[24]},
    {"TIFF RGBA planes photo 512", "photo-planes-t512.tif", false, true, 65535, 1024, &kPhotos[18]},
    {"TIFF RGBA JPEG photo 512", "photo-jpeg-t512.tif", false, true, 65535, 1024, &kPhotos[19]},
    {"TIFF RGBA mirrored photo 512", "photo-mirror-t512.tif", false, true, 65535, 1024, &kPhotos[20]},
    {"TIFF RGBA16 turned 180, 1-row", "photo-rot180-r1.tif", false, true, 65535, 1024, &kPhotos[21]},
    {"TIFF RGBA photo 68 MB tiles", "photo-rgba-t16384.tif", false, true, 65535, 1024, &kPhotos[22]},
    {"TIFF table+a photo 16-row", "photo-pal-r16.tif", false, true, 65535, 1024, &kPhotos[23]},
    {"PNG, RGB", "rgb16k.png"},                {"PNG, RGBA", "rgba16k.png"},
    {"PNG, RGBA 16-bit", "rgba16k16.png"},     {"PNG, grey, interlaced", "grey16k.png"},
    {"PNG, RGB gradient, interl.", "gradient16k.png"},
    {"PNG 268435456 x 1, 69 B", "wide268435456.png", true},
    {"PNG 2^31-1 x 1 16-bit, 69 B", "wide2147483647.png", true},
    {"GIF 16383, flat LZW", "flat16k.gif"},    {"GIF 16383, 35 bytes (cut)", "screen16k.gif"},
    {"BMP, 24 bits, cut to 64 kB", "cut16k.bmp"}, {"BMP, 8 bits, runs", "runs16k.bmp"},
    {"MPO, two flat JPEG", "pair16k.mpo"},
    {"BMP, 8 bits, runs, top down", "runsdown16k.bmp"}, {"JPEG named .png", "jpeg16k.png"},
    {"BMP 268435456 x 1, 24 bits", "wide268435456.bmp", true},
    {"GIF 65535^2 on a 16^2 screen", "frame65535.gif", true},
};

// Writes the pictures, measures each row in a process of its own and prints the table;
// 0 when every row is within the goal.
inline int run(int rounds, const QString& only = QString())
{
    QTemporaryDir dir;
    if (!writeAll(dir.path())) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir.path()));
        return 2;
    }
    KpImageSettings::setStoreRoot(dir.filePath("store"));
    std::printf("\n%-28s %8s | %-26s | %-26s | %-26s | %-31s | %s\n", "picture (16384 x 16384)", "file",
                "baseline: whole, scaled", "thumbnail", "listing", "ratio thumbnail/baseline,",
                "floor: the library's bare read of every row");
    std::printf("%-28s %8s | %8s %8s %8s | %8s %8s %8s | %8s %8s %8s | %-31s | %s\n", "", "", "seconds", "peak MB",
                "result", "seconds", "peak MB", "result", "seconds", "peak MB", "result",
                "time, memory; within 200 MB (2 s)",
                "seconds, processor seconds; ratio thumbnail, listing to it (processor s); within 1.25");
    auto outcome = [](const KpBench::Row& r) { return !r.ran ? "crashed" : r.succeeded ? "read" : "refused"; };
    // Of a row beyond the size rule, success is its refusal as too large.
    auto tooLarge = [](const KpBench::Row& r) { return !r.ran ? "crashed" : r.succeeded ? "too large" : "NOT too large"; };
    bool allWithin = true;
    for (const FormatRow& row : kRows) {
        if (!only.isEmpty()) {
            const QString caption = QString::fromLatin1(row.caption);
            const QStringList starts = only.split(QLatin1Char('|'));
            if (std::none_of(starts.begin(), starts.end(), [&caption](const QString& start) { return caption.startsWith(start); }))
                continue;
        }
        const QString file = dir.filePath(QString::fromLatin1(row.file));
        if (row.photo && !writePhotoTiff(file, *row.photo)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 2;
        }
        // The photograph is removed once its row is measured, whatever the outcome.
        const std::unique_ptr<const FormatRow, std::function<void(const FormatRow*)>> removed(
            &row, [file](const FormatRow* r) { if (r->photo) QFile::remove(file); });
        const bool refused = row.refused;
        const QSize size = row.size();
        // The toolkit is not asked to hold a row of gigabytes (no baseline for those rows).
        const KpBench::Row base = refused ? KpBench::Row()
                                  : row.throughConversion
                                      ? KpBench::measureInChild([file, size] { return thumbnailThroughConversion(file, size); },
                                                                row.photo ? 1 : rounds)
                                      : KpBench::measureInChild([file] { return wholeThenScaled(file); }, rounds);
        const KpBench::Row thumb = KpBench::measureInChild([file, refused, size] { return thumbnail(file, refused, size); }, rounds);
        const KpBench::Row list = KpBench::measureInChild([file, refused] { return listing(file, refused); }, rounds);
        // A file a library reads is judged by its time beside that library's own read of it (below):
        // a large picture's read may well take longer than 2 s; the others by the 2 s.
        const bool floored = !refused && bareLibrary(file) != nullptr;
        const bool within = thumb.ran && thumb.succeeded && list.ran && list.succeeded && thumb.grownMB < 200.0
                            && list.grownMB < 200.0 && (floored || (thumb.seconds < 2.0 && list.seconds < 2.0));
        allWithin = allWithin && within;
        if (refused) {
            // No baseline: the goal is the refusal itself.
            std::printf("%-28s %5.0f kB | %8s %8s %8s | %8.3f %8.1f %8s | %8.3f %8.1f %8s | %-31s | -\n", row.caption,
                        QFileInfo(file).size() / 1024.0, "-", "-", "-", thumb.seconds, thumb.grownMB, tooLarge(thumb),
                        list.seconds, list.grownMB, tooLarge(list), qPrintable(QStringLiteral("-; %1").arg(within ? "yes" : "NO")));
            std::fflush(stdout);
            continue;
        }
        // The floor, where a library reads the format.
        QString floor = QStringLiteral("-");
        if (floored) {
            const KpBench::Row bare = KpBench::measureInChild([file] { return bareRead(file); }, rounds);
            // In processor seconds: on a busy machine they show what the work costs apart from
            // the time it waits for a processor.  The thumbnail's ratio, which is judged, from
            // the two read in turn in one process (a machine whose load changes between the
            // rows' processes moves both alike).
            const double paired = KpBench::pairedRatioInChild([file] { return bareRead(file); },
                                                              [file, refused, size] { return thumbnail(file, refused, size); },
                                                              qMax(rounds, 5));
            const double toThumb = paired > 0 ? paired : thumb.cpuSeconds / qMax(bare.cpuSeconds, 1e-9);
            const double toList = list.cpuSeconds / qMax(bare.cpuSeconds, 1e-9);
            // A thumbnail of less than a millisecond is judged by that time: beside a floor of
            // next to nothing its ratio tells nothing.
            const bool close = bare.ran && bare.succeeded && (toThumb <= 1.25 || thumb.cpuSeconds < 0.001);
            allWithin = allWithin && close;
            floor = QStringLiteral("%1 %2 s, cpu %3 s; cpu %4, %5; %6").arg(QLatin1String(bareLibrary(file)), 4)
                        .arg(bare.seconds, 0, 'f', 3).arg(bare.cpuSeconds, 0, 'f', 3).arg(toThumb, 0, 'f', 2)
                        .arg(toList, 0, 'f', 2).arg(QLatin1String(close ? "yes" : "NO"));
        }
        std::printf("%-28s %5.0f kB | %8.3f %8.1f %8s | %8.3f %8.1f %8s | %8.3f %8.1f %8s | %-31s | %s\n",
                    row.caption, QFileInfo(file).size() / 1024.0, base.seconds, base.grownMB, outcome(base),
                    thumb.seconds, thumb.grownMB, outcome(thumb), list.seconds, list.grownMB, outcome(list),
                    qPrintable(QStringLiteral("%1, %2; %3").arg(thumb.seconds / qMax(base.seconds, 1e-9), 0, 'f', 3)
                                   .arg(thumb.grownMB / qMax(base.grownMB, 1e-9), 0, 'f', 3)
                                   .arg(QLatin1String(within ? "yes" : "NO"))),
                    qPrintable(floor));
        std::fflush(stdout);
    }
    std::printf("(seconds, processor seconds: median of %d; peak MB: growth of the process's peak memory during "
                "the first; listing: KpImage::newImage; baseline of the TIFF RGBA rows: the same thumbnail through "
                "libtiff's RGBA conversion (of the photographs, one round); floor of TIFF: libtiff reading the file unmapped, "
                "each tile or strip decoded whole; ratio thumbnail to the floor: the median of at least 5 rounds of the two "
                "read in turn in one process; a thumbnail under 1 ms of processor time is within, whatever its ratio; the "
                "2 s judge only the rows without a floor)\n",
                rounds);
    return allWithin ? 0 : 2;
}

// The order's copy of a 16384 x 16384 PNG print (RGB, and RGBA with transparent parts): the
// peak memory of writing it (KpImage::makeJPEGforTransfer uncut, cropJPEGforTransfer for a 3:2
// cut inside the picture and for one reaching beyond its edge) beside the baseline measured in
// the same run, the picture decoded once (KpImage::loadImage), which every other road holds.
// Goal: the copy holds no more than the one decoded picture (ratio about 1.0).
inline int runOrder(int rounds)
{
    QTemporaryDir dir;
    KpImageSettings::setStoreRoot(dir.filePath("store"));
    QDir().mkpath(dir.filePath("store"));
    const QString rgb = dir.filePath("print16k.png");
    const QString rgba = dir.filePath("print16kalpha.png");
    if (!save(rgb, ImageFixtures::flatPng(kSide, kSide, false, 6))) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir.path()));
        return 2;
    }
    {
        // RGBA: the flat colour, the top half half transparent, written with libpng.
        FILE* file = std::fopen(QFile::encodeName(rgba).constData(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(kSide) * 4);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                std::copy(kRgb, kRgb + 3, row.begin() + x * 4);
                row[size_t(x) * 4 + 3] = y < kSide / 2 ? 128 : 255;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    std::printf("\n%-44s | %8s %8s | %8s %8s | %s\n", "order copy of a 16384 x 16384 PNG print", "seconds",
                "peak MB", "baseline", "peak MB", "ratio peak copy/baseline (goal about 1.0)");
    bool within = true;
    for (const QString& file : { rgb, rgba }) {
        const QFileInfo info(file);
        const KpImagePtr picture = KpImage::newImage(info.absolutePath(), info.fileName());
        if (picture->isBrokenImage() || !picture->save()) {
            std::fprintf(stderr, "cannot store %s\n", qPrintable(file));
            return 2;
        }
        const KpBench::Row base = KpBench::measureInChild([picture] {
            std::unique_ptr<QImage> image(picture->loadImage(nullptr, nullptr));
            return bool(image);
        }, rounds);
        struct Road { const char* caption; std::function<bool()> work; };
        const KpCropRect inside(0, 2730, 16384, 10923);   // 3:2 across the whole width
        const KpCropRect beyond(-500, 2730, 16384, 10923);
        const Road roads[] = {
            { "uncut, print 1800 x 1200", [picture] {
                  picture->removeOptimized();
                  return picture->makeJPEGforTransfer(QSize(1800, 1200)) == KpImage::TransferResult::Written; } },
            { "cut 3:2 inside, print 1800 x 1200", [picture, inside] {
                  return picture->cropJPEGforTransfer(QSize(1800, 1200), &inside); } },
            { "cut 3:2 beyond the edge, 1800 x 1200", [picture, beyond] {
                  return picture->cropJPEGforTransfer(QSize(1800, 1200), &beyond); } },
        };
        for (const Road& road : roads) {
            const KpBench::Row copy = KpBench::measureInChild(road.work, rounds);
            const double ratio = copy.grownMB / qMax(base.grownMB, 1e-9);
            within = within && copy.ran && copy.succeeded && ratio < 1.15;
            std::printf("%-44s | %8.3f %8.1f | %8.3f %8.1f | %.2f%s\n",
                        qPrintable(QStringLiteral("%1, %2").arg(file == rgb ? "RGB" : "RGBA").arg(road.caption)),
                        copy.seconds, copy.grownMB, base.seconds, base.grownMB, ratio,
                        copy.ran && copy.succeeded ? "" : " (failed)");
            std::fflush(stdout);
        }
        picture->remove();
    }
    std::printf("(seconds: median of %d; peak MB: growth of the process's peak memory during the first; "
                "baseline: the picture decoded once)\n", rounds);
    return within ? 0 : 2;
}

// ---- shapes -------------------------------------------------------------------------------
//
// What a picture costs by its shape: pictures far longer than wide (or wider than long) beside
// the 16k square of the same format, in one run.  Within the pixel bound (2^28), a PNG of
// 1 x 268435456 or 16777216 x 16, a run-length bitmap of 1 x 268435456 (21 kB, top down and
// bottom up) and a TIFF of those shapes are longer a side than the size rule admits (65535):
// their goal is their refusal as too large.  The longest shapes it admits (65535 x 4096, 4096 x
// 65535: as many pixels as the square; 65535 x 16, 1 x 65535) are read.  Each row: the
// thumbnail, the listing and the whole picture (opening it), each in a process of its own,
// and the ratio of its thumbnail and listing to the square's (the baseline).  Goal: every row
// within 2 s and 200 MB for its thumbnail and listing.
//
// A second table: the thumbnails of 20 ordinary pictures (3000 x 2000 PNG, GIF and BMP) alone
// (the baseline) and while another thread opens a 16k PNG whole.  Goal: ratio about 1.

struct ShapeRow
{
    const char* caption;
    const char* file;
    const char* square;     // the file of the baseline: the square of that format
    bool refused = false;   // beyond the size rule
};

inline bool writeShapes(const QString& folder)
{
    const QDir dir(folder);
    const int tall = 268435456;
    using namespace ImageFixtures;
    return save(dir.filePath("square.png"), flatPng(kSide, kSide, false, 6))
           && save(dir.filePath("1x268435456.png"), flatPng(1, tall, true))
           && save(dir.filePath("16777216x16.png"), flatPng(16777216, 16, true))
           && save(dir.filePath("65535x4096.png"), flatPng(65535, 4096, false, 6))
           && save(dir.filePath("4096x65535.png"), flatPng(4096, 65535, false, 6))
           && save(dir.filePath("65535x16.png"), flatPng(65535, 16, false, 6))
           && save(dir.filePath("1x65535.png"), flatPng(1, 65535, false, 6))
           && save(dir.filePath("square.bmp"), flatBmp(kSide, kSide))
           && save(dir.filePath("1x268435456down.bmp"), flatBmp(1, tall, true, 5000))
           && save(dir.filePath("1x268435456up.bmp"), flatBmp(1, tall, false, 5000))
           && save(dir.filePath("16777216x16.bmp"), flatBmp(16777216, 16))
           && save(dir.filePath("65535x4096.bmp"), flatBmp(65535, 4096))
           && save(dir.filePath("4096x65535down.bmp"), flatBmp(4096, 65535, true))
           && save(dir.filePath("1x65535down.bmp"), flatBmp(1, 65535, true))
           && save(dir.filePath("square.gif"), flatGif(kSide - 1, kSide - 1))
           && save(dir.filePath("65535x4096.gif"), flatGif(65535, 4096))
           && save(dir.filePath("4096x65535.gif"), flatGif(4096, 65535))
           && writeFlatTiff(dir.filePath("square.tif"), kSide, kSide)
           && writeFlatTiff(dir.filePath("1x268435456.tif"), 1, quint32(tall))
           && writeFlatTiff(dir.filePath("16777216x16.tif"), 16777216, 16)
           && writeFlatTiff(dir.filePath("65535x4096.tif"), 65535, 4096)
           && writeFlatTiff(dir.filePath("4096x65535.tif"), 4096, 65535);
}

const ShapeRow kShapes[] = {
    {"PNG 16384 x 16384 (square)", "square.png", "square.png"},
    {"PNG 1 x 268435456", "1x268435456.png", "square.png", true},
    {"PNG 16777216 x 16", "16777216x16.png", "square.png", true},
    {"PNG 65535 x 4096", "65535x4096.png", "square.png"},
    {"PNG 4096 x 65535", "4096x65535.png", "square.png"},
    {"PNG 65535 x 16", "65535x16.png", "square.png"},
    {"PNG 1 x 65535", "1x65535.png", "square.png"},
    {"BMP runs 16384^2 (square)", "square.bmp", "square.bmp"},
    {"BMP runs 1 x 2^28, top down", "1x268435456down.bmp", "square.bmp", true},
    {"BMP runs 1 x 2^28, bottom up", "1x268435456up.bmp", "square.bmp", true},
    {"BMP runs 16777216 x 16", "16777216x16.bmp", "square.bmp", true},
    {"BMP runs 65535 x 4096", "65535x4096.bmp", "square.bmp"},
    {"BMP runs 4096 x 65535, down", "4096x65535down.bmp", "square.bmp"},
    {"BMP runs 1 x 65535, top down", "1x65535down.bmp", "square.bmp"},
    {"GIF 16383 x 16383 (square)", "square.gif", "square.gif"},
    {"GIF 65535 x 4096", "65535x4096.gif", "square.gif"},
    {"GIF 4096 x 65535", "4096x65535.gif", "square.gif"},
    {"TIFF 16384^2 (square)", "square.tif", "square.tif"},
    {"TIFF 1 x 268435456", "1x268435456.tif", "square.tif", true},
    {"TIFF 16777216 x 16", "16777216x16.tif", "square.tif", true},
    {"TIFF 65535 x 4096", "65535x4096.tif", "square.tif"},
    {"TIFF 4096 x 65535", "4096x65535.tif", "square.tif"},
};

// The thumbnail of any shape: read (or, refused, refused as too large).
inline bool shapeThumbnail(const QString& path, bool refused)
{
    return readOrRefused(path, refused, [](KpImageLoader* loader, QString& p) {
        int w = 0, h = 0;
        return loader->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr);
    });
}

inline bool shapeOpened(const QString& path, bool refused)
{
    return readOrRefused(path, refused,
                         [](KpImageLoader* loader, QString& p) { return loader->load(p, nullptr, nullptr); });
}

inline int runShapes(int rounds, const QString& only = QString())
{
    QTemporaryDir dir;
    std::printf("writing the pictures ...\n");
    std::fflush(stdout);
    if (!writeShapes(dir.path())) {
        std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(dir.path()));
        return 2;
    }
    KpImageSettings::setStoreRoot(dir.filePath("store"));
    std::printf("\n%-30s %8s | %-17s | %-17s | %-17s | %-11s | %s\n", "shape", "file", "thumbnail",
                "listing", "opening (whole)", "result", "ratio to the square: thumbnail");
    std::printf("%-30s %8s | %8s %8s | %8s %8s | %8s %8s | %-11s | %s\n", "", "", "seconds", "peak MB",
                "seconds", "peak MB", "seconds", "peak MB", "", "time, memory; listing time, memory; within 2 s / 200 MB");
    QMap<QString, std::pair<KpBench::Row, KpBench::Row>> squares;
    bool allWithin = true;
    for (const ShapeRow& row : kShapes) {
        const QString caption = QString::fromLatin1(row.caption);
        if (!only.isEmpty()) {
            const QStringList starts = only.split(QLatin1Char('|'));
            if (std::none_of(starts.begin(), starts.end(), [&caption](const QString& start) { return caption.startsWith(start); }))
                continue;
        }
        const QString file = dir.filePath(QString::fromLatin1(row.file));
        const bool refused = row.refused;
        const KpBench::Row thumb = KpBench::measureInChild([file, refused] { return shapeThumbnail(file, refused); }, rounds);
        const KpBench::Row list = KpBench::measureInChild([file, refused] { return listing(file, refused); }, rounds);
        const KpBench::Row open = KpBench::measureInChild([file, refused] { return shapeOpened(file, refused); }, 1);
        if (QString::fromLatin1(row.file) == QString::fromLatin1(row.square))
            squares.insert(QString::fromLatin1(row.square), {thumb, list});
        const bool succeeded = thumb.ran && thumb.succeeded && list.ran && list.succeeded && open.ran && open.succeeded;
        const bool within = succeeded && thumb.seconds < 2.0 && thumb.grownMB < 200.0 && list.seconds < 2.0
                            && list.grownMB < 200.0;
        allWithin = allWithin && within;
        const char* result = !thumb.ran || !list.ran || !open.ran ? "crashed"
                             : !succeeded ? (refused ? "NOT refused" : "NOT read")
                             : refused ? "too large" : "read";
        QString ratio = QStringLiteral("-");
        const auto square = squares.constFind(QString::fromLatin1(row.square));
        if (square != squares.constEnd()) {
            const KpBench::Row& t = square->first;
            const KpBench::Row& l = square->second;
            ratio = QStringLiteral("%1, %2; %3, %4")
                        .arg(thumb.seconds / qMax(t.seconds, 1e-9), 0, 'f', 3)
                        .arg(thumb.grownMB / qMax(t.grownMB, 1e-9), 0, 'f', 3)
                        .arg(list.seconds / qMax(l.seconds, 1e-9), 0, 'f', 3)
                        .arg(list.grownMB / qMax(l.grownMB, 1e-9), 0, 'f', 3);
        }
        std::printf("%-30s %5.0f kB | %8.3f %8.1f | %8.3f %8.1f | %8.3f %8.1f | %-11s | %s; %s\n", row.caption,
                    QFileInfo(file).size() / 1024.0, thumb.seconds, thumb.grownMB, list.seconds, list.grownMB,
                    open.seconds, open.grownMB, result, qPrintable(ratio), within ? "yes" : "NO");
        std::fflush(stdout);
    }
    std::printf("(seconds: median of %d, opening: one; peak MB: growth of the process's peak memory during the "
                "first; listing: KpImage::newImage)\n", rounds);

    // Ordinary thumbnails while a large picture is opened on another thread.
    const QImage ordinary = ImageFixtures::solid(3000, 2000, QColor(200, 120, 60));
    QStringList others;
    for (int i = 0; i < 20; ++i) {
        const char* format = i % 3 == 0 ? "png" : i % 3 == 1 ? "gif" : "bmp";
        const QString path = dir.filePath(QStringLiteral("ordinary%1.%2").arg(i).arg(QLatin1String(format)));
        // The toolkit writes no GIF: the picture tests' writer does.
        const bool written = i % 3 == 1 ? save(path, ImageFixtures::flatGif(3000, 2000)) : ordinary.save(path);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 2;
        }
        others.append(path);
    }
    auto thumbnails = [&others] {
        QElapsedTimer timer;
        timer.start();
        for (const QString& path : others) {
            if (!shapeThumbnail(path, false))
                return -1.0;
        }
        return timer.nsecsElapsed() / 1e9;
    };
    std::vector<double> alone, beside, slowTimes;
    for (int r = 0; r < rounds; ++r) {
        alone.push_back(thumbnails());
        std::atomic<bool> started{false};
        double slowSeconds = 0;
        std::thread slow([&dir, &started, &slowSeconds] {
            QElapsedTimer timer;
            timer.start();
            started = true;
            shapeOpened(dir.filePath("square.png"), false);
            slowSeconds = timer.nsecsElapsed() / 1e9;
        });
        while (!started)
            std::this_thread::yield();
        QThread::msleep(50);
        beside.push_back(thumbnails());
        slow.join();
        slowTimes.push_back(slowSeconds);
    }
    auto median = [](std::vector<double> v) { std::sort(v.begin(), v.end()); return v[v.size() / 2]; };
    const double a = median(alone);
    const double b = median(beside);
    std::printf("\n%-58s | %8s\n", "20 thumbnails of 3000 x 2000 PNG, GIF and BMP", "seconds");
    std::printf("%-58s | %8.3f\n", "alone (baseline)", a);
    std::printf("%-58s | %8.3f   ratio %.2f (the 16k PNG took %.3f s)\n",
                "while another thread opens a 16k PNG whole", b, b / qMax(a, 1e-9), median(slowTimes));
    std::fflush(stdout);
    return allWithin && a > 0 && b > 0 ? 0 : 2;
}

} // namespace KpBenchFormats

#endif // KPBENCHFORMATS_H
