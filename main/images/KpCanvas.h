#ifndef KPCANVAS_H
#define KPCANVAS_H

// The editing surface of one picture: the picture as a pixmap item on a graphics scene, the
// crop frame on top of it, the picture operations of the picture editor with one step of
// undo and redo and the way back to the original, and the view that shows the scene zoomed
// and centred and turns mouse positions into picture pixels.
//
// A canvas edits either a store picture (store mode: the result becomes a new store picture
// when the dialog asks for it) or a QImage owned by the caller (memory mode: the caller's
// image always holds what the canvas shows).  The undo, redo and original pictures are
// always copies of the canvas's own, never the caller's image.

#include "KpAveragedPixmap.h"
#include "KpImage.h"
#include "KpImageManipulator.h"
#include "KpQuitHandler.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QPixmap>
#include <QtGui/QTransform>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsView>

#include <atomic>
#include <functional>
#include <optional>

class QMouseEvent;
class KpAbstractProduct;
class KpAspectRatio;
class KpBrightnessDialog;
class KpRubberband;

// Shows one picture at its own size; where the view shows it smaller, averaged as the
// thumbnails are (KpAveragedPixmap).
class KpCanvasPixmap : public QGraphicsRectItem
{
public:
    explicit KpCanvasPixmap(QGraphicsScene* scene);
    virtual void setImage(QImage* image);
    // Shows the image over size scene pixels: a picture read reduced covers the place of the
    // whole picture, whose pixels the scene counts.
    void setImage(QImage* image, const QSize& size);
    int contentWidth() const { return shown.width(); }
    int contentHeight() const { return shown.height(); }
    const QPixmap& shownPixmap() const { return pixmap; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

private:
    QPixmap pixmap;
    QSize shown{0, 0};
    KpPLUGIN::KpAveragedPixmap averaged;
};

class KpCanvas : public QGraphicsScene, public KpQuitHandler
{
    Q_OBJECT
public:
    KpCanvas(QObject* parent, const char* name);
    ~KpCanvas() override;

    // Store pictures are worked on upright, turned by their EXIF orientation, as they are
    // printed (the picture editor, which stores its result without EXIF).  Off, the canvas
    // keeps the file's own pixels, in which a cart line's crop rectangle is given.
    void setWorkUpright(bool on) { workUpright = on; }

    // Runs the brightness dialog on the picture already handed to it; answers the dialog's
    // result (QDialog::Accepted to apply its values).  Replaceable for tests.
    // The name a page names its canvas and view after: the given name, else the name of the
    // page's nearest named ancestor.  Without any, the program stops.
    static QString ownerName(QWidget* page, const char* name);

    using BrightnessRunner = std::function<int(KpBrightnessDialog* dialog)>;
    static void setBrightnessRunner(BrightnessRunner runner);

    virtual void aboutToShow();
    // The picture aboutToShow() was to show could not be read (the customer was told in a box).
    bool pictureUnreadable() const { return unreadable; }
    virtual void aboutToHide();
    // Lets go of the full picture and every copy of it (undo, redo, the original, the shown
    // pixmap) once the dialog that showed it has closed: a closed dialog holds no picture.
    // The next aboutToShow reads the picture again.  Unsaved edits of a store picture are kept,
    // unless |always| (a new picture to work on replaces them).
    void releasePicture(bool always = false);
    virtual void beginRubberband(int x, int y);
    virtual void pullRubberband(int x, int y);
    virtual void endRubberband(int x, int y);
    virtual QPoint rubberBandCenter();
    // One edit of the picture editor: applied to the picture shown at once, and to the whole
    // picture when it is saved.  Rectangles are in the pixels of the whole picture as it was
    // before the edit.
    struct Step
    {
        enum Kind { TurnLeft, TurnRight, Mirror, Invert, Grey, RedEyes, Crop, Optimize, Brightness, Replace };
        Kind kind = Invert;
        QRect rect;
        int brightness = 0;
        int contrast = 0;
        float brightnessFactor = 1.0f;
        float contrastFactor = 1.0f;
        QImage picture; // Replace: the picture that takes the place of the one edited
    };
    // The edit on image, a picture of size whole pixels (or a reduced read of one): rectangles
    // are scaled to the pixels image has; size becomes the whole picture's after the edit.
    static void applyStep(KpImageManipulator& manipulator, QImage& image, QSize& size, const Step& step);
    // The store picture read reduced to box (whole for an empty box), upright, with the edits.
    static QImage rendered(const KpImagePtr& picture, const QSize& box, const QList<Step>& edits);
    // Whether the store picture with the edits can be saved a band of rows at a time: a colour
    // JPEG standing upright as it lies (or only mirrored), edits that keep its rows together
    // (no quarter turn, no composed picture, cuts inside the picture).
    static bool savesInBands(const KpImagePtr& picture, const QList<Step>& edits);
    // Writes the store picture with the edits to path as a JPEG, as rendered() and the encoder
    // would write the whole picture, reading, editing and encoding a band of rows at a time:
    // the whole picture is never held.  An edit that needs a measure of the whole picture
    // (automatic levels, contrast) takes a reading pass of its own first.  A stop set meanwhile
    // ends it at the next band (false; the file is left unfinished for the caller to remove).
    static bool saveInBands(const KpImagePtr& picture, const QList<Step>& edits, const QString& path,
                            const std::atomic<bool>* stop = nullptr);
    // The size of the picture worked on, in its whole pixels: the scene, the crop frame and
    // every rectangle count in them, whatever resolution the picture is held at.
    QSize pictureSize() const { return full; }
    // The edits since the store picture was read.
    const QList<Step>& editSteps() const { return steps; }
    // The view shows scale screen pixels per picture pixel: a picture held at less is read
    // again at finer times that resolution (up to the whole picture, within maxHeldPixels).
    // A zoom reads four times finer, so that the view averages what it shows; the picture
    // shown whole in a larger area is read at the area's own resolution.
    void showAtScale(double scale, double finer = 4.0);
    static const qint64 maxHeldPixels = qint64(16) << 20;
    // True when the last syncKpImage(true) was cancelled by the customer.
    bool lastStoreCancelled() const { return storeCancelled; }

    // The frame gets a copy of the list (the ratios stay with their owner); entry 0 is chosen.
    virtual void setRubberAspectRatioList(QList<KpAspectRatio*>* list);
    virtual void setCurrentProduct(KpAbstractProduct* product);
    virtual KpImagePtr currentImage();
    // With true, stores the picture as a new store picture and makes it the current one;
    // answers the current picture.
    virtual KpImagePtr syncKpImage(bool store);
    // True when the last syncKpImage(true) could not write the picture into the store.
    bool lastStoreFailed() const { return storeFailed; }
    // True when it failed because the picture could not be read again for the edits (its
    // copy in the program lost or damaged meanwhile), not at writing.
    bool lastStoreSourceUnread() const { return storeFailed && storeSourceUnread; }
    void onQuit() override;

    // Memory mode: forget the caller's image (it is left as it is).
    void invalidateMyImage();
    // Memory mode: the caller's image gets back its content from when work began.
    void restoreCallerImage();
    bool inMemoryMode() const { return memoryMode; }

    void setEdited(bool e);
    bool isEdited() const { return edited; }
    // Crop frame hidden, marked edited, shown; with resetZoom the view fits the picture anew.
    void setCleanEditedState(bool resetZoom = false);
    bool watchingEmptyImage() const;
    int contentWidth() const;
    int contentHeight() const;
    static double calcRescaleFactor(const QImage* a, const QImage* b);

    KpAspectRatio* aspectRatio() const;
    void resetRubberBand();
    QRect rubberRect();
    void setRubberRect(QRect r);
    bool checkRubberValidForOperation(bool warn);
    QPoint realRubberPoint(QPoint p) const;
    KpRubberband* rubberband() const { return frame; }

    bool hasBeenCropped(bool mark);
    bool hasBeenRotated(bool mark);
    bool isCropped() const { return cropped; }
    bool isRotated() const { return rotated; }

    // The picture being edited (null when none).
    const QImage* workImage() const { return image; }
    bool hasUndo() const { return undoImage != nullptr; }
    bool hasRedo() const { return redoImage != nullptr; }
    bool isShown() const { return visible; }
    // How the picture work began on became the one shown: a map of picture coordinates
    // (pixel edges) when only turns and mirrors changed its geometry, none when it was cut or
    // composed anew.
    std::optional<QTransform> pictureMapping() const { return mapping; }

signals:
    void newContent(bool resetZoom);
    void canUndo(bool);
    void canRedo(bool);
    void canBackToOriginal(bool);
    void rescale(double factor);

public slots:
    virtual void workOnImage(KpImagePtr picture);
    virtual void workOnImage(QImage* img);
    virtual void showPixmap(bool resetZoom);
    void showPixmap();
    virtual void rotateLeft();
    virtual void rotateRight();
    virtual void optimizeImage();
    virtual void adjustBrightnessAndContrast();
    virtual void turnGray();
    virtual void removeRedEyes();
    virtual void crop();
    virtual void undo();
    virtual void backToOriginal();
    virtual void redo();
    virtual void setRubberAspectRatio(int i);
    virtual void setRubberAspectRatioMax(int i);
    virtual void switchToolTip() {}
    virtual void mirror();
    virtual void invert();
    virtual void photoFun();
    virtual void maximizeRubberRect();
    virtual void clearRubberRect();
    virtual void testRubberRect();
    virtual void saveAlways();
    virtual void pinfo(QString) {}
    virtual void noSelectionWarning();

private:
    void dropUndoAndRedo();
    // The current store picture read for the screen (reduced where it is larger), as the editor
    // works on it; null when it cannot be read or the customer cancelled (*cancelled).
    QImage* loadCurrent(bool* cancelled);
    // Applies the edit to the picture shown, the picture before it becoming the undo picture.
    void doStep(const Step& step);
    QSize readBox() const;
    void newUndoImage(QImage* img, bool copy);
    void newRedoImage(QImage* img, bool copy);
    // Replaces the image by a new one (taken over), the old one becoming the undo picture.
    void replaceImage(QImage* next);
    void copyIntoCaller();
    void checkFunTool(bool show);
    // The shown picture was turned or mirrored (the map of the operation on the picture as it
    // is now), or lost its geometry (none).
    void mapPicture(const std::optional<QTransform>& step);

    bool visible = false;
    bool unreadable = false;
    KpImagePtr shownPicture;
    KpImagePtr current;
    QImage* undoImage = nullptr;
    QImage* redoImage = nullptr;
    QImage* original = nullptr;
    QImage* image = nullptr;
    // pictureMapping() of the image, of the undo picture and of the redo picture.
    std::optional<QTransform> mapping = QTransform();
    std::optional<QTransform> undoMapping = QTransform();
    std::optional<QTransform> redoMapping = QTransform();
    // The edits and the whole picture's size of the image, of the undo and of the redo picture.
    QList<Step> steps;
    QList<Step> undoSteps;
    QList<Step> redoSteps;
    QSize full;
    QSize undoFull;
    QSize redoFull;
    bool storeCancelled = false;
    bool storeSourceUnread = false;
    QImage* callerImage = nullptr;
    QImage startImage;
    KpRubberband* frame = nullptr;
    KpCanvasPixmap* pixmapItem = nullptr;
    KpImageManipulator manipulator;
    bool edited = false;
    bool storeFailed = false;
    bool cropped = false;
    bool rotated = false;
    bool memoryMode = false;
    bool workUpright = false;
    int optimizeAnswer = 0;
    QObject* myParent = nullptr;

    static BrightnessRunner brightnessRunner;
};

class KpImageCanvasView : public QGraphicsView
{
    Q_OBJECT
public:
    KpImageCanvasView(QGraphicsScene* canvas, QWidget* parent, const char* name,
                      Qt::WindowFlags flags = Qt::WindowFlags());

    // The world matrix that shows content of that size at the zoom in a viewport of that
    // size: centred (integer offset) where it is smaller than the viewport, then scaled.
    static QTransform worldMatrix(int contentWidth, int contentHeight, double zoom,
                                  int visibleWidth, int visibleHeight);
    // 20,000,000 / (width x height) of the zoomed contents the view shows, in integer
    // arithmetic.
    static double maxZoomFactorFor(qint64 contentsWidth, qint64 contentsHeight);
    // The factor a zoom change applies: capped by the largest factor (nothing is enlarged
    // when that is below 1) and, unless unbounded, never below the smallest zoom.
    static double limitedFactor(double f, bool unbounded, double zoom, double smallestZoom,
                                double maxFactor);

    virtual QPoint topLeft();
    virtual QPoint getCenter();
    virtual QPoint zoomCenter();
    virtual double zoomFactor() const { return zoom; }
    double smallestZoomFactor() const { return smallestZoom; }
    virtual double maxZoomFactor();
    virtual void changeZoomFactor(double f, bool unbounded);
    virtual void recalcWorldMatrix();
    QTransform worldTransform() const { return world; }
    // The canvas point under a viewport position.
    QPoint canvasPoint(const QPoint& viewportPos) const;
    void transformMouseCoords(QMouseEvent* e, int* x, int* y);

    QString toolTipContent() { return QString(); }
    QString getImagePath() { return QString(); }

public slots:
    virtual void zoomIn();
    virtual void zoomOut();
    virtual void rescale2(double f);
    virtual void rescale(double f);
    virtual void aboutToShow(int index);
    void initZoom(bool resetZoom);
    void initZoom();
    void changeToolTip() {}

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    KpCanvas* canvas() const;
    // Once the events at hand are handled, the picture is read again if the view now shows it
    // at more pixels than were read of it.
    void readForZoomSoon();

    double zoom = 1.0;
    double fitZoom = 0.0;
    double smallestZoom = 1.0;
    QTransform world;
    QTransform inverse;
};

#endif // KPCANVAS_H
