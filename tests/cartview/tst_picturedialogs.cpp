// The crop dialog and the picture-editor dialog on cart lines and in-memory pictures, and the
// single-picture display over an album.

#include <QAbstractButton>
#include <QBuffer>
#include <QPainter>
#include <QtMath>
#include "KpPixelChecks.h"
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QPointer>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QSemaphore>
#include <QTimer>
#include <QtCore/QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "CartViewSupport.h"
#include "KpAbstractProduct.h"
#include "KpAlbumFiles.h"
#include "KpCropRatio.h"
#include "KpCanvas.h"
#include "KpCropRect.h"
#include "KpFatal.h"
#include "KpImageCropFactory.h"
#include "KpImageDisplay.h"
#include "KpImageEditorFactory.h"
#include "KpImageLoaderQt.h"
#include "KpImageSettings.h"
#include "KpLumoraFacade.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpPictureWait.h"
#include "KpBrightnessDialog.h"
#include "KpImageManipulator.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewItem.h"
#include "KpProductList.h"
#include "KpTR.h"

Q_DECLARE_METATYPE(KpCanvas::Step)

using namespace CartView;

namespace {

KpImageCropDialog* cropDialog()
{
    return qobject_cast<KpImageCropDialog*>(mainWindow()->imageCropDialog());
}

KpImageEditorDialog* editorDialog()
{
    return qobject_cast<KpImageEditorDialog*>(mainWindow()->imageEditorDialog());
}

void click(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// The rows written as a JPEG tagged with the EXIF orientation (a photo the camera stored
// turned); its path.
QString jpegWithOrientation(const QString& name, const QImage& rows, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    rows.save(&buffer, "JPEG", 95);
    // APP1: "Exif\0\0", a little-endian TIFF header and IFD0 with the orientation tag alone.
    QByteArray exif("Exif\0\0II*\0", 10);
    const char ifd[] = {8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0, 0, 0, 0, 0};
    exif.append(ifd, int(sizeof(ifd)));
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xFF)).append(exif);
    jpeg.insert(2, app1);
    const QString path = scratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return QString();
    return path;
}

// A JPEG of width x height whose top left 100 x 60 pixels are red and the rest blue, tagged
// with the EXIF orientation; its path.
QString turnedPhotoPath(const QString& name, int width, int height, int orientation)
{
    QImage rows(width, height, QImage::Format_RGB32);
    rows.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            rows.setPixel(x, y, qRgb(255, 0, 0));
    return jpegWithOrientation(name, rows, orientation);
}

// A photo larger than any screen the tests have (2400 x 1600 pixels in the file): bands four
// pixels wide, dark and light, over a slope of colour, that any reduction turns into a flat
// mean; tagged with the EXIF orientation.
QString largePhotoPath(const QString& name, int orientation)
{
    QImage rows(2400, 1600, QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rows.scanLine(y));
        for (int x = 0; x < rows.width(); ++x) {
            const int light = (x / 4 + y / 4) % 2 ? 200 : 40;
            line[x] = qRgb(light, (light + x / 20) % 256, (light + y / 20) % 256);
        }
    }
    return jpegWithOrientation(name, rows, orientation);
}

KpImagePtr largePhoto(const QString& name, int orientation)
{
    const QFileInfo file(largePhotoPath(name, orientation));
    return file.exists() ? KpImage::newImage(file.absolutePath(), file.fileName()) : KpImagePtr();
}

// The mean difference of the colour channels of two pictures of one size (255 when the sizes
// differ).
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// A line of the product for a 300 x 200 photo stored turned by the EXIF orientation; null when
// the photo could not be written.
KpOrderItem* addTurnedPhotoLine(KpOrder* cart, const QString& name, int orientation,
                                const QString& productID)
{
    const QFileInfo file(turnedPhotoPath(name, 300, 200, orientation));
    if (!file.exists())
        return nullptr;
    return KpTestSupport::addLine(cart, productID, 1, KpImage::newImage(file.absolutePath(), file.fileName()));
}

// A picture of one-pixel squares of two colours laid as a checkerboard, written as PNG; its
// path.
QString boardPath(const QString& name, QRgb first, QRgb second, int width, int height)
{
    const QImage board = pixelBoard(width, height, first, second);
    const QString path = scratchPath(name);
    return board.save(path, "PNG") ? path : QString();
}

QRect storedCrop(KpOrder* cart, int row)
{
    const QModelIndex index = cart->index(row, 0);
    return index.data(KpOrderItem::CropIsSetRole).toBool() ? index.data(KpOrderItem::CropRectRole).toRect()
                                                           : QRect();
}

// Three pictures; the second cannot be read.
class Album : public KpAlbumFiles
{
public:
    QList<KpImagePtr> pictures;
    Album()
    {
        for (int row = 0; row < 3; ++row) {
            const QFileInfo file(picturePath(QStringLiteral("album%1.jpg").arg(row), 30 + row, 20));
            pictures << KpImage::newImage(file.absolutePath(), file.fileName());
        }
    }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(pictures.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == InternalNameRole && index.row() >= 0 && index.row() < pictures.size())
            return pictures.at(index.row())->getInternalName();
        return QVariant();
    }
    QImage* image(int row) override
    {
        if (row == 1)
            return nullptr;
        return new QImage(pattern(30 + row, 20));
    }
};

// The same album, every picture a 600 x 400 board of one-pixel black and white squares.
class BoardAlbum : public Album
{
public:
    QImage* image(int) override
    {
        auto* board = new QImage(600, 400, QImage::Format_RGB32);
        for (int y = 0; y < board->height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(board->scanLine(y));
            for (int x = 0; x < board->width(); ++x)
                row[x] = (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        return board;
    }
};

// Reads PNG pictures as the toolkit's loader does, noting at each read what the canvas still
// holds of the picture it showed before: its pixmap's size and whether it keeps the picture.
class HeldWhileReading : public KpImageLoaderQt
{
public:
    KpCanvas* canvas = nullptr;
    QList<QSize> shownSizes;
    QList<bool> pictureKept;
    QImage* load(const QString& path, QByteArray* exif, QByteArray* icc) override
    {
        // The cart's own icons are read on the way; only the pictures count.
        if (canvas && !path.contains(QLatin1String("/icons/"))) {
            shownSizes << QSize(canvas->contentWidth(), canvas->contentHeight());
            pictureKept << (canvas->workImage() != nullptr);
        }
        return KpImageLoaderQt::load(path, exif, icc);
    }
};

} // namespace

class TestPictureDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cropDialogIsBuiltAndRegistered();
    void cropFromACartLineStoresTheDraggedFrame();
    void cropCancelChangesNothing();
    void cropSteppingSkipsLinesWithoutRatios();
    void singleLineDisablesBothSteps();
    void steppingHoldsOnePictureAtATime();
    void cropDialogShowsThePictureLargeEnough();
    void cropDialogFromALineIsLargeAndTheCartFollows();
    void cropDialogShowsATurnedPhotoUpright_data();
    void cropDialogShowsATurnedPhotoUpright();
    void fixedRatioCutsATurnedPhotoUpright_data();
    void fixedRatioCutsATurnedPhotoUpright();
    void fixedRatioProductKeepsAChosenPartUpright_data();
    void fixedRatioProductKeepsAChosenPartUpright();

    void editorToolRows_data();
    void editorToolRows();
    void editorToolLabelsFit_data();
    void editorToolLabelsFit();
    void editorSaveReplacesTheLinePicture();
    void editorSaveKeepsTheLinesPartOfThePicture_data();
    void editorSaveKeepsTheLinesPartOfThePicture();
    void editorSaveKeepsTheLinesPartOfATurnedPhoto_data();
    void editorSaveKeepsTheLinesPartOfATurnedPhoto();
    void editorSaveWithoutEditsReportsNothing();
    void editorSaveThatCannotBeWrittenKeepsTheLinePicture();
    void editorSaveOfACopyDamagedMeanwhileNamesItsCause_data();
    void editorSaveOfACopyDamagedMeanwhileNamesItsCause();
    void editorAsksAboutAnActiveSelection_data();
    void editorAsksAboutAnActiveSelection();
    void editorInMemory();
    void quitKeepsUnsavedEdits();
    void closedDialogsHoldNoPicture_data();
    void closedDialogsHoldNoPicture();
    void unnamedPagesStopTheProgram();
    void fineBoardIsShownAsItsAverage_data();
    void fineBoardIsShownAsItsAverage();

    void largePicturesAreReadForTheScreen_data();
    void largePicturesAreReadForTheScreen();
    void cropOnAReducedPictureIsInWholePixels_data();
    void cropOnAReducedPictureIsInWholePixels();
    void editorSavesEditsOfAReducedPictureOnWholePixels_data();
    void editorSavesEditsOfAReducedPictureOnWholePixels();
    void editorSavesEachEditAsItAsks_data();
    void editorSavesEachEditAsItAsks();
    void savingInBandsGivesTheWholePicturesPixels_data();
    void savingInBandsGivesTheWholePicturesPixels();
    void zoomPastTheScreenReadsFinerPixels();
    void picturesAreReadForTheAreaShowingThem_data();
    void picturesAreReadForTheAreaShowingThem();
    void largePictureShowsAtOnceAndIsReadFinelyMeanwhile_data();
    void largePictureShowsAtOnceAndIsReadFinelyMeanwhile();
    void longReadShowsProgressAndCancels_data();
    void longReadShowsProgressAndCancels();
    void largeFileIntoTheCartShowsProgress_data();
    void largeFileIntoTheCartShowsProgress();
    void cancelledSaveLeavesNothingInTheStore_data();
    void cancelledSaveLeavesNothingInTheStore();

    void displayNavigatesTheAlbum();
    void lostStoreCopyOnEveryRoad_data();
    void lostStoreCopyOnEveryRoad();
    void damagedStoreCopyOnEveryRoad_data();
    void damagedStoreCopyOnEveryRoad();
    void slideShowStepsWaitForTheBox();
    void displayAddsToCartAndShowsFullScreen();
    void displayShowsFineBoardAsItsAverage_data();
    void displayShowsFineBoardAsItsAverage();
    void displayEnlargesFineBoardWithoutBands_data();
    void displayEnlargesFineBoardWithoutBands();
};

void TestPictureDialogs::initTestCase()
{
    initEnvironment();
    KpMainWindow* window = mainWindow();
    KpImageEditorFactory().addDialog();
    KpImageCropFactory().addDialog();
    QVERIFY(window->findChild<KpImageEditorDialog*>(QStringLiteral("OrderImageEditor")));
}

void TestPictureDialogs::cleanup()
{
    answerBoxes(QMessageBox::Ok);
}

// ---- crop dialog --------------------------------------------------------------------------------

void TestPictureDialogs::cropDialogShowsATurnedPhotoUpright_data()
{
    // A 300 x 200 file whose top left is red, tagged with each orientation.  The dialog shows
    // the photo as the customer sees it everywhere; the line's cut stays in the file's pixels,
    // the one the copy for the lab is cut by.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("shownSize");
    QTest::addColumn<QPoint>("redAt");
    QTest::addColumn<QRect>("lineCut");
    QTest::addColumn<QRect>("shownCut");
    QTest::addColumn<QRect>("customerCut");
    QTest::addColumn<QRect>("storedCut");
    QTest::newRow("1 as stored") << 1 << QSize(300, 200) << QPoint(10, 10) << QRect(10, 20, 90, 60)
                                 << QRect(10, 20, 90, 60) << QRect(30, 40, 150, 100) << QRect(30, 40, 150, 100);
    QTest::newRow("3 half turn") << 3 << QSize(300, 200) << QPoint(290, 190) << QRect(10, 20, 90, 60)
                                 << QRect(200, 120, 90, 60) << QRect(30, 40, 150, 100) << QRect(120, 60, 150, 100);
    QTest::newRow("5 transposed") << 5 << QSize(200, 300) << QPoint(10, 10) << QRect(10, 20, 90, 60)
                                  << QRect(20, 10, 60, 90) << QRect(30, 40, 120, 180) << QRect(40, 30, 180, 120);
    QTest::newRow("6 clockwise") << 6 << QSize(200, 300) << QPoint(190, 10) << QRect(10, 20, 90, 60)
                                 << QRect(120, 10, 60, 90) << QRect(30, 40, 120, 180) << QRect(40, 50, 180, 120);
    QTest::newRow("7 transverse") << 7 << QSize(200, 300) << QPoint(190, 290) << QRect(10, 20, 90, 60)
                                  << QRect(120, 200, 60, 90) << QRect(30, 40, 120, 180) << QRect(80, 50, 180, 120);
    QTest::newRow("8 counter-clockwise") << 8 << QSize(200, 300) << QPoint(10, 290) << QRect(10, 20, 90, 60)
                                         << QRect(20, 200, 60, 90) << QRect(30, 40, 120, 180) << QRect(80, 30, 180, 120);
}

void TestPictureDialogs::cropDialogShowsATurnedPhotoUpright()
{
    QFETCH(int, orientation);
    QFETCH(QSize, shownSize);
    QFETCH(QPoint, redAt);
    QFETCH(QRect, lineCut);
    QFETCH(QRect, shownCut);
    QFETCH(QRect, customerCut);
    QFETCH(QRect, storedCut);

    Panel panel;
    QVERIFY(addTurnedPhotoLine(panel.cart, QStringLiteral("turned%1.jpg").arg(orientation), orientation,
                               QStringLiteral("102")));
    panel.cart->setCropRect(0, KpCropRect(lineCut));
    KpImageCropDialog* dialog = cropDialog();
    QSize seenSize;
    QRgb seenRed = 0;
    QRect seenCut;
    onNextModal([&](QWidget*) {
        const KpCanvas* canvas = dialog->canvas();
        seenSize = canvas->sceneRect().size().toSize();
        if (const QImage* shown = canvas->workImage(); shown && shown->rect().contains(redAt))
            seenRed = shown->pixel(redAt);
        seenCut = dialog->cropRect();
        dialog->setCropRect(customerCut);
        click(dialog, "acceptbtn");
    });
    dialog->openRow(0, true);
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(seenSize, shownSize);
    QVERIFY2(qRed(seenRed) > 200 && qBlue(seenRed) < 60, qPrintable(QColor(seenRed).name()));
    QCOMPARE(seenCut, shownCut);
    QCOMPARE(storedCrop(panel.cart, 0), storedCut);
}

namespace {

// The catalogue of the tests with "10x15" (102) printed in its landscape orientation only; the
// tests' own catalogue comes back when it goes.
struct FixedOrientationCatalogue
{
    FixedOrientationCatalogue()
    {
        QString xml = CartView::fixtureText(QStringLiteral("productlist.xml"));
        const int product = xml.indexOf(QStringLiteral("<productID>102</productID>"));
        const int ratio = xml.indexOf(QStringLiteral("<defaultAspectRatio>"), product);
        xml.insert(ratio, QStringLiteral("<isFixedOrientation>1</isFixedOrientation>"));
        CartView::useCatalogue(xml);
    }
    ~FixedOrientationCatalogue() { CartView::useCatalogue(); }
};

} // namespace

void TestPictureDialogs::fixedRatioCutsATurnedPhotoUpright_data()
{
    // A 300 x 200 file tagged with the orientation, put into the cart as "10x15" (3:2).  A
    // product printed landscape only takes the largest landscape part of the photo as the
    // customer sees it; an ordinary one turns the 3:2 with the photo and takes all of it.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QRect>("lineCut");
    QTest::addColumn<QRect>("shownCut");
    QTest::newRow("fixed, as stored") << 1 << true << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200);
    QTest::newRow("fixed, 6 clockwise") << 6 << true << QRect(83, 0, 133, 200) << QRect(0, 83, 200, 133);
    QTest::newRow("fixed, 8 counter-clockwise") << 8 << true << QRect(84, 0, 133, 200) << QRect(0, 83, 200, 133);
    QTest::newRow("fixed, 3 half turn") << 3 << true << QRect(0, 0, 300, 200) << QRect(0, 0, 300, 200);
    QTest::newRow("turning, 6 clockwise") << 6 << false << QRect(0, 0, 300, 200) << QRect(0, 0, 200, 300);
}

void TestPictureDialogs::fixedRatioCutsATurnedPhotoUpright()
{
    QFETCH(int, orientation);
    QFETCH(bool, fixed);
    QFETCH(QRect, lineCut);
    QFETCH(QRect, shownCut);

    std::unique_ptr<FixedOrientationCatalogue> catalogue(fixed ? new FixedOrientationCatalogue : nullptr);
    Panel panel;
    const QFileInfo file(turnedPhotoPath(QStringLiteral("fixed%1.jpg").arg(orientation), 300, 200, orientation));
    QVERIFY(file.exists());
    boxTexts().clear();
    panel.cart->addFiles({ file.absoluteFilePath() }, true,
                         KpProductList::instance()->findProductByID(QStringLiteral("102")));
    QCOMPARE(boxTexts(), QStringList());
    QCOMPARE(panel.cart->rowCount(), 1);
    QCOMPARE(storedCrop(panel.cart, 0), lineCut);

    // The dialog shows that part upright; confirmed as it is, the line keeps it.
    KpImageCropDialog* dialog = cropDialog();
    QRect seenCut;
    onNextModal([&](QWidget*) {
        seenCut = dialog->cropRect();
        click(dialog, "acceptbtn");
    });
    dialog->openRow(0, true);
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(seenCut, shownCut);
    QCOMPARE(storedCrop(panel.cart, 0), lineCut);
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::fixedRatioProductKeepsAChosenPartUpright_data()
{
    // The customer chose (10, 20) 90 x 60 of the file's 300 x 200 pixels under "13x18"; the
    // line then becomes the landscape-only "10x15": the largest landscape 3:2 part centred in
    // the chosen one, as the customer sees the photo.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("lineCut");
    QTest::newRow("as stored") << 1 << QRect(10, 20, 90, 60);
    QTest::newRow("6 clockwise") << 6 << QRect(35, 20, 40, 60);
}

void TestPictureDialogs::fixedRatioProductKeepsAChosenPartUpright()
{
    QFETCH(int, orientation);
    QFETCH(QRect, lineCut);

    FixedOrientationCatalogue catalogue;
    Panel panel;
    KpOrderItem* line = addTurnedPhotoLine(panel.cart, QStringLiteral("chosen%1.jpg").arg(orientation),
                                           orientation, QStringLiteral("101"));
    QVERIFY(line);
    panel.cart->setCropRect(0, KpCropRect(10, 20, 90, 60));
    QVERIFY(line->setProductID(QStringLiteral("102")));
    QCOMPARE(storedCrop(panel.cart, 0), lineCut);
}

void TestPictureDialogs::cropDialogIsBuiltAndRegistered()
{
    KpImageCropDialog* dialog = cropDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("cropDialog"));
    QVERIFY(dialog->findChild<KpCanvas*>(QStringLiteral("cropDialog_Canvas")));
    QVERIFY(dialog->findChild<KpImageCanvasView*>(QStringLiteral("cropDialog_CanvasView")));
    for (const char* name : {"acceptbtn", "rejectbtn", "accept_and_prev", "accept_and_next",
                             "maximize_cropbutton", "remove_cropbutton"})
        QVERIFY2(dialog->findChild<QPushButton*>(QString::fromLatin1(name)), name);
    QVERIFY(dialog->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox")));
}

void TestPictureDialogs::cropFromACartLineStoresTheDraggedFrame()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 300, 200));
    KpImageCropDialog* dialog = cropDialog();
    QRect dragged;
    onNextModal([&](QWidget*) {
        auto* view = dialog->findChild<KpImageCanvasView*>();
        const QTransform m = view->worldTransform();
        const QPoint from = m.map(QPointF(20.5, 20.5)).toPoint();
        const QPoint to = m.map(QPointF(140.5, 120.5)).toPoint();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        dragged = dialog->cropRect();
        click(dialog, "acceptbtn");
    });
    dialog->openRow(0, true);
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY(dragged.width() >= 30 && dragged.height() >= 20);
    QVERIFY(dragged != QRect(0, 0, 300, 200));
    QCOMPARE(storedCrop(panel.cart, 0), dragged);
}

void TestPictureDialogs::cropCancelChangesNothing()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("103"), 1, 300, 200));
    KpImageCropDialog* dialog = cropDialog();
    KpAspectRatio* ratioBefore = panel.cart->aspectRatio(0);
    onNextModal([&](QWidget*) {
        dialog->setCropRect(QRect(5, 5, 40, 30));
        click(dialog, "rejectbtn");
    });
    dialog->openRow(0, true);
    QCOMPARE(dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(storedCrop(panel.cart, 0), QRect());
    QCOMPARE(panel.cart->aspectRatio(0), ratioBefore);
}

void TestPictureDialogs::cropSteppingSkipsLinesWithoutRatios()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 300, 200));
    QVERIFY(addLine(panel.cart, QStringLiteral("501"), 1, 300, 200));
    QVERIFY(addLine(panel.cart, QStringLiteral("103"), 1, 260, 180));
    KpImageCropDialog* dialog = cropDialog();
    QCOMPARE(dialog->getNextValidItem(-1), 0);
    QCOMPARE(dialog->getNextValidItem(0), 2);
    QCOMPARE(dialog->getNextValidItem(2), 3);
    QCOMPARE(dialog->getNextValidItem(3), -1);
    QCOMPARE(dialog->getPreviousValidItem(3), 2);
    QCOMPARE(dialog->getPreviousValidItem(2), 0);
    QCOMPARE(dialog->getPreviousValidItem(0), -1);

    QSignalSpy ratioSignals(dialog, &KpImageCropDialog::aspectRatioChanged);
    auto* previous = dialog->findChild<QPushButton*>(QStringLiteral("accept_and_prev"));
    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("accept_and_next"));
    KpAbstractProduct* product103 = KpProductList::instance()->findProductByID(QStringLiteral("103"));
    bool startStates[2] = {true, false};
    int rowAfterNext = -1;
    bool nextEnabledAfterNext = true;
    KpAbstractProduct* productAfterNext = nullptr;
    int ratiosAfterNext = 0;
    int rowAfterPrevious = -1;
    bool previousEnabledAfterPrevious = true;
    onNextModal([&](QWidget*) {
        startStates[0] = previous->isEnabled();
        startStates[1] = next->isEnabled();
        dialog->setCropRect(QRect(30, 20, 150, 100));
        next->click();
        rowAfterNext = dialog->currentRow();
        nextEnabledAfterNext = next->isEnabled();
        productAfterNext = dialog->currentProduct();
        ratiosAfterNext = dialog->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"))->count();
        dialog->setCropRect(QRect(10, 10, 120, 90));
        previous->click();
        rowAfterPrevious = dialog->currentRow();
        previousEnabledAfterPrevious = previous->isEnabled();
        click(dialog, "rejectbtn");
    });
    dialog->openRow(0, true);
    dialog->exec();

    QVERIFY(!startStates[0]);
    QVERIFY(startStates[1]);
    QCOMPARE(rowAfterNext, 2);
    QVERIFY(!nextEnabledAfterNext);
    // The whole line is shown: its product and its product's ratios.
    QCOMPARE(productAfterNext, product103);
    QCOMPARE(ratiosAfterNext, int(product103->getAspectRatioList().size()));
    QCOMPARE(rowAfterPrevious, 0);
    QVERIFY(!previousEnabledAfterPrevious);
    // Each line keeps its own crop; the line without ratios is untouched.
    QCOMPARE(storedCrop(panel.cart, 0), QRect(30, 20, 150, 100));
    QCOMPARE(storedCrop(panel.cart, 1), QRect());
    QCOMPARE(storedCrop(panel.cart, 2), QRect(10, 10, 120, 90));
    QVERIFY(product103->getAspectRatioList().contains(panel.cart->aspectRatio(2)));
    // Only the line the dialog was opened from reports its ratio to its selector.
    QCOMPARE(ratioSignals.size(), 1);
}

void TestPictureDialogs::singleLineDisablesBothSteps()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    KpImageCropDialog* dialog = cropDialog();
    bool states[2] = {true, true};
    onNextModal([&](QWidget*) {
        states[0] = dialog->findChild<QPushButton*>(QStringLiteral("accept_and_prev"))->isEnabled();
        states[1] = dialog->findChild<QPushButton*>(QStringLiteral("accept_and_next"))->isEnabled();
        click(dialog, "rejectbtn");
    });
    dialog->openRow(0, true);
    dialog->exec();
    QVERIFY(!states[0]);
    QVERIFY(!states[1]);
}

// Stepping from one line's picture to the next lets go of the one shown before the next is
// read: two large pictures are never held at once.
void TestPictureDialogs::steppingHoldsOnePictureAtATime()
{
    Panel panel;
    const QList<QSize> sizes = {QSize(300, 200), QSize(260, 180)};
    for (int i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("step%1.png").arg(i);
        QVERIFY(pattern(sizes[i].width(), sizes[i].height()).save(scratchPath(name), "PNG"));
        const QFileInfo file(scratchPath(name));
        QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1,
                                       KpImage::newImage(file.absolutePath(), file.fileName())));
    }
    KpImageCropDialog* dialog = cropDialog();
    KpImageLoader* toolkit = KpImageLoader::loader(QStringLiteral("png"));
    HeldWhileReading probe;
    probe.canvas = dialog->canvas();
    KpImageLoader::register_for(QStringLiteral("png"), &probe);
    QSize shownAfterSteps;
    onNextModal([&](QWidget*) {
        dialog->findChild<QPushButton*>(QStringLiteral("accept_and_next"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("accept_and_prev"))->click();
        shownAfterSteps = QSize(probe.canvas->contentWidth(), probe.canvas->contentHeight());
        click(dialog, "rejectbtn");
    });
    dialog->openRow(0, true);
    dialog->exec();
    KpImageLoader::register_for(QStringLiteral("png"), toolkit);

    // Read on opening, on ">" and on "<", each time with nothing of the picture before held.
    QCOMPARE(probe.shownSizes, QList<QSize>({QSize(0, 0), QSize(0, 0), QSize(0, 0)}));
    QCOMPARE(probe.pictureKept, QList<bool>({false, false, false}));
    QCOMPARE(shownAfterSteps, sizes[0]);
}

// The dialog opened from a cart line gives the picture an area of at least 400 x 300 pixels,
// and the picture is fitted into it.
void TestPictureDialogs::cropDialogShowsThePictureLargeEnough()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 3000, 2000));
    KpImageCropDialog* dialog = cropDialog();
    QSize dialogSize;
    QSize area;
    QRectF shown;
    onNextModal([&](QWidget*) {
        auto* view = dialog->findChild<KpImageCanvasView*>();
        dialogSize = dialog->size();
        area = view->viewport()->size();
        shown = view->worldTransform().mapRect(QRectF(0, 0, 3000, 2000));
        click(dialog, "rejectbtn");
    });
    dialog->openRow(0, true);
    dialog->exec();
    QVERIFY2(area.width() >= 400 && area.height() >= 300,
             qPrintable(QStringLiteral("picture area %1 x %2, dialog %3 x %4")
                            .arg(area.width()).arg(area.height()).arg(dialogSize.width()).arg(dialogSize.height())));
    // 3000 x 2000 fitted into at least 400 x 300: at least 400 x 266 on screen.
    QVERIFY2(shown.width() >= 399.0 && shown.height() >= 265.0,
             qPrintable(QStringLiteral("picture shown at %1 x %2").arg(shown.width()).arg(shown.height())));
}

// Opened from a cart line, the dialog takes most of the screen; "<" and ">" move the cart's
// highlighted line along with the shown picture.
void TestPictureDialogs::cropDialogFromALineIsLargeAndTheCartFollows()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 300, 200));
    QVERIFY(addLine(panel.cart, QStringLiteral("501"), 1, 300, 200));
    QVERIFY(addLine(panel.cart, QStringLiteral("103"), 1, 260, 180));
    panel.view->edit(panel.cart->index(0, 0));
    QPointer<KpOrderListViewItem> row;
    for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>())
        if (item->row() == 0 && !item->isHidden())
            row = item;
    QVERIFY(row);
    KpImageCropDialog* dialog = cropDialog();
    const auto highlighted = [&]() {
        QList<int> rows;
        for (const QModelIndex& index : panel.view->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    };
    QSize dialogSize;
    QList<int> afterNext;
    QList<int> afterPrevious;
    int currentAfterNext = -1;
    onNextModal([&](QWidget*) {
        dialogSize = dialog->size();
        click(dialog, "accept_and_next");
        afterNext = highlighted();
        currentAfterNext = panel.view->currentIndex().row();
        click(dialog, "accept_and_prev");
        afterPrevious = highlighted();
        click(dialog, "rejectbtn");
    });
    row->cropImage();

    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY2(dialogSize.width() >= available.width() * 8 / 10 || dialogSize.height() >= available.height() * 8 / 10,
             qPrintable(QStringLiteral("dialog %1 x %2 on %3 x %4")
                            .arg(dialogSize.width()).arg(dialogSize.height()).arg(available.width()).arg(available.height())));
    // Line 1 has no ratios and is passed over.
    QCOMPARE(afterNext, QList<int>{2});
    QCOMPARE(currentAfterNext, 2);
    QCOMPARE(afterPrevious, QList<int>{0});
}

// ---- picture editor ------------------------------------------------------------------------------

void TestPictureDialogs::editorToolRows_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("captions");
    const QStringList all{"backtooriginalworkbutton", "undoworkbutton", "redoworkbutton", "zoominworkbutton",
                          "zoomoutworkbutton", "brightnessworkbutton", "optimizeimageworkbutton", "redeyesworkbutton",
                          "grayworkbutton", "turnleftworkbutton", "turnrightworkbutton", "mirrorworkbutton",
                          "invertworkbutton", "cropworkbutton"};
    QStringList without = all;
    without.removeAll(QStringLiteral("optimizeimageworkbutton"));
    without.removeAll(QStringLiteral("redeyesworkbutton"));
    const QStringList builtIn{"Freehand", "3:2 small picture", "4:3 digicam", "Squared", "16:9", "16:9 maximum"};
    QTest::newRow("built-in ratios") << QString() << all << builtIn;
    QTest::newRow("configured ratios")
        << QStringLiteral("<editor_aspectratios><aspectratio algorithm=\"standard\" constrained=\"1\" x=\"5\" "
                          "y=\"4\" name=\"r54\" caption=\"5:4\"/></editor_aspectratios>")
        << all << QStringList{"5:4"};
    QTest::newRow("no optimise, no red eyes")
        << QStringLiteral("<has_imageoptimize>false</has_imageoptimize>"
                          "<function_remove_red_eye_available>false</function_remove_red_eye_available>")
        << without << builtIn;
}

void TestPictureDialogs::editorToolRows()
{
    QFETCH(QString, config);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, captions);
    useConfig(config);
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    KpImageEditor* editor = KpImageEditorFactory().createWidget(&host, nullptr);
    QCOMPARE(editor->canvas()->objectName(), QStringLiteral("host_Canvas"));
    QCOMPARE(editor->canvasView()->objectName(), QStringLiteral("host_CanvasView"));
    QStringList names;
    for (QPushButton* b : editor->findChild<QWidget*>(QStringLiteral("worktoolspace"))->findChildren<QPushButton*>())
        names << b->objectName();
    // This edition has no fun tool.
    QCOMPARE(names, tools);
    auto* box = editor->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox"));
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, captions);
    QCOMPARE(editor->canvas()->aspectRatio()->caption(), captions.first());
    useConfig();
}

void TestPictureDialogs::editorToolLabelsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("memoryPicture");
    QTest::newRow("English") << "en" << false;
    QTest::newRow("German") << "de" << false;
    QTest::newRow("German, in-memory picture") << "de" << true;
}

void TestPictureDialogs::editorToolLabelsFit()
{
    QFETCH(QString, language);
    QFETCH(bool, memoryPicture);
    KpTR::setSourceLanguage(language);
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    auto* layout = new QVBoxLayout(&host);
    KpImageEditor* editor = KpImageEditorFactory().createWidget(&host, nullptr);
    layout->addWidget(editor);
    QImage picture = pattern(40, 30);
    if (memoryPicture) {
        editor->canvas()->workOnImage(&picture);
        for (const char* name : {"backtooriginalworkbutton", "undoworkbutton", "redoworkbutton"})
            editor->findChild<QWidget*>(QString::fromLatin1(name))->hide();
    }
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    KpTR::setSourceLanguage(QStringLiteral("en"));
    QCOMPARE(editor->size(), QSize(700, 500));

    // Every tool is shown whole, at least at the size its label asks for, inside the editor and
    // beside (never over) the others; the picture keeps most of the editor.
    QWidget* row = editor->findChild<QWidget*>(QStringLiteral("worktoolspace"));
    QList<QWidget*> tools;
    for (QWidget* w : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            tools << w;
    QVERIFY(tools.size() >= 12);
    const QRect inside = editor->rect();
    for (QWidget* tool : tools) {
        const QRect r(tool->mapTo(editor, QPoint(0, 0)), tool->size());
        const QString label = tool->objectName() + QLatin1Char(' ')
            + (qobject_cast<QPushButton*>(tool) ? qobject_cast<QPushButton*>(tool)->text() : QString());
        QVERIFY2(inside.contains(r), qPrintable(label));
        QVERIFY2(tool->width() >= tool->sizeHint().width(), qPrintable(label));
        if (auto* button = qobject_cast<QPushButton*>(tool); button && !button->text().isEmpty())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(), qPrintable(label));
        for (QWidget* other : tools) {
            if (other == tool)
                continue;
            const QRect o(other->mapTo(editor, QPoint(0, 0)), other->size());
            QVERIFY2(!r.intersects(o), qPrintable(label + QStringLiteral(" / ") + other->objectName()));
        }
    }
    QVERIFY(editor->canvasView()->height() > 250);
    QVERIFY(!row->geometry().intersects(editor->canvasView()->geometry()));
}

void TestPictureDialogs::editorSaveReplacesTheLinePicture()
{
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    cart->setCropRect(0, KpCropRect(10, 10, 90, 60));
    const KpImagePtr old = cart->image(0);
    onNextModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<KpImageEditorDialog*>(dialog);
        editor->canvas()->rotateRight();
        click(dialog, "saveworkbutton");
    });
    cart->editItem(0);
    const KpImagePtr now = cart->image(0);
    QVERIFY(now);
    QVERIFY(!(now == old));
    QCOMPARE(now->width(), 200);
    QCOMPARE(now->height(), 300);
    // The line's crop starts again on the new picture.
    QVERIFY(storedCrop(cart, 0) != QRect(10, 10, 90, 60));
    // The old store picture is left as it was.
    QImage* before = old->loadImage(nullptr, nullptr);
    QVERIFY(before);
    QCOMPARE(before->size(), QSize(300, 200));
    delete before;
}

void TestPictureDialogs::editorSaveKeepsTheLinesPartOfThePicture_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QSize>("saved");
    QTest::addColumn<QRect>("part");
    // The line shows the part (10, 20) 90 x 60 of a 300 x 200 picture.
    QTest::newRow("mirror") << QStringList{"mirror"} << QSize(300, 200) << QRect(200, 20, 90, 60);
    QTest::newRow("rotate clockwise") << QStringList{"rotateRight"} << QSize(200, 300) << QRect(120, 10, 60, 90);
    QTest::newRow("rotate counter-clockwise") << QStringList{"rotateLeft"} << QSize(200, 300)
                                              << QRect(20, 200, 60, 90);
    QTest::newRow("turned half round") << QStringList{"rotateRight", "rotateRight"} << QSize(300, 200)
                                       << QRect(200, 120, 90, 60);
    QTest::newRow("rotate, then mirror") << QStringList{"rotateRight", "mirror"} << QSize(200, 300)
                                         << QRect(20, 10, 60, 90);
    QTest::newRow("greyscale") << QStringList{"turnGray"} << QSize(300, 200) << QRect(10, 20, 90, 60);
    QTest::newRow("rotate undone") << QStringList{"rotateRight", "undo"} << QSize(300, 200)
                                   << QRect(10, 20, 90, 60);
    QTest::newRow("rotate undone and redone") << QStringList{"rotateLeft", "undo", "redo"} << QSize(200, 300)
                                              << QRect(20, 200, 60, 90);
    QTest::newRow("rotate, back to original, mirror")
        << QStringList{"rotateRight", "backToOriginal", "mirror"} << QSize(300, 200) << QRect(200, 20, 90, 60);
    // A cut makes another picture: the line's part starts again, the largest 3:2 part of it.
    QTest::newRow("cut") << QStringList{"crop"} << QSize(150, 120) << QRect(0, 10, 150, 100);
}

// Turns and mirrors keep the whole picture: the part the customer chose for the line stays
// the same part of it, turned and mirrored with it.
void TestPictureDialogs::editorSaveKeepsTheLinesPartOfThePicture()
{
    QFETCH(QStringList, operations);
    QFETCH(QSize, saved);
    QFETCH(QRect, part);
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    cart->setCropRect(0, KpCropRect(10, 20, 90, 60));
    const KpImagePtr old = cart->image(0);
    boxTexts().clear();
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        for (const QString& operation : operations) {
            if (operation == QLatin1String("crop"))
                canvas->setRubberRect(QRect(20, 30, 150, 120));
            QVERIFY(QMetaObject::invokeMethod(canvas, operation.toLatin1().constData()));
        }
        click(dialog, "saveworkbutton");
    });
    cart->editItem(0);
    QVERIFY(!(cart->image(0) == old));
    QCOMPARE(QSize(cart->image(0)->width(), cart->image(0)->height()), saved);
    QCOMPARE(storedCrop(cart, 0), part);
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::editorSaveKeepsTheLinesPartOfATurnedPhoto_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QSize>("saved");
    QTest::addColumn<QRect>("part");
    // The line cuts (10, 20) 90 x 60 of the file's 300 x 200 pixels; the camera stored the photo
    // turned, the customer sees and edits it upright, and the saved picture is upright.
    QTest::newRow("6, greyscale") << 6 << QStringList{"turnGray"} << QSize(200, 300) << QRect(120, 10, 60, 90);
    QTest::newRow("6, mirror") << 6 << QStringList{"mirror"} << QSize(200, 300) << QRect(20, 10, 60, 90);
    QTest::newRow("6, rotate clockwise") << 6 << QStringList{"rotateRight"} << QSize(300, 200)
                                         << QRect(200, 120, 90, 60);
    QTest::newRow("8, greyscale") << 8 << QStringList{"turnGray"} << QSize(200, 300) << QRect(20, 200, 60, 90);
    QTest::newRow("8, rotate clockwise") << 8 << QStringList{"rotateRight"} << QSize(300, 200)
                                         << QRect(10, 20, 90, 60);
    QTest::newRow("3, greyscale") << 3 << QStringList{"turnGray"} << QSize(300, 200) << QRect(200, 120, 90, 60);
}

// A photo turned by its EXIF orientation is edited upright: the line's part, kept in the file's
// own pixels, is the same part of the upright picture the editor saves.
void TestPictureDialogs::editorSaveKeepsTheLinesPartOfATurnedPhoto()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, operations);
    QFETCH(QSize, saved);
    QFETCH(QRect, part);
    Panel panel;
    QVERIFY(addTurnedPhotoLine(panel.cart, QStringLiteral("edited%1.jpg").arg(orientation), orientation,
                               QStringLiteral("102")));
    panel.cart->setCropRect(0, KpCropRect(10, 20, 90, 60));
    const KpImagePtr old = panel.cart->image(0);
    boxTexts().clear();
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        for (const QString& operation : operations)
            QVERIFY(QMetaObject::invokeMethod(canvas, operation.toLatin1().constData()));
        click(dialog, "saveworkbutton");
    });
    panel.cart->editItem(0);
    QVERIFY(!(panel.cart->image(0) == old));
    QCOMPARE(QSize(panel.cart->image(0)->width(), panel.cart->image(0)->height()), saved);
    QCOMPARE(panel.cart->image(0)->exifOrientation(), 0u);
    QCOMPARE(storedCrop(panel.cart, 0), part);
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::editorSaveWithoutEditsReportsNothing()
{
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102")));
    const KpImagePtr old = cart->image(0);
    KpImageEditorDialog* dialog = editorDialog();
    QSignalSpy changed(dialog, qOverload<int, KpImagePtr>(&KpImageEditorDialog::imageChanged));
    for (const char* button : {"saveworkbutton", "rejectbtn"}) {
        onNextModal([&](QWidget* d) { click(d, button); });
        cart->editItem(0);
        QVERIFY(cart->image(0) == old);
    }
    QCOMPARE(changed.size(), 0);
}

void TestPictureDialogs::editorSaveThatCannotBeWrittenKeepsTheLinePicture()
{
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    const KpImagePtr old = cart->image(0);
    KpImageEditorDialog* dialog = editorDialog();
    QSignalSpy changed(dialog, qOverload<int, KpImagePtr>(&KpImageEditorDialog::imageChanged));
    bool stillOpen = false;
    QStringList boxes;
    onNextModal([&](QWidget* d) {
        dialog->canvas()->rotateRight();
        {
            BlockedFolder blocked(KpImageSettings::imageDirectory());
            boxTexts().clear();
            click(d, "saveworkbutton");
            boxes = boxTexts();
            stillOpen = d->isVisible();
        }
        // The edit is still there; once the folder can be written again, Save stores it.
        QCOMPARE(dialog->canvas()->workImage()->size(), QSize(200, 300));
        QVERIFY(dialog->canvas()->isEdited());
        QVERIFY(cart->image(0) == old);
        QCOMPARE(changed.size(), 0);
        if (stillOpen)
            click(d, "saveworkbutton");
    });
    cart->editItem(0);
    QVERIFY(stillOpen);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("The edited picture could not be saved.|<qt>The picture could "
                                                     "not be written into the folder")),
             qPrintable(boxes.first()));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!(cart->image(0) == old));
    QVERIFY(QFile::exists(cart->image(0)->getFullpath()));
    QCOMPARE(cart->image(0)->width(), 200);

    // Dismissed after the failure: the line keeps its picture, whose file is there.
    KpOrder* second = freshCart();
    QVERIFY(addLine(second, QStringLiteral("102"), 1, 300, 200));
    const KpImagePtr kept = second->image(0);
    onNextModal([&](QWidget* d) {
        dialog->canvas()->mirror();
        BlockedFolder blocked(KpImageSettings::imageDirectory());
        click(d, "saveworkbutton");
        if (d->isVisible())
            click(d, "rejectbtn");
    });
    second->editItem(0);
    QVERIFY(second->image(0) == kept);
    QVERIFY(QFile::exists(second->image(0)->getFullpath()));
}

void TestPictureDialogs::editorSaveOfACopyDamagedMeanwhileNamesItsCause_data()
{
    QTest::addColumn<QString>("operation");
    // Grey is saved a band of rows at a time, a quarter turn on the whole picture: both read
    // the program's copy of the photo again.
    QTest::newRow("grey") << QStringLiteral("turnGray");
    QTest::newRow("turn clockwise") << QStringLiteral("rotateRight");
}

// The program's copy of a large photo is cut to half and its original removed while the editor
// shows it: Save names the damaged copy and what to do, not a full or locked folder; the line
// keeps its picture and the edit stays in the dialog.
void TestPictureDialogs::editorSaveOfACopyDamagedMeanwhileNamesItsCause()
{
    QFETCH(QString, operation);
    KpOrder* cart = freshCart();
    const KpImagePtr picture = largePhoto(QStringLiteral("damaged%1.jpg").arg(QTest::currentDataTag()), 1);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("102"), 1, picture));
    const QString original = picture->getOriginalFileSystemFullpath();
    KpImageEditorDialog* dialog = editorDialog();
    QSignalSpy changed(dialog, qOverload<int, KpImagePtr>(&KpImageEditorDialog::imageChanged));
    QStringList boxes;
    bool stillOpen = false;
    onNextModal([&](QWidget* d) {
        QVERIFY(QMetaObject::invokeMethod(dialog->canvas(), operation.toLatin1().constData()));
        QFile copy(picture->getFullpath());
        QVERIFY(copy.resize(copy.size() / 2));
        QVERIFY(QFile::remove(original));
        boxTexts().clear();
        click(d, "saveworkbutton");
        boxes = boxTexts();
        stillOpen = d->isVisible();
        QVERIFY(dialog->canvas()->isEdited());
        if (stillOpen)
            click(d, "rejectbtn");
    });
    cart->editItem(0);
    QVERIFY(stillOpen);
    QCOMPARE(changed.size(), 0);
    QVERIFY(cart->image(0) == picture);
    QCOMPARE(boxes.size(), 1);
    const QString title = picture->getImageTitle();
    QCOMPARE(boxes.first(),
             QStringLiteral("The picture \"%1\" cannot be opened.|<qt>The program's copy of the picture <b>%1</b> is "
                            "damaged and cannot be made again, because its original file<br><b>%2</b><br>is missing "
                            "or was changed.<br>Put the original file back in its place, or add the picture again "
                            "from its folder.</qt>")
                 .arg(title, QDir::toNativeSeparators(original)));
}

void TestPictureDialogs::editorAsksAboutAnActiveSelection_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QSize>("stored");
    QTest::newRow("crop") << "Crop" << QRect(10, 10, 100, 50) << true << QSize(100, 50);
    QTest::newRow("do not crop") << "Do Not Crop" << QRect(10, 10, 100, 50) << true << QSize(300, 200);
    QTest::newRow("abort") << "Abort" << QRect(10, 10, 100, 50) << true << QSize();
    QTest::newRow("2 pixels: no question") << "Crop" << QRect(10, 10, 2, 50) << false << QSize(300, 200);
}

void TestPictureDialogs::editorAsksAboutAnActiveSelection()
{
    QFETCH(QString, answer);
    QFETCH(QRect, selection);
    QFETCH(bool, asked);
    QFETCH(QSize, stored);
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    const KpImagePtr old = cart->image(0);
    bool stillOpen = false;
    onNextModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<KpImageEditorDialog*>(dialog);
        editor->canvas()->rotateRight();
        editor->canvas()->rotateLeft();
        editor->canvas()->setRubberRect(selection);
        boxTexts().clear();
        answerBoxesWithText(answer);
        click(dialog, "saveworkbutton");
        stillOpen = dialog->isVisible();
        if (stillOpen)
            click(dialog, "rejectbtn");
    });
    cart->editItem(0);
    QCOMPARE(boxTexts().size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(boxTexts().first(), QStringLiteral("There still is a selection active.|Do you want to crop the picture "
                                                    "with it?"));
    QCOMPARE(stillOpen, !stored.isValid());
    if (stored.isValid()) {
        QVERIFY(!(cart->image(0) == old));
        QCOMPARE(QSize(cart->image(0)->width(), cart->image(0)->height()), stored);
    } else {
        QVERIFY(cart->image(0) == old);
    }
}

void TestPictureDialogs::editorInMemory()
{
    KpImageEditorDialog* dialog = editorDialog();
    KpLumoraFacade facade;
    for (const char* button : {"saveworkbutton", "rejectbtn"}) {
        const bool save = QLatin1String(button) == QLatin1String("saveworkbutton");
        const QImage start = pattern(40, 30);
        QImage picture = start;
        QSignalSpy changed(dialog, qOverload<KpImagePtr>(&KpImageEditorDialog::imageChanged));
        bool undoShown = true;
        QImage duringEdit;
        onNextModal([&](QWidget* d) {
            undoShown = d->findChild<QWidget*>(QStringLiteral("undoworkbutton"))->isVisible();
            dialog->canvas()->rotateLeft();
            dialog->canvas()->turnGray();
            duringEdit = picture;
            click(d, button);
        });
        QCOMPARE(facade.editImage(&picture), save);
        QVERIFY(!undoShown);
        QCOMPARE(duringEdit.size(), QSize(30, 40));
        // Saved: the edit stays; dismissed: the picture is as it was.
        QCOMPARE(picture, save ? duringEdit : start);
        QCOMPARE(changed.size(), 0);
        // After the dialog the canvas no longer writes into the caller's picture.
        const QImage after = picture;
        dialog->canvas()->invert();
        QCOMPARE(picture, after);
    }
}

// A dialog that has closed lets go of the full picture and its copies (undo, the shown
// pixmap): a 16384 x 16384 picture cropped once must not stay a gigabyte in memory.
void TestPictureDialogs::closedDialogsHoldNoPicture_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QString>("button");
    QTest::newRow("crop, accepted") << true << QStringLiteral("acceptbtn");
    QTest::newRow("crop, cancelled") << true << QStringLiteral("rejectbtn");
    QTest::newRow("editor, saved") << false << QStringLiteral("saveworkbutton");
    QTest::newRow("editor, dismissed") << false << QStringLiteral("rejectbtn");
}

void TestPictureDialogs::closedDialogsHoldNoPicture()
{
    QFETCH(bool, crop);
    QFETCH(QString, button);
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 1, 300, 200));
    QDialog* dialog = crop ? static_cast<QDialog*>(cropDialog()) : static_cast<QDialog*>(editorDialog());
    KpCanvas* canvas = crop ? cropDialog()->canvas() : editorDialog()->canvas();
    QSize shownWhileOpen;
    onNextModal([&](QWidget* d) {
        if (!crop)
            canvas->rotateLeft();
        shownWhileOpen = QSize(canvas->contentWidth(), canvas->contentHeight());
        click(d, button.toLatin1().constData());
    });
    if (crop) {
        cropDialog()->openRow(0, true);
        dialog->exec();
    } else {
        panel.cart->editItem(0);
    }
    QVERIFY(shownWhileOpen.width() >= 200);
    QVERIFY(!canvas->workImage());
    QVERIFY(!canvas->hasUndo());
    QCOMPARE(QSize(canvas->contentWidth(), canvas->contentHeight()), QSize(0, 0));
}

// A 3000 x 2000 board of one-pixel squares shown smaller than its pixels: fitted into the
// dialog, after the editor's "Zoom in" and at every zoom from a half to nearly one screen pixel
// a picture pixel, on screens of 100, 150 and 200 % (one, one and a half and two device pixels
// a unit), and a little larger than its pixels (zoomed to less than two screen pixels a picture
// pixel). The customer sees it as the print and the thumbnails show it, the squares' average
// colour, not a hard pattern, moire or bands that are in no print.
void TestPictureDialogs::fineBoardIsShownAsItsAverage_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<QColor>("lowest");
    QTest::addColumn<QColor>("highest");
    QTest::addColumn<double>("ratio");      // device pixels a unit of the screen
    QTest::addColumn<int>("zoomIns");       // clicks on "Zoom in" (the editor's)
    QTest::addColumn<double>("scale");      // device pixels a picture pixel; 0: as fitted or zoomed
    const QColor grey0(120, 120, 120), grey1(135, 135, 135);
    const QColor purple0(120, 0, 120), purple1(135, 7, 135);
    const QColor black(Qt::black), white(Qt::white);
    QTest::newRow("crop dialog, black and white") << true << black << white << grey0 << grey1 << 1.0 << 0 << 0.0;
    QTest::newRow("picture editor, black and white") << false << black << white << grey0 << grey1 << 1.0 << 0 << 0.0;
    QTest::newRow("crop dialog, red and blue") << true << QColor(Qt::red) << QColor(Qt::blue) << purple0 << purple1
                                               << 1.0 << 0 << 0.0;
    QTest::newRow("picture editor, red and blue") << false << QColor(Qt::red) << QColor(Qt::blue) << purple0
                                                  << purple1 << 1.0 << 0 << 0.0;
    for (const double ratio : {1.5, 2.0}) {
        QTest::addRow("crop dialog at %g, fitted", ratio) << true << black << white << grey0 << grey1 << ratio << 0 << 0.0;
        QTest::addRow("picture editor at %g, fitted", ratio)
            << false << black << white << grey0 << grey1 << ratio << 0 << 0.0;
    }
    // Zoomed in once the editor shows the board at about 0.44 units a pixel, twice at 0.88.
    QTest::newRow("picture editor at 1, zoomed in once") << false << black << white << grey0 << grey1 << 1.0 << 1 << 0.0;
    QTest::newRow("picture editor at 1, zoomed in twice") << false << black << white << grey0 << grey1 << 1.0 << 2 << 0.0;
    QTest::newRow("picture editor at 1.5, zoomed in once") << false << black << white << grey0 << grey1 << 1.5 << 1 << 0.0;
    QTest::newRow("picture editor at 2, zoomed in once") << false << black << white << grey0 << grey1 << 2.0 << 1 << 0.0;
    // A little larger than its pixels (less than two screen pixels a picture pixel): the
    // squares' grey too, not bands.
    for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (const double scale : {1.1, 1.25, 1.5, 1.9}) {
            QTest::addRow("crop dialog at %g, zoom %g", ratio, scale)
                << true << black << white << grey0 << grey1 << ratio << 0 << scale;
            QTest::addRow("picture editor at %g, zoom %g", ratio, scale)
                << false << black << white << grey0 << grey1 << ratio << 0 << scale;
        }
    }
    for (const double ratio : {1.0, 1.5, 2.0}) {
        for (const double scale : {0.5, 0.67, 0.75, 0.9, 0.98}) {
            QTest::addRow("crop dialog at %g, zoom %g", ratio, scale)
                << true << black << white << grey0 << grey1 << ratio << 0 << scale;
            QTest::addRow("picture editor at %g, zoom %g", ratio, scale)
                << false << black << white << grey0 << grey1 << ratio << 0 << scale;
        }
    }
}

void TestPictureDialogs::fineBoardIsShownAsItsAverage()
{
    QFETCH(bool, crop);
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(QColor, lowest);
    QFETCH(QColor, highest);
    QFETCH(double, ratio);
    QFETCH(int, zoomIns);
    QFETCH(double, scale);
    Panel panel;
    const QFileInfo file(boardPath(QStringLiteral("board.png"), first.rgb(), second.rgb(), 3000, 2000));
    QVERIFY(file.exists());
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1,
                                   KpImage::newImage(file.absolutePath(), file.fileName())));
    QImage shown;
    QRectF picture;
    double deviceScale = 0.0;
    onNextModal([&](QWidget* dialog) {
        auto* view = dialog->findChild<KpImageCanvasView*>();
        QVERIFY(view);
        for (int i = 0; i < zoomIns; ++i) {
            auto* zoomIn = dialog->findChild<QAbstractButton*>(QStringLiteral("zoominworkbutton"));
            QVERIFY(zoomIn);
            zoomIn->click();
        }
        if (scale > 0)
            view->rescale2(scale / ratio / view->worldTransform().m11());
        // The viewport drawn on a screen of that many device pixels a unit.
        const QSize units = view->viewport()->size();
        shown = QImage(QSize(qCeil(units.width() * ratio), qCeil(units.height() * ratio)), QImage::Format_RGB32);
        shown.setDevicePixelRatio(ratio);
        shown.fill(Qt::green);
        {
            QPainter painter(&shown);
            view->render(&painter, QRectF(QPointF(0, 0), QSizeF(units)), view->viewport()->rect());
        }
        const QPointF scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        picture = view->worldTransform().mapRect(QRectF(0, 0, 3000, 2000)).translated(-scrolled);
        deviceScale = view->worldTransform().m11() * ratio;
        picture = QRectF(picture.topLeft() * ratio, picture.size() * ratio) & QRectF(QPointF(0, 0), shown.size());
        click(dialog, "rejectbtn");
    });
    if (crop) {
        cropDialog()->openRow(0, true);
        cropDialog()->exec();
    } else {
        panel.cart->editItem(0);
    }
    QVERIFY(!shown.isNull());
    // The picture is shown smaller than its pixels (or at the zoom asked), on the device's pixels.
    QVERIFY2(scale <= 0 ? deviceScale < 1.0 : qAbs(deviceScale - scale) < 1e-6,
             qPrintable(QString::number(deviceScale)));
    QVERIFY2(picture.width() >= 300 && picture.height() >= 200,
             qPrintable(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height())));
    // The middle half of what is shown of the picture, away from the crop frame at its edges.
    const QRect middle = QRectF(picture.center() - QPointF(picture.width() / 4, picture.height() / 4),
                                picture.size() / 2).toRect() & shown.rect();
    QVERIFY(middle.width() >= 100 && middle.height() >= 60);
    const QString stray = pixelsOutside(shown, middle, lowest, highest);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

void TestPictureDialogs::quitKeepsUnsavedEdits()
{
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    const KpImagePtr old = cart->image(0);
    onNextModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<KpImageEditorDialog*>(dialog);
        editor->canvas()->rotateLeft();
        // The program quits while the dialog is open: the edit takes the Save path.
        mainWindow()->walkQuitList();
        QVERIFY(!editor->canvas()->isEdited());
        click(dialog, "rejectbtn");
    });
    cart->editItem(0);
    QVERIFY(!(cart->image(0) == old));
    QCOMPARE(cart->image(0)->width(), 200);
}

void TestPictureDialogs::unnamedPagesStopTheProgram()
{
    KpFatal::Guard guard;
    QWidget unnamed;
    bool stopped = false;
    try {
        KpImageCrop page(&unnamed, nullptr);
    } catch (const KpFatalError& e) {
        stopped = e.message() == QLatin1String("*** No name given and ancestors are unnamed too; bailing out.");
    }
    QVERIFY(stopped);
    stopped = false;
    KpImageEditorDialog dialog(nullptr, "lonely");
    try {
        dialog.canvas();
    } catch (const KpFatalError& e) {
        stopped = e.message() == QLatin1String("*** KpImageEditorDialog::polish: no child named \"lonely_Canvas\", "
                                               "bailing out.");
    }
    QVERIFY(stopped);
}

// ---- picture display -----------------------------------------------------------------------------

namespace {

// An album of store pictures read as the program reads them.
class StoreAlbum : public KpAlbumFiles
{
public:
    explicit StoreAlbum(const KpImagePtr& picture) { images << picture; }
    explicit StoreAlbum(const QList<KpImagePtr>& pictures) { images = pictures; }
    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(images.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == InternalNameRole && index.row() >= 0 && index.row() < images.size())
            return images.at(index.row())->getInternalName();
        return QVariant();
    }
};

// Opens the cart's first line on the road ("editor", "crop dialog", "picture view") and closes
// it: the size of the picture it showed (invalid for none), and whether a dialog opened at all.
// A dialog that should not open is closed after three seconds, should it open.
struct Opened
{
    QSize seen{-1, -1};
    bool dialog = false;
};
Opened openOnRoad(const QString& road, KpOrder* cart, const KpImagePtr& picture, bool opens)
{
    Opened opened;
    if (road == QLatin1String("picture view")) {
        StoreAlbum album(picture);
        KpImageDisplay display(nullptr, &album);
        display.resize(200, 100);
        display.showFirst();
        if (display.picture())
            opened.seen = display.picture()->size();
        return opened;
    }
    QObject guard;
    KpImageCropDialog* crop = road == QLatin1String("crop dialog") ? cropDialog() : nullptr;
    if (opens) {
        onNextModal([&opened, crop](QWidget* dialog) {
            opened.dialog = true;
            if (auto* editor = qobject_cast<KpImageEditorDialog*>(dialog)) {
                if (const QImage* shown = editor->canvas()->workImage())
                    opened.seen = shown->size();
                editor->reject();
            } else if (crop) {
                if (const QImage* shown = crop->canvas()->workImage())
                    opened.seen = shown->size();
                click(crop, "rejectbtn");
            } else {
                dialog->close();
            }
        });
    } else {
        QTimer::singleShot(3000, &guard, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened.dialog = true;
                modal->close();
            }
        });
    }
    if (crop) {
        crop->openRow(0, true);
        crop->exec();
    } else {
        cart->editItem(0);
    }
    return opened;
}

} // namespace

void TestPictureDialogs::lostStoreCopyOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("originalKept");
    for (const char* road : {"editor", "crop dialog", "picture view"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, original kept").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, original gone").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << false;
    }
}

// The program's copy of a line's picture goes while the program runs: every road that opens
// it makes it again from the original first; where the original is gone, one box names the
// picture and the cause, and nothing falls over or opens on an empty picture.
void TestPictureDialogs::lostStoreCopyOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(bool, originalKept);
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
    const KpImagePtr picture = cart->image(0);
    QVERIFY(picture);
    const QString store = picture->getFullpath();
    const QString original = picture->getOriginalFileSystemFullpath();
    QVERIFY(store != original);
    const QByteArray bytes = KpTestSupport::readFile(store);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(QFile::remove(store));
    if (!originalKept)
        QVERIFY(QFile::remove(original));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        boxTexts().clear();
        QSize seen(-1, -1);
        QSizeF scene;
        if (!originalKept && road != QLatin1String("picture view")) {
            // Nothing opens on a picture that cannot be read: the box names it, and no empty
            // editor or cut is left to work on (its work could not be kept).
            QObject guard;
            bool opened = false;
            QTimer::singleShot(3000, &guard, [&opened] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened = true;
                    modal->close();
                }
            });
            if (road == QLatin1String("editor")) {
                cart->editItem(0);
            } else {
                KpImageCropDialog* dialog = cropDialog();
                dialog->openRow(0, true);
                QCOMPARE(dialog->exec(), int(QDialog::Rejected));
            }
            QVERIFY2(!opened, qPrintable(road));
        } else if (road == QLatin1String("editor")) {
            onNextModal([&](QWidget* dialog) {
                auto* editor = qobject_cast<KpImageEditorDialog*>(dialog);
                if (!editor) {
                    dialog->close();
                    return;
                }
                if (const QImage* shown = editor->canvas()->workImage())
                    seen = shown->size();
                scene = editor->canvas()->sceneRect().size();
                editor->reject();
            });
            cart->editItem(0);
        } else if (road == QLatin1String("crop dialog")) {
            KpImageCropDialog* dialog = cropDialog();
            onNextModal([&](QWidget*) {
                if (const QImage* shown = dialog->canvas()->workImage())
                    seen = shown->size();
                scene = dialog->canvas()->sceneRect().size();
                click(dialog, "rejectbtn");
            });
            dialog->openRow(0, true);
            dialog->exec();
        } else {
            StoreAlbum album(picture);
            KpImageDisplay display(nullptr, &album);
            display.resize(200, 100);
            display.showFirst();
            QVERIFY(display.picture());
            seen = display.picture()->size();
        }
        const QString tag = QStringLiteral("attempt %1").arg(attempt);
        if (originalKept) {
            QVERIFY2(boxTexts().isEmpty(), qPrintable(tag + QLatin1Char(' ') + boxTexts().join(QLatin1Char('\n'))));
            QCOMPARE(seen, QSize(300, 200));
            QCOMPARE(KpTestSupport::readFile(store), bytes);
        } else {
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("The picture \"%1\" cannot be opened.|<qt>The program's copy of the picture "
                               "<b>%1</b> is missing and cannot be made again, because its original file<br>"
                               "<b>%2</b><br>is missing or was changed.<br>Put the original file back in its "
                               "place, or add the picture again from its folder.</qt>")
                    .arg(picture->getImageTitle(), QDir::toNativeSeparators(original))});
            QVERIFY2(seen.isEmpty(), qPrintable(tag));
            QVERIFY(!QFile::exists(store));
        }
    }
}

// ---- pictures larger than the screen --------------------------------------------------------

namespace {

// Reads files named ".slowpic" as a 2400 x 1600 picture; while armed, every read waits until
// it is released (a picture that takes long to read).
class SlowLoader : public KpImageLoader
{
public:
    QSemaphore release;
    std::atomic<bool> armed{false};
    const QImage picture = pattern(2400, 1600);
    QString name() override { return QStringLiteral("Slow"); }
    QImage* load(const QString&, QByteArray*, QByteArray*) override
    {
        waitIfArmed();
        return new QImage(picture);
    }
    QImage* loadThumb(QString&, int width, int height, int* fullWidth, int* fullHeight, QByteArray*,
                      QByteArray*) override
    {
        waitIfArmed();
        if (fullWidth)
            *fullWidth = 2400;
        if (fullHeight)
            *fullHeight = 1600;
        return toThumbSize(new QImage(picture), width, height);
    }

private:
    void waitIfArmed()
    {
        if (armed)
            release.tryAcquire(1, 20000);
    }
};

QSize heldSize(KpCanvas* canvas)
{
    return canvas->workImage() ? canvas->workImage()->size() : QSize();
}

bool withinScreen(const QSize& size)
{
    const QSize box = KpPictureWait::screenBox();
    return !size.isEmpty() && size.width() <= box.width() && size.height() <= box.height();
}

} // namespace

void TestPictureDialogs::largePicturesAreReadForTheScreen_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("whole");
    for (const char* road : {"picture view", "crop dialog", "editor"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, as stored").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << 1 << QSize(2400, 1600);
        QTest::newRow(qPrintable(QStringLiteral("%1, 6 clockwise").arg(QLatin1String(road))))
            << QString::fromLatin1(road) << 6 << QSize(1600, 2400);
    }
}

// A photo larger than the screen is read as large as the screen shows it, not whole; the
// dialogs still count its whole pixels (upright), in which every crop is given.  Twice in a
// row, each time alike.
void TestPictureDialogs::largePicturesAreReadForTheScreen()
{
    QFETCH(QString, road);
    QFETCH(int, orientation);
    QFETCH(QSize, whole);
    Panel panel;
    const KpImagePtr picture = largePhoto(QStringLiteral("large%1.jpg").arg(orientation), orientation);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    boxTexts().clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSize held;
        QSizeF scene;
        if (road == QLatin1String("picture view")) {
            StoreAlbum album(panel.cart->image(0));
            KpImageDisplay display(nullptr, &album);
            display.resize(400, 300);
            display.showFirst();
            QVERIFY(display.picture());
            held = display.picture()->size();
            scene = QSizeF(whole);
            // The picture as the screen shows it: its shape kept.
            QVERIFY(qAbs(double(held.width()) / held.height() - double(whole.width()) / whole.height()) < 0.01);
        } else {
            const bool crop = road == QLatin1String("crop dialog");
            KpCanvas* canvas = crop ? cropDialog()->canvas() : editorDialog()->canvas();
            onNextModal([&](QWidget* dialog) {
                held = heldSize(canvas);
                scene = canvas->sceneRect().size();
                click(dialog, "rejectbtn");
            });
            if (crop) {
                cropDialog()->openRow(0, true);
                cropDialog()->exec();
            } else {
                panel.cart->editItem(0);
            }
        }
        QVERIFY2(withinScreen(held), qPrintable(QStringLiteral("%1 x %2").arg(held.width()).arg(held.height())));
        QVERIFY(held.width() < whole.width());
        QCOMPARE(scene, QSizeF(whole));
    }
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::cropOnAReducedPictureIsInWholePixels_data()
{
    // The photo's file holds 2400 x 1600 pixels; "10x15" (3:2) printed landscape only.  The
    // largest 3:2 part the line starts with, the part dragged over the picture shown reduced,
    // and what the line keeps, in the file's own pixels.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QRect>("shownCut");
    QTest::addColumn<QRect>("lineCut");
    QTest::addColumn<QRect>("dragged");     // in the upright picture's pixels
    QTest::addColumn<QRect>("draggedLine"); // the same in the file's own pixels
    QTest::newRow("as stored") << 1 << QRect(0, 0, 2400, 1600) << QRect(0, 0, 2400, 1600)
                               << QRect(600, 400, 1200, 800) << QRect(600, 400, 1200, 800);
    QTest::newRow("6 clockwise") << 6 << QRect(0, 667, 1600, 1066) << QRect(667, 0, 1066, 1600)
                                 << QRect(200, 900, 1200, 800) << QRect(900, 200, 800, 1200);
}

// The crop dialog shows the photo reduced; the part it starts with, one dragged with the mouse
// and the one the line keeps are in the photo's whole pixels, as without reduction.
void TestPictureDialogs::cropOnAReducedPictureIsInWholePixels()
{
    QFETCH(int, orientation);
    QFETCH(QRect, shownCut);
    QFETCH(QRect, lineCut);
    QFETCH(QRect, dragged);
    QFETCH(QRect, draggedLine);
    FixedOrientationCatalogue catalogue;
    Panel panel;
    const QString path = largePhotoPath(QStringLiteral("cut%1.jpg").arg(orientation), orientation);
    boxTexts().clear();
    panel.cart->addFiles({ path }, true, KpProductList::instance()->findProductByID(QStringLiteral("102")));
    QCOMPARE(panel.cart->rowCount(), 1);
    QCOMPARE(storedCrop(panel.cart, 0), lineCut);

    KpImageCropDialog* dialog = cropDialog();
    for (bool drag : {false, true}) {
        QRect seen;
        QRect frame;
        QSize held;
        onNextModal([&](QWidget*) {
            held = heldSize(dialog->canvas());
            seen = dialog->cropRect();
            if (drag) {
                // A new frame: the drag begins outside the one shown.
                dialog->setCropRect(QRect(0, 0, 30, 20));
                auto* view = dialog->findChild<KpImageCanvasView*>();
                const QTransform m = view->worldTransform();
                const QPoint from = m.map(QPointF(dragged.topLeft()) + QPointF(0.5, 0.5)).toPoint();
                const QPoint to = m.map(QPointF(dragged.topLeft() + QPoint(dragged.width(), dragged.height()))
                                        + QPointF(0.5, 0.5)).toPoint();
                QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, from);
                QTest::mouseMove(view->viewport(), to);
                QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
                frame = dialog->cropRect();
            }
            click(dialog, "acceptbtn");
        });
        dialog->openRow(0, true);
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QVERIFY(withinScreen(held));
        if (!drag) {
            QCOMPARE(seen, shownCut);
            QCOMPARE(storedCrop(panel.cart, 0), lineCut);
            continue;
        }
        // A screen pixel covers several of the photo's: the frame lies within one of them of
        // the part dragged, and the line keeps that very frame.
        const int slack = int(std::ceil(1.0 / dialog->findChild<KpImageCanvasView*>()->zoomFactor())) + 1;
        QVERIFY2(qAbs(frame.left() - dragged.left()) <= slack && qAbs(frame.top() - dragged.top()) <= slack
                     && qAbs(frame.width() - dragged.width()) <= 2 * slack
                     && qAbs(frame.height() - dragged.height()) <= 2 * slack,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        const QRect kept = storedCrop(panel.cart, 0);
        QCOMPARE(kept, KpImage::rawRect(frame, QSize(2400, 1600), unsigned(orientation)));
        QVERIFY(qAbs(kept.left() - draggedLine.left()) <= slack && qAbs(kept.top() - draggedLine.top()) <= slack);
    }
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::editorSavesEditsOfAReducedPictureOnWholePixels_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QRect>("frame"); // the selection for "crop" and "removeRedEyes"
    QTest::newRow("greyscale") << 1 << QStringList{"turnGray"} << QRect();
    QTest::newRow("invert, mirror") << 1 << QStringList{"invert", "mirror"} << QRect();
    QTest::newRow("turn clockwise, cut") << 1 << QStringList{"rotateRight", "crop"} << QRect(200, 300, 801, 603);
    QTest::newRow("cut, turn counter-clockwise") << 1 << QStringList{"crop", "rotateLeft"} << QRect(333, 111, 1201, 799);
    QTest::newRow("red eyes") << 1 << QStringList{"removeRedEyes"} << QRect(100, 100, 500, 400);
    QTest::newRow("brightness and contrast") << 1 << QStringList{"adjustBrightnessAndContrast"} << QRect();
    QTest::newRow("optimise") << 1 << QStringList{"optimizeImage"} << QRect();
    QTest::newRow("cut undone, greyscale") << 1 << QStringList{"crop", "undo", "turnGray"} << QRect(10, 10, 300, 200);
    QTest::newRow("6 clockwise, cut") << 6 << QStringList{"crop"} << QRect(100, 700, 1000, 900);
}

// The editor works on the photo reduced to the screen; what Save stores is the same edits made
// on the photo's whole pixels: of its whole size and, pixel for pixel, the edits of the whole
// photo (as far as JPEG keeps them).
void TestPictureDialogs::editorSavesEditsOfAReducedPictureOnWholePixels()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, operations);
    QFETCH(QRect, frame);
    Panel panel;
    const KpImagePtr picture = largePhoto(QStringLiteral("edit%1.jpg").arg(orientation), orientation);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    float bf = 0;
    float cf = 0;
    KpCanvas::setBrightnessRunner([&](KpBrightnessDialog* dialog) {
        dialog->setBrightness(12);
        dialog->setContrast(-8);
        bf = dialog->brightnessFactor();
        cf = dialog->contrastFactor();
        return int(QDialog::Accepted);
    });
    boxTexts().clear();
    QSize held;
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        held = heldSize(canvas);
        for (const QString& operation : operations) {
            if (operation == QLatin1String("crop") || operation == QLatin1String("removeRedEyes"))
                canvas->setRubberRect(frame);
            QVERIFY(QMetaObject::invokeMethod(canvas, operation.toLatin1().constData()));
        }
        canvas->resetRubberBand();
        click(dialog, "saveworkbutton");
    });
    panel.cart->editItem(0);
    KpCanvas::setBrightnessRunner(nullptr);
    QCOMPARE(boxTexts(), QStringList());
    QVERIFY(withinScreen(held));

    // The same edits on the whole photo.
    std::unique_ptr<QImage> wholePhoto(picture->loadUpright());
    QVERIFY(wholePhoto);
    QImage expected = *wholePhoto;
    KpImageManipulator m;
    auto take = [&expected](QImage* made) {
        expected = *made;
        delete made;
    };
    QImage beforeLast;
    for (const QString& operation : operations) {
        if (operation == QLatin1String("undo")) {
            expected = beforeLast;
            continue;
        }
        beforeLast = expected;
        if (operation == QLatin1String("turnGray"))
            m.toGrayscale(&expected);
        else if (operation == QLatin1String("invert"))
            take(m.invert(&expected));
        else if (operation == QLatin1String("mirror"))
            take(m.mirror(&expected));
        else if (operation == QLatin1String("rotateRight"))
            take(m.turnRight(&expected));
        else if (operation == QLatin1String("rotateLeft"))
            take(m.turnLeft(&expected));
        else if (operation == QLatin1String("crop"))
            take(m.crop(&expected, frame));
        else if (operation == QLatin1String("removeRedEyes"))
            m.removeRedEyes(&expected, frame);
        else if (operation == QLatin1String("optimizeImage"))
            m.optimization(&expected);
        else if (operation == QLatin1String("adjustBrightnessAndContrast"))
            expected = m.lighten(m.contrastDecr(expected.convertToFormat(QImage::Format_RGB32), cf)
                                     .convertToFormat(QImage::Format_RGB32),
                                 bf);
    }
    const KpImagePtr saved = panel.cart->image(0);
    QVERIFY(!(saved == picture));
    std::unique_ptr<QImage> stored(saved->loadImage(nullptr, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->size(), expected.size());
    // The whole photo's edits stored as every edited picture is (JPEG): the same pixels.
    const QString reference = scratchPath(QStringLiteral("expected.jpg"));
    QVERIFY(KpImage::saveQImageAsJPEG(&expected, reference, nullptr, nullptr));
    const QImage encoded(reference);
    const double difference = meanDifference(*stored, encoded);
    QVERIFY2(difference < 0.5, qPrintable(QString::number(difference)));
}

namespace {

// The colours of the block photo: its left half, its right half, the red square.
const QColor kLeft(200, 100, 50);
const QColor kRight(40, 160, 220);
const QColor kRed(220, 40, 40);

// A photo larger than the screen in flat blocks (edges on the JPEG's 16-pixel blocks): 2400 x
// 1600 pixels in the file, the left half kLeft, the right half kRight, a red square from
// (304, 304) to (495, 495); tagged with the EXIF orientation.
KpImagePtr blockPhoto(const QString& name, int orientation)
{
    QImage rows(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&rows);
    painter.fillRect(0, 0, 1200, 1600, kLeft);
    painter.fillRect(1200, 0, 1200, 1600, kRight);
    painter.fillRect(304, 304, 192, 192, kRed);
    painter.end();
    const QFileInfo file(jpegWithOrientation(name, rows, orientation));
    return file.exists() ? KpImage::newImage(file.absolutePath(), file.fileName()) : KpImagePtr();
}

QColor grey(int level)
{
    return QColor(level, level, level);
}

} // namespace

void TestPictureDialogs::editorSavesEachEditAsItAsks_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colours");
    QTest::addColumn<int>("tolerance");
    const QList<QPoint> sides{QPoint(100, 800), QPoint(2000, 800), QPoint(400, 400)};
    // Grey is (11 red + 16 green + 5 blue) / 32: 126, 128 and 101 of the three colours.
    QTest::newRow("grey") << 1 << QStringList{"turnGray"} << QRect() << QSize(2400, 1600) << sides
                          << QList<QColor>{grey(126), grey(128), grey(101)} << 3;
    QTest::newRow("invert") << 1 << QStringList{"invert"} << QRect() << QSize(2400, 1600) << sides
                            << QList<QColor>{QColor(55, 155, 205), QColor(215, 95, 35), QColor(35, 215, 215)} << 3;
    QTest::newRow("mirror") << 1 << QStringList{"mirror"} << QRect() << QSize(2400, 1600)
                            << QList<QPoint>{QPoint(100, 800), QPoint(2000, 800), QPoint(1999, 400)}
                            << QList<QColor>{kRight, kLeft, kRed} << 3;
    QTest::newRow("cut") << 1 << QStringList{"crop"} << QRect(1000, 200, 400, 300) << QSize(400, 300)
                         << QList<QPoint>{QPoint(50, 150), QPoint(350, 150)} << QList<QColor>{kLeft, kRight} << 3;
    // Red eyes: a pixel whose red is above its green and blue and above 0.7 times both together
    // keeps 0.4 of its red and 0.8 of its green and blue, within the frame's ellipse only.
    QTest::newRow("red eyes") << 1 << QStringList{"removeRedEyes"} << QRect(250, 250, 300, 300) << QSize(2400, 1600)
                              << QList<QPoint>{QPoint(400, 400), QPoint(100, 800), QPoint(2000, 800)}
                              << QList<QColor>{QColor(88, 32, 32), kLeft, kRight} << 3;
    // Automatic levels: each channel stretched from its darkest to its brightest level (red 40
    // to 220, green 40 to 160, blue 40 to 220) over 0 to 255.
    QTest::newRow("auto-levels") << 1 << QStringList{"optimizeImage"} << QRect() << QSize(2400, 1600) << sides
                                 << QList<QColor>{QColor(226, 127, 14), QColor(0, 255, 255), QColor(255, 0, 0)} << 8;
    // A file stored mirrored (EXIF 2) is saved as it is seen: its left half on the right.
    QTest::newRow("mirrored file, grey") << 2 << QStringList{"turnGray"} << QRect() << QSize(2400, 1600)
                                         << QList<QPoint>{QPoint(100, 800), QPoint(2000, 800), QPoint(1999, 400)}
                                         << QList<QColor>{grey(128), grey(126), grey(101)} << 3;
    // A file stored turned (EXIF 6) is saved upright: the file's left half on top.
    QTest::newRow("turned file, grey") << 6 << QStringList{"turnGray"} << QRect() << QSize(1600, 2400)
                                       << QList<QPoint>{QPoint(800, 100), QPoint(800, 2300), QPoint(1199, 400)}
                                       << QList<QColor>{grey(126), grey(128), grey(101)} << 3;
    QTest::newRow("turn clockwise") << 1 << QStringList{"rotateRight"} << QRect() << QSize(1600, 2400)
                                    << QList<QPoint>{QPoint(800, 100), QPoint(800, 2300), QPoint(1199, 400)}
                                    << QList<QColor>{kLeft, kRight, kRed} << 3;
}

// Save in the picture editor stores, for a photo larger than the screen, each edit as it is
// defined on the photo's whole pixels, of the whole photo's size.
void TestPictureDialogs::editorSavesEachEditAsItAsks()
{
    QFETCH(int, orientation);
    QFETCH(QStringList, operations);
    QFETCH(QRect, frame);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    QFETCH(int, tolerance);
    // Stored as a lab's configuration stores edits (the tests' configuration names no quality).
    KpImageSettings::setJpegQuality(90);
    const std::unique_ptr<void, void (*)(void*)> qualityBack(&tolerance, [](void*) { KpImageSettings::setJpegQuality(-1000); });
    Panel panel;
    const KpImagePtr picture = blockPhoto(QStringLiteral("blocks%1.jpg").arg(orientation), orientation);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    boxTexts().clear();
    QSize held;
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        held = heldSize(canvas);
        for (const QString& operation : operations) {
            if (operation == QLatin1String("crop") || operation == QLatin1String("removeRedEyes"))
                canvas->setRubberRect(frame);
            QVERIFY(QMetaObject::invokeMethod(canvas, operation.toLatin1().constData()));
        }
        canvas->resetRubberBand();
        click(dialog, "saveworkbutton");
    });
    panel.cart->editItem(0);
    QCOMPARE(boxTexts(), QStringList());
    QVERIFY(withinScreen(held));
    const KpImagePtr saved = panel.cart->image(0);
    QVERIFY(!(saved == picture));
    std::unique_ptr<QImage> stored(saved->loadImage(nullptr, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->size(), size);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QColor seen = stored->pixelColor(points.at(i));
        const QColor wanted = colours.at(i);
        QVERIFY2(std::abs(seen.red() - wanted.red()) <= tolerance && std::abs(seen.green() - wanted.green()) <= tolerance
                     && std::abs(seen.blue() - wanted.blue()) <= tolerance,
                 qPrintable(QStringLiteral("at %1,%2: %3 %4 %5, wanted %6 %7 %8")
                                .arg(points.at(i).x()).arg(points.at(i).y())
                                .arg(seen.red()).arg(seen.green()).arg(seen.blue())
                                .arg(wanted.red()).arg(wanted.green()).arg(wanted.blue())));
    }
}

namespace {

KpCanvas::Step editStep(KpCanvas::Step::Kind kind, const QRect& rect = QRect())
{
    KpCanvas::Step step;
    step.kind = kind;
    step.rect = rect;
    return step;
}

} // namespace

void TestPictureDialogs::savingInBandsGivesTheWholePicturesPixels_data()
{
    using Step = KpCanvas::Step;
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<Step>>("edits");
    QTest::addColumn<bool>("inBands");
    Step brighter = editStep(Step::Brightness);
    brighter.brightness = 12;
    brighter.contrast = -8;
    brighter.brightnessFactor = KpImageManipulator::calcFactor(12);
    brighter.contrastFactor = KpImageManipulator::calcFactor(8);
    Step harder = editStep(Step::Brightness);
    harder.contrast = 20;
    harder.contrastFactor = KpImageManipulator::calcFactor(20);
    QTest::newRow("grey") << 1 << QList<Step>{editStep(Step::Grey)} << true;
    QTest::newRow("invert, mirror") << 1 << QList<Step>{editStep(Step::Invert), editStep(Step::Mirror)} << true;
    QTest::newRow("cut") << 1 << QList<Step>{editStep(Step::Crop, QRect(333, 111, 1201, 799))} << true;
    QTest::newRow("red eyes") << 1 << QList<Step>{editStep(Step::RedEyes, QRect(100, 90, 500, 401))} << true;
    QTest::newRow("auto-levels") << 1 << QList<Step>{editStep(Step::Optimize)} << true;
    QTest::newRow("brightness, contrast down") << 1 << QList<Step>{brighter} << true;
    QTest::newRow("cut, auto-levels, contrast up")
        << 1 << QList<Step>{editStep(Step::Crop, QRect(200, 300, 801, 603)), editStep(Step::Optimize), harder} << true;
    QTest::newRow("grey, mirror, auto-levels, cut")
        << 1 << QList<Step>{editStep(Step::Grey), editStep(Step::Mirror), editStep(Step::Optimize),
                            editStep(Step::Crop, QRect(7, 1500, 2393, 100))} << true;
    QTest::newRow("mirrored file, cut, red eyes")
        << 2 << QList<Step>{editStep(Step::Crop, QRect(100, 700, 1000, 900)), editStep(Step::RedEyes, QRect(0, 0, 300, 250))}
        << true;
    // Quarter turns read the whole picture.
    QTest::newRow("turn") << 1 << QList<Step>{editStep(Step::Grey), editStep(Step::TurnRight)} << false;
    QTest::newRow("turned file") << 6 << QList<Step>{editStep(Step::Grey)} << false;
}

// A picture saved a band of rows at a time is, pixel for pixel, the picture the same edits make
// of the whole picture, saved as the editor saves it.
void TestPictureDialogs::savingInBandsGivesTheWholePicturesPixels()
{
    QFETCH(int, orientation);
    QFETCH(QList<KpCanvas::Step>, edits);
    QFETCH(bool, inBands);
    const KpImagePtr picture = largePhoto(QStringLiteral("bands%1.jpg").arg(orientation), orientation);
    QVERIFY(picture);
    QCOMPARE(KpCanvas::savesInBands(picture, edits), inBands);
    if (!inBands)
        return;
    QImage whole = KpCanvas::rendered(picture, QSize(), edits);
    QVERIFY(!whole.isNull());
    const QString wholePath = scratchPath(QStringLiteral("whole.jpg"));
    QVERIFY(KpImage::saveQImageAsJPEG(&whole, wholePath, nullptr, nullptr));
    const QString bandsPath = scratchPath(QStringLiteral("bands.jpg"));
    QVERIFY(KpCanvas::saveInBands(picture, edits, bandsPath));
    const QImage fromWhole(wholePath);
    const QImage fromBands(bandsPath);
    QCOMPARE(fromBands.size(), whole.size());
    QCOMPARE(fromBands.dotsPerMeterX(), fromWhole.dotsPerMeterX());
    QVERIFY(fromBands == fromWhole);
}

// Zoomed past what was read for the screen, the editor reads the photo again more finely, up
// to its whole pixels; the scene and the frame keep counting the whole pixels.
void TestPictureDialogs::zoomPastTheScreenReadsFinerPixels()
{
    Panel panel;
    const KpImagePtr picture = largePhoto(QStringLiteral("zoom.jpg"), 1);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    QList<int> widths;
    QSizeF scene;
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        auto* view = dialog->findChild<KpImageCanvasView*>();
        widths << heldSize(canvas).width();
        for (int i = 0; i < 4; ++i) {
            view->zoomIn();
            widths << heldSize(canvas).width();
        }
        scene = canvas->sceneRect().size();
        click(dialog, "rejectbtn");
    });
    panel.cart->editItem(0);
    QCOMPARE(scene, QSizeF(2400, 1600));
    QVERIFY(widths.first() < 2400);
    QCOMPARE(widths.last(), 2400);
    QVERIFY(std::is_sorted(widths.begin(), widths.end()));
}

void TestPictureDialogs::picturesAreReadForTheAreaShowingThem_data()
{
    // The area a road opens with (width x height, not shown: as the road sizes it), and the
    // size it is made afterwards (empty: left as it is).
    QTest::addColumn<QString>("road");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("larger");
    QTest::newRow("picture view") << QStringLiteral("picture view") << QSize(400, 300) << QSize();
    QTest::newRow("picture view, made larger") << QStringLiteral("picture view") << QSize(300, 200) << QSize(720, 480);
    QTest::newRow("crop dialog") << QStringLiteral("crop dialog") << QSize() << QSize();
    QTest::newRow("crop dialog, made larger") << QStringLiteral("crop dialog") << QSize(1, 1) << QSize(790, 590);
    QTest::newRow("editor") << QStringLiteral("editor") << QSize() << QSize();
}

// Each road reads the photo (2400 x 1600) for the area that shows it, not for the whole screen:
// what it holds is no coarser than the photo fitted into that area (one pixel of rounding) and
// not much finer.  Made larger, the area shows the photo larger, read again as finely.
void TestPictureDialogs::picturesAreReadForTheAreaShowingThem()
{
    QFETCH(QString, road);
    QFETCH(QSize, area);
    QFETCH(QSize, larger);
    Panel panel;
    const KpImagePtr picture = largePhoto(QStringLiteral("area.jpg"), 1);
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    boxTexts().clear();
    const QSize whole(2400, 1600);
    // The photo fitted into the area in device pixels, against what is held.
    const auto fits = [&whole](const QSize& held, QWidget* shownIn) {
        const QSize pixels = (QSizeF(shownIn->size()) * shownIn->devicePixelRatioF()).toSize();
        const QSize wanted = whole.scaled(pixels, Qt::KeepAspectRatio);
        return QStringLiteral("area %1 x %2, read %3 x %4")
            .arg(pixels.width()).arg(pixels.height()).arg(held.width()).arg(held.height())
            + (held.width() + 1 >= wanted.width() && held.height() + 1 >= wanted.height()
                       && held.width() <= wanted.width() + 2 && held.height() <= wanted.height() + 2
                   ? QString()
                   : QStringLiteral(" (not the area's)"));
    };
    QStringList seen;
    if (road == QLatin1String("picture view")) {
        StoreAlbum album(panel.cart->image(0));
        KpImageDisplay display(nullptr, &album);
        display.resize(area);
        display.show();
        QVERIFY(QTest::qWaitForWindowExposed(&display));
        display.showFirst();
        QVERIFY(display.picture());
        seen << fits(display.picture()->size(), &display);
        if (!larger.isEmpty()) {
            const int before = display.picture()->width();
            display.resize(larger);
            QTest::qWaitFor([&] { return display.picture() && display.picture()->width() > before; }, 3000);
            QVERIFY(display.picture());
            seen << fits(display.picture()->size(), &display);
        }
    } else {
        const bool crop = road == QLatin1String("crop dialog");
        QDialog* dialog = crop ? static_cast<QDialog*>(cropDialog()) : static_cast<QDialog*>(editorDialog());
        KpCanvas* canvas = crop ? cropDialog()->canvas() : editorDialog()->canvas();
        if (!area.isEmpty()) {
            // Opened once and made as small as it goes: the next opening starts there.
            onNextModal([&](QWidget*) {
                dialog->resize(area);
                QCoreApplication::processEvents();
                click(dialog, "rejectbtn");
            });
            cropDialog()->openRow(0, true);
            cropDialog()->exec();
        }
        onNextModal([&](QWidget*) {
            // Closed whatever is seen: a failure is told after the dialog.
            auto* view = dialog->findChild<KpImageCanvasView*>();
            if (view) {
                QCoreApplication::processEvents();
                seen << fits(heldSize(canvas), view->viewport());
                if (!larger.isEmpty()) {
                    const int before = heldSize(canvas).width();
                    dialog->resize(larger);
                    QTest::qWaitFor([&] { return heldSize(canvas).width() > before; }, 3000);
                    seen << fits(heldSize(canvas), view->viewport());
                }
            }
            click(dialog, "rejectbtn");
        });
        if (crop) {
            cropDialog()->openRow(0, true);
            cropDialog()->exec();
        } else {
            panel.cart->editItem(0);
        }
    }
    QCOMPARE(seen.size(), larger.isEmpty() ? 1 : 2);
    for (const QString& line : seen)
        QVERIFY2(!line.endsWith(QLatin1String("(not the area's)")), qPrintable(line));
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::largePictureShowsAtOnceAndIsReadFinelyMeanwhile_data()
{
    // The album's photos (5200 x 3400 pixels in the file, tagged with these EXIF orientations),
    // whether the display steps to the second at once, and what it shows of the photo it ends
    // on in a 1200 x 800 display: first the read of the folder thumbnail (an eighth of the
    // file's pixels each way, upright), then the photo fitted into the display.
    QTest::addColumn<QList<int>>("orientations");
    QTest::addColumn<bool>("stepOn");
    QTest::addColumn<QSize>("quick");
    QTest::addColumn<QSize>("fine");
    QTest::newRow("as stored") << QList<int>{1} << false << QSize(650, 425) << QSize(1200, 784);
    QTest::newRow("6 clockwise") << QList<int>{6} << false << QSize(425, 650) << QSize(523, 800);
    QTest::newRow("stepped on while read finely") << QList<int>{1, 6} << true << QSize(425, 650) << QSize(523, 800);
}

// A photo of many megapixels is shown at once from the read its folder thumbnail makes, and read
// again as finely as the display shows it while the program goes on; a step to the next photo
// meanwhile is never overtaken by the finer read of the one left.  Twice in a row, alike.
void TestPictureDialogs::largePictureShowsAtOnceAndIsReadFinelyMeanwhile()
{
    QFETCH(QList<int>, orientations);
    QFETCH(bool, stepOn);
    QFETCH(QSize, quick);
    QFETCH(QSize, fine);
    QImage rows(5200, 3400, QImage::Format_RGB32);
    for (int y = 0; y < rows.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(rows.scanLine(y));
        for (int x = 0; x < rows.width(); ++x)
            line[x] = qRgb(x / 21 % 256, y / 14 % 256, (x + y) / 35 % 256);
    }
    QList<KpImagePtr> pictures;
    for (int orientation : orientations) {
        const QFileInfo file(jpegWithOrientation(QStringLiteral("quick%1.jpg").arg(orientation), rows, orientation));
        const KpImagePtr picture = KpImage::newImage(file.absolutePath(), file.fileName());
        QVERIFY(picture);
        pictures << picture;
    }
    rows = QImage();
    StoreAlbum album(pictures);
    boxTexts().clear();
    // A screen larger than the display, whatever the test's own.
    KpPictureWait::setScreenBox(QSize(1600, 1000));
    const auto screenBack = qScopeGuard([] { KpPictureWait::setScreenBox(QSize()); });
    KpImageDisplay display(nullptr, &album);
    display.resize(1200, 800);
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    const auto held = [&display] { return display.picture() ? display.picture()->size() : QSize(); };
    for (int attempt = 0; attempt < 2; ++attempt) {
        display.showFirst();
        if (stepOn)
            display.showNext();
        QCOMPARE(held(), quick);
        // The program answers while the finer read goes on.
        int turns = 0;
        QTimer ticking;
        connect(&ticking, &QTimer::timeout, [&turns] { ++turns; });
        ticking.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(held() != quick, 10000);
        ticking.stop();
        QVERIFY(turns > 0);
        QVERIFY2(qAbs(held().width() - fine.width()) <= 1 && qAbs(held().height() - fine.height()) <= 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(held().width()).arg(held().height())));
        QCOMPARE(display.currentRow(), int(orientations.size()) - 1);
        // Nothing read for another photo or size comes after.
        QTest::qWait(300);
        QVERIFY(qAbs(held().width() - fine.width()) <= 1 && qAbs(held().height() - fine.height()) <= 1);
    }
    QCOMPARE(boxTexts(), QStringList());
}

void TestPictureDialogs::longReadShowsProgressAndCancels_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("picture view") << QStringLiteral("picture view");
    QTest::newRow("crop dialog") << QStringLiteral("crop dialog");
    QTest::newRow("editor") << QStringLiteral("editor");
    QTest::newRow("editor, save") << QStringLiteral("editor, save");
}

// A picture that takes long to read: the program goes on answering, after a while a progress
// dialog names the picture with Cancel, and Cancel ends the wait: nothing opens (and no box
// calls the picture damaged), or Save stores nothing and the edits stay in the open editor.
void TestPictureDialogs::longReadShowsProgressAndCancels()
{
    QFETCH(QString, road);
    // A cancelled read ends on its own thread after the row: the loader stays for it.
    static SlowLoader* const loader = new SlowLoader;
    SlowLoader& slow = *loader;
    slow.release.tryAcquire(slow.release.available());
    KpImageLoader::register_for(QStringLiteral("slowpic"), &slow);
    const QString path = scratchPath(QStringLiteral("long.slowpic"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a known format");
    }
    Panel panel;
    const QFileInfo info(path);
    const KpImagePtr picture = KpImage::newImage(info.absolutePath(), info.fileName());
    QVERIFY(picture && !picture->isBrokenImage());
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    const KpImagePtr before = panel.cart->image(0);
    boxTexts().clear();

    // While the read waits: a timer of the program still fires; the progress dialog comes and
    // its Cancel is pressed.
    bool answered = false;
    QString label;
    QTimer::singleShot(50, [&] { answered = true; });
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* progress = KpPictureWait::currentDialog();
        if (!progress || !progress->isVisible())
            return;
        watch.stop();
        label = KpPictureWait::lastDialogLabel();
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
        slow.release.release();
    });
    const QString title = picture->getImageTitle();
    if (road == QLatin1String("picture view")) {
        StoreAlbum album(before);
        KpImageDisplay display(nullptr, &album);
        display.resize(400, 300);
        slow.armed = true;
        KpPictureWait::setDialogDelay(200);
        watch.start();
        display.showFirst();
        QCOMPARE(display.currentRow(), 0);
        QVERIFY(display.picture() && display.picture()->isNull());
        QCOMPARE(label, QStringLiteral("Opening the picture \"%1\" ...").arg(title));
    } else if (road == QLatin1String("crop dialog")) {
        slow.armed = true;
        KpPictureWait::setDialogDelay(200);
        watch.start();
        bool opened = false;
        KpImageCropDialog* dialog = cropDialog();
        dialog->openRow(0, true);
        const QRect cut = storedCrop(panel.cart, 0);
        // Tied to the row's own timer: it goes with the row, whose locals it names.
        QTimer::singleShot(3000, &watch, [&] {
            if (dialog->isVisible()) {
                opened = true;
                dialog->reject();
            }
        });
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QVERIFY(!opened);
        QCOMPARE(storedCrop(panel.cart, 0), cut);
        QCOMPARE(label, QStringLiteral("Opening the picture \"%1\" ...").arg(title));
    } else if (road == QLatin1String("editor")) {
        slow.armed = true;
        KpPictureWait::setDialogDelay(200);
        watch.start();
        KpImageEditorDialog* dialog = editorDialog();
        QTimer::singleShot(3000, &watch, [&] {
            if (dialog->isVisible())
                dialog->reject();
        });
        QSignalSpy changed(dialog, qOverload<int, KpImagePtr>(&KpImageEditorDialog::imageChanged));
        panel.cart->editItem(0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(label, QStringLiteral("Opening the picture \"%1\" ...").arg(title));
    } else {
        bool stillOpen = false;
        bool keptEdits = false;
        onNextModal([&](QWidget* dialog) {
            KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
            canvas->rotateRight();
            slow.armed = true;
            KpPictureWait::setDialogDelay(200);
            watch.start();
            click(dialog, "saveworkbutton");
            stillOpen = dialog->isVisible();
            keptEdits = canvas->isEdited() && canvas->pictureSize() == QSize(1600, 2400);
            slow.armed = false;
            click(dialog, "rejectbtn");
        });
        panel.cart->editItem(0);
        QVERIFY(stillOpen);
        QVERIFY(keptEdits);
        QCOMPARE(label, QStringLiteral("Saving the edited picture \"%1\" ...").arg(title));
    }
    QVERIFY(answered);
    QVERIFY(panel.cart->image(0) == before);
    QCOMPARE(boxTexts(), QStringList());
    slow.armed = false;
    slow.release.release(4);
    KpPictureWait::setDialogDelay(1000);
}

void TestPictureDialogs::largeFileIntoTheCartShowsProgress_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("lines");
    QTest::newRow("Cancel pressed") << true << 0;
    QTest::newRow("waited for") << false << 1;
}

// A picture in a file of hundreds of megabytes takes seconds to be copied into the store when
// it goes into the cart: the program goes on answering, a progress dialog names the picture
// with Cancel, and Cancel makes no line and shows no box (the disc is not said to be full).
void TestPictureDialogs::largeFileIntoTheCartShowsProgress()
{
    QFETCH(bool, cancel);
    QFETCH(int, lines);
    static SlowLoader* const loader = new SlowLoader;
    KpImageLoader::register_for(QStringLiteral("slowpic"), loader);
    const QString path = scratchPath(QStringLiteral("large%1.slowpic").arg(int(cancel)));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a known format");
        QVERIFY(file.resize(qint64(160) << 20));
    }
    Panel panel;
    boxTexts().clear();
    bool answered = false;
    QString label;
    QTimer watch;
    QTimer::singleShot(20, &watch, [&] { answered = true; });
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Any timer that fires while the picture is put into the cart shows the program answers.
        answered = true;
        QWidget* progress = KpPictureWait::currentDialog();
        if (!progress || !progress->isVisible())
            return;
        watch.stop();
        label = KpPictureWait::lastDialogLabel();
        auto* button = progress->findChild<QPushButton*>();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        if (cancel)
            button->click();
    });
    KpPictureWait::setDialogDelay(0);
    watch.start();
    panel.cart->addFiles({path}, true, KpProductList::instance()->findProductByID(QStringLiteral("102")));
    watch.stop();
    KpPictureWait::setDialogDelay(1000);
    QVERIFY(answered);
    QCOMPARE(label, QStringLiteral("Putting the picture \"large%1\" into the shopping cart ...").arg(int(cancel)));
    QCOMPARE(panel.cart->rowCount(), lines);
    QCOMPARE(boxTexts(), QStringList());
    if (lines == 1)
        QCOMPARE(QFileInfo(panel.cart->image(0)->getFullpath()).size(), qint64(160) << 20);
}

void TestPictureDialogs::cancelledSaveLeavesNothingInTheStore_data()
{
    QTest::addColumn<QString>("operation");
    // Saved a band of rows at a time, and on the whole picture (a quarter turn).
    QTest::newRow("grey") << QStringLiteral("turnGray");
    QTest::newRow("turn clockwise") << QStringLiteral("rotateRight");
}

// Cancel in the box of a long Save of a large photo: the save stops or what it made is taken
// back once it ends; the line keeps its picture and record, the store, its records and its
// thumbnails hold no new file, and the editor stays open with the edit.
void TestPictureDialogs::cancelledSaveLeavesNothingInTheStore()
{
    QFETCH(QString, operation);
    Panel panel;
    QImage rows(6000, 4000, QImage::Format_RGB32);
    {
        QPainter painter(&rows);
        painter.fillRect(0, 0, 3000, 4000, kLeft);
        painter.fillRect(3000, 0, 3000, 4000, kRight);
        painter.fillRect(304, 304, 960, 960, kRed);
    }
    const QFileInfo info(jpegWithOrientation(QStringLiteral("cancelsave.jpg"), rows, 1));
    rows = QImage();
    const KpImagePtr picture = KpImage::newImage(info.absolutePath(), info.fileName());
    QVERIFY(picture);
    QVERIFY(KpTestSupport::addLine(panel.cart, QStringLiteral("102"), 1, picture));
    const KpImagePtr before = panel.cart->image(0);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString linePath = before->getFullpath();
    const QString recordPath = QDir(KpImageSettings::imageInfoDirectory())
                                   .absoluteFilePath(before->getInternalName().left(8) + QStringLiteral(".xml"));
    const QByteArray lineBytes = bytesOf(linePath);
    const QByteArray recordBytes = bytesOf(recordPath);
    QVERIFY(!lineBytes.isEmpty());
    const auto listing = [] {
        QStringList names;
        for (const QString& folder : {KpImageSettings::imageDirectory(), KpImageSettings::imageInfoDirectory(),
                                      KpImageSettings::thumbsDirectory()}) {
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
                names << folder + QLatin1Char('/') + name;
        }
        return names;
    };
    const QStringList listed = listing();
    boxTexts().clear();

    QString label;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* progress = KpPictureWait::currentDialog();
        if (!progress || !progress->isVisible())
            return;
        watch.stop();
        label = KpPictureWait::lastDialogLabel();
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        cancel->click();
    });
    bool stillOpen = false;
    bool keptEdit = false;
    onNextModal([&](QWidget* dialog) {
        KpCanvas* canvas = qobject_cast<KpImageEditorDialog*>(dialog)->canvas();
        QVERIFY(QMetaObject::invokeMethod(canvas, operation.toLatin1().constData()));
        const QSize edited = canvas->pictureSize();
        KpPictureWait::setDialogDelay(0);
        watch.start();
        click(dialog, "saveworkbutton");
        watch.stop();
        KpPictureWait::setDialogDelay(1000);
        // The cancelled work has ended by now, whatever it did meanwhile.
        KpPictureWait::waitForWork();
        stillOpen = dialog->isVisible();
        keptEdit = canvas->isEdited() && canvas->pictureSize() == edited;
        click(dialog, "rejectbtn");
    });
    panel.cart->editItem(0);
    KpPictureWait::waitForWork();
    QCOMPARE(label, QStringLiteral("Saving the edited picture \"%1\" ...").arg(before->getImageTitle()));
    QVERIFY(stillOpen);
    QVERIFY(keptEdit);
    QCOMPARE(boxTexts(), QStringList());
    QVERIFY(panel.cart->image(0) == before);
    QVERIFY(bytesOf(linePath) == lineBytes);
    QVERIFY(bytesOf(recordPath) == recordBytes);
    QCOMPARE(listing(), listed);
}

// The slide show steps on by its timer while the box about a picture that cannot be read is
// open: that step waits, so one box is shown at a time and the show stays on the picture it
// names; the next step goes on from there.
void TestPictureDialogs::slideShowStepsWaitForTheBox()
{
    Album album;
    KpImageDisplay display(nullptr, &album);
    display.resize(200, 100);
    display.showFirst();
    QCOMPARE(display.currentRow(), 0);
    QStringList seen;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) {
        seen << box->text();
        display.showNext(); // the timer's step while the box is open
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
    display.showNext();
    answerBoxes(QMessageBox::Ok);
    QCOMPARE(seen, QStringList{QStringLiteral("Access Denied.")});
    QCOMPARE(display.currentRow(), 1);
    QVERIFY(display.picture()->isNull());
    display.showNext();
    QCOMPARE(display.currentRow(), 2);
}

void TestPictureDialogs::damagedStoreCopyOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("original"); // "kept", "gone", "changed", or "edit": the picture is an edit
    for (const char* road : {"editor", "crop dialog", "picture view"}) {
        for (const QString& damage : KpTestSupport::fileDamages()) {
            for (const char* original : {"kept", "changed"})
                QTest::addRow("%s, %s, original %s", road, qPrintable(damage), original) << road << damage << original;
        }
        QTest::addRow("%s, half, original gone", road) << road << "half" << "gone";
        QTest::addRow("%s, same size, an edit", road) << road << "same size" << "edit";
        QTest::addRow("%s, gone, an edit", road) << road << "gone" << "edit";
    }
}

// The program's copy of a line's picture is damaged while the program runs (cut to 0 bytes or
// to half, another picture of the same size, a folder in its place): every road that opens it
// makes it again from the original first, byte for byte; where the original is gone or changed,
// one box names the picture and the cause, and nothing of the damaged copy is shown. An edited
// picture's copy is not blamed on its original, which has nothing of the edit.
void TestPictureDialogs::damagedStoreCopyOnEveryRoad()
{
    QFETCH(QString, road);
    QFETCH(QString, damage);
    QFETCH(QString, original);
    KpOrder* cart = freshCart();
    KpImagePtr picture;
    if (original == QLatin1String("edit")) {
        QImage edited(QSize(300, 200), QImage::Format_RGB32);
        edited.fill(QColor(20, 90, 200));
        const QString source = picturePath(QStringLiteral("edit source %1.jpg").arg(qHash(QString::fromLatin1(QTest::currentDataTag()))));
        picture = KpImage::newMemoryImage(edited, QStringLiteral("holiday"), source);
        QVERIFY(picture);
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("102"), 1, picture));
    } else {
        QVERIFY(addLine(cart, QStringLiteral("102"), 1, 300, 200));
        picture = cart->image(0);
    }
    const QString store = picture->getFullpath();
    const QString source = picture->getOriginalFileSystemFullpath();
    QVERIFY(store != source);
    const QByteArray bytes = KpTestSupport::readFile(store);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(KpTestSupport::damageFile(store, damage));
    if (original != QLatin1String("edit"))
        QVERIFY(KpTestSupport::changeOriginal(source, original));
    const bool kept = original == QLatin1String("kept");
    const QString fault = damage == QLatin1String("gone") ? QStringLiteral("missing") : QStringLiteral("damaged");

    for (int attempt = 1; attempt <= 2; ++attempt) {
        boxTexts().clear();
        const Opened opened = openOnRoad(road, cart, picture, kept);
        const QString tag = QStringLiteral("attempt %1").arg(attempt);
        if (kept) {
            QVERIFY2(boxTexts().isEmpty(), qPrintable(tag + QLatin1Char(' ') + boxTexts().join(QLatin1Char('\n'))));
            QCOMPARE(opened.seen, QSize(300, 200));
            QCOMPARE(KpTestSupport::readFile(store), bytes);
            continue;
        }
        if (original == QLatin1String("edit")) {
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("The picture \"holiday\" cannot be opened.|<qt>The program's copy of the edited picture "
                               "<b>holiday</b> is %1; an edited picture cannot be made again from its original file."
                               "<br>Edit the original picture again.</qt>").arg(fault)});
        } else {
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("The picture \"%1\" cannot be opened.|<qt>The program's copy of the picture "
                               "<b>%1</b> is damaged and cannot be made again, because its original file<br>"
                               "<b>%2</b><br>is missing or was changed.<br>Put the original file back in its "
                               "place, or add the picture again from its folder.</qt>")
                    .arg(picture->getImageTitle(), QDir::toNativeSeparators(source))});
        }
        QVERIFY2(opened.seen.isEmpty(), qPrintable(tag));
        QVERIFY2(!opened.dialog, qPrintable(tag));
        QVERIFY(KpTestSupport::readFile(store) != bytes);
    }
}

void TestPictureDialogs::displayNavigatesTheAlbum()
{
    Album album;
    QPushButton first, previous, next, last;
    KpImageDisplay display(nullptr, &album);
    display.resize(200, 100);
    display.setButtons(&first, &previous, &next, &last);

    display.selectionChanged(-1);
    QCOMPARE(display.currentRow(), -1);
    display.showFirst();
    QCOMPARE(display.currentRow(), 0);
    QCOMPARE(display.picture()->size(), QSize(30, 20));
    QVERIFY(!first.isEnabled() && !previous.isEnabled() && next.isEnabled() && last.isEnabled());
    QCOMPARE(display.pixmap().size(), QSize(150, 100));

    boxTexts().clear();
    display.showNext();
    QCOMPARE(display.currentRow(), 1);
    QCOMPARE(boxTexts(), QStringList{QStringLiteral("Access Denied.|Can´t open the image.")});
    QVERIFY(display.picture()->isNull());
    QVERIFY(first.isEnabled() && next.isEnabled());

    display.showLast();
    QCOMPARE(display.currentRow(), 2);
    QVERIFY(!next.isEnabled() && !last.isEnabled() && previous.isEnabled());
    display.showNext();
    QCOMPARE(display.currentRow(), 2);
    display.showPrevious();
    QCOMPARE(display.currentRow(), 1);
    display.showFirst();
    display.showPrevious();
    QCOMPARE(display.currentRow(), 0);
    display.selectionChanged(3);
    QCOMPARE(display.currentRow(), 0);
}

// The picture view shows a 600 x 400 board of one-pixel squares in a smaller label as the
// squares' average grey, at every size from a half to nearly the board's own, not as a hard
// pattern or moire.
void TestPictureDialogs::displayShowsFineBoardAsItsAverage_data()
{
    QTest::addColumn<QSize>("label");
    QTest::newRow("a quarter") << QSize(150, 100);
    QTest::newRow("a half") << QSize(300, 200);
    QTest::newRow("two thirds") << QSize(400, 267);
    QTest::newRow("three quarters") << QSize(450, 300);
    QTest::newRow("nine tenths") << QSize(540, 360);
}

void TestPictureDialogs::displayShowsFineBoardAsItsAverage()
{
    QFETCH(QSize, label);
    BoardAlbum album;
    KpImageDisplay display(nullptr, &album);
    display.resize(label);
    display.selectionChanged(0);
    const QImage shown = display.pixmap().toImage();
    QCOMPARE(shown.size(), QSize(600, 400).scaled(label, Qt::KeepAspectRatio));
    const QString stray = pixelsOutside(shown, shown.rect(), QColor(120, 120, 120), QColor(135, 135, 135));
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
}

// The picture view shows the 600 x 400 board of one-pixel squares larger than its pixels, on
// screens of 100, 125, 150 and 200 %: enlarged by less than two screen pixels a picture pixel
// it is the squares' even grey, not bands of dark and light where the squares fall in and out
// of step with the screen's pixels; at twice and more every square keeps its own colour in the
// middle of the screen pixels it covers; at exactly its size it is the board itself.
void TestPictureDialogs::displayEnlargesFineBoardWithoutBands_data()
{
    QTest::addColumn<QSize>("label");
    QTest::addColumn<double>("ratio");   // device pixels a unit of the screen
    QTest::newRow("at 100 %, a tenth larger") << QSize(660, 440) << 1.0;
    QTest::newRow("at 100 %, half as large again") << QSize(900, 600) << 1.0;
    QTest::newRow("at 125 %, nine tenths of the board") << QSize(540, 360) << 1.25;
    QTest::newRow("at 150 %, nine tenths of the board") << QSize(540, 360) << 1.5;
    QTest::newRow("at 150 %, three quarters of the board") << QSize(450, 300) << 1.5;
    QTest::newRow("at 150 %, the board's size") << QSize(600, 400) << 1.5;
    QTest::newRow("at 200 %, nine tenths of the board") << QSize(540, 360) << 2.0;
    QTest::newRow("at 200 %, a half of the board") << QSize(300, 200) << 2.0;
    QTest::newRow("at 200 %, the board's size") << QSize(600, 400) << 2.0;
    QTest::newRow("at 200 %, a sixth larger") << QSize(700, 467) << 2.0;
    QTest::newRow("at 150 %, two thirds larger") << QSize(1000, 667) << 1.5;
    QTest::newRow("at 100 %, three times") << QSize(1800, 1200) << 1.0;
}

void TestPictureDialogs::displayEnlargesFineBoardWithoutBands()
{
    QFETCH(QSize, label);
    QFETCH(double, ratio);
    const QImage board = pixelBoard(600, 400, qRgb(0, 0, 0), qRgb(255, 255, 255));
    QImage shown = KpImageDisplay::shownPixmap(board, label, ratio).toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0);   // compared pixel by pixel
    const QSize fitted = QSize(600, 400).scaled(label, Qt::KeepAspectRatio);
    QCOMPARE(shown.size(), (QSizeF(fitted) * ratio).toSize());
    if (ratio == 1.0) {
        // The display itself, on this screen.
        BoardAlbum album;
        KpImageDisplay display(nullptr, &album);
        display.resize(label);
        display.selectionChanged(0);
        QCOMPARE(display.pixmap().toImage().convertToFormat(QImage::Format_RGB32), shown);
    }
    const double factor = double(shown.width()) / 600;
    if (shown.size() == board.size()) {
        QCOMPARE(shown, board);
    } else if (factor < 2.0) {
        const QString stray = pixelsOutside(shown, shown.rect(), QColor(120, 120, 120), QColor(135, 135, 135));
        QVERIFY2(stray.isEmpty(), qPrintable(stray));
    } else {
        const double fy = double(shown.height()) / 400;
        for (int y = 0; y < 400; ++y) {
            for (int x = 0; x < 600; ++x) {
                const QRgb p = shown.pixel(int((x + 0.5) * factor), int((y + 0.5) * fy));
                QVERIFY2(p == board.pixel(x, y),
                         qPrintable(QStringLiteral("square %1,%2 shows %3").arg(x).arg(y).arg(p, 8, 16)));
            }
        }
    }
}

void TestPictureDialogs::displayAddsToCartAndShowsFullScreen()
{
    KpOrder* cart = freshCart();
    Album album;
    auto* display = new KpImageDisplay(nullptr, &album);
    QPushButton add;
    display->setAddToCartButton(&add);
    display->selectionChanged(2);
    display->addToCart();
    QCOMPARE(cart->rowCount(), 1);
    QVERIFY(!add.isEnabled());
    display->showPrevious();
    QVERIFY(add.isEnabled());

    // Full screen and slide show: a page named "diaImageView" holding the display.
    for (bool slideshow : {false, true}) {
        display->showAsFullScreen(slideshow);
        QWidget* page = display->window();
        QCOMPARE(page->objectName(), QStringLiteral("diaImageView"));
        QVERIFY(page->isFullScreen());
        QCOMPARE(page->findChild<QObject*>(QStringLiteral("diashowtimer")) != nullptr, slideshow);
        QCOMPARE(display->currentRow(), 1);
        if (!slideshow) {
            // A display inside a page leaves it alone: the new page has a display of its own.
            display->showAsFullScreen(true);
            QWidget* second = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != page && top->objectName() == QLatin1String("diaImageView") && top->isVisible())
                    second = top;
            }
            QVERIFY(second);
            auto* own = second->findChild<KpImageDisplay*>();
            QVERIFY(own && own != display);
            QCOMPARE(own->currentRow(), 1);
            QCOMPARE(display->window(), page);
            delete second;
        }
        // The page goes with its display.
        delete page;
        if (!slideshow) {
            display = new KpImageDisplay(nullptr, &album);
            display->selectionChanged(1);
        }
    }
}

QTEST_MAIN(TestPictureDialogs)
#include "tst_picturedialogs.moc"

