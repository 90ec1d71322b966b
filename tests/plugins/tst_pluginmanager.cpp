// The plug-in manager: versions, installation into the data root, loading with a facade of
// the plug-in's own, one instance per plug-in, unloading, and the download that installs an
// archive by renaming and marks its libraries as trusted.

#include "PluginTestSupport.h"

#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpNetworkingVARN.h"
#include "KpMessageBox.h"
#include "KpPlugin.h"
#include "KpPluginLoader.h"
#include "KpProductPluginInterface.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using KpTestSupport::readText;
using KpTestSupport::writeFile;
using KpTestSupport::writeZip;
using KpTestSupport::ZipEntry;

class TestPluginManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void versions_data();
    void versions();
    void nameListShowsProgramPlugins();
    void nameListOfTheShippedPlugins();

    void firstUseInstallsSharedAndPlugin();
    void reinstall_data();
    void reinstall();
    void unsetFoldersInstallNothing();

    void minimumVersion_data();
    void minimumVersion();
    void oneInstancePerPlugin();
    void loadedInstanceTooOld();
    void endEditAsksActivePlugin();
    void dataRootLibraries_data();
    void dataRootLibraries();

    void downloadInstallsAndLoads();
    void downloadFromOrderServerInstallsAndLoads();
    void downloadRefusals_data();
    void downloadRefusals();

private:
    QTemporaryDir* tmp = nullptr;
    QStringList boxes;
};

void TestPluginManager::init()
{
    tmp = new QTemporaryDir();
    QVERIFY(tmp->isValid());
    PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath());
    boxes.clear();
    KpPLUGIN::KpMessageBox::setAnswerPolicy([this](KpPLUGIN::KpMessageBox* box) {
        boxes << box->text();
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
}

void TestPluginManager::cleanup()
{
    PluginTest::tearDown();
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    delete tmp;
    tmp = nullptr;
}

void TestPluginManager::versions_data()
{
    QTest::addColumn<QByteArray>("text"); // "-" for a missing file
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("shown");

    QTest::newRow("number and words") << QByteArray("40906 build of May\nsecond") << "40906 build of May" << 40906 << "4.9.6";
    QTest::newRow("number only") << QByteArray("10002\n") << "10002" << 10002 << "1.0.2";
    QTest::newRow("two digits each") << QByteArray("129999 x") << "129999 x" << 129999 << "12.99.99";
    QTest::newRow("empty file") << QByteArray("") << "0" << 0 << "?";
    QTest::newRow("no number") << QByteArray("beta 3") << "beta 3" << 0 << "?";
    QTest::newRow("missing file") << QByteArray("-") << "0" << 0 << "?";
}

void TestPluginManager::versions()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    QFETCH(int, number);
    QFETCH(QString, shown);

    const QString folder = tmp->filePath(QStringLiteral("versioned"));
    QVERIFY(QDir().mkpath(folder));
    if (text != "-")
        QVERIFY(writeFile(folder + QStringLiteral("/version.txt"), text));
    QCOMPARE(KpPlugin::version(QDir(folder)), line);
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), number);
    QCOMPARE(KpPlugin::versionFormatted(QDir(folder)), shown);
}

void TestPluginManager::nameListShowsProgramPlugins()
{
    QVERIFY(QDir().mkpath(PluginTest::programPlugins() + QStringLiteral("/imageformats")));
    QCOMPARE(KpPlugin::nameList(), (QStringList{ "shared 1.0.0", "testeditor 1.0.2" }));
}

// The program's own plug-in folder: every folder shows its version (the problem report's
// system page lists them), none a "?".
void TestPluginManager::nameListOfTheShippedPlugins()
{
    if (!QFileInfo::exists(QStringLiteral(KP_APP_DIR "/Plugins/Kpfun/version.txt")))
        QSKIP("the editor plug-in is not built");
    KpPlugin::startup(QStringLiteral(KP_APP_DIR "/Plugins"), tmp->filePath(QStringLiteral("installed")));
    const QStringList names = KpPlugin::nameList();
    QVERIFY2(names.contains(QStringLiteral("Kpfun 4.9.0")), qPrintable(names.join(QLatin1Char(','))));
    QVERIFY2(names.contains(QStringLiteral("shared 4.9.0")), qPrintable(names.join(QLatin1Char(','))));
    for (const QString& name : names)
        QVERIFY2(!name.endsWith(QLatin1String(" ?")), qPrintable(name));
}

void TestPluginManager::firstUseInstallsSharedAndPlugin()
{
    const QString installed = PluginTest::installedPlugins();
    QVERIFY(!QFileInfo::exists(installed + QStringLiteral("/testeditor")));

    KpProductPluginInterface* plugin = KpPlugin::load(QStringLiteral("testeditor"), 0);
    QVERIFY(plugin);
    QCOMPARE(KpPlugin::activePlugin(), plugin);

    const int expected =
        PluginTest::fileCount(PluginTest::programPlugins() + QStringLiteral("/testeditor/Resources")) +
        PluginTest::fileCount(PluginTest::programPlugins() + QStringLiteral("/shared/Resources"));
    QVERIFY(expected >= 2);
    QCOMPARE(KpPlugin::lastInstallationFileCount(), expected);
    for (const QString& name : { QStringLiteral("testeditor"), QStringLiteral("shared") }) {
        const QString folder = installed + QLatin1Char('/') + name;
        QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/version.txt")), qPrintable(name));
        QCOMPARE(PluginTest::fileCount(folder + QStringLiteral("/Resources")),
                 PluginTest::fileCount(PluginTest::programPlugins() + QLatin1Char('/') + name +
                                       QStringLiteral("/Resources")));
    }
    // Libraries are loaded where they lie; none is copied.
    QVERIFY(!QFileInfo::exists(installed + QStringLiteral("/testeditor/") + PluginTest::libraryName()));
    // The plug-in got a facade of its own: its resources are those of its installed copy.
    QVERIFY(PluginTest::calls().contains(
        QStringLiteral("host %1/testeditor/Resources/x").arg(installed)));

    // A second load with the same version copies nothing.
    KpPlugin::unload();
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 0));
    QCOMPARE(KpPlugin::lastInstallationFileCount(), 0);
}

void TestPluginManager::reinstall_data()
{
    QTest::addColumn<QByteArray>("installedVersion");
    QTest::addColumn<bool>("lastChange");
    QTest::addColumn<bool>("renewed");

    QTest::newRow("same version") << QByteArray("10002") << false << false;
    QTest::newRow("higher version") << QByteArray("10003") << false << false;
    QTest::newRow("lower version") << QByteArray("10001") << false << true;
    QTest::newRow("marked as changed") << QByteArray("10002") << true << true;
    QTest::newRow("no version") << QByteArray() << false << true;
}

void TestPluginManager::reinstall()
{
    QFETCH(QByteArray, installedVersion);
    QFETCH(bool, lastChange);
    QFETCH(bool, renewed);

    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    QVERIFY(writeFile(folder + QStringLiteral("/Resources/mine.txt"), "kept unless renewed"));
    if (!installedVersion.isEmpty())
        QVERIFY(writeFile(folder + QStringLiteral("/version.txt"), installedVersion + " old"));
    if (lastChange)
        QVERIFY(writeFile(folder + QStringLiteral("/_lastchange"), "changed"));

    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 0));
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/Resources/mine.txt")), !renewed);
    QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/Resources/config/editor.xml")), renewed);
    if (renewed) {
        QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10002);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/_lastchange")));
    }
}

void TestPluginManager::unsetFoldersInstallNothing()
{
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp->path()));
    KpPluginLoader::instance()->setMustLoad(QStringLiteral("testeditor"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("plug-in folders are not set"));
    KpPlugin::startup(QString(), QString());
    QDir::setCurrent(cwd);
    QVERIFY(!QFileInfo::exists(tmp->filePath(QStringLiteral("testeditor"))));
    QVERIFY(!QFileInfo::exists(tmp->filePath(QStringLiteral("shared"))));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unable to load plugin testeditor"));
    QVERIFY(!KpPlugin::load(QStringLiteral("testeditor"), 0));
    QVERIFY(!KpPlugin::download(QStringLiteral("testeditor"), 0));
}

void TestPluginManager::minimumVersion_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("loads");

    QTest::newRow("below the program's copy") << 10001 << true;
    QTest::newRow("equal to the program's copy") << 10002 << true;
    QTest::newRow("above every copy") << 10003 << false;
}

void TestPluginManager::minimumVersion()
{
    QFETCH(int, minimum);
    QFETCH(bool, loads);

    // A newer installed copy without a library does not hide the program's library.
    QVERIFY(writeFile(PluginTest::installedPlugins() + QStringLiteral("/testeditor/version.txt"),
                      "10001"));
    if (!loads) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("plugin is too old \\(required 10003, installed 1000[12]\\)"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("plugin is too old \\(required 10003, installed 1000[12]\\)"));
        QTest::ignoreMessage(QtWarningMsg, "KpPlugin::load: unable to load plugin testeditor");
    }
    QCOMPARE(KpPlugin::load(QStringLiteral("testeditor"), minimum) != nullptr, loads);
    QCOMPARE(KpPlugin::loadedPlugins().size(), loads ? 1 : 0);
}

void TestPluginManager::oneInstancePerPlugin()
{
    KpProductPluginInterface* first = KpPlugin::load(QStringLiteral("testeditor"), 0);
    QVERIFY(first);
    QCOMPARE(KpPlugin::load(QStringLiteral("testeditor"), 0), first);
    QCOMPARE(PluginTest::calls().count(QStringLiteral("created")), 1);

    KpPlugin::unload();
    QCOMPARE(KpPlugin::activePlugin(), nullptr);
    QVERIFY(KpPlugin::loadedPlugins().isEmpty());
    const QStringList calls = PluginTest::calls();
    QVERIFY(calls.indexOf(QStringLiteral("destroy")) >= 0);
    QVERIFY(calls.indexOf(QStringLiteral("destroy")) < calls.indexOf(QStringLiteral("deleted")));

    // Unloading again does nothing; a new load makes a new instance.
    KpPlugin::unload();
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 0));
    QCOMPARE(PluginTest::calls().count(QStringLiteral("created")), 2);
    KpPlugin::unloadAll();
    QCOMPARE(PluginTest::calls().count(QStringLiteral("deleted")), 2);
}

// The one loaded instance is not handed to a product that needs a newer version.
void TestPluginManager::loadedInstanceTooOld()
{
    KpProductPluginInterface* first = KpPlugin::load(QStringLiteral("testeditor"), 10002);
    QVERIFY(first);
    QVERIFY(!KpPlugin::loadedOlderThan(QStringLiteral("testeditor"), 10002));
    QTest::ignoreMessage(QtWarningMsg, "KpPlugin::load: plugin is too old (required 10003, installed 10002)");
    QCOMPARE(KpPlugin::load(QStringLiteral("testeditor"), 10003), nullptr);
    QVERIFY(KpPlugin::loadedOlderThan(QStringLiteral("testeditor"), 10003));
    QVERIFY(!KpPlugin::loadedOlderThan(QStringLiteral("other"), 10003));
    // A product content with the loaded version still gets it, and no second instance.
    QCOMPARE(KpPlugin::load(QStringLiteral("testeditor"), 10001), first);
    QCOMPARE(PluginTest::calls().count(QStringLiteral("created")), 1);
    KpPlugin::unloadAll();
}

void TestPluginManager::endEditAsksActivePlugin()
{
    QVERIFY(KpPlugin::endEdit(true));
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 0));
    PluginTest::setEndEditAnswer(false);
    QVERIFY(!KpPlugin::endEdit(true));
    PluginTest::setEndEditAnswer(true);
    QVERIFY(KpPlugin::endEdit(false));
    QCOMPARE(PluginTest::calls().filter(QStringLiteral("endEdit")),
             (QStringList{ "endEdit 1", "endEdit 0" }));
}

void TestPluginManager::dataRootLibraries_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("loads");

    QTest::newRow("copied by hand") << "unlisted" << false;
    QTest::newRow("listed") << "listed" << true;
    QTest::newRow("changed after listing") << "tampered" << false;
    QTest::newRow("listed under another name") << "renamed" << false;
}

void TestPluginManager::dataRootLibraries()
{
    QFETCH(QString, how);
    QFETCH(bool, loads);

    // Only the data root holds a library.
    PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath(), false);
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 0) == nullptr);
    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    const QString library = folder + QLatin1Char('/') + PluginTest::libraryName();
    QVERIFY(writeFile(library, PluginTest::libraryBytes()));
    if (how != QLatin1String("unlisted"))
        QVERIFY(KpPlugin::writeInstalledList(folder));
    if (how == QLatin1String("tampered")) {
        QFile file(library);
        QVERIFY(file.open(QIODevice::Append));
        file.write("x");
    }
    if (how == QLatin1String("renamed"))
        QVERIFY(QFile::rename(library, folder + QStringLiteral("/libother.so")));

    QCOMPARE(KpPlugin::load(QStringLiteral("testeditor"), 0) != nullptr, loads);
}

void TestPluginManager::downloadInstallsAndLoads()
{
    PluginTest::setUp(QFileInfo(tmp->path()).canonicalFilePath(), false);
    QStringList asked;
    KpPlugin::setArchiveFetcher([&asked](const QString& name, int version, const QString& target,
                                         QProgressDialog*) {
        asked << QStringLiteral("%1 %2").arg(name).arg(version);
        return writeZip(target, { { "testeditor/", "" },
                                  { "testeditor/version.txt", "10005 downloaded" },
                                  { "testeditor/Resources/", "" },
                                  { "testeditor/Resources/new.txt", "new" },
                                  { "testeditor/" + PluginTest::libraryName().toUtf8(),
                                    PluginTest::libraryBytes() } });
    });
    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    QVERIFY(writeFile(folder + QStringLiteral("/Resources/old.txt"), "old"));

    QVERIFY(KpPlugin::download(QStringLiteral("testeditor"), 10005));
    QCOMPARE(asked, QStringList{ "testeditor 10005" });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10005);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Resources/new.txt")));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Resources/old.txt")));
    QVERIFY(KpPlugin::isListedLibrary(folder, PluginTest::libraryName()));
    QVERIFY(!QFileInfo::exists(KpConfig::instance()->downloadsDirectory() + QStringLiteral("/plugin.zip")));

    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 10005));
}

// The whole road without the fetcher seam: the archive comes from the demo order server on
// loopback, is checked, unpacked and installed, and the plug-in then loads from the data root.
void TestPluginManager::downloadFromOrderServerInstallsAndLoads()
{
    const QString base = QFileInfo(tmp->path()).canonicalFilePath();
    PluginTest::setUp(base, false);
    KpDemoServerProcess server;
    QVERIFY(server.start(QString()));
    const QString url = QString::fromLatin1(server.endpoint());
    KpTestSupport::useTestLabConfig(base + QStringLiteral("/install/Resources/config/default.xml"),
                                    { { QStringLiteral("qtlanguage"), QStringLiteral("en") },
                                      { QStringLiteral("language"), QStringLiteral("en") },
                                      { QStringLiteral("country"), QStringLiteral("DE") },
                                      { QStringLiteral("varnserviceurl_http"), url },
                                      { QStringLiteral("varnserviceurl_https"), url },
                                      { QStringLiteral("varnserviceurl_upload"), url },
                                      { QStringLiteral("sileserviceurl"), url } });
    KpNetworkingVARN::resetClassState();

    const QString archive = QDir(server.dataFolder()).filePath(QStringLiteral("plugins/testeditor"));
    QVERIFY(writeZip(archive, { { "testeditor/", "" },
                                { "testeditor/version.txt", "10007 from the server" },
                                { "testeditor/Resources/", "" },
                                { "testeditor/Resources/served.txt", "served" },
                                { "testeditor/" + PluginTest::libraryName().toUtf8(),
                                  PluginTest::libraryBytes() } }));

    QVERIFY(KpPlugin::download(QStringLiteral("testeditor"), 10007));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10007);
    QCOMPARE(readText(folder + QStringLiteral("/Resources/served.txt")), QStringLiteral("served"));
    QVERIFY(KpPlugin::isListedLibrary(folder, PluginTest::libraryName()));
    QVERIFY(KpPlugin::load(QStringLiteral("testeditor"), 10007));

    // A plug-in the server does not have: an error box, and the installed copy stays.
    KpPlugin::unloadAll();
    QVERIFY(!KpPlugin::download(QStringLiteral("testeditor2"), 1));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10007);
}

void TestPluginManager::downloadRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("archive"); // what the fetched archive holds
    QTest::addColumn<bool>("errorBox");

    QTest::newRow("fetch failed") << "testeditor" << "none" << false;
    QTest::newRow("other folder") << "testeditor" << "other" << true;
    QTest::newRow("climbing entry") << "testeditor" << "climbing" << true;
    QTest::newRow("unsafe name") << "../testeditor" << "good" << false;
}

void TestPluginManager::downloadRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, archive);
    QFETCH(bool, errorBox);

    const QString folder = PluginTest::installedPlugins() + QStringLiteral("/testeditor");
    QVERIFY(writeFile(folder + QStringLiteral("/version.txt"), "10002"));
    QVERIFY(writeFile(folder + QStringLiteral("/Resources/old.txt"), "old"));
    KpPlugin::setArchiveFetcher([&archive](const QString&, int, const QString& target,
                                           QProgressDialog*) {
        if (archive == QLatin1String("none"))
            return false;
        QByteArray top = archive == QLatin1String("other") ? "other/" : "testeditor/";
        QList<ZipEntry> entries{ { top + "version.txt", "10009" } };
        if (archive == QLatin1String("climbing"))
            entries << ZipEntry{ "testeditor/../../escaped.txt", "x" };
        return writeZip(target, entries);
    });
    if (name.contains(QLatin1Char('/')))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused plug-in name"));

    QVERIFY(!KpPlugin::download(name, 10009));
    QCOMPARE(boxes.size(), errorBox ? 1 : 0);
    if (errorBox)
        QCOMPARE(boxes.first(), QStringLiteral("Error during installation."));
    QCOMPARE(KpPlugin::versionInt(QDir(folder)), 10002);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Resources/old.txt")));
    QVERIFY(!QFileInfo::exists(PluginTest::installedPlugins() + QStringLiteral("/escaped.txt")));
    QVERIFY(!QFileInfo::exists(KpConfig::instance()->rootDirectory() + QStringLiteral("escaped.txt")));
}

QTEST_MAIN(TestPluginManager)
#include "tst_pluginmanager.moc"
