#ifndef KPPLUGINRESOURCE_H
#define KPPLUGINRESOURCE_H

// One resource folder of a product-editor plug-in (for instance a style in the plug-in's
// "styles" folder), with its name, description, tooltip and thumbnail. The texts come from
// "info_<language>.xml" (root element with the children "name", "description", "tooltip"),
// the picture from "thumb.jpg". Name, tooltip and thumbnail are read once, on first use; a
// copy reads its own.

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtXml/QDomDocument>

class KpPluginResource : public QDir
{
public:
    explicit KpPluginResource(const QDir& folder);
    KpPluginResource(const KpPluginResource& other);
    KpPluginResource& operator=(const KpPluginResource& other);
    ~KpPluginResource();

    QString name() const;
    QString description() const;
    QString toolTip() const;
    QPixmap thumb() const;
    QString thumbAbsolutePath() const;
    // "mainworkingpath:" followed by the folder's path relative to the data root.
    QString relativePath() const;
    // The info document of the configured language, read anew (empty when it cannot be read).
    QDomDocument infoDocument() const;

private:
    QString infoText(const QString& tag) const;

    mutable bool nameRead = false;
    mutable bool toolTipRead = false;
    mutable bool thumbRead = false;
    mutable QString cachedName;
    mutable QString cachedToolTip;
    mutable QPixmap cachedThumb;
};

#endif // KPPLUGINRESOURCE_H
