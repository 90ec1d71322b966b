// Master data, resources, the resource check and plug-ins from the demo order server.
#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include <memory>

#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpDownloadCheck.h"
#include "KpNetworkError.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworkingVARN.h"
#include "KpProductList.h"
#include "KpStoreList.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"

class TestDownloads : public QObject
{
    Q_OBJECT

private:
    KpDemoServerProcess server;
    std::unique_ptr<KpNetworkingVARN> net;

    QString configFile(const QString& name) const { return KpConfig::instance()->addConfigPath(name); }
    QString dataFile(const QString& relative) const { return QDir(server.dataFolder()).filePath(relative); }

private slots:
    void initTestCase()
    {
        KpTestSupport::useTestHome(KpTestSupport::scratchPath(QStringLiteral("home")));
        KpTR::setSourceLanguage(QStringLiteral("en"));
        QVERIFY(server.start(QString()));
        const QString url = QString::fromLatin1(server.endpoint());
        KpTestSupport::useTestLabConfig(KpTestSupport::scratchPath(QStringLiteral("lab.xml")),
                                        { { QStringLiteral("varnserviceurl_http"), url },
                                          { QStringLiteral("varnserviceurl_https"), url },
                                          { QStringLiteral("varnserviceurl_upload"), url },
                                          { QStringLiteral("sileserviceurl"), url } });
        KpNetworkingVARN::resetClassState();
        QDir().mkpath(KpConfig::instance()->addConfigPath(QString()));
    }
    void init()
    {
        server.setScenario(QString());
        net.reset(new KpNetworkingVARN);
        QVERIFY(net->requestSessionID(nullptr));
    }
    void cleanup()
    {
        net->closeSession();
        net.reset();
    }

    void masterDataFiles()
    {
        const QStringList names = { "productlist.xml", "countrylist.xml", "dealerlist.xml", "deliverymethods.xml",
                                    "groupsets.xml", "creditcardtypes.xml" };
        for (const QString& n : names)
            QFile::remove(configFile(n));
        QVERIFY2(net->updateProductList(), qPrintable(net->getErrorString()));
        for (const QString& n : names)
            QVERIFY2(QFileInfo(configFile(n)).size() > 0, qPrintable(n));
        const QByteArray products = KpTestSupport::readFile(configFile(QStringLiteral("productlist.xml")));
        QVERIFY2(products.startsWith("<content lastchange=\""), products.left(80).constData());
        QCOMPARE(products.mid(21, 10), QDate::currentDate().toString(Qt::ISODate).toLatin1());
        QVERIFY(products.contains("<product>"));
        QVERIFY(products.contains("<prices>"));
        QDomDocument doc;
        QVERIFY(doc.setContent(products));
        QVERIFY(doc.documentElement().firstChildElement("product").firstChildElement("productID").text().size() > 0);
    }

    void incompleteMasterDataChangesNothing_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("number");
        QTest::newRow("no lists") << "getMainDataCombined|code|0|" << 900;
        QTest::newRow("refused") << "getMainDataCombined|code|16016|Session unknown" << 26016;
        QTest::newRow("no answer") << "getMainDataCombined|drop" << 999;
    }
    void incompleteMasterDataChangesNothing()
    {
        QFETCH(QString, scenario);
        QFETCH(int, number);
        QVERIFY(KpTestSupport::writeFile(configFile(QStringLiteral("productlist.xml")), "OLD"));
        QVERIFY(server.setScenario(scenario));
        QVERIFY(!net->updateProductList());
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), number);
        QCOMPARE(KpTestSupport::readFile(configFile(QStringLiteral("productlist.xml"))), QByteArray("OLD"));
    }

    // The six files are replaced together: when a later one cannot be replaced (here the
    // delivery methods, which stand as a folder), none is, and no temporary file is left.
    void masterDataAreReplacedTogether()
    {
        const QStringList names = { "productlist.xml", "countrylist.xml", "dealerlist.xml", "deliverymethods.xml",
                                    "groupsets.xml", "creditcardtypes.xml" };
        for (const QString& n : names) {
            QFile::remove(configFile(n));
            if (n != QLatin1String("deliverymethods.xml"))
                QVERIFY(KpTestSupport::writeFile(configFile(n), "OLD " + n.toLatin1()));
        }
        QVERIFY(QDir().mkpath(configFile(QStringLiteral("deliverymethods.xml"))));
        QVERIFY(KpTestSupport::writeFile(configFile(QStringLiteral("deliverymethods.xml/keep")), "x"));
        const QStringList before = QDir(configFile(QString())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

        QVERIFY(!net->updateProductList());
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), int(KpNetworkErrorVARN::MasterDataNotSaved));
        for (const QString& n : names) {
            if (n != QLatin1String("deliverymethods.xml"))
                QCOMPARE(KpTestSupport::readFile(configFile(n)), "OLD " + n.toLatin1());
        }
        QCOMPARE(QDir(configFile(QString())).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);

        // With the obstacle gone all six are replaced.
        QVERIFY(QDir(configFile(QStringLiteral("deliverymethods.xml"))).removeRecursively());
        net->clearError();
        QVERIFY2(net->updateProductList(), qPrintable(net->getErrorString()));
        for (const QString& n : names)
            QVERIFY2(KpTestSupport::readFile(configFile(n)).startsWith("<content"), qPrintable(n));
        QVERIFY(QDir(configFile(QString())).entryList({ "*.new", "*.old" }, QDir::Files).isEmpty());
    }

    void resources()
    {
        QStringList list = { QStringLiteral("info.html") };
        QVERIFY(net->updateResources(&list));
        const QString saved = KpConfig::instance()->addConfigPath(QStringLiteral("/../info.html"));
        QVERIFY(KpTestSupport::readText(saved).contains(QStringLiteral("Demo Photo Lab")));
        QStringList bad = { QStringLiteral("../escape.html") };
        QVERIFY(!net->updateResources(&bad));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 917);
    }

    void missingImages()
    {
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("resources/a.jpg")), "A"));
        QStringList names = { QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg") };
        QVERIFY(net->missingImages(names));
        QCOMPARE(names, (QStringList{ QStringLiteral("b.jpg"), QStringLiteral("c.jpg") }));
        QStringList none;
        QVERIFY(net->missingImages(none));
        QVERIFY(none.isEmpty());
    }

    void plugins()
    {
        const QByteArray bytes(70000, 'p');
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("plugins/Book")), bytes));
        const QString target = KpTestSupport::scratchPath(QStringLiteral("plugins/libBook.so"));
        QSignalSpy sizes(net.get(), &KpNetworking::imageSize);
        QVERIFY2(net->downloadPlugin(QStringLiteral("Book"), 1, target), qPrintable(net->getErrorString()));
        QCOMPARE(KpTestSupport::readFile(target), bytes);
        QVERIFY(!sizes.isEmpty());

        const QString other = KpTestSupport::scratchPath(QStringLiteral("plugins/libNone.so"));
        QVERIFY(!net->downloadPlugin(QStringLiteral("None"), 1, other));
        QVERIFY(net->errorOccured());
        QVERIFY(!QFile::exists(other));
        QVERIFY(!QFile::exists(KpPLUGIN::KpDownloadCheck::partPath(other)));
        net->clearError();
        QVERIFY(server.setScenario(QStringLiteral("getPluginDIME|drop\n")));
        QVERIFY(!net->downloadPlugin(QStringLiteral("Book"), 1, other));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 999);
        QVERIFY(!QFile::exists(other));
    }

    // A plug-in download reports its size when the attachment opens and its progress with
    // every block, as the upload does: the dialog shows a growing bar, not a busy one.
    void pluginProgressPerBlock()
    {
        const QByteArray bytes(1000000, 'b');
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("plugins/Album")), bytes));
        const QString target = KpTestSupport::scratchPath(QStringLiteral("plugins/libAlbum.so"));
        QList<int> sizes;
        QList<int> progress;
        QList<QPair<int, int>> both; // (size, progress) in the order they came
        connect(net.get(), &KpNetworking::imageSize, this, [&](int size) { sizes << size; both << qMakePair(size, -1); });
        connect(net.get(), &KpNetworking::imageProgress, this, [&](int value) { progress << value; both << qMakePair(-1, value); });
        QVERIFY2(net->downloadPlugin(QStringLiteral("Album"), 1, target), qPrintable(net->getErrorString()));
        QCOMPARE(KpTestSupport::readFile(target), bytes);
        // 0 before the call, 1000 (thousand bytes) when the attachment opens, 1000 at the end.
        QCOMPARE(sizes, QList<int>({ 0, 1000, 1000 }));
        // Values between the start and the end, rising, and all after the size was known.
        QList<int> between;
        for (int value : progress)
            if (value > 0 && value < 1000)
                between << value;
        QVERIFY2(between.size() >= 5, qPrintable(QString::number(between.size())));
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        const int announced = int(both.indexOf(qMakePair(1000, -1)));
        const int firstBetween = int(both.indexOf(qMakePair(-1, between.first())));
        QVERIFY(announced >= 0 && announced < firstBetween);
        QCOMPARE(progress.last(), 1000);
        QFile::remove(dataFile(QStringLiteral("plugins/Album")));
    }

    // A plug-in the catalogue names with a check sum is taken only when it matches; an empty
    // answer is refused.  A failed download keeps the plug-in that was there.
    void pluginChecksum()
    {
        const QByteArray bytes(50000, 'e');
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("plugins/testeditor")), bytes));
        QVERIFY(net->updateProductList());
        KpProductList::resetInstance();
        KpProductList::productList();
        QCOMPARE(KpNetworkingVARN::catalogueChecksums(QStringLiteral("testeditor")).size(), 1);
        const QString target = KpTestSupport::scratchPath(QStringLiteral("plugins/libtesteditor.so"));
        QVERIFY2(net->downloadPlugin(QStringLiteral("testeditor"), 1, target), qPrintable(net->getErrorString()));
        QCOMPARE(KpTestSupport::readFile(target), bytes);

        // The server's file changed after the catalogue was read: 914.
        QVERIFY(KpTestSupport::writeFile(dataFile(QStringLiteral("plugins/testeditor")), QByteArray(50000, 'x')));
        QVERIFY(!net->downloadPlugin(QStringLiteral("testeditor"), 1, target));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 914);
        QCOMPARE(KpTestSupport::readFile(target), bytes);
        QVERIFY(!QFile::exists(KpPLUGIN::KpDownloadCheck::partPath(target)));
        net->clearError();

        // An answer without bytes: 910.
        QVERIFY(server.setScenario(QStringLiteral("getPluginDIME|code|0|OK")));
        QVERIFY(!net->downloadPlugin(QStringLiteral("testeditor"), 1, target));
        QCOMPARE(net->getNetworkErrorObject()->errorNumber(), 910);
        QCOMPARE(KpTestSupport::readFile(target), bytes);
        QFile::remove(dataFile(QStringLiteral("plugins/testeditor")));
        KpProductList::resetInstance();
    }

    // The lab's server sends texts with characters an XML 1.0 document cannot carry (here as
    // the references "&#1;" and "&#11;" of its answer).  Every file written from them leaves
    // those characters out and reads back whole: the stores for the pick-up page, the price
    // list (no "offers no products" box), the texts fetched by name.
    void serverTextsWithCharactersXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("answer");   // line of the demo server's master data
        QTest::addColumn<QString>("file");     // in the configuration folder, or beside it
        QTest::addColumn<QString>("element");  // holding the text; empty: the whole file
        QTest::addColumn<QString>("expected");
        QTest::newRow("store name") << "store|300|Photo&#11;Corner|Hauptstraße 1|10115|Berlin"
                                    << "dealerlist.xml" << "name" << "PhotoCorner";
        QTest::newRow("store city") << "store|301|Demo Corner|Ring 2|80331|M&#1;ünchen&#11;"
                                    << "dealerlist.xml" << "city" << QStringLiteral("München");
        QTest::newRow("product description") << "product|3001|Special&#1; print&#11; 20x30 cm|30|20|999"
                                             << "productlist.xml" << "description" << "Special print 20x30 cm";
        QTest::newRow("text") << "text|agb.html|<p>Terms&#1; of&#11; sale</p>"
                              << "/../agb.html" << "" << "<p>Terms of sale</p>";
    }
    void serverTextsWithCharactersXmlCannotCarry()
    {
        QFETCH(QString, answer);
        QFETCH(QString, file);
        QFETCH(QString, element);
        QFETCH(QString, expected);
        const QString mainData = dataFile(QStringLiteral("maindata.txt"));
        QVERIFY(KpTestSupport::writeFile(mainData, answer.toUtf8()));
        const auto removeMainData = qScopeGuard([&] {
            QFile::remove(mainData);
            KpProductList::resetInstance();
            KpStoreList::resetInstance();
        });
        KpTestSupport::answerBoxes();
        KpTestSupport::boxTexts().clear();
        // The catalogue in use is read before its file is taken away for the update to write.
        if (!element.isEmpty())
            KpProductList::productList();
        QFile::remove(configFile(file));

        if (element.isEmpty()) {
            QStringList names = { QFileInfo(file).fileName() };
            QVERIFY2(net->updateResources(&names), qPrintable(net->getErrorString()));
        } else {
            // Through the catalogue's own update, as Update > Price List & Products does.
            QVERIFY2(KpProductList::instance()->updateViaNet(net.get()), qPrintable(net->getErrorString()));
        }
        QCOMPARE(KpTestSupport::boxTexts(), QStringList());

        const QByteArray bytes = KpTestSupport::readFile(configFile(file));
        QVERIFY(!bytes.isEmpty());
        QVERIFY2(!bytes.contains('\x01') && !bytes.contains('\x0b'), bytes.constData());
        if (element.isEmpty()) {
            QCOMPARE(QString::fromUtf8(bytes), expected);
            return;
        }
        QDomDocument document;
        QString parseError;
        QVERIFY2(document.setContent(bytes, &parseError), qPrintable(parseError));
        QStringList texts;
        const QDomNodeList elements = document.elementsByTagName(element);
        for (int i = 0; i < elements.size(); ++i)
            texts << elements.at(i).toElement().text();
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));

        // The program's readers of the file take it whole.
        if (file == QLatin1String("dealerlist.xml")) {
            QVERIFY(KpStoreList::instance()->updateViaNet(net.get()));
            const QStringList stores = KpStoreList::instance()->content(QString(), QString());
            QCOMPARE(stores.size(), 1);
            QVERIFY2(stores.first().contains(expected), qPrintable(stores.first()));
        } else {
            QVERIFY(KpProductList::instance()->findProductByID(QStringLiteral("3001")));
            QVERIFY2(KpProductList::instance()->fullProductName(QStringLiteral("3001")).startsWith(expected),
                     qPrintable(KpProductList::instance()->fullProductName(QStringLiteral("3001"))));
        }
    }
};

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
