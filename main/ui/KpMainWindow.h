#ifndef KPMAINWINDOW_H
#define KPMAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>

class QAction;
class QCloseEvent;
class QDialog;
class QEvent;
class QMenu;
class KpEE;
class KpInfoWindow;
class KpInfoWindowPrice;
class KpInfoWindowStore;
class KpOrderController;
class KpOrderWidget;
class KpProgramMode;
class KpQuitHandler;

class KpMainWindow;
// The one main window of the program; set when the UI factory builds it.
extern KpMainWindow* mainApplicationWindow;

// The one top-level window of the ordering client: menus, program modes, the
// two custom events of the host, the quit handshake and the restart.
class KpMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Menu-bar id of the Album menu; the album-management mode switches it.
    enum { AlbumMenuId = 3 };

    explicit KpMainWindow(QWidget* parent = nullptr, const char* name = nullptr);
    ~KpMainWindow() override;

    // True when no product is open in the editor, or when the editor agreed to end (its own
    // question); false when the customer kept the product in the editor.
    bool endEditingFirst();

    void createMenubar();

    // Program modes, in the order of registration.
    virtual void addMode(KpProgramMode* mode);
    void changeMode(KpProgramMode* mode);
    QList<KpProgramMode*> modeList() const { return modes; }
    KpProgramMode* currentMode() const { return activeMode; }

    // Quit handlers, told before the program quits (in registration order).
    static void notifyQuit(KpQuitHandler* handler);
    // Takes a handler off the list; a handler calls it before it goes away.
    static void denotifyQuit(KpQuitHandler* handler);
    static int quitHandlerCount();
    void walkQuitList();

    // The one crop dialog and the one picture-editor dialog of the program.
    void addImageCropDialog(QDialog* dialog);
    QDialog* imageCropDialog();
    void addDialog(QDialog* dialog);
    QDialog* imageEditorDialog();
    // Builders that register the two dialogs when they are first asked for: the program
    // starts without building dialogs nobody may open.
    void addImageDialogBuilders(std::function<void()> editor, std::function<void()> crop);
    // The dialogs, built if their builders are waiting; null when there is none.
    QDialog* imageCropDialogIfAny();
    QDialog* imageEditorDialogIfAny();

    KpInfoWindow* addFooterWindow(const QString& name, const QString& title);

    // Id-based menu entries. menuName is the object name of a menu below the window.
    void enableMenuItem(QString menuName, int id, bool enabled);
    // The menu entry with that id of the named menu; null when none.
    QAction* menuItem(const QString& menuName, int id) const;
    // The menu-bar item with that id (for example AlbumMenuId); null when none.
    QAction* menuBarItem(int id) const;
    // Enables or disables the menu-bar item with that id; false when none has it.
    bool setMenuBarItemEnabled(int id, bool enabled);
    // Every entry the menu bar builder made, by its key ("file.update", "album.delete" ...).
    QAction* action(const QString& key) const { return actions.value(key); }
    QStringList actionKeys() const { return actions.keys(); }

    int deleteAlbumId() const { return deleteAlbumItemId; }
    int renameAlbumId() const { return renameAlbumItemId; }
    QMenu* albumPopup() const { return albumMenu; }

    // Restart: the editing ends first, then the program leaves its event loop without the
    // regular quit's clean-up (the cart, its pictures and the albums stay as they are); the
    // new process is started once the event loop has ended (see runRequestedRestart).
    static bool restartRequested();
    // Whether the program is on its way out: a quit (regular or after a failure) or a restart
    // has ended the event loop.
    static bool quitRequested();
    // Starts the requested new process (once). The start-up sequence calls it
    // after its event loop has returned; it runs by itself at the very end of
    // the application object otherwise.
    static bool runRequestedRestart();
    // How a new process is started (tests record the call instead).
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void setProcessStarter(ProcessStarter starter);
    // Forgets a requested restart and quit (tests run several starts in one process).
    static void resetRestartRequest();
    // The restart with other arguments (an order wizard starts the next run with its order
    // command); the product in the editor ends first, as for every restart.
    bool restartWith(const QStringList& arguments);
    // Ends the program after a failure, without the regular quit's clean-up, as a restart
    // does but without a new run; the product in the editor ends first. False (the program
    // goes on) when the customer keeps the product in the editor.
    bool quitKeepingData();

    // The cart panel, stored by the shopping-cart mode factory; not owned.
    KpOrderWidget* orderWidget = nullptr;

public slots:
    void changeToAlbum();
    void quitApp();
    // Restarts the program with the single argument "-restart"; false (nothing happens) when
    // the customer keeps a product in the editor.
    bool quitAppAndRestart();

    void showPrice();
    void showDealerListWindow();
    void showAGB();
    void showDeliveryCharge();
    void showQualityInfoWindow();
    void showContactWindow();
    void showPrivacyWindow();
    void showImprintWindow();
    void execHistoryOrdersDialog();
    void startPreferences();
    void startPreferencesOnShoppingCartScreen();
    void bugReport();
    void onlineSupport();
    void resetCountry();
    void resetApplication();

    void about();
    void config();
    void godMode();
    void ee2();

    void enableDeleteAlbum(bool enabled);
    void setSaveImageEnabled(bool enabled);
    void setSaveImageAsEnabled(bool enabled);
    void hideSpecialMenues();
    void showSpecialMenues();
    void forceUpdate();

signals:
    void deleteAlbum();
    void newAlbum();
    void renameAlbum();
    void createBugReport();
    void showModes();
    void saveImageFired();
    void saveImageAsFired();
    void markMove();
    void markAll();
    void markOff();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private slots:
    void internalNewAlbum();
    void internalRenameAlbum();
    void internalDeleteAlbum();

private:
    // What every end of the program does first: the albums' picture jobs stop and the quit
    // handlers keep what they hold (a picture's unsaved edits).
    void stopRunningWork();
    // Ends the event loop without the regular quit's clean-up.
    void leaveWithoutCleanUp();
    // Set once the program is on its way out without the regular quit (a restart, the end
    // after a failure): closing the window then runs no regular quit.
    bool leavingWithoutCleanUp = false;
    // How an entry meets a product open in the product editor.
    enum class WhileEditing
    {
        // Its slot runs as it is: its job leaves the cart and the editor alone, ends the
        // editing itself (Quit, opening a saved product), or its menu is greyed out.
        AsItIs,
        // The editing ends first (the editor's own question); when the customer keeps the
        // product in the editor, nothing is done.
        EndsEditing
    };
    QAction* addEntry(QMenu* menu, const QString& key, const QString& text, const QObject* receiver,
                      const char* member, int shortcutKey = 0,
                      WhileEditing whileEditing = WhileEditing::AsItIs);
    void showInfoWindow(QWidget* window);

    int deleteAlbumItemId;
    int renameAlbumItemId;
    int saveImageItemId;
    int saveImageAsItemId;
    QMenu* fileMenu;
    QMenu* albumMenu;
    KpInfoWindowPrice* priceWindow;
    KpInfoWindow* qualityInfoWindow;
    KpInfoWindow* agbWindow;
    KpInfoWindow* deliveryChargeWindow;
    KpInfoWindowStore* dealerListWindow;
    KpInfoWindow* contactWindow;
    KpInfoWindow* privacyWindow;
    KpInfoWindow* imprintWindow;
    QList<KpProgramMode*> modes;
    KpProgramMode* activeMode;
    QPointer<QDialog> registeredEditorDialog;
    QPointer<QDialog> registeredCropDialog;
    std::function<void()> editorDialogBuilder;
    std::function<void()> cropDialogBuilder;

    // The menu-bar items by id, and every entry by its key.
    QMap<int, QAction*> menuBarItems;
    QMap<QString, QAction*> actions;
    KpOrderController* orderController;
};

#endif
