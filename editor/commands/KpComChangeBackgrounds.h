#ifndef KPCOMCHANGEBACKGROUNDS_H
#define KPCOMCHANGEBACKGROUNDS_H

#include <QtCore/QList>
#include <QtGui/QColor>

#include "KpComBase.h"

namespace fun_040904 {

class KpGIColor;
class KpGIImg;
class KpGIImgContent;
class KpGIPageGroup;
class KpPage;

// Changes the backgrounds of pages: a picture over all given pages (one background image box
// spanning their printed areas), a colour on each given page (one colour area per page), the
// removal of the backgrounds of pages, or the removal of one background image box. Owns the
// boxes and areas its last run left out of the page group; their pictures are removed when
// the resource allows it.
class KpComChangeBackgrounds : public KpComScene
{
public:
    // "removeBackground": takes that background box out.
    explicit KpComChangeBackgrounds(KpGIImg* box);
    // "changeBackgrounds": the picture (taken over) as background of the pages.
    KpComChangeBackgrounds(KpGIPageGroup* pageGroup, KpGIImgContent* content,
                           const QList<KpPage*>& pages);
    // "changeBackgrounds": the colour as background of each of the pages.
    KpComChangeBackgrounds(KpGIPageGroup* pageGroup, const QColor& color,
                           const QList<KpPage*>& pages);
    // "changeBackgrounds": takes the backgrounds of the pages out.
    KpComChangeBackgrounds(KpGIPageGroup* pageGroup, const QList<KpPage*>& pages);
    ~KpComChangeBackgrounds() override;

    const QList<KpGIImg*>& newPictures() const { return myNewPictures; }
    const QList<KpGIColor*>& newColors() const { return myNewColors; }
    const QList<KpGIImg*>& oldPictures() const { return myOldPictures; }
    const QList<KpGIColor*>& oldColors() const { return myOldColors; }

protected:
    void specialRedo() override { doAction(true); }
    void specialUndo() override { doAction(false); }
    virtual void doAction(bool redo);
    virtual void fillOldLists(const QList<KpPage*>& pages);

private:
    KpGIPageGroup* myPageGroup;
    QList<KpGIImg*> myOldPictures;
    QList<KpGIImg*> myNewPictures;
    QList<KpGIColor*> myOldColors;
    QList<KpGIColor*> myNewColors;
    bool myDone = false;
};

} // namespace fun_040904

#endif // KPCOMCHANGEBACKGROUNDS_H
