#include "KpHeaderWidget.h"

KpHeaderWidget::KpHeaderWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setObjectName(QStringLiteral("header"));
}
