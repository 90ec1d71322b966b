// The order operations against the demo order server: server orders and the price check, the
// order XML on the wire, vouchers, payment, costs, invoices, closing, the order history and the
// re-order.
#include <QtGui/QStandardItemModel>
#include <QtTest/QtTest>

#include <memory>

#include <QtXml/QDomDocument>

#include "KpClock.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpCustomer.h"
#include "KpDateItem.h"
#include "KpDemoServerProcess.h"
#include "KpImage.h"
#include "KpNetThread.h"
#include "KpNetworkError.h"
#include "KpNetworkingVARN.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

namespace {

// The texts of the elements below an element, by their path ("order_line[1]/product_id/name"
// for the name of the second line); an element holding elements gives no text of its own.
void collectTexts(const QDomElement& element, const QString& path, QMap<QString, QString>& texts)
{
    QMap<QString, int> seen;
    bool leaf = true;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        leaf = false;
        const int index = seen[child.tagName()]++;
        const QString name = index ? QStringLiteral("%1[%2]").arg(child.tagName()).arg(index) : child.tagName();
        collectTexts(child, path.isEmpty() ? name : path + QLatin1Char('/') + name, texts);
    }
    if (leaf)
        texts.insert(path, element.text());
}

QMap<QString, QString> textsOf(const QDomElement& element)
{
    QMap<QString, QString> texts;
    if (!element.isNull())
        collectTexts(element, QString(), texts);
    return texts;
}

QDomElement at(const QDomDocument& document, const QString& path)
{
    QDomElement e = document.documentElement();
    for (const QString& name : path.split(QLatin1Char('/')))
        e = e.firstChildElement(name);
    return e;
}

} // namespace

class TestOrderOperations : public QObject
{
    Q_OBJECT

private:
    KpDemoServerProcess server;
    QString url;
    std::unique_ptr<KpNetworkingVARN> net;
    KpOrder* cart = nullptr;

    int count(const QString& call) const { return server.calls().count(call); }
    int errorNumber() { return net->getNetworkErrorObject()->errorNumber(); }
    QString dataFile(const QString& relative) const { return QDir(server.dataFolder()).filePath(relative); }
    void useLab(const QMap<QString, QString>& extra = {})
    {
        QMap<QString, QString> elements = { { QStringLiteral("varnserviceurl_http"), url },
                                            { QStringLiteral("varnserviceurl_https"), url },
                                            { QStringLiteral("varnserviceurl_upload"), url },
                                            { QStringLiteral("sileserviceurl"), url },
                                            { QStringLiteral("allowedserverhosts"), QStringLiteral("localhost") } };
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            elements.insert(it.key(), it.value());
        KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")), elements);
        KpNetworkingVARN::resetClassState();
    }
    void saveResumeData() { KpConfig::instance()->setSessionID("S1", "2099-01-01T00:00:00", url, url, url, true); }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QVERIFY(server.start(QString()));
        url = QString::fromLatin1(server.endpoint());
        useLab();
        QString error;
        QVERIFY2(KpTestSupport::downloadMasterData(&error), qPrintable(error));
        QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("1001")));
        KpClock::setSleeper([](int) {});
    }
    void init()
    {
        useLab();
        server.setScenario(QString());
        cart = KpTestSupport::freshCart();
        cart->customer()->set(QStringLiteral("firstname"), QStringLiteral("Jörg"));
        cart->customer()->set(QStringLiteral("lastname"), QStringLiteral("Müller"));
        const KpImagePtr picture = KpImage::newImage(
            KpTestSupport::scratchPath(QStringLiteral("pictures")),
            QFileInfo(KpTestSupport::picturePath(QStringLiteral("beach.jpg"))).fileName());
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 2, picture));
        net.reset(new KpNetworkingVARN);
        QVERIFY(net->requestSessionID(nullptr));
        server.clearCalls();
    }
    void cleanup()
    {
        KpClock::setNow(KpClock::Now());
        net->closeSession();
        net.reset();
    }

    // A second price check after a successful one opens a new server order; the XML the
    // server kept is the client's bytes (one character reference per byte of "ü" on the wire).
    void priceCheck()
    {
        QVERIFY2(net->verifyPrice(cart), qPrintable(net->getErrorString()));
        const QString first = cart->VARNID();
        QVERIFY(!first.isEmpty());
        QVERIFY(cart->orderSent());
        QCOMPARE(net->getOrderID(), first);
        const QByteArray kept = KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/varn_ord.xml").arg(first)));
        QVERIFY(kept.contains("<lastname>M\xc3\xbcller</lastname>"));
        QVERIFY(kept.contains("J\xc3\xb6rg"));
        QVERIFY(!kept.contains("\xc3\x83"));   // not encoded twice

        QVERIFY(net->verifyPrice(cart));
        QVERIFY(cart->VARNID() != first);
        QCOMPARE(count("openOrder"), 2);
        QCOMPARE(count("setVARNOrderXML"), 2);
        // The order the cart went with first is closed before the fresh one is opened.
        QCOMPARE(server.calls().filter(QRegularExpression(QStringLiteral("^(openOrder|closeOrder)$"))),
                 (QStringList{ "openOrder", "closeOrder", "openOrder" }));

        // Refused by the server: the cart is not marked sent.
        QVERIFY(server.setScenario(QStringLiteral("setVARNOrderXML|code|4444|Order refused")));
        QVERIFY(!net->verifyPrice(cart));
        QCOMPARE(errorNumber(), 14444);
        QVERIFY(!cart->orderSent());
    }

    void vouchers_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("number");
        QTest::newRow("none") << QStringList() << true << 0 << 0;
        QTest::newRow("valid") << QStringList{ "DEMO10" } << true << 1 << 0;
        QTest::newRow("stops at the first refused") << QStringList{ "BAD", "DEMO10" } << false << 1 << 14200;
        // A code pasted with Unicode blanks reaches the lab without them.
        QTest::newRow("pasted with a no-break space") << QStringList{ QStringLiteral("DEMO10\u00a0") } << true << 1 << 0;
        QTest::newRow("pasted between an em space and an ideographic space")
            << QStringList{ QStringLiteral("\u2003DEMO\u00a010\u3000") } << true << 1 << 0;
        // Invisible characters a copied code may carry are not part of it either.
        QTest::newRow("pasted with a zero-width space and a byte-order mark")
            << QStringList{ QStringLiteral("\ufeffDEMO\u200b10") } << true << 1 << 0;
        QTest::newRow("pasted with a soft hyphen, a word joiner and a tab")
            << QStringList{ QStringLiteral("DE\u00adMO\u206010\t") } << true << 1 << 0;
    }
    void vouchers()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, result);
        QFETCH(int, calls);
        QFETCH(int, number);
        for (int i = 0; i < codes.size(); ++i)
            cart->setVoucher(i, codes.at(i));
        QCOMPARE(net->verifyVoucher(cart), result);
        QCOMPARE(count("verifyVoucher"), calls);
        QCOMPARE(net->errorOccured() ? errorNumber() : 0, number);
    }

    void payment()
    {
        QString address = QStringLiteral("old"), transaction = QStringLiteral("old");
        QVERIFY2(net->authorizePayment(cart, address, transaction), qPrintable(net->getErrorString()));
        QVERIFY(address.isEmpty());
        QVERIFY(transaction.startsWith(QLatin1Char('T')));
        QVERIFY(!cart->VARNID().isEmpty());
        QCOMPARE(count("openOrder"), 1);
        QCOMPARE(count("verifyPayment"), 1);

        // The same payment of the same order again: authorised once, the answer kept.
        const QString authorised = transaction;
        address = transaction = QStringLiteral("old");
        QVERIFY(net->authorizePayment(cart, address, transaction));
        QCOMPARE(transaction, authorised);
        QCOMPARE(count("verifyPayment"), 1);

        // A fresh order's payment, refused by the server.
        cart->setVARNID(QString());
        QVERIFY(server.setScenario(QStringLiteral("verifyPayment|code|4400|Amount not valid")));
        address = transaction = QStringLiteral("old");
        QVERIFY(!net->authorizePayment(cart, address, transaction));
        QCOMPARE(errorNumber(), 14400);
        QVERIFY(address.isEmpty() && transaction.isEmpty());
    }

    void costs()
    {
        int price = -1, valid = -1;
        double vat = -1;
        QString info;
        QVERIFY2(net->getShipmentCost(cart, &price, &vat, &info), qPrintable(net->getErrorString()));
        QCOMPARE(price, 395);
        QCOMPARE(vat, 1900.0);
        QCOMPARE(info, QStringLiteral("Shipping by mail within 2-3 days"));
        QVERIFY(net->getRebateCost(cart, &price, &vat, &info, &valid));
        QCOMPARE(price, 0);
        QCOMPARE(valid, 0);
        QVERIFY(info.isEmpty());

        // A failure leaves the out-parameters alone.
        QVERIFY(server.setScenario(QStringLiteral("getShipmentCost|drop")));
        price = 7;
        QVERIFY(!net->getShipmentCost(cart, &price, &vat, &info));
        QCOMPARE(price, 7);
        QCOMPARE(errorNumber(), 999);
    }

    void invoices()
    {
        // The server's price is that of the order document it got; the cart changed since.
        const int sent = cart->totalPrice(false);
        QVERIFY(sent > 0);
        QVERIFY(net->verifyPrice(cart));
        const KpImagePtr picture = KpImage::newImage(
            KpTestSupport::scratchPath(QStringLiteral("pictures")),
            QFileInfo(KpTestSupport::picturePath(QStringLiteral("hills.jpg"))).fileName());
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, picture));
        QVERIFY(cart->totalPrice(false) != sent);
        QVERIFY2(net->getOrderInvoice(cart), qPrintable(net->getErrorString()));
        QCOMPARE(cart->verifiedPrice(), sent);
        QVERIFY(cart->serverOrderData().contains(QStringLiteral("<!-- invoice")));

        // An earlier order's invoice opens a session of its own, logged in as the account the
        // order belongs to, and closes it.
        cart->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        cart->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        QString invoice;
        QVERIFY(net->getOrderInvoice(QStringLiteral("699001"), invoice));
        QVERIFY(invoice.contains(QStringLiteral("699001")));
        QVERIFY(KpNetworkingVARN::currentSessionID().isEmpty());
        QVERIFY(!KpNetworkingVARN::relocated());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("resumeKept");
        QTest::newRow("no answer on both tries") << "closeOrder|drop|||2" << int(KpNetworking::NoAnswer) << 2 << true;
        QTest::newRow("second try answers") << "closeOrder|drop|||1" << int(KpNetworking::ServerError) << 2 << true;
        QTest::newRow("files missing") << "" << int(KpNetworking::ServerError) << 1 << true;
        QTest::newRow("voucher used elsewhere") << "closeOrder|code|4050|Voucher used" << int(KpNetworking::OfferChanged)
                                                << 1 << true;
        QTest::newRow("closed") << "closeOrder|code|0|OK" << int(KpNetworking::Success) << 1 << false;
    }
    // The cart forgets its server order at once; the saved session of an interrupted upload
    // goes only when the server has closed the order.
    void closing()
    {
        QFETCH(QString, scenario);
        QFETCH(int, result);
        QFETCH(int, calls);
        QFETCH(bool, resumeKept);
        QVERIFY(net->verifyPrice(cart));
        saveResumeData();
        cart->setInvoiceNumber(QStringLiteral("none"));
        QVERIFY(server.setScenario(scenario));
        server.clearCalls();
        QSignalSpy texts(net.get(), &KpNetworking::uploadText);
        QCOMPARE(int(net->verifyOrder(cart, 2)), result);
        QCOMPARE(count("closeOrder"), calls);
        QCOMPARE(texts.size(), calls);
        QVERIFY(cart->VARNID().isEmpty());
        QVERIFY(!cart->orderSent());
        QVERIFY(net->getOrderID().isEmpty());
        QCOMPARE(!KpConfig::instance()->sessionID().isEmpty(), resumeKept);
        QCOMPARE(cart->invoiceNumber() != QLatin1String("none"), result == KpNetworking::Success);
    }

    // The order closed after all files arrived carries its invoice number.
    void closingWithInvoiceNumber()
    {
        cart = KpTestSupport::freshCart();   // no lines: the server expects no files
        QVERIFY(net->verifyPrice(cart));
        const QString id = cart->VARNID();
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
        QCOMPARE(cart->invoiceNumber(), QStringLiteral("R-") + id);
    }

    // A fetch of the changed offer that got no answer leaves an error behind; the closing the
    // server then confirms with its invoice number is a success all the same.
    void closingConfirmedAfterAFailedCall()
    {
        cart = KpTestSupport::freshCart();   // no lines: the server expects no files
        QVERIFY(net->verifyPrice(cart));
        const QString id = cart->VARNID();
        QVERIFY(server.setScenario(QStringLiteral("getOrderInvoice|drop|||1")));
        QVERIFY(!net->getOrderInvoice(cart));
        QVERIFY(net->errorOccured());
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
        QCOMPARE(cart->invoiceNumber(), QStringLiteral("R-") + id);
        QVERIFY(!net->errorOccured());
    }

    void history()
    {
        KpClock::setNow([] { return QDateTime(QDate(2026, 6, 30), QTime(12, 0)); });
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("history.txt")),
                                         "800001|Unpaid|2026-06-01 10:00:00|new|100||1\n"
                                         "800002|Failed long ago|2026-05-30 11:00:00|error|200|R-2|0\n"
                                         "800003|Failed lately|2026-06-29 11:00:00|error|300|R-3|0\n"
                                         "800004|Strange Größe Bäume \U0001F600|2026-06-20 09:00:00|lost|400|R-4|1\n"));
        // The history is the demo account's: listed to its login only.
        cart->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        cart->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        QStandardItemModel model;
        QVERIFY2(net->fillModelWithOrderHistory(model), qPrintable(net->getErrorString()));
        // Orders closed by earlier tests come between the demo lab's order and the extra entries.
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.item(row, 4)->text();
        QCOMPARE(ids.first(), QStringLiteral("699001"));
        QCOMPARE(ids.mid(ids.size() - 2), (QStringList{ "800003", "800004" }));
        QCOMPARE(model.columnCount(), 12);
        QCOMPARE(model.item(0, 0)->text(), url);
        QCOMPARE(model.item(0, 9)->text(), QStringLiteral("Order sent"));
        QCOMPARE(model.item(0, 10)->text(), QStringLiteral("yes"));
        QCOMPARE(model.item(0, 11)->text(), QStringLiteral("1"));
        const int young = model.rowCount() - 2, strange = model.rowCount() - 1;
        QCOMPARE(model.item(young, 9)->text(), QStringLiteral("Error"));
        QCOMPARE(model.item(young, 11)->text(), QString());
        QCOMPARE(model.item(strange, 9)->text(), QStringLiteral("[lost]"));
        QCOMPARE(model.item(strange, 5)->text(), QStringLiteral("Strange Größe Bäume \U0001F600"));
        QCOMPARE(static_cast<KpDateItem*>(model.item(strange, 7))->date(), QDate(2026, 6, 20));
        QVERIFY(KpNetworkingVARN::currentSessionID().isEmpty());
        QFile::remove(dataFile(QStringLiteral("history.txt")));
    }

    // With a relocator, every server of its list is asked in turn until one fails; the
    // addresses of the run are restored afterwards.
    void historyOfServerList_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("both answer") << false;
        QTest::newRow("first fails") << true;
    }
    void historyOfServerList()
    {
        QFETCH(bool, firstFails);
        useLab({ { QStringLiteral("relocatorserviceurl"), url } });
        const QString local = QString(url).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
        const QString dead = QStringLiteral("http://127.0.0.1:%1/cgi-bin/SOAPqlm").arg(KpDemoServerProcess::freePort());
        const QString first = firstFails ? dead : local;
        net.reset(new KpNetworkingVARN);
        cart->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        cart->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        const QStringList before = KpNetworkingVARN::serviceAddresses();
        QVERIFY(server.setScenario(QStringLiteral("getServerList|addresses||%1 %1 %1 %1;%2 %2 %2 %2")
                                       .arg(first, url)));
        QStandardItemModel model;
        QCOMPARE(net->fillModelWithOrderHistory(model), !firstFails);
        if (firstFails) {
            QCOMPARE(model.rowCount(), 0);
        } else {
            // The same server twice: its rows twice, each with the addresses asked.
            QVERIFY(model.rowCount() >= 2 && model.rowCount() % 2 == 0);
            QCOMPARE(model.item(0, 0)->text(), local);
            QCOMPARE(model.item(model.rowCount() - 1, 0)->text(), url);
        }
        QCOMPARE(KpNetworkingVARN::serviceAddresses(), before);
        QVERIFY(!KpNetworkingVARN::relocated());
        net->clearError();
        QVERIFY(net->requestSessionID(nullptr));
    }

    void reorder()
    {
        // The re-order sets the current cart aside; the program has no other cart aside then.
        KpOrder::setOrder(nullptr);
        cart = KpOrder::instance();
        // The order is the demo account's: ordered again by its login only.
        cart->customer()->set(QStringLiteral("username"), QStringLiteral("demo"));
        cart->customer()->set(QStringLiteral("password"), QStringLiteral("demo"));
        QVERIFY2(net->prepareReorder(QStringLiteral("699001")), qPrintable(net->getErrorString()));
        auto* reorder = dynamic_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
        QVERIFY(reorder);
        QCOMPARE(reorder->reorderID(), QStringLiteral("RE-699001"));
        net->finishReorder();
        QCOMPARE(KpOrder::instance(), cart);

        QVERIFY(server.setScenario(QStringLiteral("prepareReorder|code|0|OK")));
        QVERIFY(!net->prepareReorder(QStringLiteral("699001")));
        QCOMPARE(errorNumber(), 3400);
        QCOMPARE(KpOrder::instance(), cart);
    }

    // An order placed here and ordered again: the lab gets the same texts in the re-order's
    // document, umlauts, "ß" and characters beyond the Basic Multilingual Plane included, also
    // when the server was started again in between.  The re-order takes over the buyer, the
    // delivery address, the optimise flag, the order lines, the files and the price; the notes
    // are the re-order's own (typed again here).
    void reorderKeepsTheTexts()
    {
        const QString product = QStringLiteral("9x13 Größe \U0001F600");
        const QString picture = QStringLiteral("Bäume \U0001F600");
        const QString note = QStringLiteral("Bitte mit weißem Rand \U0001F600");
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("maindata.txt")),
                                         QStringLiteral("product|1913|%1|13|9|29\n").arg(product).toUtf8()));
        QString error;
        QVERIFY2(KpTestSupport::downloadMasterData(&error), qPrintable(error));
        QVERIFY(KpProductList::productList()->findProductByID(QStringLiteral("1913")));
        const QString germany = KpCountryList::instance()->country(QStringLiteral("DE"));
        QVERIFY(!germany.isEmpty());

        // The re-order sets the current cart aside; the program has no other cart aside then.
        KpOrder::setOrder(nullptr);
        cart = KpOrder::instance();
        QVERIFY(cart->isEmpty());
        KpCustomer* buyer = cart->customer();
        buyer->set(QStringLiteral("firstname"), QStringLiteral("Jörg"));
        buyer->set(QStringLiteral("lastname"), QStringLiteral("Weiß-Müller \U0001F600"));
        buyer->set(QStringLiteral("street"), QStringLiteral("Große Straße 1"));
        buyer->set(QStringLiteral("zip"), QStringLiteral("50667"));
        buyer->set(QStringLiteral("city"), QStringLiteral("Köln"));
        buyer->set(QStringLiteral("country"), germany);
        buyer->set(QStringLiteral("email"), QStringLiteral("joerg@example.test"));
        cart->setReceiveHow(KpDeliveryMethods::MAIL);
        cart->setDifferentDeliveryAddress(true);
        KpCustomer* recipient = cart->deliveryAddress();
        recipient->set(QStringLiteral("firstname"), QStringLiteral("Zoë"));
        recipient->set(QStringLiteral("lastname"), QStringLiteral("Groß \U0001F600"));
        recipient->set(QStringLiteral("company"), QStringLiteral("Bäckerei Fuß"));
        recipient->set(QStringLiteral("street"), QStringLiteral("Hauptstraße 5"));
        recipient->set(QStringLiteral("zip"), QStringLiteral("80331"));
        recipient->set(QStringLiteral("city"), QStringLiteral("München"));
        recipient->set(QStringLiteral("country"), germany);
        cart->setNoteText(QStringLiteral("general"), note);
        const KpImagePtr image = KpImage::newImage(
            KpTestSupport::scratchPath(QStringLiteral("pictures")),
            QFileInfo(KpTestSupport::picturePath(picture + QStringLiteral(".jpg"))).fileName());
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1913"), 3, image));
        QVERIFY2(cart->createOptimizedImages(nullptr, &error), qPrintable(error));

        // The earlier order: sent, its pictures uploaded, closed with an invoice.
        QVERIFY2(net->verifyPrice(cart), qPrintable(net->getErrorString()));
        const QString first = cart->VARNID();
        {
            KpNetThread upload(false, net.get(), cart);
            upload.start();
            upload.waitAndProcessEvents();
        }
        QVERIFY2(!net->errorOccured(), qPrintable(net->getErrorString()));
        QCOMPARE(net->verifyOrder(cart, 2), KpNetworking::Success);
        const QByteArray firstBytes = KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/varn_ord.xml").arg(first)));
        QDomDocument earlier;
        QVERIFY(earlier.setContent(firstBytes));
        QCOMPARE(at(earlier, QStringLiteral("order/order_lines/order_line/product_id/name")).text(), product);
        QCOMPARE(at(earlier, QStringLiteral("order/files/file/original_name")).text(), picture);
        QCOMPARE(at(earlier, QStringLiteral("order/buyer/lastname")).text(), QStringLiteral("Weiß-Müller \U0001F600"));
        QCOMPARE(at(earlier, QStringLiteral("order/deliveries/delivery/mail/recipient/street")).text(),
                 QStringLiteral("Hauptstraße 5"));
        QCOMPARE(at(earlier, QStringLiteral("order/notes/general")).text(), note);

        for (const bool restarted : { false, true }) {
            if (restarted) {
                QVERIFY(server.restart());
                net.reset(new KpNetworkingVARN);
            }
            const QString round = restarted ? QStringLiteral("after a restart") : QStringLiteral("at once");
            QVERIFY2(net->prepareReorder(first), qPrintable(net->getErrorString()));
            auto* reorder = dynamic_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance());
            QVERIFY(reorder);
            // What the reader took over, as the customer sees it in the wizard.
            QCOMPARE(reorder->customer()->get(QStringLiteral("lastname")), QStringLiteral("Weiß-Müller \U0001F600"));
            QCOMPARE(reorder->customer()->get(QStringLiteral("street")), QStringLiteral("Große Straße 1"));
            QCOMPARE(reorder->customer()->get(QStringLiteral("city")), QStringLiteral("Köln"));
            QVERIFY(reorder->differentDeliveryAddress());
            QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("firstname")), QStringLiteral("Zoë"));
            QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("lastname")), QStringLiteral("Groß \U0001F600"));
            QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("company")), QStringLiteral("Bäckerei Fuß"));
            QCOMPARE(reorder->deliveryAddress()->get(QStringLiteral("city")), QStringLiteral("München"));
            reorder->setReceiveHow(KpDeliveryMethods::MAIL);
            reorder->setNoteText(QStringLiteral("general"), note);

            QVERIFY2(net->verifyPrice(reorder), qPrintable(net->getErrorString()));
            const QString second = reorder->VARNID();
            QVERIFY(second != first);
            const QByteArray secondBytes =
                KpTestSupport::readFile(dataFile(QStringLiteral("uploads/%1/varn_ord.xml").arg(second)));
            QVERIFY2(!secondBytes.contains("\xc3\x83") && !secondBytes.contains("\xc3\x82"), qPrintable(round));
            QDomDocument again;
            QVERIFY(again.setContent(secondBytes));

            // Field by field: what the re-order takes over is the earlier order's, and the
            // files gain only their origin on the server.
            for (const char* section : { "order/order_lines", "order/price", "order/buyer",
                                         "order/deliveries/delivery/mail", "order/attributes", "order/notes" }) {
                const QString path = QString::fromLatin1(section);
                const QMap<QString, QString> before = textsOf(at(earlier, path));
                QVERIFY2(!before.isEmpty(), section);
                QCOMPARE(textsOf(at(again, path)), before);
            }
            QMap<QString, QString> files = textsOf(at(again, QStringLiteral("order/files")));
            QCOMPARE(files.value(QStringLiteral("file/server_origin/ID")), QStringLiteral("RE-") + first);
            files.remove(QStringLiteral("file/server_origin/ID"));
            files.remove(QStringLiteral("file/server_origin/name"));
            QCOMPARE(files, textsOf(at(earlier, QStringLiteral("order/files"))));
            QCOMPARE(at(again, QStringLiteral("order/order_lines/order_line/product_id/name")).text(), product);
            QCOMPARE(at(again, QStringLiteral("order/files/file/original_name")).text(), picture);

            net->finishReorder();
            QCOMPARE(KpOrder::instance(), cart);
        }
        QFile::remove(dataFile(QStringLiteral("maindata.txt")));
    }
};

QTEST_MAIN(TestOrderOperations)
#include "tst_orderops.moc"
