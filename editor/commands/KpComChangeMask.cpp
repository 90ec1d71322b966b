#include "KpComChangeMask.h"

#include "KpGIImg.h"
#include "KpResourceMask.h"

namespace fun_040904 {

KpComChangeMask::KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent)
    : KpComChangeImgPart(QStringLiteral("changeMask"), item, item->mask(), mask, parent)
{
}

KpComChangeMask::~KpComChangeMask()
{
    // The base deletes the mask afterwards.
    if (KpResourceMask* owned = leftOut())
        owned->removeIfAllowed();
}

void KpComChangeMask::putOn(KpResourceMask* mask)
{
    myItem->changeMask(mask);
}

QRectF KpComChangeMask::changedArea() const
{
    return myItem->mapToScene(myItem->rect()).boundingRect();
}

} // namespace fun_040904
