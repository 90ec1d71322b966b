// What the user does with an image box: the click that passes the selection to the picture,
// a resize as one step with its picture, filter and mask drops for one box and for all boxes,
// a frame replacing a mask, the delete action's choices, editing a picture through the host,
// the context menu, a folder of pictures dropped on a box, and the picture zoomed, moved and
// shrunk with the mouse inside its box.

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <memory>

#include "KpComChangeBackgrounds.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorFrame.h"
#include "KpEditorTestSupport.h"
#include "KpFilterImg.h"
#include "KpFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGView.h"
#include "KpGSceneDragDropEvent.h"
#include "KpMenuGI.h"
#include "KpMessageBox.h"
#include "KpPluginConfig.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"

using namespace fun_040904;

namespace {

// Boxes in natural order: a (x 10), b (x 60) on the left page; c locked (can_edit_frame
// false) and d on the right page; a background box over the right page.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="img" x="10" y="10" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="60" y="10" width="40" height="40" pageIDs="4"/>
         <frame role="img" x="210" y="10" width="40" height="40" pageIDs="5" can_edit_frame="false"/>
         <frame role="img" x="260" y="10" width="40" height="40" pageIDs="5"/>
       </pagegroup>)";

// The pictures of this test.
QImage picture(int w, int h)
{
    return KpEditorTestSupport::solidPicture(w, h, QColor(20, 120, 220));
}

// Every box is answered with the next text of the queue (no button when it is empty or the
// text is no button's).
std::shared_ptr<QStringList> answerInTurn(const QStringList& texts)
{
    auto queue = std::make_shared<QStringList>(texts);
    KpPLUGIN::KpMessageBox::setAnswerPolicy([queue](KpPLUGIN::KpMessageBox* box) {
        KpEditorTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        const QString text = queue->isEmpty() ? QString() : queue->takeFirst();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return static_cast<QAbstractButton*>(nullptr);
    });
    return queue;
}

void send(QGraphicsScene* scene, QGraphicsItem* item, QEvent::Type type, const QPointF& at,
          const QPointF& last = QPointF())
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setPos(item->mapFromScene(at));
    event.setLastScenePos(last.isNull() ? at : last);
    event.setLastPos(item->mapFromScene(last.isNull() ? at : last));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setButtonDownScenePos(Qt::LeftButton, at);
    scene->sendEvent(item, &event);
}

// A mouse event of the platform on the view's viewport, at a scene point.
void mouse(KpGView& view, QEvent::Type type, const QPointF& scenePoint)
{
    const QPoint at = view.mapFromScene(scenePoint);
    const Qt::MouseButton button =
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &event);
}

// A press at one scene point, moves in steps to another, and the release there.
void drag(KpGView& view, const QPointF& from, const QPointF& to)
{
    mouse(view, QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 5; ++step)
        mouse(view, QEvent::MouseMove, from + (to - from) * step / 5.0);
    mouse(view, QEvent::MouseButtonRelease, to);
}

void click(KpGView& view, const QPointF& at)
{
    mouse(view, QEvent::MouseButtonPress, at);
    mouse(view, QEvent::MouseButtonRelease, at);
}

// The direction away from the item's middle at one of its corner handles.
QPointF outward(int corner)
{
    const QPointF p = KpGIBase::selectState2Point(corner);
    return QPointF(2 * p.x() - 1, 2 * p.y() - 1);
}

// The strips of the box's visible area that its picture leaves empty, in layout units (empty
// text when the picture covers it all).
QString emptyStrips(KpGIImg* box, KpGIImgContent* content)
{
    const QRectF v = box->visibleImageContentBoundingRect();
    const QRectF p = content->toGI()->mapRectToParent(
        QRectF(QPointF(0, 0), QSizeF(content->pixmap().size())));
    const double e = 1e-6;
    QStringList strips;
    if (p.left() > v.left() + e)
        strips << QString("left %1").arg(p.left() - v.left());
    if (p.top() > v.top() + e)
        strips << QString("top %1").arg(p.top() - v.top());
    if (p.right() < v.right() - e)
        strips << QString("right %1").arg(v.right() - p.right());
    if (p.bottom() < v.bottom() - e)
        strips << QString("bottom %1").arg(v.bottom() - p.bottom());
    return strips.join(QStringLiteral(", "));
}

} // namespace

class TestImageBoxEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clickPassesTheSelectionToThePicture();
    void resizeIsOneStepWithThePicture();
    void filterDrops_data();
    void filterDrops();
    void filterNeedsALocalOriginal();
    void maskDropOnAllBoxes();
    void masksOnBackgroundBoxes();
    void frameReplacesMaskAndBack();
    void deleteAsksWhatToRemove_data();
    void deleteAsksWhatToRemove();
    void deleteEmptyBoxWithMask();
    void editingThePictureThroughTheHost();
    void contextMenu();
    void doNotEnhanceEntry_data();
    void doNotEnhanceEntry();
    void folderDroppedOnABox();
    void foreignMaskDragChangesNothing();
    void pictureZoomedAndMovedWithTheMouse();
    void pictureShrunkByItsHandleKeepsTheBoxCovered_data();
    void pictureShrunkByItsHandleKeepsTheBoxCovered();

private:
    QList<KpGIImg*> boxes() const { return KpEditorTestSupport::imageBoxesOf(m_group); }
    KpGIImgContent* newContent(int w = 80, int h = 60);
    KpGIImgContent* serverContent();
    QString maskFolder(const QString& name, bool withTransparency);
    QString filterFolder();

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void TestImageBoxEditing::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, QString::fromUtf8(spread));
    QVERIFY(m_group);
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void TestImageBoxEditing::cleanup()
{
    KpDropActionSource::install(nullptr);
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    delete m_product;
    delete m_env;
    KpPluginConfig::reset();
}

KpGIImgContent* TestImageBoxEditing::newContent(int w, int h)
{
    return KpGIImgContent::createNewImg(picture(w, h), m_product->containerDir());
}

// A picture whose original stays on the server: only its preview is here.
KpGIImgContent* TestImageBoxEditing::serverContent()
{
    KpResourceImg* made = KpResourceImg::createNewImg(picture(80, 60), m_product->containerDir());
    const QString folder = made->absolutePath();
    delete made;
    QDir dir(folder);
    for (const QString& name : dir.entryList({"original.*"}, QDir::Files)) {
        if (dir.exists("preview.jpg"))
            dir.remove(name);
        else
            dir.rename(name, "preview.jpg");
    }
    return KpGIImgContent::createNewImg(new KpResourceImg(QDir(folder)));
}

QString TestImageBoxEditing::maskFolder(const QString& name, bool withTransparency)
{
    const QString folder = m_env->tree.resources("masks/own/" + name);
    QDir().mkpath(folder);
    if (withTransparency) {
        QImage t(20, 20, QImage::Format_RGB32);
        t.fill(Qt::white);
        QPainter(&t).fillRect(0, 0, 10, 20, Qt::black);
        KpResourceImg* sub = KpResourceImg::createNewImg(t, QDir(folder));
        QDir(folder).rename(sub->dirName(), "transparency");
        delete sub;
    }
    return folder;
}

QString TestImageBoxEditing::filterFolder()
{
    m_env->tree.writeResource("filters/own/grey/filter.xml",
                              R"(<filter><monochrome exists="true"/></filter>)");
    return m_env->tree.resources("filters/own/grey");
}

void TestImageBoxEditing::clickPassesTheSelectionToThePicture()
{
    KpGIImg* box = boxes()[0];
    KpGIImgContent* content = newContent();
    delete box->changeImgContent(content);
    QGraphicsScene* scene = m_group->scene();
    const QPointF at = box->mapToScene(QPointF(20, 20));

    // The first click selects the box, a second one without moving the picture.
    scene->clearSelection();
    box->setSelected(true);
    send(scene, box, QEvent::GraphicsSceneMousePress, at);
    send(scene, box, QEvent::GraphicsSceneMouseRelease, at);
    QVERIFY(content->isSelected());
    QVERIFY(!box->isSelected());
    QCOMPARE(m_product->undoStack()->count(), 0);

    // A fixed box hands the press to its picture at once.
    auto* fixedGroup = KpGIPageGroup::tryNew(
        *m_product, KpEditorTestSupport::parseElement(
                        R"(<pagegroup x="0" y="0" width="200" height="200" layout_type="inlet">
                             <page x="0" y="0" width="200" height="200" ID="4"/>
                             <frame role="img" x="10" y="10" width="40" height="40" pageIDs="4" fixed_on_page="4"/>
                           </pagegroup>)"));
    m_product->addPageGroup(fixedGroup, 1);
    KpGIImg* fixed = nullptr;
    for (QGraphicsItem* child : fixedGroup->childItems())
        if (child->type() == KpGIImg::Type)
            fixed = static_cast<KpGIImg*>(child);
    QVERIFY(fixed && fixed->isFixed());
    KpGIImgContent* inner = newContent();
    delete fixed->changeImgContent(inner);
    QVERIFY(!inner->isFixed());
    fixed->setSelected(true);
    send(fixedGroup->scene(), fixed, QEvent::GraphicsSceneMousePress,
         fixed->mapToScene(QPointF(5, 5)));
    QVERIFY(inner->isSelected());
    QVERIFY(!fixed->isSelected());
}

void TestImageBoxEditing::resizeIsOneStepWithThePicture()
{
    KpGIImg* box = boxes()[0];
    KpGIImgContent* content = newContent(80, 40);
    delete box->changeImgContent(content);
    box->fitImgContent(false, false, true);
    const QPointF contentPos = content->pos();
    const QTransform contentMatrix = content->matrixGI();
    const QRectF rect = box->rect();
    QGraphicsScene* scene = m_group->scene();
    scene->clearSelection();
    box->setSelected(true);
    const QPointF handle = box->mapToScene(box->cornerRect(KpGIBase::bottomRight).center());
    send(scene, box, QEvent::GraphicsSceneMousePress, handle);
    QCOMPARE(box->selectState(), int(KpGIBase::bottomRight));
    send(scene, box, QEvent::GraphicsSceneMouseMove, handle + QPointF(20, 20), handle);
    send(scene, box, QEvent::GraphicsSceneMouseRelease, handle + QPointF(20, 20));
    QVERIFY(box->rect() != rect);
    QVERIFY(content->matrixGI() != contentMatrix || content->pos() != contentPos);
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("resizeImgFrame"));
    QCOMPARE(stack->command(0)->childCount(), 2);
    const QRectF resized = box->rect();
    stack->undo();
    QCOMPARE(box->rect(), rect);
    QCOMPARE(content->pos(), contentPos);
    QCOMPARE(content->matrixGI(), contentMatrix);
    stack->redo();
    QCOMPARE(box->rect(), resized);

    // A resize over the page's edge that the user refuses puts box and picture back.
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    const QPointF pos = content->pos();
    const QTransform m = content->matrixGI();
    const QPointF corner = box->mapToScene(box->cornerRect(KpGIBase::bottomRight).center());
    send(scene, box, QEvent::GraphicsSceneMousePress, corner);
    send(scene, box, QEvent::GraphicsSceneMouseMove, corner + QPointF(0, 300), corner);
    QVERIFY(box->rect() != resized);
    send(scene, box, QEvent::GraphicsSceneMouseRelease, corner + QPointF(0, 300));
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QCOMPARE(box->rect(), resized);
    QCOMPARE(content->pos(), pos);
    QVERIFY(qFuzzyCompare(content->matrixGI(), m));
    QCOMPARE(stack->count(), 1);
}

void TestImageBoxEditing::filterDrops_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("filtered");
    QTest::addColumn<QString>("message");
    QTest::newRow("this box") << 10 << 1 << QString();
    // One box holds a picture whose original is on the server.
    QTest::newRow("all boxes") << 11 << 3 << "The filter must not be changed for 1 image frame(s).";
    QTest::newRow("no action") << 0 << 0 << QString();
}

void TestImageBoxEditing::filterDrops()
{
    QFETCH(int, action);
    QFETCH(int, filtered);
    QFETCH(QString, message);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(action));
    const QList<KpGIImg*> all = boxes();
    delete all[3]->changeImgContent(serverContent());
    QVERIFY(!all[3]->canApplyFullFilter());
    KpGSceneDragDropEvent drop(QPointF(20, 20), filterFolder(), "filters");
    all[0]->dropEvent(&drop);
    int count = 0;
    for (KpGIImg* box : all)
        if (box->filter()) {
            ++count;
            QVERIFY(box->filter()->isMonochrome);
        }
    QCOMPARE(count, filtered);
    QVERIFY(all[0]->filter() || filtered == 0);
    const QStringList texts = KpEditorTestSupport::boxTexts();
    QCOMPARE(texts.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE(texts.first(), "Fixed filter|" + message);
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), filtered ? 1 : 0);
    if (filtered) {
        QCOMPARE(stack->text(0), QStringLiteral("newFilter"));
        stack->undo();
        for (KpGIImg* box : all)
            QVERIFY(!box->filter());
    }
}

void TestImageBoxEditing::filterNeedsALocalOriginal()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(10));
    KpGIImg* box = boxes()[0];
    delete box->changeImgContent(serverContent());
    KpGSceneDragDropEvent drop(QPointF(20, 20), filterFolder(), "filters");
    box->dropEvent(&drop);
    QVERIFY(!box->filter());
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("No filter possible|"));
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(!box->editFilter());
}

void TestImageBoxEditing::maskDropOnAllBoxes()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(11));
    const QList<KpGIImg*> all = boxes();
    QVERIFY(all[1]->changeFrame(new KpFrame(QColor(Qt::black), 1.0)));
    KpGIImgContent* content = newContent(80, 40);
    delete all[0]->changeImgContent(content);
    content->setPos(5, 5); // no longer covering the box
    m_product->undoStack()->clear();

    KpGSceneDragDropEvent drop(QPointF(20, 20), maskFolder("shape", true), "masks");
    all[0]->dropEvent(&drop);
    QVERIFY(all[0]->mask() && all[1]->mask() && all[3]->mask());
    QVERIFY(!all[2]->mask()); // locked
    QVERIFY(!all[1]->frame()); // a mask replaces the frame
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QCOMPARE(KpEditorTestSupport::boxTexts().first(),
             QStringLiteral("Fixed mask|The mask can't be changed for 1 image frame(s)."));
    // The picture fills the visible part again.
    const QRectF covered = content->mapToParent(content->boundingRect()).boundingRect();
    QVERIFY(covered.adjusted(-1e-6, -1e-6, 1e-6, 1e-6)
                .contains(all[0]->visibleImageContentBoundingRect()));
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("newFrame"));
    stack->undo();
    QVERIFY(!all[0]->mask() && !all[1]->mask() && !all[3]->mask());
    QVERIFY(all[1]->frame());
    QCOMPARE(content->pos(), QPointF(5, 5));
}

void TestImageBoxEditing::masksOnBackgroundBoxes()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(11)); // a background takes 10
    const QList<KpPage*> pages = m_group->pages();
    KpGIImgContent* content = newContent(400, 200);
    m_product->undoStack()->push(new KpComChangeBackgrounds(m_group, content, {pages[1]}));
    KpGIImg* background = nullptr;
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIImg::Type && static_cast<KpGIImg*>(child)->isBackground())
            background = static_cast<KpGIImg*>(child);
    QVERIFY(background);
    QVERIFY(background->canEditMask());
    m_product->undoStack()->clear();

    // A mask that cuts a shape: ignored without a message.
    KpGSceneDragDropEvent shape(QPointF(300, 100), maskFolder("shape", true), "masks");
    background->dropEvent(&shape);
    QVERIFY(!background->mask());
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QCOMPARE(m_product->undoStack()->count(), 0);
    // A collage that only lays pictures over it: set on this background alone.
    KpGSceneDragDropEvent collage(QPointF(300, 100), maskFolder("collage", false), "collages");
    background->dropEvent(&collage);
    QVERIFY(background->mask());
    for (KpGIImg* box : boxes())
        QVERIFY(box == background || !box->mask());
    QCOMPARE(m_product->undoStack()->count(), 1);
}

void TestImageBoxEditing::frameReplacesMaskAndBack()
{
    KpGIImg* box = boxes()[0];
    KpGIImgContent* content = newContent(80, 40);
    delete box->changeImgContent(content);
    box->fitImgContent(false, false, true);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(10));
    KpGSceneDragDropEvent drop(QPointF(20, 20), maskFolder("shape", true), "masks");
    box->dropEvent(&drop);
    QVERIFY(box->mask());
    QUndoStack* stack = m_product->undoStack();
    QCOMPARE(stack->count(), 1);

    // The question refused: nothing.
    auto dialogs = KpScriptedDialogs::install();
    answerInTurn({"Cancel"});
    QVERIFY(!box->editFrame());
    QVERIFY(box->mask());
    QVERIFY(dialogs->asked.isEmpty());

    // Replaced: frame in, mask out, one step.
    answerInTurn({"Replace mask with image frame."});
    dialogs->dialogs << [](QDialog* d) { return qobject_cast<KpEditorFrame*>(d) ? 1 : 0; };
    QVERIFY(box->editFrame());
    QVERIFY(box->frame());
    QVERIFY(!box->mask());
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->text(1), QStringLiteral("newFrame"));
    stack->undo();
    QVERIFY(box->mask());
    QVERIFY(!box->frame());
    stack->redo();
    QVERIFY(!box->mask());

    // A mask dropped again replaces the frame.
    box->dropEvent(&drop);
    QVERIFY(box->mask());
    QVERIFY(!box->frame());
}

void TestImageBoxEditing::deleteAsksWhatToRemove_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("frame");
    QTest::newRow("frame") << "Frame" << true << false;
    QTest::newRow("picture") << "Picture" << false << true;
    QTest::newRow("cancel") << "Cancel" << true << true;
    QTest::newRow("closed") << QString() << true << true;
}

void TestImageBoxEditing::deleteAsksWhatToRemove()
{
    QFETCH(QString, answer);
    QFETCH(bool, picture);
    QFETCH(bool, frame);
    KpGIImg* box = boxes()[0];
    delete box->changeImgContent(newContent());
    QVERIFY(box->changeFrame(new KpFrame(QColor(Qt::black), 1.0)));
    m_product->undoStack()->clear();
    answerInTurn({answer});
    box->removeFromScene();
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QCOMPARE(KpEditorTestSupport::boxTexts().first(),
             QStringLiteral("Delete Content.|What do you want to delete from the image frame?"));
    QCOMPARE(bool(box->imgContent()), picture);
    QCOMPARE(bool(box->frame()), frame);
    QCOMPARE(box->scene(), m_group->scene());
    QCOMPARE(m_product->undoStack()->count(), picture && frame ? 0 : 1);
}

void TestImageBoxEditing::deleteEmptyBoxWithMask()
{
    KpGIImg* box = boxes()[0];
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(10));
    KpGSceneDragDropEvent drop(QPointF(20, 20), maskFolder("shape", true), "masks");
    box->dropEvent(&drop);
    QVERIFY(box->mask());
    QUndoStack* stack = m_product->undoStack();
    box->removeFromScene();
    QVERIFY(!box->mask());
    QCOMPARE(box->scene(), m_group->scene());
    QCOMPARE(stack->text(stack->count() - 1), QStringLiteral("removeFrame"));
    box->removeFromScene();
    QVERIFY(!box->scene());
    stack->undo();
    QCOMPARE(box->scene(), m_group->scene());

    // A picture alone goes without a question.
    KpGIImg* other = boxes()[1];
    delete other->changeImgContent(newContent());
    other->removeFromScene();
    QVERIFY(!other->imgContent());
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
}

void TestImageBoxEditing::editingThePictureThroughTheHost()
{
    KpGIImg* box = boxes()[0];
    // Without a picture.
    box->editItem();
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("Picture missing|"));
    KpEditorTestSupport::boxTexts().clear();

    // An included picture is not handed to the host.
    const QString included = m_env->tree.resources("backgrounds/own/sky");
    QDir().mkpath(included);
    picture(40, 30).save(included + "/original.jpg");
    delete box->changeImgContent(KpGIImgContent::createNewImg(new KpResourceImg(QDir(included))));
    box->editItem();
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("Included image|"));
    QCOMPARE(m_env->host.calls("editImage"), 0);

    // A customer's picture: the host's change becomes a new picture, one step.
    KpGIImgContent* content = newContent();
    content->setDoNotOptimize(true);
    delete box->changeImgContent(content);
    m_env->host.editImageAnswer = false;
    box->editItem();
    QCOMPARE(m_env->host.calls("editImage"), 1);
    QCOMPARE(box->imgContent(), content);
    QCOMPARE(m_product->undoStack()->count(), 0);
    m_env->host.editImageAnswer = true;
    box->editItem();
    QCOMPARE(m_env->host.calls("editImage"), 2);
    QVERIFY(box->imgContent() && box->imgContent() != content);
    QVERIFY(box->imgContent()->doNotOptimize());
    const QStringList edits = box->imgContent()->resourceImg()->editInfos();
    QCOMPARE(edits.size(), 1);
    QVERIFY(edits.first().startsWith("lumora "));
    QCOMPARE(m_product->undoStack()->count(), 1);
    m_product->undoStack()->undo();
    QCOMPARE(box->imgContent(), content);
}

void TestImageBoxEditing::contextMenu()
{
    KpGIImg* box = boxes()[0];
    auto names = [](KpMenuGI* menu) {
        QStringList found;
        for (QAction* action : menu->menuActions())
            found << menu->actionName(action);
        return found;
    };
    std::unique_ptr<KpMenuGI> empty(box->contextMenu());
    QVERIFY(empty);
    QVERIFY(!names(empty.get()).contains("filter_icon"));
    QVERIFY(names(empty.get()).contains("frame_icon"));

    KpGIImgContent* content = newContent(80, 40);
    delete box->changeImgContent(content);
    std::unique_ptr<KpMenuGI> menu(box->contextMenu());
    const QStringList entries = names(menu.get());
    QVERIFY(entries.contains("filter_icon"));
    QVERIFY(entries.contains("fit_img_in_frame_icon"));
    QVERIFY(entries.contains("fit_img_to_frame_icon"));
    QVERIFY(!entries.contains("image_optimize_icon")); // switched off in this system
    QVERIFY(entries.indexOf("filter_icon") < entries.indexOf("fit_img_in_frame_icon"));

    // "Fit in Frame" shrinks the box around the picture: one step "fitIn".
    QVERIFY(box->rightClickAction("fit_img_in_frame_icon"));
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("fitIn"));
    QVERIFY(std::abs(box->rect().width() / box->rect().height() - 2.0) < 1e-6);
    QVERIFY(box->rightClickAction("not_image_optimize_icon"));
    QVERIFY(content->doNotOptimize());
    QCOMPARE(m_product->undoStack()->count(), 2);
    // Other names go to the frame item.
    auto dialogs = KpScriptedDialogs::install();
    QVERIFY(box->rightClickAction("frame_icon"));
    QCOMPARE(dialogs->asked.size(), 1);
}

void TestImageBoxEditing::doNotEnhanceEntry_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("included");
    QTest::addColumn<bool>("shown");
    QTest::newRow("layered, customer's picture") << "varnpdf" << false << true;
    QTest::newRow("layered, included picture") << "varnpdf" << true << false;
    QTest::newRow("plain PDF") << "pdf" << false << false;
}

void TestImageBoxEditing::doNotEnhanceEntry()
{
    QFETCH(QString, format);
    QFETCH(bool, included);
    QFETCH(bool, shown);
    m_env->host.properties["5001"]["export_format"] = format;
    m_product->updateCachedProperties();
    KpGIImg* box = boxes()[0];
    if (included) {
        const QString folder = m_env->tree.resources("backgrounds/own/sky");
        QDir().mkpath(folder);
        picture(40, 30).save(folder + "/original.jpg");
        delete box->changeImgContent(
            KpGIImgContent::createNewImg(new KpResourceImg(QDir(folder))));
    } else {
        delete box->changeImgContent(newContent());
        box->imgContent()->setDoNotOptimize(true);
    }
    std::unique_ptr<KpMenuGI> menu(box->contextMenu());
    QAction* entry = nullptr;
    for (QAction* action : menu->menuActions())
        if (menu->actionName(action) == QLatin1String("not_image_optimize_icon"))
            entry = action;
    QCOMPARE(bool(entry), shown);
    if (entry) {
        QVERIFY(entry->isCheckable());
        QVERIFY(entry->isChecked()); // the picture's flag
    }
}

void TestImageBoxEditing::folderDroppedOnABox()
{
    QTemporaryDir pictures;
    for (const char* name : {"a.jpg", "b.jpg"})
        picture(30, 20).save(pictures.path() + "/" + name);
    QDir(pictures.path()).mkdir("sub");
    picture(30, 20).save(pictures.path() + "/sub/c.jpg");

    const QList<KpGIImg*> all = boxes();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pictures.path())});
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(all[1]->mapToScene(QPointF(5, 5)));
    KpGSceneDragDropEvent drop(&event);
    QVERIFY(all[1]->acceptDragDropEvent(&event));
    all[1]->dropEvent(&drop);
    // The folder's files (not its sub-folder) go to this box and the free boxes after it.
    QVERIFY(!all[0]->imgContent());
    QVERIFY(all[1]->imgContent() && all[2]->imgContent());
    QVERIFY(!all[3]->imgContent());
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("multipleImages"));
    QVERIFY(all[1]->imgContent()->isSelected());
}

void TestImageBoxEditing::foreignMaskDragChangesNothing()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(10));
    KpGIImg* box = boxes()[0];
    QMimeData data;
    data.setData("kp-resource/masks", maskFolder("shape", true).toUtf8());
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    KpGSceneDragDropEvent foreign(&event);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*another program.*"));
    QTest::ignoreMessage(QtWarningMsg, "KpGIImg::pushNewMask WARNING Abort: Mask not found.");
    box->dropEvent(&foreign);
    QVERIFY(!box->mask());
    QCOMPARE(m_product->undoStack()->count(), 0);
}

// With the picture selected (second click), its corner handle scales the picture inside the
// box and a drag on it moves the picture; the box stays as it was, each gesture is one step
// to undo.
void TestImageBoxEditing::pictureZoomedAndMovedWithTheMouse()
{
    KpGIImg* box = boxes()[0];
    KpGIImgContent* content = newContent(80, 60);
    delete box->changeImgContent(content);
    m_group->kpgscene()->setPixmapQuality(1);
    KpGView view;
    view.setKpgscene(m_group->kpgscene());
    QVERIFY(KpEditorTestSupport::showSettled(view, QSize(820, 620)));
    view.setTransform(QTransform::fromScale(4, 4));
    view.centerOn(box->toGI()->sceneBoundingRect().center());
    QCoreApplication::processEvents();

    const QPointF centre = box->toGI()->mapToScene(box->rect().center());
    click(view, centre);
    QVERIFY(box->toGI()->isSelected());
    click(view, centre);
    QVERIFY(content->toGI()->isSelected());
    QVERIFY(!box->toGI()->isSelected());

    QUndoStack* stack = m_product->undoStack();
    const int steps = stack->count();
    const QPointF boxPos = box->toGI()->pos();
    const QRectF boxRect = box->rect();
    const QRectF shownBefore = content->toGI()->mapRectToScene(content->selectionRect());

    // The bottom-right handle, dragged outward: the picture grows about its other corner.
    const QPointF handle =
        content->toGI()->mapToScene(content->cornerRect(66).center());
    drag(view, handle, handle + QPointF(8, 6));
    const QRectF grown = content->toGI()->mapRectToScene(content->selectionRect());
    QVERIFY2(grown.width() > shownBefore.width() + 4,
             qPrintable(QString("width %1 -> %2").arg(shownBefore.width()).arg(grown.width())));
    QVERIFY(qAbs(grown.width() / grown.height() - shownBefore.width() / shownBefore.height())
            < 1e-6);
    QCOMPARE(box->toGI()->pos(), boxPos);
    QCOMPARE(box->rect(), boxRect);
    QVERIFY(content->toGI()->isSelected());
    QCOMPARE(stack->count(), steps + 1);

    // A drag on the picture moves it inside the box.
    const QPointF inside = box->toGI()->mapToScene(box->rect().center());
    drag(view, inside, inside + QPointF(-4, -3));
    const QRectF moved = content->toGI()->mapRectToScene(content->selectionRect());
    QVERIFY2(qAbs(moved.left() - (grown.left() - 4)) < 0.5 && qAbs(moved.top() - (grown.top() - 3)) < 0.5,
             qPrintable(QString("moved to %1,%2 from %3,%4")
                            .arg(moved.left()).arg(moved.top()).arg(grown.left()).arg(grown.top())));
    QCOMPARE(moved.size(), grown.size());
    QCOMPARE(box->toGI()->pos(), boxPos);
    QCOMPARE(stack->count(), steps + 2);

    stack->undo();
    QVERIFY(content->toGI()->mapRectToScene(content->selectionRect()) == grown);
    stack->undo();
    const QRectF undone = content->toGI()->mapRectToScene(content->selectionRect());
    QVERIFY(qAbs(undone.width() - shownBefore.width()) < 1e-6);
    QVERIFY(qAbs(undone.left() - shownBefore.left()) < 1e-6);
}

// A box resized by one of its corners, a photo dropped on it (the photo is selected), the photo
// shrunk by one of its own corners: the photo keeps covering the box. A wide photo fills the
// box's height exactly, a tall one its width, so a shrink that moves that side in is refused.
// Each row pairs the photo's corner with a box corner whose opposite sides include a side the
// photo's corner would move in.
void TestImageBoxEditing::pictureShrunkByItsHandleKeepsTheBoxCovered_data()
{
    QTest::addColumn<int>("boxCorner");
    QTest::addColumn<int>("pictureCorner");
    QTest::addColumn<bool>("wide");
    const int tl = KpGIBase::topLeft;
    const int tr = KpGIBase::topRight;
    const int bl = KpGIBase::bottomLeft;
    const int br = KpGIBase::bottomRight;
    const QHash<int, const char*> name = {
        {tl, "top-left"}, {tr, "top-right"}, {bl, "bottom-left"}, {br, "bottom-right"}};
    const struct
    {
        int box;
        int picture;
        bool wide;
    } rows[] = {
        {br, tl, true},  {bl, tl, true},  {tr, tl, false},
        {bl, tr, false}, {br, tr, true},  {tl, tr, false},
        {tr, bl, true},  {tl, bl, true},  {br, bl, false},
        {tl, br, false}, {tr, br, true},  {bl, br, false},
    };
    for (const auto& row : rows)
        QTest::addRow("box %s, %s photo by its %s", name[row.box], row.wide ? "wide" : "tall",
                      name[row.picture])
            << row.box << row.picture << row.wide;
}

void TestImageBoxEditing::pictureShrunkByItsHandleKeepsTheBoxCovered()
{
    QFETCH(int, boxCorner);
    QFETCH(int, pictureCorner);
    QFETCH(bool, wide);
    KpGIImg* box = boxes()[0];
    box->setPos(100, 110); // room on the page for the photo all round, away from the others
    m_group->kpgscene()->setPixmapQuality(1);
    KpGView view;
    view.setKpgscene(m_group->kpgscene());
    QVERIFY(KpEditorTestSupport::showSettled(view, QSize(820, 620)));
    view.setTransform(QTransform::fromScale(4, 4));
    view.centerOn(box->toGI()->sceneBoundingRect().center());
    QCoreApplication::processEvents();
    QGraphicsScene* scene = m_group->scene();

    // The empty box, dragged by its corner 6 wider and 4 higher.
    scene->clearSelection();
    box->setSelected(true);
    const QPointF out = outward(boxCorner);
    const QPointF boxHandle = box->mapToScene(box->cornerRect(boxCorner).center());
    drag(view, boxHandle, boxHandle + QPointF(6 * out.x(), 4 * out.y()));
    QVERIFY2(qAbs(box->rect().width() - 46) < 0.3 && qAbs(box->rect().height() - 44) < 0.3,
             qPrintable(QString("box %1 x %2").arg(box->rect().width()).arg(box->rect().height())));
    // The handle is let go with the gesture.
    QCOMPARE(box->selectState(), int(KpGIBase::moveState));

    QTemporaryDir files;
    const QString photo = files.filePath("photo.jpg");
    QVERIFY(picture(wide ? 400 : 200, wide ? 200 : 400).save(photo));
    QVERIFY(m_group->dropImagesCommand({photo}, box, false));
    KpGIImgContent* content = box->imgContent();
    QVERIFY(content);
    QVERIFY(content->toGI()->isSelected());
    QCOMPARE(emptyStrips(box, content), QString());
    QCoreApplication::processEvents();

    // The photo's handle dragged inward twice: the box would show empty strips, so the photo
    // stays as it was and nothing is left to undo.
    QUndoStack* stack = m_product->undoStack();
    const int steps = stack->count();
    const QPointF in = -outward(pictureCorner);
    const auto handle = [&] {
        return content->toGI()->mapToScene(content->cornerRect(pictureCorner).center());
    };
    for (int i = 0; i < 2; ++i) {
        const QPointF from = handle();
        drag(view, from, from + 5 * in);
        QCOMPARE(emptyStrips(box, content), QString());
    }
    QCOMPARE(stack->count(), steps);

    // The photo answers to the handle it holds, whatever handle the box holds.
    box->setSelectState(boxCorner);
    QPointF from = handle();
    drag(view, from, from + 5 * in);
    QCOMPARE(emptyStrips(box, content), QString());
    QCOMPARE(stack->count(), steps);
    box->setSelectState(KpGIBase::moveState);

    // Grown by the same handle, the photo keeps its other sides where they were; it then
    // shrinks again as long as it covers the box.
    const auto shownWidth = [content] {
        return content->toGI()
            ->mapRectToScene(QRectF(QPointF(0, 0), QSizeF(content->pixmap().size())))
            .width();
    };
    from = handle();
    drag(view, from, from - 8 * in);
    const double grown = shownWidth();
    QCOMPARE(emptyStrips(box, content), QString());
    from = handle();
    drag(view, from, from + 3 * in);
    QVERIFY2(shownWidth() < grown - 1, qPrintable(QString("%1 -> %2").arg(grown).arg(shownWidth())));
    QCOMPARE(emptyStrips(box, content), QString());
    QCOMPARE(stack->count(), steps + 2);
}

QTEST_MAIN(TestImageBoxEditing)
#include "tst_KpImageBoxEditing.moc"
