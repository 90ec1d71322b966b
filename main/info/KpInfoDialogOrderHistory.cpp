#include "KpInfoDialogOrderHistory.h"

#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpNetPolicy.h"
#include "KpNetworkingVARN.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpPlatformIndependent.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

enum Column {
    OrderIDColumn = 4,
    NameColumn = 5,
    InvoiceColumn = 6,
    DateColumn = 7,
    PriceColumn = 8,
    StateColumn = 9,
    OrderableTextColumn = 10,
    OrderableColumn = 11,
    ColumnCount = 12
};

const char* const loginNameField = "historyorders_loginname";
const char* const loginPasswordField = "historyorders_loginpassword";

} // namespace

KpInfoDialogOrderHistory::KpInfoDialogOrderHistory(QWidget* parent, const char* name)
    : KpInfoDialog(parent, name)
{
    init();
    built = true;
    setWindowTitle(KpTR::TRANSLATE(tr("Order History"), tr("@Auftragshistorie")));
    int screenHeight = 0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screenHeight = screen->geometry().height();
    resize(screenHeight >= 1200 ? 1100 : screenHeight - 50, 600);
    myRunAddresses = KpNetworkingVARN::serviceAddresses();
    myRunRelocated = KpNetworkingVARN::relocated();
}

KpInfoDialogOrderHistory::~KpInfoDialogOrderHistory()
{
    // Later orders of the run go where they went before the history was opened.
    KpNetworkingVARN::restoreServiceAddresses(myRunAddresses, myRunRelocated);
}

QString KpInfoDialogOrderHistory::pixmapTopName() { return QString(); }
QString KpInfoDialogOrderHistory::pixmapBottomName() { return QString(); }
int KpInfoDialogOrderHistory::defaultWidth() { return 0; }
bool KpInfoDialogOrderHistory::hasCancel() { return false; }

// ---- parts -----------------------------------------------------------------------------------

KpNetworkingVARN* KpInfoDialogOrderHistory::createNetworking()
{
    return new KpNetworkingVARN();
}

KpNetworkingVARN* KpInfoDialogOrderHistory::networking()
{
    if (!myNetworking) {
        myNetworking = createNetworking();
        myNetworking->setParent(this);
    }
    return myNetworking;
}

QStandardItemModel* KpInfoDialogOrderHistory::historyOrderModel()
{
    if (!myModel)
        myModel = new QStandardItemModel(this);
    return myModel;
}

QTableView* KpInfoDialogOrderHistory::historyOrderView()
{
    if (!myView) {
        myView = new QTableView(historyOrderWidget());
        myView->setObjectName(QStringLiteral("historyOrderView"));
        myView->setModel(historyOrderModel());
        myView->setSelectionBehavior(QAbstractItemView::SelectRows);
        myView->setSelectionMode(QAbstractItemView::SingleSelection);
        myView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        myView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        myView->verticalHeader()->setDefaultSectionSize(15);
        myView->verticalHeader()->hide();
        myView->setAlternatingRowColors(true);
        myView->setSortingEnabled(true);
        myView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        myView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        myView->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        myView->horizontalHeader()->setStretchLastSection(true);
        myView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // The address, ID and name columns are there, zero wide.
        myView->horizontalHeader()->setMinimumSectionSize(0);
        myView->horizontalHeader()->setSortIndicator(DateColumn, Qt::AscendingOrder);
        myView->setMinimumWidth(570);
        connect(myView, &QTableView::clicked, this, &KpInfoDialogOrderHistory::getInvoice);
        QGridLayout* grid = new QGridLayout(historyOrderWidget());
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(myView, 0, 0);
    }
    return myView;
}

QWidget* KpInfoDialogOrderHistory::historyOrderWidget()
{
    if (!myHistoryWidget) {
        myHistoryWidget = new QWidget(this);
        myHistoryWidget->setObjectName(QStringLiteral("historyOrderWidget"));
        myHistoryWidget->setMinimumWidth(620);
    }
    return myHistoryWidget;
}

KpSafeTextBrowser* KpInfoDialogOrderHistory::invoiceBrowser()
{
    if (!myInvoice) {
        // The server's invoice: nothing remote, pictures only from the installation, links
        // through the program's link opener.
        myInvoice = makeTextBrowser(invoiceWidget(), "invoiceBrowser", false);
        myInvoice->setMinimumWidth(380);
    }
    return myInvoice;
}

QWidget* KpInfoDialogOrderHistory::invoiceWidget()
{
    if (!myInvoiceWidget) {
        myInvoiceWidget = new QWidget(this);
        myInvoiceWidget->setObjectName(QStringLiteral("invoiceWidget"));
        QVBoxLayout* layout = new QVBoxLayout(myInvoiceWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(invoiceBrowser());
        QHBoxLayout* row = new QHBoxLayout();
        const QString text = KpTR::TRANSLATE(tr("Repeat order"), tr("@Erneut bestellen"));
        QPushButton* button = makeButton(text, myInvoiceWidget, "reorder");
        button->setMaximumWidth(125);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, &KpInfoDialogOrderHistory::startReorder);
        myReorder = button;
        row->addWidget(button);
        row->addStretch(10);
        layout->addLayout(row);
    }
    return myInvoiceWidget;
}

QWidget* KpInfoDialogOrderHistory::createContent(QWidget* parent)
{
    QWidget* content = new QWidget(parent);
    content->setObjectName(QStringLiteral("createContent"));
    QGridLayout* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    QLabel* left = new QLabel(
        KpTR::TRANSLATE(tr("<b>Your previous orders</b>"), tr("@<b>Ihre bisherigen Aufträge</b>")), content);
    left->setObjectName(QStringLiteral("orderHistoryLabelRight"));
    QLabel* right = new QLabel(KpTR::TRANSLATE(tr("<b>Invoice</b>"), tr("@<b>Zugehörige Rechnung</b>")), content);
    right->setObjectName(QStringLiteral("orderHistoryLabelLeft"));
    grid->addWidget(left, 0, 0);
    grid->addWidget(right, 0, 1);

    historyOrderView();
    historyOrderWidget()->setParent(content);
    QVBoxLayout* history = new QVBoxLayout();
    history->setContentsMargins(0, 0, 0, 0);
    history->setSpacing(0);
    history->addWidget(historyOrderWidget());
    grid->addLayout(history, 1, 0);
    invoiceWidget()->setParent(content);
    grid->addWidget(invoiceWidget(), 1, 1);
    // Width beyond the minimums goes to the list first, so that its columns stay in view.
    grid->setColumnStretch(0, 1);
    content->resize(content->width(), 470);
    return content;
}

void KpInfoDialogOrderHistory::showEvent(QShowEvent* event)
{
    KpInfoDialog::showEvent(event);
    // The columns before the stretching last one, up to "Available for order", are all seen
    // without scrolling sideways (the table has no horizontal scroll bar): the dialog grows by
    // what the list lacks.
    QTableView* view = historyOrderView();
    int columns = 0;
    for (int column = 0; column < OrderableColumn; ++column)
        columns += view->columnWidth(column);
    const int missing = columns - view->viewport()->width();
    if (missing > 0)
        resize(width() + missing, height());
    keepWithinScreen(columns);
}

// On a screen narrower than the list and the invoice at their minimum widths (1400 pixels at
// 150 % leave 933), the dialog with its OK button stays on the screen: the invoice gives way
// first, down to 160 pixels (it wraps and scrolls), then the list's frame, never below what its
// columns need.  On a screen with room the minimums stay as they are.
void KpInfoDialogOrderHistory::keepWithinScreen(int columns)
{
    QScreen* screen = this->screen();
    if (!screen || !myInvoice || !myHistoryWidget || !myView)
        return;
    if (layout())
        layout()->activate();
    const QRect room = screen->availableGeometry();
    const int frame = qMax(0, frameGeometry().width() - width());
    const int roomWidth = room.width() - frame;
    const int listNeeds = qMax(myView->minimumWidth(),
                               columns + myView->verticalScrollBar()->sizeHint().width()
                                   + 2 * myView->frameWidth());
    // The list as wide as it is now (it may have grown for its columns), the invoice at its
    // minimum, and what the frame, labels and spacing take besides.
    int list = qMax(myHistoryWidget->minimumWidth(), listNeeds);
    int invoice = myInvoice->minimumWidth();
    const int besides = qMax(0, minimumSizeHint().width() - myHistoryWidget->minimumWidth()
                                    - invoiceWidget()->minimumSizeHint().width())
        + qMax(0, invoiceWidget()->minimumSizeHint().width() - invoice);
    if (list + invoice + besides > roomWidth) {
        invoice = qMax(160, roomWidth - besides - list);
        list = qMax(listNeeds, qMin(list, roomWidth - besides - invoice));
        myInvoice->setMinimumWidth(invoice);
        myHistoryWidget->setMinimumWidth(list);
        // The layouts from the invoice up to the dialog take the new minimums at once.
        for (QWidget* w = myInvoice; w; w = w == this ? nullptr : w->parentWidget())
            if (w->layout())
                w->layout()->activate();
        resize(qMax(minimumSizeHint().width(), qMin(width(), roomWidth)), height());
    }
    // No taller than the screen either (600 pixels at 150 % on a screen 800 high), so that
    // the re-order button and OK stay in view.
    const int frameHeight = qMax(0, frameGeometry().height() - height());
    const int roomHeight = room.height() - frameHeight;
    if (height() > roomHeight)
        resize(width(), qMax(minimumSizeHint().height(), roomHeight));
    // Wholly on the screen where it fits.
    QRect placed = frameGeometry();
    if (placed.bottom() > room.bottom())
        placed.moveBottom(room.bottom());
    if (placed.top() < room.top())
        placed.moveTop(room.top());
    if (placed.right() > room.right())
        placed.moveRight(room.right());
    if (placed.left() < room.left())
        placed.moveLeft(room.left());
    if (placed.topLeft() != frameGeometry().topLeft())
        move(placed.topLeft());
}

QDialog* KpInfoDialogOrderHistory::loginWidget()
{
    if (!myLogin) {
        myLogin = new QDialog(QApplication::activeWindow());
        myLogin->setObjectName(QStringLiteral("historyOrdersLogin"));
        myLogin->setWindowTitle(KpTR::TRANSLATE(tr("Login"), tr("@Login")));
        QVBoxLayout* layout = new QVBoxLayout(myLogin);
        QFormLayout* form = new QFormLayout();
        KpLineEdit* name = new KpLineEdit(myLogin, loginNameField);
        name->setLineEditCharWidth(20);
        name->setMaxLength(45);
        name->setText(KpConfig::instance()->getHistoryorders_loginname());
        KpLineEdit* password = new KpLineEdit(myLogin, loginPasswordField);
        password->setLineEditCharWidth(20);
        password->setMaxLength(20);
        password->setEchoMode(QLineEdit::Password);
        // The password is never filled in: it is typed for every opening.
        form->addRow(KpTR::TRANSLATE(tr("Login:"), tr("@Benutzername:")), name);
        form->addRow(KpTR::TRANSLATE(tr("Password:"), tr("@Kennwort:")), password);
        layout->addLayout(form);
        QDialogButtonBox* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, myLogin);
        connect(buttons, &QDialogButtonBox::accepted, myLogin, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, myLogin, &QDialog::reject);
        layout->addWidget(buttons);
        // The dialog goes with the history, whichever window was its parent.
        connect(this, &QObject::destroyed, myLogin, &QObject::deleteLater);
    }
    return myLogin;
}

// ---- running -----------------------------------------------------------------------------------

int KpInfoDialogOrderHistory::exec()
{
    KpCustomer* customer = KpOrder::instance()->customer();
    const QString previousPassword = customer ? customer->get(QStringLiteral("password")) : QString();
    int result = 0;
    for (;;) {
        if (loginWidget()->exec() != QDialog::Accepted)
            break;
        if (getHistoryOrders()) {
            result = KpInfoDialog::exec();
            break;
        }
    }
    // The typed password leaves the customer record with the dialog.
    if (KpCustomer* current = KpOrder::instance()->customer())
        current->set(QStringLiteral("password"), current == customer ? previousPassword : QString());
    if (customer && customer != KpOrder::instance()->customer())
        customer->set(QStringLiteral("password"), previousPassword);
    if (KpLineEdit* password = loginWidget()->findChild<KpLineEdit*>(QLatin1String(loginPasswordField)))
        password->clear();
    return result;
}

QProgressDialog* KpInfoDialogOrderHistory::createProgressDialog(int steps)
{
    const QString label = KpTR::TRANSLATE(tr("Please wait ..."), tr("@Bitte warten ..."));
    QProgressDialog* progress = myFactory ? myFactory->createProgressDialog(label, steps, this, false)
                                          : new QProgressDialog(label, QString(), 0, steps, this);
    progress->setWindowTitle(
        KpTR::TRANSLATE(tr("Communicating with server"), tr("@Kommunikation mit dem Server")));
    return progress;
}

bool KpInfoDialogOrderHistory::getHistoryOrders()
{
    historyOrderModel()->clear();
    QDialog* login = loginWidget();
    const KpLineEdit* nameField = login->findChild<KpLineEdit*>(QLatin1String(loginNameField));
    KpLineEdit* passwordField = login->findChild<KpLineEdit*>(QLatin1String(loginPasswordField));
    const QString name = nameField ? nameField->text() : QString();
    const QString password = passwordField ? passwordField->text() : QString();
    if (KpCustomer* customer = KpOrder::instance()->customer()) {
        customer->set(QStringLiteral("username"), name);
        customer->set(QStringLiteral("password"), password);
    }
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(3));
    progress->setLabelText(KpTR::TRANSLATE(tr("Establishing connection..."), tr("@Aufbau der Verbindung ...")));
    progress->setValue(0);
    KpConfig::instance()->setHistoryorders_loginname(name);
    progress->setLabelText(KpTR::TRANSLATE(tr("Getting order list..."), tr("@Herunterladen der Auftragsliste ...")));
    progress->setValue(1);
    const bool ok = networking()->fillModelWithOrderHistory(*historyOrderModel());
    progress.reset();
    if (!ok) {
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(networking()->getErrorMessageBox(this));
        if (box)
            box->exec();
        // The next attempt types the password again and opens a new server session.
        if (passwordField)
            passwordField->clear();
        delete myNetworking;
        myNetworking = nullptr;
        return false;
    }
    fitHistoryOrderTable();
    return true;
}

void KpInfoDialogOrderHistory::fitHistoryOrderTable()
{
    QStandardItemModel* model = historyOrderModel();
    if (model->columnCount() < ColumnCount)
        model->setColumnCount(ColumnCount);
    const QStringList headers = {
        QString(), QString(), QString(), QString(),
        KpTR::TRANSLATE(tr("OrderID"), tr("@OrderID")),
        KpTR::TRANSLATE(tr("Name"), tr("@Name")),
        KpTR::TRANSLATE(tr("Invoice"), tr("@Rechnung")),
        KpTR::TRANSLATE(tr("Date"), tr("@Datum")),
        KpTR::TRANSLATE(tr("Price"), tr("@Preis")),
        KpTR::TRANSLATE(tr("Status"), tr("@Status")),
        KpTR::TRANSLATE(tr("Available for order"), tr("@Bestellbar")),
        QString() };
    for (int column = 0; column < ColumnCount; ++column)
        model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::DisplayRole);
    model->setHeaderData(OrderableTextColumn, Qt::Horizontal,
                         KpTR::TRANSLATE(tr("Orders marked with \"yes\" can be ordered again"),
                                         tr("@Die mit 'Ja' bezeichneten Aufträge können noch einmal erteiltt "
                                            "werden")),
                         Qt::ToolTipRole);
    const int widths[ColumnCount] = { 0, 0, 0, 0, 0, 0, 160, 100, 90, 180, 40, 0 };
    QTableView* view = historyOrderView();
    // A shown column is at least as wide as its heading, in either language ("Available for
    // order" does not fit into 40 pixels), measured as the header draws it (with the style
    // sheet's font, padding and the room of the sort indicator).
    QHeaderView* heading = view->horizontalHeader();
    heading->ensurePolished();
    for (int column = 0; column < ColumnCount; ++column) {
        int width = widths[column];
        if (width > 0)
            width = qMax(width, heading->sectionSizeHint(column));
        view->setColumnWidth(column, width);
    }
    for (int row = 0; row < model->rowCount(); ++row)
        if (QStandardItem* price = model->item(row, PriceColumn))
            price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sorted again as the customer last chose; by date at first (a reset model forgets it).
    QHeaderView* header = view->horizontalHeader();
    const int section = header->sortIndicatorSection();
    if (section >= 0 && section < ColumnCount) {
        sortColumn = section;
        sortOrder = header->sortIndicatorOrder();
    }
    header->setSortIndicator(sortColumn, sortOrder);
    view->sortByColumn(sortColumn, sortOrder);
}

QString KpInfoDialogOrderHistory::cell(int row, int column) const
{
    if (!myModel)
        return QString();
    return myModel->data(myModel->index(row, column)).toString();
}

bool KpInfoDialogOrderHistory::useAddressesOfRow(int row)
{
    QStringList addresses;
    for (int column = 0; column < 4; ++column)
        addresses << cell(row, column);
    for (const QString& address : std::as_const(addresses)) {
        if (address.isEmpty())
            continue;
        if (!KpNetPolicy::isAddressAllowed(address) || !KpNetPolicy::isHostAllowed(QUrl(address).host())) {
            qWarning().noquote() << QStringLiteral("KpInfoDialogOrderHistory --- WARNING: the order "
                                                   "server address '%1' is not allowed; nothing is sent.")
                                        .arg(address);
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Warning,
                KpTR::TRANSLATE(tr("This order cannot be shown."), tr("@Dieser Auftrag kann nicht angezeigt werden.")),
                KpTR::TRANSLATE(tr("The order server named for this order is not one this program may contact."),
                                tr("@Der für diesen Auftrag genannte Auftragsserver gehört nicht zu den Servern, "
                                   "mit denen dieses Programm Verbindung aufnehmen darf.")),
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
    }
    networking()->setURLs(addresses.at(0), addresses.at(1), addresses.at(2), addresses.at(3));
    return true;
}

void KpInfoDialogOrderHistory::getInvoice(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    myCurrent = index;
    const int row = index.row();
    const QString orderID = cell(row, OrderIDColumn);
    const QString invoiceNumber = cell(row, InvoiceColumn);
    myReorder->setEnabled(false);
    if (!loadedInvoices.contains(orderID)) {
        if (!useAddressesOfRow(row))
            return;
        invoiceBrowser()->setHtml(QStringLiteral("<qt><h2>")
                                  + QStringLiteral("Lade Rechnung %0 ...").replace(QLatin1String("%0"),
                                                                                   invoiceNumber.toHtmlEscaped())
                                  + QStringLiteral("</h2></qt>"));
        QCoreApplication::processEvents();
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(3));
        progress->setLabelText(KpTR::TRANSLATE(tr("Establishing connection..."), tr("@Aufbau der Verbindung ...")));
        progress->setValue(0);
        progress->setLabelText(KpTR::TRANSLATE(tr("Getting invoice ..."), tr("@Herunterladen der Rechnung ...")));
        progress->setValue(1);
        QString invoice;
        const bool ok = networking()->getOrderInvoice(orderID, invoice);
        progress.reset();
        if (!ok) {
            KpPLUGIN::KpMessageBox::msgBox(
                QMessageBox::Information,
                KpTR::TRANSLATE(tr("The invoice could not be loaded."), tr("@Die Rechnung konnte nicht geladen werden.")),
                networking()->getErrorString(), QMessageBox::Ok, QMessageBox::Ok);
            networking()->clearError();
            return;
        }
        invoice.remove(QStringLiteral("<!-- invoice"));
        invoice.remove(QStringLiteral("invoice -->"));
        invoice.replace(QStringLiteral("###"), invoiceNumber.toHtmlEscaped());
        loadedInvoices.insert(orderID, invoice);
    } else if (!useAddressesOfRow(row)) {
        return;
    }
    invoiceBrowser()->setHtml(loadedInvoices.value(orderID));
    myReorder->setEnabled(!cell(row, OrderableColumn).isEmpty());
}

void KpInfoDialogOrderHistory::markNotOrderable(int row)
{
    if (!myModel)
        return;
    myModel->setData(myModel->index(row, OrderableTextColumn), KpTR::TRANSLATE(tr("no"), tr("@Nein")));
    myModel->setData(myModel->index(row, OrderableColumn), QString());
    if (myReorder && myCurrent.isValid() && myCurrent.row() == row)
        myReorder->setEnabled(false);
}

void KpInfoDialogOrderHistory::tellReorder(const QString& invoiceNumber)
{
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Information,
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>You are about to repeat your previous order with order number '%1'. The "
                           "current shopping cart will be ignored until the order is processed or "
                           "aborted.</qt>"),
                        tr("@<qt>Sie bestellen nun den fr&uuml;heren Auftrag mit der Rechnungsnummer '%1' "
                           "erneut. Der aktuelle Warenkorb wird dabei ignoriert, bis Sie die Bestellung "
                           "abschlie&szlig;en oder den Dialog abbrechen.</qt>")),
            invoiceNumber),
        QString(), QMessageBox::Ok, QMessageBox::Ok);
    box.setWindowTitle(KpTR::TRANSLATE(tr("Repeat order"), tr("@Erneute Bestellung")));
    box.exec();
}

bool KpInfoDialogOrderHistory::startReorder()
{
    if (!myCurrent.isValid())
        return false;
    const int row = myCurrent.row();
    const QString orderID = cell(row, OrderIDColumn);
    const QString invoiceNumber = cell(row, InvoiceColumn);
    // The order wizard runs on a cart the server prepares in place of the customer's own: a
    // product open in the editor ends its editing first (the editor's own question), before
    // anything is asked of the server or swapped; Cancel there leaves the history open.
    if (!KpLumoraController::instance()->endEditingFirst())
        return false;
    if (!useAddressesOfRow(row))
        return false;
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(3));
    progress->setLabelText(KpTR::TRANSLATE(tr("Preparing order ..."), tr("@Auftrag wird vorbereitet ...")));
    progress->setValue(0);
    QCoreApplication::processEvents();
    const bool ok = networking()->prepareReorder(orderID);
    progress.reset();
    if (!ok) {
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(networking()->getErrorMessageBox(this));
        if (box)
            box->exec();
        networking()->clearError();
        return false;
    }
    // A line whose product the lab no longer sells takes the product of its name that it
    // sells, and the customer hears which.  A line of a product sold under no name would be
    // refused only inside the wizard: the customer is told here, the own cart comes back, and
    // the order is marked as no longer orderable.
    if (auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance()))
        reorder->takeSoldProducts();
    KpOrderVARNXMLBuilder judge(KpOrder::instance());
    if (!judge.judgeReorderLines()) {
        // The text asks the re-order's cart: it is read before that cart goes.
        const QString refusal = judge.refusalText();
        networking()->finishReorder();
        KpNetworkingVARN::restoreServiceAddresses(myRunAddresses, myRunRelocated);
        markNotOrderable(row);
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning,
                                       KpTR::TRANSLATE(tr("The order cannot be repeated."),
                                                       tr("@Der Auftrag kann nicht wiederholt werden.")),
                                       KpPLUGIN::KpMessageText::rich(refusal), QMessageBox::Ok,
                                       QMessageBox::Ok);
        return false;
    }
    accept();
    tellReorder(invoiceNumber);
    KpLumoraController::instance()->startWizard();
    networking()->finishReorder();
    KpNetworkingVARN::restoreServiceAddresses(myRunAddresses, myRunRelocated);
    return true;
}
