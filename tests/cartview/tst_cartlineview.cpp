// The cart line view: line geometry and hit areas, the crop frame, which areas are active for
// which product, tool tips, and what drops add to the cart.

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include "CartViewSupport.h"
#include "KpCPRContainer.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpImageIconView.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewDelegate.h"
#include "KpOrderWidget.h"
#include "KpOutsideNames.h"
#include "KpProductList.h"

using namespace CartView;

namespace {

// The lines of the tests: a print with two ratios, a poster, a product-editor product, and a
// 10x15 that the last price list no longer offers (only when `vanished` is set).
void fillCart(KpOrder* cart, bool vanished)
{
    // Lines are added in this order so that they land on rows 0 to 3, the numbering rowOf() relies
    // on. A failing QVERIFY marks the test as failed but leaves only this helper; the calling test
    // still runs on.
    QVERIFY(addLine(cart, QStringLiteral("101")));
    QVERIFY(addLine(cart, QStringLiteral("201")));
    QVERIFY(addLine(cart, QStringLiteral("501")));
    QVERIFY(addLine(cart, QStringLiteral("102")));
    if (vanished) {
        // The line for 102 must already be in the cart when the catalogue changes. Renaming the
        // product's ID in the price list, rather than cutting out its entry, keeps the XML well
        // formed while 102 can no longer be found there.
        QString xml = fixtureText(QStringLiteral("productlist.xml"));
        xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
        replaceCatalogueKeepingOldProducts(xml);
    }
}

// Turns a product label from the data tables into its row in the cart made by fillCart().
// "vanished" stands for 102 on row 3, so it is only meaningful if fillCart() was called with
// `vanished` set. An unknown label gives -1 and with it an invalid index.
int rowOf(const QString& product)
{
    static const QStringList rows{"101", "201", "501", "vanished"};
    return rows.indexOf(product);
}

// One sample point per area, relative to the top left of a single line that is 70 pixels high. The
// keys double as area names: hitAreas() compares them with its own table, so a key renamed here
// must be renamed there and in the lists of active areas. The last three points lie in gaps and
// belong to no area.
QMap<QString, QPoint> areaPoints()
{
    return {{"thumbnail", {10, 10}},  {"quality", {75, 30}},     {"edit", {90, 6}},
            {"crop", {90, 26}},       {"fun", {90, 46}},         {"trashcan", {121, 6}},
            {"copy", {121, 26}},      {"amount", {160, 10}},     {"name", {250, 10}},
            {"aspect", {250, 50}},    {"properties", {351, 27}}, {"info", {366, 6}},
            {"between", {140, 60}},   {"after thumbnail", {66, 10}}, {"below amount", {180, 40}}};
}

} // namespace

// Qt Test runs each private slot as a test, except the ones with special names: a slot ending in
// _data fills the table for its namesake, which then runs once per row. Tests may change the
// configuration and the catalogue freely, because cleanup() puts both back.
class TestCartLineView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    // Runs after each test and after each data row, also when a check failed. Without it, a
    // catalogue lacking 102 or a changed price would leak into the next row and make results
    // depend on the order of the tests.
    void cleanup()
    {
        useConfig();
        useCatalogue();
    }

    void sizeOfALine();
    void hitAreas_data();
    void hitAreas();
    void cropFrame_data();
    void cropFrame();
    void activeAreasByProduct_data();
    void activeAreasByProduct();
    void hiddenAspectRatioBoxIsNotActive();
    void toolTips_data();
    void toolTips();
    void thumbnailToolTipNamesTheFileAsItStands_data();
    void thumbnailToolTipNamesTheFileAsItStands();
    void linesOfVanishedProductsArePainted();
    void damagedProductHasAMarkOfItsOwn();
    void unitPriceAndTotalArePainted_data();
    void unitPriceAndTotalArePainted();
    void dropOfFilesAndFolders();
    void albumDragsNameStorePictures_data();
    void albumDragsNameStorePictures();
    void dropOfAlbumPictures();
};

void TestCartLineView::sizeOfALine()
{
    Panel panel;
    KpOrderListViewDelegate* delegate = panel.view->orderDelegate();
    // Both overloads must agree, and the height of 70 must match what the delegate reports. Other
    // tests compute positions as row x 70, so a new line height has to be carried through this
    // file.
    QCOMPARE(delegate->sizeHint(), QSize(300, 70));
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(300, 70));
    QCOMPARE(delegate->height(), 70);
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    // The view lays out its lines some time after rows are inserted, so the position is polled
    // until it is right or the time runs out. A top of 70 for row 1 means the lines follow each
    // other without a gap.
    QTRY_COMPARE(panel.view->visualRect(panel.cart->index(1, 0)).top(), 70);
    QCOMPARE(panel.view->visualRect(panel.cart->index(1, 0)).height(), 70);
}

void TestCartLineView::hitAreas_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("area");
    // The map needs a name of its own: cbegin() and cend() must come from the same object, and
    // each call of areaPoints() builds a new one.
    const QMap<QString, QPoint> points = areaPoints();
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value() << it.key();
}

void TestCartLineView::hitAreas()
{
    QFETCH(QPoint, point);
    QFETCH(QString, area);
    KpOrderListView view;
    KpOrderListViewDelegate* d = view.orderDelegate();
    // All twelve hit tests are asked about the same point, so overlapping areas show up as well as
    // missed ones. These are pure geometry checks: no cart line or product is involved, unlike
    // checkHit(), which also weighs what the product allows.
    const QMap<QString, bool> hits{
        {"thumbnail", d->checkHitThumbnail(point)},   {"quality", d->checkHitQuality(point)},
        {"edit", d->checkHitEditImage(point)},         {"crop", d->checkHitCropImage(point)},
        {"fun", d->checkHitFun(point)},                {"trashcan", d->checkHitTrashcan(point)},
        {"copy", d->checkHitCopyImage(point)},         {"amount", d->checkHitAmount(point)},
        {"name", d->checkHitProductName(point)},       {"aspect", d->checkHitAspectRatio(point)},
        {"properties", d->checkHitEditProductProperties(point)}, {"info", d->checkHitProductInfo(point)}};
    // Exactly the area named by the row may answer true. For the gap points "between", "after
    // thumbnail" and "below amount" no key matches, so every hit test has to answer false.
    for (auto it = hits.cbegin(); it != hits.cend(); ++it)
        QVERIFY2(it.value() == (it.key() == area), qPrintable(it.key()));
}

void TestCartLineView::cropFrame_data()
{
    QTest::addColumn<int>("tw");
    QTest::addColumn<int>("th");
    QTest::addColumn<int>("tf");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QRect>("frame");

    // The thumbnail is shown within 64 x 48, here at a scale of 0.4. A 300 x 200 picture fills the
    // width of a 160 x 120 thumbnail and is about 107 high, leaving some 6.7 above and below.
    // Scaled by 0.4 that is an offset of about 2.7 and a height of about 42.7, expected as 3 and
    // 42.
    QTest::newRow("landscape, whole") << 160 << 120 << 0 << QSize(300, 200) << QRect(0, 0, 300, 200) << QRect(0, 3, 64, 42);
    // The portrait case fills the height instead: 200 x 300 becomes 80 x 120 with 40 free on
    // either side, and at 0.4 that gives x = 16, width 32 and height 48.
    QTest::newRow("portrait, whole") << 160 << 120 << 0 << QSize(200, 300) << QRect(0, 0, 200, 300) << QRect(16, 0, 32, 48);
    QTest::newRow("landscape, part, framed") << 160 << 120 << 10 << QSize(300, 200) << QRect(30, 20, 151, 100)
                                             << QRect(9, 9, 28, 18);
    // From here on the sizes allow no sensible scale, such as a zero that would end up as a
    // divisor. The expected answer is a null rectangle.
    QTest::newRow("no picture size") << 160 << 120 << 0 << QSize(0, 0) << QRect(0, 0, 10, 10) << QRect();
    QTest::newRow("no picture height") << 160 << 120 << 0 << QSize(300, 0) << QRect(0, 0, 10, 10) << QRect();
    QTest::newRow("no thumbnail width") << 0 << 120 << 0 << QSize(300, 200) << QRect(0, 0, 10, 10) << QRect();
    QTest::newRow("negative frame") << 160 << 120 << -80 << QSize(300, 200) << QRect(0, 0, 10, 10) << QRect();
}

void TestCartLineView::cropFrame()
{
    QFETCH(int, tw);
    QFETCH(int, th);
    QFETCH(int, tf);
    QFETCH(QSize, picture);
    QFETCH(QRect, crop);
    QFETCH(QRect, frame);
    // cropFrame() is static and takes plain numbers, so the arithmetic is tested without a view, a
    // cart or a picture file.
    QCOMPARE(KpOrderListViewDelegate::cropFrame(tw, th, tf, picture.width(), picture.height(), crop), frame);
}

void TestCartLineView::activeAreasByProduct_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("active");

    // Editing is on, the fun button off (the configuration's defaults).
    const QStringList printActive{"copy", "edit", "crop", "trashcan", "name", "properties", "aspect", "info", "amount"};
    // One row per sample point, not just per active area, so that an area becoming active by
    // mistake is noticed too. The thumbnail and the quality column are absent from all three
    // lists: checkHit() is expected to answer false there. keys() returns a list of its own, so
    // the loop does not depend on the temporary map.
    for (const QString& area : areaPoints().keys())
        QTest::newRow(qPrintable("print " + area)) << "101" << area << printActive.contains(area);
    // A product-editor product: no product box, ratio or crop.
    const QStringList pluginActive{"copy", "edit", "trashcan", "properties", "info", "amount"};
    for (const QString& area : areaPoints().keys())
        QTest::newRow(qPrintable("editor product " + area)) << "501" << area << pluginActive.contains(area);
    // A product the catalogue no longer has: only remove and information.
    const QStringList vanishedActive{"trashcan", "info"};
    for (const QString& area : areaPoints().keys())
        QTest::newRow(qPrintable("vanished " + area)) << "vanished" << area << vanishedActive.contains(area);
}

void TestCartLineView::activeAreasByProduct()
{
    QFETCH(QString, product);
    QFETCH(QString, area);
    QFETCH(bool, active);

    Panel panel(QString(), false);
    // The catalogue is changed only for the rows about the vanished product; the other rows run
    // with 102 still on offer.
    fillCart(panel.cart, product == QLatin1String("vanished"));
    const int row = rowOf(product);
    const QModelIndex index = panel.cart->index(row, 0);
    KpOrderListViewDelegate* d = panel.view->orderDelegate();

    const QPoint inLine = areaPoints().value(area);
    // Content coordinates: the line's top is row x 70; any scroll offset is recorded.
    const QPoint content(inLine.x(), inLine.y() + row * 70);
    // The offset of 35 is half a line, so if it were added to or taken from the point, many of the
    // hits would miss their area. It must be stored as given whether or not the area is active,
    // and a point on the thumbnail must not set the thumbnail flag either.
    QCOMPARE(d->checkHit(content, index, 35), active);
    QCOMPARE(d->lastScrollOffset(), 35);
    QVERIFY(!d->lastHitWasThumbnail());
}

void TestCartLineView::hiddenAspectRatioBoxIsNotActive()
{
    // Both values are tried so that the test shows the setting makes the difference. The panel is
    // rebuilt in each round because the setting is handed to its constructor. Row 0 is used, where
    // line and content coordinates are the same.
    for (const char* hide : {"always", "never"}) {
        Panel panel(QStringLiteral("<hideaspectbox>%1</hideaspectbox>").arg(QLatin1String(hide)), false);
        fillCart(panel.cart, false);
        const bool active = panel.view->orderDelegate()->checkHit(areaPoints().value("aspect"), panel.cart->index(0, 0), 0);
        QCOMPARE(active, qstrcmp(hide, "never") == 0);
    }
}

void TestCartLineView::toolTips_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("text");

    QTest::newRow("copy") << "101" << "copy" << "Duplicate";
    QTest::newRow("edit") << "101" << "edit" << "Edit";
    QTest::newRow("crop") << "101" << "crop" << "Crop";
    QTest::newRow("remove") << "101" << "trashcan" << "Remove";
    QTest::newRow("properties") << "101" << "properties" << "Change product properties";
    QTest::newRow("information") << "101" << "info" << "Product information";
    // An area that is switched off gives an empty text, as does a point between the areas.
    QTest::newRow("fun off") << "101" << "fun" << "";
    QTest::newRow("nothing") << "101" << "between" << "";
    // The name area of a vanished product is not active, yet it has a tool tip: it tells the
    // customer why the line has to go. The copy area gives no text, in step with the areas that
    // stay active for such a line.
    QTest::newRow("vanished name") << "vanished" << "name"
                                   << "This product is no longer offered. Please remove the item before ordering.";
    QTest::newRow("vanished remove") << "vanished" << "trashcan" << "Remove";
    QTest::newRow("vanished copy") << "vanished" << "copy" << "";
}

void TestCartLineView::toolTips()
{
    QFETCH(QString, product);
    QFETCH(QString, area);
    QFETCH(QString, text);
    Panel panel(QString(), false);
    fillCart(panel.cart, product == QLatin1String("vanished"));
    const QModelIndex index = panel.cart->index(rowOf(product), 0);
    // The point is passed without adding row x 70, even for the vanished line in row 3, since the
    // tool tip is looked up relative to the line.
    QCOMPARE(panel.view->orderDelegate()->toolTipText(areaPoints().value(area), index), text);
}

void TestCartLineView::thumbnailToolTipNamesTheFileAsItStands_data()
{
    QTest::addColumn<QString>("name");
    // Each entry pairs a row label with a file name that lacks its extension, hence the ".jpg"
    // added here.
    for (const auto& name : KpTestSupport::boxFileNames())
        QTest::newRow(qPrintable(name.first)) << name.second + QStringLiteral(".jpg");
}

// The thumbnail's tool tip names the picture's file as it stands, whatever its name holds.
void TestCartLineView::thumbnailToolTipNamesTheFileAsItStands()
{
    QFETCH(QString, name);
    Panel panel(QString(), false);
    const QFileInfo info(picturePath(name, 300, 200));
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("101"), 1,
                                   KpImage::newImage(info.absolutePath(), info.fileName())));
    // The tool tip is not compared raw but as shownAutoText() renders it, so the check is about
    // what the user gets to read. A name holding characters with a meaning in markup must still
    // come out unchanged.
    const QString shown = KpTestSupport::shownAutoText(
        panel.view->orderDelegate()->toolTipText(areaPoints().value("thumbnail"), panel.cart->index(0, 0)));
    // The expected path is the canonical one, with symbolic links resolved and native separators,
    // so the test also holds where the scratch folder is reached through a link.
    QCOMPARE(shown, QDir::toNativeSeparators(info.canonicalFilePath()));
}

void TestCartLineView::linesOfVanishedProductsArePainted()
{
    Panel panel;
    fillCart(panel.cart, true);
    KpOrderListViewDelegate* d = panel.view->orderDelegate();
    const QModelIndex print = panel.cart->index(0, 0);
    const QModelIndex vanished = panel.cart->index(3, 0);

    // Thumbnail: the picture's source path; quality column: the print's quality level.
    QCOMPARE(d->toolTipText(areaPoints().value("thumbnail"), print),
             QDir::toNativeSeparators(print.data(KpOrderItem::OriginalPathRole).toString()));
    QCOMPARE(d->toolTipText(areaPoints().value("quality"), print),
             d->toolTipQuality(print.data(KpOrderItem::QualityRole).toInt()));

    // Every line, the vanished one included, paints (also selected) without failing.
    panel.view->selectAll();
    QImage image(400, 70, QImage::Format_ARGB32);
    // Painting goes straight to the delegate with a hand-made option, which makes sure that all
    // rows are really painted whatever the size of the view. The grab() below then covers the path
    // through the view itself.
    for (int row = 0; row < panel.cart->rowCount(); ++row) {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(panel.view);
        option.rect = QRect(0, 0, 400, 70);
        option.state |= QStyle::State_Selected;
        d->paint(&painter, option, panel.cart->index(row, 0));
    }
    QVERIFY(!panel.view->grab().isNull());
    // The line keeps its product ID although the catalogue has no such product any more.
    QVERIFY(!vanished.data(KpOrderItem::ProductIDRole).toString().isEmpty());
}

// A product the editor found damaged cannot be ordered; its mark in the quality column is not
// the warning of an unfinished product, whatever else the product lacks, and its tool tip
// names the damage.
void TestCartLineView::damagedProductHasAMarkOfItsOwn()
{
    Panel panel(QString(), false);
    const QString damage = QStringLiteral("Pictures of its layout are missing.");
    struct Line { const char* name; bool unfinished; bool damaged; };
    // The order matters: the checks below address the lines by position, 0 for sound, 1 for
    // unfinished, 2 for damaged and 3 for both.
    const QList<Line> lines{ { "sound", false, false }, { "unfinished", true, false },
                             { "damaged", false, true }, { "damaged and unfinished", true, true } };
    QList<KpCPRContainer> containers;
    for (const Line& kind : lines) {
        QVERIFY(KpTestSupport::addBookLine(panel.cart, containers));
        const QString folder = containers.last().path();
        // A fresh container is unfinished ("warnings.txt" holds the incomplete text).
        if (!kind.unfinished)
            QVERIFY(QFile::resize(folder + QStringLiteral("/warnings.txt"), 0));
        // Damage is recorded in a file of its own, independent of warnings.txt, which is what
        // makes the fourth combination possible. The line break at the end must not show up in the
        // text that damage() returns.
        if (kind.damaged)
            QVERIFY(KpTestSupport::writeFile(folder + QStringLiteral("/warnings_serious.txt"),
                                             damage.toUtf8() + '\n'));
    }
    // A failed check returns from the test at once, so the containers are removed by a guard
    // instead of by a last statement. The guard holds a reference to the list and is declared
    // after it, which means it runs while the list still exists.
    auto removeContainers = qScopeGuard([&containers] {
        for (KpCPRContainer& container : containers)
            container.remove();
    });

    // The quality column of each line, painted on white.
    KpOrderListViewDelegate* d = panel.view->orderDelegate();
    QList<QImage> marks;
    for (int row = 0; row < lines.size(); ++row) {
        QImage image(QSize(400, 70), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read below.
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(panel.view);
            option.rect = QRect(0, 0, 400, 70);
            d->paint(&painter, option, panel.cart->index(row, 0));
        }
        // Only the strip from x = 72 to 87 is kept, which contains the quality sample point at x =
        // 75. Other parts of the lines may differ without affecting the comparison.
        marks << image.copy(QRect(72, 0, 16, 70));
    }
    QVERIFY2(marks.at(2) != marks.at(1), "the damaged product has the unfinished product's mark");
    QCOMPARE(marks.at(3), marks.at(2));

    const QPoint quality = areaPoints().value("quality");
    const QString damaged = QStringLiteral("This product is damaged and cannot be ordered: %1").arg(damage);
    QVERIFY(d->toolTipText(quality, panel.cart->index(0, 0)) != damaged);
    QCOMPARE(d->toolTipText(quality, panel.cart->index(1, 0)), d->toolTipCompletness());
    QCOMPARE(d->toolTipText(quality, panel.cart->index(2, 0)), damaged);
    QCOMPARE(d->toolTipText(quality, panel.cart->index(3, 0)), damaged);
    for (int row = 0; row < lines.size(); ++row)
        QCOMPARE(panel.cart->orderItems().at(row)->damage(),
                 lines.at(row).damaged ? QStringList{ damage } : QStringList());
}

void TestCartLineView::unitPriceAndTotalArePainted_data()
{
    QTest::addColumn<QString>("amount");
    QTest::newRow("positive") << "30";
    QTest::newRow("free") << "0";
    QTest::newRow("negative (a credit)") << "-30";
}

// Unit price and line total are painted whenever prices are shown, whatever their sign.
void TestCartLineView::unitPriceAndTotalArePainted()
{
    QFETCH(QString, amount);
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    // Both amounts are replaced together, since arg() fills each %1 with the same value. The
    // catalogue has to be in place before the line is added below.
    xml.replace(QStringLiteral("<amount>30</amount><genuineAmount>30</genuineAmount>"),
                QStringLiteral("<amount>%1</amount><genuineAmount>%1</genuineAmount>").arg(amount));
    useCatalogue(xml);
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    // Guards the setup: if the fixture's wording changed and the replacement found nothing, the
    // rows for 0 and -30 would stop here instead of testing the wrong price.
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::PriceRole).toInt(), amount.toInt());

    const QSize line(700, 70);
    QImage image(line, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(panel.view);
        option.rect = QRect(QPoint(0, 0), line);
        // Black text on the white image keeps the ink visible whatever colours the platform's
        // palette has.
        option.palette.setColor(QPalette::Text, Qt::black);
        panel.view->orderDelegate()->paint(&painter, option, panel.cart->index(0, 0));
    }
    // Tells whether anything was painted in the rectangle, by looking for a pixel that differs
    // from its top left corner. That works because the image starts out in one colour. An empty
    // rectangle has no pixels to visit and counts as not painted.
    auto inked = [&image](const QRect& rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixel(x, y) != image.pixel(rect.topLeft()))
                    return true;
        return false;
    };
    // The factory decides where the prices stand, so the test follows a changed layout. Clipping
    // to the image keeps pixel() within its valid range.
    QVERIFY(inked(myFactory->singlePriceRect(line).intersected(image.rect())));
    QVERIFY(inked(myFactory->priceAmountRect(line).intersected(image.rect())));
}

void TestCartLineView::dropOfFilesAndFolders()
{
    const QString folder = scratchPath(QStringLiteral("dropped-folder"));
    QDir().mkpath(folder + QStringLiteral("/inner"));
    for (const char* name : {"a.jpg", "b.jpg"})
        QFile::copy(picturePath(QStringLiteral("folder-") + QLatin1String(name)), folder + QLatin1Char('/') + QLatin1String(name));
    QFile::copy(picturePath(QStringLiteral("inner.jpg")), folder + QStringLiteral("/inner/c.jpg"));
    const QString one = picturePath(QStringLiteral("drop-one.jpg"));
    const QString two = picturePath(QStringLiteral("drop-two.jpg"));

    QMimeData files;
    // Mixes the cases: as soon as files are among the URLs, the folder between them is passed
    // over, and the web address is left out because it names no local file. The order of the
    // remaining files is kept.
    files.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(folder), QUrl::fromLocalFile(two),
                   QUrl(QStringLiteral("https://example.org/x.jpg"))});
    QCOMPARE(KpOrderListView::filesOfDrop(&files), (QStringList{one, two}));

    QMimeData onlyFolder;
    onlyFolder.setUrls({QUrl::fromLocalFile(folder)});
    // A folder dropped on its own is replaced by the pictures directly inside it; inner/c.jpg must
    // not appear. The list is sorted first because the order of a folder listing is not part of
    // what is tested.
    QStringList inside = KpOrderListView::filesOfDrop(&onlyFolder);
    inside.sort();
    QCOMPARE(inside, (QStringList{folder + QStringLiteral("/a.jpg"), folder + QStringLiteral("/b.jpg")}));

    // Dropped on the view, the files become lines.
    Panel panel;
    QVERIFY(panel.view->addDrop(&files, nullptr));
    QCOMPARE(panel.cart->rowCount(), 2);
    QCOMPARE(panel.cart->image(0)->getOriginalFileSystemFullpath(), one);

    // Without URLs nothing happens.
    QMimeData text;
    // The text looks like a store name on purpose: plain text must not be taken for an album drag.
    // addDrop() answers false and the two lines remain.
    text.setText(QStringLiteral("00000001.jpg"));
    QVERIFY(!panel.view->addDrop(&text, nullptr));
    QCOMPARE(panel.cart->rowCount(), 2);
}

void TestCartLineView::albumDragsNameStorePictures_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<bool>("fromAlbum");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("album") << QByteArray("00000001.jpg 00000002.JPG") << true
                           << QStringList{"00000001.jpg", "00000002.JPG"};
    // Names are separated by blanks; a double or trailing blank must not produce an empty name.
    QTest::newRow("double and trailing blanks") << QByteArray("00000001.jpg  00000002.jpg ") << true
                                                << QStringList{"00000001.jpg", "00000002.jpg"};
    // One unacceptable name discards the whole drag, even though the first name would pass by
    // itself.
    QTest::newRow("path in the names") << QByteArray("00000001.jpg ../../etc/passwd") << true << QStringList();
    QTest::newRow("not a store name") << QByteArray("holiday.jpg") << true << QStringList();
    QTest::newRow("other program") << QByteArray("00000001.jpg") << false << QStringList();
}

void TestCartLineView::albumDragsNameStorePictures()
{
    QFETCH(QByteArray, names);
    QFETCH(bool, fromAlbum);
    QFETCH(QStringList, expected);
    QMimeData data;
    data.setData(QStringLiteral("KpImageDrag"), names);
    data.setUrls({QUrl::fromLocalFile(picturePath(QStringLiteral("album-drag.jpg")))});
    KpImageIconView album;
    QObject other;
    // The data is the same kind in every row and also carries a URL; what varies is the source
    // object. Store names count only if the drag started in a KpImageIconView, because any program
    // can offer data under the same format name.
    QCOMPARE(KpOrderListView::storeNamesOfDrag(&data, fromAlbum ? static_cast<QObject*>(&album) : &other), expected);
}

void TestCartLineView::dropOfAlbumPictures()
{
    const QFileInfo file(picturePath(QStringLiteral("album-picture.jpg")));
    KpImagePtr stored = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(stored);
    QMimeData data;
    // The drag offers both descriptions of the picture, its store name and its file address, so
    // the drop's source alone decides which of them is used.
    data.setData(QStringLiteral("KpImageDrag"), stored->getInternalName().toUtf8());
    data.setUrls({QUrl::fromLocalFile(file.absoluteFilePath())});

    // From the album view: the store picture itself becomes the line.
    {
        Panel panel;
        KpImageIconView album;
        QVERIFY(panel.view->addDrop(&data, &album));
        QCOMPARE(panel.cart->rowCount(), 1);
        QVERIFY(panel.cart->image(0));
        QCOMPARE(panel.cart->image(0)->getInternalName(), stored->getInternalName());
    }
    // The same data from elsewhere goes by its file address: the file is brought in anew.
    {
        // A new panel gives an empty cart, so the single line counted here can only come from this
        // second drop.
        Panel panel;
        QObject otherProgram;
        QVERIFY(panel.view->addDrop(&data, &otherProgram));
        QCOMPARE(panel.cart->rowCount(), 1);
        QVERIFY(panel.cart->image(0));
        QCOMPARE(panel.cart->image(0)->getOriginalFileSystemFullpath(), file.absoluteFilePath());
    }
}

// The main function creates the application object that the widgets need and then runs the slots.
// The moc file is included after it because a Q_OBJECT class declared in a source file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestCartLineView)
#include "tst_cartlineview.moc"
