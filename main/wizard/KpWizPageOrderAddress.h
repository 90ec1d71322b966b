#ifndef KPWIZPAGEORDERADDRESS_H
#define KPWIZPAGEORDERADDRESS_H

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QVariant>

#include "KpWizPageOrder.h"

class QCheckBox;
class QComboBox;
class QDomNode;
class QGroupBox;

// The invoice address and, where the configuration allows, a different delivery address, laid
// out from the configured address formats.  In an online wizard the page also offers the
// account's stored delivery addresses, keeps the account up to date and opens the session
// before the wizard goes on; in the CD wizard it only works with the stored customer data.
class KpWizPageOrderAddress : public KpWizPageOrder
{
    Q_OBJECT
public:
    using KnownAddresses = QList<QPair<QString, QMap<QString, QVariant> > >;

    KpWizPageOrderAddress(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderAddress();
    ~KpWizPageOrderAddress() override;

    // The invoice group's mandatory fields are filled and, when a delivery address is used,
    // the delivery group's too.  Keeps the delivery editors in step with the choice.
    bool isComplete() const override;
    qint8 validate() override;
    // 2 to enter the page; 1 when the account's delivery addresses cannot be loaded.
    qint8 confirmReady() override;
    QWidget* createContentWidget() override;
    void initializeFill() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    // 0: no delivery address; 1: a choice of own, new or stored address; 2: a "different
    // from billing address" box.
    int deliveryAddressType() const;
    void createDeliveryAddressControl();
    // The online wizard's part of validate (account update, session); 2 or 1 to stay.
    qint8 validateForNetWizard();
    // The choice of a different delivery address ("differentdeliveryaddress" or
    // "deliveryaddresscombobox" of an address screen, classic or not) is offered only when
    // possible: otherwise it is set back to the invoice address, disabled, and its tool tip
    // says why.
    static void offerDifferentDeliveryAddress(QWidget* screen, bool possible);
    // A cart that ships to an address of its own (a re-order brings the earlier order's) has
    // it shown on an address screen, classic or not: the different address is chosen and the
    // delivery group holds the cart's delivery address. Other carts leave the screen alone.
    static void showDeliveryAddress(QWidget* screen, KpOrder* cart);
    // Whether the cart is a re-order's, prepared from an earlier order: the only cart whose
    // different-delivery-address choice an address screen starts with.
    static bool isReorder(const KpOrder* cart);

    bool addressChanged = false;
    // The cart's own delivery address is shown when the page is filled the first time.
    bool deliveryAddressShown = false;
    KnownAddresses knownAddresses;

public slots:
    void addressSelectionToggled();
    void addressEdited();

private:
    // Lays out the rows of an address format in the group's grid; answers the next free row.
    int createFormRows(QGroupBox* group, QGridLayout* grid, const QDomNode& format);
    QGridLayout* createGroupGrid(QGroupBox* group, int rows);
    // The delivery choice's current item, or an empty map.
    QMap<QString, QVariant> currentChoice() const;
    bool usesPaymentAddress() const;
    // A new account this page registered for good is an existing one from then on, also when
    // the customer goes back to the login page and chooses to register once more: the
    // registration page passes it on, and it must not be registered a second time.
    void keepRegisteredAccount();

    QCheckBox* myDifferentAddress = nullptr;
    QComboBox* myDeliveryChoice = nullptr;
    QGroupBox* myPaymentGroup = nullptr;
    QGroupBox* myDeliveryGroup = nullptr;
    QString myWidthControl;
    int myFieldWidth = 250;
    QString myRegisteredLogin; // the user name of the account this page registered for good
};

#endif // KPWIZPAGEORDERADDRESS_H
