#ifndef KPPLATFORMINDEPENDENT_H
#define KPPLATFORMINDEPENDENT_H

#include <functional>

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QPixmap;
class QProgressDialog;

// Static helpers that touch the file system and the operating system: the lookup of
// installed resources, copies of resource folders into the data root respecting their
// change dates, removal of program-owned folders, the crash marker of the start-up with the
// reset dialog, the free space of a volume and the operating-system id and name.
class KpPlatformIndependent
{
public:
    // --- resources --------------------------------------------------------------------------
    // The installed resource: below the resource folder, then below the chosen country's
    // folder, else below "shared" (whether it exists there or not). An empty path gives the
    // resource folder itself.
    static QString addResourcePath(const QString& path);
    // Resource lookup of "config/" + name.
    static QString addConfigPath(const QString& name);
    static bool resourcesExist();
    // The resource folder ("<program folder>/../Resources/"), computed on first use.
    static QString resourceFolder();
    // Forgets the computed resource folder (tests that move the installation).
    static void resetResourceFolder();

    // --- data root ----------------------------------------------------------------------------
    // Write test: "testfile" in the data root's configuration folder (left in place).
    static bool canWriteToResources();
    // Write test of any folder: a file can be made in it (removed again at once).
    static bool canWriteInto(const QString& folder);
    // The crash marker "startupfile" in the data root's configuration folder.
    static QString startupfile();
    static void checkForStartupCrash();
    static void removeStartupCrash();
    // The reset dialog; true when the data was removed.  confirmed, when given, is asked once
    // the customer confirmed the reset and before anything is removed; false keeps everything.
    static bool cleanUpResources(bool afterCrash, const std::function<bool()>& confirmed = {});
    // Writes the text into the file beside the data root's configuration folder, without the
    // characters XML 1.0 does not allow (KpXMLBuilder::xmlText).
    static bool saveResource(const QString& name, const QString& text);

    // --- pictures ----------------------------------------------------------------------------
    // A new pixmap owned by the caller (plug-in resources first when a plug-in is named),
    // or null.
    static QPixmap* loadPixmap(const QString& name, QString pluginName = QString());
    static QPixmap* loadPixmapInternal(const QString& path);

    // --- copies -------------------------------------------------------------------------------
    // Copies the folder's files and subfolders into to (a file there already is kept), or with
    // count only counts the files. Each file is copied whole or not at all; false when a
    // folder or file could not be copied (a full disc), so that the caller does not take a
    // part for the whole.
    static bool copyDirRecursive(QDir from, QDir to, QProgressDialog* progress, int* count);
    // Copies one file unless the target is at least as new (change dates of the "_lastchange"
    // markers or of the files themselves). The target is replaced atomically: a failed copy
    // leaves the previous target untouched. noRoom, when given, tells whether a failed copy
    // found no room on the target's disc (full, or the user's share used up).
    static bool copyFile(QString from, QString to, bool force, bool* noRoom = nullptr);
    static bool copyFile(QDir fromDir, QString fromName, QDir toDir, QString toName, bool force);
    // Copies a configuration resource folder (country variant first); the "_lastchange"
    // marker is copied last and only when every file was copied. False when a copy failed.
    static bool copyResource(QString resource, QDir target, QString country);
    // Copies a folder tree below toParentPath unless the target's marker is as new; the
    // marker of each folder is copied last and only when the rest succeeded.
    static bool copyDir(QString fromPath, QString toParentPath, bool update = true);
    // The change date of a "_lastchange" text ("" when none) found in the first 50 bytes.
    static QString lastChangeDate(const QByteArray& head);

    // --- removal ------------------------------------------------------------------------------
    // Removes a file, or a folder with all its contents. Only paths inside a program-owned
    // folder (the data root or a registered root) are removed; symbolic links are removed
    // themselves, never followed.
    static void removeDir(const QString& path);
    // Declares a folder as owned by the program, so that removeDir may remove below it.
    static void addProgramOwnedRoot(const QString& path);
    static void removeProgramOwnedRoot(const QString& path);
    static QStringList programOwnedRoots();
    // Whether removeDir would act on the path.
    static bool mayRemove(const QString& path);

    // --- system ---------------------------------------------------------------------------
    // Total and free bytes (free: available to this user) of the volume holding the path.
    static bool getFreeTotalSpace(const QString& path, double& total, double& free);
    static void dosleep(unsigned int seconds);
    // "linux"; style sheets fall back to the "mac" files that lab configurations ship.
    static QString osID();
    static QString osName();

private:
    KpPlatformIndependent() = delete;
};

#endif // KPPLATFORMINDEPENDENT_H
