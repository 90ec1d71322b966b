/*
 * Builds, saves and restores a rectangular item and carries it through mouse gestures, above all
 * the corner resize. A press stores the rectangle in mySavedRect, which together with
 * myOldPosition describes the geometry at the press. resizeEvent() works out each step from that
 * pair, and the release compares against it and turns a change into undo commands. restore()
 * during a resize and a refused location go back to the same pair, so it must stay untouched
 * between press and release.
 */
#include "KpGIRect.h"

#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include "KpComResizeRect.h"
#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpProductPluginFactory.h"
#include "KpRectResize.h"
#include "KpSound.h"

namespace fun_040904 {

KpGIRect::KpGIRect(KpGIPageGroup* pageGroup)
    : KpGIFrame(QDomElement()), QGraphicsRectItem(pageGroup)
{
    setPen(Qt::NoPen);
    standardGIAssigns();
    // Qt sends key events to the item that has the focus, so a background item, which cannot take
    // it, is not moved by keyboard.
    setFlag(ItemIsFocusable, !myBackground);
    setRect(0, 0, 90, 60);
    positionOnFirstPage();
    appendToAllPages(nullptr);
    mySavedRect = rect();
}

KpGIRect::KpGIRect(const QDomElement& element, KpGIPageGroup& pageGroup)
    : KpGIFrame(element), QGraphicsRectItem(&pageGroup)
{
    setPen(Qt::NoPen);
    standardGIAssigns();
    setFlag(ItemIsFocusable, !myBackground);
    // The rectangle starts at (0, 0) whatever its origin was when saved; fitVLXmlElement() puts
    // such an offset into the position.
    setRect(QRectF(QPointF(0, 0), myElement.size()));
    mySavedRect = rect();
}

KpGIRect::KpGIRect(const QRectF& rect, bool background, const QVector<int>& pageIDs)
    : KpGIFrame(QDomElement()), QGraphicsRectItem(rect)
{
    setPen(Qt::NoPen);
    standardGIAssigns();
    setBackground(background);
    setPageIDs(pageIDs);
    mySavedRect = rect;
}

KpGIRect::KpGIRect(const KpGIRect& other, KpGIBase& parent)
    : KpGIFrame(other, parent), QGraphicsRectItem(other.rect(), parent.toGI())
{
    setPen(Qt::NoPen);
    standardGIAssigns(other, parent);
}

KpGIRect::~KpGIRect()
{
    // Called here while the QGraphicsRectItem part still exists; the base destructors run
    // afterwards.
    prepareDelete();
}

bool KpGIRect::isFixed() const
{
    return myBackground || KpGIBase::isFixed();
}

void KpGIRect::save()
{
    mySavedRect = rect();
    KpGIFrame::save();
}

void KpGIRect::restore()
{
    // During a resize only the press geometry comes back, and the base's restore() is left out.
    if (isResizing()) {
        setPos(myOldPosition);
        setRect(mySavedRect);
        return;
    }
    KpGIFrame::restore();
}

void KpGIRect::fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page)
{
    element.setTagName(QStringLiteral("frame"));
    KpGIFrame::fitVLXmlElement(element, page);
    const QRectF r = rect();
    element.setSize(r.size());
    // Only position and size are written, so an origin other than (0, 0) has to be added to the
    // position or the item would come back shifted: position (100, 50) with origin (5, 3) is saved
    // as (105, 53).
    if (r.topLeft() != QPointF(0, 0))
        element.setPos(element.pos(QPointF(0, 0)) + r.topLeft());
}

QPainterPath KpGIRect::shape() const
{
    QPainterPath path = QGraphicsRectItem::shape();
    path.addPath(cornerRectPath());
    return path;
}

void KpGIRect::changeSize(const QSizeF& size)
{
    setRect(QRectF(rect().topLeft(), size));
}

// ---- resizing ----------------------------------------------------------------------------------

void KpGIRect::resizeEvent(QGraphicsSceneMouseEvent* event)
{
    KpRectResize::Press press;
    press.rect = mySavedRect;
    press.position = myOldPosition;
    press.matrix = myOldMatrix;
    press.scenePoint = myPressPosition;
    press.selectState = mySelectState;
    // The rectangle before this one step, not the one at the press: rectResized() is told the
    // change from step to step, after any magnet correction.
    const QRectF start = rect();
    const bool shift = event && (event->modifiers() & Qt::ShiftModifier);
    const QPointF mouse = event ? event->pos() : QPointF();
    KpRectResize::Step step =
        KpRectResize::resize(press, pos(), matrixGI(), mouse, shift, myMaxSize);
    // The plain step is applied before the magnets are asked; if applyMagnets() refuses, this
    // geometry stands.
    setRect(step.rect);
    setPos(step.position);

    KpGScene* scene = kpgscene();
    const bool printMagnets = attendPrintRectForMagnets();
    // With Shift other items do not attract, only the print edges do, so without print magnets
    // there is nothing to look for.
    if (scene && !(shift && !printMagnets)) {
        KpRectResize::PrintRects print;
        if (printMagnets)
            scene->calculatePrintRectsForMagnets(print.inner, print.outer, print.middle);
        const QList<QRectF> others = scene->magnetRects(this).values(KpGScene::ItemMagnet);
        const KpRectResize::Magnets magnets =
            KpRectResize::magnets(magnetRect(), magnetRange(), others,
                                  printMagnets ? &print : nullptr,
                                  KpRectResize::draggedEdges(press, sceneTransform()), shift);
        if (KpRectResize::applyMagnets(step, press, matrixGI(), magnets)) {
            setRect(step.rect);
            setPos(step.position);
            scene->setXMatchingLine(magnets.snappedX ? magnets.xLine : QLineF());
            scene->setYMatchingLine(magnets.snappedY ? magnets.yLine : QLineF());
        } else {
            // Clears lines left by an earlier move, since this step is not snapped.
            scene->setXMatchingLine(QLineF());
            scene->setYMatchingLine(QLineF());
        }
    }
    rectResized(start, rect());
}

bool KpGIRect::appendCommandResized(bool checkLocation)
{
    KpGScene* scene = kpgscene();
    // Tested before any command is made, so a refused place leaves nothing on the undo stack.
    if (checkLocation && scene && !scene->checkLocation(this, QString())) {
        setPos(myOldPosition);
        setRect(mySavedRect);
        return false;
    }
    KpComplexProduct* document = product();
    // Without a product there is no undo stack; the new geometry stays and this counts as success.
    if (!document)
        return true;
    QUndoStack* stack = document->undoStack();
    // The macro makes one undo step of however many commands an overriding pushResizeCommands()
    // adds. push() runs each command's redo() at once, on an item that already has its new
    // geometry.
    stack->beginMacro(QStringLiteral("resizeImgFrame"));
    pushResizeCommands(stack);
    stack->endMacro();
    return true;
}

void KpGIRect::pushResizeCommands(QUndoStack* stack)
{
    stack->push(new KpComResizeRect(myOldPosition, mySavedRect, this));
}

// ---- events ------------------------------------------------------------------------------------------

bool KpGIRect::contains(const QPointF& point) const
{
    return containsGI(point);
}

void KpGIRect::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsRectItem::hoverEnterEvent(event);
}

void KpGIRect::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCorrectCursor(event->pos());
    QGraphicsRectItem::hoverMoveEvent(event);
}

void KpGIRect::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    mySavedRect = rect();
    setStateMousePress(event);
    QGraphicsRectItem::mousePressEvent(event);
}

void KpGIRect::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // QGraphicsRectItem::mouseMoveEvent() is not called, because it would drag a movable item by
    // itself on top of what is done here.
    useStateMouseMove(event);
}

void KpGIRect::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Comes before the test for a fixed item, so the sound ends for that one too.
    KpSound::stop();
    if (isFixed()) {
        event->ignore();
        return;
    }
    // Runs before the base handlers because it reads the select state and geometry as the gesture
    // left them.
    appendCommandMouseRelease(event);
    QGraphicsRectItem::mouseReleaseEvent(event);
    KpGIBase::mouseReleaseEvent(event);
}

void KpGIRect::appendCommandMouseRelease(QGraphicsSceneMouseEvent* event)
{
    if (!isResizing()) {
        KpGIFrame::appendCommandMouseRelease(event);
        return;
    }
    if (KpGScene* scene = kpgscene())
        scene->setMoveMode(false);
    // A click on a handle without a change adds no undo step. The position counts as well as the
    // rectangle, since dragging the top-left handle moves the item's position.
    if (rect() != mySavedRect || pos() != myOldPosition)
        appendCommandResized(true);
}

void KpGIRect::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragEnter(event);
    QGraphicsRectItem::dragEnterEvent(event);
}

void KpGIRect::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    reactOnDragLeave(event);
    QGraphicsRectItem::dragLeaveEvent(event);
}

void KpGIRect::keyPressEvent(QKeyEvent* event)
{
    startMovementKeyboard(event);
}

void KpGIRect::keyReleaseEvent(QKeyEvent* event)
{
    endMovementKeyboard(event);
}

// ---- statics -------------------------------------------------------------------------------------------

KpGIRect* KpGIRect::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    // The factory makes the item, so the object may be of a class derived from KpGIRect.
    return KpProductPluginFactory::instance()->tryCreateKpGIRect(element, &pageGroup);
}

KpGIRect* KpGIRect::toKpGIRect(QGraphicsItem* item)
{
    return KpProductPluginFactory::instance()->toKpGIRect(item);
}

} // namespace fun_040904
