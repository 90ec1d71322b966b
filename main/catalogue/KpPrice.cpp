/*
 * Holds a price as amounts by quantity tier, computes rebates from them and turns them into
 * display text. addPriceAmount() fills the tiers, and price(), rebate() and the text methods read
 * them in ascending order of quantity, so the tiers must be added first. In a KpPriceAmount an
 * amount of 0 takes the value of the other one: 0 and 500 become 500 and 500. The tax sign and
 * remark are looked up once and kept for the whole process.
 */
#include "KpPrice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>

#include "KpOfflineClientFactory.h"
#include "KpTR.h"

// ---------------------------------------------------------------------------------------
// KpPriceAmount

KpPriceAmount::KpPriceAmount(int quantity, int amount, int amountGenuine)
    : myQuantity(quantity),
      myAmount(amount == 0 ? amountGenuine : amount),
      myAmountGenuine(amountGenuine == 0 ? amount : amountGenuine)
{
}

KpPriceAmount::~KpPriceAmount() = default;

// ---------------------------------------------------------------------------------------
// KpPrice

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("KpPrice", text);
}
} // namespace

KpPrice::KpPrice(int vatPercent, RebateType rebateType)
    : myVatPercent(vatPercent), myRebateType(rebateType)
{
}

KpPrice::~KpPrice() = default;

void KpPrice::addPriceAmount(KpPriceAmount amount)
{
    myAmounts.insert(amount.quantity(), amount);
}

int KpPrice::price(bool genuine) const
{
    if (myAmounts.isEmpty()) {
        qWarning() << "KpPrice::price --- WARNING: price without quantity tiers, answering 0.";
        return 0;
    }
    // The unit price of the lowest tier, even when that tier starts above one piece; rebate()
    // measures against it.
    return myAmounts.first().price(genuine);
}

int KpPrice::rebate(bool genuine, int quantity) const
{
    // Other rebate types, SERVER among them, get no rebate computed here.
    if (myRebateType != SINGLE && myRebateType != SCALED)
        return 0;
    if (quantity <= 0)
        return 0;
    if (myAmounts.isEmpty()) {
        qWarning() << "KpPrice::rebate --- WARNING: price without quantity tiers, answering 0.";
        return 0;
    }

    // Example with tiers 1 at 100 and 10 at 80 for 12 pieces: full is 1200. SINGLE charges all 12
    // at 80, which makes 960 and a rebate of 240. SCALED charges 9 at 100 and 3 at 80, which makes
    // 1140 and a rebate of 60.
    const int unit = price(genuine);
    const int full = unit * quantity;
    int discounted = 0;

    if (myRebateType == SINGLE) {
        const KpPriceAmount* reached = nullptr;
        for (auto it = myAmounts.constBegin(); it != myAmounts.constEnd(); ++it) {
            // Relies on ascending keys: the last tier passed is the highest one the quantity
            // reaches.
            if (it.key() > quantity)
                break;
            reached = &it.value();
        }
        if (!reached)
            return 0;
        discounted = quantity * reached->price(genuine);
    } else {
        // Bands in tier order: band i holds q(i+1) - max(q(i), 1) pieces at tier i's price,
        // the last band takes whatever remains.
        int remaining = quantity;
        for (auto it = myAmounts.constBegin(); it != myAmounts.constEnd() && remaining > 0; ++it) {
            auto next = it;
            ++next;
            if (next == myAmounts.constEnd()) {
                discounted += remaining * it.value().price(genuine);
                remaining = 0;
                break;
            }
            const int band = next.key() - qMax(it.key(), 1);
            // Tiers at 0 and 1 give a band of 1 - 1 = 0 pieces; qMax keeps a negative band from
            // increasing what remains.
            const int pieces = qMin(qMax(band, 0), remaining);
            discounted += pieces * it.value().price(genuine);
            remaining -= pieces;
        }
    }
    return full - discounted;
}

QString KpPrice::priceText(int cents)
{
    if (KpOfflineClientFactory* factory = KpOfflineClientFactory::instance())
        return factory->priceDisplay(cents);
    // Before the UI factory exists (tools, tests): the same form with the default currency.
    const QLocale locale;
    // The sign is handled apart because -5 / 100 is 0 and would lose it. With a decimal point in
    // the locale, -5 becomes -0.05 EUR, the cents being padded to two digits.
    const int absolute = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2%3%4 EUR")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(locale.toString(absolute / 100))
        .arg(locale.decimalPoint())
        .arg(absolute % 100, 2, 10, QLatin1Char('0'));
}

QString KpPrice::pricesAsString(bool /*genuine*/) const
{
    if (myAmounts.size() == 1)
        return QStringLiteral("%1").arg(priceText(myAmounts.first().amount()));

    QString text;
    bool first = true;
    for (auto it = myAmounts.constBegin(); it != myAmounts.constEnd(); ++it) {
        if (first) {
            text += KpTR::TRANSLATE(tr("<br>Base price:   %1"), tr("@<br>Grundpreis:   %1"))
                        .arg(priceText(it.value().amount()));
            first = false;
        } else {
            text += KpTR::TRANSLATE(tr("<br>From %1 items: %2"), tr("@<br>Ab %1 Exemplaren: %2"))
                        .arg(it.key())
                        .arg(priceText(it.value().amount()));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString KpPrice::cheapestPriceAsString(bool /*genuine*/) const
{
    if (myAmounts.isEmpty())
        return QString();
    if (myAmounts.size() == 1)
        return KpTR::TRANSLATE(tr("%1"), tr("@%1")).arg(priceText(myAmounts.first().amount()));
    // The tier with the highest quantity is taken as the cheapest without a comparison, which
    // holds as long as prices do not rise with the quantity.
    return KpTR::TRANSLATE(tr("From %1"), tr("@Ab %1")).arg(priceText(myAmounts.last().amount()));
}

KpPrice::RebateType KpPrice::stringToRebateType(const QString& word)
{
    if (word == QLatin1String("single"))
        return SINGLE;
    if (word == QLatin1String("scaled"))
        return SCALED;
    if (word == QLatin1String("server"))
        return SERVER;
    // The match is case-sensitive: "Single" and an empty word both give NONE, and rebate() then
    // answers 0.
    return NONE;
}

namespace {
bool taxSignKnown = false;
QString taxSign;
bool taxRemarkKnown = false;
QString taxRemarkText;
} // namespace

QString KpPrice::taxRemarkSign()
{
    // A separate flag is needed because an empty sign is a valid result, which taxRemark() takes
    // to mean that no remark is shown.
    if (!taxSignKnown) {
        taxSign = KpTR::TRANSLATE(tr("*"), tr("@*"));
        taxSignKnown = true;
    }
    return taxSign;
}

QString KpPrice::taxRemark()
{
    if (taxRemarkSign().isEmpty())
        return QString();
    if (!taxRemarkKnown) {
        taxRemarkText = KpTR::TRANSLATE(tr("*All prices without shipping and handling"),
                                        tr("@*Alle Preise inkl. Mehrwehrtsteuer zzgl. Versandkosten"));
        taxRemarkKnown = true;
    }
    return taxRemarkText;
}
