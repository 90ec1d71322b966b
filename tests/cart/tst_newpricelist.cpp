// The cart after the lab's price list was replaced: every way a new price list arrives (the
// order wizards' login, the price-list update, a re-order's login, the check at start) leaves
// the cart choosing from the new offer, and a refusal says why.
#include <QDir>
#include <QTest>

#include <memory>

#include "CartTestSupport.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpNetworking.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpUpdateWizard.h"
#include "KpVersionInfo.h"
#include "KpWizardOrderNet.h"

using namespace CartTest;

namespace {

// The lab's list before: 101 listed as a type the cart never offers (under another name),
// no 10x15 at all, and the poster under another name; as the demo lab's own list was.
QString earlierList()
{
    QString xml = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
    for (const char* id : { "102", "103" }) {
        const int at = xml.indexOf(QStringLiteral("<productID>%1</productID>").arg(QLatin1String(id)));
        const int start = xml.lastIndexOf(QStringLiteral(" <product>"), at);
        const QString closing = QStringLiteral("</product>\n");
        const int end = xml.indexOf(closing, at) + closing.size();
        xml.remove(start, end - start);
    }
    xml.replace(QStringLiteral("<productID>101</productID><type>image</type>"),
                QStringLiteral("<productID>101</productID><type>print</type>"));
    xml.replace(QStringLiteral("<description>9x13</description>"),
                QStringLiteral("<description>Print 10x15 cm</description>"));
    xml.replace(QStringLiteral("<description>Poster</description>"),
                QStringLiteral("<description>Poster 30x45 cm</description>"));
    return xml;
}

// The lab's server as the price-list runs meet it: the program's version suits it, and its
// price list is the text given (written where the download puts it); the other master data
// stay as they are.
class LabNet : public KpNetworking
{
public:
    QString priceList;
    bool checkLatestVersion(QString*, QString*, QString*, QString*, QString*) override { return true; }
    bool requestSessionID(KpOrder*) override { return true; }
    bool updateProductList() override
    {
        return KpTestSupport::writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")),
                                        priceList.toUtf8());
    }
    bool updateCountryList() override { return true; }
    bool updateStoreList() override { return true; }
    bool updateGroupSetList() override { return true; }
    bool updateDeliveryMethods() override { return true; }
    bool updateCreditCardList() override { return true; }
    bool updateResources(QStringList*) override { return true; }
};

// The price-list update of the Order menu (or, at start, of the expiry check) against the lab.
class UpdateRun : public KpProductUpdateWizard
{
public:
    UpdateRun(bool atStartup, KpNetworking* lab) : KpProductUpdateWizard(atStartup)
    {
        delete networking;
        networking = lab;
    }
    ~UpdateRun() override { networking = nullptr; }
};

const char* const groupSets = "<content><groupset><groupsetID>1</groupsetID><productGroups><productGroup>"
                              "<name>prints</name></productGroup></productGroups></groupset></content>";

} // namespace

class TestNewPriceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }

    void cleanup()
    {
        QFile::remove(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")));
        useConfig(QString());
        useCatalogue();
        KpTR::setSourceLanguage(QStringLiteral("en"));
    }

    void addsAfterTheNewPriceList_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("groups");
        for (const char* road : { "order wizard login", "re-order login", "price-list update",
                                  "price-list check at start", "price list without its group sets" }) {
            for (const bool full : { false, true }) {
                const bool groups = QByteArray(road) == "price list without its group sets";
                QTest::addRow("%s, %s cart", road, full ? "full" : "empty") << QString::fromLatin1(road) << full
                                                                            << groups;
            }
        }
    }

    // The start read the cart under the earlier list, which left out its 9x13 line; then a new
    // price list offers 9x13 again.  "Add all" puts the pictures into the cart, into an empty
    // one as into one that holds a line, without a box: the cart chooses from the new offer.
    void addsAfterTheNewPriceList()
    {
        QFETCH(QString, road);
        QFETCH(bool, full);
        QFETCH(bool, groups);
        if (groups) {
            writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml")), groupSets);
            useConfig(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
        }
        useCatalogue(earlierList());
        KpOrder* cart = freshCart();

        // The cart the customer left: a 9x13 line, and for a full cart a poster line.
        QStringList lines{ QStringLiteral("##Version_0500") };
        {
            KpOrderItem* print = addLine(cart, QStringLiteral("201"), 1, QStringLiteral("print.jpg"));
            QVERIFY(print);
            QString nineByThirteen = KpAbstractOrder::lineForItem(print);
            QStringList fields = nineByThirteen.split(QLatin1Char('\t'));
            fields[4] = QStringLiteral("9x13");
            fields[10] = QStringLiteral("101");
            lines << fields.join(QLatin1Char('\t'));
            if (full)
                lines << KpAbstractOrder::lineForItem(print);
            cart->removeAllOrderItems(true);
        }
        writeFile(currentCartPath(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toLatin1());
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), full ? 1 : 0);
        QCOMPARE(boxTexts().size(), 1); // the start's box for the line left out
        boxTexts().clear();

        LabNet lab;
        lab.priceList = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
        KpVersionInfo::reset();
        bool updated = false;
        if (road == QLatin1String("order wizard login")) {
            QVERIFY(KpWizardOrderNet::startSession(&lab, *cart, nullptr, &updated, nullptr));
        } else if (road == QLatin1String("re-order login")) {
            // The re-order's wizard logs in for the order the server prepared, not for this cart.
            std::unique_ptr<KpOrderVARNXMLDecoder> reorder(
                KpOrderVARNXMLDecoder::tryNew(QStringLiteral("R-1"), QStringLiteral("<varn><order/></varn>")));
            QVERIFY(reorder);
            QVERIFY(KpWizardOrderNet::startSession(&lab, *reorder, nullptr, &updated, nullptr));
        } else if (road == QLatin1String("price-list update")) {
            UpdateRun run(false, &lab);
            QVERIFY(run.requestViaNetwork(nullptr));
        } else if (road == QLatin1String("price-list check at start")) {
            UpdateRun run(true, &lab);
            QVERIFY(run.requestViaNetwork(nullptr));
        } else {
            QVERIFY(KpProductList::productList()->updateViaNet(&lab));
        }
        QVERIFY(KpProductList::productList()->offers(QStringLiteral("9x13")));
        QVERIFY(boxTexts().isEmpty());

        const int before = cart->rowCount();
        cart->addFiles({ picturePath("first.jpg"), picturePath("second.jpg") }, true, nullptr);
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(cart->rowCount(), before + 2);
        for (int row = before; row < cart->rowCount(); ++row) {
            const KpOrderItem* added = cart->orderItems().at(row);
            QVERIFY2(KpProductList::productList()->offers(added->product()), qPrintable(added->product()));
            QVERIFY(added->isOffered());
        }
    }

    void refusalNamesItsReason_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");
        QTest::newRow("English")
            << "en"
            << "Product not offered.|<qt>The lab's current price list does not offer the product "
               "\"Letter %1 &amp; &lt;b&gt;\". Please choose another product.</qt>";
        QTest::newRow("German")
            << "de"
            << "Produkt nicht angeboten.|<qt>Die aktuelle Preisliste des Labors bietet das Produkt "
               "\"Letter %1 &amp; &lt;b&gt;\" nicht an. Bitte wählen Sie ein anderes Produkt.</qt>";
    }

    // A product the price list lists but does not offer for the cart (a shipment product, its
    // name as the lab typed it) is refused with that reason, also for an empty cart; nothing is
    // added.
    void refusalNamesItsReason()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        QString xml = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
        xml.replace(QStringLiteral("<description>Letter</description>"),
                    QStringLiteral("<description>Letter %1 &amp; &lt;b&gt;</description>"));
        useCatalogue(xml);
        KpTR::setSourceLanguage(language);
        KpOrder* cart = freshCart();
        KpAbstractProduct* letter = KpProductList::productList()->findProductByID(QStringLiteral("901"));
        QVERIFY(letter);
        QCOMPARE(letter->name(), QStringLiteral("Letter %1 & <b>"));
        cart->addFiles({ picturePath("letter.jpg") }, true, letter);
        QCOMPARE(cart->rowCount(), 0);
        QCOMPARE(boxTexts(), QStringList{ box });
    }
};

QTEST_MAIN(TestNewPriceList)
#include "tst_newpricelist.moc"
