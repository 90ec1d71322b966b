// The editor widget's resource browsers: registering, the browsers of a tab, following the
// current tab, bringing a kind to the front, product IDs and the drop actions of the panels.

#include "BrowsingFixture.h"
#include "KpBrowserResource.h"
#include "KpBrowserTemplate.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpGSceneDragDropEvent.h"
#include "KpFilterImg.h"
#include "KpFrame.h"
#include "KpFunLayoutWidget.h"
#include "KpLayoutWidget.h"
#include "KpResourceColor.h"
#include "KpResourceFilterImg.h"
#include "KpResourceFrame.h"
#include "KpTemplateModel.h"

#include <QtCore/QMimeData>
#include <QtGui/QIcon>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace fun_040904;
using namespace BrowsingFixture;

namespace {

KpBrowserResource* drawerPanel(KpBrowserResource* panel, QWidget* parent)
{
    panel->setParent(parent);
    parent->layout()->addWidget(panel);
    panel->myDrawerRadioButton = new QRadioButton(panel);
    panel->myDrawerButton = new QToolButton(panel);
    panel->myChangeDropActionButton = new QPushButton(panel);
    return panel;
}

} // namespace

class tst_KpLayoutWidgetBrowsers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void browsersOfTabs();
    void followingTheTab();
    void bringingAKindToTheFront();
    void touchModeClicksNoDrawer();
    void touchModeBackgroundColourOpensTheColourBrowser();
    void productIDsOfTemplateBrowsers();
    void pageTemplatesOfThePageGroupShown();
    void dropActionsOfThePanels();
    void doubleClickApplies();
    void shippedDemoCategories();
    void removingOwnResourcesTheEditorSaved_data();
    void removingOwnResourcesTheEditorSaved();
    void pageTemplateForADesigner_data();
    void pageTemplateForADesigner();

private:
    void open();
    std::unique_ptr<KpEditorHost> myEnv;
    KpLayoutWidget* myWidget = nullptr;
    QTabWidget* myTabs = nullptr;
    QWidget* myGroupTab = nullptr;
    KpBrowserResource* myBackgroundA = nullptr;
    KpBrowserResource* myBackgroundB = nullptr;
    KpBrowserResource* myDice = nullptr;
    KpBrowserResource* myColors = nullptr;
    KpBrowserResource* myInner = nullptr;
};

void tst_KpLayoutWidgetBrowsers::initTestCase()
{
    isolateSettings();
}

void tst_KpLayoutWidgetBrowsers::init()
{
    QSettings().clear();
    myEnv = std::make_unique<KpEditorHost>();
    myEnv->host.properties["5001"] = {{"covertype", "1"},       {"pages", "24"},
                                      {"inletbordercm", "30"},  {"coverturnovercm", "150"},
                                      {"productLine", "premium"}};
    myEnv->host.standardFiles["5001"] = QStringList{
        KpEditorTestSupport::bundleSource() + "/Kpfun/Resources/products/5001.xml"};
    KpEditorTestSupport::answerBoxes(QMessageBox::Ok);
    myWidget = static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr));
    QVERIFY(myWidget);

    // Tab 0: the host's pictures; tab 1: two background panels and the dice panel in one
    // page; tab 2: a colour panel as the page itself, holding another panel.
    myTabs = new QTabWidget(myWidget);
    myTabs->addTab(new QWidget, "Picture");
    myGroupTab = new QWidget;
    new QVBoxLayout(myGroupTab);
    myBackgroundA = drawerPanel(new KpBrowserResource(KpTemplateModel::backgrounds), myGroupTab);
    myDice = drawerPanel(new KpBrowserTemplate(KpTemplateModel::dicetemplates), myGroupTab);
    myBackgroundB = drawerPanel(new KpBrowserResource(KpTemplateModel::backgrounds), myGroupTab);
    myTabs->addTab(myGroupTab, "Template");
    myColors = new KpBrowserResource(KpTemplateModel::colors);
    new QVBoxLayout(myColors);
    myInner = drawerPanel(new KpBrowserResource(KpTemplateModel::filters), myColors);
    myTabs->addTab(myColors, "Background");
    myWidget->setTabWidget(myTabs);
}

void tst_KpLayoutWidgetBrowsers::cleanup()
{
    KpEditorTestSupport::stopAnsweringBoxes();
    myWidget = nullptr;
    myEnv.reset();
}

void tst_KpLayoutWidgetBrowsers::open()
{
    myEnv->facade->edit("5001", QDir(myEnv->tree.newContainer("book.cpr")), nullptr);
    QVERIFY(myWidget->product());
}

void tst_KpLayoutWidgetBrowsers::browsersOfTabs()
{
    QVERIFY(myWidget->browsersOfTab(0).isEmpty());
    QCOMPARE(myWidget->browsersOfTab(1),
             (QList<KpBrowserResource*>{myBackgroundA, myDice, myBackgroundB}));
    // A page that is a browser is that browser alone.
    QCOMPARE(myWidget->browsersOfTab(2), QList<KpBrowserResource*>{myColors});
    QVERIFY(myWidget->browsersOfTab(7).isEmpty());

    // A later browser of a kind replaces the earlier one.
    myWidget->setResourceBrowser(myBackgroundA);
    myWidget->setResourceBrowser(myBackgroundB);
    myWidget->setResourceBrowser(nullptr);
    QCOMPARE(myWidget->browserOfType(KpTemplateModel::backgrounds), myBackgroundB);
    QCOMPARE(myBackgroundB->layoutWidget(), myWidget);
    QCOMPARE(myWidget->browserTypes(), QList<int>{2});

    // The tab widget's changes reach the editor widget, and a new tab widget replaces it.
    myTabs->setCurrentIndex(2);
    QCOMPARE(myWidget->currentTab(), 2);
    QCOMPARE(myWidget->browserTypesOfCurrentTab(), QList<int>{5});
    QTabWidget other;
    other.addTab(new QWidget, "x");
    other.addTab(new QWidget, "y");
    myWidget->setTabWidget(&other);
    myTabs->setCurrentIndex(1);
    QCOMPARE(myWidget->currentTab(), 2);
    other.setCurrentIndex(1);
    QCOMPARE(myWidget->currentTab(), 1);
    myWidget->setTabWidget(nullptr);
}

void tst_KpLayoutWidgetBrowsers::followingTheTab()
{
    // Without a product nothing is told.
    myTabs->setCurrentIndex(1);
    QCOMPARE(myDice->productLine(), QStringLiteral("default"));
    myTabs->setCurrentIndex(0);

    open();
    QCOMPARE(myWidget->currentTab(), 0);
    QCOMPARE(myDice->productLine(), QStringLiteral("default")); // the first tab tells nobody
    myTabs->setCurrentIndex(1);
    QCOMPARE(myDice->productLine(), QStringLiteral("premium"));
    const QString shown = myWidget->product()->pageGroupList().first()->layoutTypeName();
    QCOMPARE(myDice->layoutType(), shown);
    // Panels that do not follow the product line are left alone.
    QCOMPARE(myBackgroundA->productLine(), QStringLiteral("default"));
    QCOMPARE(myBackgroundA->layoutType(), QStringLiteral("none"));

    // Turning to another page group tells the following panels of the current tab.
    myWidget->setCurrentScene(2);
    QCOMPARE(myDice->layoutType(),
             myWidget->product()->pageGroupList().at(1)->layoutTypeName());
}

void tst_KpLayoutWidgetBrowsers::bringingAKindToTheFront()
{
    myWidget->setResourceBrowser(myBackgroundA);
    myWidget->setResourceBrowser(myBackgroundB);
    myWidget->setResourceBrowser(myInner);
    myWidget->setResourceBrowser(myColors);

    // Not registered: nothing, not even a warning.
    myWidget->setCurrentTab(KpTemplateModel::masks);
    QCOMPARE(myTabs->currentIndex(), 0);

    // The later panel of the first tab holding the kind, opened in its drawer.
    myWidget->setCurrentTab(KpTemplateModel::backgrounds);
    QCOMPARE(myTabs->currentIndex(), 1);
    QVERIFY(myBackgroundB->myDrawerButton->isDown()); // the animated click is running
    QVERIFY(!myBackgroundA->myDrawerButton->isDown());

    // A checked drawer is already open: no click.
    myTabs->setCurrentIndex(0);
    myColors->myDrawerRadioButton = new QRadioButton(myColors);
    myColors->myDrawerRadioButton->setChecked(true);
    myColors->myDrawerButton = new QToolButton(myColors);
    myWidget->setCurrentTab(KpTemplateModel::colors);
    QCOMPARE(myTabs->currentIndex(), 2);
    QVERIFY(!myColors->myDrawerButton->isDown());

    // Registered, but inside a page that is itself a browser: on no tab.
    QTest::ignoreMessage(QtWarningMsg, "KpLayoutWidget::setCurrentTab WARNING type 7 not found.");
    myWidget->setCurrentTab(KpTemplateModel::filters);
    QCOMPARE(myTabs->currentIndex(), 2);
}

void tst_KpLayoutWidgetBrowsers::touchModeClicksNoDrawer()
{
    myWidget->setResourceBrowser(myBackgroundB);
    myWidget->setTouchMode(true);
    myWidget->setCurrentTab(KpTemplateModel::backgrounds);
    QCOMPARE(myTabs->currentIndex(), 1);
    QVERIFY(!myBackgroundB->myDrawerButton->isDown());
}

// In touch mode the page group's "Background Color" brings the colour browser to the front
// instead of a colour dialog (and a page choice).
void tst_KpLayoutWidgetBrowsers::touchModeBackgroundColourOpensTheColourBrowser()
{
    myWidget->setResourceBrowser(myColors);
    open();
    myWidget->setTouchMode(true);
    KpGScene* scene = myWidget->getCurrentScene();
    QVERIFY(scene);
    scene->setInTouchMode(true);
    auto dialogs = KpScriptedDialogs::install();
    const int steps = myWidget->product()->undoStack()->count();
    myTabs->setCurrentIndex(0);
    QVERIFY(scene->pageGroup()->rightClickAction("backgroundcolor_icon"));
    QCOMPARE(myTabs->currentIndex(), 2);
    QVERIFY(dialogs->asked.isEmpty());
    QCOMPARE(myWidget->product()->undoStack()->count(), steps);
    KpScriptedDialogs::uninstall();
}

void tst_KpLayoutWidgetBrowsers::productIDsOfTemplateBrowsers()
{
    auto* pages = new KpBrowserTemplate(KpTemplateModel::pagetemplates);
    myWidget->setResourceBrowser(pages);
    myWidget->setResourceBrowser(myDice);
    QVERIFY(pages->productID().isEmpty());
    open();
    QCOMPARE(pages->productID(), QStringLiteral("5001"));
    QCOMPARE(qobject_cast<KpBrowserTemplate*>(myDice)->productID(), QStringLiteral("5001"));
    delete pages;
    // A panel that went away is forgotten.
    QVERIFY(!myWidget->browserOfType(KpTemplateModel::pagetemplates));
    myWidget->setProductIDsOfBrowsers();
}

void tst_KpLayoutWidgetBrowsers::dropActionsOfThePanels()
{
    // A stored default the product does not offer is replaced, and the replacement stored.
    QSettings().setValue("backgrounds", 8);
    QSettings().setValue("colors", 4);
    auto* clip = drawerPanel(new KpBrowserResource(KpTemplateModel::cliparts), myGroupTab);
    auto* backgrounds =
        drawerPanel(new KpBrowserResource(KpTemplateModel::backgrounds), myGroupTab);
    auto* colors = drawerPanel(new KpBrowserResource(KpTemplateModel::colors), myGroupTab);
    QCOMPARE(backgrounds->model()->defaultDropAction(), 8);
    myWidget->setResourceBrowser(backgrounds);
    myWidget->setResourceBrowser(colors);
    myWidget->setResourceBrowser(clip);
    QSignalSpy captions(backgrounds, &KpBrowserResource::dropActionChanged);
    open();
    KpComplexProduct* product = myWidget->product();
    const QList<int> offered = KpTemplateModel::possibleDropActions(2, product);
    QVERIFY(offered.size() > 2);
    QCOMPARE(backgrounds->model()->product(), product);
    QCOMPARE(backgrounds->model()->defaultDropAction(), offered.first());
    QCOMPARE(QSettings().value("backgrounds").toInt(), offered.first());
    QCOMPARE(backgrounds->model()->currentDropAction(), offered.first());
    QCOMPARE(captions.last().at(0).toString(), QStringLiteral("Always ask"));
    QVERIFY(backgrounds->myChangeDropActionButton->isEnabled());
    // An offered default stays.
    QCOMPARE(colors->model()->defaultDropAction(), 4);
    // A kind that offers one action: the change button is off.
    QCOMPARE(clip->model()->currentDropAction(), 12);
    QVERIFY(!clip->myChangeDropActionButton->isEnabled());

    // "Save as default" of a drop: the document says so, the panel stores it.
    emit product->dropActionChanged(KpTemplateModel::backgrounds, KpTemplateModel::AllSingePages);
    QCOMPARE(backgrounds->model()->defaultDropAction(), 3);
    QCOMPARE(backgrounds->model()->currentDropAction(), 3);
    QCOMPARE(QSettings().value("backgrounds").toInt(), 3);
    QCOMPARE(captions.last().at(0).toString(),
             QStringLiteral("As Backgrounds on all single inlet pages"));

    // A drop built by the program carries the panel's current action.
    backgrounds->setCurrentDropAction(KpTemplateModel::AllPageGroups);
    {
        KpGSceneDragDropEvent drop(QPointF(), "/x", QStringLiteral("backgrounds"));
        QCOMPARE(drop.mimeData()->data("kp-resource/dropaction"), QByteArray("AllPageGroups"));
    }
    // After a drop of the kind the panel is back at its default.
    emit product->actionDroped(KpTemplateModel::backgrounds);
    QCOMPARE(backgrounds->model()->currentDropAction(), 3);
    // Kinds without a panel change nothing.
    emit product->actionDroped(KpTemplateModel::masks);
    emit product->dropActionChanged(KpTemplateModel::masks, 10);
    QCOMPARE(QSettings().value("masks", 1).toInt(), 1);
}

void tst_KpLayoutWidgetBrowsers::doubleClickApplies()
{
    const QString backgrounds = mkdir(myEnv->tree.resources("backgrounds/demo"));
    resource(backgrounds, "sky");
    open();
    KpGScene* scene = myWidget->getCurrentScene();
    QUndoStack* stack = myWidget->product()->undoStack();
    const QList<QGraphicsItem*> before = scene->pageGroup()->childItems();

    KpBrowserResource panel(KpTemplateModel::backgrounds);
    myWidget->setResourceBrowser(&panel);
    panel.model()->changeDir(backgrounds);
    QVERIFY(!panel.listViewDoubleClicked(QModelIndex()));
    const int commands = stack->count();
    QVERIFY(panel.listViewDoubleClicked(panel.model()->index(0, 0)));
    QCOMPARE(stack->count(), commands + 1);
    QCOMPARE(stack->command(commands)->text(), QStringLiteral("ImageInNewFrame"));
    QVERIFY(scene->pageGroup()->hasBackground());

    // A clipart becomes a new image box holding it.
    KpBrowserResource cliparts(KpTemplateModel::cliparts);
    myWidget->setResourceBrowser(&cliparts);
    cliparts.model()->changeDir(myEnv->tree.resources("cliparts/demo"));
    QVERIFY(cliparts.model()->rowCount() > 0);
    const int items = scene->pageGroup()->childItems().size();
    QVERIFY(cliparts.listViewDoubleClicked(cliparts.model()->index(0, 0)));
    QCOMPARE(scene->pageGroup()->childItems().size(), items + 1);
    QCOMPARE(stack->command(stack->count() - 1)->text(), QStringLiteral("NewClipart"));

    // A mask goes onto the first image box that may take it; without one nothing is done
    // and the double click says so.
    KpBrowserResource masks(KpTemplateModel::masks);
    myWidget->setResourceBrowser(&masks);
    masks.model()->changeDir(myEnv->tree.resources("masks/demo"));
    QVERIFY(masks.model()->rowCount() > 0);
    scene->clearSelection();
    bool qualifies = false;
    for (QGraphicsItem* child : scene->pageGroup()->childItems()) {
        auto* box = child->type() == QGraphicsItem::UserType + 3 ? dynamic_cast<KpGIImg*>(child)
                                                                 : nullptr;
        qualifies = qualifies || (box && !box->isBackground() && !box->isClipArt() &&
                                  box->canEditFrame());
    }
    const int beforeMask = stack->count();
    QCOMPARE(masks.listViewDoubleClicked(masks.model()->index(0, 0)), qualifies);
    QCOMPARE(stack->count(), beforeMask + (qualifies ? 1 : 0));
    if (qualifies)
        QCOMPARE(stack->command(beforeMask)->text(), QStringLiteral("newFrame"));

    // Undoing the background leaves the page group as it was.
    while (stack->count() > commands && stack->canUndo() && stack->index() > commands)
        stack->undo();
    QCOMPARE(scene->pageGroup()->childItems().size(), before.size());
}

void tst_KpLayoutWidgetBrowsers::shippedDemoCategories()
{
    for (int type : {KpTemplateModel::backgrounds, KpTemplateModel::colors,
                     KpTemplateModel::frames, KpTemplateModel::filters}) {
        QVERIFY(KpBrowserResource::tryNewWillSucceed(type));
        KpBrowserResource panel(type);
        QVERIFY(panel.categories().contains("Demo"));
        panel.changeSelectedCategory("Demo");
        QVERIFY2(panel.model()->rowCount() >= 2, KpTemplateModel::name(type).constData());
        for (int row = 0; row < panel.model()->rowCount(); ++row)
            QVERIFY(!panel.model()->data(panel.model()->index(row, 0)).toString().isEmpty());
    }
    // The backgrounds make their thumbnails from their originals.
    KpBrowserResource backgrounds(KpTemplateModel::backgrounds);
    backgrounds.categories();
    backgrounds.changeSelectedCategory("Demo");
    const QModelIndex dunes = backgrounds.model()->index(0, 0);
    QVERIFY(!backgrounds.model()->data(dunes, Qt::DecorationRole).value<QIcon>().isNull());
}

// The page-template panel lists the templates of the product and of the layout type of the
// page group shown: the cover's on the cover, the inlet's after turning.
void tst_KpLayoutWidgetBrowsers::pageTemplatesOfThePageGroupShown()
{
    const QString kind = mkdir(myEnv->tree.resources("pagetemplates"));
    QMap<QString, QString> folders;
    for (const QString& type : {QStringLiteral("cover"), QStringLiteral("inlet")}) {
        folders[type] = mkdir(kind + "/5001-" + type);
        category(folders[type], "demo", "Demo " + type);
        myEnv->host.standardFiles["5001-" + type] = QStringList{folders[type]};
    }
    auto* pages = static_cast<KpBrowserTemplate*>(
        drawerPanel(new KpBrowserTemplate(KpTemplateModel::pagetemplates), myGroupTab));
    myWidget->setResourceBrowser(pages);
    open();
    myTabs->setCurrentIndex(1);
    const QList<KpGIPageGroup*> groups = myWidget->product()->pageGroupList();
    QCOMPARE(pages->layoutType(), groups.first()->layoutTypeName());
    QCOMPARE(pages->browserDir().absolutePath(), QDir(folders.value(pages->layoutType())).absolutePath());

    myWidget->setCurrentScene(2);
    QCOMPARE(pages->layoutType(), groups.at(1)->layoutTypeName());
    QVERIFY(pages->layoutType() != groups.first()->layoutTypeName());
    QCOMPARE(pages->browserDir().absolutePath(), QDir(folders.value(pages->layoutType())).absolutePath());
}

void tst_KpLayoutWidgetBrowsers::removingOwnResourcesTheEditorSaved_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("colour") << int(KpTemplateModel::colors);
    QTest::newRow("frame") << int(KpTemplateModel::frames);
    QTest::newRow("filter") << int(KpTemplateModel::filters);
    QTest::newRow("page template") << int(KpTemplateModel::pagetemplates);
}

// An own resource saved the way the editor saves it can be removed from its panel; a folder
// in "own" with a name the program never gives (or a link) stays, and the user is told.
void tst_KpLayoutWidgetBrowsers::removingOwnResourcesTheEditorSaved()
{
    QFETCH(int, kind);
    mkdir(myEnv->tree.resources(QString::fromLatin1(KpTemplateModel::name(kind))));
    open();
    auto dialogs = KpScriptedDialogs::install();
    KpBrowserResource panel(kind);
    panel.myCategoryBox = new QComboBox(&panel);
    QObject::connect(panel.myCategoryBox, &QComboBox::currentTextChanged, &panel,
                     &KpBrowserResource::changeSelectedCategory);
    auto* list = new KpListView(&panel);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setModel(panel.model());
    panel.setListView(list);
    myWidget->setResourceBrowser(&panel);

    const QDir own = panel.ownResourcesDir(true);
    // Saves one own resource the way the editor does; answers its folder.
    const auto save = [&]() -> QString {
        const QStringList before = own.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        KpResource* saved = nullptr;
        switch (kind) {
        case KpTemplateModel::colors:
            saved = KpResourceColor::trySaveNew(own, QColor(200, 30, 40));
            break;
        case KpTemplateModel::frames:
            saved = KpResourceFrame::trySaveNew(own, KpFrame(QColor(0, 0, 0), 2.0));
            break;
        case KpTemplateModel::filters:
            saved = KpResourceFilterImg::trySaveNew(own, KpFilterImg());
            break;
        default:
            myWidget->createTemplate();
            break;
        }
        delete saved;
        QStringList made = own.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : before)
            made.removeAll(name);
        return made.size() == 1 ? own.absoluteFilePath(made.first()) : QString();
    };
    const auto removeAll = [&] {
        panel.myCategoryBox->clear();
        panel.myCategoryBox->addItems(panel.categories());
        panel.myCategoryBox->setCurrentText("My templates");
        for (int row = 0; row < panel.model()->rowCount(); ++row)
            list->selectionModel()->select(panel.model()->index(row, 0),
                                           QItemSelectionModel::Select);
        dialogs->dialogs << [](QDialog*) { return int(QDialog::Accepted); };
        KpEditorTestSupport::boxTexts().clear();
        panel.removeOwnSelectedResources();
    };

    const QString path = save();
    QVERIFY(!path.isEmpty());
    removeAll();
    QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    QVERIFY(!KpEditorTestSupport::boxTexts().join(' ').contains("could not be deleted"));
    QCOMPARE(panel.model()->rowCount(), 0);

    // A name the program never gives, and a link to a folder elsewhere, are not removed: the
    // panel says so instead of pretending.
    const QString foreign = own.absoluteFilePath("Holiday");
    QVERIFY(QDir().rename(save(), foreign));
    const QString outside = mkdir(myEnv->tree.root() + "/elsewhere/keep");
    KpEditorTestSupport::writeFile(outside + "/keep.txt", "x");
    QVERIFY(QFile::link(outside, own.absoluteFilePath("00000007")));
    QVERIFY(!KpResource(own.absoluteFilePath("00000007")).removeOwnCategoryResource());
    removeAll();
    QVERIFY(QFileInfo::exists(foreign));
    QVERIFY(QFileInfo::exists(outside + "/keep.txt"));
    QCOMPARE(KpEditorTestSupport::boxTexts().filter("The resource could not be deleted.|").size(),
             1);
    KpScriptedDialogs::uninstall();
}

void tst_KpLayoutWidgetBrowsers::pageTemplateForADesigner_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("folder made") << false;
    QTest::newRow("a file where the folder should be") << true;
}

// A page template written into a folder the designer names; a folder that cannot be made is
// told to the customer.
void tst_KpLayoutWidgetBrowsers::pageTemplateForADesigner()
{
    QFETCH(bool, blocked);
    mkdir(myEnv->tree.resources("pagetemplates"));
    auto* pages = drawerPanel(new KpBrowserTemplate(KpTemplateModel::pagetemplates), myGroupTab);
    myWidget->setResourceBrowser(pages);
    open();
    const QString parent = myEnv->tree.root() + "/designer";
    if (blocked)
        QVERIFY(KpEditorTestSupport::writeFile(parent, "in the way"));
    else
        mkdir(parent);
    auto dialogs = KpScriptedDialogs::install();
    dialogs->saveFileNames << parent + "/spread";
    KpEditorTestSupport::boxTexts().clear();
    myWidget->createTemplateInSpecifiedDir();
    KpScriptedDialogs::uninstall();
    QCOMPARE(QFileInfo(parent + "/spread/template.xml").isFile(), !blocked);
    QCOMPARE(KpEditorTestSupport::boxTexts(),
             blocked ? QStringList("Template not saved.|The page template could not be written "
                                   "to " + parent + "/spread.")
                     : QStringList());
}

QTEST_MAIN(tst_KpLayoutWidgetBrowsers)
#include "tst_KpLayoutWidgetBrowsers.moc"
