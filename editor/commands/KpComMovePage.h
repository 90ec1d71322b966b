#ifndef KPCOMMOVEPAGE_H
#define KPCOMMOVEPAGE_H

// Moves a page group of a product from one row to another; undo moves it back.

#include "KpComBase.h"

namespace fun_040904 {

class KpComplexProduct;

class KpComMovePage : public KpComBase
{
public:
    KpComMovePage(KpComplexProduct* product, int from, int to);

protected:
    virtual void doAction(bool redo);
    void specialRedo() override { doAction(true); }
    void specialUndo() override { doAction(false); }

private:
    KpComplexProduct* myProduct;
    int myFrom;
    int myTo;
};

} // namespace fun_040904

#endif // KPCOMMOVEPAGE_H
