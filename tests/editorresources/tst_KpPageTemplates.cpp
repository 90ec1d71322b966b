// Page and page-group templates, the page-fill strategy registry and the template command:
// reading "template.xml", kinds, strategies by name, commands per drop action and the hand-over
// of texts and pictures when a fixed template replaces the items of a page.

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QUndoStack>
#include <QtTest/QTest>

#include <algorithm>
#include <limits>

#include "KpComSetTemplate.h"
#include "KpComplexProduct.h"
#include "KpCountingProduct.h"
#include "KpEditorTestSupport.h"
#include "KpFillPageStrategie.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGIText.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceFactory.h"
#include "KpResourceImg.h"
#include "KpResourcePageTemplate.h"

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

// A prototype standing for the random layout; counts its commands.
class KpTestDice : public KpFillPageStrategie
{
public:
    // The tests build the prototype with a null template. A copy bound to a real template comes
    // from clone().
    explicit KpTestDice(const KpResourcePageTemplate* t) : KpFillPageStrategie(t) {}
    // Hands out a new pixmap that the caller has to delete. Its 7 by 7 size matches no picture the
    // tests save, so thumbnails() can tell from the size alone that the strategy was asked.
    QPixmap* thumb() const override
    {
        auto* pixmap = new QPixmap(7, 7);
        pixmap->fill(Qt::red);
        return pixmap;
    }
    // An empty list is enough: the tests that register this prototype check the lookup and the
    // thumbnail and never lay out a page with it.
    QList<KpComBase*> createCommand(KpGScene*, KpPage*) const override { return {}; }
    // Gives the template a heap object of its own. The prototype sits on the stack of a test
    // function, so a template must not keep a pointer to it.
    KpFillPageStrategie* clone(const KpResourcePageTemplate* t) const override
    {
        return new KpTestDice(t);
    }
};

// Two pages of 200 by 200 side by side, each with its own background colour. Page 5 starts at x =
// 200, so an item at x = 250 lies on it, while items with x below 200 lie on page 4.
const char* const spread =
    R"(<pagegroup x="0" y="0" width="400" height="200" layout_type="inlet">
         <page x="0" y="0" width="200" height="200" ID="4"/>
         <page x="200" y="0" width="200" height="200" ID="5"/>
         <frame role="color" background="true" x="0" y="0" width="200" height="200" pageIDs="4" color="ffffffff"/>
         <frame role="color" background="true" x="200" y="0" width="200" height="200" pageIDs="5" color="ffeeeeee"/>
       </pagegroup>)";

// One page and a layout type other than that of the spread, which lets similarPageGroups() show
// that a page group of another type is passed over.
const char* const cover =
    R"(<pagegroup x="0" y="0" width="200" height="200" layout_type="cover">
         <page x="0" y="0" width="200" height="200" ID="1"/>
       </pagegroup>)";

// Two image boxes and two texts (the first with its own colour), an element nobody knows,
// and a background colour of the page.
const char* const fixedTemplate =
    R"(<page_template>
         <frame role="img" x="10" y="100" width="80" height="80"/>
         <frame x="10" y="10"><text size="20" color="ff00ff00">Title</text></frame>
         <frame role="img" x="100" y="100" width="80" height="80" restrictions="fixed"/>
         <frame x="10" y="50"><text bold="true">Sub</text></frame>
         <gadget/>
         <frame role="color" background="true" x="0" y="0" width="10" height="10" color="ff0000ff"/>
       </page_template>)";

// One flat colour, so reading a single pixel later is enough to tell which picture ended up in a
// box.
QImage picture(const QColor& color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// JPEG copies are close to, not equal to, the colour.
bool near(const QColor& a, const QColor& b)
{
    // The limit applies to each channel separately and is strict: 255 against 248 differs by 7 and
    // passes, 255 against 247 differs by 8 and fails. Alpha is not compared.
    return qAbs(a.red() - b.red()) < 8 && qAbs(a.green() - b.green()) < 8 &&
           qAbs(a.blue() - b.blue()) < 8;
}

// Counts the picture resources directly inside the folder. Tests compare the number before and
// after a command to see whether copies were made or removed.
int rscFolders(const QString& folder)
{
    // entryList() does not descend into subfolders, and the filter leaves out plain files that
    // happen to end in ".rsc".
    return QDir(folder).entryList({"*.rsc"}, QDir::Dirs).size();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row,
// so a test starts with a new host, container, product and one spread. The helpers put template
// folders into the host's resources and items onto that spread; the tests then build a template
// from the folder, make commands and compare the page group before and after.
class tst_KpPageTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test finds the rows by name: a function with the suffix "_data" feeds the one without it,
    // which then runs once per row.
    void strategyRegistry_data();
    void strategyRegistry();
    void prototypesStay();
    void readingTemplates();
    void kinds_data();
    void kinds();
    void thumbnails();
    void pageGroupTemplates();
    void similarPageGroups();
    void handOver();
    void sameHeightLeftFirst();
    void surplusPictureAndTiff();
    void disposal();
    void shippedTemplates();

private:
    QString templateFolder(const QString& relative, const QByteArray& xml);
    KpGIImg* addPicture(const QRectF& rect, const QImage& image, int page = 4);
    KpGIImg* addPicture(const QRectF& rect, KpResourceImg* resource, int page = 4);
    KpGIText* addText(double x, double y, const QString& text, const QString& color);

    // Holds the folder tree that the container and the template folders live in, so it has to
    // outlast the product.
    std::unique_ptr<KpEditorHost> myEnv;
    // A raw pointer owned by the fixture: init() creates the product and cleanup() deletes it. Its
    // "saves" counter shows whether a command has run.
    KpCountingProduct* myProduct = nullptr;
    // The spread with pages 4 and 5, parent of the items that addPicture() and addText() make.
    KpGIPageGroup* myGroup = nullptr;
    // The product's folder. New pictures and the copies made by a template command are stored here
    // as ".rsc" folders.
    QString myContainer;
};

// The order matters: the host supplies the tree, the container is created in the tree, the product
// opens the container, and the page group is appended to the product.
void tst_KpPageTemplates::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myContainer = myEnv->tree.newContainer("p.cpr");
    myProduct = new KpCountingProduct(QDir(myContainer), "5001");
    myGroup = KpEditorTestSupport::appendPageGroup(*myProduct, spread);
    // If this fails, Qt Test skips the test function, so the tests may use myGroup without
    // checking it.
    QVERIFY(myGroup);
    // The number is static and would carry over from one test to the next; resetting it makes a
    // test independent of those run before it.
    KpResource::myCurrentNumber = 0;
    // A message box would otherwise wait for a user and stall the run. The answering lasts until
    // cleanup() ends it.
    answerBoxes(QMessageBox::Ok);
}

// Takes things down in reverse order of init(): the product goes while the host and its tree still
// exist.
void tst_KpPageTemplates::cleanup()
{
    stopAnsweringBoxes();
    delete myProduct;
    // Deleting null does nothing, so a cleared pointer keeps a later cleanup() harmless even if
    // init() stops before it makes a new product.
    myProduct = nullptr;
    myEnv.reset();
}

// Creates the folder below the host's resources and returns its full path, ready for a template
// constructor or the factory.
QString tst_KpPageTemplates::templateFolder(const QString& relative, const QByteArray& xml)
{
    const QString path = myEnv->tree.resources(relative);
    QDir().mkpath(path);
    // Null and empty differ here: a default QByteArray() leaves the folder without a
    // "template.xml", while "" would write an empty file. readingTemplates() uses the null form
    // for its missing template.
    if (!xml.isNull())
        writeFile(path + "/template.xml", xml);
    return path;
}

// Stores the image as a new resource in the container first, so each successful call adds one
// ".rsc" folder. The other overload does the rest.
KpGIImg* tst_KpPageTemplates::addPicture(const QRectF& rect, const QImage& image, int page)
{
    return addPicture(rect, KpResourceImg::createNewImg(image, QDir(myContainer)), page);
}

// Places an existing resource, wherever its folder is. disposal() needs this for a picture stored
// outside the container.
KpGIImg* tst_KpPageTemplates::addPicture(const QRectF& rect, KpResourceImg* resource, int page)
{
    // A resource that could not be created comes through as a null box, which the callers can
    // check with QVERIFY.
    if (!resource)
        return nullptr;
    // The box rectangle starts at (0, 0) and the place comes from setPos(). For QRectF(250, 10,
    // 40, 30) the box is 40 by 30 and its position is (250, 10); using the full rectangle here as
    // well would shift the picture twice.
    auto* box = new KpGIImg(QRectF(QPointF(0, 0), rect.size()), KpGIImgContent::createNewImg(resource),
                            true, false);
    // The page is stated and not derived from the position, so a picture at x = 250 needs 5 passed
    // in, or it would be listed under page 4.
    box->setPageIDs({page});
    box->setParentItem(myGroup);
    box->setPos(rect.topLeft());
    return box;
}

// Goes through the same kind of frame element that a page description holds. The text is inserted
// without escaping, so it must not contain "<" or "&". A null result means that the element was
// not accepted.
KpGIText* tst_KpPageTemplates::addText(double x, double y, const QString& text,
                                       const QString& color)
{
    return KpGIText::tryNew(
        parseElement(QString(R"(<frame x="%1" y="%2"><text font="DejaVu Sans" size="12" color="%3">%4</text></frame>)")
                         .arg(x)
                         .arg(y)
                         .arg(color, text)),
        *myGroup);
}

// Only the exact word reaches the prototype. The other rows, including the one differing just in
// its capital letter, fall back to the fixed layout.
void tst_KpPageTemplates::strategyRegistry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dice");
    QTest::newRow("dice") << "dice" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other word") << "grid" << false;
    QTest::newRow("capital") << "Dice" << false;
}

// Registers a prototype under "dice", looks up the name of the row and puts the registry back
// before judging the result.
void tst_KpPageTemplates::strategyRegistry()
{
    QFETCH(QString, name);
    QFETCH(bool, dice);
    // The registry is shared by the whole process, so an entry made elsewhere is remembered here.
    // value() yields null when there is none.
    KpFillPageStrategie* before = KpFillPageStrategie::strategies()->value("dice");
    KpTestDice prototype(nullptr);
    KpFillPageStrategie::regist("dice", &prototype);
    KpFillPageStrategie* found = KpFillPageStrategie::strategie(name);
    // Unregistering comes before the comparisons because a failing QCOMPARE returns at once, which
    // would leave the registry pointing at a stack object that no longer exists.
    KpFillPageStrategie::unregist(&prototype);
    if (before)
        KpFillPageStrategie::regist("dice", before);
    // The casts give both sides the same pointer type, which QCOMPARE requires. Comparing
    // addresses shows that the lookup returns the registered object itself and not a clone.
    if (dice)
        QCOMPARE(found, static_cast<KpFillPageStrategie*>(&prototype));
    else
        QCOMPARE(found, static_cast<KpFillPageStrategie*>(&KpFillPageStrategiePageTemplate::myInstance));
}

// Templates work on clones, and neither making nor destroying them may alter the registered
// prototypes.
void tst_KpPageTemplates::prototypesStay()
{
    const int size = KpFillPageStrategie::strategies()->size();
    const QString folder = templateFolder("pagetemplates/inlet/5001/t1", "<page_template/>");
    {
        // The inner block ends the template's life, and its strategy's with it, before the
        // registry is examined again below.
        KpResourcePageTemplate resource(folder);
        KpFillPageStrategie* own = resource.strategie();
        QVERIFY(own);
        // A template without a type still gets an object of its own, not the shared fallback
        // instance that the lookup by name returns.
        QVERIFY(own != &KpFillPageStrategiePageTemplate::myInstance);
        QCOMPARE(own->pageTemplate(), &resource);
        // Asking twice gives the same object, so the clone is made once per template and pointers
        // to it stay comparable.
        QCOMPARE(resource.strategie(), own);
        // A template's strategy is never entered.
        KpFillPageStrategie::regist("mine", own);
        QVERIFY(!KpFillPageStrategie::strategies()->contains("mine"));
        // The fixed layout makes one command that changes nothing until it runs.
        const int children = myGroup->childItems().size();
        KpPage* page = myGroup->kpgscene()->pageList().first();
        QList<KpComBase*> commands = own->createCommand(myGroup->kpgscene(), page);
        QCOMPARE(commands.size(), 1);
        QVERIFY(dynamic_cast<KpComSetTemplate*>(commands.first()));
        QCOMPARE(myGroup->childItems().size(), children);
        QCOMPARE(myProduct->saves, 0);
        // Commands that were never pushed on an undo stack still belong to the caller.
        qDeleteAll(commands);
    }
    // The template and its strategy are gone by now. An entry too many or too few would mean that
    // a clone had entered or left the registry.
    QCOMPARE(KpFillPageStrategie::strategies()->size(), size);
    QCOMPARE(KpFillPageStrategie::strategie(QString()),
             static_cast<KpFillPageStrategie*>(&KpFillPageStrategiePageTemplate::myInstance));
}

// Covers which element a template works with, and what remains usable when the file is missing or
// cannot be parsed.
void tst_KpPageTemplates::readingTemplates()
{
    // The root is the template element when it has no "pagegroup" child.
    const QString root = templateFolder("pagetemplates/a/t1", R"(<x template_type="dice"/>)");
    // A template type on an arbitrary root tag is enough: the tag name itself is not checked here.
    KpResourcePageTemplate rootTemplate(root);
    QVERIFY(rootTemplate.exists());
    QCOMPARE(rootTemplate.getTLX().tagName(), QString("x"));
    QVERIFY(rootTemplate.isDice());

    const QString child = templateFolder(
        "pagetemplates/a/t2", R"(<page_template template_type="dice"><pagegroup template_type="grid"/></page_template>)");
    // The braces are needed. With round brackets the line would declare a function taking a
    // parameter named "child", not an object.
    KpResourcePageTemplate childTemplate{QDir(child)};
    QCOMPARE(childTemplate.getTLX().tagName(), QString("pagegroup"));
    // The type is read from the "pagegroup" child, so its "grid" wins over the "dice" on the root.
    QVERIFY(!childTemplate.isDice());
    // No strategy is registered as "grid", so the template ends up with the fixed layout.
    QVERIFY(dynamic_cast<KpFillPageStrategiePageTemplate*>(childTemplate.strategie()));
    QVERIFY(childTemplate.isForSinglePage());

    const QString missing = templateFolder("pagetemplates/a/t3", QByteArray());
    KpResourcePageTemplate missingTemplate(missing);
    // A template without a file stays an object that can be queried: it has a null element, is not
    // of the dice type and still offers a strategy.
    QVERIFY(!missingTemplate.exists());
    QVERIFY(missingTemplate.getTLX().isNull());
    QVERIFY(!missingTemplate.isDice());
    QVERIFY(dynamic_cast<KpFillPageStrategiePageTemplate*>(missingTemplate.strategie()));

    // Neither element is closed, so the parser has to give up.
    const QString broken = templateFolder("pagetemplates/a/t4", "<page_template><frame>");
    // The expectation must stand before the constructor, which does the parsing and logs the
    // message. A message announced this way that never arrives fails the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(
        "^KpResourcePageTemplate::init WARNING parse Error line \\d+ col \\d+ Msg: .*file: .*/t4/template.xml$"));
    KpResourcePageTemplate brokenTemplate(broken);
    QVERIFY(!brokenTemplate.exists());
    // The factory makes no template of either.
    QVERIFY(!KpResourceFactory::instance()->tryCreateResourcePageTemplate(missing, nullptr));
    // One call of ignoreMessage() covers one message, and the factory parses the file anew.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KpResourcePageTemplate::init WARNING"));
    QVERIFY(!KpResourceFactory::instance()->tryCreateResourcePageTemplate(broken, nullptr));

    // Nothing on the scene: a double click applies nothing and says so.
    QVERIFY(!rootTemplate.applyToScene(nullptr));
    // This folder was never created, and the factory answers with null here too.
    QVERIFY(!KpResourceFactory::instance()->tryCreateResourcePageTemplate(
        myEnv->tree.resources("pagetemplates/a/none"), nullptr));
}

// Pairs a folder below the resources with the MIME type expected for a template in it.
void tst_KpPageTemplates::kinds_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("mime");
    QTest::newRow("page") << "pagetemplates/inlet/5001/t" << "kp-resource/pagetemplates";
    QTest::newRow("dice any case") << "DiceTemplates/cat/t" << "kp-resource/dicetemplates";
    // The deciding folder may lie several levels above the template.
    QTest::newRow("dice deep") << "dicetemplates/5001/inlet/cat/t" << "kp-resource/dicetemplates";
    // Only a whole folder name counts, and the nearest one.
    QTest::newRow("name part") << "old-dicetemplates/pagetemplates/cat/t"
                               << "kp-resource/pagetemplates";
    QTest::newRow("nearest") << "dicetemplates/copy/pagetemplates/cat/t"
                             << "kp-resource/pagetemplates";
}

// All rows use the same dice XML. The first row still expects "pagetemplates", which shows that
// the kind comes from the path and not from the type in the file.
void tst_KpPageTemplates::kinds()
{
    QFETCH(QString, relative);
    QFETCH(QString, mime);
    const QString folder = templateFolder(relative, R"(<page_template template_type="dice"/>)");
    KpResourcePageTemplate resource(folder);
    QCOMPARE(resource.mimeType(), mime);
    // "kp-resource/" has 12 characters, so mid(12) leaves the bare kind:
    // "kp-resource/dicetemplates" becomes "dicetemplates".
    QCOMPARE(KpResource::kindOfPath(folder), mime.mid(12));
}

// A dice template takes its thumbnail from its strategy, a fixed one from the file in its folder.
void tst_KpPageTemplates::thumbnails()
{
    KpTestDice prototype(nullptr);
    KpFillPageStrategie* before = KpFillPageStrategie::strategies()->value("dice");
    KpFillPageStrategie::regist("dice", &prototype);
    const QString dice = templateFolder("dicetemplates/c/t", R"(<page_template template_type="dice"/>)");
    {
        KpResourcePageTemplate resource(dice);
        QCOMPARE(resource.thumb().size(), QSize(7, 7));
    }
    KpFillPageStrategie::unregist(&prototype);
    if (before)
        KpFillPageStrategie::regist("dice", before);

    // A fixed template without "thumb.jpg" has none, and looks again on every call.
    const QString fixed = templateFolder("pagetemplates/c/t", "<page_template/>");
    KpResourcePageTemplate resource(fixed);
    QVERIFY(resource.thumb().isNull());
    QImage image(5, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The file appears after the first, empty answer of the same object; had that answer been
    // kept, the next check would still see a null pixmap.
    QVERIFY(image.save(fixed + "/thumb.jpg"));
    QCOMPARE(resource.thumb().size(), QSize(5, 6));
}

// One file can hold several page templates, told apart by role. The factory makes a different
// class for it, and a single page template can be drawn out of it by role.
void tst_KpPageTemplates::pageGroupTemplates()
{
    const QString folder = templateFolder("pagetemplates/pg/t", R"(<pagegroup_template>
        <page_template role="left"><frame x="1" y="1"><text>L</text></frame></page_template>
        <page_template role="right"><frame x="1" y="1"><text>R1</text></frame></page_template>
        <page_template role="right"><frame x="1" y="1"><text>R2</text></frame></page_template>
        <page_template><frame/></page_template>
      </pagegroup_template>)");
    // The factory returns the base type and the caller owns the object; the cast below shows which
    // class was chosen for this root element.
    std::unique_ptr<KpResourcePageTemplate> made(
        KpResourceFactory::instance()->tryCreateResourcePageTemplate(folder, nullptr));
    auto* pageGroupTemplate = dynamic_cast<KpResourcePageGroupTemplate*>(made.get());
    QVERIFY(pageGroupTemplate);
    QVERIFY(!pageGroupTemplate->isForSinglePage());
    QCOMPARE(pageGroupTemplate->mimeType(), QString("kp-resource/pagetemplates"));
    // A later child of one role replaces the earlier one.
    QCOMPARE(pageGroupTemplate->getTLX("right").toElement().text(), QString("R2"));
    // A role that the file does not hold gives a null node, not a fallback to another page.
    QVERIFY(pageGroupTemplate->getTLX("cover_spine").isNull());

    std::unique_ptr<KpResourcePageTemplate> part(
        KpResourceFactory::instance()->createPageTemplateFromPageGroupTemplate(pageGroupTemplate,
                                                                               "left"));
    QVERIFY(part);
    QCOMPARE(part->getTLX().text(), QString("L"));
    QVERIFY(!KpResourceFactory::instance()->createPageTemplateFromPageGroupTemplate(
        pageGroupTemplate, "cover_spine"));
    // An empty role finds nothing, although the fourth child carries no role at all.
    QVERIFY(!KpResourceFactory::instance()->createPageTemplateFromPageGroupTemplate(
        pageGroupTemplate, QString()));

    // The pages of the double page have roles the template does not hold: no commands.
    KpGScene* scene = myGroup->kpgscene();
    // Collected to secure the premise: if a page did have the role "left" or "right", the empty
    // command list below would need another explanation.
    QStringList roles;
    for (KpPage* page : scene->pageList())
        roles << page->roleName();
    QVERIFY(!roles.contains("left") && !roles.contains("right"));
    QVERIFY(pageGroupTemplate->createCommand(scene, 6, nullptr).isEmpty());
}

// Checks which pages a template reaches for the two actions and in which order the commands come.
void tst_KpPageTemplates::similarPageGroups()
{
    // Cover, spread, cover-like spread: action 7 reaches both inlet page groups, page group
    // after page group; action 6 only the given page.
    KpGIPageGroup* first = KpGIPageGroup::tryNew(*myProduct, parseElement(cover));
    KpGIPageGroup* third = KpGIPageGroup::tryNew(*myProduct, parseElement(spread));
    // Index 0 puts the cover before the existing spread, and index 2 puts the new spread behind
    // both, giving the order cover, myGroup, third.
    myProduct->addPageGroup(first, 0);
    myProduct->addPageGroup(third, 2);
    const QString folder = templateFolder("pagetemplates/s/t", "<page_template/>");
    KpResourcePageTemplate resource(folder);
    KpGScene* scene = myGroup->kpgscene();
    QList<KpComBase*> all = resource.createCommand(scene, 7, nullptr);
    // Two matching page groups with two pages each make 2 x 2 = 4 commands. The cover's page adds
    // none.
    QCOMPARE(all.size(), 4);
    // The commands themselves reveal the order: the scene of each one tells which page group it
    // belongs to.
    QCOMPARE(static_cast<KpComScene*>(all[0])->scene(), scene);
    QCOMPARE(static_cast<KpComScene*>(all[1])->scene(), scene);
    QCOMPARE(static_cast<KpComScene*>(all[2])->scene(), third->kpgscene());
    QCOMPARE(static_cast<KpComScene*>(all[3])->scene(), third->kpgscene());
    qDeleteAll(all);
    // With action 6 the given page alone counts, so its neighbour on the same spread gets no
    // command.
    QList<KpComBase*> one = resource.createCommand(scene, 6, scene->pageList().last());
    QCOMPARE(one.size(), 1);
    qDeleteAll(one);
    // Without a page there is nothing for action 6 to work on, and the list stays empty.
    QVERIFY(resource.createCommand(scene, 6, nullptr).isEmpty());
}

// Follows one command through its whole life: construction, first run, undo and redo. The template
// has two image boxes and two texts, as many as page 4 holds, so each old picture and text finds a
// new place.
void tst_KpPageTemplates::handOver()
{
    // Page 4 from top to bottom: picture, text, picture, text; page 5 keeps its picture.
    KpGIImg* upper = addPicture(QRectF(10, 10, 40, 30), picture(Qt::red));
    KpGIText* title = addText(10, 60, "Hello", "ff112233");
    KpGIImg* lower = addPicture(QRectF(10, 110, 40, 30), picture(Qt::green));
    KpGIText* sub = addText(10, 160, "World", "ff445566");
    KpGIImg* other = addPicture(QRectF(250, 10, 40, 30), picture(Qt::blue), 5);
    QVERIFY(upper && title && lower && sub && other);
    // Taken before the command exists, as the state that construction must leave alone and undo
    // must restore.
    const QList<QGraphicsItem*> before = myGroup->childItems();
    // The highest stacking value of the old items; the new ones have to lie above it.
    const double topZ = myGroup->extremalZ(true);

    const QString folder = templateFolder("pagetemplates/h/t", fixedTemplate);
    KpResourcePageTemplate resource(folder);
    KpGScene* scene = myGroup->kpgscene();
    // 4 is the ID of the page and not an index into the page list.
    KpPage* page = scene->page(4);
    // Elements are counted from 1 in the message: the gadget follows image, text, image, text and
    // is therefore number 5. The warning comes during construction.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(
        "^KpComSetTemplate::KpComSetTemplate WARNING parse Error of template xml in Path: .*/h/t/template.xml. Xml element No: 5 tagName:gadget could not be identified. $"));
    auto* command = new KpComSetTemplate(resource, myGroup, *page, true);
    // Made, not run: nothing changed.
    QCOMPARE(myGroup->childItems(), before);
    QCOMPARE(myProduct->saves, 0);
    // Six elements make five items, since the unknown gadget is skipped and does not stop the
    // rest.
    QCOMPARE(command->newItems().size(), 5);
    // Pushing runs the command and gives it to the undo stack. The pointer stays usable for the
    // checks below as long as the stack keeps the command.
    myProduct->undoStack()->push(command);
    QCOMPARE(myProduct->saves, 1);

    // The items follow the order of the template's elements. The skipped gadget leaves no gap, so
    // the background colour has index 4.
    const QList<KpGIBase*>& made = command->newItems();
    auto* box1 = dynamic_cast<KpGIImg*>(made[0]);
    auto* text1 = dynamic_cast<KpGIText*>(made[1]);
    auto* box2 = dynamic_cast<KpGIImg*>(made[2]);
    auto* text2 = dynamic_cast<KpGIText*>(made[3]);
    auto* background = dynamic_cast<KpGIColor*>(made[4]);
    QVERIFY(box1 && text1 && box2 && text2 && background);
    for (KpGIBase* item : made)
        QCOMPARE(item->toGI()->parentItem(), static_cast<QGraphicsItem*>(myGroup));

    // Pictures: copies of the upper and the lower picture, in the container.
    QVERIFY(box1->imgContent() && box2->imgContent());
    KpResourceImg* copy1 = box1->imgContent()->resourceImg();
    KpResourceImg* copy2 = box2->imgContent()->resourceImg();
    // A separate folder for the copy means that the old picture and the new one can be removed
    // independently of each other.
    QVERIFY(copy1->absolutePath() != upper->imgContent()->resourceImg()->absolutePath());
    QCOMPARE(QFileInfo(copy1->absolutePath()).absolutePath(), QDir(myContainer).absolutePath());
    QVERIFY(near(copy1->original().toImage().pixelColor(5, 5), Qt::red));
    QVERIFY(near(copy2->original().toImage().pixelColor(5, 5), Qt::green));
    // The content names both pages of the spread, although the template was applied to page 4
    // alone.
    QCOMPARE(box1->imgContent()->pageIDs(), (QVector<int>{4, 5}));
    // Texts: the upper text into the first template text, with the template's own colour;
    // the lower one keeps its colour.
    QCOMPARE(text1->text(), QString("Hello"));
    // "ff00ff00" in the template is alpha, red, green, blue and so an opaque green; the old
    // "ff112233" gives way to it.
    QCOMPARE(text1->color(), QColor(0, 255, 0));
    QCOMPARE(text1->font().family(), title->font().family());
    QCOMPARE(text2->text(), QString("World"));
    // The second template text names no colour, so "ff445566" of the old text survives.
    QCOMPARE(text2->color(), QColor(0x44, 0x55, 0x66));
    // Bold comes from the template, so the old text hands over its words and colour without wiping
    // out the new format.
    QVERIFY(text2->font().bold());

    // Placement: moved by the page, above the old items; the fixed box is fixed on page 4.
    QCOMPARE(box1->pos(), QPointF(10, 100));
    QVERIFY(box1->zValue() > topZ);
    // Later elements of the template are stacked above earlier ones.
    QVERIFY(text1->zValue() > box1->zValue());
    // The second box has restrictions="fixed" in the template and carries the page's ID; the first
    // has no restriction and reports 0.
    QCOMPARE(box2->fixedOnPage(), 4);
    QCOMPARE(box1->fixedOnPage(), 0);
    // The page's background colour covers page 4 only and replaced the old one there.
    QCOMPARE(background->pageIDs(), (QVector<int>{4}));
    // The 10 by 10 given in the template is ignored for a background, which takes the size of the
    // page's print rectangle.
    QCOMPARE(background->rect().size(), myProduct->printRect(page, scene, true).size());
    const QList<KpGIBase*> backgrounds = myGroup->backgroundObjectsOfPages(scene->pageList());
    // One background per page: the new one on page 4 and the untouched one on page 5. A third
    // would mean that the old colour had stayed underneath.
    QCOMPARE(backgrounds.size(), 2);
    QVERIFY(backgrounds.contains(background));

    // Old items of page 4 are out, page 5's picture stays.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(upper), static_cast<QGraphicsItem*>(title),
                                static_cast<QGraphicsItem*>(lower), static_cast<QGraphicsItem*>(sub)})
        QVERIFY(!item->scene());
    QCOMPARE(other->parentItem(), static_cast<QGraphicsItem*>(myGroup));
    QCOMPARE(command->oldItems().size(), 5); // four items and the old background

    // Undo restores exactly the old items; redo shows the same new ones.
    myProduct->undoStack()->undo();
    const QList<QGraphicsItem*> after = myGroup->childItems();
    // Equal length together with the membership test below rules out both lost items and leftover
    // new ones; the order of the children is left open.
    QCOMPARE(after.size(), before.size());
    for (QGraphicsItem* item : before)
        QVERIFY(after.contains(item));
    myProduct->undoStack()->redo();
    QCOMPARE(box1->parentItem(), static_cast<QGraphicsItem*>(myGroup));
    // The same resource pointer shows that redo shows the existing copy again and does not copy
    // the picture once more.
    QCOMPARE(box1->imgContent()->resourceImg(), copy1);
    // One save each for the push, the undo and the redo.
    QCOMPARE(myProduct->saves, 3);
}

// Texts at equal height are ordered by x before they are handed over.
void tst_KpPageTemplates::sameHeightLeftFirst()
{
    // "Right" is added before "Left" on purpose, so an order by creation would fail. "Below" has a
    // smaller x than "Right" but a larger y, so an order by x alone would fail too.
    addText(120, 40, "Right", "ff000000");
    addText(20, 40, "Left", "ff000000");
    addText(60, 100, "Below", "ff000000");
    const QString folder = templateFolder("pagetemplates/h/t2", R"(<page_template>
        <frame x="1" y="1"><text>A</text></frame><frame x="1" y="50"><text>B</text></frame>
        <frame x="1" y="90"><text>C</text></frame><frame x="1" y="120"><text/></frame>
      </page_template>)");
    KpResourcePageTemplate resource(folder);
    // Built on the stack and never run: the constructor already hands the texts over, so the new
    // items can be examined at once.
    KpComSetTemplate command(resource, myGroup, *myGroup->kpgscene()->page(4), false);
    QStringList texts;
    // The plain cast relies on this template containing nothing but text frames.
    for (KpGIBase* item : command.newItems())
        texts << static_cast<KpGIText*>(item)->text();
    // The fourth template text finds no old text and keeps what the template gives it.
    QCOMPARE(texts.mid(0, 3), (QStringList{"Left", "Right", "Below"}));
    QVERIFY(!static_cast<KpGIText*>(command.newItems()[3])->hasContent());
}

// Three old pictures meet two image boxes, and the folder count is followed through construction,
// push, undo and the clearing of the stack.
void tst_KpPageTemplates::surplusPictureAndTiff()
{
    // The first picture's file is a ".tif" (the test host reads it by its content): its copy
    // keeps the suffix and the bytes.
    const QString tifFile = myContainer + "/../scan.tif";
    // The format is named because the suffix would otherwise choose it; the file holds PNG data
    // under a ".tif" name.
    QVERIFY(picture(Qt::red).save(tifFile, "PNG"));
    // Starts as true, so the check below passes only if the call reports its success.
    bool failed = true;
    KpResourceImg* tiff = KpResourceImg::createNewImg(tifFile, QDir(myContainer), &failed);
    QVERIFY(tiff && !failed);
    addPicture(QRectF(10, 10, 40, 30), tiff);
    addPicture(QRectF(10, 60, 40, 30), picture(Qt::green));
    addPicture(QRectF(10, 110, 40, 30), picture(Qt::blue));
    QCOMPARE(rscFolders(myContainer), 3);
    const QString folder = templateFolder("pagetemplates/h/t3", fixedTemplate);
    KpResourcePageTemplate resource(folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("tagName:gadget"));
    auto* command = new KpComSetTemplate(resource, myGroup, *myGroup->kpgscene()->page(4), true);
    // Two copies placed, the third removed again with its folder.
    QCOMPARE(rscFolders(myContainer), 5);
    auto* box1 = dynamic_cast<KpGIImg*>(command->newItems()[0]);
    QVERIFY(box1);
    const QString copy = box1->imgContent()->resourceImg()->absolutePath();
    QVERIFY(QFileInfo::exists(copy + "/original.tif"));
    // Equal bytes mean that the file was copied as it is and not encoded again, unlike the
    // pictures in handOver(), which are compared with a tolerance.
    QCOMPARE(readFile(copy + "/original.tif"), readFile(tifFile));
    myProduct->undoStack()->push(command);
    // Undo shows the three old pictures again.
    myProduct->undoStack()->undo();
    // Counts by item type, so the background colours among the children do not matter.
    int pictures = 0;
    for (QGraphicsItem* child : myGroup->childItems())
        pictures += child->type() == KpGIImg::Type ? 1 : 0;
    QCOMPARE(pictures, 3);
    // Dropping the undone command removes the copies, not the old pictures.
    myProduct->undoStack()->clear();
    // The command was undone, so the new items were the ones out of use: 5 folders - 2 copies = 3.
    QCOMPARE(rscFolders(myContainer), 3);
}

// The counterpart of the undone case: here the command is still done when the stack drops it, so
// the old items are the ones out of use.
void tst_KpPageTemplates::disposal()
{
    KpGIImg* inside = addPicture(QRectF(10, 10, 40, 30), picture(Qt::red));
    // A customer's own background resource outside the container is never removed.
    const QDir own(myEnv->tree.resources("backgrounds/own"));
    QVERIFY(own.mkpath("."));
    KpResourceImg* outsideResource = KpResourceImg::createNewImg(picture(Qt::blue), own);
    QVERIFY(outsideResource);
    // The paths are noted now because the items and their resources may no longer be used once the
    // stack is cleared.
    const QString outsidePath = outsideResource->absolutePath();
    KpGIImg* outside = addPicture(QRectF(10, 110, 40, 30), outsideResource);
    QVERIFY(inside && outside);
    const QString insidePath = inside->imgContent()->resourceImg()->absolutePath();

    const QString folder = templateFolder("pagetemplates/h/t4", fixedTemplate);
    KpResourcePageTemplate resource(folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("tagName:gadget"));
    myProduct->undoStack()->push(
        new KpComSetTemplate(resource, myGroup, *myGroup->kpgscene()->page(4), true));
    // Read after the push, so the later difference comes from clearing the stack alone.
    const int later = myGroup->kpgscene()->itemsToDeleteLaterCount();
    // Announces the warning for the picture outside the container, which is left on disk.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to remove"));
    myProduct->undoStack()->clear();
    // The done command hands its old items (two boxes, the old background) to the scene and
    // removes the container's picture only.
    QCOMPARE(myGroup->kpgscene()->itemsToDeleteLaterCount(), later + 3);
    QVERIFY(!QFileInfo::exists(insidePath));
    QVERIFY(QFileInfo::exists(outsidePath));
}

void tst_KpPageTemplates::shippedTemplates()
{
    // Every template the plug-in ships is read and makes an item of each of its elements; the
    // picture of the page goes into its first image box, and no colour area of the template
    // lies above an image box (items stack in the order of the template's elements).
    QVERIFY(addPicture(QRectF(10, 10, 40, 30), picture(Qt::red)));
    QDirIterator it(myEnv->tree.resources("pagetemplates"), {"template.xml"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        // The factory rejects a file that does not parse, so a null result names the faulty
        // template through QVERIFY2.
        std::unique_ptr<KpResourcePageTemplate> made(
            KpResourceFactory::instance()->tryCreateResourcePageTemplate(file.absolutePath(),
                                                                         nullptr));
        QVERIFY2(made, qPrintable(file.absoluteFilePath()));
        // Counts direct children only. One item per element means that none was unknown, as the
        // gadget is in the other tests.
        int elements = 0;
        for (QDomElement e = made->getTLX().firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            ++elements;
        // Never pushed and destroyed at the end of each round, so the next template finds the same
        // page with the same red picture.
        KpComSetTemplate command(*made, myGroup, *myGroup->kpgscene()->page(4), false);
        QCOMPARE(command.newItems().size(), elements);
        // The start values let a template without colour areas pass, as lowest() lies below any
        // box. It must be lowest() and not min(), which for double is the smallest positive
        // number.
        double lowestBox = std::numeric_limits<double>::max();
        double highestColour = std::numeric_limits<double>::lowest();
        KpGIImg* firstBox = nullptr;
        for (KpGIBase* item : command.newItems()) {
            const double z = item->toGI()->zValue();
            if (auto* box = dynamic_cast<KpGIImg*>(item)) {
                // Keeps the first box met, in the order of the template's elements.
                firstBox = firstBox ? firstBox : box;
                lowestBox = std::min(lowestBox, z);
            } else if (dynamic_cast<KpGIColor*>(item)) {
                highestColour = std::max(highestColour, z);
            }
        }
        QVERIFY2(firstBox && firstBox->imgContent(), qPrintable(file.absoluteFilePath()));
        QVERIFY(near(firstBox->imgContent()->resourceImg()->original().toImage().pixelColor(5, 5),
                     Qt::red));
        // The comparison is strict, so a colour area at the same height as a box also fails.
        QVERIFY2(highestColour < lowestBox, qPrintable(file.absoluteFilePath()));
        ++count;
    }
    // Without a minimum the test would pass when the folder is empty and the loop never runs.
    QVERIFY(count >= 2);
}

// Supplies main() with the application object that pixmaps and graphics items need. The include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_KpPageTemplates)
#include "tst_KpPageTemplates.moc"
