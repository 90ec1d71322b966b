// The web pane on Qt WebEngine, where the editor has it and a display is there (skipped
// offscreen): a local page loads, a link inside the preview folder is followed, one outside is
// reported and the page stays (no failed load), and the page reads nothing from outside its
// folder.
//
//   QTWEBENGINE_DISABLE_SANDBOX=1 xvfb-run -a build/tests/editorpreview_tst_KpWebEnginePane

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#ifdef QT_WEBENGINEWIDGETS_LIB
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#endif

#include "KpEditorTestSupport.h"
#include "KpWebPane.h"

using namespace fun_040904;

class tst_KpWebEnginePane : public QObject
{
    Q_OBJECT

public:
    // Qt WebEngine needs shared GL contexts before the application exists (the launcher sets
    // the same).
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void initTestCase();
    void linksAndFiles();
};

void tst_KpWebEnginePane::initTestCase()
{
    if (!KpWebPane::webEngineBuiltIn())
        QSKIP("The editor is built without Qt WebEngine.");
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal")
        QSKIP("Qt WebEngine needs a display.");
}

#ifdef QT_WEBENGINEWIDGETS_LIB
namespace {

QVariant runScript(KpWebPane* pane, const QString& script)
{
    QWebEngineView* view = pane->findChild<QWebEngineView*>();
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&done]() { return done; }, 10000))
        return QVariant();
    return result;
}

} // namespace
#endif

void tst_KpWebEnginePane::linksAndFiles()
{
#ifdef QT_WEBENGINEWIDGETS_LIB
    QTemporaryDir dir;
    const QString folder = dir.filePath("preview");
    QVERIFY(QDir().mkpath(folder));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + "/in.png"));
    QVERIFY(picture.save(dir.filePath("out.png")));
    QVERIFY(KpEditorTestSupport::writeFile(
        folder + "/flashpreview.html",
        "<html><body><a id=\"in\" href=\"second.html\">in</a>"
        "<a id=\"out\" href=\"https://example.com/\">out</a>"
        "<img id=\"a\" src=\"in.png\"><img id=\"b\" src=\"../out.png\"></body></html>"));
    QVERIFY(KpEditorTestSupport::writeFile(folder + "/second.html", "<p>second</p>"));

    KpWebPane::Settings settings;
    settings.javaScript = true;
    settings.localFolder = folder;
    std::unique_ptr<KpWebPane> pane(KpWebPane::create(settings, nullptr));
    QCOMPARE(pane->kind(), QStringLiteral("webengine"));
    pane->resize(400, 300);
    pane->show();
    QSignalSpy finished(pane.get(), &KpWebPane::loadFinished);
    QSignalSpy clicked(pane.get(), &KpWebPane::linkClicked);
    const QUrl page = QUrl::fromLocalFile(folder + "/flashpreview.html");
    pane->load(page);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 20000);
    QCOMPARE(finished.first().first().toBool(), true);
    // The picture beside the page loads, the one outside the folder does not.
    QTRY_COMPARE_WITH_TIMEOUT(runScript(pane.get(), "document.getElementById('a').naturalWidth")
                                  .toInt(),
                              8, 5000);
    QCOMPARE(runScript(pane.get(), "document.getElementById('b').naturalWidth").toInt(), 0);

    runScript(pane.get(), "document.getElementById('out').click(); 1");
    QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 5000);
    QCOMPARE(clicked.first().first().toUrl(), QUrl("https://example.com/"));
    QCOMPARE(pane->url(), page);

    runScript(pane.get(), "document.getElementById('in').click(); 1");
    QTRY_COMPARE_WITH_TIMEOUT(pane->url(), QUrl::fromLocalFile(folder + "/second.html"), 10000);
    QCOMPARE(clicked.count(), 1);
    // Two pages loaded; the reported link, whose navigation the pane stopped, is no failure.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).first().toBool(), true);
#endif
}

QTEST_MAIN(tst_KpWebEnginePane)
#include "tst_KpWebEnginePane.moc"
