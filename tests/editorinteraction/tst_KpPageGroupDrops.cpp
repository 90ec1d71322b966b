// Drops onto a page group: pictures into free image boxes in natural order and on into the
// next page group, folders (also one that contains a link to itself), colours and background
// pictures for the pages the drop action names, a new image box at the drop point, the fun
// product's background picture, and drags that must change nothing.

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include <memory>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFunGIPageGroup.h"
#include "KpFunProduct.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"

using namespace fun_040904;
using KpEditorTestSupport::imageBoxesOf;

namespace {

// Three boxes on the left page (natural order a, b, c from the top), one on the right page.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="img" x="10" y="10" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="10" y="70" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="10" y="130" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="210" y="10" width="40" height="40" pageIDs="5"/>
       </pagegroup>)";

// A second inlet page group whose right page has an unremovable background.
const char* const lockedSpread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="color" color="ff0000ff" x="200" y="0" width="200" height="200" pageIDs="5" background="true" removable="false"/>
       </pagegroup>)";

QImage picture(int w, int h)
{
    return KpEditorTestSupport::solidPicture(w, h, QColor(200, 30, 30));
}

// The colour of the background colour area of the page, or an invalid colour.
QColor backgroundColour(KpGIPageGroup* group, int pageID)
{
    for (QGraphicsItem* child : group->childItems()) {
        auto* area = dynamic_cast<KpGIColor*>(child);
        if (area && area->isBackground() && area->pageIDs().contains(pageID))
            return area->color();
    }
    return QColor();
}

} // namespace

class TestPageGroupDrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void picturesGoToBoxesInNaturalOrder_data();
    void picturesGoToBoxesInNaturalOrder();
    void picturesGoOnToTheNextPageGroup();
    void undeletablePictureInTheTarget();
    void foldersAreExpandedOnceEach();
    void platformDropOnABoxIsPlacedOnce();
    void colourForAllInletPages();
    void colourDropsThatChangeNothing();
    void backgroundPictureForPages_data();
    void backgroundPictureForPages();
    void pictureFileAsNewImageBox();
    void unremovableBackgroundUnderTheDrop();
    void refusedPictureDropsLeaveNoCopy_data();
    void refusedPictureDropsLeaveNoCopy();
    void funProductTakesTheFirstPictureAsBackground();
    void orientationRefitsTheBackgroundPicture();
    void acceptsDrags();

private:
    QStringList pictureFiles(int count);
    QString colourFolder(const QString& argb);
    QString backgroundFolder();
    KpGIPageGroup* addGroup(const char* xml);

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    QTemporaryDir* m_files = nullptr;
};

void TestPageGroupDrops::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = addGroup(spread);
    m_files = new QTemporaryDir;
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestPageGroupDrops::cleanup()
{
    KpDropActionSource::install(nullptr);
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_product;
    delete m_env;
    delete m_files;
    KpPluginConfig::reset();
}

KpGIPageGroup* TestPageGroupDrops::addGroup(const char* xml)
{
    return KpEditorTestSupport::appendPageGroup(*m_product, QString::fromUtf8(xml));
}

QStringList TestPageGroupDrops::pictureFiles(int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = m_files->path() + QStringLiteral("/p%1.jpg").arg(i);
        picture(30 + i, 20).save(path);
        files << path;
    }
    return files;
}

QString TestPageGroupDrops::colourFolder(const QString& argb)
{
    m_env->tree.writeResource("colors/own/c/color.xml",
                              QStringLiteral("<color color=\"%1\"/>").arg(argb).toUtf8());
    return m_env->tree.resources("colors/own/c");
}

QString TestPageGroupDrops::backgroundFolder()
{
    const QString folder = m_env->tree.resources("backgrounds/own/sky");
    QDir().mkpath(folder);
    picture(60, 60).save(folder + "/original.jpg");
    return folder;
}

void TestPageGroupDrops::picturesGoToBoxesInNaturalOrder_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("three") << 3 << false << "en" << QString();
    QTest::newRow("four") << 4 << false << "en"
                          << "Too many pictures.|There is no free image frame left for 1 "
                             "picture. It was not added.";
    QTest::newRow("five") << 5 << false << "en"
                          << "Too many pictures.|There is no free image frame left for 2 "
                             "pictures. They were not added.";
    QTest::newRow("four, German") << 4 << false << "de"
                                  << "Zu viele Bilder.|Für 1 Bild konnte keine freie Bildbox mehr "
                                     "gefunden werden. Es wurde nicht eingefügt.";
    QTest::newRow("five, German") << 5 << false << "de"
                                  << "Zu viele Bilder.|Für 2 Bilder konnte keine freie Bildbox "
                                     "mehr gefunden werden. Sie wurden nicht eingefügt.";
    QTest::newRow("five, silent") << 5 << true << "en" << QString();
}

void TestPageGroupDrops::picturesGoToBoxesInNaturalOrder()
{
    QFETCH(int, files);
    QFETCH(bool, silent);
    QFETCH(QString, language);
    QFETCH(QString, message);
    m_env->host.languageCode = language;
    const QList<KpGIImg*> boxes = imageBoxesOf(m_group); // a, b, c (left), d (right)
    QVERIFY(m_group->dropImagesCommand(pictureFiles(files), boxes[1], silent));
    // The target takes the first picture; only boxes after it are used.
    QVERIFY(!boxes[0]->imgContent());
    QVERIFY(boxes[1]->imgContent() && boxes[2]->imgContent() && boxes[3]->imgContent());
    QCOMPARE(boxes[1]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(30, 20));
    QCOMPARE(boxes[2]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(31, 20));
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(KpEditorTestSupport::boxTexts().first(), message);
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("multipleImages"));
    QVERIFY(boxes[1]->imgContent()->isSelected());
    stack->undo();
    for (KpGIImg* box : boxes)
        QVERIFY(!box->imgContent());
}

void TestPageGroupDrops::picturesGoOnToTheNextPageGroup()
{
    KpGIPageGroup* second = addGroup(spread);
    const QList<KpGIImg*> first = imageBoxesOf(m_group);
    const QList<KpGIImg*> next = imageBoxesOf(second);
    // Filled boxes are skipped.
    QVERIFY(m_group->dropImagesCommand(pictureFiles(1), first[0], true));
    QVERIFY(m_group->dropImagesCommand(pictureFiles(5), nullptr, true));
    for (KpGIImg* box : first)
        QVERIFY(box->imgContent());
    QVERIFY(next[0]->imgContent() && next[1]->imgContent());
    QVERIFY(!next[2]->imgContent());
    QCOMPARE(m_product->undoStack()->count(), 2);

    // Silent here, but the next page group that runs out says so. No box of this page group
    // was used, so the answer is false.
    QVERIFY(!m_group->dropImagesCommand(pictureFiles(3), nullptr, true));
    QVERIFY(next[3]->imgContent());
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().contains("for 1 picture. It was not added."));

    // Nothing placed anywhere: no empty step.
    const int steps = m_product->undoStack()->count();
    QTemporaryDir empty;
    m_group->dropImagesCommand({empty.path()}, nullptr, true);
    QCOMPARE(m_product->undoStack()->count(), steps);
}

void TestPageGroupDrops::undeletablePictureInTheTarget()
{
    KpGIImg* box = imageBoxesOf(m_group)[0];
    QVERIFY(m_group->dropImagesCommand(pictureFiles(1), box, false));
    box->imgContent()->setRemovable(false);
    KpGIImgContent* kept = box->imgContent();
    QVERIFY(!m_group->dropImagesCommand(pictureFiles(2), box, false));
    QCOMPARE(box->imgContent(), kept);
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("Undeletable image.|"));
    QCOMPARE(m_product->undoStack()->count(), 1);
}

void TestPageGroupDrops::foldersAreExpandedOnceEach()
{
    // top/ holds one picture and sub/, which holds one picture and a link back to top/.
    QDir root(m_files->path());
    root.mkpath("top/sub");
    picture(40, 20).save(root.filePath("top/t.jpg"));
    picture(41, 20).save(root.filePath("top/sub/s.jpg"));
    QVERIFY(QFile::link(root.filePath("top"), root.filePath("top/sub/loop")));
    const QStringList files = pictureFiles(1); // p0 first, the folder's pictures later
    QVERIFY(m_group->dropImagesCommand(files + QStringList{root.filePath("top")}, nullptr, true));
    const QList<KpGIImg*> boxes = imageBoxesOf(m_group);
    QCOMPARE(boxes[0]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(30, 20));
    QCOMPARE(boxes[1]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(40, 20));
    QCOMPARE(boxes[2]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(41, 20));
    QVERIFY(!boxes[3]->imgContent());
}

void TestPageGroupDrops::platformDropOnABoxIsPlacedOnce()
{
    const QList<KpGIImg*> boxes = imageBoxesOf(m_group);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pictureFiles(1).first())});
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(boxes[0]->mapToScene(QPointF(5, 5)));
    // The page group leaves it to the box that received it.
    KpGSceneDragDropEvent wrapped(&event);
    m_group->dropEvent(&wrapped);
    QCOMPARE(m_product->undoStack()->count(), 0);
    boxes[0]->dropEvent(&wrapped);
    QVERIFY(boxes[0]->imgContent());
    QCOMPARE(m_product->undoStack()->count(), 1);

    // A drop with folders only does nothing on the page group.
    QMimeData folders;
    folders.setUrls({QUrl::fromLocalFile(m_files->path())});
    QGraphicsSceneDragDropEvent onPage(QEvent::GraphicsSceneDrop);
    onPage.setMimeData(&folders);
    onPage.setScenePos(QPointF(150, 150));
    KpGSceneDragDropEvent folderDrop(&onPage);
    m_group->dropEvent(&folderDrop);
    QCOMPARE(m_product->undoStack()->count(), 1);
}

void TestPageGroupDrops::colourForAllInletPages()
{
    KpGIPageGroup* locked = addGroup(lockedSpread);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(3));
    KpGSceneDragDropEvent drop(QPointF(50, 50), colourFolder("ffff0000"), "colors");
    m_group->dropEvent(&drop);
    QCOMPARE(backgroundColour(m_group, 4), QColor(255, 0, 0));
    QCOMPARE(backgroundColour(m_group, 5), QColor(255, 0, 0));
    QCOMPARE(backgroundColour(locked, 4), QColor(255, 0, 0));
    QCOMPARE(backgroundColour(locked, 5), QColor(0, 0, 255));
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Background could not be deleted.|The background could not be changed "
                         "in 1 cases because of undeletables backgrounds."));
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("BackgroundColorOnAllPages"));
    QCOMPARE(stack->command(0)->childCount(), 3);
    stack->undo();
    QVERIFY(!backgroundColour(m_group, 4).isValid());
}

void TestPageGroupDrops::colourDropsThatChangeNothing()
{
    // Action 12 names a new image box: colours skip it.
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(12));
    KpGSceneDragDropEvent drop(QPointF(150, 150), colourFolder("ffff0000"), "colors");
    m_group->dropEvent(&drop);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(!backgroundColour(m_group, 4).isValid());

    // A folder outside the resources, and a drag of another program.
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(2));
    QTemporaryDir outside;
    KpEditorTestSupport::writeFile(outside.path() + "/color.xml", "<color color=\"ffff0000\"/>");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*outside the resources.*"));
    KpGSceneDragDropEvent outsideDrop(QPointF(150, 150), outside.path(), "colors");
    m_group->dropEvent(&outsideDrop);
    QMimeData data;
    data.setData("kp-resource/colors", colourFolder("ffff0000").toUtf8());
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(QPointF(150, 150));
    KpGSceneDragDropEvent foreign(&event);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*another program.*"));
    m_group->dropEvent(&foreign);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(!backgroundColour(m_group, 4).isValid());
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 2);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("Incomplete Template.|"));
}

void TestPageGroupDrops::backgroundPictureForPages_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("backgrounds");
    QTest::newRow("single page") << 2 << 1;
    QTest::newRow("page group") << 4 << 1;
    QTest::newRow("all single pages") << 3 << 2;
    QTest::newRow("other action: nothing") << 8 << 0;
}

void TestPageGroupDrops::backgroundPictureForPages()
{
    QFETCH(int, action);
    QFETCH(int, backgrounds);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(action));
    KpGSceneDragDropEvent drop(QPointF(50, 50), backgroundFolder(), "backgrounds");
    m_group->dropEvent(&drop);
    int found = 0;
    QSet<int> covered;
    for (KpGIImg* box : imageBoxesOf(m_group)) {
        if (!box->isBackground())
            continue;
        ++found;
        QVERIFY(box->imgContent());
        for (int id : box->pageIDs())
            covered.insert(id);
    }
    QCOMPARE(found, backgrounds);
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), backgrounds ? 1 : 0);
    if (!backgrounds)
        return;
    QCOMPARE(stack->text(0), QStringLiteral("BackgroundPages"));
    QCOMPARE(covered.contains(5), action != 2);
    stack->undo();
    for (KpGIImg* box : imageBoxesOf(m_group))
        QVERIFY(!box->isBackground());
}

void TestPageGroupDrops::pictureFileAsNewImageBox()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(12));
    const int before = int(imageBoxesOf(m_group).size());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pictureFiles(1).first())});
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(QPointF(120, 120)); // an empty spot of the left page
    KpGSceneDragDropEvent drop(&event);
    m_group->dropEvent(&drop);
    const QList<KpGIImg*> after = imageBoxesOf(m_group);
    QCOMPARE(int(after.size()), before + 1);
    KpGIImg* made = nullptr;
    for (KpGIImg* box : after)
        if (box->imgContent())
            made = box;
    QVERIFY(made);
    QVERIFY(!made->isBackground());
    // Fitted around the 30 × 20 picture, inside the safe area.
    QVERIFY(std::abs(made->rect().width() / made->rect().height() - 1.5) < 1e-6);
    QVERIFY(made->isInsideSaveArea());
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("BackgroundPages"));
    QCOMPARE(stack->command(0)->childCount(), 1);
    QCOMPARE(stack->command(0)->child(0)->text(), QStringLiteral("ImageInNewFrame"));
    stack->undo();
    QCOMPARE(int(imageBoxesOf(m_group).size()), before);
}

void TestPageGroupDrops::unremovableBackgroundUnderTheDrop()
{
    KpGIPageGroup* locked = addGroup(lockedSpread);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(4));
    KpGSceneDragDropEvent drop(QPointF(300, 50), backgroundFolder(), "backgrounds");
    locked->dropEvent(&drop);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Background could not be deleted.|There is no other background allowed "
                         "on this page."));
    // The page group's other page alone, with the count of the refused one.
    KpEditorTestSupport::boxTexts().clear();
    KpGSceneDragDropEvent left(QPointF(50, 50), backgroundFolder(), "backgrounds");
    locked->dropEvent(&left);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Background could not be deleted.|The new background could not be set "
                         "because the old background may not be deleted."));
    QCOMPARE(m_product->undoStack()->count(), 0);
}

// A picture file dropped where it cannot go leaves nothing in the product's folder; one that
// is placed leaves its one copy.
void TestPageGroupDrops::refusedPictureDropsLeaveNoCopy_data()
{
    QTest::addColumn<bool>("locked");   // the page under the drop keeps its background
    QTest::addColumn<int>("action");    // the drop action (0: the question was cancelled)
    QTest::addColumn<int>("copies");    // copies in the product's folder after three drops
    QTest::newRow("page with an undeletable background") << true << 4 << 0;
    QTest::newRow("drop-action question cancelled") << false << 0 << 0;
    // The first drop makes a new image box; the later ones land on that box, which takes
    // platform drops itself.
    QTest::newRow("placed as a new image box") << false << 12 << 1;
}

void TestPageGroupDrops::refusedPictureDropsLeaveNoCopy()
{
    QFETCH(bool, locked);
    QFETCH(int, action);
    QFETCH(int, copies);
    KpGIPageGroup* target = locked ? addGroup(lockedSpread) : m_group;
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(action));
    const QDir container = m_product->containerDir();
    const auto copiesNow = [&container]() {
        return int(container.entryList({"*.rsc"}, QDir::Dirs | QDir::NoDotAndDotDot).size());
    };
    const int before = copiesNow();
    const QString file = pictureFiles(1).first();
    for (int i = 0; i < 3; ++i) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setMimeData(&data);
        event.setScenePos(locked ? QPointF(300, 50) : QPointF(120, 120));
        KpGSceneDragDropEvent drop(&event);
        target->dropEvent(&drop);
    }
    QCOMPARE(copiesNow() - before, copies);
    QCOMPARE(m_product->undoStack()->count(), copies);
}

void TestPageGroupDrops::funProductTakesTheFirstPictureAsBackground()
{
    auto* fun = new KpFunGIPageGroup(*m_product, QRectF(0, 0, 300, 200),
                                     {KpPage(QRectF(0, 0, 300, 200), 201)}, KpGIPageGroup::none);
    m_product->addPageGroup(fun, int(m_product->pageGroupList().size()));
    QVERIFY(fun->dropImagesCommand(pictureFiles(2), nullptr, true));
    const QList<KpGIImg*> boxes = imageBoxesOf(fun);
    QCOMPARE(int(boxes.size()), 1);
    QVERIFY(boxes[0]->isBackground());
    QCOMPARE(boxes[0]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(30, 20));
    QCOMPARE(m_product->undoStack()->count(), 1);
    // Now with a background box: the pictures look for free boxes (there are none here).
    QVERIFY(!fun->dropImagesCommand(pictureFiles(1), nullptr, true));
    QCOMPARE(imageBoxesOf(fun)[0]->imgContent()->resourceImg()->sizeOriginal(), QSizeF(30, 20));
}

void TestPageGroupDrops::orientationRefitsTheBackgroundPicture()
{
    m_env->host.properties["6001"] = {{"main_pluginType", "canvas"},
                                      {"main_widthCM", "1000"},
                                      {"main_heightCM", "800"},
                                      {"main_width", "1748"},
                                      {"main_height", "1240"},
                                      {"optimalDPI", "300"}};
    KpComplexProduct* made = KpProductPluginFactory::instance()->createProduct(
        QDir(m_env->tree.newContainer("fun.cpr")), "6001", nullptr);
    std::unique_ptr<KpComplexProduct> owner(made);
    made->setQuietLoading(true);
    made->init();
    auto* fun = qobject_cast<KpFunProduct*>(made);
    QVERIFY(fun);
    KpGIPageGroup* group = fun->pageGroupList().first();
    QVERIFY(group->dropImagesCommand(pictureFiles(1), nullptr, true)); // 30 × 20
    KpGIImg* box = imageBoxesOf(group).first();
    KpGIImgContent* content = box->imgContent();
    QVERIFY(content);
    const QPointF pos = content->pos();
    const QTransform matrix = content->matrixGI();
    auto covers = [box, content] {
        const QRectF covered = content->mapToParent(content->boundingRect()).boundingRect();
        return covered.adjusted(-1e-6, -1e-6, 1e-6, 1e-6)
            .contains(box->visibleImageContentBoundingRect());
    };
    QVERIFY(covers());
    fun->changeOrientation();
    QVERIFY(box->rect().height() > box->rect().width());
    QVERIFY(covers()); // filled again after the turn
    const QPointF turnedPos = content->pos();
    QUndoStack* stack = made->undoStack();
    stack->undo();
    QCOMPARE(content->pos(), pos);
    QVERIFY(content->matrixGI() == matrix);
    stack->redo();
    QCOMPARE(content->pos(), turnedPos);
    QVERIFY(covers());
}

void TestPageGroupDrops::acceptsDrags()
{
    QMimeData data;
    data.setData("kp-resource/colors", "x");
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDragEnter);
    event.setMimeData(&data);
    event.setPos(QPointF(50, 50));
    QVERIFY(m_group->acceptDragDropEvent(&event));
    event.setPos(QPointF(450, 50)); // beside the pages
    QVERIFY(!m_group->acceptDragDropEvent(&event));
    QMimeData other;
    other.setText("text");
    event.setMimeData(&other);
    event.setPos(QPointF(50, 50));
    QVERIFY(!m_group->acceptDragDropEvent(&event));
}

QTEST_MAIN(TestPageGroupDrops)
#include "tst_KpPageGroupDrops.moc"
