#include "KpInfoDialogGlobalProperties.h"

#include <QDebug>

KpInfoDialogGlobalProperties::KpInfoDialogGlobalProperties(QWidget* parent, const char* name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int KpInfoDialogGlobalProperties::exec()
{
    // TODO(main/info): one group of choices per global property and the optimisation switch.
    qWarning() << "KpInfoDialogGlobalProperties::exec --- WARNING: the global-properties dialog "
                  "is not available in this build.";
    return QDialog::Rejected;
}
