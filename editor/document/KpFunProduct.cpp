/*
 * Builds the sheets of a fun product, derives their permitted sizes from the product properties
 * and renders the first page group to one image file. The constructor computes the sizes, and
 * createPages then lays a page of the product size into each new group. The border, clip and print
 * geometry reads the same properties and swaps width and height keys once the first group is
 * transposed, so that group's state steers nearly every rectangle here. Thumbnails and order files
 * both go through printImage, which sets flags on the scene while it renders and puts them back
 * afterwards.
 */
#include "KpFunProduct.h"
#include "KpWholeFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>
#include <QtWidgets/QProgressDialog>

#include "KpFunComChangeOrientation.h"
#include "KpFunGScene.h"
#include "KpGIPageGroup.h"
#include "KpLumoraInterface.h"
#include "KpPageVerdict.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceMask.h"

namespace fun_040904 {

namespace {

// May return null, so callers test the result before showing a message.
KpLumoraInterface* host()
{
    return KpProductPluginFacade::lumoraInterface();
}

const KpEditorTexts tr2("KpFunProduct");

// The value of the first present key times 0.1 (0 when none is present).
double cm(const QMap<QString, QString>& properties, std::initializer_list<const char*> keys)
{
    // The order of the keys is their priority: the first one present wins even if its text is not
    // a number, in which case the result is 0 and later keys are not tried.
    for (const char* key : keys) {
        const QString k = QLatin1String(key);
        if (properties.contains(k))
            return properties.value(k).toDouble() * 0.1;
    }
    return 0.0;
}

// The largest size of s's aspect ratio inside bound.
QSizeF fitInside(const QSizeF& s, const QSizeF& bound)
{
    return s.scaled(bound, Qt::KeepAspectRatio);
}

} // namespace

KpFunProduct::KpFunProduct(const QDir& container, const QString& productID, QObject* parent)
    : KpComplexProduct(container, productID, parent)
{
    // Virtual calls made during construction resolve to this class, so a subclass override of
    // initExtremalPageSizes or mmPageSize does not take part here. No page group is needed for
    // this step.
    initExtremalPageSizes(myProperties);
}

KpFunProduct::~KpFunProduct() = default;

QString KpFunProduct::productname()
{
    return tr2("Product", "@Produkt");
}

// The first page group answers for the whole product. Without groups the answer is false, so
// geometry computed before the first group is added uses the unturned borders.
bool KpFunProduct::isTransposed()
{
    return !myPageGroups.isEmpty() && myPageGroups.first()->isTransposed();
}

void KpFunProduct::createNewProduct(const QDomElement& element)
{
    createPages(myProperties, element);
    fillProductWithRandomTemplates(myProperties, element);
}

QSizeF KpFunProduct::mmPageSize(const QMap<QString, QString>& p)
{
    return QSizeF(cm(p, {"widthcm", "main_widthCM"}), cm(p, {"heightcm", "main_heightCM"}));
}

// The property keys describe the unturned sheet, so on a transposed one the height value becomes
// the border at the left and right. The map supplies only the numbers; whether the sheet is turned
// comes from the first page group, not from the argument.
double KpFunProduct::widthOversizeBorder(const QMap<QString, QString>& p)
{
    return isTransposed() ? cm(p, {"heightturnovercm", "main_heightCropCM"})
                          : cm(p, {"widthturnovercm", "main_widthCropCM"});
}

double KpFunProduct::heightOversizeBorder(const QMap<QString, QString>& p)
{
    return isTransposed() ? cm(p, {"widthturnovercm", "main_widthCropCM"})
                          : cm(p, {"heightturnovercm", "main_heightCropCM"});
}

// Turns the two aspect ratio limits into real sheet sizes. With a product size of 30 x 20, a
// maximum ratio of 2:1 becomes 30 x 15 and a minimum ratio of 1:2 becomes 10 x 20.
// myProductPageSize keeps the plain property size, while myBiggestPageSize can still change below
// when the inlet decoration fixes one side.
void KpFunProduct::initExtremalPageSizes(const QMap<QString, QString>& p)
{
    myBiggestPageSize = myProductPageSize = mmPageSize(p);
    myMaximalPageSize = QSizeF(cm(p, {"main_maximumAspectRatioWidth"}),
                               cm(p, {"main_maximumAspectRatioHeight"}));
    myMinimalPageSize = QSizeF(cm(p, {"main_minimumAspectRatioWidth"}),
                               cm(p, {"main_minimumAspectRatioHeight"}));
    // The ratio properties count only as proportions, since each pair is scaled to fit the biggest
    // size. A missing or non-positive pair falls back to the biggest size itself, which also keeps
    // zeros out of the scaling.
    for (QSizeF* s : {&myMaximalPageSize, &myMinimalPageSize}) {
        if (s->width() <= 0 || s->height() <= 0)
            *s = myBiggestPageSize;
        *s = fitInside(*s, myBiggestPageSize);
    }
    if (KpResourceMask* mask = decoration(char(KpGIPageGroup::inlet))) {
        if (mask->hasFixedWidth()) {
            // With a fixed width both limits are stretched to the full width and their heights
            // follow. The 30 x 15 and 10 x 20 from above become 30 x 15 and 30 x 60, so the
            // biggest height has to grow to 60 to hold both.
            for (QSizeF* s : {&myMaximalPageSize, &myMinimalPageSize}) {
                if (s->width() > 0)
                    *s = QSizeF(myBiggestPageSize.width(),
                                s->height() * myBiggestPageSize.width() / s->width());
            }
            myBiggestPageSize.setHeight(
                qMax(myMaximalPageSize.height(), myMinimalPageSize.height()));
        } else if (mask->hasFixedHeight()) {
            // The mirror case: 30 x 15 becomes 40 x 20, 10 x 20 stays as it is, and the biggest
            // width grows to 40.
            for (QSizeF* s : {&myMaximalPageSize, &myMinimalPageSize}) {
                if (s->height() > 0)
                    *s = QSizeF(s->width() * myBiggestPageSize.height() / s->height(),
                                myBiggestPageSize.height());
            }
            myBiggestPageSize.setWidth(qMax(myMaximalPageSize.width(), myMinimalPageSize.width()));
        }
    }
    // At least one of the two limits should reach the biggest size in each direction. Ratios of
    // 1:2 and 1:1 inside 30 x 20 give 10 x 20 and 20 x 20, so neither reaches the width of 30 and
    // the warning is logged. The sizes are kept as computed.
    const bool narrower = myMaximalPageSize.width() < myBiggestPageSize.width()
                          && myMinimalPageSize.width() < myBiggestPageSize.width();
    const bool lower = myMaximalPageSize.height() < myBiggestPageSize.height()
                       && myMinimalPageSize.height() < myBiggestPageSize.height();
    if (narrower || lower)
        qWarning() << "KpFunProduct::initExtremalPageSizes --- WARNING product" << myProductID
                   << "biggest" << myBiggestPageSize << "maximal" << myMaximalPageSize
                   << "minimal" << myMinimalPageSize;
}

bool KpFunProduct::createPages(const QMap<QString, QString>& properties, const QDomElement&)
{
    const int n = numberOfPages(properties);
    // The page is shifted by the oversize border so that the clip rectangle, which extends that
    // far beyond the page, starts at (0, 0). A 20 x 10 page with borders of 1 sits at (1, 1) and
    // gives an area of 22 x 12.
    const KpPage page(QRectF(QPointF(widthOversizeBorder(properties),
                                     heightOversizeBorder(properties)),
                             myProductPageSize),
                      KpPage::fun_single);
    const QRectF area = clipPathOfView(&page, nullptr).boundingRect();
    for (int i = 0; i < n; ++i) {
        KpGIPageGroup* pageGroup = KpProductPluginFactory::instance()->createGIPageGroup(
            this, area, QList<KpPage>{page}, char(KpGIPageGroup::inlet));
        if (pageGroup)
            addPageGroup(pageGroup, myPageGroups.size());
    }
    return true;
}

// With turnover the page grows by the border width and then by the oversize border; without it the
// page shrinks by the border width alone. For a 20 x 10 page at (1, 1), a border of 0.5 and an
// oversize of 1, the results are 23 x 13 at (-0.5, -0.5) and 19 x 9 at (1.5, 1.5). A null page
// gives an empty rectangle.
QRectF KpFunProduct::calculatePrintRect(const KpPage* page, bool withTurnover)
{
    if (!page)
        return QRectF();
    const QMap<QString, QString>& p = myProperties;
    // The shared key comes last, so a value given for one direction takes precedence over it.
    double b = cm(p, {"borderwidthcm", "widthbordercm", "bordercm"});
    double h = cm(p, {"borderheightcm", "heightbordercm", "bordercm"});
    if (isTransposed())
        std::swap(b, h);
    const double s = withTurnover ? 1.0 : -1.0;
    QRectF rect(page->x() - s * b, page->y() - s * h, page->width() + 2 * s * b,
                page->height() + 2 * s * h);
    if (withTurnover) {
        const double ow = widthOversizeBorder(p);
        const double oh = heightOversizeBorder(p);
        rect.adjust(-ow, -oh, ow, oh);
    }
    return rect;
}

// The scene argument plays no part, which is why createPages can pass null before a scene exists.
// A null page gives an empty path.
QPainterPath KpFunProduct::clipPathOfView(const KpPage* page, const KpGScene*)
{
    QPainterPath path;
    if (!page)
        return path;
    const double ow = widthOversizeBorder(myProperties);
    const double oh = heightOversizeBorder(myProperties);
    path.addRect(page->adjusted(-ow, -oh, ow, oh));
    return path;
}

// Four strips along the edges, left, right, top and bottom, without the corner areas. Together
// with marginCorners they fill the ring between the page and the clipPathOfView rectangle without
// overlapping, so a change to the border rule has to reach all three methods.
QPainterPath KpFunProduct::marginPath(const KpPage& page)
{
    const double ow = widthOversizeBorder(myProperties);
    const double oh = heightOversizeBorder(myProperties);
    const double x = page.x(), y = page.y(), w = page.width(), h = page.height();
    QPainterPath path;
    path.addRect(x - ow, y, ow, h);
    path.addRect(x + w, y, ow, h);
    path.addRect(x, y - oh, w, oh);
    path.addRect(x, y + h, w, oh);
    return path;
}

QPainterPath KpFunProduct::marginCorners(const KpPage& page)
{
    const double ow = widthOversizeBorder(myProperties);
    const double oh = heightOversizeBorder(myProperties);
    const double x = page.x(), y = page.y(), w = page.width(), h = page.height();
    QPainterPath path;
    path.addRect(x - ow, y - oh, ow, oh);
    path.addRect(x - ow, y + h, ow, oh);
    path.addRect(x + w, y - oh, ow, oh);
    path.addRect(x + w, y + h, ow, oh);
    return path;
}

KpFunGScene* KpFunProduct::funScene() const
{
    if (myPageGroups.isEmpty())
        return nullptr;
    // The cast gives null for a scene of another type as well as for a missing one, so callers
    // have to check the result.
    return qobject_cast<KpFunGScene*>(myPageGroups.first()->kpgscene());
}

Qt::Orientation KpFunProduct::orientation()
{
    const KpPage* page = nullptr;
    if (!myPageGroups.isEmpty() && !myPageGroups.first()->pages().isEmpty())
        page = myPageGroups.first()->pages().first();
    // Without a sheet the product counts as upright.
    if (!page)
        return Qt::Vertical;
    if (page->width() < page->height())
        return Qt::Vertical;
    if (page->width() > page->height())
        return Qt::Horizontal;
    // A square sheet has no longer side, so the transposed flag decides. That way turning a square
    // still changes the reported orientation, and setOrientation can tell the two states apart.
    return isTransposed() ? Qt::Vertical : Qt::Horizontal;
}

void KpFunProduct::setOrientation(Qt::Orientation o)
{
    if (orientation() == o)
        return;
    changeOrientation();
}

void KpFunProduct::changeOrientation()
{
    // Pushing the command makes the undo stack run its redo at once, so the sheet is not turned
    // separately here. The stack owns the command from then on.
    myUndoStack->push(new KpFunComChangeOrientation(this));
}

bool KpFunProduct::isFixedOriented() const
{
    return myProperties.value(QStringLiteral("main_isOriented")) == QLatin1String("true");
}

// Renders one page group into an image. With printArea the size describes the bare page and the
// result is larger by the surrounding print area; otherwise the size is a box that the whole
// decoration must fit into. The caller's image is assigned only after everything has succeeded, so
// it stays untouched on failure.
bool KpFunProduct::printImage(QImage& image, QSizeF size, bool printArea, int quality,
                              KpGIPageGroup* pageGroup)
{
    if (myPageGroups.isEmpty() || !pageGroup)
        return false;
    KpGScene* scene = pageGroup->kpgscene();
    if (!scene || scene->pageList().isEmpty())
        return false;
    const KpPage* page = scene->pageList().first();
    QRectF source;
    QSizeF target = size;
    if (printArea) {
        source = printRect(page, scene, true);
        // Enlarges the pixel size in step with the area around the page. A 20 x 10 page at 2000 x
        // 1000 pixels whose print area is 22 x 12 needs 2200 x 1200, which keeps 100 pixels per
        // unit.
        if (page->width() > 0 && page->height() > 0)
            target = QSizeF(size.width() * source.width() / page->width(),
                            size.height() * source.height() / page->height());
    } else {
        source = scene->decorationRect();
    }
    if (source.width() > 0 && source.height() > 0 && target.width() > 0
        && target.height() > 0) {
        const double fx = target.width() / source.width();
        const double fy = target.height() / source.height();
        // One factor for both directions keeps the picture undistorted. Printing takes the larger
        // one so that neither side falls below the requested resolution, a preview the smaller one
        // so that it stays inside its box: a 20 x 10 source in 100 x 100 gives factors 5 and 10,
        // hence 100 x 50.
        const double f = printArea ? qMax(fx, fy) : qMin(fx, fy);
        target = QSizeF(source.width() * f, source.height() * f);
    }
    bool turn = false;
    if (printArea && pageGroup->isTransposed()) {
        // Only a decoration that turns with the sheet turns the rendering; without one the
        // file simply takes the turned size.
        KpResourceMask* mask = scene->decorationMask();
        if (mask && mask->tursWithOrientation()) {
            target.transpose();
            turn = true;
        }
    }
    const QSize pixels = target.toSize();
    // Rounding to whole pixels can turn a very small side into 0, and no image can be painted at
    // that size.
    if (pixels.isEmpty())
        return false;
    QImage result(pixels, QImage::Format_ARGB32);
    QPainter painter;
    if (!painter.begin(&result))
        return false;
    // The quarter turn would leave a rectangle with swapped sides, so the scaling first exchanges
    // them. For 200 x 100 pixels the corner (200, 100) is scaled to (100, 200), rotated to (-200,
    // 100) and shifted to (0, 100), so the same target rectangle still covers the whole image.
    if (turn) {
        painter.translate(pixels.width(), 0);
        painter.rotate(90);
        painter.scale(double(pixels.height()) / pixels.width(),
                      double(pixels.width()) / pixels.height());
    }
    // A new QImage holds undefined pixels, so the background has to be filled before the scene
    // draws on it.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels)), QColor(255, 255, 255, 255));
    const int oldQuality = scene->pixmapQuality();
    scene->setPixmapQuality(quality);
    // These members tell the scene what is being rendered and must be set before render.
    // Afterwards they return to their resting values, 0 and false, while the quality returns to
    // what it was before.
    scene->myCurrentPageID = printArea ? page->ID() : 0;
    scene->myIsPrinting = printArea;
    scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)), source,
                  Qt::IgnoreAspectRatio);
    scene->myCurrentPageID = 0;
    scene->myIsPrinting = false;
    scene->setPixmapQuality(oldQuality);
    if (!painter.end())
        return false;
    image = result;
    return true;
}

QImage KpFunProduct::createThumbnail(const QSize& size)
{
    if (myPageGroups.isEmpty())
        return QImage();
    KpGIPageGroup* first = myPageGroups.first();
    if (KpGScene* scene = first->kpgscene())
        scene->clearSelection();
    // The flag is visible through isRenderingThumbnail only during the rendering and has to be
    // cleared on failure too, so the result is kept in ok instead of returning straight away.
    myThumbnailFlag = true;
    QImage image;
    const bool ok = printImage(image, QSizeF(size), false, 2, first);
    myThumbnailFlag = false;
    return ok ? image : QImage();
}

bool KpFunProduct::print(const QString& pdfPath, const QString&)
{
    return print(pdfPath);
}

// Succeeds only if the first page group was rendered, the content check passed and the file was
// written. Every exit has to delete the progress dialog.
bool KpFunProduct::print(const QString& file)
{
    QProgressDialog* progress = KpProductPluginFactory::instance()->progressDialog(
        tr2("Preparing pages...", "@Seiten aufbereiten..."));
    progress->setMaximum(myPageGroups.size());
    QSizeF size = pixelSize(myProperties);
    // The product is 0 as soon as either side is 0, so one test covers both.
    if (size.width() * size.height() == 0) {
        qWarning().noquote() << "KpFunProduct::print --- WARNING: product" << myProductID
                             << "has no pixel size.";
        delete progress;
        return false;
    }
    bool contentOk = true;
    if (!hasPrintableContent()) {
        qWarning().noquote() << "KpFunProduct::print --- WARNING: product" << myProductID
                             << "has no printable content.";
        if (KpLumoraInterface* h = host())
            h->showMessage(tr2("Error while preparing", "@Fehler beim Aufbereiten"),
                           KpPageVerdict::messageOnProductInCart(
                               tr2("One fun product doesn't contain printable content. Order "
                                   "process will be canceled.",
                                   "@Ein Fun-Artikel enthält keinen zu druckenden Inhalt. Deshalb "
                                   "wird der Bestellprozess abgebrochen."),
                               myProductID, myContainer.absolutePath()));
        contentOk = false;
    }
    // The pixel size comes from the properties of the unturned product, so it is swapped to match
    // the turned page before rendering.
    if (isTransposed())
        size.transpose();
    QImage image;
    const bool rendered = !myPageGroups.isEmpty()
                          && printImage(image, size, true, 3, myPageGroups.first());
    bool written = false;
    if (rendered && contentOk) {
        // The image is encoded in memory first, so a failed encoding never touches the target
        // file. The file's suffix selects the format.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (buffer.open(QIODevice::WriteOnly)) {
            QImageWriter writer(&buffer, QFileInfo(file).suffix().toLatin1());
            written = writer.write(image) && KpPLUGIN::writeWholeFile(file, bytes);
        }
    }
    progress->setValue(progress->value() + 1);
    progress->hide();
    delete progress;
    QCoreApplication::processEvents();
    return rendered && contentOk && written;
}

// Only the first page group is examined, the same one that print renders. Debug mode skips the
// check, but print still fails there when no group exists.
bool KpFunProduct::hasPrintableContent() const
{
    // Not checked in debug mode.
    return KpPluginConfig::instance()->debug()
           || (!myPageGroups.isEmpty() && myPageGroups.first()->hasContent());
}

QString KpFunProduct::orderFileRefusalReason()
{
    return hasPrintableContent() ? QString() : QStringLiteral("no_printable_content");
}

bool KpFunProduct::createOrderFiles(const QString& targetFolder)
{
    // The base name has to match the one in orderFileData, which describes this file to the order.
    return print(QDir(targetFolder).absoluteFilePath(transferFileName(QStringLiteral("all.jpg"))));
}

QList<QHash<QString, QString>> KpFunProduct::orderFileData(const QString&,
                                                           const QString& containerPath)
{
    return {createOrderHash(containerPath, QStringLiteral("all.jpg"), QStringLiteral("image"),
                            QStringLiteral("jpg"), QString())};
}

} // namespace fun_040904
