// Kinetic scrolling with synthetic mouse events: clicks and cross-axis drags reach the list,
// drags along the axis scroll, a flick glides and slows down by one pixel per tick.

#include <QtTest/QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <memory>

#include "KpFlickCharm.h"

using namespace fun_040904;

namespace {

// Counts the mouse events that get past the charm (installed before it, so it runs after it).
class Recorder : public QObject
{
public:
    // Types in order of arrival, so tests can check the sequence as well as the number.
    QList<QEvent::Type> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Paint, resize and other events also pass through the viewport and would upset the
        // expected lists.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)
            seen << event->type();
        // Only watches: returning false lets the event go on to the widget.
        return false;
    }
};

// Delivers a mouse event as the window system would (spontaneous).
void mouse(QWidget* target, QEvent::Type type, const QPoint& pos,
           Qt::MouseButtons buttons = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt reports no causing button for a move, only the ones held down, and after a release the
    // button no longer counts as held. The event follows both rules.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, modifiers);
    // The charm reacts only to events marked as coming from the window system; without the mark it
    // would let these pass untouched.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() is called directly because sendEvent() would clear the mark again.
    QApplication::instance()->notify(target, &event);
}

} // namespace

// Time is under the tests' control: they call tick() themselves and move a pretended cursor, so
// glide distances do not depend on the machine's speed. Two inputs matter: event positions scroll
// the area during a drag, cursor movement between ticks sets the speed of the glide.
class tst_KpFlickCharm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void onlyScrollAreas();
    void listAxisFollowsFlow();
    void clickReachesList();
    void dragAlongAxisScrolls();
    void dragAcrossAxisIsHandedOver_data();
    void dragAcrossAxisIsHandedOver();
    void modifiersAndPostedEventsPass();
    void flickGlidesAndSlowsDown();
    void pressDuringGlideStops();
    void dragAfterStoppedGlide_data();
    void dragAfterStoppedGlide();
    void destroyedAreaIsForgotten();

private:
    // Stands in for the real mouse cursor. It does not follow the synthetic events; a test that
    // wants a glide must move it before calling tick().
    QPoint myCursor;
    std::unique_ptr<QScrollArea> myArea;
    // Made anew on the area in each init() and not deleted here, so it must not be used after
    // cleanup().
    KpFlickCharm* myCharm = nullptr;
    // Outlives the areas it watches, which is why init() empties its list.
    Recorder myRecorder;
    QWidget* viewport() const { return myArea->viewport(); }
};

void tst_KpFlickCharm::init()
{
    myArea = std::make_unique<QScrollArea>();
    auto* content = new QWidget();
    // Far wider than the 300-pixel area, so no drag or glide below reaches an end of the range and
    // every expected step is carried out in full.
    content->setFixedSize(10000, 100);
    myArea->setWidget(content);
    myArea->resize(300, 120);
    myArea->show();
    QVERIFY(QTest::qWaitForWindowExposed(myArea.get()));
    myRecorder.seen.clear();
    // Must come before the charm is activated. Qt runs the filter installed last first, so the
    // charm decides what the recorder gets to see.
    viewport()->installEventFilter(&myRecorder);
    myCharm = new KpFlickCharm(myArea.get());
    myCursor = QPoint(500, 500);
    myCharm->setCursorPositionSource([this] { return myCursor; });
    myCharm->activateOn(myArea.get(), QPoint(1, 0));
    // Set once the area is shown and laid out: a scroll bar clamps its value to the current range.
    // Starting at 3000 leaves room in both directions.
    myArea->horizontalScrollBar()->setValue(3000);
}

void tst_KpFlickCharm::cleanup()
{
    myArea.reset();
}

void tst_KpFlickCharm::onlyScrollAreas()
{
    QWidget plain;
    // Expected messages have to be announced before the call that writes them. If one fails to
    // appear, the test fails, so this also proves that the plain widget was turned down.
    QTest::ignoreMessage(QtDebugMsg,
                         "FlickCharm only works on QAbstractScrollArea (and derived classes)");
    QTest::ignoreMessage(QtDebugMsg, "or QWebView (and derived classes)");
    KpFlickCharm charm;
    charm.activateOn(&plain);
    // The charmed area lost its scroll bars.
    QCOMPARE(myArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Only the display is switched off. The bars keep their range and value, which the other tests
    // read as the scroll position.
    QCOMPARE(myArea->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void tst_KpFlickCharm::listAxisFollowsFlow()
{
    QListWidget leftToRight;
    leftToRight.setFlow(QListView::LeftToRight);
    QListWidget topToBottom;
    topToBottom.setFlow(QListView::TopToBottom);
    // Declared after the lists and so destroyed before them.
    KpFlickCharm charm;
    charm.activateOn(&leftToRight);
    charm.activateOn(&topToBottom);
    QCOMPARE(charm.axis(&leftToRight), QPoint(1, 0));
    QCOMPARE(charm.axis(&topToBottom), QPoint(0, 1));
    // A given axis wins.
    charm.activateOn(&leftToRight, QPoint(0, 1));
    // The second activation of the same list replaces the axis taken from its flow.
    QCOMPARE(charm.axis(&leftToRight), QPoint(0, 1));
}

void tst_KpFlickCharm::clickReachesList()
{
    QListWidget list;
    list.setFlow(QListView::LeftToRight);
    list.setViewMode(QListView::IconMode);
    for (int i = 0; i < 5; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    list.resize(400, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    KpFlickCharm charm(&list);
    charm.activateOn(&list);
    // Item rectangles are in viewport coordinates, and the viewport is also where the events are
    // sent.
    const QPoint itemPos = list.visualItemRect(list.item(2)).center();

    mouse(list.viewport(), QEvent::MouseButtonPress, itemPos);
    QCOMPARE(charm.state(&list), KpFlickCharm::Pressed);
    // The charm holds the press back, as it cannot know yet whether a click or a drag will follow.
    QVERIFY(list.selectedItems().isEmpty());
    mouse(list.viewport(), QEvent::MouseButtonRelease, itemPos);
    QCOMPARE(charm.state(&list), KpFlickCharm::Idle);
    // After a release without movement the held click is delivered through the event queue, so the
    // selection changes only once events are processed.
    QCoreApplication::processEvents();
    QCOMPARE(list.selectedItems().size(), 1);
    QCOMPARE(list.selectedItems().first(), list.item(2));
}

void tst_KpFlickCharm::dragAlongAxisScrolls()
{
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50));
    // 10 pixels along the axis against 2 across make this a drag. This move only switches the
    // state and starts the ticking.
    mouse(viewport(), QEvent::MouseMove, QPoint(190, 52));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Dragging);
    QVERIFY(myCharm->isTicking());
    mouse(viewport(), QEvent::MouseMove, QPoint(150, 55));
    // The offset counts from the press, not from the previous move: 3000 - (150 - 200) = 3050. The
    // move to 260 likewise gives 3000 - 60 = 2940, and the vertical part is ignored.
    QCOMPARE(myArea->horizontalScrollBar()->value(), 3050);
    mouse(viewport(), QEvent::MouseMove, QPoint(260, 40));
    QCOMPARE(myArea->horizontalScrollBar()->value(), 2940);
    // Nothing of the drag reached the widget.
    QVERIFY(myRecorder.seen.isEmpty());
}

void tst_KpFlickCharm::dragAcrossAxisIsHandedOver_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("down") << QPoint(200, 90) << true;
    QTest::newRow("up") << QPoint(200, 10) << true;
    // 10 pixels along the axis and 40 across go to the widget, while "flat diagonal" with 40 along
    // and 20 across is kept for scrolling.
    QTest::newRow("steep down-left") << QPoint(190, 90) << true;
    QTest::newRow("right") << QPoint(240, 50) << false;
    QTest::newRow("left") << QPoint(160, 50) << false;
    QTest::newRow("flat diagonal") << QPoint(240, 70) << false;
}

void tst_KpFlickCharm::dragAcrossAxisIsHandedOver()
{
    QFETCH(QPoint, to);
    QFETCH(bool, handedOver);
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50));
    mouse(viewport(), QEvent::MouseMove, to);
    // The held press and the move come back as posted events, so without this the recorder would
    // still be empty.
    QCoreApplication::processEvents();
    if (handedOver) {
        QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
        // The press and the move arrive as if the charm had not been there.
        QCOMPARE(myRecorder.seen,
                 (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseMove}));
        QCOMPARE(myArea->horizontalScrollBar()->value(), 3000);
    } else {
        QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Dragging);
        QVERIFY(myRecorder.seen.isEmpty());
    }
}

void tst_KpFlickCharm::modifiersAndPostedEventsPass()
{
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50), Qt::LeftButton,
          Qt::ControlModifier);
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
    QCOMPARE(myRecorder.seen, QList<QEvent::Type>{QEvent::MouseButtonPress});
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(200, 50), Qt::LeftButton,
          Qt::ControlModifier);
    // Events that do not come from the window system (sent or posted) are never taken.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 50), QPointF(200, 50),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() marks the event as not spontaneous, so the charm leaves even a plain left press
    // alone.
    QCoreApplication::sendEvent(viewport(), &press);
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
    // Three events got through: the press and release with Control, and the sent press.
    QCOMPARE(myRecorder.seen.size(), 3);
    // A right-button press is not a flick.
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50), Qt::RightButton);
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
}

void tst_KpFlickCharm::flickGlidesAndSlowsDown()
{
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50));
    // The first move starts the drag, the next ones scroll.
    mouse(viewport(), QEvent::MouseMove, QPoint(190, 50));
    mouse(viewport(), QEvent::MouseMove, QPoint(100, 50));
    QCOMPARE(myArea->horizontalScrollBar()->value(), 3100);
    // The cursor went 100 pixels left during the last tick.
    myCursor -= QPoint(100, 0);
    // The tick compares the cursor with its last sample and keeps the difference as the speed,
    // here -100. A release without such a tick in between would have no movement to build on.
    myCharm->tick();
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(100, 50));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Gliding);

    QList<int> steps;
    int before = myArea->horizontalScrollBar()->value();
    // The speed of 100 is limited to 64 and drops by one before each step, so the steps run 63, 62
    // and so on to 1 and 0. That makes 64 ticks, and the last one moves nothing and ends the
    // glide.
    for (int i = 0; i < 64; ++i) {
        QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Gliding);
        myCharm->tick();
        const int now = myArea->horizontalScrollBar()->value();
        steps << now - before;
        before = now;
    }
    QCOMPARE(steps.first(), 63);
    QCOMPARE(steps.at(1), 62);
    QCOMPARE(steps.at(62), 1);
    QCOMPARE(steps.last(), 0);
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
    // The timer outlasts the glide by one tick: the next one finds nothing in motion and stops it.
    QVERIFY(myCharm->isTicking());
    myCharm->tick();
    QVERIFY(!myCharm->isTicking());
    // 63 + 62 + ... + 1 = 63 * 64 / 2 = 2016 pixels, which ends at 5116.
    QCOMPARE(myArea->horizontalScrollBar()->value(), 3100 + 63 * 64 / 2);
    QVERIFY(myRecorder.seen.isEmpty());
}

void tst_KpFlickCharm::pressDuringGlideStops()
{
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50));
    // Only starts the drag, so the bar still stands at 3000 when the glide begins.
    mouse(viewport(), QEvent::MouseMove, QPoint(150, 50));
    myCursor += QPoint(30, 0);
    myCharm->tick();
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(150, 50));
    myCharm->tick();
    const int caught = myArea->horizontalScrollBar()->value();
    // The cursor moved 30 to the right, so the first glide step is 29 pixels towards the start:
    // 3000 - 29 = 2971.
    QCOMPARE(caught, 3000 - 29);

    mouse(viewport(), QEvent::MouseButtonPress, QPoint(150, 50));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Stopped);
    // A tick while the button is held must not carry the old glide on.
    myCharm->tick();
    QCOMPARE(myArea->horizontalScrollBar()->value(), caught);
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(150, 50));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Idle);
    // Gives a wrongly queued click the chance to arrive before the recorder is checked.
    QCoreApplication::processEvents();
    // Catching the glide is no click.
    QVERIFY(myRecorder.seen.isEmpty());
}

void tst_KpFlickCharm::dragAfterStoppedGlide_data()
{
    QTest::addColumn<int>("dragBy");
    QTest::addColumn<int>("expected");
    // From 3445, dragging 20 to the left leads to 3465 and 20 to the right to 3425.
    QTest::newRow("20 px on") << -20 << 3465;
    QTest::newRow("20 px back") << 20 << 3425;
}

// A glide caught by a press and then dragged goes on from where the list stands.
void tst_KpFlickCharm::dragAfterStoppedGlide()
{
    QFETCH(int, dragBy);
    QFETCH(int, expected);
    mouse(viewport(), QEvent::MouseButtonPress, QPoint(200, 50));
    mouse(viewport(), QEvent::MouseMove, QPoint(190, 50));
    mouse(viewport(), QEvent::MouseMove, QPoint(60, 50));
    // The press was at 200 and the pointer is now at 60, so 3000 + 140.
    QCOMPARE(myArea->horizontalScrollBar()->value(), 3140);
    myCursor -= QPoint(100, 0);
    myCharm->tick();
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(60, 50));
    for (int i = 0; i < 5; ++i)
        myCharm->tick();
    QCOMPARE(myArea->horizontalScrollBar()->value(), 3445); // 63 + 62 + 61 + 60 + 59 glided

    mouse(viewport(), QEvent::MouseButtonPress, QPoint(60, 50));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Stopped);
    // Half the distance is spent on leaving the Stopped state; as the offset counts from the
    // press, the second move still scrolls the full 20 pixels.
    mouse(viewport(), QEvent::MouseMove, QPoint(60 + dragBy / 2, 50));
    QCOMPARE(myCharm->state(myArea.get()), KpFlickCharm::Dragging);
    mouse(viewport(), QEvent::MouseMove, QPoint(60 + dragBy, 50));
    // The catching press has to record the bar's position afresh. With the 3000 of the first press
    // the list would jump back to 3020 or 2980.
    QCOMPARE(myArea->horizontalScrollBar()->value(), expected);
    mouse(viewport(), QEvent::MouseButtonRelease, QPoint(60 + dragBy, 50));
    QVERIFY(myRecorder.seen.isEmpty());
}

void tst_KpFlickCharm::destroyedAreaIsForgotten()
{
    KpFlickCharm charm;
    // A raw pointer, because the area is to be deleted in the middle of a drag while the charm,
    // which has no parent, lives on.
    auto* area = new QScrollArea();
    charm.activateOn(area);
    mouse(area->viewport(), QEvent::MouseButtonPress, QPoint(10, 10));
    mouse(area->viewport(), QEvent::MouseMove, QPoint(5, 10));
    QVERIFY(charm.isTicking());
    delete area;
    // The area is gone but the timer still runs. This tick must not touch the deleted area, and
    // with nothing left to move it stops the ticking.
    charm.tick();
    QVERIFY(!charm.isTicking());
}

QTEST_MAIN(tst_KpFlickCharm)
#include "tst_KpFlickCharm.moc"
