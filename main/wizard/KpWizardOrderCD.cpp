#include "KpWizardOrderCD.h"

#include "KpCDBurner.h"
#include "KpDeliveryMethods.h"
#include "KpOrder.h"
#include "KpWizPageOrderPaymentCreditCard.h"
#include "KpWizPageOrderPaymentDebit.h"
#include "KpWizPageOrderPaymentPaypal.h"
#include "KpWizPageOrderReceiveSelection.h"
#include "KpRestarter.h"
#include "KpTR.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

KpWizardOrderCD* KpWizardOrderCD::tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags)
{
    const KpWizConfig graph(QStringLiteral("cd"), QStringLiteral("CDWizard"));
    if (graph.isNull() || !order)
        return nullptr;
    return new KpWizardOrderCD(*order, graph, parent, flags);
}

KpWizardOrderCD::KpWizardOrderCD(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                                 Qt::WindowFlags flags)
    : KpWizardOrder(cart, graph, parent, flags),
      myImageName(KpCDOrderCollector::imageName()),
      myCollector(&cart)
{
    useOwnDeliveryAndPayment();
}

void KpWizardOrderCD::useOwnDeliveryAndPayment()
{
    // A wizard with a delivery and payment page asks for them itself.
    for (int id = 1; id <= pageCount(); ++id)
        if (qobject_cast<KpWizPageOrderReceiveSelection*>(page(id)))
            return;
    // Otherwise the disc is sent by mail and paid as the lab's CD delivery offers (its first
    // payment that allows this amount); nothing of an online wizard left open before (a store
    // for pick-up, a PayPal transaction) goes into this order.
    KpOrder& cart = this->cart();
    cart.setReceiveHow(KpDeliveryMethods::MAIL);
    cart.paypalToken.clear();
    // A payment whose details (bank account, card, PayPal) no page of this wizard takes is
    // chosen only when the lab offers nothing else: the order would go out without them.
    bool bankPage = false, cardPage = false, paypalPage = false;
    for (int id = 1; id <= pageCount(); ++id) {
        bankPage = bankPage || qobject_cast<KpWizPageOrderPaymentDebit*>(page(id));
        cardPage = cardPage || qobject_cast<KpWizPageOrderPaymentCreditCard*>(page(id));
        paypalPage = paypalPage || qobject_cast<KpWizPageOrderPaymentPaypal*>(page(id));
    }
    auto detailsTaken = [&](KpOrder::Payment payment) {
        switch (payment) {
        case KpOrder::DEBIT: return bankPage;
        case KpOrder::CREDITCARD: return cardPage;
        case KpOrder::PAYPAL: return paypalPage;
        default: return true;
        }
    };
    KpOrder::Payment first = KpOrder::INVALID_PAYMENT;
    KpOrder::Payment allowed = KpOrder::INVALID_PAYMENT;
    KpOrder::Payment allowedWithoutDetails = KpOrder::INVALID_PAYMENT;
    KpDeliveryMethods::instance();
    // Only what a CD order can be paid with: never a card, a cheque or prepayment, whatever
    // else the lab's CD delivery lists.
    const QStringList choices = KpWizPageOrderReceiveSelection::offerablePayments(QStringLiteral("CD"));
    const int amount = cart.totalPrice(false) + cart.transferFee();
    for (const KpDeliveryMethod& method : std::as_const(KpDeliveryMethods::deliveries)) {
        if (method.type != QLatin1String("CD"))
            continue;
        for (const KpPaymentMethod& candidate : method.payments) {
            const KpOrder::Payment known = KpOrder::string2Payment(candidate.type);
            if (known == KpOrder::INVALID_PAYMENT || !choices.contains(candidate.type.toUpper()))
                continue;
            if (first == KpOrder::INVALID_PAYMENT)
                first = known;
            if (!candidate.allows(amount))
                continue;
            if (allowed == KpOrder::INVALID_PAYMENT)
                allowed = known;
            if (detailsTaken(known)) {
                allowedWithoutDetails = known;
                break;
            }
        }
        break;
    }
    const KpOrder::Payment payment = allowedWithoutDetails != KpOrder::INVALID_PAYMENT ? allowedWithoutDetails
                                   : allowed != KpOrder::INVALID_PAYMENT               ? allowed
                                   : first != KpOrder::INVALID_PAYMENT                 ? first
                                                                                       : KpOrder::INVOICE;
    cart.setPayment(payment);
}

KpWizardOrderCD::~KpWizardOrderCD() = default;

KpCDBurner* KpWizardOrderCD::createCDWriter(const QString& name)
{
    if (!name.isEmpty())
        myCDWriter = KpCDBurner::burner(name);
    return myCDWriter;
}

QStringList KpWizardOrderCD::prepareCDBurn()
{
    const QStringList files = myCollector.prepareCDBurn(myProgressDisplay);
    switch (myCollector.failure()) {
    case KpCDOrderCollector::OrderFileFailed:
        close();
        break;
    case KpCDOrderCollector::OrderFilesRefused:
        reactOnFailureCreateOrderFiles(myCollector.pluginMessage());
        break;
    default:
        break;
    }
    return files;
}

void KpWizardOrderCD::cleanupAfterBurn(const QStringList& files, bool removeImage)
{
    myCollector.cleanupAfterBurn(files, removeImage);
}

bool KpWizardOrderCD::makeSourceDir()
{
    return myCollector.makeSourceDir();
}

void KpWizardOrderCD::writeFileFailed(const QString& file)
{
    myCollector.writeFileFailed(file);
}

void KpWizardOrderCD::reactOnFailureCreateOrderFiles(const QString& message)
{
    QString text = message;
    if (!restart(text))
        return; // the burn page ends the wizard
    const bool reorder = askForRestartAndReorderAfterFailure(text);
    if (reorder)
        KpRestarter::restartApplication({QStringLiteral("-C"), QStringLiteral("ordercd")});
    else
        KpRestarter::quitApplication();
}

bool KpWizardOrderCD::setProgressDisplay(KpProgressDisplay* display)
{
    if (myProgressDisplay)
        return false;
    myProgressDisplay = display;
    return true;
}

void KpWizardOrderCD::setProgress(int value)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgress(value);
}

void KpWizardOrderCD::setProgressMaximum(int maximum)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgressMaximum(maximum);
}

void KpWizardOrderCD::setProgressText(QString text)
{
    if (myProgressDisplay)
        myProgressDisplay->setProgressText(text);
}
