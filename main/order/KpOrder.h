#ifndef KPORDER_H
#define KPORDER_H

// The cart: a list model of order lines, the one cart of the process.
// TODO(main/order): the cart is not built yet; this stand-in holds no lines and refuses every
// change with a warning, so that the rest of the program can be built and run.

#include "KpAbstractOrder.h"

#include <QtCore/QStringList>

class KpAbstractProduct;
class KpCPRContainer;
namespace KpPLUGIN { class KpNewComplexProductParameter; }

class KpOrder : public KpAbstractOrder
{
    Q_OBJECT
public:
    static KpOrder* instance();

    // Loads a saved cart (an empty name and false: the current cart of the data root).
    virtual bool load(const QString& name, bool add);
    // Adds one line per name with the product (paths when isPath is true).
    void addFiles(QStringList names, bool isPath, KpAbstractProduct* product);
    void addComplexProduct(KpAbstractProduct* product, KpCPRContainer* container,
                           bool freshlyCreated, KpPLUGIN::KpNewComplexProductParameter& parameter,
                           bool open);
    bool editFirstUnfinishedItem();
    bool isOnline() const;
    // True when the cart holds lines that are not saved.
    bool needsSave() const;
    virtual void removeAllOrderItems(bool notify);
    void changeProductLine(const QString& productLine);
    double diskSpace() const;
    int numberOfLowQualityPrints() const;
    int totalPrints() const;
    int totalPrice(bool flag) const;

private:
    KpOrder();
};

#endif // KPORDER_H
