#ifndef KPDATAROOT_H
#define KPDATAROOT_H

#include <QString>
#include <QStringList>

// File-system helpers of the data root and the settings files: where the root lies, the
// marker that identifies a folder as the program's data root, the guarded removal of the
// program's own folders, the merge of the demonstration pictures and the owner-only
// permissions of the settings files.
class KpDataRoot
{
public:
    // ---- settings files ------------------------------------------------------------------
    // The INI file QSettings uses on this platform for (organisation, application).
    static QString settingsFilePath(const QString& organisation, const QString& application);
    // Creates the file (and its folder) when missing and makes it readable and writable by
    // the owner only.  False when that failed.
    static bool prepareSecretFile(const QString& path);
    // Makes an existing file owner-only (read and write).
    static bool protectFile(const QString& path);

    // ---- the root --------------------------------------------------------------------------
    // The default data root with a trailing "/": the user's Pictures folder + "/" + program
    // name when that Pictures folder exists, else the home folder + "/" + program name.
    static QString defaultRoot(const QString& programName);
    // The root to use for a stored text (with a trailing "/").  The home folder itself and "/"
    // are never accepted.  A missing folder is created (its last level); when that fails the
    // default root is taken (created with its parents); when that fails too, error is set.
    // claimable tells whether the folder may be marked as the program's own (it was created
    // now, is empty, or already carries the marker).
    static QString settleRoot(const QString& stored, const QString& defaultRoot, bool* claimable,
                              QString* error);
    // The home folder itself, "/" and every folder above the home folder are never a data
    // root: a reset would remove the user's own folders with the program's.
    static bool isForbiddenRoot(const QString& path);
    static QString markerName();
    static bool markRoot(const QString& root);
    static bool isMarkedRoot(const QString& root);
    // Removes the marker and the folder itself when it is empty then.
    static void releaseRoot(const QString& root);
    // The folders directly below a root that is not the program's own (it held files before)
    // which the program created there itself: a reset removes only these.
    static QString ownFoldersFileName();
    static void noteOwnFolder(const QString& root, const QString& name);
    static QStringList ownFolders(const QString& root);
    static void forgetOwnFolders(const QString& root);
    // Removes root/name with all its contents; refuses anything that does not lie directly
    // below the root.  True when nothing of that name is left.
    static bool removeBelow(const QString& root, const QString& name);

    // ---- copies ------------------------------------------------------------------------------
    // Copies the tree below src into dst, merging folders.  Existing files are replaced only
    // when overwrite is true; modification times are kept.  False when anything failed.
    static bool copyTreeMerge(const QString& src, const QString& dst, bool overwrite);
    // Merges the demonstration pictures into the root once (a marker file remembers it);
    // never replaces a file of the root.
    static bool mergeDemoPictures(const QString& source, const QString& root);
    static QString demoPicturesMarkerName();
};

#endif // KPDATAROOT_H
