#ifndef KPLUMORACONTROLLER_H
#define KPLUMORACONTROLLER_H

// The application controller: switches the pages of the main window, adds products to the
// cart, opens saved complex products, starts the order wizards after the checks that come
// before an order, decides whether the program may quit, and interprets command texts
// ("name(arg1,arg2);name2") from the command line, the portal page and other subsystems.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QWidget;
class QStackedWidget;
class KpMainWindow;
class KpControllerWidget;
class KpOrderWidget;
class KpOrderProgramMode;
class KpImageIconView;
class KpAbstractProduct;
class KpCPRContainer;
class KpWizardProductProperty;
namespace KpPLUGIN { class KpNewComplexProductParameter; }

class KpLumoraController : public QObject
{
    Q_OBJECT
public:
    static KpLumoraController* instance();

    // One command split into its parts: the name (empty when the text does not match
    // "^(\w+)(\((.+)\))?$") and the argument texts (split at ",", kept as they stand).
    struct Command
    {
        QString name;
        QStringList arguments;
        bool autofill = false;
        QString argument(int i) const { return i < arguments.size() ? arguments.at(i) : QString(); }
    };
    static Command parseCommand(const QString& text);
    // The names the interpreter knows, in the order in which they are compared.
    static QStringList commandNames();

    // Pages and widgets of the main screen; the UI factory sets them while it builds it.
    KpControllerWidget* portalWidget = nullptr;
    QWidget* mainPage = nullptr;
    QStackedWidget* pageStack = nullptr;
    KpOrderWidget* cartPage = nullptr;
    KpOrderProgramMode* cartMode = nullptr;
    KpImageIconView* sourceIconView = nullptr;
    QWidget* bottomButtons = nullptr;
    bool autofill = false;

    // The main window registers itself here when it is built.
    void setMainWindow(KpMainWindow* window) { mainWindow = window; }
    KpMainWindow* mainWindowReference() const { return mainWindow; }

    // Asks an open product editor to end with cancel; false when it refuses. Otherwise
    // switches to the cart mode.
    virtual bool terminateModes();
    // Every order wizard starts here only once an open product editor has ended (its own
    // question); false when the customer kept the product in the editor.
    bool endEditingFirst();
    bool isOrderModeActive() const;
    virtual bool setDefaultProduct(const QString& productID);
    virtual bool addSimpleProduct(const QString& productID);
    virtual bool addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container,
                                   bool freshlyCreated,
                                   KpPLUGIN::KpNewComplexProductParameter& parameter, bool edit);
    virtual bool addComplexProduct(const QString& productID,
                                   KpPLUGIN::KpNewComplexProductParameter& parameter);
    virtual bool addComplexProduct(const QString& productID);
    virtual bool addComplexProductWithTheme(const QString& productID,
                                            KpPLUGIN::KpNewComplexProductParameter& parameter);
    bool addComplexProductWithAutofill(const QString& productID,
                                       KpPLUGIN::KpNewComplexProductParameter& parameter);
    bool addComplexProductWithThemeDialog();
    virtual bool addComplexProductWizard(KpWizardProductProperty* wizard);

    // The checks before an order; true = the order may go on.
    virtual bool continueWithNotEnoughSpace();
    virtual bool continueWithBadQualityImages();
    virtual bool continueWithBigOrder();

    // Opens an outside address with the desktop's handler; only http, https and mailto.
    virtual bool openLink(const QString& address);
    // Whether the cart can be ordered as it is now: it has lines, the lab's price list offers
    // the product of each, and the product editor finds no fault in its complex products.
    // Otherwise one box tells the customer why and what to do, and false is answered.  The
    // order wizards ask again once the login has taken over the lab's price list.
    static bool cartCanBeOrdered();

public slots:
    void genericFunction(const QString& text);
    virtual void changeToPortal(const QString& name = QString());
    virtual void changeToMainWindow();
    void changeToMainWindowOnStartupIfInDocumentBasedModeAndNecessary();
    void startWizard();
    virtual void startWizardNet();
    virtual void startWizardResume();
    void startWizardResumeIfNeccessary();
    // The customer gives up the order of an interrupted transfer: closed on the server, then
    // the stored session removed; false (told in a box, the session kept) when the server
    // cannot be reached.
    virtual bool giveUpInterruptedOrder();
    virtual void startWizardCD();
    virtual void startHelp();
    virtual bool addComplexProductDialog();
    virtual void checkLatestVersion();
    virtual void updateProductList();
    virtual bool quitGracefully();
    void menuLoadContainer();
    virtual bool loadContainer(KpCPRContainer* myContainer, bool editProduct = true);
    virtual bool loadContainer();

protected:
    KpLumoraController();
    ~KpLumoraController() override;

    // Seams of the command interpreter and the quit handshake: each reaches one neighbour.
    // Asks the product editor to end with cancel (true when none is open).
    virtual bool askEditorToEnd();
    // Runs a slot of the main window ("showPrice", ...).
    virtual void invokeMainWindow(const char* slot);
    // Closes the main window from the event loop (the quit handshake decides).
    virtual void requestQuit();
    // Builds a product-property wizard with the named factory function and its arguments.
    virtual KpWizardProductProperty* createPropertyWizard(const QString& factory,
                                                          const QStringList& arguments,
                                                          bool autofill);
    // Runs a product-property wizard (see genericFunction) and deletes it.
    void runPropertyWizard(KpWizardProductProperty* wizard);
    // The cart's changeProductLine.
    virtual void changeCartProductLine(const QString& productLine);
    // Loads (save false) or saves (save true) a cart through the order controller.
    virtual void runOrderController(bool save);
    // Quit handshake: is the cart in need of saving, save it, empty it, the Save/Discard/
    // Cancel question (answers the QMessageBox standard button).
    virtual bool cartNeedsSave();
    virtual bool saveCartForQuit();
    virtual void emptyCart();
    virtual int askSaveBeforeQuit();
    // The current cart's file holds what the screen shows before the program ends, or the
    // customer chose to end without it; false keeps the program running.
    virtual bool cartFileWrittenForQuit();

    void runCommand(const Command& command);

private:
    friend struct KpLumoraControllerCommands;
    KpMainWindow* mainWindow = nullptr;
    static KpLumoraController* myInstance;
};

#endif // KPLUMORACONTROLLER_H
