/*
 * Looks up the picture, thumbnail and description files of a product by trying a list of names in
 * a list of folders. The suffix form of tryNames gathers folders and names and goes through
 * pathsOfStandardProductFileResearch, which asks pathsOfStandardProductAspectFileResearch for one
 * name at a time; that function also follows link files. productImage, productText and
 * buildThumbnail build on the first path found. A second tryNames with ready-made base names tests
 * plain file paths directly and ignores links. Nothing is cached, so each call reads the folders
 * again.
 */
#include "KpProductFileResearch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QStringConverter>
#include <QTextStream>

#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpImageLoader.h"
#include "KpOfflineClientFactory.h"
#include "KpProductList.h"

namespace {
const QString defaultName = QStringLiteral("default");

// Both kinds of slash count on every platform, because names and link lines come from data that
// may have been written for another one.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Expects an already cleaned path. The slash added to the folder keeps siblings out: with folder
// "/data/info" the path "/data/info/a" passes and "/data/info2/a" does not. A root such as "/"
// ends in a slash already and gets no second one.
bool underFolder(const QString& path, const QString& folder)
{
    const QString base = QDir::cleanPath(folder);
    if (path == base)
        return true;
    return path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
}
} // namespace

// The plug-in's folder comes first, so for one and the same name its files win over those of the
// general folder.
QStringList KpProductFileResearch::folders(const KpAbstractProduct& product)
{
    QStringList result;
    KpConfig* config = KpConfig::instance();
    if (!product.pluginName().isEmpty()) {
        const QString pluginFolder =
            config->addPluginsResourcePath(QStringLiteral("specialinfos"), product.pluginName());
        if (!pluginFolder.isEmpty())
            result.append(pluginFolder);
    }
    result.append(config->specialinfosDirectory());
    return result;
}

QStringList KpProductFileResearch::researchNames(const KpAbstractProduct& product)
{
    QStringList names;
    names << product.productID() << product.name() << product.productLine()
          << product.genericName();

    // Property values by their sort number; of several with the same number the one last in
    // name order counts.
    QMap<int, QString> bySort;
    const KpProductPropertyMap properties = product.properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (it.value())
            bySort.insert(it.value()->sort, it.value()->value);
    }
    // The map hands its values out by ascending sort number, so the property with the smallest
    // number is tried first.
    names << bySort.values();
    names << defaultName;
    return names;
}

// Rejects the two dot names only as a whole, so "a..b" passes; without a separator it cannot climb
// out of the folder.
bool KpProductFileResearch::isSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (isSeparator(c) || c == QChar(0))
            return false;
    }
    return true;
}

QString KpProductFileResearch::resolveLinkLine(const QString& folder, const QString& line)
{
    if (line.isEmpty())
        return QString();
    // Works on a copy with one kind of slash, so that "..\x" is recognised as well as "../x".
    // Whole segments are compared, which lets a file name such as "a..b" through.
    const QStringList segments =
        QString(line).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")) || line.contains(QChar(0))) {
        qWarning().noquote() << "KpProductFileResearch::resolveLinkLine --- WARNING: link line"
                             << line << "leaves its folder; ignored.";
        return QString();
    }

    QString base;
    QString rest = line;
    // A leading separator means the data root, not the root of the file system. All leading
    // separators go: "//pics/a.jpg" becomes "pics/a.jpg" under the root directory.
    if (isSeparator(line.at(0))) {
        base = KpConfig::instance()->rootDirectory();
        while (!rest.isEmpty() && isSeparator(rest.at(0)))
            rest.remove(0, 1);
    } else {
        base = QDir(folder).absolutePath();
    }
    if (base.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + rest);
    if (!underFolder(path, base))
        return QString();
    return path;
}

// The first folder with a usable hit supplies the whole result; hits of several folders are not
// mixed. A folder whose hits all fall to the extension filter counts as empty, and the search goes
// on.
QStringList KpProductFileResearch::pathsOfStandardProductAspectFileResearch(
    const QString& name, const QStringList& folders, const QStringList& extensions)
{
    if (!isSafeName(name))
        return QStringList();

    const QString linkName = name + QStringLiteral(".link");
    // The dot belongs to the prefix so that the name "12" finds "12.jpg" but not "123.jpg".
    const QString prefix = name + QLatin1Char('.');
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // Directories are listed too, because a product's resource may be a folder. Sorting by
        // name fixes which hit comes first, and callers often take just that one.
        const QStringList entries = dir.entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);

        QStringList found;
        for (const QString& entry : entries) {
            if (entry != name && !entry.startsWith(prefix))
                continue;
            // A link file stands for the paths it lists and does not appear in the result itself.
            // Lines that resolve to nothing or to a missing file are dropped.
            if (entry == linkName) {
                QFile link(dir.absoluteFilePath(entry));
                if (!link.open(QIODevice::ReadOnly))
                    continue;
                const QStringList lines = QString::fromLatin1(link.readAll()).split(QLatin1Char('\n'));
                for (QString line : lines) {
                    if (line.endsWith(QLatin1Char('\r')))
                        line.chop(1);
                    if (line.isEmpty())
                        continue;
                    const QString path = resolveLinkLine(dir.absolutePath(), line);
                    if (!path.isEmpty() && QFileInfo::exists(path))
                        found.append(path);
                }
            } else {
                found.append(dir.absoluteFilePath(entry));
            }
        }

        if (!extensions.isEmpty()) {
            QStringList kept;
            for (const QString& path : qAsConst(found)) {
                const QString fileName = QFileInfo(path).fileName();
                // Takes the text after the last dot, compared case-sensitively, and does so for
                // link targets by their own names. A name without a dot fails the filter.
                const int dot = fileName.lastIndexOf(QLatin1Char('.'));
                if (dot >= 0 && extensions.contains(fileName.mid(dot + 1)))
                    kept.append(path);
            }
            found = kept;
        }
        if (!found.isEmpty())
            return found;
    }
    return QStringList();
}

// Names form the outer loop and folders the inner one: a file named by product ID in the last
// folder beats a file named by product name in the first.
QStringList KpProductFileResearch::pathsOfStandardProductFileResearch(
    const KpAbstractProduct& product, const QStringList& folders, const QString& suffix,
    bool plainNamesAllowed, const QStringList& extensions)
{
    if (folders.isEmpty())
        return QStringList();

    const QStringList names = researchNames(product);
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        if (!suffix.isEmpty()) {
            QStringList found =
                pathsOfStandardProductAspectFileResearch(name + suffix, folders, extensions);
            if (!found.isEmpty())
                return found;
            // At the last name the suffix is also tried alone, so "_preview" looks for
            // "default_preview" and then "preview".
            if (name == defaultName) {
                const QString alone =
                    suffix.startsWith(QLatin1Char('_')) ? suffix.mid(1) : suffix;
                found = pathsOfStandardProductAspectFileResearch(alone, folders, extensions);
                if (!found.isEmpty())
                    return found;
            }
        }
        if (plainNamesAllowed || suffix.isEmpty()) {
            const QStringList found =
                pathsOfStandardProductAspectFileResearch(name, folders, extensions);
            if (!found.isEmpty())
                return found;
        }
    }
    return QStringList();
}

// Tries the suffix with all names before it falls back to plain names. A thumbnail request for ID
// 4711 thus checks "4711t" and the other names with "t" first, and only then the full-size picture
// "4711".
QString KpProductFileResearch::tryNames(const KpAbstractProduct& product, const QString& suffix,
                                        const QStringList& extensions)
{
    const QStringList searched = folders(product);
    QStringList found;
    if (!suffix.isEmpty())
        found = pathsOfStandardProductFileResearch(product, searched, suffix, false, extensions);
    if (found.isEmpty())
        found = pathsOfStandardProductFileResearch(product, searched, QString(), true, extensions);
    return found.isEmpty() ? QString() : found.first();
}

// The order of the two extensions has no effect here, since they only filter a list sorted by
// name: "12.jpg" comes before "12.xpm".
QString KpProductFileResearch::productImage(const KpAbstractProduct& product, bool thumbnail)
{
    return tryNames(product, thumbnail ? QStringLiteral("t") : QString(),
                    QStringList() << QStringLiteral("xpm") << QStringLiteral("jpg"));
}

QString KpProductFileResearch::readDescription(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString text;
    if (!in.atEnd())
        text = in.readLine();
    while (!in.atEnd())
        text += in.readLine() + QLatin1Char(' ');
    return text;
}

QString KpProductFileResearch::productText(const KpAbstractProduct& product)
{
    return readDescription(tryNames(product, QString(), QStringList(QStringLiteral("txt"))));
}

// The loaded picture belongs to this function and is deleted on both ways out after loading.
// Without myFactory the picture is fitted into 120 by 120 with its proportions kept, so 1200 by
// 800 becomes 120 by 80.
QPixmap* KpProductFileResearch::buildThumbnail(const KpAbstractProduct& product)
{
    const QString path = productImage(product, true);
    if (path.isEmpty())
        return nullptr;
    KpImageLoader* loader = KpImageLoader::loader(path);
    if (!loader)
        return nullptr;
    QImage* picture = loader->load(path, nullptr, nullptr);
    if (!picture)
        return nullptr;
    if (picture->isNull()) {
        delete picture;
        return nullptr;
    }
    QImage thumbnail;
    if (myFactory)
        thumbnail = myFactory->createThumbnail(picture);
    else
        thumbnail = picture->scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    delete picture;
    if (thumbnail.isNull())
        return nullptr;
    return new QPixmap(QPixmap::fromImage(thumbnail));
}

QStringList KpProductFileResearch::possibleFileNames(const KpAbstractProduct& product,
                                                     bool thumbnail)
{
    const QString lowest = KpProductList::instance()->findLowestProductID(product.name());
    QStringList names;
    if (thumbnail) {
        names << lowest + QLatin1Char('t') << product.productID() + QLatin1Char('t')
              << product.name() + QLatin1Char('t') << product.genericName() + QLatin1Char('t');
    }
    names << lowest << product.productID() << product.name() << product.genericName()
          << defaultName;
    return names;
}

// Here the folder is the outer loop, then the base name, then the extension, so any hit in the
// first folder beats a better name in the second. The order of the extensions counts too.
QString KpProductFileResearch::tryNames(const KpAbstractProduct& product,
                                        const QStringList& baseNames,
                                        const QStringList& extensions)
{
    const QStringList searched = folders(product);
    for (const QString& folder : searched) {
        for (const QString& base : baseNames) {
            if (!isSafeName(base))
                continue;
            for (const QString& extension : extensions) {
                if (!isSafeName(extension))
                    continue;
                const QFileInfo info(folder + QLatin1Char('/') + base + QLatin1Char('.')
                                     + extension);
                if (info.isFile())
                    return info.absoluteFilePath();
            }
        }
    }
    return QString();
}
