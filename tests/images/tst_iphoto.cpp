// The iPhoto library: albums with their pictures from the property list (keys only from "<key>"
// elements, pictures listed after the albums, unknown keys passed over), the icon tables of
// the application versions, and no library without albums.

#include "KpiPhoto.h"
#include "KpTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>

#include <memory>

using KpTestSupport::writeFile;

namespace {

// The texts go into the XML as they are, so an id, name or type with a character such as & or <
// would break the file. The parent is fixed at 1, which albumsAndPictures reads back.
QByteArray album(const QByteArray& id, const QByteArray& name, const QByteArray& type,
                 const QList<int>& keys)
{
    // An album refers to its pictures by key, written as strings; imagesForAlbum is expected to
    // keep this order.
    QByteArray list;
    for (int key : keys)
        list += "<string>" + QByteArray::number(key) + "</string>";
    return "<dict><key>AlbumId</key><integer>" + id + "</integer>"
           "<key>AlbumName</key><string>" + name + "</string>"
           "<key>Album Type</key><string>" + type + "</string>"
           "<key>Parent</key><integer>1</integer>"
           "<key>KeyList</key><array>" + list + "</array></dict>";
}

// The key links the picture to the albums' key lists. The thumbnail's path is derived from the
// picture's: /pics/three.jpg gives /pics/three.jpg.thumb.
QByteArray picture(int key, const QByteArray& path, const QByteArray& caption)
{
    return "<key>" + QByteArray::number(key) + "</key><dict>"
           "<key>Caption</key><string>" + caption + "</string>"
           "<key>Rating</key><integer>3</integer>"
           "<key>ImagePath</key><string>" + path + "</string>"
           "<key>ThumbPath</key><string>" + path + ".thumb</string></dict>";
}

// A library: the albums come before the pictures, as iPhoto writes them.
QByteArray library(const QByteArray& version, const QByteArray& albums)
{
    // Only the keys 3, 5 and 7 have a picture, so 9 and 42 in the tests' albums lead nowhere. Two
    // captions spell the names of keys, AlbumName and ImagePath, which would mislead a reader that
    // goes by text instead of by element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>Application Version</key><string>" + version + "</string>"
           "<key>List of Albums</key><array>" + albums + "</array>"
           "<key>Master Image List</key><dict>"
           + picture(3, "/pics/three.jpg", "AlbumName")
           + picture(5, "/pics/five.jpg", "ImagePath")
           + picture(7, "/pics/seven.jpg", "Seven")
           + "</dict></dict></plist>";
}

} // namespace

class TestIPhoto : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Since instance() keeps
    // returning the same object, the rows of libraryOfTheHomeFolder, each with a home of its own,
    // depend on this reset.
    void cleanup() { KpiPhoto::resetInstance(); }

    void albumsAndPictures();
    void iconTables_data();
    void iconTables();
    void libraryOfTheHomeFolder_data();
    void libraryOfTheHomeFolder();
};

// Album 10 lists 5, 3 and 9; key 9 has no picture and is dropped, which leaves five.jpg before
// three.jpg. Album 11 holds nothing but 9, so it ends up empty and is left out, and "Best" moves
// up to index 1.
void TestIPhoto::albumsAndPictures()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("AlbumData.xml"));
    QVERIFY(writeFile(file, library("8.1.2", album("10", "Holiday", "Regular", { 5, 3, 9 }) +
                                                 album("11", "Nothing", "Regular", { 9 }) +
                                                 album("12", "Best", "Smart", { 7, 5 }))));
    KpiPhoto photos(file);
    QCOMPARE(photos.applicationVersion(), QStringLiteral("8.1.2"));
    QCOMPARE(photos.albumNames(), (QStringList{ "Holiday", "Best" }));
    // Captions that read like keys change nothing.
    QCOMPARE(photos.imagesForAlbum(0), (QStringList{ "/pics/five.jpg", "/pics/three.jpg" }));
    QCOMPARE(photos.imagesForAlbum(1), (QStringList{ "/pics/seven.jpg", "/pics/five.jpg" }));
    QCOMPARE(photos.albums().at(0)->images.at(1)->caption, QStringLiteral("AlbumName"));
    QCOMPARE(photos.albums().at(0)->images.at(1)->thumbPath, QStringLiteral("/pics/three.jpg.thumb"));
    QCOMPARE(photos.albums().at(0)->albumId, 10);
    QCOMPARE(photos.albums().at(0)->parentId, 1);
    QCOMPARE(photos.albums().at(1)->albumType, QStringLiteral("Smart"));
    // With two albums, 2 is the first index past the end and -1 lies before the start; both must
    // give an empty list and a null icon.
    for (int outside : { 2, -1 }) {
        QVERIFY(photos.imagesForAlbum(outside).isEmpty());
        QVERIFY(photos.iconForAlbum(outside).isNull());
    }
    // Without the application: names only, folder icons.
    std::unique_ptr<QComboBox> box(photos.comboBox());
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(1), QStringLiteral("Best"));
    QVERIFY(box->itemIcon(1).isNull());
    QVERIFY(!photos.iconForAlbum(0).isNull());
}

void TestIPhoto::iconTables_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("file");

    QTest::newRow("roll, iPhoto 6") << "Special Roll" << "6.0.6" << "sl-icon_roll.tiff";
    QTest::newRow("roll, iPhoto 8") << "Special Roll" << "8.1.2" << "sl-icon_lastImport.tiff";
    // An empty version must choose the same icon as 8.1.2, not the one of 6.0.6.
    QTest::newRow("roll, no version") << "Special Roll" << "" << "sl-icon_lastImport.tiff";
    QTest::newRow("regular") << "Regular" << "6.0" << "sl-icon_album.tiff";
    QTest::newRow("folder") << "Folder" << "8" << "sl-icon_folder.tiff";
    QTest::newRow("event") << "Selected Event Album" << "8" << "sl-icon_event.tiff";
    QTest::newRow("month") << "Special Month" << "6" << "sl-icon_cal.tiff";
    QTest::newRow("smart") << "Smart" << "8" << "sl-icon_smartAlbum.tiff";
    QTest::newRow("other") << "Book" << "8" << "sl-icon_library.tiff";
}

void TestIPhoto::iconTables()
{
    QFETCH(QString, type);
    QFETCH(QString, version);
    QFETCH(QString, file);
    QCOMPARE(KpiPhotoAlbum::iconFileFor(type, version), file);
}

void TestIPhoto::libraryOfTheHomeFolder_data()
{
    QTest::addColumn<QByteArray>("text"); // empty: no file
    QTest::addColumn<int>("albums");      // -1: no library

    QTest::newRow("no file") << QByteArray() << -1;
    QTest::newRow("malformed") << QByteArray("<plist><dict>") << -1;
    // Album A lists no keys and B only 42, which no picture has. Both drop out, and a library left
    // without albums counts as none.
    QTest::newRow("only empty albums") << library("8", album("1", "A", "Regular", {}) + album("2", "B", "Regular", { 42 })) << -1;
    QTest::newRow("one album") << library("6.0.6", album("1", "A", "Regular", { 7 })) << 1;
}

void TestIPhoto::libraryOfTheHomeFolder()
{
    QFETCH(QByteArray, text);
    QFETCH(int, albums);

    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    if (!text.isEmpty())
        QVERIFY(writeFile(home.path() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml"), text));
    KpiPhoto* photos = KpiPhoto::instance();
    // HOME is put back before the comparisons, because a failing QCOMPARE returns from the
    // function at once.
    qputenv("HOME", oldHome);
    QCOMPARE(photos ? photos->albums().size() : -1, albums);
    // Read once: the same object afterwards.
    QCOMPARE(KpiPhoto::instance(), photos);
}

QTEST_MAIN(TestIPhoto)
#include "tst_iphoto.moc"
