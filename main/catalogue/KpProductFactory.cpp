/*
 * Picks the product class that goes with a catalogue type word and builds the object, so that the
 * caller handles the abstract product alone. createProduct walks a static table that pairs a word
 * with an instance of the make template, hands the arguments on to the matching entry and sets the
 * two crop sizes on the result afterwards. Price and property records travel as raw pointers: they
 * go to the new product, or are deleted here when no entry matches. typeWords keeps the same words
 * in a separate list, so a new type needs an entry in both places.
 */
#include "KpProductFactory.h"

#include <QDebug>

#include "KpPrice.h"
#include "KpProductTypes.h"

namespace {
// Wraps the constructor call in a plain function, because a constructor has no address that could
// stand in the table. A class named there must offer a constructor with exactly this parameter
// order; several neighbours are int, so a swapped pair would compile unnoticed.
template <class T>
KpAbstractProduct* make(
    const QString& type, const QString& productID, const QString& name, int widthPixel,
    int heightPixel, int widthCM, int heightCM, int sort, int vatpercent,
    const QString& categoryID, KpPrice* price, const QString& priceType,
    const KpProductPropertyMap& properties, const QStringList& productGroups,
    bool isFixedOrientation, bool allowRescale, int maxH, int maxW, int minH, int minW,
    const QString& defaultAspectRatio, const QStringList& cropFilters, bool isPurchasable,
    const QString& productLine, const QString& genericName, int weight, int dpi,
    const QString& pluginName, int pluginVersion, const QMap<QString, QString>& pluginProperties,
    const QString& pluginUrl, const QString& pluginType, int deliveryTime,
    const QString& deliveryTimeText, const QString& displayCategory)
{
    return new T(type, productID, name, widthPixel, heightPixel, widthCM, heightCM, sort,
                 vatpercent, categoryID, price, priceType, properties, productGroups,
                 isFixedOrientation, allowRescale, maxH, maxW, minH, minW, defaultAspectRatio,
                 cropFilters, isPurchasable, productLine, genericName, weight, dpi, pluginName,
                 pluginVersion, pluginProperties, pluginUrl, pluginType, deliveryTime,
                 deliveryTimeText, displayCategory);
}
} // namespace

QStringList KpProductFactory::typeWords()
{
    // Kept by hand beside the table in createProduct; the order here must follow the entries
    // there, since the header promises the order of comparison.
    return { QStringLiteral("image"),  QStringLiteral("fun"),        QStringLiteral("order"),
             QStringLiteral("fee"),    QStringLiteral("poster"),     QStringLiteral("shipment"),
             QStringLiteral("voucher"), QStringLiteral("other"),     QStringLiteral("thirdparty"),
             QStringLiteral("print"),  QStringLiteral("download"),   QStringLiteral("art"),
             QStringLiteral("base") };
}

KpAbstractProduct* KpProductFactory::createProduct(
    const QString& type, const QString& productID, const QString& name, int widthPixel,
    int heightPixel, int widthCM, int heightCM, int widthCropCM, int heightCropCM, int sort,
    int vatpercent, const QString& categoryID, KpPrice* price, const QString& priceType,
    const KpProductPropertyMap& properties, const QStringList& productGroups,
    bool isFixedOrientation, bool allowRescale, int maximumAspectRatioHeight,
    int maximumAspectRatioWidth, int minimumAspectRatioHeight, int minimumAspectRatioWidth,
    const QString& defaultAspectRatio, const QStringList& cropFilters, bool isPurchasable,
    const QString& productLine, const QString& genericName, int weight, int dpi,
    const QString& pluginName, int pluginVersion, const QMap<QString, QString>& pluginProperties,
    const QString& pluginUrl, const QString& pluginType, int deliveryTime,
    const QString& deliveryTimeText, const QString& displayCategory) const
{
    // Must match the signature of make parameter by parameter, or the template addresses in the
    // table do not convert to it.
    typedef KpAbstractProduct* (*Maker)(
        const QString&, const QString&, const QString&, int, int, int, int, int, int,
        const QString&, KpPrice*, const QString&, const KpProductPropertyMap&,
        const QStringList&, bool, bool, int, int, int, int, const QString&, const QStringList&,
        bool, const QString&, const QString&, int, int, const QString&, int,
        const QMap<QString, QString>&, const QString&, const QString&, int, const QString&,
        const QString&);

    static const struct { const char* word; Maker maker; } table[] = {
        { "image", &make<KpProductImage> },
        { "fun", &make<KpProductFun> },
        { "order", &make<KpProductOrder> },
        { "fee", &make<KpProductFee> },
        { "poster", &make<KpProductPoster> },
        { "shipment", &make<KpProductShipment> },
        { "voucher", &make<KpProductVoucher> },
        { "other", &make<KpProductOther> },
        { "thirdparty", &make<KpProductThirdparty> },
        { "print", &make<KpProductPrint> },
        { "download", &make<KpProductDownload> },
        { "art", &make<KpProductArt> },
        { "base", &make<KpProductBase> },
    };

    for (const auto& entry : table) {
        // The comparison is exact and case-sensitive: "Image" finds no entry and the record is
        // refused.
        if (type != QLatin1String(entry.word))
            continue;
        KpAbstractProduct* product = entry.maker(
            type, productID, name, widthPixel, heightPixel, widthCM, heightCM, sort,
            vatpercent, categoryID, price, priceType, properties, productGroups,
            isFixedOrientation, allowRescale, maximumAspectRatioHeight,
            maximumAspectRatioWidth, minimumAspectRatioHeight, minimumAspectRatioWidth,
            defaultAspectRatio, cropFilters, isPurchasable, productLine, genericName, weight,
            dpi, pluginName, pluginVersion, pluginProperties, pluginUrl, pluginType,
            deliveryTime, deliveryTimeText, displayCategory);
        // The crop size is not among the constructor's parameters, so it has to be set before the
        // product leaves here.
        product->setWidthCropCM(widthCropCM);
        product->setHeightCropCM(heightCropCM);
        return product;
    }

    qDebug().noquote() << QStringLiteral("Warning: unknown product type %1").arg(type);
    // qDeleteAll frees the records but leaves the caller's map as it is, so after a null result
    // the caller must not touch its price or property pointers again.
    delete price;
    qDeleteAll(properties);
    return nullptr;
}
