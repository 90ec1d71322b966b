// The resource browser panel: categories of three roots, the own-resources category,
// product-line folders with redirections, selecting, editing and removing own resources.

#include "BrowsingFixture.h"
#include "KpBrowserResource.h"
#include "KpFunLayoutWidget.h"
#include "KpResource.h"
#include "KpTemplateModel.h"

#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <memory>

using namespace fun_040904;
using namespace BrowsingFixture;

namespace {

// The panel with the widgets the factory gives it: a category box driving the list.
struct Panel
{
    // The box and the list are children of the browser, so the one unique_ptr frees all three. The
    // panel starts with an empty box; tests create their folders and then call fill().
    explicit Panel(int type) : browser(new KpBrowserResource(type))
    {
        browser->myCategoryBox = new QComboBox(browser.get());
        // This connection is what drives the list: any change of the box's current text, by fill()
        // or setCurrentText(), runs changeSelectedCategory() at once, so tests can check rows()
        // straight afterwards.
        QObject::connect(browser->myCategoryBox, &QComboBox::currentTextChanged, browser.get(),
                         &KpBrowserResource::changeSelectedCategory);
        auto* list = new KpListView(browser.get());
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setModel(browser->model());
        // QAbstractItemView::setModel() installs a new selection model, so the view gets its model
        // before it is handed over. In the opposite order, anything attached to the earlier
        // selection model would be left behind.
        browser->setListView(list);
    }
    // The first item added to an empty combo box becomes current and emits currentTextChanged, so
    // filling also loads the rows of the first category. With no categories nothing is added and
    // no category gets selected. Call it again after changing folders on disk, because the box
    // holds a copy of the names.
    void fill()
    {
        browser->myCategoryBox->clear();
        browser->myCategoryBox->addItems(browser->categories());
    }
    // Returns the display text in model order, so the comparisons in the tests check the sorting
    // as well as the content.
    QStringList rows() const
    {
        QStringList names;
        KpTemplateModel* model = browser->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->data(model->index(row, 0)).toString();
        return names;
    }
    // The Select flag adds to the present selection and does not clear it, so rows chosen by an
    // earlier call stay selected until the model or the selection is reset.
    void selectRows(const QList<int>& rows)
    {
        for (int row : rows)
            browser->listView()->selectionModel()->select(browser->model()->index(row, 0),
                                                          QItemSelectionModel::Select);
    }
    std::unique_ptr<KpBrowserResource> browser;
};

} // namespace

// Each test builds a folder tree below a fresh host, opens a Panel on one resource type and
// compares what the browser reports with the folders on disk.
class tst_KpBrowserResource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around every test function and also around every data row,
    // so each row of productLineRedirections() starts with its own tree.
    void init();
    void cleanup();
    void panelFlags();
    void categoriesOfThreeRoots();
    void singleAndNoCategory();
    void ownResourcesFolder();
    void productLineRedirections_data();
    void productLineRedirections();
    void selectFindsCategoryAndRow();
    void removableSelection();
    void removingOwnResources();
    void editingShippedResourceIsRefused();

private:
    // Only composes the path and creates nothing: root("Kpfun", "frames") gives <tree
    // root>/Plugins/Kpfun/Resources/frames. Callers wrap it in mkdir() when the folder has to
    // exist, and leave that out when its absence is the point.
    QString root(const char* plugin, const QString& kind) const
    {
        return myEnv->tree.root() + "/Plugins/" + plugin + "/Resources/" + kind;
    }
    std::unique_ptr<KpEditorHost> myEnv;
    std::shared_ptr<KpScriptedDialogs> myDialogs;
};

void tst_KpBrowserResource::initTestCase()
{
    // Runs once, before any panel exists, because a default-constructed QSettings takes its
    // location from the organization and application names set here.
    isolateSettings();
}

void tst_KpBrowserResource::init()
{
    // Stored settings outlive a panel, so they are emptied before each test; an answer remembered
    // in one test must not change the next.
    QSettings().clear();
    myEnv = std::make_unique<KpEditorHost>(false);
    myDialogs = KpScriptedDialogs::install();
    // The recorded box texts are shared by all tests. Clearing them lets a test compare the whole
    // list or its size with the messages it caused itself.
    KpEditorTestSupport::boxTexts().clear();
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
}

void tst_KpBrowserResource::cleanup()
{
    // Undoes init() in reverse: the answering and the scripted dialogs go first, the host with its
    // folder tree last.
    KpEditorTestSupport::stopAnsweringBoxes();
    KpScriptedDialogs::uninstall();
    myDialogs.reset();
    myEnv.reset();
}

void tst_KpBrowserResource::panelFlags()
{
    // Of the two kinds tried below, only frames gets a folder here. That is why
    // tryNewWillSucceed() and tryNew() are expected to accept frames and to turn down masks with a
    // null result.
    mkdir(root("Kpfun", "frames"));
    QVERIFY(KpBrowserResource::tryNewWillSucceed(KpTemplateModel::frames));
    QVERIFY(!KpBrowserResource::tryNewWillSucceed(KpTemplateModel::masks));
    QVERIFY(!KpBrowserResource::tryNew(KpTemplateModel::masks, nullptr, "Mask", nullptr));
    std::unique_ptr<KpBrowserResource> frames(
        KpBrowserResource::tryNew(KpTemplateModel::frames, nullptr, "Frame", nullptr));
    QVERIFY(frames);
    QCOMPARE(frames->myTitle, QStringLiteral("Frame"));
    QCOMPARE(frames->browserDir().absolutePath(), QDir(root("Kpfun", "frames")).absolutePath());

    // Each entry gives a type, then whether it offers the create button, the remove button, and
    // whether it follows the product line. Type 1, for example, can remove but not create, and 9
    // is the one entry here that follows the product line.
    struct Expect { int type; bool create; bool remove; bool follows; };
    for (const Expect& e : {Expect{1, false, true, false}, Expect{2, false, false, false},
                            Expect{4, true, true, false}, Expect{5, true, true, false},
                            Expect{7, true, true, false}, Expect{9, false, false, true}}) {
        KpBrowserResource panel(e.type);
        QCOMPARE(panel.hasCreateNewResourceButton(), e.create);
        QCOMPARE(panel.hasRemoveResourceButton(), e.remove);
        QCOMPARE(panel.myFollowsProductLine, e.follows);
        QCOMPARE(panel.layoutType(), QStringLiteral("none"));
        QCOMPARE(panel.productLine(), QStringLiteral("default"));
        QVERIFY(!panel.hasDownloadButton());
    }
}

void tst_KpBrowserResource::categoriesOfThreeRoots()
{
    const QString plugin = mkdir(root("Kpfun", "backgrounds"));
    const QString shared = mkdir(root("shared", "backgrounds"));
    const QString download = mkdir(root("download", "backgrounds"));
    const QString nature = category(plugin, "nature", "Nature");
    // Has a display name like the others, yet is missing from the expected names: the leading
    // underscore of the folder keeps it out.
    category(plugin, "_hidden", "Hidden");
    const QString city = category(shared, "city", "City");
    const QString nature2 = category(shared, "wald", "Nature"); // same name, other root
    const QString animals = category(download, "animals");     // no info: the folder name
    resource(nature, "tree");
    resource(nature2, "oak");
    resource(city, "street");
    resource(animals, "cat");

    Panel panel(KpTemplateModel::backgrounds);
    const QStringList names = panel.browser->categories();
    // "All" comes first and the rest is sorted by display name with case respected, so "animals"
    // lands after "Nature". The two folders named "Nature" give one entry.
    QCOMPARE(names, (QStringList{"All", "City", "Nature", "animals"}));
    const QMap<QString, QString> dirs = panel.browser->categoryDirs();
    // A category with several folders keeps them in one string separated by tabs, in root order:
    // the Kpfun folder before the shared one.
    QCOMPARE(dirs.value("Nature"), QFileInfo(nature).absoluteFilePath() + '\t' +
                                       QFileInfo(nature2).absoluteFilePath());
    // "All" follows the roots and, within a root, the folder names, not the display names: nature,
    // then city and wald from shared, then animals. The rows checked below come in the same order.
    QCOMPARE(dirs.value("All").split('\t'),
             (QStringList{QFileInfo(nature).absoluteFilePath(), QFileInfo(city).absoluteFilePath(),
                          QFileInfo(nature2).absoluteFilePath(),
                          QFileInfo(animals).absoluteFilePath()}));

    // Both folders of one display name are reachable through its one entry.
    panel.fill();
    QCOMPARE(panel.browser->myCategoryBox->currentText(), QStringLiteral("All"));
    QCOMPARE(panel.rows(), (QStringList{"tree", "street", "oak", "cat"}));
    panel.browser->myCategoryBox->setCurrentText("Nature");
    QCOMPARE(panel.rows(), (QStringList{"tree", "oak"}));
    // A name without folders empties the list instead of leaving the former rows in place.
    panel.browser->changeSelectedCategory("Nowhere");
    QVERIFY(panel.rows().isEmpty());
}

void tst_KpBrowserResource::singleAndNoCategory()
{
    const QString plugin = mkdir(root("Kpfun", "colors"));
    Panel panel(KpTemplateModel::colors);
    QVERIFY(panel.browser->categories().isEmpty());
    panel.fill();
    QVERIFY(panel.rows().isEmpty());
    // The folder is added while the panel is already open. The next categories() call must find
    // it, so the names are read from disk on each call and not kept from construction.
    resource(category(plugin, "basic", "Basic"), "red", "Red", false);
    QCOMPARE(panel.browser->categories(), QStringList("Basic")); // no "All" for one
    QVERIFY(!panel.browser->categoryDirs().contains("All"));
}

void tst_KpBrowserResource::ownResourcesFolder()
{
    const QString plugin = mkdir(root("Kpfun", "frames"));
    category(plugin, "thin", "Thin");
    Panel panel(KpTemplateModel::frames);
    // One category exists at this point, so the box holds just "Thin" and no "All". The index and
    // count checked further down depend on that.
    panel.fill();
    // Without "own" the kind folder answers, so nothing counts as own.
    QCOMPARE(panel.browser->ownResourcesDir(false).absolutePath(), QDir(plugin).absolutePath());
    QVERIFY(!QFileInfo::exists(plugin + "/own"));

    // With true the folder is created along with an info file carrying its display name, and the
    // entry is appended to the open box: "Thin" at 0, "My templates" at 1.
    const QDir own = panel.browser->ownResourcesDir(true);
    QCOMPARE(own.absolutePath(), QDir(plugin + "/own").absolutePath());
    QDomDocument info;
    QVERIFY(info.setContent(KpEditorTestSupport::readFile(plugin + "/own/info_en.xml")));
    QCOMPARE(info.documentElement().tagName(), QStringLiteral("info"));
    QCOMPARE(info.documentElement().firstChildElement("name").text(),
             QStringLiteral("My templates"));
    QCOMPARE(panel.browser->myCategoryBox->findText("My templates"), 1);
    QVERIFY(panel.browser->categoryDirs().contains("My templates"));
    // A second call finds the file and adds nothing.
    panel.browser->ownResourcesDir(true);
    // Two entries also show that "All" is not inserted into an open box when the second category
    // appears; that takes another fill().
    QCOMPARE(panel.browser->myCategoryBox->count(), 2);
}

void tst_KpBrowserResource::productLineRedirections_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // layout folder, empty: none
    QTest::newRow("direct") << "c" << "c";
    // Traced: there is no folder a, a.xml names b, there is no folder b, b.xml names c, and c
    // exists, so the search ends there.
    QTest::newRow("a to b to c") << "a" << "c";
    // x.xml names y and y.xml names x, with no folder for either. The search has to stop by itself
    // and report no layout folder.
    QTest::newRow("cycle") << "x" << "";
    QTest::newRow("climbing") << ".." << "";
    QTest::newRow("redirected out") << "evil" << "";
}

void tst_KpBrowserResource::productLineRedirections()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const QString base = mkdir(root("Kpfun", "dicetemplates") + "/inlet");
    mkdir(base + "/c/cat");
    // The target of the "evil" redirection really exists and even holds a category, so that row
    // can only pass if the path is refused for leaving the layout folder, not because it is
    // missing.
    mkdir(root("Kpfun", "dicetemplates") + "/outside/cat");
    auto redirect = [&](const QString& from, const QString& to) {
        KpEditorTestSupport::writeFile(
            base + "/" + from + ".xml",
            QStringLiteral("<layout><productline>%1</productline></layout>").arg(to).toUtf8());
    };
    redirect("a", "b");
    redirect("b", "c");
    redirect("x", "y");
    redirect("y", "x");
    redirect("evil", "../outside");

    Panel panel(KpTemplateModel::dicetemplates);
    panel.browser->changeLayoutType(QStringLiteral("inlet"));
    panel.browser->setProductLine(line);
    // Layout type and product line are both set before this call, since the folder is looked up
    // from the two together: <kind>/<layout type>/<product line>.
    panel.browser->updateDir();
    // Without a usable layout folder the browser falls back to the folder of the resource kind.
    if (expected.isEmpty()) {
        QCOMPARE(panel.browser->browserDir().absolutePath(),
                 QDir(root("Kpfun", "dicetemplates")).absolutePath());
    } else {
        QCOMPARE(panel.browser->browserDir().absolutePath(), QDir(base + "/" + expected).absolutePath());
        // Panel::fill() is not called in this test, so the entry was put there by the browser
        // itself when its folder changed. The category has no info file and shows its folder name.
        QCOMPARE(panel.browser->myCategoryBox->itemText(0), QStringLiteral("cat"));
    }
    // An empty product line is ignored.
    panel.browser->setProductLine(QString());
    QCOMPARE(panel.browser->productLine(), line);
}

void tst_KpBrowserResource::selectFindsCategoryAndRow()
{
    const QString plugin = mkdir(root("Kpfun", "backgrounds"));
    const QString sea = category(plugin, "sea", "Sea");
    const QString land = category(plugin, "land", "Land");
    resource(sea, "wave");
    const QString field = resource(land, "field");
    resource(land, "acre");
    Panel panel(KpTemplateModel::backgrounds);
    panel.fill();
    KpResource target(field);
    // The box stands on "All" after fill(), and selecting moves it to the category that owns the
    // resource. There "acre" sorts before "field", which puts the target in row 1 although it was
    // created first.
    QVERIFY(panel.browser->select(&target));
    QCOMPARE(panel.browser->myCategoryBox->currentText(), QStringLiteral("Land"));
    QCOMPARE(panel.browser->listView()->currentIndex().row(), 1);
    // A path outside every category folder: select() reports failure.
    KpResource stranger(myEnv->tree.root() + "/x/y");
    QVERIFY(!panel.browser->select(&stranger));
}

void tst_KpBrowserResource::removableSelection()
{
    const QString plugin = mkdir(root("Kpfun", "colors"));
    const QString shipped = resource(category(plugin, "basic", "Basic"), "red", "Red", false);
    Panel panel(KpTemplateModel::colors);
    const QString own = panel.browser->ownResourcesDir(true).absolutePath();
    resource(own, "00000001.rsc", "Mine", false);
    panel.fill();
    QSignalSpy removable(panel.browser.get(), &KpBrowserResource::removableResourceSelected);
    panel.browser->myCategoryBox->setCurrentText("My templates");
    QCOMPARE(panel.rows(), QStringList("Mine"));
    const QItemSelection mine(panel.browser->model()->index(0, 0),
                              panel.browser->model()->index(0, 0));
    // Switching the category may already have emitted the signal, so the spy is emptied to leave
    // only what the next call emits.
    removable.clear();
    // The slot is invoked by name through the meta-object. Sender and receiver share a thread, so
    // it runs before invokeMethod() returns and the spy can be read on the next line.
    QMetaObject::invokeMethod(panel.browser.get(), "emitRemovableResourceSelected",
                              Q_ARG(QItemSelection, mine), Q_ARG(QItemSelection, QItemSelection()));
    QCOMPARE(removable.takeLast().at(0).toBool(), true);
    panel.browser->myCategoryBox->setCurrentText("All");
    // In "All" the folder "basic" comes before "own", so row 0 is the shipped "Red" and not
    // "Mine".
    const QModelIndex red = panel.browser->model()->index(0, 0);
    QCOMPARE(panel.browser->model()->data(red).toString(), QStringLiteral("Red"));
    QMetaObject::invokeMethod(panel.browser.get(), "emitRemovableResourceSelected",
                              Q_ARG(QItemSelection, QItemSelection(red, red)),
                              Q_ARG(QItemSelection, QItemSelection()));
    QCOMPARE(removable.takeLast().at(0).toBool(), false);
    QMetaObject::invokeMethod(panel.browser.get(), "emitRemovableResourceSelected",
                              Q_ARG(QItemSelection, QItemSelection()),
                              Q_ARG(QItemSelection, QItemSelection()));
    QCOMPARE(removable.takeLast().at(0).toBool(), false);
    Q_UNUSED(shipped);
}

void tst_KpBrowserResource::removingOwnResources()
{
    const QString plugin = mkdir(root("Kpfun", "frames"));
    const QString shipped = resource(category(plugin, "basic", "Basic"), "thin", "Thin", false);
    Panel panel(KpTemplateModel::frames);
    const QString own = panel.browser->ownResourcesDir(true).absolutePath();
    const QString first = resource(own, "00000001.rsc", "A", false);
    const QString second = resource(own, "00000002.rsc", "B", false);
    mkdir(second + "/nested/deeper"); // removed with everything in it
    KpEditorTestSupport::writeFile(second + "/nested/deeper/file.txt", "x");
    panel.fill();
    panel.browser->myCategoryBox->setCurrentText("All");
    QCOMPARE(panel.rows(), (QStringList{"Thin", "A", "B"}));

    // Cancelled: nothing goes.
    myDialogs->dialogs << [](QDialog*) { return int(QDialog::Rejected); };
    // This selection is made once and serves both removal attempts: cancelling must leave the rows
    // selected, because the confirmed call below does not select them again.
    panel.selectRows({0, 1, 2});
    panel.browser->removeOwnSelectedResources();
    QVERIFY(QFileInfo::exists(first));

    // Confirmed, and not to be asked again: the two own ones go, the shipped one is refused.
    myDialogs->dialogs << [](QDialog* dialog) {
        // The tick is what the last part of this test builds on: it has to be remembered after the
        // dialog is gone.
        dialog->findChild<QCheckBox*>()->setChecked(true);
        return int(QDialog::Accepted);
    };
    QSignalSpy removable(panel.browser.get(), &KpBrowserResource::removableResourceSelected);
    // Must be registered before the call that logs it, with exactly the same text. Qt Test fails
    // the test if the message never arrives, so this also proves that the shipped resource was
    // considered and refused.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable("KpBrowserResource::removeOwnSelectedResources --- WARNING "
                                    "Denied removing  " + QFileInfo(shipped).absoluteFilePath()));
    panel.browser->removeOwnSelectedResources();
    QVERIFY(!QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(QFileInfo::exists(shipped));
    QCOMPARE(panel.rows(), QStringList("Thin"));
    QCOMPARE(removable.last().at(0).toBool(), false);
    // The refusal goes to the log only; the user gets no message box for it.
    QVERIFY(KpEditorTestSupport::boxTexts().isEmpty());

    // No question the next time.
    const QString third = resource(own, "00000003.rsc", "C", false);
    // The new folder appeared behind the panel's back, so the category is loaded again directly.
    // Row 0 is then "C", the only own resource left.
    panel.browser->changeSelectedCategory("My templates");
    panel.selectRows({0});
    const int asked = myDialogs->asked.size();
    panel.browser->removeOwnSelectedResources();
    // No dialog was added to the script for this call; the unchanged count shows that none was
    // opened, and the resource is removed all the same.
    QCOMPARE(myDialogs->asked.size(), asked);
    QVERIFY(!QFileInfo::exists(third));
}

void tst_KpBrowserResource::editingShippedResourceIsRefused()
{
    const QString plugin = mkdir(root("Kpfun", "filters"));
    resource(category(plugin, "basic", "Basic"), "sepia", "Sepia", false);
    Panel panel(KpTemplateModel::filters);
    panel.fill();
    // The index is passed explicitly, so no selection is needed. The refusal shows one message
    // box, which the automatic Ok from init() closes.
    panel.browser->editOwnSelectedResource(panel.browser->model()->index(0, 0));
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             QStringList("Not your template|Bundled templates cannot be edited."));
    // Nothing selected: nothing happens.
    panel.browser->editOwnSelectedResource();
    // Still the one message from the first call: without an index and without a selection the
    // method returns silently.
    QCOMPARE(KpEditorTestSupport::boxTexts().size(), 1);
}

// With Qt Widgets in use this creates a QApplication, which the combo boxes and list views need.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(tst_KpBrowserResource)
#include "tst_KpBrowserResource.moc"
