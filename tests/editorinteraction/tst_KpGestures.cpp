// Direct manipulation of layout items: moving with magnets, resizing, rotating, quarter turns,
// release and arrow keys as undo steps, and the handle squares.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpGIText.h"
#include "KpGITextBox.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <cmath>
#include <functional>

using namespace fun_040904;

namespace {

// A rectangle that snaps to the printed area too.
class PrintSnappingItem : public KpTestRectItem
{
public:
    using KpTestRectItem::KpTestRectItem;
    bool attendPrintRectForMagnets() const override { return true; }
};

void mouse(KpGIBase* item, QEvent::Type type, const QPointF& scenePoint,
           const QPointF& lastScenePoint = QPointF(), Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsItem* gi = item->toGI();
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(scenePoint);
    event.setPos(gi->mapFromScene(scenePoint));
    event.setLastScenePos(lastScenePoint);
    event.setLastPos(gi->mapFromScene(lastScenePoint));
    event.setButton(button);
    event.setButtons(button);
    if (type == QEvent::GraphicsSceneMousePress)
        item->setStateMousePress(&event);
    else if (type == QEvent::GraphicsSceneMouseMove)
        item->useStateMouseMove(&event);
    else {
        item->appendCommandMouseRelease(&event);
        item->mouseReleaseEvent(&event);
    }
}

// Drags the item by the body from its top-left corner plus (1, 1) by delta.
void drag(KpGIBase* item, const QPointF& delta, bool release = false)
{
    const QPointF start = item->toGI()->mapToScene(QPointF(1, 1));
    mouse(item, QEvent::GraphicsSceneMousePress, start);
    mouse(item, QEvent::GraphicsSceneMouseMove, start + delta, start);
    if (release)
        mouse(item, QEvent::GraphicsSceneMouseRelease, start + delta, start + delta);
}

bool orthonormal(const QTransform& t)
{
    return qAbs(t.m11() * t.m11() + t.m12() * t.m12() - 1) < 1e-9
           && qAbs(t.m11() * t.m21() + t.m12() * t.m22()) < 1e-9;
}

} // namespace

class tst_KpGestures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void itemMagnets_data();
    void itemMagnets();
    void printBandMagnets_data();
    void printBandMagnets();
    void turnedItemFollowsTheMouse();
    void quarterTurns();
    void quarterTurnsKeepTheMirroring_data();
    void quarterTurnsKeepTheMirroring();
    void smallRotationsStayOrthonormal();
    void uniformResizeKeepsTheAnchor();
    void releaseIsOneStepOrNone();
    void heldArrowKeyIsOneStep();
    void keyMoveEndsInOneStepWhateverKeysComeBetween_data();
    void keyMoveEndsInOneStepWhateverKeysComeBetween();
    void handles();
    void overlappingHandlesOfSelectedItems_data();
    void overlappingHandlesOfSelectedItems();
    void selectedHandleTakesThePress_data();
    void selectedHandleTakesThePress();
    void boxesHoldUnselectedPictures();
    void pictureSelectionRepaintsAllOfIt();

private:
    KpGIPageGroup* myGroup = nullptr;
    std::unique_ptr<KpEditorHost> myEnv;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpGestures::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"inletbordercm", "30"}, {"inletturnovercm", "150"}};
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpEditorTestSupport::boxTexts().clear();
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("gestures.cpr")), "5001");
    myGroup = new KpGIPageGroup(*myProduct, QRectF(0, 0, 200, 100),
                                {KpPage(QRectF(0, 0, 100, 100), KpPage::inlet_left),
                                 KpPage(QRectF(100, 0, 100, 100), KpPage::inlet_right)},
                                2);
    myProduct->addPageGroup(myGroup, 0);
}

void tst_KpGestures::cleanup()
{
    delete myProduct;
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

void tst_KpGestures::itemMagnets_data()
{
    // The other item is at (60, 40) 20x20; the moved one (10x10) starts at (10, 10).
    // d = 0.0075 * sqrt(200 * 100) = 1.06.
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("xLine"); // -1: none
    QTest::addColumn<double>("yLine");
    QTest::newRow("left edges") << QPointF(50.6, 0) << QPointF(60, 10) << 60.0 << -1.0;
    QTest::newRow("just out of range") << QPointF(51.07, 0) << QPointF(61.07, 10) << -1.0
                                       << -1.0;
    QTest::newRow("right edges") << QPointF(60.5, 0) << QPointF(70, 10) << 80.0 << -1.0;
    QTest::newRow("top edges, then bottom edges")
        << QPointF(0, 30.8) << QPointF(10, 40) << -1.0 << 40.0;
    QTest::newRow("vertical centres") << QPointF(0, 34.7) << QPointF(10, 45) << -1.0 << 50.0;
    // Horizontal centre of the left page's print rectangle (3..97): 50.
    QTest::newRow("page centre") << QPointF(35.4, 0) << QPointF(45, 10) << 50.0 << -1.0;
}

void tst_KpGestures::itemMagnets()
{
    QFETCH(QPointF, delta);
    QFETCH(QPointF, expected);
    QFETCH(double, xLine);
    QFETCH(double, yLine);

    new KpTestRectItem(QRectF(60, 40, 20, 20), myGroup);
    auto* moving = new KpTestRectItem(QRectF(10, 10, 10, 10), myGroup);
    KpGScene* scene = myGroup->kpgscene();
    drag(moving, delta);
    QVERIFY2(QLineF(moving->toGI()->pos(), expected).length() < 1e-9,
             qPrintable(QString("at %1,%2").arg(moving->toGI()->pos().x()).arg(moving->toGI()->pos().y())));
    QCOMPARE(scene->xMatchingLine().isNull(), xLine < 0);
    QCOMPARE(scene->yMatchingLine().isNull(), yLine < 0);
    if (xLine >= 0)
        QCOMPARE(scene->xMatchingLine().x1(), xLine);
    if (yLine >= 0)
        QCOMPARE(scene->yMatchingLine().y1(), yLine);
    // The release clears both lines.
    mouse(moving, QEvent::GraphicsSceneMouseRelease, QPointF(), QPointF());
    QVERIFY(scene->xMatchingLine().isNull() && scene->yMatchingLine().isNull());
}

void tst_KpGestures::printBandMagnets_data()
{
    // Print rectangles: inner 3..197, outer -18..218 with the turnover; midway -7.5..207.5.
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("expected");
    QTest::newRow("inner side of the midway line") << -5.0 << 3.0;
    QTest::newRow("outer side") << -10.0 << -18.0;
    QTest::newRow("right edge, outer side") << 185.0 << 195.0; // right edge 215 -> 218
    QTest::newRow("right edge, inner side") << 175.0 << 174.0; // right edge 198 -> 197
}

void tst_KpGestures::printBandMagnets()
{
    QFETCH(double, left);
    QFETCH(double, expected);
    auto* moving = new PrintSnappingItem(QRectF(40, 40, 23, 10), myGroup);
    drag(moving, QPointF(left - 40, 0));
    QCOMPARE(moving->toGI()->pos().x(), expected);
    QVERIFY(myGroup->kpgscene()->xMatchingLine().isNull());
}

void tst_KpGestures::turnedItemFollowsTheMouse()
{
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    // Snapping only for children of the page group: this one is not, so the pure move shows.
    item->toGI()->setParentItem(nullptr);
    myGroup->kpgscene()->addItem(item->toGI());
    item->toGI()->setTransform(QTransform().rotate(30).scale(2, 1.5));
    const QPointF startPosition = item->toGI()->pos();
    const QPointF press = item->toGI()->mapToScene(QPointF(5, 5));
    mouse(item, QEvent::GraphicsSceneMousePress, press);
    QPointF last = press;
    for (int i = 1; i <= 50; ++i) {
        const QPointF now = press + QPointF(0.37 * i, -0.21 * i);
        mouse(item, QEvent::GraphicsSceneMouseMove, now, last);
        last = now;
    }
    const QPointF moved = item->toGI()->pos() - startPosition;
    QVERIFY(QLineF(moved, QPointF(0.37 * 50, -0.21 * 50)).length() < 1e-9);
}

void tst_KpGestures::quarterTurns()
{
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    item->toGI()->setTransform(QTransform::fromScale(2, 2));
    QGraphicsItem* gi = item->toGI();
    const QPointF centre = gi->mapToParent(gi->boundingRect().center());
    item->turn(true);
    QTransform m = item->matrixGI();
    QVERIFY(qAbs(m.m11()) < 1e-12);
    QCOMPARE(m.m12(), 2.0);
    QVERIFY(QLineF(gi->mapToParent(gi->boundingRect().center()), centre).length() < 1e-9);
    for (int i = 0; i < 3; ++i)
        item->turn(true);
    m = item->matrixGI();
    QVERIFY(qAbs(m.m11() - 2) < 1e-12 && qAbs(m.m12()) < 1e-12 && qAbs(m.m21()) < 1e-12);
    QCOMPARE(myProduct->undoStack()->count(), 4);
    myProduct->undoStack()->undo();
    QVERIFY(qAbs(item->matrixGI().m11()) < 1e-12);

    // A tilted item goes to the next axis; counter-clockwise the other way.
    gi->setTransform(QTransform().rotate(10));
    item->turn(false);
    QVERIFY(qAbs(item->matrixGI().m11() - 1) < 1e-12);
    // A mirrored matrix gives finite values.
    gi->setTransform(QTransform(-1, 0, 0, 1, 0, 0));
    item->turn(true);
    m = item->matrixGI();
    QVERIFY(std::isfinite(m.m11()) && std::isfinite(m.m12()));
    QCOMPARE(qAbs(m.m11()) + qAbs(m.m12()), 1.0);
}

void tst_KpGestures::quarterTurnsKeepTheMirroring_data()
{
    QTest::addColumn<QTransform>("start");
    QTest::addColumn<bool>("clockwise");
    QTest::addColumn<QTransform>("expected");
    // Mirrored left to right: its x axis points left; a clockwise turn points it up, the
    // y axis keeps pointing the other way round (determinant -1).
    QTest::newRow("mirrored, clockwise")
        << QTransform(-1, 0, 0, 1, 0, 0) << true << QTransform(0, -1, -1, 0, 0, 0);
    QTest::newRow("mirrored, counter-clockwise")
        << QTransform(-1, 0, 0, 1, 0, 0) << false << QTransform(0, 1, 1, 0, 0, 0);
    // Mirrored top to bottom, twice as large.
    QTest::newRow("upside down, 2x, clockwise")
        << QTransform(2, 0, 0, -2, 0, 0) << true << QTransform(0, 2, 2, 0, 0, 0);
}

void tst_KpGestures::quarterTurnsKeepTheMirroring()
{
    QFETCH(QTransform, start);
    QFETCH(bool, clockwise);
    QFETCH(QTransform, expected);
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    QGraphicsItem* gi = item->toGI();
    gi->setTransform(start);
    const QPointF centre = gi->mapToParent(gi->boundingRect().center());
    item->turn(clockwise);
    const QTransform m = item->matrixGI();
    const auto same = [](const QTransform& a, const QTransform& b) {
        return qAbs(a.m11() - b.m11()) < 1e-12 && qAbs(a.m12() - b.m12()) < 1e-12 &&
               qAbs(a.m21() - b.m21()) < 1e-12 && qAbs(a.m22() - b.m22()) < 1e-12;
    };
    QVERIFY2(same(m, expected), qPrintable(QString("%1 %2 %3 %4")
                                               .arg(m.m11()).arg(m.m12()).arg(m.m21())
                                               .arg(m.m22())));
    QVERIFY(m.determinant() < 0);
    QVERIFY(QLineF(gi->mapToParent(gi->boundingRect().center()), centre).length() < 1e-9);
    // Four turns the same way bring the mirrored item back as it was.
    for (int i = 0; i < 3; ++i)
        item->turn(clockwise);
    QVERIFY(same(item->matrixGI(), start));
}

void tst_KpGestures::smallRotationsStayOrthonormal()
{
    auto* item = new KpTestRectItem(QRectF(40, 40, 20, 20), myGroup);
    item->toGI()->setSelected(true);
    QGraphicsItem* gi = item->toGI();
    const QPointF centre = gi->mapToScene(item->selectionRect().center());
    // Grab the rotation handle (top centre, outside the rectangle).
    const QPointF handle = gi->mapToScene(item->cornerRect(KpGIBase::rotateState).center());
    mouse(item, QEvent::GraphicsSceneMousePress, handle);
    QCOMPARE(item->selectState(), int(KpGIBase::rotateState));
    const double radius = QLineF(centre, handle).length();
    QPointF last = handle;
    for (int i = 1; i <= 1000; ++i) {
        const double a = -M_PI / 2 + i * 0.002;
        const QPointF now = centre + radius * QPointF(std::cos(a), std::sin(a));
        mouse(item, QEvent::GraphicsSceneMouseMove, now, last);
        last = now;
    }
    const QTransform m = item->matrixGI();
    QVERIFY(orthonormal(m));
    QVERIFY(qAbs(std::atan2(m.m12(), m.m11()) - 2.0) < 1e-6);
    QVERIFY(QLineF(gi->mapToScene(item->selectionRect().center()), centre).length() < 1e-6);
    // A horizontal start vector rotates too.
    const QPointF c = item->selectionRect().center();
    mouse(item, QEvent::GraphicsSceneMouseMove, gi->mapToScene(c + QPointF(15, 15)),
          gi->mapToScene(c + QPointF(15, 0)));
    QVERIFY(qAbs(std::atan2(item->matrixGI().m12(), item->matrixGI().m11()) - (2.0 + M_PI / 4))
            < 1e-6);
}

void tst_KpGestures::uniformResizeKeepsTheAnchor()
{
    auto* item = new KpTestRectItem(QRectF(40, 40, 20, 10), myGroup);
    item->toGI()->setSelected(true);
    QGraphicsItem* gi = item->toGI();
    const QPointF anchor = gi->mapToScene(item->selectionRect().topLeft());
    const QPointF corner = gi->mapToScene(item->selectionRect().bottomRight());
    mouse(item, QEvent::GraphicsSceneMousePress, gi->mapToScene(item->cornerRect(KpGIBase::bottomRight).center()));
    QCOMPARE(item->selectState(), int(KpGIBase::bottomRight));
    mouse(item, QEvent::GraphicsSceneMouseMove, anchor + 1.5 * (corner - anchor), corner);
    QVERIFY(QLineF(gi->mapToScene(item->selectionRect().topLeft()), anchor).length() < 1e-9);
    QCOMPARE(item->matrixGI().m11(), 1.5);
    QCOMPARE(item->matrixGI().m22(), 1.5);
}

void tst_KpGestures::releaseIsOneStepOrNone()
{
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    QUndoStack* stack = myProduct->undoStack();
    drag(item, QPointF(7, 3), true);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("Move"));
    QCOMPARE(item->toGI()->pos(), QPointF(37, 33));
    stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(30, 30));
    stack->redo();

    // Out of the printed area, refused by the user: back to the place of the press.
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    drag(item, QPointF(0, 80), true);
    QCOMPARE(item->toGI()->pos(), QPointF(37, 33));
    QCOMPARE(stack->count(), 1);
    // A press and release in place pushes nothing.
    drag(item, QPointF(0, 0), true);
    QCOMPARE(stack->count(), 1);
    // A fixed item does not move.
    item->setFixedOnPage(KpPage::inlet_left);
    drag(item, QPointF(5, 5), true);
    QCOMPARE(item->toGI()->pos(), QPointF(37, 33));
}

void tst_KpGestures::heldArrowKeyIsOneStep()
{
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    QUndoStack* stack = myProduct->undoStack();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    item->startMovementKeyboard(&press);
    for (int i = 0; i < 3; ++i) {
        item->endMovementKeyboard(&repeatRelease);
        item->startMovementKeyboard(&repeat);
    }
    item->endMovementKeyboard(&release);
    QCOMPARE(item->toGI()->pos(), QPointF(34, 30));
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(30, 30));

    // Up with a modifier, and other keys move nothing; the next release ends the move.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    item->startMovementKeyboard(&up);
    QCOMPARE(item->toGI()->pos(), QPointF(30, 29));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    item->startMovementKeyboard(&other);
    QCOMPARE(item->toGI()->pos(), QPointF(30, 29));
    QKeyEvent otherRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    item->endMovementKeyboard(&otherRelease);
    QVERIFY(!item->keyboardMoving());
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->index(), 1);

    item->setFixedOnPage(KpPage::inlet_left);
    item->startMovementKeyboard(&press);
    item->endMovementKeyboard(&release);
    QCOMPARE(item->toGI()->pos(), QPointF(30, 29));
}

void tst_KpGestures::keyMoveEndsInOneStepWhateverKeysComeBetween_data()
{
    QTest::addColumn<int>("between");
    QTest::addColumn<bool>("releasedBeforeTheArrow");
    QTest::newRow("Shift held over the release") << int(Qt::Key_Shift) << false;
    QTest::newRow("Shift released first") << int(Qt::Key_Shift) << true;
    QTest::newRow("another arrow") << int(Qt::Key_Down) << false;
}

// Right pressed, another key pressed in between, keys released: the item's move is on the
// undo stack (the product is changed), and undo takes all of it back.
void tst_KpGestures::keyMoveEndsInOneStepWhateverKeysComeBetween()
{
    QFETCH(int, between);
    QFETCH(bool, releasedBeforeTheArrow);
    auto* item = new KpTestRectItem(QRectF(30, 30, 20, 10), myGroup);
    QUndoStack* stack = myProduct->undoStack();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent rightRepeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent rightRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, between, Qt::NoModifier);
    QKeyEvent otherRelease(QEvent::KeyRelease, between, Qt::NoModifier);

    item->startMovementKeyboard(&right);
    item->startMovementKeyboard(&other);
    if (releasedBeforeTheArrow) {
        item->endMovementKeyboard(&otherRelease);
        item->startMovementKeyboard(&rightRepeat); // Right still held
        item->endMovementKeyboard(&rightRelease);
    } else {
        item->endMovementKeyboard(&rightRelease);
        item->endMovementKeyboard(&otherRelease);
    }
    const QPointF moved = item->toGI()->pos();
    QVERIFY(moved != QPointF(30, 30));
    QVERIFY(!item->keyboardMoving());
    QVERIFY(stack->count() >= 1);
    QVERIFY(!stack->isClean());
    while (stack->canUndo())
        stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(30, 30));
    while (stack->canRedo())
        stack->redo();
    QCOMPARE(item->toGI()->pos(), moved);
}

void tst_KpGestures::handles()
{
    auto* item = new KpTestRectItem(QRectF(40, 40, 20, 10), myGroup);
    item->setViewScale(3.0); // handles of 5 scene units
    QVERIFY(item->cornerRectPath().isEmpty()); // not selected
    item->toGI()->setSelected(true);
    QCOMPARE(item->cornerRect(KpGIBase::topLeft), QRectF(-5, -5, 5, 5));
    QCOMPARE(item->cornerRect(KpGIBase::bottomRight), QRectF(20, 10, 5, 5));
    QCOMPARE(item->cornerRect(KpGIBase::rotateState), QRectF(7.5, -5, 5, 5));
    QVERIFY(item->containsGI(QPointF(22, 12)));
    QVERIFY(!item->containsGI(QPointF(30, 30)));

    // Right-clicking a handle starts no resize.
    QGraphicsItem* gi = item->toGI();
    mouse(item, QEvent::GraphicsSceneMousePress, gi->mapToScene(QPointF(22, 12)), QPointF(),
          Qt::RightButton);
    QCOMPARE(item->selectState(), int(KpGIBase::moveState));

    // A fixed item has no handles.
    item->setFixedOnPage(KpPage::inlet_left);
    QVERIFY(item->cornerRectPath().isEmpty());
    QVERIFY(!item->containsGI(QPointF(22, 12)));
}


void tst_KpGestures::overlappingHandlesOfSelectedItems_data()
{
    QTest::addColumn<bool>("upperMadeFirst");
    QTest::addColumn<bool>("upperSelectedFirst");
    for (bool made : {true, false})
        for (bool selected : {true, false})
            QTest::addRow("upper item made %s, selected %s", made ? "first" : "second",
                          selected ? "first" : "second")
                << made << selected;
}

// Two selected items side by side whose corner handles overlap: the handle of the item stacked
// above is drawn over the other one and takes the press, whatever the order in which the items
// were made or selected.
void tst_KpGestures::overlappingHandlesOfSelectedItems()
{
    QFETCH(bool, upperMadeFirst);
    QFETCH(bool, upperSelectedFirst);
    auto* scene = qobject_cast<KpGScene*>(myGroup->scene());
    QVERIFY(scene);
    auto* first = new KpGIColor(QRectF(0, 0, 20, 10), Qt::red, false, {KpPage::inlet_left});
    auto* second = new KpGIColor(QRectF(0, 0, 20, 10), Qt::blue, false, {KpPage::inlet_left});
    first->setParentItem(myGroup);
    second->setParentItem(myGroup);
    KpGIColor* upper = upperMadeFirst ? first : second;
    KpGIColor* lower = upperMadeFirst ? second : first;
    upper->toGI()->setZValue(10);
    lower->toGI()->setZValue(1);
    // The left item's top-right handle and the right item's top-left handle (5 units each)
    // overlap by 3 units.
    lower->toGI()->setPos(40, 40);
    upper->toGI()->setPos(62, 40);
    scene->clearSelection();
    for (KpGIColor* item : upperSelectedFirst ? QList<KpGIColor*>{upper, lower}
                                              : QList<KpGIColor*>{lower, upper})
        item->setSelected(true);
    scene->setViewScale(3.0);
    const QRectF lowerHandle = lower->toGI()->mapRectToScene(lower->cornerRect(KpGIBase::topRight));
    const QRectF upperHandle = upper->toGI()->mapRectToScene(upper->cornerRect(KpGIBase::topLeft));
    QVERIFY(lowerHandle.intersects(upperHandle));
    const QPointF press = lowerHandle.intersected(upperHandle).center();

    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
    event.setScenePos(press);
    event.setLastScenePos(press);
    event.setButtonDownScenePos(Qt::LeftButton, press);
    event.setButton(Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
    QCOMPARE(scene->mouseGrabberItem(), upper->toGI());
    QCOMPARE(upper->selectState(), int(KpGIBase::topLeft));
    QCOMPARE(lower->selectState(), int(KpGIBase::moveState));
    // Its handles are drawn last, over the lower item's.
    QCOMPARE(scene->selectedInStackingOrder().last(), upper->toGI());
    scene->mouseGrabberItem()->ungrabMouse();
}

void tst_KpGestures::selectedHandleTakesThePress_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("handle");
    QTest::addColumn<bool>("touch");
    const QList<QPair<const char*, int>> handles = {{"top-right corner", KpGIBase::topRight},
                                                    {"rotation handle", KpGIBase::rotateState}};
    for (const char* kind : {"image box", "picture in its box", "colour area", "text", "text box"})
        for (const auto& handle : handles)
            for (bool touch : {false, true})
                if (handle.second != KpGIBase::rotateState ||
                    (!touch && qstrcmp(kind, "picture in its box")))
                    QTest::addRow("%s, %s, %s", kind, handle.first, touch ? "touch" : "mouse")
                        << QString::fromLatin1(kind) << handle.second << touch;
}

// The selected item's handle lies over an image box stacked above it (the next page's box over
// a picture that reaches out of its own box), after the view was zoomed out: a press there
// takes the handle, and the drag resizes or turns the selected item while the box stays.
void tst_KpGestures::selectedHandleTakesThePress()
{
    QFETCH(QString, kind);
    QFETCH(int, handle);
    QFETCH(bool, touch);
    auto* scene = qobject_cast<KpGScene*>(myGroup->scene());
    QVERIFY(scene);

    KpGIBase* item = nullptr;
    if (kind == "image box") {
        auto* box = new KpGIImg(myGroup);
        box->setPos(10, 30);
        box->setRect(0, 0, 50, 40);
        item = box;
    } else if (kind == "picture in its box") {
        // A 4:3 picture in a small box, reaching out of it on every side.
        auto* box = new KpGIImg(myGroup);
        box->setPos(20, 40);
        box->setRect(0, 0, 30, 20);
        delete box->changeImgContent(KpGIImgContent::createNewImg(
            KpEditorTestSupport::solidPicture(48, 36, Qt::darkCyan), myProduct->containerDir()));
        KpGIImgContent* picture = box->imgContent();
        QVERIFY(picture);
        picture->setMatrixGI(QTransform(), false);
        picture->setPos(-10, -10);
        item = picture;
    } else if (kind == "colour area") {
        auto* area = new KpGIColor(QRectF(0, 0, 50, 40), Qt::red, false, {KpPage::inlet_left});
        area->setParentItem(myGroup);
        area->setPos(10, 30);
        item = area;
    } else if (kind == "text") {
        auto* text = new KpGIText(myGroup);
        text->setPos(10, 30);
        item = text;
    } else {
        auto* textBox = new KpGITextBox(myGroup);
        textBox->setPos(10, 30);
        item = textBox;
    }
    QGraphicsItem* gi = item->toGI();
    scene->clearSelection();
    gi->setSelected(true);
    QVERIFY(!item->cornerRectPath().isEmpty());
    if (touch)
        scene->setInTouchMode(true);

    // Shown at one zoom, then one notch out: the handles keep their size on screen and so grow
    // in the scene. Each zoom is painted, as the view does.
    QImage canvas(400, 200, QImage::Format_ARGB32);
    const auto paint = [&] {
        QPainter painter(&canvas);
        scene->render(&painter);
    };
    scene->setViewScale(7.5);
    paint();
    scene->items(QPointF(1, 1)); // the scene's index as the view left it
    scene->setViewScale(2.5);
    paint();
    // 15 pixels at that zoom, three times as wide to touch.
    const QRectF square = gi->mapRectToScene(item->cornerRect(handle));
    QVERIFY2(qAbs(square.width() - (touch ? 18.0 : 6.0)) < 1e-6,
             qPrintable(QString::number(square.width())));

    // The handle's far corner, a little inside: where the handle was not before the zoom.
    const QPointF centre = gi->mapToScene(item->selectionRect().center());
    QPointF far = square.topLeft();
    for (const QPointF& corner : {square.topRight(), square.bottomLeft(), square.bottomRight()})
        if (QLineF(centre, corner).length() > QLineF(centre, far).length())
            far = corner;
    const QPointF press = far + (square.center() - far) * 0.2;
    QVERIFY(!gi->mapRectToScene(item->selectionRect()).contains(press));

    // An image box above the item (made later) covers the handle.
    auto* above = new KpGIImg(myGroup);
    above->setPos(square.topLeft() - QPointF(2, 2));
    above->setRect(0, 0, square.width() + 4, square.height() + 4);
    QVERIFY(scene->items(press).indexOf(above) < scene->items(press).indexOf(gi));

    const QTransform matrixBefore = item->matrixGI();
    const QRectF rectBefore = gi->mapRectToScene(item->selectionRect());
    const QPointF aboveBefore = above->pos();
    const auto send = [&](QEvent::Type type, const QPointF& at, const QPointF& last) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(at);
        event.setLastScenePos(last);
        event.setButtonDownScenePos(Qt::LeftButton, press);
        event.setButton(Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                                   : Qt::LeftButton);
        QCoreApplication::sendEvent(scene, &event);
    };
    send(QEvent::GraphicsSceneMousePress, press, press);
    QCOMPARE(scene->mouseGrabberItem(), gi);
    QCOMPARE(item->selectState(), handle);
    QVERIFY(gi->isSelected());
    QVERIFY(!above->isSelected());

    // Dragged outwards and to the right (a text box grows in width only).
    const QPointF to = press + QPointF(4, -3);
    send(QEvent::GraphicsSceneMouseMove, press + QPointF(2, -1.5), press);
    send(QEvent::GraphicsSceneMouseMove, to, press + QPointF(2, -1.5));
    send(QEvent::GraphicsSceneMouseRelease, to, to);
    QCOMPARE(above->pos(), aboveBefore);
    if (handle == KpGIBase::rotateState) {
        QVERIFY(item->matrixGI().m12() != matrixBefore.m12());
    } else {
        const QRectF after = gi->mapRectToScene(item->selectionRect());
        QVERIFY2(after.right() > rectBefore.right() + 1,
                 qPrintable(QString("%1,%2 %3x%4").arg(after.x()).arg(after.y())
                                .arg(after.width()).arg(after.height())));
    }
    QVERIFY2(KpEditorTestSupport::boxTexts().isEmpty(),
             qPrintable(KpEditorTestSupport::boxTexts().join("; ")));
}

// A box whose picture is not selected holds it in its shape all the time, so the view's walk
// passes over pictures away from a repaint: a selected picture shows its hidden parts (the
// flag is off), a drag's start changes no flag and repaints no other box, and the scene's
// lookups at a point (press, touch tap, double click, drop) still find the hidden parts in the
// order Qt gives without the flag.
void tst_KpGestures::boxesHoldUnselectedPictures()
{
    QImage wide(60, 30, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    const auto pictureBox = [&](const QRectF& rect, KpGIImg* box) {
        box->setPos(rect.topLeft());
        box->setRect(QRectF(QPointF(0, 0), rect.size()));
        delete box->changeImgContent(
            KpGIImgContent::createNewImg(wide, myProduct->containerDir()));
        box->fitImgContent(false, false, true);
        return box;
    };
    const auto contained = [](const KpGIImg* box) {
        return bool(box->flags() & QGraphicsItem::ItemContainsChildrenInShape);
    };
    // Counts its paints.
    class CountingBox : public KpGIImg
    {
    public:
        using KpGIImg::KpGIImg;
        void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                   QWidget* widget) override
        {
            ++paints;
            KpGIImg::paint(painter, option, widget);
        }
        int paints = 0;
    };
    KpGIImg* plain = pictureBox(QRectF(20, 20, 20, 20), new KpGIImg(myGroup));
    KpGIImg* chosen = pictureBox(QRectF(120, 20, 20, 20), new KpGIImg(myGroup));
    auto* untouched = static_cast<CountingBox*>(
        pictureBox(QRectF(170, 5, 10, 10), new CountingBox(myGroup)));
    auto* empty = new KpGIImg(myGroup);
    empty->setPos(160, 60);
    auto* item = new KpTestRectItem(QRectF(60, 60, 10, 10), myGroup);
    auto* scene = qobject_cast<KpGScene*>(myGroup->scene());
    QVERIFY(scene);

    // Outside any drag: on with an unselected picture, off with a selected one, none, or
    // another child; a background box keeps the plain walk.
    QVERIFY(contained(plain));
    QVERIFY(contained(untouched));
    QVERIFY(!contained(empty));
    chosen->imgContent()->setSelected(true);
    QVERIFY(!contained(chosen));
    chosen->imgContent()->setSelected(false);
    QVERIFY(contained(chosen));
    chosen->imgContent()->setSelected(true);
    auto* extra = new QGraphicsRectItem(QRectF(0, 0, 2, 2), plain);
    QVERIFY(!contained(plain));
    delete extra;
    QVERIFY(contained(plain));
    KpGIImgContent* taken = plain->changeImgContent(nullptr);
    QVERIFY(!contained(plain));
    QVERIFY(!plain->changeImgContent(taken));
    QVERIFY(contained(plain));
    untouched->setBackground(true);
    QVERIFY(!contained(untouched));
    untouched->setBackground(false);
    QVERIFY(contained(untouched));

    // A drag's start and its steps change no flag and repaint no box away from the item.
    QGraphicsView view(scene);
    QVERIFY(KpEditorTestSupport::showSettled(view, QSize(400, 300)));
    // The items changed before the view showed are repainted with the first change after.
    item->update();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    untouched->paints = 0;
    drag(item, QPointF(5, 0));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QVERIFY(contained(plain));
    QVERIFY(contained(untouched));
    QVERIFY(!contained(chosen));
    QCOMPARE(untouched->paints, 0);
    mouse(item, QEvent::GraphicsSceneMouseRelease, QPointF(66, 61), QPointF(66, 61));
    QVERIFY(contained(plain));
    // The count sees repaints.
    untouched->update();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QVERIFY(untouched->paints > 0);

    // The picture fills the square box and reaches out of it on the left and right.
    const QPointF hidden(17, 30);
    QVERIFY(!plain->mapRectToScene(plain->rect()).contains(hidden));
    QVERIFY(!scene->items(hidden).contains(plain->imgContent()));
    // An item above and one below the hidden part; the lookup keeps Qt's order without the flag.
    auto* above = new KpTestRectItem(QRectF(14, 27, 4, 4), myGroup);
    auto* below = new KpTestRectItem(QRectF(14, 27, 4, 4), myGroup);
    above->setZValue(plain->zValue() + 1);
    below->setZValue(plain->zValue() - 1);
    plain->setFlag(QGraphicsItem::ItemContainsChildrenInShape, false);
    const QList<QGraphicsItem*> plainLookup =
        scene->items(hidden, Qt::IntersectsItemShape, Qt::DescendingOrder);
    plain->setFlag(QGraphicsItem::ItemContainsChildrenInShape, true);
    QVERIFY(plainLookup.contains(plain->imgContent()));
    QVERIFY(plainLookup.indexOf(above) < plainLookup.indexOf(plain->imgContent()));
    QVERIFY(plainLookup.indexOf(plain->imgContent()) < plainLookup.indexOf(below));
    QCOMPARE(scene->itemsAt(hidden), plainLookup);
    delete above;
    QCOMPARE(scene->topSelectedOrTopItem(hidden), plain->imgContent());

    // A drop there goes past the picture (it takes no drops, its box is elsewhere) to the box
    // below, which the platform gave it to: the page group places nothing itself.
    delete below;
    auto* under = new KpGIImg(myGroup);
    under->setPos(12, 26);
    under->setRect(0, 0, 8, 8);
    under->setZValue(plain->zValue() - 1);
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("dropped.jpg"));
    QVERIFY(wide.save(file));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QGraphicsSceneDragDropEvent platform(QEvent::GraphicsSceneDrop);
    platform.setMimeData(&data);
    platform.setScenePos(hidden);
    KpGSceneDragDropEvent drop(&platform);
    const int steps = myProduct->undoStack()->count();
    myGroup->dropEvent(&drop);
    QCOMPARE(myProduct->undoStack()->count(), steps);
    QVERIFY(!under->imgContent());
    delete under;

    // In touch mode a tap on the hidden part selects the picture, as without the flag.
    scene->clearSelection();
    scene->setInTouchMode(true);
    QGraphicsSceneMouseEvent tap(QEvent::GraphicsSceneMousePress);
    tap.setScenePos(hidden);
    tap.setButton(Qt::LeftButton);
    tap.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &tap);
    QVERIFY(plain->imgContent()->isSelected());
    QVERIFY(!contained(plain));
    // Deselected, its faint parts outside the box are repainted away.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    KpPaintRecorder painted;
    view.viewport()->installEventFilter(&painted);
    plain->imgContent()->setSelected(false);
    QVERIFY(contained(plain));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QRect whole = view.mapFromScene(plain->imgContent()->sceneBoundingRect()).boundingRect();
    QCOMPARE(painted.painted.intersected(whole), QRegion(whole));
}

void tst_KpGestures::pictureSelectionRepaintsAllOfIt()
{
    // A small box near the middle of the spread whose picture reaches far out of it: over the
    // other page and out of the page group on the left, well beyond the box's handle margin.
    const QImage wide = KpEditorTestSupport::solidPicture(120, 20, Qt::darkCyan);
    auto* box = new KpGIImg(myGroup);
    box->setPos(40, 40);
    box->setRect(0, 0, 20, 20);
    delete box->changeImgContent(KpGIImgContent::createNewImg(wide, myProduct->containerDir()));
    box->fitImgContent(false, false, true);
    KpGIImgContent* picture = box->imgContent();
    const QRectF pictureArea = picture->sceneBoundingRect();
    QVERIFY(pictureArea.left() < -5 && pictureArea.right() > 105);
    QVERIFY(!box->sceneBoundingRect().contains(pictureArea));

    auto* scene = qobject_cast<KpGScene*>(myGroup->scene());
    QVERIFY(scene);
    QGraphicsView view(scene);
    QVERIFY(KpEditorTestSupport::showSettled(view, QSize(400, 300)));
    KpPaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);
    // With the margin of its handles.
    const QRegion whole(
        view.mapFromScene(picture->mapRectToScene(picture->boundingRectGI())).boundingRect());

    // Selected, it shows faintly all over its area with its frame; deselected (a click beside
    // it, or the click that passes the selection to its box), all of that goes again.
    const auto repainted = [&](const std::function<void()>& change) {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        recorder.painted = QRegion();
        change();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return recorder.painted.intersected(whole);
    };
    // (The first change after the view showed repaints all of it.)
    repainted([&] { picture->setSelected(true); });
    repainted([&] { scene->clearSelection(); });
    QCOMPARE(repainted([&] { picture->setSelected(true); }), whole);
    QCOMPARE(repainted([&] { scene->clearSelection(); }), whole);
    picture->setSelected(true);
    QCOMPARE(repainted([&] {
                 picture->setSelected(false);
                 box->setSelected(true);
             }),
             whole);
}

QTEST_MAIN(tst_KpGestures)
#include "tst_KpGestures.moc"
