#ifndef KPCOMCHANGEMASK_H
#define KPCOMCHANGEMASK_H

#include "KpComChangeImgPart.h"

namespace fun_040904 {

class KpComplexProduct;
class KpResourceMask;

// Puts a mask on an image box (null takes it off). Owns the mask its last run left out of the
// box; at disposal that mask's own folder is removed when allowed and no other box of the
// product wears it.
class KpComChangeMask : public KpComChangeImgPart<KpResourceMask>
{
public:
    KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent = nullptr);
    ~KpComChangeMask() override;

protected:
    void putOn(KpResourceMask* mask) override;
    QRectF changedArea() const override;

private:
    KpComplexProduct* myProduct; // outlives its undo stack
};

} // namespace fun_040904

#endif // KPCOMCHANGEMASK_H
