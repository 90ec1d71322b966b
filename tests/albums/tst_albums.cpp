// Album kinds, their roles and drags, the threaded filling and the cart-usage counts.

#include "AlbumTestSupport.h"

#include "KpAlbumAbstract.h"
#include "KpAlbumDir.h"
#include "KpAlbumFiles.h"
#include "KpConfig.h"
#include "KpImageIconView.h"
#include "KpImageSourceModel.h"
#include "KpiPhoto.h"
#include "KpMessageBox.h"
#include "KpOutsideNames.h"

#include <QtCore/QAtomicInt>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace {

// A file list whose pictures are made in a random order on the pool, and whose rows are
// checked to change only in the GUI thread.
class ShuffledAlbum : public KpAlbumFiles
{
public:
    ShuffledAlbum()
    {
        connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] {
            if (QThread::currentThread() != qApp->thread())
                foreignInsertions.ref();
        });
    }
    // The job is stopped here and not left to the base class: workers call createKpImage()
    // virtually and count in made, and both the override and the counter are gone once this
    // destructor has ended.
    ~ShuffledAlbum() override { stopJob(false); }

    KpImagePtr createKpImage(const QString& path) override
    {
        // Several pool threads come through here at once, so the counter is atomic. The pause of 0
        // to 2999 microseconds lets later paths overtake earlier ones, which gives the order tests
        // something to put right.
        made.ref();
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        return KpAlbumFiles::createKpImage(path);
    }

    QAtomicInt made;
    QAtomicInt foreignInsertions;
};

// A file list whose picture of one path is made only when the test lets it: a picture that
// takes long to read, without a clock.
class HeldAlbum : public KpAlbumFiles
{
public:
    explicit HeldAlbum(const QString& held) : heldPath(held) {}
    ~HeldAlbum() override
    {
        // The gate opens before the job is stopped. When a check fails early, the test returns
        // with a worker still blocked in acquire(), and that worker could never end if stopJob()
        // came first.
        gate.release(1000);
        stopJob(false);
    }

    KpImagePtr createKpImage(const QString& path) override
    {
        // The worker first reports that it has arrived and only then blocks, so a test that has
        // acquired reached knows that this picture is under way and not merely queued. Other paths
        // pass straight through.
        if (path == heldPath) {
            reached.release();
            gate.acquire();
        }
        return KpAlbumFiles::createKpImage(path);
    }

    QString heldPath;
    // Both semaphores start at 0: the first acquire() on gate blocks until the test releases it,
    // and reached can be taken only after a worker has come to the held path.
    QSemaphore gate;
    QSemaphore reached;
};

// Collects the display texts from the first row to the last, so comparing the list checks the
// number of rows, their contents and their order together.
QStringList titles(const KpAlbumAbstract& album)
{
    QStringList list;
    for (int row = 0; row < album.rowCount(); ++row)
        list << album.data(album.index(row, 0), Qt::DisplayRole).toString();
    return list;
}

// Answers false only when the album is still adding after 60 seconds. An idle album is answered at
// once, because its finished signal may already have gone out and a spy made now would wait for it
// in vain. The last check also accepts a job that ended without the spy seeing the signal.
bool waitForJob(KpAlbumAbstract& album)
{
    if (!album.isAdding())
        return true;
    QSignalSpy done(&album, &KpAlbumAbstract::finished);
    return done.wait(60000) || !album.isAdding();
}

} // namespace

// Each private slot is a test of its own; a slot ending in _data supplies the rows for the test of
// the same name, which runs once per row. The tests share no members, but they do share
// process-wide state: the answer of message boxes, the usage counts, the current folder and the
// remembered last folder. A test that changes such state must not leave it pointing at its own
// local objects.
class TestAlbums : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AlbumTest::initEnvironment(); }

    void threadedAddKeepsInputOrder()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("order200"), 200);
        ShuffledAlbum album;
        // Attached before the first picture is added, so that it sees the insertions as they
        // happen. In this mode a broken rule of the item model counts as a test failure.
        QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy started(&album, &KpAlbumAbstract::started);
        album.addImages(paths);
        QVERIFY(waitForJob(album));
        // One job covers the whole list, so started comes once and not once per picture.
        QCOMPARE(started.count(), 1);
        QCOMPARE(album.rowCount(), 200);
        QCOMPARE(album.foreignInsertions.loadRelaxed(), 0);
        QStringList expected;
        for (const QString& p : paths)
            expected << QFileInfo(p).completeBaseName();
        QCOMPARE(titles(album), expected);
        QVERIFY(!album.isAdding());
    }

    void quickPicturesShowWhileASlowOneIsRead_data()
    {
        // The held index covers both ends and the middle of the 31 paths: with the first held, all
        // the shown rows come after the gap, with the last held, all come before it.
        QTest::addColumn<int>("held");
        QTest::newRow("first of 31") << 0;
        QTest::newRow("in the middle") << 15;
        QTest::newRow("last") << 30;
    }

    void quickPicturesShowWhileASlowOneIsRead()
    {
        QFETCH(int, held);
        // One worker stays blocked at the gate for most of this test. With a single pool thread
        // nobody would be left to make the other 30 pictures.
        if (QThreadPool::globalInstance()->maxThreadCount() < 2)
            QThreadPool::globalInstance()->setMaxThreadCount(2);
        // The row's index is part of the folder name, so each row works on files of its own.
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch(QStringLiteral("held%1").arg(held)), 31);
        HeldAlbum album(paths.at(held));
        QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
        album.addImages(paths);
        // Waits until a worker stands at the gate. From here on the held picture cannot be
        // finished until the test releases it, so the row count below cannot reach 31 by accident.
        QVERIFY(album.reached.tryAcquire(1, 60000));
        // The 30 other pictures are shown, in the order of the paths, while one is still read.
        QTRY_COMPARE_WITH_TIMEOUT(album.rowCount(), 30, 60000);
        // Thirty rows are shown, yet the job must still count as running because of the one
        // picture outstanding.
        QVERIFY(album.isAdding());
        QStringList expected;
        for (const QString& p : paths)
            expected << QFileInfo(p).completeBaseName();
        // With 15 held this is p000 to p014 followed by p016 to p030. The late picture must then
        // be inserted at row 15, not appended.
        QStringList without = expected;
        without.removeAt(held);
        QCOMPARE(titles(album), without);
        // Once it is read it takes its place among them.
        album.gate.release();
        // A single release is enough, since only one path matches heldPath and it is read once.
        QVERIFY(waitForJob(album));
        QCOMPARE(titles(album), expected);
        QCOMPARE(album.data(album.index(held, 0), KpAlbumAbstract::SourcePathRole).toString(),
                 QFileInfo(paths.at(held)).canonicalFilePath());
    }

    void secondAddWhileRunningFollowsTheFirst()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("twojobs"), 40);
        ShuffledAlbum album;
        // The second call comes before the event loop has run again, so the first 20 pictures are
        // normally still being made. Rows 0 to 19 must hold the first list and rows 20 to 39 the
        // second, whichever pictures are ready first.
        album.addImages(paths.mid(0, 20));
        album.addImages(paths.mid(20));
        // Polls the album's state instead of waiting for one finished signal, because what counts
        // is that both lists are done.
        QTRY_VERIFY_WITH_TIMEOUT(!album.isAdding(), 60000);
        QCOMPARE(album.rowCount(), 40);
        QCOMPARE(album.data(album.index(0, 0), KpAlbumAbstract::SourcePathRole).toString(),
                 QFileInfo(paths.first()).canonicalFilePath());
        QCOMPARE(album.data(album.index(39, 0), KpAlbumAbstract::SourcePathRole).toString(),
                 QFileInfo(paths.last()).canonicalFilePath());
        for (int row = 0; row < 40; ++row)
            QCOMPARE(album.data(album.index(row, 0), Qt::DisplayRole).toString(),
                     QFileInfo(paths.at(row)).completeBaseName());
    }

    void cancelKeepsTheRowsInOrderAndDeliversNothingLater()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("cancel"), 120);
        ShuffledAlbum album;
        QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy finished(&album, &KpAlbumAbstract::finished);
        album.addImages(paths);
        // Cancelling has to hit a job that has already shown something, so the test waits for at
        // least three rows. QTRY runs the event loop while it waits, which lets the rows arrive.
        QTRY_VERIFY_WITH_TIMEOUT(album.rowCount() >= 3, 60000);
        album.cancelFuture();
        QVERIFY(!album.isAdding());
        // The cancelled job has reported its end once by the time cancelFuture() returns; no event
        // is processed in between.
        QCOMPARE(finished.count(), 1);
        const int rows = album.rowCount();
        // Results already queued for the GUI thread would arrive during these event rounds. The
        // row count must stay as it was right after the cancel.
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        QCOMPARE(album.rowCount(), rows);
        // The pictures shown so far stay, in the order of the paths.
        int next = 0;
        // Checks that the titles are a subsequence of the paths; gaps are allowed, as some
        // pictures were not ready when the job was cancelled. For rows p000, p002, p003 next goes
        // from 0 to 1, skips p001 and moves on to 3 and 4. A p001 after p002 would drive next to
        // the end of the paths and fail.
        for (int row = 0; row < rows; ++row) {
            const QString title = album.data(album.index(row, 0), Qt::DisplayRole).toString();
            while (next < paths.size() && QFileInfo(paths.at(next)).completeBaseName() != title)
                ++next;
            QVERIFY2(next < paths.size(), qPrintable(QStringLiteral("row %1 (%2) out of order").arg(row).arg(title)));
            ++next;
        }
        QCOMPARE(album.foreignInsertions.loadRelaxed(), 0);
    }

    void destroyingARunningAlbumWaitsForThePool()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("destroy"), 60);
        auto* album = new ShuffledAlbum;
        album->addImages(paths);
        // The album is deleted only after a worker has entered createKpImage(), so the destructor
        // meets a job in progress and not one that never began.
        QTRY_VERIFY_WITH_TIMEOUT(album->made.loadRelaxed() > 0, 60000);
        delete album;
        // The pointer is only compared here, never followed. The deleted album must be gone from
        // the list of albums before cancelAllFutures() is called, which must cope without it.
        QVERIFY(!KpAlbumAbstract::albums().contains(album));
        KpAlbumAbstract::cancelAllFutures();
    }

    void onlyDotsAndEmptyPathsStartNoJob()
    {
        KpAlbumFiles album;
        QSignalSpy started(&album, &KpAlbumAbstract::started);
        QSignalSpy finished(&album, &KpAlbumAbstract::finished);
        // None of these entries names a picture, so nothing is left to load. Events are processed
        // before the counts are read, so that a signal merely delayed would also be noticed.
        album.addImages(QStringList({ "", ".", ".." }));
        QVERIFY(!album.isAdding());
        QCoreApplication::processEvents();
        QCOMPARE(started.count(), 0);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(album.rowCount(), 0);
    }

    void brokenPicturesAreLeftOut()
    {
        const QString folder = AlbumTest::scratch("broken");
        const QString good1 = AlbumTest::makeJpeg(folder, "a.jpg", 20, 10);
        const QString bad = folder + "/b.jpg";
        QVERIFY(AlbumTest::writeFile(bad, "this is no picture"));
        const QString good2 = AlbumTest::makeJpeg(folder, "c.jpg", 20, 10);
        KpAlbumFiles album(QStringList({ good1, bad, good2 }));
        // The name is checked before the wait on purpose: both answers are the first path given
        // and are there as soon as the album is constructed, whatever becomes of the pictures.
        QCOMPARE(album.name(), good1);
        QCOMPARE(album.albumLoaded(), good1);
        QVERIFY(waitForJob(album));
        // The text file with the .jpg ending gets no row, and the pictures on either side of it
        // close up in their order.
        QCOMPARE(titles(album), QStringList({ "a", "c" }));
    }

    // A picture too large for the program is left out of a folder like a broken one, but the
    // customer is told so, once for the whole folder, with its name and size.
    void oversizedPicturesAreNamedOnce()
    {
        const QString folder = AlbumTest::scratch("oversized");
        AlbumTest::makeJpeg(folder, "a.jpg", 20, 10);
        QVERIFY(!AlbumTest::makeOversizedPng(folder, "huge.png").isEmpty());
        QVERIFY(!AlbumTest::makeOversizedPng(folder, "wide.png").isEmpty());
        QStringList boxes;
        // Stands in for the customer: it notes the main text and the informative text, joined by a
        // bar, and presses OK so that no box waits for a click.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        // An announced message that never comes fails the test, so these two lines also demand
        // that both pictures are refused. At 16385 a side they are far below 65535; it is their
        // 268468225 pixels that are too many.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 16385 x 16385 pixels in .*huge.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 16385 x 16385 pixels in .*wide.png"));
        {
            KpAlbumDir album(folder);
            QVERIFY(waitForJob(album));
            QCOMPARE(titles(album), QStringList({ "a" }));
        }
        // The policy above writes into the local list boxes, so it has to be replaced before this
        // function ends and the list is gone.
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        // Two refused pictures share one box. The count also guards the boxes[0] below, since a
        // failed comparison leaves the test at once.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Picture too large|<qt>These pictures are larger than "
                                                    "this program can show, edit and order (more than ")),
                 qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("pixels, or more than 65535 pixels a side), and were not added:")),
                 qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("<b>huge.png</b> (16385 x 16385)<br><b>wide.png</b> (16385 x 16385)")),
                 qPrintable(boxes[0]));
    }

    // The library's own entry in the folder tree names no folder: it lists nothing (not the
    // folder the program was started from) and keeps the folder remembered for the next start;
    // its albums list their pictures.
    void theLibraryEntryListsNothingAndKeepsTheLastFolder()
    {
        // This becomes the current folder below and holds a picture, so listing the current folder
        // by mistake would give one row where none is expected.
        const QString startedHere = AlbumTest::scratch("started-here");
        AlbumTest::makeJpeg(startedHere, "here.jpg", 20, 10);
        const QString last = AlbumTest::scratch("last-folder");
        AlbumTest::makeJpeg(last, "last.jpg", 20, 10);
        const QString inAlbum = AlbumTest::makeJpeg(AlbumTest::scratch("library-pictures"), "one.jpg", 20, 10);
        const QString volumes = AlbumTest::scratch("volumes");
        KpConfig::setVolumesDirectory(volumes);
        // A minimal library: the album Holiday lists key 1, and the master list maps key 1 to the
        // path of one.jpg. The path is escaped because a character such as & would otherwise break
        // the XML.
        QVERIFY(AlbumTest::writeFile(
            QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml"),
            ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             "<key>List of Albums</key><array>"
             "<dict><key>AlbumName</key><string>Holiday</string><key>KeyList</key><array>"
             "<string>1</string></array></dict></array><key>Master Image List</key><dict>"
             "<key>1</key><dict><key>ImagePath</key><string>" + inAlbum.toHtmlEscaped()
             + "</string></dict></dict></dict></plist>").toUtf8()));
        // Reset only after the file is written, so that the library is read anew with this
        // content.
        KpiPhoto::resetInstance();
        const QString wasCurrent = QDir::currentPath();
        // The current folder belongs to the whole process, so the old one is kept and set again at
        // the end.
        QDir::setCurrent(startedHere);
        {
            KpImageSourceModel model;
            KpImageIconView view;
            view.setDirectory(last);
            QVERIFY(waitForJob(*view.album()));
            QCOMPARE(view.album()->rowCount(), 1);
            QCOMPARE(KpConfig::instance()->lastDirectory(), last);
            // The first pass comes to the library entry from a folder, the second from one of the
            // library's albums. Both must empty the view and leave the last folder alone.
            for (int pass = 0; pass < 2; ++pass) {
                const QModelIndex library = model.systemAlbumIndex();
                QVERIFY(library.isValid());
                QCOMPARE(library.data().toString(), QStringLiteral("iPhoto"));
                view.setDirectory(library);
                QVERIFY(view.album());
                QVERIFY(waitForJob(*view.album()));
                QCOMPARE(view.album()->rowCount(), 0);
                QCOMPARE(KpConfig::instance()->lastDirectory(), last);

                // The first child of the library entry is the album Holiday, with its one picture.
                // Opening it is no visit to a folder either, so the remembered folder must still
                // be the one set before the loop.
                view.setDirectory(model.index(0, 0, library));
                QVERIFY(waitForJob(*view.album()));
                QCOMPARE(view.album()->rowCount(), 1);
                QCOMPARE(KpConfig::instance()->lastDirectory(), last);
            }
        }
        // Model and view are gone by now, so the current folder, the library file, the library
        // object and the volumes folder can be put back without either of them looking on.
        QDir::setCurrent(wasCurrent);
        QFile::remove(QDir::homePath() + QStringLiteral("/Pictures/iPhoto Library/AlbumData.xml"));
        KpiPhoto::resetInstance();
        KpConfig::setVolumesDirectory(QString());
    }

    void oversizedNamesStandAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // A percent sign with a digit is what QString::arg() replaces. If the name were inserted
        // first and another value filled in afterwards, the digits in the name would be taken for
        // a placeholder.
        QTest::newRow("huge%1.ppm") << "huge%1.ppm" << "<b>huge%1.ppm</b> (65535 x 65535)";
        QTest::newRow("huge%2.ppm") << "huge%2.ppm" << "<b>huge%2.ppm</b> (65535 x 65535)";
        QTest::newRow("%3") << "huge%3.ppm" << "<b>huge%3.ppm</b> (65535 x 65535)";
        // The two control characters are shown differently: U+0001 stands in the text as it is,
        // while U+000B becomes a numeric reference inside a span that preserves white space.
        QTest::newRow("U+0001") << QStringLiteral("Urlaub") + QChar(0x01) + QStringLiteral(".ppm")
                                << QStringLiteral("<b>Urlaub") + QChar(0x01) + QStringLiteral(".ppm</b> (65535 x 65535)");
        QTest::newRow("U+000B") << QStringLiteral("a") + QChar(0x0B) + QStringLiteral(".ppm")
                                << QStringLiteral("<b>a<span style=\"white-space:pre-wrap\">&#11;</span>.ppm</b> (65535 x 65535)");
        // The box text is rich text, so the characters &, < and > of a name must arrive escaped;
        // the <b> in the next name would otherwise switch to bold.
        QTest::newRow("&") << "Tom & Jerry.ppm" << "<b>Tom &amp; Jerry.ppm</b> (65535 x 65535)";
        QTest::newRow("<") << "a<b>c.ppm" << "<b>a&lt;b&gt;c.ppm</b> (65535 x 65535)";
        QTest::newRow("umlauts") << QString::fromUtf8("Größe.ppm")
                                 << QString::fromUtf8("<b>Größe.ppm</b> (65535 x 65535)");
        // The character lies outside the basic plane and takes two UTF-16 units in a QString,
        // which must stay together.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x98\x80.ppm")
                               << QString::fromUtf8("<b>\xF0\x9F\x98\x80.ppm</b> (65535 x 65535)");
    }

    // The "Picture too large" box names each picture as its file is named: a "%1" or "%2" in
    // the name is never substituted a second time.
    void oversizedNamesStandAsTheyAre()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        const QString folder = AlbumTest::scratch("oversized-names");
        // Every row uses this same folder. A picture left from the row before would be refused
        // again and add a second name to the box.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // Only the header of a PPM file, with no pixel data behind it, so the refusal has to come
        // from the stated size. A side of 65535 is just within the limit per side; the 4294836225
        // pixels are what is too many.
        QVERIFY(AlbumTest::writeFile(folder + "/" + name, QByteArray("P6\n65535 65535\n255\n")));
        QStringList boxes;
        KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
            boxes << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing 65535 x 65535 pixels in"));
        {
            KpAlbumDir album(folder);
            QVERIFY(waitForJob(album));
            // The refused picture was the only file in the folder, so the album stays empty.
            QCOMPARE(album.rowCount(), 0);
        }
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Picture too large|<qt>These pictures are larger than "
                                                    "this program can show, edit and order (more than ")),
                 qPrintable(boxes[0]));
        // The expected name is enclosed by the text before and after the list, so the box must
        // hold exactly this one entry and nothing between it and the surrounding sentences.
        QVERIFY2(boxes[0].contains(QStringLiteral("pixels, or more than 65535 pixels a side), and were not "
                                                  "added:<br>") + shown + QStringLiteral("<br><br>Please save")),
                 qPrintable(boxes[0]));
    }

    // The tool tip names the picture's file as it stands, whatever its name holds.
    void toolTipNamesTheFileAsItStands_data()
    {
        QTest::addColumn<QString>("name");
        // The first part of each pair labels the row and the second is the file name to try. The
        // ending is added here so that the files count as JPEG pictures.
        for (const auto& name : KpTestSupport::boxFileNames())
            QTest::newRow(qPrintable(name.first)) << name.second + QStringLiteral(".jpg");
    }
    void toolTipNamesTheFileAsItStands()
    {
        QFETCH(QString, name);
        // All rows write into one folder, which does no harm here: the album is given a single
        // path and never lists the folder.
        const QString path = AlbumTest::makeJpeg(AlbumTest::scratch("tooltip names"), name, 60, 40);
        KpAlbumFiles album(QStringList({ path }));
        QVERIFY(waitForJob(album));
        QCOMPARE(album.rowCount(), 1);
        // The tool tip is compared in the form shownAutoText() gives it, not as the raw string;
        // rolesOfARow() compares the raw string for a plain name.
        QCOMPARE(KpTestSupport::shownAutoText(album.data(album.index(0, 0), Qt::ToolTipRole).toString()),
                 QFileInfo(path).canonicalFilePath());
    }

    void rolesOfARow()
    {
        const QString folder = AlbumTest::scratch("roles");
        const QString path = AlbumTest::makeJpeg(folder, "Beach.jpg", 60, 40);
        KpAlbumFiles album(QStringList({ path }));
        QVERIFY(waitForJob(album));
        QCOMPARE(album.rowCount(), 1);
        const QModelIndex index = album.index(0, 0);
        const KpImagePtr picture = album.imageAt(0);
        QVERIFY(picture);

        QCOMPARE(album.data(index, Qt::DisplayRole).toString(), QStringLiteral("Beach"));
        QCOMPARE(album.data(index, KpAlbumAbstract::InternalNameRole).toString(),
                 picture->getInternalName(nullptr));
        // The role is given by its number. Its value must be a valid store name, and
        // dragCarriesUrlsAndInternalNames() expects the same role's values in the drag data.
        QVERIFY(KpImage::isStoreName(album.data(index, 33).toString()));
        QCOMPARE(album.data(index, KpAlbumAbstract::StorePathRole).toString(), picture->getFullpath());
        QCOMPARE(album.data(index, KpAlbumAbstract::SourcePathRole).toString(),
                 QFileInfo(path).canonicalFilePath());
        // 4 is the value of Qt::AlignHCenter.
        QCOMPARE(album.data(index, Qt::TextAlignmentRole).toInt(), 4);
        QCOMPARE(album.data(index, Qt::ToolTipRole).toString(), QFileInfo(path).canonicalFilePath());
        // The caption is four points smaller than the application's font, 8 for a font of 12. The
        // check is skipped at 4 points or less, where the subtraction would leave no usable size,
        // and for fonts set in pixels, whose point size is -1.
        const QFont font = album.data(index, Qt::FontRole).value<QFont>();
        if (QGuiApplication::font().pointSize() > 4)
            QCOMPARE(font.pointSize(), QGuiApplication::font().pointSize() - 4);
        QVERIFY(!album.data(index, Qt::DecorationRole).value<QIcon>().isNull());

        // Other roles and indexes that do not name a picture give nothing.
        QVERIFY(!album.data(index, Qt::EditRole).isValid());
        // A role number the album does not serve must give an invalid value, not an empty text.
        QVERIFY(!album.data(index, 36).isValid());
        QVERIFY(!album.data(QModelIndex(), Qt::DisplayRole).isValid());
        // The album has one row, so row 1 is just past the end. The next line tries the overload
        // that takes a row number, with a row below the range.
        QVERIFY(!album.data(album.index(1, 0), Qt::DisplayRole).isValid());
        QVERIFY(!album.data(-1, Qt::DisplayRole).isValid());

        // The caller owns the image that image() answers, hence the unique_ptr. The size shows
        // that this is the full 60 x 40 picture, not the 40 x 30 thumbnail set up for the tests. A
        // row that does not exist gives a null pointer.
        std::unique_ptr<QImage> full(album.image(0));
        QVERIFY(full);
        QCOMPARE(full->size(), QSize(60, 40));
        QVERIFY(!album.image(5));
    }

    void dragCarriesUrlsAndInternalNames()
    {
        const QString folder = AlbumTest::scratch("drag");
        const QStringList paths = AlbumTest::makeJpegs(folder, 3);
        KpAlbumFiles album(paths);
        QVERIFY(waitForJob(album));
        QCOMPARE(album.supportedDragActions(), Qt::CopyAction);
        QVERIFY(album.mimeTypes().contains("KpImageDrag"));
        // The indexes are out of row order and have an invalid one between them. The drag must
        // follow the order given, third picture then first, and pass over the invalid index
        // without leaving a gap.
        std::unique_ptr<QMimeData> mime(
            album.mimeData({ album.index(2, 0), QModelIndex(), album.index(0, 0) }));
        QCOMPARE(mime->urls(), QList<QUrl>({ QUrl::fromLocalFile(QFileInfo(paths[2]).canonicalFilePath()),
                                             QUrl::fromLocalFile(QFileInfo(paths[0]).canonicalFilePath()) }));
        // The program's own drag format is the internal names in the same order as the URLs,
        // joined by one space and encoded as UTF-8.
        const QString expected = album.data(album.index(2, 0), 33).toString() + " "
                                 + album.data(album.index(0, 0), 33).toString();
        QCOMPARE(mime->data("KpImageDrag"), expected.toUtf8());
    }

    void flagsAndDropsByKind()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("flags"), 1);
        KpAlbumFiles files(paths);
        QVERIFY(waitForJob(files));
        // A picture can be selected and dragged away, but the flags do not include dropping onto
        // it.
        QCOMPARE(files.flags(files.index(0, 0)),
                 Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        QCOMPARE(files.flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(files.supportedDropActions(), Qt::IgnoreAction);
        QMimeData mime;
        // The mime data is empty on purpose: the answer depends on the action alone. An ignored
        // drop counts as handled, a copy is turned down.
        QVERIFY(files.dropMimeData(&mime, Qt::IgnoreAction, 0, 0, QModelIndex()));
        QVERIFY(!files.dropMimeData(&mime, Qt::CopyAction, 0, 0, QModelIndex()));
        QVERIFY(files.canAddImages());
    }

    void deletingRowsKeepsTheOthersInOrder()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("delete"), 5);
        KpAlbumFiles album(paths);
        QVERIFY(waitForJob(album));
        QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&album, &QAbstractItemModel::modelReset);
        // Row 3 is named twice and the rows are not sorted. Deleting once per entry from the
        // bottom up would remove p003 and then p004, which has moved up to row 3; the duplicate
        // must count once.
        album.deleteImages({ album.index(3, 0), album.index(1, 0), album.index(3, 0) });
        QCOMPARE(resets.count(), 1);
        QCOMPARE(titles(album), QStringList({ "p000", "p002", "p004" }));
        // With nothing to delete the model must not reset, as a reset costs the views their
        // selection and scroll position.
        album.deleteImages(QModelIndexList());
        QCOMPARE(resets.count(), 1);
    }

    void picturesStillHeldElsewhereStayInTheStore()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("held"), 2);
        // Declared outside the block so that this reference outlives the album, as the one in a
        // cart line would.
        KpImagePtr kept;
        QString keptName;
        QString droppedName;
        {
            KpAlbumFiles album(paths);
            QVERIFY(waitForJob(album));
            kept = album.imageAt(0);
            keptName = kept->getInternalName();
            droppedName = album.imageAt(1)->getInternalName();
            // The finished job lets go of its results.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The picture a cart line still holds keeps its entry; the other one was dropped (it
        // was never copied into the store, so looking it up again finds no picture).
        QCOMPARE(KpImage::findImage(keptName).get(), kept.get());
        // The lookup still answers an object for an unknown name, so the test asks whether that
        // picture is broken and not whether the pointer is null.
        QVERIFY(KpImage::findImage(droppedName)->isBrokenImage());
    }

    void folderAlbumListsPicturesByName()
    {
        const QString folder = AlbumTest::scratch("folder");
        AlbumTest::makeJpeg(folder, "b.JPG", 20, 10);
        AlbumTest::makeJpeg(folder, "a.jpg", 20, 10);
        AlbumTest::makeJpeg(folder, "C.jpeg", 20, 10);
        QVERIFY(AlbumTest::writeFile(folder + "/notes.txt", "text"));
        KpAlbumDir album(folder);
        QVERIFY(waitForJob(album));
        // The order ignores case: by plain character codes C would come before a and b. The
        // endings .JPG and .jpeg are accepted like .jpg, and the text file is left out.
        QCOMPARE(titles(album), QStringList({ "a", "b", "C" }));
        // Unlike an album made from a file list, a folder album has no name and no loaded path;
        // its folder is answered by directory().
        QCOMPARE(album.name(), QString());
        QCOMPARE(album.albumLoaded(), QString());
        QCOMPARE(album.directory(), folder);
        QVERIFY(!album.canAddImages());
        QCOMPARE(KpConfig::instance()->lastDirectory(), folder);
        // Deleting through a folder album only writes this debug message. The file must still be
        // on the disk afterwards.
        QTest::ignoreMessage(QtDebugMsg, "KpAlbumDir::deleteImages should not be called");
        album.deleteImages(QStringList({ "a.jpg" }));
        QVERIFY(QFileInfo::exists(folder + "/a.jpg"));

        const QString other = AlbumTest::scratch("folder2");
        AlbumTest::makeJpeg(other, "z.jpg", 20, 10);
        // Loading another folder replaces the rows; the three pictures of the first folder must
        // not stay in front of z.
        album.loadDirectory(other);
        QVERIFY(waitForJob(album));
        QCOMPARE(titles(album), QStringList({ "z" }));
    }

    void fileListFromATextFile()
    {
        const QString folder = AlbumTest::scratch("listfile");
        const QStringList paths = AlbumTest::makeJpegs(folder, 3);
        const QString list = folder + "/list.txt";
        // The list has a line padded with spaces, an empty line and a last line without a line
        // break. All three paths must be read, and in the order of the file, not by name.
        QVERIFY(AlbumTest::writeFile(list, ("  " + paths[1] + "  \n\n" + paths[0] + "\n" + paths[2]).toUtf8()));
        KpAlbumFiles album;
        QVERIFY(album.addImagesFromFile(list));
        QVERIFY(waitForJob(album));
        QCOMPARE(titles(album), QStringList({ "p001", "p000", "p002" }));
        // A list that cannot be opened is reported through the return value.
        QVERIFY(!album.addImagesFromFile(folder + "/missing.txt"));
    }

    void usageCountsFollowTheCart()
    {
        const QStringList paths = AlbumTest::makeJpegs(AlbumTest::scratch("usage"), 3);
        KpAlbumFiles album(paths);
        QVERIFY(waitForJob(album));
        QAbstractItemModelTester tester(&album, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString source0 = album.data(album.index(0, 0), 35).toString();

        // The argument lists every use, so a path named twice counts 2. The text is the tool tip's
        // first line, in which %0 stands for the count.
        KpAlbumAbstract::setUsageQuantity(QStringList({ paths[0], paths[0], paths[2] }),
                                          QStringLiteral("%0 times used"));
        QCOMPARE(KpAlbumAbstract::usageQuantity(source0), 2);
        QCOMPARE(album.data(album.index(0, 0), Qt::ToolTipRole).toString(),
                 "2 times used\n" + source0);

        QSignalSpy changed(&album, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&album, &QAbstractItemModel::modelReset);
        // The first list adds uses and the second takes them away: p001 goes from 0 to 1 and p000
        // from 2 to 1. Each of the two changed pictures is reported by its own dataChanged, and
        // one reset follows for the whole change.
        KpAlbumAbstract::modifyUsageQuantity(QStringList({ paths[1] }), QStringList({ paths[0] }));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(KpAlbumAbstract::usageQuantity(source0), 1);
        // The count is found by the path as it was given, just as source0 finds it by the
        // canonical path read from the model.
        QCOMPARE(KpAlbumAbstract::usageQuantity(paths[1]), 1);

        // A count never falls below 0; the tooltip is then only the path.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("changeUsageQuantity --- WARNING Ocurrence of .* set to -1\\. Resetting it to 0"));
        // The count stands at 1 and two uses are taken away: the first brings it to 0, the second
        // to -1, which is reported and set back to 0.
        KpAlbumAbstract::modifyUsageQuantity(QStringList(), QStringList({ paths[0], paths[0] }));
        QCOMPARE(KpAlbumAbstract::usageQuantity(source0), 0);
        QCOMPARE(album.data(album.index(0, 0), Qt::ToolTipRole).toString(), source0);

        // Setting the counts replaces all earlier ones, so p002 falls from 1 to 0, and the new
        // tool tip text takes effect even when no picture is in use.
        KpAlbumAbstract::setUsageQuantity(QStringList(), QStringLiteral("%0 mal verwendet"));
        QCOMPARE(KpAlbumAbstract::usageQuantity(paths[2]), 0);
        QCOMPARE(KpAlbumAbstract::usageToolTipLine(), QStringLiteral("%0 mal verwendet"));
    }

    void usageBadge_data()
    {
        QTest::addColumn<int>("thumbWidth");
        QTest::addColumn<QRect>("badge");
        // The badge sits in the top right corner: its width is 40 percent of the thumbnail's and
        // its height 80 percent of that width, both rounded down. For 120 this gives 48 wide at x
        // = 120 - 48 = 72 and 38 high.
        QTest::newRow("120") << 120 << QRect(72, 0, 48, 38);
        QTest::newRow("100") << 100 << QRect(60, 0, 40, 32);
        // An odd width shows the order of rounding: 41 gives 16.4, so 16, and 80 percent of 16 is
        // 12.8, so 12. Taking the height from the unrounded width would give 13.
        QTest::newRow("41") << 41 << QRect(25, 0, 16, 12);
    }

    void usageBadge()
    {
        QFETCH(int, thumbWidth);
        QFETCH(QRect, badge);
        QCOMPARE(KpAlbumAbstract::usageBadgeRect(thumbWidth), badge);

        // Solid red makes anything painted on the thumbnail show up in a single pixel. With a
        // count of 0 the top right corner must stay red.
        QImage thumb(thumbWidth, 80, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        const QImage plain = KpAlbumAbstract::imageThumbWithUsageDisplay(thumb, 0)
                                 .pixmap(thumb.size()).toImage();
        QCOMPARE(plain.pixelColor(thumbWidth - 1, 0), QColor(Qt::red));
        const QImage marked = KpAlbumAbstract::imageThumbWithUsageDisplay(thumb, 3)
                                  .pixmap(thumb.size()).toImage();
        // The top right corner belongs to the badge. The next two checks look just outside it, one
        // column to the left and one row below. QRect::bottom() is the last row inside, so for a
        // width of 120 the row below is 37 + 1 = 38.
        QCOMPARE(marked.pixelColor(thumbWidth - 1, 0), QColor(Qt::black));
        QCOMPARE(marked.pixelColor(badge.left() - 1, 0), QColor(Qt::red));
        QCOMPARE(marked.pixelColor(thumbWidth - 1, badge.bottom() + 1), QColor(Qt::red));
        // A null thumbnail must not bring forth a badge on its own. An icon without sizes and an
        // icon that gives a null pixmap are both accepted.
        QVERIFY(KpAlbumAbstract::imageThumbWithUsageDisplay(QImage(), 3).availableSizes().isEmpty()
                || KpAlbumAbstract::imageThumbWithUsageDisplay(QImage(), 3).pixmap(10, 10).isNull());
    }
};

// The test class with its Q_OBJECT is declared in a source file and not in a header, so the moc
// file has to be included here, after the class.
QTEST_MAIN(TestAlbums)
#include "tst_albums.moc"
