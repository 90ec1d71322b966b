#ifndef KPCOMCHANGEIMGCONTENT_H
#define KPCOMCHANGEIMGCONTENT_H

#include "KpComBase.h"

namespace fun_040904 {

class KpGIImg;
class KpGIImgContent;

// Puts a picture content into an image box (null empties it). The new content gets the box's
// pages; with keepPlacement and an old content it takes the old one's place and matrix,
// otherwise it is turned by its picture's stored rotation and filled into the box. Owns the
// content its last run left out of the box; at disposal that content's own picture folder is
// removed when allowed.
class KpComChangeImgContent : public KpComScene
{
public:
    KpComChangeImgContent(KpGIImg* box, KpGIImgContent* content, bool keepPlacement,
                          QUndoCommand* parent = nullptr);
    ~KpComChangeImgContent() override;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    KpGIImg* myBox;
    KpGIImgContent* myOldContent;
    KpGIImgContent* myNewContent;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEIMGCONTENT_H
