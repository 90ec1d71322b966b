// Page groups saved as templates: which page, the template document (roles, items per page,
// positions relative to the page, customer pictures left out), the numbered target folder and
// what is left behind when no template results.

#include <QtTest/QtTest>
#include <QtWidgets/QRadioButton>
#include <QtXml/QDomDocument>

#include "KpComplexProduct.h"
#include "KpEditorTestSupport.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceImg.h"
#if __has_include("KpResourcePageTemplate.h")
#include "KpResourcePageTemplate.h"
#define KP_HAVE_PAGE_TEMPLATES
#endif

using namespace fun_040904;
using namespace KpEditorTestSupport;

namespace {

// A cover of 430 × 297 from back (210), spine (10) and front (210). The colour frame names all
// three pages; the picture box at x = 240 lies on the front, which starts at 220, so its place
// relative to that page is x = 20.
const char* const coverXml =
    R"(<pagegroup x="0" y="0" width="430" height="297" layout_type="cover" transposed="false">
         <page x="0" y="0" width="210" height="297" ID="1" role="cover_back"/>
         <page x="210" y="0" width="10" height="297" ID="2" role="cover_spine"/>
         <page x="220" y="0" width="210" height="297" ID="3" role="cover_front"/>
         <frame role="color" x="0" y="0" width="430" height="297" pageIDs="1 2 3" background="true" color="ff1f3a5f"/>
         <frame role="img" x="240" y="40" width="170" height="160" pageIDs="3"/>
       </pagegroup>)";

// A double page whose right half starts at x = 210. Both boxes name pages 4 and 5 although each
// lies on one of them, and the text frame names no page at all. So only their position tells where
// they belong: 225 - 210 = 15 for the right box, 240 - 210 = 30 for the text.
const char* const inletXml =
    R"(<pagegroup x="0" y="0" width="420" height="297" layout_type="inlet" transposed="false">
         <page x="0" y="0" width="210" height="297" ID="4" role="inlet_left"/>
         <page x="210" y="0" width="210" height="297" ID="5" role="inlet_right"/>
         <frame role="color" x="0" y="0" width="420" height="297" pageIDs="4 5" background="true" color="fff4efe6"/>
         <frame role="img" x="15" y="15" width="180" height="267" pageIDs="4 5"/>
         <frame role="img" x="225" y="15" width="180" height="267" pageIDs="4 5"/>
         <frame x="240" y="30"><text size="32">Grüße aus Köln – ß</text></frame>
       </pagegroup>)";

// The index counts direct children with this tag, starting at 0. If there are not that many, a
// null element comes back, which the callers can test with isNull().
QDomElement childNamed(const QDomElement& parent, const QString& tag, int index = 0)
{
    QDomNodeList list = parent.elementsByTagName(tag);
    int found = 0;
    for (int i = 0; i < list.size(); ++i) {
        // elementsByTagName() finds descendants at any depth, so those deeper down are skipped and
        // not counted.
        if (list.at(i).parentNode() != parent)
            continue;
        if (found++ == index)
            return list.at(i).toElement();
    }
    return QDomElement();
}

QList<QDomElement> directChildren(const QDomElement& parent)
{
    QList<QDomElement> children;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e;
    return children;
}

// Gives each element as a short text for comparing lists: "page_template:cover_back" with a role,
// plain "pagegroup" without one.
QStringList tags(const QList<QDomElement>& elements)
{
    QStringList names;
    for (const QDomElement& e : elements)
        names << e.tagName() + (e.hasAttribute("role") ? ":" + e.attribute("role") : QString());
    return names;
}

} // namespace

// Each test builds page groups in a new product and looks at the template made from them.
// Questions to the user are answered by scripts queued in myDialogs->dialogs, and myDialogs->asked
// records the dialogs that came up, so a test can also prove that none did.
class tst_KpPageGroupTemplate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void coverGivesAllPagesWithoutAsking();
    void inletAsks_data();
    void inletAsks();
    void singlePageGroupGivesPageTemplate();
    void picturesOfTheCustomerStayOut();
    void umlautTextWhole();
    void folderNumbering();
    void nothingLeftWithoutATemplate();
    void noScene();

private:
    KpGIPageGroup* add(const char* xml);
    QImage picture(int w, int h) const;

    std::unique_ptr<KpEditorHost> myEnv;
    KpComplexProduct* myProduct = nullptr;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
};

void tst_KpPageGroupTemplate::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"optimalDPI", "300"}};
    myProduct = new KpComplexProduct(QDir(myEnv->tree.newContainer("book")), "5001");
    // Installed for every test, even those that expect no question: an unexpected dialog is then
    // recorded in asked.
    myDialogs = KpScriptedDialogs::install();
    answerBoxes(QMessageBox::Ok);
}

void tst_KpPageGroupTemplate::cleanup()
{
    stopAnsweringBoxes();
    myDialogs.reset();
    KpScriptedDialogs::uninstall();
    // The product is deleted while the tree with its container folder still exists. The pointer is
    // cleared so that nothing uses it before the next init().
    delete myProduct;
    myProduct = nullptr;
    myEnv.reset();
}

KpGIPageGroup* tst_KpPageGroupTemplate::add(const char* xml)
{
    return KpEditorTestSupport::appendPageGroup(*myProduct, QString::fromUtf8(xml));
}

QImage tst_KpPageGroupTemplate::picture(int w, int h) const
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

void tst_KpPageGroupTemplate::coverGivesAllPagesWithoutAsking()
{
    KpGIPageGroup* cover = add(coverXml);
    QVERIFY(cover);
    // Deliberately not null, and never followed. Only then does the null checked below prove that
    // pageForTemplate() sets the pointer itself.
    KpPage* page = reinterpret_cast<KpPage*>(1);
    // The answer true together with a null page means "all pages"; false would mean that the user
    // cancelled.
    QVERIFY(cover->pageForTemplate(page));
    QCOMPARE(page, nullptr);
    QVERIFY(myDialogs->asked.isEmpty());

    // A null page asks for all pages: one page_template for each, in page order, below a common
    // pagegroup_template.
    const QDomDocument document = cover->templateDocument(nullptr);
    const QDomElement root = document.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("pagegroup_template"));
    const QList<QDomElement> templates = directChildren(root);
    QCOMPARE(tags(templates), QStringList({"page_template:cover_back", "page_template:cover_spine",
                                           "page_template:cover_front"}));
    // Each part keeps the frame of the whole group, so the width stays 430 even for the spine of
    // 10. The page elements and page numbers are dropped, since they only have meaning in the
    // product the template came from.
    for (const QDomElement& t : templates) {
        const QList<QDomElement> groups = directChildren(t);
        QCOMPARE(groups.size(), 1);
        const QDomElement group = groups.first();
        QCOMPARE(group.tagName(), QStringLiteral("pagegroup"));
        QCOMPARE(group.attribute("layout_type"), QStringLiteral("cover"));
        QCOMPARE(group.attribute("width"), QStringLiteral("430"));
        QVERIFY(group.elementsByTagName("page").isEmpty());
        QVERIFY(!group.hasAttribute("pageIDs"));
    }
    // The background spans all three pages: it goes with the first page only.
    auto frames = [&](int i) { return directChildren(directChildren(templates.at(i)).first()); };
    QCOMPARE(frames(0).size(), 1);
    QCOMPARE(frames(0).first().attribute("background"), QStringLiteral("true"));
    QVERIFY(!frames(0).first().hasAttribute("pageIDs"));
    // The spine has no item of its own. It still gets its part, only without content.
    QCOMPARE(frames(1).size(), 0);
    // The front's box, placed relative to the front page.
    QCOMPARE(frames(2).size(), 1);
    // 240 - 220 = 20, as the front page starts at x = 220. The y of 40 stays, because the page
    // starts at 0 there.
    QCOMPARE(frames(2).first().attribute("x"), QStringLiteral("20"));
    QCOMPARE(frames(2).first().attribute("y"), QStringLiteral("40"));
    const QByteArray file = cover->templateFileContent(nullptr);
    // Fixes the exact beginning of the file: declaration, line break, then one blank of
    // indentation per level.
    QVERIFY(file.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pagegroup_template>\n"
                            " <page_template role=\"cover_back\">\n  <pagegroup "));
    QCOMPARE(file.count("<?xml"), 1);
}

void tst_KpPageGroupTemplate::inletAsks_data()
{
    // Two answers are marks and no captions: "@right" is replaced by the description of the right
    // page, and "@none" fits no button, so the choice stays as the dialog preset it.
    QTest::addColumn<QString>("answer"); // the radio button checked, empty: Cancel
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("double page") << "Double page" << "pagegroup_template"
                                 << QStringList({"page_template:inlet_left",
                                                 "page_template:inlet_right"});
    QTest::newRow("right page") << "@right" << "page_template" << QStringList({"pagegroup"});
    QTest::newRow("first page is checked") << "@none" << "page_template"
                                           << QStringList({"pagegroup"});
    QTest::newRow("cancel") << "" << "" << QStringList();
}

void tst_KpPageGroupTemplate::inletAsks()
{
    QFETCH(QString, answer);
    QFETCH(QString, root);
    QFETCH(QStringList, children);
    KpGIPageGroup* inlet = add(inletXml);
    QVERIFY(inlet);
    const QList<KpPage*> pages = inlet->pages();
    QStringList captions;
    myDialogs->dialogs << [&](QDialog* dialog) {
        // The captions are noted before anything is clicked; the "*" marks the button that the
        // dialog itself has checked.
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            captions << radio->text() + (radio->isChecked() ? "*" : "");
        if (answer.isEmpty())
            return int(QDialog::Rejected);
        // The description is taken from the page at run time, so the test does not depend on its
        // wording.
        const QString text = answer == "@right" ? pages.at(1)->roleDescription() : answer;
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
            if (radio->text() == text)
                radio->setChecked(true);
        }
        return int(QDialog::Accepted);
    };
    KpPage* page = nullptr;
    const bool chosen = inlet->pageForTemplate(page);
    QCOMPARE(myDialogs->asked.size(), 1);
    // One button per page in page order, then the one for both. The first page is preset, which is
    // why "@none" leads to a page_template.
    QCOMPARE(captions, QStringList({pages.at(0)->roleDescription() + "*",
                                    pages.at(1)->roleDescription(), "Double page"}));
    QCOMPARE(chosen, !answer.isEmpty());
    if (!chosen) {
        // Cancelled in createTemplate: nothing is written.
        const QDir folder(myEnv->tree.resources("pagetemplates/own"));
        // The first script was used up above, and createTemplate() asks again, so a second answer
        // has to be queued.
        myDialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
        QCOMPARE(inlet->createTemplate(folder, nullptr), nullptr);
        // Even the parent folder does not exist: after a cancelled question not so much as an
        // empty folder may be left.
        QVERIFY(!folder.exists());
        return;
    }
    // For "Double page" the pointer is null and the root becomes pagegroup_template with two
    // parts. For a chosen page the root is that page's page_template, with the pagegroup directly
    // below it.
    const QDomElement element = inlet->templateDocument(page).documentElement();
    QCOMPARE(element.tagName(), root);
    QCOMPARE(tags(directChildren(element)), children);
    if (answer == "@right") {
        // The right page: its box and the text, placed relative to the page; no background.
        const QList<QDomElement> frames = directChildren(directChildren(element).first());
        // The box at 225 and the text at 240 become 15 and 30 once the page's start of 210 is
        // taken off. The background is missing because an item on several pages goes with the
        // first of them.
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames.at(0).attribute("x"), QStringLiteral("15"));
        QCOMPARE(frames.at(1).attribute("x"), QStringLiteral("30"));
    }
}

void tst_KpPageGroupTemplate::singlePageGroupGivesPageTemplate()
{
    auto* group = new KpGIPageGroup(*myProduct, QRectF(0, 0, 150, 100),
                                    {KpPage(QRectF(0, 0, 150, 100), KpPage::fun_single)},
                                    KpGIPageGroup::inlet);
    myProduct->addPageGroup(group, 0);
    KpPage* page = nullptr;
    QVERIFY(group->pageForTemplate(page));
    // With a single page there is nothing to ask, but unlike for the cover the page itself is
    // returned and not null. That is why the root below is a page_template.
    QCOMPARE(page, group->pages().first());
    QVERIFY(myDialogs->asked.isEmpty());
    const QDomElement root = group->templateDocument(page).documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("page_template"));
    QCOMPARE(tags(directChildren(root)), QStringList({"pagegroup"}));
}

void tst_KpPageGroupTemplate::picturesOfTheCustomerStayOut()
{
    KpGIPageGroup* inlet = add(inletXml);
    QVERIFY(inlet);
    // A shipped background picture of the resource store, and a customer picture in the
    // right box (kept in its own ".rsc" folder of the product).
    std::unique_ptr<KpResourceImg> made(
        KpResourceImg::createNewImg(picture(40, 30), QDir(myEnv->tree.resources())));
    QVERIFY(made);
    const QString shipped = myEnv->tree.resources("backgrounds/demo/sky");
    QVERIFY(QDir().mkpath(QFileInfo(shipped).absolutePath()));
    // The new picture folder is moved to a fixed name, so that the reference in the XML below can
    // be written down in advance.
    QVERIFY(QDir().rename(made->absolutePath(), shipped));
    const QString reference = "mainworkingpath:Plugins/Kpfun/Resources/backgrounds/demo/sky";
    // The same double page, with the colour background replaced by a picture frame that refers to
    // the shipped picture. The replaced text has to match the line in inletXml exactly, or the
    // background would stay a colour.
    KpGIPageGroup* withBackground = add(QString::fromUtf8(inletXml)
                                            .replace(R"(<frame role="color" x="0" y="0" width="420" height="297" pageIDs="4 5" background="true" color="fff4efe6"/>)",
                                                     QString(R"(<frame role="img" x="0" y="0" width="420" height="297" pageIDs="4 5" background="true"><img src="%1" width="40" height="30"/></frame>)")
                                                         .arg(reference))
                                            .toUtf8()
                                            .constData());
    QVERIFY(withBackground);
    Q_UNUSED(inlet);
    KpGIImg* right = nullptr;
    for (QGraphicsItem* child : withBackground->childItems()) {
        auto* box = dynamic_cast<KpGIImg*>(child);
        // The boxes start at x = 15 and x = 225, so the limit of 200 picks the right one. The
        // background is an image item too and is excluded by its own flag.
        if (box && !box->isBackground() && child->pos().x() > 200)
            right = box;
    }
    QVERIFY(right);
    KpGIImgContent* customer = KpGIImgContent::createNewImg(picture(60, 80), myProduct->containerDir());
    QVERIFY(customer);
    // The call hands back a content object that the caller has to delete. If there was none, this
    // deletes a null pointer, which does nothing.
    delete right->changeImgContent(customer);
    QVERIFY(right->imgContent());

    const QDomElement root = withBackground->templateDocument(nullptr).documentElement();
    const QDomElement left = directChildren(directChildren(root).at(0)).first();
    const QDomElement rightPage = directChildren(root).at(1).firstChildElement("pagegroup");
    // The background with its picture, in the first page's part only.
    const QList<QDomElement> leftFrames = directChildren(left);
    QCOMPARE(leftFrames.first().attribute("background"), QStringLiteral("true"));
    // The reference to the shared resource is taken over unchanged, so the template finds the
    // picture without a copy of its own.
    QCOMPARE(childNamed(leftFrames.first(), "img").attribute("src"), reference);
    // The box of the customer picture is there, empty.
    const QList<QDomElement> rightFrames = directChildren(rightPage);
    // The box itself and the text. The box stays as an empty place to be filled later, and only
    // the customer's picture is left out.
    QCOMPARE(rightFrames.size(), 2);
    QCOMPARE(rightFrames.at(0).attribute("role"), QStringLiteral("img"));
    QVERIFY(childNamed(rightFrames.at(0), "img").isNull());
    // Searches the whole document, so a path into the customer's ".rsc" folder would be noticed in
    // any attribute of any page.
    QVERIFY(!QString(withBackground->templateDocument(nullptr).toByteArray()).contains(".rsc"));
}

void tst_KpPageGroupTemplate::umlautTextWhole()
{
    KpGIPageGroup* inlet = add(inletXml);
    QVERIFY(inlet);
    const QByteArray bytes = inlet->templateFileContent(nullptr);
    // The characters have to be in the file as UTF-8 bytes and not as numeric references. Parsing
    // the bytes again then shows that a reader gets the same text back.
    QVERIFY(bytes.contains(QString::fromUtf8("Grüße aus Köln – ß").toUtf8()));
    QDomDocument again;
    QVERIFY(again.setContent(bytes));
    QCOMPARE(again.documentElement().elementsByTagName("text").at(0).toElement().text(),
             QString::fromUtf8("Grüße aus Köln – ß"));
}

void tst_KpPageGroupTemplate::folderNumbering()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    QCOMPARE(KpGIPageGroup::nextTemplateFolderName(folder), QStringLiteral("1"));
    for (const char* name : {"1", "2", "4"})
        QVERIFY(folder.mkdir(name));
    // The lowest free number is taken, so the gap at 3 is filled before 5 is used.
    QCOMPARE(KpGIPageGroup::nextTemplateFolderName(folder), QStringLiteral("3"));
    QVERIFY(writeFile(folder.filePath("3"), "a file takes the number too"));
    // Now 1, 2 and 4 are folders and 3 is a file. Any entry takes up its number, so the next one
    // is 5.
    QCOMPARE(KpGIPageGroup::nextTemplateFolderName(folder), QStringLiteral("5"));
}

void tst_KpPageGroupTemplate::nothingLeftWithoutATemplate()
{
    KpGIPageGroup* cover = add(coverXml);
    QTemporaryDir dir;
    QDir folder(dir.filePath("own"));
    // With 1, 2 and 4 in place the template has to go to "3", so a leftover is easy to tell from
    // the folders that were there before.
    QVERIFY(QDir().mkpath(folder.filePath("1")));
    QVERIFY(QDir().mkpath(folder.filePath("2")));
    QVERIFY(QDir().mkpath(folder.filePath("4")));
    QTemporaryDir chosen;
    // The user's folder already holds a file of the name that the template would get there. Its
    // content must survive in both outcomes below.
    QVERIFY(writeFile(chosen.filePath("template.xml"), "mine"));
    const QDir copyTo(chosen.path());

    // Whether a template results depends on the resource store, so both outcomes are accepted and
    // each is checked by its own rules.
    KpResourcePageTemplate* made = cover->createTemplate(folder, &copyTo);
    if (made) {
        // The resource store read the template: it stays in "3" and is copied, without
        // replacing a file of that name.
        QVERIFY(folder.exists("3/template.xml"));
        QDomDocument written;
        QVERIFY(written.setContent(readFile(folder.filePath("3/template.xml"))));
        QCOMPARE(written.documentElement().tagName(), QStringLiteral("pagegroup_template"));
        QCOMPARE(readFile(chosen.filePath("template.xml")), QByteArray("mine"));
#ifdef KP_HAVE_PAGE_TEMPLATES
        // Only compiled when the header was found at the top. Without it the type is merely
        // declared, and deleting through a pointer to an incomplete type would not run its
        // destructor properly.
        delete made;
#endif
    } else {
        // No template results: the file and the numbered folder are gone again.
        QVERIFY(!folder.exists("3"));
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"1", "2", "4"}));
        QCOMPARE(readFile(chosen.filePath("template.xml")), QByteArray("mine"));
    }
    QVERIFY(myDialogs->asked.isEmpty());
}

void tst_KpPageGroupTemplate::noScene()
{
    // A page group without pages gives no template.
    auto* group = new KpGIPageGroup(*myProduct, QRectF(0, 0, 100, 100), {}, KpGIPageGroup::none);
    myProduct->addPageGroup(group, 0);
    QTemporaryDir dir;
    // The log text speaks of a scene, but what the group made here lacks is pages. The call has to
    // log exactly this line and return null.
    QTest::ignoreMessage(QtDebugMsg, "KpGIPageGroup::createTemplate <-- false WARNING: no scene.");
    QCOMPARE(group->createTemplate(QDir(dir.path()), nullptr), nullptr);
    // No numbered folder was created either, so the refusal comes before anything is written or
    // leaves nothing behind.
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(tst_KpPageGroupTemplate)
#include "tst_KpPageGroupTemplate.moc"
