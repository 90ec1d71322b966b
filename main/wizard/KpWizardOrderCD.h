#ifndef KPWIZARDORDERCD_H
#define KPWIZARDORDERCD_H

#include "KpWizardOrder.h"

// TODO(main/wizard): the configurable CD order wizard is not built yet; tryNew answers null and
// the classic wizard is used.
class KpWizardOrderCD : public KpWizardOrder
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderCD* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

    KpWizardOrderCD(KpOrder& cart, const KpWizConfig& graph, QWidget* parent, Qt::WindowFlags flags);
    void reactOnFailureCreateOrderFiles(const QString& message) override;
};

#endif
