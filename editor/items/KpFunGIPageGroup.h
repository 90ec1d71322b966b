#ifndef KPFUNGIPAGEGROUP_H
#define KPFUNGIPAGEGROUP_H

// The page group of fun products: its picture is the background, so a missing background is
// reported by the product check, and pictures dropped on it become the background instead of
// filling free image boxes.

#include "KpGIPageGroup.h"

namespace fun_040904 {

class KpFunGIPageGroup : public KpGIPageGroup
{
public:
    KpFunGIPageGroup(KpComplexProduct& product, const QDomElement& element);
    KpFunGIPageGroup(KpComplexProduct& product, const QRectF& rect, const QList<KpPage>& pages,
                     char layoutType);
    ~KpFunGIPageGroup() override;

    QStringList checkCompletness() const override;
    // Dropped pictures become the background picture.
    bool dropImagesCommand(const QStringList& files, KpGIBase* target, bool flag) override;
};

} // namespace fun_040904

#endif // KPFUNGIPAGEGROUP_H
