#ifndef KPFUNGSCENE_H
#define KPFUNGSCENE_H

// The scene of a fun product's page group: the sheet's size changes between the sizes at the
// product's smallest and largest aspect ratio (one undo macro "resizePage" per drag), the
// sheet lies inside the biggest possible sheet by the decoration's alignment, an empty sheet
// shows "Your picture", and the margin band is marked.

#include <QtGui/QTransform>

#include "KpGScene.h"
#include "KpGView.h"

namespace fun_040904 {

class KpFunProduct;

class KpFunGScene : public KpGScene
{
    Q_OBJECT

public:
    KpFunGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup, const QRectF& sceneRect);
    ~KpFunGScene() override;

    KpFunProduct* funProduct();
    const KpFunProduct* funProduct() const;
    QSizeF minimalPageSize() const;
    QSizeF maximalPageSize() const;
    QSizeF biggestPageSize() const;

    bool paintsDecoration() override;
    QRectF originalImageRectInSceneCoordinates() override;
    // The decoration (a canvas frame), made for the biggest sheet, is stretched onto the sheet
    // as it is now: a smaller size leaves no empty band between the sheet and the frame.
    QRectF decorationPageRect() override;
    virtual QTransform sceneRectPlacement();
    virtual void startPageSizeChange();
    virtual void setPageSize(bool towardsMaximal, double amount);
    void setPageSize(const QSizeF& size);
    virtual void endPageSizeChange();
    bool pageSizeChanging() const { return myPageSizeChanging; }

    QRectF sceneRectInOriginalImageRectCoordinatesBoundingRect();
    QImage renderSceneOnPossibleArea(const QSize& size);

    // The geometry, apart from the scene: the alignment point of the decoration, the biggest
    // page's area in scene coordinates and the mapping of scene coordinates into it.
    QPointF alignmentPoint();
    bool decorationTurns();
    static QRectF biggestPageArea(const QRectF& sceneRect, const QSizeF& biggest, bool turned,
                                  bool turns, const QPointF& alignment);
    static QTransform placement(const QRectF& sceneRect, const QSizeF& biggest, bool turned,
                                bool turns, const QPointF& alignment);

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    bool myPageSizeChanging = false;
    QRectF myOldPageRect;
    QRectF myOldPageGroupRect;
    QRectF myOldSceneRect;
    KpGIBase* myBackgroundItem = nullptr;
};

// The graphics view of fun products; its class lets the fun editor widget find it.
class KpFunGView : public KpGView
{
    Q_OBJECT

public:
    explicit KpFunGView(QWidget* parent = nullptr) : KpGView(parent) {}
    ~KpFunGView() override {}
};

} // namespace fun_040904

#endif // KPFUNGSCENE_H
