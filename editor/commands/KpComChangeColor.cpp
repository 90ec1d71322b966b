/*
 * Sets a colour area to the new colour on redo and to the colour read at construction on undo;
 * both use one helper that also reports the changed contents.
 */
#include "KpComChangeColor.h"

#include "KpGIColor.h"

namespace fun_040904 {

KpComChangeColor::KpComChangeColor(KpGIColor* item, const QColor& color, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeColor"), parent),
      myItem(item),
      myOldColor(item->color()),
      myNewColor(color)
{
}

KpComChangeColor::~KpComChangeColor() = default;

void KpComChangeColor::apply(const QColor& color)
{
    myItem->setColor(color);
    myItem->contentsChanged();
}

void KpComChangeColor::specialRedo()
{
    apply(myNewColor);
}

void KpComChangeColor::specialUndo()
{
    apply(myOldColor);
}

} // namespace fun_040904
