#include "KpNetOrderWizard.h"
#include "KpWholeFile.h"
#include "KpWizPageOrderSend.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpWizPageOrderInvoice.h"
#include "KpCustomer.h"
#include "KpImageLoader.h"
#include "KpImageReaper.h"
#include "KpMessageBox.h"
#include "KpNetThread.h"
#include "KpNetworkError.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"
#include "KpNetworkingFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpTextPrinting.h"
#include "KpUrlOpener.h"
#include "KpWizardFactory.h"
#include "KpWizardOrderNet.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(KpNetOrderWizard::tr(english), KpNetOrderWizard::tr(german));
}

KpNetOrderWizard::FileChooser& fileChooser()
{
    static KpNetOrderWizard::FileChooser chooser;
    return chooser;
}

int sendDelay = 100;

// Gives the error box Retry and Cancel and shows it; true when Retry was chosen.
bool askRetry(KpPLUGIN::KpMessageBox& box, const QString& objectName)
{
    box.setObjectName(objectName);
    box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Retry);
    box.button(QMessageBox::Retry)->setText(tr2("Retry", "@Wiederholen"));
    box.button(QMessageBox::Cancel)->setText(tr2("Cancel", "@Abbrechen"));
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Retry);
}

} // namespace

void KpNetOrderWizard::setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void KpNetOrderWizard::setSendDelay(int milliseconds)
{
    sendDelay = milliseconds;
}

template <typename T> T* KpNetOrderWizard::child(QWidget* screen, const char* name) const
{
    return screen ? screen->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// construction

KpNetOrderWizard::KpNetOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order,
                                   bool resume)
    : KpOrderWizard(factory, parent, order,
                    KpTR::TRANSLATE(tr("Order Wizard (Internet)"), tr("@Order Wizard (Internet)")),
                    true)
    , myResume(resume)
{
    mySendTimer = new QTimer(this);
    mySendTimer->setSingleShot(true);
    connect(mySendTimer, &QTimer::timeout, this, &KpNetOrderWizard::transmitImages);
    setWindowTitle(KpTR::TRANSLATE(tr("Assistant for online ordering"),
                                   tr("@Assistent für die Online-Bestellung von Fotos")));
    KpApplicationConfig* config = KpApplicationConfig::instance();
    if (factory) {
        myOrderScreen = factory->createFinalOrderScreen(nullptr, this, false,
                                                        config->mustConfirmAGB(), false);
        myRegistrationScreen = factory->createRegistrationScreen(nullptr, this);
        myLoginScreen = factory->createNetLoginScreen(nullptr, this);
        myVoucherScreen = factory->createVoucherScreen(nullptr, this);
        if (config->hasOutletReceive(QStringLiteral("net")))
            myStoreScreen = factory->createStoreScreen(nullptr, this);
        mySecurityScreen = factory->createSecurityQuestionScreen(this);
        mySendScreen = factory->createSendViaNetScreen(nullptr, this);
        myTrackingScreen = factory->createOrderTrackingScreen(nullptr, this);
        myChangedOfferScreen = factory->createFinalOrderScreen(nullptr, this, false, false, true);
        myFinalScreen = factory->createFinalOrderScreen(nullptr, this, true, false, false);
    }

    auto colours = [this](QWidget* screen) {
        if (myFactory && screen)
            myFactory->configureWizardWidgetColors(screen, this);
    };
    if (!myResume) {
        addPage(myGlobalPropertiesScreen,
                tr2("11<qt><b>Order properties</b><br>Global properties of your order</qt>",
                    "@11<qt><b>Auftragseigenschaften</b> <br>Allgemeine Angaben zu Ihrer "
                    "Bestellung</qt>"));
        addPage(myWebAlbumScreen, tr2("12<qt><b>Web album</b><br>Save in web album</qt>",
                                      "@12<qt><b>Web Album</b> <br>Sichern im Web Album</qt>"));
        addPage(myLoginScreen,
                tr2("20<qt><b>Registration</b></qt>", "@20<qt><b>Anmeldung</b> </qt>"));
        if (myRegistrationScreen) {
            addPage(myRegistrationScreen,
                    tr2("21<qt>Registration</b> <br>Please enter your address. Fields marked "
                        "with (*) are mandatory.</qt>",
                        "@21<qt><b>Registrierung</b> <br>Bitte geben Sie Ihre persönlichen Daten "
                        "ein. Die mit einem Stern (*) gekennzeichneten Felder müssen ausgefüllt "
                        "werden.</qt>"));
            setNextEnabled(myRegistrationScreen, false);
        }
        addPage(myAddressScreen,
                tr2("24<qt><b>Address</b><br>Please enter your address and check it.</qt>",
                    "@24<qt><b>Persönliche Daten</b><br>Geben Sie bitte Ihre persönlichen Daten "
                    "ein bzw. überprüfen Sie diese.</qt>"));
        colours(myAddressScreen);
        // The choice page is always there: the lab's delivery methods may change with the
        // master data of the login. With one way and payment only it is passed over
        // (appropriate) and its only choice applied (nextAtAddressScreen).
        colours(myReceiveSelectionScreen);
        addPage(myReceiveSelectionScreen,
                tr2("30<qt><b>Payment method</b><br>Please select your payment method.</qt>",
                    "@30<qt><b>Bezahlart auswählen</b><br>Wählen Sie bitte eine Bezahlart "
                    "aus.</qt>"));
        addPaymentScreens(QStringLiteral("net"));
        if (myStoreScreen) {
            addPage(myStoreScreen,
                    tr2("40<qt><b>Select store</b><br>To find the nearest store please enter "
                        "your zip code or city.</qt>",
                        "@39<qt><b>Filialbetrieb wählen</b><br>Zur Auswahl der nächstgelegenen "
                        "Filiale geben Sie bitte entweder die Postleitzahl oder den Namen des "
                        "Ortes ein.</qt>"));
            if (!config->hasMailReceive(QStringLiteral("net")))
                setBackEnabled(myStoreScreen, false);
        }
        addPage(myVoucherScreen, tr2("41<qt><b>Enter your voucher</b></qt>",
                                     "@41<qt><b>Eingabe von Gutscheinen</b></qt>"));
        if (myOrderScreen) {
            addPage(myOrderScreen,
                    tr2("50<qt><b>Order summary</b><br>Please check your order.</qt>",
                        "@50<qt><b>Bestell&uuml;bersicht</b><br>Hier sehen Sie den Umfang Ihrer "
                        "Bestellung. Bitte kontrollieren Sie die Angaben.</qt>"));
            setBackEnabled(myOrderScreen, false);
        }
        if (mySecurityScreen) {
            addPage(mySecurityScreen,
                    tr2("22<qt><b>Forgot password</b><br>Please answer the safety question. Your "
                        "password will be sent to you by E-mail.</qt>",
                        "@22<qt><b>Paßwort vergessen</b><br>beantworten Sie bitte Ihre "
                        "Sicherheitsfrage. Ihr neues Paßwort wird Ihnen umgehend per eMail "
                        "zugesandt.</qt>"));
            setNextEnabled(mySecurityScreen, false);
        }
    }
    if (mySendScreen) {
        addPage(mySendScreen,
                tr2("60<qt><b>Transferring order</b><br>The transfer may take some time. Please "
                    "wait until the transfer is finished.</qt>",
                    "@60<qt><b>Übertragung der Bestellung</b><br>Die Übertragung der Bestellung "
                    "kann je nach Internet-Verbindung einige Zeit dauern. Bitte warten Sie die "
                    "vollständige Übertragung der Bestellung ab.</qt>"));
        setNextEnabled(mySendScreen, false);
        setBackEnabled(mySendScreen, false);
    }
    if (myTrackingScreen) {
        addPage(myTrackingScreen, tr2("70<qt><h3>Order tracking</h3></qt>",
                                      "@70<qt><h3>Auftragsverfolgung</h3></qt>"));
        if (QTextBrowser* text = child<QTextBrowser>(myTrackingScreen, "OrderTracking_Text")) {
            myTrackingText = text->toHtml();
            connect(text, &QTextBrowser::anchorClicked, this,
                    [this](const QUrl& url) { openLink(url.toString()); });
        }
    }
    if (myChangedOfferScreen) {
        addPage(myChangedOfferScreen,
                tr2("61<qt><b>Finishing order</b><br>Please confirm the different price</qt>.",
                    "@61<qt><b>Abschluß der Bestellung</b><br>Bitte bestätigen Sie die vom "
                    "ursprünglichen Angebot abweichenden Preisangaben</qt>. "));
        setBackEnabled(myChangedOfferScreen, false);
    }
    if (myAlbumScreen) {
        colours(myAlbumScreen);
        addPage(myAlbumScreen,
                tr2("71<qt><b>Save pictures in album</b><br>To save the ordered pictures in an "
                    "album click the checkbox.</qt>",
                    "@71<qt><b>Bilder in Album sichern</b><br>Um die bestellten Bilder in einem "
                    "Album abzulegen, markieren Sie bitte die Checkbox.</qt>"));
        setBackEnabled(myAlbumScreen, false);
    }
    if (myFinalScreen) {
        addPage(myFinalScreen,
                tr2("90<qt>Thank you for your order. All information about the order can be "
                    "found on your bill.",
                    "@90<qt>Vielen Dank für die Zusendung der Bestellung. Der Rechnung können "
                    "Sie alle Informationen zur Bestellung entnehmen."));
        setFinishEnabled(myFinalScreen, true);
        setBackEnabled(myFinalScreen, false);
    }
    if (myOrder && ourOptimizeProgressBar())
        connect(myOrder, &KpOrder::imageOptimized, ourOptimizeProgressBar(),
                &QProgressBar::setValue);
    checkLoginScreen();
}

KpNetOrderWizard::~KpNetOrderWizard()
{
    wipeCardSecrets();
    delete myNetworking;
    delete myGivenNetworking;
}

void KpNetOrderWizard::setNetworking(KpNetworking* networking)
{
    if (networking != myGivenNetworking)
        delete myGivenNetworking;
    myGivenNetworking = networking;
}

// ---------------------------------------------------------------------------------------------
// navigation

bool KpNetOrderWizard::wantToLogin() const
{
    QRadioButton* b = child<QRadioButton>(myLoginScreen, "registered");
    return b && b->isChecked();
}

bool KpNetOrderWizard::wantToRegister() const
{
    QRadioButton* b = child<QRadioButton>(myLoginScreen, "notregistered");
    return b && b->isChecked();
}

bool KpNetOrderWizard::hasForgottenPassword() const
{
    QCheckBox* b = child<QCheckBox>(myLoginScreen, "forgotPassword");
    return b && b->isChecked();
}

bool KpNetOrderWizard::appropriate(QWidget* page) const
{
    if (!page)
        return false;
    if (page == myTrackingScreen)
        return myCustomer && !myCustomer->get(QStringLiteral("username")).isEmpty();
    if (page == myAlbumScreen)
        return true;
    if (page == myStoreScreen && !isStorePickupOrder())
        return false;
    if (page == myReceiveSelectionScreen && hasNothingToChoose())
        return false;
    if (page == myPaypalScreen || page == myCreditCardScreen || page == myBankAccountScreen) {
        const QString payment = const_cast<KpNetOrderWizard*>(this)->getSelectedPayment();
        const char* wanted = page == myPaypalScreen       ? "PAYPAL"
                             : page == myCreditCardScreen ? "CREDITCARD"
                                                          : "DEBIT";
        return payment == QLatin1String(wanted);
    }
    if (page == myRegistrationScreen) {
        QRadioButton* b = child<QRadioButton>(myLoginScreen, "notregistered");
        if (b && !b->isChecked())
            return false;
    }
    if (page == mySecurityScreen)
        return hasForgottenPassword();
    return !hasForgottenPassword();
}

void KpNetOrderWizard::showPage(QWidget* page)
{
    // A payment page (it authorises the payment) is not shown for a cart the lab's price list
    // no longer takes whole: one box says why, and the customer stays where he is.
    if (page && (page == myCreditCardScreen || page == myBankAccountScreen || page == myPaypalScreen)
        && !cartStillOrderable())
        return;
    cancelButton()->setEnabled(true);
    cancelButton()->show();
    // Back from the offer (the order sent): the next order needs a PayPal authorisation of its
    // own, so the browser is to be started again.
    if (page && page == myPaypalScreen && myOrder && myOrder->orderSent() && !myOrder->paypalToken.isEmpty()) {
        myOrder->paypalToken.clear();
        setNextEnabled(myPaypalScreen, false);
    }
    if (page && page == myStoreScreen)
        checkReceiveScreen();
    if (page && page == myOrderScreen) {
        if (QCheckBox* terms = child<QCheckBox>(myOrderScreen, "terms"))
            terms->setChecked(false);
    }
    if (page && page == myAddressScreen)
        checkScreen(QString(), myAddressScreen);
    if (page && page == myFinalScreen) {
        KpImageReaper::reapUnusedImages();
        if (KpOrder* cart = KpOrder::instance())
            cart->setNeedsSave(false);
        wipeCardSecrets();
        cancelButton()->hide();
    }
    if (page && page == mySendScreen)
        mySendTimer->start(sendDelay);
    KpOrderWizard::showPage(page);
    if (page && (page == myOrderScreen || page == myFinalScreen || page == myChangedOfferScreen)) {
        printServerOrderData();
        if (page == myOrderScreen)
            checkAGBScreen();
    }
    if (page && page == mySecurityScreen)
        backButton()->setEnabled(true);
    if (page && (page == myAlbumScreen || page == myTrackingScreen))
        backButton()->setEnabled(false);
}

bool KpNetOrderWizard::hasNothingToChoose() const
{
    // One way and payment only. Without any (nothing fits the amount) the page stays, as it
    // says why.
    return myReceiveSelectionScreen
           && !KpApplicationConfig::instance()->hasMoreThanOnePayment(QStringLiteral("net"))
           && !myReceiveSelectionScreen->findChildren<QRadioButton*>().isEmpty();
}

void KpNetOrderWizard::applyFirstReceiveChoice()
{
    if (!myReceiveSelectionScreen || !myOrder)
        return;
    const QList<QRadioButton*> buttons = myReceiveSelectionScreen->findChildren<QRadioButton*>();
    if (buttons.isEmpty())
        return;
    if (getSelectedReceiveHowButtonName().isNull())
        buttons.first()->setChecked(true);
    applyReceiveChoice();
}

void KpNetOrderWizard::back()
{
    if (currentPage() && currentPage() == mySecurityScreen) {
        showPage(myLoginScreen);
        return;
    }
    KpOrderWizard::back();
}

void KpNetOrderWizard::next()
{
    QWidget* current = currentPage();
    if (!current)
        return;
    if (current == mySecurityScreen) {
        getSecurityQuestion();
        showPage(myLoginScreen);
        return;
    }
    if (current == myCreditCardScreen) {
        nextAtCreditCardScreen();
        return;
    }
    if (current == myBankAccountScreen) {
        nextAtBankAccountScreen();
        return;
    }
    if (current == myAddressScreen) {
        nextAtAddressScreen();
        return;
    }
    if (current == myVoucherScreen) {
        checkInvoice();
        return;
    }
    if (current == myLoginScreen) {
        myReadOnlyAccount = false;
        if (wantToLogin() && hasForgottenPassword()) {
            if (mySecurityScreen) {
                QLineEdit* from = child<QLineEdit>(myLoginScreen, "loginEdit");
                QLineEdit* to = child<QLineEdit>(mySecurityScreen, "loginEdit");
                if (from && to)
                    to->setText(from->text());
                showPage(mySecurityScreen);
            }
            return;
        }
        if (wantToLogin()) {
            startSessionWithExistingLogin();
            return;
        }
        if (myCustomer) {
            // The record went to another account since (a login): the account made in this
            // run is not brought back, the registration screen is one for a new account.
            if (!myRegisteredLogin.isEmpty() && myCustomer->accountLogin() != myRegisteredLogin) {
                myRegisteredLogin.clear();
                myRegisteredUserId.clear();
                myRegisteredEmail.clear();
                myRegisteredReminder.clear();
                KpCustomer::resetRegistrationForm(myRegistrationScreen);
            }
            // The account made in this run keeps its customer number: the registration screen
            // gives it back with the account's user name and password.
            if (!myRegisteredLogin.isEmpty() && myCustomer->get(QStringLiteral("username")) == myRegisteredLogin
                && !myCustomer->get(QStringLiteral("userid")).isEmpty())
                myRegisteredUserId = myCustomer->get(QStringLiteral("userid"));
            myCustomer->set(QStringLiteral("username"), QString());
            myCustomer->set(QStringLiteral("password"), QString());
            myCustomer->set(QStringLiteral("userid"), QString());
        }
    }
    if (current == myRegistrationScreen) {
        nextAtRegistrationScreen();
        return;
    }
    if (current == myStoreScreen && myOrder) {
        if (QListWidget* stores = child<QListWidget>(myStoreScreen, "storeBox"))
            myOrder->setStore(stores->currentItem() ? stores->currentItem()->text() : QString());
        myOrder->setReceiveHow(KpDeliveryMethods::OUTLET);
    }
    if (current == myChangedOfferScreen) {
        closeOrder();
        return;
    }
    KpOrderWizard::next();
}

void KpNetOrderWizard::nextAtRegistrationScreen()
{
    QLineEdit* user = child<QLineEdit>(myRegistrationScreen, "usernameEdit");
    if (myNetworking && myCustomer && !myRegisteredLogin.isEmpty() && user && user->text() == myRegisteredLogin) {
        // The account was made in this run: it is not made again (the record keeps the address
        // typed since); a changed e-mail address or reminder goes to it.  User name, password
        // and customer number are the account's, also after the login screen emptied them.
        myCustomer->copyFromScreen(myRegistrationScreen);
        if (!myRegisteredUserId.isEmpty())
            myCustomer->set(QStringLiteral("userid"), myRegisteredUserId);
        if (myCustomer->get(QStringLiteral("securityQ")) != myRegisteredReminder)
            myCustomer->setReminderChanged(true);
        const bool changed =
            myCustomer->get(QStringLiteral("email")) != myRegisteredEmail || myCustomer->reminderChanged();
        // A registration not yet completed is completed with every field on the address page.
        if (changed && !myCustomer->isNew() && !myReadOnlyAccount) {
            std::unique_ptr<QProgressDialog> dialog(createProgressDialog(2));
            progress(dialog.get(), "Updating customer data ...", "@Kundendaten aktualisieren ...", 1);
            const bool ok = myNetworking->changeExistingLogin(myCustomer);
            dialog.reset();
            if (!ok) {
                KpNetworkError* error = myNetworking->getNetworkErrorObject();
                const bool readOnly = error && error->errorNumber() == 1998;
                KpWizardOrderNet::showAndClearError(myNetworking, this, myOrder);
                if (!readOnly)
                    return;
                myReadOnlyAccount = true;
            }
        }
        if (!changed || !myCustomer->isNew()) {
            myRegisteredEmail = myCustomer->get(QStringLiteral("email"));
            myRegisteredReminder = myCustomer->get(QStringLiteral("securityQ"));
        }
        onSuccessGotoAddressScreen(true);
        setAddressCheckCount(addressCheckCount() + 1);
        return;
    }
    startSessionWithNewLogin();
    setAddressCheckCount(addressCheckCount() + 1);
}

// ---------------------------------------------------------------------------------------------
// checks

void KpNetOrderWizard::checkIntegrity(const QString&)
{
    checkIntegrity();
}

void KpNetOrderWizard::checkIntegrity()
{
    QWidget* current = currentPage();
    if (current && current == myLoginScreen)
        checkLoginScreen();
    else if (current && current == mySecurityScreen)
        checkSecurityQuestionScreen();
    else if (current && current == myRegistrationScreen)
        checkRegistrationScreen();
    else if (current && current == myStoreScreen)
        checkReceiveScreen();
    else if (current && current == myOrderScreen)
        checkAGBScreen();
    KpOrderWizard::checkIntegrity();
}

void KpNetOrderWizard::checkLoginScreen()
{
    if (!myLoginScreen)
        return;
    QCheckBox* forgot = child<QCheckBox>(myLoginScreen, "forgotPassword");
    if (!wantToLogin() && forgot)
        forgot->setChecked(false);
    QLineEdit* login = child<QLineEdit>(myLoginScreen, "loginEdit");
    QLineEdit* password = child<QLineEdit>(myLoginScreen, "PasswordEdit");
    const bool enabled = !wantToLogin() || hasForgottenPassword()
                         || ((!login || !login->text().isEmpty())
                             && (!password || !password->text().isEmpty()));
    setNextEnabled(myLoginScreen, enabled);
}

void KpNetOrderWizard::checkLoginScreen(const QString& text)
{
    if (text.isEmpty()) {
        if (myLoginScreen)
            setNextEnabled(myLoginScreen, false);
        return;
    }
    checkLoginScreen();
}

void KpNetOrderWizard::enableRegisteredRadioButton(const QString& text)
{
    QRadioButton* registered = child<QRadioButton>(myLoginScreen, "registered");
    if (registered && !text.isEmpty()) {
        registered->setChecked(true);
        checkLoginScreen();
    }
}

void KpNetOrderWizard::checkRegistrationScreen(const QString&)
{
    if (!myRegistrationScreen)
        return;
    QString problem;
    const bool complete = KpCustomer::registrationFormIsComplete(myRegistrationScreen, &problem);
    KpCustomer::showRegistrationProblem(myRegistrationScreen, problem);
    setNextEnabled(myRegistrationScreen, complete);
}

void KpNetOrderWizard::checkSecurityQuestionScreen(const QString&)
{
    QLineEdit* login = child<QLineEdit>(mySecurityScreen, "loginEdit");
    if (mySecurityScreen)
        setNextEnabled(mySecurityScreen, login && !login->text().isEmpty());
}

void KpNetOrderWizard::checkAGBScreen()
{
    if (!myOrderScreen)
        return;
    QCheckBox* terms = child<QCheckBox>(myOrderScreen, "terms");
    setNextEnabled(myOrderScreen, !terms || terms->isChecked());
}

void KpNetOrderWizard::checkReceiveScreen()
{
    if (!myStoreScreen)
        return;
    QListWidget* stores = child<QListWidget>(myStoreScreen, "storeBox");
    const QString text = stores && stores->currentItem() ? stores->currentItem()->text() : QString();
    setNextEnabled(myStoreScreen, !text.isEmpty() && text != QLatin1String(" ")
                                      && text != tr2("No store", "@keine Filiale"));
}

// ---------------------------------------------------------------------------------------------
// screen preparation

void KpNetOrderWizard::prepareAddressScreen()
{
    if (myNetworking && myCustomer && myNetworking->getExistingLogin(myCustomer)) {
        fillAddressScreen(myCustomer);
        // An address the customer typed before going back stays on the screen: it is an edit
        // the account is told of.
        QWidget* invoice = child<QWidget>(myAddressScreen, "paymentaddressgroup");
        setAddressCheckCount(KpCustomer::keysTypedOn(invoice).isEmpty() ? 1 : 2);
    } else {
        fillAddressScreen(nullptr);
        ifFailureBacktrace(false, myAddressScreen);
    }
    checkAddressScreen(QString());
    setAddressCheckCount(addressCheckCount() - 1);
}

void KpNetOrderWizard::prepareBankAccountScreen()
{
    if (myNetworking && myCustomer && myNetworking->getBankAccountInfo(myCustomer))
        fillScreen(myCustomer, myBankAccountScreen);
    else if (myNetworking)
        ifFailureBacktrace(false, nullptr);
    checkScreen(QString(), myBankAccountScreen);
}

void KpNetOrderWizard::prepareCreditCardScreen()
{
    if (myNetworking && myCustomer && myNetworking->getCreditCardInfo(myCustomer))
        fillScreen(myCustomer, myCreditCardScreen);
    else if (myNetworking)
        ifFailureBacktrace(false, nullptr);
    checkScreen(QString(), myCreditCardScreen);
}

void KpNetOrderWizard::preparePaypalScreen()
{
    if (myPaypalScreen)
        setNextEnabled(myPaypalScreen, false);
}

// ---------------------------------------------------------------------------------------------
// server dialogue

int KpNetOrderWizard::exec()
{
    startRun();
    const int answer = KpOrderWizard::exec();
    wipeCardSecrets();
    // Vouchers belong to the order they were typed for: the next order starts without them.
    if (myOrder)
        myOrder->clearVouchers();
    return answer;
}

void KpNetOrderWizard::startRun()
{
    myRegisteredLogin.clear();
    myRegisteredUserId.clear();
    KpCustomer::lockAccountLogin(myRegistrationScreen, false);
    delete myNetworking;
    myNetworking = myGivenNetworking ? myGivenNetworking : KpNetworkingFactory().createNetworking();
    myGivenNetworking = nullptr;
    if (myResume && myNetworking)
        myNetworking->setResume();
    if (myNetworking) {
        if (QProgressBar* bar = ourProgressBar()) {
            connect(myNetworking, &KpNetworking::uploadProgress, bar, &QProgressBar::setValue);
            connect(myNetworking, &KpNetworking::uploadTotalBytes, bar, &QProgressBar::setMaximum);
        }
        if (QProgressBar* bar = ourOptimizeProgressBar()) {
            connect(myNetworking, &KpNetworking::imageSize, bar, &QProgressBar::setMaximum);
            connect(myNetworking, &KpNetworking::imageProgress, bar, &QProgressBar::setValue);
        }
        connect(myNetworking, &KpNetworking::uploadImage, this, &KpNetOrderWizard::showUploadImage);
        connect(myNetworking, &KpNetworking::uploadText, this, &KpNetOrderWizard::showUploadText);
    }
    cancelButton()->show();
    if (myResume && mySendScreen)
        QTimer::singleShot(0, this, [this]() { showPage(mySendScreen); });
}

void KpNetOrderWizard::reject()
{
    // The upload thread is waited for: no closing while it runs.
    if (myThread)
        return;
    wipeCardSecrets();
    KpOrderWizard::reject();
}

void KpNetOrderWizard::done(int result)
{
    if (myOrder)
        KpWizardOrderNet::leaveOrder(myNetworking, *myOrder,
                                     result == QDialog::Accepted ? QStringLiteral("order wizard finished")
                                                                 : QStringLiteral("order cancelled by the customer"));
    KpOrderWizard::done(result);
}

void KpNetOrderWizard::keyPressEvent(QKeyEvent* event)
{
    if (myThread && event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    KpOrderWizard::keyPressEvent(event);
}

void KpNetOrderWizard::closeEvent(QCloseEvent* event)
{
    if (myThread) {
        event->ignore();
        return;
    }
    KpOrderWizard::closeEvent(event);
}

void KpNetOrderWizard::wipeCardSecrets()
{
    if (myCustomer)
        myCustomer->clearCardSecrets();
}

QProgressDialog* KpNetOrderWizard::createProgressDialog(int steps)
{
    return KpWizardOrderNet::createProgressDialog(steps, this);
}

void KpNetOrderWizard::progress(QProgressDialog* dialog, const char* english, const char* german,
                                int value)
{
    if (!dialog)
        return;
    if (english)
        dialog->setLabelText(tr2(english, german));
    dialog->setValue(value);
    QCoreApplication::processEvents();
}

void KpNetOrderWizard::ifFailureBacktrace(bool ok, QWidget* page)
{
    if (ok)
        return;
    KpWizardOrderNet::showAndClearError(myNetworking, this, myOrder);
    if (page)
        showPage(page);
}

void KpNetOrderWizard::showCurrentError()
{
    if (!myNetworking)
        return;
    std::unique_ptr<KpPLUGIN::KpMessageBox> box(myNetworking->getErrorMessageBox(this));
    if (box)
        box->exec();
}

bool KpNetOrderWizard::getSessionIDAndUpdatePriceList(QProgressDialog* dialog)
{
    if (!myNetworking || !myOrder)
        return false;
    const bool updatedBefore = myPriceDataUpdated;
    const bool started = KpWizardOrderNet::startSession(myNetworking, *myOrder, dialog, &myPriceDataUpdated, this);
    // A price list taken over now is the one the cart is checked against.
    if (myPriceDataUpdated != updatedBefore)
        myCartChecked = false;
    if (!started)
        return false;
    if (myWizardFactory && myReceiveSelectionScreen)
        myWizardFactory->createReceiveSelectionScreenContent(myReceiveSelectionScreen, true);
    return true;
}

bool KpNetOrderWizard::startSessionWithExistingLogin()
{
    const bool withBook =
        child<QComboBox>(myAddressScreen, "deliveryaddresscombobox") != nullptr;
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(withBook ? 10 : 9));
    if (!getSessionIDAndUpdatePriceList(dialog.get()))
        return false;
    QLineEdit* loginEdit = child<QLineEdit>(myLoginScreen, "loginEdit");
    QLineEdit* passwordEdit = child<QLineEdit>(myLoginScreen, "PasswordEdit");
    const QString login = loginEdit ? loginEdit->text() : QString();
    const QString password = passwordEdit ? passwordEdit->text() : QString();
    if (myCustomer)
        myCustomer->takeLogin(login, password);
    progress(dialog.get(), "Checking user name and password ...",
             "@Prüfen von Benutzername und Kennwort ...", 7);
    const bool ok = myNetworking->checkExistingLogin(login, password, myCustomer);
    progress(dialog.get(), nullptr, nullptr, 8);
    if (!ok && myCustomer)
        myCustomer->loginRefused();
    if (ok && withBook)
        progress(dialog.get(), "Loading known delivery addresses...",
                 "@Laden bekannter Lieferadressen ...", 9);
    dialog.reset();
    onSuccessGotoAddressScreen(ok);
    return ok;
}

bool KpNetOrderWizard::startSessionWithNewLogin()
{
    qDebug() << "KpNetOrderWizard::startSessionWithNewLogin -->";
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(9));
    const bool started = getSessionIDAndUpdatePriceList(dialog.get());
    qDebug() << "KpNetOrderWizard::startSessionWithNewLogin --- getSessionIDAndUpdatePriceList "
                "succeeded = "
             << started;
    progress(dialog.get(), "Creating user name  ...", "@Anlegen des Benutzernamens  ...", 7);
    if (!started)
        return false;
    if (myCustomer) {
        myCustomer->startNewAccount();
        myCustomer->copyFromScreen(myRegistrationScreen);
        myCustomer->setReminderChanged(false);
    }
    const bool ok = myNetworking->checkNewLogin(myCustomer);
    if (ok && myCustomer) {
        myRegisteredLogin = myCustomer->get(QStringLiteral("username"));
        myRegisteredEmail = myCustomer->get(QStringLiteral("email"));
        myRegisteredReminder = myCustomer->get(QStringLiteral("securityQ"));
        // User name and password are the account's from now on: a second pass over the page
        // cannot change them in the record alone.
        KpCustomer::lockAccountLogin(myRegistrationScreen);
    }
    progress(dialog.get(), nullptr, nullptr, 8);
    dialog.reset();
    onSuccessGotoAddressScreen(ok);
    return ok;
}

void KpNetOrderWizard::onSuccessGotoAddressScreen(bool ok)
{
    if (ok) {
        prepareAddressScreen();
        showPage(myAddressScreen);
        return;
    }
    KpNetworkError* error = myNetworking ? myNetworking->getNetworkErrorObject() : nullptr;
    if (error && error->errorNumber() == 1998) {
        myReadOnlyAccount = true;
        prepareAddressScreen();
        ifFailureBacktrace(false, myAddressScreen);
        return;
    }
    ifFailureBacktrace(false, myLoginScreen);
}

bool KpNetOrderWizard::getSecurityQuestion()
{
    if (!myNetworking)
        return false;
    QLineEdit* loginEdit = child<QLineEdit>(mySecurityScreen, "loginEdit");
    QString question;
    if (!myNetworking->getSecurityQuestion(loginEdit ? loginEdit->text() : QString(), &question)) {
        ifFailureBacktrace(false, myLoginScreen);
        return false;
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Information,
        tr2("The reminder has been mailed to the e-mail address associated with the account.",
            "@<qt>Die Eselsbr&uuml;cke wurde an die hinterlegte E-Mailadresse verschickt.</qt>"),
        tr2("Please check your appropriate mailbox.",
            "@<qt>Bitte pr&uuml;fen Sie die entsprechend E-Mailbox.</qt>"),
        QMessageBox::Ok, QMessageBox::Ok);
    if (QLabel* label = child<QLabel>(mySecurityScreen, "securityQLabel"))
        label->setText(question);
    return true;
}

bool KpNetOrderWizard::nextAtAddressScreen()
{
    if (!myNetworking || !myOrder)
        return false;
    KpCustomer* customer = copyAddressData();
    QAbstractButton* saveData = child<QAbstractButton>(myAddressScreen, "saveData");
    if (customer && saveData && saveData->isChecked())
        customer->save(5);
    if (QAbstractButton* different = child<QAbstractButton>(myAddressScreen, "differentdeliveryaddress"))
        myOrder->setDifferentDeliveryAddress(different->isChecked());
    if (QComboBox* known = child<QComboBox>(myAddressScreen, "deliveryaddresscombobox"))
        myOrder->setDifferentDeliveryAddress(
            known->currentData(Qt::UserRole).toMap().value(QStringLiteral("usePaymentAddress")).toString()
            != QLatin1String("true"));

    const QString loginType = KpApplicationConfig::instance()->loginType();
    QRadioButton* without = child<QRadioButton>(myLoginScreen, "orderwithoutregistering");
    if (!loginType.isEmpty() && loginType != QLatin1String("cannot_login")
        && !(without && without->isChecked())) {
        std::unique_ptr<QProgressDialog> dialog(createProgressDialog(2));
        progress(dialog.get(), "Updating customer data ...", "@Kundendaten aktualisieren ...", 1);
        bool ok = true;
        // An account not yet complete (registered, or logged into before its address was
        // given) is completed here, edited or not.
        if (!myReadOnlyAccount && customer && (addressCheckCount() > 1 || customer->isNew()))
            ok = myNetworking->changeExistingLogin(customer);
        dialog.reset();
        if (!ok) {
            KpNetworkError* error = myNetworking->getNetworkErrorObject();
            const bool readOnly = error && error->errorNumber() == 1998;
            KpWizardOrderNet::showAndClearError(myNetworking, this, myOrder);
            if (!readOnly)
                return false;
            myReadOnlyAccount = true;
        }
    }
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(9));
    if (!getSessionIDAndUpdatePriceList(dialog.get()))
        return false;
    dialog.reset();
    // The delivery and payment decide the page after this one: with no choice page they are
    // set here, before it is chosen.
    if (hasNothingToChoose())
        applyFirstReceiveChoice();
    KpOrderWizard::next();
    return true;
}

bool KpNetOrderWizard::nextAtCreditCardScreen()
{
    if (!myNetworking || !myOrder)
        return false;
    if (myCustomer)
        myCustomer->copyFromScreen(myCreditCardScreen);
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(2));
    progress(dialog.get(), "Checking credit cart information ...",
             "@Überprüfen der Kreditkartendaten ...", 1);
    QString address, transaction;
    const bool ok = myNetworking->authorizePayment(myOrder, address, transaction);
    dialog.reset();
    if (!ok) {
        // Refused: number and code stay nowhere.
        wipeCardSecrets();
        ifFailureBacktrace(false);
        return false;
    }
    KpOrderWizard::next();
    // Checked: number and code stay nowhere (the shell's Next has copied the screen again).
    wipeCardSecrets();
    return true;
}

bool KpNetOrderWizard::nextAtBankAccountScreen()
{
    if (!myNetworking || !myOrder)
        return false;
    takeBankData();
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(2));
    progress(dialog.get(), "Checking account data ...", "@Überprüfen der Bankangaben ...", 1);
    QString address, transaction;
    const bool ok = myNetworking->authorizePayment(myOrder, address, transaction);
    dialog.reset();
    if (!ok) {
        ifFailureBacktrace(false);
        return false;
    }
    QAbstractButton* save = child<QAbstractButton>(myBankAccountScreen, "saveBankAccountData");
    if (save && save->isChecked() && myCustomer)
        myCustomer->save(2);
    KpOrderWizard::next();
    return true;
}

void KpNetOrderWizard::startPaypal()
{
    if (!myNetworking || !myOrder)
        return;
    if (!myOrder->paypalToken.isEmpty()) {
        const int answer = KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            tr2("You already started a payment with PayPal.",
                "@Sie haben bereits eine Bezahlung mit PayPal begonnen."),
            tr2("Do you want to start your webbrowser again?",
                "@Wollen Sie den Webbrowser erneut starten?"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    if (myPaypalScreen)
        setNextEnabled(myPaypalScreen, false);
    myOrder->paypalToken.clear();
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(2));
    progress(dialog.get(), "Communicating with PayPal ...", "@Kommunikation mit Paypal ...", 1);
    QString address, transaction;
    const bool ok = myNetworking->authorizePayment(myOrder, address, transaction);
    dialog.reset();
    if (!ok) {
        // A session the lab ended is no fault of PayPal: its own box tells it.
        if (KpWizardOrderNet::endExpiredSession(myNetworking, myOrder, this))
            return;
        myNetworking->clearError();
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Payment not possible.", "@Bezahlung nicht möglich."),
            tr2("<qt>It´s not possible to pay with Paypal at the moment.<br>Please select a "
                "different payment method.</qt>",
                "@<qt>Derzeit ist eine Zahlweise via PayPal aus technischen Gr&uuml;ndennicht "
                "m&ouml;glich.<br>Bitte verwenden Sie eine andere Zahlweise.</qt>"),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Only a secure web address with a host goes to the browser.
    if (!KpUrlOpener::open(QUrl(address, QUrl::StrictMode))) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            tr2("It was not possible to start a web browser.",
                "@<qt>Es war nicht m&ouml;glich einen Webbrowser zu starten.</qt>"),
            tr2("Please select a different payment method.",
                "@Bitte verwednden Sie eine andere Zahlweise."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    myOrder->paypalToken = transaction;
    if (myPaypalScreen)
        setNextEnabled(myPaypalScreen, true);
}

double KpNetOrderWizard::vatOf(int price, double percent)
{
    return price * percent / (percent + 10000.0);
}

bool KpNetOrderWizard::cartStillOrderable()
{
    if (myCartChecked || !myOrder)
        return true;
    myCartChecked = KpWizardOrderNet::cartCanBeOrdered(*myOrder);
    return myCartChecked;
}

bool KpNetOrderWizard::checkInvoice()
{
    if (!myNetworking || !myOrder)
        return false;
    // Paid without a payment page: the cart is checked before the offer opens the order.
    if (!cartStillOrderable())
        return false;
    std::unique_ptr<QProgressDialog> dialog(createProgressDialog(5));
    progress(dialog.get(), "Updating shipping costs ...", "@Aktualisierung der Versandkosten ...", 0);
    bool ok = true;
    if (KpApplicationConfig::instance()->shipmentBase() == QLatin1String("server")) {
        int price = 0;
        double percent = 0.0;
        QString info;
        ok = myNetworking->getShipmentCost(myOrder, &price, &percent, &info);
        if (ok) {
            myOrder->setTransferFee(price, false);
            myOrder->setTransferVATFee(vatOf(price, percent), false);
        }
    }
    progress(dialog.get(), "Updating rebates ...", "@Aktualisierung der Rabatte ...", 1);
    if (ok && myOrder->hasRebateServerBased()) {
        int price = 0;
        double percent = 0.0;
        QString info;
        int number = 0;
        ok = myNetworking->getRebateCost(myOrder, &price, &percent, &info, &number);
        if (ok) {
            myOrder->setTotalRebate(price, false);
            myOrder->setTotalRebateVAT(vatOf(price, percent), false);
        }
    }
    if (!ok) {
        // A failed fee or rebate would leave stale figures in the offer: shown, and the
        // customer stays on the voucher page.
        dialog.reset();
        ifFailureBacktrace(false);
        return false;
    }
    progress(dialog.get(), "Checking vouchers ...", "@Überprüfen der Gutscheine ...", 2);
    if (!myNetworking->verifyVoucher(myOrder)) {
        dialog.reset();
        ifFailureBacktrace(false);
        return false;
    }
    progress(dialog.get(), "Checking order ...", "@Überprüfen der Auftragsdaten ...", 3);
    ok = myNetworking->verifyPrice(myOrder);
    if (ok) {
        progress(dialog.get(), "Generating offer ...", "@Generieren des Angebotes ...", 4);
        ok = myNetworking->getOrderInvoice(myOrder);
    }
    dialog.reset();
    if (!ok) {
        ifFailureBacktrace(false);
        return false;
    }
    if (myOrder->warnOnPriceDifference() && myOrder->totalPrice(false) != myOrder->verifiedPrice()) {
        auto number = [](int cents) {
            return myFactory ? myFactory->priceNumber(cents)
                             : QString::number(cents / 100.0, 'f', 2);
        };
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Different price.", "@Abweichender Preis."),
            tr2("<qt>The Server reported a different price for the order<br>Program: %1 "
                "EUR<br>Server: %2 EUR<p>Maybe you don´t have the newest price list or there is "
                "a sales discount.<br><b>The price is %3 EUR</b><p>If you don´t agree with the "
                "new price, you may cancel the order now.</qt>",
                "@<qt>Vom Server wurde ein andere Preis ermittelt als von diesem Programm.<br>Vom "
                "Programm errechnet: %1 EUR<br>Vom Server errechnet: %2 EUR<p>Die Abweichung kann "
                "aufgrund von neueren Preisinformationen, Rabattaktionen oder geänderten Gebühren "
                "entstehen.<p><b> Es gilt der vom Server errechnete Preis von %3 EUR<b><p>Falls "
                "Sie damit nicht einverstanden sind, brechen Sie den Übertragungsvorgang jetzt "
                "ab.<qt>")
                .arg(number(myOrder->totalPrice(false)), number(myOrder->verifiedPrice()),
                     number(myOrder->verifiedPrice())),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    KpOrderWizard::next();
    return true;
}

// ---------------------------------------------------------------------------------------------
// sending and closing

QProgressBar* KpNetOrderWizard::ourProgressBar() const
{
    return child<QProgressBar>(mySendScreen, "networkProgress");
}

QProgressBar* KpNetOrderWizard::ourOptimizeProgressBar() const
{
    return child<QProgressBar>(mySendScreen, "optimizeProgress");
}

QLabel* KpNetOrderWizard::ourOptimizeLabel() const
{
    return child<QLabel>(mySendScreen, "optimizeLabel");
}

QLabel* KpNetOrderWizard::ourUploadLabel() const
{
    return child<QLabel>(mySendScreen, "picture");
}

void KpNetOrderWizard::transmitImages()
{
    if (!myNetworking || !myOrder || myThread || mySending || currentPage() != mySendScreen)
        return;
    // Until the order is closed (or the sending failed), showing the page again sends nothing.
    mySending = true;
    struct SendingEnds
    {
        bool& sending;
        ~SendingEnds() { sending = false; }
    } sendingEnds{mySending};
    cancelButton()->setEnabled(false);
    if (QProgressBar* bar = ourProgressBar())
        bar->setValue(0);
    if (QProgressBar* bar = ourOptimizeProgressBar())
        bar->setValue(0);
    QCoreApplication::processEvents();
    connect(myNetworking, &KpNetworking::gotOrderId, this, &KpNetOrderWizard::setOrderID,
            Qt::UniqueConnection);
    myStopRequested = false;
    myThread = new KpNetThread(myResume, myNetworking, myOrder);
    // "Stop transmission" acts while the sending runs, and only then.
    QPushButton* stop = child<QPushButton>(mySendScreen, "cancelSubmitImagesButton");
    if (stop)
        stop->setEnabled(true);
    bool ok = true;
    QString errorText;
    bool stoppedWhilePreparing = false;
    if (!myResume && !myOrder->createOptimizedImages(myThread, &errorText)) {
        qWarning() << "KpNetThread::run --- createOptimizedImages failed. Aborting.";
        ok = false;
    } else if (!myResume && myThread->cancelled()) {
        // Stopped while preparing: nothing is sent.  The cart told its own stop (no disc
        // space) in a box that says what to do; only the customer's stop is told below.
        ok = false;
        stoppedWhilePreparing = true;
        if (myStopRequested) {
            if (KpNetworkError* error = myNetworking->getNetworkErrorObject())
                error->raise(KpNetworkErrorVARN::UploadStopped);
        } else {
            myNetworking->clearError();
        }
    } else {
        myThread->start(QThread::InheritPriority);
        myThread->waitAndProcessEvents();
        ok = !myNetworking->errorOccured();
    }
    delete myThread;
    myThread = nullptr;
    if (stop)
        stop->setEnabled(false);
    if (ok) {
        // Every picture arrived: the bar says so, whatever the last count it was told.
        if (QProgressBar* bar = ourProgressBar())
            bar->setValue(bar->maximum());
    }
    cancelButton()->setEnabled(true);
    if (ok && myResume && KpConfig::hasInstance() && KpConfig::instance()->sessionOfferChanged()) {
        // The server changed the offer of this order before it was interrupted: the customer
        // sees the changed offer before the order is closed (its Next closes).
        if (fetchChangedOffer())
            showPage(myChangedOfferScreen);
        else
            showClosingStopped();
        return;
    }
    if (ok) {
        closeOrder();
        return;
    }
    if (stoppedWhilePreparing && !myStopRequested)
        return;
    // Lines the editor refused were named, with what to do, in the cart's own box; a product
    // the editor could not make, in the editor's (the error text is its code). Nothing of this
    // order can be sent: it is closed on the server and the wizard ends, as the configurable
    // wizard does, instead of waiting on a page whose preparing stopped.
    if (myOrder->refusedLinesTold()) {
        // The lab learns why the order ends, as the customer did.
        if (!errorText.isEmpty())
            KpWizardOrderNet::leaveOrder(myNetworking, *myOrder, errorText);
        reject();
        return;
    }
    if (!errorText.isEmpty()) {
        // The pictures could not be prepared: the reason is the cart's, not the server's.
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, tr2("Order not sent.", "@Bestellung nicht gesendet."),
            errorText, QMessageBox::Ok, QMessageBox::Ok);
        reject();
        return;
    }
    // One box: the error and, when the order is on the server, how it is continued.
    const int number = myNetworking->getNetworkErrorObject() ? myNetworking->getNetworkErrorObject()->errorNumber() : 0;
    // Made before the lab is asked below, which clears the error it tells.
    std::unique_ptr<KpPLUGIN::KpMessageBox> box{myNetworking->getErrorMessageBox(this)};
    // "No open order": the lab may have placed the order already.  It is asked and the customer
    // told what it did, instead of a promise to continue what is not open; the wizard ends.
    // So on the first transfer as on a continued one.
    if (number == KpNetworkErrorVARN::NoOpenOrder) {
        myNetworking->clearError();
        if (KpWizardOrderNet::settleNotOpenOrder(*myOrder, this, myNetworking, true) != KpWizardOrderNet::Settled::Open) {
            reject();
            return;
        }
    }
    if (box) {
        // A cart that cannot be ordered as it is cannot be continued either.
        if (number != KpNetworkErrorVARN::OrderRefused)
            KpWizPageOrderSendNet::addResumeNote(box.get(), number);
        box->exec();
    }
    // An order whose session the server no longer knows cannot go on in any way: the wizard
    // ends instead of waiting on a page whose sending is over.
    if (number == KpNetworkErrorVARN::SessionUnknown) {
        myNetworking->clearError();
        reject();
    }
}

void KpNetOrderWizard::cancelUpload()
{
    if (!myThread)
        return;
    myStopRequested = true;
    myThread->cancel();
    showUploadText(tr2("Transmission stopped ... please be patient",
                       "@Übertragung wird abgebrochen ... bitte etwas Geduld"));
}

void KpNetOrderWizard::showUploadImage(QString path)
{
    QLabel* label = ourUploadLabel();
    KpImageLoader* loader = KpImageLoader::loader(path);
    if (!label || !loader)
        return;
    int width = 0, height = 0;
    std::unique_ptr<QImage> thumb(loader->loadThumb(path, 200, 150, &width, &height, nullptr, nullptr));
    if (thumb && !thumb->isNull()) {
        label->setPixmap(QPixmap::fromImage(*thumb));
        label->repaint();
    }
}

void KpNetOrderWizard::showUploadText(QString text)
{
    if (QLabel* label = ourUploadLabel()) {
        label->setText(text);
        label->update();
    }
}

void KpNetOrderWizard::setOrderID(const QString& id)
{
    QTextBrowser* text = child<QTextBrowser>(myTrackingScreen, "OrderTracking_Text");
    if (!text)
        return;
    const QString pattern = KpApplicationConfig::instance()->orderTrackingURL();
    const QUrl url(QString(pattern).replace(
                       QStringLiteral("%1"), QString::fromLatin1(QUrl::toPercentEncoding(id))),
                   QUrl::StrictMode);
    const QString address = KpUrlOpener::isSafeWebAddress(url) ? url.toString() : QString();
    text->setHtml(QString(myTrackingText).replace(QStringLiteral("%2"), address.toHtmlEscaped()));
}

void KpNetOrderWizard::openLink(const QString& link)
{
    if (QTextBrowser* text = child<QTextBrowser>(currentPage(), "OrderTracking_Text"))
        text->setHtml(text->toHtml());
    KpUrlOpener::open(QUrl(link, QUrl::StrictMode));
}

void KpNetOrderWizard::closeOrder()
{
    if (!myNetworking || !myOrder)
        return;
    for (;;) {
        std::unique_ptr<QProgressDialog> dialog(createProgressDialog(3));
        progress(dialog.get(), "Finishing order ...", "@Abschliessen des Auftrages ...", 1);
        // An error left from an earlier step never decides this closing; an invoice number
        // means the server closed the order.
        myNetworking->clearError();
        myOrder->setInvoiceNumber(QString());
        KpNetworking::NetworkSuccess answer = myNetworking->verifyOrder(myOrder, 2);
        KpNetworkError* closingError = myNetworking->getNetworkErrorObject();
        if (answer == KpNetworking::NoAnswer
            || (closingError && closingError->errorNumber() == KpNetworkErrorVARN::NoOpenOrder)) {
            // No answer, or "No open order" (a try before may have closed it): the lab may have
            // placed the order.  It is asked before anything else, and the customer told.
            myNetworking->clearError();
            dialog.reset();
            const KpWizardOrderNet::Settled settled = KpWizardOrderNet::settleStoredOrder(*myOrder, this, myNetworking);
            if (settled == KpWizardOrderNet::Settled::Told && !myOrder->invoiceNumber().isEmpty()) {
                answer = KpNetworking::Success;
            } else if (settled == KpWizardOrderNet::Settled::Open) {
                // Not placed yet: the close did not arrive.  The customer may send it again.
                if (KpWizardOrderNet::askToCloseAgain())
                    continue;
                showClosingStopped();
                return;
            } else {
                if (settled == KpWizardOrderNet::Settled::NotReached || settled == KpWizardOrderNet::Settled::None)
                    KpPLUGIN::KpMessageBox::msgBox(QMessageBox::NoIcon,
                                                   KpPLUGIN::KpMessageText::rich(KpWizPageOrderSendClose::unconfirmedText()),
                                                   QString(), QMessageBox::Ok, QMessageBox::Ok);
                showClosingStopped(settled == KpWizardOrderNet::Settled::NotReached);
                return;
            }
        }
        if (answer == KpNetworking::Success
            || (answer != KpNetworking::OfferChanged && !myOrder->invoiceNumber().isEmpty())) {
            myNetworking->clearError();
            dialog.reset();
            if (KpConfig::hasInstance())
                KpConfig::instance()->setSessionOfferChanged(false);
            showPage(myFinalScreen);
            const bool loggedIn =
                myCustomer && !myCustomer->get(QStringLiteral("username")).isEmpty();
            if (loggedIn && myTrackingScreen)
                showPage(myTrackingScreen);
            else if (myAlbumScreen)
                showPage(myAlbumScreen);
            return;
        }
        KpNetworkError* error = myNetworking->getNetworkErrorObject();
        if (error && error->errorNumber() == 14050) {
            // Until the order is closed on the changed offer, a resumed order shows it first.
            if (KpConfig::hasInstance())
                KpConfig::instance()->setSessionOfferChanged(true);
            showCurrentError();
            progress(dialog.get(), "Getting updated offer ...", "@Aktualisiertes Angebot holen ...", 2);
            myNetworking->clearError();
            const QString previousOffer = myOrder->serverOrderData();
            dialog.reset();
            if (!fetchChangedOffer()) {
                // The changed offer could not be fetched: the previous one is never shown in
                // its place, and the order is not closed on an offer the customer has not seen.
                myOrder->setServerOrderData(previousOffer);
                showClosingStopped();
                return;
            }
            showPage(myChangedOfferScreen);
            return;
        }
        dialog.reset();
        // The uploaded order can still be closed: the customer may try again.
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(myNetworking->getErrorMessageBox(this));
        if (!box || !askRetry(*box, QStringLiteral("closeErrorBox"))) {
            showClosingStopped();
            return;
        }
        myNetworking->clearError();
    }
}

void KpNetOrderWizard::showClosingStopped(bool unconfirmed)
{
    // The customer is left on the sending page with Cancel only: it says what became of the
    // order and how it is finished.
    if (unconfirmed) {
        showUploadText(tr2("<qt>Your order was not confirmed by the lab. The next time you order or start the "
                           "program, the program asks the lab whether it was placed and tells you.</qt>",
                           "@<qt>Ihr Auftrag wurde vom Labor nicht bestätigt. Wenn Sie das nächste Mal bestellen "
                           "oder das Programm starten, fragt das Programm beim Labor nach, ob er angenommen wurde, "
                           "und teilt es Ihnen mit.</qt>"));
        return;
    }
    const bool resumable = KpConfig::hasInstance() && !KpConfig::instance()->sessionID().isEmpty();
    showUploadText(resumable
                       ? tr2("<qt>Your order could not be closed. It is on the lab's server and can be continued "
                             "at the next start of the order: choose \"Continue transfer\" then. Pictures "
                             "already sent are not sent again.</qt>",
                             "@<qt>Ihr Auftrag konnte nicht abgeschlossen werden. Er liegt auf dem Server des "
                             "Labors und kann beim nächsten Start der Bestellung fortgesetzt werden: Wählen Sie "
                             "dann \"Übertragung fortsetzen\". Bereits gesendete Bilder werden nicht noch "
                             "einmal gesendet.</qt>")
                       : tr2("<qt>Your order could not be closed.</qt>",
                             "@<qt>Ihr Auftrag konnte nicht abgeschlossen werden.</qt>"));
}

// Fetches the offer the server changed at closing; a failure is shown with Retry, which
// fetches again, and Cancel; true once the new offer is in the cart.
bool KpNetOrderWizard::fetchChangedOffer()
{
    for (;;) {
        std::unique_ptr<QProgressDialog> dialog(createProgressDialog(3));
        progress(dialog.get(), "Getting updated offer ...", "@Aktualisiertes Angebot holen ...", 2);
        const bool ok = myNetworking->getOrderInvoice(myOrder) && !myNetworking->errorOccured();
        dialog.reset();
        if (ok)
            return true;
        std::unique_ptr<KpPLUGIN::KpMessageBox> box(myNetworking->getErrorMessageBox(this));
        const bool retry = box && askRetry(*box, QStringLiteral("changedOfferErrorBox"));
        myNetworking->clearError();
        if (!retry)
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// offer, invoice and receipt

QString KpNetOrderWizard::offerText(const QString& data)
{
    QString text = data;
    text.remove(QStringLiteral("<!-- offer"));
    text.remove(QStringLiteral("offer -->"));
    return text;
}

QString KpNetOrderWizard::invoiceText(const QString& data, const QString& invoiceNumber)
{
    QString text = data;
    text.remove(QStringLiteral("<!-- invoice"));
    text.remove(QStringLiteral("invoice -->"));
    text.replace(QStringLiteral("###"), invoiceNumber);
    return text;
}

void KpNetOrderWizard::printServerOrderData()
{
    if (!myOrder)
        return;
    const QString data = myOrder->serverOrderData();
    const QString invoice = invoiceText(data, myOrder->invoiceNumber());
    if (QTextEdit* bon = child<QTextEdit>(myFinalScreen, "BonSpace"))
        bon->setHtml(invoice);
    // The last order's invoice is written only once the order was sent and closed.
    if (currentPage() && currentPage() == myFinalScreen) {
        KpPLUGIN::writeWholeFile(KpConfig::instance()->addConfigPath(QStringLiteral("lastorder.html")),
                                 invoice.toUtf8());
    }
    const QString offer = offerText(data);
    for (QWidget* screen : {myOrderScreen, myChangedOfferScreen}) {
        if (QTextEdit* bon = child<QTextEdit>(screen, "BonSpace"))
            bon->setHtml(offer);
    }
}

void KpNetOrderWizard::saveBon()
{
    const QString caption = tr2("Save receipt ", "@Speichern der Quittung");
    const QString start = QDir::home().filePath(tr2("pictureorder.html", "@Bildbestellung.html"));
    const QString filter = QStringLiteral("*.html");
    const QString path = fileChooser() ? fileChooser()(this, caption, start, filter)
                                       : QFileDialog::getSaveFileName(this, caption, start, filter);
    if (path.isEmpty())
        return;
    QTextEdit* bon = child<QTextEdit>(myFinalScreen, "BonSpace");
    KpWizPageOrderInvoiceConfirm::writeReceipt(
        path, bon ? bon->toHtml() : (myOrder ? myOrder->serverOrderData() : QString()));
}

void KpNetOrderWizard::printBon()
{
    if (QTextEdit* bon = child<QTextEdit>(myFinalScreen, "BonSpace")) {
        KpTextPrinting printing(this, bon);
        printing.print();
    }
}
