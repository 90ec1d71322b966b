/*
 * Exercises the path check and the folder operations of KpLumoraFacade on real folders. Before
 * each test or data row, init() builds a temporary base with a data root, a sibling folder holding
 * keep.txt, and a symbolic link that leads from the root to that sibling. The table feeds
 * insideDataRoot() with paths, while the last test calls removeDirWithContent() and unzip()
 * themselves. After each run cleanup() checks that keep.txt survived, then takes back the
 * environment variable and the resource folder.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpLumoraFacade.h"
#include "KpPlatformIndependent.h"
#include "KpTR.h"
#include "KpTestSupport.h"

using KpTestSupport::readFile;
using KpTestSupport::writeFile;

// The host operations a plug-in may use to unpack and to delete folders act only below the
// data root; everything else is refused and left alone.
class TestHostPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void confinement_data();
    void confinement();
    void removeDirWithContentLeavesOutsideFolders();

private:
    QTemporaryDir* m_tmp = nullptr;
    QString m_base;
};

void TestHostPaths::init()
{
    m_tmp = new QTemporaryDir();
    QVERIFY(m_tmp->isValid());
    // The canonical form has symbolic links resolved, so a temporary folder that is itself reached
    // through a link cannot blur the comparison with the root.
    m_base = QFileInfo(m_tmp->path()).canonicalFilePath();
    QVERIFY(KpTestSupport::useTestInstallation(m_base));
    KpConfig::instance()->setRootDirectory(m_base + QStringLiteral("/root"));
    QVERIFY(QDir().mkpath(m_base + QStringLiteral("/root/albums/inner")));
    QVERIFY(QDir().mkpath(m_base + QStringLiteral("/outside")));
    QVERIFY(writeFile(m_base + QStringLiteral("/outside/keep.txt"), "keep me"));
    QFile::link(m_base + QStringLiteral("/outside"), m_base + QStringLiteral("/root/link"));
}

void TestHostPaths::cleanup()
{
    // This has to run before m_tmp is deleted, since that takes keep.txt away with the whole base.
    QVERIFY2(QFile::exists(m_base + QStringLiteral("/outside/keep.txt")),
             "a file outside the data root was removed");
    qunsetenv("KP_INSTALL_ROOT");
    KpPlatformIndependent::resetResourceFolder();
    delete m_tmp;
    m_tmp = nullptr;
}

void TestHostPaths::confinement_data()
{
    QTest::addColumn<QString>("relative"); // below the temporary base; "@" = an absolute path
    QTest::addColumn<bool>("inside");

    QTest::newRow("folder below the root") << "root/albums/inner" << true;
    QTest::newRow("not yet existing folder below the root") << "root/new/deep" << true;
    QTest::newRow("the root itself") << "root" << false;
    QTest::newRow("sibling folder") << "outside" << false;
    QTest::newRow("climbs out with ..") << "root/albums/../../outside" << false;
    // Resolved, this is root/albums/inner, which the first row accepts; the ".." alone is enough
    // for a refusal.
    QTest::newRow("climbs and comes back") << "root/albums/../albums/inner" << false;
    // A bare string comparison would accept it, because "rootless" begins with "root"; the match
    // must end at a folder boundary.
    QTest::newRow("name sharing the root's prefix") << "rootless" << false;
    QTest::newRow("through a symbolic link inside the root") << "root/link" << false;
    QTest::newRow("below a symbolic link inside the root") << "root/link/sub" << false;
    QTest::newRow("relative path") << "@albums" << false;
    QTest::newRow("empty path") << "@" << false;
    QTest::newRow("file-system root") << "@/" << false;
}

void TestHostPaths::confinement()
{
    QFETCH(QString, relative);
    QFETCH(bool, inside);
    // "@albums" becomes "albums" and "@" becomes an empty path, both passed on without the base;
    // "root" becomes the base plus "/root".
    const QString path = relative.startsWith(QLatin1Char('@'))
        ? relative.mid(1)
        : m_base + QLatin1Char('/') + relative;
    QCOMPARE(KpLumoraFacade::insideDataRoot(path), inside);
}

void TestHostPaths::removeDirWithContentLeavesOutsideFolders()
{
    KpLumoraFacade facade;
    facade.removeDirWithContent(m_base + QStringLiteral("/outside"));
    // By its text this path lies below the root, but following the link would delete keep.txt.
    facade.removeDirWithContent(m_base + QStringLiteral("/root/link"));
    facade.removeDirWithContent(m_base + QStringLiteral("/root/../outside"));
    QVERIFY(QFile::exists(m_base + QStringLiteral("/outside/keep.txt")));
    QVERIFY(!facade.unzip(m_base + QStringLiteral("/missing.zip"),
                          m_base + QStringLiteral("/outside")));

    // Inside the root the folder goes with its content.
    QVERIFY(writeFile(m_base + QStringLiteral("/root/albums/inner/a.txt"), "x"));
    facade.removeDirWithContent(m_base + QStringLiteral("/root/albums/inner"));
    QVERIFY(!QFileInfo::exists(m_base + QStringLiteral("/root/albums/inner")));
}

QTEST_MAIN(TestHostPaths)
#include "tst_hostpaths.moc"
