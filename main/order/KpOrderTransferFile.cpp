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
        // A transfer copy made for this order is sent as it was made.
        const QString path = KpImage::getFullpathForNetworkOrder(name);
        if (!path.isEmpty() && !copies.isEmpty()
            && QFileInfo(QFileInfo(path).canonicalPath()).canonicalFilePath() == copies)
            return TransferFile::Ready;
        // The store copy is sent as it is, or the transfer copy is made of it again.
        if (!image->restoreStoreCopy())
            return TransferFile::CopyLost;
        if (!KpImage::getFullpathForNetworkOrder(name).isEmpty())
            return TransferFile::Ready;
        qDebug().noquote() << QStringLiteral("KpOrder::prepareTransferFile --- the transfer copy %1 "
                                             "is gone; it is made again.").arg(name);
        const bool made = cut ? image->cropJPEGforTransfer(calcOptimalCropDimension(image, area), &area)
                              : image->makeJPEGforTransfer(calcOptimalDimension(image))
                                    != KpImage::TransferResult::Failed;
        return made && !KpImage::getFullpathForNetworkOrder(name).isEmpty() ? TransferFile::Ready
                                                                           : TransferFile::NotPrepared;
    }
    return TransferFile::Ready;
}
