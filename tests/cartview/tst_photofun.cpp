// The photo-fun editor: template packages, areas turned with the template, the calendar and
// free-text rich texts, the composer, the small dialogs and the fun dialog on a cart line.

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QTest>
#include <QTextBlock>
#include <QTextTable>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "CartViewSupport.h"
#include "KpAlbumFiles.h"
#include "KpCanvas.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpExif.h"
#include "KpImage.h"
#include "KpImageEditorFactory.h"
#include "KpImageSettings.h"
#include "KpImageManipulator.h"
#include "KpMainWindow.h"
#include "KpOrderListViewItem.h"
#include "KpOrderListView.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunDisplay.h"
#include "KpPhotoFunFactory.h"
#include "KpPhotoFunTemplate.h"
#include "KpTR.h"
#include "KpPixelChecks.h"

using namespace CartView;

namespace {

QString categories() { return KpConfig::instance()->photoFunCategoriesDirectory(); }

void writeTemplatePictures(const QString& file, const QSize& size, bool thumbnail = true)
{
    QVERIFY(KpTestSupport::writeJpeg(KpConfig::instance()->photoFunTemplatesDirectory() + QLatin1Char('/') + file,
                                     size, QColor(250, 250, 250), 100));
    if (thumbnail)
        QVERIFY(KpTestSupport::writeJpeg(KpConfig::instance()->photoFunThumbnailsDirectory() + QLatin1Char('/') + file,
                                         QSize(20, 12), QColor(200, 200, 250)));
}

void writePackage(const QString& file, const QString& xml)
{
    QVERIFY(KpTestSupport::writeFile(categories() + QLatin1Char('/') + file, xml.toUtf8()));
}

void clearPhotoFunFolder()
{
    QDir(KpConfig::instance()->photoFunDirectory()).removeRecursively();
    for (const QString& folder : {categories(), KpConfig::instance()->photoFunTemplatesDirectory(),
                                  KpConfig::instance()->photoFunThumbnailsDirectory()})
        QDir().mkpath(folder);
    KpPhotoFunTemplate::clearList();
}

// The demo set of the tests: a frame, two greeting cards of two categories and a calendar.
void writeDemoSet()
{
    clearPhotoFunFolder();
    writeTemplatePictures(QStringLiteral("frame.jpg"), QSize(100, 60));
    writeTemplatePictures(QStringLiteral("card.jpg"), QSize(100, 60));
    writeTemplatePictures(QStringLiteral("calendar.jpg"), QSize(60, 100));
    writePackage(QStringLiteral("demo.xml"), QStringLiteral(R"(<photofun package="Demo">
 <template name="Frame" category="Frames" filename="frame.jpg" orientation="landscape">
  <imagearea top="10" bottom="50" left="10" right="60"/>
 </template>
 <template name="Birthday" category="Birthday" filename="card.jpg">
  <font maxsize="20"/>
  <imagearea top="5" bottom="55" left="5" right="50"/>
  <freetextarea top="5" bottom="55" left="55" right="95"/>
 </template>
 <template name="Easter" category="Easter" filename="card.jpg">
  <freetextarea top="5" bottom="55" left="55" right="95"/>
 </template>
 <template name="Month" category="Calendar" filename="calendar.jpg" orientation="portrait">
  <imagearea top="0" bottom="50" left="0" right="60"/>
  <calendararea top="55" bottom="100" left="0" right="60"/>
 </template>
</photofun>)"));
}

QImage solid(int w, int h, QColor c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

QStringList cellsOf(const QString& html)
{
    QStringList cells;
    int at = html.indexOf(QLatin1String("</tr>")); // after the title row
    at = html.indexOf(QLatin1String("</tr>"), at + 1); // after the headings
    const QString weeks = html.mid(at);
    int from = 0;
    while ((from = weeks.indexOf(QLatin1String("<td"), from)) >= 0) {
        const int end = weeks.indexOf(QLatin1String("</td>"), from);
        cells << weeks.mid(from, end - from + 5);
        from = end;
    }
    return cells;
}

// Dark pixels (text) inside a rectangle of a grabbed widget.
int darkPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 110)
                ++n;
    return n;
}

// Pixels close to the colour inside a rectangle of a grabbed widget.
int pixelsOf(const QImage& shot, const QRect& area, QColor colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qAbs(qRed(p) - colour.red()) < 40 && qAbs(qGreen(p) - colour.green()) < 40
                && qAbs(qBlue(p) - colour.blue()) < 40)
                ++n;
        }
    return n;
}

// A 40 x 20 JPEG, left half red and right half blue, whose EXIF data carries the orientation.
QString turnedPicture(const QString& name, int orientation)
{
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 95))
        return QString();
    // "Exif", an Intel-ordered TIFF header and one directory with the orientation (0x0112,
    // SHORT, one value).
    QByteArray exif("Exif\0\0II\x2a\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif.append(char(orientation)).append(QByteArray(3, '\0')).append(QByteArray(4, '\0'));
    QByteArray segment("\xff\xe1", 2);
    const int length = int(exif.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(exif);
    jpeg.insert(2, segment);
    const QString path = scratchPath(QStringLiteral("pictures/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return KpTestSupport::writeFile(path, jpeg) ? path : QString();
}

// How a turned photo is seen or saved: the image to read, the rectangle in it that shows the
// photo, and the file written (empty when nothing is written as a picture of its own).
struct Seen
{
    QImage image;
    QRect photo;
    QString file;
};
using TurnedView = std::function<Seen(const KpImagePtr& picture)>;

// A picture of the given upright size scaled into a box and centred in the image.
QRect centredIn(const QImage& image, const QSize& upright, const QSize& box)
{
    const QSize inside = upright.scaled(box, Qt::KeepAspectRatio);
    return QRect(QPoint((image.width() - inside.width()) / 2, (image.height() - inside.height()) / 2), inside);
}

Seen storedThumbnail(const KpImagePtr& picture)
{
    Seen seen;
    seen.image = QImage(QDir(KpImageSettings::thumbsDirectory()).absoluteFilePath(picture->getInternalName()));
    seen.photo = centredIn(seen.image, QSize(20, 40), QSize(KpImageSettings::thumbWidth(), KpImageSettings::thumbHeight()));
    return seen;
}

Seen albumPicture(const KpImagePtr& picture)
{
    Seen seen;
    KpAlbumFiles album(QStringList{picture->getFullpath()});
    if (!QTest::qWaitFor([&album] { return album.rowCount() == 1; }, 5000))
        return seen;
    std::unique_ptr<QImage> shown(album.image(0));
    if (shown) {
        seen.image = *shown;
        seen.photo = shown->rect();
    }
    return seen;
}

// The picture editor (its editor widget and canvas) stores the picture, after the steps.
Seen editorSave(const KpImagePtr& picture, const std::function<void(KpCanvas*)>& steps)
{
    Seen seen;
    KpImageEditor editor(nullptr, "turnededitor");
    KpCanvas* canvas = editor.canvas();
    canvas->workOnImage(picture);
    canvas->aboutToShow();
    steps(canvas);
    const KpImagePtr stored = canvas->syncKpImage(true);
    canvas->aboutToHide();
    if (!stored || stored == picture)
        return seen;
    seen.file = stored->getFullpath();
    seen.image = QImage(seen.file);
    seen.photo = seen.image.rect();
    return seen;
}

Seen editorSaveUnchanged(const KpImagePtr& picture)
{
    return editorSave(picture, [](KpCanvas*) {});
}

Seen editorSaveMirrored(const KpImagePtr& picture)
{
    return editorSave(picture, [](KpCanvas* canvas) { canvas->mirror(); });
}

} // namespace

Q_DECLARE_METATYPE(TurnedView)

class TestPhotoFun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void packagesAndTemplates();
    void packageNamesAndReplacement();
    void areasTurnWithThePicture_data();
    void areasTurnWithThePicture();
    void calendarText_data();
    void calendarText();
    void calendarFitsItsArea_data();
    void calendarFitsItsArea();
    void freeTextIsEscaped();
    void composer();
    void fineBoardIsShownAsItsAverage_data();
    void fineBoardIsShownAsItsAverage();
    void emptyTextAreaShowsTheHint();
    void unreadableTemplateOrPictureFallsBack();
    void textDialogTakesFontAndColourOnlyOnOk();
    void textDialogKeepsEveryCharacter_data();
    void textDialogKeepsEveryCharacter();
    void calendarDialogLimitsTheFont();
    void fontDialogOpensAtTheTextsFont_data();
    void fontDialogOpensAtTheTextsFont();
    void funDialogOnACartLine();
    void funButtonSaysANewProductStarts();
    void turnedPhotoIsPlacedUpright_data();
    void turnedPhotoIsPlacedUpright();
    void turnedPhotoIsSeenAndSavedUpright_data();
    void turnedPhotoIsSeenAndSavedUpright();
    void cropFrameFollowsTheTurn_data();
    void cropFrameFollowsTheTurn();
    void saveWithoutAComposedPictureSaysSo();
    void composedPictureThatCannotBeWrittenSaysSo();
};

void TestPhotoFun::initTestCase()
{
    initEnvironment();
    mainWindow();
    KpImageEditorFactory().addDialog();
}

void TestPhotoFun::cleanup()
{
    KpPhotoFunFactory::setChoosers(nullptr, nullptr);
    answerBoxes(QMessageBox::Ok);
}

void TestPhotoFun::packagesAndTemplates()
{
    writeDemoSet();
    writeTemplatePictures(QStringLiteral("nothumb.jpg"), QSize(50, 50), false);
    writePackage(QStringLiteral("more.XML"), QStringLiteral(R"(<p package="More">
 <template name="No thumbnail" category="Frames" filename="nothumb.jpg"/>
 <template name="Hostile" category="Frames" filename="../templates/frame.jpg"/>
 <other name="Ignored" category="Frames" filename="frame.jpg"/>
 <template name="Plain" category="Frames" filename="frame.jpg">
  <imagearea top="10" bottom="110" left="20" right="220"/>
  <calendararea left="3" bottom="9"/>
 </template>
</p>)"));
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();

    KpPhotoFunPackage* more = KpPhotoFunPackage::findPackage(QStringLiteral("More"));
    QVERIFY(more && more->isValid());
    QCOMPARE(more->totalCount(), 3);
    QCOMPARE(more->installedCount(), 1);
    const KpPhotoFunTemplate::Ptr hostile = more->templateList().at(1);
    QVERIFY(!hostile->isValid());
    QVERIFY(hostile->imagePath().isEmpty());

    const KpPhotoFunTemplate::Ptr plain = more->templateList().at(2);
    std::unique_ptr<QImage> large(plain->loadLargeImage());
    QVERIFY(large);
    QCOMPARE(plain->rawOrientation(), int(KpPhotoFunTemplate::landscape));
    std::unique_ptr<QRect> area(plain->pictureArea(KpPhotoFunTemplate::landscape));
    QCOMPARE(*area, QRect(20, 10, 200, 100));
    QCOMPARE(area->bottomRight(), QPoint(219, 109));
    // Missing attributes count as 0; a calendar area makes a calendar.
    std::unique_ptr<QRect> calendar(plain->calendarArea(KpPhotoFunTemplate::landscape));
    QCOMPARE(*calendar, QRect(QPoint(3, 0), QPoint(-1, 8)));
    QVERIFY(plain->isCalendar());

    QStringList texts;
    for (const KpPhotoFunTemplate::Ptr& t : KpPhotoFunTemplate::centralTemplateList())
        texts << t->text();
    texts.sort();
    QCOMPARE(texts, (QStringList{"Birthday", "Easter", "Frame", "Month", "Plain"}));

    std::unique_ptr<QStringList> cards(KpPhotoFunTemplate::getCategories(KpPhotoFunTemplate::greetingCard));
    QCOMPARE(*cards, (QStringList{"Birthday", "Easter"}));
    std::unique_ptr<QStringList> frames(KpPhotoFunTemplate::getCategories(KpPhotoFunTemplate::frame));
    QCOMPARE(*frames, QStringList{"Frames"});
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> calendars(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Calendar"), KpPhotoFunTemplate::calendar));
    QCOMPARE(calendars->size(), 1);
    QCOMPARE(calendars->first()->rawOrientation(), int(KpPhotoFunTemplate::portrait));
    // A template with an area in the picture and a text area is a greeting card.
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> birthday(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Birthday"), KpPhotoFunTemplate::greetingCard));
    QCOMPARE(birthday->size(), 1);
    QCOMPARE(birthday->first()->maxFontSize(), 20);
    // Without the attribute the orientation is open until the picture is read.
    QCOMPARE(birthday->first()->rawOrientation(), int(KpPhotoFunTemplate::undecided));
    QCOMPARE(birthday->first()->getOrientation(), int(KpPhotoFunTemplate::portrait));
    delete birthday->first()->loadLargeImage();
    QCOMPARE(birthday->first()->getOrientation(), int(KpPhotoFunTemplate::landscape));
    QVERIFY(birthday->first()->thumbnail());
}

void TestPhotoFun::packageNamesAndReplacement()
{
    clearPhotoFunFolder();
    writeTemplatePictures(QStringLiteral("frame.jpg"), QSize(100, 60));
    const QString body = QStringLiteral("<template name=\"%1\" category=\"Frames\" filename=\"frame.jpg\"/>");
    writePackage(QStringLiteral("a.xml"), QStringLiteral("<p package=\"Same\">") + body.arg("first") + "</p>");
    writePackage(QStringLiteral("b.xml"), QStringLiteral("<p package=\"Same\">") + body.arg("second") + "</p>");
    writePackage(QStringLiteral("unnamed.xml"), QStringLiteral("<p>") + body.arg("third") + "</p>");

    auto* first = new KpPhotoFunPackage(QStringLiteral("a.xml"));
    QPointer<KpPhotoFunPackage> watch(first);
    auto* second = new KpPhotoFunPackage(QStringLiteral("b.xml"));
    auto* unnamed = new KpPhotoFunPackage(QStringLiteral("unnamed.xml"));
    auto* missing = new KpPhotoFunPackage(QStringLiteral("missing.xml"));
    QVERIFY(!watch);
    QCOMPARE(KpPhotoFunPackage::findPackage(QStringLiteral("Same")), second);
    QCOMPARE(KpPhotoFunPackage::findPackage(QStringLiteral("unnamed.xml")), unnamed);
    QCOMPARE(KpPhotoFunPackage::findPackage(QStringLiteral("missing.xml")), missing);
    QVERIFY(!missing->isValid());
    // The replaced package's template stays usable where the central list holds it.
    QCOMPARE(KpPhotoFunTemplate::centralTemplateList().size(), 3);
    QCOMPARE(KpPhotoFunTemplate::centralTemplateList().first()->text(), QStringLiteral("first"));
}

void TestPhotoFun::areasTurnWithThePicture_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    // Areas as read (right and bottom just outside), edge areas included, in a 40 x 24 picture.
    QTest::newRow("inner and edges") << QList<QRect>{QRect(QPoint(3, 2), QPoint(9, 7)), QRect(QPoint(0, 0), QPoint(39, 1)),
                                                    QRect(QPoint(35, 10), QPoint(39, 23)), QRect(QPoint(0, 20), QPoint(12, 23))};
}

void TestPhotoFun::areasTurnWithThePicture()
{
    QFETCH(QList<QRect>, areas);
    const int w = 40;
    const int h = 24;
    QImage picture = solid(w, h, Qt::white);
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int i = 0; i < areas.size(); ++i)
        for (int y = areas[i].top(); y <= areas[i].bottom(); ++y)
            for (int x = areas[i].left(); x <= areas[i].right(); ++x)
                picture.setPixel(x, y, colours[i]);

    KpImageManipulator turner;
    std::unique_ptr<QImage> right(turner.turnRight(&picture));
    std::unique_ptr<QImage> left(turner.turnLeft(&picture));
    for (int i = 0; i < areas.size(); ++i) {
        for (const bool clockwise : {true, false}) {
            const QImage& turned = clockwise ? *right : *left;
            const QRect r = clockwise ? KpPhotoFunTemplate::rotateRectRight(areas[i], h)
                                      : KpPhotoFunTemplate::rotateRectLeft(areas[i], w);
            QVERIFY(turned.rect().contains(r));
            int count = 0;
            for (int y = 0; y < turned.height(); ++y)
                for (int x = 0; x < turned.width(); ++x)
                    if (turned.pixel(x, y) == colours[i]) {
                        QVERIFY2(r.contains(x, y), qPrintable(QStringLiteral("area %1 at %2,%3").arg(i).arg(x).arg(y)));
                        ++count;
                    }
            QCOMPARE(count, r.width() * r.height());
        }
    }
    // The worked example: 20..219 x 10..109 in a 1000 x 700 landscape picture, asked portrait.
    QCOMPARE(KpPhotoFunTemplate::rotateRectRight(QRect(QPoint(20, 10), QPoint(219, 109)), 700),
             QRect(QPoint(590, 20), QPoint(689, 219)));
}

void TestPhotoFun::calendarText_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("emptyBefore");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("title");
    QTest::newRow("starts on a Monday") << 1 << 2024 << 0 << 31 << "January 2024";
    QTest::newRow("starts on a Sunday") << 9 << 2024 << 6 << 30 << "September 2024";
    QTest::newRow("July keeps its name") << 7 << 2029 << 6 << 31 << "Juli 2029";
}

void TestPhotoFun::calendarText()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, emptyBefore);
    QFETCH(int, days);
    QFETCH(QString, title);
    QFont font(QStringLiteral("Helvetica"), 12);
    const QString html = KpPhotoFunDisplay::calendarHtml(month, year, font, "#000000", "#0000ff", "#ff0000");
    QVERIFY(html.startsWith(QStringLiteral("<qt><div align=\"center\"><table width=\"100%\" cellpadding=3><tr><td colspan=7 "
                                           "align=center><font face=\"Helvetica\" style=\"font-size:12pt\">")
                            + title + QStringLiteral("</font></td></tr><tr>")));
    QVERIFY(html.endsWith(QStringLiteral("</tr></table></div></qt>")));
    QVERIFY(html.contains(QStringLiteral("<td align=right width=\"14%\"><font face=\"Helvetica\" style=\"font-size:12pt\" "
                                         "color=#000000>Mo</font></td>")));
    QVERIFY(html.contains(QStringLiteral("<td align=right width=\"14%\"><font face=\"Helvetica\" style=\"font-size:12pt\" "
                                         "color=#ff0000>Su</font></td>")));
    const QStringList cells = cellsOf(html);
    QCOMPARE(cells.size(), 42);
    for (int i = 0; i < 42; ++i) {
        const int day = i - emptyBefore + 1;
        if (day < 1 || day > days) {
            QCOMPARE(cells[i], QStringLiteral("<td>&nbsp;</td>"));
            continue;
        }
        const int column = i % 7;
        const QString colour = column == 5 ? "#0000ff" : (column == 6 ? "#ff0000" : "#000000");
        QCOMPARE(cells[i], QStringLiteral("<td align=right><font face=\"Helvetica\" style=\"font-size:12pt\" color=%1>%2</font></td>")
                               .arg(colour)
                               .arg(day));
    }

    // In German the names change.
    KpTR::setSourceLanguage(QStringLiteral("de"));
    const QString german = KpPhotoFunDisplay::calendarHtml(3, 2024, font, "a", "b", "c");
    KpTR::setSourceLanguage(QStringLiteral("en"));
    QVERIFY(german.contains(QStringLiteral(">März 2024<")));
    QVERIFY(german.contains(QStringLiteral(">Di</font>")));
    QVERIFY(german.contains(QStringLiteral(">So</font>")));
}

void TestPhotoFun::calendarFitsItsArea_data()
{
    QTest::addColumn<int>("pointSize");
    // The shipped calendar font and the shipped calendar sheet's largest size.
    QTest::newRow("shipped font") << 0;
    QTest::newRow("largest size of the sheet") << 48;
}

void TestPhotoFun::calendarFitsItsArea()
{
    QFETCH(int, pointSize);
    // The shipped configuration's calendar font and the shipped calendar sheet.
    QFile shipped(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"));
    if (!shipped.open(QIODevice::ReadOnly))
        QSKIP("no shipped configuration");
    const QString config = QString::fromUtf8(shipped.readAll());
    const QRegularExpression calendarFont(QStringLiteral("<calendarfont font=\"([^\"]+)\" size=\"(\\d+)\""));
    const QRegularExpressionMatch m = calendarFont.match(config);
    QVERIFY(m.hasMatch());
    QFont font(m.captured(1), pointSize > 0 ? pointSize : m.captured(2).toInt());
    QFile sheets(QStringLiteral(KP_SOURCE_DIR "/resources/photofun/categories/demo.xml"));
    QVERIFY(sheets.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(sheets.readAll());
    const QRegularExpression areaOf(
        QStringLiteral("<calendararea top=\"(\\d+)\" bottom=\"(\\d+)\" left=\"(\\d+)\" right=\"(\\d+)\""));
    const QRegularExpressionMatch a = areaOf.match(xml);
    QVERIFY(a.hasMatch());
    const QSize area(a.captured(4).toInt() - a.captured(3).toInt(), a.captured(2).toInt() - a.captured(1).toInt());
    // The sheet at print resolution: 20x28 cm at 300 dpi.
    QCOMPARE(area, QSize(2040, 1140));

    // Every month of a year, with five and six week rows: the laid-out calendar fits the area,
    // and its texts are drawn at the calendar font's point size.
    QPixmap target(area);
    for (int month = 1; month <= 12; ++month) {
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&target);
        document.setDefaultFont(font);
        document.setTextWidth(area.width());
        document.setHtml(KpPhotoFunDisplay::calendarHtml(month, 2026, font, "#000000", "#0000ff", "#ff0000"));
        const QString label = QStringLiteral("month %1: %2 x %3")
                                  .arg(month)
                                  .arg(document.idealWidth())
                                  .arg(document.size().height());
        QVERIFY2(document.size().height() <= area.height(), qPrintable(label));
        QVERIFY2(document.idealWidth() <= area.width(), qPrintable(label));
        int texts = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().trimmed().isEmpty() || fragment.text() == QStringLiteral("\u00a0"))
                    continue;
                QCOMPARE(fragment.charFormat().font().pointSizeF(), double(font.pointSize()));
                ++texts;
            }
        }
        // The title, seven headings and every day.
        QVERIFY2(texts >= 1 + 7 + 28, qPrintable(label));

        // Numbers of neighbouring days never run together ("1415"): between the end of one
        // and the start of the next there is at least the width of a blank.
        QTextFrame* tableFrame = nullptr;
        for (QTextFrame* frame : document.rootFrame()->childFrames())
            if (qobject_cast<QTextTable*>(frame))
                tableFrame = frame;
        for (QTextFrame* frame : document.rootFrame()->childFrames()) {
            for (QTextFrame* inner : frame->childFrames())
                if (qobject_cast<QTextTable*>(inner))
                    tableFrame = inner;
        }
        auto* table = qobject_cast<QTextTable*>(tableFrame);
        QVERIFY(table);
        QCOMPARE(table->columns(), 7);
        // Seven columns of one width, the month's title centred over them.
        const QRectF firstColumn = document.documentLayout()->blockBoundingRect(table->cellAt(1, 0).firstCursorPosition().block());
        for (int column = 1; column < 7; ++column) {
            const QRectF c = document.documentLayout()->blockBoundingRect(table->cellAt(1, column).firstCursorPosition().block());
            QVERIFY2(qAbs(c.width() - firstColumn.width()) <= 1.0,
                     qPrintable(label + QStringLiteral(": column %1 is %2 wide, the first %3").arg(column).arg(c.width()).arg(firstColumn.width())));
        }
        const QTextBlock titleBlock = table->cellAt(0, 0).firstCursorPosition().block();
        const QRectF titleCell = document.documentLayout()->blockBoundingRect(titleBlock);
        const QRectF titleText = titleBlock.layout()->lineAt(0).naturalTextRect().translated(titleCell.topLeft());
        const QRectF firstCell = document.documentLayout()->blockBoundingRect(table->cellAt(1, 0).firstCursorPosition().block());
        const QRectF lastCell = document.documentLayout()->blockBoundingRect(table->cellAt(1, 6).firstCursorPosition().block());
        const double tableMiddle = (firstCell.left() + lastCell.right()) / 2;
        QVERIFY2(qAbs(titleText.center().x() - tableMiddle) <= 2.0,
                 qPrintable(label + QStringLiteral(": title centre %1, table centre %2").arg(titleText.center().x()).arg(tableMiddle)));
        const QFontMetricsF metrics(font, &target);
        const double blank = metrics.horizontalAdvance(QLatin1Char(' '));
        for (int row = 2; row < table->rows(); ++row) {
            for (int column = 0; column + 1 < 7; ++column) {
                const QTextBlock left = table->cellAt(row, column).firstCursorPosition().block();
                const QTextBlock right = table->cellAt(row, column + 1).firstCursorPosition().block();
                if (left.text().trimmed().isEmpty() || right.text().trimmed().isEmpty()
                    || left.text() == QStringLiteral("\u00a0") || right.text() == QStringLiteral("\u00a0"))
                    continue;
                // Right-aligned numbers: each ends at its cell's right edge.
                const QRectF l = document.documentLayout()->blockBoundingRect(left);
                const QRectF r = document.documentLayout()->blockBoundingRect(right);
                const double gap = (r.right() - metrics.horizontalAdvance(right.text())) - l.right();
                QVERIFY2(gap >= blank, qPrintable(label + QStringLiteral(": %1 and %2 only %3 apart (a blank: %4)")
                                                      .arg(left.text(), right.text())
                                                      .arg(gap)
                                                      .arg(blank)));
            }
        }
    }
}

void TestPhotoFun::freeTextIsEscaped()
{
    QCOMPARE(KpPhotoFunDisplay::freeTextHtml(QStringLiteral("Happy <b>day</b> & more\nsecond line"), QStringLiteral("left")),
             QStringLiteral("<qt><div align=\"left\">Happy &lt;b&gt;day&lt;/b&gt; &amp; more<br>second line<br></div></qt>"));
}

void TestPhotoFun::composer()
{
    writeDemoSet();
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 100, 50));
    KpImagePtr picture = cart->image(0);
    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(200, 120);
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> frames(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Frames"), KpPhotoFunTemplate::frame));
    QCOMPARE(frames->size(), 1);
    auto* item = new KpPhotoFunIconViewItem(view.get(), frames->first());

    // Without a picture there is nothing to compose.
    display.changeTemplate(item);
    QVERIFY(!display.createFinalProduct());
    QCOMPARE(display.stretchFactor(), 2.0);
    QCOMPARE(*display.displayPictureArea(), QRect(20, 20, 100, 80));

    // The picture fits into its 50 x 40 area and is centred in it.
    display.changePicture(picture);
    QCOMPARE(display.zoomFactor(), 0.5);
    QCOMPARE(display.pictureSize(), QSize(50, 25));
    QCOMPARE(display.pictureOffset(), QPoint(10, 17));
    display.moveRight();
    display.moveDown();
    QCOMPARE(display.pictureOffset(), QPoint(15, 22));
    display.moveLeft();
    display.moveUp();
    QVERIFY(!display.isSaved());
    display.zoomIn();
    QCOMPARE(display.pictureSize(), QSize(55, 28));
    display.zoomOut();
    QCOMPARE(display.zoomFactor(), 0.5);
    QCOMPARE(display.pictureSize(), QSize(50, 25));

    // A drag moves by the mouse movement in template pixels.
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    const QPoint start = display.displayOffset() + display.displayPictureArea()->center();
    QTest::mousePress(&display, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&display, start + QPoint(10, 4));
    QTest::mouseRelease(&display, Qt::LeftButton, Qt::NoModifier, start + QPoint(10, 4));
    QCOMPARE(display.pictureOffset(), QPoint(15, 19));

    QImage* product = display.createFinalProduct();
    QVERIFY(product);
    QCOMPARE(product->size(), QSize(100, 60));
    const QImage templ = display.templateImage()->convertToFormat(QImage::Format_RGB32);
    const QRect area(10, 10, 50, 40);
    const QRect shown = QRect(QPoint(15, 19), QSize(50, 25)) & area;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (!area.contains(x, y))
                QCOMPARE(product->pixel(x, y), templ.pixel(x, y));
            else if (shown.adjusted(1, 1, -1, -1).contains(x, y))
                QVERIFY(qAbs(qGray(product->pixel(x, y)) - qGray(templ.pixel(x, y))) > 40);
        }
    }

    // Both orientations turn the template; twice gives it back.
    const QImage before = *display.templateImage();
    display.toPortrait();
    QCOMPARE(display.templateImage()->size(), QSize(60, 100));
    display.toLandscape();
    QCOMPARE(*display.templateImage(), before);
    QCOMPARE(display.pictureOffset(), QPoint(10, 17));
}

void TestPhotoFun::fineBoardIsShownAsItsAverage_data()
{
    // A one-pixel black and white board put into the frame's 50 x 40 area, which the display
    // shows twice as large: each board shown between its whole size and a third of it.
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("shown at 0.91") << QSize(110, 88) << QSize(100, 80);
    QTest::newRow("shown at 0.71") << QSize(140, 112) << QSize(100, 80);
    QTest::newRow("shown at 0.56") << QSize(180, 144) << QSize(100, 80);
    QTest::newRow("shown at 0.33") << QSize(300, 240) << QSize(100, 80);
}

// A picture shown smaller than its pixels is grey where its pixels alternate, never a
// checker or a moire pattern.
void TestPhotoFun::fineBoardIsShownAsItsAverage()
{
    QFETCH(QSize, board);
    QFETCH(QSize, shown);
    writeDemoSet();
    const QImage image = pixelBoard(board.width(), board.height());
    const QString file = scratchPath(QStringLiteral("pictures/fun-board.png"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(image.save(file));
    KpImagePtr picture = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    QVERIFY(picture);

    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> frames(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Frames"), KpPhotoFunTemplate::frame));
    QCOMPARE(frames->size(), 1);
    auto* item = new KpPhotoFunIconViewItem(view.get(), frames->first());
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(200, 120);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.changeTemplate(item);
    display.changePicture(picture);
    QCOMPARE(display.pictureSize() * 2, shown);

    const QImage shot = display.grab().toImage();
    const QRect area(display.displayOffset() + display.pictureOffset() * 2, shown);
    const QString stray = notGrey(shot, area.adjusted(2, 2, -2, -2), 115, 140);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

void TestPhotoFun::emptyTextAreaShowsTheHint()
{
    writeDemoSet();
    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(200, 120);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> cards(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Birthday"), KpPhotoFunTemplate::greetingCard));
    QCOMPARE(cards->size(), 1);
    auto* item = new KpPhotoFunIconViewItem(view.get(), cards->first());
    display.changeTemplate(item);
    QVERIFY(display.displayFreeTextArea());
    const QRect area = display.displayFreeTextArea()->translated(display.displayOffset());

    // The template is white there: only the hint draws dark pixels into the empty area.
    QVERIFY2(darkPixels(display.grab().toImage(), area) > 10, "no hint in the empty text area");

    // With a text the text shows, without the hint; emptied again, the hint is back.
    display.changeFreeText(QStringLiteral("Happy Easter"), nullptr);
    QImage* product = display.createFinalProduct();
    QVERIFY(!product); // no picture yet
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 100, 50));
    KpImagePtr picture = cart->image(0);
    display.changePicture(picture);
    display.changeFreeText(QString(), nullptr);
    display.changeTemplate(item);
    product = display.createFinalProduct();
    QVERIFY(product);
    // The hint never goes into the composed picture.
    const QRect templateArea(55, 5, 40, 50);
    QCOMPARE(darkPixels(product->convertToFormat(QImage::Format_RGB32), templateArea), 0);
}

void TestPhotoFun::unreadableTemplateOrPictureFallsBack()
{
    writeDemoSet();
    // A second frame whose template picture is not a picture.
    QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->photoFunTemplatesDirectory() + QStringLiteral("/broken.jpg"),
                                     QByteArray("no picture")));
    writeTemplatePictures(QStringLiteral("frame2.jpg"), QSize(100, 60));
    QFile::remove(KpConfig::instance()->photoFunThumbnailsDirectory() + QStringLiteral("/broken.jpg"));
    QFile::copy(KpConfig::instance()->photoFunThumbnailsDirectory() + QStringLiteral("/frame2.jpg"),
                KpConfig::instance()->photoFunThumbnailsDirectory() + QStringLiteral("/broken.jpg"));
    writePackage(QStringLiteral("broken.xml"), QStringLiteral(R"(<photofun package="Broken">
 <template name="Broken" category="Frames" filename="broken.jpg" orientation="landscape">
  <imagearea top="10" bottom="50" left="10" right="60"/>
 </template>
</photofun>)"));
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> frames(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Frames"), KpPhotoFunTemplate::frame));
    QCOMPARE(frames->size(), 2);
    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunIconViewItem* good = nullptr;
    KpPhotoFunIconViewItem* broken = nullptr;
    for (const KpPhotoFunTemplate::Ptr& t : *frames)
        (t->text() == QStringLiteral("Broken") ? broken : good) = new KpPhotoFunIconViewItem(view.get(), t);
    QVERIFY(good && broken);

    const QColor red(220, 30, 30);
    const QString file = scratchPath(QStringLiteral("pictures/fun-gone.png"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(solid(100, 50, red).save(file));
    KpImagePtr picture = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    QVERIFY(picture);

    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(200, 120);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.changeTemplate(good);
    display.changePicture(picture);
    QRect area = display.displayPictureArea()->translated(display.displayOffset());
    QVERIFY(pixelsOf(display.grab().toImage(), area, red) > 100);

    // The picture's file is gone: the area asks for a picture ("Bild?") instead of showing
    // the one before, and nothing can be composed.
    QVERIFY(QFile::remove(picture->getFullpath()));
    display.changePicture(picture);
    QImage shot = display.grab().toImage();
    QCOMPARE(pixelsOf(shot, area, red), 0);
    QVERIFY2(darkPixels(shot, area) > 10, "no \"Bild?\" in the picture area");
    QVERIFY(!display.createFinalProduct());

    // A template whose picture cannot be read: nothing of the template before stays.
    QVERIFY(solid(100, 50, red).save(file));
    KpImagePtr again = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    display.changePicture(again);
    QVERIFY(pixelsOf(display.grab().toImage(), area, red) > 100);
    display.changeTemplate(broken);
    QVERIFY(!display.templateImage());
    QVERIFY(!display.displayPictureArea());
    shot = display.grab().toImage();
    QCOMPARE(pixelsOf(shot, shot.rect(), red), 0);
    KpPhotoFunDisplay empty(nullptr, QStringLiteral("empty"), true);
    empty.resize(200, 120);
    empty.show();
    QVERIFY(QTest::qWaitForWindowExposed(&empty));
    QCOMPARE(shot, empty.grab().toImage());
    QVERIFY(!display.createFinalProduct());
}

void TestPhotoFun::textDialogTakesFontAndColourOnlyOnOk()
{
    KpPhotoFunFactory* factory = KpPhotoFunFactory::instance();
    KpPhotoFunFactory::setChoosers(
        [](QFont& f, QWidget*) {
            f.setPointSize(36);
            return true;
        },
        [](const QColor&, QWidget*) { return QColor(Qt::red); });
    for (const char* button : {"photofuntextdialog_cancel", "photofuntextdialog_ok"}) {
        const bool ok = QLatin1String(button) == QLatin1String("photofuntextdialog_ok");
        QString text = QStringLiteral("old");
        QFont font(QStringLiteral("Helvetica"), 12);
        QColor colour = Qt::black;
        QString alignment = QStringLiteral("middle");
        bool noneOn = false;
        onNextModal([&](QWidget* d) {
            noneOn = true;
            for (const char* name : {"photofuntextdialog_left", "photofuntextdialog_center", "photofuntextdialog_right"})
                noneOn = noneOn && !d->findChild<QPushButton*>(name)->isChecked();
            d->findChild<QTextEdit*>(QStringLiteral("photofuntextdialog_textedit"))->setPlainText(QStringLiteral("new"));
            d->findChild<QPushButton*>(QStringLiteral("photofuntextdialog_font"))->click();
            d->findChild<QPushButton*>(QStringLiteral("photofuntextdialog_farbe"))->click();
            d->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        QCOMPARE(factory->createFreeTextDialog(nullptr, text, font, colour, alignment, 20), ok);
        QVERIFY(noneOn);
        QCOMPARE(alignment, QStringLiteral("middle"));
        QCOMPARE(text, ok ? QStringLiteral("new") : QStringLiteral("old"));
        // The template's maximum holds for the text too.
        QCOMPARE(font.pointSize(), ok ? 20 : 12);
        QCOMPARE(colour, ok ? QColor(Qt::red) : QColor(Qt::black));
    }
}

void TestPhotoFun::textDialogKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("no-break space alone") << QStringLiteral("\u00a0");
    QTest::newRow("no-break space inside a word") << QStringLiteral("a\u00a0b");
    QTest::newRow("narrow no-break space") << QStringLiteral("\u202f");
}

// The greeting card's text is taken as typed: a no-break space stays one.
void TestPhotoFun::textDialogKeepsEveryCharacter()
{
    QFETCH(QString, typed);
    QString text = QStringLiteral("old");
    QFont font(QStringLiteral("Helvetica"), 12);
    QColor colour = Qt::black;
    QString alignment = QStringLiteral("left");
    onNextModal([&](QWidget* d) {
        auto* edit = d->findChild<QTextEdit*>(QStringLiteral("photofuntextdialog_textedit"));
        edit->selectAll();
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, c, Qt::NoModifier);
        d->findChild<QPushButton*>(QStringLiteral("photofuntextdialog_ok"))->click();
    });
    QVERIFY(KpPhotoFunFactory::instance()->createFreeTextDialog(nullptr, text, font, colour, alignment, 20));
    QCOMPARE(text.toUcs4(), typed.toUcs4());
}

void TestPhotoFun::calendarDialogLimitsTheFont()
{
    KpPhotoFunFactory* factory = KpPhotoFunFactory::instance();
    KpPhotoFunFactory::setChoosers(
        [](QFont& f, QWidget*) {
            f.setPointSize(36);
            return true;
        },
        nullptr);
    for (int maximum : {20, -1, 0}) {
        int month = 3;
        int year = QDate::currentDate().year();
        QFont font(QStringLiteral("Helvetica"), 12);
        onNextModal([&](QWidget* d) {
            auto* months = d->findChild<QComboBox*>();
            months->setCurrentIndex(months->findText(QStringLiteral("05")) >= 0 ? months->findText(QStringLiteral("05")) : 4);
            d->findChild<QPushButton*>(QStringLiteral("photofuncalendardialog_font"))->click();
            d->findChild<QPushButton*>(QStringLiteral("photofuncalendardialog_ok"))->click();
        });
        factory->createCalendarDialog(nullptr, month, year, font, maximum);
        QCOMPARE(month, 5);
        QCOMPARE(font.pointSize(), maximum > 0 ? maximum : 36);
    }
    // Closed with the close box: month and year are taken all the same, the font is not.
    int month = 3;
    int year = QDate::currentDate().year();
    QFont font(QStringLiteral("Helvetica"), 12);
    onNextModal([&](QWidget* d) {
        auto* months = d->findChild<QComboBox*>();
        months->setCurrentIndex(months->findText(QStringLiteral("05")) >= 0 ? months->findText(QStringLiteral("05")) : 4);
        d->findChild<QPushButton*>(QStringLiteral("photofuncalendardialog_font"))->click();
        d->close();
    });
    factory->createCalendarDialog(nullptr, month, year, font, 20);
    QCOMPARE(month, 5);
    QCOMPARE(font.pointSize(), 12);
}

void TestPhotoFun::fontDialogOpensAtTheTextsFont_data()
{
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("card text, DejaVu Serif") << false << QStringLiteral("DejaVu Serif") << false << false;
    QTest::newRow("calendar, DejaVu Sans") << true << QStringLiteral("DejaVu Sans") << false << false;
    QTest::newRow("card text, DejaVu Sans bold") << false << QStringLiteral("DejaVu Sans") << true << false;
    QTest::newRow("calendar, DejaVu Serif italic") << true << QStringLiteral("DejaVu Serif") << false << true;
}

// The framework's font dialog opens at the text's own family and style; taking only another
// size keeps them.
void TestPhotoFun::fontDialogOpensAtTheTextsFont()
{
    QFETCH(bool, calendar);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    if (!QFontDatabase::families().contains(family))
        QSKIP("the font is not installed");
    QFont shown;
    KpPhotoFunFactory::setChoosers(
        [&shown](QFont& f, QWidget* parent) {
            QFontDialog dialog(f, parent);
            dialog.setOption(QFontDialog::DontUseNativeDialog);
            shown = dialog.currentFont();
            f = shown;
            f.setPointSize(48);
            return true;
        },
        nullptr);
    QFont font(family, 18, bold ? QFont::Bold : QFont::Normal, italic);
    KpPhotoFunFactory* factory = KpPhotoFunFactory::instance();
    if (calendar) {
        int month = 3;
        int year = QDate::currentDate().year();
        onNextModal([&](QWidget* d) {
            d->findChild<QPushButton*>(QStringLiteral("photofuncalendardialog_font"))->click();
            d->findChild<QPushButton*>(QStringLiteral("photofuncalendardialog_ok"))->click();
        });
        factory->createCalendarDialog(nullptr, month, year, font, -1);
    } else {
        QString text = QStringLiteral("Happy birthday");
        QColor colour = Qt::black;
        QString alignment = QStringLiteral("center");
        onNextModal([&](QWidget* d) {
            d->findChild<QPushButton*>(QStringLiteral("photofuntextdialog_font"))->click();
            d->findChild<QPushButton*>(QStringLiteral("photofuntextdialog_ok"))->click();
        });
        QVERIFY(factory->createFreeTextDialog(nullptr, text, font, colour, alignment, -1));
    }
    KpPhotoFunFactory::setChoosers(nullptr, nullptr);

    // Opened at the text's face: its family, slant, weight and normal width.
    QCOMPARE(shown.family(), family);
    QCOMPARE(shown.italic(), italic);
    QCOMPARE(shown.weight(), bold ? QFont::Bold : QFont::Normal);
    QVERIFY2(shown.stretch() == QFont::AnyStretch || shown.stretch() == QFont::Unstretched,
             qPrintable(shown.styleName()));
    QCOMPARE(shown.pointSize(), 18);
    // Only the size changed.
    QCOMPARE(font.family(), family);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.pointSize(), 48);
}

void TestPhotoFun::funDialogOnACartLine()
{
    writeDemoSet();
    KpPhotoFunFactory* factory = KpPhotoFunFactory::instance();
    QDialog* dialog = factory->addDialog();
    QVERIFY(dialog);
    QCOMPARE(factory->addDialog(), dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("theFunDialog"));
    QCOMPARE(dialog->parentWidget(), mainWindow()->findChild<QWidget*>(QStringLiteral("OrderImageEditor")));
    KpPhotoFunController* controller = KpPhotoFunController::instance(nullptr, nullptr, nullptr);
    QCOMPARE(controller->dialog(), dialog);
    auto* categoryBox = dialog->findChild<QComboBox*>(QStringLiteral("photofuncategories"));
    auto* templates = dialog->findChild<QListWidget*>(QStringLiteral("photofuntemplates"));
    auto* text = dialog->findChild<QPushButton*>(QStringLiteral("photofuntextbutton"));
    auto* date = dialog->findChild<QPushButton*>(QStringLiteral("photofuncalbutton"));
    QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("pictureframe"))->isChecked());
    QCOMPARE(controller->type(), int(KpPhotoFunTemplate::frame));
    QCOMPARE(templates->count(), 1);

    // Type changes: the buttons follow, a category is kept where the type has it.
    dialog->findChild<QPushButton*>(QStringLiteral("greetingscard"))->click();
    QCOMPARE(categoryBox->count(), 2);
    QVERIFY(text->isEnabled());
    QVERIFY(!date->isEnabled());
    categoryBox->setCurrentIndex(1);
    controller->changeCategory(categoryBox->currentText());
    QCOMPARE(controller->category(), QStringLiteral("Easter"));
    controller->setTypeCalendar();
    QVERIFY(!text->isEnabled());
    QVERIFY(date->isEnabled());
    QCOMPARE(controller->category(), QStringLiteral("Calendar"));
    controller->setTypeGreetingCard();
    QCOMPARE(controller->category(), QStringLiteral("Birthday"));
    controller->setTypeFrame();

    // Dismissed: nothing; saved: a picture of the template's size becomes the line's.
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 100, 50));
    const KpImagePtr old = panel.cart->image(0);
    // The line's editor row may be replaced while the dialog runs: look it up for each click.
    const auto editorRow = [&]() -> QPointer<KpOrderListViewItem> {
        panel.view->edit(panel.cart->index(0, 0));
        KpOrderListViewItem* found = nullptr;
        for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>())
            if (item->row() == 0 && !item->isHidden())
                found = item;
        return found;
    };
    QPointer<KpOrderListViewItem> row = editorRow();
    QVERIFY(row);
    auto* display = dialog->findChild<KpPhotoFunDisplay*>();
    QVERIFY(display);
    bool heldWhileOpen = false;
    onNextModal([&](QWidget* d) {
        heldWhileOpen = display->holdsPicture();
        d->findChild<QPushButton*>(QStringLiteral("rejectbtn"))->click();
    });
    row->funImage();
    QVERIFY(panel.cart->image(0) == old);
    // The closed dialog holds neither the picture nor a copy of it.
    QVERIFY(heldWhileOpen);
    QVERIFY(!display->holdsPicture());
    row = editorRow();
    QVERIFY(row);
    onNextModal([&](QWidget* d) {
        heldWhileOpen = display->holdsPicture();
        d->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    row->funImage();
    QVERIFY(!(panel.cart->image(0) == old));
    QCOMPARE(panel.cart->image(0)->width(), 100);
    QCOMPARE(panel.cart->image(0)->height(), 60);
    QVERIFY(heldWhileOpen);
    QVERIFY(!display->holdsPicture());
}

// A photo whose EXIF orientation asks for a turn goes into the product upright: the stored
// product (a JPEG without EXIF data) shows it as the album and the lab show the photo.
void TestPhotoFun::turnedPhotoIsPlacedUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("bottom");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // Turned a quarter clockwise, the left (red) half becomes the upper half.
    QTest::newRow("orientation 6") << 6 << red << blue;
    // Turned a quarter counter-clockwise, the right (blue) half becomes the upper half.
    QTest::newRow("orientation 8") << 8 << blue << red;
}

void TestPhotoFun::turnedPhotoIsPlacedUpright()
{
    QFETCH(int, orientation);
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    writeDemoSet();
    const QFileInfo file(turnedPicture(QStringLiteral("turned%1.jpg").arg(orientation), orientation));
    QVERIFY(file.exists());
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture && picture->save());

    std::unique_ptr<QListWidget> view(new QListWidget);
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    display.resize(200, 120);
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> frames(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Frames"), KpPhotoFunTemplate::frame));
    QCOMPARE(frames->size(), 1);
    display.changeTemplate(new KpPhotoFunIconViewItem(view.get(), frames->first()));
    display.changePicture(picture);

    // Upright the photo is 20 x 40: it fills the height of the 50 x 40 area, centred across.
    QCOMPARE(display.pictureSize(), QSize(20, 40));
    QCOMPARE(display.pictureOffset(), QPoint(25, 10));
    QImage* product = display.createFinalProduct();
    QVERIFY(product);
    const KpImagePtr stored = KpImage::newMemoryImage(*product, picture->getImageTitle(), QString());
    QVERIFY(stored);
    const QImage written(stored->getFullpath());
    QCOMPARE(written.size(), QSize(100, 60));
    const auto close = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) < 60 && qAbs(qGreen(p) - qGreen(q)) < 60 && qAbs(qBlue(p) - qBlue(q)) < 60;
    };
    QVERIFY2(close(written.pixel(35, 18), top), qPrintable(QString::number(written.pixel(35, 18), 16)));
    QVERIFY2(close(written.pixel(35, 42), bottom), qPrintable(QString::number(written.pixel(35, 42), 16)));
}

// The album's thumbnail and picture and the picture editor show a photo upright by its EXIF
// orientation; the editor's save (a JPEG without EXIF data) keeps it upright.
void TestPhotoFun::turnedPhotoIsSeenAndSavedUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<TurnedView>("view");
    QTest::addColumn<QRgb>("top");
    QTest::addColumn<QRgb>("bottom");
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const struct
    {
        const char* name;
        TurnedView view;
    } views[] = {
        {"thumbnail", storedThumbnail},
        {"album picture", albumPicture},
        {"picture editor: save", editorSaveUnchanged},
        {"picture editor: mirror, save", editorSaveMirrored},
    };
    for (const auto& v : views) {
        // A quarter clockwise (6) brings the left (red) half up, counter-clockwise (8) the
        // right (blue) half.
        QTest::addRow("%s, orientation 6", v.name) << 6 << v.view << red << blue;
        QTest::addRow("%s, orientation 8", v.name) << 8 << v.view << blue << red;
    }
}

void TestPhotoFun::turnedPhotoIsSeenAndSavedUpright()
{
    QFETCH(int, orientation);
    QFETCH(TurnedView, view);
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
    const QFileInfo file(turnedPicture(tag + QStringLiteral(".jpg"), orientation));
    QVERIFY(file.exists());
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(picture && picture->save());
    QCOMPARE(picture->exifOrientation(), unsigned(orientation));

    const Seen seen = view(picture);
    QVERIFY(!seen.image.isNull());
    // Upright the photo is twice as high as wide.
    QVERIFY2(seen.photo.height() > seen.photo.width() * 3 / 2,
             qPrintable(QStringLiteral("%1 x %2").arg(seen.photo.width()).arg(seen.photo.height())));
    if (!seen.file.isEmpty()) {
        QCOMPARE(seen.image.size(), QSize(20, 40));
        // The saved file carries no orientation that would turn it again.
        std::unique_ptr<KpPLUGIN::KpExif> exif(KpPLUGIN::KpExif::tryNew());
        QVERIFY(exif);
        QVERIFY(!exif->setContent(seen.file) || exif->orientation() <= 1);
    }
    const auto close = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) < 60 && qAbs(qGreen(p) - qGreen(q)) < 60 && qAbs(qBlue(p) - qBlue(q)) < 60;
    };
    const QPoint upper(seen.photo.center().x(), seen.photo.top() + seen.photo.height() / 4);
    const QPoint lower(seen.photo.center().x(), seen.photo.top() + seen.photo.height() * 3 / 4);
    QVERIFY2(close(seen.image.pixel(upper), top), qPrintable(QString::number(seen.image.pixel(upper), 16)));
    QVERIFY2(close(seen.image.pixel(lower), bottom), qPrintable(QString::number(seen.image.pixel(lower), 16)));
}

// A crop rectangle given in the file's pixels lands on the same pixels of the upright picture
// (the cart line draws it on the upright thumbnail).
void TestPhotoFun::cropFrameFollowsTheTurn_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o;
}

void TestPhotoFun::cropFrameFollowsTheTurn()
{
    QFETCH(int, orientation);
    // 30 x 20, white but for a black 7 x 4 block at (3, 2).
    QImage raw(30, 20, QImage::Format_RGB32);
    raw.fill(Qt::white);
    const QRect block(3, 2, 7, 4);
    for (int y = block.top(); y <= block.bottom(); ++y)
        for (int x = block.left(); x <= block.right(); ++x)
            raw.setPixel(x, y, qRgb(0, 0, 0));
    KpImageManipulator turner;
    const QImage upright = turner.upright(raw, unsigned(orientation));
    const QRect mapped = KpImage::uprightRect(block, raw.size(), unsigned(orientation));
    QRect black;
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            if (qRed(upright.pixel(x, y)) < 128)
                black |= QRect(x, y, 1, 1);
    QCOMPARE(mapped, black);
}

// The fun editor keeps no document of a saved product: the line's fun button says that a new
// product starts with the line's picture.
void TestPhotoFun::funButtonSaysANewProductStarts()
{
    Panel panel(QStringLiteral("<fun_button>on</fun_button>"));
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 100, 50));
    panel.view->edit(panel.cart->index(0, 0));
    QPointer<KpOrderListViewItem> row;
    for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>())
        if (item->row() == 0 && !item->isHidden())
            row = item;
    QVERIFY(row);
    auto* funButton = row->findChild<QPushButton*>(QStringLiteral("fun"));
    QVERIFY(funButton);
    QCOMPARE(funButton->toolTip(), QStringLiteral("Fun\nA new greeting card, frame or calendar sheet starts with this "
                                                  "picture; a saved one cannot be opened again for changes."));
}

void TestPhotoFun::saveWithoutAComposedPictureSaysSo()
{
    writeDemoSet();
    KpPhotoFunFactory* factory = KpPhotoFunFactory::instance();
    QVERIFY(factory->addDialog());
    KpPhotoFunController* controller = KpPhotoFunController::instance(nullptr, nullptr, nullptr);
    controller->loadTemplates();
    controller->setTypeFrame();
    const QString file = scratchPath(QStringLiteral("pictures/fun-save-gone.png"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(solid(100, 50, Qt::red).save(file));
    KpImagePtr picture = KpImage::newImage(QFileInfo(file).absolutePath(), QFileInfo(file).fileName());
    QVERIFY(picture);
    QVERIFY(QFile::remove(picture->getFullpath()));

    boxTexts().clear();
    onNextModal([&](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("save"))->click(); });
    QImage* composed = controller->execDialog(picture);
    QVERIFY(!composed);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("The picture could not be made.|The template or the picture cannot "
                                                    "be read. Please choose another template or picture.")});

    // Dismissed: nothing to say.
    boxTexts().clear();
    onNextModal([&](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("rejectbtn"))->click(); });
    QVERIFY(!controller->execDialog(picture));
    QVERIFY(boxTexts().isEmpty());
}

// The composed picture cannot be written into the store: the customer is told so, with the
// picture editor's box, and the line keeps its picture.
void TestPhotoFun::composedPictureThatCannotBeWrittenSaysSo()
{
    writeDemoSet();
    QVERIFY(KpPhotoFunFactory::instance()->addDialog());
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 100, 50));
    const KpImagePtr old = panel.cart->image(0);
    panel.view->edit(panel.cart->index(0, 0));
    QPointer<KpOrderListViewItem> row;
    for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>())
        if (item->row() == 0 && !item->isHidden())
            row = item;
    QVERIFY(row);

    const QString store = KpImageSettings::imageDirectory();
    std::unique_ptr<BlockedFolder> blocked;
    boxTexts().clear();
    onNextModal([&](QWidget* d) {
        // The dialog settles first (shown, laid out, its template chosen, the picture read):
        // on a busy machine that can still be under way when the dialog becomes modal, and
        // only the saving may meet the blocked folder.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QTest::qWait(50);
        blocked = std::make_unique<BlockedFolder>(store);
        d->findChild<QPushButton*>(QStringLiteral("save"))->click();
    });
    row->funImage();
    blocked.reset();
    QVERIFY(QFileInfo(store).isDir());

    QVERIFY(panel.cart->image(0) == old);
    QVERIFY(QFile::exists(old->getFullpath()));
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY2(boxTexts().first().startsWith(QStringLiteral("The edited picture could not be saved.|<qt>The picture "
                                                          "could not be written into the folder<br><b>")
                                           + QDir::toNativeSeparators(store).toHtmlEscaped() + QStringLiteral("</b>")),
             qPrintable(boxTexts().join(QLatin1Char('\n'))));
    QVERIFY(boxTexts().first().contains(QStringLiteral("The picture keeps its former state.")));
}

QTEST_MAIN(TestPhotoFun)
#include "tst_photofun.moc"
