#ifndef KPSHOPPINGCARTFACTORY_H
#define KPSHOPPINGCARTFACTORY_H

// The mode factory of the shopping-cart mode ("order"): the cart panel fills the right-hand
// page stack. One instance per process (the UI factory's shoppingCartFactory()).

#include "KpModeFactory.h"

class KpShoppingCartFactory : public KpModeFactory
{
    Q_OBJECT
public:
    KpShoppingCartFactory() : KpModeFactory(nullptr, nullptr, nullptr, nullptr, nullptr) {}

    QWidget* createToolbar() override;
    KpProgramMode* addMode() override;
};

#endif // KPSHOPPINGCARTFACTORY_H
