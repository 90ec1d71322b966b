// Resizing a rectangular item: the step from the press state for every handle, turned frames,
// Shift, the minimum and maximum sizes, and the magnets of print rectangles and other items.

#include <QtTest/QtTest>

#include "KpRectResize.h"

using namespace fun_040904;
using Press = KpRectResize::Press;

Q_DECLARE_METATYPE(QTransform)

namespace {

// The tolerance is absolute, 1e-6 on each axis, because points mapped through a 30 degree turn
// carry rounding errors that an exact comparison would reject.
bool near(const QPointF& a, const QPointF& b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6;
}

bool near(const QRectF& a, const QRectF& b)
{
    return near(a.topLeft(), b.topLeft()) && near(a.bottomRight(), b.bottomRight());
}

QString text(const QRectF& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with its _data function by name, so
// renaming one without the other cuts the test off from its rows.
class TestRectResize : public QObject
{
    Q_OBJECT

private slots:
    void resizeSteps_data();
    void resizeSteps();
    void leftTopHandleMovesWithinTheTurnedFrame_data();
    void leftTopHandleMovesWithinTheTurnedFrame();
    void magnets_data();
    void magnets();
    void applyingMagnets();
};

// A box of 200 x 100 at (10, 10); the mouse is given in item coordinates, the press lies on
// the grabbed handle.
void TestRectResize::resizeSteps_data()
{
    // The state is a sum of Qt alignment flags: 66 is right (2) plus bottom (64), 33 is left (1)
    // plus top (32), 34 is right (2) plus top (32).
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("mouse");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QSizeF>("maximum");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<bool>("positionKept");

    const QSizeF none(-1, -1);
    // The rows repeat for three angles with the same expected sizes: a size measured in item
    // coordinates must not depend on the turn.
    for (double angle : {0.0, 30.0, 90.0}) {
        const QString a = QString::number(angle);
        QTest::newRow(qPrintable("bottom-right grows, " + a)) << 66 << angle << QPointF(230, 120)
                                                              << false << none << QSizeF(230, 120) << true;
        // The mouse lies left of and above the anchor at (0, 0); both sides are held at 10 instead
        // of turning negative.
        QTest::newRow(qPrintable("past the anchor gives 10, " + a))
            << 66 << angle << QPointF(-50, -80) << false << none << QSizeF(10, 10) << true;
        QTest::newRow(qPrintable("shift halves, " + a)) << 66 << angle << QPointF(100, 50) << true
                                                        << none << QSizeF(100, 50) << true;
        // The mouse at (4, 2) asks for 4 x 2. With the 2:1 shape kept, the shorter side stops at
        // 10 and the width at 20; limiting the sides one by one would give 10 x 10.
        QTest::newRow(qPrintable("shift stops at 20 x 10, " + a))
            << 66 << angle << QPointF(4, 2) << true << none << QSizeF(20, 10) << true;
        QTest::newRow(qPrintable("maximum caps, " + a)) << 66 << angle << QPointF(400, 400) << false
                                                        << QSizeF(150, 150) << QSizeF(150, 150) << true;
        // Here the maximum beats the proportion: 600 x 300 has the 2:1 shape, yet both sides end
        // at 150.
        QTest::newRow(qPrintable("maximum caps with shift, " + a))
            << 66 << angle << QPointF(600, 300) << true << QSizeF(150, 150) << QSizeF(150, 150) << true;
        // The mouse 5 beyond the corner on both axes adds 5 to each side, and the position has to
        // move because the opposite corner stays.
        QTest::newRow(qPrintable("top-left moves, " + a)) << 33 << angle << QPointF(-5, -5) << false
                                                          << none << QSizeF(205, 105) << false;
        QTest::newRow(qPrintable("top-right moves up, " + a))
            << 34 << angle << QPointF(220, -10) << false << none << QSizeF(220, 110) << false;
    }
}

void TestRectResize::resizeSteps()
{
    QFETCH(int, state);
    QFETCH(double, angle);
    QFETCH(QPointF, mouse);
    QFETCH(bool, shift);
    QFETCH(QSizeF, maximum);
    QFETCH(QSizeF, size);
    QFETCH(bool, positionKept);
    Press press;
    press.rect = QRectF(0, 0, 200, 100);
    press.position = QPointF(10, 10);
    press.matrix = QTransform().rotate(angle);
    press.selectState = state;
    // Without the right or bottom flag the handle lies at coordinate 0, so state 34 gives (200,
    // 0). Item points reach the scene through the matrix first and the position second.
    const QPointF handle(state & Qt::AlignRight ? 200 : 0, state & Qt::AlignBottom ? 100 : 0);
    press.scenePoint = press.matrix.map(handle) + press.position;
    const KpRectResize::Step step =
        KpRectResize::resize(press, press.position, press.matrix, mouse, shift, maximum);
    QVERIFY2(qAbs(step.rect.width() - size.width()) < 1e-6 &&
                 qAbs(step.rect.height() - size.height()) < 1e-6,
             qPrintable(text(step.rect)));
    // The item rectangle keeps its origin at (0, 0), so growth to the left or top has to show up
    // in the position alone.
    QCOMPARE(step.rect.topLeft(), QPointF(0, 0));
    QCOMPARE(near(step.position, press.position), positionKept);
    // The corner opposite the handle stays where it was in the scene.
    const QPointF anchor(state & Qt::AlignRight ? 0 : 200, state & Qt::AlignBottom ? 0 : 100);
    // The anchor is looked up in the new rectangle as well. For state 33 it goes from (200, 100)
    // to (205, 105), so at angle 0 the position must drop from (10, 10) to (5, 5) for both to land
    // on (210, 110).
    const QPointF anchorNow(state & Qt::AlignRight ? 0 : step.rect.width(),
                            state & Qt::AlignBottom ? 0 : step.rect.height());
    QVERIFY(near(press.matrix.map(anchor) + press.position,
                 press.matrix.map(anchorNow) + step.position));
}

void TestRectResize::leftTopHandleMovesWithinTheTurnedFrame_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPointF>("position");
    QTest::newRow("upright") << 0.0 << QPointF(5, 5);
    // A quarter turn maps (x, y) to (-y, x): the mouse offset (-5, -5) becomes (5, -5), which
    // takes (10, 10) to (15, 5).
    QTest::newRow("quarter turn") << 90.0 << QPointF(15, 5);
}

void TestRectResize::leftTopHandleMovesWithinTheTurnedFrame()
{
    QFETCH(double, angle);
    QFETCH(QPointF, position);
    Press press;
    press.rect = QRectF(0, 0, 100, 50);
    press.position = QPointF(10, 10);
    press.matrix = QTransform().rotate(angle);
    press.selectState = 33;
    // The handle is the item's origin, which a rotation leaves at (0, 0), so its scene point
    // equals the position at either angle.
    press.scenePoint = press.position;
    const KpRectResize::Step step =
        KpRectResize::resize(press, press.position, press.matrix, QPointF(-5, -5), false, QSizeF(-1, -1));
    QCOMPARE(step.rect.size(), QSizeF(105, 55));
    QVERIFY2(near(step.position, position),
             qPrintable(QString("%1,%2").arg(step.position.x()).arg(step.position.y())));
}

void TestRectResize::magnets_data()
{
    QTest::addColumn<QRectF>("mr");
    QTest::addColumn<QList<QRectF>>("others");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("edges");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<bool>("xLine");

    // The right edges of these two lie at 403 and 401. Against a moved edge at 200 + 200 = 400
    // both are within 5, and the first in the list gives 3 although the second is nearer. An edge
    // at 390 is 13 and 11 away, so nothing pulls.
    const QList<QRectF> two{QRectF(300, 0, 103, 40), QRectF(300, 50, 101, 40)};
    // Item right edge at 100 + 200 = 300... range 5.
    QTest::newRow("first item in range wins") << QRectF(200, 100, 200, 50) << two << false << false
                                              << "r" << 3.0 << 0.0 << true;
    QTest::newRow("out of range") << QRectF(200, 100, 190, 50) << two << false << false << "r"
                                  << 0.0 << 0.0 << false;
    QTest::newRow("shift: no item magnets") << QRectF(200, 100, 200, 50) << two << false << true
                                            << "r" << 0.0 << 0.0 << false;
    // Print rectangles: inner right 190, outer right 200, middle 195.
    QTest::newRow("print: nearer inner") << QRectF(100, 100, 93, 50) << QList<QRectF>() << true
                                         << false << "r" << -3.0 << 0.0 << false;
    QTest::newRow("print: nearer outer") << QRectF(100, 100, 97, 50) << QList<QRectF>() << true
                                         << false << "r" << 3.0 << 0.0 << false;
    QTest::newRow("print: half way goes outer") << QRectF(100, 100, 95, 50) << QList<QRectF>()
                                                << true << false << "r" << 5.0 << 0.0 << false;
    QTest::newRow("print acts with shift") << QRectF(100, 100, 97, 50) << QList<QRectF>() << true
                                           << true << "r" << 3.0 << 0.0 << false;
    QTest::newRow("print: left band") << QRectF(8, 100, 50, 50) << QList<QRectF>() << true << false
                                      << "l" << 2.0 << 0.0 << false;
    // The top edge at 48 is 2 short of 50 and the bottom edge at 98 is 1 short of 99. Both edges
    // are active, and the reported dy is the bottom one's.
    QTest::newRow("bottom replaces top")
        << QRectF(0, 48, 50, 50) << QList<QRectF>{QRectF(100, 50, 10, 10), QRectF(100, 0, 10, 99)}
        << false << false << "tb" << 0.0 << 1.0 << false;
}

void TestRectResize::magnets()
{
    QFETCH(QRectF, mr);
    QFETCH(QList<QRectF>, others);
    QFETCH(bool, print);
    QFETCH(bool, shift);
    QFETCH(QString, edges);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(bool, xLine);
    // The order is inner, outer, middle. The middle rectangle marks where the pull changes over: a
    // left edge at 8 is past 5 and goes to the inner 10, while a right edge exactly at 195 goes to
    // the outer 200.
    KpRectResize::PrintRects rects{QRectF(10, 10, 180, 180), QRectF(0, 0, 200, 200),
                                   QRectF(5, 5, 190, 190)};
    KpRectResize::Edges e;
    e.top = edges.contains('t');
    e.bottom = edges.contains('b');
    e.left = edges.contains('l');
    e.right = edges.contains('r');
    const KpRectResize::Magnets m =
        KpRectResize::magnets(mr, 5.0, others, print ? &rects : nullptr, e, shift);
    QCOMPARE(m.dx, dx);
    QCOMPARE(m.dy, dy);
    QCOMPARE(!m.xLine.isNull(), xLine);
    // Print magnets report a dx but leave both the guide line and snappedX unset, so one expected
    // flag serves for the two.
    QCOMPARE(m.snappedX, xLine);
    if (xLine)
        QCOMPARE(m.xLine.x1(), mr.right() + dx);
}

void TestRectResize::applyingMagnets()
{
    Press press;
    press.rect = QRectF(0, 0, 100, 50);
    press.selectState = 66;
    KpRectResize::Step step{QRectF(0, 0, 100, 50), QPointF(10, 10)};
    KpRectResize::Magnets m;
    m.dx = 3;
    QVERIFY(KpRectResize::applyMagnets(step, press, QTransform(), m));
    QCOMPARE(step.rect, QRectF(0, 0, 103, 50));
    QCOMPARE(step.position, QPointF(10, 10));

    press.selectState = 33;
    step = KpRectResize::Step{QRectF(0, 0, 100, 50), QPointF(10, 10)};
    m.dx = -2;
    // With the left edge grabbed, -2 widens the item by 2 and also moves the position by -2, which
    // keeps the right edge at 110.
    QVERIFY(KpRectResize::applyMagnets(step, press, QTransform(), m));
    QCOMPARE(step.rect, QRectF(0, 0, 102, 50));
    QCOMPARE(step.position, QPointF(8, 10));

    // Both sides below 10: the step stays as it was.
    step = KpRectResize::Step{QRectF(0, 0, 12, 12), QPointF(10, 10)};
    m.dx = 5;
    m.dy = 5;
    // The state is still 33, so 5 to the right and 5 down would shrink 12 x 12 to 7 x 7. The
    // refusal is reported by the false return.
    QVERIFY(!KpRectResize::applyMagnets(step, press, QTransform(), m));
    QCOMPARE(step.rect, QRectF(0, 0, 12, 12));

    // A quarter-turned item: a scene distance to the right is an item distance downwards.
    press.selectState = 66;
    step = KpRectResize::Step{QRectF(0, 0, 100, 50), QPointF(10, 10)};
    // A fresh Magnets drops the dy of 5 left over from the previous case.
    m = KpRectResize::Magnets();
    m.dx = -4; // the item's bottom edge lies on the scene's left
    QVERIFY(KpRectResize::applyMagnets(step, press, QTransform().rotate(90), m));
    // The scene offset (-4, 0) is (0, 4) in the item's own axes, so the height grows to 54 and the
    // width stays at 100.
    QCOMPARE(step.rect.size(), QSizeF(100, 54));
    QVERIFY(near(step.position, QPointF(10, 10)));
}

QTEST_MAIN(TestRectResize)
#include "tst_KpRectResize.moc"
