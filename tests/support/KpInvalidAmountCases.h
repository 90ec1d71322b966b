#ifndef KPINVALIDAMOUNTCASES_H
#define KPINVALIDAMOUNTCASES_H

// The cases of the text that explains why a delivery offers no payment for an order, shared by
// the tests of both order wizards (they show the same text for the same master data in place
// of the delivery's buttons).  The lab forbids INVOICE for a different delivery address; prices
// are shown in the C locale.  A CD order is never offered a credit card, a cheque or prepayment,
// so these neither set the limits nor take the blame.

#include <QtCore/QString>
#include <QtTest/QtTest>

namespace KpInvalidAmountCases {

inline QString forbiddenForDifferentAddress()
{
    return QStringLiteral("<forbidden_payment_methods_for_different_delivery_address>INVOICE"
                          "</forbidden_payment_methods_for_different_delivery_address>");
}

// Columns: deliveries (as useDeliveries reads them), delivery, amount in cents, different
// delivery address, the text.
inline void addRows()
{
    QTest::addColumn<QString>("deliveries");
    QTest::addColumn<QString>("delivery");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("different");
    QTest::addColumn<QString>("text");
    const QString mail = QStringLiteral("MAIL");
    QTest::newRow("small, bounded")
        << "MAIL:INVOICE[500-2000],COD[800-3000]" << mail << 100 << false
        << "Your order of 1.00 EUR ist too small. It has to be between 5.00 EUR and 30.00 EUR. Therefore, your "
           "order can not be processed.";
    QTest::newRow("large") << "MAIL:INVOICE[500-2000],COD[800-3000]" << mail << 4000 << false
                           << "Your order of 40.00 EUR ist too large. It has to be between 5.00 EUR and 30.00 "
                              "EUR. Therefore, your order can not be processed.";
    QTest::newRow("small, no upper bound")
        << "MAIL:INVOICE[500-0]" << mail << 100 << false
        << "Your order of 1.00 EUR ist too small. It has to be at least 5.00 EUR. Therefore, your order can not "
           "be processed.";
    QTest::newRow("different address") << "MAIL:INVOICE" << mail << 100 << true
                                       << "No payment method is possible for this order with a different delivery "
                                          "address.";
    QTest::newRow("between two ranges")
        << "MAIL:INVOICE[0-1000],COD[2000-10000]" << mail << 1500 << false
        << "Your order of 15.00 EUR lies between 10.00 EUR and 20.00 EUR, where no payment method is offered. It "
           "has to be at most 10.00 EUR or at least 20.00 EUR. Therefore, your order can not be processed.";
    QTest::newRow("between two ranges, with a different address")
        << "MAIL:CHEQUE[0-1000],COD[2000-10000]" << mail << 1500 << true
        << "Your order of 15.00 EUR lies between 10.00 EUR and 20.00 EUR, where no payment method is offered. It "
           "has to be at most 10.00 EUR or at least 20.00 EUR. Therefore, your order can not be processed.";
    QTest::newRow("every payment forbidden for the address, below its minimum")
        << "MAIL:INVOICE[500-0]" << mail << 100 << true
        << "Your order of 1.00 EUR ist too small. It has to be at least 5.00 EUR. Therefore, your order can not "
           "be processed.";
    QTest::newRow("with and without upper limit")
        << "MAIL:INVOICE[0-100],COD[200-0]" << mail << 150 << false
        << "Your order of 1.50 EUR lies between 1.00 EUR and 2.00 EUR, where no payment method is offered. It "
           "has to be at most 1.00 EUR or at least 2.00 EUR. Therefore, your order can not be processed.";
    QTest::newRow("below a bounded and an unbounded range")
        << "MAIL:INVOICE[1000-20000],CASHINADVANCE[1000-0]" << mail << 500 << false
        << "Your order of 5.00 EUR ist too small. It has to be at least 10.00 EUR. Therefore, your order can not "
           "be processed.";
    QTest::newRow("between a bounded and an unbounded range")
        << "MAIL:INVOICE[0-2000],COD[5000-0]" << mail << 3000 << false
        << "Your order of 30.00 EUR lies between 20.00 EUR and 50.00 EUR, where no payment method is offered. It "
           "has to be at most 20.00 EUR or at least 50.00 EUR. Therefore, your order can not be processed.";
    QTest::newRow("CD with a credit card only")
        << "CD:CREDITCARD" << QStringLiteral("CD") << 1000 << false
        << "No payment method is offered for this kind of delivery.";
    QTest::newRow("unknown payment code") << "MAIL:BARTER" << mail << 1000 << false
                                          << "No payment method is offered for this kind of delivery.";
    const QString cd = QStringLiteral("CD");
    QTest::newRow("CD below the invoice, prepayment not offered")
        << "CD:INVOICE[1000-20000],CASHINADVANCE" << cd << 500 << false
        << "Your order of 5.00 EUR ist too small. It has to be between 10.00 EUR and 200.00 EUR. Therefore, your "
           "order can not be processed.";
    QTest::newRow("CD with prepayment only") << "CD:CASHINADVANCE" << cd << 1000 << false
                                             << "No payment method is offered for this kind of delivery.";
    QTest::newRow("CD with a cheque only, different address")
        << "CD:CHEQUE" << cd << 1000 << true << "No payment method is offered for this kind of delivery.";
}

} // namespace KpInvalidAmountCases

#endif // KPINVALIDAMOUNTCASES_H
