/*
 * Builds and tears down the temporary installation that the panel tests run in. The constructor
 * points the home into its own folder, writes the configuration and an empty portal there, and
 * then sets up the objects the whole process shares: the source language, the configuration and
 * the UI factory. The destructor takes the factory, the configuration and the message box answers
 * back. Because this state is global, one environment has to be gone before the next is made.
 */
#include "PanelsFixture.h"

#include "KpApplicationConfig.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

PanelsEnvironment::PanelsEnvironment(const QString& extraConfigElements)
{
    KpTestSupport::useTestHome(base());

    QString config = KpTestSupport::readText(KpTestSupport::fixturePath(QStringLiteral("settings/default.xml")));
    // The elements go in front of the closing tag, so extraConfigElements has to hold complete
    // elements; when it is empty, only icon_type is added.
    config.replace(QStringLiteral("</applicationConfig>"),
                   QStringLiteral("  <icon_type>png</icon_type>\n") + extraConfigElements
                       + QStringLiteral("\n</applicationConfig>"));
    const QString configPath = resources() + QStringLiteral("/config/default.xml");
    writeFile(configPath, config.toUtf8());
    writePortal(QString());

    KpTR::setSourceLanguage(QStringLiteral("en"));
    forgetSettings();
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
    KpOfflineClientFactory::resetClassData();
    KpOfflineClientFactory::centralIconSetList.clear();
    KpOfflineClientFactory::setFactory(qApp);
    factory = KpOfflineClientFactory::instance();
}

PanelsEnvironment::~PanelsEnvironment()
{
    // The global pointer is cleared before the delete and only if it names this factory, so it is
    // not left dangling.
    if (factory && myFactory == factory)
        myFactory = nullptr;
    delete factory;
    KpOfflineClientFactory::centralIconSetList.clear();
    // An empty policy drops the test's answer function, which may refer to objects that end with
    // the test.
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
    KpTestSupport::writeJpeg(path, size, colour);
}

void PanelsEnvironment::writeFile(const QString& path, const QByteArray& data)
{
    KpTestSupport::writeFile(path, data);
}

void PanelsEnvironment::forgetSettings()
{
    KpTestSupport::forgetSettings();
}
