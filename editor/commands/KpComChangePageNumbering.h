#ifndef KPCOMCHANGEPAGENUMBERING_H
#define KPCOMCHANGEPAGENUMBERING_H

// Changes the page numbering of a product (position, font, colour, margins); undo puts the
// old settings back. Every step marks every page group as changed and repaints it.

#include <QtCore/QPoint>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "KpComBase.h"
#include "KpPageNumbering.h"

namespace fun_040904 {

class KpComplexProduct;

class KpComChangePageNumbering : public KpComBase
{
public:
    // The old values are taken from the product's page numbering now.
    KpComChangePageNumbering(KpComplexProduct& product, KpPageNumbering::Position position,
                             const QFont& font, const QColor& color, const QPoint& margins);

    KpPageNumbering* pageNumbering() const;

protected:
    void specialRedo() override;
    void specialUndo() override;

private:
    void apply(KpPageNumbering::Position position, const QFont& font, const QColor& color,
               const QPoint& margins);

    KpComplexProduct* myProduct;
    KpPageNumbering::Position myOldPosition = KpPageNumbering::none;
    QFont myOldFont;
    QColor myOldColor;
    QPoint myOldMargins;
    KpPageNumbering::Position myNewPosition;
    QFont myNewFont;
    QColor myNewColor;
    QPoint myNewMargins;
};

} // namespace fun_040904

#endif // KPCOMCHANGEPAGENUMBERING_H
