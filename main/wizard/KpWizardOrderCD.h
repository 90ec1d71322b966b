#ifndef KPWIZARDORDERCD_H
#define KPWIZARDORDERCD_H

#include "KpWizardOrder.h"

// TODO(main/wizard): the configurable wizard of this order type is not built yet.
class KpWizardOrderCD : public KpWizardOrder
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderCD* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

private:
    using KpWizardOrder::KpWizardOrder;
};

#endif
