// Starting an order: an empty cart and a cart with lines of products the price list no longer
// offers are refused with a message, whichever way the order is started (the order button,
// the "orderinternet" and "ordercd" commands); an orderable cart goes on to the checks.

#include "KpAbstractProduct.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpImage.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

namespace {

QStringList& boxes()
{
    static QStringList texts;
    return texts;
}

// Every box is recorded as "text|informative text" and answered with the button of that text,
// else with Ok.
void answerBoxes(const QString& buttonText = QString())
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([buttonText](KpPLUGIN::KpMessageBox* box) {
        boxes() << box->text() + QLatin1Char('|') + box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (!buttonText.isEmpty() && button->text() == buttonText)
                return button;
        }
        return static_cast<QAbstractButton*>(box->button(QMessageBox::Ok));
    });
}

QString fixtureText(const QString& name)
{
    QFile file(QStringLiteral(KP_FIXTURE_DIR "/cart/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

void writeCatalogue(const QString& xml)
{
    QFile file(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the catalogue");
    file.write(xml.toUtf8());
}

class TestCart : public KpOrder
{
public:
    TestCart() = default;
};

// Stops at the first check after the cart was accepted, and records it.
class OrderController : public KpLumoraController
{
public:
    QStringList reached;
    bool terminateModes() override { return true; }
    void changeToMainWindow() override {}
    bool continueWithNotEnoughSpace() override
    {
        reached << QStringLiteral("net checks");
        return false;
    }
    bool continueWithBadQualityImages() override
    {
        reached << QStringLiteral("CD checks");
        return false;
    }
};

} // namespace

class TestOrderStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    KpOrder* freshCart()
    {
        if (dynamic_cast<TestCart*>(KpOrder::instance()))
            KpOrder::setOrder(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KpOrder* cart = new TestCart();
        KpOrder::setOrder(cart);
        return cart;
    }

    KpOrderItem* addLine(KpOrder* cart, const QString& productID)
    {
        static int counter = 0;
        const QString path = dir.filePath(QStringLiteral("line%1.jpg").arg(++counter));
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        if (!image.save(path, "JPEG"))
            return nullptr;
        KpAbstractProduct* product = KpProductList::productList()->findProductByID(productID);
        if (!product)
            return nullptr;
        const QFileInfo info(path);
        KpOrderItem* item = cart->addImage(true, KpImage::newImage(info.absolutePath(), info.fileName()),
                                           product->name(), KpCropRect(), product->defaultAspectRatio(),
                                           1, false, -1);
        if (item)
            item->setProductID(productID);
        return item;
    }

    // Starts the order the named way: "button", "orderinternet" or "ordercd".
    static void start(OrderController& controller, const QString& way)
    {
        if (way == QLatin1String("button"))
            controller.startWizard();
        else
            controller.genericFunction(way);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        KpTR::setSourceLanguage(QStringLiteral("en"));
        const QString config = dir.filePath(QStringLiteral("config.xml"));
        QVERIFY(QFile::copy(QStringLiteral(KP_FIXTURE_DIR "/cart/config.xml"), config));
        KpApplicationConfig::setInstance(new KpApplicationConfig(config));
        KpConfig::instance()->setProductLine(QString());
        writeCatalogue(fixtureText(QStringLiteral("productlist.xml")));
        KpProductList::resetInstance();
        QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("102")));
    }

    void init()
    {
        boxes().clear();
        answerBoxes();
        KpConfig::instance()->clearSessionID(false);
    }

    void cleanup()
    {
        writeCatalogue(fixtureText(QStringLiteral("productlist.xml")));
        QVERIFY(KpProductList::productList()->reloadProducts());
    }

    void refusedCarts_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("vanishedLine");
        QTest::addColumn<QString>("message");
        for (const char* way : {"button", "orderinternet", "ordercd"}) {
            QTest::addRow("%s, empty cart", way)
                << way << false << QStringLiteral("Your shopping cart is empty.");
            QTest::addRow("%s, product no longer offered", way)
                << way << true << QStringLiteral("Some products in your shopping cart are no longer offered.");
        }
    }

    void refusedCarts()
    {
        QFETCH(QString, way);
        QFETCH(bool, vanishedLine);
        QFETCH(QString, message);
        KpOrder* cart = freshCart();
        if (vanishedLine) {
            QVERIFY(addLine(cart, QStringLiteral("101")));
            QVERIFY(addLine(cart, QStringLiteral("102")));
            QString xml = fixtureText(QStringLiteral("productlist.xml"));
            xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
            writeCatalogue(xml);
            QVERIFY(KpProductList::productList()->reloadProducts());
            QVERIFY(!cart->orderItems().at(1)->isKnownProduct());
        }
        OrderController controller;
        start(controller, way);
        QCOMPARE(controller.reached, QStringList());
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes().first().startsWith(message + QLatin1Char('|')), qPrintable(boxes().first()));
        if (vanishedLine)
            QVERIFY2(boxes().first().contains(QStringLiteral("10x15")), qPrintable(boxes().first()));
    }

    void orderableCartGoesOn_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("check");
        QTest::newRow("button") << "button" << "net checks";
        QTest::newRow("orderinternet") << "orderinternet" << "net checks";
        QTest::newRow("ordercd") << "ordercd" << "CD checks";
    }

    void orderableCartGoesOn()
    {
        QFETCH(QString, way);
        QFETCH(QString, check);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("101")));
        OrderController controller;
        start(controller, way);
        QCOMPARE(controller.reached, QStringList{check});
        QCOMPARE(boxes(), QStringList());
    }

    void interruptedTransferStaysForARefusedCart()
    {
        freshCart();
        const QString validUntil = QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate);
        KpConfig::instance()->setSessionID(QStringLiteral("4711"), validUntil, QString(), QString(),
                                           QString(), false);
        answerBoxes(QStringLiteral("Start new order"));
        OrderController controller;
        controller.genericFunction(QStringLiteral("orderinternet"));
        QVERIFY2(boxes().size() == 2, qPrintable(boxes().join(QStringLiteral(" // "))));
        QVERIFY(boxes().at(1).startsWith(QStringLiteral("Your shopping cart is empty.|")));
        QCOMPARE(KpConfig::instance()->sessionID(), QStringLiteral("4711"));
        QCOMPARE(controller.reached, QStringList());
    }
};

QTEST_MAIN(TestOrderStart)
#include "tst_orderstart.moc"
