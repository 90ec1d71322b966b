#ifndef KPCOMDELETEITEM_H
#define KPCOMDELETEITEM_H

#include "KpComBase.h"

class QGraphicsItem;

namespace fun_040904 {

class KpGIBase;

// Removes a layout item from its scene; undo puts it back under its old parent (or straight
// into the scene when it had none). While done the command owns the item. Run directly,
// outside the stack, the deletion is final.
class KpComDeleteItem : public KpComScene
{
public:
    explicit KpComDeleteItem(KpGIBase* item);
    ~KpComDeleteItem() override;

    bool removed() const { return myRemoved; }

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    KpGIBase* myItem;
    QGraphicsItem* myParent;
    bool myRemoved;
};

} // namespace fun_040904

#endif // KPCOMDELETEITEM_H
