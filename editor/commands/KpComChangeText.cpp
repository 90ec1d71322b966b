#include "KpComChangeText.h"

#include "KpGIText.h"
#include "KpGScene.h"

namespace fun_040904 {

// Made after the item's text changed: the present text is the one redo sets.
KpComChangeText::KpComChangeText(KpGIText* item, const QString& oldText, QUndoCommand* parent)
    : KpComBase(QStringLiteral("changeText"), parent),
      myItem(item),
      myRedoValue(item->text()),
      myUndoValue(oldText)
{
}

KpComChangeText::~KpComChangeText() = default;

void KpComChangeText::apply(const QString& value)
{
    myItem->setText(value);
    if (KpGScene* scene = myItem->kpgscene())
        scene->contentsChanged();
}

void KpComChangeText::specialRedo()
{
    apply(myRedoValue);
}

void KpComChangeText::specialUndo()
{
    apply(myUndoValue);
}

} // namespace fun_040904
