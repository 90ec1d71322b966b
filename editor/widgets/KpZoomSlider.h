#ifndef KPZOOMSLIDER_H
#define KPZOOMSLIDER_H

#include <QtWidgets/QSlider>

namespace fun_040904 {

// The editor's zoom slider: -100 to 100, 0 is 100 %. A double click goes back to 0.
class KpZoomSlider : public QSlider
{
    Q_OBJECT

public:
    explicit KpZoomSlider(QWidget* parent = nullptr);
    ~KpZoomSlider() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace fun_040904

#endif // KPZOOMSLIDER_H
