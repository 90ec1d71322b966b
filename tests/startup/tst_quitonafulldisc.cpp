// The program ends while the cart's file could not be written (a full disc): every way out
// (File > Quit, closing the window, the core API's quit, a restart, "Close Application" after
// a failed order) writes the cart first. When the disc is still full, one box says so; the
// customer frees room and tries again, or ends knowing the last changes are lost (or, on a
// quit, stays with Cancel). The next start reads the cart the customer was told of.

#include "KpAbstractOrder.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpFullDisc.h"
#include "KpImage.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpRestarter.h"
#include "KpTR.h"
#include "KpTestCart.h"
#include "KpTestSupport.h"
#include "StartupWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// Every message box shown, as "text|informative text", also the ones that close themselves
// in server mode.
class BoxRecorder : public QObject
{
public:
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<KpPLUGIN::KpMessageBox*>(watched))
                texts << box->text() + QLatin1Char('|') + box->informativeText();
        }
        return false;
    }
};

QString currentCartFile()
{
    return QDir(KpConfig::instance()->orderDirectory())
        .absoluteFilePath(KpAbstractOrder::currentOrderName());
}

// The lines of the current-cart file (without its version line).
int linesOnDisc()
{
    QFile file(currentCartFile());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count('\n')) - 1;
}

// emptiedAtQuit: an edition that empties the cart when the program ends, whose box promises
// nothing for the next start.
QString notSavedBox(bool german, const QString& folder, bool emptiedAtQuit = false)
{
    if (emptiedAtQuit)
        return german
            ? QStringLiteral(
                  "Warenkorb nicht gespeichert.|<qt>Der Warenkorb konnte nicht gespeichert werden: Im "
                  "Datenverzeichnis %1 ist nicht genug Speicherplatz frei, oder seine Datei konnte nicht "
                  "geschrieben werden. Die angezeigten Positionen bleiben im Warenkorb, solange das "
                  "Programm läuft; beim Beenden des Programms wird der Warenkorb geleert. Bitte schaffen "
                  "Sie Speicherplatz; der Warenkorb wird bei seiner nächsten Änderung erneut "
                  "gespeichert.</qt>").arg(folder)
            : QStringLiteral(
                  "Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not "
                  "enough free disc space in the data folder %1, or its file could not be written. The "
                  "lines shown stay in the shopping cart while the program runs; when the program "
                  "ends, the shopping cart is emptied. Please free some disc space; the shopping cart "
                  "is saved again with its next change.</qt>").arg(folder);
    return german
        ? QStringLiteral(
              "Warenkorb nicht gespeichert.|<qt>Der Warenkorb konnte nicht gespeichert werden: Im "
              "Datenverzeichnis %1 ist nicht genug Speicherplatz frei, oder seine Datei konnte nicht "
              "geschrieben werden. Die angezeigten Positionen bleiben im Warenkorb, solange das "
              "Programm läuft; der nächste Start findet den Warenkorb aber so, wie er zuletzt "
              "gespeichert wurde. Bitte schaffen Sie Speicherplatz; der Warenkorb wird bei seiner "
              "nächsten Änderung und beim Beenden des Programms erneut gespeichert.</qt>").arg(folder)
        : QStringLiteral(
              "Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not "
              "enough free disc space in the data folder %1, or its file could not be written. The "
              "lines shown stay in the shopping cart while the program runs, but the next start "
              "finds the shopping cart as it was last saved. Please free some disc space; the "
              "shopping cart is saved again with its next change and when the program ends.</qt>").arg(folder);
}

QString quitBox(bool german, const QString& folder)
{
    return german
        ? QStringLiteral(
              "Warenkorb nicht gespeichert.|<qt>Der Warenkorb konnte vor dem Beenden des Programms "
              "nicht gespeichert werden: Im Datenverzeichnis %1 ist noch immer nicht genug "
              "Speicherplatz frei, oder seine Datei konnte nicht geschrieben werden. Wenn das "
              "Programm jetzt endet, findet der nächste Start den Warenkorb so, wie er zuletzt "
              "gespeichert wurde, und die letzten Änderungen daran gehen verloren.<br><br>Bitte "
              "schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie nicht mehr benötigte "
              "Dateien löschen und den Papierkorb leeren), und klicken Sie auf \"Erneut "
              "versuchen\", oder beenden Sie das Programm ohne die letzten Änderungen.</qt>")
              .arg(folder)
        : QStringLiteral(
              "Shopping cart not saved.|<qt>The shopping cart could not be saved before the program "
              "ends: there is still not enough free disc space in the data folder %1, or its file "
              "could not be written. If the program ends now, the next start finds the shopping "
              "cart as it was last saved, and the last changes to it are lost.<br><br>Please free "
              "some disc space on that drive (for example by deleting files you no longer need and "
              "emptying the waste basket) and click \"Try again\", or end the program without the "
              "last changes.</qt>")
              .arg(folder);
}

// The customer answers the box that offers "Try again" with the clicks given, in order:
// "room:" frees the disc before the click, "Escape" (also once no click is left) closes the box,
// "Cancel" is its Cancel button, anything else the button of that text. Every other box takes
// its default button.
void answerTheQuitBox(QStringList& clicks, KpTestSupport::FullDisc& disc)
{
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&clicks, &disc](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        QAbstractButton* tryAgain = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            const QString text = button->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("Try again") || text == QLatin1String("Erneut versuchen"))
                tryAgain = button;
        }
        if (!tryAgain)
            return box->defaultButton();
        QString click = clicks.isEmpty() ? QStringLiteral("Escape") : clicks.takeFirst();
        if (click.startsWith(QLatin1String("room:"))) {
            disc.makeRoom();
            click = click.mid(5);
        }
        if (click == QLatin1String("Escape"))
            return nullptr;
        if (click == QLatin1String("Cancel"))
            return box->button(QMessageBox::Cancel);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove(QLatin1Char('&')) == click)
                return button;
        }
        return nullptr;
    });
}

// The program started on the demo lab's configuration with one setting changed (`from`, which
// must stand in it, becomes `to`), written to the scratch folder, in that language and with the
// run's data folder: its main window made, with its main screen, and shown.
void startOn(std::unique_ptr<StartupWindow>& startup, const QTemporaryDir& scratch, const QString& dataRoot,
             const QString& from, const QString& to, const QString& language)
{
    QVERIFY(scratch.isValid());
    QString xml = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml"));
    QVERIFY(xml.contains(from));
    xml.replace(from, to);
    const QString configPath = scratch.filePath(QStringLiteral("default.xml"));
    QVERIFY(KpTestSupport::writeFile(configPath, xml.toUtf8()));
    KpApplicationConfig::setInstance(new KpApplicationConfig(configPath));
    KpConfig::instance()->setRootDirectory(dataRoot);
    KpConfig::instance()->installDirs();
    KpTR::setSourceLanguage(language);

    startup = std::make_unique<StartupWindow>();
    QVERIFY(startup->window);
    startup->factory->createMainScreen(startup->window);
    startup->window->show();
}

// The same with the demo lab as the edition given.
void startAsEdition(std::unique_ptr<StartupWindow>& startup, const QTemporaryDir& scratch, const QString& dataRoot,
                    const QString& edition, const QString& language)
{
    startOn(startup, scratch, dataRoot, QStringLiteral("<designID>10003</designID>"),
            QStringLiteral("<designID>%1</designID>").arg(edition), language);
}

} // namespace

class TestQuitOnAFullDisc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyWayOutWritesTheCartOrSaysSo_data();
    void everyWayOutWritesTheCartOrSaysSo();
    void linesLeftOutAtAFullStartOutliveTheEmptyingQuit_data();
    void linesLeftOutAtAFullStartOutliveTheEmptyingQuit();
    void documentModeDiscardedCartStaysEmpty_data();
    void documentModeDiscardedCartStaysEmpty();

private:
    QString dataRoot;
};

void TestQuitOnAFullDisc::initTestCase()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    // The demo lab's installation: its catalogue and its editions.
    KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    dataRoot = KpConfig::instance()->rootDirectory();
    KpRestarter::setStarter({});
    KpRestarter::setQuitter({});
}

void TestQuitOnAFullDisc::cleanup()
{
    KpTR::setSourceLanguage(QStringLiteral("en"));
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    KpPLUGIN::KpMessageBox::setDaemonMode(false);
    KpConfig::instance()->setInDeamonMode(false);
    KpMainWindow::resetRestartRequest();
    KpMainWindow::setProcessStarter({});
}

void TestQuitOnAFullDisc::everyWayOutWritesTheCartOrSaysSo_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("fullAtTheEnd");    // the disc is still full when the road is taken
    QTest::addColumn<bool>("serverMode");      // nobody answers a box
    // The customer's clicks in the quit box, in order; "room:" frees the disc before the click.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("quitBoxes");         // how often the quit box was shown
    QTest::addColumn<bool>("ends");             // the program ends (or restarts)
    QTest::addColumn<int>("linesAtNextStart");  // three lines, two removed on the full disc

    const QString again = QStringLiteral("Try again");
    const QString freed = QStringLiteral("room:Try again");
    const QString lose = QStringLiteral("End without saving");
    const QString keep = QStringLiteral("Cancel");
    const QString escape = QStringLiteral("Escape");
    for (const char* road : { "File > Quit", "window closed", "restart", "Close Application" }) {
        const bool quit = qstrcmp(road, "restart") != 0 && qstrcmp(road, "Close Application") != 0;
        QTest::addRow("%s, room freed, Try again", road)
            << "10003" << "en" << road << true << false << QStringList{ freed } << 1 << true << 1;
        QTest::addRow("%s, Try again on a disc still full, then room freed", road)
            << "10003" << "en" << road << true << false << QStringList{ again, freed } << 2 << true
            << 1;
        QTest::addRow("%s, End without saving", road)
            << "10003" << "en" << road << true << false << QStringList{ lose } << 1 << true << 3;
        // Cancel keeps a quit from going on; on the other roads (whose settings may have
        // changed already) the box has no Cancel, and Escape tries again.
        if (quit)
            QTest::addRow("%s, Cancel keeps the program", road)
                << "10003" << "en" << road << true << false << QStringList{ keep } << 1 << false
                << 3;
        else
            QTest::addRow("%s, Escape tries again", road)
                << "10003" << "en" << road << true << false << QStringList{ escape, freed } << 2
                << true << 1;
    }
    QTest::newRow("core-API quit in server mode: the box closes itself, the program ends")
        << "10003" << "en" << "core-API quit" << true << true << QStringList() << 1 << true << 3;
    QTest::newRow("File > Quit in German, room freed, Try again")
        << "10003" << "de" << "File > Quit" << true << false << QStringList{ "room:Erneut versuchen" }
        << 1 << true << 1;
    QTest::newRow("File > Quit in German, End without saving")
        << "10003" << "de" << "File > Quit" << true << false
        << QStringList{ "Ohne Speichern beenden" } << 1 << true << 3;
    QTest::newRow("room again before the quit: no box")
        << "10003" << "en" << "File > Quit" << false << false << QStringList() << 0 << true << 1;
    QTest::newRow("room again before the restart: no box")
        << "10003" << "en" << "restart" << false << false << QStringList() << 0 << true << 1;
    // An edition that empties the cart at a regular quit keeps nothing for the next start.
    QTest::newRow("edition emptying the cart at quit: no box")
        << "10002" << "en" << "File > Quit" << true << false << QStringList() << 0 << true << 0;
}

void TestQuitOnAFullDisc::everyWayOutWritesTheCartOrSaysSo()
{
    QFETCH(QString, edition);
    QFETCH(QString, language);
    QFETCH(QString, road);
    QFETCH(bool, fullAtTheEnd);
    QFETCH(bool, serverMode);
    QFETCH(QStringList, answers);
    QFETCH(int, quitBoxes);
    QFETCH(bool, ends);
    QFETCH(int, linesAtNextStart);
    const bool german = language == QLatin1String("de");

    QList<QStringList> started;
    KpMainWindow::resetRestartRequest();
    KpMainWindow::setProcessStarter([&started](const QString&, const QStringList& arguments) {
        started << arguments;
        return true;
    });

    // The demo lab's configuration as this edition.
    QTemporaryDir scratch;
    std::unique_ptr<StartupWindow> startup;
    startAsEdition(startup, scratch, dataRoot, edition, language);
    if (QTest::currentTestFailed())
        return;
    KpMainWindow* mw = startup->window;

    // A cart of three lines, written at once.
    KpOrder* cart = KpTestSupport::freshCart(true);
    const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
    for (const char* name : { "first", "second", "third" }) {
        const QString picture =
            KpTestSupport::picturePath(tag + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".jpg"));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, KpImage::findOrCreateImage(picture)));
    }
    QCOMPARE(linesOnDisc(), 3);

    BoxRecorder boxes;
    qApp->installEventFilter(&boxes);
    auto noRecorder = qScopeGuard([&boxes] { qApp->removeEventFilter(&boxes); });

    // The disc fills; two lines are removed: the first change that cannot be written is told.
    auto disc = std::make_unique<KpTestSupport::FullDisc>(10);
    QVERIFY(disc->isFull());
    QStringList clicks = answers;
    answerTheQuitBox(clicks, *disc);
    cart->removeImageWrapper(cart->orderItems().first(), true);
    cart->removeImageWrapper(cart->orderItems().first(), true);
    QCOMPARE(cart->rowCount(), 1);
    // Editions 10002 and 10004 empty the cart when the program ends: their box says so.
    const bool emptiedAtQuit = edition == QLatin1String("10002") || edition == QLatin1String("10004");
    QCOMPARE(boxes.texts, QStringList{ notSavedBox(german, QDir::toNativeSeparators(QDir(dataRoot).canonicalPath()),
                                                   emptiedAtQuit) });
    QCOMPARE(linesOnDisc(), 3);
    if (!fullAtTheEnd)
        disc->makeRoom();

    // The way out.
    if (serverMode) {
        KpConfig::instance()->setInDeamonMode(true);
        KpPLUGIN::KpMessageBox::setDaemonMode(true);
    }
    if (road == QLatin1String("File > Quit")) {
        mw->action(QStringLiteral("file.quit"))->trigger();
    } else if (road == QLatin1String("window closed")) {
        mw->close();
    } else if (road == QLatin1String("core-API quit")) {
        // What the core API's quit runs once its session has closed.
        KpLumoraController::instance()->genericFunction(QStringLiteral("quit"));
        QTRY_VERIFY_WITH_TIMEOUT(KpMainWindow::quitRequested(), 5000);
    } else if (road == QLatin1String("restart")) {
        QVERIFY(mw->quitAppAndRestart());
    } else {
        KpRestarter::quitApplication();
    }
    KpPLUGIN::KpMessageBox::setDaemonMode(false);
    KpConfig::instance()->setInDeamonMode(false);
    disc->makeRoom();
    QVERIFY2(clicks.isEmpty(), qPrintable(clicks.join(QLatin1Char(','))));

    QStringList expected{ notSavedBox(german, QDir::toNativeSeparators(QDir(dataRoot).canonicalPath()),
                                      emptiedAtQuit) };
    for (int i = 0; i < quitBoxes; ++i)
        expected << quitBox(german, QDir::toNativeSeparators(QDir(dataRoot).canonicalPath()));
    QCOMPARE(boxes.texts, expected);
    QCOMPARE(KpMainWindow::quitRequested(), ends);
    QCOMPARE(KpMainWindow::restartRequested(), road == QLatin1String("restart"));
    if (!ends) {
        // Still running, with the cart as shown; its file as last saved.
        QVERIFY(mw->isVisible());
        QCOMPARE(cart->rowCount(), 1);
    }

    // The next start reads the current-cart file.
    startup.reset();
    QCOMPARE(QFileInfo::exists(currentCartFile()), linesAtNextStart > 0);
    KpOrder* next = KpTestSupport::freshCart();
    next->load(QString(), false);
    QCOMPARE(next->rowCount(), linesAtNextStart);
}

// The document-based mode asks at quit whether the unordered cart is saved. "Discard" empties
// the cart; on a full disc its file cannot be written, yet the emptied cart needs no room: the
// file is removed, no box follows, the program ends, and the next start finds the cart empty
// (before, the quit box followed and "End without saving" brought the discarded lines back).
void TestQuitOnAFullDisc::documentModeDiscardedCartStaysEmpty_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
}

void TestQuitOnAFullDisc::documentModeDiscardedCartStaysEmpty()
{
    QFETCH(QString, language);
    KpMainWindow::resetRestartRequest();
    QTemporaryDir scratch;
    std::unique_ptr<StartupWindow> startup;
    startOn(startup, scratch, dataRoot, QStringLiteral("<documentbasedmode>false</documentbasedmode>"),
            QStringLiteral("<documentbasedmode>true</documentbasedmode>"), language);
    if (QTest::currentTestFailed())
        return;
    KpMainWindow* mw = startup->window;

    KpOrder* cart = KpTestSupport::freshCart(true);
    const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag()))) + QStringLiteral("-doc");
    for (const char* name : { "first", "second" }) {
        const QString picture =
            KpTestSupport::picturePath(tag + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".jpg"));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1, KpImage::findOrCreateImage(picture)));
    }
    cart->setNeedsSave(true);
    QCOMPARE(linesOnDisc(), 2);

    BoxRecorder boxes;
    qApp->installEventFilter(&boxes);
    auto noRecorder = qScopeGuard([&boxes] { qApp->removeEventFilter(&boxes); });
    // "Discard" in the quit question; "End without saving" should any box offer it.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        if (QAbstractButton* discard = box->button(QMessageBox::Discard))
            return discard;
        for (QAbstractButton* button : box->buttons()) {
            const QString text = button->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("End without saving") || text == QLatin1String("Ohne Speichern beenden"))
                return button;
        }
        return box->defaultButton();
    });
    {
        KpTestSupport::FullDisc disc(10);
        QVERIFY(disc.isFull());
        mw->action(QStringLiteral("file.quit"))->trigger();
    }
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.first().startsWith(language == QLatin1String("de") ? QStringLiteral("Programm beenden.|")
                                                                             : QStringLiteral("Quit application.|")),
             qPrintable(boxes.texts.first()));
    QVERIFY(KpMainWindow::quitRequested());

    startup.reset();
    QVERIFY(!QFileInfo::exists(currentCartFile()));
    KpOrder* next = KpTestSupport::freshCart();
    next->load(QString(), false);
    QCOMPARE(next->rowCount(), 0);
    KpApplicationConfig::setInstance(nullptr);
}

void TestQuitOnAFullDisc::linesLeftOutAtAFullStartOutliveTheEmptyingQuit_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fullAtTheQuit");   // the disc is still full when Quit is chosen
    // The customer's clicks in the quit box, in order; "room:" frees the disc before the click.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("quitBoxes");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("keptAtTheQuit");   // the saved order exists once the program ended

    for (const char* edition : { "10002", "10004" }) {
        QTest::addRow("%s, room freed before the quit", edition)
            << edition << "en" << false << QStringList() << 0 << true << true;
        QTest::addRow("%s, still full at the quit, room freed, Try again", edition)
            << edition << "en" << true << QStringList{ "room:Try again" } << 1 << true << true;
        QTest::addRow("%s, still full at the quit, End program", edition)
            << edition << "en" << true << QStringList{ "End program" } << 1 << true << false;
    }
    QTest::newRow("10004, still full at the quit, Cancel keeps the program")
        << "10004" << "en" << true << QStringList{ "Cancel" } << 1 << false << false;
    QTest::newRow("10004 in German, room freed before the quit")
        << "10004" << "de" << false << QStringList() << 0 << true << true;
    QTest::newRow("10004 in German, still full, room freed, Erneut versuchen")
        << "10004" << "de" << true << QStringList{ "room:Erneut versuchen" } << 1 << true << true;
}

// A cart left by a crash holds a line whose product the lab dropped; the start meets a full
// disc and promises to keep that line as the saved order "Left out on ..." once there is room.
// In the editions that empty the cart at a regular quit, that quit keeps the promise: it writes
// the saved order before it removes the cart's file, or, while the disc is still full, says so
// and keeps the cart's file, so the next start keeps the line then.
void TestQuitOnAFullDisc::linesLeftOutAtAFullStartOutliveTheEmptyingQuit()
{
    QFETCH(QString, edition);
    QFETCH(QString, language);
    QFETCH(bool, fullAtTheQuit);
    QFETCH(QStringList, answers);
    QFETCH(int, quitBoxes);
    QFETCH(bool, ends);
    QFETCH(bool, keptAtTheQuit);
    const bool german = language == QLatin1String("de");

    QTemporaryDir scratch;
    std::unique_ptr<StartupWindow> startup;
    startAsEdition(startup, scratch, dataRoot, edition, language);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(KpOfflineClientFactory::instance()->emptyOrderOnRegularQuit());
    KpMainWindow* mw = startup->window;

    // The cart a crash left: two prints, the second of a product the lab no longer has.
    KpOrder* cart = KpTestSupport::freshCart(true);
    const QString tag = QString::number(qHash(QString::fromLatin1(QTest::currentDataTag())));
    for (const char* name : { "kept", "dropped" }) {
        const QString picture =
            KpTestSupport::picturePath(tag + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".jpg"));
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 2, KpImage::findOrCreateImage(picture)));
    }
    QFile file(currentCartFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QCOMPARE(lines.size(), 4);
    QList<QByteArray> fields = lines[2].split('\t');
    QCOMPARE(fields.size(), 11);
    fields[10] = "99999";
    lines[2] = fields.join('\t');
    const QByteArray crashed = lines.join('\n');
    const QString droppedLine = QString::fromLatin1(lines[2]);
    QVERIFY(KpTestSupport::writeFile(currentCartFile(), crashed));

    BoxRecorder boxes;
    qApp->installEventFilter(&boxes);
    auto noRecorder = qScopeGuard([&boxes] { qApp->removeEventFilter(&boxes); });
    auto disc = std::make_unique<KpTestSupport::FullDisc>(10);
    QStringList clicks = answers;
    answerTheQuitBox(clicks, *disc);

    // The start on the full disc.
    QVERIFY(disc->isFull());
    cart = KpTestSupport::freshCart(false);
    cart->load(QString(), false);
    QCOMPARE(cart->rowCount(), 1);
    const QString kept = (german ? QStringLiteral("Ausgelassen am ") : QStringLiteral("Left out on "))
                         + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(cart->pendingLeftOutCart(), kept);
    const QString keptPath = QDir(KpConfig::instance()->orderDirectory()).filePath(kept);
    QVERIFY(!QFile::exists(keptPath));
    QVERIFY(boxes.texts.last().contains(german ? QStringLiteral("bis dahin bewahrt die Warenkorbdatei sie auf")
                                               : QStringLiteral("until then the shopping cart file keeps them")));
    boxes.texts.clear();
    if (!fullAtTheQuit)
        disc->makeRoom();

    mw->action(QStringLiteral("file.quit"))->trigger();
    disc->makeRoom();
    QVERIFY2(clicks.isEmpty(), qPrintable(clicks.join(QLatin1Char(','))));

    const QString folder = QDir::toNativeSeparators(QDir(dataRoot).canonicalPath());
    const QString box = german
        ? QStringLiteral("Warenkorb nicht gespeichert.|<qt>Die beim Start nicht geladenen Positionen konnten vor "
                         "dem Beenden des Programms nicht als gespeicherter Auftrag \"%1\" aufbewahrt werden: "
                         "Im Datenverzeichnis %2 ist noch immer nicht genug Speicherplatz frei, oder die Datei "
                         "konnte nicht geschrieben werden. Wenn das Programm jetzt endet, wird der Warenkorb "
                         "nicht geleert: Der nächste Start findet ihn wieder und bewahrt diese Positionen dann "
                         "auf.<br><br>Bitte schaffen Sie auf diesem Laufwerk Platz (zum Beispiel, indem Sie "
                         "nicht mehr benötigte Dateien löschen und den Papierkorb leeren), und klicken Sie auf "
                         "\"Erneut versuchen\", oder beenden Sie das Programm jetzt.</qt>")
        : QStringLiteral("Shopping cart not saved.|<qt>The lines left out at the start could not be kept as the "
                         "saved order \"%1\" before the program ends: there is still not enough free disc "
                         "space in the data folder %2, or the file could not be written. If the program ends "
                         "now, the shopping cart is not emptied: the next start finds it again and keeps these "
                         "lines then.<br><br>Please free some disc space on that drive (for example by "
                         "deleting files you no longer need and emptying the waste basket) and click \"Try "
                         "again\", or end the program now.</qt>");
    QStringList expected;
    for (int i = 0; i < quitBoxes; ++i)
        expected << box.arg(kept, folder);
    QCOMPARE(boxes.texts, expected);
    QCOMPARE(KpMainWindow::quitRequested(), ends);
    QCOMPARE(QFile::exists(keptPath), keptAtTheQuit);
    if (keptAtTheQuit) {
        QFile saved(keptPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("##Version_0500\n") + droppedLine.toLatin1() + '\n');
    }
    // The cart's file goes with the quit once nothing depends on it; otherwise it stays whole.
    QCOMPARE(QFile::exists(currentCartFile()), !keptAtTheQuit);
    if (!keptAtTheQuit) {
        QFile left(currentCartFile());
        QVERIFY(left.open(QIODevice::ReadOnly));
        QCOMPARE(left.readAll(), crashed);
    }

    // The next start, with room: the line is kept by now (the start's box, if any, closes
    // itself as in server mode).
    startup.reset();
    boxes.texts.clear();
    KpPLUGIN::KpMessageBox::setDaemonMode(true);
    KpOrder* next = KpTestSupport::freshCart(false);
    next->load(QString(), false);
    KpPLUGIN::KpMessageBox::setDaemonMode(false);
    QCOMPARE(next->rowCount(), keptAtTheQuit ? 0 : 1);
    QVERIFY(QFile::exists(keptPath));
    QCOMPARE(boxes.texts.size(), keptAtTheQuit ? 0 : 1);
}

QTEST_MAIN(TestQuitOnAFullDisc)
#include "tst_quitonafulldisc.moc"
