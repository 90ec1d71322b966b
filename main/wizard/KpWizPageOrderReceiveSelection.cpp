/*
 * Offers each possible pair of delivery and payment as a radio button, writes the choice into the
 * cart and derives the next page from it. The rows come from the delivery master data, filtered by
 * amount and address in offeredPayments(). The choice is held in the buttons alone: the object
 * name of the checked one, such as "MAIL/INVOICE", is split again by the getSelected methods.
 * validate() has to run before nextStep(), which reads the payment from the cart, while
 * possibleNextSteps() works from the offers without any choice. With an order net there are mail
 * and store groups, without one a single CD group.
 */
#include "KpWizPageOrderReceiveSelection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include <algorithm>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include "KpApplicationConfig.h"
#include "KpDeliveryMethods.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpTR.h"
#include "KpWizardOrderNet.h"

namespace {

// Ties together the payment code of the master data, the two label texts and the value stored in
// the cart.
struct PaymentRow
{
    // Compared case-sensitively with the master data and used as the second half of a button's
    // object name, so changing a code here breaks both.
    const char* payment;
    // Both texts are merely marked for translation in the table; tr2() looks them up on use,
    // because the table exists before a translator can be installed.
    const char* english;
    const char* german;
    KpOrder::Payment value;
};

// The payment rows in the order every group lists them.
const PaymentRow paymentRows[] = {
    { "CREDITCARD", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Credit card"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Kreditkarte"), KpOrder::CREDITCARD },
    { "INVOICE", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Invoice"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Rechnung"), KpOrder::INVOICE },
    { "DEBIT", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Direct debit"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Lastschrift"), KpOrder::DEBIT },
    { "COD", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Cash on delivery"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Nachnahme"), KpOrder::COD },
    { "PICKUP", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Pay by picking up"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Bezahlen bei Abholung"), KpOrder::PICKUP },
    { "PAYPAL", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "PayPal"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@PayPal"), KpOrder::PAYPAL },
    { "CHEQUE", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Cheque"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Scheck"), KpOrder::CHEQUE },
    { "CASHINADVANCE", QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "Prepayment"),
      QT_TRANSLATE_NOOP("KpWizPageOrderReceiveSelection", "@Vorkasse"), KpOrder::CASHINADVANCE },
};
// Comes to 8 with the rows above. The CD count below is fixed and counts from the top, so a row
// inserted before "CHEQUE" has to be added there too.
const int paymentRowCount = int(sizeof(paymentRows) / sizeof(paymentRows[0]));
// A CD order: the rows before "CHEQUE".
const int cdPaymentRowCount = 6;

// The order in which validate compares the payment part of the choice.
const char* const validateOrder[] = { "PAYPAL", "CREDITCARD", "DEBIT", "INVOICE",
                                      "COD",    "PICKUP",     "CHEQUE", "CASHINADVANCE" };

// The context must equal the one in the table's markers and the class name under which the
// QT_TR_NOOP texts of the methods are filed; otherwise the lookup finds nothing and returns the
// source text.
QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpWizPageOrderReceiveSelection", english),
                           QCoreApplication::translate("KpWizPageOrderReceiveSelection", german));
}


// Delivery kind and wizard kind of every kind of receiving, and the payments with a page of
// their own; made on first use and kept.
const QList<QPair<QString, QString>>& receiveTypes()
{
    static const QList<QPair<QString, QString>> types = {
        { QStringLiteral("MAIL"), QStringLiteral("Net") },
        { QStringLiteral("OUTLET"), QStringLiteral("Net") },
        { QStringLiteral("CD"), QStringLiteral("CD") },
    };
    return types;
}

// In lower case these codes must equal the words nextStep() uses, for example "CREDITCARD" and
// "creditcard", since possibleNextSteps() derives its words from them.
const QStringList& specialPaymentTypes()
{
    static const QStringList types = { QStringLiteral("CREDITCARD"), QStringLiteral("DEBIT"),
                                       QStringLiteral("PAYPAL") };
    return types;
}

} // namespace

KpWizPageOrderReceiveSelection::KpWizPageOrderReceiveSelection(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderReceiveSelection::KpWizPageOrderReceiveSelection() = default;

KpWizPageOrderReceiveSelection::~KpWizPageOrderReceiveSelection() = default;

KpWizPageOrder* KpWizPageOrderReceiveSelection::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderReceiveSelection(element, parent);
}

// Without an order net there is nothing to fetch and the answer is 2 at once. With one, a failed
// session or price list update is logged and answered with 1.
qint8 KpWizPageOrderReceiveSelection::confirmReady()
{
    KpWizardOrderNet* net = wizardOrderNet();
    if (!net || net->getSessionIDAndUpdatePriceList(nullptr))
        return 2;
    qWarning() << "KpWizPageOrderReceiveSelection::confirmReady --- WARN getSessionIDAndUpdatePriceList failed.";
    return 1;
}

// Amount in cents against which the payments of a delivery kind are checked. With a total of 2000
// and a transfer fee of 300, "MAIL" and "CD" give 2300 and "OUTLET" gives 2000. Without a cart it
// is 0.
int KpWizPageOrderReceiveSelection::amountFor(const QString& kind) const
{
    KpOrder* cart = order();
    if (!cart)
        return 0;
    int amount = cart->totalPrice(false);
    if (kind != QLatin1String("OUTLET"))
        amount += cart->transferFee();
    return amount;
}

// The frame is returned without a parent. The getSelected methods search the children of the page,
// so they find the buttons once the caller has placed the frame inside it.
QWidget* KpWizPageOrderReceiveSelection::createContentWidget()
{
    myFrame = new QFrame;
    auto* grid = new QGridLayout(myFrame);
    grid->setSpacing(3);
    myGroup = new QButtonGroup(myFrame);
    myGroup->setExclusive(true);
    // Connected before the rows are made, so the preset choice is signalled too. In an exclusive
    // group a change toggles two buttons, one off and one on, and so signals twice.
    connect(myGroup, &QButtonGroup::buttonToggled, this, &KpWizPageOwn::completeChanged);
    fillChoices(QString());
    // Tells the first initializeFill() that these rows are current; it resets the flag, so every
    // later entry builds them again.
    myChoicesFresh = true;
    return myFrame;
}

// Rebuilds all rows in the existing frame. The argument is the object name of the button to check
// again, or empty if there is no choice to keep.
void KpWizPageOrderReceiveSelection::fillChoices(const QString& keep)
{
    auto* grid = qobject_cast<QGridLayout*>(myFrame->layout());
    // The rows of an earlier entry go first: the cart's amount, its delivery address and the
    // master data may have changed since.
    while (QLayoutItem* item = grid->takeAt(0)) {
        // Deleted at once rather than later, so that findChild() below can't meet an old button of
        // the same name. A deleted button also leaves myGroup, which itself stays because it is a
        // child of the frame and not a layout item.
        delete item->widget();
        delete item;
    }
    // A grid layout keeps its row count after its items are gone, and the spacing set by an
    // earlier fill would show up as gaps between the new rows.
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->setRowMinimumHeight(r, 0);
        grid->setRowStretch(r, 0);
    }
    grid->setRowStretch(15, 1);
    grid->setColumnStretch(0, 1);
    // Column 1 is an indent of 15 pixels: a header starts in it and reaches into column 2, where
    // the buttons stand.
    grid->setColumnMinimumWidth(1, 15);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowMinimumHeight(1, 20);
    // Passed by reference through the groups; each one that shows something leaves it at the next
    // free row.
    int row = 2;

    const bool online = wizardOrderNet() != nullptr;
    QRadioButton* first = nullptr;
    QRadioButton* second = nullptr;
    // The setting decides the order on screen and also the preset choice, because the first
    // group's button is tried before the second's.
    if (config().attributeToBool(QStringLiteral("outlet_first"), false)) {
        first = createOutletPayments(online, grid, myGroup, myFrame, row);
        second = createMailPayments(online, grid, myGroup, myFrame, row);
    } else {
        first = createMailPayments(online, grid, myGroup, myFrame, row);
        second = createOutletPayments(online, grid, myGroup, myFrame, row);
    }
    QRadioButton* cd = createCDPayments(online, grid, myGroup, myFrame, row);
    // The customer's earlier choice stays while it is still offered; a re-order starts with
    // the earlier order's.
    QRadioButton* kept = keep.isEmpty() ? nullptr : myFrame->findChild<QRadioButton*>(keep);
    // Also reached when the customer's own choice is no longer offered, so the earlier order's
    // choice comes before the plain default.
    if (!kept)
        kept = earlierOrderChoice(myFrame, order());
    // If no group has a payment to offer, all candidates are null, nothing is checked and the page
    // stays incomplete.
    if (QRadioButton* checked = kept ? kept : (first ? first : (second ? second : cd)))
        checked->setChecked(true);
    // Needed even if nothing was checked above: the removed rows may have held the choice that
    // made the page complete.
    emit completeChanged();
}

// Looks for the exact button first, then for the same payment with another delivery. If the
// earlier choice was "MAIL/INVOICE" and mail no longer offers it, "OUTLET/INVOICE" is returned if
// it exists. Null for a cart that is no re-order or holds no earlier choice.
QRadioButton* KpWizPageOrderReceiveSelection::earlierOrderChoice(QWidget* content, KpOrder* cart)
{
    const auto* reorder = qobject_cast<const KpOrderVARNXMLDecoder*>(cart);
    if (!content || !reorder || reorder->earlierReceiveChoice().isEmpty())
        return nullptr;
    const QString choice = reorder->earlierReceiveChoice();
    if (auto* same = content->findChild<QRadioButton*>(choice))
        return same;
    const QString payment = choice.section(QLatin1Char('/'), 1);
    const QList<QRadioButton*> buttons = content->findChildren<QRadioButton*>();
    for (QRadioButton* button : buttons) {
        if (button->objectName().section(QLatin1Char('/'), 1) == payment)
            return button;
    }
    return nullptr;
}

QRadioButton* KpWizPageOrderReceiveSelection::createMailPayments(bool online, QGridLayout* grid, QButtonGroup* group,
                                                                 QFrame* frame, int& row)
{
    if (!online)
        return nullptr;
    return createPayments(QStringLiteral("MAIL"), QStringLiteral("MAIL"), QT_TR_NOOP("Delivery by mail"),
                          QT_TR_NOOP("@Postzustellung"), amountFor(QStringLiteral("MAIL")), grid,
                          group, frame, row);
}

QRadioButton* KpWizPageOrderReceiveSelection::createOutletPayments(bool online, QGridLayout* grid, QButtonGroup* group,
                                                                   QFrame* frame, int& row)
{
    if (!online)
        return nullptr;
    return createPayments(QStringLiteral("OUTLET"), QStringLiteral("OUTLET"), QT_TR_NOOP("Take from store"),
                          QT_TR_NOOP("@Filialabholung"), amountFor(QStringLiteral("OUTLET")), grid,
                          group, frame, row);
}

QRadioButton* KpWizPageOrderReceiveSelection::createCDPayments(bool online, QGridLayout* grid, QButtonGroup* group,
                                                               QFrame* frame, int& row)
{
    if (online)
        return nullptr;
    // A CD order is recorded as delivered by mail: its buttons carry the mail names.
    return createPayments(QStringLiteral("CD"), QStringLiteral("MAIL"), QT_TR_NOOP("Payment method"),
                          QT_TR_NOOP("@Zahlungsart"), amountFor(QStringLiteral("CD")), grid, group, frame, row);
}

// Adds one group and returns its first button as the candidate for the preset choice. Null has two
// meanings: the delivery kind is not available, and row is unchanged, or it has no usable payment,
// and a label with the reason takes the place of header and buttons.
QRadioButton* KpWizPageOrderReceiveSelection::createPayments(const QString& kind, const QString& namePrefix,
                                                             const char* english, const char* german,
                                                             int amount, QGridLayout* grid,
                                                             QButtonGroup* group, QFrame* frame, int& row)
{
    KpDeliveryMethods* methods = KpDeliveryMethods::instance();
    if (!methods->hasThisReceive(kind, QString()))
        return nullptr;
    KpOrder* cart = order();
    const bool different = cart && cart->differentDeliveryAddress();
    // Only what this page has a button for counts: a group whose payments are all unknown
    // codes, or that a CD order never offers, has nothing to choose and says why.
    const QStringList payments = offeredPayments(kind, amount, different);
    if (payments.isEmpty()) {
        grid->addWidget(createInvalidAmountLabel(amount, kind, different, frame), row, 2);
        ++row;
    } else {
        auto* header = new QLabel(QStringLiteral("<qt><b>") + tr2(english, german)
                                      + QStringLiteral("</b></qt>"),
                                  frame);
        grid->addWidget(header, row, 1, 1, 2);
        ++row;
    }
    QRadioButton* first = nullptr;
    // Runs over the table and not over the offered list, so the rows keep the table's order and a
    // code listed twice in the master data still gives one button.
    for (const PaymentRow& entry : paymentRows) {
        if (!payments.contains(QLatin1String(entry.payment)))
            continue;
        auto* button = new QRadioButton(tr2(entry.english, entry.german), frame);
        // This name is the key to the choice: fillChoices(), earlierOrderChoice() and the
        // getSelected methods all find the button by it.
        button->setObjectName(namePrefix + QLatin1Char('/') + QLatin1String(entry.payment));
        if (myFactory)
            myFactory->makeActiveBaseColorWhite(button);
        group->addButton(button);
        grid->addWidget(button, row, 2);
        ++row;
        if (!first)
            first = button;
    }
    // An empty row of 15 pixels separates this group from the next; it follows the label with the
    // reason as well.
    grid->setRowMinimumHeight(row, 15);
    ++row;
    return first;
}

QString KpWizPageOrderReceiveSelection::priceText(int cents)
{
    // Without a factory 1995 cents become "19.95", with no currency.
    return myFactory ? myFactory->priceDisplay(cents) : QString::number(cents / 100.0, 'f', 2);
}

// A value without a table row, such as INVALID_PAYMENT, gives an empty text.
QString KpWizPageOrderReceiveSelection::paymentName(KpOrder::Payment payment)
{
    for (const PaymentRow& entry : paymentRows) {
        if (entry.value == payment)
            return tr2(entry.english, entry.german);
    }
    return QString();
}

QStringList KpWizPageOrderReceiveSelection::offerablePayments(const QString& delivery)
{
    // A CD order is offered the first six rows, never a credit card; mail and store pick-up
    // every row.
    const bool cd = delivery == QLatin1String("CD");
    QStringList payments;
    // For a CD this leaves INVOICE, DEBIT, COD, PICKUP and PAYPAL.
    for (int i = 0; i < (cd ? cdPaymentRowCount : paymentRowCount); ++i) {
        if (!(cd && paymentRows[i].value == KpOrder::CREDITCARD))
            payments << QLatin1String(paymentRows[i].payment);
    }
    return payments;
}

// Takes what the master data allows for this amount and address and drops the codes without a
// button for this delivery. The rows, possibleNextSteps() and the address check share this filter,
// which keeps the offered payments and the announced pages in step.
QStringList KpWizPageOrderReceiveSelection::offeredPayments(const QString& delivery, int amount,
                                                            bool differentDeliveryAddress)
{
    QStringList payments =
        KpDeliveryMethods::instance()->getPaymentsForDelivery(delivery, amount, differentDeliveryAddress, false);
    const QStringList offerable = offerablePayments(delivery);
    payments.erase(std::remove_if(payments.begin(), payments.end(),
                                  [&offerable](const QString& payment) { return !offerable.contains(payment); }),
                   payments.end());
    return payments;
}

bool KpWizPageOrderReceiveSelection::paymentAllowsDifferentDeliveryAddress(KpOrder* cart, bool online)
{
    // Store pick-up has no delivery address: only the delivery to an address counts.
    const QString delivery = online ? QStringLiteral("MAIL") : QStringLiteral("CD");
    // A delivery kind that is not available has no payments an address could rule out.
    if (!KpDeliveryMethods::instance()->hasThisReceive(delivery, QString()))
        return true;
    const int amount = cart ? cart->totalPrice(false) + cart->transferFee() : 0;
    // False in one case: there are payments for the usual address and none for a different one. If
    // nothing is offered either way, the address is not the reason and the answer is true.
    return !offeredPayments(delivery, amount, true).isEmpty() || offeredPayments(delivery, amount, false).isEmpty();
}

// Explains why a group has no payment, narrowing the reason step by step: no payment exists for
// the delivery, the different address rules out those that suit, the amount is too small or too
// large, or it falls into a gap between two ranges. The order matters, as each later text relies
// on the earlier reasons being excluded.
QString KpWizPageOrderReceiveSelection::invalidAmountText(int amount, const QString& delivery,
                                                          bool differentDeliveryAddress)
{
    // Only the payments a screen can offer for this delivery count: what it never shows can
    // neither be the reason nor set the limits.
    KpDeliveryMethods::instance();
    const QStringList offerable = offerablePayments(delivery);
    QList<KpPaymentMethod> offered;
    // Does not stop at the first match, so the payments of several entries with the same delivery
    // type are collected together.
    for (const KpDeliveryMethod& method : std::as_const(KpDeliveryMethods::deliveries)) {
        if (method.type != delivery)
            continue;
        for (const KpPaymentMethod& payment : method.payments) {
            if (offerable.contains(payment.type))
                offered << payment;
        }
    }
    if (offered.isEmpty())
        return tr2(QT_TR_NOOP("No payment method is offered for this kind of delivery."),
                   QT_TR_NOOP("@Für diese Versandart wird keine Zahlungsart angeboten."));

    // Stays empty for the usual address or without a configuration, and then every offered payment
    // counts as usable.
    const QStringList forbidden =
        differentDeliveryAddress && KpApplicationConfig::instance()
            ? KpApplicationConfig::instance()->forbiddenPaymentMethodsForDifferentDeliveryAddress()
            : QStringList();
    bool amountFits = false;
    QList<KpPaymentMethod> usable; // those the delivery address allows
    for (const KpPaymentMethod& payment : std::as_const(offered)) {
        // Tests forbidden payments too. If invoice suits 5000 cents but is forbidden for a
        // different address, and debit ends at 3000, the address is named as the reason and not
        // the amount.
        amountFits = amountFits || payment.allows(amount);
        if (!forbidden.contains(payment.type))
            usable << payment;
    }
    // The amount suits a payment that is only left out for the different delivery address.
    if (amountFits)
        return differentDeliveryAddress
                   ? tr2(QT_TR_NOOP("No payment method is possible for this order with a different delivery "
                                    "address."),
                         QT_TR_NOOP("@Für diese Bestellung mit abweichender Lieferadresse ist keine Zahlungsart "
                                    "möglich."))
                   : tr2(QT_TR_NOOP("No payment method is offered for this kind of delivery."),
                         QT_TR_NOOP("@Für diese Versandart wird keine Zahlungsart angeboten."));

    // The amount is the reason: the limits named are those of the payments that apply (all
    // offered ones when the address rules out every payment anyway).
    if (usable.isEmpty())
        usable = offered;
    // The value -1 means that nothing is set yet; 0 would not do, because it is a possible
    // minimum.
    int lowest = -1;           // smallest minimum
    int highest = 0;           // largest maximum; stays unbounded once one payment has none
    bool unbounded = false;
    int gapBelow = -1;         // largest maximum below the amount
    int gapAbove = -1;         // smallest minimum above the amount
    // Example: one payment covers 0 to 2000, another starts at 5000 without a maximum, and the
    // amount is 3000. Then lowest is 0, unbounded is true, gapBelow is 2000 and gapAbove is 5000,
    // so both tests below fail and the last text names 20.00 and 50.00.
    for (const KpPaymentMethod& payment : std::as_const(usable)) {
        lowest = lowest < 0 ? payment.minimumAmount : qMin(lowest, payment.minimumAmount);
        // A maximum of 0 stands for no upper limit, so it must not enter highest or gapBelow as a
        // number.
        if (payment.maximumAmount == 0)
            unbounded = true;
        else
            highest = qMax(highest, payment.maximumAmount);
        if (payment.maximumAmount > 0 && payment.maximumAmount < amount)
            gapBelow = qMax(gapBelow, payment.maximumAmount);
        if (payment.minimumAmount > amount)
            gapAbove = gapAbove < 0 ? payment.minimumAmount : qMin(gapAbove, payment.minimumAmount);
    }
    const QString small = tr2(QT_TR_NOOP("small"), QT_TR_NOOP("@klein"));
    const QString large = tr2(QT_TR_NOOP("large"), QT_TR_NOOP("@groß"));
    // Without an upper limit there is just a minimum to name: 500 cents against a minimum of 1000
    // is too small and has to be at least 10.00.
    if (amount < lowest && unbounded)
        return tr2(QT_TR_NOOP("Your order of %1 ist too %2. It has to be at least %3. Therefore, your order can not be "
                              "processed."),
                   QT_TR_NOOP("@Ihr Bestellumfang von %1 ist zu %2. Er muss mindestens %3 betragen. Deshalb kann Ihre "
                              "Bestellung nicht ausgeführt werden."))
            .arg(priceText(amount), small, priceText(lowest));
    // A too small amount gets here only if there is an upper limit to name as well. With a single
    // range from 1000 to 5000, an amount of 6000 is too large and the text names 10.00 and 50.00.
    if (amount < lowest || (!unbounded && amount > highest))
        return tr2(QT_TR_NOOP("Your order of %1 ist too %2. It has to be between %3 and %4. Therefore, your order can "
                              "not be processed."),
                   QT_TR_NOOP("@Ihr Bestellumfang von %1 ist zu %2. Er muss zwischen %3 und %4 liegen. Deshalb kann "
                              "Ihre Bestellung nicht ausgeführt werden."))
            .arg(priceText(amount), amount < lowest ? small : large, priceText(lowest), priceText(highest));
    // Between two ranges: no payment covers the amounts from the one to the other.
    return tr2(QT_TR_NOOP("Your order of %1 lies between %2 and %3, where no payment method is offered. It has to be "
                          "at most %2 or at least %3. Therefore, your order can not be processed."),
               QT_TR_NOOP("@Ihr Bestellumfang von %1 liegt zwischen %2 und %3; dafür wird keine Zahlungsart "
                          "angeboten. Er darf höchstens %2 oder muss mindestens %3 betragen. Deshalb kann Ihre "
                          "Bestellung nicht ausgeführt werden."))
        .arg(priceText(amount), priceText(qMax(gapBelow, 0)), priceText(qMax(gapAbove, 0)));
}

QLabel* KpWizPageOrderReceiveSelection::createInvalidAmountLabel(int amount, const QString& delivery,
                                                                 bool differentDeliveryAddress, QWidget* parent)
{
    auto* label = new QLabel(invalidAmountText(amount, delivery, differentDeliveryAddress), parent);
    label->setObjectName(QStringLiteral("invalidAmountLabel"));
    label->setWordWrap(true);
    return label;
}

// Tries every combination of prefix and payment code. The buttons of a CD order are found under
// "MAIL/" as well, and the exclusive group allows one checked button at most. Empty if none is
// checked.
QString KpWizPageOrderReceiveSelection::getSelectedReceiveHowButtonName() const
{
    for (const QString& prefix : { QStringLiteral("MAIL/"), QStringLiteral("OUTLET/") }) {
        for (const PaymentRow& entry : paymentRows) {
            const QString name = prefix + QLatin1String(entry.payment);
            auto* button = findChild<QRadioButton*>(name);
            if (button && button->isChecked())
                return name;
        }
    }
    return QString();
}

QString KpWizPageOrderReceiveSelection::getSelectedDelivery() const
{
    const QString name = getSelectedReceiveHowButtonName();
    const int slash = name.indexOf(QLatin1Char('/'));
    // "MAIL/INVOICE" gives "MAIL"; a name without a slash can only be the empty one and is
    // returned as it is.
    return slash < 0 ? name : name.left(slash);
}

QString KpWizPageOrderReceiveSelection::getSelectedPayment() const
{
    const QString name = getSelectedReceiveHowButtonName();
    const int slash = name.indexOf(QLatin1Char('/'));
    // "MAIL/INVOICE" gives "INVOICE", and no choice gives an empty text.
    return slash < 0 ? name : name.mid(slash + 1);
}

bool KpWizPageOrderReceiveSelection::isComplete() const
{
    return !getSelectedReceiveHowButtonName().isEmpty();
}

// The choice is passed on as a name and not as a button, because fillChoices() deletes the buttons
// before it looks for the new one with that name.
void KpWizPageOrderReceiveSelection::initializeFill()
{
    // Each entry but the first (whose rows were just made) checks the rows again: after Back
    // the customer may have changed the delivery address, the cart or its amount.
    if (myFrame && !myChoicesFresh)
        fillChoices(getSelectedReceiveHowButtonName());
    myChoicesFresh = false;
    // Signalled even if the rows were kept: they were filled before their frame had a parent, when
    // isComplete() could not find them yet.
    emit completeChanged();
}

// Copies the choice into the cart and answers 2, or 0 without a cart or a known payment. Store and
// delivery are written before the payment is looked up, so they have changed even if the answer is
// then 0.
qint8 KpWizPageOrderReceiveSelection::validate()
{
    KpOrder* cart = order();
    if (!cart)
        return 0;
    cart->setStore(QString());
    // A CD choice is stored as mail too, since its buttons carry the mail prefix.
    cart->setReceiveHow(getSelectedDelivery() == QLatin1String("MAIL") ? KpDeliveryMethods::MAIL
                                                                        : KpDeliveryMethods::OUTLET);
    const QString payment = getSelectedPayment();
    for (const char* text : validateOrder) {
        if (payment != QLatin1String(text))
            continue;
        for (const PaymentRow& entry : paymentRows) {
            if (payment == QLatin1String(entry.payment))
                cart->setPayment(entry.value);
        }
        // Choosing PayPal here, even for a second time, asks for a new authorisation: without the
        // ID the PayPal page is incomplete until its browser is started again.
        if (payment == QLatin1String("PAYPAL"))
            cart->paypalToken.clear();
        return 2;
    }
    qWarning() << "KpWizPageOrderReceiveSelection::validatePage --- WARN No payment set.";
    return 0;
}

// A payment with a page of its own goes before the delivery: "OUTLET/DEBIT" leads to the word
// "debit", "OUTLET/INVOICE" to "outlet" and "MAIL/INVOICE" to the empty word. Payment comes from
// the cart, delivery from the buttons.
int KpWizPageOrderReceiveSelection::nextStep() const
{
    KpOrder* cart = order();
    QString word;
    switch (cart ? cart->payment() : KpOrder::INVALID_PAYMENT) {
    case KpOrder::DEBIT:
        word = QStringLiteral("debit");
        break;
    case KpOrder::PAYPAL:
        word = QStringLiteral("paypal");
        break;
    case KpOrder::CREDITCARD:
        word = QStringLiteral("creditcard");
        break;
    default:
        if (getSelectedDelivery() == QLatin1String("OUTLET"))
            word = QStringLiteral("outlet");
        break;
    }
    return config().next(word);
}

// Collects the pages that some offered choice could lead to. It must follow the same rules as
// nextStep(), or a page could be reached that was not announced here.
QSet<int> KpWizPageOrderReceiveSelection::possibleNextSteps() const
{
    if (progressType() == ProgressFinish)
        return {};
    const QString wizardKind = wizardOrderNet() ? QStringLiteral("Net") : QStringLiteral("CD");
    KpDeliveryMethods* methods = KpDeliveryMethods::instance();
    KpOrder* cart = order();
    QSet<QString> words;
    for (const auto& type : receiveTypes()) {
        if (type.second != wizardKind || !methods->hasThisReceive(type.first, QString()))
            continue;
        const int amount = amountFor(type.first);
        QStringList payments = offeredPayments(type.first, amount, cart && cart->differentDeliveryAddress());
        for (const QString& special : specialPaymentTypes()) {
            // Removing the payments with their own page leaves those that go on by delivery. If
            // mail offers invoice and PayPal and the store just debit, the words are "paypal", the
            // empty one and "debit"; "outlet" is missing because no store payment is left.
            if (payments.removeAll(special) > 0)
                words.insert(special.toLower());
        }
        if (!payments.isEmpty())
            words.insert(type.first == QLatin1String("OUTLET") ? QStringLiteral("outlet") : QString());
    }
    // Different words may lead to the same step, which the set then holds once.
    QSet<int> steps;
    for (const QString& word : qAsConst(words))
        steps.insert(config().next(word));
    return steps;
}
