#include "KpSettingsTestSupport.h"

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

KpTestInstallation::KpTestInstallation(const QString& configXml)
{
    QDir().mkpath(home() + QStringLiteral("/Pictures"));
    QDir().mkpath(volumes());
    QDir().mkpath(base() + QStringLiteral("/xdg-config"));
    qputenv("HOME", home().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base() + QStringLiteral("/xdg-config")).toLocal8Bit());
    qputenv("KP_INSTALL_ROOT", (base() + QStringLiteral("/install")).toLocal8Bit());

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

    KpPlatformIndependent::resetResourceFolder();
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpConfig::setVolumesDirectory(volumes());
    forgetSettings();
    useConfig(configXml.isEmpty() ? fixtureConfig() : configXml);
}

KpTestInstallation::~KpTestInstallation()
{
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
    KpConfig::myConfig = nullptr;
    KpConfig::staticCountry.clear();
    KpConfig::staticAppname.clear();
    KpConfig::staticNumCountries = 0;
}

void KpTestInstallation::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

QByteArray KpTestInstallation::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
