// A font or colour change of one simple text applied to the other texts of its page or of the
// whole product: which texts get a command, and that the answer is one undo step.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

class TextItem : public KpTestRectItem
{
public:
    TextItem(const QRectF& rect, KpGIBase* parent, const QString& name)
        : KpTestRectItem(rect, parent), myName(name)
    {
    }
    int type() const override { return UserType + 2; }
    QString myName;
};

// Records, when run, the name of the text it was made for.
class RecordingCommand : public QUndoCommand
{
public:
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
    boxTexts().clear();
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("texts.cpr")), "5001");
}

void tst_KpTextChanges::cleanup()
{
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
    auto* a = new TextItem(QRectF(10, 10, 30, 10), first, "a");
    new TextItem(QRectF(10, 50, 30, 10), first, "b");
    new TextItem(QRectF(110, 10, 30, 10), first, "c"); // the right page
    new TextItem(QRectF(10, 10, 30, 10), second, "d");
    new KpTestRectItem(QRectF(20, 20, 30, 30), first); // not a text

    KpEditorTestSupport::answerBoxesWithText(button);
    QStringList log;
    first->applyTextChangeToOtherTexts(a, false, [&log](KpGIBase* text) {
        return new RecordingCommand(log, static_cast<TextItem*>(text)->myName);
    });
    QCOMPARE(boxTexts().size(), 1);
    log.sort();
    QCOMPARE(log, changed);
    QUndoStack* stack = myProduct->undoStack();
    if (changed.isEmpty()) {
        QCOMPARE(stack->count(), 0);
        return;
    }
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("textChanges"));
    log.clear();
    stack->undo();
    QCOMPARE(log.size(), changed.size());
}

void tst_KpTextChanges::colourChangeInTouchModeAsksNothing()
{
    KpGIPageGroup* group = addGroup();
    auto* a = new TextItem(QRectF(10, 10, 30, 10), group, "a");
    group->kpgscene()->setInTouchMode(true);
    KpEditorTestSupport::answerBoxesWithText("For all pages");
    int made = 0;
    const auto make = [&made](KpGIBase*) {
        ++made;
        return static_cast<QUndoCommand*>(nullptr);
    };
    group->applyTextChangeToOtherTexts(a, true, make);
    QVERIFY(boxTexts().isEmpty());
    QCOMPARE(made, 0);
    // The font form asks all the same.
    group->applyTextChangeToOtherTexts(a, false, make);
    QCOMPARE(boxTexts().size(), 1);
    QCOMPARE(made, 1);
}

QTEST_MAIN(tst_KpTextChanges)
#include "tst_KpTextChanges.moc"
