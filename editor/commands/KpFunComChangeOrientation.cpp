#include "KpFunComChangeOrientation.h"

#include "KpFunProduct.h"
#include "KpGIBase.h"
#include "KpGIPageGroup.h"
#include "KpGIRect.h"
#include "KpGScene.h"
#include "KpPage.h"

namespace fun_040904 {

KpFunComChangeOrientation::KpFunComChangeOrientation(KpFunProduct* product)
    : KpComBase(QStringLiteral("change orientation")), myProduct(product)
{
}

KpFunComChangeOrientation::~KpFunComChangeOrientation()
{
    qDeleteAll(myPictureMoves);
}

void KpFunComChangeOrientation::specialDo(bool redo)
{
    if (!myProduct)
        return;
    for (KpGIPageGroup* pageGroup : myProduct->pageGroupList()) {
        pageGroup->setTransposed(!pageGroup->isTransposed());
        pageGroup->setRect(transpose(pageGroup->rect()));
        pageGroup->setPos(transpose(pageGroup->pos()));
        KpGScene* scene = pageGroup->kpgscene();
        if (!scene)
            continue;
        scene->setSceneRect(pageGroup->rect());
        scene->resetDecorationRect();
        for (KpPage* page : scene->pageList()) {
            const QRectF turned = transpose(QRectF(*page));
            page->moveTopLeft(turned.topLeft());
            page->setSize(turned.size());
        }
        for (QGraphicsItem* child : pageGroup->childItems()) {
            KpGIRect* rect = KpGIRect::toKpGIRect(child);
            if (!rect || !rect->isBackground())
                continue;
            rect->setRect(transpose(rect->rect()));
            rect->setPos(transpose(rect->pos()));
            // TODO(editor/items): on the first run an image box with a picture content fits
            // it anew (KpGIImg::fitImgContent(false, false, true)) and records a KpComMove
            // of the content from its old to its new place into myPictureMoves.
        }
        scene->update(QRectF());
        scene->contentsChanged();
    }
    if (myReplay) {
        if (redo) {
            for (KpComBase* move : qAsConst(myPictureMoves))
                move->redo();
        } else {
            for (KpComBase* move : qAsConst(myPictureMoves))
                move->undo();
        }
    }
    myProduct->invalidatePrintRectCache();
    myReplay = true;
}

} // namespace fun_040904
