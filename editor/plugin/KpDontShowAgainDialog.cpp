/*
 * Builds a small modal warning from a label, a check box and two buttons, with the buttons wired
 * to accept() and reject() so that exec() yields the choice.
 */
#include "KpDontShowAgainDialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "KpProductPluginFacade.h"

namespace fun_040904 {

// The label starts empty. The widgets are children of the dialog and are deleted with it.
KpDontShowAgainDialog::KpDontShowAgainDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // The caller reads the check box after the dialog has closed, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    myLabel = new QLabel(this);
    myCheckBox = new QCheckBox(
        KpProductPluginFacade::translate(tr("Don't show again"), tr("@Nicht erneut warnen")), this);
    myCheckBox->setChecked(false);
    auto* buttons = new QDialogButtonBox(this);
    // The role decides which signal of the button box a click sends: AcceptRole leads to accepted,
    // RejectRole to rejected.
    myOkButton = buttons->addButton(KpProductPluginFacade::translate(tr("OK"), tr("@OK")),
                                    QDialogButtonBox::AcceptRole);
    myCancelButton = buttons->addButton(
        KpProductPluginFacade::translate(tr("Cancel"), tr("@Abbrechen")),
        QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(myLabel);
    layout->addSpacing(20);
    layout->addWidget(myCheckBox);
    layout->addWidget(buttons);
}

} // namespace fun_040904
