/*
 * Reads the product catalogue from XML and answers questions about products, prices, variants,
 * defaults and global property values. One reading fills a separate data object, which replaces
 * the current one as a whole once it offers at least one product for the cart; otherwise the
 * previous data stays. Name lists for the current product line are derived from the products, and
 * offers, sells and the default product rest on them. Lookups hand out raw pointers owned by
 * counting pointers in the data, so callers must not keep them across a reload. A growing
 * generation number marks changes of the offer.
 */
#include "KpProductList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtXml/QDomDocument>

#include <algorithm>

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpDiscSpace.h"
#include "KpFatal.h"
#include "KpImage.h"
#include "KpMasterDataFile.h"
#include "KpMessageBox.h"
#include "KpMessageText.h"
#include "KpNetworking.h"
#include "KpPlatformIndependent.h"
#include "KpPluginResource.h"
#include "KpPrice.h"
#include "KpProductFactory.h"
#include "KpTR.h"

/** Everything one reading of the catalogue file produces; swapped as a whole. */
class KpProductListData
{
public:
    // Kept ascending by sort number; readCatalogue relies on this for its binary search, and
    // lookups that take the first match depend on the order.
    QList<KpProductPtr> products;
    // The last positive rate read, in hundredths of a percent: 1900 is 19 %.
    int myVat = 0;
    QString lastUpdated;
    bool genuineDifferent = false;

    // These three lists are derived from the products for one product line and hold each name
    // once; rebuildNameLists fills them anew.
    QStringList productInCartSelectorList;
    QStringList productInComplexSelectorList;
    QStringList productInComplexSelectorListAsDescription;

    // The value now in force for each global property; globalValues below holds all values on
    // offer, sorted as text.
    QMap<QString, QString> currentGlobalValues;
    QMap<QString, QStringList> globalValues;
    // Borrowed pointers: the records belong to the products. Of several products with a property
    // of the same name, one record is kept.
    QMap<QString, KpProductProperty*> nonGlobalProperties;

    QMap<QString, QStringList> priceListGroups;
    QStringList priceListCategories;

    // The page variants asked for, by product ID: each found once per catalogue.  Readers in
    // other threads fill it too, hence a lock of its own.
    QHash<QString, QList<KpPageVariation>> pageVariations;
    QMutex pageVariationsLock;
};

KpProductList* KpProductList::theProductList = nullptr;
// Static and not part of the instance, so the count goes on rising across resetInstance and an old
// number cannot come up again for a new list.
quint64 KpProductList::theOfferGeneration = 0;

namespace {

const char* const catalogueFileName = "productlist.xml";
const char* const cdMappingFileName = "cdproduktmapping.xml";

QString tr(const char* text)
{
    return QCoreApplication::translate("KpProductList", text);
}

// A missing child gives a null element, whose text is empty, so callers need no check of their
// own.
QString childText(const QDomElement& parent, const char* name)
{
    return parent.firstChildElement(QLatin1String(name)).text();
}

int childInt(const QDomElement& parent, const char* name)
{
    return childText(parent, name).toInt(); // empty or not a number: 0
}

bool childFlag(const QDomElement& parent, const char* name)
{
    bool ok = false;
    const int value = childText(parent, name).toInt(&ok);
    return ok && value == 1; // "true" and every other text are false
}

// Adds one entry per child element, an empty one where "name" is missing.
QStringList childNames(const QDomElement& container)
{
    QStringList names;
    for (QDomElement e = container.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(childText(e, "name"));
    return names;
}

QString configPath(const char* fileName)
{
    return KpConfig::instance()->addConfigPath(QLatin1String(fileName));
}

/** Appends each text once, keeping the order of first appearance. */
class UniqueList
{
public:
    // Holds a reference, so the list must outlive this object and must not be changed past it.
    // Texts already in the list count as seen.
    explicit UniqueList(QStringList& list) : myList(list)
    {
        mySeen = QSet<QString>(list.cbegin(), list.cend());
    }
    void add(const QString& text)
    {
        if (!mySeen.contains(text)) {
            mySeen.insert(text);
            myList.append(text);
        }
    }

private:
    QStringList& myList;
    QSet<QString> mySeen;
};

/** The child elements of one product by name (the first of each name), read in one pass. */
class ChildIndex
{
public:
    // Saves a scan of all children for each of the many fields of a record. Keeping the first of
    // each name gives the same answer as firstChildElement with that name.
    explicit ChildIndex(const QDomElement& parent)
    {
        for (QDomElement c = parent.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString tag = c.tagName();
            if (!myChildren.contains(tag))
                myChildren.insert(tag, c);
        }
    }
    // An absent name yields a null element; text then gives an empty string, integer 0 and flag
    // false.
    QDomElement element(const char* name) const { return myChildren.value(QLatin1String(name)); }
    QString text(const char* name) const { return element(name).text(); }
    int integer(const char* name) const { return text(name).toInt(); }
    bool flag(const char* name) const
    {
        bool ok = false;
        const int value = text(name).toInt(&ok);
        return ok && value == 1;
    }

private:
    QHash<QString, QDomElement> myChildren;
};

// True when each property equals the current value under its name. A property without a current
// value is compared with empty text, so it agrees only if it is empty itself. A product without
// properties always agrees.
bool propertiesAgreeWithGlobals(const KpAbstractProduct* product,
                                const QMap<QString, QString>& current)
{
    const KpProductPropertyMap properties = product->properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!it.value())
            continue;
        if (it.value()->value != current.value(it.key()))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// the instance

KpProductList::KpProductList()
    : QObject(nullptr), d(new KpProductListData)
{
}

KpProductList::~KpProductList()
{
    delete d;
}

// Creates and fills the list on the first call. The pointer is set before reading starts, so a
// nested call during the reading gets the same object instead of starting a second one.
KpProductList* KpProductList::productList()
{
    if (!theProductList) {
        theProductList = new KpProductList;
        // Recorded before reading, so that a fatal stop during the first reading leaves a
        // valid (empty) catalogue behind.
        theProductList->updateProducts();
        theProductList->updateProductPlugins();
        theProductList->myCurrency = KpApplicationConfig::instance()->currency();
        theProductList->readCDProductMapping();
    }
    return theProductList;
}

KpProductList* KpProductList::instance()
{
    return productList();
}

// Lets callers ask without triggering the first reading, which productList would start.
bool KpProductList::hasInstance()
{
    return theProductList != nullptr;
}

// Pointers to the list or to products not held by a counting pointer are invalid afterwards. The
// next call of productList reads everything again.
void KpProductList::resetInstance()
{
    delete theProductList;
    theProductList = nullptr;
    noteOfferChanged();
}

// A caller that keeps results derived from the list can store this number and discard them when it
// has changed.
quint64 KpProductList::offerGeneration()
{
    return theOfferGeneration;
}

void KpProductList::noteOfferChanged()
{
    ++theOfferGeneration;
}

// ---------------------------------------------------------------------------------------
// reading

QDomElement KpProductList::loadDefaultProducts()
{
    return loadProducts(configPath(catalogueFileName));
}

// A file that cannot be opened or parsed gives a null element. readCatalogue turns that into data
// without products, which reloadProducts refuses, so this failure needs no handling of its own.
QDomElement KpProductList::loadProducts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QDomElement();
    QDomDocument document;
    if (!document.setContent(&file))
        return QDomElement();
    return document.documentElement();
}

void KpProductList::updateProducts()
{
    if (reloadProducts())
        return;
    // The cart list still belongs to the data in use before the attempt. If it is empty, this was
    // a first reading and there is nothing to fall back on.
    if (d->productInCartSelectorList.isEmpty())
        fatalNoProducts();
    qWarning() << "KpProductList::updateProducts --- WARNING: the product list offers no product,"
                  " the previous product list stays in use.";
}

// Builds the new data aside and checks it before anything in use is touched; on false the previous
// data is unchanged. The cart list decides, so a catalogue with complex products alone is refused
// too. The signals go out after the swap and after the locks are released, so listeners see the
// new list and may read it.
bool KpProductList::reloadProducts()
{
    KpProductListData* data = readCatalogue(loadDefaultProducts());
    rebuildNameLists(data, KpConfig::instance()->productLine());
    if (data->productInCartSelectorList.isEmpty()) {
        qWarning() << "KpProductList::reloadProducts --- WARNING: no product for the shopping"
                      " cart in" << configPath(catalogueFileName);
        delete data;
        return false;
    }
    takeOver(data);
    updateProductPlugins();
    emit productsReplaced();
    if (!d->lastUpdated.isEmpty())
        emit lastUpdateChanged(lastChange());
    return true;
}

// Takes ownership of the data and deletes the old one. Carrying over the user's choices must come
// before the swap, because both sets of values are needed for it.
void KpProductList::takeOver(KpProductListData* data)
{
    const QWriteLocker writing(&myProductsLock);
    // A global value the user chose stays current when the new list still offers it.
    for (auto it = d->currentGlobalValues.constBegin(); it != d->currentGlobalValues.constEnd();
         ++it) {
        // If the user chose "matt" and the new list still has "matt" under that property, it
        // overrides the default found while reading; a value that has gone leaves the new default
        // in place.
        if (data->globalValues.value(it.key()).contains(it.value()))
            data->currentGlobalValues[it.key()] = it.value();
    }
    KpProductListData* old = d;
    d = data;
    delete old; // products still held elsewhere live on through their counting pointers
    noteOfferChanged();
}

// Turns the XML records into a new data object that the caller owns; the list in use is not
// touched. The name lists stay empty here, since they depend on the product line and are built by
// rebuildNameLists.
KpProductListData* KpProductList::readCatalogue(const QDomElement& root) const
{
    KpProductListData* data = new KpProductListData;

    // Accepts the "content" element as the root or directly below it. With a null root the loop
    // below finds no record.
    QDomElement content = root;
    if (content.tagName() != QLatin1String("content"))
        content = root.firstChildElement(QStringLiteral("content"));

    if (content.hasAttribute(QStringLiteral("lastchange")))
        data->lastUpdated = content.attribute(QStringLiteral("lastchange"));
    else
        data->lastUpdated = KpTR::TRANSLATE(tr("unknown"), tr("@unbekannt"));

    KpApplicationConfig* config = KpApplicationConfig::instance();
    const QStringList showTypes = config->showProductTypes();
    const QMap<QString, QString> propertyDefaults = config->propertiesDefaults();
    KpProductFactory factory;

    for (QDomElement record = content.firstChildElement(); !record.isNull();
         record = record.nextSiblingElement()) {
        const ChildIndex e(record);
        const QString type = e.text("type");
        // An empty configuration list lets all types pass. Skipping happens before price and
        // properties are allocated, so nothing has to be freed.
        if (!showTypes.isEmpty() && !showTypes.contains(type))
            continue;

        const QString productID = e.text("productID");
        const bool isPurchasable = e.flag("isPurchasable");
        const int sort = e.integer("sort");
        // Handed to the factory in the place of the product's name, so the texts that name lookups
        // compare come from this element.
        const QString description = e.text("description");
        const QString productLine = e.text("productLine");
        const QString genericName = e.text("genericName");
        const int weight = e.integer("weight");
        const int dpi = e.integer("dpi");
        const int heightPixel = e.integer("heightPixel");
        const int widthPixel = e.integer("widthPixel");
        const int heightCM = e.integer("heightCM");
        const int widthCM = e.integer("widthCM");
        const int heightCropCM = e.integer("heightCropCM");
        const int widthCropCM = e.integer("widthCropCM");
        const QString rebateType = e.text("rebateType");
        const QString defaultAspectRatio = e.text("defaultAspectRatio");
        const int maximumAspectRatioHeight = e.integer("maximumAspectRatioHeight");
        const int maximumAspectRatioWidth = e.integer("maximumAspectRatioWidth");
        const int minimumAspectRatioHeight = e.integer("minimumAspectRatioHeight");
        const int minimumAspectRatioWidth = e.integer("minimumAspectRatioWidth");
        const bool isFixedOrientation = e.flag("isFixedOrientation");
        const bool allowRescale = e.flag("allowRescale");
        const QString priceType = e.text("priceType");
        const int vatpercent = e.integer("vatpercent");
        const QString categoryID = e.text("categoryID");

        // Price tiers.
        KpPrice* price = new KpPrice(vatpercent, KpPrice::stringToRebateType(rebateType));
        const QDomElement prices = e.element("prices");
        // A "prices" element takes precedence, and the single "price" and "priceGenuine" fields
        // are then not read. Without it they form one tier with quantity 0.
        if (!prices.isNull()) {
            for (QDomElement p = prices.firstChildElement(); !p.isNull();
                 p = p.nextSiblingElement()) {
                const KpPriceAmount amount(childInt(p, "quantity"), childInt(p, "amount"),
                                           childInt(p, "genuineAmount"));
                price->addPriceAmount(amount);
                // A tier with 500 and no genuine amount carries 500 in both fields and does not
                // set the flag; 500 and 450 do. One such tier is enough for the whole catalogue.
                if (amount.genuineDifferent())
                    data->genuineDifferent = true;
            }
        } else {
            price->addPriceAmount(
                KpPriceAmount(0, e.integer("price"), e.integer("priceGenuine")));
        }
        // A product without tiers (an empty "prices" element) stays in the catalogue: shipment
        // and voucher products are looked up by ID; its price answers 0 with a warning.

        // Properties.
        KpProductPropertyMap properties;
        // Collected apart first: if the factory refuses the record it deletes the properties, and
        // pointers already in the shared map would be left dangling.
        QList<KpProductProperty*> nonGlobal;
        const QDomElement propertiesElement = e.element("properties");
        for (QDomElement p = propertiesElement.firstChildElement(); !p.isNull();
             p = p.nextSiblingElement()) {
            KpProductProperty* property = new KpProductProperty(
                childText(p, "name"), childText(p, "value"), childFlag(p, "isMutable"),
                childText(p, "internalName"), childInt(p, "sort"));
            const QString& name = property->name;
            // A later property of that name wins; the earlier one goes everywhere it was kept.
            if (KpProductProperty* replaced = properties.value(name, nullptr)) {
                // Must come before the delete, or the list would keep a pointer to a freed record.
                nonGlobal.removeAll(replaced);
                delete replaced;
            }
            properties.insert(name, property);

            if (childFlag(p, "isGlobal")) {
                QStringList& values = data->globalValues[name];
                // The current value is set only when a value is new to the list, so repeated
                // values do not move it.
                if (!values.contains(property->value)) {
                    values.append(property->value);
                    std::sort(values.begin(), values.end());
                    // Without a configured default the last new value stays current: glossy, matt,
                    // silk ends at silk. With the default matt, glossy is current at first, then
                    // matt, and silk no longer changes it. The message below can appear while the
                    // default's record has yet to be read.
                    data->currentGlobalValues[name] = property->value;
                    if (propertyDefaults.contains(name)) {
                        const QString confDefValue = propertyDefaults.value(name);
                        if (values.contains(confDefValue))
                            data->currentGlobalValues[name] = confDefValue;
                        else
                            qDebug() << "KpProductList::updateProducts --- WARNING confDefValue"
                                     << confDefValue << "not in StringList" << values;
                    }
                }
            } else {
                nonGlobal.append(property);
            }
        }

        // Plug-in data and lists.
        const QDomElement pluginData = e.element("pluginData");
        // A product without plug-in data gets empty texts and version 0; an empty plug-in name
        // marks it as an ordinary product elsewhere in this class.
        const QString pluginName = childText(pluginData, "pluginName");
        const int pluginVersion = childInt(pluginData, "pluginVersion");
        QMap<QString, QString> pluginProperties;
        const QDomElement pluginPropertiesElement =
            pluginData.firstChildElement(QStringLiteral("pluginProperties"));
        // Of several entries with one key the last one counts.
        for (QDomElement p = pluginPropertiesElement.firstChildElement(); !p.isNull();
             p = p.nextSiblingElement())
            pluginProperties.insert(childText(p, "key"), childText(p, "value"));
        const QString pluginUrl = childText(pluginData, "pluginUrl");
        const QString pluginType = childText(pluginData, "pluginType");
        const QStringList productGroups =
            childNames(e.element("productGroups"));
        const QStringList cropFilters =
            childNames(e.element("cropFilters"));
        const QString deliveryTimeText = e.text("deliveryTimeText");
        const int deliveryTime = e.integer("deliveryTime");
        const QString displayCategory = e.text("displayCategory");

        // Many neighbouring arguments are int or QString, so the compiler will not notice a
        // swapped pair; compare with the factory's declaration when changing the list.
        KpAbstractProduct* created = factory.createProduct(
            type, productID, description, widthPixel, heightPixel, widthCM, heightCM,
            widthCropCM, heightCropCM, sort, vatpercent, categoryID, price, priceType,
            properties, productGroups, isFixedOrientation, allowRescale,
            maximumAspectRatioHeight, maximumAspectRatioWidth, minimumAspectRatioHeight,
            minimumAspectRatioWidth, defaultAspectRatio, cropFilters, isPurchasable,
            productLine, genericName, weight, dpi, pluginName, pluginVersion, pluginProperties,
            pluginUrl, pluginType, deliveryTime, deliveryTimeText, displayCategory);
        if (!created)
            continue; // the factory has disposed of price and properties
        // The counting pointer takes over at once, so that no later step has to free the product
        // by hand.
        KpProductPtr product(created);

        for (KpProductProperty* property : nonGlobal)
            data->nonGlobalProperties.insert(property->name, property);

        // A record that is not for sale takes the place of an earlier record with the same product
        // ID, so the ID no longer leads to the older, purchasable entry. The search stops at the
        // first hit.
        if (!product->isPurchasable()) {
            for (int i = 0; i < data->products.size(); ++i) {
                if (data->products.at(i)->productID() == product->productID()) {
                    data->products.removeAt(i);
                    break;
                }
            }
        }

        // Before the first product whose sort number is not smaller.
        auto at = std::lower_bound(data->products.begin(), data->products.end(), sort,
                                   [](const KpProductPtr& p, int s) { return p->sort() < s; });
        // Records with equal sort numbers end up in reverse file order: A and then B, both with 5,
        // give B, A.
        data->products.insert(at, product);

        // A rate of 0 does not overwrite an earlier positive one, so products without tax leave
        // the general rate alone.
        if (vatpercent > 0)
            data->myVat = vatpercent;
    }
    return data;
}

// Works on the data passed in, so reloadProducts can judge a new catalogue before it is in use.
void KpProductList::rebuildNameLists(KpProductListData* data, const QString& line) const
{
    // Clearing must come before the helpers are set up, since they treat texts already in a list
    // as seen.
    data->productInCartSelectorList.clear();
    data->productInComplexSelectorList.clear();
    data->productInComplexSelectorListAsDescription.clear();
    UniqueList cart(data->productInCartSelectorList);
    UniqueList complex(data->productInComplexSelectorList);
    UniqueList descriptions(data->productInComplexSelectorListAsDescription);
    for (const KpProductPtr& product : std::as_const(data->products)) {
        if (!product->hasProductLine(line))
            continue;
        if (product->includeProductInCartSelector())
            cart.add(product->name());
        if (product->includeProductInComplexProductSelector()) {
            // The two lists can differ in length: two products of one generic name add one entry
            // here and two to the descriptions.
            complex.add(product->genericName());
            descriptions.add(product->name());
        }
    }
}

// Derives the lists anew from the products already loaded, for the product line now configured;
// the file is not read again. The two locks are taken one after the other, not nested.
void KpProductList::updateProductNameList()
{
    {
        const QWriteLocker writing(&myProductsLock);
        rebuildNameLists(d, KpConfig::instance()->productLine());
    }
    {
        // The variants found before may be of another product line.
        const QMutexLocker variations(&d->pageVariationsLock);
        d->pageVariations.clear();
    }
    noteOfferChanged();
    // Stands after the locked blocks, because the message waits for the user and the lock should
    // not be held that long.
    if (d->productInCartSelectorList.isEmpty())
        fatalNoProducts();
}

// Answers for a line other than the configured one without switching to it, by the same two tests
// that fill the cart list.
bool KpProductList::productLineOffersCartProducts(const QString& line) const
{
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->hasProductLine(line) && product->includeProductInCartSelector())
            return true;
    }
    return false;
}

void KpProductList::fatalNoProducts()
{
    // A product list that never reached the data folder because its disc is full: that is what
    // the customer is told, with what to do, instead of a doubt about the installation.
    const QString path = configPath(catalogueFileName);
    double total = 0.0;
    double free = 0.0;
    // All three must hold: the file is absent, the free space could be determined, and it is below
    // the working minimum. A file that exists but offers nothing leads to the general message
    // further down.
    if (!QFileInfo::exists(path)
        && KpPlatformIndependent::getFreeTotalSpace(QFileInfo(path).absolutePath(), total, free)
        && free < KpDiscSpace::leastFreeBytesForWork) {
        const QString folder = QDir::toNativeSeparators(QDir(KpConfig::instance()->rootDirectory()).absolutePath());
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Critical,
            KpTR::TRANSLATE(tr("No free disc space available."), tr("@Kein freier Speicherplatz vorhanden.")),
            KpPLUGIN::KpMessageText::fill(
                KpTR::TRANSLATE(tr("<qt>The program could not copy its product list into its data folder "
                                   "%1, because there is no free disc space left there. Please free some "
                                   "disc space on that drive and start the program again.</qt>"),
                                tr("@<qt>Das Programm konnte seine Produktliste nicht in seinen Datenordner "
                                   "%1 kopieren, weil dort kein Speicherplatz mehr frei ist. Bitte schaffen "
                                   "Sie auf diesem Laufwerk Platz und starten Sie das Programm erneut.</qt>")),
                folder),
            QMessageBox::Ok, QMessageBox::Ok);
        KpFatal::stop(QStringLiteral("KpProductList::updateProductNameList --- FATAL: no free disc space "
                                     "for the product list in %1")
                          .arg(path));
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Critical,
        KpTR::TRANSLATE(tr("Configuration error."), tr("@Konfigurationsfehler.")),
        KpTR::TRANSLATE(tr("The program could not find a product list. Is the program installed correctly?"),
                        tr("@Das Programm konnte keine Produktliste finden. Stellen Sie sicher, dass das Programm korrekt installiert ist.")),
        QMessageBox::Ok, QMessageBox::Ok);
    KpFatal::stop(QStringLiteral("KpProductList::updateProductNameList --- FATAL: no product "
                                 "for the shopping cart in %1")
                      .arg(configPath(catalogueFileName)));
}

// True only when a new list was both downloaded and taken into use. The user is told about a list
// without products, but not here about a failed download.
bool KpProductList::updateViaNet(KpNetworking* networking)
{
    if (!networking)
        return false;

    // Keep the current files: a downloaded list that offers nothing must not replace them,
    // nor the other master data that came with it.
    KpMasterDataBackup previous;
    if (!networking->updateProductList())
        return false;
    if (reloadProducts())
        return true;

    // Only the files need restoring: reloadProducts left the data in memory as it was, so both
    // match again afterwards.
    previous.restore();
    qWarning() << "KpProductList::updateViaNet --- WARNING: the downloaded product list offers"
                  " no product; the previous product list stays in use.";
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpTR::TRANSLATE(tr("The price list could not be updated."),
                        tr("@Die Preisliste konnte nicht aktualisiert werden.")),
        KpTR::TRANSLATE(tr("The downloaded price list offers no products. The previous price list stays in use."),
                        tr("@Die geladene Preisliste enthält keine Produkte. Die bisherige Preisliste bleibt gültig.")),
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// Drops the products and what was derived from single products. The selector lists and the global
// values are left standing.
void KpProductList::clear()
{
    {
        const QWriteLocker writing(&myProductsLock);
        d->products.clear();
        d->nonGlobalProperties.clear(); // they belonged to the products
        d->pageVariations.clear();
    }
    noteOfferChanged();
    emit productsReplaced();
}

// The pointers stay owned by the list. A caller that needs a product beyond the next reload has to
// hold it through a counting pointer.
QList<KpAbstractProduct*> KpProductList::products() const
{
    QList<KpAbstractProduct*> list;
    list.reserve(d->products.size());
    for (const KpProductPtr& product : std::as_const(d->products))
        list.append(product.get());
    return list;
}

// ---------------------------------------------------------------------------------------
// lookup

KpAbstractProduct* KpProductList::findProductByID(const QString& productID) const
{
    // If an ID occurs more than once, the record first in sort order answers.
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->productID() == productID)
            return product.get();
    }
    return nullptr;
}

// Candidates match by name or generic name. The order of preference is: sold and agreeing with the
// global values, last sold, first listed one that agrees, last listed. Only when nothing matches
// does the fallback come in.
KpAbstractProduct* KpProductList::findByName(const QString& name, bool fallback) const
{
    // A name chooses a product the lab sells: of those, the one that carries the current global
    // values, else the last in catalogue order.  Only a name the lab sells no product of is
    // answered by what it lists (a line of a product no longer offered still shows its format).
    KpAbstractProduct* lastOffered = nullptr;
    KpAbstractProduct* lastMatch = nullptr;
    KpAbstractProduct* agreeing = nullptr;
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->name() != name && product->genericName() != name)
            continue;
        const bool agrees = propertiesAgreeWithGlobals(product.get(), d->currentGlobalValues);
        if (sells(product.get())) {
            // Nothing can beat a sold product that agrees, so the search ends here with the first
            // one in catalogue order.
            if (agrees)
                return product.get();
            lastOffered = product.get();
        }
        lastMatch = product.get();
        if (agrees && !agreeing)
            agreeing = product.get();
    }
    if (lastOffered)
        return lastOffered;
    if (agreeing)
        return agreeing;
    // With fallback off the result is null at this point, because no candidate was found.
    if (lastMatch || !fallback)
        return lastMatch;

    if (d->productInCartSelectorList.isEmpty())
        return nullptr;
    const QString first = d->productInCartSelectorList.first();
    // Ends the recursion: the second round asks for this very name, and if that finds nothing
    // either, the first product of the catalogue answers.
    if (first == name)
        return d->products.isEmpty() ? nullptr : d->products.first().get();
    return findByName(first, true);
}

// May answer with a different product than asked for, and is null only when the list has nothing
// to fall back on. Use findKnownProduct where an unknown name must be noticed.
KpAbstractProduct* KpProductList::findProduct(const QString& name) const
{
    return findByName(name, true);
}

KpAbstractProduct* KpProductList::findKnownProduct(const QString& name) const
{
    return findByName(name, false);
}

QList<KpAbstractProduct*> KpProductList::productListByType(const QString& type) const
{
    QList<KpAbstractProduct*> list;
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->type() == type)
            list.append(product.get());
    }
    return list;
}

// Compares the name alone, whereas findByName also accepts the generic name.
QList<KpAbstractProduct*> KpProductList::productListByName(const QString& name) const
{
    QList<KpAbstractProduct*> list;
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->name() == name)
            list.append(product.get());
    }
    return list;
}

// Turns a generic name into the name of the product chosen for it; an unknown name gives empty
// text.
QString KpProductList::format(const QString& name) const
{
    KpAbstractProduct* product = findKnownProduct(name);
    return product ? product->name() : QString();
}

// For use offline the ID is translated through the CD mapping; an ID without an entry there is
// returned unchanged.
QString KpProductList::productID(const QString& name, bool online) const
{
    KpAbstractProduct* product = findKnownProduct(name);
    if (!product)
        return QString();
    const QString id = product->productID();
    if (!online && myCDProductMapping.contains(id))
        return myCDProductMapping.value(id);
    return id;
}

QString KpProductList::productIDForGenericName(const QString& genericName) const
{
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->genericName() == genericName)
            return product->productID();
    }
    return QString();
}

// Compares IDs as numbers, so "90" is lower than "100", which a text comparison would reverse. An
// ID that is no number counts as 0, and the result is written without leading zeros.
QString KpProductList::findLowestProductID(const QString& name) const
{
    bool found = false;
    int lowest = 0;
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->name() != name)
            continue;
        const int id = product->productID().toInt();
        if (!found || id < lowest)
            lowest = id;
        found = true;
    }
    return found ? QString::number(lowest) : QString();
}

// Builds a text such as "Book (cover: hard, pages: 24)", with the properties in the order of their
// names; without properties just the name.
QString KpProductList::fullProductName(const QString& productID) const
{
    KpAbstractProduct* product = findProductByID(productID);
    if (!product)
        return QString();
    const KpProductPropertyMap properties = product->properties();
    if (properties.isEmpty())
        return product->name();
    QStringList entries;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        entries.append(it.key() + QStringLiteral(": ") + (it.value() ? it.value()->value : QString()));
    return product->name() + QStringLiteral(" (") + entries.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

// ---------------------------------------------------------------------------------------
// prices, tax, currency

int KpProductList::priceByID(const QString& productID, bool genuine) const
{
    // The -1 tells an unknown ID apart from a product that costs 0.
    KpAbstractProduct* product = findProductByID(productID);
    return product ? product->price(genuine, KpDeliveryMethods::MAIL) : -1;
}

int KpProductList::price(const QString& name, bool genuine) const
{
    // No fallback here, so an unknown name gives -1 and not the price of some other product.
    KpAbstractProduct* product = findKnownProduct(name);
    return product ? product->price(genuine, KpDeliveryMethods::MAIL) : -1;
}

// Prices 300, 250, 250 give 250 with differ set: the second one differs from the lowest so far,
// the third changes nothing. With no sold product of the name the result is -1 and differ is
// false.
int KpProductList::cheapestPrice(const QString& name, bool& differ, bool genuine) const
{
    differ = false;
    int cheapest = -1;
    // Only what the lab sells of that name has a price to show: a variant it still lists but no
    // longer sells, or sells in another product line, is left out.
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->name() != name || !sells(product.get()))
            continue;
        const int p = product->price(genuine, KpDeliveryMethods::MAIL);
        // The negative start value means that no price has been seen yet; the first one must not
        // count as a difference.
        if (cheapest < 0) {
            cheapest = p;
            continue;
        }
        if (p != cheapest)
            differ = true;
        cheapest = qMin(cheapest, p);
    }
    return cheapest;
}

QString KpProductList::pricesAsString(const QString& name, bool genuine) const
{
    // Falls back to another product for an unknown name, unlike price, which reports -1.
    KpAbstractProduct* product = findProduct(name);
    return product ? product->pricesAsString(genuine, KpDeliveryMethods::MAIL) : QString();
}

bool KpProductList::genuineHasDifferentPrice() const { return d->genuineDifferent; }
int KpProductList::vat() const { return d->myVat; }
QString KpProductList::currency() const { return myCurrency; }

// Gives an HTML entity for the euro, so the result is meant for rich text; other currency codes
// come back as they are.
QString KpProductList::currencySymbol() const
{
    if (myCurrency == QLatin1String("EUR"))
        return QStringLiteral("&euro;");
    return myCurrency;
}

// ---------------------------------------------------------------------------------------
// quality

int KpProductList::quality(const QString& name, const SmartPtr<KpImage>& image) const
{
    KpAbstractProduct* product = findProduct(name);
    return product ? product->quality(image) : 0;
}

// The image is not used: the crop rectangle alone is passed on. Without any product the quality is
// 0.
int KpProductList::quality(const QString& name, const SmartPtr<KpImage>&,
                           const KpCropRect& crop) const
{
    KpAbstractProduct* product = findProduct(name);
    return product ? product->quality(crop) : 0;
}

// ---------------------------------------------------------------------------------------
// selector lists and default product

const QStringList& KpProductList::productNames() const { return d->productInCartSelectorList; }

// Holds generic names, while complexProductDescriptions holds the product names; the two do not
// run in parallel.
const QStringList& KpProductList::complexProductNames() const
{
    return d->productInComplexSelectorList;
}

const QStringList& KpProductList::complexProductDescriptions() const
{
    return d->productInComplexSelectorListAsDescription;
}

bool KpProductList::hasComplexProducts() const
{
    return !d->productInComplexSelectorList.isEmpty();
}

// Returns a reference to a member that each call fills anew, so a result kept by reference changes
// with the next call. A name in both source lists appears twice.
const QStringList& KpProductList::deliverableProducts()
{
    productInCartComplexSelectorList = d->productInCartSelectorList;
    productInCartComplexSelectorList += d->productInComplexSelectorListAsDescription;
    return productInCartComplexSelectorList;
}

// Judges the name alone; whether one particular product is for sale is answered by sells.
bool KpProductList::offers(const QString& name) const
{
    return !name.isEmpty()
        && (d->productInCartSelectorList.contains(name)
            || d->productInComplexSelectorListAsDescription.contains(name));
}

// Applies the tests in order: for sale, in the configured product line, then either listed in a
// selector or an article no selector would list. Null is answered with false, so lookup results
// can be passed in unchecked. Without a configuration object the product line is not tested.
bool KpProductList::sells(const KpAbstractProduct* product) const
{
    // A product is of its product ID: one the list still names but no longer sells, or sells in
    // another product line only, is not offered, even when another product of the same name is.
    if (!product || !product->isPurchasable()
        || (KpConfig::hasInstance() && !product->hasProductLine(KpConfig::instance()->productLine())))
        return false;
    if (offers(product->name()))
        return true;
    // An article without picture (gift wrap, a fee), which no product selector lists and which
    // only an earlier order brings into a cart.
    return !product->isStandardSingleImageProduct() && !product->isComplexProduct()
           && product->type() != QLatin1String("print");
}

// A product that is known but not sold gives null, just like an unknown ID, so callers need a
// single check.
KpAbstractProduct* KpProductList::offeredProduct(const QString& productID) const
{
    KpAbstractProduct* product = productID.isEmpty() ? nullptr : findProductByID(productID);
    return sells(product) ? product : nullptr;
}

// Looks up without the fallback, so an unknown name is not answered with a different product.
KpAbstractProduct* KpProductList::offeredProductForName(const QString& name) const
{
    KpAbstractProduct* product = name.isEmpty() ? nullptr : findByName(name, false);
    return sells(product) ? product : nullptr;
}

// Names the current values the product does not meet, such as "finish: matt", or gives empty text
// when all are met. Properties without a current global value are passed over.
QString KpProductList::unmetGlobalValues(const KpAbstractProduct* product) const
{
    if (!product)
        return QString();
    QStringList unmet;
    const KpProductPropertyMap properties = product->properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!it.value() || !d->currentGlobalValues.contains(it.key()))
            continue;
        const QString wanted = d->currentGlobalValues.value(it.key());
        if (it.value()->value != wanted)
            unmet << it.key() + QStringLiteral(": ") + wanted;
    }
    return unmet.join(QStringLiteral(", "));
}

QString KpProductList::defaultProduct()
{
    // One default for the preferences, every road that adds pictures and every portal command:
    // the name the cart's products call for while it holds one the chosen default does not go
    // with, else the chosen default.
    if (!myCartDefaultProductName.isEmpty()
        && d->productInCartSelectorList.contains(myCartDefaultProductName))
        return myCartDefaultProductName;
    return chosenDefaultProduct();
}

QString KpProductList::chosenDefaultProduct()
{
    // A name of the cart's product selector (which holds only names the lab sells in the
    // current product line).  A stored name the list no longer offers gives way to the
    // preferred format, then to the configured default format, then to the first name of the
    // selector.
    const QStringList& offered = d->productInCartSelectorList;
    if (offered.contains(myDefaultProductName))
        return myDefaultProductName;
    QString name = KpConfig::instance()->preferedFormat();
    if (!offered.contains(name))
        name = KpApplicationConfig::instance()->defaultFormat();
    if (!offered.contains(name))
        name = offered.isEmpty() ? QString() : offered.first();
    // The replacement is stored, so a choice the list no longer offers is forgotten here and does
    // not return with a later catalogue.
    myDefaultProductName = name;
    return myDefaultProductName;
}

// The name is stored even when the result is false; chosenDefaultProduct then replaces it on its
// next call, unless the list offers it by that time.
bool KpProductList::setDefaultProduct(const QString& name)
{
    myDefaultProductName = name;
    // A default chosen now is the default, whatever the cart called for before.
    myCartDefaultProductName.clear();
    return d->productInCartSelectorList.contains(name);
}

// An empty name withdraws the cart's claim, and the chosen default counts again.
void KpProductList::setCartDefaultProduct(const QString& name)
{
    myCartDefaultProductName = name;
}

// ---------------------------------------------------------------------------------------
// variants and properties

QList<KpProductProperty*> KpProductList::sortedNonGlobalProperties() const
{
    // The map delivers the records by property name, and the stable sort keeps that order where
    // the comparison finds them equal.
    QList<KpProductProperty*> list = d->nonGlobalProperties.values();
    std::stable_sort(list.begin(), list.end(), KpProductProperty::propertyLessThan);
    return list;
}

// Values come in catalogue order, each once; unknown IDs and products without the property add
// nothing.
QStringList KpProductList::valuesForProductProperty(const QStringList& productIDs,
                                                    const QString& propertyName) const
{
    QStringList values;
    UniqueList unique(values);
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (!productIDs.contains(product->productID()))
            continue;
        const KpProductPropertyMap properties = product->properties();
        const auto it = properties.constFind(propertyName);
        if (it != properties.constEnd() && it.value())
            unique.add(it.value()->value);
    }
    return values;
}

QStringList KpProductList::productGroupsForGenericName(const QString& genericName) const
{
    QStringList names;
    UniqueList unique(names);
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->genericName() == genericName)
            unique.add(product->name());
    }
    return names;
}

namespace {
// Shared by the three pattern searches below, which differ in the text they compare. The pattern
// is not anchored: "er" matches the types "order", "poster", "voucher" and "other"; an exact match
// needs "^" and "$". An invalid pattern gives an empty list and a warning.
template <class Field>
QStringList namesMatching(const QList<KpProductPtr>& products, const QString& pattern,
                          Field field)
{
    QStringList names;
    UniqueList unique(names);
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        qWarning() << "KpProductList --- WARNING: invalid pattern" << pattern;
        return names;
    }
    for (const KpProductPtr& product : products) {
        if (expression.match(field(product.get())).hasMatch())
            unique.add(product->name());
    }
    return names;
}
} // namespace

QStringList KpProductList::productsForProductType(const QString& pattern) const
{
    return namesMatching(d->products, pattern, [](KpAbstractProduct* p) { return p->type(); });
}

// Products without a plug-in are compared with empty text, so a pattern that accepts it, such as
// ".*", returns them too.
QStringList KpProductList::productsForPlugin(const QString& pattern) const
{
    return namesMatching(d->products, pattern,
                         [](KpAbstractProduct* p) { return p->pluginName(); });
}

QStringList KpProductList::productsForPluginType(const QString& pattern) const
{
    return namesMatching(d->products, pattern,
                         [](KpAbstractProduct* p) { return p->pluginType(); });
}

// Uses the lookup with fallback, so an unknown name contributes the generic name of the product
// that stands in for it.
QStringList KpProductList::genericNamesForProductList(const QStringList& names) const
{
    QStringList generic;
    UniqueList unique(generic);
    for (const QString& name : names) {
        if (KpAbstractProduct* product = findProduct(name))
            unique.add(product->genericName());
    }
    return generic;
}

// Only a differing value excludes a product; one that lacks a requested property still counts. An
// empty request returns all IDs of the name.
QStringList KpProductList::findProductIDsByProperties(
    const QString& name, const QMap<QString, QString>& properties) const
{
    QStringList ids;
    for (const KpProductPtr& product : std::as_const(d->products)) {
        if (product->name() != name)
            continue;
        const KpProductPropertyMap own = product->properties();
        bool contradicts = false;
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            const auto found = own.constFind(it.key());
            if (found != own.constEnd() && found.value() && found.value()->value != it.value()) {
                contradicts = true;
                break;
            }
        }
        if (!contradicts)
            ids.append(product->productID());
    }
    return ids;
}

// Finds the products that differ from the given one in a single property, as a map from ID to the
// value there. Take 10 (24 pages, hard), 11 (48 pages, hard) and 12 (24 pages, soft), all of one
// name and sold: asking for the pages of 10 gives 10 with 24 and 11 with 48; 12 drops out by its
// cover.
QMap<QString, QString> KpProductList::getProductIDsForPropertyVariation(
    const QString& productID, const QString& internalName) const
{
    QMap<QString, QString> result;
    KpAbstractProduct* product = findProductByID(productID);
    if (!product) {
        qWarning() << "KpProductList::getProductIDsForPropertyVariation WARNING product "
                   << productID << " not found";
        return result;
    }
    const KpProductPropertyMap properties = product->properties();
    QString variedName;
    bool found = false;
    QMap<QString, QString> fixed;
    // Splits the properties into the one that may vary, recognised by its internal name, and the
    // rest, which a variant must not contradict.
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (!it.value())
            continue;
        if (it.value()->internalName == internalName) {
            variedName = it.key();
            found = true;
        } else {
            fixed.insert(it.key(), it.value()->value);
        }
    }
    if (!found) {
        QStringList described;
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
            described.append(it.key() + QLatin1Char('=') + (it.value() ? it.value()->value : QString()));
        qWarning() << "KpProductList::getProductIDsForPropertyVariation WARNING property "
                   << internalName << " not found in propertyMap " << described
                   << " of productID " << productID;
        return result;
    }
    const QStringList ids = findProductIDsByProperties(product->name(), fixed);
    for (const QString& id : ids) {
        KpAbstractProduct* variant = findProductByID(id);
        // The other variants are those the lab sells: a value only an unsold variant has is no
        // choice.
        if (variant && variant != product && !sells(variant))
            continue;
        const KpProductPropertyMap own = variant ? variant->properties() : KpProductPropertyMap();
        const auto it = own.constFind(variedName);
        // Needed because findProductIDsByProperties lets products through that lack the property
        // altogether.
        if (it == own.constEnd() || !it.value()) {
            qDebug().noquote() << QStringLiteral("Config error: Product %1 has no property '%2'")
                            .arg(id, variedName);
            continue;
        }
        result.insert(id, it.value()->value);
    }
    return result;
}

// The result is kept under the ID asked for. The lock is released while the variants are worked
// out, so two threads may do the same work once each; the later insert replaces the earlier one.
QList<KpPageVariation> KpProductList::getProductIDsForPagesVariation(
    const QString& productID) const
{
    {
        const QMutexLocker found(&d->pageVariationsLock);
        const auto it = d->pageVariations.constFind(productID);
        if (it != d->pageVariations.constEnd())
            return it.value();
    }
    QList<KpPageVariation> list;
    const QMap<QString, QString> variants =
        getProductIDsForPropertyVariation(productID, QStringLiteral("pages"));
    // The variants come in the order of their IDs as text, so "10" stands before "9". The price
    // stored is the genuine one, and a page count that is no number becomes 0.
    for (auto it = variants.constBegin(); it != variants.constEnd(); ++it)
        list.append(KpPageVariation(it.value().trimmed().toInt(), it.key().toInt(),
                                    priceByID(it.key(), true)));
    // An unknown product or one without page variants is looked at (and reported) each time.
    if (!list.isEmpty()) {
        const QMutexLocker keeping(&d->pageVariationsLock);
        d->pageVariations.insert(productID, list);
    }
    return list;
}

// ---------------------------------------------------------------------------------------
// files of a product

QStringList KpProductList::pathsOfStandardProductFileResearch(const QString& productID,
                                                              const QStringList& folders,
                                                              const QString& subPath,
                                                              bool plainNamesAllowed,
                                                              const QStringList& names) const
{
    // The list contributes only the lookup by ID; the product itself does the search.
    KpAbstractProduct* product = findProductByID(productID);
    if (!product)
        return QStringList();
    return product->pathsOfStandardProductFileResearch(folders, subPath, plainNamesAllowed,
                                                       names);
}

QList<KpPluginResource> KpProductList::pluginStyles(const QString& productID) const
{
    QList<KpPluginResource> styles;
    KpAbstractProduct* product = findProductByID(productID);
    if (!product || product->pluginName().isEmpty())
        return styles; // only plug-in products have page styles
    const QString folder = KpConfig::instance()->addPluginsResourcePath(
        QStringLiteral("styles"), product->pluginName());
    const QStringList found = product->pathsOfStandardProductFileResearch(
        QStringList(folder), QString(), true, QStringList());
    if (found.isEmpty())
        return styles;
    // The first path found is opened as a folder, and each directory directly inside it becomes
    // one style. If the path is a plain file, the listing is empty.
    const QDir dir(found.first());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        styles.append(KpPluginResource(QDir(entry.absoluteFilePath())));
    return styles;
}

// ---------------------------------------------------------------------------------------
// global properties

bool KpProductList::isGlobalProperty(const QString& property) const
{
    return d->globalValues.contains(property);
}

// Empty text for an unknown property; isGlobalProperty tells that apart from a value that is
// empty.
QString KpProductList::globalPropertyValue(const QString& property) const
{
    return d->currentGlobalValues.value(property);
}

QStringList KpProductList::valuesForGlobalProperty(const QString& property) const
{
    return d->globalValues.value(property);
}

// A value the catalogue does not offer for the property is ignored without a message, so the
// current value is always one of the listed ones.
void KpProductList::setGlobalPropertyValue(const QString& property, const QString& value)
{
    const auto it = d->globalValues.constFind(property);
    if (it != d->globalValues.constEnd() && it.value().contains(value)) {
        const QWriteLocker writing(&myProductsLock);
        d->currentGlobalValues[property] = value;
    }
}

void KpProductList::setGlobalPropertyValue(const QString& propertyAndValue)
{
    // The text's form splits at every "/"; a value holding "/" itself ("glossy/satin") is set
    // through the form with the name and the value apart.
    const QStringList parts = propertyAndValue.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return;
    setGlobalPropertyValue(parts.at(0), parts.at(1));
}

// ---------------------------------------------------------------------------------------
// price-list groups, CD mapping, date

void KpProductList::updateProductPlugins()
{
    // Relies on the name lists of the data in use, so this must run after takeOver, as
    // reloadProducts does. The copy is made before the lock is taken.
    const QStringList offered = deliverableProducts();
    const QWriteLocker writing(&myProductsLock);
    d->priceListCategories.clear();
    d->priceListGroups.clear();
    const QSet<QString> offeredSet(offered.cbegin(), offered.cend());
    UniqueList categories(d->priceListCategories);
    for (const KpProductPtr& product : std::as_const(d->products)) {
        const QString category = product->displayCategory();
        if (category.isEmpty())
            continue;
        categories.add(category);
        // Creates the group even if no name follows, so a category is listed although nothing in
        // it may be on sale.
        QStringList& group = d->priceListGroups[category];
        // A name goes under the category of a product of it the lab sells.
        if (offeredSet.contains(product->name()) && sells(product.get()) && !group.contains(product->name()))
            group.append(product->name());
    }
}

// An unknown category gives an empty list and does not create a group.
QStringList KpProductList::getProductFromPlugin(const QString& category) const
{
    return d->priceListGroups.value(category);
}

QStringList KpProductList::priceListCategories() const
{
    return d->priceListCategories;
}

// The file is optional: without it the mapping stays empty and productID returns the catalogue's
// own IDs. An entry with net "100" and cd "7" makes an offline request for 100 answer 7.
void KpProductList::readCDProductMapping()
{
    QFile file(configPath(cdMappingFileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file)) {
        qWarning() << "KpProductList::readCDProductMapping --- WARNING: cannot parse"
                   << file.fileName();
        return;
    }
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull();
         e = e.nextSiblingElement()) {
        // An entry with only one of the two attributes is skipped, so no ID is mapped to empty
        // text.
        if (e.hasAttribute(QStringLiteral("net")) && e.hasAttribute(QStringLiteral("cd")))
            myCDProductMapping.insert(e.attribute(QStringLiteral("net")),
                                      e.attribute(QStringLiteral("cd")));
    }
}

// Gives an invalid date when the text is no ISO date, as with the translated "unknown" used for a
// catalogue without a change date.
QDate KpProductList::lastChangeDate() const
{
    return QDate::fromString(d->lastUpdated, Qt::ISODate);
}

QString KpProductList::lastChange() const
{
    return KpTR::TRANSLATE(tr("From:"), tr("@Stand: ")) + KpConfig::formatDate(lastChangeDate());
}

// The text as read from the catalogue, whereas lastChange formats it for display.
QString KpProductList::lastUpdated() const
{
    return d->lastUpdated;
}
