#include "KpTestCart.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>

#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpCropRect.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTestSupport.h"

namespace KpTestSupport {

KpOrder* freshCart(bool clearOrderFolder)
{
    if (dynamic_cast<TestCart*>(KpOrder::instance()))
        KpOrder::setOrder(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (clearOrderFolder) {
        const QDir orders(KpConfig::instance()->orderDirectory());
        for (const QString& name : orders.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(orders.filePath(name));
    }
    KpOrder* cart = new TestCart();
    KpOrder::setOrder(cart);
    boxTexts().clear();
    return cart;
}

QString picturePath(const QString& name, int width, int height)
{
    const QString path = scratchPath(QStringLiteral("pictures/") + name);
    if (!QFileInfo::exists(path)
        && !writeJpeg(path, QSize(width, height), QColor(30 + int(qHash(name) % 200), 120, 40)))
        qFatal("cannot write picture %s", qPrintable(path));
    return path;
}

KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount,
                     const KpImagePtr& picture, int row)
{
    KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
    if (!product)
        return nullptr;
    KpOrderItem* item = cart->addImage(true, picture, product->name(), KpCropRect(),
                                       product->defaultAspectRatio(), amount, false, row);
    if (item)
        item->setProductID(productID);
    return item;
}

KpOrderItem* addBookLine(KpOrder* cart, QList<KpCPRContainer>& containers)
{
    KpOrderItem* line = cart->addImage(true, KpImagePtr(), QStringLiteral("Photo book"), KpCropRect(),
                                       nullptr, 1, false, -1);
    if (!line)
        return nullptr;
    line->setProductID(QStringLiteral("501"));
    containers << KpCPRContainer();
    return line->setContainer(containers.last().filename()) ? line : nullptr;
}

} // namespace KpTestSupport
