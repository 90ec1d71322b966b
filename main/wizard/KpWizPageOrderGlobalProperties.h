#ifndef KPWIZPAGEORDERGLOBALPROPERTIES_H
#define KPWIZPAGEORDERGLOBALPROPERTIES_H

#include "KpWizPageOrder.h"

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
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;
};

#endif // KPWIZPAGEORDERGLOBALPROPERTIES_H
