// A picture with transparent parts is shown and printed on white, whatever its format and
// reader: its thumbnail (album tile, cart line), the picture as it is loaded for the view, the
// crop dialog and the picture editor, and the JPEG copies written for the lab.
//
// Every file holds three bands of equal height: opaque colour on top, the colour half
// transparent (alpha 128) in the middle and fully transparent pixels below (whose colour
// samples are black, or the band colour where the format keeps colour apart from alpha).  Half
// transparent red on white is (255, 127, 127); a format that knows only whole transparency
// writes its middle band transparent too.

#include "ImageFixtures.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "TiffWriting.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <png.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace ImageFixtures;

namespace {

// The size of the fixture a row makes: three bands of bandHeight rows; a band's middle lies
// inside whole JPEG blocks.
int pictureWidth = 64;
// The makers read pictureWidth, bandHeight and pictureHeight when they run, not when a row is
// made. transparentPartsAreOnWhite() therefore sets all three from the row's size before it calls
// the maker, and one maker serves both the small and the large fixtures.
int bandHeight = 48;
// The height stays a multiple of three. The indexed makers use y / bandHeight as a colour index,
// so a remainder would give index 3, past the last band's entry.
int pictureHeight = 3 * bandHeight;

// The straight (not premultiplied) colour and alpha of each band of a fixture.
struct Bands
{
    QRgb top;
    QRgb middle;
    QRgb bottom;
    // The row is not checked: any y from 2 * bandHeight on counts as the bottom band, so callers
    // clamp rows that lie beyond the picture.
    QRgb at(int y) const { return y < bandHeight ? top : y < 2 * bandHeight ? middle : bottom; }
};

// The colours under the transparency are what a reader that ignores alpha would show: plain red in
// the middle and black below, both far from the expected pink and white.
const Bands redBands{qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 128), qRgba(0, 0, 0, 0)};
// Grey keeps its 200 in the transparent band too, so a reader that ignores alpha would show 200
// there instead of 255.
const Bands greyBands{qRgba(200, 200, 200, 255), qRgba(200, 200, 200, 128), qRgba(200, 200, 200, 0)};
// Only whole transparency: the middle band is transparent as well.
const Bands wholeBands{qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)};

// Writes the fixture at the path; false when it could not be written.
using Maker = std::function<bool(const QString& path)>;

// Writes an uninterlaced PNG row by row. The callback gets an empty buffer for each y and must
// append exactly the bytes a row needs for the colour type, depth and pictureWidth, because
// png_write_row() is given no length to check against. The palette is only passed for indexed
// pictures.
bool writePng(const QString& path, int colourType, int depth, const std::function<void(int y, QByteArray& row)>& row,
              const QList<QRgb>& palette = {})
{
    // Binary mode matters: on Windows, text mode would turn each 0x0a byte of the compressed data
    // into two bytes.
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler of its own, libpng reports a failure in the calls below by jumping
    // back to this point. Both structures are then freed, the file is closed and the maker returns
    // false, which fails the row's QVERIFY.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, pictureWidth, pictureHeight, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG keeps a palette's colours (PLTE) and their alphas (tRNS) in two separate chunks, so each
    // QRgb is split, with entry i of both vectors describing the same index.
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (QRgb c : palette) {
        colours.push_back(png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        alphas.push_back(png_byte(qAlpha(c)));
    }
    // Both chunks have to be set before png_write_info(), which writes them ahead of the picture
    // data.
    if (!palette.isEmpty()) {
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    QByteArray bytes;
    for (int y = 0; y < pictureHeight; ++y) {
        // The callbacks append, so without clearing, each row would still begin with the bytes of
        // the first one.
        bytes.clear();
        row(y, bytes);
        png_write_row(png, reinterpret_cast<png_const_bytep>(bytes.constData()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Data still buffered is written on closing, so a full disk may only show in this result.
    return std::fclose(file) == 0;
}

void put16(QByteArray& row, int value8)
{
    // Multiplying by 257 maps 0 to 255 onto the whole of 0 to 65535 and puts the value in both
    // bytes: 128 becomes 32896, which is 0x8080, and 255 becomes 65535.
    const int v = value8 * 257;
    row.append(char(v >> 8)).append(char(v & 0xff));   // PNG samples are big-endian
}

// Returns a maker for later use, so the depth is captured by value; a reference to the parameter
// would dangle once this function has returned.
Maker pngRgba(int depth)
{
    return [depth](const QString& path) {
        return writePng(path, PNG_COLOR_TYPE_RGB_ALPHA, depth, [depth](int y, QByteArray& row) {
            const QRgb c = redBands.at(y);
            for (int x = 0; x < pictureWidth; ++x) {
                // The order of the samples is fixed by the PNG colour type: red, green, blue, then
                // alpha, not multiplied in.
                for (int v : {qRed(c), qGreen(c), qBlue(c), qAlpha(c)}) {
                    if (depth == 16)
                        put16(row, v);
                    else
                        row.append(char(v));
                }
            }
        });
    };
}

bool pngGreyAlpha(const QString& path)
{
    return writePng(path, PNG_COLOR_TYPE_GRAY_ALPHA, 8, [](int y, QByteArray& row) {
        // The three channels of greyBands are equal, so qGray() gives back their value exactly:
        // (200 * 11 + 200 * 16 + 200 * 5) / 32 = 200.
        const QRgb c = greyBands.at(y);
        for (int x = 0; x < pictureWidth; ++x)
            row.append(char(qGray(c))).append(char(qAlpha(c)));
    });
}

// Entries: opaque red, red of alpha 128, transparent black.
bool pngColourTable(const QString& path)
{
    // Each byte is a palette index taken from the band's number: with bands of 48 rows, y = 47
    // gives 0, y = 48 gives 1 and y = 143 gives 2. The palette has to list its entries in that
    // same order.
    return writePng(
        path, PNG_COLOR_TYPE_PALETTE, 8,
        [](int y, QByteArray& row) { row.fill(char(y / bandHeight), pictureWidth); },
        {redBands.top, redBands.middle, redBands.bottom});
}

// TIFF: colour samples (RGB, grey, CMYK inks or an index into a colour table) and alpha, associated
// (colour multiplied by alpha) or unassociated; the samples of a pixel side by side or each in
// its own plane; in strips of 16 rows, in one tile or in tiles of 16 x 16 pixels.
enum class TiffColour { Rgb, Grey, Table, Inks };
enum class TiffCells { Strips, OneTile, SmallTiles };

// The defaults describe 8-bit RGB with unassociated alpha, samples side by side, in strips. The
// small functions from rgbaTiff() to inPlanes() each change some of these fields.
struct TiffKind
{
    TiffColour colour = TiffColour::Rgb;
    int depth = 8;
    bool associated = false;
    TiffCells cells = TiffCells::Strips;
    bool planesApart = false;
};

// The colour table's entries for the three bands (a table's colours are not multiplied by alpha).
const QList<QRgb> bandTable{redBands.top, redBands.middle, redBands.bottom};

// Returns a maker that holds its own copy of the kind. When run, it opens the file, sets the tags
// that depart from the layout, and then writes the samples. These pass through three local
// functions: sample() computes one value, append() turns it into bytes, and cell() collects the
// bytes of one scanline or tile.
Maker tiffFile(const TiffKind& kind)
{
    return [kind](const QString& path) {
        const bool grey = kind.colour == TiffColour::Grey;
        const bool table = kind.colour == TiffColour::Table;
        const bool inks = kind.colour == TiffColour::Inks;
        // Counts the colour samples only. Alpha follows them, so its index within a pixel equals
        // channels: 3 for RGB, 4 for inks, 1 for grey and for a table index.
        const int channels = kind.colour == TiffColour::Rgb ? 3 : inks ? 4 : 1;
        const int samples = channels + 1;
        const int depth = kind.depth;
        TiffWriting::Layout layout;
        layout.width = pictureWidth;
        layout.height = pictureHeight;
        layout.bitsPerSample = quint16(depth);
        layout.samplesPerPixel = quint16(samples);
        layout.photometric = grey    ? PHOTOMETRIC_MINISBLACK
                             : table ? PHOTOMETRIC_PALETTE
                             : inks  ? PHOTOMETRIC_SEPARATED
                                     : PHOTOMETRIC_RGB;
        layout.compression = COMPRESSION_ADOBE_DEFLATE;
        layout.rowsPerStrip = 16;
        // Only the single tile is asked for through the layout; small tiles are set by their own
        // tags once the file is open.
        layout.oneTile = kind.cells == TiffCells::OneTile;
        TIFF* tif = TiffWriting::open(path, layout);
        if (!tif)
            return false;
        // This tag tells a reader whether the colours are already multiplied by alpha. It has to
        // agree with what sample() writes, or a reader would multiply twice or not at all.
        const uint16_t extra = kind.associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        // Like the tile tags below, this has to be set before the first samples are written, since
        // libtiff fixes the arrangement of the data at that point.
        if (kind.planesApart)
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        if (kind.cells == TiffCells::SmallTiles) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        }
        if (table) {
            // libtiff expects 2^depth entries for each of the three colours, 256 at 8 bits,
            // although only the first three are used here. A TIFF colour map is always 16 bits
            // wide, hence the factor 257. libtiff copies the arrays, so the vectors may go at the
            // end of this block.
            std::vector<uint16_t> red(size_t(1) << depth, 0);
            std::vector<uint16_t> green(red.size(), 0);
            std::vector<uint16_t> blue(red.size(), 0);
            for (int i = 0; i < bandTable.size(); ++i) {
                red[size_t(i)] = quint16(qRed(bandTable[i]) * 257);
                green[size_t(i)] = quint16(qGreen(bandTable[i]) * 257);
                blue[size_t(i)] = quint16(qBlue(bandTable[i]) * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        const Bands& bands = grey ? greyBands : redBands;
        // Sample k of the pixels of row y (the same across the row).
        auto sample = [&](int y, int k) {
            const QRgb straight = bands.at(y);
            int v = 0;
            if (k == channels) {
                // Alpha itself is written the same way for associated and unassociated files; only
                // the colour samples differ.
                v = qAlpha(straight);
            } else if (table) {
                // Returned directly, past the scaling at the end: this is a position in the colour
                // table, not an intensity, and multiplying it by 257 would point to another entry.
                return y / bandHeight;
            } else {
                // For the middle bands this turns red (255, 0, 0) at alpha 128 into (128, 0, 0),
                // and grey 200 into 100. The multiplication is done at 8 bits, also for 16-bit
                // files, and the result is widened afterwards.
                const QRgb c = kind.associated ? qPremultiply(straight) : straight;
                if (inks) {
                    // Cyan, magenta, yellow, black of the band's colour (red: 0, 255, 255, 0;
                    // black: 0, 0, 0, 255).
                    const int black = 255 - qMax(qRed(c), qMax(qGreen(c), qBlue(c)));
                    // For k == 3 this value is not used. For the other inks, black is 255 less the
                    // largest channel, so black + part never exceeds 255 and the ink cannot go
                    // negative.
                    const int part = k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c);
                    v = k == 3 ? black : 255 - black - part;
                } else {
                    v = grey ? qGray(c) : k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c);
                }
            }
            return depth == 16 ? v * 257 : v;
        };
        // Samples in the machine's byte order, as libtiff takes them.
        auto append = [depth](QByteArray& data, int v) {
            if (depth == 16) {
                // Two bytes are copied from memory as they lie; libtiff swaps them itself if the
                // file's byte order is the other one.
                const quint16 wide = quint16(v);
                data.append(reinterpret_cast<const char*>(&wide), 2);
            } else {
                data.append(char(v));
            }
        };
        // With planes apart, every sample has a pass of its own over the whole picture: for RGBA
        // four passes, the last one for alpha. Side by side, a single pass writes whole pixels.
        const int planes = kind.planesApart ? samples : 1;
        // The samples of a cell of `across` x `down` pixels from row `top` (rows beyond the
        // picture repeat its last row), of one plane or of all side by side.
        auto cell = [&](int plane, int top, int across, int down) {
            QByteArray data;
            for (int y = top; y < top + down; ++y) {
                // A tile is always stored whole, even where it reaches past the lower edge.
                // Without the clamp, row 144 of a picture of 144 rows would give a table index of
                // 144 / 48 = 3, which is no band.
                const int row = qMin(y, pictureHeight - 1);
                for (int x = 0; x < across; ++x) {
                    if (kind.planesApart) {
                        append(data, sample(row, plane));
                    } else {
                        for (int k = 0; k < samples; ++k)
                            append(data, sample(row, k));
                    }
                }
            }
            return data;
        };
        bool ok = true;
        // Scanlines of compressed data have to come in order within a plane, so the plane is the
        // outer loop and the rows run from the top. libtiff gathers them into strips by itself.
        if (kind.cells == TiffCells::Strips) {
            for (int plane = 0; plane < planes && ok; ++plane) {
                for (int y = 0; y < pictureHeight && ok; ++y) {
                    QByteArray row = cell(plane, y, pictureWidth, 1);
                    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
                }
            }
        } else {
            // The tile size is asked of the open file, so the same loop serves the single tile,
            // whose size is not set here, and the tiles of 16 x 16.
            uint32_t tileWidth = 0;
            uint32_t tileLength = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
            for (int plane = 0; plane < planes && ok; ++plane) {
                for (uint32_t top = 0; top < uint32_t(pictureHeight) && ok; top += tileLength) {
                    // The bands run straight across, so all the tiles of one horizontal line are
                    // alike. The samples are made once per line and written at each left edge:
                    // four times for a width of 64 and tiles of 16.
                    QByteArray data = cell(plane, int(top), int(tileWidth), int(tileLength));
                    for (uint32_t left = 0; left < uint32_t(pictureWidth) && ok; left += tileWidth)
                        ok = TIFFWriteTile(tif, data.data(), left, top, 0, uint16_t(plane)) >= 0;
                }
            }
        }
        // Closing also releases the handle, so it is reached whether or not a write failed; a
        // failed write only ends the loops early.
        TIFFClose(tif);
        return ok;
    };
}

// The starting point of the other builders. They take and return a TiffKind by value, so they can
// be nested: inCells(inPlanes(rgbaTiff(16, false)), TiffCells::SmallTiles) gives 16-bit samples in
// separate planes of small tiles.
TiffKind rgbaTiff(int depth, bool associated)
{
    TiffKind kind;
    kind.depth = depth;
    kind.associated = associated;
    return kind;
}

TiffKind greyTiff(int depth, bool associated)
{
    TiffKind kind = rgbaTiff(depth, associated);
    kind.colour = TiffColour::Grey;
    return kind;
}

// The depth is fixed at 8, so index and alpha take one byte each and the colour map has 256
// entries. Associated changes only the tag here, since the samples are indices.
TiffKind tableTiff(bool associated)
{
    TiffKind kind = rgbaTiff(8, associated);
    kind.colour = TiffColour::Table;
    return kind;
}

// Five samples a pixel: four inks and an alpha that is not multiplied into them.
TiffKind inksTiff()
{
    TiffKind kind = rgbaTiff(8, false);
    kind.colour = TiffColour::Inks;
    return kind;
}

TiffKind inCells(TiffKind kind, TiffCells cells)
{
    kind.cells = cells;
    return kind;
}

TiffKind inPlanes(TiffKind kind)
{
    kind.planesApart = true;
    return kind;
}

// A GIF can mark one index as transparent and has no partial alpha, so the middle and bottom bands
// share index 1. That entry is black, so a reader that ignores the transparency shows black where
// white is expected.
bool gifTransparentIndex(const QString& path)
{
    GifPicture picture;
    picture.place = QRect(0, 0, pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; ++y)
        picture.indices.append(QByteArray(pictureWidth, char(y < bandHeight ? 0 : 1)));
    picture.transparent = 1;
    return writeFile(path, gifFile(QSize(pictureWidth, pictureHeight), {qRgb(255, 0, 0), qRgb(0, 0, 0)}, 0, {picture}));
}

// 32 bits a pixel with an alpha mask (compression 6), top down.
bool bmpWithAlpha(const QString& path)
{
    // Four masks, for red, green, blue and alpha in that order, each written low byte first as BMP
    // requires: the red mask 0x00ff0000 becomes the bytes 00 00 ff 00.
    QByteArray masks;
    for (quint32 m : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        for (int i = 0; i < 4; ++i)
            masks.append(char((m >> (8 * i)) & 0xff));
    QByteArray data;
    for (int y = 0; y < pictureHeight; ++y) {
        // A QRgb is 0xAARRGGBB, so writing it low byte first puts blue, green, red and alpha in
        // the places the masks name: red at alpha 128, 0x80ff0000, is stored as 00 00 ff 80. At 32
        // bits a pixel the rows need no padding.
        const QRgb c = redBands.at(y);
        for (int x = 0; x < pictureWidth; ++x)
            for (int i = 0; i < 4; ++i)
                data.append(char((c >> (8 * i)) & 0xff));
    }
    // The negative height says that the first row stored is the top one, matching the loop above.
    return writeFile(path, bmpFile(pictureWidth, -pictureHeight, 32, 6, {}, masks, data));
}

// 32 bits a pixel without colour masks (compression 0, the 40-byte header), bottom up, alpha
// in the fourth bytes as most writers put it there.
bool bmpWithAlphaInTheFourthBytes(const QString& path)
{
    QByteArray data;
    // With a positive height a BMP begins with its lowest row, so the rows are written from the
    // last to the first. In the wrong order the red and the transparent band would change places.
    for (int y = pictureHeight - 1; y >= 0; --y) {
        const QRgb c = redBands.at(y);
        for (int x = 0; x < pictureWidth; ++x)
            for (int i = 0; i < 4; ++i)
                data.append(char((c >> (8 * i)) & 0xff));
    }
    return writeFile(path, bmpFile(pictureWidth, pictureHeight, 32, 0, {}, QByteArray(), data));
}

bool xpmWithNone(const QString& path)
{
    // A new QImage has undefined contents, so the loops have to set every pixel. The colours come
    // from wholeBands because XPM knows no partial alpha.
    QImage image(pictureWidth, pictureHeight, QImage::Format_ARGB32);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            image.setPixel(x, y, wholeBands.at(y));
    return image.save(path, "XPM");
}

// The colour expected on white, per band.
struct OnWhite
{
    // There is no value for the bottom band: it is fully transparent in every fixture, and the
    // test expects white for it directly.
    QRgb top;
    QRgb middle;
};

// At alpha 128 white contributes 255 - 128 = 127. A channel of 255 adds 128 and gives 255, a
// channel of 0 stays at 127.
const OnWhite redOnWhite{qRgb(255, 0, 0), qRgb(255, 127, 127)};
// The grey 200 adds 200 * 128 / 255, about 100, to the 127 of white, which gives 227.
const OnWhite greyOnWhite{qRgb(200, 200, 200), qRgb(227, 227, 227)};
const OnWhite wholeOnWhite{qRgb(255, 0, 0), qRgb(255, 255, 255)};

// The ways by which a fixture reaches the checks. A new one needs an entry in the list of roads
// and a case in the switch of the test; without the case the picture stays null and the row fails.
enum class Road { Thumbnail, Loaded, OrderCopy, CroppedOrderCopy };

QString describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

} // namespace

// Lets these types be stored in a QVariant, which the data columns and QFETCH rely on. The macro
// has to stand at global scope, hence after the end of the namespace.
Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Road)

class TestTransparentPictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, so each row starts with default settings, an empty
    // folder as store root and a reset store, and finds nothing left by another row.
    void init()
    {
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(root->isValid());
        KpImageSettings::reset();
        KpImageSettings::setStoreRoot(root->path());
        KpImageSettings::setJpegQuality(90);
        KpImageSettings::setThumbSize(124, 124);
        KpImage::resetStore();
    }

    // Runs after each row, failed ones included. The folder goes last, because destroying the
    // QTemporaryDir deletes it and the store should be reset while its files are still there.
    void cleanup()
    {
        KpImage::resetStore();
        KpImageSettings::reset();
        root.reset();
    }

    // Crosses every format with every road, giving rows such as "PNG RGBA 8, thumbnail". The maker
    // is only stored here; the file is written when the row runs.
    void transparentPartsAreOnWhite_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Maker>("maker");
        QTest::addColumn<QRgb>("top");
        QTest::addColumn<QRgb>("middle");
        QTest::addColumn<Road>("road");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QSize>("size");

        struct Format
        {
            const char* name;
            // The four roads of a format share this name without clashing, since each run writes
            // into a temporary folder of its own.
            const char* file;
            Maker maker;
            OnWhite expected;
            // The default serves rows that name no size. The large ones use 1536 x 2880, which at
            // 4 bytes a pixel is 17,694,720 bytes, just above 16 MB (16,777,216). Both heights
            // divide by three, into bands of 48 and 960 rows.
            QSize size = QSize(64, 144);
        };
        const QList<Format> formats{
            {"PNG RGBA 8", "rgba8.png", pngRgba(8), redOnWhite},
            {"PNG RGBA 16", "rgba16.png", pngRgba(16), redOnWhite},
            {"PNG grey and alpha", "greyalpha.png", pngGreyAlpha, greyOnWhite},
            {"PNG colour table with tRNS", "table.png", pngColourTable, redOnWhite},
            {"TIFF RGBA 8 associated", "rgba8a.tif", tiffFile(rgbaTiff(8, true)), redOnWhite},
            {"TIFF RGBA 8 unassociated", "rgba8u.tif", tiffFile(rgbaTiff(8, false)), redOnWhite},
            {"TIFF RGBA 16 associated", "rgba16a.tif", tiffFile(rgbaTiff(16, true)), redOnWhite},
            {"TIFF RGBA 16 unassociated", "rgba16u.tif", tiffFile(rgbaTiff(16, false)), redOnWhite},
            {"TIFF RGBA 8 in one tile", "tile.tiff", tiffFile(inCells(rgbaTiff(8, false), TiffCells::OneTile)),
             redOnWhite},
            {"TIFF RGBA 8 in small tiles", "tiles.tiff",
             tiffFile(inCells(rgbaTiff(8, false), TiffCells::SmallTiles)), redOnWhite},
            {"TIFF RGBA 8 associated, planes apart", "planes8a.tif", tiffFile(inPlanes(rgbaTiff(8, true))),
             redOnWhite},
            {"TIFF RGBA 8 unassociated, planes apart", "planes8u.tif", tiffFile(inPlanes(rgbaTiff(8, false))),
             redOnWhite},
            {"TIFF RGBA 16 unassociated, planes apart in small tiles", "planes16u.tif",
             tiffFile(inCells(inPlanes(rgbaTiff(16, false)), TiffCells::SmallTiles)), redOnWhite},
            {"TIFF grey and alpha 8 associated", "ga8a.tif", tiffFile(greyTiff(8, true)), greyOnWhite},
            {"TIFF grey and alpha 8 unassociated", "ga8u.tif", tiffFile(greyTiff(8, false)), greyOnWhite},
            {"TIFF grey and alpha 16 associated", "ga16a.tif", tiffFile(greyTiff(16, true)), greyOnWhite},
            {"TIFF grey and alpha 16 unassociated", "ga16u.tif", tiffFile(greyTiff(16, false)), greyOnWhite},
            {"TIFF grey and alpha 8 unassociated, planes apart", "gaplanes8u.tif",
             tiffFile(inPlanes(greyTiff(8, false))), greyOnWhite},
            {"TIFF grey and alpha 16 associated, planes apart", "gaplanes16a.tif",
             tiffFile(inPlanes(greyTiff(16, true))), greyOnWhite},
            {"TIFF grey and alpha 16 unassociated, planes apart", "gaplanes16u.tif",
             tiffFile(inPlanes(greyTiff(16, false))), greyOnWhite},
            {"TIFF grey and alpha 16 unassociated, planes apart in small tiles", "gaplanestiles16u.tif",
             tiffFile(inCells(inPlanes(greyTiff(16, false)), TiffCells::SmallTiles)), greyOnWhite},
            {"TIFF grey and alpha 16 associated in small tiles", "gatiles16a.tif",
             tiffFile(inCells(greyTiff(16, true), TiffCells::SmallTiles)), greyOnWhite},
            {"TIFF grey and alpha 16 unassociated in small tiles", "gatiles16u.tif",
             tiffFile(inCells(greyTiff(16, false), TiffCells::SmallTiles)), greyOnWhite},
            {"TIFF CMYK and alpha", "inks.tif", tiffFile(inksTiff()), redOnWhite},
            {"TIFF CMYK and alpha in small tiles", "inkstiles.tif", tiffFile(inCells(inksTiff(), TiffCells::SmallTiles)),
             redOnWhite},
            {"TIFF colour table and alpha associated", "tablea.tif", tiffFile(tableTiff(true)), redOnWhite},
            {"TIFF colour table and alpha unassociated", "tableu.tif", tiffFile(tableTiff(false)), redOnWhite},
            {"TIFF colour table and alpha in one tile", "tabletile.tif",
             tiffFile(inCells(tableTiff(false), TiffCells::OneTile)), redOnWhite},
            {"TIFF colour table and alpha associated in small tiles", "tabletilesa.tif",
             tiffFile(inCells(tableTiff(true), TiffCells::SmallTiles)), redOnWhite},
            {"TIFF colour table and alpha unassociated in small tiles", "tabletilesu.tif",
             tiffFile(inCells(tableTiff(false), TiffCells::SmallTiles)), redOnWhite},
            {"GIF transparent index", "index.gif", gifTransparentIndex, wholeOnWhite},
            {"BMP 32 bits with alpha mask", "alpha.bmp", bmpWithAlpha, redOnWhite},
            {"BMP 32 bits without masks, alpha in the fourth bytes", "fourth.bmp", bmpWithAlphaInTheFourthBytes,
             redOnWhite},
            {"XPM with None", "none.xpm", xpmWithNone, wholeOnWhite},
            // Beyond 16 MB decoded: the thumbnail is averaged while the rows are read.
            {"TIFF RGBA 8 unassociated, large", "large.tif", tiffFile(rgbaTiff(8, false)), redOnWhite,
             QSize(1536, 2880)},
            {"TIFF colour table and alpha in small tiles, large", "largetable.tif",
             tiffFile(inCells(tableTiff(false), TiffCells::SmallTiles)), redOnWhite, QSize(1536, 2880)},
            {"TIFF grey and alpha 16 unassociated, planes apart, large", "largegrey.tif",
             tiffFile(inPlanes(greyTiff(16, false))), greyOnWhite, QSize(1536, 2880)},
            {"TIFF grey and alpha 16 associated in small tiles, large", "largegreytiles.tif",
             tiffFile(inCells(greyTiff(16, true), TiffCells::SmallTiles)), greyOnWhite, QSize(1536, 2880)},
            {"PNG RGBA 8, large", "large.png", pngRgba(8), redOnWhite, QSize(1536, 2880)},
            {"PNG colour table with tRNS, large", "largetable.png", pngColourTable, redOnWhite, QSize(1536, 2880)},
            {"GIF transparent index, large", "large.gif", gifTransparentIndex, wholeOnWhite, QSize(1536, 2880)},
            {"BMP 32 bits with alpha mask, large", "large.bmp", bmpWithAlpha, redOnWhite, QSize(1536, 2880)},
            {"BMP 32 bits without masks, alpha in the fourth bytes, large", "largefourth.bmp",
             bmpWithAlphaInTheFourthBytes, redOnWhite, QSize(1536, 2880)},
        };
        const QList<QPair<const char*, Road>> roads{{"thumbnail", Road::Thumbnail},
                                                    {"loaded picture", Road::Loaded},
                                                    {"order copy", Road::OrderCopy},
                                                    {"cropped order copy", Road::CroppedOrderCopy}};
        for (const Format& f : formats) {
            for (const auto& [roadName, road] : roads) {
                // JPEG's own error on flat areas; the others are exact but for rounding.
                const int tolerance = road == Road::OrderCopy || road == Road::CroppedOrderCopy ? 6 : 3;
                // The values have to follow the order of the addColumn() calls, with the same
                // types.
                QTest::addRow("%s, %s", f.name, roadName)
                    << QString::fromLatin1(f.file) << f.maker << f.expected.top << f.expected.middle << road
                    << tolerance << f.size;
            }
        }
    }

    // Makes the row's fixture, opens it as a KpImage, gets a picture from it by the row's road,
    // and compares one pixel from the middle of each band with the colour expected on white. The
    // roads differ only inside the switch; the checks after it are shared.
    void transparentPartsAreOnWhite()
    {
        QFETCH(QString, file);
        QFETCH(Maker, maker);
        QFETCH(QRgb, top);
        QFETCH(QRgb, middle);
        QFETCH(Road, road);
        QFETCH(int, tolerance);
        QFETCH(QSize, size);
        // This has to come before the maker runs, since the makers take their dimensions from
        // these variables.
        pictureWidth = size.width();
        pictureHeight = size.height();
        bandHeight = pictureHeight / 3;

        QTemporaryDir sources;
        QVERIFY(maker(sources.filePath(file)));
        KpImagePtr picture = KpImage::newImage(sources.path(), file);
        QVERIFY(picture);
        QVERIFY2(!picture->isBrokenImage(), qPrintable(file));
        QCOMPARE(picture->width(), pictureWidth);
        QCOMPARE(picture->height(), pictureHeight);
        QVERIFY(picture->save());

        QImage seen;
        switch (road) {
        case Road::Thumbnail:
            seen = picture->getThumbnail();
            break;
        case Road::Loaded: {
            // The caller owns the returned picture. The unique_ptr also frees it when a QVERIFY
            // below fails, as that returns from the function at once.
            std::unique_ptr<QImage> loaded(picture->loadUpright());
            QVERIFY(loaded);
            // The loaded picture may not even have an alpha channel, so whatever draws it later
            // cannot let another background through.
            QVERIFY(!loaded->hasAlphaChannel());
            seen = *loaded;
            break;
        }
        case Road::OrderCopy:
            QCOMPARE(picture->makeJPEGforTransfer(QSize(1800, 1200)), KpImage::TransferResult::Written);
            seen = QImage(picture->getFullpathOptimized());
            break;
        case Road::CroppedOrderCopy: {
            // The crop covers the whole picture, so the bands lie at the same relative heights as
            // on the other roads and the checks below hold unchanged. The same rectangle is then
            // passed to find the path of the cropped copy.
            const KpCropRect crop(0, 0, pictureWidth, pictureHeight);
            QVERIFY(picture->cropJPEGforTransfer(QSize(1800, 1200), &crop));
            seen = QImage(picture->getFullpathOptimized(&crop));
            break;
        }
        }
        // Catches a copy that is absent or cannot be decoded, before its size and pixels are used.
        QVERIFY(!seen.isNull());
        // The whole picture, in its proportions (a thumbnail's sides rounded).
        QVERIFY2(qAbs(seen.width() - qRound(double(seen.height()) * pictureWidth / pictureHeight)) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(seen.width()).arg(seen.height())));
        // One format for all roads: pixel() then gives straight colour and alpha, and pictures
        // without an alpha channel read as alpha 255.
        seen = seen.convertToFormat(QImage::Format_ARGB32);

        // The middle of each band, in a wide flat area.
        const QList<QPair<double, QRgb>> bands{{1.0 / 6, top}, {3.0 / 6, middle}, {5.0 / 6, qRgb(255, 255, 255)}};
        // The points are the centres of the bands: at 144 rows about rows 24, 72 and 120, some 24
        // rows from the nearest edge, where neither scaling nor JPEG blocks mix in the
        // neighbouring band.
        for (const auto& [where, expected] : bands) {
            const QRgb p = seen.pixel(seen.width() / 2, int(where * seen.height()));
            // Alpha has to be 255 as well, so a pixel with the right colour that is still partly
            // transparent does not pass.
            const bool near = qAlpha(p) == 255 && qAbs(qRed(p) - qRed(expected)) <= tolerance
                              && qAbs(qGreen(p) - qGreen(expected)) <= tolerance
                              && qAbs(qBlue(p) - qBlue(expected)) <= tolerance;
            QVERIFY2(near, qPrintable(QStringLiteral("%1 at %2 of the height, expected %3")
                                          .arg(describe(p)).arg(where).arg(describe(expected))));
        }
    }

    // Unassociated alpha: every pair of colour (0 to 255) and alpha (1 to 254) of an RGBA TIFF
    // is read as the file holds it, and laid on white to the level: 255 - alpha + colour x
    // alpha / 255, rounded.
    void unassociatedAlphaOnWhiteToTheLevel_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("cells");   // 0: strips, 1: one tile, 2: tiles of 16 x 16
        QTest::newRow("8 bits, strips") << 8 << 0;
        QTest::newRow("8 bits, one tile") << 8 << 1;
        QTest::newRow("8 bits, small tiles") << 8 << 2;
        QTest::newRow("16 bits, strips") << 16 << 0;
        QTest::newRow("16 bits, small tiles") << 16 << 2;
    }

    // Writes a TIFF with one pixel for each of the 256 x 254 = 65,024 pairs and checks it twice,
    // without tolerance: first as the loader reads it, with its alpha, then as KpImage lays it on
    // white.
    void unassociatedAlphaOnWhiteToTheLevel()
    {
        QFETCH(int, depth);
        QFETCH(int, cells);
        // Column: the colour (grey, red alone and all three alike); row: alpha 1 to 254.
        const int width = 256;
        const int height = 254;
        QTemporaryDir sources;
        const QString file = QStringLiteral("pairs.tif");
        TiffWriting::Layout layout;
        layout.width = width;
        layout.height = height;
        layout.bitsPerSample = quint16(depth);
        layout.samplesPerPixel = 4;
        layout.compression = COMPRESSION_ADOBE_DEFLATE;
        layout.rowsPerStrip = 16;
        TIFF* tif = TiffWriting::open(sources.filePath(file), layout);
        QVERIFY(tif);
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        // Without the tile tags the file stays in strips of 16 rows.
        if (cells > 0) {
            // One tile of 256 x 256 holds the whole picture; or tiles of 16 x 16.
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, cells == 1 ? 256 : 16);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, cells == 1 ? 256 : 16);
        }
        // Pixel (c, a - 1): red c, green 255 - c, blue c, alpha a.
        auto samplesOf = [depth](int x, int y) {
            // Green runs against red and blue, so one pixel tests two colours at its alpha: x =
            // 10, y = 99 gives (10, 245, 10) at alpha 100.
            const int values[4] = {x, 255 - x, x, y + 1};
            QByteArray out;
            for (int v : values) {
                if (depth == 16) {
                    // Widening by 257 can be undone exactly: 100 becomes 25700, or 0x6464, whose
                    // high byte is 100 again. The 16-bit rows can therefore expect the same 8-bit
                    // values as the others.
                    const quint16 wide = quint16(v * 257);
                    out.append(reinterpret_cast<const char*>(&wide), 2);
                } else {
                    out.append(char(v));
                }
            }
            return out;
        };
        bool ok = true;
        if (cells == 0) {
            for (int y = 0; y < height && ok; ++y) {
                QByteArray row;
                for (int x = 0; x < width; ++x)
                    row += samplesOf(x, y);
                ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
            }
        } else {
            uint32_t tileWidth = 0;
            uint32_t tileLength = 0;
            TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
            for (uint32_t top = 0; top < uint32_t(height) && ok; top += tileLength) {
                for (uint32_t left = 0; left < uint32_t(width) && ok; left += tileWidth) {
                    QByteArray data;
                    // Tiles are filled row by row and always whole. The width of 256 divides
                    // evenly by both tile sizes, so only the rows 254 and 255 lie outside the
                    // picture; they repeat row 253.
                    for (uint32_t y = top; y < top + tileLength; ++y)
                        for (uint32_t x = left; x < left + tileWidth; ++x)
                            data += samplesOf(int(qMin<uint32_t>(x, width - 1)), int(qMin<uint32_t>(y, height - 1)));
                    ok = TIFFWriteTile(tif, data.data(), left, top, 0, 0) >= 0;
                }
            }
        }
        // Closed before the result is checked: a failing QVERIFY returns at once and would leave
        // the file open, and the directory has to be written before the file is read below.
        TIFFClose(tif);
        QVERIFY(ok);

        // Read whole, every pixel is the colour and alpha the file holds (16 bits: to 8), not
        // a colour multiplied by alpha and divided again.
        KpImageLoader* tiff = KpImageLoader::loader(sources.filePath(file));
        QVERIFY(tiff);
        std::unique_ptr<QImage> whole(tiff->load(sources.filePath(file), nullptr, nullptr));
        QVERIFY(whole);
        // For a picture held premultiplied, this conversion would divide by alpha and expose the
        // loss: colour 100 at alpha 1 is multiplied down to 0 and cannot come back as 100.
        const QImage straight = whole->convertToFormat(QImage::Format_ARGB32);
        int changed = 0;
        QString firstChanged;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb held = qRgba(x, 255 - x, x, y + 1);
                // The counter only moves when the pixel differs, because && stops at the first
                // false part. The first difference is kept for the message, so one failure report
                // stands for the whole picture.
                if (straight.pixel(x, y) != held && changed++ == 0)
                    firstChanged = QStringLiteral("%1, not %2").arg(describe(straight.pixel(x, y)), describe(held));
            }
        }
        QVERIFY2(changed == 0, qPrintable(QStringLiteral("%1 pixels changed, first %2").arg(changed).arg(firstChanged)));

        // The same file again, now through KpImage, whose loadUpright() has to return it already
        // on white.
        KpImagePtr picture = KpImage::newImage(sources.path(), file);
        QVERIFY(picture && !picture->isBrokenImage());
        std::unique_ptr<QImage> loaded(picture->loadUpright());
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), QSize(width, height));
        // In RGB32 every pixel reads with alpha 255, as qRgb() sets it, so the whole values can be
        // compared below.
        const QImage seen = loaded->convertToFormat(QImage::Format_RGB32);
        // Adding 127 before dividing by 255 rounds to the nearest level; exact halves cannot occur
        // as 255 is odd. Colour 100 at alpha 128 gives 127 + (12800 + 127) / 255 = 127 + 50 = 177.
        // The result stays within 0 to 255.
        auto onWhite = [](int c, int a) { return 255 - a + (c * a + 127) / 255; };
        int off = 0;
        QString first;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int a = y + 1;
                const QRgb p = seen.pixel(x, y);
                const QRgb expected = qRgb(onWhite(x, a), onWhite(255 - x, a), onWhite(x, a));
                // Any difference counts, even a single level, unlike the sampled bands of the
                // other test with their tolerance.
                if (p != expected) {
                    if (off++ == 0)
                        first = QStringLiteral("colour %1, alpha %2: %3, not %4").arg(x).arg(a)
                                    .arg(describe(p), describe(expected));
                }
            }
        }
        QVERIFY2(off == 0, qPrintable(QStringLiteral("%1 pairs off, first %2").arg(off).arg(first)));
    }

private:
    // The store folder of the row in progress: created in init(), deleted with its contents in
    // cleanup(), and null in between.
    std::unique_ptr<QTemporaryDir> root;
};

// Supplies main(), which runs the slots of the class. As the Q_OBJECT class is defined in a source
// file, the code moc generates for it has to be included after it.
QTEST_MAIN(TestTransparentPictures)
#include "tst_transparentpictures.moc"
