#ifndef KPORDERCONTROLLER_H
#define KPORDERCONTROLLER_H

// The controller of the Order commands: save the cart under a name, open a saved cart.
// TODO(main/order): not built yet; every command refuses with a warning.

#include <QtCore/QObject>

class QWidget;

class KpOrderController : public QObject
{
    Q_OBJECT
public:
    explicit KpOrderController(QWidget* parent = nullptr);

public slots:
    // Lets the user save the cart into a file; true when the cart was saved.
    bool save();
    // Lets the user choose a saved cart and loads it; true when one was loaded.
    bool load();
    void remove();

private:
    QWidget* parentWidget;
};

#endif // KPORDERCONTROLLER_H
