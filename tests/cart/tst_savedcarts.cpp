// Saved carts: the text format, old and damaged files, the current-cart file during a load,
// names that must stay inside the order folder, and an interrupted save.
#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CartTestSupport.h"
#include "KpAbstractOrder.h"
#include "KpCropRatio.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpCoreAPI.h"
#include "KpFullDisc.h"
#include "KpImage.h"
#include "KpNewComplexProductParameter.h"
#include "KpImageSettings.h"
#include "KpProductList.h"
#include "KpStoppedLines.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpTR.h"

using namespace CartTest;

namespace {
QString savedPath(const QString& name)
{
    return QDir(orderFolder()).filePath(name);
}

QByteArray cartFile(const QStringList& lines)
{
    return (lines.join('\n') + '\n').toLatin1();
}

// A login takes over a price list that no longer offers 9x13 (101): it lacks it ("missing"),
// or lists it as a type the cart never offers.
bool takeOverAListWithout101(const QString& change)
{
    QString xml = KpTestSupport::fixtureText(QStringLiteral("cart/productlist.xml"));
    if (change == QLatin1String("missing")) {
        xml.replace(QStringLiteral("<productID>101</productID>"), QStringLiteral("<productID>109</productID>"));
    } else if (change == QLatin1String("not sold, its name sold")) {
        // 101 no longer sold, while 109 is sold under the same name.
        const int start = xml.lastIndexOf(QStringLiteral("<product>"), xml.indexOf(QStringLiteral("<productID>101</productID>")));
        const int end = xml.indexOf(QStringLiteral("</product>"), start) + int(qstrlen("</product>"));
        QString twin = xml.mid(start, end - start);
        twin.replace(QStringLiteral("<productID>101</productID>"), QStringLiteral("<productID>109</productID>"));
        xml.insert(end, twin);
        xml.replace(QStringLiteral("<productID>101</productID><type>image</type><isPurchasable>1</isPurchasable>"),
                    QStringLiteral("<productID>101</productID><type>image</type><isPurchasable>0</isPurchasable>"));
    } else {
        xml.replace(QStringLiteral("<productID>101</productID><type>image</type>"),
                    QStringLiteral("<productID>101</productID><type>print</type>"));
    }
    writeFile(KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml")), xml.toUtf8());
    return KpProductList::productList()->reloadProducts();
}

// Runs in the language until the guard goes, which gives back English and the fixture's list.
auto inLanguageWithTheFixtureListAfter(const QString& language)
{
    KpTR::setSourceLanguage(language);
    return qScopeGuard([] {
        useCatalogue();
        KpTR::setSourceLanguage(QStringLiteral("en"));
    });
}

// The saved cart a start of today keeps the lines it leaves out in, in the language.
QString leftOutToday(const QString& language)
{
    return (language == QLatin1String("de") ? QStringLiteral("Ausgelassen am ") : QStringLiteral("Left out on "))
           + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}
} // namespace

class TestSavedCarts : public QObject
{
    Q_OBJECT

private:
    KpOrder* cart = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // A line of the current version for a picture that is in the store.
    QString storedLine(const QString& productID, const QString& tail = QString())
    {
        KpOrderItem* item = addLine(cart, productID, 2);
        const QString line = KpAbstractOrder::lineForItem(item);
        cart->removeImageWrapper(item, false);
        return tail.isEmpty() ? line : line.section('\t', 0, 0) + tail;
    }

    // The customer's book in the current cart, saved; then a core-API session in the folder
    // "coreapi/<sessionFolder>" whose client adds a product under clientName ("*": the book's
    // name), an archive unpacked or a folder opened there, or a new product of that name.
    struct SessionProducts
    {
        QDir home;
        QString bookName;
        QString name;
        QString session;
        QString clientPath;
    };
    void addSessionProducts(const QString& sessionFolder, const QString& clientName,
                            bool clientsOwnFolder, SessionProducts& out)
    {
        out.home = KpConfig::cprDir();
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* book = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, false, parameter, false);
        QVERIFY(book && book->container());
        out.bookName = book->container()->filename();
        writeFile(book->container()->path() + "/layout.xml", "customer's book");
        QVERIFY(cart->save(QString()));

        out.session = QDir::cleanPath(KpConfig::instance()->rootDirectory() + "/coreapi/"
                                      + sessionFolder);
        QVERIFY(QDir().mkpath(out.session));
        KpCoreAPI::useSessionFolder(QDir(out.session));
        out.name = clientName == "*" ? out.bookName : clientName;
        out.clientPath = QDir(out.session).filePath(out.name);
        const QString& name = out.name;
        const QString& clientPath = out.clientPath;
        KpOrderItem* client = nullptr;
        if (KpCPRContainer::isContainerName(name)) {
            // An archive unpacked, or a folder opened, in the session's folder.
            QVERIFY(QDir().mkpath(clientPath));
            KpCPRContainer opened{ QDir(clientPath) };
            client = cart->addComplexProduct(KpProductList::productList()->findProductByID("501"),
                                             &opened, false, parameter, false);
        } else {
            // A new product stored under the client's name.
            KpPLUGIN::KpNewComplexProductParameter named;
            named.archiveName = name;
            client = cart->addComplexProduct(KpProductList::productList()->findProductByID("501"),
                                             nullptr, false, named, false);
        }
        QVERIFY(client && client->container());
        QCOMPARE(client->container()->path(), clientPath);
        writeFile(clientPath + "/layout.xml", "client's product");
        if (clientsOwnFolder)
            KpCoreAPI::noteClientFolder(clientPath);
    }

    // The program ends while a core-API session's products are in the cart; the next start
    // reads the current cart against the default folder.
    void restartAfterTheSession(const QDir& home)
    {
        KpCoreAPI::keepCartProductsForNextStart();
        KpConfig::setCprDir(home);
        tester.reset();
        cart = KpTestSupport::freshCart(false);
    }

private slots:
    void initTestCase() { initEnvironment(); }

    void init()
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        cart = freshWatchedCart(tester);
    }

    void cleanup() { tester.reset(); }

    void roundTrip()
    {
        KpOrderItem* cropped = addLine(cart, "102", 3);
        cart->setCropRect(0, KpCropRect(10, 20, 150, 100));
        KpOrderItem* plain = addLine(cart, "201", 1);
        plain->setCropRect(KpCropRect());
        const QString ratio = cropped->aspectRatio() ? cropped->aspectRatio()->name() : "-";
        QVERIFY(cart->save("round trip"));

        const QStringList lines = fileLines(savedPath("round trip"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("##Version_0500"));
        const QStringList first = lines.at(1).split('\t');
        QCOMPARE(first.size(), 11);
        QCOMPARE(first.mid(2, 3), (QStringList{ "1", "3", "10x15" }));
        QCOMPARE(first.mid(5, 4), (QStringList{ "10", "20", "150", "100" }));
        QCOMPARE(first.at(9), ratio);
        QCOMPARE(lines.at(2).split('\t').mid(5, 4), (QStringList{ "-", "-", "-", "-" }));

        cart->removeAllOrderItems(true);
        QVERIFY(cart->load("round trip", false));
        QCOMPARE(cart->rowCount(), 2);
        const KpOrderItem* back = cart->orderItems().at(0);
        QCOMPARE(back->productID(), QStringLiteral("102"));
        QCOMPARE(back->amount(), 3);
        QCOMPARE(back->cropRect(), KpCropRect(10, 20, 150, 100));
        QVERIFY(!cart->orderItems().at(1)->cropIsSet());
        QVERIFY(boxTexts().isEmpty());
    }

    void containerLinesRoundTrip()
    {
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* book = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, false, parameter, false);
        QVERIFY(book && book->container());
        const QString name = book->container()->filename();
        QVERIFY(cart->save("book"));
        QCOMPARE(fileLines(savedPath("book")).at(1).section('\t', 0, 0), name);
        cart->removeAllOrderItems(true);
        QVERIFY(cart->load("book", false));
        QCOMPARE(cart->rowCount(), 1);
        QVERIFY(cart->orderItems().first()->container());
        QCOMPARE(cart->orderItems().first()->container()->filename(), name);
        QCOMPARE(cart->cprNames(), QStringList{ name });
    }

    // A product made through the core API lives in the folder of the request's path; after the
    // program ended and started again, its cart line still opens that product.
    void coreApiProductSurvivesARestart()
    {
        const QDir home = KpConfig::cprDir();
        const QString session =
            QDir::cleanPath(KpConfig::instance()->rootDirectory() + "/coreapi/books");
        QVERIFY(QDir().mkpath(session));
        // A product of the same name already waits in the default folder.
        QVERIFY(QDir(home).mkpath("book.cpr"));
        KpConfig::setCprDir(QDir(session));

        KpPLUGIN::KpNewComplexProductParameter parameter;
        parameter.archiveName = "book.cpr";
        KpOrderItem* book = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, true, parameter, false);
        QVERIFY(book && book->container());
        QCOMPARE(book->container()->path(), QDir(session).filePath("book.cpr"));
        writeFile(book->container()->path() + "/layout.xml", "<product pages=\"24\"/>");

        restartAfterTheSession(home);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), 1);
        KpCPRContainer* found = cart->orderItems().first()->container();
        QVERIFY(found);
        QVERIFY(found->filename() != "book.cpr");
        QCOMPARE(fileLines(found->path() + "/layout.xml"), QStringList{ "<product pages=\"24\"/>" });
        QVERIFY(QFileInfo(QDir(home).filePath("book.cpr")).isDir());
        QVERIFY(!QFileInfo::exists(QDir(session).filePath("book.cpr")));
        cart->removeAllOrderItems(true);
        QDir(QDir(home).filePath("book.cpr")).removeRecursively();
    }

    // A core-API session after the customer's own book: each line keeps its own product after
    // the restart, whatever name the session's product had, and a folder the client named stays
    // where it was.
    void coreApiSessionLinesKeepTheirProducts_data()
    {
        QTest::addColumn<QString>("clientName"); // "*": the customer's book's name
        QTest::addColumn<bool>("clientsOwnFolder");
        QTest::addColumn<bool>("keepsName");
        QTest::newRow("archive unpacked under the book's name") << "*" << false << false;
        QTest::newRow("client's folder of the book's name") << "*" << true << false;
        QTest::newRow("client's folder of a free name") << "00000099.cpr" << true << true;
        QTest::newRow("new product under the client's name") << "book.cpr" << true << false;
        QTest::newRow("product of a free name") << "00004711.cpr" << false << true;
    }

    void coreApiSessionLinesKeepTheirProducts()
    {
        QFETCH(QString, clientName);
        QFETCH(bool, clientsOwnFolder);
        QFETCH(bool, keepsName);

        SessionProducts products;
        addSessionProducts(QStringLiteral("session"), clientName, clientsOwnFolder, products);
        if (QTest::currentTestFailed())
            return;
        const auto& [home, bookName, name, session, clientPath] = products;

        restartAfterTheSession(home);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), 2);
        KpCPRContainer* first = cart->orderItems().at(0)->container();
        KpCPRContainer* second = cart->orderItems().at(1)->container();
        QVERIFY(first && second);
        QCOMPARE(first->filename(), bookName);
        QCOMPARE(fileLines(first->path() + "/layout.xml"), QStringList{ "customer's book" });
        QCOMPARE(fileLines(second->path() + "/layout.xml"), QStringList{ "client's product" });
        QCOMPARE(QFileInfo(second->path()).absolutePath(), home.absolutePath());
        QVERIFY(KpCPRContainer::isContainerName(second->filename()));
        QVERIFY2((second->filename() == name) == keepsName, qPrintable(second->filename() + QLatin1String(" vs ") + name));
        // The client's own folder is still there for a later request; anything else moved.
        QCOMPARE(QFileInfo(clientPath).isDir(), clientsOwnFolder);
        if (clientsOwnFolder)
            QCOMPARE(fileLines(clientPath + "/layout.xml"), QStringList{ "client's product" });
        cart->removeAllOrderItems(true);
        QDir(session).removeRecursively();
    }

    // A cart the customer saves under a name while a core-API session runs names the session's
    // products as they are called there; the end of the session moves them into the default
    // folder, under other names where needed, and the saved cart follows them.
    void savedCartOfASessionKeepsItsProducts_data()
    {
        QTest::addColumn<QString>("clientName"); // "*": the customer's book's name
        QTest::addColumn<bool>("clientsOwnFolder");
        QTest::newRow("new product under the client's name") << "book.cpr" << true;
        QTest::newRow("archive unpacked under the book's name") << "*" << false;
        QTest::newRow("product of a free name") << "00004711.cpr" << false;
    }

    void savedCartOfASessionKeepsItsProducts()
    {
        QFETCH(QString, clientName);
        QFETCH(bool, clientsOwnFolder);
        boxTexts().clear();

        SessionProducts products;
        addSessionProducts(QStringLiteral("saved"), clientName, clientsOwnFolder, products);
        if (QTest::currentTestFailed())
            return;
        const auto& [home, bookName, name, session, clientPath] = products;
        QVERIFY(cart->save(QStringLiteral("Saved during the session")));
        QVERIFY(cart->save(QString()));

        restartAfterTheSession(home);
        // After the next start the customer opens the saved cart.
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), 2);
        const QString moved = cart->orderItems().at(1)->container()->filename();
        cart->removeAllOrderItems(false);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(cart->load(QStringLiteral("Saved during the session"), true));
            QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
            QCOMPARE(cart->rowCount(), 2);
            KpCPRContainer* first = cart->orderItems().at(0)->container();
            KpCPRContainer* second = cart->orderItems().at(1)->container();
            QVERIFY(first && second);
            QCOMPARE(first->filename(), bookName);
            QCOMPARE(fileLines(first->path() + "/layout.xml"), QStringList{ "customer's book" });
            QCOMPARE(second->filename(), moved);
            QCOMPARE(QFileInfo(second->path()).absolutePath(), home.absolutePath());
            QCOMPARE(fileLines(second->path() + "/layout.xml"), QStringList{ "client's product" });
        }
        // Nothing of the session is left beside the saved cart.
        QVERIFY(!QFileInfo::exists(savedPath(".Saved during the session.folders")));
        cart->removeAllOrderItems(false);
        QVERIFY(KpAbstractOrder::remove(QStringLiteral("Saved during the session")));
        QDir(session).removeRecursively();
    }

    // While a core-API session makes its folder the product folder, the customer's earlier
    // lines keep opening their own products: also when the client's product has the same
    // name, and also when a cart saved before the session is opened during it.
    void customerLinesKeepTheirProductsDuringASession_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("savedCartOpened");
        QTest::newRow("client's product of another name") << false << false;
        QTest::newRow("client's product of the book's name") << true << false;
        QTest::newRow("saved cart opened during the session") << true << true;
    }

    void customerLinesKeepTheirProductsDuringASession()
    {
        QFETCH(bool, sameName);
        QFETCH(bool, savedCartOpened);
        boxTexts().clear();

        const QDir home(KpCPRContainer::defaultContainerFolder());
        KpConfig::setCprDir(home);
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* book = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, false, parameter, false);
        QVERIFY(book && book->container());
        const QString bookName = book->container()->filename();
        const QString bookPath = home.filePath(bookName);
        QCOMPARE(book->container()->path(), bookPath);
        writeFile(bookPath + "/layout.xml", "customer's book");
        QVERIFY(cart->save("before the session"));

        const QString session =
            QDir::cleanPath(KpConfig::instance()->rootDirectory() + "/coreapi/beside");
        QVERIFY(QDir().mkpath(session));
        KpCoreAPI::useSessionFolder(QDir(session));
        KpPLUGIN::KpNewComplexProductParameter named;
        named.archiveName = sameName ? bookName : QStringLiteral("00000077.cpr");
        KpOrderItem* client = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, false, named, false);
        QVERIFY(client && client->container());
        const QString clientPath = QDir(session).filePath(named.archiveName);
        QCOMPARE(client->container()->path(), clientPath);
        writeFile(clientPath + "/layout.xml", "client's product");

        if (savedCartOpened) {
            QVERIFY(cart->load("before the session", true));
            QCOMPARE(cart->rowCount(), 1);
            book = cart->orderItems().first();
        }
        QVERIFY(book->container());
        QCOMPARE(book->container()->path(), bookPath);
        QVERIFY(book->container()->exists());
        QCOMPARE(fileLines(book->container()->path() + "/layout.xml"),
                 QStringList{ "customer's book" });
        QVERIFY(boxTexts().isEmpty());

        KpConfig::setCprDir(home);
        cart->removeAllOrderItems(true);
        QDir(session).removeRecursively();
    }

    // Products made in two folders in one core-API session: every line keeps its product after
    // the program ended and started again (nothing dropped while loading the cart), whatever
    // names the client gave.
    void productsOfSeveralSessionFoldersSurviveARestart_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::newRow("client's names") << "first.cpr" << "second.cpr";
        QTest::newRow("one name in both folders") << "00000050.cpr" << "00000050.cpr";
    }

    void productsOfSeveralSessionFoldersSurviveARestart()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        boxTexts().clear();

        const QDir home(KpCPRContainer::defaultContainerFolder());
        KpConfig::setCprDir(home);
        const QString root = KpConfig::instance()->rootDirectory();
        const QString folderA = QDir::cleanPath(root + "/coreapi/A");
        const QString folderB = QDir::cleanPath(root + "/coreapi/B");
        QVERIFY(QDir().mkpath(folderA) && QDir().mkpath(folderB));

        const QStringList names{ firstName, secondName };
        const QStringList folders{ folderA, folderB };
        const QStringList contents{ "first product", "second product" };
        for (int i = 0; i < 2; ++i) {
            KpCoreAPI::useSessionFolder(QDir(folders.at(i)));
            KpPLUGIN::KpNewComplexProductParameter named;
            named.archiveName = names.at(i);
            KpOrderItem* line = cart->addComplexProduct(
                KpProductList::productList()->findProductByID("501"), nullptr, false, named, false);
            QVERIFY(line && line->container());
            QCOMPARE(line->container()->path(), QDir(folders.at(i)).filePath(names.at(i)));
            writeFile(line->container()->path() + "/layout.xml", contents.at(i).toUtf8());
            QVERIFY(cart->save(QString()));
        }

        restartAfterTheSession(home);
        QVERIFY(cart->load(QString(), false));
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        QCOMPARE(cart->rowCount(), 2);
        for (int i = 0; i < 2; ++i) {
            KpCPRContainer* found = cart->orderItems().at(i)->container();
            QVERIFY(found);
            QCOMPARE(QFileInfo(found->path()).absolutePath(), home.absolutePath());
            QCOMPARE(fileLines(found->path() + "/layout.xml"), QStringList{ contents.at(i) });
            QVERIFY(!QFileInfo::exists(QDir(folders.at(i)).filePath(names.at(i))));
        }
        cart->removeAllOrderItems(true);
        QDir(folderA).removeRecursively();
        QDir(folderB).removeRecursively();
    }

    // The program is killed during a core-API session (no closing request, no orderly end):
    // at the next start every line still finds its product, the customer's book of before the
    // session and the session's products in two folders, also where a session product has the
    // name of the customer's book.
    void sessionLinesSurviveAKilledProgram_data()
    {
        QTest::addColumn<QString>("firstName"); // "*": the customer's book's name
        QTest::addColumn<QString>("secondName");
        QTest::newRow("client's names") << "first.cpr" << "second.cpr";
        QTest::newRow("the book's name, then a numbered name") << "*" << "00000060.cpr";
    }

    void sessionLinesSurviveAKilledProgram()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        boxTexts().clear();

        const QDir home(KpCPRContainer::defaultContainerFolder());
        KpConfig::setCprDir(home);
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* book = cart->addComplexProduct(
            KpProductList::productList()->findProductByID("501"), nullptr, false, parameter, false);
        QVERIFY(book && book->container());
        const QString bookName = book->container()->filename();
        writeFile(book->container()->path() + "/layout.xml", "customer's book");
        QVERIFY(cart->save(QString()));

        const QString root = KpConfig::instance()->rootDirectory();
        const QStringList folders{ QDir::cleanPath(root + "/coreapi/killedA"),
                                   QDir::cleanPath(root + "/coreapi/killedB") };
        const QStringList names{ firstName == "*" ? bookName : firstName, secondName };
        const QStringList contents{ "first product", "second product" };
        QVERIFY(QDir().mkpath(folders.at(0)) && QDir().mkpath(folders.at(1)));

        // The session runs in a process of its own, which is killed after its products are in
        // the cart and the cart is saved.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            for (int i = 0; i < 2; ++i) {
                KpCoreAPI::useSessionFolder(QDir(folders.at(i)));
                KpPLUGIN::KpNewComplexProductParameter named;
                named.archiveName = names.at(i);
                KpOrderItem* line = cart->addComplexProduct(
                    KpProductList::productList()->findProductByID("501"), nullptr, false, named, false);
                if (!line || !line->container()
                    || line->container()->path() != QDir(folders.at(i)).filePath(names.at(i)))
                    _exit(4);
                writeFile(line->container()->path() + "/layout.xml", contents.at(i).toUtf8());
                if (!cart->save(QString()))
                    _exit(5);
            }
            if (!cart->save(QStringLiteral("Saved before the kill")))
                _exit(7);
            kill(getpid(), SIGKILL);
            _exit(6);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 qPrintable(QString("child status %1").arg(status)));

        // The next start: the default folder, a new cart read from the current-cart file.
        tester.reset();
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        QCOMPARE(cart->rowCount(), 3);
        KpCPRContainer* first = cart->orderItems().at(0)->container();
        QVERIFY(first);
        QCOMPARE(first->filename(), bookName);
        QCOMPARE(fileLines(first->path() + "/layout.xml"), QStringList{ "customer's book" });
        QStringList seen;
        for (int i = 0; i < 2; ++i) {
            KpCPRContainer* found = cart->orderItems().at(i + 1)->container();
            QVERIFY(found && found->exists());
            QCOMPARE(QFileInfo(found->path()).absolutePath(), home.absolutePath());
            QVERIFY(KpCPRContainer::isContainerName(found->filename()));
            QVERIFY(found->filename() != bookName);
            QCOMPARE(fileLines(found->path() + "/layout.xml"), QStringList{ contents.at(i) });
            seen << found->filename();
        }
        QVERIFY(seen.at(0) != seen.at(1));
        // The cart file names them now; a further start finds them again.
        tester.reset();
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
        QCOMPARE(cart->rowCount(), 3);
        QCOMPARE(cart->orderItems().at(1)->container()->filename(), seen.at(0));
        QCOMPARE(cart->orderItems().at(2)->container()->filename(), seen.at(1));
        QVERIFY(!QFileInfo::exists(KpAbstractOrder::foreignFoldersPath()));

        // The cart the customer saved under a name during that session has its products too,
        // the same ones each time it is opened.
        QStringList savedNames;
        for (int round = 0; round < 2; ++round) {
            QVERIFY(cart->load(QStringLiteral("Saved before the kill"), true));
            QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join('\n')));
            QCOMPARE(cart->rowCount(), 3);
            QCOMPARE(cart->orderItems().at(0)->container()->filename(), bookName);
            QStringList names;
            for (int i = 0; i < 2; ++i) {
                KpCPRContainer* found = cart->orderItems().at(i + 1)->container();
                QVERIFY(found && found->exists());
                QCOMPARE(QFileInfo(found->path()).absolutePath(), home.absolutePath());
                QCOMPARE(fileLines(found->path() + "/layout.xml"), QStringList{ contents.at(i) });
                names << found->filename();
            }
            if (round == 0)
                savedNames = names;
            QCOMPARE(names, savedNames);
        }
        QVERIFY(KpAbstractOrder::remove(QStringLiteral("Saved before the kill")));
        cart->removeAllOrderItems(true);
        QDir(folders.at(0)).removeRecursively();
        QDir(folders.at(1)).removeRecursively();
    }

    void textsWithSeparatorsKeepTheLineWhole()
    {
        KpImagePtr tricky = picture(QStringLiteral("tab\tname.jpg"));
        KpOrderItem* item = cart->addImage(true, tricky, "10x15", KpCropRect(), nullptr, 1, false, -1);
        QVERIFY(item);
        QVERIFY(cart->save("tricky"));
        const QStringList fields = fileLines(savedPath("tricky")).at(1).split('\t');
        QCOMPARE(fields.size(), 11);
        QCOMPARE(fields.at(9), QStringLiteral("-"));
        cart->removeAllOrderItems(true);
        cart->load("tricky", false);
        QCOMPARE(cart->rowCount(), 1);
    }

    // Texts with characters an XML 1.0 document cannot carry (as the lab's server may send them)
    // are left out of the current cart and of a saved cart, which read back whole.
    void charactersXmlCannotCarry_data()
    {
        QTest::addColumn<QString>("name");   // empty: the current cart
        QTest::newRow("current cart") << QString();
        QTest::newRow("saved cart") << QStringLiteral("server texts");
    }
    void charactersXmlCannotCarry()
    {
        QFETCH(QString, name);
        const QString title = QStringLiteral("Photo") + QChar(0xB) + QStringLiteral("Corner") + QChar(0x1)
                              + QStringLiteral(".jpg");
        KpOrderItem* item = cart->addImage(true, picture(title), "10x15", KpCropRect(), nullptr, 2, false, -1);
        QVERIFY(item);
        QVERIFY(cart->save(name));
        const QString path = name.isEmpty() ? currentCartPath() : savedPath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains('\x01') && !bytes.contains('\x0b'), bytes.constData());
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 2);
        const QStringList fields = lines.at(1).split('\t');
        QCOMPARE(fields.size(), 11);
        QCOMPARE(fields.at(1), QStringLiteral("PhotoCorner"));
        QCOMPARE(fields.at(3), QStringLiteral("2"));

        // Emptying the cart rewrites the current cart: the file as written is put back first.
        cart->removeAllOrderItems(true);
        writeFile(path, bytes);
        QVERIFY(cart->load(name, false));
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(cart->orderItems().at(0)->amount(), 2);
        QVERIFY(boxTexts().isEmpty());
    }

    void emptyCartIsTheVersionLineAlone()
    {
        QVERIFY(cart->save("empty"));
        QCOMPARE(fileLines(savedPath("empty")), QStringList{ "##Version_0500" });
        QVERIFY(cart->load("empty", false));
        QCOMPARE(cart->rowCount(), 0);
        QVERIFY(boxTexts().isEmpty());
    }

    void versions_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0500") << QByteArray("##Version_0500") << true;
        QTest::newRow("0577") << QByteArray("##Version_0577") << true;
        QTest::newRow("0400") << QByteArray("##Version_0400") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void versions()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, accepted);
        const QString line = storedLine("101");
        writeFile(savedPath("old"), head.isEmpty() ? QByteArray() : head + '\n' + line.toLatin1() + '\n');
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Orderfile version mismatch"));
        QVERIFY(cart->load("old", false));
        QCOMPARE(cart->rowCount(), accepted ? 1 : 0);
    }

    void malformedLines_data()
    {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("verb");
        QTest::newRow("ten fields") << "\t-\t1\t1\t10x15\t0\t0\t0\t0\t102" << "is";
        QTest::newRow("twelve fields") << "\t-\t1\t1\t10x15\t0\t0\t0\t0\t-\t102\textra" << "is";
        QTest::newRow("empty title (old writer)")
            << "\t\t1\t1\t10x15\t0\t0\t0\t0\t-\t102" << "is";
        QTest::newRow("unknown product") << "\tt\t1\t1\t10x15\t0\t0\t0\t0\t-\t999" << "is";
    }

    // Damaged lines are counted, the others load; the box says how many.
    void malformedLines()
    {
        QFETCH(QString, bad);
        QFETCH(QString, verb);
        const QString good = storedLine("101");
        const QString broken = good.section('\t', 0, 0) + bad;
        writeFile(savedPath("damaged"), cartFile({ "##Version_0500", good, broken }));
        QVERIFY(cart->load("damaged", false));
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(cart->lastLoadFailures(), 1);
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts().first().contains("1 item(s) " + verb + " affected"),
                 qPrintable(boxTexts().first()));
    }

    void fixtureFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("failures");
        QTest::newRow("old 05xx file with damaged lines") << "saved-mixed" << 3 << 6;
        QTest::newRow("version 0400") << "saved-version-0400" << 0 << 0;
        QTest::newRow("empty file") << "saved-empty" << 0 << 0;
    }

    void fixtureFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, lines);
        QFETCH(int, failures);
        QVERIFY(QFile::copy(fixture(file), savedPath(file)));
        QVERIFY(cart->load(file, false));
        QCOMPARE(cart->rowCount(), lines);
        QCOMPARE(cart->lastLoadFailures(), failures);
        QCOMPARE(boxTexts().size(), failures ? 1 : 0);
        if (failures)
            QVERIFY(boxTexts().first().contains(QStringLiteral("%1 item(s) are affected").arg(failures)));
        if (lines) {
            const KpOrderItem* first = cart->orderItems().first();
            QCOMPARE(first->amount(), 2);
            QCOMPARE(first->cropRect(), KpCropRect(10, 20, 300, 200));
            QVERIFY(first->aspectRatio());
            QCOMPARE(first->aspectRatio()->name(), QStringLiteral("ratio32"));
            QVERIFY(!cart->orderItems().at(1)->cropIsSet());
        }
        // The file that was opened is left as it was.
        QFile original(fixture(file));
        QFile copy(savedPath(file));
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), original.readAll());
    }

    void severalFailuresAndUnsafeNames()
    {
        const QString good = storedLine("101");
        writeFile(savedPath("unsafe"),
                  cartFile({ "##Version_0500", good,
                             "../../../escape.cpr\t-\t1\t1\tPhoto book\t0\t0\t0\t0\t-\t501",
                             "99999999.jpg\t-\t1\t1\t10x15\t0\t0\t0\t0\t-\t102",
                             "77777777.cpr\t-\t1\t1\tPhoto book\t0\t0\t0\t0\t-\t501" }));
        QVERIFY(cart->load("unsafe", false));
        QCOMPARE(cart->rowCount(), 1);
        QCOMPARE(cart->lastLoadFailures(), 3);
        QVERIFY(boxTexts().first().contains("3 item(s) are affected"));
    }

    // The file being loaded is the current-cart file: it is not rewritten line by line, and
    // what was read stays in a copy when lines had to be left out.
    void loadingTheCurrentCartKeepsWhatWasRead()
    {
        QFile::remove(KpAbstractOrder::backupPath());
        const QString good = storedLine("101");
        const QByteArray original =
            cartFile({ "##Version_0500", good, good.section('\t', 0, 0) + "\tt\t1\t1\tx\t0\t0\t0\t0\t-\t999",
                       good });
        writeFile(currentCartPath(), original);
        QStringList seen;
        connect(cart, &KpOrder::orderImageAdded, this, [&seen]() {
            QFile file(currentCartPath());
            file.open(QIODevice::ReadOnly);
            seen << QString::fromLatin1(file.readAll());
        });
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(seen.size(), 2);
        for (const QString& content : seen)
            QCOMPARE(content.toLatin1(), original);
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
        QCOMPARE(KpTestSupport::readFile(KpAbstractOrder::backupPath()), original);

        // Clean loads and saves, also of a cart of the next start, leave the copy alone.
        cart->removeAllOrderItems(true);
        addLine(cart, "101");
        QVERIFY(cart->load(QString(), true));
        QCOMPARE(cart->rowCount(), 1);
        tester.reset();
        cart = KpTestSupport::freshCart(false);   // the next start: the order folder stays
        QVERIFY(cart->load(QString(), true));
        addLine(cart, "201");
        QCOMPARE(KpTestSupport::readFile(KpAbstractOrder::backupPath()), original);

        // A later load that leaves lines out again replaces it.
        const QByteArray later = cartFile({ "##Version_0500", good + "x" });
        writeFile(currentCartPath(), later);
        QVERIFY(cart->load(QString(), true));
        QCOMPARE(KpTestSupport::readFile(KpAbstractOrder::backupPath()), later);
    }

    // The backup is no saved cart: neither the Open and Delete lists nor the overwrite check
    // see it, under its name of an earlier version neither.
    void backupIsNoSavedCart()
    {
        const QString good = storedLine("101");
        writeFile(currentCartPath(), cartFile({ "##Version_0500", good, "broken" }));
        QVERIFY(cart->load(QString(), true));
        QVERIFY(QFile::exists(KpAbstractOrder::backupPath()));
        writeFile(currentCartPath() + ".bak", "##Version_0500\n");
        QVERIFY(cart->save("Holiday"));
        std::unique_ptr<QStringList> listed(KpAbstractOrder::getOrders());
        QCOMPARE(*listed, QStringList{ "Holiday" });
        QVERIFY(!KpAbstractOrder::isValidOrderName(QFileInfo(KpAbstractOrder::backupPath()).fileName()));
        KpAbstractOrder::remove("Holiday");
        QFile::remove(currentCartPath() + ".bak");
    }

    // A current-cart file of another version is refused, and kept before the (empty) cart is
    // saved over it.
    void currentCartOfAnotherVersionIsKept_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::newRow("refused by the load at start") << true;
        QTest::newRow("saved over without a load") << false;
    }

    void currentCartOfAnotherVersionIsKept()
    {
        QFETCH(bool, loadFirst);
        QFile::remove(KpAbstractOrder::backupPath());
        const QByteArray foreign = "##Version_0600\nnew\tformat\n";
        writeFile(currentCartPath(), foreign);
        if (loadFirst) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Orderfile version mismatch"));
            QVERIFY(cart->load(QString(), true));
            QCOMPARE(cart->rowCount(), 0);
        }
        QVERIFY(cart->save(QString()));
        QCOMPARE(fileLines(currentCartPath()), QStringList{ "##Version_0500" });
        QCOMPARE(KpTestSupport::readFile(KpAbstractOrder::backupPath()), foreign);
        addLine(cart, "101");   // later saves keep it
        QCOMPARE(KpTestSupport::readFile(KpAbstractOrder::backupPath()), foreign);
    }

    // Replacing the cart by a file that cannot be read leaves the cart and its file alone.
    void replacingByAnUnreadableFileKeepsTheCart()
    {
        addLine(cart, "101");
        addLine(cart, "201");
        writeFile(savedPath("foreign"), "##Version_0400\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Orderfile version mismatch"));
        QVERIFY(cart->load("foreign", true));
        QVERIFY(cart->load("missing", true));
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
    }

    void clearingLoadOfTheCurrentCartLosesNothing()
    {
        addLine(cart, "101");
        addLine(cart, "201");
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
        QVERIFY(cart->load(QString(), true));
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
    }

    // A save that dies before it is complete leaves the earlier file as it was.
    void interruptedSaveKeepsTheOldFile()
    {
        addLine(cart, "101");
        QVERIFY(cart->save("safe"));
        const QByteArray before = [] {
            QFile f(savedPath("safe"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        for (int i = 0; i < 50; ++i)
            addLine(cart, "102", i + 1);

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            KpAbstractOrder::setSaveInterruption([] { _exit(3); });
            cart->save("safe");
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        QFile after(savedPath("safe"));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
        std::unique_ptr<QStringList> names(KpAbstractOrder::getOrders());
        QCOMPARE(*names, QStringList{ "safe" });
    }

    // A save on a full disc (every file is cut after its first 10 bytes) answers false and
    // leaves the earlier file as it was, with no temporary file beside it: the current cart's
    // file, written after every change, as a saved cart's.
    void saveOnAFullDiscKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("current cart") << QString();
        QTest::newRow("saved cart") << QStringLiteral("safe");
    }

    void saveOnAFullDiscKeepsTheOldFile()
    {
        QFETCH(QString, name);
        addLine(cart, "101");
        addLine(cart, "102", 2);
        addLine(cart, "201", 3);
        QVERIFY(cart->save(name));
        const QString path = name.isEmpty() ? currentCartPath() : savedPath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY(before.size() > 100);
        const QStringList filesBefore = QDir(orderFolder()).entryList(QDir::Files | QDir::Hidden);

        bool saved = true;
        QVERIFY(KpTestSupport::onAFullDisc(10, [&] {
            // The change writes the current cart's file (and fails); the explicit save fails too.
            cart->removeImageWrapper(cart->orderItems().first(), false);
            saved = cart->save(name);
        }));

        QVERIFY(!saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(orderFolder()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    // Changes of the cart on a full disc: the first that cannot be written is told in one box,
    // which says what to do; the changes after it add no box. Once there is room, the next
    // save (a change, or the end of the program) writes the cart as shown, and a disc that
    // fills again is told again.
    void changesOnAFullDiscAreToldOnce()
    {
        addLine(cart, "101");
        addLine(cart, "102", 2);
        addLine(cart, "201", 3);
        addLine(cart, "101", 4);
        boxTexts().clear();
        const QString box = QStringLiteral(
            "Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not enough "
            "free disc space in the data folder %1, or its file could not be written. The lines shown "
            "stay in the shopping cart while the program runs, but the next start finds the "
            "shopping cart as it was last saved. Please free some disc space; the shopping cart is "
            "saved again with its next change and when the program ends.</qt>")
            .arg(QDir::toNativeSeparators(QFileInfo(orderFolder()).absolutePath()));

        QVERIFY(KpTestSupport::onAFullDisc(10, [&] {
            cart->removeImageWrapper(cart->orderItems().first(), true);
            cart->removeImageWrapper(cart->orderItems().first(), true);
        }));
        QCOMPARE(boxTexts(), QStringList{ box });
        QCOMPARE(fileLines(currentCartPath()).size(), 5);

        // Room again: the program's end writes the two lines shown.
        cart->saveAgainWhenNotSaved();
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
        QCOMPARE(boxTexts(), QStringList{ box });

        QVERIFY(KpTestSupport::onAFullDisc(
            10, [&] { cart->removeImageWrapper(cart->orderItems().first(), true); }));
        QCOMPARE(boxTexts(), (QStringList{ box, box }));
        QCOMPARE(fileLines(currentCartPath()).size(), 3);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "Holiday 2024" << true;
        QTest::newRow("slash") << "../outside" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("hidden") << ".hidden" << false;
        QTest::newRow("case differs") << "holiday 2024" << true;
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        std::unique_ptr<QFile> file(KpAbstractOrder::fileForName(name));
        QCOMPARE(bool(file), valid);
        if (file)
            QCOMPARE(QFileInfo(file->fileName()).absolutePath(),
                     QFileInfo(orderFolder()).absoluteFilePath());
        QCOMPARE(cart->save(name), valid);
        QCOMPARE(KpAbstractOrder::remove(name), valid);
    }

    void listedCartsFollowTheLanguage()
    {
        QVERIFY(cart->save(QString()));
        QVERIFY(cart->save("Mine"));
        QVERIFY(cart->save("mine"));
        std::unique_ptr<QStringList> english(KpAbstractOrder::getOrders());
        english->sort();
        QCOMPARE(*english, (QStringList{ "Mine", "mine" }));

        KpTR::setSourceLanguage(QStringLiteral("de"));
        QCOMPARE(KpAbstractOrder::currentOrderName(), QStringLiteral("Aktueller Warenkorb"));
        std::unique_ptr<QStringList> german(KpAbstractOrder::getOrders());
        QVERIFY(german->contains("Current shopping cart"));
        KpTR::setSourceLanguage(QStringLiteral("en"));

        KpAbstractOrder::removeCurrent();
        QVERIFY(!QFile::exists(currentCartPath()));
    }

    // The customer quits in English and starts in German, changes the cart, starts in English
    // again, and so on: every start shows the cart as the last run left it, whichever language
    // wrote it, and no outdated copy of it stays behind as a current cart.
    void currentCartFollowsEveryLanguage()
    {
        const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        const QString englishFile = savedPath(QStringLiteral("Current shopping cart"));
        const QString germanFile = savedPath(QStringLiteral("Aktueller Warenkorb"));
        QVERIFY(addLine(cart, "101", 2));
        QVERIFY(addLine(cart, "102", 1));
        QVERIFY(addLine(cart, "201", 1));
        QCOMPARE(fileLines(englishFile).size(), 4);

        const auto start = [this](const char* language) {
            tester.reset();
            KpTR::setSourceLanguage(QString::fromLatin1(language));
            cart = KpTestSupport::freshCart(false);
            QVERIFY(cart->load(QString(), false));
        };
        const auto lines = [this] {
            QStringList shown;
            for (const KpOrderItem* item : cart->orderItems())
                shown << item->productID() + QLatin1Char('x') + QString::number(item->amount());
            return shown;
        };
        const auto nothingElseKept = [] {
            std::unique_ptr<QStringList> listed(KpAbstractOrder::getOrders());
            return listed->isEmpty();
        };

        start("de");
        QCOMPARE(lines(), (QStringList{ "101x2", "102x1", "201x1" }));
        QVERIFY(!QFile::exists(englishFile));
        QCOMPARE(fileLines(germanFile).size(), 4);
        cart->removeImageWrapper(cart->orderItems().last(), true);
        cart->orderItems().first()->setAmount(5);
        cart->update();

        start("en");
        QCOMPARE(lines(), (QStringList{ "101x5", "102x1" }));
        QVERIFY(!QFile::exists(germanFile));
        QVERIFY(addLine(cart, "102", 3));

        start("de");
        QCOMPARE(lines(), (QStringList{ "101x5", "102x1", "102x3" }));
        QVERIFY(!QFile::exists(englishFile));
        cart->removeImageWrapper(cart->orderItems().first(), true);

        start("en");
        QCOMPARE(lines(), (QStringList{ "102x1", "102x3" }));
        QVERIFY(!QFile::exists(germanFile));
        QCOMPARE(fileLines(englishFile).size(), 3);

        // The same language again: nothing moves.
        start("en");
        QCOMPARE(lines(), (QStringList{ "102x1", "102x3" }));
        QVERIFY(boxTexts().isEmpty());
        QVERIFY(nothingElseKept());
    }

    void olderCurrentCartOfTheOtherLanguageIsKept_data()
    {
        QTest::addColumn<QString>("language");   // of the start
        QTest::addColumn<QString>("newer");      // the language whose file was written last
        QTest::newRow("English start, German cart newer") << "en" << "de";
        QTest::newRow("English start, English cart newer") << "en" << "en";
        QTest::newRow("German start, English cart newer") << "de" << "en";
        QTest::newRow("German start, German cart newer") << "de" << "de";
    }

    // Both current-cart files of earlier runs are there (written by a version that named the
    // file by the language only): the start shows the newer one and keeps the older one as a
    // saved order, named after the day it was last changed, and says so.
    void olderCurrentCartOfTheOtherLanguageIsKept()
    {
        QFETCH(QString, language);
        QFETCH(QString, newer);
        const auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
        const QString oneLine = storedLine("101");
        const QByteArray englishCart = cartFile({ "##Version_0500", oneLine });
        const QByteArray germanCart = cartFile({ "##Version_0500", storedLine("102"), storedLine("201") });
        const QString englishFile = savedPath(QStringLiteral("Current shopping cart"));
        const QString germanFile = savedPath(QStringLiteral("Aktueller Warenkorb"));
        writeFile(englishFile, englishCart);
        writeFile(germanFile, germanCart);
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime before = now.addDays(-3);
        const bool germanNewer = newer == QLatin1String("de");
        for (const auto& [path, time] : { std::pair{ englishFile, germanNewer ? before : now },
                                          std::pair{ germanFile, germanNewer ? now : before } }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        }

        tester.reset();
        KpTR::setSourceLanguage(language);
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));

        const bool german = language == QLatin1String("de");
        const QString date = before.date().toString(QStringLiteral("dd.MM.yyyy"));
        const QString kept = (german ? QStringLiteral("Warenkorb vom ") : QStringLiteral("Shopping cart of ")) + date;
        QCOMPARE(cart->rowCount(), germanNewer ? 2 : 1);
        QCOMPARE(cart->orderItems().first()->productID(), germanNewer ? QStringLiteral("102") : QStringLiteral("101"));
        QCOMPARE(cart->lastEarlierCart(), kept);
        QCOMPARE(KpTestSupport::readFile(savedPath(kept)), germanNewer ? englishCart : germanCart);
        QCOMPARE(KpTestSupport::readFile(german ? germanFile : englishFile), germanNewer ? germanCart : englishCart);
        QVERIFY(!QFile::exists(german ? englishFile : germanFile));
        std::unique_ptr<QStringList> listed(KpAbstractOrder::getOrders());
        QCOMPARE(*listed, QStringList{ kept });
        QCOMPARE(boxTexts(), QStringList{ german
            ? QStringLiteral("Laden des Warenkorbes.|<qt>Ein älterer Warenkorb eines Starts in einer anderen "
                             "Sprache wurde gefunden. Der Warenkorb zeigt den neueren; der ältere ist als "
                             "gespeicherter Auftrag \"%1\" aufbewahrt: Öffnen Sie ihn mit Auftrag ▸ Auftrag "
                             "öffnen..., falls Sie ihn noch brauchen.</qt>").arg(kept)
            : QStringLiteral("Loading shopping cart.|<qt>An older shopping cart of a start in another "
                             "language was found. The shopping cart shows the newer one; the older one is "
                             "kept as the saved order \"%1\": open it with Order ▸ Open Order... if you "
                             "still need it.</qt>").arg(kept) });
        boxTexts().clear();

        // The kept cart opens as any saved cart; the next start finds one current cart only.
        tester.reset();
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), germanNewer ? 2 : 1);
        QVERIFY(boxTexts().isEmpty());
        QVERIFY(cart->load(kept, false));
        QCOMPARE(cart->rowCount(), 3);
    }

    void linesNoLongerOfferedAreNamedAndKept_data()
    {
        QTest::addColumn<QString>("change");   // what the new price list does to 9x13 (101)
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");      // the start's box, %DATE for today
        const QString english = QStringLiteral(
            "Loading shopping cart.|<qt>It is not possible to load the shopping cart completely. Reason may "
            "be that some items are not deliverable anymore or the shopping cart file is broken.<p>1 item(s) "
            "is affected.<p>Left out:<br>2 × 9x13 (Beach %1 &amp; &lt;sun&gt;): The lab no longer offers its product "
            "&quot;9x13&quot;.<p>The lines left out for "
            "their product are kept as the saved order \"Left out on %DATE\": open it with Order ▸ Open "
            "Order... once the lab offers these products again.</qt>");
        const QString german = QStringLiteral(
            "Laden des Warenkorbes.|<qt>Der Warenkorb konnte nicht vollständig geladen werden. Grund kann sein, "
            "dass Produkte nicht mehr lieferbar sind oder in der aktuellen Einstellung nicht kombinierbar sind "
            "oder die Warenkorbdatei beschädigt ist.<p>Insgesamt 1 Posten ist betroffen.<p>Nicht geladen:<br>"
            "2 × 9x13 (Beach %1 &amp; &lt;sun&gt;): Das Labor bietet sein Produkt &quot;9x13&quot; nicht mehr "
            "an.<p>Die wegen ihres Produkts nicht "
            "geladenen Positionen sind als gespeicherter Auftrag \"Ausgelassen am %DATE\" aufbewahrt: Öffnen "
            "Sie ihn mit Auftrag ▸ Auftrag öffnen..., sobald das Labor diese Produkte wieder anbietet.</qt>");
        QTest::newRow("product missing, English") << "missing" << "en" << english;
        QTest::newRow("product missing, German") << "missing" << "de" << german;
        QTest::newRow("product listed but not offered, English") << "not offered" << "en" << english;
        QTest::newRow("product listed but not offered, German") << "not offered" << "de" << german;
    }

    // The lab's new price list no longer offers a line's product (it lacks it, or lists it as a
    // type the cart never offers).  At the login that takes the list over, the cart names that
    // line, and only it, as no longer offered; the next start leaves out the same line, names it
    // in its box and keeps it as a saved cart that Open Order lists, a new one at each such
    // start; once the lab offers the product again, that cart gives the line back.
    void linesNoLongerOfferedAreNamedAndKept()
    {
        QFETCH(QString, change);
        QFETCH(QString, language);
        QFETCH(QString, box);
        const auto restore = inLanguageWithTheFixtureListAfter(language);
        KpOrderItem* print = addLine(cart, "101", 2, "Beach %1 & <sun>.jpg");
        KpOrderItem* poster = addLine(cart, "201", 1);
        QVERIFY(print && poster);
        QVERIFY(cart->linesNoLongerOffered().isEmpty());

        // The login takes over the new price list.
        QVERIFY(takeOverAListWithout101(change));
        QCOMPARE(cart->linesNoLongerOffered(), QList<KpOrderItem*>{ print });
        QVERIFY(!print->isOffered());
        QVERIFY(poster->isOffered());
        QVERIFY(boxTexts().isEmpty());
        // The line shown without a price adds none: the total is the poster's 11.90 alone.
        QCOMPARE(cart->totalPrice(), 1190);

        // Two starts under that price list.
        const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString kept = leftOutToday(language);
        const QByteArray customerCart = KpTestSupport::readFile(currentCartPath());
        const QStringList customerLines = fileLines(currentCartPath());
        QCOMPARE(customerLines.size(), 3);
        const QString printLine = customerLines.at(1); // the 9x13 line as the customer left it
        QCOMPARE(printLine.section('\t', 10), QStringLiteral("101"));
        for (const QString& name : { kept, kept + " (2)" }) {
            writeFile(currentCartPath(), customerCart);
            tester.reset();
            cart = KpTestSupport::freshCart(false);
            QVERIFY(cart->load(QString(), false));
            QCOMPARE(cart->rowCount(), 1);
            QCOMPARE(cart->orderItems().first()->productID(), QStringLiteral("201"));
            QString expected = box;
            expected.replace(QStringLiteral("%DATE"), date);
            if (name != kept)
                expected.replace(kept, name);
            QCOMPARE(boxTexts(), QStringList{ expected });
            boxTexts().clear();
            QCOMPARE(cart->lastLeftOutCart(), name);
            QCOMPARE(fileLines(savedPath(name)), (QStringList{ "##Version_0500", printLine }));
        }
        std::unique_ptr<QStringList> listed(KpAbstractOrder::getOrders());
        listed->sort();
        QCOMPARE(*listed, (QStringList{ kept, kept + " (2)" }));

        // The lab offers 9x13 again: the kept cart gives the line back.
        useCatalogue();
        QVERIFY(cart->load(kept, false));
        QCOMPARE(cart->rowCount(), 2);
        QCOMPARE(cart->orderItems().at(1)->productID(), QStringLiteral("101"));
        QCOMPARE(cart->orderItems().at(1)->amount(), 2);
        QVERIFY(boxTexts().isEmpty());
    }

    // The program's own copies of the cart's pictures are gone at the next start (a cleaned or
    // damaged store), their originals still in place: each copy is made again from its original,
    // as it was, and every line loads with no box. A line whose original is gone as well, or
    // changed since, is left out and named in the start's box, every such line with the count;
    // a changed original is not taken for the picture. The start after loads what is left alone.
    void storeCopiesMissingAtTheNextStart_data()
    {
        // Of the three lines: kept, gone, changed, or of the same size as before: "same size" (another
        // picture), "turned" (one byte changed in place, as a viewer turns a photo by its EXIF tag).
        QTest::addColumn<QStringList>("originals");
        QTest::addColumn<QString>("language");
        QTest::newRow("originals kept") << QStringList{"kept", "kept", "kept"} << "en";
        QTest::newRow("one original gone") << QStringList{"kept", "gone", "kept"} << "en";
        QTest::newRow("two originals gone, one changed")
            << QStringList{"gone", "changed", "gone"} << "en";
        QTest::newRow("two originals gone, German") << QStringList{"gone", "kept", "gone"} << "de";
        QTest::newRow("one replaced by another picture of the same size")
            << QStringList{"kept", "same size", "kept"} << "en";
        QTest::newRow("one turned in place") << QStringList{"turned", "kept", "kept"} << "en";
    }

    void storeCopiesMissingAtTheNextStart()
    {
        QFETCH(QStringList, originals);
        QFETCH(QString, language);
        const auto restore = inLanguageWithTheFixtureListAfter(language);
        const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
        QStringList storeFiles;
        QStringList sources;
        QList<QByteArray> bytes;
        QStringList titles;
        for (int i = 0; i < originals.size(); ++i) {
            KpOrderItem* line = addLine(cart, "101", i + 1, QStringLiteral("Store %1 %2.jpg").arg(tag).arg(i));
            QVERIFY(line && line->image());
            storeFiles << line->image()->getFullpath();
            sources << line->image()->getOriginalFileSystemFullpath();
            titles << line->image()->getImageTitle();
            bytes << KpTestSupport::readFile(storeFiles.last());
            QVERIFY(!bytes.last().isEmpty());
            QVERIFY(storeFiles.last() != sources.last());
        }
        QCOMPARE(fileLines(currentCartPath()).size(), 4);

        // The program ends; the store loses the copies; some originals go or change.
        QStringList leftOut;
        for (int i = 0; i < originals.size(); ++i) {
            QVERIFY(QFile::remove(storeFiles.at(i)));
            if (originals.at(i) == QLatin1String("gone")) {
                QVERIFY(QFile::remove(sources.at(i)));
            } else if (originals.at(i) == QLatin1String("changed")) {
                QVERIFY(KpTestSupport::writeJpeg(sources.at(i), QSize(500, 400), QColor(200, 10, 10)));
            } else if (originals.at(i) != QLatin1String("kept")) {
                QByteArray other = KpTestSupport::readFile(sources.at(i));
                QVERIFY(other.size() > 16);
                const qint64 size = other.size();
                if (originals.at(i) == QLatin1String("turned")) {
                    other[int(size / 2)] = char(other.at(int(size / 2)) ^ 0x01);
                } else {
                    // Another picture, filled up after its end to the byte count of the first.
                    QImage red(8, 8, QImage::Format_RGB32);
                    red.fill(qRgb(200, 10, 10));
                    QBuffer buffer(&other);
                    other.clear();
                    QVERIFY(buffer.open(QIODevice::WriteOnly));
                    QVERIFY(red.save(&buffer, "JPEG", 50));
                    buffer.close();
                    QVERIFY(other.size() < size);
                    other.append(QByteArray(int(size - other.size()), '\0'));
                }
                QFile file(sources.at(i));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(file.write(other), size);
                file.close();
                QCOMPARE(QFileInfo(sources.at(i)).size(), size);
            }
            if (originals.at(i) != QLatin1String("kept")) {
                // Each line with why it was left out, and the original file to put back.
                leftOut << QStringLiteral("%1 × 9x13 (%2): ").arg(i + 1).arg(titles.at(i))
                               + (language == QLatin1String("de")
                                      ? QStringLiteral("Die Kopie seines Bildes im Programm fehlt und kann nicht neu "
                                                       "erstellt werden, weil seine Originaldatei fehlt oder geändert "
                                                       "wurde. Seine Originaldatei war &quot;%1&quot;.")
                                      : QStringLiteral("The program's copy of its picture is missing and cannot be "
                                                       "made again, because its original file is missing or was "
                                                       "changed. Its original file was &quot;%1&quot;."))
                                     .arg(sources.at(i));
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing")));
            }
        }
        tester.reset();
        KpImage::resetStore();
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), originals.count(QStringLiteral("kept")));
        if (leftOut.isEmpty()) {
            QCOMPARE(boxTexts(), QStringList());
        } else if (language == QLatin1String("de")) {
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("Laden des Warenkorbes.|<qt>Der Warenkorb konnte nicht vollständig geladen werden. "
                               "Grund kann sein, dass Produkte nicht mehr lieferbar sind oder in der aktuellen "
                               "Einstellung nicht kombinierbar sind oder die Warenkorbdatei beschädigt ist."
                               "<p>Insgesamt %1 Posten %2 betroffen.<p>Nicht geladen:<br>%3</qt>")
                    .arg(leftOut.size())
                    .arg(leftOut.size() < 2 ? QStringLiteral("ist") : QStringLiteral("sind"))
                    .arg(leftOut.join(QStringLiteral("<br>")))});
        } else {
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("Loading shopping cart.|<qt>It is not possible to load the shopping cart "
                               "completely. Reason may be that some items are not deliverable anymore or the "
                               "shopping cart file is broken.<p>%1 item(s) %2 affected.<p>Left out:<br>%3</qt>")
                    .arg(leftOut.size())
                    .arg(leftOut.size() < 2 ? QStringLiteral("is") : QStringLiteral("are"))
                    .arg(leftOut.join(QStringLiteral("<br>")))});
        }
        boxTexts().clear();
        // The copies of kept originals are there again, as they were; none of the others.
        for (int i = 0; i < originals.size(); ++i) {
            if (originals.at(i) == QLatin1String("kept"))
                QCOMPARE(KpTestSupport::readFile(storeFiles.at(i)), bytes.at(i));
            else
                QVERIFY(!QFileInfo::exists(storeFiles.at(i)));
        }
        for (const KpOrderItem* item : cart->orderItems())
            QVERIFY(QFileInfo::exists(item->image()->getFullpath()));

        // The next start loads what is left, with no box.
        tester.reset();
        KpImage::resetStore();
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        QCOMPARE(cart->rowCount(), originals.count(QStringLiteral("kept")));
        QCOMPARE(boxTexts(), QStringList());
    }

    void storeCopiesDamagedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("original");
        QTest::addColumn<bool>("thumbnail");   // the picture's thumbnail is still there
        for (const QString& damage : KpTestSupport::fileDamages()) {
            for (const char* original : {"kept", "gone", "changed"})
                QTest::addRow("%s, original %s", qPrintable(damage), original) << damage << original << true;
        }
        for (const char* damage : {"half", "same size"}) {
            for (const char* original : {"kept", "gone"})
                QTest::addRow("%s, original %s, thumbnail lost", damage, original) << damage << original << false;
        }
    }
    // The program's own copy of a cart picture is damaged while the program is closed (cut to
    // 0 bytes or to half, another picture of the same size, a folder in its place). The start
    // looks only at what the file system tells: a copy of another size than recorded, or no
    // file, is made again from its original where that is still the file it was made of, else
    // its line is left out and named in the start's box. Another picture of the recorded size
    // is found where the copy is about to be used: then it is made again from its original
    // byte for byte, or the copy is refused and never taken for the picture.
    void storeCopiesDamagedAtTheNextStart()
    {
        QFETCH(QString, damage);
        QFETCH(QString, original);
        QFETCH(bool, thumbnail);
        const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(addLine(cart, "101", 1, QStringLiteral("Kept %1.jpg").arg(tag)));
        KpOrderItem* line = addLine(cart, "101", 2, QStringLiteral("Damaged %1.jpg").arg(tag));
        QVERIFY(line && line->image());
        const QString thumbFile = QDir(KpImageSettings::thumbsDirectory()).filePath(line->image()->getInternalName());
        QImage shown;
        QVERIFY(shown.load(thumbFile, "PNG"));
        const QString storeFile = line->image()->getFullpath();
        const QString source = line->image()->getOriginalFileSystemFullpath();
        const QString title = line->image()->getImageTitle();
        const QByteArray bytes = KpTestSupport::readFile(storeFile);
        QVERIFY(!bytes.isEmpty());

        // The program ends; the copy is damaged; the original stays, goes or changes.
        tester.reset();
        KpImage::resetStore();
        QVERIFY(KpTestSupport::damageFile(storeFile, damage));
        QVERIFY(KpTestSupport::changeOriginal(source, original));
        if (!thumbnail)
            QVERIFY(QFile::remove(thumbFile));
        const bool kept = original == QLatin1String("kept");
        const bool sameSize = damage == QLatin1String("same size");
        if (!kept && !sameSize)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        if (kept || sameSize) {
            QCOMPARE(boxTexts(), QStringList());
            QCOMPARE(cart->rowCount(), 2);
            const KpImagePtr picture = cart->orderItems().at(1)->image();
            QCOMPARE(picture->getFullpath(), storeFile);
            QCOMPARE(picture->storeCopyState(KpImage::CopyCheck::Quick), KpImage::StoreCopy::Good);
            // Where the copy is used, its bytes are what was recorded, or it is refused.
            QCOMPARE(picture->restoreStoreCopy(), kept);
            if (kept)
                QCOMPARE(KpTestSupport::readFile(storeFile), bytes);
            else
                QCOMPARE(picture->storeCopyState(), KpImage::StoreCopy::Damaged);
            // The line shows its picture as it was, or nothing: never what stands in its place.
            if (kept || thumbnail)
                QCOMPARE(picture->getThumbnail().convertToFormat(QImage::Format_RGB32),
                         shown.convertToFormat(QImage::Format_RGB32));
            else
                QVERIFY(picture->getThumbnail().isNull());
        } else {
            QCOMPARE(cart->rowCount(), 1);
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("Loading shopping cart.|<qt>It is not possible to load the shopping cart "
                               "completely. Reason may be that some items are not deliverable anymore or the "
                               "shopping cart file is broken.<p>1 item(s) is affected.<p>Left out:<br>"
                               "2 × 9x13 (%1): The program's copy of its picture is damaged and cannot be made again, "
                               "because its original file is missing or was changed. Its original file was "
                               "&quot;%2&quot;.</qt>")
                    .arg(title, source)});
            QVERIFY(KpTestSupport::readFile(storeFile) != bytes);
            if (!thumbnail)
                QVERIFY(!QFileInfo::exists(thumbFile));
        }
    }

    void storeRecordsDamagedAtTheNextStart_data()
    {
        QTest::addColumn<QString>("record");      // what became of the second picture's metadata record
        QTest::addColumn<QString>("copy");        // of its store copy: "good", "zero", "half"
        QTest::addColumn<bool>("thumbnail");      // its thumbnail (with the copy of the record it keeps) is still there
        QTest::addColumn<QString>("original");
        for (const char* record : {"another picture's record", "cut", "emptied", "a folder", "gone"}) {
            for (const char* copy : {"good", "zero", "half"}) {
                for (const char* original : {"kept", "gone"})
                    QTest::addRow("%s, copy %s, original %s", record, copy, original)
                        << record << copy << true << original;
            }
        }
        for (const char* record : {"another picture's record", "cut", "a folder"}) {
            for (const char* copy : {"good", "zero", "half"})
                QTest::addRow("%s, thumbnail lost, copy %s", record, copy) << record << copy << false << "kept";
        }
        QTest::addRow("written before records named their copy, copy good") << "unnamed" << "good" << true << "kept";
        QTest::addRow("written before records named their copy, copy half") << "unnamed" << "half" << true << "kept";
    }
    // The metadata record of a cart picture (what is known of its store copy: its original and
    // that file's size and fingerprint) is damaged or replaced by another picture's record while
    // the program is closed. A record is taken only when it names its copy: another picture's
    // is never used to make the copy again (the other picture would be printed), and a damaged
    // one never lets a damaged copy pass as one of unknown size. The thumbnail keeps a copy of
    // the record, from which the record is written again; the copy is then checked and made
    // again as ever. Without either, the copy is never taken for the picture: its line is named
    // before any order, and the copy is left as it is. A record written before records named
    // their copy is read as it is, and names its copy once the copy is found to be what it
    // records.
    void storeRecordsDamagedAtTheNextStart()
    {
        QFETCH(QString, record);
        QFETCH(QString, copy);
        QFETCH(bool, thumbnail);
        QFETCH(QString, original);
        const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
        KpOrderItem* other = addLine(cart, "101", 1, QStringLiteral("Other %1.jpg").arg(tag));
        QVERIFY(other && other->image());
        KpOrderItem* line = addLine(cart, "101", 2, QStringLiteral("Damaged %1.jpg").arg(tag));
        QVERIFY(line && line->image());
        const QString name = line->image()->getInternalName();
        const QString storeFile = line->image()->getFullpath();
        const QString source = line->image()->getOriginalFileSystemFullpath();
        const QString title = line->image()->getImageTitle();
        const QByteArray bytes = KpTestSupport::readFile(storeFile);
        QVERIFY(!bytes.isEmpty());
        const QByteArray fingerprint = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        const QDir infos(KpImageSettings::imageInfoDirectory());
        const QString recordFile = infos.filePath(name.left(8) + QStringLiteral(".xml"));
        const QString otherRecord = infos.filePath(other->image()->getInternalName().left(8) + QStringLiteral(".xml"));
        const QByteArray recordBytes = KpTestSupport::readFile(recordFile);
        QVERIFY2(recordBytes.contains("<storeName>" + name.toLatin1() + "</storeName>"), recordBytes.constData());
        QVERIFY(recordBytes.contains("<originalSha256>" + fingerprint + "</originalSha256>"));

        // The program ends; the record, the copy and the original are changed.
        tester.reset();
        KpImage::resetStore();
        QFile::remove(recordFile);
        if (record == QLatin1String("another picture's record")) {
            QVERIFY(QFile::copy(otherRecord, recordFile));
        } else if (record == QLatin1String("cut")) {
            QVERIFY(KpTestSupport::writeFile(recordFile, recordBytes.left(recordBytes.size() / 2)));
        } else if (record == QLatin1String("emptied")) {
            QVERIFY(KpTestSupport::writeFile(recordFile, QByteArray()));
        } else if (record == QLatin1String("a folder")) {
            QVERIFY(QDir().mkdir(recordFile));
        } else if (record == QLatin1String("unnamed")) {
            QByteArray old = recordBytes;
            old.replace("<storeName>" + name.toLatin1() + "</storeName>", "");
            QVERIFY(!old.contains("storeName"));
            QVERIFY(KpTestSupport::writeFile(recordFile, old));
        } else {
            QCOMPARE(record, QStringLiteral("gone"));
        }
        if (!thumbnail)
            QVERIFY(QFile::remove(QDir(KpImageSettings::thumbsDirectory()).filePath(name)));
        if (copy != QLatin1String("good"))
            QVERIFY(KpTestSupport::damageFile(storeFile, copy));
        const QByteArray copyBytes = KpTestSupport::readFile(storeFile);
        QVERIFY(KpTestSupport::changeOriginal(source, original));
        // Nothing known of the copy: only an empty one is found at the start.
        const bool known = thumbnail || record == QLatin1String("unnamed");
        const bool leftOut = copy != QLatin1String("good") && (known ? original != QLatin1String("kept")
                                                                     : copy == QLatin1String("zero"));
        if (leftOut)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
        cart = KpTestSupport::freshCart(false);
        QVERIFY(cart->load(QString(), false));
        if (leftOut) {
            QCOMPARE(cart->rowCount(), 1);
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("Loading shopping cart.|<qt>It is not possible to load the shopping cart "
                               "completely. Reason may be that some items are not deliverable anymore or the "
                               "shopping cart file is broken.<p>1 item(s) is affected.<p>Left out:<br>"
                               "2 × 9x13 (%1): %2</qt>")
                    .arg(title, known ? QStringLiteral("The program's copy of its picture is damaged and cannot be "
                                                       "made again, because its original file is missing or was "
                                                       "changed. Its original file was &quot;%1&quot;.").arg(source)
                                      : QStringLiteral("The program's record of its picture is damaged, so its copy "
                                                       "of the picture cannot be checked or made again."))});
            QCOMPARE(KpTestSupport::readFile(storeFile), copyBytes);
            return;
        }
        QCOMPARE(boxTexts(), QStringList());
        QCOMPARE(cart->rowCount(), 2);
        const KpImagePtr picture = cart->orderItems().at(1)->image();
        QCOMPARE(picture->getFullpath(), storeFile);
        if (known) {
            // The copy is the picture's own, as it was, whatever the record held.
            QVERIFY(picture->restoreStoreCopy());
            QCOMPARE(KpTestSupport::readFile(storeFile), bytes);
            QCOMPARE(picture->getImageTitle(), title);
            QCOMPARE(picture->getOriginalFileSystemFullpath(), source);
            const QByteArray written = KpTestSupport::readFile(recordFile);
            QVERIFY2(written.contains("<storeName>" + name.toLatin1() + "</storeName>"), written.constData());
            QVERIFY2(written.contains("<originalSha256>" + fingerprint + "</originalSha256>"), written.constData());
            QCOMPARE(KpStoppedLines::tell(cart, KpStoppedLines::BeforeTheOrder), false);
            QCOMPARE(boxTexts(), QStringList());
        } else {
            // Never taken for the picture, never made again from another's original.
            QVERIFY(picture->storeRecordDamaged());
            QCOMPARE(picture->storeCopyState(KpImage::CopyCheck::Quick), KpImage::StoreCopy::Good);
            QVERIFY(!picture->restoreStoreCopy());
            QCOMPARE(picture->storeCopyState(), KpImage::StoreCopy::Damaged);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the store copy .* is missing or damaged")));
            QVERIFY(KpStoppedLines::tell(cart, KpStoppedLines::BeforeTheOrder));
            QCOMPARE(boxTexts(), QStringList{
                QStringLiteral("A product in your shopping cart cannot be ordered.|<qt>Line 2: &quot;9x13 (%1)&quot;: "
                               "The program's record of its picture is damaged, so its copy of the picture cannot be "
                               "checked or made again.<br><br>The order was not started. Please remove the line from "
                               "the shopping cart and add its picture again from its original file.</qt>")
                    .arg(picture->getImageTitle())});
            QCOMPARE(KpTestSupport::readFile(storeFile), copyBytes);
            QVERIFY(QFileInfo(recordFile).isDir() || KpTestSupport::readFile(recordFile)
                                                          != recordBytes);
            // Nor is its lost thumbnail drawn from it: the views show nothing of it.
            QVERIFY(picture->getThumbnail().isNull());
            QVERIFY(!QFileInfo::exists(QDir(KpImageSettings::thumbsDirectory()).filePath(name)));
        }
    }

    void linesLeftOutOnAFullDiscWaitForRoom_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("box");      // the start's box, %DATE for today
        QTest::newRow("English") << "en" << QStringLiteral(
            "Loading shopping cart.|<qt>It is not possible to load the shopping cart completely. Reason may "
            "be that some items are not deliverable anymore or the shopping cart file is broken.<p>1 item(s) "
            "is affected.<p>Left out:<br>2 × 9x13 (Beach): The lab no longer offers its product &quot;9x13&quot;."
            "<p>The lines left out for their product could "
            "not be kept yet, because the data folder could not be written. They are kept as the saved order "
            "\"Left out on %DATE\" as soon as the shopping cart can be saved again; until then the shopping "
            "cart file keeps them.</qt>");
        QTest::newRow("German") << "de" << QStringLiteral(
            "Laden des Warenkorbes.|<qt>Der Warenkorb konnte nicht vollständig geladen werden. Grund kann sein, "
            "dass Produkte nicht mehr lieferbar sind oder in der aktuellen Einstellung nicht kombinierbar sind "
            "oder die Warenkorbdatei beschädigt ist.<p>Insgesamt 1 Posten ist betroffen.<p>Nicht geladen:<br>"
            "2 × 9x13 (Beach): Das Labor bietet sein Produkt &quot;9x13&quot; nicht mehr an.<p>Die wegen "
            "ihres Produkts nicht geladenen Positionen konnten noch nicht "
            "aufbewahrt werden, weil das Datenverzeichnis nicht beschrieben werden konnte. Sie werden als "
            "gespeicherter Auftrag \"Ausgelassen am %DATE\" aufbewahrt, sobald der Warenkorb wieder "
            "gespeichert werden kann; bis dahin bewahrt die Warenkorbdatei sie auf.</qt>");
    }

    // A start on a full disc leaves out a line the lab no longer offers and cannot write the
    // saved cart that keeps it: the box says so, the current-cart file is not replaced while
    // it is the only record of the line, and once there is room the next change writes the
    // saved cart first.
    void linesLeftOutOnAFullDiscWaitForRoom()
    {
        QFETCH(QString, language);
        QFETCH(QString, box);
        const auto restore = inLanguageWithTheFixtureListAfter(language);
        QVERIFY(addLine(cart, "101", 2, "Beach.jpg"));
        QVERIFY(addLine(cart, "201", 1));
        QVERIFY(takeOverAListWithout101(QStringLiteral("not offered")));
        const QByteArray customerCart = KpTestSupport::readFile(currentCartPath());
        const QString printLine = fileLines(currentCartPath()).at(1);
        const QString date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QString kept = leftOutToday(language);
        boxTexts().clear();

        tester.reset();
        cart = KpTestSupport::freshCart(false);
        {
            KpTestSupport::FullDisc disc(10);
            QVERIFY(disc.isFull());
            QVERIFY(cart->load(QString(), false));
            QCOMPARE(cart->rowCount(), 1);
            // A change while the disc is still full.
            cart->orderItems().first()->setAmount(3);
            cart->update();
        }
        QCOMPARE(boxTexts().size(), 2);
        QVERIFY2(boxTexts().first().startsWith(language == QLatin1String("de")
                                                   ? QStringLiteral("Warenkorb nicht gespeichert.|")
                                                   : QStringLiteral("Shopping cart not saved.|")),
                 qPrintable(boxTexts().first()));
        QCOMPARE(boxTexts().last(), QString(box).replace(QStringLiteral("%DATE"), date));
        boxTexts().clear();
        QVERIFY(!QFile::exists(savedPath(kept)));
        QCOMPARE(KpTestSupport::readFile(currentCartPath()), customerCart);
        QCOMPARE(cart->pendingLeftOutCart(), kept);

        // Room again: the next change keeps the line first, then writes the cart as shown.
        cart->orderItems().first()->setAmount(4);
        cart->update();
        QCOMPARE(fileLines(savedPath(kept)), (QStringList{ "##Version_0500", printLine }));
        QCOMPARE(fileLines(currentCartPath()).size(), 2);
        QCOMPARE(fileLines(currentCartPath()).at(1).section('\t', 10, 10), QStringLiteral("201"));
        QVERIFY(cart->pendingLeftOutCart().isEmpty());
        QVERIFY(boxTexts().isEmpty());
    }
};

QTEST_MAIN(TestSavedCarts)
#include "tst_savedcarts.moc"
