/*
 * Turns a product by swapping x and y, and width and height, of its page groups, pages and
 * background boxes. The same swap applied twice gives the old geometry back, so redo and undo
 * share this code and no old rectangles are stored. Picture positions are not symmetric in that
 * way, which is why the moves made by the first run are kept, owned and replayed afterwards.
 */
#include "KpFunComChangeOrientation.h"

#include "KpFunProduct.h"
#include "KpComMove.h"
#include "KpGIBase.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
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
        // A rectangle of 300 by 200 becomes 200 by 300, and the next run makes it 300 by 200
        // again.
        pageGroup->setRect(transpose(pageGroup->rect()));
        pageGroup->setPos(transpose(pageGroup->pos()));
        KpGScene* scene = pageGroup->kpgscene();
        if (!scene)
            continue;
        scene->setSceneRect(pageGroup->rect());
        scene->resetDecorationRect();
        for (KpPage* page : scene->pageList()) {
            const QRectF turned = transpose(QRectF(*page));
            // moveTopLeft() keeps the size, so setting the size afterwards leaves the new corner
            // in place.
            page->moveTopLeft(turned.topLeft());
            page->setSize(turned.size());
        }
        for (QGraphicsItem* child : pageGroup->childItems()) {
            KpGIRect* rect = KpGIRect::toKpGIRect(child);
            if (!rect || !rect->isBackground())
                continue;
            rect->setRect(transpose(rect->rect()));
            rect->setPos(transpose(rect->pos()));
            // The first run fits the background picture anew and keeps the move for undo
            // and redo.
            auto* box = child->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(child) : nullptr;
            if (!myReplay && box && box->imgContent()) {
                KpGIImgContent* content = box->imgContent();
                const QPointF oldPos = content->pos();
                const QTransform oldMatrix = content->matrixGI();
                box->fitImgContent(false, false, true);
                myPictureMoves << new KpComMove(oldPos, oldMatrix, content);
            }
        }
        scene->update(QRectF());
        scene->contentsChanged();
    }
    // This waits until the boxes of all page groups are turned. The first run skips it, because
    // fitImgContent() has already put its pictures in place.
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
