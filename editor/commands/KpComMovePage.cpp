/*
 * Undoes a move by calling movePage with the rows swapped, so 1 to 4 becomes 4 to 1; a null
 * product does nothing.
 */
#include "KpComMovePage.h"

#include "KpComplexProduct.h"

namespace fun_040904 {

KpComMovePage::KpComMovePage(KpComplexProduct* product, int from, int to)
    : KpComBase(QStringLiteral("movePage")), myProduct(product), myFrom(from), myTo(to)
{
}

void KpComMovePage::doAction(bool redo)
{
    if (myProduct)
        redo ? myProduct->movePage(myFrom, myTo) : myProduct->movePage(myTo, myFrom);
}

} // namespace fun_040904
