#include "KpWizardOrderNet.h"

#include <QtCore/QDebug>

KpWizardOrderNet* KpWizardOrderNet::tryNew(KpOrder*, QWidget*, Qt::WindowFlags)
{
    qDebug("KpWizardOrderNet::tryNew --- the configurable wizard is not available in this "
           "build; the classic one is used.");
    return nullptr;
}
