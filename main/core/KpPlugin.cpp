#include "KpPlugin.h"

#include <QtCore/QDebug>

void KpPlugin::startup(const QString&, const QString&) {}

KpProductPluginInterface* KpPlugin::load(const QString& name, int)
{
    qWarning().noquote() << QStringLiteral("KpPlugin::load --- WARNING: product-editor plug-ins "
                                           "cannot be loaded in this build ('%1').").arg(name);
    return nullptr;
}

KpProductPluginInterface* KpPlugin::loadFromPath(QString, QString name, int minVersion)
{
    return load(name, minVersion);
}

void KpPlugin::unload() {}

bool KpPlugin::endEdit(bool)
{
    return true;
}

bool KpPlugin::download(const QString& name, int)
{
    qWarning().noquote() << QStringLiteral("KpPlugin::download --- WARNING: plug-in downloads are "
                                           "not available in this build ('%1').").arg(name);
    return false;
}

QStringList KpPlugin::nameList()
{
    return QStringList();
}
