#ifndef KPTHEME_H
#define KPTHEME_H

// A theme: a ready-made complex product that a product-editor plug-in offers.
// TODO(main/core): not built yet; a theme is never valid and has no container.

#include <QtCore/QObject>
#include <QtCore/QString>

class KpCPRContainer;

class KpTheme : public QObject
{
    Q_OBJECT
public:
    KpTheme();
    KpTheme(const QString& plugin, const QString& name, const QString& category);

    bool isValid() const { return false; }
    QString title() const { return QString(); }
    // The theme's product container folder (ending in "/"); empty when unknown.
    QString container() const;
    // Reads the theme a product container was made from (its "theme" folder).
    // TODO(main/core): not built yet; refuses with a warning and answers false.
    bool updateFromContainer(KpCPRContainer* container);
    // One entry of the theme's description ("title", "referencedproductid", ...).
    QString entry(const QString& key) const;

private:
    QString pluginName;
    QString themeName;
    QString category;
};

#endif // KPTHEME_H
