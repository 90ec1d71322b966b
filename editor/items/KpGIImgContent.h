#ifndef KPGIIMGCONTENT_H
#define KPGIIMGCONTENT_H

// The picture inside an image box: a pixmap item, child of the box, showing one image
// resource (a customer's picture or an included one), moved and scaled inside the box, which
// clips it.
//
// Transformation model: the logical matrix M (matrixGI) maps original-picture pixels into the
// box; the loaded pixmap (thumbnail, preview, original, print copy) has its own pixmapMatrix
// from original pixels to pixmap pixels, and the Qt transform T is kept so that
// M = pixmapMatrix × T (Qt's row-vector order: pixmapMatrix first). Changing the loaded
// pixmap re-sets M, so the picture never jumps; the layout XML stores M only.
//
// Painting applies the box's filter and mask to the pixmap; the result is kept until the
// pixmap, the transform, the box's rectangle, mask or filter change, so that moving a box
// repaints without computing the mask again.

#include <QtGui/QPixmap>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsPixmapItem>

#include "KpAveragedPixmap.h"
#include "KpGIBase.h"

#include <optional>

namespace fun_040904 {

class KpGIImg;
class KpLayerOptimizeData;
class KpResourceImg;

class KpGIImgContent : public KpGIBase, public QGraphicsPixmapItem
{
public:
    enum Quality { QualityNone = 0, QualityThumb = 1, QualityPreview = 2, QualityOriginal = 3,
                   QualityPrint = 4 };

    KpGIImgContent(const QDomElement& element, KpComplexProduct& product);
    explicit KpGIImgContent(KpResourceImg* resource);
    ~KpGIImgContent() override;

    static KpGIImgContent* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    static KpGIImgContent* createNewImg(const QString& path, const QDir& productDir, bool* ok);
    static KpGIImgContent* createNewImg(const QImage& image, const QDir& productDir);
    static KpGIImgContent* createNewImg(KpResourceImg* resource);

    enum { Type = UserType + 4 };
    int type() const override { return Type; }

    // ---- KpGIBase ------------------------------------------------------------------------
    void prepareDelete() override;
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    // The pixmap's own rectangle, without the half pixel all round that Qt gives a selectable
    // pixmap item: a corner handle scales the picture about the opposite corner itself, so the
    // sides held in place stay where they are.
    QRectF selectionRect() const override;
    int orderQuality() const override;
    void turn(bool clockwise) override;
    void removeFromScene() override;
    QStringList checkQuality() const override;
    QStringList checkCompletness() const override;
    QTransform matrixGI() const override;
    void setMatrixGI(const QTransform& matrix, bool combine) override;
    void setMoveMode(bool on) override;
    bool hasContent() const override { return myResourceImg != nullptr; }
    bool canEdit() const override { return myResourceImg != nullptr; }
    bool allowEdit() const override;
    bool allowEditDefault() const override;
    bool canTurn() const override { return true; }
    void editItem() override;
    KpGIBase* tryCopy(KpGIBase&) const override { return nullptr; }
    void changeZ(bool neighbour, bool front) override;
    bool acceptsMultiTouch() const override { return false; }
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    void init() override;
    bool canResize() const override;
    bool canRotate() const override { return false; }
    QString toolTipText() const override;

    // ---- Qt item -------------------------------------------------------------------------
    // The picture with a margin for its frame and handles; a selected picture is hit also on
    // its handles, which lie outside it (and outside its box).
    QRectF boundingRect() const override { return boundingRectGI(); }
    void prepareBoundsChangeGI() override { prepareGeometryChange(); }
    QPainterPath shape() const override;
    bool contains(const QPointF& point) const override { return containsGI(point); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;
    virtual void paintPixmap(QPainter* painter, const QStyleOptionGraphicsItem* option,
                             const QPixmap& pixmap, bool smooth);

    // ---- picture -------------------------------------------------------------------------
    KpResourceImg* resourceImg() const { return myResourceImg; }
    void setResourceImg(KpResourceImg* resource);
    Quality quality() const { return myQuality; }
    void setQuality(Quality quality, bool keepOld);
    QTransform pixmapMatrix() const { return myPixmapMatrix; }
    // The Euclidean distance of two points.
    static double eucleadianDistance(const QPointF& a, const QPointF& b);
    bool doNotOptimize() const { return myDoNotOptimize; }
    void setDoNotOptimize(bool on) { myDoNotOptimize = on; }
    QString src() const { return mySrc; }
    // The image box this content lies in, or null.
    KpGIImg* box() const;

    // Picture pixels per inch on the product (10 × unit factor / √|det M|).
    virtual double dpi() const;
    // Moves the content back so that it covers the box's visible area where it can.
    void keepCovering();
    // Moves to p and scales by s; a shrink that uncovers the visible area is taken back.
    void executeScaleEvent(const QPointF& p, double s) override;
    // The base's move, then back to covering the box's visible area.
    void moveEvent(QGraphicsSceneMouseEvent* event) override;
    // The host counts the pictures the product uses.
    void modifyUsageQuantity(bool added);
    void raiseExceptionIfShouldRender(const QString& text);
    bool addImgElementToCurrentOrderPageElement();
    // Makes the box's mask transparency the pixmap's alpha channel.
    void applyMaskTransparency(QPixmap& pixmap) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void fitPixmap();
    // The layer record of the picture for the layered order printer.
    KpLayerOptimizeData layerData() const;
    void unload(Quality old);
    QPixmap processedPixmap();

    QString mySrc;
    KpResourceImg* myResourceImg = nullptr;
    QTransform myPixmapMatrix;
    Quality myQuality = QualityNone;
    bool myDoNotOptimize = false;

    // The filtered and masked pixmap of the last paint and what it was made from.
    struct ProcessedSource
    {
        qint64 pixmap = 0;
        qint64 transparency = 0;
        QString filter; // empty without a filter
        QTransform transform;
        QRectF boxRect;
        bool operator==(const ProcessedSource& other) const;
    };
    QPixmap myProcessed;
    std::optional<ProcessedSource> myProcessedSource;
    // Reduced copies of what is drawn smaller than its pixels: the whole picture, the
    // picture as the box shows it, the box's mask foreground.
    KpPLUGIN::KpAveragedPixmap myAveragedWhole;
    KpPLUGIN::KpAveragedPixmap myAveragedShown;
    KpPLUGIN::KpAveragedPixmap myAveragedForeground;
};

} // namespace fun_040904

#endif // KPGIIMGCONTENT_H
