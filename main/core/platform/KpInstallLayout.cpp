/*
 * Derives each folder from rootPath(), which is worked out afresh at every call, so a changed
 * KP_INSTALL_ROOT counts at once.
 */
#include "KpInstallLayout.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString KpInstallLayout::rootPath()
{
    QString root = qEnvironmentVariable("KP_INSTALL_ROOT");
    if (root.isEmpty())
        root = QCoreApplication::applicationDirPath() + QLatin1String("/..");
    // The canonical path is empty for a missing folder; then "/opt/x/bin/.." is merely shortened
    // as text to "/opt/x".
    const QString canonical = QFileInfo(root).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(root) : canonical;
}

QString KpInstallLayout::binDir()
{
    return rootPath() + QLatin1String("/bin");
}

QString KpInstallLayout::mainPluginDir()
{
    return rootPath() + QLatin1String("/Plugins/main");
}

QString KpInstallLayout::pluginsDir()
{
    return rootPath() + QLatin1String("/Plugins");
}

QString KpInstallLayout::resourcesDir()
{
    return rootPath() + QLatin1String("/Resources");
}

QString KpInstallLayout::photofunDir()
{
    return rootPath() + QLatin1String("/photofun");
}
