#include "KpWizardFactory.h"

#include <QDebug>

KpWizardFactory::KpWizardFactory() : QObject(nullptr) {}

KpWizardFactory::~KpWizardFactory() = default;

// TODO(main/wizard/classic): build the classic online order wizard.
QDialog* KpWizardFactory::createNetOrderWizard(QWidget*, KpOrder*)
{
    qWarning() << "KpWizardFactory::createNetOrderWizard --- WARNING: the classic online order "
                  "wizard is not available in this build.";
    return nullptr;
}

// TODO(main/wizard/classic): build the classic resume wizard.
QDialog* KpWizardFactory::createResumeWizard(QWidget*)
{
    qWarning() << "KpWizardFactory::createResumeWizard --- WARNING: the classic resume wizard is "
                  "not available in this build.";
    return nullptr;
}

// TODO(main/wizard/classic): build the classic CD order wizard.
QDialog* KpWizardFactory::createCDOrderWizard(QWidget*, KpOrder*)
{
    qWarning() << "KpWizardFactory::createCDOrderWizard --- WARNING: the classic CD order wizard "
                  "is not available in this build.";
    return nullptr;
}
