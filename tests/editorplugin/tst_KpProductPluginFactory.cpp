// The editor factory's services: "mainworkingpath:" references that stay in the data root,
// folder removal confined to the data root, the web-preview plug-in probe, the singleton, the
// product kinds it makes and its capability flags.

#include <QtWidgets/QTabWidget>
#include <QtTest/QtTest>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpProductPluginFactory.h"

using namespace fun_040904;
using KpEditorTestSupport::writeFile;

namespace {

// Drives the product plug-in factory through its singleton, against a real folder tree on disk.
// init() builds a host and fills its data root with albums, a masks folder and a link that leads
// to a sibling folder outside the root; cleanup() checks that the outside file survived before it
// tears the tree down. Table methods supply rows to the test of the same name, and the rows for
// refused input also demand the matching warning. FixedProbe answers the plug-in query with a
// canned text. Tests that replace the singleton leave a live instance behind for the host's
// teardown.
class FixedProbe : public KpFlashProbe
{
public:
    explicit FixedProbe(const QString& d) : description(d) {}
    QString pluginDescription() override { return description; }
    QString description;
};

} // namespace

class TestFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void references_data();
    void references();
    void referencesWithoutPluginsFolder();
    void removal_data();
    void removal();
    void hiddenFileKeepsItsFolder();
    void flash_data();
    void flash();
    void singletonAndFlags();

private:
    KpEditorHost* m_env = nullptr;
    QString m_root;
};

void TestFactory::init()
{
    m_env = new KpEditorHost();
    // The canonical form resolves links in the path of the temporary folder, so later comparisons
    // with canonical paths hold. It is empty for a path that does not exist, so the host has to be
    // created first.
    m_root = QFileInfo(m_env->tree.root()).canonicalFilePath();
    QVERIFY(QDir().mkpath(m_root + "/Resources/masks/heart"));
    QVERIFY(QDir().mkpath(m_root + "/albums/inner"));
    QVERIFY(writeFile(m_root + "/albums/inner/a.txt", "a"));
    // The outside folder is a sibling of the root and carries the root's name: a root /tmp/abc
    // gives /tmp/outside-abc. That keeps the folders of different roots apart.
    QVERIFY(QDir().mkpath(m_root + "/../outside-" + QFileInfo(m_root).fileName()));
    QVERIFY(writeFile(m_root + "/../outside-" + QFileInfo(m_root).fileName() + "/keep.txt", "keep"));
    // The link lies below the root but its target does not. By its text "link/keep.txt" looks like
    // a path inside the root, and only resolving the link shows otherwise.
    QVERIFY(QFile::link(m_root + "/../outside-" + QFileInfo(m_root).fileName(), m_root + "/link"));
}

void TestFactory::cleanup()
{
    const QString outside = m_root + "/../outside-" + QFileInfo(m_root).fileName();
    // Checked after each test, so a removal that followed the link is noticed even when the test
    // itself only looked at the root.
    QVERIFY2(QFile::exists(outside + "/keep.txt"), "a file outside the data root was removed");
    // The folder lies beside the data root, not in it, so it needs its own removal.
    QDir(outside).removeRecursively();
    // The probe is static and outlives the test. Without the reset the canned text of the last
    // flash row would still answer in singletonAndFlags(), which expects no plug-in.
    KpProductPluginFactory::setFlashProbe(nullptr);
    delete m_env;
}

void TestFactory::references_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected"); // below the data root; "-" = null
    QTest::newRow("below the root") << "mainworkingpath:Resources/masks/heart" << "Resources/masks/heart";
    // The target need not exist, so the check cannot simply compare canonical paths, which are
    // empty for missing files.
    QTest::newRow("not yet existing") << "mainworkingpath:Resources/new/thing" << "Resources/new/thing";
    // A bare marker is valid and names the root. The empty expectation is therefore different from
    // "-", which stands for a refusal.
    QTest::newRow("the root itself") << "mainworkingpath:" << "";
    QTest::newRow("other text") << "Resources/masks/heart" << "-";
    QTest::newRow("case of the marker") << "MainWorkingPath:Resources" << "-";
    QTest::newRow("climbs out") << "mainworkingpath:../../etc" << "-";
    // Cleaned, this path would be "albums" and lie inside the root; a ".." segment is refused all
    // the same.
    QTest::newRow("climbs and comes back") << "mainworkingpath:albums/../albums" << "-";
    QTest::newRow("absolute") << "mainworkingpath:/etc/passwd" << "-";
    QTest::newRow("through a link out") << "mainworkingpath:link/keep.txt" << "-";
    QTest::newRow("dot segments are cleaned") << "mainworkingpath:./albums//inner" << "albums/inner";
}

void TestFactory::references()
{
    QFETCH(QString, reference);
    QFETCH(QString, expected);
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    QVERIFY(factory->hasMainProgramWorkingDir());
    QCOMPARE(QFileInfo(factory->mainProgramWorkingDir().absolutePath()).canonicalFilePath(), m_root);
    // ignoreMessage() also fails the test when the message never comes, so each refused reference
    // with the exact marker must warn. Plain text and a marker in other case are only required to
    // give null.
    if (expected == "-" && reference.startsWith("mainworkingpath:"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("WARNING: (refused reference|reference leads outside)"));
    const QString path = factory->absolutePathOfMainProgramWorkingDirSubPath(reference);
    if (expected == "-") {
        QVERIFY2(path.isNull(), qPrintable(path));
        return;
    }
    const QString root = factory->mainProgramWorkingDir().absolutePath();
    // cleanPath() drops the trailing slash that an empty expectation leaves, so the row for the
    // root compares with the root itself.
    QCOMPARE(path, QDir::cleanPath(root + "/" + expected));
    // The relative form leads back to the same place.
    QCOMPARE(factory->absolutePathOfMainProgramWorkingDirSubPath(
                 factory->pathRelativeToMainProgramWorkingDir(path)),
             path);
}

void TestFactory::referencesWithoutPluginsFolder()
{
    // A resource folder below no "plugins" folder: the search ends at the root.
    m_env->host.dataRoot = m_root + "/elsewhere";
    // The old instance goes first, because creating a second one beside it takes the replacing
    // path with its own warning, which singletonAndFlags() covers.
    delete KpProductPluginFactory::instance();
    // The constructor registers the object as the singleton, so the pointer need not be kept here.
    new KpFunPluginFactory();
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    // Registered after the construction, so the warning has to come from a later call that needs
    // the folder, not from the constructor.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no folder \"plugins\" above"));
    QVERIFY(!factory->hasMainProgramWorkingDir());
    QVERIFY(factory->absolutePathOfMainProgramWorkingDirSubPath("mainworkingpath:albums").isNull());
    QVERIFY(factory->absolutePathOfMainProgramWorkingDirSubPath("mainworkingpath:").isNull());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to remove"));
    // With no known root nothing counts as inside it, so even an existing folder must be refused
    // and its content left alone.
    QVERIFY(!factory->removeDirWithContent(m_root + "/albums"));
    QVERIFY(QFile::exists(m_root + "/albums/inner/a.txt"));
}

void TestFactory::removal_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("removed");
    QTest::newRow("folder with content") << "albums" << true;
    QTest::newRow("single file") << "albums/inner/a.txt" << true;
    // Only the link may go. That its target keeps its content is checked by cleanup(), which looks
    // for keep.txt.
    QTest::newRow("link removed as a link") << "link" << true;
    QTest::newRow("the root itself") << "" << false;
    QTest::newRow("outside") << "../outside" << false;
    QTest::newRow("below a link") << "link/keep.txt" << false;
}

void TestFactory::removal()
{
    QFETCH(QString, relative);
    QFETCH(bool, removed);
    QString path = relative.isEmpty() ? m_root : m_root + "/" + relative;
    // "../outside" is only a label in the table; the real folder name contains the root's name and
    // is known only at run time.
    if (relative == "../outside")
        path = m_root + "/../outside-" + QFileInfo(m_root).fileName();
    if (!removed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to remove"));
    QCOMPARE(KpProductPluginFactory::instance()->removeDirWithContent(path), removed);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // too. A link left behind then still counts as present.
    QCOMPARE(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !removed);
}

// Removal is not all or nothing. The visible a.txt is already gone when the hidden file keeps the
// folder from being removed, and the call returns false with a partly emptied folder.
void TestFactory::hiddenFileKeepsItsFolder()
{
    QVERIFY(writeFile(m_root + "/albums/inner/.hidden", "h"));
    QVERIFY(!KpProductPluginFactory::instance()->removeDirWithContent(m_root + "/albums"));
    QVERIFY(QFile::exists(m_root + "/albums/inner/.hidden"));
    QVERIFY(!QFile::exists(m_root + "/albums/inner/a.txt"));
}

void TestFactory::flash_data()
{
    QTest::addColumn<QString>("required");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("fulfilled");
    // The versions have to be compared as numbers: as text, "9.0" sorts after "10.0" and would
    // pass.
    QTest::newRow("older installed") << "10.0" << "Shockwave Flash 9.0 r124" << false;
    QTest::newRow("newer installed") << "10.0" << "Shockwave Flash 10.1 r53" << true;
    // Only the first line of the requirement counts, and an equal version is enough.
    QTest::newRow("same version") << "10.0\nignored" << "Shockwave Flash 10.0" << true;
    QTest::newRow("no browser plug-in") << "10.0" << "" << false;
    QTest::newRow("no version in the text") << "10.0" << "Shockwave Flash" << false;
    QTest::newRow("empty requirement file") << "" << "Shockwave Flash 10.1 r53" << false;
    QTest::newRow("no requirement file") << "-" << "Shockwave Flash 10.1 r53" << false;
}

void TestFactory::flash()
{
    QFETCH(QString, required);
    QFETCH(QString, description);
    QFETCH(bool, fulfilled);
    // The folder is made for every row, so the "-" row covers a missing file in an existing
    // folder.
    QVERIFY(QDir().mkpath(m_env->tree.resources("flashpreview")));
    if (required != "-")
        QVERIFY(m_env->tree.writeResource("flashpreview/flashversion.txt", required.toUtf8()));
    KpProductPluginFactory::setFlashProbe(std::make_shared<FixedProbe>(description));
    QCOMPARE(KpProductPluginFactory::instance()->basicFlashDemandsFullfilled(), fulfilled);
}

void TestFactory::singletonAndFlags()
{
    KpProductPluginFactory* first = KpProductPluginFactory::instance();
    QVERIFY(!first->basicFlashDemandsFullfilled()); // Linux default: no browser plug-in
    QTest::ignoreMessage(QtWarningMsg, "KpProductPluginFactory::KpProductPluginFactory WARNING "
                                       "Creating a further instance. This should not happen. "
                                       "Deleting old one.");
    // The constructor deletes the previous instance, so first dangles from here on and must not be
    // used again.
    auto* second = new KpFunPluginFactory();
    QCOMPARE(KpProductPluginFactory::instance(), second);
    QVERIFY(second->shouldHaveBackground());
    QVERIFY(second->needsOriginalBackgrounds());
    QVERIFY(!second->hasPageNumbering());
    QVERIFY(!second->verifyProductBodyEnabled());
    QVERIFY(second->hasPreview());
    QVERIFY(!second->createOpenGLView());
    QCOMPARE(second->imageUsedToolTipForDir(), QStringLiteral("%0 time(s) in fun article"));
    // The language is switched on the running host and the same factory answers in German at once,
    // so the text is chosen at each call. The "%0" stays in it for the caller to fill.
    m_env->host.languageCode = "de";
    QCOMPARE(second->imageUsedToolTipForDir(), QStringLiteral("%0 mal verwendet"));
    QWidget* line = second->createHorizontalLine();
    QCOMPARE(line->objectName(), QStringLiteral("horizontalLine"));
    QCOMPARE(line->minimumHeight(), 1);
    delete line;
    // The product is made without a parent, so the caller owns it; with a parent, the unique_ptr
    // and the parent would both delete it.
    std::unique_ptr<KpComplexProduct> product(
        second->createProduct(QDir(m_env->tree.newContainer("x")), "5001", nullptr));
    QVERIFY(product);
    QCOMPARE(product->parent(), nullptr);
    QWidget host;
    QTest::ignoreMessage(QtWarningMsg,
                         "KpProductPluginFactory::createTabs --- WARNING 0==layoutWidget()");
    QVERIFY(qobject_cast<QTabWidget*>(second->createTabs(&host)));
    QCOMPARE(second->tabWidget()->widget(0), &host);
    // The tab widget has taken host as a page and so become an ancestor of a widget on the stack.
    // destroyTabs() must release it, since deleting the tabs with host still inside would delete a
    // stack object.
    second->destroyTabs();
    QCOMPARE(host.parent(), nullptr);
    {
        // While the guard lives, the fatal message for a missing instance arrives as an exception
        // and is recorded. instance() does not create a factory on demand.
        KpFatalGuard guard;
        delete second;
        QVERIFY_THROWS_EXCEPTION(KpPluginFatalError, KpProductPluginFactory::instance());
        QCOMPARE(guard.messages, QStringList{"myInstance in KpProductPluginFactory::instance ist "
                                             "null, this should not happen"});
    }
    new KpFunPluginFactory(); // for the facade's destroy
}

QTEST_MAIN(TestFactory)
#include "tst_KpProductPluginFactory.moc"
