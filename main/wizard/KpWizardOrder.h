#ifndef KPWIZARDORDER_H
#define KPWIZARDORDER_H

// The configurable order wizard, built from a `wizard` element of the configuration.
// TODO(main/wizard): not built yet; no configurable wizard is ever made, so callers fall back
// to the classic wizards.

#include <QtWidgets/QWizard>

class KpOrder;

class KpWizardOrder : public QWizard
{
    Q_OBJECT
public:
    explicit KpWizardOrder(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

#endif // KPWIZARDORDER_H
