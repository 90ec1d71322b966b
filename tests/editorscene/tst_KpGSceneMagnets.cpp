// What the scene supplies while items are moved or resized: the magnet rectangles, the print
// rectangles of the magnets, the two matching lines and how views repaint them; and what its
// foreground paints in the editor, in preview and when rendered for output.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpTestRectItem.h"
#include "KpVarnLayoutElement.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace fun_040904;

namespace {

// Counts the page-number paintings instead of drawing numbers.
class CountingNumbering : public KpPageNumbering
{
public:
    // The base class gets a layout element without content, since nothing is drawn from it here.
    CountingNumbering(KpComplexProduct& product)
        : KpPageNumbering(KpVarnLayoutElement(QDomElement()), product)
    {
    }
    void drawPageNumbers(KpGScene&, QPainter*, const QRectF&) override { ++calls; }
    int calls = 0;
};

class NumberedProduct : public KpComplexProduct
{
public:
    using KpComplexProduct::KpComplexProduct;
    // Deletes the numbering held so far, so a pointer to it is invalid after the call. Null is
    // allowed and means no page numbering.
    void setNumbering(KpPageNumbering* numbering)
    {
        delete myPageNumbering;
        myPageNumbering = numbering;
    }
};

// Image pixels per scene unit: the spread of 200 x 100 becomes 800 x 400.
const double scale = 4.0;

// Correct only for an image whose corner is the scene's origin. The point (1.5, 50) is read at
// pixel (6, 200).
int grayAt(const QImage& image, const QPointF& scenePoint)
{
    return qGray(image.pixel(int(scenePoint.x() * scale), int(scenePoint.y() * scale)));
}

} // namespace

class tst_KpGSceneMagnets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void magnetRectsOfAnEmptyPageGroup();
    void magnetRectsSkipBackgroundsAndTheItem();
    void keptMagnetRectsLastFromPressToRelease();
    void printRectsForMagnets();
    void matchingLines();
    void viewsRepaintAVerticalMatchingLine();
    void foreground_data();
    void foreground();

private:
    KpGIPageGroup* makeGroup();

    std::unique_ptr<KpEditorHost> myEnv;
    NumberedProduct* myProduct = nullptr;
};

void tst_KpGSceneMagnets::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The expected numbers rest on these values: 30 gives a border of 3 units, 150 a turnover of
    // 15.
    myEnv->host.properties["5001"] = {{"inletbordercm", "30"}, {"inletturnovercm", "150"}};
    myProduct = new NumberedProduct(QDir(myEnv->tree.newContainer("magnets.cpr")), "5001");
}

void tst_KpGSceneMagnets::cleanup()
{
    delete myProduct;
    myEnv.reset();
}

// The expected rectangles in the tests assume two pages of 100 x 100 side by side.
KpGIPageGroup* tst_KpGSceneMagnets::makeGroup()
{
    return KpEditorTestSupport::addSpread(*myProduct, 2);
}

void tst_KpGSceneMagnets::magnetRectsOfAnEmptyPageGroup()
{
    KpGScene* scene = makeGroup()->kpgscene();
    const QMultiMap<KpGScene::MagnetRole, QRectF> rects = scene->magnetRects(nullptr);
    QCOMPARE(rects.size(), 2);
    QCOMPARE(rects.count(KpGScene::ItemMagnet), 0);
    // Print rectangles (3 inside the pages) shrunk by 0.01; the newest first.
    const QList<QRectF> pages = rects.values(KpGScene::PageMagnet);
    // The right page starts at 100, so its rectangle starts at 100 + 3 + 0.01 = 103.01 and is 100
    // - 2 * 3.01 = 93.98 wide. QMultiMap returns the values of a key latest first, which puts the
    // right page before the left one.
    QCOMPARE(pages.at(0), QRectF(103.01, 3.01, 93.98, 93.98));
    QCOMPARE(pages.at(1), QRectF(3.01, 3.01, 93.98, 93.98));

    KpGScene bare(*myProduct, nullptr, QRectF(0, 0, 50, 50));
    QVERIFY(bare.magnetRects(nullptr).isEmpty());
}

void tst_KpGSceneMagnets::magnetRectsSkipBackgroundsAndTheItem()
{
    KpGIPageGroup* group = makeGroup();
    // The item passed to magnetRects() has to be left out, or it would be offered its own edges.
    auto* moving = new KpTestRectItem(QRectF(10, 10, 20, 20), group);
    auto* first = new KpTestRectItem(QRectF(40, 10, 20, 20), group);
    auto* background = new KpTestRectItem(QRectF(0, 0, 100, 100), group);
    background->setBackground(true);
    auto* last = new KpTestRectItem(QRectF(120, 30, 10, 5), group);
    Q_UNUSED(first);
    Q_UNUSED(last);

    const QMultiMap<KpGScene::MagnetRole, QRectF> rects = group->kpgscene()->magnetRects(moving);
    // Role 1 first, then role 2; within a role the latest child first.
    QList<KpGScene::MagnetRole> roles;
    // A QMultiMap is walked in key order, so this also fixes that the page role sorts before the
    // item role.
    for (auto it = rects.cbegin(); it != rects.cend(); ++it)
        roles << it.key();
    QCOMPARE(roles, (QList<KpGScene::MagnetRole>{KpGScene::PageMagnet, KpGScene::PageMagnet,
                                                  KpGScene::ItemMagnet, KpGScene::ItemMagnet}));
    QCOMPARE(rects.values(KpGScene::ItemMagnet),
             (QList<QRectF>{QRectF(120, 30, 10, 5), QRectF(40, 10, 20, 20)}));
}

void tst_KpGSceneMagnets::keptMagnetRectsLastFromPressToRelease()
{
    KpGIPageGroup* group = makeGroup();
    KpGScene* scene = group->kpgscene();
    auto* moving = new KpTestRectItem(QRectF(10, 10, 20, 20), group);
    auto* other = new KpTestRectItem(QRectF(40, 10, 20, 20), group);

    // From here on the answer for this item is a stored one. The other item's move to (60, 60)
    // does not show in it until forgetMagnetRects() is called.
    scene->keepMagnetRects(moving);
    other->toGI()->setPos(60, 60);
    QCOMPARE(scene->magnetRects(moving).values(KpGScene::ItemMagnet),
             QList<QRectF>{QRectF(40, 10, 20, 20)});
    // Other items are asked afresh.
    QCOMPARE(scene->magnetRects(other).values(KpGScene::ItemMagnet),
             QList<QRectF>{QRectF(10, 10, 20, 20)});
    scene->forgetMagnetRects();
    QCOMPARE(scene->magnetRects(moving).values(KpGScene::ItemMagnet),
             QList<QRectF>{QRectF(60, 60, 20, 20)});
}

void tst_KpGSceneMagnets::printRectsForMagnets()
{
    KpGScene* scene = makeGroup()->kpgscene();
    QRectF inner, outer, middle;
    scene->calculatePrintRectsForMagnets(inner, outer, middle);
    // The print rectangles run from x = 3 to 97 and from 103 to 197; the inner one spans both,
    // gutter included.
    QCOMPARE(inner, QRectF(3, 3, 194, 94));
    // Outer: the border outwards and the turnover of 15 on the outer edges.
    QCOMPARE(outer, QRectF(-18, -18, 236, 136));
    // Halfway between inner and outer: (3 - 18) / 2 = -7.5, (194 + 236) / 2 = 215 and (94 + 136) /
    // 2 = 115.
    QCOMPARE(middle, QRectF(-7.5, -7.5, 215, 115));

    KpGScene bare(*myProduct, nullptr, QRectF(0, 0, 50, 50));
    // The values all differ, so that a write to them would show: without pages the three stay as
    // the caller set them.
    QRectF a(1, 2, 3, 4), b(5, 6, 7, 8), c(9, 10, 11, 12);
    bare.calculatePrintRectsForMagnets(a, b, c);
    QCOMPARE(a, QRectF(1, 2, 3, 4));
    QCOMPARE(b, QRectF(5, 6, 7, 8));
    QCOMPARE(c, QRectF(9, 10, 11, 12));
}

void tst_KpGSceneMagnets::matchingLines()
{
    KpGScene* scene = makeGroup()->kpgscene();
    QSignalSpy changed(scene, &QGraphicsScene::changed);
    QVERIFY(scene->xMatchingLine().isNull());

    // The line stands at x = 50 and spans both rectangles, from the higher top at 5 to the lower
    // bottom at 20 + 30 = 50.
    scene->setXMatchingLine(50, QRectF(10, 20, 40, 30), QRectF(50, 5, 10, 10));
    QCOMPARE(scene->xMatchingLine(), QLineF(50, 5, 50, 50));
    // No events are processed in this test, so the signal has to come straight from the setter,
    // once for each real change.
    QCOMPARE(changed.size(), 1);
    // Old and new line, grown by the pen width so that a vertical line covers an area.
    const QList<QRectF> regions = changed.at(0).at(0).value<QList<QRectF>>();
    QCOMPARE(regions.size(), 2);
    // One unit more on each side: x from 49 to 51, y from 4 to 51.
    QCOMPARE(regions.at(1), QRectF(49, 4, 2, 47));
    QVERIFY(regions.at(0).contains(QPointF(0, 0)));

    // Setting the same line again must not cause a repaint.
    scene->setXMatchingLine(QLineF(50, 5, 50, 50));
    QCOMPARE(changed.size(), 1);

    scene->setYMatchingLine(30, QRectF(10, 20, 40, 30), QRectF(70, 25, 20, 10));
    // The horizontal line spans both rectangles too, from the left edge at 10 to 70 + 20 = 90.
    QCOMPARE(scene->yMatchingLine(), QLineF(10, 30, 90, 30));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(scene->xMatchingLine(), QLineF(50, 5, 50, 50));

    scene->setXMatchingLine(QLineF());
    scene->setYMatchingLine(QLineF());
    QCOMPARE(changed.size(), 4);
    QVERIFY(scene->xMatchingLine().isNull() && scene->yMatchingLine().isNull());
}

void tst_KpGSceneMagnets::viewsRepaintAVerticalMatchingLine()
{
    KpGScene* scene = makeGroup()->kpgscene();
    KpGView view;
    view.setKpgscene(scene);
    view.setTransform(QTransform::fromScale(2, 2));
    // The first paint has to be over before the recorder is installed, or it would record the
    // whole view.
    QVERIFY(KpEditorTestSupport::showSettled(view, QSize(440, 240)));

    KpPaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);
    scene->setXMatchingLine(QLineF(50, 20, 50, 80));
    // The repaint arrives through the event loop and perhaps not in the first round. The limit of
    // five keeps the test from hanging if it does not come.
    for (int i = 0; i < 5 && recorder.paints == 0; ++i)
        QCoreApplication::processEvents();
    view.viewport()->removeEventFilter(&recorder);

    QVERIFY(recorder.paints > 0);
    // The recorded region is in viewport coordinates, so scene points have to be mapped by the
    // view first.
    const QPoint middle = view.mapFromScene(QPointF(50, 50));
    QVERIFY(recorder.painted.contains(middle));
    // Not the whole page group.
    QVERIFY(!recorder.painted.contains(view.mapFromScene(QPointF(150, 50))));
}

void tst_KpGSceneMagnets::foreground_data()
{
    QTest::addColumn<bool>("printing");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("numbering");
    QTest::addColumn<bool>("outline");
    QTest::addColumn<bool>("band");
    QTest::addColumn<bool>("line");

    QTest::newRow("editor") << false << 0 << false << 1 << true << true << true << true;
    // Output keeps only the page numbers. A current page has the same effect in the next row, even
    // though the printing flag is off.
    QTest::newRow("output rendering") << true << 0 << false << 1 << true << false << false
                                      << false;
    QTest::newRow("one page rendered") << false << int(KpPage::inlet_left) << false << 1 << true
                                       << false << false << false;
    // Preview hides the outline and the band but keeps the matching line.
    QTest::newRow("preview") << false << 0 << true << 1 << true << false << false << true;
    // At quality 3 only the band is missing.
    QTest::newRow("original quality") << false << 0 << false << 3 << true << true << false
                                      << true;
    QTest::newRow("no page numbering") << false << 0 << false << 1 << false << true << true
                                       << true;
}

void tst_KpGSceneMagnets::foreground()
{
    QFETCH(bool, printing);
    QFETCH(int, currentPage);
    QFETCH(bool, preview);
    QFETCH(int, quality);
    QFETCH(bool, numbering);
    QFETCH(bool, outline);
    QFETCH(bool, band);
    QFETCH(bool, line);

    // From setNumbering() on the product holds the counter; the test only reads it.
    auto* counting = numbering ? new CountingNumbering(*myProduct) : nullptr;
    myProduct->setNumbering(counting);
    KpGScene* scene = makeGroup()->kpgscene();
    scene->setXMatchingLine(QLineF(50, 20, 50, 80));
    scene->myIsPrinting = printing;
    scene->myCurrentPageID = currentPage;
    myProduct->setInPreviewMode(preview);
    scene->setPixmapQuality(quality);

    QImage image(int(200 * scale), int(100 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        scene->render(&painter, QRectF(image.rect()), scene->sceneRect());
    }
    // Put back before the checks, since a failing QCOMPARE leaves the function at once.
    scene->myIsPrinting = false;
    scene->myCurrentPageID = 0;
    myProduct->setInPreviewMode(false);

    // One rendering asks for the page numbers once, not once per page.
    if (counting)
        QCOMPARE(counting->calls, 1);
    // The page outline between the two pages, the bleed band at the left edge.
    QCOMPARE(grayAt(image, QPointF(100, 50)) < 60, outline);
    // x = 1.5 is the middle of the border of 3 units. The limit of 250 is close to white, so even
    // a light tint counts as the band.
    QCOMPARE(grayAt(image, QPointF(1.5, 50)) < 250, band);
    // Steps of 0.25 units are single pixels at scale 4, which makes 240 samples between y = 20 and
    // 80. More than 10 dark ones are enough, so the line need not be solid.
    int dark = 0;
    for (double y = 20; y < 80; y += 0.25)
        dark += grayAt(image, QPointF(50, y)) < 128 ? 1 : 0;
    QCOMPARE(dark > 10, line);
}

QTEST_MAIN(tst_KpGSceneMagnets)
#include "tst_KpGSceneMagnets.moc"
