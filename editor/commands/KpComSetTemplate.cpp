/*
 * Prepares the whole exchange in the constructor and leaves the old items in place until the first
 * redo. Texts and picture copies wait in two queues, filled from the sorted old items and emptied
 * from the front as the template's elements are read, so the order of elements in the XML decides
 * which item gets what. specialDo then exchanges the two item lists, and myDone records which of
 * them is outside the page group. The destructor uses that flag to choose the items it deletes and
 * the pictures it removes with them.
 */
#include "KpComSetTemplate.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

#include <algorithm>

#include "KpComplexProduct.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGIRect.h"
#include "KpGIText.h"
#include "KpGScene.h"
#include "KpResourceImg.h"
#include "KpResourcePageTemplate.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

namespace {

const QString kPageBackground = QStringLiteral("pagebackground");
const QString kPageGroupBackground = QStringLiteral("pagegroupbackground");

KpGIImg* imageBox(KpGIBase* item)
{
    QGraphicsItem* gi = item ? item->toGI() : nullptr;
    return gi && gi->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(item) : nullptr;
}

// Own pictures are removed only when they lie directly in the product's container.
void removeOwnPicture(KpResourceImg* resource, const KpComplexProduct* product)
{
    if (!resource || resource->isReadOnly() || !product)
        return;
    // Canonical paths resolve links and dots, so different spellings of one folder compare equal.
    // For a container /a/p, a picture at /a/p/pic1 passes, while /a/p/sub/pic1 is refused.
    const QString container = QFileInfo(product->containerDir().absolutePath()).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(resource->absolutePath()).absolutePath())
                               .canonicalFilePath();
    // canonicalFilePath gives an empty string for a path that does not exist; without the isEmpty
    // test two missing folders would compare equal.
    if (container.isEmpty() || parent != container) {
        qWarning().noquote() << "KpComSetTemplate --- WARNING: refused to remove"
                             << resource->absolutePath() << "(not in the product container)";
        return;
    }
    resource->removeIfAllowed();
}

} // namespace

KpComSetTemplate::KpComSetTemplate(const KpResourcePageTemplate& pageTemplate,
                                   KpGIPageGroup* pageGroup, const KpPage& page, bool notifyScene)
    : KpComScene(pageGroup ? pageGroup->kpgscene() : nullptr, QStringLiteral("setTemplate")),
      myPageGroup(pageGroup), myPage(page), myNotifyScene(notifyScene)
{
    // With no page group both lists stay empty, and running the command changes no item.
    if (!myPageGroup)
        return;
    KpComplexProduct* product = myPageGroup->product();

    // 1.-2. The items on the page, top left to bottom right (equal places keep their order).
    myOldItems = myPageGroup->itemsOnPage(&myPage);
    std::stable_sort(myOldItems.begin(), myOldItems.end(),
                     KpGIBase::topLeftToBottomRightLessThanBase);

    // 3. What the old items hand over: their texts and copies of their pictures.
    QList<KpGIText*> texts;
    QList<KpResourceImg*> pictures;
    for (KpGIBase* item : qAsConst(myOldItems)) {
        QGraphicsItem* gi = item->toGI();
        if (gi && gi->type() == KpGIText::Type) {
            // Empty texts are skipped, so they do not use up one of the template's text items.
            if (auto* text = dynamic_cast<KpGIText*>(item); text && text->hasContent())
                texts << text;
        } else if (KpGIImg* box = imageBox(item)) {
            KpResourceImg* resource = box->imgContent() ? box->imgContent()->resourceImg() : nullptr;
            if (!resource)
                continue;
            // Shipped pictures are shared; own ones are copied file by file into the product.
            KpResourceImg* copy = product ? resource->cloneIfNotReadOnly(product->containerDir())
                                          : nullptr;
            // Without a copy the picture is not handed over, and the pictures after it move up one
            // image box.
            if (copy)
                pictures << copy;
        }
    }

    // 4.-5. The template's items.
    double z = myPageGroup->extremalZ(true) + 1.0;
    const QDomElement tlx = pageTemplate.getTLX();
    for (QDomElement child = tlx.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        KpVarnLayoutElement element(child);
        element.setPageSize(myPage.size());
        element.setPageGroupSize(myPageGroup->rect().size());
        KpGIBase* item = KpGIBase::tryNew(element, *myPageGroup);
        if (!item) {
            qWarning().noquote().nospace()
                << "KpComSetTemplate::KpComSetTemplate WARNING parse Error of "
                << "template xml in Path: " << pageTemplate.absolutePath() << "/template.xml"
                << ". Xml element No: " << myNewItems.size() + 1 << " tagName:" << child.tagName()
                << " could not be identified. ";
            continue;
        }
        QGraphicsItem* gi = item->toGI();
        // Later XML elements stack above earlier ones: if extremalZ returns 7, the first item gets
        // z 8 and the next 9. Backgrounds get their own value further down.
        gi->setZValue(z);
        z += 1.0;
        if (element.restrictions().contains(QStringLiteral("fixed")))
            item->setFixedOnPage(myPage.ID());
        const QString role = element.role();
        const bool pageBackground = role == kPageBackground;
        const bool pageGroupBackground = role == kPageGroupBackground;
        // Template positions count from the page's corner: an item at x 10 on a page at x 200 ends
        // at 210. Page group backgrounds are not shifted.
        if (!pageGroupBackground)
            gi->moveBy(myPage.x(), myPage.y());
        if (pageBackground || (element.isBackground() && role == QLatin1String("color")))
            item->setPageIDs(QVector<int>{myPage.ID()});
        else
            item->appendToAllPages(myScene);
        KpGIRect* rect = KpGIRect::toKpGIRect(gi);
        // A background rectangle is stretched over the print rectangles of the pages it is on: two
        // pages reaching from 0 to 100 and from 100 to 200 across give a width of 200.
        if (rect && (element.isBackground() || pageBackground || pageGroupBackground) && myScene) {
            QRectF bounds;
            for (KpPage* p : myScene->pageList()) {
                if (!item->pageIDs().contains(p->ID()))
                    continue;
                const QRectF printed = product ? product->printRect(p, myScene, true) : QRectF(*p);
                bounds = bounds.isNull() ? printed : bounds.united(printed);
            }
            if (!bounds.isNull()) {
                rect->setRect(QRectF(QPointF(0, 0), bounds.size()));
                gi->setPos(bounds.topLeft());
            }
        }
        if (pageBackground || pageGroupBackground)
            item->setBackgroundZValue();
        myNewItems << item;

        // Until the first run the new items stay outside the page group.
        if (QGraphicsScene* current = gi->scene())
            current->removeItem(gi);
        // removeItem is skipped when the item is in no scene, so the parent is cleared here as
        // well; otherwise the page group would delete an item that this command also deletes.
        gi->setParentItem(nullptr);

        if (pageBackground || pageGroupBackground)
            continue;
        if (gi->type() == KpGIText::Type) {
            auto* text = dynamic_cast<KpGIText*>(item);
            // Each template text takes the first text still waiting. With three old texts and two
            // template texts the third is not carried over; with more template texts than old
            // ones, the rest keep their own.
            if (text && !texts.isEmpty()) {
                const KpGIText* old = texts.takeFirst();
                text->setText(old->text());
                const KpVarnLayoutElement textElement(element.child(QStringLiteral("text")));
                text->setBrush(QBrush(textElement.color(old->color(), QStringLiteral("color"))));
                text->setFont(textElement.font(old->font()));
            }
        } else if (KpGIImg* box = imageBox(item)) {
            if (!pictures.isEmpty()) {
                KpGIImgContent* content = KpGIImgContent::createNewImg(pictures.takeFirst());
                delete box->changeImgContent(content);
                if (content)
                    content->appendToAllPages(myScene);
            }
        }
    }

    // 6. Copies that found no image box go again, with their folders.
    for (KpResourceImg* unused : qAsConst(pictures)) {
        // The files must go before the object is deleted, since removeOwnPicture reads the path
        // from it.
        removeOwnPicture(unused, product);
        delete unused;
    }

    // 7. Backgrounds that the template's backgrounds cover.
    if (myScene) {
        for (KpGIBase* item : qAsConst(myNewItems)) {
            if (!item->isBackground())
                continue;
            const QList<KpPage*> pages = myScene->pages(item->pageIDs());
            for (KpGIBase* background : myPageGroup->backgroundObjectsOfPages(pages)) {
                // One background can turn up for several new items; listing it twice would make
                // the destructor delete it twice.
                if (!myNewItems.contains(background) && !myOldItems.contains(background))
                    myOldItems << background;
            }
        }
    }
}

KpComSetTemplate::~KpComSetTemplate()
{
    // A command that never ran still owns the new items, because myDone starts out false.
    const QList<KpGIBase*>& owned = myDone ? myOldItems : myNewItems;
    const KpComplexProduct* product = myPageGroup ? myPageGroup->product() : nullptr;
    for (KpGIBase* item : owned) {
        if (KpGIImg* box = imageBox(item)) {
            if (box->imgContent())
                removeOwnPicture(box->imgContent()->resourceImg(), product);
        }
        if (myScene)
            myScene->deleteItemLater(item);
        else
            delete item;
    }
}

void KpComSetTemplate::specialDo(bool redo)
{
    const QList<KpGIBase*> out = redo ? myOldItems : myNewItems;
    const QList<KpGIBase*> in = redo ? myNewItems : myOldItems;
    for (KpGIBase* item : out) {
        QGraphicsItem* gi = item->toGI();
        if (QGraphicsScene* current = gi->scene())
            current->removeItem(gi);
        gi->setParentItem(nullptr);
        if (KpGIImg* box = imageBox(item)) {
            // Items that go out get QualityNone; those that come in get the scene's present
            // quality, so a change of quality between two runs is picked up.
            if (box->imgContent())
                box->imgContent()->setQuality(KpGIImgContent::QualityNone, false);
        }
    }
    // Fitting the pictures must not save on its own: the step saves once at its end.
    KpComplexProduct* product = myPageGroup ? myPageGroup->product() : nullptr;
    // The former state is kept, so saving stays disabled afterwards if a caller had already turned
    // it off.
    const bool wasDisabled = product && product->saveDisabled();
    if (product)
        product->setSaveDisabled(true);
    for (KpGIBase* item : in) {
        if (myPageGroup)
            item->toGI()->setParentItem(myPageGroup);
        if (KpGIImg* box = imageBox(item)) {
            if (box->imgContent()) {
                if (myScene)
                    box->imgContent()->setQuality(
                        KpGIImgContent::Quality(myScene->pixmapQuality()), false);
                box->fitImgContent(false, false, true);
            }
        }
    }
    if (product)
        product->setSaveDisabled(wasDisabled);
    myDone = redo;
    if (myNotifyScene && myScene)
        myScene->contentsChanged();
}

} // namespace fun_040904
