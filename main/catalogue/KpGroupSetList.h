#ifndef KPGROUPSETLIST_H
#define KPGROUPSETLIST_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class KpNetworking;

// The group sets of the lab, read from "groupsets.xml": which product groups may be ordered
// together.  When the configuration forbids mixing group sets, the cart offers only the
// products that fit a set compatible with every product already in the cart.
//
// The products of a set are every catalogue product without product groups or sharing a group
// with the set; they are computed when the file is read and again whenever the catalogue's
// offer changed since (a new price list, another product line).
class KpGroupSetList
{
public:
    static KpGroupSetList* instance();

    // True when a group set exists and the configuration forbids mixing group sets.
    bool used() const;
    // The product names that may be chosen for a cart holding products of the given names.
    QStringList validProducts(QStringList* cartProducts) const;
    // True when the sets are in use and none of them holds the product: the lab accepts it in
    // none of the product combinations it takes orders for, whatever else the cart holds.
    bool inNoCombination(const QString& productName) const;

    // Asks the networking object for the group sets; on success reads the file again.
    bool updateViaNet(KpNetworking* networking);

    QList<int> setIDs() const { return mySetIDs; }
    QStringList groupsOfSet(int setID) const { return myGroups.value(setID); }
    QStringList productsOfSet(int setID) const;

    // Forgets the sets so that the next instance() reads anew (tests only).
    static void resetInstance();

private:
    KpGroupSetList();
    void read();
    // The products of the sets, computed again when the catalogue's offer changed.
    const QMap<int, QStringList>& products() const;

    QList<int> mySetIDs;
    QMap<int, QStringList> myGroups;
    mutable QMap<int, QStringList> myProducts;
    mutable quint64 myProductsGeneration = 0;
    mutable bool myProductsKnown = false;

    static KpGroupSetList* theInstance;
};

#endif // KPGROUPSETLIST_H
