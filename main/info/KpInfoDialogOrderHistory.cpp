#include "KpInfoDialogOrderHistory.h"

#include <QDebug>

KpInfoDialogOrderHistory::KpInfoDialogOrderHistory(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int KpInfoDialogOrderHistory::exec()
{
    qWarning() << "KpInfoDialogOrderHistory::exec --- WARNING: the order history is not built yet.";
    return QDialog::Rejected;
}
