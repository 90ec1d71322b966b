#include "KpInfoDialogUpdateOrderLines.h"

#include <QDebug>

KpInfoDialogUpdateOrderLines::KpInfoDialogUpdateOrderLines(QWidget* parent, const char* name,
                                                           QList<QModelIndex>* indexes)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (indexes)
        myIndexes = *indexes;
}

int KpInfoDialogUpdateOrderLines::exec()
{
    // TODO(main/info): the planned change, applied with a progress dialog.
    qWarning() << "KpInfoDialogUpdateOrderLines::exec --- WARNING: the dialog that changes cart "
                  "lines is not available in this build;"
               << myIndexes.size() << "line(s) left unchanged.";
    return QDialog::Rejected;
}
