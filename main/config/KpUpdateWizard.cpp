#include "KpUpdateWizard.h"

#include <QtCore/QDebug>

KpUpdateWizard::KpUpdateWizard() = default;
KpUpdateWizard::~KpUpdateWizard() = default;

void KpUpdateWizard::exec()
{
    succeeded = false;
    qWarning().noquote() << QStringLiteral("%1::exec --- WARNING: updates from the order server "
                                           "are not available in this build.")
                                .arg(QLatin1String(runName()));
}

KpProductUpdateWizard::KpProductUpdateWizard(bool atStartup) : atStartup(atStartup) {}

KpProgramUpdateWizard::KpProgramUpdateWizard() = default;
