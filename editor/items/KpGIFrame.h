#ifndef KPGIFRAME_H
#define KPGIFRAME_H

// A layout item that can wear a frame (KpFrame): a coloured border around its rectangle and a
// drop shadow. Between the item base and the rectangular items and text boxes. It reads and
// writes the frame as the child "item_frame" and the lock "can_edit_frame", paints the frame,
// grows its bounding and safe-area rectangles by it, and runs the user's frame changes: a
// dropped frame resource (for the item or for all items of its kind), the frame dialog and
// the delete action, which takes off the frame before the item.
//
// A frame change is tried out with saving switched off, checked against the safe print area
// and put on the undo stack only when it stands; a refused change leaves no redo step and
// nothing saved.

#include <QtCore/QList>

#include <functional>

#include "KpGIBase.h"

class QMimeData;
class QUndoCommand;

namespace fun_040904 {

class KpFrame;
class KpFramePainter;
class KpGSceneDragDropEvent;

class KpGIFrame : public KpGIBase
{
public:
    explicit KpGIFrame(const QDomElement& element = QDomElement());
    KpGIFrame(const KpGIFrame& other, KpGIBase& parent);
    ~KpGIFrame() override;

    // ---- KpGIBase ----------------------------------------------------------------------
    void prepareDelete() override;
    void removeFromScene() override;
    bool isRemovable() const override;
    KpMenuGI* contextMenu() override;
    bool rightClickAction(const QString& name) override;
    bool acceptDragDropEvent(QGraphicsSceneDragDropEvent* event) override;
    bool modifyRestrictionsToStandard(int restrictions) override;
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    QRectF rectToTestForSaveArea() const override;
    QRectF boundingRectGI() const override;

    // ---- frame operations --------------------------------------------------------------
    // Adds, as children of the frame change's macro, the commands that adapt the item to its
    // new frame (they run before the frame command).
    virtual void pushCommandsForNewFrame(QUndoCommand* macro);
    virtual void drawFrame(QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget);
    virtual QRectF innerFrameRect() const { return selectionRect(); }
    virtual bool editFrame();
    virtual bool isSameFrameType(const KpGIFrame& other) const;
    virtual bool canEditFrame() const;
    // Whether the item with its present frame may stay where it is: inside the safe print
    // area, or the user accepts the place (the scene's location check).
    virtual bool checkChangedFrame();
    // The frame's share of the bounding rectangle is about to change (the Qt item announces
    // the geometry change).
    virtual void prepareFrameGeometryChange() {}

    void setCanEditFrame(bool on) { myCanEditFrame = on; }
    bool canEditFrameFlag() const { return myCanEditFrame; }
    KpFrame* frame() const { return myFrame; }
    // Installs the frame (owned from now on) and answers the previous one (owned by the
    // caller). Only the frame command swaps frames.
    KpFrame* swapFrame(KpFrame* frame);
    KpFramePainter* framePainter() const { return myPainter; }

    // A frame dropped on the item (the delete action with a null event).
    void pushNewFrame(KpGSceneDragDropEvent* event);
    bool tryPushNewFrame(KpGSceneDragDropEvent* event);
    void pushNewFrameByClick(QMimeData*) {}
    // The frame dialog's accepted frame (owned from now on), as one undo step "newFrame" when
    // the item's place stands.
    bool changeFrame(KpFrame* frame);

    static KpGIFrame* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    static KpGIFrame* toKpGIFrame(QGraphicsItem* item);

protected:
    // Runs the macro with saving switched off, asks accept, takes it back, and pushes it on
    // the product's undo stack only when accepted (deleted otherwise).
    static bool pushIfAccepted(KpComplexProduct* product, QUndoCommand* macro,
                               const std::function<bool()>& accept);

    KpFrame* myFrame = nullptr;
    bool myCanEditFrame = true;
    KpFramePainter* myPainter = nullptr;
};

} // namespace fun_040904

#endif // KPGIFRAME_H
