/*
 * Takes an item out of its scene and puts it back, with myRemoved recording which happened last
 * and so whether the destructor deletes the item.
 */
#include "KpComDeleteItem.h"

#include "KpGIBase.h"
#include "KpGScene.h"

#include <QtWidgets/QGraphicsItem>

namespace fun_040904 {

// The parent is remembered here because QGraphicsScene::removeItem detaches a child from its
// parent, so undo could not ask the item for it.
KpComDeleteItem::KpComDeleteItem(KpGIBase* item)
    : KpComScene(item->kpgscene(), QStringLiteral("deleteItem")),
      myItem(item),
      myParent(item->toGI()->parentItem()),
      myRemoved(false)
{
}

KpComDeleteItem::~KpComDeleteItem()
{
    if (!myRemoved || !myItem)
        return;
    if (myScene)
        myScene->deleteItemLater(myItem);
    else
        delete myItem;
}

void KpComDeleteItem::specialRedo()
{
    QGraphicsItem* gi = myItem->toGI();
    if (QGraphicsScene* current = gi->scene())
        current->removeItem(gi);
    myRemoved = true;
    if (myScene)
        myScene->contentsChanged();
}

void KpComDeleteItem::specialUndo()
{
    if (!myItem)
        return;
    QGraphicsItem* gi = myItem->toGI();
    if (myParent) {
        // An item that has a parent again is not moved.
        if (!gi->parentItem()) {
            if (myScene)
                myScene->clearSelection();
            gi->setParentItem(myParent);
        }
    } else if (myScene) {
        myScene->addItem(gi);
    }
    myRemoved = false;
    if (myScene)
        myScene->contentsChanged();
}

} // namespace fun_040904
