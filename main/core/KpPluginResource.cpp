/*
 * Gives a folder of a plug-in, itself a QDir, its texts and picture. Each text request goes
 * through infoText() to infoDocument(), which opens and parses the XML file anew. name(),
 * toolTip() and thumb() keep their result in mutable members behind a flag; description() keeps
 * nothing.
 */
#include "KpPluginResource.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

KpPluginResource::KpPluginResource(const QDir& folder) : QDir(folder) {}

// The copy takes the folder only: it fills its own values when they are asked for.
KpPluginResource::KpPluginResource(const KpPluginResource& other) : QDir(other) {}

KpPluginResource& KpPluginResource::operator=(const KpPluginResource& other)
{
    if (this == &other)
        return *this;
    QDir::operator=(other);
    // The kept values belong to the old folder; with the flags down the next request reads from
    // the new one.
    nameRead = toolTipRead = thumbRead = false;
    cachedName.clear();
    cachedToolTip.clear();
    cachedThumb = QPixmap();
    return *this;
}

KpPluginResource::~KpPluginResource() = default;

QDomDocument KpPluginResource::infoDocument() const
{
    const QString language =
        KpApplicationConfig::instance() ? KpApplicationConfig::instance()->qtlanguage() : QString();
    QDomDocument document;
    QFile file(absoluteFilePath(QStringLiteral("info_%1.xml").arg(language)));
    if (!file.open(QIODevice::ReadOnly))
        return document;
    if (!document.setContent(&file))
        return QDomDocument();
    return document;
}

QString KpPluginResource::infoText(const QString& tag) const
{
    // A missing file or tag gives a null element, whose text is empty, so no step needs a check.
    return infoDocument().documentElement().firstChildElement(tag).text();
}

QString KpPluginResource::name() const
{
    if (!nameRead) {
        // Set before reading, so an empty name counts as read too and the warning appears once.
        nameRead = true;
        cachedName = infoText(QStringLiteral("name"));
        if (cachedName.isEmpty())
            qWarning().noquote() << "KpPluginResource::name --- WARN Empty name in " + absolutePath();
    }
    return cachedName;
}

QString KpPluginResource::description() const
{
    return infoText(QStringLiteral("description"));
}

QString KpPluginResource::toolTip() const
{
    if (!toolTipRead) {
        toolTipRead = true;
        cachedToolTip = infoText(QStringLiteral("tooltip"));
    }
    return cachedToolTip;
}

QPixmap KpPluginResource::thumb() const
{
    if (!thumbRead) {
        thumbRead = true;
        cachedThumb = QPixmap(thumbAbsolutePath());
    }
    return cachedThumb;
}

QString KpPluginResource::thumbAbsolutePath() const
{
    return absoluteFilePath(QStringLiteral("thumb.jpg"));
}

QString KpPluginResource::relativePath() const
{
    // With the root "/data", the folder "/data/Plugins/x" becomes "mainworkingpath:Plugins/x".
    const QDir root(KpConfig::instance()->rootDirectory());
    return QStringLiteral("mainworkingpath:") + root.relativeFilePath(absolutePath());
}
