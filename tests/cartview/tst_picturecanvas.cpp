// The picture-editor canvas: picture operations with one step of undo, the caller's image in
// memory mode, the crop frame's selection rules and the view's zoom and mapping.

#include <QFileInfo>
#include <QGraphicsView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "CartViewSupport.h"
#include "KpBrightnessDialog.h"
#include "KpCanvas.h"
#include "KpImage.h"
#include "KpImageManipulator.h"
#include "KpRubberband.h"

using namespace CartView;

namespace {

// A picture whose pixels all differ, so that every turn and mirror shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(20 + 30 * x, 10 + 40 * y, (x * 7 + y * 13) % 256));
    return image;
}

QImage applied(const QString& operation, const QImage& start)
{
    KpImageManipulator m;
    QImage copy = start;
    QImage* result = nullptr;
    if (operation == QLatin1String("rotateLeft"))
        result = m.turnLeft(&copy);
    else if (operation == QLatin1String("rotateRight"))
        result = m.turnRight(&copy);
    else if (operation == QLatin1String("mirror"))
        result = m.mirror(&copy);
    else if (operation == QLatin1String("invert"))
        result = m.invert(&copy);
    else if (operation == QLatin1String("turnGray"))
        return *m.toGrayscale(&copy);
    QImage out = result ? *result : QImage();
    delete result;
    return out;
}

} // namespace

class TestPictureCanvas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    void cleanup() { KpCanvas::setBrightnessRunner(nullptr); }

    void operationsUndoRedoAndOriginal_data();
    void operationsUndoRedoAndOriginal();
    void cropAndRedEyesActInsideTheFrameOnly();
    void operationsWithoutSelectionWarn();
    void contrastBeforeBrightnessWithOneUndo();
    void cancelledOrNeutralBrightnessChangesNothing();
    void selectionValidity_data();
    void selectionValidity();
    void pointsAreClampedToThePicture_data();
    void pointsAreClampedToThePicture();
    void zoomLimits_data();
    void zoomLimits();
    void zoomInStopsAtTheLimitOfWhatTheViewShows_data();
    void zoomInStopsAtTheLimitOfWhatTheViewShows();
    void storeModeKeepsTheWayBackToTheOriginal();
    void storeModeAsksBeforeOptimisingAgain();
    void narrowPictureIsCentred();
    void viewFitsAndMapsMouseToPicturePixels();
    void turnedPictureIsFittedAnew_data();
    void turnedPictureIsFittedAnew();
    void pictureBackFromATurnIsFittedAnew_data();
    void pictureBackFromATurnIsFittedAnew();
    void zoomKeepsTheCentreOfTheView_data();
    void zoomKeepsTheCentreOfTheView();
};

void TestPictureCanvas::operationsUndoRedoAndOriginal_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* op : {"rotateLeft", "rotateRight", "mirror", "invert", "turnGray"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestPictureCanvas::operationsUndoRedoAndOriginal()
{
    QFETCH(QString, operation);
    const QImage start = pattern(4, 3);
    const QImage expected = applied(operation, start);
    QVERIFY(!expected.isNull());

    KpCanvas canvas(nullptr, "canvas");
    QSignalSpy undoState(&canvas, &KpCanvas::canUndo);
    QImage caller = start;
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    QVERIFY(QMetaObject::invokeMethod(&canvas, operation.toLatin1().constData()));

    // Memory mode: the caller's image holds every result at once.
    QCOMPARE(*canvas.workImage(), expected);
    QCOMPARE(caller, expected);
    QVERIFY(canvas.isEdited());
    QCOMPARE(undoState.last().at(0).toBool(), true);

    canvas.undo();
    QCOMPARE(caller, start);
    QVERIFY(!canvas.hasUndo());
    // One step only: a second undo changes nothing.
    canvas.undo();
    QCOMPARE(caller, start);

    canvas.redo();
    QCOMPARE(caller, expected);
    QVERIFY(!canvas.hasRedo());

    canvas.backToOriginal();
    QCOMPARE(caller, start);
    QCOMPARE(undoState.last().at(0).toBool(), false);

    // The caller's image is never one of the canvas's pictures: editing it from outside
    // changes nothing the canvas keeps.
    canvas.invert();
    caller.fill(Qt::black);
    canvas.undo();
    QCOMPARE(caller, start);
}

void TestPictureCanvas::cropAndRedEyesActInsideTheFrameOnly()
{
    QImage start(20, 10, QImage::Format_RGB32);
    start.fill(qRgb(230, 20, 20));
    QImage caller = start;
    KpCanvas canvas(nullptr, "canvas");
    QSignalSpy rescale(&canvas, &KpCanvas::rescale);
    canvas.workOnImage(&caller);
    canvas.aboutToShow();

    const QRect frame(2, 3, 6, 4);
    canvas.setRubberRect(frame);
    canvas.removeRedEyes();
    int changed = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (caller.pixel(x, y) != start.pixel(x, y)) {
                QVERIFY(frame.contains(x, y));
                ++changed;
            }
        }
    }
    QVERIFY(changed > 4);
    // The frame is hidden after an operation; it is drawn again for the crop.
    QVERIFY(!canvas.rubberband()->isVisible());

    const QImage beforeCrop = caller;
    canvas.setRubberRect(QRect(5, 1, 10, 5));
    canvas.crop();
    QCOMPARE(caller, beforeCrop.copy(QRect(5, 1, 10, 5)));
    QVERIFY(canvas.isCropped());
    QCOMPARE(rescale.size(), 1);
    QCOMPARE(rescale.at(0).at(0).toDouble(), std::sqrt(200.0 / 50.0));
    canvas.undo();
    QCOMPARE(caller, beforeCrop);
}

void TestPictureCanvas::operationsWithoutSelectionWarn()
{
    boxTexts().clear();
    QImage caller = pattern(8, 8);
    const QImage start = caller;
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    canvas.crop();
    canvas.removeRedEyes();
    QCOMPARE(caller, start);
    QCOMPARE(boxTexts().size(), 2);
    QVERIFY(boxTexts().at(0).startsWith(QStringLiteral("No active selection.|")));
    QVERIFY(!canvas.hasUndo());
}

void TestPictureCanvas::contrastBeforeBrightnessWithOneUndo()
{
    QImage caller = pattern(6, 5);
    const QImage start = caller;
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    float bf = 0;
    float cf = 0;
    KpCanvas::setBrightnessRunner([&](KpBrightnessDialog* dialog) {
        dialog->setBrightness(12);
        dialog->setContrast(-8);
        bf = dialog->brightnessFactor();
        cf = dialog->contrastFactor();
        return int(QDialog::Accepted);
    });
    canvas.adjustBrightnessAndContrast();

    KpImageManipulator m;
    const QImage expected =
        m.lighten(m.contrastDecr(start.convertToFormat(QImage::Format_RGB32), cf)
                      .convertToFormat(QImage::Format_RGB32),
                  bf);
    QCOMPARE(caller, expected);
    canvas.undo();
    QCOMPARE(caller, start);
}

void TestPictureCanvas::cancelledOrNeutralBrightnessChangesNothing()
{
    for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        QImage caller = pattern(6, 5);
        const QImage start = caller;
        KpCanvas canvas(nullptr, "canvas");
        canvas.workOnImage(&caller);
        canvas.aboutToShow();
        KpCanvas::setBrightnessRunner([&](KpBrightnessDialog* dialog) {
            // Cancelled with values set, or accepted with both at 0.
            dialog->setBrightness(answer == QDialog::Rejected ? 20 : 0);
            dialog->setContrast(0);
            return answer;
        });
        canvas.adjustBrightnessAndContrast();
        QCOMPARE(caller, start);
        QVERIFY(!canvas.hasUndo());
        QVERIFY(!canvas.isEdited());
    }
}

void TestPictureCanvas::selectionValidity_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("valid");
    QTest::newRow("3x3") << QRect(1, 1, 3, 3) << true << true;
    QTest::newRow("2 wide") << QRect(1, 1, 2, 3) << true << false;
    QTest::newRow("2 high") << QRect(1, 1, 3, 2) << true << false;
    QTest::newRow("drawn backwards") << QRect(5, 5, -3, -3) << true << true;
    QTest::newRow("hidden") << QRect(1, 1, 5, 5) << false << false;
}

void TestPictureCanvas::selectionValidity()
{
    QFETCH(QRect, frame);
    QFETCH(bool, shown);
    QFETCH(bool, valid);
    QImage caller = pattern(10, 10);
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    canvas.setRubberRect(frame);
    if (!shown)
        canvas.rubberband()->hide();
    QCOMPARE(canvas.checkRubberValidForOperation(false), valid);
    QCOMPARE(canvas.rubberBandCenter() == QPoint(-1, -1), !valid);
}

void TestPictureCanvas::pointsAreClampedToThePicture_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("clamped");
    QTest::newRow("inside") << QPoint(5, 7) << QPoint(5, 7);
    QTest::newRow("left above") << QPoint(-4, -1) << QPoint(0, 0);
    QTest::newRow("right below") << QPoint(90, 70) << QPoint(40, 30);
    QTest::newRow("edge") << QPoint(40, 30) << QPoint(40, 30);
}

void TestPictureCanvas::pointsAreClampedToThePicture()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, clamped);
    QImage caller = pattern(40, 30);
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    QCOMPARE(canvas.realRubberPoint(point), clamped);
}

void TestPictureCanvas::zoomLimits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("unbounded");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("applied");
    // The size is that of the zoomed contents the view shows.  4.5 Mpx may be doubled
    // (largest factor 4); 15 Mpx is not enlarged at all (largest factor 1).
    QTest::newRow("4.5 Mpx doubled") << 3000 << 1500 << 4.0 << 2.0 << true << 1.0 << 1.0 << 2.0;
    QTest::newRow("15 Mpx not enlarged") << 5000 << 3000 << 1.0 << 2.0 << true << 1.0 << 1.0 << 1.0;
    QTest::newRow("a 640 x 480 view") << 640 << 480 << 65.0 << 2.0 << true << 0.16 << 0.16 << 2.0;
    // Above 20 Mpx the integer limit is 0: still nothing is enlarged, and nothing shrinks to 0.
    QTest::newRow("25 Mpx never 0") << 5000 << 5000 << 0.0 << 2.0 << true << 1.0 << 1.0 << 1.0;
    QTest::newRow("25 Mpx zoom out") << 5000 << 5000 << 0.0 << 0.5 << false << 1.0 << 0.1 << 0.5;
    // Zoom out stops at the smallest zoom.
    QTest::newRow("smallest zoom") << 400 << 300 << 166.0 << 0.5 << false << 0.6 << 0.5 << 0.5 / 0.6;
    QTest::newRow("picture below the viewport") << 100 << 100 << 2000.0 << 0.5 << false << 1.0 << 1.0 << 1.0;
    // A view below the smallest zoom is not enlarged by zooming out.
    QTest::newRow("zoom out below the smallest zoom") << 400 << 300 << 166.0 << 0.5 << false << 0.4 << 0.5 << 1.0;
}

void TestPictureCanvas::zoomLimits()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, largest);
    QFETCH(double, factor);
    QFETCH(bool, unbounded);
    QFETCH(double, zoom);
    QFETCH(double, smallest);
    QFETCH(double, applied);
    const double m = KpImageCanvasView::maxZoomFactorFor(width, height);
    QCOMPARE(m, largest);
    const double f = KpImageCanvasView::limitedFactor(factor, unbounded, zoom, smallest, m);
    QCOMPARE(f, applied);
    QVERIFY(f > 0.0);
}

void TestPictureCanvas::zoomInStopsAtTheLimitOfWhatTheViewShows_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::newRow("12 Mpx camera picture") << QSize(4000, 3000);
    QTest::newRow("1 Mpx") << QSize(1000, 1000);
    QTest::newRow("small picture") << QSize(60, 40);
}

void TestPictureCanvas::zoomInStopsAtTheLimitOfWhatTheViewShows()
{
    QFETCH(QSize, picture);
    QImage caller(picture, QImage::Format_RGB32);
    caller.fill(qRgb(90, 140, 200));
    KpCanvas canvas(nullptr, "canvas");
    KpImageCanvasView view(&canvas, nullptr, "view");
    connect(&canvas, &KpCanvas::newContent, &view, qOverload<bool>(&KpImageCanvasView::initZoom));
    view.resize(660, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    canvas.workOnImage(&caller);
    canvas.aboutToShow();

    const QSize port = view.viewport()->size();
    const double fit = qMin(double(port.width()) / picture.width(), double(port.height()) / picture.height());
    QCOMPARE(view.zoomFactor(), fit);
    const auto shownPixels = [&] {
        return double(qint64(picture.width() * view.zoomFactor())) * double(qint64(picture.height() * view.zoomFactor()));
    };

    // The first click zooms in from the fit, whatever the picture's own size.
    view.zoomIn();
    QCOMPARE(view.zoomFactor(), 2 * fit);

    double before = view.zoomFactor();
    int doublings = 1;
    for (int click = 2; click <= 30; ++click) {
        const double shown = shownPixels();
        view.zoomIn();
        if (view.zoomFactor() != before) {
            // Doubled only while the view shows at most 10 Mpx (largest factor 2 or more).
            QCOMPARE(view.zoomFactor(), 2 * before);
            QVERIFY2(shown <= 10000000.0, qPrintable(QString::number(shown)));
            ++doublings;
        }
        before = view.zoomFactor();
    }
    // It stopped: the view shows more than 10 Mpx and at most four times that.
    QVERIFY2(shownPixels() > 10000000.0 && shownPixels() <= 40000000.0, qPrintable(QString::number(shownPixels())));
    QVERIFY(doublings < 30);
    view.zoomIn();
    QCOMPARE(view.zoomFactor(), before);

    // No offset wraps: the picture starts at the viewport's left and top edge or is centred
    // inside it, and the centre of the viewport lies on the picture.
    const QTransform world = view.worldTransform();
    QVERIFY(world.dx() >= 0 && world.dx() <= port.width());
    QVERIFY(world.dy() >= 0 && world.dy() <= port.height());
    QCOMPARE(world.m11(), view.zoomFactor());
    const QPoint centre = view.canvasPoint(QPoint(port.width() / 2, port.height() / 2));
    QVERIFY2(QRect(QPoint(0, 0), picture).contains(centre),
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));

    // Zooming out again goes back to the fit.
    for (int i = 0; i < 40; ++i)
        view.zoomOut();
    QCOMPARE(view.zoomFactor(), qMin(fit, 1.0));
}

void TestPictureCanvas::storeModeKeepsTheWayBackToTheOriginal()
{
    const QFileInfo file(picturePath(QStringLiteral("canvas-store.jpg"), 40, 30));
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture);
    KpCanvas canvas(nullptr, "canvas");
    QSignalSpy original(&canvas, &KpCanvas::canBackToOriginal);
    QSignalSpy undo(&canvas, &KpCanvas::canUndo);
    canvas.workOnImage(picture);
    canvas.aboutToShow();
    QCOMPARE(original.last().at(0).toBool(), true);
    QCOMPARE(canvas.workImage()->size(), QSize(40, 30));

    // The store picture is the original: every operation leaves the way back open.
    for (const char* operation : {"rotateRight", "turnGray", "mirror", "invert"}) {
        QVERIFY(QMetaObject::invokeMethod(&canvas, operation));
        QCOMPARE(original.last().at(0).toBool(), true);
        QCOMPARE(undo.last().at(0).toBool(), true);
    }
    QCOMPARE(canvas.workImage()->size(), QSize(30, 40));

    // Back to original loads the store picture again and closes the way back and undo.
    canvas.backToOriginal();
    QCOMPARE(canvas.workImage()->size(), QSize(40, 30));
    QImage* stored = picture->loadImage(nullptr, nullptr);
    QVERIFY(stored);
    QCOMPARE(*canvas.workImage(), *stored);
    delete stored;
    QCOMPARE(original.last().at(0).toBool(), false);
    QCOMPARE(undo.last().at(0).toBool(), false);

    // The next operation opens it again.
    canvas.rotateLeft();
    QCOMPARE(original.last().at(0).toBool(), true);
    canvas.undo();
    QCOMPARE(original.last().at(0).toBool(), true);
}

void TestPictureCanvas::storeModeAsksBeforeOptimisingAgain()
{
    const QFileInfo file(picturePath(QStringLiteral("canvas-optimised.jpg"), 40, 30));
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture);
    KpCanvas canvas(nullptr, "canvas");
    QSignalSpy original(&canvas, &KpCanvas::canBackToOriginal);
    canvas.workOnImage(picture);
    canvas.aboutToShow();
    picture->setOptimized(true);

    boxTexts().clear();
    answerBoxesWithText(QStringLiteral("Cancel"));
    canvas.optimizeImage();
    QCOMPARE(boxTexts().size(), 1);
    QCOMPARE(boxTexts().first(), QStringLiteral("Already optimized.|Optimizing again will not improve picture "
                                                "quality. Optimize anyway ?"));
    QVERIFY(!canvas.hasUndo());
    QVERIFY(!canvas.isEdited());

    answerBoxesWithText(QStringLiteral("Optimize again"));
    canvas.optimizeImage();
    QCOMPARE(boxTexts().size(), 2);
    QVERIFY(canvas.hasUndo());
    QVERIFY(canvas.isEdited());
    QCOMPARE(original.last().at(0).toBool(), true);
    answerBoxes(QMessageBox::Ok);
}

void TestPictureCanvas::narrowPictureIsCentred()
{
    // 100 x 50 at zoom 2 in 501 x 400: (501 - 200) / 2 = 150 and (400 - 100) / 2 = 150.
    QTransform m = KpImageCanvasView::worldMatrix(100, 50, 2.0, 501, 400);
    QCOMPARE(m.map(QPointF(0, 0)), QPointF(150, 150));
    QCOMPARE(m.map(QPointF(100, 50)), QPointF(350, 250));
    // Wider than the viewport: no offset across, centred down.
    m = KpImageCanvasView::worldMatrix(400, 50, 2.0, 500, 400);
    QCOMPARE(m.map(QPointF(0, 0)), QPointF(0, 150));
}

void TestPictureCanvas::viewFitsAndMapsMouseToPicturePixels()
{
    QImage caller = pattern(100, 50);
    KpCanvas canvas(nullptr, "canvas");
    KpImageCanvasView view(&canvas, nullptr, "view");
    connect(&canvas, &KpCanvas::newContent, &view, qOverload<bool>(&KpImageCanvasView::initZoom));
    view.resize(420, 320);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    canvas.workOnImage(&caller);
    canvas.aboutToShow();

    const QSize port = view.viewport()->size();
    const double fit = qMin(double(port.width()) / 100, double(port.height()) / 50);
    QCOMPARE(view.zoomFactor(), fit);
    QCOMPARE(view.smallestZoomFactor(), qMin(fit, 1.0));
    QCOMPARE(view.worldTransform(), KpImageCanvasView::worldMatrix(100, 50, fit, port.width(), port.height()));

    // The picture's centre lies where the world matrix puts it, on screen and for the mouse.
    const QPoint centre = view.worldTransform().map(QPointF(50.5, 25.5)).toPoint();
    QCOMPARE(view.canvasPoint(centre), QPoint(50, 25));
    QCOMPARE(view.mapToScene(centre).toPoint(), QPoint(50, 25));

    // A drag with the mouse draws the frame in picture pixels, clamped to the picture.
    const QPoint from = view.worldTransform().map(QPointF(10.5, 10.5)).toPoint();
    const QPoint to = view.worldTransform().map(QPointF(60.5, 40.5)).toPoint();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view.viewport(), to);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    const QRect frame = canvas.rubberRect();
    QVERIFY2(frame.width() > 30 && frame.height() > 20, qPrintable(QStringLiteral("%1 %2").arg(frame.width()).arg(frame.height())));
    QVERIFY(QRect(0, 0, 101, 51).contains(frame));

    // Zooming in doubles; zooming out stops at the smaller of the fit and 1.
    view.zoomIn();
    QCOMPARE(view.zoomFactor(), 2 * fit);
    for (int i = 0; i < 8; ++i)
        view.zoomOut();
    QCOMPARE(view.zoomFactor(), qMin(fit, 1.0));
}

void TestPictureCanvas::turnedPictureIsFittedAnew_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("rotate clockwise") << QStringLiteral("rotateRight");
    QTest::newRow("rotate counter-clockwise") << QStringLiteral("rotateLeft");
}

// A landscape store picture turned upright: the view fits the upright picture, and zooming
// out ends where the whole picture shows.
void TestPictureCanvas::turnedPictureIsFittedAnew()
{
    QFETCH(QString, operation);
    const QFileInfo file(picturePath(QStringLiteral("canvas-turn.jpg"), 1200, 800));
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture);
    KpCanvas canvas(nullptr, "canvas");
    KpImageCanvasView view(&canvas, nullptr, "view");
    connect(&canvas, &KpCanvas::newContent, &view, qOverload<bool>(&KpImageCanvasView::initZoom));
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    canvas.workOnImage(picture);
    canvas.aboutToShow();
    const QSize port = view.viewport()->size();
    QCOMPARE(view.zoomFactor(), qMin(port.width() / 1200.0, port.height() / 800.0));

    QVERIFY(QMetaObject::invokeMethod(&canvas, operation.toLatin1().constData()));
    QCOMPARE(canvas.workImage()->size(), QSize(800, 1200));
    const double upright = qMin(port.width() / 800.0, port.height() / 1200.0);
    QCOMPARE(view.zoomFactor(), upright);
    view.zoomIn();
    for (int i = 0; i < 6; ++i)
        view.zoomOut();
    QCOMPARE(view.zoomFactor(), upright);
    QVERIFY(800 * view.zoomFactor() <= port.width() && 1200 * view.zoomFactor() <= port.height());
}

void TestPictureCanvas::pictureBackFromATurnIsFittedAnew_data()
{
    QTest::addColumn<QString>("turn");
    QTest::addColumn<QString>("back");
    QTest::newRow("clockwise, back to original") << QStringLiteral("rotateRight") << QStringLiteral("backToOriginal");
    QTest::newRow("counter-clockwise, back to original") << QStringLiteral("rotateLeft") << QStringLiteral("backToOriginal");
    QTest::newRow("clockwise, undone") << QStringLiteral("rotateRight") << QStringLiteral("undo");
}

// A turned picture brought back to its own shape is shown whole and as large as it fits, as
// when work on it began; zooming out then does not enlarge it.
void TestPictureCanvas::pictureBackFromATurnIsFittedAnew()
{
    QFETCH(QString, turn);
    QFETCH(QString, back);
    const QFileInfo file(picturePath(QStringLiteral("canvas-back.jpg"), 1200, 800));
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture);
    KpCanvas canvas(nullptr, "canvas");
    KpImageCanvasView view(&canvas, nullptr, "view");
    connect(&canvas, &KpCanvas::newContent, &view, qOverload<bool>(&KpImageCanvasView::initZoom));
    view.resize(700, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    canvas.workOnImage(picture);
    canvas.aboutToShow();
    const QSize port = view.viewport()->size();
    const double fitted = qMin(port.width() / 1200.0, port.height() / 800.0);
    QCOMPARE(view.zoomFactor(), fitted);

    QVERIFY(QMetaObject::invokeMethod(&canvas, turn.toLatin1().constData()));
    QCOMPARE(view.zoomFactor(), qMin(port.width() / 800.0, port.height() / 1200.0));
    QVERIFY(QMetaObject::invokeMethod(&canvas, back.toLatin1().constData()));
    QCOMPARE(canvas.workImage()->size(), QSize(1200, 800));
    QCOMPARE(view.zoomFactor(), fitted);
    view.zoomOut();
    QVERIFY(view.zoomFactor() <= fitted);
    view.zoomIn();
    const double larger = view.zoomFactor();
    QVERIFY(larger > fitted);
    view.zoomOut();
    QVERIFY(view.zoomFactor() < larger);
}

void TestPictureCanvas::zoomKeepsTheCentreOfTheView_data()
{
    QTest::addColumn<bool>("in");
    QTest::newRow("zoom in") << true;
    QTest::newRow("zoom out") << false;
}

// Scrolled to a spot of a large picture, zooming in or out keeps that spot in the middle.
void TestPictureCanvas::zoomKeepsTheCentreOfTheView()
{
    QFETCH(bool, in);
    QImage caller(2400, 1600, QImage::Format_RGB32);
    caller.fill(qRgb(90, 140, 200));
    KpCanvas canvas(nullptr, "canvas");
    KpImageCanvasView view(&canvas, nullptr, "view");
    connect(&canvas, &KpCanvas::newContent, &view, qOverload<bool>(&KpImageCanvasView::initZoom));
    view.resize(420, 320);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    canvas.workOnImage(&caller);
    canvas.aboutToShow();
    view.zoomIn();
    view.zoomIn();
    view.zoomIn();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() * 2 / 3);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 3);
    const QPoint middle = view.viewport()->rect().center();
    const QPointF before = view.mapToScene(middle);
    const double zoom = view.zoomFactor();
    if (in)
        view.zoomIn();
    else
        view.zoomOut();
    QCOMPARE(view.zoomFactor(), in ? 2 * zoom : zoom / 2);
    const QPointF after = view.mapToScene(middle);
    // Within two screen pixels (at the smaller of the two zooms) of where it was.
    const double pixel = 2.0 / qMin(zoom, view.zoomFactor());
    QVERIFY2(qAbs(after.x() - before.x()) <= pixel && qAbs(after.y() - before.y()) <= pixel,
             qPrintable(QStringLiteral("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
}

QTEST_MAIN(TestPictureCanvas)
#include "tst_picturecanvas.moc"
