#ifndef KPIMAGECROPFACTORY_H
#define KPIMAGECROPFACTORY_H

#include "KpModeFactory.h"

// Builds the one crop dialog and registers it with the main window.
// TODO(main/images): the crop dialog is not built yet.
class KpImageCropFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;
    void addDialog();
};

#endif
