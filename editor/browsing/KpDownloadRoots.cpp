/*
 * Works out each folder of the download flow from a single path, the plug-in's resource folder
 * reported by the host, and tests existing paths against such folders. The plug-ins folder and the
 * data root are reached by stepping up from that path, so without a host they come out empty too.
 * Nothing is cached: each call asks the host again.
 */
#include "KpDownloadRoots.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpResource.h"

namespace fun_040904 {

QString KpDownloadRoots::pluginResources()
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (!host)
        return QString();
    const QString folder = host->resourceDir(QString());
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString KpDownloadRoots::pluginsFolder()
{
    const QString resources = pluginResources();
    if (resources.isEmpty())
        return QString();
    // Purely textual: "/data/plugins/editor/Resources" becomes "/data/plugins", whether or not the
    // folders exist.
    return QDir::cleanPath(resources + QStringLiteral("/../.."));
}

QStringList KpDownloadRoots::resourceRoots()
{
    QStringList roots;
    const QString own = pluginResources();
    if (own.isEmpty())
        return roots;
    // The plug-in's own folder goes first and is not tested for existence, unlike the two
    // neighbours below.
    roots << own;
    const QDir plugins(pluginsFolder());
    for (const char* name : {"shared", "download"}) {
        const QString root = plugins.filePath(QLatin1String(name) + QStringLiteral("/Resources"));
        if (QFileInfo(root).isDir())
            roots << root;
    }
    return roots;
}

QString KpDownloadRoots::dataRoot()
{
    const QString plugins = pluginsFolder();
    return plugins.isEmpty() ? QString() : QDir::cleanPath(plugins + QStringLiteral("/.."));
}

QStringList KpDownloadRoots::kindNames()
{
    return {QStringLiteral("pagetemplates"), QStringLiteral("backgrounds"),
            QStringLiteral("masks"),         QStringLiteral("frames"),
            QStringLiteral("colors"),        QStringLiteral("cliparts"),
            QStringLiteral("filters"),       QStringLiteral("collages"),
            QStringLiteral("dicetemplates")};
}

QStringList KpDownloadRoots::allowedPackageFolders(const QString& target)
{
    QStringList folders;
    if (target != QLatin1String("mainworkingpath"))
        return folders;
    // The entries are relative to the data root, which targetFolder gives for this target, so they
    // start with the bare name of the plug-ins folder, as in "plugins/shared/Resources/masks".
    const QString plugins = QFileInfo(pluginsFolder()).fileName();
    if (plugins.isEmpty())
        return folders;
    for (const char* root : {"shared", "download"}) {
        for (const QString& kind : kindNames())
            folders << plugins + QLatin1Char('/') + QLatin1String(root)
                           + QStringLiteral("/Resources/") + kind;
    }
    return folders;
}

QString KpDownloadRoots::targetFolder(const QString& kind, const QString& target, bool create)
{
    if (!KpResource::isSafeNamePart(kind)) {
        qWarning().noquote() << "KpDownloadRoots::targetFolder --- WARNING: refused kind" << kind;
        return QString();
    }
    // An empty path must stop here: QDir takes an empty path as the current directory, so the
    // folder would otherwise be made there.
    const QString own = pluginResources();
    if (own.isEmpty())
        return QString();
    QString folder;
    if (target.isEmpty() || target == QLatin1String("shared"))
        folder = QDir(pluginsFolder()).filePath(QStringLiteral("shared/Resources/") + kind);
    else if (target == QLatin1String("download"))
        folder = QDir(pluginsFolder()).filePath(QStringLiteral("download/Resources/") + kind);
    else if (target == QLatin1String("mainworkingpath"))
        folder = dataRoot();
    else
        folder = QDir(own).filePath(kind);
    // mkpath also succeeds when the folder is already there. Without `create` the returned folder
    // may not exist.
    if (create && !QDir().mkpath(folder)) {
        qWarning().noquote() << "KpDownloadRoots::targetFolder --- WARNING: cannot make" << folder;
        return QString();
    }
    return folder;
}

bool KpDownloadRoots::liesIn(const QString& path, const QString& root)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // A canonical path is empty when the file does not exist, so a missing path or root counts as
    // outside.
    if (canonical.isEmpty() || canonicalRoot.isEmpty())
        return false;
    // The added slash keeps "/data/shared2" from passing as part of "/data/shared".
    return canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

bool KpDownloadRoots::liesIn(const QString& path, const QStringList& roots)
{
    for (const QString& root : roots) {
        if (liesIn(path, root))
            return true;
    }
    return false;
}

} // namespace fun_040904
