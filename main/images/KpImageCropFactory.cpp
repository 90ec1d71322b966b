/*
 * Lets the customer cut the pictures of cart lines and writes ratio and rectangle back to KpOrder.
 * The factory assembles the canvas page, tool row and buttons, and the dialog later finds the
 * canvas, ratio box and remove button by object name. openRow() loads one line into the canvas and
 * exec() runs the dialog; OK, "<" and ">" store the line through updateAspectRatio() before
 * closing or moving on. Rectangles are upright while on the canvas and in the file's own pixels in
 * the order, so they are converted in both directions.
 */
#include "KpImageCropFactory.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpCanvas.h"
#include "KpCropRect.h"
#include "KpDialogPlacement.h"
#include "KpFatal.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderWidget.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QEvent>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {

// The smallest area the crop dialog gives the picture.
const QSize minimumPictureArea(400, 300);

} // namespace

// ---- page ----------------------------------------------------------------------------------

KpImageCrop::KpImageCrop(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name && *name)
        setObjectName(QString::fromUtf8(name));
    // The dialog searches for a child called its own object name plus "_Canvas". The base computed
    // here must lead to that same name, also when the page gets a null name, as it does from
    // addDialog().
    const QString base = KpCanvas::ownerName(this, name) + QLatin1Char('_');
    myCanvas = new KpCanvas(this, (base + QStringLiteral("Canvas")).toUtf8().constData());
    myView = new KpImageCanvasView(myCanvas, this,
                                   (base + QStringLiteral("CanvasView")).toUtf8().constData());
    // The picture is cut as the customer sees it everywhere else: a photo turned by its EXIF
    // orientation is shown upright, its cut rectangle mapped to and from the file's pixels.
    myCanvas->setWorkUpright(true);
    connect(myCanvas, SIGNAL(newContent(bool)), myView, SLOT(initZoom(bool)));
}

void KpImageCrop::workOnImage(const KpImagePtr& picture)
{
    myCanvas->workOnImage(picture);
}

void KpImageCrop::aboutToShow()
{
    myCanvas->aboutToShow();
}

void KpImageCrop::aboutToHide()
{
    myCanvas->aboutToHide();
}

// ---- dialog --------------------------------------------------------------------------------

KpImageCropDialog::KpImageCropDialog(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setModal(true);
}

// The parts do not exist yet when the dialog is constructed, because the factory adds them
// afterwards; hence this later search by name. The canvas is required and its absence goes to
// KpFatal::stop(). The ratio box and the remove button may be missing, so their users test for
// null.
void KpImageCropDialog::lookUpParts()
{
    const QString child = objectName() + QStringLiteral("_Canvas");
    myCanvas = findChild<KpCanvas*>(child);
    if (!myCanvas)
        KpFatal::stop(QStringLiteral("*** KpImageCropDialog::polish: no child named \"%1\", "
                                     "bailing out.")
                          .arg(child));
    ratioComboBox = findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"));
    removeCropButton = findChild<QWidget*>(QStringLiteral("remove_cropbutton"));
}

// Methods here reach the canvas through this call, which runs lookUpParts() the first time. It
// also fills ratioComboBox and removeCropButton, so some callers need it just for that effect.
KpCanvas* KpImageCropDialog::canvas()
{
    if (!myCanvas) {
        lookUpParts();
        removeCropButtonStatus = false;
    }
    return myCanvas;
}

bool KpImageCropDialog::event(QEvent* e)
{
    if (e->type() == QEvent::Polish || e->type() == QEvent::PolishRequest) {
        // The base class handles the event first; its result is returned unchanged after the parts
        // have been looked up.
        const bool handled = QDialog::event(e);
        if (!myCanvas) {
            lookUpParts();
            removeCropButtonStatus = false;
        }
        return handled;
    }
    return QDialog::event(e);
}

void KpImageCropDialog::setStepButtons(QPushButton* previous, QPushButton* next)
{
    previousButton = previous;
    nextButton = next;
}

void KpImageCropDialog::workOnImage(KpImagePtr img)
{
    canvas()->workOnImage(img);
}

void KpImageCropDialog::setAspectRatioList(QList<KpAspectRatio*>* list)
{
    // canvas() has to come before the test of ratioComboBox, since it may be the call that finds
    // the box. Canvas and box get the same list, which keeps their indexes in step for
    // setAspectRatio().
    canvas()->setRubberAspectRatioList(list);
    if (ratioComboBox)
        ratioComboBox->fill(list ? *list : QList<KpAspectRatio*>());
}

void KpImageCropDialog::setAspectRatio(KpAspectRatio* ratio)
{
    if (!ratioComboBox) {
        // Called for the lookup alone; if the box is still missing afterwards, the dialog has none
        // and the ratio is left as it is.
        canvas();
        if (!ratioComboBox)
            return;
    }
    ratioComboBox->selectAspectRatio(ratio);
    // The canvas is told an index, not the ratio itself, so setAspectRatioList() must have run
    // first with the list this ratio belongs to.
    canvas()->setRubberAspectRatio(ratioComboBox->currentIndex());
}

void KpImageCropDialog::setCurrentProduct(KpAbstractProduct* p)
{
    canvas()->setCurrentProduct(p);
    product = p;
}

void KpImageCropDialog::setRemoveCropRectButtonStatus(bool shown)
{
    // The lookup must happen before the status is stored: a first canvas() call made later would
    // set it back to false.
    canvas();
    removeCropButtonStatus = shown;
    if (removeCropButton)
        removeCropButton->setVisible(shown);
}

void KpImageCropDialog::setCropRect(const QRect& rect)
{
    canvas()->setRubberRect(rect);
}

QRect KpImageCropDialog::cropRect()
{
    return canvas()->rubberRect();
}

KpAspectRatio* KpImageCropDialog::aspectRatio()
{
    return canvas()->aspectRatio();
}

int KpImageCropDialog::getOrderCount() const
{
    return KpOrder::instance()->rowCount();
}

// Prefers the selection in the cart's list, which gives -1 when no row is current. Without a cart
// page or list it falls back to the row last shown.
int KpImageCropDialog::currentSelectedItem() const
{
    KpLumoraController* controller = KpLumoraController::instance();
    if (controller && controller->cartPage && controller->cartPage->listView())
        return controller->cartPage->listView()->currentIndex().row();
    return currentItem;
}

// A line whose product ID is not found in the product list counts as having no ratios, so stepping
// skips it.
bool KpImageCropDialog::rowHasRatios(int row) const
{
    const QString id = KpOrder::instance()->index(row, 0).data(KpOrderItem::ProductIDRole).toString();
    KpAbstractProduct* p = KpProductList::instance()->findProductByID(id);
    return p && p->hasAspectRatio();
}

// Searches downwards from the line before row and returns -1 if none has ratios. For row 3 of 5 it
// tries 2, 1, 0. A row beyond the end is clamped, so passing the row count finds the last line
// with ratios.
int KpImageCropDialog::getPreviousValidItem(int row) const
{
    for (int r = qMin(row, getOrderCount()) - 1; r >= 0; --r) {
        if (rowHasRatios(r))
            return r;
    }
    return -1;
}

// Searches upwards from the line after row; passing -1 finds the first line with ratios. The two
// failures differ: -1 if row is already at or past the end, the row count if no later line
// qualifies. Callers have to check for both.
int KpImageCropDialog::getNextValidItem(int row) const
{
    const int n = getOrderCount();
    if (row >= n)
        return -1;
    for (int r = row + 1; r < n; ++r) {
        if (rowHasRatios(r))
            return r;
    }
    return n;
}

void KpImageCropDialog::openRow(int row, bool openedFromCart)
{
    KpOrder* order = KpOrder::instance();
    // An invalid row leaves the dialog on its present line and emits no signal.
    if (row < 0 || row >= order->rowCount())
        return;
    currentItem = row;
    // Stepping with "<" or ">" uses the default argument and so keeps openedRow on the line the
    // dialog was opened for.
    if (openedFromCart)
        openedRow = row;
    const QModelIndex index = order->index(row, 0);
    workOnImage(order->image(row));
    KpAbstractProduct* p =
        KpProductList::instance()->findProductByID(index.data(KpOrderItem::ProductIDRole).toString());
    setRemoveCropRectButtonStatus(false);
    QList<KpAspectRatio*> ratios = p ? p->getAspectRatioList() : QList<KpAspectRatio*>();
    // The list is a local variable passed by address, so neither this method nor the canvas behind
    // it may hold on to the pointer after the call.
    setAspectRatioList(&ratios);
    KpAspectRatio* ratio = order->aspectRatio(row);
    setAspectRatio(ratio);
    setCurrentProduct(p);

    // The line's rectangle is given in the file's own pixels; the canvas shows the picture upright.
    const KpImagePtr picture = order->image(row);
    const unsigned int turn = picture ? picture->exifOrientation() : 0;
    const QSize rawSize(index.data(KpOrderItem::ImageWidthRole).toInt(),
                        index.data(KpOrderItem::ImageHeightRole).toInt());
    QRect start;
    if (index.data(KpOrderItem::CropIsSetRole).toBool()) {
        start = KpImage::uprightRect(index.data(KpOrderItem::CropRectRole).toRect(), rawSize, turn);
    } else {
        // The largest part of the ratio, centred in the picture as the canvas shows it.
        const QSize upright = KpImage::uprightSize(rawSize, turn);
        const int width = upright.width();
        const int height = upright.height();
        // Asks the canvas for the ratio now in force, which is why setAspectRatio() must run
        // earlier. Without one the start rectangle is the whole picture. If a 3000 x 2000 picture
        // gets a fit of 2000 x 2000, the rectangle starts at (500, 0), with 500 pixels left over
        // on both sides.
        KpAspectRatio* shown = aspectRatio();
        const QSize fit = shown ? shown->fitCoordinates(width, height, false) : QSize(width, height);
        start = QRect((width - fit.width()) / 2, (height - fit.height()) / 2, fit.width(), fit.height());
    }
    setCropRect(start);
    emit rowOpened(row);
}

// Prepares the canvas, runs the modal loop and then lets the canvas release the picture. The line
// to cut should be loaded with openRow() beforehand, as nothing here chooses a picture.
int KpImageCropDialog::exec()
{
    KpCanvas* c = canvas();
    if (!sizedToScreen) {
        // Large pictures are cut in a large window: most of the screen, over the main window.
        // Sized first: the picture is read for the area the window shows it in.
        sizedToScreen = true;
        // Without a primary screen the dialog keeps its default size, and sizing is not tried
        // again on later openings.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            ensurePolished();
            resize(KpDialogPlacement::sizeOnScreen(screen->availableGeometry().size(), minimumSizeHint(), 0.85));
            KpDialogPlacement::overMainWindow(this);
        }
    }
    c->aboutToShow();
    if (c->pictureUnreadable()) {
        // The picture cannot be read and has been named in a box: there is nothing to cut.
        c->aboutToHide();
        // This early exit repeats the clean-up at the end of the method. A leftover openedRow
        // would make the next showEvent() keep the old line instead of taking the cart's
        // selection.
        openedRow = -1;
        c->releasePicture();
        return QDialog::Rejected;
    }
    if (ratioComboBox)
        ratioComboBox->hideOrShowMyself();
    const int result = QDialog::exec();
    c->aboutToHide();
    openedRow = -1;
    c->releasePicture();
    return result;
}

// Stores what the canvas shows into the current cart line. It must run while currentItem and the
// canvas still belong to the same line, so before openRow() switches to another.
void KpImageCropDialog::updateAspectRatio()
{
    KpCanvas* c = canvas();
    // Read once before syncKpImage(), so that the argument passed to it and the decision to emit
    // imageChanged() rest on the same state.
    const bool wasEdited = c->isEdited();
    // Only an edited picture becomes a new store picture.
    KpImagePtr stored = c->syncKpImage(wasEdited);
    if (wasEdited)
        emit imageChanged(stored);

    KpCropRect crop(c->rubberRect());
    KpAspectRatio* ratio = c->aspectRatio();
    KpApplicationConfig* config = KpApplicationConfig::instance();
    // Maximising is left out when there is no ratio, when the ratio is freehand or when the
    // configuration forces full frame.
    if (!crop.isSet() && ratio && !ratio->isFreehand() && !(config && config->forceFullframe()))
        c->maximizeRubberRect();
    if (currentItem == openedRow)
        emit aspectRatioChanged(ratioComboBox ? ratioComboBox->currentIndex() : 0);
    KpOrder* order = KpOrder::instance();
    if (currentItem >= 0 && currentItem < order->rowCount()) {
        // The canvas cuts the picture upright; the line keeps the cut in the file's own pixels.
        const KpImagePtr shown = c->currentImage();
        if (crop.isSet() && shown) {
            const QModelIndex index = order->index(currentItem, 0);
            const QSize rawSize(index.data(KpOrderItem::ImageWidthRole).toInt(),
                                index.data(KpOrderItem::ImageHeightRole).toInt());
            // Reverses the uprightRect() conversion made in openRow(), using the same raw size
            // roles. Leaving out either one would shift the cut on turned pictures each time the
            // line is opened and confirmed.
            crop.setRect(KpImage::rawRect(crop.getRect(), rawSize, shown->exifOrientation()));
        }
        order->setAspectRatio(currentItem, ratio);
        order->setCropRect(currentItem, crop);
    }
}

void KpImageCropDialog::accept()
{
    updateAspectRatio();
    done(QDialog::Accepted);
}

// Leaves the current line's ratio and rectangle in the order untouched. Lines already confirmed
// with "<" or ">" stay stored, because stepping writes them at once.
void KpImageCropDialog::reject()
{
    canvas()->syncKpImage(false);
    done(QDialog::Rejected);
}

void KpImageCropDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const int n = getOrderCount();
    // A negative openedRow means no line was opened from the cart for this showing, so the cart's
    // selection decides.
    if (openedRow < 0)
        currentItem = currentSelectedItem();
    // Besides the last row, the last row with ratios also disables the button. If only rows 1 and
    // 3 of 5 have ratios, getPreviousValidItem(5) gives 3, so ">" is off on row 3; likewise
    // getNextValidItem(-1) gives 1 and "<" is off on row 1.
    if (nextButton)
        nextButton->setEnabled(currentItem < n - 1 && getPreviousValidItem(n) != currentItem);
    if (previousButton)
        previousButton->setEnabled(currentItem != 0 && getNextValidItem(-1) != currentItem);
}

// Confirms the current line, then moves to the nearest earlier one with ratios. If there is none,
// the line has still been stored and the dialog stays on it with "<" disabled.
void KpImageCropDialog::previousItem()
{
    if (nextButton)
        nextButton->setEnabled(true);
    updateAspectRatio();
    const int p = getPreviousValidItem(currentItem);
    if (p < 0) {
        if (previousButton)
            previousButton->setEnabled(false);
        return;
    }
    openRow(p);
    if (getNextValidItem(-1) == p && previousButton)
        previousButton->setEnabled(false);
}

void KpImageCropDialog::nextItem()
{
    if (previousButton)
        previousButton->setEnabled(true);
    const int n = getOrderCount();
    updateAspectRatio();
    const int q = getNextValidItem(currentItem);
    // Both failure values of getNextValidItem() end up here: the row count when no later line has
    // ratios, and -1 when the current row is already out of range.
    if (q >= n || q < 0) {
        if (nextButton)
            nextButton->setEnabled(false);
        return;
    }
    openRow(q);
    if (getPreviousValidItem(n) == q && nextButton)
        nextButton->setEnabled(false);
}

// ---- factory -------------------------------------------------------------------------------

QDialog* KpImageCropFactory::addDialog()
{
    KpMainWindow* window = mainApplicationWindow;
    auto* dialog = new KpImageCropDialog(window, "OrderImageCrop");
    // lookUpParts() builds the canvas name from this object name, so it has to be final before the
    // first canvas() call; the search is then for "cropDialog_Canvas".
    dialog->setObjectName(QStringLiteral("cropDialog"));
    KpImageCrop* page = createWidget(dialog, nullptr);
    // The picture area is at least 400 x 300 pixels, besides the view's frame and scroll bars,
    // so that the customer sees the picture while cutting it.
    if (QGraphicsView* view = page->canvasView()) {
        // Frame width and scroll bar sizes can depend on the style, so it is applied before they
        // are measured.
        view->ensurePolished();
        // Frame and scroll bar are added on top of the picture area. With a frame of 1 and a bar
        // 16 wide this is 2 * 1 + 16 = 18, giving a minimum width of 418; a style that puts a gap
        // of 3 before the bar makes it 421.
        int chromeWidth = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
        int chromeHeight = 2 * view->frameWidth() + view->horizontalScrollBar()->sizeHint().height();
        if (view->style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, view)) {
            const int spacing = view->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, view);
            chromeWidth += spacing;
            chromeHeight += spacing;
        }
        view->setMinimumSize(minimumPictureArea + QSize(chromeWidth, chromeHeight));
    }

    // Falls back to a plain push button when there is no factory or it returns null. In that case
    // the object name has to be set here.
    auto makeButton = [&](const QString& text, const char* name) {
        QPushButton* button = myFactory ? myFactory->createButton(text, dialog, name) : nullptr;
        if (!button) {
            button = new QPushButton(text, dialog);
            button->setObjectName(QLatin1String(name));
        }
        return button;
    };
    QPushButton* ok = makeButton(KpTR::TRANSLATE(tr("OK"), tr("@OK")), "acceptbtn");
    connect(ok, SIGNAL(clicked()), dialog, SLOT(accept()));
    QPushButton* cancel = makeButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), "rejectbtn");
    connect(cancel, SIGNAL(clicked()), dialog, SLOT(reject()));
    QPushButton* previous = makeButton(QStringLiteral("<"), "accept_and_prev");
    // Set again so that the button reads "<" whatever createButton() did with the text.
    previous->setText(QStringLiteral("<"));
    previous->setToolTip(KpTR::TRANSLATE(tr("Confirm and go to previous image."),
                                         tr("@Übernehmen und vorheriges Bild.")));
    connect(previous, SIGNAL(clicked()), dialog, SLOT(previousItem()));
    QPushButton* next = makeButton(QStringLiteral(">"), "accept_and_next");
    next->setText(QStringLiteral(">"));
    next->setToolTip(KpTR::TRANSLATE(tr("Confirm and go to next image."),
                                     tr("@Übernehmen und nächstes Bild.")));
    connect(next, SIGNAL(clicked()), dialog, SLOT(nextItem()));
    dialog->setStepButtons(previous, next);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(page);
    auto* row = new QHBoxLayout;
    row->addSpacing(10);
    row->addWidget(previous);
    row->addSpacing(10);
    row->addWidget(next);
    // The box just arranges the two buttons. Its own accepted and rejected signals stay
    // unconnected, so one click runs accept() or reject() once, through the connections above.
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, dialog);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    row->addWidget(buttons);
    layout->addLayout(row);

    if (window)
        window->addImageCropDialog(dialog);
    return dialog;
}

// Stacks the tool row, an optional line, the canvas view and another optional line. Frame style
// and lines come from myFactory and are left out without it.
KpImageCrop* KpImageCropFactory::createWidget(QWidget* parent, const char* name)
{
    auto* page = new KpImageCrop(parent, name);
    if (myFactory)
        myFactory->setFrameStyle(page->canvasView(), 1);
    QWidget* tools = createTools(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(7, page, nullptr))
            layout->addWidget(line);
    }
    layout->addWidget(page->canvasView());
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(8, page, nullptr))
            layout->addWidget(line);
    }
    return page;
}

QWidget* KpImageCropFactory::createTools(KpImageCrop* page)
{
    KpCanvas* canvas = page->canvas();
    auto* row = new QWidget(page);
    row->setObjectName(QStringLiteral("worktoolspace"));
    auto* layout = new QHBoxLayout(row);
    layout->addStretch(10);
    auto* title = new QLabel(KpTR::TRANSLATE(tr("Crop"), tr("@Beschnitt")), row);
    title->setObjectName(QStringLiteral("titelLabel"));
    layout->addWidget(title);
    layout->addSpacing(125);
    layout->addWidget(createTool(QStringLiteral("maximize_croprect"),
                                 KpTR::TRANSLATE(tr("Maximize crop"), tr("@Zuschnitt maximieren")),
                                 canvas, SLOT(maximizeRubberRect()), row,
                                 QStringLiteral("maximize_cropbutton"), QString()));
    // This object name and "remove_cropbutton" below are the ones lookUpParts() searches for;
    // renaming them here alone would leave the dialog without these parts.
    auto* box = new KpAspectRatioComboBox(false, row, "aspectRatioComboBox", 2);
    box->setMinimumWidth(174);
    layout->addWidget(box);
    QList<KpAspectRatio*>* ratios = box->getAspectRatioList();
    canvas->setRubberAspectRatioList(ratios);
    // Deletes just the list, not the ratios it points to. The canvas must have taken what it needs
    // by now.
    delete ratios;
    // QComboBox emits activated() for a choice made by the user, not for an index set in code.
    // Loading a line's ratio in setAspectRatio() therefore does not go through this slot.
    connect(box, SIGNAL(activated(int)), canvas, SLOT(setRubberAspectRatioMax(int)));
    // Made but not laid out: the dialog shows it only on request.
    QPushButton* remove = createTool(QStringLiteral("remove_croprect"),
                                     KpTR::TRANSLATE(tr("Full screen"), tr("@Vollbild")), canvas,
                                     SLOT(clearRubberRect()), row, QStringLiteral("remove_cropbutton"),
                                     QString());
    remove->hide();
    return row;
}
