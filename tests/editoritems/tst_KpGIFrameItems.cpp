// Framed rectangular items (colour areas): their element, frame drops for one item and for all
// similar items with locked ones and the safe-area question, the delete action that takes the
// frame first, the colour change, and a finished resize as one undo step.

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtXml/QDomDocument>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFrame.h"
#include "KpGIColor.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPage.h"

using namespace fun_040904;
using KpEditorTestSupport::parseElement;

namespace {

// Two pages; three colour areas of which the third is locked; one area that sticks out of the
// left page; a background colour.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="color" color="80ff0000" x="20" y="20" width="50" height="40" pageIDs="4"/>
         <frame role="color" x="220" y="20" width="50" height="40" pageIDs="5"/>
         <frame role="color" color="ff00ff00" x="100" y="100" width="50" height="40" pageIDs="4" can_edit_frame="false"/>
         <frame role="color" color="ff0000ff" x="0" y="0" width="200" height="200" pageIDs="4" background="true"/>
       </pagegroup>)";

} // namespace

class TestFrameItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsAndWritesColourAreas();
    void onlyColourFramesMakeColourAreas();
    void frameOnOneItem();
    void frameOnAllSimilarItems();
    void refusedSafeAreaLeavesNothing_data();
    void refusedSafeAreaLeavesNothing();
    void foreignOrOutsideDropsChangeNothing();
    void lockedAndBackgroundItems();
    void deleteTakesTheFrameFirst();
    void colourChangeOfAnAreaIsOneStep();
    void finishedResizeIsOneStep();

private:
    QList<KpGIColor*> areas() const;
    QString frameFolder(const QString& xml);

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void TestFrameItems::init()
{
    m_env = new KpEditorHost();
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpEditorTestSupport::appendPageGroup(*m_product, spread);
    QVERIFY(m_group);
    KpEditorTestSupport::boxTexts().clear();
}

void TestFrameItems::cleanup()
{
    KpDropActionSource::install(nullptr);
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    delete m_product;
    delete m_env;
}

QList<KpGIColor*> TestFrameItems::areas() const
{
    QList<KpGIColor*> found;
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIColor::Type)
            found << static_cast<KpGIColor*>(child);
    // In the order of the fixture: by their places.
    auto rank = [](KpGIColor* item) {
        return item->isBackground() ? 3 : item->pos().x() == 20 ? 0 : item->pos().x() == 220 ? 1 : 2;
    };
    std::sort(found.begin(), found.end(),
              [&rank](KpGIColor* a, KpGIColor* b) { return rank(a) < rank(b); });
    return found;
}

QString TestFrameItems::frameFolder(const QString& xml)
{
    m_env->tree.writeResource("frames/own/red/frame.xml", xml.toUtf8());
    return m_env->tree.resources("frames/own/red");
}

void TestFrameItems::readsAndWritesColourAreas()
{
    const QList<KpGIColor*> found = areas();
    QCOMPARE(found.size(), 4);
    QCOMPARE(found[0]->color(), QColor(255, 0, 0, 0x80));
    QCOMPARE(found[1]->color(), QColor(0, 0, 0)); // no colour: black
    QVERIFY(found[3]->isBackground());
    QVERIFY(found[3]->isFixed());
    QVERIFY(!found[0]->isFixed());
    QCOMPARE(found[0]->rect(), QRectF(0, 0, 50, 40));
    QCOMPARE(found[0]->type(), 65541);
    QCOMPARE(KpGIBase::toKpGIBase(found[0], false), static_cast<KpGIBase*>(found[0]));
    QCOMPARE(KpGIRect::toKpGIRect(found[0]), static_cast<KpGIRect*>(found[0]));
    QVERIFY(!found[0]->tryCopy(*m_group));

    QDomDocument document;
    QDomElement root = document.createElement("pages");
    found[0]->appendVLXmlElement(root, nullptr);
    const QDomElement e = root.firstChildElement();
    QCOMPARE(e.tagName(), QStringLiteral("frame"));
    QCOMPARE(e.attribute("role"), QStringLiteral("color"));
    QCOMPARE(e.attribute("color"), QStringLiteral("80ff0000"));
    QCOMPARE(e.attribute("width").toDouble(), 50.0);
    QCOMPARE(e.attribute("x").toDouble(), 20.0);
    QVERIFY(!e.hasAttribute("can_edit_frame"));
    QVERIFY(e.firstChildElement("item_frame").isNull());

    found[2]->appendVLXmlElement(root, nullptr);
    QCOMPARE(root.lastChildElement().attribute("can_edit_frame"), QStringLiteral("false"));

    // A rectangle that does not start at (0, 0) moves the stored position.
    found[1]->setRect(5, 6, 50, 40);
    found[1]->appendVLXmlElement(root, nullptr);
    QCOMPARE(root.lastChildElement().attribute("x").toDouble(), 225.0);
    QCOMPARE(root.lastChildElement().attribute("y").toDouble(), 26.0);
}

void TestFrameItems::onlyColourFramesMakeColourAreas()
{
    QVERIFY(!KpGIColor::tryNew(parseElement(R"(<text role="color"/>)"), *m_group));
    QVERIFY(!KpGIColor::tryNew(parseElement(R"(<frame role="img"/>)"), *m_group));
    KpGIBase* box = KpGIBase::tryNew(parseElement(R"(<frame role="textbox"/>)"), *m_group);
    QVERIFY(!box || box->toGI()->type() != KpGIColor::Type); // a text box, no colour area
    delete box;
    KpGIBase* item = KpGIBase::tryNew(parseElement(R"(<frame role="color" width="3" height="4"/>)"),
                                      *m_group);
    QVERIFY(item);
    QCOMPARE(item->toGI()->type(), 65541);
    delete item;
}

void TestFrameItems::frameOnOneItem()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(8));
    const QString folder =
        frameFolder(R"(<frame color="ffff0000" width="2" hasShadow="true"/>)");
    KpGIColor* area = areas()[0];
    const QRectF before = area->boundingRect();
    const int saves = m_product->saves;
    KpGSceneDragDropEvent drop(QPointF(30, 30), folder, "frames");
    QVERIFY(area->tryPushNewFrame(&drop));
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("newFrame"));
    QVERIFY(area->frame());
    QCOMPARE(area->frame()->width, 2.0);
    QVERIFY(area->frame()->hasShadow);
    QCOMPARE(m_product->saves, saves + 1); // saved once, when the change was pushed
    QVERIFY(area->boundingRect().contains(before));

    QDomDocument document;
    QDomElement root = document.createElement("pages");
    area->appendVLXmlElement(root, nullptr);
    const QDomElement frame = root.firstChildElement().firstChildElement("item_frame");
    QCOMPARE(frame.attribute("color"), QStringLiteral("ffff0000"));
    QCOMPARE(frame.attribute("hasShadow"), QStringLiteral("true"));

    m_product->undoStack()->undo();
    QVERIFY(!area->frame());
    QCOMPARE(area->boundingRect(), before);
    m_product->undoStack()->redo();
    QVERIFY(area->frame());
}

void TestFrameItems::frameOnAllSimilarItems()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(9));
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    const QString folder = frameFolder(R"(<frame color="ff000000" width="1"/>)");
    const QList<KpGIColor*> found = areas();
    KpGSceneDragDropEvent drop(QPointF(30, 30), folder, "frames");
    found[0]->pushNewFrame(&drop);
    // One locked area is reported; the background is no target.
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().contains("for 1 image frame(s)"));
    QVERIFY(found[0]->frame() && found[1]->frame());
    QVERIFY(!found[2]->frame() && !found[3]->frame());
    QVERIFY(found[0]->frame() != found[1]->frame());
    QCOMPARE(m_product->undoStack()->count(), 1);
    m_product->undoStack()->undo();
    QVERIFY(!found[0]->frame() && !found[1]->frame());
}

void TestFrameItems::refusedSafeAreaLeavesNothing_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("kept");
    QTest::newRow("one item, refused") << 8 << "Cancel" << false;
    QTest::newRow("one item, accepted") << 8 << "Place item" << true;
    QTest::newRow("all items, refused") << 9 << "Reject" << false;
    QTest::newRow("all items, applied") << 9 << "Apply frames anyway" << true;
}

void TestFrameItems::refusedSafeAreaLeavesNothing()
{
    QFETCH(int, action);
    QFETCH(QString, answer);
    QFETCH(bool, kept);
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(action));
    KpEditorTestSupport::answerBoxesWithText(answer);
    const QString folder = frameFolder(R"(<frame color="ff000000" width="30"/>)");
    KpGIColor* area = areas()[0]; // a 30 mm frame reaches over the page's edge
    const int saves = m_product->saves;
    KpGSceneDragDropEvent drop(QPointF(30, 30), folder, "frames");
    area->pushNewFrame(&drop);
    QVERIFY(!KpEditorTestSupport::boxTexts().isEmpty());
    QCOMPARE(bool(area->frame()), kept);
    QCOMPARE(m_product->undoStack()->count(), kept ? 1 : 0);
    QCOMPARE(m_product->undoStack()->canRedo(), false);
    QCOMPARE(m_product->saves > saves, kept);
}

void TestFrameItems::foreignOrOutsideDropsChangeNothing()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(8));
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    KpGIColor* area = areas()[0];
    // A folder outside the data root and the resources.
    QTemporaryDir outside;
    KpEditorTestSupport::writeFile(outside.path() + "/frame.xml",
                                   R"(<frame color="ff000000" width="1"/>)");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*outside the resources.*"));
    QTest::ignoreMessage(QtWarningMsg, "KpGIFrame::pushNewFrame WARNING Abort: Frame not found.");
    KpGSceneDragDropEvent drop(QPointF(30, 30), outside.path(), "frames");
    area->pushNewFrame(&drop);
    QVERIFY(!area->frame());

    // A drag another program started (no source widget in this process).
    const QString folder = frameFolder(R"(<frame color="ff000000" width="1"/>)");
    QMimeData data;
    data.setData("kp-resource/frames", folder.toUtf8());
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    KpGSceneDragDropEvent foreign(&event);
    QVERIFY(!foreign.isFromThisProcess());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*another program.*"));
    QTest::ignoreMessage(QtWarningMsg, "KpGIFrame::pushNewFrame WARNING Abort: Frame not found.");
    area->pushNewFrame(&foreign);
    QVERIFY(!area->frame());
    QCOMPARE(m_product->undoStack()->count(), 0);
}

void TestFrameItems::lockedAndBackgroundItems()
{
    KpDropActionSource::install(std::make_shared<KpFixedDropAction>(8));
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    const QList<KpGIColor*> found = areas();
    QVERIFY(!found[2]->canEditFrame());
    QVERIFY(!found[3]->canEditFrame());
    QMimeData data;
    data.setData("kp-resource/frames", "x");
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDragEnter);
    event.setMimeData(&data);
    QVERIFY(found[0]->acceptDragDropEvent(&event));
    QVERIFY(found[2]->acceptDragDropEvent(&event));
    QVERIFY(!found[3]->acceptDragDropEvent(&event));

    const QString folder = frameFolder(R"(<frame color="ff000000" width="1"/>)");
    KpGSceneDragDropEvent drop(QPointF(30, 30), folder, "frames");
    found[2]->pushNewFrame(&drop);
    QVERIFY(!found[2]->frame());
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().startsWith("Fixed frame|"));
    QVERIFY(!found[2]->editFrame());

    m_product->setIgnoreRestrictions(true);
    QVERIFY(found[2]->canEditFrame());
    QVERIFY(!found[3]->canEditFrame()); // a background never
}

void TestFrameItems::deleteTakesTheFrameFirst()
{
    KpGIColor* area = areas()[0];
    QVERIFY(area->changeFrame(new KpFrame(QColor(Qt::black), 1.0)));
    QCOMPARE(m_product->undoStack()->count(), 1);
    area->removeFromScene();
    QVERIFY(!area->frame());
    QCOMPARE(area->scene(), m_group->scene());
    QCOMPARE(m_product->undoStack()->text(1), QStringLiteral("changeFrame"));
    area->removeFromScene();
    QVERIFY(!area->scene());
    QCOMPARE(m_product->undoStack()->count(), 3);
    m_product->undoStack()->undo();
    m_product->undoStack()->undo();
    QVERIFY(area->frame());
    QCOMPARE(area->scene(), m_group->scene());

    // A null frame installs no frame.
    area->changeFrame(new KpFrame(QColor(Qt::black), 0.0));
    QVERIFY(!area->frame());
}

void TestFrameItems::colourChangeOfAnAreaIsOneStep()
{
    auto dialogs = KpScriptedDialogs::install();
    KpGIColor* area = areas()[1];
    dialogs->colors << QColor(0, 0, 0); // the same colour: nothing
    area->editItem();
    QCOMPARE(m_product->undoStack()->count(), 0);
    dialogs->colors << QColor(10, 20, 30);
    area->editItem();
    QCOMPARE(area->color(), QColor(10, 20, 30));
    QCOMPARE(m_product->undoStack()->count(), 1);
    m_product->undoStack()->undo();
    QCOMPARE(area->color(), QColor(0, 0, 0));
    area->editItem(); // cancelled (empty queue)
    QCOMPARE(m_product->undoStack()->count(), 1);
}

void TestFrameItems::finishedResizeIsOneStep()
{
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    KpGIColor* area = areas()[0];
    area->save();
    area->setSelectState(KpGIBase::bottomRight);
    area->setRect(0, 0, 80, 60);
    QVERIFY(area->appendCommandResized(true));
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("resizeImgFrame"));
    m_product->undoStack()->undo();
    QCOMPARE(area->rect(), QRectF(0, 0, 50, 40));
    m_product->undoStack()->redo();
    QCOMPARE(area->rect(), QRectF(0, 0, 80, 60));

    // A place outside the print area, refused: back to the press geometry, nothing pushed.
    area->save();
    area->setPos(-30, 20);
    area->setRect(0, 0, 90, 60);
    QVERIFY(!area->appendCommandResized(true));
    QCOMPARE(area->rect(), QRectF(0, 0, 80, 60));
    QCOMPARE(area->pos(), QPointF(20, 20));
    QCOMPARE(m_product->undoStack()->count(), 1);

    // restore() during a resize brings back the saved rectangle.
    area->save();
    area->setRect(0, 0, 10, 10);
    area->restore();
    QCOMPARE(area->rect(), QRectF(0, 0, 80, 60));
}

QTEST_MAIN(TestFrameItems)
#include "tst_KpGIFrameItems.moc"
