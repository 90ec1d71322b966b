/*
 * Reads an iPhoto album file into pictures and albums and offers them by position as names,
 * picture paths, icons or a combo box. The constructor walks the outer dictionary, fills the
 * picture table by number, and builds the albums afterwards, because an album refers to its
 * pictures by those numbers. The library object owns both sets; albums hold plain pointers into
 * the picture table. A shared library is read on first demand and kept in two function-local
 * statics until it is reset. Icons depend on the application folder and fall back to a folder
 * icon.
 */
#include "KpiPhoto.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileIconProvider>
#include <QtXml/QDomDocument>

#include <functional>

namespace {

KpiPhoto*& libraryCell()
{
    static KpiPhoto* library = nullptr;
    return library;
}

// Kept apart from the pointer because a null library has two meanings: not read yet, or read and
// found without albums. The flag tells them apart, so a missing file is not opened again on every
// call.
bool& libraryReadCell()
{
    static bool read = false;
    return read;
}

QIcon folderIcon()
{
    return QFileIconProvider().icon(QFileIconProvider::Folder);
}

// Surrounding blanks are dropped and the rest must be a whole decimal int: " 42 " gives 42, while
// "4x", an empty text or an overflowing number gives 0.
int toInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Walks a property-list dictionary: each "<key>" element names the value that follows it; the
// handler gets the key text and the value element.
void walkDictionary(const QDomElement& dictionary,
                    const std::function<void(const QString& key, const QDomElement& value)>& handle)
{
    // The key waits here until the next element that is not a key. With two keys in a row the
    // later one replaces the earlier, and a value without a key before it is skipped.
    QString pending;
    bool hasKey = false;
    for (QDomElement e = dictionary.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("key")) {
            pending = e.text();
            hasKey = true;
            continue;
        }
        if (hasKey)
            handle(pending, e);
        // The key is used up by one value; without this reset a second value in a row would be
        // handled under the same key.
        hasKey = false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// albums

QStringList KpiPhotoAlbum::imagesForAlbum() const
{
    QStringList paths;
    for (const KpiPhotoImage* image : images)
        paths << image->imagePath;
    return paths;
}

QString KpiPhotoAlbum::iconVersion8(const QString& albumType)
{
    // This is the one type whose icon differs from the older table; the others are looked up
    // there.
    if (albumType == QLatin1String("Special Roll"))
        return QStringLiteral("sl-icon_lastImport.tiff");
    return iconVersion6(albumType);
}

QString KpiPhotoAlbum::iconVersion6(const QString& albumType)
{
    static const QHash<QString, QString> table{
        { QStringLiteral("Regular"), QStringLiteral("sl-icon_album.tiff") },
        { QStringLiteral("Folder"), QStringLiteral("sl-icon_folder.tiff") },
        { QStringLiteral("Selected Event Album"), QStringLiteral("sl-icon_event.tiff") },
        { QStringLiteral("Special Roll"), QStringLiteral("sl-icon_roll.tiff") },
        { QStringLiteral("Special Month"), QStringLiteral("sl-icon_cal.tiff") },
        { QStringLiteral("Smart"), QStringLiteral("sl-icon_smartAlbum.tiff") },
    };
    // An unknown or empty album type gets the library icon instead of an empty file name.
    return table.value(albumType, QStringLiteral("sl-icon_library.tiff"));
}

// The choice rests on the first character alone: "6.0.5" takes the older table, "8.1" the newer
// one, and so does an empty version, as when the file names none.
QString KpiPhotoAlbum::iconFileFor(const QString& albumType, const QString& applicationVersion)
{
    return applicationVersion.startsWith(QLatin1Char('6')) ? iconVersion6(albumType)
                                                           : iconVersion8(albumType);
}

QIcon KpiPhotoAlbum::icon(const QString& applicationVersion) const
{
    const QString application = KpiPhoto::applicationFolder();
    if (application.isEmpty())
        return folderIcon();
    const QIcon icon(application + QStringLiteral("/Contents/Resources/") +
                     iconFileFor(albumType, applicationVersion));
    // A QIcon made from a path reports no error for a file that is missing or unreadable; it just
    // has no sizes, and that is what is tested here.
    return icon.availableSizes(QIcon::Normal).isEmpty() ? folderIcon() : icon;
}

// ---------------------------------------------------------------------------------------------
// the library

QString KpiPhoto::libraryFile()
{
    return QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml");
}

QString KpiPhoto::applicationFolder()
{
    const QString configured = qEnvironmentVariable("KP_IPHOTO_APP");
    // A configured path that is not an existing folder counts as not installed, so callers need to
    // test only for an empty string.
    return !configured.isEmpty() && QFileInfo(configured).isDir() ? configured : QString();
}

KpiPhoto* KpiPhoto::instance()
{
    if (!libraryReadCell()) {
        // Set before reading, so the attempt counts whether or not it finds albums.
        libraryReadCell() = true;
        auto* library = new KpiPhoto(libraryFile());
        if (library->myAlbums.isEmpty())
            delete library;
        else
            libraryCell() = library;
    }
    return libraryCell();
}

// Deletes the library with its albums and pictures, so pointers obtained from it earlier must not
// be used afterwards. Clearing the flag makes the next instance() call read the file again.
void KpiPhoto::resetInstance()
{
    delete libraryCell();
    libraryCell() = nullptr;
    libraryReadCell() = false;
}

KpiPhoto::KpiPhoto(const QString& path) : QObject(nullptr)
{
    QFile file(path);
    // A missing file is the normal case without iPhoto, so it leaves the library empty without a
    // warning; a file that opens but cannot be parsed is reported.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file)) {
        qWarning().noquote() << "KpiPhoto --- WARNING: cannot read the picture library" << path;
        return;
    }
    // Stays a null element when the file has no album list; readAlbums() then finds no children
    // and adds nothing. The walk starts at the first element below the document root, the outer
    // dictionary.
    QDomElement albumArray;
    walkDictionary(document.documentElement().firstChildElement(),
                   [&](const QString& key, const QDomElement& value) {
                       if (key == QLatin1String("List of Albums"))
                           albumArray = value;
                       else if (key == QLatin1String("Master Image List"))
                           readImages(value);
                       else if (key == QLatin1String("Application Version"))
                           myVersion = value.text();
                   });
    // Albums last: they name pictures that may be listed after them.
    readAlbums(albumArray);
}

// Both lists are deleted here because albums do not delete their pictures; one picture may stand
// in several albums.
KpiPhoto::~KpiPhoto()
{
    qDeleteAll(myAlbums);
    qDeleteAll(myImages);
}

void KpiPhoto::readImages(const QDomElement& list)
{
    walkDictionary(list, [this](const QString& key, const QDomElement& dictionary) {
        auto* image = new KpiPhotoImage(toInt(key));
        walkDictionary(dictionary, [image](const QString& field, const QDomElement& value) {
            if (field == QLatin1String("ImagePath"))
                image->imagePath = value.text();
            else if (field == QLatin1String("Caption"))
                image->caption = value.text();
            else if (field == QLatin1String("OriginalPath"))
                image->originalPath = value.text();
            else if (field == QLatin1String("ThumbPath"))
                image->thumbPath = value.text();
        });
        // When a number occurs twice the later entry wins and the earlier object is freed;
        // deleting the null returned for a new number does nothing. This is sound only while no
        // album points to a picture yet, hence before readAlbums().
        delete myImages.value(image->key);
        myImages.insert(image->key, image);
    });
}

void KpiPhoto::readAlbums(const QDomElement& array)
{
    for (QDomElement dictionary = array.firstChildElement(); !dictionary.isNull();
         dictionary = dictionary.nextSiblingElement()) {
        auto* album = new KpiPhotoAlbum();
        walkDictionary(dictionary, [this, album](const QString& key, const QDomElement& value) {
            if (key == QLatin1String("AlbumId"))
                album->albumId = toInt(value.text());
            else if (key == QLatin1String("Parent"))
                album->parentId = toInt(value.text());
            else if (key == QLatin1String("AlbumName"))
                album->name = value.text();
            else if (key == QLatin1String("Album Type"))
                album->albumType = value.text();
            else if (key == QLatin1String("KeyList")) {
                for (QDomElement entry = value.firstChildElement(); !entry.isNull();
                     entry = entry.nextSiblingElement()) {
                    // A number missing from the picture table is skipped. With pictures 1 and 3
                    // known, the list 1, 2, 3 yields an album of two pictures in that order.
                    if (KpiPhotoImage* image = myImages.value(toInt(entry.text())))
                        album->addImage(image);
                }
            }
        });
        // Albums left without a known picture are dropped, so positions count the kept albums and
        // not the entries of the file. Deleting the album leaves the pictures alone.
        if (album->images.isEmpty())
            delete album;
        else
            myAlbums << album;
    }
}

QStringList KpiPhoto::albumNames() const
{
    QStringList names;
    for (const KpiPhotoAlbum* album : myAlbums)
        names << album->name;
    return names;
}

QStringList KpiPhoto::imagesForAlbum(const int& position) const
{
    // Out-of-range positions give an empty list, including the -1 that a combo box reports when
    // nothing is selected.
    if (position < 0 || position >= myAlbums.size())
        return QStringList();
    return myAlbums.at(position)->imagesForAlbum();
}

QIcon KpiPhoto::iconForAlbum(const int& position) const
{
    if (position < 0 || position >= myAlbums.size())
        return QIcon();
    return myAlbums.at(position)->icon(myVersion);
}

QIcon KpiPhoto::icon() const
{
    const QString application = applicationFolder();
    QFileIconProvider provider;
    return application.isEmpty() ? provider.icon(QFileIconProvider::Folder)
                                 : provider.icon(QFileInfo(application));
}

QComboBox* KpiPhoto::comboBox() const
{
    auto* box = new QComboBox();
    const bool withIcons = !applicationFolder().isEmpty();
    // Items are added in album order, so an item's index is also the position that
    // imagesForAlbum() and iconForAlbum() expect.
    for (int i = 0; i < myAlbums.size(); ++i) {
        if (withIcons)
            box->addItem(iconForAlbum(i), myAlbums.at(i)->name);
        else
            box->addItem(myAlbums.at(i)->name);
    }
    return box;
}
