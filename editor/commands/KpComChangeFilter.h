#ifndef KPCOMCHANGEFILTER_H
#define KPCOMCHANGEFILTER_H

#include "KpComChangeImgPart.h"

namespace fun_040904 {

class KpFilterImg;

// Puts a filter on an image box (null takes it off). Owns the filter its last run left out
// of the box.
class KpComChangeFilter : public KpComChangeImgPart<KpFilterImg>
{
public:
    KpComChangeFilter(KpGIImg* item, KpFilterImg* filter, QUndoCommand* parent = nullptr);

protected:
    void putOn(KpFilterImg* filter) override;
    QRectF changedArea() const override;
};

} // namespace fun_040904

#endif // KPCOMCHANGEFILTER_H
