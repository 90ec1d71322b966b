#ifndef KPWIZARDORDERRESUME_H
#define KPWIZARDORDERRESUME_H

#include "KpWizardOrder.h"

// TODO(main/wizard): the configurable wizard of this order type is not built yet.
class KpWizardOrderResume : public KpWizardOrder
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderResume* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

private:
    using KpWizardOrder::KpWizardOrder;
};

#endif
