#ifndef KPDALTAFACTORY_H
#define KPDALTAFACTORY_H

#include "KpHalvikTesmoFactory.h"

// The UI factory of edition 10002: no tabs or toolbar row, the cart is emptied on a
// regular quit, and the modes cart, picture editing and product editor.
class KpDaltaFactory : public KpHalvikTesmoFactory
{
    Q_OBJECT
public:
    using KpHalvikTesmoFactory::KpHalvikTesmoFactory;

    QWidget* createMainToolbar(QWidget* parent) override;
    QStringList* programModes() override;
    bool hasMainTabs() override { return false; }
    bool hasToolbar() override { return false; }
    bool emptyOrderOnRegularQuit() override { return true; }
    bool showDeliveryCharge() override { return false; }
};

#endif
