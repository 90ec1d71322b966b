#ifndef KPCHROMETESTSUPPORT_H
#define KPCHROMETESTSUPPORT_H

// Helpers of the chrome tests: switches of the plug-in configuration, and a fun factory whose
// capability flags a test can set.

#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include "KpEditorTestSupport.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFactory.h"

// Replaces the element of the shipped default.xml (or appends it) and reloads the
// configuration: setConfig(env, "<thumblayout>beside</thumblayout>").
inline bool setConfig(KpEditorHost& env, const QString& element)
{
    QString text = QString::fromUtf8(
        KpEditorTestSupport::readFile(env.tree.resources(QStringLiteral("config/default.xml"))));
    const QString tag = element.mid(1, element.indexOf(QLatin1Char('>')) - 1).section(' ', 0, 0);
    const QRegularExpression shipped(
        QStringLiteral("<%1(\\s[^>]*)?(/>|>.*</%1>)").arg(tag),
        QRegularExpression::DotMatchesEverythingOption |
            QRegularExpression::InvertedGreedinessOption);
    if (text.contains(shipped))
        text.replace(shipped, element);
    else
        text.replace(QStringLiteral("</applicationConfig>"),
                     element + QStringLiteral("</applicationConfig>"));
    const bool ok = env.tree.writeResource(QStringLiteral("config/default.xml"), text.toUtf8());
    fun_040904::KpPluginConfig::reset();
    return ok;
}

class KpFlagFactory : public fun_040904::KpFunPluginFactory
{
public:
    bool thumbs = false;
    bool pagesPopup = false;
    bool hasThumbnailPreviews() override { return thumbs; }
    bool hasPagesPopup() override { return pagesPopup; }
};

#endif // KPCHROMETESTSUPPORT_H
