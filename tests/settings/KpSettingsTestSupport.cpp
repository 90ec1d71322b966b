/*
 * Gives a test its own installation and home folder inside a temporary directory, filled with two
 * demo pictures, a terms text and a small background picture. The constructor redirects the home
 * folder first, then creates the files and finally installs an application configuration written
 * into that tree. The destructor resets process-wide state such as the settings, the message-box
 * policy and the configuration, which would otherwise reach the next test. File access and the
 * dropping of settings are passed on to KpTestSupport.
 */
#include "KpSettingsTestSupport.h"

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

KpTestInstallation::KpTestInstallation(const QString& configXml)
{
    KpTestSupport::useTestHome(base());

    QDir().mkpath(resources() + QStringLiteral("/config"));
    QDir().mkpath(resources() + QStringLiteral("/Pictures/sub"));
    QDir().mkpath(resources() + QStringLiteral("/styles"));
    QDir().mkpath(resources() + QStringLiteral("/text"));
    writeFile(resources() + QStringLiteral("/Pictures/demo1.jpg"), "first demo picture");
    writeFile(resources() + QStringLiteral("/Pictures/sub/demo2.jpg"), "second demo picture");
    writeFile(resources() + QStringLiteral("/text/agb.txt"), "terms");
    QImage back(4, 4, QImage::Format_RGB32);
    back.fill(QColor(10, 200, 30));
    back.save(resources() + QStringLiteral("/styles/back.png"));

    KpTR::setSourceLanguage(QStringLiteral("en"));
    forgetSettings();
    useConfig(configXml.isEmpty() ? fixtureConfig() : configXml);
}

KpTestInstallation::~KpTestInstallation()
{
    // The member dir is destroyed after this body, so the temporary folder still exists during
    // these resets.
    forgetSettings();
    KpClock::setNow(KpClock::Now());
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    KpApplicationConfig::setInstance(nullptr);
    KpPlatformIndependent::resetResourceFolder();
}

void KpTestInstallation::useConfig(const QString& xml)
{
    const QString path = resources() + QStringLiteral("/config/default.xml");
    writeFile(path, xml.toUtf8());
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

QString KpTestInstallation::fixtureConfig()
{
    return QString::fromUtf8(readFile(QStringLiteral(KP_FIXTURE_DIR "/settings/default.xml")));
}

// The pattern matches an element without attributes or child elements. If there is none, a new one
// goes in before the closing applicationConfig tag; a text without that tag comes back unchanged.
QString KpTestInstallation::withSetting(const QString& xml, const QString& element,
                                        const QString& text)
{
    QString result = xml;
    const QRegularExpression existing(QStringLiteral("<%1>[^<]*</%1>").arg(element));
    const QString replacement = QStringLiteral("<%1>%2</%1>").arg(element, text);
    if (result.contains(existing))
        result.replace(existing, replacement);
    else
        result.replace(QStringLiteral("</applicationConfig>"),
                       replacement + QStringLiteral("\n</applicationConfig>"));
    return result;
}

void KpTestInstallation::forgetSettings()
{
    KpTestSupport::forgetSettings();
}

void KpTestInstallation::writeFile(const QString& path, const QByteArray& data)
{
    KpTestSupport::writeFile(path, data);
}

QByteArray KpTestInstallation::readFile(const QString& path)
{
    return KpTestSupport::readFile(path);
}
