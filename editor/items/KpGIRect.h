#ifndef KPGIRECT_H
#define KPGIRECT_H

// The rectangular layout item: the base of the image box and the colour area. A framed item
// with a rectangle in item coordinates (drawn and hit-tested by the Qt rectangle item, without
// outline), resized with its corner handles (KpRectResize computes each step from the press
// state; Shift keeps the proportions; a minimum of 10 units and a clipart's maximum), and one
// undo step "resizeImgFrame" per finished resize.

#include <QtCore/QSizeF>
#include <QtWidgets/QGraphicsRectItem>

#include "KpGIFrame.h"

class QUndoStack;

namespace fun_040904 {

class KpTouchEventGScene;

class KpGIRect : public KpGIFrame, public QGraphicsRectItem
{
public:
    // A new item on the page group: 90 × 60 on the first page, on all pages.
    explicit KpGIRect(KpGIPageGroup* pageGroup);
    // Read from its element: (0, 0) and the element's size.
    KpGIRect(const QDomElement& element, KpGIPageGroup& pageGroup);
    // Of that rectangle, background flag and pages, without parent.
    KpGIRect(const QRectF& rect, bool background, const QVector<int>& pageIDs);
    // A copy into another parent (maximum size not kept).
    KpGIRect(const KpGIRect& other, KpGIBase& parent);
    ~KpGIRect() override;

    // ---- KpGIBase ----------------------------------------------------------------------
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    QRectF selectionRect() const override { return QGraphicsRectItem::boundingRect(); }
    bool isFixed() const override;
    void save() override;
    void restore() override;
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    void prepareFrameGeometryChange() override { prepareGeometryChange(); }
    void prepareBoundsChangeGI() override { prepareGeometryChange(); }

    // ---- rectangle ---------------------------------------------------------------------
    QRectF boundingRect() const override { return boundingRectGI(); }
    QPainterPath shape() const override;
    virtual void dualTouchResizeEvent(KpTouchEventGScene*) {}
    bool contains(const QPointF& point) const override;
    // One resize step while a corner handle is held (with the magnets).
    void resizeEvent(QGraphicsSceneMouseEvent* event) override;
    // A finished resize becomes the undo step "resizeImgFrame"; with checkLocation a place the
    // scene refuses restores the press geometry and answers false.
    virtual bool appendCommandResized(bool checkLocation);
    // The rectangle of that size at the same top-left corner; no command.
    virtual void changeSize(const QSizeF& size);
    // The rectangle changed from one step to the next (an image box refits its picture).
    virtual void rectResized(const QRectF&, const QRectF&) {}

    QRectF savedRect() const { return mySavedRect; }
    QSizeF maxSize() const { return myMaxSize; }
    void setMaxSize(const QSizeF& size) { myMaxSize = size; }
    bool isResizing() const { return myCornerStates.contains(mySelectState); }

    static KpGIRect* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    static KpGIRect* toKpGIRect(QGraphicsItem* item);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

public:
    // A finished resize becomes one undo step; other gestures as the base makes them.
    void appendCommandMouseRelease(QGraphicsSceneMouseEvent* event) override;

protected:
    // The commands of a finished resize, inside its macro: the rectangle from the press to now.
    virtual void pushResizeCommands(QUndoStack* stack);

    QRectF mySavedRect;
    QSizeF myMaxSize = QSizeF(-1, -1);
};

} // namespace fun_040904

#endif // KPGIRECT_H
