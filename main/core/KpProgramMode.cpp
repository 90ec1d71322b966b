/*
 * Ties a page of the main window's stack to its button, menu item and entry in the mode menu. A
 * click or menu choice runs changeTo(), which only asks the main window to switch. enter() and
 * leave() carry out what a switch means for the single mode and report it by signals; changeTo()
 * calls neither itself. The order mode differs in its menu entry, which goes into a submenu that
 * such modes share.
 */
#include "KpProgramMode.h"

#include "KpAlbumController.h"
#include "KpMainWindow.h"
#include "KpModeFactory.h"
#include "KpTR.h"

#include <QtCore/QDebug>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace {

// Null when none of the three is set; modeMenu() accepts that, and the constructor then creates a
// mode without a parent.
QWidget* windowOf(KpMainWindow* given)
{
    if (given)
        return given;
    if (mainApplicationWindow)
        return mainApplicationWindow;
    return KpModeFactory::mainWindow;
}

QAction* insertEntry(QMenu* menu, QObject* receiver, const char* slot, const QString& text,
                     int number)
{
    QAction* action = menu->addAction(text);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(number)));
    // The number is the key by which actionForId() finds the entry again; number 3 also gives the
    // shortcut Ctrl+3.
    action->setData(number);
    if (receiver && slot)
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    return action;
}

} // namespace

KpProgramMode::KpProgramMode(QWidget* page, int number, const QString& name,
                             QStackedWidget* pageStack, KpMainWindow* mainWindow,
                             QPushButton* button, QAction* menuItem, bool buttonsEnabled)
    : QObject(windowOf(mainWindow))
    , page(page)
    , pageStack(pageStack)
    , modeButton(button)
    , modeMenuItem(menuItem)
    , modeNumber(number)
    , modeName(name)
    , modeButtonsEnabled(buttonsEnabled)
    , mainWindow(mainWindow ? mainWindow : mainApplicationWindow)
{
    if (pageStack && page)
        pageStack->addWidget(page);
    if (modeButton)
        connect(modeButton, SIGNAL(clicked()), this, SLOT(changeTo()));
    // The album side follows the mode: its marking buttons are enabled with the mode's flag.
    connect(this, &KpProgramMode::buttonsEnabled,
            KpAlbumController::instance(windowOf(this->mainWindow)),
            &KpAlbumController::enableMarkGlobal);
    if (!modeName.isEmpty())
        addToMenu(modeName, modeNumber);
    // A mode starts inactive, with its menu item greyed out until enter().
    KpProgramMode::leave();
}

KpProgramMode::~KpProgramMode() = default;

QMenu* KpProgramMode::modeMenu(QWidget* mainWindow)
{
    if (!mainWindow)
        return nullptr;
    return mainWindow->findChild<QMenu*>(QStringLiteral("modePopup"));
}

QAction* KpProgramMode::actionForId(QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> entries = menu->actions();
    for (QAction* a : entries) {
        // Data that was never set converts to 0, so without the validity test such an entry would
        // match the id 0.
        if (a->data().isValid() && a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

QAction* KpProgramMode::addToMenu(QObject* receiver, const char* slot, const QString& text,
                                  int number)
{
    QMenu* menu = modeMenu(windowOf(nullptr));
    if (!menu)
        return nullptr;
    return insertEntry(menu, receiver, slot, text, number);
}

QAction* KpProgramMode::addToMenu(const QString& text, int number)
{
    QMenu* menu = modeMenu(windowOf(mainWindow));
    if (!menu)
        return nullptr;
    return insertEntry(menu, this, SLOT(changeTo()), text, number);
}

void KpProgramMode::setMenuItemEnabled(bool enabled)
{
    if (!modeMenuItem)
        return;
    modeMenuItem->setEnabled(enabled);
    if (QWidget* w = windowOf(mainWindow)) {
        if (QMenuBar* bar = w->findChild<QMenuBar*>())
            bar->update();
    }
}

void KpProgramMode::enter()
{
    if (pageStack && page)
        pageStack->setCurrentWidget(page);
    if (modeButton)
        modeButton->setChecked(true);
    setMenuItemEnabled(true);
    emit modeActivation(true);
    // leave() sends no counterpart, so the marking buttons keep this state until another mode is
    // entered.
    emit buttonsEnabled(modeButtonsEnabled);
}

void KpProgramMode::leave()
{
    setMenuItemEnabled(false);
    emit modeActivation(false);
}

void KpProgramMode::changeTo()
{
    // Unlike windowOf(), this does not fall back to KpModeFactory::mainWindow.
    KpMainWindow* w = mainWindow ? mainWindow : mainApplicationWindow;
    if (!w) {
        qWarning() << "KpProgramMode::changeTo --- WARNING: no main window.";
        return;
    }
    w->changeMode(this);
}

// ---- the shopping-cart mode ----------------------------------------------------------------

KpOrderProgramMode::KpOrderProgramMode(QWidget* /*orderToolbar*/, QWidget* page, int number,
                                       const QString& name, QStackedWidget* pageStack,
                                       KpMainWindow* mainWindow, QPushButton* button,
                                       QMenu* /*popup*/)
    : KpProgramMode(page, number, name, pageStack, mainWindow, button, nullptr, true)
    , orderModeNumber(number)
{
    if (modeButton)
        connect(modeButton, SIGNAL(clicked()), this, SLOT(changeTo()));
    QMenu* menu = modeMenu(windowOf(this->mainWindow));
    if (!name.isEmpty() && menu) {
        // While the base constructor runs, its addToMenu() call reaches the base version, so a
        // plain entry already stands in the mode menu. This call adds the one in the submenu.
        // actionForId() searches only the direct entries of the menu and so finds the plain one,
        // which is removed; otherwise the mode would be listed twice with the same shortcut.
        addToMenu(name, number);
        if (QAction* plain = actionForId(menu, number)) {
            menu->removeAction(plain);
            plain->deleteLater();
        }
    }
    leave();
}

QAction* KpOrderProgramMode::addToMenu(const QString& text, int number)
{
    QMenu* menu = modeMenu(windowOf(mainWindow));
    if (!menu)
        return nullptr;
    // Found by object name, so the first order mode creates the submenu and later ones add their
    // entries to it.
    QMenu* sub = menu->findChild<QMenu*>(QStringLiteral("orderChoicePopup"));
    const bool created = !sub;
    if (created) {
        sub = new QMenu(menu);
        sub->setObjectName(QStringLiteral("orderChoicePopup"));
    }
    QAction* entry = insertEntry(sub, this, SLOT(changeTo()), text, number);
    if (created) {
        sub->setTitle(KpTR::TRANSLATE(tr("Order Pictures"), tr("@Bilder bestellen")));
        menu->addMenu(sub);
    }
    return entry;
}

void KpOrderProgramMode::changeTo()
{
    KpProgramMode::changeTo();
}

void KpOrderProgramMode::changeTo(int number)
{
    // The number passed in is one below the mode's own: a mode with number 4 reacts to 3 and
    // ignores other values.
    if (number + 1 == orderModeNumber)
        KpProgramMode::changeTo();
}
