#ifndef KPORDERWIDGET_H
#define KPORDERWIDGET_H

#include <QModelIndex>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class KpNetworkingVARN;
class KpOrder;
class KpOrderListView;

// The cart panel of the order mode: an optional button panel, the cart-wide buttons, the
// column captions, the list of cart lines, the rows of global attributes, quantity discount,
// shipping and total, and the order row with the price-list update, the choice between online
// and CD order and the Order button.  Every amount comes from the cart in cents.
//
// Server-side shipping costs and rebates are asked for on demand and shown in an information
// window only; they are not stored in the cart, so what the rows show is what the cart holds.
// Ordering is blocked while the cart is empty or holds a line whose product the catalogue no
// longer knows.
class KpOrderWidget : public QWidget
{
    Q_OBJECT

public:
    KpOrderWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KpOrderWidget() override;

    // Aligns the price captions to a painted line of that size (again whenever the width
    // of the painted lines changes).
    void rearrangeHeadLineIfNeeded(QSize size);
    void viewScrollToBottom();

    KpOrderListView* listView() const { return view; }
    bool isOnline() const { return online; }
    // True when the cart may be ordered: it has lines and every line's product is known.
    bool cartCanBeOrdered() const;
    // Enables the Order buttons anywhere in the main window by the cart's state.
    void applyOrderButtonEnabling();
    // Enables one order button by the cart and gives it the tip that says why it is off.
    void applyOrderButtonState(QWidget* button) const;

    // The VAT shown in the total caption: cents rounded half up.
    static int roundedVAT(double cents);

    // The networking object of one server question (owned by the caller).  Replaceable for
    // tests; empty: the order-server client.
    using NetworkingCreator = std::function<KpNetworkingVARN*()>;
    static void setNetworkingCreator(NetworkingCreator creator);

public slots:
    void removeAllOrderItems();
    void refresh(QModelIndex topLeft, int start, int end);
    void refresh();
    void isGenuineChanged(bool isGenuine);
    void startGlobalPropertiesDialog();
    void startChange(bool checked);
    void orderTypeChanged(int selection);
    void infoShipmentBaseServer();
    void infoRabateBaseServer();
    void addFiles(QStringList files);
    void explainCompoundFee();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createTopRow(QBoxLayout* layout);
    void createOrderLineHeader(QBoxLayout* layout);
    void createOrderLineView(QBoxLayout* layout);
    void createBottomRow(QBoxLayout* layout);
    void createOrderButtonsRow(QBoxLayout* layout);
    void placeCaptions(QSize lineSize);
    void showInformation(const QString& title, const QString& html);
    void showCatalogueParts();

    // The cart shown; null once it is gone (a cart replaced while the panel lives).
    QPointer<KpOrder> order;
    KpOrderListView* view = nullptr;
    bool genuineWarningShown = false;
    QLabel* lastUpdateLabel = nullptr;
    QLabel* globalAttributesLabel = nullptr;
    QPushButton* changeGlobalPropertyButton = nullptr;
    QLabel* globalAttributesEndLabel = nullptr;
    QLabel* rebateLabel = nullptr;
    QPushButton* rebateInfoButton = nullptr;
    QLabel* rebateValueLabel = nullptr;
    QLabel* shippingLabel = nullptr;
    QPushButton* shipmentFeeInfoButton = nullptr;
    QPushButton* explainFeeButton = nullptr;
    QLabel* shippingValueLabel = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* totalValueLabel = nullptr;
    QPushButton* changeAllButton = nullptr;
    QPushButton* preselectButton = nullptr;
    QPushButton* newComplexProductButton = nullptr;
    QLabel* headLine = nullptr;
    QLabel* unitPriceHeader = nullptr;
    QLabel* sumHeader = nullptr;
    bool headLineToArrange = true;
    int arrangedWidth = -1;
    bool shippingCostKnown = true;
    bool serverRebateKnown = false;
    bool online = true;
    bool refreshing = false;
    bool catalogueShown = false;

    static NetworkingCreator networkingCreator;
};

#endif // KPORDERWIDGET_H
