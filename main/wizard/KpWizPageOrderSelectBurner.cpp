/*
 * Lets the customer choose the disc writer for a CD order and holds the page back until the terms
 * are ticked, where a box for them exists. createContentWidget sets the two pointers that
 * isComplete and validate test, and validate hands the chosen name to the CD wizard.
 */
#include "KpWizPageOrderSelectBurner.h"

#include "KpCDBurnRun.h"
#include "KpCheckBox.h"
#include "KpWizardOrderCD.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>

KpWizPageOrderSelectBurner::KpWizPageOrderSelectBurner(const KpWizConfigPage& element, QWidget* parent)
    : KpWizPageOrder(element, parent)
{
}

KpWizPageOrderSelectBurner::KpWizPageOrderSelectBurner() = default;

KpWizPageOrderSelectBurner::~KpWizPageOrderSelectBurner() = default;

KpWizPageOrder* KpWizPageOrderSelectBurner::clone(const KpWizConfigPage& element, QWidget* parent)
{
    return new KpWizPageOrderSelectBurner(element, parent);
}

QWidget* KpWizPageOrderSelectBurner::createContentWidget()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("selectBurnerScreen"));
    const KpCDBurnRun::SelectBurnerScreen screen = KpCDBurnRun::fillSelectBurnerScreen(
        frame, config().attributeToBool(QStringLiteral("must_confirm_agb"), true), nullptr);
    myWriterComboBox = screen.writers;
    myTermsCheckBox = screen.terms;
    // There may be no terms box. Where there is one, each click makes the wizard ask isComplete
    // again.
    if (myTermsCheckBox)
        connect(myTermsCheckBox, &QCheckBox::clicked, this, &KpWizPageOwn::completeChanged);
    return frame;
}

void KpWizPageOrderSelectBurner::initializeFill()
{
    KpWizPageOrder::initializeFill();
    // Worked out on filling the page, from the wizard's current image name; outside a CD wizard
    // nothing is shown.
    if (KpWizardOrderCD* cd = wizardOrderCD())
        KpCDBurnRun::showImageName(this, cd->collector().nextImagePath(cd->imageName()));
}

bool KpWizPageOrderSelectBurner::isComplete() const
{
    if (!myTermsCheckBox)
        return true;
    const bool ticked = myTermsCheckBox->isChecked();
    // Marks the box by its state, so asking for completeness also changes its look.
    myTermsCheckBox->setLegal(ticked);
    return ticked;
}

qint8 KpWizPageOrderSelectBurner::validate()
{
    KpWizardOrderCD* cd = wizardOrderCD();
    if (!cd || !myWriterComboBox)
        return 0;
    cd->setCDWriterName(myWriterComboBox->currentText());
    return 2;
}
