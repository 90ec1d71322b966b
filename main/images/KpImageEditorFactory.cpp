#include "KpImageEditorFactory.h"

#include <QDebug>

void KpImageEditorFactory::addDialog()
{
    qWarning() << "KpImageEditorFactory::addDialog --- WARNING: the picture-editor dialog is not built yet.";
}
