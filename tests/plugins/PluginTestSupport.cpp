/*
 * Builds the throw-away installation that the plug-in tests run against and gives them a view of
 * what the test plug-in was asked to do. setUp stores the folder in a shared path, and the lab
 * configuration and the program's plug-in folder are derived from that path, so setUp has to come
 * before them. The plug-in and these functions exchange data through properties of the application
 * object: recorded calls come back that way, and the answer for endEdit goes in. A
 * QCoreApplication must therefore exist before setUp runs.
 */
#include "PluginTestSupport.h"

#include "KpConfig.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpPluginLoader.h"
#include "KpTR.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>

namespace PluginTest {

namespace {

// Set by setUp and kept by tearDown. While it is empty, the derived paths would start at the file
// system's root, as "/install/Plugins".
QString base;

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    KpPlatformIndependent::copyDirRecursive(QDir(from), QDir(to), nullptr, nullptr);
}

} // namespace

void setUp(const QString& folder, bool withLibrary)
{
    // Comes first because plug-ins of an earlier run may still be loaded from the library file
    // that is removed further down.
    tearDown();
    base = folder;
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpTestSupport::useTestHome(base);
    useLabElements({});
    const QString plugins = base + QStringLiteral("/install/Plugins");
    for (const QString& name : { QStringLiteral("testeditor"), QStringLiteral("shared") })
        copyTree(QStringLiteral(KP_TEST_PLUGIN_SRC "/") + name, plugins + QLatin1Char('/') + name);
    // The plug-in's source lies in the copied folder and does not belong in an installation.
    QFile::remove(plugins + QStringLiteral("/testeditor/TestEditorPlugin.cpp"));
    QDir().mkpath(plugins + QStringLiteral("/main"));
    const QString library = plugins + QStringLiteral("/testeditor/") + libraryName();
    // QFile::copy does not overwrite an existing file, so an old library must go first. Without
    // withLibrary this also ensures that none is left from the copied tree or an earlier run.
    QFile::remove(library);
    if (withLibrary)
        QFile::copy(QStringLiteral(KP_TEST_EDITOR_LIB), library);
    KpTestSupport::forgetSettings();
    KpConfig::instance();
    // Cleared late, since ending plug-ins in tearDown can itself record calls such as "destroy"
    // and "deleted".
    clearCalls();
    // The property outlives a single test, so a false set by an earlier one would otherwise still
    // apply.
    setEndEditAnswer(true);
}

void useLabElements(const QMap<QString, QString>& extra)
{
    QMap<QString, QString> elements{ { QStringLiteral("qtlanguage"), QStringLiteral("en") },
                                     { QStringLiteral("language"), QStringLiteral("en") },
                                     { QStringLiteral("country"), QStringLiteral("DE") },
                                     { QStringLiteral("themesdownloadurl"),
                                       QStringLiteral("https://themes.example/themes") } };
    // Inserted after the defaults so that equal keys are replaced: an extra "language" of "de"
    // leaves "qtlanguage" at "en". The map starts anew on each call, so extras of an earlier call
    // are not carried over.
    elements.insert(extra);
    KpTestSupport::useTestLabConfig(base + QStringLiteral("/install/Resources/config/default.xml"),
                                    elements);
}

void tearDown()
{
    KpPlugin::unloadAll();
    KpPluginLoader::instance()->clear();
    KpPlugin::setArchiveFetcher({});
}

QString programPlugins()
{
    return base + QStringLiteral("/install/Plugins");
}

QString installedPlugins()
{
    // Relies on rootDirectory ending with a separator, as none is added here.
    return KpConfig::instance()->rootDirectory() + QStringLiteral("Plugins");
}

QString libraryName()
{
    return QFileInfo(QStringLiteral(KP_TEST_EDITOR_LIB)).fileName();
}

QByteArray libraryBytes()
{
    // Reads the built library rather than the installed copy, so it also works after a setUp
    // without the library.
    return KpTestSupport::readFile(QStringLiteral(KP_TEST_EDITOR_LIB));
}

QStringList calls()
{
    return qApp->property("kpTestEditorCalls").toStringList();
}

void clearCalls()
{
    qApp->setProperty("kpTestEditorCalls", QStringList());
}

void setEndEditAnswer(bool answer)
{
    qApp->setProperty("kpTestEditorEndEdit", answer);
}

int fileCount(const QString& folder)
{
    int count = 0;
    // Hidden files count, folders do not; a missing folder gives 0.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

QString catalogue()
{
    // Only 101 has an amount that differs from its genuineAmount (30 and 25), so only there would
    // mixing up the two show.
    return QStringLiteral(R"(<content lastchange="2024-05-02">
 <product>
  <productID>101</productID><type>image</type><isPurchasable>1</isPurchasable><sort>10</sort>
  <description>9x13</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>30</amount><genuineAmount>25</genuineAmount></price></prices>
  <vatpercent>1900</vatpercent><categoryID>1</categoryID><weight>33</weight>
 </product>
 <product>
  <productID>601</productID><type>image</type><isPurchasable>1</isPurchasable><sort>20</sort>
  <description>Test book</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>995</amount><genuineAmount>995</genuineAmount></price></prices>
  <vatpercent>700</vatpercent><categoryID>3</categoryID><weight>500</weight>
  <pluginData><pluginName>testeditor</pluginName><pluginVersion>10000</pluginVersion></pluginData>
 </product>
 <product>
  <productID>604</productID><type>image</type><isPurchasable>1</isPurchasable><sort>25</sort>
  <description>Kpfun book</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>995</amount><genuineAmount>995</genuineAmount></price></prices>
  <vatpercent>700</vatpercent><categoryID>3</categoryID><weight>500</weight>
  <pluginData><pluginName>Kpfun</pluginName><pluginVersion>0</pluginVersion></pluginData>
 </product>
 <product>
  <productID>602</productID><type>image</type><isPurchasable>1</isPurchasable><sort>30</sort>
  <description>Web calendar</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>995</amount><genuineAmount>995</genuineAmount></price></prices>
  <vatpercent>700</vatpercent><categoryID>3</categoryID><weight>500</weight>
  <pluginData><pluginName>missingeditor</pluginName><pluginVersion>1</pluginVersion>
   <pluginUrl>https://lab.example/order/calendar</pluginUrl></pluginData>
 </product>
 <product>
  <productID>603</productID><type>image</type><isPurchasable>1</isPurchasable><sort>40</sort>
  <description>Poster</description>
  <heightPixel>1200</heightPixel><widthPixel>1800</widthPixel>
  <prices><price><quantity>0</quantity><amount>995</amount><genuineAmount>995</genuineAmount></price></prices>
  <vatpercent>700</vatpercent><categoryID>3</categoryID><weight>500</weight>
  <pluginData><pluginName>missingeditor</pluginName><pluginVersion>1</pluginVersion></pluginData>
 </product>
</content>
)");
}

} // namespace PluginTest
