#ifndef KPCOMCHANGERESTRICTIONS_H
#define KPCOMCHANGERESTRICTIONS_H

// Changes the edit restrictions of one layout item (fixed on a page, editable, removable),
// as the properties panel's check boxes ask; undo restores the three values. Owns nothing.

#include "KpComBase.h"

namespace fun_040904 {

class KpGIBase;

class KpComChangeRestrictions : public KpComBase
{
public:
    struct Restrictions
    {
        int fixedOnPage = 0;
        bool allowEdit = true;
        bool removable = true;
        bool operator==(const Restrictions& o) const
        {
            return fixedOnPage == o.fixedOnPage && allowEdit == o.allowEdit
                   && removable == o.removable;
        }
        bool operator!=(const Restrictions& o) const { return !(*this == o); }
    };

    // The item's present restrictions are the old ones.
    KpComChangeRestrictions(KpGIBase* item, const Restrictions& restrictions);
    ~KpComChangeRestrictions() override;

    static Restrictions of(const KpGIBase& item);

protected:
    void specialRedo() override { apply(myNew); }
    void specialUndo() override { apply(myOld); }

private:
    void apply(const Restrictions& restrictions);

    KpGIBase* myItem;
    Restrictions myOld;
    Restrictions myNew;
};

} // namespace fun_040904

#endif // KPCOMCHANGERESTRICTIONS_H
