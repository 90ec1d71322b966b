#ifndef KPORDEROUTPUTBUILDER_H
#define KPORDEROUTPUTBUILDER_H

#include <QtCore/QObject>
#include <QtCore/QString>

#include "KpXMLBuilder.h"

class KpOrder;

// The base of the writers that turn the cart into an order document for the lab: seven build
// steps, each a piece of text, joined by buildAll in a fixed order. Created for one output
// without a Qt parent; the cart is not owned.
class KpOrderOutputBuilder : public QObject, public KpXMLBuilder
{
    Q_OBJECT

public:
    explicit KpOrderOutputBuilder(KpOrder* order);
    ~KpOrderOutputBuilder() override;

    virtual QString buildProlog();
    virtual QString buildPayment();
    virtual QString buildCustomer();
    virtual QString buildProducts();
    virtual QString buildDelivery();
    virtual QString buildNonImageProducts();
    virtual QString buildEpilog();
    // Prolog, customer, payment, products, non-image products, delivery and epilog, joined.
    virtual QString buildAll();

protected:
    KpOrder* myOrder;
};

#endif // KPORDEROUTPUTBUILDER_H
