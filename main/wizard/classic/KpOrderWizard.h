#ifndef KPORDERWIZARD_H
#define KPORDERWIZARD_H

#include "KpWizardCompat.h"

#include <QPixmap>
#include <QString>

#include <memory>

class KpCustomer;
class KpOrder;
class KpSaveOrderController;
class KpWizardFactory;
class QLabel;

// The base of the classic order wizards (online and resume, CD).  It asks the wizard factory
// for the screens every classic wizard shares (addresses, delivery and payment choice, global
// properties, bank account, credit card, PayPal, album and web album), draws the title row
// (a banner chosen by the page title's two-digit screen number, or the title beside the
// logo), switches Help off, relabels Next on the order screen and copies customer data between
// the screens and the cart as the customer moves on.
//
// Page titles begin with a two-digit screen number ("20<qt><b>Registration</b></qt>").
// Screens are found by object name; subclasses add the pages after this constructor.
class KpOrderWizard : public KpWizardCompat
{
    Q_OBJECT
public:
    // name: the dialog's object name; addressFlag: handed to the address-screen builder.
    KpOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order, QString name,
                  bool addressFlag);
    ~KpOrderWizard() override;

    // A null page is ignored; every page added has Help switched off.
    void addPage(QWidget* page, const QString& title) override;
    // Adds the credit-card, bank-account and PayPal screens (Next disabled on each).
    void addPaymentScreens(QString channel);

    void setVisible(bool visible) override;
    // Ends the wizard; data the customer did not ask to keep (the invoice address, bank data)
    // are forgotten.
    void done(int result) override;

    // The order goes to the lab online (delivery by mail or store pick-up), not on a CD.
    virtual bool ordersOnline() const { return false; }
    virtual void printOrderData() {}
    virtual void fillScreen(KpCustomer* customer, QWidget* screen);
    virtual void fillAddressScreen(KpCustomer* customer);
    // Shows the first page.  (Not the toolkit's hide handler: the wizards call it.)
    using KpWizardCompat::hideEvent;
    virtual void hideEvent();
    virtual QString getSelectedDelivery();
    virtual QString getSelectedPayment();
    virtual QString getSelectedReceiveHowButtonName();

    KpCustomer* copyAddressData();
    void checkScreen(const QString& text, QWidget* screen);
    bool isStorePickupOrder() const;
    void setStorePickupOrder(bool on);
    QString addressfieldData(const QString& name) const;
    void fillAddressfieldData(const QString& name, const QString& value);
    bool paymentIsChecked(QWidget* screen, const QString& name) const;

    // ---- what subclasses and tests read ---------------------------------------------------
    KpOrder* order() const { return myOrder; }
    KpCustomer* customer() const { return myCustomer; }
    KpWizardFactory* factory() const { return myWizardFactory; }
    QWidget* addressScreen() const { return myAddressScreen; }
    QWidget* receiveSelectionScreen() const { return myReceiveSelectionScreen; }
    QWidget* globalPropertiesScreen() const { return myGlobalPropertiesScreen; }
    QWidget* orderScreen() const { return myOrderScreen; }
    QWidget* bankAccountScreen() const { return myBankAccountScreen; }
    QWidget* creditCardScreen() const { return myCreditCardScreen; }
    QWidget* paypalScreen() const { return myPaypalScreen; }
    QWidget* albumScreen() const { return myAlbumScreen; }
    QWidget* webAlbumScreen() const { return myWebAlbumScreen; }
    int addressCheckCount() const { return myAddressCheckCount; }
    void setAddressCheckCount(int count) { myAddressCheckCount = count; }
    QLabel* logoLabel() const { return myLogoLabel; }
    QLabel* wizardTitleLabel() const { return myTitleLabel; }

    // The sixteen "DELIVERY/PAYMENT" button names of the receive-selection screen, in the order
    // they are looked at.
    static QStringList receiveButtonNames();

signals:
    void aboutToRun();

public slots:
    int exec() override;
    void next() override;
    void showPage(QWidget* page) override;
    virtual void checkIntegrity(const QString& text);
    virtual void checkIntegrity();
    virtual void checkAddressScreen(const QString& text);
    virtual void receiveMailClicked();
    virtual void receiveStoreClicked();
    virtual void startPaypal() {}
    virtual void checkCreditCardScreen();
    virtual void checkBankAccountScreen();
    virtual void prepareBankAccountScreen();
    virtual void prepareCreditCardScreen();
    virtual void preparePaypalScreen() {}
    virtual void checkReceiveScreen() {}

protected:
    void layOutTitleRow(QHBoxLayout* row, const QString& title) override;
    // Gives Next its ordinary look back (the icon set or the text it had before the order
    // screen).
    void restoreNextButton();
    // Gives Next the look of sending the order.
    void relabelNextForOrder();
    // Applies the delivery and payment checked on the choice screen to the cart (store, way
    // of receiving, payment) and prepares the payment's detail screen; false when nothing is
    // chosen.
    bool applyReceiveChoice();

    QWidget* myAddressScreen = nullptr;
    QWidget* myAdditionalProductsScreen = nullptr;
    QWidget* myReceiveSelectionScreen = nullptr;
    QWidget* myGlobalPropertiesScreen = nullptr;
    QWidget* myOrderScreen = nullptr;
    QWidget* myBankAccountScreen = nullptr;
    QWidget* myCreditCardScreen = nullptr;
    QWidget* myPaypalScreen = nullptr;
    QWidget* myAlbumScreen = nullptr;
    KpSaveOrderController* myAlbumController = nullptr;
    QWidget* myWebAlbumScreen = nullptr;
    KpOrder* myOrder;
    KpWizardFactory* myWizardFactory;
    KpCustomer* myCustomer = nullptr;
    int myAddressCheckCount = 0;
    std::unique_ptr<QPixmap> myLogo;
    QLabel* myLogoLabel = nullptr;
    QLabel* myTitleLabel = nullptr;
    QString mySavedNextText;
    bool myNextShowsOrder = false;

    // The bank screen's data go into the customer record.
    void takeBankData();
};

#endif // KPORDERWIZARD_H
