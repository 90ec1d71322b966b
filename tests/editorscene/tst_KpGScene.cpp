// The scene of a page group: pages, printable areas, gutter band, decoration switch and the
// decoration as drawn smaller than its pixels, location check, touch-mode counter and
// deferred deletion.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpTestRectItem.h"
#include "../support/KpPixelChecks.h"

#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace fun_040904;

class tst_KpGScene : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pages();
    void printRects();
    void withoutPages();
    void gutterBand_data();
    void gutterBand();
    void decorationSwitch_data();
    void decorationSwitch();
    void fineDecorationIsGrey_data();
    void fineDecorationIsGrey();
    void locationCheck();
    void touchCounter();
    void deleteLater();
    void layoutEditable();

private:
    // Layout type 1 serves as the cover and 2 as the inlet. The tests rely on two pages of 200 x
    // 200 that meet at x = 200.
    KpGIPageGroup* makeGroup(char layoutType);

    std::unique_ptr<KpEditorHost> myEnv;
    KpComplexProduct* myProduct = nullptr;
};

void tst_KpGScene::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // Set before the product is built; a test that changes a property later has to call
    // updateCachedProperties(), as gutterBand() does.
    myEnv->host.properties["5001"] = {{"inletbordercm", "30"}, {"inletturnovercm", "150"}};
    // The list of box texts is shared by the tests, and locationCheck() counts its entries.
    KpEditorTestSupport::boxTexts().clear();
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("scene.cpr")), "5001");
}

void tst_KpGScene::cleanup()
{
    delete myProduct;
    myEnv.reset();
    KpEditorTestSupport::stopAnsweringBoxes();
}

KpGIPageGroup* tst_KpGScene::makeGroup(char layoutType)
{
    auto* group = new KpGIPageGroup(*myProduct, QRectF(0, 0, 400, 200),
                                    {KpPage(QRectF(0, 0, 200, 200), KpPage::inlet_left),
                                     KpPage(QRectF(200, 0, 200, 200), KpPage::inlet_right)},
                                    layoutType);
    myProduct->addPageGroup(group, myProduct->rowCount());
    return group;
}

void tst_KpGScene::pages()
{
    KpGScene* scene = makeGroup(2)->kpgscene();
    QCOMPARE(scene->pageList().size(), 2);
    // Pages are found by id, by index or by point. An unknown id, an index outside the list and a
    // point beside the pages give null.
    QCOMPARE(scene->page(KpPage::inlet_right), scene->pageAt(1));
    QCOMPARE(scene->page(99), nullptr);
    QCOMPARE(scene->pageAt(2), nullptr);
    QCOMPARE(scene->pageAt(-1), nullptr);
    QCOMPARE(scene->pageAt(QPointF(250, 10)), scene->pageAt(1));
    QCOMPARE(scene->pageAt(QPointF(450, 10)), nullptr);
    // The result follows the order of the pages, not that of the ids asked for: right, left comes
    // back as left, right.
    QCOMPARE(scene->pages({KpPage::inlet_right, KpPage::inlet_left}),
             (QList<KpPage*>{scene->pageAt(0), scene->pageAt(1)}));
    // Reading order: by page, then top to bottom and left to right.
    auto* right = new KpTestRectItem(QRectF(250, 20, 20, 20), scene->pageGroup());
    auto* lowerLeft = new KpTestRectItem(QRectF(20, 100, 20, 20), scene->pageGroup());
    auto* upperLeft = new KpTestRectItem(QRectF(60, 20, 20, 20), scene->pageGroup());
    // The page group is a graphics item itself and is taken out, so that the comparison is about
    // the three items. They were created in the reverse of the expected order, so creation order
    // cannot pass for reading order. upperLeft at x = 60 comes before lowerLeft at x = 20 because
    // the height counts first.
    QList<QGraphicsItem*> order = scene->itemsInNaturalOrder();
    order.removeAll(scene->pageGroup()->toGI());
    QCOMPARE(order, (QList<QGraphicsItem*>{upperLeft, lowerLeft, right}));
}

void tst_KpGScene::printRects()
{
    KpGScene* scene = makeGroup(2)->kpgscene();
    const QRectF left = myProduct->printRect(scene->pageAt(0), scene, true);
    const QRectF right = myProduct->printRect(scene->pageAt(1), scene, true);
    // While no page is chosen, the print rectangles of both pages are united; with myCurrentPageID
    // set, only that page counts.
    QCOMPARE(scene->currentPrintRect(), left.united(right));
    scene->myCurrentPageID = KpPage::inlet_right;
    QCOMPARE(scene->currentPrintRect(), right);
}

// A scene may be built with a null page group. It then answers with an empty print rectangle, a
// null page and, for the decoration, its own scene rectangle.
void tst_KpGScene::withoutPages()
{
    KpGScene scene(*myProduct, nullptr, QRectF(0, 0, 100, 100));
    QCOMPARE(scene.currentPrintRect(), QRectF(0, 0, 0, 0));
    QCOMPARE(scene.pageAt(0), nullptr);
    QCOMPARE(scene.decorationRect(), QRectF(0, 0, 100, 100));
}

void tst_KpGScene::gutterBand_data()
{
    QTest::addColumn<char>("layoutType");
    QTest::addColumn<QString>("bendmean");
    QTest::addColumn<QRectF>("band");
    QTest::newRow("missing") << char(2) << QString() << QRectF();
    QTest::newRow("zero") << char(2) << "0" << QRectF();
    // The band is a tenth of the property wide and centred on the fold: 80 gives 8, from 200 - 4 =
    // 196 to 204, over the full height.
    QTest::newRow("inlet, 80") << char(2) << "80" << QRectF(196, 0, 8, 200);
    QTest::newRow("cover never") << char(1) << "80" << QRectF();
}

void tst_KpGScene::gutterBand()
{
    QFETCH(char, layoutType);
    QFETCH(QString, bendmean);
    QFETCH(QRectF, band);
    // A null string stands for a property that is not set at all, "0" for one that is set to zero.
    if (!bendmean.isNull()) {
        myEnv->host.properties["5001"]["bendmeancm"] = bendmean;
        // The product was built in init() with the old properties, so it has to read them again.
        myProduct->updateCachedProperties();
    }
    KpGScene* scene = makeGroup(layoutType)->kpgscene();
    QCOMPARE(scene->bendMeanRect(), band);
}

void tst_KpGScene::decorationSwitch_data()
{
    QTest::addColumn<char>("layoutType");
    QTest::addColumn<QString>("covertype");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("printing");
    QTest::addColumn<bool>("paints");
    // Outside preview the decoration shows for a cover of type 4, but not for a cover of type 1 or
    // an inlet of type 4. Preview shows it for the inlet of type 1 too. Printing overrules both:
    // the last row has everything that speaks for painting and still expects false.
    QTest::newRow("cover, type 4") << char(1) << "4" << false << false << true;
    QTest::newRow("cover, type 1") << char(1) << "1" << false << false << false;
    QTest::newRow("inlet, type 4") << char(2) << "4" << false << false << false;
    QTest::newRow("inlet in preview") << char(2) << "1" << true << false << true;
    QTest::newRow("printing never") << char(1) << "4" << true << true << false;
}

void tst_KpGScene::decorationSwitch()
{
    QFETCH(char, layoutType);
    QFETCH(QString, covertype);
    QFETCH(bool, preview);
    QFETCH(bool, printing);
    QFETCH(bool, paints);
    myEnv->host.properties["5001"]["covertype"] = covertype;
    myProduct->updateCachedProperties();
    myProduct->setInPreviewMode(preview);
    KpGScene* scene = makeGroup(layoutType)->kpgscene();
    scene->myIsPrinting = printing;
    QCOMPARE(scene->paintsDecoration(), paints);
}

namespace {


QImage filled(int w, int h, const QColor& color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

// A decoration of 3000 x 2000 pixels around a spread of 400 x 200 units, drawn at three
// pixels for four units (a tenth of its pixels): where one of its pictures is a board of
// one-pixel squares, the spread shows the board's grey, not a hard pattern or moire. The
// foreground picture and its transparency lie over the page; the background shows below it.
void tst_KpGScene::fineDecorationIsGrey_data()
{
    QTest::addColumn<QStringList>("pictures"); // the decoration's sub-pictures, in this order:
    QTest::addColumn<QString>("boardAt");      // the one that is the board
    QTest::addColumn<QRectF>("seen");          // the part of the scene that shows it
    const QStringList foreground{"foreground_img", "foreground_transparency"};
    QTest::newRow("foreground picture") << foreground << "foreground_img" << QRectF(50, 40, 300, 120);
    QTest::newRow("foreground transparency") << foreground << "foreground_transparency"
                                             << QRectF(50, 40, 300, 120);
    // The decoration is 2000 * 400 / 3000 = 266.7 units high and the pages end at 200, so the
    // strip from y = 210 to 260 shows the background alone.
    QTest::newRow("background") << QStringList{"background_img"} << "background_img"
                                << QRectF(50, 210, 300, 50);
}

void tst_KpGScene::fineDecorationIsGrey()
{
    QFETCH(QStringList, pictures);
    QFETCH(QString, boardAt);
    QFETCH(QRectF, seen);
    const QString folder = myEnv->tree.resources("decoration/5001-inlet");
    for (const QString& name : pictures) {
        QVERIFY(QDir().mkpath(folder + "/" + name));
        // Beside the board: an opaque foreground transparency over a black foreground.
        const QImage picture = name == boardAt ? pixelBoard(3000, 2000)
                               : name == "foreground_img" ? filled(3000, 2000, Qt::black)
                                                          : filled(3000, 2000, Qt::white);
        QVERIFY(picture.save(folder + "/" + name + "/original.png"));
    }
    // Tells where the page lies in the picture: at the left top and 3000 pixels wide, so 3000
    // pixels make 400 units. No height is given; by the spread's proportions of 2 : 1 it comes to
    // 1500 pixels, and the other 500 hang below the page.
    QVERIFY(KpEditorTestSupport::writeFile(folder + "/mask_info.xml",
                      "<mask_info><original_image_rect x=\"0\" y=\"0\" width=\"3000\"/></mask_info>"));
    myEnv->host.standardFiles["5001-inlet"] = QStringList{folder};
    // An inlet paints its decoration only in preview, see decorationSwitch_data().
    myProduct->setInPreviewMode(true);
    KpGScene* scene = makeGroup(2)->kpgscene();
    QVERIFY(scene->paintsDecoration());
    const QRectF decoration = scene->decorationRect();
    QCOMPARE(decoration, QRectF(0, 0, 400, 2000 * 400 / 3000.0));

    for (int pass = 0; pass < 2; ++pass) { // the second from the kept reduced copy
        QImage shown(300, 200, QImage::Format_RGB32);
        // Red is not grey, so a spot left unpainted is found too.
        shown.fill(Qt::red);
        {
            // The painter has to end with this block, before the image is read.
            QPainter painter(&shown);
            scene->render(&painter, QRectF(shown.rect()), decoration);
        }
        // 400 x 266.7 units go onto 300 x 200 pixels, a factor of 0.75 both ways, so plain scaling
        // finds the area: x = 50 and width 300 become 37.5 and 225 before rounding.
        const QRect area = QTransform::fromScale(0.75, 0.75).mapRect(seen).toRect();
        // The limits lie around 127.5, the mean of black and white; a visible pattern would leave
        // them on both sides.
        const QString stray = notGrey(shown, area, 120, 135);
        QVERIFY2(stray.isEmpty(), qPrintable(QString("pass %1: %2").arg(pass).arg(stray)));
    }
}

void tst_KpGScene::locationCheck()
{
    KpGScene* scene = makeGroup(2)->kpgscene();
    auto* inside = new KpTestRectItem(QRectF(50, 50, 20, 20), scene->pageGroup());
    auto* outside = new KpTestRectItem(QRectF(-50, 50, 20, 20), scene->pageGroup());
    // Set before the first check, because a message box without an answer would wait for a user.
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    QVERIFY(scene->checkLocation(nullptr, QString()));
    QVERIFY(scene->checkLocation(inside, QString()));
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());
    QVERIFY(scene->checkLocation(outside, QString()));
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
    QVERIFY(KpEditorTestSupport::boxTexts().first().contains("outside the printed area"));
    KpEditorTestSupport::answerBoxes(QMessageBox::Cancel);
    QVERIFY(!scene->checkLocation(outside, QString("Put it there?")));
    QVERIFY(KpEditorTestSupport::boxTexts().last().contains("Put it there?"));
    // In touch mode the view alerts instead of asking.
    QSignalSpy alerts(scene, &KpGScene::touchLocationAlert);
    scene->setInTouchMode(true);
    // The last answer set is still Cancel, so the result true shows that no box was asked. The
    // count below stays at 2, one box for Ok and one for Cancel.
    QVERIFY(scene->checkLocation(outside, QString()));
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 2);
}

// One call with true enters the mode, but only the second call with false after it leaves it
// again.
void tst_KpGScene::touchCounter()
{
    KpGScene scene(*myProduct, nullptr, QRectF(0, 0, 100, 100));
    QVERIFY(!scene.isInTouchMode());
    scene.setInTouchMode(true);
    QVERIFY(scene.isInTouchMode());
    scene.setInTouchMode(false);
    QVERIFY(scene.isInTouchMode()); // one event does not leave it
    scene.setInTouchMode(false);
    QVERIFY(!scene.isInTouchMode());
}

void tst_KpGScene::deleteLater()
{
    const int before = KpTestRectItem::destroyed;
    {
        KpGScene scene(*myProduct, nullptr, QRectF(0, 0, 100, 100));
        auto* item = new KpTestRectItem(QRectF(0, 0, 10, 10));
        // The item has no parent and was not added to the scene. Handing it over is enough to make
        // the scene its owner, and the scene's destructor at the end of the block deletes it.
        scene.deleteItemLater(item);
        QCOMPARE(scene.itemsToDeleteLaterCount(), 1);
        QCOMPARE(KpTestRectItem::destroyed, before);
    }
    QCOMPARE(KpTestRectItem::destroyed, before + 1);
}

void tst_KpGScene::layoutEditable()
{
    KpGScene* scene = makeGroup(2)->kpgscene();
    auto* item = new KpTestRectItem(QRectF(50, 50, 20, 20), scene->pageGroup());
    item->setSelected(true);
    scene->setLayoutEditable(true); // unchanged: the selection stays
    QVERIFY(item->isSelected());
    // Switching off clears the selection and makes the items fixed, so the item has to be selected
    // while the layout is still editable.
    scene->setLayoutEditable(false);
    QVERIFY(!item->isSelected());
    QVERIFY(!scene->layoutEditable());
    QVERIFY(item->isFixed());
}

QTEST_MAIN(tst_KpGScene)
#include "tst_KpGScene.moc"
