// Applying resources for the host's core-API server on a real product: a clipart becomes a new
// image box in one undo step, as when it is dropped from a browser; a resource that nothing on
// the page can take is answered as a failure and changes nothing.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpPage.h"

#include <QtCore/QDir>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include <memory>

using namespace fun_040904;

namespace {

// Looks at direct children only and returns a list of its own, so a caller may delete the boxes
// while walking through it.
QList<KpGIImg*> imageBoxes(KpGIPageGroup* group)
{
    QList<KpGIImg*> boxes;
    for (QGraphicsItem* child : group->childItems()) {
        // The type number sorts out other children first, and the cast then confirms the class
        // before the pointer is used.
        if (child->type() == QGraphicsItem::UserType + 3)
            if (auto* box = dynamic_cast<KpGIImg*>(child))
                boxes << box;
    }
    return boxes;
}

} // namespace

// Each test works on a product opened through the facade, as the host would do it, and calls the
// widget's two ways of applying a resource: to a page, or at a position in a view of a given size.
class TestKpApplyResourceOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clipartBecomesANewBox_data();
    void clipartBecomesANewBox();
    void nothingToTakeTheResourceIsAFailure_data();
    void nothingToTakeTheResourceIsAFailure();

private:
    // The caller's reference of a resource below the data root.
    QString reference(const QString& relative) const
    {
        // Turns the absolute resource path into one relative to the data root, behind the
        // "mainworkingpath:" prefix.
        return "mainworkingpath:" +
               QDir(myEnv->tree.root()).relativeFilePath(myEnv->tree.resources(relative));
    }
    // Owns the environment. Widget and product below are only borrowed from its facade, so the
    // tests do not delete them.
    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    KpComplexProduct* myProduct = nullptr;
};

// Properties and the product's XML file must be known to the host before edit is called, because
// edit opens the product by its number. The widget is fetched first and has a product only after
// edit.
void TestKpApplyResourceOperations::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"covertype", "1"},       {"pages", "24"},
                                      {"inletbordercm", "30"},  {"coverturnovercm", "150"},
                                      {"productLine", "premium"}};
    myEnv->host.standardFiles["5001"] = QStringList{
        KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(myWidget);
    myEnv->facade->edit("5001", QDir(myEnv->tree.newContainer("book.cpr")), nullptr);
    myProduct = myWidget->product();
    QVERIFY(myProduct);
    // The tests work on page group 1, the second one, so at least two are needed.
    QVERIFY(myProduct->pageGroupList().size() >= 2);
}

// The borrowed pointers are cleared before the environment goes, so none is left pointing at
// deleted objects.
void TestKpApplyResourceOperations::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    myWidget = nullptr;
    myProduct = nullptr;
    myEnv.reset();
}

void TestKpApplyResourceOperations::clipartBecomesANewBox_data()
{
    // Both rows expect the same result; they differ only in the call that applies the clipart.
    QTest::addColumn<bool>("atPosition");
    QTest::newRow("applyResourceToPage") << false;
    QTest::newRow("applyResourceAtPos") << true;
}

void TestKpApplyResourceOperations::clipartBecomesANewBox()
{
    QFETCH(bool, atPosition);
    const int index = 1;
    KpGIPageGroup* group = myProduct->pageGroupAt(index);
    QVERIFY(group && group->kpgscene());
    QUndoStack* stack = myProduct->undoStack();
    // The opened product may already have undo steps and boxes, so counts are taken beforehand and
    // only the difference is checked.
    const int steps = stack->count();
    const int boxes = imageBoxes(group).size();

    const KpPLUGIN::KpResourceParameter clipart("cliparts", "demo", "star",
                                                reference("cliparts/demo/star"));
    // Filled by the call with the indexes of changed page groups, and must contain group 1
    // afterwards.
    QList<int> modified;
    const bool answer =
        atPosition ? myWidget->applyResourceAtPos(index, QPoint(200, 150), QSize(800, 600),
                                                  clipart, modified)
                   : myWidget->applyResourceToPage(index, 0, clipart, modified);
    QVERIFY(answer);
    QCOMPARE(imageBoxes(group).size(), boxes + 1);
    QCOMPARE(stack->count(), steps + 1);
    QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("NewClipart"));
    QVERIFY(modified.contains(index));
    // One more box is not enough: at least one box must be marked as clipart, so a plain picture
    // box would fail here.
    bool clipartBox = false;
    for (KpGIImg* box : imageBoxes(group))
        clipartBox = clipartBox || box->isClipArt();
    QVERIFY(clipartBox);

    // One step takes it back.
    stack->undo();
    QCOMPARE(imageBoxes(group).size(), boxes);
}

void TestKpApplyResourceOperations::nothingToTakeTheResourceIsAFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("resource");
    // Three kinds that change an existing image box instead of creating one, unlike the clipart
    // above.
    QTest::newRow("mask") << "masks" << "masks/demo/oval";
    QTest::newRow("frame") << "frames" << "frames/lab/thin";
    QTest::newRow("filter") << "filters" << "filters/lab/grey";
}

void TestKpApplyResourceOperations::nothingToTakeTheResourceIsAFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, resource);
    const int index = 1;
    KpGIPageGroup* group = myProduct->pageGroupAt(index);
    QVERIFY(group);
    // A page without image boxes: nothing there can take a mask, frame or filter.
    for (KpGIImg* box : imageBoxes(group))
        delete box;
    QVERIFY(imageBoxes(group).isEmpty());
    // Taken after the boxes were deleted directly, without a command, so the count is the state
    // that both failed calls must keep.
    QUndoStack* stack = myProduct->undoStack();
    const int steps = stack->count();

    // The last part of the path is the name, so "masks/demo/oval" gives "oval".
    const QString name = resource.section('/', -1);
    const KpPLUGIN::KpResourceParameter parameter(kind, "demo", name, reference(resource));
    // Starts with a 7 that no call puts there. A failed call must leave the list as it is, so
    // clearing it would be noticed just like adding an index.
    QList<int> modified{7};
    QVERIFY(!myWidget->applyResourceToPage(index, 0, parameter, modified));
    QVERIFY(!myWidget->applyResourceAtPos(index, QPoint(100, 100), QSize(800, 600), parameter,
                                          modified));
    QCOMPARE(stack->count(), steps);
    QCOMPARE(modified, QList<int>{7});
}

QTEST_MAIN(TestKpApplyResourceOperations)
#include "tst_KpApplyResourceOperations.moc"
