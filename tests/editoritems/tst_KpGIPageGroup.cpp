// The page group item: reading and writing its element, captions, the completeness check,
// depth queries and the casts of the factory.

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpProductPluginFactory.h"
#include "KpTestRectItem.h"
#include "KpMenuGI.h"

using namespace fun_040904;
using KpEditorTestSupport::parseElement;

namespace {

// Two pages of 200 by 200 side by side, with one item on each and a background naming both. The
// child order is deliberate: an item comes before the page it refers to, an unknown element sits
// in the middle, and page 5 carries no role. The tests below rely on these exact positions, IDs
// and gaps, so a change here shifts the expected depths, roles and relative coordinates in both
// the reading and the writing test.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet" transposed="false">
         <frame role="testrect" x="10" y="10" width="50" height="50" pageIDs="4"/>
         <page x="0" y="0" width="200" height="200" ID="4" role="inlet_left"/>
         <mystery/>
         <frame role="testrect" x="210" y="10" width="50" height="50" pageIDs="5"/>
         <frame role="testrect" x="0" y="0" width="200" height="200" pageIDs="4 5" background="true"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
       </pagegroup>)";

} // namespace

// Each test builds a page group, either from XML or from a list of pages, hands it to a fresh
// product and checks what the group then reports, writes or changes. Handing it over with
// addPageGroup also settles ownership, because the product deletes its groups in cleanup. Tests
// that change depth or add and remove items read the outcome from the product's undo stack as well
// as from the items.
class TestPageGroup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every test function, and around every data row of a
    // data-driven one, so no row sees groups left by the row before it.
    void init();
    void cleanup();

    void readsItemsPagesAndDepth();
    void writesPagesBeforeItems();
    // Qt Test finds the table by name: the slot with the suffix _data runs first and fills the
    // rows for the slot without it, so both have to be renamed together.
    void layoutTypeNames_data();
    void layoutTypeNames();
    void captions_data();
    void captions();
    void completeness();
    void depthQueries();
    void castsAndMoves();
    void copyIsAnInlet();
    void depthChangesAreUndoSteps();
    void removalAndAddingGoThroughTheUndoStack();
    void menuActions();

private:
    KpEditorHost* m_env = nullptr;
    KpComplexProduct* m_product = nullptr;
};

void TestPageGroup::init()
{
    // The host has to exist first, because the product's directory is created in the host's tree.
    m_env = new KpEditorHost();
    m_env->useTestFactory();
    m_product = new KpComplexProduct(QDir(m_env->tree.newContainer("c")), "5001");
}

void TestPageGroup::cleanup()
{
    // Reverse order of init: the product goes while the host that supplied its directory still
    // exists.
    delete m_product; // with its page groups
    delete m_env;
}

void TestPageGroup::readsItemsPagesAndDepth()
{
    // This has to be registered before the parsing that emits it. Qt Test also fails the test if
    // the announced message never arrives, so the line doubles as a check that the mystery element
    // was noticed.
    QTest::ignoreMessage(QtDebugMsg, "KpGIPageGroup::KpGIPageGroup --- Unknown Element.");
    KpGIPageGroup* group = KpGIPageGroup::tryNew(*m_product, parseElement(spread));
    QVERIFY(group);
    m_product->addPageGroup(group, 0);
    // The unknown element does not make tryNew fail; the group is still built and the product
    // remembers that something was skipped.
    QVERIFY(m_product->loaderSkippedElements());
    QCOMPARE(group->layoutType(), char(KpGIPageGroup::inlet));
    QCOMPARE(group->rect(), QRectF(0, 0, 400, 200));
    QVERIFY(group->kpgscene());
    QCOMPARE(group->kpgscene()->sceneRect(), QRectF(0, 0, 400, 200));
    const QList<KpPage*> pages = group->pages();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0]->ID(), 4);
    QCOMPARE(pages[1]->ID(), 5);
    // Depth by reading order: the two items -100 and -99, the background below all.
    QMap<QString, double> z;
    // Items are keyed by their x position, which differs between the two ordinary ones (10 and
    // 210), while the background gets a fixed key. Two items with the same key would overwrite
    // each other, which the size check of 3 below would reveal.
    for (QGraphicsItem* child : group->childItems()) {
        const KpGIBase* item = KpGIBase::toKpGIBase(child, false);
        z.insert(item->isBackground() ? QStringLiteral("background")
                                      : QString::number(child->pos().x()),
                 child->zValue());
    }
    QCOMPARE(z.value("10"), -100.0);
    QCOMPARE(z.value("210"), -99.0);
    QCOMPARE(z.value("background"), -5005.0);
    QCOMPARE(z.size(), 3);
    // The group itself lies one step above its topmost ordinary item, -99.
    QCOMPARE(group->zValue(), -98.0);
    QVERIFY(group->hasBackground());
    // Page 5 has no role in the XML, yet it is found as the right inlet page.
    QCOMPARE(group->getPage(KpPage::inlet_right), pages[1]);
    QCOMPARE(group->getPage(KpPage::cover_front), nullptr);
    // Only the item at x 210 counts for page 5; the background also names page 5 but is not listed
    // for it.
    QCOMPARE(group->itemsOnPage(pages[1]).size(), 1);
    QVERIFY(group->isMoveable());
    // Any other tag than the group's own, here a page, yields null instead of an empty group.
    QVERIFY(!KpGIPageGroup::tryNew(*m_product, parseElement("<page/>")));
}

void TestPageGroup::writesPagesBeforeItems()
{
    QTest::ignoreMessage(QtDebugMsg, "KpGIPageGroup::KpGIPageGroup --- Unknown Element.");
    KpGIPageGroup* group = KpGIPageGroup::tryNew(*m_product, parseElement(spread));
    m_product->addPageGroup(group, 0);
    QDomDocument document;
    QDomElement pages = document.createElement("pages");
    document.appendChild(pages);
    group->appendVLXmlElement(pages, nullptr);
    const QDomElement written = pages.firstChildElement();
    QCOMPARE(written.tagName(), QStringLiteral("pagegroup"));
    QCOMPARE(written.attribute("layout_type"), QStringLiteral("inlet"));
    QCOMPARE(written.attribute("transposed"), QStringLiteral("false"));
    QVERIFY(!written.hasAttribute("removable"));
    // Tag and pageIDs are joined so that one list shows both sequence and identity. Pages carry no
    // pageIDs attribute, hence the bare "page:" entries.
    QStringList order;
    for (QDomElement e = written.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName() + ":" + e.attribute("pageIDs");
    // Pages first, then the items by ascending depth: the background first.
    QCOMPARE(order, (QStringList{"page:", "page:", "frame:4 5", "frame:4", "frame:5"}));
    // The role missing from the input is filled in on writing, so the output is not a literal copy
    // of what was read.
    QCOMPARE(written.firstChildElement("page").nextSiblingElement("page").attribute("role"),
             QStringLiteral("inlet_right"));

    // For a page: no pages, positions relative to the page, only that page's items.
    QDomElement pageTemplate = document.createElement("t");
    // Passing a page instead of null switches to the page-relative form. The item at 210,10 on the
    // page starting at 200,0 becomes 10,10.
    group->appendVLXmlElement(pageTemplate, group->pages().at(1));
    const QDomElement forPage = pageTemplate.firstChildElement();
    QVERIFY(forPage.firstChildElement("page").isNull());
    QStringList items;
    for (QDomElement e = forPage.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        items << e.attribute("x") + "," + e.attribute("y");
    // The background belongs to page 4 first, so only the item of page 5 is written.
    QCOMPARE(items, QStringList{"10,10"});
}

void TestPageGroup::layoutTypeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("written");
    QTest::newRow("cover") << "cover" << 1 << "cover";
    QTest::newRow("inlet") << "inlet" << 2 << "inlet";
    QTest::newRow("none") << "none" << 0 << "none";
    // Names are matched with regard to case: "Cover" is not "cover", so it falls back to 0 and is
    // written as "none".
    QTest::newRow("unknown") << "Cover" << 0 << "none";
    QTest::newRow("absent") << "" << 0 << "none";
}

void TestPageGroup::layoutTypeNames()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, written);
    KpGIPageGroup* group = KpGIPageGroup::tryNew(
        *m_product,
        parseElement(QStringLiteral(R"(<pagegroup width="10" height="10" layout_type="%1"/>)").arg(name)));
    m_product->addPageGroup(group, 0);
    // layoutType returns a char; the cast lets it be compared with the int column.
    QCOMPARE(int(group->layoutType()), type);
    QCOMPARE(group->layoutTypeName(), written);
}

void TestPageGroup::captions_data()
{
    QTest::addColumn<QList<int>>("pagesPerGroup");
    QTest::addColumn<int>("coverType");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("one page group") << QList<int>{2} << 0 << QStringList{""};
    // With cover type 1 the first group gets the cover caption and its three pages are left out of
    // the count, so the next group starts at page 1. With cover type 0 counting starts in the
    // first group.
    QTest::newRow("cover and spreads") << QList<int>{3, 2, 2} << 1
                                       << QStringList{"Back+Spine+Front", "Page 1+2", "Page 3+4"};
    QTest::newRow("single pages without cover") << QList<int>{1, 1} << 0
                                                << QStringList{"Page 1", "Page 2"};
    QTest::newRow("first group counted without cover") << QList<int>{2, 2} << 0
                                                       << QStringList{"Page 1+2", "Page 3+4"};
}

void TestPageGroup::captions()
{
    QFETCH(QList<int>, pagesPerGroup);
    QFETCH(int, coverType);
    QFETCH(QStringList, captions);
    // IDs start again at 4 in every group, and each group is made with layout type 2, the cover
    // included. The second spread therefore has IDs 4 and 5 but is expected as "Page 3+4": the
    // numbers follow the pages of the preceding groups, not the IDs.
    for (int n : pagesPerGroup) {
        QList<KpPage> pages;
        for (int i = 0; i < n; ++i)
            pages << KpPage(QRectF(i * 100, 0, 100, 100), 4 + i);
        // Inserting at rowCount appends, so the groups keep the order of the list and index i
        // below matches the expected caption i.
        m_product->addPageGroup(new KpGIPageGroup(*m_product, QRectF(0, 0, n * 100, 100), pages, 2),
                                m_product->rowCount());
    }
    QStringList found;
    for (int i = 0; i < pagesPerGroup.size(); ++i)
        found << m_product->pageGroupAt(i)->displayRole(i, pagesPerGroup.size(), coverType);
    QCOMPARE(found, captions);
}

void TestPageGroup::completeness()
{
    QList<KpPage> pages{KpPage(QRectF(0, 0, 100, 100), KpPage::cover_back),
                        KpPage(QRectF(100, 0, 10, 100), KpPage::cover_spine),
                        KpPage(QRectF(110, 0, 100, 100), KpPage::cover_front)};
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 210, 100), pages, 1);
    m_product->addPageGroup(group, 0);
    // Three pages without content, but only two are reported, since the spine is left out.
    QCOMPARE(group->checkCompletness(), QStringList{"2 pages are empty."});
    // A background on the back counts as content; the spine is never empty.
    auto* background = new KpTestRectItem(QRectF(0, 0, 100, 100), group);
    background->setBackground(true);
    // Selected on purpose before the check, to show that checking leaves the user's selection as
    // it was.
    background->setSelected(true);
    QCOMPARE(group->checkCompletness(), QStringList{"One page ist empty."});
    QVERIFY(background->isSelected());
    // Spans x 150 to 170, inside the front page that runs from 110 to 210, so the last empty page
    // is filled.
    new KpTestRectItem(QRectF(150, 10, 20, 20), group);
    QCOMPARE(group->checkCompletness(), QStringList());
}

void TestPageGroup::depthQueries()
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 200, 100), 4)}, 2);
    m_product->addPageGroup(group, 0);
    // A group without items answers 0 rather than failing.
    QCOMPARE(group->extremalZ(true), 0.0);
    auto* a = new KpTestRectItem(QRectF(0, 0, 50, 50), group);
    auto* b = new KpTestRectItem(QRectF(10, 10, 50, 50), group);
    auto* c = new KpTestRectItem(QRectF(20, 20, 50, 50), group);
    // Overlaps none of the three stacked items, only the background, yet has the highest depth.
    auto* far = new KpTestRectItem(QRectF(150, 50, 10, 10), group);
    auto* background = new KpTestRectItem(QRectF(0, 0, 200, 100), group);
    background->setBackground(true);
    background->setBackgroundZValue();
    a->setZValue(3);
    b->setZValue(5);
    c->setZValue(7);
    far->setZValue(9);
    QCOMPARE(background->zValue(), -5004.0);
    QCOMPARE(group->extremalZ(true), 9.0);
    // The lowest depth is 3 although the background lies at -5004: backgrounds do not take part in
    // the extremes.
    QCOMPARE(group->extremalZ(false), 3.0);
    // Both b at 5 and c at 7 overlap a from above; the nearer one is returned.
    QCOMPARE(group->immediateZNeighbor(true, a), b);
    QCOMPARE(group->immediateZNeighbor(false, c), b);
    // The background does lie beneath a and overlaps it, but it is not accepted as a neighbor, so
    // the answer is null.
    QCOMPARE(group->immediateZNeighbor(false, a), nullptr);
    QCOMPARE(group->immediateZNeighbor(true, far), nullptr);
}

void TestPageGroup::castsAndMoves()
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 100, 100), 4)}, 2);
    m_product->addPageGroup(group, 0);
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    // The second argument decides whether a page group itself counts as an item. Code that walks
    // over items passes false and gets null for the group.
    QCOMPARE(factory->toKpGIBase(group, false), nullptr);
    QCOMPARE(factory->toKpGIBase(group, true), static_cast<KpGIBase*>(group));
    QCOMPARE(factory->toKpGIBase(nullptr, true), nullptr);
    QGraphicsRectItem plain;
    QCOMPARE(factory->toKpGIBase(&plain, true), nullptr);
    // Moveable only as an inlet with a left and a right page.
    QVERIFY(!group->isMoveable());
}

void TestPageGroup::copyIsAnInlet()
{
    QList<KpPage> pages{KpPage(QRectF(0, 0, 100, 100), KpPage::cover_back),
                        KpPage(QRectF(100, 0, 100, 100), KpPage::cover_front)};
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100), pages, 1);
    m_product->addPageGroup(group, 0);
    new KpTestRectItem(QRectF(10, 10, 20, 20), group);
    KpGIPageGroup* copy = KpGIPageGroup::makeCopy(*m_product, group);
    QVERIFY(copy);
    // The source is a cover with layout type 1; the copy changes to inlet but keeps size, page IDs
    // and items.
    QCOMPARE(int(copy->layoutType()), int(KpGIPageGroup::inlet));
    QCOMPARE(copy->rect(), group->rect());
    QCOMPARE(copy->pages().size(), 2);
    // The pages must be separate objects, otherwise both groups would share and delete the same
    // ones.
    QVERIFY(copy->pages().at(0) != group->pages().at(0));
    QCOMPARE(copy->pages().at(1)->ID(), int(KpPage::cover_front));
    QCOMPARE(copy->childItems().size(), 1);
    QCOMPARE(copy->childItems().first()->pos(), QPointF(10, 10));
    // The copy was never handed to the product, so the test has to delete it.
    delete copy;
}

void TestPageGroup::depthChangesAreUndoSteps()
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 200, 100), 4)}, 2);
    m_product->addPageGroup(group, 0);
    auto* a = new KpTestRectItem(QRectF(0, 0, 50, 50), group);
    auto* b = new KpTestRectItem(QRectF(10, 10, 50, 50), group);
    auto* c = new KpTestRectItem(QRectF(20, 20, 50, 50), group);
    a->setZValue(3);
    b->setZValue(5);
    c->setZValue(7);
    QUndoStack* stack = m_product->undoStack();
    // One step up: a takes b's place, every item from 3 to 5 (b included) goes down by one.
    a->changeZ(true, true);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("changeZ"));
    QCOMPARE(a->zValue(), 5.0);
    QCOMPARE(b->zValue(), 4.0);
    QCOMPARE(c->zValue(), 7.0);
    stack->undo();
    QCOMPARE(a->zValue(), 3.0);
    QCOMPARE(b->zValue(), 5.0);
    // To the front, and nothing when it is already there.
    a->changeZ(false, true);
    // One above the highest other item: c is at 7, so a goes to 8.
    QCOMPARE(a->zValue(), 8.0);
    // Undone commands still count in a QUndoStack until a new push drops them, so the number is
    // taken here instead of being assumed.
    const int steps = stack->count();
    a->changeZ(false, true);
    QCOMPARE(stack->count(), steps);
    // Backgrounds keep their depth.
    c->setBackground(true);
    // Without the background flag this call would have work to do, as c at 7 lies above b at 5.
    // The unchanged count shows that the flag stops it.
    c->changeZ(false, false);
    QCOMPARE(stack->count(), steps);
}

void TestPageGroup::removalAndAddingGoThroughTheUndoStack()
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 200, 100), 4)}, 2);
    m_product->addPageGroup(group, 0);
    // A new item is made as a child of its page group; adding makes it one undo step.
    auto* item = new KpTestRectItem(QRectF(0, 0, 50, 50), group);
    group->addItem(item);
    QCOMPARE(m_product->undoStack()->count(), 1);
    QCOMPARE(item->parentItem(), group);
    QVERIFY(item->isSelected());
    item->removeFromScene();
    QCOMPARE(m_product->undoStack()->count(), 2);
    // Removal only takes the item out of the scene. The object stays alive, so undo can put the
    // same pointer back and the test may go on using it.
    QVERIFY(!item->scene());
    m_product->undoStack()->undo();
    QCOMPARE(item->scene(), group->scene());
    // An unremovable item stays and the user is told.
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    item->setRemovable(false);
    item->removeFromScene();
    QCOMPARE(m_product->undoStack()->count(), 2);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList{"Remove aborted.|You may not remove this Item."});
}

void TestPageGroup::menuActions()
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 200, 100), 4)}, 2);
    m_product->addPageGroup(group, 0);
    KpMenuGI menu(*group);
    group->addPageGroupActions(&menu);
    QStringList names;
    // Separators have no useful text, so they are shown as a dash to make their position part of
    // the comparison.
    for (QAction* action : menu.actions())
        names << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The fun factory offers no page numbers.
    QCOMPARE(names, (QStringList{"Remove all ...", "-", "Background Color"}));
    // A null menu has to be tolerated; the call passes if it simply returns.
    group->addPageGroupActions(nullptr);
    QVERIFY(!group->rightClickAction("unknown"));
}

// Supplies main with an application object, which the graphics items and the menu need. The moc
// include after it is required because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestPageGroup)
#include "tst_KpGIPageGroup.moc"
