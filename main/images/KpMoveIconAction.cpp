#include "KpMoveIconAction.h"

#include <QDebug>
#include <QPointer>

namespace {
QPointer<KpMoveIconAction> theAction;
}

KpMoveIconAction* KpMoveIconAction::instance(KpImageIconView* view, QObject* parent)
{
    if (!theAction)
        theAction = new KpMoveIconAction(view, parent);
    return theAction;
}

KpMoveIconAction::KpMoveIconAction(KpImageIconView* view, QObject* parent)
    : QAction(parent)
    , iconView(view)
{
}

void KpMoveIconAction::moveIcons()
{
    qWarning() << "KpMoveIconAction::moveIcons --- WARNING: moving thumbnails is not built yet.";
}
