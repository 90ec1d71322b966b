/*
 * Holds the common behaviour of a catalogue article: sizes, price and aspect ratios are settled at
 * construction, and later calls answer questions about scaling, print quality, capabilities and
 * product files. Size calculations start with turned(), so a picture is compared with the product
 * in matching orientation; quality() and calcOptimalSize() build on scale(). Price calls go to the
 * owned KpPrice, and file lookups go to KpProductFileResearch with the product as argument. An
 * empty or set plug-in name separates standard single-image products from complex ones.
 */
#include "KpAbstractProduct.h"
#include "KpProductFileResearch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPixmap>

#include "KpApplicationConfig.h"
#include "KpCropRatio.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpPrice.h"
#include "KpTR.h"

// A null price is replaced by a KpPrice of kind NONE, because the price methods use myPrice
// without a null test. Each pixel side of 0 takes its own default regardless of the other, so 0 x
// 3000 becomes 1600 x 3000 and counts as portrait. The price and the property records passed in
// belong to the product from here on.
KpAbstractProduct::KpAbstractProduct(
    const QString& type, const QString& productID, const QString& name, int widthPixel,
    int heightPixel, int widthCM, int heightCM, int sort, int vatpercent,
    const QString& categoryID, KpPrice* price, const QString& priceType,
    const KpProductPropertyMap& properties, const QStringList& productGroups,
    bool isFixedOrientation, bool allowRescale, int maximumAspectRatioHeight,
    int maximumAspectRatioWidth, int minimumAspectRatioHeight, int minimumAspectRatioWidth,
    const QString& defaultAspectRatio, const QStringList& cropFilters, bool isPurchasable,
    const QString& productLine, const QString& genericName, int weight, int dpi,
    const QString& pluginName, int pluginVersion, const QMap<QString, QString>& pluginProperties,
    const QString& pluginUrl, const QString& pluginType, int deliveryTime,
    const QString& deliveryTimeText, const QString& displayCategory)
    : myThumbnail(nullptr),
      myPrice(price ? price : new KpPrice(vatpercent, KpPrice::NONE)),
      myName(name),
      myWidthPixel(widthPixel == 0 ? 1600 : widthPixel),
      myHeightPixel(heightPixel == 0 ? 1200 : heightPixel),
      myWidthCM(widthCM),
      myHeightCM(heightCM),
      myWidthCropCM(0),
      myHeightCropCM(0),
      myProductID(productID),
      myType(type),
      mySort(sort),
      myVatpercent(vatpercent),
      myCategoryID(categoryID),
      myIsFixedOrientation(isFixedOrientation),
      myHasFreehand(false),
      myAllowRescale(allowRescale),
      myPriceType(priceType),
      myProperties(properties),
      myProductGroups(productGroups),
      myMaximumAspectRatioHeight(maximumAspectRatioHeight),
      myMaximumAspectRatioWidth(maximumAspectRatioWidth),
      myMinimumAspectRatioHeight(minimumAspectRatioHeight),
      myMinimumAspectRatioWidth(minimumAspectRatioWidth),
      myDefaultAspectRatio(nullptr),
      myIsPurchasable(isPurchasable),
      myProductLine(productLine),
      myGenericName(genericName.isEmpty() ? name : genericName),
      myWeight(weight),
      myDpi(dpi),
      myPluginName(pluginName),
      myPluginVersion(pluginVersion),
      myPluginProperties(pluginProperties),
      myPluginUrl(pluginUrl),
      myPluginType(pluginType),
      myDeliveryTime(deliveryTime),
      myDeliveryTimeText(deliveryTimeText),
      myDisplayCategory(displayCategory)
{
    // Must come after the initialisers: it reads the maximum ratio and the orientation flag, and
    // it gives this object to the ratios.
    buildAspectRatios(defaultAspectRatio, cropFilters);
}

// myDefaultAspectRatio is not deleted on its own, since it points into myAspectRatios. Maps handed
// out by properties() hold the same record pointers, so those pointers end with the product.
KpAbstractProduct::~KpAbstractProduct()
{
    delete myThumbnail;
    delete myPrice;
    qDeleteAll(myProperties);
    qDeleteAll(myAspectRatios);
}

void KpAbstractProduct::buildAspectRatios(const QString& defaultAspectRatio,
                                          const QStringList& cropFilters)
{
    // The list and its ratios are taken over here: each ratio is either deleted or kept in
    // myAspectRatios, and the list object itself is deleted after the loop.
    QList<KpAspectRatio*>* configured =
        KpApplicationConfig::instance()->aspectRatioList(QStringLiteral("aspectratios"));
    if (configured) {
        for (KpAspectRatio* ratio : *configured) {
            if (!ratio)
                continue;
            if (cropFilters.contains(ratio->name())) {
                delete ratio;
                continue;
            }
            ratio->setProduct(this);
            // When several ratios bear the default name, the last one wins. Without a match the
            // member stays null and defaultAspectRatio() falls back to the first entry.
            if (ratio->name() == defaultAspectRatio)
                myDefaultAspectRatio = ratio;
            myAspectRatios.append(ratio);
        }
        delete configured;
    }
    // Covers both a missing configuration and crop filters that removed every ratio. The
    // substitute is built from the product's maximum aspect ratio and is not entered as the
    // default; defaultAspectRatio() finds it as the first entry.
    if (myAspectRatios.isEmpty()) {
        KpAspectRatio* ratio = KpAspectRatio::createAspectRatio(
            QStringLiteral("standard"), true, myMaximumAspectRatioWidth,
            myMaximumAspectRatioHeight, QStringLiteral("autoratio"),
            KpTR::TRANSLATE(QCoreApplication::translate("KpAbstractProduct", "Fixed"),
                            QCoreApplication::translate("KpAbstractProduct", "@Fest")),
            myIsFixedOrientation);
        if (ratio) {
            ratio->setProduct(this);
            myAspectRatios.append(ratio);
        }
    }
}

KpAspectRatio* KpAbstractProduct::defaultAspectRatio() const
{
    if (myDefaultAspectRatio)
        return myDefaultAspectRatio;
    return myAspectRatios.isEmpty() ? nullptr : myAspectRatios.first();
}

// ---------------------------------------------------------------------------------------
// sizes and quality

QSize KpAbstractProduct::turned(const QSize& size) const
{
    // With a fixed orientation the picture stays as it lies: 3000 x 4000 on a 1600 x 1200 product
    // then scales to 900 x 1200. Otherwise it is turned to 4000 x 3000 and fills 1600 x 1200.
    if (myIsFixedOrientation)
        return size;
    const int orient = orientation();
    // Both comparisons are strict, so a square picture is never turned.
    if ((orient == 0 && size.height() > size.width()) ||
        (orient == 1 && size.width() > size.height()))
        return size.transposed();
    return size;
}

// Fits the turned size inside the product's pixels, or around them when expanding. For 3000 x 2000
// on 1600 x 1200 that is 1600 x 1066 or 1800 x 1200; the derived side is cut to a whole number.
QSize KpAbstractProduct::scale(const QSize& size, bool expanding) const
{
    QSize copy = turned(size);
    if (myWidthPixel == 0 || myHeightPixel == 0 || copy.width() == 0 || copy.height() == 0) {
        qDebug() << "KpAbstractProduct::scale --- WARNING name() =" << name()
                 << "width =" << myWidthPixel << "height =" << myHeightPixel
                 << "size.width() =" << size.width() << "size.height() =" << size.height();
        // QSize::scaled() answers the whole target for a size with a zero side. With 1 put in its
        // place the shape rule still applies, so 0 x 0 on 1600 x 1200 gives 1200 x 1200.
        if (copy.width() == 0)
            copy.setWidth(1);
        if (copy.height() == 0)
            copy.setHeight(1);
    }
    return copy.scaled(myWidthPixel, myHeightPixel,
                       expanding ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
}

QSize KpAbstractProduct::scaleCovering(const QSize& size) const
{
    const QSize own = turned(size);
    if (myWidthPixel <= 0 || myHeightPixel <= 0 || own.width() <= 0 || own.height() <= 0)
        return scale(size, false);
    // The two factors are compared by cross-multiplication, which avoids rounding, and in 64 bits,
    // because a product of two pixel counts can exceed an int.
    const qint64 w = own.width();
    const qint64 h = own.height();
    // The direction that needs the larger factor sets it; the other is rounded up.
    if (qint64(myWidthPixel) * h >= qint64(myHeightPixel) * w)
        return QSize(myWidthPixel, int((h * myWidthPixel + w - 1) / w));
    // Adding the divisor less one makes the integer division round up. For 1000 x 701 on 1600 x
    // 1200 the height needs the larger factor, and the width of 1711.8 becomes 1712.
    return QSize(int((w * myHeightPixel + h - 1) / h), myHeightPixel);
}

// Compares the picture's own pixels with those needed to fit the product, and the weaker side
// decides. A 1200 x 900 picture on 1600 x 1200 has the ratio 0.75 and gets level 2.
int KpAbstractProduct::quality(const QSize& size) const
{
    const QSize needed = scale(size, false);
    const QSize own = turned(size);
    // A very long picture can lose a side in scale(): 4000 x 1 on 1600 x 1200 needs 1600 x 0.
    // Answering 0 here also prevents a division by zero below.
    if (needed.width() <= 0 || needed.height() <= 0)
        return 0;
    const float rw = float(own.width()) / float(needed.width());
    const float rh = float(own.height()) / float(needed.height());
    const float r = qMin(rw, rh);
    // r stays single precision; the thresholds are double constants.
    if (r >= 1.0)
        return 4;
    // The float nearest to 0.8 or 0.6 lies just above the double, so exact hits pass: on 1600 x
    // 1200, 1280 x 960 gets 3 and 960 x 720 gets 2. The float nearest to 0.42 lies just below, so
    // 672 x 504 gets 0. Changing the type of r or of the constants moves these edges.
    if (r > 0.8)
        return 3;
    if (r > 0.6)
        return 2;
    if (r > 0.42)
        return 1;
    return 0;
}

int KpAbstractProduct::quality(const SmartPtr<KpImage>& image) const
{
    if (image.isNull())
        return 4;
    // Goes through the virtual size overload, so a derived class that overrides that one also
    // changes the result for pictures and crops.
    return quality(QSize(image->width(), image->height()));
}

int KpAbstractProduct::quality(const KpCropRect& crop) const
{
    // Only the cut-out counts, not the picture it comes from, so a tighter crop can lower the
    // level.
    return quality(QSize(crop.width(), crop.height()));
}

namespace {

// A picture far longer than wide (4000 x 1) keeps a side of less than one pixel when it is
// fitted into the product's size: it needs one pixel there, never none.  A product without a
// size of its own keeps what the scaling gives.
QSize atLeastOnePixel(const QSize& size, int productWidth, int productHeight)
{
    if (productWidth <= 0 || productHeight <= 0)
        return size;
    return size.expandedTo(QSize(1, 1));
}

} // namespace

// For 3000 x 2000 on 1600 x 1200 this answers 1,705,600 pixels, or 2,160,000 when expanding. A
// null QImage has size 0 x 0 and is scaled like 1 x 1, so unlike the null pointer below it does
// not answer 0.
int KpAbstractProduct::calcOptimalSize(QSize& sizeToFill, const QImage& image,
                                       bool expanding) const
{
    sizeToFill = atLeastOnePixel(scale(image.size(), expanding), myWidthPixel, myHeightPixel);
    return sizeToFill.width() * sizeToFill.height();
}

int KpAbstractProduct::calcOptimalSize(QSize& sizeToFill, const SmartPtr<KpImage>& image,
                                       bool expanding) const
{
    if (image.isNull())
        return 0;
    sizeToFill = atLeastOnePixel(scale(QSize(image->width(), image->height()), expanding), myWidthPixel,
                                 myHeightPixel);
    return sizeToFill.width() * sizeToFill.height();
}

// ---------------------------------------------------------------------------------------
// price

int KpAbstractProduct::price(bool genuine, KpDeliveryMethods::TransferType) const
{
    // The transfer type has no influence here; it is a parameter for derived classes whose price
    // depends on the delivery.
    return myPrice->price(genuine);
}

QString KpAbstractProduct::pricesAsString(bool genuine, KpDeliveryMethods::TransferType) const
{
    return myPrice->pricesAsString(genuine);
}

QString KpAbstractProduct::cheapestPriceAsString(bool genuine,
                                                 KpDeliveryMethods::TransferType) const
{
    return myPrice->cheapestPriceAsString(genuine);
}

int KpAbstractProduct::rebate(bool genuine, int quantity) const
{
    return myPrice->rebate(genuine, quantity);
}

int KpAbstractProduct::rebateType() const
{
    return int(myPrice->rebateType());
}

QString KpAbstractProduct::name() const
{
    return myName;
}

// ---------------------------------------------------------------------------------------
// capabilities

bool KpAbstractProduct::isPurchasable() const { return myIsPurchasable; }

bool KpAbstractProduct::includeProductInCartSelector() const
{
    // Both selectors ask virtual methods, so overriding isPurchasable() affects the two together.
    return isPurchasable() && isStandardSingleImageProduct();
}

bool KpAbstractProduct::includeProductInComplexProductSelector() const
{
    return isPurchasable() && isComplexProduct();
}

// In this group, hasQuality() and hasComplete() test the plug-in name directly, while
// canChangeProduct(), hasAspectRatio() and canFun() follow an override of
// isStandardSingleImageProduct().
bool KpAbstractProduct::isStandardSingleImageProduct() const { return myPluginName.isEmpty(); }
bool KpAbstractProduct::isComplexProduct() const { return !myPluginName.isEmpty(); }
bool KpAbstractProduct::hasQuality() const { return myPluginName.isEmpty(); }
bool KpAbstractProduct::hasComplete() const { return !myPluginName.isEmpty(); }
bool KpAbstractProduct::canChangeProduct() const { return isStandardSingleImageProduct(); }
bool KpAbstractProduct::hasAspectRatio() const { return isStandardSingleImageProduct(); }
bool KpAbstractProduct::canFun() const { return isStandardSingleImageProduct(); }
bool KpAbstractProduct::isOrderProduct() const { return false; }

// ---------------------------------------------------------------------------------------
// product line and properties

bool KpAbstractProduct::hasProductLine(const QString& line) const
{
    // An empty request matches any product. Products without a line and those of type "print"
    // belong to every line; the rest need an exact, case-sensitive match.
    if (line.isEmpty())
        return true;
    if (myProductLine.isEmpty())
        return true;
    if (myType == QLatin1String("print"))
        return true;
    return myProductLine == line;
}

QString KpAbstractProduct::getInternalPropertyValue(const QString& internalName) const
{
    if (internalName.isEmpty() || myProperties.isEmpty())
        return QString();
    // The map is not keyed by internal name, hence the scan in key order, which passes over null
    // records. A property found with an empty value looks the same to the caller as one not found.
    for (auto it = myProperties.constBegin(); it != myProperties.constEnd(); ++it) {
        if (it.value() && it.value()->internalName == internalName)
            return it.value()->value;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// product pictures and texts

// The files are looked up by the product-file research, in the resources and the plug-in's
// folders.

QStringList KpAbstractProduct::possibleFileNames(bool thumbnail) const
{
    return KpProductFileResearch::possibleFileNames(*this, thumbnail);
}

QString KpAbstractProduct::tryNames(const QStringList& baseNames, const QStringList& extensions) const
{
    return KpProductFileResearch::tryNames(*this, baseNames, extensions);
}

QString KpAbstractProduct::tryNames(const QString& suffix, const QStringList& extensions) const
{
    return KpProductFileResearch::tryNames(*this, suffix, extensions);
}

QString KpAbstractProduct::productImage(bool thumbnail) const
{
    return KpProductFileResearch::productImage(*this, thumbnail);
}

QString KpAbstractProduct::productText() const
{
    return KpProductFileResearch::productText(*this);
}

QStringList KpAbstractProduct::pathsOfStandardProductFileResearch(const QStringList& folders,
                                                                  const QString& suffix,
                                                                  bool plainNamesAllowed,
                                                                  const QStringList& extensions) const
{
    return KpProductFileResearch::pathsOfStandardProductFileResearch(*this, folders, suffix,
                                                                    plainNamesAllowed, extensions);
}

QStringList KpAbstractProduct::pathsOfStandardProductAspectFileResearch(const QString& name,
                                                                        const QStringList& folders,
                                                                        const QStringList& extensions)
{
    return KpProductFileResearch::pathsOfStandardProductAspectFileResearch(name, folders, extensions);
}

QPixmap* KpAbstractProduct::getThumbnail() const
{
    // A null result is not remembered, so the build is tried again on the next call. The pixmap
    // stays the product's property and callers must not delete it.
    if (!myThumbnail)
        myThumbnail = KpProductFileResearch::buildThumbnail(*this);
    return myThumbnail;
}
