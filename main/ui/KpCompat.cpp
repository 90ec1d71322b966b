/*
 * Marks actions with integer ids and finds them again by a linear search. Both other insert
 * functions end in the insertItem that takes an action, which stamps the id; enabling, querying
 * and removing go through findItem. The one shared state is the atomic counter for automatic ids.
 */
#include "KpCompat.h"

#include <QAction>
#include <QAtomicInt>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace KpCompat {

const char* const MenuIdProperty = "kpMenuId";

namespace {
QAtomicInt autoId(-1);

void appendAction(QWidget* menuOrBar, QAction* action)
{
    if (!menuOrBar || !action)
        return;
    menuOrBar->addAction(action);
}
} // namespace

// The fetch returns the value before the step, hence the extra -1: the first call reads -1 and
// returns -2, the next returns -3.
int nextAutoId()
{
    return autoId.fetchAndAddOrdered(-1) - 1;
}

int insertItem(QWidget* menuOrBar, QAction* action, int id)
{
    if (!action)
        return -1;
    if (id == -1)
        id = nextAutoId();
    action->setProperty(MenuIdProperty, id);
    // Data the caller has already put into the action is kept.
    if (!action->data().isValid())
        action->setData(id);
    appendAction(menuOrBar, action);
    return id;
}

int insertItem(QWidget* menuOrBar, const QString& text, const QObject* receiver, const char* member,
               const QKeySequence& shortcut, int id)
{
    // The menu becomes the parent, which is how removeItem later knows that it may delete the
    // action.
    QAction* action = new QAction(text, menuOrBar);
    action->setShortcut(shortcut);
    if (receiver && member)
        QObject::connect(action, SIGNAL(triggered()), receiver, member);
    return insertItem(menuOrBar, action, id);
}

int insertMenu(QWidget* menuOrBar, QMenu* menu, int id)
{
    if (!menu)
        return -1;
    return insertItem(menuOrBar, menu->menuAction(), id);
}

int idOf(const QAction* action)
{
    if (!action)
        return -1;
    const QVariant v = action->property(MenuIdProperty);
    return v.isValid() ? v.toInt() : -1;
}

// The id -1 is refused first, because idOf gives -1 for each action without an id and such an
// action would match. Submenus are not searched, and of equal ids the first wins.
QAction* findItem(const QWidget* menuOrBar, int id)
{
    if (!menuOrBar || id == -1)
        return nullptr;
    const QList<QAction*> actions = menuOrBar->actions();
    for (QAction* a : actions) {
        if (idOf(a) == id)
            return a;
    }
    return nullptr;
}

bool setItemEnabled(QWidget* menuOrBar, int id, bool enabled)
{
    QAction* a = findItem(menuOrBar, id);
    if (!a)
        return false;
    a->setEnabled(enabled);
    return true;
}

bool isItemEnabled(const QWidget* menuOrBar, int id)
{
    const QAction* a = findItem(menuOrBar, id);
    return a && a->isEnabled();
}

bool removeItem(QWidget* menuOrBar, int id)
{
    QAction* a = findItem(menuOrBar, id);
    if (!a)
        return false;
    menuOrBar->removeAction(a);
    // A menu's own action belongs to the menu; only delete actions we own.
    if (a->parent() == menuOrBar)
        delete a;
    return true;
}

} // namespace KpCompat
