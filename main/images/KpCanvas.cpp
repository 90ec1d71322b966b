#include "KpCanvas.h"

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpBrightnessDialog.h"
#include "KpFatal.h"
#include "KpImageDisplay.h"
#include "KpImageEditorFactory.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpPhotoFunController.h"
#include "KpRubberband.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <limits>

#include "KpWaitCursor.h"


// ---- pixmap item ---------------------------------------------------------------------------

KpCanvasPixmap::KpCanvasPixmap(QGraphicsScene* scene) : QGraphicsRectItem(nullptr)
{
    setPen(Qt::NoPen);
    if (scene)
        scene->addItem(this);
}

void KpCanvasPixmap::setImage(QImage* image)
{
    prepareGeometryChange();
    pixmap = (image && !image->isNull()) ? QPixmap::fromImage(*image) : QPixmap();
    averaged.clear();
    setRect(0, 0, pixmap.width(), pixmap.height());
}

QRectF KpCanvasPixmap::boundingRect() const
{
    return QRectF(0, 0, pixmap.width(), pixmap.height());
}

void KpCanvasPixmap::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!pixmap.isNull())
        averaged.draw(painter, QRectF(0, 0, pixmap.width(), pixmap.height()), pixmap);
}

// ---- canvas --------------------------------------------------------------------------------

KpCanvas::BrightnessRunner KpCanvas::brightnessRunner;

void KpCanvas::setBrightnessRunner(BrightnessRunner runner)
{
    brightnessRunner = std::move(runner);
}

QString KpCanvas::ownerName(QWidget* page, const char* name)
{
    if (name && *name)
        return QString::fromUtf8(name);
    for (QObject* o = page ? page->parent() : nullptr; o; o = o->parent()) {
        if (!o->objectName().isEmpty())
            return o->objectName();
    }
    KpFatal::stop(QStringLiteral("*** No name given and ancestors are unnamed too; bailing out."));
}

KpCanvas::KpCanvas(QObject* parent, const char* name) : QGraphicsScene(parent), myParent(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // The crop frame asks the scene for the picture size: the scene keeps a rectangle of its
    // own from the start.
    setSceneRect(0, 0, 475, 475);
    pixmapItem = new KpCanvasPixmap(this);
    pixmapItem->setZValue(5.0);
    pixmapItem->setPos(0, 0);
    pixmapItem->show();
    frame = new KpRubberband(0, 0, 1, 1, this, 10.0);
    setEdited(false);
    KpMainWindow::notifyQuit(this);
}

KpCanvas::~KpCanvas()
{
    delete undoImage;
    delete redoImage;
    delete original;
    delete image;
    // The frame and the pixmap item are items of the scene and go with it.
}

void KpCanvas::dropUndoAndRedo()
{
    delete undoImage;
    undoImage = nullptr;
    delete redoImage;
    redoImage = nullptr;
    emit canUndo(false);
    emit canRedo(false);
}

void KpCanvas::mapPicture(const std::optional<QTransform>& step)
{
    if (!step)
        mapping.reset();
    else if (mapping)
        mapping = *mapping * *step;
}

void KpCanvas::newUndoImage(QImage* img, bool copy)
{
    delete undoImage;
    undoImage = (img && copy) ? new QImage(img->copy()) : img;
    undoMapping = mapping;
    // In store mode the store picture itself is the original, so there always is one.
    emit canBackToOriginal(original != nullptr || (!memoryMode && current));
    emit canUndo(undoImage != nullptr);
}

void KpCanvas::newRedoImage(QImage* img, bool copy)
{
    delete redoImage;
    redoImage = (img && copy) ? new QImage(img->copy()) : img;
    redoMapping = mapping;
    emit canRedo(redoImage != nullptr);
}

void KpCanvas::replaceImage(QImage* next)
{
    QImage* old = image;
    image = next;
    newUndoImage(old, false);
}

void KpCanvas::copyIntoCaller()
{
    if (memoryMode && callerImage && image && callerImage != image)
        *callerImage = image->copy();
}

void KpCanvas::checkFunTool(bool show)
{
    if (auto* editor = qobject_cast<KpImageEditor*>(myParent))
        editor->checkFunEditorUsed(show);
}

void KpCanvas::workOnImage(KpImagePtr picture)
{
    dropUndoAndRedo();
    delete original;
    original = nullptr; // the store picture itself is the original
    emit canBackToOriginal(true);
    resetRubberBand();
    current = picture;
    mapping = QTransform();
    memoryMode = false;
    callerImage = nullptr;
    startImage = QImage();
    checkFunTool(true);
    if (visible)
        aboutToShow();
    cropped = false;
    rotated = false;
}

void KpCanvas::workOnImage(QImage* img)
{
    // Nothing of the picture worked on before stays while the caller's is copied.
    releasePicture(true);
    callerImage = img;
    startImage = img ? img->copy() : QImage();
    // The canvas edits a picture of its own; the caller's image receives every result.
    image = new QImage(startImage);
    mapping = QTransform();
    memoryMode = true;
    delete original;
    original = new QImage(startImage);
    emit canBackToOriginal(true);
    if (frame)
        frame->hide();
    current = KpImagePtr();
    checkFunTool(false);
    if (visible)
        aboutToShow();
    cropped = false;
    rotated = false;
}

void KpCanvas::invalidateMyImage()
{
    if (memoryMode)
        callerImage = nullptr;
}

void KpCanvas::restoreCallerImage()
{
    if (memoryMode && callerImage)
        *callerImage = startImage;
}

QImage* KpCanvas::loadCurrent()
{
    // Edited pictures are stored as JPEG: the editor works on what will be stored, with
    // transparent parts on white (as the store hands every picture out).
    return workUpright ? current->loadUpright() : current->loadImage(nullptr, nullptr);
}

void KpCanvas::aboutToShow()
{
    visible = true;
    unreadable = false;
    if (!memoryMode && image) {
        if (edited)
            saveAlways();
        delete image;
        image = nullptr;
        dropUndoAndRedo();
    }
    if (!memoryMode && current) {
        // The picture shown before goes before the next is read: stepping between two large
        // pictures holds one of them at a time, never the one left and the one coming.
        pixmapItem->setImage(nullptr);
    }
    if (!current) {
        if (!memoryMode) {
            delete image;
            image = new QImage();
        }
        showPixmap(true);
    } else {
        {
            KpWaitCursor wait;
            image = loadCurrent();
            mapping = QTransform();
            if (!image) {
                KpImageDisplay::imageDeletedRequester(current.get());
                image = new QImage();
                unreadable = true;
            }
            showPixmap(true);
        }
    }
    shownPicture = current;
}

void KpCanvas::aboutToHide()
{
    visible = false;
}

void KpCanvas::releasePicture(bool always)
{
    if (!always && (visible || (!memoryMode && edited)))
        return;
    dropUndoAndRedo();
    delete image;
    image = nullptr;
    delete original;
    original = nullptr;
    startImage = QImage();
    callerImage = nullptr;
    pixmapItem->setImage(nullptr);
}

KpImagePtr KpCanvas::syncKpImage(bool store)
{
    storeFailed = false;
    if (store && image && !memoryMode) {
        const QString title = shownPicture ? shownPicture->getImageTitle() : QString();
        const QString path = shownPicture ? shownPicture->getOriginalFileSystemFullpath() : QString();
        KpImagePtr made = KpImage::newMemoryImage(*image, title, path);
        if (made) {
            current = made;
            shownPicture = made;
            setEdited(false);
        } else {
            // The edits stay on the canvas, marked unsaved; the current picture is the old one.
            qWarning("KpCanvas::syncKpImage --- WARNING: the edited picture could not be stored.");
            storeFailed = true;
        }
    }
    return current;
}

KpImagePtr KpCanvas::currentImage()
{
    return current;
}

void KpCanvas::setEdited(bool e)
{
    edited = e;
    if (mainApplicationWindow)
        mainApplicationWindow->setSaveImageEnabled(e);
    if (e)
        copyIntoCaller();
}

void KpCanvas::setCleanEditedState(bool resetZoom)
{
    if (frame)
        frame->hide();
    setEdited(true);
    showPixmap(resetZoom);
}

void KpCanvas::showPixmap(bool resetZoom)
{
    const int w = image ? image->width() : 0;
    const int h = image ? image->height() : 0;
    // An empty rectangle would leave the scene to measure its items, and the crop frame
    // measures itself by the scene: an unreadable picture keeps a rectangle of one pixel.
    setSceneRect(0, 0, qMax(w, 1), qMax(h, 1));
    pixmapItem->setImage(image);
    update();
    emit newContent(resetZoom);
}

void KpCanvas::showPixmap()
{
    showPixmap(false);
}

bool KpCanvas::watchingEmptyImage() const
{
    return !image || image->width() == 0 || image->height() == 0;
}

int KpCanvas::contentWidth() const
{
    return pixmapItem ? pixmapItem->contentWidth() : 1;
}

int KpCanvas::contentHeight() const
{
    return pixmapItem ? pixmapItem->contentHeight() : 1;
}

double KpCanvas::calcRescaleFactor(const QImage* a, const QImage* b)
{
    if (!a || !b || b->width() == 0 || b->height() == 0)
        return 1.0;
    return std::sqrt((double(a->height()) * a->width()) / (double(b->height()) * b->width()));
}

// ---- crop frame ----------------------------------------------------------------------------

void KpCanvas::setRubberAspectRatioList(QList<KpAspectRatio*>* list)
{
    if (!frame)
        return;
    frame->setAspectRatioList(new QList<KpAspectRatio*>(list ? *list : QList<KpAspectRatio*>()));
    setRubberAspectRatio(0);
}

void KpCanvas::setRubberAspectRatio(int i)
{
    if (!frame)
        return;
    frame->setValidAspectRatio(i);
    update();
}

void KpCanvas::setRubberAspectRatioMax(int i)
{
    if (!frame)
        return;
    frame->setValidAspectRatio(i, false);
    maximizeRubberRect();
    update();
}

KpAspectRatio* KpCanvas::aspectRatio() const
{
    return frame ? frame->getCurrentAspectRatio() : nullptr;
}

void KpCanvas::setCurrentProduct(KpAbstractProduct* product)
{
    if (frame)
        frame->setCurrentProduct(product);
}

void KpCanvas::testRubberRect()
{
    if (frame)
        frame->testRubberRect();
}

void KpCanvas::resetRubberBand()
{
    if (!frame)
        return;
    frame->setStartpoint(QPoint(0, 0), 0, 0);
    frame->hide();
}

QRect KpCanvas::rubberRect()
{
    update();
    return frame ? frame->rect().normalized() : QRect();
}

void KpCanvas::setRubberRect(QRect r)
{
    if (!frame)
        return;
    frame->setStartpoint(r.topLeft(), r.width(), r.height());
    frame->setColor(Qt::red);
}

void KpCanvas::maximizeRubberRect()
{
    KpAspectRatio* ratio = aspectRatio();
    if (!ratio || !image)
        return;
    const QSize fit = ratio->fitCoordinates(image->width(), image->height(), false);
    setRubberRect(QRect((image->width() - fit.width()) / 2, (image->height() - fit.height()) / 2,
                        fit.width(), fit.height()));
    frame->refitMaximizedRubberBand();
}

void KpCanvas::clearRubberRect()
{
    if (myParent) {
        if (auto* box = myParent->findChild<QComboBox*>(QStringLiteral("aspectRatioComboBox")))
            box->setCurrentIndex(0);
    }
    if (frame)
        frame->setValidAspectRatio(0, false);
    maximizeRubberRect();
    KpApplicationConfig* config = KpApplicationConfig::instance();
    if (config && config->forceFullframe())
        setRubberRect(QRect(0, 0, 0, 0));
}

bool KpCanvas::checkRubberValidForOperation(bool warn)
{
    if (frame && frame->isVisible()) {
        const QRect r = frame->rect();
        if (std::abs(r.width()) > 2 && std::abs(r.height()) > 2)
            return true;
    }
    if (warn)
        noSelectionWarning();
    return false;
}

QPoint KpCanvas::rubberBandCenter()
{
    if (checkRubberValidForOperation(false))
        return frame->rect().normalized().center();
    return QPoint(-1, -1);
}

QPoint KpCanvas::realRubberPoint(QPoint p) const
{
    const int w = int(sceneRect().width());
    const int h = int(sceneRect().height());
    return QPoint(qBound(0, p.x(), qMax(0, w)), qBound(0, p.y(), qMax(0, h)));
}

void KpCanvas::beginRubberband(int x, int y)
{
    if (!frame)
        return;
    frame->begin(realRubberPoint(QPoint(x, y)));
    update();
}

void KpCanvas::pullRubberband(int x, int y)
{
    if (!frame)
        return;
    frame->pull(realRubberPoint(QPoint(x, y)));
    update();
}

void KpCanvas::endRubberband(int x, int y)
{
    if (!frame)
        return;
    frame->end(realRubberPoint(QPoint(x, y)));
    update();
}

bool KpCanvas::hasBeenCropped(bool mark)
{
    const bool before = cropped;
    cropped = mark;
    return before;
}

bool KpCanvas::hasBeenRotated(bool mark)
{
    const bool before = rotated;
    rotated = mark;
    return before;
}

// ---- picture operations --------------------------------------------------------------------

void KpCanvas::rotateLeft()
{
    if (watchingEmptyImage())
        return;
    const int width = image->width();
    replaceImage(manipulator.turnLeft(image));
    // (x, y) becomes (y, width - x).
    mapPicture(QTransform(0, -1, 1, 0, 0, width));
    // Turned, the picture has the other shape: the view fits it anew.
    setCleanEditedState(true);
    rotated = true;
}

void KpCanvas::rotateRight()
{
    if (watchingEmptyImage())
        return;
    const int height = image->height();
    replaceImage(manipulator.turnRight(image));
    // (x, y) becomes (height - y, x).
    mapPicture(QTransform(0, 1, -1, 0, height, 0));
    // Turned, the picture has the other shape: the view fits it anew.
    setCleanEditedState(true);
    rotated = true;
}

void KpCanvas::mirror()
{
    if (watchingEmptyImage())
        return;
    const int width = image->width();
    replaceImage(manipulator.mirror(image));
    // (x, y) becomes (width - x, y).
    mapPicture(QTransform(-1, 0, 0, 1, width, 0));
    rotated = true;
    setCleanEditedState();
}

void KpCanvas::invert()
{
    if (watchingEmptyImage())
        return;
    newUndoImage(image, true);
    QImage* inverted = manipulator.invert(image);
    *image = *inverted;
    delete inverted;
    setCleanEditedState();
}

void KpCanvas::turnGray()
{
    if (watchingEmptyImage())
        return;
    newUndoImage(image, true);
    manipulator.toGrayscale(image);
    setCleanEditedState();
}

void KpCanvas::removeRedEyes()
{
    if (watchingEmptyImage())
        return;
    if (checkRubberValidForOperation(true)) {
        newUndoImage(image, true);
        manipulator.removeRedEyes(image, rubberRect());
    }
    setCleanEditedState();
}

void KpCanvas::crop()
{
    if (watchingEmptyImage())
        return;
    if (checkRubberValidForOperation(true)) {
        QImage* next = manipulator.crop(image, rubberRect());
        const double f = calcRescaleFactor(image, next);
        replaceImage(next);
        mapPicture(std::nullopt);
        cropped = true;
        emit rescale(f);
    }
    setCleanEditedState();
}

void KpCanvas::optimizeImage()
{
    if (!memoryMode && current && current->getOptimized()) {
        KpPLUGIN::KpMessageBox box(
            QMessageBox::Question,
            KpTR::TRANSLATE(tr("Already optimized."), tr("Bild ist bereits optimiert.")),
            KpTR::TRANSLATE(tr("Optimizing again will not improve picture quality. Optimize anyway ?"),
                            tr("@Eine erneute Optimierung trägt nicht zu einer verbesserten "
                               "Bildqualität bei. Trotzdem optimieren?")),
            QMessageBox::NoButton, QMessageBox::NoButton);
        box.addButton(QMessageBox::Cancel);
        QPushButton* again = box.addButton(
            KpTR::TRANSLATE(tr("Optimize again"), tr("@Nocheinmal optimieren")),
            QMessageBox::DestructiveRole);
        box.exec();
        optimizeAnswer = box.clickedButton() == again ? 0 : 1;
        if (optimizeAnswer != 0)
            return;
    }
    if (watchingEmptyImage())
        return;
    newUndoImage(image, true);
    manipulator.optimization(image);
    setCleanEditedState();
    if (!memoryMode && current)
        current->setOptimized(true);
}

void KpCanvas::adjustBrightnessAndContrast()
{
    if (watchingEmptyImage())
        return;
    KpBrightnessDialog* dialog = KpBrightnessDialog::instance();
    dialog->setImage(*image);
    const int result = brightnessRunner ? brightnessRunner(dialog) : dialog->exec();
    if (result != QDialog::Accepted)
        return;
    const int b = dialog->brightness;
    const int c = dialog->contrast;
    if (b == 0 && c == 0)
        return;
    // On a large picture this takes seconds: the closed dialog leaves the screen first, and
    // the wait cursor shows while the whole picture is worked on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    KpWaitCursor wait;
    newUndoImage(image, true);
    QImage result32 = image->convertToFormat(QImage::Format_RGB32);
    if (c > 0)
        result32 = manipulator.contrastIncr(result32, dialog->contrastFactor());
    else if (c < 0)
        result32 = manipulator.contrastDecr(result32, dialog->contrastFactor());
    if (b > 0)
        result32 = manipulator.lighten(result32.convertToFormat(QImage::Format_RGB32),
                                       dialog->brightnessFactor());
    else if (b < 0)
        result32 = manipulator.darken(result32.convertToFormat(QImage::Format_RGB32),
                                      dialog->brightnessFactor());
    *image = result32;
    setCleanEditedState();
}

void KpCanvas::photoFun()
{
    if (watchingEmptyImage())
        return;
    const QString title = shownPicture ? shownPicture->getImageTitle() : QString();
    const QString path = shownPicture ? shownPicture->getOriginalFileSystemFullpath() : QString();
    KpImagePtr picture = KpImage::newMemoryImage(*image, title, path);
    if (!picture)
        return;
    QImage* composed = KpPhotoFunController::instance(nullptr, nullptr, nullptr)->execDialog(picture);
    if (!composed)
        return;
    const double f = calcRescaleFactor(image, composed);
    newUndoImage(image, true);
    *image = *composed;
    delete composed;
    mapPicture(std::nullopt);
    emit rescale(f);
    setCleanEditedState();
}

namespace {

// A turn undone or redone gives the picture the other shape: the view fits it anew (the
// factor emitted keeps only the area on screen).
bool turnedAgainst(const QSize& before, const QImage* now)
{
    return now && before != now->size() && before.transposed() == now->size();
}

} // namespace

void KpCanvas::undo()
{
    bool fit = false;
    if (undoImage) {
        const double f = calcRescaleFactor(image, undoImage);
        fit = turnedAgainst(image ? image->size() : QSize(), undoImage);
        newRedoImage(image, false);
        image = undoImage;
        mapping = undoMapping;
        undoImage = nullptr;
        emit canUndo(false);
        emit canBackToOriginal(true);
        emit rescale(f);
        copyIntoCaller();
    }
    showPixmap(fit);
}

void KpCanvas::redo()
{
    bool fit = false;
    if (redoImage) {
        const double f = calcRescaleFactor(image, redoImage);
        fit = turnedAgainst(image ? image->size() : QSize(), redoImage);
        QImage* next = redoImage;
        const std::optional<QTransform> nextMapping = redoMapping;
        redoImage = nullptr;
        newUndoImage(image, false);
        image = next;
        mapping = nextMapping;
        emit canRedo(false);
        emit rescale(f);
        copyIntoCaller();
    }
    showPixmap(fit);
}

void KpCanvas::backToOriginal()
{
    const QSize before = image ? image->size() : QSize();
    if (!memoryMode && current) {
        QImage* fresh = loadCurrent();
        if (fresh) {
            delete image;
            image = fresh;
            mapping = QTransform();
        }
        emit canUndo(false);
        emit canBackToOriginal(false);
    } else if (memoryMode && original) {
        *image = original->copy();
        mapping = QTransform();
        copyIntoCaller();
        emit canUndo(false);
        emit canBackToOriginal(false);
    }
    // The original after a turn or a cut has another size than what was shown: the view fits
    // it, as it did when work began.
    showPixmap(image && image->size() != before);
}

// ---- save marks ----------------------------------------------------------------------------

void KpCanvas::saveAlways()
{
    qDebug() << "KpCanvas::saveAlways";
    if (image)
        setEdited(false);
}

void KpCanvas::onQuit()
{
    if (memoryMode || !edited)
        return;
    // Unsaved edits of a store picture are not dropped: they take the dialog's Save path.
    for (QObject* o = myParent; o; o = o->parent()) {
        if (auto* dialog = qobject_cast<KpImageEditorDialog*>(o)) {
            dialog->storeEdits();
            return;
        }
    }
    syncKpImage(true);
}

void KpCanvas::noSelectionWarning()
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("No active selection."), tr("@Keine aktive Auswahl.")),
        KpTR::TRANSLATE(tr("<qt>Please make a selection with your mouse to use the function.</qt>"),
                        tr("@<qt>Bitte legen Sie mit der Maus eine Auswahl fest, um die Funktion zu "
                           "nutzen.</qt>")),
        QMessageBox::Ok, QMessageBox::Ok);
}

// ---- view ----------------------------------------------------------------------------------

KpImageCanvasView::KpImageCanvasView(QGraphicsScene* canvas, QWidget* parent, const char* name,
                                     Qt::WindowFlags flags)
    : QGraphicsView(canvas, parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    if (flags)
        setWindowFlags(flags);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(false);
}

KpCanvas* KpImageCanvasView::canvas() const
{
    return qobject_cast<KpCanvas*>(scene());
}

namespace {

// The size of content at a zoom, in whole screen pixels; computed in 64 bits and kept within
// what an int holds, so that no zoom can make it wrap.
qint64 zoomedExtent(int content, double zoom)
{
    const double v = double(content) * zoom;
    if (!(v > 0.0))
        return 0;
    return qint64(qMin(v, double(std::numeric_limits<int>::max())));
}

} // namespace

QTransform KpImageCanvasView::worldMatrix(int contentWidth, int contentHeight, double zoom,
                                          int visibleWidth, int visibleHeight)
{
    QTransform m;
    const qint64 w = zoomedExtent(contentWidth, zoom);
    const qint64 h = zoomedExtent(contentHeight, zoom);
    const qint64 dx = w < visibleWidth ? (visibleWidth - w) / 2 : 0;
    const qint64 dy = h < visibleHeight ? (visibleHeight - h) / 2 : 0;
    m.translate(double(dx), double(dy));
    m.scale(zoom, zoom);
    return m;
}

double KpImageCanvasView::maxZoomFactorFor(qint64 contentsWidth, qint64 contentsHeight)
{
    const qint64 pixels = qMax<qint64>(1, qMax<qint64>(0, contentsWidth) * qMax<qint64>(0, contentsHeight));
    return double(20000000LL / pixels);
}

double KpImageCanvasView::limitedFactor(double f, bool unbounded, double zoom, double smallestZoom,
                                        double maxFactor)
{
    // Content above the pixel limit is not enlarged; a factor of 0 would make the view
    // singular.
    const double m = qMax(maxFactor, 1.0);
    if (m < f) {
        qDebug("Zoom zu hoch (gehe auf max Zoom. limitiert auf 64M Pixels");
        f = m;
    }
    const bool zoomingOut = f < 1.0;
    if (!unbounded && f * zoom < smallestZoom && zoom > 0)
        f = smallestZoom / zoom;
    // Zooming out never enlarges: a view already below the smallest zoom stays as it is.
    if (zoomingOut && f > 1.0)
        f = 1.0;
    if (!(f > 0.0))
        f = 1.0;
    return f;
}

double KpImageCanvasView::maxZoomFactor()
{
    // The limit is on what the view shows: the contents at the current zoom.
    KpCanvas* c = canvas();
    if (!c)
        return 1.0;
    return maxZoomFactorFor(zoomedExtent(c->contentWidth(), zoom), zoomedExtent(c->contentHeight(), zoom));
}

void KpImageCanvasView::changeZoomFactor(double f, bool unbounded)
{
    // The spot of the picture in the middle of the view stays in the middle.
    const QPointF centre = mapToScene(viewport()->rect().center());
    f = limitedFactor(f, unbounded, zoom, smallestZoom, maxZoomFactor());
    zoom *= f;
    recalcWorldMatrix();
    centerOn(centre);
}

void KpImageCanvasView::recalcWorldMatrix()
{
    KpCanvas* c = canvas();
    const int cw = c ? c->contentWidth() : 1;
    const int ch = c ? c->contentHeight() : 1;
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    world = worldMatrix(cw, ch, zoom, vw, vh);
    inverse = world.inverted();
    // The view places the scene itself: the translation of the matrix goes into the
    // rectangle it shows, with the scene at the top-left.
    const double dx = world.dx() / zoom;
    const double dy = world.dy() / zoom;
    setSceneRect(QRectF(-dx, -dy, cw + dx, ch + dy));
    setTransform(QTransform::fromScale(zoom, zoom));
}

QPoint KpImageCanvasView::canvasPoint(const QPoint& viewportPos) const
{
    const QPoint contents(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF p = inverse.map(QPointF(viewportPos + contents));
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void KpImageCanvasView::transformMouseCoords(QMouseEvent* e, int* x, int* y)
{
    const QPoint p = canvasPoint(e->position().toPoint());
    *x = p.x();
    *y = p.y();
    e->accept();
}

QPoint KpImageCanvasView::topLeft()
{
    return QPoint(int(horizontalScrollBar()->value() / zoom), int(verticalScrollBar()->value() / zoom));
}

QPoint KpImageCanvasView::getCenter()
{
    return topLeft() + QPoint(int(viewport()->width() / 2 / zoom), int(viewport()->height() / 2 / zoom));
}

QPoint KpImageCanvasView::zoomCenter()
{
    KpCanvas* c = canvas();
    const QPoint centre = c ? c->rubberBandCenter() : QPoint(-1, -1);
    return centre == QPoint(-1, -1) ? getCenter() : centre;
}

void KpImageCanvasView::initZoom(bool resetZoom)
{
    KpCanvas* c = canvas();
    if (!c)
        return;
    int w = 0;
    int h = 0;
    // The size of what is shown: a turned or cut picture no longer has the store picture's.
    const QImage* shown = c->workImage();
    KpImagePtr picture = c->currentImage();
    if (shown && !shown->isNull()) {
        w = shown->width();
        h = shown->height();
    } else if (picture) {
        w = picture->width();
        h = picture->height();
    } else if (shown) {
        w = shown->width();
        h = shown->height();
    } else {
        return;
    }
    if (w > 0 && h > 0) {
        double fit = qMin(double(viewport()->width()) / w, double(viewport()->height()) / h);
        if (!(fit > 0.0))
            fit = 1.0;
        if (resetZoom)
            zoom = fit;
        // The smallest zoom always shows the picture as it is now wholly.
        smallestZoom = qMin(fit, 1.0);
    }
    setUpdatesEnabled(false);
    recalcWorldMatrix();
    setUpdatesEnabled(true);
}

void KpImageCanvasView::initZoom()
{
    initZoom(false);
}

void KpImageCanvasView::zoomIn()
{
    rescale2(2.0);
}

void KpImageCanvasView::zoomOut()
{
    rescale(0.5);
}

void KpImageCanvasView::rescale(double f)
{
    setUpdatesEnabled(false);
    changeZoomFactor(f, false);
    setUpdatesEnabled(true);
}

void KpImageCanvasView::rescale2(double f)
{
    if (f == 1.0)
        return;
    setUpdatesEnabled(false);
    changeZoomFactor(f, true);
    setUpdatesEnabled(true);
}

void KpImageCanvasView::aboutToShow(int index)
{
    if (KpCanvas* c = canvas()) {
        if (index == 6)
            c->aboutToShow();
        else
            c->aboutToHide();
    }
}

void KpImageCanvasView::mousePressEvent(QMouseEvent* e)
{
    int x = 0;
    int y = 0;
    transformMouseCoords(e, &x, &y);
    if (KpCanvas* c = canvas())
        c->beginRubberband(x, y);
}

void KpImageCanvasView::mouseMoveEvent(QMouseEvent* e)
{
    int x = 0;
    int y = 0;
    transformMouseCoords(e, &x, &y);
    if (KpCanvas* c = canvas())
        c->pullRubberband(x, y);
}

void KpImageCanvasView::mouseReleaseEvent(QMouseEvent* e)
{
    int x = 0;
    int y = 0;
    transformMouseCoords(e, &x, &y);
    if (KpCanvas* c = canvas())
        c->endRubberband(x, y);
}

void KpImageCanvasView::showEvent(QShowEvent* e)
{
    QGraphicsView::showEvent(e);
    initZoom(true);
}
