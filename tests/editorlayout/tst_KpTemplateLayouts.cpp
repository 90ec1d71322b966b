// Templates applied to pages: dice templates dropped on a page (repeatable with one seed, the
// messages when nothing can be done, a cancelled choice), the cover notice, styles that lay
// out the whole product, and the product filled with fixed templates.

#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <algorithm>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutTestSupport.h"
#include "KpGSceneDragDropEvent.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"
#include "KpRandom.h"
#include "KpResourceFactory.h"
#include "KpResourcePageTemplate.h"

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

// The element as text with sorted attributes, so two documents compare by content.
QString canonical(const QDomElement& e)
{
    // QDom promises no attribute order, so the pairs are sorted before they are joined: z=2 a=1
    // and a=1 z=2 give the same text. Children are appended in document order, so two swapped
    // elements still count as a difference.
    QStringList attributes;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        attributes << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    std::sort(attributes.begin(), attributes.end());
    QString text = "<" + e.tagName() + " " + attributes.join(' ') + ">";
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        text += n.isElement() ? canonical(n.toElement()) : n.nodeValue();
    return text + "</" + e.tagName() + ">";
}

// Spaces, rotations, shifts and the background carry probabilities below 1, so the result depends
// on the random numbers drawn. The tests with two seeds rely on this to get two different layouts.
const char* const diceTemplate =
    R"(<page_template><pagegroup template_type="dice">
         <try_count value="4" probability="1"/>
         <spaces><space value="3" probability="0.5"/><space value="8" probability="0.5"/></spaces>
         <rotate value="0" probability="0.7"/><rotate value="3" probability="0.3"/>
         <shake_pos value="-1" probability="0.3"/><shake_pos value="1" probability="0.3"/>
         <backgrounds><background color="ff224466" probability="0.5"/></backgrounds>
       </pagegroup></page_template>)";

} // namespace

// Qt Test runs init before and cleanup after each test function, so no test sees the product or
// undo steps of another. Layout changes are mostly judged by the layout file, not by asking the
// items.
class tst_KpTemplateLayouts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void diceDropRepeatsWithOneSeed();
    void diceDropWithoutPictures();
    void cancelledChoiceLeavesNothing();
    void coverNotice();
    void styleRollRepeatsWithOneSeed();
    void styleWithoutTemplatesChangesNothing();
    void fillWithFixedTemplates();
    void shippedDiceTemplate();

private:
    void makeProduct(bool cover);
    void addPicture(int pageID, const QRectF& at, const QSize& pixels);
    QString resource(const QString& relative, const QString& file, const QByteArray& text);
    QString layoutText() const;
    QString dropDice(quint32 seed);

    // The environment and the product are owned here and deleted in cleanup, the product first.
    KpEditorHost* m_env = nullptr;
    KpCountingProduct* m_product = nullptr;
    // Group and scene belong to the current product. makeProduct sets both again, so a pointer
    // copied before that call must not be used after it.
    KpGIPageGroup* m_group = nullptr;
    KpGScene* m_scene = nullptr;
    // Stands in for the user's choice. A test that wants another answer creates a new object and
    // must install it again, since assigning the member alone does not reach KpDropActionSource.
    std::shared_ptr<KpFixedDropAction> m_action;
    // The folder that dropDice drops. init points it at the small template above, and
    // shippedDiceTemplate replaces it before its drop.
    QString m_dice;
};

// The environment comes first because the template file and the product's container are made in
// it. The properties of 5001 are set before the product with that number is created.
void tst_KpTemplateLayouts::init()
{
    m_env = new KpEditorHost();
    m_env->host.unitFactor = 2.54;
    m_env->host.properties["5001"] = {{"optimalDPI", "300"}};
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    // The list of box texts is shared between tests, so it is emptied here. Otherwise the checks
    // for no message would see texts from an earlier test.
    boxTexts().clear();
    m_action = std::make_shared<KpFixedDropAction>(6);
    KpDropActionSource::install(m_action);
    m_dice = resource("shared/dicetemplates/demo/random", "template.xml", diceTemplate);
    makeProduct(false);
}

// Undoes the process-wide settings as well as the objects: the installed action, the random
// script, the box answers and the plugin configuration. The product goes before the environment
// that holds its container.
void tst_KpTemplateLayouts::cleanup()
{
    KpDropActionSource::install(nullptr);
    KpRandom::setScript({});
    KpEditorTestSupport::stopAnsweringBoxes();
    delete m_product;
    // Must be null again, because makeProduct deletes whatever this points to when the next init
    // calls it.
    m_product = nullptr;
    delete m_env;
    KpPluginConfig::reset();
}

// Also called a second time within a test, when coverNotice swaps the inlet product from init for
// a cover. Pictures added before the call are gone with the old product.
void tst_KpTemplateLayouts::makeProduct(bool cover)
{
    delete m_product;
    m_product = new KpCountingProduct(QDir(m_env->tree.newContainer("c")), "5001");
    m_group = KpLayoutTestSupport::addPageGroup(*m_product, cover);
    QVERIFY(m_group);
    m_scene = m_group->kpgscene();
}

// In these tests the rectangles for page 4 end at x 150 or less and those for page 5 start at 210
// or more, so a picture's position has to fit its page number.
void tst_KpTemplateLayouts::addPicture(int pageID, const QRectF& at, const QSize& pixels)
{
    QVERIFY(KpLayoutTestSupport::addPictureBox(*m_product, *m_group, pageID, at, pixels));
}

// Writes the file below the main working directory and returns the absolute folder. A drop uses
// that folder directly, while styles name the same place as "mainworkingpath:" followed by the
// relative part.
QString tst_KpTemplateLayouts::resource(const QString& relative, const QString& file,
                                        const QByteArray& text)
{
    const QString root = KpProductPluginFactory::instance()->mainProgramWorkingDir().absolutePath();
    const QString folder = root + "/" + relative;
    KpEditorTestSupport::writeFile(folder + "/" + file, text);
    return folder;
}

// Reads the file on disk, not the product in memory. Tests therefore save after adding pictures,
// before they take the text to compare with. After a drop, a roll or an undo they read it without
// saving, so those steps must write the file themselves.
QString tst_KpTemplateLayouts::layoutText() const
{
    QDomDocument document;
    document.setContent(KpEditorTestSupport::readFile(m_product->layoutFilePathAndName()));
    return canonical(document.documentElement());
}

QString tst_KpTemplateLayouts::dropDice(quint32 seed)
{
    // Seeding right before the drop makes the result independent of random numbers used earlier in
    // the test.
    KpRandom::setSeed(seed);
    auto* target = m_group; // the page group accepted the drag
    // dropEvent is called directly, without the drag events that would come before it in the
    // program, so the item under the drag has to be set by hand.
    m_scene->setDragEnteredItem(target);
    KpGSceneDragDropEvent drop(QPointF(100, 100), m_dice, QStringLiteral("dicetemplates"));
    m_scene->dropEvent(&drop);
    return layoutText();
}

void tst_KpTemplateLayouts::diceDropRepeatsWithOneSeed()
{
    addPicture(4, QRectF(10, 10, 40, 40), QSize(300, 200));
    addPicture(4, QRectF(60, 60, 40, 40), QSize(200, 300));
    addPicture(4, QRectF(110, 110, 40, 40), QSize(100, 100));
    m_product->save();
    const QString before = layoutText();

    // The drop replaces the layout of three pictures, yet has to arrive as a single undo step, so
    // that one undo brings back the saved text exactly.
    const QString first = dropDice(77);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("multiplePageTemplates"));
    QVERIFY(first != before);
    // The scene has to forget the drag target once the drop is done. dropDice sets it again for
    // the next drop.
    QCOMPARE(m_scene->dragEnteredItem(), nullptr);
    m_product->undoStack()->undo();
    QCOMPARE(layoutText(), before);

    // Undoing first gives the second drop the same starting layout, so an equal result depends on
    // the seed alone. Seed 78 then shows that the seed really has an influence.
    QCOMPARE(dropDice(77), first);
    m_product->undoStack()->undo();
    QVERIFY(dropDice(78) != first);
    QVERIFY(boxTexts().isEmpty());
}

void tst_KpTemplateLayouts::diceDropWithoutPictures()
{
    addPicture(5, QRectF(210, 10, 40, 40), QSize(300, 200)); // on the other page
    dropDice(1);
    // A recorded box reads as title, a bar, then text. The picture on page 5 does not help, since
    // the drop at (100, 100) goes to page 4.
    QCOMPARE(boxTexts(), QStringList{"No images on the page.|For using an automatic layout, you "
                                     "need at least one image in an image box."});
    QCOMPARE(m_product->undoStack()->count(), 0);
}

void tst_KpTemplateLayouts::cancelledChoiceLeavesNothing()
{
    addPicture(4, QRectF(10, 10, 40, 40), QSize(300, 200));
    m_product->save();
    const QString before = layoutText();
    // Action 0 means that the choice was cancelled. It replaces the 6 that init installed.
    m_action = std::make_shared<KpFixedDropAction>(0);
    KpDropActionSource::install(m_action);
    QCOMPARE(dropDice(5), before);
    // Shows that the choice was really reached. Without this check, a drop ignored earlier would
    // pass the test too.
    QCOMPARE(m_action->asked, 1);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QVERIFY(boxTexts().isEmpty());
}

void tst_KpTemplateLayouts::coverNotice()
{
    // init has already built an inlet product, so it is replaced by a cover, whose picture goes on
    // page 3 instead of 4 or 5.
    makeProduct(true);
    addPicture(3, QRectF(10, 10, 40, 40), QSize(300, 200));
    // Action 7 has the caption "On all inlet pages". Dropping a template on a cover with it brings
    // up the notice checked below.
    m_action = std::make_shared<KpFixedDropAction>(7);
    KpDropActionSource::install(m_action);
    dropDice(3);
    QCOMPARE(boxTexts(), QStringList{"Cover template.|The selected template is a cover template "
                                     "and will be applied to the cover only."});
    // Applied all the same.
    QCOMPARE(m_product->undoStack()->count(), 1);
}

void tst_KpTemplateLayouts::styleRollRepeatsWithOneSeed()
{
    // The style names one template with probability 1, the one init wrote. Differences between two
    // rolls thus come from the dice inside the template, not from the choice of a template.
    resource("shared/styles/demo/s1", "style.xml",
             R"(<style><templates><template path="mainworkingpath:shared/dicetemplates/demo/random"
                  probability="1"/></templates></style>)");
    m_product->setStyle("mainworkingpath:shared/styles/demo/s1");
    addPicture(4, QRectF(10, 10, 40, 40), QSize(300, 200));
    addPicture(4, QRectF(60, 60, 40, 40), QSize(200, 300));
    addPicture(5, QRectF(210, 10, 40, 40), QSize(100, 100));
    addPicture(5, QRectF(260, 60, 40, 40), QSize(400, 100));
    m_product->save();
    const QString before = layoutText();

    // Seeds, rolls all pages with an undo step and returns the saved text. The caller has to undo
    // before the next roll, or it would start from an already changed layout.
    auto roll = [&](quint32 seed) {
        KpRandom::setSeed(seed);
        m_product->rollDiceForAllPages(true);
        return layoutText();
    };
    const QString first = roll(11);
    QVERIFY(first != before);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("multiplePageTemplates"));
    m_product->undoStack()->undo();
    QCOMPARE(layoutText(), before);
    QCOMPARE(roll(11), first);
    m_product->undoStack()->undo();
    QVERIFY(roll(12) != first);
    m_product->undoStack()->undo();

    // Without the stack: the pages change, nothing can be undone.
    const int index = m_product->undoStack()->index();
    KpRandom::setSeed(11);
    m_product->rollDiceForAllPages(false);
    QCOMPARE(layoutText(), first);
    // The index is compared, not the count: an undone command stays on the stack for redo, so
    // after the undo above the count is still 1 while the index is 0.
    QCOMPARE(m_product->undoStack()->index(), index);
}

void tst_KpTemplateLayouts::styleWithoutTemplatesChangesNothing()
{
    resource("shared/styles/demo/empty", "style.xml", "<style/>");
    m_product->setStyle("mainworkingpath:shared/styles/demo/empty");
    addPicture(4, QRectF(10, 10, 40, 40), QSize(300, 200));
    m_product->save();
    const QString before = layoutText();
    // Expected messages are registered before the call that logs them. Qt Test fails the test if
    // one of them does not appear, so these lines also check that the missing template is
    // reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pageTemplate -- resource \\(\\) not found"));
    QTest::ignoreMessage(QtDebugMsg, "KpComplexProduct::createRollDiceForAllPagesCommand -- resource not found.");
    m_product->rollDiceForAllPages(true);
    QCOMPARE(m_product->undoStack()->count(), 0);
    QCOMPARE(layoutText(), before);

    // No style, or one outside the data root: nothing is read.
    for (const char* reference : {"", "/etc", "mainworkingpath:../../etc"}) {
        m_product->setStyle(QString::fromLatin1(reference));
        // One registration covers one message, so it is repeated for each reference in the loop.
        QTest::ignoreMessage(QtDebugMsg, "KpComplexProduct::createRollDiceForAllPagesCommand -- resource not found.");
        m_product->rollDiceForAllPages(true);
        QCOMPARE(m_product->undoStack()->count(), 0);
    }
    QCOMPARE(layoutText(), before);
}

void tst_KpTemplateLayouts::fillWithFixedTemplates()
{
    const QString fixed = resource(
        "shared/pagetemplates/demo/fixed", "template.xml",
        R"(<page_template><frame role="img" x="20" y="20" width="60" height="60"/></page_template>)");
    QVERIFY(m_product->fillProductWithTemplates({}, {QDir(fixed)}));
    // The group has children of other types as well, so only those of the image box type are
    // counted.
    int boxes = 0;
    for (QGraphicsItem* child : m_group->childItems())
        if (child->type() == KpGIImg::Type)
            ++boxes;
    // One box on each of the two pages, without undo steps.
    QCOMPARE(boxes, 2);
    QCOMPARE(m_product->undoStack()->count(), 0);
}

void tst_KpTemplateLayouts::shippedDiceTemplate()
{
    addPicture(4, QRectF(10, 10, 40, 40), QSize(300, 200));
    addPicture(4, QRectF(60, 60, 40, 40), QSize(200, 300));
    m_dice = m_env->tree.resources("dicetemplates/inlet/default/demo/random");
    std::unique_ptr<KpResourcePageTemplate> shipped(
        KpResourceFactory::instance()->tryCreateResourcePageTemplate(m_dice, nullptr));
    // The null check has to stand first, as isDice is called on the created object.
    QVERIFY(shipped && shipped->isDice());
    QCOMPARE(shipped->mimeType(), QStringLiteral("kp-resource/dicetemplates"));
    QCOMPARE(shipped->thumb(true).size(), QSize(106, 106));
    m_product->save();
    const QString before = layoutText();
    QVERIFY(dropDice(2024) != before);
    QCOMPARE(m_product->undoStack()->count(), 1);
    // The pictures lie inside the page, at least 4 units from its edges.
    for (QGraphicsItem* child : m_group->childItems()) {
        if (child->type() != KpGIImg::Type)
            continue;
        // The box's rectangle is in its own coordinates. Mapping it to the group gives a polygon
        // that may be rotated, and its bounding rectangle covers the outermost corners.
        const QRectF placed = child->mapToParent(static_cast<KpGIImg*>(child)->rect()).boundingRect();
        // The allowed area runs from 3.9 to 3.9 + 192.2 = 196.1 both ways. That is 4 to 196 on a
        // page 200 wide, with 0.1 left for rounding.
        QVERIFY(QRectF(3.9, 3.9, 192.2, 192.2).contains(placed));
    }
}

QTEST_MAIN(tst_KpTemplateLayouts)
#include "tst_KpTemplateLayouts.moc"
