// The main window: its menus by configuration, the menu ids, the custom events of the host,
// the mode switch, the dialog registry, the quit handlers and the restart.

#include "UiFixture.h"

#include "KpCompat.h"
#include "KpDestroyPluginEvent.h"
#include "KpEventShowMessage.h"
#include "KpFatal.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpProgramMode.h"
#include "KpQuitHandler.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Gives the texts as stored, with their ampersands, and "-" for a separator. A missing menu gives
// an empty list, so a test can compare it with an empty expectation without a null check.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

QStringList menuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return titles;
}

// Writes its name into a log owned by the test. Several handlers can share one log, whose order
// then shows the order of the calls. The log must outlive the handlers that may still be called.
class RecordingHandler : public QObject, public KpQuitHandler
{
public:
    RecordingHandler(QStringList* log, const QString& name) : log(log), name(name) {}
    void onQuit() override { log->append(name); }
    QStringList* log;
    QString name;
};

} // namespace

// Each test builds a window under its own configuration. Quit handlers, the process starter and
// the restart request are static in KpMainWindow, so the tests that change them put them back
// themselves.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void menus_data();
    void menus();
    void shortcutsAndRoles();
    void albumMenuById();
    void saveImageEntriesChangeNothing();
    void customEvents();
    void modeSwitch();
    void changeToAlbumWithoutAlbumPage();
    void dialogRegistry();
    void footerWindowsAreMadeOnce();
    void quitHandlers();
    void quitEntryRunsTheOrderlyQuit();
    void restartTellsTheQuitHandlersFirst();
    void countryResetCancelled();
    void windowTitleAndGlobalPointer();
};

// Each row holds five configuration values, followed by the entries expected in the menu bar and
// in four menus. An empty "open" list means that the submenu must not exist.
void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("offerFiles");
    QTest::addColumn<QString>("albums");
    QTest::addColumn<QString>("loginType");
    QTest::addColumn<QString>("supportUrl");
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("help");

    // The mode menu follows the File menu in every edition.
    const QStringList barAll{"File", "Modes", "Album", "Order", "Update", "-", "&Help"};
    const QStringList barNoAlbum{"File", "Modes", "Order", "Update", "-", "&Help"};
    const QStringList order3{"Open Order...", "Save Order As...", "Delete Order..."};
    const QStringList orderHistory{"Open Order...", "Save Order As...", "Delete Order...", "-", "Order History"};
    const QStringList help{"Price List", "Shipping cost", "Terms and conditions", "-", "Help", "Configuration",
                           "Report error...", "About", "-", "Reset application"};
    QStringList helpSupport = help;
    // Index 6 is the place of "Report error...", so the support entry comes right after
    // "Configuration".
    helpSupport.insert(6, "Online Support");

    // Layout 3 has a single entry for adding pictures instead of the "Open" submenu, even though
    // files are offered. An empty login type gives no order history.
    QTest::newRow("no folder view") << "3" << "true" << "false" << "" << ""
                                    << barNoAlbum << QStringList{"Add Pictures...", "Update", "-", "Quit"} << QStringList()
                                    << order3 << help;
    // With files and albums both offered, the submenu has all four entries. The optional login
    // brings the order history, and the address brings the support entry.
    QTest::newRow("everything") << "1" << "true" << "true" << "may_login" << "http://127.0.0.1/support"
                                << barAll << QStringList{"Open", "Update", "-", "Quit"}
                                << QStringList{"Directory...", "File...", "Product...", "Album..."}
                                << orderHistory << helpSupport;
    // With neither files nor albums only products could be opened, so a direct entry takes the
    // place of the submenu. A required login brings the order history too.
    QTest::newRow("neither files nor albums") << "2" << "false" << "false" << "must_login" << ""
                                              << barNoAlbum << QStringList{"Open product...", "Update", "-", "Quit"}
                                              << QStringList() << orderHistory << help;
    // Albums alone are enough to keep the submenu, which then loses its directory and file
    // entries. "no_login" leaves out the order history.
    QTest::newRow("albums only") << "1" << "false" << "true" << "no_login" << ""
                                 << barAll << QStringList{"Open", "Update", "-", "Quit"} << QStringList{"Product...", "Album..."}
                                 << order3 << help;
}

void TestMainWindow::menus()
{
    QFETCH(QString, layout);
    QFETCH(QString, offerFiles);
    QFETCH(QString, albums);
    QFETCH(QString, loginType);
    QFETCH(QString, supportUrl);
    QFETCH(QStringList, bar);
    QFETCH(QStringList, file);
    QFETCH(QStringList, open);
    QFETCH(QStringList, order);
    QFETCH(QStringList, help);

    UiFixture fx;
    fx.configure({{"shoppingcartlayout", layout}, {"offer_openfileanddir", offerFiles}, {"has_album", albums},
                  {"logintype", loginType}, {"online_support_url", supportUrl}});
    KpMainWindow* mw = fx.createMainWindow();
    QCOMPARE(menuTitles(mw->menuBar()), bar);
    QCOMPARE(entryTexts(mw->findChild<QMenu*>("myFilePopup")), file);
    QCOMPARE(entryTexts(mw->findChild<QMenu*>("myImportPopup")), open);
    // The comparison above can't tell a missing submenu from an empty one, as both give an empty
    // list; this one can.
    QCOMPARE(mw->findChild<QMenu*>("myImportPopup") == nullptr, open.isEmpty());
    QCOMPARE(entryTexts(mw->findChild<QMenu*>("ordermanagementPopup")), order);
    QCOMPARE(entryTexts(mw->findChild<QMenu*>("updatePopup")),
             (QStringList{"Program Version", "Price List && Products", "Preferences"}));
    // The Help menu is taken by its position, the last in the bar, as the expected bars all end
    // with it.
    QMenu* helpMenu = qobject_cast<QMenu*>(mw->menuBar()->actions().last()->menu());
    QCOMPARE(entryTexts(helpMenu), help);
    QCOMPARE(mw->findChild<QMenu*>("albumPopup") != nullptr, albums == "true");
    if (albums == "true") {
        QCOMPARE(entryTexts(mw->albumPopup()),
                 (QStringList{"Album", "&New Album...", "Rename...", "Delete", "Slideshow"}));
        QVERIFY(mw->findChild<QAction*>("workOnAlbums_action"));
        QVERIFY(mw->findChild<QAction*>("diashow_action"));
    }
}

void TestMainWindow::shortcutsAndRoles()
{
    UiFixture fx;
    fx.configure({{"shoppingcartlayout", "1"}, {"has_album", "true"}});
    KpMainWindow* mw = fx.createMainWindow();
    const QMap<QString, QKeySequence> shortcuts{
        {"file.update", QKeySequence(Qt::CTRL | Qt::Key_R)}, {"file.quit", QKeySequence(Qt::CTRL | Qt::Key_Q)}, {"album.new", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"album.rename", QKeySequence()}, // Ctrl+R stays with Update
        {"album.delete", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"album.slideshow", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"help.help", QKeySequence(Qt::CTRL | Qt::Key_H)}, {"help.about", QKeySequence()}};
    // The entry is checked for null first, because the comparison after it uses the pointer.
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it) {
        QVERIFY2(mw->action(it.key()), qPrintable(it.key()));
        QCOMPARE(mw->action(it.key())->shortcut(), it.value());
    }
    // The roles let Qt move these entries to the places macOS reserves for them, whatever their
    // texts say.
    QCOMPARE(mw->action("update.preferences")->menuRole(), QAction::PreferencesRole);
    QCOMPARE(mw->action("help.about")->menuRole(), QAction::AboutRole);
    QCOMPARE(mw->action("file.quit")->menuRole(), QAction::QuitRole);

    // Every entry carries its own id.
    QSet<int> ids;
    // A set keeps equal ids only once, so two entries sharing an id would make it smaller than the
    // list of keys. The value -1, checked below, must not turn up as an id.
    for (const QString& key : mw->actionKeys())
        ids.insert(KpCompat::idOf(mw->action(key)));
    QCOMPARE(ids.size(), mw->actionKeys().size());
    QVERIFY(!ids.contains(-1));

    // Triggering "New album" relays to the album signal.
    QSignalSpy newAlbum(mw, &KpMainWindow::newAlbum);
    QSignalSpy deleteAlbum(mw, &KpMainWindow::deleteAlbum);
    mw->action("album.new")->trigger();
    mw->action("album.delete")->trigger();
    // A count of exactly one also rules out an entry that is connected twice.
    QCOMPARE(newAlbum.count(), 1);
    QCOMPARE(deleteAlbum.count(), 1);
}

void TestMainWindow::albumMenuById()
{
    UiFixture fx;
    fx.configure({{"has_album", "true"}});
    KpMainWindow* mw = fx.createMainWindow();
    QAction* item = mw->menuBarItem(KpMainWindow::AlbumMenuId);
    QVERIFY(item);
    // The item in the bar is the popup's own menu action, so enabling or disabling it acts on the
    // whole album menu.
    QCOMPARE(item, mw->albumPopup()->menuAction());
    // The plain number 3 must lead to the same item as AlbumMenuId, since callers may use either.
    QCOMPARE(KpCompat::findItem(mw->menuBar(), 3), item);

    QAction* del = mw->menuItem("albumPopup", mw->deleteAlbumId());
    QCOMPARE(del, mw->action("album.delete"));
    QCOMPARE(mw->menuItem("albumPopup", mw->renameAlbumId()), mw->action("album.rename"));
    // Switched off and on again, so that both directions are seen to reach the entry found by its
    // id.
    mw->enableDeleteAlbum(false);
    QVERIFY(!del->isEnabled());
    mw->enableDeleteAlbum(true);
    QVERIFY(del->isEnabled());

    // The item is disabled by number first, so that showSpecialMenues() has something to change;
    // hideSpecialMenues() then disables it again.
    QVERIFY(mw->setMenuBarItemEnabled(3, false));
    QVERIFY(!item->isEnabled());
    mw->showSpecialMenues();
    QVERIFY(item->isEnabled());
    mw->hideSpecialMenues();
    QVERIFY(!item->isEnabled());
    // No item has this id, so the call must report false.
    QVERIFY(!mw->setMenuBarItemEnabled(4711, false));

    // Without albums the album operations change nothing.
    UiFixture fx2;
    fx2.configure({{"has_album", "false"}});
    KpMainWindow* plain = fx2.createMainWindow();
    // Without albums, number 3 must lead to no item at all, not to another menu.
    QVERIFY(!plain->menuBarItem(3));
    plain->enableDeleteAlbum(false);
    plain->hideSpecialMenues();
    // Going through the whole bar shows that the calls above did not disable some other menu in
    // place of the missing one.
    for (QAction* a : plain->menuBar()->actions())
        QVERIFY(a->isEnabled());
}

void TestMainWindow::saveImageEntriesChangeNothing()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    QMenu* file = mw->findChild<QMenu*>("myFilePopup");
    QList<bool> before;
    for (QAction* a : file->actions())
        before << a->isEnabled();
    // One call passes true and the other false, so a change in either direction would show up in
    // the comparison.
    mw->setSaveImageEnabled(true);
    mw->setSaveImageAsEnabled(false);
    QList<bool> after;
    for (QAction* a : file->actions())
        after << a->isEnabled();
    QCOMPARE(after, before);
}

void TestMainWindow::customEvents()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    fx.answerBoxes();

    // sendEvent() returns what the receiver answered, so true means the window took the event.
    // Unloading a plug-in must not bother the customer with a box.
    KpDestroyPluginEvent unload;
    QVERIFY(QCoreApplication::sendEvent(mw, &unload));
    QVERIFY(fx.boxTexts.isEmpty());

    // The event's title becomes the text of the box and its message the informative text.
    KpEventShowMessage message(QStringLiteral("Title of the plug-in"), QStringLiteral("What happened"));
    QVERIFY(QCoreApplication::sendEvent(mw, &message));
    QCOMPARE(fx.boxTexts, QStringList{"Title of the plug-in"});
    QCOMPARE(fx.boxInformativeTexts, QStringList{"What happened"});

    // Posted as the host does: handled by the event loop.
    QCoreApplication::postEvent(mainApplicationWindow, new KpEventShowMessage("Posted", "later"));
    // Posting only queues the event, so there is still just one box. The next check runs the event
    // loop until the second appears or the time is up. The event is made with new because the
    // queue takes it over and deletes it.
    QCOMPARE(fx.boxTexts.size(), 1);
    QTRY_COMPARE(fx.boxTexts.size(), 2);
    QCOMPARE(fx.boxTexts.last(), QStringLiteral("Posted"));
}

void TestMainWindow::modeSwitch()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    QStackedWidget stack;
    auto* a = new KpProgramMode(new QWidget, 41, QString(), &stack, mw, nullptr, nullptr, false);
    auto* b = new KpProgramMode(new QWidget, 42, QString(), &stack, mw, nullptr, nullptr, false);
    mw->addMode(a);
    mw->addMode(b);
    QCOMPARE(mw->modeList(), (QList<KpProgramMode*>{a, b}));

    // Both spies are in place before the first switch, so their counts cover every change in this
    // test.
    QSignalSpy showModes(mw, &KpMainWindow::showModes);
    QSignalSpy aActive(a, &KpProgramMode::modeActivation);
    // There is no current mode yet, so the first switch isn't announced through showModes. The
    // mode itself is told that it is active, and its page comes to the front.
    mw->changeMode(a);
    QCOMPARE(showModes.count(), 0);
    QCOMPARE(aActive.count(), 1);
    QCOMPARE(aActive.last().first().toBool(), true);
    QCOMPARE(stack.currentWidget(), a->mainWidget());

    mw->changeMode(a); // the current mode: announced, not left and entered again
    QCOMPARE(showModes.count(), 1);
    QCOMPARE(aActive.count(), 1);

    // A real switch is announced, which makes two, and the old mode gets its second signal, this
    // time with false. The spy watches only the old mode, so the activation of the new one isn't
    // counted here.
    mw->changeMode(b);
    QCOMPARE(showModes.count(), 2);
    QCOMPARE(aActive.count(), 2);
    QCOMPARE(aActive.last().first().toBool(), false);
    QCOMPARE(mw->currentMode(), b);
    QCOMPARE(stack.currentWidget(), b->mainWidget());
}

void TestMainWindow::changeToAlbumWithoutAlbumPage()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    QStackedWidget stack;
    auto* a = new KpProgramMode(new QWidget, 41, QString(), &stack, mw, nullptr, nullptr, false);
    mw->addMode(a);
    // The only mode there is has no album page, so the call must not fall back on it; no mode
    // becomes current.
    mw->changeToAlbum();
    QCOMPARE(mw->currentMode(), nullptr);

    auto* page = new QWidget;
    page->setObjectName("Albumverwaltung");
    // This mode differs from the first in its page's object name, its number and the last flag.
    // Now changeToAlbum() has a target and picks it, although it was added second.
    auto* admin = new KpProgramMode(page, 3, QString(), &stack, mw, nullptr, nullptr, true);
    mw->addMode(admin);
    mw->changeToAlbum();
    QCOMPARE(mw->currentMode(), admin);
}

void TestMainWindow::dialogRegistry()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    // The guard must be alive during the calls below, which expect a fatal stop to arrive as a
    // KpFatalError they can catch.
    KpFatal::Guard guard;
    QDialog crop;
    QDialog editor;

    // True only if the call throws and the message matches exactly; a call that simply returns
    // gives false.
    auto expectStop = [](const std::function<void()>& call, const QString& message) {
        try {
            call();
        } catch (const KpFatalError& e) {
            return e.message() == message;
        }
        return false;
    };
    // Asking for a dialog before one is registered is a fatal stop, not a null pointer the caller
    // would have to check.
    QVERIFY(expectStop([&] { mw->imageCropDialog(); }, "*** No ImageCropDialog registered."));
    QVERIFY(expectStop([&] { mw->imageEditorDialog(); }, "*** No ImageEditorDialog registered."));
    mw->addImageCropDialog(&crop);
    mw->addDialog(&editor);
    QCOMPARE(mw->imageCropDialog(), &crop);
    QCOMPARE(mw->imageEditorDialog(), &editor);
    QVERIFY(expectStop([&] { mw->addImageCropDialog(&crop); }, "*** ImageCropDialog already registered."));
    QVERIFY(expectStop([&] { mw->addDialog(&editor); }, "*** ImageEditorDialog already registered."));
    // The refused second registration must leave the first one in force.
    QCOMPARE(mw->imageCropDialog(), &crop);
}

void TestMainWindow::footerWindowsAreMadeOnce()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    // Counts top-level windows by object name, hidden ones included; each comparison adds 0 or 1.
    auto countNamed = [](const QString& name) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == name;
        return n;
    };
    const QMap<QString, std::function<void()>> openers{
        {"infowindow_termsconditions", [mw] { mw->showAGB(); }},
        {"infowindow_deliverycharge", [mw] { mw->showDeliveryCharge(); }},
        {"infowindow_qualityInfo", [mw] { mw->showQualityInfoWindow(); }},
        {"infowindow_contact", [mw] { mw->showContactWindow(); }},
        {"infowindow_privacy", [mw] { mw->showPrivacyWindow(); }},
        {"infowindow_imprint", [mw] { mw->showImprintWindow(); }}};
    // Each window is opened twice. A count of 1 shows that the second call used the existing
    // window, and 0 would mean that it was never made or carries another name.
    for (auto it = openers.cbegin(); it != openers.cend(); ++it) {
        it.value()();
        it.value()();
        QCOMPARE(countNamed(it.key()), 1);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "infowindow_termsconditions") {
            QCOMPARE(w->windowTitle(), QStringLiteral("Terms and Conditions"));
            QVERIFY(w->isVisible());
        }
    }
    // The windows go with their main window.
    fx.tearDown();
    // tearDown() deletes the main window at once, without waiting for the event loop, so the count
    // can be taken directly. One of the six windows stands for the others here.
    QCOMPARE(countNamed("infowindow_contact"), 0);
}

void TestMainWindow::quitHandlers()
{
    QStringList log;
    // Made with new, like the third handler, so that the test can choose the moment at which each
    // is destroyed.
    auto* first = new RecordingHandler(&log, "first");
    RecordingHandler second(&log, "second");
    auto* gone = new RecordingHandler(&log, "gone");
    // The list is shared by the whole process and may already hold other handlers, so the test
    // compares with this number at the end rather than with zero.
    const int before = KpMainWindow::quitHandlerCount();
    KpMainWindow::notifyQuit(first);
    KpMainWindow::notifyQuit(gone);
    KpMainWindow::notifyQuit(&second);
    delete gone; // destroyed without leaving the list: it must not be called

    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    mw->walkQuitList();
    // The handlers are called in the order in which they were registered, and the destroyed one
    // between them is skipped.
    QCOMPARE(log, (QStringList{"first", "second"}));

    KpMainWindow::denotifyQuit(first);
    KpMainWindow::denotifyQuit(&second);
    delete first;
    log.clear();
    mw->walkQuitList();
    QVERIFY(log.isEmpty());
    // Taking off a handler that was destroyed earlier must do no harm, and the count has to be
    // back at its starting value.
    KpMainWindow::denotifyQuit(gone);
    QCOMPARE(KpMainWindow::quitHandlerCount(), before);
}

void TestMainWindow::quitEntryRunsTheOrderlyQuit()
{
    QStringList log;
    // Declared before the fixture, so it is destroyed after it; the window can still call the
    // handler while it is being taken down.
    RecordingHandler handler(&log, "told");
    KpMainWindow::notifyQuit(&handler);
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    mw->show();
    QVERIFY(mw->action("file.quit"));
    mw->action("file.quit")->trigger();
    // The exact list also shows that the handler was told once, not a second time on the way out.
    QCOMPARE(log, QStringList{"told"});
    KpMainWindow::denotifyQuit(&handler);
}

void TestMainWindow::restartTellsTheQuitHandlersFirst()
{
    QStringList log;
    RecordingHandler handler(&log, "told");
    KpMainWindow::notifyQuit(&handler);
    QList<QStringList> started;
    QString startedProgram;
    // This starter only records what it is asked to run. Without it, the test would launch a real
    // second process.
    KpMainWindow::setProcessStarter([&](const QString& program, const QStringList& arguments) {
        startedProgram = program;
        started << arguments;
        return true;
    });

    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    // A restart has two steps: this call tells the quit handlers and notes the request, and
    // runRequestedRestart() starts the new process later.
    mw->quitAppAndRestart();
    QVERIFY(KpMainWindow::restartRequested());
    QCOMPARE(log, QStringList{"told"});       // the quit handlers keep what they hold
    QVERIFY(started.isEmpty());               // nothing started while this process still runs
    QVERIFY(KpMainWindow::runRequestedRestart());
    // Exactly one start is expected, with "-restart" as its only argument, and the program is this
    // test's own executable.
    QCOMPARE(started, QList<QStringList>{QStringList{"-restart"}});
    QCOMPARE(startedProgram, QCoreApplication::applicationFilePath());
    QVERIFY(!KpMainWindow::runRequestedRestart()); // once only

    KpMainWindow::denotifyQuit(&handler);
    // The request and the starter are static, so they are cleared here; otherwise a later test
    // could find a restart pending or call a lambda whose variables are gone.
    KpMainWindow::resetRestartRequest();
    KpMainWindow::setProcessStarter(KpMainWindow::ProcessStarter());
    QVERIFY(!KpMainWindow::runRequestedRestart());
}

void TestMainWindow::countryResetCancelled()
{
    UiFixture fx;
    fx.configure({});
    KpMainWindow* mw = fx.createMainWindow();
    QStringList started;
    // Would record a start if one of the refused confirmations below let the restart through.
    KpMainWindow::setProcessStarter([&](const QString&, const QStringList& a) {
        started << a;
        return true;
    });
    // Cancel, and the server-mode answer (nothing clicked), are no confirmation.
    KpPLUGIN::KpMessageBox::answerWith(QMessageBox::Cancel);
    mw->resetCountry();
    // A null button stands for a box that was closed without any choice; it must count as a
    // refusal just as Cancel does.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([](KpPLUGIN::KpMessageBox*) -> QAbstractButton* { return nullptr; });
    mw->resetCountry();
    KpPLUGIN::KpMessageBox::setAnswerPolicy(KpPLUGIN::KpMessageBox::AnswerPolicy());
    // Both signs are checked: no request was noted, and running a requested restart finds nothing
    // to do.
    QVERIFY(!KpMainWindow::restartRequested());
    QVERIFY(!KpMainWindow::runRequestedRestart());
    QVERIFY(started.isEmpty());
    KpMainWindow::setProcessStarter(KpMainWindow::ProcessStarter());
}

void TestMainWindow::windowTitleAndGlobalPointer()
{
    {
        // The inner block ends the fixture, and with it the first window, before the second window
        // is made.
        UiFixture fx;
        fx.configure({{"programname", "Fotoservice Nord"}});
        KpMainWindow* mw = fx.createMainWindow();
        QCOMPARE(mw->windowTitle(), QStringLiteral("Fotoservice Nord"));
        QCOMPARE(mainApplicationWindow, mw);
    }
    // A main window that is gone is no longer the target of events and dialogs.
    auto* lone = new KpMainWindow(nullptr, "lone");
    // This window is made without fixture or factory, so the constructor itself must have set the
    // global pointer.
    QCOMPARE(mainApplicationWindow, lone);
    delete lone;
    // Here no tearDown() clears the pointer, so this has to come from the window's own
    // destruction. Code that posts events to it would otherwise reach a deleted window.
    QCOMPARE(mainApplicationWindow, nullptr);
}

// Supplies main() and runs the slots in the order of their declaration, with menus() once for each
// row of menus_data(). The moc file below is needed because the test class is declared in this
// source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
