#include "KpComChangeFilter.h"

#include <QtWidgets/QGraphicsScene>

#include "KpFilterImg.h"
#include "KpGIImg.h"

namespace fun_040904 {

KpComChangeFilter::KpComChangeFilter(KpGIImg* item, KpFilterImg* filter, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeFilter"), parent),
      myItem(item),
      myOldFilter(item->filter()),
      myNewFilter(filter)
{
}

KpComChangeFilter::~KpComChangeFilter()
{
    delete (myDone ? myOldFilter : myNewFilter);
}

void KpComChangeFilter::specialDo(bool redo)
{
    myItem->changeFilter(redo ? myNewFilter : myOldFilter);
    myDone = redo;
    if (QGraphicsScene* scene = myItem->scene()) {
        myItem->contentsChanged();
        scene->update(myItem->sceneBoundingRect());
    }
}

} // namespace fun_040904
