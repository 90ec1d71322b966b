#ifndef KPRUBBERBAND_H
#define KPRUBBERBAND_H

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QGraphicsRectItem>

#include <memory>

class KpAbstractProduct;
class KpAspectRatio;
class QGraphicsScene;

// The interactive crop frame on the picture canvas.  The user draws a new frame by dragging
// outside it, resizes it at eight handles and moves it by dragging inside it; the frame keeps
// the proportion of the current aspect ratio and keeps the product's crop border inside the
// picture.
//
// All coordinates are picture pixels: the scene is the picture at its own size (its scene
// rectangle), and zooming is the view's transform.  The frame is held as x, y, width and
// height, which may be negative during a drag until the next normalisation.  Everything the
// drag does is plain integer geometry on these values; the scene is only asked for the
// picture size, so the band works without any view.
//
// Action codes follow a numeric keypad: 7 8 9 / 4 5 6 / 1 2 3 (corners, edges, inside);
// 10 is a press outside the frame (a new frame).
class KpRubberband : public QGraphicsRectItem
{
public:
    KpRubberband(int x, int y, int width, int height, QGraphicsScene* scene, double z);
    ~KpRubberband() override;

    // ---- aspect ratios ------------------------------------------------------------------
    // Takes the list container over (the ratios stay owned by their products).
    void setAspectRatioList(QList<KpAspectRatio*>* list);
    // Makes the ratio at that position current and refits the frame to it, keeping its
    // top-left corner; a position outside the list changes nothing.
    void setValidAspectRatio(int position);
    void setValidAspectRatio(int position, bool);
    KpAspectRatio* getCurrentAspectRatio() const { return currentRatio; }

    void setColor(const QColor& color);
    QColor color() const { return myColor; }
    virtual void setCurrentProduct(KpAbstractProduct* product);
    KpAbstractProduct* currentProduct() const { return product; }
    // Places the frame and shows it.
    void setStartpoint(const QPoint& topLeft, int width, int height);
    // The frame (not normalised).
    QRect rect() const;
    // Replaces the frame by the largest rectangle of the product inside it, crop border out.
    void refitMaximizedRubberBand();

    // ---- mouse drag (positions already limited to the picture) ------------------------------
    virtual void begin(const QPoint& p);
    virtual void pull(const QPoint& p);
    virtual void move(const QPoint& p);
    virtual void end(const QPoint& p);
    // Moves the frame so that the product's crop border lies inside the picture.
    virtual void testRubberRect();

    int action() const { return myAction; }
    int mode() const { return myMode; }
    int handleTolerance() const { return tolerance; }
    // The handle size and grab tolerance at a horizontal view scale (set by every paint).
    void updateHandleSize(double horizontalScale);
    static int handleSizeForScale(double horizontalScale);

    QPoint leftCenter() const;
    QPoint rightCenter() const;
    QPoint topCenter() const;
    QPoint bottomCenter() const;
    QPoint bottomRight() const;
    bool hitsArea(const QPoint& a, const QPoint& b) const;
    // What a press at the point starts.
    int actionStartedAt(const QPoint& p) const;
    void normalizeRubberband();

    // ---- product geometry ---------------------------------------------------------------
    // The rectangle the product prints when the crop shows the picture, crop border included.
    static QRect productRect(const KpAbstractProduct* product, const QRect& crop);
    // The inverse: the crop whose product rectangle fills the rectangle.
    static QRect refitMaximizedRubberBand(const KpAbstractProduct* product, const QRect& rect);
    // True when the product has a usable crop border (positive print size, a border).
    static bool hasCropBorder(const KpAbstractProduct* product);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

private:
    int pictureWidth() const;
    int pictureHeight() const;
    void setFrame(int x, int y, int width, int height);
    void takeWorkingRect();
    void syncItem();
    void keepCropBorderInside();
    double switchIfAllowed(double q) const;

    QList<KpAspectRatio*>* ratioList = nullptr;
    KpAspectRatio* currentRatio = nullptr;
    std::unique_ptr<KpAspectRatio> ownRatio;
    QColor myColor;
    int tolerance = 0;
    int handleSize = 7;
    QRect work;
    QPoint lastPos;
    int myAction = 0;
    int myMode = 0;
    KpAbstractProduct* product = nullptr;

    int fx = 0;
    int fy = 0;
    int fw = 0;
    int fh = 0;
};

#endif // KPRUBBERBAND_H
