#ifndef KPWIZPAGEORDERGLOBALPROPERTIES_H
#define KPWIZPAGEORDERGLOBALPROPERTIES_H

#include "KpWizPageOrder.h"

class KpOrder;

// "globalproperties": the order's name, the picture-optimisation flag and one choice per
// global product property that the cart's products use.  Every control acts on the cart at
// once.
class KpWizPageOrderGlobalProperties : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderGlobalProperties(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderGlobalProperties();
    ~KpWizPageOrderGlobalProperties() override;

    QWidget* createContentWidget() override;
    // Fills an empty content widget with the controls for the cart (the classic wizard's
    // global-properties screen is built the same way); false when there is nothing to offer:
    // no order name, no optimisation flag and no global property.
    static bool fillContent(QWidget* content, KpOrder* cart);
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERGLOBALPROPERTIES_H
