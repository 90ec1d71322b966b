// The scene's input and drops: which item a press reaches, double clicks, cliparts dropped as
// new image boxes (natural size, a third of the page group at most, no resolution), drops from
// other programs, templates that cannot be made, and the end of every drop.

#include <QtCore/QMimeData>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutTestSupport.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpTestRectItem.h"

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

// Counts the calls of editItem, so doubleClick can tell an edit that was started from one that was
// refused. It inherits the constructors and changes nothing else.
class RecordingItem : public KpTestRectItem
{
public:
    using KpTestRectItem::KpTestRectItem;
    void editItem() override { ++edits; }
    int edits = 0;
};

// Writes a one-colour picture and creates its folder first, since QImage::save makes no
// directories. The ARGB format keeps the alpha of 200, so the picture is partly transparent.
bool saveFilled(const QString& path, const QSize& size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 200));
    return picture.save(path);
}

// Delivers a mouse event straight to the scene, with no view or window involved. sendEvent returns
// only after the event is handled, so callers can check the result on the next line and the event
// may live on the stack. A release reports no pressed buttons, because buttons() holds the state
// after the event.
void send(QGraphicsScene* scene, QEvent::Type type, const QPointF& at,
          Qt::MouseButton button = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(button);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton
                                                               : Qt::MouseButtons(button));
    event.setButtonDownScenePos(button, at);
    QCoreApplication::sendEvent(scene, &event);
}

// Compares with an absolute tolerance, because sizes such as 400 / 3 may differ in the last digits
// depending on the order of the arithmetic.
bool nearSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

} // namespace

// Every test, and every data row, gets its own host, product, page group and scene from init().
// m_group and m_scene are reached through m_product and become invalid when makeProduct() replaces
// it, so tests must read them again afterwards.
class tst_KpSceneDrops : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void topSelectedOrTopItem();
    void pressReachesTheSelectedItem();
    void pressOnNothingOrBackground();
    void touchPressSelectsThePicture();
    void doubleClick();
    void clipartDrop_data();
    void clipartDrop();
    void dropsNeedAnAcceptingItem();
    void foreignDragsAreRefused();
    void missingTemplates_data();
    void missingTemplates();

private:
    void makeProduct(const QMap<QString, QString>& properties);
    QString clipart(const QSize& pixels);
    QList<KpGIImg*> boxes() const;

    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
    KpGScene* m_scene = nullptr;
};

// The order matters: makeProduct() writes into the host and creates a container in its tree, so
// the environment has to stand first. Message boxes are answered automatically, and their recorded
// texts are cleared so that a test sees only its own.
void tst_KpSceneDrops::init()
{
    m_env = new KpEditorHost();
    m_env->useTestFactory();
    m_env->host.unitFactor = 2.54;
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    boxTexts().clear();
    makeProduct({{"optimalDPI", "300"}});
}

// The product goes before the environment it was built in. m_product is set to null because the
// next init() reaches a delete of it in makeProduct(). The static canEditItems is reset here and
// not in doubleClick, so that it is restored even when a check there fails and returns early.
void tst_KpSceneDrops::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_product;
    m_product = nullptr;
    delete m_env;
    KpPluginConfig::reset();
    KpTestRectItem::canEditItems = false;
}

// Replaces the current product by one with the given properties. They are stored under the same
// number the product is built with, and before it is built. Calling it again within a test is
// allowed and is how clipartDrop changes the resolution.
void tst_KpSceneDrops::makeProduct(const QMap<QString, QString>& properties)
{
    delete m_product;
    m_env->host.properties["5001"] = properties;
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpLayoutTestSupport::addPageGroup(*m_product);
    QVERIFY(m_group);
    m_scene = m_group->kpgscene();
}

// Creates a clipart below the program's data root and returns its folder, which is what a drag
// carries, not the picture's path. The size is part of the folder name: 40 by 20 pixels gives
// "c40x20". The arguments are filled in before the root is joined on, so a percent sign in the
// root does no harm.
QString tst_KpSceneDrops::clipart(const QSize& pixels)
{
    const QString root = KpProductPluginFactory::instance()->mainProgramWorkingDir().absolutePath();
    const QString folder = root + QStringLiteral("/shared/cliparts/animals/c%1x%2")
                                      .arg(pixels.width())
                                      .arg(pixels.height());
    saveFilled(folder + "/foreground_img/original.png", pixels);
    return folder;
}

// Looks only at direct children of the page group. The type() check comes before the static_cast
// and makes it valid. The pointers are borrowed; the list owns nothing.
QList<KpGIImg*> tst_KpSceneDrops::boxes() const
{
    QList<KpGIImg*> result;
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIImg::Type)
            result << static_cast<KpGIImg*>(child);
    return result;
}

void tst_KpSceneDrops::topSelectedOrTopItem()
{
    QCOMPARE(m_scene->topSelectedOrTopItem(QPointF(500, 500)), nullptr);
    auto* lower = new KpTestRectItem(QRectF(10, 10, 50, 50), m_group);
    auto* upper = new KpTestRectItem(QRectF(20, 20, 50, 50), m_group);
    lower->setZValue(1);
    upper->setZValue(2);
    // The two squares overlap from 20 to 60 on both axes, so (30, 30) hits both. Without a
    // selection the z value decides; a selected item then wins over a higher one, and between two
    // selected items the z value decides again.
    QCOMPARE(m_scene->topSelectedOrTopItem(QPointF(30, 30)), upper);
    lower->setSelected(true);
    QCOMPARE(m_scene->topSelectedOrTopItem(QPointF(30, 30)), lower);
    upper->setSelected(true);
    QCOMPARE(m_scene->topSelectedOrTopItem(QPointF(30, 30)), upper);
}

void tst_KpSceneDrops::pressReachesTheSelectedItem()
{
    auto* lower = new KpTestRectItem(QRectF(10, 10, 50, 50), m_group);
    auto* upper = new KpTestRectItem(QRectF(20, 20, 50, 50), m_group);
    lower->setZValue(1);
    upper->setZValue(2);
    lower->setSelected(true);
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    // The item that accepts a press becomes the mouse grabber, so this shows who received it. The
    // z value is checked as well: reaching the covered item must not leave it moved in the
    // stacking order.
    QCOMPARE(m_scene->mouseGrabberItem(), lower);
    QCOMPARE(lower->zValue(), 1.0);
    // The release ends the grab; without it the second press would still go to the old grabber.
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 30));

    // Nothing selected: the topmost item.
    m_scene->clearSelection();
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(30, 30));
    QCOMPARE(m_scene->mouseGrabberItem(), upper);
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(30, 30));
}

void tst_KpSceneDrops::pressOnNothingOrBackground()
{
    // Two presses leave touch mode; presses on empty places keep the standard handling.
    m_scene->setInTouchMode(true);
    QVERIFY(m_scene->isInTouchMode());
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(390, 190));
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(390, 190));
    // One press and release is not enough to leave the mode; only after the second pair must it be
    // off.
    QVERIFY(m_scene->isInTouchMode());
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(390, 190));
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(390, 190));
    QVERIFY(!m_scene->isInTouchMode());
    QVERIFY(m_scene->selectedItems().isEmpty());
}

void tst_KpSceneDrops::touchPressSelectsThePicture()
{
    KpGIImg* box = KpLayoutTestSupport::addPictureBox(*m_product, *m_group, 4,
                                                      QRectF(10, 10, 80, 80), QSize(100, 100));
    QVERIFY(box);
    // Selected beforehand and away from the press point, so the test also shows that the touch
    // press takes the selection from other items.
    auto* other = new KpTestRectItem(QRectF(100, 100, 20, 20), m_group);
    other->setSelected(true);
    m_scene->setInTouchMode(true);
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    QVERIFY(box->imgContent()->isSelected());
    QVERIFY(!other->isSelected());
    QCOMPARE(box->imgContent()->zValue() < 5000, true);
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50));

    // Outside touch mode the press goes to the box itself.
    m_scene->setInTouchMode(false);
    m_scene->setInTouchMode(false);
    // The touch press left the picture selected; without clearing that, the check below could not
    // tell what this press did.
    m_scene->clearSelection();
    send(m_scene, QEvent::GraphicsSceneMousePress, QPointF(50, 50));
    QVERIFY(!box->imgContent()->isSelected());
    send(m_scene, QEvent::GraphicsSceneMouseRelease, QPointF(50, 50));
}

void tst_KpSceneDrops::doubleClick()
{
    auto* item = new RecordingItem(QRectF(10, 10, 50, 50), m_group);
    // Never editable: nothing.
    send(m_scene, QEvent::GraphicsSceneMouseDoubleClick, QPointF(30, 30));
    QCOMPARE(item->edits, 0);
    QVERIFY(boxTexts().isEmpty());
    // Editable but not allowed: the notice.
    KpTestRectItem::canEditItems = true;
    item->setAllowEdit(false);
    send(m_scene, QEvent::GraphicsSceneMouseDoubleClick, QPointF(30, 30));
    QCOMPARE(item->edits, 0);
    // Title and text are recorded as one string joined by a bar. Comparing the whole list also
    // proves that exactly one notice came up, and none from the first double click.
    QCOMPARE(boxTexts(),
             QStringList{"Object not editable.|This object or frame may not be edited."});
    // Allowed: edited.
    item->setAllowEdit(true);
    send(m_scene, QEvent::GraphicsSceneMouseDoubleClick, QPointF(30, 30));
    QCOMPARE(item->edits, 1);
}

void tst_KpSceneDrops::clipartDrop_data()
{
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QSizeF>("maxSize");

    // 300 dpi with a unit factor of 2.54: 11.811 pixels per unit.
    const double k = 10 * 2.54 / 300;
    // k is about 0.0847 units per pixel, so 236 by 118 pixels give about 19.98 by 9.99 units. That
    // is below the limit, and box and maximum size are the same.
    QTest::newRow("natural size") << "300" << QSize(236, 118) << QSizeF(236 * k, 118 * k)
                                  << QSizeF(236 * k, 118 * k);
    // The natural size would be 254 by 127. The limit is a third of the 400 by 200 page group,
    // 133.33 by 66.67, while the maximum size keeps the natural values.
    QTest::newRow("a third of the page group at most")
        << "300" << QSize(3000, 1500) << QSizeF(400.0 / 3, 200.0 / 3) << QSizeF(3000 * k, 1500 * k);
    // Here the height is the tighter limit: 42.33 by 127 shrinks to a height of 66.67, and the
    // width follows in proportion, 66.67 / 3 = 22.22, which is 200 / 9.
    QTest::newRow("tall one") << "300" << QSize(500, 1500) << QSizeF(200.0 / 9, 200.0 / 3)
                              << QSizeF(500 * k, 1500 * k);
    // Without a resolution no natural size can be computed. The 2:1 picture fills the third
    // exactly, even though it is only 40 pixels wide, and the maximum size stays at (-1, -1).
    QTest::newRow("no resolution takes the third")
        << "0" << QSize(40, 20) << QSizeF(400.0 / 3, 200.0 / 3) << QSizeF(-1, -1);
}

void tst_KpSceneDrops::clipartDrop()
{
    QFETCH(QString, dpi);
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, size);
    QFETCH(QSizeF, maxSize);

    makeProduct({{"optimalDPI", dpi}});
    const QString folder = clipart(pixels);
    auto* target = new KpTestRectItem(QRectF(300, 100, 20, 20), m_group);
    // Stands for the drag-enter step that precedes a real drop. The target lies away from the drop
    // point on purpose: the drop needs an item that accepted the drag, not one under the cursor.
    m_scene->setDragEnteredItem(target);
    KpGSceneDragDropEvent drop(QPointF(100, 100), folder, QStringLiteral("cliparts"));
    m_scene->dropEvent(&drop);

    QCOMPARE(m_scene->dragEnteredItem(), nullptr);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("NewClipart"));
    // Both steps of the drop are children of one command, so a single undo takes back the whole
    // clipart.
    QCOMPARE(m_product->undoStack()->command(0)->childCount(), 2);
    const QList<KpGIImg*> added = boxes();
    QCOMPARE(added.size(), 1);
    KpGIImg* box = added.first();
    QVERIFY2(nearSize(box->rect().size(), size),
             qPrintable(QStringLiteral("%1 x %2").arg(box->rect().width()).arg(box->rect().height())));
    QVERIFY(nearSize(box->maxSize(), maxSize));
    QVERIFY(box->isClipArt());
    QVERIFY(std::isfinite(box->pos().x()) && std::isfinite(box->pos().y()));
    // Inside the printable area of the page under the drop point.
    QVERIFY(QRectF(0, 0, 200, 200).contains(box->mapToScene(box->rect()).boundingRect()));

    m_product->undoStack()->undo();
    // After the undo the box may have left the group or may merely be outside the scene; both
    // count as gone.
    QVERIFY(boxes().isEmpty() || !boxes().first()->scene());
    m_product->undoStack()->redo();
    QCOMPARE(boxes().size(), 1);
}

// Same valid folder and position as in clipartDrop, but no drag-entered item is set. That alone
// must keep the drop from adding a box or an undo step.
void tst_KpSceneDrops::dropsNeedAnAcceptingItem()
{
    const QString folder = clipart(QSize(100, 100));
    KpGSceneDragDropEvent drop(QPointF(100, 100), folder, QStringLiteral("cliparts"));
    m_scene->dropEvent(&drop);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(boxes().isEmpty());
}

void tst_KpSceneDrops::foreignDragsAreRefused()
{
    const QString folder = clipart(QSize(100, 100));
    auto* target = new KpTestRectItem(QRectF(300, 100, 20, 20), m_group);

    // A drag of another program (no source in this process) names a folder of ours.
    QMimeData data;
    // The folder is a valid clipart of the program, so the only reason left for refusing it is
    // where the drag comes from. The event gets no source widget, which is how Qt reports a drag
    // from another process.
    data.setData("kp-resource/cliparts", folder.toUtf8());
    QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
    event.setMimeData(&data);
    event.setScenePos(QPointF(100, 100));
    m_scene->setDragEnteredItem(target);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("resource drag from another program"));
    QCoreApplication::sendEvent(m_scene, &event);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(boxes().isEmpty());
    // A refused drop has to clear the entered item too, or it would stay marked for the next drag.
    QCOMPARE(m_scene->dragEnteredItem(), nullptr);

    // A folder outside the resources, even from this process.
    QTemporaryDir outside;
    // The picture sits where a clipart's picture belongs, so only the location of the folder can
    // cause the refusal.
    saveFilled(outside.filePath("foreground_img/original.png"), QSize(10, 10));
    // Has to be set again, since the first drop cleared it; otherwise this drop would be ignored
    // for want of an accepting item and the expected warning would not come.
    m_scene->setDragEnteredItem(target);
    KpGSceneDragDropEvent drop(QPointF(100, 100), outside.path(), QStringLiteral("cliparts"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the resources"));
    m_scene->dropEvent(&drop);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(boxes().isEmpty());
}

void tst_KpSceneDrops::missingTemplates_data()
{
    // The kind serves twice, as the folder name below "shared" and as the resource type the drop
    // event names.
    QTest::addColumn<QString>("kind");
    QTest::newRow("page template without its file") << "pagetemplates";
    QTest::newRow("dice template without its file") << "dicetemplates";
    QTest::newRow("style without templates") << "styles";
}

void tst_KpSceneDrops::missingTemplates()
{
    QFETCH(QString, kind);
    const QString root = KpProductPluginFactory::instance()->mainProgramWorkingDir().absolutePath();
    const QString folder = root + "/shared/" + kind + "/empty/none";
    // The folder exists but stays empty, so the drop passes the location check and fails only when
    // the template is to be made.
    QVERIFY(QDir().mkpath(folder));
    auto* target = new KpTestRectItem(QRectF(300, 100, 20, 20), m_group);
    m_scene->setDragEnteredItem(target);
    KpGSceneDragDropEvent drop(QPointF(100, 100), folder, kind);
    m_scene->dropEvent(&drop);
    // The user gets exactly one notice, and the failed drop leaves nothing to undo and no entered
    // item behind.
    QCOMPARE(boxTexts(), QStringList{"Template missing.|There is no template for the selected "
                                     "layout. Please select another layout"});
    QCOMPARE(m_product->undoStack()->count(), 0);
    QCOMPARE(m_scene->dragEnteredItem(), nullptr);
}

QTEST_MAIN(tst_KpSceneDrops)
#include "tst_KpSceneDrops.moc"
