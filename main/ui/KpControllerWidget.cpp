#include "KpControllerWidget.h"

#include <QDebug>

KpControllerWidget::KpControllerWidget(const QString& panelName, QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setContent(panelName);
}

void KpControllerWidget::setContent(const QString& name)
{
    // TODO(main/ui): read the panel description (KpApplicationConfig::portalButtons) and build it.
    currentName = name.isEmpty() ? QStringLiteral("portal") : name;
    qWarning() << "KpControllerWidget::setContent --- WARNING: button panels are not built yet:"
               << currentName;
}
