#include "ImageFixtures.h"
#include "KpAlbumController.h"
#include "KpApplicationConfig.h"
#include "KpCropRect.h"
#include "KpIccProfile.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageLoaderMPO.h"
#include "KpImageLoaderQt.h"
#include "KpImageLoaderTiff.h"
#include "KpImageSettings.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "TiffWriting.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>
#include <memory>
#include <thread>
#include <vector>

using namespace ImageFixtures;

namespace {

// The kept markers of a JPEG stream, for checking what a save wrote.
struct Markers
{
    QList<QByteArray> app1;
    QList<QByteArray> app2;
    int components = 0;
    int densityUnit = -1;
    int xDensity = 0;
};

Markers readMarkers(const QByteArray& data)
{
    Markers m;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    for (jpeg_saved_marker_ptr p = cinfo.marker_list; p; p = p->next) {
        const QByteArray d(reinterpret_cast<const char*>(p->data), int(p->data_length));
        (p->marker == JPEG_APP0 + 1 ? m.app1 : m.app2).append(d);
    }
    m.components = cinfo.num_components;
    m.densityUnit = cinfo.density_unit;
    m.xDensity = cinfo.X_density;
    jpeg_destroy_decompress(&cinfo);
    return m;
}

// A chain of kept markers as libjpeg would hand them to the ICC reader.
class MarkerChain
{
public:
    void add(int marker, const QByteArray& data)
    {
        store.append(data);
        auto m = std::make_unique<jpeg_marker_struct>();
        m->next = nullptr;
        m->marker = UINT8(marker);
        m->original_length = unsigned(data.size());
        m->data_length = unsigned(data.size());
        m->data = reinterpret_cast<JOCTET*>(store.last().data());
        if (!nodes.empty())
            nodes.back()->next = m.get();
        nodes.push_back(std::move(m));
    }
    bool read(QByteArray* profile)
    {
        jpeg_decompress_struct cinfo{};
        cinfo.marker_list = nodes.empty() ? nullptr : nodes.front().get();
        JOCTET* data = nullptr;
        unsigned int length = 0;
        const bool ok = read_icc_profile(&cinfo, &data, &length);
        if (ok)
            *profile = QByteArray(reinterpret_cast<const char*>(data), int(length));
        else if (data || length)
            return true;   // a failed read must not hand out a buffer
        std::free(data);
        return ok;
    }

private:
    QList<QByteArray> store;
    std::vector<std::unique_ptr<jpeg_marker_struct>> nodes;
};

QByteArray fileBytes(const QString& path) { return readFile(path); }

// An installation whose resources hold an icon folder and a configuration that names png as
// the icons' type; the program's resource lookup uses it until the test resets it.  Returns
// the icon folder with a trailing slash (empty when it could not be made).
QString iconInstallation(const QTemporaryDir& install)
{
    if (!QDir().mkpath(install.filePath("Resources/icons"))
        || !QDir().mkpath(install.filePath("Resources/config"))
        || !writeFile(install.filePath("Resources/config/default.xml"),
                      "<config><icon_type>png</icon_type></config>"))
        return QString();
    KpTestSupport::useInstallRoot(install.path());
    KpApplicationConfig::setInstance(
        new KpApplicationConfig(install.filePath("Resources/config/default.xml")));
    return install.filePath("Resources/icons/");
}


// How a test TIFF is laid out in its file.
struct TiffLayout
{
    int width = 0;
    int height = 0;
    bool bilevel = false;     // 1 bit, white is 0, group 4 in one strip; else RGB, deflated
    bool tiled = false;       // tiles of tileWidth x tileLength
    int tileWidth = 256;
    int tileLength = 256;
    bool jpeg = false;        // RGB as JPEG (YCbCr) instead of Deflate
    bool separate = false;    // one plane per colour
    int orientation = ORIENTATION_TOPLEFT;
    int rowsPerStrip = 64;
};

// An 8-bit grey picture of that size in one uncompressed strip.
TiffWriting::Layout greyLayout(quint32 width, quint32 height)
{
    TiffWriting::Layout grey;
    grey.width = width;
    grey.height = height;
    grey.samplesPerPixel = 1;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    return grey;
}

// The colour of a place of the upright picture: four quadrants, red, green, blue and white
// (black, white, white and black in a bilevel picture).
QRgb quadrantColour(const TiffLayout& layout, int x, int y)
{
    const bool right = x >= layout.width / 2;
    const bool bottom = y >= layout.height / 2;
    if (layout.bilevel)
        return right == bottom ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    if (!bottom)
        return right ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
    return right ? qRgb(255, 255, 255) : qRgb(0, 0, 255);
}

// The quadrant picture as a PNG of 8-bit RGB or 16-bit RGBA (opaque) samples, deflated a row at
// a time without ever holding the picture; with cut, only the header and the first bytes of
// the picture data (a 69-byte file for any size).
QByteArray quadrantPng(int width, int height, bool sixteenBit, bool cut = false)
{
    auto big32 = [](QByteArray& out, quint32 v) {
        for (int i = 3; i >= 0; --i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    QByteArray header;
    big32(header, quint32(width));
    big32(header, quint32(height));
    header.append(char(sixteenBit ? 16 : 8)).append(char(sixteenBit ? 6 : 2)).append(3, '\0');
    const QByteArray start = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    if (cut)
        return start + pngChunk("IDAT", QByteArray("\x78\x01\x62\x60\x00\x00\x00\x00\x00\x00\x00\x00", 12))
               + pngChunk("IEND", QByteArray());
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    const size_t sampleBytes = sixteenBit ? 8 : 3;
    std::vector<unsigned char> row(1 + size_t(width) * sampleBytes, 0);
    RowDeflater packed;
    for (int y = 0; y < height; ++y) {
        if (y == 0 || y == height / 2) {
            for (int x = 0; x < width; ++x) {
                const QRgb c = quadrantColour(layout, x, y);
                unsigned char* p = row.data() + 1 + size_t(x) * sampleBytes;
                const int values[4] = { qRed(c), qGreen(c), qBlue(c), 255 };
                for (int k = 0; k < (sixteenBit ? 4 : 3); ++k) {
                    if (sixteenBit) {
                        p[2 * k] = uchar(values[k]);
                        p[2 * k + 1] = uchar(values[k]);
                    } else {
                        p[k] = uchar(values[k]);
                    }
                }
            }
        }
        packed.add(row.data(), row.size(), y + 1 == height);
    }
    return start + pngChunk("IDAT", packed.packed()) + pngChunk("IEND", QByteArray());
}

// Writes the quadrant picture with libtiff in the given layout; the file's rows and columns
// follow its orientation, so the picture read back upright is the same for every layout.
bool writeQuadrantTiff(const QString& path, const TiffLayout& layout)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    // Where the file's first row and first column lie in the picture as it is seen: 1 top,
    // left; 2 top, right; 3 bottom, right; 4 bottom, left; 5 left, top; 6 right, top;
    // 7 right, bottom; 8 left, bottom.  From 5 on the file's rows are the picture's columns.
    const int o = layout.orientation;
    const bool rowsAreColumns = o >= ORIENTATION_LEFTTOP;
    const int w = rowsAreColumns ? layout.height : layout.width;
    const int h = rowsAreColumns ? layout.width : layout.height;
    auto colourAtFile = [&](int fx, int fy) {
        const int W = layout.width;
        const int H = layout.height;
        switch (o) {
        case ORIENTATION_TOPRIGHT: return quadrantColour(layout, W - 1 - fx, fy);
        case ORIENTATION_BOTRIGHT: return quadrantColour(layout, W - 1 - fx, H - 1 - fy);
        case ORIENTATION_BOTLEFT: return quadrantColour(layout, fx, H - 1 - fy);
        case ORIENTATION_LEFTTOP: return quadrantColour(layout, fy, fx);
        case ORIENTATION_RIGHTTOP: return quadrantColour(layout, W - 1 - fy, fx);
        case ORIENTATION_RIGHTBOT: return quadrantColour(layout, W - 1 - fy, H - 1 - fx);
        case ORIENTATION_LEFTBOT: return quadrantColour(layout, fy, H - 1 - fx);
        default: return quadrantColour(layout, fx, fy);
        }
    };
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(layout.orientation));
    bool ok = true;
    if (layout.bilevel) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
        std::vector<unsigned char> line(size_t((w + 7) / 8));
        for (int fy = 0; fy < h && ok; ++fy) {
            std::fill(line.begin(), line.end(), 0);
            for (int fx = 0; fx < w; ++fx) {
                if (qRed(colourAtFile(fx, fy)) == 0)
                    line[size_t(fx / 8)] |= uchar(0x80 >> (fx % 8));
            }
            ok = TIFFWriteScanline(tif, line.data(), uint32_t(fy), 0) >= 0;
        }
        TIFFClose(tif);
        return ok;
    }
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    if (layout.jpeg) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    }
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, layout.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    auto sample = [&](int fx, int fy, int s) {
        const QRgb c = colourAtFile(fx, fy);
        return uchar(s == 0 ? qRed(c) : s == 1 ? qGreen(c) : qBlue(c));
    };
    if (layout.tiled) {
        const int tw = layout.tileWidth;
        const int tl = layout.tileLength;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tw));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tl));
        std::vector<unsigned char> buffer(size_t(tw) * tl * 3);
        for (int ty = 0; ty < h && ok; ty += tl) {
            for (int tx = 0; tx < w && ok; tx += tw) {
                std::fill(buffer.begin(), buffer.end(), 0);
                for (int y = 0; y < tl && ty + y < h; ++y)
                    for (int x = 0; x < tw && tx + x < w; ++x)
                        for (int s = 0; s < 3; ++s)
                            buffer[size_t((y * tw + x) * 3 + s)] = sample(tx + x, ty + y, s);
                ok = TIFFWriteTile(tif, buffer.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
        }
        TIFFClose(tif);
        return ok;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(layout.rowsPerStrip));
    std::vector<unsigned char> line(size_t(w) * 3);
    for (int plane = 0; plane < (layout.separate ? 3 : 1) && ok; ++plane) {
        for (int fy = 0; fy < h && ok; ++fy) {
            if (layout.separate) {
                for (int fx = 0; fx < w; ++fx)
                    line[size_t(fx)] = sample(fx, fy, plane);
            } else {
                for (int fx = 0; fx < w; ++fx)
                    for (int s = 0; s < 3; ++s)
                        line[size_t(fx * 3 + s)] = sample(fx, fy, s);
            }
            ok = TIFFWriteScanline(tif, line.data(), uint32_t(fy), uint16_t(plane)) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

// The highest resident memory of this process so far, in bytes.
qint64 peakResidentBytes()
{
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// A flat JPEG written with libjpeg: baseline or progressive, its colour at full resolution
// (4:4:4) or halved in both directions (4:2:0).
QByteArray libjpegPicture(int width, int height, bool progressive, bool fullChroma)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.comp_info[0].h_samp_factor = fullChroma ? 1 : 2;
    cinfo.comp_info[0].v_samp_factor = fullChroma ? 1 : 2;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = 60;
        row[size_t(x) * 3 + 1] = 120;
        row[size_t(x) * 3 + 2] = 200;
    }
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    const QByteArray result(reinterpret_cast<const char*>(out), int(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

// The RGB rows libjpeg itself gives for a stream (its default decompression), 3 bytes a pixel.
QByteArray libjpegRgbRows(const QByteArray& jpeg, QSize* size)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *size = QSize(int(cinfo.output_width), int(cinfo.output_height));
    QByteArray rows(int(cinfo.output_width * cinfo.output_height * 3), Qt::Uninitialized);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(rows.data())
            + size_t(cinfo.output_scanline) * cinfo.output_width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return rows;
}

// The stream with its frame header announcing other dimensions, and comments after the start
// of image so that its size stays within what a real file of that size could be.
QByteArray announcing(const QByteArray& jpeg, int width, int height, int padding)
{
    QByteArray bytes = jpeg;
    for (int i = 2; i + 9 < bytes.size();) {
        const uchar marker = uchar(bytes[i + 1]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height & 0xff);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width & 0xff);
            break;
        }
        i += 2 + ((uchar(bytes[i + 2]) << 8) | uchar(bytes[i + 3]));
    }
    QList<QByteArray> comments;
    for (int left = padding; left > 0; left -= 60000)
        comments.append(segment(0xFE, QByteArray(qMin(left, 60000), ' ')));
    return insertAfterSoi(bytes, comments);
}


// ---- files of the formats the toolkit loader reads a row at a time ----------------------------

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A picture of colours that are never black: what a cut file lacks is told by its black.
QImage noBlackPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 x32 = 2463534242u;
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            x32 ^= x32 << 13;
            x32 ^= x32 >> 17;
            x32 ^= x32 << 5;
            row[x] = qRgb(40 + int(x32 & 127), 40 + int((x32 >> 8) & 127), 40 + int((x32 >> 16) & 127));
        }
    }
    return image;
}

// An interlaced grey PNG written with libpng; grey (x * 7 + y * 13) % 140 + 60.
QByteArray interlacedGreyPng(int width, int height)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out,
                     [](png_structp p, png_bytep data, size_t length) {
                         static_cast<QByteArray*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data),
                                                                            qsizetype(length));
                     },
                     nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> pixels(size_t(width) * size_t(height));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[size_t(y)] = pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            rows[size_t(y)][x] = png_byte((x * 7 + y * 13) % 140 + 60);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QRgb interlacedGrey(int x, int y)
{
    const int g = (x * 7 + y * 13) % 140 + 60;
    return qRgb(g, g, g);
}

// flatGif with a background of black (colour 1 of its table), interlaced when asked.
QByteArray flatGifOnBlack(int width, int height, bool interlaced)
{
    QByteArray gif = flatGif(width, height);
    gif[11] = 1;
    if (interlaced)
        gif[13 + 12 + 9] = char(0x40);
    return gif;
}

// A bitmap of the picture: 8 bits with a colour table, or 32 bits with colour masks, bottom up
// or top down.
QByteArray bitmap(const QImage& image, int bits, bool topDown)
{
    const int width = image.width();
    const int height = image.height();
    QVector<QRgb> table;
    if (bits == 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!table.contains(image.pixel(x, y)))
                    table.append(image.pixel(x, y));
    }
    const int stride = (width * bits + 31) / 32 * 4;
    QByteArray masks;
    if (bits == 32) {
        appendLe(masks, 0x00ff0000, 4);
        appendLe(masks, 0x0000ff00, 4);
        appendLe(masks, 0x000000ff, 4);
    }
    QByteArray data;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                row.append(char(table.indexOf(image.pixel(x, y))));
            else
                appendLe(row, image.pixel(x, y) & 0xffffff, 4);
        }
        row.append(stride - row.size(), '\0');
        data.append(row);
    }
    return bmpFile(width, topDown ? -height : height, bits, bits == 32 ? 3 : 0, table, masks, data);
}

// The pixel as it lies in memory (an uninitialised 32-bit pixel is not made opaque by pixel()).
QRgb rawPixel(const QImage& image, const QPoint& at)
{
    if (image.depth() != 32)
        return 0;
    return reinterpret_cast<const QRgb*>(image.constScanLine(at.y()))[at.x()];
}
// A portable map of the picture as text ("P3"): the whole file, 12 samples a line.
QByteArray plainPpm(const QImage& image)
{
    QByteArray out = QByteArray("P3\n# made by the test\n") + QByteArray::number(image.width()) + ' '
                     + QByteArray::number(image.height()) + "\n255\n";
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            for (int v : {qRed(p), qGreen(p), qBlue(p)})
                out += QByteArray::number(v) + (++n % 12 == 0 ? '\n' : ' ');
        }
    }
    return out;
}

// A raw grey map ("P5") whose grey is (x * 7 + y * 13) % 140 + 60: never black.
QByteArray greyPgm(int width, int height)
{
    QByteArray out = QByteArray("P5\n") + QByteArray::number(width) + ' ' + QByteArray::number(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.append(char((x * 7 + y * 13) % 140 + 60));
    return out;
}

// An X bitmap of width x height whose every byte is the value given ("0x.." a value, 12 a
// line), as the toolkit and other programs write it.
QByteArray xbmText(int width, int height, int value)
{
    QByteArray out = QByteArray("#define picture_width ") + QByteArray::number(width) + "\n#define picture_height "
                     + QByteArray::number(height) + "\nstatic char picture_bits[] = {\n";
    const int count = (width + 7) / 8 * height;
    for (int i = 0; i < count; ++i) {
        out += QByteArray("0x") + QByteArray::number(value, 16).rightJustified(2, '0');
        out += i + 1 == count ? QByteArray(" };\n") : (i % 12 == 11 ? QByteArray(",\n") : QByteArray(", "));
    }
    return out;
}

// A sample of the noise picture: every sample of every pixel its own value (a hash of its
// place), 8 or 16 bits.
unsigned noiseSample(int x, int y, int s, int bits)
{
    quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(s + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return bits == 16 ? (h & 0xffffu) : (h & 0xffu);
}

// How else a noise TIFF may be stored: its tiles, its coding, its alpha.
struct NoiseStorage
{
    QSize tile = QSize(64, 48);
    uint16_t compression = COMPRESSION_LZW;
    bool associated = false;   // the colour multiplied by the pixel's alpha
    bool bigEndian = false;    // the file in the byte order of Motorola (MM) instead of Intel (II)
    uint16_t predictor = 0;    // 2: horizontal differencing (LZW and Deflate)
};

// A noise TIFF of that size (the size of its rows) in LZW: grey (1 sample), grey with alpha (2),
// RGB (3) or RGB with unassociated alpha (4), in strips of 16 rows or tiles of 64 x 48, tagged
// with the orientation.
bool writeNoiseTiff(const QString& path, const QSize& size, int bits, int samples, bool tiled, int orientation,
                    const NoiseStorage& storage = NoiseStorage())
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), storage.bigEndian ? "wb" : "wl");
    if (!tif)
        return false;
    const int w = size.width();
    const int h = size.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, storage.compression);
    if (storage.predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, storage.predictor);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    if (samples == 4 || samples == 2) {
        const uint16_t extra = storage.associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    const int bytes = bits / 8;
    auto put = [&](unsigned char* to, int x, int y) {
        const bool withAlpha = samples == 2 || samples == 4;
        for (int s = 0; s < samples; ++s) {
            unsigned v = noiseSample(x, y, s, bits);
            // Associated: the colour multiplied by the pixel's alpha.
            if (storage.associated && withAlpha && s < samples - 1)
                v = v * noiseSample(x, y, samples - 1, bits) / (bits == 16 ? 65535u : 255u);
            if (bits == 16) {
                const uint16_t word = uint16_t(v);
                std::memcpy(to + size_t(s) * 2, &word, 2);
            } else {
                to[s] = (unsigned char)(v);
            }
        }
    };
    const size_t pixel = size_t(samples) * size_t(bytes);
    bool ok = true;
    if (tiled) {
        const int tw = storage.tile.width();
        const int tl = storage.tile.height();
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tw));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tl));
        std::vector<unsigned char> tile(size_t(tw) * tl * pixel);
        for (int ty = 0; ty < h && ok; ty += tl) {
            for (int tx = 0; tx < w && ok; tx += tw) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < tl && ty + y < h; ++y)
                    for (int x = 0; x < tw && tx + x < w; ++x)
                        put(tile.data() + (size_t(y) * tw + x) * pixel, tx + x, ty + y);
                ok = TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
        std::vector<unsigned char> line(size_t(w) * pixel);
        for (int y = 0; y < h && ok; ++y) {
            for (int x = 0; x < w; ++x)
                put(line.data() + size_t(x) * pixel, x, y);
            ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

// A noise JPEG of that size, grey (1 component) or colour (3), written with libjpeg.
QByteArray noiseJpeg(const QSize& size, int components)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&cinfo, &out, &bytes);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(size.width()) * size_t(components));
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < size.width(); ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x) * components + c] = JSAMPLE(noiseSample(x, y, c, 8));
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    const QByteArray result(reinterpret_cast<const char*>(out), int(bytes));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

// A JPEG of the four quadrants (red, green, blue, white), its colour at full resolution,
// written with libjpeg a row at a time.
QByteArray quadrantJpeg(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.comp_info[0].h_samp_factor = 1;
    cinfo.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    std::vector<JSAMPLE> row(size_t(width) * 3);
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            const QRgb c = quadrantColour(layout, x, y);
            row[size_t(x) * 3] = JSAMPLE(qRed(c));
            row[size_t(x) * 3 + 1] = JSAMPLE(qGreen(c));
            row[size_t(x) * 3 + 2] = JSAMPLE(qBlue(c));
        }
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    const QByteArray result(reinterpret_cast<const char*>(out), int(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

// The header of an XPM picture of width x height pixels of one colour, and its first row.
QByteArray xpmHeader(int width, int height)
{
    return QByteArray("/* XPM */\nstatic char *long_xpm[] = {\n\"") + QByteArray::number(width) + ' '
           + QByteArray::number(height) + " 1 1\",\n\"a c #C8783C\",\n\"" + QByteArray(qMin(width, 16), 'a')
           + "\",\n};\n";
}

// A GIF of the four quadrants, in a colour table of those four colours.
QByteArray quadrantGif(int width, int height)
{
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    const QList<QRgb> colours = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255) };
    GifPicture picture;
    picture.place = QRect(0, 0, width, height);
    picture.codeSize = 2;
    picture.indices.resize(qsizetype(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.indices[qsizetype(y) * width + x] = char(colours.indexOf(quadrantColour(layout, x, y)));
    return gifFile(QSize(width, height), colours, 0, { picture });
}

// The four quadrants (red, green, blue, white) as a run-length coded bitmap (8 bits), bottom
// up or top down: a file of a few bytes a row however wide the picture is.
QByteArray quadrantBmp(int width, int height, bool topDown)
{
    auto runs = [width](QByteArray& data, int left, int right) {
        for (int x = 0; x < width;) {
            const int end = x < width / 2 ? width / 2 : width;
            const int n = qMin(255, end - x);
            data.append(char(n)).append(char(x < width / 2 ? left : right));
            x += n;
        }
        data.append(char(0)).append(char(0));
    };
    QByteArray top;
    QByteArray bottom;
    runs(top, 0, 1);
    runs(bottom, 2, 3);
    QByteArray data;
    for (int r = 0; r < height; ++r) {
        const int y = topDown ? r : height - 1 - r;
        data.append(y < height / 2 ? top : bottom);
    }
    data.append(char(0)).append(char(1));
    return bmpFile(width, topDown ? -height : height, 8, 1,
                   {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}, QByteArray(), data);
}

// Runs work in a child process whose address space may grow by at most allowance bytes
// beyond what it holds when it starts, so a reader that asks for more fails there and this
// process goes on.  The answer: "ok", what the work answered when it failed, or how the child
// ended (an allocation beyond the limit ends it with std::bad_alloc, SIGABRT).  The child has
// 20 s at most (the work takes well under a second): a reader whose allocation fails may leave
// it waiting for a lock that another thread of the parent held at the fork; it then ends with
// SIGALRM instead of never.
QString inChildWithMemoryLimit(quint64 allowance, const std::function<QString()>& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("no child");
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGALRM, SIG_DFL);
        alarm(20);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const quint64 held = quint64(pages) * quint64(sysconf(_SC_PAGESIZE));
        struct rlimit limit = {};
        limit.rlim_cur = limit.rlim_max = rlim_t(held + allowance);
        QString answer = pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0
                             ? work() : QStringLiteral("no memory limit");
        const QByteArray bytes = answer.isEmpty() ? QByteArray("ok") : answer.toUtf8();
        if (write(channel[1], bytes.constData(), size_t(bytes.size())) < 0)
            _exit(2);
        _exit(0);
    }
    close(channel[1]);
    QByteArray told;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof(buffer))) > 0;)
        told.append(buffer, int(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGALRM ? QStringLiteral("the child did not end within 20 s")
                                           : QStringLiteral("the child ended with signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(told);
}

} // namespace

Q_DECLARE_METATYPE(TiffLayout)

class TestImageLoaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loaderBySuffix_data();
    void loaderBySuffix();
    void supportedFormats();
    void tiffRegistrationFollowsThePlatform();

    void scaleDenominator_data();
    void scaleDenominator();
    void thumbnailDecodesScaledAndReportsFullSize_data();
    void thumbnailDecodesScaledAndReportsFullSize();

    void colourPictureLoadsWithLibraryColours_data();
    void colourPictureLoadsWithLibraryColours();
    void greyAndCmykDecoding();
    void exifBlockIsTheFirstExifApp1();
    void exifAndIccIgnoredWhenSwitchedOff();
    void truncatedAndMissingFiles();
    void densityIsConverted();

    void saveQualityIsClamped();
    void greyColourTableWritesOneComponent();
    void saveCarriesExifAndIcc();
    void oversizedExifFailsTheSave();

    void iccWriteSplitsProfiles_data();
    void iccWriteSplitsProfiles();
    void iccReadAssemblesInAnyOrder();
    void iccReadRefusesInconsistentSets_data();
    void iccReadRefusesInconsistentSets();
    void iccMarkerRecognition();

    void mpoDecodesFirstPictureFromMemory();
    void toolkitLoaderReadsBitmapNamedJpg();
    void tiffLoadsTopRowFirstWithAlphaAndProfile();
    void tiffLayoutsReadUpright_data();
    void tiffLayoutsReadUpright();
    void turnedPictureIsTheUprightOneTurnedToThePixel_data();
    void turnedPictureIsTheUprightOneTurnedToThePixel();
    void tiffTilesPastTheRightEdgeReadAsTheUncompressedTwin_data();
    void tiffTilesPastTheRightEdgeReadAsTheUncompressedTwin();
    void tiffTallTileInEitherByteOrderReadsAsTheTwin_data();
    void tiffTallTileInEitherByteOrderReadsAsTheTwin();
    void tiffUncompressedTilesOfAnySizeReadAsTheStrips_data();
    void tiffUncompressedTilesOfAnySizeReadAsTheStrips();
    void tiffFaxTileReadsAsTheUncompressedTwin_data();
    void tiffFaxTileReadsAsTheUncompressedTwin();
    void tiffThumbnailOfStoredSamplesIsThatOfTheConversion_data();
    void tiffThumbnailOfStoredSamplesIsThatOfTheConversion();
    void tiffPictureWithAlphaReadsWholeAsItsPixels_data();
    void tiffPictureWithAlphaReadsWholeAsItsPixels();
    void tiffOneHugeTileIsReadOnceARowAtATime();
    void tiffUncompressedTileIsReadInParts_data();
    void tiffUncompressedTileIsReadInParts();
    void tiffThumbnailOfAHugePageStaysSmall();
    void jpegAnnouncingTooManyPixelsIsRefused_data();
    void jpegAnnouncingTooManyPixelsIsRefused();
    void jpegOfSeveralScansCountsItsCoefficients_data();
    void jpegOfSeveralScansCountsItsCoefficients();
    void jpegProgressiveCoefficientBound_data();
    void jpegProgressiveCoefficientBound();
    void pngTextChunksAreNotRead();
    void toolkitFormatsFollowTheSizeRule_data();
    void toolkitFormatsFollowTheSizeRule();
    void toolkitReadsOnlyFormatsThatHoldTheirOwnPixels_data();
    void toolkitReadsOnlyFormatsThatHoldTheirOwnPixels();
    void cutFilesGiveDefinedPixels_data();
    void cutFilesGiveDefinedPixels();
    void headersBeyondTheBoundAreTooLarge_data();
    void headersBeyondTheBoundAreTooLarge();
    void mapsWithinTheRuleAreRead_data();
    void mapsWithinTheRuleAreRead();
    void tiffTurnedPictureCostsWhatItCostsUpright_data();
    void tiffTurnedPictureCostsWhatItCostsUpright();
    void veryWideAndTallPicturesStayWithinAMemoryLimit_data();
    void veryWideAndTallPicturesStayWithinAMemoryLimit();
    void runLengthBitmapThumbnailStaysSmall_data();
    void runLengthBitmapThumbnailStaysSmall();
    void longPicturesGiveAThumbnailAtLeastOnePixelHigh_data();
    void longPicturesGiveAThumbnailAtLeastOnePixelHigh();
    void aSlowPictureHoldsUpNoOtherThumbnail_data();
    void aSlowPictureHoldsUpNoOtherThumbnail();
    void iconsFromTheResources();
    void iconPicturesAreDecodedWhenFirstDrawn();
    void suffixOfTheFileNameOnly_data();
    void suffixOfTheFileNameOnly();

private:
    QTemporaryDir store;
};

void TestImageLoaders::initTestCase()
{
    if (qEnvironmentVariableIsSet("KP_WRITE_FIXTURES"))
        QVERIFY(writeAll(fixtureDir()));
    QVERIFY(store.isValid());
    KpImageSettings::setStoreRoot(store.path());
}

void TestImageLoaders::init()
{
    KpImageSettings::setUseEXIF(true);
    KpImageSettings::setUseICC(true);
}

void TestImageLoaders::loaderBySuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("loader");   // empty: none
    QTest::newRow("photo.JPG") << "photo.JPG" << "JPEG";
    QTest::newRow("JPG") << "JPG" << "JPEG";
    QTest::newRow("JPEG") << "JPEG" << "JPEG";
    QTest::newRow("a.b.jpeg") << "a.b.jpeg" << "JPEG";
    QTest::newRow("ends in dot") << "scan." << "JPEG";
    QTest::newRow(".Jpg") << "photo.Jpg" << "JPEG";
    QTest::newRow(".jPeg") << "photo.jPeg" << "JPEG";
    QTest::newRow(".Tif") << "scan.Tif" << "Tiff";
    QTest::newRow(".Png") << "icon.Png" << "Qt";
    QTest::newRow(".Gif") << "anim.Gif" << "Qt";
    QTest::newRow(".Bmp") << "scan.Bmp" << "Qt";
    QTest::newRow(".Mpo") << "pair.Mpo" << "MPO";
    QTest::newRow("dot in a folder's name") << "/opt/with.dot/logo" << "";
    QTest::newRow("suffix after a dotted folder") << "/opt/with.dot/logo.png" << "Qt";
    QTest::newRow("mpo") << "pair.mpo" << "MPO";
    QTest::newRow("MPO") << "pair.MPO" << "MPO";
    QTest::newRow("png") << "icon.png" << "Qt";
    QTest::newRow("GIF") << "anim.GIF" << "Qt";
    QTest::newRow("$JPEG") << "$JPEG" << "Qt";
    QTest::newRow("tif") << "scan.tif" << "Tiff";
    QTest::newRow("TIFF") << "scan.TIFF" << "Tiff";
    QTest::newRow("unknown") << "notes.txt" << "";
}

void TestImageLoaders::loaderBySuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, loader);
    if (loader.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't load format"));
    KpImageLoader* found = KpImageLoader::loader(name);
    QCOMPARE(found ? found->name() : QString(), loader);
}

void TestImageLoaders::supportedFormats()
{
    const QString formats = KpImageLoader::supportedImageFormats();
    QVERIFY(formats.startsWith("*. "));
    QVERIFY(!formats.contains("$JPEG"));
    const QStringList entries = formats.split(' ');
    for (const char* key : {"jpg", "JPG", "jpeg", "JPEG", "mpo", "MPO", "png", "PNG", "tif", "TIF",
                            "tiff", "TIFF", "gif", "GIF"})
        QVERIFY2(entries.contains(QStringLiteral("*.") + key), key);
    QCOMPARE(formats, KpImageLoader::supportedImageFormats());
}

void TestImageLoaders::tiffRegistrationFollowsThePlatform()
{
    QVERIFY(KpImageLoaderTiff::systemSupportsTiff());
    KpImageLoaderTiff unregistered;
    QVERIFY(!unregistered.registerIfSupported(false));
    QCOMPARE(KpImageLoader::loader("x.tif")->name(), QStringLiteral("Tiff"));
    QVERIFY(KpImageLoader::loader("x.tif") != &unregistered);
}

void TestImageLoaders::scaleDenominator_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<int>("denominator");
    QTest::newRow("4000x3000") << QSize(4000, 3000) << 8;
    QTest::newRow("992x992 exactly 1/8") << QSize(992, 992) << 8;
    QTest::newRow("991x992") << QSize(991, 992) << 4;
    QTest::newRow("2000x992") << QSize(2000, 992) << 8;
    QTest::newRow("500x300") << QSize(500, 300) << 2;
    QTest::newRow("200x150") << QSize(200, 150) << 1;
    QTest::newRow("tiny") << QSize(20, 10) << 1;
}

void TestImageLoaders::scaleDenominator()
{
    QFETCH(QSize, full);
    QFETCH(int, denominator);
    QCOMPARE(KpImageLoaderJPEG::thumbScaleDenominator(full.width(), full.height(), 124, 124),
             denominator);
}

void TestImageLoaders::thumbnailDecodesScaledAndReportsFullSize_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("4000x3000") << QSize(4000, 3000) << QSize(124, 93);
    QTest::newRow("200x150") << QSize(200, 150) << QSize(124, 93);
    QTest::newRow("portrait") << QSize(600, 1200) << QSize(62, 124);
}

void TestImageLoaders::thumbnailDecodesScaledAndReportsFullSize()
{
    QFETCH(QSize, full);
    QFETCH(QSize, thumb);
    const QString path = store.filePath(QStringLiteral("gen_%1.jpg").arg(full.width()));
    QVERIFY(writeFile(path, encodeJpeg(gradient(full.width(), full.height()), 80)));

    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QString p = path;
    int w = 0, h = 0;
    std::unique_ptr<QImage> image(jpeg->loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(QSize(w, h), full);
    QCOMPARE(image->size(), thumb);
    QCOMPARE(image->format(), QImage::Format_RGB32);
    // The gradient runs from dark red on the left to bright red on the right.
    QVERIFY(qRed(image->pixel(0, thumb.height() / 2)) < 40);
    QVERIFY(qRed(image->pixel(thumb.width() - 1, thumb.height() / 2)) > 215);
}

void TestImageLoaders::colourPictureLoadsWithLibraryColours_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::newRow("4:2:0, odd size") << encodeJpeg(gradient(37, 23), 85);
    QTest::newRow("4:4:4 progressive") << libjpegPicture(40, 24, true, true);
    QTest::newRow("4:2:0 progressive") << libjpegPicture(33, 17, true, false);
    QTest::newRow("large gradient") << encodeJpeg(gradient(640, 480), 70);
}

// A full load of a colour picture has libjpeg's own RGB colours in every pixel of a 32-bit
// picture whose unused byte is 0xff.
void TestImageLoaders::colourPictureLoadsWithLibraryColours()
{
    QFETCH(QByteArray, jpeg);
    const QString path = store.filePath(QStringLiteral("colour_%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, jpeg));
    QSize size;
    const QByteArray rgb = libjpegRgbRows(jpeg, &size);

    std::unique_ptr<QImage> image(KpImageLoader::loader("jpg")->load(path, nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->format(), QImage::Format_RGB32);
    QCOMPARE(image->size(), size);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image->constScanLine(y));
        const uchar* want = reinterpret_cast<const uchar*>(rgb.constData()) + y * size.width() * 3;
        for (int x = 0; x < size.width(); ++x) {
            const QRgb expected = 0xff000000u | (uint(want[3 * x]) << 16)
                | (uint(want[3 * x + 1]) << 8) | uint(want[3 * x + 2]);
            if (row[x] != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, libjpeg gives %4")
                                     .arg(x).arg(y).arg(row[x], 8, 16).arg(expected, 8, 16)));
        }
    }
}

void TestImageLoaders::greyAndCmykDecoding()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    std::unique_ptr<QImage> grey(jpeg->load(fixture("grey.jpg"), nullptr, nullptr));
    QVERIFY(grey);
    QCOMPARE(grey->format(), QImage::Format_Indexed8);
    QCOMPARE(grey->colorCount(), 256);
    QCOMPARE(grey->color(77), qRgb(77, 77, 77));
    QVERIFY(qAbs(qGray(grey->pixel(5, 5)) - 128) <= 2);

    // K-weighted conversion of C 200, M 100, Y 50, K 255.
    std::unique_ptr<QImage> cmyk(jpeg->load(fixture("cmyk.jpg"), nullptr, nullptr));
    QVERIFY(cmyk);
    QCOMPARE(cmyk->format(), QImage::Format_RGB32);
    const QRgb p = cmyk->pixel(8, 8);
    QVERIFY2(qAbs(qRed(p) - 200) <= 3 && qAbs(qGreen(p) - 100) <= 3 && qAbs(qBlue(p) - 50) <= 3,
             qPrintable(QColor(p).name()));

    // The thumbnail of a CMYK picture is converted the same way (not a broken picture).
    QString path = fixture("cmyk.jpg");
    int w = 0, h = 0;
    std::unique_ptr<QImage> thumb(jpeg->loadThumb(path, 8, 8, &w, &h, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(thumb->size(), QSize(8, 8));
    QVERIFY(qAbs(qRed(thumb->pixel(4, 4)) - 200) <= 4);
}

void TestImageLoaders::exifBlockIsTheFirstExifApp1()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QByteArray exif;
    QByteArray icc;
    std::unique_ptr<QImage> image(jpeg->load(fixture("xmp_exif.jpg"), &exif, &icc));
    QVERIFY(image);
    QVERIFY(exif.startsWith(QByteArray("Exif\0\0", 6)));
    QCOMPARE(exif, exifBlock(false, QStringLiteral("2010:01:02 03:04:05")));
    QVERIFY(icc.isEmpty());

    // Multi-marker profile stored out of order.
    exif.clear();
    image.reset(jpeg->load(fixture("icc_multi.jpg"), &exif, &icc));
    QVERIFY(image);
    QCOMPARE(icc, fakeProfile(3000));
    QVERIFY(exif.startsWith("Exif"));

    // The thumbnail decode collects the same blocks.
    QByteArray exif2, icc2;
    QString path = fixture("icc_multi.jpg");
    image.reset(jpeg->loadThumb(path, 16, 16, nullptr, nullptr, &exif2, &icc2));
    QVERIFY(image);
    QCOMPARE(icc2, icc);
    QCOMPARE(exif2, exif);
}

void TestImageLoaders::exifAndIccIgnoredWhenSwitchedOff()
{
    KpImageSettings::setUseEXIF(false);
    KpImageSettings::setUseICC(false);
    QByteArray exif("kept");
    QByteArray icc("kept");
    std::unique_ptr<QImage> image(
        KpImageLoader::loader("jpg")->load(fixture("icc_multi.jpg"), &exif, &icc));
    QVERIFY(image);
    QCOMPARE(exif, QByteArray("kept"));
    QCOMPARE(icc, QByteArray("kept"));
}

void TestImageLoaders::truncatedAndMissingFiles()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    // A truncated file decodes (the library only warns) to its full size.
    std::unique_ptr<QImage> image(jpeg->load(fixture("truncated.jpg"), nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 48));

    QVERIFY(!jpeg->load(store.filePath("missing.jpg"), nullptr, nullptr));
    // A corrupt stream: the library's error is a warning and the result is null.
    const QString corrupt = store.filePath("corrupt.jpg");
    QVERIFY(writeFile(corrupt, QByteArray("\xFF\xD8\xFF\xE0garbage", 11) + QByteArray(200, 'x')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpImageLoaderJPEG --- WARNING"));
    QVERIFY(!jpeg->load(corrupt, nullptr, nullptr));
    QString p = corrupt;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpImageLoaderJPEG --- WARNING"));
    QVERIFY(!jpeg->loadThumb(p, 10, 10, nullptr, nullptr, nullptr, nullptr));

    // Bare names are looked up in the store only; a name outside the scheme is never read.
    QVERIFY(!jpeg->load(QStringLiteral("../../etc/passwd"), nullptr, nullptr));
    QVERIFY(writeFile(QDir(KpImageSettings::imageDirectory()).filePath("00000077.jpg"),
                      encodeJpeg(solid(4, 4, Qt::red))));
    image.reset(jpeg->load(QStringLiteral("00000077.jpg"), nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(4, 4));
}

void TestImageLoaders::densityIsConverted()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage source = solid(8, 8, Qt::gray);
    source.setDotsPerMeterX(11811);   // 300 dpi
    source.setDotsPerMeterY(11811);
    const QString path = store.filePath("dpi.jpg");
    QString p = path;
    QVERIFY(jpeg->save(&source, p, 90, nullptr, nullptr));
    const Markers m = readMarkers(fileBytes(path));
    QCOMPARE(m.densityUnit, 1);
    QCOMPARE(m.xDensity, 300);
    std::unique_ptr<QImage> back(jpeg->load(path, nullptr, nullptr));
    QCOMPARE(back->dotsPerMeterX(), int(300 * 100 / 2.54));

    source.setDotsPerMeterX(5000);   // 50 dots per centimetre
    source.setDotsPerMeterY(5000);
    QVERIFY(jpeg->save(&source, p, 90, nullptr, nullptr));
    const Markers cm = readMarkers(fileBytes(path));
    QCOMPARE(cm.densityUnit, 2);
    QCOMPARE(cm.xDensity, 50);
    back.reset(jpeg->load(path, nullptr, nullptr));
    QCOMPARE(back->dotsPerMeterX(), 5000);
}

void TestImageLoaders::saveQualityIsClamped()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage image = gradient(64, 64);
    auto saved = [&](int quality) {
        QString p = store.filePath(QStringLiteral("q%1.jpg").arg(quality));
        jpeg->save(&image, p, quality, nullptr, nullptr);
        return fileBytes(p);
    };
    QCOMPARE(saved(-1), saved(75));
    QCOMPARE(saved(120), saved(100));
    QVERIFY(saved(100) != saved(75));
}

void TestImageLoaders::greyColourTableWritesOneComponent()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage grey(16, 16, QImage::Format_Indexed8);
    grey.setColorCount(2);
    grey.setColor(0, qRgb(10, 10, 10));
    grey.setColor(1, qRgb(200, 200, 200));
    grey.fill(1);
    QString p = store.filePath("greytable.jpg");
    QVERIFY(jpeg->save(&grey, p, 90, nullptr, nullptr));
    QCOMPARE(readMarkers(fileBytes(p)).components, 1);

    grey.setColor(0, qRgb(10, 20, 10));
    QVERIFY(jpeg->save(&grey, p, 90, nullptr, nullptr));
    QCOMPARE(readMarkers(fileBytes(p)).components, 3);

    // Layouts of the toolkit that the encoder does not take are converted first.
    for (QImage::Format f : {QImage::Format_Grayscale8, QImage::Format_RGB888,
                             QImage::Format_ARGB32_Premultiplied, QImage::Format_Mono,
                             QImage::Format_MonoLSB}) {
        QImage other = gradient(17, 9).convertToFormat(f);
        QVERIFY(jpeg->save(&other, p, 90, nullptr, nullptr));
        std::unique_ptr<QImage> back(jpeg->load(p, nullptr, nullptr));
        QVERIFY(back);
        QCOMPARE(back->size(), QSize(17, 9));
    }
}

void TestImageLoaders::saveCarriesExifAndIcc()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage image = solid(8, 8, Qt::blue);
    QByteArray exif = exifBlock(true, QStringLiteral("2001:02:03 04:05:06"));
    QByteArray icc = fakeProfile(70000);
    QString p = store.filePath("markers.jpg");
    QVERIFY(jpeg->save(&image, p, 90, &exif, &icc));
    const Markers m = readMarkers(fileBytes(p));
    QCOMPARE(m.app1.size(), 1);
    QCOMPARE(m.app1.first(), exif);
    QCOMPARE(m.app2.size(), 2);
    QCOMPARE(m.app2.at(0).size(), 14 + 65519);
    QCOMPARE(m.app2.at(1).size(), 14 + 70000 - 65519);

    QByteArray exifBack, iccBack;
    std::unique_ptr<QImage> back(jpeg->load(p, &exifBack, &iccBack));
    QCOMPARE(exifBack, exif);
    QCOMPARE(iccBack, icc);

    KpImageSettings::setUseEXIF(false);
    KpImageSettings::setUseICC(false);
    QVERIFY(jpeg->save(&image, p, 90, &exif, &icc));
    const Markers none = readMarkers(fileBytes(p));
    QVERIFY(none.app1.isEmpty());
    QVERIFY(none.app2.isEmpty());
}

void TestImageLoaders::oversizedExifFailsTheSave()
{
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage image = solid(8, 8, Qt::blue);
    QByteArray exif(65534, 'e');
    QString p = store.filePath("bigexif.jpg");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpImageLoaderJPEG --- WARNING"));
    QVERIFY(!jpeg->save(&image, p, 90, &exif, nullptr));
    exif.resize(65533);
    QVERIFY(jpeg->save(&image, p, 90, &exif, nullptr));
    QString unwritable = store.filePath("no/such/folder/x.jpg");
    QVERIFY(!jpeg->save(&image, unwritable, 90, nullptr, nullptr));
}

void TestImageLoaders::iccWriteSplitsProfiles_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("one marker") << 65519 << QList<int>{65519};
    QTest::newRow("two markers") << 65520 << QList<int>{65519, 1};
    QTest::newRow("255 markers") << 255 * 65519 << QList<int>(255, 65519);
    // One byte more would wrap the sequence and count bytes: no profile is written at all.
    QTest::newRow("more than 255 markers") << 255 * 65519 + 1 << QList<int>();
}

void TestImageLoaders::iccWriteSplitsProfiles()
{
    QFETCH(int, length);
    QFETCH(QList<int>, parts);
    KpImageLoader* jpeg = KpImageLoader::loader("jpg");
    QImage image = solid(8, 8, Qt::green);
    QByteArray icc = fakeProfile(length);
    QString p = store.filePath("split.jpg");
    if (length > 255 * 65519)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("needs more than 255 markers"));
    QVERIFY(jpeg->save(&image, p, 90, nullptr, &icc));
    const Markers m = readMarkers(fileBytes(p));
    QCOMPARE(m.app2.size(), parts.size());
    for (int i = 0; i < parts.size(); ++i) {
        const QByteArray& d = m.app2.at(i);
        QVERIFY(d.startsWith(QByteArray("ICC_PROFILE\0", 12)));
        QCOMPARE(int(uchar(d.at(12))), i + 1);
        QCOMPARE(int(uchar(d.at(13))), int(parts.size()));
        QCOMPARE(int(d.size()) - 14, parts.at(i));
    }
}

void TestImageLoaders::iccReadAssemblesInAnyOrder()
{
    const QByteArray profile = fakeProfile(10);
    MarkerChain chain;
    chain.add(JPEG_APP0 + 1, QByteArray("Exif\0\0", 6));
    chain.add(JPEG_APP0 + 2, iccMarkerData(2, 2, profile.mid(4)));
    chain.add(JPEG_APP0 + 2, iccMarkerData(1, 2, profile.left(4)));
    QByteArray read;
    QVERIFY(chain.read(&read));
    QCOMPARE(read, profile);

    MarkerChain none;
    QVERIFY(!none.read(&read));
}

void TestImageLoaders::iccReadRefusesInconsistentSets_data()
{
    QTest::addColumn<QList<QByteArray>>("markers");
    const QByteArray a("aaaa"), b("bbbb"), c("cccc");
    QTest::newRow("1 and 3 of 3") << QList<QByteArray>{iccMarkerData(1, 3, a), iccMarkerData(3, 3, c)};
    QTest::newRow("sequence 0") << QList<QByteArray>{iccMarkerData(0, 1, a)};
    QTest::newRow("repeated") << QList<QByteArray>{iccMarkerData(1, 2, a), iccMarkerData(1, 2, b)};
    QTest::newRow("counts differ") << QList<QByteArray>{iccMarkerData(1, 2, a), iccMarkerData(2, 3, b)};
    QTest::newRow("above count") << QList<QByteArray>{iccMarkerData(2, 1, a)};
    QTest::newRow("no bytes") << QList<QByteArray>{iccMarkerData(1, 1, QByteArray())};
}

void TestImageLoaders::iccReadRefusesInconsistentSets()
{
    QFETCH(QList<QByteArray>, markers);
    MarkerChain chain;
    for (const QByteArray& m : markers)
        chain.add(JPEG_APP0 + 2, m);
    QByteArray read("untouched");
    QVERIFY(!chain.read(&read));
    QCOMPARE(read, QByteArray("untouched"));
}

void TestImageLoaders::iccMarkerRecognition()
{
    MarkerChain chain;
    // 13 bytes: too short; another identifier; an APP1 with the identifier: all ignored.
    chain.add(JPEG_APP0 + 2, QByteArray("ICC_PROFILE\0\1", 13));
    chain.add(JPEG_APP0 + 2, iccMarkerData(1, 1, "x").replace(0, 3, "IPC"));
    chain.add(JPEG_APP0 + 1, iccMarkerData(1, 1, "y"));
    QByteArray read;
    QVERIFY(!chain.read(&read));
    chain.add(JPEG_APP0 + 2, iccMarkerData(1, 1, "z"));
    QVERIFY(chain.read(&read));
    QCOMPARE(read, QByteArray("z"));
}

void TestImageLoaders::mpoDecodesFirstPictureFromMemory()
{
    const QString imageDir = KpImageSettings::imageDirectory();
    const QStringList before = QDir(imageDir).entryList(QDir::Files);

    QTemporaryDir card;
    const QString mpo = card.filePath("pair.mpo");
    QVERIFY(QFile::copy(fixture("pair.mpo"), mpo));

    KpImageLoader* loader = KpImageLoader::loader(mpo);
    QCOMPARE(loader->name(), QStringLiteral("MPO"));
    QByteArray exif;
    std::unique_ptr<QImage> image(loader->load(mpo, &exif, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(32, 24));
    const QRgb p = image->pixel(16, 12);
    QVERIFY(qRed(p) > 200 && qBlue(p) < 50);   // the first (red) picture
    QVERIFY(exif.startsWith("Exif"));
    // Nothing is written into the store.
    QCOMPARE(QDir(imageDir).entryList(QDir::Files), before);

    QString path = mpo;
    int w = 0, h = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 16, 16, &w, &h, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(w, h), QSize(32, 24));
    QCOMPARE(thumb->size(), QSize(16, 12));

    // A name that does not end in .mpo/.MPO is refused; a stream without a second picture too.
    const QString wrong = card.filePath("pair.MPO.jpg");
    QVERIFY(QFile::copy(fixture("pair.mpo"), wrong));
    QTest::ignoreMessage(QtWarningMsg, "KpImageLoaderMPO - filename wrong !");
    QVERIFY(!loader->load(wrong, nullptr, nullptr));
    // The suffix in any other case is read like .mpo.
    const QString mixed = card.filePath("mixed.Mpo");
    QVERIFY(QFile::copy(fixture("pair.mpo"), mixed));
    std::unique_ptr<QImage> first(loader->load(mixed, nullptr, nullptr));
    QVERIFY(first);
    QCOMPARE(first->size(), QSize(32, 24));
    const QString single = card.filePath("single.MPO");
    QVERIFY(QFile::copy(fixture("exif_intel.jpg"), single));
    QVERIFY(!loader->load(single, nullptr, nullptr));
    QVERIFY(!loader->save(image.get(), path, 90, nullptr, nullptr));
}

void TestImageLoaders::toolkitLoaderReadsBitmapNamedJpg()
{
    QTemporaryDir dir;
    const QString scan = dir.filePath("scan.jpg");
    QVERIFY(solid(5, 3, Qt::yellow).save(scan, "BMP"));
    KpImageLoader* qt = KpImageLoader::loader("bmp");
    std::unique_ptr<QImage> image(qt->load(scan, nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(5, 3));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"scan.jpg"});

    // Writing always produces JPEG, whatever the name says.
    QString out = dir.filePath("written.png");
    QVERIFY(qt->save(image.get(), out, 90, nullptr, nullptr));
    QCOMPARE(QImageReader(out).format(), QByteArray("jpeg"));
}

void TestImageLoaders::jpegAnnouncingTooManyPixelsIsRefused_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("loads");
    QTest::newRow("as written") << 16 << 16 << true;
    QTest::newRow("more pixels than allowed") << 65000 << 62000 << false;
    QTest::newRow("more pixels than the bytes can hold") << 8000 << 8000 << false;
}

// The frame header of a small JPEG patched to announce other dimensions.
void TestImageLoaders::jpegAnnouncingTooManyPixelsIsRefused()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, loads);
    QByteArray bytes = encodeJpeg(solid(16, 16, Qt::red));
    const int sof = int(bytes.indexOf(QByteArray("\xff\xc0", 2)));
    QVERIFY(sof > 0);
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    if (!loads)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refusing %1 x %2 pixels").arg(width).arg(height)));
    KpImageLoaderJPEG loader;
    std::unique_ptr<QImage> image(loader.loadFromData(bytes, nullptr, nullptr));
    QCOMPARE(bool(image), loads);
}

void TestImageLoaders::jpegOfSeveralScansCountsItsCoefficients_data()
{
    QTest::addColumn<QSize>("written");
    QTest::addColumn<QSize>("announced");   // empty: as written
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("fullChroma");
    QTest::addColumn<int>("thumbLoads");    // 1 loads, 0 refused, -1 not tried
    QTest::addColumn<int>("fullLoads");
    // A 16k progressive picture keeps 1.5 GiB of coefficients at any scale.
    QTest::newRow("16384 x 16384 progressive 4:4:4")
        << QSize(16, 16) << QSize(16384, 16384) << true << true << 0 << 0;
    // 768 MiB of coefficients: beyond the 640 MiB a file of several scans may keep, for its
    // thumbnail too.
    QTest::newRow("16384 x 16384 progressive 4:2:0")
        << QSize(16, 16) << QSize(16384, 16384) << true << false << 0 << 0;
    // The same picture baseline is read row by row at 1/8.
    QTest::newRow("16384 x 16384 baseline 4:4:4")
        << QSize(16, 16) << QSize(16384, 16384) << false << true << 1 << -1;
    QTest::newRow("4000 x 3000 progressive 4:2:0")
        << QSize(4000, 3000) << QSize() << true << false << 1 << 1;
    QTest::newRow("4000 x 3000 progressive 4:4:4")
        << QSize(4000, 3000) << QSize() << true << true << 1 << 1;
}

void TestImageLoaders::jpegOfSeveralScansCountsItsCoefficients()
{
    QFETCH(QSize, written);
    QFETCH(QSize, announced);
    QFETCH(bool, progressive);
    QFETCH(bool, fullChroma);
    QFETCH(int, thumbLoads);
    QFETCH(int, fullLoads);
    QByteArray bytes = libjpegPicture(written.width(), written.height(), progressive, fullChroma);
    const QSize size = announced.isEmpty() ? written : announced;
    if (!announced.isEmpty())
        bytes = announcing(bytes, size.width(), size.height(), 100000);
    const QString path = store.filePath(QStringLiteral("scans_%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, bytes));
    const QRegularExpression refusal(
        QStringLiteral("refusing %1 x %2 pixels").arg(size.width()).arg(size.height()));

    KpImageLoaderJPEG loader;
    if (thumbLoads >= 0) {
        if (!thumbLoads)
            QTest::ignoreMessage(QtWarningMsg, refusal);
        QString p = path;
        int w = 0, h = 0;
        std::unique_ptr<QImage> thumb(loader.loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
        QCOMPARE(bool(thumb), bool(thumbLoads));
        QCOMPARE(QSize(w, h), size);
        if (thumb && announced.isEmpty()) {
            QCOMPARE(thumb->size(), QSize(124, 93));
            QCOMPARE(loader.progressiveState(), progressive ? 1 : 0);
            const QRgb c = thumb->pixel(60, 45);
            QVERIFY(qAbs(qRed(c) - 60) < 8 && qAbs(qGreen(c) - 120) < 8 && qAbs(qBlue(c) - 200) < 8);
        }
    }
    if (fullLoads >= 0) {
        if (!fullLoads)
            QTest::ignoreMessage(QtWarningMsg, refusal);
        std::unique_ptr<QImage> full(loader.load(path, nullptr, nullptr));
        QCOMPARE(bool(full), bool(fullLoads));
        if (full)
            QCOMPARE(full->size(), size);
    }
}

// The coefficients a file of several scans keeps (2 bytes per pixel of each component at its
// own resolution) may take 640 MiB: progressive pictures up to 100 megapixels pass whatever
// their colour resolution, a 16k picture does not; the files are only announced, so that
// nothing is decoded where the budget lets a picture through.
void TestImageLoaders::jpegProgressiveCoefficientBound_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fullChroma");
    QTest::addColumn<qint64>("coefficientBytes");
    QTest::addColumn<bool>("thumbWithin");
    QTest::addColumn<bool>("fullWithin");
    QTest::newRow("4000 x 3000 4:4:4") << QSize(4000, 3000) << true << qint64(72000000) << true << true;
    QTest::newRow("11648 x 8736 (100 MP) 4:2:0")
        << QSize(11648, 8736) << false << qint64(305270784) << true << true;
    QTest::newRow("11648 x 8736 (100 MP) 4:4:4")
        << QSize(11648, 8736) << true << qint64(610541568) << true << true;
    // Coefficients within 640 MiB, but a full load also needs the picture (876 MB, 893 MB,
    // 447 MB): beyond the decode budget, so the thumbnail is refused as the full load is, and
    // the picture is never listed only to be refused wherever it is opened.
    QTest::newRow("14800 x 14800 4:2:0")
        << QSize(14800, 14800) << false << qint64(657120000) << false << false;
    QTest::newRow("14944 x 14944 4:2:0")
        << QSize(14944, 14944) << false << qint64(669969408) << false << false;
    QTest::newRow("10568 x 10568 4:4:4")
        << QSize(10568, 10568) << true << qint64(670095744) << false << false;
    QTest::newRow("15000 x 15000 4:2:0")
        << QSize(15000, 15000) << false << qint64(675720192) << false << false;
    QTest::newRow("12000 x 10000 4:4:4")
        << QSize(12000, 10000) << true << qint64(720000000) << false << false;
    QTest::newRow("16384 x 16384 4:2:0")
        << QSize(16384, 16384) << false << qint64(805306368) << false << false;
    QTest::newRow("16384 x 16384 4:4:4")
        << QSize(16384, 16384) << true << qint64(1610612736) << false << false;
}

void TestImageLoaders::jpegProgressiveCoefficientBound()
{
    QFETCH(QSize, size);
    QFETCH(bool, fullChroma);
    QFETCH(qint64, coefficientBytes);
    QFETCH(bool, thumbWithin);
    QFETCH(bool, fullWithin);
    const quint64 bound = KpImageLoaderJPEG::maxCoefficientBytes;
    QCOMPARE(bound, quint64(671088640));   // 640 MiB
    const QByteArray bytes = announcing(libjpegPicture(16, 16, true, fullChroma), size.width(),
                                        size.height(), 100000);

    // What the header says.
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    const auto release = qScopeGuard([&cinfo] { jpeg_destroy_decompress(&cinfo); });
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    QCOMPARE(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
    QCOMPARE(QSize(int(cinfo.image_width), int(cinfo.image_height)), size);
    QCOMPARE(qint64(KpImageLoaderJPEG::coefficientBytes(&cinfo)), coefficientBytes);
    QCOMPARE(KpImageLoaderJPEG::withinBudget(&cinfo, quint64(bytes.size()), 124, 124), thumbWithin);
    QCOMPARE(KpImageLoaderJPEG::withinBudget(&cinfo, quint64(bytes.size()), 0, 0), fullWithin);

    // A picture beyond the budget is refused by the loader, before anything is decoded.
    const QString path = store.filePath(QStringLiteral("bound_%1.jpg").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, bytes));
    const QRegularExpression refusal(
        QStringLiteral("refusing %1 x %2 pixels").arg(size.width()).arg(size.height()));
    KpImageLoaderJPEG loader;
    if (!thumbWithin) {
        QTest::ignoreMessage(QtWarningMsg, refusal);
        QString p = path;
        int w = 0, h = 0;
        KpImageLoader::takeOversized();
        std::unique_ptr<QImage> thumb(loader.loadThumb(p, 124, 124, &w, &h, nullptr, nullptr));
        QVERIFY(!thumb);
        QCOMPARE(QSize(w, h), size);
        QCOMPARE(KpImageLoader::takeOversized(), size);
    }
    if (!fullWithin) {
        QTest::ignoreMessage(QtWarningMsg, refusal);
        std::unique_ptr<QImage> full(loader.load(path, nullptr, nullptr));
        QVERIFY(!full);
        QCOMPARE(KpImageLoader::takeOversized(), size);
        // The store lists no such picture: it is refused as too large, not taken for a
        // damaged file.
        QTest::ignoreMessage(QtWarningMsg, refusal);
        const KpImagePtr picture = KpImage::newImage(store.path(), QFileInfo(path).fileName());
        QVERIFY(picture->isBrokenImage());
        QVERIFY(picture->isOversizedImage());
        QCOMPARE(picture->oversizedSize(), size);
        picture->remove();
    }
}

// PNG text chunks (tEXt, zTXt, iTXt, before and after the picture data) never reach the
// toolkit's reader: a picture's texts come back empty, the picture and its size as written.
void TestImageLoaders::pngTextChunksAreNotRead()
{
    QByteArray plain;
    {
        QBuffer buffer(&plain);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(solid(64, 64, QColor(10, 200, 30)).save(&buffer, "PNG"));
    }
    const int idat = int(plain.indexOf("IDAT")) - 4;
    QVERIFY(idat > 8);
    const QByteArray text(200000, 'a');
    const QByteArray packed = qCompress(text).mid(4);   // zlib stream without Qt's length
    const QByteArray before = pngChunk("tEXt", QByteArray("Comment\0plain text", 18))
                              + pngChunk("zTXt", QByteArray("Packed\0\0", 8) + packed);
    const QByteArray after = pngChunk("iTXt", QByteArray("Intl\0\0\0\0\0", 9) + text.left(1000));
    const int iend = int(plain.indexOf("IEND")) - 4;
    const QByteArray withText = plain.left(idat) + before + plain.mid(idat, iend - idat) + after
                                + plain.mid(iend);
    const QString path = store.filePath(QStringLiteral("texts.png"));
    QVERIFY(writeFile(path, withText));
    // The file as written does hold the texts.
    QCOMPARE(QImage(path).textKeys().size(), 3);

    std::unique_ptr<QImage> image(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(64, 64));
    QCOMPARE(image->pixel(5, 5), qRgb(10, 200, 30));
    QCOMPARE(image->textKeys(), QStringList());

    KpImageFileReader header(path, true);
    QCOMPARE(header.reader().size(), QSize(64, 64));
    QCOMPARE(header.reader().textKeys(), QStringList());

    QBuffer source;
    source.setData(withText);
    source.open(QIODevice::ReadOnly);
    QCOMPARE(KpImageFileReader::withoutTextChunks(source), plain);
}

void TestImageLoaders::tiffLoadsTopRowFirstWithAlphaAndProfile()
{
    KpImageLoader* tiff = KpImageLoader::loader("profile.tif");
    QByteArray exif("untouched");
    QByteArray icc;
    std::unique_ptr<QImage> image(tiff->load(fixture("profile.tif"), &exif, &icc));
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(8, 6));
    QCOMPARE(image->format(), QImage::Format_ARGB32);
    // The file's transparency is kept (the image store lays it on white): its transparent
    // pixels stay transparent, the others are opaque and keep their colour.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const QRgb p = image->pixel(x, y);
            const bool opaqueInFile = (x + y) % 2 == 0;
            QCOMPARE(qAlpha(p), opaqueInFile ? 255 : 0);
            if (!opaqueInFile)
                continue;
            if (y == 0)
                QCOMPARE(p, qRgb(255, 0, 0));
            else
                QCOMPARE(p, qRgb(0, 255, 0));
        }
    }
    QCOMPARE(icc, fakeProfile(500, 3));
    QCOMPARE(exif, QByteArray("untouched"));

    KpImageSettings::setUseICC(false);
    QByteArray none;
    image.reset(tiff->load(fixture("profile.tif"), nullptr, &none));
    QVERIFY(image);
    QVERIFY(none.isEmpty());

    QVERIFY(!tiff->load(store.filePath("missing.tif"), nullptr, nullptr));
    QString p = store.filePath("out.tif");
    QVERIFY(!tiff->save(image.get(), p, 90, nullptr, nullptr));

    // A header announcing more pixels than allowed is refused before anything is allocated.
    const QString huge = store.filePath("huge.tif");
    {
        TIFF* tif = TiffWriting::open(huge, greyLayout(70000, 70000));
        QVERIFY(tif);
        QByteArray row(70000, '\0');
        TIFFWriteScanline(tif, row.data(), 0, 0);
        TIFFClose(tif);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 70000 x 70000"));
    QVERIFY(!tiff->load(huge, nullptr, nullptr));

    // Allowed dimensions in a file far too small to hold them: refused without decoding
    // eighty million pixels that are not there.
    const QString hollow = store.filePath("hollow.tif");
    {
        TIFF* tif = TiffWriting::open(hollow, greyLayout(2056, 41990));
        QVERIFY(tif);
        QByteArray row(2056, '\0');
        TIFFWriteScanline(tif, row.data(), 0, 0);
        TIFFClose(tif);
    }
    QVERIFY(QFileInfo(hollow).size() < 10000);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 2056 x 41990"));
    QVERIFY(!tiff->load(hollow, nullptr, nullptr));
}

// Every layout of a file gives the same upright picture, loaded whole and as thumbnail; large
// pictures are sampled into their thumbnail row by row, small ones scaled from the whole.
void TestImageLoaders::tiffLayoutsReadUpright_data()
{
    QTest::addColumn<TiffLayout>("layout");
    auto rgb = [](int w, int h) {
        TiffLayout l;
        l.width = w;
        l.height = h;
        return l;
    };
    QTest::newRow("strips") << rgb(2400, 1800);
    TiffLayout single = rgb(2400, 1800);
    single.rowsPerStrip = 1800;
    QTest::newRow("one strip") << single;
    TiffLayout tiled = rgb(2400, 1800);
    tiled.tiled = true;
    QTest::newRow("tiles") << tiled;
    TiffLayout planes = rgb(2400, 1800);
    planes.separate = true;
    QTest::newRow("separate planes") << planes;
    TiffLayout bottomUp = rgb(2400, 1800);
    bottomUp.orientation = ORIENTATION_BOTLEFT;
    QTest::newRow("bottom up") << bottomUp;
    TiffLayout mirrored = rgb(2400, 1800);
    mirrored.orientation = ORIENTATION_TOPRIGHT;
    QTest::newRow("mirrored") << mirrored;
    TiffLayout tiledBottomUp = tiled;
    tiledBottomUp.orientation = ORIENTATION_BOTRIGHT;
    QTest::newRow("tiles bottom up mirrored") << tiledBottomUp;
    TiffLayout fax = rgb(4096, 3072);
    fax.bilevel = true;
    QTest::newRow("bilevel group 4") << fax;
    QTest::newRow("small") << rgb(300, 200);
    // One tile that holds the whole picture (taller than the picture: read a row at a time),
    // Deflate and JPEG; two tall tiles side by side.
    TiffLayout oneTile = rgb(2400, 1800);
    oneTile.tiled = true;
    oneTile.tileWidth = 2400;
    oneTile.tileLength = 1808;
    QTest::newRow("one tile") << oneTile;
    TiffLayout oneJpegTile = oneTile;
    oneJpegTile.jpeg = true;
    QTest::newRow("one tile jpeg") << oneJpegTile;
    TiffLayout twoTiles = oneTile;
    twoTiles.tileWidth = 1504;
    QTest::newRow("two tall tiles") << twoTiles;
    TiffLayout oneTileTurned = oneTile;
    oneTileTurned.orientation = ORIENTATION_LEFTBOT;
    oneTileTurned.tileWidth = 1808;
    oneTileTurned.tileLength = 2416;
    QTest::newRow("one tile orientation 8") << oneTileTurned;
    TiffLayout jpegTiles = rgb(2400, 1800);
    jpegTiles.tiled = true;
    jpegTiles.jpeg = true;
    QTest::newRow("jpeg tiles") << jpegTiles;
    // Every orientation in strips and in tiles, large (sampled thumbnail) and small (scaled
    // from the whole); 5 to 8 turn the picture by a quarter.
    for (int o = ORIENTATION_TOPLEFT; o <= ORIENTATION_LEFTBOT; ++o) {
        for (bool tiles : { false, true }) {
            for (bool large : { true, false }) {
                TiffLayout l = large ? rgb(2400, 1800) : rgb(300, 200);
                l.orientation = o;
                l.tiled = tiles;
                QTest::addRow("orientation %d %s %s", o, tiles ? "tiles" : "strips",
                              large ? "large" : "small")
                    << l;
            }
            // JPEG tiles and strips give their thumbnail from a decode at a reduced scale.
            TiffLayout j = rgb(2400, 1800);
            j.orientation = o;
            j.tiled = tiles;
            j.jpeg = true;
            QTest::addRow("orientation %d %s jpeg", o, tiles ? "tiles" : "strips") << j;
        }
    }
    TiffLayout jpegTileEdges = rgb(2000, 1500);
    jpegTileEdges.tiled = true;
    jpegTileEdges.jpeg = true;
    jpegTileEdges.tileWidth = 768;
    jpegTileEdges.tileLength = 512;
    QTest::newRow("jpeg tiles beyond the edges") << jpegTileEdges;
    TiffLayout jpegOddStrips = rgb(2000, 1500);
    jpegOddStrips.jpeg = true;
    jpegOddStrips.rowsPerStrip = 48;
    QTest::newRow("jpeg strips of 48 rows") << jpegOddStrips;
    // Nearly square and turned by a quarter, over 4 megapixels (a thumbnail averaged while the
    // rows are read): the thumbnail has the size of its upright twin's, 123 x 124, not 124 x 124.
    for (int o : { int(ORIENTATION_RIGHTTOP), int(ORIENTATION_LEFTBOT) }) {
        TiffLayout fax = rgb(2190, 2200);
        fax.bilevel = true;
        fax.orientation = o;
        QTest::addRow("nearly square group 4, orientation %d", o) << fax;
        TiffLayout strips = rgb(2190, 2200);
        strips.orientation = o;
        QTest::addRow("nearly square strips, orientation %d", o) << strips;
    }
}

void TestImageLoaders::tiffLayoutsReadUpright()
{
    QFETCH(TiffLayout, layout);
    QString path = store.filePath(QStringLiteral("layout.tif"));
    QVERIFY(writeQuadrantTiff(path, layout));
    KpImageLoader* tiff = KpImageLoader::loader(path);
    QVERIFY(tiff);

    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    QVERIFY(whole);
    QCOMPARE(whole->size(), QSize(layout.width, layout.height));
    const int w = layout.width;
    const int h = layout.height;
    // JPEG is near: its colour is subsampled, and pure primaries come back up to 60 off (and
    // blur where the quadrants meet, and at the edges of the picture next to the black of a
    // tile's unused part, so its pixels are taken a little inside them).
    const int tolerance = layout.jpeg ? 64 : 0;
    const int inset = layout.jpeg ? 16 : 0;
    auto near = [tolerance](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) <= tolerance && qAbs(qGreen(p) - qGreen(q)) <= tolerance
               && qAbs(qBlue(p) - qBlue(q)) <= tolerance;
    };
    const int left = inset;
    const int top = inset;
    const int right = w - 1 - inset;
    const int bottom = h - 1 - inset;
    for (const QPoint& p : { QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom),
                             QPoint(w / 2 - 1 - inset, h / 2 - 1 - inset), QPoint(w / 2 + inset, h / 2 + inset) }) {
        QVERIFY2(near(whole->pixel(p), quadrantColour(layout, p.x(), p.y())),
                 qPrintable(QStringLiteral("%1,%2: %3").arg(p.x()).arg(p.y()).arg(whole->pixel(p), 8, 16)));
    }
    whole.reset();

    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(w, h));
    const QSize size = QSize(w, h).scaled(124, 124, Qt::KeepAspectRatio);
    QCOMPARE(thumb->size(), size);
    if (QSize(w, h) == QSize(2190, 2200))
        QCOMPARE(thumb->size(), QSize(123, 124));
    // The middle of each quadrant has its colour.
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const int tx = size.width() * (2 * qx + 1) / 4;
            const int ty = size.height() * (2 * qy + 1) / 4;
            QVERIFY(near(thumb->pixel(tx, ty), quadrantColour(layout, w * (2 * qx + 1) / 4, h * (2 * qy + 1) / 4)));
        }
    }
}

// A picture its orientation turns or mirrors is, to the pixel, the same rows read upright
// and then turned or mirrored: in every layout a TIFF's rows come in (strips, tiles, grey,
// 16 bits a sample, alpha) and as a JPEG (colour and grey), at sizes that do not end on a whole
// block of the turn.
void TestImageLoaders::turnedPictureIsTheUprightOneTurnedToThePixel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    const QSize even(1029, 640);
    const QSize odd(1037, 523);
    for (const char* kind : { "rgb strips", "rgb tiles", "grey strips", "rgb 16-bit strips", "rgba strips",
                              "jpeg colour", "jpeg grey" }) {
        for (int o = 2; o <= 8; ++o)
            QTest::addRow("%s %d", kind, o) << QString::fromLatin1(kind) << even << o;
    }
    for (const char* kind : { "rgb strips", "rgb tiles", "jpeg colour", "jpeg grey" }) {
        for (int o = 5; o <= 8; ++o)
            QTest::addRow("%s %d, odd size", kind, o) << QString::fromLatin1(kind) << odd << o;
    }
}

void TestImageLoaders::turnedPictureIsTheUprightOneTurnedToThePixel()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    std::unique_ptr<QImage> upright;
    std::unique_ptr<QImage> turned;
    if (kind.startsWith(QLatin1String("jpeg"))) {
        const QString path = store.filePath(QStringLiteral("noise.jpg"));
        QVERIFY(writeFile(path, noiseJpeg(size, kind.endsWith(QLatin1String("grey")) ? 1 : 3)));
        KpImageLoader* loader = KpImageLoader::loader(path);
        QVERIFY(loader);
        upright.reset(loader->loadUpright(path, 1, nullptr, nullptr));
        turned.reset(loader->loadUpright(path, unsigned(orientation), nullptr, nullptr));
    } else {
        const int bits = kind.contains(QLatin1String("16-bit")) ? 16 : 8;
        const int samples = kind.startsWith(QLatin1String("grey")) ? 1 : kind.startsWith(QLatin1String("rgba")) ? 4 : 3;
        const bool tiled = kind.endsWith(QLatin1String("tiles"));
        const QString uprightPath = store.filePath(QStringLiteral("noise-1.tif"));
        const QString turnedPath = store.filePath(QStringLiteral("noise-turned.tif"));
        QVERIFY(writeNoiseTiff(uprightPath, size, bits, samples, tiled, ORIENTATION_TOPLEFT));
        QVERIFY(writeNoiseTiff(turnedPath, size, bits, samples, tiled, orientation));
        KpImageLoader* loader = KpImageLoader::loader(uprightPath);
        QVERIFY(loader);
        upright.reset(loader->load(uprightPath, nullptr, nullptr));
        turned.reset(loader->load(turnedPath, nullptr, nullptr));
    }
    QVERIFY(upright);
    QVERIFY(turned);
    QCOMPARE(upright->size(), size);
    QCOMPARE(turned->format(), upright->format());
    QCOMPARE(turned->size(), orientation >= 5 ? size.transposed() : size);
    // Pixels compared as colours (a grey JPEG's are indices into its grey table).
    const QImage rows = upright->convertToFormat(upright->hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
    const QImage seen = turned->convertToFormat(rows.format());
    int wrong = 0;
    QString first;
    for (int fy = 0; fy < size.height(); ++fy) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rows.constScanLine(fy));
        for (int fx = 0; fx < size.width(); ++fx) {
            const QPoint at = seenPosition(orientation, fx, fy, size);
            const QRgb got = reinterpret_cast<const QRgb*>(seen.constScanLine(at.y()))[at.x()];
            if (got != row[fx] && wrong++ == 0)
                first = QStringLiteral("%1,%2 is %3, not %4 (the file's %5,%6)")
                            .arg(at.x()).arg(at.y()).arg(got, 8, 16).arg(row[fx], 8, 16).arg(fx).arg(fy);
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels wrong; %2").arg(wrong).arg(first)));
}

// Where two pictures differ first (empty where they are the same, to the pixel).
QString firstDifference(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size() || got.format() != expected.format())
        return QStringLiteral("%1 x %2 (format %3), not %4 x %5 (format %6)")
            .arg(got.width()).arg(got.height()).arg(int(got.format()))
            .arg(expected.width()).arg(expected.height()).arg(int(expected.format()));
    int wrong = 0;
    QString first;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb p = got.pixel(x, y);
            const QRgb q = expected.pixel(x, y);
            if (p != q && wrong++ == 0)
                first = QStringLiteral("%1,%2 is %3, not %4").arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0'))
                            .arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return wrong ? QStringLiteral("%1 pixels differ; %2").arg(wrong).arg(first) : QString();
}

// The tiled picture reads, whole and as a 124 x 124 thumbnail, exactly as its uncompressed
// twin; where size is valid, the twin is that large and the thumbnail reports that size.
void readsAsTheTwin(const QString& tiledPath, const QString& twinPath, const QSize& size = QSize())
{
    KpImageLoader* tiff = KpImageLoader::loader(tiledPath);
    QVERIFY(tiff);

    std::unique_ptr<QImage> whole(tiff->load(tiledPath, nullptr, nullptr));
    std::unique_ptr<QImage> twin(tiff->load(twinPath, nullptr, nullptr));
    QVERIFY(whole);
    QVERIFY(twin);
    if (size.isValid())
        QCOMPARE(twin->size(), size);
    QString difference = firstDifference(*whole, *twin);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("whole: ") + difference));

    int width = 0;
    int height = 0;
    QString tiledName = tiledPath;
    QString twinName = twinPath;
    std::unique_ptr<QImage> thumb(tiff->loadThumb(tiledName, 124, 124, &width, &height, nullptr, nullptr));
    std::unique_ptr<QImage> twinThumb(tiff->loadThumb(twinName, 124, 124, &width, &height, nullptr, nullptr));
    QVERIFY(thumb);
    QVERIFY(twinThumb);
    if (size.isValid())
        QCOMPARE(QSize(width, height), size);
    difference = firstDifference(*thumb, *twinThumb);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("thumbnail: ") + difference));
}

// Tiles whose last column reaches past the right edge of the picture read, whole and as a
// thumbnail, exactly as the same samples in uncompressed strips, in every layout of samples (the
// large picture's thumbnail is summed as the rows come).
void TestImageLoaders::tiffTilesPastTheRightEdgeReadAsTheUncompressedTwin_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QSize>("size");
    const QSize small(1000, 300);
    const QSize large(1000, 4500);
    QTest::newRow("grey and alpha 8-bit") << 8 << 2 << small;
    QTest::newRow("grey 16-bit") << 16 << 1 << small;
    QTest::newRow("grey and alpha 16-bit") << 16 << 2 << small;
    QTest::newRow("grey 8-bit") << 8 << 1 << small;
    QTest::newRow("RGB 8-bit") << 8 << 3 << small;
    QTest::newRow("RGB 16-bit") << 16 << 3 << small;
    QTest::newRow("RGBA 8-bit") << 8 << 4 << small;
    QTest::newRow("RGBA 16-bit") << 16 << 4 << small;
    QTest::newRow("grey and alpha 8-bit, large") << 8 << 2 << large;
    QTest::newRow("grey 16-bit, large") << 16 << 1 << large;
    QTest::newRow("RGBA 16-bit, large") << 16 << 4 << large;
}

void TestImageLoaders::tiffTilesPastTheRightEdgeReadAsTheUncompressedTwin()
{
    QFETCH(int, bits);
    QFETCH(int, samples);
    QFETCH(QSize, size);
    const QString tiledPath = store.filePath(QStringLiteral("tiles.tif"));
    const QString twinPath = store.filePath(QStringLiteral("twin.tif"));
    NoiseStorage tiles;
    tiles.tile = QSize(256, 256);
    tiles.compression = COMPRESSION_ADOBE_DEFLATE;
    NoiseStorage plain;
    plain.compression = COMPRESSION_NONE;
    QVERIFY(writeNoiseTiff(tiledPath, size, bits, samples, true, ORIENTATION_TOPLEFT, tiles));
    QVERIFY(writeNoiseTiff(twinPath, size, bits, samples, false, ORIENTATION_TOPLEFT, plain));
    readsAsTheTwin(tiledPath, twinPath, size);
}

// A tile taller than a band (read a row at a time) reads, whole and as a thumbnail, exactly as
// the same samples in uncompressed strips, in either byte order of the file, with or without
// a predictor over its 16-bit samples.
void TestImageLoaders::tiffTallTileInEitherByteOrderReadsAsTheTwin_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("predictor");
    QTest::newRow("grey 16-bit, big-endian") << 16 << 1 << true << int(COMPRESSION_NONE) << 0;
    QTest::newRow("RGBA 16-bit, big-endian, Deflate with predictor")
        << 16 << 4 << true << int(COMPRESSION_ADOBE_DEFLATE) << 2;
    QTest::newRow("RGB 16-bit, big-endian, LZW") << 16 << 3 << true << int(COMPRESSION_LZW) << 0;
    QTest::newRow("grey 16-bit, little-endian") << 16 << 1 << false << int(COMPRESSION_NONE) << 0;
    QTest::newRow("RGBA 16-bit, little-endian, Deflate with predictor")
        << 16 << 4 << false << int(COMPRESSION_ADOBE_DEFLATE) << 2;
    QTest::newRow("RGB 8-bit, big-endian, LZW with predictor") << 8 << 3 << true << int(COMPRESSION_LZW) << 2;
}

void TestImageLoaders::tiffTallTileInEitherByteOrderReadsAsTheTwin()
{
    QFETCH(int, bits);
    QFETCH(int, samples);
    QFETCH(bool, bigEndian);
    QFETCH(int, compression);
    QFETCH(int, predictor);
    // Within a budget of 16 MiB a band holds 262 rows of 1000 pixels: the tile of 304 rows is
    // read a row at a time.
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    KpImageLoader::setMaxDecodeBytes(16 << 20);
    const auto restore = qScopeGuard([budget] { KpImageLoader::setMaxDecodeBytes(budget); });
    const QSize size(1000, 300);
    const QString tiledPath = store.filePath(QStringLiteral("tall-tile.tif"));
    const QString twinPath = store.filePath(QStringLiteral("tall-twin.tif"));
    NoiseStorage tall;
    tall.tile = QSize(1008, 304);
    tall.compression = uint16_t(compression);
    tall.predictor = uint16_t(predictor);
    tall.bigEndian = bigEndian;
    NoiseStorage plain;
    plain.compression = COMPRESSION_NONE;
    QVERIFY(writeNoiseTiff(tiledPath, size, bits, samples, true, ORIENTATION_TOPLEFT, tall));
    QVERIFY(writeNoiseTiff(twinPath, size, bits, samples, false, ORIENTATION_TOPLEFT, plain));
    readsAsTheTwin(tiledPath, twinPath);
}

// A noise picture of 8-bit samples in the given colour model (grey, RGB, RGBA, CMYK with alpha;
// alpha unassociated), its samples side by side or in planes lying apart, uncompressed: in
// tiles of the given size, or (tile invalid) in strips of 16 rows.
bool writeUncompressedTiff(const QString& path, const QSize& size, int photometric, int samples, bool planes,
                           const QSize& tile)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int w = size.width();
    const int h = size.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    const int colours = photometric == PHOTOMETRIC_MINISBLACK ? 1 : photometric == PHOTOMETRIC_RGB ? 3 : 4;
    if (samples > colours) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // Plane s's samples, or all of a pixel side by side (s < 0), of the columns and rows given.
    auto put = [&](unsigned char* to, int left, int top, int columns, int rows, int across, int s) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                for (int k = s < 0 ? 0 : s; k < (s < 0 ? samples : s + 1); ++k)
                    to[(size_t(y) * size_t(across) + size_t(x)) * size_t(s < 0 ? samples : 1) + size_t(s < 0 ? k : 0)]
                        = (unsigned char)(noiseSample(left + x, top + y, k, 8));
    };
    const int pixelBytes = planes ? 1 : samples;
    if (tile.isValid()) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile.width()));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile.height()));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    }
    bool ok = true;
    for (int s = 0; s < (planes ? samples : 1) && ok; ++s) {
        const int plane = planes ? s : -1;
        if (tile.isValid()) {
            std::vector<unsigned char> cell(size_t(tile.width()) * size_t(tile.height()) * size_t(pixelBytes));
            for (int top = 0; top < h && ok; top += tile.height()) {
                for (int left = 0; left < w && ok; left += tile.width()) {
                    std::fill(cell.begin(), cell.end(), (unsigned char)(0x5a));   // beyond the picture
                    put(cell.data(), left, top, qMin(tile.width(), w - left), qMin(tile.height(), h - top),
                        tile.width(), plane);
                    ok = TIFFWriteTile(tif, cell.data(), uint32_t(left), uint32_t(top), 0, uint16_t(s)) >= 0;
                }
            }
        } else {
            std::vector<unsigned char> line(size_t(w) * size_t(pixelBytes));
            for (int y = 0; y < h && ok; ++y) {
                put(line.data(), 0, y, w, 1, w, plane);
                ok = TIFFWriteScanline(tif, line.data(), uint32_t(y), uint16_t(s)) >= 0;
            }
        }
    }
    TIFFClose(tif);
    return ok;
}

// Uncompressed tiles of any size (not only whole kilobytes: 16 x 16 grey holds 256 bytes, 48 x 32
// RGB 4608) read as the same samples in strips on every road: whole, as a thumbnail, listed by
// the store and read upright for the picture view.
void TestImageLoaders::tiffUncompressedTilesOfAnySizeReadAsTheStrips_data()
{
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<int>("photometric");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("planes");
    QTest::addColumn<QSize>("size");
    struct Model
    {
        const char* name;
        int photometric;
        int samples;
        bool planes;
    };
    const Model models[] = {
        { "grey", PHOTOMETRIC_MINISBLACK, 1, false },
        { "RGB", PHOTOMETRIC_RGB, 3, false },
        { "RGBA", PHOTOMETRIC_RGB, 4, false },
        { "RGB in planes", PHOTOMETRIC_RGB, 3, true },
        { "RGBA in planes", PHOTOMETRIC_RGB, 4, true },
        { "CMYK and alpha", PHOTOMETRIC_SEPARATED, 5, false },
    };
    const QSize small(203, 101);
    for (const QSize& tile : { QSize(16, 16), QSize(48, 32), QSize(80, 16) })
        for (const Model& m : models)
            QTest::newRow(qPrintable(QStringLiteral("%1, tiles of %2 x %3").arg(QLatin1String(m.name))
                                         .arg(tile.width()).arg(tile.height())))
                << tile << m.photometric << m.samples << m.planes << small;
    // Larger than a picture read whole for its thumbnail: the thumbnail is summed tile after tile.
    QTest::newRow("CMYK and alpha, tiles of 48 x 32, large")
        << QSize(48, 32) << int(PHOTOMETRIC_SEPARATED) << 5 << false << QSize(2101, 2003);
    QTest::newRow("RGBA in planes, tiles of 80 x 16, large")
        << QSize(80, 16) << int(PHOTOMETRIC_RGB) << 4 << true << QSize(2101, 2003);
}

void TestImageLoaders::tiffUncompressedTilesOfAnySizeReadAsTheStrips()
{
    QFETCH(QSize, tile);
    QFETCH(int, photometric);
    QFETCH(int, samples);
    QFETCH(bool, planes);
    QFETCH(QSize, size);
    const QString name = QStringLiteral("small-tiles.tif");
    const QString tiledPath = store.filePath(name);
    const QString twinPath = store.filePath(QStringLiteral("strips-twin.tif"));
    const auto removeFiles = qScopeGuard([&] {
        QFile::remove(tiledPath);
        QFile::remove(twinPath);
    });
    QVERIFY(writeUncompressedTiff(tiledPath, size, photometric, samples, planes, tile));
    QVERIFY(writeUncompressedTiff(twinPath, size, photometric, samples, planes, QSize()));
    readsAsTheTwin(tiledPath, twinPath, size);
    if (QTest::currentTestFailed())
        return;

    // Listed by the store, not as damaged, and opened in the picture view as the strips are.
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    const KpImagePtr stripped = KpImage::newImage(store.path(), QFileInfo(twinPath).fileName());
    const auto forget = qScopeGuard([&] {
        picture->remove();
        stripped->remove();
    });
    QVERIFY(!picture->isBrokenImage());
    QVERIFY(!stripped->isBrokenImage());
    QCOMPARE(QSize(picture->width(), picture->height()), size);
    QCOMPARE(picture->getThumbnail(), stripped->getThumbnail());
    std::unique_ptr<QImage> shown(picture->loadUpright());
    std::unique_ptr<QImage> twin(stripped->loadUpright());
    QVERIFY(shown);
    QVERIFY(twin);
    const QString difference = firstDifference(*shown, *twin);
    QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("picture view: ") + difference));
}

// A black and white page, 1 bit a pixel (1 black): boxes, lines and diagonals, so that rows
// differ from the rows above them as a page of text and drawings does.
bool pagePixel(int x, int y)
{
    return ((x / 37 + y / 23) % 3 == 0 && (x % 37) > 4) || (x + y) % 101 < 3 || (y % 64) == 0;
}

// The page in one fax-coded tile taller than the page (the tile's rows below the page white),
// or as its twin in uncompressed strips.
bool writeFaxPage(const QString& path, const QSize& page, const QSize& tile, uint16_t compression, uint32_t options)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const bool tiled = tile.isValid();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX3)
        TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, options);
    const int rowBytes = (tiled ? tile.width() : page.width()) / 8;
    auto row = [&](int y) {
        QByteArray bits(rowBytes, '\0');
        for (int x = 0; y < page.height() && x < page.width(); ++x)
            if (pagePixel(x, y))
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        return bits;
    };
    bool ok = true;
    if (tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile.width()));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile.height()));
        QByteArray data;
        for (int y = 0; y < tile.height(); ++y)
            data += row(y);
        ok = TIFFWriteEncodedTile(tif, 0, data.data(), tmsize_t(data.size())) >= 0;
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
        for (int y = 0; y < page.height() && ok; ++y) {
            QByteArray bits = row(y);
            ok = TIFFWriteScanline(tif, bits.data(), uint32_t(y), 0) >= 0;
        }
    }
    TIFFClose(tif);
    return ok;
}

// A fax-coded page in one tile taller than a band (read a row at a time), shorter than its tile,
// reads whole and as a thumbnail exactly as its uncompressed twin, whatever the options of its
// coding.
void TestImageLoaders::tiffFaxTileReadsAsTheUncompressedTwin_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<uint>("options");
    QTest::newRow("group 3, 2-D") << int(COMPRESSION_CCITTFAX3) << uint(GROUP3OPT_2DENCODING);
    QTest::newRow("group 3, fill bits") << int(COMPRESSION_CCITTFAX3) << uint(GROUP3OPT_FILLBITS);
    QTest::newRow("group 3, 2-D and fill bits")
        << int(COMPRESSION_CCITTFAX3) << uint(GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS);
    QTest::newRow("group 3, 1-D") << int(COMPRESSION_CCITTFAX3) << 0u;
    QTest::newRow("group 4") << int(COMPRESSION_CCITTFAX4) << 0u;
}

void TestImageLoaders::tiffFaxTileReadsAsTheUncompressedTwin()
{
    QFETCH(int, compression);
    QFETCH(uint, options);
    // 4096 pixels wide, a band holds 4096 rows: the tile of 4112 rows is read a row at a time;
    // the page (17 MiB decoded) is thumbnailed as its rows come.
    const QSize page(4096, 1100);
    const QString tiledPath = store.filePath(QStringLiteral("fax-tile.tif"));
    const QString twinPath = store.filePath(QStringLiteral("fax-twin.tif"));
    QVERIFY(writeFaxPage(tiledPath, page, QSize(4096, 4112), uint16_t(compression), options));
    QVERIFY(writeFaxPage(twinPath, page, QSize(), COMPRESSION_NONE, 0));
    readsAsTheTwin(tiledPath, twinPath, page);
}

// The thumbnail of a large picture whose samples are summed as the file stores them (grey or
// RGB of 8 or 16 bits, with alpha associated or not, in strips, small tiles and one tile) is
// that of its rows through libtiff's RGBA conversion, but for rounding.
void TestImageLoaders::tiffThumbnailOfStoredSamplesIsThatOfTheConversion_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("associated");
    QTest::addColumn<QSize>("tile");   // invalid: strips
    for (int bits : { 8, 16 }) {
        for (int samples : { 1, 2, 3, 4 }) {
            const bool alpha = samples == 2 || samples == 4;
            for (bool associated : { false, true }) {
                if (associated && !alpha)
                    continue;
                for (const QSize& tile : { QSize(), QSize(256, 256), QSize(2400, 1808) }) {
                    if (bits == 8 && !alpha && !tile.isValid())
                        continue;   // summed as stored before, as the road of the others is now
                    QTest::addRow("%d-bit, %d samples%s, %s", bits, samples, associated ? ", associated" : "",
                                  !tile.isValid() ? "strips" : tile.width() == 256 ? "tiles" : "one tile")
                        << bits << samples << associated << tile;
                }
            }
        }
    }
}

void TestImageLoaders::tiffThumbnailOfStoredSamplesIsThatOfTheConversion()
{
    QFETCH(int, bits);
    QFETCH(int, samples);
    QFETCH(bool, associated);
    QFETCH(QSize, tile);
    // 17 MB decoded: thumbnailed as the rows come.
    const QSize size(2400, 1800);
    QString path = store.filePath(QStringLiteral("stored.tif"));
    NoiseStorage storage;
    storage.associated = associated;
    if (tile.isValid())
        storage.tile = tile;
    QVERIFY(writeNoiseTiff(path, size, bits, samples, tile.isValid(), ORIENTATION_TOPLEFT, storage));
    KpImageLoader* tiff = KpImageLoader::loader(path);
    QVERIFY(tiff);
    int width = 0;
    int height = 0;
    std::unique_ptr<QImage> summed(tiff->loadThumb(path, 124, 124, &width, &height, nullptr, nullptr));
    KpImageLoaderTiff::setSummingStoredSamples(false);
    const auto summing = qScopeGuard([] { KpImageLoaderTiff::setSummingStoredSamples(true); });
    std::unique_ptr<QImage> converted(tiff->loadThumb(path, 124, 124, &width, &height, nullptr, nullptr));
    QVERIFY(summed);
    QVERIFY(converted);
    QCOMPARE(summed->size(), QSize(124, 93));
    QCOMPARE(summed->hasAlphaChannel(), samples == 2 || samples == 4);
    QCOMPARE(summed->format(), converted->format());
    const QImage a = summed->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = converted->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    QString where;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int off = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                 qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            if (off > worst) {
                worst = off;
                where = QStringLiteral("%1,%2 is %3, through the conversion %4").arg(x).arg(y)
                            .arg(p, 8, 16, QLatin1Char('0')).arg(q, 8, 16, QLatin1Char('0'));
            }
        }
    }
    QVERIFY2(worst <= 2, qPrintable(where));
}

// A TIFF picture with alpha, read whole, is its pixels. Where the colour is stored multiplied by
// alpha (associated alpha), a colour sample as large as its alpha is full colour, never more:
// white of 16-bit grey nearly opaque (its alpha made 8 bits a step below the grey's more
// significant byte) stays white; a file's sample above its alpha is taken as alpha, as a
// thumbnail takes it. Grey with alpha and another sample keeps its alpha.
void TestImageLoaders::tiffPictureWithAlphaReadsWholeAsItsPixels_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("colours");
    QTest::addColumn<uint>("colour");   // each colour sample as stored
    QTest::addColumn<uint>("alpha");    // as stored
    QTest::addColumn<bool>("associated");
    QTest::addColumn<int>("extra");     // samples after alpha
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("16-bit grey, white, alpha 0xff40") << 16 << 1 << 0xff40u << 0xff40u << true << 0 << qRgba(255, 255, 255, 254);
    QTest::newRow("16-bit grey, white, alpha 0xff01") << 16 << 1 << 0xff01u << 0xff01u << true << 0 << qRgba(255, 255, 255, 254);
    QTest::newRow("8-bit RGB, colour 200 above alpha 100") << 8 << 3 << 200u << 100u << true << 0 << qRgba(255, 255, 255, 100);
    QTest::newRow("8-bit grey, colour 90 above alpha 0") << 8 << 1 << 90u << 0u << true << 0 << qRgba(0, 0, 0, 0);
    QTest::newRow("8-bit grey and another sample, white, alpha 100")
        << 8 << 1 << 100u << 100u << true << 1 << qRgba(255, 255, 255, 100);
    QTest::newRow("8-bit grey and two other samples, unassociated")
        << 8 << 1 << 200u << 100u << false << 2 << qRgba(200, 200, 200, 100);
    QTest::newRow("16-bit grey and another sample, white, alpha 0xff40")
        << 16 << 1 << 0xff40u << 0xff40u << true << 1 << qRgba(255, 255, 255, 254);
}

void TestImageLoaders::tiffPictureWithAlphaReadsWholeAsItsPixels()
{
    QFETCH(int, bits);
    QFETCH(int, colours);
    QFETCH(uint, colour);
    QFETCH(uint, alpha);
    QFETCH(bool, associated);
    QFETCH(int, extra);
    QFETCH(QRgb, expected);
    const QSize size(37, 5);
    const int samples = colours + 1 + extra;
    const QString path = store.filePath(QStringLiteral("associated.tif"));
    TiffWriting::Layout layout;
    layout.width = quint32(size.width());
    layout.height = quint32(size.height());
    layout.bitsPerSample = quint16(bits);
    layout.samplesPerPixel = quint16(samples);
    layout.photometric = colours == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    TIFF* tif = TiffWriting::open(path, layout);
    QVERIFY(tif);
    const quint16 kinds[3] = { quint16(associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA),
                               EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED };
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1 + extra, kinds);
    const int sampleBytes = bits / 8;
    std::vector<quint8> row(size_t(size.width()) * size_t(samples) * size_t(sampleBytes));
    for (int x = 0; x < size.width(); ++x) {
        for (int k = 0; k < samples; ++k) {
            // The other samples: 7 and 9 (neither colour nor alpha).
            const quint16 v = quint16(k == colours ? alpha : k > colours ? 7 + 2 * (k - colours - 1) : colour);
            quint8* at = row.data() + (size_t(x) * size_t(samples) + size_t(k)) * size_t(sampleBytes);
            if (sampleBytes == 1)
                *at = quint8(v);
            else
                std::memcpy(at, &v, 2);
        }
    }
    QVERIFY(TiffWriting::writeRows(tif, [&](quint32) { return row.data(); }));
    KpImageLoader* tiff = KpImageLoader::loader(path);
    QVERIFY(tiff);
    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    QVERIFY(whole);
    QCOMPARE(whole->size(), size);
    QVERIFY(whole->hasAlphaChannel());
    const QImage seen = whole->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QVERIFY2(seen.pixel(x, y) == expected,
                     qPrintable(QStringLiteral("%1,%2 is %3, not %4").arg(x).arg(y)
                                    .arg(seen.pixel(x, y), 8, 16, QLatin1Char('0')).arg(expected, 8, 16, QLatin1Char('0'))));
}

// An 8192 x 8192 RGB picture stored as one Deflate tile (a few hundred kilobytes; 192 MiB
// decoded): its thumbnail reads the tile once, a row at a time, and never holds it whole.  A
// tile beyond the budget of decoded bytes is refused as an oversized picture is.
void TestImageLoaders::tiffOneHugeTileIsReadOnceARowAtATime()
{
    const uint32_t side = 8192;
    QString path = store.filePath(QStringLiteral("one-tile.tif"));
    {
        // The tile is deflated here row by row, so that writing it costs no memory either:
        // the top half red, the bottom half blue.
        RowDeflater packed;
        std::vector<unsigned char> row(size_t(side) * 3);
        for (uint32_t y = 0; y < side; ++y) {
            for (uint32_t x = 0; x < side; ++x) {
                row[3 * x] = y < side / 2 ? 255 : 0;
                row[3 * x + 1] = 0;
                row[3 * x + 2] = y < side / 2 ? 0 : 255;
            }
            packed.add(row.data(), row.size(), y + 1 == side);
        }
        TiffWriting::Layout tile;
        tile.width = side;
        tile.height = side;
        tile.compression = COMPRESSION_ADOBE_DEFLATE;
        tile.oneTile = true;
        TIFF* tif = TiffWriting::open(path, tile);
        QVERIFY(tif);
        QVERIFY(TiffWriting::writeWhole(tif, packed.packed(), true));
    }
    QVERIFY(QFileInfo(path).size() < 2000000);
    KpImageLoader* tiff = KpImageLoader::loader(path);

    const qint64 before = peakResidentBytes();
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    const qint64 grown = peakResidentBytes() - before;
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(8192, 8192));
    QCOMPARE(thumb->size(), QSize(124, 124));
    QCOMPARE(thumb->pixel(60, 10), qRgb(255, 0, 0));
    QCOMPARE(thumb->pixel(60, 110), qRgb(0, 0, 255));
    QVERIFY2(grown < 100LL * 1024 * 1024, qPrintable(QString::number(grown)));

    // Within a budget of 64 MiB the tile (256 MiB decoded) is refused, thumbnail and picture.
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    KpImageLoader::setMaxDecodeBytes(64 << 20);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 8192 x 8192 pixels in .*one-tile.tif"));
    thumb.reset(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 8192 x 8192 pixels in .*one-tile.tif"));
    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    KpImageLoader::setMaxDecodeBytes(budget);
    QVERIFY(!thumb);
    QVERIFY(!whole);
}

// The resident memory the process has held at most since resetPeakResident, and holds now
// (VmHWM and VmRSS of /proc/self/status, in bytes); -1 where it cannot be read.
qint64 residentBytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// 16384 x 4096 RGBA of 8 bits with unassociated alpha in one uncompressed tile of 256 MiB,
// written by hand so that the file is mostly a hole: its top 512 rows opaque red, its bottom 512
// opaque blue, the rest transparent.  tileOffset and tileBytes stand in the directory as given
// (0: where the tile lies, and its size); the file ends after the tile, or at fileBytes.
bool writeSparseTile(const QString& path, quint32 tileOffset, quint32 tileBytes, qint64 fileBytes)
{
    const quint32 width = 16384;
    const quint32 height = 4096;
    const quint32 dataAt = 4096;
    const quint32 wholeTile = width * height * 4;
    QByteArray head;
    auto put = [&head](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            head.append(char((v >> (8 * i)) & 0xff));
    };
    auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        put(value, type == 3 && count == 1 ? 2 : 4);
        if (type == 3 && count == 1)
            put(0, 2);
    };
    const quint32 bitsAt = 8 + 2 + 12 * 12 + 4;
    head.append("II");
    put(42, 2);
    put(8, 4);
    put(12, 2);
    entry(256, 4, 1, width);
    entry(257, 4, 1, height);
    entry(258, 3, 4, bitsAt);
    entry(259, 3, 1, COMPRESSION_NONE);
    entry(262, 3, 1, PHOTOMETRIC_RGB);
    entry(277, 3, 1, 4);
    entry(284, 3, 1, PLANARCONFIG_CONTIG);
    entry(322, 4, 1, width);
    entry(323, 4, 1, height);
    entry(324, 4, 1, tileOffset ? tileOffset : dataAt);
    entry(325, 4, 1, tileBytes ? tileBytes : wholeTile);
    entry(338, 3, 1, EXTRASAMPLE_UNASSALPHA);
    put(0, 4);
    for (int i = 0; i < 4; ++i)
        put(8, 2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        return false;
    const quint32 bandRows = 512;
    QByteArray band(int(width * 4 * bandRows), '\0');
    for (int colour : { 0, 2 }) {
        for (int i = 0; i < band.size(); i += 4) {
            band[i] = char(colour == 0 ? 255 : 0);
            band[i + 1] = 0;
            band[i + 2] = char(colour == 2 ? 255 : 0);
            band[i + 3] = char(255);
        }
        if (!file.seek(dataAt + (colour == 0 ? 0 : wholeTile - quint32(band.size())))
            || file.write(band) != band.size())
            return false;
    }
    return file.resize(fileBytes > 0 ? fileBytes : qint64(dataAt) + wholeTile);
}

void TestImageLoaders::tiffUncompressedTileIsReadInParts_data()
{
    QTest::addColumn<quint32>("tileOffset");   // 0: where the tile lies
    QTest::addColumn<quint32>("tileBytes");    // 0: the tile's size
    QTest::addColumn<qint64>("fileBytes");     // 0: the file ends after the tile
    QTest::addColumn<bool>("read");
    const quint32 tile = 16384u * 4096u * 4u;
    QTest::newRow("whole tile in the file") << 0u << 0u << qint64(0) << true;
    QTest::newRow("tile cut off by the end of the file") << 0u << 0u << qint64(4096 + tile / 2) << false;
    QTest::newRow("offset past the end of the file") << 0xf0000000u << 0u << qint64(0) << false;
    QTest::newRow("byte count past the end of the file") << 0u << 0xfff00000u << qint64(0) << false;
}

// An uncompressed tile is read from the file a few rows at a time on every road: a tile of
// 256 MiB costs no more than the rows that are being read (the full load: the picture itself).
// A tile the file does not hold is never read outside the file.
void TestImageLoaders::tiffUncompressedTileIsReadInParts()
{
    QFETCH(quint32, tileOffset);
    QFETCH(quint32, tileBytes);
    QFETCH(qint64, fileBytes);
    QFETCH(bool, read);
    const QString name = QStringLiteral("one-raw-tile.tif");
    const QString path = store.filePath(name);
    const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(writeSparseTile(path, tileOffset, tileBytes, fileBytes));
    KpImageLoader* tiff = KpImageLoader::loader(path);
    QVERIFY(tiff);
    if (!read) {
        int fullWidth = 0;
        int fullHeight = 0;
        QString thumbPath = path;
        std::unique_ptr<QImage> thumb(tiff->loadThumb(thumbPath, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
        std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
        QVERIFY(!thumb);
        QVERIFY(!whole);
        return;
    }
    if (!resetPeakResident() || residentBytes("VmHWM:") < 0)
        QSKIP("the peak of resident memory cannot be measured here");
    const qint64 bound = 64LL << 20;
    const qint64 pictureBytes = 16384LL * 4096 * 4;
    auto grown = [](qint64 before) { return residentBytes("VmHWM:") - before; };
    auto colourOf = [](QRgb p) { return p & 0xffffff; };

    // The thumbnail.
    QString thumbPath = path;
    int fullWidth = 0;
    int fullHeight = 0;
    qint64 before = residentBytes("VmRSS:");
    QVERIFY(resetPeakResident());
    std::unique_ptr<QImage> thumb(tiff->loadThumb(thumbPath, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    qint64 peak = grown(before);
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(16384, 4096));
    QCOMPARE(thumb->size(), QSize(124, 31));
    QCOMPARE(colourOf(thumb->pixel(60, 0)), colourOf(qRgb(255, 0, 0)));
    QCOMPARE(colourOf(thumb->pixel(60, 30)), colourOf(qRgb(0, 0, 255)));
    QVERIFY2(peak < bound, qPrintable(QStringLiteral("thumbnail: %1 MiB").arg(peak >> 20)));
    thumb.reset();

    // The listing and the picture view.
    before = residentBytes("VmRSS:");
    QVERIFY(resetPeakResident());
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    const auto forget = qScopeGuard([&] { picture->remove(); });
    QVERIFY(!picture->isBrokenImage());
    QCOMPARE(QSize(picture->width(), picture->height()), QSize(16384, 4096));
    QSize fullSize;
    std::unique_ptr<QImage> shown(picture->loadUprightReduced(QSize(1600, 1000), &fullSize));
    peak = grown(before);
    QVERIFY(shown);
    QCOMPARE(fullSize, QSize(16384, 4096));
    QCOMPARE(colourOf(shown->pixel(shown->width() / 2, 0)), colourOf(qRgb(255, 0, 0)));
    QCOMPARE(colourOf(shown->pixel(shown->width() / 2, shown->height() - 1)), colourOf(qRgb(0, 0, 255)));
    QVERIFY2(peak < bound, qPrintable(QStringLiteral("listing and view: %1 MiB").arg(peak >> 20)));
    shown.reset();

    // The full load holds the picture, and little more.
    before = residentBytes("VmRSS:");
    QVERIFY(resetPeakResident());
    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    peak = grown(before);
    QVERIFY(whole);
    QCOMPARE(whole->size(), QSize(16384, 4096));
    QCOMPARE(whole->pixel(16383, 0), qRgba(255, 0, 0, 255));
    QCOMPARE(whole->pixel(0, 4095), qRgba(0, 0, 255, 255));
    QCOMPARE(qAlpha(whole->pixel(8000, 2000)), 0);
    QVERIFY2(peak < pictureBytes + bound, qPrintable(QStringLiteral("full load: %1 MiB").arg(peak >> 20)));
}

// A white 16384 x 16384 page in group 4 packs into about two kilobytes; its thumbnail is read
// row by row and costs far less than the 1 GiB of the whole picture.  A picture beyond the
// budget of decoded bytes is refused, its thumbnail as its full load.
void TestImageLoaders::tiffThumbnailOfAHugePageStaysSmall()
{
    TiffLayout page;
    page.width = 16384;
    page.height = 16384;
    page.bilevel = true;
    QString path = store.filePath(QStringLiteral("page.tif"));
    {
        TiffWriting::Layout bilevel;
        bilevel.width = uint32_t(page.width);
        bilevel.height = uint32_t(page.height);
        bilevel.bitsPerSample = 1;
        bilevel.samplesPerPixel = 1;
        bilevel.photometric = PHOTOMETRIC_MINISWHITE;
        bilevel.compression = COMPRESSION_CCITTFAX4;
        TIFF* tif = TiffWriting::open(path, bilevel);
        QVERIFY(tif);
        const std::vector<unsigned char> white(size_t(page.width / 8), 0);
        QVERIFY(TiffWriting::writeRows(tif, [&](quint32) { return white.data(); }));
    }
    QVERIFY(QFileInfo(path).size() < 10000);
    KpImageLoader* tiff = KpImageLoader::loader(path);

    const qint64 before = peakResidentBytes();
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    const qint64 grown = peakResidentBytes() - before;
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(16384, 16384));
    QCOMPARE(thumb->size(), QSize(124, 124));
    QCOMPARE(thumb->pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(thumb->pixel(123, 123), qRgb(255, 255, 255));
    QVERIFY2(grown < 200LL * 1024 * 1024, qPrintable(QString::number(grown)));

    // Within a budget of 64 MiB, the whole page (1 GiB decoded) is refused, and so is its
    // thumbnail: a page that is listed must also open.
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    KpImageLoader::setMaxDecodeBytes(64 << 20);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 16384 x 16384"));
    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 16384 x 16384"));
    thumb.reset(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    KpImageLoader::setMaxDecodeBytes(budget);
    QVERIFY(!whole);
    QVERIFY(!thumb);
    QCOMPARE(KpImageLoader::takeOversized(), QSize(16384, 16384));
}

// The formats the toolkit reads follow the one size rule of every format: a 6000 x 6000
// picture (36 megapixels, 144 MB decoded, beyond the toolkit's own default of 128 MB) is
// listed and opens, as a JPEG or TIFF of that size does; a picture of more than 2^28 pixels
// is refused as too large, never taken for a damaged file.  The files are flat and made here
// (a few hundred kilobytes each).
void TestImageLoaders::toolkitFormatsFollowTheSizeRule_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("loads");
    for (const char* format : { "png", "gif", "bmp" }) {
        QTest::addRow("%s 6000 x 6000", format) << QString::fromLatin1(format) << QSize(6000, 6000) << true;
        QTest::addRow("%s 16385 x 16385", format) << QString::fromLatin1(format) << QSize(16385, 16385) << false;
    }
}

void TestImageLoaders::toolkitFormatsFollowTheSizeRule()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QFETCH(bool, loads);
    const QString name = QStringLiteral("flat_%1x%2.%3").arg(size.width()).arg(size.height()).arg(format);
    const QString path = store.filePath(name);
    // Beyond the bound the PNG is bilevel: 2^28 pixels of 1 bit still pass the toolkit's own
    // limit, the size rule counts every pixel as the 32-bit pixel every road makes of it.
    const QByteArray bytes = format == QLatin1String("png") ? flatPng(size.width(), size.height(), !loads)
                             : format == QLatin1String("gif") ? flatGif(size.width(), size.height())
                                                               : flatBmp(size.width(), size.height());
    QVERIFY(bytes.size() < 4000000);
    QVERIFY(writeFile(path, bytes));
    QCOMPARE(KpImageLoader::loader(path)->name(), QStringLiteral("Qt"));

    if (loads) {
        // Listed with its thumbnail and full size, and opened whole.
        const KpImagePtr picture = KpImage::newImage(store.path(), name);
        QVERIFY(!picture->isBrokenImage());
        QVERIFY(!picture->isOversizedImage());
        QCOMPARE(QSize(picture->width(), picture->height()), size);
        QVERIFY(!picture->getThumbnail().isNull());
        std::unique_ptr<QImage> whole(picture->loadImage(nullptr, nullptr));
        QVERIFY(whole);
        QCOMPARE(whole->size(), size);
        QCOMPARE(whole->pixel(size.width() / 2, size.height() / 2), flatColour());
        picture->remove();
        return;
    }
    const QRegularExpression refusal(
        QStringLiteral("refusing %1 x %2 pixels").arg(size.width()).arg(size.height()));
    QTest::ignoreMessage(QtWarningMsg, refusal);
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(picture->isBrokenImage());
    QVERIFY(picture->isOversizedImage());
    QCOMPARE(picture->oversizedSize(), size);
    // The customer reads that it is too large, with its name and size.
    KpTR::setSourceLanguage(QStringLiteral("en"));
    const auto language = qScopeGuard([] { KpTR::resetSourceLanguage(); });
    const QString text = KpAlbumController::oversizedText({ picture }).text();
    // It names both bounds, since either may be the reason: the pixels, or one side.
    QVERIFY2(text.contains(QStringLiteral("are larger than this program can show, edit and order")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("more than 268[.,]?435[.,]?456 pixels, or more than 65535 pixels a side"))),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("<b>%1</b> (16385 x 16385)").arg(name)), qPrintable(text));
    QCOMPARE(KpAlbumController::oversizedTitle(), QStringLiteral("Picture too large"));
    picture->remove();
    // Every road that reads the whole picture refuses it the same way.
    QTest::ignoreMessage(QtWarningMsg, refusal);
    std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QVERIFY(!whole);
    QCOMPARE(KpImageLoader::takeOversized(), size);
}

// A file named like one of the toolkit loader's formats is read by what its content is, and
// only in a format whose decoder reads the pixels the file holds.  An icon file's decoder hands
// the PNG or bitmap inside it to the toolkit's readers, unbounded by the 256 x 256 its directory
// gives, and a vector drawing's decodes the pictures it refers to, files by their names among
// them: such files are damaged pictures on every road, never listed.  A JPEG stream is read by
// the JPEG loader whatever follows its start of image.
void TestImageLoaders::toolkitReadsOnlyFormatsThatHoldTheirOwnPixels_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reader");   // the loader the file goes to
    QTest::addColumn<QSize>("size");       // invalid: no picture on any road

    auto drawing = [](const QByteArray& href) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" height=\"5\">"
                          "<image width=\"16\" height=\"5\" xlink:href=\"")
               + href + "\"/></svg>\n";
    };
    // An icon directory of one entry of 256 x 256 (stored as 0 x 0) holding the PNG.
    QByteArray pngIcon = QByteArray("\0\0\1\0\1\0\0\0\0\0\1\0\x20\0", 14);
    const QByteArray png = flatPng(300, 20);
    for (quint32 v : {quint32(png.size()), quint32(22)})
        for (int i = 0; i < 4; ++i)
            pngIcon += char((v >> (8 * i)) & 0xff);
    pngIcon += png;

    QTest::newRow("drawing of a GIF of no known version") << drawing("version.gif") << "Qt" << QSize();
    QTest::newRow("drawing holding a PNG")
        << drawing("data:image/png;base64," + flatPng(16, 5).toBase64()) << "Qt" << QSize();
    QTest::newRow("icon holding a PNG") << pngIcon << "Qt" << QSize();
    QTest::newRow("icon holding a bitmap") << encoded(solid(16, 5, Qt::red), "ICO") << "Qt" << QSize();
    QTest::newRow("pixmap") << encoded(solid(16, 5, Qt::red), "XPM") << "Qt" << QSize(16, 5);
    QTest::newRow("grey map") << encoded(solid(16, 5, Qt::gray).convertToFormat(QImage::Format_Grayscale8), "PGM")
                              << "Qt" << QSize(16, 5);
    QTest::newRow("bitmap text") << encoded(solid(16, 5, Qt::black).convertToFormat(QImage::Format_Mono), "XBM")
                                 << "Qt" << QSize(16, 5);
    const QByteArray jpeg = encodeJpeg(solid(16, 5, Qt::red));
    QTest::newRow("JPEG with a byte before its first marker")
        << jpeg.left(2) + QByteArray(1, '\0') + jpeg.mid(2) << "JPEG" << QSize(16, 5);
}

void TestImageLoaders::toolkitReadsOnlyFormatsThatHoldTheirOwnPixels()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reader);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    // A GIF of no version the toolkit's decoder knows, which it decodes all the same when the
    // name chooses it.
    QByteArray version = flatGif(16, 5);
    version.replace(3, 3, QByteArray("\x14x(", 3));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("version.gif")), version));
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(writeFile(path, bytes));

    KpImageLoader* loader = KpImageLoader::loaderForFile(path);
    QVERIFY(loader);
    QCOMPARE(loader->name(), reader);

    const KpImagePtr listed = KpImage::newImage(dir.path(), QStringLiteral("picture.png"));
    QCOMPARE(listed->isBrokenImage(), !size.isValid());
    QVERIFY(!listed->isOversizedImage());
    if (size.isValid())
        QCOMPARE(QSize(listed->width(), listed->height()), size);
    listed->remove();

    QCOMPARE(KpImageLoaderQt::headerSize(path), size);

    std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QCOMPARE(whole ? whole->size() : QSize(), size);
    QString thumbPath = path;
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(KpImageLoader::loader(path)->loadThumb(thumbPath, 124, 124, &fullWidth,
                                                                          &fullHeight, nullptr, nullptr));
    QCOMPARE(bool(thumb), size.isValid());
    if (thumb)
        QCOMPARE(QSize(fullWidth, fullHeight), size);
}

// A cut file of every format the toolkit loader reads gives a picture whose every pixel is
// defined: what the file holds, and opaque black where it lacks the rest (the damage is
// noted); a file cut inside its header is refused as damaged.  The pictures are of colours
// that are never black, so a missing part is told from a read one, and memory that was never
// written (zero) from the black fill.
void TestImageLoaders::cutFilesGiveDefinedPixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("readAt");
    QTest::addColumn<QRgb>("readColour");
    QTest::addColumn<QPoint>("missingAt");

    const QImage wide = noBlackPattern(1000, 1000);
    const QByteArray bmp24 = encoded(wide, "BMP");
    QTest::newRow("bmp 24 bits, 1000 rows promised, 64 kB held")
        << "cut24.bmp" << bmp24 << 65536 << QSize(1000, 1000) << QPoint(500, 999)
        << wide.pixel(500, 999) << QPoint(500, 0);
    const QImage two = ImageFixtures::solid(300, 200, QColor(200, 120, 60));
    QImage striped = two;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; x += 20)
            striped.setPixel(x, y, qRgb(20, 40, 220));
    const QByteArray bmp8 = bitmap(striped, 8, false);
    QTest::newRow("bmp 8 bits with colours, bottom up") << "cut8.bmp" << bmp8 << int(bmp8.size() / 2)
        << QSize(300, 200) << QPoint(1, 199) << qRgb(200, 120, 60) << QPoint(1, 0);
    const QByteArray bmp32 = bitmap(wide.copy(0, 0, 300, 200), 32, true);
    QTest::newRow("bmp 32 bits with masks, top down") << "cut32.bmp" << bmp32 << int(bmp32.size() / 2)
        << QSize(300, 200) << QPoint(7, 0) << wide.pixel(7, 0) << QPoint(7, 199);

    const QImage square = noBlackPattern(256, 256);
    const QByteArray png = encoded(square, "PNG");
    QTest::newRow("png rgb") << "cut.png" << png << int(png.size() / 2) << QSize(256, 256)
                             << QPoint(9, 0) << square.pixel(9, 0) << QPoint(9, 255);
    // Cut in its first pass, inside its only picture chunk: the rows of that pass read so far
    // stay in their places (never black: grey 60 to 199), the bottom is left filled.
    const QByteArray grey = interlacedGreyPng(256, 256);
    QTest::newRow("png grey interlaced") << "cutgrey.png" << grey << int(grey.size() * 15 / 100)
        << QSize(256, 256) << QPoint(8, 8) << interlacedGrey(8, 8) << QPoint(255, 255);

    // giflib takes the picture data in whole blocks of up to 255 bytes (a few hundred pixels of
    // a photo, here the first 31 rows): the file is cut inside its second block.
    const QByteArray gif = flatGifOnBlack(1000, 200, false);
    QTest::newRow("gif") << "cut.gif" << gif << int(gif.size() / 2) << QSize(1000, 200) << QPoint(0, 0)
                         << flatColour() << QPoint(999, 199);
    // Cut in its first pass (every eighth row), 8 bytes into its second block (the first ends
    // 292 bytes into the file, after about 15 rows): the rows of that pass read so far stay in
    // their places, and the bottom of the picture is left filled.
    const QByteArray interlaced = flatGifOnBlack(2000, 200, true);
    QTest::newRow("gif interlaced") << "cutinterlaced.gif" << interlaced << 300
        << QSize(2000, 200) << QPoint(0, 8) << flatColour() << QPoint(1999, 199);

    // Cut after the picture's descriptor (35 bytes: the screen, its table of 4 colours, the
    // descriptor), before its first byte of data: the background alone, here black.
    QTest::newRow("gif, cut before the picture's data") << "nodata.gif" << gif << 35 << QSize(1000, 200)
                                                         << QPoint(0, 0) << qRgb(0, 0, 0) << QPoint(999, 199);
    // Cut after the header chunk (33 bytes: the signature and IHDR), before any picture data.
    QTest::newRow("png, cut before the picture's data") << "nodata.png" << png << 33 << QSize(256, 256)
                                                         << QPoint(0, 0) << qRgb(0, 0, 0) << QPoint(255, 255);

    // Portable maps, raw and plain, and X bitmaps (white pictures: what is missing is black).
    const QByteArray pgm = greyPgm(300, 200);
    QTest::newRow("pgm raw") << "cut.pgm" << pgm << int(pgm.size() / 2) << QSize(300, 200) << QPoint(9, 0)
                             << interlacedGrey(9, 0) << QPoint(9, 199);
    QTest::newRow("pgm raw, cut after its header") << "empty.pgm" << pgm << 15 << QSize(300, 200) << QPoint(0, 0)
                                                   << qRgb(0, 0, 0) << QPoint(299, 199);
    const QImage small = noBlackPattern(40, 30);
    const QByteArray ppm = plainPpm(small);
    QTest::newRow("ppm plain") << "cut.ppm" << ppm << int(ppm.size() / 2) << QSize(40, 30) << QPoint(3, 0)
                               << small.pixel(3, 0) << QPoint(39, 29);
    const QByteArray pbm = QByteArray("P4\n64 64\n") + QByteArray(8 * 64, '\0');
    QTest::newRow("pbm raw") << "cut.pbm" << pbm << int(pbm.size() / 2) << QSize(64, 64) << QPoint(1, 0)
                             << qRgb(255, 255, 255) << QPoint(1, 63);
    const QByteArray xbm = xbmText(64, 64, 0);
    QTest::newRow("xbm") << "cut.xbm" << xbm << 400 << QSize(64, 64) << QPoint(1, 0) << qRgb(255, 255, 255)
                         << QPoint(63, 63);
    // Named "c": 40 bytes hold both sizes, and not one value.
    QTest::newRow("xbm, cut before its values") << "values.xbm" << QByteArray(xbm).replace("picture_", "c_") << 40
                                                << QSize(64, 64) << QPoint(0, 0) << qRgb(0, 0, 0) << QPoint(63, 63);

    // An X pixmap cut in its rows (the toolkit's reader refuses it whole): its first rows
    // (colour "a", the first column "b").
    QByteArray xpm("/* XPM */\nstatic char *p[] = {\n\"40 30 2 1\",\n\"a c #c08040\",\n\"b c #4080c0\",\n");
    for (int y = 0; y < 30; ++y)
        xpm += "\"b" + QByteArray(39, 'a') + (y < 29 ? "\",\n" : "\"};\n");
    QTest::newRow("xpm") << "cut.xpm" << xpm << int(xpm.size() / 2) << QSize(40, 30) << QPoint(5, 0)
                         << qRgb(0xc0, 0x80, 0x40) << QPoint(39, 29);

    // Cut inside the header: refused.
    QTest::newRow("pgm header") << "header.pgm" << pgm << 6 << QSize() << QPoint() << QRgb(0) << QPoint();
    QTest::newRow("xbm header") << "header.xbm" << xbm << 30 << QSize() << QPoint() << QRgb(0) << QPoint();
    QTest::newRow("xpm inside its colours") << "colours.xpm" << xpm << 50 << QSize() << QPoint() << QRgb(0) << QPoint();
    QTest::newRow("bmp header") << "header.bmp" << bmp24 << 20 << QSize() << QPoint() << QRgb(0) << QPoint();
    QTest::newRow("png header") << "header.png" << png << 20 << QSize() << QPoint() << QRgb(0) << QPoint();
    QTest::newRow("gif header") << "header.gif" << gif << 10 << QSize() << QPoint() << QRgb(0) << QPoint();
}

void TestImageLoaders::cutFilesGiveDefinedPixels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    QFETCH(QSize, size);
    QFETCH(QPoint, readAt);
    QFETCH(QRgb, readColour);
    QFETCH(QPoint, missingAt);
    QVERIFY(kept < bytes.size());
    const QString path = store.filePath(name);
    QVERIFY(writeFile(path, bytes.left(kept)));
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);

    if (!size.isValid()) {
        std::unique_ptr<QImage> none(loader->load(path, nullptr, nullptr));
        QVERIFY(!none);
        const KpImagePtr picture = KpImage::newImage(store.path(), name);
        QVERIFY(picture->isBrokenImage());
        QVERIFY(!picture->isOversizedImage());
        picture->remove();
        return;
    }

    const QRegularExpression noted(QStringLiteral("%1 is damaged .* the part it lacks is filled").arg(name));
    QTest::ignoreMessage(QtWarningMsg, noted);
    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    QVERIFY(image);
    QCOMPARE(image->size(), size);
    QCOMPARE(image->depth(), 32);
    QCOMPARE(rawPixel(*image, readAt), readColour);
    QCOMPARE(rawPixel(*image, missingAt), qRgb(0, 0, 0));

    // The thumbnail shows the same: the picture where it was read, black where it was cut.
    QTest::ignoreMessage(QtWarningMsg, noted);
    QString thumbPath = path;
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(thumbPath, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), size);
    const QPoint missingInThumb(missingAt.x() * thumb->width() / size.width(),
                                missingAt.y() * thumb->height() / size.height());
    QCOMPARE(thumb->pixel(missingInThumb), qRgb(0, 0, 0));

    // Listed as the picture it is, with its size.
    QTest::ignoreMessage(QtWarningMsg, noted);
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(!picture->isBrokenImage());
    QCOMPARE(QSize(picture->width(), picture->height()), size);
    picture->remove();
}

// A header that gives more pixels than the bound is told as a picture too large, in every
// format, from its header alone: listed as oversized with its size, and refused on every road
// that reads the whole picture.
void TestImageLoaders::headersBeyondTheBoundAreTooLarge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    // A 35-byte GIF whose logical screen and picture are 65535 x 65535.
    QByteArray gif("GIF89a");
    appendLe(gif, 65535, 2);
    appendLe(gif, 65535, 2);
    gif.append(char(0x80)).append(char(0)).append(char(0));
    gif.append(6, '\0');
    gif.append(char(0x2c));
    appendLe(gif, 0, 4);
    appendLe(gif, 65535, 2);
    appendLe(gif, 65535, 2);
    gif.append(char(0)).append(char(2));
    gif.append(char(2)).append(char(0x4c)).append(char(0x01)).append(char(0)).append(char(0x3b));
    QCOMPARE(gif.size(), 35);
    QTest::newRow("gif 65535 x 65535") << "screen.gif" << gif << QSize(65535, 65535);
    QTest::newRow("gif 16385 x 16385") << "flat.gif" << flatGif(16385, 16385) << QSize(16385, 16385);

    QByteArray ihdr;
    for (quint32 v : {quint32(16385), quint32(16385)})
        for (int i = 3; i >= 0; --i)
            ihdr.append(char((v >> (8 * i)) & 0xff));
    ihdr.append(char(8)).append(char(2)).append(3, '\0');
    QTest::newRow("png 16385 x 16385, header alone")
        << "header.png" << QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) << QSize(16385, 16385);

    QByteArray bmp = bitmap(ImageFixtures::solid(8, 8, Qt::red), 32, false);
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = char((20000 >> (8 * i)) & 0xff);
        bmp[22 + i] = char((20000 >> (8 * i)) & 0xff);
    }
    QTest::newRow("bmp 20000 x 20000, 8 x 8 held") << "header.bmp" << bmp << QSize(20000, 20000);

    // Portable maps and X bitmaps beyond the rule, also beyond the toolkit's 32767 a side; X
    // pixmaps beyond the rule and beyond the toolkit's 32767 a side (its reader takes no more).
    QTest::newRow("ppm 65535 x 65535, 64 bytes") << "header.ppm" << QByteArray("P6 65535 65535 255\n") + QByteArray(64, '\0')
                                                 << QSize(65535, 65535);
    QTest::newRow("pgm 16385 x 16385") << "header.pgm" << QByteArray("P5\n16385 16385\n255\n") + QByteArray(100, '\x40')
                                       << QSize(16385, 16385);
    QTest::newRow("plain pbm 40000 x 40000") << "header.pbm" << QByteArray("P1\n40000 40000\n0 1 0 1\n")
                                             << QSize(40000, 40000);
    QTest::newRow("xbm 65535 x 65535")
        << "header.xbm" << QByteArray("#define a_width 65535\n#define a_height 65535\nstatic char a_bits[] = {\n0x00, 0x01 };\n")
        << QSize(65535, 65535);
    QTest::newRow("xbm 16385 x 16385")
        << "header.xbm" << QByteArray("#define a_width 16385\n#define a_height 16385\nstatic char a_bits[] = {\n0x00, 0x01 };\n")
        << QSize(16385, 16385);
    QTest::newRow("xpm 65535 x 65535")
        << "header.xpm" << QByteArray("/* XPM */\nstatic char *x[] = {\n\"65535 65535 1 1\",\n\"a c #ff0000\",\n\"aaaa\"};\n")
        << QSize(65535, 65535);
    QByteArray wideXpm("/* XPM */\nstatic char *x[] = {\n\"40000 2 1 1\",\n\"a c #ff0000\",\n\"");
    wideXpm += QByteArray(40000, 'a') + "\",\n\"" + QByteArray(40000, 'a') + "\"};\n";
    QTest::newRow("xpm 40000 x 2, beyond the toolkit's side") << "wide.xpm" << wideXpm << QSize(40000, 2);
    // Within the pixel bound, but a single row of them beyond a band: a 24-bit header and a
    // few bytes of its first row.
    for (quint32 width : {quint32(268435456), quint32(2147483647)}) {
        QByteArray wide = bitmap(ImageFixtures::solid(1, 1, Qt::red), 32, false).left(54);
        for (int i = 0; i < 4; ++i)
            wide[18 + i] = char((width >> (8 * i)) & 0xff);
        wide[28] = 24;
        wide[30] = 0;
        wide.append(QByteArray(300, '\x40'));
        QTest::addRow("bmp %u x 1, 24 bits, 354 bytes", width) << "wide.bmp" << wide << QSize(int(width), 1);
    }

    // Within the pixel bound, but longer a side than any picture is printed: what they cost
    // follows their rows and columns, not their pixels (half a minute for the thumbnail of the
    // first), so they are too large, whole files as they come.  Flat and small: a PNG of 1 MB,
    // a run-length bitmap whose first 5000 rows hold runs (21 kB), bottom up and top down.
    const int tall = 268435456;
    QTest::newRow("png 1 x 268435456") << "tall.png" << flatPng(1, tall, true) << QSize(1, tall);
    QTest::newRow("png 16777216 x 16") << "wide.png" << flatPng(16777216, 16, true) << QSize(16777216, 16);
    QTest::newRow("png 65536 x 1") << "wide.png" << flatPng(65536, 1) << QSize(65536, 1);
    QTest::newRow("png 1 x 65536") << "tall.png" << flatPng(1, 65536) << QSize(1, 65536);
    QTest::newRow("bmp 1 x 268435456, runs, top down") << "tall.bmp" << flatBmp(1, tall, true, 5000) << QSize(1, tall);
    QTest::newRow("bmp 1 x 268435456, runs, bottom up") << "tall.bmp" << flatBmp(1, tall, false, 5000)
                                                        << QSize(1, tall);
    QTest::newRow("bmp 16777216 x 16, runs") << "wide.bmp" << flatBmp(16777216, 16) << QSize(16777216, 16);
    QTest::newRow("bmp 65536 x 16, runs, top down") << "wide.bmp" << flatBmp(65536, 16, true) << QSize(65536, 16);
    // A TIFF in one Deflate strip (a file of 250 kB).  A GIF or JPEG cannot be longer than
    // 65535 pixels a side, nor can the toolkit's formats be read beyond 32767.
    QTest::newRow("tiff 1 x 268435456") << "tall.tif" << QByteArray() << QSize(1, tall);
    QTest::newRow("tiff 16777216 x 16") << "wide.tif" << QByteArray() << QSize(16777216, 16);
}

void TestImageLoaders::headersBeyondTheBoundAreTooLarge()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const QString path = store.filePath(name);
    if (name.endsWith(QLatin1String(".tif")))
        QVERIFY(writeFlatTiff(path, quint32(size.width()), quint32(size.height())));
    else
        QVERIFY(writeFile(path, bytes));
    QVERIFY(QFileInfo(path).size() < 4000000);
    const QRegularExpression refusal(QStringLiteral("refusing %1 x %2 pixels").arg(size.width()).arg(size.height()));

    QTest::ignoreMessage(QtWarningMsg, refusal);
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(picture->isBrokenImage());
    QVERIFY(picture->isOversizedImage());
    QCOMPARE(picture->oversizedSize(), size);
    KpTR::setSourceLanguage(QStringLiteral("en"));
    const auto language = qScopeGuard([] { KpTR::resetSourceLanguage(); });
    QVERIFY(KpAlbumController::oversizedText({ picture }).text()
                .contains(QStringLiteral("<b>%1</b> (%2 x %3)").arg(name).arg(size.width()).arg(size.height())));
    picture->remove();

    KpImageLoader::takeOversized();
    QTest::ignoreMessage(QtWarningMsg, refusal);
    std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QVERIFY(!whole);
    QCOMPARE(KpImageLoader::takeOversized(), size);
}

// Portable maps and X bitmaps within the size rule are read, whatever their sides (the toolkit's
// own readers take none beyond 32767 pixels a side) and whatever their name: listed with their
// size, their thumbnail, and opened whole with the pixels the file gives.  Maps the toolkit
// writes are read as the toolkit reads them.
void TestImageLoaders::mapsWithinTheRuleAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");

    const QRgb grey128 = qRgb(128, 128, 128);
    QTest::newRow("pgm 40000 x 100") << "wide.pgm" << QByteArray("P5\n40000 100\n255\n") + QByteArray(4000000, '\x80')
                                     << QSize(40000, 100) << QPoint(39999, 99) << grey128;
    QByteArray tall = QByteArray("P4\n8 40000\n") + QByteArray(40000, '\0');
    tall[tall.size() - 1] = char(0x80);
    QTest::newRow("pbm 8 x 40000") << "tall.pbm" << tall << QSize(8, 40000) << QPoint(0, 39999) << qRgb(0, 0, 0);
    QTest::newRow("xbm 40000 x 2") << "wide.xbm" << xbmText(40000, 2, 0x02) << QSize(40000, 2) << QPoint(39993, 1)
                                   << qRgb(0, 0, 0);
    QTest::newRow("ppm 16 bits a sample")
        << "deep.ppm" << QByteArray("P6\n3 1\n65535\n\xff\xff\0\0\0\0\0\0\xff\xff\0\0\0\0\0\0\x80\0", 32)
        << QSize(3, 1) << QPoint(2, 0) << qRgb(0, 0, 128);
    QTest::newRow("plain pgm of 15 levels, comments")
        << "plain.pgm" << QByteArray("P2\n# grey\n2 1 # size\n15\n15 7\n") << QSize(2, 1) << QPoint(1, 0)
        << qRgb(119, 119, 119);
    QTest::newRow("plain pbm, digits without blanks") << "plain.pbm" << QByteArray("P1\n4 2\n1010\n0101\n")
                                                      << QSize(4, 2) << QPoint(3, 1) << qRgb(0, 0, 0);
    QTest::newRow("pgm named jpg") << "grey.jpg" << QByteArray("P5\n2 2\n255\n\x10\x20\x30\x40")
                                   << QSize(2, 2) << QPoint(1, 1) << qRgb(64, 64, 64);
    QTest::newRow("xbm named png") << "bits.png" << xbmText(9, 2, 0x01) << QSize(9, 2) << QPoint(8, 1)
                                   << qRgb(0, 0, 0);

    // What the toolkit writes, compared pixel by pixel with what it reads (colour "toolkit").
    const QImage pattern = noBlackPattern(37, 11);
    QTest::newRow("ppm of the toolkit") << "toolkit.ppm" << encoded(pattern, "PPM") << QSize(37, 11) << QPoint()
                                        << QRgb(0);
    QTest::newRow("pgm of the toolkit") << "toolkit.pgm"
                                        << encoded(pattern.convertToFormat(QImage::Format_Grayscale8), "PGM")
                                        << QSize(37, 11) << QPoint() << QRgb(0);
    QTest::newRow("pbm of the toolkit") << "toolkit.pbm"
                                        << encoded(pattern.convertToFormat(QImage::Format_Mono), "PBM")
                                        << QSize(37, 11) << QPoint() << QRgb(0);
    QTest::newRow("xbm of the toolkit") << "toolkit.xbm"
                                        << encoded(pattern.convertToFormat(QImage::Format_Mono), "XBM")
                                        << QSize(37, 11) << QPoint() << QRgb(0);
}

void TestImageLoaders::mapsWithinTheRuleAreRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, bytes));

    const KpImagePtr listed = KpImage::newImage(dir.path(), name);
    QVERIFY(!listed->isBrokenImage());
    QVERIFY(!listed->isOversizedImage());
    QCOMPARE(QSize(listed->width(), listed->height()), size);
    QVERIFY(!listed->getThumbnail().isNull());
    QCOMPARE(KpImageLoaderQt::headerSize(path), size);

    std::unique_ptr<QImage> whole(listed->loadImage(nullptr, nullptr));
    listed->remove();
    QVERIFY(whole);
    QCOMPARE(whole->size(), size);
    if (!at.isNull() || colour != 0) {
        QCOMPARE(whole->pixel(at), colour);
        return;
    }
    QImage toolkit;
    QVERIFY(toolkit.loadFromData(bytes));
    toolkit = toolkit.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(whole->pixel(x, y), toolkit.pixel(x, y));
}

// A TIFF turned by a quarter (orientations 5 to 8) is turned into place a band of rows at a
// time, so it costs what the same picture costs upright: within a budget of exactly its
// decoded size it loads, upright, as the unturned file does.
void TestImageLoaders::tiffTurnedPictureCostsWhatItCostsUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("tiled");
    for (int o : { 1, 5, 6, 7, 8 })
        QTest::addRow("orientation %d strips", o) << o << false;
    QTest::newRow("orientation 6 tiles") << 6 << true;
}

void TestImageLoaders::tiffTurnedPictureCostsWhatItCostsUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, tiled);
    TiffLayout layout;
    layout.width = 1000;
    layout.height = 700;
    layout.orientation = orientation;
    layout.tiled = tiled;
    QString path = store.filePath(QStringLiteral("turned.tif"));
    QVERIFY(writeQuadrantTiff(path, layout));
    KpImageLoader* tiff = KpImageLoader::loader(path);

    const quint64 budget = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([budget] { KpImageLoader::setMaxDecodeBytes(budget); });
    KpImageLoader::setMaxDecodeBytes(quint64(layout.width) * quint64(layout.height) * 4);
    std::unique_ptr<QImage> whole(tiff->load(path, nullptr, nullptr));
    QVERIFY(whole);
    QCOMPARE(whole->size(), QSize(layout.width, layout.height));
    for (const QPoint& p : { QPoint(0, 0), QPoint(999, 0), QPoint(0, 699), QPoint(999, 699),
                             QPoint(499, 349), QPoint(500, 350) })
        QCOMPARE(whole->pixel(p), quadrantColour(layout, p.x(), p.y()));
    whole.reset();
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(tiff->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(1000, 700));

    // One byte less, and the picture is refused, however it lies in its file.
    KpImageLoader::setMaxDecodeBytes(quint64(layout.width) * quint64(layout.height) * 4 - 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing"));
    whole.reset(tiff->load(path, nullptr, nullptr));
    QVERIFY(!whole);
}

// Pictures millions of pixels wide or tall, as they lie in their files and turned by their
// orientation, are read within the decode budget, in a child process whose memory is limited
// to little more than that: they load upright with their pixels where they belong, and give
// their thumbnail, or are refused as oversized when a single row of the file does not fit in
// a band (or a side is longer than the size rule admits); the reader never asks for more.  The
// budget is 16 MiB (a band 1 MiB); the pictures are as long as the size rule admits, 65535
// pixels.
void TestImageLoaders::veryWideAndTallPicturesStayWithinAMemoryLimit_data()
{
    QTest::addColumn<QString>("format");   // "tiff", "tiled tiff", "jpeg", "mpo", "gif", "bmp", "top-down bmp", "png",
                                           // "png16" (16-bit RGBA), "png cut", "png16 cut" (69 bytes)
    QTest::addColumn<QSize>("fileSize");   // the file's rows: width, and their number
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("loads");
    const QSize wide(65535, 16);
    const QSize tall(16, 65535);
    for (const char* format : { "tiff", "tiled tiff" }) {
        for (int o : { 1, 6, 8 })
            QTest::addRow("%s wide rows, orientation %d", format, o) << QString::fromLatin1(format) << wide << o << true;
        for (int o : { 1, 6 })
            QTest::addRow("%s tall, orientation %d", format, o) << QString::fromLatin1(format) << tall << o << true;
    }
    // A row of 2 MiB as 32-bit pixels does not fit in a band of 1 MiB: refused, however the
    // picture lies, although its 4 million pixels are within the budget.
    for (int o : { 1, 6 })
        QTest::addRow("tiff row beyond a band, orientation %d", o) << QStringLiteral("tiff") << QSize(524288, 8) << o << false;
    // A bitmap's rows are read a piece at a time (run-length coded here, to keep the file
    // small), bottom up and top down.
    for (const char* format : { "bmp", "top-down bmp" }) {
        QTest::addRow("%s wide rows", format) << QString::fromLatin1(format) << wide << 1 << true;
        QTest::addRow("%s tall", format) << QString::fromLatin1(format) << tall << 1 << true;
    }
    QTest::newRow("bmp row beyond a band") << QStringLiteral("bmp") << QSize(524288, 8) << 1 << false;
    // A JPEG is at most 65500 pixels wide: its band of 64 such rows is bounded as well.
    for (const char* format : { "jpeg", "mpo" }) {
        for (int o : { 1, 6, 7 })
            QTest::addRow("%s wide, orientation %d", format, o) << QString::fromLatin1(format) << QSize(65500, 16) << o << true;
        for (int o : { 1, 6 })
            QTest::addRow("%s tall, orientation %d", format, o) << QString::fromLatin1(format) << QSize(16, 65500) << o << true;
    }
    // A GIF is at most 65535 pixels a side and lies as it is read.
    QTest::addRow("gif wide") << QStringLiteral("gif") << QSize(65535, 16) << 1 << true;
    QTest::addRow("gif tall") << QStringLiteral("gif") << QSize(16, 65535) << 1 << true;
    // A PNG is judged by the same rule before libpng holds anything: a row of the file as libpng
    // widens it (4 bytes a pixel, 8 of 16-bit samples) must fit in a band as well.
    QTest::newRow("png wide rows") << QStringLiteral("png") << wide << 1 << true;
    QTest::newRow("png tall") << QStringLiteral("png") << tall << 1 << true;
    QTest::newRow("png16 wide rows") << QStringLiteral("png16") << wide << 1 << true;
    QTest::newRow("png row beyond a band") << QStringLiteral("png") << QSize(524288, 8) << 1 << false;
    QTest::newRow("png16 row beyond a band") << QStringLiteral("png16") << QSize(262144, 16) << 1 << false;
    // Within the pixel bound, a single row beyond the band (it stands for 268435456 x 1 within
    // 1 GiB): refused, not listed and then failing to open.
    QTest::newRow("png 4194304 x 1") << QStringLiteral("png") << QSize(4194304, 1) << 1 << false;
    // 69-byte files announcing a row of 1 GiB and of 16 GiB.
    QTest::newRow("png 268435456 x 1, 69 bytes") << QStringLiteral("png cut") << QSize(268435456, 1) << 1 << false;
    QTest::newRow("png16 2147483647 x 1, 69 bytes") << QStringLiteral("png16 cut") << QSize(2147483647, 1) << 1
                                                    << false;
}

void TestImageLoaders::veryWideAndTallPicturesStayWithinAMemoryLimit()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The sanitizer reserves more address space than any limit would allow.");
#endif
    QFETCH(QString, format);
    QFETCH(QSize, fileSize);
    QFETCH(int, orientation);
    QFETCH(bool, loads);
    const bool turned = orientation >= 5;
    const QSize upright = turned ? fileSize.transposed() : fileSize;
    TiffLayout layout;
    layout.width = upright.width();
    layout.height = upright.height();
    layout.orientation = orientation;
    const bool isTiff = format.endsWith(QLatin1String("tiff"));
    const bool isGif = format == QLatin1String("gif");
    const bool isBmp = format.endsWith(QLatin1String("bmp"));
    const bool isPng = format.startsWith(QLatin1String("png"));
    QString path = store.filePath(isTiff ? QStringLiteral("long.tif")
                                  : isBmp ? QStringLiteral("long.bmp")
                                  : isPng ? QStringLiteral("long.png")
                                  : format == QLatin1String("mpo") ? QStringLiteral("long.mpo")
                                  : isGif ? QStringLiteral("long.gif")
                                          : QStringLiteral("long.jpg"));
    // The colour the picture has upright at a place of the file's rows.
    std::function<QRgb(int, int)> colourOfFilePlace;
    if (isTiff) {
        layout.rowsPerStrip = fileSize.width() > fileSize.height() ? 1 : 256;
        layout.tiled = format == QLatin1String("tiled tiff");
        layout.tileWidth = fileSize.width() > fileSize.height() ? 256 : 16;
        layout.tileLength = fileSize.width() > fileSize.height() ? 16 : 256;
        QVERIFY(writeQuadrantTiff(path, layout));
    } else if (isBmp) {
        TiffLayout rows;
        rows.width = fileSize.width();
        rows.height = fileSize.height();
        QVERIFY(writeFile(path, quadrantBmp(rows.width, rows.height, format.startsWith(QLatin1String("top-down")))));
        colourOfFilePlace = [rows](int fx, int fy) { return quadrantColour(rows, fx, fy); };
    } else if (isPng) {
        QVERIFY(writeFile(path, quadrantPng(fileSize.width(), fileSize.height(), format.startsWith(QLatin1String("png16")),
                                            format.endsWith(QLatin1String("cut")))));
        colourOfFilePlace = [layout](int fx, int fy) { return quadrantColour(layout, fx, fy); };
    } else {
        // The JPEG's rows are the quadrant picture as it lies; upright it is turned.
        TiffLayout rows;
        rows.width = fileSize.width();
        rows.height = fileSize.height();
        QByteArray bytes = isGif ? quadrantGif(rows.width, rows.height) : quadrantJpeg(rows.width, rows.height);
        if (format == QLatin1String("mpo")) {
            const QByteArray picture = insertAfterSoi(bytes, { segment(0xE1, orientationExif(orientation)) });
            bytes = picture + picture;
        }
        QVERIFY(writeFile(path, bytes));
        colourOfFilePlace = [rows](int fx, int fy) { return quadrantColour(rows, fx, fy); };
    }
    QVERIFY(QFileInfo(path).size() < 4000000);

    const QString answer = inChildWithMemoryLimit(quint64(48) << 20, [&]() -> QString {
        KpImageLoader::setMaxDecodeBytes(quint64(16) << 20);
        KpImageLoader* loader = KpImageLoader::loader(path);
        KpImageLoader::takeOversized();
        std::unique_ptr<QImage> whole(isTiff ? loader->load(path, nullptr, nullptr)
                                             : loader->loadUpright(path, unsigned(orientation), nullptr, nullptr));
        if (!loads) {
            if (whole)
                return QStringLiteral("loaded a picture beyond the band");
            const QSize refused = KpImageLoader::takeOversized();
            if (refused != fileSize)
                return QStringLiteral("refused as %1 x %2, not as oversized").arg(refused.width()).arg(refused.height());
            QString name = path;
            int w = 0;
            int h = 0;
            std::unique_ptr<QImage> thumb(loader->loadThumb(name, 124, 124, &w, &h, nullptr, nullptr));
            return thumb ? QStringLiteral("gave a thumbnail of a picture it refuses") : QString();
        }
        if (!whole)
            return QStringLiteral("not loaded");
        if (whole->size() != upright)
            return QStringLiteral("loaded as %1 x %2").arg(whole->width()).arg(whole->height());
        // The corners of the file's rows and places a little inside each quadrant, where the
        // orientation puts them (a JPEG blurs where the quadrants meet and comes back near its
        // colours).
        const int tolerance = isTiff || isGif || isBmp ? 0 : 40;
        const int w = fileSize.width();
        const int h = fileSize.height();
        const int ix = qMin(w / 4, 8);
        const int iy = qMin(h / 4, 8);
        for (const QPoint& f : { QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1),
                                 QPoint(w / 2 - 1 - ix, h / 2 - 1 - iy), QPoint(w / 2 + ix, h / 2 - 1 - iy),
                                 QPoint(w / 2 - 1 - ix, h / 2 + iy), QPoint(w / 2 + ix, h / 2 + iy) }) {
            const QPoint seen = seenPosition(orientation, f.x(), f.y(), fileSize);
            // The TIFF was written from the quadrants upright, the JPEG's rows are them.
            const QRgb expected = isTiff ? quadrantColour(layout, seen.x(), seen.y())
                                         : colourOfFilePlace(f.x(), f.y());
            const QRgb got = whole->pixel(seen);
            if (qAbs(qRed(got) - qRed(expected)) > tolerance || qAbs(qGreen(got) - qGreen(expected)) > tolerance
                || qAbs(qBlue(got) - qBlue(expected)) > tolerance)
                return QStringLiteral("%1,%2 is %3, not %4").arg(seen.x()).arg(seen.y())
                    .arg(got, 8, 16).arg(expected, 8, 16);
        }
        return QString();
    });
    QVERIFY2(answer == QLatin1String("ok"), qPrintable(answer));
    if (!loads || format == QLatin1String("mpo"))
        return;
    // The thumbnail of the same file within the same budget (here: the toolkit scales it on
    // threads a forked child does not have).  A stereo file's thumbnail is made from its whole
    // first picture, as the toolkit's formats are.
    const quint64 budget = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([budget] { KpImageLoader::setMaxDecodeBytes(budget); });
    KpImageLoader::setMaxDecodeBytes(quint64(16) << 20);
    KpImageLoader* loader = KpImageLoader::loader(path);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    const QSize full = isTiff ? upright : fileSize;
    QCOMPARE(QSize(fullWidth, fullHeight), full);
    QCOMPARE(thumb->size(), full.scaled(124, 124, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
}

// The thumbnail of a run-length coded bitmap of 16384 x 16384 pixels of a few runs (a file of
// 135 kB) is reduced while it is read, bottom up and top down: in a child whose memory may grow
// by 48 MiB, never the gigabyte of the whole picture.
void TestImageLoaders::runLengthBitmapThumbnailStaysSmall_data()
{
    QTest::addColumn<bool>("topDown");
    QTest::newRow("bottom up") << false;
    QTest::newRow("top down") << true;
}

void TestImageLoaders::runLengthBitmapThumbnailStaysSmall()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("The sanitizer reserves more address space than any limit would allow.");
#endif
    QFETCH(bool, topDown);
    QString path = store.filePath(QStringLiteral("runs16k.bmp"));
    // The first 1024 rows of the file hold runs; the rest is left to the fill.
    const QByteArray bytes = flatBmp(16384, 16384, topDown, 1024);
    QVERIFY(bytes.size() < 200000);
    QVERIFY(writeFile(path, bytes));
    const QString answer = inChildWithMemoryLimit(quint64(48) << 20, [&]() -> QString {
        int w = 0;
        int h = 0;
        std::unique_ptr<QImage> thumb(KpImageLoader::loader(path)->loadThumb(path, 124, 124, &w, &h, nullptr, nullptr));
        if (!thumb)
            return QStringLiteral("no thumbnail");
        if (QSize(w, h) != QSize(16384, 16384) || thumb->size() != QSize(124, 124))
            return QStringLiteral("%1 x %2 of %3 x %4").arg(thumb->width()).arg(thumb->height()).arg(w).arg(h);
        const QRgb runs = thumb->pixel(60, topDown ? 0 : 123);
        const QRgb fill = thumb->pixel(60, topDown ? 123 : 0);
        if (qAbs(qRed(runs) - qRed(flatColour())) > 2 || qAbs(qGreen(runs) - qGreen(flatColour())) > 2
            || qAbs(qBlue(runs) - qBlue(flatColour())) > 2 || fill != qRgb(0, 0, 0))
            return QStringLiteral("runs %1, fill %2").arg(runs, 8, 16).arg(fill, 8, 16);
        return QString();
    });
    QVERIFY2(answer == QLatin1String("ok"), qPrintable(answer));
}

// A picture far longer than the thumbnail box's 1:1 still gives a thumbnail, one pixel high
// (or wide) at the least, in every format: the row readers' (PNG, BMP, GIF) and the toolkit's
// read whole and scaled (a portable bitmap).
void TestImageLoaders::longPicturesGiveAThumbnailAtLeastOnePixelHigh_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumb");
    auto portable = [](const char* magic, int width, int height, int bytesPerRow) {
        return QByteArray(magic) + QByteArray::number(width) + ' ' + QByteArray::number(height)
               + (magic[1] == '5' ? QByteArray("\n255\n") : QByteArray("\n"))
               + QByteArray(qsizetype(bytesPerRow) * height, '\x60');
    };
    // The longest sides the size rule admits (a longer picture is too large:
    // headersBeyondTheBoundAreTooLarge).
    QTest::newRow("png 65535 x 16") << "wide.png" << flatPng(65535, 16, true) << QSize(65535, 16) << QSize(124, 1);
    QTest::newRow("png 16 x 65535") << "tall.png" << flatPng(16, 65535, true) << QSize(16, 65535) << QSize(1, 124);
    QTest::newRow("png 1 x 65535") << "tall.png" << flatPng(1, 65535) << QSize(1, 65535) << QSize(1, 124);
    QTest::newRow("bmp 65535 x 16") << "wide.bmp" << flatBmp(65535, 16) << QSize(65535, 16) << QSize(124, 1);
    QTest::newRow("bmp 16 x 65535") << "tall.bmp" << flatBmp(16, 65535) << QSize(16, 65535) << QSize(1, 124);
    QTest::newRow("bmp 1 x 65535, top down") << "tall.bmp" << flatBmp(1, 65535, true) << QSize(1, 65535) << QSize(1, 124);
    QTest::newRow("gif 65535 x 16") << "wide.gif" << flatGif(65535, 16) << QSize(65535, 16) << QSize(124, 1);
    QTest::newRow("gif 16 x 65535") << "tall.gif" << flatGif(16, 65535) << QSize(16, 65535) << QSize(1, 124);
    // A stereo file's thumbnail comes from its first picture, as a JPEG file's.
    const QByteArray wideJpeg = encodeJpeg(solid(65500, 16, Qt::gray));
    // Each picture of a stereo file starts with an (here empty) APP1 segment.
    const QByteArray stereoPicture = QByteArray("\xFF\xD8\xFF\xE1\x00\x02", 6) + wideJpeg.mid(2);
    QTest::newRow("jpeg 65500 x 16") << "wide.jpg" << wideJpeg << QSize(65500, 16) << QSize(124, 1);
    QTest::newRow("mpo 65500 x 16") << "wide.mpo" << stereoPicture + stereoPicture << QSize(65500, 16)
                                    << QSize(124, 1);
    // The toolkit reads these up to 32767 pixels a side.
    QTest::newRow("pbm 32000 x 16") << "wide.pbm" << portable("P4\n", 32000, 16, 4000) << QSize(32000, 16) << QSize(124, 1);
    QTest::newRow("pgm 16 x 32000") << "tall.pgm" << portable("P5\n", 16, 32000, 16) << QSize(16, 32000) << QSize(1, 124);
}

void TestImageLoaders::longPicturesGiveAThumbnailAtLeastOnePixelHigh()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QSize, thumb);
    QString path = store.filePath(name);
    QVERIFY(writeFile(path, bytes));
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> small(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(small);
    QCOMPARE(small->size(), thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), size);
    QFile::remove(path);
}

namespace {

// Holds the thread whose picture read warns about the file named, until released: a read that
// takes as long as one wants.
struct ReadHolder
{
    static ReadHolder* current;
    QString name;
    QSemaphore arrived;
    QSemaphore gate;
    std::atomic<bool> held{false};
    QtMessageHandler previous = nullptr;

    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        ReadHolder* h = current;
        if (h && message.contains(h->name) && !h->held.exchange(true)) {
            h->arrived.release();
            h->gate.acquire();
        }
        if (h && h->previous)
            h->previous(type, context, message);
    }
};
ReadHolder* ReadHolder::current = nullptr;

} // namespace

// A picture that takes long to read (here held inside its read as long as the test wants)
// holds up no thumbnail of another picture: the thumbnails of a PNG, a GIF, a bitmap and a
// pixmap (the toolkit's) are made while it is being read, its thumbnail or the whole picture,
// whatever its format.  Albums make their thumbnails on several threads at once.
void TestImageLoaders::aSlowPictureHoldsUpNoOtherThumbnail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");   // the whole picture read, not its thumbnail
    const QByteArray png = flatPng(3000, 2000);
    const QByteArray gif = flatGif(3000, 2000);
    const QByteArray bmp = flatBmp(3000, 2000);
    for (bool whole : {false, true}) {
        const char* road = whole ? "whole" : "thumbnail";
        // A cut file is noted while it is read.
        QTest::addRow("cut png, %s", road) << "slow.png" << png.left(png.size() / 2) << whole;
        QTest::addRow("cut gif, %s", road) << "slow.gif" << gif.left(gif.size() / 2) << whole;
        QTest::addRow("cut bmp, %s", road) << "slow.bmp" << bmp.left(bmp.size() / 2) << whole;
        // The toolkit's formats: a pixmap too large, refused while it is read.
        QTest::addRow("xpm too large, %s", road) << "slow.xpm" << xpmHeader(20000, 20000) << whole;
    }
}

void TestImageLoaders::aSlowPictureHoldsUpNoOtherThumbnail()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    QTemporaryDir dir;
    const QString slow = dir.filePath(name);
    QVERIFY(writeFile(slow, bytes));
    const QImage small = solid(310, 200, QColor(40, 160, 90));
    const QStringList others = {QStringLiteral("other.png"), QStringLiteral("other.gif"),
                                QStringLiteral("other.bmp"), QStringLiteral("other.xpm")};
    for (const QString& other : others) {
        QVERIFY(other.endsWith(QLatin1String(".gif")) ? writeFile(dir.filePath(other), flatGif(310, 200))
                                                      : small.save(dir.filePath(other)));
    }

    ReadHolder holder;
    holder.name = name;
    ReadHolder::current = &holder;
    holder.previous = qInstallMessageHandler(&ReadHolder::handler);
    const auto uninstall = qScopeGuard([&holder] {
        qInstallMessageHandler(holder.previous);
        ReadHolder::current = nullptr;
    });

    std::thread slowRead([slow, whole] {
        KpImageLoader* loader = KpImageLoader::loader(slow);
        QString path = slow;
        int w = 0;
        int h = 0;
        std::unique_ptr<QImage> image(whole ? loader->load(path, nullptr, nullptr)
                                            : loader->loadThumb(path, 124, 124, &w, &h, nullptr, nullptr));
    });
    const bool slowIsReading = holder.arrived.tryAcquire(1, 30000);

    QSemaphore othersDone;
    QList<QSize> sizes;
    std::thread otherReads([&dir, &others, &sizes, &othersDone] {
        for (const QString& other : others) {
            QString path = dir.filePath(other);
            int w = 0;
            int h = 0;
            std::unique_ptr<QImage> thumb(
                KpImageLoader::loader(path)->loadThumb(path, 124, 124, &w, &h, nullptr, nullptr));
            sizes.append(thumb ? thumb->size() : QSize());
        }
        othersDone.release();
    });
    const bool othersWhileSlow = othersDone.tryAcquire(1, 30000);
    holder.gate.release();
    slowRead.join();
    otherReads.join();

    QVERIFY2(slowIsReading, "the slow picture was never read");
    QVERIFY2(othersWhileSlow, "the other thumbnails waited for the slow picture");
    QCOMPARE(sizes, QList<QSize>(others.size(), QSize(124, 80)));
}

void TestImageLoaders::iconsFromTheResources()
{
    QTemporaryDir install;
    const QString icons = iconInstallation(install);
    QVERIFY(!icons.isEmpty());
    QVERIFY(solid(6, 4, Qt::red).save(icons + "ok.png", "PNG"));
    QVERIFY(solid(6, 4, Qt::green).save(icons + "ok_active.png", "PNG"));
    QVERIFY(solid(3, 3, Qt::blue).save(icons + "fallback.png", "PNG"));

    QCOMPARE(KpImageLoader::iconFileType("ok"), QStringLiteral("png"));
    QCOMPARE(KpImageLoader::iconFileType("ok.xpm"), QStringLiteral("xpm"));
    QCOMPARE(KpImageLoader::iconToFileName("ok", "png"), icons + "ok.png");
    QVERIFY(KpImageLoader::iconExists("ok"));
    QVERIFY(!KpImageLoader::iconExists("missing"));

    std::unique_ptr<QPixmap> ok(KpImageLoader::loadIcon("ok"));
    QVERIFY(ok);
    QCOMPARE(ok->size(), QSize(6, 4));
    QPixmap given;
    QCOMPARE(KpImageLoader::loadIcon("ok.png", &given), &given);
    QCOMPARE(given.size(), QSize(6, 4));
    // A picture that the first type cannot give is looked for as xpm, then png.
    std::unique_ptr<QPixmap> fallback(KpImageLoader::loadIcon("fallback.gif"));
    QVERIFY(fallback);
    QCOMPARE(fallback->size(), QSize(3, 3));
    QVERIFY(!KpImageLoader::loadIcon("missing"));
    QTest::ignoreMessage(QtWarningMsg, "can't load format 'svgz'");
    QVERIFY(!KpImageLoader::loadIcon("vector.svgz"));

    QPixmap overlay(2, 2);
    overlay.fill(Qt::white);
    std::unique_ptr<QIcon> icon(KpImageLoader::loadIconSet2("ok", QString(), &overlay));
    QVERIFY(icon);
    const QImage normal = icon->pixmap(QSize(6, 4), QIcon::Normal).toImage();
    QCOMPARE(normal.pixel(0, 0), qRgb(255, 255, 255));   // the overlay at the top left
    QCOMPARE(normal.pixel(5, 3), qRgb(255, 0, 0));
    QCOMPARE(icon->pixmap(QSize(6, 4), QIcon::Active).toImage().pixel(5, 3), qRgb(0, 255, 0));
    QVERIFY(!KpImageLoader::loadIconSet2("missing"));

    KpApplicationConfig::setInstance(nullptr);
    KpTestSupport::useInstallRoot(QString());
}

void TestImageLoaders::iconPicturesAreDecodedWhenFirstDrawn()
{
    QTemporaryDir install;
    const QString icons = iconInstallation(install);
    QVERIFY(!icons.isEmpty());
    QVERIFY(solid(8, 5, Qt::red).save(icons + "lazy.png", "PNG"));
    QVERIFY(solid(8, 5, Qt::blue).save(icons + "lazy_inactive.png", "PNG"));

    std::unique_ptr<QIcon> icon(KpImageLoader::loadIconSet2("lazy"));
    QVERIFY(icon);
    QVERIFY(!icon->isNull());
    // The size is known before any picture is decoded (a button takes its size from it).
    QCOMPARE(icon->actualSize(QSize(1000, 1000)), QSize(8, 5));
    QCOMPARE(icon->actualSize(QSize(1000, 1000), QIcon::Disabled), QSize(8, 5));

    // Nothing was decoded yet: the pictures drawn are the files as they are at that moment.
    QVERIFY(solid(8, 5, Qt::green).save(icons + "lazy.png", "PNG"));
    QCOMPARE(icon->pixmap(QSize(8, 5), QIcon::Normal).toImage().pixel(4, 2), qRgb(0, 255, 0));
    // No picture of its own under the mouse: the normal one.
    QCOMPARE(icon->pixmap(QSize(8, 5), QIcon::Active).toImage().pixel(4, 2), qRgb(0, 255, 0));
    QCOMPARE(icon->pixmap(QSize(8, 5), QIcon::Disabled).toImage().pixel(4, 2), qRgb(0, 0, 255));
    // Once decoded a picture stays as it was read.
    QVERIFY(solid(8, 5, Qt::red).save(icons + "lazy.png", "PNG"));
    QCOMPARE(QIcon(*icon).pixmap(QSize(8, 5)).toImage().pixel(4, 2), qRgb(0, 255, 0));

    KpApplicationConfig::setInstance(nullptr);
    KpTestSupport::useInstallRoot(QString());
}

QTEST_MAIN(TestImageLoaders)
void TestImageLoaders::suffixOfTheFileNameOnly_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");       // an icon of 6 x 4 written below icons/ first
    QTest::addColumn<QString>("expected");
    QTest::newRow("fileSuffix, dotted folder") << "fileSuffix" << "key.account/ok" << "" << "";
    QTest::newRow("fileSuffix, own suffix") << "fileSuffix" << "key.account/ok.Png" << "" << "Png";
    QTest::newRow("withoutSuffix, dotted folder") << "withoutSuffix" << "key.account/ok" << "" << "key.account/ok";
    QTest::newRow("withoutSuffix, own suffix") << "withoutSuffix" << "key.account/ok.gif" << "" << "key.account/ok";
    QTest::newRow("iconFileType, dotted folder") << "iconFileType" << "key.account/ok" << "" << "png";
    QTest::newRow("iconFileType, own suffix") << "iconFileType" << "key.account/ok.xpm" << "" << "xpm";
    QTest::newRow("iconToFileName, dotted folder") << "iconToFileName" << "key.account/ok" << "" << "key.account/ok.png";
    QTest::newRow("iconToFileName, own suffix") << "iconToFileName" << "key.account/ok.xpm" << "" << "key.account/ok.xpm";
    QTest::newRow("iconExists, dotted folder") << "iconExists" << "key.account/ok" << "key.account/ok.png" << "yes";
    QTest::newRow("loadIcon, dotted folder") << "loadIcon" << "key.account/ok" << "key.account/ok.png" << "6x4";
    QTest::newRow("loadIcon, dotted folder, xpm in place of png")
        << "loadIcon" << "key.account/ok" << "key.account/ok.xpm" << "6x4";
    QTest::newRow("loadIcon, plain folder, xpm in place of png")
        << "loadIcon" << "keyaccount/ok" << "keyaccount/ok.xpm" << "6x4";
    QTest::newRow("loadIcon, dotted folder, png in place of gif")
        << "loadIcon" << "key.account/ok.gif" << "key.account/ok.png" << "6x4";
    QTest::newRow("loadIcon, dotted folder, none") << "loadIcon" << "key.account/ok" << "" << "none";
    QTest::newRow("loadIconSet2, dotted folder") << "loadIconSet2" << "key.account/ok" << "key.account/ok.png" << "6x4";
    QTest::newRow("addCropInfo, dotted folder")
        << "addCropInfo" << "key.account/00000042" << "" << "key.account/00000042_10_20_1600_1200";
    QTest::newRow("addCropInfo, own suffix")
        << "addCropInfo" << "key.account/00000042.JPG" << "" << "key.account/00000042_10_20_1600_1200.JPG";
}

// Every function that looks a suffix up takes it from the file's own name: a dot in a folder's
// name ("key.account") begins none.
void TestImageLoaders::suffixOfTheFileNameOnly()
{
    QFETCH(QString, function);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QTemporaryDir install;
    const QString icons = iconInstallation(install);
    QVERIFY(!icons.isEmpty());
    auto restore = qScopeGuard([] {
        KpApplicationConfig::setInstance(nullptr);
        KpTestSupport::useInstallRoot(QString());
    });
    if (!file.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(icons + file).path()));
        QVERIFY(solid(6, 4, Qt::red).save(icons + file, QFileInfo(file).suffix().toUpper().toLatin1().constData()));
    }
    const auto sizeText = [](const QSize& size) {
        return size.isEmpty() ? QStringLiteral("none") : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    QString result;
    if (function == QLatin1String("fileSuffix")) {
        result = KpImageLoader::fileSuffix(name);
    } else if (function == QLatin1String("withoutSuffix")) {
        result = KpImageLoader::withoutSuffix(name);
    } else if (function == QLatin1String("iconFileType")) {
        result = KpImageLoader::iconFileType(name);
    } else if (function == QLatin1String("iconToFileName")) {
        const QString path = KpImageLoader::iconToFileName(name, KpImageLoader::iconFileType(name));
        const int at = int(path.lastIndexOf(QLatin1String("/icons/")));
        QVERIFY2(at >= 0, qPrintable(path));
        result = path.mid(at + 7);
    } else if (function == QLatin1String("iconExists")) {
        result = KpImageLoader::iconExists(name) ? QStringLiteral("yes") : QStringLiteral("no");
    } else if (function == QLatin1String("loadIcon")) {
        std::unique_ptr<QPixmap> icon(KpImageLoader::loadIcon(name));
        result = sizeText(icon ? icon->size() : QSize());
    } else if (function == QLatin1String("loadIconSet2")) {
        std::unique_ptr<QIcon> icon(KpImageLoader::loadIconSet2(name));
        result = sizeText(icon ? icon->actualSize(QSize(100, 100)) : QSize());
    } else if (function == QLatin1String("addCropInfo")) {
        const KpCropRect crop(10, 20, 1600, 1200);
        result = KpImage::addCropInfo(name, &crop);
    } else {
        QFAIL(qPrintable(function));
    }
    QCOMPARE(result, expected);
}

#include "tst_imageloaders.moc"
