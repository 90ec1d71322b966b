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
#include "KpLumoraController.h"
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
    void lastFolderStandsAtTheTopOfTheTree_data();
    void lastFolderStandsAtTheTopOfTheTree();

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

void TestStartViews::lastFolderStandsAtTheTopOfTheTree_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("layout");
    // How the tree is shown again: "start" (the main page first shown), "volume" (a volume
    // mounted), "forced" (the main window's forced update), "again" (the window hidden and
    // shown).
    QTest::addColumn<QString>("road");
    QTest::newRow("standard, layout 1, start") << "-1" << "1" << "start";
    QTest::newRow("standard, layout 2, start") << "-1" << "2" << "start";
    QTest::newRow("10003, layout 2, start") << "10003" << "2" << "start";
    QTest::newRow("10004, layout 1, start") << "10004" << "1" << "start";
    QTest::newRow("10002, layout 2, start") << "10002" << "2" << "start";
    QTest::newRow("10005, layout 2, start") << "10005" << "2" << "start";
    QTest::newRow("10003, layout 2, volume mounted") << "10003" << "2" << "volume";
    QTest::newRow("10003, layout 2, forced update") << "10003" << "2" << "forced";
    QTest::newRow("10003, layout 2, shown again") << "10003" << "2" << "again";
}

// The folder opened last is the current entry of the tree at the next start and stands at the
// top of the tree once the tree has read the folders around it, though forty folders listed
// after the tree was scrolled come before it.
void TestStartViews::lastFolderStandsAtTheTopOfTheTree()
{
    QFETCH(QString, designID);
    QFETCH(QString, layout);
    QFETCH(QString, road);
    QTemporaryDir volumes;
    QVERIFY(volumes.isValid());
    for (int i = 0; i < 40; ++i)
        QVERIFY(QDir().mkpath(volumes.filePath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')))));
    const QString last = volumes.filePath(QStringLiteral("zz/Pictures"));
    // Enough folders below it to fill a tall tree.
    for (int i = 0; i < 80; ++i)
        QVERIFY(QDir().mkpath(last + QStringLiteral("/p%1").arg(i, 2, 10, QLatin1Char('0'))));
    KpConfig::setVolumesDirectory(volumes.path());
    KpConfig::instance()->setLastDirectory(last);

    UiFixture fx;
    fx.configure({{QStringLiteral("designID"), designID}, {QStringLiteral("shoppingcartlayout"), layout}});
    fx.answerBoxes();
    fx.createFactory();
    fx.factory->createEverything(nullptr, QString(), nullptr);
    fx.window = mainApplicationWindow;
    auto* factory = qobject_cast<KpLumoraFactory*>(fx.factory);
    QVERIFY(factory && factory->folderTree());
    fx.window->resize(1024, 725);
    fx.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.window));
    // The main page is first shown ("Order prints" on the start page).
    KpLumoraController::instance()->changeToMainWindow();
    factory->updateDirAlbumDirView(false);
    QTreeView* tree = factory->folderTree();
    QVERIFY(tree->isVisible());
    QVERIFY(tree->viewport()->height() > 100);

    // Once the tree has read the volumes folder and the last folder, and sorted them.
    const auto settled = [factory, volumes = volumes.path()] {
        KpImageSourceModel* model = factory->folderModel();
        const QModelIndex top = model->index(volumes, 0);
        QTest::qWait(300);
        return model->rowCount(top) == 41 && model->data(model->index(40, 0, top)).toString() == QLatin1String("zz")
            && model->rowCount(model->index(volumes + QStringLiteral("/zz/Pictures"), 0)) == 80;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    if (road == QLatin1String("volume")) {
        factory->updateDirAlbumDirView(false);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    } else if (road == QLatin1String("forced")) {
        factory->updateDirAlbumDirView(true);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
    } else if (road == QLatin1String("again")) {
        fx.window->hide();
        QTest::qWait(50);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window));
        QTest::qWait(100);
    }
    const QModelIndex current = tree->currentIndex();
    QCOMPARE(factory->folderModel()->filePath(current), last);
    QVERIFY2(tree->visualRect(current).top() == 0,
             qPrintable(QStringLiteral("the last folder lies %1 pixels below the top of the tree, under \"%2\"")
                            .arg(tree->visualRect(current).top())
                            .arg(tree->indexAt(QPoint(2, 2)).data().toString())));
}

QTEST_MAIN(TestStartViews)
#include "tst_startviews.moc"
