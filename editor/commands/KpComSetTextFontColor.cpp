/*
 * Switches a text item's colour between two stored values, telling the scene after each switch if
 * the item is in one.
 */
#include "KpComSetTextFontColor.h"

#include "KpGIText.h"
#include "KpGScene.h"

namespace fun_040904 {

// Made before the change, with the new colour; only the brush's colour changes.
KpComSetTextFontColor::KpComSetTextFontColor(KpGIText* item, const QColor& color,
                                             QUndoCommand* parent)
    : KpComBase(QStringLiteral("setTextFontColor"), parent),
      myItem(item),
      myRedoValue(color),
      myUndoValue(item->brush().color())
{
}

KpComSetTextFontColor::~KpComSetTextFontColor() = default;

// Only a QColor is passed, so nothing else about the item's brush is recorded for undo.
void KpComSetTextFontColor::apply(const QColor& value)
{
    myItem->setColor(value);
    if (KpGScene* scene = myItem->kpgscene())
        scene->contentsChanged();
}

void KpComSetTextFontColor::specialRedo()
{
    apply(myRedoValue);
}

void KpComSetTextFontColor::specialUndo()
{
    apply(myUndoValue);
}

} // namespace fun_040904
