/*
 * Builds, paints, edits and writes a rectangle of one flat colour. tryNew claims matching elements
 * and paint fills the item's rectangle. editItem never sets the colour itself but pushes a command
 * on the product's undo stack, while setColor is the direct way in: it stores the colour and
 * repaints without leaving an undo step.
 */
#include "KpGIColor.h"

#include <QtGui/QPainter>
#include <QtGui/QUndoStack>

#include "KpComChangeBackgrounds.h"
#include "KpComChangeColor.h"
#include "KpComplexProduct.h"
#include "KpDialogs.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPrinter.h"

namespace fun_040904 {

KpGIColor::KpGIColor(const QDomElement& element, KpGIPageGroup& pageGroup)
    : KpGIRect(element, pageGroup),
      myColor(myElement.color(QColor(0, 0, 0), QStringLiteral("color")))
{
}

KpGIColor::KpGIColor(KpGIPageGroup* pageGroup) : KpGIRect(pageGroup) {}

KpGIColor::KpGIColor(const QRectF& rect, const QColor& color, bool background,
                     const QVector<int>& pageIDs)
    : KpGIRect(rect, background, pageIDs), myColor(color)
{
}

KpGIColor::~KpGIColor() = default;

KpGIColor* KpGIColor::tryNew(const QDomElement& element, KpGIPageGroup& pageGroup)
{
    if (element.tagName() != QLatin1String("frame") ||
        element.attribute(QStringLiteral("role")) != QLatin1String("color"))
        return nullptr;
    return new KpGIColor(element, pageGroup);
}

void KpGIColor::setColor(const QColor& color)
{
    myColor = color;
    update();
}

void KpGIColor::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (!preparePaint(painter, option, widget))
        return;
    painter->fillRect(rect(), myColor);
    // The layer is closed only after the fill, so that the fill belongs to it.
    if (needsFinishLayer(painter))
        finishLayer(painter, KpLayerOptimizeData(QStringLiteral("color")));
}

void KpGIColor::editItem()
{
    KpGScene* scene = kpgscene();
    KpComplexProduct* document = product();
    if (!scene || !document)
        return;
    // An invalid or unchanged colour ends the edit here, so that no empty undo step arises.
    const QColor chosen = KpDialogs::color(myColor, nullptr, QString());
    if (!chosen.isValid() || chosen == myColor)
        return;
    if (!myBackground) {
        document->undoStack()->push(new KpComChangeColor(this, chosen));
        return;
    }
    // Only pages of the scene whose ID this area carries are passed on; an ID without a page is
    // dropped.
    QList<KpPage*> pages;
    for (KpPage* page : scene->pageList()) {
        if (myPageIDs.contains(page->ID()))
            pages << page;
    }
    document->undoStack()->push(new KpComChangeBackgrounds(scene->pageGroup(), chosen, pages));
}

void KpGIColor::fitVLXmlElement(KpVarnLayoutElement& element, KpPage*)
{
    KpGIRect::fitVLXmlElement(element, nullptr);
    // This is the role that tryNew asks for when the element is read back.
    element.setRole(QStringLiteral("color"));
    element.setColor(myColor, QStringLiteral("color"));
}

} // namespace fun_040904
