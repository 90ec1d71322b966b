#ifndef KPWIZPAGEORDEROUTLET_H
#define KPWIZPAGEORDEROUTLET_H

#include "KpWizPageOrder.h"

class KpOutletWidget;

// The store where the customer picks the order up.  Continuing makes it the cart's store and
// the order's delivery a pick-up at a store.  Only in the online wizard.
class KpWizPageOrderOutlet : public KpWizPageOrder
{
    Q_OBJECT
public:
    KpWizPageOrderOutlet(const KpWizConfigPage& element, QWidget* parent);
    KpWizPageOrderOutlet();
    ~KpWizPageOrderOutlet() override;

    QWidget* createContentWidget() override;
    // A store is chosen.
    bool isComplete() const override;
    qint8 validate() override;
    // 2 in the online wizard; 0 (the wizard ends) in any other.
    qint8 confirmReady() override;
    KpWizPageOrder* clone(const KpWizConfigPage& element, QWidget* parent) override;

    KpOutletWidget* outletWidget() const { return myOutletWidget; }

private:
    KpOutletWidget* myOutletWidget = nullptr;
};

#endif // KPWIZPAGEORDEROUTLET_H
