#ifndef KPCOMSETTEMPLATE_H
#define KPCOMSETTEMPLATE_H

// Applies a page template to one page: the items on the page are replaced by the template's
// items, the texts and pictures of the replaced items are handed over to the template's texts
// and image boxes from top left to bottom right, and the backgrounds the template's
// backgrounds cover are replaced too. One undo step "setTemplate".
//
// All reading happens in the constructor; redo and undo only swap the two item lists. The
// command owns the items its last run left out of the page group and disposes of them (and of
// the pictures copied for them) when it goes.

#include <QtCore/QList>

#include "KpComBase.h"
#include "KpPage.h"

namespace fun_040904 {

class KpGIBase;
class KpGIPageGroup;
class KpResourcePageTemplate;

class KpComSetTemplate : public KpComScene
{
public:
    KpComSetTemplate(const KpResourcePageTemplate& pageTemplate, KpGIPageGroup* pageGroup,
                     const KpPage& page, bool notifyScene);
    ~KpComSetTemplate() override;

    const QList<KpGIBase*>& oldItems() const { return myOldItems; }
    const QList<KpGIBase*>& newItems() const { return myNewItems; }
    bool isDone() const { return myDone; }

protected:
    void specialRedo() override { specialDo(true); }
    void specialUndo() override { specialDo(false); }

private:
    void specialDo(bool redo);

    KpGIPageGroup* myPageGroup;
    QList<KpGIBase*> myOldItems;
    QList<KpGIBase*> myNewItems;
    KpPage myPage;
    bool myDone = false;
    bool myNotifyScene;
};

} // namespace fun_040904

#endif // KPCOMSETTEMPLATE_H
