// Texts from outside in the boxes that tell about an order: a product's title, a product name
// of the lab's price list, a note and an invoice number from the server, an archive's name.
// Each stands in its box exactly as it is: "%1" is never substituted again, and a tab or
// another control character is shown, not folded into a space.  Each row goes the real road to
// its box and reads the box as the user sees it.
#include "OrderXmlTestSupport.h"

#include "KpCPRContainer.h"
#include "KpInfoDialogOrderHistory.h"
#include "KpMessageBox.h"
#include "KpNetworkErrorVARN.h"
#include "KpNetworking.h"
#include "KpOrderItem.h"
#include "KpOutsideNames.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpStoppedLines.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpVersionInfo.h"
#include "KpXmlText.h"
#include "KpZIP.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

using namespace OrderXmlTest;

namespace {

// What a box showed: its text and its informative text, each as the user reads it.
struct Seen
{
    QString text;
    QString informative;
};

// Runs the road, answers every box with OK and returns what each box showed.
QList<Seen> boxesOf(const std::function<void()>& road)
{
    QList<Seen> seen;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        seen.append({KpTestSupport::shownText(box, false), KpTestSupport::shownText(box, true)});
        return box->button(QMessageBox::Ok);
    });
    road();
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Ok);
    return seen;
}

// A server that answers the version question with a note of its own.
class VersionServer : public KpNetworking
{
public:
    QString note;
    bool checkLatestVersion(QString* current, QString* recommended, QString* oldest, QString* download,
                            QString* info) override
    {
        // Older than this build: a developer's version, told with its details.
        *current = QStringLiteral("040905");
        *recommended = QStringLiteral("040900");
        *oldest = QStringLiteral("040000");
        *download = QStringLiteral("https://lab.example/get");
        *info = note;
        return true;
    }
};

} // namespace

class TestTextsInBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }

    void outsideTextsStandAsTheyAre_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // the box's text
        QTest::addColumn<QString>("shown"); // a piece of what the box shows, holding the title
        // The order files and the cart keep control characters; the lab's price list and
        // the server's order documents are XML and carry a tab but no U+0001.
        const QString stored = QStringLiteral("Ferien %1\tTag") + QChar(0x01);
        const QString sent = QStringLiteral("Ferien %1\tTag");
        QTest::newRow("stopped line") << "stopped line" << stored
                                      << "A product in your shopping cart cannot be ordered."
                                      << "Line 1: \"Photo book (" + stored
                                             + ")\": Pages of its layout were lost.";
        QTest::newRow("version notice") << "version notice" << stored << "Version information."
                                        << "https://lab.example/get\n" + stored;
        QTest::newRow("re-order") << "re-order" << stored
                                  << "You are about to repeat your previous order with order number '"
                                         + stored + "'. The current shopping cart will be ignored"
                                  << QString();
        QTest::newRow("order refused") << "order refused" << sent << "The order cannot be written."
                                       << "line 1 (" + sent
                                              + ", product ID 102): the product is not in the price list.";
        QTest::newRow("server address refused") << "server address refused" << stored << "Network error"
                                                << "The server address http://lab.example/" + stored
                                                       + " is not allowed.";
        QTest::newRow("plug-in archive refused") << "plug-in archive refused" << stored
                                                 << "Error during installation."
                                                 << "The archive " + stored + ".zip is too large";
    }

    void outsideTextsStandAsTheyAre()
    {
        QFETCH(QString, road);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/texts-XXXXXX"));
        QVERIFY(dir.isValid());
        QList<Seen> seen;

        if (road == QLatin1String("stopped line")) {
            // A book the editor found damaged, titled by the customer.
            TestCart cart;
            QList<KpCPRContainer> containers;
            QVERIFY(KpTestSupport::addBookLine(&cart, containers));
            const QString folder = containers.last().path();
            QFile::remove(folder + QStringLiteral("/warnings.txt"));
            QVERIFY(KpTestSupport::writeFile(folder + QStringLiteral("/warnings_serious.txt"),
                                             "Pages of its layout were lost.\n"));
            QDomDocument info;
            QDomElement root = info.createElement(QStringLiteral("info"));
            info.appendChild(root);
            QDomElement element = info.createElement(QStringLiteral("title"));
            element.appendChild(info.createTextNode(title));
            root.appendChild(element);
            QVERIFY(KpTestSupport::writeFile(folder + QStringLiteral("/title.xml"),
                                             KpPLUGIN::KpXmlText::documentBytes(info)));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("the order is not started")));
            seen = boxesOf([&] { QVERIFY(KpStoppedLines::tell(&cart, KpStoppedLines::BeforeTheOrder)); });
            for (KpCPRContainer& container : containers)
                container.remove();
        } else if (road == QLatin1String("version notice")) {
            VersionServer server;
            server.note = title;
            KpVersionInfo::reset();
            auto forget = qScopeGuard([] { KpVersionInfo::reset(); });
            KpVersionInfo* info = KpVersionInfo::instance(&server);
            QVERIFY(info->isValid());
            seen = boxesOf([&] { QVERIFY(info->showUpdateDialogIfRecommended(nullptr, true)); });
        } else if (road == QLatin1String("re-order")) {
            seen = boxesOf([&] { KpInfoDialogOrderHistory::tellReorder(title); });
        } else if (road == QLatin1String("order refused")) {
            // A product of the lab's price list, no longer in the list when the order is written.
            auto listBack = qScopeGuard([] { installMasterData(); });
            const QString list = readText(fixture(QStringLiteral("masterdata/productlist.xml")));
            QString renamed = list;
            renamed.replace(QStringLiteral("<description>Print 13x18</description>"),
                            QStringLiteral("<description>") + title + QStringLiteral("</description>"));
            QVERIFY(renamed != list);
            KpTestSupport::readCatalogue(renamed);
            TestCart cart;
            QVERIFY(cart.addLine(picture(QStringLiteral("a.jpg")), title, 1));
            QString gone = list;
            const int start = gone.indexOf(QStringLiteral(" <product>\n  <productID>102<"));
            QVERIFY(start >= 0);
            gone.remove(start, gone.indexOf(QLatin1String("</product>"), start) + 11 - start);
            KpTestSupport::readCatalogue(gone);
            TestBuilder builder(&cart);
            QVERIFY(builder.buildAll().isNull());
            KpNetworkErrorVARN error;
            error.raiseOrderRefused(builder.refusalText());
            seen = boxesOf([&] {
                std::unique_ptr<KpPLUGIN::KpMessageBox> box(error.messageBox(nullptr));
                box->exec();
            });
        } else if (road == QLatin1String("server address refused")) {
            // An address the lab's answer named, refused before anything is sent to it.
            KpNetworkErrorVARN error;
            error.raiseAddressRefused(QStringLiteral("http://lab.example/") + title);
            seen = boxesOf([&] {
                std::unique_ptr<KpPLUGIN::KpMessageBox> box(error.messageBox(nullptr));
                box->exec();
            });
        } else {
            // A downloaded plug-in archive that does not fit into the free space.
            const QString archive = dir.filePath(title + QStringLiteral(".zip"));
            QVERIFY(KpTestSupport::writeZip(archive, {{"plugin.txt", QByteArray(4096, 'x')}}));
            KpZIP::setFreeSpaceQuery([](const QString&) { return qint64(100); });
            auto room = qScopeGuard([] { KpZIP::setFreeSpaceQuery({}); });
            QVERIFY(!KpZIP::unzip(archive, dir.filePath(QStringLiteral("unpacked")), false));
            seen = boxesOf([&] { KpPlugin::showUnpackingError(dir.path()); });
        }

        QCOMPARE(seen.size(), 1);
        if (shown.isEmpty()) {
            QVERIFY2(seen.first().text.startsWith(text), qPrintable(seen.first().text));
        } else {
            QCOMPARE(seen.first().text, text);
            QVERIFY2(seen.first().informative.contains(shown), qPrintable(seen.first().informative));
        }
    }
};

QTEST_MAIN(TestTextsInBoxes)
#include "tst_textsinboxes.moc"
