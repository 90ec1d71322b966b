/*
 * Swaps a layout item's three restriction values between a snapshot taken at construction and the
 * requested set; redo and undo both go through apply.
 */
#include "KpComChangeRestrictions.h"

#include "KpGIBase.h"

namespace fun_040904 {

KpComChangeRestrictions::KpComChangeRestrictions(KpGIBase* item,
                                                 const Restrictions& restrictions)
    : KpComBase(QStringLiteral("changeRestrictions")), myItem(item),
      myOld(item ? of(*item) : Restrictions()), myNew(restrictions)
{
}

KpComChangeRestrictions::~KpComChangeRestrictions() {}

KpComChangeRestrictions::Restrictions KpComChangeRestrictions::of(const KpGIBase& item)
{
    Restrictions r;
    r.fixedOnPage = item.fixedOnPage();
    r.allowEdit = item.allowEditFlag();
    r.removable = item.removableFlag();
    return r;
}

void KpComChangeRestrictions::apply(const Restrictions& restrictions)
{
    // A null item is accepted: the constructor then stores default old values, and redo and undo
    // do nothing.
    if (!myItem)
        return;
    myItem->setFixedOnPage(restrictions.fixedOnPage);
    myItem->setAllowEdit(restrictions.allowEdit);
    myItem->setRemovable(restrictions.removable);
    myItem->contentsChanged();
}

} // namespace fun_040904
