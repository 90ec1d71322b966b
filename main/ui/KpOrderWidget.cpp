/*
 * Builds the shopping cart panel and keeps its totals, captions and buttons in step with the cart
 * model KpOrder. The constructor stacks the rows from top to bottom and connects the cart's
 * signals to refresh, which reads the cart's sums, writes the labels and ends by switching the
 * order buttons. An event filter on the application moves the captions with the list's width and
 * gives order buttons built elsewhere the cart's state. What depends on the catalogue is filled in
 * when the panel is first shown. Shipping cost and rebate can be asked of the server by a click;
 * the answer appears in a window.
 */
#include "KpOrderWidget.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCDOrNetComboBox.h"
#include "KpControllerWidget.h"
#include "KpCustomersInput.h"
#include "KpDeliveryMethods.h"
#include "KpInfoDialogGlobalProperties.h"
#include "KpInfoDialogUpdateOrderLines.h"
#include "KpInfoWindow.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewDelegate.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

// Shared by all panels; while it is empty, makeNetworking creates a plain KpNetworkingVARN.
KpOrderWidget::NetworkingCreator KpOrderWidget::networkingCreator;

namespace {

KpApplicationConfig* config()
{
    return KpApplicationConfig::instance();
}

// Without a factory the bare number is shown, so 1295 cents appear as 1295.
QString price(int cents)
{
    return myFactory ? myFactory->priceDisplay(cents) : QString::number(cents);
}

// A button takes part in the common enabling by its object name alone. The same list serves the
// search in applyOrderButtonEnabling and the test in the event filter, so a new kind of order
// button has to be entered here.
const char* const orderButtonNames[] = {"startwizard", "startwizardnet", "startwizardcd"};

bool isOrderButtonName(const QString& name)
{
    for (const char* orderName : orderButtonNames) {
        if (name == QLatin1String(orderName))
            return true;
    }
    return false;
}

// A server text shown in rich text: its characters stand as they are, line breaks kept.
QString serverTextAsHtml(const QString& text)
{
    // Escaping has to come first: done after the replacement, it would turn the inserted line
    // breaks into visible text.
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return QStringLiteral("<qt>") + escaped + QStringLiteral("</qt>");
}

} // namespace

// The creator must answer a newly made object, because makeNetworking takes ownership and deletes
// it. An empty creator brings the default back.
void KpOrderWidget::setNetworkingCreator(NetworkingCreator creator)
{
    networkingCreator = std::move(creator);
}

// Rounds halves upwards: 12.4 gives 12 and 12.5 gives 13. Because of floor this holds below zero
// too, so -12.5 gives -12.
int KpOrderWidget::roundedVAT(double cents)
{
    return int(std::floor(cents + 0.5));
}

// The order of the create calls is the order on the screen. Several of them do little without
// myFactory, which is why the separators and colours are guarded one by one.
KpOrderWidget::KpOrderWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), order(KpOrder::instance())
{
    setObjectName(QStringLiteral("order_table"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Created without a parent, because an empty portal is thrown away again; otherwise the layout
    // hands it to this panel.
    auto* portal = new KpControllerWidget(QStringLiteral("order"), nullptr);
    if (portal->isEmpty()) {
        delete portal;
    } else {
        layout->addWidget(portal);
        portal->setObjectName(QStringLiteral("shoppingCartPortal"));
        if (myFactory)
            myFactory->insertHorizontalLine(this, layout);
    }

    createTopRow(layout);
    if (myFactory) {
        if (QWidget* line = myFactory->insertOptionalHLine(3, this, nullptr))
            layout->addWidget(line);
        myFactory->insertHorizontalLine(this, layout);
    }
    createOrderLineHeader(layout);
    if (myFactory)
        myFactory->insertHorizontalLine(this, layout);
    createOrderLineView(layout);
    if (myFactory)
        myFactory->insertHorizontalLine(this, layout);
    createBottomRow(layout);
    if (myFactory)
        myFactory->configureWidgetColors(this, QStringLiteral("Bestellung"));

    // Anything that can change a sum leads to refresh. The slot takes no arguments and drops those
    // of the model's signals.
    connect(order, &KpOrder::isGenuineChanged, this, &KpOrderWidget::isGenuineChanged);
    connect(order, &KpOrder::countImagesChanged, this, qOverload<>(&KpOrderWidget::refresh));
    // Amounts, products and resets change the totals as well.
    connect(order, &QAbstractItemModel::dataChanged, this, qOverload<>(&KpOrderWidget::refresh));
    connect(order, &QAbstractItemModel::modelReset, this, qOverload<>(&KpOrderWidget::refresh));

    if (myFactory && myFactory->orderButtonsInOrderMode()) {
        myFactory->insertHorizontalLine(this, layout);
        createOrderButtonsRow(layout);
    }
    // With shipping cost from the server no amount is known yet, so refresh counts it as zero and
    // leaves its label blank. This must be set before the last refresh below.
    if (config() && config()->shipmentBase() == QLatin1String("server"))
        shippingCostKnown = false;

    // Order buttons that panels build later (a rebuilt portal page) start with the cart's state.
    qApp->installEventFilter(this);

    // Building the order row may already have refreshed the panel through orderTypeChanged; this
    // call brings it in line with the state set since.
    refresh();
}

// The filter reads the list and the cart, so it is taken out while this object is still whole. At
// shutdown the application object may be gone already.
KpOrderWidget::~KpOrderWidget()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// construction

void KpOrderWidget::createTopRow(QBoxLayout* layout)
{
    // The frame gets its parent from the layout. Without a factory it stays in place as an empty
    // row.
    auto* frame = new QFrame(nullptr);
    frame->setObjectName(QStringLiteral("shoppingCartTopRow"));
    layout->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    if (!myFactory)
        return;

    if (config() && config()->usesPreselection()) {
        preselectButton = myFactory->createButton(KpTR::TRANSLATE(tr("Preferences"), tr("@Vorauswahl")),
                                                  frame, "preselect");
        row->addWidget(preselectButton);
        if (mainApplicationWindow)
            connect(preselectButton, &QPushButton::clicked, mainApplicationWindow,
                    &KpMainWindow::startPreferencesOnShoppingCartScreen);
    }
    // The stretch keeps the preferences button at the left edge and pushes the buttons that follow
    // to the right.
    row->addStretch(10);
    changeAllButton = myFactory->createButton(KpTR::TRANSLATE(tr("Change"), tr("@Ändern")), frame, "change_all");
    row->addWidget(changeAllButton);
    connect(changeAllButton, &QPushButton::clicked, this, &KpOrderWidget::startChange);
    if (myFactory->trashOrderTop())
        row->addWidget(myFactory->createButton(KpTR::TRANSLATE(tr("Remove"), tr("@Entfernen")), frame,
                                               "trashcan_all"));
    if (config() && config()->showNewComplexProductAboveOrder()) {
        // Shown when the panel is first shown and the catalogue offers complex products.
        newComplexProductButton = myFactory->createButton(
            KpTR::TRANSLATE(tr("Add item"), tr("@Produkt hinzufügen")), frame, "new_complex_product");
        newComplexProductButton->hide();
        row->addWidget(newComplexProductButton);
        connect(newComplexProductButton, &QPushButton::clicked, KpLumoraController::instance(),
                &KpLumoraController::addComplexProductDialog);
    }
}

// The captions stand over columns that the delegate paints, so no layout can align them. They are
// free children of the head line, placed by the factory's rectangles for a given line size.
void KpOrderWidget::createOrderLineHeader(QBoxLayout* layout)
{
    auto* frame = new QFrame(nullptr);
    frame->setObjectName(QStringLiteral("shoppingCartTitle"));
    layout->addWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);

    headLine = new QLabel(QString(), frame);
    headLine->setObjectName(QStringLiteral("headLine"));
    headLine->setMinimumHeight(20);
    frameLayout->addWidget(headLine);

    // The constructor calls this before the list exists, so a width of 600 serves as a first
    // guess. rearrangeHeadLineIfNeeded corrects it once the real width is known.
    const QSize reference = view ? view->viewport()->size() : QSize(600, 0);
    if (!myFactory)
        return;

    // No layout sizes these labels, so each is fitted to its text; placeCaptions relies on that
    // width to align them on the right.
    auto caption = [this](const QString& text, const char* name) {
        auto* label = new QLabel(text, headLine);
        label->setObjectName(QString::fromLatin1(name));
        label->adjustSize();
        return label;
    };
    QLabel* amount = caption(KpTR::TRANSLATE(tr("Amount"), tr("@Anzahl")), "amountHeader");
    // The amount and product columns hang on the left edge and are placed once. The other three
    // captions are placed by placeCaptions, again whenever the width changes.
    amount->move(myFactory->amountRect(reference).left(), 1);
    QLabel* product = caption(KpTR::TRANSLATE(tr("Product/crop"), tr("@Produkt/Zuschnitt")), "productHeader");
    product->move(myFactory->productNameRect(reference).left(), 1);
    caption(KpTR::TRANSLATE(tr("Info"), tr("@Info")), "infoHeader");
    unitPriceHeader = caption(KpTR::TRANSLATE(tr("Unit price"), tr("@Einzelpreis")), "unitPriceHeader");
    sumHeader = caption(KpTR::TRANSLATE(tr("Amount"), tr("@Summe")), "sumHeader");
    placeCaptions(reference);
}

// Price captions end at the right edge of their column: with the edge at 500 and a caption 60
// wide, it starts at 440. They are moved before the info caption, whose place depends on the unit
// price caption.
void KpOrderWidget::placeCaptions(QSize lineSize)
{
    if (!myFactory)
        return;
    if (unitPriceHeader)
        unitPriceHeader->move(myFactory->singlePriceRect(lineSize).right() - unitPriceHeader->width(), 1);
    if (sumHeader)
        sumHeader->move(myFactory->priceAmountRect(lineSize).right() - sumHeader->width(), 1);
    // "Info" stands over the info icons, but a wide unit-price caption ("Einzelpreis", large
    // text) reaches that far: then "Info" gives way to the left, a space's width apart, as far
    // as the product caption allows.
    QLabel* info = headLine ? headLine->findChild<QLabel*>(QStringLiteral("infoHeader")) : nullptr;
    if (!info)
        return;
    const int gap = info->fontMetrics().horizontalAdvance(QLatin1Char(' ')) + 2;
    // Example: icons at 400 give 393. A unit price caption at 410 with a gap of 6 and an info
    // width of 30 lowers that to 374. A product caption ending at 200 asks for at least 206, so
    // 374 stays; ending at 380 it would push the result to 386, as the product limit is applied
    // last.
    int x = myFactory->productInfoRect(lineSize).left() - 7;
    if (unitPriceHeader)
        x = qMin(x, unitPriceHeader->x() - gap - info->width());
    if (QLabel* product = headLine->findChild<QLabel*>(QStringLiteral("productHeader")))
        x = qMax(x, product->geometry().right() + gap);
    info->move(x, 1);
}

// Row changes carry three arguments and therefore go to the other refresh overload.
void KpOrderWidget::createOrderLineView(QBoxLayout* layout)
{
    view = new KpOrderListView(this, "Bildpostenliste");
    view->setModel(order);
    view->setObjectName(QStringLiteral("orderTable"));
    connect(order, &QAbstractItemModel::rowsInserted, this,
            qOverload<QModelIndex, int, int>(&KpOrderWidget::refresh));
    connect(order, &QAbstractItemModel::rowsRemoved, this,
            qOverload<QModelIndex, int, int>(&KpOrderWidget::refresh));
    if (myFactory)
        myFactory->configureWidgetColors(view, QStringLiteral("orderTable"));
    // The list is the row with a stretch factor, so it takes the panel's spare height while the
    // other rows keep theirs.
    layout->addWidget(view, 10);
}

// Which rows appear depends on the configuration. Labels and buttons of a row that is left out are
// never created, so refresh tests each pointer before using it. Without factory or configuration
// the frame stays empty.
void KpOrderWidget::createBottomRow(QBoxLayout* layout)
{
    auto* frame = new QFrame(nullptr);
    frame->setObjectName(QStringLiteral("shoppingCartBottom"));
    layout->addWidget(frame);
    auto* outer = new QHBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addSpacing(15);
    auto* rows = new QVBoxLayout;
    outer->addLayout(rows);
    outer->addSpacing(15);
    if (!myFactory || !config())
        return;

    auto label = [frame](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, frame);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    if (config()->placeOfGlobalAttributes() == QLatin1String("order_widget")) {
        auto* row = new QHBoxLayout;
        globalAttributesLabel = label("globalAttributesLabel");
        // refresh can write markup into this label, and for that reason escapes the property
        // values it puts beside it.
        globalAttributesLabel->setTextFormat(Qt::RichText);
        row->addWidget(globalAttributesLabel);
        changeGlobalPropertyButton = myFactory->createButton(KpTR::TRANSLATE(tr("Change"), tr("@Ändern")),
                                                             frame, "change_global_property");
        connect(changeGlobalPropertyButton, &QPushButton::clicked, this,
                &KpOrderWidget::startGlobalPropertiesDialog);
        row->addWidget(changeGlobalPropertyButton);
        row->addStretch(10);
        globalAttributesEndLabel = label("globalAttributesEndLabel");
        row->addWidget(globalAttributesEndLabel);
        rows->addLayout(row);
    }

    {
        // This row is built under every configuration; refresh decides from the cart's rebate
        // which parts of it are visible.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        rebateLabel = label("rebateLabel");
        row->addWidget(rebateLabel);
        rebateInfoButton = myFactory->createButton(KpTR::TRANSLATE(tr("Calculate rebate"), tr("@Rabatt berechnen")),
                                                   frame, "rebate_info");
        connect(rebateInfoButton, &QPushButton::clicked, this, &KpOrderWidget::infoRabateBaseServer);
        row->addWidget(rebateInfoButton);
        row->addStretch(10);
        rebateValueLabel = label("rebateValueLabel");
        row->addWidget(rebateValueLabel);
        rows->addLayout(row);
    }

    // Three outcomes: with "server" a button to ask for the cost and a value that starts blank,
    // with "category" or "weight" a caption and an amount, and with anything else no shipping row
    // at all.
    const QString base = config()->shipmentBase();
    if (base == QLatin1String("server")) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        shipmentFeeInfoButton = myFactory->createButton(
            KpTR::TRANSLATE(tr("Calculate shipping cost"), tr("@Versandkosten berechnen")), frame, "shipmentfee_info");
        connect(shipmentFeeInfoButton, &QPushButton::clicked, this, &KpOrderWidget::infoShipmentBaseServer);
        row->addWidget(shipmentFeeInfoButton);
        row->addStretch(10);
        shippingValueLabel = label("shippingValueLabel");
        row->addWidget(shippingValueLabel);
        rows->addLayout(row);
    } else if (base == QLatin1String("category") || base == QLatin1String("weight")) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        shippingLabel = label("shippingLabel", KpTR::TRANSLATE(tr("Shipping cost"), tr("@Versandkosten")));
        row->addWidget(shippingLabel);
        // Built only if the configuration wants an explanation; refresh then shows the button just
        // while the fee is made up of several single fees.
        if (config()->explainCompoundShippingFee()) {
            row->addStretch(1);
            explainFeeButton = myFactory->createButton(
                KpTR::TRANSLATE(tr("Explanation of shipping costs"), tr("@Versandkostenerläuterung")), frame, "info");
            connect(explainFeeButton, &QPushButton::clicked, this, &KpOrderWidget::explainCompoundFee);
            row->addWidget(explainFeeButton);
        }
        row->addStretch(10);
        shippingValueLabel = label("shippingValueLabel", price(0));
        row->addWidget(shippingValueLabel);
        rows->addLayout(row);
    }

    {
        auto* row = new QHBoxLayout;
        totalLabel = label("totalLabel");
        row->addWidget(totalLabel);
        row->addStretch(10);
        totalValueLabel = label("totalValueLabel");
        row->addWidget(totalValueLabel);
        rows->addLayout(row);
    }
    rows->addSpacing(5);
}

// Relies on both the factory and the configuration being there. The constructor calls it last of
// the rows, when the list exists, because orderTypeChanged passes the channel on to it.
void KpOrderWidget::createOrderButtonsRow(QBoxLayout* layout)
{
    auto* frame = new QFrame(nullptr);
    frame->setObjectName(QStringLiteral("shoppingCartOrderRow"));
    layout->addWidget(frame);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(5, 5, 5, 5);
    KpLumoraController* controller = KpLumoraController::instance();

    QPushButton* update = myFactory->createButton(
        KpTR::TRANSLATE(tr("Update price list"), tr("@Preistabelle aktualisieren")), this, "updatePricesButton");
    connect(update, &QPushButton::clicked, controller, &KpLumoraController::updateProductList);
    row->addWidget(update);

    // The price list's date is filled in when the panel is first shown.
    lastUpdateLabel = new QLabel(QString(), this);
    lastUpdateLabel->setObjectName(QStringLiteral("lastUpdate"));
    row->addWidget(lastUpdateLabel);
    row->addStretch(10);

    KpCDOrNetComboBox* channel = nullptr;
    // The customer gets a choice only if both ways of ordering are offered.
    if (config()->hasCD() && config()->hasNet()) {
        channel = new KpCDOrNetComboBox(false, this, "cdOrNetComboBox");
        channel->setObjectName(QStringLiteral("cdOrNetComboBox"));
        QPalette palette = channel->palette();
        palette.setColor(QPalette::Base, QColor(QStringLiteral("white")));
        channel->setPalette(palette);
        // The sequence of the entries matters: orderTypeChanged takes index 0 as the Internet and
        // any other index as CD.
        channel->addItem(KpTR::TRANSLATE(tr("Order via Internet"), tr("@Online Auftrag")));
        channel->addItem(KpTR::TRANSLATE(tr("Order via CD"), tr("@CD Auftrag")));
        // This signal comes from a choice by the customer and not from setting the index in code,
        // hence the direct call further down for the starting state.
        connect(channel, &QComboBox::activated, this, &KpOrderWidget::orderTypeChanged);
    }

    QPushButton* orderButton = myFactory->createButton(KpTR::TRANSLATE(tr("Order"), tr("@Bestellen")), this,
                                                       "startwizard");
    // Off until the cart has been looked at; applyOrderButtonEnabling switches it on when the cart
    // can be ordered.
    orderButton->setEnabled(false);
    connect(orderButton, &QPushButton::clicked, controller, &KpLumoraController::startWizard);

    if (channel)
        row->addWidget(channel);
    row->addWidget(orderButton, 0, Qt::AlignRight);

    // Sets the starting channel. With the box it is the shown entry. Without it the configuration
    // decides: an installation that sells by CD only passes 1, which makes panel, cart and list
    // offline.
    if (channel) {
        orderTypeChanged(channel->currentIndex());
    } else {
        order->setOnline(config()->hasNet());
        orderTypeChanged(config()->hasNet() ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
// painting and captions

void KpOrderWidget::paintEvent(QPaintEvent*)
{
    // Qt draws a style sheet's background and border for a QWidget subclass only if its paint
    // event draws this primitive; without it, a style set for order_table would not show.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Called for each resize of the list's viewport, so it returns unless the width has changed or the
// first placing is still due. The height does not matter, as no caption moves with it.
void KpOrderWidget::rearrangeHeadLineIfNeeded(QSize size)
{
    if (!headLineToArrange && size.width() == arrangedWidth)
        return;
    headLineToArrange = false;
    arrangedWidth = size.width();
    placeCaptions(size);
    if (headLine)
        headLine->update();
}

void KpOrderWidget::viewScrollToBottom()
{
    if (view)
        view->scrollToBottom();
}

// ---------------------------------------------------------------------------------------------
// totals and enabling

bool KpOrderWidget::cartCanBeOrdered() const
{
    // One line that is no longer offered blocks the whole order: of five lines with one withdrawn
    // the answer is false until that line is removed. An empty cart cannot be ordered either.
    if (!order || order->isEmpty())
        return false;
    for (const KpOrderItem* item : order->orderItems()) {
        if (!item || !item->isOffered())
            return false;
    }
    return true;
}

void KpOrderWidget::applyOrderButtonEnabling()
{
    // The main window is searched too, because order buttons may stand outside this panel, and the
    // panel itself because the main window may not exist or not contain it yet. A button found
    // twice does no harm, as setting its state again gives the same result.
    QList<QWidget*> roots{this};
    if (mainApplicationWindow)
        roots << mainApplicationWindow;
    for (QWidget* root : roots) {
        for (const char* name : orderButtonNames) {
            const QList<QWidget*> buttons = root->findChildren<QWidget*>(QString::fromLatin1(name));
            for (QWidget* button : buttons)
                applyOrderButtonState(button);
        }
    }
}

// Switches one order button on or off and picks its tool tip. It may be called any number of times
// for the same button.
void KpOrderWidget::applyOrderButtonState(QWidget* button) const
{
    const bool orderable = cartCanBeOrdered();
    button->setEnabled(orderable);
    // Every order button, online or on CD, in the cart or in the edition's own row, says why
    // it is off when a line's product is no longer offered; otherwise it shows its own tip.
    const char* const ownTip = "kpOrderButtonToolTip";
    // The button's own tip is saved before the first overwriting, otherwise the blocked text would
    // be kept as its own. For startwizard an invalid value is passed, which stores nothing; its
    // tip is made afresh below.
    if (!button->property(ownTip).isValid())
        button->setProperty(ownTip, button->objectName() == QLatin1String("startwizard")
                                        ? QVariant()
                                        : QVariant(button->toolTip()));
    // An empty cart also switches the button off, but then it keeps its own tip, since no line is
    // there to be removed.
    const bool blockedByLine = order && !order->isEmpty() && !orderable;
    if (blockedByLine)
        button->setToolTip(KpTR::TRANSLATE(tr("The shopping cart holds products that are no longer offered. "
                                              "Please remove them before ordering."),
                                           tr("@Der Warenkorb enthält Produkte, die nicht mehr angeboten "
                                              "werden. Bitte entfernen Sie diese vor der Bestellung.")));
    else if (button->objectName() == QLatin1String("startwizard"))
        button->setToolTip(KpTR::TRANSLATE(tr("Order"), tr("@Bestellen")));
    else
        button->setToolTip(button->property(ownTip).toString());
}

// Installed on the application, this sees the events of the other objects as well, so the cheap
// test of the event type comes first. It only listens and passes the event on.
bool KpOrderWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Every line is as wide as the list's viewport: the price captions follow its width, also
    // while the cart is empty and no line is painted.
    if (event->type() == QEvent::Resize && view && watched == view->viewport())
        rearrangeHeadLineIfNeeded(QSize(view->viewport()->width(), view->orderDelegate()->height()));
    // Qt polishes a widget before it is first shown, so a button built late takes on the cart's
    // state without waiting for the next refresh. The widget test makes the cast below valid.
    if (event->type() == QEvent::Polish && watched->isWidgetType() &&
        isOrderButtonName(watched->objectName()))
        applyOrderButtonState(static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

// The order buttons are set at each show, since the main window may have gained some while the
// panel was hidden.
void KpOrderWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showCatalogueParts();
    applyOrderButtonEnabling();
}

void KpOrderWidget::showCatalogueParts()
{
    // The catalogue is read by the start-up before the panel is shown; the panel asks it only
    // from here on, so that building the main screen does not depend on it.
    if (catalogueShown)
        return;
    // From now on later shows return above; without this the connections below would be made again
    // each time.
    catalogueShown = true;
    KpProductList* products = KpProductList::instance();
    if (newComplexProductButton) {
        newComplexProductButton->setVisible(products->hasComplexProducts());
        // A price update may bring the first products of an editor, or take the last away.
        connect(products, &KpProductList::productsReplaced, newComplexProductButton,
                [button = newComplexProductButton, products] {
                    // The button is also the context object, so the connection ends with it and
                    // the captured pointer is not used after its deletion.
                    button->setVisible(products->hasComplexProducts());
                });
    }
    if (lastUpdateLabel) {
        // Takes the present date first and then follows the signal, which reports only later
        // changes.
        lastUpdateLabel->setText(products->lastChange());
        connect(products, &KpProductList::lastUpdateChanged, lastUpdateLabel, &QLabel::setText);
    }
}

// Which rows came or went is of no interest, as the sums are read from the cart as a whole.
void KpOrderWidget::refresh(QModelIndex, int, int)
{
    refresh();
}

// Works in a fixed order: put unknown server amounts to zero, read the sums, write the labels,
// then switch the buttons. Without configuration or cart it leaves the panel as it is.
void KpOrderWidget::refresh()
{
    KpApplicationConfig* cfg = config();
    if (!cfg || !order)
        return;
    const bool showPrices = cfg->showPrices(online);
    const bool showTaxes = cfg->showTaxes();
    if (refreshing)
        return; // a refresh is running further up: the cart's own notifications come back here
    refreshing = true;
    // The flag is cleared when this object leaves the scope, on whatever way the method ends. A
    // flag left set would stop all later refreshes.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{refreshing};

    const bool hasServerRebate = order->hasRebateServerBased();
    // True when there is no server rebate to wait for, or when it is known. False leaves the
    // rebate amount blank and its button usable.
    const bool rebateShown = serverRebateKnown || !hasServerRebate;
    // Zeroed before the sums are read below, so that an amount left in the cart does not slip into
    // the total. These calls can notify the panel again, which the flag above catches.
    if (!shippingCostKnown) {
        order->setTransferFee(0, true);
        order->setTransferVATFee(0.0, true);
    }
    if (!serverRebateKnown) {
        order->setTotalRebate(0, true);
        order->setTotalRebateVAT(0.0, true);
    }
    const bool empty = order->isEmpty();

    if (globalAttributesLabel) {
        QString text;
        const QStringList used = empty ? QStringList() : order->usedGlobalProperties();
        // The values go into a rich text label, so characters such as < must be escaped to be
        // seen.
        for (const QString& name : used)
            text += KpProductList::instance()->globalPropertyValue(name).toHtmlEscaped() + QStringLiteral(", ");
        if (cfg->globalOptimize()) {
            text += order->optimize()
                        ? KpTR::TRANSLATE(tr("Optimize picture on"), tr("@Bildoptimierung an"))
                        : KpTR::TRANSLATE(tr("<qt><font color=\"red\">Optimize picture off</font></qt>"),
                                          tr("@Bildoptimierung aus"));
        }
        globalAttributesLabel->setText(text + QStringLiteral(" "));
    }

    const int rebate = order->totalRebate();
    const int total = order->totalPrice(true);
    const double vat = order->totalVATPrice();
    bool compound = false;
    // The call also reports through its argument whether the fee is put together from single fees,
    // which selects the caption and the explanation button.
    const int fee = order->transferFee(&compound);
    const double feeVAT = order->transferVATFee();

    if (shipmentFeeInfoButton)
        shipmentFeeInfoButton->setEnabled(!shippingCostKnown);

    if (shippingValueLabel) {
        // An unknown cost is left blank, because a zero would read as free shipping.
        if (!shippingCostKnown) {
            shippingValueLabel->setText(QString());
        } else {
            shippingValueLabel->setText(showPrices ? price(fee) : QString());
            if (shippingLabel) {
                if (compound) {
                    shippingLabel->setText(KpTR::TRANSLATE(tr("Total shipping costs based on single shipping costs."),
                                                           tr("@Summe Versandkosten aus Einzelversandkosten")));
                    if (explainFeeButton)
                        explainFeeButton->show();
                } else {
                    shippingLabel->setText(KpTR::TRANSLATE(tr("Shipping cost"), tr("@Versandkosten")));
                    if (explainFeeButton)
                        explainFeeButton->hide();
                }
            }
        }
    }

    if (totalLabel) {
        // The tax of goods and shipping is added first and rounded once: 12.3 and 4.4 cents make
        // 16.7 and show as 17, while rounding each part would give 12 + 4 = 16.
        if (showPrices && showTaxes)
            totalLabel->setText(KpTR::TRANSLATE(tr("All round price (Sales Tax: %1)"), tr("@Gesamtpreis (davon MwSt: %1)"))
                                    .arg(price(roundedVAT(vat + feeVAT))));
        else
            totalLabel->setText(KpTR::TRANSLATE(tr("All round price"), tr("@Gesamtpreis")));
    }
    // Goods and shipping are added here: 2500 and 495 cents show as the price of 2995. If prices
    // are not to be shown, the label is blank.
    if (totalValueLabel)
        totalValueLabel->setText(showPrices ? price(total + fee) : QString());

    if (rebateInfoButton)
        rebateInfoButton->setVisible(hasServerRebate);
    if (rebateValueLabel)
        rebateValueLabel->setVisible(hasServerRebate);
    // Without a server rebate the row shows the quantity discount and disappears when it is zero.
    // The amount is negated for display, so a rebate of 150 cents stands as the price of -150.
    // With a server rebate the caption gives way to the button.
    if (!hasServerRebate) {
        if (rebateLabel) {
            rebateLabel->setVisible(rebate != 0);
            rebateLabel->setText(KpTR::TRANSLATE(tr("Quantity discount "), tr("@Mengenrabatt")));
        }
        if (rebateValueLabel) {
            rebateValueLabel->setVisible(rebate != 0);
            rebateValueLabel->setText(price(-rebate));
        }
    } else {
        if (rebateLabel)
            rebateLabel->hide();
        if (rebateInfoButton)
            rebateInfoButton->setEnabled(!rebateShown);
        if (rebateValueLabel)
            rebateValueLabel->setText(rebateShown ? price(-rebate) : QString());
    }

    // Done at each refresh, as a changed product or a removed line can make the cart orderable or
    // stop it from being so.
    applyOrderButtonEnabling();
    if (changeAllButton)
        changeAllButton->setEnabled(!empty);
}

// ---------------------------------------------------------------------------------------------
// notices and questions

void KpOrderWidget::isGenuineChanged(bool isGenuine)
{
    // The notice is for a cart that has just become mixed, in a catalogue where that makes a price
    // difference. Once shown it is not repeated.
    if (isGenuine || genuineWarningShown || !KpProductList::instance()->genuineHasDifferentPrice())
        return;
    // The notice follows a change of the cart: the cart the customer left, read back at start,
    // was announced when it became mixed.
    if (order && order->isReadingCurrentCart())
        return;
    // The total behind the notice is already the mixed order's.
    refresh();
    // Lets the refreshed total be painted before the message box opens.
    QCoreApplication::processEvents();
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Information,
        KpTR::TRANSLATE(tr("If you order items with different products, your order is no longer unmixed."),
                        tr("@Wenn sie Produkte in verschiedenen Formaten bestellen, ist Ihr Auftrag nicht mehr sortenrein.")),
        KpTR::TRANSLATE(tr("Please notice unmixed orders are usually cheaper."),
                        tr("@<qt>Bitte beachten Sie, dass sortenreine Auftr&auml;ge in der Regel g&uuml;nstigeren "
                           "Einzelpreisen f&uuml;hren.</qt>")),
        QMessageBox::Ok, QMessageBox::Ok);
    genuineWarningShown = true;
}

// Asks whether all lines or the selected ones are to go and removes what the clicked button says.
// Cancelling or closing the box removes nothing.
void KpOrderWidget::removeAllOrderItems()
{
    if (!order || order->isEmpty())
        return;
    KpPLUGIN::KpMessageBox box(QMessageBox::Question,
                               KpTR::TRANSLATE(tr("Delete item(s) from shoppingcart."),
                                               tr("@Produkt(e) aus dem Warenkorb löschen.")),
                               QString(), QMessageBox::NoButton, QMessageBox::NoButton);
    // Only the customer's click asks this: in server mode too the question waits for the answer.
    box.setAskedInServerMode(true);
    // Both removing buttons have the same role, so the answer is told by comparing the clicked
    // button's pointer below.
    QPushButton* removeSelected = box.addButton(
        KpTR::TRANSLATE(tr("Remove selected items"), tr("@Markierte Produkte entfernen")), QMessageBox::AcceptRole);
    QPushButton* removeAll = box.addButton(KpTR::TRANSLATE(tr("Remove all items"), tr("@Alle Produkte entfernen")),
                                           QMessageBox::AcceptRole);
    box.addButton(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")), QMessageBox::RejectRole);

    // In a cart of five lines, 0 or 5 selected leave no real choice and only removing all is
    // offered. With 1 selected the question speaks of one item, with 3 of several.
    const int selected = view && view->selectionModel() ? view->selectionModel()->selectedIndexes().size() : 0;
    if (selected == 0 || selected == order->rowCount()) {
        // Taking a button out of the box does not delete it, so that is done here. The pointer is
        // then cleared, because the comparison after the dialog must not meet a deleted button.
        box.removeButton(removeSelected);
        delete removeSelected;
        removeSelected = nullptr;
        box.setInformativeText(KpTR::TRANSLATE(tr("Do you really want to remove all items from the shopping cart?"),
                                               tr("@<qt>Wollen Sie alle Produkte aus dem Warenkorb entfernen?</qt>")));
        box.setDefaultButton(removeAll);
    } else if (selected == 1) {
        box.setInformativeText(KpTR::TRANSLATE(
            tr("<qt>You selected an item.\nDo you want to remove all or only the selected item?</qt>"),
            tr("@<qt>Sie haben ein Produkt markiert.\n\nWollen Sie alle Produkte oder nur das markierte Produkt "
               "aus dem Warenkorb entfernen?</qt>")));
        // Enter takes the smaller step here: it removes the selected line and leaves the others.
        box.setDefaultButton(removeSelected);
    } else {
        box.setInformativeText(KpTR::TRANSLATE(
            tr("<qt>You selected several items.\nDo you want to remove all or only the selected items from the "
               "shopping cart?</qt>"),
            tr("@<qt>Sie haben mehrere Produkte markiert.\n\nWollen Sie alle Produkte oder nur die markierten "
               "Produkte aus dem Warenkorb entfernen?</qt>")));
        box.setDefaultButton(removeSelected);
    }

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return;
    if (clicked == removeAll) {
        order->removeAllOrderItems(true);
    } else if (removeSelected && clicked == removeSelected) {
        // The selection is read again after the box has closed, so the lines removed are those
        // selected at that time.
        const QModelIndexList indexes = view && view->selectionModel() ? view->selectionModel()->selectedIndexes()
                                                                       : QModelIndexList();
        order->removeSelectedOrderItems(indexes);
    }
}

void KpOrderWidget::startGlobalPropertiesDialog()
{
    // The dialog gets this panel as an argument and could be destroyed while it runs; the guarded
    // pointer then makes the deletion a no-op. The refresh afterwards picks up changed properties
    // and prices.
    QPointer<KpInfoDialogGlobalProperties> dialog = new KpInfoDialogGlobalProperties(this, nullptr);
    dialog->exec();
    delete dialog.data();
    refresh();
}

void KpOrderWidget::startChange(bool)
{
    QList<QModelIndex> selected;
    if (view && view->selectionModel())
        selected = view->selectionModel()->selectedIndexes();
    // The dialog receives the address of the local list, so it must be deleted before this method
    // returns.
    QPointer<KpInfoDialogUpdateOrderLines> dialog = new KpInfoDialogUpdateOrderLines(this, "dummy", &selected);
    dialog->exec();
    delete dialog.data();
    refresh();
}

void KpOrderWidget::orderTypeChanged(int selection)
{
    // Index 0 is the Internet, any other a CD order. Panel, cart and list have to agree on the
    // channel before refresh, which asks the configuration for this channel whether prices are
    // shown.
    online = selection == 0;
    order->setOnline(online);
    if (view)
        view->setOnline(online);
    refresh();
}

void KpOrderWidget::addFiles(QStringList files)
{
    // Files are taken only while the panel is on the screen; afterwards the list is scrolled to
    // its end.
    if (!isVisible())
        return;
    QStringList copy = files;
    order->addFiles(copy);
    viewScrollToBottom();
}

// ---------------------------------------------------------------------------------------------
// server costs and explanations

void KpOrderWidget::showInformation(const QString& title, const QString& html)
{
    // In server mode nobody reads it, unless the customer at the window clicked for it.
    if (KpPLUGIN::KpMessageBox::inDeamonMode() && !KpCustomersInput::active())
        return;
    // The text is taken as rich text, so callers escape whatever comes from the server or the
    // catalogue. The call returns when the window is closed.
    QPointer<KpInfoWindow> window = new KpInfoWindow(nullptr, nullptr);
    window->setWindowTitle(title);
    window->createText(html);
    window->exec();
    delete window.data();
}

namespace {

// The unique pointer owns the connection object and frees it on each way out. A creator may answer
// null, which the callers treat like a failed request.
std::unique_ptr<KpNetworkingVARN> makeNetworking(const KpOrderWidget::NetworkingCreator& creator)
{
    return std::unique_ptr<KpNetworkingVARN>(creator ? creator() : new KpNetworkingVARN);
}

// Works for a null object and for one without an error text: both get the general sentence, so the
// message box is never blank.
QString errorTextOf(KpNetworkingVARN* networking)
{
    QString text = networking ? networking->getErrorString() : QString();
    if (text.isEmpty())
        text = KpTR::TRANSLATE(QCoreApplication::translate("KpOrderWidget", "The order server could not be asked."),
                               QCoreApplication::translate("KpOrderWidget", "@Der Auftragsserver konnte nicht "
                                                                            "gefragt werden."));
    return text;
}

} // namespace

// Opens a session, asks for the cost and closes the session, then shows the answer. The button is
// switched off after success, but the known flag is not set, so the next refresh makes it usable
// again: a changed cart may cost something else.
void KpOrderWidget::infoShipmentBaseServer()
{
    std::unique_ptr<KpNetworkingVARN> networking = makeNetworking(networkingCreator);
    int cost = 0;
    double rate = 0.0;
    QString info;
    bool ok = networking && networking->requestSessionID(order);
    if (ok)
        ok = networking->getShipmentCost(order, &cost, &rate, &info);
    // Closing is tried after a failed request too, so that no session is left open. An answer
    // counts only if the closing succeeds as well.
    const bool closed = networking && networking->closeSession();
    if (!ok || !closed) {
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information,
                                       KpTR::TRANSLATE(tr("Shipping cost."), tr("@Versandkosten.")),
                                       errorTextOf(networking.get()), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // The amount is shown here only; the cart keeps no server amount that its rows would not show.
    if (shipmentFeeInfoButton)
        shipmentFeeInfoButton->setEnabled(false);
    QString text;
    // A text sent by the server takes precedence; the sentences below are used when there is none.
    if (!info.isEmpty()) {
        text = serverTextAsHtml(info);
    } else {
        text = KpTR::TRANSLATE(tr("<qt><b>Calculation of shipment costs</b><br/><br/>"),
                               tr("@<qt><b>Versandkostenberechnung</b><br/><br/>")) +
               KpTR::TRANSLATE(tr("Shipment costs are being calculated based on your current selection. If you change "
                                  "anything, costs may change as well.<br/>"),
                               tr("@Die Versandkosten werden auf Grund Ihrer aktuellen Einstellungen berechnet. Wenn "
                                  "Sie etwas verändern, können sich auch die Versandkosten ändern.<br/>")) +
               KpTR::TRANSLATE(tr("<br/>Current shipment costs calculated: <b>%0</b></qt>"),
                               tr("@<br/>Aktuell berechnete Versandkosten: <b>%0</b></qt>"))
                   .replace(QStringLiteral("%0"), price(cost));
    }
    // The connection is released before the window opens, because that call waits until the
    // customer closes it.
    networking.reset();
    showInformation(KpTR::TRANSLATE(tr("Shipping cost"), tr("@Versandkosten")), text);
}

// Runs the same steps as infoShipmentBaseServer: session, question, closing, window. Rate and
// number of valid rebates are received but not displayed.
void KpOrderWidget::infoRabateBaseServer()
{
    std::unique_ptr<KpNetworkingVARN> networking = makeNetworking(networkingCreator);
    int rebate = 0;
    double rate = 0.0;
    QString info;
    int validRebates = 0;
    bool ok = networking && networking->requestSessionID(order);
    if (ok)
        ok = networking->getRebateCost(order, &rebate, &rate, &info, &validRebates);
    // Evaluated even when the question failed, so the session is closed in both cases.
    const bool closed = networking && networking->closeSession();
    if (!ok || !closed) {
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information, KpTR::TRANSLATE(tr("Rebate"), tr("@Rabatt")),
                                       errorTextOf(networking.get()), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    if (rebateInfoButton)
        rebateInfoButton->setEnabled(false);
    QString text;
    // Without a server text the two rebates are added: 200 cents from the cart and 350 from the
    // server show as the price of 550.
    if (!info.isEmpty()) {
        text = serverTextAsHtml(info);
    } else {
        // The cart's quantity rebate plus the server's rebate, as the order would get it.
        text = KpTR::TRANSLATE(tr("<qt><b>Calculate rebate</b><br><br>"), tr("@<qt><b>Rabattberechnung</b><br/><br/>")) +
               KpTR::TRANSLATE(tr("The rebate is calculated for your current shopping cart. If you change the "
                                  "shopping cart, the rebate will be different.<br>"),
                               tr("@Der Rabatt wird auf Grund Ihrer aktuellen Einstellungen berechnet. Wenn Sie "
                                  "etwas verändern, kann sich auch der Rabatt ändern.<br/>")) +
               KpTR::TRANSLATE(tr("<br>Calculated rebate: <b>%0</b>"), tr("@<br/>Aktuell berechneter Rabatt: <b>%0</b>"))
                   .replace(QStringLiteral("%0"), price(order->totalRebate() + rebate)) +
               KpTR::TRANSLATE(tr("</qt>"), tr("@</qt>"));
    }
    networking.reset();
    showInformation(KpTR::TRANSLATE(tr("Rebate"), tr("@Rabatt")), text);
}

// Lists the shipping items behind a compound fee, one table row each with name and price. All
// prices are taken for the same state of the cart, mixed or not, and for delivery by mail. Without
// such items the table is empty.
void KpOrderWidget::explainCompoundFee()
{
    const QList<KpAbstractProduct*> shipments = order->getListOfShipmentItemsUsedInOrders();
    const bool genuine = order->isGenuine();
    QString text = QStringLiteral("<table>\n");
    for (const KpAbstractProduct* product : shipments) {
        if (!product)
            continue;
        // Both values are filled in by one call, so a product name that itself contains %2 is not
        // mistaken for the place of the price.
        text += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>\n\n")
                    .arg(product->name().toHtmlEscaped(), price(product->price(genuine, KpDeliveryMethods::MAIL)));
    }
    text += QStringLiteral("</table>\n");
    showInformation(KpTR::TRANSLATE(tr("Explanation of shipping costs"), tr("@Erläuterung der Versandkosten")), text);
}
