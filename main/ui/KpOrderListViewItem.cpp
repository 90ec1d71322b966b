/*
 * Runs what a customer does with the live controls of one cart line: copying, editing, cropping or
 * removing it, photo fun, product information and properties. Each of these actions passes
 * beginAction, so one runs at a time, and works on the cart model KpOrder through the line's
 * persistent index. Dialogs and model changes can close the row in the middle of an action, so the
 * slots keep what they still need in locals and touch the row afterwards only if it is alive.
 * Choices in the amount, product and ratio boxes take another way: they are sent on as signals
 * that name this row as the editor. The picture under the controls is painted by the delegate.
 */
#include "KpOrderListViewItem.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpImageCropFactory.h"
#include "KpImageEditorFactory.h"
#include "KpPhotoFunController.h"
#include "KpPhotoFunFactory.h"
#include "KpInfoWindowProduct.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListViewDelegate.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpWizardProductProperty.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include <memory>

// One runner serves all rows. While it is empty, funImage opens the dialog of
// KpPhotoFunController.
KpOrderListViewItem::FunDialogRunner KpOrderListViewItem::funRunner;

// The row number counts only at this moment: it is turned into an index, and the row follows that
// index from then on.
KpOrderListViewItem::KpOrderListViewItem(bool online, const KpOrderListViewDelegate* delegate,
                                         int row, QWidget* parent)
    : KpOrderListViewItem(online, delegate, KpOrder::instance()->index(row, 0), parent)
{
}

// The index is stored as a persistent one, which the model keeps up to date: a line at row 4
// answers row 3 once a line above it is removed, and becomes invalid when it is removed itself.
KpOrderListViewItem::KpOrderListViewItem(bool online, const KpOrderListViewDelegate* delegate,
                                         const QModelIndex& index, QWidget* parent)
    : QWidget(parent), online(online), line(index), delegate(delegate)
{
    setObjectName(QStringLiteral("KpOrderListViewItem"));
}

// Takes effect for the next photo-fun click on any row; an empty function brings the controller's
// dialog back.
void KpOrderListViewItem::setFunDialogRunner(FunDialogRunner runner)
{
    funRunner = std::move(runner);
}

int KpOrderListViewItem::row() const
{
    return line.isValid() ? line.row() : -1;
}

// The dialogs run event loops of their own, so a second click can arrive while the first action is
// still open; busy turns it away. After true the caller must reach endAction on each path that
// leaves the row usable, or the row accepts no further action. After a removal the flag removed
// keeps the row closed for good.
bool KpOrderListViewItem::beginAction(const char* method)
{
    if (removed || busy) {
        qDebug().noquote() << QStringLiteral("KpOrderListViewItem::%1 <-- the line is being "
                                             "changed already.")
                                  .arg(QLatin1String(method));
        return false;
    }
    if (!line.isValid()) {
        qDebug().noquote() << QStringLiteral("KpOrderListViewItem::%1 <-- the line no longer "
                                             "exists.")
                                  .arg(QLatin1String(method));
        return false;
    }
    busy = true;
    return true;
}

void KpOrderListViewItem::endAction()
{
    busy = false;
}

// Direct children are enough, since Qt disables a widget's descendants together with it.
void KpOrderListViewItem::disableControls()
{
    const QList<QWidget*> controls = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls)
        control->setEnabled(false);
}

// The delegate draws the line into this widget, so it looks as it does in the list, with the live
// controls lying on top. A line that is gone is not painted.
void KpOrderListViewItem::paintEvent(QPaintEvent* event)
{
    if (delegate && line.isValid()) {
        QPainter painter(this);
        QStyleOptionViewItem option;
        option.initFrom(this);
        // The widget's own rectangle starts at 0,0; the line's place in the view would shift the
        // drawing out of this widget.
        option.rect = rect();
        option.widget = this;
        delegate->paint(&painter, option, QModelIndex(line));
        painter.end();
    }
    QWidget::paintEvent(event);
}

// ---------------------------------------------------------------------------------------------
// changes through the cart model

void KpOrderListViewItem::amountChanged(int)
{
    // The new value is not passed on: the receiver gets the line's present row and this widget.
    // For a vanished line row() answers -1 and nothing is sent.
    const int r = row();
    if (r >= 0)
        emit amountChanged(r, this);
}

void KpOrderListViewItem::aspectRatioChanged(QString)
{
    // The caption is not passed on; the signal hands over the whole editor. Without the check, a
    // choice made after the line has gone would still ask for a write.
    if (line.isValid())
        emit commitData(this);
}

// An accepted name is announced first and then committed. A refused one is undone in both boxes
// before the customer is told.
void KpOrderListViewItem::productNameChanged(QString name)
{
    const int r = row();
    if (r < 0)
        return;
    KpOrder* order = KpOrder::instance();
    // The row itself is named as the one to leave out, because its present product is about to be
    // replaced and should not limit the choice.
    const QStringList allowed = order->validProductsWithoutRows(QSet<int>{r});
    if (allowed.contains(name)) {
        emit productNameHasBeenChanged(name);
        emit commitData(this);
        return;
    }
    // The box goes back to the line's product before the message: the message takes the
    // focus, and the editor's focus-out would otherwise write the refused name.
    if (productNameBox && r < order->orderItems().size()) {
        // The cart item still holds the product from before the choice, so it is the source for
        // setting the box back.
        const QString product = order->orderItems().at(r)->product();
        productNameBox->setCurrentIndex(
            productNameBox->findText(product, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // The ratio box was refilled for the refused product: it gets the line's ratios and
        // ratio back, so that a later write keeps the line's crop ratio.
        if (auto* ratios = findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"))) {
            // Refilling must come before the search, as the ratio is looked up among the new
            // entries. If it is not among them, the choice left by the refill stands.
            ratios->productChanged(product);
            const QString ratio = order->index(r, 0).data(KpOrderItem::AspectRatioRole).toString();
            const int at = ratios->findText(ratio, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0)
                ratios->setCurrentIndex(at);
        }
    }
    order->showInvalidProductDialog(name);
}

// ---------------------------------------------------------------------------------------------
// actions

void KpOrderListViewItem::copyRow()
{
    if (!beginAction("copyRow"))
        return;
    // The cart change may make the view delete this widget. The guarded pointer is null then, and
    // endAction is skipped instead of writing into a deleted object.
    QPointer<KpOrderListViewItem> self(this);
    KpOrder::instance()->duplicateItem(row());
    if (self)
        endAction();
}

void KpOrderListViewItem::editImage()
{
    if (!beginAction("editImage"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    KpOrder::instance()->editItem(row());
    if (self)
        endAction();
}

// Lets the customer compose a new picture from the line's picture and puts it into the same line.
// Without a picture, a composed result or a surviving line, the cart stays as it is.
void KpOrderListViewItem::funImage()
{
    if (!beginAction("funImage"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    // A copy on the stack, because the member goes away with this widget while the dialog may
    // still be open.
    const QPersistentModelIndex target = line;
    KpOrder* order = KpOrder::instance();
    KpImagePtr picture = order->image(target.row());
    if (!picture) {
        qDebug() << "KpOrderListViewItem::funImage <-- the line has no picture.";
        endAction();
        return;
    }
    QImage composed;
    if (funRunner) {
        composed = funRunner(picture);
    } else {
        // The dialog is added before the controller is asked to run it. The image it returns
        // belongs to the caller, so the unique pointer frees it after the copy.
        KpPhotoFunFactory::instance()->addDialog();
        std::unique_ptr<QImage> made(
            KpPhotoFunController::instance(nullptr, nullptr, nullptr)->execDialog(picture));
        if (made)
            composed = *made;
    }
    // The row is asked for again here, since the line may have moved or gone while the dialog was
    // open. The new picture takes over title and original path of the old one.
    if (!composed.isNull() && target.isValid()) {
        KpImagePtr made = KpImage::newMemoryImage(composed, picture->getImageTitle(),
                                                  picture->getOriginalFileSystemFullpath());
        if (made)
            order->setImageResetCropRect(target.row(), made);
        else
            KpImageEditorDialog::pictureNotStored(); // the line keeps its picture
    }
    if (self)
        endAction();
}

namespace {

// Climbs from the editor's parent upwards; an editor normally sits in the view's viewport, so the
// view is found two steps up. Null when no ancestor is an item view.
QAbstractItemView* viewOfEditor(QWidget* editor)
{
    for (QWidget* w = editor ? editor->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    }
    return nullptr;
}

} // namespace

// Works with the main window's crop dialog, which is shared and neither created nor deleted here.
// Without it or without the row's ratio box the action ends before anything has changed.
void KpOrderListViewItem::cropImage()
{
    if (!beginAction("cropImage"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    const QPersistentModelIndex target = line;
    const int r = target.row();

    KpImageCropDialog* dialog = nullptr;
    if (mainApplicationWindow)
        dialog = qobject_cast<KpImageCropDialog*>(mainApplicationWindow->imageCropDialogIfAny());
    if (!dialog) {
        qWarning() << "KpOrderListViewItem::cropImage --- WARNING: no crop dialog available.";
        endAction();
        return;
    }
    auto* box = findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"));
    if (!box) {
        qDebug() << "KpOrderListViewItem::cropImage <-- vorzeitig: ERROR aspectRatioComboBox not found.";
        endAction();
        return;
    }

    // The dialog starts on the clicked line, which also becomes the view's current line.
    if (QAbstractItemView* view = viewOfEditor(this)) {
        // NoUpdate moves the current line only; the customer's selection stays.
        if (view->selectionModel())
            view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
    // The row is opened before the two connections are made, so signals sent during opening reach
    // neither the ratio box nor the highlighting.
    dialog->openRow(r, true);
    const QMetaObject::Connection follow =
        connect(dialog, &KpImageCropDialog::aspectRatioChanged, box, &KpAspectRatioComboBox::setCurrentItem);
    // "<" and ">" step through the cart: the highlighted line follows the shown picture.
    const QPointer<QAbstractItemView> cartView = viewOfEditor(this);
    // The dialog is the context object instead of this row: stepping to another picture may close
    // the row, and the highlighting has to go on.
    const QMetaObject::Connection highlight = connect(dialog, &KpImageCropDialog::rowOpened, dialog, [cartView](int row) {
        if (!cartView || !cartView->model() || !cartView->selectionModel())
            return;
        const QModelIndex shown = cartView->model()->index(row, 0);
        cartView->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
        cartView->scrollTo(shown);
    });
    dialog->exec();
    // The dialog lives on after this call. Connections left in place would add up with each crop,
    // and later crops would still change this row's box.
    disconnect(follow);
    disconnect(highlight);
    if (self)
        endAction();
}

// Asks first if the settings want it, then removes the line. After the removal endAction is left
// out on purpose, as the row must not start anything again.
void KpOrderListViewItem::removeRow()
{
    if (!beginAction("removeRow"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    const QPersistentModelIndex target = line;

    bool remove = true;
    KpConfig* settings = KpConfig::instance();
    // The customer clicked the line's trash can: the question waits for the answer, in server
    // mode too.
    if (settings->warnSimpleOrderLineDelete()) {
        // Without a parent the question does not vanish together with this row, so it has to be
        // deleted by hand below.
        auto* dialog = new QDialog(nullptr);
        dialog->setObjectName(QStringLiteral("removeOrderLineDialog"));
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QLabel(KpTR::TRANSLATE(tr("Do you really want to remove shopping cart item?"),
                                                     tr("@Wollen Sie die Warenkorbzeile wirklich löschen?")),
                                     dialog));
        auto* dontAsk = new QCheckBox(KpTR::TRANSLATE(tr("Don't ask again"), tr("@Nicht erneut fragen")), dialog);
        dontAsk->setObjectName(QStringLiteral("dontAskAgain"));
        dontAsk->setChecked(false);
        layout->addWidget(dontAsk);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addStretch();
        auto* buttons = new QDialogButtonBox(Qt::Horizontal, dialog);
        QPushButton* deleteButton =
            buttons->addButton(KpTR::TRANSLATE(tr("Delete"), tr("@Löschen")), QDialogButtonBox::AcceptRole);
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        QPushButton* cancelButton =
            buttons->addButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), QDialogButtonBox::RejectRole);
        cancelButton->setObjectName(QStringLiteral("cancelButton"));
        // Pressing Enter therefore keeps the line.
        cancelButton->setDefault(true);
        connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        buttonRow->addWidget(buttons);
        layout->addLayout(buttonRow);

        // Both answers are read before the deletion, which takes the check box with it. The wish
        // not to be asked again is stored only together with Delete; ticking it and cancelling
        // changes no setting.
        const bool accepted = dialog->exec() == QDialog::Accepted;
        const bool stopAsking = dontAsk->isChecked();
        delete dialog;
        remove = accepted;
        if (accepted && stopAsking)
            settings->setWarnSimpleOrderLineDelete(false);
    }

    if (!remove || !target.isValid()) {
        if (self)
            endAction();
        return;
    }
    // Marked before the model call, because the model's notifications run inside it and could
    // already bring another click or a deletion of this widget.
    if (self) {
        removed = true;
        disableControls();
    }
    // The view lets go of this row when its line goes; nothing of it is touched afterwards.
    KpOrder::instance()->removeRows(target.row(), 1, QModelIndex());
}

// The window gets this row as an argument and may be destroyed along with it. The guarded pointer
// is null in that case, and deleting null does nothing.
void KpOrderListViewItem::productInfo()
{
    if (!beginAction("productInfo"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    const QString name = line.data(KpOrderItem::ProductNameRole).toString();
    QPointer<KpInfoWindowProduct> window = new KpInfoWindowProduct(name, this, nullptr);
    window->setLineProductID(line.data(KpOrderItem::ProductIDRole).toString());
    if (KpApplicationConfig* cfg = KpApplicationConfig::instance())
        window->showPrices = cfg->showPricesInfoWindow(online);
    window->exec();
    delete window.data();
    if (self)
        endAction();
}

// Only result 1 writes something. The wizard is deleted after applyNewProductID, which still uses
// the product ID stored in it.
void KpOrderListViewItem::editProperties()
{
    if (!beginAction("editProperties"))
        return;
    QPointer<KpOrderListViewItem> self(this);
    const QString productID = line.data(KpOrderItem::ProductIDRole).toString();
    KpWizardProductProperty* wizard = KpWizardProductProperty::createUpdateProperties(productID, false);
    if (!wizard) {
        endAction();
        return;
    }
    const int result = wizard->exec();
    if (result == 1 && self)
        applyNewProductID(wizard->productID, wizard->updateAll());
    delete wizard;
    if (self)
        endAction();
}

// Checks the product first, then moves the other lines if wanted, and finally writes this line. A
// refusal on the way leaves this line unwritten by the last step.
bool KpOrderListViewItem::applyNewProductID(const QString& productID, bool updateAll)
{
    const int r = row();
    if (r < 0)
        return false;
    KpOrder* order = KpOrder::instance();
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    if (!product) {
        qWarning().noquote() << QStringLiteral("KpOrderListViewItem::applyNewProductID --- WARNING: "
                                               "unknown product ID \"%1\".")
                                    .arg(productID);
        return false;
    }
    // The same group-set check as a product chosen by its name.
    if (!order->validProductsWithoutRows(QSet<int>{r}).contains(product->name())) {
        order->showInvalidProductDialog(product->name());
        return false;
    }
    // Copied because the member disappears with this widget when the cart change closes the row;
    // the code below works on locals and parameters only.
    const KpOrderListViewDelegate* rowDelegate = delegate;
    // The line itself is held: ending the editing of a product may take a new product out of
    // the cart above it, and the model reset below closes this row.
    const KpOrderItem* item = order->orderItems().value(r);
    if (updateAll) {
        // The number tells three cases apart: 3 reports three changed items, 0 reports an
        // unchanged cart, and a negative number ends the method without a message.
        const int changed = order->updatePropertiesOfAllProductsWithSameName(productID);
        if (changed < 0)
            return false;
        const QString text = changed >= 1
            ? KpTR::TRANSLATE(tr("%1 item(s) changed in the shopping cart."),
                              tr("@Insgesamt wurde(n) %1 Posten im Warenkorb geändert."))
                  .arg(changed)
            : KpTR::TRANSLATE(tr("The shopping cart wasn't changed."), tr("@Der Warenkorb wurde nicht geändert."));
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                       KpTR::TRANSLATE(tr("Change properties of several items "),
                                                       tr("@Ändern der Eigenschaften mehrererPosten")),
                                       text, QMessageBox::Ok, QMessageBox::Ok);
    }
    // The line is found again by its item: if it stood at row 2 and a line above it was taken out,
    // the answer is 1. The pointer is only compared, so an item that has left the cart yields -1.
    const int now = order->orderItems().indexOf(const_cast<KpOrderItem*>(item));
    if (now < 0)
        return false;
    if (rowDelegate)
        rowDelegate->setProductID(now, productID);
    else
        order->setData(order->index(now, 0), productID, KpOrderItem::ProductIDRole);
    return true;
}
