#ifndef KPIMAGEEDITORFACTORY_H
#define KPIMAGEEDITORFACTORY_H

#include "KpModeFactory.h"

// Builds the one picture-editor dialog and registers it with the main window.
// TODO(main/images): the picture-editor dialog is not built yet.
class KpImageEditorFactory : public KpModeFactory
{
    Q_OBJECT
public:
    using KpModeFactory::KpModeFactory;
    void addDialog();
};

#endif
