#ifndef KPCOMCHANGEIMGPART_H
#define KPCOMCHANGEIMGPART_H

#include <QtCore/QRectF>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIImg;

// Puts a part of an image box (its filter, its mask) on the box; null takes it off. Owns the
// part its last run left out of the box and deletes it with the command. Subclasses put the
// part on and name the area of the scene to repaint.
template <class Part>
class KpComChangeImgPart : public KpComBase
{
public:
    ~KpComChangeImgPart() override;

protected:
    KpComChangeImgPart(const QString& text, KpGIImg* item, Part* oldPart, Part* newPart,
                       QUndoCommand* parent);

    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }
    virtual void specialDo(bool redo);

    virtual void putOn(Part* part) = 0;
    virtual QRectF changedArea() const = 0;
    // The part the last run took off the box; before any run, the new one.
    Part* leftOut() const { return myDone ? myOld : myNew; }

    KpGIImg* myItem;

private:
    Part* myOld;
    Part* myNew;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEIMGPART_H
