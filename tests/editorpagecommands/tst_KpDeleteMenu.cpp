// The delete menu: the choice dialog, what each action removes and tells the user, and that
// a removal is one undo step.

#include "KpActionCommand.h"
#include "KpComBase.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFrame.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtTest/QTest>

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

class CountedAction : public KpActionCommand
{
public:
    CountedAction(KpComplexProduct& product, const QString& name)
        : KpActionCommand(product, name)
    {
    }
    ~CountedAction() override { ++destroyed; }
    QList<KpComBase*> createCommands() override
    {
        asked << name();
        return {};
    }
    // Static because the instances are already deleted when the test looks. The values outlive a
    // test, so whoever reads them resets them first.
    static int destroyed;
    static QStringList asked;
};
int CountedAction::destroyed = 0;
QStringList CountedAction::asked;

// Chooses the radio button with that index and accepts; records what the dialog offered.
std::function<int(QDialog*)> choose(int index, QStringList* offered = nullptr,
                                    bool* firstChecked = nullptr)
{
    // The capture copies the pointers, not what they point to, so the caller's list and flag must
    // live until the dialog has run. The result is the dialog's return code.
    return [=](QDialog* dialog) {
        const QList<QRadioButton*> buttons = dialog->findChildren<QRadioButton*>();
        // The first label's text comes first, then the button texts in child order. That same
        // order is what index counts in.
        if (offered) {
            if (QLabel* label = dialog->findChild<QLabel*>())
                *offered << label->text();
            for (QRadioButton* button : buttons)
                *offered << button->text();
        }
        if (firstChecked)
            *firstChecked = !buttons.isEmpty() && buttons.first()->isChecked();
        // A negative index stands for cancelling. It is tested after the recording, so a cancelled
        // dialog can still be inspected, and before at(), which needs a valid index.
        if (index < 0)
            return int(QDialog::Rejected);
        buttons.at(index)->setChecked(true);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Qt Test runs init() and cleanup() around every test slot and every data row, so each one starts
// with a new product, an empty list of box texts and no queued dialog answers of its own.
class tst_KpDeleteMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogOffersTheThreeActions();
    void removesBackgroundsAsOneStep();
    void nothingToRemove_data();
    void nothingToRemove();
    void removesFramesAsOneStep();
    void removesPicturesFromBoxesAsOneStep();
    void cancelRemovesNothing();
    void chooseActionDeletesEveryAction();

private:
    KpGIPageGroup* makeGroup();

    std::unique_ptr<KpEditorHost> myEnv;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpDeleteMenu::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myDialogs = KpScriptedDialogs::install();
    // Message boxes are modal; an automatic Ok keeps deleteMenu() from waiting for a user. The
    // texts are collected in a shared list, hence the clearing.
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    boxTexts().clear();
    // The container folder is created in the tree held by myEnv, so the host must exist before the
    // product.
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("delete.cpr")), "5001");
}

void tst_KpDeleteMenu::cleanup()
{
    // Teardown runs against the order of init(): the product goes while the host and its folder
    // tree still exist. Qt Test calls this after a failed check too, so tests need no cleanup of
    // their own.
    delete myProduct;
    myDialogs.reset();
    KpScriptedDialogs::uninstall();
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

KpGIPageGroup* tst_KpDeleteMenu::makeGroup()
{
    return KpEditorTestSupport::addSpread(*myProduct, 2);
}

void tst_KpDeleteMenu::dialogOffersTheThreeActions()
{
    makeGroup();
    QStringList offered;
    bool firstChecked = false;
    // Rejecting keeps this test to the dialog's contents: the answer records the texts and the
    // preselection, and no action follows.
    myDialogs->dialogs << choose(-1, &offered, &firstChecked);
    myProduct->deleteMenu();
    QCOMPARE(offered, (QStringList{"What kind of elements do you want to remove?",
                                   "Remove all Backgrounds", "Remove all Frames and Shadows",
                                   "Remove all Images from Image Boxes"}));
    QVERIFY(firstChecked);
}

void tst_KpDeleteMenu::removesBackgroundsAsOneStep()
{
    KpGIPageGroup* first = makeGroup();
    KpGIPageGroup* second = makeGroup();
    QList<KpTestRectItem*> removable;
    // Two backgrounds on the first group and one on the second, so the single undo step has to
    // span groups and put each item back under its own parent.
    for (KpGIPageGroup* group : {first, first, second}) {
        auto* item = new KpTestRectItem(QRectF(0, 0, 100, 100), group);
        item->setBackground(true);
        removable << item;
    }
    // A background that may not be removed: it causes the warning and is left out of the count.
    // The picture below is no background and must be left alone without any message.
    auto* fixed = new KpTestRectItem(QRectF(100, 0, 100, 100), second);
    fixed->setBackground(true);
    fixed->setRemovable(false);
    auto* picture = new KpTestRectItem(QRectF(10, 10, 20, 20), first);

    QUndoStack* stack = myProduct->undoStack();
    myDialogs->dialogs << choose(0);
    myProduct->deleteMenu();

    // The warning about what stays comes before the result. Four backgrounds exist, one is fixed,
    // so the count is 3.
    QCOMPARE(boxTexts(), (QStringList{"There are backgrounds you cannot remove.|",
                                      "3 backgrounds are removed.|"}));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString());
    // A removed item has left its scene but is still alive, since undo needs it again; that is why
    // the pointers may be used here.
    for (KpTestRectItem* item : removable)
        QVERIFY(!item->toGI()->scene());
    QVERIFY(fixed->toGI()->scene());
    QVERIFY(picture->toGI()->scene());

    stack->undo();
    QCOMPARE(removable.at(0)->toGI()->parentItem(), first->toGI());
    QCOMPARE(removable.at(1)->toGI()->parentItem(), first->toGI());
    QCOMPARE(removable.at(2)->toGI()->parentItem(), second->toGI());
    stack->redo();
    QVERIFY(!removable.at(2)->toGI()->scene());
}

void tst_KpDeleteMenu::nothingToRemove_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");
    // The number is the position of the radio button, in the order checked by
    // dialogOffersTheThreeActions().
    QTest::newRow("backgrounds") << 0 << "There is no background to remove.|";
    QTest::newRow("frames") << 1 << "There is no frame nor shadow to remove.|";
    QTest::newRow("pictures") << 2 << "There is no image to remove from a box.|";
}

void tst_KpDeleteMenu::nothingToRemove()
{
    QFETCH(int, action);
    QFETCH(QString, message);
    KpGIPageGroup* group = makeGroup();
    // A plain item that fits none of the three actions, so the spread is not empty and yet each
    // row finds nothing.
    new KpTestRectItem(QRectF(10, 10, 20, 20), group);
    myDialogs->dialogs << choose(action);
    myProduct->deleteMenu();
    QCOMPARE(boxTexts(), QStringList{message});
    // An action without candidates must not leave an empty step on the stack.
    QCOMPARE(myProduct->undoStack()->count(), 0);
}

void tst_KpDeleteMenu::removesFramesAsOneStep()
{
    KpGIPageGroup* group = makeGroup();
    QList<KpGIColor*> areas;
    for (int i = 0; i < 3; ++i) {
        // The areas start at x = 10, 40 and 70 and are 20 wide, so they never overlap.
        auto* area = new KpGIColor(QRectF(10 + 30 * i, 10, 20, 20), Qt::red, false,
                                   {KpPage::inlet_left});
        area->toGI()->setParentItem(group->toGI());
        areas << area;
    }
    // swapFrame() hands back the frame worn before, and the caller has to delete it.
    delete areas.at(0)->swapFrame(new KpFrame(Qt::blue, 1.0));
    delete areas.at(1)->swapFrame(new KpFrame(Qt::blue, 1.0));
    // Framed but not editable: it brings up the warning and keeps its frame, so only the first
    // area counts as removed.
    areas.at(1)->setCanEditFrame(false);
    // The third wears no frame: not a candidate.
    myDialogs->dialogs << choose(1);
    myProduct->deleteMenu();
    QCOMPARE(boxTexts(), (QStringList{"There are frames or shadows you cannot remove.|",
                                      "1 frames and shadows are removed.|"}));
    QVERIFY(!areas.at(0)->frame());
    QVERIFY(areas.at(1)->frame());
    myProduct->undoStack()->undo();
    QVERIFY(areas.at(0)->frame());
}

// Three boxes with pictures (one picture fixed), a background picture and an empty box: two
// pictures go in one step, the boxes stay.
void tst_KpDeleteMenu::removesPicturesFromBoxesAsOneStep()
{
    KpGIPageGroup* group = makeGroup();
    // Each call makes a separate content object, so no two boxes share a picture.
    auto content = [this] {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return KpGIImgContent::createNewImg(image, myProduct->containerDir());
    };
    auto addBox = [group](const QRectF& rect, KpGIImgContent* picture, bool background) {
        auto* box = new KpGIImg(rect, picture, false, background);
        box->setPageIDs({KpPage::inlet_left});
        box->toGI()->setParentItem(group->toGI());
        return box;
    };
    QList<KpGIImg*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes << addBox(QRectF(10 + 30 * i, 10, 20, 20), content(), false);
    // The lock sits on the content, not on the box.
    boxes.at(1)->imgContent()->setRemovable(false);
    KpGIImg* background = addBox(QRectF(0, 0, 100, 100), content(), true);
    KpGIImg* empty = addBox(QRectF(10, 50, 20, 20), nullptr, false);
    // Makes sure the pictures exist beforehand; otherwise the later checks for missing content
    // would pass without anything having been removed.
    QVERIFY(boxes.at(0)->imgContent() && boxes.at(2)->imgContent() && background->imgContent());
    // Kept to show that undo puts back the very same content object, not a copy.
    KpGIImgContent* removedFirst = boxes.at(0)->imgContent();

    myDialogs->dialogs << choose(2);
    myProduct->deleteMenu();

    // Three ordinary boxes less the fixed one give 2; neither the background picture nor the empty
    // box is counted.
    QCOMPARE(boxTexts(), (QStringList{"There are images you cannot remove.|",
                                      "2 images are removed from boxes.|"}));
    QCOMPARE(myProduct->undoStack()->count(), 1);
    QVERIFY(!boxes.at(0)->imgContent());
    QVERIFY(boxes.at(1)->imgContent());
    QVERIFY(!boxes.at(2)->imgContent());
    QVERIFY(background->imgContent());
    QVERIFY(!empty->imgContent());
    for (KpGIImg* box : boxes)
        QCOMPARE(box->toGI()->parentItem(), group->toGI());

    myProduct->undoStack()->undo();
    QCOMPARE(boxes.at(0)->imgContent(), removedFirst);
    QVERIFY(boxes.at(2)->imgContent());
    myProduct->undoStack()->redo();
    QVERIFY(!boxes.at(0)->imgContent());
}

void tst_KpDeleteMenu::cancelRemovesNothing()
{
    KpGIPageGroup* group = makeGroup();
    // A removable background is there, so cancelling is the only reason for nothing to happen.
    auto* background = new KpTestRectItem(QRectF(0, 0, 100, 100), group);
    background->setBackground(true);
    myDialogs->dialogs << choose(-1);
    myProduct->deleteMenu();
    QVERIFY(boxTexts().isEmpty());
    QCOMPARE(myProduct->undoStack()->count(), 0);
    QVERIFY(background->toGI()->scene());
}

void tst_KpDeleteMenu::chooseActionDeletesEveryAction()
{
    CountedAction::destroyed = 0;
    CountedAction::asked.clear();
    // Index 1 picks the second action, "b".
    myDialogs->dialogs << choose(1);
    // The chosen action answers no command: nothing is pushed; both actions are gone.
    QVERIFY(!KpActionCommand::chooseAction(
        "?", {new CountedAction(*myProduct, "a"), new CountedAction(*myProduct, "b")},
        *myProduct->undoStack()));
    // Only the chosen action is asked for commands, but the call takes ownership of the whole list
    // and deletes "a" as well.
    QCOMPARE(CountedAction::asked, QStringList{"b"});
    QCOMPARE(CountedAction::destroyed, 2);
    QCOMPARE(myProduct->undoStack()->count(), 0);

    // Cancelled: nobody is asked, every action is deleted all the same.
    CountedAction::destroyed = 0;
    // No answer is queued for this dialog, and the test expects that to count as cancelling.
    QVERIFY(!KpActionCommand::chooseAction("?", {new CountedAction(*myProduct, "c")},
                                           *myProduct->undoStack()));
    // The list was not cleared since the first half, so an unchanged "b" proves that "c" was never
    // asked.
    QCOMPARE(CountedAction::asked, QStringList{"b"});
    QCOMPARE(CountedAction::destroyed, 1);
}

QTEST_MAIN(tst_KpDeleteMenu)
#include "tst_KpDeleteMenu.moc"
