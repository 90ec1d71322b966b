#ifndef KPCOUNTINGPRODUCT_H
#define KPCOUNTINGPRODUCT_H

// A product document that counts the saves that write (saving switched off does not count),
// and a test factory that makes such documents and counts them.

#include "KpComplexProduct.h"
#include "KpTestRectItem.h"

class KpCountingProduct : public fun_040904::KpComplexProduct
{
public:
    using fun_040904::KpComplexProduct::KpComplexProduct;
    bool save() override
    {
        if (!saveDisabled())
            ++saves;
        return fun_040904::KpComplexProduct::save();
    }
    int saves = 0;
};

class KpCountingFactory : public KpTestPluginFactory
{
public:
    fun_040904::KpComplexProduct* createProduct(const QDir& container, const QString& productID,
                                                QObject* parent) override
    {
        ++created;
        return new KpCountingProduct(container, productID, parent);
    }
    int created = 0; // products made so far
};

#endif // KPCOUNTINGPRODUCT_H
