#ifndef KPORDERVARNXMLDECODER_H
#define KPORDERVARNXMLDECODER_H

#include <QtCore/QString>
#include <QtXml/QDomDocument>
#include <QtXml/QDomNode>

#include "KpOrder.h"

class KpCustomer;

// A cart rebuilt from an earlier order's XML document for a re-order: customer, delivery
// address and optimise flag come from the document, and the earlier order's lines, files and
// price are copied into the new order document instead of lines of its own.
//
// File names of the earlier order name files on the order server; they are never used as
// local paths.
class KpOrderVARNXMLDecoder : public KpOrder
{
    Q_OBJECT

public:
    // A new cart filled from the document, owned by the caller; null when the document has
    // no `order` element (or does not parse).
    static KpOrderVARNXMLDecoder* tryNew(const QString& reorderID, const QString& xml);

    ~KpOrderVARNXMLDecoder() override;

    bool fillFromReorder(const QString& reorderID, const QString& xml);
    // Each line whose product the lab no longer sells takes the product of its name that the
    // lab sells (KpAbstractOrder::productForLine), at that product's price, and the customer is
    // told once per product; the earlier order's files stay, so a book keeps its design.  Where
    // a line's product is sold under no name, nothing changes and nothing is told: the lines
    // are judged as they are (KpOrderVARNXMLBuilder::judgeReorderLines).  Answers the IDs taken
    // instead, in line order.
    QStringList takeSoldProducts();
    // Copies one address record of the document into a customer record.
    static void fillAddress(KpCustomer* customer, const QDomNode& node);

    QString reorderID() const { return myReorderID; }
    // How the earlier order was received and paid, as the order wizards name their choice:
    // "MAIL/INVOICE", "OUTLET/CREDITCARD"; empty when the document names no known payment.
    QString earlierReceiveChoice() const { return myEarlierReceiveChoice; }
    QDomNode orderNode() const { return myOrderNode; }

    bool warnOnPriceDifference() const override;
    // The earlier order's optimisation and what is chosen for the re-order stay with it: the
    // customer's own settings are not changed.
    bool choicesAreCustomerSettings() const override { return false; }

    // Appends copies of the earlier order's `order_lines` and `files` to the target, each file
    // marked with its server origin; answers the copied `order_lines`.
    virtual QDomNode buildOrderLinesAndFiles(QDomNode target);
    // Appends a copy of the earlier order's `price`; answers it.
    virtual QDomNode buildPrice(QDomNode target);

protected:
    KpOrderVARNXMLDecoder();

private:
    QString myReorderID;
    QString myEarlierReceiveChoice;
    QDomDocument myDocument; // keeps the document of the order element alive
    QDomNode myOrderNode;
};

#endif // KPORDERVARNXMLDECODER_H
