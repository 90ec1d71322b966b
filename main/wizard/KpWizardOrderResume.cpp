/*
 * Builds the online order wizard from the configuration's "resume" graph and gives it its own
 * window title, while the rest of its behaviour comes from the base class.
 */
#include "KpWizardOrderResume.h"

#include "KpTR.h"

KpWizardOrderResume* KpWizardOrderResume::tryNew(KpOrder* order, QWidget* parent, Qt::WindowFlags flags)
{
    const KpWizConfig graph(QStringLiteral("resume"), QStringLiteral("resumeWizard"));
    // A missing definition or a null order gives null, so the caller must test the result.
    if (graph.isNull() || !order)
        return nullptr;
    return new KpWizardOrderResume(*order, graph, parent, flags);
}

KpWizardOrderResume::KpWizardOrderResume(KpOrder& cart, const KpWizConfig& graph, QWidget* parent,
                                         Qt::WindowFlags flags)
    : KpWizardOrderNet(cart, graph, parent, flags)
{
    setTitle(KpTR::TRANSLATE(tr("Continue online order"), tr("@Fortführen der Online-Bestellung")));
}

KpWizardOrderResume::~KpWizardOrderResume() = default;
