#ifndef KPCOMCHANGEMASK_H
#define KPCOMCHANGEMASK_H

#include "KpComChangeImgPart.h"

namespace fun_040904 {

class KpResourceMask;

// Puts a mask on an image box (null takes it off). Owns the mask its last run left out of the
// box; at disposal that mask's own folder is removed when allowed.
class KpComChangeMask : public KpComChangeImgPart<KpResourceMask>
{
public:
    KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent = nullptr);
    ~KpComChangeMask() override;

protected:
    void putOn(KpResourceMask* mask) override;
    QRectF changedArea() const override;
};

} // namespace fun_040904

#endif // KPCOMCHANGEMASK_H
