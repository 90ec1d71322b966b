#ifndef KPGSCENE_H
#define KPGSCENE_H

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QMultiMap>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QVector>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsScene>

#include <memory>

#include "KpAveragedPixmap.h"

class QPainterPath;

class QPainter;
class QGraphicsSceneMouseEvent;

namespace fun_040904 {

class KpComplexProduct;
class KpGIBase;
class KpGIPageGroup;
class KpMagnetIndex;
class KpGSceneDragDropEvent;
class KpPage;
class KpResourceMask;
class KpResourcePageTemplate;
class KpTouchEventGScene;

// The scene of one page group: its scene rectangle is the page group's area in layout units.
// It holds the page group item (the root of the page group's layout items) and the list of
// its pages, answers the printable areas, paints the page background and the decoration of
// decorated products, renders itself as a cached icon and as images, and keeps the items the
// undo commands hand over for deletion until it is destroyed itself.
//
// The document is the scene's Qt parent. Output renderers set myIsPrinting (and
// myCurrentPageID for single pages) for the duration of a rendering only.
class KpGScene : public QGraphicsScene
{
    Q_OBJECT

public:
    // The kinds of magnet rectangles: a page's print rectangle, another item's rectangle.
    enum MagnetRole { PageMagnet = 1, ItemMagnet = 2 };

    // Picture qualities of image boxes (KpGIImgContent::Quality): 0 none, 1 thumbnail,
    // 2 preview, 3 original, 4 original reduced to the optimal resolution.
    using Quality = int;

    KpGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup, const QRectF& sceneRect);
    ~KpGScene() override;

    KpComplexProduct* product() const { return myProduct; }
    KpGIPageGroup* pageGroup() const { return myPageGroup; }
    void setPageGroup(KpGIPageGroup* pageGroup) { myPageGroup = pageGroup; }

    // Pages, in the page group's order (not owned; the page group fills the list).
    QList<KpPage*>& pageList() { return myPages; }
    const QList<KpPage*>& pageList() const { return myPages; }
    KpPage* page(int id);
    const KpPage* page(int id) const;
    KpPage* pageAt(int index) const;
    KpPage* pageAt(const QPointF& point) const;
    QList<KpPage*> pages(const QVector<int>& ids) const;
    KpPage* currentPage();
    const KpPage* currentPage() const;
    QList<QGraphicsItem*> itemsInNaturalOrder();

    virtual QRectF currentPrintRect();
    virtual KpResourceMask* decorationMask();
    virtual QRectF decorationRect();
    virtual void resetDecorationRect();
    virtual bool paintsDecoration();
    virtual QRectF originalImageRectInSceneCoordinates();
    // The page area the decoration picture's page rectangle is mapped onto; the biggest-page
    // area unless a scene says otherwise.
    virtual QRectF decorationPageRect();
    virtual bool hasServerBasedImages() const;
    virtual bool reactOnRightClick(KpGIBase* item, QGraphicsSceneMouseEvent* event);
    virtual QRectF decorationRectInImgCoordinates();
    virtual void optimizeQualityForRendering(double factor, QPainter* painter, const QRectF& target,
                                             const QRectF& source, Qt::AspectRatioMode mode);
    virtual void drawBendMean(QPainter* painter, const QRectF& rect);
    virtual QRectF bendMeanRect();
    virtual void touchEvent(KpTouchEventGScene* event);
    virtual void drawDecorationForeground(QPainter* painter, const QRectF& rect);
    virtual void drawDecorationBackground(QPainter* painter, const QRectF& rect);
    virtual void drawDecoration(QPainter* painter, const QRectF& rect, const QPixmap& pixmap);
    virtual void deleteItemLater(KpGIBase* item) const;

    static void fillFrame(QPainter* painter, const QBrush& brush, const QRectF& outer,
                          const QRectF& inner);

    // The geometry of a decoration, apart from where its values come from.
    // Picture rectangle in decoration pixels: one of r's width and height given (0 for the
    // other), the other follows from the page's aspect s (transposed when the product is);
    // with both given r stays as it is and *bothGiven is set.
    static QRectF decorationImgRect(QRectF r, QSizeF s, bool transposed, bool* bothGiven);
    // The scene rectangle the decoration picture covers: R (picture pixels) falls onto S
    // (scene), the picture has the size F; a transposed product turns a decoration that turns
    // with the orientation and shifts one that does not by its alignment (a point of 0, 0.5
    // or 1 per axis). The answer always covers sceneRect (*widened tells when it had to).
    static QRectF decorationGeometry(const QRectF& S, QRectF R, QSizeF F, bool transposed,
                                     bool turnsWithOrientation, const QPointF& alignment,
                                     const QRectF& sceneRect, bool* widened);
    // Whether a picture rendered at the area scale a (target area / source area) with a
    // content transformation of determinant det needs its original for the factor f. The
    // sign of det only says the picture is mirrored.
    static bool needsOriginalForRendering(double a, double det, double f);

    // Drops the cached icon and tells the document that the page group changed (which saves).
    void contentsChanged();
    void invalidateIcon();
    QIcon* asIcon();
    QIcon* renderAsIcon();
    QImage* asImage(const QSize& size, Qt::AspectRatioMode mode, bool optimizeQuality,
                    bool withDecoration);
    QImage* renderAsImage(const QSize& size, Qt::AspectRatioMode mode, bool optimizeQuality,
                          bool withDecoration);

    void setPixmapQuality(Quality quality);
    Quality pixmapQuality() const { return myPixmapQuality; }
    void setMoveMode(bool on);
    void setLayoutEditable(bool editable);
    bool layoutEditable() const { return myLayoutEditable; }
    bool checkLocation(KpGIBase* item, const QString& text);
    // After a change of the item's extent (font, text): asks as checkLocation does, but only
    // when the item now reaches out of the printable area where it did not before (the part
    // outside before the change, partOutsideSaveArea()).
    bool checkChangedLocation(KpGIBase* item, const QPainterPath& outsideBefore);
    // Whether the item now reaches out of the printable area where it did not before (the
    // case in which checkChangedLocation asks).
    static bool reachesFurtherOut(KpGIBase* item, const QPainterPath& outsideBefore);

    double viewScale() const { return myViewScale; }
    // The zoom of the view; the handles of the selected items take their size for it at once.
    void setViewScale(double scale);
    // The selected item one of whose handles lies at the point (scene coordinates), if any.
    QGraphicsItem* selectedHandleAt(const QPointF& point) const;
    // The selected items from the lowest to the uppermost: their handles are drawn in this
    // order, so where two overlap the upper item's handle is seen and takes the press.
    QList<QGraphicsItem*> selectedInStackingOrder() const;

    // Touch mode: entered only by setInTouchMode(true); every mouse press and every
    // setInTouchMode(false) counts up to 10, and two of them leave it.
    bool isInTouchMode() const { return myTouchCounter < 2; }
    void setInTouchMode(bool on);
    void setLastTouchEvent(KpTouchEventGScene* event);
    int countCurrentTouches() const;

    KpGIBase* dragEnteredItem() const { return myDragEnteredItem; }
    void setDragEnteredItem(KpGIBase* item) { myDragEnteredItem = item; }

    // ---- input and drops --------------------------------------------------------------------
    // The items at the point, topmost first (QGraphicsScene::items with the items' shapes),
    // with the pictures whose parts outside their box lie there: an image box with an
    // unselected picture keeps it out of Qt's own lookups (KpGIImg::updatePictureContainment).
    QList<QGraphicsItem*> itemsAt(const QPointF& point) const;
    // Among the items at the point (topmost first) the first selected one, else the topmost.
    QGraphicsItem* topSelectedOrTopItem(const QPointF& point);
    // The scene-level drop: cliparts become new image boxes, page templates, dice templates
    // and styles lay the page under the point out; anything else goes to the item under the
    // mouse. Only while an item accepted the drag.
    virtual void dropEvent(KpGSceneDragDropEvent* event);
    bool tryAddClipart(KpGSceneDragDropEvent* event);
    // A dropped page template, dice template or style laid out on the page under the drop;
    // true when the drop carried one (also when applying it failed with a message).
    virtual bool trySetTemplate(KpGSceneDragDropEvent* event);
    // Runs the template's commands for the page and the drop action (0 counts as 6); on the
    // undo stack (one macro "multiplePageTemplates" for several) or at once. False when the
    // template gives no commands.
    bool setTemplateOnPage(const KpResourcePageTemplate* pageTemplate, KpPage* page,
                           bool useUndoStack, int dropAction);

    // ---- magnets and matching lines ----------------------------------------------------
    // The rectangles an item snaps to while it is moved or resized: role 2, the magnet
    // rectangles of the page group's other items (no backgrounds); role 1, the pages' print
    // rectangles shrunk by 0.01. Role 1 comes first; within a role the newest first.
    virtual QMultiMap<MagnetRole, QRectF> magnetRects(const KpGIBase* item) const;
    // Keeps the magnet rectangles of the item from the press to the release of a drag, so a
    // drag step does not grow with the number of items; magnetRects of that item answers the
    // kept ones until forgetMagnetRects().
    void keepMagnetRects(const KpGIBase* item);
    void forgetMagnetRects();
    // The magnet rectangles of the item sorted for quick lookups (the kept ones while the
    // item is dragged).
    std::shared_ptr<const KpMagnetIndex> magnetIndex(const KpGIBase* item) const;
    // The united print rectangles (inner), the united outer ones and the rectangle half way
    // between them; a scene without pages leaves the three as they are.
    void calculatePrintRectsForMagnets(QRectF& inner, QRectF& outer, QRectF& middle) const;
    // The striped lines that show where an item snapped; the null line shows none.
    void setXMatchingLine(const QLineF& line);
    void setXMatchingLine(double x, const QRectF& a, const QRectF& b);
    void setYMatchingLine(const QLineF& line);
    void setYMatchingLine(double y, const QRectF& a, const QRectF& b);
    const QLineF& xMatchingLine() const { return myXMatchingLine; }
    const QLineF& yMatchingLine() const { return myYMatchingLine; }

    // Items handed over by deleteItemLater, still alive until the scene goes.
    int itemsToDeleteLaterCount() const { return myItemsToDeleteLater.size(); }

    // Written by the output renderers for the duration of a rendering.
    int myCurrentPageID;
    bool myIsPrinting;

signals:
    void itemRightClicked(KpGIBase* item, QGraphicsSceneMouseEvent* event);
    void touchLocationAlert(KpGIBase* item);

protected slots:
    void dummySlot();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

    KpComplexProduct* myProduct;
    KpGIPageGroup* myPageGroup;
    QList<KpPage*> myPages;
    QIcon* myIcon;
    Quality myPixmapQuality;
    double myViewScale;
    bool myLayoutEditable;
    QLineF myXMatchingLine;
    QLineF myYMatchingLine;
    QRectF* myDecorationRect;
    KpGIBase* myDragEnteredItem;
    int myTouchCounter;
    mutable QSet<KpGIBase*> myItemsToDeleteLater;

private:
    void setMatchingLine(QLineF& member, const QLineF& line);
    // The zoom an item's handles are sized for: the view's times the item's own scale.
    double handleScaleOf(const QGraphicsItem* item) const;

    const KpGIBase* myMagnetItem = nullptr;
    bool myMoveMode = false;
    QMultiMap<MagnetRole, QRectF> myKeptMagnetRects;
    std::shared_ptr<const KpMagnetIndex> myKeptMagnetIndex;
    // The decoration's pictures as drawn smaller than their pixels, averaged.
    KpPLUGIN::KpAveragedPixmap myAveragedDecorationBackground;
    KpPLUGIN::KpAveragedPixmap myAveragedDecorationForeground;
};

} // namespace fun_040904

#endif // KPGSCENE_H
