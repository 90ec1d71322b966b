/*
 * Shows the invoice address form, with an optional delivery address form beside it, and carries
 * the entries into the customer and cart records. The forms are built from address formats in the
 * application configuration. confirmReady fetches stored data and known delivery addresses,
 * initializeFill puts them on the screen, isComplete keeps the delivery fields in step with the
 * customer's choice, and validate writes the forms back, for a net order after updating the
 * account and getting a session. These steps find many widgets by object name, so a renamed widget
 * silently drops out of them.
 */
#include "KpWizPageOrderAddress.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtXml/QDomElement>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpCustomer.h"
#include "KpLineEdit.h"
#include "KpMessageBox.h"
#include "KpNetworkError.h"
#include "KpNetworking.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpTR.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpWizardOrderNet.h"

namespace {

// The account service cannot register customers at the moment.
const int registrationUnavailable = 1998;

// Works on a copy of the widget's palette and replaces only the Base role, for the active,
// inactive and disabled states alike; the other colours stay as they were.
void whiteBase(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::All, QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

} // namespace

KpWizPageOrderAddress::KpWizPageOrderAddress(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderAddress::KpWizPageOrderAddress() = default;

KpWizPageOrderAddress::~KpWizPageOrderAddress() = default;

KpWizPageOrder* KpWizPageOrderAddress::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderAddress(element, parent);
}

// Answers 0 for no delivery address, 1 for a combo box of choices and 2 for a plain check box. A
// false "has_different_delivery_address" wins whatever "offer_known_deliveries" says; an element
// with neither attribute gets 2, since the defaults are true and false.
int KpWizPageOrderAddress::deliveryAddressType() const
{
    if (!config().attributeToBool(QStringLiteral("has_different_delivery_address"), true))
        return 0;
    return config().attributeToBool(QStringLiteral("offer_known_deliveries"), false) ? 1 : 2;
}

// Creates one control or none. Later code tests the two pointers instead of asking for the type
// again, so they must not both be set. The control has no parent until createContentWidget puts it
// into its frame.
void KpWizPageOrderAddress::createDeliveryAddressControl()
{
    switch (deliveryAddressType()) {
    case 2:
        myDifferentAddress = new QCheckBox(
            KpTR::TRANSLATE(tr("Different from billing address"), tr("@Abweichend von Rechnungsadresse")));
        myDifferentAddress->setObjectName(QStringLiteral("differentdeliveryaddress"));
        whiteBase(myDifferentAddress);
        // Qt emits clicked for the customer's click but not for setChecked, so ticking the box by
        // code does not count as an edit here. On a click toggled comes first, so the cart already
        // has the new flag when completeChanged goes out.
        connect(myDifferentAddress, &QAbstractButton::clicked, this, &KpWizPageOwn::completeChanged);
        connect(myDifferentAddress, &QAbstractButton::toggled, this,
                [](bool on) { KpOrder::instance()->setDifferentDeliveryAddress(on); });
        break;
    case 1:
        myDeliveryChoice = new QComboBox;
        myDeliveryChoice->setObjectName(QStringLiteral("deliveryaddresscombobox"));
        myDeliveryChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // This signal also comes when code changes the index, so refilling the box in
        // initializeFill takes the same path as the customer's choice.
        connect(myDeliveryChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &KpWizPageOrderAddress::addressSelectionToggled);
        break;
    default:
        break;
    }
}

// Reads myWidthControl, which must therefore be set before the first call.
QGridLayout* KpWizPageOrderAddress::createGroupGrid(QGroupBox* group, int rows)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    grid->setRowMinimumHeight(0, 25);
    // With 6 form rows the fields take rows 0 to 5 and row 7 gets the spare height, so the lines
    // stay together instead of spreading. Both groups are given the larger row count of the two
    // forms, which puts their stretching rows at the same index.
    grid->setRowStretch(rows + 1, 1);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 0);
    if (myWidthControl == QLatin1String("standard"))
        grid->setColumnMinimumWidth(2, 150);
    // Fields of a fixed width leave the room beside them free, not to the captions: a group
    // as wide as the page (no delivery address beside it) keeps its captions close to them.
    if (myWidthControl == QLatin1String("pixelpercent"))
        grid->setColumnStretch(3, 1);
    return grid;
}

// Turns each "row" element of the format into one grid row and answers the next free row: three of
// them fill rows 0 to 2 and give 3, where the caller goes on with its own lines. A null format has
// no children and gives 0.
int KpWizPageOrderAddress::createFormRows(QGroupBox* group, QGridLayout* grid, const QDomNode& format)
{
    int row = 0;
    for (QDomNode rowNode = format.firstChild(); !rowNode.isNull(); rowNode = rowNode.nextSibling()) {
        // Comments and foreign elements take up no grid row, because the row number only advances
        // at the end of the loop body.
        if (!rowNode.isElement() || rowNode.nodeName() != QLatin1String("row"))
            continue;
        QStringList fields;
        bool anyMandatory = false;
        int column = 0;
        for (QDomNode node = rowNode.firstChild(); !node.isNull(); node = node.nextSibling(), ++column) {
            if (!node.isElement() || node.nodeName() != QLatin1String("element"))
                continue;
            const QDomElement element = node.toElement();
            const QString field = element.attribute(QStringLiteral("field"));
            const QString width = element.attribute(QStringLiteral("width"), QStringLiteral("100"));
            const bool mandatory = element.attribute(QStringLiteral("mandatory"), QStringLiteral("no"))
                                   == QLatin1String("yes");
            // The width is compared as text: exactly "100", also the default, asks for the
            // spanning form of the line. The last argument turns off the line's own label, as the
            // row gets a common caption below.
            QWidget* editor = createInputLineByCustomer(group, field, nullptr, grid, row, column,
                                                        width == QLatin1String("100"), mandatory,
                                                        element.attribute(QStringLiteral("tooltip")),
                                                        element.attribute(QStringLiteral("validator")), false);
            // The width is a percentage of the format's field width: with the default 250 an
            // element of width 50 may grow to 125 pixels, one of width 100 to 250.
            if (editor && myWidthControl == QLatin1String("pixelpercent"))
                editor->setMaximumWidth(int(myFieldWidth * 0.01 * width.toDouble()));
            fields << field;
            anyMandatory = anyMandatory || mandatory;
        }
        // One caption serves the whole row, so it can only be made when all its fields are known.
        // A single mandatory field makes the caption a mandatory one, even if its neighbours are
        // optional.
        KpCustomer::createInputLineText(group, fields, nullptr, grid, row, 0, false, anyMandatory, QString(),
                                        QString());
        ++row;
    }
    return row;
}

// The order of the steps matters: the delivery group exists only if a control was created, the
// width settings must be read before the grids are made, and the connection that records edits
// comes last.
QWidget* KpWizPageOrderAddress::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("createAddressScreen"));
    frame->setLineWidth(10);
    auto* layout = new QGridLayout(frame);

    createDeliveryAddressControl();
    QWidget* control = myDifferentAddress ? static_cast<QWidget*>(myDifferentAddress) : myDeliveryChoice;
    if (control) {
        control->setParent(frame);
        layout->addWidget(control, 0, 1, Qt::AlignCenter);
    }
    myPaymentGroup = new QGroupBox(KpTR::TRANSLATE(tr("Invoice address"), tr("@Rechnungsadresse")), frame);
    myPaymentGroup->setObjectName(QStringLiteral("paymentaddressgroup"));
    layout->addWidget(myPaymentGroup, 1, 0);
    if (control) {
        myDeliveryGroup = new QGroupBox(KpTR::TRANSLATE(tr("Delivery address"), tr("@Lieferadresse")), frame);
        myDeliveryGroup->setObjectName(QStringLiteral("deliveryaddressgroup"));
        layout->addWidget(myDeliveryGroup, 1, 1);
    }
    layout->addWidget(new QLabel(KpTR::TRANSLATE(tr("* marks mandatory fields"),
                                                 tr("@Pflichtfelder sind mit einem * gekennzeichnet")),
                                 frame),
                      2, 0, 1, 2, Qt::AlignCenter);

    KpApplicationConfig* configuration = KpApplicationConfig::instance();
    const QDomNode invoiceFormat = configuration->addressFormat(
        config().attribute(QStringLiteral("invoiceaddress"), QStringLiteral("invoiceaddress")));
    const QDomNode deliveryFormat = configuration->addressFormat(
        config().attribute(QStringLiteral("deliveryaddress"), QStringLiteral("deliveryaddress")));
    const QDomElement invoiceElement = invoiceFormat.toElement();
    // The invoice format's width settings apply to both groups; those of the delivery format are
    // not read.
    myWidthControl = invoiceElement.attribute(QStringLiteral("widthcontrol"), QStringLiteral("standard"));
    myFieldWidth = invoiceElement.attribute(QStringLiteral("fieldwidth"), QStringLiteral("250")).toInt();
    int rows = KpApplicationConfig::numberOfRows(invoiceFormat);
    if (myDeliveryGroup)
        rows = qMax(rows, KpApplicationConfig::numberOfRows(deliveryFormat));

    QGridLayout* invoiceGrid = createGroupGrid(myPaymentGroup, rows);
    int row = createFormRows(myPaymentGroup, invoiceGrid, invoiceFormat);
    const QString idField = configuration->orderWizardIDField(wizardOrderNet() ? QStringLiteral("net")
                                                                               : QStringLiteral("cd"));
    // An empty setting or "none" leaves the number out, "disabled" shows it without letting it be
    // edited, and other values give an editable line. The row advances only when the line was
    // asked for, so the check box below follows without a gap.
    if (!idField.isEmpty() && idField != QLatin1String("none")) {
        QWidget* number = createInputLineByCustomer(myPaymentGroup, QStringLiteral("userid"), nullptr, invoiceGrid,
                                                    row, 0, false, false, QString(), QString(), true);
        if (number && idField == QLatin1String("disabled"))
            number->setEnabled(false);
        ++row;
    }
    auto* save = new QCheckBox(KpTR::TRANSLATE(tr("Save invoice address"), tr("@Rechnungsadresse speichern")),
                               myPaymentGroup);
    save->setObjectName(QStringLiteral("saveData"));
    whiteBase(save);
    save->setChecked(false);
    invoiceGrid->addWidget(save, row, 0, 1, 3);

    if (myDeliveryGroup) {
        QGridLayout* deliveryGrid = createGroupGrid(myDeliveryGroup, rows);
        createFormRows(myDeliveryGroup, deliveryGrid, deliveryFormat);
        if (myDifferentAddress) {
            // The search returns all descendants, labels included; the name ending picks out the
            // input fields. With the combo box there is no such connection, and isComplete does
            // the enabling instead.
            const QList<QWidget*> editors = myDeliveryGroup->findChildren<QWidget*>();
            for (QWidget* editor : editors) {
                if (editor->objectName().endsWith(QLatin1String("Edit")))
                    connect(myDifferentAddress, &QAbstractButton::toggled, editor, &QWidget::setEnabled);
            }
            // The form starts with the invoice address; only a re-order's cart keeps its choice
            // (it ships to the earlier order's delivery address). A choice an ordinary cart kept
            // from an earlier run (an order sent to a delivery address of its own, a run
            // cancelled after ticking) is not offered again.
            KpOrder* cart = KpOrder::instance();
            // Must be read before the two calls below, because their toggled signal writes the
            // cart's flag.
            const bool different = cart && isReorder(cart) && cart->differentDeliveryAddress();
            // A new check box is already unticked, so setChecked(false) alone would emit nothing
            // and leave the delivery fields enabled. Ticking it first makes the second call emit
            // toggled(false), which disables them. The cart's flag ends up false as well and is
            // then set again from the saved value.
            myDifferentAddress->setChecked(true);
            myDifferentAddress->setChecked(false);
            if (cart)
                cart->setDifferentDeliveryAddress(different);
        }
    }
    // Connected only now, so that signals sent while the form was being built do not mark the
    // address as changed.
    connect(this, &KpWizPageOwn::completeChanged, this, &KpWizPageOrderAddress::addressEdited);
    return frame;
}

// Answers 2 when the page can be shown and 1 when the known delivery addresses could not be
// loaded. It fills the list that initializeFill offers, so it has to run before it.
qint8 KpWizPageOrderAddress::confirmReady()
{
    KpOrder* cart = order();
    KpCustomer* customer = cart ? cart->customer() : nullptr;
    // Emptied on each run, so that addresses neither appear twice nor remain from an earlier
    // login.
    knownAddresses.clear();
    // Comes before the login state is examined, since it may turn a new login into an existing
    // one, for which known addresses are loaded.
    keepRegisteredAccount();
    KpWizardOrderNet* wizard = wizardOrderNet();
    if (!wizard || wizard->loginState != KpWizardOrderNet::LoginExisting) {
        // The data stored on this computer fill a record only once: never over what the
        // customer typed in this wizard, and never over a newly registered customer's data
        // (the registration page took them; stored data may be an earlier customer's).
        const bool newCustomer = wizard && wizard->loginState == KpWizardOrderNet::LoginNew;
        if (customer && !newCustomer && !customer->isLoaded())
            customer->load();
        return 2;
    }
    // Only the combo box can offer known addresses; the other variants are spared the server call.
    if (deliveryAddressType() != 1)
        return 2;
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(2));
    progress->setLabelText(
        KpTR::TRANSLATE(tr("Loading known delivery addresses..."), tr("@Laden bekannter Lieferadressen ...")));
    progress->setValue(1);
    // Lets the dialog be painted before the call below, which keeps this thread busy until it has
    // its answer.
    QCoreApplication::processEvents();
    const bool ok = customer && wizard->networking()->fillAddressListWithKnownAddresses(customer, knownAddresses);
    return ok ? 2 : 1;
}

// The order matters: the customer's data go to the whole page first, then the choice is refilled,
// then a re-order's delivery address is laid over its group. The payment check comes last, because
// it may take a different delivery address back again.
void KpWizPageOrderAddress::initializeFill()
{
    KpOrder* cart = order();
    // Read before the choice below is refilled, which sets the cart's flag.
    const bool different = cart && isReorder(cart) && cart->differentDeliveryAddress();
    if (cart) {
        if (KpCustomer* customer = cart->customer())
            customer->copyToScreen(this);
    }
    if (myDeliveryChoice) {
        myDeliveryChoice->clear();
        // The data of an entry tell its kind: "usePaymentAddress" marks the invoice address, an
        // empty map the free input, and the remaining entries carry a known address. As the first
        // entry of an emptied box, this one becomes the current choice.
        myDeliveryChoice->addItem(KpTR::TRANSLATE(tr("Shipping address"), tr("@Rechnungsadresse")),
                                  QVariantMap{ { QStringLiteral("usePaymentAddress"), QStringLiteral("true") } });
        myDeliveryChoice->addItem(KpTR::TRANSLATE(tr("Insert address"), tr("@Adresse eingeben")), QVariantMap());
        for (const auto& known : qAsConst(knownAddresses))
            myDeliveryChoice->addItem(known.first, QVariantMap(known.second));
    }
    // Done at the first fill only, so that a later return to the page does not write the earlier
    // order's address over what the customer has typed since.
    if (different && cart && !deliveryAddressShown) {
        // The delivery address is not the account's: showing it is no change to send.
        const bool changed = addressChanged;
        // Refilling the choice selects the invoice address and can clear this flag, and
        // showDeliveryAddress does nothing while it is false.
        cart->setDifferentDeliveryAddress(true);
        showDeliveryAddress(this, cart);
        addressChanged = changed;
    }
    deliveryAddressShown = true;
    if (myDifferentAddress || myDeliveryChoice)
        offerDifferentDeliveryAddress(
            this, KpWizPageOrderReceiveSelection::paymentAllowsDifferentDeliveryAddress(cart, wizardOrderNet() != nullptr));
}

// A re-order is recognised by the class of its cart alone. A null cart gives false, as
// qobject_cast passes null through.
bool KpWizPageOrderAddress::isReorder(const KpOrder* cart)
{
    return qobject_cast<const KpOrderVARNXMLDecoder*>(cart) != nullptr;
}

// Finds its widgets by name below the given screen instead of using the page's members. It leaves
// the screen untouched unless the cart is a re-order with a different delivery address.
void KpWizPageOrderAddress::showDeliveryAddress(QWidget* screen, KpOrder* cart)
{
    if (!screen || !cart || !isReorder(cart) || !cart->differentDeliveryAddress())
        return;
    KpCustomer* delivery = cart->deliveryAddress();
    QWidget* group = screen->findChild<QWidget*>(QStringLiteral("deliveryaddressgroup"));
    if (!delivery || !group)
        return;
    // Choose the different address first: the delivery group is opened for it (and emptied
    // when the invoice address is chosen).
    if (auto* box = screen->findChild<QAbstractButton*>(QStringLiteral("differentdeliveryaddress"))) {
        box->setChecked(true);
    } else if (auto* choice = screen->findChild<QComboBox*>(QStringLiteral("deliveryaddresscombobox"))) {
        // "Insert address": the entry that carries no data of its own.
        for (int i = 0; i < choice->count(); ++i) {
            if (choice->itemData(i).toMap().isEmpty()) {
                choice->setCurrentIndex(i);
                break;
            }
        }
    }
    // Limited to the delivery group, so the invoice form keeps its own contents.
    delivery->copyToScreen(group);
}

// Like showDeliveryAddress it works on names below the screen and handles whichever control is
// there. When a different address is possible the tool tip is set to an empty text, which removes
// an explanation left from an earlier call.
void KpWizPageOrderAddress::offerDifferentDeliveryAddress(QWidget* screen, bool possible)
{
    if (!screen)
        return;
    const QString why =
        possible ? QString()
                 : KpTR::TRANSLATE(
                       QCoreApplication::translate("KpWizPageOrderAddress",
                                                   "No payment method of this order allows a delivery address "
                                                   "different from the invoice address."),
                       QCoreApplication::translate("KpWizPageOrderAddress",
                                                   "@Keine Zahlungsart dieser Bestellung erlaubt eine von der "
                                                   "Rechnungsadresse abweichende Lieferadresse."));
    if (auto* box = screen->findChild<QAbstractButton*>(QStringLiteral("differentdeliveryaddress"))) {
        // Unticking tells the cart and closes the delivery fields, as the customer's click does.
        if (!possible && box->isChecked())
            box->setChecked(false);
        box->setEnabled(possible);
        box->setToolTip(why);
    }
    if (auto* choice = screen->findChild<QComboBox*>(QStringLiteral("deliveryaddresscombobox"))) {
        // The first entry is the invoice address.
        if (!possible && choice->count() > 0 && choice->currentIndex() != 0)
            choice->setCurrentIndex(0);
        choice->setEnabled(possible);
        choice->setToolTip(why);
    }
}

// An empty map can mean that there is no combo box, that nothing is selected, or that "Insert
// address" is chosen; callers that need the difference must test the box themselves.
QMap<QString, QVariant> KpWizPageOrderAddress::currentChoice() const
{
    return myDeliveryChoice ? myDeliveryChoice->currentData().toMap() : QMap<QString, QVariant>();
}

bool KpWizPageOrderAddress::usesPaymentAddress() const
{
    return currentChoice().value(QStringLiteral("usePaymentAddress")).toString() == QLatin1String("true");
}

// Although const, this does more than answer: it sets the cart's flag from the combo box, enables,
// clears or fills the delivery fields, and only then checks the mandatory ones. Without a delivery
// group the invoice form alone decides.
bool KpWizPageOrderAddress::isComplete() const
{
    bool useDelivery = false;
    if (myDifferentAddress) {
        useDelivery = myDifferentAddress->isChecked();
    } else if (myDeliveryChoice) {
        // Typing an address and picking a known one both count as a different delivery address;
        // only the invoice entry does not.
        useDelivery = !usesPaymentAddress();
        if (KpOrder* cart = order())
            cart->setDifferentDeliveryAddress(useDelivery);
    }
    const bool invoiceOk = KpCustomer::mustFieldsOnScreenAreFilled(myPaymentGroup);
    if (!myDeliveryGroup)
        return invoiceOk;

    const QList<QWidget*> editors = myDeliveryGroup->findChildren<QWidget*>();
    for (QWidget* editor : editors) {
        if (!editor->objectName().contains(QLatin1String("Edit")))
            continue;
        editor->setEnabled(useDelivery);
        if (auto* line = qobject_cast<KpLineEdit*>(editor)) {
            // Lifts the lock that a known address chosen earlier has put on the field. When the
            // customer moves from there to "Insert address" the text stays and can be edited; it
            // is cleared only when the invoice address is used.
            line->setReadOnly(false);
            if (!useDelivery) {
                line->setLegal(true);
                line->clear();
            }
        }
    }
    const QMap<QString, QVariant> choice = currentChoice();
    if (myDeliveryChoice && choice.value(QStringLiteral("existsFillData")).toString() == QLatin1String("true")) {
        for (QWidget* editor : editors) {
            const QString name = editor->objectName();
            if (!name.contains(QLatin1String("Edit")))
                continue;
            // A known address is keyed by the object names of the editors, for example
            // "salutationEdit". A key it lacks gives an empty text, so nothing of a previously
            // chosen address remains in a line.
            QString value = choice.value(name).toString();
            if (name == QLatin1String("salutationEdit"))
                value = KpCustomer::titleInProgramLanguage(value);
            if (auto* line = qobject_cast<KpLineEdit*>(editor)) {
                line->setText(value);
                line->setReadOnly(true);
            } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
                // Without an exact match, upper and lower case included, the box keeps its present
                // entry.
                const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (index >= 0)
                    box->setCurrentIndex(index);
                // A combo box has no read-only state, so it is disabled instead; the loop above
                // enables it again when the choice changes.
                box->setEnabled(false);
            } else {
                qDebug() << "KpOrderWizard::checkAddressScreen --- " << value << "in " << name << " nicht gefunden.";
            }
        }
    }
    // The delivery group is judged as it stands now that it follows the choice (a stored
    // address has just filled it).
    const bool deliveryOk = !useDelivery || KpCustomer::mustFieldsOnScreenAreFilled(myDeliveryGroup);
    return invoiceOk && deliveryOk;
}

// Answers 2 to go on and 1 to stay on the page. Without a net wizard there is nothing to do and it
// answers 2 at once. Otherwise the form goes into the customer record, then to the account if
// there is a login, and last a session is requested.
qint8 KpWizPageOrderAddress::validateForNetWizard()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    if (!wizard)
        return 2;
    KpCustomer* customer = wizard->customer();
    if (!customer)
        return 1;
    customer->copyFromScreen(this);
    auto* save = findChild<QCheckBox*>(QStringLiteral("saveData"));
    // Unless "Save invoice address" is ticked, the address serves this order only: the wizard
    // forgets it when it ends.
    customer->tookFrom(myPaymentGroup, save && save->isChecked());
    if (save && save->isChecked())
        customer->save(5);
    if (myDifferentAddress)
        wizard->cart().setDifferentDeliveryAddress(myDifferentAddress->isChecked());
    else if (myDeliveryChoice)
        wizard->cart().setDifferentDeliveryAddress(!usesPaymentAddress());

    KpNetworking* net = wizard->networking();
    // Needed before the login state is used below, so that an account this page has already
    // registered is not registered a second time.
    keepRegisteredAccount();
    if (wizard->loginState == KpWizardOrderNet::LoginNew || wizard->loginState == KpWizardOrderNet::LoginExisting) {
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(2));
        progress->setLabelText(KpTR::TRANSLATE(tr("Updating customer data ..."), tr("@Kundendaten aktualisieren ...")));
        progress->setValue(1);
        QCoreApplication::processEvents();
        qint8 result = 2;
        // A new login is sent even if nothing was edited, because its account does not exist yet;
        // an existing one only after a change. Once registration has been found unavailable,
        // further passes skip the call.
        if (!wizard->registrationFailed && (addressChanged || wizard->loginState == KpWizardOrderNet::LoginNew)) {
            // The same call registers and updates, so the customer has to be marked as new or not
            // beforehand.
            customer->setIsNew(wizard->loginState == KpWizardOrderNet::LoginNew);
            if (net->changeExistingLogin(customer)) {
                // The form shows what the account now holds (an address proposal the customer
                // took), so that the order carries it too.
                customer->copyToScreen(myPaymentGroup);
                addressChanged = false;
                // Must stay ahead of the assignment below, which overwrites the state being
                // tested. The remembered name is what keepRegisteredAccount compares with later.
                if (wizard->loginState == KpWizardOrderNet::LoginNew)
                    myRegisteredLogin = customer->get(QStringLiteral("username"));
                wizard->loginState = KpWizardOrderNet::LoginExisting;
            } else if (net->getNetworkErrorObject()
                       && net->getNetworkErrorObject()->errorNumber() == registrationUnavailable) {
                // The result stays 2 here: the order goes on without the account instead of being
                // held up by the service.
                wizard->registrationFailed = true;
            } else {
                // addressChanged keeps its value, so the next attempt sends the same data again.
                result = 1;
            }
        }
        // Closes the progress dialog before an error box is opened, so the two are not on the
        // screen together.
        progress.reset();
        if (result != 2) {
            std::unique_ptr<KpPLUGIN::KpMessageBox> box(net->getErrorMessageBox(this));
            if (box)
                box->exec();
        }
        if (net->getNetworkErrorObject() && net->getNetworkErrorObject()->errorNumber() == registrationUnavailable)
            result = 2;
        net->clearError();
        if (result != 2)
            return result;
    }
    // Also reached without a login, as a net order needs its session in either case.
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(9));
    return wizard->getSessionIDAndUpdatePriceList(progress.get()) ? 2 : 1;
}

// If this page registered "anna" and the login state is later set to new again under the same user
// name, the state goes back to existing. The next validate then updates the account instead of
// registering it again. Under another name the state stays new.
void KpWizPageOrderAddress::keepRegisteredAccount()
{
    KpWizardOrderNet* wizard = wizardOrderNet();
    KpCustomer* customer = wizard ? wizard->customer() : nullptr;
    if (!customer || myRegisteredLogin.isEmpty() || wizard->loginState != KpWizardOrderNet::LoginNew)
        return;
    if (customer->get(QStringLiteral("username")) == myRegisteredLogin)
        wizard->loginState = KpWizardOrderNet::LoginExisting;
}

// The net part comes first, and its failure keeps the page open before the cart's own records are
// written. For other wizards it answers 2 immediately, so the rest serves them as well.
qint8 KpWizPageOrderAddress::validate()
{
    const qint8 result = validateForNetWizard();
    if (result != 2)
        return result;
    KpOrder* cart = KpOrder::instance();
    KpCustomer* customer = cart ? cart->customer() : nullptr;
    if (!customer)
        return 2;
    customer->copyFromScreen(myPaymentGroup);
    auto* save = findChild<QCheckBox*>(QStringLiteral("saveData"));
    customer->tookFrom(myPaymentGroup, save && save->isChecked());
    if (save && save->isChecked()) {
        // The invoice address is the personal and the address data; bank data is stored only
        // by the debit page.
        customer->save(5);
        customer->save(4);
    }
    // The delivery address holds what the customer gave for it (the delivery group has no
    // title, e-mail or phone of its own; none of the invoice address's stays in it).
    if (KpCustomer* delivery = cart->deliveryAddress()) {
        // When no different address is wanted the record is filled from the invoice form, so it
        // does not keep an address from an earlier pass.
        if (myDifferentAddress)
            delivery->takeAddressFrom(myDifferentAddress->isChecked() ? myDeliveryGroup : myPaymentGroup);
        else if (myDeliveryChoice)
            delivery->takeAddressFrom(usesPaymentAddress() ? myPaymentGroup : myDeliveryGroup);
    }
    return 2;
}

void KpWizPageOrderAddress::addressSelectionToggled()
{
    emit completeChanged();
}

// Runs on every completeChanged, so a change of the delivery choice or a delivery field also
// causes an existing account to be updated at the next validate.
void KpWizPageOrderAddress::addressEdited()
{
    addressChanged = true;
}
