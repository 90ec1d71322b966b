// The editor widget's tool actions: the signals that follow the selection, the properties
// window, the page-count and layout-mode selectors, the forwarding slots and the mouse and
// touch mode.

#include "KpComChangeNumberOfPages.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGITextBox.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpTestRectItem.h"

#include "KpMessageBox.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

// A test rectangle that says it is another kind of item.
class TypedItem : public KpTestRectItem
{
public:
    // The given number takes the place of the item's real kind, so code that asks type() can be
    // led to any branch without building the real item.
    TypedItem(int type, const QRectF& rect, KpGIBase* parent)
        : KpTestRectItem(rect, parent), myType(type)
    {
    }
    int type() const override { return myType; }
    int myType;
};

// Page counts of its variants; records what the widget asks.
class PagesProduct : public KpComplexProduct
{
public:
    using KpComplexProduct::KpComplexProduct;
    // The counts lie 4 apart around the 24 that init() stores, so one choice adds 4 pages and the
    // other removes 4.
    QStringList numPagesList() override { return {"20", "24", "28"}; }
    // The count is recorded before it is checked, so one that is not on the list, such as 26,
    // still shows up in switched although the answer is false.
    bool setNumberOfPages(int pages) override
    {
        switched << pages;
        return numPagesList().contains(QString::number(pages));
    }
    // Nothing is added to the product: the request is only logged, for example as "add 4 end", and
    // the answer field decides whether it counts as accepted. A null widget is refused.
    bool addPageGroups(KpLayoutWidget* widget, int pages, bool atEnd) override
    {
        calls << QString("add %1 %2").arg(pages).arg(atEnd ? "end" : "here");
        return widget && answer;
    }
    bool removePageGroups(KpLayoutWidget* widget, int pages, bool atEnd) override
    {
        calls << QString("remove %1 %2").arg(pages).arg(atEnd ? "end" : "here");
        return widget && answer;
    }
    void setTheme(bool on) { myIsTheme = on; }
    QStringList calls;
    // Counts in the order they were announced. Tests clear the list after showProduct(), so that
    // calls made while the product is set up do not mix in.
    QList<int> switched;
    bool answer = true;
};

} // namespace

// Drives a real editor widget over a product whose page-count calls are recorded. init() and
// cleanup() build and remove the environment, widget and product around each test run, data rows
// included. A test usually adds its page groups first, then calls showProduct(), and only then
// attaches its signal spies, so that signals from loading are not counted.
class tst_KpToolActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectionSignals_data();
    void selectionSignals();
    void moveSignalsAtTheEnds();
    void forwardingSlots();
    void propertiesWindowFollowsTheSelection();
    void pageCountSelector_data();
    void pageCountSelector();
    void pageCountCommandTellsTheWidget();
    void pageCountCommandWithoutPageGroups();
    void layoutMode();
    void themeHidesTheSelectors();
    void mouseAndTouchMode();

private:
    KpGIPageGroup* addGroup(char layoutType);
    // Counts page groups from 1, as setCurrentScene() does, while pageGroupAt() counts from 0:
    // page group 3 is pageGroupAt(2).
    void showProduct(int pageGroup = 1);

    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    // Belongs to the test until the widget has taken it through setProduct(); cleanup() relies on
    // this to delete it exactly once.
    PagesProduct* myProduct = nullptr;
};

// The stored page count has to be in place before the product is created for the same ID, and the
// list of box texts is shared by all tests, so it is emptied here. Boxes are answered with Ok from
// the start, so that none waits for a user.
void tst_KpToolActions::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"pages", "24"}};
    boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = new KpLayoutWidget();
    myWidget->myView = new KpGView(myWidget);
    myProduct = new PagesProduct(QDir(myEnv->tree.newContainer("tools.cpr")), "5001");
}

// The order matters. A product the widget never received is deleted here, otherwise it is left to
// the widget. Boxes are still answered while the widget goes away, and the environment is released
// last because the product's container lies in its tree.
void tst_KpToolActions::cleanup()
{
    if (!myWidget->product())
        delete myProduct;
    delete myWidget;
    myWidget = nullptr;
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

// Adds to whatever myProduct points to at the time. In these tests layout type 1 stands for a
// cover and 2 for an inner spread.
KpGIPageGroup* tst_KpToolActions::addGroup(char layoutType)
{
    return KpEditorTestSupport::addSpread(*myProduct, layoutType);
}

// The product must be set first, because the page group is chosen among its groups.
void tst_KpToolActions::showProduct(int pageGroup)
{
    myWidget->setProduct(myProduct);
    myWidget->setCurrentScene(pageGroup);
}

// Each digit is the last value of one signal. Full rows hold seven digits; rows for real items
// hold four, namely item, text, colour and image, and the test fills in the middle three.
void tst_KpToolActions::selectionSignals_data()
{
    QTest::addColumn<int>("type");      // 0: nothing selected
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("expected");

    const int user = QGraphicsItem::UserType;
    // item deletable editable turn text color image; for the real kinds (texts, picture,
    // colour area) the middle three come from the item itself and only the rest is given.
    QTest::newRow("empty selection") << 0 << false << "0 0 0 0 0 0 0";
    QTest::newRow("item") << user + 90 << false << "1 1 0 1 0 0 0";
    // Being a background changes only the first digit: no item is reported as selected, but the
    // picture can still be deleted and turned.
    QTest::newRow("background picture") << user + 90 << true << "0 1 0 1 0 0 0";
    QTest::newRow("simple text") << int(KpGIText::Type) << false << "1 1 0 0";
    QTest::newRow("text box") << int(KpGITextBox::Type) << false << "1 0 0 0";
    QTest::newRow("picture in a box") << int(KpGIImgContent::Type) << false << "1 0 0 1";
    QTest::newRow("colour area") << user + 5 << false << "1 0 1 0";
}

// Builds one item of the row's kind, selects it and compares the last value of every signal.
// Either selected or real is set, never both; with neither, the empty selection is tested.
void tst_KpToolActions::selectionSignals()
{
    QFETCH(int, type);
    QFETCH(bool, background);
    QFETCH(QString, expected);

    KpGIPageGroup* group = addGroup(2);
    KpTestRectItem* selected = nullptr;
    KpGIBase* real = nullptr;
    bool framed = false;
    bool fullFilter = false;
    if (type == QGraphicsItem::UserType + 5) {
        // A real colour area: the factory knows the kind by its type.
        auto* area = new KpGIColor(QRectF(0, 0, 40, 40), Qt::red, background,
                                   {KpPage::inlet_left});
        area->toGI()->setParentItem(group->toGI());
        real = area;
        framed = true;
    } else if (type == KpGIText::Type) {
        real = new KpGIText(group);
    } else if (type == KpGITextBox::Type) {
        real = new KpGITextBox(group);
    } else if (type == KpGIImgContent::Type) {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        auto* box = new KpGIImg(QRectF(10, 10, 40, 40),
                                KpGIImgContent::createNewImg(picture, myProduct->containerDir()),
                                false, background);
        box->setPageIDs({KpPage::inlet_left});
        box->toGI()->setParentItem(group->toGI());
        // The content is used through its pointer further down, so the test has to stop here if
        // the box has none.
        QVERIFY(box->imgContent());
        // The content inside the box is what gets selected, while the box around it decides
        // whether a filter on the whole is possible.
        real = box->imgContent();
        fullFilter = box->canApplyFullFilter();
    } else if (type) {
        selected = new TypedItem(type, QRectF(10, 10, 40, 40), group);
        selected->setBackground(background);
    }
    // Puts the item's own answers behind the first digit. With "1 0 0 1" and an item that is
    // removable and editable but cannot turn, the text becomes "1 1 1 0 0 0 1".
    if (real) {
        const QStringList rest = expected.split(' ');
        expected = QString("%1 %2 %3 %4 %5")
                       .arg(rest.at(0))
                       .arg(int(real->isRemovable()))
                       .arg(int(real->allowEdit()))
                       .arg(int(real->canTurn()))
                       .arg(rest.mid(1).join(' '));
    }
    showProduct();

    QSignalSpy item(myWidget, &KpLayoutWidget::itemSelected);
    QSignalSpy deletable(myWidget, &KpLayoutWidget::deletableItemSelected);
    QSignalSpy editable(myWidget, &KpLayoutWidget::editableItemSelected);
    QSignalSpy turn(myWidget, &KpLayoutWidget::canPressTurnButtons);
    QSignalSpy text(myWidget, &KpLayoutWidget::textItemSelected);
    QSignalSpy color(myWidget, &KpLayoutWidget::colorSelected);
    QSignalSpy image(myWidget, &KpLayoutWidget::imageSelected);
    QSignalSpy frame(myWidget, &KpLayoutWidget::frameItemSelected);
    QSignalSpy filter(myWidget, &KpLayoutWidget::canApplyFullFilter);
    if (selected)
        selected->toGI()->setSelected(true);
    else if (real)
        real->toGI()->setSelected(true);
    else
        myWidget->sceneSelectionChanged();

    // A signal that never came yields "-", which keeps it apart from one that came with false.
    const auto last = [](const QSignalSpy& spy) {
        return spy.isEmpty() ? QString("-") : QString::number(spy.last().at(0).toBool());
    };
    const QString got = QStringList{last(item),  last(deletable), last(editable), last(turn),
                                    last(text),  last(color),     last(image)}
                            .join(' ');
    QCOMPARE(got, expected);
    // Only the colour area is a framed item whose frame can be edited here (a text box's
    // frame needs a frame resource); only a picture's box can take a filter on the whole.
    if (type != KpGITextBox::Type)
        QCOMPARE(last(frame), QString(framed ? "1" : "0"));
    QCOMPARE(last(filter), QString(fullFilter ? "1" : "0"));
}

// The two digits are forward, then backward. Four page groups are used so that the inner spreads
// include a first, a middle and a last one.
void tst_KpToolActions::moveSignalsAtTheEnds()
{
    addGroup(1); // a cover does not move
    addGroup(2);
    addGroup(2);
    addGroup(2);
    showProduct();
    QSignalSpy forward(myWidget, &KpLayoutWidget::canMoveForward);
    QSignalSpy backward(myWidget, &KpLayoutWidget::canMoveBackward);
    const auto at = [&](int pageGroup) {
        myWidget->setCurrentScene(pageGroup);
        // Called directly because changing the page group alone need not change a selection; the
        // spies must hold a value before last() is read.
        myWidget->sceneSelectionChanged();
        return QString("%1%2").arg(forward.last().at(0).toBool()).arg(backward.last().at(0).toBool());
    };
    QCOMPARE(at(2), QString("01")); // first inner spread: the cover stays in front
    QCOMPARE(at(3), QString("11"));
    QCOMPARE(at(4), QString("10")); // the last one
    QCOMPARE(at(1), QString("00"));

    // Page group 3 has index 2. Forward means towards the front, so it moves to index 1, and a
    // single undo brings it back.
    myWidget->setCurrentScene(3);
    KpGIPageGroup* third = myProduct->pageGroupAt(2);
    myWidget->movePageForward();
    QCOMPARE(myProduct->pageGroupAt(1), third);
    myProduct->undoStack()->undo();
    QCOMPARE(myProduct->pageGroupAt(2), third);
}

// Checks that the slots act on the selected item and go through the product's undo stack. The two
// items overlap and start at -100 and -99, so moving the lower one to the front must reverse their
// order.
void tst_KpToolActions::forwardingSlots()
{
    KpGIPageGroup* group = addGroup(2);
    auto* back = new KpTestRectItem(QRectF(10, 10, 40, 40), group);
    auto* front = new KpTestRectItem(QRectF(20, 20, 40, 40), group);
    back->toGI()->setZValue(-100);
    front->toGI()->setZValue(-99);
    showProduct();
    QUndoStack* stack = myProduct->undoStack();

    back->toGI()->setSelected(true);
    myWidget->itemToFront();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("changeZ"));
    QVERIFY(back->toGI()->zValue() > front->toGI()->zValue());
    myWidget->itemToBack();
    QVERIFY(back->toGI()->zValue() < front->toGI()->zValue());

    myWidget->deleteSelectedItem();
    // The deleted item has left the scene but still exists: the undo below puts the same object
    // back under its page group, so the pointer stays usable.
    QVERIFY(!back->toGI()->scene());
    stack->undo();
    QCOMPARE(back->toGI()->parentItem(), group->toGI());

    // Nothing selected: the slots change nothing.
    myWidget->myView->scene()->clearSelection();
    const int steps = stack->count();
    myWidget->itemToFront();
    myWidget->deleteSelectedItem();
    myWidget->turnClockwise();
    QCOMPARE(stack->count(), steps);
}

// One window stays open while its content is replaced: each newly selected item brings its own
// panel, and the panel of the item before it is gone. The chosen tab survives the change.
void tst_KpToolActions::propertiesWindowFollowsTheSelection()
{
    KpGIPageGroup* group = addGroup(2);
    auto* first = new KpTestRectItem(QRectF(10, 10, 40, 40), group);
    auto* second = new KpTestRectItem(QRectF(120, 10, 40, 40), group);
    showProduct();
    // The window is created on the first request, not together with the widget.
    QVERIFY(!myWidget->propertiesWindow());

    myWidget->editSelectedItemProperties();
    QWidget* window = myWidget->propertiesWindow();
    QVERIFY(window);
    QCOMPARE(window->windowType(), Qt::Tool);
    QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
    // Nothing selected: the page group's panel.
    QCOMPARE(myWidget->propertiesItem(), static_cast<KpGIBase*>(group));
    QVERIFY(group->propertiesDialog());
    QCOMPARE(group->propertiesDialog()->parentWidget(), window);

    auto* tabs = group->propertiesDialog()->findChild<QTabWidget*>();
    QVERIFY(tabs && tabs->count() == 2);
    // The second tab is chosen on the page group's panel so that the item's new panel can be seen
    // to open on the same index instead of 0.
    tabs->setCurrentIndex(1);
    first->toGI()->setSelected(true);
    QCOMPARE(myWidget->propertiesItem(), static_cast<KpGIBase*>(first));
    QVERIFY(!group->propertiesDialog());
    QCOMPARE(first->propertiesDialog()->findChild<QTabWidget*>()->currentIndex(), 1);

    // Clearing first leaves a moment with nothing selected, so the window has to cope with that
    // before the second item's panel comes.
    myWidget->myView->scene()->clearSelection();
    second->toGI()->setSelected(true);
    QCOMPARE(myWidget->propertiesItem(), static_cast<KpGIBase*>(second));
    QVERIFY(!first->propertiesDialog());

    // Removes the window together with the panel it shows, so the item may not keep a pointer to
    // its dialog.
    myWidget->destroySelectedItemPropertiesWidget();
    QVERIFY(!myWidget->propertiesWindow());
    QVERIFY(!second->propertiesDialog());
}

// The button decides the place: Ok means at the end, Apply means here, and Cancel makes no call.
// The number in the texts is the distance from the present 24, so 28 adds 4 and 20 removes 4. An
// expected box is its text and informative text joined by a bar.
void tst_KpToolActions::pageCountSelector_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("boxes");

    const QString adding = "Adding 4 pages.|Where do you want to add 4 pages?";
    QTest::newRow("add at the end") << "28" << int(QMessageBox::Ok) << true << "add 4 end"
                                    << QStringList{adding};
    QTest::newRow("add here") << "28" << int(QMessageBox::Apply) << true << "add 4 here"
                              << QStringList{adding};
    // The texts are compared exactly, so the two spaces before the number are part of the expected
    // value.
    QTest::newRow("remove at the end")
        << "20" << int(QMessageBox::Ok) << true << "remove 4 end"
        << QStringList{"Deleting 4 pages.|Where do you want to delete  4 pages?"};
    QTest::newRow("cancel") << "28" << int(QMessageBox::Cancel) << true << ""
                            << QStringList{adding};
    // The question is answered as usual, but the product refuses, which brings up a second box
    // with the error.
    QTest::newRow("refused") << "28" << int(QMessageBox::Ok) << false << "add 4 end"
                             << QStringList{adding, "Error.|Page numbering has not been changed."};
}

// Choosing an entry in the selector leads to a question, then to a call on the product. The
// product only records the call, so the end state of the selector is the widget's own doing.
void tst_KpToolActions::pageCountSelector()
{
    QFETCH(QString, chosen);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, call);
    QFETCH(QStringList, boxes);

    addGroup(2);
    auto* box = new QComboBox(myWidget);
    // The selector is handed over before the product, whose page counts then fill it.
    myWidget->setNumPagesBox(box);
    showProduct();
    QCOMPARE(box->count(), 3);
    QVERIFY(box->isEnabled());
    QCOMPARE(box->currentText(), QString("24"));

    // The same count: no question, nothing changes.
    myWidget->changeNumPages("24");
    QVERIFY(boxTexts().isEmpty());
    QVERIFY(myProduct->calls.isEmpty());

    myProduct->answer = accepted;
    // Replaces the Ok answer set in init(). The row's button is pressed where the box has it; a
    // box without it, such as an error message, gets Ok.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([answer](KpPLUGIN::KpMessageBox* shown) {
        boxTexts() << shown->text() + '|' + shown->informativeText();
        if (shown->button(QMessageBox::StandardButton(answer)))
            return shown->button(QMessageBox::StandardButton(answer));
        return shown->button(QMessageBox::Ok);
    });
    box->setCurrentIndex(box->findText(chosen));
    QCOMPARE(myProduct->calls, call.isEmpty() ? QStringList() : QStringList{call});
    QCOMPARE(boxTexts(), boxes);
    // A change made keeps the choice (the command then confirms it); otherwise the selector
    // goes back to the present count.
    QCOMPARE(box->currentText(), accepted && !call.isEmpty() ? chosen : QString("24"));
}

// The command takes the old count, the page groups, the index at which they go in, and true for
// adding. One spread at index 2 makes three rows and 24 + 2 = 26 pages; undo returns to two rows
// and 24.
void tst_KpToolActions::pageCountCommandTellsTheWidget()
{
    addGroup(1);
    addGroup(2);
    auto* box = new QComboBox(myWidget);
    myWidget->setNumPagesBox(box);
    showProduct();
    myProduct->switched.clear();

    // The copy is not yet part of the product; the command puts it there.
    KpGIPageGroup* spread = KpGIPageGroup::makeCopy(*myProduct, myProduct->pageGroupAt(1));
    QVERIFY(spread);
    // QUndoStack runs the command as it is pushed, so its effect can be checked on the next line.
    myProduct->undoStack()->push(
        new KpComChangeNumberOfPages(myWidget, 24, {spread}, 2, true));
    QCOMPARE(myProduct->rowCount(), 3);
    QCOMPARE(myProduct->switched, QList<int>{26});
    myProduct->undoStack()->undo();
    QCOMPARE(myProduct->rowCount(), 2);
    QCOMPARE(myProduct->switched, (QList<int>{26, 24}));
    // 26 is not among the offered counts, yet after the undo the selector must show the old count
    // again.
    QCOMPARE(box->currentText(), QString("24"));
}

void tst_KpToolActions::pageCountCommandWithoutPageGroups()
{
    addGroup(1);
    addGroup(2);
    showProduct();
    myProduct->switched.clear();

    // An empty list changes nothing, but the editor is still told the count (old plus 0).
    myProduct->undoStack()->push(new KpComChangeNumberOfPages(myWidget, 24, {}, 1, true));
    QCOMPARE(myProduct->rowCount(), 2);
    QCOMPARE(myProduct->switched, QList<int>{24});
    myProduct->undoStack()->undo();
    QCOMPARE(myProduct->switched, (QList<int>{24, 24}));
    // Removing an empty list works the same way: 24 minus 0 is announced as 24 once more.
    myProduct->undoStack()->push(new KpComChangeNumberOfPages(myWidget, 24, {}, 1, false));
    QCOMPARE(myProduct->switched, (QList<int>{24, 24, 24}));
}

// A change in the selector has to reach four places: the widget's mode, the current page group,
// the signal and the stored configuration. Both directions are tried.
void tst_KpToolActions::layoutMode()
{
    addGroup(2);
    KpPluginConfig* config = KpPluginConfig::instance();
    // The configuration is one object for the whole process, so the starting mode is set here
    // rather than assumed from earlier tests.
    config->setLayoutMode(KpPluginConfig::editable);
    auto* modes = new QComboBox(myWidget);
    const QString editable = config->layoutModeName(KpPluginConfig::editable);
    const QString fixed = config->layoutModeName(KpPluginConfig::fixed);
    QVERIFY(!editable.isEmpty() && !fixed.isEmpty());
    // The order fixes the indexes used below: 0 is editable, 1 is fixed.
    modes->addItems({editable, fixed});
    myWidget->setLayoutModeSelector(modes);
    QCOMPARE(modes->currentText(), editable);
    showProduct();

    QSignalSpy editableSignal(myWidget, &KpLayoutWidget::pageGroupLayoutIsEditable);
    modes->setCurrentIndex(1);
    QCOMPARE(myWidget->layoutMode(), int(KpPluginConfig::fixed));
    QCOMPARE(editableSignal.last().at(0).toBool(), false);
    QVERIFY(!myWidget->getCurrentScene()->layoutEditable());
    QCOMPARE(config->layoutMode(), KpPluginConfig::fixed);

    modes->setCurrentIndex(0);
    QCOMPARE(editableSignal.last().at(0).toBool(), true);
    QVERIFY(myWidget->getCurrentScene()->layoutEditable());
    QCOMPARE(config->layoutMode(), KpPluginConfig::editable);
}

// Runs the same widget through an ordinary product and then a theme: the four selector widgets
// must be shown for the first and hidden for the second.
void tst_KpToolActions::themeHidesTheSelectors()
{
    for (bool theme : {false, true}) {
        // In the first round the widget has not yet received the product made by init(), so it is
        // deleted here. In the second round the widget holds the product of the first, and
        // deleting it here would leave the widget with a dangling pointer.
        if (myProduct != myWidget->product())
            delete myProduct;
        myProduct = new PagesProduct(QDir(myEnv->tree.newContainer("theme.cpr")), "5001");
        myProduct->setTheme(theme);
        addGroup(2);
        // The widgets are children of the editor widget and are deleted with it, including those
        // of the first round. They must be in place before setProduct(), whose effect on them is
        // checked.
        myWidget->myLayoutModeBox = new QComboBox(myWidget);
        myWidget->myLayoutModeLabel = new QLabel(myWidget);
        myWidget->myNumPagesLabel = new QLabel(myWidget);
        myWidget->setNumPagesBox(new QComboBox(myWidget));
        myWidget->setProduct(myProduct);
        for (QWidget* widget : {static_cast<QWidget*>(myWidget->myLayoutModeBox),
                                static_cast<QWidget*>(myWidget->myLayoutModeLabel),
                                static_cast<QWidget*>(myWidget->myNumPagesBox),
                                static_cast<QWidget*>(myWidget->myNumPagesLabel)})
            QCOMPARE(widget->isHidden(), theme);
    }
}

// Touch mode turns the editor into a window of its own and swaps the tool areas; mouse mode makes
// it a child again. Plain widgets stand in the places of the tool areas, since only their
// visibility counts.
void tst_KpToolActions::mouseAndTouchMode()
{
    QWidget parent;
    myWidget->setParent(&parent);
    myWidget->myToolsWidget = new QWidget(myWidget);
    myWidget->myBottomButtons = new QWidget(myWidget);
    myWidget->myTouchToolsWidget = new QWidget(myWidget);
    parent.show();

    myWidget->setTouchMode();
    QVERIFY(myWidget->isInTouchMode());
    QVERIFY(myWidget->isWindow());
    QVERIFY(myWidget->myToolsWidget->isHidden());
    QVERIFY(myWidget->myBottomButtons->isHidden());
    QVERIFY(!myWidget->myTouchToolsWidget->isHidden());

    myWidget->setMouseMode();
    QVERIFY(!myWidget->isInTouchMode());
    QVERIFY(!myWidget->isWindow());
    QVERIFY(!myWidget->myToolsWidget->isHidden());
    QVERIFY(myWidget->myTouchToolsWidget->isHidden());
    // A QWidget deletes its children. Without this the local parent would delete the editor widget
    // at the end of the function, and cleanup() would delete it a second time.
    myWidget->setParent(nullptr);
}

QTEST_MAIN(tst_KpToolActions)
#include "tst_KpToolActions.moc"
