#ifndef KPDOWNLOADROOTS_H
#define KPDOWNLOADROOTS_H

// Where the editor's resources live and where downloaded resource packages go.
//
// The plug-in's own resources are "<data>/<plug-ins>/<plug-in>/Resources"; beside the plug-in
// folder lie "shared/Resources" and "download/Resources", which hold resources of every
// editor plug-in and the downloaded packages. Each holds one folder per resource kind.
//
//   QString shared = KpDownloadRoots::targetFolder("backgrounds", "shared", true);
//   if (KpDownloadRoots::liesIn(path, KpDownloadRoots::resourceRoots())) ...

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace fun_040904 {

class KpDownloadRoots
{
public:
    // The plug-in's resource folder (the host's resourceDir), without a trailing "/".
    static QString pluginResources();
    // The folder that holds the plug-in folders (two above the plug-in's resources).
    static QString pluginsFolder();
    // The plug-in's resources and "Resources" of "shared" and "download" beside the plug-in,
    // those that exist.
    static QStringList resourceRoots();

    // The data root: the folder that holds the plug-in folders' folder.
    static QString dataRoot();
    // The folder packages of a kind are unpacked into for a download target: "shared" (also
    // for an empty target) and "download" give "<plug-ins>/<target>/Resources/<kind>" (made
    // when `create`), "mainworkingpath" the data root (whose packages may only fill kind
    // folders of the shared and download roots, see allowedPackageFolders), anything else
    // the plug-in's kind folder. Empty when the host is missing, the kind is no plain folder
    // name or the folder cannot be made.
    static QString targetFolder(const QString& kind, const QString& target, bool create);
    // The folders, relative to a target folder, inside which a package's entries must lie:
    // none (the whole target) except for "mainworkingpath", where they are the kind folders
    // of the shared and download roots.
    static QStringList allowedPackageFolders(const QString& target);
    // The kind folder names of the editor's resources.
    static QStringList kindNames();

    // Whether the existing path lies inside one of the folders (links resolved; a root
    // itself does not count).
    static bool liesIn(const QString& path, const QStringList& roots);
    static bool liesIn(const QString& path, const QString& root);
};

} // namespace fun_040904

#endif // KPDOWNLOADROOTS_H
