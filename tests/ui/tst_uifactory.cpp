// The UI factories of the editions: which factory serves an edition id, its program modes
// and flags, and the main screen each of them builds.

#include "UiFixture.h"

#include "KpHalvikTesmoFactory.h"
#include "KpLumoraController.h"
#include "KpLumoraFactory.h"
#include "KpMainWindow.h"
#include "KpOfflineClientFactory.h"
#include "KpProgramMode.h"
#include "KpFatal.h"

#include <QAbstractButton>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QtTest>

#include <memory>

// Checks the edition factories by writing settings through UiFixture and comparing what the chosen
// factory returns or builds with expected values. Settings go in before the factory is made,
// because designID decides its class. The table-driven tests take their rows from the _data slot
// of the same name. The early tests ask the factory for single answers, while the main screen and
// link row tests build the whole window and look widgets up by object name, so a renamed widget
// fails here too. The last test makes its own factory to provoke a fatal error.
class TestUiFactory : public QObject
{
    Q_OBJECT

private slots:
    void editionFlags_data();
    void editionFlags();
    void programModesAreNewLists();
    void funDialogRule_data();
    void funDialogRule();
    void rightSideWidth_data();
    void rightSideWidth();
    void quorelWizardPageNumbers_data();
    void quorelWizardPageNumbers();
    void mainScreen_data();
    void mainScreen();
    void linkRow_data();
    void linkRow();
    void unknownModeStopsTheProgram();
};

using Flags = QList<bool>; // tabs, toolbar, emptyOnQuit, deliveryCharge, trashTop, doubleClick, orderButtons, orderName

void TestUiFactory::editionFlags_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("funAsMode");
    QTest::addColumn<QString>("factoryClass");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<int>("marginButtonLayout");

    // Each set follows the order given at Flags. The halvik set differs from standard only in the
    // last place, the order name. In the quorel set the third place alone is true: the order is
    // emptied on quit and everything else is off.
    const Flags standard{true, true, false, true, true, true, true, true};
    const Flags halvik{true, true, false, true, true, true, true, false};
    const Flags dalta{false, false, true, false, true, true, true, false};
    const Flags quorel{false, false, true, false, false, false, false, false};
    // A missing id and 10006 both lead to the plain KpLumoraFactory, with the same modes and
    // flags.
    QTest::newRow("none") << QString() << "true" << "KpLumoraFactory"
                          << QStringList{"order", "view", "diashow", "work", "admin", "fun"} << standard << 0;
    QTest::newRow("10006") << "10006" << "true" << "KpLumoraFactory"
                           << QStringList{"order", "view", "diashow", "work", "admin", "fun"} << standard << 0;
    QTest::newRow("10000") << "10000" << "true" << "KpHalvikTesmoFactory"
                           << QStringList{"order", "order_edit", "work", "admin", "fun"} << halvik << 5;
    // 10001 shares its class with 10000 but must not offer "fun", although fun_as_mode is "true"
    // here as well. The mode list therefore depends on the id and not on the class alone.
    QTest::newRow("10001") << "10001" << "true" << "KpHalvikTesmoFactory"
                           << QStringList{"order", "order_edit", "work", "admin"} << halvik << 5;
    // For 10003 the setting decides: "true" puts "fun" between "admin" and "productplugin",
    // "false" leaves it out and changes nothing else.
    QTest::newRow("10003 fun mode") << "10003" << "true" << "KpHalvikTesmoFactory"
                                    << QStringList{"order", "order_edit", "work", "admin", "fun", "productplugin"}
                                    << halvik << 5;
    QTest::newRow("10003 no fun mode") << "10003" << "false" << "KpHalvikTesmoFactory"
                                       << QStringList{"order", "order_edit", "work", "admin", "productplugin"}
                                       << halvik << 5;
    QTest::newRow("10002") << "10002" << "true" << "KpDaltaFactory"
                           << QStringList{"order", "order_edit", "productplugin"} << dalta << 5;
    QTest::newRow("10004") << "10004" << "true" << "KpQuorelFactory"
                           << QStringList{"order", "order_edit", "productplugin"} << quorel << 5;
    QTest::newRow("10005") << "10005" << "true" << "KpNoAlbumFactory"
                           << QStringList{"order", "order_edit", "work", "fun"} << halvik << 5;
}

void TestUiFactory::editionFlags()
{
    QFETCH(QString, designID);
    QFETCH(QString, funAsMode);
    QFETCH(QString, factoryClass);
    QFETCH(QStringList, modes);
    QFETCH(Flags, flags);
    QFETCH(int, marginButtonLayout);

    UiFixture fx;
    fx.configure({{"designID", designID}, {"fun_as_mode", funAsMode}});
    KpOfflineClientFactory* f = fx.createFactory();
    QVERIFY(f);
    // The exact class name is compared because a qobject_cast would also accept a class derived
    // from the expected one.
    QCOMPARE(QString::fromLatin1(f->metaObject()->className()), factoryClass);
    auto* lumora = qobject_cast<KpLumoraFactory*>(f);
    QVERIFY(lumora);
    // The caller owns the returned list. The unique_ptr frees it even when a failing QCOMPARE
    // leaves the function early.
    const std::unique_ptr<QStringList> list(lumora->programModes());
    QCOMPARE(*list, modes);

    // The calls must stay in the order given at Flags, since the lists are compared by position. A
    // difference reported at index 3, for example, means showDeliveryCharge().
    const Flags actual{f->hasMainTabs(), f->hasToolbar(), f->emptyOrderOnRegularQuit(), f->showDeliveryCharge(),
                       f->trashOrderTop(), f->acceptDoubleClickOnIconViewItem(), f->orderButtonsInOrderMode(),
                       f->hasOrderName()};
    QCOMPARE(actual, flags);
    QCOMPARE(f->marginButtonLayout(), marginButtonLayout);
    QCOMPARE(f->marginFrameLayout(), 0);
    // The blue colours belong to every class in the table except the base factory, which returns
    // an invalid QColor, meaning that no colour is set.
    const bool blue = factoryClass != QLatin1String("KpLumoraFactory");
    QCOMPARE(f->styleBackgroundColor(), blue ? QColor("#53ADE9") : QColor());
    QCOMPARE(f->toolButtonBackgroundColor(), blue ? QColor("#53ADE9") : QColor());
    QCOMPARE(f->styleMenuBarColor(), blue ? QColor(Qt::blue) : QColor());
    QCOMPARE(f->downButtonsApart(), false);
    QCOMPARE(f->workModeTopRows(), 1);
}

void TestUiFactory::programModesAreNewLists()
{
    UiFixture fx;
    fx.configure({});
    auto* f = qobject_cast<KpLumoraFactory*>(fx.createFactory());
    QVERIFY(f);
    std::unique_ptr<QStringList> a(f->programModes());
    std::unique_ptr<QStringList> b(f->programModes());
    // Callers delete the list they get, as the two unique_ptrs do here, so handing out one shared
    // list would free it twice.
    QVERIFY(a.get() != b.get());
    QCOMPARE(*a, *b);
}

void TestUiFactory::funDialogRule_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("funAsMode");
    QTest::addColumn<QString>("funAsButtonInDialog");
    QTest::addColumn<bool>("expected");
    QTest::newRow("standard") << "-1" << "false" << QString() << false;
    // Where the element gives no value, 10003 without the fun mode is the one row that uses the
    // dialog. Turning the fun mode on, or taking 10000 instead, gives false.
    QTest::newRow("10003 no fun mode") << "10003" << "false" << QString() << true;
    QTest::newRow("10003 fun mode") << "10003" << "true" << QString() << false;
    QTest::newRow("10000 no fun mode") << "10000" << "false" << QString() << false;
    // A value in fun_as_button_in_dialog overrides the rule in both directions: it switches the
    // dialog off for 10003 without fun mode, and on for 10000.
    QTest::newRow("element says false") << "10003" << "false" << "false" << false;
    QTest::newRow("element says true") << "10000" << "true" << "true" << true;
}

void TestUiFactory::funDialogRule()
{
    QFETCH(QString, designID);
    QFETCH(QString, funAsMode);
    QFETCH(QString, funAsButtonInDialog);
    QFETCH(bool, expected);
    UiFixture fx;
    fx.configure({{"designID", designID}, {"fun_as_mode", funAsMode},
                  {"fun_as_button_in_dialog", funAsButtonInDialog}});
    QCOMPARE(fx.createFactory()->useFunDialog(), expected);
}

void TestUiFactory::rightSideWidth_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("width"); // -1: left alone
    QTest::newRow("standard 2") << "-1" << "2" << -1;
    // Among the edition rows, layout 1 gives 550 and layouts 2 and 3 give 570, while layout 4
    // leaves the widget alone, as the standard factory does for layout 2.
    QTest::newRow("edition 1") << "10000" << "1" << 550;
    QTest::newRow("edition 2") << "10002" << "2" << 570;
    QTest::newRow("edition 3") << "10005" << "3" << 570;
    QTest::newRow("edition 4") << "10004" << "4" << -1;
}

void TestUiFactory::rightSideWidth()
{
    QFETCH(QString, designID);
    QFETCH(QString, layout);
    QFETCH(int, width);
    UiFixture fx;
    fx.configure({{"designID", designID}, {"shoppingcartlayout", layout}});
    QWidget side;
    // The 10 is a marker that no row expects as a width. If it is still there after the call, the
    // factory did not touch the minimum width.
    side.setMinimumWidth(10);
    fx.createFactory()->setRightSideSize(&side);
    if (width < 0) {
        QCOMPARE(side.minimumWidth(), 10);
    } else {
        // Minimum and maximum must both equal the width, which fixes the side at that size so that
        // a layout can neither stretch nor shrink it.
        QCOMPARE(side.minimumWidth(), width);
        QCOMPARE(side.maximumWidth(), width);
    }
}

void TestUiFactory::quorelWizardPageNumbers_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("quorel");
    QTest::newRow("11") << 11 << 1 << 1;
    QTest::newRow("24") << 24 << 2 << 2;
    // In these rows the standard number is the tens digit of the page id, so 25 gives 2 and 47
    // gives 4, except that 80 gives 5. The quorel factory departs from it at 25 and 47, which both
    // give 5.
    QTest::newRow("25") << 25 << 2 << 5;
    QTest::newRow("33") << 33 << 3 << 3;
    QTest::newRow("41") << 41 << 4 << 4;
    QTest::newRow("47") << 47 << 4 << 5;
    QTest::newRow("80") << 80 << 5 << 5;
}

void TestUiFactory::quorelWizardPageNumbers()
{
    QFETCH(int, page);
    QFETCH(int, standard);
    QFETCH(int, quorel);
    {
        // The block ends the first fixture before the second one configures another edition, so
        // the two never exist together. The standard numbers are read from edition 10003, not from
        // the base factory.
        UiFixture fx;
        fx.configure({{"designID", "10003"}});
        QCOMPARE(fx.createFactory()->wizardPagenumberForID(page), standard);
    }
    UiFixture fx;
    fx.configure({{"designID", "10004"}});
    QCOMPARE(fx.createFactory()->wizardPagenumberForID(page), quorel);
}

void TestUiFactory::mainScreen_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("hasAlbum");
    QTest::addColumn<bool>("folderTree");
    QTest::addColumn<bool>("middleColumn");
    QTest::addColumn<bool>("trashInMiddle");
    QTest::addColumn<bool>("bottomButtons");
    QTest::addColumn<bool>("adminMode");
    QTest::addColumn<bool>("linkRow");

    // In these rows layouts 1 and 2 have the folder tree and layouts 3 and 4 have the middle
    // column in its place. The trash in the middle and the bottom buttons appear for 10004 alone.
    QTest::newRow("standard layout 1") << "-1" << "1" << "true" << true << false << false << false << true << false;
    QTest::newRow("standard layout 3") << "-1" << "3" << "true" << false << true << false << false << true << false;
    // Without albums the administration mode goes as well, though the same factory offers it in
    // the two rows above.
    QTest::newRow("standard no albums") << "-1" << "2" << "false" << true << false << false << false << false << false;
    QTest::newRow("10001") << "10001" << "1" << "true" << true << false << false << false << true << true;
    QTest::newRow("10002") << "10002" << "1" << "true" << true << false << false << false << false << true;
    QTest::newRow("10004 layout 3") << "10004" << "3" << "true" << false << true << true << true << false << false;
    QTest::newRow("10004 layout 4") << "10004" << "4" << "true" << false << true << true << true << false << false;
    QTest::newRow("10005") << "10005" << "1" << "true" << true << false << false << false << false << true;
}

void TestUiFactory::mainScreen()
{
    QFETCH(QString, designID);
    QFETCH(QString, layout);
    QFETCH(QString, hasAlbum);
    QFETCH(bool, folderTree);
    QFETCH(bool, middleColumn);
    QFETCH(bool, trashInMiddle);
    QFETCH(bool, bottomButtons);
    QFETCH(bool, adminMode);
    QFETCH(bool, linkRow);

    UiFixture fx;
    fx.configure({{"designID", designID}, {"shoppingcartlayout", layout}, {"has_album", hasAlbum}});
    KpMainWindow* mw = fx.createMainScreen();
    QVERIFY(mw);
    QCOMPARE(mainApplicationWindow, mw);
    QVERIFY(mw->findChild<QStackedWidget*>("rightBox"));
    QVERIFY(mw->findChild<QWidget*>("iconviewalbum_left"));
    QCOMPARE(mw->findChild<QTreeView*>("directory_tree") != nullptr, folderTree);
    // hasAlbum is the text of the setting, so it serves both as input and, compared with "true",
    // as the expected result.
    QCOMPARE(mw->findChild<QWidget*>("selectalbumbox_left") != nullptr, hasAlbum == "true");
    QCOMPARE(mw->findChild<QWidget*>("middleColumn") != nullptr, middleColumn);

    // The transfer buttons exist once, in the middle column or in the slider row.
    auto* markMove = mw->findChild<QPushButton*>("mark_move");
    auto* copyAll = mw->findChild<QPushButton*>("copy_all");
    QVERIFY(markMove && copyAll);
    QVERIFY(!markMove->isEnabled());
    QWidget* middle = mw->findChild<QWidget*>("middleColumn");
    // Without a middle column the pointer is null. The buttons must then still have some parent,
    // because a button without one would compare equal to null and fail the row.
    QCOMPARE(markMove->parentWidget() == middle, middleColumn);
    // The null check comes first because layouts 1 and 2 have no middle column to search. Standard
    // layout 3 has the column but no trash in it, so the column alone is not enough.
    QCOMPARE(middle && middle->findChild<QWidget*>("trashcan_all"), trashInMiddle);

    QWidget* bottom = mw->findChild<QWidget*>("bottomButtons");
    QCOMPARE(bottom != nullptr, bottomButtons);
    // This also covers the rows without bottom buttons: the controller's pointer must then be
    // null, so one left over from an earlier window is noticed.
    QCOMPARE(KpLumoraController::instance()->bottomButtons, bottom);
    if (bottom) {
        QVERIFY(!bottom->findChild<QPushButton*>("startwizardcd")->isEnabled());
        QVERIFY(!bottom->findChild<QPushButton*>("startwizardnet")->isEnabled());
        QVERIFY(bottom->findChild<QPushButton*>("ordermanagement")->isEnabled());
    }
    QCOMPARE(mw->findChild<QFrame*>("bottomButtonRowSpacer") != nullptr, linkRow);

    bool foundAdmin = false;
    // The administration mode is recognised by the object name of its main widget. A mode may have
    // no main widget, so the pointer is tested before the name is read.
    for (KpProgramMode* mode : mw->modeList())
        foundAdmin |= mode->mainWidget() && mode->mainWidget()->objectName() == "Albumverwaltung";
    QCOMPARE(foundAdmin, adminMode);

    // The cart mode is the first mode shown.
    QVERIFY(mw->currentMode());
    QCOMPARE(mw->currentMode()->objectName(), QStringLiteral("shoppingCartMode"));
    QCOMPARE(KpLumoraController::instance()->pageStack->currentWidget(),
             KpLumoraController::instance()->mainPage);
}

void TestUiFactory::linkRow_data()
{
    QTest::addColumn<QString>("loginType");
    QTest::addColumn<QString>("receiveKinds");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("six") << "no_login" << QString()
                         << QStringList{"infowindow_price", "infowindow_qualityInfo", "infowindow_contact",
                                        "infowindow_imprint", "infowindow_privacy", "infowindow_termsconditions",
                                        "infowindow_preferences"};
    // A required login adds the order history link just before the preferences, which turns the
    // seven buttons of the first row into eight.
    QTest::newRow("history") << "must_login" << QString()
                             << QStringList{"infowindow_price", "infowindow_qualityInfo", "infowindow_contact",
                                            "infowindow_imprint", "infowindow_privacy",
                                            "infowindow_termsconditions", "infowindow_historyorders",
                                            "infowindow_preferences"};
}

void TestUiFactory::linkRow()
{
    QFETCH(QString, loginType);
    QFETCH(QStringList, buttons);
    UiFixture fx;
    fx.configure({{"designID", "10001"}, {"logintype", loginType}});
    KpMainWindow* mw = fx.createMainScreen();
    QFrame* row = mw->findChild<QFrame*>("bottomButtonRowSpacer");
    QVERIFY(row);
    QStringList names;
    // The search starts at the parent because the buttons are not children of the spacer frame.
    // The prefix keeps out other buttons below that parent. The names are compared as a list, so a
    // changed order fails as well as a missing link.
    for (QAbstractButton* b : row->parentWidget()->findChildren<QAbstractButton*>()) {
        if (b->objectName().startsWith("infowindow_"))
            names << b->objectName();
    }
    QCOMPARE(names, buttons);

    // A link opens its window, created once.
    auto* agb = row->parentWidget()->findChild<QAbstractButton*>("infowindow_termsconditions");
    agb->click();
    agb->click();
    QWidget* window = nullptr;
    int count = 0;
    // The window has the same object name as the button that opens it. Searching the top-level
    // widgets alone keeps the button out of the count, but it covers the whole application, so a
    // window surviving from an earlier row would be counted too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "infowindow_termsconditions") {
            window = w;
            ++count;
        }
    }
    // This must stand before the window is used: with no match the pointer is still null, and the
    // failing comparison leaves the function first.
    QCOMPARE(count, 1);
    QVERIFY(window->isVisible());
    window->hide();
}

void TestUiFactory::unknownModeStopsTheProgram()
{
    // The local class needs no Q_OBJECT, since overriding the virtual programModes() is enough. It
    // returns a known id followed by an unknown one, in a new list as the callers expect.
    class OddModes : public KpLumoraFactory
    {
    public:
        using KpLumoraFactory::KpLumoraFactory;
        QStringList* programModes() override { return new QStringList{"order", "teleport"}; }
    };
    UiFixture fx;
    fx.configure({});
    // The factory is made directly because the fixture chooses by designID and cannot know this
    // class.
    OddModes factory(qApp);
    // The guard has to exist before the call, so that the fatal error reaches the test as a
    // KpFatalError to catch and does not end the test program.
    KpFatal::Guard guard;
    QWidget parent;
    try {
        factory.createMainToolbar(&parent);
        QFAIL("an unknown mode id must end the program");
    } catch (const KpFatalError& e) {
        // The message names "teleport", which shows that "order" was accepted and the second id
        // caused the stop.
        QCOMPARE(e.message(), QStringLiteral("Unknown mode teleport"));
    }
}

// The macro creates the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUiFactory)
#include "tst_uifactory.moc"
