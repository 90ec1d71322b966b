#ifndef KPPRICE_H
#define KPPRICE_H

#include <QMap>
#include <QString>

/**
 * One quantity tier of a price: from `quantity` pieces on, one piece costs `amount`
 * (normal price) or `amountGenuine` (genuine price), both in integer cents.
 */
class KpPriceAmount
{
public:
    /** An amount of 0 takes the genuine amount and vice versa, so a tier given with one
        amount only carries it in both fields. */
    KpPriceAmount(int quantity = 0, int amount = 0, int amountGenuine = 0);
    virtual ~KpPriceAmount();

    int quantity() const { return myQuantity; }
    int amount() const { return myAmount; }
    int amountGenuine() const { return myAmountGenuine; }

    /** `amountGenuine` when genuine is set, else `amount`. */
    int price(bool genuine) const { return genuine ? myAmountGenuine : myAmount; }
    /** True when the genuine amount differs from the normal amount. */
    bool genuineDifferent() const { return myAmountGenuine != myAmount; }

private:
    int myQuantity;
    int myAmount;
    int myAmountGenuine;
};

/**
 * The price of a product: VAT rate (hundredths of a percent), rebate rule and the
 * quantity tiers, ascending by quantity. All money is integer cents.
 */
class KpPrice
{
public:
    enum RebateType {
        NONE = 0,   ///< no quantity rebate
        SINGLE = 1, ///< every piece priced at the tier reached by the whole quantity
        SCALED = 2, ///< pieces priced band by band, each band at its own tier
        SERVER = 3  ///< the order server computes the rebate; none here
    };

    KpPrice(int vatPercent, RebateType rebateType);
    virtual ~KpPrice();

    /** Stores the tier under its quantity; a tier of the same quantity is replaced. */
    void addPriceAmount(KpPriceAmount amount);

    int VATPercent() const { return myVatPercent; }
    RebateType rebateType() const { return myRebateType; }
    const QMap<int, KpPriceAmount>& priceAmounts() const { return myAmounts; }
    bool isEmpty() const { return myAmounts.isEmpty(); }

    /** Price of one piece in cents: the tier with the smallest quantity.
        A price without tiers answers 0 and writes a warning. */
    int price(bool genuine) const;
    /** Quantity rebate in cents for `quantity` pieces (0 for quantities below 1). */
    int rebate(bool genuine, int quantity) const;

    /** Price texts of the information windows; both use the normal amounts. */
    QString pricesAsString(bool genuine) const;
    QString cheapestPriceAsString(bool genuine) const;

    /** "single" -> 1, "scaled" -> 2, "server" -> 3, anything else 0 (case-sensitive). */
    static RebateType stringToRebateType(const QString& word);

    /** "*", translated once and kept for the run. */
    static QString taxRemarkSign();
    /** The tax remark that goes with the sign; empty when the sign is empty. */
    static QString taxRemark();

    /** Price text of an amount in cents: two decimals and the currency sign. */
    static QString priceText(int cents);

private:
    int myVatPercent;
    RebateType myRebateType;
    QMap<int, KpPriceAmount> myAmounts;
};

#endif // KPPRICE_H
