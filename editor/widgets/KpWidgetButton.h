#ifndef KPWIDGETBUTTON_H
#define KPWIDGETBUTTON_H

#include <QtWidgets/QAbstractButton>

namespace fun_040904 {

// A button that is a container: its children sit in a layout, it paints only its style-sheet
// background, and a click that no child takes is a click of the button (drawer headers).
class KpWidgetButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KpWidgetButton(QWidget* parent = nullptr);
    ~KpWidgetButton() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace fun_040904

#endif // KPWIDGETBUTTON_H
