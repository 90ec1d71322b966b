#include "KpPlugin.h"
#include "KpMessageText.h"

#include "KpConfig.h"
#include "KpDownloadCheck.h"
#include "KpInstallLayout.h"
#include "KpLumoraFacade.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpNetworkingFactory.h"
#include "KpOnDemandLibraries.h"
#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"
#include "KpPluginLoader.h"
#include "KpProductPluginInterface.h"
#include "KpTR.h"
#include "KpZIP.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QMap>
#include <QtCore/QPluginLoader>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <memory>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpPlugin", english),
                           QCoreApplication::translate("KpPlugin", german));
}

const char* const installedListName = ".kpinstalled";

// A loaded plug-in: its loader (kept alive, so the library stays), its interface and the
// host facade made for it.
struct Loaded
{
    QPluginLoader* loader = nullptr;
    KpProductPluginInterface* plugin = nullptr;
    KpLumoraFacade* facade = nullptr;
    int version = 0; // of the folder it was loaded from
};

struct State
{
    KpProductPluginInterface* lastPlugin = nullptr;
    QString pluginsSource;
    QString pluginsDest;
    QMap<QString, Loaded> loaded;
    int lastInstallationFiles = 0;
    KpPlugin::ArchiveFetcher fetcher;
    bool quitHooked = false;
    // The loader and facade of the last successful loadFromPath, taken over by load.
    Loaded fresh;
};

State& state()
{
    static State s;
    return s;
}

QString canonicalOrClean(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isBelow(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = canonicalOrClean(folder);
    const QString own = canonicalOrClean(path);
    return own == base || own.startsWith(base + QLatin1Char('/'));
}

// The libraries of a folder, sorted by name, so that the choice does not depend on the file
// system's listing order.
QStringList librariesOf(const QDir& folder)
{
    QStringList libraries;
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (QLibrary::isLibrary(file))
            libraries << file;
    }
    return libraries;
}

// The order-server download of the plug-in archive; on failure the networking object's error
// box is shown.
bool fetchFromOrderServer(const QString& name, int version, const QString& targetFile,
                          QProgressDialog* progress)
{
    KpNetworkingFactory factory;
    std::unique_ptr<KpNetworking> networking(factory.createNetworking());
    if (progress) {
        QObject::connect(networking.get(), &KpNetworking::imageSize, progress,
                         &QProgressDialog::setMaximum);
        QObject::connect(networking.get(), &KpNetworking::imageProgress, progress,
                         &QProgressDialog::setValue);
    }
    if (networking->downloadPlugin(name, version, targetFile))
        return true;
    if (progress)
        progress->hide();
    std::unique_ptr<KpPLUGIN::KpMessageBox> box(networking->getErrorMessageBox(nullptr));
    if (box)
        box->exec();
    networking->clearError();
    return false;
}

} // namespace

void KpPlugin::showInstallationError(const QString& folder)
{
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, tr2("Error during installation.", "@Installationsfehler."),
        tr2("<qt>Installation failed. Either there is not enough space left on your disc or the "
            "permissions of the directory %1 do not allow writing.</qt>",
            "@<qt>Die Installation des Plugins ist fehlgeschlagen. Entweder ist auf der "
            "Festplatte nicht genuegend Platz oder die Zugriffsrechte im Verzeichnis %1 "
            "erlauben kein Schreiben.</qt>")
            .arg(KpPLUGIN::KpMessageText::escaped(folder)),
        QMessageBox::Ok, QMessageBox::Ok);
}

void KpPlugin::showUnpackingError(const QString& folder)
{
    const QString refusal = KpZIP::lastSizeRefusal();
    if (refusal.isEmpty()) {
        showInstallationError(folder);
        return;
    }
    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning,
                                   tr2("Error during installation.", "@Installationsfehler."),
                                   KpPLUGIN::KpMessageText::plain(refusal),
                                   QMessageBox::Ok, QMessageBox::Ok);
}

namespace {

void removeFolder(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    KpPlatformIndependent::removeDir(path);
}

// Moves the unpacked folder to the installed place: the old one goes aside first and comes
// back when the new one cannot be moved in, so a failure never leaves no plug-in at all.
bool replaceFolder(const QString& unpacked, const QString& installed)
{
    const QFileInfo target(installed);
    const QString backup = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".previous");
    removeFolder(backup);
    const bool hadOld = target.exists();
    QDir parent(target.absolutePath());
    if (!parent.exists() && !QDir().mkpath(parent.absolutePath()))
        return false;
    if (hadOld && !parent.rename(target.fileName(), QFileInfo(backup).fileName())) {
        qWarning().noquote() << "KpPlugin::download --- WARNING: cannot move aside" << installed;
        return false;
    }
    if (!QDir().rename(unpacked, installed)) {
        qWarning().noquote() << "KpPlugin::download --- WARNING: cannot move" << unpacked
                             << "to" << installed;
        if (hadOld && !parent.rename(QFileInfo(backup).fileName(), target.fileName()))
            qWarning().noquote() << "KpPlugin::download --- WARNING: cannot restore" << installed;
        return false;
    }
    if (hadOld)
        removeFolder(backup);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// versions

QString KpPlugin::version(const QDir& folder)
{
    QFile file(folder.absoluteFilePath(QStringLiteral("version.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("0");
    QTextStream in(&file);
    const QString line = in.readLine();
    return line.isNull() ? QStringLiteral("0") : line;
}

int KpPlugin::versionInt(const QDir& folder)
{
    return version(folder).split(QLatin1Char(' ')).value(0).toInt();
}

QString KpPlugin::versionFormatted(const QDir& folder)
{
    const int v = versionInt(folder);
    if (v == 0)
        return QStringLiteral("?");
    return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
}

QStringList KpPlugin::nameList()
{
    const QString source = state().pluginsSource.isEmpty() ? KpInstallLayout::pluginsDir()
                                                           : state().pluginsSource;
    QDir folder(source);
    QStringList names;
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry == QLatin1String("main") || entry == QLatin1String("imageformats"))
            continue;
        names << QStringLiteral("%1 %2").arg(entry,
                                            versionFormatted(QDir(folder.absoluteFilePath(entry))));
    }
    return names;
}

// ---------------------------------------------------------------------------------------------
// state

KpProductPluginInterface* KpPlugin::activePlugin() { return state().lastPlugin; }
QStringList KpPlugin::loadedPlugins() { return state().loaded.keys(); }
QString KpPlugin::pluginsSource() { return state().pluginsSource; }
QString KpPlugin::pluginsDest() { return state().pluginsDest; }
int KpPlugin::lastInstallationFileCount() { return state().lastInstallationFiles; }

void KpPlugin::setArchiveFetcher(ArchiveFetcher fetcher)
{
    state().fetcher = std::move(fetcher);
}

QProgressDialog* KpPlugin::createProgressDialog(const QString& label, int maximum)
{
    if (myFactory)
        return myFactory->createProgressDialog(label, maximum, QApplication::activeWindow(),
                                               false);
    auto* dialog = new QProgressDialog(label, QString(), 0, maximum, QApplication::activeWindow());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setValue(0);
    return dialog;
}

// ---------------------------------------------------------------------------------------------
// installed-library list

bool KpPlugin::writeInstalledList(const QString& folder)
{
    QDir dir(folder);
    QStringList lines;
    for (const QString& library : librariesOf(dir)) {
        const QByteArray hash = KpPLUGIN::KpDownloadCheck::sha256OfFile(dir.absoluteFilePath(library));
        if (hash.isEmpty())
            return false;
        lines << QString::fromLatin1(hash) + QStringLiteral("  ") + library;
    }
    QFile file(dir.absoluteFilePath(QLatin1String(installedListName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    return file.write(text) == text.size() && file.flush();
}

bool KpPlugin::isListedLibrary(const QString& folder, const QString& fileName)
{
    QDir dir(folder);
    QFile file(dir.absoluteFilePath(QLatin1String(installedListName)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QByteArray listed;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const int gap = line.indexOf("  ");
        if (gap > 0 && QString::fromUtf8(line.mid(gap + 2)) == fileName) {
            listed = line.left(gap).toLower();
            break;
        }
    }
    return !listed.isEmpty() && listed == KpPLUGIN::KpDownloadCheck::sha256OfFile(dir.absoluteFilePath(fileName));
}

// ---------------------------------------------------------------------------------------------
// installing

void KpPlugin::startup(const QString& source, const QString& dest)
{
    State& s = state();
    s.pluginsSource = source;
    s.pluginsDest = dest;
    s.lastInstallationFiles = 0;
    const QStringList names = KpPluginLoader::instance()->plugins();
    if (names.isEmpty())
        return;
    if (source.isEmpty() || dest.isEmpty()) {
        qWarning().noquote() << QStringLiteral("KpPlugin::startup --- WARNING: the plug-in "
                                               "folders are not set; nothing is installed (%1).")
                                    .arg(names.join(QStringLiteral(", ")));
        return;
    }
    if (!QDir().mkpath(dest)) {
        qWarning().noquote() << "KpPlugin::startup --- WARNING: cannot create" << dest;
        return;
    }

    QMap<QString, PluginInfo> pending;
    std::unique_ptr<QProgressDialog> progress;
    for (const QString& name : names) {
        if (!KpConfig::isSafePluginName(name)) {
            qWarning().noquote() << "KpPlugin::startup --- WARNING: refused plug-in name" << name;
            continue;
        }
        // A plug-in in use keeps its installed copy until the next run.
        if (s.loaded.contains(name))
            continue;
        const QDir from(source + QLatin1Char('/') + name);
        const QDir to(dest + QLatin1Char('/') + name);
        if (!from.exists())
            continue;
        if (to.exists()) {
            const bool renew = to.exists(QStringLiteral("_lastchange")) ||
                               versionInt(to) < versionInt(from);
            if (!renew)
                continue;
            removeFolder(to.absolutePath());
            if (to.exists()) {
                qWarning().noquote() << "KpPlugin::startup --- WARNING: cannot renew"
                                     << to.absolutePath();
                continue;
            }
        }
        if (!progress) {
            progress.reset(createProgressDialog(tr2("Starting editor for the first time ...",
                                                    "@Editor zum ersten Mal starten ..."),
                                                100));
            progress->setRange(0, 100);
        }
        if (!QDir().mkpath(to.absolutePath())) {
            qWarning().noquote() << "KpPlugin::startup --- WARNING: cannot create"
                                 << to.absolutePath();
            continue;
        }
        QFile::copy(from.absoluteFilePath(QStringLiteral("version.txt")),
                    to.absoluteFilePath(QStringLiteral("version.txt")));
        to.mkdir(QStringLiteral("Resources"));
        PluginInfo info;
        info.source = QDir(from.absoluteFilePath(QStringLiteral("Resources")));
        info.dest = QDir(to.absoluteFilePath(QStringLiteral("Resources")));
        if (info.source.exists())
            KpPlatformIndependent::copyDirRecursive(info.source, info.dest, nullptr, &info.count);
        pending.insert(name, info);
    }
    if (!progress)
        return;
    int total = 0;
    for (const PluginInfo& info : std::as_const(pending))
        total += info.count;
    s.lastInstallationFiles = total;
    progress->setRange(0, total);
    for (const PluginInfo& info : std::as_const(pending)) {
        if (info.source.exists())
            KpPlatformIndependent::copyDirRecursive(info.source, info.dest, progress.get(),
                                                    nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// loading

KpProductPluginInterface* KpPlugin::load(const QString& name, int minVersion)
{
    State& s = state();
    if (!KpConfig::isSafePluginName(name)) {
        qWarning().noquote() << QStringLiteral("KpPlugin::load: unable to load plugin %1").arg(name);
        return nullptr;
    }
    if (s.loaded.contains(name)) {
        // One instance per plug-in, but a product that needs a newer version than the loaded
        // one does not get the old one: the caller offers the download.
        const Loaded& loaded = s.loaded[name];
        if (loaded.version < minVersion) {
            qWarning().noquote() << QStringLiteral("KpPlugin::load: plugin is too old (required %1, "
                                                   "installed %2)")
                                        .arg(minVersion)
                                        .arg(loaded.version);
            return nullptr;
        }
        s.lastPlugin = loaded.plugin;
        return s.lastPlugin;
    }
    KpPluginLoader::instance()->setMustLoad(name);
    startup(s.pluginsSource, s.pluginsDest);

    KpProductPluginInterface* plugin = nullptr;
    if (!s.pluginsDest.isEmpty())
        plugin = loadFromPath(s.pluginsDest + QLatin1Char('/') + name, name, minVersion);
    if (!plugin && !s.pluginsSource.isEmpty())
        plugin = loadFromPath(s.pluginsSource + QLatin1Char('/') + name, name, minVersion);
    if (!plugin) {
        qWarning().noquote() << QStringLiteral("KpPlugin::load: unable to load plugin %1").arg(name);
        return nullptr;
    }
    s.loaded.insert(name, s.fresh);
    s.fresh = Loaded();
    s.lastPlugin = plugin;
    if (!s.quitHooked && QCoreApplication::instance()) {
        s.quitHooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { KpPlugin::unloadAll(); });
    }
    return plugin;
}

KpProductPluginInterface* KpPlugin::loadFromPath(QString folder, QString name, int minVersion)
{
    State& s = state();
    const QDir dir(folder);
    if (!dir.exists())
        return nullptr;
    const int installed = versionInt(dir);
    if (installed < minVersion) {
        qWarning().noquote() << QStringLiteral("KpPlugin::load: plugin is too old (required %1, "
                                               "installed %2)")
                                    .arg(minVersion)
                                    .arg(installed);
        return nullptr;
    }
    // Libraries in the data root were put there by the download; only those it recorded are
    // trusted.
    const bool inDataRoot = isBelow(folder, s.pluginsDest) ||
                            (KpConfig::hasInstance() &&
                             isBelow(folder, KpConfig::instance()->rootDirectory()));
    for (const QString& file : librariesOf(dir)) {
        if (inDataRoot && !isListedLibrary(dir.absolutePath(), file)) {
            qWarning().noquote() << QStringLiteral("KpPlugin::load: %1 was not installed by the "
                                                   "program or has been changed; not loaded")
                                        .arg(dir.absoluteFilePath(file));
            continue;
        }
        auto* loader = new QPluginLoader(dir.absoluteFilePath(file));
        QObject* root = loader->instance();
        // Settings that wait for a library the plug-in brought along (the proxy of Qt Network).
        KpOnDemandLibraries::noticeLoaded();
        if (!root) {
            qWarning().noquote() << QStringLiteral("KpPlugin::load: QPluginLoader unable to load %1")
                                        .arg(file);
            delete loader;
            continue;
        }
        auto* plugin = qobject_cast<KpProductPluginInterface*>(root);
        if (!plugin) {
            delete loader;
            continue;
        }
        auto* facade = new KpLumoraFacade(name);
        plugin->setLumoraInterfaceReference(facade);
        s.fresh = Loaded{ loader, plugin, facade, installed };
        return plugin;
    }
    return nullptr;
}

bool KpPlugin::loadedOlderThan(const QString& name, int minVersion)
{
    const State& s = state();
    const auto it = s.loaded.constFind(name);
    return it != s.loaded.constEnd() && it.value().version < minVersion;
}

void KpPlugin::unload()
{
    State& s = state();
    KpProductPluginInterface* plugin = s.lastPlugin;
    if (!plugin)
        return;
    s.lastPlugin = nullptr;
    Loaded entry;
    for (auto it = s.loaded.begin(); it != s.loaded.end(); ++it) {
        if (it.value().plugin == plugin) {
            entry = it.value();
            s.loaded.erase(it);
            break;
        }
    }
    plugin->destroy();
    delete plugin;
    delete entry.facade;
    // The library stays loaded: code of it may still be referenced (posted events, styles).
    delete entry.loader;
}

void KpPlugin::unloadAll()
{
    State& s = state();
    unload();
    while (!s.loaded.isEmpty()) {
        s.lastPlugin = s.loaded.first().plugin;
        unload();
    }
}

bool KpPlugin::endEdit(bool cancel)
{
    KpProductPluginInterface* plugin = state().lastPlugin;
    return plugin ? plugin->endEdit(cancel) : true;
}

// ---------------------------------------------------------------------------------------------
// downloading

bool KpPlugin::download(const QString& name, int version)
{
    State& s = state();
    if (!KpConfig::isSafePluginName(name)) {
        qWarning().noquote() << "KpPlugin::download --- WARNING: refused plug-in name" << name;
        return false;
    }
    if (s.pluginsDest.isEmpty()) {
        qWarning().noquote() << QStringLiteral("KpPlugin::download --- WARNING: the data root's "
                                               "plug-in folder is not set; '%1' is not "
                                               "downloaded.")
                                    .arg(name);
        return false;
    }
    // A plug-in in use (an older version loaded in this run) is replaced all the same: its
    // library stays mapped while the program runs, and the new version is the one loaded at
    // the next start.
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(QString(), 0));
    progress->setWindowTitle(tr2("Communicating with server", "@Kommunikation mit dem Server"));
    progress->setLabelText(tr2("Download plugin ...", "@Plugin herunterladen ..."));
    progress->setMinimum(0);
    QCoreApplication::processEvents();

    const QString downloads = KpConfig::instance()->downloadsDirectory();
    removeFolder(downloads);
    QDir().mkpath(downloads);
    const QString archive = downloads + QStringLiteral("/plugin.zip");
    const ArchiveFetcher fetch = s.fetcher ? s.fetcher : ArchiveFetcher(fetchFromOrderServer);
    if (!fetch(name, version, archive, progress.get()) || !QFileInfo(archive).isFile()) {
        progress.reset();
        return false;
    }

    bool result = false;
    const QString unpacked = downloads + QLatin1Char('/') + name;
    if (KpZIP::unzip(archive, downloads, false) && QFileInfo(unpacked).isDir() &&
        !QFileInfo(unpacked).isSymLink()) {
        progress->setRange(0, 0);
        progress->setLabelText(tr2("Installing plugin ...", "@Plugin installieren ..."));
        QCoreApplication::processEvents();
        result = writeInstalledList(unpacked) &&
                 replaceFolder(unpacked, s.pluginsDest + QLatin1Char('/') + name);
    } else {
        qWarning().noquote() << QStringLiteral("KpPlugin::download --- WARNING: the archive of "
                                               "'%1' holds no folder of that name.")
                                    .arg(name);
    }
    QFile::remove(archive);
    progress.reset();
    if (!result)
        showUnpackingError(QDir(downloads).absolutePath());
    return result;
}
