/*
 * Lets the user give cart lines a new amount, product or aspect ratio in one go. The constructor
 * settles which lines are meant and then builds the frame, because the texts of the content depend
 * on it. From then on a change in an input box ticks its check box, the product box governs the
 * crop box, and the summary label is rewritten from the state of them all. The cart is asked
 * whether a product fits while the dialog is open, but its lines are changed in accept alone.
 */
#include "KpInfoDialogUpdateOrderLines.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCropRatioComboBox.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QSet>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

KpInfoDialogUpdateOrderLines::KpInfoDialogUpdateOrderLines(QWidget* parent, const char* name,
                                                           QList<QModelIndex>* lines)
    : KpInfoDialog(parent, name)
{
    // Null and empty both leave myAll true, and so does a list holding nothing but invalid
    // indexes. Selected cells in rows 2, 2 and 5 give myLines two entries.
    if (lines && !lines->isEmpty()) {
        // One index per line: a selection may name a line once per column.
        QSet<int> rows;
        for (const QModelIndex& index : std::as_const(*lines)) {
            if (index.isValid() && !rows.contains(index.row())) {
                rows.insert(index.row());
                myLines << index;
            }
        }
        myAll = myLines.isEmpty();
    }
    // The selection has to be settled first, since createContent, called from init, reads myAll
    // and myLines. As this is a constructor, an override of createContent in a further subclass
    // would not be reached.
    init();
    // init does not set the flag; left false, it would make KpInfoWindow build a second frame on
    // the first show.
    built = true;
    setWindowTitle(KpApplicationConfig::instance()->programName());
    setObjectName(QStringLiteral("dialogUpdateOrderLines"));
}

// Fills the widgets before connecting them. Setting the range moves the spin box from 0 to 1, and
// adding the names selects the first product; were the slots already connected, both would tick
// their check boxes and write to a summary label that does not exist yet.
QWidget* KpInfoDialogUpdateOrderLines::createContent(QWidget* parent)
{
    QFrame* frame = new QFrame(parent);
    if (myFactory)
        myFactory->configureWidgetColors(frame, QStringLiteral("helpbrowser"));
    QVBoxLayout* layout = new QVBoxLayout(frame);
    layout->addStretch(5);

    QLabel* heading = new QLabel(myAll ? KpTR::TRANSLATE(tr("Change all items in shopping cart"),
                                                         tr("@Alle Posten im Warenkorb ändern"))
                                       : KpTR::TRANSLATE(tr("Change selected items in shopping cart"),
                                                         tr("@Ausgewählte Posten im Warenkorb ändern")),
                                 frame);
    heading->setObjectName(QStringLiteral("changeLabel"));
    layout->addWidget(heading);
    layout->addSpacing(5);

    QGridLayout* grid = new QGridLayout();
    auto place = [grid](QWidget* widget, int row, int column) {
        if (myFactory)
            myFactory->makeActiveBaseColorWhite(widget);
        grid->addWidget(widget, row, column, Qt::AlignLeft);
    };
    myAmountCheck = new QCheckBox(KpTR::TRANSLATE(tr("Change amount"), tr("@Anzahl ändern")), frame);
    myAmount = new QSpinBox(frame);
    myAmount->setRange(1, KpApplicationConfig::instance()->maxNumberOfItemsShoppingCart());
    place(myAmountCheck, 0, 0);
    place(myAmount, 0, 1);

    myProductCheck = new QCheckBox(KpTR::TRANSLATE(tr("Change product"), tr("@Produkt ändern")), frame);
    myProduct = new QComboBox(frame);
    KpProductList* catalogue = KpProductList::instance();
    myProduct->addItems(catalogue->productNames());
    place(myProductCheck, 1, 0);
    place(myProduct, 1, 1);

    myCropCheck = new QCheckBox(KpTR::TRANSLATE(tr("Change crop"), tr("@Zuschnitt ändern")), frame);
    myAspectRatio = new KpAspectRatioComboBox(false, frame, "aspectRatioComboBox",
                                              KpAspectRatioComboBox::FollowerRole, myProduct->currentText());
    // The first product is not picked by the user, so no activation fills the ratio box for it.
    if (KpAbstractProduct* product = catalogue->findProduct(myProduct->currentText()))
        myAspectRatio->fill(product->getAspectRatioList());
    place(myCropCheck, 2, 0);
    place(myAspectRatio, 2, 1);
    grid->setColumnStretch(1, 10);
    layout->addLayout(grid);

    connect(myProduct, &QComboBox::textActivated, myAspectRatio,
            qOverload<const QString&>(&KpAspectRatioComboBox::productChanged));
    // Qt reports the new index before the activation that refills the ratio box: the summary
    // is written again once the box holds the new product's ratios, so that it names the crop
    // OK applies.
    connect(myProduct, &QComboBox::textActivated, this, &KpInfoDialogUpdateOrderLines::refreshText);
    connect(myAmount, qOverload<int>(&QSpinBox::valueChanged), this,
            &KpInfoDialogUpdateOrderLines::enableAmountCheck);
    connect(myProduct, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KpInfoDialogUpdateOrderLines::enableProductCheck);
    // activated reports a choice by the user, so refilling the ratio box after a product change
    // does not count as a choice of crop.
    connect(myAspectRatio, qOverload<int>(&QComboBox::activated), this,
            &KpInfoDialogUpdateOrderLines::enableAspectRatioCheck);
    // toggled also fires when the box is ticked from code, so a product picked in the list locks
    // the crop box just as a click on the check box does.
    connect(myProductCheck, &QCheckBox::toggled, this, &KpInfoDialogUpdateOrderLines::productCheckToggled);
    // By the time released arrives, the click has changed the state and productCheckToggled has
    // run, so the summary also shows a product tick that was taken back.
    for (QCheckBox* box : { myAmountCheck, myProductCheck, myCropCheck })
        connect(box, &QCheckBox::released, this, &KpInfoDialogUpdateOrderLines::refreshText);

    layout->addSpacing(25);
    mySummary = new QLabel(frame);
    mySummary->setObjectName(QStringLiteral("textLabel"));
    mySummary->setWordWrap(true);
    mySummary->setMinimumHeight(70);
    mySummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(mySummary);
    layout->addStretch(10);
    refreshText();
    return frame;
}

void KpInfoDialogUpdateOrderLines::enableAmountCheck(int)
{
    myAmountCheck->setChecked(true);
    refreshText();
}

// A refused product stays visible in the list but loses its tick. The question has to be put here
// as well as in productCheckToggled, because a product picked while the box is already ticked
// raises no toggled signal when it is accepted.
void KpInfoDialogUpdateOrderLines::enableProductCheck(int)
{
    myProductCheck->setChecked(canApplySelectedProduct());
    refreshText();
}

void KpInfoDialogUpdateOrderLines::enableAspectRatioCheck(int)
{
    myCropCheck->setChecked(true);
    refreshText();
}

// Ties the crop to the product: the ratio box lists the ratios of the chosen product, so a product
// change takes the crop along, and the crop box is locked while the product is ticked. Unticking
// the product unlocks the crop but leaves its tick.
void KpInfoDialogUpdateOrderLines::productCheckToggled(bool on)
{
    if (on) {
        if (!canApplySelectedProduct()) {
            // Calls this slot again with false, which unlocks the crop box; the return then keeps
            // the outer call from locking it.
            myProductCheck->setChecked(false);
            return;
        }
        myCropCheck->setChecked(true);
        myCropCheck->setEnabled(false);
    } else {
        myCropCheck->setEnabled(true);
    }
}

// The rows about to change are left out of the question, as their present products will be
// replaced; what counts is whether the product goes with the lines that stay. With all lines
// chosen none stays, so the cart is not asked.
bool KpInfoDialogUpdateOrderLines::canApplySelectedProduct() const
{
    if (myAll || !myProduct)
        return true;
    QSet<int> rows;
    for (const QModelIndex& index : myLines)
        rows.insert(index.row());
    KpOrder* cart = KpOrder::instance();
    const QString chosen = myProduct->currentText();
    if (cart->validProductsWithoutRows(rows).contains(chosen))
        return true;
    cart->showInvalidProductDialog(chosen);
    return false;
}

// Builds the whole text anew from the boxes. With three lines and an amount of 5 ticked, the
// English text reads "3 items will be changed:" and has the amount sentence with '5' on the next
// line.
void KpInfoDialogUpdateOrderLines::refreshText()
{
    const QString count = myAll ? KpTR::TRANSLATE(tr("All"), tr("@alle")) : QString::number(myLines.size());
    QString text = KpTR::TRANSLATE(QString(), tr("@Folgende Änderungen werden für ")) + count
                   + KpTR::TRANSLATE(tr(" items will be changed:"), tr("@ Posten durchgeführt:"))
                   + QLatin1Char('\n');
    if (myAmountCheck->isChecked())
        text += KpTR::TRANSLATE(tr("Amount will be canged to '%1'. "),
                                tr("@Anzahl der bestellten Produkte wird auf '%1' gesetzt. "))
                    .arg(myAmount->value());
    if (myProductCheck->isChecked())
        text += KpTR::TRANSLATE(tr("Ordered products will be changed to '%1' . "),
                                tr("@Die bestellten Produkte werden auf '%1' gesetzt. "))
                    .arg(myProduct->currentText());
    if (myCropCheck->isChecked())
        text += KpTR::TRANSLATE(tr("Crop of products will be changed to '%1'. "),
                                tr("@Der Zuschnitt der Produkte wird auf '%1' gesetzt. "))
                    .arg(myAspectRatio->currentText());
    if (!myAmountCheck->isChecked() && !myProductCheck->isChecked() && !myCropCheck->isChecked())
        text += KpTR::TRANSLATE(tr("No changes"), tr("@Keine Änderungen"));
    // The names are shown as they stand, never as markup.
    mySummary->setTextFormat(Qt::PlainText);
    mySummary->setText(text);
}

// Applies the ticked changes in turn and closes the dialog even when lines refused. If 8 of 10
// lines take the product and 9 the crop, done is the minimum of 10, 8 and 9, and the message names
// 8 of 10. The count of the amount step does not enter into it.
void KpInfoDialogUpdateOrderLines::accept()
{
    KpOrder* cart = KpOrder::instance();
    const int all = myAll ? cart->rowCount() : myLines.size();
    int done = all;
    const QString label =
        KpTR::TRANSLATE(tr("Change %1 products..."), tr("@%1 Produkte ändern...")).arg(all);
    std::unique_ptr<QProgressDialog> progress(
        myFactory ? myFactory->createProgressDialog(label, all, this, false) : new QProgressDialog(label, QString(), 0, all, this));
    progress->setWindowTitle(label);
    connect(cart, &KpOrder::orderlinesHaveBeenUpdated, progress.get(), &QProgressDialog::setValue);

    // The lines are held by themselves, not by their rows: one that leaves the cart on the way
    // (a new product whose editing ended without keeping it) takes no other line's change.
    QList<KpOrderItem*> lines;
    // Rows are turned into items before the first change, while they still match the cart; a row
    // past its end is skipped. With all lines chosen the list stays empty and the cart's overload
    // without lines is used.
    if (!myAll) {
        for (const QModelIndex& index : std::as_const(myLines))
            if (index.row() < cart->orderItems().size())
                lines << cart->orderItems().at(index.row());
    }
    // Starts the bar again from 0 for each step and answers how many lines took the value.
    auto change = [&](const QString& step, const QVariant& value, int role) {
        progress->setRange(0, all);
        progress->setValue(0);
        progress->setLabelText(step);
        return myAll ? cart->setData(value, role) : cart->setData(lines, value, role);
    };
    // Lines may refuse a product or a ratio; the smallest number of lines that took a change
    // is reported.
    if (myAmountCheck->isChecked())
        change(KpTR::TRANSLATE(tr("Change amount"), tr("@Anzahl ändern")), myAmount->value(),
               KpOrderItem::AmountRole);
    // The product goes before the crop because the ratios on offer are those of the new product; a
    // line still holding its old one might not know them.
    if (myProductCheck->isChecked())
        done = qMin(done, change(KpTR::TRANSLATE(tr("Change product"), tr("@Produkt ändern")),
                                 myProduct->currentText(), KpOrderItem::ProductNameRole));
    if (myCropCheck->isChecked())
        done = qMin(done, change(KpTR::TRANSLATE(tr("Change crop"), tr("@Ausschnitt ändern")),
                                 myAspectRatio->currentText(), KpOrderItem::AspectRatioRole));
    // Takes the progress dialog away before a message box can open. Its deletion also removes it
    // from the children of this dialog, so it is not deleted twice.
    progress.reset();

    if (done != all) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Incomplete change."), tr("@Unvollständige Änderung.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("%2 items of %1 items in the shopping cart changed. The other items could "
                                   "not be changed (completely)."),
                                tr("@Von %1 Posten im Warenkorb wurden %2 geändert, Für die anderen Posten ist "
                                   "die Änderung nicht (vollständig) möglich.")),
                all, done),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    KpInfoDialog::accept();
}
