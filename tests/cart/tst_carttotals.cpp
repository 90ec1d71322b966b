// Totals, rebates, VAT and shipping of the cart, as tables of carts and their figures.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpAbstractProduct.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"

using namespace CartTest;

namespace {
// "101x2,201x3": product ID and amount of each line.
void fillCart(KpOrder* cart, const QString& lines)
{
    for (const QString& line : lines.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('x');
        QVERIFY2(addLine(cart, parts.at(0), parts.at(1).toInt()), qPrintable(line));
    }
}
} // namespace

class TestCartTotals : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        useConfig(QString());
        cart = freshWatchedCart(tester);
    }

    void cleanup() { tester.reset(); }

    void totals_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("serverRebate");
        QTest::addColumn<bool>("genuine");
        QTest::addColumn<int>("rebate");
        QTest::addColumn<int>("total");

        QTest::newRow("empty") << QString() << 0 << true << 0 << 0;
        QTest::newRow("empty with server rebate") << QString() << 120 << true << 120 << -120;
        // One format: genuine amounts (45 each for 10x15), no tier reached.
        QTest::newRow("one line below tier") << "102x3" << 0 << true << 0 << 135;
        // 3 + 4 of one product ID are rebated as 7: 7 x 45 - 7 x 35.
        QTest::newRow("same ID summed") << "102x3,102x4" << 0 << true << 70 << 245;
        // Two formats: normal amounts. 10x15 50, poster 1190; poster tier 2 reached: 2 x 120.
        QTest::newRow("two formats") << "102x1,201x2" << 0 << false << 240 << 2190;
        QTest::newRow("server rebate added") << "101x2" << 10 << true << 10 << 40;
    }

    void totals()
    {
        QFETCH(QString, lines);
        QFETCH(int, serverRebate);
        QFETCH(bool, genuine);
        QFETCH(int, rebate);
        QFETCH(int, total);
        fillCart(cart, lines);
        cart->setTotalRebate(serverRebate, false);
        QCOMPARE(cart->isGenuine(), genuine);
        QCOMPARE(cart->totalRebate(), rebate);
        QCOMPARE(cart->totalPrice(false), total);
        QCOMPARE(cart->totalPrice(true), total);
    }

    void genuineFollowsTheFormats()
    {
        QSignalSpy changed(cart, &KpOrder::isGenuineChanged);
        addLine(cart, "102");
        QCOMPARE(changed.count(), 0);
        addLine(cart, "201");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toBool(), false);
        cart->removeImageWrapper(cart->orderItems().last(), true);
        QCOMPARE(changed.count(), 2);
        QVERIFY(cart->isGenuine());
    }

    void vat_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<double>("rebateVAT");

        // Two formats: normal amounts; the poster's 5 reach its tier: 5 x 120 cents at 7 %.
        QTest::newRow("two rates") << "101x200,201x5" << 600.0 * 700 / 10700;
        // Rebate VAT per product ID with each product's own rate: 102 x3 reaches no tier, 103 x3
        // gets 30 cents at 7 %.
        QTest::newRow("rebate per ID") << "102x3,103x3" << 30.0 * 700 / 10700;
    }

    void vat()
    {
        QFETCH(QString, lines);
        QFETCH(double, rebateVAT);
        fillCart(cart, lines);
        QVERIFY(qAbs(cart->totalRebateVAT() - rebateVAT) < 1e-9);
        double goods = 0.0;
        for (const KpOrderItem* item : cart->orderItems()) {
            const double gross = double(item->price(cart->isGenuine())) * item->amount();
            goods += KpOrder::containedVAT(gross, item->vatPercent());
        }
        QVERIFY(qAbs(cart->totalVATPrice() - (goods - rebateVAT)) < 1e-6);
    }

    void vatOfWorkedExample()
    {
        QVERIFY(qAbs(KpOrder::containedVAT(11900, 1900) - 1900.0) < 1e-9);
        addLine(cart, "101", 476); // 476 x 25 = 11900 cents at 19 %
        QCOMPARE(cart->totalPrice(), 11900);
        QVERIFY(qAbs(cart->totalVATPrice() - 1900.0) < 1e-6);
    }

    void shipping_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<int>("fee");
        QTest::addColumn<bool>("several");
        QTest::addColumn<double>("vat");

        // Weight: 9x13 weighs 33, the poster 300; thresholds 0 (never), 500 and 1000.
        QTest::newRow("weight 999") << "weight" << "101x3,201x3" << 595 << false << 95.0;
        QTest::newRow("weight 400") << "weight" << "102x4" << 0 << false << 0.0;
        QTest::newRow("weight 1000") << "weight" << "102x1,201x3" << 1190 << false << 190.0;
        // Category: two lines of category 1 call for the letter once.
        QTest::newRow("category one") << "category" << "101x1,102x2" << 150 << false
                                      << 150.0 * 1900 / 11900;
        QTest::newRow("category two") << "category" << "201x1" << 1785 << true << 285.0;
        QTest::newRow("none") << "" << "201x1" << 0 << false << 0.0;
    }

    void shipping()
    {
        QFETCH(QString, base);
        QFETCH(QString, lines);
        QFETCH(int, fee);
        QFETCH(bool, several);
        QFETCH(double, vat);
        useConfig(QStringLiteral("<shipmentbase>%1</shipmentbase>").arg(base));
        fillCart(cart, lines);
        bool many = !several;
        QCOMPARE(cart->transferFee(&many), fee);
        QCOMPARE(many, several);
        QVERIFY(qAbs(cart->transferVATFee() - vat) < 1e-6);
    }

    void serverShippingKeepsItsFigures()
    {
        useConfig(QStringLiteral("<shipmentbase>weight</shipmentbase>"));
        fillCart(cart, "102x1,201x3");
        QCOMPARE(cart->transferFee(), 1190);
        useConfig(QStringLiteral("<shipmentbase>server</shipmentbase>"));
        QCOMPARE(cart->transferFee(), 1190); // the last figure computed
        cart->setTransferFee(777, true);
        cart->setTransferVATFee(12.5, true);
        QCOMPARE(cart->transferFee(), 777);
        QCOMPARE(cart->transferVATFee(), 12.5);
    }

    // A line whose product left the catalogue adds nothing to the total, and makes no order
    // mixed: the two 101 cost their unmixed 0,25 each, as in a cart of them alone.
    void unknownProductsAreLeftOutOfTheTotal()
    {
        fillCart(cart, "101x2,201x1");
        QCOMPARE(cart->orderItems().first()->price(false), 30);
        const int before = 2 * 25;
        QString list = QString::fromUtf8([] {
            QFile file(fixture("productlist.xml"));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }());
        const int start = list.indexOf("<product>\n  <productID>201</productID>");
        const int end = list.indexOf("</product>", start) + int(strlen("</product>"));
        list.remove(start, end - start);
        useCatalogue(list);
        cart->realizeTheNewPriceList();
        QCOMPARE(cart->totalPrice(), before);
        useCatalogue();
    }

    void payments_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("payment");
        QTest::newRow("pickup") << "PICKUP" << 0;
        QTest::newRow("paypal lower case") << "paypal" << 5;
        QTest::newRow("cheque") << "CHEQUE" << 6;
        QTest::newRow("cash in advance") << "CashInAdvance" << 7;
        QTest::newRow("unknown") << "GOLD" << int(KpOrder::INVALID_PAYMENT);
        QTest::newRow("empty") << "" << int(KpOrder::INVALID_PAYMENT);
    }

    void payments()
    {
        QFETCH(QString, text);
        QFETCH(int, payment);
        QCOMPARE(int(KpOrder::string2Payment(text)), payment);
        for (int p = 0; p < 8; ++p)
            QCOMPARE(int(KpOrder::string2Payment(KpOrder::payment2String(p))), p);
        QCOMPARE(KpOrder::payment2String(9), QStringLiteral("UNKNWON_PAYMENTTYPE"));
    }

    void vouchersAndNotes()
    {
        cart->setVoucher(7, QStringLiteral("  AB 12\tC "));
        cart->setVoucher(2, QStringLiteral("first"));
        cart->setVoucher(10, QStringLiteral("nowhere"));
        QCOMPARE(cart->vouchers(), (QStringList{ "first", "AB12C" }));
        // Unicode blanks of a pasted code go as well.
        cart->setVoucher(3, QStringLiteral("ABC\u00a0"));
        cart->setVoucher(4, QStringLiteral("\u3000D\u2003E\u2000\u200aF\u202f"));
        cart->setVoucher(5, QStringLiteral("\u00a0\u3000"));
        QCOMPARE(cart->vouchers(), (QStringList{ "first", "ABC", "DEF", "AB12C" }));
        cart->cleanUp();
        QVERIFY(cart->vouchers().isEmpty());
        cart->setNoteText("zeta", "z");
        cart->setNoteText("alpha", "a");
        QCOMPARE(cart->getNoteNames(), (QStringList{ "alpha", "zeta" }));
    }

    void htmlTable()
    {
        fillCart(cart, "101x2");
        QCOMPARE(cart->orderAsHTMLTable(),
                 QStringLiteral("<table><tr><th>Product</th><th>Amount</th></tr>"
                                "<tr><td>9x13</td></td><td>2</td></tr></table></qt>"));
    }
};

QTEST_MAIN(TestCartTotals)
#include "tst_carttotals.moc"
