/*
 * Drives the steps that an order wizard has whether or not a server is involved: it has the
 * screens built, moves what the customer types into the order and its customer record, and decides
 * when Next may be pressed. The constructor cleans the order, creates the screens and fills the
 * address screen from the customer record. From then on next() reads the page in front, stores its
 * data and only then lets the base class change the page. The check methods look at the fields
 * again and set Next to match, while showPage keeps page contents and the label of Next in step
 * with the page shown. Several steps are virtual and replaced in KpNetOrderWizard, so a call made
 * here can run its code first. The order, the customer and each screen may be null, which is why
 * nearly every method tests them before use.
 */
#include "KpOrderWizard.h"

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpImageLoader.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpSaveOrderController.h"
#include "KpTR.h"
#include "KpWizPageOrderAddress.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizardFactory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVariantMap>

// The screens are only created here; no addPage call is made, so a screen kept in a member is not
// yet a page of the wizard. A null order or factory is accepted and skips the steps that need it.
KpOrderWizard::KpOrderWizard(KpWizardFactory* factory, QWidget* parent, KpOrder* order,
                             QString name, bool addressFlag)
    : KpWizardCompat(parent, nullptr, true, Qt::WindowTitleHint)
    , myOrder(order)
    , myWizardFactory(factory)
{
    setObjectName(name);

    // This must come before fillScreen below: the address screen is filled from this customer
    // record, which by then should hold no login of an earlier run.
    if (myOrder) {
        myOrder->cleanUp();
        myCustomer = myOrder->customer();
        if (myCustomer)
            myCustomer->clearLoginInfo();
    }

    if (myWizardFactory) {
        myAddressScreen = myWizardFactory->createAddressScreen(nullptr, this, addressFlag);
        if (myAddressScreen)
            myAddressScreen->setMinimumWidth(550);
        myReceiveSelectionScreen = myWizardFactory->createReceiveSelectionScreen(nullptr, this);
        if (KpApplicationConfig::instance()->placeOfGlobalAttributes()
            == QLatin1String("order_wizard")) {
            myGlobalPropertiesScreen = myWizardFactory->createGlobalPropertiesScreen(nullptr, this);
            // A screen without any content is thrown away again. The pointer has to be reset with
            // it, because showPage compares pages with this member and would otherwise use a
            // deleted widget.
            if (myGlobalPropertiesScreen
                && !myWizardFactory->createGlobalPropertiesScreenContent(myGlobalPropertiesScreen,
                                                                         myOrder)) {
                delete myGlobalPropertiesScreen;
                myGlobalPropertiesScreen = nullptr;
            }
        }
        myBankAccountScreen = myWizardFactory->createBankAccountScreen(nullptr, this, true);
        myCreditCardScreen = myWizardFactory->createCreditCardScreen(nullptr, this);
        myPaypalScreen = myWizardFactory->createPaypalScreen(nullptr, this);
        // myFactory and myWizardFactory are two different objects and either can be null, so each
        // is tested on its own. The controller is looked up by its object name inside the album
        // screen; when it is not found, next() passes the album page without calling it.
        if (myFactory && myFactory->hasAlbum()) {
            myAlbumScreen = myWizardFactory->createSaveAsAlbumScreen(nullptr, this);
            if (myAlbumScreen)
                myAlbumController = myAlbumScreen->findChild<KpSaveOrderController*>(
                    QStringLiteral("SaveOrderAsAlbum_Controller"));
        }
        if (KpApplicationConfig::instance()->wizardHasWebAlbum())
            myWebAlbumScreen = myWizardFactory->createSaveAsWebAlbumScreen(nullptr, this);
        KpWizardFactory::relabelButtons(this);
    }

    // With no order fillScreen returns at once, and the address screen then stays as the factory
    // made it.
    fillScreen(myCustomer, myAddressScreen);
    KpWizPageOrderAddress::showDeliveryAddress(myAddressScreen, myOrder);

    myLogo.reset(KpImageLoader::loadIcon(QStringLiteral("wizardlogo.jpg")));
    // The label text is a fallback that is seen only when the picture cannot be loaded; setPixmap
    // replaces it.
    myLogoLabel = new QLabel(QStringLiteral("wizardlogo"), this);
    myLogoLabel->setObjectName(QStringLiteral("orderIconLabel"));
    if (myLogo && !myLogo->isNull())
        myLogoLabel->setPixmap(*myLogo);
    myLogoLabel->setMinimumHeight(80);
    // The label belongs to the dialog but to no layout yet. Left visible it would appear in the
    // dialog's top left corner as soon as the dialog is shown; layOutTitleRow gives it its place.
    myLogoLabel->hide();
}

KpOrderWizard::~KpOrderWizard() = default;

// ---------------------------------------------------------------------------------------------
// pages

void KpOrderWizard::addPage(QWidget* page, const QString& title)
{
    // A screen the factory did not make can be passed in without a test by the caller; it simply
    // adds no page.
    if (!page)
        return;
    KpWizardCompat::addPage(page, title);
    setHelpEnabled(page, false);
}

void KpOrderWizard::addPaymentScreens(QString)
{
    struct Entry
    {
        QWidget* screen;
        QString title;
    };
    // The two digits in front of a title are not meant for the reader: layOutTitleRow looks up a
    // banner with them and cuts them off before it shows the text. Card and PayPal both carry 32
    // and so lead to the same banner.
    const Entry entries[] = {
        {myCreditCardScreen,
         KpTR::TRANSLATE(tr("32<qt><b>Credit card information</b><br>Please enter your credit card "
                            "data</qt>"),
                         tr("@32<qt><b>Kreditkarteninformationen</b><br>Bitte geben Sie Ihre "
                            "Kreditkartendaten an</qt>"))},
        {myBankAccountScreen,
         KpTR::TRANSLATE(tr("33<qt><b>Bank details</b><br>Please enter your banking account</qt>"),
                         tr("@33<qt><b>Bankverbindung</b><br>Geben Sie bitte Ihre Bankverbindung "
                            "an</qt>"))},
        {myPaypalScreen, KpTR::TRANSLATE(tr("32<qt><b>PayPal access</b><br></qt>"),
                                         tr("@32<qt><b>PayPal Zugangsdaten</b><br></qt>"))},
    };
    for (const Entry& entry : entries) {
        if (!entry.screen)
            continue;
        if (myFactory)
            myFactory->configureWizardWidgetColors(entry.screen, this);
        addPage(entry.screen, entry.title);
        // Next starts locked because the screens are still empty here. For card and bank data
        // checkScreen unlocks it once the required fields are filled.
        setNextEnabled(entry.screen, false);
    }
}

// What the page needs is prepared before the base class shows it, so it appears with current
// content and the right state of Next.
void KpOrderWizard::showPage(QWidget* page)
{
    // The content is built anew at each showing, since the order may have changed since the
    // constructor built it.
    if (page && page == myGlobalPropertiesScreen && myWizardFactory) {
        myWizardFactory->createGlobalPropertiesScreenContent(page, myOrder);
        if (myFactory)
            myFactory->configureWizardWidgetColors(page, this);
    }
    // A different delivery address is offered only where a payment allows one (the master
    // data may have come from the server since the screen was built).
    if (page && page == myAddressScreen)
        KpWizPageOrderAddress::offerDifferentDeliveryAddress(
            myAddressScreen,
            KpWizPageOrderReceiveSelection::paymentAllowsDifferentDeliveryAddress(myOrder, ordersOnline()));
    // Without a delivery and payment choice there is nothing to go on with.
    if (page && page == myReceiveSelectionScreen && getSelectedReceiveHowButtonName().isNull())
        setNextEnabled(page, false);
    // The label of Next is chosen after this call because it depends on currentPage(), which has
    // to be the new page by then.
    KpWizardCompat::showPage(page);
    // Next reads "Send order" on the order screen only, however the customer got there.
    if (currentPage() && currentPage() == myOrderScreen)
        relabelNextForOrder();
    else
        restoreNextButton();
}

// A hidden wizard goes back to its first page, so the next run does not open where the last one
// ended. Going through showPage also runs its preparation of that page and its choice of the Next
// label.
void KpOrderWizard::hideEvent()
{
    showPage(page(0));
}

// The signal goes out before the dialog is on screen, so directly connected slots finish their
// preparation before the customer sees anything.
int KpOrderWizard::exec()
{
    emit aboutToRun();
    return KpWizardCompat::exec();
}

void KpOrderWizard::setVisible(bool visible)
{
    if (visible) {
        setSizeGripEnabled(false);
        // This settles Next for the page in front before the dialog becomes visible.
        checkIntegrity();
    }
    KpWizardCompat::setVisible(visible);
    // Runs on showing and on hiding alike, and whichever page is in front, whereas checkIntegrity
    // looks only at the current page.
    checkAddressScreen(QString());
    // A new run starts with delivery by mail; a finished run keeps what was ordered.
    if (visible && myOrder)
        myOrder->setReceiveHow(KpDeliveryMethods::MAIL);
}

// ---------------------------------------------------------------------------------------------
// Next button looks

void KpOrderWizard::relabelNextForOrder()
{
    // Without this guard a second call would save "Send order" as the old text, and
    // restoreNextButton could no longer bring back the real one.
    if (myNextShowsOrder)
        return;
    QPushButton* button = nextButton();
    mySavedNextText = button->text();
    myNextShowsOrder = true;
    // A button with an icon gets another picture and keeps its text; only a button without one
    // changes its words. restoreNextButton makes the same distinction, so both have to be changed
    // together.
    if (!button->icon().isNull() && myFactory)
        myFactory->configureWizardButton(this, NextButton,
                                         QStringLiteral("button_order_button_icon"));
    else
        button->setText(KpTR::TRANSLATE(tr("Send order"), tr("@Bestellung abschicken")));
}

void KpOrderWizard::restoreNextButton()
{
    // Called for every page other than the order screen, so it mostly has nothing to do.
    // mySavedNextText is meaningful only while the flag is set.
    if (!myNextShowsOrder)
        return;
    myNextShowsOrder = false;
    QPushButton* button = nextButton();
    if (!button->icon().isNull() && myFactory)
        myFactory->configureWizardButton(this, NextButton,
                                         QStringLiteral("button_forward_button_icon"));
    else
        button->setText(mySavedNextText);
}

// ---------------------------------------------------------------------------------------------
// title row

void KpOrderWizard::layOutTitleRow(QHBoxLayout* row, const QString& title)
{
    row->setSpacing(0);
    int screenNumber = 0;
    // A title beginning with "32" gives screen number 32; one without two leading digits leaves it
    // at 0.
    if (title.size() >= 2 && title.at(0).isDigit() && title.at(1).isDigit())
        screenNumber = title.left(2).toInt();
    const int banner = myFactory ? myFactory->wizardPagenumberForID(screenNumber) : -1;

    // A negative number means there is no banner. With number 3 the picture would be
    // wizard_top_banner_3.jpg; if it cannot be loaded, the text title below is used instead.
    if (banner >= 0) {
        std::unique_ptr<QPixmap> picture(KpImageLoader::loadIcon(
            QStringLiteral("wizard_top_banner_") + QString::number(banner) + QStringLiteral(".jpg")));
        if (picture && !picture->isNull()) {
            myLogoLabel->setPixmap(*picture);
            row->addWidget(myLogoLabel);
            // The dialog takes the width of the banner, so the picture must already be in the
            // label when its size hint is read. Pages with a text title are 700 wide.
            setFixedWidth(myLogoLabel->sizeHint().width());
            return;
        }
    }

    // One title label is made on first need and used again for later pages; only its text and
    // background change.
    if (!myTitleLabel) {
        myTitleLabel = new QLabel(QStringLiteral("wizardTitle"), this);
        myTitleLabel->setObjectName(QStringLiteral("wizardTitle"));
        myTitleLabel->setMargin(5);
        if (myFactory)
            myFactory->configureWidgetColors(myTitleLabel, QStringLiteral("wizardTitle"));
    }
    // Two characters are cut whatever they are, so every title has to start with its two-digit
    // number.
    myTitleLabel->setText(title.mid(2));
    row->addWidget(myTitleLabel, 1);
    const QString background = myFactory ? myFactory->getWizardTopBackgroundColor(this) : QString();
    if (!background.isEmpty()) {
        QPalette palette = myTitleLabel->palette();
        palette.setColor(myTitleLabel->backgroundRole(), QColor(background));
        myTitleLabel->setPalette(palette);
        // A label does not paint its own background by default; without this the colour set in the
        // palette would not show.
        myTitleLabel->setAutoFillBackground(true);
    }
    row->addWidget(myLogoLabel);
    setFixedWidth(700);
}

// ---------------------------------------------------------------------------------------------
// Next

QStringList KpOrderWizard::receiveButtonNames()
{
    // These are the object names of the choice buttons, delivery before the slash and payment
    // after it. The code finds the customer's choice only through this list, so a new button needs
    // its name here and a new payment also an entry in applyReceiveChoice.
    static const QStringList names = {
        QStringLiteral("MAIL/CREDITCARD"),     QStringLiteral("MAIL/INVOICE"),
        QStringLiteral("MAIL/DEBIT"),          QStringLiteral("MAIL/COD"),
        QStringLiteral("MAIL/PICKUP"),         QStringLiteral("MAIL/PAYPAL"),
        QStringLiteral("MAIL/CHEQUE"),         QStringLiteral("MAIL/CASHINADVANCE"),
        QStringLiteral("OUTLET/CREDITCARD"),   QStringLiteral("OUTLET/INVOICE"),
        QStringLiteral("OUTLET/DEBIT"),        QStringLiteral("OUTLET/COD"),
        QStringLiteral("OUTLET/PICKUP"),       QStringLiteral("OUTLET/PAYPAL"),
        QStringLiteral("OUTLET/CHEQUE"),       QStringLiteral("OUTLET/CASHINADVANCE")};
    return names;
}

// Returns false only when nothing is chosen, which keeps next() on the page. With "OUTLET/DEBIT"
// checked the order gets delivery OUTLET and Payment(2), and the bank screen is filled and
// checked.
bool KpOrderWizard::applyReceiveChoice()
{
    const QString delivery = getSelectedDelivery();
    if (delivery.isNull()) {
        // No choice is no store pick-up: nothing changes until the customer chooses.
        qDebug() << "KpOrderWizard::next --- WARNING: no delivery and payment chosen.";
        if (myReceiveSelectionScreen)
            setNextEnabled(myReceiveSelectionScreen, false);
        return false;
    }
    if (myOrder) {
        // A store set earlier is dropped with each newly applied choice, for mail and outlet
        // alike.
        myOrder->setStore(QString());
        myOrder->setReceiveHow(delivery == QLatin1String("MAIL") ? KpDeliveryMethods::MAIL
                                                                 : KpDeliveryMethods::OUTLET);
        const QString payment = getSelectedPayment();
        // Each payment part in receiveButtonNames has an entry here, so the warning below is
        // reached only if a name is added there and not here.
        static const QMap<QString, KpOrder::Payment> payments = {
            {QStringLiteral("PAYPAL"), KpOrder::Payment(5)},
            {QStringLiteral("CREDITCARD"), KpOrder::Payment(1)},
            {QStringLiteral("DEBIT"), KpOrder::Payment(2)},
            {QStringLiteral("INVOICE"), KpOrder::Payment(3)},
            {QStringLiteral("COD"), KpOrder::Payment(4)},
            {QStringLiteral("PICKUP"), KpOrder::Payment(0)},
            {QStringLiteral("CHEQUE"), KpOrder::Payment(6)},
            {QStringLiteral("CASHINADVANCE"), KpOrder::Payment(7)}};
        if (payments.contains(payment)) {
            myOrder->setPayment(payments.value(payment));
            if (payment == QLatin1String("PAYPAL")) {
                // A token from an earlier pass is removed before the PayPal screen is prepared, so
                // that the screen starts without it.
                myOrder->paypalToken.clear();
                preparePaypalScreen();
            } else if (payment == QLatin1String("CREDITCARD")) {
                prepareCreditCardScreen();
            } else if (payment == QLatin1String("DEBIT")) {
                prepareBankAccountScreen();
            }
        } else {
            qDebug() << "WARNING: NO PAYMENT SET";
            checkReceiveScreen();
        }
    }
    return true;
}

// Everything is read from the page in front before the base class is called at the end, because
// afterwards currentPage() is a different page. Each block deals with one page.
void KpOrderWizard::next()
{
    QWidget* current = currentPage();
    if (!current)
        return;

    if (current == myCreditCardScreen && myCustomer)
        myCustomer->copyFromScreen(myCreditCardScreen);
    if (current == myBankAccountScreen)
        takeBankData();

    if (current == myReceiveSelectionScreen && !applyReceiveChoice())
        return;

    if (current == myAddressScreen && myAddressScreen) {
        // Copying comes first, so that the two save calls below store what is on the screen now
        // and not the previous values.
        KpCustomer* customer = copyAddressData();
        QAbstractButton* saveData =
            myAddressScreen->findChild<QAbstractButton*>(QStringLiteral("saveData"));
        // The box offers to keep the invoice address: the address and the personal fields
        // are stored, never the bank data.
        if (customer && saveData && saveData->isChecked()) {
            customer->save(4);
            customer->save(5);
        }
        KpCustomer* delivery = myOrder ? myOrder->deliveryAddress() : nullptr;
        QWidget* paymentGroup = myAddressScreen->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
        QWidget* deliveryGroup = myAddressScreen->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
        QAbstractButton* different = myAddressScreen->findChild<QAbstractButton*>(
            QStringLiteral("differentdeliveryaddress"));
        QComboBox* known = myAddressScreen->findChild<QComboBox*>(
            QStringLiteral("deliveryaddresscombobox"));
        // The delivery address holds what the customer gave for it (the delivery group has
        // no title, e-mail or phone of its own; none of the invoice address's stays in it).
        if (delivery) {
            // The check box takes precedence over the combo box, as it does in checkAddressScreen;
            // the two must agree, or the fields checked would not be the ones taken. With neither
            // on the screen the delivery address is left alone.
            if (different) {
                delivery->takeAddressFrom(different->isChecked() ? deliveryGroup : paymentGroup);
            } else if (known) {
                known->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                // Each entry of the box carries a map whose flags are the text "true". An entry
                // without usePaymentAddress gives an empty text and therefore means the separate
                // delivery group.
                const QVariantMap map = known->currentData(Qt::UserRole).toMap();
                delivery->takeAddressFrom(
                    map.value(QStringLiteral("usePaymentAddress")).toString() == QLatin1String("true")
                        ? paymentGroup
                        : deliveryGroup);
            }
        }
    }

    if (current == myAlbumScreen && myAlbumScreen && myAlbumController)
        myAlbumController->handleNext();

    if (current == myWebAlbumScreen && myWebAlbumScreen && myOrder) {
        QAbstractButton* saveIt = myWebAlbumScreen->findChild<QAbstractButton*>(
            QStringLiteral("SaveOrderAsWebAlbum_SaveIt"));
        const bool checked = saveIt && saveIt->isChecked();
        // Gives an empty text when the box is not ticked, even if the fields are filled. Unticking
        // it after a step back thus also takes name, login and password out of the order.
        auto textOf = [this, checked](const char* name) {
            QLineEdit* edit = myWebAlbumScreen->findChild<QLineEdit*>(QString::fromLatin1(name));
            return checked && edit ? edit->text() : QString();
        };
        myOrder->setWebAlbum(checked, textOf("SaveOrderAsWebAlbum_NameEdit"),
                             textOf("SaveOrderAsWebAlbum_LoginEdit"),
                             textOf("SaveOrderAsWebAlbum_PasswordEdit"));
    }

    KpWizardCompat::next();
}

// ---------------------------------------------------------------------------------------------
// customer data

void KpOrderWizard::fillScreen(KpCustomer* customer, QWidget* screen)
{
    // Without an order nothing is filled, even when a customer is passed in.
    if (!myOrder)
        return;
    if (!customer) {
        // The order's own customer steps in when the caller has none. If that is missing too, the
        // screen stays as it is.
        customer = myOrder->customer();
        if (!customer)
            return;
        customer->load();
    } else {
        // The first order after the start offers what is stored on this computer ("Save
        // invoice address", "Save data") as every later one does.
        customer->loadOnce();
    }
    customer->copyToScreen(screen);
}

void KpOrderWizard::fillAddressScreen(KpCustomer* customer)
{
    fillScreen(customer, myAddressScreen);
}

// Called by next() when the customer leaves the bank page. Whether the data outlive this run is
// noted with them and acted on in done().
void KpOrderWizard::takeBankData()
{
    if (!myCustomer || !myBankAccountScreen)
        return;
    myCustomer->copyFromScreen(myBankAccountScreen);
    auto* save = myBankAccountScreen->findChild<QAbstractButton*>(QStringLiteral("saveBankAccountData"));
    // A screen without the save box counts as not ticked, so the data are then not kept.
    myCustomer->tookFrom(myBankAccountScreen, save && save->isChecked());
}

// In QDialog both accept and reject end here, so the data are forgotten after a finished order as
// well as after a cancelled one.
void KpOrderWizard::done(int result)
{
    // Data the customer did not ask to keep are not offered to the next order.
    if (myCustomer)
        myCustomer->forgetUnkept();
    KpWizardCompat::done(result);
}

// The result can be null, when there is no order or the order has no customer, so callers have to
// test it. Without an address screen the customer comes back unchanged.
KpCustomer* KpOrderWizard::copyAddressData()
{
    if (!myOrder || !myOrder->customer() || !myAddressScreen)
        return myOrder ? myOrder->customer() : nullptr;
    KpCustomer* customer = myOrder->customer();
    QWidget* invoice = myAddressScreen->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
    customer->copyFromScreen(invoice);
    // Unless "Save invoice address" is ticked, the address serves this order only: the wizard
    // forgets it when it ends.
    auto* save = myAddressScreen->findChild<QAbstractButton*>(QStringLiteral("saveData"));
    customer->tookFrom(invoice, save && save->isChecked());
    return customer;
}

// The text passed in is ignored: the whole screen is looked at again on each call, so it does not
// matter which field changed.
void KpOrderWizard::checkScreen(const QString&, QWidget* screen)
{
    if (screen)
        setNextEnabled(screen, KpCustomer::mustFieldsOnScreenAreFilled(screen));
}

void KpOrderWizard::checkBankAccountScreen()
{
    checkScreen(QString(), myBankAccountScreen);
}

void KpOrderWizard::checkCreditCardScreen()
{
    checkScreen(QString(), myCreditCardScreen);
}

void KpOrderWizard::prepareBankAccountScreen()
{
    // Filling comes before checking: if the stored data already cover the required fields, Next is
    // available at once, although addPaymentScreens had locked it.
    fillScreen(myCustomer, myBankAccountScreen);
    checkScreen(QString(), myBankAccountScreen);
}

void KpOrderWizard::prepareCreditCardScreen()
{
    fillScreen(myCustomer, myCreditCardScreen);
    checkScreen(QString(), myCreditCardScreen);
}

void KpOrderWizard::checkIntegrity(const QString&)
{
    checkIntegrity();
}

// Only the address, bank and card pages are checked here; on another page Next keeps the state it
// has.
void KpOrderWizard::checkIntegrity()
{
    QWidget* current = currentPage();
    if (!current)
        return;
    if (current == myAddressScreen)
        checkAddressScreen(QString());
    else if (current == myBankAccountScreen)
        checkBankAccountScreen();
    else if (current == myCreditCardScreen)
        checkCreditCardScreen();
}

// Works in two steps: first it finds out whether a separate delivery address is wanted and sets
// Next accordingly, then it clears, unlocks or fills the delivery fields to match.
void KpOrderWizard::checkAddressScreen(const QString&)
{
    ++myAddressCheckCount;
    if (!myAddressScreen)
        return;

    QAbstractButton* different =
        myAddressScreen->findChild<QAbstractButton*>(QStringLiteral("differentdeliveryaddress"));
    QComboBox* known =
        myAddressScreen->findChild<QComboBox*>(QStringLiteral("deliveryaddresscombobox"));
    const QVariantMap map = known ? known->currentData(Qt::UserRole).toMap() : QVariantMap();
    bool separate = false;
    if (different) {
        separate = different->isChecked();
    } else if (known) {
        // Anything but the text "true" counts as a separate address, also an entry without data.
        separate = map.value(QStringLiteral("usePaymentAddress")).toString() != QLatin1String("true");
        KpOrder::instance()->setDifferentDeliveryAddress(separate);
    }

    QWidget* paymentGroup =
        myAddressScreen->findChild<QWidget*>(QStringLiteral("paymentaddressgroup"));
    QWidget* deliveryGroup =
        myAddressScreen->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
    // The invoice address is always required. The delivery fields count only when a separate
    // address is wanted, so empty ones do not hold up an order sent to the invoice address.
    bool filled = KpCustomer::mustFieldsOnScreenAreFilled(paymentGroup);
    if (separate && !KpCustomer::mustFieldsOnScreenAreFilled(deliveryGroup))
        filled = false;
    setNextEnabled(myAddressScreen, filled);

    if (!deliveryGroup)
        return;
    // Anchored, so the whole object name has to end in "Edit": salutationEdit is found, while a
    // name such as salutationEditLabel is not. Fields added to the delivery group must follow this
    // naming to be handled here.
    static const QRegularExpression editName(
        QRegularExpression::anchoredPattern(QStringLiteral(".*Edit")));
    const QList<QWidget*> fields = deliveryGroup->findChildren<QWidget*>(editName);
    const bool fillIn =
        known && map.value(QStringLiteral("existsFillData")).toString() == QLatin1String("true");
    for (QWidget* field : fields) {
        // Enabling and making writable again undoes the lock that a stored address chosen earlier
        // put on the fields further down.
        field->setEnabled(separate);
        if (QLineEdit* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setReadOnly(false);
            if (!separate)
                edit->clear();
        }
        if (!fillIn)
            continue;
        // The object name of the field is also the key in the map. A key that is missing gives an
        // empty text.
        QString value = map.value(field->objectName()).toString();
        // The box lists its titles in the program's language and is searched below for the exact
        // text, so the stored title has to be translated first.
        if (field->objectName() == QLatin1String("salutationEdit"))
            value = KpCustomer::titleInProgramLanguage(value);
        if (QLineEdit* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setText(value);
            edit->setReadOnly(true);
        } else if (QComboBox* box = qobject_cast<QComboBox*>(field)) {
            const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // The box is locked only when the value was found. Otherwise it is not locked here, so
            // that with a separate address the customer can still choose an entry.
            if (index >= 0) {
                box->setCurrentIndex(index);
                box->setEnabled(false);
            } else {
                qDebug().noquote() << "KpOrderWizard::checkAddressScreen --- " + value + "in"
                                          + field->objectName() + " nicht gefunden.";
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// delivery and payment choice

QString KpOrderWizard::getSelectedReceiveHowButtonName()
{
    // No choice is reported as a null string, not merely an empty one; showPage and the two
    // methods below test for exactly that. If several buttons were checked, the first in the order
    // of receiveButtonNames would win.
    if (!myReceiveSelectionScreen)
        return QString();
    const QStringList names = receiveButtonNames();
    for (const QString& name : names) {
        QAbstractButton* button = myReceiveSelectionScreen->findChild<QAbstractButton*>(name);
        if (button && button->isChecked())
            return name;
    }
    return QString();
}

QString KpOrderWizard::getSelectedDelivery()
{
    const QString name = getSelectedReceiveHowButtonName();
    // "MAIL/CREDITCARD" gives "MAIL" here and "CREDITCARD" in getSelectedPayment; a null name is
    // passed on as null.
    return name.isNull() ? QString() : name.section(QLatin1Char('/'), 0, 0);
}

QString KpOrderWizard::getSelectedPayment()
{
    const QString name = getSelectedReceiveHowButtonName();
    return name.isNull() ? QString() : name.section(QLatin1Char('/'), 1);
}

bool KpOrderWizard::isStorePickupOrder() const
{
    // Without an order the answer is false, the same as for delivery by mail.
    return myOrder && myOrder->receiveHow() == KpDeliveryMethods::OUTLET;
}

void KpOrderWizard::receiveMailClicked()
{
    if (myOrder)
        myOrder->setReceiveHow(KpDeliveryMethods::MAIL);
}

void KpOrderWizard::receiveStoreClicked()
{
    if (myOrder)
        myOrder->setReceiveHow(KpDeliveryMethods::OUTLET);
}

// Sets only the button and does not write to the order itself. setChecked emits toggled but not
// clicked, so a slot connected to clicked does not run.
void KpOrderWizard::setStorePickupOrder(bool on)
{
    if (!myReceiveSelectionScreen)
        return;
    if (QAbstractButton* button =
            myReceiveSelectionScreen->findChild<QAbstractButton*>(QStringLiteral("getPickup")))
        button->setChecked(on);
}

QString KpOrderWizard::addressfieldData(const QString& name) const
{
    QLineEdit* edit = myAddressScreen ? myAddressScreen->findChild<QLineEdit*>(name) : nullptr;
    // An empty result can mean an empty field or one that does not exist; the caller cannot tell
    // them apart.
    return edit ? edit->text() : QString();
}

void KpOrderWizard::fillAddressfieldData(const QString& name, const QString& value)
{
    if (QLineEdit* edit = myAddressScreen ? myAddressScreen->findChild<QLineEdit*>(name) : nullptr)
        edit->setText(value);
}

bool KpOrderWizard::paymentIsChecked(QWidget* screen, const QString& name) const
{
    QAbstractButton* button = screen ? screen->findChild<QAbstractButton*>(name) : nullptr;
    // A missing screen or button counts as not checked.
    return button && button->isChecked();
}
