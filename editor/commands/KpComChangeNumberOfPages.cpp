#include "KpComChangeNumberOfPages.h"

#include <algorithm>

#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpPageVerdict.h"

namespace fun_040904 {

KpComChangeNumberOfPages::KpComChangeNumberOfPages(KpLayoutWidget* widget, int oldNumberOfPages,
                                                   QList<KpGIPageGroup*> pageGroups,
                                                   int position, bool add)
    : KpComBase(QStringLiteral("changeNumberOfPages")), myWidget(widget),
      myOldNumberOfPages(oldNumberOfPages), myNewNumberOfPages(oldNumberOfPages),
      myPosition(position)
{
    int pages = 0;
    for (KpGIPageGroup* pageGroup : pageGroups) {
        if (!pageGroup)
            continue;
        pages += pageGroup->pages().size();
        if (!myProduct)
            myProduct = pageGroup->product();
    }
    // Without page groups the command still tells the editor widget the page count.
    if (!myProduct && widget)
        myProduct = widget->product();
    if (add) {
        myAdded = pageGroups;
        myNewNumberOfPages = oldNumberOfPages + pages;
    } else {
        // Removed page groups in the order of their rows, so that undo restores that order
        // whatever order they were listed in.
        if (myProduct) {
            const QList<KpGIPageGroup*>& rows = myProduct->pageGroupList();
            std::stable_sort(pageGroups.begin(), pageGroups.end(),
                             [&rows](KpGIPageGroup* a, KpGIPageGroup* b) {
                                 return rows.indexOf(a) < rows.indexOf(b);
                             });
        }
        myRemoved = pageGroups;
        myNewNumberOfPages = oldNumberOfPages - pages;
    }
}

KpComChangeNumberOfPages::~KpComChangeNumberOfPages()
{
    qDeleteAll(myDone ? myRemoved : myAdded);
}

void KpComChangeNumberOfPages::doAction(bool redo)
{
    if (!myProduct)
        return;
    for (KpGIPageGroup* pageGroup : redo ? myRemoved : myAdded) {
        if (pageGroup)
            myProduct->removePageGroup(pageGroup);
    }
    // Entry i goes to position + i: the list keeps its order in the product.
    int row = myPosition;
    for (KpGIPageGroup* pageGroup : redo ? myAdded : myRemoved) {
        if (pageGroup)
            myProduct->addPageGroup(pageGroup, row++);
    }
    myDone = redo;
    // The customer's change of the page count is what the book is now made with.
    int pages = 0;
    for (KpGIPageGroup* pageGroup : myAdded) {
        if (pageGroup && pageGroup->layoutType() != KpGIPageGroup::cover)
            pages += pageGroup->pages().size();
    }
    for (KpGIPageGroup* pageGroup : myRemoved) {
        if (pageGroup && pageGroup->layoutType() != KpGIPageGroup::cover)
            pages -= pageGroup->pages().size();
    }
    KpPageVerdict::changeKeptPageCount(*myProduct, redo ? pages : -pages);
    if (myWidget)
        myWidget->changedNumberOfPages(redo ? myNewNumberOfPages : myOldNumberOfPages);
    // The product's file follows every change of its pages, as after any other command,
    // whether or not the host offers a product of the new page count.
    myProduct->save();
}

} // namespace fun_040904
