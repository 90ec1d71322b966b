// The GIF reader: the first picture of a file, read by giflib a row at a time into the whole
// picture or into its thumbnail, placed on the file's logical screen, in the colours of its own
// table or else the global one; and the files that broke the reader of our own.

#include "ImageFixtures.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageLoaderQt.h"
#include "KpImageSettings.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include <memory>

using namespace ImageFixtures;

namespace {

const QList<QRgb> eightColours = {
    qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 60, 210), qRgb(240, 240, 230),
    qRgb(250, 200, 20), qRgb(120, 40, 160), qRgb(10, 150, 170), qRgb(90, 90, 90),
};
const QList<QRgb> otherEightColours = {
    qRgb(255, 128, 0), qRgb(0, 64, 32), qRgb(64, 0, 128), qRgb(128, 255, 128),
    qRgb(16, 16, 80), qRgb(230, 100, 180), qRgb(180, 180, 40), qRgb(5, 5, 5),
};
const QList<QRgb> fourColours = {
    qRgb(220, 20, 20), qRgb(20, 200, 20), qRgb(20, 20, 220), qRgb(250, 250, 250),
};
const QRgb opaqueBlack = qRgb(0, 0, 0);

// Indices in square blocks of block x block pixels, the blocks' indices taken from the list in a
// pattern that no shift of rows (a misplaced pass) leaves as it is.
QByteArray blocks(int width, int height, int block, const QList<int>& indices)
{
    QByteArray out(qsizetype(width) * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int by = y / block;
            const int bx = x / block;
            out[qsizetype(y) * width + x] = char(indices.at((by * 5 + bx * 3 + by * bx) % indices.size()));
        }
    }
    return out;
}

QList<int> range(int count)
{
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(i);
    return out;
}

GifPicture picture(const QRect& place, const QByteArray& indices, int codeSize = 8)
{
    GifPicture p;
    p.place = place;
    p.indices = indices;
    p.codeSize = codeSize;
    return p;
}

// What a viewer shows of such a file: the logical screen in its background (transparent when
// the first picture has a transparent index, else the background's global colour, opaque black
// without one) and on it the first picture where it lies, each index in the colour of the
// picture's own table or else the global one, opaque black past the table, transparent for the
// transparent index.
QImage shown(const QSize& screen, const QList<QRgb>& global, int background, const GifPicture& first)
{
    QImage image(screen, QImage::Format_ARGB32);
    const QRgb fill = first.transparent >= 0 ? 0u
                      : background < global.size() ? global.at(background) : opaqueBlack;
    image.fill(uint(fill));
    const QList<QRgb>& table = first.colours.isEmpty() ? global : first.colours;
    for (int y = 0; y < first.place.height(); ++y) {
        for (int x = 0; x < first.place.width(); ++x) {
            const QPoint at = first.place.topLeft() + QPoint(x, y);
            if (!image.rect().contains(at))
                continue;
            const int index = uchar(first.indices.at(qsizetype(y) * first.place.width() + x));
            const QRgb colour = index == first.transparent ? 0u
                                : index < table.size() ? table.at(index) : opaqueBlack;
            image.setPixel(at, colour);
        }
    }
    return image;
}

// The first place where the two pictures differ by more than the tolerance in a channel (a
// transparent pixel only by its transparency), or an empty text.
QString firstDifference(const QImage& got, const QImage& expected, int tolerance = 0)
{
    if (got.size() != expected.size())
        return QStringLiteral("%1 x %2, not %3 x %4").arg(got.width()).arg(got.height())
            .arg(expected.width()).arg(expected.height());
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = got.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            bool same = qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
            if (same && qAlpha(b) > tolerance) {
                same = qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
                       && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
            }
            if (!same)
                return QStringLiteral("%1,%2 is %3, not %4").arg(x).arg(y).arg(a, 8, 16, QLatin1Char('0'))
                    .arg(b, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// The 59-byte file of a 16 x 16 picture whose LZW codes are 12 bits wide (minimum code size
// 11): after the clear code, codes of 300 to 2000 that a colour table of 4 entries does not
// hold, and the data end before the picture does.
QByteArray codesBeyondTheTable()
{
    QByteArray gif = gifFile(QSize(16, 16), fourColours, 0, {});
    gif.chop(1);   // the trailer
    gif.append(char(0x2c));
    gif.append("\0\0\0\0\x10\0\x10\0\0", 9);
    gif.append(char(11));
    QByteArray codes;
    quint64 bits = 0;
    int count = 0;
    for (int code : {2048, 1000, 1500, 2000, 300, 700, 1200, 1800, 400, 1600, 900, 333, 1999}) {
        bits |= quint64(code) << count;
        count += 12;
        while (count >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        codes.append(char(bits & 0xff));
    gif.append(char(codes.size()));
    gif.append(codes);
    gif.append(char(0)).append(char(0x3b));
    return gif;
}

// A flat picture of width x height (flatGif) on a logical screen of 16 x 16.
QByteArray flatOnSmallScreen(int width, int height)
{
    QByteArray gif = flatGif(width, height);
    gif[6] = 16;
    gif[7] = 0;
    gif[8] = 16;
    gif[9] = 0;
    return gif;
}

struct Variant
{
    QString name;
    QByteArray bytes;
    QImage expected;
    bool thumbnail = false;   // made of 8 x 8 blocks: each pixel of a thumbnail an eighth as large is one
    bool toolkit = false;     // the toolkit's reader shows the same
};

// The usual kinds of GIF file and what each shows.
QList<Variant> variants()
{
    QList<Variant> out;
    const QSize screen(64, 48);
    auto add = [&out](const QString& name, const QSize& screen, const QList<QRgb>& global, int background,
                      const QList<GifPicture>& pictures, bool thumbnail, bool toolkit, QSize shownScreen = QSize()) {
        out.append({name, gifFile(screen, global, background, pictures),
                    shown(shownScreen.isValid() ? shownScreen : screen, global, background, pictures.first()),
                    thumbnail, toolkit});
    };

    const GifPicture whole = picture(QRect(QPoint(0, 0), screen), blocks(64, 48, 8, range(8)), 3);
    add(QStringLiteral("global table of 8 colours"), screen, eightColours, 0, {whole}, true, true);

    GifPicture interlaced = whole;
    interlaced.interlaced = true;
    add(QStringLiteral("interlaced"), screen, eightColours, 0, {interlaced}, true, true);
    // Every row its own pattern, at heights around the passes' steps.  (The toolkit's reader
    // leaves row 1 of an interlaced picture of 3 or 4 rows as its early preview of the pass
    // before shows it: it is not asked there.)
    for (int height : {1, 2, 3, 4, 5, 7, 8, 9, 17, 45}) {
        GifPicture rows = picture(QRect(0, 0, 16, height), blocks(16, height, 1, range(8)), 3);
        rows.interlaced = true;
        add(QStringLiteral("interlaced, 16 x %1").arg(height), QSize(16, height), eightColours, 0, {rows}, false,
            height != 3 && height != 4);
    }

    GifPicture own = whole;
    own.colours = otherEightColours;
    add(QStringLiteral("own colour table"), screen, eightColours, 0, {own}, true, true);
    add(QStringLiteral("own colour table, no global one"), screen, {}, 0, {own}, true, true);

    GifPicture second = picture(QRect(8, 8, 32, 16), blocks(32, 16, 8, {7, 6}), 3);
    second.colours = otherEightColours;
    second.interlaced = true;
    add(QStringLiteral("several pictures, the first shown"), screen, eightColours, 0, {whole, second, second}, true, true);

    GifPicture transparent = picture(QRect(16, 8, 32, 24), blocks(32, 24, 8, range(8)), 3);
    transparent.transparent = 2;
    add(QStringLiteral("transparent index, picture inside the screen"), screen, eightColours, 0, {transparent}, true, false);

    add(QStringLiteral("picture inside the screen, on the background"), screen, eightColours, 5,
        {picture(QRect(8, 16, 24, 16), blocks(24, 16, 8, range(8)), 3)}, true, false);
    add(QStringLiteral("picture beyond the right and bottom edges"), screen, eightColours, 4,
        {picture(QRect(48, 40, 32, 16), blocks(32, 16, 8, range(8)), 3)}, true, false);
    add(QStringLiteral("logical screen of 0 x 0: as large as the picture"), QSize(0, 0), eightColours, 1,
        {picture(QRect(8, 8, 16, 16), blocks(16, 16, 8, range(8)), 3)}, false, false, QSize(24, 24));

    // A table of 4 colours (or 2) and indices up to 255 (or 3): those past the table are opaque
    // black, never what lies beyond the table in memory.
    add(QStringLiteral("4 colours, indices up to 255"), screen, fourColours, 0,
        {picture(QRect(QPoint(0, 0), screen), blocks(64, 48, 8, {0, 1, 2, 3, 4, 77, 128, 255}), 8)}, true, false);
    add(QStringLiteral("2 colours, indices up to 3"), screen, fourColours.mid(0, 2), 0,
        {picture(QRect(QPoint(0, 0), screen), blocks(64, 48, 8, {0, 1, 2, 3}), 2)}, true, false);
    add(QStringLiteral("2 colours"), screen, fourColours.mid(2, 2), 0,
        {picture(QRect(QPoint(0, 0), screen), blocks(64, 48, 8, {0, 1}), 2)}, true, true);
    return out;
}

// The seeds of the GIF reader's fuzzing corpus (fuzz/corpus/gif): the variants and the shapes
// of the files that broke the reader, each a few kilobytes at most.
QList<QPair<QString, QByteArray>> corpusSeeds()
{
    QList<QPair<QString, QByteArray>> seeds;
    for (const Variant& v : variants()) {
        QString name = v.name.toLower();
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        seeds.append({QStringLiteral("variant-%1.gif").arg(name), v.bytes});
    }
    seeds.append({QStringLiteral("codes-beyond-the-table.gif"), codesBeyondTheTable()});
    seeds.append({QStringLiteral("beside-the-screen.gif"),
                  gifFile(QSize(16, 16), fourColours, 1, {picture(QRect(17, 0, 4, 4), QByteArray(16, '\2'), 2)})});
    // 65535 x 65535 on 16 x 16, its data cut after a few codes.
    seeds.append({QStringLiteral("huge-picture-small-screen.gif"), flatOnSmallScreen(65535, 65535).left(64)});
    const QByteArray interlaced = variants().at(1).bytes;
    seeds.append({QStringLiteral("cut-interlaced.gif"), interlaced.left(interlaced.size() / 3)});
    return seeds;
}

} // namespace

class TestGifReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void variantsShowTheirPixels_data();
    void variantsShowTheirPixels();
    void codesBeyondTheColourTableGiveNoForeignColours();
    void pictureBesideTheScreenGivesTheBackground_data();
    void pictureBesideTheScreenGivesTheBackground();
    void pictureBeyondTheBoundIsTooLargeOnASmallScreen_data();
    void pictureBeyondTheBoundIsTooLargeOnASmallScreen();
    void unknownVersionIsNoPictureOnAnyRoad_data();
    void unknownVersionIsNoPictureOnAnyRoad();

private:
    QString writeGif(const QString& name, const QByteArray& bytes);
    QTemporaryDir store;
};

void TestGifReader::initTestCase()
{
    QVERIFY(store.isValid());
    KpImageSettings::setStoreRoot(store.path());
    if (qEnvironmentVariableIsSet("KP_WRITE_FIXTURES")) {
        const QString corpus = QStringLiteral(KP_SOURCE_DIR "/fuzz/corpus/gif");
        QDir().mkpath(corpus);
        for (const auto& seed : corpusSeeds())
            QVERIFY(writeFile(corpus + QLatin1Char('/') + seed.first, seed.second));
    }
}

QString TestGifReader::writeGif(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(store.path()).filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

// The usual kinds of GIF file, each read whole and as a thumbnail and compared pixel by pixel
// with what it shows; where the toolkit's reader reads the file alike, with its decode too.
void TestGifReader::variantsShowTheirPixels_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<bool>("thumbnail");   // the picture is made of 8 x 8 blocks
    QTest::addColumn<bool>("toolkit");     // the toolkit's reader shows the same
    for (const Variant& v : variants())
        QTest::newRow(qPrintable(v.name)) << v.bytes << v.expected << v.thumbnail << v.toolkit;
}

void TestGifReader::variantsShowTheirPixels()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    QFETCH(bool, thumbnail);
    QFETCH(bool, toolkit);
    QString path = writeGif(QStringLiteral("variant.gif"), bytes);
    QVERIFY(!path.isEmpty());
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);

    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    QVERIFY(image);
    const QString difference = firstDifference(*image, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    if (toolkit) {
        // The reference decode agrees with what the file is said to show.
        QImageReader reader(path, "gif");
        const QImage theirs = reader.read();
        QVERIFY2(!theirs.isNull(), qPrintable(reader.errorString()));
        const QString differs = firstDifference(theirs, expected);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("toolkit: ") + differs));
    }

    if (thumbnail) {
        // Into a box an eighth of the picture: each pixel of the thumbnail is one block.
        const QSize box = expected.size() / 8;
        int fullWidth = 0;
        int fullHeight = 0;
        std::unique_ptr<QImage> thumb(loader->loadThumb(path, box.width(), box.height(), &fullWidth,
                                                        &fullHeight, nullptr, nullptr));
        QVERIFY(thumb);
        QCOMPARE(QSize(fullWidth, fullHeight), expected.size());
        const QImage reference = expected.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString thumbDifference = firstDifference(*thumb, reference, 2);
        QVERIFY2(thumbDifference.isEmpty(), qPrintable(QStringLiteral("thumbnail: ") + thumbDifference));
    }
}

// LZW codes of 12 bits in a file of 4 colours: the file is refused as damaged, or read with no
// colour but those of its table and black (never what memory holds beyond the table).
void TestGifReader::codesBeyondTheColourTableGiveNoForeignColours()
{
    const QByteArray bytes = codesBeyondTheTable();
    QCOMPARE(bytes.size(), 59);
    QString path = writeGif(QStringLiteral("codes.gif"), bytes);
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    QList<QRgb> allowed = fourColours;
    allowed.append(opaqueBlack);
    auto foreign = [&allowed](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!allowed.contains(image.pixel(x, y)))
                    return QStringLiteral("%1,%2 is %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16, QLatin1Char('0'));
        return QString();
    };

    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    if (image)
        QVERIFY2(foreign(*image).isEmpty(), qPrintable(foreign(*image)));
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 16, 16, &fullWidth, &fullHeight, nullptr, nullptr));
    QCOMPARE(bool(thumb), bool(image));
    if (thumb)
        QVERIFY2(foreign(*thumb).isEmpty(), qPrintable(foreign(*thumb)));

    // Listed as what it is: a damaged picture, not one too large.
    const KpImagePtr listed = KpImage::newImage(store.path(), QStringLiteral("codes.gif"));
    QCOMPARE(listed->isBrokenImage(), !image);
    QVERIFY(!listed->isOversizedImage());
    listed->remove();
    // giflib refuses a code size beyond 8 bits.
    QVERIFY(!image);
}

// A picture that lies wholly beside the logical screen (right of it, below it) stops nothing:
// the screen shows its background.
void TestGifReader::pictureBesideTheScreenGivesTheBackground_data()
{
    QTest::addColumn<QRect>("place");
    QTest::newRow("at x = screen width + 1") << QRect(17, 0, 4, 4);
    QTest::newRow("at x = screen width") << QRect(16, 0, 4, 4);
    QTest::newRow("at y = screen height + 1") << QRect(0, 17, 4, 4);
    QTest::newRow("at 65535, 65535") << QRect(65535, 65535, 1, 1);
}

void TestGifReader::pictureBesideTheScreenGivesTheBackground()
{
    QFETCH(QRect, place);
    const QByteArray bytes = gifFile(QSize(16, 16), fourColours, 1,
                                     {picture(place, QByteArray(place.width() * place.height(), '\2'), 2)});
    QString path = writeGif(QStringLiteral("beside.gif"), bytes);
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    QImage background(16, 16, QImage::Format_ARGB32);
    background.fill(fourColours.at(1));

    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    QVERIFY(image);
    QString difference = firstDifference(*image, background);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 8, 8, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(thumb);
    QCOMPARE(QSize(fullWidth, fullHeight), QSize(16, 16));
    difference = firstDifference(*thumb, background.scaled(8, 8));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const KpImagePtr listed = KpImage::newImage(store.path(), QStringLiteral("beside.gif"));
    QVERIFY(!listed->isBrokenImage());
    QCOMPARE(QSize(listed->width(), listed->height()), QSize(16, 16));
    listed->remove();
}

// What is decoded is the picture, not the screen: a picture beyond the size rule is too large
// however small the logical screen, before any of it is decoded, on every road; one within the
// rule is cut to the screen.
void TestGifReader::pictureBeyondTheBoundIsTooLargeOnASmallScreen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("budget");      // the decode budget; 0: as it is
    QTest::addColumn<QSize>("refused");       // invalid: read, cut to the screen

    QTest::newRow("65535 x 65535 on 16 x 16") << flatOnSmallScreen(65535, 65535) << quint64(0) << QSize(65535, 65535);
    QTest::newRow("16385 x 16385 on 16 x 16") << flatOnSmallScreen(16385, 16385) << quint64(0) << QSize(16385, 16385);
    // A row of 65535 pixels does not fit in the band of a budget of 1 MiB (64 KiB), although
    // the picture's 65535 pixels do.
    QTest::newRow("65535 x 1 on 16 x 16, a row beyond the band") << flatOnSmallScreen(65535, 1)
                                                                 << quint64(1) << QSize(65535, 1);
    QTest::newRow("4096 x 4096 on 16 x 16: cut to the screen") << flatOnSmallScreen(4096, 4096) << quint64(0) << QSize();
}

void TestGifReader::pictureBeyondTheBoundIsTooLargeOnASmallScreen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, budget);
    QFETCH(QSize, refused);
    const quint64 before = KpImageLoader::maxDecodeBytes();
    const auto restore = qScopeGuard([before] { KpImageLoader::setMaxDecodeBytes(before); });
    if (budget)
        KpImageLoader::setMaxDecodeBytes(budget << 20);
    QString path = writeGif(QStringLiteral("small screen.gif"), bytes);
    KpImageLoader* loader = KpImageLoader::loader(path);
    QVERIFY(loader);
    KpImageLoader::takeOversized();

    if (!refused.isValid()) {
        QImage flat(16, 16, QImage::Format_RGB32);
        flat.fill(flatColour());
        std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
        QVERIFY(image);
        const QString difference = firstDifference(*image, flat);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const KpImagePtr listed = KpImage::newImage(store.path(), QStringLiteral("small screen.gif"));
        QVERIFY(!listed->isBrokenImage());
        QCOMPARE(QSize(listed->width(), listed->height()), QSize(16, 16));
        listed->remove();
        return;
    }

    // Listed as too large, with the size of the picture.
    const QRegularExpression refusal(QStringLiteral("refusing %1 x %2 pixels").arg(refused.width()).arg(refused.height()));
    QTest::ignoreMessage(QtWarningMsg, refusal);
    const KpImagePtr listed = KpImage::newImage(store.path(), QStringLiteral("small screen.gif"));
    QVERIFY(listed->isBrokenImage());
    QVERIFY(listed->isOversizedImage());
    QCOMPARE(listed->oversizedSize(), refused);
    listed->remove();

    // Refused on the roads that read the whole picture and its thumbnail.
    QTest::ignoreMessage(QtWarningMsg, refusal);
    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    QVERIFY(!image);
    QCOMPARE(KpImageLoader::takeOversized(), refused);
    QTest::ignoreMessage(QtWarningMsg, refusal);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(!thumb);
    QCOMPARE(KpImageLoader::takeOversized(), refused);
}

// A file that begins like a GIF but names no version of it (GIF87a, GIF89a) is not read by
// the toolkit on any road, neither for its size from a ".gif" name: the listing, the picture and
// its thumbnail agree that it is no picture.  The toolkit's reader decoded the whole logical
// screen to tell its size.
void TestGifReader::unknownVersionIsNoPictureOnAnyRoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray flat = flatGif(16, 16);
    flat.replace(3, 3, QByteArray("\x14x(", 3));
    QTest::newRow("16 x 16") << flat;
    QByteArray wide = flatGif(16, 5);
    wide.replace(3, 3, QByteArray("\x14x(", 3));
    wide[6] = char(0x78);   // a logical screen of 10360 x 2720
    wide[7] = char(0x28);
    wide[8] = char(0xa0);
    wide[9] = char(0x0a);
    QTest::newRow("16 x 5 on 10360 x 2720") << wide;
}

void TestGifReader::unknownVersionIsNoPictureOnAnyRoad()
{
    QFETCH(QByteArray, bytes);
    QString path = writeGif(QStringLiteral("version.gif"), bytes);
    QCOMPARE(KpImageLoaderQt::headerSize(path), QSize());

    const KpImagePtr listed = KpImage::newImage(store.path(), QStringLiteral("version.gif"));
    QVERIFY(listed->isBrokenImage());
    QVERIFY(!listed->isOversizedImage());
    listed->remove();

    KpImageLoader* loader = KpImageLoader::loaderForFile(path);
    QVERIFY(loader);
    std::unique_ptr<QImage> image(loader->load(path, nullptr, nullptr));
    QVERIFY(!image);
    int fullWidth = 0;
    int fullHeight = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 124, 124, &fullWidth, &fullHeight, nullptr, nullptr));
    QVERIFY(!thumb);
}

QTEST_MAIN(TestGifReader)
#include "tst_gifreader.moc"
