// A font or colour change of one simple text applied to the other texts of its page or of the
// whole product: which texts get a command, and that the answer is one undo step.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

// A small simple text (its name is its text) whose centre lies at about (x, y).
KpGIText* addText(KpGIPageGroup* group, double x, double y, const QString& name)
{
    KpGIText* text = KpGIText::tryNew(
        KpEditorTestSupport::parseElement(
            QString(R"(<frame x="%1" y="%2"><text font="DejaVu Sans" size="4">%3</text></frame>)")
                .arg(x)
                .arg(y)
                .arg(name)),
        *group);
    // The parent is set here just when tryNew has not given one. A null text is passed on for the
    // caller to check.
    if (text && !text->toGI()->parentItem())
        text->toGI()->setParentItem(group->toGI());
    return text;
}

QString nameOf(KpGIBase* item)
{
    // The "?" stands for an item that is no KpGIText, so a command made for the rectangle item
    // would show up in the log and break the comparison.
    auto* text = dynamic_cast<KpGIText*>(item);
    return text ? text->text() : QString("?");
}

// Records, when run, the name of the text it was made for.
class RecordingCommand : public QUndoCommand
{
public:
    // The log is held by reference, so it must live as long as redo() or undo() can still be
    // called.
    RecordingCommand(QStringList& log, const QString& name) : myLog(log), myName(name) {}
    void redo() override { myLog << myName; }
    void undo() override { myLog << "undo " + myName; }
    QStringList& myLog;
    QString myName;
};

} // namespace

class tst_KpTextChanges : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void colourChangeInTouchModeAsksNothing();

private:
    KpGIPageGroup* addGroup();

    std::unique_ptr<KpEditorHost> myEnv;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpTextChanges::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The list behind boxTexts() outlasts a single test; without clearing it, boxes of an earlier
    // test would be counted in the next one.
    boxTexts().clear();
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("texts.cpr")), "5001");
}

void tst_KpTextChanges::cleanup()
{
    // The product goes before myEnv, because its container directory lies in the tree that myEnv
    // holds.
    delete myProduct;
    KpEditorTestSupport::stopAnsweringBoxes();
    myEnv.reset();
}

KpGIPageGroup* tst_KpTextChanges::addGroup()
{
    return KpEditorTestSupport::addSpread(*myProduct, 2);
}

void tst_KpTextChanges::answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("changed");
    // This answer expects no command at all, not even for the text that was changed. The two wider
    // answers do include "a" itself.
    QTest::newRow("only this text") << "Only this text" << QStringList();
    QTest::newRow("this page") << "For this page" << QStringList{"a", "b"};
    QTest::newRow("all pages") << "For all pages" << QStringList{"a", "b", "c", "d"};
}

void tst_KpTextChanges::answers()
{
    QFETCH(QString, button);
    QFETCH(QStringList, changed);

    KpGIPageGroup* first = addGroup();
    KpGIPageGroup* second = addGroup();
    KpGIText* a = addText(first, 10, 10, "a");
    QVERIFY(a);
    QVERIFY(addText(first, 10, 50, "b"));
    QVERIFY(addText(first, 110, 10, "c")); // the right page
    QVERIFY(addText(second, 10, 10, "d"));
    new KpTestRectItem(QRectF(20, 20, 30, 30), first); // not a text

    KpEditorTestSupport::answerBoxesWithText(button);
    QStringList log;
    first->applyTextChangeToOtherTexts(a, false, [&log](KpGIBase* text) {
        return new RecordingCommand(log, nameOf(text));
    });
    QCOMPARE(boxTexts().size(), 1);
    // Sorting takes the order in which the texts are visited out of the comparison.
    log.sort();
    QCOMPARE(log, changed);
    QUndoStack* stack = myProduct->undoStack();
    if (changed.isEmpty()) {
        QCOMPARE(stack->count(), 0);
        return;
    }
    // Up to four commands make a single stack entry, so one undo() has to reach them all; the log
    // then holds one "undo" line for each changed text.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("textChanges"));
    log.clear();
    stack->undo();
    QCOMPARE(log.size(), changed.size());
}

void tst_KpTextChanges::colourChangeInTouchModeAsksNothing()
{
    KpGIPageGroup* group = addGroup();
    KpGIText* a = addText(group, 10, 10, "a");
    QVERIFY(a);
    group->kpgscene()->setInTouchMode(true);
    KpEditorTestSupport::answerBoxesWithText("For all pages");
    int made = 0;
    const auto make = [&made](KpGIBase*) {
        ++made;
        // The factory merely counts its calls and returns null, so the code that asks for a
        // command has to cope with getting none.
        return static_cast<QUndoCommand*>(nullptr);
    };
    group->applyTextChangeToOtherTexts(a, true, make);
    QVERIFY(boxTexts().isEmpty());
    QCOMPARE(made, 0);
    // The font form asks all the same.
    group->applyTextChangeToOtherTexts(a, false, make);
    QCOMPARE(boxTexts().size(), 1);
    // One call is enough for "For all pages", since "a" is the sole text in the product.
    QCOMPARE(made, 1);
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included at the
// end, after the class is complete.
QTEST_MAIN(tst_KpTextChanges)
#include "tst_KpTextChanges.moc"
