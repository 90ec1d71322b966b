/*
 * Switches the first page, the page group and the scene between an old and a new set of
 * rectangles. The constructor reads the new set from the scene, so the scene must have taken its
 * new size before the command is made. After each switch the cached print rectangles are dropped,
 * since they derive from the page.
 */
#include "KpFunComChangePage.h"

#include "KpComplexProduct.h"
#include "KpFunGScene.h"
#include "KpGIPageGroup.h"
#include "KpPage.h"

namespace fun_040904 {

KpFunComChangePage::KpFunComChangePage(const QRectF& oldPageRect, const QRectF& oldPageGroupRect,
                                       const QRectF& oldSceneRect, KpFunGScene* scene)
    : KpComBase(QStringLiteral("change page rect")), myScene(scene), myOldPageRect(oldPageRect),
      myOldPageGroupRect(oldPageGroupRect), myOldSceneRect(oldSceneRect)
{
    if (!myScene)
        return;
    if (!myScene->pageList().isEmpty())
        myNewPageRect = *myScene->pageList().first();
    if (myScene->pageGroup())
        myNewPageGroupRect = myScene->pageGroup()->rect();
    myNewSceneRect = myScene->sceneRect();
}

KpFunComChangePage::~KpFunComChangePage() = default;

void KpFunComChangePage::specialDo(bool redo)
{
    if (!myScene)
        return;
    const QRectF& page = redo ? myNewPageRect : myOldPageRect;
    if (!myScene->pageList().isEmpty()) {
        KpPage* first = myScene->pageList().first();
        // Setting only the corner also alters the size, so setSize() must follow to restore the
        // stored one.
        first->setTopLeft(page.topLeft());
        first->setSize(page.size());
    }
    if (myScene->pageGroup())
        myScene->pageGroup()->setRect(redo ? myNewPageGroupRect : myOldPageGroupRect);
    myScene->setSceneRect(redo ? myNewSceneRect : myOldSceneRect);
    myScene->product()->invalidatePrintRectCache();
    myScene->resetDecorationRect();
    myScene->contentsChanged();
}

} // namespace fun_040904
