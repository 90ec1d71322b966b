#ifndef KPCOMCHANGENUMBEROFPAGES_H
#define KPCOMCHANGENUMBEROFPAGES_H

// Adds page groups to a product at a position, or removes them; undo does the opposite and
// puts removed page groups back in their old order. The command owns the page groups its last
// run left out of the product.

#include <QtCore/QList>

#include "KpComBase.h"

namespace fun_040904 {

class KpComplexProduct;
class KpGIPageGroup;
class KpLayoutWidget;

class KpComChangeNumberOfPages : public KpComBase
{
public:
    KpComChangeNumberOfPages(KpLayoutWidget* widget, int oldNumberOfPages,
                             QList<KpGIPageGroup*> pageGroups, int position, bool add);
    ~KpComChangeNumberOfPages() override;

    int oldNumberOfPages() const { return myOldNumberOfPages; }
    int newNumberOfPages() const { return myNewNumberOfPages; }

protected:
    virtual void doAction(bool redo);
    void specialRedo() override { doAction(true); }
    void specialUndo() override { doAction(false); }

private:
    QList<KpGIPageGroup*> myRemoved;
    QList<KpGIPageGroup*> myAdded;
    bool myDone = false;
    KpLayoutWidget* myWidget;
    int myOldNumberOfPages;
    int myNewNumberOfPages;
    int myPosition;
    KpComplexProduct* myProduct = nullptr;
};

} // namespace fun_040904

#endif // KPCOMCHANGENUMBEROFPAGES_H
