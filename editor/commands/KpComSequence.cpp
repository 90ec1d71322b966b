/*
 * Drives a list of commands by calling their redo and undo directly; an empty list does nothing.
 */
#include "KpComSequence.h"

#include "KpComBase.h"

namespace fun_040904 {

KpComSequence::KpComSequence(const QList<KpComBase*>& commands, const QString& text,
                             QUndoCommand* parent)
    : QUndoCommand(text, parent), myCommands(commands)
{
}

KpComSequence::~KpComSequence()
{
    // The commands are held in the list, not as QUndoCommand children, so the base class would not
    // delete them.
    qDeleteAll(myCommands);
}

void KpComSequence::redo()
{
    for (KpComBase* command : qAsConst(myCommands))
        command->redo();
}

void KpComSequence::undo()
{
    for (int i = int(myCommands.size()) - 1; i >= 0; --i)
        myCommands.at(i)->undo();
}

} // namespace fun_040904
