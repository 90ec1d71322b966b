#include "KpPluginResource.h"

#include <QtCore/QDebug>

// TODO(main/core): read the info document and the thumbnail of the resource folder.

KpPluginResource::KpPluginResource(const QDir& folder) : QDir(folder) {}
KpPluginResource::KpPluginResource(const KpPluginResource& other) : QDir(other) {}

KpPluginResource& KpPluginResource::operator=(const KpPluginResource& other)
{
    QDir::operator=(other);
    return *this;
}

KpPluginResource::~KpPluginResource() = default;

QString KpPluginResource::name() const
{
    qWarning() << "KpPluginResource::name --- WARNING: plug-in resources are not available yet:"
               << absolutePath();
    return QString();
}

QString KpPluginResource::description() const
{
    qWarning() << "KpPluginResource::description --- WARNING: plug-in resources are not available yet.";
    return QString();
}

QString KpPluginResource::toolTip() const
{
    qWarning() << "KpPluginResource::toolTip --- WARNING: plug-in resources are not available yet.";
    return QString();
}

QPixmap KpPluginResource::thumb() const
{
    qWarning() << "KpPluginResource::thumb --- WARNING: plug-in resources are not available yet.";
    return QPixmap();
}

QString KpPluginResource::thumbAbsolutePath() const
{
    return absoluteFilePath(QStringLiteral("thumb.jpg"));
}

QString KpPluginResource::relativePath() const
{
    qWarning() << "KpPluginResource::relativePath --- WARNING: plug-in resources are not available yet.";
    return QString();
}
