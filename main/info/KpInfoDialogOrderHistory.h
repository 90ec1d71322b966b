#ifndef KPINFODIALOGORDERHISTORY_H
#define KPINFODIALOGORDERHISTORY_H

#include "KpInfoDialog.h"

#include <QHash>
#include <QPersistentModelIndex>

class KpNetworkingVARN;
class KpSafeTextBrowser;
class QAbstractButton;
class QDialog;
class QModelIndex;
class QProgressDialog;
class QStandardItemModel;
class QTableView;

// The order history: the customer logs in with the login of the lab's customer account, sees
// the earlier orders of every order server the relocator names, the invoice of the order
// clicked, and repeats an order the server marks as orderable again (the order wizard runs on
// a cart the server prepared; afterwards the customer's own cart is current again).
//
// The typed password is handed to the cart's customer record only while exec() runs and is
// never kept for a later opening; the login name is kept for the rest of the run.
class KpInfoDialogOrderHistory : public KpInfoDialog
{
    Q_OBJECT
public:
    explicit KpInfoDialogOrderHistory(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpInfoDialogOrderHistory() override;

    // The parts, made on first use.
    QDialog* loginWidget();
    KpNetworkingVARN* networking();
    QStandardItemModel* historyOrderModel();
    QTableView* historyOrderView();
    QWidget* historyOrderWidget();
    KpSafeTextBrowser* invoiceBrowser();
    QWidget* invoiceWidget();
    QAbstractButton* reorderButton() const { return myReorder; }

    // Tells the customer that the earlier order with this invoice number is about to be
    // repeated and that the current cart waits meanwhile (the box before the order wizard).
    static void tellReorder(const QString& invoiceNumber);
    // The order of the row can no longer be ordered: "no" in its column, the button off.
    void markNotOrderable(int row);

public slots:
    // Asks for the login until the list arrives (0 when the customer cancels), then runs the
    // history modally and answers its result.
    int exec() override;
    bool getHistoryOrders();
    void getInvoice(const QModelIndex& index);
    bool startReorder();

    QString pixmapTopName() override;
    QString pixmapBottomName() override;
    int defaultWidth() override;
    bool hasCancel() override;

protected:
    QWidget* createContent(QWidget* parent) override;
    // Opens wide enough for the list to show all its columns side by side.
    void showEvent(QShowEvent* event) override;
    // The order-server client of the dialog (a child of it).
    virtual KpNetworkingVARN* createNetworking();

private:
    QProgressDialog* createProgressDialog(int steps);
    void fitHistoryOrderTable();
    void keepWithinScreen(int columns);
    // The row's four service addresses, when the client may use them (else a message).
    bool useAddressesOfRow(int row);
    QString cell(int row, int column) const;

    QDialog* myLogin = nullptr;
    KpNetworkingVARN* myNetworking = nullptr;
    QStandardItemModel* myModel = nullptr;
    QTableView* myView = nullptr;
    QWidget* myHistoryWidget = nullptr;
    KpSafeTextBrowser* myInvoice = nullptr;
    QWidget* myInvoiceWidget = nullptr;
    QAbstractButton* myReorder = nullptr;
    QPersistentModelIndex myCurrent;
    int sortColumn = 7;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QHash<QString, QString> loadedInvoices;
    // The order-server addresses of the run before this dialog pointed them at an earlier
    // order's server; given back when the dialog closes and after a re-order.
    QStringList myRunAddresses;
    bool myRunRelocated = false;
};

#endif
