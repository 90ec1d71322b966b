// User albums: their file, the sharing registry, names and renaming.

#include "AlbumTestSupport.h"

#include "KpAlbum.h"
#include "KpAlbumController.h"
#include "KpFullDisc.h"
#include "KpOutsideNames.h"
#include "KpAlbumDir.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpMessageBox.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

QString albumFolder()
{
    return KpConfig::instance()->albumDirectory();
}

// Creates the folder if needed and empties it, hidden files included. Subfolders are left alone.
void clearAlbumFolder()
{
    QDir folder(albumFolder());
    folder.mkpath(".");
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        folder.remove(name);
}

// Reads one role of every row, in row order, so a comparison with a list checks the order of the
// pictures as well.
QStringList rowNames(const KpAlbumAbstract& album, int role)
{
    QStringList names;
    for (int row = 0; row < album.rowCount(); ++row)
        names << album.data(album.index(row, 0), role).toString();
    return names;
}

// The box that a picture could not be read or copied, as recorded ("text|informative text"):
// it names the file as it stands.
QString copyingFailedBox(const QString& path)
{
    // The path is joined with + and not put in by arg(), so a %1 in a file name stays as it is. It
    // is escaped because the box shows rich text.
    return QStringLiteral("Copying failed.|<qt>The file<br><b>") + path.toHtmlEscaped()
           + QStringLiteral("</b><br>could not be read or copied. Note that there "
                            "can't be two albums with the same name. Check if "
                            "there is enough space left on your device. If you "
                            "copy pictures from a CD or cardreader please check "
                            "if its connected or inserted correctly.<br><b>"
                            "Continue?</b> </qt>");
}

} // namespace

// Most tests fill an album inside a block of its own and then read the file or build a second
// album of the same name, so that the result comes from disc and not from the first object.
class TestUserAlbum : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AlbumTest::initEnvironment(); }
    // QtTest calls this before every test function and every data row, so no album file is left
    // over from the one before. The picture store is not emptied.
    void init() { clearAlbumFolder(); }

    // Follows three pictures from their source files into the store and the album's file, and back
    // into a second album.
    void picturesAreCopiedAndTheFileRoundTrips()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("user1"), 3);
        QStringList internalNames;
        {
            KpAlbum album(QStringLiteral("Holidays"));
            // Watches the model while rows are added and fails the test if its signals or indexes
            // contradict each other.
            QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
            album.addImages(paths);   // synchronous for user albums
            QCOMPARE(album.rowCount(), 3);
            QVERIFY(!album.isAdding());
            internalNames = rowNames(album, KpAlbumAbstract::InternalNameRole);
            QCOMPARE(album.flags(album.index(0, 0)),
                     Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
            // The invalid index stands for the free area of the view: pictures can be dropped
            // there, but there is nothing to select or drag.
            QCOMPARE(album.flags(QModelIndex()), Qt::ItemIsDropEnabled);
            QCOMPARE(album.albumLoaded(), QString());
            // The pictures now live in the store.
            for (int row = 0; row < 3; ++row) {
                const QString stored = album.data(album.index(row, 0), KpAlbumAbstract::StorePathRole).toString();
                QVERIFY2(stored.startsWith(KpImageSettings::imageDirectory()), qPrintable(stored));
                QVERIFY(QFileInfo::exists(stored));
            }
        }
        // One line per picture: the name in the store, a TAB and the title, which is the source
        // file's name without its suffix. No save() is called here, so adding the pictures or
        // destroying the album must have written the file.
        const QByteArray expected = (internalNames[0] + "\tp000\n" + internalNames[1] + "\tp001\n"
                                     + internalNames[2] + "\tp002\n").toLatin1();
        QCOMPARE(AlbumTest::readFile(albumFolder() + "/Holidays"), expected);

        // The constructor alone loads the file; nothing else is called before the rows are read.
        KpAlbum again(QStringLiteral("Holidays"));
        QCOMPARE(rowNames(again, KpAlbumAbstract::InternalNameRole), internalNames);
        QCOMPARE(rowNames(again, Qt::DisplayRole), QStringList({ "p000", "p001", "p002" }));
    }

    // Of the six lines, the first and the fourth become rows. A name without a picture and a name
    // that is a path are skipped without ending the reading, a repeated name is kept as a second
    // row, and the empty line ends the list.
    void readingStopsAtTheFirstEmptyLineAndSkipsMissingPictures()
    {
        // A stored picture with a four-letter suffix.
        AlbumTest::makeJpeg(KpImageSettings::imageDirectory(), "00009012.jpeg", 30, 20);
        QVERIFY(AlbumTest::writeFile(albumFolder() + "/Read",
                                     "00009012.jpeg\tBeach\n"
                                     "00009013.jpg\tMissing\n"
                                     "../../etc/passwd\tHostile\n"
                                     "00009012.jpeg\tTwice\n"
                                     "\n"
                                     "00009012.jpeg\tAfter the end\n"));
        KpAlbum album(QStringLiteral("Read"));
        QCOMPARE(rowNames(album, KpAlbumAbstract::InternalNameRole),
                 QStringList({ "00009012.jpeg", "00009012.jpeg" }));
        QCOMPARE(album.data(album.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Beach"));
    }

    // The album file holds Latin-1 text, one byte per character, and a character without a Latin-1
    // code is written as a question mark.
    void latinOneTextAndNonLatinTitles()
    {
        const QString folder = AlbumTest::scratch("latin");
        const QString umlaut = AlbumTest::makeJpeg(folder, QString::fromUtf8("Müll.jpg"), 20, 10);
        const QString greek = AlbumTest::makeJpeg(folder, QString::fromUtf8("Ωmega.jpg"), 20, 10);
        {
            KpAlbum album(QStringLiteral("Latin"));
            album.addImages(QStringList({ umlaut, greek }));
            QCOMPARE(album.rowCount(), 2);
        }
        const QByteArray content = AlbumTest::readFile(albumFolder() + "/Latin");
        // ü is the single byte FC in Latin-1; in UTF-8 it would be two bytes.
        QVERIFY(content.contains("\tM\xfcll\n"));
        QVERIFY(content.contains("\t?mega\n"));
    }

    // An album saved on a disc that takes no more bytes: the save fails and the album's file
    // keeps its pictures, not a cut or empty list taken for success.
    void saveOnAFullDiscKeepsTheAlbumFile()
    {
        KpAlbum album(QStringLiteral("Full disc"));
        album.addImages(AlbumTest::makeJpegs(AlbumTest::scratch("fulldisc"), 3));
        QCOMPARE(album.rowCount(), 3);
        QVERIFY(album.save());
        const QString path = albumFolder() + "/Full disc";
        const QByteArray before = AlbumTest::readFile(path);
        // The file has to be longer than the 10 handed to onAFullDisc() below; this also rules out
        // comparing two empty files at the end.
        QVERIFY(before.size() > 10);
        // Starts as true, so the check below fails if the lambda never ran.
        bool saved = true;
        QVERIFY(KpTestSupport::onAFullDisc(10, [&] { saved = album.save(); }));
        QVERIFY(!saved);
        // Byte for byte the old content: a failed save must not have touched the file that was
        // there.
        QCOMPARE(AlbumTest::readFile(path), before);
    }

    void thePlaceholderAlbumIsNeverWritten()
    {
        const QString placeholder = KpApplicationConfig::instance()->selectAlbumText();
        KpAlbum album(placeholder);
        album.addImages(AlbumTest::makeJpegs(AlbumTest::scratch("placeholder"), 1));
        // Leaving the placeholder unwritten counts as success, so a true from save() does not
        // prove that a file exists.
        QVERIFY(album.save());
        QVERIFY(!QFileInfo::exists(albumFolder() + "/" + placeholder));
    }

    // A dot is refused in first place but allowed further on. Separators would lead to another
    // folder, and a TAB or newline is refused as well.
    void albumNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Summer 2009" << true;
        QTest::newRow("dotted date") << "Album from 05.11.09" << true;
        QTest::newRow("umlaut") << QString::fromUtf8("Grüße") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << "../escape" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("hidden") << ".hidden" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("newline") << "a\nb" << false;
    }

    // Tries each name on the static check, on saving and on removing, which must all give the same
    // verdict.
    void albumNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(KpAlbum::isValidName(name), valid);
        const QStringList before = AlbumTest::tree(KpConfig::instance()->rootDirectory());
        {
            // An album can be built and filled under a refused name; it is save() that turns the
            // name down.
            KpAlbum album(name);
            album.addImages(AlbumTest::makeJpegs(AlbumTest::scratch("names"), 1));
            QCOMPARE(album.save(), valid);
        }
        if (valid) {
            QVERIFY(QFileInfo::exists(albumFolder() + "/" + name));
            // remove() works by name and deletes the file, after the album object is already gone.
            QVERIFY(KpAlbum::remove(name));
            QVERIFY(!QFileInfo::exists(albumFolder() + "/" + name));
        } else {
            QVERIFY(!KpAlbum::remove(name));
            // Hidden files are listed too; otherwise a file written as .hidden would go unnoticed.
            QVERIFY(QDir(albumFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            // The name ../escape leads out of the album folder, so looking into that folder alone
            // would not be enough.
            QVERIFY(!QFileInfo::exists(KpConfig::instance()->rootDirectory() + "/escape"));
        }
    }

    void renamingWritesTheNewFileBeforeRemovingTheOld()
    {
        {
            // This object ends with the block, leaving just the file, so retrieveAlbum() below has
            // to load the album from disc.
            KpAlbum album(QStringLiteral("Old"));
            album.addImages(AlbumTest::makeJpegs(AlbumTest::scratch("rename"), 2));
        }
        const QByteArray content = AlbumTest::readFile(albumFolder() + "/Old");
        QVERIFY(!content.isEmpty());
        // An album file that already has this name; renaming must not overwrite it.
        QVERIFY(AlbumTest::writeFile(albumFolder() + "/Taken", "x"));

        KpAlbum* album = KpAlbum::retrieveAlbum(QStringLiteral("Old"));
        // Two kinds of refusal, a name in use and a name that is not valid. Both must leave the
        // album's name and its file as they were.
        QVERIFY(!album->setName(QStringLiteral("Taken")));
        QVERIFY(!album->setName(QStringLiteral("../Taken")));
        QCOMPARE(album->name(), QStringLiteral("Old"));
        QCOMPARE(AlbumTest::readFile(albumFolder() + "/Old"), content);

        QVERIFY(album->setName(QStringLiteral("New")));
        QCOMPARE(album->name(), QStringLiteral("New"));
        QVERIFY(!QFileInfo::exists(albumFolder() + "/Old"));
        // The pictures move over unchanged: the new file equals the old one byte for byte.
        QCOMPARE(AlbumTest::readFile(albumFolder() + "/New"), content);
        // The registry knows the album under its new name.
        KpAlbum* same = KpAlbum::retrieveAlbum(QStringLiteral("New"));
        // Getting the same object back shows that the registry entry was renamed too; a second
        // object would have its own list of pictures for the same file.
        QCOMPARE(same, album);
        // Each retrieveAlbum() needs its own releaseAlbum(), even though both pointers are the
        // same object.
        KpAlbum::releaseAlbum(same);
        KpAlbum::releaseAlbum(album);
    }

    // The registry counts holders: two calls to retrieveAlbum() give one object with a count of 2,
    // and it stays listed until the last release.
    void registrySharesOneObjectPerName()
    {
        KpAlbum* first = KpAlbum::retrieveAlbum(QStringLiteral("Shared"));
        KpAlbum* second = KpAlbum::retrieveAlbum(QStringLiteral("Shared"));
        QCOMPARE(first, second);
        QCOMPARE(KpAlbum::holders(first), 2);
        KpAlbum::releaseAlbum(first);
        QCOMPARE(KpAlbum::holders(second), 1);
        QVERIFY(KpAlbumAbstract::albums().contains(second));
        KpAlbum::releaseAlbum(second);
        // Only the address is compared here. The object must not be used after its last release.
        QVERIFY(!KpAlbumAbstract::albums().contains(second));

        // This album did not come from retrieveAlbum(), so the registry does not know it.
        // Releasing it must leave it alone, since it lives on the stack, and write the debug
        // message.
        KpAlbum loose(QStringLiteral("Loose"));
        // Has to be announced before the call; QtTest fails the test if the message does not come.
        QTest::ignoreMessage(QtDebugMsg, "KpAlbum::releaseAlbum should not get here");
        KpAlbum::releaseAlbum(&loose);
    }

    void listOfAlbums()
    {
        const QStringList none = KpAlbum::getAlbums();
        // With an empty folder the list is not empty: it offers the default name, for which no
        // file exists yet.
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.first(), KpAlbum::defaultName());
        QVERIFY(KpAlbum::defaultName().startsWith("Album from "));
        // The default name contains a date with dots, so it must pass the same check as a name
        // typed in.
        QVERIFY(KpAlbum::isValidName(KpAlbum::defaultName()));

        QVERIFY(AlbumTest::writeFile(albumFolder() + "/B", ""));
        QVERIFY(AlbumTest::writeFile(albumFolder() + "/A", ""));
        QStringList names = KpAlbum::getAlbums();
        // Sorted here so that the test does not depend on the order in which the files are listed.
        names.sort();
        // Once there are album files, the default name is no longer offered.
        QCOMPARE(names, QStringList({ "A", "B" }));

        // A file of zero bytes is a proper album without pictures.
        KpAlbum empty(QStringLiteral("A"));
        QCOMPARE(empty.rowCount(), 0);
    }

    void deletingPicturesRewritesTheFile()
    {
        KpAlbum album(QStringLiteral("Shrink"));
        album.addImages(AlbumTest::makeJpegs(AlbumTest::scratch("shrink"), 3));
        // Read before the deletion, because the middle picture then moves to another row.
        const QString keep = album.data(album.index(1, 0), KpAlbumAbstract::InternalNameRole).toString();
        // Both indexes are handed over in one call. Removing row 0 turns row 2 into row 1, so the
        // deletion has to allow for rows that shift. The file is rewritten without a call to
        // save().
        album.deleteImages({ album.index(0, 0), album.index(2, 0) });
        QCOMPARE(AlbumTest::readFile(albumFolder() + "/Shrink"), (keep + "\tp001\n").toLatin1());
    }

    // A picture taken out of an album keeps its store file while a folder view or another
    // album still shows it; one that nothing shows any more loses it.
    void removedPictureKeepsItsFileWhileShown_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("fileStays");
        QTest::newRow("shown by the folder it came from") << "folder" << true;
        QTest::newRow("in another album") << "album" << true;
        QTest::newRow("shown nowhere else") << "none" << false;
    }

    // The holder stays alive through the deletion, since it is being shown elsewhere that keeps
    // the store file. The three rows differ just in who that holder is.
    void removedPictureKeepsItsFileWhileShown()
    {
        QFETCH(QString, holder);
        QFETCH(bool, fileStays);
        const QString source = AlbumTest::scratch("removal-" + holder);
        const QStringList paths = AlbumTest::makeJpegs(source, 2);
        std::unique_ptr<KpAlbumDir> folder;
        std::unique_ptr<KpAlbum> other;
        KpAlbum album(QStringLiteral("Removal"));
        if (holder == "folder") {
            folder.reset(new KpAlbumDir(source));
            // Unlike a user album, a folder view adds its pictures in the background, so the test
            // waits until it has finished.
            QTRY_VERIFY_WITH_TIMEOUT(!folder->isAdding(), 60000);
            QCOMPARE(folder->rowCount(), 2);
            // The move action hands the album the internal names of the folder's pictures.
            album.addImages(rowNames(*folder, KpAlbumAbstract::InternalNameRole));
        } else {
            album.addImages(paths);
        }
        QCOMPARE(album.rowCount(), 2);
        // Taken before the deletion, after which the album can no longer tell the path.
        const QString removed = album.data(album.index(0, 0), KpAlbumAbstract::StorePathRole).toString();
        QVERIFY2(removed.startsWith(KpImageSettings::imageDirectory()), qPrintable(removed));
        if (holder == "album") {
            other.reset(new KpAlbum(QStringLiteral("Other")));
            // Adding by the internal name makes the second album refer to the same stored picture
            // instead of taking in the source again.
            other->addImages({ album.data(album.index(0, 0), KpAlbumAbstract::InternalNameRole).toString() });
            QCOMPARE(other->rowCount(), 1);
        }

        album.deleteImages({ album.index(0, 0) });
        QCOMPARE(album.rowCount(), 1);
        QCOMPARE(QFileInfo::exists(removed), fileStays);
        if (folder) {
            // The folder view still shows the picture and can open it (the slide show does).
            QCOMPARE(folder->data(folder->index(0, 0), KpAlbumAbstract::StorePathRole).toString(), removed);
            // image() returns a raw pointer that the caller has to delete, hence the unique_ptr.
            std::unique_ptr<QImage> picture(folder->image(0));
            QVERIFY(picture && !picture->isNull());
        }
    }

    void aPictureThatCannotBeReadAsksWhetherToGoOn()
    {
        const QString folder = AlbumTest::scratch("unreadable");
        const QString good = AlbumTest::makeJpeg(folder, "good.jpg", 20, 10);
        const QString bad = folder + "/bad.jpg";
        QVERIFY(AlbumTest::writeFile(bad, "no picture"));
        int asked = 0;
        // The policy captures a local by reference, so it has to be replaced by answerWith()
        // before this function ends.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&asked](KpPLUGIN::KpMessageBox* box) {
            ++asked;
            return box->button(QMessageBox::No);
        });
        KpAlbum album(QStringLiteral("Stops"));
        // The unreadable picture comes first: answering No ends the adding, and the good one
        // behind it is not taken.
        album.addImages(QStringList({ bad, good }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(asked, 1);
        QCOMPARE(album.rowCount(), 0);
        // The album's file exists even though no picture was added.
        QVERIFY(QFileInfo::exists(albumFolder() + "/Stops"));

        // With this answer both unreadable entries are passed over and the good picture after them
        // still gets in.
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::YesToAll);
        KpAlbum goesOn(QStringLiteral("GoesOn"));
        goesOn.addImages(QStringList({ bad, bad, good }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(goesOn.rowCount(), 1);
    }

    void outsideNamesSurviveTheAlbumAndARestart_data()
    {
        KpTestSupport::addOutsideNameRows();
        // Written as it is, this title would put an empty line into the album file, and that is
        // where reading stops.
        QTest::newRow("line feed") << QStringLiteral("two\n\nlines");
        // A TAB separates the name from the title in the album file, so one inside the title could
        // be taken for the separator.
        QTest::newRow("TAB") << QStringLiteral("a\tb");
        QTest::newRow("white space alone") << QStringLiteral(" ");
    }

    // Whatever a file name holds, the album and the picture's metadata read back after a
    // restart: every picture with its own title and the path it came from.
    void outsideNamesSurviveTheAlbumAndARestart()
    {
        QFETCH(QString, title);
        const QString folder = AlbumTest::scratch("names");
        const QString path = AlbumTest::makeJpeg(folder, title + ".jpg", 20, 10);
        // A second, plain picture behind the odd one shows that the reading got past it.
        const QString after = AlbumTest::makeJpeg(folder, "after.jpg", 20, 10);
        QVERIFY(!path.isEmpty());
        {
            KpAlbum album(QStringLiteral("Names"));
            album.addImages(QStringList({ path, after }));
            QCOMPARE(album.rowCount(), 2);
        }
        // The metadata files must be well-formed XML whatever the title holds; an empty string
        // means no error.
        for (const QString& name : QDir(KpImageSettings::imageInfoDirectory()).entryList(QDir::Files))
            QCOMPARE(KpTestSupport::xmlError(KpImageSettings::imageInfoDirectory() + "/" + name), QString());
        // The second round shows that loading the album once has not changed what is stored.
        for (int start = 0; start < 2; ++start) {
            // Stands for the restart: without it the titles and paths could come from pictures
            // still held in memory.
            KpImage::resetStore();
            KpAlbum again(QStringLiteral("Names"));
            QCOMPARE(rowNames(again, Qt::DisplayRole), QStringList({ title, "after" }));
            // The source path is kept in canonical form, with links resolved, so the expected
            // paths are resolved as well.
            QCOMPARE(rowNames(again, KpAlbumAbstract::SourcePathRole),
                     QStringList({ QFileInfo(path).canonicalFilePath(), QFileInfo(after).canonicalFilePath() }));
        }
    }

    void aPictureThatCannotBeReadIsNamedAsItStands_data()
    {
        QTest::addColumn<QString>("name");
        // A control character that XML 1.0 does not allow. It is added as a QChar to keep it apart
        // from the letters around it.
        QTest::newRow("U+0001") << QStringLiteral("Urlaub") + QChar(0x01) + QStringLiteral(".jpg");
        // With this and the next name, a text filled in by several arg() calls would take part of
        // the file name for a placeholder.
        QTest::newRow("%1") << QStringLiteral("bad%1.jpg");
        QTest::newRow("%2") << QStringLiteral("bad%2.jpg");
        // This and the next name hold characters that mean something in rich text; the box must
        // receive them escaped.
        QTest::newRow("&") << QStringLiteral("Tom & Jerry.jpg");
        QTest::newRow("<") << QStringLiteral("a<b>c.jpg");
        QTest::newRow("umlauts") << QString::fromUtf8("Müll.jpg");
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80.jpg");
    }

    // The box that names a file it could not read shows the name as it stands.
    void aPictureThatCannotBeReadIsNamedAsItStands()
    {
        QFETCH(QString, name);
        const QString folder = AlbumTest::scratch("unreadable-names");
        const QString bad = folder + "/" + name;
        QVERIFY(AlbumTest::writeFile(bad, "no picture"));
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            // Title and text are joined by the same bar that copyingFailedBox() uses, so one
            // comparison covers both.
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::No);
        });
        KpAlbum album(QStringLiteral("Unreadable"));
        album.addImages(QStringList({ bad }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0], copyingFailedBox(bad));
    }

    void aStorePictureWhoseFileWentAwayIsNamedByItsFile_data()
    {
        QTest::addColumn<QString>("name");
        // Puts both dangers into one name: a placeholder of arg() and a character of rich text.
        QTest::newRow("%1 and &") << QStringLiteral("Tom & Jerry %1.jpg");
        QTest::newRow("<") << QStringLiteral("a<b>c.jpg");
    }

    // The album manager adds a folder's pictures by their names in the store; when a file was
    // renamed away before, the box names the file the customer knows, not the store's copy.
    void aStorePictureWhoseFileWentAwayIsNamedByItsFile()
    {
        QFETCH(QString, name);
        const QString folder = AlbumTest::scratch("renamed-away");
        const QString path = AlbumTest::makeJpeg(folder, name, 20, 10);
        // Brings the picture into the store first, which gives it the internal name that the album
        // is handed below.
        const KpImagePtr picture = KpImage::findOrCreateImage(path);
        QVERIFY(picture);
        const QString storeName = picture->getInternalName(nullptr);
        // The store name is no path, so the album cannot read the customer's folder out of it and
        // has to ask the picture.
        QVERIFY(!storeName.contains(QLatin1Char('/')));
        // Fetched while the file is still in place; the box must show this path after the file has
        // gone.
        const QString shownPath = picture->getOriginalFileSystemFullpath();
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::No);
        });
        KpAlbum album(QStringLiteral("Renamed"));
        album.addImages(QStringList({ storeName }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(album.rowCount(), 0);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0], copyingFailedBox(shownPath));
        // Makes sure that the expected path itself ends in the customer's file name; otherwise the
        // comparison above could pass with the store's name in both.
        QVERIFY(shownPath.endsWith(QLatin1Char('/') + name));
    }

    // A picture too large for the program is not taken for one that could not be copied: the
    // others are added, and the customer is told once, at the end, that it is too large.
    void aPictureTooLargeIsNamedAtTheEnd()
    {
        const QString folder = AlbumTest::scratch("toolarge");
        const QString good = AlbumTest::makeJpeg(folder, "good.jpg", 20, 10);
        const QString huge = AlbumTest::makeOversizedPng(folder, "huge.png");
        QVERIFY(!huge.isEmpty());
        // The same PNG cut after its header: its size is known, so it is too large, not broken.
        const QString header = folder + "/header.png";
        // 33 bytes are the PNG signature of 8 and the whole IHDR chunk of 25 (length 4, type 4,
        // data 13, checksum 4), which holds width and height.
        QVERIFY(AlbumTest::writeFile(header, AlbumTest::readFile(huge).left(33)));
        // 35 bytes of GIF whose logical screen and picture are 65535 x 65535.
        const QString screen = folder + "/screen.gif";
        // The length is given because the data contains zero bytes, at the first of which a
        // QByteArray built from a plain literal would end. Each FF FF pair is one side of 65535.
        QVERIFY(AlbumTest::writeFile(screen, QByteArray("GIF89a\xff\xff\xff\xff\x80\0\0\0\0\0\0\0\0"
                                                        "\x2c\0\0\0\0\xff\xff\xff\xff\0\x02\x02\x4c\x01\0\x3b",
                                                        35)));
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        // These warnings must be announced before the album reads the files. 16385 is the side of
        // the PNG and 65535 that of the GIF.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 16385 x 16385 pixels in .*huge.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 65535 x 65535 pixels in .*screen.gif"));
        KpAlbum album(QStringLiteral("TooLarge"));
        // The good picture stands last, so it gets in only if none of the three before it ends the
        // adding.
        album.addImages(QStringList({ huge, header, screen, good }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(album.rowCount(), 1);
        // One box for three pictures: they are collected during the adding and reported together,
        // each with its file name and size.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Picture too large|<qt>These pictures are larger than")),
                 qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("<b>huge.png</b> (16385 x 16385)")), qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("<b>screen.gif</b> (65535 x 65535)")), qPrintable(boxes[0]));
        // The cut file is listed with the same size as the whole PNG, so the header alone was
        // enough to judge it.
        QVERIFY2(boxes[0].contains(QStringLiteral("<b>header.png</b> (16385 x 16385)")), qPrintable(boxes[0]));
    }
};

QTEST_MAIN(TestUserAlbum)
#include "tst_useralbum.moc"
