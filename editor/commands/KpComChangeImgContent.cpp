/*
 * Exchanges the picture content of an image box. The constructor gives the new content its pages,
 * background flag, position and matrix, so redo and undo only have to switch contents. The flag
 * myDone tells the destructor which one is out of the box.
 */
#include "KpComChangeImgContent.h"

#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGScene.h"
#include "KpResourceImg.h"

namespace fun_040904 {

KpComChangeImgContent::KpComChangeImgContent(KpGIImg* box, KpGIImgContent* content,
                                             bool keepPlacement, QUndoCommand* parent)
    : KpComScene(box->kpgscene(), QStringLiteral("changeImgContent"), parent),
      myBox(box),
      myOldContent(box->imgContent()),
      myNewContent(content)
{
    if (!myNewContent)
        return;
    myNewContent->setPageIDs(box->pageIDs());
    QPointF pos(0, 0);
    QTransform matrix;
    // A content without a resource stays at (0, 0) with the identity matrix, even with
    // keepPlacement.
    if (KpResourceImg* resource = myNewContent->resourceImg()) {
        // Without an old content there is no placement to keep, so the picture is fitted whatever
        // keepPlacement says.
        if (!keepPlacement || !myOldContent) {
            matrix.rotate(resource->rotation());
            box->calcFittedPosAndMatrix(pos, matrix, resource->sizeOriginal(), false);
        } else {
            pos = myOldContent->pos();
            matrix = myOldContent->matrixGI();
        }
    }
    if (myOldContent)
        myNewContent->setBackground(myOldContent->isBackground());
    myNewContent->setPos(pos);
    myNewContent->setMatrixGI(matrix, false);
}

KpComChangeImgContent::~KpComChangeImgContent()
{
    KpGIImgContent* owned = myDone ? myOldContent : myNewContent;
    if (!owned)
        return;
    // The resource is reached through the content, so it is asked before the content is disposed
    // of.
    if (owned->resourceImg())
        owned->resourceImg()->removeIfAllowed();
    if (myScene)
        myScene->deleteItemLater(owned);
    else
        delete owned;
}

void KpComChangeImgContent::specialRedo()
{
    myBox->changeImgContent(myNewContent);
    myDone = true;
}

void KpComChangeImgContent::specialUndo()
{
    myBox->changeImgContent(myOldContent);
    myDone = false;
}

} // namespace fun_040904
