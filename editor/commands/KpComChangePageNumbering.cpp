/*
 * Switches a product's page numbering between two complete sets of settings. The constructor
 * stores the old set, and redo and undo pass one of the two to the same apply.
 */
#include "KpComChangePageNumbering.h"

#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"

namespace fun_040904 {

KpComChangePageNumbering::KpComChangePageNumbering(KpComplexProduct& product,
                                                   KpPageNumbering::Position position,
                                                   const QFont& font, const QColor& color,
                                                   const QPoint& margins)
    : KpComBase(QStringLiteral("changePageNumbering")), myProduct(&product),
      myNewPosition(position), myNewFont(font), myNewColor(color), myNewMargins(margins)
{
    // Without a page numbering the old position stays at none and the other old values at their
    // defaults.
    if (KpPageNumbering* numbering = pageNumbering()) {
        myOldPosition = numbering->position();
        myOldFont = numbering->font();
        myOldColor = numbering->color();
        myOldMargins = numbering->margins();
    }
}

KpPageNumbering* KpComChangePageNumbering::pageNumbering() const
{
    // The numbering is asked for on each use and not kept, so the command works on the one the
    // product has at that moment.
    return myProduct->pageNumbering();
}

void KpComChangePageNumbering::specialRedo()
{
    apply(myNewPosition, myNewFont, myNewColor, myNewMargins);
}

void KpComChangePageNumbering::specialUndo()
{
    apply(myOldPosition, myOldFont, myOldColor, myOldMargins);
}

void KpComChangePageNumbering::apply(KpPageNumbering::Position position, const QFont& font,
                                     const QColor& color, const QPoint& margins)
{
    if (KpPageNumbering* numbering = pageNumbering())
        numbering->setData(font, color, position, margins);
    // The settings belong to the whole product, so each page group is reported as changed; one
    // without a scene is just not repainted.
    for (KpGIPageGroup* pageGroup : myProduct->pageGroupList()) {
        pageGroup->contentsChanged();
        if (KpGScene* scene = pageGroup->kpgscene())
            scene->update(pageGroup->rect());
    }
}

} // namespace fun_040904
