/*
 * Draws a plain coloured rectangle that stands in for a real layout item, and provides the factory
 * that builds it from XML. The factory compares tag name and role and passes other elements on to
 * its base class. fitVLXmlElement() writes that same tag and role, so the two must change together
 * or a saved item is no longer recognised on loading. menusMade and actionsRun record what was
 * done to an item.
 */
#include "KpTestRectItem.h"

#include <QtGui/QPainter>

#include "KpComplexProduct.h"
#include "KpException.h"
#include "KpGIPageGroup.h"
#include "KpMenuGI.h"

using namespace fun_040904;

// Shared by all items and not reset in this code, so a test has to compare it with an earlier
// value or set it itself.
int KpTestRectItem::destroyed = 0;
bool KpTestRectItem::canEditItems = false;

KpTestRectItem::KpTestRectItem(const QDomElement& element, KpGIBase* pageGroup)
    : KpGIBase(element), QGraphicsRectItem(pageGroup ? pageGroup->toGI() : nullptr)
{
    setRect(QRectF(QPointF(0, 0), myElement.size()));
    standardGIAssigns();
}

KpTestRectItem::KpTestRectItem(const QRectF& area, KpGIBase* pageGroup)
    : KpGIBase(), QGraphicsRectItem(pageGroup ? pageGroup->toGI() : nullptr)
{
    setRect(QRectF(QPointF(0, 0), area.size()));
    setPos(area.topLeft());
    setFlag(ItemIsMovable, true);
    setFlag(ItemIsSelectable, true);
    appendToAllPages(nullptr);
}

KpTestRectItem::~KpTestRectItem()
{
    ++destroyed;
}

KpGIBase* KpTestRectItem::tryCopy(KpGIBase& parent) const
{
    // The constructor moves the area's corner into the position and starts the rectangle at (0,
    // 0), so position and size together give the area back: (5, 7, 20, 10) is held as position (5,
    // 7) and rectangle (0, 0, 20, 10).
    auto* copy = new KpTestRectItem(QRectF(pos(), rect().size()), &parent);
    copy->standardGIAssigns(*this, parent);
    copy->setPageIDs(pageIDs());
    copy->setBackground(isBackground());
    return copy;
}

void KpTestRectItem::init()
{
    KpGIBase::init();
    if (myElement.attribute(QStringLiteral("corrupt")) == QLatin1String("true") && product())
        product()->setDocumentError(KpException(QStringLiteral("corrupt_document:missing_original")));
}

void KpTestRectItem::fitVLXmlElement(KpVarnLayoutElement& element, KpPage*)
{
    element.setTagName(QStringLiteral("frame"));
    element.setRole(QStringLiteral("testrect"));
    element.setSize(rect().size());
}

void KpTestRectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                           QWidget* widget)
{
    if (!preparePaint(painter, option, widget))
        return;
    painter->fillRect(rect(), Qt::darkCyan);
}

KpMenuGI* KpTestRectItem::contextMenu()
{
    if (noMenu)
        return nullptr;
    ++menusMade;
    KpMenuGI* menu = isInTouchMode() ? new KpTouchMenuGI(*this, 180, 180) : new KpMenuGI(*this);
    for (const auto& action : qAsConst(menuActions))
        menu->addAction(action.first, action.first, action.second);
    return menu;
}

bool KpTestRectItem::rightClickAction(const QString& name)
{
    actionsRun << name;
    return true;
}

KpGIBase* KpTestPluginFactory::tryCreateKpGIBase(const QDomElement& element,
                                                 KpGIPageGroup* pageGroup)
{
    if (element.tagName() == QLatin1String("frame") &&
        element.attribute(QStringLiteral("role")) == QLatin1String("testrect"))
        return new KpTestRectItem(element, pageGroup);
    return KpFunPluginFactory::tryCreateKpGIBase(element, pageGroup);
}
