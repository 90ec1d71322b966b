#ifndef KPCOMBASE_H
#define KPCOMBASE_H

#include <QtGui/QUndoCommand>

namespace fun_040904 {

class KpGScene;

// Base of every undo command of the editor.
//
// Protocol: a command is made by the item or tool that changes the product, then either
// pushed onto the document's one undo stack (the push runs redo at once), handed in a list
// to KpComplexProduct::exec, or run directly (redo, then destroyed: final). Commands are never
// merged. A command owns exactly what its last run left out of the product and disposes of
// it when it is destroyed. Every step ends by telling the scene that its contents changed,
// which saves the layout file.
//
// Subclasses implement specialRedo and specialUndo; undo, redo and the four general hooks
// stay as they are.
class KpComBase : public QUndoCommand
{
public:
    KpComBase(const QString& text, QUndoCommand* parent = nullptr);
    ~KpComBase() override;

    void undo() override;
    void redo() override;

protected:
    virtual void generalRedoStart();
    virtual void generalRedoEnd();
    virtual void generalUndoStart();
    virtual void generalUndoEnd();
    virtual void specialRedo() = 0;
    virtual void specialUndo() = 0;
};

// Base of the commands that work in one scene of a page group.
class KpComScene : public KpComBase
{
public:
    KpComScene(KpGScene* scene, const QString& text, QUndoCommand* parent = nullptr);
    ~KpComScene() override;

    KpGScene* scene() const { return myScene; }

protected:
    KpGScene* myScene; // not owned; null when the item had no scene at construction
};

} // namespace fun_040904

#endif // KPCOMBASE_H
