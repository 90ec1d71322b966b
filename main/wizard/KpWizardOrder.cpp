#include "KpWizardOrder.h"

KpWizardOrder::KpWizardOrder(QWidget* parent, Qt::WindowFlags flags) : QWizard(parent, flags) {}
