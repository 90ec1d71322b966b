#ifndef KPCOMCHANGEFILTER_H
#define KPCOMCHANGEFILTER_H

#include "KpComBase.h"

namespace fun_040904 {

class KpFilterImg;
class KpGIImg;

// Puts a filter on an image box (null takes it off). Owns the filter its last run left out
// of the box.
class KpComChangeFilter : public KpComBase
{
public:
    KpComChangeFilter(KpGIImg* item, KpFilterImg* filter, QUndoCommand* parent = nullptr);
    ~KpComChangeFilter() override;

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

private:
    KpGIImg* myItem;
    KpFilterImg* myOldFilter;
    KpFilterImg* myNewFilter;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEFILTER_H
