#include "PanelsFixture.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

PanelsEnvironment::PanelsEnvironment(const QString& extraConfigElements)
{
    const QString home = base() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Pictures"));
    QDir().mkpath(base() + QStringLiteral("/xdg-config"));
    QDir().mkpath(base() + QStringLiteral("/volumes"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (base() + QStringLiteral("/xdg-config")).toLocal8Bit());
    qputenv("KP_INSTALL_ROOT", (base() + QStringLiteral("/install")).toLocal8Bit());

    QFile fixture(QStringLiteral(KP_FIXTURE_DIR "/settings/default.xml"));
    fixture.open(QIODevice::ReadOnly);
    QString config = QString::fromUtf8(fixture.readAll());
    config.replace(QStringLiteral("</applicationConfig>"),
                   QStringLiteral("  <icon_type>png</icon_type>\n") + extraConfigElements
                       + QStringLiteral("\n</applicationConfig>"));
    const QString configPath = resources() + QStringLiteral("/config/default.xml");
    writeFile(configPath, config.toUtf8());
    writePortal(QString());

    KpPlatformIndependent::resetResourceFolder();
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpConfig::setVolumesDirectory(base() + QStringLiteral("/volumes"));
    forgetSettings();
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
    KpOfflineClientFactory::resetClassData();
    KpOfflineClientFactory::centralIconSetList.clear();
    KpOfflineClientFactory::setFactory(qApp);
    factory = KpOfflineClientFactory::instance();
}

PanelsEnvironment::~PanelsEnvironment()
{
    if (factory && myFactory == factory)
        myFactory = nullptr;
    delete factory;
    KpOfflineClientFactory::centralIconSetList.clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    forgetSettings();
    KpApplicationConfig::setInstance(nullptr);
    KpPlatformIndependent::resetResourceFolder();
}

void PanelsEnvironment::writePortal(const QString& panelsXml)
{
    writeResource(QStringLiteral("config/portal.xml"),
                  (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<portal>\n")
                   + panelsXml + QStringLiteral("\n</portal>\n"))
                      .toUtf8());
}

void PanelsEnvironment::writeResource(const QString& relativePath, const QByteArray& data)
{
    writeFile(resources() + QLatin1Char('/') + relativePath, data);
}

void PanelsEnvironment::writePicture(const QString& relativePath, const QSize& size,
                                     const QColor& colour)
{
    const QString path = resources() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
}

void PanelsEnvironment::writeJpeg(const QString& path, const QSize& size, const QColor& colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "JPEG");
}

void PanelsEnvironment::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

void PanelsEnvironment::forgetSettings()
{
    KpConfig::myConfig = nullptr;
    KpConfig::staticCountry.clear();
    KpConfig::staticAppname.clear();
    KpConfig::staticNumCountries = 0;
}
