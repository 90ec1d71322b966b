// Prices: tiers, rebate rules and price texts, in integer cents.
#include <QtTest>

#include "CatalogueTestSupport.h"
#include "KpPrice.h"

// The typedef is needed because the comma in QPair<int, int> would split the macro's argument in
// two.
typedef QList<QPair<int, int>> Tiers;
Q_DECLARE_METATYPE(Tiers)

class TestPrice : public QObject
{
    Q_OBJECT

private:
    // The caller owns the result. Ordinary and genuine amounts are set alike, so tests that must
    // tell them apart build their prices themselves.
    static KpPrice* makePrice(KpPrice::RebateType type, const Tiers& tiers)
    {
        KpPrice* price = new KpPrice(1900, type);
        for (const auto& tier : tiers)
            price->addPriceAmount(KpPriceAmount(tier.first, tier.second, tier.second));
        return price;
    }

private slots:
    void initTestCase() { CatalogueTest::initEnvironment(); }

    // Zero counts as not given, and the other amount stands in: 120 and 0 read as 120 and 120,
    // which are not different. With both at zero there is nothing to take over.
    void amountTakesTheOtherAmountWhenZero_data()
    {
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("genuine");
        QTest::addColumn<int>("expectedAmount");
        QTest::addColumn<int>("expectedGenuine");
        QTest::addColumn<bool>("different");
        QTest::newRow("genuine missing") << 120 << 0 << 120 << 120 << false;
        QTest::newRow("amount missing") << 0 << 99 << 99 << 99 << false;
        QTest::newRow("both given") << 120 << 99 << 120 << 99 << true;
        QTest::newRow("both zero") << 0 << 0 << 0 << 0 << false;
    }
    void amountTakesTheOtherAmountWhenZero()
    {
        QFETCH(int, amount);
        QFETCH(int, genuine);
        const KpPriceAmount tier(5, amount, genuine);
        QCOMPARE(tier.quantity(), 5);
        QTEST(tier.amount(), "expectedAmount");
        QTEST(tier.amountGenuine(), "expectedGenuine");
        QTEST(tier.genuineDifferent(), "different");
        QCOMPARE(tier.price(true), tier.amountGenuine());
        QCOMPARE(tier.price(false), tier.amount());
    }

    // The tiers are added out of order on purpose: price() has to find quantity 0 although 10 came
    // first.
    void priceIsTheSmallestQuantityTierAndLaterTierReplaces()
    {
        KpPrice price(1900, KpPrice::SINGLE);
        price.addPriceAmount(KpPriceAmount(10, 40, 35));
        price.addPriceAmount(KpPriceAmount(0, 50, 45));
        price.addPriceAmount(KpPriceAmount(0, 60, 55)); // same quantity: replaces
        QCOMPARE(price.priceAmounts().size(), 2);
        QCOMPARE(price.price(false), 60);
        QCOMPARE(price.price(true), 55);
        QCOMPARE(price.VATPercent(), 1900);
    }

    void priceWithoutTiersAnswersZero()
    {
        KpPrice price(1900, KpPrice::SCALED);
        // ignoreMessage must come before the call, and the test fails if the warning doesn't
        // appear. The warning is thus as much required as the answer 0.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpPrice::price --- WARNING"));
        QCOMPARE(price.price(false), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpPrice::rebate --- WARNING"));
        QCOMPARE(price.rebate(false, 10), 0);
        QCOMPARE(price.cheapestPriceAsString(false), QString());
    }

    // Words must match exactly, including case and blanks; anything else gives type 0, which
    // rebate_data() uses for no rebate.
    void rebateTypeWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("type");
        QTest::newRow("single") << "single" << 1;
        QTest::newRow("scaled") << "scaled" << 2;
        QTest::newRow("server") << "server" << 3;
        QTest::newRow("capital S") << "Single" << 0;
        QTest::newRow("blank around") << " single" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("other") << "none" << 0;
    }
    void rebateTypeWords()
    {
        QFETCH(QString, word);
        QTEST(int(KpPrice::stringToRebateType(word)), "type");
    }

    void rebate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Tiers>("tiers");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("rebate");
        const Tiers worked = { { 0, 50 }, { 10, 40 }, { 50, 30 } };
        // A single rebate prices the whole quantity at the tier reached: 12 * (50 - 40) = 120.
        QTest::newRow("single 12") << 1 << worked << 12 << 120;
        QTest::newRow("single 9 stays on the base tier") << 1 << worked << 9 << 0;
        QTest::newRow("single 10 reaches the tier") << 1 << worked << 10 << 100;
        QTest::newRow("single 60") << 1 << worked << 60 << 1200;
        // A scaled rebate prices each band by itself. Of 60 items, 9 cost 50, the next 40 cost 40
        // and the last 11 cost 30, which saves 40 * 10 + 11 * 20 = 620.
        QTest::newRow("scaled 60") << 2 << worked << 60 << 620;
        QTest::newRow("scaled 5") << 2 << worked << 5 << 0;
        QTest::newRow("scaled 12") << 2 << worked << 12 << 30;
        // Item 49 is the last one at 40: 9 items at the base price and 40 at a saving of 10 make
        // 400.
        QTest::newRow("scaled 49 fills two bands") << 2 << worked << 49 << 400;
        const Tiers fromFive = { { 5, 50 }, { 10, 40 } };
        // The first band is as wide as the gap between the tiers, 10 - 5 = 5 items. The other 7 of
        // the 12 save 10 each, hence 70 and not the 30 of a base tier at 0.
        QTest::newRow("scaled smallest tier above 1") << 2 << fromFive << 12 << 70;
        QTest::newRow("single below the smallest tier") << 1 << fromFive << 3 << 0;
        QTest::newRow("single quantity 0") << 1 << worked << 0 << 0;
        QTest::newRow("scaled quantity 0") << 2 << worked << 0 << 0;
        // Quantities of zero or below answer 0 and never a negative rebate.
        QTest::newRow("negative quantity") << 2 << worked << -4 << 0;
        // The same 60 items would save 1200 or 620 under types 1 and 2, so these two rows show
        // that the type alone turns the rebate off.
        QTest::newRow("no rebate") << 0 << worked << 60 << 0;
        QTest::newRow("server rebate") << 3 << worked << 60 << 0;
        const Tiers one = { { 0, 250 } };
        // With a single tier there is no cheaper one to reach, however large the quantity.
        QTest::newRow("one tier single") << 1 << one << 100 << 0;
        QTest::newRow("one tier scaled") << 2 << one << 100 << 0;
    }
    void rebate()
    {
        QFETCH(int, type);
        QFETCH(Tiers, tiers);
        QFETCH(int, quantity);
        QScopedPointer<KpPrice> price(makePrice(KpPrice::RebateType(type), tiers));
        QTEST(price->rebate(false, quantity), "rebate");
    }

    // The two amounts fall by different steps, 10 and 15, so the rebates are 120 and 180. Mixing
    // up the flag or the base tier would show.
    void rebateUsesTheGenuineAmounts()
    {
        KpPrice price(1900, KpPrice::SINGLE);
        price.addPriceAmount(KpPriceAmount(0, 50, 45));
        price.addPriceAmount(KpPriceAmount(10, 40, 30));
        QCOMPARE(price.rebate(false, 12), 12 * 50 - 12 * 40);
        QCOMPARE(price.rebate(true, 12), 12 * 45 - 12 * 30);
    }

    void priceTexts()
    {
        QScopedPointer<KpPrice> single(makePrice(KpPrice::SCALED, { { 0, 250 } }));
        const QString text250 = KpPrice::priceText(250);
        // Only the digits are checked, which leaves the decimal separator and currency sign open.
        QVERIFY(text250.contains(QLatin1String("2")) && text250.contains(QLatin1String("50")));
        // One tier gives the bare price text, without the "Base price" line or the "From" prefix.
        QCOMPARE(single->pricesAsString(false), text250);
        QCOMPARE(single->cheapestPriceAsString(true), text250);

        QScopedPointer<KpPrice> tiers(makePrice(KpPrice::SCALED, { { 0, 50 }, { 10, 40 }, { 50, 30 } }));
        // These English texts rely on the source language set in initEnvironment(). The tier at
        // quantity 0 gets the "Base price" line, the others name their quantity.
        QCOMPARE(tiers->pricesAsString(false),
                 QStringLiteral("<br>Base price:   %1\n<br>From 10 items: %2\n<br>From 50 items: %3\n")
                     .arg(KpPrice::priceText(50), KpPrice::priceText(40), KpPrice::priceText(30)));
        // With several tiers the lowest amount is shown, here 30 from the last tier.
        QCOMPARE(tiers->cheapestPriceAsString(false),
                 QStringLiteral("From %1").arg(KpPrice::priceText(30)));
    }

    void taxRemark()
    {
        // The remark begins with the same sign that marks the prices, so both have to change
        // together.
        QCOMPARE(KpPrice::taxRemarkSign(), QStringLiteral("*"));
        QCOMPARE(KpPrice::taxRemark(), QStringLiteral("*All prices without shipping and handling"));
    }
};

QTEST_MAIN(TestPrice)
#include "tst_price.moc"
