#ifndef KPIPHOTO_H
#define KPIPHOTO_H

// The iPhoto library: its album file "<home>/Pictures/iPhoto Library/AlbumData.xml" (a property
// list) is read once, never written. Only "<key>" elements are keys; the value of a key is the
// next element. The album icons come from the iPhoto application when it is installed; on this
// platform there is none unless KP_IPHOTO_APP names its folder ("…/iPhoto.app").

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>

class QComboBox;
class QDomElement;

class KpiPhotoImage : public QObject
{
    Q_OBJECT
public:
    explicit KpiPhotoImage(int key) : QObject(nullptr), key(key) {}

    int key;
    QString caption;
    QString imagePath;
    QString thumbPath;
    QString originalPath;
};

class KpiPhotoAlbum : public QObject
{
    Q_OBJECT
public:
    KpiPhotoAlbum() : QObject(nullptr) {}

    void addImage(KpiPhotoImage* image) { images << image; }
    // The picture paths, in album order.
    QStringList imagesForAlbum() const;
    // The album's icon from the iPhoto application, else the folder icon.
    QIcon icon(const QString& applicationVersion) const;
    // The icon file of an album type in the tables of iPhoto 6 and of later versions.
    static QString iconVersion6(const QString& albumType);
    static QString iconVersion8(const QString& albumType);
    // The icon file for the album type under that application version ("6…": iPhoto 6).
    static QString iconFileFor(const QString& albumType, const QString& applicationVersion);

    int albumId = 0;
    int parentId = 0;
    QString name;
    QString albumType;
    QList<KpiPhotoImage*> images;
};

class KpiPhoto : public QObject
{
    Q_OBJECT
public:
    // The library of the user's home folder, read on the first call, when it holds at least one
    // album; else null.
    static KpiPhoto* instance();
    // Reads the library file (tests read fixtures with it).
    explicit KpiPhoto(const QString& libraryFile);
    ~KpiPhoto() override;

    // "<home>/Pictures/iPhoto Library/AlbumData.xml".
    static QString libraryFile();
    // The iPhoto application folder, empty when it is not installed.
    static QString applicationFolder();
    // Forgets the library read by instance() (tests).
    static void resetInstance();

    QString applicationVersion() const { return myVersion; }
    const QList<KpiPhotoAlbum*>& albums() const { return myAlbums; }
    QStringList albumNames() const;
    QStringList imagesForAlbum(const int& position) const;
    QIcon iconForAlbum(const int& position) const;
    // The icon of the library entry: the application's, else the folder icon.
    QIcon icon() const;
    // A new combo box of the albums (with icons when the application is installed); owned by
    // the caller.
    QComboBox* comboBox() const;

private:
    void readImages(const QDomElement& list);
    void readAlbums(const QDomElement& array);

    QString myVersion;
    QHash<int, KpiPhotoImage*> myImages;
    QList<KpiPhotoAlbum*> myAlbums;
};

#endif
