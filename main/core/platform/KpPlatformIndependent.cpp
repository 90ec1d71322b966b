/*
 * Resolves resource names to files, tests and resets the data folder, copies folders by their
 * change markers and deletes trees below program-owned roots. A folder's marker is copied last and
 * only after its files succeeded, so a failed copy is tried again next time. Deletion runs from
 * removeDir() through mayRemove() to removeEntry(), which checks nothing itself. The cached
 * resource folder and the registered roots share one mutex. checkForStartupCrash() and
 * removeStartupCrash() belong together as the begin and end of a start.
 */
#include "KpPlatformIndependent.h"
#include "KpWholeFile.h"

#include "KpConfig.h"
#include "KpDiskSpace.h"
#include "KpImageLoader.h"
#include "KpInstallLayout.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpOsInfo.h"
#include "KpTR.h"
#include "KpXMLBuilder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryFile>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

namespace {

const char* const kMarkerName = "_lastchange";
// Only this many bytes of a file are searched for its date, so the whole attribute must lie within
// them. lastchange="2020-01-31" takes 23 characters and may therefore begin at offset 27 at the
// latest.
const qint64 kHeadSize = 50;

// Guards the two cells below. It is not recursive, so a holder must not call resourceFolder() or
// effectiveRoots().
QMutex& stateMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& resourceFolderCell()
{
    static QString folder;
    return folder;
}

QStringList& ownedRootsCell()
{
    static QStringList roots;
    return roots;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("KpPlatformIndependent", text);
}

QString canonicalOrClean(const QString& path)
{
    // A root may be registered before its folder exists; the cleaned absolute path stands in until
    // effectiveRoots() resolves it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

QByteArray readHead(const QString& path, bool* ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return QByteArray();
    }
    *ok = true;
    // A short or empty file still counts as read. ok tells an unreadable file from one that merely
    // has no date, and the copy rules treat the two differently.
    return file.read(kHeadSize);
}

// Copies the bytes of one file onto another through a temporary file that replaces the
// target only when everything was written.
bool copyContents(const QString& from, const QString& to, bool* noRoom)
{
    return KpPLUGIN::copyWholeFile(from, to, noRoom);
}

// A root that would expose the user's own files is never program-owned.
bool usableRoot(const QString& canonicalRoot)
{
    if (canonicalRoot.isEmpty() || canonicalRoot == QLatin1String("/"))
        return false;
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // With the home folder /home/user, the roots /home/user and /home are refused while
    // /home/user/.data passes. The added slash keeps /home/us from being taken for a parent
    // folder.
    if (!home.isEmpty()
        && (home == canonicalRoot || home.startsWith(canonicalRoot + QLatin1Char('/'))))
        return false;
    return true;
}

// Joins the registered roots with the two folders of the configuration, resolved and without
// duplicates. The list is made anew at each call, so it follows folders that were created or
// changed since they were registered.
QStringList effectiveRoots()
{
    QStringList roots;
    {
        // The lock covers only the copy, so no configuration or file system call runs while it is
        // held.
        QMutexLocker lock(&stateMutex());
        roots = ownedRootsCell();
    }
    if (KpConfig::hasInstance()) {
        KpConfig* config = KpConfig::instance();
        roots << config->rootDirectory() << config->cprDirectory();
    }
    QStringList result;
    for (const QString& root : roots) {
        if (root.isEmpty())
            continue;
        // A root that does not exist has an empty canonical path and drops out in usableRoot().
        const QString canonical = QFileInfo(root).canonicalFilePath();
        if (usableRoot(canonical) && !result.contains(canonical))
            result << canonical;
    }
    return result;
}

// Removes an entry below an already checked folder. Links are unlinked, never followed.
bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // isDir() follows links, so the link test has to come first; otherwise the contents of a
    // linked folder would be deleted.
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    bool ok = true;
    QDir dir(path);
    // Hidden and system entries, which include broken links, must be listed too: one entry left
    // behind makes the rmdir below fail.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The removal stands before the &&, so the loop goes on after a failure and deletes as much as
    // it can.
    for (const QString& name : entries)
        ok = removeEntry(path + QLatin1Char('/') + name) && ok;
    return QDir().rmdir(path) && ok;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// resources

QString KpPlatformIndependent::resourceFolder()
{
    QMutexLocker lock(&stateMutex());
    QString& folder = resourceFolderCell();
    // Worked out once and then kept; a changed installation root is noticed only after
    // resetResourceFolder().
    if (folder.isEmpty())
        folder = KpInstallLayout::resourcesDir() + QLatin1Char('/');
    return folder;
}

void KpPlatformIndependent::resetResourceFolder()
{
    QMutexLocker lock(&stateMutex());
    resourceFolderCell().clear();
}

// Looks in the resource folder, then in the country's subfolder, then in "shared". With country
// "de", "/config/a.xml" is tried as config/a.xml and de/config/a.xml, and shared/config/a.xml is
// returned if neither exists. That last path is not tested, so callers must check it themselves.
QString KpPlatformIndependent::addResourcePath(const QString& path)
{
    const QString folder = resourceFolder();
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);

    const QString first = folder + relative;
    // An empty path, or one made only of slashes, yields the resource folder itself.
    if (relative.isEmpty() || QFileInfo::exists(first))
        return first;

    const QString country = KpConfig::staticCountry;
    if (!country.isEmpty()) {
        const QString second = folder + country + QLatin1Char('/') + relative;
        if (QFileInfo::exists(second))
            return second;
    }
    return folder + QLatin1String("shared/") + relative;
}

QString KpPlatformIndependent::addConfigPath(const QString& name)
{
    return addResourcePath(QLatin1String("config/") + name);
}

bool KpPlatformIndependent::resourcesExist()
{
    return QFileInfo(resourceFolder()).isDir();
}

// ---------------------------------------------------------------------------------------------
// data root

bool KpPlatformIndependent::canWriteToResources()
{
    QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("testfile")));
    // Append mode creates a missing file but leaves the contents of an existing one alone.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    file.close();
    return ok;
}

bool KpPlatformIndependent::canWriteInto(const QString& folder)
{
    // The probe gets a unique name and is deleted by its destructor, so it neither overwrites a
    // file nor stays behind.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

QString KpPlatformIndependent::startupfile()
{
    return KpConfig::instance()->addConfigPath(QStringLiteral("startupfile"));
}

void KpPlatformIndependent::checkForStartupCrash()
{
    // A marker that is still there means an earlier start never reached removeStartupCrash(), so
    // the user is offered a reset.
    if (QFile::exists(startupfile()))
        cleanUpResources(true);
    // Set whether the user accepted or declined the reset, so that a crash of this start is
    // noticed by the next one. Failure only warns; the start goes on.
    QFile marker(startupfile());
    if (!marker.open(QIODevice::WriteOnly))
        qWarning().noquote() << "KpPlatformIndependent::checkForStartupCrash --- WARNING: cannot "
                                "create the start-up marker"
                             << marker.fileName();
    marker.close();
}

void KpPlatformIndependent::removeStartupCrash()
{
    QFile::remove(startupfile());
}

// Asks the user and then wipes the configuration. False means that nothing was deleted. The
// confirmed callback is asked last, directly before the deletion, and can still stop it; an empty
// one counts as consent.
bool KpPlatformIndependent::cleanUpResources(bool afterCrash, const std::function<bool()>& confirmed)
{
    KpConfig* config = KpConfig::instance();
    const QString root = config->rootDirectory();
    // The boxes are rich text: the folder's name is shown as it stands ("&", "<").
    const QString shownRoot = KpPLUGIN::KpMessageText::escaped(root);

    QString text = QStringLiteral("<qt>");
    if (afterCrash)
        text += KpTR::TRANSLATE(
            tr("The last launch of the application crashed. This may have been caused by "
               "defectice settings.<p>"),
            tr("@Der vorige Start der Anwendung führte zu einem Absturz. Ursache könnten "
               "beschädigte Einstellungen sein.<p>"));
    // The folder's name is filled in after translation, so each translated text has to keep its
    // %1.
    text += KpTR::TRANSLATE(
                tr("The program will be switched back to initial conditions. The shopping cart, "
                   "all saved shopping carts and all preferences will be deleted. Additionally, "
                   "all downloaded plugins will be deleted.<p>The following directory will be "
                   "deleted:<br>%1<p>"),
                tr("@Die Anwendung wird auf den Ausgangszustand zurückgesetzt. Dadurch wird der "
                   "Warenkorb und alle gespeicherten Warenkörbe sowie sämtliche vorgenommenen "
                   "Einstellungen gelöscht. Ausserdem werden alle nachgeladenen Plugins "
                   "entfernt.<p><b>Folgendes Verzeichnis wird vollständig gelöscht:</b><br>%1<p>"))
                .arg(shownRoot);
    text += QStringLiteral("</qt>");

    KpPLUGIN::KpMessageBox box(QMessageBox::Question,
                               KpTR::TRANSLATE(tr("Reset application"),
                                               tr("@Anwendung zurücksetzen")),
                               text, QMessageBox::Cancel, QMessageBox::NoButton);
    QPushButton* reset = box.addButton(
        KpTR::TRANSLATE(tr("Delete all preferences, then restart program"),
                        tr("@Verzeichnis und alle Einstellungen löschen, dann Programm neu "
                           "starten")),
        QMessageBox::AcceptRole);
    box.setDefaultButton(reset);
    box.exec();
    // Closing the box also counts as a refusal: only a click on the reset button goes on.
    if (box.clickedButton() != reset)
        return false;

    const QString homeSlash = QDir::homePath() + QLatin1Char('/');
    // Short folder names need a second confirmation. With the home folder /home/user, homeSlash
    // has 11 characters, so the root must be longer than 12: /home/user/.data with 16 passes,
    // /data with 5 gets the extra warning. Only the length decides.
    if (root.length() > homeSlash.length() + 1) {
        if (confirmed && !confirmed())
            return false;
        config->clearCountry();
        config->cleanUpEverything();
        return true;
    }

    const int answer = KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("Last Warning!"), tr("@Letzte Warnung!")),
        KpTR::TRANSLATE(
            tr("<qt><b>Dangerous Directory Name...<p>Are you really sure that you want to delete "
               "the directory <br>%1<br>  irrevocably, completely and totally?<p></qt>"),
            tr("@<qt><b>Gefährlicher Verzeichnisname ...<p>Sind Sie wirklich sicher, dass Sie "
               "dieses Verzeichnis:<br>%1<br>endgültig, vollständig und unwiderruflich löschen "
               "wollen?<p></qt>"))
            .arg(shownRoot),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // The callback is asked only after OK, since the || stops at a refusal.
    if (answer != QMessageBox::Ok || (confirmed && !confirmed()))
        return false;
    config->clearCountry();
    config->cleanUpEverything();
    return true;
}

bool KpPlatformIndependent::saveResource(const QString& name, const QString& text)
{
    // The "/../" steps one folder up from where addConfigPath() would place the name.
    const QString path = KpConfig::instance()->addConfigPath(QLatin1String("/../") + name);
    // The texts of the lab's server are shown and may be XML themselves: they keep no character
    // that an XML 1.0 document cannot carry, by the rule of every file written from server text.
    if (!KpPLUGIN::writeWholeFile(path, KpXMLBuilder::xmlText(text).toUtf8())) {
        qWarning().noquote() << "KpPlatformIndependent::saveResource --- WARNING: cannot write"
                             << path;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// pictures

QPixmap* KpPlatformIndependent::loadPixmap(const QString& name, QString pluginName)
{
    if (name.isEmpty())
        return nullptr;
    // The plug-in's own picture has priority. When it is missing or cannot be decoded, the
    // program's resource of the same name is used. The caller owns the returned pixmap and gets
    // null when neither loads.
    if (!pluginName.isEmpty()) {
        const QString pluginFile = KpConfig::instance()->addPluginsResourcePath(name, pluginName);
        if (!pluginFile.isEmpty() && QFileInfo::exists(pluginFile)) {
            if (QPixmap* pixmap = loadPixmapInternal(pluginFile))
                return pixmap;
        }
    }
    return loadPixmapInternal(addResourcePath(name));
}

QPixmap* KpPlatformIndependent::loadPixmapInternal(const QString& path)
{
    // The suffix of the file's own name: a dot in a folder's name ("with.dot") is none.
    const QString fileName = QFileInfo(path).fileName();
    // The loader is chosen by the file name's suffix; a name without a dot, such as "logo", is
    // treated as a JPEG.
    KpImageLoader* loader =
        KpImageLoader::loader(fileName.contains(QLatin1Char('.')) ? fileName : QStringLiteral("jpg"));
    if (!loader)
        return nullptr;
    QImage* image = loader->load(path, nullptr, nullptr);
    if (!image)
        return nullptr;
    // An empty image becomes a null pointer, so callers have only the pointer to test. The pixmap
    // no longer needs the image, which is deleted here.
    QPixmap* pixmap = image->isNull() ? nullptr : new QPixmap(QPixmap::fromImage(*image));
    delete image;
    return pixmap;
}

// ---------------------------------------------------------------------------------------------
// copies

QString KpPlatformIndependent::lastChangeDate(const QByteArray& head)
{
    static const QRegularExpression re(QStringLiteral("lastchange=\"([\\d\\-]+)\""));
    // The head is cut again so that a caller passing more bytes gets the same answer as the copy
    // functions. Latin-1 accepts every byte, even a character cut in half at the end.
    const QRegularExpressionMatch match = re.match(QString::fromLatin1(head.left(kHeadSize)));
    if (!match.hasMatch())
        return QString();
    // lastchange=" has 12 characters, so the ten after it are the date: lastchange="2020-01-31"
    // gives 2020-01-31. Dates in this year-first form sort correctly as plain text, which the
    // comparisons below rely on.
    return match.captured(0).mid(12, 10);
}

namespace {

// The change markers read while one folder is copied: each is read once for all its files
// (the marker itself is copied last, so it does not change in between).
class MarkerHeads
{
public:
    QByteArray head(const QString& path, bool* ok)
    {
        auto known = heads.constFind(path);
        if (known == heads.constEnd()) {
            bool found = false;
            const QByteArray head = readHead(path, &found);
            // Failures are stored too, so a missing marker is looked for only once per folder.
            known = heads.insert(path, { found, head });
        }
        *ok = known->first;
        return known->second;
    }

private:
    // Maps a path to whether it could be read and to its first bytes.
    QHash<QString, std::pair<bool, QByteArray>> heads;
};

// Without a cache, as for a single file, the marker is read from the disc at each call.
QByteArray markerHead(MarkerHeads* markers, const QString& path, bool* ok)
{
    return markers ? markers->head(path, ok) : readHead(path, ok);
}

// Copies at once when forced or when the target is missing. Otherwise the dates decide: those of
// the two folders' markers if the source folder has a readable one, else those in the heads of the
// two files. True also means that the existing target was good enough and nothing was written;
// false means that a file could not be read or copied.
bool copyFileWithMarkers(const QString& from, const QString& to, bool force, MarkerHeads* markers,
                         bool* noRoom = nullptr)
{
    // Cleared first, so the early returns leave a defined value.
    if (noRoom)
        *noRoom = false;
    if (!force && QFileInfo::exists(to)) {
        const QString sourceMarker =
            QFileInfo(from).absolutePath() + QLatin1Char('/') + QLatin1String(kMarkerName);
        bool ok = false;
        const QByteArray sourceMarkerHead = markerHead(markers, sourceMarker, &ok);
        if (ok) {
            const QString sourceDate = KpPlatformIndependent::lastChangeDate(sourceMarkerHead);
            // Without a date in the source marker there is no proof of a newer source, so the
            // existing file stays.
            if (sourceDate.isEmpty())
                return true;
            const QString targetMarker =
                QFileInfo(to).absolutePath() + QLatin1Char('/') + QLatin1String(kMarkerName);
            bool targetOk = false;
            const QString targetDate =
                KpPlatformIndependent::lastChangeDate(markerHead(markers, targetMarker, &targetOk));
            // With the source at 2024-03-01, a target at 2024-02-15 is replaced and one at
            // 2024-03-01 is kept. A missing or undated target marker leads to a copy.
            if (targetOk && !targetDate.isEmpty() && !(targetDate < sourceDate))
                return true;
        } else {
            bool sourceOk = false;
            const QString sourceDate = KpPlatformIndependent::lastChangeDate(readHead(from, &sourceOk));
            if (!sourceOk)
                return false;
            // An undated source file replaces an existing target only by force.
            if (sourceDate.isEmpty())
                return true;
            bool targetOk = false;
            const QString targetDate = KpPlatformIndependent::lastChangeDate(readHead(to, &targetOk));
            // A target that cannot be read is reported as a failure rather than overwritten.
            if (!targetOk)
                return false;
            if (!targetDate.isEmpty() && !(targetDate < sourceDate))
                return true;
        }
    }
    if (!copyContents(from, to, noRoom)) {
        qWarning().noquote() << "KpPlatformIndependent::copyFile --- WARNING: could not copy"
                             << from << "to" << to;
        return false;
    }
    return true;
}

} // namespace

bool KpPlatformIndependent::copyFile(QString from, QString to, bool force, bool* noRoom)
{
    return copyFileWithMarkers(from, to, force, nullptr, noRoom);
}

bool KpPlatformIndependent::copyFile(QDir fromDir, QString fromName, QDir toDir, QString toName,
                                     bool force)
{
    return copyFile(fromDir.absoluteFilePath(fromName), toDir.absoluteFilePath(toName), force);
}

// Copies the files lying directly in a resource folder; subfolders are left out. For the resource
// "styles" and the country "de", config/styles_de is preferred and config/styles is the fallback.
bool KpPlatformIndependent::copyResource(QString resource, QDir target, QString country)
{
    QString source = addResourcePath(QLatin1String("config/") + resource + QLatin1Char('_')
                                     + country);
    if (!QFileInfo(source).isDir())
        source = addResourcePath(QLatin1String("config/") + resource);
    QDir sourceDir(source);
    // A resource found under neither name means there is nothing to copy, which counts as success.
    if (!sourceDir.exists())
        return true;
    if (!target.exists() && !QDir().mkpath(target.absolutePath()))
        return false;

    bool ok = true;
    // The names with a dot ("*.*"), picked here rather than by a name filter of the listing,
    // which would build a pattern for each folder.
    const QStringList files = sourceDir.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    MarkerHeads markers;
    for (const QString& name : files) {
        if (name == QLatin1String(kMarkerName) || !name.contains(QLatin1Char('.')))
            continue;
        // The copy stands before the &&, so the remaining files are still tried after a failure.
        ok = copyFileWithMarkers(sourceDir.absoluteFilePath(name), target.absoluteFilePath(name),
                                 false, &markers)
             && ok;
    }
    // A marker copied after a failure would make the target look current and keep the next call
    // from fetching the missing files.
    if (sourceDir.exists(QLatin1String(kMarkerName))) {
        if (ok)
            ok = copyFile(sourceDir, QLatin1String(kMarkerName), target,
                          QLatin1String(kMarkerName), false);
        else
            qWarning().noquote() << "KpPlatformIndependent::copyResource --- WARNING: copy of"
                                 << source << "incomplete, change marker not copied";
    }
    return ok;
}

// Copies a folder tree into a parent folder. The folder's name is appended directly, so
// toParentPath must end with a slash: "/data/" and a source named "x" give "/data/x". Without
// update, a target that exists is left as it is.
bool KpPlatformIndependent::copyDir(QString fromPath, QString toParentPath, bool update)
{
    QDir source(fromPath);
    const QString targetPath = toParentPath + source.dirName();
    QDir target(targetPath);
    if (!update && target.exists())
        return true;

    const QString marker = QLatin1String(kMarkerName);
    if (source.exists(marker) && target.exists(marker)) {
        auto firstLine = [](const QString& path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QString();
            return QString::fromUtf8(file.readLine()).trimmed();
        };
        const QString sourceLine = firstLine(source.absoluteFilePath(marker));
        const QString targetLine = firstLine(target.absoluteFilePath(marker));
        // The whole first lines are compared as text, and a target that is not older skips the
        // tree with all its subfolders. An unreadable source marker gives an empty line, which
        // nothing sorts before, so that skips the copy too.
        if (!(targetLine < sourceLine))
            return true;
    }

    if (!QDir().mkpath(targetPath))
        return false;
    target = QDir(targetPath);
    bool ok = true;
    const QStringList files = source.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : files) {
        if (name == marker)
            continue;
        // update serves as force here: once the folder is found outdated, its files are replaced
        // without looking at their own dates.
        ok = copyFile(source, name, target, name, update) && ok;
    }
    const QStringList folders =
        source.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    // Each subfolder applies its own markers and may be skipped by itself. A failure inside one
    // also keeps back the marker of this folder.
    for (const QString& name : folders)
        ok = copyDir(source.absolutePath() + QLatin1Char('/') + name,
                     target.absolutePath() + QLatin1Char('/'), update)
             && ok;
    if (source.exists(marker)) {
        if (ok)
            ok = copyFile(source, marker, target, marker, update);
        else
            qWarning().noquote() << "KpPlatformIndependent::copyDir --- WARNING: copy of"
                                 << fromPath << "incomplete, change marker not copied";
    }
    return ok;
}

// Works in two modes. With count set it only adds the number of files to *count and writes
// nothing, so the caller has to start it at a known value; with a null count it copies. Files that
// already exist at the target are kept. The folder "to" must exist before copying, since mkdir
// creates one level only.
bool KpPlatformIndependent::copyDirRecursive(QDir from, QDir to, QProgressDialog* progress,
                                             int* count)
{
    bool ok = true;
    const QStringList entries =
        from.entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::NoSort);
    for (const QString& name : entries) {
        const QFileInfo info(from.absoluteFilePath(name));
        if (info.isDir()) {
            if (!count && !to.exists(name) && !to.mkdir(name)) {
                qWarning().noquote() << "KpPlatformIndependent::copyDirRecursive --- WARNING: "
                                        "could not create"
                                     << to.absoluteFilePath(name);
                ok = false;
                // Without its target folder the whole subtree is skipped; its neighbours are still
                // copied.
                continue;
            }
            QDir subFrom(from.absoluteFilePath(name));
            QDir subTo(to.absoluteFilePath(name));
            if (!copyDirRecursive(subFrom, subTo, progress, count))
                ok = false;
        } else if (count) {
            ++*count;
        } else {
            const QString target = to.absoluteFilePath(name);
            if (!QFileInfo::exists(target)) {
                if (KpPLUGIN::copyWholeFile(info.absoluteFilePath(), target)) {
                    QFile::setPermissions(target, info.permissions());
                    // The copy keeps the time its file was last changed, as a moved file does:
                    // what was judged of the files holds for the copy too.
                    QFile copy(target);
                    // Setting the time needs an open file, and append mode opens it without
                    // emptying it.
                    if (copy.open(QIODevice::ReadWrite | QIODevice::Append))
                        copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
                } else {
                    qWarning().noquote() << "KpPlatformIndependent::copyDirRecursive --- "
                                            "WARNING: could not copy"
                                         << info.absoluteFilePath();
                    ok = false;
                }
            }
            if (progress) {
                // Kept and failed files advance the bar too, so it reaches the total found by the
                // counting mode.
                progress->setValue(progress->value() + 1);
                progress->repaint();
            }
        }
        // Keeps the windows alive during a long copy. Event handlers can run in the middle of the
        // tree, so the caller must be prepared for user actions before this returns.
        QCoreApplication::processEvents();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// removal

void KpPlatformIndependent::addProgramOwnedRoot(const QString& path)
{
    // Resolved before the lock is taken. Registering alone gives no right to delete: usableRoot()
    // still judges the root each time the list is used.
    const QString canonical = canonicalOrClean(path);
    QMutexLocker lock(&stateMutex());
    if (!ownedRootsCell().contains(canonical))
        ownedRootsCell() << canonical;
}

void KpPlatformIndependent::removeProgramOwnedRoot(const QString& path)
{
    // The path must resolve to the same text as when it was added, or no entry matches.
    const QString canonical = canonicalOrClean(path);
    QMutexLocker lock(&stateMutex());
    ownedRootsCell().removeAll(canonical);
}

QStringList KpPlatformIndependent::programOwnedRoots()
{
    return effectiveRoots();
}

// Decides whether a path may be deleted: it has to exist and lie strictly below one of the
// effective roots once its links are resolved, so ".." or a linked folder on the way cannot lead
// outside them.
bool KpPlatformIndependent::mayRemove(const QString& path)
{
    // A first bar against very short paths: "/tmp/ab" with 7 characters is refused, "/tmp/abc"
    // with 8 goes on to the root test.
    if (path.length() < 8 || path.count(QLatin1Char('/')) < 2)
        return false;
    const QFileInfo info(path);
    // A link is judged by the folder it lies in: only the link itself is removed.
    QString canonical;
    if (info.isSymLink()) {
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (parent.isEmpty())
            return false;
        canonical = parent + QLatin1Char('/') + info.fileName();
    } else {
        canonical = info.canonicalFilePath();
    }
    if (canonical.isEmpty())
        return false;
    const QStringList roots = effectiveRoots();
    for (const QString& root : roots) {
        // With the root /data/kp, /data/kp/x may go, but /data/kp itself and /data/kp2/x may not;
        // the added slash makes the difference.
        if (canonical.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

void KpPlatformIndependent::removeDir(const QString& path)
{
    // The same test as in mayRemove(), made here first so that such a path gets its own warning
    // before the disc is touched.
    if (path.length() < 8 || path.count(QLatin1Char('/')) < 2) {
        qWarning().noquote() << QStringLiteral("path '%1' does not look valid, do not remove")
                                    .arg(path);
        return;
    }
    const QFileInfo info(path);
    // exists() follows links and is false for a broken one, so the second test keeps such a link
    // removable. A path that is already gone is no error.
    if (!info.exists() && !info.isSymLink())
        return;
    if (!mayRemove(path)) {
        qWarning().noquote()
            << QStringLiteral("KpPlatformIndependent::removeDir --- WARNING: path '%1' lies "
                              "outside the program's folders, do not remove")
                   .arg(path);
        return;
    }
    // A link is passed by its own path, because the canonical one would name its target and delete
    // that instead.
    if (!removeEntry(info.isSymLink() ? info.absoluteFilePath()
                                      : info.canonicalFilePath()))
        qWarning().noquote() << "KpPlatformIndependent::removeDir --- WARNING: could not remove"
                             << path << "completely";
}

// ---------------------------------------------------------------------------------------------
// system

bool KpPlatformIndependent::getFreeTotalSpace(const QString& path, double& total, double& free)
{
    const KpDiskSpace::Space space = KpDiskSpace::query(path);
    // On failure total and free keep the caller's values, so the result must be checked before
    // they are used.
    if (!space.valid)
        return false;
    total = space.total;
    free = space.free;
    return true;
}

void KpPlatformIndependent::dosleep(unsigned int seconds)
{
    // Blocks the calling thread and handles no events meanwhile, so windows freeze if it is called
    // on the main thread.
    QThread::sleep(seconds);
}

QString KpPlatformIndependent::osID()
{
    // Style sheets and order documents name the platform by this id; installations written
    // for the Mac fall back to their "mac" files where no Linux file exists.
    return QStringLiteral("linux");
}

QString KpPlatformIndependent::osName()
{
    return KpOsInfo::name();
}
