/*
 * Gives each test a cart of its own and fills it with pictures and lines. freshCart comes first,
 * as it swaps the process-wide cart and empties the recorded box texts; the pointer it returns
 * goes into addLine or addBookLine. Pictures are written once into the "pictures" folder of the
 * scratch folder and shared by name from then on. The camera helpers belong to one data-driven
 * test: addCameraSuffixRows supplies the rows, and storeCameraPicture takes their suffix and
 * storedBefore values and the running row's tag.
 */
#include "KpTestCart.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QTest>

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
    // Objects given to deleteLater() die only when this event is delivered, and no event loop need
    // run between two tests; the null receiver takes in the pending deletions of every object.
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

// A file already there is returned whatever its size, so a name should stay with one width and
// height. The hash picks a red of 30 to 229: a hash of 1234 gives 30 + 34 = 64.
QString picturePath(const QString& name, int width, int height)
{
    const QString path = scratchPath(QStringLiteral("pictures/") + name);
    if (!QFileInfo::exists(path)
        && !writeJpeg(path, QSize(width, height), QColor(30 + int(qHash(name) % 200), 120, 40)))
        qFatal("cannot write picture %s", qPrintable(path));
    return path;
}

QString pngPicturePath(const QString& name, int width, int height)
{
    const QString path = scratchPath(QStringLiteral("pictures/") + name);
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage grey(width, height, QImage::Format_Grayscale8);
    grey.fill(QColor(90, 90, 90));
    if (grey.isNull() || !grey.save(path, "PNG"))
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

void addCameraSuffixRows()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("storedBefore");   // saved into the store by an earlier run
    for (const char* suffix : { "JPG", "Jpg", "jpeg", "JPEG", "jpg" }) {
        QTest::addRow("%s", suffix) << QString::fromLatin1(suffix) << false << false;
        QTest::addRow("%s, cut", suffix) << QString::fromLatin1(suffix) << true << false;
        QTest::addRow("%s, stored before a restart", suffix) << QString::fromLatin1(suffix) << false << true;
    }
    QTest::newRow("JPG, cut, stored before a restart") << "JPG" << true << true;
}

void storeCameraPicture(const QString& prefix, const QString& suffix, bool storedBefore,
                        KpImagePtr* picture, QString* storeFile)
{
    // Row tags such as "JPG, cut" hold commas and spaces, so the tag goes into the file name as
    // the digits of its hash, which keeps rows with the same suffix apart.
    const QString path = picturePath(
        QStringLiteral("%1-%2.%3")
            .arg(prefix, QString::number(qHash(QString::fromLatin1(QTest::currentDataTag()))), suffix),
        600, 400);
    *picture = KpImage::newImage(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    // A failed check here leaves only this function; the caller runs on and can ask
    // QTest::currentTestFailed().
    QVERIFY((*picture)->save());
    const QString internalName = (*picture)->getInternalName();
    QVERIFY2(internalName.endsWith(QLatin1Char('.') + suffix), qPrintable(internalName));
    *storeFile = (*picture)->getFullpath();
    if (storedBefore) {
        *picture = KpImagePtr();
        // The handle is dropped already and the card's file goes next, so what findImage returns
        // below has to come from the store's own file.
        KpImage::resetStore();
        QVERIFY(QFile::remove(path));
        *picture = KpImage::findImage(internalName);
        QVERIFY(!(*picture)->isBrokenImage());
        QCOMPARE((*picture)->getFullpath(), *storeFile);
    }
}

} // namespace KpTestSupport
