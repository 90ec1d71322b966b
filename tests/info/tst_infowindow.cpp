// The frame of the information windows: banners, sizes, buttons, the text file of a content
// name read on the first show (UTF-8 or Latin-1), rich text handed in, and what the text
// browser may load.

#include "KpConfig.h"
#include "KpInfoDialog.h"
#include "KpInfoWindow.h"
#include "KpSafeTextBrowser.h"
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <QPixmap>
#include "KpTestSupport.h"
#include "KpTestUiEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTextDocument>
#include <QtTest>

namespace {

// Writes the file where the window will look for that content name, so the test environment has to
// be set up first. A failing QVERIFY in here marks the test as failed but returns only from this
// helper; the calling test runs on.
void writeText(const QString& contentName, const QByteArray& bytes)
{
    QVERIFY(KpTestSupport::writeFile(KpInfoWindow::textFilePath(contentName), bytes));
}

// The names are sorted so that the result does not depend on the order in which the buttons were
// created. Expected lists must therefore be alphabetical, with dialog_cancel ahead of dialog_ok.
QStringList buttonNames(QWidget* window)
{
    QStringList names;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        names << b->objectName();
    names.sort();
    return names;
}

// Lays the document out and paints it, so that its pictures are asked for.
void render(KpInfoWindow& window)
{
    // Asking for the size forces the layout of the whole document, not just of the part in view.
    window.textArea()->document()->documentLayout()->documentSize();
    window.grab();
    QCoreApplication::processEvents();
}

} // namespace

// Most tests go through a whole window and the folders of the test environment. The last one uses
// the text browser alone with a temporary folder, so that it can choose the allowed folder itself.
class TestInfoWindow : public QObject
{
    Q_OBJECT

private slots:
    void plainWindowWithoutBanners();
    void bannerDecidesTheWidth();
    void textFileOnFirstShowOnly();
    void textFileEncodings_data();
    void textFileEncodings();
    void createTextBeforeTheFirstShow();
    void dialogHasCancelAndFreeHeight();
    void picturesOnlyFromTheTextAndResourceFolders();
    void documentLoadsOnlyWhatTheBrowserAllows_data();
    void documentLoadsOnlyWhatTheBrowserAllows();
};

void TestInfoWindow::plainWindowWithoutBanners()
{
    KpTestUiEnvironment env;
    writeText("contact", "<p>Call us</p>");
    KpInfoWindow window(nullptr, "infowindow_contact");
    window.setContent("contact");
    // Setting the content name builds nothing yet; the parts of the window, its text area among
    // them, come with the first show.
    QVERIFY(!window.isBuilt());
    window.show();
    QVERIFY(window.isBuilt());
    QCOMPARE(window.textArea()->objectName(), QStringLiteral("KpInfoWindowBrowser"));
    QVERIFY(window.textArea()->toPlainText().contains("Call us"));
    QCOMPARE(buttonNames(&window), QStringList{"dialog_ok"});
    QCOMPARE(window.maximumWidth(), 450);
    // Equal minimum and maximum fix the height at 500, while 450 is the width limit when there is
    // no banner to set another.
    QCOMPARE(window.minimumHeight(), 500);
    QCOMPARE(window.maximumHeight(), 500);
    // Without banner pictures the labels are not created at all, rather than left empty.
    QVERIFY(!window.findChild<QLabel*>("pixmapTop"));
    QVERIFY(!window.findChild<QLabel*>("pixmapBottom"));
    QSignalSpy accepted(&window, &QDialog::accepted);
    window.findChild<QPushButton*>("dialog_ok")->click();
    QCOMPARE(accepted.count(), 1);
}

void TestInfoWindow::bannerDecidesTheWidth()
{
    KpTestUiEnvironment env;
    env.writePicture("keyaccount/infowindow_banner_bottom.jpg", 600, 40);
    env.writePicture("keyaccount/infowindow_banner_top.jpg", 300, 20);
    KpInfoWindow window;
    window.setContent("none");
    window.show();
    // The two widths differ from each other and from the 450 used without banners, so 600 can only
    // come from the bottom picture.
    QCOMPARE(window.maximumWidth(), 600);
    auto* top = window.findChild<QLabel*>("pixmapTop");
    auto* bottom = window.findChild<QLabel*>("pixmapBottom");
    QVERIFY(top && bottom);
    // The "bottom" picture is the upper banner, as its name is used.
    QCOMPARE(top->pixmap().width(), 600);
    QCOMPARE(bottom->pixmap().width(), 300);
    // The positions mean something only after the show, when the layout has placed the widgets.
    QVERIFY(top->y() < window.textArea()->y());
    QVERIFY(bottom->y() > window.textArea()->y());
}

void TestInfoWindow::textFileOnFirstShowOnly()
{
    KpTestUiEnvironment env;
    writeText("imprint", "<p>first text</p>");
    KpInfoWindow window;
    window.setContent("imprint");
    window.show();
    QVERIFY(window.textArea()->toPlainText().contains("first text"));
    window.hide();
    // The file changes while the window is hidden, yet the next show keeps the first text: one
    // window object reads its file once. New text needs a new window.
    writeText("imprint", "<p>second text</p>");
    window.show();
    QVERIFY(window.textArea()->toPlainText().contains("first text"));

    // A missing file leaves the window empty.
    KpInfoWindow missing;
    missing.setContent("privacy-missing");
    missing.show();
    QVERIFY(missing.textArea()->toPlainText().trimmed().isEmpty());
}

void TestInfoWindow::textFileEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The literals are split before the "e" because a hex escape takes in every hex digit that
    // follows, so \x9f and "e" would run together. The u umlaut is the two bytes c3 bc here and
    // the single byte fc in the row below, which cannot occur in valid UTF-8.
    QTest::newRow("UTF-8") << QByteArray("<p>Gr\xc3\xbc\xc3\x9f" "e aus M\xc3\xbcnchen</p>");
    QTest::newRow("Latin-1") << QByteArray("<p>Gr\xfc\xdf" "e aus M\xfcnchen</p>");
}

void TestInfoWindow::textFileEncodings()
{
    QFETCH(QByteArray, bytes);
    KpTestUiEnvironment env;
    writeText("qualityInfo", bytes);
    KpInfoWindow window;
    window.setContent("qualityInfo");
    window.show();
    // Both rows expect the same text, so the encoding has to be recognised from the bytes alone;
    // nothing else tells the window which one it is.
    QCOMPARE(window.textArea()->toPlainText().trimmed(), QStringLiteral("Grüße aus München"));
}

void TestInfoWindow::createTextBeforeTheFirstShow()
{
    KpTestUiEnvironment env;
    writeText("deliverycharge", "<p>from the file</p>");
    KpInfoWindow window;
    window.setContent("deliverycharge");
    // Handing in text builds the window at once, before any show. The show that follows must not
    // replace that text with the file's, although a content name is set and its file exists.
    window.createText("<b>handed in</b>");
    QVERIFY(window.isBuilt());
    window.show();
    QCOMPARE(window.textArea()->toPlainText(), QStringLiteral("handed in"));
    // The text area gives the words without markup, whereas text() returns the rich text exactly
    // as it was handed in.
    QCOMPARE(window.text(), QStringLiteral("<b>handed in</b>"));
}

void TestInfoWindow::dialogHasCancelAndFreeHeight()
{
    KpTestUiEnvironment env;
    KpInfoDialog dialog;
    // The dialog is built by init and not by a show, so its buttons and limits can be checked
    // while it is still hidden.
    dialog.init();
    QCOMPARE(buttonNames(&dialog), (QStringList{"dialog_cancel", "dialog_ok"}));
    // QWIDGETSIZE_MAX is Qt's default and means no limit: unlike the window fixed at 500, the
    // dialog may grow in height. Its width limit stays at 450.
    QCOMPARE(dialog.maximumHeight(), QWIDGETSIZE_MAX);
    QCOMPARE(dialog.maximumWidth(), 450);
    writeText("contact", "<p>never read</p>");
    dialog.setContent("contact");
    dialog.show();
    // The file exists and its name is set, but a dialog already built by init does not read it on
    // show.
    QVERIFY(dialog.textArea()->toPlainText().isEmpty());
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.findChild<QPushButton*>("dialog_cancel")->click();
    QCOMPARE(rejected.count(), 1);
}

void TestInfoWindow::picturesOnlyFromTheTextAndResourceFolders()
{
    KpTestUiEnvironment env;
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString outside = env.base() + "/outside.jpg";
    // The picture outside really exists and can be read, so when it is refused below the reason is
    // its place and not a missing file.
    QVERIFY(KpTestSupport::writeJpeg(outside, QSize(8, 8), Qt::red));
    QVERIFY(KpTestSupport::writeJpeg(KpConfig::instance()->addTextPath("inside.jpg"), QSize(8, 8),
                                     Qt::green));
    env.writePicture("icons/logo.jpg", 8, 8);
    // Four ways to name a picture: on a server, by file address outside, by a relative name
    // inside, and by a relative name that climbs out. The first arg call fills %1 with the port,
    // the second %2 with the path.
    writeText("contact",
              QStringLiteral("<img src=\"http://127.0.0.1:%1/x.png\"><img src=\"file://%2\">"
                             "<img src=\"inside.jpg\"><img src=\"../outside.jpg\">")
                  .arg(listener.serverPort())
                  .arg(outside)
                  .toUtf8());
    KpInfoWindow window;
    window.setContent("contact");
    window.show();
    // The pictures have to be asked for before the listener is checked, or the absence of a
    // connection would say nothing.
    render(window);
    QVERIFY(!listener.waitForNewConnection(50));

    KpSafeTextBrowser* browser = window.textArea();
    const int image = QTextDocument::ImageResource;
    // Asks the browser directly, where an invalid variant means refused. The first two calls show
    // that the text folder and the resource folder are both open, so the refusals after them are
    // not just a browser that loads nothing.
    QVERIFY(browser->loadResource(image, QUrl("inside.jpg")).isValid());
    QVERIFY(browser->loadResource(image, QUrl::fromLocalFile(env.resources() + "/icons/logo.jpg")).isValid());
    QVERIFY(!browser->loadResource(image, QUrl::fromLocalFile(outside)).isValid());
    QVERIFY(!browser->loadResource(image, QUrl("../../outside.jpg")).isValid());
    QVERIFY(!browser->loadResource(image, QUrl(QStringLiteral("http://127.0.0.1:%1/x.png")
                                                   .arg(listener.serverPort())))
                 .isValid());
    // A symbolic link in the text folder does not lead out of it.
    const QString link = KpConfig::instance()->addTextPath("link.jpg");
    // The link's own path lies in the text folder and only its target is outside. A check that
    // compared the names without following links would let it through.
    QVERIFY(QFile::link(outside, link));
    QVERIFY(!browser->loadResource(image, QUrl("link.jpg")).isValid());
    QVERIFY(!listener.hasPendingConnections());
}

// The shown document itself asks the browser for every picture and every page: a picture
// outside the allowed folders stays out in every form of address, one inside comes in.
void TestInfoWindow::documentLoadsOnlyWhatTheBrowserAllows_data()
{
    // The loaded column is the expected result. It equals inside in every row but the inline
    // picture, which is shown because its bytes stand in the address itself; there the test reads
    // the file, not the browser.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<bool>("fromFile"); // false: a page of the server, shown from its text
    QTest::addColumn<bool>("loaded");
    QTest::newRow("server page, plain absolute path, outside") << "plain" << false << false << false;
    QTest::newRow("server page, file address, outside") << "file" << false << false << false;
    QTest::newRow("server page, plain absolute path, inside") << "plain" << true << false << true;
    QTest::newRow("plain absolute path, outside") << "plain" << false << true << false;
    QTest::newRow("file address, outside") << "file" << false << true << false;
    QTest::newRow("relative name, outside") << "relative" << false << true << false;
    QTest::newRow("plain absolute path, inside") << "plain" << true << true << true;
    QTest::newRow("file address, inside") << "file" << true << true << true;
    QTest::newRow("relative name, inside") << "relative" << true << true << true;
    // An inline picture is shown; an inline drawing that names the picture as one of its own
    // is not.
    QTest::newRow("server page, inline picture") << "inline" << false << false << true;
    QTest::newRow("server page, inline drawing of a file outside") << "drawing" << false << false << false;
    QTest::newRow("inline drawing of a file outside") << "drawing" << false << true << false;
}

void TestInfoWindow::documentLoadsOnlyWhatTheBrowserAllows()
{
    QFETCH(QString, form);
    QFETCH(bool, inside);
    QFETCH(bool, fromFile);
    QFETCH(bool, loaded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir().mkpath(dir.filePath("allowed")));
    // The private picture lies one level above the allowed folder, which is why its relative name
    // is ../private.png.
    const QString picture = dir.filePath(inside ? "allowed/shown.png" : "private.png");
    // The size of 16 by 16 and the plain red are the two marks by which the picture is recognised
    // further down, once in the resource and once in the painting.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture, "PNG"));
    // A page shown from the allowed folder, whose relative names count against it.
    const QString page = dir.filePath("allowed/page.html");
    QVERIFY(KpTestSupport::writeFile(page, "<html><body><p>Invoice</p></body></html>"));

    KpSafeTextBrowser browser;
    browser.setAllowedFolders({ dir.filePath("allowed") });
    // Opening the page gives relative names their base: shown.png becomes allowed/shown.png.
    // Without it there is no such base, so the rows with relative names all have fromFile set.
    if (fromFile)
        browser.setSource(QUrl::fromLocalFile(page));
    // The plain form has no scheme and is just the path, while the file form carries file: in
    // front. Both lead to the same picture, so a check that looked only at the scheme would treat
    // them differently.
    QUrl address;
    if (form == QLatin1String("plain"))
        address = QUrl(picture);
    else if (form == QLatin1String("file"))
        address = QUrl::fromLocalFile(picture);
    else if (form == QLatin1String("inline"))
        address = QUrl(QStringLiteral("data:image/png;base64,")
                       + QString::fromLatin1(KpTestSupport::readFile(picture).toBase64()));
    else if (form == QLatin1String("drawing"))
        address = QUrl(QStringLiteral("data:image/svg+xml;base64,")
                       + QString::fromLatin1(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                            "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                                                            "width=\"16\" height=\"16\"><image width=\"16\" "
                                                            "height=\"16\" xlink:href=\"%1\"/></svg>")
                                                 .arg(picture).toUtf8().toBase64()));
    else
        address = QUrl(inside ? QStringLiteral("shown.png") : QStringLiteral("../private.png"));
    // This replaces the text but not the source, so a page opened before still serves as the base
    // for relative names.
    browser.setHtml(QStringLiteral("<p>Invoice</p><img src=\"%1\">").arg(address.toString()));
    // The document's resource is the picture only when it may be loaded (else an empty one).
    const QVariant resource = browser.document()->resource(QTextDocument::ImageResource, address);
    // The resource can come as an image, a pixmap or raw bytes, so all three are turned into an
    // image. An empty variant ends as a null image of size 0 by 0, which the comparison below
    // counts as not loaded.
    QImage got;
    if (resource.userType() == QMetaType::QImage)
        got = resource.value<QImage>();
    else if (resource.userType() == QMetaType::QPixmap)
        got = resource.value<QPixmap>().toImage();
    else
        got = QImage::fromData(resource.toByteArray());
    QCOMPARE(got.size() == QSize(16, 16), loaded);
    // What is painted: the picture's red only when it may be loaded.
    QImage shown(300, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled first; any red found later then comes
    // from the document.
    shown.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&shown);
        browser.document()->drawContents(&painter);
    }
    // The search stops at the first red pixel. An exact match is enough because PNG keeps colours
    // without loss. This check also covers a picture that is drawn by some other way than the
    // resource looked at above.
    bool red = false;
    for (int y = 0; y < shown.height() && !red; ++y)
        for (int x = 0; x < shown.width() && !red; ++x)
            red = shown.pixelColor(x, y) == QColor(Qt::red);
    QCOMPARE(red, loaded);
}

// The tests create widgets, so they need the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestInfoWindow)
#include "tst_infowindow.moc"
