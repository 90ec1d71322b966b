#include "KpDataRoot.h"
#include "KpTR.h"
#include "KpWholeFile.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser;

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// A name of one entry directly below a folder: not empty, no separator, not "." or "..".
bool isEntryName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString comparable(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

bool isEmptyFolder(const QString& path)
{
    return QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot);
}

QString safeFolderName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("UNKNOWN");
    return name;
}

bool writeMarker(const QString& path, const QByteArray& text)
{
    return KpPLUGIN::writeWholeFile(path, text);
}

} // namespace

bool KpDataRoot::isForbiddenRoot(const QString& path)
{
    const QString candidate = comparable(path);
    const QString home = comparable(QDir::homePath());
    if (candidate == QLatin1String("/") || candidate == home)
        return true;
    return home.startsWith(withSlash(candidate));
}

// ---------------------------------------------------------------------------------------------
// settings files

QString KpDataRoot::settingsFilePath(const QString& organisation, const QString& application)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString org = organisation.isEmpty() ? QStringLiteral("Unknown Organization") : organisation;
    if (application.isEmpty())
        return base + QLatin1Char('/') + org + QStringLiteral(".conf");
    return base + QLatin1Char('/') + org + QLatin1Char('/') + application + QStringLiteral(".conf");
}

bool KpDataRoot::prepareSecretFile(const QString& path)
{
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.setPermissions(kOwnerOnly);
        file.close();
    }
    return protectFile(path);
}

bool KpDataRoot::protectFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

// ---------------------------------------------------------------------------------------------
// the root

QString KpDataRoot::defaultRoot(const QString& programName)
{
    const QString name = safeFolderName(programName);
    const QString home = QDir::homePath();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir() && comparable(pictures) != comparable(home))
        return withSlash(pictures) + name + QLatin1Char('/');
    return withSlash(home) + name + QLatin1Char('/');
}

QString KpDataRoot::settleRoot(const QString& stored, const QString& defaultRoot, bool* claimable,
                               QString* error)
{
    QString text = stored;
    if (text.isEmpty()) {
        qWarning() << "empty defaultRootDirectory";
        text = QStringLiteral("/unknwon/path");
    }
    text = withSlash(text);
    if (isForbiddenRoot(text)) {
        qWarning().noquote() << "KpDataRoot::settleRoot --- WARNING:" << text
                             << "is not accepted as data folder; taking" << defaultRoot;
        text = withSlash(defaultRoot);
    }

    bool created = false;
    if (!QFileInfo(text).isDir()) {
        if (QDir().mkdir(text)) {
            created = true;
        } else {
            text = withSlash(defaultRoot);
            if (!QFileInfo(text).isDir()) {
                if (!isForbiddenRoot(text) && QDir().mkpath(text)) {
                    created = true;
                } else {
                    if (error)
                        *error = KpTR::TRANSLATE(QCoreApplication::translate("KpDataRoot", "The data folder %1 cannot be created."),
                                                QCoreApplication::translate("KpDataRoot", "@Der Datenordner %1 kann nicht angelegt werden."))
                                     .arg(text);
                    if (claimable)
                        *claimable = false;
                    return text;
                }
            }
        }
    }
    if (isForbiddenRoot(text)) {
        if (error)
            *error = KpTR::TRANSLATE(QCoreApplication::translate("KpDataRoot", "%1 cannot be the data folder."),
                                    QCoreApplication::translate("KpDataRoot", "@%1 kann nicht der Datenordner sein."))
                         .arg(text);
        if (claimable)
            *claimable = false;
        return text;
    }
    if (claimable)
        *claimable = created || isEmptyFolder(text) || isMarkedRoot(text);
    return text;
}

QString KpDataRoot::markerName()
{
    return QStringLiteral(".kplumora-data-root");
}

QString KpDataRoot::demoPicturesMarkerName()
{
    return QStringLiteral(".kplumora-demo-pictures");
}

bool KpDataRoot::markRoot(const QString& root)
{
    const QString path = withSlash(root) + markerName();
    if (QFileInfo::exists(path))
        return true;
    return writeMarker(path, QByteArrayLiteral(
                                 "This folder holds the data of the photo order program.\n"
                                 "Resetting the program removes its folders below here.\n"));
}

bool KpDataRoot::isMarkedRoot(const QString& root)
{
    if (root.isEmpty() || isForbiddenRoot(root))
        return false;
    const QFileInfo marker(withSlash(root) + markerName());
    return marker.isFile() && !marker.isSymLink();
}

void KpDataRoot::releaseRoot(const QString& root)
{
    if (!isMarkedRoot(root))
        return;
    QFile::remove(withSlash(root) + demoPicturesMarkerName());
    QFile::remove(withSlash(root) + markerName());
    const QString clean = QDir::cleanPath(root);
    if (QFileInfo(clean).fileName().isEmpty())
        return;
    QDir parent = QFileInfo(clean).dir();
    parent.rmdir(QFileInfo(clean).fileName()); // only when empty
}

QString KpDataRoot::ownFoldersFileName()
{
    return QStringLiteral(".kplumora-own-folders");
}

QStringList KpDataRoot::ownFolders(const QString& root)
{
    QFile file(withSlash(root) + ownFoldersFileName());
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QStringList names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        if (isEntryName(name) && !names.contains(name))
            names << name;
    }
    return names;
}

void KpDataRoot::noteOwnFolder(const QString& root, const QString& name)
{
    if (ownFolders(root).contains(name))
        return;
    QFile file(withSlash(root) + ownFoldersFileName());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(name.toUtf8() + '\n');
}

void KpDataRoot::forgetOwnFolders(const QString& root)
{
    QFile::remove(withSlash(root) + ownFoldersFileName());
}

bool KpDataRoot::removeBelow(const QString& root, const QString& name)
{
    if (root.isEmpty() || !isEntryName(name) || isForbiddenRoot(root)) {
        qWarning().noquote() << "KpDataRoot::removeBelow --- WARNING: refused to remove" << name
                             << "below" << root;
        return false;
    }
    const QString path = withSlash(root) + name;
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path); // the link only, never what it points to
    if (info.isDir())
        return QDir(path).removeRecursively();
    if (info.exists())
        return QFile::remove(path);
    return true;
}

// ---------------------------------------------------------------------------------------------
// copies

bool KpDataRoot::copyTreeMerge(const QString& src, const QString& dst, bool overwrite)
{
    const QFileInfo srcInfo(src);
    if (!srcInfo.isDir())
        return false;
    const QString srcRoot = QDir::cleanPath(srcInfo.absoluteFilePath());
    const QString dstRoot = QDir::cleanPath(QFileInfo(dst).absoluteFilePath());
    if (!QDir().mkpath(dstRoot))
        return false;

    bool ok = true;
    QDirIterator it(srcRoot, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo from = it.fileInfo();
        const QString relative = from.absoluteFilePath().mid(srcRoot.size() + 1);
        const QString target = dstRoot + QLatin1Char('/') + relative;
        if (from.isSymLink()) {
            qDebug().noquote() << "KpDataRoot::copyTreeMerge --- INFO: symbolic link skipped:"
                               << from.absoluteFilePath();
            continue;
        }
        if (from.isDir()) {
            if (!QDir().mkpath(target))
                ok = false;
            continue;
        }
        const QFileInfo to(target);
        if (to.exists() || to.isSymLink()) {
            if (!overwrite || to.isDir())
                continue;
            if (!QFile::remove(target)) {
                ok = false;
                continue;
            }
        }
        if (!QFile::copy(from.absoluteFilePath(), target)) {
            ok = false;
            continue;
        }
        QFile::setPermissions(target, from.permissions() | QFileDevice::WriteOwner);
        QFile copy(target);
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
            copy.close();
        }
        QFile::setPermissions(target, from.permissions());
    }
    return ok;
}

bool KpDataRoot::mergeDemoPictures(const QString& source, const QString& root)
{
    const QString marker = withSlash(root) + demoPicturesMarkerName();
    if (QFileInfo::exists(marker))
        return true;
    if (!QFileInfo(source).isDir())
        return false;
    if (!copyTreeMerge(source, root, false)) {
        qWarning().noquote() << "KpDataRoot::mergeDemoPictures --- WARNING: not every demonstration"
                                " picture could be copied into"
                             << root;
        return false;
    }
    return writeMarker(marker, QByteArrayLiteral("demonstration pictures copied\n"));
}
