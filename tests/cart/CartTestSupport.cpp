#include "CartTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpMessageBox.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

namespace CartTest {

namespace {
QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString readFixture(const QString& name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}
} // namespace

QString fixture(const QString& name)
{
    return QStringLiteral(KP_FIXTURE_DIR "/cart/") + name;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

void useConfig(const QString& extraConfig)
{
    QString text = readFixture(QStringLiteral("config.xml"));
    // An element given again replaces the fixture's own.
    static const QRegularExpression element(QStringLiteral("<([A-Za-z_]+)>"));
    for (auto it = element.globalMatch(extraConfig); it.hasNext();) {
        const QString name = it.next().captured(1);
        text.remove(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(name)));
    }
    text.replace(QStringLiteral("</configuration>"), extraConfig + QStringLiteral("</configuration>"));
    static int counter = 0;
    const QString path = scratch().filePath(QStringLiteral("config%1.xml").arg(++counter));
    writeFile(path, text.toUtf8());
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

void useCatalogue(const QString& xml)
{
    const QString text = xml.isEmpty() ? readFixture(QStringLiteral("productlist.xml")) : xml;
    writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")), text.toUtf8());
    KpProductList::resetInstance();
    KpProductList::productList();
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
    if (dynamic_cast<TestCart*>(KpOrder::instance()))
        KpOrder::setOrder(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QDir orders(orderFolder());
    for (const QString& name : orders.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(orders.filePath(name));
    KpOrder* cart = new TestCart();
    KpOrder::setOrder(cart);
    boxTexts().clear();
    return cart;
}

QString picturePath(const QString& name, int width, int height)
{
    const QString path = scratch().filePath(QStringLiteral("pictures/") + name);
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30 + (qHash(name) % 200), 120, 40));
        if (!image.save(path, "JPEG"))
            qFatal("cannot write picture %s", qPrintable(path));
    }
    return path;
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
    KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
    if (!product)
        return nullptr;
    KpOrderItem* item = cart->addImage(true, picture(name), product->name(), KpCropRect(),
                                       product->defaultAspectRatio(), amount, false, row);
    if (item)
        item->setProductID(productID);
    return item;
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

QStringList& boxTexts()
{
    static QStringList texts;
    return texts;
}

void answerBoxes(QMessageBox::StandardButton button)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([button](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        return box->button(button);
    });
}

void answerBoxesWithText(const QString& text)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([text](KpPLUGIN::KpMessageBox* box) {
        boxTexts() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button;
        return static_cast<QAbstractButton*>(nullptr);
    });
}

} // namespace CartTest
