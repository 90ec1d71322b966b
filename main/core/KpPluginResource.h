#ifndef KPPLUGINRESOURCE_H
#define KPPLUGINRESOURCE_H

// One resource folder of a product-editor plug-in (for instance a style in the plug-in's
// "styles" folder), with its name, description, tooltip and thumbnail.
// TODO(main/core): the info document ("info_<language>.xml") and the thumbnail are not read
// yet; every value answers empty with a warning.

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtGui/QPixmap>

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
};

#endif // KPPLUGINRESOURCE_H
