/*
 * Implements the behaviour shared by layout items: undo snapshots, edit restrictions, checks,
 * placement on pages, reading and writing of layout XML, and the clip used for painting. Each
 * service reaches the Qt item through toGI() and from there the scene and its product, so an item
 * outside an editor scene falls back to its own flags or does nothing. Checks, restriction
 * changes, init() and XML output walk down the tree of child items. Page membership follows two
 * rules: background items go by their list of page IDs, other items by the page under their
 * centre.
 */
#include "KpGIBase.h"
#include "KpPrinter.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QVarLengthArray>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include "KpComDeleteItem.h"
#include "KpComplexProduct.h"
#include "KpGIImgContent.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpLumoraInterface.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"
#include "KpResourceImg.h"

#include <cmath>

namespace fun_040904 {

namespace {

// The rectangle a path of one closed axis-parallel rectangle (QPainterPath::addRect) outlines.
bool rectangleOf(const QPainterPath& path, QRectF* rect)
{
    // addRect() yields one move and four lines, the last returning to the start, hence exactly
    // five elements.
    if (path.elementCount() != 5)
        return false;
    const QPainterPath::Element a = path.elementAt(0), b = path.elementAt(1),
                                c = path.elementAt(2), d = path.elementAt(3),
                                e = path.elementAt(4);
    if (!a.isMoveTo() || !b.isLineTo() || !c.isLineTo() || !d.isLineTo() || !e.isLineTo())
        return false;
    const bool closed = e.x == a.x && e.y == a.y;
    // The comparisons are exact, and a and c must be opposite corners. For (0,0) (10,0) (10,5)
    // (0,5) (0,0) the first side is horizontal, and a and c span a rectangle of 10 by 5.
    const bool horizontalFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    const bool verticalFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    if (!closed || !(horizontalFirst || verticalFirst))
        return false;
    *rect = QRectF(QPointF(a.x, a.y), QPointF(c.x, c.y)).normalized();
    // A rectangle without area counts as no rectangle, so the caller takes its general path for
    // it.
    return !rect->isEmpty();
}

// Whether rectangles that do not overlap fill their bounding rectangle exactly (the pages of
// a spread), which they then are as one.
bool tileOneRectangle(const QVarLengthArray<QRectF, 4>& rects, QRectF* united)
{
    // Without overlaps the summed area equals that of the bounds only if there is no gap. Two
    // pages of 100 by 200 side by side give 40000 for both; with a gap of 10 between them the
    // bounds have 42000 and the test fails.
    double area = 0.0;
    QRectF bounds;
    for (int i = 0; i < rects.size(); ++i) {
        // QRectF::intersects() is false for rectangles that merely share an edge, so adjoining
        // pages pass.
        for (int j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
        area += rects[i].width() * rects[i].height();
        bounds |= rects[i];
    }
    *united = bounds;
    const double full = bounds.width() * bounds.height();
    // The tolerance is relative to the area, to absorb rounding at any page size. An empty list
    // has full == 0 and is rejected here.
    return full > 0 && std::abs(full - area) <= 1e-9 * full;
}

} // namespace

KpGIBase::KpGIBase(const QDomElement& element)
    : myElement(element), myPageIDs(myElement.pageIDs()),
      myCornerStates({topLeft, topRight, bottomLeft, bottomRight})
{
}

// The XML element, the saved position and matrix, the gesture state and the properties panel are
// not taken over; they start at their defaults. Position, matrix and item flags follow in
// standardGIAssigns(source, parent), once the Qt item of the copy exists.
KpGIBase::KpGIBase(const KpGIBase& source, KpGIBase&)
    : myPageIDs(source.myPageIDs), myFixedOnPage(source.myFixedOnPage),
      myCornerStates(source.myCornerStates), myViewScale(source.myViewScale),
      myRemovable(source.myRemovable), myAllowEdit(source.myAllowEdit),
      myBackground(source.myBackground)
{
}

KpGIBase::~KpGIBase()
{
    // Inside a destructor the call reaches this class's version, not an override. A kind that
    // needs its own cleanup must have prepareDelete() called before destruction begins; the flag
    // then turns this call into a no-op.
    prepareDelete();
}

void KpGIBase::prepareDelete()
{
    if (myPreparedForDeletion)
        return;
    destroyPropertiesDialog();
    myPreparedForDeletion = true;
}

// ---- drawing -----------------------------------------------------------------------------------

QRectF KpGIBase::boundingRectGI() const
{
    // The marker width is divided by the view scale, which keeps it constant on screen: at scale
    // 0.5 it is 15 / 0.5 = 30 item units, again 15 pixels.
    const double margin = widthMarker() * (isInTouchMode() ? 2.0 : 1.0);
    return selectionRect().adjusted(-margin, -margin, margin, margin);
}

// ---- removal and checks ----------------------------------------------------------------------------

void KpGIBase::removeFromScene()
{
    KpComplexProduct* document = product();
    if (!document)
        return;
    if (isRemovable()) {
        // push() runs the command at once and the stack takes ownership of it, so the removal
        // happens here and can be undone.
        document->undoStack()->push(new KpComDeleteItem(this));
        return;
    }
    KpPLUGIN::KpMessageBox::msgBox(
        QMessageBox::Warning,
        KpProductPluginFacade::translate(QObject::tr("Remove aborted."),
                                         QObject::tr("@Entfernen abgebrochen.")),
        KpProductPluginFacade::translate(QObject::tr("You may not remove this Item."),
                                         QObject::tr("@Dieses Objekt können Sie nicht entfernen.")),
        QMessageBox::Ok, QMessageBox::Ok);
}

QStringList KpGIBase::check(int type) const
{
    QStringList messages;
    // An unknown type adds no message for this item, but the children are still asked.
    switch (type) {
    case contents: messages = checkContents(); break;
    case quality: messages = checkQuality(); break;
    case completeness: messages = checkCompletness(); break;
    case errors: messages = checkErrors(); break;
    default: break;
    }
    // Children that are not layout items give null and are skipped. The type is passed on
    // unchanged, so the messages of a whole subtree follow those of its root.
    for (QGraphicsItem* child : toGI()->childItems()) {
        if (const KpGIBase* item = toKpGIBase(child, true))
            messages << item->check(type);
    }
    return messages;
}

QStringList KpGIBase::checkContents() const
{
    return checkCompletness() + checkErrors() + checkQuality();
}

// ---- geometry ------------------------------------------------------------------------------------------

QTransform KpGIBase::matrixGI() const
{
    // QGraphicsItem::transform() does not contain pos(), which is why position and matrix are
    // saved, copied and written separately.
    return toGI()->transform();
}

void KpGIBase::setMatrixGI(const QTransform& matrix, bool combine)
{
    toGI()->setTransform(matrix, combine);
}

QRectF KpGIBase::magnetRect() const
{
    // For a turned item this is the upright rectangle around its turned outline, in scene
    // coordinates.
    return toGI()->mapToScene(selectionRect()).boundingRect();
}

double KpGIBase::magnetRange() const
{
    const KpGScene* scene = kpgscene();
    if (!scene)
        return 0.0;
    const QRectF r = scene->sceneRect();
    // The range grows with the geometric mean of the scene's sides: 400 by 100 gives sqrt(40000) =
    // 200 and a range of 1.5 scene units.
    return 0.0075 * std::sqrt(r.width() * r.height());
}

void KpGIBase::save()
{
    saveOldPositionAndMatrixGI();
}

void KpGIBase::restore()
{
    // There is one saved state, overwritten by each save. Without a preceding save the members
    // still hold their defaults, and this would move the item to (0, 0) with an identity matrix.
    toGI()->setPos(myOldPosition);
    setMatrixGI(myOldMatrix, false);
}

void KpGIBase::saveOldPositionAndMatrixGI()
{
    myOldPosition = toGI()->pos();
    myOldMatrix = matrixGI();
}

QPointF KpGIBase::selectState2Point(int state)
{
    // Gives the handle's place as fractions of width and height. topRight = 34 is AlignRight (2)
    // plus AlignTop (32), giving (1, 0); rotateState = 36 is AlignHCenter (4) plus AlignTop,
    // giving (0.5, 0). moveState has no bits, so it warns twice and returns (0, 0).
    QPointF point;
    if (state & Qt::AlignLeft)
        point.setX(0.0);
    else if (state & Qt::AlignRight)
        point.setX(1.0);
    else if (state & Qt::AlignHCenter)
        point.setX(0.5);
    else
        qWarning("KpGIBase::selectState2Point WARNING Unknown halign.");
    if (state & Qt::AlignTop)
        point.setY(0.0);
    else if (state & Qt::AlignBottom)
        point.setY(1.0);
    else if (state & Qt::AlignVCenter)
        point.setY(0.5);
    else
        qWarning("KpGIBase::selectState2Point WARNING Unknown valign.");
    return point;
}

// ---- restrictions ------------------------------------------------------------------------------------------

bool KpGIBase::isFixed() const
{
    const KpGScene* scene = kpgscene();
    // A locked layout is tested first, so ignoreRestrictions() cannot release items there.
    if (scene && !scene->layoutEditable())
        return true;
    if (myFixedOnPage == 0)
        return false;
    const KpComplexProduct* document = product();
    // A page ID other than 0 fixes the item unless the product ignores restrictions; without a
    // product the restriction holds.
    return !(document && document->ignoreRestrictions());
}

bool KpGIBase::isRemovable() const
{
    const KpComplexProduct* document = product();
    return myRemovable || (document && document->ignoreRestrictions());
}

bool KpGIBase::allowEdit() const
{
    const KpComplexProduct* document = product();
    // canEdit() describes the kind of item and must hold in any case; ignoring restrictions
    // replaces just the item's own flag.
    return canEdit() && (myAllowEdit || (document && document->ignoreRestrictions()));
}

bool KpGIBase::modifyRestrictionsToStandard(int restrictions)
{
    // Other values, noChange included, leave the item untouched, yet the result is true.
    if (restrictions != templateRestrictions) {
        qWarning() << "KpGIBase::modifyRestrictionsToStandard WARNING Not implementet restrictions "
                   << restrictions;
        return true;
    }
    // A background has no page by position, since locatedOnPage() returns null for it, so its
    // first page ID is used; with no IDs the old value stays. Another item whose centre lies on no
    // page gets 0 and stays movable, though it still loses the edit and removal rights below.
    if (!myBackground) {
        const KpPage* page = locatedOnPage();
        myFixedOnPage = page ? page->ID() : 0;
    } else if (!myPageIDs.isEmpty()) {
        myFixedOnPage = myPageIDs.first();
    }
    myAllowEdit = false;
    myRemovable = false;
    return true;
}

bool KpGIBase::changeRestrictionsToStandard(int restrictions)
{
    bool result = modifyRestrictionsToStandard(restrictions);
    for (QGraphicsItem* child : toGI()->childItems()) {
        // The recursive call stands left of the && so that it runs even after an earlier failure;
        // swapped, the remaining children would be skipped.
        if (KpGIBase* item = toKpGIBase(child, true))
            result = item->changeRestrictionsToStandard(restrictions) && result;
    }
    return result;
}

// ---- reading and writing ---------------------------------------------------------------------------------------

void KpGIBase::standardGIAssigns()
{
    // Needs an existing Qt item, and toGI() is pure virtual in this class, so the constructor of
    // the kind has to make this call.
    QGraphicsItem* gi = toGI();
    gi->setPos(myElement.pos(QPointF(0, 0)));
    setMatrixGI(myElement.matrix(), false);
    setBackground(myElement.isBackground());
    myFixedOnPage = myElement.fixedOnPage();
    // Attributes absent from the element take the defaults of the kind. appendVLXmlElement()
    // compares with the same defaults when writing, so changing one alters how stored layouts are
    // read.
    myAllowEdit = myElement.allowEdit(allowEditDefault());
    myRemovable = myElement.isRemovable(isRemovableDefault());
    gi->setFlag(QGraphicsItem::ItemIsMovable, true);
    gi->setFlag(QGraphicsItem::ItemIsSelectable, true);
    gi->setAcceptHoverEvents(true);
}

void KpGIBase::standardGIAssigns(const KpGIBase& source, KpGIBase&)
{
    // Restrictions and page IDs are not touched here, as the copy constructor has already taken
    // them over.
    QGraphicsItem* gi = toGI();
    const QGraphicsItem* from = source.toGI();
    setMatrixGI(source.matrixGI(), false);
    gi->setPos(from->pos());
    gi->setFlags(from->flags());
    gi->setAcceptDrops(from->acceptDrops());
    gi->setAcceptHoverEvents(true);
}

void KpGIBase::init()
{
    for (QGraphicsItem* child : toGI()->childItems()) {
        if (KpGIBase* item = toKpGIBase(child, true))
            item->init();
    }
}

void KpGIBase::appendVLXmlElement(QDomElement& parent, KpPage* page)
{
    KpVarnLayoutElement element(parent.ownerDocument().createElement(QStringLiteral("X")));
    // QDom objects are handles to a shared node, so what is set after attaching still ends up in
    // the tree.
    parent.appendChild(element);
    QGraphicsItem* gi = toGI();
    QPointF position = gi->pos();
    // With a page given, positions become relative to its top-left corner: (250, 40) on a page
    // starting at (200, 0) is written as (50, 40). This applies to direct children of the page
    // group; deeper items are already relative to their parent.
    if (page && gi->parentItem() &&
        gi->parentItem()->type() == KpProductPluginFactory::PageGroupType)
        position -= page->topLeft();
    element.setPos(position);
    element.setMatrix(matrixGI());
    // Output for a single page carries no page IDs, as these belong to the present product.
    if (!page)
        element.setPageIDs(myPageIDs);
    element.setBackground(myBackground);
    element.setFixedOnPage(myFixedOnPage);
    if (myRemovable != isRemovableDefault())
        element.setRemovable(myRemovable);
    element.setAllowEdit(myAllowEdit, allowEditDefault());
    if (canEdit())
        element.setAllowEdit(allowEdit(), true);
    fitVLXmlElement(element, page);

    QList<QGraphicsItem*> children = gi->childItems();
    // Children are written from the lowest to the highest z value; the stable sort keeps the
    // existing order of equal ones.
    std::stable_sort(children.begin(), children.end(), hasSmallerZValue);
    for (QGraphicsItem* child : children) {
        KpGIBase* item = toKpGIBase(child, true);
        if (!item)
            continue;
        if (page) {
            // A background covering several pages goes with its first one: IDs 2 and 3 put it into
            // the output for page 2, not for page 3.
            if (item->isBackground()) {
                if (item->pageIDs().isEmpty() || item->pageIDs().first() != page->ID())
                    continue;
            } else if (!item->locatedOnPage(page)) {
                continue;
            }
            // A picture goes into a template only when it lies in the resource folders.
            if (child->type() == KpProductPluginFactory::ImgContentType) {
                const auto* content = dynamic_cast<KpGIImgContent*>(item);
                if (!content || !content->resourceImg() ||
                    !content->resourceImg()->isInResourceDir())
                    continue;
            }
        }
        item->appendVLXmlElement(element, page);
    }
}

// ---- statics -------------------------------------------------------------------------------------------------------

KpGIBase* KpGIBase::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    return KpProductPluginFactory::instance()->tryCreateKpGIBase(element, &pageGroup);
}

KpGIBase* KpGIBase::toKpGIBase(QGraphicsItem* item, bool acceptPageGroup)
{
    return KpProductPluginFactory::instance()->toKpGIBase(item, acceptPageGroup);
}

bool KpGIBase::hasSmallerZValue(QGraphicsItem* a, QGraphicsItem* b)
{
    return a->zValue() < b->zValue();
}

bool KpGIBase::topLeftToBottomRightLessThan(const QGraphicsItem* a, const QGraphicsItem* b)
{
    // Rows are compared by exact y, so (50, 10) comes before (0, 11). pos() is relative to the
    // parent, which makes the order meaningful among siblings.
    const QPointF pa = a->pos();
    const QPointF pb = b->pos();
    return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
}

bool KpGIBase::topLeftToBottomRightLessThanBase(const KpGIBase* a, const KpGIBase* b)
{
    return topLeftToBottomRightLessThan(a->toGI(), b->toGI());
}

QString KpGIBase::absoluteImgResourcePath(const QString& reference, const QDir& folder)
{
    // A path found by the factory is returned before the tests below are reached.
    const QString main = KpProductPluginFactory::instance()->absolutePathOfMainProgramWorkingDirSubPath(
        reference);
    if (!main.isEmpty())
        return main;
    if (reference.isEmpty())
        return reference;
    // Whole segments between slashes are compared: "a/../b" is refused, while "a..b/c" passes this
    // test.
    const bool climbs = reference.split(QLatin1Char('/')).contains(QStringLiteral(".."));
    if (QDir::isAbsolutePath(reference) || climbs) {
        qWarning().noquote() << "KpGIBase::absoluteImgResourcePath --- WARNING: refused reference"
                             << reference;
        return QString();
    }
    if (reference.endsWith(QLatin1String(".rsc"))) {
        // The product's own resource: one folder name inside the product folder.
        if (reference.contains(QLatin1Char('/')) || reference.contains(QLatin1Char('\\'))) {
            qWarning().noquote() << "KpGIBase::absoluteImgResourcePath --- WARNING: refused "
                                    "reference" << reference;
            return QString();
        }
        // The path is built without looking at the disk, so the folder need not exist.
        return folder.absoluteFilePath(reference);
    }
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (!host)
        return QString();
    const QString resources = QDir::cleanPath(host->resourceDir(QString()));
    return QDir::cleanPath(resources + QLatin1Char('/') + reference);
}

// ---- services ---------------------------------------------------------------------------------------------------------

KpGScene* KpGIBase::kpgscene() const
{
    const QGraphicsItem* gi = toGI();
    QGraphicsScene* scene = gi ? gi->scene() : nullptr;
    if (!scene)
        return nullptr;
    const QMetaObject* sceneClass = scene->metaObject();
    // A class has one meta object, so comparing pointers is enough to notice a scene of another
    // class. The cached answer also guards the static_cast below; foreign scenes yield null.
    if (sceneClass != mySceneClass) {
        mySceneClass = sceneClass;
        mySceneClassIsEditorScene = sceneClass->inherits(&KpGScene::staticMetaObject);
    }
    return mySceneClassIsEditorScene ? static_cast<KpGScene*>(scene) : nullptr;
}

KpComplexProduct* KpGIBase::product() const
{
    KpGScene* scene = kpgscene();
    // Null both outside an editor scene and for a scene without product; callers have to test for
    // it.
    return scene ? scene->product() : nullptr;
}

void KpGIBase::contentsChanged()
{
    if (KpGScene* scene = kpgscene())
        scene->contentsChanged();
}

bool KpGIBase::isInTouchMode() const
{
    const KpGScene* scene = kpgscene();
    return scene && scene->isInTouchMode();
}

void KpGIBase::updateToolTip()
{
    toGI()->setToolTip(toolTipText());
}

void KpGIBase::changeZ(bool neighbour, bool front)
{
    KpGScene* scene = kpgscene();
    // Backgrounds keep the z value from setBackgroundZValue() and take no part in reordering,
    // which the page group does for its items.
    if (myBackground || !scene || !scene->pageGroup())
        return;
    scene->pageGroup()->itemCangesZ(this, neighbour, front);
}

bool KpGIBase::locatedOnPage(const KpPage* page) const
{
    if (myBackground || !page)
        return false;
    // The centre decides, so an item reaching over two pages belongs to the one that holds its
    // middle.
    const QPointF centre = toGI()->mapToScene(selectionRect().center());
    return page->contains(centre);
}

KpPage* KpGIBase::locatedOnPage() const
{
    const KpGScene* scene = kpgscene();
    if (myBackground || !scene)
        return nullptr;
    // Should several pages contain the centre, the first in the list wins.
    for (KpPage* page : scene->pageList()) {
        if (locatedOnPage(page))
            return page;
    }
    return nullptr;
}

void KpGIBase::positionOnFirstPage()
{
    KpGScene* scene = kpgscene();
    if (!scene || scene->pageList().isEmpty())
        return;
    QGraphicsItem* gi = toGI();
    const QRectF bounds = gi->sceneBoundingRect();
    const QPointF centre = scene->pageList().first()->center();
    // setPos() places the item's origin, so half the size is subtracted: centre (100, 150) and
    // bounds of 40 by 20 give (80, 140).
    gi->setPos(centre - QPointF(bounds.width() / 2.0, bounds.height() / 2.0));
    if (gi->parentItem() && gi->parentItem()->type() == KpProductPluginFactory::PageGroupType) {
        // The type test above is what makes this static_cast valid; under another parent the z
        // value stays as it was.
        auto* pageGroup = static_cast<KpGIPageGroup*>(gi->parentItem());
        gi->setZValue(pageGroup->extremalZ(true) + 1.0);
    }
}

void KpGIBase::appendToAllPages(KpGScene* scene)
{
    // A scene passed in serves items that are not in one yet; null means the item's own.
    if (!scene)
        scene = kpgscene();
    if (!scene) {
        qWarning("KpGIBase::appendToAllPages scene == 0");
        return;
    }
    QVector<int> ids;
    for (const KpPage* page : scene->pageList())
        ids << page->ID();
    // The list is a snapshot that replaces the previous IDs; pages added to the scene later are
    // not in it.
    setPageIDs(ids);
}

void KpGIBase::setBackgroundZValue()
{
    int largest = 0;
    for (int id : myPageIDs)
        largest = qMax(largest, id);
    // Backgrounds of later pages lie lower: IDs 1 and 2 give -5002, ID 4 gives -5004, no IDs give
    // -5000. The value does not follow the IDs by itself, so it must be set again after they
    // change.
    toGI()->setZValue(-5000.0 - largest);
}

void KpGIBase::moveItemToSaveAreaAt(const QPointF& point)
{
    QGraphicsItem* gi = toGI();
    QRectF bounds = gi->mapToScene(selectionRect()).boundingRect();
    gi->setPos(point - QPointF(bounds.width() / 2.0, bounds.height() / 2.0));
    KpGScene* scene = kpgscene();
    KpComplexProduct* document = product();
    if (!scene || !document)
        return;
    // If the point lies on no page, the item keeps the position just set and is not shifted.
    const KpPage* page = nullptr;
    for (const KpPage* candidate : scene->pageList()) {
        if (candidate->contains(point)) {
            page = candidate;
            break;
        }
    }
    if (!page)
        return;
    // The bounds must be taken again because setPos() has moved the item.
    bounds = gi->mapToScene(selectionRect()).boundingRect();
    const QRectF print = document->printRect(page, scene, false);
    QPointF shift;
    // An edge at 3 with the print area starting at 5 gives a shift of 2.01 and ends at 5.01, just
    // inside. If the item sticks out on both sides, the left edge wins, as the top edge does
    // below.
    if (bounds.left() < print.left())
        shift.setX(print.left() - bounds.left() + 0.01);
    else if (bounds.right() > print.right())
        shift.setX(print.right() - bounds.right() - 0.01);
    if (bounds.top() < print.top())
        shift.setY(print.top() - bounds.top() + 0.01);
    else if (bounds.bottom() > print.bottom())
        shift.setY(print.bottom() - bounds.bottom() - 0.01);
    gi->setPos(gi->pos() + shift);
}

bool KpGIBase::isInsideSaveArea() const
{
    // This is also true where nothing was checked, for instance without a scene, so it does not
    // prove that the item lies in a printable area.
    return partOutsideSaveArea().isEmpty();
}

QPainterPath KpGIBase::partOutsideSaveArea() const
{
    const KpGScene* scene = kpgscene();
    if (!scene)
        return QPainterPath();
    if (myFixedOnPage == KpPage::cover_spine)
        return QPainterPath();
    KpComplexProduct* document = scene->product();
    if (document && document->boundaryAlertsOff())
        return QPainterPath();
    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    if (host && host->inDeamonMode())
        return QPainterPath();
    if (toGI()->type() == KpProductPluginFactory::ImgContentType)
        return QPainterPath();
    if (!document)
        return QPainterPath();
    QPainterPath area;
    // The print areas of the pages are tested together, so an item crossing from one to the next
    // is reported just for the part that neither covers.
    for (const KpPage* page : scene->pageList())
        area.addRect(document->printRect(page, scene, false));
    QPainterPath mine;
    // The mapped outline is used instead of a bounding rectangle, so the empty corners around a
    // turned item are not reported.
    mine.addPolygon(toGI()->mapToScene(rectToTestForSaveArea()));
    return mine.subtracted(area.simplified());
}

bool KpGIBase::preparePaint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    KpGScene* scene = kpgscene();
    if (!scene)
        return false;
    // A current page other than 0 limits painting to items listed for it. This comes before the
    // test for ID 0 below, so that ID alone does not make an item visible here.
    if (scene->myCurrentPageID != 0 && !myPageIDs.contains(scene->myCurrentPageID))
        return false;
    // Printing and items with page ID 0 go without the page clip.
    if (scene->myIsPrinting || myPageIDs.contains(0))
        return true;
    KpComplexProduct* document = scene->product();
    if (!document || !painter)
        return true;
    // The item shows only on its pages. Pages are rectangles and the pages of a spread meet
    // edge to edge, so the clip is mostly one rectangle: an item inside it needs no clip, and
    // an item that is not turned clips to a rectangle. Both spare the painter a mask of the
    // whole item (built for every other clip), which costs more than painting a picture.
    const QList<KpPage*>& pages = scene->pageList();
    QVarLengthArray<QRectF, 4> rects;
    bool allRects = true;
    for (const KpPage* page : pages) {
        if (!myPageIDs.contains(page->ID()))
            continue;
        QRectF rect;
        if (!rectangleOf(document->clipPathOfView(page, scene), &rect)) {
            // A single clip path that is not a plain rectangle sends the whole item to the path
            // clip below.
            allRects = false;
            break;
        }
        rects.append(rect);
    }
    const QGraphicsItem* gi = toGI();
    QRectF united;
    // allRects tells an item on none of the pages from one where the loop stopped at its first
    // clip path.
    if (allRects && rects.isEmpty()) {
        painter->setClipRect(QRectF(), Qt::IntersectClip); // on no page: nothing shows
        return true;
    }
    if (allRects && tileOneRectangle(rects, &united)) {
        if (united.contains(gi->sceneBoundingRect()))
            return true;
        const QTransform t = gi->sceneTransform();
        // Up to scaling, a rectangle stays a rectangle in item coordinates; a turned item needs
        // the path, even at 90 degrees. The painter works in item coordinates, hence the inverse:
        // at position (100, 0) and scale 2, a page area of 200 by 100 from the origin becomes x
        // from -50 to 50 and y from 0 to 50. A scale of zero cannot be inverted.
        if (t.type() <= QTransform::TxScale && t.isInvertible()) {
            painter->setClipRect(t.inverted().mapRect(united), Qt::IntersectClip);
            return true;
        }
    }
    // Reached for turned items, for pages with a gap between them and for clip paths of other
    // shapes.
    QPainterPath clip;
    for (const KpPage* page : pages) {
        if (myPageIDs.contains(page->ID()))
            clip.addPath(document->clipPathOfView(page, scene));
    }
    if (!clip.isEmpty() && clip.contains(gi->sceneBoundingRect()))
        return true;
    // IntersectClip narrows the clip the painter already has; replacing it could let the item show
    // outside that clip.
    painter->setClipPath(gi->mapFromScene(clip), Qt::IntersectClip);
    return true;
}

bool KpGIBase::needsFinishLayer(const QPainter* painter) const
{
    // The cast gives null for a screen or any other device that is not a KpPrinter, and the answer
    // is then false, as it is without a painter.
    const KpPrinter* printer = painter ? dynamic_cast<const KpPrinter*>(painter->device()) : nullptr;
    return printer && printer->needsFinishLayer();
}

bool KpGIBase::finishLayer(QPainter* painter, const KpLayerOptimizeData& data)
{
    KpPrinter* printer = painter ? dynamic_cast<KpPrinter*>(painter->device()) : nullptr;
    return printer ? printer->finishLayer(this, data) : false;
}

} // namespace fun_040904
