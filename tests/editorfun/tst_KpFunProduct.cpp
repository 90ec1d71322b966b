// The fun product: its sizes from the catalogue, the sheet and its print rectangles, the
// scene's placement of the sheet in the biggest sheet, size changes through the slider with
// one undo step each, turning with undo and redo, the completeness message, and its order
// file all.jpg.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFunComChangeOrientation.h"
#include "KpFunGIPageGroup.h"
#include "KpFunGScene.h"
#include "KpFunLayoutWidget.h"
#include "KpFunProduct.h"
#include "KpComChangeBackgrounds.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpResourceImg.h"
#include <QtCore/QTemporaryDir>
#include <cmath>
#include "KpPage.h"
#include "KpProductPluginFactory.h"
#include "KpTestRectItem.h"

#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

using namespace fun_040904;
using namespace KpEditorTestSupport;

using Properties = QMap<QString, QString>;

namespace {

bool fuzzyRect(const QRectF& a, const QRectF& b)
{
    const double e = 1e-6;
    return qAbs(a.x() - b.x()) < e && qAbs(a.y() - b.y()) < e && qAbs(a.width() - b.width()) < e
           && qAbs(a.height() - b.height()) < e;
}

// A 32 x 24 JPEG whose EXIF data names the orientation; written into the folder.
QString exifPicture(const QString& folder, int orientation)
{
    QFile fixture(QStringLiteral(KP_FIXTURE_DIR "/images/exif_intel.jpg"));
    if (!fixture.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = fixture.readAll();
    // The orientation entry (tag 0x0112, type short, one value) of the Intel-ordered EXIF data.
    const int entry = bytes.indexOf(QByteArray::fromHex("1201030001000000"));
    if (entry < 0)
        return QString();
    bytes[entry + 8] = char(orientation);
    const QString path = folder + QStringLiteral("/exif%1.jpg").arg(orientation);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The turn of a placed picture in degrees (0, 90, 180 or 270).
int turnOf(const KpGIImgContent* content)
{
    const QTransform m = content->matrixGI();
    const int degrees = qRound(qRadiansToDegrees(std::atan2(m.m12(), m.m11())));
    return (degrees + 360) % 360;
}

} // namespace

class tst_KpFunProduct : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sizes_data();
    void sizes();
    void newProductSheet();
    void printRects_data();
    void printRects();
    void orientation();
    void biggestPageArea_data();
    void biggestPageArea();
    void placementMapsIntoBiggestPage();
    void sliderSteps();
    void dragMakesOneStep();
    void possibleAreaLeavesSceneAlone();
    void renderOnPossibleAreaIsTransparentOutside();
    void turnUndoRedo();
    void completeness();
    void orderFile_data();
    void orderFile();
    void emptyProductIsNotOrdered();
    void widgetControls();
    void decorationFollowsTheSheet();
    void bottomBarFitsTheDefaultWindow();
    void sheetControlsOnlyForFunProducts_data();
    void sheetControlsOnlyForFunProducts();
    void exifOrientationAsInBookBoxes_data();
    void exifOrientationAsInBookBoxes();

private:
    KpFunProduct* makeProduct(const QString& container = QStringLiteral("a.b.c"));

    std::unique_ptr<KpFactoryProducts> myProducts;
    KpEditorHost* myEnv = nullptr;
};

void tst_KpFunProduct::init()
{
    myProducts = std::make_unique<KpFactoryProducts>();
    myEnv = &myProducts->env();
    // Biggest sheet 100 x 80; largest aspect 5:3 (100 x 60), smallest 3:4 (60 x 80).
    myEnv->host.properties["6001"] = {{"main_pluginType", "canvas"},
                                      {"main_widthCM", "1000"},
                                      {"main_heightCM", "800"},
                                      {"main_maximumAspectRatioWidth", "50"},
                                      {"main_maximumAspectRatioHeight", "30"},
                                      {"main_minimumAspectRatioWidth", "30"},
                                      {"main_minimumAspectRatioHeight", "40"},
                                      {"main_width", "1748"},
                                      {"main_height", "1240"},
                                      {"optimalDPI", "300"}};
}

void tst_KpFunProduct::cleanup()
{
    myEnv = nullptr;
    myProducts.reset();
}

KpFunProduct* tst_KpFunProduct::makeProduct(const QString& container)
{
    KpComplexProduct* product = myProducts->create("6001", container);
    product->setQuietLoading(true);
    product->init();
    return qobject_cast<KpFunProduct*>(product);
}

void tst_KpFunProduct::sizes_data()
{
    QTest::addColumn<Properties>("extra");
    QTest::addColumn<QSizeF>("biggest");
    QTest::addColumn<QSizeF>("maximal");
    QTest::addColumn<QSizeF>("minimal");
    QTest::newRow("aspects") << Properties() << QSizeF(100, 80) << QSizeF(100, 60)
                             << QSizeF(60, 80);
    QTest::newRow("no minimal aspect")
        << Properties{{"main_minimumAspectRatioWidth", "0"}} << QSizeF(100, 80)
        << QSizeF(100, 60) << QSizeF(100, 80);
    QTest::newRow("own keys win") << Properties{{"widthcm", "500"}, {"heightcm", "500"}}
                                  << QSizeF(50, 50) << QSizeF(50, 30) << QSizeF(37.5, 50);
}

void tst_KpFunProduct::sizes()
{
    QFETCH(Properties, extra);
    QFETCH(QSizeF, biggest);
    QFETCH(QSizeF, maximal);
    QFETCH(QSizeF, minimal);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        myEnv->host.properties["6001"][it.key()] = it.value();
    KpFunProduct* product = makeProduct();
    QVERIFY(product);
    QVERIFY(qobject_cast<KpFunProductCanvas*>(product));
    QCOMPARE(product->biggestPageSize(), biggest);
    QCOMPARE(product->maximalPageSize(), maximal);
    QCOMPARE(product->minimalPageSize(), minimal);
}

void tst_KpFunProduct::newProductSheet()
{
    myEnv->host.properties["6001"]["main_widthCropCM"] = "30";
    myEnv->host.properties["6001"]["main_heightCropCM"] = "20";
    KpFunProduct* product = makeProduct();
    QCOMPARE(product->pageGroupList().size(), 1);
    KpGIPageGroup* group = product->pageGroupList().first();
    QVERIFY(dynamic_cast<KpFunGIPageGroup*>(group));
    QVERIFY(qobject_cast<KpFunGScene*>(group->kpgscene()));
    QCOMPARE(group->layoutType(), char(KpGIPageGroup::inlet));
    QCOMPARE(group->pages().size(), 1);
    const KpPage* page = group->pages().first();
    QCOMPARE(page->ID(), int(KpPage::fun_single));
    QCOMPARE(QRectF(*page), QRectF(3, 2, 100, 80));
    QCOMPARE(group->rect(), QRectF(0, 0, 106, 84));
    // The margin band and its corners lie around the sheet.
    QCOMPARE(product->marginPath(*page).boundingRect(), QRectF(0, 0, 106, 84));
    QCOMPARE(product->marginCorners(*page).boundingRect(), QRectF(0, 0, 106, 84));
    QVERIFY(!product->marginPath(*page).contains(QPointF(1.5, 1)));   // a corner
    QVERIFY(product->marginCorners(*page).contains(QPointF(1.5, 1)));
}

void tst_KpFunProduct::printRects_data()
{
    QTest::addColumn<Properties>("extra");
    QTest::addColumn<bool>("turnover");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("only bordercm, inside")
        << Properties{{"bordercm", "20"}} << false << QRectF(2, 2, 96, 76);
    QTest::newRow("only bordercm, with turnover")
        << Properties{{"bordercm", "20"}} << true << QRectF(-2, -2, 104, 84);
    QTest::newRow("borderwidthcm wins for the width")
        << Properties{{"bordercm", "20"}, {"widthbordercm", "50"},
                                  {"borderwidthcm", "10"}}
        << false << QRectF(1, 2, 98, 76);
    QTest::newRow("overprint with turnover")
        << Properties{{"main_widthCropCM", "30"}} << true << QRectF(0, 0, 106, 80);
}

void tst_KpFunProduct::printRects()
{
    QFETCH(Properties, extra);
    QFETCH(bool, turnover);
    QFETCH(QRectF, rect);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        myEnv->host.properties["6001"][it.key()] = it.value();
    KpFunProduct* product = makeProduct();
    const KpPage* page = product->pageGroupList().first()->pages().first();
    QVERIFY(fuzzyRect(product->calculatePrintRect(page, turnover), rect));
}

void tst_KpFunProduct::orientation()
{
    KpFunProduct* product = makeProduct();
    QCOMPARE(product->orientation(), Qt::Horizontal);
    QVERIFY(!product->isFixedOriented());
    product->setOrientation(Qt::Vertical);
    QVERIFY(product->isTransposed());
    QCOMPARE(product->orientation(), Qt::Vertical);
    QCOMPARE(product->undoStack()->count(), 1);
    product->setOrientation(Qt::Vertical); // already so: nothing pushed
    QCOMPARE(product->undoStack()->count(), 1);
    // A square sheet is upright exactly when turned.
    KpFunGScene* scene = product->funScene();
    scene->setPageSize(QSizeF(60, 60));
    QCOMPARE(product->orientation(), Qt::Vertical);
    product->undoStack()->undo();
    QCOMPARE(product->orientation(), Qt::Horizontal);
    myEnv->host.properties["6001"]["main_isOriented"] = "true";
    QVERIFY(makeProduct("b")->isFixedOriented());
}

void tst_KpFunProduct::biggestPageArea_data()
{
    // Biggest sheet 100 x 60; the scene 80 x 60 (turned: 60 x 80).
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("turns");
    QTest::addColumn<QPointF>("alignment");
    QTest::addColumn<QRectF>("area");
    QTest::newRow("upright left") << false << true << QPointF(0, 0.5) << QRectF(0, 0, 100, 60);
    QTest::newRow("upright centre") << false << true << QPointF(0.5, 0.5)
                                    << QRectF(-10, 0, 100, 60);
    QTest::newRow("upright right") << false << true << QPointF(1, 0.5) << QRectF(-20, 0, 100, 60);
    QTest::newRow("turned left") << true << true << QPointF(0, 0.5) << QRectF(0, -20, 60, 100);
    QTest::newRow("turned centre") << true << true << QPointF(0.5, 0.5)
                                   << QRectF(0, -10, 60, 100);
    QTest::newRow("turned right") << true << true << QPointF(1, 0.5) << QRectF(0, 0, 60, 100);
    QTest::newRow("turned, decoration upright, left")
        << true << false << QPointF(0, 0.5) << QRectF(0, -10, 60, 100);
    QTest::newRow("turned, decoration upright, right")
        << true << false << QPointF(1, 0) << QRectF(0, 0, 60, 100);
}

void tst_KpFunProduct::biggestPageArea()
{
    QFETCH(bool, turned);
    QFETCH(bool, turns);
    QFETCH(QPointF, alignment);
    QFETCH(QRectF, area);
    const QRectF scene = turned ? QRectF(0, 0, 60, 80) : QRectF(0, 0, 80, 60);
    QVERIFY(fuzzyRect(KpFunGScene::biggestPageArea(scene, QSizeF(100, 60), turned, turns,
                                                   alignment),
                      area));
}

void tst_KpFunProduct::placementMapsIntoBiggestPage()
{
    const QSizeF B(100, 60);
    // Upright, centred: moved by half the difference.
    QVERIFY(fuzzyRect(KpFunGScene::placement(QRectF(0, 0, 80, 60), B, false, true,
                                             QPointF(0.5, 0.5))
                          .mapRect(QRectF(0, 0, 80, 60)),
                      QRectF(10, 0, 80, 60)));
    // Turned with a turning decoration: the turned sheet lies upright in the biggest sheet.
    const QTransform t =
        KpFunGScene::placement(QRectF(0, 0, 60, 80), B, true, true, QPointF(0.5, 0.5));
    QVERIFY(fuzzyRect(t.mapRect(QRectF(0, 0, 60, 80)), QRectF(10, 0, 80, 60)));
    // The sheet's top-left corner ends at the top right: turned by a quarter clockwise.
    QVERIFY(QLineF(t.map(QPointF(0, 0)), QPointF(90, 0)).length() < 1e-9);
}

void tst_KpFunProduct::sliderSteps()
{
    KpFunProduct* product = makeProduct();
    KpFunGScene* scene = product->funScene();
    const KpPage* page = scene->pageList().first();
    // The background follows the sheet and its resize joins the step.
    auto* background = new KpGIColor(QRectF(0, 0, 100, 80), Qt::red, true, {KpPage::fun_single});
    background->setParentItem(scene->pageGroup());
    background->setPos(0, 0);
    scene->setPageSize(true, 0.3);
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 100, 79.7)));
    scene->endPageSizeChange();
    scene->setPageSize(false, 0.3);
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 99.7, 80)));
    // Past the extreme: stops at the minimal width, the height stays the biggest.
    scene->setPageSize(false, 70);
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 60, 80)));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 60, 80));
    QCOMPARE(scene->pageGroup()->rect(), QRectF(0, 0, 60, 80));
    scene->endPageSizeChange();
    QCOMPARE(product->undoStack()->count(), 2);
    QCOMPARE(product->undoStack()->text(1), QString("resizePage"));
    QCOMPARE(product->undoStack()->command(1)->childCount(), 2); // the sheet and the background
    QCOMPARE(background->rect().size(), QSizeF(60, 80));
    product->undoStack()->undo();
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 100, 79.7)));
    QVERIFY(fuzzyRect(background->rect(), QRectF(0, 0, 100, 79.7)));
    QVERIFY(fuzzyRect(scene->sceneRect(), QRectF(0, 0, 100, 79.7)));
    product->undoStack()->undo();
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 100, 80)));
    product->undoStack()->redo();
    QVERIFY(fuzzyRect(*page, QRectF(0, 0, 100, 79.7)));
    // Ending without a started change makes no step.
    scene->endPageSizeChange();
    QCOMPARE(product->undoStack()->index(), 1);
    QCOMPARE(product->undoStack()->count(), 2);
}

void tst_KpFunProduct::dragMakesOneStep()
{
    QWidget* widget = myEnv->facade->layoutWidget(nullptr);
    auto* fun = qobject_cast<KpFunLayoutWidget*>(widget);
    QVERIFY(fun);
    fun->loadProduct("6001", QDir(myEnv->tree.newContainer("drag")), nullptr);
    KpFunProduct* product = fun->funProduct();
    QVERIFY(product);
    QSlider* slider = fun->pageSizeSlider();
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), -4000);
    QCOMPARE(slider->maximum(), 2000);
    const int before = product->undoStack()->count();
    slider->setSliderDown(true);
    slider->setValue(10);
    slider->setValue(20);
    slider->setValue(30);
    slider->setSliderDown(false); // released
    QCOMPARE(product->undoStack()->count(), before + 1);
    QVERIFY(fuzzyRect(*product->funScene()->pageList().first(), QRectF(0, 0, 100, 79.7)));
    // A press and release without a move makes no step.
    slider->setSliderDown(true);
    slider->setSliderDown(false);
    QCOMPARE(product->undoStack()->count(), before + 1);
    // A key step (no drag) is one step of its own.
    slider->setValue(-30);
    QCOMPARE(product->undoStack()->count(), before + 2);
    QVERIFY(fuzzyRect(*product->funScene()->pageList().first(), QRectF(0, 0, 99.7, 80)));
    product->undoStack()->undo();
    QVERIFY(fuzzyRect(*product->funScene()->pageList().first(), QRectF(0, 0, 100, 79.7)));
}

void tst_KpFunProduct::possibleAreaLeavesSceneAlone()
{
    KpFunProduct* product = makeProduct();
    KpFunGScene* scene = product->funScene();
    const QString layout = product->layoutFilePathAndName();
    product->save();
    const QByteArray saved = readFile(layout);
    product->clearDirtyPages();
    const QRectF area = scene->sceneRectInOriginalImageRectCoordinatesBoundingRect();
    // Every possible sheet, upright or turned, inside the biggest sheet of 100 x 80.
    QVERIFY(fuzzyRect(area, QRectF(0, 0, 100, 80)));
    QVERIFY(product->dirtyPages().isEmpty());
    QCOMPARE(readFile(layout), saved);
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 100, 80));
}

void tst_KpFunProduct::renderOnPossibleAreaIsTransparentOutside()
{
    KpFunProduct* product = makeProduct();
    KpFunGScene* scene = product->funScene();
    scene->setPageSize(QSizeF(60, 80)); // the narrowest sheet, centred in the area
    const QImage image = scene->renderSceneOnPossibleArea(QSize(200, 200));
    QCOMPARE(image.size(), QSize(200, 160));
    QCOMPARE(qAlpha(image.pixel(5, 80)), 0);     // left of the sheet
    QCOMPARE(qAlpha(image.pixel(195, 80)), 0);   // right of it
    QCOMPARE(qAlpha(image.pixel(100, 80)), 255); // the sheet
}

void tst_KpFunProduct::turnUndoRedo()
{
    KpFunProduct* product = makeProduct();
    KpGIPageGroup* group = product->pageGroupList().first();
    auto* background = new KpGIColor(QRectF(0, 0, 100, 80), Qt::red, true, {KpPage::fun_single});
    background->setParentItem(group);
    background->setPos(0, 0);
    auto* text = new KpTestRectItem(QRectF(10, 20, 30, 5), group);
    const QRectF textRect = text->sceneBoundingRect();
    product->changeOrientation();
    KpGScene* scene = group->kpgscene();
    QCOMPARE(group->rect(), QRectF(0, 0, 80, 100));
    QCOMPARE(scene->sceneRect(), QRectF(0, 0, 80, 100));
    QCOMPARE(QRectF(*scene->pageList().first()), QRectF(0, 0, 80, 100));
    QCOMPARE(background->rect(), QRectF(0, 0, 80, 100));
    QCOMPARE(text->sceneBoundingRect(), textRect); // not a background: stays
    QVERIFY(group->isTransposed());
    QCOMPARE(product->undoStack()->text(0), QString("change orientation"));
    product->undoStack()->undo();
    QCOMPARE(group->rect(), QRectF(0, 0, 100, 80));
    QCOMPARE(background->rect(), QRectF(0, 0, 100, 80));
    QVERIFY(!group->isTransposed());
    product->undoStack()->redo();
    QCOMPARE(background->rect(), QRectF(0, 0, 80, 100));
    QVERIFY(product->isTransposed());
}

void tst_KpFunProduct::completeness()
{
    KpFunProduct* product = makeProduct();
    KpGIPageGroup* group = product->pageGroupList().first();
    QStringList messages = group->checkCompletness();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first(), QString("Product contains no image"));
    myEnv->host.languageCode = "de";
    QCOMPARE(group->checkCompletness().first(), QString("Produkt ist kein Bild zugeordnet"));
    auto* background = new KpTestRectItem(QRectF(0, 0, 100, 80), group);
    background->setBackground(true);
    messages = group->checkCompletness();
    QVERIFY(messages.isEmpty() || !messages.first().contains("Bild"));
}

void tst_KpFunProduct::orderFile_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("upright") << false << QSize(1748, 1240);
    QTest::newRow("turned") << true << QSize(1240, 1748);
}

void tst_KpFunProduct::orderFile()
{
    QFETCH(bool, transposed);
    QFETCH(QSize, size);
    // A sheet of the pixel size's aspect: 100 x 70.9382 for 1748 x 1240.
    myEnv->host.properties["6001"]["main_heightCM"] = "709.382151";
    KpFunProduct* product = makeProduct("a.b.c");
    KpGIPageGroup* group = product->pageGroupList().first();
    auto* picture = new KpTestRectItem(QRectF(0, 0, 100, 70.9382151), group);
    picture->setBackground(true);
    picture->appendToAllPages(nullptr);
    if (transposed)
        product->changeOrientation();
    const QString target = myEnv->tree.newContainer("upload");
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList("a_b_c_all.jpg"));
    const QImage image(QDir(target).filePath("a_b_c_all.jpg"));
    QCOMPARE(image.size(), size);
    const QColor centre = image.pixelColor(size.width() / 2, size.height() / 2);
    QVERIFY(qAbs(centre.red() - 0) < 8 && qAbs(centre.green() - 128) < 8
            && qAbs(centre.blue() - 128) < 8);
    const QList<QHash<QString, QString>> data =
        product->orderFileData("6001", product->containerDir().absolutePath());
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().value("filename"), QString("a_b_c_all.jpg"));
    QCOMPARE(data.first().value("type"), QString("image"));
    QCOMPARE(data.first().value("format"), QString("jpg"));
    QCOMPARE(data.first().value("role"), QString());
    QCOMPARE(data.first().value("bytes"), QString("0"));
    QCOMPARE(data.first().value("width"), QString("0"));
    QCOMPARE(data.first().value("height"), QString("0"));
    QCOMPARE(data.first().size(), 8);
    QCOMPARE(product->orderFileNames("6001", product->containerDir().absolutePath()),
             QStringList("a_b_c_all.jpg"));
}

void tst_KpFunProduct::emptyProductIsNotOrdered()
{
    KpFunProduct* product = makeProduct();
    // Told before the order starts, so that the cart stops it there.
    QCOMPARE(product->orderFileRefusal(),
             QString("It has no printable content yet: please design it first."));
    const QString target = myEnv->tree.newContainer("upload");
    QVERIFY(!product->createOrderFiles(target));
    QVERIFY(QDir(target).entryList(QDir::Files).isEmpty());
    QCOMPARE(myEnv->host.shownMessages.size(), 1);
    QVERIFY(myEnv->host.shownMessages.first().contains("doesn't contain printable content"));
    // The box names the product.
    QVERIFY2(myEnv->host.shownMessages.first().endsWith(
                 QString(" It is the product \"%1\" in the shopping cart.")
                     .arg(myEnv->host.fullProductName("6001"))),
             qPrintable(myEnv->host.shownMessages.first()));
    // In debug mode it is rendered all the same.
    myEnv->host.godmode = true;
    QCOMPARE(product->orderFileRefusal(), QString());
    QVERIFY(product->createOrderFiles(target));
    QCOMPARE(QDir(target).entryList(QDir::Files).size(), 1);
    // No pixel size: false without a message.
    myEnv->host.properties["6001"]["main_width"] = "0";
    KpFunProduct* sizeless = makeProduct("c");
    QVERIFY(!sizeless->createOrderFiles(myEnv->tree.newContainer("upload2")));
    QCOMPARE(myEnv->host.shownMessages.size(), 1);
}

void tst_KpFunProduct::widgetControls()
{
    QWidget* widget = myEnv->facade->layoutWidget(nullptr);
    auto* fun = qobject_cast<KpFunLayoutWidget*>(widget);
    QVERIFY(fun);
    QVERIFY(fun->editFunView());
    fun->loadProduct("6001", QDir(myEnv->tree.newContainer("w")), nullptr);
    QComboBox* box = fun->orientationBox();
    QVERIFY(box);
    QCOMPARE(box->currentText(), QString("landscape"));
    box->setCurrentText("portrait");
    QVERIFY(fun->funProduct()->isTransposed());
    // A text that names no orientation chooses landscape.
    fun->setOrientation("sideways");
    QVERIFY(!fun->funProduct()->isTransposed());
    // A grid of 3 columns puts the fourth widget into row 1, column 0; null still counts.
    KpGridLayout grid(3);
    QLabel a("a"), b("b");
    grid.add(&a);
    grid.add(nullptr);
    grid.add(&b);
    QCOMPARE(grid.row(), 1);
    QCOMPARE(grid.column(), 0);
    QCOMPARE(grid.firstWidth(), a.sizeHint().width());
}

QTEST_MAIN(tst_KpFunProduct)
// The canvas frame is drawn around the sheet as it is now: a smaller "Size" leaves no white
// band between the sheet and the frame.
void tst_KpFunProduct::decorationFollowsTheSheet()
{
    // The demo canvas frame: its layout rectangle has a fixed width, so the sheet's height
    // follows "Size".
    myEnv->host.standardFiles["6001-inlet"] =
        QStringList{myEnv->tree.resources("decoration/6001-inlet")};
    KpFunProduct* product = makeProduct();
    KpFunGScene* scene = product->funScene();
    QVERIFY(scene->decorationMask());
    const QRectF page = scene->sceneRect();
    const QRectF frame = scene->decorationRect();
    QVERIFY(frame.contains(page) && frame != page);
    scene->setPageSize(false, 20);
    scene->endPageSizeChange();
    const QRectF smaller = scene->sceneRect();
    QVERIFY(smaller.width() < page.width() - 10 || smaller.height() < page.height() - 10);
    const QRectF around = scene->decorationRect();
    // The frame keeps its proportion to the sheet and its place around it.
    QVERIFY(qAbs(around.width() / smaller.width() - frame.width() / page.width()) < 1e-6);
    QVERIFY(qAbs(around.height() / smaller.height() - frame.height() / page.height()) < 1e-6);
    // The bands of frame around the sheet scale with it: no empty band opens.
    const double kx = smaller.width() / page.width();
    const double ky = smaller.height() / page.height();
    QVERIFY(qAbs((smaller.left() - around.left()) - kx * (page.left() - frame.left())) < 1e-6);
    QVERIFY(qAbs((around.right() - smaller.right()) - kx * (frame.right() - page.right())) < 1e-6);
    QVERIFY(qAbs((smaller.top() - around.top()) - ky * (page.top() - frame.top())) < 1e-6);
    QVERIFY(qAbs((around.bottom() - smaller.bottom()) - ky * (frame.bottom() - page.bottom())) < 1e-6);
    // Undone, it is where it was.
    product->undoStack()->undo();
    QVERIFY(fuzzyRect(scene->decorationRect(), frame));
}

// At the program's default window size (1024 x 725) the editor's bottom bar gets about 580
// pixels: the demo lab's bar, with its selectors, needs no more.
void tst_KpFunProduct::bottomBarFitsTheDefaultWindow()
{
    auto* fun = qobject_cast<KpFunLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(fun);
    std::unique_ptr<QWidget> bar(KpProductPluginFactory::instance()->createBottomButtons());
    QVERIFY(fun->orientationBox());
    QVERIFY(bar->isAncestorOf(fun->orientationBox()));
    bar->adjustSize();
    QVERIFY2(bar->minimumSizeHint().width() <= 580,
             qPrintable(QString::number(bar->minimumSizeHint().width())));
    // Its buttons on one line there, too (the bar continues on a further line only where it is
    // narrower).
    QVERIFY2(bar->sizeHint().width() <= 580, qPrintable(QString::number(bar->sizeHint().width())));
}

void tst_KpFunProduct::sheetControlsOnlyForFunProducts_data()
{
    QTest::addColumn<QString>("productID");
    QTest::addColumn<bool>("shown");
    QTest::newRow("photo book") << "5001" << false;
    QTest::newRow("canvas") << "6001" << true;
}

// "Size" and "Direction" act on a fun product's sheet: a photo book opened in the same
// editor shows neither.
void tst_KpFunProduct::sheetControlsOnlyForFunProducts()
{
    QFETCH(QString, productID);
    QFETCH(bool, shown);
    myEnv->host.properties["5001"] = {{"main_pluginType", "photobook"}, {"optimalDPI", "300"}};
    auto* fun = qobject_cast<KpFunLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(fun);
    QWidget bar;
    auto* row = new QHBoxLayout(&bar);
    KpProductPluginFactory::instance()->insertOrientationGUI(row, fun);
    KpProductPluginFactory::instance()->insertPageSizeGUI(row, fun);
    QVERIFY(fun->orientationBox() && fun->orientationLabel());
    QVERIFY(fun->pageSizeSlider() && fun->pageSizeLabel());
    fun->loadProduct(productID, QDir(myEnv->tree.newContainer("w")), nullptr);
    QVERIFY(fun->product());
    QCOMPARE(fun->funProduct() != nullptr, shown);
    for (QWidget* control : std::initializer_list<QWidget*>{fun->orientationBox(), fun->orientationLabel(),
                                                   fun->pageSizeSlider(), fun->pageSizeLabel()})
        QCOMPARE(!control->isHidden(), shown);
}

void tst_KpFunProduct::exifOrientationAsInBookBoxes_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("degrees");
    QTest::newRow("1 upright") << 1 << 0;
    QTest::newRow("3 upside down") << 3 << 180;
    QTest::newRow("6 turned right") << 6 << 90;
    QTest::newRow("8 turned left") << 8 << 270;
}

// A phone picture's EXIF orientation turns it the same way on the canvas (its box and as a
// page background) as in a photo book's box.
void tst_KpFunProduct::exifOrientationAsInBookBoxes()
{
    QFETCH(int, orientation);
    QFETCH(int, degrees);
    QTemporaryDir files;
    const QString path = exifPicture(files.path(), orientation);
    QVERIFY(!path.isEmpty());

    KpComplexProduct* book = myProducts->photoBook({{"optimalDPI", "300"}});
    QVERIFY(book);
    KpGIPageGroup* spread = appendPageGroup(
        *book, spreadXml(R"(<frame role="img" x="10" y="10" width="80" height="80" pageIDs="4"/>)"));
    QVERIFY(spread);
    QVERIFY(spread->dropImagesCommand({path}, nullptr, true));
    KpGIImgContent* inBook = imageBoxesOf(spread).first()->imgContent();
    QVERIFY(inBook);
    QCOMPARE(inBook->resourceImg()->orientationInfo(), QString::number(orientation));
    QCOMPARE(turnOf(inBook), degrees);

    KpFunProduct* canvas = makeProduct();
    QVERIFY(canvas);
    KpGIPageGroup* sheet = canvas->pageGroupList().first();
    QVERIFY(sheet->dropImagesCommand({path}, nullptr, true));
    KpGIImgContent* onCanvas = imageBoxesOf(sheet).first()->imgContent();
    QVERIFY(onCanvas);
    QCOMPARE(turnOf(onCanvas), degrees);

    // The picture as the canvas page's background.
    KpGIImgContent* background =
        KpGIImgContent::createNewImg(path, canvas->containerDir(), nullptr);
    QVERIFY(background);
    const QList<KpPage*> pages = sheet->kpgscene()->pageList();
    canvas->undoStack()->push(new KpComChangeBackgrounds(sheet, background, pages));
    QVERIFY(background->parentItem());
    QCOMPARE(turnOf(background), degrees);
    // Turned, the picture still covers the whole page.
    auto* box = static_cast<KpGIImg*>(KpGIFrame::toKpGIFrame(background->parentItem()));
    QVERIFY(box);
    const QRectF covered = background->mapToParent(background->boundingRect()).boundingRect();
    QVERIFY(covered.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(box->visibleImageContentBoundingRect()));
}

#include "tst_KpFunProduct.moc"
