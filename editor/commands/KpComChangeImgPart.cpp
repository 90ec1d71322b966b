/*
 * Holds the swap shared by the filter and mask commands: the subclass puts the part on, then the
 * scene, if there is one, is told and repainted.
 */
#include "KpComChangeImgPart.h"

#include <QtWidgets/QGraphicsScene>

#include "KpFilterImg.h"
#include "KpGIImg.h"
#include "KpResourceMask.h"

namespace fun_040904 {

template <class Part>
KpComChangeImgPart<Part>::KpComChangeImgPart(const QString& text, KpGIImg* item, Part* oldPart,
                                             Part* newPart, QUndoCommand* parent)
    : KpComBase(text, parent), myItem(item), myOld(oldPart), myNew(newPart)
{
}

template <class Part>
KpComChangeImgPart<Part>::~KpComChangeImgPart()
{
    // leftOut reads only members of this base, so it still works after the subclass destructor has
    // run.
    delete leftOut();
}

template <class Part>
void KpComChangeImgPart<Part>::specialDo(bool redo)
{
    putOn(redo ? myNew : myOld);
    myDone = redo;
    if (QGraphicsScene* scene = myItem->scene()) {
        myItem->contentsChanged();
        scene->update(changedArea());
    }
}

// The template bodies are in this source file, so a further part type needs its own line here or
// it will not link.
template class KpComChangeImgPart<KpFilterImg>;
template class KpComChangeImgPart<KpResourceMask>;

} // namespace fun_040904
