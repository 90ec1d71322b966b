#include "KpWizardOrderCD.h"

#include <QtCore/QDebug>

KpWizardOrderCD* KpWizardOrderCD::tryNew(KpOrder*, QWidget*, Qt::WindowFlags)
{
    qDebug("KpWizardOrderCD::tryNew --- the configurable wizard is not available in this "
           "build; the classic one is used.");
    return nullptr;
}
