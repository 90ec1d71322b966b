#ifndef KPALBUM_H
#define KPALBUM_H

#include "KpAlbumAbstract.h"

#include <QtCore/QMap>

class KpAlbumController;

// A user album: a named collection whose pictures are copied into the image store and whose
// content is kept in the user-album file of the same name in the album folder of the data
// root.  One line per picture: the internal store name, TAB, the title, LF; Latin-1 text.
//
// Open albums are shared: retrieveAlbum hands out the one object of a name and counts its
// holders; releaseAlbum deletes it when the last holder lets go.
class KpAlbum : public KpAlbumAbstract
{
    Q_OBJECT
public:
    explicit KpAlbum(const QString& name);
    ~KpAlbum() override;

    // ---- registry of open user albums ---------------------------------------------------------
    static KpAlbum* retrieveAlbum(const QString& name);
    static void releaseAlbum(KpAlbum* album);
    // The number of holders of an album (0 when it is not registered).
    static int holders(const KpAlbum* album);

    // ---- album files --------------------------------------------------------------------------
    // The names of all user-album files (the folder's own order); the default name when none.
    static QStringList getAlbums();
    // "Album from <date>" with a date that is usable in a file name.
    static QString defaultName();
    // Deletes the album file of that name; whether that succeeded.
    static bool remove(const QString& name);
    // Whether a name may name an album file: not empty, no "/" or "\", no leading ".", no
    // control characters.
    static bool isValidName(const QString& name);
    // The path of the album file of a name (empty for a name that is not valid).
    static QString albumFilePath(const QString& name);

    // Whether an album could be given this name: a valid name that no album file and no open
    // album bears.
    static bool isFreeName(const QString& name);

    // ---- album operations ------------------------------------------------------------------
    // Writes the album file; the controller is not used.  The placeholder album is never
    // written (true).  The file is replaced only when it was written completely.
    virtual bool save(KpAlbumController* controller = nullptr);
    // What became of a change whose album file could not be written.
    enum class NotSaved {
        ShownUntilQuit, // the change stays while the program runs; the file keeps the last save
        NotRemoved,     // the pictures stay in the album
        NotRenamed,     // the album keeps its name
        NotMade         // no album was made
    };
    // Writes the album file as save does; when it cannot be written, the customer is told in
    // the album's one box what became of the change, and false is answered.  Every change the
    // customer makes to an album is written through here.
    bool saveOrTell(NotSaved consequence);
    // Gives the album another name: writes the file of the new name, then removes the old
    // file.  False (nothing changed) for a name that isFreeName refuses, and when the new file
    // cannot be written (then the customer is told, as saveOrTell tells).
    virtual bool setName(const QString& newName);
    // Reads the album file of a name; a missing file gives an empty album.
    virtual void load(const QString& name);

    bool addImage(const KpImagePtr& image) override;
    void deleteImages(const QModelIndexList& indexes) override;
    using KpAlbumAbstract::deleteImages;
    void addImagesThreaded(const QList<KpAlbumPathPair>& pairs) override;
    QString albumLoaded() override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;

private:
    // Writes these pictures as the file of the album of that name, whole or not at all; on
    // failure the customer is told under the album's present name.
    bool writeOrTell(const QString& fileName, const QList<KpImagePtr>& pictures,
                     NotSaved consequence);
    // Writes these pictures as the file of the album of that name, whole or not at all.
    static bool write(const QString& fileName, const QList<KpImagePtr>& pictures);

    static QMap<QString, KpAlbum*> albumObjects;
    static QMap<KpAlbum*, int> albumRefcount;
};

#endif // KPALBUM_H
