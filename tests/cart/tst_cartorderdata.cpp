// What the cart carries besides its lines: product line, global properties, the store, and
// the swap of a re-order.
#include <QAbstractItemModelTester>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpAbstractProduct.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"

using namespace CartTest;

namespace {
// Returns the text as a value: callers insert elements into their own copy, and the fixture on
// disk stays as it is.
QString fixtureCatalogue()
{
    QFile file(fixture("productlist.xml"));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// isGlobal marks the surface as a property chosen for the whole cart, which is what
// updateGlobalProperties() and its companions work on.
QString property(const QString& value)
{
    return QStringLiteral("<properties><property><name>surface</name><value>%1</value>"
                          "<isGlobal>1</isGlobal><isMutable>0</isMutable>"
                          "<internalName>surface</internalName><sort>1</sort></property>"
                          "</properties>")
        .arg(value);
}

// The fixture with the 10x15 variants 102 (glossy) and 103 (matt).
QString catalogueWithSurfaces()
{
    QString text = fixtureCatalogue();
    // The search for the closing tag starts at the product's ID, so the property lands inside that
    // product and not in an earlier one. The positions are looked up anew in each round, because
    // the first insertion moves the text after it.
    for (const auto& [id, value] : { std::pair<QString, QString>{ "102", "glossy" },
                                     std::pair<QString, QString>{ "103", "matt" } }) {
        const int start = text.indexOf("<productID>" + id + "</productID>");
        const int end = text.indexOf("</product>", start);
        text.insert(end, property(value));
    }
    return text;
}

// The fixture with every product in a product line: 9x13 and the posters "classic", the
// rest "retro".
QString catalogueWithLines()
{
    QString text = fixtureCatalogue();
    int at = 0;
    // Each round handles one closing tag and looks back from it for the nearest ID, which belongs
    // to the same product.
    while ((at = text.indexOf("</product>", at)) >= 0) {
        const int start = text.lastIndexOf("<productID>", at);
        // "<productID>" is 11 characters long, and the IDs of the fixture are read as three
        // digits.
        const QString id = text.mid(start + 11, 3);
        const QString line = (id == "101" || id == "201") ? "classic" : "retro";
        const QString element = "<productLine>" + line + "</productLine>";
        text.insert(at, element);
        // Skips the inserted element and the closing tag, which is 10 characters long. For
        // "classic" that is 34 + 10 = 44. Without this step the next search would find the same
        // tag again and the loop would never end.
        at += element.size() + 10;
    }
    return text;
}

QStringList ids(const KpOrder* cart)
{
    QStringList result;
    for (const KpOrderItem* item : cart->orderItems())
        result << item->productID();
    return result;
}
} // namespace

// Many of these tests change settings, the catalogue or the process-wide current cart, all of
// which outlive a single test. init() puts back the catalogue, the product line and the cart;
// other changes are undone by the tests that make them.
class TestCartOrderData : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

private slots:
    void initTestCase() { initEnvironment(); }

    // The catalogue and the product line are reset before the cart is made, so that it starts from
    // the plain fixture and from no product line. Boxes are answered with OK unless a test
    // arranges another answer.
    void init()
    {
        useCatalogue();
        KpConfig::instance()->setProductLine(QString());
        cart = freshWatchedCart(tester);
        answerBoxes(QMessageBox::Ok);
    }

    void cleanup() { tester.reset(); }

    void changeProductLine_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("line");
        // 101 and 201 belong to "classic", 102 to "retro". Accepting the change therefore costs
        // the 10x15 line, while cancelling keeps the three lines and the empty product line.
        QTest::newRow("ok") << "OK" << QStringList{ "101", "201" } << "classic";
        QTest::newRow("cancel") << "Cancel" << QStringList{ "101", "102", "201" } << "";
    }

    void changeProductLine()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, kept);
        QFETCH(QString, line);
        useCatalogue(catalogueWithLines());
        addLine(cart, "101");
        addLine(cart, "102");
        addLine(cart, "201");
        QSignalSpy changed(cart, &KpOrder::productLineChanged);
        QSignalSpy reset(cart, &QAbstractItemModel::modelReset);
        answerBoxesWithText(answer);
        cart->changeProductLine("classic");
        QCOMPARE(ids(cart), kept);
        QCOMPARE(KpConfig::instance()->productLine(), line);
        // An empty expected line marks the cancelled case, in which neither signal may come. An
        // accepted change is announced once, and the model is reset rather than reporting single
        // rows.
        QCOMPARE(changed.count(), line.isEmpty() ? 0 : 1);
        QCOMPARE(reset.count(), line.isEmpty() ? 0 : 1);
        QCOMPARE(boxTexts().size(), 1);
        // The question names the product that would be lost, here 10x15 for product 102.
        QVERIFY(boxTexts().first().contains("10x15"));
        // One line of the file is the version header, so it always has one more than the cart.
        QCOMPARE(fileLines(currentCartPath()).size(), kept.size() + 1);
    }

    void changeToSharedLineAsksNothing()
    {
        useCatalogue(catalogueWithLines());
        addLine(cart, "101");
        QSignalSpy changed(cart, &KpOrder::productLineChanged);
        // The only line, 101, belongs to "classic" too. Nothing would be lost, so the change is
        // made without a question.
        cart->changeProductLine("classic");
        QCOMPARE(changed.count(), 1);
        QVERIFY(boxTexts().isEmpty());
        QCOMPARE(cart->rowCount(), 1);
        cart->changeProductLine("classic"); // the current line: nothing happens
        QCOMPARE(changed.count(), 1);
    }

    // A line that would leave nothing to order is refused before anything changes.
    void lineWithoutProductsIsRefused()
    {
        useCatalogue(catalogueWithLines());
        addLine(cart, "101");
        QSignalSpy changed(cart, &KpOrder::productLineChanged);
        // No product carries this line. The refusal is told in one box, and the product line, the
        // cart and the signals stay untouched.
        cart->changeProductLine("nothing");
        QCOMPARE(changed.count(), 0);
        QCOMPARE(KpConfig::instance()->productLine(), QString());
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(boxTexts().size(), 1);
    }

    void globalProperties()
    {
        useCatalogue(catalogueWithSurfaces());
        KpProductList* list = KpProductList::productList();
        list->setGlobalPropertyValue("surface", "glossy");
        // 103 is the matt 10x15 and contradicts the chosen "glossy"; 101 has no surface at all and
        // so fits any choice. The used global properties come from the lines in the cart, here
        // from 103.
        addLine(cart, "103");
        addLine(cart, "101");
        QCOMPARE(cart->usedGlobalProperties(), QStringList{ "surface" });
        QVERIFY(!cart->productMatchesGlobalProperties(list->findProductByID("103")));
        QVERIFY(cart->productMatchesGlobalProperties(list->findProductByID("101")));
        // A property that no product has gives an empty list rather than an error.
        QVERIFY(cart->disabledValuesForGlobalProperty("colour").isEmpty());
        QVERIFY(cart->disabledValuesForGlobalProperty("surface").isEmpty()); // not forced

        QSignalSpy changed(cart, &QAbstractItemModel::dataChanged);
        // The matt 10x15 is exchanged for its glossy variant 102, while 101 stays. One line
        // changes, so one dataChanged is expected.
        cart->updateGlobalProperties();
        QCOMPARE(ids(cart), (QStringList{ "102", "101" }));
        QCOMPARE(changed.count(), 1);
        // section() without an end returns everything from field 10 on, so this also checks that
        // the product ID is the last field of the line.
        QCOMPARE(fileLines(currentCartPath()).at(1).section('\t', 10), QStringLiteral("102"));
    }

    void propertiesOfAllLinesOfOneProduct()
    {
        addLine(cart, "103");
        addLine(cart, "101");
        addLine(cart, "103");
        QSignalSpy reset(cart, &QAbstractItemModel::modelReset);
        // 102 and 103 share the name 10x15, so both lines of 103 become 102 and the result is 2.
        // The line of 9x13 between them is left alone, and both changes are covered by a single
        // model reset.
        QCOMPARE(cart->updatePropertiesOfAllProductsWithSameName("102"), 2);
        QCOMPARE(ids(cart), (QStringList{ "102", "101", "102" }));
        QCOMPARE(reset.count(), 1);
        QVERIFY(cart->needsSaveFlag());
        QCOMPARE(fileLines(currentCartPath()).at(3).section('\t', 10), QStringLiteral("102"));
        // An ID that is not in the catalogue has no name to compare with, so no line is changed.
        QCOMPARE(cart->updatePropertiesOfAllProductsWithSameName("999"), 0);
    }

    // With group sets that may not be mixed, a poster cannot join a cart of prints.
    void groupSetsLimitTheProducts()
    {
        // Each product gets a group, and groupsets.xml puts the groups in two separate sets.
        // Products go together only if one set holds the groups of both, so 101 goes with 102 but
        // not with 201.
        QString text = fixtureCatalogue();
        for (const auto& [id, group] : { std::pair<QString, QString>{ "101", "prints" },
                                         std::pair<QString, QString>{ "102", "prints" },
                                         std::pair<QString, QString>{ "201", "posters" } }) {
            const int start = text.indexOf("<productID>" + id + "</productID>");
            text.insert(text.indexOf("</product>", start),
                        "<productGroups><productGroup><name>" + group
                            + "</name></productGroup></productGroups>");
        }
        writeFile(KpConfig::instance()->addConfigPath("groupsets.xml"),
                  "<content><groupset><groupsetID>1</groupsetID><productGroups><productGroup>"
                  "<name>prints</name></productGroup></productGroups></groupset>"
                  "<groupset><groupsetID>2</groupsetID><productGroups><productGroup>"
                  "<name>posters</name></productGroup></productGroups></groupset></content>");
        useConfig("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>");
        useCatalogue(text);
        // The cart is made anew once the group sets, the ban on mixing and the catalogue are in
        // place, since the one from init() dates from before them.
        cart = freshWatchedCart(tester);

        // An empty cart restricts nothing yet, so the poster is still offered.
        QVERIFY(cart->validProducts().contains("Poster"));
        addLine(cart, "101");
        cart->productChanged();
        QVERIFY(cart->validProducts().contains("10x15"));
        QVERIFY(!cart->validProducts().contains("Poster"));
        // Asks what would be allowed if row 0 were not there. That line is the one that rules out
        // the poster, so without it the poster is allowed again.
        QVERIFY(cart->validProductsWithoutRows({ 0 }).contains("Poster"));

        // The picture is refused because of the product asked for: no row is added, and one box
        // names the poster.
        cart->addFiles({ picturePath("poster.jpg") }, true,
                       KpProductList::productList()->findProductByID("201"));
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts().first().contains("You cannot combine the product \"Poster\""));

        // Removing the file alone is not enough; the list that was read from it has to be dropped
        // as well, or later tests would still be limited by it.
        QFile::remove(KpConfig::instance()->addConfigPath("groupsets.xml"));
        useConfig(QString());
        KpGroupSetList::resetInstance();
    }

    void newCartMovesTheDefaultProductIntoTheGroupSets_data()
    {
        QTest::addColumn<bool>("cartFirst");
        QTest::addColumn<bool>("printFirst");   // a 9x13 already in the cart
        QTest::newRow("cart made before the catalogue is read, as at start") << true << false;
        QTest::newRow("catalogue read before the cart is made") << false << false;
        QTest::newRow("a print already in the cart") << false << true;
    }
    // With group sets on and a default product in no set, a new cart moves the default
    // product to one it allows before it adds with it: the first picture dropped into it is
    // taken.  The program makes its cart (in the header) before anything reads the catalogue.
    void newCartMovesTheDefaultProductIntoTheGroupSets()
    {
        QFETCH(bool, cartFirst);
        QFETCH(bool, printFirst);
        // 201 gets the group "posters", but the single set written below holds only "prints". The
        // poster, made the default product further down, is thus in no set and can never be
        // ordered.
        QString text = fixtureCatalogue();
        for (const auto& [id, group] : { std::pair<QString, QString>{ "101", "prints" },
                                         std::pair<QString, QString>{ "102", "prints" },
                                         std::pair<QString, QString>{ "201", "posters" } }) {
            const int start = text.indexOf("<productID>" + id + "</productID>");
            text.insert(text.indexOf("</product>", start),
                        "<productGroups><productGroup><name>" + group
                            + "</name></productGroup></productGroups>");
        }
        writeFile(KpConfig::instance()->addConfigPath("groupsets.xml"),
                  "<content><groupset><groupsetID>1</groupsetID><productGroups><productGroup>"
                  "<name>prints</name></productGroup></productGroups></groupset></content>");
        useConfig("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>");
        // The preferred format is a setting that outlasts the cart, so the old value is kept and
        // put back at the end.
        const QString preferred = KpConfig::instance()->preferedFormat();
        KpConfig::instance()->setPreferedFormat("Poster");
        if (cartFirst) {
            // The catalogue is only written to its place and the lists are dropped, so nothing has
            // read it when the cart is made.
            writeFile(KpConfig::instance()->addConfigPath("productlist.xml"), text.toUtf8());
            KpProductList::resetInstance();
            KpGroupSetList::resetInstance();
            cart = freshWatchedCart(tester);
            // Proves the premise of this case: had making the cart read the catalogue, the row
            // would no longer test the start of the program.
            QVERIFY(!KpProductList::hasInstance());
        } else {
            useCatalogue(text);
            cart = freshWatchedCart(tester);
        }
        if (printFirst) {
            QVERIFY(addLine(cart, "101"));
            // Whatever was shown while the print was added must not count towards the single box
            // expected below.
            boxTexts().clear();
        }
        const int before = cart->rowCount();

        // Without a product given, the cart's default product is used. The poster is not allowed,
        // so the picture is added as 101 instead.
        cart->addFiles({ picturePath("first.jpg") }, true, nullptr);
        // The customer learns which product the pictures got, and that the default chosen is
        // in none of the combinations the lab accepts (removing the print would not change it).
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().startsWith(QStringLiteral("Product of the added pictures.|")), qPrintable(boxTexts().first()));
        QVERIFY2(boxTexts().first().contains(QStringLiteral("the lab accepts \"Poster")), qPrintable(boxTexts().first()));
        QVERIFY2(boxTexts().first().contains(QStringLiteral("in none of the product combinations it takes orders for")),
                 qPrintable(boxTexts().first()));
        QCOMPARE(cart->rowCount(), before + 1);
        QCOMPARE(cart->orderItems().constLast()->productID(), QStringLiteral("101"));
        // The default itself was moved, not just the product of this picture, so the next picture
        // is added with an allowed product as well.
        QVERIFY(cart->validProducts().contains(KpProductList::productList()->defaultProduct()));

        // The settings go back before the catalogue is read again on the last line, so the
        // following tests start from the plain fixture.
        KpConfig::instance()->setPreferedFormat(preferred);
        QFile::remove(KpConfig::instance()->addConfigPath("groupsets.xml"));
        useConfig(QString());
        KpGroupSetList::resetInstance();
        useCatalogue(QString());
    }

    void lineOfAProductInNoCombinationIsLeftOutForThatReason_data()
    {
        QTest::addColumn<QStringList>("saved");    // product IDs of the saved lines, in order
        QTest::addColumn<QString>("name");         // the saved cart opened; empty: the start
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("leftOut");      // the box's entry of the line left out
        QTest::addColumn<QString>("unsold");       // no longer sold when the cart is read again
        // An entry gives the number of prints, the product and, in brackets, the picture's name
        // without its ending: "poster" comes from poster.jpg. The box is rich text, so quotation
        // marks appear as &quot;.
        const QString none = QStringLiteral(
            "1 × Poster (poster): Its product &quot;Poster&quot; cannot be ordered: the lab accepts "
            "&quot;Poster&quot; in none of the product combinations it takes orders for.");
        const QString noneGerman = QStringLiteral(
            "1 × Poster (poster): Sein Produkt &quot;Poster&quot; kann nicht bestellt werden: Das Labor "
            "nimmt &quot;Poster&quot; in keiner der Produktzusammenstellungen an, die es bestellen lässt.");
        QTest::newRow("a poster, the only line, at the start")
            << QStringList{ "201" } << QString() << "en" << QStringList() << none << QString();
        QTest::newRow("a poster, the only line, at the start, German")
            << QStringList{ "201" } << QString() << "de" << QStringList() << noneGerman << QString();
        QTest::newRow("a poster after a print, at the start")
            << QStringList{ "101", "201" } << QString() << "en" << QStringList{ "101" } << none << QString();
        // The poster comes first but is left out, so it does not count as a product before the
        // print, and the print is kept.
        QTest::newRow("a poster before a print, Open Order")
            << QStringList{ "201", "101" } << "With a poster" << "en" << QStringList{ "101" } << none << QString();
        // A product of a set that does not go with the lines before it keeps that reason.
        QTest::newRow("a book after a print, at the start")
            << QStringList{ "101", "501" } << QString() << "en" << QStringList{ "101" }
            << QStringLiteral("1 × Photo book (book): Its product &quot;Photo book&quot; cannot be ordered "
                              "together with the products before it in the shopping cart.")
            << QString();
        // The sold twin of a product no longer sold is in no combination either: the line is
        // left out, and no box says that the cart took the twin.
        QTest::newRow("a 10x15 no longer sold, its sold twin in no combination, Open Order")
            << QStringList{ "103" } << "Unsold" << "en" << QStringList()
            << QStringLiteral("1 × 10x15 (print): Its product &quot;10x15&quot; cannot be ordered: the lab "
                              "accepts &quot;10x15&quot; in none of the product combinations it takes orders for.")
            << "103";
    }

    // Mixing forbidden: a saved line whose product no group set holds is left out, at the
    // start and when a saved cart is opened, saying that the lab accepts its product in no
    // combination (nothing has to be before it); a line that only does not go with the lines
    // before it is left out for that.
    void lineOfAProductInNoCombinationIsLeftOutForThatReason()
    {
        QFETCH(QStringList, saved);
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QStringList, kept);
        QFETCH(QString, leftOut);
        QFETCH(QString, unsold);
        QString text = fixtureCatalogue();
        // "wall" is the group that no set below holds, so 102, 103 and 201 can never be ordered.
        // 501 is in a set of its own: it is allowed alone, but not after a print of 101.
        for (const auto& [id, group] : { std::pair<QString, QString>{ "101", "prints" },
                                         std::pair<QString, QString>{ "102", "wall" },
                                         std::pair<QString, QString>{ "103", "wall" },
                                         std::pair<QString, QString>{ "201", "wall" },
                                         std::pair<QString, QString>{ "501", "books" } }) {
            const int start = text.indexOf("<productID>" + id + "</productID>");
            text.insert(text.indexOf("</product>", start),
                        "<productGroups><productGroup><name>" + group
                            + "</name></productGroup></productGroups>");
        }
        writeFile(KpConfig::instance()->addConfigPath("groupsets.xml"),
                  "<content><groupset><groupsetID>1</groupsetID><productGroups><productGroup>"
                  "<name>prints</name></productGroup></productGroups></groupset>"
                  "<groupset><groupsetID>2</groupsetID><productGroups><productGroup>"
                  "<name>books</name></productGroup></productGroups></groupset></content>");
        // Language, group sets, config and catalogue are put back even when a check fails. The
        // group list is dropped after its file is gone, so that it is not read from the file
        // again.
        auto restore = qScopeGuard([] {
            KpTR::setSourceLanguage(QStringLiteral("en"));
            QFile::remove(KpConfig::instance()->addConfigPath("groupsets.xml"));
            useConfig(QString());
            KpGroupSetList::resetInstance();
            useCatalogue(QString());
        });
        // The lines were put in while the lab let products be mixed.
        useCatalogue(text);
        KpGroupSetList::resetInstance();
        for (const QString& id : std::as_const(saved))
            QVERIFY(addLine(cart, id, 1, id == "201" ? "poster.jpg" : id == "501" ? "book.jpg" : "print.jpg"));
        // An empty name stands for the current cart, which is read at the start. In that case the
        // lines have to stay. With a name they are removed, so that what is loaded can only come
        // from the saved cart.
        QVERIFY(cart->save(name));
        if (!name.isEmpty())
            cart->removeAllOrderItems(true);

        if (!unsold.isEmpty()) {
            const int at = text.indexOf("<productID>" + unsold + "</productID>");
            // Replaces the 32 characters of "<isPurchasable>1</isPurchasable>", searched from the
            // product's ID onwards so that another product's entry is not hit. 103 can then no
            // longer be bought, while 102 of the same name still can.
            text.replace(text.indexOf("<isPurchasable>1</isPurchasable>", at), 32,
                         "<isPurchasable>0</isPurchasable>");
            useCatalogue(text);
        }
        // The texts are made while the cart is being loaded, so the language has to be set before
        // that.
        KpTR::setSourceLanguage(language);
        useConfig("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>");
        KpGroupSetList::resetInstance();
        // The tester watches the cart that is about to be replaced, so it is let go first.
        tester.reset();
        cart = KpTestSupport::freshCart(false);
        boxTexts().clear();
        QVERIFY(cart->load(name, true));
        QCOMPARE(ids(cart), kept);
        // One box for the whole load: in the case of the unsold 10x15 this also shows that no
        // second box speaks of a replacement product.
        QCOMPARE(boxTexts().size(), 1);
        const QString box = boxTexts().first();
        QVERIFY2(box.startsWith(language == QLatin1String("de") ? QStringLiteral("Laden des Warenkorbes.|")
                                                                 : QStringLiteral("Loading shopping cart.|")),
                 qPrintable(box));
        QVERIFY2(box.contains((language == QLatin1String("de") ? QStringLiteral("Nicht geladen:<br>")
                                                               : QStringLiteral("Left out:<br>"))
                              + leftOut),
                 qPrintable(box));
        // "before it" belongs to the reason for products that do not go together. It must not
        // appear for a product that is in no combination, since nothing before that line is to
        // blame.
        QVERIFY2(!box.contains(QStringLiteral("before it")) || leftOut.contains(QStringLiteral("before it")),
                 qPrintable(box));
    }

    void storeWithoutMatch()
    {
        // An address that matches no known dealer is kept as it was given, but yields dealer ID 0
        // and no formatted address.
        cart->setStore("Nowhere 1, 12345 Elsewhere");
        QCOMPARE(cart->store(), QStringLiteral("Nowhere 1, 12345 Elsewhere"));
        QCOMPARE(cart->storeDealerID(), 0);
        QCOMPARE(cart->storePrettyPrinted(), QString());
    }

    void productsOfTheLines()
    {
        addLine(cart, "201");
        addLine(cart, "101");
        addLine(cart, "201");
        // Names are listed once each, in the order in which they first appear in the cart,
        // although the poster is on two lines.
        QCOMPARE(cart->productList(), (QStringList{ "Poster", "9x13" }));
        // products() and images() return lists that the caller has to delete, hence the
        // unique_ptr. It deletes the list; the products it points to stay with the catalogue.
        std::unique_ptr<QList<KpAbstractProduct*>> products(cart->products());
        QCOMPARE(products->size(), 2);
        QCOMPARE(products->first()->name(), QStringLiteral("Poster"));
        std::unique_ptr<QList<KpImagePtr>> pictures(cart->images());
        // Pictures are counted per line, so three lines give three, while the products above were
        // reduced to two.
        QCOMPARE(pictures->size(), 3);
        QCOMPARE(cart->totalPictures(), 3);
    }

    void reorderSwap()
    {
        // Back to the process's own cart, then a re-order is swapped in and out again.
        tester.reset();
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        addLine(own, "101");
        const int lines = own->rowCount();
        TestCart* reorder = new TestCart();
        // A QPointer becomes null when its object is destroyed, which shows below whether the
        // re-order was deleted.
        QPointer<TestCart> watch(reorder);
        KpOrder::setOrder(reorder);
        QVERIFY(KpOrder::instance() == reorder);
        // Passing null brings back the process's own cart and deletes the re-order at once, so no
        // pointer to it may be used afterwards. The own cart has kept its lines meanwhile.
        KpOrder::setOrder(nullptr);
        QVERIFY(watch.isNull());
        QVERIFY(KpOrder::instance() == own);
        QCOMPARE(own->rowCount(), lines);
        // The own cart lives on after this test, so its line must not be left for the next one.
        own->removeAllOrderItems(true);
    }

    // A mixed cart (9x13 and 10x15: normal prices 30 and 50, unmixed 25 and 45) while a
    // re-order is the current cart: its lines keep the prices the cart charges, whatever the
    // re-order holds.  When it comes back, its views are told, and its unit prices still add up
    // to its total.
    void mixedCartIsRepricedAfterAReorder_data()
    {
        // The rows differ in whether the re-order itself is mixed, because that must not influence
        // the prices of the cart in the background.
        QTest::addColumn<QStringList>("reorderLines");
        QTest::newRow("re-order without lines of its own") << QStringList();
        QTest::newRow("re-order of one format") << QStringList{ "101" };
        QTest::newRow("re-order of the same two formats") << QStringList{ "101", "102" };
    }

    void mixedCartIsRepricedAfterAReorder()
    {
        tester.reset();
        KpOrder::setOrder(nullptr);
        KpOrder* own = KpOrder::instance();
        // The process's own cart may still hold lines from an earlier test or data row, and the
        // prices below are right for exactly these two.
        own->removeAllOrderItems(true);
        addLine(own, "101");
        addLine(own, "102");
        QVERIFY(!own->isGenuine());
        // Two formats make the cart mixed, so the normal prices apply: 30 + 50 = 80. The unmixed
        // prices would give 25 + 45 = 70.
        QCOMPARE(own->totalPrice(false), 80);

        QFETCH(QStringList, reorderLines);
        TestCart* reorder = new TestCart();
        KpOrder::setOrder(reorder);
        for (const QString& id : std::as_const(reorderLines))
            addLine(reorder, id);
        // The re-order is current now, but the own cart still asks itself whether it is mixed.
        // Judged by a re-order of one format, the lines would show 25 and 45 and no longer add up
        // to 80.
        QCOMPARE(own->data(own->index(0), KpOrderItem::PriceRole).toInt(), 30);
        QCOMPARE(own->data(own->index(1), KpOrderItem::PriceRole).toInt(), 50);
        QCOMPARE(own->totalPrice(false), 30 + 50);
        // The re-order's own lines are priced by the re-order.
        if (reorderLines.size() == 1)
            QCOMPARE(reorder->data(reorder->index(0), KpOrderItem::PriceRole).toInt(), 25);
        if (reorderLines.size() == 2)
            QCOMPARE(reorder->data(reorder->index(0), KpOrderItem::PriceRole).toInt(), 30);

        // The spy is set up before the swap, because the signal is sent while setOrder() brings
        // the cart back.
        QSignalSpy changed(own, &QAbstractItemModel::dataChanged);
        KpOrder::setOrder(nullptr);
        QVERIFY(KpOrder::instance() == own);
        // One signal covers rows 0 to 1, so views read the prices of both lines again although the
        // figures have not changed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(own->data(own->index(0), KpOrderItem::PriceRole).toInt(), 30);
        QCOMPARE(own->data(own->index(1), KpOrderItem::PriceRole).toInt(), 50);
        QCOMPARE(own->totalPrice(false), 30 + 50);
        own->removeAllOrderItems(true);
    }
};

// The moc code of the test class is included after this line, because the class is defined in a
// .cpp file and not in a header.
QTEST_MAIN(TestCartOrderData)
#include "tst_cartorderdata.moc"
