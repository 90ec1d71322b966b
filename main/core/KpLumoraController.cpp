#include "KpLumoraController.h"
#include "KpMessageText.h"

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpCDOrderWizard.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpControllerWidget.h"
#include "KpCustomersInput.h"
#include "KpInfoDialogNewComplexProduct.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpNewComplexProductParameter.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderCheck.h"
#include "KpOrderController.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpOrderWidget.h"
#include "KpPlatformIndependent.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpProductPluginInterface.h"
#include "KpProductPluginMode.h"
#include "KpProgramMode.h"
#include "KpStoppedLines.h"
#include "KpTR.h"
#include "KpTheme.h"
#include "KpUpdateWizard.h"
#include "KpWizardFactory.h"
#include "KpWizardOrderCD.h"
#include "KpWizardOrderNet.h"
#include "KpWizardOrderResume.h"
#include "KpWizardProductProperty.h"
#include "KpXmlText.h"
#include "HelpWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QMetaObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtXml/QDomDocument>

#include <functional>
#include <memory>
#include <utility>

using KpPLUGIN::KpMessageBox;
using KpPLUGIN::KpMessageText;
using KpPLUGIN::KpNewComplexProductParameter;

KpLumoraController* KpLumoraController::myInstance = nullptr;

KpLumoraController::KpLumoraController()
    : QObject(nullptr)
{
}

KpLumoraController::~KpLumoraController()
{
    if (myInstance == this)
        myInstance = nullptr;
}

KpLumoraController* KpLumoraController::instance()
{
    if (!myInstance)
        myInstance = new KpLumoraController();
    return myInstance;
}

// ---- the command interpreter -----------------------------------------------------------------

KpLumoraController::Command KpLumoraController::parseCommand(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\w+)(\\((.+)\\))?$"));
    Command command;
    QString argumentText;
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        command.name = match.captured(1);
        argumentText = match.captured(3);
    }
    command.arguments = argumentText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    command.autofill = command.arguments.contains(QStringLiteral("autofill"));
    return command;
}

namespace {

using Action = std::function<void(KpLumoraController*, const KpLumoraController::Command&)>;
using Entry = std::pair<const char*, Action>;

} // namespace

// The table of commands, compared in this order. Each entry reaches the controller through
// the operations named in its action.
struct KpLumoraControllerCommands
{
    static const QList<Entry>& table()
    {
        using C = KpLumoraController;
        using Cmd = KpLumoraController::Command;
        static const QList<Entry> entries = {
            { "loadcontainer", [](C* c, const Cmd&) {
                  if (c->terminateModes() && c->loadContainer())
                      c->changeToMainWindow();
              } },
            { "addcomplexproduct", [](C* c, const Cmd& cmd) {
                  if (c->terminateModes() && c->addComplexProduct(cmd.argument(0)))
                      c->changeToMainWindow();
              } },
            { "addcomplexproductwiththeme", [](C* c, const Cmd& cmd) {
                  if (!c->terminateModes())
                      return;
                  KpNewComplexProductParameter parameter;
                  parameter.themeName = cmd.argument(1);
                  if (c->addComplexProductWithTheme(cmd.argument(0), parameter))
                      c->changeToMainWindow();
              } },
            { "addcomplexproducteasy", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createEasyForID"); } },
            { "addcomplexproductwiththemedialog", [](C* c, const Cmd&) { c->terminateModes(); } },
            { "addcomplexproductwizard", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromProductID"); } },
            { "addcomplexproductwizardfromproductid", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromProductID"); } },
            { "addcomplexproductwizardfromgenericname", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromGenericName"); } },
            { "addcomplexproductwizardfromproducttype", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromProductType"); } },
            { "addcomplexproductwizardfromplugin", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromPlugin"); } },
            { "addcomplexproductwizardfrompluginwiththemecategory", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromPluginWithThemeCategory"); } },
            { "addcomplexproductwizardfromplugintype", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromPluginType"); } },
            { "addcomplexproductwizardfromproductlist", [](C* c, const Cmd& cmd) { wizard(c, cmd, "createFromProductList"); } },
            { "addcomplexproductdialog", [](C* c, const Cmd&) {
                  if (c->terminateModes() && c->addComplexProductDialog())
                      c->changeToMainWindow();
              } },
            { "addsimpleproduct", [](C* c, const Cmd& cmd) {
                  if (c->terminateModes() && c->addSimpleProduct(cmd.argument(0)))
                      c->changeToMainWindow();
              } },
            { "changeproductline", [](C* c, const Cmd& cmd) {
                  if (!c->terminateModes())
                      return;
                  c->changeToMainWindow();
                  c->changeCartProductLine(cmd.argument(0));
              } },
            { "showcart", [](C* c, const Cmd&) {
                  if (c->askEditorToEnd())
                      c->changeToMainWindow();
              } },
            { "setdefaultproduct", [](C* c, const Cmd& cmd) { c->setDefaultProduct(cmd.argument(0)); } },
            // With a product open in the editor, the saved cart (or the name) is chosen
            // first: its editing ends only when the cart is replaced or saved, so a closed
            // choice leaves the product where it is.
            { "loadorder", [](C* c, const Cmd&) {
                  if (!KpProductPluginMode::instance()->editedLine() && !c->terminateModes())
                      return;
                  c->changeToMainWindow();
                  c->runOrderController(false);
              } },
            { "saveorder", [](C* c, const Cmd&) {
                  if (!KpProductPluginMode::instance()->editedLine() && !c->terminateModes())
                      return;
                  c->changeToMainWindow();
                  c->runOrderController(true);
              } },
            { "orderhistory", [](C* c, const Cmd&) { c->invokeMainWindow("execHistoryOrdersDialog"); } },
            { "portal", [](C* c, const Cmd& cmd) {
                  if (c->askEditorToEnd())
                      c->changeToPortal(cmd.argument(0));
              } },
            { "mainwindow", [](C* c, const Cmd&) { c->changeToMainWindow(); } },
            { "pricelist", [](C* c, const Cmd&) { c->invokeMainWindow("showPrice"); } },
            { "preferences", [](C* c, const Cmd&) { c->invokeMainWindow("startPreferences"); } },
            // Labs' portals use this name for the program-version check.
            { "priceupdate", [](C* c, const Cmd&) { c->checkLatestVersion(); } },
            { "orderinternet", [](C* c, const Cmd&) {
                  c->changeToMainWindow();
                  if (c->terminateModes())
                      c->startWizardNet();
              } },
            { "ordercd", [](C* c, const Cmd&) {
                  c->changeToMainWindow();
                  if (c->terminateModes())
                      c->startWizardCD();
              } },
            { "link", [](C* c, const Cmd& cmd) { c->openLink(cmd.argument(0)); } },
            { "help", [](C* c, const Cmd&) { c->startHelp(); } },
            { "termsandconditions", [](C* c, const Cmd&) { c->invokeMainWindow("showAGB"); } },
            { "qualityInfo", [](C* c, const Cmd&) { c->invokeMainWindow("showQualityInfoWindow"); } },
            { "dealerlist", [](C* c, const Cmd&) { c->invokeMainWindow("showDealerListWindow"); } },
            { "contact", [](C* c, const Cmd&) { c->invokeMainWindow("showContactWindow"); } },
            { "privacy", [](C* c, const Cmd&) { c->invokeMainWindow("showPrivacyWindow"); } },
            { "imprint", [](C* c, const Cmd&) { c->invokeMainWindow("showImprintWindow"); } },
            { "deliverycharge", [](C* c, const Cmd&) { c->invokeMainWindow("showDeliveryCharge"); } },
            // Closes the main window once the event loop runs: the quit handshake and the
            // orderly quit follow as when the user closes it (scripted runs: -C quit).
            { "quit", [](C* c, const Cmd&) { c->requestQuit(); } },
        };
        return entries;
    }

    // "Wizard": end the editing, create the product-property wizard with the named factory
    // function, run it through addComplexProductWizard, show the main page on success.
    static void wizard(KpLumoraController* c, const KpLumoraController::Command& cmd,
                       const char* factory)
    {
        if (!c->terminateModes())
            return;
        c->runPropertyWizard(c->createPropertyWizard(QLatin1String(factory), cmd.arguments,
                                                     cmd.autofill));
    }
};

QStringList KpLumoraController::commandNames()
{
    QStringList names;
    for (const Entry& e : KpLumoraControllerCommands::table())
        names << QLatin1String(e.first);
    return names;
}

void KpLumoraController::genericFunction(const QString& text)
{
    if (text.contains(QLatin1Char(';'))) {
        const QStringList parts = text.split(QLatin1Char(';'), Qt::KeepEmptyParts);
        for (const QString& part : parts)
            genericFunction(part);
        return;
    }
    const Command command = parseCommand(text);
    autofill = command.autofill;
    runCommand(command);
}

void KpLumoraController::runCommand(const Command& command)
{
    for (const Entry& e : KpLumoraControllerCommands::table()) {
        if (command.name == QLatin1String(e.first)) {
            e.second(this, command);
            return;
        }
    }
    qWarning().noquote() << QStringLiteral("Unknown method '%1'").arg(command.name);
}

// ---- seams ---------------------------------------------------------------------------------

bool KpLumoraController::askEditorToEnd()
{
    return KpPlugin::endEdit(true);
}

void KpLumoraController::invokeMainWindow(const char* slot)
{
    QObject* window = mainWindow ? static_cast<QObject*>(mainWindow)
                                 : static_cast<QObject*>(mainApplicationWindow);
    if (!window) {
        qWarning() << "KpLumoraController::invokeMainWindow --- WARNING: no main window for"
                   << slot;
        return;
    }
    QMetaObject::invokeMethod(window, slot, Qt::DirectConnection);
}

void KpLumoraController::requestQuit()
{
    QObject* window = mainWindow ? static_cast<QObject*>(mainWindow)
                                 : static_cast<QObject*>(mainApplicationWindow);
    if (!window) {
        qWarning("KpLumoraController::requestQuit --- WARNING: no main window to close.");
        return;
    }
    // The close comes later, from the event loop: asked at the customer's own click (the
    // button panel's quit), its boxes wait for the customer as the click's own would.
    const bool atCustomersInput = KpCustomersInput::active();
    QPointer<QObject> target(window);
    QMetaObject::invokeMethod(window, [target, atCustomersInput] {
        const KpCustomersInput::Continued input(atCustomersInput);
        if (target)
            QMetaObject::invokeMethod(target, "close", Qt::DirectConnection);
    }, Qt::QueuedConnection);
}

KpWizardProductProperty* KpLumoraController::createPropertyWizard(const QString& factory,
                                                                  const QStringList& arguments,
                                                                  bool autofill)
{
    const QString first = arguments.value(0);
    using W = KpWizardProductProperty;
    if (factory == QLatin1String("createEasyForID"))
        return W::createEasyForID(first);
    if (factory == QLatin1String("createFromProductID"))
        return W::createFromProductID(first, autofill, W::NewProduct);
    if (factory == QLatin1String("createFromGenericName"))
        return W::createFromGenericName(first, autofill);
    if (factory == QLatin1String("createFromProductType"))
        return W::createFromProductType(first, autofill);
    if (factory == QLatin1String("createFromPlugin"))
        return W::createFromPlugin(first, autofill);
    if (factory == QLatin1String("createFromPluginWithThemeCategory"))
        return W::createFromPluginWithThemeCategory(first, autofill, arguments.value(1));
    if (factory == QLatin1String("createFromPluginType"))
        return W::createFromPluginType(first, autofill);
    if (factory == QLatin1String("createFromProductList"))
        return W::createFromProductList(arguments, autofill, W::NewProduct);
    qWarning() << "KpLumoraController::createPropertyWizard --- WARNING: unknown factory"
               << factory;
    return nullptr;
}

void KpLumoraController::runPropertyWizard(KpWizardProductProperty* wizard)
{
    std::unique_ptr<KpWizardProductProperty> owner(wizard);
    if (addComplexProductWizard(wizard))
        changeToMainWindow();
}

void KpLumoraController::changeCartProductLine(const QString& productLine)
{
    KpOrder::instance()->changeProductLine(productLine);
}

void KpLumoraController::runOrderController(bool save)
{
    KpOrderController controller(QApplication::activeWindow());
    if (save)
        controller.save();
    else
        controller.load();
}

// ---- pages ---------------------------------------------------------------------------------

bool KpLumoraController::terminateModes()
{
    if (!askEditorToEnd())
        return false;
    if (cartMode)
        cartMode->changeTo();
    return true;
}

void KpLumoraController::changeToMainWindow()
{
    if (pageStack && mainPage)
        pageStack->setCurrentWidget(mainPage);
}

void KpLumoraController::changeToPortal(const QString& name)
{
    if (!pageStack || !portalWidget)
        return;
    portalWidget->setContent(name);
    pageStack->setCurrentWidget(portalWidget);
}

void KpLumoraController::changeToMainWindowOnStartupIfInDocumentBasedModeAndNecessary()
{
    if (KpApplicationConfig::instance()->isDocumentBasedMode() && cartNeedsSave())
        changeToMainWindow();
}

bool KpLumoraController::isOrderModeActive() const
{
    return cartPage && cartPage->isVisible();
}

// ---- products ------------------------------------------------------------------------------

bool KpLumoraController::setDefaultProduct(const QString& productID)
{
    if (productID.isEmpty())
        return false;
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    if (!product)
        return false;
    const bool offered = KpProductList::instance()->setDefaultProduct(product->name());
    KpOrder::instance()->settleDefaultProduct();
    return offered;
}

bool KpLumoraController::addSimpleProduct(const QString& productID)
{
    if (productID.isEmpty())
        return false;
    // The product is settled before any picture is asked for: one the lab no longer sells
    // gives way to the one of its name that it sells, or is refused with a box; an ID the
    // list does not know adds nothing (never the pictures as another product).
    KpAbstractProduct* listed = KpProductList::instance()->findProductByID(productID);
    if (!listed) {
        qWarning().noquote() << QStringLiteral("KpLumoraController::addSimpleProduct --- WARNING: no "
                                               "product %1 in the price list.").arg(productID);
        return false;
    }
    // A product the cart does not let in is refused before the pictures are chosen, and only a
    // product it lets in is said to stand in for the one asked for.
    KpOrder* const cart = KpOrder::instance();
    KpAbstractProduct* product = cart->productForLine(listed, true);
    if (!product) {
        cart->productForLine(listed);
        return false;
    }
    if (!cart->validProducts().contains(product->name())) {
        cart->showInvalidProductDialog(product->name());
        return false;
    }
    if (product != listed)
        cart->productForLine(listed);
    const QStringList files = QFileDialog::getOpenFileNames(
        mainApplicationWindow, KpTR::TRANSLATE(tr("Select pictures"), tr("@Gewünschte Bilder")),
        KpConfig::instance()->lastDirectory(), QString());
    if (files.isEmpty())
        return false;
    if (cartMode)
        cartMode->changeTo();
    KpOrder::instance()->addFiles(files, true, product);
    if (cartMode)
        cartMode->changeTo();
    if (cartPage) {
        cartPage->viewScrollToBottom();
        cartPage->refresh();
    }
    if (cartMode)
        cartMode->changeTo();
    return true;
}

bool KpLumoraController::addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container,
                                           bool freshlyCreated,
                                           KpNewComplexProductParameter& parameter, bool edit)
{
    if (!product)
        return false;
    if (product->isStandardSingleImageProduct())
        return addSimpleProduct(product->productID());
    // A product the cart refused (the lab sells none of its name, it does not go with the cart)
    // or whose editor did not open is no success for the caller (a portal button, the core API).
    const bool added =
        KpOrder::instance()->addComplexProduct(product, container, freshlyCreated, parameter, edit) != nullptr;
    if (cartPage) {
        cartPage->refresh();
        cartPage->viewScrollToBottom();
    }
    return added;
}

bool KpLumoraController::addComplexProduct(const QString& productID,
                                           KpNewComplexProductParameter& parameter)
{
    if (productID.isEmpty())
        return false;
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    if (!product)
        return false;
    if (product->isStandardSingleImageProduct())
        return addSimpleProduct(productID);
    return addComplexProduct(product, nullptr, true, parameter, true);
}

bool KpLumoraController::addComplexProduct(const QString& productID)
{
    KpNewComplexProductParameter parameter;
    return addComplexProduct(productID, parameter);
}

bool KpLumoraController::addComplexProductWithTheme(const QString& productID,
                                                    KpNewComplexProductParameter& parameter)
{
    if (productID.isEmpty())
        return false;
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    if (!product)
        return false;
    if (product->isStandardSingleImageProduct())
        return addComplexProduct(productID);
    KpCPRContainer* container = new KpCPRContainer();
    if (!product->pluginName().isEmpty()) {
        KpTheme theme(product->pluginName(), parameter.themeName, parameter.themeCategory);
        if (theme.isValid()) {
            // A design not copied whole is no product: the folder goes, and the product is
            // refused with the box that says what to do.
            if (container->copyContentFrom(QDir(theme.container())))
                theme.writeEntriesInto(container->path());
            else
                container->remove();
        }
    }
    return addComplexProduct(product, container, true, parameter, true);
}

bool KpLumoraController::addComplexProductWithAutofill(const QString& productID,
                                                       KpNewComplexProductParameter& parameter)
{
    if (!parameter.themeName.isEmpty())
        return addComplexProductWithTheme(productID, parameter);
    return addComplexProduct(productID, parameter);
}

bool KpLumoraController::addComplexProductWithThemeDialog()
{
    return false;
}

bool KpLumoraController::addComplexProductDialog()
{
    KpInfoDialogNewComplexProduct dialog(mainApplicationWindow);
    dialog.exec();
    KpAbstractProduct* product = dialog.chosenProduct();
    if (!product)
        return false;
    KpCPRContainer* container = dialog.container();
    KpNewComplexProductParameter parameter;
    return addComplexProduct(product, container, container == nullptr, parameter, true);
}

bool KpLumoraController::addComplexProductWizard(KpWizardProductProperty* wizard)
{
    if (!wizard)
        return addComplexProductDialog();
    if (!wizard->exec())
        return false;
    KpNewComplexProductParameter parameter;
    parameter.productID = wizard->productID;
    parameter.style = wizard->style();
    parameter.themeName = wizard->selectedTheme();
    parameter.themeCategory = wizard->themeCategory();
    parameter.images = wizard->autoFillFiles(false);
    return addComplexProductWithAutofill(parameter.productID, parameter);
}

// ---- saved complex products ----------------------------------------------------------------

void KpLumoraController::menuLoadContainer()
{
    if (!terminateModes())
        return;
    if (loadContainer())
        changeToMainWindow();
}

bool KpLumoraController::loadContainer()
{
    bool cancelled = true;
    KpCPRContainer* container = KpCPRContainer::load(cancelled);
    if (cancelled)
        return false;
    return loadContainer(container, true);
}

bool KpLumoraController::loadContainer(KpCPRContainer* myContainer, bool editProduct)
{
    QString productID = myContainer ? myContainer->productID() : QString();
    KpAbstractProduct* product = KpProductList::instance()->findProductByID(productID);
    while (!product && myContainer && KpConfig::instance()->godMode()) {
        // Developer mode only: the developer may give the saved product another product ID.
        qWarning().noquote() << "KpLumoraController::loadContainer --- WARNING: developer mode "
                                "asks for a new product ID for" << productID;
        bool ok = false;
        const int number = QInputDialog::getInt(
            QApplication::activeWindow(),
            KpTR::TRANSLATE(tr("Unknown productID"), tr("@Unbekannte ProduktID")),
            KpTR::TRANSLATE(tr("MAGIC MODE: Enter a new productID at your own risk. Format, type "
                               "and number of pages MUST FIT!"),
                            tr("@MAGIEMODUS: Geben Sie auf eigene Gefahr eine ProduktID ein. "
                               "Format, Typ und Seitenzahl müssen passen!")),
            0, 0, 99999999, 1, &ok);
        if (!ok)
            break;
        productID = QString::number(number);
        product = KpProductList::instance()->findProductByID(productID);
    }
    if (product) {
        KpNewComplexProductParameter parameter;
        return addComplexProduct(product, myContainer, false, parameter, editProduct);
    }
    KpMessageBox::msgBox(
        QMessageBox::Information,
        KpTR::TRANSLATE(tr("Opening failed."), tr("@Laden nicht möglich")),
        KpTR::TRANSLATE(tr("The saved product could not be opened. Either the saved product isn´t "
                           "availaible any longer or the saved file is corrupted."),
                        tr("@Das gespeicherte Produkt konnte nicht geladen werden. Entweder is das "
                           "dazugehörige Produkt nicht mehr im Sortiment oder die gespeicherte "
                           "Datei ist beschädigt.")),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// ---- orders --------------------------------------------------------------------------------

namespace {

// A question box with Cancel (optional) and one added button; true when that button was
// clicked.
bool confirm(QMessageBox::Icon icon, const KpMessageText& title, const KpMessageText& text,
             const QString& buttonText, QMessageBox::ButtonRole role = QMessageBox::AcceptRole)
{
    KpMessageBox box(icon, title, text, QMessageBox::Cancel, QMessageBox::NoButton);
    QPushButton* go = box.addButton(buttonText, role);
    box.exec();
    return box.clickedButton() == go;
}

// A product in which the product editor finds errors (its layout file lost or unreadable,
// pictures or pages of its layout missing, an order file the lab would refuse, found by
// making it on trial) and a picture whose store copy is gone for good would be refused only
// once the order's files are made, after the whole order wizard: they are stopped here, all
// such lines named in one box with what to do; the cart marks them. The editor looks at each
// complex product as the order will (KpOrderCheck), a book damaged while the program was
// closed, or repaired outside the editor, as it is now; without its editor the errors kept
// last stand. Every road into an order passes here.
bool hasNoDamagedProduct(KpOrder* order)
{
    // A book is looked at with the copies of its pictures as they were put on its pages.
    KpStoppedLines::remakePagePictures(order);
    switch (KpOrderCheck::judgeBooks(order)) {
    case KpOrderCheck::Outcome::Cancelled:
    case KpOrderCheck::Outcome::Busy:
        return false;
    case KpOrderCheck::Outcome::CartChanged:
        KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                "The shopping cart changed while the order was being checked."),
                            QCoreApplication::translate("KpLumoraController",
                                "@Der Warenkorb hat sich geändert, während die Bestellung geprüft wurde.")),
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                "The order was not started. Please check your shopping cart and order again."),
                            QCoreApplication::translate("KpLumoraController",
                                "@Die Bestellung wurde nicht begonnen. Bitte prüfen Sie Ihren Warenkorb und "
                                "bestellen Sie erneut.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    case KpOrderCheck::Outcome::EditorOpened:
        KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                "A product was opened in the product editor while the order was being checked."),
                            QCoreApplication::translate("KpLumoraController",
                                "@Im Produkteditor wurde ein Produkt geöffnet, während die Bestellung geprüft wurde.")),
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                "The order was not started; your shopping cart is as it was. Please finish or "
                                "dismiss the editing of the product, then order again."),
                            QCoreApplication::translate("KpLumoraController",
                                "@Die Bestellung wurde nicht begonnen; Ihr Warenkorb ist unverändert. Bitte "
                                "schließen Sie die Bearbeitung des Produkts ab oder verwerfen Sie die "
                                "Änderungen, und bestellen Sie dann erneut.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    case KpOrderCheck::Outcome::Judged:
        break;
    }
    return !KpStoppedLines::tell(order, KpStoppedLines::BeforeTheOrder);
}

// An order needs lines, and every line's product must still be in the catalogue (a line of
// a product the price list no longer offers has no price).  Otherwise the user is told why
// and false is answered.  A re-order's cart has no lines of its own (the earlier order's
// lines go into the new order document), so it is never refused as empty.
bool cartCanBeOrdered()
{
    KpOrder* order = KpOrder::instance();
    if (qobject_cast<const KpOrderVARNXMLDecoder*>(order))
        return true;
    if (order->isEmpty()) {
        qDebug() << "KpLumoraController::startWizard --- INFO: the shopping cart is empty.";
        KpMessageBox::msgBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController", "Your shopping cart is empty."),
                            QCoreApplication::translate("KpLumoraController", "@Ihr Warenkorb ist leer.")),
            KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                "Please put the pictures or products you want to order into the shopping cart first."),
                            QCoreApplication::translate("KpLumoraController",
                                "@Bitte legen Sie zuerst die Bilder oder Produkte, die Sie bestellen möchten, in den Warenkorb.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    QStringList unknown;
    for (const KpOrderItem* item : order->orderItems()) {
        if (!item || item->isOffered())
            continue;
        const QString name = item->product().isEmpty() ? item->productID() : item->product();
        if (!unknown.contains(name))
            unknown << name;
    }
    if (unknown.isEmpty())
        return hasNoDamagedProduct(order);
    qWarning().noquote() << QStringLiteral("KpLumoraController::startWizard --- WARNING: the "
                                           "catalogue no longer offers %1; the order is not started.")
                                .arg(unknown.join(QStringLiteral(", ")));
    QStringList escaped;
    for (const QString& name : std::as_const(unknown))
        escaped << KpPLUGIN::KpMessageText::escaped(name);
    KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                            "Some products in your shopping cart are no longer offered."),
                        QCoreApplication::translate("KpLumoraController",
                            "@Einige Produkte in Ihrem Warenkorb werden nicht mehr angeboten.")),
        QStringLiteral("<qt>")
            + KpTR::TRANSLATE(QCoreApplication::translate("KpLumoraController",
                                  "Please remove these lines or choose another product for them: %1"),
                              QCoreApplication::translate("KpLumoraController",
                                  "@Bitte entfernen Sie diese Positionen oder wählen Sie ein anderes Produkt dafür: %1"))
                  .arg(escaped.join(QStringLiteral(", ")))
            + QStringLiteral("</qt>"),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// Runs the wizard (the new one, else the classic one) as a modal dialog and deletes it.
void runWizard(QDialog* wizard)
{
    if (!wizard)
        return;
    wizard->exec();
    delete wizard;
    // A product the order refused is marked in the cart at once (its verdict, kept by the
    // product editor when it refused the order files).
    KpOrder* order = KpOrder::instance();
    if (order && order->rowCount() > 0)
        emit order->dataChanged(order->index(0), order->index(order->rowCount() - 1));
}

} // namespace

bool KpLumoraController::cartCanBeOrdered()
{
    return ::cartCanBeOrdered();
}

bool KpLumoraController::endEditingFirst()
{
    return askEditorToEnd();
}

// Every way into an order wizard (the cart's order button, the order commands, the order
// history's re-order, the edition's own order buttons, a resumed transfer) passes one of the
// four starts below: a wizard never runs over a product open in the editor; its editing ends
// first with the editor's own question, as for Quit, and Cancel there starts nothing.
void KpLumoraController::startWizard()
{
    if (!endEditingFirst())
        return;
    KpOrder* order = KpOrder::instance();
    if (!cartCanBeOrdered())
        return;
    if (order->editFirstUnfinishedItem())
        return;
    if (order->isOnline())
        startWizardNet();
    else
        startWizardCD();
}

void KpLumoraController::startWizardNet()
{
    if (!endEditingFirst())
        return;
    KpConfig* config = KpConfig::instance();
    // An order the lab opened and a program that ended left open is closed first.
    KpWizardOrderNet::settleOpenedOrder(mainApplicationWindow);
    // The lab is asked what became of the order of an interrupted transfer before anything else:
    // one it placed, or of which it cannot tell, is not ordered again over the customer's head.
    KpWizardOrderNet::Settled settled = KpWizardOrderNet::Settled::None;
    if (!config->sessionID().isEmpty())
        settled = KpWizardOrderNet::settleStoredOrder(*KpOrder::instance(), mainApplicationWindow, nullptr, true);
    if (settled == KpWizardOrderNet::Settled::Told)
        return;
    if (!config->sessionID().isEmpty()) {
        KpMessageBox box(QMessageBox::Question,
                         KpTR::TRANSLATE(tr("Transfer interrupted."), tr("@Abgebrochene Übertragung.")),
                         KpTR::TRANSLATE(tr("The last order was not transferred completely."),
                                         tr("@Der letzte Auftrag wurde nicht vollständig übertragen.")),
                         QMessageBox::Cancel, QMessageBox::NoButton);
        QPushButton* resume = box.addButton(
            KpTR::TRANSLATE(tr("Continue transfer"), tr("@Übertragung fortsetzen")),
            QMessageBox::AcceptRole);
        QPushButton* fresh = box.addButton(
            KpTR::TRANSLATE(tr("Start new order"), tr("@Neuen Auftrag starten")),
            QMessageBox::DestructiveRole);
        box.exec();
        if (box.clickedButton() == resume) {
            startWizardResume();
            return;
        }
        if (box.clickedButton() != fresh)
            return;
        // The interrupted transfer is given up only for a cart that can be ordered, and only
        // once its order is closed on the server: one the server could not be asked about
        // stays stored, and no new order starts over it.
        if (!cartCanBeOrdered())
            return;
        if (!giveUpInterruptedOrder())
            return;
    } else if (!cartCanBeOrdered()) {
        return;
    }
    if (!continueWithNotEnoughSpace() || !continueWithBadQualityImages() || !continueWithBigOrder())
        return;
    QDialog* wizard = KpWizardOrderNet::tryNew(KpOrder::instance(), mainApplicationWindow, {});
    if (!wizard)
        wizard = myFactory->wizardFactory()->createNetOrderWizard(mainApplicationWindow,
                                                                  KpOrder::instance());
    runWizard(wizard);
}

void KpLumoraController::startWizardCD()
{
    if (!endEditingFirst())
        return;
    if (!cartCanBeOrdered())
        return;
    if (!continueWithBadQualityImages() || !continueWithBigOrder())
        return;
    QDialog* wizard = KpWizardOrderCD::tryNew(KpOrder::instance(), mainApplicationWindow, {});
    if (!wizard)
        wizard = myFactory->wizardFactory()->createCDOrderWizard(mainApplicationWindow,
                                                                 KpOrder::instance());
    runWizard(wizard);
}

void KpLumoraController::startWizardResume()
{
    if (!endEditingFirst())
        return;
    if (KpConfig::instance()->sessionID().isEmpty()) {
        KpMessageBox::msgBox(
            QMessageBox::Question,
            KpTR::TRANSLATE(tr("Transfer interrupted."), tr("@Abgebrochene Übertragung.")),
            KpTR::TRANSLATE(tr("There is no information about an interrupted transfer."),
                            tr("@Es liegen keine Daten einer abgebrochenen Uebertragung vor.")),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QDialog* wizard = KpWizardOrderResume::tryNew(KpOrder::instance(), mainApplicationWindow, {});
    if (!wizard)
        wizard = myFactory->wizardFactory()->createResumeWizard(mainApplicationWindow);
    runWizard(wizard);
}

void KpLumoraController::startWizardResumeIfNeccessary()
{
    KpConfig* config = KpConfig::instance();
    KpWizardOrderNet::settleOpenedOrder(mainApplicationWindow);
    if (!config->hasResumeSession())
        return;
    // The lab is asked what became of the order first: only an order still open (or one never
    // asked to be closed that the lab could not be asked about) offers its transfer to continue.
    const KpWizardOrderNet::Settled settled =
        KpWizardOrderNet::settleStoredOrder(*KpOrder::instance(), mainApplicationWindow, nullptr, true);
    if (settled != KpWizardOrderNet::Settled::Open && settled != KpWizardOrderNet::Settled::NotReached)
        return;
    KpMessageBox box(QMessageBox::Question,
                     KpTR::TRANSLATE(tr("Transfer interrupted."), tr("@Abgebrochene Übertragung.")),
                     KpTR::TRANSLATE(tr("The last order was not transferred completely."),
                                     tr("@Der letzte Auftrag wurde nicht vollständig übertragen.")),
                     QMessageBox::NoButton, QMessageBox::NoButton);
    QPushButton* resume = box.addButton(
        KpTR::TRANSLATE(tr("Continue transfer"), tr("@Übertragung fortsetzen")),
        QMessageBox::AcceptRole);
    box.addButton(KpTR::TRANSLATE(tr("Cancel transfer"), tr("@Auftrag abbrechen")),
                  QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == resume)
        startWizardResume();
    else
        giveUpInterruptedOrder();
}

bool KpLumoraController::giveUpInterruptedOrder()
{
    return KpWizardOrderNet::giveUpInterruptedOrder(*KpOrder::instance(), mainApplicationWindow);
}

bool KpLumoraController::continueWithNotEnoughSpace()
{
    double total = 0.0;
    double available = 0.0;
    KpConfig* config = KpConfig::instance();
    const bool known = KpPlatformIndependent::getFreeTotalSpace(config->optimizedImageDirectory(),
                                                                total, available);
    const double needed = KpOrder::instance()->diskSpace();
    if (known && needed <= available)
        return true;
    return confirm(
        QMessageBox::Question,
        KpTR::TRANSLATE(tr("Free disc space is low."), tr("@Der vorhandene Speicherplatz wird knapp.")),
        KpPLUGIN::KpMessageText::fill(
            KpTR::TRANSLATE(tr("<qt>There might not be enough free disc space in directory %1 to create "
                               "the temporary files needed to pre-process your order.</qt>"),
                            tr("@<qt>Für die Aufbereitung ihres Auftrages wird temporär Speicherplatzt "
                               "benötigt. In Ihrem Arbeitsverzeichnis %1 könnte nicht mehr genügend "
                               "Platz vorhanden sein.</qt>")),
            config->rootDirectory()),
        KpTR::TRANSLATE(tr("Continue Ordering"), tr("@Bestellung fortsetzen")));
}

bool KpLumoraController::continueWithBadQualityImages()
{
    const int n = KpOrder::instance()->numberOfLowQualityPrints();
    if (n == 0)
        return true;
    const QString text = n == 1
        ? KpTR::TRANSLATE(tr("<qt>There is a product with low quality warnings in your order (low "
                             "image resolution, for instance).</qt>"),
                          tr("@<qt>In Ihrem Auftrag befindet sich ein Produkt mit Qualitätswarnungen "
                             "(zum Beispiel geringe Bildauflösung).</qt>"))
        : KpTR::TRANSLATE(tr("<qt>There are %1 products with low quality warnings in your order (low "
                             "image resolution, for instance).</qt>"),
                          tr("@<qt>In Ihrem Auftrag befinden sich %1 Produkte mit Qualitätswarnung "
                             "(zum Beispiel geringe Bildauflösung.)</qt>"))
              .arg(n);
    return confirm(QMessageBox::Question,
                   KpTR::TRANSLATE(tr("Poor picture quality."), tr("@Schlechte Bildqualität.")), text,
                   KpTR::TRANSLATE(tr("Continue Ordering"), tr("@Bestellung fortsetzen")));
}

bool KpLumoraController::continueWithBigOrder()
{
    KpOrder* order = KpOrder::instance();
    const int prints = order->totalPrints();
    const int price = order->totalPrice(false);
    KpApplicationConfig* config = KpApplicationConfig::instance();
    const int printLimit = config->warningLimitTotalPrints();
    const int priceLimit = config->warningLimitTotalPrice();
    const bool tooManyPrints = printLimit != 0 && prints > printLimit;
    const bool tooExpensive = priceLimit != 0 && price > priceLimit;
    if (!tooManyPrints && !tooExpensive)
        return true;
    const QString priceText = myFactory ? myFactory->priceDisplay(price) : QString::number(price);
    return confirm(QMessageBox::Question,
                   KpTR::TRANSLATE(tr("Large order"), tr("@Großer Auftrag")),
                   KpPLUGIN::KpMessageText::fill(
                       KpTR::TRANSLATE(tr("<qt>There are %1 items in your order. The all round price is "
                                          "%2</qt>"),
                                       tr("@<qt>In Ihrem Auftrag befinden sich %1 Produkte, der "
                                          "Gesamtpreis beträgt %2.</qt>")),
                       prints, priceText),
                   KpTR::TRANSLATE(tr("Continue"), tr("@Fortfahren")));
}

// ---- updates, help, links ------------------------------------------------------------------

void KpLumoraController::checkLatestVersion()
{
    KpProgramUpdateWizard run;
    run.exec();
}

void KpLumoraController::updateProductList()
{
    KpProductUpdateWizard run(false);
    run.exec();
}

void KpLumoraController::startHelp()
{
    if (!myFactory)
        return;
    if (HelpWindow* help = myFactory->helpWindow()) {
        help->setContextSensitiveContent();
        help->show();
        help->raise();
    }
}

bool KpLumoraController::openLink(const QString& address)
{
    // Parsed as a browser takes a typed address: blanks, "|" or "{}" are encoded, not refused.
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const bool allowed = url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"))
        && (scheme == QLatin1String("mailto") || !url.host().isEmpty());
    if (!allowed) {
        qWarning().noquote() << QStringLiteral("KpLumoraController::openLink --- WARNING: refused "
                                               "to open '%1' (only http, https and mailto).")
                                    .arg(address);
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// ---- quitting ------------------------------------------------------------------------------

bool KpLumoraController::cartNeedsSave()
{
    return KpOrder::instance()->needsSave();
}

bool KpLumoraController::saveCartForQuit()
{
    KpOrderController controller(QApplication::activeWindow());
    return controller.save();
}

void KpLumoraController::emptyCart()
{
    KpOrder::instance()->removeAllOrderItems(true);
}

int KpLumoraController::askSaveBeforeQuit()
{
    return KpMessageBox::msgBox(
        QMessageBox::Warning, KpTR::TRANSLATE(tr("Quit application."), tr("@Programm beenden.")),
        KpTR::TRANSLATE(tr("Some pictures weren´t ordered yet. Would you like to save the order on "
                           "disk?"),
                        tr("@Sie haben noch unbestellte Bilder. Wollen sie den Auftrag für eine "
                           "spätere Verwendung speichern?")),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
}

bool KpLumoraController::cartFileWrittenForQuit()
{
    // The editions that empty the cart at a regular quit remove its file then: nothing of it
    // is kept for the next start, except the lines the start left out and promised to keep as
    // a saved cart, which are written first (a full disc at the start).
    KpOfflineClientFactory* factory = KpOfflineClientFactory::instance();
    if (factory && factory->emptyOrderOnRegularQuit())
        return KpOrder::instance()->keepLeftOutBeforeLeaving(true);
    // A cart whose file could not be written (a full disc) is written now; when it still
    // cannot be, the customer frees room and tries again, or ends without the last changes.
    return KpOrder::instance()->saveBeforeLeaving(true);
}

bool KpLumoraController::quitGracefully()
{
    // A change of the product in the editor that the disc did not take is told (its box) before
    // the editor asks whether to dismiss the changes: the customer answers knowing it.
    KpProductPluginMode::instance()->writePendingChanges();
    if (!terminateModes())
        return false;
    if (KpApplicationConfig::instance()->isDocumentBasedMode() && cartNeedsSave()) {
        switch (askSaveBeforeQuit()) {
        case QMessageBox::Save:
            // A saved cart is safe on disk: the current lines may go, and the program quits.
            // A cancelled or failed save keeps the program running with the cart as it was.
            if (!saveCartForQuit())
                return false;
            emptyCart();
            break;
        case QMessageBox::Discard:
            emptyCart();
            break;
        default:
            return false;
        }
    }
    return cartFileWrittenForQuit();
}
