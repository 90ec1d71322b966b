// The order history against the demo order server: the login (wrong password, cancel), the
// list, invoices (markers, "###", the cache), the re-order button, a re-order with the order
// wizard, addresses the client may not use, and what is left of the password afterwards.

#include "KpAlbumFiles.h"
#include "KpAlbumMarks.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCustomer.h"
#include "KpDateItem.h"
#include "KpDemoServerProcess.h"
#include "KpInfoDialogOrderHistory.h"
#include "KpLineEdit.h"
#include "KpLumoraExec.h"
#include "KpMessageBox.h"
#include "KpNetworkingVARN.h"
#include "KpOrder.h"
#include "KpOrderVARNXMLDecoder.h"
#include "KpProductList.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"

#include <QAbstractButton>
#include <QDomElement>
#include <QApplication>
#include <QHeaderView>
#include <QProgressDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTcpServer>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>
#include <QFontMetrics>

#include <functional>
#include <memory>

namespace {

// Runs the step once the widget the finder names is shown; the steps follow one another.
class Script : public QObject
{
public:
    using Finder = std::function<QWidget*()>;
    using Step = std::function<void(QWidget*)>;
    void then(Finder finder, Step step) { steps.append({ finder, step }); }
    void start()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (steps.isEmpty()) {
                timer.stop();
                return;
            }
            QWidget* widget = steps.first().first();
            if (!widget || !widget->isVisible())
                return;
            const Step step = steps.takeFirst().second;
            step(widget);
        });
        timer.start();
    }
    bool done() const { return steps.isEmpty(); }

private:
    QTimer timer;
    QList<QPair<Finder, Step>> steps;
};

QWidget* loginDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("historyOrdersLogin") && w->isVisible())
            return w;
    return nullptr;
}

void typeLogin(QWidget* login, const QString& name, const QString& password)
{
    login->findChild<KpLineEdit*>("historyorders_loginname")->setText(name);
    login->findChild<KpLineEdit*>("historyorders_loginpassword")->setText(password);
    static_cast<QDialog*>(login)->accept();
}

int row(QStandardItemModel* model, const QString& orderID)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->item(r, 4)->text() == orderID)
            return r;
    return -1;
}

} // namespace

class TestOrderHistory : public QObject
{
    Q_OBJECT

public:
    // A screen of 1400 x 1000 pixels at 150 %: 933 pixels of width for the dialog, less than
    // the list and the invoice take at their minimum widths.
    static void initMain()
    {
        KpTestSupport::useOffscreenScreen(1400, 1000);
        qputenv("QT_SCALE_FACTOR", "1.5");
    }

private:
    KpDemoServerProcess server;
    QString url;
    std::unique_ptr<KpTestUiEnvironment> env;

    int count(const QString& call) const { return server.calls().count(call); }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start(QString()));
        url = QString::fromLatin1(server.endpoint());
        env.reset(new KpTestUiEnvironment(QStringLiteral("<allowedserverhosts>localhost</allowedserverhosts>")));
        // The lab's service addresses are the demo server's.
        const QString path = env->resources() + "/config/default.xml";
        QString config = KpTestSupport::readText(path);
        for (const char* element : { "varnserviceurl_http", "varnserviceurl_https", "varnserviceurl_upload" })
            config.replace(QRegularExpression(QStringLiteral("<%1>[^<]*</%1>").arg(element)),
                           QStringLiteral("<%1>%2</%1>").arg(element, url));
        config.replace("</applicationConfig>", "<sileserviceurl>" + url + "</sileserviceurl></applicationConfig>");
        QVERIFY(KpTestSupport::writeFile(path, config.toUtf8()));
        KpApplicationConfig::setInstance(new KpApplicationConfig(path));
        KpNetworkingVARN::resetClassState();
        QString error;
        QVERIFY2(KpTestSupport::downloadMasterData(&error), qPrintable(error));
        QVERIFY(KpProductList::productList());
        QVERIFY(KpTestSupport::writeFile(QDir(server.dataFolder()).filePath("history.txt"),
                                         "800001|Old order|2020-01-05 10:00:00|done|1500|R-800001|0\n"
                                         "800002|Newest order|2026-01-05 10:00:00|done|2500|R-800002|1\n"));
    }
    void init()
    {
        KpTestSupport::freshCart();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        KpNetworkingVARN::resetClassState();
        server.clearCalls();
    }
    void cleanupTestCase() { env.reset(); }

    void sizeOnTheScreen();
    void columnsInViewAtFirstSight_data();
    void columnsInViewAtFirstSight();
    void cancelSendsNothing();
    void wrongPasswordThenList();
    void loginDecidesWhatIsListed_data();
    void loginDecidesWhatIsListed();
    void addressesNotAllowed();
    void reorder();
    void addressesGivenBack();
    void invoiceLoadsNothingRemote();
    void reorderOfAProductNoLongerOffered_data();
    void reorderOfAProductNoLongerOffered();
    void reorderTakesTheSoldProductOfItsName_data();
    void reorderTakesTheSoldProductOfItsName();
};

void TestOrderHistory::sizeOnTheScreen()
{
    KpInfoDialogOrderHistory dialog(nullptr);
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    QCOMPARE(dialog.size(), QSize(height >= 1200 ? 1100 : height - 50, 600));
    QCOMPARE(dialog.findChildren<QAbstractButton*>("dialog_ok").size(), 1);
    QVERIFY(!dialog.findChild<QAbstractButton*>("dialog_cancel"));
    QVERIFY(!dialog.reorderButton()->isEnabled());
    QCOMPARE(dialog.historyOrderView()->horizontalHeader()->sortIndicatorSection(), 7);
}

void TestOrderHistory::columnsInViewAtFirstSight_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("en") << "en" << QStringList{ "Invoice", "Date", "Price", "Status", "Available for order" };
    QTest::newRow("de") << "de" << QStringList{ "Rechnung", "Datum", "Preis", "Status", "Bestellbar" };
}

// The list as it opens, with the program's style sheets: every shown column lies inside the
// table's visible width, its whole heading readable, without scrolling sideways.
void TestOrderHistory::columnsInViewAtFirstSight()
{
    QFETCH(QString, language);
    QFETCH(QStringList, headings);
    const QString labFolder = QStringLiteral(KP_SOURCE_DIR "/resources/config");
    for (const QString& sheet : QDir(labFolder).entryList({ QStringLiteral("style*.css") }))
        env->writeResource("config/" + sheet, KpTestSupport::readText(labFolder + '/' + sheet).toUtf8());
    KpLumoraExec::applyStyleSheets();
    QVERIFY(!qApp->styleSheet().isEmpty());
    KpTR::setSourceLanguage(language);
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
    QStringList shown, outOfView, cut;
    QList<int> widths;
    QSize size;
    QRect placed;
    int invoiceWidth = 0;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        QTableView* view = dialog.historyOrderView();
        QHeaderView* header = view->horizontalHeader();
        const int visible = view->viewport()->width();
        for (int column = 6; column <= 10; ++column) {
            const QString heading = dialog.historyOrderModel()->headerData(column, Qt::Horizontal).toString();
            shown << heading;
            widths << header->sectionSize(column);
            if (header->sectionViewportPosition(column) < 0
                || header->sectionViewportPosition(column) + header->sectionSize(column) > visible)
                outOfView << QStringLiteral("%1 (%2 to %3 of %4 pixels)")
                                 .arg(heading)
                                 .arg(header->sectionViewportPosition(column))
                                 .arg(header->sectionViewportPosition(column) + header->sectionSize(column))
                                 .arg(visible);
            // The lab's headings are bold, with 6 pixels of padding either side and a line.
            QFont bold = header->font();
            bold.setBold(true);
            if (QFontMetrics(bold).horizontalAdvance(heading) + 2 * 6 + 1 > header->sectionSize(column))
                cut << QStringLiteral("%1 (%2 pixels wide)").arg(heading).arg(header->sectionSize(column));
        }
        size = dialog.size();
        placed = dialog.frameGeometry();
        invoiceWidth = dialog.invoiceBrowser()->width();
        dialog.accept();
    });
    script.start();
    const int result = dialog.exec();
    KpTR::setSourceLanguage(QStringLiteral("en"));
    qApp->setStyleSheet(QString());
    QCOMPARE(result, 1);
    QCOMPARE(shown, headings);
    // The widths the invoice number, date, price and state columns have.
    QCOMPARE(widths.mid(0, 4), (QList<int>{ 160, 100, 90, 180 }));
    QVERIFY(widths.at(4) >= 40);
    QVERIFY2(outOfView.isEmpty(), qPrintable(outOfView.join(" | ")));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
    QCOMPARE(size.height(), 600);
    // Wholly on the screen, its OK button included; the invoice keeps what is left.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.width(), 933);
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1 to %2 of %3 pixels")
                                                      .arg(placed.left()).arg(placed.right()).arg(screen.width())));
    QVERIFY2(invoiceWidth >= 160, qPrintable(QString::number(invoiceWidth)));
}

void TestOrderHistory::cancelSendsNothing()
{
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { static_cast<QDialog*>(login)->reject(); });
    script.start();
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(script.done());
    QVERIFY(server.calls().isEmpty());
}

void TestOrderHistory::wrongPasswordThenList()
{
    KpConfig::instance()->setHistoryorders_loginname(QString());
    KpOrder* cart = KpOrder::instance();
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    QString nameAgain = "unset", passwordAgain = "unset";
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "wrong"); });
    script.then(loginDialog, [&](QWidget* login) {
        nameAgain = login->findChild<KpLineEdit*>("historyorders_loginname")->text();
        passwordAgain = login->findChild<KpLineEdit*>("historyorders_loginpassword")->text();
        typeLogin(login, "demo", "demo");
    });
    int orders = 0;
    QStringList dates;
    int columns = 0;
    QString invoiceHeader, passwordDuring;
    QList<int> widths;
    QStringList cutHeadings;
    QString invoiceText;
    bool cachedWithoutCall = false;
    bool buttonRules = false;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        dialog.accept();   // closes when this step returns
        QStandardItemModel* model = dialog.historyOrderModel();
        orders = model->rowCount();
        for (int r = 0; r < orders; ++r)
            dates << static_cast<KpDateItem*>(model->item(r, 7))->date().toString(Qt::ISODate);
        columns = model->columnCount();
        invoiceHeader = model->headerData(6, Qt::Horizontal).toString();
        widths = { dialog.historyOrderView()->columnWidth(4), dialog.historyOrderView()->columnWidth(6) };
        // Every shown heading fits its column ("Available for order" was cut to "Avai").
        const QFontMetrics heading(dialog.historyOrderView()->horizontalHeader()->font());
        for (int column = 6; column <= 10; ++column)
            if (dialog.historyOrderView()->columnWidth(column)
                < heading.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()))
                cutHeadings << model->headerData(column, Qt::Horizontal).toString();
        const int known = row(model, "699001");
        server.clearCalls();
        dialog.getInvoice(model->index(known, 4));
        invoiceText = dialog.invoiceBrowser()->toHtml();
        const QString plain = dialog.invoiceBrowser()->toPlainText();
        QVERIFY2(plain.contains("Invoice R-699001 for order 699001"), qPrintable(plain));
        const bool enabledForOrderable = dialog.reorderButton()->isEnabled();
        dialog.getInvoice(model->index(row(model, "800001"), 4));
        const bool disabledForOld = !dialog.reorderButton()->isEnabled();
        dialog.getInvoice(model->index(known, 5));
        cachedWithoutCall = count("getOrderInvoice") == 2;
        // From the cache the button follows the row again.
        dialog.getInvoice(model->index(row(model, "800001"), 4));
        buttonRules = enabledForOrderable && disabledForOld && !dialog.reorderButton()->isEnabled();
        passwordDuring = KpOrder::instance()->customer()->get("password");
    });
    script.start();
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(script.done());
    QCOMPARE(nameAgain, QStringLiteral("demo"));
    QCOMPARE(passwordAgain, QString());
    QVERIFY(KpTestSupport::boxTexts().size() >= 1);
    QVERIFY(orders >= 3);
    // Sorted by date.
    QStringList sorted = dates;
    sorted.sort();
    QCOMPARE(dates, sorted);
    QCOMPARE(columns, 12);
    QCOMPARE(invoiceHeader, QStringLiteral("Invoice"));
    QCOMPARE(widths, (QList<int>{ 0, 160 }));
    QCOMPARE(cutHeadings, QStringList());
    QCOMPARE(passwordDuring, QStringLiteral("demo"));
    QVERIFY(cachedWithoutCall);
    QVERIFY(buttonRules);
    QVERIFY(!invoiceText.contains("<!-- invoice"));
    QVERIFY(!invoiceText.contains("###"));
    // The login name stays for the run; the password goes with the dialog.
    QCOMPARE(KpConfig::instance()->getHistoryorders_loginname(), QStringLiteral("demo"));
    QCOMPARE(KpConfig::instance()->getHistoryorders_password(), QString());
    QCOMPARE(cart->customer()->get("password"), QString());
    QCOMPARE(cart->customer()->get("username"), QStringLiteral("demo"));

    // Opening it again fills in the name, never the password.
    KpInfoDialogOrderHistory again(nullptr);
    QDialog* login = again.loginWidget();
    QCOMPARE(login->findChild<KpLineEdit*>("historyorders_loginname")->text(), QStringLiteral("demo"));
    QCOMPARE(login->findChild<KpLineEdit*>("historyorders_loginpassword")->text(), QString());
    QCOMPARE(login->findChild<KpLineEdit*>("historyorders_loginpassword")->echoMode(), QLineEdit::Password);
}

// Only an accepted login lists the account's orders.  After a refused password the dialog
// asks again with the password field empty; OK on it (or a login without a password) must not
// show the demo account's history either: the customer gets the login failure again.
void TestOrderHistory::loginDecidesWhatIsListed_data()
{
    QTest::addColumn<QStringList>("passwords");   // typed with the login "demo", one per attempt
    QTest::addColumn<bool>("listed");             // the history window opened
    QTest::addColumn<int>("refusals");            // login failure boxes
    QTest::addColumn<int>("logins");              // authorizeSession requests
    QTest::newRow("right password") << QStringList{ "demo" } << true << 0 << 1;
    QTest::newRow("wrong password, then OK on the emptied field") << QStringList{ "wrong", "" } << false << 2 << 1;
    QTest::newRow("wrong twice in a row, then OK") << QStringList{ "wrong", "Demo", "" } << false << 3 << 2;
    QTest::newRow("no password") << QStringList{ "" } << false << 1 << 0;
    QTest::newRow("wrong, then right") << QStringList{ "wrong", "demo" } << true << 1 << 2;
}

void TestOrderHistory::loginDecidesWhatIsListed()
{
    QFETCH(QStringList, passwords);
    QFETCH(bool, listed);
    QFETCH(int, refusals);
    QFETCH(int, logins);
    KpTestSupport::boxTexts().clear();
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    for (const QString& password : passwords)
        script.then(loginDialog, [password](QWidget* login) { typeLogin(login, "demo", password); });
    // Whatever comes after the last attempt: the history (its invoices noted) or the login again.
    bool shown = false;
    QStringList invoices;
    script.then([&dialog]() -> QWidget* { return dialog.isVisible() ? &dialog : loginDialog(); },
                [&](QWidget* widget) {
                    shown = widget == &dialog;
                    for (int r = 0; shown && r < dialog.historyOrderModel()->rowCount(); ++r)
                        invoices << dialog.historyOrderModel()->item(r, 6)->text();
                    static_cast<QDialog*>(widget)->reject();
                });
    script.start();
    const int result = dialog.exec();
    QVERIFY(script.done());
    QCOMPARE(shown, listed);
    QCOMPARE(result, 0);
    QCOMPARE(invoices.contains(QStringLiteral("R-699001")), listed);
    if (!listed)
        QCOMPARE(dialog.historyOrderModel()->rowCount(), 0);
    QCOMPARE(KpTestSupport::boxTexts().size(), refusals);
    for (const QString& box : KpTestSupport::boxTexts())
        QVERIFY2(box.contains(QStringLiteral("Login or password wrong")), qPrintable(box));
    QCOMPARE(count("authorizeSession"), logins);
}

void TestOrderHistory::addressesNotAllowed()
{
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
    int invoiceCalls = -1;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        dialog.reject();
        QStandardItemModel* model = dialog.historyOrderModel();
        const int known = row(model, "699001");
        model->item(known, 1)->setText("https://elsewhere.example.com/cgi-bin/SOAPqlm");
        server.clearCalls();
        KpTestSupport::boxTexts().clear();
        dialog.getInvoice(model->index(known, 4));
        QVERIFY(!dialog.startReorder());
        invoiceCalls = count("getOrderInvoice") + count("prepareReorder");
    });
    script.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not allowed; nothing is sent"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not allowed; nothing is sent"));
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(invoiceCalls, 0);
    QCOMPARE(KpTestSupport::boxTexts().size(), 2);
    QVERIFY(KpTestSupport::boxTexts().first().startsWith("This order cannot be shown."));
}

void TestOrderHistory::reorder()
{
    KpOrder::setOrder(nullptr);   // no test cart aside: the re-order sets the current one aside
    KpOrder* cart = KpOrder::instance();
    // A picture of the customer's cart and one beside it, as the album shows them.
    const QStringList pictures{ KpTestSupport::picturePath(QStringLiteral("history-in-cart.jpg")),
                                KpTestSupport::picturePath(QStringLiteral("history-beside.jpg")) };
    KpAlbumFiles album(pictures);
    QTRY_COMPARE(album.rowCount(), 2);
    const QFileInfo inCart(pictures.first());
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                   KpImage::newImage(inCart.absolutePath(), inCart.fileName())));
    const QStringList marks{ QStringLiteral("history-in-cart badge 1 times in shopping cart"),
                             QStringLiteral("history-beside no badge -") };
    QCOMPARE(KpTestSupport::albumMarks(album), marks);
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
    bool reordered = false, buttonEnabled = false;
    KpOrder* during = nullptr;
    bool duringIsReorder = false;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        QStandardItemModel* model = dialog.historyOrderModel();
        dialog.getInvoice(model->index(row(model, "699001"), 4));
        buttonEnabled = dialog.reorderButton()->isEnabled();
        // Any order wizard that opens is cancelled at once (the progress of the download and
        // the message boxes are no wizard).
        auto* wizards = new QTimer(&dialog);
        connect(wizards, &QTimer::timeout, &dialog, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QDialog*>(modal); d && d != &dialog && !qobject_cast<QMessageBox*>(d)
                                                             && !qobject_cast<QProgressDialog*>(d)) {
                during = KpOrder::instance();
                duringIsReorder = qobject_cast<KpOrderVARNXMLDecoder*>(during) != nullptr;
                d->reject();
            }
        });
        wizards->start(5);
        reordered = dialog.startReorder();
        wizards->stop();
        if (!reordered)
            dialog.reject();
    });
    script.start();
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(buttonEnabled);
    QVERIFY(reordered);
    QCOMPARE(KpOrder::instance(), cart);
    // The order wizard ran, on the cart the server prepared from the earlier order (not on the
    // customer's own cart, and not refused as an empty cart).
    QVERIFY(during != nullptr);
    QVERIFY(during != cart);
    QVERIFY(duringIsReorder);
    QVERIFY(!KpTestSupport::boxTexts().join("\n").contains("Your shopping cart is empty."));
    QVERIFY(KpTestSupport::boxTexts().join("\n").contains("You are about to repeat your previous order with order "
                                                          "number 'R-699001'"));
    QCOMPARE(count("prepareReorder"), 1);
    QCOMPARE(cart->customer()->get("password"), QString());
    // The wizard cancelled on its first page: the customer's picture is marked as before.
    QCOMPARE(KpTestSupport::albumMarks(album), marks);
    cart->removeAllOrderItems(true);
}

// The history points the order-server addresses at each clicked order's server (a lab with a
// relocator: here the same server under the name "localhost"); after a re-order and when the
// window closes, later orders of the run go where they went before.
void TestOrderHistory::addressesGivenBack()
{
    const QString path = env->resources() + "/config/default.xml";
    const QString original = KpTestSupport::readText(path);
    QString config = original;
    config.replace("</applicationConfig>", "<relocatorserviceurl>" + url + "</relocatorserviceurl></applicationConfig>");
    QVERIFY(KpTestSupport::writeFile(path, config.toUtf8()));
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
    const QString local = QString(url).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    QVERIFY(local != url);
    QVERIFY(server.setScenario(QStringLiteral("getServerList|addresses||%1 %1 %1 %1").arg(local)));

    KpOrder::setOrder(nullptr);
    const QStringList before = KpNetworkingVARN::serviceAddresses();
    QVERIFY(!before.contains(local));
    QStringList duringWizard;
    bool reordered = false;
    QStringList afterReorder;
    {
        KpInfoDialogOrderHistory dialog(nullptr);
        Script script;
        script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
        script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
            QStandardItemModel* model = dialog.historyOrderModel();
            dialog.getInvoice(model->index(row(model, "699001"), 4));
            auto* wizards = new QTimer(&dialog);
            connect(wizards, &QTimer::timeout, &dialog, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* d = qobject_cast<QDialog*>(modal); d && d != &dialog && !qobject_cast<QMessageBox*>(d)
                                                                 && !qobject_cast<QProgressDialog*>(d)) {
                    duringWizard = KpNetworkingVARN::serviceAddresses();
                    d->reject();
                }
            });
            wizards->start(5);
            reordered = dialog.startReorder();
            wizards->stop();
            afterReorder = KpNetworkingVARN::serviceAddresses();
            if (!reordered)
                dialog.reject();
        });
        script.start();
        dialog.exec();
    }
    QVERIFY(reordered);
    QCOMPARE(duringWizard.value(0), local); // the re-order goes to the earlier order's server
    QCOMPARE(afterReorder, before);

    // Only an invoice shown, then the window closed.
    QStringList whileShown;
    {
        KpInfoDialogOrderHistory dialog(nullptr);
        Script script;
        script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
        script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
            QStandardItemModel* model = dialog.historyOrderModel();
            dialog.getInvoice(model->index(row(model, "699001"), 4));
            whileShown = KpNetworkingVARN::serviceAddresses();
            dialog.accept();
        });
        script.start();
        dialog.exec();
    }
    QCOMPARE(whileShown.value(0), local);
    QCOMPARE(KpNetworkingVARN::serviceAddresses(), before);
    QVERIFY(!KpNetworkingVARN::relocated());

    server.setScenario(QString());
    QVERIFY(KpTestSupport::writeFile(path, original.toUtf8()));
    KpApplicationConfig::setInstance(new KpApplicationConfig(path));
}

void TestOrderHistory::invoiceLoadsNothingRemote()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    KpInfoDialogOrderHistory dialog(nullptr);
    KpSafeTextBrowser* browser = dialog.invoiceBrowser();
    QCOMPARE(browser->objectName(), QStringLiteral("invoiceBrowser"));
    browser->setHtml(QStringLiteral("<p>Invoice</p><img src=\"http://127.0.0.1:%1/x.png\">").arg(listener.serverPort()));
    dialog.show();
    dialog.grab();
    QCoreApplication::processEvents();
    QVERIFY(!listener.waitForNewConnection(50));
}

// The price list in use no longer holds the product of the earlier order's line: the re-order
// is refused in the history with one box that names the line and says what to do, before any
// wizard; the customer's cart stays current, the history stays open and marks the order as no
// longer orderable.  English and German.
void TestOrderHistory::reorderOfAProductNoLongerOffered_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("listed"); // the price list still names the print, but no longer sells it
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("no");
    const QString english = "The order cannot be repeated.|<qt>line 1 (Print 10x15 cm, product ID 1001): the "
                            "product is not in the price list.<p>The lab no longer offers the product of this "
                            "line, so this order cannot be repeated as it was. Please order the pictures anew "
                            "from your shopping cart.</qt>";
    QTest::newRow("English") << "en" << false << english << "no";
    QTest::newRow("German") << "de" << false
                            << "Der Auftrag kann nicht wiederholt werden.|<qt>Posten 1 (Print 10x15 cm, Produkt-ID "
                               "1001): das Produkt ist nicht in der Preisliste.<p>Das Labor bietet das Produkt dieses "
                               "Postens nicht mehr an, deshalb kann dieser Auftrag nicht so wiederholt werden. Bitte "
                               "bestellen Sie die Bilder neu über Ihren Warenkorb.</qt>"
                            << "Nein";
    QTest::newRow("listed, no longer purchasable") << "en" << true << english << "no";
}

void TestOrderHistory::reorderOfAProductNoLongerOffered()
{
    QFETCH(QString, language);
    QFETCH(bool, listed);
    QFETCH(QString, box);
    QFETCH(QString, no);
    const auto restore = qScopeGuard([] {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpTestSupport::downloadMasterData();
    });
    KpTR::setSourceLanguage(language);
    KpTestSupport::readCatalogueWithout1001(listed);
    QCOMPARE(KpProductList::productList()->findProductByID(QStringLiteral("1001")) != nullptr, listed);
    QVERIFY(!KpProductList::productList()->offeredProduct(QStringLiteral("1001")));
    KpOrder::setOrder(nullptr);
    KpOrder* cart = KpOrder::instance();
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
    bool reordered = true, wizardShown = false, stillOpen = false, buttonAfter = true;
    QString shownBefore, shownAfter, orderableAfter;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        QStandardItemModel* model = dialog.historyOrderModel();
        const int r = row(model, "699001");
        dialog.getInvoice(model->index(r, 4));
        shownBefore = model->item(r, 10)->text();
        auto* wizards = new QTimer(&dialog);
        connect(wizards, &QTimer::timeout, &dialog, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* d = qobject_cast<QDialog*>(modal); d && d != &dialog && !qobject_cast<QMessageBox*>(d)
                                                             && !qobject_cast<QProgressDialog*>(d)) {
                wizardShown = true;
                d->reject();
            }
        });
        wizards->start(5);
        KpTestSupport::boxTexts().clear();
        reordered = dialog.startReorder();
        wizards->stop();
        stillOpen = dialog.isVisible();
        shownAfter = model->item(r, 10)->text();
        orderableAfter = model->item(r, 11)->text();
        buttonAfter = dialog.reorderButton()->isEnabled();
        dialog.reject();
    });
    script.start();
    dialog.exec();
    QVERIFY(script.done());
    QVERIFY(!reordered);
    QVERIFY(!wizardShown);
    QCOMPARE(KpTestSupport::boxTexts(), QStringList{ box });
    QCOMPARE(KpOrder::instance(), cart);
    QVERIFY(stillOpen);
    QCOMPARE(shownBefore, language == QLatin1String("de") ? QStringLiteral("Ja") : QStringLiteral("yes"));
    QCOMPARE(shownAfter, no);
    QCOMPARE(orderableAfter, QString());
    QVERIFY(!buttonAfter);
    QCOMPARE(count("prepareReorder"), 1);
}

// The lab no longer sells the print of the earlier order's line (1001) but sells another print
// of its name (1005, at 0,25): the re-order goes on to the wizard with that print, at its price,
// after one box that names both; the lab gets the earlier order's files.  English and German.
void TestOrderHistory::reorderTakesTheSoldProductOfItsName_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("box");
    QTest::newRow("English") << "en"
                             << "Product chosen.|<qt>The lab no longer sells \"Print 10x15 cm (product ID 1001)\". The "
                                "shopping cart takes \"Print 10x15 cm (product ID 1005)\" instead, the product of that "
                                "name the lab sells.</qt>";
    QTest::newRow("German") << "de"
                            << "Produkt gewählt.|<qt>Das Labor verkauft \"Print 10x15 cm (Produkt-ID 1001)\" nicht mehr. "
                               "Der Warenkorb nimmt stattdessen \"Print 10x15 cm (Produkt-ID 1005)\", das Produkt dieses "
                               "Namens, das das Labor verkauft.</qt>";
}

void TestOrderHistory::reorderTakesTheSoldProductOfItsName()
{
    QFETCH(QString, language);
    QFETCH(QString, box);
    const auto restore = qScopeGuard([] {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        KpTestSupport::downloadMasterData();
    });
    KpTR::setSourceLanguage(language);
    QString catalogue = KpTestSupport::fixtureText(QStringLiteral("catalogue/catalogue.xml"));
    for (const char* product : { "<productID>1001</productID><type>image</type><isPurchasable>0</isPurchasable>"
                                 "<sort>5</sort><description>Print 10x15 cm</description><prices><price>"
                                 "<quantity>0</quantity><amount>19</amount><genuineAmount>19</genuineAmount></price>"
                                 "</prices><vatpercent>1900</vatpercent>",
                                 "<productID>1005</productID><type>image</type><isPurchasable>1</isPurchasable>"
                                 "<sort>6</sort><description>Print 10x15 cm</description><prices><price>"
                                 "<quantity>0</quantity><amount>25</amount><genuineAmount>25</genuineAmount></price>"
                                 "</prices><vatpercent>1900</vatpercent>" })
        catalogue.replace(QStringLiteral("</content>"), QStringLiteral("<product>%1</product></content>")
                                                            .arg(QString::fromLatin1(product)));
    KpTestSupport::readCatalogue(catalogue);
    QVERIFY(!KpProductList::productList()->offeredProduct(QStringLiteral("1001")));
    QVERIFY(KpProductList::productList()->offeredProduct(QStringLiteral("1005")));
    KpOrder::setOrder(nullptr);
    KpOrder* cart = KpOrder::instance();
    KpInfoDialogOrderHistory dialog(nullptr);
    Script script;
    script.then(loginDialog, [](QWidget* login) { typeLogin(login, "demo", "demo"); });
    bool reordered = false, wizardShown = false;
    QString lineID, lineName, lineAmount, lineVat, total, totalVat;
    QStringList files;
    script.then([&dialog]() -> QWidget* { return &dialog; }, [&](QWidget*) {
        QStandardItemModel* model = dialog.historyOrderModel();
        dialog.getInvoice(model->index(row(model, "699001"), 4));
        auto* wizards = new QTimer(&dialog);
        connect(wizards, &QTimer::timeout, &dialog, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* d = qobject_cast<QDialog*>(modal);
            if (!d || d == &dialog || qobject_cast<QMessageBox*>(d) || qobject_cast<QProgressDialog*>(d))
                return;
            if (!wizardShown) {
                wizardShown = true;
                // What the wizard would send for the re-order.
                if (auto* reorder = qobject_cast<KpOrderVARNXMLDecoder*>(KpOrder::instance())) {
                    const QDomElement order = reorder->orderNode().toElement();
                    const QDomElement line = order.firstChildElement("order_lines").firstChildElement("order_line");
                    lineID = line.firstChildElement("product_id").firstChildElement("ID").text();
                    lineName = line.firstChildElement("product_id").firstChildElement("name").text();
                    lineAmount = line.firstChildElement("price").firstChildElement("amount").text();
                    lineVat = line.firstChildElement("price").firstChildElement("vatamount").text();
                    total = order.firstChildElement("price").firstChildElement("amount").text();
                    totalVat = order.firstChildElement("price").firstChildElement("vatamount").text();
                    const QDomElement file = order.firstChildElement("files").firstChildElement("file");
                    files << file.firstChildElement("filename").text();
                }
            }
            d->reject();
        });
        wizards->start(5);
        KpTestSupport::boxTexts().clear();
        reordered = dialog.startReorder();
        wizards->stop();
        if (!reordered)
            dialog.reject();
    });
    script.start();
    dialog.exec();
    QVERIFY(script.done());
    QVERIFY2(reordered, qPrintable(KpTestSupport::boxTexts().join(QLatin1Char('\n'))));
    QVERIFY(wizardShown);
    QVERIFY2(!KpTestSupport::boxTexts().isEmpty(), "no box");
    QCOMPARE(KpTestSupport::boxTexts().constFirst(), box);
    // Then only the box that says the earlier order is repeated.
    QCOMPARE(KpTestSupport::boxTexts().size(), 2);
    QVERIFY2(KpTestSupport::boxTexts().at(1).contains(QLatin1String("R-699001")),
             qPrintable(KpTestSupport::boxTexts().at(1)));
    QCOMPARE(lineID, QStringLiteral("1005"));
    QCOMPARE(lineName, QStringLiteral("Print 10x15 cm"));
    // Two prints at 0,25 in place of two at 0,19; the order's total 4,33 follows: 4,45.
    QCOMPARE(lineAmount, QStringLiteral("50"));
    QCOMPARE(lineVat, QStringLiteral("7"));
    QCOMPARE(total, QStringLiteral("445"));
    QCOMPARE(totalVat, QStringLiteral("71"));
    QCOMPARE(files, QStringList{ QStringLiteral("00000001.jpg") });
    QCOMPARE(KpOrder::instance(), cart);
    QCOMPARE(count("prepareReorder"), 1);
}

QTEST_MAIN(TestOrderHistory)
#include "tst_orderhistory.moc"
