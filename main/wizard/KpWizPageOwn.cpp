/*
 * Default behaviour of a wizard page: always complete, never holding the user back, and doing
 * nothing on entry or return.
 */
#include "KpWizPageOwn.h"

#include "KpWizardOwn.h"

KpWizPageOwn::KpWizPageOwn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wizardPage"));
}

KpWizPageOwn::~KpWizPageOwn() = default;

bool KpWizPageOwn::isComplete() const
{
    return true;
}

qint8 KpWizPageOwn::validate()
{
    return 2;
}

qint8 KpWizPageOwn::confirmReady()
{
    return 2;
}

void KpWizPageOwn::initialize() {}

void KpWizPageOwn::clear() {}

QString KpWizPageOwn::progressButtonText() const
{
    // A page not yet given a wizard has no button text.
    return myWizard ? myWizard->progressButtonText(myProgressType) : QString();
}
