/*
 * Keeps one shared action that, when triggered, emits dropped with the items selected in its icon
 * view.
 */
#include "KpMoveIconAction.h"

#include "KpImageIconView.h"

#include <QPointer>

namespace {
QPointer<KpMoveIconAction> theAction;
}

KpMoveIconAction* KpMoveIconAction::instance(KpImageIconView* view, QObject* parent)
{
    // The pointer turns null once the action is deleted, so a new one is made; until then later
    // calls' view and parent are ignored.
    if (!theAction)
        theAction = new KpMoveIconAction(view, parent);
    return theAction;
}

KpMoveIconAction::KpMoveIconAction(KpImageIconView* view, QObject* parent)
    : QAction(parent)
    , iconView(view)
{
    connect(this, &QAction::triggered, this, &KpMoveIconAction::moveIcons);
}

KpImageIconView* KpMoveIconAction::view() const
{
    return iconView;
}

void KpMoveIconAction::moveIcons()
{
    if (!iconView)
        return;
    emit dropped(iconView->getSelectedItems());
}
