#include "CartTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace CartTest {

QString fixture(const QString& name)
{
    return KpTestSupport::fixturePath(QStringLiteral("cart/") + name);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    if (!KpTestSupport::writeFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

void useConfig(const QString& extraConfig)
{
    KpTestSupport::useApplicationConfig(KpTestSupport::withElements(
        KpTestSupport::fixtureText(QStringLiteral("cart/config.xml")), extraConfig));
}

void useCatalogue(const QString& xml)
{
    KpTestSupport::readCatalogue(
        xml.isEmpty() ? KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml")) : xml);
    KpGroupSetList::resetInstance();
}

void initEnvironment(const QString& extraConfig)
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    useConfig(extraConfig);
    KpConfig::instance()->setProductLine(QString());
    KpConfig::instance()->setPreferedAspectRatio(QStringLiteral("ratio32"));
    useCatalogue();
    answerBoxes(QMessageBox::Ok);
}

KpOrder* freshCart()
{
    return KpTestSupport::freshCart(true);
}

KpOrder* freshWatchedCart(std::unique_ptr<QAbstractItemModelTester>& tester)
{
    KpOrder* cart = freshCart();
    tester.reset(new QAbstractItemModelTester(cart, QAbstractItemModelTester::FailureReportingMode::QtTest));
    return cart;
}

KpImagePtr picture(const QString& name, int width, int height)
{
    const QFileInfo info(picturePath(name, width, height));
    return KpImage::newImage(info.absolutePath(), info.fileName());
}

KpOrderItem* addLine(KpOrder* cart, const QString& productID, int amount,
                     const QString& pictureName, int row)
{
    static int counter = 0;
    const QString name =
        pictureName.isEmpty() ? QStringLiteral("line%1.jpg").arg(++counter) : pictureName;
    if (!KpProductList::productList()->findProductByID(productID))
        return nullptr;
    return KpTestSupport::addLine(cart, productID, amount, picture(name), row);
}

QString orderFolder()
{
    return KpConfig::instance()->orderDirectory();
}

QString currentCartPath()
{
    return QDir(orderFolder()).filePath(KpAbstractOrder::currentOrderName());
}

QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    QString text = QString::fromLatin1(file.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

} // namespace CartTest
