#ifndef KPPLUGIN_H
#define KPPLUGIN_H

// The plug-in manager: installs product-editor plug-ins into the data root, loads them (each
// with a host facade of its own), unloads the active one and downloads missing ones from the
// order server. All operations are class operations on process-wide state, GUI thread only.
//
// A plug-in is a folder named after it, with "version.txt", "Resources" and its library. The
// program's plug-in folder holds the shipped plug-ins; "Plugins" of the data root holds the
// installed copies ("version.txt" and "Resources" only) and the downloaded plug-ins. A library
// in the data root is loaded only when the folder's ".kpinstalled" lists it with its SHA-256
// (written by the download after the archive passed its checks).

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QProgressDialog;
class KpProductPluginInterface;

class KpPlugin
{
public:
    // One pending resource copy of an installation run.
    struct PluginInfo
    {
        QDir source;
        QDir dest;
        int count = 0;
    };

    // Records the program's plug-in folder and the data root's plug-in folder and installs
    // every plug-in of the must-load set. Refuses (warning) when either folder is unset.
    static void startup(const QString& source, const QString& dest);
    // Installs and loads the named plug-in (data root first, then the program's folder) and
    // makes it the active one; null when it cannot be loaded. A plug-in that is loaded
    // already is answered as it is, unless its version is below minVersion (then null).
    static KpProductPluginInterface* load(const QString& name, int minVersion);
    // Loads the plug-in from one folder; null when it is too old or no library answers.
    static KpProductPluginInterface* loadFromPath(QString folder, QString name, int minVersion);
    // Ends the active plug-in: destroy, delete its root object and its facade.
    static void unload();
    // True when the plug-in of that name is loaded in a version below minVersion: a newer copy
    // installed now (a download) is used only after the program was started again, since the
    // loaded library stays in memory.
    static bool loadedOlderThan(const QString& name, int minVersion);
    // Ends every loaded plug-in (at quit).
    static void unloadAll();
    // Asks the active plug-in to end editing; true when it agrees or none is active.
    static bool endEdit(bool cancel);
    // Downloads the plug-in archive from the order server and installs it in the data root.
    static bool download(const QString& name, int version);

    // The first line of the folder's "version.txt", or "0".
    static QString version(const QDir& folder);
    // The version number: the text before the first blank of that line (0 when none).
    static int versionInt(const QDir& folder);
    // "4.9.6" for 40906, "?" for 0.
    static QString versionFormatted(const QDir& folder);
    // "<name> <version>" per plug-in of the program's plug-in folder, sorted by name.
    static QStringList nameList();

    // The active plug-in, or null.
    static KpProductPluginInterface* activePlugin();
    // The names of the loaded plug-ins, sorted.
    static QStringList loadedPlugins();
    static QString pluginsSource();
    static QString pluginsDest();
    // The number of files the last installation run was to copy (its progress range).
    static int lastInstallationFileCount();

    // A progress dialog of the UI factory (a plain application-modal one when there is no
    // factory), with the active window as parent, not cancelable; owned by the caller.
    static QProgressDialog* createProgressDialog(const QString& label, int maximum);

    // The box "Error during installation." naming the folder that could not be written.
    static void showInstallationError(const QString& folder);
    // After an archive of the folder could not be installed: the size bound the archive went
    // past when it was refused for its size (KpZIP::lastSizeRefusal), else
    // showInstallationError.
    static void showUnpackingError(const QString& folder);

    // Writes ".kpinstalled" of the folder: one line "<sha256 hex>  <file>" per library.
    static bool writeInstalledList(const QString& folder);
    // Whether the library is listed in its folder's ".kpinstalled" with its current SHA-256.
    static bool isListedLibrary(const QString& folder, const QString& fileName);

    // How the archive of a plug-in is fetched into the file: true when it is complete and has
    // passed the server's size and checksum checks; on failure the fetcher has told the user.
    using ArchiveFetcher = std::function<bool(const QString& name, int version,
                                              const QString& targetFile,
                                              QProgressDialog* progress)>;
    // Replaces the fetcher (tests); an empty one restores the order-server download.
    static void setArchiveFetcher(ArchiveFetcher fetcher);

private:
    KpPlugin() = delete;
};

#endif // KPPLUGIN_H
