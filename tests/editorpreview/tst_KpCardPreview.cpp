// The 3D card preview: the panels cut at the folds and paired with the back of the sheet, the
// view's refreshes and controls, the square viewport, and the GL widget where a context exists.

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QSlider>

#include "KpCardFolding.h"
#include "KpCardPanels.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpOpenGLView.h"
#include "KpOpenGLWidget.h"
#include "KpPage.h"

using namespace fun_040904;

namespace {

// A picture of vertical stripes, one colour per stripe of the given width.
QImage stripes(int width, int height, const QList<QColor>& colours)
{
    // A new QImage has undefined pixels, so the stripes have to cover all of it.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // Integer division, so the width should be a multiple of the number of colours: 400 / 2 gives
    // two stripes of 200, while a remainder would leave columns on the right unpainted. The list
    // must not be empty.
    const int stripe = width / colours.size();
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(i * stripe, 0, stripe, height, colours.at(i));
    return image;
}

} // namespace

// Test columns carry their values through the meta-type system, which has to know the list type
// used by the panel table.
Q_DECLARE_METATYPE(QList<QRect>)

class tst_KpCardPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void panels_data();
    void panels();
    void backPanelsLieBehindTheirFronts();
    void onePageGroupHasNoBack();
    void viewport_data();
    void viewport();
    void viewRefreshesOnceForManyChanges();
    void controls();
    void glCards();
    void cardsDrawnAtFirstShowInASquare();

private:
    KpComplexProduct* makeCard(int pageGroups);

    std::unique_ptr<KpEditorHost> myEnv;
    QList<KpComplexProduct*> myProducts;
};

void tst_KpCardPreview::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // One fold in the middle, so each card made from this product splits into two panels. It is
    // set before makeCard() reads the properties.
    myEnv->host.properties["7001"] = {{"folds", "(a,0.5)"}};
}

void tst_KpCardPreview::cleanup()
{
    // The products go before the host, since their container folders lie in its tree. The list is
    // cleared because the same test object runs the next test and would delete them again.
    qDeleteAll(myProducts);
    myProducts.clear();
    myEnv.reset();
}

// Makes a card with the given number of page groups, each a single page of 400 x 200. Group 0 is
// the front of the sheet and group 1 the back, so a count of 1 gives a card without a back. The
// card belongs to myProducts and is deleted in cleanup(); callers only borrow it.
KpComplexProduct* tst_KpCardPreview::makeCard(int pageGroups)
{
    // The number of cards made so far is part of the folder name, so several cards in one test get
    // separate containers: card0, card1.
    auto* product = new KpComplexProduct(
        QDir(myEnv->tree.newContainer(QStringLiteral("card%1").arg(myProducts.size()))), "7001");
    myProducts << product;
    product->updateCachedProperties();
    for (int i = 0; i < pageGroups; ++i)
        product->addPageGroup(new KpGIPageGroup(*product, QRectF(0, 0, 400, 200),
                                                {KpPage(QRectF(0, 0, 400, 200), KpPage::fun_single)},
                                                KpGIPageGroup::none),
                              i);
    return product;
}

void tst_KpCardPreview::panels_data()
{
    QTest::addColumn<QString>("folds");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QRect>>("fronts");
    QTest::addColumn<QList<QRect>>("backs");
    QTest::newRow("no folds: the whole sheet")
        << "" << 400 << QList<QRect>{{0, 0, 400, 200}} << QList<QRect>{{0, 0, 400, 200}};
    // The folds are given out of order and must be sorted: 0.25 and 0.5 of 400 cut at 100 and 200,
    // which gives fronts 100, 100 and 200 wide. The back is seen from the other side, so its
    // widths run in reverse: 200, 100, 100.
    QTest::newRow("0.5 0.25, sorted")
        << "(a,0.5)(b,0.25)" << 400
        << QList<QRect>{{0, 0, 100, 200}, {100, 0, 100, 200}, {200, 0, 200, 200}}
        << QList<QRect>{{0, 0, 200, 200}, {200, 0, 100, 200}, {300, 0, 100, 200}};
    // 0.333333 x 300 is 99.9999, so the cut must be rounded to 100; truncating would give a panel
    // of 99.
    QTest::newRow("thirds, rounded")
        << "(a,0.333333)(a,0.666667)" << 300
        << QList<QRect>{{0, 0, 100, 200}, {100, 0, 100, 200}, {200, 0, 100, 200}}
        << QList<QRect>{{0, 0, 100, 200}, {100, 0, 100, 200}, {200, 0, 100, 200}};
}

void tst_KpCardPreview::panels()
{
    QFETCH(QString, folds);
    QFETCH(int, width);
    QFETCH(QList<QRect>, fronts);
    QFETCH(QList<QRect>, backs);
    const QImage front = stripes(width, 200, {Qt::white});
    // The same picture serves as front and back, since only the cut rectangles and the panel sizes
    // matter here.
    const KpCardPanels panels = KpCardPanels::split(front, front, KpCardFolding(folds));
    QCOMPARE(panels.frontRects, fronts);
    QCOMPARE(panels.backRects, backs);
    // The sizes must agree before the loop, which uses the index of the expected list on the
    // panels.
    QCOMPARE(panels.fronts.size(), fronts.size());
    for (int i = 0; i < fronts.size(); ++i) {
        QCOMPARE(panels.fronts.at(i).size(), fronts.at(i).size());
        QCOMPARE(panels.backs.at(i).size(), backs.at(i).size());
    }
}

void tst_KpCardPreview::backPanelsLieBehindTheirFronts()
{
    // Front: red | green; back: blue | yellow. Turned over, the left front panel has the
    // right half of the back (yellow) behind it.
    const QImage front = stripes(400, 200, {Qt::red, Qt::green});
    const QImage back = stripes(400, 200, {Qt::blue, Qt::yellow});
    const KpCardPanels panels = KpCardPanels::split(front, back, KpCardFolding("(a,0.5)"));
    QCOMPARE(panels.fronts.size(), 2);
    // Back panels are listed from left to right as seen on the back, so front panel i is paired
    // with back panel n - 1 - i: with two panels, 0 with 1 and 1 with 0.
    const int n = panels.fronts.size();
    QCOMPARE(QColor(panels.fronts.at(0).pixel(10, 10)), QColor(Qt::red));
    QCOMPARE(QColor(panels.backs.at(n - 1 - 0).pixel(10, 10)), QColor(Qt::yellow));
    QCOMPARE(QColor(panels.fronts.at(1).pixel(10, 10)), QColor(Qt::green));
    QCOMPARE(QColor(panels.backs.at(n - 1 - 1).pixel(10, 10)), QColor(Qt::blue));
}

void tst_KpCardPreview::onePageGroupHasNoBack()
{
    KpOpenGLView view;
    // Each ignoreMessage() takes one message. Setting the product asks for the back once and
    // backImage() asks again, so it is registered before both.
    QTest::ignoreMessage(QtDebugMsg, "KpOpenGLView::cardImage No pageGroup for pageGroupID  1");
    view.setComplexProduct(makeCard(1)); // the fronts still show
    QCOMPARE(view.glWidget()->cardCount(), 2);
    QVERIFY(!view.frontImage().isNull());
    QTest::ignoreMessage(QtDebugMsg, "KpOpenGLView::cardImage No pageGroup for pageGroupID  1");
    QVERIFY(view.backImage().isNull());
    const KpCardPanels panels =
        KpCardPanels::split(view.frontImage(), QImage(), KpCardFolding("(a,0.5)"));
    QCOMPARE(panels.fronts.size(), 2);
    QVERIFY(!panels.fronts.at(0).isNull());
    // A missing back still gives one entry per panel, each a null image, so fronts and backs can
    // be paired by index without a special case.
    QVERIFY(panels.backs.at(0).isNull() && panels.backs.at(1).isNull());
}

void tst_KpCardPreview::viewport_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QRect>("viewport");
    // The side is the smaller measure, 400, and the rest is split evenly: (600 - 400) / 2 = 100 to
    // the left.
    QTest::newRow("wide") << QSize(600, 400) << QRect(100, 0, 400, 400);
    QTest::newRow("tall") << QSize(400, 600) << QRect(0, 100, 400, 400);
    QTest::newRow("square") << QSize(300, 300) << QRect(0, 0, 300, 300);
    // One spare pixel halves to 0 in integer division, so the square starts at the left edge.
    QTest::newRow("odd") << QSize(401, 400) << QRect(0, 0, 400, 400);
}

void tst_KpCardPreview::viewport()
{
    QFETCH(QSize, widget);
    QFETCH(QRect, viewport);
    QCOMPARE(KpOpenGLWidget::viewportFor(widget.width(), widget.height()), viewport);
}

void tst_KpCardPreview::viewRefreshesOnceForManyChanges()
{
    KpComplexProduct* card = makeCard(2);
    KpOpenGLView view;
    QCOMPARE(view.minimumSize(), QSize(400, 400));
    view.setComplexProduct(card);
    // Setting the product refreshes at once, without waiting for the event loop.
    QCOMPARE(view.refreshCount(), 1);
    QCOMPARE(view.glWidget()->cardCount(), 2); // one fold: two panels
    QCOMPARE(view.frontImage().size(), QSize(400, 200));
    // Three changes in a row only mark the view for a refresh. The count stays at 1 until the
    // posted event is delivered, and then rises by one, not by three.
    for (int i = 0; i < 3; ++i)
        emit card->dataChanged(card->index(0), card->index(0));
    QCOMPARE(view.refreshCount(), 1);
    // Delivers only the events posted to the view, so the test needs no running event loop and no
    // waiting.
    QCoreApplication::sendPostedEvents(&view);
    QCOMPARE(view.refreshCount(), 2);
    QVERIFY(!view.refreshPending());
}

void tst_KpCardPreview::controls()
{
    KpOpenGLView view;
    KpOpenGLWidget* gl = view.glWidget();
    QVERIFY(gl->isAnimating()); // from the start, for 15 s
    QCOMPARE(view.slider()->minimum(), 0);
    QCOMPARE(view.slider()->maximum(), 3600);
    view.slider()->setValue(3600);
    QCOMPARE(gl->rotation(), 3600); // 225 degrees for the first card, 300 for the second
    // A click on the view toggles the animation: it runs from the start, so the first release
    // stops it and the second starts it again.
    QTest::mouseRelease(&view, Qt::LeftButton);
    QVERIFY(!gl->isAnimating());
    QTest::mouseRelease(&view, Qt::LeftButton);
    QVERIFY(gl->isAnimating());
    // Stopped so that only the keys change the rotation in the comparisons below.
    gl->stopAnimation();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Keypress"));
    QTest::keyClick(gl, Qt::Key_Up);
    // A key moves the rotation by one step and is not held to the slider's maximum of 3600. The
    // two steps down then lead from 3601 to 3599.
    QCOMPARE(gl->rotation(), 3601);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Keypress"));
    QTest::keyClick(gl, Qt::Key_Down);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Keypress"));
    QTest::keyClick(gl, Qt::Key_Down);
    QCOMPARE(gl->rotation(), 3599);
}

namespace {

// Creating a context may succeed where making it current fails, so both are tried, on an offscreen
// surface that needs no window. The surface has to be created before makeCurrent() can use it.
bool hasOpenGL()
{
    QOpenGLContext probe;
    QOffscreenSurface surface;
    surface.create();
    return probe.create() && probe.makeCurrent(&surface);
}

} // namespace

void tst_KpCardPreview::glCards()
{
    if (!hasOpenGL())
        QSKIP("No OpenGL context on this platform.");
    KpOpenGLWidget gl;
    gl.resize(600, 400);
    gl.show();
    // The widget gets its own context only when it is shown, so the general probe above is not
    // enough and the context is checked again here.
    if (!QTest::qWaitForWindowExposed(&gl) || !gl.context() || !gl.context()->isValid())
        QSKIP("The GL widget gets no context on this platform.");
    const QImage face = stripes(200, 100, {Qt::red, Qt::blue});
    gl.setImages({face, face}, {face, face});
    QCOMPARE(gl.cardCount(), 2);
    // A shorter list replaces the cards instead of adding to them, so the count falls from 2 to 1.
    gl.setImages({face}, {face}); // the old cards are freed
    QCOMPARE(gl.cardCount(), 1);
    QVERIFY(!gl.grabFramebuffer().isNull());
}

// The product is set before the view is first shown: the cards are drawn at that first show,
// into the centred square (the strips beside it stay clear).
void tst_KpCardPreview::cardsDrawnAtFirstShowInASquare()
{
    if (!hasOpenGL())
        QSKIP("No OpenGL context on this platform.");
    KpOpenGLView view;
    view.setComplexProduct(makeCard(2));
    KpOpenGLWidget* gl = view.glWidget();
    // The animation starts with the view. It is stopped and the rotation set to 0 so that the
    // picture is taken at a known angle.
    gl->stopAnimation();
    gl->setRot(0);
    view.resize(900, 500);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view) || !gl->context() || !gl->context()->isValid())
        QSKIP("The GL widget gets no context on this platform.");
    // The strips beside the square are each half of the difference, so more than 50 pixels wide.
    // The samples 10 pixels from the outer edge and 10 pixels from the square then both fall
    // inside the left strip.
    QVERIFY(gl->width() > gl->height() + 100);
    const QImage shot = gl->grabFramebuffer();
    QVERIFY(!shot.isNull());
    const int middle = shot.height() / 2;
    // The first card (a 200 × 200 panel) fills the square: its middle is the white page.
    const auto white = [](const QColor& c) {
        // The limits leave room for small colour differences from drawing, but the pixel must be
        // opaque.
        return c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() > 240;
    };
    QVERIFY(white(shot.pixelColor(shot.width() / 2, middle)));
    // The square begins at half the width minus half the height. In a picture of 800 x 400 that is
    // 200, so this sample at 210 lies on the card and the last one below, at 190, in the clear
    // strip.
    QVERIFY(white(shot.pixelColor(shot.width() / 2 - shot.height() / 2 + 10, middle)));
    // Left of the square nothing is drawn: the clear colour (black, or transparent).
    const auto clear = [](const QColor& c) {
        return c.alpha() == 0 || (c.red() < 16 && c.green() < 16 && c.blue() < 16);
    };
    QVERIFY(clear(shot.pixelColor(10, middle)));
    QVERIFY(clear(shot.pixelColor(shot.width() / 2 - shot.height() / 2 - 10, middle)));
}

QTEST_MAIN(tst_KpCardPreview)
#include "tst_KpCardPreview.moc"
