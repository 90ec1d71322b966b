#include "KpOrderController.h"

#include <QtCore/QDebug>

KpOrderController::KpOrderController(QWidget* parent) : QObject(nullptr), parentWidget(parent) {}

bool KpOrderController::save()
{
    qWarning("KpOrderController::save --- WARNING: saving carts is not available in this build.");
    return false;
}

bool KpOrderController::load()
{
    qWarning("KpOrderController::load --- WARNING: saved carts are not available in this build.");
    return false;
}

void KpOrderController::remove()
{
    qWarning("KpOrderController::remove --- WARNING: saved carts are not available in this build.");
}
