#include "KpComChangeMask.h"

#include <QtWidgets/QGraphicsScene>

#include "KpGIImg.h"
#include "KpResourceMask.h"

namespace fun_040904 {

KpComChangeMask::KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeMask"), parent),
      myItem(item),
      myOldMask(item->mask()),
      myNewMask(mask)
{
}

KpComChangeMask::~KpComChangeMask()
{
    KpResourceMask* owned = myDone ? myOldMask : myNewMask;
    if (owned) {
        owned->removeIfAllowed();
        delete owned;
    }
}

void KpComChangeMask::specialDo(bool redo)
{
    myItem->changeMask(redo ? myNewMask : myOldMask);
    myDone = redo;
    if (QGraphicsScene* scene = myItem->scene()) {
        myItem->contentsChanged();
        scene->update(myItem->mapToScene(myItem->rect()).boundingRect());
    }
}

} // namespace fun_040904
