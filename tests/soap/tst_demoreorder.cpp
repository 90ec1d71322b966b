// A re-order through the demo order server: its answer to prepareReorder is read by the
// re-order reader, for the order of its history and for an order closed in the same run.
#include "KpProductList.h"
#include <QtCore/QScopeGuard>
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "KpCustomer.h"
#include "KpDemoServerProcess.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpSoapCompat.h"
#include "OrderXmlTestSupport.h"
#include "varnH.h"

using namespace varn;
using namespace OrderXmlTest;

class TestDemoReorder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir data;
    KpDemoServerProcess server;
    struct soap *soap = nullptr;
    QByteArray url;

    char *s(const QByteArray &text) { return KpSoapCompat::text(soap, text.constData()); }
    QByteArray openSession()
    {
        const QByteArrayList fields{ "2", "Lumora", "04090000", "4.9.0", "linux", "Linux", "1", "", "", "", "02021400",
                                     "", "", "", "", "", "image", "image", "4711", "", "KA1", "", "de", "DE", "",
                                     "0", "20050101000000", "0", "1" };
        varn__openSessionLightResponse r;
        if (soap_call_varn__openSessionLight(soap, url.constData(), "", s(fields.join('&')), r) != SOAP_OK || !r.sessionID)
            return QByteArray();
        return QByteArray(r.sessionID);
    }
    // The fixture's document with umlauts, "ß" and a character beyond the Basic Multilingual
    // Plane in the buyer's name, a product's name and a file's name.
    static QString withTexts(QString document)
    {
        document.replace(QStringLiteral("<lastname>Roth</lastname>"), QStringLiteral("<lastname>Roth-Weiß \U0001F600</lastname>"));
        document.replace(QStringLiteral("<name>Print 13x18</name>"), QStringLiteral("<name>9x13 Größe \U0001F600</name>"));
        document.replace(QStringLiteral("00000003.jpg"), QStringLiteral("Bäume \U0001F600.jpg"));
        return document;
    }
    QByteArray readBytes(const QString &relative) const
    {
        QFile f(QDir(data.path()).filePath(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Logs the session in as an account; the code the server answers ("0": accepted).
    QString logIn(const QByteArray &sid, const QByteArray &login, const QByteArray &password)
    {
        varn__authorizeSessionResponse r;
        if (soap_call_varn__authorizeSession(soap, url.constData(), "", s(sid), s(login), s(password), r) != SOAP_OK)
            return QString();
        return QString::fromUtf8(r.returnCode && r.returnCode->ID ? r.returnCode->ID : "");
    }
    // The answer to prepareReorder: code, re-order ID, order XML.
    QStringList prepareReorder(const QByteArray &sid, const QByteArray &orderID)
    {
        varn__prepareReorderResponse r;
        if (soap_call_varn__prepareReorder(soap, url.constData(), "", s(sid), s(orderID), r) != SOAP_OK)
            return {};
        return { QString::fromUtf8(r.returnCode && r.returnCode->ID ? r.returnCode->ID : ""),
                 QString::fromUtf8(r.reorderID ? r.reorderID : ""), QString::fromUtf8(r.VARNOrderXML ? r.VARNOrderXML : "") };
    }

private slots:
    void initTestCase()
    {
        initEnvironment();
        QVERIFY(data.isValid());
        QVERIFY(server.start(data.path()));
        url = server.endpoint();
    }
    void init()
    {
        resetPictures();
        soap = soap_new();
        KpSoapCompat::prepareOrderServerContext(soap);
    }
    void cleanup()
    {
        soap_destroy(soap);
        soap_end(soap);
        soap_free(soap);
        soap = nullptr;
    }

    // The order of the history comes back as an order document that the reader takes.
    void historyOrderIsReadBack()
    {
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        QCOMPARE(logIn(sid, "demo", "demo"), QStringLiteral("0"));
        const QStringList answer = prepareReorder(sid, "699001");
        QCOMPARE(answer.value(0), QStringLiteral("0"));
        QCOMPARE(answer.value(1), QStringLiteral("RE-699001"));
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(KpOrderVARNXMLDecoder::tryNew(answer.value(1), answer.value(2)));
        QVERIFY(reorder);
        QCOMPARE(reorder->customer()->get(QStringLiteral("lastname")), QStringLiteral("Mustermann"));
        QCOMPARE(reorder->customer()->get(QStringLiteral("city")), QStringLiteral("Köln"));
        // Its recipient is the buyer's own address: no different delivery address.
        QVERIFY(!reorder->differentDeliveryAddress());

        // The demo account's order is of the demo lab's products: the cart has the demo lab's
        // price list while it is written.
        QVERIFY(KpTestSupport::installConfigFile(QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml"),
                                                 QStringLiteral("productlist.xml")));
        KpProductList::resetInstance();
        auto restore = qScopeGuard([] { installMasterData(); });
        TestBuilder builder(reorder.get());
        const QString text = builder.buildAll();
        QVERIFY2(!text.isEmpty(), qPrintable(builder.errorText()));
        const QDomElement order = parse(text).documentElement().firstChildElement(QStringLiteral("order"));
        QCOMPARE(order.firstChildElement(QStringLiteral("order_lines")).childNodes().count(), 1);
        QCOMPARE(textAt(order, QStringLiteral("files/file/server_origin/ID")), QStringLiteral("RE-699001"));
        QCOMPARE(textAt(order, QStringLiteral("price/amount")), QStringLiteral("433"));
    }

    // An order sent and closed in this run is answered with the document it was sent with, in
    // the program's form on the wire (each byte of a multi-byte character one character
    // reference) and as plain UTF-8 alike; the server keeps it and reads its files as that text.
    // An open or unknown order cannot be ordered again.
    void closedOrderIsReadBack_data()
    {
        QTest::addColumn<bool>("referencePerByte");
        QTest::newRow("one reference per byte") << true;
        QTest::newRow("UTF-8") << false;
    }
    void closedOrderIsReadBack()
    {
        QFETCH(bool, referencePerByte);
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        varn__openOrderResponse opened;
        QCOMPARE(soap_call_varn__openOrder(soap, url.constData(), "", s(sid), opened), int(SOAP_OK));
        const QByteArray orderID(opened.orderID);
        const QString sent = withTexts(readText(fixture(QStringLiteral("reorder/outlet_form.xml"))));
        QVERIFY(sent.contains(QStringLiteral("Bäume \U0001F600.jpg")));
        varn__setVARNOrderXMLResponse xml;
        if (referencePerByte)
            soap_clr_omode(soap, SOAP_C_UTFSTRING);
        QCOMPARE(soap_call_varn__setVARNOrderXML(soap, url.constData(), "", s(sid), s(sent.toUtf8()), xml), int(SOAP_OK));
        soap_set_omode(soap, SOAP_C_UTFSTRING);
        QCOMPARE(QByteArray(xml.returnCode->ID), QByteArray("0"));
        QCOMPARE(readBytes(QStringLiteral("uploads/%1/varn_ord.xml").arg(QString::fromLatin1(orderID))), sent.toUtf8());
        QCOMPARE(prepareReorder(sid, orderID).value(0), QStringLiteral("4600"));

        varn__getNextFilesResponse next;
        QCOMPARE(soap_call_varn__getNextFiles(soap, url.constData(), "", s(sid), next), int(SOAP_OK));
        QVERIFY(next.files);
        QStringList asked;
        for (int i = 0; i < next.files->__size; ++i) {
            asked << QString::fromUtf8(next.files->__ptr[i]->filename);
            varn__setFileInlineResponse up;
            QCOMPARE(soap_call_varn__setFileInline(soap, url.constData(), "", s(sid), next.files->__ptr[i]->filename, 3,
                                                   s("image/jpeg"), s("AQID"), up),
                     int(SOAP_OK));
        }
        QCOMPARE(asked, QStringList({ QStringLiteral("Bäume \U0001F600.jpg"), QStringLiteral("book.pdf") }));
        QVERIFY(QFileInfo::exists(QDir(data.path()).filePath(
            QStringLiteral("uploads/%1/Bäume \U0001F600.jpg").arg(QString::fromLatin1(orderID)))));
        varn__NamedID mode;
        mode.ID = s("close");
        mode.name = s("");
        varn__closeOrderResponse closed;
        QCOMPARE(soap_call_varn__closeOrder(soap, url.constData(), "", s(sid), &mode, closed), int(SOAP_OK));
        QCOMPARE(QByteArray(closed.returnCode->ID), QByteArray("0"));

        const QStringList answer = prepareReorder(sid, orderID);
        QCOMPARE(answer.value(0), QStringLiteral("0"));
        QCOMPARE(answer.value(2), sent);
        std::unique_ptr<KpOrderVARNXMLDecoder> reorder(KpOrderVARNXMLDecoder::tryNew(answer.value(1), answer.value(2)));
        QVERIFY(reorder);
        QCOMPARE(reorder->customer()->get(QStringLiteral("lastname")), QStringLiteral("Roth-Weiß \U0001F600"));
        QCOMPARE(reorder->customer()->get(QStringLiteral("company")), QStringLiteral("Roth & Söhne"));
        QCOMPARE(prepareReorder(sid, "123").value(0), QStringLiteral("4600"));
    }

    // An order that an earlier version of the server kept with one character per byte of the
    // program's UTF-8 is answered as the text it is once the server has started again.
    void orderOfAnEarlierServerIsReadBack()
    {
        const QByteArray sid = openSession();
        QVERIFY(!sid.isEmpty());
        const QString sent = withTexts(readText(fixture(QStringLiteral("reorder/outlet_form.xml"))));
        const QJsonObject entry{ { QStringLiteral("orderID"), QStringLiteral("690777") },
                                 { QStringLiteral("orderXML"), QString::fromLatin1(sent.toUtf8()) },
                                 { QStringLiteral("expectedFiles"), QJsonArray() },
                                 { QStringLiteral("storedFiles"), QJsonObject() },
                                 { QStringLiteral("invoiceNumber"), QStringLiteral("R-690777") },
                                 { QStringLiteral("closedAt"), QStringLiteral("2024-07-02 09:00:00") },
                                 { QStringLiteral("closed"), true },
                                 { QStringLiteral("sessionID"), QString::fromLatin1(sid) },
                                 { QStringLiteral("login"), QString() },
                                 { QStringLiteral("counter"), 0 } };
        QDir(data.path()).mkpath(QStringLiteral("orders"));
        QFile file(QDir(data.path()).filePath(QStringLiteral("orders/690777.json")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact)) > 0);
        file.close();
        QVERIFY(server.restart());
        url = server.endpoint();

        const QStringList answer = prepareReorder(sid, "690777");
        QCOMPARE(answer.value(0), QStringLiteral("0"));
        QCOMPARE(answer.value(2), sent);
    }
};

QTEST_MAIN(TestDemoReorder)
#include "tst_demoreorder.moc"
