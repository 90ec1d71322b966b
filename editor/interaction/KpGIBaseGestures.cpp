// The direct manipulation of every layout item: selection frame and handles, the mouse
// gestures (move with magnets, resize, rotate), quarter turns, arrow keys and the drop-target
// frame. Every finished gesture becomes one KpComMove on the document's undo stack; a place
// outside the printed area is confirmed by the user or taken back.

#include "KpGIBase.h"

#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpCursor.h"
#include "KpGIImg.h"
#include "KpPage.h"
#include "KpGScene.h"
#include "KpMagnetIndex.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpSound.h"

#include <QtCore/QDebug>
#include <QtCore/QtMath>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace fun_040904 {

namespace {

const int allCorners[] = {KpGIBase::topLeft, KpGIBase::topRight, KpGIBase::bottomLeft,
                            KpGIBase::bottomRight};

// Colours and handle pictures of the selection, made once per run.
struct SelectionLook
{
    QColor frame, resizeFill, resizeBorder, rotateFill, rotateBorder, dropBorder;
    QPixmap rotate;
    QPixmap corner[4]; // top left, top right, bottom right, bottom left
};

const SelectionLook& look()
{
    // The configuration and the icons are read when a selection is first drawn; a later change to
    // them does not show until the next start.
    static const SelectionLook result = [] {
        SelectionLook l;
        KpPluginConfig* config = KpPluginConfig::instance();
        l.frame = config->selectionRectColor(QStringLiteral("rect_border"), QColor(0, 255, 0));
        l.resizeFill = config->selectionRectColor(QStringLiteral("resize_fill"), QColor(255, 0, 0));
        l.resizeBorder =
            config->selectionRectColor(QStringLiteral("resize_border"), QColor(0, 0, 0, 0));
        l.rotateFill = config->selectionRectColor(QStringLiteral("rotate_fill"), QColor(0, 0, 255));
        l.rotateBorder =
            config->selectionRectColor(QStringLiteral("rotate_border"), QColor(0, 0, 0, 0));
        l.dropBorder = config->selectionRectColor(QStringLiteral("drop_border"), QColor(255, 0, 0));
        // Without a host or an icon the pixmaps stay null, and paintCornerRect draws a filled
        // circle in their place.
        if (KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface()) {
            if (QPixmap* rotate = host->loadIcon(QStringLiteral("rotate_item")))
                l.rotate = *rotate;
            if (QPixmap* corner = host->loadIcon(QStringLiteral("resize_item_corner"))) {
                // One picture serves all four corners: each step adds a quarter turn clockwise, so
                // index 2 (bottom right) gets the top-left picture turned by 180 degrees.
                for (int i = 0; i < 4; ++i)
                    l.corner[i] = corner->transformed(QTransform().rotate(90.0 * i));
            }
        }
        return l;
    }();
    return result;
}

// Gives the index into SelectionLook::corner, which runs clockwise from the top left. allCorners
// has another order, so its index does not fit here. bottomLeft falls to the default, 3.
int cornerPicture(int state)
{
    switch (state) {
    case KpGIBase::topLeft:
        return 0;
    case KpGIBase::topRight:
        return 1;
    case KpGIBase::bottomRight:
        return 2;
    default:
        return 3;
    }
}

// Draws one handle. m is the width by which cornerRect enlarged the square on each side for touch:
// a marker of 10 has a hit square of 30, and the adjustment here brings it back to 10. In debug
// mode the handle fills the whole hit square, which makes that square visible.
void paintCornerRect(QPainter* painter, QRectF square, const QPixmap& picture,
                     const QBrush& brush, const QPen& pen, bool touchMode, double m)
{
    // In touch mode the hit square is larger than the drawn handle.
    if (touchMode && !KpPluginConfig::instance()->debug())
        square.adjust(m, m, -m, -m);
    if (picture.isNull()) {
        painter->setBrush(brush);
        painter->setPen(pen);
        painter->drawEllipse(square);
    } else {
        painter->drawPixmap(square, picture, QRectF(picture.rect()));
    }
}

} // namespace

// ---- handles ------------------------------------------------------------------------------

QRectF KpGIBase::cornerRect(int state) const
{
    // selectState2Point gives the handle's place as fractions of the frame. A corner square lies
    // outside the frame and touches it: with r from 0 to 100 and m = 10, fraction 0 gives -10 to
    // 0, 0.5 gives 45 to 55 and 1 gives 100 to 110.
    const QRectF r = selectionRect();
    const QPointF p = selectState2Point(state);
    const double m = widthMarker();
    QRectF square(r.x() - m + p.x() * (r.width() + m), r.y() - m + p.y() * (r.height() + m), m,
                  m);
    if (isInTouchMode())
        square.adjust(-m, -m, m, m);
    return square;
}

// Collects the hit squares of the handles the item offers at present; an unselected item offers
// none, so its path is empty.
QPainterPath KpGIBase::cornerRectPath() const
{
    QPainterPath path;
    if (!toGI()->isSelected())
        return path;
    if (canRotate())
        path.addRect(cornerRect(rotateState));
    if (canResize()) {
        for (int state : allCorners)
            if (myCornerStates.contains(state))
                path.addRect(cornerRect(state));
    }
    return path;
}

// Names the handle under a point in item coordinates, or moveState if there is none. The rotate
// handle wins over a corner, and where corner squares overlap on a small item the last one in
// allCorners wins, because the loop runs on after a hit.
int KpGIBase::handleAt(const QPointF& position) const
{
    if (canRotate() && cornerRect(rotateState).contains(position))
        return rotateState;
    if (!canResize())
        return moveState;
    int state = moveState;
    for (int corner : allCorners)
        if (myCornerStates.contains(corner) && cornerRect(corner).contains(position))
            state = corner;
    return state;
}

// The bounds change is announced before the new scale is stored, because a graphics scene has to
// learn of it while the old bounds still hold.
void KpGIBase::setViewScale(double scale)
{
    if (scale == myViewScale)
        return;
    prepareBoundsChangeGI();
    myViewScale = scale;
}

// The corner handles lie outside the selection rectangle, where the item's own shape may not
// reach. For a selected item their squares count as part of it, or a press on a handle could miss
// the item.
bool KpGIBase::containsGI(const QPointF& point) const
{
    const QGraphicsItem* gi = toGI();
    if (gi->shape().contains(point))
        return true;
    if (!gi->isSelected())
        return false;
    if (canRotate() && cornerRect(rotateState).contains(point))
        return true;
    if (canResize()) {
        for (int state : allCorners)
            if (myCornerStates.contains(state) && cornerRect(state).contains(point))
                return true;
    }
    return false;
}

// ---- drawing ------------------------------------------------------------------------------

void KpGIBase::drawSelectionRect(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QGraphicsItem* gi = toGI();
    const KpGScene* scene = kpgscene();
    const bool dropTarget = scene && scene->dragEnteredItem() == this;
    if (!painter || !gi || !(gi->isSelected() || dropTarget))
        return;
    const SelectionLook& l = look();
    const double m = widthMarker();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A cosmetic pen keeps its width on the screen at every zoom.
    QPen framePen(l.frame);
    framePen.setCosmetic(true);
    painter->setPen(framePen);
    painter->setBrush(Qt::NoBrush);

    if (dropTarget) {
        const QRectF drag = const_cast<KpGIBase*>(this)->dragRect();
        if (!drag.isNull()) {
            QPainterPath band;
            // Two nested rectangles with the odd-even rule leave a ring: with m = 8, a band 2 wide
            // along the inner edge of the drop area is filled.
            band.addRect(drag);
            band.addRect(drag.adjusted(m / 4, m / 4, -m / 4, -m / 4));
            band.setFillRule(Qt::OddEvenFill);
            painter->fillPath(band, l.dropBorder);
        }
    }
    if (gi->isSelected()) {
        painter->drawRect(selectionRect());
        const bool touch = isInTouchMode();
        if (canResize()) {
            for (int state : allCorners)
                if (myCornerStates.contains(state))
                    paintCornerRect(painter, cornerRect(state), l.corner[cornerPicture(state)],
                                    QBrush(l.resizeFill), QPen(l.resizeBorder), touch, m);
        }
        // Painted after the corners and so on top of them, which matches its precedence in
        // handleAt.
        if (canRotate())
            paintCornerRect(painter, cornerRect(rotateState), l.rotate, QBrush(l.rotateFill),
                            QPen(l.rotateBorder), touch, m);
        drawQualityMark(painter);
    }
    painter->restore();
}

void KpGIBase::drawQualityMark(QPainter* painter) const
{
    const int level = orderQuality();
    KpComplexProduct* document = product();
    const QPixmap* mark = level != 0 && document ? document->qualityPixmap(level) : nullptr;
    if (!mark || mark->isNull())
        return;
    const QGraphicsItem* gi = toGI();
    QPointF origin(0, 0);
    if (myBackground) {
        // The top-left corner of the item's pages.
        const KpGScene* scene = kpgscene();
        if (scene) {
            // The search starts at the far corner of the scene and moves to the smallest left and
            // top of the item's pages: pages beginning at x = 0 and x = 210 give 0.
            QPointF corner(scene->sceneRect().right(), scene->sceneRect().bottom());
            for (const KpPage* page : scene->pageList()) {
                if (!myPageIDs.contains(page->ID()))
                    continue;
                corner.setX(qMin(corner.x(), page->left()));
                corner.setY(qMin(corner.y(), page->top()));
            }
            origin = gi->mapFromScene(corner);
        }
    } else if (const QGraphicsItem* parent = gi->parentItem()) {
        if (parent->type() == KpGIImg::Type)
            if (const auto* box = dynamic_cast<const KpGIImg*>(parent))
                origin = gi->mapFromItem(parent, box->visibleImageContentBoundingRect().topLeft());
    }
    painter->save();
    painter->translate(origin);
    const QTransform t = painter->transform();
    // The square root of the determinant is the length scale, whatever the rotation: at zoom 2 the
    // determinant is 4 and the scale 2, so the painter shrinks by 0.5 and the mark keeps its own
    // pixel size. A scale of 0 is left alone, as it cannot be divided by.
    const double scale = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
    if (scale > 0)
        painter->scale(1.0 / scale, 1.0 / scale);
    // The mark stands to the left of the origin, with its right edge on it.
    painter->drawPixmap(QPointF(-mark->width(), 0), *mark);
    painter->restore();
}

// ---- mouse gestures -----------------------------------------------------------------------

void KpGIBase::setStateMousePress(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* gi = toGI();
    mySelectedAtPress = gi->isSelected();
    myPressPosition = event->scenePos();
    // appendCommandMouseRelease compares the item with this saved state and hands it to the undo
    // step, so it has to be saved before anything moves.
    saveOldPositionAndMatrixGI();
    if (event->button() == Qt::RightButton) {
        // The item lets go of the mouse it grabbed with the press before the right click is
        // handled, and no drag is prepared.
        if (gi->scene() && gi->scene()->mouseGrabberItem() == gi)
            gi->ungrabMouse();
        gi->unsetCursor();
        reactOnRightClick(event);
        return;
    }
    // The other items do not move while this one is dragged: their magnets stay as they are.
    if (KpGScene* scene = kpgscene())
        scene->keepMagnetRects(this);
    setSelectState(handleAt(event->pos()));
}

// Sets the gesture that the next mouse moves carry out. Qt's own dragging is allowed in moveState
// only, so that a pull at a handle does not move the item as well.
void KpGIBase::setSelectState(int state)
{
    mySelectState = state;
    toGI()->setFlag(QGraphicsItem::ItemIsMovable, state == moveState);
}

// Carries out one step of the gesture chosen at the press. A corner the item does not offer counts
// as a move. The move mode set here stays on until appendCommandMouseRelease.
void KpGIBase::useStateMouseMove(QGraphicsSceneMouseEvent* event)
{
    if (isFixed())
        return;
    if (KpGScene* scene = kpgscene())
        scene->setMoveMode(true);
    if (mySelectState == rotateState) {
        rotateEvent(event);
        KpSound::startRotate();
    } else if (mySelectState != moveState && myCornerStates.contains(mySelectState)) {
        resizeEvent(event);
        KpSound::startResize();
    } else {
        moveEvent(event);
        toGI()->setCursor(Qt::ClosedHandCursor);
        KpSound::startMove();
    }
}

void KpGIBase::moveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* gi = toGI();
    // From the place at the press, never from the last step: no drift under any matrix.
    const QPointF start = gi->mapToScene(gi->mapFromParent(myOldPosition));
    // Pressed at scene point (100, 100) while it stood at (20, 20), the item goes to (50, 30) when
    // the mouse reaches (130, 110).
    const QPointF target = start + (event->scenePos() - myPressPosition);
    gi->setPos(gi->mapToParent(gi->mapFromScene(target)));

    KpGScene* scene = kpgscene();
    if (!scene || !gi->parentItem() || gi->parentItem()->type() != QGraphicsItem::UserType + 1)
        return;
    // Sorted by edge and kept from the press: a drag step does not walk every item.
    const std::shared_ptr<const KpMagnetIndex> index = scene->magnetIndex(this);
    // R is the place without any magnet. Snapping moves the item but not R, and the next step
    // starts again from the press, so a magnet lets go once the mouse has moved out of its range.
    const QRectF R = magnetRect();
    const double d = magnetRange();

    bool snappedX = false;
    bool snappedY = false;
    if (attendPrintRectForMagnets() && !scene->pageList().isEmpty()) {
        QRectF A, B, C;
        scene->calculatePrintRectsForMagnets(A, B, C);
        // Between the left edges of B and A, C decides which of them pulls: with B at 0, C at 5
        // and A at 10, an edge at 7 moves by 3 to 10 and an edge at 4 by -4 to 0. The comparisons
        // are strict, so an edge already on A or B is not pulled. The right edge has its turn only
        // if the left one is not in between.
        double dx = 0.0;
        if (B.left() < R.left() && R.left() < A.left())
            dx = R.left() > C.left() ? A.left() - R.left() : B.left() - R.left();
        else if (A.right() < R.right() && R.right() < B.right())
            dx = R.right() >= C.right() ? B.right() - R.right() : A.right() - R.right();
        // This pull comes before those of other items: snappedX skips their magnets on this axis,
        // and the line of an earlier match is cleared.
        if (dx != 0.0) {
            gi->moveBy(dx, 0.0);
            scene->setXMatchingLine(QLineF());
            snappedX = true;
        }
        double dy = 0.0;
        if (B.top() < R.top() && R.top() < A.top())
            dy = R.top() > C.top() ? A.top() - R.top() : B.top() - R.top();
        else if (A.bottom() < R.bottom() && R.bottom() < B.bottom())
            dy = R.bottom() >= C.bottom() ? B.bottom() - R.bottom() : A.bottom() - R.bottom();
        if (dy != 0.0) {
            gi->moveBy(0.0, dy);
            scene->setYMatchingLine(QLineF());
            snappedY = true;
        }
    }

    // Per axis three passes (first edges, second edges, centres); the first rectangle in
    // range ends a pass, a later pass runs only when the earlier ones found nothing.
    const auto snapAxis = [&](bool horizontal, std::initializer_list<KpMagnetIndex::Edge> edges) {
        for (KpMagnetIndex::Edge edge : edges) {
            // An edge meets the same edge of another item, left to left or centre to centre. With
            // the own edge at 98 and the found one at 100 the item moves by 2.
            const double mine = KpMagnetIndex::edge(edge, R);
            const QRectF* O = index->first(edge, mine, d);
            if (!O)
                continue;
            const double at = KpMagnetIndex::edge(edge, *O);
            if (horizontal) {
                gi->moveBy(at - mine, 0.0);
                scene->setXMatchingLine(at, *O, R);
            } else {
                gi->moveBy(0.0, at - mine);
                scene->setYMatchingLine(at, *O, R);
            }
            return;
        }
        // Nothing is in range, so a line left from the step before has to go.
        if (horizontal)
            scene->setXMatchingLine(QLineF());
        else
            scene->setYMatchingLine(QLineF());
    };
    if (!snappedX)
        snapAxis(true, {KpMagnetIndex::left, KpMagnetIndex::right,
                        KpMagnetIndex::horizontalCentre});
    if (!snappedY)
        snapAxis(false,
                 {KpMagnetIndex::top, KpMagnetIndex::bottom, KpMagnetIndex::verticalCentre});
}

void KpGIBase::resizeEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* gi = toGI();
    const QPointF p = selectState2Point(mySelectState);
    const QRectF r = selectionRect();
    // The corner opposite the held one, at the fractions 1 - p, is the point that stays in place.
    const QPointF anchor(r.x() + (1 - p.x()) * r.width(), r.y() + (1 - p.y()) * r.height());
    const double now = QLineF(anchor, event->pos()).length();
    const double before = QLineF(anchor, event->lastPos()).length();
    // A distance of zero would divide by zero or shrink the item to nothing.
    if (now == 0.0 || before == 0.0)
        return;
    const double s = now / before;
    const QTransform t = gi->transform();
    // Scaling works about the item's origin and would carry the anchor along, so the position
    // makes up for it. With s = 1.1 and no other transform, an anchor at (100, 0) would land on
    // (110, 0), and the item moves by (-10, 0). mapToParent already contains the translation of
    // the matrix, which is taken off here so that it does not count twice.
    executeScaleEvent(gi->mapToParent(anchor - s * anchor) - QPointF(t.dx(), t.dy()), s);
}

void KpGIBase::executeScaleEvent(const QPointF& position, double s)
{
    toGI()->setPos(position);
    // The argument true combines the factor with the present matrix; turn passes false, with a
    // complete matrix.
    setMatrixGI(QTransform::fromScale(s, s), true);
}

void KpGIBase::rotateEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem* gi = toGI();
    const QPointF c = selectionRect().center();
    // u and v point from the centre to the last and the present mouse place. Their cross and dot
    // products give atan2 a signed angle whatever their lengths: from (1, 0) to (0, 1) it is 90
    // degrees, clockwise on the screen because y points down.
    const QPointF u = event->lastPos() - c;
    const QPointF v = event->pos() - c;
    if (QLineF(QPointF(), u).length() == 0.0 || QLineF(QPointF(), v).length() == 0.0)
        return;
    // The exact angle the mouse turned about the centre, in every direction.
    const double angle =
        std::atan2(u.x() * v.y() - u.y() * v.x(), u.x() * v.x() + u.y() * v.y());
    QTransform rotation;
    rotation.rotateRadians(angle);
    const QTransform t = gi->transform();
    // The same correction as in resizeEvent, with the centre as the point that stays in place.
    gi->setPos(gi->mapToParent(c - rotation.map(c)) - QPointF(t.dx(), t.dy()));
    setMatrixGI(rotation, true);
}

void KpGIBase::appendCommandMouseRelease(QGraphicsSceneMouseEvent* event)
{
    KpGScene* scene = kpgscene();
    if (scene)
        scene->setMoveMode(false);
    QGraphicsItem* gi = toGI();
    // A click that changed nothing leaves no undo step. Without a scene there is no location to
    // check, and the new place is accepted.
    if (gi->pos() != myOldPosition || matrixGI() != myOldMatrix) {
        if (!scene || scene->checkLocation(this, QString())) {
            if (KpComplexProduct* document = product())
                document->undoStack()->push(new KpComMove(myOldPosition, myOldMatrix, this));
        } else {
            restore();
        }
    }
    setCorrectCursor(event->pos());
}

void KpGIBase::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    // The handle is let go with the gesture.
    setSelectState(moveState);
    KpSound::stop();
    if (KpGScene* scene = kpgscene()) {
        // Ends what keepMagnetRects began at the press: the kept rectangles hold for one gesture,
        // and the next one needs them as the items stand then.
        scene->forgetMagnetRects();
        scene->setXMatchingLine(QLineF());
        scene->setYMatchingLine(QLineF());
        scene->update();
    }
}

void KpGIBase::setCorrectCursor(const QPointF& position)
{
    QGraphicsItem* gi = toGI();
    QGraphicsItem* parent = gi->parentItem();
    // An unselected item in a parent of type UserType + 3 gives up its own cursor and lets the
    // parent choose, with the position mapped into the parent's coordinates.
    if (parent && parent->type() == QGraphicsItem::UserType + 3 && !gi->isSelected()) {
        gi->unsetCursor();
        if (KpGIBase* box = toKpGIBase(parent, false))
            box->setCorrectCursor(gi->mapToParent(position));
        return;
    }
    if (isFixed()) {
        gi->unsetCursor();
        return;
    }
    // Later tests overwrite earlier ones, so the rotate handle wins over a corner here as it does
    // in handleAt.
    QCursor cursor(Qt::OpenHandCursor);
    for (int state : allCorners)
        if (myCornerStates.contains(state) && cornerRect(state).contains(position))
            cursor = KpCursor::resize();
    if (canRotate() && cornerRect(rotateState).contains(position))
        cursor = KpCursor::rotate();
    gi->setCursor(cursor);
}

// ---- quarter turns ------------------------------------------------------------------------

void KpGIBase::turn(bool clockwise)
{
    // Turns to the next multiple of 90 degrees, not by 90 degrees: clockwise, 0 and 30 both go to
    // 90 and -30 goes to 0; counterclockwise, 30 goes to 0 and 0 goes to -90.
    QGraphicsItem* gi = toGI();
    const QTransform M = matrixGI();
    // The scale of a mirrored matrix too.
    const double s = std::sqrt(std::abs(M.m11() * M.m22() - M.m12() * M.m21()));
    // A mirrored item is its mirror image (x flipped) turned and scaled: that turn goes to the
    // next axis, the mirroring stays.
    const QTransform flip = M.determinant() < 0 ? QTransform(-1, 0, 0, 1, 0, 0) : QTransform();
    // flip is applied before M and is its own inverse, so the second multiplication in N brings
    // the mirroring back. The matrix (-2, 0, 0, 2) becomes (2, 0, 0, 2) here, which reads as angle
    // 0.
    const QTransform turned = flip * M;
    const double a = turned.m11();
    const double b = turned.m12();
    double c = 1.0;
    double n = 0.0;
    if (a == 0.0 && b == 0.0) {
        qWarning("KpGIBase::turn WARNING Unknown Matrix state. Ignoring it.");
    } else if (clockwise) {
        // a and b are the cosine and sine of the present angle times the scale; c and n are those
        // of the target angle. Each range includes the axis it starts from, so an item standing on
        // an axis goes on to the next: a = 0 with b > 0 is 90 degrees and gives c = -1, which is
        // 180.
        if (a >= 0 && b < 0) {
            c = 1.0, n = 0.0;
        } else if (a > 0 && b >= 0) {
            c = 0.0, n = 1.0;
        } else if (a <= 0 && b > 0) {
            c = -1.0, n = 0.0;
        } else {
            c = 0.0, n = -1.0;
        }
    } else {
        if (a >= 0 && b > 0) {
            c = 1.0, n = 0.0;
        } else if (a < 0 && b >= 0) {
            c = 0.0, n = 1.0;
        } else if (a <= 0 && b < 0) {
            c = -1.0, n = 0.0;
        } else {
            c = 0.0, n = -1.0;
        }
    }
    const QTransform N = flip * QTransform(s * c, s * n, -s * n, s * c, M.dx(), M.dy());
    const QPointF oldPosition = gi->pos();
    // The centre of the bounding rectangle keeps its place in the parent.
    const QPointF centre = gi->boundingRect().center();
    // With the centre at (10, 5), scale 1 and a turn from 0 to 90 degrees, M gives (10, 5) and N
    // gives (-5, 10), so the item moves by (15, -5).
    const QPointF shift = M.map(centre) - N.map(centre);
    setMatrixGI(N, false);
    gi->setPos(oldPosition + shift);
    // The turn is already applied when the location is checked, and a refusal puts back position
    // and matrix from the local copies. The start saved for mouse and key gestures is not touched.
    KpGScene* scene = kpgscene();
    if (!scene || scene->checkLocation(this, QString())) {
        if (KpComplexProduct* document = product())
            document->undoStack()->push(new KpComMove(oldPosition, M, this));
    } else {
        gi->setPos(oldPosition);
        setMatrixGI(M, false);
    }
}

// ---- arrow keys ---------------------------------------------------------------------------

void KpGIBase::startMovementKeyboard(QKeyEvent* event)
{
    if (isFixed() || !event)
        return;
    QGraphicsItem* gi = toGI();
    // The position counts in the parent's coordinates, so a press moves the item by one unit
    // there, however the item itself is turned or scaled.
    QPointF position = gi->pos();
    switch (event->key()) {
    case Qt::Key_Up:
        position.ry() -= 1.0;
        break;
    case Qt::Key_Down:
        position.ry() += 1.0;
        break;
    case Qt::Key_Left:
        position.rx() -= 1.0;
        break;
    case Qt::Key_Right:
        position.rx() += 1.0;
        break;
    default:
        // Another key (Shift, say) pressed in between leaves a running key move as it is:
        // the next release ends it with its undo step.
        return;
    }
    // A key move starts from where the item stands when its first arrow press comes (held
    // keys repeat their presses: the place is saved only once).
    if (!myKeyboardMoving)
        saveOldPositionAndMatrixGI();
    if (position != gi->pos()) {
        myKeyboardMoving = true;
        gi->setPos(position);
    }
}

void KpGIBase::endMovementKeyboard(QKeyEvent* event)
{
    // A held key repeats press and release: only the real release ends the gesture.
    if (!myKeyboardMoving || (event && event->isAutoRepeat()))
        return;
    KpGScene* scene = kpgscene();
    if (!scene || scene->checkLocation(this, QString())) {
        // One undo step covers the whole key move: an arrow key that repeats 30 times moves the
        // item by 30 units, and a single undo takes it back.
        if (KpComplexProduct* document = product())
            document->undoStack()->push(new KpComMove(myOldPosition, myOldMatrix, this));
    } else {
        // Arrow keys change the position only, so the matrix needs no restoring.
        toGI()->setPos(myOldPosition);
    }
    myKeyboardMoving = false;
}

// ---- drop target --------------------------------------------------------------------------

void KpGIBase::reactOnDragEnter(QGraphicsSceneDragDropEvent* event)
{
    if (!acceptDragDropEvent(event)) {
        event->ignore();
        return;
    }
    event->accept();
    // drawSelectionRect asks the scene for this item to decide on the drop frame, so the item's
    // area has to be repainted after it is set.
    if (KpGScene* scene = kpgscene()) {
        scene->setDragEnteredItem(this);
        scene->update(toGI()->mapToScene(boundingRectGI()).boundingRect());
    }
}

void KpGIBase::reactOnDragLeave(QGraphicsSceneDragDropEvent*)
{
    KpGScene* scene = kpgscene();
    if (!scene)
        return;
    // If another item has become the target in the meantime, that entry stays.
    if (scene->dragEnteredItem() == this)
        scene->setDragEnteredItem(nullptr);
    scene->update(toGI()->mapToScene(boundingRectGI()).boundingRect());
}

} // namespace fun_040904
