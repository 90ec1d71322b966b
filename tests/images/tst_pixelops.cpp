/*
 * Checks the pixel operations of KpImageManipulator, and the dialog that previews them, on small
 * pictures made in memory whose results can be worked out by hand. The operations come in three
 * forms. Turns, mirror, invert and crop return a new picture by pointer, which the tests own
 * through unique_ptr. Grey, automatic levels and red-eye removal change the caller's picture and
 * return the same pointer. Brightness, contrast and scaling take a constant picture and return the
 * result by value.
 */
#include "KpBrightnessDialog.h"
#include "KpImageManipulator.h"

#include <QtTest/QtTest>
#include <QtWidgets/QSlider>

#include <memory>

namespace {

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A 3 x 2 picture with six different pixels.
QImage numbered()
{
    // Red is 10 * x + 100 * y: 0, 10, 20 in the upper row and 100, 110, 120 in the lower. A
    // pixel's red therefore tells where it came from after a turn.
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, qRgb(10 * x + 100 * y, 0, 0));
    return image;
}

} // namespace

// Each slot builds its own manipulator and pictures, so the slots do not depend on one another's
// order. A slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class TestPixelOps : public QObject
{
    Q_OBJECT

private slots:
    void calcFactor_data();
    void calcFactor();
    void quarterTurnsAndMirror();
    void turnsOfIndexedPictures();
    void invertAndGrey_data();
    void invertAndGrey();
    void cropFillsOutsideWithZero();
    void automaticLevels_data();
    void automaticLevels();
    void flatChannelStaysUnchanged();
    void redEyes_data();
    void redEyes();
    void redEyeRectangleOutsideThePicture();
    void brightness_data();
    void brightness();
    void contrast_data();
    void contrast();
    void scalingAndEstimates();
    void brightnessDialog();
};

// The expected factors follow 1.2 to the power n / 40: 40 gives 1.2, 10 its fourth root 1.04664,
// and 1 its fortieth root 1.00457.
void TestPixelOps::calcFactor_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("factor");
    QTest::newRow("0") << 0 << 1.0f;
    QTest::newRow("10") << 10 << 1.04664f;
    QTest::newRow("40") << 40 << 1.2f;
    QTest::newRow("1") << 1 << 1.00457f;
}

void TestPixelOps::calcFactor()
{
    QFETCH(int, n);
    QFETCH(float, factor);
    // The expected values are rounded to five decimals, so they are compared within a tolerance
    // instead of exactly.
    QVERIFY(qAbs(KpImageManipulator::calcFactor(n) - factor) < 1e-4f);
}

void TestPixelOps::quarterTurnsAndMirror()
{
    KpImageManipulator m;
    QImage source = numbered();
    std::unique_ptr<QImage> right(m.turnRight(&source));
    QCOMPARE(right->size(), QSize(2, 3));
    // Clockwise: (x, y) goes to (height - 1 - y, x).
    QCOMPARE(right->pixel(1, 0), source.pixel(0, 0));
    // The far corner by the same rule: (2, 1) in a picture 2 high goes to (2 - 1 - 1, 2) = (0, 2).
    QCOMPARE(right->pixel(0, 2), source.pixel(2, 1));
    std::unique_ptr<QImage> left(m.turnLeft(&source));
    // Anticlockwise, (x, y) goes to (y, width - 1 - x): (0, 0) lands on (0, 2), and (2, 1) on (1,
    // 0).
    QCOMPARE(left->pixel(0, 2), source.pixel(0, 0));
    QCOMPARE(left->pixel(1, 0), source.pixel(2, 1));

    // A left turn must undo a right turn exactly, and two right turns must equal a mirroring on
    // both axes.
    std::unique_ptr<QImage> back(m.turnLeft(right.get()));
    QCOMPARE(*back, source);
    std::unique_ptr<QImage> half(m.turnRight(right.get()));
    QCOMPARE(*half, source.mirrored(true, true));

    // Columns swap ends while rows stay: with a width of 3, column 0 takes its pixel from column
    // 2.
    std::unique_ptr<QImage> mirrored(m.mirror(&source));
    QCOMPARE(mirrored->pixel(0, 0), source.pixel(2, 0));
    QCOMPARE(mirrored->pixel(0, 1), source.pixel(2, 1));
}

void TestPixelOps::turnsOfIndexedPictures()
{
    KpImageManipulator m;
    // The index of a pixel is x + 3 * y, so 0 to 5, and colour i of the table is grey i. Indices
    // and greys can then be checked with the same numbers.
    QImage grey(3, 2, QImage::Format_Indexed8);
    grey.setColorCount(256);
    for (int i = 0; i < 256; ++i)
        grey.setColor(i, qRgb(i, i, i));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            grey.setPixel(x, y, uint(x + 3 * y));
    std::unique_ptr<QImage> right(m.turnRight(&grey));
    QCOMPARE(right->format(), QImage::Format_Indexed8);
    // The indices move as the pixels did in quarterTurnsAndMirror: 0 from (0, 0) to (1, 0), and 5
    // from (2, 1) to (0, 2). They keep their meaning only if the colour table comes along.
    QCOMPARE(right->pixelIndex(1, 0), 0);
    QCOMPARE(right->pixelIndex(0, 2), 5);
    QCOMPARE(right->colorTable(), grey.colorTable());

    // In-place operations on an 8-bit picture work on 32 bits.
    m.toGrayscale(&grey);
    QCOMPARE(grey.depth(), 32);
    QCOMPARE(grey.pixel(2, 1), qRgb(5, 5, 5));
}

// The greys fit the weights 11, 16 and 5 of 32, with the fraction cut off: red gives 255 * 11 / 32
// = 87.6, so 87. The division comes after the sum, which is why white stays 255 and does not
// become 87 + 127 + 39 = 253.
void TestPixelOps::invertAndGrey_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("inverted");
    QTest::addColumn<QRgb>("grey");
    QTest::newRow("red") << qRgb(255, 0, 0) << qRgb(0, 255, 255) << qRgb(87, 87, 87);
    QTest::newRow("green") << qRgb(0, 255, 0) << qRgb(255, 0, 255) << qRgb(127, 127, 127);
    QTest::newRow("blue") << qRgb(0, 0, 255) << qRgb(255, 255, 0) << qRgb(39, 39, 39);
    QTest::newRow("white") << qRgb(255, 255, 255) << qRgb(0, 0, 0) << qRgb(255, 255, 255);
}

void TestPixelOps::invertAndGrey()
{
    QFETCH(QRgb, colour);
    QFETCH(QRgb, inverted);
    QFETCH(QRgb, grey);
    KpImageManipulator m;
    QImage image = filled(2, 2, colour);
    std::unique_ptr<QImage> inv(m.invert(&image));
    QCOMPARE(inv->pixel(1, 1), inverted);
    // This also shows that invert left its source alone: had red become cyan, the grey here would
    // be 167 and not 87.
    QCOMPARE(m.toGrayscale(&image), &image);
    QCOMPARE(image.pixel(1, 1), grey);

    QImage withAlpha(1, 1, QImage::Format_ARGB32);
    // Only the colours are inverted; the alpha of 100 must come through unchanged.
    withAlpha.setPixel(0, 0, qRgba(255, 0, 0, 100));
    std::unique_ptr<QImage> invAlpha(m.invert(&withAlpha));
    QCOMPARE(invAlpha->pixel(0, 0), qRgba(0, 255, 255, 100));
}

void TestPixelOps::cropFillsOutsideWithZero()
{
    KpImageManipulator m;
    QImage image = filled(10, 10, qRgb(1, 2, 3));
    // The rectangle covers 5 to 12 on both axes, but the picture ends at 9. The result keeps the
    // full 8 x 8: its columns and rows 0 to 4 come from the picture, 5 to 7 lie outside it.
    std::unique_ptr<QImage> cut(m.crop(&image, QRect(5, 5, 8, 8)));
    QCOMPARE(cut->size(), QSize(8, 8));
    QCOMPARE(cut->pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(qRed(cut->pixel(7, 7)), 0);
    QCOMPARE(qBlue(cut->pixel(7, 7)), 0);
}

// The range 30 to 200 is stretched to 0 to 255, a factor of 1.5: 115 gives 85 * 1.5 = 127.5, cut
// to 127. The rare levels 20 and 220 do not widen the range and are clamped to its ends.
void TestPixelOps::automaticLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("stretched");
    QTest::newRow("min") << 30 << 0;
    QTest::newRow("max") << 200 << 255;
    QTest::newRow("middle") << 115 << 127;
    QTest::newRow("rare low level") << 20 << 0;
    QTest::newRow("rare high level") << 220 << 255;
}

void TestPixelOps::automaticLevels()
{
    QFETCH(int, level);
    QFETCH(int, stretched);
    // Red levels used by at least 10 pixels: 30, 115, 200; 20 and 220 by 9 pixels only.
    QImage image(100, 1, QImage::Format_RGB32);
    // x runs on from one put to the next, and the counts must add up to the width: 30 + 26 + 26 +
    // 9 + 9 = 100.
    int x = 0;
    auto put = [&](int red, int count) {
        for (int i = 0; i < count; ++i, ++x)
            image.setPixel(x, 0, qRgb(red, 0, 0));
    };
    put(30, 30);
    put(115, 26);
    put(200, 26);
    put(20, 9);
    put(220, 9);
    // The pixel is looked up before the levels change, as its old level cannot be found
    // afterwards.
    int probe = 0;
    for (int i = 0; i < 100; ++i)
        if (qRed(image.pixel(i, 0)) == level)
            probe = i;
    KpImageManipulator m;
    QCOMPARE(m.optimization(&image), &image);
    QCOMPARE(qRed(image.pixel(probe, 0)), stretched);
    QCOMPARE(qAlpha(image.pixel(probe, 0)), 255);
}

void TestPixelOps::flatChannelStaysUnchanged()
{
    // Green and blue keep one level each: no stretch factor, the channel stays as it is.
    QImage image = filled(4, 4, qRgb(10, 77, 0));
    // One pixel is fewer than the ten a level needs to count. If it did count, red would be
    // stretched from 10 to 250 and the 10 checked below would become 0.
    image.setPixel(0, 0, qRgb(250, 77, 0));
    KpImageManipulator m;
    m.optimization(&image);
    QCOMPARE(qGreen(image.pixel(2, 2)), 77);
    QCOMPARE(qBlue(image.pixel(2, 2)), 0);
    QCOMPARE(qRed(image.pixel(2, 2)), 10);   // 250 is used once: red has one level only
}

void TestPixelOps::redEyes_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("inside");
    QTest::newRow("red eye") << qRgb(200, 40, 40) << qRgb(80, 32, 32);
    // Red is 200 here as in the row above, so it is green and blue that decide whether a pixel is
    // corrected.
    QTest::newRow("pale red stays") << qRgb(200, 150, 150) << qRgb(200, 150, 150);
    QTest::newRow("green stays") << qRgb(40, 200, 40) << qRgb(40, 200, 40);
}

void TestPixelOps::redEyes()
{
    QFETCH(QRgb, colour);
    QFETCH(QRgb, inside);
    KpImageManipulator m;
    QImage image = filled(40, 40, colour);
    // The corners are given in reverse, as when a rectangle is dragged up and to the left; the
    // operation has to put them in order. The ellipse then has its centre near (20, 20) and a
    // radius of about 10, while (11, 11) lies almost 13 away.
    QCOMPARE(m.removeRedEyes(&image, QRect(QPoint(30, 30), QPoint(10, 10))), &image);
    QCOMPARE(image.pixel(20, 20), inside);   // centre of the ellipse
    QCOMPARE(image.pixel(11, 11), colour);   // corner of the rectangle, outside the ellipse
    QCOMPARE(image.pixel(5, 20), colour);    // outside the rectangle
}

void TestPixelOps::redEyeRectangleOutsideThePicture()
{
    KpImageManipulator m;
    QImage image = filled(20, 20, qRgb(200, 40, 40));
    m.removeRedEyes(&image, QRect(10, 10, 40, 40));
    // The ellipse belongs to the whole rectangle, 10 to 49, not to the part inside the picture.
    // Fitted into 10 to 19 alone, it would miss this corner pixel.
    QCOMPARE(image.pixel(19, 19), qRgb(80, 32, 32));
    QCOMPARE(image.pixel(5, 5), qRgb(200, 40, 40));
    m.removeRedEyes(&image, QRect(-50, -50, 30, 30));   // wholly outside: nothing happens
    QCOMPARE(image.pixel(0, 0), qRgb(200, 40, 40));
}

void TestPixelOps::brightness_data()
{
    QTest::addColumn<float>("factor");
    QTest::addColumn<bool>("lighten");
    QTest::addColumn<QRgb>("expected");
    const QColor c(100, 50, 20);
    QTest::newRow("lighten 1.2") << 1.2f << true << QColor(c).lighter(120).rgb();
    QTest::newRow("darken 1.2") << 1.2f << false << QColor(c).darker(120).rgb();
    // QColor treats lighter(50) as darker(10000 / 50), hence the 200.
    QTest::newRow("lighten below 100") << 0.5f << true << QColor(c).darker(200).rgb();
    QTest::newRow("factor 1") << 1.0f << true << QColor(c).rgb();
}

void TestPixelOps::brightness()
{
    QFETCH(float, factor);
    QFETCH(bool, lighten);
    QFETCH(QRgb, expected);
    KpImageManipulator m;
    const QImage image = filled(3, 3, qRgb(100, 50, 20));
    const QImage out = lighten ? m.lighten(image, factor) : m.darken(image, factor);
    QCOMPARE(out.pixel(1, 1), expected);
    QCOMPARE(image.pixel(1, 1), qRgb(100, 50, 20));   // the source is untouched
}

void TestPixelOps::contrast_data()
{
    QTest::addColumn<bool>("increase");
    QTest::addColumn<float>("factor");
    QTest::addColumn<QRgb>("bright");
    QTest::addColumn<QRgb>("dark");
    // Half the pixels (200,200,200), half (100,100,100): average value 150.
    const QColor b(200, 200, 200), d(100, 100, 100);
    // The factor 1.00457 counts as 100 percent. Pixels darker than the average get that
    // percentage, brighter ones five less, so at this position the bright half becomes slightly
    // darker. At 1.2 the pair is 120 and 115.
    QTest::newRow("increase at position 1: lighter 95 is darker")
        << true << KpImageManipulator::calcFactor(1) << b.lighter(95).rgb() << d.darker(100).rgb();
    QTest::newRow("increase at 40") << true << 1.2f << b.lighter(115).rgb() << d.darker(120).rgb();
    // Both halves are 50 away from the average of 150, and a tenth of that is 5: 200 becomes 195
    // and 100 becomes 105.
    QTest::newRow("decrease at -40: 10 percent towards the average")
        << false << 1.2f << qRgb(195, 195, 195) << qRgb(105, 105, 105);
}

void TestPixelOps::contrast()
{
    QFETCH(bool, increase);
    QFETCH(float, factor);
    QFETCH(QRgb, bright);
    QFETCH(QRgb, dark);
    QImage image = filled(4, 2, qRgb(200, 200, 200));
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 1, qRgb(100, 100, 100));
    KpImageManipulator m;
    // The expected colours rest on this average, which has to separate the two rows: the upper one
    // lies above it, the lower one below.
    QCOMPARE(m.getLumAverage(image), 150);
    const QImage out = increase ? m.contrastIncr(image, factor) : m.contrastDecr(image, factor);
    QCOMPARE(out.pixel(0, 0), bright);
    QCOMPARE(out.pixel(0, 1), dark);
}

void TestPixelOps::scalingAndEstimates()
{
    KpImageManipulator m;
    // Pixels present over pixels needed: 3000 / (300 * 5) = 2. A result under 1 means too few
    // pixels for the print size.
    QCOMPARE(m.estimateQuality(3000, 300.0f, 5.0f), 2.0f);
    QCOMPARE(m.estimateQuality(1500, 1000), 1.5f);
    // Both shapes are 1.5 wide to 1 high, and equal proportions give 1.
    QCOMPARE(m.estimateWidthHeightRatio(3000, 2000, 15, 10), 1.0f);
    const QImage image = filled(3000, 2000, qRgb(1, 1, 1));
    QCOMPARE(m.scaleTo(image, 100.0f, 6.0f, 4.0f, 1.0f).size(), QSize(600, 400));
    // 1000 * 6 would ask for 6000 pixels across, but the picture has 3000: scaling never enlarges
    // it here, nor in the 3000 x 3000 box below.
    QCOMPARE(m.scaleTo(image, 1000.0f, 6.0f, 4.0f, 1.0f).size(), QSize(3000, 2000));
    // The width is the tighter limit, 3000 to 300, and the height follows in proportion: 2000 / 10
    // = 200.
    QCOMPARE(m.scaleTo(image, QSize(300, 300), 1.0f).size(), QSize(300, 200));
    QCOMPARE(m.scaleTo(image, QSize(3000, 3000), 1.0f).size(), QSize(3000, 2000));
}

// The dialog is one shared object that keeps its settings between calls, so the steps below build
// on each other and their order matters.
void TestPixelOps::brightnessDialog()
{
    KpBrightnessDialog* dialog = KpBrightnessDialog::instance();
    QCOMPARE(KpBrightnessDialog::instance(), dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("TheBrightnessDialog"));
    QVERIFY(dialog->findChild<QWidget*>("BritenessPreview"));
    QCOMPARE(dialog->brightnessSlider()->minimum(), -40);
    QCOMPARE(dialog->brightnessSlider()->maximum(), 40);
    QCOMPARE(dialog->brightnessSlider()->pageStep(), 2);

    dialog->setImage(filled(600, 300, qRgb(100, 100, 100)));
    // The 600 x 300 picture is halved to fit a preview 300 wide.
    QCOMPARE(dialog->previewImage().size(), QSize(300, 150));
    QCOMPARE(dialog->brightnessFactor(), 1.0f);

    // Moving the slider alone must update the field, the factor and the preview, without a call to
    // setBrightness.
    dialog->brightnessSlider()->setValue(20);
    QCOMPARE(dialog->brightness, 20);
    QCOMPARE(dialog->brightnessFactor(), KpImageManipulator::calcFactor(20));
    QVERIFY(qRed(dialog->previewImage().pixel(10, 10)) > 100);
    dialog->setBrightness(-20);
    // The factor is the same for -20 as for 20. The sign only decides between darkening and
    // lightening, which the preview pixel below 100 shows.
    QCOMPARE(dialog->brightnessFactor(), KpImageManipulator::calcFactor(20));
    QVERIFY(qRed(dialog->previewImage().pixel(10, 10)) < 100);
    dialog->setBrightness(41);   // outside the range: ignored
    QCOMPARE(dialog->brightness, -20);

    dialog->contrastSliderWidget()->setValue(-40);
    QCOMPARE(dialog->contrast, -40);
    // A new picture must reset both settings, left at -20 and -40 by the steps above, along with
    // the slider and the factor.
    dialog->setImage(filled(10, 10, qRgb(1, 2, 3)));
    QCOMPARE(dialog->brightness, 0);
    QCOMPARE(dialog->contrast, 0);
    QCOMPARE(dialog->brightnessSlider()->value(), 0);
    QCOMPARE(dialog->contrastFactor(), 1.0f);
}

QTEST_MAIN(TestPixelOps)
#include "tst_pixelops.moc"
