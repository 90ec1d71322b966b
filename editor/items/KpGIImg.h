#ifndef KPGIIMG_H
#define KPGIIMG_H

// The image box: the rectangular item that shows one picture. It owns up to four attachments:
// the picture content (KpGIImgContent, a child item moved and scaled inside the box, which
// clips it), a mask (shape, decoration over and under the picture; a clipart mask makes a
// clipart box that shows only the mask's foreground), an image filter and a frame.
//
// It reads and writes its "frame" element (roles "img", "pagebackground",
// "pagegroupbackground"), paints the empty-box hints and the clipart, loads the mask pictures
// at the scene's quality, fits a picture into the visible part of the box (fill or fit in)
// and keeps it in place while the box is resized.

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include "KpGIImgContent.h"
#include "KpGIRect.h"

namespace fun_040904 {

class KpComBase;
class KpFilterImg;
class KpGSceneDragDropEvent;
class KpResourceMask;

class KpGIImg : public KpGIRect
{
public:
    explicit KpGIImg(KpGIPageGroup* pageGroup);
    KpGIImg(const QRectF& rect, KpGIImgContent* content, bool fitIn, bool background);
    KpGIImg(const QDomElement& element, KpGIPageGroup& pageGroup, KpGIImgContent* content);
    KpGIImg(const KpGIImg& other, KpGIBase& parent);
    ~KpGIImg() override;

    static KpGIImg* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);

    enum { Type = UserType + 3 };
    int type() const override { return Type; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;

    // ---- KpGIBase --------------------------------------------------------------------------
    void prepareDelete() override;
    int orderQuality() const override;
    QStringList checkQuality() const override { return QStringList(); }
    QStringList checkCompletness() const override;
    void setPageIDs(const QVector<int>& ids) override;
    bool hasContent() const override;
    bool canEdit() const override;
    bool allowEdit() const override;
    bool allowEditDefault() const override { return true; }
    KpGIBase* tryCopy(KpGIBase& parent) const override;
    void save() override;
    void restore() override;
    bool attendPrintRectForMagnets() const override;
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    QString toolTipText() const override;
    QString itemDescription() const override;
    bool canEditFrame() const override;
    void changeSize(const QSizeF& size) override;
    void rectResized(const QRectF& from, const QRectF& to) override;
    void setBackground(bool on) override;
    // A box whose picture is not selected tells the scene that the picture draws only inside
    // the box (QGraphicsItem::ItemContainsChildrenInShape), so a repaint elsewhere - every step
    // of a drag - does not visit it; a selected picture also shows faintly where the box hides
    // it, a background box and a box with other children keep the plain walk. The flag is kept
    // up to date where its condition changes (picture in or out, its selection, background,
    // children), never at a drag's start: a flag change repaints the box. The scene's lookups
    // of what lies at a point still find the hidden parts (KpGScene::itemsAt).
    void updatePictureContainment(const QGraphicsItem* leaving = nullptr);

    // ---- attachments -----------------------------------------------------------------------
    KpGIImgContent* imgContent() const { return myImgContent; }
    // Puts the content in (null empties the box) and answers the old one (not deleted).
    KpGIImgContent* changeImgContent(KpGIImgContent* content);
    KpResourceMask* mask() const { return myMask; }
    void changeMask(KpResourceMask* mask);
    KpFilterImg* filter() const { return myFilter; }
    void changeFilter(KpFilterImg* filter) { myFilter = filter; update(); }
    bool isClipArt() const;
    bool shouldAcceptDrops() const { return !isClipArt(); }
    bool canEditMask() const;
    virtual bool canApplyFullFilter() const;

    // A new empty image box of the page group for the clipart: its maximum size is the
    // clipart's foreground at the product's resolution, its rectangle that size, at most a
    // third of the page group. The mask is not put on yet (KpComChangeMask does).
    static KpGIImg* newClipartBox(KpGIPageGroup* pageGroup, KpResourceMask* mask);

    // ---- quality and mask pictures -----------------------------------------------------------
    void setQuality(KpGIImgContent::Quality quality);
    KpGIImgContent::Quality quality() const { return myQuality; }
    const QPixmap& transparencyPixmap() const { return myTransparencyPixmap; }
    const QPixmap& foregroundPixmap() const { return myForegroundPixmap; }
    const QPixmap& foregroundTransparencyPixmap() const { return myForegroundTransparencyPixmap; }
    const QPixmap& backgroundPixmap() const { return myBackgroundPixmap; }
    // The foreground with its transparency as alpha channel.
    const QPixmap& foregroundWithAlpha() const { return myForegroundWithAlpha; }
    // (11 r + 16 g + 5 b) / 32 into red, green and blue.
    static QImage toGrey(const QImage& image);

    // ---- geometry ------------------------------------------------------------------------------
    QRectF visibleImageContentBoundingRect() const;
    QRectF visibleImageContentBoundingRect(const QRectF& rect, bool inverse) const;
    double unclippedRatio() const;
    virtual void calcFittedPosAndMatrix(QPointF& pos, QTransform& matrix, const QSizeF& size,
                                        bool fitIn) const;
    QList<KpComBase*> fitImgContentCommands(bool fitIn);
    void fitImgContent(bool fitIn, bool asCommand, bool named);
    void fitImgContentIfNecessary(bool asCommand, bool named);
    virtual void fitImgContent(const QRectF& oldRect, const QRectF& newRect,
                               bool noContentChange);

    // ---- editing (editor/interaction/KpGIImgEditing.cpp) ---------------------------------------
    enum ModifyType { ModifyEdit = 0, ModifyOptimize = 1 };
    // A finished resize as one undo step "resizeImgFrame" with the picture's move.
    bool appendCommandResized(bool checkLocation) override;
    // The delete action: the picture, the mask or the frame first (it asks which when there
    // is a choice), an empty box without attachments last.
    void removeFromScene() override;
    void editItem() override;
    void optimizeImageItem();
    // The picture changed by the host (edit or optimise) becomes a new picture of the box.
    void modifyImageItem(ModifyType type);
    // Asks before a frame replaces the mask.
    bool editFrame() override;
    // The filter dialog; an accepted one is one undo step.
    bool editFilter();
    KpMenuGI* contextMenu() override;
    bool rightClickAction(const QString& name) override;
    // A mask that the new frame replaces goes, and the picture covers the box again.
    void pushCommandsForNewFrame(QUndoCommand* macro) override;

    // ---- drops ---------------------------------------------------------------------------------
    bool acceptDragDropEvent(QGraphicsSceneDragDropEvent* event) override;
    // Filters, masks and collages, frames, backgrounds and templates (to the page group) and
    // picture files (this box first, then the following free boxes).
    virtual void dropEvent(KpGSceneDragDropEvent* event);
    bool tryPushNewFilter(KpGSceneDragDropEvent* event);
    // The dropped filter or mask for this box or for all boxes of its kind; a null event
    // removes it.
    void pushNewFilter(KpGSceneDragDropEvent* event);
    void pushNewMask(KpGSceneDragDropEvent* event);
    // The picture file as new picture of the box (one undo step); *copyFailed tells whether
    // copying it into the product failed.
    bool pushNewImgContent(const QString& path, bool* copyFailed);

protected:
    void pushResizeCommands(QUndoStack* stack) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    void finishConstruction();
    void updateMaskPixmaps();

    KpGIImgContent* myImgContent = nullptr;
    KpResourceMask* myMask = nullptr;
    KpGIImgContent::Quality myQuality = KpGIImgContent::QualityNone;
    QPixmap myTransparencyPixmap;
    QPixmap myForegroundPixmap;
    QPixmap myForegroundTransparencyPixmap;
    QPixmap myBackgroundPixmap;
    QPixmap myForegroundWithAlpha;
    // The shape of the mask in the box colour, made when first painted.
    QPixmap mySilhouette;
    QColor mySilhouetteColor;
    // The foreground and the shape as drawn smaller than their pixels, averaged.
    KpPLUGIN::KpAveragedPixmap myAveragedForeground;
    KpPLUGIN::KpAveragedPixmap myAveragedSilhouette;
    KpFilterImg* myFilter = nullptr;
    mutable QRectF* myVisibleSubRect = nullptr;
};

} // namespace fun_040904

#endif // KPGIIMG_H
