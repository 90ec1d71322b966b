/*
 * Lets the page of a scene change its size and converts between the scene and the biggest possible
 * page. A size change runs in order: startPageSizeChange() records the old geometry, setPageSize()
 * changes page, page group and scene together as often as needed, and endPageSizeChange() makes
 * one undo step of it. The placement methods find where the scene lies on the biggest page from
 * the sizes, the orientation and the decoration mask's alignment. Rendering uses that placement to
 * paint the scene into an image of the whole area it can cover.
 */
#include "KpFunGScene.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QUndoStack>

#include "KpFunComChangePage.h"
#include "KpFunProduct.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGIRect.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceMask.h"

namespace fun_040904 {

namespace {

// Takes the larger value for each side separately, so the result can mix the width of one size
// with the height of the other.
QSizeF expandedTo(const QSizeF& a, const QSizeF& b)
{
    return QSizeF(qMax(a.width(), b.width()), qMax(a.height(), b.height()));
}

} // namespace

KpFunGScene::KpFunGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup,
                         const QRectF& sceneRect)
    : KpGScene(product, pageGroup, sceneRect)
{
}

KpFunGScene::~KpFunGScene() = default;

KpFunProduct* KpFunGScene::funProduct()
{
    return qobject_cast<KpFunProduct*>(myProduct);
}

const KpFunProduct* KpFunGScene::funProduct() const
{
    return qobject_cast<const KpFunProduct*>(myProduct);
}

// With a product of another type the cast gives null and this size, like the two below, is invalid
// (-1 × -1).
QSizeF KpFunGScene::minimalPageSize() const
{
    return funProduct() ? funProduct()->minimalPageSize() : QSizeF();
}

QSizeF KpFunGScene::maximalPageSize() const
{
    return funProduct() ? funProduct()->maximalPageSize() : QSizeF();
}

QSizeF KpFunGScene::biggestPageSize() const
{
    return funProduct() ? funProduct()->biggestPageSize() : QSizeF();
}

bool KpFunGScene::paintsDecoration()
{
    return !myIsPrinting;
}

// The point is a fraction of the free space on each axis: 0 puts the left or top edges together, 1
// the right or bottom ones. Without a mask the page is centred.
QPointF KpFunGScene::alignmentPoint()
{
    KpResourceMask* mask = decorationMask();
    return mask ? KpGIBase::selectState2Point(int(mask->alignment())) : QPointF(0.5, 0.5);
}

bool KpFunGScene::decorationTurns()
{
    KpResourceMask* mask = decorationMask();
    return !mask || mask->tursWithOrientation();
}

// Gives the biggest page's rectangle measured from the corner of r, of which only the size is
// used. With r 100 × 150, B 200 × 300 and a (0.5, 0.5) it starts at (-50, -75).
QRectF KpFunGScene::biggestPageArea(const QRectF& r, const QSizeF& B, bool turned, bool turns,
                                    const QPointF& a)
{
    if (!turned)
        return QRectF(QPointF((r.width() - B.width()) * a.x(), (r.height() - B.height()) * a.y()),
                      B);
    const QSizeF T = B.transposed();
    // When the decoration turns along, its left edge becomes the bottom one, so the axes of the
    // alignment swap. With r 150 × 100, B 200 × 300 and a (0, 0) the area starts at (0, -100) and
    // the bottom edges meet.
    if (turns)
        return QRectF(QPointF((r.width() - T.width()) * a.y(),
                              (r.height() - T.height()) * (1 - a.x())),
                      T);
    return QRectF(QPointF((r.width() - T.width()) * a.x(), (r.height() - T.height()) * a.y()), T);
}

// Maps scene points to the upright biggest page. The factors of the product apply from left to
// right: shift, quarter turn, then a shift by B's width, because the turn leaves x negative. With
// S 150 × 100, B 200 × 300 and a (0.5, 0.5), the point (0, 0) goes to (75, 50), (-50, 75) and
// finally (150, 75); the scene covers x 50 to 150 and y 75 to 225.
QTransform KpFunGScene::placement(const QRectF& S, const QSizeF& B, bool turned, bool turns,
                                  const QPointF& a)
{
    if (turned && turns) {
        QTransform rotation;
        rotation.rotate(90);
        return QTransform::fromTranslate((B.height() - S.width()) * a.y(),
                                         (1 - a.x()) * (B.width() - S.height()))
               * rotation * QTransform::fromTranslate(B.width(), 0);
    }
    return QTransform::fromTranslate((B.width() - S.width()) * a.x(),
                                     (B.height() - S.height()) * a.y());
}

QRectF KpFunGScene::originalImageRectInSceneCoordinates()
{
    return biggestPageArea(sceneRect(), biggestPageSize(), myProduct->isTransposed(),
                           decorationTurns(), alignmentPoint());
}

QRectF KpFunGScene::decorationPageRect()
{
    return sceneRect();
}

QTransform KpFunGScene::sceneRectPlacement()
{
    return placement(sceneRect(), biggestPageSize(), myProduct->isTransposed(), decorationTurns(),
                     alignmentPoint());
}

// Has to run before the first size is set, since the undo step is built from the rectangles stored
// here. Only the first background item found is followed.
void KpFunGScene::startPageSizeChange()
{
    myPageSizeChanging = true;
    myOldPageRect = myPages.isEmpty() ? QRectF() : QRectF(*myPages.first());
    myOldPageGroupRect = myPageGroup ? myPageGroup->rect() : QRectF();
    myOldSceneRect = sceneRect();
    myBackgroundItem = nullptr;
    if (!myPageGroup)
        return;
    for (QGraphicsItem* child : myPageGroup->childItems()) {
        KpGIBase* item = KpGIBase::toKpGIBase(child, false);
        if (item && item->isBackground()) {
            myBackgroundItem = item;
            // Every rectangle remembers its geometry: its resize step at the end needs it
            // (not only an image box's).
            if (KpGIRect::toKpGIRect(child))
                item->save();
            break;
        }
    }
}

// The first call of a drag starts the change by itself. The limit is a lower bound for each side:
// with a biggest page of 200 × 300, an amount of 60 and a minimal page of 150 × 200, 140 × 240
// becomes 150 × 240.
void KpFunGScene::setPageSize(bool towardsMaximal, double amount)
{
    if (!myPageSizeChanging)
        startPageSizeChange();
    const QSizeF B = biggestPageSize();
    const QSizeF s(B.width() - amount, B.height() - amount);
    const QSizeF limit = towardsMaximal ? maximalPageSize() : minimalPageSize();
    setPageSize(expandedTo(s, limit));
}

// Expects the size in upright orientation and swaps the sides for a transposed product. It records
// nothing for undo, and the background follows only while a change is running.
void KpFunGScene::setPageSize(const QSizeF& requested)
{
    if (myPages.isEmpty())
        return;
    QSizeF size = requested;
    if (myProduct->isTransposed())
        size.transpose();
    KpPage* first = myPages.first();
    // Scene and page group grow by the page's difference, which keeps the space around the page. A
    // page going from 100 × 150 to 120 × 150 turns a scene of 106 × 156 into 126 × 156.
    const QSizeF d = size - first->size();
    QRectF scene = sceneRect();
    scene.setSize(scene.size() + d);
    setSceneRect(scene);
    if (myPageGroup) {
        QRectF group = myPageGroup->rect();
        group.setSize(group.size() + d);
        myPageGroup->setRect(group);
    }
    first->setSize(size);
    // Must come after the page has its new size and before printRect() is asked below, so that the
    // background is not fitted to a cached old rectangle.
    myProduct->invalidatePrintRectCache();
    if (myPageSizeChanging && myBackgroundItem) {
        if (KpGIRect* rect = KpGIRect::toKpGIRect(myBackgroundItem->toGI()))
            rect->changeSize(myProduct->printRect(first, this, true).size());
    }
    resetDecorationRect();
    contentsChanged();
}

void KpFunGScene::endPageSizeChange()
{
    // Only a started change ends: a click on the slider without a move makes no step.
    if (!myPageSizeChanging)
        return;
    QUndoStack* stack = myProduct->undoStack();
    // The macro joins the page step and the background step, so a single undo takes back both.
    stack->beginMacro(QStringLiteral("resizePage"));
    stack->push(new KpFunComChangePage(myOldPageRect, myOldPageGroupRect, myOldSceneRect, this));
    if (myBackgroundItem) {
        if (KpGIRect* rect = KpGIRect::toKpGIRect(myBackgroundItem->toGI()))
            rect->appendCommandResized(false);
    }
    stack->endMacro();
    myPageSizeChanging = false;
    myBackgroundItem = nullptr;
}

void KpFunGScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    KpGScene::drawBackground(painter, rect);
    // The hint text appears only on page 0 while editing, not in print or preview.
    if (myCurrentPageID != 0 || myIsPrinting || myProduct->isInPreviewMode())
        return;
    painter->save();
    painter->setFont(QFont());
    painter->setPen(QColor(0, 0, 0, 255));
    painter->drawText(sceneRect(), Qt::AlignCenter,
                      KpProductPluginFacade::translate(
                          QCoreApplication::translate("KpFunGScene", "Your picture"),
                          QCoreApplication::translate("KpFunGScene", "@Ihr Foto")));
    painter->restore();
}

void KpFunGScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    static const QBrush cornerBrush(QColor(255, 255, 255, 255));
    static const QBrush marginBrush(QColor(0, 0, 0, 100));
    KpFunProduct* fun = funProduct();
    // Margins are left out in print, except when the product renders a thumbnail.
    if (fun && (!myIsPrinting || fun->isRenderingThumbnail())) {
        QPainterPath corners;
        QPainterPath margins;
        // The paths are united before filling, so that the half-transparent margins of overlapping
        // pages are not darkened twice.
        for (const KpPage* page : qAsConst(myPages)) {
            corners = corners.united(fun->marginCorners(*page));
            margins = margins.united(fun->marginPath(*page));
        }
        painter->fillPath(corners, cornerBrush);
        painter->fillPath(margins, marginBrush);
    }
    KpGScene::drawForeground(painter, rect);
}

QRectF KpFunGScene::sceneRectInOriginalImageRectCoordinatesBoundingRect()
{
    // Computed from the sizes alone: the scene, the document and its file stay untouched.
    if (myPages.isEmpty())
        return QRectF();
    const QSizeF page = myPages.first()->size();
    const QRectF scene = sceneRect();
    const QSizeF B = biggestPageSize();
    const bool turns = decorationTurns();
    const QPointF a = alignmentPoint();
    QRectF united;
    // Both orientations and both extreme sizes are mapped, whatever the product's present state,
    // so the united rectangle does not depend on the current page size apart from the scene's
    // extra space around it.
    for (bool turned : {false, true}) {
        for (const QSizeF& s : {maximalPageSize(), minimalPageSize()}) {
            const QSizeF p = turned ? s.transposed() : s;
            const QRectF S(scene.topLeft(), scene.size() + (p - page));
            const QRectF mapped = placement(S, B, turned, turns, a).mapRect(S);
            united = united.isNull() ? mapped : united.united(mapped);
        }
    }
    return united;
}

QImage KpFunGScene::renderSceneOnPossibleArea(const QSize& size)
{
    const QRectF A = sceneRectInOriginalImageRectCoordinatesBoundingRect();
    if (A.width() <= 0 || A.height() <= 0)
        return QImage();
    // The factor fits the whole area into the wanted size: an area of 300 × 400 in 150 × 150
    // scales to 112.5 × 150, so f is 0.375. The result can be smaller than requested on one side.
    const double f = A.size().scaled(QSizeF(size), Qt::KeepAspectRatio).width() / A.width();
    QImage scene((sceneRect().size() * f).toSize(), QImage::Format_ARGB32_Premultiplied);
    scene.fill(QColor(255, 255, 255, 255));
    {
        QPainter painter(&scene);
        const bool wasPrinting = myIsPrinting;
        // The flag keeps the hint text and decoration out of the picture. It is restored right
        // after rendering, since normal painting reads the same member.
        myIsPrinting = true;
        render(&painter, QRectF(scene.rect()), sceneRect(), Qt::KeepAspectRatio);
        myIsPrinting = wasPrinting;
    }
    QImage result((A.size() * f).toSize(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The window makes the area's coordinates fill the image, and the transform then places the
    // scene in them. What the scene does not cover stays transparent.
    painter.setWindow(A.toRect());
    painter.setTransform(sceneRectPlacement());
    painter.drawImage(sceneRect(), scene);
    return result;
}

} // namespace fun_040904
