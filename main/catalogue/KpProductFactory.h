#ifndef KPPRODUCTFACTORY_H
#define KPPRODUCTFACTORY_H

#include <QMap>
#include <QString>
#include <QStringList>

#include "KpProductProperty.h"

class KpAbstractProduct;
class KpPrice;

/** Turns the type word of a catalogue record into the product class and builds it. */
class KpProductFactory
{
public:
    /**
     * A new product of the class of the type word, or null for a word that names no
     * product type. The factory takes over the price and the property records in either
     * case: a refused record's price and properties are deleted here. The caller takes the
     * product into a counting pointer.
     */
    KpAbstractProduct* createProduct(
        const QString& type, const QString& productID, const QString& name, int widthPixel,
        int heightPixel, int widthCM, int heightCM, int widthCropCM, int heightCropCM,
        int sort, int vatpercent, const QString& categoryID, KpPrice* price,
        const QString& priceType, const KpProductPropertyMap& properties,
        const QStringList& productGroups, bool isFixedOrientation, bool allowRescale,
        int maximumAspectRatioHeight, int maximumAspectRatioWidth,
        int minimumAspectRatioHeight, int minimumAspectRatioWidth,
        const QString& defaultAspectRatio, const QStringList& cropFilters, bool isPurchasable,
        const QString& productLine, const QString& genericName, int weight, int dpi,
        const QString& pluginName, int pluginVersion,
        const QMap<QString, QString>& pluginProperties, const QString& pluginUrl,
        const QString& pluginType, int deliveryTime, const QString& deliveryTimeText,
        const QString& displayCategory) const;

    /** The type words, in the order in which they are compared. */
    static QStringList typeWords();
};

#endif // KPPRODUCTFACTORY_H
