// What every layout item offers beside its gestures: the properties panel with position and
// restrictions as undo steps, the context menu and its actions, and the cursors.

#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpCursor.h"
#include "KpDialogGIProperties.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGScene.h"
#include "KpMenuGI.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QBitmap>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

using namespace fun_040904;

namespace {

// A rectangle with the base's menu and actions (the test rectangle has its own).
class PlainItem : public KpTestRectItem
{
public:
    PlainItem(const QRectF& rect, KpGIBase* parent, int type = UserType + 90)
        : KpTestRectItem(rect, parent), myType(type)
    {
    }
    int type() const override { return myType; }
    fun_040904::KpMenuGI* contextMenu() override { return KpGIBase::contextMenu(); }
    bool rightClickAction(const QString& name) override
    {
        return KpGIBase::rightClickAction(name);
    }
    int myType;
};

QStringList names(KpMenuGI* menu, bool enabledOnly = false)
{
    QStringList result;
    for (QAction* action : menu->menuActions())
        if (!enabledOnly || action->isEnabled())
            result << menu->actionName(action);
    return result;
}

QImage bits(const QCursor& cursor)
{
    return cursor.bitmap().toImage();
}

} // namespace

class tst_KpItemProperties : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void panel();
    void positionFields_data();
    void positionFields();
    void restrictionsAreOneUndoStep();
    void panelFollowsTheItem();
    void committedFieldFollowsUndo_data();
    void committedFieldFollowsUndo();
    void menus_data();
    void menus();
    void menuActions();
    void cursors();

private:
    std::unique_ptr<KpEditorHost> myEnv;
    KpComplexProduct* myProduct = nullptr;
    KpGIPageGroup* myGroup = nullptr;
};

void tst_KpItemProperties::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("props.cpr")), "5001");
    myGroup = new KpGIPageGroup(*myProduct, QRectF(0, 0, 200, 100),
                                {KpPage(QRectF(0, 0, 100, 100), KpPage::inlet_left),
                                 KpPage(QRectF(100, 0, 100, 100), KpPage::inlet_right)},
                                2);
    myProduct->addPageGroup(myGroup, 0);
}

void tst_KpItemProperties::cleanup()
{
    QLocale::setDefault(QLocale::c());
    delete myProduct;
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

void tst_KpItemProperties::panel()
{
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->editProperties();
    auto* panel = qobject_cast<KpDialogGIProperties*>(item->propertiesDialog());
    QVERIFY(panel);
    QCOMPARE(panel->windowTitle(), QString("Properties "));
    QVERIFY(panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    QTabWidget* tabs = panel->tabWidget();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("Position"));
    QCOMPARE(tabs->tabText(1), QString("Restrictions"));
    QCOMPARE(panel->control<QLineEdit>("posX")->text(), QString("30"));
    QCOMPARE(panel->control<QLineEdit>("posY")->text(), QString("40"));
    QVERIFY(panel->control<QCheckBox>("isRemovableButton")->isChecked());
    QVERIFY(!panel->control<QCheckBox>("allowEditButton")->isEnabled()); // cannot edit
    // The page group's panel names it.
    myGroup->createPropertiesDialog();
    QCOMPARE(myGroup->propertiesDialog()->windowTitle(), QString("Properties Full page"));
    item->destroyPropertiesDialog();
    QVERIFY(!item->propertiesDialog());
}

void tst_KpItemProperties::positionFields_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<int>("steps");
    QTest::newRow("german comma") << "de_DE" << "12,5" << QPointF(12.5, 40) << 1;
    QTest::newRow("point in a german locale") << "de_DE" << "12.5" << QPointF(12.5, 40) << 1;
    QTest::newRow("english") << "en_US" << "12.5" << QPointF(12.5, 40) << 1;
    QTest::newRow("no number") << "en_US" << "abc" << QPointF(30, 40) << 0;
    QTest::newRow("same value") << "en_US" << "30" << QPointF(30, 40) << 0;
}

void tst_KpItemProperties::positionFields()
{
    QFETCH(QString, locale);
    QFETCH(QString, x);
    QFETCH(QPointF, expected);
    QFETCH(int, steps);
    QLocale::setDefault(QLocale(locale));
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->createPropertiesDialog();
    auto* panel = qobject_cast<KpDialogGIProperties*>(item->propertiesDialog());
    panel->control<QLineEdit>("posX")->setText(x);
    QVERIFY(item->commitPropertiesDialog());
    QCOMPARE(item->toGI()->pos(), expected);
    QCOMPARE(myProduct->undoStack()->count(), steps);
    if (steps) {
        QCOMPARE(myProduct->undoStack()->text(0), QString("Move"));
        myProduct->undoStack()->undo();
        QCOMPARE(item->toGI()->pos(), QPointF(30, 40));
    }
}

void tst_KpItemProperties::restrictionsAreOneUndoStep()
{
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->createPropertiesDialog();
    auto* panel = qobject_cast<KpDialogGIProperties*>(item->propertiesDialog());
    QUndoStack* stack = myProduct->undoStack();
    panel->control<QCheckBox>("fixedOnPageButton")->setChecked(true);
    QCOMPARE(item->fixedOnPage(), int(KpPage::inlet_left));
    QVERIFY(item->isFixed());
    panel->control<QCheckBox>("isRemovableButton")->setChecked(false);
    QVERIFY(!item->isRemovable());
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->text(1), QString("changeRestrictions"));
    stack->undo();
    QVERIFY(item->isRemovable());
    stack->undo();
    QCOMPARE(item->fixedOnPage(), 0);
    QVERIFY(!item->isFixed());
}

// The panel shows the item as it is after a drag, a turn, undo and redo; a field edited
// afterwards moves only its own coordinate.
void tst_KpItemProperties::panelFollowsTheItem()
{
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->createPropertiesDialog();
    auto* panel = qobject_cast<KpDialogGIProperties*>(item->propertiesDialog());
    QLineEdit* x = panel->control<QLineEdit>("posX");
    QLineEdit* y = panel->control<QLineEdit>("posY");
    QUndoStack* stack = myProduct->undoStack();
    const auto shows = [&](const QPointF& p) {
        return x->text() == QLocale().toString(p.x(), 'g', 6) &&
               y->text() == QLocale().toString(p.y(), 'g', 6);
    };

    // Dragged to (60, 40): the release leaves one move step.
    stack->push(new KpComMove(item, QPointF(60, 40), item->matrixGI()));
    QCOMPARE(x->text(), QString("60"));
    QCOMPARE(y->text(), QString("40"));
    y->setText("45");
    QVERIFY(item->commitPropertiesDialog());
    QCOMPARE(item->toGI()->pos(), QPointF(60, 45));

    // Turned: the fields follow the item.
    item->turn(true);
    QVERIFY(shows(item->toGI()->pos()));
    // Undo and redo.
    stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(60, 45));
    QVERIFY(shows(QPointF(60, 45)));
    stack->undo();
    QVERIFY(shows(QPointF(60, 40)));
    stack->undo();
    QVERIFY(shows(QPointF(30, 40)));
    stack->redo();
    QVERIFY(shows(QPointF(60, 40)));

    // A restriction taken back by undo is shown unticked again.
    QCheckBox* removable = panel->control<QCheckBox>("isRemovableButton");
    removable->setChecked(false);
    QVERIFY(!item->isRemovable());
    stack->undo();
    QVERIFY(item->isRemovable());
    QVERIFY(removable->isChecked());
    // Unchanged fields commit nothing.
    const int steps = stack->count();
    QVERIFY(item->commitPropertiesDialog());
    QCOMPARE(stack->count(), steps);
}

void tst_KpItemProperties::committedFieldFollowsUndo_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstValue");
    QTest::addColumn<QString>("shownAfterUndo");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondValue");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("X, undo, then Y") << "posX" << "60" << "30" << "posY" << "45" << QPointF(30, 45);
    QTest::newRow("Y, undo, then X") << "posY" << "45" << "40" << "posX" << "60" << QPointF(60, 40);
}

// A field committed with Enter keeps the focus; an undo from the toolbar (which takes no focus)
// must still show in it, so that the next commit does not bring the undone value back.
void tst_KpItemProperties::committedFieldFollowsUndo()
{
    QFETCH(QString, first);
    QFETCH(QString, firstValue);
    QFETCH(QString, shownAfterUndo);
    QFETCH(QString, second);
    QFETCH(QString, secondValue);
    QFETCH(QPointF, expected);
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->editProperties();
    auto* panel = qobject_cast<KpDialogGIProperties*>(item->propertiesDialog());
    QVERIFY(panel);
    QApplication::setActiveWindow(panel);
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QUndoStack* stack = myProduct->undoStack();
    const auto type = [](QLineEdit* edit, const QString& value) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, value);
        QTest::keyClick(edit, Qt::Key_Return);
    };

    QLineEdit* edit = panel->control<QLineEdit>(first);
    type(edit, firstValue);
    QCOMPARE(stack->count(), 1);
    QVERIFY(edit->hasFocus());
    stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(30, 40));
    QCOMPARE(edit->text(), shownAfterUndo);
    // Going to the other field commits nothing: the undone step can still be redone.
    QLineEdit* other = panel->control<QLineEdit>(second);
    other->setFocus();
    QVERIFY(stack->canRedo());
    QCOMPARE(item->toGI()->pos(), QPointF(30, 40));
    type(other, secondValue);
    QCOMPARE(item->toGI()->pos(), expected);
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QCOMPARE(item->toGI()->pos(), QPointF(30, 40));
    QCOMPARE(edit->text(), shownAfterUndo);
}

void tst_KpItemProperties::menus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("background");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("actions");
    const QStringList layers{"layer_front_icon", "layer_back_icon", "turnleft_icon",
                             "turnright_icon"};
    const int user = QGraphicsItem::UserType;
    QTest::newRow("item") << user + 90 << false << false << false
                          << QStringList{"trashcan_icon", "trashcan_dialog_icon"} + layers;
    QTest::newRow("editable item")
        << user + 90 << false << false << true
        << QStringList{"image_edit_icon", "trashcan_icon", "trashcan_dialog_icon"} + layers;
    // Touch mode: the edit entry only for texts, image boxes and pictures.
    QTest::newRow("editable item, touch")
        << user + 90 << false << true << true << QStringList{"trashcan_icon", "turnright_icon"};
    // A real simple text: the base's touch entries, then its colour entry (the font entry is
    // not for touch screens).
    QTest::newRow("simple text, touch")
        << int(KpGIText::Type) << false << true << true
        << QStringList{"image_edit_icon", "trashcan_icon", "turnright_icon", "font_color_icon"};
    QTest::newRow("background")
        << user + 90 << true << false << false
        << QStringList{"trashcan_dialog_icon", "backgroundcolor_icon", "pagenumbering_icon",
                       "trashcan_icon", "trashcan_dialog_icon"};
}

void tst_KpItemProperties::menus()
{
    QFETCH(int, type);
    QFETCH(bool, background);
    QFETCH(bool, touch);
    QFETCH(bool, editable);
    QFETCH(QStringList, actions);
    KpTestRectItem::canEditItems = editable;
    KpGIBase* item = nullptr;
    if (type == KpGIText::Type)
        item = new KpGIText(myGroup);
    else
        item = new PlainItem(QRectF(30, 40, 20, 10), myGroup, type);
    item->setBackground(background);
    if (touch)
        myGroup->kpgscene()->setInTouchMode(true);
    std::unique_ptr<KpMenuGI> menu(item->contextMenu());
    KpTestRectItem::canEditItems = false;
    // The page numbers entry depends on the factory.
    QStringList got = names(menu.get());
    got.removeAll("pagenumbering_icon");
    actions.removeAll("pagenumbering_icon");
    QCOMPARE(got, actions);
    QCOMPARE(bool(qobject_cast<KpTouchMenuGI*>(menu.get())), touch);
}

void tst_KpItemProperties::menuActions()
{
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    auto* other = new PlainItem(QRectF(35, 42, 20, 10), myGroup);
    item->toGI()->setZValue(-100);
    other->toGI()->setZValue(-99);
    QUndoStack* stack = myProduct->undoStack();
    QVERIFY(item->rightClickAction("layer_front_icon"));
    QVERIFY(item->toGI()->zValue() > other->toGI()->zValue());
    QVERIFY(item->rightClickAction("turnright_icon"));
    QVERIFY(qAbs(item->matrixGI().m11()) < 1e-12);
    QVERIFY(item->rightClickAction("trashcan_icon"));
    QVERIFY(!item->toGI()->scene());
    QCOMPARE(stack->count(), 3);
    QVERIFY(!other->rightClickAction("no_such_icon"));

    // Fixed: the layer and turn entries are there but disabled.
    other->setFixedOnPage(KpPage::inlet_left);
    std::unique_ptr<KpMenuGI> menu(other->contextMenu());
    QCOMPARE(names(menu.get(), true), (QStringList{"trashcan_icon", "trashcan_dialog_icon"}));
}

void tst_KpItemProperties::cursors()
{
    auto* item = new PlainItem(QRectF(30, 40, 20, 10), myGroup);
    item->toGI()->setSelected(true);
    QGraphicsItem* gi = item->toGI();
    item->setCorrectCursor(QPointF(5, 5));
    QCOMPARE(gi->cursor().shape(), Qt::OpenHandCursor);
    item->setCorrectCursor(item->cornerRect(KpGIBase::bottomRight).center());
    QCOMPARE(bits(gi->cursor()), bits(KpCursor::resize()));
    // A small item: corner and rotation squares overlap; the rotate cursor wins.
    item->setViewScale(0.5); // handles of 30
    const QPointF both = item->cornerRect(KpGIBase::topLeft).intersected(
                                  item->cornerRect(KpGIBase::rotateState))
                             .center();
    item->setCorrectCursor(both);
    QCOMPARE(bits(gi->cursor()), bits(KpCursor::rotate()));
    QVERIFY(bits(KpCursor::rotate()) != bits(KpCursor::resize()));

    item->setFixedOnPage(KpPage::inlet_left);
    item->setCorrectCursor(QPointF(5, 5));
    QVERIFY(!gi->hasCursor());
}

QTEST_MAIN(tst_KpItemProperties)
#include "tst_KpItemProperties.moc"
