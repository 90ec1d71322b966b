// The check of a picture's file of the order just before it is sent.
#include "KpOrder.h"

#include "KpCropRect.h"
#include "KpImage.h"
#include "KpImageSettings.h"
#include "KpOrderItem.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

KpOrder::TransferFile KpOrder::prepareTransferFile(const QString& name, KpImagePtr* picture)
{
    const QString copies = QFileInfo(KpImageSettings::optimizedImageDirectory()).canonicalFilePath();
    for (const KpOrderItem* item : std::as_const(myOrderItems)) {
        const KpImagePtr image = item ? item->image() : KpImagePtr();
        if (!image)
            continue;
        const KpCropRect area = item->productRect();
        const bool cut = item->needsCrop();
        if (image->getInternalNameOptimized(cut ? &area : nullptr) != name)
            continue;
        if (picture)
            *picture = image;
        // A transfer copy made for this order is sent as it was made; one that is no longer
        // what was written (cut, replaced, emptied) is made again, as one that is gone.
        const QString path = KpImage::getFullpathForNetworkOrder(name);
        const bool inCopies = !path.isEmpty() && !copies.isEmpty()
                              && QFileInfo(QFileInfo(path).canonicalPath()).canonicalFilePath() == copies;
        if (inCopies && image->transferCopyIsWhole(cut ? &area : nullptr))
            return TransferFile::Ready;
        // A copy that was made is made again: the store copy is not sent in its place.
        const bool made = inCopies || image->transferCopyWasMade(cut ? &area : nullptr);
        if (made) {
            qWarning().noquote() << QStringLiteral("KpOrder::prepareTransferFile --- WARNING: the "
                                                   "transfer copy %1 is not as it was written; it "
                                                   "is made again.").arg(path);
            image->removeOptimized(cut ? &area : nullptr);
        }
        // The store copy is sent as it is, or the transfer copy is made of it again.
        if (!image->restoreStoreCopy())
            return TransferFile::CopyLost;
        if (!made && !KpImage::getFullpathForNetworkOrder(name).isEmpty())
            return TransferFile::Ready;
        qDebug().noquote() << QStringLiteral("KpOrder::prepareTransferFile --- the transfer copy %1 "
                                             "is gone or damaged; it is made again.").arg(name);
        const bool remade = cut ? image->cropJPEGforTransfer(calcOptimalCropDimension(image, area), &area)
                              : image->makeJPEGforTransfer(calcOptimalDimension(image))
                                    != KpImage::TransferResult::Failed;
        return remade && !KpImage::getFullpathForNetworkOrder(name).isEmpty() ? TransferFile::Ready
                                                                           : TransferFile::NotPrepared;
    }
    return TransferFile::Ready;
}
