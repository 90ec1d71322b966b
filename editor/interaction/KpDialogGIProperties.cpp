#include "KpDialogGIProperties.h"

#include "KpGIBase.h"

#include <QtWidgets/QTabWidget>

namespace fun_040904 {

KpDialogGIProperties::KpDialogGIProperties(KpGIBase& item, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), myItem(item), myTabWidget(new QTabWidget(this))
{
}

KpDialogGIProperties::~KpDialogGIProperties() {}

void KpDialogGIProperties::registerControl(const QString& name, QObject* control)
{
    myControls.insert(name, control);
}

void KpDialogGIProperties::commitData()
{
    myItem.commitPropertiesDialog();
}

} // namespace fun_040904
