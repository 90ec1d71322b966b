#ifndef KPCOMADDITEM_H
#define KPCOMADDITEM_H

#include "KpComBase.h"

class QGraphicsItem;

namespace fun_040904 {

class KpGIBase;

// Adds a layout item. The caller puts the item into the scene under its parent before pushing:
// the first redo only selects it; undo takes it out again and reselects what was selected.
// While undone the command owns the item.
class KpComAddItem : public KpComScene
{
public:
    explicit KpComAddItem(KpGIBase* item);
    ~KpComAddItem() override;

    bool ownsItem() const { return myOwnsItem; }

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    KpGIBase* myItem;
    bool myOwnsItem;
    KpGIBase* myParent;
    bool myFirstRedo;
    QGraphicsItem* myPreviousSelection;
};

} // namespace fun_040904

#endif // KPCOMADDITEM_H
