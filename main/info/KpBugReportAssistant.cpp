#include "KpBugReportAssistant.h"

#include <QDebug>

KpBugReportAssistant::KpBugReportAssistant(QWidget* parent, const char* name)
    : QWizard(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

int KpBugReportAssistant::exec()
{
    qWarning() << "KpBugReportAssistant::exec --- WARNING: the problem-report assistant is not built yet.";
    return QDialog::Rejected;
}
