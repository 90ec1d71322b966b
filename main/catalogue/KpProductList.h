#ifndef KPPRODUCTLIST_H
#define KPPRODUCTLIST_H

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QtXml/QDomElement>

#include "KpAbstractProduct.h"

class KpCropRect;
class KpImage;
class KpNetworking;
class KpPluginResource;
class KpProductListData;

/** One page-count variant of a product. */
class KpPageVariation
{
public:
    KpPageVariation(int pageCount = 0, int productID = 0, int price = 0)
        : pageCount(pageCount), productID(productID), price(price) {}
    int pageCount;  ///< value of the variant's "pages" property
    int productID;  ///< the variant's product ID as a number
    int price;      ///< genuine price of one piece in cents
};

/**
 * The catalogue: the one process-wide object that holds the lab's products, read from
 * "productlist.xml" in the data root's configuration folder.
 *
 * Products are kept in ascending sort order; queries hand out plain pointers into the list,
 * valid while the product stays in the catalogue (hold a KpProductPtr to keep one longer).
 * A re-read after a master-data download builds a complete new catalogue and takes it over
 * only when it offers at least one product for the cart's product selector.
 *
 * The catalogue belongs to the window's thread, the only one that changes it.  Another thread
 * may read the products (lookups, properties, prices) while it holds productsLock() for
 * reading; every change of the catalogue's data holds it for writing.
 */
class KpProductList : public QObject
{
    Q_OBJECT

public:
    /** The catalogue; the first call creates and reads it. */
    static KpProductList* productList();
    static KpProductList* instance();
    /** True once the catalogue has been created (no reading is started). */
    static bool hasInstance();

    // --- reading -------------------------------------------------------------------------
    /** Reads "productlist.xml" into the catalogue. An unusable catalogue is fatal. */
    void updateProducts();
    /** Document element of "productlist.xml" of the configuration folder. */
    QDomElement loadDefaultProducts();
    /** Document element of an XML file; a null element when it cannot be read or parsed. */
    QDomElement loadProducts(const QString& path);
    /** Rebuilds the selector lists for the current product line. An empty cart selector
        list is fatal. */
    void updateProductNameList();
    /** True when the product line would leave the cart selector non-empty (check this
        before a change of product line is stored). */
    bool productLineOffersCartProducts(const QString& line) const;
    /** Downloads the master data and re-reads the catalogue. False when the download fails
        or the downloaded list offers no cart product (the old catalogue and file stay). */
    bool updateViaNet(KpNetworking* networking);
    /** Re-reads the catalogue file; the new catalogue replaces the current one only when it
        offers at least one cart product. False (and the old catalogue) otherwise. */
    bool reloadProducts();
    /** Empties the product list. */
    void clear();

    // --- lookup --------------------------------------------------------------------------
    /** First product with that product ID; null when none. */
    KpAbstractProduct* findProductByID(const QString& productID) const;
    /** Product of a name or generic name: of the products the lab sells (offeredProduct), the
        variant that carries the current global property values, else the last of that name;
        a name the lab sells no product of gives the product it lists, preferring the current
        values; for an unknown name the product of the first cart selector name. Null only when
        there is nothing to fall back to. */
    KpAbstractProduct* findProduct(const QString& name) const;
    /** As findProduct, but null for a name that no product carries (no fallback). */
    KpAbstractProduct* findKnownProduct(const QString& name) const;
    QList<KpAbstractProduct*> productListByType(const QString& type) const;
    QList<KpAbstractProduct*> productListByName(const QString& name) const;
    /** Name of the product of that name; empty when the name is unknown. */
    QString format(const QString& name) const;
    /** Product ID of the product of that name (with online false: its CD product ID where
        one is mapped); empty when the name is unknown. */
    QString productID(const QString& name, bool online = true) const;
    QString productIDForGenericName(const QString& genericName) const;
    QString findLowestProductID(const QString& name) const;
    QString fullProductName(const QString& productID) const;

    // --- prices, tax, currency -----------------------------------------------------------
    /** Price of one piece in cents; -1 when no product has the ID. */
    int priceByID(const QString& productID, bool genuine) const;
    /** Price of one piece in cents of the product of that name; -1 when unknown. */
    int price(const QString& name, bool genuine) const;
    /** Lowest price of the products of that name the lab offers (offeredProduct); differ tells
        whether their prices differ; -1 when it offers no product of the name. */
    int cheapestPrice(const QString& name, bool& differ, bool genuine) const;
    QString pricesAsString(const QString& name, bool genuine) const;
    bool genuineHasDifferentPrice() const;
    int vat() const;
    QString currency() const;
    QString currencySymbol() const;

    // --- picture quality -----------------------------------------------------------------
    int quality(const QString& name, const SmartPtr<KpImage>& image) const;
    int quality(const QString& name, const SmartPtr<KpImage>& image,
                const KpCropRect& crop) const;

    // --- selector lists ------------------------------------------------------------------
    const QStringList& productNames() const;
    const QStringList& complexProductNames() const;
    const QStringList& complexProductDescriptions() const;
    bool hasComplexProducts() const;
    /** Cart selector names followed by the complex-product names; refilled at each call. */
    const QStringList& deliverableProducts();
    /** True when the price list offers a product of that name for the cart: a name of the
        product selector or of the complex products (of the current product line). */
    bool offers(const QString& name) const;
    /** The product of that ID when the price list offers it for the cart: purchasable, of the
        current product line and of a name the selectors list (see offers); null for an ID it
        does not know and for a product it lists but does not offer.  An article without picture
        (gift wrap, a fee) counts while it is purchasable in the current product line.  The one
        rule by which cart lines count as no longer offered, at the start as after a new price
        list, and by which a name chooses, prices and writes a product. */
    KpAbstractProduct* offeredProduct(const QString& productID) const;
    /** The product a name chooses for the cart (findProduct): the one the lab sells with the
        current global values, else another it sells of that name; null when it sells none. */
    KpAbstractProduct* offeredProductForName(const QString& name) const;
    /** The current global values ("surface: glossy") that the product does not carry: empty when
        it agrees with them, as a product chosen by name does unless the lab no longer sells the
        variant they ask for. */
    QString unmetGlobalValues(const KpAbstractProduct* product) const;
    /** Changes whenever what the price list offers may have changed (a new catalogue, another
        product line, group sets read anew): views of the offer kept elsewhere are stale when
        the number they were made with differs. */
    static quint64 offerGeneration();
    static void noteOfferChanged();

    // --- default product -----------------------------------------------------------------
    /** The product name new pictures get, the same for the preferences, every add and every
        portal command: the name the cart set (setCartDefaultProduct) while it holds one, else
        the chosen default (chosenDefaultProduct). */
    QString defaultProduct();
    /** The default the customer chose (the preferences, a portal command), else the preferred
        format, the configured default format or the first name the lab sells. */
    QString chosenDefaultProduct();
    /** Chooses the default; a name the cart had set instead is forgotten. */
    bool setDefaultProduct(const QString& name);
    /** The name the cart's products call for while the chosen default does not go with them
        (mixing forbidden); empty when the chosen default does. */
    void setCartDefaultProduct(const QString& name);

    // --- variants and properties ---------------------------------------------------------
    QList<KpProductProperty*> sortedNonGlobalProperties() const;
    QStringList valuesForProductProperty(const QStringList& productIDs,
                                         const QString& propertyName) const;
    QStringList productGroupsForGenericName(const QString& genericName) const;
    QStringList productsForProductType(const QString& pattern) const;
    QStringList productsForPlugin(const QString& pattern) const;
    QStringList productsForPluginType(const QString& pattern) const;
    QStringList genericNamesForProductList(const QStringList& names) const;
    QStringList findProductIDsByProperties(const QString& name,
                                           const QMap<QString, QString>& properties) const;
    QMap<QString, QString> getProductIDsForPropertyVariation(const QString& productID,
                                                             const QString& internalName) const;
    /** The page-count variants of a product (see getProductIDsForPropertyVariation), each with
        its genuine price; empty for an unknown product or one without a "pages" property.
        Found once per catalogue and kept until the products change. */
    QList<KpPageVariation> getProductIDsForPagesVariation(const QString& productID) const;

    // --- files of a product --------------------------------------------------------------
    virtual QStringList pathsOfStandardProductFileResearch(const QString& productID,
                                                           const QStringList& folders,
                                                           const QString& subPath,
                                                           bool plainNamesAllowed,
                                                           const QStringList& names) const;
    QList<KpPluginResource> pluginStyles(const QString& productID) const;

    // --- global properties ---------------------------------------------------------------
    bool isGlobalProperty(const QString& property) const;
    QString globalPropertyValue(const QString& property) const;
    QStringList valuesForGlobalProperty(const QString& property) const;

    // --- price-list groups, CD mapping, date ---------------------------------------------
    /** Rebuilds the price-list categories and groups. */
    void updateProductPlugins();
    /** Product names of the price-list group of a display category. */
    QStringList getProductFromPlugin(const QString& category) const;
    /** The display categories, in catalogue order, each once. */
    QStringList priceListCategories() const;
    /** Reads "cdproduktmapping.xml" of the configuration folder. */
    void readCDProductMapping();
    QDate lastChangeDate() const;
    QString lastChange() const;
    /** The catalogue date text (the "lastchange" attribute, or "unknown"). */
    QString lastUpdated() const;

    /** All products in catalogue order (plain pointers into the list). */
    QList<KpAbstractProduct*> products() const;

    /** Held for writing while the catalogue's data change (a new catalogue taken over, the
        list emptied, the selector lists, the current global values); a thread other than the
        window's holds it for reading while it reads the products and the pointers it got.
        The window's thread reads without it. */
    QReadWriteLock& productsLock() const { return myProductsLock; }

public slots:
    // "property/value"; the value is all after the first "/".
    void setGlobalPropertyValue(const QString& propertyAndValue);
    // A value the property does not have is ignored.
    void setGlobalPropertyValue(const QString& property, const QString& value);

signals:
    void lastUpdateChanged(const QString& lastUpdated);
    /** The products were replaced (a new catalogue was taken over, or the list emptied):
        pointers into the old products are no longer the catalogue's. */
    void productsReplaced();

public:
    /** Forgets the catalogue so that the next productList() reads anew (tests only). */
    static void resetInstance();

private:
    KpProductList();
    ~KpProductList() override;

    /** Reads the document into a new catalogue; null when the document gives none. */
    KpProductListData* readCatalogue(const QDomElement& root) const;
    void takeOver(KpProductListData* data);
    void rebuildNameLists(KpProductListData* data, const QString& line) const;
    void fatalNoProducts();
    KpAbstractProduct* findByName(const QString& name, bool fallback) const;
    /** The rule of offeredProduct for a product of the list. */
    bool sells(const KpAbstractProduct* product) const;

    static KpProductList* theProductList;
    static quint64 theOfferGeneration;

    KpProductListData* d;
    mutable QReadWriteLock myProductsLock;
    QString myDefaultProductName;
    QString myCartDefaultProductName;
    QString myCurrency;
    QMap<QString, QString> myCDProductMapping;
    QStringList productInCartComplexSelectorList;
};

#endif // KPPRODUCTLIST_H
