#include "KpWizardOrderCD.h"

#include <QtCore/QDebug>

KpWizardOrderCD* KpWizardOrderCD::tryNew(KpOrder*, QWidget*, Qt::WindowFlags)
{
    qDebug("KpWizardOrderCD::tryNew --- the configurable wizard is not available in this "
           "build; the classic one is used.");
    return nullptr;
}

KpWizardOrderCD::KpWizardOrderCD(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                                 Qt::WindowFlags flags)
    : KpWizardOrder(cart, graph, parent, flags)
{
}

void KpWizardOrderCD::reactOnFailureCreateOrderFiles(const QString& message)
{
    qWarning() << "KpWizardOrderCD::reactOnFailureCreateOrderFiles --- WARNING: not built yet:" << message;
    reject();
}
