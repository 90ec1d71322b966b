// The point helpers, the card folds, the zoom slider and the container button.

#include "KpCardFolding.h"
#include "KpPointF.h"
#include "KpWidgetButton.h"
#include "KpZoomSlider.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace fun_040904;

// Checks four small parts on their own, each test building its objects afresh: directions and
// lengths of points, the fold descriptions of a card, a slider that a double click resets, and a
// button that holds child widgets. The point and fold tests are data-driven: a function ending in
// _data fills a table and QTest runs its partner once per row. Computed values are compared within
// a small tolerance, because the angles pass through trigonometric functions. The slider and
// button tests show a real window and wait until it is exposed before they send mouse events.
Q_DECLARE_METATYPE(QList<QRectF>)

class tst_KpSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void pointAngles_data();
    void pointAngles();
    void angleBetween_data();
    void angleBetween();
    void polar();
    void folding_data();
    void folding();
    void foldKinds();
    void zoomSliderDoubleClick();
    void widgetButtonTakesChildClicks();
};

// Angles start at east and grow towards south, because y points down; on the screen that is
// clockwise. For (3, -4), acos(0.6) is about 53.13 degrees above east, so the expected angle is
// 360 - 53.13 = 306.87 degrees and the length is 5.
void tst_KpSmallWidgets::pointAngles_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<double>("arg");
    QTest::addColumn<double>("deg");
    QTest::addColumn<double>("norm");
    const double pi = std::acos(-1.0);
    QTest::newRow("east") << QPointF(1, 0) << 0.0 << 0.0 << 1.0;
    QTest::newRow("south (y down)") << QPointF(0, 1) << pi / 2 << 90.0 << 1.0;
    QTest::newRow("west") << QPointF(-1, 0) << pi << 180.0 << 1.0;
    QTest::newRow("north") << QPointF(0, -1) << 3 * pi / 2 << 270.0 << 1.0;
    QTest::newRow("3-4-5 up right") << QPointF(3, -4) << 2 * pi - std::acos(0.6)
                                    << 360.0 - std::acos(0.6) * 180.0 / pi << 5.0;
    // A point without a direction answers -1 in both units; the mark is not converted from radians
    // to degrees.
    QTest::newRow("null") << QPointF(0, 0) << -1.0 << -1.0 << 0.0;
}

void tst_KpSmallWidgets::pointAngles()
{
    QFETCH(QPointF, point);
    QFETCH(double, arg);
    QFETCH(double, deg);
    QFETCH(double, norm);
    const KpPointF p(point);
    QVERIFY(qAbs(p.arg() - arg) < 1e-12);
    QVERIFY(qAbs(p.argDeg() - deg) < 1e-9);
    QVERIFY(qAbs(p.norm2() - norm) < 1e-12);
    // The tolerance above would accept a value just below 0, so the range is checked exactly: 0
    // belongs to it, a full turn does not.
    QVERIFY(p.arg() == -1.0 || (p.arg() >= 0 && p.arg() < 2 * KpPointF::myPi));
}

// The angle runs from the first point to the second in the growing direction and is wrapped into
// one turn. South is 90 and east is 0, so south to east gives 0 - 90 = -90, which becomes 270.
void tst_KpSmallWidgets::angleBetween_data()
{
    QTest::addColumn<QPointF>("a");
    QTest::addColumn<QPointF>("b");
    QTest::addColumn<double>("angle");
    QTest::newRow("south to east") << QPointF(0, 1) << QPointF(1, 0) << 270.0;
    QTest::newRow("east to south") << QPointF(1, 0) << QPointF(0, 1) << 90.0;
    // Lengths play no part, and equal directions give 0 rather than 360.
    QTest::newRow("same direction") << QPointF(2, 2) << QPointF(1, 1) << 0.0;
    QTest::newRow("null first") << QPointF(0, 0) << QPointF(1, 0) << -1.0;
    QTest::newRow("null second") << QPointF(1, 0) << QPointF(0, 0) << -1.0;
}

void tst_KpSmallWidgets::angleBetween()
{
    QFETCH(QPointF, a);
    QFETCH(QPointF, b);
    QFETCH(double, angle);
    QVERIFY2(qAbs(KpPointF::angleDeg(a, b) - angle) < 1e-9,
             qPrintable(QString::number(KpPointF::angleDeg(a, b))));
}

// The angle comes first, the length second. Results that are 0 on paper, such as the x of 90
// degrees, come out as tiny numbers, hence the tolerance.
void tst_KpSmallWidgets::polar()
{
    const KpPointF p = KpPointF::fromPolarCoordsDeg(90, 2);
    QVERIFY(qAbs(p.x()) < 1e-12);
    QVERIFY(qAbs(p.y() - 2) < 1e-12);
    const KpPointF q = KpPointF::fromPolarCoords(KpPointF::myPi, 3);
    QVERIFY(qAbs(q.x() + 3) < 1e-12);
    // Polar round trip of an arbitrary direction.
    const KpPointF r = KpPointF::fromPolarCoordsDeg(200, 7);
    // 200 degrees lies past the half turn, where a plain atan2 would answer -160, so the round
    // trip also covers the wrapping.
    QVERIFY(qAbs(r.argDeg() - 200) < 1e-9);
    QVERIFY(qAbs(r.norm2() - 7) < 1e-12);
}

// Each readable group "(kind,position)" is one fold, and n folds give n + 1 widths. The later rows
// fix how broken text is read: a group that ends before or right after its comma is dropped.
void tst_KpSmallWidgets::folding_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<double>>("widths"); // fractions of the card's width, left to right
    QTest::newRow("one b fold") << "(b,0.5)" << QList<double>{0.5, 0.5};
    // Panels follow the sorted positions 0.33 and 0.66, leaving 0.34 for the last one.
    QTest::newRow("unsorted folds") << "(t,0.66)(b,0.33)" << QList<double>{0.33, 0.33, 0.34};
    QTest::newRow("text between groups") << "x(t,0.25) and (t,0.75)z"
                                         << QList<double>{0.25, 0.5, 0.25};
    QTest::newRow("empty") << "" << QList<double>{1.0};
    QTest::newRow("bracket without comma") << "x(b)" << QList<double>{1.0};
    QTest::newRow("broken off after a fold") << "(t,0.5)(b" << QList<double>{0.5, 0.5};
    QTest::newRow("trailing comma") << "(t,0.5)(b," << QList<double>{0.5, 0.5};
    QTest::newRow("open bracket last") << "(t,0.4)(" << QList<double>{0.4, 0.6};
    // Unlike a missing number, an unreadable one keeps its fold, at 0; the first panel then has no
    // width.
    QTest::newRow("no number reads 0") << "(t,abc)" << QList<double>{0.0, 1.0};
    QTest::newRow("no closing bracket") << "(t,0.2" << QList<double>{0.2, 0.8};
}

// The card starts at (10, 20), so panels given relative to the card would fail. For the widths
// 0.25, 0.5, 0.25 the left edges must be 10, 60 and 160, and the last right edge 210.
void tst_KpSmallWidgets::folding()
{
    QFETCH(QString, description);
    QFETCH(QList<double>, widths);
    const KpCardFolding folding(description);
    const QRectF card(10, 20, 200, 100);
    const QList<QRectF> panels = folding.split(card);
    // Must come before the loop, which indexes both lists by the same number.
    QCOMPARE(panels.size(), widths.size());
    double left = card.x();
    for (int i = 0; i < panels.size(); ++i) {
        QVERIFY2(qAbs(panels[i].left() - left) < 1e-9, qPrintable(QString::number(i)));
        QVERIFY2(qAbs(panels[i].width() - widths[i] * card.width()) < 1e-9,
                 qPrintable(QString::number(panels[i].width())));
        QCOMPARE(panels[i].top(), card.top());
        QCOMPARE(panels[i].height(), card.height());
        // Each panel has to start where the one before it ended, so a gap or an overlap fails.
        left = panels[i].right();
    }
    QVERIFY(qAbs(left - card.right()) < 1e-9);
}

// The letter t gives kind 1 and b gives kind 2. Only split() sorts by position; folds() does not.
void tst_KpSmallWidgets::foldKinds()
{
    const KpCardFolding folding("(t,0.66)(b,0.33)");
    const QList<KpCardFold> folds = folding.folds();
    QCOMPARE(folds.size(), 2);
    QCOMPARE(folds[0].position, 0.66); // description order is kept
    QCOMPARE(folds[0].kind, 1);
    QCOMPARE(folds[1].kind, 2);
    const QList<QRectF> half = KpCardFolding("(b,0.5)").split(QRectF(0, 0, 200, 100));
    QCOMPARE(half, (QList<QRectF>{QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100)}));
}

void tst_KpSmallWidgets::zoomSliderDoubleClick()
{
    KpZoomSlider slider;
    slider.setOrientation(Qt::Horizontal);
    QCOMPARE(slider.minimum(), -100);
    QCOMPARE(slider.maximum(), 100);
    QCOMPARE(slider.value(), 0);
    slider.resize(200, 30);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    // Start away from 0, since a slider that already stands at 0 would emit no valueChanged.
    slider.setValue(-57);
    QSignalSpy changed(&slider, &QSlider::valueChanged);
    // The click lands near the left end, where a value taken from the position would be about -80,
    // so 0 can only be the reset.
    QTest::mouseDClick(&slider, Qt::LeftButton, {}, QPoint(20, 15));
    QCOMPARE(slider.value(), 0);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().first().toInt(), 0);
}

// The label belongs to the button and covers part of it, yet a click sent to the label must count
// as one of the button's. The spy adds up: one click through the label, then a second on the
// button itself near its corner.
void tst_KpSmallWidgets::widgetButtonTakesChildClicks()
{
    KpWidgetButton button;
    auto* layout = new QHBoxLayout(&button);
    auto* label = new QLabel("Backgrounds", &button);
    layout->addWidget(label);
    button.resize(200, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QCOMPARE(clicked.size(), 1);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(clicked.size(), 2);
    // It paints nothing but the style's widget background: a grab does not fail.
    QVERIFY(!button.grab().isNull());
}

QTEST_MAIN(tst_KpSmallWidgets)
#include "tst_KpSmallWidgets.moc"
