// The help window: the start page on every request, Back, Next and Home, the path box, and
// links that leave the help folder.

#include "HelpWindow.h"
#include "KpSafeTextBrowser.h"
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"

#include <QAction>
#include <QComboBox>
#include <QTcpServer>
#include <QToolBar>
#include <QtTest>

namespace {

// Finds an action by its object name. Callers use the returned pointer straight away, so the name
// has to be one the window really gives to an action.
QAction* action(HelpWindow& window, const char* name)
{
    return window.findChild<QAction*>(name);
}

// Gives only the bare file name of the page shown, without folder or fragment: a source ending in
// topics/cart.html#remove yields cart.html. A test that cares about the folder has to compare the
// whole path instead.
QString shownFile(HelpWindow& window)
{
    return QFileInfo(window.browser()->source().toLocalFile()).fileName();
}

} // namespace

// Each test writes its own pages and opens its own window, so no state passes from one to the
// next. Links are followed by emitting the browser's anchorClicked signal, which spares the tests
// from finding the link's place on the screen.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void browsing();
    void selectorFollowsThePage();
    void onlyTheHelpFolder();
    void startPageAfterASubfolder_data();
    void startPageAfterASubfolder();
};

void TestHelpWindow::browsing()
{
    KpTestUiEnvironment env;
    // The pages must exist before the window is constructed, because the constructor already loads
    // the start page, as the checks ahead of the first setContextSensitiveContent call show.
    env.writeResource("help/index.html", "<p>Start <a href=\"second.html\">more</a></p>");
    env.writeResource("help/second.html", "<p>Second page</p>");
    HelpWindow window("index.html", env.resources() + "/help/", nullptr, "help window");
    QCOMPARE(window.size(), QSize(850, 600));
    QVERIFY(window.findChild<QToolBar*>());
    QCOMPARE(window.browser()->objectName(), QStringLiteral("helpbrowser"));
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));
    QVERIFY(!action(window, "back")->isEnabled());
    QVERIFY(!action(window, "forward")->isEnabled());

    window.setContextSensitiveContent();
    QVERIFY(window.isVisible());
    emit window.browser()->anchorClicked(QUrl("second.html"));
    QCOMPARE(shownFile(window), QStringLiteral("second.html"));
    QVERIFY(window.browser()->toPlainText().contains("Second page"));
    QVERIFY(action(window, "back")->isEnabled());
    // Going back to the first page leaves nothing behind it but makes the second page reachable
    // with Next, so both actions swap their enabled state.
    action(window, "back")->trigger();
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));
    QVERIFY(!action(window, "back")->isEnabled());
    QVERIFY(action(window, "forward")->isEnabled());
    action(window, "forward")->trigger();
    QCOMPARE(shownFile(window), QStringLiteral("second.html"));
    action(window, "home")->trigger();
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));

    // Opening the help again shows the start page, also after following links.
    emit window.browser()->anchorClicked(QUrl("second.html"));
    window.hide();
    window.setContextSensitiveContent();
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));

    emit window.browser()->anchorClicked(QUrl("second.html"));
    QComboBox* box = window.pathBox();
    // The first entry stays the start page even while second.html is shown. The box sends
    // textActivated only when a user picks an entry, so the test emits it itself.
    QCOMPARE(box->itemText(0), QStringLiteral("index.html"));
    emit box->textActivated(box->itemText(0));
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));
}

// The path box names the page shown, however the customer got there; a name chosen or typed
// in it is a page of the help folder.
void TestHelpWindow::selectorFollowsThePage()
{
    KpTestUiEnvironment env;
    env.writeResource("help/index.html", "<p>Start <a href=\"topics/orders.html\">orders</a></p>");
    env.writeResource("help/topics/orders.html",
                      "<p>Orders <a href=\"cart.html#remove\">cart</a> <a href=\"../index.html\">start</a></p>");
    env.writeResource("help/topics/cart.html", "<p>Cart</p>");
    HelpWindow window("index.html", env.resources() + "/help/", nullptr, "help window");
    QComboBox* box = window.pathBox();
    QCOMPARE(box->currentText(), QStringLiteral("index.html"));
    window.setContextSensitiveContent();

    // The steps run in order on one window, and each starts from the page the row before it left.
    // The first word picks the kind of step; a row without link, box or "help again" names an
    // action. The box column keeps folder and fragment, the page column only the file name:
    // cart.html#remove followed from topics/orders.html gives topics/cart.html#remove and
    // cart.html.
    const struct {
        const char* step;
        const char* box;
        const char* page;
    } steps[] = {
        {"link topics/orders.html", "topics/orders.html", "orders.html"},
        {"link cart.html#remove", "topics/cart.html#remove", "cart.html"},
        {"back", "topics/orders.html", "orders.html"},
        {"forward", "topics/cart.html#remove", "cart.html"},
        {"home", "index.html", "index.html"},
        {"link topics/orders.html", "topics/orders.html", "orders.html"},
        {"link ../index.html", "index.html", "index.html"},
        {"link topics/orders.html", "topics/orders.html", "orders.html"},
        {"box topics/cart.html", "topics/cart.html", "cart.html"},
        {"box index.html", "index.html", "index.html"},
        {"link topics/orders.html", "topics/orders.html", "orders.html"},
        {"help again", "index.html", "index.html"},
    };
    for (const auto& step : steps) {
        const QString what = QString::fromLatin1(step.step);
        // Everything after the first space is the argument, so "link ../index.html" gives
        // ../index.html. For "back" it is empty and not used.
        const QString argument = what.section(QLatin1Char(' '), 1);
        if (what.startsWith(QLatin1String("link ")))
            emit window.browser()->anchorClicked(QUrl(argument));
        else if (what.startsWith(QLatin1String("box "))) {
            // Setting the text alone does not send textActivated, so both calls are needed to act
            // like a typed name that is then confirmed.
            box->setEditText(argument);
            emit box->textActivated(argument);
        } else if (what == QLatin1String("help again")) {
            window.hide();
            window.setContextSensitiveContent();
        } else
            action(window, step.step)->trigger();
        // Checked after every step, with the step in the message, since a wrong page early in the
        // table would also upset the rows that follow.
        QVERIFY2(box->currentText() == QLatin1String(step.box),
                 qPrintable(what + QStringLiteral(": ") + box->currentText()));
        QVERIFY2(shownFile(window) == QLatin1String(step.page), qPrintable(what));
    }
}

void TestHelpWindow::onlyTheHelpFolder()
{
    KpTestUiEnvironment env;
    QTcpServer listener;
    // No port is given, so the system picks a free one, and the page below takes its number from
    // the listener. A request for the picture would arrive here as a connection.
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    KpTestSupport::writeFile(env.base() + "/secret.html", "<p>outside</p>");
    env.writeResource("help/index.html",
                      QStringLiteral("<p>Start</p><img src=\"http://127.0.0.1:%1/x.png\">")
                          .arg(listener.serverPort())
                          .toUtf8());
    // The folder is handed over without a closing slash here, unlike in the other tests, so both
    // spellings have to work.
    HelpWindow window("index.html", env.resources() + "/help", nullptr, "help window");
    window.show();
    // Grabbing the window makes it lay out and paint the page. Without that the picture might not
    // have been asked for yet, and the silence of the listener would prove nothing.
    window.grab();
    QCoreApplication::processEvents();
    QVERIFY(!listener.waitForNewConnection(50));
    emit window.browser()->anchorClicked(QUrl::fromLocalFile(env.base() + "/secret.html"));
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));
    // The second attempt climbs out by a relative name, two levels up from the help folder. After
    // either link the start page must still be the one shown.
    emit window.browser()->anchorClicked(QUrl("../../secret.html"));
    QCOMPARE(shownFile(window), QStringLiteral("index.html"));
    QVERIFY(!window.browser()->toPlainText().contains("outside"));
}

void TestHelpWindow::startPageAfterASubfolder_data()
{
    QTest::addColumn<QString>("way");  // how the subfolder's page was reached
    QTest::newRow("path typed") << "typed";
    QTest::newRow("link followed") << "link";
}

// Help shows the start page of the help folder also when the page shown last lies in a
// subfolder of it.
void TestHelpWindow::startPageAfterASubfolder()
{
    QFETCH(QString, way);
    KpTestUiEnvironment env;
    env.writeResource("help/index.html", "<p>Start <a href=\"topics/cart.html\">cart</a></p>");
    env.writeResource("help/topics/cart.html", "<p>The cart</p>");
    HelpWindow window("index.html", env.resources() + "/help/", nullptr, "help window");
    window.setContextSensitiveContent();
    if (way == QLatin1String("typed")) {
        QComboBox* box = window.pathBox();
        box->setEditText(QStringLiteral("topics/cart.html"));
        // The key goes to the box itself, so this row also covers the box's own handling of
        // Return, which the emitted signals in the other tests skip.
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        emit window.browser()->anchorClicked(QUrl("topics/cart.html"));
    }
    QVERIFY(window.browser()->toPlainText().contains("The cart"));
    window.hide();

    window.setContextSensitiveContent();
    // The whole path is compared because the file name would not be enough: a start page wrongly
    // looked up beside cart.html would be help/topics/index.html, which also ends in index.html.
    QCOMPARE(window.browser()->source().toLocalFile(),
             QFileInfo(env.resources() + "/help/index.html").absoluteFilePath());
    QVERIFY(window.browser()->toPlainText().contains("Start"));
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
