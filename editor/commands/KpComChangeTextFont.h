/*
 * Undo step that holds a text item's old and new font as complete values.
 */
#ifndef KPCOMCHANGETEXTFONT_H
#define KPCOMCHANGETEXTFONT_H

#include <QtGui/QFont>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIText;

class KpComChangeTextFont : public KpComBase
{
public:
    KpComChangeTextFont(KpGIText* item, const QFont& value, QUndoCommand* parent = nullptr);
    ~KpComChangeTextFont() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QFont& value);

    // Not owned: the destructor leaves the item alone, and it must still exist whenever redo or
    // undo runs.
    KpGIText* myItem;
    QFont myRedoValue;
    QFont myUndoValue;
};

} // namespace fun_040904

#endif // KPCOMCHANGETEXTFONT_H
