#ifndef KPGIBASE_H
#define KPGIBASE_H

// The root of every layout item (image boxes, picture contents, colour areas, texts, text
// boxes, the page group). Not a graphics item itself: each kind pairs it with a Qt item and
// answers toGI() with it. The base keeps the layout-XML element the item was read from, the
// item's pages, its edit restrictions, the state saved for undo, and writes the common part of
// the item's element.
//
// Calling order for kinds: a constructor from an element calls standardGIAssigns() after its
// Qt item exists; a new item calls standardGIAssigns(), positionOnFirstPage() and
// appendToAllPages(nullptr); a copy calls standardGIAssigns(source, parent).

#include <QtCore/QDir>
#include <QtCore/QMetaObject>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVector>
#include <QtGui/QTransform>
#include <QtXml/QDomElement>

#include "KpVarnLayoutElement.h"

class QDialog;
class QGraphicsItem;
class QTabWidget;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QPainterPath;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

namespace fun_040904 {

class KpComplexProduct;
class KpGIPageGroup;
class KpGScene;
class KpLayerOptimizeData;
class KpMenuGI;
class KpPage;

class KpGIBase
{
public:
    enum CheckType { contents = 0, quality = 1, completeness = 2, errors = 3 };
    enum StandardRestrictions { noChange = 0, templateRestrictions = 2 };
    // Handle states of a mouse gesture (Qt alignment flags).
    enum SelectState {
        moveState = 0,
        topLeft = 33,
        topRight = 34,
        bottomLeft = 65,
        bottomRight = 66,
        rotateState = 36
    };

    explicit KpGIBase(const QDomElement& element = QDomElement());
    // A copy of the source's restrictions and pages, for an item in another parent.
    KpGIBase(const KpGIBase& source, KpGIBase& parent);
    virtual ~KpGIBase();

    virtual void prepareDelete();
    virtual QGraphicsItem* toGI() = 0;
    virtual const QGraphicsItem* toGI() const = 0;
    virtual QRectF selectionRect() const = 0;
    virtual void drawSelectionRect(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                   QWidget* widget);
    virtual int orderQuality() const { return 0; }
    virtual void turn(bool clockwise);
    virtual void removeFromScene();
    virtual QStringList check(int type) const;
    virtual QStringList checkContents() const;
    virtual QStringList checkQuality() const = 0;
    virtual QStringList checkCompletness() const = 0;
    virtual QStringList checkErrors() const { return QStringList(); }
    virtual void setPageIDs(const QVector<int>& ids) { myPageIDs = ids; }
    virtual QTransform matrixGI() const;
    virtual void setMatrixGI(const QTransform& matrix, bool combine);
    virtual void setMoveMode(bool) {}
    virtual void setBackground(bool on) { myBackground = on; }
    virtual void clearContent() {}
    virtual bool hasContent() const { return false; }
    virtual bool isFixed() const;
    virtual bool locatedOnPage(const KpPage* page) const;
    virtual bool isRemovable() const;
    virtual bool isRemovableDefault() const { return true; }
    virtual QRectF magnetRect() const;
    virtual double magnetRange() const;
    virtual bool canEdit() const { return false; }
    virtual bool allowEdit() const;
    virtual bool allowEditDefault() const { return true; }
    virtual bool canTurn() const { return canRotate(); }
    virtual void editItem() {}
    virtual void updateToolTip();
    virtual KpGIBase* tryCopy(KpGIBase& parent) const = 0;
    virtual void changeZ(bool neighbour, bool front);
    virtual KpMenuGI* contextMenu();
    virtual bool rightClickAction(const QString& name);
    virtual KpMenuGI* newContextMenu();
    virtual bool reactOnRightClick(QGraphicsSceneMouseEvent* event);
    virtual void save();
    virtual void restore();
    virtual bool acceptsMultiTouch() const { return true; }
    virtual bool acceptDragDropEvent(QGraphicsSceneDragDropEvent*) { return false; }
    virtual bool attendPrintRectForMagnets() const { return false; }
    virtual bool modifyRestrictionsToStandard(int restrictions);
    virtual void standardGIAssigns();
    virtual void standardGIAssigns(const KpGIBase& source, KpGIBase& parent);
    virtual void fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page) = 0;
    virtual void init();
    virtual QRectF rectToTestForSaveArea() const { return selectionRect(); }
    virtual bool canResize() const { return !isFixed(); }
    virtual bool canRotate() const { return !isFixed(); }
    virtual QRectF boundingRectGI() const;
    virtual QString toolTipText() const { return QString(); }
    virtual QString itemDescription() const { return QString(); }
    virtual QRectF dragRect() { return selectionRect(); }
    // ---- gestures: press, move (with magnets), resize, rotate, release, arrow keys -------
    virtual void setStateMousePress(QGraphicsSceneMouseEvent* event);
    virtual void setSelectState(int state);
    virtual void useStateMouseMove(QGraphicsSceneMouseEvent* event);
    virtual void appendCommandMouseRelease(QGraphicsSceneMouseEvent* event);
    virtual void moveEvent(QGraphicsSceneMouseEvent* event);
    virtual void resizeEvent(QGraphicsSceneMouseEvent* event);
    virtual void rotateEvent(QGraphicsSceneMouseEvent* event);
    virtual void executeScaleEvent(const QPointF& position, double s);
    virtual void mouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    virtual void startMovementKeyboard(QKeyEvent* event);
    virtual void endMovementKeyboard(QKeyEvent* event);
    virtual void reactOnDragEnter(QGraphicsSceneDragDropEvent* event);
    virtual void reactOnDragLeave(QGraphicsSceneDragDropEvent* event);
    virtual void setCorrectCursor(const QPointF& position);
    // The handle square at the position (item coordinates): the rotation handle, a corner,
    // or moveState for none; the rotation handle wins over a corner, and of overlapping
    // corners the last in their order. (Only a selected item shows its handles.)
    int handleAt(const QPointF& position) const;
    // Tells Qt that the bounding rectangle is about to change (the handle margin follows the
    // zoom), so that the scene finds the item where its handles now are.
    virtual void prepareBoundsChangeGI() {}
    // Handle squares: outside the selection rectangle, touching it at a corner (resize) or
    // at the top centre (rotation); 15 pixels on screen, three times that in touch mode.
    QRectF cornerRect(int state) const;
    // The document's mark of the item's print quality (orderQuality), drawn in screen pixels
    // with its top-right corner at the pages' or the box's visible picture corner.
    void drawQualityMark(QPainter* painter) const;
    QPainterPath cornerRectPath() const;
    bool containsGI(const QPointF& point) const;
    bool keyboardMoving() const { return myKeyboardMoving; }

    // The item's properties panel (kept by the item until destroyPropertiesDialog or until
    // the item goes): made on the first call, then shown.
    virtual void editProperties();
    virtual void createPropertiesDialog();
    virtual void destroyPropertiesDialog();
    virtual QTabWidget* createPropertiesTabWidget();
    virtual QWidget* createPropertiesTabLocation();
    virtual QWidget* createPropertiesTabRestrictions();
    virtual QWidget* createPropertiesTabRestrictionsDesignMode();
    virtual QWidget* createPropertiesTabRestrictionsUserMode();
    // Takes the panel's position over (one move command) and the restriction boxes the user
    // toggled (one restriction command); answers whether the position fields exist.
    virtual bool commitPropertiesDialog();
    // Shows the item's present position and restrictions in its panel (after a drag, a
    // turn, a key move, undo or redo); a field the user is typing in is left alone.
    void updatePropertiesDialog();

    // ---- statics -------------------------------------------------------------------------
    static KpGIBase* tryNew(const QDomElement& element, KpGIPageGroup& pageGroup);
    static KpGIBase* toKpGIBase(QGraphicsItem* item, bool acceptPageGroup);
    static bool hasSmallerZValue(QGraphicsItem* a, QGraphicsItem* b);
    static bool topLeftToBottomRightLessThan(const QGraphicsItem* a, const QGraphicsItem* b);
    static bool topLeftToBottomRightLessThanBase(const KpGIBase* a, const KpGIBase* b);
    // The folder a resource reference of the layout names: a "mainworkingpath:" reference
    // below the data root; a product's own ".rsc" folder (one name, inside the product
    // folder); anything else inside the plug-in's resources. Null for references that would
    // lead elsewhere (absolute paths, "..").
    static QString absoluteImgResourcePath(const QString& reference, const QDir& folder);
    static QPointF selectState2Point(int state);

    // ---- services ------------------------------------------------------------------------
    KpGScene* kpgscene() const;
    KpComplexProduct* product() const;
    void contentsChanged();
    bool isInTouchMode() const;
    void setAllowEdit(bool on) { myAllowEdit = on; }
    void setRemovable(bool on) { myRemovable = on; }
    void saveOldPositionAndMatrixGI();
    double widthMarker() const { return 15.0 / myViewScale; }
    // The zoom the handles are sized for (view scale times the item's own scale); the handle
    // margin of the bounding rectangle follows it.
    void setViewScale(double scale);
    double viewScale() const { return myViewScale; }
    KpPage* locatedOnPage() const;
    void positionOnFirstPage();
    void appendToAllPages(KpGScene* scene);
    void setBackgroundZValue();
    void moveItemToSaveAreaAt(const QPointF& point);
    bool isInsideSaveArea() const;
    // The part of the item outside the printable areas of its scene's pages, in scene
    // coordinates; empty where nothing is checked (no scene, spine, alerts off, server mode).
    QPainterPath partOutsideSaveArea() const;
    bool preparePaint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    bool needsFinishLayer(const QPainter* painter) const;
    // Hands the layered order printer this item's layer; false on other devices.
    bool finishLayer(QPainter* painter, const KpLayerOptimizeData& data);
    bool changeRestrictionsToStandard(int restrictions);
    void appendVLXmlElement(QDomElement& parent, KpPage* page);

    QDialog* propertiesDialog() const { return myPropertiesDialog; }
    const KpVarnLayoutElement& element() const { return myElement; }
    const QVector<int>& pageIDs() const { return myPageIDs; }
    int fixedOnPage() const { return myFixedOnPage; }
    void setFixedOnPage(int page) { myFixedOnPage = page; }
    bool isBackground() const { return myBackground; }
    bool removableFlag() const { return myRemovable; }
    bool allowEditFlag() const { return myAllowEdit; }
    int selectState() const { return mySelectState; }
    const QSet<int>& cornerStates() const { return myCornerStates; }
    QPointF oldPosition() const { return myOldPosition; }
    QTransform oldMatrix() const { return myOldMatrix; }

protected:
    KpVarnLayoutElement myElement;
    QVector<int> myPageIDs;
    int myFixedOnPage = 0;
    int mySelectState = 0;
    QSet<int> myCornerStates;
    double myViewScale = 1.0;
    bool myRemovable = true;
    bool myAllowEdit = true;
    QPointF myOldPosition;
    QTransform myOldMatrix;
    QPointF myPressPosition;
    bool mySelectedAtPress = false;
    bool myBackground = false;
    bool myKeyboardMoving = false;
    QDialog* myPropertiesDialog = nullptr;
    bool myPreparedForDeletion = false;

private:
    // The class of the scene last asked for (kpgscene runs for every paint and bounding
    // rectangle of the item): whether it is an editor scene is decided once per class.
    mutable const QMetaObject* mySceneClass = nullptr;
    mutable bool mySceneClassIsEditorScene = false;
};

} // namespace fun_040904

#endif // KPGIBASE_H
