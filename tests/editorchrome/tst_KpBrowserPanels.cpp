// The resource tabs and browser panels: tabs by the kind folders present, a browser alone or
// in a drawer area, the buttons of each kind and what enables them, the drop panel, the
// touch-mode list and the registration with the editor widget.

#include <QtTest/QtTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

#include <memory>

#include "KpBrowserResource.h"
#include "KpBrowserTemplate.h"
#include "KpChromeTestSupport.h"
#include "KpFlickCharm.h"
#include "KpFunLayoutWidget.h"
#include "KpLayoutWidget.h"
#include "KpTemplateModel.h"

using namespace fun_040904;

// Lays out kind folders on disk, lets the editor build its resource tabs from them and inspects
// the resulting widgets. A test first calls useKinds(), and setConfig() where it needs other
// settings, and then tabs(), because folders and configuration must be in place before the widgets
// are built. Selection changes are imitated by emitting the signals of the browser or the editor
// widget, with no real selection behind them. The plug-in factory is a shared instance, so the
// tabs are destroyed after each test and each data row.
class tst_KpBrowserPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabsByKindFolders_data();
    void tabsByKindFolders();
    void drawerArea();
    void singleBrowserPanel();
    void buttonsOfKinds_data();
    void buttonsOfKinds();
    void buttonsFollowTheBrowserAndEditor();
    void touchListOnce();

private:
    // Only these kind folders exist (each with one category "demo").
    void useKinds(const QList<int>& kinds);
    QTabWidget* tabs();

    std::unique_ptr<KpEditorHost> myEnv;
    std::unique_ptr<KpLayoutWidget> myWidget;
    // Handed to addTabs() as the picture page, yet still owned here.
    std::unique_ptr<QWidget> myPictures;
};

void tst_KpBrowserPanels::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The cast is unchecked and relies on the facade returning a KpLayoutWidget. The smart pointer
    // takes ownership, so the widget has to go before the host in cleanup().
    myWidget.reset(static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr)));
    myPictures = std::make_unique<QWidget>();
}

void tst_KpBrowserPanels::cleanup()
{
    // Goes first, because the tabs contain myPictures and their browsers are known to myWidget.
    // The factory outlives the test, so tabs left in it would reach the next one. The picture page
    // must survive this call, since myPictures deletes it afterwards.
    KpProductPluginFactory::instance()->destroyTabs();
    myPictures.reset();
    myWidget.reset();
    myEnv.reset();
}

void tst_KpBrowserPanels::useKinds(const QList<int>& kinds)
{
    // Walks through kinds 1 to 9 and removes each folder before recreating the wanted ones, so
    // resources already in the tree cannot add tabs or categories of their own.
    for (int kind = KpTemplateModel::pagetemplates; kind <= KpTemplateModel::dicetemplates;
         ++kind) {
        const QString folder = myEnv->tree.resources(QString::fromLatin1(KpTemplateModel::name(kind)));
        QDir(folder).removeRecursively();
        if (kinds.contains(kind))
            QVERIFY(QDir().mkpath(folder + "/demo"));
    }
}

QTabWidget* tst_KpBrowserPanels::tabs()
{
    // Gives null if the facade returns something other than a tab widget.
    return qobject_cast<QTabWidget*>(myEnv->facade->addTabs(myPictures.get()));
}

void tst_KpBrowserPanels::tabsByKindFolders_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QStringList>("tabTexts");
    QTest::newRow("nothing") << QList<int>{} << QStringList{"Picture"};
    QTest::newRow("backgrounds only") << QList<int>{KpTemplateModel::backgrounds}
                                      << QStringList{"Picture", "Background"};
    // The title depends on the company a kind keeps: page templates alone are titled "Page", while
    // with all kinds present the tab reads "Template".
    QTest::newRow("page templates only") << QList<int>{KpTemplateModel::pagetemplates}
                                         << QStringList{"Picture", "Page"};
    QTest::newRow("colours and backgrounds")
        << QList<int>{KpTemplateModel::backgrounds, KpTemplateModel::colors}
        << QStringList{"Picture", "Background"};
    // Nine kinds share three tabs beside the picture tab, so the number of tabs says nothing about
    // the number of browsers.
    QTest::newRow("every kind")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
        << QStringList{"Picture", "Template", "Background", "Effect"};
}

void tst_KpBrowserPanels::tabsByKindFolders()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QStringList, tabTexts);
    useKinds(kinds);
    QTabWidget* widget = tabs();
    QVERIFY(widget);
    QCOMPARE(widget->objectName(), QStringLiteral("theProductPluginTab"));
    QCOMPARE(widget->minimumWidth(), 340);
    QCOMPARE(widget->widget(0), myPictures.get());
    QStringList texts;
    for (int i = 0; i < widget->count(); ++i)
        texts << widget->tabText(i);
    QCOMPARE(texts, tabTexts);
    // Every browser is known to the editor widget.
    QList<int> sorted = kinds;
    // browserTypes() is expected in ascending order, whatever order the data row names the kinds
    // in. With no kinds the list is empty, so the picture page does not count as a browser.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(myWidget->browserTypes(), sorted);
}

void tst_KpBrowserPanels::drawerArea()
{
    // Four kinds of the same tab, which makes the page a drawer area instead of a single panel.
    useKinds({KpTemplateModel::cliparts, KpTemplateModel::filters, KpTemplateModel::frames,
              KpTemplateModel::masks});
    QTabWidget* widget = tabs();
    QCOMPARE(widget->count(), 2);
    QCOMPARE(widget->tabText(1), QStringLiteral("Effect"));
    QWidget* page = widget->widget(1);
    auto* splitter = page->findChild<QSplitter*>("browserResourceSplitter");
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), Qt::Vertical);
    QVERIFY(!splitter->childrenCollapsible());
    QCOMPARE(splitter->handleWidth(), 2);
    QCOMPARE(splitter->count(), 4);
    QList<int> order;
    QList<KpBrowserResource*> browsers;
    for (int i = 0; i < splitter->count(); ++i) {
        auto* browser = qobject_cast<KpBrowserResource*>(splitter->widget(i));
        QVERIFY(browser);
        browsers << browser;
        order << browser->browserType();
        QVERIFY(browser->myDrawerButton);
        QVERIFY(browser->mySwitcher);
        // Handle 0 belongs to the first widget and Qt keeps it hidden, so the check starts at 1.
        // The disabled handles mean the user cannot drag the drawers to another size.
        if (i > 0)
            QVERIFY(!splitter->handle(i)->isEnabled());
    }
    // Cliparts, filters, frames, masks: a fixed display order that follows neither the kind
    // numbers nor the alphabet.
    QCOMPARE(order, (QList<int>{6, 7, 4, 3}));
    // The four drop panels stand below the splitter, in browser order.
    auto* column = qobject_cast<QVBoxLayout*>(page->layout());
    // Five items are the splitter and one drop panel for each of the four browsers. In a drawer
    // area these panels sit in the page's layout, while a single browser keeps its panel inside
    // itself.
    QCOMPARE(column->count(), 5);
    // The cast is there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(column->itemAt(0)->widget(), static_cast<QWidget*>(splitter));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(column->itemAt(i + 1)->widget(), browsers.at(i)->myDropActionWidget);
    // The masks browser is the active one: only its radio button is on and its category box
    // shown.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(browsers.at(i)->myDrawerRadioButton->isChecked(), i == 3);
        // isHidden() is used because the page is never shown here: isVisible() would be false for
        // all four boxes and could not tell the active browser from the others.
        QCOMPARE(browsers.at(i)->myCategoryBox->isHidden(), i != 3);
    }
    QCOMPARE(browsers.at(0)->myDrawerButton->findChild<QLabel*>()->text(),
             QStringLiteral("Clipart"));
    QCOMPARE(browsers.at(3)->myDropActionWidget->findChild<QLabel*>("dropTypeLabel")->text(),
             QStringLiteral("Mask Drop:"));
}

void tst_KpBrowserPanels::singleBrowserPanel()
{
    useKinds({KpTemplateModel::backgrounds});
    QTabWidget* widget = tabs();
    auto* browser = widget->widget(1)->findChild<KpBrowserResource*>();
    QVERIFY(browser);
    QCOMPARE(browser->objectName(), QStringLiteral("templateBrowser"));
    QCOMPARE(browser->frameShape(), QFrame::Box);
    QCOMPARE(browser->lineWidth(), 1);
    // A plain header: no drawer tools, the category box with the one category.
    QVERIFY(!browser->myDrawerButton);
    QVERIFY(!browser->myDrawerRadioButton);
    QVERIFY(!browser->findChild<QSplitter*>());
    // The one entry is the "demo" folder that useKinds() created.
    QCOMPARE(browser->myCategoryBox->count(), 1);
    QCOMPARE(browser->myCategoryBox->itemText(0), QStringLiteral("demo"));
    // The list in its hiding frame, then the button row, then the drop panel at the foot.
    QListView* list = browser->listView();
    QVERIFY(list);
    QCOMPARE(list->objectName(), QStringLiteral("browserListView"));
    QCOMPARE(list->parentWidget()->objectName(), QStringLiteral("hidingWidget"));
    QCOMPARE(list->model(), static_cast<QAbstractItemModel*>(browser->model()));
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->flow(), QListView::LeftToRight);
    QVERIFY(list->isWrapping());
    // For icons this is an upper limit, not the size at which each one is drawn.
    QCOMPARE(list->iconSize(), QSize(500, 500));
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(list->dragEnabled());
    QVERIFY(!list->acceptDrops());
    QVERIFY(browser->isAncestorOf(browser->myDropActionWidget));
    auto* column = qobject_cast<QVBoxLayout*>(browser->layout());
    // The panel must stay the last item, so that it remains at the foot when something is added to
    // the column.
    QCOMPARE(column->itemAt(column->count() - 1)->widget(), browser->myDropActionWidget);
    auto* caption = browser->myDropActionWidget->findChild<QLabel*>("dropActionLabel");
    QCOMPARE(caption->text(),
             KpBrowserResource::dropActionCaption(browser->model()->currentDropAction()));
    // Emitting the signal by hand shows that the label follows it with the text exactly as sent,
    // without a real change of action in the model.
    emit browser->dropActionChanged("Every page");
    QCOMPARE(caption->text(), QStringLiteral("Every page"));
    QCOMPARE(browser->myChangeDropActionButton->text(), QStringLiteral("Change"));
}

// The row column lists the button row from left to right by object name, with "stretch" for an
// item that has no widget. An empty createTip means that no create button is looked up.
void tst_KpBrowserPanels::buttonsOfKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QString>("createTip");

    QTest::newRow("frames") << int(KpTemplateModel::frames) << ""
                            << QStringList{"create_resource", "trashcan", "editimage", "stretch",
                                           "transfer_resource"}
                            << "Add new Frame Template";
    QTest::newRow("colours") << int(KpTemplateModel::colors) << ""
                             << QStringList{"create_resource", "trashcan", "editimage", "stretch",
                                            "transfer_resource"}
                             << "Add new Color Template";
    QTest::newRow("page templates") << int(KpTemplateModel::pagetemplates) << ""
                                    << QStringList{"trashcan", "stretch", "transfer_resource"}
                                    << "";
    // Without a configured download the row is entirely empty, with not even a stretch. The next
    // data row adds a download address and gets the button and the stretch.
    QTest::newRow("masks") << int(KpTemplateModel::masks) << "" << QStringList{} << "";
    QTest::newRow("masks with downloads")
        << int(KpTemplateModel::masks) << "https://lab.example/masks.zip"
        << QStringList{"download_resource", "stretch"} << "";
}

void tst_KpBrowserPanels::buttonsOfKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, download);
    QFETCH(QStringList, row);
    QFETCH(QString, createTip);
    // Must run before tabs(): it rewrites the configuration file and resets the loaded
    // configuration, and the buttons are chosen while the panel is built.
    if (!download.isEmpty())
        QVERIFY(setConfig(*myEnv, QStringLiteral("<downloads><masks url=\"%1\" target=\"m\"/>"
                                                 "</downloads>")
                                      .arg(download)));
    useKinds({kind});
    QTabWidget* widget = tabs();
    auto* browser = widget->widget(1)->findChild<KpBrowserResource*>();
    QVERIFY(browser);
    auto* frame = browser->findChild<QFrame*>("addResourcesWidget");
    QStringList shown;
    for (int i = 0; i < frame->layout()->count(); ++i) {
        QLayoutItem* item = frame->layout()->itemAt(i);
        shown << (item->widget() ? item->widget()->objectName() : QStringLiteral("stretch"));
    }
    QCOMPARE(shown, row);
    // The lookup is skipped for rows without a create button, where findChild() would return null.
    if (!createTip.isEmpty())
        QCOMPARE(browser->findChild<QPushButton*>("create_resource")->toolTip(), createTip);
    if (auto* d = browser->findChild<QPushButton*>("download_resource"))
        QCOMPARE(d->toolTip(), QStringLiteral("Download additional resources"));
    // Template browsers get no categories from the factory.
    if (kind == KpTemplateModel::pagetemplates) {
        QVERIFY(qobject_cast<KpBrowserTemplate*>(browser));
        // The box is empty although useKinds() made a "demo" category for this kind as well.
        QCOMPARE(browser->myCategoryBox->count(), 0);
    }
}

void tst_KpBrowserPanels::buttonsFollowTheBrowserAndEditor()
{
    useKinds({KpTemplateModel::frames, KpTemplateModel::pagetemplates});
    QTabWidget* widget = tabs();
    QCOMPARE(widget->count(), 3);
    // The page tab comes before the effect tab, so frames are at index 2 even though useKinds()
    // names them first.
    auto* frames = widget->widget(2)->findChild<KpBrowserResource*>();
    auto* pages = widget->widget(1)->findChild<KpBrowserResource*>();
    QCOMPARE(frames->browserType(), int(KpTemplateModel::frames));
    auto* edit = frames->findChild<QPushButton*>("editimage");
    auto* remove = frames->findChild<QPushButton*>("trashcan");
    auto* transfer = frames->findChild<QPushButton*>("transfer_resource");
    QCOMPARE(edit->toolTip(), QStringLiteral("Edit own Frame Template"));
    QCOMPARE(transfer->toolTip(), QStringLiteral("Save selected Frame as Template"));
    QVERIFY(!edit->isEnabled());
    QVERIFY(!remove->isEnabled());
    QVERIFY(!transfer->isEnabled());
    // This signal of the browser governs editing and removing. Transfer depends on a frame being
    // selected in the editor widget instead, so the two are driven separately below.
    emit frames->removableResourceSelected(true);
    QVERIFY(edit->isEnabled());
    QVERIFY(remove->isEnabled());
    emit myWidget->frameSelected(true);
    QVERIFY(transfer->isEnabled());
    // Going back to false shows that the button follows the selection both ways and is not merely
    // switched on once.
    emit myWidget->frameSelected(false);
    QVERIFY(!transfer->isEnabled());
    // Saving a page as a template is always offered.
    QVERIFY(pages->findChild<QPushButton*>("transfer_resource")->isEnabled());
}

void tst_KpBrowserPanels::touchListOnce()
{
    useKinds({KpTemplateModel::backgrounds});
    QTabWidget* widget = tabs();
    auto* browser = widget->widget(1)->findChild<KpBrowserResource*>();
    QListView* touch = browser->createTouchListView();
    QVERIFY(touch);
    // A second request must return the existing list, and the factory's attempt below must not
    // replace it either, or pointers already handed out would no longer be the browser's list.
    QCOMPARE(browser->createTouchListView(), touch);
    KpProductPluginFactory::instance()->tryCreateResourceTouchView(browser);
    QCOMPARE(browser->myTouchListView, touch);
    QCOMPARE(touch->flow(), QListView::LeftToRight);
    // Without wrapping, the items form one horizontal strip. That fits the charm's axis of (1, 0),
    // which lets it move sideways but not up and down.
    QVERIFY(!touch->isWrapping());
    QCOMPARE(touch->iconSize(), QSize(300, 150));
    QCOMPARE(touch->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(touch->model(), static_cast<QAbstractItemModel*>(browser->model()));
    auto* charm = touch->findChild<KpFlickCharm*>();
    QVERIFY(charm);
    QCOMPARE(charm->axis(touch), QPoint(1, 0));
    // The touch list is a second view on the same model, so its settings must not change the
    // wrapping of the ordinary list.
    QVERIFY(browser->listView()->isWrapping());
}

QTEST_MAIN(tst_KpBrowserPanels)
#include "tst_KpBrowserPanels.moc"
