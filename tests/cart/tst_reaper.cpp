// The store clean-up on a data root in the test's temporary home: it removes only what no
// cart line, saved cart, user album or container uses, never anything outside the root, and
// nothing at all while an interrupted order can be resumed.
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpConfig.h"
#include "KpImageReaper.h"
#include "KpImageSettings.h"
#include "KpOrder.h"
#include "KpOrderItem.h"

using namespace CartTest;

// Qt Test runs the private slots in declaration order, with init() before each test and cleanup()
// after it. Every test therefore starts from a rebuilt cart and store, but the singletons keep
// their state from one test to the next.
class TestReaper : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    QString cartPicture; // eight-digit number of the picture of the cart's line
    // Created once in initTestCase() and not renewed by init(), so a file lost in one test stays
    // missing and is reported.
    QStringList sentinels;

    // Only joins the two parts. The name may hold a subfolder, as in "00000005.cpr/layout.xml".
    static QString in(const QString& folder, const QString& name)
    {
        return QDir(folder).filePath(name);
    }

    void touch(const QString& path) { writeFile(path, "x"); }

    // The store as a run finds it.
    void buildStore()
    {
        const QString image = KpImageSettings::imageDirectory();
        const QString info = KpImageSettings::imageInfoDirectory();
        const QString thumbs = KpImageSettings::thumbsDirectory();
        // Nothing refers to 41, which makes it the picture a run must remove. Each number gets a
        // picture, an info file and a thumbnail, because the tests expect different results per
        // folder.
        for (const char* n : { "00000021", "00000031", "00000041" }) {
            touch(in(image, QString::fromLatin1(n) + ".jpg"));
            touch(in(info, QString::fromLatin1(n) + ".xml"));
            touch(in(thumbs, QString::fromLatin1(n) + ".png"));
        }
        touch(in(image, cartPicture + "_opti.jpg"));
        touch(in(image, "readme.txt"));
        touch(in(KpImageSettings::optimizedImageDirectory(), cartPicture + "_1_2_3_4.jpg"));

        // 21 only in a saved cart, 31 only in a user album.
        writeFile(in(orderFolder(), "Saved"),
                  "##Version_0500\n00000021.jpg\tt\t1\t1\t10x15\t-\t-\t-\t-\t-\t102\n"
                  "00000005.cpr\t-\t1\t1\tPhoto book\t-\t-\t-\t-\t-\t501\n");
        writeFile(in(KpConfig::instance()->albumDirectory(), "Holiday"), "00000031.jpg\tbeach\n");

        const QString cpr = KpConfig::instance()->cprDirectory();
        // The saved cart above names container 5; nothing names container 6.
        touch(in(cpr, "00000005.cpr/layout.xml"));
        touch(in(cpr, "00000006.cpr/layout.xml"));
        touch(in(KpConfig::instance()->downloadsDirectory(), "plugin.zip"));
    }

    void checkSentinels()
    {
        for (const QString& path : sentinels)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }

private slots:
    void initTestCase()
    {
        initEnvironment();
        const QString root = KpConfig::instance()->rootDirectory();
        // An empty root would turn the relative paths below into paths around the working
        // directory. A failure here also stops the tests from running.
        QVERIFY(!root.isEmpty());
        // The last entry has the same name as the removable picture but lies in an "image" folder
        // beside the root, so it catches a deletion made one level too high.
        sentinels << QDir(root).absoluteFilePath("../sentinel.jpg")
                  << QDir::home().filePath("sentinel-home.jpg")
                  << QDir(root).absoluteFilePath("../image/00000041.jpg");
        for (const QString& path : sentinels)
            touch(path);
    }

    void init()
    {
        cart = freshCart();
        KpOrderItem* item = addLine(cart, "102");
        QVERIFY(item);
        // The number is read from the new line, not assumed. A name such as 00000012.jpg would
        // give 00000012.
        cartPicture = item->image()->getInternalName().left(8);
        buildStore();
        // switchedOffDoesNothing() leaves the shared reaper off, and later tests need it on.
        KpImageReaper::instance()->setOn(true);
    }

    void cleanup() { checkSentinels(); }

    void runRemovesOnlyWhatNothingUses()
    {
        KpImageReaper::reapUnusedImages();
        const QString image = KpImageSettings::imageDirectory();
        QVERIFY(QFile::exists(in(image, cart->orderItems().first()->image()->getInternalName())));
        QVERIFY(QFile::exists(in(image, "00000021.jpg")));
        QVERIFY(QFile::exists(in(image, "00000031.jpg")));
        QVERIFY(!QFile::exists(in(image, "00000041.jpg")));
        QVERIFY(!QFile::exists(in(KpImageSettings::imageInfoDirectory(), "00000041.xml")));
        // The thumbnail outlives its picture and info file.
        QVERIFY(QFile::exists(in(KpImageSettings::thumbsDirectory(), "00000041.png")));
        QVERIFY(QFile::exists(in(KpImageSettings::imageInfoDirectory(), "00000021.xml")));
        QVERIFY(QFile::exists(in(image, "readme.txt")));

        // Optimised copies go, even of pictures in use; the folder stays.
        QVERIFY(!QFile::exists(in(image, cartPicture + "_opti.jpg")));
        QVERIFY(QDir(KpImageSettings::optimizedImageDirectory()).exists());
        // The list would also be empty for a missing folder, hence the separate check above.
        QVERIFY(QDir(KpImageSettings::optimizedImageDirectory()).entryList(QDir::Files).isEmpty());

        const QString cpr = KpConfig::instance()->cprDirectory();
        QVERIFY(QFile::exists(in(cpr, "00000005.cpr/layout.xml")));
        QVERIFY(!QDir(in(cpr, "00000006.cpr")).exists());
        QVERIFY(!QFile::exists(in(KpConfig::instance()->downloadsDirectory(), "plugin.zip")));
    }

    void savedCartKeepsPicturesOfAnEmptyCart()
    {
        cart->removeAllOrderItems(true);
        KpImageReaper::reapUnusedImages();
        QVERIFY(QFile::exists(in(KpImageSettings::imageDirectory(), "00000021.jpg")));
        // Shows that the run did clean, so picture 21 was kept for its reference and not because
        // nothing happened.
        QVERIFY(!QFile::exists(in(KpImageSettings::imageDirectory(), "00000041.jpg")));
    }

    void nothingWhileAnOrderCanBeResumed()
    {
        KpConfig::instance()->setSessionID("session", "2999-01-01T00:00:00", QString(),
                                           QString(), QString(), false);
        KpImageReaper::reapUnusedImages();
        // Cleared before the checks, since a failing QVERIFY returns at once and would leave the
        // session set for the tests that follow.
        KpConfig::instance()->clearSessionID(false);
        QVERIFY(QFile::exists(in(KpImageSettings::imageDirectory(), "00000041.jpg")));
        QVERIFY(QFile::exists(in(KpImageSettings::imageDirectory(), cartPicture + "_opti.jpg")));
        QVERIFY(QDir(in(KpConfig::instance()->cprDirectory(), "00000006.cpr")).exists());
        QVERIFY(QFile::exists(in(KpConfig::instance()->downloadsDirectory(), "plugin.zip")));
    }

    void switchedOffDoesNothing()
    {
        KpImageReaper::instance()->setOn(false);
        KpImageReaper::reapUnusedImages();
        QVERIFY(QFile::exists(in(KpImageSettings::imageDirectory(), "00000041.jpg")));
    }

    void inUseListHoldsEveryReference()
    {
        KpImageReaper* reaper = KpImageReaper::instance();
        // Builds the list without a clean-up run, so the references can be checked directly.
        reaper->buildList();
        const QStringList& used = reaper->inUseList();
        QVERIFY(used.contains(cartPicture));
        QVERIFY(used.contains("00000021"));
        QVERIFY(used.contains("00000021.jpg"));
        QVERIFY(used.contains("00000031"));
        QVERIFY(used.contains("00000005.cpr"));
        QVERIFY(!used.contains("##Versi"));
        // No such file is in the store: the name counts as used because it begins with the number
        // of picture 31.
        QVERIFY(reaper->imageIsInUse("00000031_1_2_3_4.jpg"));
        QVERIFY(!reaper->imageIsInUse("00000041.jpg"));
    }

    // Last: the core-API server's own container folder is never cleaned.
    void foreignContainerFolderIsLeftAlone()
    {
        // The path stays the same; setting it explicitly is what makes container 6 survive, unlike
        // in the first test. Nothing here undoes the call, so a later test expecting that removal
        // would fail.
        KpConfig::setCprDir(QDir(KpConfig::instance()->cprDirectory()));
        KpImageReaper::reapUnusedImages();
        QVERIFY(QDir(in(KpConfig::instance()->cprDirectory(), "00000006.cpr")).exists());
        // Only the containers are spared; unused pictures still go.
        QVERIFY(!QFile::exists(in(KpImageSettings::imageDirectory(), "00000041.jpg")));
    }
};

QTEST_MAIN(TestReaper)
#include "tst_reaper.moc"
