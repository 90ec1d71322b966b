#ifndef KPPROGRAMMODE_H
#define KPPROGRAMMODE_H

// A program mode ties one page of the right-hand page stack to its toolbar button, its entry
// in the mode menu ("modePopup") and its menu-bar item, and switches them together.

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;
class QStackedWidget;
class QPushButton;
class QAction;
class QMenu;
class KpMainWindow;

class KpProgramMode : public QObject
{
    Q_OBJECT
public:
    // page: the mode's page (added to the stack); number: menu id and "Ctrl+<number>";
    // name: text of the mode-menu entry (empty: no entry); button: toolbar button or null;
    // menuItem: menu-bar item enabled only while the mode is active, or null.
    KpProgramMode(QWidget* page, int number, const QString& name, QStackedWidget* pageStack,
                  KpMainWindow* mainWindow, QPushButton* button, QAction* menuItem,
                  bool buttonsEnabled);
    ~KpProgramMode() override;

    virtual void enter();
    virtual void leave();

    QWidget* mainWidget() const { return page; }
    int number() const { return modeNumber; }
    QString name() const { return modeName; }
    QPushButton* button() const { return modeButton; }
    QAction* menuItem() const { return modeMenuItem; }

    // Inserts an entry (text, receiver's slot, shortcut "Ctrl+<number>", id = number) at the
    // end of the main window's mode menu "modePopup"; nothing when there is no such menu.
    static QAction* addToMenu(QObject* receiver, const char* slot, const QString& text,
                              int number);
    // The same for this mode with its changeTo().
    QAction* addToMenu(const QString& text, int number);

    // The mode menu of the main window (child "modePopup"), or null.
    static QMenu* modeMenu(QWidget* mainWindow);
    // The action of a menu whose id (QAction::data) is the number, or null.
    static QAction* actionForId(QMenu* menu, int id);

signals:
    void modeActivation(bool activated);
    void buttonsEnabled(bool);

public slots:
    virtual void changeTo();

protected:
    // Construction steps shared with the cart mode; the base constructor runs them.
    void setMenuItemEnabled(bool enabled);

    QWidget* page;
    QStackedWidget* pageStack;
    QPushButton* modeButton;
    QAction* modeMenuItem;
    int modeNumber;
    QString modeName;
    bool modeButtonsEnabled;
    KpMainWindow* mainWindow;
};

// The mode of the shopping cart; its menu entry lies in the submenu "orderChoicePopup" of the
// mode menu, titled "Order Pictures".
class KpOrderProgramMode : public KpProgramMode
{
    Q_OBJECT
public:
    KpOrderProgramMode(QWidget* orderToolbar, QWidget* page, int number, const QString& name,
                       QStackedWidget* pageStack, KpMainWindow* mainWindow, QPushButton* button,
                       QMenu* popup);

    QAction* addToMenu(const QString& text, int number);

    int orderNumber() const { return orderModeNumber; }

public slots:
    void changeTo() override;
    // Changes to this mode when number + 1 is the mode's own number.
    void changeTo(int number);

private:
    int orderModeNumber;
};

#endif // KPPROGRAMMODE_H
