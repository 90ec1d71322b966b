#include "KpImageCropFactory.h"

#include <QDebug>

void KpImageCropFactory::addDialog()
{
    qWarning() << "KpImageCropFactory::addDialog --- WARNING: the crop dialog is not built yet.";
}
