#ifndef KPPAGECUT_H
#define KPPAGECUT_H

// One node of a tree of cuts that divides a rectangle into cells. A horizontal node places
// its two parts side by side (the cut line is vertical), a vertical node one above the
// other; the ratio is where the cut lies as a fraction of the divided length and the space
// the gap between the parts. A null tree is one undivided rectangle; a tree of k nodes gives
// k + 1 cells. A node owns its children.
//
// dump() writes a tree as text, "H0.5(0,V0.333333(0,0))" for a horizontal cut at one half
// whose right part is cut vertically at one third.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRectF>
#include <QtCore/QString>

namespace fun_040904 {

class KpPageCut
{
public:
    KpPageCut();
    KpPageCut(const KpPageCut&) = delete;
    KpPageCut& operator=(const KpPageCut&) = delete;
    virtual ~KpPageCut();

    QPair<QRectF, QRectF> singleCut(const QRectF& rect) const;

    static QList<QRectF> cut(const KpPageCut* node, const QRectF& rect);
    static int countCut(const KpPageCut* node);
    static int sections(const KpPageCut* node, Qt::Orientation orientation);
    static QString dump(const KpPageCut* node);

    // Deletes the node in the slot and puts the given one there.
    static void setCut(KpPageCut*& slot, KpPageCut* node);
    void setFirstCut(KpPageCut* node) { setCut(myFirstCut, node); }
    void setSecondCut(KpPageCut* node) { setCut(mySecondCut, node); }

    KpPageCut* firstCut() const { return myFirstCut; }
    KpPageCut* secondCut() const { return mySecondCut; }
    KpPageCut*& firstSlot() { return myFirstCut; }
    KpPageCut*& secondSlot() { return mySecondCut; }

    Qt::Orientation myOrientation;
    double myRatio;
    double mySpace;

private:
    KpPageCut* myFirstCut;
    KpPageCut* mySecondCut;
};

} // namespace fun_040904

#endif // KPPAGECUT_H
