// Order operations of the order-server client: the server order of the cart, the price check
// with the order XML, vouchers, payment, costs, invoices, closing, the order history and the
// re-order.
#include "KpNetworkingVARN.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QMap>
#include <QtGui/QStandardItemModel>

#include <limits>

#include "KpApplicationConfig.h"
#include "KpClock.h"
#include "KpConfig.h"
#include "KpDateItem.h"
#include "KpNetworkErrorVARN.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpSoapCompat.h"
#include "KpTR.h"
#include "varnH.h"

using namespace varn;

using KpSoapText::utf8;
using KpSoapText::latin1;

namespace {

// Status names of the order history and their texts, chosen once per process.
QMap<QString, QString>& stateTexts()
{
    static QMap<QString, QString> texts;
    return texts;
}

void fillStateTexts()
{
    QMap<QString, QString>& texts = stateTexts();
    if (!texts.isEmpty())
        return;
    const QString checked = KpTR::TRANSLATE(QStringLiteral("Order is being checked"), QStringLiteral("@Auftrag in Prüfung"));
    texts.insert(QStringLiteral("new"), checked);
    texts.insert(QStringLiteral("inprogress"), checked);
    texts.insert(QStringLiteral("transfered"), KpTR::TRANSLATE(QStringLiteral("Order in lab"), QStringLiteral("@Auftrag im Labor")));
    texts.insert(QStringLiteral("ack"),
                 KpTR::TRANSLATE(QStringLiteral("Order is produced"), QStringLiteral("@Auftrag wird produziert")));
    texts.insert(QStringLiteral("finished"),
                 KpTR::TRANSLATE(QStringLiteral("Order sent"), QStringLiteral("@Auftrag wurde versendet")));
    texts.insert(QStringLiteral("error"), KpTR::TRANSLATE(QStringLiteral("Error"), QStringLiteral("@Fehler")));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// the order XML on the wire

int KpNetworkingVARN::callWithOrderXML(const std::function<int()>& call)
{
    // The lab's server reads the order XML as 7-bit text in which every byte of a multi-byte
    // UTF-8 character is one numeric character reference ("ü" travels as the references of
    // 195 and 188).  The server was written against this, so it stays: the string mode is
    // switched off for this one call and on again whatever the outcome.
    soap_clr_omode(soap, SOAP_C_UTFSTRING);
    const int rc = call();
    soap_set_omode(soap, SOAP_C_UTFSTRING);
    return rc;
}

char* KpNetworkingVARN::orderXMLText(const QString& xml)
{
    return KpSoapCompat::text(soap, xml.toUtf8().constData());
}

bool KpNetworkingVARN::buildOrderXML(KpOrder* order, QString* xml)
{
    KpOrderVARNXMLBuilder builder(order);
    *xml = builder.buildAll();
    if (xml->isNull()) {
        qWarning().noquote() << "KpNetworkingVARN --- WARNING: the order XML cannot be built: " + builder.errorText();
        myError->raiseOrderRefused(builder.refusalText());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// the server order

bool KpNetworkingVARN::requestOrderIDIfNeeded(KpOrder* order)
{
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    if (!order)
        return false;
    if (!order->VARNID().isEmpty())
        return true;
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__openOrderResponse r;
    if (soap_call_varn__openOrder(soap, varnServiceUrlHttp.constData(), "",
                                  KpSoapCompat::text(soap, sessionID.toLatin1().constData()), r) != SOAP_OK)
        return handleFault(soap->error);
    if (!checkReturnCode(r.returnCode))
        return false;
    const QString id = latin1(r.orderID);
    if (id.isEmpty()) {
        qWarning() << "KpNetworkingVARN::requestOrderIDIfNeeded --- WARNING: answer without order ID.";
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        return false;
    }
    myOrderID = id;
    order->setVARNID(id);
    // Written at once: an order left open by a program that ends before its transfer begins
    // is found through it at the next start and closed.
    if (KpConfig::hasInstance())
        KpConfig::instance()->setOpenedOrder(sessionID, id,
                                             { QString::fromLatin1(varnServiceUrlHttp),
                                               QString::fromLatin1(varnServiceUrlHttps),
                                               QString::fromLatin1(varnServiceUrlUpload) });
    emit gotOrderId(id);
    return !myError->errorOccured();
}

bool KpNetworkingVARN::getCurrentOpenOrder(KpOrder* order)
{
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    emit uploadText(KpTR::TRANSLATE(QStringLiteral("<qt>Checking ordering number ...</qt>"),
                                    QStringLiteral("@<qt>Prüfen der Auftragsnummer ...</qt>")));
    relocate();
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__getCurrentOpenOrderResponse r;
    if (soap_call_varn__getCurrentOpenOrder(soap, varnServiceUrlHttp.constData(), "",
                                            KpSoapCompat::text(soap, sessionID.toLatin1().constData()), r) != SOAP_OK)
        return handleFault(soap->error);
    if (!checkReturnCode(r.returnCode))
        return false;
    const QString id = latin1(r.orderID);
    if (id.isEmpty()) {
        myError->raise(KpNetworkErrorVARN::IncompleteAnswer);
        return false;
    }
    if (order)
        order->setVARNID(id);
    return !myError->errorOccured();
}

bool KpNetworkingVARN::verifyPrice(KpOrder* order)
{
    if (!order || !authorizeSessionIfNeeded())
        return false;
    KpSoapCompat::prepareOrderServerContext(soap);
    // The cart went to the server before: a fresh server order takes the changed cart.
    if (order->orderSent() && !leaveSentOrder(order))
        return false;
    if (!requestOrderIDIfNeeded(order))
        return false;
    QString xml;
    if (!buildOrderXML(order, &xml))
        return false;
    order->setOrderSent(false);
    relocate();
    if (!beginCall(varnServiceUrlHttps))
        return false;
    char* session = KpSoapCompat::text(soap, sessionID.toLatin1().constData());
    char* text = orderXMLText(xml);
    varn__setVARNOrderXMLResponse r;
    const int rc = callWithOrderXML(
        [&] { return soap_call_varn__setVARNOrderXML(soap, varnServiceUrlHttps.constData(), "", session, text, r); });
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    order->setOrderSent(true);
    return true;
}

bool KpNetworkingVARN::verifyVoucher(KpOrder* order)
{
    if (!order || !authorizeSessionIfNeeded())
        return false;
    KpSoapCompat::prepareOrderServerContext(soap);
    for (const QString& code : order->vouchers()) {
        relocate();
        if (!beginCall(varnServiceUrlHttps))
            return false;
        varn__verifyVoucherResponse r;
        const int rc = soap_call_varn__verifyVoucher(soap, varnServiceUrlHttps.constData(), "",
                                                     KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                                     KpSoapCompat::text(soap, code), r);
        if (rc != SOAP_OK)
            return handleFault(rc);
        if (!checkReturnCode(r.returnCode))
            return false;
    }
    return !myError->errorOccured();
}

bool KpNetworkingVARN::authorizePayment(KpOrder* order, QString& paymentAddress, QString& transactionID)
{
    if (!order)
        return false;
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    if (order->orderSent() && !leaveSentOrder(order))
        return false;
    if (!requestOrderIDIfNeeded(order))
        return false;
    KpOrderVARNXMLBuilder builder(order);
    const QString paymentXML = builder.buildPayment();
    paymentAddress.clear();
    transactionID.clear();
    if (paymentXML.isNull()) {
        qWarning().noquote() << "KpNetworkingVARN::authorizePayment --- WARNING: the payment XML cannot be built: "
                                    + builder.errorText();
        myError->raise(901);
        return false;
    }
    const QByteArray currencyName = KpApplicationConfig::instance()->currency().toLatin1();
    // The payment covers what the order costs, delivery included, not the goods alone.
    const int total = int(qBound(qint64(std::numeric_limits<int>::min()), builder.orderTotal(),
                                 qint64(std::numeric_limits<int>::max())));
    // A payment is authorised once per order: the same data for the same amount (Back and
    // Continue over the payment page) keep the authorisation the server gave.  A PayPal payment
    // goes on in the customer's browser, and each start of it is one the customer asked for
    // (the first, a new start after the question, PayPal chosen again): it gets a checkout of
    // its own at PayPal, never the kept one, which may have failed or expired there.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(paymentXML.toUtf8());
    digest.addData(QByteArray::number(total) + ' ' + currencyName);
    const QByteArray paid = digest.result();
    // Every payment kept is of one order: another order starts with none.
    if (myAuthorisedOrderID != order->VARNID()) {
        myAuthorisedOrderID = order->VARNID();
        myAuthorisedPayments.clear();
    }
    const bool paypal = order->payment() == KpOrder::PAYPAL;
    if (!paypal) {
        for (const AuthorisedPayment& kept : std::as_const(myAuthorisedPayments)) {
            if (kept.digest == paid) {
                paymentAddress = kept.address;
                transactionID = kept.transactionID;
                return true;
            }
        }
    }
    relocate();
    if (!beginCall(varnServiceUrlHttps))
        return false;
    char* session = KpSoapCompat::text(soap, sessionID.toLatin1().constData());
    char* text = orderXMLText(paymentXML);
    char* currency = KpSoapCompat::text(soap, currencyName.constData());
    varn__verifyPaymentResponse r;
    const int rc = callWithOrderXML([&] {
        return soap_call_varn__verifyPayment(soap, varnServiceUrlHttps.constData(), "", session, text, total, currency, r);
    });
    KpSoapCompat::wipe(text); // the payment document carries the card data
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    paymentAddress = latin1(r.URL);
    transactionID = latin1(r.transactionID);
    if (myError->errorOccured())
        return false;
    if (!paypal)
        myAuthorisedPayments.append({ paid, paymentAddress, transactionID });
    return true;
}

bool KpNetworkingVARN::leaveSentOrder(KpOrder* order)
{
    if (!order->VARNID().isEmpty()) {
        abortOrder(QStringLiteral("replaced by a new order of the changed cart"));
        // The lab no longer knows the session: the order stays open there, and the cart keeps
        // its number for the customer to name it.
        if (sessionExpired()) {
            myError->raise(KpNetworkErrorVARN::SessionUnknown);
            return false;
        }
    }
    order->setVARNID(QString());
    order->setOrderSent(false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// costs

// The start of a cost call: the cart's order XML and the session as request texts.
bool KpNetworkingVARN::beginCostCall(KpOrder* order, char** session, char** text)
{
    if (!order || !soap)
        return false;
    QString xml;
    if (!buildOrderXML(order, &xml))
        return false;
    KpSoapCompat::prepareOrderServerContext(soap);
    relocate();
    if (!beginCall(varnServiceUrlHttps))
        return false;
    *session = KpSoapCompat::text(soap, sessionID.toLatin1().constData());
    *text = orderXMLText(xml);
    return true;
}

bool KpNetworkingVARN::getShipmentCost(KpOrder* order, int* price, double* vatPercent, QString* info)
{
    char* session = nullptr;
    char* text = nullptr;
    if (!beginCostCall(order, &session, &text))
        return false;
    varn__getShipmentCostResponse r;
    const int rc = callWithOrderXML([&] {
        return soap_call_varn__getShipmentCost(soap, varnServiceUrlHttps.constData(), "", session, text,
                                               KpSoapCompat::text(soap, "qml"), r);
    });
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    if (price)
        *price = r.priceShipment;
    if (vatPercent)
        *vatPercent = double(r.vatpercentShipment);
    if (info)
        *info = r.shipmentInfo ? utf8(r.shipmentInfo) : QStringLiteral("");
    return !myError->errorOccured();
}

bool KpNetworkingVARN::getRebateCost(KpOrder* order, int* price, double* vatPercent, QString* info,
                                     int* validRebateNumber)
{
    char* session = nullptr;
    char* text = nullptr;
    if (!beginCostCall(order, &session, &text))
        return false;
    varn__getRebateCostResponse r;
    const int rc = callWithOrderXML([&] {
        return soap_call_varn__getRebateCost(soap, varnServiceUrlHttps.constData(), "", session, text,
                                             KpSoapCompat::text(soap, "qml"), r);
    });
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    if (price)
        *price = r.priceRebate;
    if (vatPercent)
        *vatPercent = double(r.vatpercentRebate);
    if (info)
        *info = r.rebateInfo ? utf8(r.rebateInfo) : QStringLiteral("");
    if (validRebateNumber)
        *validRebateNumber = r.validRebateNumber;
    return !myError->errorOccured();
}

// ---------------------------------------------------------------------------------------------
// invoices

bool KpNetworkingVARN::getOrderInvoice(KpOrder* order)
{
    if (!order || !authorizeSessionIfNeeded())
        return false;
    KpSoapCompat::prepareOrderServerContext(soap);
    relocate();
    if (!beginCall(varnServiceUrlHttps))
        return false;
    varn__getOrderInvoiceResponse r;
    // The empty order ID asks for the session's current order.
    const int rc = soap_call_varn__getOrderInvoice(soap, varnServiceUrlHttps.constData(), "",
                                                   KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                                   KpSoapCompat::text(soap, ""), KpSoapCompat::text(soap, "qml"), r);
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    order->setVerifiedPrice(r.priceWithoutShipping);
    order->setServerOrderData(utf8(r.invoice));
    return !myError->errorOccured();
}

bool KpNetworkingVARN::getOrderInvoice(const QString& orderID, QString& invoice)
{
    if (!requestSessionID(nullptr)) {
        qWarning() << "openSession failed";
        hasBeenRelocated = false;
        return false;
    }
    if (!authorizeSessionIfNeeded()) {
        qWarning() << "authorizeSessionIfNeeded failed";
        hasBeenRelocated = false;
        return false;
    }
    myOrderID = orderID;
    if (beginCall(varnServiceUrlHttps)) {
        varn__getOrderInvoiceResponse r;
        const int rc = soap_call_varn__getOrderInvoice(soap, varnServiceUrlHttps.constData(), "",
                                                       KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                                       KpSoapCompat::text(soap, orderID.toLatin1().constData()),
                                                       KpSoapCompat::text(soap, "qml"), r);
        if (rc != SOAP_OK)
            handleFault(rc);
        else if (checkReturnCode(r.returnCode))
            invoice = utf8(r.invoice);
    }
    // The session was opened for this question only.
    const bool failed = myError->errorOccured();
    closeSession();
    hasBeenRelocated = false;
    return !failed && !myError->errorOccured();
}

// ---------------------------------------------------------------------------------------------
// closing

void KpNetworkingVARN::forgetServerOrder(KpOrder* order)
{
    myOrderID.clear();
    if (order) {
        order->setVARNID(QString());
        order->setOrderSent(false);
    }
}

void KpNetworkingVARN::removeOrderSessionIDs(KpOrder* order)
{
    if (KpConfig::hasInstance()) {
        KpConfig::instance()->clearSessionID(true);
        KpConfig::instance()->clearOpenedOrder();
    }
    forgetServerOrder(order);
}

KpNetworking::NetworkSuccess KpNetworkingVARN::verifyOrder(KpOrder* order, int tries)
{
    if (!soap) {
        myError->raise(KpNetworkErrorVARN::NoConnection);
        return NoAnswer;
    }
    KpSoapCompat::prepareOrderServerContext(soap);
    emit uploadText(KpTR::TRANSLATE(QStringLiteral("<qt>Checking if file is complete...</qt>"),
                                    QStringLiteral("@<qt>Pr&uuml;fen auf Vollst&auml;ndigkeit ...</qt>")));
    myTimeouts.receive = 240;
    soap->recv_timeout = myTimeouts.receive;
    relocate();
    // The server order leaves the cart now; the saved session of an interrupted upload is
    // removed only once the server has closed the order, so that an order whose closing got no
    // answer can still be resumed and closed.
    forgetServerOrder(order);
    if (!beginCall(varnServiceUrlHttp))
        return NoAnswer;
    // From now on the lab may place the order without the program learning of it: the stored
    // session says so, and the lab is asked about it before it is ever given up or continued.
    if (KpConfig::hasInstance() && !sessionID.isEmpty() && KpConfig::instance()->sessionID() == sessionID)
        KpConfig::instance()->setSessionClosing(true);
    varn__NamedID* mode = soap_new_varn__NamedID(soap);
    mode->ID = KpSoapCompat::text(soap, "close");
    mode->name = KpSoapCompat::text(soap, "");
    varn__closeOrderResponse r;
    const int rc = soap_call_varn__closeOrder(soap, varnServiceUrlHttp.constData(), "",
                                              KpSoapCompat::text(soap, sessionID.toLatin1().constData()), mode, r);
    if (rc != SOAP_OK) {
        handleFault(rc);
        if (tries > 1) {
            // The next try stands for this one: a closing that succeeds on it is a success.
            myError->clear();
            return verifyOrder(order, tries - 1);
        }
        return NoAnswer;
    }
    if (!checkReturnCode(r.returnCode))
        return myError->errorNumber() == 14050 ? OfferChanged : ServerError;
    if (order)
        order->setInvoiceNumber(latin1(r.invoiceNumber));
    if (KpConfig::hasInstance()) {
        KpConfig::instance()->clearSessionID(true);
        KpConfig::instance()->clearOpenedOrder();
    }
    // The server confirmed the closing: an error left from an earlier call (a failed fetch of
    // a changed offer) does not make a closed order look open.
    if (r.invoiceNumber && *r.invoiceNumber) {
        myError->clear();
        return Success;
    }
    return myError->errorOccured() ? ServerError : Success;
}

// ---------------------------------------------------------------------------------------------
// re-order

bool KpNetworkingVARN::prepareReorder(const QString& orderID)
{
    if (!requestSessionID(nullptr) || !authorizeSessionIfNeeded())
        return false;
    if (!beginCall(varnServiceUrlHttp))
        return false;
    varn__prepareReorderResponse r;
    const int rc = soap_call_varn__prepareReorder(soap, varnServiceUrlHttp.constData(), "",
                                                  KpSoapCompat::text(soap, sessionID.toLatin1().constData()),
                                                  KpSoapCompat::text(soap, orderID), r);
    if (rc != SOAP_OK)
        return handleFault(rc);
    if (!checkReturnCode(r.returnCode))
        return false;
    KpOrderVARNXMLDecoder* reorder = KpOrderVARNXMLDecoder::tryNew(utf8(r.reorderID), utf8(r.VARNOrderXML));
    if (!reorder) {
        qWarning() << "cant build KpOrderVARNXMLDecoder from server response";
        myError->raise(KpNetworkErrorVARN::ReorderFailed);
        return false;
    }
    KpOrder::setOrder(reorder);
    return !myError->errorOccured();
}

void KpNetworkingVARN::finishReorder()
{
    KpOrder::setOrder(nullptr);
}

// ---------------------------------------------------------------------------------------------
// order history

bool KpNetworkingVARN::fillModelWithOrderHistory(QStandardItemModel& model)
{
    const QList<QHash<QString, QString> > servers = getServerList();
    if (servers.isEmpty())
        return fillModelWithOrderHistoryUsingGivenUrls(model);

    // The loop points the class-wide addresses at each server in turn; afterwards the
    // addresses of the run are restored, so later orders go where they went before.
    const QByteArray saved[4] = { varnServiceUrlHttp, varnServiceUrlHttps, varnServiceUrlUpload, sileServiceUrl };
    QByteArray* addresses[4] = { &varnServiceUrlHttp, &varnServiceUrlHttps, &varnServiceUrlUpload, &sileServiceUrl };
    const char* keys[4] = { "varnserviceurlhttp", "varnserviceurlhttps", "varnserviceurlupload", "sileserviceurl" };
    hasBeenRelocated = true;
    bool result = true;
    for (const QHash<QString, QString>& server : servers) {
        for (int k = 0; k < 4; ++k) {
            const QString value = server.value(QString::fromLatin1(keys[k]));
            if (!value.isEmpty())
                *addresses[k] = value.toUtf8();
        }
        logAddresses();
        result = fillModelWithOrderHistoryUsingGivenUrls(model);
        if (!result)
            break;
    }
    for (int k = 0; k < 4; ++k)
        *addresses[k] = saved[k];
    hasBeenRelocated = false;
    return result;
}

bool KpNetworkingVARN::fillModelWithOrderHistoryUsingGivenUrls(QStandardItemModel& model)
{
    if (soap)
        KpSoapCompat::prepareOrderServerContext(soap);
    if (!requestSessionID(nullptr))
        return false;
    if (sessionID.isEmpty()) {
        qDebug() << "KpNetworkingVARN::fillModelWithOrderHistory <-- Abort: No sessionID.";
        return false;
    }
    if (!authorizeSessionIfNeeded()) {
        qDebug() << "KpNetworkingVARN::fillModelWithOrderHistory <-- Abort: authorizeSessionIfNeeded failed.";
        closeSession();
        return false;
    }
    relocate();
    if (!beginCall(varnServiceUrlHttps)) {
        closeSession();
        return false;
    }
    // Each query asks with the addresses that are current now: the rows keep them.
    const QStringList used = serviceAddresses();
    varn__getOrderHistoryListResponse r;
    const int rc = soap_call_varn__getOrderHistoryList(soap, varnServiceUrlHttps.constData(), "",
                                                       KpSoapCompat::text(soap, sessionID.toLatin1().constData()), r);
    if (rc != SOAP_OK) {
        handleFault(rc);
        qDebug() << "KpNetworkingVARN::fillModelWithOrderHistory <-- Soap Error: " << rc;
        closeSession();
        return false;
    }
    if (!checkReturnCode(r.returnCode)) {
        qDebug() << "KpNetworkingVARN::fillModelWithOrderHistory <-- Varn Error: "
                 << (r.returnCode ? latin1(r.returnCode->ID) : QString());
        closeSession();
        return false;
    }
    fillStateTexts();
    int row = model.rowCount();
    const QDateTime cutoff = KpClock::now().addDays(-30);
    const int count = r.orderHistory && r.orderHistory->__ptr ? r.orderHistory->__size : 0;
    for (int i = 0; i < count; ++i) {
        const varn__OrderHistory* entry = r.orderHistory->__ptr[i];
        if (!entry || !entry->invoiceNumber || !*entry->invoiceNumber)
            continue;
        const QString orderID = utf8(entry->orderID);
        const QString dateTime = utf8(entry->dateTime);
        const QString status = utf8(entry->status.name);
        const QDateTime when = QDateTime::fromString(dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (status == QLatin1String("error") && when.isValid() && when < cutoff) {
            qDebug().noquote() << "KpNetworkingVARN::fillModelWithOrderHistory --- skipping " + orderID
                                      + " in state error because to old: " + dateTime;
            continue;
        }
        const QString statusText = stateTexts().contains(status) ? stateTexts().value(status)
                                                                 : QStringLiteral("[") + status + QStringLiteral("]");
        const QString price = myFactory ? myFactory->priceDisplay(entry->priceTotal) : QString::number(entry->priceTotal);
        model.setItem(row, 0, new QStandardItem(used.at(0)));
        model.setItem(row, 1, new QStandardItem(used.at(1)));
        model.setItem(row, 2, new QStandardItem(used.at(2)));
        model.setItem(row, 3, new QStandardItem(used.at(3)));
        model.setItem(row, 4, new QStandardItem(orderID));
        model.setItem(row, 5, new QStandardItem(utf8(entry->name)));
        model.setItem(row, 6, new QStandardItem(utf8(entry->invoiceNumber)));
        model.setItem(row, 7, new KpDateItem(dateTime.left(10)));
        model.setItem(row, 8, new QStandardItem(price));
        model.setItem(row, 9, new QStandardItem(statusText));
        model.setItem(row, 10, new QStandardItem(entry->canReorder ? KpTR::TRANSLATE(QStringLiteral("yes"), QStringLiteral("@Ja"))
                                                                   : KpTR::TRANSLATE(QStringLiteral("no"), QStringLiteral("@Nein"))));
        model.setItem(row, 11, new QStandardItem(entry->canReorder ? QStringLiteral("1") : QString()));
        ++row;
    }
    return closeSession();
}
