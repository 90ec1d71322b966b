/*
 * Keeps albums of pictures as small text files, one per album, in the configured album folder, and
 * shares a single object per album name among its holders through a reference-counted registry. A
 * new object fills itself from its file on construction, each line passing through the same
 * addImage that later additions use. Every change ends in write, which replaces the file as a
 * whole; writeOrTell wraps it with a message to the customer. Removing pictures and renaming write
 * the file first and change the object only on success, while adding changes the object first and
 * saves once after the loop.
 */
#include "KpAlbum.h"

#include "KpAlbumController.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImageReaper.h"
#include "KpTR.h"
#include "KpWholeFile.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

// Both maps describe the same albums: this one finds an object by its current name, the other
// counts holders by pointer. A rename therefore has to move the key here but leaves the count
// alone.
QMap<QString, KpAlbum*> KpAlbum::albumObjects;
QMap<KpAlbum*, int> KpAlbum::albumRefcount;

namespace {

QString albumFolder()
{
    return KpConfig::instance()->albumDirectory();
}

// One byte per character; what Latin-1 cannot hold becomes "?", and so does a TAB, LF or CR
// (a file name may hold them), which would split the line.  The title is only a stand-in
// until the picture's metadata gives its own.
QByteArray latin1Line(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool separator = u == '\t' || u == '\n' || u == '\r';
        bytes.append(u <= 0xff && !separator ? char(u) : '?');
    }
    return bytes;
}

} // namespace

KpAlbum::KpAlbum(const QString& name)
    : KpAlbumAbstract(name)
{
    load(name);
}

KpAlbum::~KpAlbum()
{
    stopJob(false);
}

// ---- registry --------------------------------------------------------------------------------

KpAlbum* KpAlbum::retrieveAlbum(const QString& name)
{
    // Each call makes the caller one more holder and has to be matched by one releaseAlbum.
    KpAlbum* album = albumObjects.value(name, nullptr);
    if (album) {
        ++albumRefcount[album];
        return album;
    }
    album = new KpAlbum(name);
    albumObjects.insert(name, album);
    albumRefcount.insert(album, 1);
    return album;
}

void KpAlbum::releaseAlbum(KpAlbum* album)
{
    // The pointer is only compared with the map's keys here, not dereferenced, so one that was
    // released for the last time before ends in the log message.
    if (!album || !albumRefcount.contains(album)) {
        qDebug() << "KpAlbum::releaseAlbum should not get here";
        return;
    }
    // With two holders the count drops to 1 and the album stays; the holder that finds 1 goes on
    // to the deletion.
    const int count = albumRefcount.value(album);
    if (count > 1) {
        albumRefcount.insert(album, count - 1);
        return;
    }
    albumRefcount.remove(album);
    // Searched by value, so the entry goes whatever name it stands under.
    for (auto it = albumObjects.begin(); it != albumObjects.end();) {
        if (it.value() == album)
            it = albumObjects.erase(it);
        else
            ++it;
    }
    // Comes after both maps have forgotten the album, so that no lookup can return the deleted
    // object.
    delete album;
}

int KpAlbum::holders(const KpAlbum* album)
{
    return albumRefcount.value(const_cast<KpAlbum*>(album), 0);
}

// ---- album files ----------------------------------------------------------------------------

bool KpAlbum::isValidName(const QString& name)
{
    // A leading dot rules out hidden files as well as "." and "..", and the loop below rules out
    // separators, so a valid name is always a single entry of the album folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        // The category test adds the control characters 0x80 to 0x9F to the two ranges tested by
        // number.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString KpAlbum::albumFilePath(const QString& name)
{
    // The empty result is the sign for an invalid name, which the callers test before they touch
    // the disc.
    if (!isValidName(name))
        return QString();
    return QDir(albumFolder()).absoluteFilePath(name);
}

QStringList KpAlbum::getAlbums()
{
    const QDir folder(albumFolder());
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return !isValidName(n); }),
                names.end());
    // The list is never empty: without an album file it offers the default name, for which no file
    // exists yet.
    if (names.isEmpty())
        names << defaultName();
    return names;
}

QString KpAlbum::defaultName()
{
    QString name = KpConfig::formatNumberAndDate(
        0, KpTR::TRANSLATE(tr("Album from %X"), tr("@Album vom %X")));
    // Some locales write dates with slashes, which cannot stand in a file name.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

bool KpAlbum::remove(const QString& name)
{
    const QString path = albumFilePath(name);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("KpAlbum::remove --- WARNING: '%1' is not a valid "
                                               "album name; nothing removed.").arg(name);
        return false;
    }
    // Deletes just the file. An album object of that name stays registered, and its next save
    // creates the file again.
    return QFile::remove(path);
}

bool KpAlbum::isFreeName(const QString& name)
{
    // The registry is asked too because an album that is open but was never saved has no file, yet
    // its name is taken.
    return isValidName(name) && !QFileInfo::exists(albumFilePath(name))
           && !albumObjects.contains(name);
}

bool KpAlbum::write(const QString& fileName, const QList<KpImagePtr>& pictures)
{
    // This entry's text does not stand for a file, so the call counts as a success and writeOrTell
    // shows no message.
    if (fileName == KpApplicationConfig::instance()->selectAlbumText())
        return true;
    const QString path = albumFilePath(fileName);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("KpAlbum::save --- WARNING: '%1' is not a valid "
                                               "album name; not saved.").arg(fileName);
        return false;
    }
    QDir().mkpath(albumFolder());
    // Written whole or not at all: a full disc keeps the album's earlier list of pictures.
    KpPLUGIN::WholeFileWriter file(path);
    if (!file.open())
        return false;
    for (const KpImagePtr& picture : pictures) {
        // A line is the internal name, a TAB, the title and a line feed. Because latin1Line
        // replaces those separators inside both texts, load can split the line again without
        // escapes.
        QByteArray line = latin1Line(picture->getInternalName(nullptr));
        line.append('\t');
        line.append(latin1Line(picture->getImageTitle()));
        line.append('\n');
        // The result is held back so that the picture itself is saved even when its line could not
        // be written.
        const bool written = file.write(line);
        picture->save();
        if (!written)
            return false;
    }
    // The new list takes the place of the old one only here; the earlier returns leave the old
    // file as it was.
    return file.commit();
}

bool KpAlbum::save(KpAlbumController* controller)
{
    Q_UNUSED(controller);
    return write(albumName, images);
}

bool KpAlbum::writeOrTell(const QString& fileName, const QList<KpImagePtr>& pictures,
                          NotSaved consequence)
{
    if (write(fileName, pictures))
        return true;
    // The message names the album by its current name, also when a rename failed to write under
    // the new one.
    KpAlbumController::instance()->showAlbumNotSavedDialog(albumName, consequence);
    return false;
}

bool KpAlbum::saveOrTell(NotSaved consequence)
{
    return writeOrTell(albumName, images, consequence);
}

bool KpAlbum::setName(const QString& newName)
{
    // Needed before the test below, since the album's own name is not free.
    if (newName == albumName)
        return true;
    if (!isFreeName(newName)) {
        qWarning().noquote() << QStringLiteral("KpAlbum::setName --- WARNING: '%1' is not a "
                                               "valid album name, or an album of that name "
                                               "exists already.").arg(newName);
        return false;
    }
    // The file of the new name comes first: when it cannot be written, the album keeps its
    // name and its file.
    if (!writeOrTell(newName, images, NotSaved::NotRenamed))
        return false;
    const QString oldName = albumName;
    albumName = newName;
    // An album whose old name was not valid never had a file to remove.
    if (isValidName(oldName))
        QFile::remove(albumFilePath(oldName));
    // Only an object that is registered under the old name moves its entry; the holders keep their
    // pointer and their count.
    if (albumObjects.value(oldName) == this) {
        albumObjects.remove(oldName);
        albumObjects.insert(newName, this);
    }
    return true;
}

void KpAlbum::load(const QString& name)
{
    const QString path = albumFilePath(name);
    if (path.isEmpty()) {
        if (!name.isEmpty())
            qWarning().noquote() << QStringLiteral("KpAlbum::load --- WARNING: '%1' is not a "
                                                   "valid album name.").arg(name);
        return;
    }
    QFile file(path);
    // An album without a file simply starts empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    file.close();
    const QList<QByteArray> pieces = content.split('\n');

    KpAlbumController* controller = nullptr;
    // The line feed at the end of the file yields one empty piece more, so ten pictures make
    // eleven pieces and are the first number to show progress.
    if (pieces.size() > 10) {
        controller = KpAlbumController::instance();
        controller->openProgress(KpTR::TRANSLATE(tr("Open album pictures"), tr("@Album öffnen")),
                                 int(pieces.size()));
    }
    for (int i = 0; i < pieces.size(); ++i) {
        if (controller)
            controller->setProgress(i);
        const QByteArray& piece = pieces.at(i);
        // Normally the empty piece after the last line feed; an empty line further up ends the
        // reading as well.
        if (piece.isEmpty())
            break;
        const QString line = QString::fromLatin1(piece);
        // A line without a TAB is taken as a bare internal name with no title.
        const int tab = line.indexOf(QLatin1Char('\t'));
        const QString internalName = tab < 0 ? line : line.left(tab);
        const QString title = tab < 0 ? QString() : line.mid(tab + 1);
        // A name that is not in the store gives a broken picture, which is refused.
        addImage(KpImage::oldImage(title, internalName));
    }
    if (controller)
        controller->closeProgress();
}

// ---- album operations ------------------------------------------------------------------------

bool KpAlbum::addImage(const KpImagePtr& image)
{
    if (!image || image->isBrokenImage())
        return false;
    // A picture that cannot be saved does not enter the album, so the list holds no entry whose
    // saving failed here.
    if (!image->save())
        return false;
    return KpAlbumAbstract::addImage(image);
}

void KpAlbum::deleteImages(const QModelIndexList& indexes)
{
    // A selection can hold several indexes of one row; the set counts each row once. Indexes of
    // another model are ignored, as their rows mean nothing here.
    QSet<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.model() == this)
            rows.insert(index.row());
    }
    if (rows.isEmpty())
        return;
    // The file is written first: when it cannot be, the pictures stay in the album, as its
    // file still holds them.
    QList<KpImagePtr> kept;
    // With four pictures and rows 1 and 3 selected, kept holds those of rows 0 and 2 in their old
    // order.
    for (int row = 0; row < images.size(); ++row) {
        if (!rows.contains(row))
            kept.append(images.at(row));
    }
    if (!writeOrTell(albumName, kept, NotSaved::NotRemoved))
        return;
    KpAlbumAbstract::deleteImages(indexes);
    // Comes last, when neither the file nor the album lists the removed pictures any more.
    KpImageReaper::reapUnusedImages();
}

void KpAlbum::addImagesThreaded(const QList<KpAlbumPathPair>& pairs)
{
    KpAlbumController* controller = KpAlbumController::instance();
    controller->openProgress(KpTR::TRANSLATE(tr("Copy pictures"), tr("@Bilder kopieren")),
                             int(2 * pairs.size()));
    int counter = 0;
    int added = 0;
    QList<KpImagePtr> oversized;
    // The pictures whose copies found the disc full; smaller ones after them may still fit.
    QStringList noRoomFor;
    for (const KpAlbumPathPair& pair : pairs) {
        controller->setProgress(counter);
        const KpImagePtr picture = KpImage::findOrCreateImage(pair.first);
        // A refused picture falls into the first matching case: too large, no room, or any other
        // failure including a null picture. Only the last shows its message at once, the other two
        // are gathered for one box each.
        if (addImage(picture)) {
            ++added;
        } else if (picture && picture->isOversizedImage()) {
            // A picture too large to be used is named with the others at the end.
            oversized.append(picture);
        } else if (picture && picture->saveLackedRoom()) {
            noRoomFor << pair.first;
        } else {
            // The picture as the customer knows it: the file it came from, not its name in the
            // store.
            const QString original = picture ? picture->getOriginalFileSystemFullpath() : QString();
            controller->showWriteFailedDialog(original.isEmpty() ? pair.first : original);
        }
        // Asked after the picture was dealt with, so what was added before a cancel stays and is
        // still saved below.
        if (controller->wasCancelled())
            break;
        ++counter;
    }
    controller->closeProgress();
    // A full disc is told below in one box with what became of the album; an add that added
    // nothing changed nothing that the file would lose.
    const bool saved = noRoomFor.isEmpty() && added > 0 ? saveOrTell(NotSaved::ShownUntilQuit)
                                                        : save(controller);
    if (!noRoomFor.isEmpty()) {
        // One full disc, one box, with what became of the pictures and of the album.
        KpPLUGIN::KpMessageText what;
        // With five pictures of which two found no room and the rest were added, the text says 3
        // added and 2 not added. Pictures refused for other reasons are not in these numbers.
        if (added == 0)
            what = KpTR::TRANSLATE(tr("No picture was added; the album is unchanged."),
                                   tr("@Es wurde kein Bild hinzugefügt; das Album ist unverändert."));
        else
            what = KpPLUGIN::KpMessageText::fill(
                saved ? KpTR::TRANSLATE(tr("Added to the album: %1 picture(s). Not added: %2 picture(s)."),
                                        tr("@Dem Album hinzugefügt: %1 Bild(er). Nicht hinzugefügt: "
                                           "%2 Bild(er)."))
                      : KpTR::TRANSLATE(tr("Added to the album: %1 picture(s). Not added: %2 "
                                           "picture(s). The album could not be saved either: the "
                                           "next start shows it without the pictures added now."),
                                        tr("@Dem Album hinzugefügt: %1 Bild(er). Nicht hinzugefügt: "
                                           "%2 Bild(er). Auch das Album konnte nicht gespeichert "
                                           "werden: Der nächste Start zeigt es ohne die jetzt "
                                           "hinzugefügten Bilder.")),
                added, int(noRoomFor.size()));
        controller->showNoRoomDialog(noRoomFor, what);
    }
    controller->showOversizedDialog(oversized);
}

QString KpAlbum::albumLoaded()
{
    return QString();
}

Qt::ItemFlags KpAlbum::flags(const QModelIndex& index) const
{
    // The invalid index stands for the empty area of the view, which thereby takes drops too.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
           | Qt::ItemIsEnabled;
}

Qt::DropActions KpAlbum::supportedDropActions() const
{
    return Qt::IgnoreAction;
}
