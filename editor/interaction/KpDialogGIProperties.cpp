#include "KpDialogGIProperties.h"

#include "KpComplexProduct.h"
#include "KpGIBase.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QTabWidget>

namespace fun_040904 {

KpDialogGIProperties::KpDialogGIProperties(KpGIBase& item, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), myItem(item), myTabWidget(new QTabWidget(this))
{
    // Every change of the item ends in a step on the undo stack (a drag, a turn, a key
    // move) or moves along it (undo, redo): the panel shows the item as it is then.
    if (KpComplexProduct* document = item.product())
        connect(document->undoStack(), &QUndoStack::indexChanged, this,
                &KpDialogGIProperties::refresh);
}

KpDialogGIProperties::~KpDialogGIProperties()
{
    // Hiding the panel takes the focus from a field, which would commit it into an item that
    // may be on its way out: the controls commit nothing from here on.
    for (const QPointer<QObject>& control : std::as_const(myControls))
        if (control)
            disconnect(control, nullptr, this, nullptr);
}

void KpDialogGIProperties::registerControl(const QString& name, QObject* control)
{
    myControls.insert(name, control);
}

void KpDialogGIProperties::commitData()
{
    myItem.commitPropertiesDialog();
}

void KpDialogGIProperties::refresh()
{
    myItem.updatePropertiesDialog();
}

} // namespace fun_040904
