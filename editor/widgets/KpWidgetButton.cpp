#include "KpWidgetButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOption>

namespace fun_040904 {

KpWidgetButton::KpWidgetButton(QWidget* parent) : QAbstractButton(parent) {}

KpWidgetButton::~KpWidgetButton() = default;

void KpWidgetButton::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace fun_040904
