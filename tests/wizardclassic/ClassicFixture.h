#ifndef CLASSICFIXTURE_H
#define CLASSICFIXTURE_H

#include "KpOrderWizard.h"
#include "KpTestUiEnvironment.h"

#include <QStringList>

using ClassicEnvironment = KpTestUiEnvironment;

// An order wizard on the cart that records the calls of its slots (the screens connect to them
// by name) and may mark one of its pages as the order screen.
class RecordingWizard : public KpOrderWizard
{
    Q_OBJECT
public:
    explicit RecordingWizard(KpWizardFactory* factory,
                             const QString& name = QStringLiteral("Order Wizard (Internet)"));
    void setOrderScreen(QWidget* screen) { myOrderScreen = screen; }
    QStringList calls;

public slots:
    void checkIntegrity(const QString& text) override;
    void checkIntegrity() override;
    void checkAddressScreen(const QString& text) override;
    void enableRegisteredRadioButton(const QString& text);
};

#endif
