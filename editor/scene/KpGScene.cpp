/*
 * Draws one page group of a product and answers questions about it: which page lies where, how the
 * decoration sits around the sheet, what a dragged item may snap to, and how the group looks as an
 * icon or image. For the decoration, the mask's opening is completed, mapped onto the sheet and
 * cached as one rectangle, which both painting and rendering use until it is reset. Painting goes
 * in layers: white sheet and decoration background, the items, then page numbers, decoration
 * foreground, frames and matching lines. The current page, the printing flag and preview mode
 * decide which layers appear. The scene owns its icon, its cached rectangle and the items waiting
 * for deletion, while rendered images pass to the caller.
 */
#include "KpGScene.h"

#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpDontShowAgainDialog.h"
#include "KpGIBase.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpMagnetIndex.h"
#include "KpPage.h"
#include "KpPageNumbering.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"
#include "KpResourceMask.h"
#include "KpTouchEvent.h"

#include "KpMessageBox.h"

#include <QtCore/QDebug>
#include <QtCore/QtMath>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace fun_040904 {

// The touch counter starts at 10, the value at which setInTouchMode stops counting up, so a new
// scene begins as if touch input had long ended.
KpGScene::KpGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup, const QRectF& sceneRect)
    : QGraphicsScene(sceneRect, &product),
      myCurrentPageID(0),
      myIsPrinting(false),
      myProduct(&product),
      myPageGroup(pageGroup),
      myIcon(nullptr),
      myPixmapQuality(0),
      myViewScale(1.0),
      myLayoutEditable(true),
      myDecorationRect(nullptr),
      myDragEnteredItem(nullptr),
      myTouchCounter(10)
{
    // Views update through the regions announced with changed(); a connection makes the
    // scene announce them instead of asking every view to repaint all.
    connect(this, &QGraphicsScene::changed, this, &KpGScene::dummySlot);
    // An update of the whole scene (an item taken out of it) announces the scene rectangle
    // only, but selection frames, drawn over the items, reach out of it where an item
    // overhangs the page group: the views then repaint all they show, so that no frame stays
    // behind or stays half drawn.
    connect(this, &QGraphicsScene::changed, this, [this](const QList<QRectF>& rects) {
        // Looks for a rectangle equal to the scene's, not for one that covers it. Partial updates,
        // such as those setMatchingLine announces, leave here and cost no full repaint.
        if (!rects.contains(this->sceneRect()))
            return;
        for (QGraphicsView* view : views())
            view->viewport()->update();
    });
}

KpGScene::~KpGScene()
{
    delete myIcon;
    delete myDecorationRect;
    // The set is copied and emptied before the items go, so code reached from an item's destructor
    // finds no half deleted entries in it. This runs before the base class destroys the items
    // still in the scene.
    const QSet<KpGIBase*> items = myItemsToDeleteLater;
    myItemsToDeleteLater.clear();
    qDeleteAll(items);
}

void KpGScene::dummySlot() {}

// --- pages -------------------------------------------------------------------------------

KpPage* KpGScene::page(int id)
{
    // The list of pages may hold null entries, so every loop over it has to test for them. If two
    // pages carried the same ID, the first would win.
    for (KpPage* p : qAsConst(myPages))
        if (p && p->ID() == id)
            return p;
    return nullptr;
}

const KpPage* KpGScene::page(int id) const
{
    // Casting const away is sound here because the other overload only reads.
    return const_cast<KpGScene*>(this)->page(id);
}

KpPage* KpGScene::pageAt(int index) const
{
    // An index out of range gives null, and so does a valid index whose entry is null, so callers
    // have to test the result in either case.
    if (index < 0 || index >= myPages.size())
        return nullptr;
    return myPages.at(index);
}

KpPage* KpGScene::pageAt(const QPointF& point) const
{
    // Where pages touch or overlap, the one earlier in the list gets the point.
    for (KpPage* p : myPages)
        if (p && p->contains(point))
            return p;
    return nullptr;
}

QList<KpPage*> KpGScene::pages(const QVector<int>& ids) const
{
    // The result follows the order of the scene's pages, not that of ids. IDs without a page are
    // skipped and repeated IDs add nothing.
    QList<KpPage*> result;
    for (KpPage* p : myPages)
        if (p && ids.contains(p->ID()))
            result.append(p);
    return result;
}

KpPage* KpGScene::currentPage()
{
    return page(myCurrentPageID);
}

const KpPage* KpGScene::currentPage() const
{
    return page(myCurrentPageID);
}

// Sorts the pages by role, then the items on each page from top left to bottom right, and joins
// the lists. An item reaching over two pages is found on both but listed once, at its place on the
// first.
QList<QGraphicsItem*> KpGScene::itemsInNaturalOrder()
{
    QList<KpPage*> sorted = myPages;
    // Null entries have to go before sorting, as the loop below dereferences each page without a
    // test.
    sorted.removeAll(nullptr);
    std::stable_sort(sorted.begin(), sorted.end(), KpPage::pageRoleLessThan);
    QList<QGraphicsItem*> result;
    for (const KpPage* p : qAsConst(sorted)) {
        QList<QGraphicsItem*> onPage = items(*p, Qt::IntersectsItemShape);
        std::stable_sort(onPage.begin(), onPage.end(), KpGIBase::topLeftToBottomRightLessThan);
        for (QGraphicsItem* item : qAsConst(onPage))
            if (!result.contains(item))
                result.append(item);
    }
    return result;
}

QRectF KpGScene::currentPrintRect()
{
    QList<KpPage*> list;
    if (KpPage* current = currentPage())
        list.append(current);
    else
        list = myPages;
    // The zero rectangle stands for "nothing collected yet". Uniting with it only starts at the
    // second page, and a group without pages returns it as it is.
    const QRectF nullRect(0, 0, 0, 0);
    QRectF result = nullRect;
    for (const KpPage* p : qAsConst(list)) {
        if (!p)
            continue;
        const QRectF outer = myProduct->printRect(p, this, true);
        result = result == nullRect ? outer : result.united(outer);
    }
    return result;
}

// --- decoration ----------------------------------------------------------------------------

KpResourceMask* KpGScene::decorationMask()
{
    return myProduct->decoration(myPageGroup);
}

// Completes a rectangle of which only one side was given, using the proportions of s. With r 100
// high, no width and s 300 x 200, the width becomes 100 * 300 / 200 = 150. If the product is
// transposed, s is first turned to 200 x 300 and the width is about 66.7.
QRectF KpGScene::decorationImgRect(QRectF r, QSizeF s, bool transposed, bool* bothGiven)
{
    if (bothGiven)
        *bothGiven = false;
    if (transposed)
        s.transpose();
    // A side of 0 means "not given". If both are 0, or the divisor in s is 0, r keeps its 0 and
    // decorationGeometry falls back to the scene rectangle.
    if (r.width() == 0) {
        if (s.height() != 0)
            r.setWidth(r.height() * s.width() / s.height());
    } else if (r.height() == 0) {
        if (s.width() != 0)
            r.setHeight(r.width() * s.height() / s.width());
    } else if (bothGiven) {
        *bothGiven = true;
    }
    return r;
}

// Finds where the whole picture of size F must lie so that its opening R falls exactly on S. With
// F 400 x 300, R at (100, 50) sized 200 x 100 and S at (0, 0) sized 20 x 10, the scale is 0.1 and
// the picture reaches from (-10, -5) to (30, 25).
QRectF KpGScene::decorationGeometry(const QRectF& S, QRectF R, QSizeF F, bool transposed,
                                    bool turnsWithOrientation, const QPointF& alignment,
                                    const QRectF& sceneRect, bool* widened)
{
    // Taken before F is transposed, because turning R needs the width of the unturned picture.
    const double W = F.width();
    if (transposed) {
        if (turnsWithOrientation) {
            F.transpose();
            // A quarter turn counterclockwise, matching the rotation in drawDecoration: a point
            // (x, y) goes to (y, W - x). With W = 400, the opening (100, 50, 200, 100) becomes
            // (50, 100, 100, 200).
            R = QRectF(R.y(), W - R.x() - R.width(), R.height(), R.width());
        } else {
            // The picture stays upright and only the opening swaps its sides, around the alignment
            // point given as fractions from left and top. With (0.5, 0.5), the opening (100, 50,
            // 200, 100) becomes (150, 0, 100, 200) and keeps its centre (200, 100).
            const double d = R.width() - R.height();
            R = QRectF(R.x() + d * alignment.x(), R.y() - d * alignment.y(), R.height(),
                       R.width());
        }
    }
    // An opening without width or height cannot be scaled from, so the decoration then takes the
    // scene rectangle. The test below also prevents a division by zero.
    QRectF D = sceneRect;
    if (R.width() != 0 && R.height() != 0) {
        // Both directions are scaled on their own: if S and R differ in proportions, the
        // decoration is stretched rather than leaving a gap.
        const double sx = S.width() / R.width();
        const double sy = S.height() / R.height();
        auto map = [&](const QPointF& p) {
            return QPointF(sx * p.x() + S.x() - R.x() * sx, sy * p.y() + S.y() - R.y() * sy);
        };
        D = QRectF(map(QPointF(0, 0)), map(QPointF(F.width(), F.height())));
    }
    if (widened)
        *widened = false;
    // The decoration must cover the scene rectangle. If it falls short, it is enlarged to the
    // union, and its opening then no longer matches S exactly.
    const QRectF united = D.united(sceneRect);
    if (united != D) {
        if (widened)
            *widened = true;
        D = united;
    }
    return D;
}

// The size of the sheet supplies the side the mask leaves out. Without a mask the result is an
// empty rectangle.
QRectF KpGScene::decorationRectInImgCoordinates()
{
    KpResourceMask* mask = decorationMask();
    if (!mask)
        return QRectF();
    bool both = false;
    const QRectF r = decorationImgRect(mask->originalImageRect(),
                                       originalImageRectInSceneCoordinates().size(),
                                       myProduct->isTransposed(), &both);
    if (both)
        qDebug().noquote() << "KpGScene::decorationRectInImgCoordinates --- WARNING In "
                           << mask->absoluteFilePath(QStringLiteral("mask_info.xml"))
                           << " the elemet \"original_image_rect\""
                           << " has defined width and height. This may distort the decoration."
                           << "(If you only define height or width, the other value will be "
                              "computed.)"
                           << "For products with varying size, the width is seen to be definded.";
    return r;
}

// Calculated on first use and then kept, even when there was no mask or picture and the scene
// rectangle served instead. Any change to the sheet, its orientation or the mask therefore has to
// be followed by resetDecorationRect.
QRectF KpGScene::decorationRect()
{
    if (myDecorationRect)
        return *myDecorationRect;
    KpResourceMask* mask = decorationMask();
    KpResourceImg* picture = nullptr;
    // Only the size of this picture is used here. The foreground is preferred, and the background
    // stands in where there is none.
    if (mask)
        picture = mask->foregroundTransparency() ? mask->foregroundTransparency()
                                                 : mask->backgroundImg();
    QRectF D = sceneRect();
    if (mask && picture) {
        bool widened = false;
        D = decorationGeometry(decorationPageRect(),
                               decorationRectInImgCoordinates(), picture->sizeOriginal(),
                               myProduct->isTransposed(), mask->tursWithOrientation(),
                               KpGIBase::selectState2Point(int(mask->alignment())), sceneRect(),
                               &widened);
        if (widened)
            qDebug("KpGScene::decorationRect WARNING Configured Decoration Rect does not cover "
                   "Scene Rect. We now enshure that it does anyway.");
    }
    myDecorationRect = new QRectF(D);
    return *myDecorationRect;
}

void KpGScene::resetDecorationRect()
{
    delete myDecorationRect;
    myDecorationRect = nullptr;
}

// Gives the size from which a missing side of the mask's opening is worked out. decorationPageRect
// gives the area the opening is laid on. Both are the sheet here, but a subclass may answer them
// differently, as KpFunGScene overrides both.
QRectF KpGScene::originalImageRectInSceneCoordinates()
{
    return sceneRect();
}

QRectF KpGScene::decorationPageRect()
{
    return originalImageRectInSceneCoordinates();
}

// Printing rules the decoration out before anything else is asked, and preview mode always shows
// it. Otherwise both the group's layout type and the product's cover type must match, so a missing
// cover type, read as 0, means no decoration.
bool KpGScene::paintsDecoration()
{
    if (myIsPrinting)
        return false;
    if (myProduct->isInPreviewMode())
        return true;
    return myPageGroup && myPageGroup->layoutType() == 1
           && myProduct->getProperties().value(QStringLiteral("covertype")).toInt() == 4;
}

void KpGScene::drawDecorationBackground(QPainter* painter, const QRectF& rect)
{
    KpResourceMask* mask = decorationMask();
    if (!mask || !mask->backgroundImg())
        return;
    drawDecoration(painter, rect, mask->backgroundImg()->loadOriginal(false));
    // The background picture also covers the sheet, so the white that drawBackground laid down has
    // to be painted again on top of it.
    painter->fillRect(sceneRect(), QColor(255, 255, 255, 255));
}

void KpGScene::drawDecorationForeground(QPainter* painter, const QRectF& rect)
{
    if (KpResourceMask* mask = decorationMask())
        drawDecoration(painter, rect, mask->loadOriginalForeground());
}

// Background and foreground each keep their own reduced copy, so painting one does not displace
// the other's. The pixmap's cache key tells which of the two is being drawn.
void KpGScene::drawDecoration(QPainter* painter, const QRectF& rect, const QPixmap& pixmap)
{
    Q_UNUSED(rect);
    painter->save();
    QRectF D = decorationRect();
    KpResourceMask* mask = decorationMask();
    // The painter is turned, not the pixmap, so the target has to be expressed in turned
    // coordinates. A target of (0, 0, 300, 400) becomes (-400, 0, 400, 300), which has the
    // proportions of the unturned picture.
    if (myProduct->isTransposed() && (!mask || mask->tursWithOrientation())) {
        QTransform rotation;
        rotation.rotate(-90);
        painter->setTransform(rotation, true);
        const QTransform inverse = rotation.inverted();
        // After the turn, the bottom left and top right corners are the new top left and bottom
        // right. Any other pair would give a rectangle with a negative side.
        D = QRectF(inverse.map(QPointF(D.left(), D.top() + D.height())),
                   inverse.map(QPointF(D.left() + D.width(), D.top())));
    }
    // Smaller than its pixels (a page on the screen, a preview) the decoration is averaged, as
    // the photos on the page are; the reduced copy is kept until the picture or its size changes.
    const bool background = mask && mask->backgroundImg()
                            && mask->backgroundImg()->loadOriginal(false).cacheKey() == pixmap.cacheKey();
    (background ? myAveragedDecorationBackground : myAveragedDecorationForeground)
        .draw(painter, D, pixmap);
    painter->restore();
}

// --- gutter band and background -------------------------------------------------------------

QRectF KpGScene::bendMeanRect()
{
    if (myPageGroup && myPageGroup->layoutType() == 1)
        return QRectF();
    // The property is divided by 10 to get the width in scene units. A value of 5 gives a band 0.5
    // wide, on a sheet from 0 to 40 lying between 19.75 and 20.25. A missing property reads as 0
    // and gives no band.
    const double b = myProduct->getProperties().value(QStringLiteral("bendmeancm")).toDouble()
                     / 10.0;
    if (b == 0)
        return QRectF();
    const QRectF s = sceneRect();
    return QRectF(s.left() + s.width() / 2 - b / 2, s.top(), b, s.height());
}

void KpGScene::drawBendMean(QPainter* painter, const QRectF& rect)
{
    Q_UNUSED(rect);
    const QRectF band = bendMeanRect();
    if (band.isNull())
        return;
    // The gradient runs from left to right only, so the shading is the same over the full height
    // of the band.
    QLinearGradient gradient(band.topLeft(), band.topRight());
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(0.5, QColor(0, 0, 0, 255));
    gradient.setColorAt(1, QColor(0, 0, 0, 0));
    painter->fillRect(band, QBrush(gradient));
}

void KpGScene::fillFrame(QPainter* painter, const QBrush& brush, const QRectF& O, const QRectF& I)
{
    QPolygonF polygon;
    polygon << QPointF(O.left(), I.top()) << QPointF(O.left(), O.top())
            << QPointF(O.right(), O.top()) << QPointF(O.right(), O.bottom())
            << QPointF(O.left(), O.bottom()) << QPointF(O.left(), I.top())
            << QPointF(I.left(), I.top()) << QPointF(I.right(), I.top())
            << QPointF(I.right(), I.bottom()) << QPointF(I.left(), I.bottom())
            << QPointF(I.left(), I.top());
    QPainterPath path;
    path.addPolygon(polygon);
    painter->fillPath(path, brush);
}

void KpGScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    if (!myIsPrinting) {
        // Only the exposed part: a moved item repaints its two rectangles, not the page.
        const QRectF exposed = rect.intersected(sceneRect());
        if (!exposed.isEmpty())
            painter->fillRect(exposed, QColor(255, 255, 255, 255));
    }
    // Must follow the white fill, because the decoration background is painted over it and
    // restores the sheet itself.
    if (paintsDecoration())
        drawDecorationBackground(painter, rect);
}

void KpGScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    // Read once, at the first paint in the process; a later change of the configured colour has no
    // effect on these static values.
    static QColor bleedColor = KpPluginConfig::instance()->selectionRectColor(
        QStringLiteral("bleed_margin"), QColor(0, 0, 0, 100));
    static const QBrush bleedBrush(bleedColor);

    QGraphicsScene::drawForeground(painter, rect);
    // A document without page numbering paints no numbers, but still its frames, selection
    // and matching lines.
    if (KpPageNumbering* numbering = myProduct->pageNumbering()) {
        painter->save();
        numbering->drawPageNumbers(*this, painter, rect);
        painter->restore();
    }
    // While a single page is current or the group is printed, only the page numbers are drawn
    // here. Decoration, outlines, selection frames and matching lines are all left out.
    if (myCurrentPageID != 0 || myIsPrinting)
        return;
    if (paintsDecoration())
        drawDecorationForeground(painter, rect);

    painter->save();
    if (!myProduct->isInPreviewMode()) {
        painter->setPen(QColor(100, 100, 100, 255));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(sceneRect());
        painter->setPen(QColor(0, 0, 0, 255));
        for (const KpPage* p : qAsConst(myPages)) {
            if (!p)
                continue;
            // Shades the part of the page outside its inner print rectangle. At pixmap quality 3
            // the shading is left out, but the page outline stays.
            if (myPixmapQuality != 3)
                fillFrame(painter, bleedBrush, *p, myProduct->printRect(p, this, false));
            painter->drawRect(*p);
        }
        drawBendMean(painter, rect);
    }

    // Selection frames: only the selected items and the drop target draw anything, so the
    // cost of a repaint does not grow with the number of items on the page group.
    painter->setPen(QColor(0, 0, 0, 255));
    // The drop target comes last, so its frame lies over the others. It is added only if it is not
    // selected too, or its frame would be painted twice.
    QList<QGraphicsItem*> framed = selectedInStackingOrder();
    if (myDragEnteredItem && myDragEnteredItem->toGI()
        && !framed.contains(myDragEnteredItem->toGI()))
        framed.append(myDragEnteredItem->toGI());
    const QTransform t0 = painter->transform();
    for (QGraphicsItem* gi : qAsConst(framed)) {
        KpGIBase* item = KpGIBase::toKpGIBase(gi, true);
        if (!item)
            continue;
        QList<QGraphicsItem*> chain;
        for (QGraphicsItem* a = gi; a; a = a->parentItem())
            chain.prepend(a);
        // Starts from the painter's own transform, as setTransform below replaces everything,
        // including the view's zoom and scrolling.
        QTransform t = t0;
        for (QGraphicsItem* a : qAsConst(chain)) {
            // Walks from the outermost ancestor down to the item, adding position and then
            // transform. Only pos() and transform() count, so items have to be turned or scaled
            // through transform(), not through setRotation or setScale.
            t = QTransform::fromTranslate(a->pos().x(), a->pos().y()) * t;
            t = a->transform() * t;
        }
        painter->setTransform(t);
        item->setViewScale(handleScaleOf(gi));
        item->drawSelectionRect(painter, nullptr, nullptr);
        painter->setTransform(t0);
    }

    for (const QLineF* line : {&myXMatchingLine, &myYMatchingLine}) {
        if (line->isNull())
            continue;
        QLinearGradient gradient(line->p1(), line->p2());
        // Alternates white and black 30 times along the line, so it shows on light and dark
        // pictures alike. White sits at 0, black at 1/60, white again at 1/30. The number of
        // dashes is fixed, so a longer line has longer dashes.
        for (int i = 0; i < 30; ++i) {
            gradient.setColorAt(i / 30.0, Qt::white);
            gradient.setColorAt((i + 0.5) / 30.0, Qt::black);
        }
        gradient.setColorAt(1.0, Qt::white);
        QPen pen(QBrush(gradient), painter->pen().widthF(), Qt::SolidLine, Qt::SquareCap,
                 Qt::BevelJoin);
        painter->setPen(pen);
        painter->drawLine(*line);
    }
    painter->restore();
}

// --- magnets and matching lines -----------------------------------------------------------

QMultiMap<KpGScene::MagnetRole, QRectF> KpGScene::magnetRects(const KpGIBase* item) const
{
    // During a drag the kept rectangles answer. The test for null matters, since without it a call
    // with no item would match the empty myMagnetItem and get the cleared map.
    if (item && item == myMagnetItem)
        return myKeptMagnetRects;
    QMultiMap<MagnetRole, QRectF> result;
    if (myPageGroup) {
        const QList<QGraphicsItem*> children = myPageGroup->childItems();
        for (QGraphicsItem* child : children) {
            const KpGIBase* other = KpGIBase::toKpGIBase(child, true);
            // The item itself is left out, or it would be held at its own old place. Backgrounds
            // do not attract either.
            if (!other || other == item || other->isBackground())
                continue;
            result.insert(ItemMagnet, other->magnetRect());
        }
    }
    for (const KpPage* p : myPages) {
        if (!p)
            continue;
        const QRectF r = myProduct->printRect(p, this, false);
        // Drawn in by 0.01 on every side, so the edges offered lie just inside the print
        // rectangle: one from 0 to 10 attracts at 0.01 and 9.99.
        result.insert(PageMagnet, QRectF(r.x() + 0.01, r.y() + 0.01, r.width() - 0.02,
                                         r.height() - 0.02));
    }
    return result;
}

void KpGScene::keepMagnetRects(const KpGIBase* item)
{
    // Cleared first, or magnetRects would return the old kept rectangles when the same item is
    // kept again. The item is set last, once the rectangles and the index belong together. Other
    // items and pages should stay in place until forgetMagnetRects.
    myMagnetItem = nullptr;
    myKeptMagnetRects = magnetRects(item);
    myKeptMagnetIndex = std::make_shared<const KpMagnetIndex>(myKeptMagnetRects);
    myMagnetItem = item;
}

void KpGScene::forgetMagnetRects()
{
    myMagnetItem = nullptr;
    myKeptMagnetRects.clear();
    myKeptMagnetIndex.reset();
}

// The shared pointer keeps an index alive for its user even if forgetMagnetRects runs meanwhile.
// For an item that is not kept, each call collects the rectangles and builds a new index, which is
// costly at every step of a drag.
std::shared_ptr<const KpMagnetIndex> KpGScene::magnetIndex(const KpGIBase* item) const
{
    if (item && item == myMagnetItem && myKeptMagnetIndex)
        return myKeptMagnetIndex;
    return std::make_shared<const KpMagnetIndex>(magnetRects(item));
}

void KpGScene::calculatePrintRectsForMagnets(QRectF& inner, QRectF& outer, QRectF& middle) const
{
    // The first page sets the rectangles instead of being united with them, so whatever the caller
    // passed in does not matter.
    bool first = true;
    for (const KpPage* p : myPages) {
        if (!p)
            continue;
        const QRectF in = myProduct->printRect(p, this, false);
        const QRectF out = myProduct->printRect(p, this, true);
        inner = first ? in : inner.united(in);
        outer = first ? out : outer.united(out);
        first = false;
    }
    // Without pages, all three arguments keep the values the caller gave them.
    if (first)
        return;
    // Averaging position and size puts each edge halfway between the two. With inner from 1 to 9
    // and outer from 0 to 10, middle runs from 0.5 to 9.5.
    middle = QRectF((inner.left() + outer.left()) / 2, (inner.top() + outer.top()) / 2,
                    (inner.width() + outer.width()) / 2, (inner.height() + outer.height()) / 2);
}

void KpGScene::setMatchingLine(QLineF& member, const QLineF& line)
{
    if (member == line)
        return;
    const QLineF old = member;
    member = line;
    // Grown by the width of the line's pen: a vertical or horizontal line spans no area.
    const double w = 1.0;
    // The line belongs to the foreground and no item stands for it, so both its old and its new
    // place are announced by hand. Without the old one, the former line would stay on the screen.
    emit changed({QRectF(old.p1(), old.p2()).normalized().adjusted(-w, -w, w, w),
                  QRectF(line.p1(), line.p2()).normalized().adjusted(-w, -w, w, w)});
}

void KpGScene::setXMatchingLine(const QLineF& line)
{
    setMatchingLine(myXMatchingLine, line);
}

void KpGScene::setXMatchingLine(double x, const QRectF& a, const QRectF& b)
{
    // The line reaches over both rectangles: with one from 2 to 5 and the other from 10 to 14, it
    // runs from 2 to 14.
    setXMatchingLine(
        QLineF(x, qMin(a.top(), b.top()), x, qMax(a.top() + a.height(), b.top() + b.height())));
}

void KpGScene::setYMatchingLine(const QLineF& line)
{
    setMatchingLine(myYMatchingLine, line);
}

void KpGScene::setYMatchingLine(double y, const QRectF& a, const QRectF& b)
{
    setYMatchingLine(
        QLineF(qMin(a.left(), b.left()), y, qMax(a.left() + a.width(), b.left() + b.width()), y));
}

// --- icon and images -----------------------------------------------------------------------

void KpGScene::contentsChanged()
{
    // The icon goes first, so that anyone who asks for it when the product passes on the change
    // gets a new one.
    invalidateIcon();
    myProduct->contentsChanged(myPageGroup);
}

void KpGScene::invalidateIcon()
{
    delete myIcon;
    myIcon = nullptr;
}

// The scene keeps ownership of the icon. The pointer is valid only until invalidateIcon or
// renderAsIcon runs again, so callers should copy the icon rather than store the pointer.
QIcon* KpGScene::asIcon()
{
    if (!myIcon)
        return renderAsIcon();
    return myIcon;
}

QIcon* KpGScene::renderAsIcon()
{
    // Selection frames are part of the foreground and would show in the picture, so the selection
    // is lifted and restored at the end. Listeners to selectionChanged notice both.
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected)
        item->setSelected(false);

    static const QSize thumbSize = KpPluginConfig::instance()->thumbSize();
    static const bool fast = KpPluginConfig::instance()->fastThumbs();

    const QRectF source = paintsDecoration() ? decorationRect() : sceneRect();
    // Fits the source into the thumbnail box: 300 x 200 into 100 x 100 gives 100 x 66. Unless fast
    // thumbnails are set, it is rendered at 200 x 132 and smoothed down.
    const QSize size = source.size().toSize().scaled(thumbSize, Qt::KeepAspectRatio);
    const QSize renderSize = fast ? size : QSize(size.width() * 2, size.height() * 2);

    QImage image(renderSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image.isNull()) {
        QPainter painter(&image);
        render(&painter, QRectF(image.rect()), source, Qt::KeepAspectRatio);
    }

    delete myIcon;
    const QPixmap pixmap = QPixmap::fromImage(image);
    myIcon = new QIcon(fast ? pixmap
                            : pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    for (QGraphicsItem* item : selected)
        item->setSelected(true);
    return myIcon;
}

QImage* KpGScene::asImage(const QSize& size, Qt::AspectRatioMode mode, bool optimizeQuality,
                          bool withDecoration)
{
    // A size of 0 x 0 returns null, whereas renderAsImage answers -1 x -1 with an empty image. Any
    // image returned belongs to the caller.
    if (size == QSize(0, 0))
        return nullptr;
    return renderAsImage(size, mode, optimizeQuality, withDecoration);
}

QImage* KpGScene::renderAsImage(const QSize& size, Qt::AspectRatioMode mode, bool optimizeQuality,
                                bool withDecoration)
{
    if (size == QSize(-1, -1)) {
        qWarning() << "KpGScene::renderAsImage WARNING: Empty size. Returning empty image.";
        return new QImage();
    }
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* item : selected)
        item->setSelected(false);

    const QRectF source = withDecoration ? decorationRect() : sceneRect();
    const QSize target = source.size().toSize().scaled(size, mode);
    // Rendered 2.25 times larger in each direction and reduced afterwards. A target of 800 x 533
    // is painted at 1800 x 1199.
    QImage image(qRound(target.width() * 2.25), qRound(target.height() * 2.25),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image.isNull()) {
        QPainter painter(&image);
        // Has to come before render, which paints with whatever quality is loaded. Dividing the
        // threshold by 2.25 cancels the enlargement, so the final size decides which pictures need
        // their originals.
        if (optimizeQuality)
            optimizeQualityForRendering(
                KpPluginConfig::instance()->previewResolutionThreshold() / 2.25, &painter,
                QRectF(image.rect()), source, Qt::KeepAspectRatio);
        render(&painter, QRectF(image.rect()), source, mode);
    }
    QImage* result =
        new QImage(image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    for (QGraphicsItem* item : selected)
        item->setSelected(true);
    return result;
}

// Compares areas: a is the scale from scene to image, det that of the picture in its box, and f, a
// linear factor, is squared. With a = 4 and det = 0.25 the product is 1, so f = 2 asks for the
// original (1 > 0.25) and f = 0.5 does not (1 < 4).
bool KpGScene::needsOriginalForRendering(double a, double det, double f)
{
    // A mirrored picture has a negative determinant: its area scale is |det|.
    return a * std::abs(det) > 1.0 / (f * f);
}

void KpGScene::optimizeQualityForRendering(double factor, QPainter* painter,
                                           const QRectF& target, const QRectF& source,
                                           Qt::AspectRatioMode mode)
{
    Q_UNUSED(painter);
    Q_UNUSED(mode);
    // An empty source or a factor of 0 would lead to a division by zero below.
    if (!myPageGroup || source.isEmpty() || factor == 0)
        return;
    const double a = (target.width() * target.height()) / (source.width() * source.height());
    const double s = std::sqrt(a);
    for (QGraphicsItem* child : myPageGroup->childItems()) {
        if (child->type() != KpGIImg::Type)
            continue;
        auto* box = dynamic_cast<KpGIImg*>(child);
        if (!box)
            continue;
        if (box->mask()) {
            // Looks for the smallest height and width among the box's pixmaps, as the smallest is
            // the first to look coarse. 0 means that none has been found yet.
            double minH = 0.0, minW = 0.0;
            for (const QPixmap* pixmap : {&box->transparencyPixmap(), &box->foregroundPixmap(),
                                          &box->backgroundPixmap()}) {
                if (pixmap->isNull())
                    continue;
                minH = minH > 0 ? qMin(minH, double(pixmap->height())) : pixmap->height();
                minW = minW > 0 ? qMin(minW, double(pixmap->width())) : pixmap->width();
            }
            // Image pixels per pixmap pixel. With s = 10, a box 30 high and a pixmap 200 high,
            // this is 300 / 200 = 1.5, which at factor 2 exceeds 0.5 and calls for the original.
            const double hq = minH > 0 ? s * box->rect().height() / minH : 0.0;
            const double wq = minW > 0 ? s * box->rect().width() / minW : 0.0;
            if (hq > 1.0 / factor || wq > 1.0 / factor) {
                box->setQuality(KpGIImgContent::QualityOriginal);
                continue;
            }
        }
        if (KpGIImgContent* content = box->imgContent()) {
            const QTransform t = content->transform();
            if (needsOriginalForRendering(a, t.m11() * t.m22() - t.m12() * t.m21(), factor))
                content->setQuality(KpGIImgContent::QualityOriginal, false);
        }
    }
}

void KpGScene::setPixmapQuality(Quality quality)
{
    myPixmapQuality = quality;
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() != KpGIImg::Type)
            continue;
        // The value is cast from one enumeration to the other, so the numbers of both have to stay
        // in step.
        if (auto* box = dynamic_cast<KpGIImg*>(item))
            box->setQuality(KpGIImgContent::Quality(quality));
    }
}

bool KpGScene::hasServerBasedImages() const
{
    // Goes through all items, not just the page group's children, because the picture contents are
    // items of their own. One resource without its original is enough.
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* item : all) {
        if (item->type() != KpGIImgContent::Type)
            continue;
        auto* content = dynamic_cast<KpGIImgContent*>(item);
        KpResourceImg* resource = content ? content->resourceImg() : nullptr;
        if (resource && !resource->hasOriginal(false))
            return true;
    }
    return false;
}

// --- items ---------------------------------------------------------------------------------

double KpGScene::handleScaleOf(const QGraphicsItem* item) const
{
    const QTransform m = item->sceneTransform();
    // The root of the area scale gives one factor even for uneven scaling: 2 across and 0.5 down
    // count as 1. Rotation changes nothing and mirroring cannot make it negative. An item scaled
    // by 3 in a view at 0.5 gets 1.5.
    return std::sqrt(std::abs(m.m11() * m.m22() - m.m12() * m.m21())) * myViewScale;
}

namespace {

// Whether a is stacked below b: compared at the first ancestors in which they differ (the
// children of an item are kept in stacking order).
bool stacksBelow(const QGraphicsItem* a, const QGraphicsItem* b)
{
    QList<const QGraphicsItem*> chainA, chainB;
    for (const QGraphicsItem* up = a; up; up = up->parentItem())
        chainA.prepend(up);
    for (const QGraphicsItem* up = b; up; up = up->parentItem())
        chainB.prepend(up);
    int i = 0;
    while (i < chainA.size() && i < chainB.size() && chainA[i] == chainB[i])
        ++i;
    // Also reached when a and b are the same item. The result is then false, as the sort requires
    // of its comparison.
    if (i == chainA.size()) // a holds b
        return i < chainB.size() && !(chainB[i]->flags() & QGraphicsItem::ItemStacksBehindParent);
    if (i == chainB.size()) // b holds a
        return chainA[i]->flags() & QGraphicsItem::ItemStacksBehindParent;
    // The two share no ancestor, so only their z values count. Equal ones are treated as
    // equivalent, and the stable sort leaves them in the order they came.
    if (i == 0)
        return chainA[0]->zValue() < chainB[0]->zValue();
    const QList<QGraphicsItem*> siblings = chainA[i - 1]->childItems();
    return siblings.indexOf(const_cast<QGraphicsItem*>(chainA[i]))
           < siblings.indexOf(const_cast<QGraphicsItem*>(chainB[i]));
}

} // namespace

QList<QGraphicsItem*> KpGScene::selectedInStackingOrder() const
{
    QList<QGraphicsItem*> selected = selectedItems();
    std::stable_sort(selected.begin(), selected.end(), stacksBelow);
    return selected;
}

void KpGScene::setViewScale(double scale)
{
    // Stored before the loop, because handleScaleOf multiplies by it.
    myViewScale = scale;
    // A zoom changes the handles' size in the scene: the selected items learn it now, not at
    // the next paint, so that a press in between finds them where they are drawn.
    const QList<QGraphicsItem*> selected = selectedItems();
    for (QGraphicsItem* gi : selected)
        if (KpGIBase* item = KpGIBase::toKpGIBase(gi, true))
            item->setViewScale(handleScaleOf(gi));
}

void KpGScene::setMoveMode(bool on)
{
    // Every step of a drag asks again: only a change walks the items.
    if (on == myMoveMode)
        return;
    myMoveMode = on;
    const QList<QGraphicsItem*> all = items();
    for (QGraphicsItem* gi : all)
        if (KpGIBase* item = KpGIBase::toKpGIBase(gi, true))
            item->setMoveMode(on);
}

void KpGScene::setLayoutEditable(bool editable)
{
    if (editable == myLayoutEditable)
        return;
    // The flag still holds its old value here, so this clears the selection only when editing is
    // being switched off. Whoever listens to the selection still sees an editable layout.
    if (myLayoutEditable)
        clearSelection();
    myLayoutEditable = editable;
}

// Decides whether an item may stay where it is. Inside the allowed area it may. In touch mode it
// may too, and a signal reports it instead of a dialog. Only otherwise is the user asked, and
// false means that the move is to be undone.
bool KpGScene::checkLocation(KpGIBase* item, const QString& text)
{
    if (!item || item->isInsideSaveArea())
        return true;
    if (isInTouchMode()) {
        emit touchLocationAlert(item);
        return true;
    }
    // Nobody can answer in server mode: the item goes back.
    if (KpPLUGIN::KpMessageBox::inDeamonMode())
        return false;
    std::unique_ptr<KpDontShowAgainDialog> box(
        KpProductPluginFactory::instance()->createBoundaryAlertBox(text));
    const bool accepted = KpDialogs::exec(box.get()) == QDialog::Accepted;
    // The box is read even if the user declined, so the wish to see no more alerts counts with
    // either answer. The dialog must therefore live on after exec.
    if (box->myCheckBox->isChecked() && myProduct)
        myProduct->setBoundaryAlertsOff(true);
    return accepted;
}

namespace {

// The area of a path (its fill polygons); slivers left by rounding count as nothing.
double areaOf(const QPainterPath& path)
{
    double area = 0.0;
    const QList<QPolygonF> polygons = path.toFillPolygons();
    for (const QPolygonF& polygon : polygons) {
        // Sums the cross products along the outline: a 2 x 2 square gives 8, so its area is 4. The
        // modulo closes the outline, and the absolute value makes its direction irrelevant.
        double twice = 0.0;
        for (int i = 0; i < polygon.size(); ++i) {
            const QPointF& a = polygon.at(i);
            const QPointF& b = polygon.at((i + 1) % polygon.size());
            twice += a.x() * b.y() - b.x() * a.y();
        }
        area += std::abs(twice) / 2.0;
    }
    return area;
}

} // namespace

bool KpGScene::reachesFurtherOut(KpGIBase* item, const QPainterPath& outsideBefore)
{
    if (!item)
        return false;
    const QPainterPath outside = item->partOutsideSaveArea();
    if (outside.isEmpty())
        return false;
    // A change that keeps the item where it reached out (a colour, a shorter text) was
    // answered when it got there.
    return outsideBefore.isEmpty() || areaOf(outside.subtracted(outsideBefore)) >= 1e-3;
}

bool KpGScene::checkChangedLocation(KpGIBase* item, const QPainterPath& outsideBefore)
{
    if (!reachesFurtherOut(item, outsideBefore))
        return true;
    return checkLocation(item, QString());
}

void KpGScene::deleteItemLater(KpGIBase* item) const
{
    if (!item)
        return;
    // The item is prepared now but freed only in the scene's destructor, so pointers still held by
    // running code stay valid. As the items form a set, one handed in twice is still deleted once.
    item->prepareDelete();
    myItemsToDeleteLater.insert(item);
}

bool KpGScene::reactOnRightClick(KpGIBase* item, QGraphicsSceneMouseEvent* event)
{
    // The event belongs to Qt and lives only during this call, so receivers have to be connected
    // directly, not queued.
    emit itemRightClicked(item, event);
    return true;
}

// --- touch and events ----------------------------------------------------------------------

void KpGScene::setInTouchMode(bool on)
{
    // Switching off does not take effect at once: each call adds one, and it takes ten of them
    // after the last touch to get from 0 back to 10.
    if (on)
        myTouchCounter = 0;
    else if (myTouchCounter <= 9)
        ++myTouchCounter;
}

void KpGScene::setLastTouchEvent(KpTouchEventGScene*) {}

int KpGScene::countCurrentTouches() const
{
    return 0;
}

void KpGScene::touchEvent(KpTouchEventGScene*) {}

bool KpGScene::event(QEvent* event)
{
    // The cast relies on the event number alone, so no other custom event sent to this scene may
    // use QEvent::User + 1. Touch events end here and do not reach QGraphicsScene.
    if (event && event->type() == QEvent::Type(QEvent::User + 1)) {
        touchEvent(static_cast<KpTouchEventGScene*>(event));
        return true;
    }
    return QGraphicsScene::event(event);
}

} // namespace fun_040904
