#ifndef KPORDERWIDGET_H
#define KPORDERWIDGET_H

#include <QStringList>
#include <QWidget>

// The cart panel of the shopping-cart mode.
// TODO(main/ui): the cart panel, its line view and totals are not built yet; this
// stand-in only offers the operations that the main screen and the controller call.
class KpOrderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KpOrderWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());

    void refresh();
    void viewScrollToBottom();

public slots:
    void addFiles(QStringList files);
};

// The cart-line list of the cart panel (object name "order_table").
// TODO(main/ui): the cart line view.
class KpOrderListView : public QWidget
{
    Q_OBJECT
public:
    explicit KpOrderListView(QWidget* parent = nullptr);

public slots:
    void removeAllOrderItems();
};

#endif
