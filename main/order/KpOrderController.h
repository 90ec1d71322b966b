#ifndef KPORDERCONTROLLER_H
#define KPORDERCONTROLLER_H

// The controller of the Order commands: save the cart under a name, open a saved cart (adding
// it to the cart or replacing the cart), delete a saved cart.

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

class KpOrderController : public QObject
{
    Q_OBJECT
public:
    // Dialogs are parented by the given widget, or by the main window when none is given.
    explicit KpOrderController(QWidget* parent = nullptr);

    // Whether the cart may be saved under the name; asks before a saved cart is overwritten.
    bool checkOrderName(QString& name) const;

    // The two input dialogs, replaceable for tests: a text line and a choice from a list.
    // They answer the text and set ok to false when the dialog was cancelled.
    using TextInput = std::function<QString(QWidget* parent, const QString& title,
                                            const QString& label, const QString& text, bool* ok)>;
    using ItemInput = std::function<QString(QWidget* parent, const QString& title,
                                            const QString& label, const QStringList& items,
                                            int current, bool* ok)>;
    static void setTextInput(TextInput input); // empty: QInputDialog
    static void setItemInput(ItemInput input); // empty: QInputDialog
    // Forgets the name typed last (the save dialog starts empty again).
    static void resetLastName();

public slots:
    // Lets the user save the cart under a name; true when the cart was saved.
    bool save();
    // Lets the user choose a saved cart and loads it; true when one was loaded.
    bool load();
    void remove();

private:
    QWidget* dialogParent() const;

    QWidget* parentWidget;
};

#endif // KPORDERCONTROLLER_H
