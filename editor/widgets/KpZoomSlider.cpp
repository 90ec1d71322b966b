#include "KpZoomSlider.h"

#include <QtGui/QMouseEvent>

namespace fun_040904 {

KpZoomSlider::KpZoomSlider(QWidget* parent) : QSlider(parent)
{
    setRange(-100, 100);
    setValue(0);
}

KpZoomSlider::~KpZoomSlider() = default;

void KpZoomSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    setValue(0);
    event->accept();
}

} // namespace fun_040904
