#ifndef KPPAGENUMBERING_H
#define KPPAGENUMBERING_H

// The automatic page numbers of a product's inner double pages: position, font, colour and
// margins, the area of each inner page inside the margins, the drawing into a page group's
// scene, and the "page_numbering" element of the layout XML.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtXml/QDomElement>

class QPainter;

namespace fun_040904 {

class KpComplexProduct;
class KpGScene;
class KpVarnLayoutElement;

class KpPageNumbering : public QObject
{
    Q_OBJECT

public:
    enum Position {
        none = 0,
        outerBottom = 1,
        centeredBottom = 2,
        innerBottom = 3,
        outerTop = 4,
        centeredTop = 5,
        innerTop = 6
    };

    KpPageNumbering(const KpVarnLayoutElement& element, KpComplexProduct& product);

    void setData(const QFont& font, const QColor& color, Position position, QPoint margins);
    bool defaultFontSizeUsed() const;
    void updateInRects();

    virtual void drawPageNumbers(KpGScene& scene, QPainter* painter, const QRectF& exposed);
    virtual void drawNumber(KpGScene& scene, QPainter* painter, int pageKey, double number);
    virtual void appendElement(QDomElement& parent);

    QFont font() const { return myFont; }
    QColor color() const { return myColor; }
    Position position() const { return myPosition; }
    QPoint margins() const { return myMargins; }
    double defaultFontSize() const { return myDefaultFontSize; }
    const QHash<int, QRectF>& innerRects() const { return myInnerRects; }
    // Where the number of the page key goes: the anchor point on its inner rectangle and the
    // fraction of the text's size to move back (empty point when nothing is drawn there).
    bool anchor(int pageKey, QPointF* point, QPointF* textShift) const;

private:
    // The font in stored points, as the numbers are drawn (scaled back by the drawing).
    QFont drawnFont() const;

    KpComplexProduct* myProduct;
    double myDefaultFontSize = 0.0;
    QFont myFont;
    QColor myColor;
    Position myPosition = none;
    QPoint myMargins;
    QHash<int, QRectF> myInnerRects;
    bool myCustomSize = false;
};

} // namespace fun_040904

#endif // KPPAGENUMBERING_H
