/*
 * Swaps a text item's font between the one it had at construction and the one passed in; redo and
 * undo share apply.
 */
#include "KpComChangeTextFont.h"

#include "KpGIText.h"
#include "KpGScene.h"

namespace fun_040904 {

// Made before the change, with the new font.
KpComChangeTextFont::KpComChangeTextFont(KpGIText* item, const QFont& font, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeTextFont"), parent),
      myItem(item),
      myRedoValue(font),
      myUndoValue(item->font())
{
}

KpComChangeTextFont::~KpComChangeTextFont() = default;

void KpComChangeTextFont::apply(const QFont& value)
{
    myItem->setFont(value);
    // An item outside a scene still gets its font; only the notification is skipped.
    if (KpGScene* scene = myItem->kpgscene())
        scene->contentsChanged();
}

void KpComChangeTextFont::specialRedo()
{
    apply(myRedoValue);
}

void KpComChangeTextFont::specialUndo()
{
    apply(myUndoValue);
}

} // namespace fun_040904
