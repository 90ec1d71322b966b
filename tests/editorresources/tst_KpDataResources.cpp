// Colour, frame and filter resources: reading their XML files (missing files are defaults),
// composed tooltips, drawn thumbnails, new own resources, editing a colour, and applying them
// to the current page group.

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFullDisc.h"
#include "KpFilterImg.h"
#include "KpFilterImgPainter.h"
#include "KpFrame.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceColor.h"
#include "KpResourceFilterImg.h"
#include "KpResourceFrame.h"

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

// A double page with, in child order: a background colour of page 4, an image box whose frame
// is locked, a colour area and a free image box.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="color" background="true" x="0" y="0" width="200" height="200" pageIDs="4" color="ffffffff"/>
         <frame role="img" x="10" y="10" width="50" height="50" pageIDs="4" can_edit_frame="false"/>
         <frame role="color" x="70" y="10" width="50" height="50" pageIDs="4" color="ff00ff00"/>
         <frame role="img" x="130" y="10" width="50" height="50" pageIDs="4"/>
       </pagegroup>)";

} // namespace

// Checks colour, frame and filter resources by writing small folders into a temporary resource
// tree, opening them through the resource classes and comparing the values, tooltips and
// thumbnails that come out. Tests that apply a resource run it against the page group built from
// the spread, then look at the group's items and the product's undo stack. Further tests read the
// lab and demo resources in the same tree. The host, product and group are shared fields which
// init() builds before a test and cleanup() takes down after it. Dialogs get their answers from a
// script and message boxes are answered automatically, so a test can run unattended.
class tst_KpDataResources : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void colourFile_data();
    void colourFile();
    void infoTooltipWins();
    void drawnThumbnails();
    void frameAndFilterDefaults();
    void newOwnResources();
    void newOwnColourOnAFullDiscIsToldInOneBox();
    void editColour();
    void colourAsBackground();
    void frameGoesToTheFirstFrameableItem();
    void filterSkipsBackgroundsAndLockedBoxes();
    void shippedResources();
    void shippedSepiaAndFilterSample();
    void shippedStarAndOvalAreLargeAndSmooth();

private:
    QString folder(const QString& relative, const QByteArray& file = QByteArray(),
                   const QByteArray& content = QByteArray());
    // The tests index this list by the order of the frames in the spread: 0 background, 1 locked
    // box, 2 colour area, 3 free box. Reordering the XML breaks those indexes.
    QList<QGraphicsItem*> children() const { return myGroup->childItems(); }

    // Holds the tree in which the product's folder lies, so it has to outlive myProduct.
    std::unique_ptr<KpEditorHost> myEnv;
    // Owned here through a raw pointer: created in init() and deleted in cleanup().
    KpCountingProduct* myProduct = nullptr;
    // Set anew by init(); cleanup() does not delete it separately.
    KpGIPageGroup* myGroup = nullptr;
};

// Qt Test calls this before each test function and also before each data row, so the rows of
// colourFile() start from a fresh tree too.
void tst_KpDataResources::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myProduct = new KpCountingProduct(QDir(myEnv->tree.newContainer("p.cpr")), "5001");
    myGroup = KpEditorTestSupport::appendPageGroup(*myProduct, spread);
    QVERIFY(myGroup);
    // This counter is static and would carry over from one test to the next. newOwnResources()
    // expects its first folder to be called 00000001, which needs a start from zero.
    KpResource::myCurrentNumber = 0;
    // Without an automatic answer, a message box would wait for a click and hold up the run.
    answerBoxes(QMessageBox::Ok);
}

// A failing QVERIFY or QCOMPARE returns from the test at once, so scripted dialogs and box answers
// are taken down here and not at the end of the tests that use them.
void tst_KpDataResources::cleanup()
{
    KpScriptedDialogs::uninstall();
    stopAnsweringBoxes();
    // The product goes before the host because its folder is inside the host's tree.
    delete myProduct;
    myProduct = nullptr;
    myEnv.reset();
}

// Turns a path relative to the resource tree into a real folder and returns its full path.
// mkpath() also succeeds on a folder that exists, so asking twice for the same one is fine.
QString tst_KpDataResources::folder(const QString& relative, const QByteArray& file,
                                    const QByteArray& content)
{
    const QString path = myEnv->tree.resources(relative);
    QDir().mkpath(path);
    // With no file name the folder stays without a file, which is how the tests get the "missing
    // file" case.
    if (!file.isEmpty())
        writeFile(path + "/" + QString::fromLatin1(file), content);
    return path;
}

// Qt Test pairs this with colourFile() by the _data suffix. The xml column is the content of
// color.xml, and an empty value means that the file is not written.
void tst_KpDataResources::colourFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("tooltip");
    // The eight digits are alpha first, then red, green and blue. The tooltip leaves the alpha out
    // of the RGB value and writes it in upper case.
    QTest::newRow("opaque") << QByteArray("<color color=\"ff12ab34\"/>")
                            << QColor(0x12, 0xab, 0x34) << "RGB-Wert: 12AB34";
    // Alpha 0x80 is 128, and 128/255 = 0.502 is shown as 50%.
    QTest::newRow("half") << QByteArray("<color color=\"8012ab34\"/>")
                          << QColor(0x12, 0xab, 0x34, 0x80)
                          << "RGB-Wert: 12AB34\nTransparenz-Wert: 50%";
    // 254/255 = 0.996 rounds to 100: no second line.
    QTest::newRow("nearly opaque") << QByteArray("<color color=\"fe000001\"/>")
                                   << QColor(0, 0, 1, 0xfe) << "RGB-Wert: 000001";
    QTest::newRow("six digits are opaque") << QByteArray("<color color=\"12ab34\"/>")
                                           << QColor(0x12, 0xab, 0x34) << "RGB-Wert: 12AB34";
    // This row and the next two share one fallback: a missing attribute, unreadable XML and a
    // missing file all give opaque black.
    QTest::newRow("no attribute") << QByteArray("<color/>") << QColor(Qt::black)
                                  << "RGB-Wert: 000000";
    QTest::newRow("no xml") << QByteArray("not xml") << QColor(Qt::black) << "RGB-Wert: 000000";
    QTest::newRow("no file") << QByteArray() << QColor(Qt::black) << "RGB-Wert: 000000";
}

void tst_KpDataResources::colourFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(QColor, color);
    QFETCH(QString, tooltip);
    // An empty xml becomes an empty file name, so folder() creates just the directory.
    const QString path = folder("colors/demo/c1", xml.isEmpty() ? QByteArray() : "color.xml", xml);
    // The braces matter: with round brackets, resource(QDir(path)) would declare a function taking
    // a parameter called path.
    KpResourceColor resource{QDir(path)};
    QCOMPARE(resource.color(), color);
    QCOMPARE(resource.toolTip(), tooltip);
    QCOMPARE(resource.mimeType(), QString("kp-resource/colors"));
}

void tst_KpDataResources::infoTooltipWins()
{
    const QString colour = folder("colors/demo/c2", "color.xml", "<color color=\"ff102030\"/>");
    writeFile(colour + "/info_en.xml", "<info><name>Navy</name><tooltip>Deep blue</tooltip></info>");
    // Without the info file the composed text would be "RGB-Wert: 102030", so this result shows
    // that the info file has priority.
    QCOMPARE(KpResourceColor(QDir(colour)).toolTip(), QString("Deep blue"));

    // The filter's tooltip is empty even with an info tooltip.
    const QString filter = folder("filters/demo/f1", "info_en.xml",
                                  "<info><name>Sepia</name><tooltip>Old</tooltip></info>");
    QCOMPARE(KpResourceFilterImg(QDir(filter)).toolTip(), QString());

    // The tooltip, once composed, stays although the file changes.
    const QString later = folder("colors/demo/c3", "color.xml", "<color color=\"ff000000\"/>");
    KpResourceColor resource{QDir(later)};
    // This first call composes the text. The second call, on the same object, must return it again
    // although the file now holds white.
    QCOMPARE(resource.toolTip(), QString("RGB-Wert: 000000"));
    writeFile(later + "/color.xml", "<color color=\"ffffffff\"/>");
    QCOMPARE(resource.toolTip(), QString("RGB-Wert: 000000"));
}

void tst_KpDataResources::drawnThumbnails()
{
    const QString colour = folder("colors/demo/red", "color.xml", "<color color=\"ffff0000\"/>");
    const QImage thumb = KpResourceColor(QDir(colour)).thumb().toImage();
    QCOMPARE(thumb.size(), QSize(48, 48));
    // The centre shows the colour while two opposite corners are black, so the border is drawn
    // inside the 48 x 48 pixels and does not enlarge them.
    QCOMPARE(thumb.pixelColor(24, 24), QColor(Qt::red));
    QCOMPARE(thumb.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(thumb.pixelColor(47, 47), QColor(Qt::black));

    const QString frame = folder("frames/demo/thin", "frame.xml",
                                 "<frame color=\"ff0000ff\" width=\"2\"/>");
    QCOMPARE(KpResourceFrame(QDir(frame)).thumb().size(), QSize(48, 48));
    // The folder has no filter.xml, yet a thumbnail of full size is still drawn.
    const QString filter = folder("filters/demo/none");
    QCOMPARE(KpResourceFilterImg(QDir(filter)).thumb().size(), QSize(48, 48));

    // A "thumb.jpg" wins.
    QImage small(10, 12, QImage::Format_RGB32);
    small.fill(Qt::green);
    QVERIFY(small.save(colour + "/thumb.jpg"));
    // The size 10 x 12 shows that the picture is taken as it is, not scaled to 48 x 48. The size
    // is the dependable thing to compare, as JPEG may shift the colours slightly.
    QCOMPARE(KpResourceColor(QDir(colour)).thumb().size(), QSize(10, 12));
}

void tst_KpDataResources::frameAndFilterDefaults()
{
    // Without "frame.xml": a frame of width 0 with the default shadow; the tooltip's twins
    // are both German.
    const QString empty = folder("frames/demo/empty");
    KpResourceFrame frame{QDir(empty)};
    QCOMPARE(frame.docElement().tagName(), QString("frame"));
    // The resource hands out a bare element and adds no default values to it. The numbers checked
    // below come from KpFrame when it reads that element.
    QVERIFY(!frame.docElement().hasAttributes());
    const KpFrame read(frame.docElement());
    QCOMPARE(read.width, 0.0);
    QCOMPARE(read.shadowX, 1.0);
    QCOMPARE(read.shadowY, 2.5);
    QCOMPARE(read.shadowOpacity, 200);
    QCOMPARE(frame.toolTip(), QString("Breite: 0 mm\nRGB-Wert: 000000"));

    const QString translucent = folder("frames/demo/glass", "frame.xml",
                                       "<frame color=\"80ff8000\" width=\"1.5\"/>");
    // The first tooltip was composed before this line, so the two checks together cover the host's
    // initial language and "de". The width keeps its decimal point under "de" as well.
    myEnv->host.languageCode = "de";
    QCOMPARE(KpResourceFrame(QDir(translucent)).toolTip(),
             QString("Breite: 1.5 mm\nRGB-Wert: FF8000\nTransparenz-Wert: 50%"));

    const QString filter = folder("filters/demo/none");
    KpResourceFilterImg filterResource{QDir(filter)};
    QCOMPARE(filterResource.docElement().tagName(), QString("filter"));
    QVERIFY(filterResource.docElement().firstChildElement().isNull());
    // The path is given although no such file exists in the folder.
    QCOMPARE(filterResource.xmlFilePath(), QDir(filter).absoluteFilePath("filter.xml"));
}

void tst_KpDataResources::newOwnResources()
{
    const QDir own(folder("colors/own"));
    // trySaveNew() returns a new object that the caller must delete, or null if nothing was saved.
    std::unique_ptr<KpResourceColor> colour(
        KpResourceColor::trySaveNew(own, QColor(0x12, 0xab, 0x34, 0x80)));
    QVERIFY(colour);
    // The folder name is the running number padded to eight digits; init() has set the counter to
    // 0, so the first one is 1.
    QCOMPARE(colour->dirName(), QString("00000001"));
    const QByteArray written = readFile(colour->absoluteFilePath("color.xml"));
    QVERIFY(written.startsWith("<?xml version=") && written.contains("UTF-8"));
    QVERIFY(written.contains("color=\"8012ab34\""));
    // Opens the folder again with a second object, so the colour, including its alpha of 0x80, is
    // proved to come from the disc.
    QCOMPARE(KpResourceColor(QDir(colour->absolutePath())).color(),
             QColor(0x12, 0xab, 0x34, 0x80));
    // A null document is refused, and on the next line a parent folder that does not exist is not
    // created on the way. Both give null.
    QVERIFY(!KpResourceColor::trySaveNew(own, QDomDocument()));
    QVERIFY(!KpResourceColor::trySaveNew(QDir(own.filePath("missing/deeper")), QColor(Qt::red)));

    // The colour dialog: cancelled gives nothing, a choice a new resource.
    auto dialogs = KpScriptedDialogs::install();
    // No colour has been queued yet, and the scripted dialog then acts as if it had been
    // cancelled.
    QVERIFY(!KpResourceColor::tryEditAndSaveNew(own));
    dialogs->colors << QColor(Qt::blue);
    std::unique_ptr<KpResourceColor> chosen(KpResourceColor::tryEditAndSaveNew(own));
    QVERIFY(chosen);
    QCOMPARE(chosen->color(), QColor(Qt::blue));

    // Frames and filters write only what differs from the defaults.
    KpFrame frame(QColor(255, 0, 0), 2.0);
    std::unique_ptr<KpResourceFrame> frameResource(
        KpResourceFrame::trySaveNew(QDir(folder("frames/own")), frame));
    QVERIFY(frameResource);
    // Parses the written file itself, because the point is which attributes reach the disc.
    const QDomElement frameElement =
        parseElement(QString::fromUtf8(readFile(frameResource->xmlFilePath())));
    QCOMPARE(frameElement.tagName(), QString("frame"));
    QCOMPARE(frameElement.attribute("color"), QString("ffff0000"));
    QCOMPARE(frameElement.attribute("width").toDouble(), 2.0);
    // Shadow values equal to the defaults are left out. A later change of the defaults in KpFrame
    // would therefore change how such saved frames are read.
    QVERIFY(!frameElement.hasAttribute("hasShadow"));
    QVERIFY(!frameElement.hasAttribute("shadowBlurWidth"));

    KpFilterImg filter;
    filter.isMonochrome = true;
    std::unique_ptr<KpResourceFilterImg> filterResource(
        KpResourceFilterImg::trySaveNew(QDir(folder("filters/own")), filter));
    QVERIFY(filterResource);
    const QDomElement filterElement =
        parseElement(QString::fromUtf8(readFile(filterResource->xmlFilePath())));
    QCOMPARE(filterElement.tagName(), QString("filter"));
    QVERIFY(!filterElement.firstChildElement("monochrome").isNull());
    QVERIFY(KpFilterImg(KpVarnLayoutElement(filterResource->docElement())).isMonochrome);
}

// A colour chosen for the customer's own colours ("Add new Color Template") while the disc
// takes no more bytes: nothing is kept, and one box says why and what to do (before, the
// choice vanished without a word).
void tst_KpDataResources::newOwnColourOnAFullDiscIsToldInOneBox()
{
    const QDir own(folder("colors/own"));
    auto dialogs = KpScriptedDialogs::install();
    dialogs->colors << QColor(Qt::blue);
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    // Drops texts collected earlier, so that the comparison below sees the boxes of this save
    // alone.
    KpEditorTestSupport::boxTexts().clear();
    KpResourceColor* made = nullptr;
    // The result is stored in a variable outside the lambda because onAFullDisc() returns its own
    // success flag, which must be true for the check to mean anything.
    QVERIFY(KpTestSupport::onAFullDisc(10, [&] { made = KpResourceColor::tryEditAndSaveNew(own); }));
    QVERIFY(!made);
    // One list entry stands for one box, with its parts joined by "|". Comparing the whole list
    // also catches a second box.
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Template not saved.|The template could not be saved: there is not enough "
                         "free disc space in the data folder, or its files could not be written. "
                         "Your product stays as it is. Please free some disc space and then save the "
                         "template again."));
    // The failed save must not leave a half-made folder behind, since it would sit among the
    // customer's own colours.
    QCOMPARE(own.entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void tst_KpDataResources::editColour()
{
    const QString path = folder("colors/own/00000007", "color.xml", "<color color=\"ff102030\"/>");
    KpResourceColor resource{QDir(path)};
    auto dialogs = KpScriptedDialogs::install();
    // The same colour writes nothing; cancelled neither.
    dialogs->colors << QColor(0x10, 0x20, 0x30);
    // One colour is queued for two calls: the first edit() takes it and finds it unchanged, the
    // second finds the queue empty and counts as cancelled.
    QVERIFY(!resource.edit());
    QVERIFY(!resource.edit());
    // The comparison is byte for byte. Even a rewrite with the same colour would show if it added,
    // say, an XML declaration.
    QCOMPARE(readFile(path + "/color.xml"), QByteArray("<color color=\"ff102030\"/>"));
    dialogs->colors << QColor(Qt::red);
    QVERIFY(resource.edit());
    QCOMPARE(KpResourceColor(QDir(path)).color(), QColor(Qt::red));

    // A folder without a readable file gets one.
    const QString bare = folder("colors/own/00000008");
    KpResourceColor fresh{QDir(bare)};
    dialogs->colors << QColor(Qt::green);
    QVERIFY(fresh.edit());
    QCOMPARE(KpResourceColor(QDir(bare)).color(), QColor(Qt::green));

    // A write that fails answers false; the change stays in memory.
    const QString blocked = folder("colors/own/00000009");
    // Creates a directory with the name of the file, so color.xml cannot be opened for writing.
    QVERIFY(QDir().mkpath(blocked + "/color.xml"));
    KpResourceColor stuck{QDir(blocked)};
    dialogs->colors << QColor(Qt::yellow);
    // A false from edit() can mean unchanged, cancelled or not written. In the last case color()
    // already gives the new value, so a caller cannot take false to mean that the object is as
    // before.
    QVERIFY(!stuck.edit());
    QCOMPARE(stuck.color(), QColor(Qt::yellow));
}

void tst_KpDataResources::colourAsBackground()
{
    const QString path = folder("colors/demo/blue", "color.xml", "<color color=\"ff0000ff\"/>");
    const KpResourceColor resource{QDir(path)};
    // A null scene is answered with false and does not crash.
    QVERIFY(!resource.applyToScene(nullptr));
    KpGScene* scene = myGroup->kpgscene();
    QVERIFY(resource.applyToScene(scene));
    // Both pages are changed in a single undo step, so the customer takes the whole action back at
    // once.
    QCOMPARE(myProduct->undoStack()->count(), 1);
    QCOMPARE(myProduct->undoStack()->text(0), QString("SetNewBackgroundColor"));
    // Each page gets a blue colour area; the white background of page 4 is gone.
    const QList<KpGIBase*> backgrounds = myGroup->backgroundObjectsOfPages(scene->pageList());
    QCOMPARE(backgrounds.size(), 2);
    for (KpGIBase* background : backgrounds) {
        auto* area = dynamic_cast<KpGIColor*>(background);
        QVERIFY(area);
        QCOMPARE(area->color(), QColor(Qt::blue));
    }
    myProduct->undoStack()->undo();
    // One undo restores the start: page 4 has its white background again and page 5 has none,
    // which makes one in total.
    QCOMPARE(myGroup->backgroundObjectsOfPages(scene->pageList()).size(), 1);
}

void tst_KpDataResources::frameGoesToTheFirstFrameableItem()
{
    const QString path = folder("frames/demo/red", "frame.xml",
                                "<frame color=\"ffff0000\" width=\"3\"/>");
    const KpResourceFrame resource{QDir(path)};
    KpGScene* scene = myGroup->kpgscene();
    // Taken before the first change, so the pointers below refer to the items as they were loaded,
    // whatever happens to the child order later.
    const QList<QGraphicsItem*> items = children();
    QCOMPARE(items.size(), 4);
    // Nothing selected: the background and the locked box are passed over; the colour area
    // is framed.
    QVERIFY(resource.applyToScene(scene));
    QCOMPARE(myProduct->undoStack()->text(0), QString("newFrame"));
    KpGIFrame* background = KpGIFrame::toKpGIFrame(items[0]);
    KpGIFrame* locked = KpGIFrame::toKpGIFrame(items[1]);
    KpGIFrame* area = KpGIFrame::toKpGIFrame(items[2]);
    KpGIFrame* free = KpGIFrame::toKpGIFrame(items[3]);
    QVERIFY(!background->frame());
    QVERIFY(!locked->frame());
    QVERIFY(area->frame());
    QCOMPARE(area->frame()->width, 3.0);
    QCOMPARE(area->frame()->color, QColor(Qt::red));
    // One call frames one item: the search stops at the colour area although the free box could
    // take a frame too.
    QVERIFY(!free->frame());

    // The selected item is framed first; items before it are not looked at.
    items[3]->setSelected(true);
    // The colour area comes earlier in the child order, but the search now starts from the
    // selected box.
    QVERIFY(resource.applyToScene(scene));
    QVERIFY(free->frame());
    myProduct->undoStack()->undo();
    QVERIFY(!free->frame());
}

void tst_KpDataResources::filterSkipsBackgroundsAndLockedBoxes()
{
    KpFilterImg sepia;
    sepia.hasColorTint = true;
    std::unique_ptr<KpResourceFilterImg> resource(
        KpResourceFilterImg::trySaveNew(QDir(folder("filters/own")), sepia));
    // From here on the resource is known to exist; the lines below use it without a further check.
    QVERIFY(resource);
    KpGScene* scene = myGroup->kpgscene();
    const QList<QGraphicsItem*> items = children();
    QVERIFY(resource->applyToScene(scene));
    // The items at 1 and 3 are the two image boxes. The other two are colour areas, which have no
    // picture to filter.
    auto* locked = dynamic_cast<KpGIImg*>(KpGIFrame::toKpGIFrame(items[1]));
    auto* free = dynamic_cast<KpGIImg*>(KpGIFrame::toKpGIFrame(items[3]));
    QVERIFY(locked && free);
    // can_edit_frame="false" in the spread keeps filters away from the box as well as frames.
    QVERIFY(!locked->filter());
    QVERIFY(free->filter());
    QVERIFY(free->filter()->hasColorTint);
    // Filters use the same undo text as frames.
    QCOMPARE(myProduct->undoStack()->text(0), QString("newFrame"));

    // Only boxes that cannot take a filter: nothing happens.
    myProduct->undoStack()->undo();
    free->setCanEditFrame(false);
    QVERIFY(!resource->applyToScene(scene));
    // The index is checked and not the count, because an undone command stays on the stack for
    // redo. The count is still 1 here, while a newly pushed command would move the index to 1.
    QCOMPARE(myProduct->undoStack()->index(), 0);
}

// The expected values are copies of what the lab files contain, so changing one of those files
// means changing this test with it.
void tst_KpDataResources::shippedResources()
{
    // The demo lab's colours, frames and filters are read as written.
    KpResourceColor red{QDir(myEnv->tree.resources("colors/lab/red"))};
    QCOMPARE(red.color(), QColor(0xc0, 0x39, 0x2b));
    QCOMPARE(red.name(), QString("Red"));
    const KpFrame frame(KpResourceFrame(QDir(myEnv->tree.resources("frames/lab/shadow")))
                            .docElement());
    QVERIFY(frame.hasShadow);
    QCOMPARE(frame.width, 3.0);
    const KpFilterImg grey(KpResourceFilterImg(QDir(myEnv->tree.resources("filters/lab/grey")))
                               .docElement());
    QVERIFY(grey.isMonochrome);
    QVERIFY(!grey.hasColorTint);
}

// The demo lab's Sepia keeps the picture: dark stays dark brown, bright becomes cream, and
// the filter thumbnails have a real sample picture to show it on.
void tst_KpDataResources::shippedSepiaAndFilterSample()
{
    const KpFilterImg sepia(
        KpResourceFilterImg(QDir(myEnv->tree.resources("filters/lab/sepia"))).docElement());
    // One pixel for each grey level: the x position is the input brightness, so out.pixel(128, 0)
    // is what the filter makes of grey 128.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, x, x));
    QPixmap pixmap = QPixmap::fromImage(ramp);
    KpFilterImgPainter().applyFilterOnPixmap(pixmap, &sepia);
    // The format with an alpha channel lets the checks below see whether the filter has made
    // pixels transparent.
    const QImage out = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb dark = out.pixel(0, 0), middle = out.pixel(128, 0), bright = out.pixel(255, 0);
    QCOMPARE(qAlpha(dark), 255);
    QCOMPARE(qAlpha(bright), 255);
    // The input spans 255 grey levels and more than 180 must remain. A tint that covers the
    // picture evenly would squeeze the range and fail.
    QVERIFY2(qGray(bright) - qGray(dark) > 180,
             qPrintable(QString("%1 .. %2").arg(qGray(dark)).arg(qGray(bright))));
    QVERIFY(qGray(dark) < qGray(middle) && qGray(middle) < qGray(bright));
    // Brown: red above green above blue in the middle tones.
    QVERIFY(qRed(middle) > qGreen(middle) && qGreen(middle) > qBlue(middle));

    // Read from the source bundle and not from the temporary tree. If the file cannot be loaded,
    // the image is null and the size check below fails.
    const QImage sample(KpEditorTestSupport::bundleSource() +
                        "/Kpfun/Resources/icons/filter_thumb_img.png");
    QCOMPARE(sample.size(), QSize(150, 150));
    QSet<QRgb> colours;
    // Every third pixel each way gives 50 x 50 = 2500 samples. More than 200 different colours
    // among them are expected of a real picture, not of a flat drawing.
    for (int y = 0; y < sample.height(); y += 3)
        for (int x = 0; x < sample.width(); x += 3)
            colours.insert(sample.pixel(x, y));
    QVERIFY(colours.size() > 200);
}

// The demo clipart "Star" is about 10 cm at 300 dpi (its natural size is its maximum size,
// so it can be drawn to a useful size), and the demo oval mask has a soft edge of grey steps
// instead of one-bit stairs.
void tst_KpDataResources::shippedStarAndOvalAreLargeAndSmooth()
{
    const QString star = myEnv->tree.resources("cliparts/demo/star");
    const QImage foreground(star + "/foreground_img/original.png");
    const QImage shape(star + "/foreground_transparency/original.png");
    // The mask has to match the picture pixel for pixel in size. Two files that fail to load would
    // both be empty and pass here, but the width check below then fails with 0.
    QCOMPARE(foreground.size(), shape.size());
    // Natural size at 300 dpi with 2.54 (pixels per layout unit 300 x 0.1 / 2.54).
    const double natural = foreground.width() / (300 * 0.1 / 2.54);
    // 300 x 0.1 / 2.54 is about 11.81 pixels per unit, so the limit of 80 units needs 945 pixels:
    // 945 / 11.81 = 80.01 passes, 944 gives 79.93 and fails.
    QVERIFY2(natural >= 80.0, qPrintable(QString::number(natural)));

    for (const QString& picture : {star + "/foreground_transparency/original.png",
                                   myEnv->tree.resources("masks/demo/oval/transparency/original.png")}) {
        // In this format a pixel is one byte, so the bytes of a scan line can be read directly as
        // grey levels from 0 to 255.
        const QImage grey = QImage(picture).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(grey.width() >= 800);
        // Along the middle row: black outside, white inside, and several steps between.
        QSet<int> levels;
        const uchar* row = grey.constScanLine(grey.height() / 2);
        // The loop stops at the width and not at the end of the scan line, which may be padded to
        // a multiple of four bytes.
        for (int x = 0; x < grey.width(); ++x)
            levels.insert(row[x]);
        QVERIFY(levels.contains(0) && levels.contains(255));
        // A one-bit mask would give just the two levels 0 and 255. Four or more means at least two
        // grey steps on the edges.
        QVERIFY2(levels.size() >= 4, qPrintable(picture));
    }
}

// Supplies main() with the application object that pixmaps and dialogs need. The moc file is
// included after it because a class with Q_OBJECT in a .cpp file needs its generated code in the
// same unit.
QTEST_MAIN(tst_KpDataResources)
#include "tst_KpDataResources.moc"
