// Page counts of complex products: bonus pages, variants of other page counts, the spine,
// cover and inner page groups of a new product, adding and removing page groups.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

#include <QtGui/QUndoStack>
#include <QtTest/QTest>

using namespace fun_040904;
using namespace KpEditorTestSupport;
using Properties = QMap<QString, QString>;

class tst_KpPageCounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bonusPages_data();
    void bonusPages();
    void inletGroups_data();
    void inletGroups();
    void pageCheckCountsPagesAsLaidOut_data();
    void pageCheckCountsPagesAsLaidOut();
    void spine_data();
    void spine();
    void cover();
    void variants();
    void addAndRemove();
    void rollDiceWithoutStyleLeavesNoStep();

private:

    KpComplexProduct* product(const Properties& properties)
    {
        return myProducts->photoBook(properties);
    }

    std::unique_ptr<KpFactoryProducts> myProducts;
    KpEditorHost* myEnv = nullptr;
};

void tst_KpPageCounts::init()
{
    myProducts = std::make_unique<KpFactoryProducts>();
    myEnv = &myProducts->env();
}

void tst_KpPageCounts::cleanup()
{
    myEnv = nullptr;
    myProducts.reset();
}

void tst_KpPageCounts::bonusPages_data()
{
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<int>("including");
    QTest::addColumn<int>("excluding");
    QTest::newRow("exclusive") << "exclusive" << 26 << 24;
    QTest::newRow("true") << "true" << 26 << 24;
    QTest::newRow("inclusive") << "inclusive" << 24 << 22;
    QTest::newRow("other") << "yes" << 24 << 24;
}

void tst_KpPageCounts::bonusPages()
{
    QFETCH(QString, bonus);
    QFETCH(int, including);
    QFETCH(int, excluding);
    KpComplexProduct* p = product({{"pages", "24"}, {"bonuspages", bonus}});
    QCOMPARE(p->numberOfPagesIncludingBonusPages(), including);
    QCOMPARE(p->numberOfPagesExcludingBonusPages(), excluding);
    QCOMPARE(product({})->numberOfPages(), 0); // the default of photo books
}

void tst_KpPageCounts::inletGroups_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("inletPages");
    QTest::newRow("24") << "24" << "" << 13 << 24;
    QTest::newRow("23 rounded up") << "23" << "" << 13 << 24;
    QTest::newRow("2") << "2" << "" << 2 << 2;
    QTest::newRow("1 gives 2") << "1" << "" << 2 << 2;
    QTest::newRow("0 gives 2") << "0" << "" << 2 << 2;
    QTest::newRow("24 with bonus inside") << "24" << "inclusive" << 12 << 24;
}

void tst_KpPageCounts::inletGroups()
{
    QFETCH(QString, pages);
    QFETCH(QString, bonus);
    QFETCH(int, groups);
    QFETCH(int, inletPages);
    KpComplexProduct* p = product({{"pages", pages}, {"bonuspages", bonus},
                                   {"inletwidthcm", "2100"}, {"inletheightcm", "2970"}});
    const bool odd = pages.toInt() % 2 != 0 || pages.toInt() < 2;
    if (odd)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be laid out in spreads"));
    QVERIFY(p->createInlet(p->getProperties(), QDomElement()));
    QCOMPARE(p->rowCount(), groups);
    int count = 0;
    for (KpGIPageGroup* g : p->pageGroupList()) {
        QCOMPARE(g->rect(), QRectF(0, 0, 420, 297));
        QCOMPARE(g->layoutType(), char(KpGIPageGroup::inlet));
        count += g->pages().size();
    }
    QCOMPARE(count, inletPages);
    if (bonus.isEmpty()) {
        QCOMPARE(p->pageGroupList().first()->pages().first()->ID(), int(KpPage::inlet_right));
        QCOMPARE(p->pageGroupList().last()->pages().size(), 1);
        QCOMPARE(p->pageGroupList().last()->pages().first()->ID(), int(KpPage::inlet_left));
    }
}

// The page check of ordering judges a product by the pages a new product of its page count is
// laid out with (inner pages in spreads): a book the program made is never refused, one that
// lost a page group is, with both counts in its message.
void tst_KpPageCounts::pageCheckCountsPagesAsLaidOut_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("inlet");    // "inletpages"; empty: none
    QTest::addColumn<bool>("rounded");     // laid out with more inner pages than given
    QTest::addColumn<int>("laidOut");      // inner pages of the new product
    QTest::addColumn<int>("counted");      // the page check's count of the new product
    QTest::addColumn<QString>("lost");     // its message once the last inner page group is gone
    const QString message = "Pages of its layout were lost: the product has %1, but it must have %2.";
    QTest::newRow("24 pages") << "24" << "" << "" << false << 24 << 24
                              << message.arg("23 pages", "24 pages");
    QTest::newRow("23 pages, laid out with 24") << "23" << "" << "" << true << 24 << 24
                                                << message.arg("23 pages", "24 pages");
    QTest::newRow("1 page, laid out with 2") << "1" << "" << "" << true << 2 << 2
                                             << message.arg("1 page", "2 pages");
    QTest::newRow("24 pages and two bonus pages") << "24" << "exclusive" << "" << false << 26 << 24
                                                  << message.arg("22 pages", "24 pages");
    QTest::newRow("23 pages and two bonus pages") << "23" << "exclusive" << "" << true << 26 << 24
                                                  << message.arg("22 pages", "24 pages");
    QTest::newRow("23 pages with the bonus pages") << "23" << "inclusive" << "" << true << 24 << 24
                                                   << message.arg("22 pages", "24 pages");
    QTest::newRow("24 pages, inlet of 20") << "24" << "" << "20" << false << 20 << 24
                                           << message.arg("23 pages", "24 pages");
    QTest::newRow("24 pages, inlet of 21 laid out with 22") << "24" << "" << "21" << true << 22 << 25
                                                            << message.arg("24 pages", "25 pages");
}

void tst_KpPageCounts::pageCheckCountsPagesAsLaidOut()
{
    QFETCH(QString, pages);
    QFETCH(QString, bonus);
    QFETCH(QString, inlet);
    QFETCH(bool, rounded);
    QFETCH(int, laidOut);
    QFETCH(int, counted);
    QFETCH(QString, lost);
    Properties properties{{"pages", pages}, {"bonuspages", bonus}, {"covertype", "2"},
                          {"coverwidthcm", "2100"}, {"coverheightcm", "2970"},
                          {"inletwidthcm", "2100"}, {"inletheightcm", "2970"}};
    if (!inlet.isEmpty())
        properties.insert("inletpages", inlet);
    KpComplexProduct* p = product(properties);
    if (rounded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be laid out in spreads"));
    QVERIFY(p->createCover(p->getProperties(), QDomElement()));
    QVERIFY(p->createInlet(p->getProperties(), QDomElement()));
    int inner = 0;
    for (KpGIPageGroup* g : p->pageGroupList()) {
        if (g->layoutType() == char(KpGIPageGroup::inlet))
            inner += g->pages().size();
    }
    QCOMPARE(inner, laidOut);
    QCOMPARE(p->numberOfInletPagesLaidOut(p->getProperties()), laidOut);

    int found = -1;
    int expected = -1;
    QVERIFY(p->hasPagesOfItsProduct(&found, &expected));
    QCOMPARE(found, counted);
    QCOMPARE(expected, counted);
    QCOMPARE(p->lostPagesMessage(), QString());
    QCOMPARE(p->check(KpGIBase::errors), QStringList());

    // The last inner page group lost (one page without bonus pages, a spread with them).
    p->removePageGroup(p->pageGroupList().last());
    QVERIFY(!p->hasPagesOfItsProduct(&found, &expected));
    QCOMPARE(expected, counted);
    QCOMPARE(p->lostPagesMessage(), lost);
    QCOMPARE(p->check(KpGIBase::errors), QStringList{lost});
    QVERIFY(p->check(KpGIBase::contents).contains(lost));
    QVERIFY(!p->check(KpGIBase::completeness).contains(lost));
}

void tst_KpPageCounts::spine_data()
{
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<double>("width");
    QTest::newRow("soft cover") << Properties{{"covertype", "2"}, {"pages", "40"}} << 40 * 31.0 / 480 + 0.85;
    QTest::newRow("hard cover") << Properties{{"covertype", "2"}, {"pages", "40"}, {"cover", "HardCover"}}
                                << 40 * 13.0 / 192 + 4.125;
    QTest::newRow("formula") << Properties{{"covertype", "2"}, {"spineformula", "55"}} << 5.5;
    QTest::newRow("no spine cover") << Properties{{"covertype", "1"}, {"pages", "40"}} << -1.0;
}

void tst_KpPageCounts::spine()
{
    QFETCH(Properties, properties);
    QFETCH(double, width);
    properties["coverheightcm"] = "2970";
    const QSizeF spine = product(properties)->spineSize();
    QVERIFY(qAbs(spine.width() - width) < 1e-9);
    QCOMPARE(spine.height(), width < 0 ? -1.0 : 297.0);
}

void tst_KpPageCounts::cover()
{
    KpComplexProduct* p = product({{"covertype", "2"}, {"pages", "40"}, {"spineformula", "100"},
                                   {"coverwidthcm", "2100"}, {"coverheightcm", "2970"}});
    QVERIFY(p->createCover(p->getProperties(), QDomElement()));
    QCOMPARE(p->rowCount(), 1);
    KpGIPageGroup* cover = p->pageGroupAt(0);
    QCOMPARE(cover->layoutType(), char(KpGIPageGroup::cover));
    QCOMPARE(cover->rect(), QRectF(0, 0, 430, 297));
    QStringList pages;
    for (const KpPage* page : cover->pages())
        pages << QString("%1:%2+%3").arg(page->ID()).arg(page->x()).arg(page->width());
    QCOMPARE(pages, (QStringList{"1:0+210", "2:210+10", "3:220+210"}));
    KpComplexProduct* single = product({{"covertype", "4"}, {"coverwidthcm", "2100"},
                                        {"coverheightcm", "2970"}});
    single->createCover(single->getProperties(), QDomElement());
    QCOMPARE(single->pageGroupAt(0)->pages().first()->ID(), int(KpPage::cover_single_img));
    KpComplexProduct* none = product({{"covertype", "0"}});
    QVERIFY(none->createCover(none->getProperties(), QDomElement()));
    QCOMPARE(none->rowCount(), 0);
}

void tst_KpPageCounts::variants()
{
    myEnv->host.properties["5003"] = {{"pages", "36"}};
    myEnv->host.properties["5004"] = {{"pages", "12"}};
    KpComplexProduct* p = product({{"pages", "24"}, {"covertype", "2"},
                                   {"coverwidthcm", "2100"}, {"coverheightcm", "2970"}});
    QCOMPARE(p->numPagesList(), (QStringList{"12", "24", "36"}));
    QVERIFY(p->setNumberOfPages(24)); // already so
    QCOMPARE(myEnv->host.calls("setProductID"), 0);
    QVERIFY(p->setNumberOfPages(36));
    QCOMPARE(p->productID(), QString("5003"));
    QCOMPARE(myEnv->host.argumentsOf("setProductID"), QStringList("5003"));
    QVERIFY(!p->setNumberOfPages(50));
    QCOMPARE(p->productID(), QString("5003"));
}

void tst_KpPageCounts::addAndRemove()
{
    KpComplexProduct* p = product({{"pages", "6"}, {"inletwidthcm", "2100"},
                                   {"inletheightcm", "2970"}});
    p->createInlet(p->getProperties(), QDomElement()); // right, spread, spread, left
    QCOMPARE(p->rowCount(), 4);
    QCOMPARE(p->lastNormalPagegroupIndex(), 2);
    QVERIFY(!p->addPageGroups(nullptr, 1, true)); // fewer pages than a spread
    QCOMPARE(p->undoStack()->count(), 0);
    QVERIFY(p->addPageGroups(nullptr, 3, true));
    QCOMPARE(p->rowCount(), 5);
    QCOMPARE(p->pageGroupAt(3)->pages().size(), 2);
    QCOMPARE(p->pageGroupAt(4)->pages().size(), 1); // the closing left page stays last
    p->undoStack()->undo();
    QCOMPARE(p->rowCount(), 4);
    // Removing spreads with content asks first; a refusal leaves everything.
    auto* item = new KpTestRectItem(QRectF(10, 10, 20, 20), p->pageGroupAt(2));
    item->appendToAllPages(nullptr);
    answerBoxes(QMessageBox::Cancel);
    QVERIFY(!p->removePageGroups(nullptr, 4, true));
    QCOMPARE(p->rowCount(), 4);
    answerBoxes(QMessageBox::Ok);
    QVERIFY(p->removePageGroups(nullptr, 4, true));
    QCOMPARE(p->rowCount(), 2);
    p->undoStack()->undo();
    QCOMPARE(p->rowCount(), 4);
}

void tst_KpPageCounts::rollDiceWithoutStyleLeavesNoStep()
{
    KpComplexProduct* p = product({{"pages", "2"}});
    p->rollDiceForAllPages(false);
    p->rollDiceForAllPages(true);
    QCOMPARE(p->undoStack()->count(), 0);
}

QTEST_MAIN(tst_KpPageCounts)
#include "tst_KpPageCounts.moc"
