// Pictures with transparent parts are shown on white; every file written without alpha
// (order copies, the picture editor's save, the photo-fun product, thumbnails) has them on
// white too.  Each case writes its file, opens it again and reads its pixels.

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>

#include <functional>
#include <memory>

#include "CartViewSupport.h"
#include "KpCanvas.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpImageSettings.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunDisplay.h"
#include "KpPhotoFunTemplate.h"

using namespace CartView;

namespace {

// 40 x 30: the upper half fully transparent, the lower half opaque red; with a colour table
// (transparent as one of its entries) when palette is set.
QString transparentPng(const QString& name, bool palette = false)
{
    // QImage leaves new pixels uninitialised, so the fill has to cover them first. Qt::transparent
    // is black with alpha 0, so a writer that merely dropped the alpha would leave the upper half
    // black, not white.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 15; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgba(255, 0, 0, 255));
    // The conversion comes after painting, because setPixel on an indexed image takes a table
    // index instead of a colour.
    if (palette)
        image = image.convertToFormat(QImage::Format_Indexed8);
    const QString path = scratchPath(QStringLiteral("pictures/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty path means failure, here and in the writers below; the test checks for it before it
    // reads anything.
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}

// Registers the PNG as a stored picture, with directory and file name passed separately. A null
// pointer answers a failed creation or a failed save, so each caller tests it before use.
KpImagePtr storePicture(const QString& name, bool palette = false)
{
    const QFileInfo file(transparentPng(name, palette));
    KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
    if (picture && !picture->save())
        return KpImagePtr();
    return picture;
}

// A frame template of one dark colour whose picture area is the whole template.
KpPhotoFunTemplate::Ptr darkFrame()
{
    // Old frame files go first, so that the "Frames" group holds nothing left over from an earlier
    // run.
    KpConfig* config = KpConfig::instance();
    QDir(config->photoFunDirectory()).removeRecursively();
    for (const QString& folder : {config->photoFunCategoriesDirectory(), config->photoFunTemplatesDirectory(),
                                  config->photoFunThumbnailsDirectory()})
        QDir().mkpath(folder);
    // The template list is shared, so it is emptied before loading; first() below is meant to be
    // the frame written here.
    KpPhotoFunTemplate::clearList();
    // Each channel lies at least 165 below white. A frame showing through the transparent half
    // therefore fails the check, whose tolerance is 6.
    const QColor dark(20, 90, 30);
    // The chain stops at the first file that can't be written and answers a null frame. The
    // template is 40 x 30 to match the image area in the XML, so the picture covers it fully.
    if (!KpTestSupport::writeJpeg(config->photoFunTemplatesDirectory() + QStringLiteral("/dark.jpg"), QSize(40, 30),
                                  dark, 100)
        || !KpTestSupport::writeJpeg(config->photoFunThumbnailsDirectory() + QStringLiteral("/dark.jpg"),
                                     QSize(20, 15), dark)
        || !KpTestSupport::writeFile(config->photoFunCategoriesDirectory() + QStringLiteral("/dark.xml"),
                                     QByteArrayLiteral(R"(<photofun package="Dark">
 <template name="Dark" category="Frames" filename="dark.jpg" orientation="landscape">
  <imagearea top="0" bottom="30" left="0" right="40"/>
 </template>
</photofun>)")))
        return {};
    KpPhotoFunController::instance(nullptr, nullptr, nullptr)->loadTemplates();
    // The unique_ptr deletes the list on return; the frame handed back is a pointer of its own,
    // copied out before that.
    std::unique_ptr<QList<KpPhotoFunTemplate::Ptr>> frames(
        KpPhotoFunTemplate::getGroup(QStringLiteral("Frames"), KpPhotoFunTemplate::frame));
    return frames->isEmpty() ? KpPhotoFunTemplate::Ptr() : frames->first();
}

// Each writer answers the written file and the picture's top-left within that file, in which
// the written picture is 40 x 30 pixels (thumbnails: scaled, see there).
using Writer = std::function<QString(QRect* picture)>;

// Only the result Written counts, so a refused or skipped transfer fails the case. The size passed
// in is far above 40 x 30, and the rectangle expects the copy not to be enlarged. It is set on
// success only, which is enough because the test stops at an empty path.
QString orderCopy(QRect* picture)
{
    KpImagePtr image = storePicture(QStringLiteral("alpha-copy.png"));
    if (!image || image->makeJPEGforTransfer(QSize(1800, 1200)) != KpImage::TransferResult::Written)
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return image->getFullpathOptimized();
}

// The crop covers the whole picture, so the copy goes through the cropping code yet keeps its 40 x
// 30 pixels. The same crop is needed again to ask for the path of the copy.
QString croppedCopy(const QString& name, bool palette, QRect* picture)
{
    KpImagePtr image = storePicture(name, palette);
    const KpCropRect crop(0, 0, 40, 30);
    if (!image || !image->cropJPEGforTransfer(QSize(1800, 1200), &crop))
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return image->getFullpathOptimized(&crop);
}

// A Writer takes the rectangle alone, so the name and palette flag are fixed here. Each case has
// its own file name and so can't pick up another case's output.
QString croppedOrderCopy(QRect* picture)
{
    return croppedCopy(QStringLiteral("alpha-crop.png"), false, picture);
}

// Here transparency is an entry of the colour table and not a value in each pixel, so the cropping
// code meets a different image format.
QString croppedPaletteOrderCopy(QRect* picture)
{
    return croppedCopy(QStringLiteral("alpha-crop-palette.png"), true, picture);
}

// Both halves are uniform from left to right, so mirroring sideways edits the picture without
// moving the expected colours. The save has to answer a new picture: if it gave back the one
// passed in, the test would read the source PNG.
QString editorSave(QRect* picture)
{
    KpImagePtr image = storePicture(QStringLiteral("alpha-edit.png"));
    if (!image)
        return QString();
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(image);
    canvas.aboutToShow();
    canvas.mirror();
    const KpImagePtr stored = canvas.syncKpImage(true);
    if (!stored || stored == image)
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return stored->getFullpath();
}

QString editorSaveAfterGrey(QRect* picture)
{
    KpImagePtr image = storePicture(QStringLiteral("alpha-grey.png"));
    if (!image)
        return QString();
    KpCanvas canvas(nullptr, "canvas");
    canvas.workOnImage(image);
    canvas.aboutToShow();
    // The expected 87 is what qGray gives for pure red: 255 * 11 / 32 = 87.66, cut to 87. White
    // stays 255, so the upper half is checked as in the other cases.
    canvas.turnGray();
    const KpImagePtr stored = canvas.syncKpImage(true);
    if (!stored || stored == image)
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return stored->getFullpath();
}

QString funProduct(QRect* picture)
{
    KpImagePtr image = storePicture(QStringLiteral("alpha-fun.png"));
    const KpPhotoFunTemplate::Ptr frame = darkFrame();
    if (!image || !frame)
        return QString();
    // Locals are destroyed in reverse order, so the display goes before the view to which the item
    // was given.
    QListWidget view;
    auto* item = new KpPhotoFunIconViewItem(&view, frame);
    KpPhotoFunDisplay display(nullptr, QStringLiteral("display"), true);
    // The display is twice the template's size in each direction, yet the product is expected at
    // 40 x 30: it follows the template, not the widget.
    display.resize(80, 60);
    display.changeTemplate(item);
    display.changePicture(image);
    QImage* product = display.createFinalProduct();
    if (!product)
        return QString();
    const KpImagePtr stored = KpImage::newMemoryImage(*product, image->getImageTitle(), QString());
    if (!stored)
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return stored->getFullpath();
}

// Calls the JPEG loader directly, without a KpImage in between. The picture is read back from the
// PNG, so isNull() also catches a source file that could not be written.
QString toolkitWriter(QRect* picture)
{
    QImage image(transparentPng(QStringLiteral("alpha-toolkit.png")));
    KpImageLoader* loader = KpImageLoader::loader(QStringLiteral("$JPEG"));
    QString path = scratchPath(QStringLiteral("pictures/alpha-toolkit.jpg"));
    if (!loader || image.isNull() || !loader->save(&image, path, 95, nullptr, nullptr))
        return QString();
    *picture = QRect(0, 0, 40, 30);
    return path;
}

QString thumbnail(QRect* picture)
{
    KpImagePtr image = storePicture(QStringLiteral("alpha-thumb.png"));
    if (!image)
        return QString();
    const QString path = QDir(KpImageSettings::thumbsDirectory()).absoluteFilePath(image->getInternalName());
    // The picture is scaled into the thumbnail box and centred in the framed thumbnail.
    const QImage written(path);
    // With a box of 100 x 100, the picture would become 100 x 75; in a thumbnail of 110 x 110 it
    // would then start at (5, 17). An unreadable file gives a meaningless rectangle, but the test
    // fails on the null image before using it.
    const QSize inside = QSize(40, 30).scaled(KpImageSettings::thumbWidth(), KpImageSettings::thumbHeight(),
                                              Qt::KeepAspectRatio);
    *picture = QRect(QPoint((written.width() - inside.width()) / 2, (written.height() - inside.height()) / 2),
                     inside);
    return path;
}

// The tolerance applies to each colour channel separately and includes its limit, while alpha must
// be exactly 255.
bool near(QRgb pixel, QRgb wanted, int tolerance)
{
    return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - qRed(wanted)) <= tolerance
           && qAbs(qGreen(pixel) - qGreen(wanted)) <= tolerance && qAbs(qBlue(pixel) - qBlue(wanted)) <= tolerance;
}

QString describe(QRgb p)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).arg(qAlpha(p));
}

} // namespace

// QTest needs the metatype to carry a Writer in a data column. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Writer)

class TestPicturesOnWhite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initEnvironment();
        // Boxes are answered in advance so that an unattended run doesn't wait for a click.
        answerBoxes(QMessageBox::Ok);
    }

    void writtenFilesHaveTransparentPartsOnWhite_data()
    {
        QTest::addColumn<Writer>("writer");
        // Only the lower colour varies by row; the upper half must be white in each case.
        QTest::addColumn<QRgb>("lower");
        const QRgb red = qRgb(255, 0, 0);
        // The explicit Writer(...) is needed because the value's type has to match the column's; a
        // bare function would not.
        QTest::newRow("order copy") << Writer(orderCopy) << red;
        QTest::newRow("cropped order copy") << Writer(croppedOrderCopy) << red;
        QTest::newRow("cropped order copy of a picture with a colour table")
            << Writer(croppedPaletteOrderCopy) << red;
        QTest::newRow("picture editor: mirror, save") << Writer(editorSave) << red;
        // Grey of pure red is 87; the transparent half is white before it turns grey.
        QTest::newRow("picture editor: grey, save") << Writer(editorSaveAfterGrey) << qRgb(87, 87, 87);
        QTest::newRow("photo-fun product") << Writer(funProduct) << red;
        QTest::newRow("toolkit JPEG writer") << Writer(toolkitWriter) << red;
        QTest::newRow("thumbnail") << Writer(thumbnail) << red;
    }

    void writtenFilesHaveTransparentPartsOnWhite()
    {
        QFETCH(Writer, writer);
        QFETCH(QRgb, lower);
        QRect picture;
        const QString path = writer(&picture);
        QVERIFY2(!path.isEmpty() && QFileInfo::exists(path), qPrintable(path));
        // Converting gives pixel() one format to read whatever was written, with alpha 255 where
        // the file has none. A null image stays null, so the next check still catches an
        // unreadable file.
        const QImage written = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!written.isNull(), qPrintable(path));

        // The middle of the upper (transparent) half, and of the lower (red) half.
        const QPoint upper(picture.left() + picture.width() / 2, picture.top() + picture.height() / 4);
        // For a 40 x 30 picture the two points are (20, 7) and (20, 22), well away from the colour
        // edge between rows 14 and 15, where JPEG blurs.
        const QPoint below(picture.left() + picture.width() / 2, picture.top() + picture.height() * 3 / 4);
        QVERIFY2(near(written.pixel(upper), qRgb(255, 255, 255), 6), qPrintable(describe(written.pixel(upper))));
        // Red may drift further than white in JPEG, hence 40. That still tells the cases apart:
        // grey 87 accepts 47 to 127, which excludes the red channel of an unchanged picture.
        QVERIFY2(near(written.pixel(below), lower, 40), qPrintable(describe(written.pixel(below))));
    }
};

// The editor and photo-fun cases create widgets, so the test needs the application object that
// this macro sets up.
QTEST_MAIN(TestPicturesOnWhite)
#include "tst_picturesonwhite.moc"
