#ifndef KPRESOURCE_H
#define KPRESOURCE_H

// Every resource of the editor (templates, backgrounds, masks, cliparts, frames, filters,
// colours, styles, the customer's pictures inside a product) is a folder. KpResource is that
// folder: it reads the display name and tooltip of the info file of the current language,
// loads "thumb.jpg", derives the MIME type from the kind folder two levels up, tells own
// (".rsc", writable) resources from shipped ones and makes the numbered folders of new own
// resources.
//
// Own folders are removed only when they lie directly in a product container that is open in
// this process or in an "own" category folder, and carry a name the program gives its own
// resources; anything else is refused and logged.

#include <QtCore/QDir>
#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtXml/QDomDocument>

namespace fun_040904 {

class KpBrowserResource;
class KpGScene;

class KpResource : public QDir
{
public:
    explicit KpResource(const QString& path);
    explicit KpResource(const QDir& dir);
    KpResource(const KpResource&) = delete;
    KpResource& operator=(const KpResource&) = delete;
    virtual ~KpResource();

    virtual QPixmap thumb(bool quiet = false);
    virtual QString toolTip() const;
    virtual QString mimeType();
    virtual bool removeIfAllowed();
    // Removes an own resource of a browser's "own" category with everything in it (the
    // remove button of the resource browsers). True only when the folder is gone afterwards.
    bool removeOwnCategoryResource();
    virtual bool addResourceToScene(const QModelIndex& index, const KpBrowserResource* browser);
    virtual bool edit() { return false; }

    bool editAndSave();
    bool isReadOnly() const;
    QDomDocument infoDocument() const;
    QString name() const;
    QString relativePath() const;

    // Writes the document (indent 1, UTF-8) through a save file: a failed save keeps what was
    // there before.
    static bool saveDom(const QString& path, const QDomDocument& document);
    // A new empty folder "NNNNNNNN" (".rsc" with the flag) in the parent; *ok tells whether
    // it could be made.
    static QDir createNewRecoureDir(const QDir& parent, bool ownSuffix, bool* ok = nullptr);

    // Product containers open in this process (counted); own pictures may be removed there.
    static void addProductContainer(const QString& path);
    static void removeProductContainer(const QString& path);
    // Whether new files may be written at the path: inside the data root, the plug-in's
    // resources or an open product container (links resolved, nothing above followed).
    static bool isInsideWritableRoots(const QString& path);
    // Whether an own folder may be removed: not a link, lying directly in an open product
    // container or in an "own" category folder.
    static bool mayRemoveOwnFolder(const QString& path);
    // Whether a folder may be removed from an "own" category folder: not a link, lying
    // directly in a folder named "own", and named as the program names new own resources
    // (colours, frames, filters "00000001" or "00000001.rsc", page templates "1", "2", ...).
    static bool mayRemoveFromOwnCategory(const QString& path);
    // IDs and layout names that become parts of file names.
    static bool isSafeNamePart(const QString& text);
    // Product IDs that name folders and files: any text that stays one path segment (not
    // empty, not "." or "..", no "/", "\\" or ":", no control characters), blanks and
    // umlauts included.
    static bool isSafePathSegment(const QString& text);
    // The kind of a resource folder: the name of its nearest ancestor folder that is named
    // like one of the nine kinds ("pagetemplates" … "dicetemplates", letter case ignored),
    // in lower case; empty when no ancestor is. Never a part of a longer folder name.
    static QString kindOfPath(const QString& path);
    static const QStringList& kindNames();
    // A picture read through the host's loader (Qt's reader without a host); null when it
    // cannot be read. The caller owns it.
    static QImage* loadImageThroughHost(const QString& path);

    static quint32 myCurrentNumber;

protected:
    void dropThumbCache();
    // What a double click in a browser works on: the resource of the browser's row and the
    // current scene of the browser's editor widget (null when there is none).
    static KpResource* browserResource(const QModelIndex& index, const KpBrowserResource* browser);
    static KpGScene* browserScene(const KpBrowserResource* browser);

    QPixmap* myThumb = nullptr;
    mutable QString* myToolTip = nullptr;
};

} // namespace fun_040904

#endif // KPRESOURCE_H
