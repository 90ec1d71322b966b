/*
 * Represents a theme as a folder and a table of entries read from its XML files, and answers
 * class-level questions about a plug-in's themes, icon and wizard texts. The naming constructor
 * and updateFromContainer() check plug-in, name and category before they build paths or mark the
 * theme valid. The class-level lookups go through determinePluginDirectoryPath(), whose empty
 * answer means that there is nothing to offer. Changes to description files go through
 * addEntriesToFile(), which extends an existing file or starts a new one.
 */
#include "KpTheme.h"
#include "KpWholeFile.h"

#include "KpApplicationConfig.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace {

// The context is spelled out because this free function has no tr() of its own; it must match the
// context in the translation files.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpTheme", english),
                           QCoreApplication::translate("KpTheme", german));
}

QString qtLanguage()
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    return config ? config->qtlanguage() : QString();
}

// Reads the entries of one description file into the table; false when it cannot be parsed.
void readInto(const QString& path, QMap<QString, QString>& entries)
{
    // A file that cannot be opened is passed over without a message, so a theme may lack its
    // language file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file)) {
        qDebug().noquote() << "Can't parse " + path;
        return;
    }
    // insert() replaces, so the last of several elements with the same tag wins, within one file
    // and across files read into the same table.
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        entries.insert(e.tagName(), e.text());
}

// A theme's or category's folder name: any name that is one path segment.
bool isComponent(const QString& name)
{
    return KpConfig::isSafePathSegment(name);
}

} // namespace

KpTheme::KpTheme() : QObject(nullptr) {}

KpTheme::KpTheme(const QString& plugin, const QString& name, const QString& category)
    : QObject(nullptr), myPlugin(plugin), myName(name), myCategory(category)
{
    // These names become parts of paths. A refused one ends construction before folders and
    // entries are set.
    if (!KpConfig::isSafePluginName(plugin) || !isComponent(name) ||
        (!category.isEmpty() && !isComponent(category))) {
        qWarning().noquote() << QStringLiteral("KpTheme --- WARNING: refused theme '%1' (category "
                                               "'%2') of plug-in '%3'.")
                                    .arg(name, category, plugin);
        return;
    }
    myThemesFolder = determinePluginDirectoryPath(plugin);
    // Category "family" and name "classic" give a path ending in "/family/classic/cpr/theme/";
    // without a category that part drops out. Other methods append file names directly, so the
    // final slash must stay.
    myThemeFolder = myThemesFolder + QLatin1Char('/') +
                    (category.isEmpty() ? QString() : category + QLatin1Char('/')) + name +
                    QStringLiteral("/cpr/theme/");
    readEntries();
    // Derived entries stay in memory; the installed theme is not changed.
    if (myEntries.value(QStringLiteral("name")).isEmpty())
        myEntries.insert(QStringLiteral("name"), name);
    // The name from the description is kept when it is not empty, but the plug-in is overwritten
    // whenever it differs from the one asked for.
    if (myEntries.value(QStringLiteral("plugin")) != plugin)
        myEntries.insert(QStringLiteral("plugin"), plugin);
    valid = true;
}

void KpTheme::readEntries()
{
    // The order matters: a tag in the language file replaces the same tag from info.xml, while
    // tags found only in info.xml keep their text.
    readInto(myThemeFolder + QStringLiteral("info.xml"), myEntries);
    readInto(myThemeFolder + QStringLiteral("info_%1.xml").arg(qtLanguage()), myEntries);
}

bool KpTheme::updateFromContainer(KpCPRContainer* container)
{
    if (!container || !container->isValid())
        return false;
    const QString folder = container->path() + QStringLiteral("/theme/");
    // Read into a local table first, so that a refused container leaves this theme unchanged.
    QMap<QString, QString> entries;
    readInto(folder + QStringLiteral("info.xml"), entries);
    const QString plugin = entries.value(QStringLiteral("plugin"));
    const QString name = entries.value(QStringLiteral("name"));
    const QString category = entries.value(QStringLiteral("category"));
    if (!KpConfig::isSafePluginName(plugin) || !isComponent(name) ||
        (!category.isEmpty() && !isComponent(category))) {
        qWarning().noquote() << "KpTheme::updateFromContainer --- WARNING: no usable theme in"
                             << folder;
        return false;
    }
    myPlugin = plugin;
    myName = name;
    myCategory = category;
    // From here on the theme lives in the container's folder, so addToXML() writes there and not
    // into the installed themes.
    myThemeFolder = folder;
    myThemesFolder = determinePluginDirectoryPath(plugin);
    valid = true;
    // readEntries() only inserts, so entries of the former theme would otherwise remain.
    myEntries.clear();
    readEntries();
    return true;
}

QString KpTheme::container() const
{
    if (myThemeFolder.isEmpty())
        return QString();
    // "/a/cpr/theme/" splits into "", "a", "cpr", "theme" and "". The empty last part goes first,
    // then "theme", which leaves "/a/cpr/". Without the final slash, takeLast() already removes
    // "theme" and the result is the same.
    QStringList parts = myThemeFolder.split(QLatin1Char('/'));
    if (parts.takeLast().isEmpty() && !parts.isEmpty())
        parts.removeLast(); // "theme"
    return parts.join(QLatin1Char('/')) + QLatin1Char('/');
}

QPixmap KpTheme::icon() const
{
    for (const QString& path : { myThemeFolder + QStringLiteral("thumbnail.jpg"),
                                 container() + QStringLiteral("thumbnail.jpg") }) {
        // With an empty theme folder both paths shrink to a bare "thumbnail.jpg", which would be
        // looked up in the working directory.
        if (!myThemeFolder.isEmpty() && QFileInfo::exists(path))
            return QPixmap(path);
    }
    qDebug().noquote() << "No image for this theme " + myName;
    return QPixmap();
}

bool KpTheme::addEntriesToFile(const QString& path, const QMap<QString, QString>& entries,
                               bool missingOnly)
{
    QDomDocument document;
    QFile in(path);
    if (in.exists()) {
        // A file that does not parse or has another root element is left alone, since writing
        // would replace its whole content.
        if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in) ||
            document.documentElement().tagName() != QLatin1String("info")) {
            qWarning().noquote() << "KpTheme --- WARNING: not changing the unreadable" << path;
            return false;
        }
        in.close();
    } else {
        document.appendChild(document.createElement(QStringLiteral("info")));
    }
    QDomElement root = document.documentElement();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        // Without missingOnly a second element with the same tag is appended. readInto() keeps the
        // last one, so the new value wins when this file is read again.
        if (missingOnly && !root.firstChildElement(it.key()).isNull())
            continue;
        QDomElement element = document.createElement(it.key());
        element.appendChild(document.createTextNode(it.value()));
        root.appendChild(element);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return KpPLUGIN::writeWholeFile(path, document.toByteArray(1));
}

bool KpTheme::addToXML(const QString& key, const QString& value)
{
    if (myThemeFolder.isEmpty() || key.isEmpty())
        return false;
    QMap<QString, QString> entry;
    entry.insert(key, value);
    // The file comes first, so after a failed write the table does not hold a value that was never
    // stored.
    if (!addEntriesToFile(myThemeFolder + QStringLiteral("info.xml"), entry, false))
        return false;
    myEntries.insert(key, value);
    return true;
}

bool KpTheme::writeEntriesInto(const QString& containerPath) const
{
    if (!valid || containerPath.isEmpty())
        return false;
    QMap<QString, QString> derived;
    derived.insert(QStringLiteral("name"), myEntries.value(QStringLiteral("name")));
    derived.insert(QStringLiteral("plugin"), myEntries.value(QStringLiteral("plugin")));
    if (!myCategory.isEmpty())
        derived.insert(QStringLiteral("category"), myCategory);
    // With missingOnly set, a description already in the container keeps its own values and only
    // absent tags are filled in.
    return addEntriesToFile(containerPath + QStringLiteral("/theme/info.xml"), derived, true);
}

// ---------------------------------------------------------------------------------------------
// class operations

QString KpTheme::themesFolder(const QString& plugin)
{
    // A call before the configuration exists gives an empty path instead of using the missing
    // instance.
    if (!isComponent(plugin) || !KpConfig::hasInstance())
        return QString();
    return KpConfig::instance()->addPluginsResourcePath(QStringLiteral("themes"), plugin);
}

QString KpTheme::determinePluginDirectoryPath(const QString& plugin)
{
    const QString folder = themesFolder(plugin);
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    // A folder without subfolders counts as no themes folder. iconForPlugin() and nodeFromFile()
    // then find nothing either, even if their file lies there.
    if (!dir.exists() || dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        return QString();
    return dir.absolutePath();
}

QList<KpTheme*>* KpTheme::themesForPlugin(const QString& plugin, const QString& category)
{
    // The result is never null, only empty when nothing is found. The caller has to delete the
    // list and the themes in it, which have no QObject parent.
    auto* themes = new QList<KpTheme*>();
    const QString folder = determinePluginDirectoryPath(plugin);
    if (folder.isEmpty())
        return themes;
    // Checked before cd(), which would also follow a path of several segments.
    if (!category.isEmpty() && !isComponent(category))
        return themes;
    QDir dir(folder);
    if (!category.isEmpty() && !dir.cd(category))
        return themes;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // A folder whose name is refused is not offered (it would be a row without title).
        auto* theme = new KpTheme(plugin, name, category);
        if (theme->isValid())
            themes->append(theme);
        else
            delete theme;
    }
    return themes;
}

QPixmap KpTheme::iconForPlugin(const QString& plugin)
{
    const QString folder = determinePluginDirectoryPath(plugin);
    if (!folder.isEmpty()) {
        // The PNG is preferred when both files exist.
        for (const QString& name : { QStringLiteral("thumbnail.png"), QStringLiteral("thumbnail.jpg") }) {
            const QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(path))
                return QPixmap(path);
        }
    }
    qDebug().noquote() << "No image for generic theme icon " + plugin;
    return QPixmap();
}

QString KpTheme::nodeFromFile(const QString& plugin, const QString& tag)
{
    const QString folder = determinePluginDirectoryPath(plugin);
    if (folder.isEmpty())
        return QString();
    // Only the language file is asked, with no fallback to info.xml; when it is missing, the
    // callers below use their built-in texts.
    const QString path = folder + QStringLiteral("/info_%1.xml").arg(qtLanguage());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument document;
    if (!document.setContent(&file)) {
        qDebug().noquote() << "Can't parse " + path;
        return QString();
    }
    // Takes the first element with this tag, whereas readInto() keeps the last.
    const QDomElement element = document.documentElement().firstChildElement(tag);
    if (element.isNull())
        return QString();
    // Present but empty: an empty, not a null text.
    const QString text = element.text();
    return text.isNull() ? QStringLiteral("") : text;
}

QString KpTheme::pluginWizardDescription(const QString& plugin)
{
    const QString text = nodeFromFile(plugin, QStringLiteral("pluginwizarddescription"));
    // An empty element leads to the built-in text here, unlike in the two methods below.
    if (!text.isEmpty())
        return text;
    return tr2("<qt>You can choose between a fully free layout or one of the following themes.</qt>",
               "@<qt>Sie können ein freies Layout oder eine der folgenden Vorlagen wählen.</qt>");
}

QString KpTheme::pluginWizardNoThemeSelected(const QString& plugin)
{
    const QString text = nodeFromFile(plugin, QStringLiteral("pluginwizardnothemeselected"));
    // Null means that the file or the tag is missing. An element that is present but empty is
    // returned as it is, so a plug-in can blank this text.
    if (!text.isNull())
        return text;
    return tr2("Free Layout", "@Freies Layout");
}

QString KpTheme::pluginWizardAutoFillDescription(const QString& plugin)
{
    const QString text = nodeFromFile(plugin, QStringLiteral("pluginwizardautofilldescription"));
    // The same null test as above: only a missing text is replaced by the built-in one.
    if (!text.isNull())
        return text;
    return tr2("<qt>Choose any of your image directories and its images will be used to set up "
               "the product.</qt>",
               "@<qt>Wählen Sie ein Bilderverzeichnis, um Ihren Artikel automatisch zu "
               "befüllen.</qt>");
}
