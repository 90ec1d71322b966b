/*
 * Takes a cart through an online order at the lab's server: the session, the price list and other
 * master data, the check of the cart before an order opens, and the closing or settling of orders
 * left behind. The page checks let the base class work, then show the error held by the wizard's
 * networking object; an expired session ends the wizard there. The cart's VARNID marks an order
 * open at the lab, the session ID in KpConfig a transfer kept for a resume. A closed order's
 * VARNID is emptied before the wizard ends, or done() would close it again.
 */
#include "KpWizardOrderNet.h"
#include "KpWizPageOrderSend.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QProgressDialog>

#include <memory>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCreditCards.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpDeliveryMethods.h"
#include "KpGroupSetList.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpNetworking.h"
#include "KpNetworkError.h"
#include "KpNetworkingFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpProductList.h"
#include "KpRestarter.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpVersionInfo.h"
#include "KpWizPageOrderContainer.h"
#include "KpWizPageOrderInvoice.h"
#include "KpWizPageOrderPayment.h"

// The configuration's page graph of type "net" decides whether there is such a wizard. Without it,
// or without an order, the result is null, so callers have to test it. The order is handed on by
// reference and has to outlive the wizard, as done() still reads and changes it.
KpWizardOrderNet* KpWizardOrderNet::tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags)
{
    const KpWizConfig graph(QStringLiteral("net"), QStringLiteral("netWizard"));
    if (graph.isNull() || !order)
        return nullptr;
    return new KpWizardOrderNet(*order, graph, parent, flags);
}

KpWizardOrderNet::KpWizardOrderNet(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                                   Qt::WindowFlags flags)
    : KpWizardOrder(cart, graph, parent, flags)
{
    setWindowTitle(KpTR::TRANSLATE(tr("Assistent for online ordering"), tr("@Assistent für Online-Bestellung")));
}

// Deletes the networking object this wizard owns; null is fine when none was needed. An order
// still open at the lab is not closed here but in done(), which needs the object alive.
KpWizardOrderNet::~KpWizardOrderNet()
{
    delete myNetworking;
}

// Creates the networking object on first use and hands out the same one until setNetworking()
// replaces it. The wizard keeps the ownership; callers only borrow the pointer.
KpNetworking* KpWizardOrderNet::networking() const
{
    if (!myNetworking)
        myNetworking = KpNetworkingFactory().createNetworking();
    return myNetworking;
}

// Takes over the ownership of the object passed. Pointers obtained from networking() before this
// call dangle afterwards, because the former object is deleted.
void KpWizardOrderNet::setNetworking(KpNetworking* networking)
{
    // Setting the object already in use has to stop here: the delete below would otherwise leave
    // the member pointing at freed memory.
    if (networking == myNetworking)
        return;
    delete myNetworking;
    myNetworking = networking;
}

// The wizard's own way to show an error: an expired session ends the wizard and is remembered, so
// that the page checks still on the call stack answer 1 instead of letting the wizard go on.
void KpWizardOrderNet::showAndClearError()
{
    if (endExpiredSession(networking(), &cart(), this)) {
        mySessionEnded = true;
        return;
    }
    showAndClearError(networking(), this, &cart());
}

// Shows the pending error for callers with or without a wizard. A parent that is null or no dialog
// casts to null, so an expired session is then told but there is no dialog to reject.
void KpWizardOrderNet::showAndClearError(KpNetworking* net, QWidget* parent, KpOrder* cart)
{
    // The expiry is tested first because it has its own message and clears the error; the general
    // box is for the errors that leave the order usable.
    if (!net || endExpiredSession(net, cart, qobject_cast<QDialog*>(parent)))
        return;
    // The box is handed over to the caller, so the unique_ptr deletes it.
    std::unique_ptr<KpPLUGIN::KpMessageBox> box(net->getErrorMessageBox(parent));
    if (box)
        box->exec();
    // Cleared even when there was no box to show. An error left in place would come up again at
    // the next page check, though it belongs to an earlier request.
    net->clearError();
}

// Run after each page confirmation and validation. An error number of 0 means that nothing went
// wrong, so such a page passes without a box.
void KpWizardOrderNet::showNetworkingErrorMessages()
{
    KpNetworking* net = networking();
    if (!net || !net->getNetworkErrorObject() || net->getNetworkErrorObject()->errorNumber() == 0)
        return;
    showAndClearError();
}

namespace {

// Whether entering the page opens an order on the server or authorises a payment (the payment
// pages, the offer; a container by its sub-pages).  The changed offer and the sending come
// after an offer, on an order already checked.
bool opensAnOrder(KpWizPageOrder* page)
{
    // Page lookups can give null, for instance for an ID without an order page; that opens
    // nothing.
    if (!page)
        return false;
    if (qobject_cast<KpWizPageOrderPayment*>(page))
        return true;
    // The changed offer is excluded explicitly, since a page derived from the offer passes the
    // first cast as well.
    if (qobject_cast<KpWizPageOrderInvoiceOffer*>(page) && !qobject_cast<KpWizPageOrderInvoiceChanged*>(page))
        return true;
    if (auto* container = qobject_cast<KpWizPageOrderContainer*>(page)) {
        // A container counts as soon as one of its sub-pages does. The recursion also covers a
        // container placed inside another one.
        for (KpWizPageOrder* sub : container->subPages()) {
            if (opensAnOrder(sub))
                return true;
        }
    }
    return false;
}

} // namespace

// Ends an order whose session the server has dropped, and answers true only when it did so. False
// leaves the case to the caller: no networking object, a session still alive, or a stored transfer
// that can be resumed. On true the error is cleared, the cart has no open order any more and the
// wizard, if there is one, was rejected.
bool KpWizardOrderNet::endExpiredSession(KpNetworking* net, KpOrder* cart, QDialog* wizard)
{
    if (!net || !net->sessionExpired())
        return false;
    // A transfer that began keeps its order for the resume, and its page tells the customer.
    if (KpConfig::hasInstance() && !KpConfig::instance()->sessionID().isEmpty())
        return false;
    // Cleared before the last attempt to close the order, so that the expiry is not shown a second
    // time as a plain network error.
    net->clearError();
    // Kept as a copy because the cart's number is emptied below, while the message to the customer
    // still has to name it.
    const QString orderID = cart ? cart->VARNID() : QString();
    bool closed = false;
    if (!orderID.isEmpty()) {
        // The order is reached through its session only: asked once more, as the lab may
        // still take it.
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(1, wizard));
        // Step 0 of 1 keeps the dialog up during the request: a QProgressDialog resets and hides
        // itself once its value reaches the maximum.
        progressStep(progress.get(), tr("Cancelling the order ..."), tr("@Abbrechen des Auftrages ..."), 0);
        // Counts as closed only when the abort succeeded and the session is not reported as
        // expired afterwards. Either failure leads to the text that asks the customer to contact
        // the lab.
        closed = net->abortOrder(QStringLiteral("session expired")) && !net->sessionExpired();
        // The outcome is already in closed; an error of this attempt must not show up later in a
        // box of its own.
        net->clearError();
        qWarning().noquote() << QStringLiteral("KpWizardOrderNet::endExpiredSession --- the session of order %1 "
                                               "expired; the order %2.")
                                    .arg(orderID, closed ? QStringLiteral("was closed")
                                                         : QStringLiteral("could not be closed"));
        // Has to happen before reject() below. That call leads to done() and leaveOrder(), which
        // returns at once on an empty number; with the number still set it would tell the customer
        // a second time.
        cart->setVARNID(QString());
        cart->setOrderSent(false);
    }
    // A PayPal payment begun belongs to the order left.
    if (cart)
        cart->paypalToken.clear();
    // The progress dialog went with its block, so it does not stand in front of this box. Without
    // an order number the box only tells of the ended session and the kept cart.
    tellSessionExpired(orderID, closed);
    // Last step, as it ends the dialog: the cart is in order and the customer informed by now.
    if (wizard)
        wizard->reject();
    return true;
}

// Puts the message together from up to three parts: the ended session, what became of the order if
// it had a number, and the advice to start again. The flag closed matters only with an order
// number.
void KpWizardOrderNet::tellSessionExpired(const QString& orderID, bool closed)
{
    // The text is collected as plain text and escaped once when it goes into the box. The order
    // number is therefore inserted unescaped; escaping it here too would make "&" appear as
    // "&amp;".
    QString text = KpTR::TRANSLATE(
        tr("The lab's server ended the session of this order because it was not used for a while, so the "
           "order cannot go on from here."),
        tr("@Der Server des Labors hat die Sitzung dieser Bestellung beendet, weil sie eine Weile nicht genutzt "
           "wurde, deshalb kann die Bestellung von hier aus nicht weitergehen."));
    if (!orderID.isEmpty() && closed) {
        text += QLatin1Char(' ')
                + KpTR::TRANSLATE(tr("The order %1 was cancelled at the lab, together with the payments reserved "
                                     "for it."),
                                  tr("@Der Auftrag %1 wurde beim Labor abgebrochen, zusammen mit den dafür "
                                     "vorgemerkten Zahlungen."))
                      .arg(orderID);
    } else if (!orderID.isEmpty()) {
        // The number stands twice in this text, and one arg() call fills both places, since it
        // replaces each occurrence of the lowest marker.
        text += QLatin1Char(' ')
                + KpTR::TRANSLATE(tr("The order %1 could not be cancelled from here. If a payment was reserved for "
                                     "it (credit card, bank account or PayPal), please contact the lab and give the "
                                     "order number %1."),
                                  tr("@Der Auftrag %1 konnte von hier aus nicht abgebrochen werden. Falls dafür eine "
                                     "Zahlung vorgemerkt wurde (Kreditkarte, Bankverbindung oder PayPal), wenden Sie "
                                     "sich bitte an das Labor und nennen Sie die Auftragsnummer %1."))
                      .arg(orderID);
    }
    text += QLatin1Char(' ')
            + KpTR::TRANSLATE(tr("Your shopping cart is kept. To order it, start the order again and log in again."),
                              tr("@Ihr Warenkorb bleibt erhalten. Um ihn zu bestellen, starten Sie die Bestellung "
                                 "erneut und melden Sie sich wieder an."));
    KpPLUGIN::KpMessageBox box(QMessageBox::Warning,
                               KpTR::TRANSLATE(tr("Your session at the lab has expired."),
                                               tr("@Ihre Sitzung beim Labor ist abgelaufen.")),
                               KpPLUGIN::KpMessageText::rich(QStringLiteral("<qt>") + text.toHtmlEscaped()
                                                             + QStringLiteral("</qt>")),
                               QMessageBox::Ok, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("sessionExpiredBox"));
    box.exec();
}

// Returns 1 to hold the wizard on its page, otherwise the answer of the base class. The cart check
// comes before the base class runs, as entering the page is what opens the order.
qint8 KpWizardOrderNet::confirmReadyPage(int pageID)
{
    // A cart the lab's price list no longer takes whole is refused before any order is opened
    // or payment authorised for it; the customer stays where he is, with Back and Cancel.
    if (!cartChecked && opensAnOrder(pageOrder(pageID))) {
        // A refused cart leaves cartChecked false, so it is checked again at the next attempt,
        // when the customer may have changed it.
        if (!cartCanBeOrdered(cart()))
            return 1;
        // Saves building the order document again for each further page that opens an order. A
        // newly fetched price list resets the flag in getSessionIDAndUpdatePriceList().
        cartChecked = true;
    }
    // The base class goes first because its work can use the network; only afterwards is there an
    // error to show.
    const qint8 answer = KpWizardOrder::confirmReadyPage(pageID);
    showNetworkingErrorMessages();
    // Read after the error was handled: the call above may have rejected the wizard, and then a
    // positive answer of the base class must not carry it to another page.
    return mySessionEnded ? 1 : answer;
}

// Each regular end of the dialog comes through here, accepted or rejected, so an order still open
// at the lab is closed at this point before the base class ends the dialog.
void KpWizardOrderNet::done(int result)
{
    // Not while the order's close request is out at the lab: the answer decides what the
    // customer is told.
    if (auto* closePage = qobject_cast<KpWizPageOrderSendClose*>(currentPage()); closePage && closePage->closing())
        return;
    // Passes the member instead of calling networking(), which would create an object just to
    // leave. With null, leaveOrder() sends nothing and only resets the cart.
    leaveOrder(myNetworking, cart(),
               result == QDialog::Accepted ? QStringLiteral("order wizard finished")
                                           : QStringLiteral("order cancelled by the customer"));
    KpWizardOrder::done(result);
}

// Answers whether the cart can be sent as it stands, in two stages: the order document has to
// build, then the program's own cart passes the controller's check. A refusal with a text for the
// customer is shown here, so callers need no box for it.
bool KpWizardOrderNet::cartCanBeOrdered(KpOrder& cart)
{
    // An empty cart holds nothing the lab could refuse (a wizard is never started on one).
    if (cart.isEmpty() && !qobject_cast<KpOrderVARNXMLDecoder*>(&cart))
        return true;
    // The order document names each line whose product the price list lacks, as the offer
    // would; then the cart's own check (the products it offers, the books judged).
    KpOrderVARNXMLBuilder builder(&cart);
    // The document is built only to see whether that works; the result is thrown away. errorText()
    // goes to the log, refusalText() to the customer.
    if (builder.buildAll().isNull()) {
        qWarning().noquote() << "KpWizardOrderNet::cartCanBeOrdered --- WARNING: the order document cannot be written: "
                                    + builder.errorText();
        // An empty refusal text means there is nothing to explain to the customer: the cart is
        // still refused, but only the log says why.
        const QString refusal = builder.refusalText();
        if (!refusal.isEmpty())
            KpPLUGIN::KpMessageBox::msgBox(QMessageBox::Warning, KpOrderVARNXMLBuilder::refusalTitle(),
                                           KpPLUGIN::KpMessageText::rich(refusal), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // The controller's check takes no cart, so it is asked only when this cart is the program's
    // current order. Another cart is accepted once its document could be built.
    return &cart != KpOrder::instance() || KpLumoraController::cartCanBeOrdered();
}

// Closes the cart's open order at the lab, if there is one, and takes it off the cart. It can be
// called repeatedly: the first pass empties the number, and the next one returns at the first
// test.
void KpWizardOrderNet::leaveOrder(KpNetworking* net, KpOrder& cart, const QString& why)
{
    if (cart.VARNID().isEmpty())
        return;
    // A transfer that began keeps its order open for the resume at the next start.
    if (!KpConfig::instance()->sessionID().isEmpty())
        return;
    // The session is tested twice because the abort may be the very request that finds it expired.
    // Known as expired beforehand, no abort is sent; in both cases the customer learns that the
    // order was not closed.
    if (net) {
        if (!net->sessionExpired())
            net->abortOrder(why);
        // The lab no longer knows the session: the order could not be closed through it.
        if (net->sessionExpired())
            tellSessionExpired(cart.VARNID(), false);
    }
    // Done whether or not the abort succeeded: the wizard gives the order up either way, and a
    // number left here would make the cart look as if it still had an open order.
    cart.setVARNID(QString());
    cart.setOrderSent(false);
}

namespace {

// "your order 700003" / "your last order" as the boxes name a stored order.
QString yourOrder(const QString& orderID)
{
    // The number is inserted as it comes, so for the HTML boxes callers pass it escaped. The
    // German wording is the accusative; sentences that need the nominative, as in
    // settleNotOpenOrder(), build their own.
    return orderID.isEmpty()
               ? KpTR::TRANSLATE(QCoreApplication::translate("KpWizardOrderNet", "your last order"),
                                 QCoreApplication::translate("KpWizardOrderNet", "@Ihren letzten Auftrag"))
               : KpTR::TRANSLATE(QCoreApplication::translate("KpWizardOrderNet", "your order %1"),
                                 QCoreApplication::translate("KpWizardOrderNet", "@Ihren Auftrag %1"))
                     .arg(orderID);
}

// Shows one OK box. The text is taken as HTML and not escaped here, so whatever is inserted into
// it, such as an order or invoice number, has to be escaped by the caller.
void showStoredOrderBox(QMessageBox::Icon icon, const QString& title, const QString& text, const QString& name,
                        QWidget* parent)
{
    Q_UNUSED(parent);
    KpPLUGIN::KpMessageBox box(icon, title,
                               KpPLUGIN::KpMessageText::rich(QStringLiteral("<qt>") + text + QStringLiteral("</qt>")),
                               QMessageBox::Ok, QMessageBox::Ok);
    // Each case passes its own object name, which tells the boxes apart independently of the
    // language shown.
    box.setObjectName(name);
    box.exec();
}

// The box that the lab could not tell whether it placed the stored order: why (HTML), then what
// the customer can do, naming the order number.
void showOrderNotKnownBox(const QString& why, const QString& orderID, QWidget* parent)
{
    // The raw number is expected here and escaped once, while why arrives as finished HTML. A
    // number passed in escaped would turn "&amp;" into "&amp;amp;".
    const QString orderNumber = orderID.toHtmlEscaped();
    const QString what =
        orderNumber.isEmpty()
            ? KpTR::TRANSLATE(QCoreApplication::translate("KpWizardOrderNet",
                                                          "Please look for the lab's confirmation e-mail or ask the "
                                                          "lab before you order the same pictures again."),
                              QCoreApplication::translate("KpWizardOrderNet",
                                                          "@Bitte sehen Sie nach der Bestätigungsmail des Labors oder "
                                                          "fragen Sie beim Labor nach, bevor Sie dieselben Bilder noch "
                                                          "einmal bestellen."))
            : KpTR::TRANSLATE(QCoreApplication::translate("KpWizardOrderNet",
                                                          "Please look for the lab's confirmation e-mail or ask the "
                                                          "lab, naming the order number %1, before you order the same "
                                                          "pictures again."),
                              QCoreApplication::translate("KpWizardOrderNet",
                                                          "@Bitte sehen Sie nach der Bestätigungsmail des Labors oder "
                                                          "fragen Sie beim Labor unter Angabe der Auftragsnummer %1 "
                                                          "nach, bevor Sie dieselben Bilder noch einmal bestellen."))
                  .arg(orderNumber);
    showStoredOrderBox(QMessageBox::Warning,
                       KpTR::TRANSLATE(QCoreApplication::translate("KpWizardOrderNet",
                                                                   "Whether your order was placed is not known."),
                                       QCoreApplication::translate("KpWizardOrderNet",
                                                                   "@Ob Ihr Auftrag angenommen wurde, ist nicht "
                                                                   "bekannt.")),
                       why + QLatin1Char(' ') + what, QStringLiteral("storedOrderUnknownBox"), parent);
}

} // namespace

// Asks the lab to cancel the stored order and tells the customer how that ended. True means that a
// new order may start: the old one was cancelled, turned out not to be placed, is no longer
// stored, or lost its session. False means it may still be open or already placed.
bool KpWizardOrderNet::giveUpInterruptedOrder(KpOrder& cart, QWidget* parent, KpNetworking* net)
{
    // Holds the networking object only when none was passed and deletes it on return; a passed one
    // stays with the caller.
    std::unique_ptr<KpNetworking> own;
    if (!net) {
        own.reset(KpNetworkingFactory().createNetworking());
        net = own.get();
    }
    // The order's number, for the boxes (the session and its record go once it is cancelled).
    const QString orderID = KpConfig::hasInstance() ? KpConfig::instance()->sessionOrderID() : QString();
    // The value that stands when no networking object could be had, so that this case is told like
    // an unreachable server.
    KpNetworking::GiveUp result = KpNetworking::NotReached;
    {
        // The block ends the progress dialog before one of the boxes below opens.
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(1, parent));
        progressStep(progress.get(), tr("Cancelling the interrupted order ..."),
                     tr("@Abbrechen des unterbrochenen Auftrages ..."), 0);
        if (net)
            result = net->giveUpStoredOrder(&cart, QStringLiteral("interrupted order given up by the customer"));
    }
    if (result == KpNetworking::GivenUp) {
        showStoredOrderBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("The interrupted order was cancelled."), tr("@Der unterbrochene Auftrag wurde abgebrochen.")),
            KpTR::TRANSLATE(tr("The lab has cancelled %1, together with the payments reserved for it: it was not "
                               "placed. Your shopping cart is kept."),
                            tr("@Das Labor hat %1 abgebrochen, zusammen mit den dafür vorgemerkten Zahlungen: Er "
                               "wurde nicht angenommen. Ihr Warenkorb bleibt erhalten."))
                .arg(yourOrder(orderID.toHtmlEscaped())),
            QStringLiteral("interruptedOrderCancelledBox"), parent);
        return true;
    }
    if (result == KpNetworking::NotOpen) {
        // The lab no longer holds the order open: it may have placed it.  It is asked, and the
        // customer told, before anything else; a new order goes on only over one not placed.
        qWarning() << "KpWizardOrderNet::giveUpInterruptedOrder --- the interrupted order is no longer open; the lab "
                      "is asked what became of it.";
        // The false selects the wording for a failed cancelling instead of a failed continuing.
        const Settled settled = settleNotOpenOrder(cart, parent, net, false);
        // NotPlaced and None leave nothing that a new order could double. Told also covers an
        // order that was placed or whose fate is unknown, and Open one that is still there, so
        // both answer false.
        return settled == Settled::NotPlaced || settled == Settled::None;
    }
    // Added only where the stored session stays, that is after a refusal or an unreachable server.
    // After an expired session there is nothing left to ask about.
    const QString askedAgain = KpTR::TRANSLATE(
        tr("The next time you order or start the program you are asked again and can cancel the order or "
           "continue its transfer."),
        tr("@Wenn Sie das nächste Mal bestellen oder das Programm starten, werden Sie erneut gefragt und "
           "können den Auftrag abbrechen oder seine Übertragung fortsetzen."));
    QString title = KpTR::TRANSLATE(tr("The interrupted order was not cancelled."),
                                    tr("@Der unterbrochene Auftrag wurde nicht abgebrochen."));
    QString text;
    QString name = QStringLiteral("interruptedOrderNotCancelledBox");
    // GivenUp and NotOpen have returned already. The cases set text, title and name for the one
    // box after the switch; default takes NotReached.
    switch (result) {
    case KpNetworking::SessionExpired:
        // The session can never reach the order again: it is gone, and the customer learns
        // what became of the order.
        qWarning() << "KpWizardOrderNet::giveUpInterruptedOrder --- the server no longer knows the stored session; "
                      "it is removed.";
        title = KpTR::TRANSLATE(tr("The interrupted order could not be cancelled."),
                                tr("@Der unterbrochene Auftrag konnte nicht abgebrochen werden."));
        text = KpTR::TRANSLATE(
            tr("The lab's server no longer knows the session of the interrupted order, so the order can no "
               "longer be cancelled or continued from here. If a payment was reserved for it, please contact "
               "the lab about it."),
            tr("@Der Server des Labors kennt die Sitzung des unterbrochenen Auftrages nicht mehr, deshalb kann "
               "der Auftrag von hier aus weder abgebrochen noch fortgesetzt werden. Falls dafür eine Zahlung "
               "vorgemerkt wurde, wenden Sie sich bitte an das Labor."));
        name = QStringLiteral("interruptedOrderSessionExpiredBox");
        break;
    case KpNetworking::Refused:
        qWarning() << "KpWizardOrderNet::giveUpInterruptedOrder --- the server refused the abort; the stored session "
                      "stays.";
        text = KpTR::TRANSLATE(tr("The lab's server refused to cancel the interrupted order, so it may still be "
                                  "open there. Please try again later."),
                               tr("@Der Server des Labors hat den Abbruch des unterbrochenen Auftrages abgelehnt, "
                                  "deshalb ist er dort möglicherweise noch offen. Bitte versuchen Sie es später "
                                  "noch einmal."))
               + QLatin1Char(' ') + askedAgain;
        break;
    default:
        qWarning() << "KpWizardOrderNet::giveUpInterruptedOrder --- the server was not reached; the stored session "
                      "stays.";
        text = KpTR::TRANSLATE(tr("The lab's server could not be reached, so the interrupted order is still open "
                                  "there. Please check your internet connection."),
                               tr("@Der Server des Labors war nicht erreichbar, deshalb ist der unterbrochene "
                                  "Auftrag dort noch offen. Bitte prüfen Sie Ihre Internetverbindung."))
               + QLatin1Char(' ') + askedAgain;
        break;
    }
    // Plain text like the rest and escaped together with it below. Without a stored number the
    // sentence is left out.
    if (!orderID.isEmpty())
        text += QLatin1Char(' ')
                + KpTR::TRANSLATE(tr("The order number is %1."), tr("@Die Auftragsnummer ist %1.")).arg(orderID);
    KpPLUGIN::KpMessageBox box(QMessageBox::Warning, title,
                               KpPLUGIN::KpMessageText::rich(QStringLiteral("<qt>") + text.toHtmlEscaped()
                                                             + QStringLiteral("</qt>")),
                               QMessageBox::Ok, QMessageBox::Ok);
    box.setObjectName(name);
    box.exec();
    // The session is gone with an order nobody can reach: a new order may start.
    return result == KpNetworking::SessionExpired;
}


// For an order the lab reports as no longer open: asks what became of it and makes sure that the
// customer hears about it. NotReached is not passed on but becomes Told, so callers get no result
// that still needs a box for the unreached lab. The flag continuing changes the wording only.
KpWizardOrderNet::Settled KpWizardOrderNet::settleNotOpenOrder(KpOrder& cart, QWidget* parent, KpNetworking* net,
                                                                bool continuing)
{
    // Read before the lab is asked, so the text below does not depend on what that request leaves
    // of the stored record.
    const QString orderID = KpConfig::hasInstance() ? KpConfig::instance()->sessionOrderID() : QString();
    const Settled settled = settleStoredOrder(cart, parent, net);
    // In the other cases settleStoredOrder() has shown its box already, or there was nothing to
    // show (None, Open).
    if (settled != Settled::NotReached)
        return settled;
    // Neither cancelled nor continued, and not known whether placed: the stored order stays,
    // to be asked about again, and nothing is offered over it.
    qWarning() << "KpWizardOrderNet::settleNotOpenOrder --- the lab was not reached for the question; the stored "
                  "order stays.";
    // In these sentences the order is the subject, which in German needs "Ihr Auftrag" and not the
    // "Ihren Auftrag" of yourOrder(). The number is escaped here because it goes straight into
    // HTML.
    const QString order = orderID.isEmpty()
                              ? KpTR::TRANSLATE(tr("your last order"), tr("@Ihr letzter Auftrag"))
                              : KpTR::TRANSLATE(tr("your order %1"), tr("@Ihr Auftrag %1")).arg(orderID.toHtmlEscaped());
    const QString first =
        continuing ? KpTR::TRANSLATE(tr("The interrupted order could not be continued: the lab's server answered that %1 "
                                        "is no longer open there, so the lab may have placed it."),
                                     tr("@Der unterbrochene Auftrag konnte nicht fortgesetzt werden: Der Server des "
                                        "Labors hat geantwortet, dass %1 dort nicht mehr offen ist; deshalb hat das "
                                        "Labor ihn möglicherweise angenommen."))
                   : KpTR::TRANSLATE(tr("The interrupted order could not be cancelled: the lab's server answered that %1 "
                                        "is no longer open there, so the lab may have placed it."),
                                     tr("@Der unterbrochene Auftrag konnte nicht abgebrochen werden: Der Server des "
                                        "Labors hat geantwortet, dass %1 dort nicht mehr offen ist; deshalb hat das "
                                        "Labor ihn möglicherweise angenommen."));
    const QString rest = KpTR::TRANSLATE(
        tr("Then the server could not be reached or gave no answer, so it could not be asked whether it did. The "
           "program asks the lab again the next time you order or start the program, and tells you. Your shopping "
           "cart is kept."),
        tr("@Danach war der Server nicht erreichbar oder hat keine Antwort gegeben, deshalb konnte er nicht gefragt "
           "werden, ob er ihn angenommen hat. Das Programm fragt beim Labor erneut nach, wenn Sie das nächste Mal "
           "bestellen oder das Programm starten, und teilt es Ihnen mit. Ihr Warenkorb bleibt erhalten."));
    // Takes the unescaped orderID, as the box escapes it itself; order within the first sentence
    // is escaped already.
    showOrderNotKnownBox(first.arg(order) + QLatin1Char(' ') + rest, orderID, parent);
    return Settled::Told;
}

// Shows the box that fits the lab's answer and returns whether there was one. The states without a
// box, such as None and Open, give false. Nothing is stored or changed here; that is up to the
// caller.
bool KpWizardOrderNet::tellStoredOrder(const KpNetworking::StoredOrder& answer, QWidget* parent)
{
    const QString order = yourOrder(answer.orderID.toHtmlEscaped());
    switch (answer.state) {
    case KpNetworking::StoredOrder::Placed:
        // Both values go into one arg() call, which fills the markers in a single pass. With two
        // calls in a row, a "%2" within the first value would be replaced as well.
        showStoredOrderBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Your order was placed."), tr("@Ihr Auftrag wurde aufgegeben.")),
            KpTR::TRANSLATE(tr("The lab has placed %1 with the invoice number %2. Nothing more needs to be sent "
                               "for it. Your shopping cart is kept; ordering it again would be a new order, "
                               "charged again."),
                            tr("@Das Labor hat %1 mit der Rechnungsnummer %2 angenommen. Dafür muss nichts mehr "
                               "gesendet werden. Ihr Warenkorb bleibt erhalten; ihn noch einmal zu bestellen wäre "
                               "ein neuer Auftrag, der erneut berechnet wird."))
                .arg(order, answer.invoiceNumber.toHtmlEscaped()),
            QStringLiteral("storedOrderPlacedBox"), parent);
        return true;
    case KpNetworking::StoredOrder::NotPlaced:
        showStoredOrderBox(
            QMessageBox::Information,
            KpTR::TRANSLATE(tr("Your order was not placed."), tr("@Ihr Auftrag wurde nicht aufgegeben.")),
            KpTR::TRANSLATE(tr("The lab has not placed %1: it is no longer open there and has no invoice. Your "
                               "shopping cart is kept: you can order it again."),
                            tr("@Das Labor hat %1 nicht angenommen: Er ist dort nicht mehr offen und hat keine "
                               "Rechnung. Ihr Warenkorb bleibt erhalten: Sie können ihn erneut bestellen."))
                .arg(order),
            QStringLiteral("storedOrderNotPlacedBox"), parent);
        return true;
    // Differs from SessionExpired below: the session is gone in both, but here it is certain that
    // the order was not placed, so the customer is told that ordering again is possible.
    case KpNetworking::StoredOrder::SessionDropped:
        showStoredOrderBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("Your order was not placed."), tr("@Ihr Auftrag wurde nicht aufgegeben.")),
            KpTR::TRANSLATE(tr("The lab's server no longer knows the session of %1, so the order can no longer be "
                               "continued or cancelled from here; it was not placed. Your shopping cart is kept: you "
                               "can order it again. If a payment was reserved for the order, please contact the lab "
                               "about it."),
                            tr("@Der Server des Labors kennt die Sitzung für %1 nicht mehr; deshalb kann der Auftrag "
                               "von hier aus weder fortgesetzt noch abgebrochen werden, und er wurde nicht angenommen. "
                               "Ihr Warenkorb bleibt erhalten: Sie können ihn erneut bestellen. Falls für den Auftrag "
                               "eine Zahlung vorgemerkt wurde, wenden Sie sich bitte an das Labor."))
                .arg(order),
            QStringLiteral("storedOrderSessionDroppedBox"), parent);
        return true;
    // In these three states nobody can say whether the order was placed. They share the box that
    // advises to ask the lab before ordering the same pictures again, and differ only in the
    // reason.
    case KpNetworking::StoredOrder::NotReached:
    case KpNetworking::StoredOrder::Unknown:
    case KpNetworking::StoredOrder::SessionExpired: {
        // The text for NotReached says that the closing was sent. It therefore fits only a stored
        // order in that state, which settleStoredOrder() tests with sessionClosing() before it
        // calls.
        const QString why =
            answer.state == KpNetworking::StoredOrder::NotReached
                ? KpTR::TRANSLATE(tr("The lab's server could not be reached or gave no answer, so it could not be "
                                     "asked whether it placed %1. The closing of the order was sent, so the lab may have placed it. "
                                     "The program asks the lab again the next time you order or start the program, "
                                     "and tells you. Your shopping cart is kept."),
                                  tr("@Der Server des Labors war nicht erreichbar oder hat keine Antwort gegeben, "
                                     "deshalb konnte er nicht gefragt werden, ob er %1 angenommen hat. Der Abschluss des Auftrages wurde gesendet, "
                                     "deshalb hat das Labor ihn möglicherweise angenommen. Das Programm fragt beim "
                                     "Labor erneut nach, wenn Sie das nächste Mal bestellen oder das Programm starten, "
                                     "und teilt es Ihnen mit. Ihr Warenkorb bleibt erhalten."))
                      .arg(order)
            : answer.state == KpNetworking::StoredOrder::Unknown
                ? KpTR::TRANSLATE(tr("The lab's server does not tell whether it placed %1; the order is no longer "
                                     "open there."),
                                  tr("@Der Server des Labors gibt nicht an, ob es %1 angenommen hat; der Auftrag ist "
                                     "dort nicht mehr offen."))
                      .arg(order)
                : KpTR::TRANSLATE(tr("The lab's server no longer knows the session of %1, so it cannot tell whether "
                                     "the order was placed, and the order can no longer be continued or cancelled "
                                     "from here."),
                                  tr("@Der Server des Labors kennt die Sitzung für %1 nicht mehr; deshalb kann er nicht "
                                     "angeben, ob der Auftrag angenommen wurde, und der Auftrag kann von hier aus weder "
                                     "fortgesetzt noch abgebrochen werden."))
                      .arg(order);
        showOrderNotKnownBox(why, answer.orderID, parent);
        return true;
    }
    default:
        return false;
    }
}

// Asks whether to send the closing of a completely transferred order again. True means Retry; the
// closing itself is the caller's work.
bool KpWizardOrderNet::askToCloseAgain()
{
    KpPLUGIN::KpMessageBox box(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("Your order is not placed yet."), tr("@Ihr Auftrag ist noch nicht aufgegeben.")),
        KpPLUGIN::KpMessageText::rich(KpTR::TRANSLATE(
            tr("<qt>The lab did not receive the closing of your order: it is complete on the lab's server but not "
               "placed. Retry closes it now. With Cancel it stays there: start the order again later and choose "
               "\"Continue transfer\" to place it.</qt>"),
            tr("@<qt>Das Labor hat den Abschluss Ihres Auftrages nicht erhalten: Er liegt vollständig auf dem Server "
               "des Labors, ist aber nicht aufgegeben. Wiederholen schließt ihn jetzt ab. Mit Abbrechen bleibt er dort: "
               "Starten Sie die Bestellung später erneut und wählen Sie \"Übertragung fortsetzen\", um ihn "
               "aufzugeben.</qt>"))),
        QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
    box.setObjectName(QStringLiteral("notPlacedYetBox"));
    // Only the labels are replaced, so they follow the program's language; the buttons keep their
    // roles and can still be found by their standard codes below.
    box.button(QMessageBox::Retry)->setText(KpTR::TRANSLATE(tr("Retry"), tr("@Wiederholen")));
    box.button(QMessageBox::Cancel)->setText(KpTR::TRANSLATE(tr("Cancel"), tr("@Abbrechen")));
    box.exec();
    // Anything other than a click on Retry counts as no, so the closing is not repeated unasked.
    return box.clickedButton() == box.button(QMessageBox::Retry);
}

// Asks the lab about the order of the stored transfer and translates the answer for the caller:
// None, there is nothing stored; Open, it can be continued or cancelled; NotPlaced, a new order
// may follow; Told, the customer was informed and no new order should be offered over it;
// NotReached, no answer came and no box was shown.
KpWizardOrderNet::Settled KpWizardOrderNet::settleStoredOrder(KpOrder& cart, QWidget* parent, KpNetworking* net,
                                                               bool tellNotReached)
{
    // Without a stored session there is no order to ask about, so no connection is made and no
    // dialog appears.
    if (!KpConfig::hasInstance() || KpConfig::instance()->sessionID().isEmpty())
        return Settled::None;
    std::unique_ptr<KpNetworking> own;
    if (!net) {
        own.reset(KpNetworkingFactory().createNetworking());
        net = own.get();
    }
    KpNetworking::StoredOrder answer;
    // Set before the request, so that a missing networking object is treated as an unreached lab
    // and the stored order stays.
    answer.state = KpNetworking::StoredOrder::NotReached;
    {
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(1, parent));
        progressStep(progress.get(), tr("Asking the lab about your last order ..."),
                     tr("@Nachfrage beim Labor zu Ihrem letzten Auftrag ..."), 0);
        if (net)
            answer = net->askStoredOrder(&cart);
    }
    switch (answer.state) {
    case KpNetworking::StoredOrder::None:
        return Settled::None;
    case KpNetworking::StoredOrder::Open:
        return Settled::Open;
    case KpNetworking::StoredOrder::NotReached:
        qWarning() << "KpWizardOrderNet::settleStoredOrder --- the lab was not reached; the stored order stays.";
        // The close was sent: the lab may have placed the order, so neither its transfer nor
        // a new order is offered over it; the customer is told, and it is asked again later.
        if (tellNotReached && KpConfig::instance()->sessionClosing()) {
            // Only for callers that leave the telling to this method. With tellNotReached false
            // the result is NotReached even after a sent closing, and the caller has to speak to
            // the customer.
            tellStoredOrder(answer, parent);
            return Settled::Told;
        }
        return Settled::NotReached;
    case KpNetworking::StoredOrder::Placed:
        // The cart takes over the result of the placed order: it gets the invoice number, and
        // there is no change left to save. The other answers leave it as it is.
        cart.setInvoiceNumber(answer.invoiceNumber);
        cart.setNeedsSave(false);
        break;
    default:
        break;
    }
    // Reached only with a definite or a final answer: None, Open and NotReached have returned
    // above.
    tellStoredOrder(answer, parent);
    // Just these two states are certain that no order was placed. Placed, Unknown and
    // SessionExpired become Told, and so giveUpInterruptedOrder(), for example, returns false for
    // them and no second order is started.
    return answer.state == KpNetworking::StoredOrder::NotPlaced || answer.state == KpNetworking::StoredOrder::SessionDropped
               ? Settled::NotPlaced
               : Settled::Told;
}

// Cleans up an order that was opened at the lab but whose transfer had not begun when the program
// ended. It reports nothing to the caller, as the outcome does not decide whether ordering goes
// on.
void KpWizardOrderNet::settleOpenedOrder(QWidget* parent, KpNetworking* net)
{
    if (!KpConfig::hasInstance() || KpConfig::instance()->openedOrderSession().isEmpty())
        return;
    // The order of a stored transfer is the resume's, not this one's.
    if (KpConfig::instance()->openedOrderSession() == KpConfig::instance()->sessionID())
        return;
    std::unique_ptr<KpNetworking> own;
    if (!net) {
        own.reset(KpNetworkingFactory().createNetworking());
        net = own.get();
    }
    KpNetworking::StoredOrder answer;
    {
        std::unique_ptr<QProgressDialog> progress(createProgressDialog(1, parent));
        progressStep(progress.get(), tr("Asking the lab about your last order ..."),
                     tr("@Nachfrage beim Labor zu Ihrem letzten Auftrag ..."), 0);
        if (net)
            answer = net->closeOpenedOrder(QStringLiteral("order left open when the program ended"));
    }
    // Only an order that is certainly not placed is worth a box. The other answers end quietly,
    // and the unreached lab is at least noted in the log.
    if (answer.state != KpNetworking::StoredOrder::NotPlaced) {
        if (answer.state == KpNetworking::StoredOrder::NotReached)
            qWarning() << "KpWizardOrderNet::settleOpenedOrder --- the lab was not reached; the opened order stays.";
        return;
    }
    showStoredOrderBox(
        QMessageBox::Information, KpTR::TRANSLATE(tr("Your order was not placed."), tr("@Ihr Auftrag wurde nicht aufgegeben.")),
        KpTR::TRANSLATE(tr("The lab had opened %1 when the program ended, before it was sent. The lab has now "
                           "cancelled it: it was not placed. Your shopping cart is kept: you can order it again."),
                        tr("@Das Labor hatte %1 eröffnet, als das Programm endete, bevor er gesendet war. Das Labor "
                           "hat ihn nun abgebrochen: Er wurde nicht angenommen. Ihr Warenkorb bleibt erhalten: Sie "
                           "können ihn erneut bestellen."))
            .arg(yourOrder(answer.orderID.toHtmlEscaped())),
        QStringLiteral("openedOrderNotPlacedBox"), parent);
}

// The counterpart of confirmReadyPage() for leaving a page, with the same order: the base class,
// then its network errors, then 1 if handling them ended the session. The cart is not checked
// here, since that belongs to entering a page.
qint8 KpWizardOrderNet::validateCurrentPage()
{
    const qint8 answer = KpWizardOrder::validateCurrentPage();
    showNetworkingErrorMessages();
    return mySessionEnded ? 1 : answer;
}

// The caller owns the dialog, and those here hold it in a unique_ptr, so it disappears with its
// block on each way out. A factory, where one is set, has to return a dialog, because the title is
// set without a test.
QProgressDialog* KpWizardOrderNet::createProgressDialog(int maximum, QWidget* parent)
{
    const QString label = KpTR::TRANSLATE(tr("Please wait ..."), tr("@Bitte warten ..."));
    // The null cancel text gives a dialog without a cancel button: the requests running behind it
    // are not made to be broken off halfway.
    QProgressDialog* dialog = myFactory ? myFactory->createProgressDialog(label, maximum, parent, false)
                                        : new QProgressDialog(label, QString(), 0, maximum, parent);
    dialog->setWindowTitle(KpTR::TRANSLATE(tr("Communicating with server"), tr("@Kommunikation mit dem Server")));
    return dialog;
}

// Shows the next step before a request starts. A null dialog is accepted, so the session can also
// be started without any display.
void KpWizardOrderNet::progressStep(QProgressDialog* progress, const QString& english, const QString& german,
                                    int value)
{
    if (!progress)
        return;
    progress->setLabelText(KpTR::TRANSLATE(english, german));
    progress->setValue(value);
    // Lets the dialog paint before the following request keeps the program busy. Other waiting
    // events run here too, so cart and wizard have to be in a consistent state at each step.
    QCoreApplication::processEvents();
}

// False makes startSession() stop before a session is requested, so no order work is done with a
// program that did not pass the version check.
bool KpWizardOrderNet::programValidates(KpNetworking* net, QWidget* parent)
{
    return KpVersionInfo::instance(net)->showUpdateDialogIfRecommended(parent, false);
}

// Starts the session with the wizard's own networking object, cart and flag. The price list is
// fetched until it once succeeded; later calls find the flag set and renew only the session.
bool KpWizardOrderNet::getSessionIDAndUpdatePriceList(QProgressDialog* progress)
{
    // The old value is needed to see whether this very call took over new data: startSession()
    // only ever sets the flag, so a difference means it went from false to true.
    const bool updatedBefore = priceListUpdated;
    const bool started = startSession(networking(), cart(), progress, &priceListUpdated, this);
    // A price list taken over now is the one the cart is checked against.
    if (priceListUpdated != updatedBefore)
        cartChecked = false;
    return started;
}

// Gets the cart ready for ordering in fixed steps: program version, session, missing server
// pictures, then the price list and other master data. False means that the order cannot go on.
// Errors of the networking object have been shown and cleared by then; a failed version check only
// goes to the log here. Progress runs from 1 to 6.
bool KpWizardOrderNet::startSession(KpNetworking* net, KpOrder& cart, QProgressDialog* progress,
                                    bool* priceListUpdated, QWidget* parent)
{
    // Binds the three arguments once, so that each failing step shows its error the same way. It
    // captures no wizard, as this method works without one.
    auto showAndClearError = [net, parent, &cart]() { KpWizardOrderNet::showAndClearError(net, parent, &cart); };
    if (!net)
        return false;
    progressStep(progress, tr("Checking program version..."), tr("@Prüfen der Programmversion ..."), 1);
    if (!programValidates(net, parent)) {
        qWarning() << "KpWizardOrderNet::getSessionIDAndUpdatePriceList <-- false Abort: Program did not validate.";
        return false;
    }
    progressStep(progress, tr("Establishing connection ... "), tr("@Aufbauen einer Verbindung ..."), 2);
    // Everything after this uses the session, which is why it comes before the pictures and the
    // lists.
    if (!net->requestSessionID(&cart)) {
        showAndClearError();
        qWarning() << "KpWizardOrderNet::getSessionIDAndUpdatePriceList <-- false Abort: requestSessionID failed.";
        return false;
    }
    progressStep(progress, tr("Update prices & products ..."), tr("@Aktualisieren Preise & Produkte ..."), 3);
    // The values are the names on the server, the keys the names shown to the customer. Several
    // keys can share one value.
    const QMultiHash<QString, QString> serverFiles = cart.serverBasedImages();
    if (!serverFiles.isEmpty()) {
        QStringList names = serverFiles.values();
        // names goes in with all server pictures and comes back with those the server lacks, so an
        // empty list afterwards means that nothing is missing. False is a failed request, not a
        // missing picture.
        if (!net->missingImages(names)) {
            showAndClearError();
            return false;
        }
        if (!names.isEmpty()) {
            // Leads from the server's names back to those the customer knows. If a.png and b.png
            // both use a missing x.tif, both are listed; should x.tif occur twice in names,
            // contains() keeps them from being listed twice.
            QStringList shown;
            for (const QString& name : qAsConst(names)) {
                for (auto it = serverFiles.cbegin(); it != serverFiles.cend(); ++it) {
                    if (it.value() == name && !shown.contains(it.key()))
                        shown << it.key();
                }
            }
            KpPLUGIN::KpMessageBox box(
                QMessageBox::Question,
                KpTR::TRANSLATE(tr("Missing high resolution pictures(s)."), tr("@Fehlende hochauflösende Grafik(en).")),
                KpTR::TRANSLATE(
                    tr("<qt>One of your items uses low resolution pictures that came with the program. Usually, "
                       "these pictures are replaced on the server by a high resolution version, but this "
                       "high-resolution pictures are missing from the server. If you are ordering nevertheless, "
                       "the pictures may not get printed.</qt>"),
                    tr("@Sie haben in einem Produkt mitgelieferte Grafiken verwendet, die erst im "
                       "Produktionsprozess hochauflösend hinzugemischt werden. Mindestens eine dieser Grafiken "
                       "liegt auf dem Server nicht vor oder wurde aufgrund rechtlicher Probleme entfernt. Wenn Sie "
                       "trotzdem bestellen, wird die Grafik möglicherweise nicht gedruckt.</qt>")),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
            box.setDetailedText(shown.join(QLatin1Char('\n')));
            box.exec();
            // Cancel is the default, and only a click on OK goes on. No further box follows,
            // because stopping was the customer's own choice.
            if (box.clickedButton() != box.button(QMessageBox::Ok))
                return false;
        }
    }
    // The lists are fetched once for each flag, but session and pictures are checked on each call:
    // the session may be a new one and the cart may have changed since.
    if (*priceListUpdated)
        return true;
    progressStep(progress, tr("Update prices & products ..."), tr("@Aktualisieren Preise & Produkte ..."), 4);
    // Kept apart from the other lists because the new products alone already change the prices in
    // the cart, see realizeTheNewPriceList() below.
    const bool products = KpProductList::instance()->updateViaNet(net);
    // The chain stops at the first list that fails, so the error shown later is the one of that
    // list and not of a later request.
    bool lists = products && KpGroupSetList::instance()->updateViaNet(net)
                 && KpCountryList::instance()->updateViaNet(net) && KpStoreList::instance()->updateViaNet(net)
                 && KpDeliveryMethods::instance()->updateViaNet(net) && KpCreditCards::instance()->updateViaNet(net);
    progressStep(progress, tr("Update program data ..."), tr("@Aktualisieren Programmdateien ..."), 5);
    if (lists) {
        // The list of resources belongs to the caller here, and the unique_ptr deletes it. The
        // files are fetched only after all lists arrived.
        std::unique_ptr<QStringList> resources(KpApplicationConfig::instance()->resources());
        lists = net->updateResources(resources.get());
    }
    if (progress) {
        // Set on success and failure alike, so the display is finished before an error box may
        // open. The label stays as it was, hence no progressStep().
        progress->setValue(6);
        QCoreApplication::processEvents();
    }
    // Depends on the products and not on all lists: if, say, the country list failed, the new
    // prices are in use all the same and the cart has to follow them.
    if (products)
        cart.realizeTheNewPriceList();
    // The flag is set only once everything arrived. After a failed list it stays false, and the
    // next attempt fetches the whole set again.
    if (lists) {
        *priceListUpdated = true;
        return true;
    }
    // Master data that were fetched but could not be saved (a full disc) stop nothing: the
    // data in use stay, the customer is told once, and this wizard does not fetch them again.
    KpNetworkError* error = net->getNetworkErrorObject();
    // A set error number with the type NoError marks data that came in but could not be saved. It
    // has to be evaluated before showAndClearError() below, which clears the error.
    const bool notSaved = error && error->errorNumber() != 0 && error->errorType() == KpNetworkError::NoError;
    showAndClearError();
    if (notSaved) {
        qWarning() << "KpWizardOrderNet::getSessionIDAndUpdatePriceList --- the master data could not be saved;"
                      " the order goes on with the data in use.";
        *priceListUpdated = true;
        return true;
    }
    // A real network failure: the customer has seen the error, and the flag stays unset for
    // another try.
    return false;
}

// Called when the order files could not be made. It closes the order at the lab first and only
// then decides between leaving the wizard, a restart with a new online order, and quitting.
void KpWizardOrderNet::reactOnFailureCreateOrderFiles(const QString& message)
{
    // restart() gets a copy, as message is const. The text as it stands after that call is the one
    // used for the abort and the question below.
    QString text = message;
    const bool again = restart(text);
    if (KpNetworking* net = networking()) {
        // Done before any of the ways out: after a restart or quit this wizard would have no
        // further chance to close the order.
        net->abortOrder(text);
        // Closed: nothing is left to close when the wizard ends.
        cart().setVARNID(QString());
        cart().setOrderSent(false);
    }
    if (!again) {
        // reject() leads to done(), whose leaveOrder() finds an empty number and sends no second
        // abort.
        reject();
        return;
    }
    // Yes starts the program anew with the arguments for an online order; no ends it. There is no
    // way back into this wizard from here.
    const bool reorder = askForRestartAndReorderAfterFailure(text);
    if (reorder)
        KpRestarter::restartApplication({QStringLiteral("-C"), QStringLiteral("orderinternet")});
    else
        KpRestarter::quitApplication();
}
