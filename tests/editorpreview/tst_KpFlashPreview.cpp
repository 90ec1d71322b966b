// The web preview: its private working folder, the page pictures it renders, the viewer it
// copies, the dialog, the clean-up, and the fun product's picture and XML.

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFlashPreviewXMLBuilder.h"
#include "KpFunFlashPreviewWidget.h"
#include "KpFunFlashPreviewXMLBuilder.h"
#include "KpFunProduct.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpProductPluginFactory.h"
#include "KpUrlOpener.h"
#include "KpWebPane.h"

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

// Returns a fixed plug-in description, so the factory's choice depends on the text a test hands in
// and not on what the machine has installed.
class FixedProbe : public KpFlashProbe
{
public:
    explicit FixedProbe(const QString& text) : myText(text) {}
    QString pluginDescription() override { return myText; }

private:
    QString myText;
};

// Every file below the folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Folders are listed next to files, so an empty folder shows up too. Without FollowSymlinks a
    // link to a folder is listed but not entered.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and the callers compare whole lists. After sorting, a folder
    // comes before its content, as in "viewer", "viewer/app.js".
    files.sort();
    return files;
}

// The umlaut and the sharp s are written as their UTF-8 bytes, whatever encoding the compiler
// assumes for the source. The literal is split before the "e" because a hex escape swallows every
// hex digit that follows: "\x9fe" would be read as one number. Tests recognise this template by
// its version="2".
const char* const previewTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<preview version=\"2\"><image src=\"flash_1.png\" width=\"600\"><caption>Gr\xc3\xbc\xc3\x9f"
    "e</caption></image><empty/></preview>";

} // namespace

// QtTest calls init() before and cleanup() after each test function, and once per row for the
// functions with a _data() partner. Every case therefore starts with a new resource tree, an empty
// temporary folder and no products. The previews are locals of the test functions, so they are
// gone before cleanup() deletes the products they were given.
class tst_KpFlashPreview : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factoryOffersThePreview();
    void previewWorksInItsOwnFolder();
    void folderGoesWithoutFollowingLinks();
    void renderPageGroup_data();
    void renderPageGroup();
    void singlePagePicture();
    void removeDirStaysInside();
    void copyKeepsExistingFiles();
    void highlight();
    void launchBrowserOpensTheLocalPage();
    void xmlBuilder();
    void funXml_data();
    void funXml();
    void secondPreviewOverwrites();
    void defaultTextsAreNotInThePicture();

private:
    KpFunProduct* makeFunProduct();
    KpComplexProduct* makeSpreadProduct();

    std::unique_ptr<KpEditorHost> myEnv;
    std::unique_ptr<QTemporaryDir> myTmp;
    // Value of TMPDIR before the test; null means that the variable was not set at all.
    QByteArray myOldTmp;
    // Owns every product made by the two helpers, so that they are deleted in cleanup() even when
    // a check fails and leaves the test function early.
    QList<KpComplexProduct*> myProducts;
};

void tst_KpFlashPreview::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->useTestFactory();
    // Size and resolution of product "6001". They are entered before any product is made, since
    // makeFunProduct() runs the product's init() at once.
    myEnv->host.properties["6001"] = {{"main_pluginType", "canvas"},
                                      {"main_widthCM", "1000"},
                                      {"main_heightCM", "800"},
                                      {"main_width", "1748"},
                                      {"main_height", "1240"},
                                      {"optimalDPI", "300"}};
    QVERIFY(myEnv->tree.writeResource("flashpreview/flashversion.txt", "9.0\n"));
    QVERIFY(myEnv->tree.writeResource("flashpreview/flashpreview.html",
                                      "<html><body><img src=\"flash_1.png\"/></body></html>"));
    QVERIFY(myEnv->tree.writeResource("flashpreview/viewer/app.js", "// viewer"));
    // Has the same name as the XML that the preview generates, so a test can tell which of the two
    // ends up in the working folder.
    QVERIFY(myEnv->tree.writeResource("flashpreview/flashpreview.xml", "<shipped/>"));
    QVERIFY(myEnv->tree.writeResource("flashpreview/xml/6001.xml", previewTemplate));
    myEnv->host.standardFiles["6001xml"] =
        QStringList{myEnv->tree.resources("flashpreview/xml/6001.xml")};
    // Temporary files of the test go to a folder of their own, to see what is left.
    myTmp = std::make_unique<QTemporaryDir>();
    // The temporary folder is created before TMPDIR is changed and thus lies in the usual place.
    // The old value has to be read before the next line replaces it.
    myOldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", myTmp->path().toUtf8());
    answerBoxes(QMessageBox::Ok);
}

void tst_KpFlashPreview::cleanup()
{
    // The products go first: their container folders lie in the tree of myEnv, which is removed
    // further down.
    qDeleteAll(myProducts);
    myProducts.clear();
    // The probe is static and would otherwise still answer in the next test.
    KpProductPluginFactory::setFlashProbe(nullptr);
    KpScriptedDialogs::uninstall();
    // Null and empty differ here: an unset variable is unset again, while one that was set to an
    // empty text gets that empty text back.
    if (myOldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", myOldTmp);
    myTmp.reset();
    myEnv.reset();
    stopAnsweringBoxes();
}

KpFunProduct* tst_KpFlashPreview::makeFunProduct()
{
    // The number of products made so far goes into the folder name: the first gets "fun0", the
    // second "fun1", so two products of one test never share a container.
    KpComplexProduct* product = KpProductPluginFactory::instance()->createProduct(
        QDir(myEnv->tree.newContainer(QStringLiteral("fun%1").arg(myProducts.size()))), "6001",
        nullptr);
    // Entered in the list before init() and before the cast. If the factory returns another type,
    // the cast gives null to the caller, but the product is still deleted in cleanup().
    myProducts << product;
    // Has to be set before init(), which does the loading.
    product->setQuietLoading(true);
    product->init();
    return qobject_cast<KpFunProduct*>(product);
}

// A product with one page group of 300 × 200 (two pages of 150 × 200).
KpComplexProduct* tst_KpFlashPreview::makeSpreadProduct()
{
    // A plain KpComplexProduct that does not come from the factory, so it is no KpFunProduct;
    // factoryOffersThePreview() relies on that. The container name is fixed, which suits one such
    // product per test.
    auto* product = new KpComplexProduct(QDir(myEnv->tree.newContainer("spread")), "5001");
    myProducts << product;
    // The two pages touch at x = 150 and fill the group exactly. With a ratio of 3:2 for the group
    // and 3:4 for a page, the picture sizes expected below show which of the two was drawn.
    auto* group = new KpGIPageGroup(*product, QRectF(0, 0, 300, 200),
                                    {KpPage(QRectF(0, 0, 150, 200), KpPage::inlet_left),
                                     KpPage(QRectF(150, 0, 150, 200), KpPage::inlet_right)},
                                    KpGIPageGroup::inlet);
    product->addPageGroup(group, 0);
    return product;
}

// Goes through the conditions one after the other: plug-in present, version high enough, template
// available, right type of product. Each refusal is a null widget.
void tst_KpFlashPreview::factoryOffersThePreview()
{
    KpFunProduct* fun = makeFunProduct();
    QVERIFY(fun);
    KpProductPluginFactory* factory = KpProductPluginFactory::instance();
    // No browser plug-in (the Linux case): the editor uses the page-turn preview.
    QVERIFY(!factory->createFlashPreviewWidget(fun));
    // init() wrote 9.0 to flashversion.txt. Version 8.0 lies below it and gets no widget, 10.1
    // lies above it and gets one. The second value also needs a comparison by number, since as
    // plain text "10.1" sorts before "9.0".
    KpProductPluginFactory::setFlashProbe(std::make_shared<FixedProbe>("Shockwave Flash 8.0 r22"));
    QVERIFY(!factory->createFlashPreviewWidget(fun));
    KpProductPluginFactory::setFlashProbe(
        std::make_shared<FixedProbe>("Shockwave Flash 10.1 r53"));
    // The widget has no parent here, so the unique_ptr has to delete it, and does so before the
    // product goes.
    std::unique_ptr<QWidget> preview(factory->createFlashPreviewWidget(fun));
    QVERIFY(qobject_cast<KpFunFlashPreviewWidget*>(preview.get()));
    QCOMPARE(preview->objectName(), QStringLiteral("flashPreview"));

    // Without a preview template there is nothing to show.
    myEnv->host.standardFiles.remove("6001xml");
    // Has to be announced before the call that logs it. An announced message that never comes
    // fails the test, so this also checks that the refusal has the expected reason.
    QTest::ignoreMessage(QtDebugMsg,
                         "KpComplexProduct::templatesForFlashPreviewXML --- No xml templates found.");
    QVERIFY(!factory->createFlashPreviewWidget(fun));
    // A product of another kind gets none.
    myEnv->host.standardFiles["5001xml"] = myEnv->host.standardFiles.value("6001xml");
    // Product "5001" gets a valid template, so that the null below comes from the type check and
    // not from a missing template.
    myEnv->host.standardFiles["5001xml"] =
        QStringList{myEnv->tree.resources("flashpreview/xml/6001.xml")};
    QTest::ignoreMessage(QtWarningMsg, "KpFunPluginFactory::createFlashPreviewWidget ERROR "
                                       "product is not of type KpFunProduct as expected.");
    QVERIFY(!factory->createFlashPreviewWidget(makeSpreadProduct()));
}

void tst_KpFlashPreview::previewWorksInItsOwnFolder()
{
    KpFunProduct* fun = makeFunProduct();
    // Taken after the product was made, so its container files belong to the "before" state and
    // only what the preview writes would count as a difference.
    const QStringList dataRootBefore = filesBelow(myEnv->tree.root());
    auto preview = std::make_unique<KpFunFlashPreviewWidget>(fun);
    const QString root = preview->temporaryRoot();
    QVERIFY(!root.isEmpty());
    QCOMPARE(QFileInfo(root).absolutePath(), QFileInfo(myTmp->path()).absoluteFilePath());
    QVERIFY(QFileInfo(root).fileName().startsWith(".flash."));
    // Only its owner may enter it.
    QCOMPARE(int(QFileInfo(root).permissions() & 0x7777), 0x7700);
    const QString working = preview->workingDir().absolutePath();
    QCOMPARE(working, root + "/Plugins/plugin/Resources/flashpreview");
    QCOMPARE(preview->webView()->kind(), QStringLiteral("textbrowser"));

    auto dialogs = KpScriptedDialogs::install();
    QUrl shown;
    QStringList inFolder;
    // Runs in place of the user while the dialog is up. The address and the folder content are
    // noted here because they are to be checked as they are at the moment of showing.
    dialogs->dialogs << [&](QDialog* dialog) {
        shown = preview->webView()->url();
        inFolder = filesBelow(working);
        dialog->reject(); // Escape or the window's close button
        return dialog->result();
    };
    // The script closes the dialog with reject(), yet the result is 1, the value of
    // QDialog::Accepted: closing the preview in that way does not count as a refusal.
    QCOMPARE(preview->exec(), 1);
    QCOMPARE(shown, QUrl::fromLocalFile(working + "/flashpreview.html"));
    // The shipped files, copied with their subfolders, plus flash_1.png, which the preview
    // rendered. The list is in the sorted order of filesBelow().
    QCOMPARE(inFolder, QStringList({"flash_1.png", "flashpreview.html", "flashpreview.xml",
                                    "flashversion.txt", "viewer", "viewer/app.js", "xml",
                                    "xml/6001.xml"}));
    // The written XML wins over the shipped file of that name.
    QVERIFY(readFile(working + "/flashpreview.xml").startsWith("<?xml"));
    const QImage picture(working + "/flash_1.png");
    QVERIFY(!picture.isNull());
    // The picture is fitted into 600 × 600 with its proportions kept: one side reaches 600 and the
    // other stays at or below it. A 3:2 page, for example, gives 600 × 400.
    QVERIFY(picture.width() == 600 || picture.height() == 600);
    QVERIFY(picture.width() <= 600 && picture.height() <= 600);
    QCOMPARE(preview->webView()->size(), QSize(660, 500));

    // Nothing but the preview's folder is written.
    QCOMPARE(QDir(myTmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                           QDir::Hidden),
             QStringList(QFileInfo(root).fileName()));
    QCOMPARE(filesBelow(myEnv->tree.root()), dataRootBefore);
    // Destroying the widget is what removes the folder. The check has to come after it, and root
    // was copied before, as the widget can no longer be asked.
    preview.reset();
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QDir(myTmp->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void tst_KpFlashPreview::folderGoesWithoutFollowingLinks()
{
    QTemporaryDir outside;
    // The first attempt fails when the folder "keep" does not exist; then the folder is made and
    // the file is written again.
    QVERIFY(writeFile(outside.filePath("keep/photo.jpg"), "precious") ||
            (QDir(outside.path()).mkpath("keep") &&
             writeFile(outside.filePath("keep/photo.jpg"), "precious")));
    QString root;
    {
        // The block ends the preview's life, so its destructor has already cleaned up when the
        // checks below run.
        KpFlashPreviewWidget preview(makeSpreadProduct());
        root = preview.temporaryRoot();
        const QDir working = preview.workingDir();
        // One link to a folder and one to a file. A clean-up that walked into "linked" as if it
        // were a normal folder would delete photo.jpg outside.
        QVERIFY(QFile::link(outside.filePath("keep"), working.filePath("linked")));
        QVERIFY(QFile::link(outside.filePath("keep/photo.jpg"), working.filePath("photo.jpg")));
    }
    QVERIFY(!QFileInfo::exists(root));
    QCOMPARE(readFile(outside.filePath("keep/photo.jpg")), QByteArray("precious"));
}

void tst_KpFlashPreview::renderPageGroup_data()
{
    QTest::addColumn<int>("pageGroup");
    QTest::addColumn<int>("page");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size"); // invalid: false, nothing written
    // Page -1 stands for the whole group: 300 × 200 into 150 × 150 is a factor of 0.5, which gives
    // 150 × 100.
    QTest::newRow("whole page group") << 0 << -1 << QSize(150, 150) << "a.jpg" << QSize(150, 100);
    // Page 1 is the right one, 150 × 200. Into 300 × 300 the height decides: factor 1.5, which
    // gives 225 × 300. Small pages are thus enlarged as well.
    QTest::newRow("one page") << 0 << 1 << QSize(300, 300) << "b.png" << QSize(225, 300);
    // The group has the pages 0 and 1, so 2 is the first index past the end. The next row tests
    // the other side: -1 is allowed, -2 is not.
    QTest::newRow("page beyond the pages") << 0 << 2 << QSize(150, 150) << "c.jpg" << QSize();
    QTest::newRow("page below -1") << 0 << -2 << QSize(150, 150) << "d.jpg" << QSize();
    QTest::newRow("page group beyond") << 1 << -1 << QSize(150, 150) << "e.jpg" << QSize();
    // Both indexes are valid here, so it is saving that fails: nobody creates the folder "none".
    QTest::newRow("folder missing") << 0 << -1 << QSize(150, 150) << "none/f.jpg" << QSize();
}

void tst_KpFlashPreview::renderPageGroup()
{
    QFETCH(int, pageGroup);
    QFETCH(int, page);
    QFETCH(QSize, maximum);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    KpComplexProduct* product = makeSpreadProduct();
    KpGScene* scene = product->pageGroupAt(0)->kpgscene();
    KpFlashPreviewWidget preview(product);
    const QString path = preview.workingDir().filePath(file);
    // Start values that a successful call has to replace. On failure the caption must still read
    // "unchanged".
    QString caption = "unchanged";
    int pages = -1;
    // Only the failing rows log something. Announcing the message for the good rows too would fail
    // them, because it never comes.
    if (!size.isValid())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("renderPageGroup|Saving .* failed"));
    const bool ok = preview.renderPageGroup(pageGroup, page, 90, maximum.width(),
                                            maximum.height(), 2, false, path, caption, pages);
    QCOMPARE(ok, size.isValid());
    QCOMPARE(QFileInfo::exists(path), size.isValid());
    // Checked before the early return below, so the printing flag and the current page must be
    // back at their normal values after a failure as well as after a success.
    QVERIFY(!scene->myIsPrinting);
    QCOMPARE(scene->myCurrentPageID, 0);
    if (!ok) {
        QCOMPARE(caption, QStringLiteral("unchanged"));
        return;
    }
    QCOMPARE(QImage(path).size(), size);
    QCOMPARE(pages, 2);
    QCOMPARE(caption, product->pageGroupAt(0)->displayRole(0, 1, product->coverType()));
    // The 2 passed to renderPageGroup() stays set at the scene after the call, unlike the printing
    // flag.
    QCOMPARE(scene->pixmapQuality(), 2);
}

void tst_KpFlashPreview::singlePagePicture()
{
    KpFlashPreviewWidget preview(makeSpreadProduct());
    QDir folder = preview.provideFlashPreviewTargetDir();
    const QString path = preview.createSinglePageForPreview(0, 0, 80, 80, 3, folder);
    // The number 3 passed in becomes part of the file name. The page of 150 × 200 is fitted into
    // 80 × 80 by a factor of 0.4, which gives the 60 × 80 checked next.
    QCOMPARE(path, QDir::cleanPath(folder.absoluteFilePath("flash_3.jpg")));
    QCOMPARE(QImage(path).size(), QSize(60, 80));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("renderPageGroup"));
    // The product has page group 0 only. For group 4 the answer is an empty path, and no file is
    // left under the name it would have had.
    QCOMPARE(preview.createSinglePageForPreview(4, 0, 80, 80, 4, folder), QString());
    QVERIFY(!folder.exists("flash_4.jpg"));
    QVERIFY(!preview.createPreviewImages()); // the base writes nothing
}

void tst_KpFlashPreview::removeDirStaysInside()
{
    QTemporaryDir outside;
    QVERIFY(writeFile(outside.filePath("x.txt"), "x"));
    KpFlashPreviewWidget preview(makeSpreadProduct());
    const QString root = preview.temporaryRoot();
    const QDir working = preview.workingDir();
    QVERIFY(writeFile(working.filePath("sub/a.jpg"), "a") ||
            (working.mkpath("sub") && writeFile(working.filePath("sub/a.jpg"), "a")));
    QVERIFY(QFile::link(outside.path(), working.filePath("out")));

    // A folder elsewhere, a file elsewhere, the root itself, a path that climbs out with "..", and
    // one that begins inside but leaves through the link "out". The last two start with the root's
    // path, so comparing the beginning of the text is not enough to refuse them.
    const QStringList refused = {"/tmp", outside.filePath("x.txt"), root, root + "/..",
                                 working.filePath("out/x.txt")};
    for (const QString& path : refused) {
        // The message carries the path exactly as it was passed in, and it is announced anew in
        // each round because one announcement covers one message.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("path '%1' does not look "
                                                                   "valid, do not remove")
                                                        .arg(path)));
        QVERIFY2(!preview.removeDir(path), qPrintable(path));
    }
    QVERIFY(QFileInfo::exists(outside.filePath("x.txt")));
    QVERIFY(preview.removeDir(working.filePath("out"))); // the link, not its target
    // isSymLink() asks about the entry itself, so it would still find a link whose target is gone.
    QVERIFY(!QFileInfo(working.filePath("out")).isSymLink());
    QVERIFY(QFileInfo::exists(outside.filePath("x.txt")));
    QVERIFY(preview.removeDir(working.filePath("sub")));
    QVERIFY(!working.exists("sub"));
    // Everything below the root may be removed, even the branch that holds the working folder;
    // only the root itself is refused, as above.
    QVERIFY(preview.removeDir(root + "/Plugins"));
    QVERIFY(QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(root + "/Plugins"));
    // The working folder is made again when the derived class asks for it.
    QVERIFY(preview.provideFlashPreviewTargetDir().exists());
}

void tst_KpFlashPreview::copyKeepsExistingFiles()
{
    QTemporaryDir source;
    QTemporaryDir target;
    QVERIFY(QDir(source.path()).mkpath("deep/er"));
    QVERIFY(writeFile(source.filePath("flashpreview.html"), "shipped"));
    QVERIFY(writeFile(source.filePath("deep/er/x.js"), "x"));
    // Present before copying starts: a file that already exists in the target wins over the one
    // from the source. The preview needs this rule to keep its own flashpreview.xml.
    QVERIFY(writeFile(target.filePath("flashpreview.html"), "own"));
    KpFlashPreviewWidget::copyDirRecursive(QDir(source.path()), QDir(target.path()));
    QCOMPARE(readFile(target.filePath("flashpreview.html")), QByteArray("own"));
    QCOMPARE(readFile(target.filePath("deep/er/x.js")), QByteArray("x"));
    // A missing source folder copies nothing.
    KpFlashPreviewWidget::copyDirRecursive(QDir(source.filePath("missing")), QDir(target.path()));
    // Unchanged by the second call: a missing source neither adds nor removes entries in the
    // target.
    QCOMPARE(filesBelow(target.path()),
             QStringList({"deep", "deep/er", "deep/er/x.js", "flashpreview.html"}));
}

void tst_KpFlashPreview::highlight()
{
    KpFlashPreviewWidget preview(makeSpreadProduct());
    const QString path = preview.workingDir().filePath("flash_1.jpg");
    // Starting from black, any brightness in the result comes from the gloss alone.
    QImage black(600, 600, QImage::Format_RGB32);
    black.fill(Qt::black);
    QVERIFY(black.save(path, "JPG"));
    QVERIFY(preview.applyHighlight(path));
    const QImage glossy(path);
    QCOMPARE(glossy.size(), QSize(600, 600));
    // The limits 180 and 30 leave room, since JPEG does not keep pixel values exactly and the
    // picture has been saved more than once.
    QVERIFY(qGray(glossy.pixel(330, 470)) > 180); // the gloss's bright centre
    QVERIFY(qGray(glossy.pixel(20, 20)) < 30);    // outside its radius
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("applyHighlight"));
    QVERIFY(!preview.applyHighlight(preview.workingDir().filePath("missing.jpg")));
    QVERIFY(!preview.workingDir().exists("missing.jpg"));
}

void tst_KpFlashPreview::launchBrowserOpensTheLocalPage()
{
    KpFlashPreviewWidget preview(makeSpreadProduct());
    QList<QUrl> opened;
    // Replaces the real opener, so no browser starts. The function holds a reference to the local
    // list, which is why the opener is set back right after the click, while the list still
    // exists.
    KpUrlOpener::setOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    // Both buttons have the object name "close", so they can only be told apart by position: 0
    // launches the browser, 1 closes. The size is checked first because at() needs valid indexes.
    QList<QPushButton*> buttons = preview.findChildren<QPushButton*>("close");
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Launch browser"));
    buttons.at(0)->click();
    KpUrlOpener::setOpener(KpUrlOpener::Opener());
    QCOMPARE(opened, QList<QUrl>{preview.pageUrl()});
    QVERIFY(preview.pageUrl().toLocalFile().startsWith(preview.temporaryRoot() + "/"));
    buttons.at(1)->click(); // Close
    QCOMPARE(preview.result(), int(QDialog::Accepted));
}

void tst_KpFlashPreview::xmlBuilder()
{
    KpFlashPreviewXMLBuilder builder;
    QDomDocument& document = builder.document();
    QDomElement root = builder.buildElement(document, "preview");
    QDomElement page = builder.buildElement(root, "page", 3);
    // Quotes and ampersand are passed in plain. They are escaped once, when the document is
    // written; escaping them beforehand would show "&amp;amp;" in the output.
    builder.addAttribute(page, "caption", "Seite \"1\" & 2");
    builder.buildElement(root, "title", QString::fromUtf8("Grüße"));
    // A null text still gives the element an empty text node. That is why it is written as an
    // opening and a closing tag and not as one self-closing tag.
    builder.buildElement(root, "none", QString());
    // An indent of -1 writes no line breaks or blanks between the elements, so the text can be
    // compared as a whole.
    QCOMPARE(document.toString(-1),
             QString::fromUtf8("<preview><page caption=\"Seite &quot;1&quot; &amp; 2\">3</page>"
                               "<title>Grüße</title><none></none></preview>"));
}

// A document's elements, attributes and texts with the attributes sorted by name: two
// documents of the same content give the same text whatever order their attributes have.
static QString canonicalXml(const QDomNode& node)
{
    QString text;
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        const QDomNamedNodeMap attributes = element.attributes();
        QStringList pairs;
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            pairs << attribute.name() + QStringLiteral("=\"") + attribute.value() + QLatin1Char('"');
        }
        // Both width="600" src="flash_1.png" and the reverse order become src before width.
        pairs.sort();
        text += QLatin1Char('<') + element.tagName();
        for (const QString& pair : std::as_const(pairs))
            text += QLatin1Char(' ') + pair;
        text += QLatin1Char('>');
    } else if (node.isText()) {
        text += node.nodeValue();
    }
    // The document node has no text of its own and just passes on its children. The XML
    // declaration is neither element nor text, so it adds nothing.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        text += canonicalXml(child);
    // The closing tag keeps the nesting visible: without it, a sibling and a child would give the
    // same text. An empty element becomes an opening and a closing tag.
    if (node.isElement())
        text += QStringLiteral("</") + node.toElement().tagName() + QLatin1Char('>');
    return text;
}

void tst_KpFlashPreview::funXml_data()
{
    QTest::addColumn<QByteArray>("templateText");
    QTest::addColumn<QString>("expected");
    // The template has no white space between its elements; the result has one blank per level.
    // The two image attributes stand in another order here than in the template, which
    // canonicalXml() evens out.
    QTest::newRow("re-indented")
        << QByteArray(previewTemplate)
        << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<preview version=\"2\">\n"
                             " <image width=\"600\" src=\"flash_1.png\">\n"
                             "  <caption>Grüße</caption>\n"
                             " </image>\n"
                             " <empty/>\n"
                             "</preview>\n");
    QTest::newRow("not XML") << QByteArray("<preview><open>") << QString();
    // A null QByteArray, in contrast to an empty one, tells funXml() to remove the template file
    // instead of writing it.
    QTest::newRow("missing") << QByteArray() << QString();
}

void tst_KpFlashPreview::funXml()
{
    QFETCH(QByteArray, templateText);
    QFETCH(QString, expected);
    const QString path = myEnv->tree.resources("flashpreview/xml/6001.xml");
    if (templateText.isNull())
        QFile::remove(path);
    else
        QVERIFY(writeFile(path, templateText));
    KpFunFlashPreviewXMLBuilder builder;
    if (expected.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("KpFunFlashPreviewXMLBuilder::buildAll"));
    const QString xml = builder.buildAll({{"files", {"/x/flash_1.png"}}, {"xmltemplate", {path}}});
    // Attribute order is Qt's; compare documents, then the indentation.
    QDomDocument got, want;
    // An empty result is no XML document, so parsing has to fail exactly in the rows that expect
    // nothing.
    QCOMPARE(got.setContent(xml), !expected.isEmpty());
    if (expected.isEmpty()) {
        QCOMPARE(xml, QString());
        // The preview still writes its (empty) XML and goes on.
        KpFunFlashPreviewWidget preview(makeFunProduct());
        QVERIFY(preview.createPreviewImages());
        QCOMPARE(readFile(preview.workingDir().filePath("flashpreview.xml")), QByteArray());
        return;
    }
    QVERIFY(want.setContent(expected));
    QCOMPARE(canonicalXml(got), canonicalXml(want));
    // canonicalXml() would not notice a different layout between lines, so the indentation is
    // checked apart: one blank for the first level, two for the second.
    QVERIFY(xml.contains("\n <image "));
    QVERIFY(xml.contains("\n  <caption>"));
}

void tst_KpFlashPreview::secondPreviewOverwrites()
{
    KpFunFlashPreviewWidget preview(makeFunProduct());
    QVERIFY(preview.createPreviewImages());
    const QDir working = preview.workingDir();
    QVERIFY(readFile(working.filePath("flashpreview.xml")).contains("version=\"2\""));
    // No valid picture, so the last check can only succeed if the second run has written
    // flash_1.png anew.
    QVERIFY(writeFile(working.filePath("flash_1.png"), "old"));
    // Changing the version from 2 to 3 shows that the template is read again in each run and not
    // kept from the first one.
    QVERIFY(writeFile(myEnv->tree.resources("flashpreview/xml/6001.xml"),
                      "<preview version=\"3\"/>"));
    QVERIFY(preview.createPreviewImages());
    QVERIFY(readFile(working.filePath("flashpreview.xml")).contains("version=\"3\""));
    QVERIFY(!QImage(working.filePath("flash_1.png")).isNull());
}

void tst_KpFlashPreview::defaultTextsAreNotInThePicture()
{
    KpFunProduct* fun = makeFunProduct();
    KpGIPageGroup* group = fun->pageGroupAt(0);
    KpFunFlashPreviewWidget preview(fun);
    const QDir folder = preview.workingDir();
    // Each call writes into the same folder again. The returned QImage has its pixels loaded into
    // memory, so an earlier picture stays as it was when the file is replaced.
    auto render = [&]() { return QImage(preview.savePNG(QSize(600, 600), folder)); };
    const QImage empty = render();
    QVERIFY(!empty.isNull());
    QCOMPARE(qMax(empty.width(), empty.height()), 600);
    // Creates a text box in the page group with the given content. A failed QVERIFY inside only
    // leaves this function, not the test that calls it.
    auto addBox = [&](const QString& content) {
        const QString frame = QString(R"(<frame role="textbox" x="20" y="20" width="60" height="40" color="ffffff00" usesBackgroundColor="true">%1</frame>)")
                                  .arg(content);
        KpGIBase* item = KpProductPluginFactory::instance()->tryCreateKpGIBase(
            parseElement(frame), group);
        QVERIFY(item);
        // Puts the box above the other items, so that it would be visible if it were drawn.
        item->toGI()->setZValue(100);
    };
    // A text box that still shows its default text is left out, background and all.
    addBox("<textbox>&lt;html&gt;&lt;body&gt;&lt;p&gt;default_text_token&lt;/p&gt;&lt;/body&gt;"
           "&lt;/html&gt;</textbox>");
    // Compares every pixel. The box has a background colour, so even one drawn without its text
    // would make a difference.
    QVERIFY(render() == empty);
    // The counter-check: the same box at the same place with a text of its own does change the
    // picture. Without it, the comparison above would also pass if boxes were never drawn.
    addBox("<plaintext>Mine</plaintext>");
    QVERIFY(render() != empty);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_KpFlashPreview)
#include "tst_KpFlashPreview.moc"
