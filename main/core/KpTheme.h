#ifndef KPTHEME_H
#define KPTHEME_H

// A theme: a ready-made complex product that a product-editor plug-in offers as a starting
// point. It lies in the plug-in's "themes" folder, directly or in a category folder, as
// "<theme>/cpr/" (the product container) with "<theme>/cpr/theme/info.xml" and
// "info_<language>.xml" (root "info", one child element per entry).
//
// Reading a theme never writes: entries it derives (a missing "name", the "plugin") are kept in
// memory and written only into the theme folder of a new product's container
// (writeEntriesInto).

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QPixmap>

class KpCPRContainer;

class KpTheme : public QObject
{
    Q_OBJECT
public:
    KpTheme();
    // Reads the theme of the plug-in with that name and category (empty: none). Names that
    // are not single path components leave the theme invalid.
    KpTheme(const QString& plugin, const QString& name, const QString& category);

    bool isValid() const { return valid; }
    QString pluginName() const { return myPlugin; }
    QString themeName() const { return myName; }
    QString category() const { return myCategory; }
    // The "cpr/theme/" folder of the theme, ending in "/".
    QString themeFolderPath() const { return myThemeFolder; }
    QString title() const { return entry(QStringLiteral("title")); }
    // The theme's product container folder ("cpr/" of the theme, ending in "/"); empty when
    // unknown.
    QString container() const;
    // Reads the theme a product container was made from (its "theme" folder); false when the
    // container names no valid theme.
    bool updateFromContainer(KpCPRContainer* container);
    // One entry of the description ("title", "referencedproductid", ...).
    QString entry(const QString& key) const { return myEntries.value(key); }
    QMap<QString, QString> entries() const { return myEntries; }
    // The theme's picture ("thumbnail.jpg" of the theme folder, else of its container).
    QPixmap icon() const;

    // Adds the entry to the theme's "info.xml" and to the entries; false (entries unchanged)
    // when the file cannot be parsed or written.
    bool addToXML(const QString& key, const QString& value);
    // Writes the entries missing from "<container>/theme/info.xml" into it (a fresh document
    // when there is none; an unparsable one is left alone): a new product made from the theme
    // carries its name and plug-in.
    bool writeEntriesInto(const QString& containerPath) const;

    // ---- class operations --------------------------------------------------------------
    // New themes of the plug-in (of the category folder when one is given), sorted by folder
    // name; the caller owns the list and the themes.
    static QList<KpTheme*>* themesForPlugin(const QString& plugin, const QString& category);
    // The plug-in's themes folder; empty when it has no sub-folder (no themes).
    static QString determinePluginDirectoryPath(const QString& plugin);
    // The plug-in's "themes" folder in its installed resources, whether or not it exists;
    // empty for an unsafe name.
    static QString themesFolder(const QString& plugin);
    static QPixmap iconForPlugin(const QString& plugin);
    // A text of the themes folder's "info_<language>.xml"; null when missing.
    static QString nodeFromFile(const QString& plugin, const QString& tag);
    static QString pluginWizardDescription(const QString& plugin);
    static QString pluginWizardNoThemeSelected(const QString& plugin);
    static QString pluginWizardAutoFillDescription(const QString& plugin);

private:
    void readEntries();
    static bool addEntriesToFile(const QString& path, const QMap<QString, QString>& entries,
                                 bool missingOnly);

    QString myPlugin;
    QString myName;
    QString myThemesFolder;
    QString myThemeFolder;
    bool valid = false;
    QMap<QString, QString> myEntries;
    QString myCategory;
};

#endif // KPTHEME_H
