// The crop frame: press, drag and release as geometry on a bare scene (no view), the
// product rectangle with its crop border, and the handle sizes.

#include "AlbumTestSupport.h"

#include "KpAbstractProduct.h"
#include "KpCropRatio.h"
#include "KpPrice.h"
#include "KpProductFactory.h"
#include "KpRubberband.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtTest/QTest>

#include <memory>

namespace {

// A product with a print size and a crop border, for the frame's geometry only.
KpProductPtr borderProduct(int widthCM, int heightCM, int widthCropCM, int heightCropCM)
{
    KpPrice* price = new KpPrice(1900, KpPrice::NONE);
    price->addPriceAmount(KpPriceAmount(0, 100, 100));
    // Just the four centimetre sizes vary between the tests; the other arguments are fixed
    // fillers. The tests keep the returned pointer in a local declared before the band, because
    // the band is given the raw p.get().
    return KpProductPtr(KpProductFactory().createProduct(
        QStringLiteral("image"), QStringLiteral("900"), QStringLiteral("bleed"), 1800, 1200,
        widthCM, heightCM, widthCropCM, heightCropCM, 0, 1900, QString(), price, QString(),
        KpProductPropertyMap(), QStringList(), false, false, 2, 3, 2, 3, QString(),
        QStringList(), true, QString(), QString(), 0, 300, QString(), 0,
        QMap<QString, QString>(), QString(), QString(), 0, QString(), QString()));
}

// Owns the ratio objects, while the lists made by list() borrow them as raw pointers. A Ratios
// object therefore has to stay alive while a band presses, pulls or changes its ratio with such a
// list.
struct Ratios
{
    std::unique_ptr<KpAspectRatio> r32{ KpAspectRatio::createAspectRatio(
        "standard", true, 3, 2, "ratio32", "3:2", false) };
    // Differs from r32 in its name, its label and the last flag. The row that drags with it still
    // expects plain 3:2 arithmetic: a height of 220 gives a width of 330.
    std::unique_ptr<KpAspectRatio> fixed32{ KpAspectRatio::createAspectRatio(
        "standard", true, 3, 2, "fixed32", "3:2 fixed", true) };
    std::unique_ptr<KpAspectRatio> max{ KpAspectRatio::createAspectRatio(
        "maximized", false, 1, 1, "maximum", "Maximum", false) };

    // "free" keeps the band's own freehand ratio.
    QList<KpAspectRatio*>* list(const QString& kind) const
    {
        if (kind == "3:2")
            return new QList<KpAspectRatio*>({ r32.get() });
        if (kind == "fixed")
            return new QList<KpAspectRatio*>({ fixed32.get() });
        if (kind == "max")
            return new QList<KpAspectRatio*>({ max.get() });
        // A null list tells drag() to leave the band's ratio alone. Every name not matched above
        // ends here too, so a new row has to spell its kind exactly or it runs freehand.
        return nullptr;
    }
};

typedef QList<QPoint> Points;

} // namespace

// Lets a list of points be a column of test data. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Points)

class TestRubberband : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AlbumTest::initEnvironment(); }

    // In a QRect the right edge is left + width - 1, so a corner pulled to x = 350 from a left
    // edge at 100 gives a width of 251, not 250. The expected frames below all count that way.
    void drag_data()
    {
        // Each row must stream its values in this order and with these types; drag() then fetches
        // them by column name.
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QRect>("start");     // an empty start: the hidden band of the canvas
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<Points>("drag");
        // The codes lie like the digits of a number pad: 7, 8, 9 for the top, 4 and 6 for the
        // sides, 1, 2, 3 for the bottom. A new frame and a move both report 7, so the mode is
        // needed to tell them apart.
        QTest::addColumn<int>("action");      // after the press
        // 1 while a corner or an edge follows the pointer, 2 while the whole frame moves.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRect>("result");    // the frame as it stands (not normalised)

        // New frames: the top-left corner follows the pointer, the press point stays.
        QTest::newRow("new free up-left") << "free" << QRect() << QPoint(100, 100)
            << Points({ { 70, 80 }, { 50, 40 } }) << 7 << 1 << QRect(50, 40, 51, 61);
        // The top-left corner has passed the press point, which stays bottom-right, so the sizes
        // turn negative: 100 - 200 + 1 = -99 and 100 - 150 + 1 = -49.
        QTest::newRow("new free past the press") << "free" << QRect() << QPoint(100, 100)
            << Points({ { 200, 150 } }) << 7 << 1 << QRect(200, 150, -99, -49);
        // The width of 100 - 40 + 1 = 61 decides. Its height is 61 * 2 / 3 = 40 after cutting the
        // fraction, and the top becomes 100 - 40 + 1 = 61 so that the bottom stays at 100.
        QTest::newRow("new 3:2 keeps bottom-right") << "3:2" << QRect() << QPoint(100, 100)
            << Points({ { 40, 60 } }) << 7 << 1 << QRect(40, 61, 61, 40);
        // The press lies outside the old frame and starts a new one. The height is 500 - 560 + 1 =
        // -59, the width -59 * 3 / 2 = -88 cut towards zero, and the left edge 600 + 88 + 1 = 689.
        QTest::newRow("new 3:2 past the press") << "3:2" << QRect(100, 100, 300, 200) << QPoint(600, 500)
            << Points({ { 700, 560 } }) << 7 << 1 << QRect(689, 560, -88, -59);
        // Handles.
        QTest::newRow("bottom-right free") << "free" << QRect(100, 100, 200, 100) << QPoint(299, 199)
            << Points({ { 350, 260 } }) << 3 << 1 << QRect(100, 100, 251, 161);
        // The press is one and two pixels off the corner at (399, 299) and still takes the handle.
        // The pointer allows 401 x 221; the height is the tighter limit, and 221 * 3 / 2 gives
        // 331.
        QTest::newRow("bottom-right 3:2 keeps top-left") << "3:2" << QRect(100, 100, 300, 200) << QPoint(398, 297)
            << Points({ { 500, 320 } }) << 3 << 1 << QRect(100, 100, 331, 221);
        // The bottom-right corner stays at (399, 299). Height 299 - 90 + 1 = 210, width 315, so
        // the left edge is 399 - 315 + 1 = 85 and not the pointer's 50.
        QTest::newRow("top-left 3:2 keeps bottom-right") << "3:2" << QRect(100, 100, 300, 200) << QPoint(101, 102)
            << Points({ { 50, 90 } }) << 7 << 1 << QRect(85, 90, 315, 210);
        // Height 260 - 100 + 1 = 161 gives a width of 241. The right edge stays at 399, which puts
        // the left edge at 159.
        QTest::newRow("bottom-left 3:2 keeps top-right") << "3:2" << QRect(100, 100, 300, 200) << QPoint(100, 299)
            << Points({ { 40, 260 } }) << 1 << 1 << QRect(159, 100, 241, 161);
        QTest::newRow("top-right fixed keeps bottom-left") << "fixed" << QRect(100, 100, 300, 200) << QPoint(399, 100)
            << Points({ { 500, 80 } }) << 9 << 1 << QRect(100, 80, 330, 220);
        QTest::newRow("top edge free") << "free" << QRect(100, 100, 300, 200) << QPoint(249, 100)
            << Points({ { 249, 50 } }) << 8 << 1 << QRect(100, 50, 300, 250);
        // The press does find the edge handle, hence action 8, but pulling one side alone would
        // break the ratio, so the frame stays as it was.
        QTest::newRow("top edge 3:2 refused") << "3:2" << QRect(100, 100, 300, 200) << QPoint(249, 100)
            << Points({ { 249, 50 } }) << 8 << 1 << QRect(100, 100, 300, 200);
        // An edge follows the pointer along one axis; the change of y from 199 to 170 has no
        // effect.
        QTest::newRow("right edge free") << "free" << QRect(100, 100, 300, 200) << QPoint(399, 199)
            << Points({ { 450, 170 } }) << 6 << 1 << QRect(100, 100, 351, 200);
        // Moving: the frame stays in the picture.
        QTest::newRow("inside moves") << "3:2" << QRect(100, 100, 300, 200) << QPoint(200, 200)
            << Points({ { 220, 180 }, { 250, 150 } }) << 7 << 2 << QRect(150, 50, 300, 200);
        QTest::newRow("move stops at top-left") << "free" << QRect(100, 100, 300, 200) << QPoint(200, 200)
            << Points({ { 0, 0 } }) << 7 << 2 << QRect(0, 0, 300, 200);
        // The pointer asks for (900, 700). The frame stops where its right and bottom edges equal
        // the scene's width and height: 701 + 300 - 1 = 1000 and 601 + 200 - 1 = 800.
        QTest::newRow("move stops at bottom-right") << "free" << QRect(100, 100, 300, 200) << QPoint(200, 200)
            << Points({ { 1000, 800 } }) << 7 << 2 << QRect(701, 601, 300, 200);
        // x = 180 is far from both the corner at 100 and the edge centre at 249, so the line
        // between handles counts as part of the frame to move.
        QTest::newRow("border line moves") << "3:2" << QRect(100, 100, 300, 200) << QPoint(180, 100)
            << Points({ { 190, 110 } }) << 7 << 2 << QRect(110, 110, 300, 200);
        // The press is exactly on the top-left corner, which would resize a frame of another
        // ratio.
        QTest::newRow("maximized always moves") << "max" << QRect(100, 100, 300, 200) << QPoint(100, 100)
            << Points({ { 110, 120 } }) << 7 << 2 << QRect(110, 120, 300, 200);
        // A tiny frame: the corner wins over the edge centre.
        QTest::newRow("tiny frame corner first") << "free" << QRect(100, 100, 6, 6) << QPoint(102, 101)
            << Points({ { 90, 95 } }) << 7 << 1 << QRect(90, 95, 16, 11);
    }

    // Plays one press, a series of pulls and a release through the band's own methods, so neither
    // a view nor mouse events are involved.
    void drag()
    {
        QFETCH(QString, ratio);
        QFETCH(QRect, start);
        QFETCH(QPoint, press);
        QFETCH(Points, drag);
        QFETCH(int, action);
        QFETCH(int, mode);
        QFETCH(QRect, result);

        // The band works on this scene through a pointer, so the scene is declared first and
        // destroyed last.
        QGraphicsScene scene(0, 0, 1000, 800);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        Ratios ratios;
        if (QList<KpAspectRatio*>* list = ratios.list(ratio)) {
            band.setAspectRatioList(list);
            band.setValidAspectRatio(0);
        }
        // Nothing is painted here, so the handle tolerance has to be set by hand before the press
        // is tested against the handles.
        band.updateHandleSize(1.0);
        // A row with an empty start leaves the band as constructed, and begin() itself must then
        // show it.
        if (!start.isEmpty())
            band.setStartpoint(start.topLeft(), start.width(), start.height());

        band.begin(press);
        QVERIFY(band.isVisible());
        // Action and mode are read before the first pull, so they show what the press alone
        // decided.
        QCOMPARE(band.action(), action);
        QCOMPARE(band.mode(), mode);
        for (const QPoint& p : drag)
            band.pull(p);
        // The release repeats the last pulled point and so adds no movement of its own.
        band.end(drag.last());
        QCOMPARE(band.rect(), result);
    }

    // The sizes are in scene units and grow as the zoom shrinks, so that a handle stays usable on
    // screen: 15 * 0.5 and 29 * 0.25 are both a little over 7 pixels. In these rows the tolerance
    // is half the size, rounded down, plus 2: 29 gives 14 + 2 = 16.
    void handleSizes_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("1") << 1.0 << 7 << 5;
        QTest::newRow("2") << 2.0 << 3 << 3;
        QTest::newRow("0.5") << 0.5 << 15 << 9;
        QTest::newRow("0.25") << 0.25 << 29 << 16;
        // The size does not fall below 3: zoom 10 gives the same values as zoom 2.
        QTest::newRow("10") << 10.0 << 3 << 3;
    }

    void handleSizes()
    {
        QFETCH(double, zoom);
        QFETCH(int, size);
        QFETCH(int, tolerance);
        QCOMPARE(KpRubberband::handleSizeForScale(zoom), size);

        // Painting at that zoom sets the tolerance.
        QGraphicsScene scene(0, 0, 200, 100);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.setStartpoint(QPoint(20, 20), 100, 50);
        QImage canvas(400, 200, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        // The band is not told the zoom; paint() has to take it from the painter, so the scale
        // must be set before the call.
        painter.scale(zoom, zoom);
        band.paint(&painter, nullptr);
        QCOMPARE(band.handleTolerance(), tolerance);
    }

    // Probes a frame whose corners are (100, 100) and (399, 299) at a tolerance of 5. Besides the
    // handle codes it shows 5 for a point of the frame away from the handles and 10 for a point
    // outside it.
    void hitTestNeedsStrictlyLessThanTheTolerance()
    {
        QGraphicsScene scene(0, 0, 1000, 800);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.updateHandleSize(1.0);
        band.setStartpoint(QPoint(100, 100), 300, 200);
        // 4 away on both axes, one to the right and one above: inside the tolerance even though
        // the point lies outside the frame.
        QCOMPARE(band.actionStartedAt(QPoint(104, 96)), 7);
        QCOMPARE(band.actionStartedAt(QPoint(105, 100)), 5);   // 5 away: no longer the handle
        QCOMPARE(band.actionStartedAt(QPoint(95, 100)), 10);
        QCOMPARE(band.actionStartedAt(QPoint(399, 299)), 3);
        QCOMPARE(band.actionStartedAt(QPoint(100, 299)), 1);
        QCOMPARE(band.actionStartedAt(QPoint(249, 299)), 2);
        QCOMPARE(band.actionStartedAt(QPoint(100, 199)), 4);
        // Centres are halved as whole numbers from the edge pixels: (100 + 399) / 2 = 249 and (100
        // + 299) / 2 = 199.
        QCOMPARE(band.topCenter(), QPoint(249, 100));
        QCOMPARE(band.leftCenter(), QPoint(100, 199));
    }

    void ratioChangeKeepsTheFrameAfterANewFrame()
    {
        QGraphicsScene scene(0, 0, 1000, 800);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        Ratios ratios;
        // The position in this list is what setValidAspectRatio() takes: 0 is the maximized ratio,
        // 1 is 3:2.
        band.setAspectRatioList(new QList<KpAspectRatio*>({ ratios.max.get(), ratios.r32.get() }));
        band.setValidAspectRatio(0);
        band.updateHandleSize(1.0);
        band.setStartpoint(QPoint(100, 100), 300, 300);
        band.begin(QPoint(200, 200));      // maximized: a move, action 7
        band.end(QPoint(200, 200));
        QCOMPARE(band.action(), 7);
        band.setValidAspectRatio(1);
        QCOMPARE(band.getCurrentAspectRatio(), ratios.r32.get());
        // The new ratio is applied at once: top-left and width stay, and the height shrinks from
        // 300 to 300 * 2 / 3 = 200.
        QCOMPARE(band.rect(), QRect(100, 100, 300, 200));
        QCOMPARE(band.action(), 7);
        // A position outside the list changes nothing.
        band.setValidAspectRatio(2);
        band.setValidAspectRatio(-1);
        QCOMPARE(band.getCurrentAspectRatio(), ratios.r32.get());
        QCOMPARE(band.rect(), QRect(100, 100, 300, 200));
    }

    void productRectangles_data()
    {
        QTest::addColumn<QSize>("print");      // widthCM, heightCM
        QTest::addColumn<QSize>("border");     // widthCropCM, heightCropCM
        QTest::addColumn<QRect>("crop");
        QTest::addColumn<QRect>("product");
        // The crop has 1500 / 15 = 100 pixels per centimetre, so a border of 1 cm adds 100 pixels
        // on each side.
        QTest::newRow("landscape") << QSize(15, 10) << QSize(1, 1) << QRect(100, 100, 1500, 1000)
                                   << QRect(0, 0, 1700, 1200);
        // The crop is upright and the print is not, so both pairs of sizes swap: 1000 / 10 * 1 =
        // 100 left and right, 1500 / 15 * 2 = 200 above and below.
        QTest::newRow("portrait crop turns the product") << QSize(15, 10) << QSize(2, 1)
                                   << QRect(0, 0, 1000, 1500) << QRect(-100, -200, 1200, 1900);
        // The width gives 100 pixels per centimetre and the height 1200 / 10 = 120. The larger
        // scale is used for both directions.
        QTest::newRow("height decides") << QSize(15, 10) << QSize(1, 1) << QRect(0, 0, 1500, 1200)
                                   << QRect(-120, -120, 1740, 1440);
        QTest::newRow("square product") << QSize(10, 10) << QSize(1, 1) << QRect(10, 10, 100, 100)
                                   << QRect(0, 0, 120, 120);
        // 310 / 1500 * 100 is 20.67, which is rounded to 21, and 21 is added on each side.
        QTest::newRow("rounded border") << QSize(1500, 1000) << QSize(100, 100) << QRect(0, 0, 310, 200)
                                   << QRect(-21, -21, 352, 242);
        QTest::newRow("no border") << QSize(15, 10) << QSize(0, 0) << QRect(5, 6, 70, 80)
                                   << QRect(5, 6, 70, 80);
        // No scale can be worked out from a zero size, so the crop comes back unchanged instead of
        // a division by zero.
        QTest::newRow("zero print size is no border") << QSize(0, 10) << QSize(1, 1)
                                   << QRect(5, 6, 70, 80) << QRect(5, 6, 70, 80);
        QTest::newRow("zero height is no border") << QSize(15, 0) << QSize(1, 1)
                                   << QRect(5, 6, 70, 80) << QRect(5, 6, 70, 80);
    }

    void productRectangles()
    {
        QFETCH(QSize, print);
        QFETCH(QSize, border);
        QFETCH(QRect, crop);
        QFETCH(QRect, product);
        const KpProductPtr p = borderProduct(print.width(), print.height(), border.width(), border.height());
        QCOMPARE(KpRubberband::productRect(p.get(), crop), product);
        QCOMPARE(KpRubberband::productRect(nullptr, crop), crop);
        // The way back is tried for the landscape row alone, the one row that meets these three
        // conditions.
        if (border == QSize(1, 1) && print == QSize(15, 10) && crop.size() == QSize(1500, 1000))
            QCOMPARE(KpRubberband::refitMaximizedRubberBand(p.get(), product), crop);
    }

    void refitInsideARectangle_data()
    {
        QTest::addColumn<QSize>("print");
        QTest::addColumn<QSize>("border");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("crop");
        QTest::newRow("inverse of the product rectangle") << QSize(15, 10) << QSize(1, 1)
            << QRect(0, 0, 1700, 1200) << QRect(100, 100, 1500, 1000);
        QTest::newRow("portrait") << QSize(15, 10) << QSize(1, 1)
            << QRect(0, 0, 1200, 1700) << QRect(100, 100, 1000, 1500);
        // Print and border together are 17 x 12 cm. The width gives 3400 / 17 = 200 pixels per
        // centimetre, the height just 100; the larger one sets the border, leaving 3400 - 400 by
        // 1200 - 400.
        QTest::newRow("wide rectangle") << QSize(15, 10) << QSize(1, 1)
            << QRect(0, 0, 3400, 1200) << QRect(200, 200, 3000, 800);
        QTest::newRow("zero print size") << QSize(15, 0) << QSize(1, 1)
            << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 100);
    }

    void refitInsideARectangle()
    {
        QFETCH(QSize, print);
        QFETCH(QSize, border);
        QFETCH(QRect, rect);
        QFETCH(QRect, crop);
        const KpProductPtr p = borderProduct(print.width(), print.height(), border.width(), border.height());
        QCOMPARE(KpRubberband::refitMaximizedRubberBand(p.get(), rect), crop);

        QGraphicsScene scene(0, 0, 4000, 4000);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.setCurrentProduct(p.get());
        band.setStartpoint(rect.topLeft(), rect.width(), rect.height());
        // The member function works on the band's own frame and product and must agree with the
        // static one checked above.
        band.refitMaximizedRubberBand();
        QCOMPARE(band.rect(), crop);
    }

    void cropBorderStaysInsideThePicture()
    {
        const KpProductPtr p = borderProduct(15, 10, 1, 1);
        QGraphicsScene scene(0, 0, 1000, 800);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.updateHandleSize(1.0);
        band.setCurrentProduct(p.get());
        band.setStartpoint(QPoint(100, 100), 600, 400);

        // Pulling the bottom-right handle to the corner of the picture.
        band.begin(QPoint(699, 499));
        QCOMPARE(band.action(), 3);
        band.pull(QPoint(1000, 800));
        band.end(QPoint(1000, 800));
        // The limit applies to the product rectangle, border included, and not to the frame
        // itself, which therefore ends before the picture does.
        const QRect pr = KpRubberband::productRect(p.get(), band.rect());
        QVERIFY2(pr.right() <= 1000 && pr.bottom() <= 800, qPrintable(QString("%1 %2").arg(pr.right()).arg(pr.bottom())));
        QCOMPARE(band.rect().topLeft(), QPoint(100, 100));
        // One pixel more would put the border outside.
        QVERIFY(KpRubberband::productRect(p.get(), band.rect().adjusted(0, 0, 1, 1)).right() > 1000
                || KpRubberband::productRect(p.get(), band.rect().adjusted(0, 0, 1, 1)).bottom() > 800);

        // Moving to the left stops with the border's left edge at 0.
        band.setStartpoint(QPoint(300, 300), 300, 200);
        band.begin(QPoint(400, 400));
        QCOMPARE(band.mode(), 2);
        // The pointer asks for a left edge at -100. The border is 300 / 15 = 20 pixels wide, so
        // the frame stops at 20.
        band.pull(QPoint(0, 400));
        QCOMPARE(KpRubberband::productRect(p.get(), band.rect()).left(), 0);
        QCOMPARE(band.rect().left(), 20);
    }

    void releaseMovesTheBorderBackIn()
    {
        const KpProductPtr p = borderProduct(15, 10, 1, 1);
        QGraphicsScene scene(0, 0, 1000, 800);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.setStartpoint(QPoint(0, 700), 300, 200);
        band.testRubberRect();
        QCOMPARE(band.rect(), QRect(0, 700, 300, 200));   // no product: nothing to keep inside
        band.setCurrentProduct(p.get());
        // The release alone corrects the frame; there was no press. With a border of 20 the
        // product rectangle runs from -20 to a bottom of 919, so the frame moves 20 to the right
        // and 119 up without changing its size.
        band.end(QPoint(0, 0));
        const QRect pr = KpRubberband::productRect(p.get(), band.rect());
        QCOMPARE(pr.left(), 0);
        QCOMPARE(pr.bottom(), 800);
        QCOMPARE(band.rect().size(), QSize(300, 200));
    }

    // Runs a whole drag and a paint with a product that gives no scale; each call has to return,
    // and the frame must be the plain freehand one, 50 - 0 + 1 by 40 - 0 + 1.
    void zeroPrintSizeNeverHangs()
    {
        const KpProductPtr p = borderProduct(0, 0, 1, 1);
        QGraphicsScene scene(0, 0, 100, 80);
        KpRubberband band(0, 0, 1, 1, &scene, 10.0);
        band.updateHandleSize(1.0);
        band.setCurrentProduct(p.get());
        band.begin(QPoint(50, 40));
        band.pull(QPoint(0, 0));
        band.end(QPoint(0, 0));
        QCOMPARE(band.rect(), QRect(0, 0, 51, 41));
        QImage canvas(100, 80, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        band.paint(&painter, nullptr);
    }
};

QTEST_MAIN(TestRubberband)
#include "tst_rubberband.moc"
