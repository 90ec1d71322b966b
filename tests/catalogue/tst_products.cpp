// Products: classes by type word, capabilities, sizes, print quality, aspect ratios.
#include <QtTest>
#include <typeinfo>

#include "CatalogueTestSupport.h"
#include "KpAbstractProduct.h"
#include "KpCropRatio.h"
#include "KpCropRect.h"
#include "KpImage.h"
#include "KpPrice.h"
#include "KpProductFactory.h"
#include "KpProductTypes.h"

class TestProducts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CatalogueTest::initEnvironment(); }

    // Capability answers: isStandardSingleImageProduct, isComplexProduct, hasQuality,
    // hasComplete, hasImageSizeText, canChangeProduct, hasAspectRatio, canEdit,
    // canEditProperties, canFun, isOrderProduct -- as a string of 0/1.
    void capabilities_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("cartSelector");
        QTest::addColumn<bool>("complexSelector");
        const struct { const char* type; const char* cls; const char* without; const char* with; } rows[] = {
            { "image", "KpProductImage", "10101111110", "01011001100" },
            { "fun", "KpProductFun", "10101111110", "01011001100" },
            { "poster", "KpProductPoster", "10101111110", "01011001100" },
            { "art", "KpProductArt", "10101111110", "01011001100" },
            { "print", "KpProductPrint", "00100001000", "01010001000" },
            { "order", "KpProductOrder", "01000000101", "01000000101" },
            { "thirdparty", "KpProductThirdparty", "01000000100", "01000000100" },
            { "fee", "KpProductFee", "00000000000", "00000000000" },
            { "shipment", "KpProductShipment", "00000000000", "00000000000" },
            { "voucher", "KpProductVoucher", "00000000000", "00000000000" },
            { "other", "KpProductOther", "00000000000", "00000000000" },
            { "download", "KpProductDownload", "00000000000", "00000000000" },
            { "base", "KpProductBase", "00000000000", "00000000000" },
        };
        for (const auto& row : rows) {
            const QString without = QLatin1String(row.without);
            const QString with = QLatin1String(row.with);
            QTest::addRow("%s without plug-in", row.type)
                << row.type << "" << row.cls << without << (without[0] == '1')
                << (without[1] == '1');
            QTest::addRow("%s with plug-in", row.type)
                << row.type << "Kpfun" << row.cls << with << (with[0] == '1') << (with[1] == '1');
        }
    }
    void capabilities()
    {
        QFETCH(QString, type);
        QFETCH(QString, plugin);
        KpProductPtr product(CatalogueTest::makeProduct(type, plugin));
        QVERIFY(product);
        const QString name = QString::fromLatin1(typeid(*product.get()).name());
        QFETCH(QString, className);
        QVERIFY2(name.endsWith(className), qPrintable(name));
        QCOMPARE(product->type(), type);

        const bool answers[] = { product->isStandardSingleImageProduct(),
                                 product->isComplexProduct(),
                                 product->hasQuality(),
                                 product->hasComplete(),
                                 product->hasImageSizeText(),
                                 product->canChangeProduct(),
                                 product->hasAspectRatio(),
                                 product->canEdit(),
                                 product->canEditProperties(),
                                 product->canFun(),
                                 product->isOrderProduct() };
        QString flags;
        for (bool answer : answers)
            flags += answer ? QLatin1Char('1') : QLatin1Char('0');
        QTEST(flags, "flags");
        QTEST(product->includeProductInCartSelector(), "cartSelector");
        QTEST(product->includeProductInComplexProductSelector(), "complexSelector");
    }

    void unknownTypeWordMakesNoProduct_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("capital") << "Image";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "calendar";
    }
    void unknownTypeWordMakesNoProduct()
    {
        QFETCH(QString, type);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Warning: unknown product type %1").arg(type)));
        QVERIFY(!CatalogueTest::makeProduct(type));
    }

    void factorySetsCropBorder()
    {
        KpPrice* price = new KpPrice(0, KpPrice::NONE);
        price->addPriceAmount(KpPriceAmount(0, 10, 10));
        KpProductPtr product(KpProductFactory().createProduct(
            "print", "7", "Print", 0, 0, 1500, 1000, 2, 0, 1, 0, "", price, "",
            KpProductPropertyMap(), {}, false, false, 2, 3, 2, 3, "", {}, true, "", "", 0, 0,
            "", 0, {}, "", "", 0, "", ""));
        QVERIFY(dynamic_cast<KpProductPrint*>(product.get()));
        QCOMPARE(product->widthCropCM(), 2);
        QCOMPARE(product->heightCropCM(), 0);
        QVERIFY(product->hasCropBorder());
        // zero pixel sizes become 1600 x 1200, landscape; empty generic name is the name
        QCOMPARE(product->widthPixel(), 1600);
        QCOMPARE(product->heightPixel(), 1200);
        QCOMPARE(product->orientation(), 0);
        QCOMPARE(product->genericName(), QStringLiteral("Print"));
        QVERIFY(!product->hasFreehand());
    }

    void quality_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("level");
        QTest::newRow("exact size") << 1600 << 1200 << false << 4;
        QTest::newRow("portrait turned") << 1200 << 1600 << false << 4;
        QTest::newRow("portrait fixed") << 1200 << 1600 << true << 4;
        QTest::newRow("half size") << 800 << 600 << false << 1;
        QTest::newRow("r 0.8 in single precision") << 1280 << 960 << false << 3;
        QTest::newRow("r 0.6") << 960 << 720 << false << 2;
        QTest::newRow("r 0.42") << 672 << 504 << false << 0;
        QTest::newRow("tiny") << 16 << 12 << false << 0;
        QTest::newRow("larger") << 4000 << 3000 << false << 4;
    }
    void quality()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, fixed);
        KpProductPtr product(CatalogueTest::makeProduct("image", "", 1600, 1200, fixed));
        QTEST(product->quality(QSize(width, height)), "level");
        QTEST(product->quality(KpCropRect(0, 0, width, height)), "level");
    }

    void emptyPictureRatesFourAndFillsNothing()
    {
        KpProductPtr product(CatalogueTest::makeProduct("image"));
        QCOMPARE(product->quality(SmartPtr<KpImage>()), 4);
        QSize size(7, 7);
        QCOMPARE(product->calcOptimalSize(size, SmartPtr<KpImage>(), false), 0);
        QCOMPARE(size, QSize(7, 7));
    }

    void scale()
    {
        KpProductPtr product(CatalogueTest::makeProduct("image", "", 1600, 1200));
        QCOMPARE(product->scale(QSize(1200, 1600), false), QSize(1600, 1200));
        QCOMPARE(product->scale(QSize(1000, 500), false), QSize(1600, 800));
        QCOMPARE(product->scale(QSize(1000, 500), true), QSize(2400, 1200));
        KpProductPtr fixed(CatalogueTest::makeProduct("image", "", 1600, 1200, true));
        QCOMPARE(fixed->scale(QSize(1200, 1600), false), QSize(900, 1200));
        QSize filled;
        QCOMPARE(product->calcOptimalSize(filled, QImage(300, 200, QImage::Format_RGB32), false),
                 1600 * 1066);
        QCOMPARE(filled, QSize(1600, 1066));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("KpAbstractProduct::scale --- WARNING"));
        QCOMPARE(product->scale(QSize(0, 0), false), QSize(1200, 1200));
    }

    void aspectRatios()
    {
        // The configuration offers ratio32, ratio43 and productsize.
        KpProductPtr plain(CatalogueTest::makeProduct("image"));
        QCOMPARE(plain->getAspectRatioList().size(), 3);
        QCOMPARE(plain->defaultAspectRatio()->name(), QStringLiteral("ratio32"));
        for (KpAspectRatio* ratio : plain->getAspectRatioList())
            QCOMPARE(ratio->getProduct(), plain.get());

        KpProductPtr filtered(CatalogueTest::makeProduct("image", "", 1600, 1200, false,
                                                         { "ratio32" }, "productsize"));
        QCOMPARE(filtered->getAspectRatioList().size(), 2);
        QCOMPARE(filtered->getAspectRatioList().first()->name(), QStringLiteral("ratio43"));
        QCOMPARE(filtered->defaultAspectRatio()->name(), QStringLiteral("productsize"));

        KpProductPtr unknownDefault(CatalogueTest::makeProduct("image", "", 1600, 1200, false,
                                                               {}, "nosuchratio"));
        QCOMPARE(unknownDefault->defaultAspectRatio(), unknownDefault->getAspectRatioList().first());

        KpProductPtr allFiltered(CatalogueTest::makeProduct(
            "image", "", 1600, 1200, true, { "ratio32", "ratio43", "productsize" }, "ratio32"));
        QCOMPARE(allFiltered->getAspectRatioList().size(), 1);
        KpAspectRatio* autoRatio = allFiltered->defaultAspectRatio();
        QCOMPARE(autoRatio->name(), QStringLiteral("autoratio"));
        QCOMPARE(autoRatio->caption(), QStringLiteral("Fixed"));
        QCOMPARE(autoRatio->x(), 3); // maximumAspectRatioWidth
        QCOMPARE(autoRatio->y(), 2);
        QVERIFY(autoRatio->isFixedRatio());
    }

    void productLine_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("productLine");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("no line asked") << "image" << "pro" << "" << true;
        QTest::newRow("product without line") << "image" << "" << "pro" << true;
        QTest::newRow("same line") << "image" << "pro" << "pro" << true;
        QTest::newRow("other line") << "image" << "pro" << "home" << false;
        QTest::newRow("print of other line") << "print" << "pro" << "home" << true;
    }
    void productLine()
    {
        QFETCH(QString, type);
        QFETCH(QString, productLine);
        KpPrice* price = new KpPrice(0, KpPrice::NONE);
        price->addPriceAmount(KpPriceAmount(0, 10, 10));
        KpProductPtr product(KpProductFactory().createProduct(
            type, "7", "P", 0, 0, 0, 0, 0, 0, 1, 0, "", price, "", KpProductPropertyMap(), {},
            false, false, 2, 3, 2, 3, "", {}, true, productLine, "", 0, 0, "", 0, {}, "", "", 0,
            "", ""));
        QFETCH(QString, line);
        QTEST(product->hasProductLine(line), "belongs");
    }

    void properties()
    {
        KpProductPropertyMap map;
        map.insert("b", new KpProductProperty("b", "24", true, "pages", 2));
        map.insert("a", new KpProductProperty("a", "hard", true, "cover", 1));
        map.insert("c", new KpProductProperty("c", "other", false, "pages", 3));
        KpPrice* price = new KpPrice(0, KpPrice::NONE);
        price->addPriceAmount(KpPriceAmount(0, 10, 10));
        KpProductPtr product(KpProductFactory().createProduct(
            "image", "7", "Book", 0, 0, 0, 0, 0, 0, 1, 0, "", price, "", map, {}, false, false,
            2, 3, 2, 3, "", {}, true, "", "", 0, 0, "", 0, {}, "", "", 0, "", ""));
        QCOMPARE(product->getInternalPropertyValue("pages"), QStringLiteral("24")); // first in name order
        QCOMPARE(product->getInternalPropertyValue("cover"), QStringLiteral("hard"));
        QCOMPARE(product->getInternalPropertyValue("none"), QString());
        QCOMPARE(product->getInternalPropertyValue(""), QString());
        QVERIFY(!map.value("b")->isMutableInMain());
        QVERIFY(map.value("a")->isMutableInMain());
        QVERIFY(!map.value("c")->isMutableInMain());
        QVERIFY(KpProductProperty::propertyLessThan(map.value("a"), map.value("b")));
        QVERIFY(!KpProductProperty::propertyLessThan(map.value("b"), map.value("a")));
    }

    void pricesGoThroughTheProduct()
    {
        KpPrice* price = new KpPrice(700, KpPrice::SINGLE);
        price->addPriceAmount(KpPriceAmount(0, 50, 45));
        price->addPriceAmount(KpPriceAmount(10, 40, 35));
        KpProductPtr product(KpProductFactory().createProduct(
            "image", "7", "P", 0, 0, 0, 0, 0, 0, 1, 700, "", price, "", KpProductPropertyMap(),
            {}, false, false, 2, 3, 2, 3, "", {}, true, "", "", 0, 0, "", 0, {}, "", "", 0, "",
            ""));
        QCOMPARE(product->price(false), 50);
        QCOMPARE(product->price(true, KpDeliveryMethods::CD), 45);
        QCOMPARE(product->rebate(false, 10), 100);
        QCOMPARE(product->rebate(true, 10), 100);
        QCOMPARE(product->rebateType(), 1);
        QCOMPARE(product->vatpercent(), 700);
    }
};

QTEST_MAIN(TestProducts)
#include "tst_products.moc"
