// Page-group commands: moving a page group and changing the number of page groups, with undo
// restoring the order and the commands owning what they took out.

#include <QtGui/QUndoStack>
#include <QtTest/QtTest>

#include "KpComChangeNumberOfPages.h"
#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

using namespace fun_040904;

class TestPageCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void movePageUndoesToItsRow();
    void moveRefusals();
    void addingAndRemovingKeepTheOrder();
    void commandsOwnWhatTheyTookOut();

private:
    KpGIPageGroup* spread(int tag);
    QList<int> tags() const;

    KpEditorHost* m_env = nullptr;
    KpComplexProduct* m_product = nullptr;
};

void TestPageCommands::init()
{
    m_env = new KpEditorHost();
    m_product = new KpComplexProduct(QDir(m_env->tree.newContainer("book")), "5001");
    m_product->addPageGroup(new KpGIPageGroup(*m_product, QRectF(0, 0, 210, 100),
                                              {KpPage(QRectF(0, 0, 100, 100), 1),
                                               KpPage(QRectF(100, 0, 10, 100), 2),
                                               KpPage(QRectF(110, 0, 100, 100), 3)},
                                              KpGIPageGroup::cover),
                            0);
    for (int tag = 1; tag <= 6; ++tag)
        m_product->addPageGroup(spread(tag), m_product->rowCount());
}

void TestPageCommands::cleanup()
{
    delete m_product;
    delete m_env;
}

// An inner spread carrying one test item whose x is the tag.
KpGIPageGroup* TestPageCommands::spread(int tag)
{
    auto* group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                    {KpPage(QRectF(0, 0, 100, 100), 4),
                                     KpPage(QRectF(100, 0, 100, 100), 5)},
                                    KpGIPageGroup::inlet);
    new KpTestRectItem(QRectF(tag, 10, 10, 10), group);
    return group;
}

QList<int> TestPageCommands::tags() const
{
    QList<int> result;
    for (KpGIPageGroup* group : m_product->pageGroupList())
        result << (group->childItems().isEmpty() ? 0 : int(group->childItems().first()->pos().x()));
    return result;
}

void TestPageCommands::movePageUndoesToItsRow()
{
    QSignalSpy selected(m_product, &KpComplexProduct::selectItem);
    m_product->createMovePageCommand(2, 5);
    QCOMPARE(tags(), (QList<int>{0, 1, 3, 4, 5, 2, 6}));
    QCOMPARE(m_product->undoStack()->text(0), QStringLiteral("movePage"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toModelIndex().row(), 5);
    QVERIFY(QFile::exists(m_product->layoutFilePathAndName()));
    m_product->undoStack()->undo();
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    m_product->undoStack()->redo();
    QCOMPARE(tags(), (QList<int>{0, 1, 3, 4, 5, 2, 6}));
}

void TestPageCommands::moveRefusals()
{
    QVERIFY(!m_product->movePage(0, 3)); // the cover is not moveable
    QVERIFY(!m_product->movePage(3, 3));
    QVERIFY(!m_product->movePage(3, 9));
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // Only moveable rows may be dragged in the page list.
    QVERIFY(!(m_product->flags(m_product->index(0)) & Qt::ItemIsDragEnabled));
    QVERIFY(m_product->flags(m_product->index(1)) & Qt::ItemIsDragEnabled);
}

void TestPageCommands::addingAndRemovingKeepTheOrder()
{
    // Two new spreads at row 3.
    auto* add = new KpComChangeNumberOfPages(nullptr, 12, {spread(7), spread(8)}, 3, true);
    QCOMPARE(add->newNumberOfPages(), 16);
    m_product->undoStack()->push(add);
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 7, 8, 3, 4, 5, 6}));
    m_product->undoStack()->undo();
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    m_product->undoStack()->redo();
    // Remove rows 5 and 6 (tags 3 and 4), listed in the opposite order.
    auto* remove = new KpComChangeNumberOfPages(
        nullptr, 16, {m_product->pageGroupAt(6), m_product->pageGroupAt(5)}, 5, false);
    QCOMPARE(remove->oldNumberOfPages(), 16);
    QCOMPARE(remove->newNumberOfPages(), 12);
    m_product->undoStack()->push(remove);
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 7, 8, 5, 6}));
    m_product->undoStack()->undo();
    QCOMPARE(tags(), (QList<int>{0, 1, 2, 7, 8, 3, 4, 5, 6}));
    QCOMPARE(m_product->undoStack()->text(1), QStringLiteral("changeNumberOfPages"));
}

void TestPageCommands::commandsOwnWhatTheyTookOut()
{
    KpTestRectItem::destroyed = 0;
    {
        // Pushed and never undone: owns the removed page group.
        QUndoStack stack;
        stack.push(new KpComChangeNumberOfPages(nullptr, 12, {m_product->pageGroupAt(1)}, 1, false));
        QCOMPARE(m_product->rowCount(), 6);
    }
    QCOMPARE(KpTestRectItem::destroyed, 1);
    {
        // Undone: owns the added page group.
        QUndoStack stack;
        stack.push(new KpComChangeNumberOfPages(nullptr, 12, {spread(9)}, 1, true));
        stack.undo();
        QCOMPARE(m_product->rowCount(), 6);
    }
    QCOMPARE(KpTestRectItem::destroyed, 2);
    {
        // Still applied: the product keeps the added page group.
        QUndoStack stack;
        stack.push(new KpComChangeNumberOfPages(nullptr, 12, {spread(9)}, 1, true));
    }
    QCOMPARE(KpTestRectItem::destroyed, 2);
    QCOMPARE(m_product->rowCount(), 7);
}

QTEST_MAIN(TestPageCommands)
#include "tst_KpPageCommands.moc"
