#ifndef KPABSTRACTPRODUCT_H
#define KPABSTRACTPRODUCT_H

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include "KpDeliveryMethods.h"
#include "KpProductProperty.h"
#include "SmartPtr.h"

class KpAspectRatio;
class KpCropRect;
class KpImage;
class KpPrice;
class QImage;
class QPixmap;

/**
 * One article of the lab's catalogue. Created by the product factory with all its values and
 * read-only afterwards (except its cached thumbnail); shared through SmartPtr.
 *
 * Ownership: the product owns its price, its property records, its aspect ratios and its
 * thumbnail; none of them is shared with another product.
 */
class KpAbstractProduct : public RefCounting
{
public:
    KpAbstractProduct(const QString& type, const QString& productID, const QString& name,
                      int widthPixel, int heightPixel, int widthCM, int heightCM, int sort,
                      int vatpercent, const QString& categoryID, KpPrice* price,
                      const QString& priceType, const KpProductPropertyMap& properties,
                      const QStringList& productGroups, bool isFixedOrientation,
                      bool allowRescale, int maximumAspectRatioHeight,
                      int maximumAspectRatioWidth, int minimumAspectRatioHeight,
                      int minimumAspectRatioWidth, const QString& defaultAspectRatio,
                      const QStringList& cropFilters, bool isPurchasable,
                      const QString& productLine, const QString& genericName, int weight,
                      int dpi, const QString& pluginName, int pluginVersion,
                      const QMap<QString, QString>& pluginProperties, const QString& pluginUrl,
                      const QString& pluginType, int deliveryTime,
                      const QString& deliveryTimeText, const QString& displayCategory);

    // --- virtual operations -------------------------------------------------------------
    /** Print-quality level 0..4 of a picture of that size on this product. */
    virtual int quality(const QSize& size) const;
    /** Base names of the product's picture files (thumbnail names first when asked). */
    virtual QStringList possibleFileNames(bool thumbnail) const;
    /** First file "<folder>/<base name>.<extension>" that exists, or empty text. */
    virtual QString tryNames(const QStringList& baseNames, const QStringList& extensions) const;
    /** First product file found with that name suffix, or empty text. */
    virtual QString tryNames(const QString& suffix, const QStringList& extensions) const;
    virtual ~KpAbstractProduct();

    virtual int price(bool genuine, KpDeliveryMethods::TransferType transferType
                                    = KpDeliveryMethods::MAIL) const;
    virtual QString pricesAsString(bool genuine, KpDeliveryMethods::TransferType transferType
                                                 = KpDeliveryMethods::MAIL) const;
    virtual QString cheapestPriceAsString(bool genuine,
                                          KpDeliveryMethods::TransferType transferType
                                          = KpDeliveryMethods::MAIL) const;
    virtual int rebate(bool genuine, int quantity) const;
    /** 0 none, 1 single, 2 scaled, 3 server. */
    virtual int rebateType() const;
    virtual QString name() const;
    /** 4 for an empty pointer, else the quality of the picture's size. */
    virtual int quality(const SmartPtr<KpImage>& image) const;
    virtual int quality(const KpCropRect& crop) const;
    /** sizeToFill becomes scale(picture size, expanding); answers its pixel count. */
    virtual int calcOptimalSize(QSize& sizeToFill, const QImage& image, bool expanding) const;
    /** As above; an empty pointer answers 0 and leaves sizeToFill unchanged. */
    virtual int calcOptimalSize(QSize& sizeToFill, const SmartPtr<KpImage>& image,
                                bool expanding) const;
    /** Path of the product picture (thumbnail picture when asked), or empty text. */
    virtual QString productImage(bool thumbnail) const;
    /** The product's description text, or empty text. */
    virtual QString productText() const;

    virtual bool isPurchasable() const;
    virtual bool includeProductInCartSelector() const;
    virtual bool includeProductInComplexProductSelector() const;
    virtual bool isStandardSingleImageProduct() const;
    virtual bool isComplexProduct() const;
    virtual bool hasQuality() const;
    virtual bool hasComplete() const;
    virtual bool hasImageSizeText() const = 0;
    virtual bool canChangeProduct() const;
    virtual bool hasAspectRatio() const;
    virtual bool canEdit() const = 0;
    virtual bool canEditProperties() const = 0;
    virtual bool canFun() const;
    virtual bool isOrderProduct() const;

    /** Paths of the product's own files in the folders (see the file lookup rules). */
    virtual QStringList pathsOfStandardProductFileResearch(const QStringList& folders,
                                                           const QString& suffix,
                                                           bool plainNamesAllowed,
                                                           const QStringList& extensions) const;
    /** The product's thumbnail, built on first use and kept; null when there is none. */
    virtual QPixmap* getThumbnail() const;

    // --- file lookup helper ---------------------------------------------------------------
    static QStringList pathsOfStandardProductAspectFileResearch(const QString& name,
                                                                const QStringList& folders,
                                                                const QStringList& extensions);

    // --- accessors ----------------------------------------------------------------------
    QString productID() const { return myProductID; }
    QString type() const { return myType; }
    QString genericName() const { return myGenericName; }
    int sort() const { return mySort; }

    int widthPixel() const { return myWidthPixel; }
    int heightPixel() const { return myHeightPixel; }
    int widthCM() const { return myWidthCM; }
    int heightCM() const { return myHeightCM; }
    int widthCropCM() const { return myWidthCropCM; }
    int heightCropCM() const { return myHeightCropCM; }
    void setWidthCropCM(int value) { myWidthCropCM = value; }
    void setHeightCropCM(int value) { myHeightCropCM = value; }
    /** True when widthCropCM or heightCropCM is not 0. */
    bool hasCropBorder() const { return myWidthCropCM != 0 || myHeightCropCM != 0; }

    /** 0 landscape or square, 1 portrait. */
    int orientation() const { return myWidthPixel < myHeightPixel ? 1 : 0; }
    int longEdge() const { return qMax(myWidthPixel, myHeightPixel); }
    int shortEdge() const { return qMin(myWidthPixel, myHeightPixel); }

    int vatpercent() const { return myVatpercent; }
    QString categoryID() const { return myCategoryID; }
    bool isFixedOrientation() const { return myIsFixedOrientation; }
    bool hasFreehand() const { return myHasFreehand; }
    bool allowRescale() const { return myAllowRescale; }
    QString priceType() const { return myPriceType; }
    const KpPrice* getPrice() const { return myPrice; }

    /** A copy of the map; the records themselves stay owned by the product. */
    KpProductPropertyMap properties() const { return myProperties; }
    QStringList productGroups() const { return myProductGroups; }

    int maximumAspectRatioHeight() const { return myMaximumAspectRatioHeight; }
    int maximumAspectRatioWidth() const { return myMaximumAspectRatioWidth; }
    int minimumAspectRatioHeight() const { return myMinimumAspectRatioHeight; }
    int minimumAspectRatioWidth() const { return myMinimumAspectRatioWidth; }

    /** The product's own ratios (never empty); callers must not change the list. */
    const QList<KpAspectRatio*>& getAspectRatioList() const { return myAspectRatios; }
    /** The default ratio, else the first of the list. */
    KpAspectRatio* defaultAspectRatio() const;

    QString productLine() const { return myProductLine; }
    int weight() const { return myWeight; }
    int dpi() const { return myDpi; }
    QString pluginName() const { return myPluginName; }
    int pluginVersion() const { return myPluginVersion; }
    QMap<QString, QString> pluginProperties() const { return myPluginProperties; }
    QString pluginUrl() const { return myPluginUrl; }
    QString pluginType() const { return myPluginType; }
    int deliveryTime() const { return myDeliveryTime; }
    QString deliveryTimeText() const { return myDeliveryTimeText; }
    QString displayCategory() const { return myDisplayCategory; }

    /** The size a picture of that size should have for this product. */
    QSize scale(const QSize& size, bool expanding) const;
    /** The smallest size of the same shape that reaches the product's pixels in both
        directions, rounded up (so that scaling a picture into it keeps both), turned to the
        product's orientation; scale(size, false) when the product names no pixel size. */
    QSize scaleCovering(const QSize& size) const;
    /** True when the product belongs to the product line (see the rules in the source). */
    bool hasProductLine(const QString& line) const;
    /** Value of the property with that internal name (first in name order); else empty. */
    QString getInternalPropertyValue(const QString& internalName) const;

private:
    KpAbstractProduct(const KpAbstractProduct&) = delete;
    KpAbstractProduct& operator=(const KpAbstractProduct&) = delete;

    void buildAspectRatios(const QString& defaultAspectRatio, const QStringList& cropFilters);
    /** The size turned to the product's orientation (unless the orientation is fixed). */
    QSize turned(const QSize& size) const;

    mutable QPixmap* myThumbnail;
    KpPrice* myPrice;
    QString myName;
    int myWidthPixel;
    int myHeightPixel;
    int myWidthCM;
    int myHeightCM;
    int myWidthCropCM;
    int myHeightCropCM;
    QString myProductID;
    QString myType;
    int mySort;
    int myVatpercent;
    QString myCategoryID;
    bool myIsFixedOrientation;
    bool myHasFreehand;
    bool myAllowRescale;
    QString myPriceType;
    KpProductPropertyMap myProperties;
    QStringList myProductGroups;
    int myMaximumAspectRatioHeight;
    int myMaximumAspectRatioWidth;
    int myMinimumAspectRatioHeight;
    int myMinimumAspectRatioWidth;
    QList<KpAspectRatio*> myAspectRatios;
    KpAspectRatio* myDefaultAspectRatio;
    bool myIsPurchasable;
    QString myProductLine;
    QString myGenericName;
    int myWeight;
    int myDpi;
    QString myPluginName;
    int myPluginVersion;
    QMap<QString, QString> myPluginProperties;
    QString myPluginUrl;
    QString myPluginType;
    int myDeliveryTime;
    QString myDeliveryTimeText;
    QString myDisplayCategory;
};

typedef SmartPtr<KpAbstractProduct> KpProductPtr;

#endif // KPABSTRACTPRODUCT_H
