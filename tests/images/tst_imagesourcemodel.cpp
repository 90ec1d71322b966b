// The picture-source tree: the folders of the file system, and with an iPhoto library one entry
// "iPhoto" after the volumes folder's own entries with the albums below it. The extra entries
// answer every question themselves and never reach the file-system model.

#include "KpConfig.h"
#include "KpImageSourceModel.h"
#include "KpTestSupport.h"
#include "KpiPhoto.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtGui/QAbstractFileIconProvider>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QTreeView>

#include <memory>

namespace {

const char* const libraryText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>List of Albums</key><array>"
    "<dict><key>AlbumName</key><string>Holiday</string><key>KeyList</key><array><string>1</string></array></dict>"
    "<dict><key>AlbumName</key><string>Family</string><key>KeyList</key><array><string>2</string><string>1</string></array></dict>"
    "</array><key>Master Image List</key><dict>"
    "<key>1</key><dict><key>ImagePath</key><string>/pics/one.jpg</string></dict>"
    "<key>2</key><dict><key>ImagePath</key><string>/pics/two.jpg</string></dict>"
    "</dict></dict></plist>";

// Icons and types without reading files: guessing them reads file contents, which can block on
// special files in shared folders above the test's own.
class PlainIcons : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType) const override { return QIcon(); }
    QIcon icon(const QFileInfo&) const override { return QIcon(); }
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

} // namespace

class TestImageSourceModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tree();
    void libraryEntriesSurviveReSortsAndNewVolumes();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestImageSourceModel::init()
{
    dir.reset(new QTemporaryDir());
    QVERIFY(dir->isValid());
    KpTestSupport::useTestHome(QFileInfo(dir->path()).canonicalFilePath());
    for (const char* volume : { "disk1", "disk2", "stick" })
        QVERIFY(QDir().mkpath(KpConfig::volumesDirectory() + QLatin1Char('/') + QLatin1String(volume)));
    KpiPhoto::resetInstance();
}

void TestImageSourceModel::cleanup()
{
    KpiPhoto::resetInstance();
    dir.reset();
}

void TestImageSourceModel::tree()
{
    QVERIFY(KpTestSupport::writeFile(QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml"),
                                     libraryText));

    PlainIcons icons;
    KpImageSourceModel model;
    model.fileSystemModel()->setIconProvider(&icons);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    const QString volumes = KpConfig::volumesDirectory();
    const QModelIndex root = model.setRootPath(volumes);
    if (model.canFetchMore(root))
        model.fetchMore(root);
    QTRY_VERIFY_WITH_TIMEOUT(model.fileSystemModel()->rowCount(model.mapToSource(root)) == 3, 5000);

    QCOMPARE(model.rowCount(root), 4);
    QVERIFY(model.systemAlbumIndex().isValid());

    const QModelIndex photos = model.index(3, 0, root);
    QCOMPARE(photos, model.systemAlbumIndex());
    QCOMPARE(photos.data().toString(), QStringLiteral("iPhoto"));
    QCOMPARE(model.parent(photos), root);
    QVERIFY(model.isDir(photos));
    QCOMPARE(model.filePath(photos), QString());
    QCOMPARE(model.flags(photos), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QVERIFY(!model.mapToSource(photos).isValid());
    QVERIFY(model.hasChildren(photos));
    QCOMPARE(model.rowCount(photos), 2);

    const QModelIndex family = model.index(1, 0, photos);
    QCOMPARE(family.data().toString(), QStringLiteral("Family"));
    QCOMPARE(family.data(KpImageSourceModel::PathRole).toString(), QString());
    QCOMPARE(model.parent(family), photos);
    QVERIFY(model.isDir(family));
    QCOMPARE(model.filePath(family), QString());
    QVERIFY(!model.hasChildren(family));
    QCOMPARE(model.rowCount(family), 0);
    QVERIFY(!model.index(2, 0, photos).isValid());
    QCOMPARE(KpiPhoto::instance()->imagesForAlbum(family.row()),
             (QStringList{ "/pics/two.jpg", "/pics/one.jpg" }));
    QVERIFY(model.mimeData({ photos, family }) == nullptr);

    // The real folders are the file-system model's.
    const QModelIndex disk = model.index(0, 0, root);
    QCOMPARE(model.filePath(disk), volumes + QStringLiteral("/disk1"));
    QCOMPARE(model.parent(disk), root);
    // A folder named like the volumes folder elsewhere gets no extra entry.
    QVERIFY(QDir().mkpath(volumes + QStringLiteral("/disk1/volumes")));
    const QModelIndex other = model.index(volumes + QStringLiteral("/disk1/volumes"));
    QCOMPARE(model.rowCount(other), 0);

    // Without a library there are no extra entries.
    KpiPhoto::resetInstance();
    QVERIFY(QFile::remove(QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml")));
    KpImageSourceModel plain;
    plain.fileSystemModel()->setIconProvider(&icons);
    plain.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    const QModelIndex plainRoot = plain.setRootPath(volumes);
    QVERIFY(!plain.systemAlbumIndex().isValid());
    QCOMPARE(plain.rowCount(plainRoot), plain.fileSystemModel()->rowCount(plain.mapToSource(plainRoot)));
}

void TestImageSourceModel::libraryEntriesSurviveReSortsAndNewVolumes()
{
    QVERIFY(KpTestSupport::writeFile(QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml"),
                                     libraryText));
    PlainIcons icons;
    KpImageSourceModel model;
    model.fileSystemModel()->setIconProvider(&icons);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    const QString volumes = KpConfig::volumesDirectory();
    const QModelIndex root = model.setRootPath(volumes);
    if (model.canFetchMore(root))
        model.fetchMore(root);
    QTRY_VERIFY_WITH_TIMEOUT(model.fileSystemModel()->rowCount(model.mapToSource(root)) == 3, 5000);

    // The customer has opened the library and chosen an album.
    QTreeView view;
    view.setModel(&model);
    view.setRootIndex(model.parent(root));
    view.expand(root);
    view.expand(model.systemAlbumIndex());
    const QModelIndex chosen = model.index(1, 0, model.systemAlbumIndex());
    view.setCurrentIndex(chosen);
    const QPersistentModelIndex photos(model.systemAlbumIndex());
    const QPersistentModelIndex family(chosen);
    const QPersistentModelIndex disk(model.index(volumes + QStringLiteral("/disk1")));

    auto check = [&](int photosRow) {
        QVERIFY(photos.isValid());
        QCOMPARE(QModelIndex(photos), model.systemAlbumIndex());
        QCOMPARE(photos.row(), photosRow);
        QCOMPARE(photos.data().toString(), QStringLiteral("iPhoto"));
        QCOMPARE(model.index(photosRow, 0, root), QModelIndex(photos));
        QVERIFY(family.isValid());
        QCOMPARE(family.data().toString(), QStringLiteral("Family"));
        QCOMPARE(model.parent(family), QModelIndex(photos));
        QVERIFY(view.isExpanded(photos));
        QCOMPARE(view.currentIndex(), QModelIndex(family));
        QVERIFY(disk.isValid());
        QCOMPARE(model.filePath(disk), volumes + QStringLiteral("/disk1"));
    };
    check(3);
    if (QTest::currentTestFailed())
        return;

    // The file-system model sorts its folders again.
    model.fileSystemModel()->sort(0, Qt::DescendingOrder);
    check(3);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(model.filePath(model.index(0, 0, root)), volumes + QStringLiteral("/stick"));
    model.fileSystemModel()->sort(0, Qt::AscendingOrder);
    check(3);
    if (QTest::currentTestFailed())
        return;

    // A volume is mounted: the library entry moves down one row and keeps its albums.
    QVERIFY(model.fileSystemModel()->mkdir(model.mapToSource(root), QStringLiteral("camera")).isValid());
    QCOMPARE(model.fileSystemModel()->rowCount(model.mapToSource(root)), 4);
    QCOMPARE(model.rowCount(root), 5);
    check(4);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(model.filePath(model.index(4, 0, root)), QString());
}

QTEST_MAIN(TestImageSourceModel)
#include "tst_imagesourcemodel.moc"
