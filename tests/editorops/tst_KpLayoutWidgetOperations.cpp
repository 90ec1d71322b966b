// The editor widget's operations for the host's core-API server: rendering page groups into
// picture files of the "coreapi" folder only, applying resources from the resource roots at a
// page or a picture point, undo and redo with the page groups they changed, the information.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLayoutWidget.h"
#include "KpPage.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QUndoCommand>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;

namespace {

// One recorded drop: where it fell in the scene, all the mime formats it carried, and the resource
// folder read out of the format that names the kind. The apply tests compare these three with what
// they asked the widget for.
struct Drop
{
    QPointF point;
    QStringList formats;
    QString path;
};

// A step that changes one page group.
class TouchCommand : public QUndoCommand
{
public:
    // Both pointers are only borrowed, so the product and the page group have to live as long as
    // the undo stack keeps this command.
    TouchCommand(KpComplexProduct* product, KpGIPageGroup* group)
        : myProduct(product), myGroup(group)
    {
    }
    // QUndoStack::push() calls redo() at once, so pushing the command already reports the page
    // group as changed. undo() reports the same group, so a step names one page group in either
    // direction.
    void redo() override { myProduct->contentsChanged(myGroup); }
    void undo() override { myProduct->contentsChanged(myGroup); }

private:
    KpComplexProduct* myProduct;
    KpGIPageGroup* myGroup;
};

// A page group that records the drops it gets and takes each in one step that marks it
// changed (what really happens on a drop is tested on a real product elsewhere).
class RecordingGroup : public KpGIPageGroup
{
public:
    RecordingGroup(KpComplexProduct& product, const QRectF& rect, const QList<KpPage>& pages)
        : KpGIPageGroup(product, rect, pages, 2)
    {
    }
    // The base class is not called, so no item is put on the page: a drop leaves a record and one
    // undo step.
    void dropEvent(KpGSceneDragDropEvent* event) override
    {
        Drop drop;
        drop.point = event->scenePos();
        drop.formats = event->mimeData()->formats();
        // The path travels as UTF-8 data under the format named after the resource kind. The drop
        // action is skipped, as its data would otherwise overwrite the path whenever it came later
        // in the list.
        for (const QString& format : drop.formats)
            if (format != QLatin1String("kp-resource/dropaction"))
                drop.path = QString::fromUtf8(event->mimeData()->data(format));
        drops << drop;
        // The undo stack takes over the command and runs its redo() inside push(). The group is
        // therefore marked changed before the drop returns, which is what lets the apply
        // operations report it as modified.
        product()->undoStack()->push(new TouchCommand(product(), this));
    }
    QList<Drop> drops;
};

} // namespace

// Every test drives the one widget made by init() and checks both the returned flag and the side
// effects: files on disk, drops on the recording group, and the list of modified page groups.
class tst_KpLayoutWidgetOperations : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and again around each data row,
    // so no drop, undo step or folder is carried from one row to the next.
    void init();
    void cleanup();
    void renderPageGroup_data();
    void renderPageGroup();
    void renderRefusesLinksAndFolders();
    void renderPaintsEditHintsOnlyWhenAsked();
    void renderCaption();
    void applyResourceToPage_data();
    void applyResourceToPage();
    void imagePixelToScenePoint_data();
    void imagePixelToScenePoint();
    void applyResourceAtPos();
    void undoRedoReportChangedPageGroups();
    void info();

private:
    QString resourceFolder(const QString& relative);

    std::unique_ptr<KpEditorHost> myEnv;
    // Deleted by cleanup(); the product is handed to it in init() and the tests use their own
    // pointer to it only while the widget exists.
    KpLayoutWidget* myWidget = nullptr;
    KpComplexProduct* myProduct = nullptr;
    RecordingGroup* myGroup = nullptr;   // 400 × 300, pages 200 × 300 side by side
    // Has no slash at its end, so the tests append "/name" to it.
    QString myCoreApi;
};

void tst_KpLayoutWidgetOperations::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The properties are entered before the product with the same number is constructed below.
    myEnv->host.properties["5001"] = {{"pages", "24"}};
    myWidget = new KpLayoutWidget();
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("ops.cpr")), "5001");
    // The page centres follow from these rectangles: (100, 150) for page 0 and (300, 150) for page
    // 1. The rows of applyResourceToPage() expect exactly these points, so a change here has to be
    // carried over there.
    myGroup = new RecordingGroup(*myProduct, QRectF(0, 0, 400, 300),
                                 {KpPage(QRectF(0, 0, 200, 300), KpPage::inlet_left),
                                  KpPage(QRectF(200, 0, 200, 300), KpPage::inlet_right)});
    // Page groups count from 0 in these operations. With this one alone, index 1 is the first that
    // does not exist, which the "no page group" rows rely on.
    myProduct->addPageGroup(myGroup, 0);
    myWidget->setProduct(myProduct);
    myCoreApi = myEnv->tree.root() + "/coreapi";
    // The folder is made here because rendering is expected to refuse a folder that does not
    // exist, not to create it.
    QVERIFY(QDir().mkpath(myCoreApi));
}

void tst_KpLayoutWidgetOperations::cleanup()
{
    // The widget goes before the host environment, so that it is still there while the widget is
    // being destroyed.
    delete myWidget;
    myWidget = nullptr;
    myEnv.reset();
}

// Makes the folder below the data root and returns its canonical path, with links resolved, since
// that is the form compared with the path in the drop. The folder has to be made first:
// canonicalFilePath() is empty for a path that does not exist. An empty result means the folder
// could not be made.
QString tst_KpLayoutWidgetOperations::resourceFolder(const QString& relative)
{
    const QString path = myEnv->tree.root() + "/" + relative;
    if (!QDir().mkpath(path))
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

void tst_KpLayoutWidgetOperations::renderPageGroup_data()
{
    QTest::addColumn<int>("pageGroup");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("target");   // below the data root
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QSize>("expected");   // invalid: refused, nothing written
    QTest::addColumn<QByteArray>("format");

    // Page -1 stands for the whole page group. 400 × 300 fits into 800 × 800 with the factor
    // min(800/400, 800/300) = 2, which gives 800 × 600.
    QTest::newRow("spread") << 0 << -1 << "coreapi/a.jpg" << QSize(800, 800) << 90
                            << QSize(800, 600) << QByteArray("jpeg");
    // A page of 200 × 300 in a box of 100 × 100 is scaled by 1/3; the width of 66.67 is expected
    // cut down to 66, not rounded up. The quality -1 is accepted as well.
    QTest::newRow("page shrunk") << 0 << 1 << "coreapi/b.png" << QSize(100, 100) << -1
                                 << QSize(66, 100) << QByteArray("png");
    // The factor is min(20/200, 60/300) = 0.1, so the width decides and the height is 30, not 60.
    // The suffix in capitals has to be accepted too.
    QTest::newRow("sub folder, jpeg") << 0 << 0 << "coreapi/x/c.JPEG" << QSize(20, 60) << 50
                                      << QSize(20, 30) << QByteArray("jpeg");
    // Two pages have the indexes 0 and 1, so 2 is the first one too high. The next row takes -2,
    // the first one below the -1 for the whole page group.
    QTest::newRow("page = count") << 0 << 2 << "coreapi/d.png" << QSize(100, 100) << 90
                                  << QSize() << QByteArray();
    QTest::newRow("page -2") << 0 << -2 << "coreapi/d.png" << QSize(100, 100) << 90 << QSize()
                             << QByteArray();
    QTest::newRow("no page group") << 1 << 0 << "coreapi/d.png" << QSize(100, 100) << 90
                                   << QSize() << QByteArray();
    QTest::newRow("text file") << 0 << 0 << "coreapi/d.txt" << QSize(100, 100) << 90 << QSize()
                               << QByteArray();
    QTest::newRow("outside coreapi") << 0 << 0 << "d.png" << QSize(100, 100) << 90 << QSize()
                                     << QByteArray();
    // The text begins with the permitted folder but the path leads to the data root, so comparing
    // the beginning of the path would not be enough to refuse it.
    QTest::newRow("climbing out") << 0 << 0 << "coreapi/../d.png" << QSize(100, 100) << 90
                                  << QSize() << QByteArray();
    QTest::newRow("missing folder") << 0 << 0 << "coreapi/none/d.png" << QSize(100, 100) << 90
                                    << QSize() << QByteArray();
    QTest::newRow("quality 101") << 0 << 0 << "coreapi/d.jpg" << QSize(100, 100) << 101
                                 << QSize() << QByteArray();
    // A box with no width leaves no scale to draw at.
    QTest::newRow("empty box") << 0 << 0 << "coreapi/d.jpg" << QSize(0, 100) << 90 << QSize()
                               << QByteArray();
}

void tst_KpLayoutWidgetOperations::renderPageGroup()
{
    QFETCH(int, pageGroup);
    QFETCH(int, page);
    QFETCH(QString, target);
    QFETCH(QSize, box);
    QFETCH(int, quality);
    QFETCH(QSize, expected);
    QFETCH(QByteArray, format);

    // Needed by the "sub folder" row; the folder "none" of another row is deliberately not made.
    QVERIFY(QDir().mkpath(myCoreApi + "/x"));
    const QString path = myEnv->tree.root() + "/" + target;
    QString caption = "old";
    // No page count can be -1, so the value shows below whether a refused call wrote to it.
    int pages = -1;
    // The 2 after the box is the pixmap quality, found again on the scene at the end of the test;
    // the false after it leaves out the edit hints.
    const bool ok = myWidget->renderPageGroup(pageGroup, page, quality, box.width(),
                                              box.height(), 2, false, path, caption, pages);
    // A default QSize is -1 × -1 and so not valid, which is how a row says that the call must be
    // refused.
    QCOMPARE(ok, expected.isValid());
    QCOMPARE(QFile::exists(path), expected.isValid());
    // Checked before the early return, because the printing flag must be off after a refusal as
    // much as after a picture was written.
    QVERIFY(!myGroup->kpgscene()->myIsPrinting);
    if (!ok) {
        QCOMPARE(pages, -1);
        return;
    }
    QCOMPARE(pages, 2);
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    QCOMPARE(reader.size(), expected);
    QCOMPARE(myGroup->kpgscene()->pixmapQuality(), 2);
}

void tst_KpLayoutWidgetOperations::renderRefusesLinksAndFolders()
{
    QString caption;
    int pages = 0;
    // A link inside the folder that points out of it.
    const QString outside = myEnv->tree.root() + "/secret.png";
    QVERIFY(QImage(4, 4, QImage::Format_RGB32).save(outside));
    // The bytes are kept because the return value alone would not show a write that went through
    // the link and failed later.
    const QByteArray before = KpEditorTestSupport::readFile(outside);
    QVERIFY(QFile::link(outside, myCoreApi + "/link.png"));
    QVERIFY(!myWidget->renderPageGroup(0, -1, 90, 50, 50, 2, false, myCoreApi + "/link.png",
                                       caption, pages));
    QCOMPARE(KpEditorTestSupport::readFile(outside), before);
    // A folder linked into the coreapi folder.
    QVERIFY(QFile::link(myEnv->tree.root(), myCoreApi + "/up"));
    QVERIFY(!myWidget->renderPageGroup(0, -1, 90, 50, 50, 2, false, myCoreApi + "/up/e.png",
                                       caption, pages));
    QVERIFY(!QFile::exists(myEnv->tree.root() + "/e.png"));
    // A folder standing where the picture should be written cannot be written.
    QVERIFY(QDir().mkpath(myCoreApi + "/dir.png"));
    QVERIFY(!myWidget->renderPageGroup(0, -1, 90, 50, 50, 2, false, myCoreApi + "/dir.png",
                                       caption, pages));
}

void tst_KpLayoutWidgetOperations::renderPaintsEditHintsOnlyWhenAsked()
{
    QString caption;
    int pages = 0;
    const QString plain = myCoreApi + "/plain.png";
    const QString hints = myCoreApi + "/hints.png";
    // The box is as large as the page group, so the picture is drawn at scale 1. The page group is
    // empty and nothing but edit hints could leave a mark on the white.
    QVERIFY(myWidget->renderPageGroup(0, -1, 90, 400, 300, 2, false, plain, caption, pages));
    QVERIFY(myWidget->renderPageGroup(0, -1, 90, 400, 300, 2, true, hints, caption, pages));
    // Counts the pixels that differ from opaque white; qRgb() sets the alpha to 255, so a
    // transparent pixel counts as well.
    const auto nonWhite = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    QCOMPARE(nonWhite(QImage(plain)), 0);
    QVERIFY(nonWhite(QImage(hints)) > 0);
    QVERIFY(!myGroup->kpgscene()->myIsPrinting);
}

void tst_KpLayoutWidgetOperations::renderCaption()
{
    KpGIPageGroup* second = KpEditorTestSupport::addSpread(*myProduct);
    QString caption;
    int pages = 0;
    QVERIFY(myWidget->renderPageGroup(1, -1, 90, 40, 40, 1, false, myCoreApi + "/s.jpg", caption,
                                      pages));
    // The caption is compared with the page group's own text, so the test does not fix the
    // wording. The next check is needed because two empty texts would be equal too.
    QCOMPARE(caption, second->displayRole(1, 2, myProduct->coverType()));
    QVERIFY(!caption.isEmpty());
    QCOMPARE(pages, 2);
}

void tst_KpLayoutWidgetOperations::applyResourceToPage_data()
{
    QTest::addColumn<int>("pageGroup");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("folder");      // made below the data root when not empty
    QTest::addColumn<QString>("reference");   // as the caller sends it
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QPointF>("point");

    const QString background = "Plugins/Kpfun/Resources/backgrounds/Sky/blue";
    // The first row for a reference with the "mainworkingpath:" prefix; the next one leaves the
    // prefix out and has to find the same folder. A drop on a page goes to its centre, here 200 +
    // 200/2 = 300 across and 300/2 = 150 down.
    QTest::newRow("plug-in resource, reference")
        << 0 << 1 << background << "mainworkingpath:" + background << true << QPointF(300, 150);
    QTest::newRow("plug-in resource, bare path")
        << 0 << 0 << background << background << true << QPointF(100, 150);
    QTest::newRow("shared root") << 0 << 0 << "Plugins/shared/Resources/backgrounds/A/b"
                                 << "Plugins/shared/Resources/backgrounds/A/b" << true
                                 << QPointF(100, 150);
    // "ops.cpr" is the container that init() makes for the product, so the product's own folder
    // counts as a resource root.
    QTest::newRow("product container") << 0 << 0 << "containers/ops.cpr/own.rsc" << "containers/ops.cpr/own.rsc" << true
                                       << QPointF(100, 150);
    // The folder column is empty, so nothing is made, and the reference ends in "bluex", which
    // does not exist.
    QTest::newRow("missing folder") << 0 << 0 << QString() << background + "x" << false
                                    << QPointF();
    // This folder does exist; it is refused for lying in none of the resource roots.
    QTest::newRow("data root, no resource root")
        << 0 << 0 << "elsewhere/x" << "elsewhere/x" << false << QPointF();
    // The path resolves to the existing background folder, yet is refused: ".." in a reference is
    // not accepted even when it ends up in a valid place.
    QTest::newRow("climbing") << 0 << 0 << background << "Plugins/../" + background << false
                              << QPointF();
    QTest::newRow("absolute") << 0 << 0 << background << "/etc" << false << QPointF();
    QTest::newRow("page 2") << 0 << 2 << background << background << false << QPointF();
    QTest::newRow("page group 1") << 1 << 0 << background << background << false << QPointF();
}

void tst_KpLayoutWidgetOperations::applyResourceToPage()
{
    QFETCH(int, pageGroup);
    QFETCH(int, page);
    QFETCH(QString, folder);
    QFETCH(QString, reference);
    QFETCH(bool, applied);
    QFETCH(QPointF, point);

    const QString path = folder.isEmpty() ? QString() : resourceFolder(folder);
    // Starts with a foreign entry to show that the call appends to the caller's list. After a
    // success it is 7 followed by page group 0; after a refusal it is still 7 alone.
    QList<int> modified{7};
    const KpPLUGIN::KpResourceParameter resource("backgrounds", "Sky", "blue", reference);
    QCOMPARE(myWidget->applyResourceToPage(pageGroup, page, resource, modified), applied);
    if (!applied) {
        QVERIFY(myGroup->drops.isEmpty());
        QCOMPARE(modified, QList<int>{7});
        return;
    }
    QCOMPARE(myGroup->drops.size(), 1);
    QCOMPARE(myGroup->drops.at(0).point, point);
    QVERIFY(myGroup->drops.at(0).formats.contains("kp-resource/backgrounds"));
    QCOMPARE(myGroup->drops.at(0).path, path);
    QCOMPARE(modified, (QList<int>{7, 0}));
}

void tst_KpLayoutWidgetOperations::imagePixelToScenePoint_data()
{
    QTest::addColumn<QRectF>("pageGroup");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QPointF>("expected");

    // The image is taken as the page group scaled to fit, here by min(800/400, 600/300) = 2, so
    // the pixel (200, 100) is the point (100, 50).
    QTest::newRow("rendered whole") << QRectF(0, 0, 400, 300) << QSize(800, 600) << QPoint(200, 100)
                                    << QPointF(100, 50);
    // The factor is min(400/400, 600/300) = 1. The spare height below the page group does not
    // shift the point, because the picture is taken to start at the top left corner.
    QTest::newRow("image taller") << QRectF(0, 0, 400, 300) << QSize(400, 600) << QPoint(200, 100)
                                  << QPointF(200, 100);
    // Here the height decides: min(1600/400, 600/300) = 2, and the spare width at the right is not
    // counted.
    QTest::newRow("image wider") << QRectF(0, 0, 400, 300) << QSize(1600, 600)
                                 << QPoint(200, 100) << QPointF(100, 50);
    // The result is measured from the page group's own corner; its position of (50, 50) is not
    // added.
    QTest::newRow("offset ignored") << QRectF(50, 50, 400, 300) << QSize(800, 600)
                                    << QPoint(0, 0) << QPointF(0, 0);
}

void tst_KpLayoutWidgetOperations::imagePixelToScenePoint()
{
    QFETCH(QRectF, pageGroup);
    QFETCH(QSize, image);
    QFETCH(QPoint, pixel);
    QFETCH(QPointF, expected);
    QCOMPARE(KpLayoutWidget::scenePointOfImagePixel(pageGroup, pixel, image), expected);
}

void tst_KpLayoutWidgetOperations::applyResourceAtPos()
{
    const QString clipart = "Plugins/Kpfun/Resources/masks/Fun/star";
    const QString path = resourceFolder(clipart);
    QList<int> modified;
    const KpPLUGIN::KpResourceParameter resource("masks", "Fun", "star",
                                                 "mainworkingpath:" + clipart);
    // The same numbers as in the "rendered whole" row: an image at twice the scene size puts pixel
    // (200, 100) at (100, 50).
    QVERIFY(myWidget->applyResourceAtPos(0, QPoint(200, 100), QSize(800, 600), resource,
                                         modified));
    QCOMPARE(myGroup->drops.size(), 1);
    QCOMPARE(myGroup->drops.at(0).point, QPointF(100, 50));
    QVERIFY(myGroup->drops.at(0).formats.contains("kp-resource/masks"));
    QCOMPARE(myGroup->drops.at(0).path, path);
    QCOMPARE(modified, QList<int>{0});

    // Three refusals: a page group that does not exist, an image without width, and a resource
    // folder that was never made. The drop count at the end proves that none of them reached the
    // page group.
    QVERIFY(!myWidget->applyResourceAtPos(1, QPoint(1, 1), QSize(800, 600), resource, modified));
    QVERIFY(!myWidget->applyResourceAtPos(0, QPoint(1, 1), QSize(0, 600), resource, modified));
    const KpPLUGIN::KpResourceParameter missing("masks", "Fun", "none",
                                                "mainworkingpath:" + clipart + "/none");
    QVERIFY(!myWidget->applyResourceAtPos(0, QPoint(1, 1), QSize(800, 600), missing, modified));
    QCOMPARE(myGroup->drops.size(), 1);
}

void tst_KpLayoutWidgetOperations::undoRedoReportChangedPageGroups()
{
    KpGIPageGroup* second = KpEditorTestSupport::addSpread(*myProduct);
    QList<int> modified{9};
    // Nothing has been pushed yet, so both calls must return false and leave the caller's list as
    // it is. It also shows that adding a spread is not an undo step.
    QVERIFY(!myWidget->undo(modified));
    QVERIFY(!myWidget->redo(modified));
    QCOMPARE(modified, QList<int>{9});

    myProduct->undoStack()->push(new TouchCommand(myProduct, second));
    // The push has already marked the page group as changed. Clearing that makes sure that what
    // undo() reports comes from the undo itself.
    myProduct->clearDirtyPages();
    QVERIFY(myWidget->undo(modified));
    QCOMPARE(modified, (QList<int>{9, 1}));
    modified.clear();
    QVERIFY(myWidget->redo(modified));
    QCOMPARE(modified, QList<int>{1});
    // The only step is already redone, so this is refused and the list does not get a second 1.
    QVERIFY(!myWidget->redo(modified));
    QCOMPARE(modified, QList<int>{1});

    // A widget that was never given a product must refuse both calls.
    KpLayoutWidget empty;
    QVERIFY(!empty.undo(modified));
    QVERIFY(!empty.redo(modified));
}

void tst_KpLayoutWidgetOperations::info()
{
    KpEditorTestSupport::addSpread(*myProduct);
    myProduct->setStyle("modern");
    QString productID, style, fourth;
    int pageGroups = 0;
    myWidget->getInfo(productID, pageGroups, style, fourth);
    QCOMPARE(productID, QString("5001"));
    // One page group from init() and one from addSpread().
    QCOMPARE(pageGroups, 2);
    QCOMPARE(style, QString("modern"));
    // The fourth value is a fixed German text meaning "not yet implemented"; callers get it as it
    // stands.
    QCOMPARE(fourth, QString("Noch nicht implementiert"));
}

QTEST_MAIN(tst_KpLayoutWidgetOperations)
#include "tst_KpLayoutWidgetOperations.moc"
