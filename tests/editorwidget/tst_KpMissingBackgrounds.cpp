// Pictures whose files are gone: the document names the page groups and the picture files,
// and the editor widget offers to delete outdated backgrounds for good.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpPage.h"
#include "KpResourceImg.h"

#include <QtCore/QFile>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

// Creates picture boxes in a scratch product, removes preview files from disk, and checks what the
// product reports and how the widget reacts. Every test function and data row gets a fresh host,
// widget and product from init, and addBox supplies boxes with files to remove. One test queries
// the product directly, while the other hands it to the widget through setProduct. That handover
// decides which side deletes the product in cleanup.
class tst_KpMissingBackgrounds : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingImagesNamesPagesAndFiles();
    void outdatedBackgrounds_data();
    void outdatedBackgrounds();

private:
    KpGIImg* addBox(KpGIPageGroup* group, bool background);

    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpMissingBackgrounds::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The list of recorded box texts outlives a single test, so it is emptied here; otherwise the
    // second data row would also count the box from the first.
    boxTexts().clear();
    myWidget = new KpLayoutWidget();
    myWidget->myView = new KpGView(myWidget);
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("missing.cpr")), "5001");
}

void tst_KpMissingBackgrounds::cleanup()
{
    // A product handed over with setProduct is left to the widget, and deleting it here as well
    // would free it twice. Only one that was never handed over is deleted here.
    if (!myWidget->product())
        delete myProduct;
    delete myWidget;
    KpEditorTestSupport::stopAnsweringBoxes();
    // Goes last because the product's container directory was created in this host's tree.
    myEnv.reset();
}

// A box with a picture of its own in the product's container.
KpGIImg* tst_KpMissingBackgrounds::addBox(KpGIPageGroup* group, bool background)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    auto* box = new KpGIImg(QRectF(0, 0, 100, 100),
                            KpGIImgContent::createNewImg(image, myProduct->containerDir()), false,
                            background);
    box->setPageIDs({KpPage::inlet_left});
    // The parent item owns the box from here on, so the tests keep plain pointers and never delete
    // them.
    box->toGI()->setParentItem(group->toGI());
    return box;
}

void tst_KpMissingBackgrounds::missingImagesNamesPagesAndFiles()
{
    KpEditorTestSupport::addSpread(*myProduct, 2);
    KpGIPageGroup* second = KpEditorTestSupport::addSpread(*myProduct, 2);
    KpGIImg* background = addBox(second, true);
    KpGIImg* picture = addBox(second, false);
    KpGIImg* kept = addBox(second, true);
    // Baseline with all files present, so later entries can only come from the removals below.
    QVERIFY(myProduct->missingImages(false, false, nullptr).isEmpty());

    KpResourceImg* gone = background->imgContent()->resourceImg();
    // Only the preview goes; original.jpg stays, which is why the final query for originals finds
    // nothing.
    QVERIFY(QFile::remove(gone->filePath("preview.jpg")));
    QVERIFY(QFile::remove(picture->imgContent()->resourceImg()->filePath("preview.jpg")));

    QSet<KpGIImg*> boxes;
    // The picture box has lost its preview too, but the second argument limits the result to
    // backgrounds.
    const QMultiMap<QString, QString> onlyBackgrounds = myProduct->missingImages(false, true, &boxes);
    // Index 1 of 2 page groups; the other test has a single group and passes 0 and 1.
    const QString caption = second->displayRole(1, 2, myProduct->coverType());
    QCOMPARE(onlyBackgrounds.keys(), QStringList{caption});
    // The picture file as a reference into the data root, without the marker.
    const QString value = onlyBackgrounds.value(caption);
    // The reported name is original.jpg although the file removed was preview.jpg.
    QVERIFY2(!value.startsWith("mainworkingpath:") && value.endsWith("/original.jpg"), qPrintable(value));
    QVERIFY(!QDir::isAbsolutePath(value));
    QCOMPARE(boxes, (QSet<KpGIImg*>{background}));
    Q_UNUSED(kept);

    // Without the background filter both damaged boxes count, and the untouched third does not: 2
    // entries.
    QCOMPARE(myProduct->missingImages(false, false, nullptr).size(), 2);
    // Originals are all there.
    QVERIFY(myProduct->missingImages(true, false, nullptr).isEmpty());
}

void tst_KpMissingBackgrounds::outdatedBackgrounds_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("delete") << "Delete" << true;
    QTest::newRow("preserve") << "Preserve" << false;
}

void tst_KpMissingBackgrounds::outdatedBackgrounds()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    KpGIPageGroup* group = KpEditorTestSupport::addSpread(*myProduct, 2);
    KpGIImg* outdated = addBox(group, true);
    KpGIImg* fine = addBox(group, true);
    myWidget->setProduct(myProduct);
    myWidget->setCurrentScene(1);
    // Nothing missing: no question.
    KpEditorTestSupport::answerBoxesWithText(answer);
    QVERIFY(!myWidget->checkCurrentProductForMissingResources());
    QVERIFY(boxTexts().isEmpty());

    QVERIFY(QFile::remove(outdated->imgContent()->resourceImg()->filePath("preview.jpg")));
    // The question appears in both rows, but the result is true only when the answer led to
    // deletion.
    QCOMPARE(myWidget->checkCurrentProductForMissingResources(), deleted);
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().startsWith("Missing Backgrounds.|On the pages listed below"));
    QVERIFY(boxTexts().first().endsWith("\n" + group->displayRole(0, 1, myProduct->coverType())));
    QCOMPARE(outdated->toGI()->scene() != nullptr, !deleted);
    QVERIFY(fine->toGI()->scene());
    // For good: nothing to undo.
    QCOMPARE(myProduct->undoStack()->count(), 0);
}

QTEST_MAIN(tst_KpMissingBackgrounds)
#include "tst_KpMissingBackgrounds.moc"
