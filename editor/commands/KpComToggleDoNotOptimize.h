#ifndef KPCOMTOGGLEDONOTOPTIMIZE_H
#define KPCOMTOGGLEDONOTOPTIMIZE_H

#include "KpComBase.h"

namespace fun_040904 {

class KpGIImgContent;

// Switches a picture's "Do Not Enhance" choice; redo and undo are the same step.
class KpComToggleDoNotOptimize : public KpComBase
{
public:
    explicit KpComToggleDoNotOptimize(KpGIImgContent* content, QUndoCommand* parent = nullptr);
    ~KpComToggleDoNotOptimize() override;

protected:
    void specialRedo() override { toggle(); }
    void specialUndo() override { toggle(); }

private:
    void toggle();
    KpGIImgContent* myContent;
};

} // namespace fun_040904

#endif // KPCOMTOGGLEDONOTOPTIMIZE_H
