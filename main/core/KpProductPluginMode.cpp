#include "KpProductPluginMode.h"

#include <QtCore/QDebug>

KpProductPluginMode::KpProductPluginMode() : QObject(nullptr) {}

KpProductPluginMode* KpProductPluginMode::instance()
{
    static KpProductPluginMode* mode = new KpProductPluginMode();
    return mode;
}

KpProgramMode* KpProductPluginMode::addMode()
{
    qWarning("KpProductPluginMode::addMode --- WARNING: the product-editor mode is not available "
             "in this build.");
    return nullptr;
}

bool KpProductPluginMode::editOrderItem(KpOrderItem*, KpPLUGIN::KpNewComplexProductParameter*)
{
    qWarning("KpProductPluginMode::editOrderItem --- WARNING: the product editor is not available "
             "in this build.");
    return false;
}

void KpProductPluginMode::prepareLeave(bool) {}

void KpProductPluginMode::setProductID(const QString&) {}
