// Masks, collages, cliparts and decorations: which folders are usable, the alpha split, the
// conversion of decorations given as picture and XML, the visible part, placement data and
// hostile references.

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"

#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

// The suffix of the path chooses the file format. A failed save comes back as false, so the tests
// can wrap the call in QVERIFY.
bool saveFilled(const QString& path, const QSize& size, const QColor& color)
{
    // QImage::save() does not create folders, so the layer folders such as "transparency" are made
    // here first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(color);
    return picture.save(path);
}

} // namespace

// A mask is a folder with one subfolder per layer and an optional "mask_info.xml". Most tests
// write such a folder, build a mask from it and compare sizes, pixels or placement. usability()
// and placement() use one folder name for all their rows and rely on init() providing a new host
// for each row.
class tst_KpResourceMask : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void usability_data();
    void usability();
    void alphaSplit();
    void alphaSplitWithoutAlpha();
    void convertTwice();
    void decorationTriesEachStemOnce();
    void hostileNamesRefused();
    void convertOutsideRefused();
    void visiblePart();
    void visiblePartFromInfo();
    void placement_data();
    void placement();
    void originalImageRectFallback();
    void foregroundComposition();
    void clipartSize_data();
    void clipartSize();
    void thumbFromLayers();

private:
    // Forms the path and creates nothing, so a name that was never written to stands for a mask
    // without files.
    QString maskFolder(const QString& name) const
    {
        return myEnv->tree.resources("masks/shapes/" + name);
    }

    std::unique_ptr<KpEditorHost> myEnv;
};

void tst_KpResourceMask::init()
{
    myEnv = std::make_unique<KpEditorHost>();
}

void tst_KpResourceMask::cleanup()
{
    myEnv.reset();
}

// A transparency or a background is enough by itself, whereas a foreground picture needs its
// transparency beside it.
void tst_KpResourceMask::usability_data()
{
    QTest::addColumn<QStringList>("subFolders");
    QTest::addColumn<bool>("usable");
    QTest::newRow("transparency") << QStringList{"transparency"} << true;
    QTest::newRow("background only") << QStringList{"background_img"} << true;
    QTest::newRow("foreground picture only") << QStringList{"foreground_img"} << false;
    QTest::newRow("foreground pair") << QStringList{"foreground_img", "foreground_transparency"}
                                     << true;
    QTest::newRow("nothing") << QStringList() << false;
}

void tst_KpResourceMask::usability()
{
    QFETCH(QStringList, subFolders);
    QFETCH(bool, usable);
    const QString folder = maskFolder("m");
    // The folder is made even when the row has no layers, so "nothing" tests an empty folder and
    // not a missing one.
    QVERIFY(QDir().mkpath(folder));
    for (const QString& sub : subFolders)
        QVERIFY(saveFilled(folder + "/" + sub + "/original.jpg", QSize(10, 10), Qt::white));
    // Expected for unusable rows only: announcing a message that never comes would fail the usable
    // ones.
    if (!usable)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has not sufficient files"));
    std::unique_ptr<KpResourceMask> mask(KpResourceMask::tryNew(folder));
    QCOMPARE(bool(mask), usable);
}

// A foreground picture with alpha is split into a colour picture and a grey picture of its alpha,
// and putting the two together again must give the alpha back.
void tst_KpResourceMask::alphaSplit()
{
    const QString folder = maskFolder("star");
    QImage picture(40, 20, QImage::Format_ARGB32);
    // The colour is red everywhere and only the alpha varies, so the differences checked below can
    // come from nothing else.
    picture.fill(QColor(255, 0, 0, 0));
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is saved. The opaque block covers x 10 to 29 and y 5 to 14.
    QPainter(&picture).fillRect(QRect(10, 5, 20, 10), QColor(255, 0, 0, 255));
    QVERIFY(QDir().mkpath(folder + "/foreground"));
    QVERIFY(picture.save(folder + "/foreground/original.png"));
    KpResourceMask mask(folder, true);
    QVERIFY(mask.foregroundImg());
    QVERIFY(mask.foregroundTransparency());
    const QImage alpha(folder + "/foreground_transparency/original.jpg");
    QCOMPARE(alpha.size(), QSize(40, 20));
    // Pixel (20, 10) lies in the opaque block and (2, 2) outside it. The wide limits allow for
    // JPEG, which does not keep exactly 255 and 0.
    QVERIFY(qGray(alpha.pixel(20, 10)) > 200);
    QVERIFY(qGray(alpha.pixel(2, 2)) < 50);
    // The composition gives the alpha back.
    const QImage composed = mask.originalForeground().toImage();
    QVERIFY(qAlpha(composed.pixel(20, 10)) > 200);
    QVERIFY(qAlpha(composed.pixel(2, 2)) < 50);
}

// RGB32 and JPEG both lack an alpha channel, so there is nothing to split.
void tst_KpResourceMask::alphaSplitWithoutAlpha()
{
    const QString folder = maskFolder("flat");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(QDir().mkpath(folder + "/foreground"));
    QVERIFY(picture.save(folder + "/foreground/original.jpg"));
    // Two warnings are expected, one for the reason and one for the failed split.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No Alpha Channel"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("failed for"));
    KpResourceMask mask(folder, false);
    QVERIFY(!mask.foregroundImg());
    // A failed split must not leave a folder behind that would later look like a finished layer.
    QVERIFY(!QFileInfo::exists(folder + "/foreground_img"));
}

// A decoration given as a picture and an XML file is turned into a mask folder once; later calls
// work from that folder.
void tst_KpResourceMask::convertTwice()
{
    // The stem is a path without suffix. The picture and the XML file lie beside each other under
    // it, and the new folder takes the stem itself as its name.
    const QString stem = myEnv->tree.resources("decoration/7001-inlet");
    QVERIFY(saveFilled(stem + ".png", QSize(300, 200), Qt::white));
    QVERIFY(writeFile(stem + ".xml", "<deco><pos><x>20</x><y>10</y></pos>"
                                     "<size><width>260</width><height>x</height></size></deco>"));
    std::unique_ptr<KpResourceMask> first(KpResourceMask::tryNew(stem));
    QVERIFY(first);
    QVERIFY(QFileInfo(stem).isDir());
    // The PNG becomes a JPEG layer with its size in pixels unchanged.
    QCOMPARE(QImage(stem + "/foreground_img/original.jpg").size(), QSize(300, 200));
    QCOMPARE(first->originalImageRect(), QRectF(20, 10, 260, 0)); // "x" counts as 0
    // A second look uses the folder without converting again.
    QVERIFY(writeFile(stem + ".xml", "<broken"));
    std::unique_ptr<KpResourceMask> second(KpResourceMask::tryNew(stem));
    QVERIFY(second);
    QCOMPARE(second->originalImageRect(), QRectF(20, 10, 260, 0));
    // Converting into an existing folder is refused.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Target resource exists already"));
    QVERIFY(!KpResourceMask::tryConvert(stem));
}

// The folder search and the host's list lead to the same decoration, which must not be converted
// several times.
void tst_KpResourceMask::decorationTriesEachStemOnce()
{
    const QString stem = myEnv->tree.resources("decoration/7001-inlet");
    QVERIFY(saveFilled(stem + ".png", QSize(30, 20), Qt::white));
    QVERIFY(writeFile(stem + ".xml", "<deco/>"));
    // Two names with different suffixes, one of them in capitals, share one stem that also lies in
    // the searched folder.
    myEnv->host.standardFiles["7001-inlet"] = QStringList{stem + ".PNG", stem + ".xml"};
    // One warning is announced for the XML without position and size, and the mask is made
    // regardless.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Could not parse"));
    std::unique_ptr<KpResourceMask> mask(KpResourceMask::tryCreateDecoration(
        {QDir(myEnv->tree.resources("decoration"))}, "7001", "inlet"));
    QVERIFY(mask);
    QCOMPARE(myEnv->host.calls("loadImage"), 1 + 0); // the picture was converted once
    // The mask is usable for its picture, but no placement data came out of the XML.
    QVERIFY(!mask->hasMaskInfo());
    // Nothing found: null.
    QVERIFY(!KpResourceMask::tryCreateDecoration({}, "6002", "inlet"));
}

// The names become part of file names, so one that could lead out of the folder is turned down,
// whether it comes as the first or as the second name.
void tst_KpResourceMask::hostileNamesRefused()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused name"));
    QVERIFY(!KpResourceMask::tryCreateDecoration({}, "../6001", "inlet"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused name"));
    QVERIFY(!KpResourceMask::tryCreateDecoration({}, "6001", ".."));
    // The refusal comes before the host is asked for files at all.
    QCOMPARE(myEnv->host.calls("pathsOfStandardProductFileResearch"), 0);
}

// Conversion writes a folder next to its source, so it is allowed below the resources only.
void tst_KpResourceMask::convertOutsideRefused()
{
    QTemporaryDir outside;
    const QString stem = outside.path() + "/evil";
    QVERIFY(saveFilled(stem + ".png", QSize(10, 10), Qt::white));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the resources"));
    QVERIFY(!KpResourceMask::tryConvert(stem));
    QVERIFY(!QFileInfo::exists(stem));
    // A link inside the resources that leads outside is judged by where it leads.
    QVERIFY(QDir().mkpath(myEnv->tree.resources("decoration")));
    // By its text, the path used below lies inside the resources; through this link it ends in the
    // temporary folder.
    QVERIFY(QFile::link(outside.path(), myEnv->tree.resources("decoration/out")));
    QVERIFY(saveFilled(outside.path() + "/x.png", QSize(10, 10), Qt::white));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("outside the resources"));
    QVERIFY(!KpResourceMask::tryConvert(myEnv->tree.resources("decoration/out/x")));
    // Checked at the real target, since a folder written through the link would appear there.
    QVERIFY(!QFileInfo::exists(outside.path() + "/x"));
}

// The visible part is found from the white area of the transparency and given in fractions of the
// picture's size.
void tst_KpResourceMask::visiblePart()
{
    const QString folder = maskFolder("window");
    QImage shape(100, 100, QImage::Format_RGB32);
    shape.fill(Qt::black);
    // White covers x 10 to 89 and y 20 to 79. The PNG below keeps the edges sharp, which a lossy
    // format would blur.
    QPainter(&shape).fillRect(QRect(10, 20, 80, 60), Qt::white);
    QVERIFY(QDir().mkpath(folder + "/transparency"));
    QVERIFY(shape.save(folder + "/transparency/original.png"));
    KpResourceMask mask(folder, false);
    const QRectF visible = mask.visibleSubRect();
    // The expected values lie 0.02 outside the outermost white pixels: left 0.10 - 0.02 = 0.08,
    // top 0.20 - 0.02 = 0.18, right 0.89 + 0.02 = 0.91, bottom 0.79 + 0.02 = 0.81.
    QVERIFY(qAbs(visible.left() - 0.08) < 1e-9);
    QVERIFY(qAbs(visible.top() - 0.18) < 1e-9);
    QVERIFY(qAbs(visible.right() - 0.91) < 1e-9);
    QVERIFY(qAbs(visible.bottom() - 0.81) < 1e-9);
    // Without any picture: the whole mask.
    KpResourceMask empty(maskFolder("none"), false);
    QCOMPARE(empty.determineVisibleSubRect(), QRectF(0, 0, 1, 1));
}

// A rectangle in the info file takes precedence: the picture is white all over, yet a part of it
// is reported.
void tst_KpResourceMask::visiblePartFromInfo()
{
    const QString folder = maskFolder("frame");
    QVERIFY(saveFilled(folder + "/transparency/original.png", QSize(200, 100), Qt::white));
    QVERIFY(writeFile(folder + "/mask_info.xml",
                      "<mask_info><visible_subrect x=\"20\" y=\"10\" width=\"100\" "
                      "height=\"50\"/></mask_info>"));
    KpResourceMask mask(folder, false);
    // Pixels become fractions of the 200 by 100 picture: 20/200 = 0.1, 10/100 = 0.1, 100/200 = 0.5
    // and 50/100 = 0.5.
    QCOMPARE(mask.visibleSubRect(), QRectF(0.1, 0.1, 0.5, 0.5));
}

void tst_KpResourceMask::placement_data()
{
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("turns");
    QTest::addColumn<bool>("fixedWidth");
    QTest::addColumn<bool>("fixedHeight");
    // An empty array stands for no info file at all, which gives alignment 0 and not the centring
    // of the next row.
    QTest::newRow("no info") << QByteArray() << 0 << true << false << false;
    QTest::newRow("no aspect element: centred")
        << QByteArray("<mask_info/>") << int(Qt::AlignCenter) << true << false << false;
    // "Right" with a capital letter is still understood as an alignment.
    QTest::newRow("Right, bottom")
        << QByteArray("<mask_info><aspectratio halign=\"Right\" valign=\"bottom\"/>"
                      "<turns_with_orientation value=\"false\"/></mask_info>")
        << int(Qt::AlignRight | Qt::AlignBottom) << false << false << false;
    // An aspect element without attributes gives 0, unlike a missing one. The orientation value
    // does heed capitals: "False" does not switch the turning off.
    QTest::newRow("no attributes")
        << QByteArray("<mask_info><aspectratio/><turns_with_orientation value=\"False\"/>"
                      "</mask_info>")
        << 0 << true << false << false;
    // At most one side is fixed. If both are given, the width is taken and the height is not
    // marked as fixed.
    QTest::newRow("both sizes: fixed width")
        << QByteArray("<mask_info><layout_rect_in_deco_pixel_with_fixed_width_or_height "
                      "width=\"10\" height=\"20\"/></mask_info>")
        << int(Qt::AlignCenter) << true << true << false;
    QTest::newRow("height only")
        << QByteArray("<mask_info><layout_rect_in_deco_pixel_with_fixed_width_or_height "
                      "height=\"20\"/></mask_info>")
        << int(Qt::AlignCenter) << true << false << true;
}

void tst_KpResourceMask::placement()
{
    QFETCH(QByteArray, info);
    QFETCH(int, alignment);
    QFETCH(bool, turns);
    QFETCH(bool, fixedWidth);
    QFETCH(bool, fixedHeight);
    const QString folder = maskFolder("p");
    QVERIFY(saveFilled(folder + "/transparency/original.png", QSize(10, 10), Qt::white));
    if (!info.isEmpty())
        QVERIFY(writeFile(folder + "/mask_info.xml", info));
    KpResourceMask mask(folder, false);
    // Compared as int, because the column holds plain numbers and combined flags.
    QCOMPARE(int(mask.alignment()), alignment);
    QCOMPARE(mask.tursWithOrientation(), turns);
    QCOMPARE(mask.hasFixedWidth(), fixedWidth);
    QCOMPARE(mask.hasFixedHeight(), fixedHeight);
}

// First an anchored rectangle from the info file, then the fallback when the file gives none.
void tst_KpResourceMask::originalImageRectFallback()
{
    const QString folder = maskFolder("deco");
    QVERIFY(saveFilled(folder + "/background_img/original.png", QSize(120, 80), Qt::white));
    QVERIFY(saveFilled(folder + "/foreground_img/original.png", QSize(60, 40), Qt::white));
    QVERIFY(writeFile(folder + "/mask_info.xml",
                      "<mask_info><original_image_rect x=\"50\" y=\"40\" width=\"20\" "
                      "height=\"10\" halign=\"center\" valign=\"bottom\"/></mask_info>"));
    KpResourceMask anchored(folder, false);
    // The given x and y are the anchor and not the corner: centred gives 50 - 20/2 = 40, bottom
    // gives 40 - 10 = 30.
    QCOMPARE(anchored.originalImageRect(), QRectF(40, 30, 20, 10));
    QVERIFY(writeFile(folder + "/mask_info.xml", "<mask_info/>"));
    // A second object is built because the info file has changed since the first one was made.
    KpResourceMask fallback(folder, false);
    // Announced after the constructor, since the warning belongs to the query below.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Rect is Null"));
    // The size comes from the background picture, 120 by 80, and not from the 60 by 40 foreground.
    QCOMPARE(fallback.originalImageRect(), QRectF(0, 0, 120, 80));
}

void tst_KpResourceMask::foregroundComposition()
{
    const QString folder = maskFolder("alpha");
    // A middle grey of 128 should turn into an alpha of about 128, which tells a real conversion
    // from plain opaque or transparent.
    QVERIFY(saveFilled(folder + "/foreground_transparency/original.png", QSize(16, 8),
                       QColor(128, 128, 128)));
    KpResourceMask mask(folder, false);
    // Without a foreground picture: black with the given alpha.
    const QImage composed = mask.loadOriginalForeground().toImage();
    QCOMPARE(composed.size(), QSize(16, 8));
    QCOMPARE(qRed(composed.pixel(3, 3)), 0);
    QVERIFY(qAbs(qAlpha(composed.pixel(3, 3)) - 128) <= 2);
    // Composed once while its pictures stay loaded (a decoration is drawn on every repaint);
    // after unloading, from the pictures read anew.
    const qint64 first = mask.loadOriginalForeground().cacheKey();
    QCOMPARE(mask.loadOriginalForeground().cacheKey(), first);
    mask.unloadOriginalForeground();
    const QPixmap again = mask.loadOriginalForeground();
    // A new key with equal pixels means that the picture was really built anew and came out the
    // same.
    QVERIFY(again.cacheKey() != first);
    QCOMPARE(again.toImage(), composed);
    KpResourceMask none(maskFolder("nothing"), false);
    QVERIFY(none.loadOriginalForeground().isNull());
}

void tst_KpResourceMask::clipartSize_data()
{
    QTest::addColumn<QSizeF>("pixels");
    QTest::addColumn<QSizeF>("pageGroup");
    QTest::addColumn<QSizeF>("size");
    // A third of the page group's width is 30/3 = 10, and the 2:1 shape of the picture gives the
    // height 5.
    QTest::newRow("scaled to a third") << QSizeF(600, 300) << QSizeF(30, 30) << QSizeF(10, 5);
    // A third would be 300/3 = 100, more than the natural 20 by 10, so the clipart is not
    // enlarged.
    QTest::newRow("natural size") << QSizeF(600, 300) << QSizeF(300, 300) << QSizeF(20, 10);
}

void tst_KpResourceMask::clipartSize()
{
    QFETCH(QSizeF, pixels);
    QFETCH(QSizeF, pageGroup);
    QFETCH(QSizeF, size);
    QCOMPARE(KpResourceMask::clipartSize(pixels, 1.0, 300, pageGroup), size);
}

// The folder has no thumbnail yet, so it is composed from the layers and also written to
// "thumb.jpg".
void tst_KpResourceMask::thumbFromLayers()
{
    const QString folder = maskFolder("thumb");
    QVERIFY(saveFilled(folder + "/transparency/original.png", QSize(40, 40), Qt::white));
    KpResourceMask mask(folder, false);
    const QPixmap thumb = mask.thumb(true);
    QVERIFY(!thumb.isNull());
    QVERIFY(QFileInfo::exists(folder + "/thumb.jpg"));
    // The transparency's white becomes black (inverted) in the thumbnail.
    QVERIFY(qGray(thumb.toImage().pixel(5, 5)) < 50);
}

// As in any Qt test with its class in the .cpp file, the include of the moc output has to follow
// the class.
QTEST_MAIN(tst_KpResourceMask)
#include "tst_KpResourceMask.moc"
