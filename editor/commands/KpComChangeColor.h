#ifndef KPCOMCHANGECOLOR_H
#define KPCOMCHANGECOLOR_H

#include <QtGui/QColor>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIColor;

// Changes the colour of a colour area that is no page background (page backgrounds change
// through KpComChangeBackgrounds).
class KpComChangeColor : public KpComBase
{
public:
    KpComChangeColor(KpGIColor* item, const QColor& color, QUndoCommand* parent = nullptr);
    ~KpComChangeColor() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(const QColor& color);

    KpGIColor* myItem;
    QColor myOldColor;
    QColor myNewColor;
};

} // namespace fun_040904

#endif // KPCOMCHANGECOLOR_H
