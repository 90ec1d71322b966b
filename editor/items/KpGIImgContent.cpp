/*
 * Shows one picture as a child item of its image box and keeps its place independent of the pixel
 * size that is loaded. A change of resource or quality goes through fitPixmap, which loads the
 * pixels and rewrites the item transform so that the mapping from original pixels to the box stays
 * the same. Painting takes those pixels, applies the box's filter and mask through a cached copy,
 * and clips them to the box. Moving and shrinking are corrected so that the picture goes on
 * covering the visible area. Editing, stacking and removal are handed to the box.
 */
#include "KpGIImgContent.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <cmath>

#include "KpComplexProduct.h"
#include "KpException.h"
#include "KpFilterImg.h"
#include "KpFilterImgPainter.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpPrinter.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {

const KpEditorTexts tr2;

// Without a host the factor is 1.0, so dpi() still gives a finite number.
double unitFactor()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    return host ? host->unitConversionFactor() : 1.0;
}

QString filterKey(const KpFilterImg* filter)
{
    // Joins the filter's values into one text for the comparison in processedPixmap. The slashes
    // keep neighbouring numbers apart: 1 followed by 23 gives "1/23", 12 followed by 3 gives
    // "12/3". A filter value left out here would not cause the cached picture to be made again.
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
        .arg(filter->hasOpacity)
        .arg(int(filter->opacity))
        .arg(filter->hasColorTint)
        .arg(filter->colorTint.rgba())
        .arg(filter->isMonochrome)
        .arg(filter->colorDark.rgba())
        .arg(filter->colorBright.rgba());
}

} // namespace

KpGIImgContent::KpGIImgContent(const QDomElement& element, KpComplexProduct& product)
    : KpGIBase(element), mySrc(myElement.src())
{
    // The saved source may be relative, so it is resolved against the product's container folder
    // first. The size from the element goes along with the path.
    const QString path = absoluteImgResourcePath(mySrc, product.containerDir());
    setResourceImg(new KpResourceImg(path, myElement.size()));
    standardGIAssigns();
    myDoNotOptimize = myElement.attributeToBool(QStringLiteral("donotoptimize"), false);
}

KpGIImgContent::KpGIImgContent(KpResourceImg* resource) : KpGIBase(QDomElement())
{
    // Must come before setResourceImg, which loads the pixels at once through fitPixmap and reads
    // the quality there.
    myQuality = QualityThumb;
    standardGIAssigns();
    setResourceImg(resource);
}

KpGIImgContent::~KpGIImgContent()
{
    prepareDelete();
}

void KpGIImgContent::prepareDelete()
{
    // The destructor calls this again after an explicit call, and the flag then ends it early. The
    // content owns its resource: it is deleted here and the pointer cleared, so later null checks
    // on myResourceImg hold.
    if (myPreparedForDeletion)
        return;
    delete myResourceImg;
    myResourceImg = nullptr;
    KpGIBase::prepareDelete();
}

KpGIImgContent* KpGIImgContent::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    // Another tag or a page group without a product gives null silently. A picture that cannot be
    // used also gives null, but first leaves an error and a note about the missing picture in the
    // product.
    if (element.tagName() != QLatin1String("img"))
        return nullptr;
    KpComplexProduct* document = pageGroup.product();
    if (!document)
        return nullptr;
    const KpVarnLayoutElement e(element);
    const QString path = absoluteImgResourcePath(e.src(), document->containerDir());
    bool usable = false;
    if (!path.isEmpty()) {
        KpResourceImg probe{QDir(path)};
        // A picture normally needs its original. The exception is a background whose folder lies
        // in the resource directory: it is accepted without one. An empty path never gets this far
        // and stays unusable.
        usable = probe.hasOriginal(false) || (probe.isInResourceDir() && e.isBackground());
    }
    if (usable)
        return new KpGIImgContent(element, *document);
    qWarning().noquote() << "KpGIImgContent::tryNew WARNING Saved path " + path +
                                " has no original.*.";
    document->setDocumentError(KpException(QStringLiteral("corrupt_document:missing_original")));
    // The customer is told which picture is gone and where it was: its own name (the file it
    // was made from) and the page under the centre of its box.
    QString name = e.src();
    // The suffix stays "jpg" unless the first origin file has one of its own. For an origin
    // "beach.png" the name becomes "beach.png" and the reported file is "original.png" in the
    // picture's folder; without any origin the name is the saved source and the file
    // "original.jpg".
    QString suffix = QStringLiteral("jpg");
    if (!path.isEmpty()) {
        const KpResourceImg resource{QDir(path)};
        const QStringList origins = resource.originAbsolutePath();
        if (!origins.isEmpty() && !QFileInfo(origins.first()).fileName().isEmpty()) {
            name = QFileInfo(origins.first()).fileName();
            if (!QFileInfo(origins.first()).suffix().isEmpty())
                suffix = QFileInfo(origins.first()).suffix();
        }
    }
    // The position and size are read from the parent element, since the picture's element lies
    // inside that of its box. A missing position counts as (0, 0).
    const KpVarnLayoutElement box(element.parentNode().toElement());
    const QRectF area(box.pos(QPointF(0, 0)), box.size());
    document->noteMissingPicture(&pageGroup, area.center(), name,
                                 path.isEmpty() ? e.src()
                                                : QDir(path).filePath(QStringLiteral("original.")
                                                                      + suffix));
    return nullptr;
}

KpGIImgContent* KpGIImgContent::createNewImg(const QString& path, const QDir& productDir,
                                             bool* ok)
{
    KpResourceImg* resource = KpResourceImg::createNewImg(path, productDir, ok);
    // The new content takes over the resource and deletes it in prepareDelete. A null resource
    // makes no content, so callers have to test the result.
    return resource ? new KpGIImgContent(resource) : nullptr;
}

KpGIImgContent* KpGIImgContent::createNewImg(const QImage& image, const QDir& productDir)
{
    KpResourceImg* resource = KpResourceImg::createNewImg(image, productDir);
    return resource ? new KpGIImgContent(resource) : nullptr;
}

KpGIImgContent* KpGIImgContent::createNewImg(KpResourceImg* resource)
{
    if (!resource) {
        qDebug("KpGIImgContent::createNewImg (KpResourceImg* newContent) <-- 0  newContent==0");
        return nullptr;
    }
    return new KpGIImgContent(resource);
}

void KpGIImgContent::init()
{
    if (myElement.isNull())
        qWarning("KpGIImgContent::init() WARNING Code from this function went to THE constructor "
                 "with XML element but is now called after using some other constructor.");
}

KpGIImg* KpGIImgContent::box() const
{
    QGraphicsItem* parent = parentItem();
    // The type number is compared first, so the cast is tried for image boxes alone. The answer is
    // null while the picture has no parent, for instance during construction, and the callers in
    // this class test for that.
    return parent && parent->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(parent) : nullptr;
}

// ---- picture and quality ------------------------------------------------------------------------

void KpGIImgContent::setResourceImg(KpResourceImg* resource)
{
    if (myResourceImg) {
        if (resource && resource->absolutePath() == myResourceImg->absolutePath())
            qWarning().noquote() << "KpGIImgContent::setResourceImg --- " +
                                        QStringLiteral("New Resource has same path as old: ") +
                                        resource->absolutePath() + " This should not happen.";
        qWarning().noquote() << "KpGIImgContent::setResourceImg WARNING " +
                                    QStringLiteral("Old Resource exists.");
    }
    // The pointer is replaced before fitPixmap runs, because that loads from myResourceImg. A null
    // resource makes fitPixmap return early and leaves the shown pixmap as it was.
    myResourceImg = resource;
    fitPixmap();
    updateToolTip();
}

void KpGIImgContent::setQuality(Quality quality, bool keepOld)
{
    if (quality == myQuality)
        return;
    // The order matters: fitPixmap loads according to myQuality, so the new value has to be set
    // first, and the old one is remembered because unload needs it after the new pixels are in
    // place. With keepOld the old preview stays loaded for a quick return.
    const Quality old = myQuality;
    myQuality = quality;
    fitPixmap();
    if (!keepOld)
        unload(old);
    updateToolTip();
}

void KpGIImgContent::unload(Quality old)
{
    // Only the preview is released here; leaving another quality frees nothing in the resource.
    if (old == QualityPreview && myResourceImg)
        myResourceImg->unloadPreview();
}

void KpGIImgContent::setMoveMode(bool on)
{
    // A picture turned by a quarter has m11 and m22 at zero, an unturned one m12 and m21; at 30
    // degrees none of them is zero. Such a tilted picture is drawn from its thumb while it moves,
    // an axis-parallel one keeps its quality. Switching the mode off returns either kind to the
    // scene's quality.
    const QTransform m = matrixGI();
    const bool axisParallel = (m.m11() == 0 && m.m22() == 0) || (m.m12() == 0 && m.m21() == 0);
    if (on) {
        if (!axisParallel)
            setQuality(QualityThumb, false);
        return;
    }
    if (const KpGScene* scene = kpgscene())
        setQuality(Quality(scene->pixmapQuality()), false);
}

void KpGIImgContent::fitPixmap()
{
    if (!myResourceImg)
        return;
    // The original size is a divisor further down, so an unknown or empty size ends the method
    // before pixmap or matrix are touched.
    const QSizeF original = myResourceImg->sizeOriginal();
    if (original.width() <= 0 || original.height() <= 0)
        return;
    const bool includedBackground = myBackground && myResourceImg->isInResourceDir();
    KpComplexProduct* document = product();
    QPixmap pixmap;
    switch (myQuality) {
    case QualityThumb: pixmap = myResourceImg->thumb(false); break;
    case QualityPreview: pixmap = myResourceImg->preview(); break;
    case QualityOriginal: pixmap = myResourceImg->original(includedBackground); break;
    case QualityPrint:
        pixmap = myResourceImg->original(false);
        if (!pixmap.isNull() && document &&
            KpPluginConfig::instance()->reduceImagesToOptimalResolutionAll()) {
            // The pixels are resampled to the optimal resolution when that is at most 10 percent
            // above the present one. With d = 600, o = 300 and an original width of 3000 the new
            // width is int(0.5 * 3000 + 1) = 1501. With d = 200 and o = 300 the limit is 220, so
            // the picture stays as it is rather than being blown up.
            const double d = dpi();
            const double o = document->optimalDPI();
            // A product without a known optimal resolution keeps the picture's own.
            if (d > 0 && o > 0 && o <= 1.1 * d)
                pixmap = pixmap.scaled(int(o / d * original.width() + 1),
                                       int(o / d * original.height() + 1), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        }
        break;
    default: break;
    }
    // The smaller versions may not exist yet. They are made from the original and then read once
    // more; for the original and print qualities there is no second read, so the pixmap stays null
    // if the original could not be loaded.
    if (pixmap.isNull() && myQuality != QualityNone) {
        myResourceImg->createFromOriginal();
        if (myQuality == QualityThumb)
            pixmap = myResourceImg->thumb(false);
        else if (myQuality == QualityPreview)
            pixmap = myResourceImg->preview();
    }
    // The mapping from original pixels to the box is saved before myPixmapMatrix changes and put
    // back afterwards. Example: an original 4000 wide at scale 0.05 covers 200 units; with a thumb
    // 400 wide the pixmap matrix is 0.1, the item transform becomes 0.5, and 400 * 0.5 is again
    // 200. Without this step the picture would change its size in the box with each change of
    // quality.
    const QTransform m = matrixGI();
    myPixmapMatrix = pixmap.isNull() ? QTransform()
                                     : QTransform::fromScale(pixmap.width() / original.width(),
                                                             pixmap.height() / original.height());
    setMatrixGI(m, false);

    if (myQuality == QualityPrint && !pixmap.isNull()) {
        KpGIImg* parentBox = box();
        if (parentBox && KpPluginConfig::instance()->cutImagesToClipping()) {
            // This needs the transform set just above, because the box is mapped into the pixels
            // of the new pixmap.
            const QRectF visible =
                mapFromItem(parentBox, parentBox->selectionRect()).boundingRect();
            // Cutting off the fractions can lose almost a pixel at the start and at the width,
            // hence the 2 extra. An x of 10.7 and a width of 100.5 end at 111.2; the cut starts at
            // 10 with width 102 and reaches 112. The intersection keeps it inside the pixmap.
            const QRect cut = QRect(int(visible.x()), int(visible.y()), int(visible.width()) + 2,
                                    int(visible.height()) + 2) &
                              pixmap.rect();
            pixmap = pixmap.copy(cut);
            // Pixel cut.x() of the old pixmap is now pixel 0, so the shift is added after the
            // scale and the item transform is worked out again. The remaining pixels then stay
            // where they were in the box.
            myPixmapMatrix = myPixmapMatrix * QTransform::fromTranslate(-cut.x(), -cut.y());
            setMatrixGI(m, false);
        }
        // Improves the pixels for printing only when the product asks for it, the picture is not
        // from the resource directory, it has not been optimised before and it is not marked
        // against it. It works on the pixels already cut and reduced; if the host declines, they
        // are used unchanged.
        if (document && document->usesAutoOptimize() && !myResourceImg->isInResourceDir() &&
            myResourceImg->optimizeInfos().isEmpty() && !myDoNotOptimize) {
            KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
            QImage improved = pixmap.toImage();
            if (host && host->autoOptimizeImage(&improved))
                pixmap = QPixmap::fromImage(improved);
        }
    }
    setPixmap(pixmap);
    // The filtered and masked copy belongs to the old pixels. Dropping it frees its memory and
    // makes processedPixmap build a new one.
    myProcessed = QPixmap();
    myProcessedSource.reset();
}

// ---- transformation -------------------------------------------------------------------------------

QTransform KpGIImgContent::matrixGI() const
{
    // Qt applies the left factor first: original pixels to loaded pixels, then loaded pixels to
    // the parent. The product does not depend on the loaded quality, which is why positions are
    // kept and compared in this form.
    return myPixmapMatrix * transform();
}

void KpGIImgContent::setMatrixGI(const QTransform& matrix, bool combine)
{
    // A combined matrix is applied in the item's own pixels ahead of the present transform.
    // Otherwise the matrix is the full mapping from original pixels, and the scale of the loaded
    // pixmap is taken out so that matrixGI() gives the same matrix back.
    if (combine)
        setTransform(matrix, true);
    else
        setTransform(myPixmapMatrix.inverted() * matrix);
}

QRectF KpGIImgContent::selectionRect() const
{
    if (pixmap().isNull())
        return QRectF();
    return QRectF(offset(), pixmap().deviceIndependentSize());
}

double KpGIImgContent::dpi() const
{
    // The determinant is the area one original pixel covers in the box, so its root is the pixel's
    // side length, whatever the rotation. With a unit factor of 1 a scale of 0.25 gives 10 / 0.25
    // = 40; half the size on the page doubles the result. A collapsed matrix gives 0, which
    // callers must not divide by.
    const QTransform m = matrixGI();
    const double det = std::abs(m.m11() * m.m22() - m.m12() * m.m21());
    if (!(det > 0))
        return 0.0;
    return 10.0 * unitFactor() / std::sqrt(det);
}

void KpGIImgContent::turn(bool clockwise)
{
    KpGIBase::turn(clockwise);
    // After a turn the picture's sides no longer match the box, so the box fits it again, filling
    // rather than fitting in, and without an undo command of its own.
    if (KpGIImg* parentBox = box())
        parentBox->fitImgContent(false, false, true);
}

void KpGIImgContent::keepCovering()
{
    KpGIImg* parentBox = box();
    if (!parentBox)
        return;
    // The visible part of the box in picture pixels; where it sticks out beyond the pixmap, the
    // box would show a gap.
    const QRectF v =
        mapFromItem(parentBox, parentBox->visibleImageContentBoundingRect()).boundingRect();
    const double w = pixmap().width();
    const double h = pixmap().height();
    QPointF d;
    // The shift closes the gap on one side of each axis. For a pixmap 400 wide and a visible range
    // of -30 to 270 it is -30, for 150 to 450 it is +50, and for 100 to 300 it is 0. The left and
    // top sides are looked at first.
    d.setX(v.left() < 0 ? v.left() : (v.right() > w ? v.right() - w : 0.0));
    d.setY(v.top() < 0 ? v.top() : (v.bottom() > h ? v.bottom() - h : 0.0));
    // The shift is in picture pixels. Taking the difference of two mapped points turns it by the
    // picture's rotation and scale without adding its position twice.
    setPos(pos() + mapToParent(d) - mapToParent(QPointF(0, 0)));
}

void KpGIImgContent::executeScaleEvent(const QPointF& p, double s)
{
    // Position and matrix are saved before the base class scales, since both may change and both
    // are needed to take the step back. Growing, or a picture without a box, is accepted without a
    // test.
    const QPointF oldPos = pos();
    const QTransform oldMatrix = matrixGI();
    KpGIBase::executeScaleEvent(p, s);
    KpGIImg* parentBox = box();
    if (!parentBox || s >= 1.0)
        return;
    // A shrink is kept only while the picture still covers the visible area; the sides held
    // in place by the picture's own handle (those facing away from it) are not tested.
    const QRectF v =
        mapFromItem(parentBox, parentBox->visibleImageContentBoundingRect()).boundingRect();
    const int state = selectState();
    // The low five bits and the three bits above them are compared separately, so a corner handle
    // leaves out one horizontal and one vertical side. The small tolerance keeps a picture that
    // fits exactly from being refused over a rounding error such as -1e-12.
    const int horizontal = state & 31;
    const int vertical = state & 224;
    const double e = 1e-9;
    const bool covers = (horizontal == 2 || v.left() >= -e) && (vertical == 64 || v.top() >= -e) &&
                        (horizontal == 1 || v.right() <= pixmap().width() + e) &&
                        (vertical == 32 || v.bottom() <= pixmap().height() + e);
    if (!covers) {
        setPos(oldPos);
        setMatrixGI(oldMatrix, false);
    }
}

void KpGIImgContent::moveEvent(QGraphicsSceneMouseEvent* event)
{
    KpGIBase::moveEvent(event);
    // The base class moves the picture freely; the correction comes afterwards, so a drag stops at
    // the edge of the visible area.
    keepCovering();
}

// ---- checks and permissions ------------------------------------------------------------------------

int KpGIImgContent::orderQuality() const
{
    KpComplexProduct* document = product();
    if (!document)
        return 0;
    // A background from the resource directory is never reported for its resolution. The other
    // pictures are graded by the product from dpi(), which changes with the size in the box.
    if (myBackground && myResourceImg && myResourceImg->isInResourceDir())
        return 0;
    return document->resolutionQuality(dpi());
}

QStringList KpGIImgContent::checkQuality() const
{
    const int level = orderQuality();
    // Levels 1 and 2 produce the message, the remaining ones an empty list. The resolution is cut
    // to a whole number for the text, so 149.9 reads as 149.
    if (level != 1 && level != 2)
        return QStringList();
    KpComplexProduct* document = product();
    return QStringList(tr2("Insufficient image resolution: %0 DPI (Recommended: %1 DPI)",
                           "@Bildauflösung unzureichend: %0 DPI (Empfohlen: %1 DPI).")
                           .replace(QLatin1String("%0"), QString::number(int(dpi())))
                           .replace(QLatin1String("%1"),
                                    QString::number(document ? document->optimalDPI() : 0)));
}

QStringList KpGIImgContent::checkCompletness() const
{
    if (pixmap().isNull())
        return QStringList(tr2("Image frame contains no image", "@Bildbox enthält kein Bild"));
    return QStringList();
}

QString KpGIImgContent::toolTipText() const
{
    if (!myResourceImg || pixmap().isNull())
        return QString();
    return myBackground ? tr2("Background image", "@Hintergrundbild") : QString();
}

bool KpGIImgContent::canResize() const
{
    if (!kpgscene() || isFixed())
        return false;
    // A background from the resource directory keeps its size; a background made from another
    // picture can still be scaled.
    if (!myBackground || !myResourceImg)
        return true;
    return !myResourceImg->isInResourceDir();
}

bool KpGIImgContent::allowEdit() const
{
    if (isInTouchMode() && isRemovable())
        return true;
    return KpGIBase::allowEdit();
}

bool KpGIImgContent::allowEditDefault() const
{
    return !myResourceImg || !myResourceImg->isInResourceDir();
}

void KpGIImgContent::editItem()
{
    // The picture has no editing, stacking or removal of its own; these calls go to the box and do
    // nothing while there is none.
    if (KpGIImg* parentBox = box())
        parentBox->editItem();
}

void KpGIImgContent::changeZ(bool neighbour, bool front)
{
    if (KpGIImg* parentBox = box())
        parentBox->changeZ(neighbour, front);
}

void KpGIImgContent::removeFromScene()
{
    if (KpGIImg* parentBox = box())
        parentBox->removeFromScene();
}

// ---- writing ------------------------------------------------------------------------------------------

void KpGIImgContent::fitVLXmlElement(KpVarnLayoutElement& element, KpPage*)
{
    element.setTagName(QStringLiteral("img"));
    if (myResourceImg) {
        const QString folder = myResourceImg->absolutePath();
        // A folder ending in ".rsc" is written with its directory name, another one relative to
        // the main program's working directory, so no absolute path is put together here. The size
        // written is that of the original, so it does not depend on the quality loaded at the time
        // of saving.
        if (folder.endsWith(QLatin1String(".rsc")))
            mySrc = myResourceImg->dirName();
        else
            mySrc = KpProductPluginFactory::instance()->pathRelativeToMainProgramWorkingDir(folder);
        element.setSrc(mySrc);
        element.setSize(myResourceImg->sizeOriginal());
    }
    // Written only when set; on reading, a missing attribute counts as false.
    if (myDoNotOptimize)
        element.setAttribute(QStringLiteral("donotoptimize"), QStringLiteral("true"));
}

// ---- painting -----------------------------------------------------------------------------------------

void KpGIImgContent::applyMaskTransparency(QPixmap& pixmap) const
{
    KpGIImg* parentBox = box();
    if (!parentBox || pixmap.isNull())
        return;
    // A box without a mask has a null transparency pixmap, and the picture is then left unchanged.
    const QImage transparency = parentBox->transparencyPixmap().toImage().convertToFormat(
        QImage::Format_RGB32);
    if (transparency.isNull())
        return;
    const QRectF boxRect = parentBox->rect();
    if (boxRect.width() <= 0 || boxRect.height() <= 0)
        return;
    // Leads from a picture pixel to the box, then to the box's corner, then to mask pixels. For a
    // box at x = -100 with width 200 and a mask 400 wide, the box position 0 becomes 100 and then
    // 200, the middle of the mask.
    const QTransform p = itemTransform(parentBox) *
                         QTransform::fromTranslate(-boxRect.x(), -boxRect.y()) *
                         QTransform::fromScale(transparency.width() / boxRect.width(),
                                               transparency.height() / boxRect.height());
    // Each pixel's alpha is read between the four nearest mask pixels (bilinear), so a mask
    // that is enlarged onto a large picture keeps a smooth edge instead of stair steps.
    const int w = transparency.width();
    const int h = transparency.height();
    // The mask is grey: its red channel is the alpha it gives.
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(transparency.constScanLine(y));
        uchar* target = grey.scanLine(y);
        for (int x = 0; x < w; ++x)
            target[x] = uchar(qRed(source[x]));
    }
    QImage alpha(pixmap.size(), QImage::Format_Grayscale8);
    // Pixels that fall outside the mask are skipped in the loop, so this fill is what makes them
    // transparent; a new QImage holds undefined data.
    alpha.fill(0);
    for (int y = 0; y < alpha.height(); ++y) {
        uchar* line = alpha.scanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            const QPointF q = p.map(QPointF(x + 0.5, y + 0.5));
            if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h)
                continue;
            // Mask values sit at pixel centres, hence the half pixel taken off. A position of 3.0
            // becomes 2.5 and mixes pixels 2 and 3 equally: 0 and 255 give 127.5, rounded to 128.
            // The bounds repeat the border pixel in the outermost half pixel, where a neighbour is
            // lacking.
            const double fx = qBound(0.0, q.x() - 0.5, double(w - 1));
            const double fy = qBound(0.0, q.y() - 0.5, double(h - 1));
            const int x0 = int(fx);
            const int y0 = int(fy);
            const int x1 = qMin(x0 + 1, w - 1);
            const int y1 = qMin(y0 + 1, h - 1);
            const double ax = fx - x0;
            const double ay = fy - y0;
            const uchar* top = grey.constScanLine(y0);
            const uchar* bottom = grey.constScanLine(y1);
            const double value = (1 - ay) * ((1 - ax) * top[x0] + ax * top[x1]) +
                                 ay * ((1 - ax) * bottom[x0] + ax * bottom[x1]);
            line[x] = uchar(qBound(0, qRound(value), 255));
        }
    }
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setAlphaChannel(alpha);
    pixmap = QPixmap::fromImage(image);
}

bool KpGIImgContent::ProcessedSource::operator==(const ProcessedSource& other) const
{
    return pixmap == other.pixmap && transparency == other.transparency &&
           filter == other.filter && transform == other.transform && boxRect == other.boxRect;
}

QPixmap KpGIImgContent::processedPixmap()
{
    // Filtering and masking run over all pixels, so the result is kept until one of its inputs
    // changes. The transform and the box rectangle belong to them because they decide which mask
    // pixel falls on which picture pixel; moving the picture therefore builds the copy again.
    // Without a box the plain pixmap is given.
    KpGIImg* parentBox = box();
    if (!parentBox)
        return pixmap();
    // Compared field by field: a paint of an unchanged picture does no formatting.
    ProcessedSource source;
    source.pixmap = pixmap().cacheKey();
    source.transparency = parentBox->transparencyPixmap().cacheKey();
    if (const KpFilterImg* filter = parentBox->filter())
        source.filter = filterKey(filter);
    source.transform = itemTransform(parentBox);
    source.boxRect = parentBox->rect();
    if (!myProcessedSource || !(*myProcessedSource == source)) {
        QPixmap result = pixmap();
        KpFilterImgPainter().applyFilterOnPixmap(result, parentBox->filter());
        applyMaskTransparency(result);
        myProcessed = result;
        myProcessedSource = std::move(source);
    }
    return myProcessed;
}

void KpGIImgContent::paintPixmap(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                 const QPixmap& pixmap, bool smooth)
{
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing, smooth);
    const QRectF area(offset(), QSizeF(pixmap.size()));
    QRectF target = area;
    if (option)
        target = option->exposedRect.adjusted(-1, -1, 1, 1) & area;
    if (target.isEmpty())
        return;
    // Smaller than its pixels (a page on the screen, a preview), the picture is averaged.
    KpPLUGIN::KpAveragedPixmap& averaged =
        pixmap.cacheKey() == this->pixmap().cacheKey() ? myAveragedWhole : myAveragedShown;
    // The selected picture is drawn twice in one paint, whole and processed. Each has its own
    // averaged copy, chosen by the cache key above, so that the two do not take turns replacing
    // one.
    averaged.draw(painter, target, pixmap, target.translated(-offset()));
}

void KpGIImgContent::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget)
{
    // The smoothing the picture is drawn with, set before any clip: a change of antialiasing
    // makes the painter build every clip of the item again.
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing,
                            !isSelected());
    if (!preparePaint(painter, option, widget))
        return;
    KpGScene* scene = kpgscene();
    KpComplexProduct* document = product();
    const bool printing = scene && scene->myIsPrinting;
    if (printing) {
        if (pixmap().isNull())
            raiseExceptionIfShouldRender(QString());
        // While a certain page is printed, a picture outside its print area is left out before the
        // costly filtering and masking.
        if (scene->myCurrentPageID != 0 && document) {
            const QRectF mine = mapToScene(boundingRect()).boundingRect();
            if (!mine.intersects(document->printRect(scene->currentPage(), scene, true)))
                return;
        }
    }
    KpGIImg* parentBox = box();
    if (isSelected() && parentBox) {
        // The whole picture, faintly, also where the box hides it.
        painter->save();
        // The opacity is about 0.39. The save and restore around it keep the clipped drawing below
        // at its own opacity.
        painter->setOpacity(100.0 / 255.0);
        paintPixmap(painter, option, pixmap(), false);
        painter->restore();
    }
    painter->save();
    QPixmap shown = pixmap();
    if (parentBox) {
        // A box that is not turned against its picture clips as a rectangle, which the painter
        // intersects with its clip directly instead of building a mask.
        const QTransform toPicture = parentBox->itemTransform(this);
        if (toPicture.type() <= QTransform::TxScale) {
            painter->setClipRect(toPicture.mapRect(parentBox->rect()), Qt::IntersectClip);
        } else {
            QPainterPath clip;
            clip.addPolygon(toPicture.map(QPolygonF(parentBox->rect())));
            painter->setClipPath(clip, Qt::IntersectClip);
        }
        shown = processedPixmap();
    }
    if (!shown.isNull()) {
        paintPixmap(painter, option, shown, !isSelected());
        if (printing && document && parentBox && myResourceImg &&
            !myResourceImg->isInResourceDir()) {
            // Counts the picture pixels that really reach the print: the print area is cut to the
            // box, mapped into picture pixels and cut to the pixmap. A part of 1200.5 by 800
            // pixels adds 960400. The product is formed in floating point and passed as 64 bits,
            // as large pictures could exceed an int.
            const QRectF inBox = parentBox->mapFromScene(scene->currentPrintRect())
                                     .boundingRect()
                                     .intersected(parentBox->rect());
            const QRectF printed =
                mapFromItem(parentBox, inBox).boundingRect().intersected(selectionRect());
            document->addPrintedPixels(qint64(printed.width() * printed.height()));
        }
        if (needsFinishLayer(painter))
            finishLayer(painter, layerData());
    } else if (printing) {
        raiseExceptionIfShouldRender(QString());
    }
    if (parentBox && !parentBox->foregroundPixmap().isNull()) {
        painter->save();
        // The painter stands in picture pixels. The inverted transform takes it to box
        // coordinates, so the mask's foreground fills the box however the picture is moved or
        // turned in it.
        painter->setTransform(itemTransform(parentBox).inverted(), true);
        const QPixmap foreground = parentBox->foregroundWithAlpha();
        myAveragedForeground.draw(painter, parentBox->rect(), foreground);
        painter->restore();
        if (needsFinishLayer(painter))
            finishLayer(painter, KpLayerOptimizeData(QStringLiteral("mask")));
    }
    // Marks the picture yellow when its box is selected. The clip set above is still active here,
    // so the tint ends at the edge of the box.
    if (parentItem() && parentItem()->isSelected())
        painter->fillRect(selectionRect(), QColor(255, 255, 0, 75));
    painter->restore();
}

KpLayerOptimizeData KpGIImgContent::layerData() const
{
    const bool readOnly = myResourceImg && myResourceImg->isReadOnly();
    // Describes how the printed layer came about: the kind of picture first, then what was done to
    // it by the box and by the entries of its resource.
    KpLayerOptimizeData data(readOnly ? QStringLiteral("client_image")
                                      : QStringLiteral("user_image"));
    if (KpGIImg* parentBox = box()) {
        if (parentBox->filter() && !parentBox->filter()->isNull())
            data.addModification(QStringLiteral("filtered"));
        if (!parentBox->transparencyPixmap().isNull())
            data.addModification(QStringLiteral("masked"));
    }
    if (myResourceImg) {
        for (const QString& entry : myResourceImg->optimizeInfos()) {
            if (entry.contains(QLatin1String("Exif"))) {
                data.addModification(QStringLiteral("exif"));
            } else if (entry.contains(QLatin1String("lumora"))) {
                // The same word leads to different marks: "lumora" among the optimise entries
                // gives "hdx4", among the edit entries "lumora". An entry that is not recognised
                // is logged and added as it stands.
                data.addModification(QStringLiteral("hdx4"));
            } else {
                qWarning().noquote()
                    << "KpGIImgContent::paint --- WARN Inserting Unknown optimizeInfo " + entry;
                data.addModification(entry);
            }
        }
        for (const QString& entry : myResourceImg->editInfos()) {
            if (entry.contains(QLatin1String("lumora"))) {
                data.addModification(QStringLiteral("lumora"));
            } else {
                qWarning().noquote()
                    << "KpGIImgContent::paint --- WARN Inserting Uunknown editInfo " + entry;
                data.addModification(entry);
            }
        }
    }
    if (myDoNotOptimize)
        data.addModification(QStringLiteral("donotoptimize"));
    return data;
}

// ---- output and usage ---------------------------------------------------------------------------------

void KpGIImgContent::raiseExceptionIfShouldRender(const QString& text)
{
    if (!myResourceImg)
        return;
    // A read-only picture without a local original cannot be drawn here and is no error. For the
    // others, an error is set if the box touches the area being printed and the configuration asks
    // for it. Nothing is thrown: the product keeps the error, and painting goes on.
    if (myResourceImg->isReadOnly() && !myResourceImg->hasOriginal(false))
        return;
    KpGScene* scene = kpgscene();
    KpComplexProduct* document = product();
    KpGIImg* parentBox = box();
    if (!scene || !document || !parentBox)
        return;
    const QRectF area = parentBox->mapToScene(parentBox->rect()).boundingRect();
    if (area.intersects(scene->currentPrintRect()) &&
        KpPluginConfig::instance()->exceptionOnNullImageInOrderFileCreation()) {
        qDebug("KpGIImgContent::paint --- Setting exception...");
        document->setDocumentError(KpException(QStringLiteral("restart:null_image"), text));
    }
}

double KpGIImgContent::eucleadianDistance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

bool KpGIImgContent::addImgElementToCurrentOrderPageElement()
{
    // Only a picture kept on the lab's server is named in the order layout; the others are
    // printed into the PDF.
    if (!myResourceImg || myResourceImg->hasOriginal(false))
        return true;
    KpComplexProduct* document = product();
    KpVarnLayoutElement* page = document ? document->currentOrderPageElement() : nullptr;
    if (!page)
        return false;
    const QSizeF size = myResourceImg->sizeOriginal();
    // Three corners of the original are taken to the scene by way of the loaded pixels. If no
    // pixmap is loaded, myPixmapMatrix is the identity and the item transform holds the whole
    // mapping, so the corners come out the same.
    const QPointF p0 = mapToScene(myPixmapMatrix.map(QPointF(0, 0)));
    const QPointF p1 = mapToScene(myPixmapMatrix.map(QPointF(size.width(), 0)));
    const QPointF p2 = mapToScene(myPixmapMatrix.map(QPointF(0, size.height())));
    int rotate = 0;
    // The direction of the picture's top edge gives the quarter turn, x before y. From (50, 10) to
    // (50, 110) x is equal and y grows, which is 90 with the y axis pointing down.
    if (p1.x() > p0.x())
        rotate = 0;
    else if (p1.x() < p0.x())
        rotate = 180;
    else if (p1.y() > p0.y())
        rotate = 90;
    else if (p1.y() < p0.y())
        rotate = 270;
    KpVarnLayoutElement img(page->ownerDocument().createElement(QStringLiteral("img")));
    img.setPos(p0 - document->printOrigin());
    // Width and height are measured along the picture's own sides, so they are those before the
    // turn. The position is the picture's own first corner, relative to the print origin.
    img.setSize(QSizeF(eucleadianDistance(p0, p1), eucleadianDistance(p0, p2)));
    img.setAttribute(QStringLiteral("rotate"), rotate);
    img.setAttribute(QStringLiteral("src"), myResourceImg->originalReference());
    page->appendChild(img);
    return true;
}

void KpGIImgContent::modifyUsageQuantity(bool added)
{
    if (!myResourceImg) {
        qWarning("KpGIImgContent::modifyUsageQuantity WARNING Adding or removing content "
                 "without resourceImg()");
        return;
    }
    // Usage is counted for the files the picture was made from. The host takes the added files as
    // the first list and the removed ones as the second.
    const QStringList paths = myResourceImg->originAbsolutePath();
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (paths.isEmpty() || !host)
        return;
    if (added)
        host->modifyImageUsageQuantity(paths, QStringList());
    else
        host->modifyImageUsageQuantity(QStringList(), paths);
}

QVariant KpGIImgContent::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneChange) {
        // Qt sends this change before the item switches scenes: kpgscene() is still the old scene
        // and the value the new one. Only entering from no scene or leaving to none counts; a
        // direct change between two scenes leaves the usage as it is. The scene's product must
        // also be the one in the layout widget.
        auto* next = qobject_cast<KpGScene*>(value.value<QGraphicsScene*>());
        KpGScene* current = kpgscene();
        KpGScene* involved = current && !next ? current : (!current && next ? next : nullptr);
        if (involved && KpProductPluginFactory::exists()) {
            KpLayoutWidget* widget = KpProductPluginFactory::instance()->layoutWidget();
            if (widget && widget->product() && widget->product() == involved->product())
                modifyUsageQuantity(next != nullptr);
        }
    } else if (change == ItemSelectedHasChanged) {
        // Selected, the picture shows also where its box hides it.
        if (KpGIImg* parentBox = box())
            parentBox->updatePictureContainment();
    }
    return QGraphicsPixmapItem::itemChange(change, value);
}

// ---- mouse -----------------------------------------------------------------------------------------------

QPainterPath KpGIImgContent::shape() const
{
    QPainterPath path = QGraphicsPixmapItem::shape();
    // Qt uses the shape for hit tests, so the corner handles have to be part of it to receive the
    // mouse where they reach beyond the picture.
    path.addPath(cornerRectPath());
    return path;
}

void KpGIImgContent::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!myBackground && !isSelected()) {
        // An ignored press goes on to the item below, so the first click selects the box and not
        // the picture. A background picture takes the press even when it is not selected.
        event->ignore();
        return;
    }
    setStateMousePress(event);
    QGraphicsPixmapItem::mousePressEvent(event);
}

void KpGIImgContent::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    KpGIImg* parentBox = box();
    // A click without movement on a picture that was already selected gives the selection back to
    // the box. It returns before the undo command and the base handlers, since nothing was moved.
    // A background picture or a fixed box takes the normal way.
    if (event->scenePos() == myPressPosition && parentBox && !myBackground &&
        mySelectedAtPress && !parentBox->isFixed()) {
        setSelectState(moveState);
        setSelected(false);
        parentBox->setSelected(true);
        return;
    }
    appendCommandMouseRelease(event);
    QGraphicsPixmapItem::mouseReleaseEvent(event);
    KpGIBase::mouseReleaseEvent(event);
}

void KpGIImgContent::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The handler of QGraphicsPixmapItem is deliberately not called: Qt's own dragging would move
    // a movable item in addition.
    useStateMouseMove(event);
}

void KpGIImgContent::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsPixmapItem::hoverEnterEvent(event);
}

void KpGIImgContent::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsPixmapItem::hoverMoveEvent(event);
}

void KpGIImgContent::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // The box below takes the drag.
    event->ignore();
}

} // namespace fun_040904
