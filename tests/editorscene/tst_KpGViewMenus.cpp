// The graphics view (context menus, touch location alert) and the item menus.

#include "KpTestRectItem.h"

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpMenuGI.h"

#include <QtGui/QPainterPath>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QLabel>

using namespace fun_040904;

// Exercises context menus, the touch alert and the item menus by calling view, scene and menu
// directly and stepping the alert by hand. init builds a fresh host, product, scene and item
// before each test function and data row, and cleanup takes them down in reverse. The item is the
// witness: it counts the menus made from it in menusMade and logs the names of triggered actions
// in actionsRun. A menu goes away through deferred deletion, so the tests send those events
// themselves before checking that it is gone.
class tst_KpGViewMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kpgsceneWithoutScene();
    void contextMenuOnlyInReceivingView();
    void contextMenuWithoutMenu();
    void alertStates();
    void alertFlashPaintsRed();
    void actionGroups_data();
    void actionGroups();
    void triggerRunsActionByName();
    void oneShownMenu();
    void ringSegments();
    void ringInput();

private:
    // Declared in order of dependence: members are destroyed last to first, so the scene would go
    // before the product and the product before the host even without cleanup.
    std::unique_ptr<KpEditorHost> myEnv;
    std::unique_ptr<KpComplexProduct> myProduct;
    std::unique_ptr<KpGScene> myScene;
    // Owned by myScene once added, so it is valid only between init and cleanup and is not deleted
    // here.
    KpTestRectItem* myItem = nullptr;
};

// The host comes first because its tree supplies the product's container folder, and the scene
// needs the product. The item covers scene points (100, 100) to (150, 140), so the clicks at (110,
// 110) fall on it.
void tst_KpGViewMenus::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myProduct = std::make_unique<KpComplexProduct>(
        QDir(myEnv->tree.newContainer(QStringLiteral("menus"))), QStringLiteral("5001"));
    myScene = std::make_unique<KpGScene>(*myProduct, nullptr, QRectF(0, 0, 400, 300));
    myItem = new KpTestRectItem(QRectF(0, 0, 50, 40));
    myItem->toGI()->setPos(100, 100);
    myScene->addItem(myItem->toGI());
}

// The menu must go while its item still lives. Hiding it only queues the deletion, and resetting
// the scene deletes the item, so the queued deletion is carried out in between.
void tst_KpGViewMenus::cleanup()
{
    if (KpMenuGI* menu = KpMenuGI::shownMenu())
        menu->setVisible(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    myScene.reset();
    myProduct.reset();
    myEnv.reset();
}

void tst_KpGViewMenus::kpgsceneWithoutScene()
{
    KpGView view;
    // From here a warning fails the test, which proves that a view with no scene at all gives null
    // silently. The one warning expected for a foreign scene is announced with ignoreMessage right
    // before it.
    QTest::failOnWarning(QRegularExpression(".*"));
    QVERIFY(!view.kpgscene());
    QGraphicsScene other;
    view.setScene(&other);
    QTest::ignoreMessage(QtWarningMsg,
                         "KpGView::kpgscene --- WARNING Cast from QGraphicsScene on KpGScene failed.");
    QVERIFY(!view.kpgscene());
}

// The receiver is the viewport that got the click, which is how a view tells its own clicks from
// another's. The caller owns the returned event.
static QGraphicsSceneMouseEvent* rightClick(QWidget* receiver, const QPointF& scenePos)
{
    auto* event = new QGraphicsSceneMouseEvent(QEvent::GraphicsSceneMousePress);
    event->setWidget(receiver);
    event->setScenePos(scenePos);
    event->setButton(Qt::RightButton);
    return event;
}

void tst_KpGViewMenus::contextMenuOnlyInReceivingView()
{
    KpGView first, second;
    QVERIFY(first.setKpgscene(myScene.get()));
    QVERIFY(second.setKpgscene(myScene.get()));
    myItem->menuActions = {{"delete", 1}};
    // The event names the second view's viewport, so that view has to open the menu although the
    // first one is connected to the same scene and was connected earlier.
    std::unique_ptr<QGraphicsSceneMouseEvent> event(rightClick(second.viewport(), {110, 110}));
    // The scene reports the click to both views; only the receiving one opens the menu.
    QVERIFY(myScene->reactOnRightClick(myItem, event.get()));
    QVERIFY(KpMenuGI::shownMenu());
    QCOMPARE(myItem->menusMade, 1);
    // Asked directly, the first view refuses as well, and menusMade staying at 1 shows that it did
    // not even have a menu made.
    QVERIFY(!first.showContextDialog(myItem, event.get()));
    QCOMPARE(myItem->menusMade, 1);
    // The menu starts at the pointer: the click's scene point on the screen.
    const QPoint expected = second.viewport()->mapToGlobal(second.mapFromScene(QPointF(110, 110)));
    QCOMPARE(KpMenuGI::shownMenu()->pos(), expected);
    // Showing selects the item alone.
    QVERIFY(myItem->toGI()->isSelected());
    // A scene shown in no view any more is disconnected.
    KpGScene other(*myProduct, nullptr, QRectF(0, 0, 10, 10));
    // Moving the second view to another scene must cut its tie to myScene. The first view is still
    // tied but is not the receiver, so repeating the same click makes no further menu.
    second.setKpgscene(&other);
    KpMenuGI::shownMenu()->setVisible(false);
    QVERIFY(!KpMenuGI::shownMenu());
    myScene->reactOnRightClick(myItem, event.get());
    QCOMPARE(myItem->menusMade, 1);
}

// Two ways to get no menu: the item offers none, or there is no item under the click. Both must
// return false and leave no menu shown.
void tst_KpGViewMenus::contextMenuWithoutMenu()
{
    KpGView view;
    view.setKpgscene(myScene.get());
    myItem->noMenu = true;
    std::unique_ptr<QGraphicsSceneMouseEvent> event(rightClick(view.viewport(), {110, 110}));
    QVERIFY(!view.showContextDialog(myItem, event.get()));
    QVERIFY(!view.showContextDialog(nullptr, event.get()));
    QVERIFY(!KpMenuGI::shownMenu());
}

// Walks the alert through Off, Flash, SlideIn, Show, SlideOut and back to Off. advanceAlert is
// called by hand, so no event loop has to run for the steps to happen.
void tst_KpGViewMenus::alertStates()
{
    KpGView view;
    view.resize(400, 300);
    view.setKpgscene(myScene.get());
    QCOMPARE(view.alertState(), KpGView::AlertOff);
    QVERIFY(!view.alertWidget());

    myScene->setInTouchMode(true);
    QVERIFY(myScene->isInTouchMode());
    // A touch-mode location check alerts through the view and accepts the place (a scene
    // without pages has no printable area: every item lies outside).
    QVERIFY(myScene->checkLocation(myItem, QString()));
    QCOMPARE(view.alertState(), KpGView::AlertFlash);
    QWidget* note = view.alertWidget();
    QVERIFY(note);
    QCOMPARE(note->width(), 200);
    QCOMPARE(note->windowTitle(), QStringLiteral("Item is outside printing area"));
    QLabel* label = note->findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->geometry(), QRect(20, 20, 160, label->sizeHint().height()));

    // A second alert while one runs changes nothing.
    view.showTouchLocationAlert(myItem);
    QCOMPARE(view.alertState(), KpGView::AlertFlash);

    view.advanceAlert();
    QCOMPARE(view.alertState(), KpGView::AlertSlideIn);
    QCOMPARE(note->height(), 0);
    QVERIFY(note->isVisible());
    // Counts the steps of both slides. The limits only end the loops if the state never changes,
    // so that the test fails instead of hanging.
    int steps = 0;
    while (view.alertState() == KpGView::AlertSlideIn && steps < 1000) {
        const int before = note->height();
        view.advanceAlert();
        QCOMPARE(note->height(), before + 4);
        ++steps;
    }
    QCOMPARE(view.alertState(), KpGView::AlertShow);
    // The note grows in steps of 4 and stops at the first height above the label's height plus 40,
    // a margin of 20 above and below. With a label 16 high the limit is 56: at 56 it still slides,
    // at 60 it stops, and 60 - 4 <= 56 holds.
    QVERIFY(note->height() > label->sizeHint().height() + 40);
    QVERIFY(note->height() - 4 <= label->sizeHint().height() + 40);
    // Bottom-right corner on the view's.
    QCOMPARE(note->pos() + QPoint(note->width(), note->height()),
             view.mapToGlobal(QPoint(view.width(), view.height())));

    view.advanceAlert();
    QCOMPARE(view.alertState(), KpGView::AlertSlideOut);
    while (view.alertState() == KpGView::AlertSlideOut && steps < 2000) {
        const int before = note->height();
        view.advanceAlert();
        // The step that ends the slide is left out, since the height need not drop by a full 4
        // there. The check after the loop only asks for a rest of at most 3.
        if (view.alertState() == KpGView::AlertSlideOut)
            QCOMPARE(note->height(), before - 4);
        ++steps;
    }
    QCOMPARE(view.alertState(), KpGView::AlertOff);
    QVERIFY(!note->isVisible());
    QVERIFY(note->height() <= 3);

    // After the end the next alert flashes again, with the same note.
    view.showTouchLocationAlert(myItem);
    QCOMPARE(view.alertState(), KpGView::AlertFlash);
    QCOMPARE(view.alertWidget(), note);
}

// Compares one pixel near the corner before and during the flash. A red tint leaves red at least
// as strong and takes more than 60 from green, which holds on a light background without fixing
// exact colours. The alert is also started without an item here.
void tst_KpGViewMenus::alertFlashPaintsRed()
{
    KpGView view;
    view.resize(300, 200);
    view.setKpgscene(myScene.get());
    const QImage plain = view.viewport()->grab().toImage();
    view.showTouchLocationAlert(nullptr);
    const QImage flashed = view.viewport()->grab().toImage();
    const QColor a = plain.pixelColor(5, 5), b = flashed.pixelColor(5, 5);
    QVERIFY(b.red() >= a.red());
    QVERIFY2(b.green() < a.green() - 60, qPrintable(QString("%1 -> %2").arg(a.name(), b.name())));
}

// The group works as bits, 1 for mouse and 2 for touch. In touch mode group 3 is added because 3 &
// 2 is not zero, while group 1 is refused because 1 & 2 is zero.
void tst_KpGViewMenus::actionGroups_data()
{
    QTest::addColumn<bool>("touch");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("added");
    QTest::newRow("mouse, mouse group") << false << 1 << true;
    QTest::newRow("mouse, touch group") << false << 2 << false;
    QTest::newRow("mouse, both") << false << 3 << true;
    QTest::newRow("touch, mouse group") << true << 1 << false;
    QTest::newRow("touch, touch group") << true << 2 << true;
    QTest::newRow("touch, both") << true << 3 << true;
}

void tst_KpGViewMenus::actionGroups()
{
    QFETCH(bool, touch);
    QFETCH(int, group);
    QFETCH(bool, added);
    // The mode has to be set before addAction, which picks by it. The item takes its mode from the
    // scene, and a refused action comes back as null.
    myScene->setInTouchMode(touch);
    QCOMPARE(myItem->isInTouchMode(), touch);
    KpMenuGI* menu = touch ? new KpTouchMenuGI(*myItem, 180, 180) : new KpMenuGI(*myItem);
    QAction* action = menu->addAction(QStringLiteral("delete"), QStringLiteral("Delete"), group);
    QCOMPARE(action != nullptr, added);
    QCOMPARE(menu->menuActions().size(), added ? 1 : 0);
    if (action)
        QCOMPARE(menu->actionName(action), QStringLiteral("delete"));
    delete menu;
}

// Two actions are added and the second is triggered, so a menu that ran its first action or mixed
// up the names would be caught. The menu is never shown and is therefore deleted by hand.
void tst_KpGViewMenus::triggerRunsActionByName()
{
    KpMenuGI* menu = new KpMenuGI(*myItem);
    menu->addAction("front", "To front", 1);
    QAction* back = menu->addAction("back", "To back", 1);
    back->trigger();
    QCOMPARE(myItem->actionsRun, QStringList{"back"});
    delete menu;
}

// Only one menu can be visible. The refused second one warns, stays hidden and disposes of itself,
// while the first remains usable. The QPointers turn null on deletion, which makes the disposal
// observable.
void tst_KpGViewMenus::oneShownMenu()
{
    QPointer<KpMenuGI> first = new KpMenuGI(*myItem);
    first->addAction("a", "A", 1);
    first->setVisible(true);
    QCOMPARE(KpMenuGI::shownMenu(), first.data());
    QPointer<KpMenuGI> second = new KpMenuGI(*myItem);
    second->addAction("b", "B", 1);
    QTest::ignoreMessage(QtWarningMsg, "KpMenuGI::setVisible(true) --- WARNING Other item visible.");
    second->setVisible(true);
    QCOMPARE(KpMenuGI::shownMenu(), first.data());
    QVERIFY(first->isVisible());
    QVERIFY(!second->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second.isNull());
    QVERIFY(!first.isNull());
    // Hiding disposes of the menu: it is used once.
    first->setVisible(false);
    QVERIFY(!KpMenuGI::shownMenu());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
}

// The segments share the arc evenly, from the left clockwise. Two actions on 180 degrees starting
// at 180 get 90 each, with centres at 180 - 45 = 135 and 45. Angles count counterclockwise from
// the right, while y grows downwards in the widget, so (40, 40) is at 135.
void tst_KpGViewMenus::ringSegments()
{
    myScene->setInTouchMode(true);
    KpTouchMenuGI menu(*myItem, 180, 180);
    QCOMPARE(menu.size(), QSize(200, 200));
    QAction* a = menu.addAction("first", "First", 2);
    QAction* b = menu.addAction("second", "Second", 3);
    QVERIFY(a && b);
    QCOMPARE(menu.angleCenter(a), 135.0);
    QCOMPARE(menu.angleCenter(b), 45.0);
    // Upper left and upper right of the centre (100, 100); nothing below or in the hole.
    QCOMPARE(menu.actionAt(QPoint(40, 40)), a);
    QCOMPARE(menu.actionAt(QPoint(160, 40)), b);
    QCOMPARE(menu.actionAt(QPoint(100, 160)), nullptr);
    QCOMPARE(menu.actionAt(QPoint(100, 100)), nullptr);
    // The two segments meet straight above the centre, at x = 100. Points 3 pixels to either side
    // must already belong to different actions.
    QCOMPARE(menu.actionAt(QPoint(97, 10)), a);
    QCOMPARE(menu.actionAt(QPoint(103, 10)), b);
    const QPainterPath ring = menu.path(nullptr);
    QVERIFY(ring.contains(QPointF(100, 20)));
    QVERIFY(!ring.contains(QPointF(100, 180)));
    // 270 / 225 in debug: three actions at 180, 90 and 0 degrees.
    KpTouchMenuGI debug(*myItem, 270, 225);
    QAction* c1 = debug.addAction("x", "X", 2);
    QAction* c2 = debug.addAction("y", "Y", 2);
    QAction* c3 = debug.addAction("z", "Z", 2);
    QCOMPARE(debug.angleCenter(c1), 180.0);
    QCOMPARE(debug.angleCenter(c2), 90.0);
    QCOMPARE(debug.angleCenter(c3), 0.0);
    QCOMPARE(debug.actionAt(QPoint(20, 100)), c1);
    QCOMPARE(debug.actionAt(QPoint(100, 20)), c2);
    QCOMPARE(debug.actionAt(QPoint(180, 100)), c3);
}

void tst_KpGViewMenus::ringInput()
{
    myScene->setInTouchMode(true);
    {
        QPointer<KpTouchMenuGI> menu = new KpTouchMenuGI(*myItem, 180, 180);
        menu->addAction("first", "First", 2);
        menu->addAction("second", "Second", 2);
        menu->setVisible(true);
        // The pointer is moved onto the segment before the release. The release runs the action
        // and the menu then disposes of itself.
        QTest::mouseMove(menu, QPoint(40, 40));
        QTest::mouseRelease(menu, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(myItem->actionsRun, QStringList{"first"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(menu.isNull());
    }
    {
        QPointer<KpTouchMenuGI> menu = new KpTouchMenuGI(*myItem, 180, 180);
        menu->addAction("first", "First", 2);
        QAction* off = menu->addAction("second", "Second", 2);
        off->setEnabled(false);
        menu->setVisible(true);
        // Releasing on a disabled segment neither runs it nor closes the menu. actionsRun still
        // holds the one entry of the block above, so an unchanged list means that nothing ran.
        QTest::mouseRelease(menu, Qt::LeftButton, {}, QPoint(160, 40));
        QCOMPARE(myItem->actionsRun, QStringList{"first"}); // the disabled one ran nothing
        QVERIFY(!menu.isNull() && menu->isVisible());
        QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(100, 180)); // outside every segment
        QCOMPARE(myItem->actionsRun, QStringList{"first"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(menu.isNull());
    }
}

QTEST_MAIN(tst_KpGViewMenus)
#include "tst_KpGViewMenus.moc"
