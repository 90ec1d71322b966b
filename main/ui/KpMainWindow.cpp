#include "KpMainWindow.h"

#include "KpAlbum.h"
#include "KpAlbumAbstract.h"
#include "KpAlbumController.h"
#include "KpApplicationConfig.h"
#include "KpCompat.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpDestroyPluginEvent.h"
#include "KpEE.h"
#include "KpEventShowMessage.h"
#include "KpFatal.h"
#include "KpGetImages.h"
#include "KpImageReaper.h"
#include "KpInfoDialogOrderHistory.h"
#include "KpInfoWindow.h"
#include "KpInfoWindowPrice.h"
#include "KpInfoWindowStore.h"
#include "KpLumoraController.h"
#include "KpLumoraFactory.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderController.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpPreferencesScreen.h"
#include "KpProgramMode.h"
#include "KpQuitHandler.h"
#include "KpTR.h"
#include "HelpWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QProcess>
#include <QUrl>

#include <utility>

KpMainWindow* mainApplicationWindow = nullptr;

namespace {

// One registered quit handler. Handlers that are QObjects are watched, so a
// handler that was destroyed without taking itself off the list is skipped.
struct QuitEntry
{
    KpQuitHandler* handler;
    QPointer<QObject> object;
    bool watched;
};

// Never destroyed: handlers take themselves off the list in their destructors, which may
// run during the program's very end.
QList<QuitEntry>& onQuitList()
{
    static QList<QuitEntry>* list = new QList<QuitEntry>;
    return *list;
}

bool stillListed(const KpQuitHandler* handler)
{
    for (const QuitEntry& entry : std::as_const(onQuitList())) {
        if (entry.handler == handler)
            return true;
    }
    return false;
}

struct RestartState
{
    // The program is on its way out: a quit or a restart was asked for.
    bool quitting = false;
    bool requested = false;
    bool started = false;
    QString program;
    QStringList arguments;
    QString workingDirectory;
    KpMainWindow::ProcessStarter starter;
};

RestartState& restartState()
{
    static RestartState state;
    return state;
}

// Whenever the main window is part of the program, so are the UI factories of the editions
// (the edition choice finds them by name).
const bool editionsKnown = (KpLumoraFactory::registerEditions(), true);

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments, restartState().workingDirectory);
}

void restartAtTheEnd()
{
    KpMainWindow::runRequestedRestart();
}

QString tr2(const char* english, const char* german, const char* comment = nullptr)
{
    return KpTR::TRANSLATE(KpMainWindow::tr(english, comment), KpMainWindow::tr(german, comment));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the menu bar

KpMainWindow::KpMainWindow(QWidget* parent, const char* name)
    : QMainWindow(parent, Qt::WindowFlags())
    , deleteAlbumItemId(-1)
    , renameAlbumItemId(-1)
    , saveImageItemId(-1)
    , saveImageAsItemId(-1)
    , fileMenu(nullptr)
    , albumMenu(nullptr)
    , priceWindow(nullptr)
    , qualityInfoWindow(nullptr)
    , agbWindow(nullptr)
    , deliveryChargeWindow(nullptr)
    , dealerListWindow(nullptr)
    , contactWindow(nullptr)
    , privacyWindow(nullptr)
    , imprintWindow(nullptr)
    , activeMode(nullptr)
    , registeredEditorDialog(nullptr)
    , registeredCropDialog(nullptr)
    , orderController(nullptr)
{
    Q_UNUSED(editionsKnown);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The window is published once it exists; the UI factory sets it as well.
    if (!mainApplicationWindow)
        mainApplicationWindow = this;

    createMenubar();
    fileMenu = nullptr;

    KpApplicationConfig* config = KpApplicationConfig::instance();
    setWindowTitle(config ? config->programName() : QString());

    // The two hidden key sequences; their texts come from the configuration.
    const QString developerSequence = config ? config->developerModeKeySequence() : QString();
    const QString jokeSequence = config ? config->jokeKeySequence() : QString();
    if (!developerSequence.isEmpty()) {
        KpEE* detector = new KpEE(developerSequence, this, SLOT(godMode()));
        detector->setParent(this);
    }
    if (!jokeSequence.isEmpty()) {
        KpEE* detector = new KpEE(jokeSequence, this, SLOT(ee2()));
        detector->setParent(this);
    }

    KpLumoraController::instance()->setMainWindow(this);
    KpPLUGIN::KpMessageBox::setBugReportHandler([]() {
        if (mainApplicationWindow)
            mainApplicationWindow->bugReport();
    });
}

namespace {

// The main windows with a product open in the product editor (between hideSpecialMenues and
// showSpecialMenues).
QSet<const KpMainWindow*>& editorSessions()
{
    static QSet<const KpMainWindow*> windows;
    return windows;
}

// The Album menu and the mode menu of a window: those that hideSpecialMenues greys out.
QList<QMenu*> specialMenuesOf(const KpMainWindow* window, QMenu* albumMenu)
{
    QList<QMenu*> menus;
    if (albumMenu)
        menus << albumMenu;
    if (QMenu* modeMenu = window->findChild<QMenu*>(QStringLiteral("modePopup")))
        menus << modeMenu;
    return menus;
}

// The entries of a menu and of its submenus.
void collectEntries(QMenu* menu, QList<QAction*>& entries)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            collectEntries(sub, entries);
        else if (!a->isSeparator())
            entries << a;
    }
}

// Swallows the shortcuts of the entries it watches while its window has a product in the
// editor: a greyed-out menu still lets its entries' shortcuts through (Ctrl+1, Ctrl+N, ...).
class KpEditorShortcutGate : public QObject
{
public:
    explicit KpEditorShortcutGate(KpMainWindow* window) : QObject(window), window(window)
    {
        setObjectName(QStringLiteral("editorShortcutGate"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Shortcut && editorSessions().contains(window)) {
            if (auto* entry = qobject_cast<QAction*>(watched))
                qDebug().noquote() << "KpMainWindow --- INFO: shortcut of" << entry->text()
                                   << "ignored while a product is open in the editor.";
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    KpMainWindow* window;
};

} // namespace

KpMainWindow::~KpMainWindow()
{
    editorSessions().remove(this);
    if (mainApplicationWindow == this)
        mainApplicationWindow = nullptr;
    if (KpLumoraController::instance()->mainWindowReference() == this)
        KpLumoraController::instance()->setMainWindow(nullptr);
    // The information windows have no parent; only this window knows them.
    delete priceWindow;
    delete qualityInfoWindow;
    delete agbWindow;
    delete deliveryChargeWindow;
    delete dealerListWindow;
    delete contactWindow;
    delete privacyWindow;
    delete imprintWindow;
}

QAction* KpMainWindow::addEntry(QMenu* menu, const QString& key, const QString& text,
                                const QObject* receiver, const char* member, int shortcutKey,
                                WhileEditing whileEditing)
{
    QAction* a = new QAction(text, menu);
    a->setShortcut(shortcutKey ? QKeySequence(Qt::CTRL | Qt::Key(shortcutKey)) : QKeySequence());
    if (receiver && member && whileEditing == WhileEditing::EndsEditing) {
        // The slot is called by name once the editing has ended (or when nothing is edited).
        QByteArray slot(member + 1);
        slot.truncate(slot.indexOf('('));
        QPointer<QObject> target(const_cast<QObject*>(receiver));
        connect(a, &QAction::triggered, this, [this, target, slot]() {
            if (target && endEditingFirst())
                QMetaObject::invokeMethod(target, slot.constData(), Qt::DirectConnection);
        });
    } else if (receiver && member) {
        connect(a, SIGNAL(triggered()), receiver, member);
    }
    KpCompat::insertItem(menu, a);
    actions.insert(key, a);
    return a;
}

void KpMainWindow::createMenubar()
{
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    KpGetImages* chooser = KpGetImages::instance();
    KpLumoraController* controller = KpLumoraController::instance();
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const bool dirview = factory ? factory->hasDirview() : false;
    const bool albums = factory ? factory->hasAlbum() : false;
    const bool offerFiles = config ? config->offerOpenFileAndDir() : true;
    QMenuBar* bar = menuBar();

    // File
    fileMenu = new QMenu(tr2("File", "@Ablage", "MAC"), this);
    fileMenu->setObjectName(QStringLiteral("myFilePopup"));
    if (!dirview) {
        addEntry(fileMenu, QStringLiteral("file.addPictures"),
                 tr2("Add Pictures...", "@Bilder hinzufügen..."), chooser, SLOT(getFile()));
    } else {
        QMenu* open = new QMenu(fileMenu);
        open->setObjectName(QStringLiteral("myImportPopup"));
        if (offerFiles) {
            addEntry(open, QStringLiteral("file.open.directory"),
                     tr2("Directory...", "@Verzeichnis..."), chooser, SLOT(getDirectory()));
            addEntry(open, QStringLiteral("file.open.file"), tr2("File...", "@Datei..."), chooser,
                     SLOT(getFile()));
        }
        if (!offerFiles && !albums) {
            addEntry(fileMenu, QStringLiteral("file.openProduct"),
                     tr2("Open product...", "@Produkt öffnen..."), controller,
                     SLOT(menuLoadContainer()));
            delete open;
            open = nullptr;
        } else {
            addEntry(open, QStringLiteral("file.open.product"), tr2("Product...", "@Produkt..."),
                     controller, SLOT(menuLoadContainer()));
        }
        if (albums && open) {
            addEntry(open, QStringLiteral("file.open.album"), tr2("Album...", "@Album..."),
                     KpAlbumController::instance(nullptr), SLOT(selectAlbum()));
        }
        if (open) {
            open->setTitle(tr2("Open", "@Ö&ffnen"));
            KpCompat::insertMenu(fileMenu, open);
            actions.insert(QStringLiteral("file.open"), open->menuAction());
        }
    }
    menuBarItems.insert(KpCompat::insertMenu(bar, fileMenu), fileMenu->menuAction());

    // "Update" keeps Ctrl+R; "Rename..." gets no shortcut (an ambiguous shortcut fires neither).
    addEntry(fileMenu, QStringLiteral("file.update"), tr2("Update", "@Aktualisieren"), this,
             SLOT(forceUpdate()), Qt::Key_R);
#ifndef Q_OS_MACOS
    // Mac OS X offers Quit in its application menu; elsewhere the File menu carries it.  It
    // closes the window, so the quit handshake runs as for the window's close button.
    fileMenu->addSeparator();
    addEntry(fileMenu, QStringLiteral("file.quit"), tr2("Quit", "@Beenden"), this, SLOT(close()),
             Qt::Key_Q)
        ->setMenuRole(QAction::QuitRole);
#endif

    // Modes: the program modes of the edition put their entries here ("Ctrl+" and the mode's
    // number) while the main screen is built; entering a mode through it switches its page and
    // its menu-bar item.
    QMenu* modeMenu = new QMenu(tr2("Modes", "@Modi"), this);
    modeMenu->setObjectName(QStringLiteral("modePopup"));
    menuBarItems.insert(KpCompat::insertMenu(bar, modeMenu), modeMenu->menuAction());
    // A mode chosen there is shown: the portal page (or another page of the stack) gives way
    // to the main page with the modes.  Entries of submenus report here as well.
    connect(modeMenu, &QMenu::triggered, this,
            [](QAction*) { KpLumoraController::instance()->changeToMainWindow(); });

    // Album
    if (albums) {
        albumMenu = new QMenu(tr2("Album", "@Album"), this);
        albumMenu->setObjectName(QStringLiteral("albumPopup"));
        menuBarItems.insert(KpCompat::insertMenu(bar, albumMenu, AlbumMenuId), albumMenu->menuAction());
        QAction* work = addEntry(albumMenu, QStringLiteral("album.workOnAlbums"),
                                 tr2("Album", "@Alben bearbeiten"), nullptr, nullptr);
        work->setObjectName(QStringLiteral("workOnAlbums_action"));
        addEntry(albumMenu, QStringLiteral("album.new"), tr2("&New Album...", "@&Neues Album..."), this,
                 SLOT(internalNewAlbum()), Qt::Key_N);
        renameAlbumItemId = KpCompat::idOf(addEntry(albumMenu, QStringLiteral("album.rename"),
                                                    tr2("Rename...", "@Umbenennen..."), this,
                                                    SLOT(internalRenameAlbum())));
        deleteAlbumItemId = KpCompat::idOf(addEntry(albumMenu, QStringLiteral("album.delete"),
                                                    tr2("Delete", "@Löschen"), this,
                                                    SLOT(internalDeleteAlbum()), Qt::Key_D));
        QAction* slideshow = addEntry(albumMenu, QStringLiteral("album.slideshow"),
                                      tr2("Slideshow", "@Dia-Show"), nullptr, nullptr, Qt::Key_S);
        slideshow->setObjectName(QStringLiteral("diashow_action"));
    }

    // Order
    QMenu* orderMenu = new QMenu(tr2("Order", "@Auftrag"), this);
    orderMenu->setObjectName(QStringLiteral("ordermanagementPopup"));
    menuBarItems.insert(KpCompat::insertMenu(bar, orderMenu), orderMenu->menuAction());
    orderController = new KpOrderController(this);
    // Opening a saved cart into this one and saving this one take the product in the editor
    // as the commands "loadorder" and "saveorder" do: the saved cart (or the name) is chosen
    // first, and the editing ends only when the cart is replaced or saved, so a closed choice
    // leaves the product in the editor.  Deleting a saved cart never touches the current one.
    addEntry(orderMenu, QStringLiteral("order.open"), tr2("Open Order...", "@Auftrag öffnen..."),
             orderController, SLOT(load()));
    addEntry(orderMenu, QStringLiteral("order.saveAs"),
             tr2("Save Order As...", "@Auftrag speichern unter..."), orderController, SLOT(save()));
    addEntry(orderMenu, QStringLiteral("order.delete"), tr2("Delete Order...", "@Auftrag löschen..."),
             orderController, SLOT(remove()));
    const QString loginType = config ? config->loginType() : QString();
    if (loginType == QLatin1String("must_login") || loginType == QLatin1String("may_login")) {
        orderMenu->addSeparator();
        addEntry(orderMenu, QStringLiteral("order.history"), tr2("Order History", "@Auftragshistorie"),
                 this, SLOT(execHistoryOrdersDialog()));
    }

    // Update
    QMenu* updateMenu = new QMenu(tr2("Update", "@Aktualisierung"), this);
    updateMenu->setObjectName(QStringLiteral("updatePopup"));
    menuBarItems.insert(KpCompat::insertMenu(bar, updateMenu), updateMenu->menuAction());
    addEntry(updateMenu, QStringLiteral("update.programVersion"),
             tr2("Program Version", "@Programmversion"), controller, SLOT(checkLatestVersion()));
    addEntry(updateMenu, QStringLiteral("update.priceList"),
             tr2("Price List && Products", "@Preise && Produkte"), controller,
             SLOT(updateProductList()));
    addEntry(updateMenu, QStringLiteral("update.preferences"), tr2("Preferences", "@Einstellungen"),
             this, SLOT(startPreferences()))
        ->setMenuRole(QAction::PreferencesRole);

    bar->addSeparator();

    // Help
    QMenu* helpMenu = new QMenu(tr2("&Help", "@&Hilfe", "X11/MAC"), this);
    addEntry(helpMenu, QStringLiteral("help.priceList"), tr2("Price List", "@Preisübersicht"), this,
             SLOT(showPrice()));
    addEntry(helpMenu, QStringLiteral("help.shippingCost"), tr2("Shipping cost", "@Versandkosten"), this,
             SLOT(showDeliveryCharge()));
    addEntry(helpMenu, QStringLiteral("help.terms"), tr2("Terms and conditions", "@AGB"), this,
             SLOT(showAGB()));
    helpMenu->addSeparator();
    // The help window is built when it is first shown (the factory keeps it).
    QAction* help = addEntry(helpMenu, QStringLiteral("help.help"), tr2("Help", "@Hilfe"), nullptr,
                             nullptr, Qt::Key_H);
    if (factory) {
        connect(help, &QAction::triggered, this, [factory]() {
            if (HelpWindow* window = factory->helpWindow())
                window->setContextSensitiveContent();
        });
    }
    addEntry(helpMenu, QStringLiteral("help.configuration"), tr2("Configuration", "@Konfiguration"),
             this, SLOT(config()));
    if (config && !config->onlineSupportURL().isEmpty()) {
        addEntry(helpMenu, QStringLiteral("help.onlineSupport"),
                 tr2("Online Support", "@Online Support"), this, SLOT(onlineSupport()));
    }
    addEntry(helpMenu, QStringLiteral("help.reportError"), tr2("Report error...", "@Fehler Melden..."),
             this, SLOT(bugReport()));
    addEntry(helpMenu, QStringLiteral("help.about"), tr2("About", "@Über"), this, SLOT(about()))
        ->setMenuRole(QAction::AboutRole);
    menuBarItems.insert(KpCompat::insertMenu(bar, helpMenu), helpMenu->menuAction());

    helpMenu->addSeparator();
    KpCountryList* countries = KpCountryList::instance();
    if ((countries && countries->toQStringList().size() > 1) || KpConfig::staticNumCountries > 1) {
        // The lab's name of the country ("Bosnia & Herzegovina") as it stands.
        const QString countryName = KpPLUGIN::KpMessageText::menuText(
            countries ? countries->country(KpConfig::instance()->country()) : QString());
        addEntry(helpMenu, QStringLiteral("help.resetCountry"),
                 tr2("Reset country selection (%1)", "@Landauswahl zurücksetzen (%1)").arg(countryName),
                 this, SLOT(resetCountry()));
    }
    // Both resets restart the program (and remove its data): each asks its own question
    // first, and only once the customer confirmed it does the editing end, as for Quit.
    addEntry(helpMenu, QStringLiteral("help.resetApplication"),
             tr2("Reset application", "@Anwendung zurücksetzen"), this, SLOT(resetApplication()));
}

// ---------------------------------------------------------------------------------------------
// Program modes

void KpMainWindow::addMode(KpProgramMode* mode)
{
    if (mode)
        modes.append(mode);
}

void KpMainWindow::changeMode(KpProgramMode* mode)
{
    if (activeMode)
        emit showModes();
    if (mode == activeMode || !mode)
        return;
    // While a product is open in the editor, every way into another mode ends the editing
    // first, with the editor's own question (as the cart button does); its end leaves the
    // editor mode for the cart.
    if (mode->objectName() != QLatin1String("productPluginMode") && !endEditingFirst())
        return;
    // The editor's end shows the cart; the mode asked for may be that one.
    if (mode == activeMode)
        return;
    if (activeMode)
        activeMode->leave();
    activeMode = mode;
    activeMode->enter();
}

bool KpMainWindow::endEditingFirst()
{
    return !editorSessions().contains(this) || KpPlugin::endEdit(true);
}

void KpMainWindow::changeToAlbum()
{
    KpLumoraController::instance()->changeToMainWindow();
    for (KpProgramMode* mode : std::as_const(modes)) {
        QWidget* page = mode ? mode->mainWidget() : nullptr;
        if (page && page->objectName() == QLatin1String("Albumverwaltung")) {
            changeMode(mode);
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Custom events and quitting

bool KpMainWindow::event(QEvent* e)
{
    if (e->type() == KpDestroyPluginEvent::EventType) {
        KpPlugin::unload();
        return true;
    }
    if (e->type() == KpEventShowMessage::EventType) {
        auto* message = static_cast<KpEventShowMessage*>(e);
        KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Information, message->title(), message->text(),
                                       QMessageBox::Ok, QMessageBox::Ok);
        return true;
    }
    return QMainWindow::event(e);
}

void KpMainWindow::closeEvent(QCloseEvent* e)
{
    // On the way out after a restart or a failure the window closes as it is: closing it is no
    // regular quit, whose clean-up would empty the cart in the editions that do so.
    if (leavingWithoutCleanUp) {
        e->accept();
        return;
    }
    if (!KpLumoraController::instance()->quitGracefully()) {
        e->ignore();
        return;
    }
    e->accept();
    quitApp();
}

void KpMainWindow::quitApp()
{
    stopRunningWork();
    QString importAlbum = KpConfig::pluginImportAlbumName();
    KpAlbum::remove(importAlbum);
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    // The current-cart file stays while it is the only record of lines the start left out
    // and could not keep yet.
    if (factory && factory->emptyOrderOnRegularQuit() && KpOrder::instance()->keepLeftOutLines())
        KpOrder::instance()->removeCurrent();
    KpImageReaper::reapUnusedImages();
    restartState().quitting = true;
    QCoreApplication::quit();
}

void KpMainWindow::stopRunningWork()
{
    KpAlbumAbstract::cancelAllFutures();
    walkQuitList();
}

void KpMainWindow::leaveWithoutCleanUp()
{
    stopRunningWork();
    // Quitting closes the windows first; this one then closes without the regular quit.
    leavingWithoutCleanUp = true;
    restartState().quitting = true;
    QCoreApplication::quit();
}

bool KpMainWindow::quitKeepingData()
{
    if (!endEditingFirst()) {
        qDebug() << "KpMainWindow::quitKeepingData --- INFO: the product stays in the editor; "
                    "the program goes on.";
        return false;
    }
    // The data kept are the cart as shown, or the customer knows which changes are not.
    KpOrder::instance()->saveBeforeLeaving(false);
    leaveWithoutCleanUp();
    return true;
}

bool KpMainWindow::quitAppAndRestart()
{
    return restartWith({QStringLiteral("-restart")});
}

bool KpMainWindow::restartWith(const QStringList& arguments)
{
    // Every restart leaves the product editor, as Quit does: a product open there ends its
    // editing first, with the editor's own question; keeping it there keeps the program.
    if (!endEditingFirst()) {
        qDebug() << "KpMainWindow::restartWith --- INFO: the product stays in the editor; no restart.";
        return false;
    }
    // The next run reads the cart as shown, or the customer knows which changes it lacks. The
    // roads here may have changed the settings already (a new data folder, no country): no
    // Cancel is offered.
    KpOrder::instance()->saveBeforeLeaving(false);
    // The new process is started only after this one has left its event loop, so two
    // instances never work on one data root at the same time.
    RestartState& state = restartState();
    if (!state.requested) {
        state.requested = true;
        state.started = false;
        state.arguments = arguments;
        state.program = QCoreApplication::applicationFilePath();
        state.workingDirectory = QDir::currentPath();
        static bool postRoutineAdded = false;
        if (!postRoutineAdded) {
            qAddPostRoutine(restartAtTheEnd);
            postRoutineAdded = true;
        }
    }
    qDebug() << "KpMainWindow::restartWith --- INFO: restart requested.";
    // A restart is no regular quit: nothing is cleaned up, so the next run finds the cart,
    // its pictures and the albums as they are now (also in the editions that empty the cart
    // when the customer quits).
    leaveWithoutCleanUp();
    return true;
}

bool KpMainWindow::restartRequested()
{
    return restartState().requested;
}

bool KpMainWindow::quitRequested()
{
    return restartState().quitting;
}

bool KpMainWindow::runRequestedRestart()
{
    RestartState& state = restartState();
    if (!state.requested || state.started)
        return false;
    state.started = true;
    const QStringList arguments = state.arguments;
    const bool ok = state.starter ? state.starter(state.program, arguments)
                                  : startDetachedProcess(state.program, arguments);
    if (!ok)
        qWarning() << "KpMainWindow::runRequestedRestart --- WARNING: could not start" << state.program;
    return ok;
}

void KpMainWindow::setProcessStarter(ProcessStarter starter)
{
    restartState().starter = std::move(starter);
}

void KpMainWindow::resetRestartRequest()
{
    RestartState& state = restartState();
    state.quitting = false;
    state.requested = false;
    state.started = false;
    state.program.clear();
    state.arguments.clear();
}

void KpMainWindow::notifyQuit(KpQuitHandler* handler)
{
    if (!handler)
        return;
    QObject* object = dynamic_cast<QObject*>(handler);
    onQuitList().append(QuitEntry{handler, QPointer<QObject>(object), object != nullptr});
}

void KpMainWindow::denotifyQuit(KpQuitHandler* handler)
{
    QList<QuitEntry>& list = onQuitList();
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).handler == handler)
            list.removeAt(i);
    }
}

int KpMainWindow::quitHandlerCount()
{
    return onQuitList().size();
}

void KpMainWindow::walkQuitList()
{
    // A copy: a handler may take itself off the list while it is told.
    const QList<QuitEntry> list = onQuitList();
    for (const QuitEntry& entry : list) {
        if (entry.watched && entry.object.isNull())
            continue; // destroyed without taking itself off the list
        if (!stillListed(entry.handler))
            continue; // taken off (or destroyed) by an earlier handler
        entry.handler->onQuit();
    }
}

// ---------------------------------------------------------------------------------------------
// Dialog registry

void KpMainWindow::addImageCropDialog(QDialog* dialog)
{
    if (registeredCropDialog)
        KpFatal::stop(QStringLiteral("*** ImageCropDialog already registered."));
    registeredCropDialog = dialog;
}

QDialog* KpMainWindow::imageCropDialog()
{
    if (!imageCropDialogIfAny())
        KpFatal::stop(QStringLiteral("*** No ImageCropDialog registered."));
    return registeredCropDialog;
}

QDialog* KpMainWindow::imageCropDialogIfAny()
{
    if (!registeredCropDialog && cropDialogBuilder)
        std::exchange(cropDialogBuilder, nullptr)();
    return registeredCropDialog;
}

void KpMainWindow::addDialog(QDialog* dialog)
{
    if (registeredEditorDialog)
        KpFatal::stop(QStringLiteral("*** ImageEditorDialog already registered."));
    registeredEditorDialog = dialog;
}

QDialog* KpMainWindow::imageEditorDialog()
{
    if (!imageEditorDialogIfAny())
        KpFatal::stop(QStringLiteral("*** No ImageEditorDialog registered."));
    return registeredEditorDialog;
}

QDialog* KpMainWindow::imageEditorDialogIfAny()
{
    if (!registeredEditorDialog && editorDialogBuilder)
        std::exchange(editorDialogBuilder, nullptr)();
    return registeredEditorDialog;
}

void KpMainWindow::addImageDialogBuilders(std::function<void()> editor, std::function<void()> crop)
{
    editorDialogBuilder = std::move(editor);
    cropDialogBuilder = std::move(crop);
}

// ---------------------------------------------------------------------------------------------
// Windows and dialogs

KpInfoWindow* KpMainWindow::addFooterWindow(const QString& name, const QString& title)
{
    KpInfoWindow* window = new KpInfoWindow(nullptr, nullptr);
    window->setWindowTitle(title);
    window->setObjectName(QStringLiteral("infowindow_") + name);
    window->setContent(name);
    return window;
}

void KpMainWindow::showInfoWindow(QWidget* window)
{
    if (!window)
        return;
    window->setVisible(true);
    window->raise();
}

void KpMainWindow::showAGB()
{
    if (!agbWindow)
        agbWindow = addFooterWindow(QStringLiteral("termsconditions"),
                                    tr2("Terms and Conditions", "@AGB"));
    showInfoWindow(agbWindow);
}

void KpMainWindow::showDeliveryCharge()
{
    if (!deliveryChargeWindow)
        deliveryChargeWindow = addFooterWindow(QStringLiteral("deliverycharge"),
                                               tr2("Shipping Cost", "@Versandkosten"));
    showInfoWindow(deliveryChargeWindow);
}

void KpMainWindow::showQualityInfoWindow()
{
    if (!qualityInfoWindow)
        qualityInfoWindow = addFooterWindow(QStringLiteral("qualityInfo"),
                                            tr2("Image Quality", "@Bildqualität"));
    showInfoWindow(qualityInfoWindow);
}

void KpMainWindow::showContactWindow()
{
    if (!contactWindow)
        contactWindow = addFooterWindow(QStringLiteral("contact"), tr2("Contact", "@Läden"));
    showInfoWindow(contactWindow);
}

void KpMainWindow::showPrivacyWindow()
{
    if (!privacyWindow)
        privacyWindow = addFooterWindow(QStringLiteral("privacy"),
                                        tr2("Data Privacy", "@Datensicherheit"));
    showInfoWindow(privacyWindow);
}

void KpMainWindow::showImprintWindow()
{
    if (!imprintWindow)
        imprintWindow = addFooterWindow(QStringLiteral("imprint"), tr2("Imprint", "@Impressum"));
    showInfoWindow(imprintWindow);
}

void KpMainWindow::showPrice()
{
    if (!priceWindow)
        priceWindow = new KpInfoWindowPrice(nullptr, nullptr);
    showInfoWindow(priceWindow);
}

void KpMainWindow::showDealerListWindow()
{
    if (!dealerListWindow)
        dealerListWindow = new KpInfoWindowStore(nullptr, nullptr);
    showInfoWindow(dealerListWindow);
}

void KpMainWindow::execHistoryOrdersDialog()
{
    QPointer<KpInfoDialogOrderHistory> dialog = new KpInfoDialogOrderHistory(this, nullptr);
    dialog->exec();
    delete dialog;
}

void KpMainWindow::startPreferences()
{
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    if (!factory) {
        qWarning() << "KpMainWindow::startPreferences --- WARNING: no UI factory.";
        return;
    }
    QPointer<KpPreferencesScreen> screen = factory->createPreferencesScreen(this);
    if (!screen)
        return;
    screen->exec();
    delete screen;
}

void KpMainWindow::startPreferencesOnShoppingCartScreen()
{
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    if (!factory) {
        qWarning() << "KpMainWindow::startPreferencesOnShoppingCartScreen --- WARNING: no UI factory.";
        return;
    }
    QPointer<KpPreferencesScreen> screen = factory->createPreferencesScreen(this);
    if (!screen)
        return;
    screen->execOnShoppingCartScreen();
    delete screen;
}

void KpMainWindow::bugReport()
{
    emit createBugReport();
}

void KpMainWindow::onlineSupport()
{
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const QUrl url(config ? config->onlineSupportURL() : QString());
    if (!url.isValid() || url.isEmpty()) {
        qWarning() << "KpMainWindow::onlineSupport --- WARNING: no online-support address.";
        return;
    }
    QDesktopServices::openUrl(url);
}

void KpMainWindow::resetCountry()
{
    KpCountryList* countries = KpCountryList::instance();
    const QString countryName = countries ? countries->country(KpConfig::instance()->country()) : QString();
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Question, tr2("Reset country selection.", "@Landauswahl zurücksetzen."),
        KpPLUGIN::KpMessageText::fill(
            tr2("The country selection (%1) will be reset, then the program will quit. At the next start "
                "of the program you are asked to select a country.",
                "@Die gespeicherte Landauswahl (%1) wird gelöscht, danach beendet sich das Programm. Beim "
                "nächsten Programmstart werden Sie neu aufgefordert, ein Land auszuwählen"),
            countryName),
        QMessageBox::Cancel, QMessageBox::NoButton);
    QAbstractButton* reset = box.addButton(
        tr2("Reset country selection and restart", "@Landauswahl zurücksetzen und Programm neu starten"),
        QMessageBox::AcceptRole);
    box.exec();
    // In server mode nothing is clicked: that is no confirmation.
    if (!box.clickedButton() || box.clickedButton() != reset)
        return;
    // Confirmed: the product in the editor ends before anything is reset; keeping it there
    // keeps the country too.
    if (!endEditingFirst())
        return;
    KpConfig::instance()->clearCountry();
    quitAppAndRestart();
}

void KpMainWindow::resetApplication()
{
    // The data folder is removed only once the customer confirmed the reset and the product
    // in the editor has ended (that product lies in the data folder).
    if (KpPlatformIndependent::cleanUpResources(false, [this] { return endEditingFirst(); }))
        quitAppAndRestart();
}

// ---------------------------------------------------------------------------------------------
// Menu state

void KpMainWindow::enableDeleteAlbum(bool enabled)
{
    if (albumMenu)
        KpCompat::setItemEnabled(albumMenu, deleteAlbumItemId, enabled);
}

void KpMainWindow::setSaveImageEnabled(bool enabled)
{
    enableMenuItem(QStringLiteral("myFilePopup"), saveImageItemId, enabled);
}

void KpMainWindow::setSaveImageAsEnabled(bool enabled)
{
    enableMenuItem(QStringLiteral("myFilePopup"), saveImageAsItemId, enabled);
}

void KpMainWindow::enableMenuItem(QString menuName, int id, bool enabled)
{
    QWidget* menu = findChild<QWidget*>(menuName);
    if (menu)
        KpCompat::setItemEnabled(menu, id, enabled);
}

QAction* KpMainWindow::menuItem(const QString& menuName, int id) const
{
    QWidget* menu = findChild<QWidget*>(menuName);
    return menu ? KpCompat::findItem(menu, id) : nullptr;
}

QAction* KpMainWindow::menuBarItem(int id) const
{
    return menuBarItems.value(id, nullptr);
}

bool KpMainWindow::setMenuBarItemEnabled(int id, bool enabled)
{
    QAction* item = menuBarItem(id);
    if (!item)
        return false;
    item->setEnabled(enabled);
    return true;
}

void KpMainWindow::hideSpecialMenues()
{
    editorSessions().insert(this);
    QObject* gate = findChild<QObject*>(QStringLiteral("editorShortcutGate"),
                                        Qt::FindDirectChildrenOnly);
    if (!gate)
        gate = new KpEditorShortcutGate(this);
    if (albumMenu)
        albumMenu->menuAction()->setEnabled(false);
    // The mode menu (greyed out by the product-editor mode) gets its entries after the menu
    // bar is built: they are looked up here.
    for (QMenu* menu : specialMenuesOf(this, albumMenu)) {
        QList<QAction*> entries;
        collectEntries(menu, entries);
        for (QAction* entry : std::as_const(entries))
            entry->installEventFilter(gate);
    }
}

void KpMainWindow::showSpecialMenues()
{
    editorSessions().remove(this);
    if (albumMenu)
        albumMenu->menuAction()->setEnabled(true);
}

void KpMainWindow::forceUpdate()
{
    if (KpOfflineClientFactory* factory = KpOfflineClientFactory::instance())
        factory->updateDirAlbumDirView(true);
}

void KpMainWindow::internalNewAlbum()
{
    emit newAlbum();
}

void KpMainWindow::internalRenameAlbum()
{
    emit renameAlbum();
}

void KpMainWindow::internalDeleteAlbum()
{
    emit deleteAlbum();
}
