#include "KpAbstractOrder.h"

#include <QDebug>

KpAbstractOrder::KpAbstractOrder(QObject* parent)
    : QAbstractListModel(parent)
{
}

int KpAbstractOrder::rowCount(const QModelIndex&) const
{
    return 0;
}

QVariant KpAbstractOrder::data(const QModelIndex&, int) const
{
    return QVariant();
}

void KpAbstractOrder::removeCurrent()
{
    qWarning() << "KpAbstractOrder::removeCurrent --- WARNING: the cart is not built yet; nothing removed.";
}
