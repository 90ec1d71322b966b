#ifndef KPCOMCHANGEMASK_H
#define KPCOMCHANGEMASK_H

#include "KpComBase.h"

namespace fun_040904 {

class KpGIImg;
class KpResourceMask;

// Puts a mask on an image box (null takes it off). Owns the mask its last run left out of the
// box; at disposal that mask's own folder is removed when allowed.
class KpComChangeMask : public KpComBase
{
public:
    KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent = nullptr);
    ~KpComChangeMask() override;

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

private:
    KpGIImg* myItem;
    KpResourceMask* myOldMask;
    KpResourceMask* myNewMask;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEMASK_H
