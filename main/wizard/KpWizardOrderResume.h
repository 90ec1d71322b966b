#ifndef KPWIZARDORDERRESUME_H
#define KPWIZARDORDERRESUME_H

#include "KpWizardOrderNet.h"

// The online wizard built for finishing the upload of an interrupted online order (the
// configuration's wizard of type "resume").
class KpWizardOrderResume : public KpWizardOrderNet
{
    Q_OBJECT
public:
    // A new wizard when the configuration defines one (owned by the caller), else null.
    static KpWizardOrderResume* tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags);

    KpWizardOrderResume(KpOrder& cart, const KpWizConfig& graph, QWidget* parent, Qt::WindowFlags flags);
    ~KpWizardOrderResume() override;
};

#endif
