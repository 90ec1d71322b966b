/*
 * Sets up a throw-away installation for UI tests and takes it down again. The constructor moves
 * the test home into the temporary folder, writes the fixture's configuration there with the extra
 * elements, then loads it and creates the client factory; the order matters because each step uses
 * what the earlier ones left behind. Configuration, factory and message box answers are shared by
 * the whole process, so the destructor resets them for the next test.
 */
#include "KpTestUiEnvironment.h"

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QApplication>
#include <QColor>
#include <QSize>

KpTestUiEnvironment::KpTestUiEnvironment(const QString& extraConfigElements)
{
    KpTestSupport::useTestHome(base());
    QString config =
        KpTestSupport::readText(KpTestSupport::fixturePath(QStringLiteral("settings/default.xml")));
    // The closing tag is replaced by the additions and the tag again, so the extra elements end up
    // inside the root element, after those of the fixture.
    config.replace(QStringLiteral("</applicationConfig>"),
                   QStringLiteral("  <icon_type>png</icon_type>\n") + extraConfigElements
                       + QStringLiteral("\n</applicationConfig>"));
    const QString configPath = resources() + QStringLiteral("/config/default.xml");
    KpTestSupport::writeFile(configPath, config.toUtf8());

    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpTestSupport::forgetSettings();
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
    KpCustomer::initMustfields(KpApplicationConfig::instance()->customer());
    KpOfflineClientFactory::resetClassData();
    KpOfflineClientFactory::setFactory(qApp);
    factory = KpOfflineClientFactory::instance();
    if (factory) {
        factory->setWidgetStyles();
        wizards = factory->wizardFactory();
    }
}

KpTestUiEnvironment::~KpTestUiEnvironment()
{
    // The shared pointer is cleared only while it still names this factory; one that other code
    // has set since is left alone.
    if (factory && myFactory == factory)
        myFactory = nullptr;
    delete factory;
    KpOfflineClientFactory::resetClassData();
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    KpTestSupport::forgetSettings();
    KpApplicationConfig::setInstance(nullptr);
    KpPlatformIndependent::resetResourceFolder();
    KpTR::setSourceLanguage(QStringLiteral("en"));
}

void KpTestUiEnvironment::writeResource(const QString& relativePath, const QByteArray& data)
{
    KpTestSupport::writeFile(resources() + QLatin1Char('/') + relativePath, data);
}

void KpTestUiEnvironment::writePicture(const QString& relativePath, int width, int height)
{
    KpTestSupport::writeJpeg(resources() + QLatin1Char('/') + relativePath, QSize(width, height),
                             QColor(Qt::darkCyan));
}
