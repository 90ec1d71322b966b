/*
 * Undo step that holds a text item's old and new colour as plain QColor values.
 */
#ifndef KPCOMSETTEXTFONTCOLOR_H
#define KPCOMSETTEXTFONTCOLOR_H

#include <QtGui/QColor>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIText;

class KpComSetTextFontColor : public KpComBase
{
public:
    KpComSetTextFontColor(KpGIText* item, const QColor& value, QUndoCommand* parent = nullptr);
    ~KpComSetTextFontColor() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QColor& value);

    // Not owned; redo and undo use it without a null check, so it must still exist then.
    KpGIText* myItem;
    QColor myRedoValue;
    QColor myUndoValue;
};

} // namespace fun_040904

#endif // KPCOMSETTEXTFONTCOLOR_H
