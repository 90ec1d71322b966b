/*
 * Holds the settings of the page numbers and draws them into a page group's scene. The constructor
 * reads the settings from the layout element and setData replaces them; both end in updateInRects,
 * which caches the page areas that anchor later works on. When a scene is painted, drawPageNumbers
 * derives two numbers from the group's place in the product, and drawNumber asks anchor where each
 * belongs. Font sizes are points in memory but layout units in the XML, so reading multiplies by
 * pointsPerUnit and appendElement divides by it.
 */
#include "KpPageNumbering.h"
#include "KpPrinter.h"

#include <QtGui/QPainter>

#include "KpComplexProduct.h"
#include "KpFontTools.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpPage.h"
#include "KpPluginConfig.h"
#include "KpVarnLayoutElement.h"

namespace fun_040904 {

KpPageNumbering::KpPageNumbering(const KpVarnLayoutElement& element, KpComplexProduct& product)
    : myProduct(&product)
{
    const double u = KpFontTools::pointsPerUnit();
    const double defaultUnits = 22.0 / u;
    QFont start(KpPluginConfig::instance()->pageNumberingFontFamily());
    start.setPointSizeF(qMax(1, int(defaultUnits)));
    start.setWeight(QFont::Normal);
    start.setStyle(QFont::StyleNormal);
    // Attributes missing from the element are taken from start, so its size has to be in layout
    // units, like a stored size, until the next line converts it.
    myFont = element.font(start);
    myFont.setPointSizeF(myFont.pointSizeF() * u);
    myColor = element.color(Qt::black, QStringLiteral("color"));
    myPosition = Position(element.attributeToInt(QStringLiteral("position"), 0));
    myMargins = QPoint(qRound(element.x(10.0)), qRound(element.y(10.0)));
    // Truncated to whole units just as the start size is, so that a layout without a size compares
    // equal to the default. With u = 0.3, 22 / 0.3 = 73.33 becomes 73 units, or 21.9 points.
    myDefaultFontSize = int(defaultUnits) * u;
    updateInRects();
}

void KpPageNumbering::setData(const QFont& font, const QColor& color, Position position,
                              QPoint margins)
{
    // Compares whole point sizes with the old font, so it has to run before myFont is replaced.
    myCustomSize = font.pointSize() != myFont.pointSize();
    myFont = font;
    myColor = color;
    myPosition = position;
    myMargins = margins;
    updateInRects();
}

bool KpPageNumbering::defaultFontSizeUsed() const
{
    return !myCustomSize && qFuzzyCompare(myFont.pointSizeF(), myDefaultFontSize);
}

// Has to run again whenever the margins or the page geometry change, as the areas are copies.
void KpPageNumbering::updateInRects()
{
    myInnerRects.clear();
    // The group at index 2 stands in for the other inner groups, whose numbers use its areas too.
    // Without it the table stays empty and anchor turns down each page. A margin comes off both
    // sides: 10 leaves 180 of a page 200 wide.
    const KpGIPageGroup* third = myProduct->pageGroupAt(2);
    if (!third)
        return;
    for (const KpPage* page : third->pages()) {
        myInnerRects.insert(page->ID(),
                            QRectF(page->x() + myMargins.x(), page->y() + myMargins.y(),
                                   page->width() - 2 * myMargins.x(),
                                   page->height() - 2 * myMargins.y()));
    }
}

void KpPageNumbering::drawPageNumbers(KpGScene& scene, QPainter* painter, const QRectF&)
{
    if (myPosition == none || !painter)
        return;
    painter->setFont(drawnFont());
    painter->setPen(myColor);
    // Index 1 gives 0 and 1, so only its right page is numbered; index 2 gives 2 and 3. Index 0,
    // or -1 for a group not in the list, gives negative numbers, which drawNumber drops.
    const int i = myProduct->pageGroupList().indexOf(scene.pageGroup());
    drawNumber(scene, painter, KpPage::inlet_left, 2 * i - 2);
    drawNumber(scene, painter, KpPage::inlet_right, 2 * i - 1);
    // The numbers form a layer of their own in the layered order PDF.
    if (KpGIPageGroup* pageGroup = scene.pageGroup()) {
        if (pageGroup->needsFinishLayer(painter))
            pageGroup->finishLayer(painter, KpLayerOptimizeData(QStringLiteral("font_text")));
    }
}

QFont KpPageNumbering::drawnFont() const
{
    QFont font(myFont);
    font.setPointSizeF(myFont.pointSizeF() * KpFontTools::convertPointsPerPoints());
    return font;
}

bool KpPageNumbering::anchor(int pageKey, QPointF* point, QPointF* textShift) const
{
    // A page without inner rectangle gets no number.
    if (!myInnerRects.contains(pageKey) || myPosition == none)
        return false;
    const QRectF r = myInnerRects.value(pageKey);
    // The column repeats every three positions: outer 0, centred 0.5, inner 1. That suits a left
    // page; the right page is mirrored, so outer becomes its right edge.
    double fx = ((int(myPosition) - 1) % 3) * 0.5;
    if (pageKey == KpPage::inlet_right)
        fx = 1.0 - fx;
    const double fy = int(myPosition) < 4 ? 0.0 : -1.0;
    if (point)
        *point = QPointF(r.x() + fx * r.width(), r.y() + r.height() + fy * r.height());
    // outerTop on the right page has fx = 1 and fy = -1: the anchor is the area's top right
    // corner, and the text moves left by its full width and down by its full height.
    if (textShift)
        *textShift = QPointF(-fx, -fy);
    return true;
}

void KpPageNumbering::drawNumber(KpGScene&, QPainter* painter, int pageKey, double number)
{
    // Up to the pages the book was made with, which the page check holds it to as well: a
    // catalogue that sells it with another page count does not cut its numbers short.
    if (number < 1 || number > myProduct->numberOfPagesMadeWith())
        return;
    QPointF origin, shift;
    if (!anchor(pageKey, &origin, &shift))
        return;
    const QString text = QString::number(number);
    painter->save();
    painter->translate(origin);
    const double c = KpFontTools::convertPointsPerUnit();
    // The origin is in scene coordinates and so comes before the scaling; the shift below is
    // measured in the drawn font and so comes after it.
    painter->scale(1.0 / c, 1.0 / c);
    // Measured and drawn in the numbering's own font, as text items are: the painter's font
    // would take the device's resolution, and the numbers would print smaller than shown.
    const QFont font = drawnFont();
    const QRectF b = KpFontTools::textBoundingRect(font, text);
    painter->translate(shift.x() * b.width(), shift.y() * b.height());
    KpFontTools::drawText(painter, QPointF(0, 0), text, font);
    painter->restore();
}

void KpPageNumbering::appendElement(QDomElement& parent)
{
    static const double u = KpFontTools::pointsPerUnit();
    KpVarnLayoutElement element(
        parent.ownerDocument().createElement(QStringLiteral("page_numbering")));
    // The wrapper shares its node with the tree, so the attributes set after this still reach the
    // document.
    parent.appendChild(element);
    QFont font(myFont);
    font.setPointSizeF(myFont.pointSizeF() / u);
    element.setFont(font);
    element.setColor(myColor, QStringLiteral("color"));
    element.setAttribute(QStringLiteral("position"), int(myPosition));
    element.setX(myMargins.x());
    element.setY(myMargins.y());
}

} // namespace fun_040904
