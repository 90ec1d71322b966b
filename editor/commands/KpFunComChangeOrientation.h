#ifndef KPFUNCOMCHANGEORIENTATION_H
#define KPFUNCOMCHANGEORIENTATION_H

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include "KpComBase.h"

namespace fun_040904 {

class KpFunProduct;

// Turns a fun product between portrait and landscape by transposing its page group, pages and
// background boxes. The first run fits the background pictures anew and records their moves;
// later runs replay them (forwards on redo, backwards on undo) instead of fitting again.
class KpFunComChangeOrientation : public KpComBase
{
public:
    explicit KpFunComChangeOrientation(KpFunProduct* product);
    ~KpFunComChangeOrientation() override;

    static QSizeF transpose(const QSizeF& size) { return size.transposed(); }
    static QPointF transpose(const QPointF& point) { return QPointF(point.y(), point.x()); }
    static QRectF transpose(const QRectF& rect)
    {
        return QRectF(transpose(rect.topLeft()), transpose(rect.size()));
    }

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

private:
    KpFunProduct* myProduct;
    QList<KpComBase*> myPictureMoves; // owned
    bool myReplay = false;
};

} // namespace fun_040904

#endif // KPFUNCOMCHANGEORIENTATION_H
