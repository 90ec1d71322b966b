// The picture views of the main window after start: the start album given by a list of
// pictures, the folder tree on a machine without mounted volumes, and the album page as a
// target of dropped pictures.

#include "UiFixture.h"

#include "KpAlbumAbstract.h"
#include "KpAlbumDir.h"
#include "KpAlbumFiles.h"
#include "KpConfig.h"
#include "KpImageIconView.h"
#include "KpImageSourceModel.h"
#include "KpLumoraFactory.h"
#include "KpMainWindow.h"
#include "KpOrder.h"
#include "KpTestSupport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

namespace {

QString writePicture(const QString& path, const QColor& colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "JPG"))
        return QString();
    return path;
}

// True when index lies below (or is) ancestor.
bool isBelow(QModelIndex index, const QModelIndex& ancestor)
{
    for (; index.isValid(); index = index.parent()) {
        if (index == ancestor)
            return true;
    }
    return !ancestor.isValid();
}

} // namespace

class TestStartViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startAlbumFromAListOfPictures_data();
    void startAlbumFromAListOfPictures();
    void folderTreeReachesTheHomeFolder();
    void startVolumeOfAVolumesFolder();
    void albumPageTakesDroppedPictures();
    void folderOpenedBeforeTheMainPageIsListedOnce();

private:
    // Builds everything as the start-up does, then refreshes the folder view as it does.
    KpLumoraFactory* start(UiFixture& fx, const QString& importFile);

    QTemporaryDir pictures;
};

void TestStartViews::initTestCase()
{
    // The installed demo lab: its product list gives the cart its products.
    KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
}

void TestStartViews::init()
{
    KpConfig::setVolumesDirectory(QString());
    if (KpConfig* settings = KpConfig::instance())
        settings->setLastDirectory(QString());
}

void TestStartViews::cleanup()
{
    KpConfig::setVolumesDirectory(QString());
    KpOrder::instance()->removeAllOrderItems(true);
}

KpLumoraFactory* TestStartViews::start(UiFixture& fx, const QString& importFile)
{
    fx.configure({});
    fx.answerBoxes();
    fx.createFactory();
    fx.factory->createEverything(nullptr, importFile, nullptr);
    fx.window = mainApplicationWindow;
    fx.factory->updateDirAlbumDirView(false);
    return qobject_cast<KpLumoraFactory*>(fx.factory);
}

void TestStartViews::startAlbumFromAListOfPictures_data()
{
    QTest::addColumn<bool>("lastFolderKnown");
    QTest::newRow("fresh settings") << false;
    QTest::newRow("last folder remembered") << true;
}

void TestStartViews::startAlbumFromAListOfPictures()
{
    QFETCH(bool, lastFolderKnown);
    QVERIFY(pictures.isValid());
    const QStringList listed{writePicture(pictures.filePath("a.jpg"), Qt::red),
                             writePicture(pictures.filePath("b.jpg"), Qt::green),
                             writePicture(pictures.filePath("c.jpg"), Qt::blue)};
    QVERIFY(!listed.contains(QString()));
    // A picture of the same folder that the list leaves out.
    QVERIFY(!writePicture(pictures.filePath("unlisted.jpg"), Qt::black).isEmpty());
    const QString list = pictures.filePath("list.txt");
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(("  " + listed.at(0) + "\n\n" + listed.at(1) + "\n" + listed.at(2) + "\n").toUtf8());
    file.close();
    if (lastFolderKnown)
        KpConfig::instance()->setLastDirectory(pictures.path());

    UiFixture fx;
    KpLumoraFactory* factory = start(fx, list);
    QVERIFY(factory);
    KpImageIconView* view = factory->thumbnailView();
    QVERIFY(view);
    QVERIFY2(qobject_cast<KpAlbumFiles*>(view->model()), "the start album was replaced");
    QTRY_COMPARE(view->album()->rowCount(), 3);

    // A later refresh (a volume mounted) keeps the pictures; a forced one shows the folder.
    factory->updateDirAlbumDirView(false);
    QVERIFY(qobject_cast<KpAlbumFiles*>(view->model()));
    factory->updateDirAlbumDirView(true);
    QVERIFY(qobject_cast<KpAlbumDir*>(view->model()));
}

void TestStartViews::folderTreeReachesTheHomeFolder()
{
    // No mounted volume and no media folder: the tree still leads to the home folder, and the
    // folder shown first is the user's picture folder, which holds the data root.
    UiFixture fx;
    KpLumoraFactory* factory = start(fx, QString());
    QVERIFY(factory && factory->folderTree() && factory->folderModel());
    QTreeView* tree = factory->folderTree();
    KpImageSourceModel* model = factory->folderModel();
    QVERIFY(QFileInfo(KpConfig::volumesDirectory()).isDir());

    const QModelIndex home = model->index(QDir::homePath(), 0);
    QVERIFY(home.isValid());
    QVERIFY(isBelow(home, tree->rootIndex()));

    const QModelIndex current = tree->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(model->filePath(current), KpConfig::instance()->initDirectory());
    QVERIFY(isBelow(model->index(KpConfig::instance()->rootDirectory(), 0), current));
    QVERIFY(qobject_cast<KpAlbumDir*>(factory->thumbnailView()->model()));
}

void TestStartViews::startVolumeOfAVolumesFolder()
{
    // A volumes folder whose links lead nowhere near the home folder and one start volume.
    QTemporaryDir volumes;
    QVERIFY(volumes.isValid());
    QVERIFY(QDir().mkpath(volumes.filePath("Backup")));
    QVERIFY(QFile::link(volumes.filePath("Backup"), volumes.filePath("Elsewhere")));
    KpConfig::setVolumesDirectory(volumes.path());
    QVERIFY(QDir().mkpath(QDir::homePath() + "/Pictures"));
    QCOMPARE(KpConfig::instance()->initDirectory(), QDir::homePath() + "/Pictures");

    {
        UiFixture fx;
        KpLumoraFactory* factory = start(fx, QString());
        QVERIFY(factory && factory->folderModel());
        QCOMPARE(factory->folderModel()->filePath(factory->folderTree()->currentIndex()),
                 QDir::homePath() + "/Pictures");
    }

    QVERIFY(QFile::link(QStringLiteral("/"), volumes.filePath("Start")));
    const QString startPictures = volumes.filePath("Start") + QDir::homePath() + "/Pictures";
    QCOMPARE(KpConfig::instance()->initDirectory(), startPictures);
    UiFixture fx;
    KpLumoraFactory* factory = start(fx, QString());
    QVERIFY(factory && factory->folderModel());
    // The toolkit's folder model may name the folder by its resolved path.
    const QString shown = factory->folderModel()->filePath(factory->folderTree()->currentIndex());
    QCOMPARE(QFileInfo(shown).canonicalFilePath(), QFileInfo(startPictures).canonicalFilePath());
}

void TestStartViews::albumPageTakesDroppedPictures()
{
    QVERIFY(pictures.isValid());
    const QString picture = writePicture(pictures.filePath("dropped.jpg"), Qt::yellow);
    QVERIFY(!picture.isEmpty());

    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainScreen();
    auto* view = mw->findChild<KpImageIconView*>(QStringLiteral("iconviewalbum_right"));
    QVERIFY(view);
    QVERIFY(view->acceptDrops());
    view->setModel(new KpAlbumFiles());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture)});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(view->album()->rowCount(), 1);
}


// A folder opened from the start page (the chooser shows it in the main screen's view) is not
// listed again when the main page is first shown: each thumbnail is read once, and a picture
// too large is named once.
void TestStartViews::folderOpenedBeforeTheMainPageIsListedOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!writePicture(folder.filePath("a.jpg"), Qt::red).isEmpty());
    // A 35-byte GIF of a 65535 x 65535 screen: too large.
    QVERIFY(KpTestSupport::writeFile(folder.filePath("screen.gif"),
                                     QByteArray("GIF89a\xff\xff\xff\xff\x80\0\0\0\0\0\0\0\0"
                                                "\x2c\0\0\0\0\xff\xff\xff\xff\0\x02\x02\x4c\x01\0\x3b",
                                                35)));
    UiFixture fx;
    fx.configure({});
    fx.answerBoxes();
    fx.createFactory();
    fx.factory->createEverything(nullptr, QString(), nullptr);
    fx.window = mainApplicationWindow;
    auto* factory = qobject_cast<KpLumoraFactory*>(fx.factory);
    QVERIFY(factory);
    KpImageIconView* view = factory->thumbnailView();
    QVERIFY(view);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 65535 x 65535 pixels"));
    view->setDirectory(folder.path());
    // Guarded: a second listing replaces (and deletes) the first one.
    QPointer<KpAlbumAbstract> listed = view->album();
    QVERIFY(listed);
    QTRY_COMPARE(listed->rowCount(), 1);
    QTRY_COMPARE(fx.boxTexts.size(), 1);

    // The main page is shown for the first time.
    factory->updateDirAlbumDirView(false);
    QTest::qWait(50);
    QCOMPARE(fx.boxTexts.size(), 1);
    QVERIFY2(listed && view->album() == listed.data(), "the folder was listed a second time");
    QVERIFY2(fx.boxTexts.at(0).contains(QStringLiteral("Picture too large")), qPrintable(fx.boxTexts.at(0)));
    // Asked for, the folder is read again.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 65535 x 65535 pixels"));
    factory->updateDirAlbumDirView(true);
    QTRY_COMPARE(fx.boxTexts.size(), 2);
}

QTEST_MAIN(TestStartViews)
#include "tst_startviews.moc"
