#ifndef KPORDERITEM_H
#define KPORDERITEM_H

#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QPixmap>

#include "KpCropRect.h"
#include "KpImage.h"

class KpAbstractProduct;
class KpAspectRatio;
class KpCPRContainer;
class KpTheme;

// One line of the cart: a picture of the image store (or, for a complex product, a product
// container), the product ordered for it, the printed part of the picture (crop rectangle and
// aspect ratio) and the quantity, with the values the cart view shows.  The cart view reads
// and writes a line only through the roles 1110 to 1125.
//
// The product object is never kept: it is looked up by the product ID on every use, so that
// a new price list takes effect at once.  The aspect ratio belongs to a product, so the line
// holds a counting pointer to the product that owns its ratio: the ratio stays valid when the
// catalogue is read anew, until the cart hands the line the ratio of the new product.
class KpOrderItem : public QObject
{
    Q_OBJECT
public:
    enum Roles {
        AmountRole = 1110,
        ProductNameRole = 1112,
        PriceRole = 1113,
        QualityRole = 1114,
        CropRectRole = 1115,
        AspectRatioRole = 1116,
        CropIsSetRole = 1117,
        SizeTextRole = 1118,
        ImageWidthRole = 1119,
        ImageHeightRole = 1120,
        PropertiesRole = 1121,
        ProductIDRole = 1122,
        OriginalPathRole = 1124,
        HasWarningsRole = 1125
    };

    // A product ID, when given, chooses the product among those of the name (a book of a given
    // page count, say): the line is that product from the start.
    KpOrderItem(const KpImagePtr& image, const QString& productName, const KpCropRect& crop,
                KpAspectRatio* aspectRatio, int amount, bool add2WebAlbum,
                const QString& productID = QString());
    ~KpOrderItem() override;

    // Lets go of the container object (its working folder stays) and the cached thumbnail.
    void remove();

    // ---- picture and product ------------------------------------------------------------
    KpImagePtr image() const { return myImage; }
    // Replaces the picture (the crop is left to the caller); a null picture is refused.
    bool setImage(const KpImagePtr& image);
    // The catalogue name of the product.
    QString product() const { return myProductName; }
    // Takes the product of that name (the variant of the current global properties).
    bool setProduct(const QString& name);
    QString productID() const { return myProductID; }
    // Takes the product of that ID and re-fits aspect ratio and crop; an ID the catalogue
    // does not know is refused (false, nothing changed).
    bool setProductID(const QString& id);
    // The catalogue's product of the line's ID, or null.
    KpAbstractProduct* productObject() const;
    // False when the catalogue does not know the line's product ID (such a line has no
    // price and must not be ordered).
    bool isKnownProduct() const;
    // True when the lab's price list offers the line's product for the cart
    // (KpProductList::offeredProduct): false for an ID it does not know and for a product it
    // lists but no longer offers.  Such a line cannot be ordered, and the next start leaves it
    // out of the cart.
    bool isOffered() const;

    // ---- quantity, crop and aspect ratio ----------------------------------------------------
    int amount() const { return myAmount; }
    void setAmount(int amount);
    const KpCropRect& cropRect() const { return myCrop; }
    void setCropRect(const KpCropRect& crop);
    bool cropIsSet() const { return myCrop.isSet(); }
    KpAspectRatio* aspectRatio() const { return myAspectRatio; }
    // Takes the ratio; a ratio that differs from the old one re-centres the crop.
    bool setAspectRatio(KpAspectRatio* ratio);
    // Takes the product's ratio of that caption (the last one that has it), else its first.
    bool setAspectRatio(const QString& caption);
    // After the catalogue was read anew: takes the ratio of the same name (else of the same
    // caption) of the new product of the line's ID.  A line whose product is gone keeps its
    // ratio, which its old product keeps alive.
    void catalogueReplaced();
    // Makes the crop the largest area of the ratio, centred (with onlyIfSet only when the
    // crop is set), then fits the product's crop border into it.
    void resetCropRect(bool onlyIfSet);
    // The part of the picture the product prints, its crop border included.
    QRect productRect() const;
    // True when the line is sent as a cropped copy.
    bool needsCrop() const;

    bool add2WebAlbum() const { return myAdd2WebAlbum; }
    void setAdd2WebAlbum(bool on) { myAdd2WebAlbum = on; }
    QString referencesProductID() const { return myReferencedProductID; }
    void setReferencesProductID(const QString& id) { myReferencedProductID = id; }

    // ---- derived values ---------------------------------------------------------------------
    bool isComplete() const;
    bool hasWarnings() const;
    // The errors the product editor found in a complex product, kept in its container
    // ("warnings_serious.txt", one a line: pages or the layout file lost, pictures missing):
    // a damaged product cannot be ordered. Empty for a sound product and for prints.
    QStringList damage() const;
    // What the editor says can be done about that damage ("change", "files", "remake"; see
    // KpVerdictStamp::detailsFileName), and the full paths of the files it found missing.
    // A damaged product whose editor did not say: "remake".
    QStringList damageAdvice() const;
    QStringList damageFiles() const;
    // Print-quality level 0 to 4.
    int quality() const;
    // Unit price in cents for the cart's pricing mode; -1 for an unknown product.
    int price() const;
    int price(bool genuine) const;
    int vatPercent() const;
    QString format() const;
    double diskSpace() const;
    QStringList usedImageFilePaths() const;
    QPixmap pixmap();
    void invalidateThumb();
    // The size text by the configured unit ("none", "filename", "pixel", "cmpaper", "cmpic",
    // "cmreal").
    QString imageSizeText() const;
    QString imageSizeText(const QString& unit) const;
    // The values of the product's own properties, in name order, joined by ",".
    QString productProperties() const;
    // Hundredths of a centimetre as "10,5".
    static QString formatCMOutput(double value);

    // ---- roles of the cart model ----------------------------------------------------------
    QVariant getRole(int role) const;
    bool setRole(int role, const QVariant& value);

    // ---- complex products -----------------------------------------------------------------
    KpCPRContainer* container() const { return myContainer; }
    // Replaces the container by the working folder of that name (plug-in products only) in
    // the folder given, or in the container folder of the moment; whether that folder exists.
    bool setContainer(const QString& name, const QString& folder = QString());
    // Replaces the container by a copy of the source container (plug-in products only).
    bool copyFromContainer(KpCPRContainer* source);
    bool updateThemeData();
    QString themeTitle() const { return myThemeTitle; }
    void afterPluginModeHook();
    // The text of the child `element` of the XML file `file` in the container's theme folder.
    QString nodeFromThemefile(const QString& file, const QString& element) const;

signals:
    void productChanged();
    void amountChanged(int amount);
    void cropRectChanged();
    void imageChanged();

private:
    bool isPluginProduct() const;
    QSize measuredSize() const;
    QSizeF printedArea(const QSize& measured) const;
    void dropContainer();
    // Stores the ratio and holds the catalogue product whose ratio list it belongs to.
    void holdAspectRatio(KpAspectRatio* ratio);
    // The EXIF orientation (5 to 8) of a picture turned by a quarter whose line has a ratio
    // fixed in one orientation; 0 otherwise.
    unsigned int fixedRatioQuarterTurn() const;
    // The largest area of the line's ratio, centred in the picture (no crop border fitted).
    QRect centredLargestCrop() const;
    // True when the crop is what resetCropRect makes of the line as it is now.
    bool cropIsLargest() const;

    KpCPRContainer* myContainer;
    KpImagePtr myImage;
    QString myProductName;
    int myAmount;
    bool myAdd2WebAlbum;
    KpCropRect myCrop;
    KpAspectRatio* myAspectRatio;
    SmartPtr<KpAbstractProduct> myAspectRatioOwner;
    QString myProductID;
    QString myReferencedProductID;
    QPixmap myThumbnail;
    QString myThemeTitle;
    KpTheme* myTheme;
    // The last read of the product's damage file, and the file's path, size and time then.
    mutable QStringList myDamage;
    mutable QString myDamageStamp;
};

#endif // KPORDERITEM_H
