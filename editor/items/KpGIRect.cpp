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
    if (r.topLeft() != QPointF(0, 0))
        element.setPos(element.pos(QPointF(0, 0)) + r.topLeft());
}

QPainterPath KpGIRect::shape() const
{
    // TODO(editor/interaction): the handles (cornerRectPath) belong to the shape.
    return QGraphicsRectItem::shape();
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
    const QRectF start = rect();
    const bool shift = event && (event->modifiers() & Qt::ShiftModifier);
    const QPointF mouse = event ? event->pos() : QPointF();
    const KpRectResize::Step step =
        KpRectResize::resize(press, pos(), matrixGI(), mouse, shift, myMaxSize);
    setRect(step.rect);
    setPos(step.position);
    // TODO(editor/scene): the magnets (calculatePrintRectsForMagnets, magnetRects and the
    // matching lines of the scene) through KpRectResize::magnets and applyMagnets.
    rectResized(start, rect());
}

bool KpGIRect::appendCommandResized(bool checkLocation)
{
    KpGScene* scene = kpgscene();
    if (checkLocation && scene && !scene->checkLocation(this, QString())) {
        setPos(myOldPosition);
        setRect(mySavedRect);
        return false;
    }
    KpComplexProduct* document = product();
    if (!document)
        return true;
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("resizeImgFrame"));
    stack->push(new KpComResizeRect(myOldPosition, mySavedRect, this));
    stack->endMacro();
    return true;
}

// ---- events ------------------------------------------------------------------------------------------

void KpGIRect::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // TODO(editor/interaction): the cursor of the handle under the mouse (setCorrectCursor).
    QGraphicsRectItem::hoverEnterEvent(event);
}

void KpGIRect::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverMoveEvent(event);
}

void KpGIRect::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    mySavedRect = rect();
    // TODO(editor/interaction): setStateMousePress picks the handle under the mouse.
    saveOldPositionAndMatrixGI();
    myPressPosition = event->scenePos();
    mySelectedAtPress = isSelected();
    QGraphicsRectItem::mousePressEvent(event);
}

void KpGIRect::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // TODO(editor/interaction): useStateMouseMove (moving, turning, snapping).
    if (isResizing() && !isFixed()) {
        resizeEvent(event);
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void KpGIRect::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    KpSound::stop();
    if (isFixed()) {
        event->ignore();
        return;
    }
    appendCommandMouseRelease(event);
    QGraphicsRectItem::mouseReleaseEvent(event);
    mySelectState = 0;
}

void KpGIRect::appendCommandMouseRelease(QGraphicsSceneMouseEvent*)
{
    // TODO(editor/interaction): the move and turn commands of the other gestures.
    if (isResizing())
        appendCommandResized(true);
}

void KpGIRect::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // TODO(editor/interaction): reactOnDragEnter marks the item as the scene's drop target.
    QGraphicsRectItem::dragEnterEvent(event);
}

void KpGIRect::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    QGraphicsRectItem::dragLeaveEvent(event);
}

// ---- statics -------------------------------------------------------------------------------------------

KpGIRect* KpGIRect::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    return KpProductPluginFactory::instance()->tryCreateKpGIRect(element, &pageGroup);
}

KpGIRect* KpGIRect::toKpGIRect(QGraphicsItem* item)
{
    return KpProductPluginFactory::instance()->toKpGIRect(item);
}

} // namespace fun_040904
