// Complex-product containers: working folders, side files, the ".cpr" archive both ways, the
// older ZIP form and hostile archives.

#include "AlbumTestSupport.h"

#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpFullDisc.h"
#include "KpMessageBox.h"
#include "KpTestSupport.h"
#include "KpZIP.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using KpTestSupport::ZipEntry;
using KpTestSupport::writeZip;

namespace {

QString cprFolder()
{
    return KpConfig::cprDir().absolutePath();
}

// Test methods expect numbers that start at 00000001, so emptying the folder is not enough:
// currentnumber is static and would go on from the previous test. The folder is made again because
// the tests put files straight into it.
void clearCprFolder()
{
    QDir(cprFolder()).removeRecursively();
    QDir().mkpath(cprFolder());
    KpCPRContainer::currentnumber = 0;
}

// Highest byte first, so 0xA17B0001 becomes the bytes A1 7B 00 01. The cast to char keeps the low
// eight bits of each shifted value, which makes a mask needless.
QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

// One archive record: index, path length, path, a zero byte, data length, data. The path length
// counts the closing zero, so entry(0, "a.txt", "x") writes 6 for it and takes 4 + 4 + 6 + 4 + 1 =
// 19 bytes.
QByteArray entry(int index, const QByteArray& path, const QByteArray& data)
{
    return be32(index) + be32(quint32(path.size() + 1)) + path + QByteArray(1, '\0')
           + be32(quint32(data.size())) + data;
}

// Builds the expected archive without KpCPRContainer, so a mistake made alike in saving and
// loading still shows up. The head is 12 bytes, and the entries are numbered from 0 in the order
// given; an empty list yields the bare head.
QByteArray archive(const QList<QPair<QByteArray, QByteArray>>& files)
{
    QByteArray bytes = be32(0xA17B0001u) + be32(1) + be32(quint32(files.size()));
    for (int i = 0; i < files.size(); ++i)
        bytes += entry(i, files[i].first, files[i].second);
    return bytes;
}

// Two entries of the size (KiB): zeros, or text that packs as ordinary files do.
QList<ZipEntry> twoEntries(const QString& content)
{
    // The text is "kind:KiB", and the size holds for each entry, not for the pair: "text:768"
    // gives two files of 768 KiB, 1536 KiB together. The totals in the bounds tests rest on this
    // doubling.
    const bool zeros = content.startsWith(QLatin1String("zeros:"));
    const int size = content.section(QLatin1Char(':'), 1).toInt() * 1024;
    QList<ZipEntry> entries;
    // Declared outside the loop, so the second entry carries on the sequence and differs from the
    // first. The fixed start value gives the same bytes in every run; it must not be zero, as the
    // shifts and XORs below would then yield zeros for good.
    quint32 x = 2463534242u;
    for (const char* name : { "a.bin", "dir/b.bin" }) {
        QByteArray data(size, '\0');
        if (!zeros) {
            for (int i = 0; i < size; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                // With 26 letters in near random order a byte carries about 4.7 bits, so packing
                // gains less than a factor of two. That keeps the text far below the ratio of 200
                // at which big entries are refused.
                data[i] = char('a' + x % 26);
            }
        }
        entries.append({ name, data });
    }
    return entries;
}

// Hidden folders count too, so a working folder left behind under a dotted name would also change
// the number. Tests compare the count before and after a refused load.
int folderCount()
{
    return int(QDir(cprFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size());
}

} // namespace

// QtTest calls init() and cleanup() around every test method and every data row, so each starts
// with an empty container folder. The box answers, the unpack limits and the free space query are
// global and not reset there; a test that changes one has to put it back itself.
class TestCPRContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AlbumTest::initEnvironment();
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    }
    void init() { clearCprFolder(); }
    // The queries set by the tests are lambdas that capture local variables by reference. Left in
    // place after the test they would refer to variables that are gone. This also runs when a
    // check has failed and the test has returned early.
    void cleanup() { KpCPRContainer::setFileNameQuery(nullptr); }

    // Constructing a container without arguments creates its folder at once, with a warnings.txt
    // in it. Numbers are taken in rising order, and one given out in this process is not used
    // again even after its folder is removed.
    void newWorkingFoldersTakeTheNextFreeNumber()
    {
        KpCPRContainer first;
        QCOMPARE(first.filename(), QStringLiteral("00000001.cpr"));
        QVERIFY(first.exists());
        QVERIFY(first.hasWarnings());
        // Warnings and completeness are separate states: the text of warnings.txt says
        // "incomplete", yet isComplete() holds. sideFiles() shows that warnings_incomplete.txt is
        // what turns it false.
        QVERIFY(first.isComplete());
        QCOMPARE(AlbumTest::readFile(first.path() + "/warnings.txt"), QByteArray("The item is incomplete"));

        clearCprFolder();
        // Number 1 is taken by a folder and number 2 by a plain file, so the search has to check
        // for any entry of the name and not just for folders. The first free number is 3.
        QDir(cprFolder()).mkdir("00000001.cpr");
        QVERIFY(AlbumTest::writeFile(cprFolder() + "/00000002.cpr", "a file takes the name too"));
        KpCPRContainer third;
        QCOMPARE(third.filename(), QStringLiteral("00000003.cpr"));
        third.remove();
        QVERIFY(third.filename().isEmpty());
        QVERIFY(!QFileInfo::exists(cprFolder() + "/00000003.cpr"));
        // 00000003.cpr is free again at this point, but the counter has moved past it. Reusing the
        // number could let an old reference to the removed container point at the new one.
        KpCPRContainer fourth;
        QCOMPARE(fourth.filename(), QStringLiteral("00000004.cpr"));
        QCOMPARE(KpCPRContainer::findFreeFile(), QStringLiteral("00000005.cpr"));
    }

    void sideFiles()
    {
        KpCPRContainer c;
        QCOMPARE(c.productID(), QString());
        // Only the first line is the ID, and the carriage return of a Windows line end must not
        // stay on it: "4711\r\nsecond line\n" reads as "4711".
        QVERIFY(AlbumTest::writeFile(c.path() + "/productid.txt", "4711\r\nsecond line\n"));
        QCOMPARE(c.productID(), QStringLiteral("4711"));
        c.writeCopyFile("/home/user/copy.cpr");
        QCOMPARE(AlbumTest::readFile(c.path() + "/copyfile.txt"), QByteArray("/home/user/copy.cpr"));
        QCOMPARE(c.copyFile(), QStringLiteral("/home/user/copy.cpr"));
        QVERIFY(AlbumTest::writeFile(c.path() + "/warnings_incomplete.txt", "page 3 is empty\n"));
        QVERIFY(!c.isComplete());
        // An empty warnings.txt counts as no warnings, so the content decides and not the presence
        // of the file.
        QVERIFY(AlbumTest::writeFile(c.path() + "/warnings.txt", ""));
        QVERIFY(!c.hasWarnings());
        QVERIFY(!c.thumbnail());
        AlbumTest::makeJpeg(c.path(), "thumbnail.jpg", 32, 24);
        // thumbnail() returns null when there is no picture and otherwise an image the caller must
        // delete, hence the unique_ptr.
        std::unique_ptr<QImage> thumb(c.thumbnail());
        QVERIFY(thumb);
        QCOMPARE(thumb->size(), QSize(32, 24));
    }

    // Sizes are shown in whole decimal megabytes, rounded down, and as an empty text below one.
    // The third row tells decimal from binary units: 12000000 / 1000000 is 12, while 12000000 /
    // 1048576 would round down to 11.
    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("below one megabyte") << qint64(999000) << QString();
        QTest::newRow("one and a half") << qint64(1500000) << QStringLiteral("1 MB");
        QTest::newRow("twelve") << qint64(12000000) << QStringLiteral("12 MB");
    }

    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        KpCPRContainer c;
        // The new container's warnings.txt would add its own bytes, and guessSize() is compared to
        // the exact byte count below.
        QFile::remove(c.path() + "/warnings.txt");
        // The file lies one folder down so that a count which looks at the top folder alone would
        // give 0.
        QDir(c.path()).mkdir("sub");
        QFile file(c.path() + "/sub/big.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Just the length matters here, so the file is stretched and not filled.
        QVERIFY(file.resize(bytes));
        file.close();
        QCOMPARE(c.sizeInMBytes(), text);
        QCOMPARE(qint64(c.guessSize()), bytes);
    }

    void archiveLayoutAndRoundTrip()
    {
        KpCPRContainer c;
        QFile::remove(c.path() + "/warnings.txt");
        QVERIFY(AlbumTest::writeFile(c.path() + "/a.xml", "<layout/>"));
        QByteArray big(50000, '\0');
        // As 7 is odd, i * 7 cut to eight bits runs through all 256 byte values, zeros and line
        // ends included. Code that treated the data as text, or stopped at a zero byte, would
        // change the file.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        QVERIFY(AlbumTest::writeFile(c.path() + "/img/b.jpg", big));
        // Dotted files are not saved, which is why the archive below has a count of 2 and not 3.
        QVERIFY(AlbumTest::writeFile(c.path() + "/.hidden", "left out"));
        const QString target = AlbumTest::scratch("cpr") + "/round.cpr";
        QVERIFY(c.save(target));

        const QByteArray bytes = AlbumTest::readFile(target);
        QCOMPARE(bytes.left(12), be32(0xA17B0001u) + be32(1) + be32(2));
        QCOMPARE(bytes, archive({ { "a.xml", "<layout/>" }, { "img/b.jpg", big } }));

        // Starts as true so that the check below proves load() has written to it. The other
        // successful loads and the failing ones use the same trick.
        bool cancelled = true;
        std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, target));
        QVERIFY(!cancelled);
        QVERIFY(loaded);
        // Loading never writes into the container the archive was saved from; it takes a working
        // folder of its own, and both exist side by side here.
        QVERIFY(loaded->filename() != c.filename());
        // The archive holds no warnings.txt. The one in the tree was written when the new
        // container was created, before the entries were unpacked into it.
        QCOMPARE(AlbumTest::tree(loaded->path()), QStringList({ "a.xml", "img", "img/b.jpg", "warnings.txt" }));
        QCOMPARE(AlbumTest::readFile(loaded->path() + "/a.xml"), QByteArray("<layout/>"));
        QCOMPARE(AlbumTest::readFile(loaded->path() + "/img/b.jpg"), big);
        // Saving the loaded copy again gives back the same archive except for the warning.
        QVERIFY(loaded->hasWarnings());
    }

    void emptyAndZeroByteFiles()
    {
        KpCPRContainer c;
        QFile::remove(c.path() + "/warnings.txt");
        const QString empty = AlbumTest::scratch("cpr") + "/empty.cpr";
        QVERIFY(c.save(empty));
        // Saving a container without files succeeds and writes the 12 byte head with a count of 0.
        // Such an archive must load again and not be taken for a damaged one.
        QCOMPARE(AlbumTest::readFile(empty), be32(0xA17B0001u) + be32(1) + be32(0));
        bool cancelled = true;
        std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, empty));
        QVERIFY(loaded);
        QCOMPARE(AlbumTest::tree(loaded->path()), QStringList({ "warnings.txt" }));

        // A "warnings.txt" in the archive replaces the new container's one; empty files survive.
        QVERIFY(AlbumTest::writeFile(c.path() + "/warnings.txt", ""));
        QVERIFY(AlbumTest::writeFile(c.path() + "/zero.bin", ""));
        const QString withEmpty = AlbumTest::scratch("cpr") + "/zero.cpr";
        QVERIFY(c.save(withEmpty));
        std::unique_ptr<KpCPRContainer> again(KpCPRContainer::load(cancelled, withEmpty));
        QVERIFY(again);
        QVERIFY(!again->hasWarnings());
        QCOMPARE(QFileInfo(again->path() + "/zero.bin").size(), qint64(0));
    }

    void saveAsNamesAndRecords()
    {
        KpCPRContainer c;
        const QString folder = AlbumTest::scratch("saveas");
        QString asked;
        // Stands in for the file dialog. It reads "asked" at the time of the call, so assigning to
        // that variable steers the next saveAs().
        KpCPRContainer::setFileNameQuery([&](bool save, const QString& caption, const QString&, const QString& filter) {
            Q_ASSERT(save);
            Q_UNUSED(caption);
            Q_UNUSED(filter);
            return asked;
        });
        // The name has no suffix, so ".cpr" is added. With true as argument the path is also kept
        // as the container's copy file, and it is the completed path that is recorded, not the one
        // typed.
        asked = folder + "/copy";
        QVERIFY(c.saveAs(true));
        QVERIFY(QFileInfo::exists(folder + "/copy.cpr"));
        QCOMPARE(c.copyFile(), folder + "/copy.cpr");

        // A suffix in capitals counts as present, so nothing is added. On a file system that tells
        // case apart this is a second file beside copy.cpr, and no question about replacing comes
        // up.
        asked = folder + "/Copy.CPR";
        QVERIFY(c.saveAs(false));
        QVERIFY(QFileInfo::exists(folder + "/Copy.CPR"));
        QVERIFY(!QFileInfo::exists(folder + "/Copy.CPR.cpr"));
        // Suffixes in capitals load as well.
        bool cancelled = true;
        std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, folder + "/Copy.CPR"));
        QVERIFY(loaded);

        // An existing file is replaced only when the user says so.
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Abort);
        const QByteArray before = AlbumTest::readFile(folder + "/copy.cpr");
        // The container has to differ from what was saved before. Without the new file a refused
        // and a permitted replacement would leave the same bytes, and the two checks could not
        // tell them apart.
        QVERIFY(AlbumTest::writeFile(c.path() + "/new.txt", "new"));
        asked = folder + "/copy.cpr";
        QVERIFY(!c.saveAs(false));
        QCOMPARE(AlbumTest::readFile(folder + "/copy.cpr"), before);
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Save);
        QVERIFY(c.saveAs(false));
        QVERIFY(AlbumTest::readFile(folder + "/copy.cpr") != before);
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);

        // An empty name means the dialog was cancelled, which saveAs() reports as not saved.
        asked.clear();
        QVERIFY(!c.saveAs(false));
    }

    void aFailedSaveReportsFailureAndKeepsTheEarlierArchive()
    {
        KpCPRContainer c;
        const QString folder = AlbumTest::scratch("failsave");
        const QString target = folder + "/keep.cpr";
        QVERIFY(c.save(target));
        const QByteArray before = AlbumTest::readFile(target);

        // A file of 2 GiB does not fit the archive's size field.
        QFile huge(c.path() + "/huge.bin");
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 0x80000000 is 2147483648, one more than the largest signed 32 bit number, so this is the
        // smallest size that must be refused. Stretching the file avoids writing 2 GiB of data.
        QVERIFY(huge.resize(Q_INT64_C(0x80000000)));
        huge.close();
        QVERIFY(!c.save(target));
        QVERIFY(KpCPRContainer::lastError().contains("too large"));
        // The target already existed when the save failed, so it must not be truncated or replaced
        // before the new archive is complete.
        QCOMPARE(AlbumTest::readFile(target), before);
        // With the big file gone the container can be saved again, so the next failure comes from
        // the missing folder alone.
        QFile::remove(c.path() + "/huge.bin");

        QVERIFY(!c.save(folder + "/no/such/folder/x.cpr"));
        QCOMPARE(KpCPRContainer::lastError(), QStringLiteral("File can't be opened for writing."));
        KpCPRContainer::setFileNameQuery([&](bool, const QString&, const QString&, const QString&) {
            return folder + "/no/such/folder/x.cpr";
        });
        QVERIFY(!c.saveAs(false));
    }

    // "Save" of a product (a copy as a .cpr file, replacing an earlier copy) on a disc that
    // takes no more bytes: the one box says that saving failed, no "Copy saved." follows, and
    // the earlier copy stays as it was.
    void savedCopyOnAFullDiscIsToldAndKeepsTheEarlierCopy()
    {
        KpCPRContainer c;
        const QString folder = AlbumTest::scratch("fullsave");
        const QString target = folder + "/copy.cpr";
        QVERIFY(AlbumTest::writeFile(c.path() + "/layout.xml", QByteArray(3000, 'a')));
        KpCPRContainer::setFileNameQuery([&](bool, const QString&, const QString&, const QString&) {
            return target;
        });
        QVERIFY(c.save(target));
        const QByteArray before = AlbumTest::readFile(target);
        // The new content is larger than the 4000 given to onAFullDisc() below, while the first
        // version with 3000 bytes was saved without a limit. The write therefore breaks off part
        // way and not at the start.
        QVERIFY(AlbumTest::writeFile(c.path() + "/layout.xml", QByteArray(6000, 'b')));

        KpTestSupport::boxTexts().clear();
        // A fixed answer will not do, since two different boxes appear. The policy presses Save
        // where the box has such a button, which is the question about replacing, and OK
        // otherwise. It also records title and details joined by "|" for the checks below.
        KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
            KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
            QAbstractButton* replace = box->button(QMessageBox::Save);
            return replace ? replace : box->button(QMessageBox::Ok);
        });
        bool saved = true;
        QVERIFY(KpTestSupport::onAFullDisc(4000, [&] { saved = c.saveAs(true); }));
        // Put back before the checks, because a failed QVERIFY or QCOMPARE returns from the method
        // and would leave the recording policy to the tests that follow.
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);

        QVERIFY(!saved);
        const QStringList boxes = KpTestSupport::boxTexts();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0), QStringLiteral("Save product.|The file \"copy.cpr\" already exists. Do you want to replace it?"));
        QVERIFY2(boxes.at(1).startsWith(QStringLiteral("Saving failed.|Error while saving the file: Error while writing file. ")),
                 qPrintable(boxes.at(1)));
        QCOMPARE(AlbumTest::readFile(target), before);
        // Hidden files are listed as well, so a partly written temporary file left beside the
        // target would be found.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ "copy.cpr" });
    }

    // A saved product opened on a disc that takes no more bytes: the load fails, as its box
    // says, and leaves no working folder with a cut file that would be taken for the product.
    void loadOnAFullDiscLeavesNoCutProduct_data()
    {
        // The two forms differ in who tells the user: load() shows a box for the product form, but
        // shows none when unpacking the older ZIP form fails, so the expected list is empty there.
        QTest::addColumn<bool>("olderForm");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("saved product") << false << QStringList{ "Loading failed.|Error writing the file." };
        QTest::newRow("older ZIP form") << true << QStringList();
    }
    void loadOnAFullDiscLeavesNoCutProduct()
    {
        QFETCH(bool, olderForm);
        QFETCH(QStringList, boxes);
        const QString file = AlbumTest::scratch("fullload") + "/product.cpr";
        // Three times the 1000 allowed below, so the disc fills up in the middle of this one file.
        const QByteArray layout(3000, 'l');
        if (olderForm)
            QVERIFY(writeZip(file, { { "layout.xml", layout } }));
        else
            QVERIFY(AlbumTest::writeFile(file, archive({ { "layout.xml", layout } })));
        const int before = folderCount();

        KpTestSupport::boxTexts().clear();
        KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) {
            KpTestSupport::boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
            return box->button(QMessageBox::Ok);
        });
        bool cancelled = true;
        KpCPRContainer* loaded = nullptr;
        QVERIFY(KpTestSupport::onAFullDisc(1000, [&] { loaded = KpCPRContainer::load(cancelled, file); }));
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        // Takes ownership before the first check, so the container is freed even when a check
        // fails and the method returns early. The raw pointer is needed above because the lambda
        // assigns to it.
        std::unique_ptr<KpCPRContainer> owned(loaded);

        // A failed load and a cancelled one both return null; this flag is how a caller tells them
        // apart.
        QVERIFY(!cancelled);
        // If a container does come back, the message gives the size of its layout.xml, which shows
        // how far the file was cut.
        QVERIFY2(!loaded, loaded ? qPrintable(QString::number(QFileInfo(loaded->path() + "/layout.xml").size()))
                                 : "");
        QCOMPARE(KpTestSupport::boxTexts(), boxes);
        QCOMPARE(folderCount(), before);

        // With room again the same file loads whole.
        owned.reset(KpCPRContainer::load(cancelled, file));
        QVERIFY(owned);
        QCOMPARE(AlbumTest::readFile(owned->path() + "/layout.xml"), layout);
    }

    void loadRefusals()
    {
        bool cancelled = false;
        // An empty path is treated as a cancelled dialog and not as an error.
        QVERIFY(!KpCPRContainer::load(cancelled, QString()));
        QVERIFY(cancelled);
        const QString text = AlbumTest::scratch("refuse") + "/product.txt";
        // The content is a valid archive without entries, so the refusal can only come from the
        // suffix.
        QVERIFY(AlbumTest::writeFile(text, archive({})));
        QVERIFY(!KpCPRContainer::load(cancelled, text));
        QVERIFY(!cancelled);
        QCOMPARE(KpCPRContainer::lastError(), QStringLiteral("This file is not a saved product."));

        const QString garbage = AlbumTest::scratch("refuse") + "/garbage.cpr";
        QVERIFY(AlbumTest::writeFile(garbage, "certainly not an archive"));
        const int before = folderCount();
        QVERIFY(!KpCPRContainer::load(cancelled, garbage));
        QCOMPARE(folderCount(), before);

        // Called without a path, load() asks for one through the query; an empty answer sets the
        // cancelled flag.
        KpCPRContainer::setFileNameQuery([](bool, const QString&, const QString&, const QString&) { return QString(); });
        QVERIFY(!KpCPRContainer::load(cancelled));
        QVERIFY(cancelled);
    }

    // Both forms carry the suffix ".cpr", so load() has to tell them apart by content. The entry
    // "img/" is a folder of its own in the ZIP, and the result must be the same as if it were
    // implied by "img/p.jpg".
    void olderZipForm()
    {
        const QString file = AlbumTest::scratch("zipform") + "/old.cpr";
        QVERIFY(writeZip(file, { { "layout.xml", "<old/>" }, { "img/", "" }, { "img/p.jpg", "jpegbytes" } }));
        bool cancelled = true;
        std::unique_ptr<KpCPRContainer> c(KpCPRContainer::load(cancelled, file));
        QVERIFY(c);
        QCOMPARE(AlbumTest::tree(c->path()), QStringList({ "img", "img/p.jpg", "layout.xml", "warnings.txt" }));
        QCOMPARE(AlbumTest::readFile(c->path() + "/img/p.jpg"), QByteArray("jpegbytes"));
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray head = be32(0xA17B0001u) + be32(1);
        QTest::newRow("parent folder") << archive({ { "../evil.txt", "x" } });
        // Going down into "a" and up twice ends one level above the working folder, so looking for
        // ".." at the start of a path alone would miss it.
        QTest::newRow("deep parent") << archive({ { "a/../../evil.txt", "x" } });
        QTest::newRow("absolute") << archive({ { "/tmp/evil.txt", "x" } });
        QTest::newRow("backslash") << archive({ { "..\\evil.txt", "x" } });
        QTest::newRow("drive") << archive({ { "C:evil.txt", "x" } });
        QTest::newRow("empty part") << archive({ { "a//evil.txt", "x" } });
        QTest::newRow("dot part") << archive({ { "./evil.txt", "x" } });
        // The first entry is harmless and comes before the bad one. The refusal must cover the
        // whole archive, with no fine.txt left behind.
        QTest::newRow("second entry escapes") << archive({ { "fine.txt", "ok" }, { "../evil.txt", "x" } });
        // The length 6 is given to QByteArray because the constructor would otherwise stop at the
        // zero byte and drop it. The entry promises 1000 bytes of data, and one follows.
        QTest::newRow("size beyond the end") << head + be32(1) + be32(0) + be32(6) + QByteArray("a.txt\0", 6) + be32(1000) + "x";
        // Read as a signed number 0xffffffff is -1, which would pass a check that only compares it
        // with the bytes left.
        QTest::newRow("negative size") << head + be32(1) + be32(0) + be32(6) + QByteArray("a.txt\0", 6) + be32(0xffffffffu);
        QTest::newRow("path length beyond the end") << head + be32(1) + be32(0) + be32(100000) + "a.txt";
        // The path length of 5 covers "a.txt" and ends before any zero byte, so a reader that
        // relies on the terminator would run on into the following bytes.
        QTest::newRow("path without zero") << head + be32(1) + be32(0) + be32(5) + "a.txtx" + be32(0);
        // The head announces 2147483647 entries and one is there. Memory must not be reserved on
        // the strength of this number.
        QTest::newRow("count beyond the end") << head + be32(0x7fffffffu) + entry(0, "a.txt", "x");
        QTest::newRow("negative count") << head + be32(0x80000000u);
        // The whole archive has 12 + 4 + 4 + 6 + 4 + 10 = 40 bytes. Cutting it at 30 ends it right
        // behind the data length, which says 10 while no data is left.
        QTest::newRow("truncated") << archive({ { "a.txt", "0123456789" } }).left(30);
    }

    void hostileArchives()
    {
        QFETCH(QByteArray, bytes);
        const QString folder = AlbumTest::scratch("hostile");
        const QString file = folder + "/hostile.cpr";
        QVERIFY(AlbumTest::writeFile(file, bytes));
        // Taken after the archive was written, so the file itself is in both lists. Two trees are
        // watched because an escaping path could land in the data folder or beside the archive.
        const QStringList dataBefore = AlbumTest::tree(KpConfig::instance()->rootDirectory());
        const QStringList scratchBefore = AlbumTest::tree(AlbumTest::scratch());
        bool cancelled = true;
        QVERIFY(!KpCPRContainer::load(cancelled, file));
        QVERIFY(!cancelled);
        QVERIFY(!KpCPRContainer::lastError().isEmpty());
        QCOMPARE(AlbumTest::tree(KpConfig::instance()->rootDirectory()), dataBefore);
        QCOMPARE(AlbumTest::tree(AlbumTest::scratch()), scratchBefore);
    }

    void hostileZips_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<bool>("refused");
        QTest::newRow("parent folder") << QList<QByteArray>({ "ok.txt", "../evil.txt" }) << true;
        QTest::newRow("absolute") << QList<QByteArray>({ "/tmp/evil.txt" }) << true;
        QTest::newRow("backslash") << QList<QByteArray>({ "..\\evil.txt" }) << true;
        QTest::newRow("drive") << QList<QByteArray>({ "C:/evil.txt" }) << true;
        QTest::newRow("empty part") << QList<QByteArray>({ "a//b.txt" }) << true;
        QTest::newRow("plain") << QList<QByteArray>({ "a/b.txt", "c.txt" }) << false;
    }

    void hostileZips()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(bool, refused);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        QList<ZipEntry> entries;
        for (const QByteArray& name : names)
            entries.append({ name, "content of " + name });
        QVERIFY(writeZip(zip, entries));
        const QString target = work.filePath("target");
        QDir().mkpath(target);
        // A file that was there before shows two things: a refused archive does not disturb it,
        // and an accepted one is added beside it without clearing the folder.
        QVERIFY(AlbumTest::writeFile(target + "/existing.txt", "old"));
        // Covers the whole work folder and not just the target, because "../evil.txt" would end up
        // one level above the target.
        const QStringList before = AlbumTest::tree(work.path());
        const bool ok = KpZIP::unzip(zip, target);
        QCOMPARE(ok, !refused);
        if (refused) {
            QCOMPARE(AlbumTest::tree(work.path()), before);
        } else {
            QCOMPARE(AlbumTest::tree(target), QStringList({ "a", "a/b.txt", "c.txt", "existing.txt" }));
            QCOMPARE(AlbumTest::readFile(target + "/a/b.txt"), QByteArray("content of a/b.txt"));
        }
    }

    void zipLinksAreSkippedAndSizesBounded()
    {
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("links.zip");
        // The entry marked as a link would point out of the target. It is left out while the rest
        // of the archive is still unpacked, so a link does not count as a reason for refusal.
        QVERIFY(writeZip(zip, { { "link", "/etc/passwd", true }, { "file.txt", "data" } }));
        // This folder is not created beforehand; unzip() makes a missing target itself.
        const QString target = work.filePath("target");
        QVERIFY(KpZIP::unzip(zip, target));
        QCOMPARE(AlbumTest::tree(target), QStringList({ "file.txt" }));

        // Existing files are replaced.
        QVERIFY(AlbumTest::writeFile(target + "/file.txt", "old"));
        QVERIFY(KpZIP::unzip(zip, target));
        QCOMPARE(AlbumTest::readFile(target + "/file.txt"), QByteArray("data"));

        // The ".zip" suffix is tried when the name alone does not open.
        QVERIFY(KpZIP::unzip(work.filePath("links"), target));

        const QString bomb = work.filePath("bomb.zip");
        QVERIFY(writeZip(bomb, { { "a.bin", QByteArray(4000, 'a') }, { "b.bin", QByteArray(4000, 'b') } }));
        const qint64 bytes = KpZIP::maximumBytes();
        const int count = KpZIP::maximumEntries();
        // Each file has 4000 bytes and would pass the limit of 6000 alone. Together they make
        // 8000, so the bound must be applied to the sum, and a.bin must not stay behind.
        KpZIP::setLimits(6000, count);
        const QString bombTarget = work.filePath("bombtarget");
        QDir().mkpath(bombTarget);
        QVERIFY(!KpZIP::unzip(bomb, bombTarget));
        QCOMPARE(AlbumTest::tree(bombTarget), QStringList());
        // The byte limit is back at its old value, so this refusal comes from the number of
        // entries: two against a limit of one.
        KpZIP::setLimits(bytes, 1);
        QVERIFY(!KpZIP::unzip(bomb, bombTarget));
        KpZIP::setLimits(bytes, count);
        QVERIFY(KpZIP::unzip(bomb, bombTarget));
        QCOMPARE(AlbumTest::tree(bombTarget), QStringList({ "a.bin", "b.bin" }));

        QVERIFY(!KpZIP::unzip(work.filePath("missing.zip"), target));
    }

    // The bounds of unpacking: the packing ratio of big entries, the free space of the
    // target, the user's limit of the total (2 GiB unless set); a refused archive leaves the
    // target as it was.
    void zipBounds_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("freeSpace");   // -1: as the system says
        QTest::addColumn<int>("limitMB");        // 0: the default setting
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal");   // the bound the user is told of
        const qint64 mib = 1024 * 1024;
        // Deflate can pack zeros about 1000 to 1, well past the bound of 200. The next row has
        // much the same ratio but smaller entries and passes, so the ratio is applied from a
        // certain size on.
        QTest::newRow("4 MiB of zeros: far beyond 1:200") << "zeros:4096" << qint64(-1) << 0 << false
            << "The archive in.zip is too large: it unpacks to more than 200 times its own size";
        QTest::newRow("512 KiB of zeros: small entries may pack well") << "zeros:512" << qint64(-1) << 0 << true << "";
        QTest::newRow("2 MiB of text: an ordinary ratio") << "text:2048" << qint64(-1) << 0 << true << "";
        // Two entries of 1 MiB need exactly the 2 MiB that are free and are still refused: an
        // archive may not use up the last of the disk.
        QTest::newRow("more than the free space") << "text:1024" << 2 * mib << 0 << false
            << "The archive in.zip is too large: it does not fit into the free space of the disk (2 MB free)";
        QTest::newRow("within the free space") << "text:256" << 2 * mib << 0 << true << "";
        // Each entry of 768 KiB is below the limit of 1 MB, but together they make 1536 KiB.
        QTest::newRow("more than the user's limit") << "text:768" << qint64(-1) << 1 << false
            << "The archive in.zip is too large: it unpacks to more than 1 MB, the limit for unpacking an archive";
        QTest::newRow("within the user's limit") << "text:256" << qint64(-1) << 1 << true << "";
    }

    void zipBounds()
    {
        QFETCH(QString, content);
        QFETCH(qint64, freeSpace);
        QFETCH(int, limitMB);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);
        const int entries = KpZIP::maximumEntries();
        // The -1 drops a byte limit set by an earlier test, so that the user's setting decides
        // again. zipLinksAreSkippedAndSizesBounded() leaves a fixed one behind.
        KpZIP::setLimits(-1, entries);
        QCOMPARE(KpZIP::maximumBytes(), Q_INT64_C(2) * 1024 * 1024 * 1024);
        if (limitMB)
            KpConfig::instance()->setMaximumUnpackedMB(limitMB);
        if (freeSpace >= 0)
            KpZIP::setFreeSpaceQuery([freeSpace](const QString&) { return freeSpace; });

        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        QVERIFY(writeZip(zip, twoEntries(content)));
        const QString target = work.filePath("target");
        QVERIFY(AlbumTest::writeFile(target + "/existing.txt", "old"));
        const QStringList before = AlbumTest::tree(target);
        const bool unpacked = KpZIP::unzip(zip, target, false);

        // Both settings are global, so they go back before the first check that could leave the
        // method. 2048 MB is the 2 GiB checked above as the default.
        KpZIP::setFreeSpaceQuery(nullptr);
        KpConfig::instance()->setMaximumUnpackedMB(2048);
        QCOMPARE(unpacked, accepted);
        if (accepted)
            QCOMPARE(AlbumTest::tree(target), QStringList({ "a.bin", "dir", "dir/b.bin", "existing.txt" }));
        else
            QCOMPARE(AlbumTest::tree(target), before);
        // Compares just the beginning, since the full message goes on after the part that names
        // the bound.
        QCOMPARE(KpZIP::lastSizeRefusal().left(refusal.size()), refusal);
    }

    // A saved product in the older ZIP form whose entries together unpack to more than the
    // user's limit is refused with a message that names the limit; a damaged one is left to
    // the callers.
    void olderZipFormBeyondTheUnpackLimit()
    {
        const QString file = AlbumTest::scratch("ziplimit") + "/large.cpr";
        // Two entries of 768 KiB make 1536 KiB against the limit of 1 MB set below.
        QVERIFY(writeZip(file, twoEntries(QStringLiteral("text:768"))));
        KpConfig::instance()->setMaximumUnpackedMB(1);
        KpTestSupport::boxTexts().clear();
        KpTestSupport::answerBoxes();
        const int before = folderCount();
        bool cancelled = true;
        // Must be announced before the call. QtTest fails the test if the expected warning does
        // not come, so this checks the log text as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unpacks to more than 1048576 bytes; archive refused"));
        std::unique_ptr<KpCPRContainer> refused(KpCPRContainer::load(cancelled, file));
        KpConfig::instance()->setMaximumUnpackedMB(2048);
        KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
        QVERIFY(!refused);
        QVERIFY(!cancelled);
        const QString told = QStringLiteral("The archive large.cpr is too large: it unpacks to more than 1 MB, "
                                            "the limit for unpacking an archive. Nothing was unpacked.");
        QCOMPARE(KpCPRContainer::lastError(), told);
        QCOMPARE(KpTestSupport::boxTexts(), QStringList{ QStringLiteral("Loading failed.|") + told });
        QCOMPARE(folderCount(), before);

        // Within the limit it loads.
        std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, file));
        QVERIFY(loaded);
        // Still the one box of the refused load; a successful load adds none.
        QCOMPARE(KpTestSupport::boxTexts().size(), 1);
    }

    // The saved product's own form needs room for what it holds.
    void productArchiveNeedsRoom()
    {
        const QString file = AlbumTest::scratch("room") + "/big.cpr";
        QVERIFY(AlbumTest::writeFile(file, archive({ { "layout.xml", QByteArray(300 * 1024, 'x') } })));
        const int before = folderCount();
        // Free are 1124 KiB and the file needs 300 KiB, yet the load is refused. Space beyond the
        // content is therefore kept as a reserve, and 824 KiB left over is not enough.
        KpZIP::setFreeSpaceQuery([](const QString&) { return qint64(1024 * 1024 + 100 * 1024); });
        bool cancelled = true;
        std::unique_ptr<KpCPRContainer> refused(KpCPRContainer::load(cancelled, file));
        KpZIP::setFreeSpaceQuery(nullptr);
        QVERIFY(!refused);
        QCOMPARE(KpCPRContainer::lastError(), QStringLiteral("There is not enough free disk space to load the product."));
        QCOMPARE(folderCount(), before);
        std::unique_ptr<KpCPRContainer> loaded(KpCPRContainer::load(cancelled, file));
        QVERIFY(loaded);
    }

    // ZIP64 archives as Python's zipfile (force_zip64) and Info-ZIP ("zip -fz") write them.
    void zip64Archives_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("Python zipfile") << "zip64-python.zip" << QStringList({ "a.txt", "dir", "dir/b.txt" })
                                        << "dir/b.txt" << QByteArray("second");
        QTest::newRow("Info-ZIP zip -fz") << "zip64-infozip.zip" << QStringList({ "h.txt", "x.txt" }) << "x.txt"
                                          << QByteArray(100, 'x');
    }

    void zip64Archives()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, tree);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString target = work.filePath("target");
        QVERIFY(KpZIP::unzip(KpTestSupport::fixturePath("albums/" + fixture), target, false));
        QCOMPARE(AlbumTest::tree(target), tree);
        QCOMPARE(AlbumTest::readFile(target + "/" + file), content);
    }

    // Names without the UTF-8 flag are code page 437; names that end in one file refuse the
    // archive.
    void entryNames_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QString>("utf8");   // per entry: U with the UTF-8 flag, - without
        QTest::addColumn<QStringList>("tree"); // empty: refused
        // In code page 437 the byte 0x81 is ü and 0x82 is é. The expected list is sorted, and é
        // comes before ü in Unicode, so its order is the reverse of the entries.
        QTest::newRow("code page 437") << QList<QByteArray>({ "M\x81ll.txt", "M\x82ll.txt" }) << "--"
                                       << QStringList({ QStringLiteral("Méll.txt"), QStringLiteral("Müll.txt") });
        QTest::newRow("UTF-8 flag") << QList<QByteArray>({ "M\xc3\xbcll.txt" }) << "U"
                                    << QStringList({ QStringLiteral("Müll.txt") });
        QTest::newRow("one name twice") << QList<QByteArray>({ "a.txt", "a.txt" }) << "--" << QStringList();
        // The raw bytes differ, but 0x81 in code page 437 and C3 BC in UTF-8 both decode to ü.
        // Duplicates must be looked for among the decoded names, or the second file would
        // overwrite the first.
        QTest::newRow("legacy and UTF-8 name of one file")
            << QList<QByteArray>({ "M\x81ll.txt", "M\xc3\xbcll.txt" }) << "-U" << QStringList();
    }

    void entryNames()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QString, utf8);
        QFETCH(QStringList, tree);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("names.zip");
        QList<ZipEntry> entries;
        for (int i = 0; i < names.size(); ++i) {
            ZipEntry e{ names.at(i), "entry " + QByteArray::number(i) };
            e.utf8 = utf8.at(i) == QLatin1Char('U');
            entries.append(e);
        }
        QVERIFY(writeZip(zip, entries));
        const QString target = work.filePath("target");
        QDir().mkpath(target);
        if (tree.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("appears twice; archive refused"));
        QCOMPARE(KpZIP::unzip(zip, target, false), !tree.isEmpty());
        QCOMPARE(AlbumTest::tree(target), tree);
        // The last name in the sorted tree belongs to the first entry in both accepted rows:
        // "Müll.txt" sorts behind "Méll.txt" in one and stands alone in the other. Hence "entry
        // 0".
        if (!tree.isEmpty())
            QCOMPARE(AlbumTest::readFile(target + "/" + tree.last()), QByteArray("entry 0"));
    }

    // A file and a folder of one name: the warning names the archive's entries, not the
    // hidden working folder.
    void fileAndFolderOfOneName_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QString>("warning");
        // The message depends on the order, as the entry that comes second is the one that cannot
        // be placed. Both orders must be refused, since one name cannot be a file and a folder.
        QTest::newRow("file, then a folder of its name")
            << QList<QByteArray>({ "a", "a/b.txt" }) << "entry 'a/b.txt' of \\S+in\\.zip needs the folder 'a'";
        QTest::newRow("folder, then a file of its name")
            << QList<QByteArray>({ "a/b.txt", "a" }) << "entry 'a' of \\S+in\\.zip is a file where the archive holds a folder";
    }

    void fileAndFolderOfOneName()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QString, warning);
        QTemporaryDir work(AlbumTest::scratch() + "/zipXXXXXX");
        const QString zip = work.filePath("in.zip");
        QList<ZipEntry> entries;
        for (const QByteArray& name : names)
            entries.append({ name, "x" });
        QVERIFY(writeZip(zip, entries));
        const QString target = work.filePath("target");
        QDir().mkpath(target);
        // Any warning that mentions the working folder ".unzip-" fails the test, so a message from
        // a lower level with the internal path cannot slip through beside the expected one.
        QTest::failOnWarning(QRegularExpression("\\.unzip-"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        QVERIFY(!KpZIP::unzip(zip, target, false));
        QCOMPARE(AlbumTest::tree(target), QStringList());
    }

    void containersOutsideTheContainerFolderAreRefused()
    {
        // The folder has a proper container name, so it can only be refused for where it lies.
        const QString outside = AlbumTest::scratch("outside/00000099.cpr");
        QVERIFY(AlbumTest::writeFile(outside + "/file.txt", "precious"));
        // Braces are needed: with round brackets the line would declare a function taking a QDir
        // named "outside".
        KpCPRContainer c{ QDir(outside) };
        QVERIFY(!c.isValid());
        QVERIFY(c.path().isEmpty());
        // An invalid container must turn down every operation and not fall back on some other
        // path. An empty path joined with a file name would otherwise point to the root of the
        // file system.
        QVERIFY(!c.saveAs(false));
        QVERIFY(!c.save(AlbumTest::scratch("outside") + "/x.cpr"));
        QVERIFY(!c.rename("other.cpr"));
        c.copyContentFrom(QDir(AlbumTest::scratch("outside")));
        c.remove();
        QVERIFY(QFileInfo::exists(outside + "/file.txt"));

        // Nested folders below the container folder are not containers either.
        KpCPRContainer nested{ QDir(cprFolder() + "/00000001.cpr/inner") };
        QVERIFY(!nested.isValid());
        KpCPRContainer inside{ QDir(cprFolder() + "/00000001.cpr") };
        QCOMPARE(inside.filename(), QStringLiteral("00000001.cpr"));

        // Names are checked in the constructor too, so going by name and not by QDir offers no way
        // out of the container folder.
        for (const QString& name : { QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("a/b"), QString() }) {
            KpCPRContainer byName(name);
            QVERIFY(!byName.isValid());
        }
        KpCPRContainer::removeFile("../outside");
        KpCPRContainer::removeFile("..");
        QVERIFY(QFileInfo::exists(outside + "/file.txt"));
    }

    void renaming()
    {
        KpCPRContainer a;
        KpCPRContainer b;
        // The name is taken by b, so nothing may be overwritten. The check after it makes sure
        // that the failed attempt has not changed the name held by a.
        QVERIFY(!a.rename(b.filename()));
        QCOMPARE(a.filename(), QStringLiteral("00000001.cpr"));
        QVERIFY(!a.rename("../escape.cpr"));
        QVERIFY(!a.rename("sub/name.cpr"));
        // Free names are allowed, spaces included, as long as they stay a single folder name. The
        // object follows the rename, so filename() gives the new name.
        QVERIFY(a.rename("My product.cpr"));
        QCOMPARE(a.filename(), QStringLiteral("My product.cpr"));
        QVERIFY(QFileInfo(cprFolder() + "/My product.cpr").isDir());
        // Names differ by case on this file system.
        QVERIFY(a.rename("my product.cpr"));
        QVERIFY(QFileInfo(cprFolder() + "/my product.cpr").isDir());
    }

    void copyingInAndOut()
    {
        const QString source = AlbumTest::scratch("copysource");
        QVERIFY(AlbumTest::writeFile(source + "/layout.xml", "theme layout"));
        QVERIFY(AlbumTest::writeFile(source + "/theme/info.xml", "<info/>"));
        KpCPRContainer c;
        // Written before copying, with a name that also exists in the source. Copying in fills
        // gaps and does not overwrite: "mine" stays, while theme/info.xml arrives.
        QVERIFY(AlbumTest::writeFile(c.path() + "/layout.xml", "mine"));
        c.copyContentFrom(QDir(source));
        QCOMPARE(AlbumTest::readFile(c.path() + "/layout.xml"), QByteArray("mine"));
        QCOMPARE(AlbumTest::readFile(c.path() + "/theme/info.xml"), QByteArray("<info/>"));

        // Copying from a pointer gives a new container with its own number and the same files, not
        // a second handle on the same folder.
        KpCPRContainer copy(&c);
        QVERIFY(copy.filename() != c.filename());
        QCOMPARE(AlbumTest::tree(copy.path()), AlbumTest::tree(c.path()));

        const QString target = AlbumTest::scratch("copytarget") + "/template";
        c.copyContentTo(QDir(target));
        QCOMPARE(AlbumTest::tree(target), AlbumTest::tree(c.path()));
    }

    // Two rules of different strictness. A container name is at least eight digits and ".cpr" in
    // small letters; a segment name just has to be one path part, which a renamed product also
    // meets.
    void namingRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("container");
        QTest::addColumn<bool>("segment");
        QTest::newRow("numbered") << "00000001.cpr" << true << true;
        QTest::newRow("long number") << "123456789.cpr" << true << true;
        QTest::newRow("seven digits") << "0000001.cpr" << false << true;
        QTest::newRow("capitals") << "00000001.CPR" << false << true;
        QTest::newRow("renamed") << "My book.cpr" << false << true;
        QTest::newRow("parent") << "../00000001.cpr" << false << false;
        QTest::newRow("dots") << ".." << false << false;
        QTest::newRow("backslash") << "a\\b" << false << false;
    }

    void namingRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, container);
        QFETCH(bool, segment);
        QCOMPARE(KpCPRContainer::isContainerName(name), container);
        QCOMPARE(KpCPRContainer::isSegmentName(name), segment);
        // The suffix test ignores case and looks at the end of the name, so "x.cpr.zip" is not a
        // product. These three checks do not depend on the data row.
        QVERIFY(KpCPRContainer::isCPR("x.cpr"));
        QVERIFY(KpCPRContainer::isCPR("X.CPR"));
        QVERIFY(!KpCPRContainer::isCPR("x.cpr.zip"));
    }
};

// Supplies main() with the Qt application object that the message boxes need. The moc file is
// included below because a class with Q_OBJECT defined in a .cpp file needs its generated code in
// the same unit.
QTEST_MAIN(TestCPRContainer)
#include "tst_cprcontainer.moc"
