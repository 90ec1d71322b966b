// The calendar sheet on a desktop with enlarged fonts (144 dots per inch): the calendar is laid
// out on the template's picture and fits its area as it does at the usual resolution.

#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "CartViewSupport.h"
#include "KpConfig.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunDisplay.h"
#include "KpPhotoFunTemplate.h"
#include "KpTestSupport.h"

using namespace CartView;

namespace {

// Rows of the area that hold text (dark pixels) in the composed picture.
QList<int> inkedRows(const QImage& product, const QRect& area)
{
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(product.pixel(x, y)) < 110) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

} // namespace

class TestPhotoFunLargeFonts : public QObject
{
    Q_OBJECT

public:
    // The virtual screen of the test reports 144 dots per inch, as a desktop at 150 % text size.
    static void initMain()
    {
        KpTestSupport::useOffscreenScreen(1600, 1000, 144);
        // The fonts grow, not the device pixel ratio: the screen's logical resolution is 144.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    }

private slots:
    void initTestCase();
    void calendarFitsItsArea_data();
    void calendarFitsItsArea();
};

void TestPhotoFunLargeFonts::initTestCase()
{
    QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), 144);
    initEnvironment();
    mainWindow();
}

void TestPhotoFunLargeFonts::calendarFitsItsArea_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("weeks");
    // March 2026 begins on a Sunday: six week rows, the tallest calendar of the year.
    QTest::newRow("March 2026") << 3 << 6;
    QTest::newRow("February 2026") << 2 << 4;
}

// The shipped calendar sheet's area (680 x 380 pixels) with the sheet's largest font, 16 pt:
// the saved picture shows the whole calendar with a free band above and below it.
void TestPhotoFunLargeFonts::calendarFitsItsArea()
{
    QFETCH(int, month);
    QFETCH(int, weeks);
    Q_UNUSED(weeks);
    useConfig(QStringLiteral("<photofun><calendarfont font=\"DejaVu Sans\" size=\"16\"/></photofun>"));
    KpConfig* settings = KpConfig::instance();
    QDir(settings->photoFunDirectory()).removeRecursively();
    for (const QString& folder : {settings->photoFunCategoriesDirectory(), settings->photoFunTemplatesDirectory(),
                                  settings->photoFunThumbnailsDirectory()})
        QVERIFY(QDir().mkpath(folder));
    KpPhotoFunTemplate::clearList();
    QVERIFY(KpTestSupport::writeJpeg(settings->photoFunTemplatesDirectory() + QStringLiteral("/sheet.jpg"),
                                     QSize(700, 900), QColor(250, 250, 250), 100));
    QVERIFY(KpTestSupport::writeJpeg(settings->photoFunThumbnailsDirectory() + QStringLiteral("/sheet.jpg"),
                                     QSize(20, 26), QColor(200, 200, 250)));
    QVERIFY(KpTestSupport::writeFile(settings->photoFunCategoriesDirectory() + QStringLiteral("/sheet.xml"),
                                     R"(<photofun package="Sheet">
 <template name="Month" category="Calendar" filename="sheet.jpg" orientation="portrait">
  <font maxsize="16"/>
  <imagearea top="10" bottom="490" left="10" right="690"/>
  <calendararea top="500" bottom="880" left="10" right="690"/>
 </template>
</photofun>)"));

    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 100, 50));
    KpImagePtr picture = cart->image(0);
    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(350, 450);
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> sheets(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Calendar"), KpPhotoFunTemplate::calendar));
    QCOMPARE(sheets->size(), 1);
    auto* item = new KpPhotoFunIconViewItem(view.get(), sheets->first());
    display.changeTemplate(item);
    display.changePicture(picture);
    display.changeCalendar(month, 2026);

    QImage* product = display.createFinalProduct();
    QVERIFY(product);
    const QRect area(10, 500, 680, 380);
    const QList<int> rows = inkedRows(*product, area);
    QVERIFY(!rows.isEmpty());
    const int above = rows.first() - area.top();
    const int below = area.bottom() - rows.last();
    const QString label = QStringLiteral("text from row %1 to %2 of the area")
                              .arg(rows.first() - area.top())
                              .arg(rows.last() - area.top());
    // Nothing cut at either edge: a band of at least 10 pixels stays free on both sides.
    QVERIFY2(above >= 10 && below >= 10, qPrintable(label));
}

QTEST_MAIN(TestPhotoFunLargeFonts)
#include "tst_photofunlargefonts.moc"
