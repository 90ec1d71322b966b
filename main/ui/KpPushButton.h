#ifndef KPPUSHBUTTON_H
#define KPPUSHBUTTON_H

#include <QPushButton>

class QIcon;

// The flat icon push button of the whole program. It shows the Active picture of
// its icon set while the mouse is over it and emits entered() with its object name.
// TODO(main/ui): hover pictures and the full look of the button panels.
class KpPushButton : public QPushButton
{
    Q_OBJECT
public:
    KpPushButton(QIcon* icon, QWidget* parent = nullptr, const char* name = nullptr);

signals:
    void entered(QString name);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    QIcon normalIcon;
    QIcon hoverIcon;
};

// The text push button of the whole program; emits entered() with its object name.
class KpPlainPushButton : public QPushButton
{
    Q_OBJECT
public:
    KpPlainPushButton(const QString& text, QWidget* parent = nullptr, const char* name = nullptr);

signals:
    void entered(QString name);

protected:
    void enterEvent(QEnterEvent* e) override;
};

#endif
