/*
 * Exercises resource lookup, dated copying, guarded removal and the free-space query of
 * KpPlatformIndependent on real files. Before each test or data row, init() makes a temporary data
 * root, registers it as program-owned and puts a sentinel file beside it; cleanup() checks the
 * sentinel and takes back the process-wide settings. Tests that look up resources write a small
 * installation, set KP_INSTALL_ROOT and then call resetResourceFolder(), in that order. Copies go
 * from a source folder into the data root and are judged by the content found there afterwards,
 * because a successful result does not mean that something was copied.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "KpConfig.h"
#include "KpDiskSpace.h"
#include "KpFullDisc.h"
#include "KpInstallLayout.h"
#include "KpPlatformIndependent.h"
#include "KpTestSupport.h"

using KpTestSupport::readFile;
using KpTestSupport::writeFile;

namespace {

// Builds the content of a _lastchange file; marker("2011-08-04") gives one line with
// lastchange="2011-08-04" in it, the quoted form that lastChangeDate() recognises.
QByteArray marker(const char* date)
{
    return QByteArray("<lastchange=\"") + date + "\"/>\n";
}

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void installLayoutFollowsTheRoot();
    void resourceLookup_data();
    void resourceLookup();
    void pixmapSuffixComesFromTheFileName_data();
    void pixmapSuffixComesFromTheFileName();

    void lastChangeDate_data();
    void lastChangeDate();
    void copyFileRespectsDates_data();
    void copyFileRespectsDates();
    void copyFileFailureKeepsTheTarget();
    void copyFileOnAFullDiscKeepsTheTarget();
    void copyResourceCopiesTheMarkerLastAndOnlyOnSuccess();
    void copyDirWithoutUpdateLeavesAnExistingTarget();
    void copyDirComparesMarkers();
    void copyDirRecursiveCountsFilesOnly();

    void removeDirRefusesShortPaths();
    void removeDirRemovesOnlyInsideProgramFolders();
    void removeDirUnlinksLinksWithoutFollowing();
    void removeDirRefusesTheHomeFolderAsRoot();

    void freeSpaceUsesTheProvider();

private:
    QTemporaryDir* m_tmp = nullptr;
    QString m_root;     // program-owned data root
    QString m_outside;  // user's own files, must survive everything
};

void TestPlatform::init()
{
    m_tmp = new QTemporaryDir();
    QVERIFY(m_tmp->isValid());
    // The temporary folder is resolved first, so that m_root and m_outside contain no symbolic
    // link of the system's own and compare cleanly with resolved paths.
    m_root = QFileInfo(m_tmp->path()).canonicalFilePath() + QStringLiteral("/dataroot");
    m_outside = QFileInfo(m_tmp->path()).canonicalFilePath() + QStringLiteral("/outside");
    QVERIFY(QDir().mkpath(m_root));
    // Unlike m_root, m_outside is not created beforehand; the test relies on writeFile() to make
    // missing folders.
    QVERIFY(writeFile(m_outside + QStringLiteral("/sentinel.txt"), "keep me"));
    // Removal is granted per registered root. Without this line removeDir() would refuse the
    // folders below m_root as well, and the removal tests would fail.
    KpPlatformIndependent::addProgramOwnedRoot(m_root);
}

void TestPlatform::cleanup()
{
    // Checked while the temporary folder still exists. It covers each test, so the removal and
    // link tests need not all look at the sentinel themselves.
    QVERIFY2(QFile::exists(m_outside + QStringLiteral("/sentinel.txt")),
             "a file outside the data root was removed");
    // The registered roots, the provider, the country and the environment belong to the process,
    // not to this object; what is left behind would change the next test.
    KpPlatformIndependent::removeProgramOwnedRoot(m_root);
    KpDiskSpace::setProvider({});
    KpConfig::staticCountry.clear();
    // The variable goes first and the reset second, so that the next lookup starts from the
    // restored environment instead of this test's installation.
    qunsetenv("KP_INSTALL_ROOT");
    KpPlatformIndependent::resetResourceFolder();
    delete m_tmp;
    m_tmp = nullptr;
}

void TestPlatform::installLayoutFollowsTheRoot()
{
    const QString install = m_tmp->filePath(QStringLiteral("install"));
    // The folder must exist before canonicalFilePath() is called, which returns an empty string
    // for a missing path; the expected values would then shrink to bare suffixes such as
    // "/Resources".
    QDir().mkpath(install + QStringLiteral("/Resources"));
    qputenv("KP_INSTALL_ROOT", install.toLocal8Bit());
    const QString canonical = QFileInfo(install).canonicalFilePath();
    QCOMPARE(KpInstallLayout::rootPath(), canonical);
    QCOMPARE(KpInstallLayout::mainPluginDir(), canonical + QStringLiteral("/Plugins/main"));
    QCOMPARE(KpInstallLayout::resourcesDir(), canonical + QStringLiteral("/Resources"));
    KpPlatformIndependent::resetResourceFolder();
    // resourceFolder() ends with a slash, resourcesDir() does not. Callers append relative names
    // directly to the former.
    QCOMPARE(KpPlatformIndependent::resourceFolder(), canonical + QStringLiteral("/Resources/"));
    QVERIFY(KpPlatformIndependent::resourcesExist());

    // Without the override: the parent of the program's folder.
    qunsetenv("KP_INSTALL_ROOT");
    QCOMPARE(KpInstallLayout::rootPath(),
             QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                 .canonicalFilePath());
}

void TestPlatform::pixmapSuffixComesFromTheFileName_data()
{
    QTest::addColumn<QString>("installFolder");
    QTest::addColumn<QString>("name");     // as the lab's configuration names it
    QTest::addColumn<QString>("file");     // written below Resources/
    QTest::addColumn<QByteArray>("format");
    // The last dot of the full path sits in "with.dot", so a search over the whole path would take
    // "dot/Resources/keyaccount/splitter_background" for a suffix and add none.
    QTest::newRow("no suffix, dotted installation folder")
        << "with.dot" << "keyaccount/splitter_background" << "keyaccount/splitter_background" << QByteArray("JPEG");
    // Here the dot is in the name as configured, so looking at the relative name alone is not
    // enough either; only the part after the last slash counts.
    QTest::newRow("no suffix, dotted resource folder")
        << "install" << "key.account/background" << "key.account/background" << QByteArray("JPEG");
    QTest::newRow("no suffix, plain folders")
        << "install" << "keyaccount/background" << "keyaccount/background" << QByteArray("JPEG");
    QTest::newRow("own suffix, dotted installation folder")
        << "with.dot" << "keyaccount/logo.png" << "keyaccount/logo.png" << QByteArray("PNG");
    // The suffix is present although it is not in lower case, so the file has to be found under
    // exactly this spelling.
    QTest::newRow("suffix in other case") << "with.dot" << "keyaccount/logo.Png" << "keyaccount/logo.Png"
                                          << QByteArray("PNG");
}

// A picture of the configuration named without a suffix is a JPEG, wherever the program is
// installed: a dot in a folder's name is no suffix.
void TestPlatform::pixmapSuffixComesFromTheFileName()
{
    QFETCH(QString, installFolder);
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    const QString install = m_tmp->filePath(installFolder);
    // The odd size serves as a fingerprint: a null pixmap has the size 0 x 0, so 30 x 20 at the
    // end proves that this picture was found and decoded.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = install + QStringLiteral("/Resources/") + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // The format is passed explicitly because QImage::save() otherwise derives it from the suffix,
    // which several rows do not have.
    QVERIFY(picture.save(path, format.constData()));
    qputenv("KP_INSTALL_ROOT", install.toLocal8Bit());
    KpPlatformIndependent::resetResourceFolder();
    // The unique_ptr takes over the returned object and deletes it at the end of the test, also
    // when a check returns early.
    std::unique_ptr<QPixmap> pixmap(KpPlatformIndependent::loadPixmap(name));
    QVERIFY(pixmap);
    QCOMPARE(pixmap->size(), QSize(30, 20));
}

// The rows fix the order of the lookup: the resource folder itself, then the folder of the chosen
// country, then "shared". The first place that has the name wins.
void TestPlatform::resourceLookup_data()
{
    QTest::addColumn<QStringList>("present");  // files below Resources/
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");      // below Resources/

    const QStringList all{"config/a.xml", "DE/config/a.xml", "shared/config/a.xml"};
    QTest::newRow("resource folder first") << all << "DE" << "config/a.xml" << "config/a.xml";
    QTest::newRow("country before shared")
        << QStringList{"DE/config/a.xml", "shared/config/a.xml"} << "DE" << "config/a.xml"
        << "DE/config/a.xml";
    QTest::newRow("other country's folder is not looked at")
        << QStringList{"AT/config/a.xml", "shared/config/a.xml"} << "DE" << "config/a.xml"
        << "shared/config/a.xml";
    QTest::newRow("shared") << QStringList{"shared/config/a.xml"} << "DE" << "config/a.xml"
                            << "shared/config/a.xml";
    // Nothing is found, yet a path comes back. The result is therefore no proof that the file
    // exists, and a caller has to check that itself.
    QTest::newRow("nowhere: below shared all the same")
        << QStringList{} << "DE" << "config/none.xml" << "shared/config/none.xml";
    // DE/config/a.xml is there but no country points to it, so the lookup ends at the fallback
    // below shared, where no file exists in this row.
    QTest::newRow("no country chosen") << QStringList{"DE/config/a.xml"} << "" << "config/a.xml"
                                       << "shared/config/a.xml";
    QTest::newRow("folders count too") << QStringList{"DE/help/index.html"} << "DE" << "help"
                                       << "DE/help";
    // On a file system that ignores case a plain existence check would find config/Photo.Jpg; the
    // expected fallback to shared shows that the spelling has to match there too.
    QTest::newRow("names are compared exactly")
        << QStringList{"config/Photo.Jpg"} << "DE" << "config/photo.jpg"
        << "shared/config/photo.jpg";
    // The expected remainder is empty, so the result is the resource folder with its closing
    // slash.
    QTest::newRow("empty path: the resource folder") << all << "DE" << "" << "";
}

void TestPlatform::resourceLookup()
{
    QFETCH(QStringList, present);
    QFETCH(QString, country);
    QFETCH(QString, path);
    QFETCH(QString, expected);

    const QString install = m_tmp->filePath(QStringLiteral("install"));
    for (const QString& file : present)
        QVERIFY(writeFile(install + QStringLiteral("/Resources/") + file, "x"));
    // Needed for the row without files: the installation would not exist otherwise, and
    // canonicalFilePath() below would return an empty string.
    QDir().mkpath(install + QStringLiteral("/Resources"));
    qputenv("KP_INSTALL_ROOT", install.toLocal8Bit());
    KpPlatformIndependent::resetResourceFolder();
    KpConfig::staticCountry = country;

    const QString resources = QFileInfo(install).canonicalFilePath() + QStringLiteral("/Resources/");
    QCOMPARE(KpPlatformIndependent::addResourcePath(path), resources + expected);
    // "config/" has 7 characters, so "config/a.xml" is passed as "a.xml"; addConfigPath() must
    // find the same file as addResourcePath() does with the prefix.
    if (path.startsWith(QLatin1String("config/")))
        QCOMPARE(KpPlatformIndependent::addConfigPath(path.mid(7)), resources + expected);
}

void TestPlatform::lastChangeDate_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("date");
    QTest::newRow("marker") << QByteArray("<x lastchange=\"2011-08-04\"/>") << "2011-08-04";
    QTest::newRow("no quotes") << QByteArray("lastchange=2011-08-04") << "";
    QTest::newRow("letters") << QByteArray("lastchange=\"2011-Aug-04\"") << "";
    // After 45 blanks, lastchange=" takes 12 more bytes, so the date begins at offset 57. Of the
    // first 50 bytes just "lastc" belongs to the attribute, and no date is found.
    QTest::newRow("beyond 50 bytes")
        << QByteArray(45, ' ') + QByteArray("lastchange=\"2011-08-04\"") << "";
    QTest::newRow("case-sensitive") << QByteArray("LastChange=\"2011-08-04\"") << "";
}

void TestPlatform::lastChangeDate()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, date);
    QCOMPARE(KpPlatformIndependent::lastChangeDate(head), date);
}

// Each row describes both folders before the copy. With a marker in the source folder the two
// markers decide; without markers the dates inside the two files do. In either case an older or
// undated target is replaced, and an undated source replaces nothing unless there is no target or
// force is set.
void TestPlatform::copyFileRespectsDates_data()
{
    QTest::addColumn<QByteArray>("sourceMarker");  // empty: no marker in the source folder
    QTest::addColumn<QByteArray>("targetMarker");  // empty: no marker in the target folder
    QTest::addColumn<QByteArray>("sourceText");
    QTest::addColumn<QByteArray>("targetText");    // empty: no target file
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("copied");

    const QByteArray none;
    QTest::newRow("missing target") << marker("2011-08-04") << marker("2011-08-04")
                                    << QByteArray("new") << none << false << true;
    QTest::newRow("same marker date") << marker("2011-08-04") << marker("2011-08-04")
                                      << QByteArray("new") << QByteArray("old") << false << false;
    QTest::newRow("target marker a day older") << marker("2011-08-04") << marker("2011-08-03")
                                               << QByteArray("new") << QByteArray("old") << false
                                               << true;
    QTest::newRow("target marker newer") << marker("2011-08-04") << marker("2012-01-01")
                                         << QByteArray("new") << QByteArray("old") << false
                                         << false;
    QTest::newRow("target without marker") << marker("2011-08-04") << none << QByteArray("new")
                                           << QByteArray("old") << false << true;
    // The target has no date at all, which would normally make it outdated, but a source marker
    // without a date gives nothing to compare with, so the old file stays.
    QTest::newRow("source marker without date")
        << QByteArray("nothing here") << none << QByteArray("new") << QByteArray("old") << false
        << false;
    // The target marker is newer and would block the copy; force skips the comparison.
    QTest::newRow("force") << marker("2011-08-04") << marker("2012-01-01") << QByteArray("new")
                           << QByteArray("old") << true << true;
    // No markers on either side, so 2011-08-04 is read from the source file itself and compared
    // with 2010-01-01 in the target file.
    QTest::newRow("file dates: target older")
        << none << none << QByteArray("<lastchange=\"2011-08-04\"/>new")
        << QByteArray("<lastchange=\"2010-01-01\"/>old") << false << true;
    QTest::newRow("file dates: same") << none << none
                                      << QByteArray("<lastchange=\"2011-08-04\"/>new")
                                      << QByteArray("<lastchange=\"2011-08-04\"/>old") << false
                                      << false;
    QTest::newRow("file dates: source without date")
        << none << none << QByteArray("new") << QByteArray("<lastchange=\"2010-01-01\"/>old")
        << false << false;
    QTest::newRow("file dates: target without date")
        << none << none << QByteArray("<lastchange=\"2011-08-04\"/>new") << QByteArray("old")
        << false << true;
}

void TestPlatform::copyFileRespectsDates()
{
    QFETCH(QByteArray, sourceMarker);
    QFETCH(QByteArray, targetMarker);
    QFETCH(QByteArray, sourceText);
    QFETCH(QByteArray, targetText);
    QFETCH(bool, force);
    QFETCH(bool, copied);

    const QString from = m_tmp->filePath(QStringLiteral("src"));
    const QString to = m_root + QStringLiteral("/config");
    QVERIFY(writeFile(from + QStringLiteral("/a.xml"), sourceText));
    // The target folder is made even when the row puts no file into it, so "no marker" and "no
    // target file" mean an existing folder that lacks them.
    QDir().mkpath(to);
    if (!sourceMarker.isEmpty())
        QVERIFY(writeFile(from + QStringLiteral("/_lastchange"), sourceMarker));
    if (!targetMarker.isEmpty())
        QVERIFY(writeFile(to + QStringLiteral("/_lastchange"), targetMarker));
    if (!targetText.isEmpty())
        QVERIFY(writeFile(to + QStringLiteral("/a.xml"), targetText));

    // True is expected in the rows that copy nothing, too: the result reports the absence of an
    // error, and a target that is current is no error.
    QVERIFY(KpPlatformIndependent::copyFile(QDir(from), QStringLiteral("a.xml"), QDir(to),
                                            QStringLiteral("a.xml"), force));
    // For "same marker date" copied is false and the target must still read "old"; for "missing
    // target" it must read "new".
    QCOMPARE(readFile(to + QStringLiteral("/a.xml")), copied ? sourceText : targetText);
}

void TestPlatform::copyFileFailureKeepsTheTarget()
{
    const QString to = m_root + QStringLiteral("/a.xml");
    // The copies in this test are forced, so a target that keeps its content does so because of
    // the failure and not because of a date.
    QVERIFY(writeFile(to, "previous"));
    // A source that cannot be read: the target stays as it was.
    QVERIFY(!KpPlatformIndependent::copyFile(m_tmp->filePath(QStringLiteral("missing.xml")), to,
                                             true));
    QCOMPARE(readFile(to), QByteArray("previous"));
    // A target that cannot be written (its folder is a file).
    QVERIFY(writeFile(m_root + QStringLiteral("/blocker"), "file"));
    // The source is the file just checked, which exists and can be read, so the failure can come
    // from the target side alone.
    QVERIFY(!KpPlatformIndependent::copyFile(to, m_root + QStringLiteral("/blocker/a.xml"),
                                             true));
}

// A copy on a disc that takes no more bytes (a picture put into the store of a full data
// folder): the copy fails and the target stays as it was, not a cut file.
void TestPlatform::copyFileOnAFullDiscKeepsTheTarget()
{
    const QString from = m_tmp->filePath(QStringLiteral("picture.png"));
    const QString to = m_root + QStringLiteral("/store.png");
    // 5000 bytes against the 1000 given to onAFullDisc() below, so the copy runs out of space part
    // way and not before its first byte.
    QVERIFY(writeFile(from, QByteArray(5000, 'p')));
    QVERIFY(writeFile(to, "previous"));
    // Starts as true so that the check for false also proves that the lambda ran and stored its
    // result.
    bool copied = true;
    QVERIFY(KpTestSupport::onAFullDisc(1000, [&] { copied = KpPlatformIndependent::copyFile(from, to, true); }));
    QVERIFY(!copied);
    QCOMPARE(readFile(to), QByteArray("previous"));
}

// The marker vouches for the whole folder: once its date is current, later runs copy nothing. It
// must therefore be written after the other files and left out when one of them fails, or the
// missing file would never be supplied.
void TestPlatform::copyResourceCopiesTheMarkerLastAndOnlyOnSuccess()
{
    const QString install = m_tmp->filePath(QStringLiteral("install"));
    const QString source = install + QStringLiteral("/Resources/config/texts_DE");
    QVERIFY(writeFile(install + QStringLiteral("/Resources/config/texts/a.xml"), "generic"));
    QVERIFY(writeFile(source + QStringLiteral("/a.xml"), "A"));
    QVERIFY(writeFile(source + QStringLiteral("/b.xml"), "B"));
    // Has no dot in its name and is left out of the copy; _lastchange has none either but is
    // copied as the marker.
    QVERIFY(writeFile(source + QStringLiteral("/noextension"), "skipped"));
    QVERIFY(writeFile(source + QStringLiteral("/_lastchange"), marker("2011-08-04")));
    qputenv("KP_INSTALL_ROOT", install.toLocal8Bit());
    KpPlatformIndependent::resetResourceFolder();

    const QString target = m_root + QStringLiteral("/config");
    // The older date makes the copy due: 2010-01-01 in the target against 2011-08-04 in the
    // source.
    QVERIFY(writeFile(target + QStringLiteral("/_lastchange"), marker("2010-01-01")));
    // b.xml cannot be replaced: a folder stands in its place.
    QVERIFY(QDir().mkpath(target + QStringLiteral("/b.xml")));

    QVERIFY(!KpPlatformIndependent::copyResource(QStringLiteral("texts"), QDir(target),
                                                 QStringLiteral("DE")));
    // One file that fails does not stop the others: a.xml arrives although the call as a whole
    // returns false.
    QCOMPARE(readFile(target + QStringLiteral("/a.xml")), QByteArray("A"));
    QVERIFY(!QFile::exists(target + QStringLiteral("/noextension")));
    // The marker still says the copy is old, so the next run repairs it.
    QCOMPARE(readFile(target + QStringLiteral("/_lastchange")), marker("2010-01-01"));

    // rmdir() removes empty folders only, so this also shows that the failed copy put nothing into
    // the folder named b.xml.
    QVERIFY(QDir().rmdir(target + QStringLiteral("/b.xml")));
    // The obstacle is gone and the target marker still says 2010-01-01, so the same call now
    // brings b.xml and, after it, the new marker.
    QVERIFY(KpPlatformIndependent::copyResource(QStringLiteral("texts"), QDir(target),
                                                QStringLiteral("DE")));
    QCOMPARE(readFile(target + QStringLiteral("/b.xml")), QByteArray("B"));
    QCOMPARE(readFile(target + QStringLiteral("/_lastchange")), marker("2011-08-04"));

    // Without a country folder the generic one is used.
    const QString other = m_root + QStringLiteral("/other");
    // There is no texts_AT, so the source is the plain texts folder. The target folder does not
    // exist yet and is created by the call.
    QVERIFY(KpPlatformIndependent::copyResource(QStringLiteral("texts"), QDir(other),
                                                QStringLiteral("AT")));
    QCOMPARE(readFile(other + QStringLiteral("/a.xml")), QByteArray("generic"));
}

// With the update argument false an existing target is left alone, even though the source marker
// of 2012-01-01 is newer than the 2010-01-01 in the target.
void TestPlatform::copyDirWithoutUpdateLeavesAnExistingTarget()
{
    const QString source = m_tmp->filePath(QStringLiteral("Pictures"));
    QVERIFY(writeFile(source + QStringLiteral("/one.jpg"), "new"));
    QVERIFY(writeFile(source + QStringLiteral("/_lastchange"), marker("2012-01-01")));
    QVERIFY(writeFile(m_root + QStringLiteral("/Pictures/one.jpg"), "old"));
    QVERIFY(writeFile(m_root + QStringLiteral("/Pictures/_lastchange"), marker("2010-01-01")));

    // The second argument is the parent of the target: copyDir() appends the last name of the
    // source, here "Pictures", to the path ending in a slash.
    KpPlatformIndependent::copyDir(source, m_root + QLatin1Char('/'), false);
    QCOMPARE(readFile(m_root + QStringLiteral("/Pictures/one.jpg")), QByteArray("old"));
}

void TestPlatform::copyDirComparesMarkers()
{
    const QString source = m_tmp->filePath(QStringLiteral("Pictures"));
    QVERIFY(writeFile(source + QStringLiteral("/one.jpg"), "new"));
    QVERIFY(writeFile(source + QStringLiteral("/sub/two.jpg"), "two"));
    QVERIFY(writeFile(source + QStringLiteral("/_lastchange"), marker("2011-08-04")));
    const QString target = m_root + QStringLiteral("/Pictures");

    // Same marker: nothing copied.
    QVERIFY(writeFile(target + QStringLiteral("/one.jpg"), "old"));
    QVERIFY(writeFile(target + QStringLiteral("/_lastchange"), marker("2011-08-04")));
    // Equal dates count as current, and having nothing to do is a success.
    QVERIFY(KpPlatformIndependent::copyDir(source, m_root + QLatin1Char('/'), true));
    QCOMPARE(readFile(target + QStringLiteral("/one.jpg")), QByteArray("old"));
    // The marker decides for the tree as a whole: sub/two.jpg is missing in the target, yet it is
    // not supplied while the dates agree.
    QVERIFY(!QFile::exists(target + QStringLiteral("/sub/two.jpg")));

    // Older target marker: the tree is copied, the marker with it.
    QVERIFY(writeFile(target + QStringLiteral("/_lastchange"), marker("2011-08-03")));
    QVERIFY(KpPlatformIndependent::copyDir(source, m_root + QLatin1Char('/'), true));
    QCOMPARE(readFile(target + QStringLiteral("/one.jpg")), QByteArray("new"));
    QCOMPARE(readFile(target + QStringLiteral("/sub/two.jpg")), QByteArray("two"));
    QCOMPARE(readFile(target + QStringLiteral("/_lastchange")), marker("2011-08-04"));
}

// copyDirRecursive() has two modes. With a counter it adds up the files and writes nothing; with a
// null counter it copies. A caller can thus learn the total before the real run.
void TestPlatform::copyDirRecursiveCountsFilesOnly()
{
    const QString source = m_tmp->filePath(QStringLiteral("plugin"));
    QVERIFY(writeFile(source + QStringLiteral("/version.txt"), "40904"));
    QVERIFY(writeFile(source + QStringLiteral("/Resources/a/b/c.xml"), "c"));
    QVERIFY(writeFile(source + QStringLiteral("/Resources/a/d.png"), "d"));
    QVERIFY(QDir().mkpath(source + QStringLiteral("/Resources/empty")));
    const QString target = m_root + QStringLiteral("/plugins/plugin");
    QVERIFY(QDir().mkpath(target));

    int count = 0;
    KpPlatformIndependent::copyDirRecursive(QDir(source), QDir(target), nullptr, &count);
    // version.txt, c.xml and d.png make 3; the folders Resources, a, b and empty are not counted.
    QCOMPARE(count, 3);
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A copy keeps files that already exist.
    QVERIFY(writeFile(target + QStringLiteral("/version.txt"), "kept"));
    KpPlatformIndependent::copyDirRecursive(QDir(source), QDir(target), nullptr, nullptr);
    QCOMPARE(readFile(target + QStringLiteral("/Resources/a/b/c.xml")), QByteArray("c"));
    QCOMPARE(readFile(target + QStringLiteral("/version.txt")), QByteArray("kept"));
    // Folders without files are created as well, although the count passes over them.
    QVERIFY(QFileInfo(target + QStringLiteral("/Resources/empty")).isDir());
}

void TestPlatform::removeDirRefusesShortPaths()
{
    // ignoreMessage() must come before the call that warns, and the test fails if the message does
    // not appear. The exact text also shows that this refusal differs from the "outside the
    // program" one expected further down.
    QTest::ignoreMessage(QtWarningMsg, "path '/Users' does not look valid, do not remove");
    KpPlatformIndependent::removeDir(QStringLiteral("/Users"));
    QTest::ignoreMessage(QtWarningMsg, "path 'abcdefghij' does not look valid, do not remove");
    KpPlatformIndependent::removeDir(QStringLiteral("abcdefghij"));
}

void TestPlatform::removeDirRemovesOnlyInsideProgramFolders()
{
    QVERIFY(writeFile(m_root + QStringLiteral("/cpr/x/page.xml"), "p"));
    // A listing that leaves out hidden files would miss this one, and the folder could then not be
    // removed because it is not empty.
    QVERIFY(writeFile(m_root + QStringLiteral("/cpr/x/.hidden"), "h"));
    QVERIFY(writeFile(m_root + QStringLiteral("/cpr/x/sub/deep.jpg"), "d"));
    QVERIFY(writeFile(m_root + QStringLiteral("/cpr/y.xml"), "y"));

    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/cpr/x"));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/cpr/x")));
    // A single file is accepted as well as a folder, under the same rule about its place.
    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/cpr/y.xml"));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/cpr/y.xml")));

    // Outside the program's folders, also when reached through "..", nothing is removed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside the program")));
    KpPlatformIndependent::removeDir(m_outside);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside the program")));
    // As text the path begins with m_root, but resolved it is m_outside. The check has to look at
    // the resolved place.
    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/../outside"));
    // The root itself is not removed through this helper.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside the program")));
    KpPlatformIndependent::removeDir(m_root);
    QVERIFY(QFileInfo(m_root).isDir());
    // mayRemove() gives the same decision without deleting; cpr is still there because just its
    // entries were removed above.
    QVERIFY(KpPlatformIndependent::mayRemove(m_root + QStringLiteral("/cpr")));
    QVERIFY(!KpPlatformIndependent::mayRemove(m_outside + QStringLiteral("/sentinel.txt")));
}

void TestPlatform::removeDirUnlinksLinksWithoutFollowing()
{
    QVERIFY(writeFile(m_root + QStringLiteral("/downloads/pkg/file.zip"), "z"));
    // A removal that walked into this link would delete the sentinel. The link has to be unlinked
    // like a file before its folder can go.
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/downloads/pkg/link-to-outside")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/sentinel.txt"),
                        m_root + QStringLiteral("/downloads/file-link")));

    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/downloads/pkg"));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/downloads/pkg")));

    // A link given directly is removed itself.
    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/downloads/file-link"));
    // isSymLink() looks at the link itself, whereas exists() follows it and would also be false
    // for a link left behind whose target is gone.
    QVERIFY(!QFileInfo(m_root + QStringLiteral("/downloads/file-link")).isSymLink());
    QVERIFY(QFile::exists(m_outside + QStringLiteral("/sentinel.txt")));

    // A link to a folder outside, used as the root of a removal, is removed as a link.
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/albums")));
    // The path given is itself the link. Treated as a folder, it would have its content in
    // m_outside deleted; cleanup() checks that this did not happen.
    KpPlatformIndependent::removeDir(m_root + QStringLiteral("/albums"));
    QVERIFY(!QFileInfo(m_root + QStringLiteral("/albums")).isSymLink());
}

// Registering a root does not give it rights by itself: with "/" accepted every absolute path
// would lie inside, and with the home folder the user's documents would.
void TestPlatform::removeDirRefusesTheHomeFolderAsRoot()
{
    // A root that is the home folder (or above it) never counts as program-owned.
    const QString home = QDir::homePath();
    QVERIFY(writeFile(home + QStringLiteral("/Documents/letter.txt"), "mine"));
    KpPlatformIndependent::addProgramOwnedRoot(home);
    KpPlatformIndependent::addProgramOwnedRoot(QStringLiteral("/"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside the program")));
    KpPlatformIndependent::removeDir(home + QStringLiteral("/Documents"));
    // Both entries are taken back here because cleanup() removes m_root only.
    KpPlatformIndependent::removeProgramOwnedRoot(home);
    KpPlatformIndependent::removeProgramOwnedRoot(QStringLiteral("/"));
    QVERIFY(QFile::exists(home + QStringLiteral("/Documents/letter.txt")));
}

void TestPlatform::freeSpaceUsesTheProvider()
{
    // No real size is negative, so -1 shows afterwards whether the call has written to the
    // variables.
    double total = -1;
    double free = -1;
    QVERIFY(KpPlatformIndependent::getFreeTotalSpace(m_root, total, free));
    QVERIFY(total > 0);
    QVERIFY(free >= 0 && free <= total);

    // A missing path: false, values untouched.
    total = free = -1;
    QVERIFY(!KpPlatformIndependent::getFreeTotalSpace(m_root + QStringLiteral("/none"), total,
                                                      free));
    QCOMPARE(total, -1.0);

    // The provider ignores the path and answers with fixed numbers, so the query can be checked
    // independently of the real disc; cleanup() replaces it with an empty one.
    KpDiskSpace::setProvider([](const QString&) {
        KpDiskSpace::Space space;
        space.valid = true;
        space.total = 1000;
        space.free = 10;
        return space;
    });
    QVERIFY(KpPlatformIndependent::getFreeTotalSpace(m_root, total, free));
    QCOMPARE(total, 1000.0);
    QCOMPARE(free, 10.0);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
