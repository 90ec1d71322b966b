#include "KpCanvas.h"

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpBrightnessDialog.h"
#include "KpFatal.h"
#include "KpImageDisplay.h"
#include "KpImageEditorFactory.h"
#include "KpImageLoaderJPEG.h"
#include "KpImageSettings.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpPictureWait.h"
#include "KpPhotoFunController.h"
#include "KpRubberband.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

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
    setImage(image, image ? image->size() : QSize());
}

void KpCanvasPixmap::setImage(QImage* image, const QSize& size)
{
    prepareGeometryChange();
    pixmap = (image && !image->isNull()) ? QPixmap::fromImage(*image) : QPixmap();
    shown = pixmap.isNull() ? QSize(0, 0) : size;
    averaged.clear();
    setRect(0, 0, shown.width(), shown.height());
}

QRectF KpCanvasPixmap::boundingRect() const
{
    return QRectF(0, 0, shown.width(), shown.height());
}

void KpCanvasPixmap::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!pixmap.isNull())
        averaged.draw(painter, QRectF(0, 0, shown.width(), shown.height()), pixmap);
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
    undoSteps = steps;
    undoFull = full;
    // In store mode the store picture itself is the original, so there always is one.
    emit canBackToOriginal(original != nullptr || (!memoryMode && current));
    emit canUndo(undoImage != nullptr);
}

void KpCanvas::newRedoImage(QImage* img, bool copy)
{
    delete redoImage;
    redoImage = (img && copy) ? new QImage(img->copy()) : img;
    redoMapping = mapping;
    redoSteps = steps;
    redoFull = full;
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
    steps.clear();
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
    steps.clear();
    full = startImage.size();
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

QSize KpCanvas::readBox() const
{
    // The area the view shows the picture in, not the whole screen.
    const QList<QGraphicsView*> shownIn = views();
    return KpPictureWait::areaBox(shownIn.isEmpty() ? nullptr : shownIn.first());
}

QImage* KpCanvas::loadCurrent(bool* cancelled)
{
    // Edited pictures are stored as JPEG: the editor works on what will be stored, with
    // transparent parts on white (as the store hands every picture out).  Upright, the picture
    // is read as large as the screen shows it, as its thumbnail is read; it is read whole only
    // for what needs its every pixel (a zoom past the screen, Save).  The program answers
    // meanwhile; a long read shows its progress with Cancel.
    const KpImagePtr picture = current;
    const QSize box = readBox();
    const bool upright = workUpright;
    auto size = std::make_shared<QSize>();
    const QImage read = KpPictureWait::run(
        [picture, box, upright, size] {
            std::unique_ptr<QImage> p(upright ? picture->loadUprightReduced(box, size.get())
                                              : picture->loadImage(nullptr, nullptr));
            if (p && !upright)
                *size = p->size();
            return p ? QImage(*p) : QImage();
        },
        KpPictureWait::openingLabel(picture->getImageTitle()), cancelled, true);
    if (read.isNull())
        return nullptr;
    full = size->isValid() ? *size : read.size();
    return new QImage(read);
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
        if (KpPictureWait::isWaiting()) {
            // Asked again while a picture is read for it: nothing opens a second time.
            image = new QImage();
            unreadable = true;
            return;
        }
        {
            KpWaitCursor wait;
            bool cancelled = false;
            const KpImagePtr asked = current;
            QImage* read = loadCurrent(&cancelled);
            image = read;
            mapping = QTransform();
            steps.clear();
            if (!image) {
                // A cancelled read has nothing to show; one that failed is named in a box.
                if (!cancelled)
                    KpImageDisplay::imageDeletedRequester(asked.get());
                image = new QImage();
                full = QSize();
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
    storeCancelled = false;
    storeSourceUnread = false;
    if (store && image && !memoryMode) {
        const QString title = shownPicture ? shownPicture->getImageTitle() : QString();
        const QString path = shownPicture ? shownPicture->getOriginalFileSystemFullpath() : QString();
        KpImagePtr made;
        if (current && image->size() != full) {
            // The picture is held as the screen shows it: the edits are made again on the whole
            // picture's pixels, a band of rows at a time where the picture and the edits allow,
            // else on the whole picture read for that alone, and stored (the program answers
            // meanwhile).
            // A save cancelled by the customer stops: the band road at its next band, the whole
            // picture's road once its picture is made or written; what it wrote is taken back.
            struct Saving {
                std::atomic<bool> stop{false};
                QMutex mutex;
                KpImagePtr made;
                bool unread = false;
            };
            const KpImagePtr source = current;
            const QList<Step> edits = steps;
            auto saving = std::make_shared<Saving>();
            storeCancelled = !KpPictureWait::runWork(
                [source, edits, title, path, saving] {
                    KpImagePtr result;
                    bool unread = false;
                    const std::atomic<bool>* stop = &saving->stop;
                    if (savesInBands(source, edits)) {
                        result = KpImage::newWrittenImage(
                            [&source, &edits, stop](const QString& file) { return saveInBands(source, edits, file, stop); },
                            title, path);
                    } else {
                        QImage whole = rendered(source, QSize(), edits);
                        unread = whole.isNull();
                        if (!unread && !stop->load()) {
                            result = KpImage::newWrittenImage(
                                [&whole, stop](const QString& file) {
                                    return KpImage::saveQImageAsJPEG(&whole, file, nullptr, nullptr) && !stop->load();
                                },
                                title, path);
                        }
                    }
                    QMutexLocker lock(&saving->mutex);
                    if (saving->stop.load()) {
                        KpImage::discardWritten(result);
                        return;
                    }
                    saving->made = result;
                    saving->unread = unread;
                },
                KpPictureWait::savingLabel(title), true);
            KpImagePtr dropped;
            {
                QMutexLocker lock(&saving->mutex);
                if (storeCancelled) {
                    saving->stop.store(true);
                    // A save that ended as Cancel was pressed has its picture taken back here.
                    dropped = saving->made;
                    saving->made = KpImagePtr();
                }
                made = saving->made;
                storeSourceUnread = saving->unread;
            }
            if (storeCancelled) {
                KpImage::discardWritten(dropped);
                return current;
            }
        } else {
            made = KpImage::newMemoryImage(*image, title, path);
        }
        if (made) {
            current = made;
            shownPicture = made;
            steps.clear();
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
    // The scene counts the whole picture's pixels, whatever resolution it is held at.
    if (image && !image->isNull() && full.isEmpty())
        full = image->size();
    const int w = image && !image->isNull() ? full.width() : 0;
    const int h = image && !image->isNull() ? full.height() : 0;
    // An empty rectangle would leave the scene to measure its items, and the crop frame
    // measures itself by the scene: an unreadable picture keeps a rectangle of one pixel.
    setSceneRect(0, 0, qMax(w, 1), qMax(h, 1));
    pixmapItem->setImage(image, QSize(w, h));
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
    const int width = full.isEmpty() ? image->width() : full.width();
    const int height = full.isEmpty() ? image->height() : full.height();
    const QSize fit = ratio->fitCoordinates(width, height, false);
    setRubberRect(QRect((width - fit.width()) / 2, (height - fit.height()) / 2, fit.width(), fit.height()));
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

namespace {

// A rectangle in the pixels of a picture of size, in those of the same picture held at held.
QRect heldRect(const QRect& rect, const QSize& size, const QSize& held)
{
    const QRect r = rect.normalized();
    if (held == size || size.isEmpty())
        return r;
    const double sx = double(held.width()) / size.width();
    const double sy = double(held.height()) / size.height();
    const int left = int(std::floor(r.x() * sx));
    const int top = int(std::floor(r.y() * sy));
    const int right = int(std::ceil((r.x() + r.width()) * sx));
    const int bottom = int(std::ceil((r.y() + r.height()) * sy));
    return QRect(left, top, qMax(1, right - left), qMax(1, bottom - top));
}

// The factor that keeps a picture of size a shown as large as one of size b.
double areaFactor(const QSize& a, const QSize& b)
{
    if (b.isEmpty() || a.isEmpty())
        return 1.0;
    return std::sqrt((double(a.height()) * a.width()) / (double(b.height()) * b.width()));
}

// Contrast first, then brightness on its result; the contrast around average, or around the
// picture's own average for -1.
QImage brightened(KpImageManipulator& manipulator, const QImage& image, const KpCanvas::Step& step, int average)
{
    QImage result32 = image.convertToFormat(QImage::Format_RGB32);
    if (step.contrast != 0 && average < 0)
        average = manipulator.getLumAverage(result32);
    if (step.contrast > 0)
        result32 = manipulator.contrastIncr(result32, step.contrastFactor, average);
    else if (step.contrast < 0)
        result32 = manipulator.contrastDecr(result32, step.contrastFactor, average);
    if (step.brightness > 0)
        result32 = manipulator.lighten(result32.convertToFormat(QImage::Format_RGB32), step.brightnessFactor);
    else if (step.brightness < 0)
        result32 = manipulator.darken(result32.convertToFormat(QImage::Format_RGB32), step.brightnessFactor);
    return result32;
}

// What an edit of a picture saved in bands measures of the whole picture as it comes to it,
// before the edit is made: the histograms of the automatic levels, the average of a contrast
// change.
struct Measured
{
    KpImageManipulator levels;
    qint64 lumSum = 0;
    qint64 pixels = 0;
    int average() const { return pixels > 0 ? int(lumSum / pixels) : 0; }
};

bool measuresWhole(const KpCanvas::Step& step)
{
    return step.kind == KpCanvas::Step::Optimize
           || (step.kind == KpCanvas::Step::Brightness && step.contrast != 0);
}

// Edits 0 to end - 1 on a band of rows whose first row is top in the picture as read; top
// becomes the band's first row in the picture they make.  False when a cut leaves none of the
// band's rows (or an edit does not keep rows together).
bool editBand(KpImageManipulator& manipulator, QImage& band, int& top, const QList<KpCanvas::Step>& edits,
              qsizetype end, std::vector<Measured>& measured)
{
    using Step = KpCanvas::Step;
    auto take = [&band](QImage* made) {
        if (made && made != &band) {
            band = std::move(*made);
            delete made;
        }
    };
    for (qsizetype i = 0; i < end; ++i) {
        const Step& step = edits.at(i);
        switch (step.kind) {
        case Step::Mirror:
            take(manipulator.mirror(&band));
            break;
        case Step::Invert:
            take(manipulator.invert(&band));
            break;
        case Step::Grey:
            manipulator.toGrayscale(&band);
            break;
        case Step::RedEyes:
            manipulator.removeRedEyes(&band, step.rect.normalized().translated(0, -top));
            break;
        case Step::Crop: {
            const QRect r = step.rect.normalized();
            const int first = qMax(top, r.top());
            const int last = qMin(top + band.height(), r.bottom() + 1);
            if (first >= last)
                return false;
            take(manipulator.crop(&band, QRect(r.left(), first - top, r.width(), last - first)));
            top = first - r.top();
            break;
        }
        case Step::Optimize:
            measured[size_t(i)].levels.stretchLevels(&band);
            break;
        case Step::Brightness:
            band = brightened(manipulator, band, step, measured[size_t(i)].average());
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool KpCanvas::savesInBands(const KpImagePtr& picture, const QList<Step>& edits)
{
    if (!picture || picture->exifOrientation() > 2)
        return false;
    QSize size(picture->width(), picture->height());
    for (const Step& step : edits) {
        switch (step.kind) {
        case Step::TurnLeft:
        case Step::TurnRight:
        case Step::Replace:
            return false;
        case Step::Crop: {
            const QRect r = step.rect.normalized();
            if (r.isEmpty() || !QRect(QPoint(), size).contains(r))
                return false;
            size = r.size();
            break;
        }
        default:
            break;
        }
    }
    const QString path = picture->jpegStoreCopy();
    bool suited = false;
    return !path.isEmpty() && KpImageLoaderJPEG::readBands(path, {}, &suited) && suited;
}

bool KpCanvas::saveInBands(const KpImagePtr& picture, const QList<Step>& given, const QString& target,
                           const std::atomic<bool>* stop)
{
    const auto goOn = [stop] { return !stop || !stop->load(); };
    if (!savesInBands(picture, given))
        return false;
    const QString path = picture->jpegStoreCopy();
    // A picture whose file is mirrored stands upright mirrored back, before any edit.
    QList<Step> edits = given;
    if (picture->exifOrientation() == 2)
        edits.prepend(Step{Step::Mirror});
    QSize size(picture->width(), picture->height());
    for (const Step& step : edits) {
        if (step.kind == Step::Crop)
            size = step.rect.normalized().size();
    }
    KpImageManipulator manipulator;
    std::vector<Measured> measured(size_t(edits.size()));
    bool suited = false;
    for (qsizetype i = 0; i < edits.size(); ++i) {
        if (!measuresWhole(edits.at(i)))
            continue;
        Measured& measure = measured[size_t(i)];
        const bool read = KpImageLoaderJPEG::readBands(
            path,
            [&](const QImage& rows, int top) {
                QImage band = rows;
                if (!editBand(manipulator, band, top, edits, i, measured))
                    return goOn();
                if (edits.at(i).kind == Step::Optimize) {
                    measure.levels.getColor(band);
                } else {
                    measure.lumSum += KpImageManipulator::lumSum(band);
                    measure.pixels += qint64(band.width()) * band.height();
                }
                return goOn();
            },
            &suited);
        if (!read)
            return false;
    }
    KpImageLoaderJPEG::RowWriter writer(target, size, KpImageSettings::jpegQuality());
    const bool read = KpImageLoaderJPEG::readBands(
        path,
        [&](const QImage& rows, int top) {
            QImage band = rows;
            if (!editBand(manipulator, band, top, edits, edits.size(), measured))
                return goOn();
            return writer.write(band) && goOn();
        },
        &suited);
    return read && goOn() && writer.finish();
}

void KpCanvas::applyStep(KpImageManipulator& manipulator, QImage& image, QSize& size, const Step& step)
{
    auto take = [&image](QImage* made) {
        if (made && made != &image) {
            image = std::move(*made);
            delete made;
        }
    };
    const QRect rect = heldRect(step.rect, size, image.size());
    switch (step.kind) {
    case Step::TurnLeft:
        take(manipulator.turnLeft(&image));
        size.transpose();
        break;
    case Step::TurnRight:
        take(manipulator.turnRight(&image));
        size.transpose();
        break;
    case Step::Mirror:
        take(manipulator.mirror(&image));
        break;
    case Step::Invert:
        take(manipulator.invert(&image));
        break;
    case Step::Grey:
        manipulator.toGrayscale(&image);
        break;
    case Step::RedEyes:
        manipulator.removeRedEyes(&image, rect);
        break;
    case Step::Crop:
        take(manipulator.crop(&image, rect));
        size = step.rect.normalized().size();
        break;
    case Step::Optimize:
        manipulator.optimization(&image);
        break;
    case Step::Brightness:
        image = brightened(manipulator, image, step, -1);
        break;
    case Step::Replace:
        image = step.picture;
        size = step.picture.size();
        break;
    }
}

QImage KpCanvas::rendered(const KpImagePtr& picture, const QSize& box, const QList<Step>& edits)
{
    // What a composed picture replaced is not read at all.
    qsizetype first = 0;
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        if (edits.at(i).kind == Step::Replace) {
            first = i;
            break;
        }
    }
    QImage image;
    QSize size;
    if (first > 0 || (!edits.isEmpty() && edits.first().kind == Step::Replace)) {
        image = edits.at(first).picture;
        size = image.size();
        ++first;
    } else {
        if (!picture)
            return QImage();
        std::unique_ptr<QImage> read(box.isEmpty() ? picture->loadUpright()
                                                   : picture->loadUprightReduced(box, &size));
        if (!read || read->isNull())
            return QImage();
        image = *read;
        if (box.isEmpty())
            size = image.size();
    }
    KpImageManipulator manipulator;
    for (qsizetype i = first; i < edits.size(); ++i)
        applyStep(manipulator, image, size, edits.at(i));
    return image;
}

void KpCanvas::doStep(const Step& step)
{
    // The edit on the picture as it is held (read for the screen); the whole picture gets the
    // same edits when it is saved.
    auto* next = new QImage(*image);
    QSize size = full.isEmpty() ? image->size() : full;
    applyStep(manipulator, *next, size, step);
    replaceImage(next);
    steps.append(step);
    full = size;
}

void KpCanvas::showAtScale(double scale, double finer)
{
    if (memoryMode || !current || watchingEmptyImage() || full.isEmpty() || KpPictureWait::isWaiting()
        || !(scale > 0.0))
        return;
    const double held = double(image->width()) / full.width();
    if (held >= 1.0 || held >= scale * 0.98)
        return;
    // The picture as it was read: the edits' rectangles are scaled to it.
    const QSize whole = KpImage::uprightSize(QSize(current->width(), current->height()), current->exifOrientation());
    if (whole.isEmpty())
        return;
    // Read finer than the zoom needs: the view then averages several pixels read for each it
    // shows, as it does with the whole picture, so that a fine pattern gives its mean and no
    // moire (a pixel read at nearly the size shown would stand for one and a bit of the file's).
    double wanted = qMin(1.0, scale * qMax(1.0, finer));
    wanted = qMin(wanted, std::sqrt(double(maxHeldPixels) / (double(whole.width()) * whole.height())));
    if (wanted <= held * 1.02)
        return;
    const QSize box = wanted >= 1.0 ? QSize()
                                    : QSize(int(std::ceil(whole.width() * wanted)), int(std::ceil(whole.height() * wanted)));
    const KpImagePtr picture = current;
    const QList<Step> edits = steps;
    bool cancelled = false;
    const QImage sharper = KpPictureWait::run([picture, box, edits] { return rendered(picture, box, edits); },
                                              KpPictureWait::openingLabel(picture->getImageTitle()), &cancelled, true);
    // Only for the picture and edits it was read for.
    if (sharper.isNull() || current != picture || !image || steps.size() != edits.size())
        return;
    *image = sharper;
    pixmapItem->setImage(image, full);
    update();
}

void KpCanvas::rotateLeft()
{
    if (watchingEmptyImage())
        return;
    const int width = full.width();
    doStep(Step{Step::TurnLeft});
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
    const int height = full.height();
    doStep(Step{Step::TurnRight});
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
    const int width = full.width();
    doStep(Step{Step::Mirror});
    // (x, y) becomes (width - x, y).
    mapPicture(QTransform(-1, 0, 0, 1, width, 0));
    rotated = true;
    setCleanEditedState();
}

void KpCanvas::invert()
{
    if (watchingEmptyImage())
        return;
    doStep(Step{Step::Invert});
    setCleanEditedState();
}

void KpCanvas::turnGray()
{
    if (watchingEmptyImage())
        return;
    doStep(Step{Step::Grey});
    setCleanEditedState();
}

void KpCanvas::removeRedEyes()
{
    if (watchingEmptyImage())
        return;
    if (checkRubberValidForOperation(true)) {
        Step step{Step::RedEyes};
        step.rect = rubberRect();
        doStep(step);
    }
    setCleanEditedState();
}

void KpCanvas::crop()
{
    if (watchingEmptyImage())
        return;
    if (checkRubberValidForOperation(true)) {
        Step step{Step::Crop};
        step.rect = rubberRect();
        const QSize before = full;
        doStep(step);
        const double f = areaFactor(before, full);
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
    doStep(Step{Step::Optimize});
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
    Step step{Step::Brightness};
    step.brightness = b;
    step.contrast = c;
    step.brightnessFactor = dialog->brightnessFactor();
    step.contrastFactor = dialog->contrastFactor();
    doStep(step);
    setCleanEditedState();
}

void KpCanvas::photoFun()
{
    if (watchingEmptyImage())
        return;
    const QString title = shownPicture ? shownPicture->getImageTitle() : QString();
    const QString path = shownPicture ? shownPicture->getOriginalFileSystemFullpath() : QString();
    // The composition is made of the whole picture's pixels, not of what the screen shows.
    QImage whole = *image;
    if (!memoryMode && current && image->size() != full) {
        const KpImagePtr source = current;
        const QList<Step> edits = steps;
        bool cancelled = false;
        whole = KpPictureWait::run([source, edits] { return rendered(source, QSize(), edits); },
                                   KpPictureWait::openingLabel(title), &cancelled, true);
        if (whole.isNull())
            return;
    }
    KpImagePtr picture = KpImage::newMemoryImage(whole, title, path);
    whole = QImage();
    if (!picture)
        return;
    QImage* composed = KpPhotoFunController::instance(nullptr, nullptr, nullptr)->execDialog(picture);
    if (!composed)
        return;
    Step step{Step::Replace};
    step.picture = *composed;
    delete composed;
    const QSize before = full;
    doStep(step);
    const double f = areaFactor(before, full);
    mapPicture(std::nullopt);
    emit rescale(f);
    setCleanEditedState();
}

namespace {

// A turn undone or redone gives the picture the other shape: the view fits it anew (the
// factor emitted keeps only the area on screen).
bool turnedAgainst(const QSize& before, const QSize& now)
{
    return before != now && before.transposed() == now;
}

} // namespace

void KpCanvas::undo()
{
    bool fit = false;
    if (undoImage) {
        const double f = areaFactor(full, undoFull);
        fit = turnedAgainst(full, undoFull);
        const QList<Step> before = undoSteps;
        const QSize beforeSize = undoFull;
        newRedoImage(image, false);
        image = undoImage;
        mapping = undoMapping;
        steps = before;
        full = beforeSize;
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
        const double f = areaFactor(full, redoFull);
        fit = turnedAgainst(full, redoFull);
        QImage* next = redoImage;
        const std::optional<QTransform> nextMapping = redoMapping;
        const QList<Step> nextSteps = redoSteps;
        const QSize nextSize = redoFull;
        redoImage = nullptr;
        newUndoImage(image, false);
        image = next;
        mapping = nextMapping;
        steps = nextSteps;
        full = nextSize;
        emit canRedo(false);
        emit rescale(f);
        copyIntoCaller();
    }
    showPixmap(fit);
}

void KpCanvas::backToOriginal()
{
    const QSize before = full;
    if (!memoryMode && current) {
        bool cancelled = false;
        QImage* fresh = KpPictureWait::isWaiting() ? nullptr : loadCurrent(&cancelled);
        if (fresh) {
            delete image;
            image = fresh;
            mapping = QTransform();
            steps.clear();
        }
        emit canUndo(false);
        emit canBackToOriginal(false);
    } else if (memoryMode && original) {
        *image = original->copy();
        mapping = QTransform();
        steps.clear();
        full = image->size();
        copyIntoCaller();
        emit canUndo(false);
        emit canBackToOriginal(false);
    }
    // The original after a turn or a cut has another size than what was shown: the view fits
    // it, as it did when work began.
    showPixmap(image && full != before);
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
    // Zoomed past what was read for the screen, the picture is read again more finely.
    if (KpCanvas* c = canvas())
        c->showAtScale(zoom * devicePixelRatioF());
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
        // In the whole picture's pixels, which the scene counts.
        w = c->pictureSize().isEmpty() ? shown->width() : c->pictureSize().width();
        h = c->pictureSize().isEmpty() ? shown->height() : c->pictureSize().height();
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
        fitZoom = fit;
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
    readForZoomSoon();
}

void KpImageCanvasView::resizeEvent(QResizeEvent* e)
{
    QGraphicsView::resizeEvent(e);
    if (!isVisible())
        return;
    // A picture shown whole stays shown whole in the new size (a window made larger or
    // maximised shows it larger); a zoom chosen by the customer stays, centred anew.
    initZoom(fitZoom > 0.0 && qAbs(zoom - fitZoom) <= fitZoom * 1e-6);
    readForZoomSoon();
}

void KpImageCanvasView::readForZoomSoon()
{
    QPointer<KpImageCanvasView> view(this);
    QTimer::singleShot(0, this, [view] {
        if (!view || !view->isVisible())
            return;
        if (KpCanvas* c = view->canvas())
            c->showAtScale(view->zoom * view->devicePixelRatioF(), 1.0);
    });
}
