/*
 * Builds the pages, control rows and tool buttons of two program modes, the picture view and the
 * album administration. The constructor stores the main window, the page stack and their
 * companions in static pointers, so the first factory must bring them and later ones can pass
 * null. Each addMode builds its page through createWidget, looks up the matching toolbar button by
 * object name and wraps both in a KpProgramMode, which it registers with the main window if there
 * is one. User actions then travel through signal connections made while the pages are built: from
 * buttons and selectors to the display, the icon view, the slideshow timer and the album
 * controller.
 */
#include "KpModeFactory.h"

#include "KpAlbum.h"
#include "KpAlbumComboBox.h"
#include "KpAlbumController.h"
#include "KpAlbumWidget.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDiashowTimer.h"
#include "KpImageDisplay.h"
#include "KpImageIconView.h"
#include "KpImageLoader.h"
#include "KpMainWindow.h"
#include "KpMoveIconAction.h"
#include "KpOfflineClientFactory.h"
#include "KpProgramMode.h"
#include "KpPushButton.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QKeySequence>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

// These pointers are shared by all mode factories and only borrowed: the destructor deletes none
// of them, and resetClassData is what clears them.
KpMainWindow* KpModeFactory::mainWindow = nullptr;
QStackedWidget* KpModeFactory::rightArea = nullptr;
KpImageIconView* KpModeFactory::observedSubject = nullptr;
// Searched for the modes' buttons by object name. It may stay null, in which case a mode is
// created without a toolbar button.
QWidget* KpModeFactory::mainToolbar = nullptr;
KpAlbumComboBox* KpModeFactory::selectLeftAlbum = nullptr;

// A null argument leaves the shared value as it is, so a factory made with five nulls works on the
// widgets that an earlier one supplied. A non-null argument replaces the value for all factories,
// including those that already exist.
KpModeFactory::KpModeFactory(KpMainWindow* mw, QStackedWidget* area, KpImageIconView* view,
                             QWidget* toolbar, KpAlbumComboBox* albumBox)
    : QObject(nullptr)
{
    if (mw)
        mainWindow = mw;
    if (area)
        rightArea = area;
    if (view)
        observedSubject = view;
    if (toolbar)
        mainToolbar = toolbar;
    if (albumBox)
        selectLeftAlbum = albumBox;
    // Only these three are reported as missing; the toolbar and the album box are optional. The
    // warnings do not stop construction, so the methods below still test the main window and the
    // page stack where they call them.
    if (!mainWindow || !rightArea || !observedSubject) {
        if (!mainWindow)
            qWarning("mainWindow missing");
        if (!rightArea)
            qWarning("rightArea missing");
        if (!observedSubject)
            qWarning("observedSubject missing");
        qWarning("Achtung. KpModeFactory nicht vollstaendig initialisiert!");
        qWarning("Bitte den ersten Konstruktor einer KpModeFactory mit allen Werten aufrufen");
    }
}

KpModeFactory::~KpModeFactory() = default;

// Forgets the shared widgets without deleting them. Plain pointers do not turn null when Qt
// destroys a widget, so without this call a later factory given nulls would pick up dangling
// addresses. Afterwards the next constructor must supply the values again.
void KpModeFactory::resetClassData()
{
    mainWindow = nullptr;
    rightArea = nullptr;
    observedSubject = nullptr;
    mainToolbar = nullptr;
    selectLeftAlbum = nullptr;
}

// This base version ignores the page id and both colours and answers the page stack. If no stack
// is set the result is null, and a widget built on it becomes a window of its own.
QWidget* KpModeFactory::createParent(const QString&, const QString&, const QString&)
{
    return rightArea;
}

// The base has no toolbar to offer, so callers must be ready for null.
QWidget* KpModeFactory::createToolbar()
{
    return nullptr;
}

// The base registers nothing and answers null; the two factories below return the mode they have
// built.
KpProgramMode* KpModeFactory::addMode()
{
    return nullptr;
}

// Makes an icon button if the loader finds the icon set, otherwise a plain button that shows the
// tool tip as its label, so the function stays reachable without its picture. The slot is a string
// for the old connect syntax and must come from the SLOT macro; with a null receiver or slot the
// button is left unconnected.
QPushButton* KpModeFactory::createTool(const QString& iconName, const QString& toolTip,
                                       QObject* receiver, const char* slot, QWidget* parent,
                                       const QString& objectName, const QString& iconOwner)
{
    QIcon* icons = KpImageLoader::loadIconSet2(iconName, iconOwner);
    QPushButton* button = nullptr;
    if (icons) {
        const QByteArray name = objectName.toUtf8();
        button = new KpPushButton(icons, parent, name.constData());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // An invalid colour, from the factory or from the default QColor, means that the button
        // keeps its normal background.
        const QColor background =
            myFactory ? myFactory->toolButtonBackgroundColor() : QColor();
        if (background.isValid()) {
            QPalette palette = button->palette();
            palette.setColor(button->backgroundRole(), background);
            button->setPalette(palette);
            // Without this the widget would not fill its area with the palette colour set above.
            button->setAutoFillBackground(true);
        }
    } else {
        button = new QPushButton(toolTip, parent);
        button->setObjectName(objectName);
    }
    if (receiver && slot)
        QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    button->setToolTip(toolTip);
    // A tool tip takes over the style sheet of its widget, so this fixes the tip's text colour;
    // the selector keeps the rule away from the button itself.
    button->setStyleSheet(QStringLiteral("QToolTip { color: black; }"));
    return button;
}

// Adds to createTool a signal that switches the button on and off. The signal must carry a bool
// and be written with the SIGNAL macro. The button starts enabled and stays so until the first
// signal arrives, so a caller that needs it disabled at first must do that itself.
QPushButton* KpModeFactory::createToolWithEnabler(const QString& iconName, const QString& toolTip,
                                                  QObject* receiver, const char* slot,
                                                  QObject* enabler, const char* enablingSignal,
                                                  QWidget* parent, const QString& objectName,
                                                  const QString& iconOwner)
{
    QPushButton* button =
        createTool(iconName, toolTip, receiver, slot, parent, objectName, iconOwner);
    if (enabler && enablingSignal)
        QObject::connect(enabler, enablingSignal, button, SLOT(setEnabled(bool)));
    return button;
}

// ---- picture view --------------------------------------------------------------------------

KpProgramMode* KpViewModeFactory::addMode()
{
    // The null parent makes createWidget choose the page stack, and the null display makes it
    // create one.
    QWidget* page = createWidget(false, false, nullptr, nullptr, nullptr);
    QPushButton* button = mainToolbar
        ? mainToolbar->findChild<QPushButton*>(QStringLiteral("viewtoolbutton"))
        : nullptr;
    KpProgramMode* mode =
        new KpProgramMode(page, 5, QString(), rightArea, mainWindow, button, nullptr, false);
    if (mainWindow)
        mainWindow->addMode(mode);
    return mode;
}

KpImageDisplay* KpViewModeFactory::createImageDisplay(QWidget* parent)
{
    return new KpImageDisplay(parent, "imagedisplay");
}

// Assembles a picture page from a display and its control row. A windowed page without a parent
// goes into the shared page stack; a full-screen page without one stays parentless and is
// therefore a window. A display passed in is moved into the page by the layout, so from then on it
// lives and dies with that page.
QWidget* KpViewModeFactory::createWidget(bool fullScreen, bool slideshow, QWidget* parent,
                                         KpImageIconView*, KpImageDisplay* display)
{
    if (!fullScreen && !parent) {
        const QString fg = myFactory ? myFactory->configOfWidget(QStringLiteral("Bildanzeige"),
                                                                 QStringLiteral("foreground"))
                                     : QString();
        const QString bg = myFactory ? myFactory->configOfWidget(QStringLiteral("Bildanzeige"),
                                                                 QStringLiteral("background"))
                                     : QString();
        parent = createParent(QStringLiteral("view_tab"), fg, bg);
    }
    QWidget* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("Bildanzeige"));
    // Closing the page deletes it together with its children, so pointers to the page or its
    // display must not be kept beyond that.
    page->setAttribute(Qt::WA_DeleteOnClose);
    if (!display)
        display = createImageDisplay(page);
    // The display has to exist by now, because the buttons are connected to it while they are
    // created.
    QWidget* buttons = createControlButtons(fullScreen, slideshow, page, display);
    // Replaces the name that createControlButtons has set, so a search by object name must use
    // this one.
    buttons->setObjectName(QStringLiteral("buttonBoxDiaWidget"));
    layoutWidget(display, page, buttons);
    if (myFactory) {
        myFactory->setFrameStyle(display, 5);
        myFactory->configureImageDisplayColors(display);
    }
    return page;
}

namespace {

// Both the missing factory and a factory that gives no button end in a plain QPushButton with the
// same text and object name, so callers never get null.
QPushButton* controlButton(QWidget* parent, const QString& english, const QString& german,
                           const char* name)
{
    const QString text = KpTR::TRANSLATE(english, german);
    QPushButton* button = myFactory ? myFactory->createButton(text, parent, name) : nullptr;
    if (!button) {
        button = new QPushButton(text, parent);
        button->setObjectName(QLatin1String(name));
    }
    return button;
}

} // namespace

// Builds the row of six buttons and connects them to the display. Slideshow and normal view differ
// at the two ends: start and stop take the places of first and last. Full screen decides only what
// the third button does, so the two flags can be combined freely.
QWidget* KpViewModeFactory::createControlButtons(bool fullScreen, bool slideshow, QWidget* page,
                                                 KpImageDisplay* display)
{
    QWidget* box = new QWidget(page);
    box->setObjectName(QStringLiteral("viewwidget_buttonbox"));
    QHBoxLayout* row = new QHBoxLayout(box);

    QPushButton* first = nullptr;
    QPushButton* last = nullptr;
    QPushButton* start = nullptr;
    QPushButton* stop = nullptr;
    if (slideshow) {
        start = controlButton(box, tr("Start"), tr("@Start"), "viewwidget_timerstart");
        start->setCheckable(true);
        // Matches the timer, which is started at the end of this method.
        start->setChecked(true);
    } else {
        first = controlButton(box, tr("|<<"), tr("@|<<"), "viewwidget_first");
        connect(first, &QPushButton::clicked, display, &KpImageDisplay::showFirst);
    }
    QPushButton* previous = controlButton(box, tr("<<"), tr("@<<"), "viewwidget_prev");
    connect(previous, &QPushButton::clicked, display, &KpImageDisplay::showPrevious);

    QPushButton* screen = nullptr;
    if (fullScreen) {
        screen = controlButton(box, tr("Back"), tr("@Zurück"), "viewwidget_backtoscreen");
        screen->setShortcut(QKeySequence(Qt::Key_Escape));
        // Slots run in the order they were connected: the main window reappears before the page
        // closes. The other way round, the last visible window could close, which by default makes
        // Qt end the application.
        if (mainWindow)
            connect(screen, SIGNAL(clicked()), mainWindow, SLOT(show()));
        connect(screen, SIGNAL(clicked()), page, SLOT(close()));
    } else {
        screen = controlButton(box, tr("Full screen"), tr("@Vollbild"), "viewwidget_fullscreen");
        // The display reacts first and the main window hides afterwards; the Back button of the
        // full-screen row brings it back.
        connect(screen, &QPushButton::clicked, display, &KpImageDisplay::showFullScreen);
        if (mainWindow)
            connect(screen, SIGNAL(clicked()), mainWindow, SLOT(hide()));
    }
    QPushButton* add = controlButton(box, tr("Add to shoppingcart"),
                                     tr("@Zum Warenkorb hinzufügen"), "viewwidget_addToCart");
    connect(add, &QPushButton::clicked, display, &KpImageDisplay::addToCart);
    display->setAddToCartButton(add);
    QPushButton* next = controlButton(box, tr(">>"), tr("@>>"), "viewwidget_next");
    connect(next, &QPushButton::clicked, display, &KpImageDisplay::showNext);
    if (slideshow) {
        stop = controlButton(box, tr("Stop"), tr("@Stop"), "viewwidget_timerstop");
        stop->setCheckable(true);
    } else {
        last = controlButton(box, tr(">>|"), tr("@>>|"), "viewwidget_last");
        connect(last, &QPushButton::clicked, display, &KpImageDisplay::showLast);
    }

    // This list fixes the order on screen, independent of the order of creation. For a slideshow
    // it reads start, previous, screen, add, next, stop; the conditions keep the null pointers of
    // the unused pair out of the layout.
    for (QPushButton* b : { slideshow ? start : first, previous, screen, add, next,
                            slideshow ? stop : last })
        row->addWidget(b);

    if (slideshow) {
        QButtonGroup* group = new QButtonGroup(box);
        // Pressing one of the two releases the other, so the pressed button shows whether the
        // slideshow runs.
        group->setExclusive(true);
        group->addButton(start);
        group->addButton(stop);
        const int seconds = KpConfig::instance()->DiashowInterval();
        KpDiashowTimer* timer = new KpDiashowTimer(page, seconds, "diashowtimer");
        connect(timer, &QTimer::timeout, display, &KpImageDisplay::showNext);
        connect(start, &QPushButton::clicked, timer, &KpDiashowTimer::resume);
        connect(stop, &QPushButton::clicked, timer, &KpDiashowTimer::stop);
        // The display's slot was connected earlier, so on a manual step the picture changes before
        // the timer is told.
        connect(previous, &QPushButton::clicked, timer, &KpDiashowTimer::resetIfActive);
        connect(next, &QPushButton::clicked, timer, &KpDiashowTimer::resetIfActive);
        timer->start();
    }
    // In a slideshow first and last are still null here, so the display has to cope with null for
    // both.
    display->setButtons(first, previous, next, last);
    return box;
}

// Centres the buttons below a display that spans the full width. The outer columns share the spare
// width equally, while the middle one has no stretch and keeps its preferred width. In a page 1008
// wide, margins and gaps take 8; with buttons 400 wide, 600 remain, which gives 300 on each side.
void KpViewModeFactory::layoutWidget(QFrame* display, QWidget* page, QWidget* buttons)
{
    QGridLayout* grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(display, 1, 0, 1, 3);
    grid->addWidget(new QLabel(page), 0, 1);
    grid->addWidget(buttons, 2, 1);
}

// ---- album administration ------------------------------------------------------------------

KpProgramMode* KpAdminModeFactory::addMode()
{
    KpAlbumController* albums = KpAlbumController::instance(mainWindow);
    KpMoveIconAction* move = KpMoveIconAction::instance(observedSubject, mainWindow);
    QWidget* page = createWidget();
    // Being a child of the stack is not enough: only pages added here can be shown by it.
    if (rightArea)
        rightArea->addWidget(page);
    QPushButton* button = mainToolbar
        ? mainToolbar->findChild<QPushButton*>(QStringLiteral("admintoolbutton"))
        : nullptr;
    QAction* menuItem = mainWindow ? mainWindow->menuBarItem(KpMainWindow::AlbumMenuId) : nullptr;
    KpProgramMode* mode = new KpProgramMode(
        page, 3, KpTR::TRANSLATE(tr("Manage albums"), tr("@Alben verwalten")), rightArea,
        mainWindow, button, menuItem, true);
    if (mainWindow) {
        if (QAction* work = mainWindow->findChild<QAction*>(QStringLiteral("workOnAlbums_action"))) {
            // The order matters to the receivers: the main window handles the menu action first,
            // then the mode changes.
            connect(work, SIGNAL(triggered()), mainWindow, SLOT(changeToAlbum()));
            connect(work, SIGNAL(triggered()), mode, SLOT(changeTo()));
        }
        mainWindow->addMode(mode);
    }
    // createWidget returns only the page, so its parts are found again by object name. The names
    // here must equal those set there, otherwise the connection is silently left out.
    if (KpImageIconView* view = page->findChild<KpImageIconView*>(QStringLiteral("iconviewalbum_right")))
        connect(move, &KpMoveIconAction::dropped, view, &KpImageIconView::addItem);
    if (KpAlbumComboBox* box = page->findChild<KpAlbumComboBox*>(QStringLiteral("selectalbumbox_right"))) {
        // The selector's link to renamed albums is made in createWidget, so changes to the
        // controller's signals concern both places.
        connect(albums, &KpAlbumController::albumCreated, box, &KpAlbumComboBox::insertNewAlbum);
        connect(albums, &KpAlbumController::albumDeleted, box, &KpAlbumComboBox::albumDeleted);
    }
    return mode;
}

// Builds the album page from three rows, selector and album buttons, icon view, and selection
// buttons, then wires them and loads the starting album. The view is created before the selector
// because the selector's constructor takes it.
QWidget* KpAdminModeFactory::createWidget()
{
    const QString fg = myFactory ? myFactory->configOfWidget(QStringLiteral("Albumverwaltung"),
                                                             QStringLiteral("foreground"))
                                 : QString();
    const QString bg = myFactory ? myFactory->configOfWidget(QStringLiteral("Albumverwaltung"),
                                                             QStringLiteral("background"))
                                 : QString();
    QWidget* parent = createParent(QStringLiteral("album_tab"), fg, bg);
    KpAlbumWidget* page = new KpAlbumWidget(parent, "Albumverwaltung");
    QVBoxLayout* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // top row: album selector, thumbnail slider, new and rename
    QFrame* top = new QFrame(page);
    top->setObjectName(QStringLiteral("albumOperationsFrame"));
    QHBoxLayout* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(5, 5, 5, 5);
    topRow->setSpacing(5);

    // The album page takes pictures dropped from the left side and from the desktop.
    KpImageIconView* view = new KpImageIconView(page, true);
    view->setObjectName(QStringLiteral("iconviewalbum_right"));
    view->setFrameShape(QFrame::Box);
    view->setFrameShadow(QFrame::Plain);
    view->setLineWidth(0);
    page->setIconView(view);

    KpAlbumComboBox* selector = new KpAlbumComboBox(false, view, top, "selectalbumbox_right");
    selector->setObjectName(QStringLiteral("selectalbumbox_right"));
    if (myFactory)
        myFactory->makeActiveBaseColorWhite(selector);
    selector->setMinimumWidth(150);
    // The saved albums, as on the left side; the controller keeps both selectors in step.
    selector->addItems(KpAlbum::getAlbums());
    topRow->addWidget(selector);
    if (myFactory) {
        if (QSlider* slider = myFactory->createThumbSlider()) {
            slider->setParent(top);
            // Dragging is reported by the first signal even if the slider has tracking switched
            // off; the second also covers keyboard, wheel and changes made by code.
            connect(slider, &QSlider::sliderMoved, view, &KpImageIconView::setIconSizes);
            connect(slider, &QSlider::valueChanged, view, &KpImageIconView::setIconSizes);
            // The signals report only later changes, so the slider's present value is applied once
            // by hand.
            view->setIconSizes(slider->value());
            topRow->addWidget(slider);
        }
    }
    topRow->addStretch();
    QPushButton* newAlbum = controlButton(top, tr("New album"), tr("@Neues Album"), "newAlbum");
    QPushButton* renameAlbum =
        controlButton(top, tr("Rename album"), tr("@Album umbenennen"), "renameAlbum");
    topRow->addWidget(newAlbum);
    topRow->addWidget(renameAlbum);

    // bottom row: remove pictures, and the way to the cart when there are no mode buttons
    QFrame* bottom = new QFrame(page);
    bottom->setObjectName(QStringLiteral("selectionRowFrame"));
    QHBoxLayout* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(5, 5, 5, 5);
    bottomRow->setSpacing(5);
    QPushButton* remove =
        controlButton(bottom, tr("Remove pictures"), tr("@Bilder entfernen"), "rightDelete");
    // Nothing is selected yet; the view's hasSelection signal, connected below, switches the
    // button from then on.
    remove->setEnabled(false);
    bottomRow->addWidget(remove);
    bottomRow->addStretch();
    const bool useModes = KpApplicationConfig::instance()->useModes();
    KpProgramMode* cartMode = mainWindow
        ? mainWindow->findChild<KpProgramMode*>(QStringLiteral("shoppingCartMode"))
        : nullptr;
    // The cart button appears only without mode buttons and only if the cart mode is already a
    // child of the main window. The cart mode must therefore be created before this page, since
    // the search is not repeated later.
    if (!useModes && cartMode) {
        QPushButton* toCart = controlButton(bottom, tr("Shopping cart"), tr("@Zum Warenkorb"),
                                            "album_to_shoppingcart");
        connect(toCart, SIGNAL(clicked()), cartMode, SLOT(changeTo()));
        bottomRow->addWidget(toCart);
    }

    layout->addWidget(top);
    if (myFactory)
        myFactory->insertHorizontalLine(page, layout);
    layout->addWidget(view);
    if (myFactory)
        myFactory->insertHorizontalLine(page, layout);
    layout->addWidget(bottom);

    KpConfig* config = KpConfig::instance();
    // textActivated is sent only when the user picks an entry, not when code changes the index.
    // The choice is stored in the configuration before the view loads the album.
    connect(selector, &QComboBox::textActivated, config, &KpConfig::setCurrentAlbum);
    connect(selector, &QComboBox::textActivated, view, &KpImageIconView::setAlbum);
    // The selector moves to the new entry first, then the view follows, so both name the same
    // album.
    connect(selector, &KpAlbumComboBox::possibleChangeOnNewAlbum, selector,
            &KpAlbumComboBox::setThisItem);
    connect(selector, &KpAlbumComboBox::possibleChangeOnNewAlbum, view, &KpImageIconView::setAlbum);
    KpAlbumController* albums = KpAlbumController::instance(mainWindow);
    albums->setRightComboBox(selector);
    connect(albums, &KpAlbumController::albumRenamed, selector, &KpAlbumComboBox::renameEntry);
    connect(remove, &QPushButton::clicked, view, &KpImageIconView::deleteItem);
    connect(renameAlbum, &QPushButton::clicked, albums, &KpAlbumController::renameAlbum);
    connect(newAlbum, &QPushButton::clicked, albums, &KpAlbumController::createAlbum);
    connect(view, &KpImageIconView::hasSelection, remove, &QPushButton::setEnabled);

    // The selector names the album the view starts with.
    const QString initial = config->initialDirectory();
    // A negative index means that the starting album is not in the list; the selector then keeps
    // its current entry, while the view is still given that album.
    const int shown = selector->indexOfEntry(initial);
    // The qualified call goes straight to the QComboBox version, past one that KpAlbumComboBox may
    // define.
    if (shown >= 0)
        selector->QComboBox::setCurrentIndex(shown);
    // Needed because setting the index in code sends no textActivated, so the connection above
    // does not load the album.
    view->setAlbum(initial);
    return page;
}
