/*
 * Moves one item between the scene and this command as the step is undone and repeated. The flag
 * myOwnsItem follows each move, so the destructor disposes of the item only while it is out of the
 * scene.
 */
#include "KpComAddItem.h"

#include "KpGIBase.h"
#include "KpGScene.h"

#include <QtWidgets/QGraphicsItem>

namespace fun_040904 {

namespace {

QGraphicsItem* firstSelected(KpGScene* scene)
{
    if (!scene)
        return nullptr;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

// The parent and the first selected item are read now, because the first redo clears the
// selection.
KpComAddItem::KpComAddItem(KpGIBase* item)
    : KpComScene(item->kpgscene(), QStringLiteral("addGIBase")),
      myItem(item),
      myOwnsItem(false),
      myParent(KpGIBase::toKpGIBase(item->toGI()->parentItem(), true)),
      myFirstRedo(true),
      myPreviousSelection(firstSelected(myScene))
{
}

KpComAddItem::~KpComAddItem()
{
    if (!myOwnsItem || !myItem)
        return;
    if (myScene)
        myScene->deleteItemLater(myItem);
    else
        delete myItem;
}

void KpComAddItem::specialRedo()
{
    if (myFirstRedo) {
        myFirstRedo = false;
    } else {
        myScene->addItem(myItem->toGI());
        if (myParent)
            myItem->toGI()->setParentItem(myParent->toGI());
        myOwnsItem = false;
    }
    myScene->clearSelection();
    myItem->toGI()->setSelected(true);
    myScene->contentsChanged();
}

void KpComAddItem::specialUndo()
{
    myScene->clearSelection();
    if (myPreviousSelection)
        myPreviousSelection->setSelected(true);
    myScene->removeItem(myItem->toGI());
    // removeItem of a Qt scene hands the item to its caller, so until the next redo the destructor
    // has to dispose of it.
    myOwnsItem = true;
    myScene->contentsChanged();
}

} // namespace fun_040904
