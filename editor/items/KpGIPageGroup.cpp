/*
 * Builds and runs the root item of one page group. The constructors create the scene, add the
 * group to it and enter each page in both the group's own list and the scene's, while layout items
 * become graphics children of the group. Queries walk those children and the page list, so
 * backgrounds, depth order and completeness are worked out afresh on each call. Edits by the user
 * are mostly turned into commands on the product's undo stack, which means they need a product to
 * reach. A group read from XML has its layout type only after init(), which tryNew() calls once
 * construction is over.
 */
#include "KpGIPageGroup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QCursor>
#include <QtGui/QIcon>
#include <QtGui/QPainterPath>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "KpComAddItem.h"
#include "KpComChangeBackgrounds.h"
#include "KpComMove.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIFrame.h"
#include "KpGIImg.h"
#include "KpGIImgContent.h"
#include "KpGIText.h"
#include "KpGITextBox.h"
#include "KpGScene.h"
#include "KpLayoutWidget.h"
#include "KpMenuGI.h"
#include "KpMessageBox.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpPageNumberingDialog.h"
#include "KpProductPluginFacade.h"
#include "KpProductPluginFactory.h"

namespace fun_040904 {

const char* const KpGIPageGroup::myTagName = "pagegroup";

namespace {

// Texts of this file are looked up under this context; selectBackgroundColor() shadows it with a
// local object of the same name.
const KpEditorTexts tr2("KpGIPageGroup");

// Gives the constructor for a new group an element with the right tag but no attributes or
// children, because KpGIBase has to be built from an element.
QDomElement pageGroupElement()
{
    QDomDocument document;
    QDomElement element = document.createElement(QLatin1String(KpGIPageGroup::myTagName));
    document.appendChild(element);
    return element;
}

} // namespace

// Reads the children in document order, trying each one as a layout item first and as a page
// second. The layout type stays none until init() runs.
KpGIPageGroup::KpGIPageGroup(KpComplexProduct& product, const QDomElement& element)
    : KpGIBase(element), QGraphicsRectItem()
{
    setZValue(0.0);
    const QRectF area(myElement.pos(QPointF(0, 0)), myElement.size());
    myTransposed = myElement.isTransposed();
    // The scene is created before the pages and items are read, so at this point the factory can
    // rely on the area passed along but not on the group's content. Without a scene the group
    // still loads, with its pages in myPages alone.
    KpGScene* scene = KpProductPluginFactory::instance()->createScene(&product, this, area);
    if (scene)
        scene->addItem(this);
    setRect(area);

    // Document order becomes stacking order: three ordinary items get -100, -99 and -98.
    // Backgrounds choose their own depth and use up no number, so a background between two items
    // leaves no gap.
    double z = -100.0;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (KpGIBase* item = KpGIBase::tryNew(child, *this)) {
            item->toGI()->setParentItem(this);
            if (item->isBackground()) {
                item->setBackgroundZValue();
            } else {
                item->toGI()->setZValue(z);
                z += 1.0;
            }
            continue;
        }
        if (KpPage* page = KpPage::tryNew(KpVarnLayoutElement(child))) {
            // The same pointer goes into both lists. Only myPages owns it, and the destructor
            // relies on that.
            myPages.append(page);
            if (scene)
                scene->pageList().append(page);
            continue;
        }
        // An element that is neither item nor page does not stop the reading; the product is told,
        // so that the loss is recorded there.
        qDebug("KpGIPageGroup::KpGIPageGroup --- Unknown Element.");
        product.noteSkippedElement();
    }
    // The group itself ends one above its last ordinary item, at -97 after three items. Its
    // children are stacked relative to each other, so this does not change their order.
    setZValue(z);
    setAcceptDrops(true);
    setPen(Qt::NoPen);
}

// The layout type comes from the caller here and not from the element, which carries none. The
// pages are copied, so the caller keeps its own list and the group owns the copies.
KpGIPageGroup::KpGIPageGroup(KpComplexProduct& product, const QRectF& area,
                             const QList<KpPage>& pages, char layoutType)
    : KpGIBase(pageGroupElement()), QGraphicsRectItem(area), myLayoutType(layoutType)
{
    KpGScene* scene = KpProductPluginFactory::instance()->createScene(&product, this, area);
    if (scene)
        scene->addItem(this);
    for (const KpPage& page : pages) {
        myPages.append(new KpPage(page));
        if (scene)
            scene->pageList().append(myPages.last());
    }
    setAcceptDrops(true);
    setPen(Qt::NoPen);
}

KpGIPageGroup::~KpGIPageGroup()
{
    // Runs first, while the pages and the scene's list are still intact.
    prepareDelete();
    if (KpGScene* scene = kpgscene()) {
        // The scene's list holds the same pointers, so they must leave it before qDeleteAll();
        // otherwise the scene would keep pointers to deleted pages.
        for (KpPage* page : myPages)
            scene->pageList().removeAll(page);
    }
    qDeleteAll(myPages);
    myPages.clear();
}

// Answers null for any other tag, so a caller can offer it elements of unknown kind. The factory
// may also answer null, in which case there is nothing to initialise.
KpGIPageGroup* KpGIPageGroup::tryNew(KpComplexProduct& product, const QDomElement& element)
{
    if (element.tagName() != QLatin1String(myTagName))
        return nullptr;
    KpGIPageGroup* pageGroup =
        KpProductPluginFactory::instance()->createGIPageGroup(&product, element);
    if (pageGroup)
        pageGroup->init();
    return pageGroup;
}

KpGIPageGroup* KpGIPageGroup::makeCopy(KpComplexProduct& product, KpGIPageGroup* pageGroup)
{
    return KpProductPluginFactory::instance()->copyPageGroup(product, pageGroup);
}

void KpGIPageGroup::init()
{
    // Set before the base initialisation, so that code running there already sees the final layout
    // type. The name lookup is virtual, which lets a subclass know further names.
    myLayoutType = layoutType(myElement.layoutType());
    KpGIBase::init();
}

// ---- reading and writing -------------------------------------------------------------------------

QString KpGIPageGroup::layoutTypeNameStatic(char type)
{
    switch (type) {
    case cover: return QStringLiteral("cover");
    case inlet: return QStringLiteral("inlet");
    default: return QStringLiteral("none");
    }
}

// An unknown or missing name gives none and is not treated as an error.
char KpGIPageGroup::layoutType(const QString& name) const
{
    if (name == QLatin1String("cover"))
        return cover;
    if (name == QLatin1String("inlet"))
        return inlet;
    return none;
}

// Writes the group's attributes in both cases. With a page given it stops there and leaves adding
// that page to the caller; without one it appends all pages. Layout items are not written here.
void KpGIPageGroup::fitVLXmlElement(KpVarnLayoutElement& element, KpPage* page)
{
    element.setTagName(QLatin1String(myTagName));
    element.setSize(rect().size());
    element.setLayoutType(layoutTypeName());
    element.setTransposed(myTransposed);
    if (page)
        return;
    for (const KpPage* p : pages())
        p->appendVLXmlElement(element);
}

// ---- pages and items ---------------------------------------------------------------------------------

QList<KpPage*> KpGIPageGroup::pages() const
{
    const KpGScene* scene = kpgscene();
    return scene ? scene->pageList() : myPages;
}

// Role and page ID are the same number; the first match wins and null means the group has no such
// page.
KpPage* KpGIPageGroup::getPage(int role) const
{
    for (KpPage* page : pages()) {
        if (page->ID() == role)
            return page;
    }
    return nullptr;
}

// Looks at direct children only, so a picture inside an image box is represented by its box.
// Children that are not layout items are passed over.
QList<KpGIBase*> KpGIPageGroup::itemsOnPage(const KpPage* page) const
{
    QList<KpGIBase*> items;
    for (QGraphicsItem* child : childItems()) {
        KpGIBase* item = toKpGIBase(child, false);
        if (item && item->locatedOnPage(page))
            items << item;
    }
    return items;
}

bool KpGIPageGroup::hasBackground() const
{
    for (QGraphicsItem* child : childItems()) {
        const KpGIBase* item = toKpGIBase(child, false);
        if (item && item->isBackground())
            return true;
    }
    return false;
}

// One child with content is enough; what counts as content is decided by each item.
bool KpGIPageGroup::hasContent() const
{
    for (QGraphicsItem* child : childItems()) {
        const KpGIBase* item = toKpGIBase(child, false);
        if (item && item->hasContent())
            return true;
    }
    return false;
}

QList<KpGIBase*> KpGIPageGroup::backgroundObjectsOfPages(const QList<int>& pageIDs) const
{
    // Two lists keep image boxes ahead of colour areas whatever the order of the children.
    QList<KpGIBase*> boxes;
    QList<KpGIBase*> colours;
    for (QGraphicsItem* child : childItems()) {
        const int kind = child->type();
        if (kind != KpProductPluginFactory::ImgType && kind != KpProductPluginFactory::ColorType)
            continue;
        KpGIBase* item = toKpGIBase(child, false);
        if (!item || !item->isBackground())
            continue;
        // Collected as a flag, so that an item covering several of the wanted pages, say 4 and 5,
        // is listed once and not once per page.
        bool onPage = false;
        for (int id : pageIDs)
            onPage = onPage || item->pageIDs().contains(id);
        if (!onPage)
            continue;
        (kind == KpProductPluginFactory::ImgType ? boxes : colours) << item;
    }
    return boxes + colours;
}

QList<KpGIBase*> KpGIPageGroup::backgroundObjectsOfPages(const QList<KpPage*>& pageList) const
{
    QList<int> ids;
    for (const KpPage* page : pageList)
        ids << page->ID();
    return backgroundObjectsOfPages(ids);
}

// One fixed background on any of the pages makes the answer true for the whole list. To find out
// which page is affected, ask page by page as pagesWithoutUnremovableBackground() does.
bool KpGIPageGroup::hasUnremovableBackground(const QList<KpPage*>& pageList) const
{
    for (const KpGIBase* item : backgroundObjectsOfPages(pageList)) {
        if (!item->isRemovable())
            return true;
    }
    return false;
}

QList<KpPage*> KpGIPageGroup::pagesWithoutUnremovableBackground(bool* all) const
{
    // Starts as true and is cleared by the first page that has to be left out, so a group without
    // pages answers an empty list with all still true.
    if (all)
        *all = true;
    QList<KpPage*> result;
    for (KpPage* page : pages()) {
        if (hasUnremovableBackground({page})) {
            if (all)
                *all = false;
        } else {
            result << page;
        }
    }
    return result;
}

// The list is accepted or refused as a whole: two pages of which one has a fixed background add no
// area and raise refused by one, not by two.
void KpGIPageGroup::insertIfPagesHaveNoUnremovableBackgrounds(
    const QList<KpPage*>& pageList, QMultiHash<KpGIPageGroup*, QList<KpPage*>>& areas,
    int& refused)
{
    if (hasUnremovableBackground(pageList))
        ++refused;
    else
        areas.insert(this, pageList);
}

// Pushing runs the command at once, so the item is inserted by the command's redo and not by this
// method. The undo stack owns the command from then on.
void KpGIPageGroup::addItem(KpGIBase* item)
{
    KpComplexProduct* document = product();
    if (!item || !document)
        return;
    document->undoStack()->push(new KpComAddItem(item));
}

// ---- geometry and state --------------------------------------------------------------------------------

void KpGIPageGroup::updateWidth(double dw)
{
    if (QGraphicsScene* s = scene()) {
        QRectF area = s->sceneRect();
        area.setWidth(area.width() + dw);
        s->setSceneRect(area);
    }
    QRectF area = rect();
    area.setWidth(area.width() + dw);
    setRect(area);
}

QRectF KpGIPageGroup::dragRect()
{
    const QGraphicsScene* s = scene();
    if (!s || s->views().isEmpty())
        return QRectF();
    const QGraphicsView* view = s->views().first();
    // The cursor position goes from screen to view to scene coordinates, because the pages are
    // rectangles in the scene. Only the first view is considered.
    const QPointF point = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    for (const KpPage* page : pages()) {
        if (page->contains(point))
            return *page;
    }
    return QRectF();
}

// Only an inlet with both a left and a right page can be moved; a cover or a single inlet page
// cannot.
bool KpGIPageGroup::isMoveable()
{
    return myLayoutType == inlet && getPage(KpPage::inlet_left) && getPage(KpPage::inlet_right);
}

QIcon* KpGIPageGroup::asIcon()
{
    KpGScene* s = kpgscene();
    return s ? s->asIcon() : nullptr;
}

QString KpGIPageGroup::itemDescription() const
{
    return tr2("Full page", "@Gesamte Seite");
}

void KpGIPageGroup::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                          QWidget* widget)
{
    preparePaint(painter, option, widget);
}

void KpGIPageGroup::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        reactOnRightClick(event);
    // Accepted for every button, which makes the group the mouse grabber and stops the press from
    // being offered to items beneath it.
    event->accept();
}

// ---- selected item -------------------------------------------------------------------------------------

namespace {

// Null both when nothing is selected and when the selected item is not a layout item, so the
// callers need just one check.
KpGIBase* firstSelected(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    return selected.isEmpty() ? nullptr : KpGIBase::toKpGIBase(selected.first(), false);
}

} // namespace

void KpGIPageGroup::selectedItemCangesZ(bool step, bool up)
{
    if (KpGIBase* item = firstSelected(scene()))
        item->changeZ(step, up);
}

void KpGIPageGroup::selectedItemTurns(bool clockwise)
{
    if (KpGIBase* item = firstSelected(scene()))
        item->turn(clockwise);
}

void KpGIPageGroup::deleteSelectedItem()
{
    if (KpGIBase* item = firstSelected(scene()))
        item->removeFromScene();
}

void KpGIPageGroup::frameSelectedItem()
{
    const QList<QGraphicsItem*> selected = scene() ? scene()->selectedItems()
                                                   : QList<QGraphicsItem*>();
    if (KpGIFrame* item = selected.isEmpty() ? nullptr : KpGIFrame::toKpGIFrame(selected.first()))
        item->editFrame();
}

void KpGIPageGroup::editSelectedTextItem()
{
    QGraphicsItem* gi = scene() && !scene()->selectedItems().isEmpty()
                            ? scene()->selectedItems().first()
                            : nullptr;
    // The cast sorts out every item that is not a KpGIText, and a null pointer stays null, so with
    // another kind of item selected nothing happens.
    if (KpGIText* text = dynamic_cast<KpGIText*>(gi))
        text->chooseFont();
}

void KpGIPageGroup::setSelectedTextItemColor()
{
    QGraphicsItem* gi = scene() && !scene()->selectedItems().isEmpty()
                            ? scene()->selectedItems().first()
                            : nullptr;
    if (KpGIText* text = dynamic_cast<KpGIText*>(gi))
        text->chooseTextColor();
}

namespace {

// The image box of an item: the box itself, or the box around it.
KpGIImg* boxOf(QGraphicsItem* gi)
{
    if (!gi)
        return nullptr;
    if (gi->type() == KpGIImg::Type)
        return dynamic_cast<KpGIImg*>(gi);
    QGraphicsItem* parent = gi->parentItem();
    return parent && parent->type() == KpGIImg::Type ? dynamic_cast<KpGIImg*>(parent) : nullptr;
}

KpGIImg* firstSelectedBox(const QGraphicsScene* scene)
{
    const QList<QGraphicsItem*> selected =
        scene ? scene->selectedItems() : QList<QGraphicsItem*>();
    return selected.isEmpty() ? nullptr : boxOf(selected.first());
}

} // namespace

// Goes through the selection until a box is found and changes that one alone. With a text and then
// a picture selected, the picture's box is fitted, whereas optimizeSelectedImageItem() would stop
// at the text.
void KpGIPageGroup::selectedImgFitsFrame(bool fitIn)
{
    // The first selected box or picture in selection order.
    const QList<QGraphicsItem*> selected =
        scene() ? scene()->selectedItems() : QList<QGraphicsItem*>();
    for (QGraphicsItem* gi : selected) {
        if (gi->type() != KpGIImg::Type && gi->type() != KpGIImgContent::Type)
            continue;
        if (KpGIImg* box = boxOf(gi)) {
            box->fitImgContent(fitIn, true, true);
            return;
        }
    }
}

void KpGIPageGroup::filterSelectedItem()
{
    if (KpGIImg* box = firstSelectedBox(scene()))
        box->editFilter();
}

void KpGIPageGroup::optimizeSelectedImageItem()
{
    const QList<QGraphicsItem*> selected =
        scene() ? scene()->selectedItems() : QList<QGraphicsItem*>();
    QGraphicsItem* gi = selected.isEmpty() ? nullptr : selected.first();
    // Stricter than filterSelectedItem(): another kind of child inside an image box would lead
    // boxOf() to the box, but is turned away here.
    if (!gi || (gi->type() != KpGIImg::Type && gi->type() != KpGIImgContent::Type))
        return;
    if (KpGIImg* box = boxOf(gi))
        box->optimizeImageItem();
}

void KpGIPageGroup::addImageFrame()
{
    addItem(new KpGIImg(this));
}

void KpGIPageGroup::addTextFrame()
{
    if (KpPluginConfig::instance()->useTextBox())
        addItem(new KpGITextBox(this));
    else
        addItem(new KpGIText(this));
}

// ---- depth order -------------------------------------------------------------------------------------------

QGraphicsItem* KpGIPageGroup::immediateZNeighbor(bool up, QGraphicsItem* gi) const
{
    if (!gi)
        return nullptr;
    QGraphicsItem* found = nullptr;
    const double z = gi->zValue();
    for (QGraphicsItem* other : gi->collidingItems(Qt::IntersectsItemShape)) {
        // collidingItems() also reports the group itself and items nested in boxes; only siblings
        // of gi share its depth scale.
        if (other == gi || other->parentItem() != this)
            continue;
        const KpGIBase* item = toKpGIBase(other, false);
        if (!item || item->isBackground())
            continue;
        const double oz = other->zValue();
        if (up ? (oz > z && (!found || oz < found->zValue()))
               : (oz < z && (!found || oz > found->zValue())))
            found = other;
    }
    return found;
}

double KpGIPageGroup::extremalZ(bool top) const
{
    // Needed because depths are usually negative: with items at -100 and -98 the top is -98, which
    // would never beat the initial 0.0. Without any ordinary item the answer is 0.0.
    bool any = false;
    double extreme = 0.0;
    for (QGraphicsItem* child : childItems()) {
        const KpGIBase* item = toKpGIBase(child, false);
        if (!item || item->isBackground())
            continue;
        const double z = child->zValue();
        if (!any || (top ? z > extreme : z < extreme))
            extreme = z;
        any = true;
    }
    return extreme;
}

// Without step the item goes to the very top or bottom; with step it passes its nearest
// overlapping neighbour. Cases with nothing to change return before the undo stack is touched, so
// they leave no empty undo step.
void KpGIPageGroup::itemCangesZ(KpGIBase* item, bool step, bool up)
{
    KpComplexProduct* document = product();
    if (!item || !document)
        return;
    QGraphicsItem* gi = item->toGI();
    const double z = gi->zValue();
    QUndoStack* stack = document->undoStack();
    if (!step) {
        const double extreme = extremalZ(up);
        // Exact comparison works because the extreme is copied from an item's own depth, possibly
        // this one's.
        if (z == extreme)
            return;
        stack->push(new KpComMove(item, up ? extreme + 1.0 : extreme - 1.0));
        return;
    }
    QGraphicsItem* neighbour = immediateZNeighbor(up, gi);
    if (!neighbour)
        return;
    const double nz = neighbour->zValue();
    const double low = qMin(z, nz);
    const double high = qMax(z, nz);
    // The item takes the neighbour's depth and everything in between closes the gap. Raising an
    // item from -99 past a neighbour at -97 puts it at -97, while the neighbour goes to -98 and an
    // item at -98 goes to -99. The others keep their order, and the macro makes it one undo step.
    stack->beginMacro(QStringLiteral("changeZ"));
    stack->push(new KpComMove(item, nz));
    for (QGraphicsItem* child : childItems()) {
        KpGIBase* other = toKpGIBase(child, false);
        if (!other || other == item)
            continue;
        const double oz = child->zValue();
        if (oz >= low && oz <= high)
            stack->push(new KpComMove(other, up ? oz - 1.0 : oz + 1.0));
    }
    stack->endMacro();
}

// ---- captions and checks ---------------------------------------------------------------------------------

QString KpGIPageGroup::displayRole(int index, int count, int coverType)
{
    if (count <= 1)
        return QString();
    KpComplexProduct* document = product();
    if (!document)
        return QString();
    const QList<KpGIPageGroup*>& groups = document->pageGroupList();
    int number = 1;
    for (int position = 0; position < groups.size(); ++position) {
        KpGIPageGroup* group = groups.at(position);
        if (position == index) {
            if (index == 0 && coverType != 0)
                return tr2("Back+Spine+Front", "@Hinten+Rücken+Vorne");
            if (group->pages().size() == 1)
                return tr2("Page %1", "@Seite %1").arg(number);
            return tr2("Page %1+%2", "@Seite %1+%2").arg(number).arg(number + 1);
        }
        if (!(position == 0 && coverType != 0))
            number += group->pages().size();
    }
    return QString();
}

QStringList KpGIPageGroup::checkCompletness() const
{
    int empty = 0;
    for (const KpPage* page : pages()) {
        // The spine may stay empty without being reported.
        if (page->ID() == KpPage::cover_spine)
            continue;
        bool filled = false;
        for (QGraphicsItem* child : childItems()) {
            if (!toKpGIBase(child, false))
                continue;
            // The shape is taken with the item unselected, so the result does not depend on the
            // current selection. The selection has to be restored before the break below, or the
            // check would change what the user has selected.
            const bool selected = child->isSelected();
            if (selected)
                child->setSelected(false);
            QPainterPath pagePath;
            pagePath.addRect(*page);
            // Any overlap with the page is enough, and backgrounds count too; whether the item has
            // content is not asked.
            filled = child->mapToScene(child->shape()).intersects(pagePath);
            if (selected)
                child->setSelected(true);
            if (filled)
                break;
        }
        if (!filled)
            ++empty;
    }
    if (empty == 1)
        return {tr2("One page ist empty.", "@Eine Seite ist leer.")};
    if (empty > 1)
        return {tr2("%0 pages are empty.", "@%0 Seiten sind leer.").arg(empty)};
    return QStringList();
}

// ---- menu and dialogs ------------------------------------------------------------------------------------------

KpMenuGI* KpGIPageGroup::contextMenu()
{
    KpMenuGI* menu = newContextMenu();
    addPageGroupActions(menu);
    return menu;
}

// The first argument of each action is the key that rightClickAction() compares, so a name changed
// here must be changed there as well.
void KpGIPageGroup::addPageGroupActions(KpMenuGI* menu)
{
    if (!menu)
        return;
    // Mode bits: 1 desktop, 2 touch; the name is also the icon's.
    menu->addAction(QStringLiteral("trashcan_dialog_icon"),
                    tr2("Remove all ...", "@Alle entfernen ..."), 1);
    menu->addSeparator();
    menu->addAction(QStringLiteral("backgroundcolor_icon"),
                    tr2("Background Color", "@Hintergrundfarbe"), 3);
    if (KpProductPluginFactory::instance()->hasPageNumbering())
        menu->addAction(QStringLiteral("pagenumbering_icon"),
                        tr2("Page numbers", "@Seitenzahlen"), 1);
}

// True means the name belongs to this group, even if there was no product to act on; false leaves
// the name to the caller.
bool KpGIPageGroup::rightClickAction(const QString& name)
{
    if (name == QLatin1String("trashcan_dialog_icon")) {
        if (kpgscene() && product())
            product()->deleteMenu();
        return true;
    }
    if (name == QLatin1String("backgroundcolor_icon")) {
        // On a touch screen the colour browser takes the place of the colour dialog.
        KpLayoutWidget* widget = isInTouchMode() && KpProductPluginFactory::exists()
                                     ? KpProductPluginFactory::instance()->layoutWidget()
                                     : nullptr;
        if (widget)
            widget->setCurrentTab(5);
        else
            selectBackgroundColor();
        return true;
    }
    if (name == QLatin1String("pagenumbering_icon")) {
        if (KpComplexProduct* document = product()) {
            KpPageNumberingDialog dialog(QApplication::activeWindow(), *document);
            KpDialogs::exec(&dialog);
        }
        return true;
    }
    return false;
}

void KpGIPageGroup::selectBackgroundColor()
{
    const KpEditorTexts tr2; // these texts have no translation context
    KpComplexProduct* document = product();
    if (!document)
        return;
    // Pages with a fixed background are dropped before the colour is asked for, so they can be
    // neither offered nor changed further down.
    const QList<KpPage*> free = pagesWithoutUnremovableBackground();
    if (free.isEmpty()) {
        KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Warning,
            tr2("Background could not be deleted.", "@Hintergrund nicht löschbar."),
            tr2("There is no other background allowed on this page.",
                "@Auf dieser Seite darf kein anderer Hintergrund verwendet werden."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QColor color = KpDialogs::color(QColor(), nullptr, QString());
    // An invalid colour means that the user cancelled the choice.
    if (!color.isValid())
        return;
    // Filled on the first call of the process.
    static QHash<int, QString> captions;
    // The keys are page IDs, looked up for the check boxes below; an ID not in the table gives a
    // box without a caption.
    if (captions.isEmpty()) {
        captions.insert(3, tr2("Front side", "@Vorderseite"));
        captions.insert(1, tr2("Back side", "@Rückseite"));
        captions.insert(2, tr2("Spine", "@Buchrücken"));
        captions.insert(4, tr2("Left side", "@Linke Seite"));
        captions.insert(5, tr2("Right side", "@Rechte Seite"));
        for (int role : {101, 102, 201})
            captions.insert(role, tr2("This page", "@Diese Seite"));
    }
    const bool allInner = myLayoutType == inlet && document->pageGroupList().size() > 1;
    QList<KpPage*> chosen = free;
    // With a single free page and no other inner pages to offer there is nothing to ask, and the
    // colour goes straight to that page.
    if (free.size() != 1 || allInner) {
        // The dialog lives on the stack and owns the widgets created with new below, so none of
        // them is deleted here, whichever way the method is left.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* group = new QGroupBox(tr2("Page selection", "@Seitenauswahl"), &dialog);
        auto* groupLayout = new QVBoxLayout(group);
        QList<QCheckBox*> boxes;
        // The boxes are created in the order of free, and the index links the two lists when the
        // answer is read; neither may be reordered in between.
        for (KpPage* page : free) {
            auto* box = new QCheckBox(captions.value(page->ID()), group);
            box->setChecked(true);
            groupLayout->addWidget(box);
            boxes << box;
        }
        layout->addWidget(group);
        QCheckBox* inner = nullptr;
        if (allInner) {
            inner = new QCheckBox(tr2("All inner pages", "@Alle Inneren Seiten"), &dialog);
            for (QCheckBox* box : boxes)
                QObject::connect(inner, &QCheckBox::clicked, box, &QCheckBox::setDisabled);
            layout->addWidget(inner);
        }
        auto* row = new QHBoxLayout;
        auto* ok = new QPushButton(tr2("OK", "@OK"), &dialog);
        auto* cancel = new QPushButton(tr2("Cancel", "@Abbrechen"), &dialog);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        row->addWidget(ok);
        row->addWidget(cancel);
        layout->addLayout(row);
        if (KpDialogs::exec(&dialog) != QDialog::Accepted)
            return;
        if (inner && inner->isChecked()) {
            QUndoStack* stack = document->undoStack();
            bool leftOut = false;
            // All page groups of the type inlet are changed in one undo step, each restricted to
            // its own pages without a fixed background.
            stack->beginMacro(QStringLiteral("color on all inlet pages"));
            for (KpGIPageGroup* pageGroup : document->pageGroupList()) {
                if (pageGroup->layoutType() != inlet)
                    continue;
                bool all = true;
                const QList<KpPage*> pages = pageGroup->pagesWithoutUnremovableBackground(&all);
                leftOut = leftOut || !all;
                stack->push(new KpComChangeBackgrounds(pageGroup, color, pages));
            }
            stack->endMacro();
            // Shown only after the macro is closed, so that nothing done while the message is open
            // can end up inside it.
            if (leftOut)
                KpPLUGIN::KpMessageBox::msgBox(
                    QMessageBox::Warning,
                    tr2("Background could not be deleted.", "@Hintergrund nicht löschbar."),
                    tr2("On some pages the color was not set as the new background because the "
                        "background of these pages may not be deleted or changed.",
                        "@Auf einigen Seiten darf der Hintergrund nicht gelöscht werden. Dort "
                        "wurde die Farbe nicht als Hintergrund verwendet."),
                    QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        chosen.clear();
        for (int i = 0; i < boxes.size(); ++i)
            if (boxes[i]->isChecked())
                chosen << free[i];
    }
    if (!chosen.isEmpty())
        document->undoStack()->push(new KpComChangeBackgrounds(this, color, chosen));
}

// Answers 4 for all pages, 2 for this page and 1 for this text only. Closing the box without
// choosing one of the first two also gives 1, the answer with the smallest effect.
int KpGIPageGroup::whereToApplyChangesQuestionDialog()
{
    KpPLUGIN::KpMessageBox box(QMessageBox::Question, tr2("Accept changes.", "@Änderungen übernehmen."),
                               tr2("<qt>Do you also want to apply changes for other text boxes?</qt>",
                                   "@<qt>Wollen Sie diese Änderung auch auf andere Texte anwenden "
                                   "lassen?</qt>"),
                               QMessageBox::NoButton, QMessageBox::NoButton);
    QAbstractButton* allPages =
        box.addButton(tr2("For all pages", "@Auf allen Seiten"), QMessageBox::ActionRole);
    QAbstractButton* thisPage =
        box.addButton(tr2("For this page", "@Auf dieser Seite"), QMessageBox::ActionRole);
    QPushButton* onlyThis =
        box.addButton(tr2("Only this text", "@Nur dieser Text"), QMessageBox::RejectRole);
    box.setDefaultButton(onlyThis);
    box.exec();
    if (box.clickedButton() == allPages)
        return 4;
    if (box.clickedButton() == thisPage)
        return 2;
    return 1;
}

void KpGIPageGroup::applyTextChangeToOtherTexts(
    KpGIBase* text, bool colourChange, const std::function<QUndoCommand*(KpGIBase*)>& makeCommand)
{
    KpComplexProduct* document = product();
    if (!text || !document || (colourChange && isInTouchMode()))
        return;
    const int answer = whereToApplyChangesQuestionDialog();
    if (answer != 2 && answer != 4)
        return;
    const KpPage* page = text->locatedOnPage();
    const QList<KpGIPageGroup*> groups =
        answer == 4 ? document->pageGroupList() : QList<KpGIPageGroup*>{this};
    // The commands are all made before the first one is pushed, so makeCommand sees each text as
    // it was before this change spread, and a search without results opens no macro.
    QList<QUndoCommand*> commands;
    for (KpGIPageGroup* group : groups) {
        KpGScene* scene = group ? group->kpgscene() : nullptr;
        if (!scene)
            continue;
        const QList<QGraphicsItem*> all = scene->items(Qt::AscendingOrder);
        for (QGraphicsItem* gi : all) {
            // Only items of this one type are offered. The text that started the change is not
            // left out, so makeCommand has to cope with it; a null answer skips a text.
            if (gi->type() != UserType + 2)
                continue;
            KpGIBase* other = toKpGIBase(gi, false);
            if (!other || (answer == 2 && !other->locatedOnPage(page)))
                continue;
            if (QUndoCommand* command = makeCommand(other))
                commands << command;
        }
    }
    // One user action, one undo step (the texts of all pages are dozens of commands).
    if (commands.isEmpty())
        return;
    QUndoStack* stack = document->undoStack();
    stack->beginMacro(QStringLiteral("textChanges"));
    for (QUndoCommand* command : commands)
        stack->push(command);
    stack->endMacro();
}

} // namespace fun_040904
