#ifndef KPFUNCOMCHANGEPAGE_H
#define KPFUNCOMCHANGEPAGE_H

#include <QtCore/QRectF>

#include "KpComBase.h"

namespace fun_040904 {

class KpFunGScene;

// A new sheet size of a fun product, made after the scene has taken it: the given rectangles
// are the old page, page-group and scene rectangles, the scene's present ones the new. The
// push therefore changes nothing visible; undo and redo switch between the two sets.
class KpFunComChangePage : public KpComBase
{
public:
    KpFunComChangePage(const QRectF& oldPageRect, const QRectF& oldPageGroupRect,
                       const QRectF& oldSceneRect, KpFunGScene* scene);
    ~KpFunComChangePage() override;

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

private:
    KpFunGScene* myScene;
    QRectF myOldPageRect;
    QRectF myOldPageGroupRect;
    QRectF myOldSceneRect;
    QRectF myNewPageRect;
    QRectF myNewPageGroupRect;
    QRectF myNewSceneRect;
};

} // namespace fun_040904

#endif // KPFUNCOMCHANGEPAGE_H
