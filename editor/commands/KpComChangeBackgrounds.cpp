/*
 * Replaces page backgrounds by exchanging two sets of items. The constructors collect the
 * backgrounds to take out and build the pictures or colour areas to put in, but leave the page
 * group itself unchanged. Redo and undo then run the same doAction with the sets swapped. The flag
 * myDone records the last direction, and from it the destructor knows which set is out of the page
 * group and has to go.
 */
#include "KpComChangeBackgrounds.h"

#include <QtGui/QPainterPath>

#include "KpComplexProduct.h"
#include "KpGIColor.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpResourceImg.h"

namespace fun_040904 {

namespace {

QVector<int> idsOf(const QList<KpPage*>& pages)
{
    QVector<int> ids;
    for (const KpPage* page : pages)
        ids << page->ID();
    return ids;
}

} // namespace

KpComChangeBackgrounds::KpComChangeBackgrounds(KpGIImg* box)
    : KpComScene(box->kpgscene(), QStringLiteral("removeBackground")),
      myPageGroup(myScene ? myScene->pageGroup() : nullptr)
{
    // The lists of new items stay empty, so redo only takes this box out and undo puts it back.
    myOldPictures << box;
}

KpComChangeBackgrounds::KpComChangeBackgrounds(KpGIPageGroup* pageGroup, KpGIImgContent* content,
                                               const QList<KpPage*>& pages)
    : KpComScene(pageGroup->kpgscene(), QStringLiteral("changeBackgrounds")),
      myPageGroup(pageGroup)
{
    // The present backgrounds are collected first, while no new item exists that could be mistaken
    // for one of them.
    fillOldLists(pages);
    KpComplexProduct* document = pageGroup->product();
    QPainterPath printed;
    // Without a product the page's own rectangle stands in for its printed area. Two printed areas
    // of 100 by 50, at x 0 and x 100, give bounds of 200 by 50, which one box then covers.
    for (const KpPage* page : pages)
        printed.addRect(document ? document->printRect(page, myScene, true) : QRectF(*page));
    const QRectF bounds = printed.boundingRect();
    content->setPageIDs(idsOf(pages));
    // A new picture turns by its EXIF orientation, as in an image box; the box then fits it.
    if (KpResourceImg* resource = content->resourceImg()) {
        QTransform turned;
        turned.rotate(resource->rotation());
        content->setMatrixGI(turned, false);
    }
    // The rectangle starts at the box's own origin; the place on the pages comes from setPos
    // alone.
    auto* box = new KpGIImg(QRectF(QPointF(0, 0), bounds.size()), content, false, true);
    box->setPos(bounds.topLeft());
    box->setBackgroundZValue();
    myNewPictures << box;
}

KpComChangeBackgrounds::KpComChangeBackgrounds(KpGIPageGroup* pageGroup, const QColor& color,
                                               const QList<KpPage*>& pages)
    : KpComScene(pageGroup->kpgscene(), QStringLiteral("changeBackgrounds")),
      myPageGroup(pageGroup)
{
    fillOldLists(pages);
    KpComplexProduct* document = pageGroup->product();
    for (KpPage* page : pages) {
        const QRectF printed = document ? document->printRect(page, myScene, true) : QRectF(*page);
        // Each area carries the ID of its one page, unlike a picture, whose content carries the
        // IDs of all its pages.
        auto* area = new KpGIColor(QRectF(QPointF(0, 0), printed.size()), color, true,
                                   QVector<int>{page->ID()});
        area->setPos(printed.topLeft());
        area->setBackgroundZValue();
        myNewColors << area;
    }
}

KpComChangeBackgrounds::KpComChangeBackgrounds(KpGIPageGroup* pageGroup,
                                               const QList<KpPage*>& pages)
    : KpComScene(pageGroup->kpgscene(), QStringLiteral("changeBackgrounds")),
      myPageGroup(pageGroup)
{
    fillOldLists(pages);
}

KpComChangeBackgrounds::~KpComChangeBackgrounds()
{
    // After a redo the old items are out, otherwise the new ones. If a colour on three pages is
    // undone and the command then destroyed, the three new areas go and the old backgrounds stay.
    const QList<KpGIImg*>& pictures = myDone ? myOldPictures : myNewPictures;
    const QList<KpGIColor*>& colors = myDone ? myOldColors : myNewColors;
    for (KpGIImg* box : pictures) {
        // The resource is reached through the box's content, so it has to be asked before the box
        // is disposed of.
        if (box->imgContent() && box->imgContent()->resourceImg())
            box->imgContent()->resourceImg()->removeIfAllowed();
        if (myScene)
            myScene->deleteItemLater(box);
        else
            delete box;
    }
    for (KpGIColor* area : colors) {
        if (myScene)
            myScene->deleteItemLater(area);
        else
            delete area;
    }
}

void KpComChangeBackgrounds::fillOldLists(const QList<KpPage*>& pages)
{
    if (!myPageGroup)
        return;
    for (KpGIBase* item : myPageGroup->backgroundObjectsOfPages(pages)) {
        if (auto* box = dynamic_cast<KpGIImg*>(item))
            myOldPictures << box;
        else if (auto* area = dynamic_cast<KpGIColor*>(item))
            myOldColors << area;
    }
}

void KpComChangeBackgrounds::doAction(bool redo)
{
    // The references only choose the direction; the four lists keep their contents, so the step
    // can be repeated any number of times.
    const QList<KpGIImg*>& picturesOut = redo ? myOldPictures : myNewPictures;
    const QList<KpGIColor*>& colorsOut = redo ? myOldColors : myNewColors;
    const QList<KpGIImg*>& picturesIn = redo ? myNewPictures : myOldPictures;
    const QList<KpGIColor*>& colorsIn = redo ? myNewColors : myOldColors;
    for (KpGIImg* box : picturesOut) {
        if (QGraphicsScene* current = box->scene())
            current->removeItem(box);
        // A picture outside the page group holds no quality level; it gets the scene's current one
        // when it is put back.
        if (box->imgContent())
            box->imgContent()->setQuality(KpGIImgContent::QualityNone, false);
    }
    for (KpGIColor* area : colorsOut) {
        if (QGraphicsScene* current = area->scene())
            current->removeItem(area);
    }
    for (KpGIImg* box : picturesIn) {
        // In Qt a child joins the scene of its new parent, so no separate addItem is needed.
        if (myPageGroup)
            box->setParentItem(myPageGroup);
        if (myScene && box->imgContent()) {
            box->imgContent()->setQuality(KpGIImgContent::Quality(myScene->pixmapQuality()),
                                          false);
            // The selection is cleared for each picture, so when several come back only the last
            // one's content can end up selected.
            myScene->clearSelection();
            box->imgContent()->setSelected(true);
        }
    }
    for (KpGIColor* area : colorsIn) {
        if (myPageGroup)
            area->setParentItem(myPageGroup);
    }
    if (myScene)
        myScene->contentsChanged();
    myDone = redo;
}

} // namespace fun_040904
