/*
 * Draws a cart line, decides which of its areas a point falls on, and builds the row of real
 * controls that covers the drawing while the line is edited. All three take their rectangles from
 * the factory; without one the hit tests find nothing. A click goes through checkHit(), which
 * stores the scroll offset, and then createEditor(), which uses that offset to find the click
 * again and replays it on the new control. The editor's signals lead to setAmount(),
 * setProductID() or widgetChanged(), and setModelData() writes the boxes back to the cart.
 */
#include "KpOrderListViewDelegate.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatioComboBox.h"
#include "KpCropRect.h"
#include "KpCustomersInput.h"
#include "KpImage.h"
#include "KpImageLoader.h"
#include "KpMainWindow.h"
#include "KpMessageText.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewItem.h"
#include "KpOrderWidget.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Shared by all delegates and filled on first use by loadQualityPixmaps() and
// loadIsCompletePixmap(). An entry that is still null simply draws no mark.
QPixmap* KpOrderListViewDelegate::myQualityPixmaps[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
QPixmap* KpOrderListViewDelegate::myIsCompletePixmap = nullptr;

namespace {

// A null result is the sign for "no longer available" in this code. Painting, hit tests, tool tips
// and the editor each test for it before they ask the product anything.
KpAbstractProduct* productOf(const QModelIndex& index)
{
    // A line whose product the price list no longer offers (gone from it, or listed but not
    // offered for the cart) is drawn and handled as no longer available.
    const QString id = index.data(KpOrderItem::ProductIDRole).toString();
    if (id.isEmpty())
        return nullptr;
    return KpProductList::instance()->offeredProduct(id);
}

// Accepts null, so it can be asked directly of a lookup result. A product with a plug-in name gets
// its pencil even where the factory offers no picture editing.
bool namesPlugin(const KpAbstractProduct* product)
{
    return product && !product->pluginName().isEmpty();
}

// A line of the editor whose product the lab no longer sells while it sells another product of
// its name: its pencil stays, and moves the line with its design to that product
// (KpOrder::editItem).
bool movesToSoldTwin(const QModelIndex& index)
{
    const QString id = index.data(KpOrderItem::ProductIDRole).toString();
    KpProductList* list = KpProductList::instance();
    // findProductByID() can still find a product that offeredProduct() refuses; the two lookups
    // together tell "listed but not sold" from "gone". For a product that is gone, listed is null
    // and namesPlugin() ends the test before listed->name() is read.
    const KpAbstractProduct* listed = id.isEmpty() ? nullptr : list->findProductByID(id);
    return namesPlugin(listed) && !list->offeredProduct(id) && list->offeredProductForName(listed->name());
}

// A rectangle that holds points only when its size is a real size (an invalid icon size
// gives no area at all).
bool inside(const QRect& rect, const QPoint& p)
{
    return rect.width() > 0 && rect.height() > 0 && rect.contains(p);
}

QStyle* styleOf(const QStyleOptionViewItem& option)
{
    // An option without a widget, as when a line is drawn outside a view, falls back to the
    // application's style.
    return option.widget ? option.widget->style() : QApplication::style();
}

KpApplicationConfig* config()
{
    return KpApplicationConfig::instance();
}

} // namespace

// The parent is kept as a plain QObject. Each user casts it to the view type it needs and copes
// with a failed cast, so the delegate also works below another kind of parent.
KpOrderListViewDelegate::KpOrderListViewDelegate(QObject* parent)
    : QItemDelegate(parent), view(parent)
{
}

// ---------------------------------------------------------------------------------------------
// geometry

QSize KpOrderListViewDelegate::sizeHint() const
{
    return QSize(rowWidth, rowHeight);
}

int KpOrderListViewDelegate::minimumLineWidth() const
{
    if (!myFactory)
        return rowWidth;
    const QSize line(rowWidth, rowHeight);
    // right() is the last pixel inside a rectangle, not the first one after it, which is why 1 is
    // added at the end. The left side is measured on a line of the normal size.
    int left = qMax(myFactory->productNameRect(line).right(), myFactory->aspectRatioRect(line).right());
    left = qMax(left, myFactory->productPropertiesRect(line).right());
    const QSize properties = editProductPropertiesButtonSize();
    if (properties.isValid())
        left = qMax(left, myFactory->productPropertiesButtonRect(properties).right());
    const QSize info = productInfoIconSize();
    // Without an info icon only the start of its area counts: right() of a rectangle with no width
    // would lie one pixel before its left edge.
    left = qMax(left, info.isValid() ? myFactory->productInfoRect(info).right()
                                     : myFactory->productInfoRect(QSize(0, 0)).left());
    // The price columns keep their distance from the line's right edge at every width.
    const QSize wide(4 * rowWidth, rowHeight);
    const int prices = wide.width() - myFactory->singlePriceRect(wide).left();
    const int gap = 6;
    // With a left side ending at pixel 430 and prices that begin 150 pixels before the right edge,
    // the line needs 430 + 1 + 6 + 150 = 587 pixels. A smaller sum gives way to rowWidth.
    return qMax(rowWidth, left + 1 + gap + prices);
}

QSize KpOrderListViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The index is ignored on purpose: one size for all lines is what the view's uniform item
    // sizes and each "row * rowHeight" in this code rest on.
    return QSize(rowWidth, rowHeight);
}

void KpOrderListViewDelegate::setOnline(bool on)
{
    // Only the flag changes here. The repaint and the closing of open editor rows come from the
    // view's reset() in KpOrderListView::setOnline(), so a direct caller has to see to both.
    online = on;
}

QAbstractItemView* KpOrderListViewDelegate::itemView() const
{
    return qobject_cast<QAbstractItemView*>(view);
}

QString KpOrderListViewDelegate::priceTag(int cents) const
{
    // Without a factory there is no price format, and the bare number of cents is returned: 1250
    // stays "1250".
    return myFactory ? myFactory->priceDisplay(cents) : QString::number(cents);
}

// ---------------------------------------------------------------------------------------------
// icon sizes

QSize KpOrderListViewDelegate::iconSize(const char* name, QSize& cache) const
{
    // Only a real size counts as cached. While the factory or the icon is not there, the next call
    // asks again instead of keeping a useless answer for good.
    if (cache.width() > 0 && cache.height() > 0)
        return cache;
    if (!myFactory)
        return cache;
    QIcon* icon = myFactory->getButtonIconSet(QString::fromLatin1(name));
    // The size is bounded by that of a whole line. When no icon gives a size, inside() and
    // paintIcon() refuse the resulting rectangle, so the area can be neither hit nor drawn.
    if (icon && !icon->isNull())
        cache = icon->actualSize(QSize(rowWidth, rowHeight), QIcon::Normal, QIcon::Off);
    return cache;
}

// Each icon has a cache of its own. The names must stay the same as those given to paintIcon() and
// to makeButton() in createEditor(), or an area would be measured by one icon and filled by
// another.
QSize KpOrderListViewDelegate::copyImageIconSize() const { return iconSize("anotherformat", cachedCopyIconSize); }
QSize KpOrderListViewDelegate::editImageIconSize() const { return iconSize("editimage", cachedEditIconSize); }
QSize KpOrderListViewDelegate::cropImageIconSize() const { return iconSize("crop", cachedCropIconSize); }
QSize KpOrderListViewDelegate::trashcanIconSize() const { return iconSize("trashcan", cachedTrashcanIconSize); }
QSize KpOrderListViewDelegate::funIconSize() const { return iconSize("fun", cachedFunIconSize); }
QSize KpOrderListViewDelegate::productInfoIconSize() const { return iconSize("info", cachedProductInfoIconSize); }
QSize KpOrderListViewDelegate::editProductPropertiesButtonSize() const
{
    return iconSize("change_property", cachedPropertiesIconSize);
}

// ---------------------------------------------------------------------------------------------
// hit tests

bool KpOrderListViewDelegate::checkHitThumbnail(QPoint p) const
{
    // The tests that take just a point expect it relative to the line's top left corner. Callers
    // that hold a content point take off row * rowHeight first; passing a content point unchanged
    // would work for row 0 only.
    return myFactory && inside(myFactory->thumbnailRect(QSize(rowWidth, rowHeight)), p);
}

bool KpOrderListViewDelegate::checkHitQuality(QPoint p) const
{
    return myFactory && inside(myFactory->qualityRect(QSize(rowWidth, rowHeight)), p);
}

bool KpOrderListViewDelegate::checkHitEditImage(QPoint p) const
{
    return myFactory && inside(myFactory->editImageRect(editImageIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitCropImage(QPoint p) const
{
    return myFactory && inside(myFactory->cropImageRect(cropImageIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitFun(QPoint p) const
{
    return myFactory && inside(myFactory->funRect(funIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitTrashcan(QPoint p) const
{
    return myFactory && inside(myFactory->trashcanRect(trashcanIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitCopyImage(QPoint p) const
{
    return myFactory && inside(myFactory->copyImageRect(copyImageIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitAmount(QPoint p) const
{
    return myFactory && inside(myFactory->amountRect(QSize(rowWidth, rowHeight)), p);
}

bool KpOrderListViewDelegate::checkHitProductName(QPoint p) const
{
    return myFactory && inside(myFactory->productNameRect(QSize(rowWidth, rowHeight)), p);
}

bool KpOrderListViewDelegate::checkHitAspectRatio(QPoint p) const
{
    return myFactory && inside(myFactory->aspectRatioRect(QSize(rowWidth, rowHeight)), p);
}

bool KpOrderListViewDelegate::checkHitEditProductProperties(QPoint p) const
{
    return myFactory && inside(myFactory->productPropertiesButtonRect(editProductPropertiesButtonSize()), p);
}

bool KpOrderListViewDelegate::checkHitProductInfo(QPoint p) const
{
    return myFactory && inside(myFactory->productInfoRect(productInfoIconSize()), p);
}

bool KpOrderListViewDelegate::checkHitThumbnail(QPoint p, int row, int offset) const
{
    if (row > 0)
        p.ry() -= row * rowHeight;
    if (checkHitThumbnail(p)) {
        // Both notes are meant for the createEditor() call that follows: the offset to locate the
        // click again, the mark to tell a double click on the picture from a single one.
        scrollOffset = offset;
        thumbnailHit = true;
        return true;
    }
    // A miss takes the mark back, so an earlier double click cannot start cropping in an editor
    // that is opened later.
    thumbnailHit = false;
    return false;
}

bool KpOrderListViewDelegate::aspectRatioBoxHidden(const KpAbstractProduct* product)
{
    // Without a product or a configuration the box counts as hidden. Otherwise the configuration
    // decides by the number of ratios the product offers, so products with the same count are
    // treated alike.
    if (!product || !config())
        return true;
    return config()->hideAspectRatioBoxes(product->getAspectRatioList().size());
}

bool KpOrderListViewDelegate::checkHit(QPoint p, const QModelIndex& index, int offset) const
{
    KpAbstractProduct* product = productOf(index);
    // Stored before the first return, and also for a click that will miss: clickPointInLine() must
    // work with the offset of the latest click, not with that of an earlier one.
    scrollOffset = offset;
    thumbnailHit = false;
    if (index.row() > 0)
        p.ry() -= index.row() * rowHeight;
    if (!myFactory)
        return false;

    if (!product) // a product the catalogue no longer knows: remove and information only
        return checkHitTrashcan(p) || checkHitProductInfo(p)
               || (movesToSoldTwin(index) && checkHitEditImage(p));

    // The order of these tests does not change the result, as only yes or no is returned. Which
    // action belongs to the click is settled in createEditor(), which tests the areas again. An
    // area whose action the product lacks must not answer yes, or an editor row would open with
    // nothing to press there.
    if (checkHitCopyImage(p))
        return true;
    if ((myFactory->hasEditImage() || namesPlugin(product)) && checkHitEditImage(p))
        return true;
    if (myFactory->hasFunInOrderLine() && checkHitFun(p))
        return true;
    if (product->hasAspectRatio() && checkHitCropImage(p))
        return true;
    if (checkHitTrashcan(p))
        return true;
    if (product->canChangeProduct() && checkHitProductName(p))
        return true;
    if (product->canEditProperties() && checkHitEditProductProperties(p))
        return true;
    if (product->hasAspectRatio() && !aspectRatioBoxHidden(product) && checkHitAspectRatio(p))
        return true;
    if (checkHitProductInfo(p))
        return true;
    return checkHitAmount(p);
}

int KpOrderListViewDelegate::checkHitAmountDetail(QSpinBox* spinBox, QPoint p) const
{
    if (!spinBox)
        return 0;
    // p is relative to the editor row, the style wants it relative to the box: for a box at 120,
    // 30 the point 130, 35 becomes 10, 5. The option is filled by hand because the spin box's own
    // initStyleOption() is protected.
    const QPoint local = p - spinBox->pos();
    QStyleOptionSpinBox option;
    option.initFrom(spinBox);
    option.rect = spinBox->rect();
    option.subControls = QStyle::SC_All;
    option.buttonSymbols = spinBox->buttonSymbols();
    option.frame = spinBox->hasFrame();
    QAbstractSpinBox::StepEnabled steps = QAbstractSpinBox::StepNone;
    // The arrows are enabled by the value's place in the range: in a box from 1 to 99, value 1
    // leaves only the upper arrow and value 99 only the lower one.
    if (spinBox->value() < spinBox->maximum())
        steps |= QAbstractSpinBox::StepUpEnabled;
    if (spinBox->value() > spinBox->minimum())
        steps |= QAbstractSpinBox::StepDownEnabled;
    option.stepEnabled = steps;
    return int(spinBox->style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, local, spinBox));
}

QPoint KpOrderListViewDelegate::clickPointInLine(int row) const
{
    QPoint click;
    if (auto* orderView = qobject_cast<KpOrderListView*>(view))
        click = orderView->lastClickPosition();
    else if (QAbstractItemView* v = itemView())
        click = v->viewport()->mapFromGlobal(QCursor::pos());
    // Undoes what KpOrderListView::contentPoint() and the row shift do, in one step: click y 170,
    // offset 240 and row 5 with 80-pixel lines give 170 + 240 - 400 = 10. The offset is the one
    // the last hit test stored, so that test must have run for the same scroll position.
    return QPoint(click.x(), click.y() + scrollOffset - rowHeight * row);
}

// ---------------------------------------------------------------------------------------------
// crop frame

QRect KpOrderListViewDelegate::cropFrame(int tw, int th, int tf, int width, int height,
                                         const QRect& crop)
{
    // An empty rectangle tells paint() to draw no frame. A picture size that the model does not
    // know reads as 0 and ends here, before anything is divided by it.
    if (tw <= 0 || th <= 0 || tw + 2 * tf <= 0 || width <= 0 || height <= 0)
        return QRect();
    // f is how much the thumbnail with its frame on both sides shrinks to reach 64 pixels. For a
    // 120 x 120 thumbnail with a frame of 4 it is 128 / 64 = 2, which makes the inner area w64 x
    // h64 equal to 60 x 60.
    const float f = float(tw + 2 * tf) / 64.0f;
    if (!(f > 0.0f))
        return QRect();
    const int w64 = int(float(tw) / f);
    const int h64 = int(float(th) / f);
    // Cutting off the fraction can turn a very flat or narrow thumbnail into 0 pixels: 200 x 1
    // without a frame has f = 3.125 and h64 = 0. The next step would divide by it.
    if (w64 <= 0 || h64 <= 0)
        return QRect();
    const int off = int((64 - w64) * 0.5);
    // The larger ratio makes the whole picture fit. A 3000 x 1500 picture in 60 x 60 gives max(50,
    // 25) = 50 picture pixels for one thumbnail pixel; off is (64 - 60) / 2 = 2.
    const double s = std::max(double(width) / double(w64), double(height) / double(h64));
    if (!(s > 0.0) || !std::isfinite(s))
        return QRect();
    // Centres the scaled picture in the inner area and adds the border. The example covers 60 x 30
    // pixels, so xoff = 0 + 2 = 2 and yoff = (60 - 30) / 2 + 2 = 17.
    const int xoff = int((w64 - int(width / s)) * 0.5 + off);
    const int yoff = int((h64 - int(height / s)) * 0.5 + off);
    // A crop of 1000 x 500 that starts at 500, 250 ends up at 10 + 2 = 12 and 5 + 17 = 22, with a
    // size of 20 x 10. The result is relative to the thumbnail's corner; paint() adds its
    // position.
    const int x = int(crop.left() / s + xoff);
    const int y = int(crop.top() / s + yoff);
    const int w = int(crop.width() / s);
    const int h = int(crop.height() / s);
    return QRect(x, y, w, h);
}

// ---------------------------------------------------------------------------------------------
// painting

void KpOrderListViewDelegate::loadQualityPixmaps()
{
    // The first pixmap stands for the whole set: once it is there, nothing is looked up again.
    // While it is null, each call tries again for those that are still null.
    if (myQualityPixmaps[0])
        return;
    for (int n = 0; n < 5; ++n) {
        if (!myQualityPixmaps[n])
            myQualityPixmaps[n] = KpImageLoader::loadIcon(QStringLiteral("quality_%1").arg(n), nullptr, QString());
    }
}

void KpOrderListViewDelegate::loadIsCompletePixmap()
{
    if (!myIsCompletePixmap)
        myIsCompletePixmap = KpImageLoader::loadIcon(QStringLiteral("incomplete"), nullptr, QString());
}

// What the product editor found damaged in the line's product (empty for a sound line). The
// cart model's roles do not carry it: it is asked of the cart's line itself.
QStringList KpOrderListViewDelegate::damageOf(const QModelIndex& index)
{
    // Works only when the index comes straight from the cart. With any other model the cast gives
    // null and the line counts as undamaged; the row test covers an index that has outlived its
    // line.
    const auto* order = qobject_cast<const KpOrder*>(index.model());
    if (!order || index.row() < 0 || index.row() >= order->orderItems().size())
        return QStringList();
    const KpOrderItem* item = order->orderItems().at(index.row());
    return item ? item->damage() : QStringList();
}

// Drawn on the first call and kept. It must not become a global object, because a QPixmap needs
// the application object, which does not exist yet when globals are built.
const QPixmap& KpOrderListViewDelegate::damagedMark()
{
    // A red disc with a white cross, the size of the warnings mark: "stop, this cannot be
    // ordered", told apart from the warning triangle by its shape as well as its colour.
    static const QPixmap mark = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 0, 0), 1.0));
        painter.setBrush(QColor(210, 20, 20));
        painter.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
        painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5.0, 5.0), QPointF(11.0, 11.0));
        painter.drawLine(QPointF(11.0, 5.0), QPointF(5.0, 11.0));
        return pixmap;
    }();
    return mark;
}

void KpOrderListViewDelegate::paintIcon(QPainter* painter, const char* name, const QRect& rect) const
{
    // Drawing nothing for an empty rectangle or an absent icon lets paint() list its icons without
    // first asking which of them the factory supplies.
    if (!myFactory || rect.width() <= 0 || rect.height() <= 0)
        return;
    QIcon* icon = myFactory->getButtonIconSet(QString::fromLatin1(name));
    if (icon && !icon->isNull())
        icon->paint(painter, rect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
}

namespace {

// The panel registered in the main window wins. The walk up the parents serves a list that is used
// without that window; null means there is no panel whose captions could follow.
KpOrderWidget* cartPanelOf(QObject* view)
{
    if (mainApplicationWindow && mainApplicationWindow->orderWidget)
        return mainApplicationWindow->orderWidget;
    for (QObject* o = view; o; o = o->parent()) {
        if (auto* panel = qobject_cast<KpOrderWidget*>(o))
            return panel;
    }
    return nullptr;
}

} // namespace

void KpOrderListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The steps below paint from back to front, so their order matters: the background would cover
    // whatever was drawn before it. The factory's rectangles are relative to the line and are
    // moved by origin.
    if (!painter || !index.isValid())
        return;
    KpOfflineClientFactory* factory = myFactory;
    KpApplicationConfig* cfg = config();
    // Without a factory there are no rectangles to draw into, so the base class shows the model's
    // plain data instead.
    if (!factory || !cfg) {
        QItemDelegate::paint(painter, option, index);
        return;
    }

    const QRect line = option.rect;
    const QSize lineSize = line.size();
    const QPoint origin = line.topLeft();
    // The same size as in checkHitThumbnail(), so that the picture can be hit where it is drawn,
    // however wide the view makes the line.
    const QSize fixedSize(rowWidth, rowHeight);
    QStyle* style = styleOf(option);
    const QWidget* widget = option.widget;
    KpAbstractProduct* product = productOf(index);

    // 1. the panel's column captions follow the painted line
    if (KpOrderWidget* panel = cartPanelOf(view))
        panel->rearrangeHeadLineIfNeeded(lineSize);

    // The Text role is used for selected lines too, so their text does not switch to the palette's
    // highlighted-text colour.
    auto drawText = [&](const QRect& rect, int alignment, const QString& text) {
        style->drawItemText(painter, rect, alignment, option.palette, true, text, QPalette::Text);
    };

    // 2. background
    if (option.state & QStyle::State_Selected) {
        const QString highlight = cfg->highlightColor();
        // A configured highlight colour applies in each state of the window. Without one, the
        // palette's colour follows the line's state, so a selection in an inactive window can look
        // different from one in the active window.
        if (!highlight.isEmpty()) {
            painter->fillRect(line, QColor(highlight));
        } else {
            QPalette::ColorGroup group = QPalette::Active;
            if (!(option.state & QStyle::State_Enabled))
                group = QPalette::Disabled;
            else if (!(option.state & QStyle::State_Active))
                group = QPalette::Inactive;
            painter->fillRect(line, option.palette.brush(group, QPalette::Highlight));
        }
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>()) {
            const QBrush brush = background.value<QBrush>();
            // An absent brush, one without a pattern or one without a valid colour fills nothing,
            // and what the view has drawn beneath, such as its alternating row colours, stays
            // visible.
            if (brush.style() != Qt::NoBrush && brush.color().isValid())
                painter->fillRect(line, brush);
        }
    }

    // 3. thumbnail and crop frame
    const QRect thumbRect = factory->thumbnailRect(fixedSize).translated(origin);
    // Picture and crop rectangle are no model roles here but are asked of the cart itself, so an
    // index of another model gives a line without either.
    if (const KpOrder* order = qobject_cast<const KpOrder*>(index.model())) {
        const QPixmap thumb = order->thumbnail(index);
        if (!thumb.isNull()) {
            // cropFrame() computes for this same box of 64 x 64 pixels. If one of the two changes
            // alone, the red frame no longer lies on the part of the picture it stands for.
            const QPixmap scaled = thumb.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            style->drawItemPixmap(painter, thumbRect, Qt::AlignLeft | Qt::AlignTop, scaled);
        }
        if (const KpCropRect* crop = order->cropRect(index.row())) {
            // The rectangle is given in the file's own pixels; the thumbnail shows a turned
            // photo upright.
            QSize size(index.data(KpOrderItem::ImageWidthRole).toInt(),
                       index.data(KpOrderItem::ImageHeightRole).toInt());
            QRect rect = crop->getRect();
            // Rectangle and size have to be turned together, and the rectangle first, while size
            // still holds the stored width and height. After a quarter turn a photo stored as 3000
            // x 2000 counts as 2000 x 3000 in cropFrame().
            if (const KpImagePtr picture = order->image(index.row())) {
                const unsigned int orientation = picture->exifOrientation();
                rect = KpImage::uprightRect(rect, size, orientation);
                size = KpImage::uprightSize(size, orientation);
            }
            const QRect frame = cropFrame(cfg->thumbnailWidth(), cfg->thumbnailHeight(),
                                          cfg->thumbnailFrame(), size.width(), size.height(),
                                          rect);
            if (frame.isValid()) {
                painter->save();
                // Without clipping the outline is drawn in full even where it reaches past the
                // painted area. save() and restore() keep this, the red pen and the empty brush
                // away from the steps that follow.
                painter->setClipping(false);
                painter->setPen(Qt::red);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(QRect(thumbRect.topLeft() + frame.topLeft(), frame.size()));
                painter->restore();
            }
        }
    }

    // 4. quality mark
    if (product && product->hasQuality()) {
        loadQualityPixmaps();
        const int level = index.data(KpOrderItem::QualityRole).toInt();
        // A level outside 0 to 4 draws no mark and so never reads past the array. A line that
        // gives no level reads as 0, the lowest one.
        if (level >= 0 && level < 5 && myQualityPixmaps[level]) {
            const QPixmap& mark = *myQualityPixmaps[level];
            QIcon(mark).paint(painter, QRect(origin.x() + 72, origin.y(), mark.width(), line.height()),
                              Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        }
    }

    // 5. warnings mark (also for a product the catalogue no longer knows); a damaged product,
    // which cannot be ordered, has a mark of its own, unlike the warning of an unfinished one.
    const bool warnings = !product || (namesPlugin(product) &&
                                       index.data(KpOrderItem::HasWarningsRole).toBool());
    // Damage is looked up for plug-in products only, and it goes before the warning: both marks
    // are drawn at the same place, 72 pixels from the line's left edge, so one of them has to give
    // way.
    const bool damaged = product && namesPlugin(product)
                         && !damageOf(index).isEmpty();
    if (damaged) {
        const QPixmap& mark = damagedMark();
        style->drawItemPixmap(painter, QRect(origin.x() + 72, origin.y(), mark.width(), line.height()),
                              Qt::AlignVCenter | Qt::AlignLeft, mark);
    } else if (warnings) {
        loadIsCompletePixmap();
        if (myIsCompletePixmap) {
            style->drawItemPixmap(painter,
                                  QRect(origin.x() + 72, origin.y(), myIsCompletePixmap->width(), line.height()),
                                  Qt::AlignVCenter | Qt::AlignLeft, *myIsCompletePixmap);
        }
    }

    // 6. action icons
    if (product) {
        paintIcon(painter, "anotherformat", factory->copyImageRect(copyImageIconSize()).translated(origin));
        // createEditor() uses this same condition for its pencil button, and likewise those for
        // the crop and fun icons. They have to change together, or a drawn icon would have no
        // button behind it when the line opens.
        if ((factory->hasEditImage() && product->canEdit()) || namesPlugin(product))
            paintIcon(painter, "editimage", factory->editImageRect(editImageIconSize()).translated(origin));
        if (product->hasAspectRatio())
            paintIcon(painter, "crop", factory->cropImageRect(cropImageIconSize()).translated(origin));
    } else if (movesToSoldTwin(index)) {
        paintIcon(painter, "editimage", factory->editImageRect(editImageIconSize()).translated(origin));
    }
    paintIcon(painter, "trashcan", factory->trashcanRect(trashcanIconSize()).translated(origin));
    if (product && factory->hasFunInOrderLine() && product->canFun())
        paintIcon(painter, "fun", factory->funRect(funIconSize()).translated(origin));

    // 7. size text
    if (product && product->hasImageSizeText()) {
        painter->save();
        QFont font = painter->font();
        // A font set in pixels reports a point size of -1, and Qt refuses sizes of 0 or less, so
        // such fonts and very small ones keep their size. A 9-point font becomes 6 points.
        if (font.pointSize() > 3)
            font.setPointSize(font.pointSize() - 3);
        painter->setFont(font);
        const QRect sizeRect(QPoint(origin.x() + 120, line.bottom() - 19), QPoint(line.right() + 120, line.bottom()));
        drawText(sizeRect, Qt::AlignLeft, index.data(KpOrderItem::SizeTextRole).toString());
        painter->restore();
    }

    // 8. plain product name
    const QRect plainNameRect(QPoint(origin.x() + 200, origin.y() + 5), QPoint(line.right() + 200, origin.y() + 24));
    if (!product) {
        // The name stored with the line is used because there is no product to ask; the product's
        // id is the last resort, so that the line can still be recognised.
        QString name = index.data(KpOrderItem::ProductNameRole).toString();
        if (name.isEmpty())
            name = index.data(KpOrderItem::ProductIDRole).toString();
        drawText(plainNameRect, Qt::AlignLeft, name);
        painter->save();
        // Painted with the painter's own pen, because the drawText helper above takes its colour
        // from the palette and would ignore the red.
        painter->setPen(Qt::red);
        painter->drawText(factory->productPropertiesRect(lineSize).translated(origin),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          KpTR::TRANSLATE(tr("No longer available"), tr("@Nicht mehr erhältlich")));
        painter->restore();
    } else if (!product->canChangeProduct()) {
        drawText(plainNameRect, Qt::AlignLeft, index.data(KpOrderItem::ProductNameRole).toString());
    }

    // 9. amount in a spin-box look
    const int amount = index.data(KpOrderItem::AmountRole).toInt();
    const QRect amountRect = factory->amountRect(lineSize).translated(origin);
    {
        QStyleOptionSpinBox spin;
        spin.rect = amountRect;
        spin.state = option.state;
        spin.palette = option.palette;
        spin.fontMetrics = option.fontMetrics;
        spin.direction = option.direction;
        spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
        // Drawn in two passes on a white ground: first the arrows and the field without a frame,
        // then the frame alone, so that the field cannot cover it.
        spin.frame = false;
        spin.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxEditField;
        const int maximum = cfg->maxNumberOfItemsShoppingCart();
        // With a maximum of 99, the amounts 99 and 120 show only the lower arrow enabled, 1 shows
        // only the upper one, and 50 shows both. An amount above the maximum is still printed as
        // it is.
        if (amount >= maximum)
            spin.stepEnabled = QAbstractSpinBox::StepDownEnabled;
        else if (amount <= 1)
            spin.stepEnabled = QAbstractSpinBox::StepUpEnabled;
        else
            spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        painter->fillRect(amountRect, Qt::white);
        style->drawComplexControl(QStyle::CC_SpinBox, &spin, painter, widget);
        painter->save();
        spin.frame = true;
        spin.subControls = QStyle::SC_SpinBoxFrame;
        style->drawComplexControl(QStyle::CC_SpinBox, &spin, painter, widget);
        painter->restore();
        drawText(amountRect.translated(5, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(amount));
    }

    // Imitates a closed combo box. State_Active is added so that the box looks the same when the
    // window is inactive. The style draws the box and its text in separate calls, so both are
    // needed.
    auto drawComboLook = [&](const QRect& rect, const QString& text) {
        QStyleOptionComboBox combo;
        combo.rect = rect;
        combo.currentText = text;
        combo.state = option.state | QStyle::State_Active;
        combo.palette = option.palette;
        combo.palette.setColor(QPalette::Base, Qt::white);
        combo.fontMetrics = option.fontMetrics;
        combo.direction = option.direction;
        combo.editable = false;
        combo.frame = true;
        style->drawComplexControl(QStyle::CC_ComboBox, &combo, painter, widget);
        style->drawControl(QStyle::CE_ComboBoxLabel, &combo, painter, widget);
    };

    // 10. product-name box
    if (product && product->canChangeProduct())
        drawComboLook(factory->productNameRect(lineSize).translated(origin),
                      index.data(KpOrderItem::ProductNameRole).toString());

    // 11. properties
    const QString properties = index.data(KpOrderItem::PropertiesRole).toString();
    // The change button belongs to the text: a line with empty properties shows neither, and
    // createEditor() makes no button for it under the same rule.
    if (product && !properties.isEmpty()) {
        drawText(factory->productPropertiesRect(lineSize).translated(origin), Qt::AlignVCenter | Qt::AlignLeft,
                 properties);
        if (product->canEditProperties())
            paintIcon(painter, "change_property",
                      factory->productPropertiesButtonRect(editProductPropertiesButtonSize()).translated(origin));
    }

    // 12. aspect ratio
    if (product && product->hasAspectRatio() && !aspectRatioBoxHidden(product))
        drawComboLook(factory->aspectRatioRect(lineSize).translated(origin),
                      index.data(KpOrderItem::AspectRatioRole).toString());

    // 13. product information
    paintIcon(painter, "info", factory->productInfoRect(productInfoIconSize()).translated(origin));

    // 14. prices: whenever prices are shown, also below zero (a credit line)
    const int unitPrice = index.data(KpOrderItem::PriceRole).toInt();
    // The model gives the price of one piece in cents and the sum is worked out here: 3 pieces at
    // 250 give 750. Whether prices appear can depend on the online flag, which is why the view
    // resets when it changes.
    if (product && cfg->showPrices(online)) {
        drawText(factory->singlePriceRect(lineSize).translated(origin), Qt::AlignRight | Qt::AlignTop,
                 priceTag(unitPrice));
        drawText(factory->priceAmountRect(lineSize).translated(origin), Qt::AlignRight | Qt::AlignTop,
                 priceTag(amount * unitPrice));
    }
}

// ---------------------------------------------------------------------------------------------
// tool tips

QString KpOrderListViewDelegate::toolTipCopyImage() const { return KpTR::TRANSLATE(tr("Duplicate"), tr("@Duplizieren")); }
QString KpOrderListViewDelegate::toolTipEditImage() const { return KpTR::TRANSLATE(tr("Edit"), tr("@Bearbeiten")); }
QString KpOrderListViewDelegate::toolTipFun() const { return KpTR::TRANSLATE(tr("Fun"), tr("@Photofun Funktionen")); }

QString KpOrderListViewDelegate::toolTipFunLine() const
{
    // The photo-fun editor keeps no document of a saved product: the customer learns before
    // the click that the picture of the line becomes the picture of a new product.
    return toolTipFun() + QLatin1Char('\n')
           + KpTR::TRANSLATE(tr("A new greeting card, frame or calendar sheet starts with this picture; "
                                "a saved one cannot be opened again for changes."),
                             tr("@Mit diesem Bild beginnt eine neue Grußkarte, ein neuer Rahmen oder ein "
                                "neues Kalenderblatt; ein gespeichertes lässt sich nicht wieder öffnen und ändern."));
}
QString KpOrderListViewDelegate::toolTipCrop() const { return KpTR::TRANSLATE(tr("Crop"), tr("@Zuschnitt")); }
QString KpOrderListViewDelegate::toolTipTrashcan() const { return KpTR::TRANSLATE(tr("Remove"), tr("@Entfernen")); }
QString KpOrderListViewDelegate::toolTipEditProperties() const
{
    return KpTR::TRANSLATE(tr("Change product properties"), tr("@Ändern"));
}
QString KpOrderListViewDelegate::toolTipProductInfo() const
{
    return KpTR::TRANSLATE(tr("Product information"), tr("@Produktinformationen"));
}
QString KpOrderListViewDelegate::toolTipCompletness() const
{
    return KpTR::TRANSLATE(tr("Quality warnings (Insufficient resolution or incomplete, for instance)"),
                           tr("@Qualitätswarnungen (zum Beispiel Angaben unvollständig oder geringe Bildqualität)"));
}
QString KpOrderListViewDelegate::toolTipDamage(const QStringList& damage) const
{
    return KpTR::TRANSLATE(tr("This product is damaged and cannot be ordered: %1"),
                           tr("@Dieses Produkt ist beschädigt und kann nicht bestellt werden: %1"))
        .arg(damage.join(QLatin1Char(' ')));
}
QString KpOrderListViewDelegate::toolTipUnknownProduct() const
{
    return KpTR::TRANSLATE(tr("This product is no longer offered. Please remove the item before ordering."),
                           tr("@Dieses Produkt wird nicht mehr angeboten. Bitte entfernen Sie den Posten vor der Bestellung."));
}

QString KpOrderListViewDelegate::toolTipQuality(int level) const
{
    // Level 0 and each value outside 1 to 4 get the poorest wording, so a line without a known
    // level still has a text.
    switch (level) {
    case 4:
        return KpTR::TRANSLATE(tr("Best picture quality"), tr("@Beste Fotoqualität"));
    case 3:
        return KpTR::TRANSLATE(tr("Good picture quality"), tr("@Gute Fotoqualität"));
    case 2:
        return KpTR::TRANSLATE(tr("Adequate picture quality"), tr("@Ausreichende Fotoqualität"));
    case 1:
        return KpTR::TRANSLATE(tr("Inadequate picture quality"), tr("@Unzureichende Fotoqualität"));
    default:
        return KpTR::TRANSLATE(tr("Poor picture quality"), tr("@Schlechte Fotoqualität"));
    }
}

QString KpOrderListViewDelegate::toolTipText(const QPoint& p, const QModelIndex& index) const
{
    if (!index.isValid() || !myFactory)
        return QString();
    // From here on a later match replaces an earlier one, so the order of the tests decides where
    // areas overlap. Over the quality mark, for example, the completeness text replaces the
    // quality text and a damage text replaces both. If nothing matches, the text stays empty and
    // Qt shows no tip.
    KpAbstractProduct* product = productOf(index);
    QString text;
    // Qt reads a tool tip that looks like HTML as rich text. The path can contain any characters
    // the file system allows, so it goes through KpMessageText as plain text.
    if (checkHitThumbnail(p))
        text = KpPLUGIN::KpMessageText::plain(
                   QDir::toNativeSeparators(index.data(KpOrderItem::OriginalPathRole).toString()))
                   .autoText();
    if (!product) {
        if (checkHitTrashcan(p))
            text = toolTipTrashcan();
        if (checkHitProductInfo(p))
            text = toolTipProductInfo();
        if (checkHitQuality(p) || checkHitProductName(p))
            text = toolTipUnknownProduct();
        return text;
    }
    if (checkHitCopyImage(p))
        text = toolTipCopyImage();
    if (myFactory->hasEditImage() && checkHitEditImage(p))
        text = toolTipEditImage();
    if (myFactory->hasFunInOrderLine() && checkHitFun(p))
        text = toolTipFunLine();
    if (checkHitCropImage(p))
        text = toolTipCrop();
    if (checkHitTrashcan(p))
        text = toolTipTrashcan();
    if (checkHitEditProductProperties(p))
        text = toolTipEditProperties();
    if (checkHitProductInfo(p))
        text = toolTipProductInfo();
    if (product->hasQuality() && checkHitQuality(p))
        text = toolTipQuality(index.data(KpOrderItem::QualityRole).toInt());
    if (namesPlugin(product) && index.data(KpOrderItem::HasWarningsRole).toBool() && checkHitQuality(p)) {
        text = toolTipCompletness();
        // A product the editor found damaged says why it cannot be ordered.
        const QStringList damage = damageOf(index);
        if (!damage.isEmpty())
            text = toolTipDamage(damage);
    }
    return text;
}

void KpOrderListViewDelegate::showToolTip(const QPoint& pos, const QPoint& globalPos,
                                          const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    // The remainder is the place within the line, since the view scrolls by whole lines and its
    // first visible line starts at the top: y 170 with 80-pixel lines gives 10.
    const QPoint linePoint(pos.x(), pos.y() % rowHeight);
    QWidget* owner = qobject_cast<QWidget*>(view);
    QToolTip::showText(globalPos, toolTipText(linePoint, index), owner);
}

// ---------------------------------------------------------------------------------------------
// editor row

QWidget* KpOrderListViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    // Works in three stages: controls on the painted places, their connections, then the replay of
    // the click that opened the row. A control exists only when the product allows its action; the
    // pointers that stay null tell the replay what was left out. If the option has no valid
    // rectangle, the normal line size is used.
    KpOfflineClientFactory* factory = myFactory;
    KpApplicationConfig* cfg = config();
    KpAbstractProduct* product = productOf(index);
    const QSize lineSize = option.rect.size().isValid() ? option.rect.size() : QSize(rowWidth, rowHeight);

    auto* row = new KpOrderListViewItem(online, this, index, parent);
    row->setObjectName(QStringLiteral("KpOrderListViewItem"));
    if (!factory || !cfg)
        return row;

    // Buttons blend with the painted line: their button colour is the line's base colour.
    QPalette buttonPalette = row->palette();
    // Even rows take the base colour and odd rows the alternate one, in step with the view's
    // alternating row colours.
    const QColor lineColour = option.palette.color(index.row() % 2 == 0 ? QPalette::Base
                                                                         : QPalette::AlternateBase);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        buttonPalette.setColor(group, QPalette::Button, lineColour);

    auto makeButton = [&](const QString& tip, const char* name, const QRect& rect, bool linePalette) {
        // The button is made even when it has no area, so the callers can connect it without
        // testing for null.
        QPushButton* button = factory->createButton(tip, row, name);
        if (linePalette)
            button->setPalette(buttonPalette);
        if (rect.width() > 0 && rect.height() > 0)
            button->setGeometry(rect);
        else
            button->hide(); // no icon: no area, never clicked
        return button;
    };

    QPushButton* copyButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* funButton = nullptr;
    QPushButton* cropButton = nullptr;
    QPushButton* propertiesButton = nullptr;
    QSpinBox* spinBox = nullptr;
    KpAspectRatioComboBox* aspectBox = nullptr;

    if (product) {
        copyButton = makeButton(toolTipCopyImage(), "anotherformat",
                                factory->copyImageRect(copyImageIconSize()), true);
        connect(copyButton, &QPushButton::clicked, row, &KpOrderListViewItem::copyRow);
        if ((factory->hasEditImage() && product->canEdit()) || namesPlugin(product)) {
            editButton = makeButton(toolTipEditImage(), "editimage",
                                    factory->editImageRect(editImageIconSize()), true);
            connect(editButton, &QPushButton::clicked, row, &KpOrderListViewItem::editImage);
        }
        if (factory->hasFunInOrderLine() && product->canFun()) {
            funButton = makeButton(toolTipFun(), "fun", factory->funRect(funIconSize()), true);
            funButton->setToolTip(toolTipFunLine());
            connect(funButton, &QPushButton::clicked, row, &KpOrderListViewItem::funImage);
        }
        if (product->hasAspectRatio()) {
            cropButton = makeButton(toolTipCrop(), "crop", factory->cropImageRect(cropImageIconSize()), true);
            connect(cropButton, &QPushButton::clicked, row, &KpOrderListViewItem::cropImage);
        }
    } else if (movesToSoldTwin(index)) {
        editButton = makeButton(toolTipEditImage(), "editimage", factory->editImageRect(editImageIconSize()), true);
        connect(editButton, &QPushButton::clicked, row, &KpOrderListViewItem::editImage);
    }
    QPushButton* removeButton = makeButton(toolTipTrashcan(), "trashcan",
                                           factory->trashcanRect(trashcanIconSize()), true);
    connect(removeButton, &QPushButton::clicked, row, &KpOrderListViewItem::removeRow);

    if (product) {
        spinBox = new QSpinBox(row);
        spinBox->setObjectName(QStringLiteral("amountSpinBox"));
        spinBox->setMinimum(1);
        // A line may hold more than the configured maximum (a saved cart, an order of another
        // program version): the box shows it and does not lower it when written back.
        const int amount = index.data(KpOrderItem::AmountRole).toInt();
        // The range has to be set before the value, because a spin box cuts a value down to its
        // current maximum, 99 by default. With a configured maximum of 99 and a line of 120, the
        // box goes up to 120.
        spinBox->setMaximum(qMax(cfg->maxNumberOfItemsShoppingCart(), amount));
        spinBox->setValue(amount);
        // A typed amount reaches the line once the typing ends (Enter, Tab, a click elsewhere),
        // not at every digit: a box opened by a change (the cart that cannot be written on a
        // full disc) would otherwise take the next digit or the closing Enter and vanish
        // unread, and the digits after it would be lost.
        spinBox->setKeyboardTracking(false);
        QPalette white = spinBox->palette();
        white.setColor(QPalette::Base, Qt::white);
        spinBox->setPalette(white);
        spinBox->setGeometry(factory->amountRect(lineSize));
        // Connected after setValue(), so that filling the box does not count as a change made by
        // the customer.
        connect(spinBox, &QSpinBox::valueChanged, row, qOverload<int>(&KpOrderListViewItem::amountChanged));

        if (product->canChangeProduct()) {
            auto* nameBox = new QComboBox(row);
            nameBox->setObjectName(QStringLiteral("productNameComboBox"));
            nameBox->addItems(KpProductList::instance()->productNames());
            QPalette palette = nameBox->palette();
            palette.setColor(QPalette::Base, Qt::white);
            nameBox->setPalette(palette);
            nameBox->setGeometry(factory->productNameRect(lineSize));
            // A name that is not in the list gives -1. The box then shows no choice, and
            // setModelData() leaves the line's name alone instead of replacing it with the first
            // entry.
            const int current = nameBox->findText(index.data(KpOrderItem::ProductNameRole).toString(),
                                                  Qt::MatchExactly | Qt::MatchCaseSensitive);
            nameBox->setCurrentIndex(current);
            row->productNameBox = nameBox;
        }

        if (product->canEditProperties() && !index.data(KpOrderItem::PropertiesRole).toString().isEmpty()) {
            propertiesButton = makeButton(toolTipEditProperties(), "change_property",
                                          factory->productPropertiesButtonRect(editProductPropertiesButtonSize()),
                                          false);
            connect(propertiesButton, &QPushButton::clicked, row, &KpOrderListViewItem::editProperties);
            // A new product id chosen through the row goes directly into the cart, without passing
            // through setModelData(), which knows only the name, ratio and amount boxes.
            connect(row, &KpOrderListViewItem::productIDChanged, this, &KpOrderListViewDelegate::setProductID);
        }

        if (product->hasAspectRatio()) {
            aspectBox = new KpAspectRatioComboBox(false, row, "aspectRatioComboBox",
                                                  KpAspectRatioComboBox::FollowerRole,
                                                  index.data(KpOrderItem::ProductNameRole).toString());
            aspectBox->setObjectName(QStringLiteral("aspectRatioComboBox"));
            QPalette palette = aspectBox->palette();
            palette.setColor(QPalette::Base, Qt::white);
            aspectBox->setPalette(palette);
            // The list is filled before the text is set, because a box that cannot be edited takes
            // only a text it finds among its entries.
            aspectBox->fill(product->getAspectRatioList());
            aspectBox->setCurrentText(index.data(KpOrderItem::AspectRatioRole).toString());
            aspectBox->setGeometry(factory->aspectRatioRect(lineSize));
            // textActivated is sent only for a choice the customer makes, so the preset above does
            // not reach the row as a change.
            connect(aspectBox, &QComboBox::textActivated, row, &KpOrderListViewItem::aspectRatioChanged);
            if (row->productNameBox)
                connect(row->productNameBox, &QComboBox::textActivated, aspectBox,
                        qOverload<const QString&>(&KpAspectRatioComboBox::productChanged));
            aspectBox->hideOrShowMyself();
        }

        // After the aspect-ratio box: a new name first refills that box, then reaches the row.
        if (row->productNameBox)
            connect(row->productNameBox, &QComboBox::textActivated, row, &KpOrderListViewItem::productNameChanged);
    }

    QPushButton* infoButton = makeButton(toolTipProductInfo(), "info",
                                         factory->productInfoRect(productInfoIconSize()), true);
    connect(infoButton, &QPushButton::clicked, row, &KpOrderListViewItem::productInfo);

    updateEditorGeometry(row, option, index);

    auto* self = const_cast<KpOrderListViewDelegate*>(this);
    // The names cross over here. The row's commitData leads to the slot widgetChanged(), which
    // stores and closes the editor; the row's widgetChanged is passed on as this delegate's
    // commitData signal, which stores the values and leaves the editor open. The cast is needed
    // because Qt declares createEditor() const.
    connect(row, &KpOrderListViewItem::commitData, self, &KpOrderListViewDelegate::widgetChanged);
    connect(row, &KpOrderListViewItem::widgetChanged, self, &KpOrderListViewDelegate::commitData);
    connect(row, qOverload<int, KpOrderListViewItem*>(&KpOrderListViewItem::amountChanged), self,
            &KpOrderListViewDelegate::setAmount);

    // Replay the click that opened the row on the control under it. The replayed click is the
    // customer's: a box it shows waits for the answer in server mode too.
    const QPoint p = clickPointInLine(index.row());
    // Noted now, since the delayed calls below run after the present click has been dealt with;
    // Continued then carries the value into them.
    const bool customers = KpCustomersInput::active();
    const auto replay = [customers](QAbstractButton* button) {
        // As the button's animated click: pressed at once, clicked 100 ms later.
        if (!button->isEnabled())
            return;
        button->setDown(true);
        // The button is also the timer's context: if the editor row is deleted within the 100 ms,
        // the call is dropped instead of reaching a button that no longer exists.
        QTimer::singleShot(100, button, [button, customers] {
            const KpCustomersInput::Continued input(customers);
            button->setDown(false);
            button->click();
        });
    };
    const bool doubleClickOnThumbnail = thumbnailHit;
    thumbnailHit = false; // consumed: a later editor opened by the keyboard replays nothing

    if (checkHitTrashcan(p))
        replay(removeButton);
    // The pointer is tested along with the area, because an area can be hit although this product
    // has no control there.
    if (copyButton && checkHitCopyImage(p))
        replay(copyButton);
    if (editButton && checkHitEditImage(p))
        replay(editButton);
    if (funButton && checkHitFun(p))
        replay(funButton);
    if (cropButton && checkHitCropImage(p))
        replay(cropButton);
    // A double click on the picture means cropping, or editing when the product has no crop
    // button; with neither, the row just opens.
    if (doubleClickOnThumbnail) {
        if (cropButton) // once the row is in place
            QMetaObject::invokeMethod(
                row,
                [row, customers] {
                    const KpCustomersInput::Continued input(customers);
                    row->cropImage();
                },
                Qt::QueuedConnection);
        else if (editButton)
            replay(editButton);
    }
    // The list is opened through the event queue because the view shows the editor row only after
    // this function has returned, and a popup is placed by the position of its visible box.
    if (row->productNameBox && checkHitProductName(p))
        QMetaObject::invokeMethod(row->productNameBox, &QComboBox::showPopup, Qt::QueuedConnection);
    if (aspectBox && !aspectRatioBoxHidden(product) && checkHitAspectRatio(p))
        QMetaObject::invokeMethod(aspectBox, &QComboBox::showPopup, Qt::QueuedConnection);
    if (propertiesButton && checkHitEditProductProperties(p))
        replay(propertiesButton);
    if (checkHitProductInfo(p))
        replay(infoButton);
    // The first click on a painted arrow already counts: the box is stepped at once, and its
    // connection made above reports the new value. Amount 3 becomes 4 with the upper arrow; at 1
    // the lower arrow changes nothing, as the minimum is 1.
    if (spinBox && checkHitAmount(p)) {
        const int part = checkHitAmountDetail(spinBox, p);
        if (part == QStyle::SC_SpinBoxUp)
            spinBox->stepUp();
        else if (part == QStyle::SC_SpinBoxDown)
            spinBox->stepDown();
    }
    return row;
}

void KpOrderListViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                           const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !model) {
        qDebug() << "KpOrderListViewDelegate::setModelData --- setModelData got invalid modelIndex!!";
        return;
    }
    // The class is compared by name through the meta object. A widget whose destruction has begun
    // reports a base class there, so an editor that is half gone is turned away as well.
    if (!editor || qstrcmp(editor->metaObject()->className(), "KpOrderListViewItem") != 0) {
        qDebug() << "KpOrderListViewDelegate::setModelData --- Editor widget has been destroyed previously";
        return;
    }
    // The line is followed, not its row: a new product whose editing ends on the way leaves
    // the cart, and the rows below it move up.
    const QPersistentModelIndex line(index);
    // The boxes are found by the object names createEditor() gives them; if a name changes on one
    // side only, its value is silently no longer written. An index of -1 means no choice and must
    // not overwrite the line's name with an empty text.
    if (auto* nameBox = editor->findChild<QComboBox*>(QStringLiteral("productNameComboBox"))) {
        if (nameBox->currentIndex() >= 0)
            model->setData(line, nameBox->currentText(), KpOrderItem::ProductNameRole);
    }
    if (!line.isValid())
        return;
    if (auto* aspectBox = editor->findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"))) {
        if (aspectBox->currentIndex() >= 0)
            model->setData(line, aspectBox->currentText(), KpOrderItem::AspectRatioRole);
    }
    if (!line.isValid())
        return;
    if (auto* spinBox = editor->findChild<QSpinBox*>(QStringLiteral("amountSpinBox")))
        model->setData(line, spinBox->value(), KpOrderItem::AmountRole);
}

void KpOrderListViewDelegate::setAmount(int row, KpOrderListViewItem* editor)
{
    KpOrder* order = KpOrder::instance();
    // The signal brings the row but not the amount, so the amount is read from the box. A negative
    // row or a null editor writes nothing.
    if (editor && row >= 0) {
        if (auto* spinBox = editor->findChild<QSpinBox*>(QStringLiteral("amountSpinBox")))
            order->setData(order->index(row, 0), spinBox->value(), KpOrderItem::AmountRole);
    }
    // Repaints the whole line, because the sum of its prices depends on the amount as well.
    if (QAbstractItemView* v = itemView()) {
        if (v->model() && row >= 0)
            v->viewport()->update(v->visualRect(v->model()->index(row, 0)));
    }
}

void KpOrderListViewDelegate::setProductID(int row, QString productID) const
{
    if (row < 0)
        return;
    KpOrder* order = KpOrder::instance();
    // Writes to the cart object itself rather than to the view's model, as setAmount() does, so
    // the row number must be one of the cart's.
    order->setData(order->index(row, 0), productID, KpOrderItem::ProductIDRole);
}

void KpOrderListViewDelegate::widgetChanged(QWidget* editor)
{
    // The order matters: commitData makes the view call setModelData() while the editor still
    // holds its values, and closeEditor then lets the view dispose of it. Only afterwards is the
    // selection cleared.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (QAbstractItemView* v = itemView())
        v->clearSelection();
}
