#ifndef KPWIZARDORDERNET_H
#define KPWIZARDORDERNET_H

#include "KpWizardOrder.h"

// TODO(main/wizard): the configurable wizard of this order type is not built yet.
class KpWizardOrderNet : public KpWizardOrder
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderNet* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

private:
    using KpWizardOrder::KpWizardOrder;
};

#endif
