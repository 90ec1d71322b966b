// The about box, the system-information box and the developer-mode switch.

#include "UiFixture.h"

#include "KpAboutBox.h"
#include "KpConfig.h"
#include "KpCountryList.h"
#include "KpDiskSpace.h"
#include "KpMainWindow.h"
#include "KpTR.h"

#include <QMenu>
#include <QScopeGuard>
#include <QTextDocument>
#include <QtTest>

// Each test builds its own fixture and reads the texts of the boxes from it instead of looking at
// the screen. Disk figures come from a provider the test installs, so the results don't depend on
// the machine.
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void diskFigures_data();
    void diskFigures();
    void aboutText();
    void systemInformation();
    void systemInformationUnknownDisk();
    void namesFromOutsideStandAsTheyAre();
    void developerModeSequenceTwice();
    void germanLabels();
};

// Qt Test runs this after each test function, also after a failed one. It matters for the provider
// in systemInformation(), which refers to local variables that are gone by then.
void TestAboutBox::cleanup()
{
    KpDiskSpace::setProvider(KpDiskSpace::Provider());
    KpTR::setSourceLanguage(QStringLiteral("en"));
}

void TestAboutBox::diskFigures_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("free");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("space");
    const double MB = 1024.0 * 1024.0;
    const double GB = 1024.0 * MB;
    // Figures are cut to whole units, not rounded: 232.9 GB is shown as 232 GB, and 2.6 GB in the
    // next row as 2 GB.
    QTest::newRow("500 MB free") << true << 232.9 * GB << 500 * MB << "232 GB" << "500 MB";
    QTest::newRow("2.6 GB free") << true << 232.9 * GB << 2.6 * GB << "232 GB" << "2 GB";
    // The disk size stays in GB even below one, so 0.9 GB becomes 0 GB. Free space changes to MB
    // there: 0.5 GB is 512 MB.
    QTest::newRow("small disk") << true << 0.9 * GB << 0.5 * GB << "0 GB" << "512 MB";
    // The border case: exactly 1 GB free is already shown in GB, not as 1024 MB.
    QTest::newRow("exactly 1 GB free") << true << 10 * GB << 1 * GB << "10 GB" << "1 GB";
    QTest::newRow("query failed") << false << 0.0 << 0.0 << "Unknown" << "Unknown";
}

void TestAboutBox::diskFigures()
{
    QFETCH(bool, ok);
    QFETCH(double, total);
    QFETCH(double, free);
    QFETCH(QString, size);
    QFETCH(QString, space);
    QCOMPARE(KpAboutBox::diskSizeText(ok, total), size);
    QCOMPARE(KpAboutBox::freeSpaceText(ok, free), space);
}

void TestAboutBox::aboutText()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    fx.answerBoxes();
    mw->about();
    QCOMPARE(fx.boxTexts, QStringList{"Test Lab"});
    // value(0) gives an empty string when no box was shown, so the checks below fail instead of
    // reading past the end of the list.
    const QString text = fx.boxInformativeTexts.value(0);
    QVERIFY(text.startsWith("<qt>Lumora "));
    QVERIFY(text.endsWith("</qt>"));
    // This has to hold before the position is computed below, because indexOf() would return -1
    // for a missing heading and the sum would point to a wrong place.
    QVERIFY(text.contains("This program uses:<br>"));
    // The first credit line names the Qt library loaded at run time.
    const int credits = text.indexOf("This program uses:<br>") + int(strlen("This program uses:<br>"));
    QVERIFY(text.mid(credits).startsWith(QStringLiteral("Qt ") + QString::fromLatin1(qVersion())));
    for (const char* library : {"OpenSSL", "jpeglib", "gSOAP", "minizip"})
        QVERIFY2(text.contains(QLatin1String(library)), library);
    // The picture libraries the program links are credited alike: a line each, the label and
    // its notice after a comma.
    for (const char* library : {"libpng", "giflib", "libtiff", "libexif", "zlib"})
        QVERIFY2(text.contains(QStringLiteral("<br>%1, Copyright").arg(QLatin1String(library))), library);
}

void TestAboutBox::systemInformation()
{
    UiFixture fx;
    fx.configure({{"keyaccount", "KA-0815"}, {"distribution", "shop"}});
    KpMainWindow* mw = fx.createMainWindow();
    const double GB = 1024.0 * 1024.0 * 1024.0;
    QString queried;
    // The provider keeps the path it is asked about, so that the test can check at the end which
    // folder's disk was measured.
    KpDiskSpace::setProvider([&](const QString& path) {
        queried = path;
        KpDiskSpace::Space s;
        s.valid = true;
        s.total = 232.9 * GB;
        s.free = 2.6 * GB;
        return s;
    });
    fx.answerBoxes();
    mw->config();
    QCOMPARE(fx.boxTexts, QStringList{"Test Lab"});
    const QString text = fx.boxInformativeTexts.value(0);
    QVERIFY(text.contains("Installed Plugins:<br>"));
    QVERIFY(text.contains("KeyAccount: KA-0815<br>"));
    QVERIFY(text.contains("Distribution: shop<br>"));
    QVERIFY(text.contains("Operating System: "));
    QVERIFY(text.contains("Data File Directory: " + KpConfig::instance()->rootDirectory() + "<br>"));
    QVERIFY(text.contains("HDD Size: 232 GB<br>"));
    QVERIFY(text.endsWith("Free HDD Space: 2 GB</qt>"));
    // The disk measured is the one holding the optimized images, not simply that of the data
    // folder named in the text.
    QCOMPARE(queried, QDir(KpConfig::optimizedImageDir()).absolutePath());
}

// The data folder's name is the customer's, the lab's key account and country names are the
// lab's: the configuration box and the Help menu show them as they stand.
void TestAboutBox::namesFromOutsideStandAsTheyAre()
{
    UiFixture fx;
    // The second value already looks like escaped HTML. It must appear as the same six characters,
    // a&lt;b, and not as a<b.
    fx.configure({{"keyaccount", "K&A <1>"}, {"distribution", "a&lt;b"}});
    // The country data is set before the window is built, because the menu entry is read straight
    // after that.
    KpConfig::staticNumCountries = 2;
    const QString country = QStringLiteral("Bosnia & Herzegovina");
    KpCountryList::instance();
    KpCountryList::countries.insert(country, QStringLiteral("BA"));
    KpConfig::staticCountry = QStringLiteral("BA");
    const QString root = KpConfig::instance()->rootDirectory();
    // A failing check returns from the function at once; the guard still restores these values,
    // which outlive the test.
    auto restore = qScopeGuard([&] {
        KpConfig::staticNumCountries = 0;
        KpConfig::staticCountry.clear();
        KpCountryList::countries.remove(country);
        KpConfig::instance()->setRootDirectory(root);
    });
    KpMainWindow* mw = fx.createMainWindow();

    // Qt derives the icon text from the entry's text by dropping single ampersands and turning a
    // doubled one into one. The entry must therefore hold "Bosnia && Herzegovina" for the name to
    // come out whole.
    QAction* reset = mw->action(QStringLiteral("help.resetCountry"));
    QVERIFY(reset);
    // What the menu shows: the text without its shortcut marks.
    QCOMPARE(reset->iconText(), QStringLiteral("Reset country selection (Bosnia & Herzegovina)"));

    const QString folder = QStringLiteral("/home/tom/Tom & Jerry <Fotos> a&lt;b");
    KpConfig::instance()->setRootDirectory(folder);
    fx.answerBoxes();
    mw->config();
    QCOMPARE(fx.boxTexts, QStringList{"Test Lab"});
    // Rendering the HTML shows what the customer reads: <br> becomes a line break and escaped
    // characters turn back. Without escaping, <Fotos> would be taken for a tag and vanish.
    QTextDocument shown;
    shown.setHtml(fx.boxInformativeTexts.value(0));
    const QString text = shown.toPlainText();
    // The line breaks on both sides pin the whole line, so nothing may be added to the name or cut
    // from it.
    QVERIFY2(text.contains(QStringLiteral("\nData File Directory: ") + folder + QStringLiteral("\n")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nKeyAccount: K&A <1>\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\nDistribution: a&lt;b\n")), qPrintable(text));
}

void TestAboutBox::systemInformationUnknownDisk()
{
    UiFixture fx;
    // An empty key account still gets its line, with nothing after the label.
    fx.configure({{"keyaccount", ""}});
    KpMainWindow* mw = fx.createMainWindow();
    KpDiskSpace::setProvider([](const QString&) { return KpDiskSpace::Space(); });
    fx.answerBoxes();
    mw->config();
    const QString text = fx.boxInformativeTexts.value(0);
    QVERIFY(text.contains("KeyAccount: <br>"));
    QVERIFY(text.contains("HDD Size: Unknown<br>"));
    QVERIFY(text.endsWith("Free HDD Space: Unknown</qt>"));
}

void TestAboutBox::developerModeSequenceTwice()
{
    UiFixture fx;
    // No elements are given, so the fixture's default sequences QUIBBLEFOX and JQVW apply.
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    mw->show();
    QVERIFY(QTest::qWaitForWindowExposed(mw));
    // The mode starts switched off, so that the first sequence is known to turn it on.
    KpConfig::instance()->setGodMode(false);
    fx.answerBoxes();

    // Typed in lower case, twice, anywhere in the application.
    QTest::keyClicks(mw, "quibblefox");
    QCOMPARE(fx.boxTexts, QStringList{"The Authors."});
    QVERIFY(KpConfig::instance()->godMode());
    QVERIFY(fx.boxInformativeTexts.last().contains("Debug: on"));
    QVERIFY(fx.boxInformativeTexts.last().contains("and others."));

    // The same sequence turns the mode off again and shows a box this time too, hence two boxes in
    // all.
    QTest::keyClicks(mw, "QUIBBLEFOX");
    QCOMPARE(fx.boxTexts.size(), 2);
    QVERIFY(!KpConfig::instance()->godMode());
    QVERIFY(fx.boxInformativeTexts.last().contains("Debug: off"));

    // The joke box.
    QTest::keyClicks(mw, "jqvw");
    QCOMPARE(fx.boxTexts.size(), 3);
    QVERIFY(fx.boxInformativeTexts.last().contains("<pre>"));
}

void TestAboutBox::germanLabels()
{
    UiFixture fx;
    fx.configure({});
    // The language is chosen before the window is built, since the title of its File menu is
    // checked as well.
    KpTR::setSourceLanguage(QStringLiteral("de"));
    KpMainWindow* mw = fx.createMainWindow();
    fx.answerBoxes();
    KpDiskSpace::setProvider([](const QString&) { return KpDiskSpace::Space(); });
    mw->config();
    const QString text = fx.boxInformativeTexts.value(0);
    QVERIFY(text.contains("Installierte Plugins:<br>"));
    QVERIFY(text.contains("Betriebssystem: "));
    // The label is translated, but the word for a failed disk query stays English.
    QVERIFY(text.contains("Freier Festplattenspeicher: Unknown</qt>"));
    QVERIFY(!text.contains('@'));
    QCOMPARE(mw->findChild<QMenu*>("myFilePopup")->title(), QStringLiteral("Ablage"));
}

// Supplies main() with an application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
