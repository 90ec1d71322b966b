// Resource downloads from the demo order server: the page lists the packages of a kind, the
// test clicks a link in the text-browser pane, the package is fetched, checked and installed
// into the kind's root and the panel opens its category. Failed downloads and refused
// packages install nothing and leave no ".part" file. One test unpacks with the host library
// itself, loaded as the program loads it.

#include "KpBrowserResource.h"
#include "KpDemoServerProcess.h"
#include "KpDownloadResource.h"
#include "KpDownloadRoots.h"
#include "KpEditorTestSupport.h"
#include "KpHTTPDownload.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpTemplateModel.h"
#include "KpTestZipWriter.h"
#include "KpTextBrowserPane.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include "KpZipArchive.h"

#ifndef KP_LUMORA_PLUGIN
#define KP_LUMORA_PLUGIN KP_APP_DIR "/Plugins/main/libKpLumora.so"
#endif

using namespace fun_040904;
using KpEditorTestSupport::boxTexts;

namespace {

using Entry = KpTestZip::Entry;

// The host's unpacking as the tests need it, with the program's own reader (as the host's
// KpZIP): plain entries only, links skipped, names against the reader's rule refused.
bool unpack(const QString& archive, const QString& target)
{
    KpPLUGIN::KpZipArchive zip(archive);
    QList<KpPLUGIN::KpZipEntry> entries;
    bool tooMany = false;
    quint64 count = 0;
    if (!zip.open() || !zip.readDirectory(entries, 1000, tooMany, count))
        return false;
    for (const KpPLUGIN::KpZipEntry& entry : entries) {
        if (!entry.hasSafeName())
            return false;
        if (entry.isLink())
            continue;
        const QString name = entry.name();
        const QString path = target + '/' + name;
        if (name.endsWith('/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        KpPLUGIN::KpZipArchive::Failure failure;
        if (!out.open(QIODevice::WriteOnly) || !zip.extract(entry, out, [](qint64) { return true; }, failure))
            return false;
        if (entry.unixMode() & 0111)
            out.setPermissions(out.permissions() | QFile::ExeOwner);
    }
    return true;
}

// The host library as the program loads it (libKpLumora, a Qt plug-in) from this build's
// installation, with a data folder of its own: the library settles its data folder once per
// process, from the program's settings.
KpLumoraInterface* hostLibrary(QString& dataRoot)
{
    static QTemporaryDir root;
    static QPluginLoader loader(QStringLiteral(KP_LUMORA_PLUGIN));
    static KpLumoraInterface* host = nullptr;
    dataRoot = QFileInfo(root.path()).canonicalFilePath();
    if (host || !root.isValid())
        return host;
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                             + "/DemoPhotoLab/Demo Photo Lab.conf";
    QDir().mkpath(QFileInfo(settings).path());
    QSettings(settings, QSettings::IniFormat).setValue("/DirectoryRoot", dataRoot);
    qputenv("KP_INSTALL_ROOT", KP_APP_DIR);   // the demo lab's installation of this build
    QObject* instance = loader.instance();
    host = qobject_cast<KpLumoraInterface*>(instance);
    if (!host)
        qWarning().noquote() << loader.errorString();
    else if (!host->setInterfaceReference(instance))
        host = nullptr;
    return host;
}

QList<Entry> autumnPackage()
{
    return {{"Autumn/", {}, 040755},
            {"Autumn/info_en.xml", "<info><name>Golden Autumn</name></info>"},
            {"Autumn/leaf/", {}, 040755},
            {"Autumn/leaf/original.jpg", QByteArray(300, 'j')},
            {"Autumn/leaf/thumb.jpg", QByteArray(30, 't')}};
}

// What the flow asks of the panel, recorded.
class RecordingPanel : public KpDownloadPanel
{
public:
    void refreshCategories() override { calls << "refresh"; }
    QString categoryOfFolder(const QString& path) const override
    {
        return QFileInfo(path).fileName() == "Autumn" ? QString("Golden Autumn") : QString();
    }
    bool openCategory(const QString& name) override
    {
        calls << "open " + name;
        return true;
    }
    QStringList calls;
};

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

Q_DECLARE_METATYPE(QList<Entry>)

class tst_KpDownloadResource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void installsThePackageAndOpensItsCategory();
    void throughTheBrowserPanel();
    void failedDownloads_data();
    void failedDownloads();
    void pageThatFailsToLoad();
    void kindWithoutDownloadEntry();
    void refusedPackages_data();
    void refusedPackages();
    void namesReadAsTheUnpackReadsThem_data();
    void namesReadAsTheUnpackReadsThem();
    void dataRootTargetTakesOnlyKindFolders();

private:
    void configure(const QString& url, const QString& target);
    // Waits for the page, then clicks the link (relative links resolve against the page).
    std::function<int(QDialog*)> clickLink(const QString& link);
    QString sharedKindFolder() const;

    QTemporaryDir myServerData;
    KpDemoServerProcess myServer;
    std::unique_ptr<KpEditorHost> myEnv;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
    QByteArray myAutumnHash;
};

void tst_KpDownloadResource::initTestCase()
{
    const QString folder = myServerData.path() + "/resources/backgrounds";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(KpTestZip::write(folder + "/Autumn.zip", autumnPackage()));
    QFile archive(folder + "/Autumn.zip");
    QVERIFY(archive.open(QIODevice::ReadOnly));
    myAutumnHash = QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Sha256).toHex();
    QVERIFY(myServer.start(myServerData.path()));
    KpPLUGIN::KpHTTPDownload::setInactivityTimeout(500);
}

void tst_KpDownloadResource::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.unzipper = unpack;
    myDialogs = KpScriptedDialogs::install();
    boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myServer.setScenario(QString());
    configure(QString("http://127.0.0.1:%1/resources/backgrounds").arg(myServer.port), "");
}

void tst_KpDownloadResource::cleanup()
{
    KpScriptedDialogs::uninstall();
    myDialogs.reset();
    myEnv.reset();
}

void tst_KpDownloadResource::configure(const QString& url, const QString& target)
{
    const QString path = myEnv->tree.resources("config/default.xml");
    QString xml = QString::fromUtf8(KpEditorTestSupport::readFile(path));
    const int from = xml.indexOf("<downloads>");
    const int to = xml.indexOf("</downloads>");
    if (from >= 0)
        xml.remove(from, to + 12 - from);
    xml.replace("</applicationConfig>",
                QString("<downloads><backgrounds url=\"%1\" target=\"%2\"/></downloads>\n"
                        "</applicationConfig>")
                    .arg(url.toHtmlEscaped(), target));
    QVERIFY(KpEditorTestSupport::writeFile(path, xml.toUtf8()));
    KpPluginConfig::reset();
}

std::function<int(QDialog*)> tst_KpDownloadResource::clickLink(const QString& link)
{
    return [link](QDialog* dialog) {
        auto* download = qobject_cast<KpDownloadResourceDialog*>(dialog);
        if (!download || !QTest::qWaitFor([download] { return download->pageLoadFinished(); }))
            return int(QDialog::Rejected);
        auto* pane = qobject_cast<KpTextBrowserPane*>(download->webView());
        if (!pane || !pane->plainText().contains(".zip"))
            return int(QDialog::Rejected);
        pane->clickLink(QUrl(link));
        return dialog->result();
    };
}

QString tst_KpDownloadResource::sharedKindFolder() const
{
    return myEnv->tree.root() + "/Plugins/shared/Resources/backgrounds";
}

void tst_KpDownloadResource::installsThePackageAndOpensItsCategory()
{
    RecordingPanel panel;
    myDialogs->dialogs << clickLink("/resources/backgrounds/Autumn.zip#sha256=" + myAutumnHash);
    const QString installed = KpDownloadResource::downloadResources("backgrounds", &panel);
    QCOMPARE(installed, sharedKindFolder());
    QCOMPARE(filesBelow(sharedKindFolder()),
             (QStringList{"Autumn/info_en.xml", "Autumn/leaf/original.jpg",
                          "Autumn/leaf/thumb.jpg"}));
    QCOMPARE(panel.calls, (QStringList{"refresh", "open Golden Autumn"}));
    QVERIFY(boxTexts().isEmpty());
    const QString downloads = myEnv->tree.root() + "/downloads";
    QCOMPARE(filesBelow(downloads), QStringList{"resource.zip"});
}

void tst_KpDownloadResource::throughTheBrowserPanel()
{
    configure(QString("http://127.0.0.1:%1/resources/backgrounds").arg(myServer.port), "download");
    QVERIFY(QDir().mkpath(myEnv->tree.resources("backgrounds")));
    KpBrowserResource panel(KpTemplateModel::backgrounds);
    QComboBox box;
    panel.myCategoryBox = &box;
    panel.updateDir();
    myDialogs->dialogs << clickLink("/resources/backgrounds/Autumn.zip#sha256=" + myAutumnHash);
    panel.downloadResources();
    QVERIFY(QFileInfo::exists(myEnv->tree.root()
                              + "/Plugins/download/Resources/backgrounds/Autumn/leaf/original.jpg"));
    QCOMPARE(box.currentText(), QString("Golden Autumn"));
    QCOMPARE(panel.model()->rowCount(), 1);
}

void tst_KpDownloadResource::failedDownloads_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("scenario");

    const QString autumn = "/resources/backgrounds/Autumn.zip#sha256=";
    QTest::newRow("wrong SHA-256") << autumn + QString(64, 'a') << QString();
    QTest::newRow("missing archive") << "/resources/backgrounds/Winter.zip" << QString();
    QTest::newRow("other host") << QString("http://localhost:%1/resources/backgrounds/Autumn.zip")
                                       .arg(myServer.port)
                                << QString();
    QTest::newRow("stalled transfer")
        << "/resources/backgrounds/Autumn.zip"
        << "GET /resources/backgrounds/Autumn.zip|stall|3||1";
}

void tst_KpDownloadResource::failedDownloads()
{
    QFETCH(QString, link);
    QFETCH(QString, scenario);
    QVERIFY(myServer.setScenario(scenario));
    RecordingPanel panel;
    myDialogs->dialogs << clickLink(link);
    QCOMPARE(KpDownloadResource::downloadResources("backgrounds", &panel), QString());
    QCOMPARE(boxTexts(),
             QStringList{"Download failed|Download failed or installation not possible"});
    // The page is offered again (here cancelled).
    QCOMPARE(myDialogs->asked.size(), 2);
    QVERIFY(panel.calls.isEmpty());
    QVERIFY(filesBelow(sharedKindFolder()).isEmpty());
    QVERIFY(filesBelow(myEnv->tree.root() + "/downloads").filter(".part").isEmpty());
}

void tst_KpDownloadResource::pageThatFailsToLoad()
{
    configure(QString("http://127.0.0.1:%1/nothing").arg(KpDemoServerProcess::freePort()), "");
    bool sawBox = false;
    myDialogs->dialogs << [&sawBox](QDialog* dialog) {
        auto* download = qobject_cast<KpDownloadResourceDialog*>(dialog);
        sawBox = QTest::qWaitFor([download] { return download->pageLoadFinished(); });
        return int(QDialog::Rejected);
    };
    QCOMPARE(KpDownloadResource::downloadResources("backgrounds", nullptr), QString());
    QVERIFY(sawBox);
    QCOMPARE(boxTexts(), QStringList{"Access to web page failed.|Please check network and proxy "
                                     "settings."});
}

void tst_KpDownloadResource::kindWithoutDownloadEntry()
{
    QCOMPARE(KpDownloadResource::downloadResources("frames", nullptr), QString());
    QVERIFY(myDialogs->asked.isEmpty());
}

void tst_KpDownloadResource::refusedPackages_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("installed");

    const Entry ok{"Pack/a/original.jpg", "jpeg"};
    QTest::newRow("plain") << QList<Entry>{ok} << true;
    QTest::newRow("climbing") << QList<Entry>{ok, {"../x", "x"}} << false;
    QTest::newRow("climbing inside") << QList<Entry>{ok, {"Pack/../../x", "x"}} << false;
    QTest::newRow("absolute") << QList<Entry>{ok, {"/tmp/x", "x"}} << false;
    QTest::newRow("drive") << QList<Entry>{ok, {"C:/x", "x"}} << false;
    QTest::newRow("link") << QList<Entry>{ok, {"Pack/l", "/etc/passwd", 0120777}} << false;
    QTest::newRow("library") << QList<Entry>{ok, {"Pack/x.so", "lib"}} << false;
    QTest::newRow("versioned library") << QList<Entry>{ok, {"Pack/libx.so.1", "lib"}} << false;
    QTest::newRow("program bit") << QList<Entry>{ok, {"Pack/run", "data", 0100755}} << false;
    QTest::newRow("program inside") << QList<Entry>{ok, {"Pack/a.jpg", "\x7f" "ELF..."}} << false;
    QTest::newRow("script inside") << QList<Entry>{ok, {"Pack/b.jpg", "#!/bin/sh"}} << false;
}

void tst_KpDownloadResource::refusedPackages()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, installed);
    const QString archive = myEnv->tree.root() + "/pack.zip";
    QVERIFY(KpTestZip::write(archive, entries));
    const QString target = KpDownloadRoots::targetFolder("backgrounds", "shared", true);
    QVERIFY(!target.isEmpty());
    QCOMPARE(KpDownloadResource::install(archive, target, QStringList()), installed);
    QCOMPARE(filesBelow(target), installed ? QStringList{"Pack/a/original.jpg"} : QStringList());
    QVERIFY(!QFileInfo::exists(myEnv->tree.root() + "/x"));
    // The scratch folder is gone again.
    QCOMPARE(QDir(myEnv->tree.root()).entryList({"unpack-*"}, QDir::Dirs), QStringList());
}

// The check reads an archive's names as the host's unpacking reads them: a name without the
// UTF-8 flag is UTF-8 when it is valid UTF-8, else code page 437 ("M\x81ll" is "Müll"), so a
// package whose folder is allowed by that name is unpacked by the host library and installed
// under it, and one that is refused is not unpacked at all.
void tst_KpDownloadResource::namesReadAsTheUnpackReadsThem_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<bool>("installed");
    QTest::newRow("code page 437") << QList<Entry>{{"M\x81ll/a/original.jpg", "jpeg", 0100644, false}} << true;
    QTest::newRow("UTF-8 without flag") << QList<Entry>{{"M\xc3\xbcll/a/original.jpg", "jpeg", 0100644, false}} << true;
    QTest::newRow("UTF-8 with flag") << QList<Entry>{{"M\xc3\xbcll/a/original.jpg", "jpeg", 0100644, true}} << true;
    QTest::newRow("code page 437, other folder") << QList<Entry>{{"M\x81lle/a/original.jpg", "jpeg", 0100644, false}}
                                                 << false;
    QTest::newRow("control character") << QList<Entry>{{"M\x81ll/a\x01/original.jpg", "jpeg", 0100644, false}}
                                       << false;
}

void tst_KpDownloadResource::namesReadAsTheUnpackReadsThem()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(bool, installed);
    QString dataRoot;
    KpLumoraInterface* library = hostLibrary(dataRoot);
    QVERIFY(library);
    QStringList unpacked;
    myEnv->host.unzipper = [library, &unpacked](const QString& zip, const QString& folder) {
        const bool ok = library->unzip(zip, folder);
        if (ok)
            unpacked = filesBelow(folder);
        return ok;
    };
    // The host unpacks only below its data folder; the scratch folder lies beside the archive.
    const QString archive = dataRoot + "/pack.zip";
    QVERIFY(KpTestZip::write(archive, entries));
    const QString target = KpDownloadRoots::targetFolder("backgrounds", "shared", true);
    QVERIFY(!target.isEmpty());
    const QStringList allowed{QString::fromUtf8("M\xc3\xbcll")};
    const QStringList expected =
        installed ? QStringList{QString::fromUtf8("M\xc3\xbcll/a/original.jpg")} : QStringList();
    QCOMPARE(KpDownloadResource::refusalOfArchive(archive, allowed).isEmpty(), installed);
    QCOMPARE(KpDownloadResource::install(archive, target, allowed), installed);
    QCOMPARE(unpacked, expected);
    QCOMPARE(filesBelow(target), expected);
    QVERIFY(QFile::remove(archive));
}

void tst_KpDownloadResource::dataRootTargetTakesOnlyKindFolders()
{
    const QString root = KpDownloadRoots::targetFolder("backgrounds", "mainworkingpath", true);
    QCOMPARE(QFileInfo(root).canonicalFilePath(), QFileInfo(myEnv->tree.root()).canonicalFilePath());
    const QStringList allowed = KpDownloadRoots::allowedPackageFolders("mainworkingpath");
    const QString archive = myEnv->tree.root() + "/pack.zip";
    QVERIFY(KpTestZip::write(archive, {{"Plugins/", {}, 040755},
                               {"Plugins/download/Resources/masks/M/m/original.png", "png"}}));
    QVERIFY(KpDownloadResource::install(archive, root, allowed));
    QVERIFY(QFileInfo::exists(root + "/Plugins/download/Resources/masks/M/m/original.png"));
    QFile::remove(archive);
    QVERIFY(KpTestZip::write(archive, {{"Plugins/Kpfun/Resources/config/default.xml", "<x/>"}}));
    const QByteArray config = KpEditorTestSupport::readFile(myEnv->tree.resources("config/default.xml"));
    QVERIFY(!KpDownloadResource::install(archive, root, allowed));
    QCOMPARE(KpEditorTestSupport::readFile(myEnv->tree.resources("config/default.xml")), config);
}

QTEST_MAIN(tst_KpDownloadResource)
#include "tst_KpDownloadResource.moc"
