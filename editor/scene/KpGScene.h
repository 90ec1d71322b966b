#ifndef KPGSCENE_H
#define KPGSCENE_H

// The scene of one page group.
// TODO(editor/scene): stand-in with the part the layout items and the document use, until the
// scene of a page group is built.

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtGui/QIcon>
#include <QtWidgets/QGraphicsScene>

namespace fun_040904 {

class KpComplexProduct;
class KpGIBase;
class KpGIPageGroup;
class KpPage;

class KpGScene : public QGraphicsScene
{
    Q_OBJECT

public:
    using Quality = int;

    KpGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup, const QRectF& sceneRect);
    ~KpGScene() override;

    KpComplexProduct* product() const { return myProduct; }
    KpGIPageGroup* pageGroup() const { return myPageGroup; }
    void setPageGroup(KpGIPageGroup* pageGroup) { myPageGroup = pageGroup; }
    QList<KpPage*>& pageList() { return myPages; }
    const QList<KpPage*>& pageList() const { return myPages; }

    virtual bool hasServerBasedImages() const { return false; }
    void contentsChanged();
    void invalidateIcon();
    QIcon* asIcon();
    void setPixmapQuality(Quality quality) { myPixmapQuality = quality; }
    Quality pixmapQuality() const { return myPixmapQuality; }
    void setLayoutEditable(bool editable);
    bool layoutEditable() const { return myLayoutEditable; }
    bool isInTouchMode() const { return false; }
    double viewScale() const { return myViewScale; }
    void setViewScale(double scale) { myViewScale = scale; }

    int myCurrentPageID = 0;
    bool myIsPrinting = false;

protected:
    KpComplexProduct* myProduct;
    KpGIPageGroup* myPageGroup;
    QList<KpPage*> myPages;
    QIcon* myIcon = nullptr;
    Quality myPixmapQuality = 0;
    double myViewScale = 1.0;
    bool myLayoutEditable = true;
};

} // namespace fun_040904

#endif // KPGSCENE_H
