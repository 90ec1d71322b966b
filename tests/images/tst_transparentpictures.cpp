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
int bandHeight = 48;
int pictureHeight = 3 * bandHeight;

// The straight (not premultiplied) colour and alpha of each band of a fixture.
struct Bands
{
    QRgb top;
    QRgb middle;
    QRgb bottom;
    QRgb at(int y) const { return y < bandHeight ? top : y < 2 * bandHeight ? middle : bottom; }
};

const Bands redBands{qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 128), qRgba(0, 0, 0, 0)};
const Bands greyBands{qRgba(200, 200, 200, 255), qRgba(200, 200, 200, 128), qRgba(200, 200, 200, 0)};
// Only whole transparency: the middle band is transparent as well.
const Bands wholeBands{qRgba(255, 0, 0, 255), qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)};

// Writes the fixture at the path; false when it could not be written.
using Maker = std::function<bool(const QString& path)>;

bool writePng(const QString& path, int colourType, int depth, const std::function<void(int y, QByteArray& row)>& row,
              const QList<QRgb>& palette = {})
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
    png_set_IHDR(png, info, pictureWidth, pictureHeight, depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (QRgb c : palette) {
        colours.push_back(png_color{png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        alphas.push_back(png_byte(qAlpha(c)));
    }
    if (!palette.isEmpty()) {
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    }
    png_write_info(png, info);
    QByteArray bytes;
    for (int y = 0; y < pictureHeight; ++y) {
        bytes.clear();
        row(y, bytes);
        png_write_row(png, reinterpret_cast<png_const_bytep>(bytes.constData()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

void put16(QByteArray& row, int value8)
{
    const int v = value8 * 257;
    row.append(char(v >> 8)).append(char(v & 0xff));   // PNG samples are big-endian
}

Maker pngRgba(int depth)
{
    return [depth](const QString& path) {
        return writePng(path, PNG_COLOR_TYPE_RGB_ALPHA, depth, [depth](int y, QByteArray& row) {
            const QRgb c = redBands.at(y);
            for (int x = 0; x < pictureWidth; ++x) {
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
        const QRgb c = greyBands.at(y);
        for (int x = 0; x < pictureWidth; ++x)
            row.append(char(qGray(c))).append(char(qAlpha(c)));
    });
}

// Entries: opaque red, red of alpha 128, transparent black.
bool pngColourTable(const QString& path)
{
    return writePng(
        path, PNG_COLOR_TYPE_PALETTE, 8,
        [](int y, QByteArray& row) { row.fill(char(y / bandHeight), pictureWidth); },
        {redBands.top, redBands.middle, redBands.bottom});
}

// TIFF: colour samples and alpha, associated (colour multiplied by alpha) or unassociated.
Maker tiffFile(bool grey, int depth, bool associated, bool oneTile = false)
{
    return [=](const QString& path) {
        TiffWriting::Layout layout;
        layout.width = pictureWidth;
        layout.height = pictureHeight;
        layout.bitsPerSample = quint16(depth);
        layout.samplesPerPixel = grey ? 2 : 4;
        layout.photometric = grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
        layout.compression = COMPRESSION_ADOBE_DEFLATE;
        layout.rowsPerStrip = 16;
        layout.oneTile = oneTile;
        TIFF* tif = TiffWriting::open(path, layout);
        if (!tif)
            return false;
        const uint16_t extra = associated ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        const Bands& bands = grey ? greyBands : redBands;
        auto sample = [&](int y, int channel) {
            const QRgb straight = bands.at(y);
            const QRgb c = associated ? qPremultiply(straight) : straight;
            const int colour = grey ? qGray(c) : channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
            return depth == 16 ? colour * 257 : colour;
        };
        auto alpha = [&](int y) { return depth == 16 ? qAlpha(bands.at(y)) * 257 : qAlpha(bands.at(y)); };
        const int channels = grey ? 1 : 3;
        // Samples in the machine's byte order, as libtiff takes them.
        QByteArray whole;
        auto append = [&whole, depth](int v) {
            if (depth == 16) {
                const quint16 wide = quint16(v);
                whole.append(reinterpret_cast<const char*>(&wide), 2);
            } else {
                whole.append(char(v));
            }
        };
        for (int y = 0; y < pictureHeight; ++y) {
            for (int x = 0; x < pictureWidth; ++x) {
                for (int k = 0; k < channels; ++k)
                    append(sample(y, k));
                append(alpha(y));
            }
        }
        if (oneTile)
            return TiffWriting::writeWhole(tif, whole, false);
        const int rowBytes = whole.size() / pictureHeight;
        return TiffWriting::writeRows(tif, [&](quint32 y) { return whole.constData() + size_t(y) * rowBytes; });
    };
}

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
    QByteArray masks;
    for (quint32 m : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u})
        for (int i = 0; i < 4; ++i)
            masks.append(char((m >> (8 * i)) & 0xff));
    QByteArray data;
    for (int y = 0; y < pictureHeight; ++y) {
        const QRgb c = redBands.at(y);
        for (int x = 0; x < pictureWidth; ++x)
            for (int i = 0; i < 4; ++i)
                data.append(char((c >> (8 * i)) & 0xff));
    }
    return writeFile(path, bmpFile(pictureWidth, -pictureHeight, 32, 6, {}, masks, data));
}

bool xpmWithNone(const QString& path)
{
    QImage image(pictureWidth, pictureHeight, QImage::Format_ARGB32);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            image.setPixel(x, y, wholeBands.at(y));
    return image.save(path, "XPM");
}

// The colour expected on white, per band.
struct OnWhite
{
    QRgb top;
    QRgb middle;
};

const OnWhite redOnWhite{qRgb(255, 0, 0), qRgb(255, 127, 127)};
const OnWhite greyOnWhite{qRgb(200, 200, 200), qRgb(227, 227, 227)};
const OnWhite wholeOnWhite{qRgb(255, 0, 0), qRgb(255, 255, 255)};

enum class Road { Thumbnail, Loaded, OrderCopy, CroppedOrderCopy };

QString describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

} // namespace

Q_DECLARE_METATYPE(Maker)
Q_DECLARE_METATYPE(Road)

class TestTransparentPictures : public QObject
{
    Q_OBJECT

private slots:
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

    void cleanup()
    {
        KpImage::resetStore();
        KpImageSettings::reset();
        root.reset();
    }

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
            const char* file;
            Maker maker;
            OnWhite expected;
            QSize size = QSize(64, 144);
        };
        const QList<Format> formats{
            {"PNG RGBA 8", "rgba8.png", pngRgba(8), redOnWhite},
            {"PNG RGBA 16", "rgba16.png", pngRgba(16), redOnWhite},
            {"PNG grey and alpha", "greyalpha.png", pngGreyAlpha, greyOnWhite},
            {"PNG colour table with tRNS", "table.png", pngColourTable, redOnWhite},
            {"TIFF RGBA 8 associated", "rgba8a.tif", tiffFile(false, 8, true), redOnWhite},
            {"TIFF RGBA 8 unassociated", "rgba8u.tif", tiffFile(false, 8, false), redOnWhite},
            {"TIFF RGBA 16 associated", "rgba16a.tif", tiffFile(false, 16, true), redOnWhite},
            {"TIFF RGBA 16 unassociated", "rgba16u.tif", tiffFile(false, 16, false), redOnWhite},
            {"TIFF RGBA 8 in one tile", "tile.tiff", tiffFile(false, 8, false, true), redOnWhite},
            {"TIFF grey and alpha 8 associated", "ga8a.tif", tiffFile(true, 8, true), greyOnWhite},
            {"TIFF grey and alpha 8 unassociated", "ga8u.tif", tiffFile(true, 8, false), greyOnWhite},
            {"TIFF grey and alpha 16 associated", "ga16a.tif", tiffFile(true, 16, true), greyOnWhite},
            {"TIFF grey and alpha 16 unassociated", "ga16u.tif", tiffFile(true, 16, false), greyOnWhite},
            {"GIF transparent index", "index.gif", gifTransparentIndex, wholeOnWhite},
            {"BMP 32 bits with alpha mask", "alpha.bmp", bmpWithAlpha, redOnWhite},
            {"XPM with None", "none.xpm", xpmWithNone, wholeOnWhite},
            // Beyond 16 MB decoded: the thumbnail is averaged while the rows are read.
            {"TIFF RGBA 8 unassociated, large", "large.tif", tiffFile(false, 8, false), redOnWhite,
             QSize(1536, 2880)},
        };
        const QList<QPair<const char*, Road>> roads{{"thumbnail", Road::Thumbnail},
                                                    {"loaded picture", Road::Loaded},
                                                    {"order copy", Road::OrderCopy},
                                                    {"cropped order copy", Road::CroppedOrderCopy}};
        for (const Format& f : formats) {
            for (const auto& [roadName, road] : roads) {
                // JPEG's own error on flat areas; the others are exact but for rounding.
                const int tolerance = road == Road::OrderCopy || road == Road::CroppedOrderCopy ? 6 : 3;
                QTest::addRow("%s, %s", f.name, roadName)
                    << QString::fromLatin1(f.file) << f.maker << f.expected.top << f.expected.middle << road
                    << tolerance << f.size;
            }
        }
    }

    void transparentPartsAreOnWhite()
    {
        QFETCH(QString, file);
        QFETCH(Maker, maker);
        QFETCH(QRgb, top);
        QFETCH(QRgb, middle);
        QFETCH(Road, road);
        QFETCH(int, tolerance);
        QFETCH(QSize, size);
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
            std::unique_ptr<QImage> loaded(picture->loadUpright());
            QVERIFY(loaded);
            QVERIFY(!loaded->hasAlphaChannel());
            seen = *loaded;
            break;
        }
        case Road::OrderCopy:
            QCOMPARE(picture->makeJPEGforTransfer(QSize(1800, 1200)), KpImage::TransferResult::Written);
            seen = QImage(picture->getFullpathOptimized());
            break;
        case Road::CroppedOrderCopy: {
            const KpCropRect crop(0, 0, pictureWidth, pictureHeight);
            QVERIFY(picture->cropJPEGforTransfer(QSize(1800, 1200), &crop));
            seen = QImage(picture->getFullpathOptimized(&crop));
            break;
        }
        }
        QVERIFY(!seen.isNull());
        // The whole picture, in its proportions (a thumbnail's sides rounded).
        QVERIFY2(qAbs(seen.width() - qRound(double(seen.height()) * pictureWidth / pictureHeight)) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(seen.width()).arg(seen.height())));
        seen = seen.convertToFormat(QImage::Format_ARGB32);

        // The middle of each band, in a wide flat area.
        const QList<QPair<double, QRgb>> bands{{1.0 / 6, top}, {3.0 / 6, middle}, {5.0 / 6, qRgb(255, 255, 255)}};
        for (const auto& [where, expected] : bands) {
            const QRgb p = seen.pixel(seen.width() / 2, int(where * seen.height()));
            const bool near = qAlpha(p) == 255 && qAbs(qRed(p) - qRed(expected)) <= tolerance
                              && qAbs(qGreen(p) - qGreen(expected)) <= tolerance
                              && qAbs(qBlue(p) - qBlue(expected)) <= tolerance;
            QVERIFY2(near, qPrintable(QStringLiteral("%1 at %2 of the height, expected %3")
                                          .arg(describe(p)).arg(where).arg(describe(expected))));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> root;
};

QTEST_MAIN(TestTransparentPictures)
#include "tst_transparentpictures.moc"
