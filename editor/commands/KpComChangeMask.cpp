#include "KpComChangeMask.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "KpComplexProduct.h"
#include "KpGIImg.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpResourceMask.h"

namespace fun_040904 {

namespace {

QString cleanFolder(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Whether the mask's folder may go with the command: never a folder of the customer's own
// masks (the library still lists it), never one that an image box of the product still wears
// (one mask given to many boxes shares its folder).
bool mayDisposeFolder(const KpResourceMask* mask, const KpComplexProduct* product)
{
    const QString folder = cleanFolder(mask->absolutePath());
    if (QFileInfo(QFileInfo(folder).absolutePath()).fileName() == QLatin1String("own"))
        return false;
    if (!product)
        return true;
    for (KpGIPageGroup* pageGroup : product->pageGroupList()) {
        const KpGScene* scene = pageGroup ? pageGroup->kpgscene() : nullptr;
        if (!scene)
            continue;
        const QList<QGraphicsItem*> items = scene->items();
        for (QGraphicsItem* item : items) {
            if (item->type() != KpGIImg::Type)
                continue;
            const auto* box = dynamic_cast<KpGIImg*>(item);
            const KpResourceMask* worn = box ? box->mask() : nullptr;
            if (worn && worn != mask && cleanFolder(worn->absolutePath()) == folder)
                return false;
        }
    }
    return true;
}

} // namespace

KpComChangeMask::KpComChangeMask(KpGIImg* item, KpResourceMask* mask, QUndoCommand* parent)
    : KpComChangeImgPart(QStringLiteral("changeMask"), item, item->mask(), mask, parent),
      myProduct(item->product())
{
}

KpComChangeMask::~KpComChangeMask()
{
    // The base deletes the mask afterwards.
    KpResourceMask* owned = leftOut();
    if (owned && mayDisposeFolder(owned, myProduct))
        owned->removeIfAllowed();
}

void KpComChangeMask::putOn(KpResourceMask* mask)
{
    myItem->changeMask(mask);
}

QRectF KpComChangeMask::changedArea() const
{
    return myItem->mapToScene(myItem->rect()).boundingRect();
}

} // namespace fun_040904
