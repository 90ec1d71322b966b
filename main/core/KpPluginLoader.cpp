/*
 * Hands out one process-wide object whose names are the keys of a sorted map.
 */
#include "KpPluginLoader.h"

KpPluginLoader* KpPluginLoader::instance()
{
    static KpPluginLoader* loader = new KpPluginLoader();
    return loader;
}

void KpPluginLoader::setMustLoad(const QString& name)
{
    myNames.insert(QStringLiteral("shared"), true);
    myNames.insert(name, true);
}
