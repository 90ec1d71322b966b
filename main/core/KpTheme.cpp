#include "KpTheme.h"

#include <QtCore/QDebug>

KpTheme::KpTheme() : QObject(nullptr) {}

KpTheme::KpTheme(const QString& plugin, const QString& name, const QString& category)
    : QObject(nullptr), pluginName(plugin), themeName(name), category(category)
{
}

QString KpTheme::container() const
{
    qWarning().noquote() << QStringLiteral("KpTheme::container --- WARNING: themes are not "
                                           "available in this build ('%1' of '%2').")
                                .arg(themeName, pluginName);
    return QString();
}

bool KpTheme::updateFromContainer(KpCPRContainer*)
{
    qWarning("KpTheme::updateFromContainer --- WARNING: themes are not available in this build.");
    return false;
}

QString KpTheme::entry(const QString&) const
{
    return QString();
}
