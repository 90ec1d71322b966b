// The item commands and the undo protocol: what each step leaves in the scene, that each step
// saves once, and what a command disposes of when the stack drops it.

#include "KpComAddItem.h"
#include "KpComDeleteItem.h"
#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;

namespace {

// MoveItemLast and MoveItemFirst are named after the place of the item among the arguments of
// KpComMove: last passes the old values for an item that has moved already, first passes the new
// values.
enum Kind { Add, DeleteWithParent, DeleteTopLevel, MoveItemLast, MoveItemFirst, ChangeZ };

// A copy by value of what a command may change, so that earlier states can still be compared when
// the item itself has moved on. The parent is not part of it and is checked on the item.
struct State
{
    bool inScene;
    bool selected;
    QPointF pos;
    QTransform matrix;
    double z;
};

} // namespace

// Needed to carry the enum in a test data column; the macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class tst_KpComItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void protocol_data();
    void protocol();
    void disposal_data();
    void disposal();
    void execGrouping();
    void directRunIsFinal();

private:
    State state(KpTestRectItem* item) const;

    std::unique_ptr<KpEditorHost> myEnv;
    // Deleted in cleanup(); disposal() deletes it early and sets it to null, which makes the
    // second delete harmless.
    KpCountingProduct* myProduct = nullptr;
    KpGIPageGroup* myPageGroup = nullptr;
    KpGScene* myScene = nullptr;
    KpTestRectItem* myOther = nullptr;
};

void tst_KpComItems::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myProduct = new KpCountingProduct(QDir(myEnv->tree.newContainer(QStringLiteral("commands"))),
                                    QStringLiteral("5001"));
    myPageGroup = new KpGIPageGroup(*myProduct, QRectF(0, 0, 400, 200),
                                    {KpPage(QRectF(0, 0, 200, 200), 4),
                                     KpPage(QRectF(200, 0, 200, 200), 5)},
                                    2);
    myProduct->addPageGroup(myPageGroup, 0);
    myScene = myPageGroup->kpgscene();
    QVERIFY(myScene);
    myOther = new KpTestRectItem(QRectF(0, 0, 30, 30), myPageGroup);
    myOther->setPos(20, 20);
    // From here on the counter holds only what the commands cause, whatever the setup saved.
    myProduct->saves = 0;
}

void tst_KpComItems::cleanup()
{
    // The product works in a folder made through myEnv, so it goes first.
    delete myProduct;
    myProduct = nullptr;
    myEnv.reset();
}

State tst_KpComItems::state(KpTestRectItem* item) const
{
    return {item->scene() == myScene, item->isSelected(), item->pos(), item->matrixGI(),
            item->zValue()};
}

void tst_KpComItems::protocol_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("add") << Add << "addGIBase";
    QTest::newRow("delete with parent") << DeleteWithParent << "deleteItem";
    QTest::newRow("delete top level") << DeleteTopLevel << "deleteItem";
    QTest::newRow("move, item last") << MoveItemLast << "Move";
    QTest::newRow("move, item first") << MoveItemFirst << "Move";
    QTest::newRow("changeZ") << ChangeZ << "changeZ";
}

void tst_KpComItems::protocol()
{
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QUndoStack* stack = myProduct->undoStack();
    const bool topLevel = kind == DeleteTopLevel;
    auto* item = new KpTestRectItem(QRectF(0, 0, 50, 40), topLevel ? nullptr : myPageGroup);
    if (topLevel)
        myScene->addItem(item);
    item->setPos(100, 50);
    item->setZValue(3);
    const QTransform turned = QTransform().rotate(90);
    const QTransform mirrored = QTransform::fromScale(-1, 1);
    // Gives the add command a selection to clear, and its undo one to bring back.
    myOther->setSelected(true);
    // Taken before the MoveItemLast case moves the item: undo has to get back to (100, 50), not to
    // the position at the time of the push.
    const State before = state(item);

    KpComBase* command = nullptr;
    switch (kind) {
    case Add:
        command = new KpComAddItem(item);
        break;
    case DeleteWithParent:
    case DeleteTopLevel:
        command = new KpComDeleteItem(item);
        break;
    case MoveItemLast: {
        const QPointF oldPos = item->pos();
        const QTransform oldMatrix = item->matrixGI();
        item->setPos(150, 60); // the user moved and turned it already
        item->setMatrixGI(turned, false);
        // Only the old values are passed, so the new ones can come only from the item. That is why
        // it has to be moved before.
        command = new KpComMove(oldPos, oldMatrix, item);
        break;
    }
    case MoveItemFirst:
        command = new KpComMove(item, QPointF(150, 60), mirrored);
        break;
    case ChangeZ:
        command = new KpComMove(item, 7.0);
        break;
    }
    QCOMPARE(command->text(), text);
    // push() hands the command to the stack and calls its redo(), so this is the first run and the
    // first save.
    stack->push(command);
    QCOMPARE(myProduct->saves, 1);
    const State after = state(item);

    switch (kind) {
    case Add:
        // The first redo leaves the item where the caller put it and selects it alone.
        QVERIFY(after.inScene);
        QCOMPARE(item->parentItem(), myPageGroup->toGI());
        QVERIFY(after.selected);
        QVERIFY(!myOther->isSelected());
        break;
    case DeleteWithParent:
    case DeleteTopLevel:
        // The item has left the scene but must stay alive, because undo puts the same object back.
        QVERIFY(!after.inScene);
        break;
    case MoveItemLast:
        QCOMPARE(after.pos, QPointF(150, 60));
        QCOMPARE(after.matrix, turned);
        break;
    case MoveItemFirst:
        QCOMPARE(after.pos, QPointF(150, 60));
        QCOMPARE(after.matrix, mirrored);
        QCOMPARE(after.z, before.z);
        break;
    case ChangeZ:
        QCOMPARE(after.pos, before.pos);
        QCOMPARE(after.matrix, before.matrix);
        QCOMPARE(after.z, 7.0);
        break;
    }

    // An undo saves just like a run: 1 for the push, 2 here, 3 after the redo below.
    stack->undo();
    QCOMPARE(myProduct->saves, 2);
    const State undone = state(item);
    if (kind == Add) {
        QVERIFY(!undone.inScene);
        QVERIFY(myOther->isSelected()); // what was selected before is selected again
    } else {
        QCOMPARE(undone.inScene, true);
        QCOMPARE(undone.pos, before.pos);
        QCOMPARE(undone.matrix, before.matrix);
        QCOMPARE(undone.z, before.z);
        QCOMPARE(item->parentItem(), topLevel ? nullptr : myPageGroup->toGI());
    }

    stack->redo();
    QCOMPARE(myProduct->saves, 3);
    const State redone = state(item);
    // For MoveItemLast this is the first time the command itself has to bring the item to (150,
    // 60); at the push it was there already.
    QCOMPARE(redone.inScene, after.inScene);
    QCOMPARE(redone.pos, after.pos);
    QCOMPARE(redone.matrix, after.matrix);
    QCOMPARE(redone.z, after.z);
    if (kind == Add) {
        QCOMPARE(item->parentItem(), myPageGroup->toGI()); // again under the same parent
        QVERIFY(redone.selected);
    }
    if (!redone.inScene)
        stack->undo(); // leave the item to the scene for the cleanup
}

// A dropped command disposes of the item exactly when the item is out of the scene at that moment:
// after an undone add or a deletion that still stands. In the other rows the item belongs to the
// scene, and disposing of it as well would delete it twice.
void tst_KpComItems::disposal_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("undoFirst");
    QTest::addColumn<int>("disposed");
    QTest::newRow("add done: nothing") << Add << false << 0;
    QTest::newRow("add undone: the item") << Add << true << 1;
    QTest::newRow("delete done: the item") << DeleteWithParent << false << 1;
    QTest::newRow("delete undone: nothing") << DeleteWithParent << true << 0;
    QTest::newRow("move: nothing") << MoveItemFirst << false << 0;
}

void tst_KpComItems::disposal()
{
    QFETCH(Kind, kind);
    QFETCH(bool, undoFirst);
    QFETCH(int, disposed);
    auto* item = new KpTestRectItem(QRectF(0, 0, 50, 40), myPageGroup);
    KpComBase* command = nullptr;
    if (kind == Add)
        command = new KpComAddItem(item);
    else if (kind == DeleteWithParent)
        command = new KpComDeleteItem(item);
    else
        command = new KpComMove(item, QPointF(1, 1), QTransform());
    myProduct->undoStack()->push(command);
    if (undoFirst)
        myProduct->undoStack()->undo();
    // The counter is static and runs on from test to test, so only differences count.
    const int destroyedBefore = KpTestRectItem::destroyed;
    // clear() deletes the commands, and it is their destruction that hands the item over.
    myProduct->undoStack()->clear();
    // Handed to the scene's delete-later set, not deleted yet.
    QCOMPARE(myScene->itemsToDeleteLaterCount(), disposed);
    QCOMPARE(KpTestRectItem::destroyed, destroyedBefore);
    const bool inScene = item->scene() == myScene;
    QCOMPARE(inScene, disposed == 0);
    // The scene deletes them with itself; the items still in it go with it too.
    delete myProduct;
    myProduct = nullptr;
    QCOMPARE(KpTestRectItem::destroyed, destroyedBefore + 2); // the item and myOther
}

// The number of commands and the text decide how exec() fills the stack: an empty list is refused,
// one command goes on with its own text, several become one step if there is a text and separate
// steps if not. The z values rise from 1 to 5, so the value tells which command ran last.
void tst_KpComItems::execGrouping()
{
    QUndoStack* stack = myProduct->undoStack();
    auto* a = new KpTestRectItem(QRectF(0, 0, 10, 10), myPageGroup);
    QVERIFY(!KpComplexProduct::exec({}, true, myProduct, QStringLiteral("macro")));
    QVERIFY(KpComplexProduct::exec({new KpComMove(a, 1.0)}, true, myProduct,
                                   QStringLiteral("macro")));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("changeZ")); // one command: no macro
    QVERIFY(KpComplexProduct::exec({new KpComMove(a, 2.0), new KpComMove(a, 3.0)}, true,
                                   myProduct, QString()));
    QCOMPARE(stack->count(), 3); // no text: separate steps
    myProduct->saves = 0;
    QVERIFY(KpComplexProduct::exec({new KpComMove(a, 4.0), new KpComMove(a, 5.0)}, true,
                                   myProduct, QStringLiteral("both")));
    QCOMPARE(stack->count(), 4);
    QCOMPARE(stack->text(3), QStringLiteral("both"));
    // Each command in the macro saves for itself; the macro adds no save of its own.
    QCOMPARE(myProduct->saves, 2);
    QCOMPARE(a->zValue(), 5.0);
    // The z value goes from 5 back to 3, which the last of the separate steps had left.
    stack->undo(); // one step takes both back
    QCOMPARE(a->zValue(), 3.0);
}

// Without a product there is no undo stack and nothing can take the deletion back, so the item is
// in the scene's delete-later set as soon as exec() returns.
void tst_KpComItems::directRunIsFinal()
{
    auto* item = new KpTestRectItem(QRectF(0, 0, 10, 10), myPageGroup);
    // Has to come before the call and match the text exactly; the test also fails if the warning
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg,
                         "KpComplexProduct::exec WARNING Should put commands on Undo-Stack but "
                         "that is 0. Executing commands without putting them on Undo-Stack.");
    QVERIFY(KpComplexProduct::exec({new KpComDeleteItem(item)}, true, nullptr, QString()));
    QVERIFY(item->scene() == nullptr);
    QCOMPARE(myScene->itemsToDeleteLaterCount(), 1);
    // The product's own stack is not used in place of the missing one.
    QCOMPARE(myProduct->undoStack()->count(), 0);
}

QTEST_MAIN(tst_KpComItems)
#include "tst_KpComItems.moc"
