// One move step of an item repaints only its old and its new place in the view; selection
// frames reaching out of the scene rectangle are repainted also when the scene updates as a
// whole (an item taken out of it).

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpTestRectItem.h"

#include <QtGui/QPaintEvent>
#include <QtTest/QTest>

using namespace fun_040904;

namespace {

// Shows the scene in a view and lets the first paints through.
bool showSettled(KpGView& view, KpGScene& scene)
{
    view.setKpgscene(&scene);
    return KpEditorTestSupport::showSettled(view, QSize(820, 620));
}

} // namespace

class tst_KpGSceneRepaint : public QObject
{
    Q_OBJECT

private slots:
    void moveRepaintsOldAndNewPlace_data();
    void moveRepaintsOldAndNewPlace();
    void framesOutsideTheScene_data();
    void framesOutsideTheScene();
};

void tst_KpGSceneRepaint::moveRepaintsOldAndNewPlace_data()
{
    QTest::addColumn<int>("others");
    QTest::addColumn<bool>("selected");
    QTest::newRow("alone") << 0 << false;
    QTest::newRow("among 50, selected") << 50 << true;
}

void tst_KpGSceneRepaint::moveRepaintsOldAndNewPlace()
{
    QFETCH(int, others);
    QFETCH(bool, selected);
    KpEditorHost env;
    KpComplexProduct product(QDir(env.tree.newContainer(QStringLiteral("repaint"))),
                             QStringLiteral("5001"));
    KpGScene scene(product, nullptr, QRectF(0, 0, 800, 600));
    for (int i = 0; i < others; ++i) {
        auto* item = new KpTestRectItem(QRectF(0, 0, 20, 14));
        item->toGI()->setPos(10 + (i % 10) * 30, 10 + (i / 10) * 20);
        scene.addItem(item->toGI());
    }
    auto* moving = new KpTestRectItem(QRectF(0, 0, 40, 30));
    moving->toGI()->setPos(500, 300);
    scene.addItem(moving->toGI());
    moving->toGI()->setSelected(selected);

    KpGView view;
    QVERIFY(showSettled(view, scene));

    KpPaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);
    const QRect before = view.mapFromScene(moving->toGI()->sceneBoundingRect()).boundingRect();
    moving->toGI()->setPos(520, 310);
    const QRect after = view.mapFromScene(moving->toGI()->sceneBoundingRect()).boundingRect();
    for (int i = 0; i < 5 && recorder.paints == 0; ++i)
        QCoreApplication::processEvents();
    view.viewport()->removeEventFilter(&recorder);

    QVERIFY(recorder.paints > 0);
    // Qt widens each exposed rectangle by a few pixels for antialiasing.
    const QRegion allowed = QRegion(before.adjusted(-4, -4, 4, 4)) + after.adjusted(-4, -4, 4, 4);
    QVERIFY2((recorder.painted - allowed).isEmpty(),
             qPrintable(QString("painted %1 rectangles, bounding %2,%3 %4x%5")
                            .arg(recorder.painted.rectCount())
                            .arg(recorder.painted.boundingRect().x())
                            .arg(recorder.painted.boundingRect().y())
                            .arg(recorder.painted.boundingRect().width())
                            .arg(recorder.painted.boundingRect().height())));
    QVERIFY(recorder.painted.contains(before.center()));
    QVERIFY(recorder.painted.contains(after.center()));
}

void tst_KpGSceneRepaint::framesOutsideTheScene_data()
{
    QTest::addColumn<bool>("removeFramed");
    QTest::newRow("frame of the removed item goes") << true;
    QTest::newRow("frame selected beside a removal comes") << false;
}

void tst_KpGSceneRepaint::framesOutsideTheScene()
{
    QFETCH(bool, removeFramed);
    KpEditorHost env;
    KpComplexProduct product(QDir(env.tree.newContainer(QStringLiteral("frames"))),
                             QStringLiteral("5001"));
    KpGScene scene(product, nullptr, QRectF(0, 0, 400, 300));
    // Overhanging the scene's right edge, as a picture dropped over the page group's edge.
    auto* framed = new KpTestRectItem(QRectF(0, 0, 100, 60));
    framed->toGI()->setPos(350, 100);
    scene.addItem(framed->toGI());
    auto* other = new KpTestRectItem(QRectF(0, 0, 40, 30));
    other->toGI()->setPos(50, 50);
    scene.addItem(other->toGI());
    framed->toGI()->setSelected(removeFramed);

    KpGView view;
    QVERIFY(showSettled(view, scene));
    // A point of the frame's top edge outside the scene rectangle, inside the viewport.
    const QPoint outside = view.mapFromScene(QPointF(430, 100));
    QVERIFY(view.viewport()->rect().contains(outside));
    QVERIFY(!view.mapFromScene(scene.sceneRect()).boundingRect().contains(outside));

    KpPaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);
    if (removeFramed) {
        scene.removeItem(framed->toGI());
    } else {
        scene.removeItem(other->toGI());
        framed->toGI()->setSelected(true);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    view.viewport()->removeEventFilter(&recorder);
    QVERIFY(recorder.paints > 0);
    QVERIFY(recorder.painted.contains(outside));
    delete (removeFramed ? framed : other);
}

QTEST_MAIN(tst_KpGSceneRepaint)
#include "tst_KpGSceneRepaint.moc"
