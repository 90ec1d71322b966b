/*
 * Treats a folder on disc as a resource and guards what may be written or removed there. Thumbnail
 * and tooltip are read on first use and cached in the object, while the info file is parsed anew
 * on each request. Removal first passes a check on the folder's name and its resolved parent and
 * is then handed to the plug-in factory. The number of the last new folder and the counted table
 * of open product containers are shared by all resources of the process.
 */
#include "KpResource.h"
#include "KpWholeFile.h"

#include "KpPathRules.h"
#include "KpXmlText.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include "KpBrowserResource.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpTemplateModel.h"

namespace fun_040904 {

// Counts up for every name tried by createNewRecoureDir() and is not set back when a folder is
// removed.
quint32 KpResource::myCurrentNumber = 0;

namespace {

// Canonical container folder to the number of times it is open. Entries with a count of zero are
// erased, so being in the table means being open.
QHash<QString, int>& openContainers()
{
    static QHash<QString, int> containers;
    return containers;
}

// The canonical form of a path that may not exist yet: the nearest existing folder is
// resolved, the rest is appended as written.
QString canonicalOfPossiblyMissing(const QString& path)
{
    // The last part of the path goes unresolved into the rest, and each missing parent is put
    // before it. With only "/data" existing, "/data/a/b.xml" gives the rest "a", "b.xml", which is
    // appended to the canonical form of "/data".
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString parent = info.absolutePath();
    QStringList rest(info.fileName());
    while (!QFileInfo::exists(parent)) {
        const QFileInfo up(parent);
        // Not even the root exists, such as a drive that is not there; the empty result counts as
        // outside every folder.
        if (up.isRoot())
            return QString();
        rest.prepend(up.fileName());
        parent = up.absolutePath();
    }
    QString result = QFileInfo(parent).canonicalFilePath();
    for (const QString& part : qAsConst(rest)) {
        if (part == QLatin1String(".."))
            return QString();
        if (!part.isEmpty() && part != QLatin1String("."))
            result += QLatin1Char('/') + part;
    }
    // When the existing folder is the root itself, the loop yields a double slash, which
    // cleanPath() reduces to one.
    return QDir::cleanPath(result);
}

bool isBelow(const QString& canonical, const QString& root)
{
    // canonicalFilePath() is empty for a missing folder. Without this test an empty root would
    // become the prefix "/" and match every absolute Unix path.
    if (root.isEmpty() || canonical.isEmpty())
        return false;
    // The added slash keeps neighbours apart: "/data/own2" is not below "/data/own".
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

} // namespace

KpResource::KpResource(const QString& path) : QDir(path) {}

KpResource::KpResource(const QDir& dir) : QDir(dir) {}

KpResource::~KpResource()
{
    delete myThumb;
    delete myToolTip;
}

QPixmap KpResource::thumb(bool quiet)
{
    if (!myThumb)
        myThumb = new QPixmap(filePath(QStringLiteral("thumb.jpg")));
    if (!myThumb->isNull())
        return *myThumb;
    if (!quiet) {
        qDebug("WARNING");
        qWarning().noquote() << "KpResource::thumb() --- Could not load pixmap "
                             << absoluteFilePath(QStringLiteral("thumb.jpg"));
    }
    // A failed load is not kept, so the next call tries the file again and finds a thumbnail
    // written in the meantime.
    dropThumbCache();
    return QPixmap();
}

void KpResource::dropThumbCache()
{
    delete myThumb;
    myThumb = nullptr;
}

QString KpResource::toolTip() const
{
    // An empty text is cached too; the null pointer alone means that the info file has not been
    // asked yet.
    if (!myToolTip) {
        myToolTip = new QString();
        const QDomElement tip =
            infoDocument().documentElement().firstChildElement(QStringLiteral("tooltip"));
        if (!tip.isNull())
            *myToolTip = tip.text();
    }
    return *myToolTip;
}

QString KpResource::mimeType()
{
    // The kind folder two levels up, whether or not the folders exist; a kind folder spelt
    // in other letter case ("Masks") gives the kind's own name, as the list model reads it.
    const QFileInfo category(absolutePath());
    // For "/res/masks/cat/00000001" the category is "/res/masks/cat" and the folder holding it is
    // "masks", which gives "kp-resource/masks".
    const QString kind = QFileInfo(category.absolutePath()).dir().dirName();
    const QString lower = kind.toLower();
    return QStringLiteral("kp-resource/") + (kindNames().contains(lower) ? lower : kind);
}

bool KpResource::removeIfAllowed()
{
    // Nothing is removed here although the answer is true, so true does not tell that the folder
    // is gone.
    if (isReadOnly())
        return true;
    const QString path = absolutePath();
    if (!mayRemoveOwnFolder(path)) {
        qWarning().noquote() << "KpResource::removeIfAllowed --- WARNING: refused to remove"
                             << path << "(not in an open product or an own category)";
        return false;
    }
    if (!KpProductPluginFactory::exists())
        return false;
    return KpProductPluginFactory::instance()->removeDirWithContent(path);
}

bool KpResource::removeOwnCategoryResource()
{
    const QString path = absolutePath();
    if (!mayRemoveFromOwnCategory(path)) {
        qWarning().noquote() << "KpResource::removeOwnCategoryResource --- WARNING: refused to "
                                "remove"
                             << path << "(not an own resource of an own category)";
        return false;
    }
    if (KpProductPluginFactory::exists())
        KpProductPluginFactory::instance()->removeDirWithContent(path);
    // Success is read from the disc, not from the factory's answer. exists() follows links and is
    // false for a dangling one, hence the separate link test.
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

bool KpResource::addResourceToScene(const QModelIndex&, const KpBrowserResource*)
{
    return false;
}

bool KpResource::editAndSave()
{
    // edit() is the step a subclass supplies. Only after a reported change are the cached pixmap
    // and "thumb.jpg" dropped, since both still show the old state.
    const bool changed = edit();
    if (changed) {
        dropThumbCache();
        const QString thumbFile = filePath(QStringLiteral("thumb.jpg"));
        if (QFile::exists(thumbFile))
            QFile::remove(thumbFile);
    }
    return changed;
}

bool KpResource::isReadOnly() const
{
    // Judged by the folder name alone, not by file permissions: "00000001.rsc" is writable,
    // "00000001" is read-only even inside an "own" category.
    return !dirName().endsWith(QLatin1String(".rsc"));
}

QDomDocument KpResource::infoDocument() const
{
    QDomDocument document;
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    const QString language = host ? host->qtlanguage() : QString();
    QFile file(filePath(QStringLiteral("info_%1.xml").arg(language)));
    // Without the file the document stays null. Its missing elements then read as empty text, so
    // name() and toolTip() need no error handling.
    if (!file.open(QIODevice::ReadOnly))
        return document;
    KpPLUGIN::KpXmlText::readDocument(document, file.readAll());
    return document;
}

QString KpResource::name() const
{
    return infoDocument().documentElement().firstChildElement(QStringLiteral("name")).text();
}

QString KpResource::relativePath() const
{
    QString path = absolutePath();
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    const QString resources = host ? host->resourceDir(QString()) : QString();
    // Without a host, or with an empty resource folder, the absolute path is returned unchanged.
    if (!resources.isEmpty())
        path.remove(resources);
    return path;
}

bool KpResource::saveDom(const QString& path, const QDomDocument& document)
{
    QByteArray bytes = KpPLUGIN::KpXmlText::documentBytes(document, 1);
    // Every resource file starts with the declaration, also when the document has none.
    if (!bytes.startsWith("<?xml"))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    return KpPLUGIN::writeWholeFile(path, bytes);
}

QDir KpResource::createNewRecoureDir(const QDir& parent, bool ownSuffix, bool* ok)
{
    if (ok)
        *ok = false;
    QString name;
    // Counts on until the name is free: number 7 gives "00000007", or "00000007.rsc" with the
    // suffix. A dangling link also occupies its name, though exists() does not see it.
    do {
        ++myCurrentNumber;
        name = QStringLiteral("%0%1")
                   .arg(myCurrentNumber, 8, 10, QLatin1Char('0'))
                   .arg(ownSuffix ? QStringLiteral(".rsc") : QString());
    } while (QFileInfo::exists(parent.filePath(name)) || QFileInfo(parent.filePath(name)).isSymLink());
    QDir result(parent);
    if (!result.mkdir(name) || !result.cd(name)) {
        qWarning().noquote() << "KpResource::createNewRecoureDir --- WARNING: could not create"
                             << parent.absoluteFilePath(name);
        // The parent itself comes back on failure, so a caller that writes into or removes the
        // result must look at *ok first.
        return parent;
    }
    if (ok)
        *ok = true;
    return result;
}

void KpResource::addProductContainer(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Keyed by the canonical path, so different spellings of one folder share a count. A folder
    // that does not exist is not entered.
    if (!canonical.isEmpty())
        ++openContainers()[canonical];
}

void KpResource::removeProductContainer(const QString& path)
{
    // Must run while the folder still exists, because a missing folder has no canonical path and
    // finds no entry.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    auto it = openContainers().find(canonical);
    if (it == openContainers().end())
        return;
    // A container added twice stays open after the first removal and is erased at the second.
    if (--it.value() <= 0)
        openContainers().erase(it);
}

bool KpResource::isInsideWritableRoots(const QString& path)
{
    // Resolved before comparing, so a link among the parent folders is judged by where it leads.
    // The roots below are canonical as well, otherwise the prefixes would not match.
    const QString canonical = canonicalOfPossiblyMissing(path);
    if (canonical.isEmpty())
        return false;
    for (auto it = openContainers().cbegin(); it != openContainers().cend(); ++it) {
        if (isBelow(canonical, it.key()))
            return true;
    }
    if (KpProductPluginFactory::exists()) {
        KpProductPluginFactory* factory = KpProductPluginFactory::instance();
        if (factory->hasMainProgramWorkingDir()
            && isBelow(canonical,
                       QFileInfo(factory->mainProgramWorkingDir().absolutePath())
                           .canonicalFilePath()))
            return true;
    }
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (host) {
        const QString resources = QFileInfo(host->resourceDir(QString())).canonicalFilePath();
        if (isBelow(canonical, resources))
            return true;
    }
    return false;
}

bool KpResource::mayRemoveOwnFolder(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.fileName().endsWith(QLatin1String(".rsc")))
        return false;
    // The parent is resolved because the keys of the container table are canonical. Only the
    // direct parent counts, so a folder deeper inside a container is refused.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return false;
    if (openContainers().contains(parent))
        return true;
    return QFileInfo(parent).fileName() == QLatin1String("own");
}

bool KpResource::mayRemoveFromOwnCategory(const QString& path)
{
    // The names createNewRecoureDir gives (eight digits, ".rsc" or not) and the numbers of
    // saved page templates.
    static const QRegularExpression ownName(QStringLiteral("^[0-9]+(\\.rsc)?$"));
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || !ownName.match(info.fileName()).hasMatch())
        return false;
    // Open product containers give no permission here, unlike in mayRemoveOwnFolder(); in return
    // the ".rsc" ending is not required.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && QFileInfo(parent).fileName() == QLatin1String("own");
}

const QStringList& KpResource::kindNames()
{
    // Entries must stay in lower case, since mimeType() and kindOfPath() look up lowered names.
    static const QStringList names{
        QStringLiteral("pagetemplates"), QStringLiteral("backgrounds"), QStringLiteral("masks"),
        QStringLiteral("frames"),        QStringLiteral("colors"),      QStringLiteral("cliparts"),
        QStringLiteral("filters"),       QStringLiteral("collages"),    QStringLiteral("dicetemplates")};
    return names;
}

QString KpResource::kindOfPath(const QString& path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Climbs before it compares, so the folder's own name does not count:
    // "/data/Masks/own/00000001" passes "own" and gives "masks". Reaching the root ends the search
    // with an empty text.
    for (;;) {
        const QFileInfo info(folder);
        const QString parent = info.absolutePath();
        if (parent == folder || info.isRoot())
            return QString();
        folder = parent;
        const QString name = QFileInfo(folder).fileName().toLower();
        if (kindNames().contains(name))
            return name;
    }
}

QImage* KpResource::loadImageThroughHost(const QString& path)
{
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    QImage* picture = host ? host->loadImage(path) : new QImage(path);
    // An empty picture is deleted and turned into null, which leaves callers a single failure
    // value to test.
    if (picture && picture->isNull()) {
        delete picture;
        picture = nullptr;
    }
    return picture;
}

KpResource* KpResource::browserResource(const QModelIndex& index,
                                        const KpBrowserResource* browser)
{
    if (!browser || !browser->model() || !index.isValid())
        return nullptr;
    return browser->model()->resource(index);
}

KpGScene* KpResource::browserScene(const KpBrowserResource* browser)
{
    if (!browser || !browser->layoutWidget())
        return nullptr;
    return browser->layoutWidget()->getCurrentScene();
}

bool KpResource::isSafePathSegment(const QString& text)
{
    return KpPLUGIN::KpPathRules::isSafePathSegment(text);
}

bool KpResource::isSafeNamePart(const QString& text)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // The pattern alone would accept "." and "..", so they are excluded by name; an empty text
    // fails because at least one character is required.
    return text != QLatin1String("..") && text != QLatin1String(".")
           && allowed.match(text).hasMatch();
}

} // namespace fun_040904
