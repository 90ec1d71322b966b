/*
 * Gives asking dialogs a Cancel button and hands the show event straight to QDialog, bypassing
 * KpInfoWindow's handling.
 */
#include "KpInfoDialog.h"

#include <QShowEvent>

KpInfoDialog::KpInfoDialog(QWidget* parent, const char* name)
    : KpInfoWindow(parent, name)
{
}

bool KpInfoDialog::hasCancel() { return true; }
int KpInfoDialog::defaultHeight() { return 0; }

void KpInfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}
