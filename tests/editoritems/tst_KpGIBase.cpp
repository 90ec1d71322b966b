// The layout item base: resource references, restrictions, the printable area and the common
// part of the item's element.

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsScene>
#include <QtXml/QDomDocument>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"

using namespace fun_040904;

class TestItemBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resourceReferences_data();
    void resourceReferences();
    void restrictions();
    void templateRestrictions();
    void saveArea();
    void moveToSaveArea();
    void commonElement();
    void pagesClipPainting_data();
    void pagesClipPainting();
    void sceneOfAnotherKind();

private:
    KpEditorHost* m_env = nullptr;
    KpComplexProduct* m_product = nullptr;
    KpGIPageGroup* m_group = nullptr;
};

void TestItemBase::init()
{
    m_env = new KpEditorHost();
    m_env->host.properties["5001"] = {{"inletbordercm", "50"}};
    m_product = new KpComplexProduct(QDir(m_env->tree.newContainer("book")), "5001");
    m_group = new KpGIPageGroup(*m_product, QRectF(0, 0, 200, 100),
                                {KpPage(QRectF(0, 0, 100, 100), 4),
                                 KpPage(QRectF(100, 0, 100, 100), 5)},
                                KpGIPageGroup::inlet);
    m_product->addPageGroup(m_group, 0);
}

void TestItemBase::cleanup()
{
    delete m_product;
    delete m_env;
}

void TestItemBase::resourceReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected"); // "@" product folder, "#" plug-in resources, "-" null
    QTest::newRow("own resource") << "1234.rsc" << "@/1234.rsc";
    QTest::newRow("own resource climbing") << "../other.rsc" << "-";
    QTest::newRow("own resource in a subfolder") << "sub/x.rsc" << "-";
    QTest::newRow("absolute") << "/etc/masks/heart" << "-";
    QTest::newRow("climbing resource") << "masks/../../../x" << "-";
    QTest::newRow("plug-in resource") << "masks/heart" << "#/masks/heart";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("data root") << "mainworkingpath:Plugins" << "root/Plugins";
}

void TestItemBase::resourceReferences()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    const QDir product(m_env->tree.root() + "/containers/book");
    if (expected == "-")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused reference"));
    const QString path = KpGIBase::absoluteImgResourcePath(reference, product);
    QString wanted = expected;
    wanted.replace("@", product.absolutePath());
    wanted.replace("#", QDir::cleanPath(m_env->tree.resources()));
    wanted.replace("root", m_env->tree.root());
    if (expected == "-")
        QVERIFY(path.isNull());
    else
        QCOMPARE(path, wanted);
}

void TestItemBase::restrictions()
{
    auto* item = new KpTestRectItem(QRectF(10, 10, 20, 20), m_group);
    QVERIFY(!item->isFixed());
    QVERIFY(item->isRemovable());
    QVERIFY(!item->allowEdit()); // the test kind cannot edit
    item->setFixedOnPage(4);
    QVERIFY(item->isFixed());
    m_product->setIgnoreRestrictions(true);
    QVERIFY(!item->isFixed());
    m_product->setIgnoreRestrictions(false);
    item->setFixedOnPage(0);
    m_group->kpgscene()->setLayoutEditable(false);
    QVERIFY(item->isFixed());
    QVERIFY(!item->canResize());
    m_group->kpgscene()->setLayoutEditable(true);
    item->setRemovable(false);
    QVERIFY(!item->isRemovable());
    m_product->setIgnoreRestrictions(true);
    QVERIFY(item->isRemovable());
}

void TestItemBase::templateRestrictions()
{
    auto* item = new KpTestRectItem(QRectF(110, 10, 20, 20), m_group);
    auto* background = new KpTestRectItem(QRectF(0, 0, 200, 100), m_group);
    background->setBackground(true);
    background->setPageIDs({5, 4});
    QVERIFY(m_product->changeRestrictionsToStandard(2));
    QCOMPARE(item->fixedOnPage(), 5);
    QCOMPARE(background->fixedOnPage(), 5);
    QVERIFY(!item->removableFlag());
    QVERIFY(!item->allowEditFlag());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Not implementet restrictions"));
    QVERIFY(item->modifyRestrictionsToStandard(3));
}

void TestItemBase::saveArea()
{
    // Print rectangles without turnover: each page shrunk by 5.
    auto* inside = new KpTestRectItem(QRectF(10, 10, 20, 20), m_group);
    auto* across = new KpTestRectItem(QRectF(0, 0, 20, 20), m_group);
    QVERIFY(inside->isInsideSaveArea());
    QVERIFY(!across->isInsideSaveArea());
    across->setFixedOnPage(KpPage::cover_spine);
    QVERIFY(across->isInsideSaveArea());
    across->setFixedOnPage(0);
    m_env->host.daemonMode = true;
    QVERIFY(across->isInsideSaveArea());
    m_env->host.daemonMode = false;
    m_product->setBoundaryAlertsOff(true);
    QVERIFY(across->isInsideSaveArea());
    m_product->setBoundaryAlertsOff(false);
    // Over the gutter between both printable areas.
    auto* gutter = new KpTestRectItem(QRectF(90, 10, 20, 20), m_group);
    QVERIFY(!gutter->isInsideSaveArea());
    QCOMPARE(inside->locatedOnPage(), m_group->pages().at(0));
    QCOMPARE(gutter->locatedOnPage(), m_group->pages().at(0)); // centre on the edge: the first page
}

void TestItemBase::moveToSaveArea()
{
    auto* item = new KpTestRectItem(QRectF(0, 0, 20, 20), m_group);
    item->moveItemToSaveAreaAt(QPointF(190, 50));
    // Centred on the point, then moved left into the print rectangle (right edge 195) by 0.01
    // more than needed.
    QCOMPARE(item->pos(), QPointF(175 - 0.01, 40));
    item->moveItemToSaveAreaAt(QPointF(2, 2));
    QCOMPARE(item->pos(), QPointF(5.01, 5.01));
}

void TestItemBase::commonElement()
{
    QDomDocument d;
    QVERIFY(d.setContent(QStringLiteral(
        R"(<frame role="testrect" x="10" y="20" width="30" height="40" pageIDs="4" allow_edit="false" fixed_on_page="4" matrix="0 1 -1 0 0 0"/>)")));
    auto* item = new KpTestRectItem(d.documentElement(), m_group);
    QCOMPARE(item->pos(), QPointF(10, 20));
    QCOMPARE(item->transform(), QTransform(0, 1, -1, 0, 0, 0));
    QCOMPARE(item->fixedOnPage(), 4);
    QVERIFY(!item->allowEditFlag());
    QDomElement parent = d.createElement("p");
    item->appendVLXmlElement(parent, nullptr);
    const QDomElement written = parent.firstChildElement();
    QCOMPARE(written.tagName(), QStringLiteral("frame"));
    QCOMPARE(written.attribute("pageIDs"), QStringLiteral("4"));
    QVERIFY(!written.hasAttribute("removable"));
    QCOMPARE(written.attribute("allow_edit"), QStringLiteral("false"));
    QCOMPARE(written.attribute("matrix"), QStringLiteral("0 1 -1 0 0 0"));
    // For a page template: page-relative position and no page IDs.
    QDomElement forPage = d.createElement("t");
    item->appendVLXmlElement(forPage, m_group->pages().at(1));
    QVERIFY(!forPage.firstChildElement().hasAttribute("pageIDs"));
    QCOMPARE(forPage.firstChildElement().attribute("x").toDouble(), -90.0);
}

void TestItemBase::pagesClipPainting_data()
{
    // Pages 4 (0..100) and 5 (100..200); the item paints its rectangle dark cyan. The scene is
    // rendered with 20 units around it.
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QVector<int>>("pages");
    QTest::addColumn<QPointF>("shown");
    QTest::addColumn<QPointF>("hidden"); // (999, 999): nothing to check
    const QPointF none(999, 999);
    const QTransform plain;
    QTest::newRow("inside its page") << QRectF(20, 20, 30, 30) << plain << QVector<int>{4}
                                     << QPointF(35, 35) << none;
    QTest::newRow("over the scene's edge")
        << QRectF(-10, 30, 30, 30) << plain << QVector<int>{4, 5} << QPointF(8, 45)
        << QPointF(-6, 45);
    QTest::newRow("over the middle, on both pages")
        << QRectF(80, 30, 40, 30) << plain << QVector<int>{4, 5} << QPointF(110, 45) << none;
    QTest::newRow("over the middle, on the left page")
        << QRectF(80, 30, 40, 30) << plain << QVector<int>{4} << QPointF(92, 45)
        << QPointF(108, 45);
    QTest::newRow("scaled over the edge")
        << QRectF(-5, 30, 10, 30) << QTransform::fromScale(2, 1) << QVector<int>{4}
        << QPointF(8, 45) << QPointF(-6, 45);
    QTransform turned;
    turned.translate(5, 45).rotate(30).translate(-5, -45);
    QTest::newRow("turned over the edge")
        << QRectF(-10, 30, 30, 30) << turned << QVector<int>{4} << QPointF(8, 45)
        << QPointF(-6, 45);
    QTest::newRow("on no page") << QRectF(20, 20, 30, 30) << plain << QVector<int>{} << none
                                << QPointF(35, 35);
}

void TestItemBase::pagesClipPainting()
{
    QFETCH(QRectF, rect);
    QFETCH(QTransform, transform);
    QFETCH(QVector<int>, pages);
    QFETCH(QPointF, shown);
    QFETCH(QPointF, hidden);

    auto* item = new KpTestRectItem(rect, m_group);
    item->setTransform(transform);
    item->setPageIDs(pages);
    QImage image(240, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        m_group->kpgscene()->render(&painter, QRectF(image.rect()), QRectF(-20, -20, 240, 140));
    }
    const auto painted = [&](const QPointF& p) {
        const QColor c = image.pixelColor((p + QPointF(20, 20)).toPoint());
        return c.red() < 60 && c.green() > 90 && c.blue() > 90;
    };
    const auto untouched = [&](const QPointF& p) {
        return image.pixelColor((p + QPointF(20, 20)).toPoint()) == QColor(Qt::white);
    };
    if (shown.x() != 999)
        QVERIFY(painted(shown));
    if (hidden.x() != 999)
        QVERIFY(untouched(hidden));
}

void TestItemBase::sceneOfAnotherKind()
{
    // An item taken into a scene that is not an editor scene has no editor scene, and finds
    // its own again when it comes back.
    auto* item = new KpTestRectItem(QRectF(20, 20, 30, 30), m_group);
    KpGScene* own = m_group->kpgscene();
    QCOMPARE(item->kpgscene(), own);
    QGraphicsScene other;
    other.addItem(item);
    QCOMPARE(item->kpgscene(), nullptr);
    QVERIFY(!item->product());
    other.removeItem(item);
    item->setParentItem(m_group);
    QCOMPARE(item->kpgscene(), own);
}

QTEST_MAIN(TestItemBase)
#include "tst_KpGIBase.moc"
