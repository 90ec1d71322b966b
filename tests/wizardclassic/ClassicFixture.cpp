#include "ClassicFixture.h"

#include "KpOrder.h"

RecordingWizard::RecordingWizard(KpWizardFactory* factory, const QString& name)
    : KpOrderWizard(factory, nullptr, KpOrder::instance(), name, true)
{
}

void RecordingWizard::checkIntegrity(const QString& text)
{
    calls << QStringLiteral("checkIntegrity(QString)");
    KpOrderWizard::checkIntegrity(text);
}

void RecordingWizard::checkIntegrity()
{
    calls << QStringLiteral("checkIntegrity()");
    KpOrderWizard::checkIntegrity();
}

void RecordingWizard::checkAddressScreen(const QString& text)
{
    calls << QStringLiteral("checkAddressScreen");
    KpOrderWizard::checkAddressScreen(text);
}

void RecordingWizard::enableRegisteredRadioButton(const QString&)
{
    calls << QStringLiteral("enableRegisteredRadioButton");
}
