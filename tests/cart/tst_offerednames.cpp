// A name the lab's price list holds twice, one product of it no longer sold: every road that
// chooses a product by its name (the default product of new pictures, the product box of a line
// and of all lines, a product asked for by its ID), that prices it (the price window, the
// cheapest price), that charges shipping for it and that writes it for the lab takes the product
// the lab sells; the customer is told when that is not the variant the shop-wide values ask for;
// the next start keeps the lines.  After a price list that drops the default product, the
// preferences and every add agree on one default.
#include <QComboBox>
#include <QApplication>
#include <QTimer>
#include <QFileDialog>
#include <QDir>
#include <QDomElement>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include "CartTestSupport.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpInfoDialogNewComplexProduct.h"
#include "KpNewComplexProductParameter.h"
#include "KpInfoWindowPrice.h"
#include "KpLumoraController.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLBuilder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpPreferencesScreen.h"
#include "KpProductList.h"
#include "KpTR.h"

using namespace CartTest;

namespace {

const QString demoList = QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml");

// The block of the product of that ID in the list's text.
bool productBlock(const QString& xml, const QString& id, int* start, int* end)
{
    const int at = xml.indexOf(QStringLiteral("<productID>%1</productID>").arg(id));
    if (at < 0)
        return false;
    *start = xml.lastIndexOf(QStringLiteral("<product>"), at);
    *end = xml.indexOf(QStringLiteral("</product>"), at) + int(qstrlen("</product>"));
    return *start >= 0 && *end > at;
}

// The product's purchasable flag and its one price (normal and genuine) set anew.
void setProduct(QString& xml, const QString& id, bool purchasable, int cents)
{
    int start = 0;
    int end = 0;
    if (!productBlock(xml, id, &start, &end))
        qFatal("no product %s in the demo list", qPrintable(id));
    QString block = xml.mid(start, end - start);
    block.replace(QRegularExpression(QStringLiteral("<isPurchasable>\\d</isPurchasable>")),
                  QStringLiteral("<isPurchasable>%1</isPurchasable>").arg(purchasable ? 1 : 0));
    block.replace(QRegularExpression(QStringLiteral("<prices>.*</prices>"),
                                     QRegularExpression::DotMatchesEverythingOption),
                  QStringLiteral("<prices><price><quantity>0</quantity><amount>%1</amount>"
                                 "<genuineAmount>%1</genuineAmount></price></prices>")
                      .arg(cents));
    xml.replace(start, end - start, block);
}

void removeProduct(QString& xml, const QString& id)
{
    int start = 0;
    int end = 0;
    if (productBlock(xml, id, &start, &end))
        xml.remove(start, end - start);
}

// The demo lab's list as the lab serves it after it stopped selling glossy 9x13: 1001 (glossy)
// still listed at 0,05 but not sold, 1002 (matt) sold at 0,25, and a glossy 9x13 of another
// product line at 0,03; a shipment of the prints' category at 1,99.
QString twinList()
{
    QString xml = KpTestSupport::readText(demoList);
    setProduct(xml, QStringLiteral("1001"), false, 5);
    setProduct(xml, QStringLiteral("1002"), true, 25);
    int start = 0;
    int end = 0;
    productBlock(xml, QStringLiteral("1001"), &start, &end);
    QString otherLine = xml.mid(start, end - start);
    otherLine.replace(QStringLiteral("<productID>1001</productID>"), QStringLiteral("<productID>1003</productID>"));
    otherLine.replace(QStringLiteral("<isPurchasable>0</isPurchasable>"),
                      QStringLiteral("<isPurchasable>1</isPurchasable><productLine>pro</productLine>"));
    otherLine.replace(QStringLiteral("<amount>5</amount><genuineAmount>5</genuineAmount>"),
                      QStringLiteral("<amount>3</amount><genuineAmount>3</genuineAmount>"));
    const QString categoryShipment = QStringLiteral(
        "<product><productID>9010</productID><type>shipment</type><isPurchasable>1</isPurchasable>"
        "<sort>910</sort><description>Shipping prints</description><categoryID>10</categoryID>"
        "<weight>0</weight><prices><price><quantity>0</quantity><amount>199</amount>"
        "<genuineAmount>199</genuineAmount></price></prices><vatpercent>1900</vatpercent></product>");
    xml.replace(QStringLiteral("</content>"), otherLine + categoryShipment + QStringLiteral("</content>"));
    return xml;
}

QString chosenBox(const QString& language)
{
    return language == QLatin1String("de")
               ? QStringLiteral("Produkt gewählt.|<qt>Das Labor bietet \"9x13\" mit surface: glossy nicht mehr "
                                "an. Der Warenkorb nimmt stattdessen \"9x13 (surface: matt)\", das das Labor "
                                "anbietet.</qt>")
               : QStringLiteral("Product chosen.|<qt>The lab no longer offers \"9x13\" with surface: glossy. "
                                "The shopping cart takes \"9x13 (surface: matt)\" instead, which the lab "
                                "offers.</qt>");
}

QString askedByIDBox(const QString& language)
{
    return language == QLatin1String("de")
               ? QStringLiteral("Produkt gewählt.|<qt>Das Labor verkauft \"9x13 (surface: glossy)\" nicht mehr. Der "
                                "Warenkorb nimmt stattdessen \"9x13 (surface: matt)\", das Produkt dieses Namens, das "
                                "das Labor verkauft.</qt>")
               : QStringLiteral("Product chosen.|<qt>The lab no longer sells \"9x13 (surface: glossy)\". The shopping "
                                "cart takes \"9x13 (surface: matt)\" instead, the product of that name the lab "
                                "sells.</qt>");
}

QStringList productIDs(KpOrder* cart)
{
    QStringList ids;
    for (const KpOrderItem* item : cart->orderItems())
        ids << item->productID();
    return ids;
}

// The demo lab's list with its 24-page photo book (5001) sold ("sold"), or no longer sold while
// it sells the 36-page book of that name (5002, "twin sold"), or sells neither ("no twin").
QString bookList(const QString& variant)
{
    QString xml = KpTestSupport::readText(demoList);
    if (variant != QLatin1String("sold"))
        setProduct(xml, QStringLiteral("5001"), false, 2995);
    if (variant == QLatin1String("no twin"))
        setProduct(xml, QStringLiteral("5002"), false, 3695);
    return xml;
}

const char* const bookDesign = "<layout>the customer's 24-page book</layout>";

// A working folder holding the design of a 24-page book.
KpCPRContainer* designedBook()
{
    auto* design = new KpCPRContainer();
    if (!KpTestSupport::writeFile(design->path() + QStringLiteral("/layout.xml"), bookDesign)
        || !KpTestSupport::writeFile(design->path() + QStringLiteral("/productid.txt"), "5001\n"))
        qFatal("cannot write the book's design");
    return design;
}

QString takenBox(const QString& language)
{
    return language == QLatin1String("de")
               ? QStringLiteral("Produkt gewählt.|<qt>Das Labor verkauft \"Photo book A4 (cover: hard, pages: 24)\" "
                                "nicht mehr. Der Warenkorb nimmt stattdessen \"Photo book A4 (cover: hard, pages: "
                                "36)\", das Produkt dieses Namens, das das Labor verkauft; die Gestaltung bleibt "
                                "erhalten.</qt>")
               : QStringLiteral("Product chosen.|<qt>The lab no longer sells \"Photo book A4 (cover: hard, pages: "
                                "24)\". The shopping cart takes \"Photo book A4 (cover: hard, pages: 36)\" instead, "
                                "the product of that name the lab sells; the design is kept.</qt>");
}

QString refusedBox(const QString& language)
{
    return language == QLatin1String("de")
               ? QStringLiteral("Produkt nicht angeboten.|<qt>Das Labor verkauft \"Photo book A4 (cover: hard, "
                                "pages: 24)\" nicht mehr, auch kein anderes Produkt dieses Namens. Es kann nicht in "
                                "den Warenkorb gelegt werden; bitte wählen Sie ein anderes Produkt.</qt>")
               : QStringLiteral("Product not offered.|<qt>The lab no longer sells \"Photo book A4 (cover: hard, "
                                "pages: 24)\", nor another product of that name. It cannot be put into the "
                                "shopping cart; please choose another product.</qt>");
}

} // namespace

class TestOfferedNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        KpConfig::instance()->setProductLine(QStringLiteral("home"));
        KpConfig::instance()->setPreferedFormat(QStringLiteral("9x13"));
        useCatalogue(twinList());
        KpProductList::productList()->setDefaultProduct(QString());
    }

    void cleanup()
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpConfig::instance()->setProductLine(QString());
        KpConfig::instance()->setPreferedFormat(QString());
        useConfig(QString());
        useCatalogue();
        KpProductList::productList()->setDefaultProduct(QString());
    }

    void nameChoosesTheProductTheLabSells_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("language");
        for (const char* road : { "default product, Add all", "default product, a drop of files", "product box",
                                  "product box of all lines", "product asked for by its ID" })
            for (const char* surface : { "glossy", "matt" })
                for (const char* language : { "en", "de" })
                    QTest::addRow("%s, %s, %s", road, surface, language)
                        << QString::fromLatin1(road) << QString::fromLatin1(surface) << QString::fromLatin1(language);
    }

    // Whatever the shop-wide surface, new 9x13 lines are of the matt 9x13 the lab sells, priced
    // and orderable at once; with glossy asked for the customer hears once which product was
    // taken; the next start keeps the lines without a box.
    void nameChoosesTheProductTheLabSells()
    {
        QFETCH(QString, road);
        QFETCH(QString, surface);
        QFETCH(QString, language);
        KpProductList* list = KpProductList::productList();
        list->setGlobalPropertyValue(QStringLiteral("surface"), surface);
        KpTR::setSourceLanguage(language);
        KpOrder* cart = freshCart();

        const QStringList pictures{ picturePath(QStringLiteral("a.jpg")), picturePath(QStringLiteral("b.jpg")) };
        int lines = 2;
        if (road == QLatin1String("default product, Add all") || road == QLatin1String("default product, a drop of files")) {
            QCOMPARE(list->defaultProduct(), QStringLiteral("9x13"));
            if (road == QLatin1String("default product, Add all")) {
                QStringList storeNames;
                for (const QString& path : pictures) {
                    KpImagePtr stored = picture(QFileInfo(path).fileName());
                    QVERIFY(stored->save());
                    storeNames << stored->getInternalName();
                }
                cart->addFiles(storeNames, false, nullptr);
            } else {
                cart->addFiles(pictures, true, nullptr);
            }
        } else if (road == QLatin1String("product box")) {
            lines = 1;
            QVERIFY(addLine(cart, surface == QLatin1String("matt") ? QStringLiteral("1012") : QStringLiteral("1011")));
            QVERIFY(cart->setData(cart->index(0), QStringLiteral("9x13"), KpOrderItem::ProductNameRole));
        } else if (road == QLatin1String("product box of all lines")) {
            QVERIFY(addLine(cart, QStringLiteral("1011")));
            QVERIFY(addLine(cart, QStringLiteral("1012")));
            QCOMPARE(cart->setData(QVariant(QStringLiteral("9x13")), KpOrderItem::ProductNameRole), 2);
        } else {
            cart->addFiles(pictures, true, list->findProductByID(QStringLiteral("1001")));
        }

        QCOMPARE(productIDs(cart), QStringList(lines, QStringLiteral("1002")));
        for (const KpOrderItem* item : cart->orderItems()) {
            QCOMPARE(item->product(), QStringLiteral("9x13"));
            QVERIFY(item->isOffered());
        }
        QCOMPARE(cart->linesNoLongerOffered().size(), 0);
        QCOMPARE(cart->totalPrice(false), 25 * lines);
        // Asked for by its ID, the glossy 9x13 is named with the one taken, whatever the surface.
        const QStringList told = road == QLatin1String("product asked for by its ID")
                                     ? QStringList{ askedByIDBox(language) }
                                     : surface == QLatin1String("glossy") ? QStringList{ chosenBox(language) }
                                                                          : QStringList();
        QCOMPARE(boxTexts(), told);

        // The same road once more in the run: no second box for the same product.
        boxTexts().clear();
        if (road.startsWith(QLatin1String("default product")))
            cart->addFiles(QStringList{ picturePath(QStringLiteral("c.jpg")) }, true, nullptr);
        else
            QVERIFY(addLine(cart, QStringLiteral("1011")));
        if (!road.startsWith(QLatin1String("default product")))
            cart->setData(cart->index(cart->rowCount() - 1), QStringLiteral("9x13"), KpOrderItem::ProductNameRole);
        QCOMPARE(cart->orderItems().constLast()->productID(), QStringLiteral("1002"));
        QCOMPARE(boxTexts(), QStringList());

        // The next start finds every line.
        const int count = cart->rowCount();
        KpOrder* next = KpTestSupport::freshCart(false);
        QVERIFY(next->load(QString(), true));
        QCOMPARE(next->rowCount(), count);
        QCOMPARE(productIDs(next), QStringList(count, QStringLiteral("1002")));
        QCOMPARE(boxTexts(), QStringList());
    }

    void startTakesWhatTheLabSellsOfTheName_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }

    // A cart of an earlier run holds a line of the glossy 9x13 the lab has stopped selling: the
    // start makes it a line of the matt 9x13 it sells, and a box says which.
    void startTakesWhatTheLabSellsOfTheName()
    {
        QFETCH(QString, language);
        KpTR::setSourceLanguage(language);
        QString earlier = twinList();
        setProduct(earlier, QStringLiteral("1001"), true, 5);
        useCatalogue(earlier);
        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("1002")));
        QVERIFY(addLine(cart, QStringLiteral("1001")));
        QCOMPARE(productIDs(cart), QStringList({ "1002", "1001" }));

        useCatalogue(twinList());
        KpOrder* next = KpTestSupport::freshCart(false);
        QVERIFY(next->load(QString(), true));
        QCOMPARE(productIDs(next), QStringList({ "1002", "1002" }));
        QCOMPARE(next->totalPrice(false), 50);
        QCOMPARE(boxTexts(), QStringList{ askedByIDBox(language) });
    }

    void propertyChoicesAreOfSoldVariants_data()
    {
        QTest::addColumn<bool>("sold1001");
        QTest::addColumn<QStringList>("variants");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("glossy no longer sold") << false << QStringList{ "1002=matt" } << QStringList{ "glossy" };
        QTest::newRow("glossy sold") << true << QStringList{ "1001=glossy", "1002=matt" } << QStringList();
    }

    // The surfaces offered for a 9x13 line, and the shop-wide surfaces the cart's 9x13 lets the
    // customer choose, are those the lab sells.
    void propertyChoicesAreOfSoldVariants()
    {
        QFETCH(bool, sold1001);
        QFETCH(QStringList, variants);
        QFETCH(QStringList, disabled);
        useConfig(QStringLiteral("<forcedgenuineproperties><forcedgenuineproperty>surface</forcedgenuineproperty>"
                                 "</forcedgenuineproperties>"));
        QString xml = twinList();
        if (sold1001)
            setProduct(xml, QStringLiteral("1001"), true, 5);
        useCatalogue(xml);
        KpProductList* list = KpProductList::productList();
        const QMap<QString, QString> found =
            list->getProductIDsForPropertyVariation(QStringLiteral("1002"), QStringLiteral("surface"));
        QStringList shown;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            shown << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(shown, variants);

        KpOrder* cart = freshCart();
        QVERIFY(addLine(cart, QStringLiteral("1002")));
        QCOMPARE(cart->disabledValuesForGlobalProperty(QStringLiteral("surface")), disabled);
    }

    void pricesCountOnlyWhatTheLabSells_data()
    {
        QTest::addColumn<QString>("productLine");
        QTest::addColumn<bool>("sold1001");
        QTest::addColumn<int>("cheapest");
        QTest::addColumn<bool>("differ");
        QTest::newRow("glossy no longer sold") << "home" << false << 25 << false;
        QTest::newRow("glossy sold") << "home" << true << 5 << true;
        QTest::newRow("glossy of the line pro") << "pro" << false << 3 << true;
    }

    // "9x13" costs what the lab sells it for: in the cheapest price and in the price window.
    void pricesCountOnlyWhatTheLabSells()
    {
        QFETCH(QString, productLine);
        QFETCH(bool, sold1001);
        QFETCH(int, cheapest);
        QFETCH(bool, differ);
        KpConfig::instance()->setProductLine(productLine);
        QString xml = twinList();
        if (sold1001)
            setProduct(xml, QStringLiteral("1001"), true, 5);
        useCatalogue(xml);
        KpProductList* list = KpProductList::productList();
        for (const bool genuine : { false, true }) {
            bool differs = !differ;
            QCOMPARE(list->cheapestPrice(QStringLiteral("9x13"), differs, genuine), cheapest);
            QCOMPARE(differs, differ);
        }
        freshCart();
        KpInfoWindowPrice window;
        const QString html = window.createBrowserContentString(QStringList{ QStringLiteral("9x13") });
        const QString shown = (differ ? QStringLiteral("from ") : QString()) + KpInfoWindowPrice::money(cheapest);
        QVERIFY2(html.contains(QStringLiteral("<td align = \"right\"><font color=>") + shown + QStringLiteral("</font></td>")),
                 qPrintable(html));
    }

    void shippingCountsOnlyOfferedLines_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("fee");
        QTest::newRow("weight, a line no longer offered") << "weight" << QStringList{ "1001" } << 0;
        QTest::newRow("weight, and an offered line") << "weight" << QStringList{ "1001", "1002" } << 395;
        QTest::newRow("category, a line no longer offered") << "category" << QStringList{ "1001" } << 0;
        QTest::newRow("category, and an offered line") << "category" << QStringList{ "1001", "1002" } << 199;
        QTest::newRow("category, a line of another product line") << "category" << QStringList{ "1003" } << 0;
    }

    void shippingCountsOnlyOfferedLines()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, lines);
        QFETCH(int, fee);
        useConfig(QStringLiteral("<shipmentbase>%1</shipmentbase>").arg(base));
        useCatalogue(twinList());
        KpOrder* cart = freshCart();
        for (const QString& id : std::as_const(lines))
            QVERIFY(addLine(cart, id));
        QCOMPARE(cart->rowCount(), lines.size());
        bool several = true;
        QCOMPARE(cart->transferFee(&several), fee);
        QVERIFY(!several);
        QCOMPARE(cart->transferVATFee(), fee * 1900.0 / 11900.0);
    }

    void orderWriterRefusesWhatTheLabNoLongerSells_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sold only, English") << "en" << QStringList{ "1002" } << QString();
        QTest::newRow("no longer sold, English")
            << "en" << QStringList{ "1002", "1001" }
            << "line 2 (9x13, product ID 1001): the lab no longer offers the product.";
        QTest::newRow("no longer sold, German")
            << "de" << QStringList{ "1002", "1001" }
            << "Posten 2 (9x13, Produkt-ID 1001): das Labor bietet das Produkt nicht mehr an.";
        QTest::newRow("of another product line, English")
            << "en" << QStringList{ "1003" }
            << "line 1 (9x13, product ID 1003): the lab no longer offers the product.";
    }

    void orderWriterRefusesWhatTheLabNoLongerSells()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, lines);
        QFETCH(QString, refusal);
        KpOrder* cart = freshCart();
        for (const QString& id : std::as_const(lines))
            QVERIFY(addLine(cart, id));
        KpTR::setSourceLanguage(language);
        KpOrderVARNXMLBuilder builder(cart);
        const QString document = builder.buildAll();
        if (refusal.isEmpty()) {
            QVERIFY2(!builder.hasError(), qPrintable(builder.errorText()));
            QVERIFY(document.contains(QLatin1String("1002")));
        } else {
            QVERIFY(document.isNull());
            QCOMPARE(builder.errorText(), refusal);
        }
    }

    void shopWideSurfaceIsOneTheLabSellsTheLinesIn_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("sold1001");
        QTest::addColumn<QStringList>("lines");     // the cart's product IDs at the end
        QTest::addColumn<QString>("surface");       // the shop-wide surface the cart shows then
        QTest::addColumn<QString>("new10x15");      // the product a 10x15 added then gets
        QTest::newRow("Add all of 9x13") << "Add all" << false << QStringList{ "1002", "1002", "1002" } << "matt" << "1012";
        QTest::newRow("product box of a 10x15 line") << "product box" << false << QStringList{ "1002" } << "matt" << "1012";
        QTest::newRow("beside a glossy 10x15 line") << "beside glossy" << false
                                                    << QStringList{ "1011", "1002", "1002", "1002" } << "glossy" << "1011";
        QTest::newRow("the glossy 10x15 line removed") << "glossy removed" << false << QStringList{ "1002", "1002", "1002" }
                                                       << "matt" << "1012";
        QTest::newRow("glossy chosen again in the cart's dialog") << "dialog" << false
                                                                  << QStringList{ "1002", "1002", "1002" } << "matt" << "1012";
        QTest::newRow("next start") << "next start" << false << QStringList{ "1002", "1002", "1002" } << "matt" << "1012";
        QTest::newRow("glossy 9x13 still sold") << "Add all" << true << QStringList{ "1001", "1001", "1001" } << "glossy"
                                                << "1011";
        QTest::newRow("a line made matt by the customer, glossy still sold")
            << "line made matt" << true << QStringList{ "1002" } << "glossy" << "1011";
    }

    // The shop-wide surface is glossy; the lab no longer sells the glossy 9x13, so 9x13 lines
    // are matt.  Where no line of the cart carries the shop-wide surface and the lab sells none of
    // them in it, the cart shows (and new lines get) the surface its lines carry; where a line
    // carries it, or the lab still sells the lines in it, it stays.  No line is changed for it,
    // the customer still hears which 9x13 was taken, in the run, a second time, and after a
    // restart.
    void shopWideSurfaceIsOneTheLabSellsTheLinesIn()
    {
        QFETCH(QString, road);
        QFETCH(bool, sold1001);
        QFETCH(QStringList, lines);
        QFETCH(QString, surface);
        QFETCH(QString, new10x15);
        useConfig(QStringLiteral("<forcedgenuineproperties><forcedgenuineproperty>surface</forcedgenuineproperty>"
                                 "</forcedgenuineproperties>"));
        QString xml = twinList();
        if (sold1001)
            setProduct(xml, QStringLiteral("1001"), true, 5);
        useCatalogue(xml);
        KpProductList* list = KpProductList::productList();
        list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("glossy"));
        KpOrder* cart = freshCart();
        const auto addAll = [&](const QString& name) {
            cart->addFiles(QStringList{ picturePath(name + QStringLiteral("1.jpg")), picturePath(name + QStringLiteral("2.jpg")),
                                        picturePath(name + QStringLiteral("3.jpg")) },
                           true, nullptr);
        };
        QStringList told{ chosenBox(QStringLiteral("en")) };
        if (road == QLatin1String("product box")) {
            QVERIFY(addLine(cart, QStringLiteral("1011")));
            QVERIFY(cart->setData(cart->index(0), QStringLiteral("9x13"), KpOrderItem::ProductNameRole));
        } else if (road == QLatin1String("line made matt")) {
            QVERIFY(addLine(cart, QStringLiteral("1002")));
            told.clear();
        } else {
            if (road == QLatin1String("beside glossy") || road == QLatin1String("glossy removed"))
                QVERIFY(addLine(cart, QStringLiteral("1011")));
            addAll(QStringLiteral("first"));
            if (sold1001)
                told.clear();
        }
        QCOMPARE(boxTexts(), told);
        if (road == QLatin1String("glossy removed")) {
            QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), QStringLiteral("glossy"));
            cart->removeSelectedOrderItems(QModelIndexList{ cart->index(0) });
        } else if (road == QLatin1String("dialog")) {
            // What the cart's dialog does with glossy chosen and OK.
            list->setGlobalPropertyValue(QStringLiteral("surface/glossy"));
            QVERIFY(cart->updateGlobalProperties());
        } else if (road == QLatin1String("next start")) {
            useCatalogue(xml);
            list = KpProductList::productList();
            list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("glossy"));
            cart = KpTestSupport::freshCart(false);
            QVERIFY(cart->load(QString(), true));
        }
        QCOMPARE(productIDs(cart), lines);
        QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), surface);
        QVERIFY(list->findProduct(QStringLiteral("10x15")));
        QCOMPARE(list->findProduct(QStringLiteral("10x15"))->productID(), new10x15);

        // The same once more in the run: no box, nothing moves.
        boxTexts().clear();
        if (road != QLatin1String("line made matt")) {
            addAll(QStringLiteral("second"));
            QCOMPARE(cart->orderItems().constLast()->productID(), lines.constLast());
            QCOMPARE(list->globalPropertyValue(QStringLiteral("surface")), surface);
        }
        QCOMPARE(boxTexts(), QStringList());
    }


    void bookAskedForByItsID_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("language");
        for (const char* road : { "saved product by its ID", "Loading saved product", "a dropped .cpr",
                                  "the start", "Open Order", "a copy of the line" })
            for (const char* variant : { "sold", "twin sold", "no twin" })
                QTest::addRow("%s, %s", road, variant)
                    << QString::fromLatin1(road) << QString::fromLatin1(variant) << QStringLiteral("en");
        QTest::newRow("saved product by its ID, twin sold, German") << "saved product by its ID" << "twin sold" << "de";
        QTest::newRow("a dropped .cpr, no twin, German") << "a dropped .cpr" << "no twin" << "de";
    }

    // A 24-page book asked for by its product ID on every road: while the lab sells it, it is
    // that book; once the lab sells only the 36-page book of that name, the line is that book
    // with the customer's design, at its price and orderable, and a box says which; where the
    // lab sells no book of the name, nothing is added (the start keeps the line aside as
    // before) and a box names it.  The next start keeps what the cart holds.
    void bookAskedForByItsID()
    {
        QFETCH(QString, road);
        QFETCH(QString, variant);
        QFETCH(QString, language);
        KpTR::setSourceLanguage(language);
        useCatalogue(bookList(QStringLiteral("sold")));
        KpOrder* cart = freshCart();
        std::unique_ptr<KpCPRContainer> design(designedBook());
        const QString archive = KpTestSupport::scratchPath(QStringLiteral("saved/book-%1.cpr").arg(QString::fromLatin1(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
        QFile::remove(archive);
        QVERIFY(design->save(archive));
        KpPLUGIN::KpNewComplexProductParameter parameter;
        const bool earlierLine = road == QLatin1String("the start") || road == QLatin1String("Open Order")
                                 || road == QLatin1String("a copy of the line");
        if (earlierLine) {
            QVERIFY(cart->addComplexProduct(KpProductList::productList()->findProductByID(QStringLiteral("5001")),
                                            design.get(), false, parameter, false));
            QVERIFY(cart->save(QStringLiteral("Book")));
            QVERIFY(cart->save(QString()));
        } else {
            design->remove();
        }
        QCOMPARE(boxTexts(), QStringList());

        // The lab's new list.
        useCatalogue(bookList(variant));
        KpProductList* list = KpProductList::productList();
        if (earlierLine)
            cart->realizeTheNewPriceList();
        int before = cart->rowCount();
        if (road == QLatin1String("saved product by its ID")) {
            bool cancelled = false;
            KpCPRContainer* opened = KpCPRContainer::load(cancelled, archive);
            QVERIFY(opened);
            cart->addComplexProduct(list->findProductByID(opened->productID()), opened, false, parameter, false);
            delete opened;
        } else if (road == QLatin1String("Loading saved product")) {
            KpCPRContainer::setFileNameQuery([archive](bool, const QString&, const QString&, const QString&) { return archive; });
            auto forget = qScopeGuard([] { KpCPRContainer::setFileNameQuery(KpCPRContainer::FileNameQuery()); });
            KpInfoDialogNewComplexProduct dialog(nullptr);
            dialog.show();
            dialog.findChild<QPushButton*>(QStringLiteral("open_cpr"))->click();
            // The dialog stays open for another choice when the lab sells no book of the name.
            QCOMPARE(dialog.isVisible(), variant == QLatin1String("no twin"));
            QCOMPARE(dialog.container() != nullptr, variant != QLatin1String("no twin"));
            if (dialog.chosenProduct())
                cart->addComplexProduct(dialog.chosenProduct(), dialog.container(), false, parameter, false);
            delete dialog.container();
        } else if (road == QLatin1String("a dropped .cpr")) {
            cart->addFiles(QStringList{ archive }, true, nullptr);
        } else if (road == QLatin1String("the start") || road == QLatin1String("Open Order")) {
            cart = KpTestSupport::freshCart(false);
            before = 0;
            QVERIFY(cart->load(road == QLatin1String("the start") ? QString() : QStringLiteral("Book"), true));
        } else {
            cart->duplicateItem(0);
        }

        const QStringList ids = productIDs(cart);
        if (variant == QLatin1String("no twin")) {
            QCOMPARE(cart->rowCount(), before);
            if (road == QLatin1String("the start") || road == QLatin1String("Open Order")) {
                QCOMPARE(boxTexts().size(), 1);
                QVERIFY2(boxTexts().constFirst().startsWith(QLatin1String("Loading shopping cart.|")),
                         qPrintable(boxTexts().constFirst()));
            } else {
                QCOMPARE(boxTexts(), QStringList{ refusedBox(language) });
            }
            return;
        }
        const QString taken = variant == QLatin1String("sold") ? QStringLiteral("5001") : QStringLiteral("5002");
        const KpOrderItem* line = cart->orderItems().constLast();
        QCOMPARE(cart->rowCount(), before + 1);
        QCOMPARE(line->productID(), taken);
        QVERIFY(line->isOffered());
        QVERIFY(line->container());
        QCOMPARE(KpTestSupport::readText(line->container()->path() + QStringLiteral("/layout.xml")),
                 QString::fromLatin1(bookDesign));
        QCOMPARE(line->price(cart->isGenuine()), variant == QLatin1String("sold") ? 2995 : 3695);
        QCOMPARE(boxTexts(), variant == QLatin1String("sold") ? QStringList() : QStringList{ takenBox(language) });

        // The next start keeps the lines as they are, without a word; a copy's source line of the
        // book no longer sold takes the 36-page book then, and the customer hears it.
        boxTexts().clear();
        KpOrder* next = KpTestSupport::freshCart(false);
        QVERIFY(next->load(QString(), true));
        const bool sourceMoves = road == QLatin1String("a copy of the line") && variant == QLatin1String("twin sold");
        QCOMPARE(productIDs(next), sourceMoves ? QStringList(ids.size(), QStringLiteral("5002")) : ids);
        QCOMPARE(boxTexts(), sourceMoves ? QStringList{ takenBox(language) } : QStringList());
    }


    void bookAskedForByItsIDInNoCombination_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("boxes");
        // The cart is empty: the reason is that the lab accepts the books in no combination.
        const QString refusedForCombination = QStringLiteral(
            "Invalid Product.|<qt>The product \"Photo book A4\" cannot be ordered: the lab accepts \"Photo book "
            "A4\" in none of the product combinations it takes orders for. Please choose another product.</qt>");
        QTest::newRow("twin sold") << "by its ID" << "twin sold" << QStringList{ refusedForCombination };
        QTest::newRow("no twin") << "by its ID" << "no twin" << QStringList{ refusedBox(QStringLiteral("en")) };
        QTest::newRow("Loading saved product, twin sold")
            << "Loading saved product" << "twin sold" << QStringList{ refusedForCombination };
        QTest::newRow("Loading saved product, no twin")
            << "Loading saved product" << "no twin" << QStringList{ refusedBox(QStringLiteral("en")) };
    }

    // Mixing forbidden and no group set holding the photo books: a book asked for by the ID
    // the lab no longer sells is refused, with no box saying that the cart takes its sold twin.
    void bookAskedForByItsIDInNoCombination()
    {
        QFETCH(QString, road);
        QFETCH(QString, variant);
        QFETCH(QStringList, boxes);
        useConfig(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
        writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")),
                  KpTestSupport::readFile(QStringLiteral(KP_SOURCE_DIR "/resources/config/groupsets.xml")));
        auto groupSets = qScopeGuard([] {
            QFile::remove(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")));
            KpGroupSetList::resetInstance();
        });
        KpGroupSetList::resetInstance();
        useCatalogue(bookList(variant));
        KpOrder* cart = freshCart();
        QVERIFY(KpGroupSetList::instance()->inNoCombination(QStringLiteral("Photo book A4")));
        KpPLUGIN::KpNewComplexProductParameter parameter;
        if (road == QLatin1String("Loading saved product")) {
            // The customer's saved 24-page book, opened from the dialog of a new product.
            std::unique_ptr<KpCPRContainer> design(designedBook());
            const QString archive = KpTestSupport::scratchPath(
                QStringLiteral("saved/nocombination-%1.cpr").arg(variant).replace(QLatin1Char(' '), QLatin1Char('-')));
            QVERIFY(QDir().mkpath(QFileInfo(archive).absolutePath()));
            QFile::remove(archive);
            QVERIFY(design->save(archive));
            design->remove();
            KpCPRContainer::setFileNameQuery([archive](bool, const QString&, const QString&, const QString&) { return archive; });
            auto forget = qScopeGuard([] { KpCPRContainer::setFileNameQuery(KpCPRContainer::FileNameQuery()); });
            KpInfoDialogNewComplexProduct dialog(nullptr);
            dialog.show();
            dialog.findChild<QPushButton*>(QStringLiteral("open_cpr"))->click();
            if (dialog.chosenProduct())
                QVERIFY(!cart->addComplexProduct(dialog.chosenProduct(), dialog.container(), false, parameter, false));
            delete dialog.container();
        } else {
            QVERIFY(!cart->addComplexProduct(KpProductList::productList()->findProductByID(QStringLiteral("5001")),
                                             nullptr, false, parameter, false));
        }
        QCOMPARE(cart->rowCount(), 0);
        QCOMPARE(boxTexts(), boxes);
    }

    void picturesOfAProductAskedForByItsID_data()
    {
        QTest::addColumn<QString>("productID");  // asked for by the portal's button
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("asked");         // whether the pictures were asked for
        QTest::addColumn<QString>("taken");      // the lines' product then; empty: none added
        QTest::addColumn<QString>("box");
        const QString refused = QStringLiteral(
            "Product not offered.|<qt>The lab no longer sells \"9x13 (surface: glossy)\", nor another product of that "
            "name. It cannot be put into the shopping cart; please choose another product.</qt>");
        QTest::newRow("sold") << "1002" << "twin sold" << true << "1002" << QString();
        QTest::newRow("twin sold") << "1001" << "twin sold" << true << "1002" << askedByIDBox(QStringLiteral("en"));
        QTest::newRow("no twin") << "1001" << "no twin" << false << QString() << refused;
        QTest::newRow("an ID the list does not know") << "9999" << "twin sold" << false << QString() << QString();
        QTest::newRow("twin sold, prints in no combination")
            << "1001" << "twin sold, prints in no combination" << false << QString()
            << QStringLiteral("Invalid Product.|<qt>The product \"9x13\" cannot be ordered: the lab accepts "
                              "\"9x13\" in none of the product combinations it takes orders for. Please choose "
                              "another product.</qt>");
    }

    // The portal's button for prints of a product ID: a print the lab no longer sells is the sold
    // print of its name, said before the pictures are chosen; with none sold, or an ID the list
    // does not know, no picture is asked for and nothing is added (never as another product).
    void picturesOfAProductAskedForByItsID()
    {
        QFETCH(QString, productID);
        QFETCH(QString, variant);
        QFETCH(bool, asked);
        QFETCH(QString, taken);
        QFETCH(QString, box);
        QString xml = twinList();
        if (variant == QLatin1String("no twin"))
            setProduct(xml, QStringLiteral("1002"), false, 25);
        // Mixing forbidden, and the lab's only combination holds its photo books: no print goes
        // into the cart, so none is said to be taken in place of another.
        const QString groupSetsFile = KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml"));
        auto groupSets = qScopeGuard([groupSetsFile] {
            QFile::remove(groupSetsFile);
            KpGroupSetList::resetInstance();
        });
        if (variant.endsWith(QLatin1String("in no combination"))) {
            useConfig(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
            writeFile(groupSetsFile, "<content><groupset><groupsetID>2</groupsetID><productGroups><productGroup>"
                                     "<name>photobooks</name></productGroup></productGroups></groupset></content>");
            KpGroupSetList::resetInstance();
        }
        useCatalogue(xml);
        KpOrder* cart = freshCart();
        if (variant.endsWith(QLatin1String("in no combination")))
            QVERIFY(KpGroupSetList::instance()->inNoCombination(QStringLiteral("9x13")));
        const QString picture = picturePath(QStringLiteral("byid.jpg"));
        bool dialogShown = false;
        QStringList boxesBeforeDialog;
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                dialogShown = true;
                boxesBeforeDialog = boxTexts();
                dialog->selectFile(picture);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        chooser.start(10);
        KpLumoraController::instance()->addSimpleProduct(productID);
        chooser.stop();
        QCOMPARE(dialogShown, asked);
        QCOMPARE(productIDs(cart), taken.isEmpty() ? QStringList() : QStringList{ taken });
        QCOMPARE(boxTexts(), box.isEmpty() ? QStringList() : QStringList{ box });
        if (asked)
            QCOMPARE(boxesBeforeDialog, boxTexts());
    }

    void reorderOfABookTakesTheSoldBook_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("productID");   // the line's product then
        QTest::addColumn<QString>("lineAmount");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("totalVat");
        QTest::newRow("sold") << "sold" << "en" << "5001" << "2995" << "3494" << "557";
        QTest::newRow("twin sold") << "twin sold" << "en" << "5002" << "3695" << "4194" << "669";
        QTest::newRow("twin sold, German") << "twin sold" << "de" << "5002" << "3695" << "4194" << "669";
        QTest::newRow("no twin") << "no twin" << "en" << "5001" << "2995" << "3494" << "557";
    }

    // A re-order of an earlier order of a 24-page book (29,95) and its shipping (4,99): once the
    // lab sells only the 36-page book of that name, the repeated order is that book at 36,95
    // with the earlier order's files (the design), after a box that names both; where the lab
    // sells no book of the name, nothing changes and the re-order is refused naming the line.
    void reorderOfABookTakesTheSoldBook()
    {
        QFETCH(QString, variant);
        QFETCH(QString, language);
        QFETCH(QString, productID);
        QFETCH(QString, lineAmount);
        QFETCH(QString, total);
        QFETCH(QString, totalVat);
        KpTR::setSourceLanguage(language);
        useCatalogue(bookList(variant));
        const QString earlier = QStringLiteral(
            "<varn_order_xml><order><properties><order_id>700001</order_id></properties>"
            "<order_lines><order_line><position>1</position><product_id><ID>5001</ID><name>Photo book A4</name>"
            "</product_id><quantity>1</quantity><files><file_id><ID>1</ID><name></name></file_id></files>"
            "<price><amount>2995</amount><vatpercent>1900</vatpercent><vatamount>478</vatamount>"
            "<currency>EUR</currency></price></order_line></order_lines>"
            "<files><file><position>1</position><type>zip</type><format>zip</format><filename>book-700001.zip"
            "</filename></file></files>"
            "<price><amount>3494</amount><vatpercent>1900</vatpercent><vatamount>557</vatamount>"
            "<currency>EUR</currency></price></order></varn_order_xml>");
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(KpOrderVARNXMLDecoder::tryNew(QStringLiteral("RE-700001"), earlier));
        QVERIFY(reorder);
        boxTexts().clear();
        reorder->takeSoldProducts();
        const QDomElement order = reorder->orderNode().toElement();
        const QDomElement line = order.firstChildElement("order_lines").firstChildElement("order_line");
        QCOMPARE(line.firstChildElement("product_id").firstChildElement("ID").text(), productID);
        QCOMPARE(line.firstChildElement("product_id").firstChildElement("name").text(), QStringLiteral("Photo book A4"));
        QCOMPARE(line.firstChildElement("price").firstChildElement("amount").text(), lineAmount);
        QCOMPARE(order.firstChildElement("price").firstChildElement("amount").text(), total);
        QCOMPARE(order.firstChildElement("price").firstChildElement("vatamount").text(), totalVat);
        QCOMPARE(order.firstChildElement("files").firstChildElement("file").firstChildElement("filename").text(),
                 QStringLiteral("book-700001.zip"));
        QCOMPARE(boxTexts(), variant == QLatin1String("twin sold") ? QStringList{ takenBox(language) } : QStringList());

        KpOrderVARNXMLBuilder judge(reorder.get());
        QCOMPARE(judge.judgeReorderLines(), variant != QLatin1String("no twin"));
        if (variant == QLatin1String("no twin"))
            QVERIFY2(judge.refusalText().contains(QLatin1String("line 1 (Photo book A4, product ID 5001)")),
                     qPrintable(judge.refusalText()));
    }

    void bookInTheCartMovesToTheSoldBook_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("productID");   // the line's product then
        QTest::addColumn<QString>("box");
        const QString asked = QStringLiteral(
            "Product no longer sold.|<qt>The lab no longer sells \"Photo book A4 (cover: hard, pages: 24)\". Move this "
            "line to \"Photo book A4 (cover: hard, pages: 36)\", the product of that name the lab sells? The design is "
            "kept.</qt>");
        QTest::newRow("twin sold, Move") << "twin sold" << "Move" << "5002" << asked;
        QTest::newRow("twin sold, Cancel") << "twin sold" << "Cancel" << "5001" << asked;
        QTest::newRow("no twin") << "no twin" << "OK" << "5001" << refusedBox(QStringLiteral("en"));
    }

    // A 24-page book in the cart when the lab stops selling it: its pencil asks to move it, with
    // its design, to the 36-page book of its name, which is then orderable at its price.
    void bookInTheCartMovesToTheSoldBook()
    {
        QFETCH(QString, variant);
        QFETCH(QString, answer);
        QFETCH(QString, productID);
        QFETCH(QString, box);
        useCatalogue(bookList(QStringLiteral("sold")));
        KpOrder* cart = freshCart();
        std::unique_ptr<KpCPRContainer> design(designedBook());
        KpPLUGIN::KpNewComplexProductParameter parameter;
        QVERIFY(cart->addComplexProduct(KpProductList::productList()->findProductByID(QStringLiteral("5001")),
                                        design.get(), false, parameter, false));
        useCatalogue(bookList(variant));
        cart->realizeTheNewPriceList();
        QCOMPARE(cart->linesNoLongerOffered().size(), 1);

        answerBoxesWithText(answer);
        auto answered = qScopeGuard([] { answerBoxes(QMessageBox::Ok); });
        cart->editItem(0);
        QVERIFY(!boxTexts().isEmpty());
        QCOMPARE(boxTexts().constFirst(), box);
        const KpOrderItem* line = cart->orderItems().constFirst();
        QCOMPARE(line->productID(), productID);
        QCOMPARE(KpTestSupport::readText(line->container()->path() + QStringLiteral("/layout.xml")),
                 QString::fromLatin1(bookDesign));
        QCOMPARE(cart->linesNoLongerOffered().size(), productID == QLatin1String("5002") ? 0 : 1);
        QCOMPARE(cart->totalPrice(false), productID == QLatin1String("5002") ? 3695 : 0);
    }

    void aLineNoLongerOfferedMakesNoOrderMixed_data()
    {
        QTest::addColumn<bool>("sold1011");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("genuine");
        QTest::newRow("10x15 no longer sold") << false << 51 << true;
        QTest::newRow("10x15 sold") << true << 3 * 19 + 25 << false;
    }

    // Three 9x13 beside a 10x15 the lab no longer sells cost the unmixed 0,51, as without it.
    void aLineNoLongerOfferedMakesNoOrderMixed()
    {
        QFETCH(bool, sold1011);
        QFETCH(int, total);
        QFETCH(bool, genuine);
        useCatalogue(KpTestSupport::readText(demoList));
        KpOrder* cart = freshCart();
        for (int i = 0; i < 3; ++i)
            QVERIFY(addLine(cart, QStringLiteral("1002")));
        QVERIFY(addLine(cart, QStringLiteral("1011")));
        QString xml = KpTestSupport::readText(demoList);
        setProduct(xml, QStringLiteral("1011"), sold1011, 25);
        useCatalogue(xml);
        cart->realizeTheNewPriceList();
        QCOMPARE(cart->isGenuine(), genuine);
        QCOMPARE(cart->totalPrice(false), total);
    }


    void oneDefaultForThePreferencesEveryAddAndThePortal_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("shown");      // the preferences' default product
        QTest::addColumn<QString>("added");      // the product ID of a picture added then
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("boxes");  // shown by the add
        const auto told = [](const QString& language, const QString& chosen) {
            return QStringList{ language == QLatin1String("de")
                ? QStringLiteral("Produkt der hinzugefügten Bilder.|<qt>Die Bilder wurden als \"Poster 40x60\" "
                                 "hinzugefügt, nicht als Ihr Standardprodukt \"%1\": Das Labor lässt \"%1\" nicht "
                                 "zusammen mit den Produkten in Ihrem Warenkorb bestellen. Um Bilder als \"%1\" zu "
                                 "bestellen, bestellen oder entfernen Sie diese Produkte zuerst; bis dahin werden neue "
                                 "Bilder als \"Poster 40x60\" hinzugefügt.</qt>").arg(chosen)
                : QStringLiteral("Product of the added pictures.|<qt>The pictures were added as \"Poster 40x60\", not "
                                 "as your default product \"%1\": the lab does not let \"%1\" be ordered together "
                                 "with the products in your shopping cart. To order pictures as \"%1\", order or "
                                 "remove those products first; until then new pictures are added as \"Poster "
                                 "40x60\".</qt>").arg(chosen) };
        };
        QTest::newRow("a poster in the cart") << "poster" << "Poster 40x60" << "2001" << "en" << told("en", "10x15");
        QTest::newRow("a poster in the cart, German") << "poster" << "Poster 40x60" << "2001" << "de" << told("de", "10x15");
        QTest::newRow("a poster in the cart, unchanged OK") << "poster, OK" << "Poster 40x60" << "2001" << "en"
                                                            << told("en", "10x15");
        QTest::newRow("a poster in the cart, 13x18 chosen") << "poster, 13x18 chosen" << "Poster 40x60" << "2001"
                                                            << "en" << told("en", "13x18");
        QTest::newRow("a poster in the cart, portal setdefaultproduct(1022)")
            << "poster, portal" << "Poster 40x60" << "2001" << "en" << told("en", "13x18");
        QTest::newRow("the poster removed again") << "poster removed" << "10x15" << "1012" << "en" << QStringList();
        QTest::newRow("portal setdefaultproduct(1022)") << "portal" << "13x18" << "1022" << "en" << QStringList();
        QTest::newRow("portal setdefaultproduct(1022), unchanged OK") << "portal, OK" << "13x18" << "1022" << "en"
                                                                      << QStringList();
        QTest::newRow("portal setdefaultproduct(1022), 10x15 chosen") << "portal, 10x15 chosen" << "10x15" << "1012"
                                                                      << "en" << QStringList();
    }

    // Mixing product groups forbidden, the customer's default 10x15: the preferences show the
    // product that Add all then puts in, a portal command's default included; an unchanged OK
    // changes nothing, a product chosen there is the default for every add.  Where the cart's
    // poster does not let the customer's default go with it, Add all says which product the
    // pictures got and why.
    void oneDefaultForThePreferencesEveryAddAndThePortal()
    {
        QFETCH(QString, road);
        QFETCH(QString, shown);
        QFETCH(QString, added);
        QFETCH(QString, language);
        QFETCH(QStringList, boxes);
        KpTR::setSourceLanguage(language);
        useConfig(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
        writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")),
                  KpTestSupport::readFile(QStringLiteral(KP_SOURCE_DIR "/resources/config/groupsets.xml")));
        auto groupSets = qScopeGuard([] {
            QFile::remove(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")));
            KpGroupSetList::resetInstance();
        });
        useCatalogue(KpTestSupport::readText(demoList));
        KpConfig::instance()->setPreferedFormat(QStringLiteral("10x15"));
        KpProductList* list = KpProductList::productList();
        list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("matt"));
        KpOrder* cart = freshCart();
        if (road.startsWith(QLatin1String("poster")))
            QVERIFY(addLine(cart, QStringLiteral("2001")));
        if (road == QLatin1String("poster removed"))
            cart->removeAllOrderItems(true);
        if (road.contains(QLatin1String("portal")))
            KpLumoraController::instance()->genericFunction(QStringLiteral("setdefaultproduct(1022)"));

        const auto preferencesShow = [] {
            KpPreferencesScreen preferences(nullptr, "PreferencesScreen");
            preferences.show();
            auto* box = preferences.findChild<QComboBox*>(QStringLiteral("preferedFormat"));
            const QString text = box ? box->currentText() : QString();
            preferences.hide();
            return text;
        };
        if (road.endsWith(QLatin1String(", OK")) || road.endsWith(QLatin1String("chosen"))) {
            KpPreferencesScreen preferences(nullptr, "PreferencesScreen");
            preferences.show();
            auto* box = preferences.findChild<QComboBox*>(QStringLiteral("preferedFormat"));
            QVERIFY(box);
            if (road.endsWith(QLatin1String("chosen")))
                box->setCurrentIndex(box->findText(road.section(QLatin1Char(' '), -2, -2)));
            preferences.save();
        }
        QCOMPARE(preferencesShow(), shown);
        QCOMPARE(list->defaultProduct(), shown);
        // The customer's own choice stays what it was unless chosen in the preferences.
        QCOMPARE(KpConfig::instance()->preferedFormat(),
                 road.endsWith(QLatin1String("13x18 chosen")) ? QStringLiteral("13x18") : QStringLiteral("10x15"));

        const int before = cart->rowCount();
        cart->addFiles(QStringList{ picturePath(QStringLiteral("added.jpg")) }, true, nullptr);
        QCOMPARE(cart->rowCount(), before + 1);
        QCOMPARE(cart->orderItems().constLast()->productID(), added);
        QCOMPARE(preferencesShow(), shown);
        QCOMPARE(boxTexts(), boxes);
    }

    void oneDefaultAfterAnUpdateThatDropsIt_data()
    {
        QTest::addColumn<QString>("posterLine");
        QTest::addColumn<QString>("configured");   // the configuration's default format
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");         // the one default after the update
        QTest::addColumn<QString>("productID");
        for (const char* language : { "en", "de" }) {
            const QString lang = QString::fromLatin1(language);
            QTest::addRow("empty cart, %s", language) << QString() << "10x15" << lang << "9x13" << "1002";
            QTest::addRow("cart with a poster, %s", language) << "2001" << "10x15" << lang << "9x13" << "1002";
            QTest::addRow("configured 13x18, %s", language) << QString() << "13x18" << lang << "13x18" << "1022";
        }
    }

    // The customer's 10x15 goes from the lab's list: the preferences show the product that
    // Add all then puts in (the configured default format where the lab sells it, else the
    // first it sells), also where the cart holds a poster.
    void oneDefaultAfterAnUpdateThatDropsIt()
    {
        QFETCH(QString, posterLine);
        QFETCH(QString, configured);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, productID);
        useConfig(QStringLiteral("<defaultformat>%1</defaultformat>").arg(configured));
        KpTR::setSourceLanguage(language);
        KpConfig::instance()->setPreferedFormat(QStringLiteral("10x15"));
        KpProductList* list = KpProductList::productList();
        list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("matt"));
        KpOrder* cart = freshCart();
        if (!posterLine.isEmpty())
            QVERIFY(addLine(cart, posterLine));
        QCOMPARE(list->defaultProduct(), QStringLiteral("10x15"));

        // The update: the new list no longer holds 10x15.
        QString xml = twinList();
        removeProduct(xml, QStringLiteral("1011"));
        removeProduct(xml, QStringLiteral("1012"));
        writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")), xml.toUtf8());
        QVERIFY(list->reloadProducts());
        KpGroupSetList::resetInstance();
        cart->realizeTheNewPriceList();
        list->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("matt"));

        KpPreferencesScreen preferences(nullptr, "PreferencesScreen");
        preferences.show();
        auto* box = preferences.findChild<QComboBox*>(QStringLiteral("preferedFormat"));
        QVERIFY(box);
        const QString shown = box->currentText();
        preferences.hide();
        QCOMPARE(shown, name);

        const int before = cart->rowCount();
        cart->addFiles(QStringList{ picturePath(QStringLiteral("new.jpg")) }, true, nullptr);
        QCOMPARE(cart->rowCount(), before + 1);
        QCOMPARE(cart->orderItems().constLast()->product(), shown);
        QCOMPARE(cart->orderItems().constLast()->productID(), productID);
        QCOMPARE(list->defaultProduct(), shown);
        QCOMPARE(boxTexts(), QStringList());
    }
};

QTEST_MAIN(TestOfferedNames)
#include "tst_offerednames.moc"
