#include "KpInfoDialogNewComplexProduct.h"

#include <QtCore/QDebug>

KpInfoDialogNewComplexProduct::KpInfoDialogNewComplexProduct(QWidget* parent) : QDialog(parent) {}

int KpInfoDialogNewComplexProduct::exec()
{
    qWarning("KpInfoDialogNewComplexProduct::exec --- WARNING: choosing a new complex product is "
             "not available in this build.");
    return QDialog::Rejected;
}
