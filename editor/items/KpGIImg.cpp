/*
 * Handles a picture box: a rectangle that may hold a picture as child item, a mask and a filter,
 * and that owns all three. The constructors load these parts and end in finishConstruction. A
 * change of mask or quality rebuilds the mask pixmaps that paint later draws. The geometry methods
 * place the picture in the part of the box the mask leaves visible, either directly or through
 * undo commands. The flag that promises Qt that the children stay inside the box is recomputed
 * whenever a child, the picture or the background state changes.
 */
#include "KpGIImg.h"

#include <QtCore/QDebug>
#include <cmath>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneDragDropEvent>

#include "KpComMove.h"
#include "KpComResizeRect.h"
#include "KpComplexProduct.h"
#include "KpFilterImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpPrinter.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"

namespace fun_040904 {

namespace {

const KpEditorTexts tr2;

// Picks the pixmap for a quality level; a missing resource or another level gives a null pixmap,
// which the callers test for. The preview is held in a local before the resource unloads it, so
// the pixels survive. Print and original quality share the same source.
QPixmap subPicture(KpResourceImg* resource, KpGIImgContent::Quality quality)
{
    if (!resource)
        return QPixmap();
    switch (quality) {
    case KpGIImgContent::QualityThumb: return resource->thumb(false);
    case KpGIImgContent::QualityPreview: {
        const QPixmap preview = resource->preview();
        resource->unloadPreview();
        return preview;
    }
    case KpGIImgContent::QualityOriginal:
    case KpGIImgContent::QualityPrint: return resource->original(false);
    default: return QPixmap();
    }
}

// The fill of empty boxes and the colour of their hints, made on the first paint.
struct BoxLook
{
    QColor color;
    QBrush brush;
    QString text;
};

const BoxLook& boxLook()
{
    // The look is built once and kept for the whole run, so later changes of the configured colour
    // don't reach it.
    static BoxLook look = [] {
        BoxLook made;
        made.color = KpPluginConfig::instance()->selectionRectColor(QStringLiteral("image_box"),
                                                                    QColor(255, 255, 0, 100));
        made.brush = QBrush(made.color, Qt::Dense3Pattern);
        KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
        // The host hands over a pixmap that has to be deleted here; the brush keeps its own shared
        // copy. Without a host or a usable texture the dense pattern remains.
        QPixmap* texture = host ? host->createPixmap(QStringLiteral("empty_imgbox")) : nullptr;
        if (texture && !texture->isNull())
            made.brush.setTexture(*texture);
        delete texture;
        made.text = tr2("Your Image", "@Ihr Foto");
        return made;
    }();
    return look;
}

} // namespace

// ---- construction -------------------------------------------------------------------------------

KpGIImg::KpGIImg(KpGIPageGroup* pageGroup) : KpGIRect(pageGroup)
{
    if (const KpGScene* scene = kpgscene())
        myQuality = KpGIImgContent::Quality(scene->pixmapQuality());
    finishConstruction();
}

// The picture may be null and then gives no page IDs. It becomes a child before fitting, since its
// position is counted in the box's coordinates. The fit is carried out directly, without undo
// commands.
KpGIImg::KpGIImg(const QRectF& rect, KpGIImgContent* content, bool fitIn, bool background)
    : KpGIRect(rect, background, content ? content->pageIDs() : QVector<int>()),
      myImgContent(content)
{
    myQuality = KpGIImgContent::QualityThumb;
    if (myImgContent) {
        myImgContent->setBackground(background);
        myImgContent->setParentItem(this);
        fitImgContent(fitIn, false, true);
    }
    finishConstruction();
}

KpGIImg::KpGIImg(const QDomElement& element, KpGIPageGroup& pageGroup, KpGIImgContent* content)
    : KpGIRect(element, pageGroup), myImgContent(content)
{
    if (const KpGScene* scene = kpgscene())
        myQuality = KpGIImgContent::Quality(scene->pixmapQuality());
    // The picture is attached before the mask is set, because changeMask also passes the scene's
    // quality on to the picture.
    if (myImgContent)
        myImgContent->setParentItem(this);
    const QString reference = myElement.mask();
    if (!reference.isEmpty()) {
        // The stored reference is resolved against the product's container folder, or against the
        // current directory when there is no product.
        const KpComplexProduct* document = pageGroup.product();
        const QString path =
            absoluteImgResourcePath(reference, document ? document->containerDir() : QDir());
        changeMask(new KpResourceMask(
            path, myElement.attribute(QStringLiteral("clipart")) == QLatin1String("true")));
    }
    // This has to follow the mask: whether the box is a clipart is known only from it.
    if (isClipArt())
        myMaxSize = myElement.maxSize();
    const QDomElement filterElement = myElement.firstChildElement(QStringLiteral("item_filter"));
    if (!filterElement.isNull())
        myFilter = new KpFilterImg(KpVarnLayoutElement(filterElement));
    finishConstruction();
}

// The copy takes over the mask and the filter, not the picture. Mask and filter become objects of
// its own, as each box deletes what it holds.
KpGIImg::KpGIImg(const KpGIImg& other, KpGIBase& parent) : KpGIRect(other, parent)
{
    myQuality = KpGIImgContent::QualityThumb;
    if (other.myMask) {
        // A copied clipart becomes a plain box with the same mask.
        myMask = new KpResourceMask(other.myMask->absolutePath(), false);
        // The mask was set without changeMask, so its pixmaps have to be made here.
        updateMaskPixmaps();
    }
    if (other.myFilter)
        myFilter = new KpFilterImg(*other.myFilter);
    finishConstruction();
}

KpGIImg::~KpGIImg()
{
    prepareDelete();
}

// Each constructor calls this last, because drop acceptance, tool tip and containment depend on
// the picture and the mask being in place.
void KpGIImg::finishConstruction()
{
    setAcceptDrops(shouldAcceptDrops());
    updateToolTip();
    updatePictureContainment();
}

void KpGIImg::prepareDelete()
{
    if (myPreparedForDeletion)
        return;
    // The box hears of the picture's removal while it is destroyed: the member is empty by then.
    KpGIImgContent* content = myImgContent;
    myImgContent = nullptr;
    delete content;
    delete myMask;
    myMask = nullptr;
    delete myFilter;
    myFilter = nullptr;
    delete myVisibleSubRect;
    myVisibleSubRect = nullptr;
    KpGIRect::prepareDelete();
}

// Decides whether a "frame" element becomes a picture box. Without a loaded picture only a normal
// box of role "img" survives, as an empty box; other roles and backgrounds give null. The loss is
// reported to the product only if the element did name a picture.
KpGIImg* KpGIImg::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    if (element.tagName() != QLatin1String("frame"))
        return nullptr;
    const KpVarnLayoutElement e(element);
    const QDomElement imgElement = element.firstChildElement(QStringLiteral("img"));
    KpGIImgContent* content =
        imgElement.isNull() ? nullptr : KpGIImgContent::tryNew(imgElement, pageGroup);
    const QString role = e.role();
    if (!content && (role != QLatin1String("img") || e.isBackground())) {
        // A background whose picture is missing goes with its picture.
        if (!imgElement.isNull() && pageGroup.product())
            pageGroup.product()->noteMissingPictureBoxDropped();
        return nullptr;
    }
    // Page and page group backgrounds take their size from the page, starting at (0, 0), instead
    // of the rectangle in the element. If that size is missing or empty, the general constructor
    // below reads the element's own rectangle.
    if (content && (role == QLatin1String("pagebackground") ||
                    role == QLatin1String("pagegroupbackground"))) {
        const QSizeF size =
            role == QLatin1String("pagebackground") ? e.pageSize() : e.pageGroupSize();
        if (size.width() > 0 && size.height() > 0) {
            auto* box = new KpGIImg(QRectF(QPointF(0, 0), size), content, false, true);
            box->setParentItem(&pageGroup);
            content->init();
            return box;
        }
    }
    return new KpGIImg(element, pageGroup, content);
}

KpGIBase* KpGIImg::tryCopy(KpGIBase& parent) const
{
    if (myBackground)
        return nullptr;
    return new KpGIImg(*this, parent);
}

// ---- attachments ------------------------------------------------------------------------------

bool KpGIImg::isClipArt() const
{
    return myMask && myMask->isClipArt();
}

// Exchanges the picture and returns the old one, which then belongs to the caller. It has left
// both scene and box by that time and holds no quality level, so it can wait, for instance, to be
// put back later.
KpGIImgContent* KpGIImg::changeImgContent(KpGIImgContent* content)
{
    KpGIImgContent* old = myImgContent;
    if (old) {
        // removeItem needs a scene. A picture outside any scene is only released from its parent.
        if (QGraphicsScene* current = old->scene())
            current->removeItem(old);
        else
            old->setParentItem(nullptr);
        old->setQuality(KpGIImgContent::QualityNone, false);
    }
    // The member is set before setParentItem, since Qt's notice of the new child runs
    // updatePictureContainment, which compares the children with it.
    myImgContent = content;
    if (content) {
        content->setParentItem(this);
        if (const KpGScene* scene = kpgscene())
            content->setQuality(KpGIImgContent::Quality(scene->pixmapQuality()), false);
    }
    // An empty box is always open for editing; otherwise the picture decides.
    myAllowEdit = content ? content->allowEdit() : true;
    updatePictureContainment();
    contentsChanged();
    updateToolTip();
    return old;
}

void KpGIImg::setBackground(bool on)
{
    KpGIRect::setBackground(on);
    updatePictureContainment();
}

void KpGIImg::updatePictureContainment(const QGraphicsItem* leaving)
{
    // `leaving` is a child on its way out (Qt tells the parent before it goes), possibly the
    // picture in its destructor: it is compared, never used.
    const QGraphicsItem* picture = myImgContent;
    // Only an unselected picture in a normal box, as its sole child, may count as contained. The
    // flag is a promise to Qt, not a clip: were it set while something reaches outside, those
    // parts could be missed in drawing or clicking.
    bool contained = picture && picture != leaving && picture->parentItem() == this &&
                     !picture->isSelected() && !isBackground();
    if (contained) {
        const QList<QGraphicsItem*> children = childItems();
        for (const QGraphicsItem* child : children)
            if (child != picture && child != leaving)
                contained = false;
    }
    // Most calls change nothing and end here, before a repaint is requested.
    if (bool(flags() & ItemContainsChildrenInShape) == contained)
        return;
    // Qt repaints the box and its children on the flag change, but once the flag is on it
    // takes the box's update for the children's (a picture selected until now would leave its
    // faint parts outside the box on the screen), and it never repaints the picture's frame
    // and handles where they reach out of the picture, by a marker's width on the screen.
    if (picture && picture != leaving)
        if (QGraphicsScene* current = scene()) {
            const KpGScene* editorScene = kpgscene();
            const double screenScale =
                editorScene && editorScene->viewScale() > 0 ? editorScene->viewScale() : 1.0;
            // The marker width is turned into scene units and doubled in touch mode. With a marker
            // of 8, a view scale of 1.5 and a screen scale of 2, the margin is 8 * 1.5 / 2 = 6, or
            // 12 in touch mode. A missing or zero scale counts as 1, which avoids a division by
            // zero.
            const double margin =
                widthMarker() * viewScale() * (isInTouchMode() ? 2.0 : 1.0) / screenScale;
            current->update(
                picture->sceneBoundingRect().adjusted(-margin, -margin, margin, margin));
        }
    setFlag(ItemContainsChildrenInShape, contained);
}

QVariant KpGIImg::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Only a removal passes the child on. Qt calls this hook for both changes, so callers that add
    // or remove children need not update the flag themselves.
    if (change == ItemChildAddedChange)
        updatePictureContainment();
    else if (change == ItemChildRemovedChange)
        updatePictureContainment(value.value<QGraphicsItem*>());
    return QGraphicsRectItem::itemChange(change, value);
}

// The box owns the new mask from now on and deletes it in prepareDelete. The former mask is not
// deleted here, so whoever replaces one must keep hold of it. Null takes the mask away.
void KpGIImg::changeMask(KpResourceMask* mask)
{
    myMask = mask;
    setAcceptDrops(shouldAcceptDrops());
    const KpGScene* scene = kpgscene();
    myQuality = KpGIImgContent::QualityNone; // reload whatever the scene's quality is
    setQuality(scene ? KpGIImgContent::Quality(scene->pixmapQuality())
                     : KpGIImgContent::QualityNone);
    updateMaskPixmaps();
    // The cached visible area belongs to the former mask; it is dropped and computed again at the
    // next request.
    delete myVisibleSubRect;
    myVisibleSubRect = nullptr;
    update();
}

void KpGIImg::setQuality(KpGIImgContent::Quality quality)
{
    // Picture and mask are kept at the same level, so that both change together when the scene
    // switches quality.
    if (myImgContent)
        myImgContent->setQuality(quality, false);
    myQuality = quality;
    updateMaskPixmaps();
    updateToolTip();
}

QImage KpGIImg::toGrey(const QImage& image)
{
    // The conversion yields 32-bit pixels, which the cast to QRgb below relies on, and works on a
    // copy, so the source image stays as it is.
    QImage grey = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // The weights add up to 32, so the result stays between 0 and 255: white gives 255,
            // pure red 11 * 255 / 32 = 87.
            const int g = (11 * qRed(line[x]) + 16 * qGreen(line[x]) + 5 * qBlue(line[x])) / 32;
            line[x] = qRgb(g, g, g);
        }
    }
    return grey;
}

void KpGIImg::updateMaskPixmaps()
{
    // Everything is cleared first, so that nothing of an earlier mask or quality remains when a
    // part is missing now. The silhouette is not rebuilt here; paint makes it when it needs it.
    myTransparencyPixmap = QPixmap();
    myForegroundPixmap = QPixmap();
    myForegroundTransparencyPixmap = QPixmap();
    myBackgroundPixmap = QPixmap();
    myForegroundWithAlpha = QPixmap();
    mySilhouette = QPixmap();
    if (!myMask)
        return;
    const QPixmap transparency = subPicture(myMask->transparency(), myQuality);
    if (!transparency.isNull())
        myTransparencyPixmap = QPixmap::fromImage(toGrey(transparency.toImage()));
    myForegroundPixmap = subPicture(myMask->foregroundImg(), myQuality);
    const QPixmap foregroundTransparency = subPicture(myMask->foregroundTransparency(), myQuality);
    if (!foregroundTransparency.isNull()) {
        QImage grey = toGrey(foregroundTransparency.toImage());
        // The two pictures may differ in size. The grey one is brought to the foreground's size
        // before its values are used as the foreground's alpha.
        if (!myForegroundPixmap.isNull())
            grey = grey.scaled(myForegroundPixmap.size(), Qt::IgnoreAspectRatio,
                               Qt::FastTransformation);
        myForegroundTransparencyPixmap = QPixmap::fromImage(grey);
    }
    myBackgroundPixmap = subPicture(myMask->backgroundImg(), myQuality);
    if (!myForegroundPixmap.isNull()) {
        // A foreground without a transparency picture is used as it is.
        myForegroundWithAlpha =
            myForegroundTransparencyPixmap.isNull()
                ? myForegroundPixmap
                : QPixmap::fromImage(KpResourceMask::withAlphaChannel(
                      myForegroundPixmap.toImage(), myForegroundTransparencyPixmap.toImage()));
    }
}

// ---- forwarding, checks, permissions ------------------------------------------------------------------

int KpGIImg::orderQuality() const
{
    return myImgContent ? myImgContent->orderQuality() : 0;
}

QStringList KpGIImg::checkCompletness() const
{
    // A clipart is complete without a picture, because its mask is what gets printed.
    if (!myImgContent && !isClipArt())
        return QStringList(tr2("Image frame contains no image", "@Bildbox enthält kein Bild"));
    return QStringList();
}

void KpGIImg::setPageIDs(const QVector<int>& ids)
{
    KpGIRect::setPageIDs(ids);
    if (myImgContent)
        myImgContent->setPageIDs(ids);
}

bool KpGIImg::hasContent() const
{
    return (myImgContent && myImgContent->hasContent()) || isClipArt();
}

bool KpGIImg::canEdit() const
{
    // An empty box can be edited only in touch mode.
    return myImgContent ? myImgContent->canEdit() : isInTouchMode();
}

bool KpGIImg::allowEdit() const
{
    if (myImgContent)
        return myImgContent->allowEdit();
    return isInTouchMode() || KpGIRect::allowEdit();
}

void KpGIImg::save()
{
    if (myImgContent)
        myImgContent->save();
    KpGIRect::save();
}

void KpGIImg::restore()
{
    // Only a resize alters the picture along with the box, through rectResized. When the box
    // merely moves, the picture's position relative to it stays the same and needs no restoring.
    if (isResizing() && myImgContent)
        myImgContent->restore();
    KpGIRect::restore();
}

bool KpGIImg::canEditMask() const
{
    // The frame lock covers the mask too, unless the product ignores restrictions.
    if (!myCanEditFrame) {
        const KpComplexProduct* document = product();
        if (!(document && document->ignoreRestrictions()))
            return false;
    }
    // A clipart consists of its mask, so there is nothing to exchange. A background accepts a mask
    // only while the original of its picture is at hand.
    if (isClipArt())
        return false;
    if (!myBackground)
        return true;
    return myImgContent && myImgContent->resourceImg() &&
           myImgContent->resourceImg()->hasOriginal(false);
}

bool KpGIImg::canApplyFullFilter() const
{
    if (myImgContent)
        return myImgContent->resourceImg() && myImgContent->resourceImg()->hasOriginal(false);
    // An empty box may take a filter in advance, an empty background may not.
    return !myBackground;
}

bool KpGIImg::canEditFrame() const
{
    return KpGIRect::canEditFrame() && !isClipArt();
}

bool KpGIImg::attendPrintRectForMagnets() const
{
    if (!KpPluginConfig::instance()->adjustImageBoxesToPrintRects())
        return false;
    const QTransform m = matrixGI();
    // True for turns by 0, 90, 180 or 270 degrees, where one pair of matrix entries is exactly
    // zero. At 30 degrees all four entries are non-zero, and the box edges are not parallel to the
    // page's.
    const bool quarter = (m.m12() == 0 && m.m21() == 0) || (m.m11() == 0 && m.m22() == 0);
    const KpGScene* scene = kpgscene();
    return quarter && scene && !scene->pageList().isEmpty();
}

QString KpGIImg::itemDescription() const
{
    return tr2("Image frame", "@Bildbox");
}

QString KpGIImg::toolTipText() const
{
    if (isClipArt())
        return QStringLiteral("Clipart");
    if (myBackground)
        return QString();
    if (myImgContent)
        return tr2("Image frame: Toggle beween picture and frame by clicking.",
                   "@Bildbox: Mit Click wechseln Sie zwischen Bild und Bildbox.");
    return tr2("Empty image frame: Drop a picture on this frame.",
               "@Leere Bildbox: Ziehen sie ein Bild auf diese Bildbox");
}

// ---- writing ----------------------------------------------------------------------------------------

void KpGIImg::fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page)
{
    KpGIRect::fitVLXmlElement(element, page);
    QString role = QStringLiteral("img");
    // A background on fewer than two pages is a page background, one on two or more a page group
    // background. tryNew takes the box size from the page for these roles. Without a page the role
    // stays "img".
    if (myBackground && page)
        role = myPageIDs.size() < 2 ? QStringLiteral("pagebackground")
                                    : QStringLiteral("pagegroupbackground");
    element.setRole(role);
    if (myMask) {
        const QString folder = myMask->absolutePath();
        // A folder ending in ".rsc" is stored by name only, other masks by a path relative to the
        // program's working directory. The element constructor resolves either form again.
        element.setMask(folder.endsWith(QLatin1String(".rsc"))
                            ? myMask->dirName()
                            : KpProductPluginFactory::instance()->pathRelativeToMainProgramWorkingDir(
                                  folder));
        if (myMask->isClipArt()) {
            element.setAttribute(QStringLiteral("clipart"), QStringLiteral("true"));
            // The size limit is written for cliparts only, just as it is read only for them.
            element.setMaxSize(myMaxSize);
        }
    }
    if (myFilter) {
        KpVarnLayoutElement filterElement(element.appendNewChild(QStringLiteral("item_filter")));
        myFilter->fitVLXmlElement(filterElement);
    }
}

// ---- painting ---------------------------------------------------------------------------------------

void KpGIImg::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!preparePaint(painter, option, widget))
        return;
    const BoxLook& look = boxLook();
    const KpGScene* scene = kpgscene();
    const KpComplexProduct* document = product();
    // Fill and hints are for the editor alone: they are left out in preview, while printing, when
    // a single page is being rendered, and without a scene.
    const bool editing = !(document && document->isInPreviewMode()) && scene &&
                         !scene->myIsPrinting && scene->myCurrentPageID == 0;
    const QRectF r = rect();
    // There are two cases to draw, empty box and mask without picture. A box with a picture draws
    // just its frame here, since the picture is a child item that paints itself.
    if (!myMask && !myImgContent) {
        if (editing) {
            QBrush brush = look.brush;
            const double scale = viewScale() > 0 ? viewScale() : 1.0;
            // The pattern is scaled against the view: at a view scale of 2 it is drawn at half
            // size.
            brush.setTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
            painter->fillRect(r, brush);
            QFont font = painter->font();
            // The text size follows the width of the box and the number of letters. For "Your
            // Image" with 10 letters, a width of 200 and a correction factor of 1, it is 0.9 * 200
            // / 10 = 18 points. Qt accepts only sizes above zero, hence the test below.
            const double size = 0.9 * KpPluginConfig::instance()->dpiCorrectionFactor() *
                                r.width() / qMax(1, int(look.text.size()));
            if (size > 0)
                font.setPointSizeF(size);
            font.setBold(true);
            painter->save();
            painter->setFont(font);
            painter->setPen(look.color.darker(120));
            painter->drawText(r.translated(0, -r.height() / 8.0), Qt::AlignCenter, look.text);
            painter->restore();
        }
    } else if (myMask && !myImgContent) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, !isSelected());
        painter->setRenderHint(QPainter::Antialiasing, !isSelected());
        if (editing) {
            if (!myTransparencyPixmap.isNull()) {
                // The silhouette is kept between paints and rebuilt only after updateMaskPixmaps
                // has cleared it or the colour has changed.
                if (mySilhouette.isNull() || mySilhouetteColor != look.color) {
                    // The shape is as opaque as the mask is light: the box colour's own alpha
                    // is for the fill of boxes without a shape.
                    QImage silhouette(myTransparencyPixmap.size(), QImage::Format_ARGB32);
                    silhouette.fill(look.color);
                    mySilhouette = QPixmap::fromImage(KpResourceMask::withAlphaChannel(
                        silhouette, myTransparencyPixmap.toImage()));
                    mySilhouetteColor = look.color;
                }
                myAveragedSilhouette.draw(painter, r, mySilhouette);
            } else if (!isClipArt()) {
                // A mask without a transparency picture has no shape to show, so the whole box is
                // filled, except for a clipart.
                painter->fillRect(r, look.brush);
            }
        }
        if (!myForegroundWithAlpha.isNull())
            myAveragedForeground.draw(painter, r, myForegroundWithAlpha);
        // The mask closes its layer also where it has no foreground to print.
        if (needsFinishLayer(painter))
            finishLayer(painter, KpLayerOptimizeData(isClipArt() ? QStringLiteral("clipart")
                                                                 : QStringLiteral("mask")));
        painter->restore();
    }
    // The frame is drawn in every case, after the fill or mask, so that it lies on top of them.
    drawFrame(painter, option, widget);
}

// ---- geometry ------------------------------------------------------------------------------------------

QRectF KpGIImg::visibleImageContentBoundingRect() const
{
    return visibleImageContentBoundingRect(rect(), false);
}

// Converts between a box rectangle and the part the mask leaves visible, given as fractions of the
// box. With the part (0.1, 0.2, 0.5, 0.5), a box of 200 x 100 at (0, 0) has its visible area at
// (20, 20) with 100 x 50. The inverse turns that area back into the box: 100 / 0.5 = 200 wide and
// 50 / 0.5 = 100 high, starting at (0, 0).
QRectF KpGIImg::visibleImageContentBoundingRect(const QRectF& r, bool inverse) const
{
    // Without a mask the whole box is visible. The result is cached until changeMask drops it.
    if (!myVisibleSubRect)
        myVisibleSubRect = new QRectF(myMask ? myMask->visibleSubRect() : QRectF(0, 0, 1, 1));
    const QRectF sub = *myVisibleSubRect;
    if (!inverse)
        return QRectF(QPointF(r.x() + r.width() * sub.x(), r.y() + r.height() * sub.y()),
                      QPointF(r.x() + r.width() * (sub.x() + sub.width()),
                              r.y() + r.height() * (sub.y() + sub.height())));
    // An empty visible part can't be inverted without dividing by zero, so the rectangle is
    // returned as it came.
    if (sub.width() <= 0 || sub.height() <= 0)
        return r;
    const double w = r.width() / sub.width();
    const double h = r.height() / sub.height();
    return QRectF(r.x() - w * sub.x(), r.y() - h * sub.y(), w, h);
}

double KpGIImg::unclippedRatio() const
{
    if (!myImgContent || !myImgContent->resourceImg())
        return 0.0;
    const QTransform m = myImgContent->matrixGI();
    const QSizeF original = myImgContent->resourceImg()->sizeOriginal();
    // The determinant is the factor by which the matrix changes areas, whatever the rotation. An
    // original of 1000 x 800 at scale 0.5 covers 0.25 * 800000 = 200000; a box of 400 x 300 then
    // gives 120000 / 200000 = 0.6. Without a picture or with an empty one the answer is 0.
    const double det = std::abs(m.m11() * m.m22() - m.m12() * m.m21());
    const double whole = det * original.width() * original.height();
    return whole > 0 ? rect().width() * rect().height() / whole : 0.0;
}

// Centres a picture of the given size in the visible area, at a uniform scale. The incoming matrix
// serves only to tell which quarter turn applies; its scale is replaced. If an extent is zero,
// position and matrix stay untouched.
void KpGIImg::calcFittedPosAndMatrix(QPointF& pos, QTransform& matrix, const QSizeF& size,
                                     bool fitIn) const
{
    const QRectF v = visibleImageContentBoundingRect();
    const bool upright = matrix.m11() != 0 || matrix.m22() != 0;
    // Here a is the extent of the area along the picture's height and b the one along its width;
    // for a picture lying on its side they swap.
    const double a = upright ? v.height() : v.width();
    const double b = upright ? v.width() : v.height();
    const double w = size.width();
    const double h = size.height();
    if (a * b * w * h == 0)
        return;
    const bool wider = a * w > h * b;
    // Filling takes the larger of the scales a / h and b / w, fitting in the smaller. For an area
    // of 200 x 100 and a picture of 400 x 400, filling gives 0.5 and a 200 x 200 picture with dy =
    // -50, cut at top and bottom. Fitting in gives 0.25 and a 100 x 100 picture with dx = 50,
    // leaving strips at the sides.
    const double s = ((!fitIn && wider) || (fitIn && !wider)) ? a / h : b / w;
    if (upright) {
        const double dx = (v.width() - s * w) / 2.0;
        const double dy = (v.height() - s * h) / 2.0;
        // The position is that of the picture's own origin. Upright this is the top left corner,
        // turned by 180 degrees the bottom right one.
        if (matrix.m11() > 0) {
            pos = QPointF(v.x() + dx, v.y() + dy);
            matrix = QTransform(s, 0, 0, s, 0, 0);
        } else {
            pos = QPointF(v.x() + v.width() - dx, v.y() + v.height() - dy);
            matrix = QTransform(-s, 0, 0, -s, 0, 0);
        }
        return;
    }
    // On its side the picture covers s * h across and s * w down. With a positive m12 its origin
    // lies at the top right corner, with a negative one at the bottom left.
    const double dx = (v.width() - s * h) / 2.0;
    const double dy = (v.height() - s * w) / 2.0;
    const bool m12Positive = matrix.m12() > 0;
    pos = QPointF(matrix.m12() < 0 ? v.x() + dx : v.x() + v.width() - dx,
                  m12Positive ? v.y() + dy : v.y() + v.height() - dy);
    const double t = m12Positive ? s : -s;
    matrix = QTransform(0, t, -t, 0, 0, 0);
}

// Builds the commands for a fit without leaving a change behind; the caller executes them in list
// order. Filling needs a single move of the picture. Fitting in also shrinks the box to the
// picture and then places the picture anew in the resized box.
QList<KpComBase*> KpGIImg::fitImgContentCommands(bool fitIn)
{
    QList<KpComBase*> commands;
    if (!myImgContent || !myImgContent->resourceImg())
        return commands;
    QPointF pos = myImgContent->pos();
    QTransform matrix = myImgContent->matrixGI();
    calcFittedPosAndMatrix(pos, matrix, myImgContent->resourceImg()->sizeOriginal(), fitIn);
    auto* move = new KpComMove(myImgContent, pos, matrix);
    commands << move;
    if (!fitIn)
        return commands;

    KpComplexProduct* document = product();
    const bool wasDisabled = document && document->saveDisabled();
    // The commands are run only to measure their effect, so saving is off until they are undone,
    // and then returns to its former state.
    if (document)
        document->setSaveDisabled(true);
    move->redo();
    const QPixmap shown = myImgContent->pixmap();
    // The picture's area in box coordinates. It is normalized because a turned picture has its
    // mapped corners in reversed order.
    const QRectF covered =
        QRectF(myImgContent->mapToParent(QPointF(0, 0)),
               myImgContent->mapToParent(QPointF(shown.width(), shown.height())))
            .normalized();
    // The box is computed backwards from the picture, so that the part the mask leaves visible
    // coincides with the picture.
    const QRectF boxRect = visibleImageContentBoundingRect(covered, true);
    // The new rectangle starts at (0, 0) and the box itself moves to the old place of that corner.
    // The picture's position relative to the box is thereby outdated, which is why another move
    // follows.
    auto* resize = new KpComResizeRect(this, mapToParent(boxRect.topLeft()),
                                       QRectF(QPointF(0, 0), boxRect.size()));
    commands << resize;
    resize->redo();
    // This must be read after the resize has been carried out, since it depends on the new
    // rectangle.
    const QRectF v = visibleImageContentBoundingRect();
    QPointF inner;
    if (matrix.m11() == 0)
        inner = matrix.m12() > 0 ? QPointF(v.x() + v.width(), v.y())
                                 : QPointF(v.x(), v.y() + v.height());
    else
        inner = matrix.m11() > 0 ? QPointF(v.x(), v.y())
                                 : QPointF(v.x() + v.width(), v.y() + v.height());
    commands << new KpComMove(myImgContent, inner, matrix);
    // Undone in reverse order, so that each command finds the state it left behind.
    resize->undo();
    move->undo();
    if (document)
        document->setSaveDisabled(wasDisabled);
    return commands;
}

void KpGIImg::fitImgContent(bool fitIn, bool asCommand, bool named)
{
    // As a user action, fitting in changes the box itself, so it is refused for backgrounds and in
    // a layout that isn't editable. Filling touches only the picture and needs no such check.
    if (asCommand && fitIn) {
        if (myBackground)
            return;
        const KpGScene* scene = kpgscene();
        if (scene && !scene->layoutEditable())
            return;
    }
    const QList<KpComBase*> commands = fitImgContentCommands(fitIn);
    QList<QUndoCommand*> list;
    for (KpComBase* command : commands)
        list << command;
    KpComplexProduct* document = product();
    // Without a product there is no undo stack to use, so a requested command is then executed
    // directly and unnamed.
    if (!asCommand || document)
        KpComplexProduct::exec(list, asCommand, document,
                               named ? QStringLiteral("fitIn") : QString());
    else
        KpComplexProduct::exec(list, false, nullptr, QString());
}

void KpGIImg::fitImgContentIfNecessary(bool asCommand, bool named)
{
    if (myImgContent) {
        const QRectF covered = myImgContent->mapToParent(myImgContent->boundingRect())
                                   .boundingRect();
        // A picture that already covers the visible area keeps the position and scale it has; it
        // is refitted only when a gap would show.
        if (covered.contains(visibleImageContentBoundingRect()))
            return;
    }
    fitImgContent(false, asCommand, named);
}

// Scales and shifts the picture directly, without a command, when the box goes from one rectangle
// to another. The picture grows or shrinks with the side that decides whether the new area is
// covered, and the shares cut off on opposite sides keep their proportion.
void KpGIImg::fitImgContent(const QRectF& oldRect, const QRectF& newRect, bool noContentChange)
{
    const QRectF vo = visibleImageContentBoundingRect(oldRect, false);
    const QRectF vn = visibleImageContentBoundingRect(newRect, false);
    if (noContentChange || !myImgContent || !myImgContent->resourceImg())
        return;
    const QSizeF original = myImgContent->resourceImg()->sizeOriginal();
    const double W = original.width();
    const double H = original.height();
    if (vo.width() <= 0 || vo.height() <= 0 || W <= 0 || H <= 0)
        return;
    const QPointF p = myImgContent->pos();
    const QTransform m = myImgContent->matrixGI();
    double f;
    // For an original of 400 x 200 filling a 200 x 100 box, widening to 300 x 100 compares 100 *
    // 400 with 300 * 200 and takes the width: f = 1.5, the picture becomes 300 x 150. A change to
    // 200 x 200 takes the height instead: f = 2, giving 400 x 200. For a picture on its side W and
    // H swap roles.
    if (m.m11() != 0)
        f = vn.height() * W <= vn.width() * H ? vn.width() / vo.width() : vn.height() / vo.height();
    else
        f = vn.height() * H <= vn.width() * W ? vn.width() / vo.width() : vn.height() / vo.height();
    const QTransform n = QTransform::fromScale(f, f) * m;

    // Picture coordinates of a box rectangle under a matrix and position.
    auto inPicture = [](const QRectF& area, const QTransform& matrix, const QPointF& position) {
        const QTransform toBox = matrix * QTransform::fromTranslate(position.x(), position.y());
        return toBox.inverted().mapRect(area);
    };
    // The visible area in picture pixels: lx and ly are what is hidden at left and top, ox and oy
    // the hidden totals of both sides.
    const QRectF before = inPicture(vo, m, p);
    const double lx = before.left();
    const double ly = before.top();
    const double ox = before.left() + (W - before.right());
    const double oy = before.top() + (H - before.bottom());
    // Measured with the new scale but the old position; the shift below corrects the difference.
    const QRectF after = inPicture(vn, n, p);
    const double ox2 = after.left() + (W - after.right());
    const double oy2 = after.top() + (H - after.bottom());
    // The hidden part is divided as before: with 30 hidden at left and 10 at right, a new total of
    // 80 puts 60 at left. If nothing was hidden, the division would be by about zero, so the new
    // surplus is split in half.
    const double lx2 = ox < 0.00001 ? ox2 * 0.5 : ox2 * lx / ox;
    const double ly2 = oy < 0.00001 ? oy2 * 0.5 : oy2 * ly / oy;
    // Shift the picture so that the new visible area begins at (lx2, ly2).
    const QPointF delta(after.left() - lx2, after.top() - ly2);
    myImgContent->setMatrixGI(n, false);
    // The shift is in picture pixels. Subtracting the mapped origin leaves only scale and
    // rotation, which turns it into a distance in the box.
    myImgContent->setPos(p + n.map(delta) - n.map(QPointF(0, 0)));
}

// The top left corner stays in place. The picture is adapted from the old rectangle, so this has
// to happen before setRect replaces it.
void KpGIImg::changeSize(const QSizeF& size)
{
    const QRectF newRect(rect().topLeft(), size);
    fitImgContent(rect(), newRect, false);
    setRect(newRect);
}

void KpGIImg::rectResized(const QRectF& from, const QRectF& to)
{
    // The picture follows each resize step at once, which is why restore also has to put the
    // picture back when a resize is abandoned.
    fitImgContent(from, to, false);
}

} // namespace fun_040904
