// The editor's web panes without a browser engine: loading local pages, which links are
// followed and which are reported, where page resources may come from; and the opener of the
// user's browser.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QTextDocument>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QTextBrowser>

#include "KpEditorTestSupport.h"
#include "KpTextBrowserPane.h"
#include "KpUrlOpener.h"
#include "KpWebPane.h"

using namespace fun_040904;

// Runs KpTextBrowserPane, KpWebPane's static functions and KpUrlOpener against pages written to a
// temporary folder and against small servers on the loopback address. A test hands a pane its
// Settings, calls load() or clickLink(), and reads the outcome from the loadFinished and
// linkClicked signals, url() and plainText(). The servers live in the test's own thread, so they
// answer while a signal spy waits and runs the event loop. Qt Test uses one object for the whole
// run and calls init() before each data row, so the folder is shared and its pages are written
// again each time. The maker and the opener are static, and a test that replaces one puts back an
// empty one.
class tst_KpWebPane : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void offscreenMakesTheTextPane();
    void loadsLocalPage();
    void linkClicks_data();
    void linkClicks();
    void resourcesOnlyFromTheLocalFolder();
    void resourcesBesideThePageWithoutFolder();
    void missingPageFails();
    void pageFromTheNetwork_data();
    void pageFromTheNetwork();
    void opener_data();
    void opener();
    void ownAuthority_data();
    void ownAuthority();
    void pageOfTheLabsServer_data();
    void pageOfTheLabsServer();

private:
    // Takes a path relative to myDir and answers the full path, so the result can serve directly
    // as a setting such as caFile.
    QString write(const QString& relative, const QByteArray& bytes);
    // A certificate authority and a server certificate for 127.0.0.1 and localhost in the
    // folder of that name (the demo lab's script).
    QString certificates(const QString& name);
    // Lives as long as the test object, so a folder made in one row is still there in the next;
    // removed with its contents at the end.
    QTemporaryDir myDir;
    // The folder panes may read from, and beside it the one they must not reach. Both are set in
    // init(), so a _data function cannot rely on them: Qt Test calls it before init() of its first
    // row.
    QString myFolder;
    QString myOutside;
};

QString tst_KpWebPane::write(const QString& relative, const QByteArray& bytes)
{
    const QString path = myDir.filePath(relative);
    // Opening a file for writing does not create its folders, so "preview/sub/pic.png" needs this
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    KpEditorTestSupport::writeFile(path, bytes);
    return path;
}

QString tst_KpWebPane::certificates(const QString& name)
{
    const QString folder = myDir.filePath(name);
    // KP_SOURCE_DIR has to be a quoted string, as it is joined to the literal after it at compile
    // time. QProcess::execute() waits for the script and gives a negative number if it cannot
    // start or crashes, so that case ends in the null string too, which callers test with
    // isEmpty().
    if (QProcess::execute(QStringLiteral(KP_SOURCE_DIR "/scripts/make-demo-cert"), {folder}) != 0)
        return QString();
    return folder;
}

void tst_KpWebPane::init()
{
    QVERIFY(myDir.isValid());
    myFolder = QFileInfo(myDir.filePath("preview")).absoluteFilePath();
    myOutside = QFileInfo(myDir.filePath("outside")).absoluteFilePath();
    // The umlaut is written as its two UTF-8 bytes and the page names no charset, so
    // loadsLocalPage() also checks that the pane reads such a page as UTF-8.
    write("preview/flashpreview.html",
          "<html><body><p>Vorschau \xc3\xa4</p><a href=\"second.html\">next</a></body></html>");
    write("preview/second.html", "<p>second page</p>");
    write("preview/sub/pic.png", "not really");
    write("outside/secret.html", "<p>secret</p>");
    // A way out that looks like a path inside: preview/escape/secret.html is really
    // outside/secret.html. From the second init() on the link exists already and QFile::link()
    // just fails, leaving the one that points to the same folder.
    QFile::link(myOutside, myFolder + "/escape");
}

void tst_KpWebPane::offscreenMakesTheTextPane()
{
    QWidget parent;
    // Both the parent and the unique_ptr would delete the pane. Being declared after the parent,
    // the pane goes first and takes itself off the parent's list of children; the other order
    // would delete it twice.
    std::unique_ptr<KpWebPane> pane(KpWebPane::create(KpWebPane::Settings(), &parent));
    QCOMPARE(pane->kind(), QStringLiteral("textbrowser"));
    QCOMPARE(pane->parentWidget(), &parent);

    int made = 0;
    KpWebPane::setMaker([&made](const KpWebPane::Settings& settings, QWidget* p) {
        ++made;
        return new KpTextBrowserPane(settings, p);
    });
    std::unique_ptr<KpWebPane> second(KpWebPane::create(KpWebPane::Settings(), nullptr));
    // Reset before the comparison, because a failing QCOMPARE leaves the function at once and the
    // maker would keep a reference to the dead local counter.
    KpWebPane::setMaker(KpWebPane::Maker());
    QCOMPARE(made, 1);
}

void tst_KpWebPane::loadsLocalPage()
{
    KpWebPane::Settings settings;
    settings.localFolder = myFolder;
    KpTextBrowserPane pane(settings, nullptr);
    QSignalSpy finished(&pane, &KpWebPane::loadFinished);
    const QUrl page = QUrl::fromLocalFile(myFolder + "/flashpreview.html");
    pane.load(page);
    QCOMPARE(finished.count(), 0); // reported from the event loop, like a browser does
    QVERIFY(finished.wait(1000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(pane.url(), page);
    QVERIFY(pane.plainText().contains(QString::fromUtf8("Vorschau ä")));
}

void tst_KpWebPane::linkClicks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("followed");
    QTest::newRow("relative, inside") << "second.html" << true;
    // "@" stands for the preview folder, whose path is known only when the test runs; linkClicks()
    // puts the file address in its place.
    QTest::newRow("absolute, inside") << "@/second.html" << true;
    QTest::newRow("web address") << "https://example.com/x" << false;
    QTest::newRow("file outside") << "../outside/secret.html" << false;
    // The path stays within the folder by its text alone; only resolving the symbolic link shows
    // that it leaves.
    QTest::newRow("through a link out") << "escape/secret.html" << false;
    // Inside the folder but without a file: such a link is reported and the current page stays.
    QTest::newRow("missing file") << "nothing.html" << false;
    QTest::newRow("mail") << "mailto:a@b.de" << false;
}

void tst_KpWebPane::linkClicks()
{
    QFETCH(QString, link);
    QFETCH(bool, followed);
    KpWebPane::Settings settings;
    settings.localFolder = myFolder;
    KpTextBrowserPane pane(settings, nullptr);
    const QUrl page = QUrl::fromLocalFile(myFolder + "/flashpreview.html");
    // No wait for loadFinished is needed here: the address and the text are in place when load()
    // returns, and only the signal comes later. The checks after clickLink() rely on the same.
    pane.load(page);
    QSignalSpy clicked(&pane, &KpWebPane::linkClicked);
    if (link.startsWith('@'))
        link = QUrl::fromLocalFile(myFolder + link.mid(1)).toString();
    pane.clickLink(QUrl(link));
    if (followed) {
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(pane.url(), QUrl::fromLocalFile(myFolder + "/second.html"));
        QVERIFY(pane.plainText().contains("second page"));
    } else {
        QCOMPARE(clicked.count(), 1);
        // The signal carries the full address, resolved against the page: "../outside/secret.html"
        // on .../preview/flashpreview.html becomes .../outside/secret.html, while a link with its
        // own scheme, such as mailto, stays as it is.
        QCOMPARE(clicked.first().first().toUrl(), page.resolved(QUrl(link)));
        QCOMPARE(pane.url(), page);
    }
}

void tst_KpWebPane::resourcesOnlyFromTheLocalFolder()
{
    KpWebPane::Settings settings;
    settings.localFolder = myFolder;
    KpTextBrowserPane pane(settings, nullptr);
    pane.load(QUrl::fromLocalFile(myFolder + "/flashpreview.html"));
    QTextBrowser* browser = pane.browser();
    // One call covers one message, hence two for the two refusals below. It is also a check: Qt
    // Test fails the test if an announced message does not come.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused"));
    // The bytes come back as they are in the file, undecoded, so the picture need not be a real
    // one.
    QCOMPARE(browser->loadResource(QTextDocument::ImageResource, QUrl("sub/pic.png")).toByteArray(),
             QByteArray("not really"));
    // An invalid QVariant is how a refusal looks to the caller; an empty file would differ from
    // it.
    QVERIFY(!browser->loadResource(QTextDocument::HtmlResource,
                                   QUrl("../outside/secret.html")).isValid());
    QVERIFY(!browser->loadResource(QTextDocument::HtmlResource,
                                   QUrl("escape/secret.html")).isValid());
}

void tst_KpWebPane::resourcesBesideThePageWithoutFolder()
{
    // With no localFolder set, the page's own folder becomes the limit for resources: sub/pic.png
    // below it is read, ../outside is refused.
    KpTextBrowserPane pane(KpWebPane::Settings(), nullptr);
    QSignalSpy clicked(&pane, &KpWebPane::linkClicked);
    pane.load(QUrl::fromLocalFile(myFolder + "/flashpreview.html"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused"));
    QCOMPARE(pane.browser()->loadResource(QTextDocument::ImageResource, QUrl("sub/pic.png"))
                 .toByteArray(),
             QByteArray("not really"));
    QVERIFY(!pane.browser()->loadResource(QTextDocument::HtmlResource,
                                          QUrl("../outside/secret.html")).isValid());
    // Without a local folder every click is reported, also one inside.
    pane.clickLink(QUrl("second.html"));
    QCOMPARE(clicked.count(), 1);
}

void tst_KpWebPane::missingPageFails()
{
    KpTextBrowserPane pane(KpWebPane::Settings(), nullptr);
    QSignalSpy finished(&pane, &KpWebPane::loadFinished);
    pane.load(QUrl::fromLocalFile(myDir.filePath("none.html")));
    QVERIFY(finished.wait(1000));
    QCOMPARE(finished.first().first().toBool(), false);
    // Has to be announced before load(), or the warning could be logged before Qt Test expects it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot show"));
    pane.load(QUrl("ftp://example.com/x.html"));
    QVERIFY(finished.wait(1000));
    // The spy still holds the result of the first load, so the second one is the last entry.
    QCOMPARE(finished.last().first().toBool(), false);
}

void tst_KpWebPane::pageFromTheNetwork_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("200") << QByteArray("200 OK") << true;
    QTest::newRow("404") << QByteArray("404 Not Found") << false;
}

void tst_KpWebPane::pageFromTheNetwork()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, ok);
    // A one-page web server on the loopback address.
    QTcpServer server;
    // Without a port number the system picks a free one, which is why the addresses below are
    // built from serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::newConnection, &server, [&server, status]() {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, status]() {
            // The blank line ends the request's headers; nothing is answered before it has come.
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = "<html><body><p>Packages</p>"
                                    "<a href=\"/files/pack.zip#sha256=ab\">Pack</a></body></html>";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
            // Closes only after the bytes still waiting have been written, so the answer is not
            // cut short.
            socket->disconnectFromHost();
        });
    });
    KpTextBrowserPane pane(KpWebPane::Settings(), nullptr);
    QSignalSpy finished(&pane, &KpWebPane::loadFinished);
    QSignalSpy clicked(&pane, &KpWebPane::linkClicked);
    const QUrl page(QStringLiteral("http://127.0.0.1:%1/resources/backgrounds")
                        .arg(server.serverPort()));
    if (!ok)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpTextBrowserPane::load"));
    pane.load(page);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toBool(), ok);
    if (!ok) {
        // The server sends the same body with 404, so this shows that the pane drops the text of
        // an error answer and does not merely report the failure.
        QVERIFY(!pane.plainText().contains("Packages"));
        return;
    }
    QVERIFY(pane.plainText().contains("Packages"));
    // The download page's links are reported with the page's address, never followed.
    pane.clickLink(QUrl("/files/pack.zip#sha256=ab"));
    // The leading slash replaces the page's whole path, /resources/backgrounds, while host, port
    // and the part after # are kept.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toUrl(),
             QUrl(QStringLiteral("http://127.0.0.1:%1/files/pack.zip#sha256=ab")
                      .arg(server.serverPort())));
    QCOMPARE(pane.url(), page);
}

void tst_KpWebPane::opener_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("local preview") << QUrl::fromLocalFile("/tmp/x/flashpreview.html") << true;
    QTest::newRow("https") << QUrl("https://lab.example/help") << true;
    QTest::newRow("plain http") << QUrl("http://lab.example/help") << false;
    QTest::newRow("script") << QUrl("javascript:alert(1)") << false;
    QTest::newRow("custom scheme") << QUrl("x-mac://open") << false;
    QTest::newRow("empty") << QUrl() << false;
}

void tst_KpWebPane::opener()
{
    QFETCH(QUrl, url);
    QFETCH(bool, opened);
    QList<QUrl> seen;
    // Stands in for the user's browser, so that nothing really opens, and records what gets
    // through.
    KpUrlOpener::setOpener([&seen](const QUrl& u) {
        seen << u;
        return true;
    });
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused to open"));
    QCOMPARE(KpUrlOpener::open(url), opened);
    KpUrlOpener::setOpener(KpUrlOpener::Opener());
    // A refused address must not reach the opener at all; the return value alone would not show
    // that.
    QCOMPARE(seen.size(), opened ? 1 : 0);
}

void tst_KpWebPane::ownAuthority_data()
{
    QTest::addColumn<QString>("authority"); // "lab", "other lab", "none", "no certificate"
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("issued");
    QTest::newRow("the lab's server") << "lab" << "127.0.0.1" << true;
    QTest::newRow("by its name") << "lab" << "localhost" << true;
    // The authority is the right one here, but the certificate is not made out for this host: both
    // have to match.
    QTest::newRow("another host") << "lab" << "example.org" << false;
    QTest::newRow("another lab's authority") << "other lab" << "127.0.0.1" << false;
    QTest::newRow("no authority") << "none" << "127.0.0.1" << false;
    QTest::newRow("file without certificate") << "no certificate" << "127.0.0.1" << false;
}

void tst_KpWebPane::ownAuthority()
{
    QFETCH(QString, authority);
    QFETCH(QString, host);
    QFETCH(bool, issued);
    const QString lab = certificates("lab");
    QVERIFY(!lab.isEmpty());
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(lab + "/server.crt");
    // The file holds the server's certificate without the authority's, so the issuer can only be
    // found through caFile.
    QCOMPARE(chain.size(), 1);
    // Stays empty for "none", which stands for a lab that has set no authority.
    QString caFile;
    if (authority == "lab")
        caFile = lab + "/ca.pem";
    else if (authority == "other lab")
        caFile = certificates("other") + "/ca.pem";
    else if (authority == "no certificate")
        caFile = write("empty.pem", "no certificate");
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    QCOMPARE(KpWebPane::issuedByOwnAuthority(chain, host, caFile), issued);
    // The program's own connections trust what they trusted before.
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
}

void tst_KpWebPane::pageOfTheLabsServer_data()
{
    QTest::addColumn<QString>("authority"); // "lab", "other lab", "none"
    QTest::addColumn<bool>("shown");
    QTest::newRow("the lab's authority") << "lab" << true;
    QTest::newRow("another lab's authority") << "other lab" << false;
    QTest::newRow("the system's only") << "none" << false;
}

// The download page of the lab's own https server (a certificate of the lab's authority).
void tst_KpWebPane::pageOfTheLabsServer()
{
    QFETCH(QString, authority);
    QFETCH(bool, shown);
    const QString lab = certificates("lab");
    QVERIFY(!lab.isEmpty());
    QFile keyFile(lab + "/server.key");
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(lab + "/server.crt").value(0));
    // The algorithm has to be that of the key in the file, or QSslKey is null and the server has
    // no key to shake hands with.
    tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    QSslServer server;
    // Set on this server alone; tls is a copy, so the default configuration the pane's side starts
    // from is unchanged.
    server.setSslConfiguration(tls);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&server]() {
        QTcpSocket* socket = server.nextPendingConnection();
        const auto answer = [socket]() {
            if (!socket->readAll().contains("\r\n\r\n"))
                return;
            const QByteArray body = "<html><body><p>Packages</p></body></html>";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                          + body);
            socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::readyRead, socket, answer);
        // The request may have arrived before readyRead was connected, and no further signal would
        // come for it. If it has not, this call finds no blank line and returns; if it has,
        // readAll() has emptied the buffer, so a later call does not answer twice.
        answer();
    });

    // caFile stays empty for "none", leaving the authorities the system knows, and the lab's is
    // not among them.
    KpWebPane::Settings settings;
    if (authority == "lab")
        settings.caFile = lab + "/ca.pem";
    else if (authority == "other lab")
        settings.caFile = certificates("other") + "/ca.pem";
    KpTextBrowserPane pane(settings, nullptr);
    QSignalSpy finished(&pane, &KpWebPane::loadFinished);
    if (!shown)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KpTextBrowserPane::load"));
    pane.load(QUrl(QStringLiteral("https://127.0.0.1:%1/resources/backgrounds")
                       .arg(server.serverPort())));
    // A connection refused over its certificate must also end in loadFinished, with false, or this
    // wait would run out.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toBool(), shown);
    QCOMPARE(pane.plainText().contains("Packages"), shown);
}

// Creates the QApplication that the widgets need. The class is declared in a .cpp file, so its moc
// output has to be included below.
QTEST_MAIN(tst_KpWebPane)
#include "tst_KpWebPane.moc"
