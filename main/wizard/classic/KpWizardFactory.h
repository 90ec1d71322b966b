#ifndef KPWIZARDFACTORY_H
#define KPWIZARDFACTORY_H

#include <QObject>
#include <QString>

class KpCDOrderWizard;
class KpOrder;
class KpOrderWizard;
class KpWizardCompat;
class QDialog;
class QLabel;
class QWidget;

// The factory of the classic order wizards (online, resume and CD order), used when the
// application configuration has no `wizard` element of that type, and of every screen they
// show: one virtual builder per screen.  The screens are children of the wizard argument (the
// parent argument is not used); their object names, and those of their fields, are what the
// wizards look them up by, so they must stay as they are.  A builder may answer null; the
// wizards then leave that screen out.  The factory has no state.
class KpWizardFactory : public QObject
{
    Q_OBJECT
public:
    KpWizardFactory();
    ~KpWizardFactory() override;

    // ---- wizards ---------------------------------------------------------------------------
    // The online wizard ("netOrderWizard") and the resume wizard ("resumeOrderWizard", for
    // KpOrder::instance()) are KpNetOrderWizards (owned by the caller).
    virtual QDialog* createNetOrderWizard(QWidget* parent, KpOrder* cart);
    virtual QDialog* createResumeWizard(QWidget* parent);
    // The classic CD order wizard ("cdOrderWizard", owned by the caller).
    virtual KpCDOrderWizard* createCDOrderWizard(QWidget* parent, KpOrder* cart);
    // The UI factory styles each wizard these creators make (KpOfflineClientFactory::
    // configureWizard).
    static void styleWizard(KpWizardCompat* wizard);

    // ---- screens ---------------------------------------------------------------------------
    virtual QWidget* createFirstInfoScreen(QWidget* parent, KpWizardCompat* wizard);
    // An empty frame "globalPropertiesScreen", filled by the content builder.
    virtual QWidget* createGlobalPropertiesScreen(QWidget* parent, KpWizardCompat* wizard);
    // Fills the screen with the global properties of the order; false when there are none.
    virtual bool createGlobalPropertiesScreenContent(QWidget* content, KpOrder* order);
    // An empty frame "receiveSelectionScreen", filled by the content builder.
    virtual QWidget* createReceiveSelectionScreen(QWidget* parent, KpWizardCompat* wizard);
    // Fills (again) the delivery and payment choice; Next of the wizard around content is
    // enabled when there is at least one choice.
    virtual QWidget* createReceiveSelectionScreenContent(QWidget* content, bool online);
    // Why no payment fits the amount (cents) of that delivery method.
    static QLabel* createInvalidAmountLabel(int amount, const QString& method,
                                            bool differentDeliveryAddress, QWidget* parent);
    // Always null.
    virtual QWidget* createSelectPaymentScreen(QWidget* parent, KpWizardCompat* wizard);
    virtual QWidget* createSaveAsWebAlbumScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createSaveAsAlbumScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createFinalCDScreen(QWidget* parent, KpWizardCompat* wizard);
    virtual QWidget* createOrderScreen(QWidget* parent, KpOrderWizard* wizard);
    // "registrationScreen"; null unless the login type is "must_login" or "may_login".
    virtual QWidget* createRegistrationScreen(QWidget* parent, KpOrderWizard* wizard);
    // "createAddressScreen": invoice and delivery address laid out from the configured address
    // formats; fixes the wizard's size.
    virtual QWidget* createAddressScreen(QWidget* parent, KpOrderWizard* wizard, bool withSaveBox);
    // An empty frame "orderProductsScreen".
    virtual QWidget* createOrderProductsScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createBankAccountScreen(QWidget* parent, KpOrderWizard* wizard,
                                             bool withSaveBox);
    virtual QWidget* createCreditCardScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createPaypalScreen(QWidget* parent, KpOrderWizard* wizard);
    // "networkLoginScreen"; null unless the login type is "must_login" or "may_login".
    virtual QWidget* createNetLoginScreen(QWidget* parent, KpOrderWizard* wizard);
    // The wizard may be null (the store window builds the screen on its own).
    virtual QWidget* createStoreScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createSendViaNetScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createWaitingForNetworkScreen(QWidget* parent, KpWizardCompat* wizard,
                                                   QString detail);
    virtual QWidget* createResumeScreen(QWidget* parent, KpWizardCompat* wizard);
    virtual QWidget* createFinalOrderScreen(QWidget* parent, KpOrderWizard* wizard,
                                            bool withReceipt, bool withTerms, bool offerChanged);
    virtual QWidget* createSelectBurnerScreen(QWidget* parent, KpWizardCompat* wizard);
    virtual QWidget* createInsertCDScreen(QWidget* parent, KpWizardCompat* wizard);
    virtual QWidget* createBurnScreen(QWidget* parent, KpOrderWizard* wizard);
    // The closing text of the final CD screen; an image path asks the customer to write the
    // image, an empty one thanks for the disc.  The address comes from "cdsend2.txt".
    static void setFinalCDScreenText(QWidget* screen, QString imagePath);
    // Always null.
    virtual QWidget* createAGBScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createVoucherScreen(QWidget* parent, KpOrderWizard* wizard);
    virtual QWidget* createOrderTrackingScreen(QWidget* parent, KpOrderWizard* wizard);
    // "securityQuestionScreen": the user name or e-mail address for the password reminder.
    virtual QWidget* createSecurityQuestionScreen(KpOrderWizard* wizard);

    // ---- common builders --------------------------------------------------------------------
    // The bilingual texts of Back, Next, Done, Cancel and Help.
    static void relabelButtons(KpWizardCompat* wizard);
    // Help off on every page.
    static void disableHelp(KpWizardCompat* wizard);
    // A label (object name "egal") and a line edit reporting to the wizard's
    // checkAddressScreen, both children of parent and in no layout.
    static void createNamedLineEdit(const QString& labelText, const char* name, QWidget* parent,
                                    int charWidth, int maxLength, KpOrderWizard* wizard);
};

#endif // KPWIZARDFACTORY_H
