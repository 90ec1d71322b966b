/*
 * Gives each build step an empty default, so a derived writer overrides just the steps it has text
 * for, and joins the results into one string. The steps run through virtual calls, and buildAll's
 * order, with customer before payment, is the order of the output.
 */
#include "KpOrderOutputBuilder.h"

KpOrderOutputBuilder::KpOrderOutputBuilder(KpOrder* order)
    : QObject(nullptr), myOrder(order)
{
}

KpOrderOutputBuilder::~KpOrderOutputBuilder() = default;

QString KpOrderOutputBuilder::buildProlog() { return QString(); }
QString KpOrderOutputBuilder::buildPayment() { return QString(); }
QString KpOrderOutputBuilder::buildCustomer() { return QString(); }
QString KpOrderOutputBuilder::buildProducts() { return QString(); }
QString KpOrderOutputBuilder::buildDelivery() { return QString(); }
QString KpOrderOutputBuilder::buildNonImageProducts() { return QString(); }
QString KpOrderOutputBuilder::buildEpilog() { return QString(); }

QString KpOrderOutputBuilder::buildAll()
{
    QString text = buildProlog();
    text += buildCustomer();
    text += buildPayment();
    text += buildProducts();
    text += buildNonImageProducts();
    text += buildDelivery();
    text += buildEpilog();
    return text;
}
