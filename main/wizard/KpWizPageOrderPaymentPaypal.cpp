/*
 * Runs the PayPal step of an order: a button asks the order server for an authorisation, has the
 * answered address opened in the web browser and then puts the transaction ID into the cart.
 * Completion rests on two things together, a flag of this page object and the ID in the cart, so
 * code elsewhere can withdraw it by emptying the ID. Once a start goes ahead the old ID is emptied
 * before the server is asked, and the new one is stored after the browser has opened. A failure in
 * between therefore leaves the page incomplete.
 */
#include "KpWizPageOrderPaymentPaypal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpMessageBox.h"
#include "KpNetworking.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpTR.h"
#include "KpUrlOpener.h"
#include "KpWizardOrderNet.h"

KpWizPageOrderPaymentPaypal::KpWizPageOrderPaymentPaypal(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrderPayment(element, parent)
{
}

KpWizPageOrderPaymentPaypal::KpWizPageOrderPaymentPaypal() = default;

KpWizPageOrderPaymentPaypal::~KpWizPageOrderPaymentPaypal() = default;

KpWizPageOrder* KpWizPageOrderPaymentPaypal::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderPaymentPaypal(element, parent);
}

bool KpWizPageOrderPaymentPaypal::isComplete() const
{
    const KpOrder* cart = order();
    // The flag belongs to this page object, the ID to the cart. A newly cloned page begins with
    // false even if the cart already holds an ID, and an ID emptied elsewhere makes the page
    // incomplete although the flag is still true.
    return myPaypalStarted && cart && !cart->paypalToken.isEmpty();
}

void KpWizPageOrderPaymentPaypal::clear()
{
    KpWizPageOrderPayment::clear();
    KpOrder* cart = order();
    // Before the order is sent an authorisation survives this call. With no ID in the cart
    // isComplete() is false already, so there is nothing to reset or to signal.
    if (cart && cart->orderSent() && !cart->paypalToken.isEmpty()) {
        cart->paypalToken.clear();
        myPaypalStarted = false;
        emit completeChanged();
    }
}

QWidget* KpWizPageOrderPaymentPaypal::createContentWidget()
{
    // The frame has no parent yet, so the caller has to take it over; the labels and the button
    // are its children and are deleted with it.
    auto* frame = new QFrame;
    auto* box = new QVBoxLayout(frame);
    box->addStretch(10);
    auto* intro = new QLabel(
        KpTR::TRANSLATE(
            tr("<qt>Your order with PayPal will be processed via your web browser. If you click the button you will "
               "open the PayPal website. Please follow the instructions until you are asked to close the web browser. "
               "Then please continue the order in this program.<p><b>You do not pay right now, we only check you "
               "PayPal account</b><p></qt>"),
            tr("@<qt>Die Bezahlung mit PayPal erfolgt &uuml;ber einen Webbrowser. Wenn Sie auf den Button klicken, "
               "&ouml;ffnet sich ein Browserfenster, in welchem Sie direkt auf der Seite von PayPal landen. Bitte "
               "folgen Sie den dortigen Anweisungen, bis Sie aufgefordert werden, den Webbrowser zu schliessen und mit "
               "der Bestellung hier fortzufahren.<p><b>Es erfolgt jetzt noch keinerlei Zahlung, es findet lediglich "
               "eine Pr&uuml;fung Ihres PayPal-Kontos statt.</b><p></qt>")),
        frame);
    intro->setWordWrap(true);
    box->addWidget(intro);
    const QString text = KpTR::TRANSLATE(tr("Start browser with PayPal"), tr("@Webbrowser mit PayPal starten"));
    QPushButton* start = myFactory ? myFactory->createButton(text, frame, "paypal") : new QPushButton(text, frame);
    start->setObjectName(QStringLiteral("paypal"));
    // Inside a dialog a push button is auto-default unless told otherwise, and Return could then
    // open the browser by accident.
    start->setAutoDefault(false);
    connect(start, &QPushButton::clicked, this, &KpWizPageOrderPaymentPaypal::startPaypal);
    auto* row = new QHBoxLayout;
    row->addStretch(10);
    row->addWidget(start);
    row->addStretch(10);
    box->addLayout(row);
    box->addSpacing(10);
    box->addWidget(new QLabel(KpTR::TRANSLATE(tr("<qt>Please click \"continue\" afterwards.</qt>"),
                                              tr("@<qt>Klicken Sie erst danach auf 'Weiter'.</qt>")),
                              frame));
    box->addStretch(10);
    return frame;
}

void KpWizPageOrderPaymentPaypal::startPaypal()
{
    KpWizardOrderNet* net = wizardOrderNet();
    KpOrder* cart = order();
    if (!net || !cart)
        return;
    // Cancel is the preset answer, and any answer but Ok leaves the ID, and with it the completed
    // state, as it was.
    if (!cart->paypalToken.isEmpty()) {
        const int answer = KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            KpTR::TRANSLATE(tr("You already started a payment with PayPal."),
                            tr("@Sie haben bereits eine Bezahlung mit PayPal begonnen.")),
            KpTR::TRANSLATE(tr("Do you want to start your webbrowser again?"),
                            tr("@Wollen Sie den Webbrowser erneut starten?")),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return;
    }
    // Emptied before the request, so that a failure below does not leave the page complete with
    // the earlier authorisation. The flag may stay true, because isComplete() needs the ID as
    // well.
    cart->paypalToken.clear();
    emit completeChanged();
    std::unique_ptr<QProgressDialog> progress(createProgressDialog(2));
    progress->setLabelText(KpTR::TRANSLATE(tr("Communicating with PayPal ..."), tr("@Kommunikation mit Paypal ...")));
    // Step 1 of 2 and the event processing give the dialog a chance to appear before the request,
    // whose answer is awaited right here.
    progress->setValue(1);
    QCoreApplication::processEvents();
    QString address;
    QString transaction;
    bool authorised = net->networking()->authorizePayment(cart, address, transaction);
    // Closes the dialog before a message box or the browser comes up; progress is null from here
    // on.
    progress.reset();
    // Only a secure web address from the answer is opened; anything else counts as a failed
    // authorisation.
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing makes a malformed address an invalid URL instead of repairing it. Clearing
    // the flag sends a rejected address down the same path as a refused authorisation.
    if (authorised && !KpUrlOpener::isSafeWebAddress(url)) {
        qWarning().noquote() << QStringLiteral("KpWizPageOrderPaymentPaypal::startPaypal --- WARNING: the payment "
                                               "address '%1' is not a secure web address.")
                                    .arg(address);
        authorised = false;
    }
    // The expired session is looked for before clearError() runs, while the networking object
    // still holds what the request left in it.
    if (!authorised) {
        // A session the lab ended is no fault of PayPal: its own box tells it.
        if (KpWizardOrderNet::endExpiredSession(net->networking(), cart, net))
            return;
        // This page's own box explains the failure.
        net->networking()->clearError();
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning, KpTR::TRANSLATE(tr("Payment not possible."), tr("@<qt>Zahlweise nicht m&ouml;glich</qt>")),
            KpTR::TRANSLATE(tr("<qt>It´s not possible to pay with Paypal at the moment.<br>Please select a different "
                               "payment method.</qt>"),
                            tr("@<qt>Derzeit ist eine Zahlweise via PayPal aus technischen Gr&uuml;ndennicht "
                               "m&ouml;glich.<br>Bitte verwenden Sie eine andere Zahlweise.</qt>")),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Storing the ID this late means that after a failed browser start the cart has none, so the
    // next click asks for a new authorisation without the question about an earlier payment.
    if (KpUrlOpener::open(url)) {
        cart->paypalToken = transaction;
        myPaypalStarted = true;
        emit completeChanged();
        return;
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("It was not possible to start a web browser."),
                        tr("@<qt>Es war nicht m&ouml;glich einen Webbrowser zu starten.</qt>")),
        KpTR::TRANSLATE(tr("Please select a different payment method."), tr("@Bitte verwednden Sie eine andere Zahlweise.")),
        QMessageBox::Ok, QMessageBox::Ok);
}
