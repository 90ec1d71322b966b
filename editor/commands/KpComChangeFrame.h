#ifndef KPCOMCHANGEFRAME_H
#define KPCOMCHANGEFRAME_H

#include "KpComBase.h"

namespace fun_040904 {

class KpFrame;
class KpGIFrame;

// Puts a frame on a framed item (null, or a frame that shows nothing, takes the frame off;
// such a frame is deleted at once). Owns the frame its last run left out of the item.
class KpComChangeFrame : public KpComBase
{
public:
    KpComChangeFrame(KpGIFrame* item, KpFrame* frame, QUndoCommand* parent = nullptr);
    ~KpComChangeFrame() override;

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

private:
    KpGIFrame* myItem;
    KpFrame* myOldFrame;
    KpFrame* myNewFrame;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEFRAME_H
