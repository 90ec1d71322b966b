#include "KpWizardOrderResume.h"

#include <QtCore/QDebug>

KpWizardOrderResume* KpWizardOrderResume::tryNew(KpOrder*, QWidget*, Qt::WindowFlags)
{
    qDebug("KpWizardOrderResume::tryNew --- the configurable wizard is not available in this "
           "build; the classic one is used.");
    return nullptr;
}
