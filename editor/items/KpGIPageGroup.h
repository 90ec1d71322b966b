#ifndef KPGIPAGEGROUP_H
#define KPGIPAGEGROUP_H

// The root layout item of one page group (a cover, a double page, a single sheet): it owns
// the page group's scene, is the parent of every layout item of the page group, and reads and
// writes the "pagegroup" element of the layout XML with its pages and items.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QGraphicsRectItem>

#include <functional>

#include "KpGIBase.h"

class QByteArray;
class QDir;
class QDomDocument;
class QIcon;
class QMimeData;
class QProgressDialog;
class QUndoCommand;

namespace fun_040904 {

class KpComplexProduct;
class KpGIImg;
class KpGIImgContent;
class KpGIText;
class KpGSceneDragDropEvent;
class KpMenuGI;
class KpPage;
class KpResourcePageTemplate;

class KpGIPageGroup : public KpGIBase, public QGraphicsRectItem
{
public:
    enum LayoutType : char { none = 0, cover = 1, inlet = 2 };

    // Reads the page group, its pages and items from its element (the layout type is read by
    // init()).
    KpGIPageGroup(KpComplexProduct& product, const QDomElement& element);
    // A new page group of these pages.
    KpGIPageGroup(KpComplexProduct& product, const QRectF& rect, const QList<KpPage>& pages,
                  char layoutType);
    ~KpGIPageGroup() override;

    static KpGIPageGroup* tryNew(KpComplexProduct& product, const QDomElement& element);
    static KpGIPageGroup* makeCopy(KpComplexProduct& product, KpGIPageGroup* pageGroup);

    // ---- KpGIBase -----------------------------------------------------------------------
    QGraphicsItem* toGI() override { return this; }
    const QGraphicsItem* toGI() const override { return this; }
    QRectF selectionRect() const override { return boundingRect(); }
    QStringList checkQuality() const override { return QStringList(); }
    QStringList checkCompletness() const override;
    bool hasContent() const override;
    KpGIBase* tryCopy(KpGIBase&) const override { return nullptr; }
    KpMenuGI* contextMenu() override;
    bool rightClickAction(const QString& name) override;
    bool modifyRestrictionsToStandard(int) override { return true; }
    void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) override;
    void init() override;
    QString itemDescription() const override;
    QRectF dragRect() override;

    // ---- own operations ------------------------------------------------------------------
    int type() const override { return UserType + 1; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget) override;
    virtual QString displayRole(int index, int count, int coverType);
    virtual bool isMoveable();
    QRectF rect() const { return QGraphicsRectItem::rect(); }
    virtual bool hasBackground() const;
    using KpGIBase::locatedOnPage;
    bool locatedOnPage(const KpPage*) const override { return false; }
    virtual QString layoutTypeName(char type) const { return layoutTypeNameStatic(type); }
    virtual char layoutType(const QString& name) const;
    // The background items of the pages: image boxes first, then colour areas.
    virtual QList<KpGIBase*> backgroundObjectsOfPages(const QList<int>& pageIDs) const;
    virtual void addPageGroupActions(KpMenuGI* menu);
    virtual void addItem(KpGIBase* item);
    virtual bool askForPageToCreateTemplateFor() const { return myLayoutType == inlet; }
    // ---- drops (editor/interaction/KpGIPageGroupDrops.cpp) ------------------------------------
    // A drop on the page group: a template, a background colour or picture, the image box
    // under the drop point, a picture file as background (also drops the program makes).
    virtual void dropEvent(KpGSceneDragDropEvent* event);
    bool acceptDragDropEvent(QGraphicsSceneDragDropEvent* event) override;
    virtual bool trySetOwnImageOnBackground(QGraphicsSceneDragDropEvent*) { return false; }
    // The pictures go into the target box (or the first selected box) and the free boxes after
    // it in natural order, then into the following page groups; one undo step
    // "multipleImages". Silent: running out of boxes here is not reported.
    virtual bool dropImagesCommand(const QStringList& files, KpGIBase* target, bool silent);
    // asBackground: the first picture becomes the background of all pages (unless the page
    // group has background boxes); otherwise as dropImagesCommand.
    virtual bool dropImagesBackgroundCommand(const QStringList& files, KpGIBase* target,
                                             bool asBackground);
    // The first box of this page group that was given a file, or null.
    virtual KpGIImg* dropImages(QProgressDialog* progress, QStringList files, KpGIBase* target,
                                bool silent);
    // Non-null when placing is finished (files used up, stopped or cancelled).
    virtual KpGIImg* addImagesToScene(QGraphicsItem* item, KpGIBase*& target, QStringList& files,
                                      KpGIImg*& first, QProgressDialog* progress,
                                      bool alsoFilled);
    bool trySetBackgroundColor(KpGSceneDragDropEvent* event);
    bool trySetBackgroundImage(KpGSceneDragDropEvent* event);
    bool trySetBackgroundImage(const QMimeData* data);
    // The page groups and pages a dropped background goes to (several entries per page group;
    // a null page group: a new image box at the drop point).
    QMultiHash<KpGIPageGroup*, QList<KpPage*>> determineBackgroundDropAreas(
        KpGSceneDragDropEvent* event);
    // Whether the content was placed (otherwise it is deleted).
    bool NewImgBackground(KpGSceneDragDropEvent* event, KpGIImgContent* content);
    // Whether the picture was placed.
    bool pushNewOwnImgBackground(KpGSceneDragDropEvent* event, const QString& path);

    // ---- templates -------------------------------------------------------------------------
    // Saves one page (an inlet asks which, or the double page) or the whole page group as
    // "template.xml" in the first free numbered subfolder of folder, and answers the template
    // resource made from it (the caller owns it); with copyTo the file is copied there too
    // (an existing one is kept). Null when cancelled or when no template could be made; then
    // nothing is left behind.
    KpResourcePageTemplate* createTemplate(const QDir& folder, const QDir* copyTo);
    // The page a new template is made of: asks for an inlet of two or more pages (null for
    // the double page), takes the only page of a one-page group, null for the whole group
    // otherwise. False when the user cancelled.
    bool pageForTemplate(KpPage*& page);
    // The template of one page ("page_template") or, for no page, of every page
    // ("pagegroup_template").
    QDomDocument templateDocument(KpPage* page);
    // The text of "template.xml" for it: UTF-8, one space per level.
    QByteArray templateFileContent(KpPage* page);
    // The first of "1", "2", ... that is not in folder.
    static QString nextTemplateFolderName(const QDir& folder);

    static QString layoutTypeNameStatic(char type);
    QString layoutTypeName() const { return layoutTypeName(myLayoutType); }
    char layoutType() const { return myLayoutType; }
    void setLayoutType(char type) { myLayoutType = type; }
    bool isTransposed() const { return myTransposed; }
    void setTransposed(bool on) { myTransposed = on; }

    KpPage* getPage(int role) const;
    QList<KpPage*> pages() const;
    QList<KpGIBase*> itemsOnPage(const KpPage* page) const;
    QList<KpGIBase*> backgroundObjectsOfPages(const QList<KpPage*>& pages) const;
    bool hasUnremovableBackground(const QList<KpPage*>& pages) const;
    QList<KpPage*> pagesWithoutUnremovableBackground(bool* all = nullptr) const;
    void insertIfPagesHaveNoUnremovableBackgrounds(
        const QList<KpPage*>& pages, QMultiHash<KpGIPageGroup*, QList<KpPage*>>& areas,
        int& refused);
    void updateWidth(double dw);
    bool hasFixedLayout() const { return true; }
    void setBackgroundColor(const QColor&) {}
    QIcon* asIcon();

    // Operations on the first selected item.
    void selectedItemCangesZ(bool step, bool up);
    void selectedItemTurns(bool clockwise);
    void deleteSelectedItem();
    void frameSelectedItem();
    void editSelectedTextItem();
    void setSelectedTextItemColor();
    void selectedImgFitsFrame(bool fitIn);
    void filterSelectedItem();
    void optimizeSelectedImageItem();
    // New items pushed through the undo stack.
    void addImageFrame();
    void addTextFrame();

    // Depth order.
    void itemCangesZ(KpGIBase* item, bool step, bool up);
    QGraphicsItem* immediateZNeighbor(bool up, QGraphicsItem* item) const;
    double extremalZ(bool top) const;

    void selectBackgroundColor();
    int whereToApplyChangesQuestionDialog();
    // After the user changed the font or colour of a simple text: asks where else the change
    // goes and pushes, for each simple text on the same page (answer 2) or in the whole
    // product (answer 4), the command made by makeCommand, all in one macro "textChanges".
    // A colour change asks nothing in touch mode. The texts' own forms (font, colour) call it.
    void applyTextChangeToOtherTexts(KpGIBase* text, bool colourChange,
                                     const std::function<QUndoCommand*(KpGIBase*)>& makeCommand);

    static const char* const myTagName;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    char myLayoutType = none;
    bool myTransposed = false;
    QList<KpPage*> myPages; // owned; the scene's page list holds the same pages
};

} // namespace fun_040904

#endif // KPGIPAGEGROUP_H
