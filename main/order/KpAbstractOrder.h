#ifndef KPABSTRACTORDER_H
#define KPABSTRACTORDER_H

#include <QAbstractListModel>

// The base of the cart with saving and loading.
// TODO(main/order): the cart is not built yet.
class KpAbstractOrder : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit KpAbstractOrder(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Deletes the file of the current cart.
    virtual void removeCurrent();
};

#endif
