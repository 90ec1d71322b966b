#include "ImageFixtures.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "KpRowReaders.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVector>
#include <QtTest/QtTest>

#include <memory>

using namespace ImageFixtures;

// Every kind of bitmap read by the program's own reader, whole and as a thumbnail, compared
// pixel by pixel with the picture it was made of: files written by ImageMagick
// (tests/fixtures/images/bmp, made from the pictures below with `convert`, see
// fixtureCommands) and files written here byte by byte for the kinds it does not write
// (top-down, 4-bit runs, moves, the 12-, 16-, 56- and 108-byte headers, colour masks).  Kinds
// that are not read are refused as damaged; the file's content, not its name, chooses the
// reader.
namespace {

const int pictureWidth = 64;
const int pictureHeight = 40;

// The fixtures were made from PAM files of these pictures:
//   convert grad.pam -type TrueColor BMP2:core24.bmp; convert blocks12.pam -type Palette BMP2:core4.bmp
//   convert blocks2.pam -type Palette BMP3:info1.bmp; convert blocks12.pam -type Palette BMP3:info4.bmp
//   convert blocks20.pam -type Palette -compress None BMP3:info8.bmp
//   convert blocks20.pam -type Palette -compress RLE BMP3:info8rle.bmp
//   convert grad.pam -type TrueColor BMP3:info24.bmp
//   convert grad.pam -type TrueColor -define bmp:subtype=RGB565 BMP:v5rgb565.bmp
//   convert gradA.pam BMP:v5alpha32.bmp
//   convert gradA.pam -define bmp3:alpha=true BMP3:info32alpha.bmp

// Blocks of 8 x 8 pixels in n colours (black and white for 2).
QRgb blockColour(int x, int y, int n)
{
    const int i = ((x / 8) + (y / 8) * 5) % n;
    if (n == 2)
        return i ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    return qRgb((i * 53 + 17) % 256, (i * 97 + 40) % 256, (i * 31 + 200) % 256);
}

QImage blocks(int n, int width = pictureWidth, int height = pictureHeight)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, blockColour(x, y, n));
    return image;
}

QImage gradient(bool alpha)
{
    QImage image(pictureWidth, pictureHeight, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            image.setPixel(x, y, qRgba(x * 255 / (pictureWidth - 1), y * 255 / (pictureHeight - 1),
                                       (x * 3 + y * 5) % 256, alpha ? 64 + x * 191 / (pictureWidth - 1) : 255));
    return image;
}

void appendLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The kind of bitmap to write.
struct Kind
{
    int headerSize = 40;        // 12 (OS/2 1.x), 16 (OS/2 2.x), 40, 56, 108, 124
    int bits = 24;
    int compression = 0;        // 0, 1 (RLE8), 2 (RLE4), 3 (bit fields), 6 (alpha bit fields)
    bool topDown = false;
    quint32 masks[4] = {0, 0, 0, 0};
    bool absolute = false;      // runs written as pixels as they are, in pieces of 5
    bool moves = false;         // runs skip a few lines and columns with moves
};

// How a channel is kept under a mask and read back: the picture a bitmap with these masks
// shows.
int throughMask(int value, quint32 mask)
{
    if (!mask)
        return 0;
    quint32 m = mask;
    while (!(m & 1))
        m >>= 1;
    const quint32 v = (quint32(value) * m + 127) / 255;
    return int((quint64(v) * 255 + m / 2) / m);
}

QRgb maskedColour(QRgb c, const quint32* masks)
{
    return qRgba(throughMask(qRed(c), masks[0]), throughMask(qGreen(c), masks[1]),
                 throughMask(qBlue(c), masks[2]), masks[3] ? throughMask(qAlpha(c), masks[3]) : 255);
}

quint32 maskedValue(QRgb c, const quint32* masks)
{
    quint32 out = 0;
    const int channels[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
    for (int i = 0; i < 4; ++i) {
        if (!masks[i])
            continue;
        int shift = 0;
        while (!((masks[i] >> shift) & 1))
            ++shift;
        const quint32 m = masks[i] >> shift;
        out |= ((quint32(channels[i]) * m + 127) / 255) << shift;
    }
    return out;
}

// The rows of the picture as runs (RLE8 or RLE4) of its colour indexes.  With moves, lines 10
// to 13 (in the file's order) and columns 16 to 23 of line 20 are skipped.
QByteArray runs(const QVector<QVector<int>>& lines, const Kind& kind)
{
    const bool four = kind.bits == 4;
    QByteArray out;
    const int height = lines.size();
    for (int r = 0; r < height; ++r) {
        if (kind.moves && r == 10) {
            out.append(char(0)).append(char(2)).append(char(0)).append(char(4));
            r = 13;
            continue;
        }
        const QVector<int>& line = lines[r];
        const int width = line.size();
        for (int x = 0; x < width;) {
            if (kind.moves && r == 20 && x == 16) {
                out.append(char(0)).append(char(2)).append(char(8)).append(char(0));
                x = 24;
                continue;
            }
            const int end = (kind.moves && r == 20 && x < 16) ? 16 : width;
            if (kind.absolute) {
                const int n = qMin(5, end - x);
                if (n < 3) {
                    for (int i = 0; i < n; ++i)
                        out.append(char(1)).append(char(four ? (line[x + i] << 4) : line[x + i]));
                } else {
                    out.append(char(0)).append(char(n));
                    QByteArray bytes;
                    for (int i = 0; i < n; ++i) {
                        if (!four)
                            bytes.append(char(line[x + i]));
                        else if (i % 2 == 0)
                            bytes.append(char(line[x + i] << 4));
                        else
                            bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) | line[x + i]);
                    }
                    if (bytes.size() % 2)
                        bytes.append('\0');
                    out.append(bytes);
                }
                x += n;
                continue;
            }
            int n = 1;
            while (x + n < end && n < 255 && line[x + n] == line[x])
                ++n;
            out.append(char(n)).append(char(four ? (line[x] << 4 | line[x]) : line[x]));
            x += n;
        }
        out.append(char(0)).append(char(0));
    }
    out.append(char(0)).append(char(1));
    return out;
}

// The picture as a bitmap of that kind.
QByteArray bitmapOf(const QImage& picture, const Kind& kind)
{
    const int width = picture.width();
    const int height = picture.height();
    QVector<QRgb> table;
    if (kind.bits <= 8) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (!table.contains(picture.pixel(x, y)))
                    table.append(picture.pixel(x, y));
        Q_ASSERT(table.size() <= (1 << kind.bits));
    }
    // File order of the rows.
    QVector<QVector<int>> lines;
    QByteArray data;
    const int stride = (width * kind.bits + 31) / 32 * 4;
    for (int r = 0; r < height; ++r) {
        const int y = kind.topDown ? r : height - 1 - r;
        QVector<int> line;
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = picture.pixel(x, y);
            if (kind.bits <= 8) {
                const int index = table.indexOf(c);
                line.append(index);
                const int perByte = 8 / kind.bits;
                if (x % perByte == 0)
                    row.append('\0');
                row[row.size() - 1] = char(uchar(row.at(row.size() - 1))
                                           | (index << (8 - kind.bits * (x % perByte + 1))));
            } else if (kind.bits == 24) {
                row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            } else {
                appendLe(row, maskedValue(c, kind.masks), kind.bits / 8);
            }
        }
        lines.append(line);
        row.append(stride - row.size(), '\0');
        data.append(row);
    }
    if (kind.compression == 1 || kind.compression == 2)
        data = runs(lines, kind);

    const bool core = kind.headerSize == 12;
    const int entry = core ? 3 : 4;
    const bool masksAfter = kind.headerSize == 40 && (kind.compression == 3 || kind.compression == 6);
    const int maskBytes = masksAfter ? (kind.compression == 6 ? 16 : 12) : 0;
    const quint32 offset = 14 + quint32(kind.headerSize) + quint32(maskBytes) + quint32(table.size() * entry);
    QByteArray out("BM");
    appendLe(out, offset + quint32(data.size()), 4);
    appendLe(out, 0, 4);
    appendLe(out, offset, 4);
    QByteArray header;
    appendLe(header, quint32(kind.headerSize), 4);
    if (core) {
        appendLe(header, quint32(width), 2);
        appendLe(header, quint32(height), 2);
        appendLe(header, 1, 2);
        appendLe(header, quint32(kind.bits), 2);
    } else {
        appendLe(header, quint32(width), 4);
        appendLe(header, quint32(kind.topDown ? -height : height), 4);
        appendLe(header, 1, 2);
        appendLe(header, quint32(kind.bits), 2);
        if (kind.headerSize >= 40) {
            appendLe(header, quint32(kind.compression), 4);
            appendLe(header, quint32(data.size()), 4);
            appendLe(header, 2835, 4);
            appendLe(header, 2835, 4);
            appendLe(header, quint32(table.size()), 4);
            appendLe(header, 0, 4);
            if (kind.headerSize >= 52) {
                for (int i = 0; i < 4; ++i)
                    appendLe(header, kind.masks[i], 4);
            }
        }
        header.append(kind.headerSize - header.size(), '\0');
    }
    out.append(header);
    for (int i = 0; i < maskBytes / 4; ++i)
        appendLe(out, kind.masks[i], 4);
    for (QRgb c : table) {
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (!core)
            out.append('\0');
    }
    return out + data;
}

QImage withMoves(const QImage& picture, bool topDown)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    const int height = out.height();
    auto line = [&](int r) { return topDown ? r : height - 1 - r; };
    for (int r = 10; r < 14; ++r)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, line(r), qRgb(0, 0, 0));
    for (int x = 16; x < 24; ++x)
        out.setPixel(x, line(20), qRgb(0, 0, 0));
    return out;
}

int largestDifference(QRgb a, QRgb b, bool alpha)
{
    int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
    if (alpha)
        d = qMax(d, qAbs(qAlpha(a) - qAlpha(b)));
    return d;
}

// Empty when every pixel is within the tolerance, else where it is not.
QString compare(const QImage& gotImage, const QImage& expectedImage, int tolerance)
{
    // Straight colours (pixel() answers a premultiplied picture's pixels as they are kept).
    const QImage got = gotImage.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = expectedImage.hasAlphaChannel() ? expectedImage.convertToFormat(QImage::Format_ARGB32)
                                                            : expectedImage;
    if (got.size() != expected.size())
        return QStringLiteral("%1 x %2, not %3 x %4").arg(got.width()).arg(got.height())
            .arg(expected.width()).arg(expected.height());
    const bool alpha = expected.hasAlphaChannel();
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (largestDifference(a, b, alpha) > tolerance)
                return QStringLiteral("%1,%2 is %3, not %4").arg(x).arg(y).arg(a, 8, 16, QLatin1Char('0'))
                    .arg(b, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// With KP_WRITE_BMP_CORPUS set to a folder, the bytes of every row are written there too: the
// seeds of the bitmap reader's fuzzing corpus (fuzz/corpus/bmp).
void keepAsSeed(const QByteArray& bytes)
{
    const QString folder = qEnvironmentVariable("KP_WRITE_BMP_CORPUS");
    if (folder.isEmpty())
        return;
    QString name = QString::fromLatin1(QTest::currentTestFunction()).left(12) + QLatin1Char('-')
                   + QString::fromLatin1(QTest::currentDataTag());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    QDir().mkpath(folder);
    writeFile(folder + QLatin1Char('/') + name + QStringLiteral(".bmp"), bytes);
}

// The thumbnail a loader gives of the file in a square box of that side, and the picture's
// full size (full).
std::unique_ptr<QImage> thumbnailOf(KpImageLoader* loader, const QString& path, int side, QSize* full)
{
    QString thumbPath = path;
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(thumbPath, side, side, &fullWidth, &fullHeight, nullptr, nullptr));
    *full = QSize(fullWidth, fullHeight);
    return thumb;
}

} // namespace

class TestBmpReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void everyKindIsReadByTheRowReader_data();
    void everyKindIsReadByTheRowReader();
    void kindsNotReadAreDamaged_data();
    void kindsNotReadAreDamaged();
    void cutTopDownRunsGiveDefinedPixels();
    void lastRowWithoutItsPaddingIsWhole_data();
    void lastRowWithoutItsPaddingIsWhole();
    void fourthBytesOfThirtyTwoBitsWithoutMasks_data();
    void fourthBytesOfThirtyTwoBitsWithoutMasks();
    void theContentChoosesTheReader_data();
    void theContentChoosesTheReader();
    void bitmapNamedJpgIsSentAsJpeg();

private:
    QTemporaryDir store;
};

void TestBmpReader::initTestCase()
{
    QVERIFY(store.isValid());
    KpImageSettings::setStoreRoot(store.path());
}

void TestBmpReader::everyKindIsReadByTheRowReader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("tolerance");

    auto fixtureBytes = [](const char* name) {
        return readFile(fixture(QStringLiteral("bmp/") + QLatin1String(name)));
    };
    // Made by ImageMagick.
    QTest::newRow("convert BMP2 (12-byte header) 24 bits") << fixtureBytes("core24.bmp") << gradient(false) << 0;
    QTest::newRow("convert BMP2 (12-byte header) 4 bits") << fixtureBytes("core4.bmp") << blocks(12) << 0;
    QTest::newRow("convert BMP3 1 bit") << fixtureBytes("info1.bmp") << blocks(2) << 0;
    QTest::newRow("convert BMP3 4 bits") << fixtureBytes("info4.bmp") << blocks(12) << 0;
    QTest::newRow("convert BMP3 8 bits") << fixtureBytes("info8.bmp") << blocks(20) << 0;
    QTest::newRow("convert BMP3 RLE8") << fixtureBytes("info8rle.bmp") << blocks(20) << 0;
    QTest::newRow("convert BMP3 24 bits") << fixtureBytes("info24.bmp") << gradient(false) << 0;
    QTest::newRow("convert V5 16 bits RGB565 bit fields") << fixtureBytes("v5rgb565.bmp") << gradient(false) << 8;
    QTest::newRow("convert V5 32 bits alpha bit fields") << fixtureBytes("v5alpha32.bmp") << gradient(true) << 0;
    QTest::newRow("convert BMP3 32 bits, alpha in the fourth bytes") << fixtureBytes("info32alpha.bmp")
                                                                     << gradient(true) << 0;

    // Written here.
    auto row = [](const char* tag, const QImage& picture, const Kind& kind, const QImage& expected, int tolerance) {
        QTest::newRow(tag) << bitmapOf(picture, kind) << expected << tolerance;
    };
    auto kind = [](int headerSize, int bits, int compression, bool topDown) {
        Kind k;
        k.headerSize = headerSize;
        k.bits = bits;
        k.compression = compression;
        k.topDown = topDown;
        return k;
    };
    row("12-byte header 1 bit", blocks(2), kind(12, 1, 0, false), blocks(2), 0);
    row("12-byte header 8 bits", blocks(20), kind(12, 8, 0, false), blocks(20), 0);
    row("16-byte OS/2 2.x header 8 bits", blocks(20), kind(16, 8, 0, false), blocks(20), 0);
    for (int bits : {1, 4, 8, 24}) {
        const QImage picture = bits == 24 ? gradient(false) : blocks(bits == 1 ? 2 : bits == 4 ? 12 : 20);
        row(qPrintable(QStringLiteral("40-byte header %1 bits top down").arg(bits)), picture, kind(40, bits, 0, true), picture, 0);
    }
    row("108-byte header 24 bits", gradient(false), kind(108, 24, 0, false), gradient(false), 0);
    row("124-byte header 8 bits top down", blocks(20), kind(124, 8, 0, true), blocks(20), 0);

    // Run-length coded, bottom up and top down, with runs, pixels as they are and moves.
    for (bool topDown : {false, true}) {
        const char* way = topDown ? "top down" : "bottom up";
        row(qPrintable(QStringLiteral("RLE8 runs %1").arg(way)), blocks(20), kind(40, 8, 1, topDown), blocks(20), 0);
        row(qPrintable(QStringLiteral("RLE4 runs %1").arg(way)), blocks(12), kind(40, 4, 2, topDown), blocks(12), 0);
        Kind absolute8 = kind(40, 8, 1, topDown);
        absolute8.absolute = true;
        row(qPrintable(QStringLiteral("RLE8 pixels as they are %1").arg(way)), blocks(20), absolute8, blocks(20), 0);
        Kind absolute4 = kind(40, 4, 2, topDown);
        absolute4.absolute = true;
        row(qPrintable(QStringLiteral("RLE4 pixels as they are %1").arg(way)), blocks(12), absolute4, blocks(12), 0);
        Kind moves8 = kind(40, 8, 1, topDown);
        moves8.moves = true;
        row(qPrintable(QStringLiteral("RLE8 with moves %1").arg(way)), blocks(20), moves8, withMoves(blocks(20), topDown), 0);
        Kind moves4 = kind(40, 4, 2, topDown);
        moves4.moves = true;
        row(qPrintable(QStringLiteral("RLE4 with moves %1").arg(way)), blocks(12), moves4, withMoves(blocks(12), topDown), 0);
    }

    // 16 and 32 bits: the default masks, masks after the header, in it, with alpha.
    const quint32 rgb555[4] = {0x7c00, 0x03e0, 0x001f, 0};
    const quint32 rgb565[4] = {0xf800, 0x07e0, 0x001f, 0};
    const quint32 rgb888[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
    const quint32 argb4444[4] = {0x0f00, 0x00f0, 0x000f, 0xf000};
    const quint32 bgra8888[4] = {0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff};
    auto masked = [&](const char* tag, int headerSize, int bits, int compression, bool topDown, const quint32* masks, bool alpha) {
        Kind k = kind(headerSize, bits, compression, topDown);
        std::copy(masks, masks + 4, k.masks);
        QImage expected = gradient(alpha);
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                expected.setPixel(x, y, maskedColour(expected.pixel(x, y), masks));
        row(tag, gradient(alpha), k, expected, 0);
    };
    masked("16 bits without masks (5-5-5)", 40, 16, 0, false, rgb555, false);
    masked("16 bits bit fields 5-6-5 after the header, top down", 40, 16, 3, true, rgb565, false);
    masked("32 bits without masks", 40, 32, 0, false, rgb888, false);
    masked("32 bits bit fields in a 56-byte header", 56, 32, 3, false, bgra8888, true);
    masked("16 bits alpha bit fields (6) after the header", 40, 16, 6, false, argb4444, true);
    masked("32 bits alpha bit fields in a 108-byte header, top down", 108, 32, 3, true, bgra8888, true);
}

// The row reader reads the file (never the toolkit), whole as the picture it was made of, and
// as a thumbnail as that picture scaled down.
void TestBmpReader::everyKindIsReadByTheRowReader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(int, tolerance);
    QVERIFY(!bytes.isEmpty());
    keepAsSeed(bytes);
    const QString path = store.filePath(QStringLiteral("kind.bmp"));
    QVERIFY(writeFile(path, bytes));

    QImage image;
    QSize size;
    QCOMPARE(KpRowReaders::read(path, QSize(), &image, &size), KpRowReaders::Result::Read);
    QCOMPARE(size, expected.size());
    QString difference = compare(image, expected, tolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    std::unique_ptr<QImage> whole(loader->load(path, nullptr, nullptr));
    QVERIFY(whole);
    difference = compare(*whole, expected, tolerance);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // A thumbnail reduced while it is read (by 4: a small pixel is the mean of 4 x 4).
    QSize full;
    std::unique_ptr<QImage> thumb = thumbnailOf(loader, path, 16, &full);
    QVERIFY(thumb);
    QCOMPARE(full, expected.size());
    QCOMPARE(thumb->size(), QSize(16, 10));
    difference = compare(*thumb, expected.scaled(thumb->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                         tolerance + 12);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A bitmap of a kind the reader does not read is refused as damaged on every road; the toolkit
// never gets it.
void TestBmpReader::kindsNotReadAreDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    Kind kind;
    kind.bits = 24;
    const QByteArray plain = bitmapOf(blocks(20), kind);
    auto withCompression = [&plain](quint32 compression, int bits) {
        QByteArray b = plain;
        for (int i = 0; i < 4; ++i)
            b[30 + i] = char((compression >> (8 * i)) & 0xff);
        b[28] = char(bits);
        b[29] = 0;
        return b;
    };
    // A JPEG and a PNG inside (bits 0), as Windows allows for printers.
    QByteArray jpeg = withCompression(4, 0);
    jpeg = jpeg.left(54) + encodeJpeg(blocks(20));
    QTest::newRow("a JPEG inside") << jpeg;
    QByteArray png = withCompression(5, 0);
    png = png.left(54) + encoded(blocks(20), "PNG");
    QTest::newRow("a PNG inside") << png;
    QTest::newRow("unknown compression 7") << withCompression(7, 24);
    QTest::newRow("CMYK (11)") << withCompression(11, 32);
    QTest::newRow("RLE8 at 24 bits") << withCompression(1, 24);
    QTest::newRow("RLE4 at 8 bits") << withCompression(2, 8);
    QTest::newRow("bit fields at 24 bits") << withCompression(3, 24);
    QTest::newRow("2 bits") << withCompression(0, 2);
    // OS/2 2.x (64-byte header): 3 is Huffman coding there.
    QByteArray os2 = plain;
    os2[14] = 64;
    os2 = os2.left(54) + QByteArray(24, '\0') + os2.mid(54);
    for (int i = 0; i < 4; ++i)
        os2[10 + i] = char(((54 + 24) >> (8 * i)) & 0xff);
    os2[28] = 1;
    os2[30] = 3;
    QTest::newRow("OS/2 Huffman") << os2;
}

void TestBmpReader::kindsNotReadAreDamaged()
{
    QFETCH(QByteArray, bytes);
    keepAsSeed(bytes);
    const QString name = QStringLiteral("kind.bmp");
    const QString path = store.filePath(name);
    QVERIFY(writeFile(path, bytes));
    const QRegularExpression refused(QStringLiteral("kind.bmp is a bitmap of a kind that cannot be read"));

    QImage image;
    QTest::ignoreMessage(QtWarningMsg, refused);
    QCOMPARE(KpRowReaders::read(path, QSize(16, 16), &image, nullptr), KpRowReaders::Result::Broken);
    QTest::ignoreMessage(QtWarningMsg, refused);
    std::unique_ptr<QImage> whole(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QVERIFY(!whole);
    QTest::ignoreMessage(QtWarningMsg, refused);
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(picture->isBrokenImage());
    QVERIFY(!picture->isOversizedImage());
    picture->remove();
}

// A top-down run-length coded bitmap cut short: the rows the file holds are read, every other
// pixel is the opaque black fill, in the whole picture, its thumbnail and the listing.
void TestBmpReader::cutTopDownRunsGiveDefinedPixels()
{
    const QByteArray whole = flatBmp(1000, 1000, true);
    const QByteArray cut = whole.left(3 * 1024);
    const QString name = QStringLiteral("cut.bmp");
    const QString path = store.filePath(name);
    QVERIFY(writeFile(path, cut));
    const QRegularExpression noted(QStringLiteral("cut.bmp is damaged .* the part it lacks is filled"));

    QImage image;
    QSize size;
    QTest::ignoreMessage(QtWarningMsg, noted);
    QCOMPARE(KpRowReaders::read(path, QSize(), &image, &size), KpRowReaders::Result::Cut);
    QCOMPARE(size, QSize(1000, 1000));

    QTest::ignoreMessage(QtWarningMsg, noted);
    std::unique_ptr<QImage> loaded(KpImageLoader::loader(path)->load(path, nullptr, nullptr));
    QVERIFY(loaded);
    QCOMPARE(loaded->size(), QSize(1000, 1000));
    QCOMPARE(loaded->depth(), 32);
    // The file holds the runs of the first rows (4 runs and an end of line each: 10 bytes).
    const int rowsHeld = (3 * 1024 - 62) / 10;
    for (int y = 0; y < 1000; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(loaded->constScanLine(y));
        const QRgb expected = y < rowsHeld ? flatColour() : qRgb(0, 0, 0);
        for (int x = 0; x < 1000; x += 37) {
            if (row[x] != expected)
                QFAIL(qPrintable(QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(row[x], 8, 16, QLatin1Char('0'))));
        }
        if (row[999] != expected)
            QFAIL(qPrintable(QStringLiteral("999,%1 is %2").arg(y).arg(row[999], 8, 16, QLatin1Char('0'))));
    }

    QTest::ignoreMessage(QtWarningMsg, noted);
    QSize full;
    std::unique_ptr<QImage> thumb = thumbnailOf(KpImageLoader::loader(path), path, 124, &full);
    QVERIFY(thumb);
    QCOMPARE(full, QSize(1000, 1000));
    QCOMPARE(thumb->pixel(60, 0), flatColour());
    QCOMPARE(thumb->pixel(60, 123), qRgb(0, 0, 0));

    QTest::ignoreMessage(QtWarningMsg, noted);
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(!picture->isBrokenImage());
    QCOMPARE(QSize(picture->width(), picture->height()), QSize(1000, 1000));
    picture->remove();
}

// The padding after the last row of a bitmap is no part of the picture: a file that ends
// right after the last row's pixels is whole on every road (its thumbnail, which passes over
// most rows of a tall picture, as well as the whole read), never damaged.  Top down, that row
// is the picture's bottom one.
void TestBmpReader::lastRowWithoutItsPaddingIsWhole_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("topDown");
    for (bool topDown : {true, false})
        for (int bits : {1, 8, 24})
            QTest::addRow("%d bits %s", bits, topDown ? "top down" : "bottom up") << bits << topDown;
}

void TestBmpReader::lastRowWithoutItsPaddingIsWhole()
{
    QFETCH(int, bits);
    QFETCH(bool, topDown);
    // 203 pixels a row: 1, 2 or 3 bytes of padding at every depth; 1000 rows.
    const QImage picture = blocks(bits == 1 ? 2 : 20, 203, 1000);
    Kind kind;
    kind.bits = bits;
    kind.topDown = topDown;
    const int stride = (203 * bits + 31) / 32 * 4;
    const int padding = stride - (203 * bits + 7) / 8;
    QVERIFY(padding > 0);
    const QByteArray bytes = bitmapOf(picture, kind);
    const QString name = QStringLiteral("unpadded.bmp");
    const QString path = store.filePath(name);
    QVERIFY(writeFile(path, bytes.left(bytes.size() - padding)));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("damaged")));

    KpImageLoader* loader = KpImageLoader::loader(path);
    std::unique_ptr<QImage> whole(loader->load(path, nullptr, nullptr));
    QVERIFY(whole);
    const QString difference = compare(*whole, picture, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QSize full;
    std::unique_ptr<QImage> thumb = thumbnailOf(loader, path, 16, &full);
    QVERIFY(thumb);
    QCOMPARE(full, QSize(203, 1000));
    // The bottom of the picture is there, not the black of a missing part.
    for (int x = 0; x < thumb->width(); ++x)
        QVERIFY2(thumb->pixel(x, thumb->height() - 1) != qRgb(0, 0, 0) || bits == 1, qPrintable(QString::number(x)));

    const KpImagePtr listed = KpImage::newImage(store.path(), name);
    QVERIFY(!listed->isBrokenImage());
    QCOMPARE(QSize(listed->width(), listed->height()), QSize(203, 1000));
    listed->remove();
}

// Each file is read by the reader of what it holds, whatever its name: listed with the same
// size and thumbnail, and loaded with the same pixels, as the same file under its own name;
// the file keeps its name.
void TestBmpReader::theContentChoosesTheReader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QSize>("size");

    const QImage photo = ImageFixtures::gradient(2000, 1500);
    // Large enough for the JPEG thumbnail's reduced decode (1/8).
    QTest::newRow("JPEG named big.png") << "big.png" << "big.jpg" << encodeJpeg(photo) << "JPEG" << QSize(2000, 1500);
    QTest::newRow("PNG named photo.jpg") << "photo.jpg" << "photo.png" << encoded(blocks(20, 300, 200), "PNG")
                                         << "Qt" << QSize(300, 200);
    Kind kind;
    kind.bits = 8;
    QTest::newRow("BMP named scan.jpg") << "scan.jpg" << "scan.bmp" << bitmapOf(blocks(20, 300, 200), kind)
                                        << "Qt" << QSize(300, 200);
    QTest::newRow("GIF named anim.bmp") << "anim.bmp" << "anim.gif" << flatGif(300, 200) << "Qt" << QSize(300, 200);
    QTest::newRow("BMP named scan.png") << "scan.png" << "scan2.bmp" << bitmapOf(blocks(20, 300, 200), kind)
                                        << "Qt" << QSize(300, 200);
}

void TestBmpReader::theContentChoosesTheReader()
{
    QFETCH(QString, name);
    QFETCH(QString, ownName);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reader);
    QFETCH(QSize, size);
    const QString path = store.filePath(name);
    const QString ownPath = store.filePath(ownName);
    QVERIFY(writeFile(path, bytes));
    QVERIFY(writeFile(ownPath, bytes));

    KpImageLoader* chosen = KpImageLoader::loaderForFile(path);
    QVERIFY(chosen);
    QCOMPARE(chosen->name(), reader);

    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    const KpImagePtr own = KpImage::newImage(store.path(), ownName);
    QVERIFY(!own->isBrokenImage());
    QVERIFY(!picture->isBrokenImage());
    QCOMPARE(QSize(picture->width(), picture->height()), size);
    QCOMPARE(picture->getThumbnail(), own->getThumbnail());
    std::unique_ptr<QImage> whole(picture->loadImage(nullptr, nullptr));
    std::unique_ptr<QImage> ownWhole(own->loadImage(nullptr, nullptr));
    QVERIFY(whole);
    QVERIFY(ownWhole);
    QCOMPARE(*whole, *ownWhole);

    // The loader of the name, asked directly (as the order pages and the host interface do),
    // hands the file on to the same reader.
    KpImageLoader* named = KpImageLoader::loader(name);
    QVERIFY(named);
    QString thumbPath = path;
    QString ownThumbPath = ownPath;
    int w = 0;
    int h = 0;
    std::unique_ptr<QImage> thumb(named->loadThumb(thumbPath, 124, 124, &w, &h, nullptr, nullptr));
    std::unique_ptr<QImage> ownThumb(KpImageLoader::loader(ownName)->loadThumb(ownThumbPath, 124, 124, &w, &h, nullptr, nullptr));
    QVERIFY(thumb);
    QVERIFY(ownThumb);
    QCOMPARE(*thumb, *ownThumb);
    QCOMPARE(QSize(w, h), size);
    std::unique_ptr<QImage> direct(named->load(path, nullptr, nullptr));
    QVERIFY(direct);
    QCOMPARE(*direct, *ownWhole);

    QVERIFY(QFileInfo::exists(path));
    picture->remove();
    own->remove();
}

// 32 bits a pixel without colour masks: where the fourth bytes are not all zero they are the
// alpha most writers put there, wherever the first byte that is not zero lies; all zero, the
// picture is opaque.
void TestBmpReader::fourthBytesOfThirtyTwoBitsWithoutMasks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    // Where the bytes lie: the picture's alpha in the fourth, or (opaque) zeros there.
    const quint32 argb8888[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    const quint32 rgb888[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0};
    auto row = [&argb8888, &rgb888](const char* tag, int headerSize, bool topDown, const QImage& picture) {
        Kind k;
        k.headerSize = headerSize;
        k.bits = 32;
        k.compression = 0;
        k.topDown = topDown;
        const quint32* masks = picture.hasAlphaChannel() ? argb8888 : rgb888;
        std::copy(masks, masks + 4, k.masks);
        QTest::newRow(tag) << bitmapOf(picture, k) << picture;
    };
    // Alpha 0 everywhere but one pixel, which is opaque.
    auto onePixel = [](int x, int y) {
        QImage picture = gradient(true);
        for (int py = 0; py < picture.height(); ++py)
            for (int px = 0; px < picture.width(); ++px) {
                const QRgb c = picture.pixel(px, py);
                picture.setPixel(px, py, qRgba(qRed(c), qGreen(c), qBlue(c), px == x && py == y ? 255 : 0));
            }
        return picture;
    };
    row("fourth bytes all zero: opaque", 40, false, gradient(false));
    row("fourth bytes all zero, top down: opaque", 40, true, gradient(false));
    row("alpha in the fourth bytes", 40, false, gradient(true));
    row("alpha in the fourth bytes, top down", 40, true, gradient(true));
    row("alpha in the fourth bytes, 124-byte header", 124, false, gradient(true));
    // Bottom up, the last pixel of the file is the top row's last.
    row("only the last pixel in the file not zero", 40, false, onePixel(pictureWidth - 1, 0));
    row("only the first pixel in the file not zero", 40, false, onePixel(0, pictureHeight - 1));
}

void TestBmpReader::fourthBytesOfThirtyTwoBitsWithoutMasks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    keepAsSeed(bytes);
    const bool alpha = expected.hasAlphaChannel();
    const QString path = store.filePath(QStringLiteral("fourth.bmp"));
    QVERIFY(writeFile(path, bytes));

    QImage image;
    QSize size;
    QCOMPARE(KpRowReaders::read(path, QSize(), &image, &size), KpRowReaders::Result::Read);
    QCOMPARE(image.hasAlphaChannel(), alpha);
    QString difference = compare(image, expected, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    std::unique_ptr<QImage> whole(loader->load(path, nullptr, nullptr));
    QVERIFY(whole);
    QCOMPARE(whole->hasAlphaChannel(), alpha);
    difference = compare(*whole, expected, 0);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QSize full;
    std::unique_ptr<QImage> thumb = thumbnailOf(loader, path, 16, &full);
    QVERIFY(thumb);
    QCOMPARE(full, expected.size());
    QCOMPARE(thumb->hasAlphaChannel(), alpha);
    // Every small pixel's alpha is the mean of the 4 x 4 pixels it stands for (255 when opaque).
    const QImage small = thumb->convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            int sum = 0;
            for (int i = 0; i < 16; ++i)
                sum += qAlpha(expected.pixel(4 * x + i % 4, 4 * y + i / 4));
            const int mean = alpha ? (sum + 8) / 16 : 255;
            QVERIFY2(qAbs(qAlpha(small.pixel(x, y)) - mean) <= 1,
                     qPrintable(QStringLiteral("%1,%2: alpha %3, not %4").arg(x).arg(y).arg(qAlpha(small.pixel(x, y))).arg(mean)));
        }
    }
}

// A bitmap saved as .jpg goes to the lab as a JPEG made from it, never as the bitmap it is.
void TestBmpReader::bitmapNamedJpgIsSentAsJpeg()
{
    Kind kind;
    kind.bits = 8;
    const QString name = QStringLiteral("sent.jpg");
    QVERIFY(writeFile(store.filePath(name), bitmapOf(blocks(20, 300, 200), kind)));
    const KpImagePtr picture = KpImage::newImage(store.path(), name);
    QVERIFY(!picture->isBrokenImage());
    QCOMPARE(picture->makeJPEGforTransfer(QSize(1800, 1200)), KpImage::TransferResult::Written);
    const QByteArray sent = readFile(picture->getFullpathOptimized());
    QVERIFY(sent.startsWith("\xFF\xD8\xFF"));
    QFile::remove(picture->getFullpathOptimized());

    const QString copy = store.filePath(QStringLiteral("copy.jpg"));
    QVERIFY(picture->saveAsJPEG(copy, false));
    QVERIFY(readFile(copy).startsWith("\xFF\xD8\xFF"));
    picture->remove();
}

QTEST_MAIN(TestBmpReader)
#include "tst_bmpreader.moc"
