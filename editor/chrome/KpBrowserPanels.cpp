// The resource tabs beside the editor and the browser panels in them: which browsers exist, in
// which tab and order, how each panel is laid out and wired to its browser and to the editor.

#include "KpProductPluginFactory.h"

#include <QtCore/QDebug>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>

#include "KpBrowserResource.h"
#include "KpBrowserResourceSwitcher.h"
#include "KpBrowserTemplate.h"
#include "KpChromeSupport.h"
#include "KpFlickCharm.h"
#include "KpFunLayoutWidget.h"
#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpPluginConfig.h"
#include "KpProductPluginFacade.h"
#include "KpTemplateModel.h"
#include "KpWidgetButton.h"

namespace fun_040904 {

namespace {

// Takes the English text first and the German text second and yields the caption as a QString. In
// addTab() the parameter named text hides this object, so captions have to be resolved by the
// caller, as createTabs() does.
const KpEditorTexts text("fun_040904::KpProductPluginFactory");

// Wording and editor hook-up of one kind's buttons. In each pair index 0 is English and index 1
// German, the order in which tip() passes them on.
struct KindTips
{
    const char* create[2];
    const char* edit[2];
    const char* remove[2];
    const char* transfer[2];
    // Both hooks are kept as SLOT() and SIGNAL() strings because the transfer button is tied to
    // the editor by name at run time. A mistyped name therefore compiles and shows up as a warning
    // when the panel is built.
    const char* transferSlot;
    const char* transferEnabler;  // null: always enabled
};

// The kinds with own resources. The German create tips carry no "@": the host shows them as
// they stand.
const KindTips* tipsOf(int kind)
{
    // Static, so the pointer handed out stays valid after the return. This table is the one
    // without an enabler, which leaves the page template transfer button enabled from the start.
    static const KindTips pages = {
        {"Add new Page Template", "Neue Seiten-Vorlage hinzufügen."},
        {"Edit own Page Template", "@Eigene Vorlage bearbeiten"},
        {"Delete own Page Template", "@Eigene Seiten-Vorlage löschen"},
        {"Save selected page as Page Template", "@Ausgewählte Seite als Vorlage sichern"},
        SLOT(createTemplate()), nullptr};
    static const KindTips frames = {
        {"Add new Frame Template", "Neue Rahmen-Vorlage hinzufügen."},
        {"Edit own Frame Template", "@Eigene Rahmen-Vorlage bearbeiten"},
        {"Delete own Frame Template", "@Eigene Rahmen-Vorlage löschen"},
        {"Save selected Frame as Template", "@Ausgewählten Rahmen als Vorlage sichern"},
        SLOT(createFrame()), SIGNAL(frameSelected(bool))};
    static const KindTips filters = {
        {"Add new Filter Template", "Neue Filter-Vorlage hinzufügen."},
        {"Edit own Image Filter", "@Eigenen Bild-Filter bearbeiten"},
        {"Delete own Filter Template", "@Eigene Filter-Vorlage löschen"},
        {"Save selected Image Filter as Template", "@Ausgewählten Bild-Filter als Vorlage sichern"},
        SLOT(createFilter()), SIGNAL(filterSelected(bool))};
    static const KindTips colors = {
        {"Add new Color Template", "Neue Farben-Vorlage hinzufügen."},
        {"Edit own Color Template", "@Eigene Farben-Vorlage bearbeiten"},
        {"Delete own Color Template", "@Eigene Farben-Vorlage löschen"},
        {"Save selected Color as Template", "@Ausgewählte Farbe als Vorlage sichern"},
        SLOT(createColor()), SIGNAL(colorSelected(bool))};
    // Null for the other kinds, such as backgrounds or masks. Their panels then get no transfer
    // button, and their create and remove buttons, if present, carry no tooltip.
    switch (kind) {
    case KpTemplateModel::pagetemplates:
        return &pages;
    case KpTemplateModel::frames:
        return &frames;
    case KpTemplateModel::filters:
        return &filters;
    case KpTemplateModel::colors:
        return &colors;
    default:
        return nullptr;
    }
}

QString tip(const char* const twin[2])
{
    return text(twin[0], twin[1]);
}

} // namespace

// Builds the tabs first and registers the browsers found in them with the editor widget
// afterwards. The order of the kinds in an addTab() call is the order of the drawers from top to
// bottom, and the last browser that could be made is the one activated: in the Template tab that
// is the page template browser when that kind is present.
QWidget* KpProductPluginFactory::createTabs(QWidget* pictureBrowser)
{
    // The parent is read here because addTab() below moves the picture browser into the tab
    // widget, after which parentWidget() would no longer give the original container.
    auto* tabs = new QTabWidget(pictureBrowser ? pictureBrowser->parentWidget() : nullptr);
    tabs->setMinimumWidth(340);
    tabs->setObjectName(QStringLiteral("theProductPluginTab"));
    myTabWidget = tabs;
    myPictureBrowser = pictureBrowser;
    if (pictureBrowser)
        tabs->addTab(pictureBrowser, text("Picture", "@Bild"));

    addTab(tabs, text("Template", "@Vorlage"),
           {KpTemplateModel::collages, KpTemplateModel::dicetemplates,
            KpTemplateModel::pagetemplates},
           {{KpTemplateModel::collages, text("Collage", "@Collage")},
            {KpTemplateModel::dicetemplates,
             text("Automatic Layout", "@Automatisches Layout ")},
            {KpTemplateModel::pagetemplates, text("Page", "@Seite")}});
    addTab(tabs, text("Background", "@Hintergrund"),
           {KpTemplateModel::colors, KpTemplateModel::backgrounds},
           {{KpTemplateModel::colors, text("Color", "@Farbe")},
            {KpTemplateModel::backgrounds, text("Background", "@Hintergrund")}});
    addTab(tabs, text("Effect", "@Effekt"),
           {KpTemplateModel::cliparts, KpTemplateModel::filters, KpTemplateModel::frames,
            KpTemplateModel::masks},
           {{KpTemplateModel::cliparts, text("Clipart", "@Clipart")},
            {KpTemplateModel::filters, text("Filter", "@Filter")},
            {KpTemplateModel::frames, text("Frame", "@Rahmen")},
            {KpTemplateModel::masks, text("Mask", "@Maske")}});

    // Without an editor widget the finished tabs are still returned, but their browsers stay
    // unregistered.
    KpLayoutWidget* widget = layoutWidget();
    if (!widget) {
        qWarning("KpProductPluginFactory::createTabs --- WARNING 0==layoutWidget()");
        return tabs;
    }
    for (int i = 1; i < tabs->count(); ++i) {
        QWidget* page = tabs->widget(i);
        if (auto* browser = qobject_cast<KpBrowserResource*>(page)) {
            widget->setResourceBrowser(browser);
            continue;
        }
        // findChildren() searches recursively, so it reaches browsers placed directly in the page
        // as well as those inside a splitter.
        const QList<KpBrowserResource*> browsers = page->findChildren<KpBrowserResource*>();
        for (KpBrowserResource* browser : browsers)
            widget->setResourceBrowser(browser);
    }
    return tabs;
}

// Works in two passes: it first asks which kinds are possible, since their number decides between
// drawers and a plain page, and then creates the browsers. The result holds the browsers really
// made, in the order of the kinds, and may be shorter than the list passed in.
QList<KpBrowserResource*> KpProductPluginFactory::addTab(QTabWidget* tabs, const QString& text,
                                                         const QList<int>& kinds,
                                                         const QHash<int, QString>& titles)
{
    QList<KpBrowserResource*> browsers;
    QList<int> present;
    for (int kind : kinds) {
        if (KpBrowserResource::tryNewWillSucceed(kind))
            present << kind;
    }
    // Leaves before a page exists, so a product without any of these kinds gets no empty tab.
    if (present.isEmpty() || !tabs)
        return browsers;

    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two or more kinds share the page as drawers; one kind fills it alone. With cliparts and
    // masks present the Effect tab has two drawers and keeps its name; with masks alone there is
    // no splitter and the tab is called "Mask".
    const bool drawers = present.size() > 1;
    QSplitter* splitter = nullptr;
    QButtonGroup* group = nullptr;
    KpBrowserResourceSwitcher* switcher = nullptr;
    QString tabText = text;
    if (drawers) {
        splitter = new QSplitter(Qt::Vertical);
        splitter->setObjectName(QStringLiteral("browserResourceSplitter"));
        // Keeps a drawer from being squeezed out of sight: each stays at least as high as its
        // minimum size.
        splitter->setChildrenCollapsible(false);
        column->addWidget(splitter);
        // A QButtonGroup is exclusive by default, so checking the radio button of one drawer
        // unchecks that of the others. This is what keeps one drawer marked as open.
        group = new QButtonGroup(page);
        switcher = new KpBrowserResourceSwitcher(page);
        switcher->setSplitter(splitter);
    } else {
        tabText = titles.value(present.first());
    }
    tabs->addTab(page, tabText);
    // Connected after addTab(), so a currentChanged raised by inserting this very page does not
    // reach a switcher that still has no browsers. The tab widget is shared, so the switcher also
    // hears of changes between other tabs.
    if (switcher)
        connect(tabs, &QTabWidget::currentChanged, switcher,
                &KpBrowserResourceSwitcher::currentTabChanged);

    for (int kind : std::as_const(present)) {
        // For a single kind both group and switcher are null, which selects the plain layout
        // without drawer header.
        KpBrowserResource* browser =
            KpBrowserResource::tryNew(kind, group, titles.value(kind), switcher);
        // Creation can still fail for a kind that passed the first test, so the code below must
        // cope with fewer browsers than present, even none.
        if (!browser)
            continue;
        browsers << browser;
        if (switcher) {
            browser->mySwitcher = switcher;
            switcher->addBrowser(browser);
        }
    }

    if (!drawers) {
        if (!browsers.isEmpty())
            column->addWidget(browsers.first());
        return browsers;
    }
    for (KpBrowserResource* browser : std::as_const(browsers))
        splitter->addWidget(browser);
    // In drawer mode the drop panels are not part of their browsers' layouts. Adding them here
    // puts them below the splitter and gives them the page as parent, which from then on owns
    // them.
    for (KpBrowserResource* browser : std::as_const(browsers)) {
        if (browser->myDropActionWidget)
            column->addWidget(browser->myDropActionWidget);
    }
    if (!browsers.isEmpty())
        switcher->setActiveBrowser(browsers.last());
    // Handles exist once the widgets are in the splitter, so this has to follow the loops above.
    // Handle 0 belongs to the first widget and is hidden by Qt, hence the start at 1; disabling
    // the rest stops the user from dragging the borders between drawers.
    for (int i = 1; i < splitter->count(); ++i)
        splitter->handle(i)->setEnabled(false);
    splitter->setHandleWidth(2);
    return browsers;
}

// Builds one panel from top to bottom: header with category box, list, button row, drop panel. The
// group decides the form: null gives a plain panel that contains its drop panel, otherwise the
// panel becomes a drawer whose drop panel is left for addTab() to place. Widgets get their final
// parent when the column is set as the browser's layout near the end.
KpBrowserResource* KpProductPluginFactory::tryCreateTemplateBrowser(int kind, QButtonGroup* group,
                                                                    const QString& title,
                                                                    KpBrowserResourceSwitcher*)
{
    if (!KpBrowserResource::tryNewWillSucceed(kind))
        return nullptr;
    // May be null. The drawer tools and push buttons below are then null too, which is why each
    // use of them is guarded.
    KpLumoraInterface* h = KpProductPluginFacade::lumoraInterface();
    KpLayoutWidget* editor = layoutWidget();
    KpPluginConfig* config = KpPluginConfig::instance();
    const bool templates =
        kind == KpTemplateModel::pagetemplates || kind == KpTemplateModel::dicetemplates;
    KpBrowserResource* browser =
        templates ? new KpBrowserTemplate(kind) : new KpBrowserResource(kind);
    browser->myIsTemplateBrowser = templates;
    configureWidgetColors(browser, QStringLiteral("templatebrowser"));
    browser->myTitle = title;
    browser->setObjectName(QStringLiteral("templateBrowser"));
    browser->setFrameShape(QFrame::Box);
    browser->setLineWidth(1);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);

    // 1. Header: the category box, in a drawer area behind the drawer tools and the title.
    auto* categories = new QComboBox();
    categories->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    browser->myCategoryBox = categories;
    QRadioButton* radio = nullptr;
    if (!group) {
        auto* header = new QHBoxLayout();
        // The large stretch takes up the free width and pushes the category box to the right edge.
        header->addStretch(1111);
        header->addWidget(categories);
        header->addSpacing(10);
        column->addLayout(header);
    } else {
        auto* drawerButton = new KpWidgetButton();
        drawerButton->setObjectName(QStringLiteral("drawerButton"));
        auto* header = new QHBoxLayout(drawerButton);
        header->setContentsMargins(0, 0, 0, 0);
        header->addSpacing(15);
        // The radio button stays hidden and serves as the drawer's open or closed state; the
        // group, the tools and the header all act on it.
        radio = new QRadioButton();
        radio->hide();
        header->addWidget(radio);
        QPushButton* open = nullptr;
        QPushButton* close = nullptr;
        if (h) {
            open = h->createToolWithEnabler(QStringLiteral("drawer_open_button"), QString(), radio,
                                            SLOT(toggle()), nullptr, nullptr, nullptr);
            close = h->createToolWithEnabler(QStringLiteral("drawer_close_button"), QString(),
                                             radio, SLOT(toggle()), nullptr, nullptr, nullptr);
        }
        if (open)
            header->addWidget(open);
        if (close)
            header->addWidget(close);
        header->addWidget(new QLabel(title));
        header->addStretch(1111);
        header->addWidget(categories);
        header->addSpacing(10);
        column->addWidget(drawerButton);
        browser->myDrawerRadioButton = radio;
        browser->myDrawerOpenButton = open;
        browser->myDrawerCloseButton = close;
        browser->myDrawerButton = drawerButton;
        if (close)
            connect(close, &QAbstractButton::clicked, browser,
                    &KpBrowserResource::uncheckedButtonClicked);
        if (open)
            connect(open, &QAbstractButton::clicked, browser,
                    &KpBrowserResource::checkedButtonClicked);
        // The whole header reacts to a click like the close tool, so the user need not hit the
        // small tool itself.
        connect(drawerButton, &QAbstractButton::clicked, browser,
                &KpBrowserResource::uncheckedButtonClicked);
        // Qt calls slots in the order of their connection, so uncheckedButtonClicked() runs before
        // the toggle and finds the radio button as it was before the click. Toggling the checked
        // button of an exclusive group has no effect, so a click on the header of the open drawer
        // does not uncheck it.
        connect(drawerButton, &QAbstractButton::clicked, radio, &QAbstractButton::toggle);
    }

    // 2. The list and the button row below it.
    auto* hiding = new QFrame();
    hiding->setObjectName(QStringLiteral("hidingWidget"));
    // The vertical Ignored policy takes the frame's height hints out of the layout, so the list
    // and buttons can shrink to nothing and a drawer can be reduced to its header.
    hiding->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Ignored);
    auto* hidingColumn = new QVBoxLayout(hiding);
    hidingColumn->setContentsMargins(0, 0, 0, 0);
    hidingColumn->setSpacing(0);
    auto* list = new KpListView();
    list->setObjectName(QStringLiteral("browserListView"));
    configureWidgetColors(list, QStringLiteral("templatebrowsercontent"));
    // The browser learns of its list here, but the list gets its model only near the end, after
    // the categories have been filled.
    browser->setListView(list);
    hidingColumn->addWidget(list);
    auto* buttonFrame = new QFrame();
    buttonFrame->setObjectName(QStringLiteral("addResourcesWidget"));
    auto* buttonRow = new QHBoxLayout(buttonFrame);
    buttonRow->setContentsMargins(5, 5, 5, 5);
    buttonRow->setSpacing(5);
    hidingColumn->addWidget(buttonFrame);
    column->addWidget(hiding);

    // With automatic adding a double click goes to listViewDoubleClicked(); without it, the same
    // signal is used for editing further down, provided there is an edit button. The two
    // connections exclude each other.
    if (config->autoAdding())
        connect(list, &QAbstractItemView::doubleClicked, browser,
                &KpBrowserResource::listViewDoubleClicked);
    connect(categories, &QComboBox::currentTextChanged, browser,
            &KpBrowserResource::changeSelectedCategory);

    // The resource buttons.
    const KindTips* tips = tipsOf(kind);
    // Yields null without a host, so the caller has to test the result. The browser is passed as
    // the parent of the button.
    const auto button = [&](const char* english, const char* german,
                            const char* objectName) -> QPushButton* {
        return h ? h->createButton(text(english, german), browser, objectName, false) : nullptr;
    };
    QPushButton* create = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* download = nullptr;
    QPushButton* transfer = nullptr;
    // One question decides on two buttons: a kind that can create resources can also edit them.
    if (browser->hasCreateNewResourceButton()) {
        create = button("+", "@+", "create_resource");
        edit = button("E", "@E", "editimage");
    }
    if (browser->hasRemoveResourceButton())
        remove = button("-", "@-", "trashcan");
    if (browser->hasDownloadButton())
        download = button("Download", "@Herunterladen", "download_resource");
    if (tips)
        transfer = button("<-", "@<-", "transfer_resource");
    if (create) {
        if (tips)
            create->setToolTip(tip(tips->create));
        connect(create, &QAbstractButton::clicked, browser,
                &KpBrowserResource::createNewResourceFromScratch);
    }
    if (edit) {
        edit->setToolTip(tips ? tip(tips->edit)
                              : text("Edit selected template", "@Ausgewählte Vorlage verändern"));
        // Starts disabled because nothing is selected yet; removableResourceSelected then switches
        // it on and off. The remove button below follows the same signal, so both change together.
        edit->setEnabled(false);
        connect(edit, &QAbstractButton::clicked, browser,
                qOverload<>(&KpBrowserResource::editOwnSelectedResource));
        connect(browser, &KpBrowserResource::removableResourceSelected, edit,
                &QWidget::setEnabled);
        // The overload taking an index is needed here, since doubleClicked delivers the index that
        // was hit, while the button's click above uses the one without arguments.
        if (!config->autoAdding())
            connect(list, &QAbstractItemView::doubleClicked, browser,
                    qOverload<const QModelIndex&>(&KpBrowserResource::editOwnSelectedResource));
    }
    if (remove) {
        if (tips)
            remove->setToolTip(tip(tips->remove));
        remove->setEnabled(false);
        connect(remove, &QAbstractButton::clicked, browser,
                &KpBrowserResource::removeOwnSelectedResources);
        connect(browser, &KpBrowserResource::removableResourceSelected, remove,
                &QWidget::setEnabled);
    }
    if (download) {
        download->setToolTip(
            text("Download additional resources", "@Herunterladen weiterer Ressourcen"));
        connect(download, &QAbstractButton::clicked, browser,
                &KpBrowserResource::downloadResources);
    }
    if (transfer) {
        transfer->setToolTip(tip(tips->transfer));
        // Without an editor, or with one lacking the slot, the button is still shown but its click
        // does nothing.
        KpChrome::connectToEditor(transfer, SIGNAL(clicked()), editor, tips->transferSlot);
        // Frames, filters and colours can be saved when one is selected in the editor, so the
        // button waits for the editor's signal. Without an editor it stays disabled. The string
        // form of connect() is required because the signal comes from the table as text.
        if (tips->transferEnabler) {
            transfer->setEnabled(false);
            if (editor)
                connect(editor, tips->transferEnabler, transfer, SLOT(setEnabled(bool)));
        }
    }
    // The order in this list is the order on screen, which differs from the order of creation:
    // remove stands next to create.
    for (QPushButton* b : {create, remove, edit, download}) {
        if (b)
            buttonRow->addWidget(b);
    }
    // The stretch keeps these buttons to the left and sets the transfer button apart at the right
    // edge.
    if (create || remove || edit || download || transfer)
        buttonRow->addStretch();
    if (transfer)
        buttonRow->addWidget(transfer);

    // 3. The drop panel: the current drop action and the button to change it.
    auto* drop = new QWidget();
    drop->setObjectName(QStringLiteral("browserWidget"));
    configureWidgetColors(drop, QStringLiteral("templatebrowser"));
    auto* panelLayout = new QHBoxLayout(drop);
    panelLayout->setObjectName(QStringLiteral("panelLayout"));
    panelLayout->setContentsMargins(2, 2, 2, 2);
    auto* typeLabel = new QLabel(title + QStringLiteral(" Drop:"));
    typeLabel->setObjectName(QStringLiteral("dropTypeLabel"));
    // The caption is read from the model once for the start; later changes arrive as text through
    // dropActionChanged, connected below.
    auto* actionLabel = new QLabel(
        KpBrowserResource::dropActionCaption(browser->model()->currentDropAction()));
    actionLabel->setObjectName(QStringLiteral("dropActionLabel"));
    panelLayout->addWidget(typeLabel);
    panelLayout->addWidget(actionLabel);
    QPushButton* change = h ? h->createButton(text("Change", "@Ändern"), drop, "change_drop",
                                              false)
                            : nullptr;
    if (change)
        panelLayout->addWidget(change);
    connect(browser, &KpBrowserResource::dropActionChanged, actionLabel, &QLabel::setText);
    if (change)
        connect(change, &QAbstractButton::clicked, browser,
                &KpBrowserResource::changeDropAction);
    browser->myDropActionWidget = drop;
    browser->myChangeDropActionButton = change;
    // A drawer's drop panel has no parent at this point. The browser merely keeps the pointer
    // until addTab() puts the panel into the page.
    if (!group)
        column->addWidget(drop);

    // 4. In a drawer area the radio button shows this panel's category box.
    if (group && radio) {
        radio->setChecked(false);
        // Connected before the radio button is checked below, so the category box also follows
        // that first change.
        connect(radio, &QAbstractButton::toggled, categories, &QWidget::setVisible);
        group->addButton(radio);
        // Checking this button unchecks the drawer built before it, whose category box is hidden
        // by its toggled(false). When three drawers are built in turn, the third ends up checked,
        // in line with addTab() activating the last browser.
        radio->setChecked(true);
    }

    browser->setLayout(column);
    // For page and dice templates the category box is left empty here and no category is chosen.
    if (!templates) {
        categories->addItems(browser->categories());
        // addItems() on the empty box already triggers the change signal connected above when
        // there is a category. The explicit call also covers an empty list, where no signal comes
        // and the text is empty.
        browser->changeSelectedCategory(categories->currentText());
    }

    // Has to come before the connection at the end: the view gets its selection model with
    // setModel(). Setting another model later would replace the selection model and lose that
    // connection.
    list->setModel(browser->model());
    list->setViewMode(QListView::IconMode);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(5);
    list->setIconSize(QSize(500, 500));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Resources are dragged out of the list and dropped elsewhere; the list itself takes no drops.
    list->setDragEnabled(true);
    list->setAcceptDrops(false);
    list->setWordWrap(true);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    // Thumbnails may differ in size, so the view must measure each item instead of applying the
    // size of the first one to all.
    list->setUniformItemSizes(false);
    list->setFlow(QListView::LeftToRight);
    // Passes selection changes to the browser, whose removableResourceSelected signal drives the
    // edit and remove buttons.
    connect(list->selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)),
            browser, SLOT(emitRemovableResourceSelected(QItemSelection, QItemSelection)));
    return browser;
}

// Gives a browser its second list, a single row moved by flicking. It shares the model with the
// normal list, so both show the same rows, while each view has its own selection.
void KpProductPluginFactory::tryCreateResourceTouchView(KpBrowserResource* browser)
{
    // A browser gets one touch list at most, so repeated calls are harmless.
    if (!browser || browser->myTouchListView)
        return;
    // Kept by the browser until the touch switcher takes it in.
    auto* list = new KpListView(browser);
    // The list is a child outside any layout. Without the explicit hide() Qt would show it
    // together with the browser, on top of the panel's contents.
    list->hide();
    configureWidgetColors(list, QStringLiteral("templatebrowsercontent"));
    list->setViewMode(QListView::IconMode);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFlow(QListView::LeftToRight);
    // No wrapping and no scroll bars: items stay in one row, and the flick charm activated below
    // does the scrolling.
    list->setWrapping(false);
    list->setSpacing(5);
    list->setIconSize(QSize(300, 150));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(false);
    list->setModel(browser->model());
    list->setResizeMode(QListView::Adjust);
    list->setUniformItemSizes(false);
    auto* charm = new KpFlickCharm(list);
    charm->activateOn(list);
    browser->myTouchListView = list;
    if (browser->listView())
        browser->listView()->setWrapping(true);
}

} // namespace fun_040904
