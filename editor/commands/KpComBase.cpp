/*
 * Runs every undo and redo as start hook, subclass step and end hook, in that order; the hooks do
 * nothing by default, and KpComScene adds the scene its subclasses work in.
 */
#include "KpComBase.h"

namespace fun_040904 {

KpComBase::KpComBase(const QString& text, QUndoCommand* parent) : QUndoCommand(text, parent) {}

KpComBase::~KpComBase() = default;

void KpComBase::undo()
{
    generalUndoStart();
    specialUndo();
    generalUndoEnd();
}

void KpComBase::redo()
{
    generalRedoStart();
    specialRedo();
    generalRedoEnd();
}

void KpComBase::generalRedoStart() {}
void KpComBase::generalRedoEnd() {}
void KpComBase::generalUndoStart() {}
void KpComBase::generalUndoEnd() {}

KpComScene::KpComScene(KpGScene* scene, const QString& text, QUndoCommand* parent)
    : KpComBase(text, parent), myScene(scene)
{
}

KpComScene::~KpComScene() = default;

} // namespace fun_040904
