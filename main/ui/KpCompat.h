#ifndef KPCOMPAT_H
#define KPCOMPAT_H

// Id-based menus on top of QMenu / QMenuBar.
//
// Menu entries and menu-bar items are addressed by integer ids, as the
// program's older code did. Every entry is an ordinary QAction; its id is kept
// in the action's dynamic property "kpMenuId" (and in QAction::data when that
// is unused), so any code that holds the menu can find the entry again.
// Ids chosen by the toolkit are negative and unique for the process; ids given
// by the caller are used as they are (for example 3 for the Album menu).

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;
class QKeySequence;

namespace KpCompat {

// The property name under which an action carries its menu id.
extern const char* const MenuIdProperty;

// A new process-wide unique negative id (-2, -3, ...); -1 never names an entry.
int nextAutoId();

// Gives the action the id (or a new automatic one when id is -1) and appends it
// to the menu or menu bar (a QMenu or a QMenuBar). Returns the id.
int insertItem(QWidget* menuOrBar, QAction* action, int id = -1);

// Creates an entry with the text, appends it and returns its id. When receiver
// and member are given, triggered() is connected to the member (SLOT() form).
int insertItem(QWidget* menuOrBar, const QString& text, const QObject* receiver, const char* member,
               const QKeySequence& shortcut, int id = -1);

// Appends the submenu (or menu) under its own title. Returns the id.
int insertMenu(QWidget* menuOrBar, QMenu* menu, int id = -1);

// The id an action carries; -1 when it carries none.
int idOf(const QAction* action);

// The action of the menu or menu bar with that id; null when none has it.
QAction* findItem(const QWidget* menuOrBar, int id);

// Enables or disables the entry with that id. False when there is no such entry.
bool setItemEnabled(QWidget* menuOrBar, int id, bool enabled);

// Whether the entry with that id is enabled; false when there is none.
bool isItemEnabled(const QWidget* menuOrBar, int id);

// Removes (and deletes) the entry with that id. False when there is none.
bool removeItem(QWidget* menuOrBar, int id);

} // namespace KpCompat

#endif
