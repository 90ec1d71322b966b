#ifndef KPNETORDERWIZARD_H
#define KPNETORDERWIZARD_H

#include "KpOrderWizard.h"

#include <functional>

class KpNetThread;
class KpNetworking;
class QLabel;
class QProgressBar;
class QProgressDialog;
class QTimer;

// The classic wizard of an online order, and in resume mode the wizard that finishes an
// interrupted upload.  It adds login, registration, forgotten password, store, vouchers,
// order summary, sending, order tracking, changed offer and the final page to the shell and
// talks to the order server and the account service behind them with one networking object
// made when it runs.  Only the picture upload runs in a worker thread.
class KpNetOrderWizard : public KpOrderWizard
{
    Q_OBJECT
public:
    KpNetOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order, bool resume);
    ~KpNetOrderWizard() override;

    bool appropriate(QWidget* page) const override;
    bool ordersOnline() const override { return true; }

    bool wantToLogin() const;
    bool wantToRegister() const;
    bool hasForgottenPassword() const;

    // ---- server steps -------------------------------------------------------------------------
    QProgressDialog* createProgressDialog(int steps);
    bool getSessionIDAndUpdatePriceList(QProgressDialog* progress);
    bool startSessionWithExistingLogin();
    bool startSessionWithNewLogin();
    void onSuccessGotoAddressScreen(bool ok);
    bool getSecurityQuestion();
    bool nextAtAddressScreen();
    bool nextAtCreditCardScreen();
    bool nextAtBankAccountScreen();
    bool checkInvoice();
    // KpWizardOrderNet::cartCanBeOrdered once since the price list was taken over; false
    // (the box shown) when the cart is refused.
    bool cartStillOrderable();

    // The offer and the invoice texts of the server's order data.
    static QString offerText(const QString& serverOrderData);
    static QString invoiceText(const QString& serverOrderData, const QString& invoiceNumber);
    // The VAT part of a gross price: price × p / (p + 10000), p in hundredths of a percent.
    static double vatOf(int price, double percent);

    // ---- what tests read and replace --------------------------------------------------------------
    KpNetworking* networking() const { return myNetworking; }
    // Hands in the networking object of the next exec (owned); tests give a double.
    void setNetworking(KpNetworking* networking);
    // What exec does before the dialog runs: a new networking object (the one handed in, or
    // the factory's), its signals to the sending page; in resume mode the sending page next.
    void startRun();
    bool isResume() const { return myResume; }
    bool readOnlyAccount() const { return myReadOnlyAccount; }
    bool priceDataUpdated() const { return myPriceDataUpdated; }
    QWidget* loginScreen() const { return myLoginScreen; }
    QWidget* registrationScreen() const { return myRegistrationScreen; }
    QWidget* storeScreen() const { return myStoreScreen; }
    QWidget* sendScreen() const { return mySendScreen; }
    QWidget* finalScreen() const { return myFinalScreen; }
    QWidget* securityScreen() const { return mySecurityScreen; }
    QWidget* voucherScreen() const { return myVoucherScreen; }
    QWidget* trackingScreen() const { return myTrackingScreen; }
    QWidget* changedOfferScreen() const { return myChangedOfferScreen; }
    // The save dialog of the receipt; empty: the platform's file dialog.
    using FileChooser =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void setFileChooser(FileChooser chooser);
    // The delay before the upload starts on the sending page (100 ms).
    static void setSendDelay(int milliseconds);

    QProgressBar* ourProgressBar() const;
    QProgressBar* ourOptimizeProgressBar() const;
    QLabel* ourUploadLabel() const;

public slots:
    int exec() override;
    void reject() override;
    // An order the customer leaves is closed on the server (KpWizardOrderNet::leaveOrder).
    void done(int result) override;
    void next() override;
    void back() override;
    void showPage(QWidget* page) override;
    void checkIntegrity() override;
    void checkIntegrity(const QString& text) override;
    void startPaypal() override;
    void prepareBankAccountScreen() override;
    void prepareCreditCardScreen() override;
    void preparePaypalScreen() override;
    void checkReceiveScreen() override;

    virtual void nextAtRegistrationScreen();
    virtual void checkLoginScreen();
    virtual void checkLoginScreen(const QString& text);
    virtual void checkRegistrationScreen(const QString& text = QString());
    virtual void checkAGBScreen();
    virtual void checkSecurityQuestionScreen(const QString& text = QString());
    virtual void prepareAddressScreen();
    virtual void showCurrentError();
    virtual void printServerOrderData();
    virtual void closeOrder();
    virtual void saveBon();
    virtual void printBon();
    virtual void enableRegisteredRadioButton(const QString& text);

    void ifFailureBacktrace(bool ok, QWidget* page = nullptr);
    void openLink(const QString& link);
    void setOrderID(const QString& id);
    void showUploadImage(QString path);
    void showUploadText(QString text);
    void transmitImages();
    void cancelUpload();
    QLabel* ourOptimizeLabel() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool fetchChangedOffer();
    // The sending page's text after a closing that did not end: how the order is finished.
    // unconfirmed: the lab did not confirm the closing and could not be asked about it.
    void showClosingStopped(bool unconfirmed = false);

    // One delivery and payment only: the choice page is passed over.
    bool hasNothingToChoose() const;
    // Its only button is then checked and applied as Next there would.
    void applyFirstReceiveChoice();
    // Card number and security code out of the customer record.
    void wipeCardSecrets();
    void progress(QProgressDialog* dialog, const char* english, const char* german, int value);
    template <typename T> T* child(QWidget* screen, const char* name) const;

    QWidget* myRegistrationScreen = nullptr;
    QWidget* myLoginScreen = nullptr;
    QWidget* myStoreScreen = nullptr;
    QWidget* mySendScreen = nullptr;
    QWidget* myFinalScreen = nullptr;
    QWidget* mySecurityScreen = nullptr;
    QWidget* myVoucherScreen = nullptr;
    QWidget* myTrackingScreen = nullptr;
    QWidget* myChangedOfferScreen = nullptr;
    QString myTrackingText;
    KpNetworking* myNetworking = nullptr;
    KpNetworking* myGivenNetworking = nullptr;
    bool myResume;
    KpNetThread* myThread = nullptr;
    // Starts the sending once the sending page is painted; showing the page again before
    // then restarts it, so that one sending follows however often the page was shown.
    QTimer* mySendTimer = nullptr;
    // From the start of a sending to the end of its closing: no second sending meanwhile.
    bool mySending = false;
    bool myPriceDataUpdated = false;
    // The cart passed KpWizardOrderNet::cartCanBeOrdered since the price list was taken over.
    bool myCartChecked = false;
    bool myReadOnlyAccount = false;
    bool myStopRequested = false;
    // The account registered in this run, its customer number (kept when the login screen
    // empties the record's login), and its e-mail address and reminder as last sent: passing
    // the registration page again does not register it a second time, and its user name and
    // password are locked there.
    QString myRegisteredLogin;
    QString myRegisteredUserId;
    QString myRegisteredEmail;
    QString myRegisteredReminder;
};

#endif // KPNETORDERWIZARD_H
