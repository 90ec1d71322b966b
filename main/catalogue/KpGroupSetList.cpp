/*
 * Keeps the group sets and works out from them and the catalogue which products a cart may still
 * take. read() stores the set IDs and their groups; products() builds the product list of each set
 * when first asked and keeps it until the sets are read again or the catalogue's offer generation
 * changes. validProducts() drops the sets that do not fit the cart and offers the products of
 * those left, and inNoCombination() asks it with an empty cart.
 */
#include "KpGroupSetList.h"

#include <QDebug>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpMasterDataFile.h"
#include "KpNetworking.h"
#include "KpProductList.h"

KpGroupSetList* KpGroupSetList::theInstance = nullptr;

namespace {
// The product selector's names followed by the complex-product descriptions.
QStringList catalogueNames()
{
    KpProductList* catalogue = KpProductList::instance();
    return catalogue->productNames() + catalogue->complexProductDescriptions();
}
} // namespace

KpGroupSetList::KpGroupSetList()
{
    read();
}

KpGroupSetList* KpGroupSetList::instance()
{
    if (!theInstance)
        theInstance = new KpGroupSetList;
    return theInstance;
}

void KpGroupSetList::resetInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

void KpGroupSetList::read()
{
    // Emptied before the file is opened: after a failed read there are no sets, used() is false
    // and validProducts() offers the whole catalogue.
    mySetIDs.clear();
    myGroups.clear();
    myProducts.clear();
    myProductsKnown = false;
    // What the cart may choose depends on the sets: views of it made before are stale.
    KpProductList::noteOfferChanged();

    QDomDocument document;
    if (KpMasterDataFile::read(KpMasterDataFile::path(QStringLiteral("groupsets.xml")), document,
                               "KpGroupSetList::read")
        != KpMasterDataFile::Read)
        return;

    QDomElement sets = KpMasterDataFile::contentNode(document.documentElement());
    if (sets.isNull())
        sets = document.documentElement();

    for (QDomElement set = sets.firstChildElement(QStringLiteral("groupset")); !set.isNull();
         set = set.nextSiblingElement(QStringLiteral("groupset"))) {
        const int setID = KpMasterDataFile::intField(set, QStringLiteral("groupsetID"));
        QStringList groups;
        const QDomElement groupList = set.firstChildElement(QStringLiteral("productGroups"));
        for (QDomElement g = groupList.firstChildElement(QStringLiteral("productGroup"));
             !g.isNull(); g = g.nextSiblingElement(QStringLiteral("productGroup")))
            groups.append(KpMasterDataFile::field(g, QStringLiteral("name")));
        // A repeated ID stands twice in this list, while the map keeps the groups of its last
        // occurrence. validProducts() still names a product once, because it stops at the first
        // set that holds it.
        mySetIDs.append(setID);
        myGroups.insert(setID, groups);
    }
}

const QMap<int, QStringList>& KpGroupSetList::products() const
{
    // The products of a set follow the catalogue: after a new price list the sets offer what
    // it offers, whether or not the group sets were fetched again with it.
    if (myProductsKnown && myProductsGeneration == KpProductList::offerGeneration())
        return myProducts;
    myProducts.clear();
    // Without sets the loop below does not run, so the catalogue is not asked and its pointer may
    // stay null.
    const QStringList names = mySetIDs.isEmpty() ? QStringList() : catalogueNames();
    KpProductList* catalogue = mySetIDs.isEmpty() ? nullptr : KpProductList::instance();
    for (int setID : qAsConst(mySetIDs)) {
        QStringList products;
        for (const QString& group : myGroups.value(setID)) {
            for (const QString& name : qAsConst(names)) {
                // A product sharing two groups with the set would otherwise be listed once for
                // each of them.
                if (products.contains(name))
                    continue;
                const KpAbstractProduct* product = catalogue->findProduct(name);
                if (!product)
                    continue;
                const QStringList productGroups = product->productGroups();
                if (productGroups.isEmpty() || productGroups.contains(group))
                    products.append(name);
            }
        }
        // A later set with the same ID replaces the earlier one's lists.
        myProducts.insert(setID, products);
    }
    // Read after the catalogue calls, so if those change the generation themselves, the lists just
    // built still count as current.
    myProductsGeneration = KpProductList::offerGeneration();
    myProductsKnown = true;
    return myProducts;
}

QStringList KpGroupSetList::productsOfSet(int setID) const
{
    return products().value(setID);
}

bool KpGroupSetList::used() const
{
    return !mySetIDs.isEmpty()
        && KpApplicationConfig::instance()->prohibitUsersFromMixingGroupSets();
}

QStringList KpGroupSetList::validProducts(QStringList* cartProducts) const
{
    const QStringList all = catalogueNames();
    if (!used())
        return all;

    const QStringList cart = cartProducts ? *cartProducts : QStringList();
    QList<int> candidates = mySetIDs;
    KpProductList* catalogue = KpProductList::instance();
    for (const QString& name : cart) {
        const KpAbstractProduct* product = catalogue->findProduct(name);
        const QStringList productGroups = product ? product->productGroups() : QStringList();
        // Products the catalogue does not know and those without groups rule out no set.
        if (productGroups.isEmpty())
            continue;
        // Backwards, because removeAt() shifts the later entries. Example: set 1 has groups A and
        // B, set 2 has B and C; a cart product of group B keeps both, and a further one of group C
        // leaves set 2.
        for (int i = candidates.size() - 1; i >= 0; --i) {
            const QStringList setGroups = myGroups.value(candidates.at(i));
            bool shares = false;
            for (const QString& group : setGroups) {
                if (productGroups.contains(group)) {
                    shares = true;
                    break;
                }
            }
            if (!shares)
                candidates.removeAt(i);
        }
        // No set fits the whole cart: the names already in it stay choosable and nothing else is
        // offered.
        if (candidates.isEmpty())
            return cart;
    }

    QStringList result;
    for (const QString& name : all) {
        if (result.contains(name))
            continue;
        for (int setID : qAsConst(candidates)) {
            if (products().value(setID).contains(name)) {
                result.append(name);
                break;
            }
        }
    }
    return result;
}

bool KpGroupSetList::inNoCombination(const QString& productName) const
{
    if (!used())
        return false;
    // An empty cart allows every product of every set.
    QStringList emptyCart;
    // While the sets are in use, a name the catalogue does not have also counts as being in no
    // combination.
    return !validProducts(&emptyCart).contains(productName);
}

bool KpGroupSetList::updateViaNet(KpNetworking* networking)
{
    if (!networking || !networking->updateGroupSetList()) {
        qDebug() << "KpGroupSetList::updateViaNet <-- the group sets were not refreshed.";
        return false;
    }
    read();
    return true;
}
