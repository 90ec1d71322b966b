/*
 * The order steps before closing pass through one gate, which logs the operation and then either
 * raises a scripted error or lets the step hand out the values held in the public fields. A test
 * fills those fields first, drives the code under test, and then reads the log for the order and
 * number of calls. Closing is scripted by a queue of answers instead. Errors from both ways land
 * in one shared error object, which the error methods of the networking interface expose until it
 * is cleared.
 */
#ifndef KPFAKENET_H
#define KPFAKENET_H

// A networking double for the steps of the online order wizards (payment, costs, vouchers,
// offer, closing) that records the calls and fails where told; and delivery methods from a
// compact text.

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include "KpDeliveryMethods.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"
#include "KpOrder.h"

class FakeNet : public KpNetworking
{
public:
    KpNetworkErrorVARN error;
    QStringList calls;
    // operation -> error number raised by its next call
    QMap<QString, int> failures;
    QString paymentAddress = QStringLiteral("https://pay.example.com/start?t=1");
    QString transaction = QStringLiteral("T42");
    int shipment = 395;
    double shipmentVat = 1900;
    int serverPrice = -1; // -1: the cart's own total
    QString serverData;
    QList<NetworkSuccess> closeAnswers;

    // Logs before it decides, so failed attempts appear in calls too. The entry in failures is
    // read, not taken out: the operation goes on failing until the test removes it.
    bool refused(const char* operation)
    {
        const QString name = QLatin1String(operation);
        calls << name;
        if (!failures.contains(name))
            return false;
        error.raise(failures.value(name));
        return true;
    }
    bool authorizePayment(KpOrder*, QString& url, QString& id) override
    {
        if (refused("authorizePayment"))
            return false;
        url = paymentAddress;
        id = transaction;
        return true;
    }
    bool getShipmentCost(KpOrder*, int* price, double* vat, QString*) override
    {
        if (refused("getShipmentCost"))
            return false;
        *price = shipment;
        *vat = shipmentVat;
        return true;
    }
    bool getRebateCost(KpOrder*, int* price, double* vat, QString*, int*) override
    {
        if (refused("getRebateCost"))
            return false;
        *price = 0;
        *vat = 1900;
        return true;
    }
    bool verifyVoucher(KpOrder*) override { return !refused("verifyVoucher"); }
    bool verifyPrice(KpOrder*) override { return !refused("verifyPrice"); }
    bool getOrderInvoice(KpOrder* order) override
    {
        if (refused("getOrderInvoice"))
            return false;
        // Any negative serverPrice selects the cart's total; 0 counts as a real price of zero.
        order->setVerifiedPrice(serverPrice < 0 ? order->totalPrice(false) : serverPrice);
        order->setServerOrderData(serverData);
        return true;
    }
    NetworkSuccess verifyOrder(KpOrder* order, int) override
    {
        calls << QStringLiteral("verifyOrder");
        // Each call uses up one answer from the front, and an empty queue means Success. An entry
        // for verifyOrder in failures has no effect here, and an answer other than the three below
        // is returned without an error or an invoice number.
        const NetworkSuccess answer = closeAnswers.isEmpty() ? Success : closeAnswers.takeFirst();
        if (answer == ServerError)
            error.raise(17000);
        else if (answer == OfferChanged)
            error.raise(14050);
        else if (answer == Success)
            order->setInvoiceNumber(QStringLiteral("R-2026-17"));
        return answer;
    }
    void setResume() override { calls << QStringLiteral("setResume"); }
    bool errorOccured() override { return error.errorOccured(); }
    KpPLUGIN::KpMessageBox* getErrorMessageBox(QWidget* parent) override { return error.messageBox(parent); }
    KpNetworkError* getNetworkErrorObject() override { return &error; }
    void clearError() override { error.clear(); }
};

// Delivery methods from a compact text: "MAIL:CREDITCARD,INVOICE[500-2000];OUTLET:PICKUP".
inline void useDeliveries(const QString& text)
{
    // Asked for before the clearing, so that anything its creation puts in the list is gone before
    // the test's methods are appended.
    KpDeliveryMethods::instance();
    KpDeliveryMethods::deliveries.clear();
    for (const QString& group : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        KpDeliveryMethod method;
        method.type = group.section(QLatin1Char(':'), 0, 0);
        for (const QString& entry : group.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int open = entry.indexOf(QLatin1Char('['));
            int minimum = 0;
            int maximum = 0;
            if (open > 0) {
                // For "INVOICE[500-2000]" open is 7, the rest "500-2000]" loses its bracket, and
                // the limits become 500 and 2000. An entry without a bracket keeps 0 for both.
                const QString limits = entry.mid(open + 1).chopped(1);
                minimum = limits.section(QLatin1Char('-'), 0, 0).toInt();
                maximum = limits.section(QLatin1Char('-'), 1, 1).toInt();
            }
            method.payments.append(KpPaymentMethod(open > 0 ? entry.left(open) : entry, minimum, maximum));
        }
        KpDeliveryMethods::deliveries.append(method);
    }
}

#endif // KPFAKENET_H
