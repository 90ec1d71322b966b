// The program modes each edition builds: their numbers in order, their entries in the mode
// menu ("Ctrl+<n>"), the Album menu-bar item that follows the album-administration mode, and
// the page switching of the right-hand page stack; the modes and every entry of the menu bar
// while a product is open in the product editor.

#include "KpAlbumComboBox.h"
#include "KpAlbumController.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpDemoServerProcess.h"
#include "KpImageCropFactory.h"
#include "KpImageEditorFactory.h"
#include "KpLumoraApplication.h"
#include "KpLumoraController.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpAbstractOrder.h"
#include "KpOrderController.h"
#include "KpPlugin.h"
#include "KpProductPluginInterface.h"
#include "KpProductList.h"
#include "KpMainSplitter.h"
#include "KpNewComplexProductParameter.h"
#include "KpAbstractProduct.h"
#include "KpCPRContainer.h"
#include "KpTestCart.h"
#include "KpPhotoFunFactory.h"
#include "KpProductPluginMode.h"
#include "KpNetworkingVARN.h"
#include "KpRestarter.h"
#include "KpProgramMode.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "StartupWindow.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QDrag>
#include <QtGui/QWindow>
#include <QtTest/QtTest>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressDialog>
#include <QtWidgets/QTableView>
#include <QtWidgets/QStackedWidget>

#include <functional>
#include <memory>

namespace {

// A main window with its main screen under a configuration written for the test.
class EditionFixture
{
public:
    EditionFixture(const QMap<QString, QString>& elements, bool withModeMenu)
    {
        KpTR::setSourceLanguage(QStringLiteral("en"));
        // Boxes of the build (missing resources and the like) take their default button.
        KpPLUGIN::KpMessageBox::setAnswerPolicy(
            [](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* { return box->defaultButton(); });
        KpTestSupport::useTestLabConfig(dir.filePath(QStringLiteral("default.xml")), elements);

        main = std::make_unique<StartupWindow>();
        window = main->window;
        factory = main->factory;
        if (!withModeMenu) {
            // The main window brings its mode menu; the modes must do without one.
            delete window->findChild<QMenu*>(QStringLiteral("modePopup"));
        }
        factory->createMainScreen(window);
    }

    QMenu* modeMenu() const { return window->findChild<QMenu*>(QStringLiteral("modePopup")); }

    std::unique_ptr<StartupWindow> main;
    KpMainWindow* window = nullptr;
    KpOfflineClientFactory* factory = nullptr;

private:
    QTemporaryDir dir;
};

// The shipped configuration, read before the edition made of it (a base of AlbumEdition).
struct ShippedConfig
{
    const KpApplicationConfig shipped{QStringLiteral(KP_SOURCE_DIR "/resources/config/default.xml")};
};

// The shipped edition with its album on, whose books the product editor makes, in a main window
// with the mode menu. shipped is the configuration it was made of.
class AlbumEdition : private ShippedConfig, public EditionFixture
{
public:
    AlbumEdition()
        : EditionFixture({{QStringLiteral("designID"), QString::number(shipped.designID())},
                          {QStringLiteral("has_album"), QStringLiteral("true")}},
                         true)
    {
    }
    using ShippedConfig::shipped;

    // Shows the main window and waits until it is active; false where it did not become so.
    bool showActive()
    {
        window->show();
        return QTest::qWaitForWindowActive(window);
    }
};

// Ends the editing of the book still open in the product editor without a question (as in
// server mode) and unloads the editor, so that the next test starts without one.
void leaveTheEditor()
{
    KpConfig::instance()->setInDeamonMode(true);
    if (KpProductPluginMode::instance()->editedLine())
        KpProductPluginMode::instance()->prepareLeave(false);
    KpConfig::instance()->setInDeamonMode(false);
    KpPlugin::unloadAll();
}

// "text|shortcut" per entry; a submenu as "title>" followed by its entries in brackets.
QStringList describe(const QMenu* menu)
{
    QStringList entries;
    if (!menu)
        return entries;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu())
            entries << a->text() + QStringLiteral(">[") + describe(sub).join(QLatin1Char(','))
                           + QLatin1Char(']');
        else
            entries << a->text() + QLatin1Char('|') + a->shortcut().toString();
    }
    return entries;
}

QList<int> numbersOf(const QList<KpProgramMode*>& modes)
{
    QList<int> numbers;
    for (KpProgramMode* m : modes)
        numbers << m->number();
    return numbers;
}

// Every menu entry of the mode menu (and its submenus) that carries a mode number.
QList<QAction*> numberedEntries(const QMenu* menu)
{
    QList<QAction*> found;
    if (!menu)
        return found;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            found << numberedEntries(sub);
        else if (a->data().isValid())
            found << a;
    }
    return found;
}

// Runs a function at each event of one object, before the object takes it.
class EventHook : public QObject
{
public:
    EventHook(QObject* watched, std::function<void(QEvent*)> onEvent) : myOnEvent(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        myOnEvent(event);
        return false;
    }

private:
    std::function<void(QEvent*)> myOnEvent;
};

// The product editor plug-in is built beside the program.
bool editorIsBuilt()
{
    return QFileInfo::exists(QStringLiteral(KP_APP_DIR "/Plugins/Kpfun/version.txt"));
}

// Answers every modal box and dialog as the customer would, whichever library shows it (the
// host or the editor plug-in): each is recorded by its text (a message box), its label (an
// input dialog) or its title (any other dialog).  An answer "text=choice" clicks the button of
// that label in the box of that text, enters the choice in the input dialog of that label,
// chooses the folder in the folder dialog of that title, or acts in the dialog of that title
// (once): "|"-separated steps, each "field:text" (types into the line edit of that object
// name), "row:id" (clicks the history row of that order ID) or a button's object name or label
// (clicks it); everything else is closed as with Escape.  Several answers for one box are
// given in turn, the last one stays.  Progress dialogs are nobody's question: left alone.
class Customer : public QObject
{
public:
    // patience: a box is answered only once it has been shown that long (milliseconds), as a
    // customer who reads it first.
    explicit Customer(const QStringList& answers, int patience = 0) : patience(patience)
    {
        for (const QString& answer : answers)
            choices[answer.section(QLatin1Char('='), 0, 0)] << answer.section(QLatin1Char('='), 1);
        connect(&timer, &QTimer::timeout, this, &Customer::answer);
        timer.start(10);
    }

    QStringList seen;
    // Each message box seen as its text, "|" and its informative text.
    QStringList details;

private:
    int patience = 0;
    QPointer<QWidget> reading;
    QElapsedTimer readingSince;
    QString choiceFor(const QString& key, bool lastStays = true)
    {
        QStringList& given = choices[key];
        if (given.isEmpty())
            return QString();
        return given.size() > 1 || !lastStays ? given.takeFirst() : given.first();
    }

    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == clicking || qobject_cast<QProgressDialog*>(modal))
            return;
        if (patience > 0) {
            if (modal != reading) {
                reading = modal;
                readingSince.start();
            }
            if (readingSince.elapsed() < patience)
                return;
            reading = nullptr;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            details << box->text() + QLatin1Char('|') + box->informativeText();
            const QString choice = choiceFor(box->text());
            for (QAbstractButton* button : box->buttons()) {
                const QString label = QString(button->text()).remove(QLatin1Char('&'));
                if (!choice.isEmpty() && label == choice) {
                    button->click();
                    return;
                }
            }
            QTest::keyClick(box, Qt::Key_Escape);
            if (box->isVisible())
                box->reject();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            seen << input->labelText();
            const QString choice = choiceFor(input->labelText());
            if (!choice.isEmpty()) {
                input->setTextValue(choice);
                input->accept();
                return;
            }
        } else {
            seen << modal->windowTitle();
            const QString choice = choiceFor(modal->windowTitle(), false);
            if (auto* files = qobject_cast<QFileDialog*>(modal); files && !choice.isEmpty()) {
                files->setDirectory(choice);
                static_cast<QDialog*>(files)->accept(); // QFileDialog::accept with its checks
                return;
            }
            if (!choice.isEmpty()) {
                // A click may open boxes of its own (or ask a server): the steps run once this
                // answer has returned, and the dialog is left alone until they have returned.
                clicking = modal;
                QTimer::singleShot(0, this, [this, steps = choice.split(QLatin1Char('|')),
                                             dialog = QPointer<QWidget>(modal)] {
                    for (const QString& step : steps) {
                        if (dialog)
                            act(dialog, step);
                    }
                    clicking = nullptr;
                });
                return;
            }
        }
        if (dialog)
            dialog->reject();
        else
            modal->close();
    }

    static void act(QWidget* dialog, const QString& step)
    {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        const QString value = step.section(QLatin1Char(':'), 1);
        if (what == QLatin1String("field")) {
            const QString name = value.section(QLatin1Char('='), 0, 0);
            if (auto* edit = dialog->findChild<QLineEdit*>(name))
                edit->setText(value.section(QLatin1Char('='), 1));
            return;
        }
        if (what == QLatin1String("choose")) {
            // The first list that offers the entry, chosen as the customer chooses it.
            for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
                const int i = box->findText(value);
                if (i < 0)
                    continue;
                box->setCurrentIndex(i);
                emit box->activated(i);
                emit box->textActivated(value);
                return;
            }
            return;
        }
        if (what == QLatin1String("row")) {
            auto* view = dialog->findChild<QTableView*>(QStringLiteral("historyOrderView"));
            QAbstractItemModel* model = view ? view->model() : nullptr;
            for (int r = 0; model && r < model->rowCount(); ++r) {
                if (model->index(r, 4).data().toString() != value)
                    continue;
                const QModelIndex invoice = model->index(r, 6);
                view->scrollTo(invoice);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(invoice).center());
            }
            return;
        }
        QAbstractButton* button = dialog->findChild<QAbstractButton*>(step);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (!button && QString(b->text()).remove(QLatin1Char('&')) == step)
                button = b;
        }
        if (button)
            button->click();
    }

    QMap<QString, QStringList> choices;
    QPointer<QWidget> clicking;
    QTimer timer;
};

// The product IDs of the cart's lines, in order.
QStringList productsOf(const KpOrder* cart)
{
    QStringList ids;
    for (const KpOrderItem* line : cart->orderItems())
        ids << line->productID();
    return ids;
}

// The folder the customer chooses as new data folder in the preferences.
QString newDataRoot()
{
    return QDir::tempPath() + QStringLiteral("/kp-programmodes-new-data-root");
}

QStringList savedCarts()
{
    std::unique_ptr<QStringList> names(KpAbstractOrder::getOrders());
    names->sort();
    return *names;
}

} // namespace

class TestProgramModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The demo lab's installed resources (product list, help, texts).
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    }
    void modesOfEachEdition_data();
    void modesOfEachEdition();
    void secondCartModeSharesTheSubmenu();
    void namelessModeHasNoEntry();
    void demoLabHasTheProductEditor();
    void editorRefusedWithoutItsMode();
    void pictureDialogsBuiltWhenFirstAskedFor();
    void modeMenuOfTheMainWindow_data();
    void modeMenuOfTheMainWindow();
    void albumPageListsTheSavedAlbums_data();
    void albumPageListsTheSavedAlbums();
    void modesWhileABookIsEdited_data();
    void modesWhileABookIsEdited();
    void menusWhileABookIsEdited_data();
    void menusWhileABookIsEdited();
    void totalWhenAnUntouchedBookIsDropped_data();
    void totalWhenAnUntouchedBookIsDropped();
    void cartChangesWhileABookIsEdited_data();
    void cartChangesWhileABookIsEdited();
    void emptyPictureBoxIsFilledInTheEditor();
    void boxesAtTheCustomersInputWaitInServerMode_data();
    void boxesAtTheCustomersInputWaitInServerMode();
    void editorBoxesAtTheCustomersInputWaitInServerMode_data();
    void editorBoxesAtTheCustomersInputWaitInServerMode();
    void newBookLineHasTheChosenPagesFromTheStart_data();
    void newBookLineHasTheChosenPagesFromTheStart();
    void bookLineOfEveryRoadHasItsPagesFromTheStart_data();
    void bookLineOfEveryRoadHasItsPagesFromTheStart();
    void bookNoLongerSoldAskedForByItsID_data();
    void bookNoLongerSoldAskedForByItsID();
};

using Numbers = QList<int>;

void TestProgramModes::modesOfEachEdition_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("hasAlbum");
    QTest::addColumn<bool>("withModeMenu");
    QTest::addColumn<Numbers>("numbers");
    QTest::addColumn<QStringList>("menu");

    const QString cart = QStringLiteral("Order Pictures>[Online ordering|Ctrl+1]");
    const QString slideshow = QStringLiteral("Slideshow|Ctrl+9");
    const QString albums = QStringLiteral("Manage albums|Ctrl+3");

    // The picture view (5) comes first in every edition; it has no entry of its own.
    QTest::newRow("standard") << "-1" << "true" << true << Numbers{5, 1, 3}
                              << QStringList{cart, slideshow, albums};
    QTest::newRow("standard without albums") << "-1" << "false" << true << Numbers{5, 1}
                                             << QStringList{cart, slideshow};
    QTest::newRow("standard, no mode menu") << "-1" << "true" << false << Numbers{5, 1, 3}
                                            << QStringList{};
    QTest::newRow("10000") << "10000" << "true" << true << Numbers{5, 1, 3}
                           << QStringList{cart, albums};
    QTest::newRow("10001") << "10001" << "true" << true << Numbers{5, 1, 3}
                           << QStringList{cart, albums};
    // The product-editor mode (7) has a page but no entry.
    QTest::newRow("10003") << "10003" << "true" << true << Numbers{5, 1, 3, 7}
                           << QStringList{cart, albums};
    QTest::newRow("10003 without albums") << "10003" << "false" << true << Numbers{5, 1, 7}
                                          << QStringList{cart};
    QTest::newRow("10002") << "10002" << "true" << true << Numbers{5, 1, 7} << QStringList{cart};
    QTest::newRow("10004") << "10004" << "true" << true << Numbers{5, 1, 7} << QStringList{cart};
    QTest::newRow("10005") << "10005" << "true" << true << Numbers{5, 1} << QStringList{cart};
}

void TestProgramModes::modesOfEachEdition()
{
    QFETCH(QString, designID);
    QFETCH(QString, hasAlbum);
    QFETCH(bool, withModeMenu);
    QFETCH(Numbers, numbers);
    QFETCH(QStringList, menu);

    EditionFixture fx({{QStringLiteral("designID"), designID},
                       {QStringLiteral("has_album"), hasAlbum},
                       {QStringLiteral("fun_as_mode"), QStringLiteral("false")}},
                      withModeMenu);
    KpMainWindow* mw = fx.window;
    const QList<KpProgramMode*> modes = mw->modeList();
    QCOMPARE(numbersOf(modes), numbers);
    QCOMPARE(describe(fx.modeMenu()), menu);
    QCOMPARE(mw->findChild<QMenu*>(QStringLiteral("orderChoicePopup")) != nullptr, withModeMenu);

    // Every mode page lies in the right-hand stack; the cart is the mode shown first.
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    QVERIFY(stack);
    for (KpProgramMode* m : modes)
        QVERIFY2(stack->indexOf(m->mainWidget()) >= 0, qPrintable(QString::number(m->number())));
    KpProgramMode* cartMode = mw->currentMode();
    QVERIFY(cartMode);
    QCOMPARE(cartMode->number(), 1);
    QCOMPARE(cartMode->objectName(), QStringLiteral("shoppingCartMode"));

    // The Album menu-bar item is on only while album administration is the current mode;
    // an edition without that mode leaves it alone.
    QAction* albumItem = mw->menuBarItem(KpMainWindow::AlbumMenuId);
    const bool hasAdmin = numbers.contains(3);
    if (hasAdmin)
        QVERIFY(albumItem);
    if (albumItem)
        QCOMPARE(albumItem->isEnabled(), !hasAdmin);

    // Switching: each mode's page becomes the current page and each mode is told once.
    for (KpProgramMode* m : modes) {
        const bool wasCurrent = mw->currentMode() == m;
        QSignalSpy told(m, &KpProgramMode::modeActivation);
        mw->changeMode(m);
        QCOMPARE(mw->currentMode(), m);
        QCOMPARE(stack->currentWidget(), m->mainWidget());
        if (albumItem)
            QCOMPARE(albumItem->isEnabled(), !hasAdmin || m->number() == 3);
        QCOMPARE(told.count(), wasCurrent ? 0 : 1);
        if (!wasCurrent)
            QCOMPARE(told.first().first().toBool(), true);
        // The mode that is already current is not left and entered again.
        mw->changeMode(m);
        QCOMPARE(told.count(), wasCurrent ? 0 : 1);
    }

    // The entries of the mode menu change to the mode with their number.
    const QList<QAction*> entries = numberedEntries(fx.modeMenu());
    for (QAction* entry : entries) {
        const int number = entry->data().toInt();
        if (number == 9) // the slide show of the picture view, no mode of its own
            continue;
        mw->changeMode(modes.first());
        entry->trigger();
        QVERIFY(mw->currentMode());
        QCOMPARE(mw->currentMode()->number(), number);
        QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(number)));
    }

    // The Album menu's "Album" entry opens album administration where there is one.
    if (QAction* work = mw->findChild<QAction*>(QStringLiteral("workOnAlbums_action"))) {
        mw->changeMode(cartMode);
        work->trigger();
        QCOMPARE(mw->currentMode()->number(), hasAdmin ? 3 : 1);
    }
}

void TestProgramModes::secondCartModeSharesTheSubmenu()
{
    EditionFixture fx({}, true);
    KpMainWindow* mw = fx.window;
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    auto* second = new KpOrderProgramMode(nullptr, new QWidget, 2, QStringLiteral("Second cart"),
                                          stack, mw, nullptr, nullptr);
    mw->addMode(second);
    QCOMPARE(mw->findChildren<QMenu*>(QStringLiteral("orderChoicePopup")).size(), 1);
    QCOMPARE(describe(fx.modeMenu()).first(),
             QStringLiteral("Order Pictures>[Online ordering|Ctrl+1,Second cart|Ctrl+2]"));
    // Nothing of either cart mode lies directly in the mode menu.
    for (QAction* a : fx.modeMenu()->actions())
        QVERIFY(a->menu() || (a->data().toInt() != 1 && a->data().toInt() != 2));

    QAction* entry = numberedEntries(fx.modeMenu()).at(1);
    QCOMPARE(entry->text(), QStringLiteral("Second cart"));
    entry->trigger();
    QCOMPARE(mw->currentMode(), second);
    QCOMPARE(stack->currentWidget(), second->mainWidget());
}

void TestProgramModes::namelessModeHasNoEntry()
{
    EditionFixture fx({}, true);
    KpMainWindow* mw = fx.window;
    const QStringList before = describe(fx.modeMenu());
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    auto* nameless = new KpProgramMode(new QWidget, 8, QString(), stack, mw, nullptr, nullptr, false);
    mw->addMode(nameless);
    QCOMPARE(describe(fx.modeMenu()), before);
    QSignalSpy buttons(nameless, &KpProgramMode::buttonsEnabled);
    mw->changeMode(nameless);
    QCOMPARE(stack->currentWidget(), nameless->mainWidget());
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.first().first().toBool(), false);
}

// The demo lab sells products that its product-editor plug-in edits (the photo books and the
// canvas): the edition it names must build the product-editor mode, or those products never
// open in the editor.
void TestProgramModes::demoLabHasTheProductEditor()
{
    const QString folder = QStringLiteral(KP_SOURCE_DIR "/resources/config/");
    QVERIFY(KpTestSupport::readText(folder + QStringLiteral("productlist.xml"))
                .contains(QStringLiteral("<pluginName>Kpfun</pluginName>")));
    const KpApplicationConfig shipped(folder + QStringLiteral("default.xml"));
    QCOMPARE(shipped.loadState(), KpApplicationConfig::Loaded);
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    EditionFixture fx({{QStringLiteral("designID"), QString::number(shipped.designID())},
                       {QStringLiteral("has_album"), flag(shipped.hasAlbum())},
                       {QStringLiteral("fun_as_mode"), flag(shipped.funAsMode())}},
                      false);
    QVERIFY2(numbersOf(fx.window->modeList()).contains(7),
             qPrintable(QStringLiteral("edition %1").arg(shipped.designID())));
    QVERIFY(KpProductPluginMode::instance()->page());
}

// An edition without the product-editor mode refuses to open a plug-in product with a message
// instead of putting the plug-in's tabs beside an editor that is not there.
void TestProgramModes::editorRefusedWithoutItsMode()
{
    EditionFixture fx({{QStringLiteral("designID"), QStringLiteral("-1")}}, false);
    QVERIFY(!numbersOf(fx.window->modeList()).contains(7));
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) {
        boxes << box->text();
        return box->defaultButton();
    });
    KpOrderItem line(KpImagePtr(), QStringLiteral("Photo book A4"), KpCropRect(), nullptr, 1, false);
    line.setProductID(QStringLiteral("5001"));
    KpProductPluginMode* mode = KpProductPluginMode::instance();
    QVERIFY(!mode->editOrderItem(&line, nullptr));
    QCOMPARE(boxes, QStringList{QStringLiteral(
                        "This product cannot be edited in this version of the program.")});
    QVERIFY(!mode->activePlugin());
    QVERIFY(!mode->editedLine());
    QCOMPARE(fx.window->currentMode()->number(), 1);
}

// The cart's picture editor and crop dialog are built when a line first asks for them, each
// once and under its name; building the main screen builds neither.
void TestProgramModes::pictureDialogsBuiltWhenFirstAskedFor()
{
    // This edition offers the photo fun as a button of the picture editor.
    EditionFixture fx({{QStringLiteral("designID"), QStringLiteral("10003")},
                       {QStringLiteral("fun_as_mode"), QStringLiteral("false")}},
                      false);
    KpMainWindow* mw = fx.window;
    QVERIFY(!mw->findChild<KpImageEditorDialog*>());
    QVERIFY(!mw->findChild<KpImageCropDialog*>());

    QDialog* crop = mw->imageCropDialogIfAny();
    QVERIFY(qobject_cast<KpImageCropDialog*>(crop));
    QCOMPARE(crop->objectName(), QStringLiteral("cropDialog"));
    QVERIFY(!mw->findChild<KpImageEditorDialog*>());

    QDialog* editor = mw->imageEditorDialog();
    QVERIFY(qobject_cast<KpImageEditorDialog*>(editor));
    QCOMPARE(mw->findChild<QDialog*>(QStringLiteral("OrderImageEditor")), editor);
    QCOMPARE(mw->imageEditorDialog(), editor);
    QCOMPARE(mw->imageCropDialog(), crop);
    QCOMPARE(mw->findChildren<KpImageEditorDialog*>().size(), 1);
    QCOMPARE(mw->findChildren<KpImageCropDialog*>().size(), 1);

    // The editor's tools build the photo-fun dialog while the editor itself is being built;
    // it lies on the editor all the same.
    QDialog* fun = KpPhotoFunFactory::instance()->addDialog();
    QVERIFY(fun);
    QCOMPARE(fun->parentWidget(), editor);
}

void TestProgramModes::modeMenuOfTheMainWindow_data()
{
    QTest::addColumn<QString>("way");   // "key": Ctrl+<number> typed; "entry": the entry chosen
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("albumMenuOn");

    QTest::newRow("Ctrl+3: album administration") << "key" << 3 << true;
    QTest::newRow("Ctrl+1: back to the cart") << "key" << 1 << false;
    QTest::newRow("Manage albums chosen") << "entry" << 3 << true;
    QTest::newRow("Online ordering chosen") << "entry" << 1 << false;
}

// The main window of the standard edition with albums brings its own mode menu: the modes put
// their entries into it, and choosing one (or typing its shortcut) enters the mode; album
// administration switches the Album menu on.
void TestProgramModes::modeMenuOfTheMainWindow()
{
    QFETCH(QString, way);
    QFETCH(int, number);
    QFETCH(bool, albumMenuOn);

    EditionFixture fx({{QStringLiteral("designID"), QStringLiteral("-1")},
                       {QStringLiteral("has_album"), QStringLiteral("true")}},
                      true);
    KpMainWindow* mw = fx.window;
    QMenu* modes = fx.modeMenu();
    QVERIFY(modes);
    QVERIFY(mw->menuBar()->actions().contains(modes->menuAction()));
    QCOMPARE(describe(modes),
             (QStringList{QStringLiteral("Order Pictures>[Online ordering|Ctrl+1]"),
                          QStringLiteral("Slideshow|Ctrl+9"),
                          QStringLiteral("Manage albums|Ctrl+3")}));
    QAction* albumItem = mw->menuBarItem(KpMainWindow::AlbumMenuId);
    QVERIFY(albumItem);
    QVERIFY(!albumItem->isEnabled());

    // Start from the other mode, so that the way chosen makes the change.
    KpProgramMode* other = nullptr;
    for (KpProgramMode* m : mw->modeList()) {
        if (m->number() == (number == 3 ? 1 : 3))
            other = m;
    }
    QVERIFY(other);
    mw->changeMode(other);
    QCOMPARE(albumItem->isEnabled(), number != 3);
    // The customer is on another page of the window (the portal, say).
    KpLumoraController* controller = KpLumoraController::instance();
    QVERIFY(controller->pageStack && controller->mainPage);
    auto* elsewhere = new QWidget;
    controller->pageStack->addWidget(elsewhere);
    controller->pageStack->setCurrentWidget(elsewhere);

    if (way == QLatin1String("key")) {
        mw->show();
        QVERIFY(QTest::qWaitForWindowActive(mw));
        QTest::keyClick(mw, Qt::Key(Qt::Key_0 + number), Qt::ControlModifier);
    } else {
        QAction* entry = nullptr;
        for (QAction* a : numberedEntries(modes)) {
            if (a->data().toInt() == number)
                entry = a;
        }
        QVERIFY(entry);
        entry->trigger();
    }
    QVERIFY(mw->currentMode());
    QCOMPARE(mw->currentMode()->number(), number);
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    QCOMPARE(stack->currentWidget(), mw->currentMode()->mainWidget());
    QCOMPARE(albumItem->isEnabled(), albumMenuOn);
    // The page with the modes is shown.
    QCOMPARE(controller->pageStack->currentWidget(), controller->mainPage);
    if (number == 3)
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("Albumverwaltung"));
}

void TestProgramModes::albumPageListsTheSavedAlbums_data()
{
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("one album") << QStringList{QStringLiteral("Holiday")};
    QTest::newRow("two albums") << QStringList{QStringLiteral("Holiday"), QStringLiteral("Trip")};
}

// The album page's selector offers the saved albums as the left one does, and both follow
// every album created, renamed and deleted.
void TestProgramModes::albumPageListsTheSavedAlbums()
{
    QFETCH(QStringList, saved);
    QDir albums(KpConfig::instance()->albumDirectory());
    QVERIFY(albums.removeRecursively());
    QVERIFY(QDir().mkpath(albums.path()));
    for (const QString& name : saved)
        QVERIFY(KpTestSupport::writeFile(albums.absoluteFilePath(name), QByteArray()));

    EditionFixture fx({{QStringLiteral("designID"), QStringLiteral("-1")},
                       {QStringLiteral("has_album"), QStringLiteral("true")}},
                      true);
    KpMainWindow* mw = fx.window;
    auto* right = mw->findChild<KpAlbumComboBox*>(QStringLiteral("selectalbumbox_right"));
    auto* left = mw->findChild<KpAlbumComboBox*>(QStringLiteral("selectalbumbox_left"));
    QVERIFY(right);
    QVERIFY(left);
    const auto entries = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        // The left selector may add its "No album selected".
        texts.removeAll(KpAlbumComboBox::placeholder());
        return texts;
    };
    QCOMPARE(entries(right), saved);
    QCOMPARE(entries(left), saved);
    QCOMPARE(right->currentText(), KpConfig::instance()->initialDirectory());

    KpAlbumController* controller = KpAlbumController::instance(mw);
    QVERIFY(controller->createUserAlbum(QStringLiteral("Party")));
    QStringList now = saved;
    now << QStringLiteral("Party");
    QCOMPARE(entries(right), now);
    QCOMPARE(entries(left), now);

    QString oldName = QStringLiteral("Party");
    QString newName = QStringLiteral("Feast");
    emit controller->albumRenamed(oldName, newName);
    now.last() = newName;
    QCOMPARE(entries(right), now);
    QCOMPARE(entries(left), now);

    emit controller->albumDeleted(newName);
    now.removeLast();
    QCOMPARE(entries(right), now);
    QCOMPARE(entries(left), now);
    albums.removeRecursively();
}

void TestProgramModes::modesWhileABookIsEdited_data()
{
    // "key": the shortcut typed; "mode": the mode's own changeTo(), which its menu entry, a
    // button or a command reaches; "album": the Album menu's first entry (changeToAlbum).
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("number"); // the mode entered (0: none)

    QTest::newRow("Ctrl+1: Online ordering") << "key" << int(Qt::Key_1) << 1;
    QTest::newRow("Ctrl+3: Manage albums") << "key" << int(Qt::Key_3) << 3;
    QTest::newRow("Ctrl+S: the Album menu's Slideshow") << "key" << int(Qt::Key_S) << 0;
    QTest::newRow("Ctrl+N: the Album menu's New Album") << "key" << int(Qt::Key_N) << 0;
    QTest::newRow("Ctrl+D: the Album menu's Delete") << "key" << int(Qt::Key_D) << 0;
    QTest::newRow("cart mode entered") << "mode" << 0 << 1;
    QTest::newRow("album administration entered") << "mode" << 0 << 3;
    QTest::newRow("Album menu's first entry") << "album" << 0 << 3;
}

// The demo lab's edition with a new photo book open in the program's own product editor: the
// mode menu and the Album menu are greyed out and their shortcuts do nothing, so the book
// stays in the editor with its tabs on the left.  Any other way into a mode asks the editor to
// end first; the untouched new book then ends without a question and the mode follows.
void TestProgramModes::modesWhileABookIsEdited()
{
    QFETCH(QString, way);
    QFETCH(int, key);
    QFETCH(int, number);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    AlbumEdition fx;
    QCOMPARE(fx.shipped.loadState(), KpApplicationConfig::Loaded);
    QVERIFY(fx.shipped.hasAlbum());
    KpMainWindow* mw = fx.window;
    QMenu* modes = fx.modeMenu();
    QVERIFY(modes);
    QAction* albumItem = mw->menuBarItem(KpMainWindow::AlbumMenuId);
    QVERIFY(albumItem);
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    QVERIFY(stack);

    // The entry the shortcut belongs to counts its triggering.
    QAction* watched = nullptr;
    if (way == QLatin1String("key")) {
        const QKeySequence typed(Qt::CTRL | Qt::Key(key));
        QList<QAction*> entries = numberedEntries(modes);
        entries << mw->albumPopup()->actions();
        for (QAction* entry : std::as_const(entries)) {
            if (entry->shortcut() == typed)
                watched = entry;
        }
        QVERIFY2(watched, qPrintable(typed.toString()));
    }
    int fired = 0;
    if (watched)
        connect(watched, &QAction::triggered, this, [&fired] { ++fired; });

    // A new photo book of the demo lab in the editor (its own boxes close themselves).
    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
    QVERIFY(book);
    QCOMPARE(book->pluginName(), QStringLiteral("Kpfun"));
    KpOrder* cart = KpTestSupport::freshCart();
    KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1,
                                       false, -1);
    KpCPRContainer container;
    line->setContainer(container.filename());
    line->setProductID(QStringLiteral("5001"));
    KpProductPluginMode* editor = KpProductPluginMode::instance();
    KpConfig::instance()->setInDeamonMode(true);
    auto daemonOff = qScopeGuard([] {
        KpConfig::instance()->setInDeamonMode(false);
        if (KpProductPluginMode::instance()->editedLine())
            KpProductPluginMode::instance()->prepareLeave(false);
        KpPlugin::unloadAll();
    });
    KpPLUGIN::KpNewComplexProductParameter parameter;
    QVERIFY(editor->editOrderItem(line, &parameter));
    editor->setFreshlyCreated(true);
    QVERIFY(KpPlugin::activePlugin());
    QCOMPARE(mw->currentMode()->number(), 7);
    QCOMPARE(stack->currentWidget(), editor->page());
    QBoxLayout* columns = KpMainSplitter::instance()->columns();
    QWidget* leftSide = KpMainSplitter::instance()->contentLeft();
    QVERIFY(columns->itemAt(0)->widget() != leftSide);
    QVERIFY(!albumItem->isEnabled());
    QVERIFY(!modes->menuAction()->isEnabled());

    if (way == QLatin1String("key")) {
        mw->show();
        QVERIFY(QTest::qWaitForWindowActive(mw));
        QTest::keyClick(mw, Qt::Key(key), Qt::ControlModifier);
        // Nothing happened: the book stays in the editor, its tabs on the left, both menus
        // greyed out, the window shown.
        QCOMPARE(fired, 0);
        QVERIFY(mw->isVisible());
        QVERIFY(KpPlugin::activePlugin());
        QCOMPARE(editor->editedLine(), line);
        QCOMPARE(mw->currentMode()->number(), 7);
        QCOMPARE(stack->currentWidget(), editor->page());
        QVERIFY(columns->itemAt(0)->widget() != leftSide);
        QVERIFY(!albumItem->isEnabled());
        QVERIFY(!modes->menuAction()->isEnabled());

        // The editor's own way out opens the menus again, and their shortcuts work.
        QVERIFY(KpPlugin::endEdit(true));
        QCoreApplication::sendPostedEvents(mw);
        QVERIFY(!KpPlugin::activePlugin());
        QVERIFY(modes->menuAction()->isEnabled());
        QCOMPARE(columns->itemAt(0)->widget(), leftSide);
        if (number) {
            QTest::keyClick(mw, Qt::Key(key), Qt::ControlModifier);
            QCOMPARE(fired, 1);
            QCOMPARE(mw->currentMode()->number(), number);
        }
        return;
    }

    KpProgramMode* target = nullptr;
    for (KpProgramMode* m : mw->modeList()) {
        if (m->number() == number)
            target = m;
    }
    QVERIFY(target);
    if (way == QLatin1String("mode"))
        target->changeTo();
    else
        mw->changeToAlbum();
    QCoreApplication::sendPostedEvents(mw);
    // The editor was asked and ended: the untouched new book is dropped, its tabs are gone,
    // the mode asked for is shown (album administration with its Album menu).
    QVERIFY(!KpPlugin::activePlugin());
    QVERIFY(!editor->editedLine());
    QCOMPARE(cart->rowCount(), 0);
    QCOMPARE(mw->currentMode(), target);
    QCOMPARE(stack->currentWidget(), target->mainWidget());
    QCOMPARE(columns->itemAt(0)->widget(), leftSide);
    QVERIFY(modes->menuAction()->isEnabled());
    if (number == 3)
        QVERIFY(albumItem->isEnabled());
}

void TestProgramModes::menusWhileABookIsEdited_data()
{
    // The menu entry by its key; typed: its shortcut typed instead of choosing it; fresh: the
    // book was made for this edit (else a book of the cart is edited); answers: the customer's
    // answers ("box text=button", "input label=choice"); boxes: every box and dialog seen, in
    // order; ends: the editing ends; products: the cart's lines afterwards; saved: the saved
    // carts afterwards; edition: the edition id (none: the demo lab's own).
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("edition");

    const QString dismiss = QStringLiteral("Dismiss changes.");
    const QString keep = dismiss + QStringLiteral("=Cancel");
    const QString confirm = dismiss + QStringLiteral("=Dismiss changes");
    const QString choose = QStringLiteral("Select order.");
    const QString openBox = QStringLiteral("Open Order.");
    const QString name = QStringLiteral("Please select a name for the order.");
    const QStringList cart{QStringLiteral("1001"), QStringLiteral("5001")};
    const QStringList saved{QStringLiteral("Saved one")};
    const QStringList none;

    // Entries that end the editing first, with the editor's own question: Cancel keeps the
    // book in the editor and does nothing else; "Dismiss changes" ends the editing, then the
    // entry does its job.
    // Open Order... and Save Order As... ask for the saved cart (or the name) first: the
    // editing ends only when the cart is replaced or saved; a choice closed changes nothing.
    const QString replace = openBox + QStringLiteral("=Replace");
    const QString savedOne = choose + QStringLiteral("=Saved one");
    QTest::newRow("Open Order..., the choice closed: the new book stays in the editor")
        << "order.open" << false << true << none << QStringList{choose} << false << cart << saved
        << QString();
    QTest::newRow("Open Order..., Replace, editing kept")
        << "order.open" << false << true << QStringList{savedOne, replace, keep}
        << QStringList{choose, openBox, dismiss} << false << cart << saved << QString();
    QTest::newRow("Open Order..., Replace: the new book ends first")
        << "order.open" << false << true << QStringList{savedOne, replace, confirm}
        << QStringList{choose, openBox, dismiss} << true << QStringList{QStringLiteral("1001")}
        << saved << QString();
    QTest::newRow("Open Order..., Add: the cart's book stays in the editor")
        << "order.open" << false << false
        << QStringList{savedOne, openBox + QStringLiteral("=Add")} << QStringList{choose, openBox}
        << false << QStringList{QStringLiteral("1001"), QStringLiteral("5001"), QStringLiteral("1001")}
        << saved << QString();
    QTest::newRow("Save Order As..., the name closed: the new book stays in the editor")
        << "order.saveAs" << false << true << none << QStringList{name} << false << cart << saved
        << QString();
    // Keeping the editing saves nothing, and one box says so and why.
    const QString notSaved = QStringLiteral("The order was not saved.");
    QTest::newRow("Save Order As..., editing kept: the customer is told why nothing was saved")
        << "order.saveAs" << false << false
        << QStringList{name + QStringLiteral("=Second"), keep} << QStringList{name, dismiss, notSaved} << false << cart << saved << QString();
    QTest::newRow("Save Order As..., saved with the book")
        << "order.saveAs" << false << false
        << QStringList{name + QStringLiteral("=Second"), confirm} << QStringList{name, dismiss}
        << true << cart << QStringList{QStringLiteral("Saved one"), QStringLiteral("Second")} << QString();
    QTest::newRow("Open > Product..., editing kept")
        << "file.open.product" << false << false << QStringList{keep} << QStringList{dismiss}
        << false << cart << saved << QString();
    QTest::newRow("Open > Product..., file dialog closed")
        << "file.open.product" << false << false << QStringList{confirm}
        << QStringList{dismiss, QStringLiteral("Saved product")} << true << cart << saved << QString();
    QTest::newRow("Ctrl+Q: Quit, editing kept")
        << "file.quit" << true << false << QStringList{keep} << QStringList{dismiss} << false
        << cart << saved << QString();
    // The resets ask their own question first; the editor is asked only once the customer
    // confirmed the reset, and Cancel there resets nothing.
    const QString resetCountry = QStringLiteral("Reset country selection.");
    const QString resetCountryOK =
        resetCountry + QStringLiteral("=Reset country selection and restart");
    const QString resetApplication = QStringLiteral("Reset application");
    const QString resetApplicationOK =
        resetApplication + QStringLiteral("=Delete all preferences, then restart program");
    QTest::newRow("Reset country selection, its question cancelled: the editor is not asked")
        << "help.resetCountry" << false << false
        << QStringList{resetCountry + QStringLiteral("=Cancel")} << QStringList{resetCountry}
        << false << cart << saved << QString();
    QTest::newRow("Reset country selection confirmed, editing kept: nothing reset")
        << "help.resetCountry" << false << false << QStringList{resetCountryOK, keep}
        << QStringList{resetCountry, dismiss} << false << cart << saved << QString();
    QTest::newRow("Reset country selection confirmed: the editing ends, then the restart")
        << "help.resetCountry" << false << false << QStringList{resetCountryOK, confirm}
        << QStringList{resetCountry, dismiss} << true << cart << saved << QString();
    QTest::newRow("Reset application, its question cancelled: the editor is not asked")
        << "help.resetApplication" << false << false
        << QStringList{resetApplication + QStringLiteral("=Cancel")}
        << QStringList{resetApplication} << false << cart << saved << QString();
    QTest::newRow("Reset application confirmed, editing kept: nothing removed")
        << "help.resetApplication" << false << false << QStringList{resetApplicationOK, keep}
        << QStringList{resetApplication, dismiss} << false << cart << saved << QString();

    // The order history's re-order starts the order wizard: the editing ends first, before the
    // server is asked (the demo order server's order 699001 can be ordered again).
    const QString login = QStringLiteral("Login");
    const QString history = QStringLiteral("Order History");
    const QStringList reorder{
        login + QStringLiteral("=field:historyorders_loginname=demo"
                               "|field:historyorders_loginpassword=demo|OK"),
        history + QStringLiteral("=row:699001"), history + QStringLiteral("=reorder")};
    QTest::newRow("Order History, Repeat order, editing kept: the server is not asked")
        << "order.history" << false << false << QStringList(reorder) + QStringList{keep}
        << QStringList{login, history, history, dismiss, history} << false << cart << saved << QString();
    // The order wizard's own ways out after order files that could not be made: "Try to
    // reorder" restarts the program with the order command, "Close Application" quits; both
    // end the editing first, as Quit does.
    QTest::newRow("Order wizard's restart, editing kept")
        << "wizard.restart" << false << false << QStringList{keep} << QStringList{dismiss}
        << false << cart << saved << QString();
    QTest::newRow("Order wizard's restart: the editing ends, then the restart")
        << "wizard.restart" << false << false << QStringList{confirm} << QStringList{dismiss}
        << true << cart << saved << QString();
    QTest::newRow("Order wizard's Close Application, editing kept")
        << "wizard.quit" << false << false << QStringList{keep} << QStringList{dismiss} << false
        << cart << saved << QString();

    // Entries greyed out with their menu: their shortcuts do nothing.
    for (const char* key : {"album.new", "album.delete", "album.slideshow"})
        QTest::addRow("%s typed: greyed", key) << key << true << false << none << none << false
                                               << cart << saved << QString();

    // Entries whose job leaves the cart and the editor alone: no question, the book stays in
    // the editor (their dialogs are closed).
    QTest::newRow("Delete Order...: a saved cart only")
        << "order.delete" << false << false << QStringList{choose + QStringLiteral("=Saved one")}
        << QStringList{choose} << false << cart << none << QString();
    QTest::newRow("Order History") << "order.history" << false << false << none
                                   << QStringList{QStringLiteral("Login")} << false << cart
                                   << saved << QString();
    QTest::newRow("Open > Directory...") << "file.open.directory" << false << false << none
                                         << QStringList{QStringLiteral("Choose a directory")}
                                         << false << cart << saved << QString();
    QTest::newRow("Open > File...") << "file.open.file" << false << false << none
                                    << QStringList{QStringLiteral("Select one or more files")} << false
                                    << cart << saved << QString();
    QTest::newRow("Open > Album...") << "file.open.album" << false << false << none
                                     << QStringList{QStringLiteral("Please select an album")}
                                     << false << cart << saved << QString();
    QTest::newRow("Ctrl+R: Update") << "file.update" << true << false << none << none << false
                                    << cart << saved << QString();
    QTest::newRow("Preferences") << "update.preferences" << false << false << none
                                 << QStringList{QStringLiteral("Preferences")} << false << cart
                                 << saved << QString();
    // Preferences leave the editor alone; a new data folder restarts the program, and the
    // editing ends first: Cancel keeps the book in the editor and the data folder as it was.
    const QStringList newFolder{
        QStringLiteral("Preferences=rootDirectoryBrowseButton"),
        QStringLiteral("Change data directory.=Change data directory, then close program"),
        QStringLiteral("New data directory=") + newDataRoot(),
        QStringLiteral("Change data directory.=OK")};
    const QStringList newFolderBoxes{QStringLiteral("Preferences"),
                                     QStringLiteral("Change data directory."),
                                     QStringLiteral("New data directory"),
                                     QStringLiteral("Change data directory."), dismiss};
    QTest::newRow("Preferences, new data folder: editing kept")
        << "update.preferences" << false << false << QStringList(newFolder) + QStringList{keep}
        << newFolderBoxes
               + QStringList{QStringLiteral("Change data directory."), QStringLiteral("Preferences")}
        << false << cart << saved << QString();
    QTest::newRow("Preferences, new data folder: the editing ends, then the restart")
        << "update.preferences" << false << false << QStringList(newFolder) + QStringList{confirm}
        << newFolderBoxes << true << cart << saved << QString();
    // Every restart keeps the cart, also in the other editions with the product editor, whose
    // regular quit empties it.
    for (const char* edition : {"10002", "10004"}) {
        QTest::addRow("%s: Reset country selection confirmed: the editing ends, then the restart",
                      edition)
            << "help.resetCountry" << false << false << QStringList{resetCountryOK, confirm}
            << QStringList{resetCountry, dismiss} << true << cart << saved << QString(edition);
        QTest::addRow("%s: Order wizard's restart: the editing ends, then the restart", edition)
            << "wizard.restart" << false << false << QStringList{confirm} << QStringList{dismiss}
            << true << cart << saved << QString(edition);
        QTest::addRow("%s: Preferences, new data folder: the editing ends, then the restart",
                      edition)
            << "update.preferences" << false << false
            << QStringList(newFolder) + QStringList{confirm} << newFolderBoxes << true << cart
            << saved << QString(edition);
    }
    QTest::newRow("Price List") << "help.priceList" << false << false << none << none << false
                                << cart << saved << QString();
    QTest::newRow("Shipping cost") << "help.shippingCost" << false << false << none << none
                                   << false << cart << saved << QString();
    QTest::newRow("Terms and conditions") << "help.terms" << false << false << none << none
                                          << false << cart << saved << QString();
    QTest::newRow("Ctrl+H: Help") << "help.help" << true << false << none << none << false
                                  << cart << saved << QString();
    // The system information and the about box carry the program's name.
    const QStringList programName{QStringLiteral("Test Lab")};
    QTest::newRow("Configuration") << "help.configuration" << false << false << none
                                   << programName << false << cart << saved << QString();
    QTest::newRow("About") << "help.about" << false << false << none << programName << false
                           << cart << saved << QString();
}

// The demo lab's edition with a photo book open in the program's own product editor, and
// every entry of the menu bar chosen (or its shortcut typed) while the book has a change: an
// entry that takes the book's line, saves the cart or ends the program asks the editor to end
// (Open Order... and Save Order As... once the saved cart or the name is chosen; Cancel keeps
// the book where it is, nothing else happens), greyed entries do nothing, the others leave the
// book in the editor.  Afterwards a book of the cart opens in the editor again, and the Order
// menu asks once more.
void TestProgramModes::menusWhileABookIsEdited()
{
    QFETCH(QString, entry);
    QFETCH(bool, typed);
    QFETCH(bool, fresh);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, ends);
    QFETCH(QStringList, products);
    QFETCH(QStringList, saved);
    QFETCH(QString, edition);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    const QString folder = QStringLiteral(KP_SOURCE_DIR "/resources/config/");
    const KpApplicationConfig shipped(folder + QStringLiteral("default.xml"));
    QCOMPARE(shipped.loadState(), KpApplicationConfig::Loaded);
    // Two countries to choose from (the reset of the choice is offered), a login for the
    // order history.
    KpConfig::staticNumCountries = 2;
    auto countries = qScopeGuard([] { KpConfig::staticNumCountries = 0; });
    QMap<QString, QString> elements{
        {QStringLiteral("designID"), edition.isEmpty() ? QString::number(shipped.designID()) : edition},
        {QStringLiteral("has_album"), QStringLiteral("true")},
        {QStringLiteral("logintype"), QStringLiteral("may_login")}};
    // The order history logs in at the demo order server.
    KpDemoServerProcess server;
    const bool withServer = entry == QLatin1String("order.history") && !answers.isEmpty();
    if (withServer) {
        QVERIFY(server.start(QString()));
        const QString url = QString::fromLatin1(server.endpoint());
        for (const char* element :
             {"varnserviceurl_http", "varnserviceurl_https", "varnserviceurl_upload", "sileserviceurl"})
            elements.insert(QString::fromLatin1(element), url);
    }
    EditionFixture fx(elements, true);
    KpNetworkingVARN::resetClassState();
    KpMainWindow* mw = fx.window;
    // The order wizard's ways out are no menu entries: they are taken as the wizard takes them.
    const QMap<QString, std::function<void()>> wizardRoads{
        {QStringLiteral("wizard.restart"),
         [] { KpRestarter::restartApplication({QStringLiteral("-C"), QStringLiteral("orderinternet")}); }},
        {QStringLiteral("wizard.quit"), [] { KpRestarter::quitApplication(); }}};
    QAction* chosen = mw->action(entry);
    QVERIFY2(chosen || wizardRoads.contains(entry), qPrintable(entry));
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    QVERIFY(stack);
    mw->show();
    QVERIFY(QTest::qWaitForWindowActive(mw));

    // A saved cart of one print; the cart of a print and a photo book.
    KpOrder* cart = KpTestSupport::freshCart(true);
    const auto print = [&cart](const QString& picture) {
        return KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                      KpImage::findOrCreateImage(
                                          KpTestSupport::picturePath(picture)));
    };
    QVERIFY(print(QStringLiteral("saved.jpg")));
    QVERIFY(cart->save(QStringLiteral("Saved one")));
    cart = KpTestSupport::freshCart();
    QVERIFY(print(QStringLiteral("print.jpg")));
    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
    QVERIFY(book);
    const auto addBook = [cart, book]() {
        KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(),
                                           nullptr, 1, false, -1);
        KpCPRContainer container;
        line->setContainer(container.filename());
        line->setProductID(book->productID());
        return line;
    };
    KpOrderItem* line = addBook();
    QCOMPARE(productsOf(cart), (QStringList{QStringLiteral("1001"), QStringLiteral("5001")}));

    // Each box is answered by the customer; the host answers none itself.
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    KpProductPluginMode* editor = KpProductPluginMode::instance();
    auto cleanup = qScopeGuard(leaveTheEditor);
    // Opens a line in the editor and changes the book there (a picture in its boxes), so that
    // ending the editing asks.
    const auto edit = [&](KpOrderItem* edited, bool freshlyMade, const QString& picture) {
        KpPLUGIN::KpNewComplexProductParameter parameter;
        QVERIFY(editor->editOrderItem(edited, freshlyMade ? &parameter : nullptr));
        editor->setFreshlyCreated(freshlyMade);
        KpProductPluginInterface* plugin = KpPlugin::activePlugin();
        QVERIFY(plugin);
        QCOMPARE(mw->currentMode()->number(), 7);
        QCOMPARE(stack->currentWidget(), editor->page());
        QVERIFY(!fx.modeMenu()->menuAction()->isEnabled());
        QVERIFY(!mw->albumPopup()->menuAction()->isEnabled());
        plugin->addImages({KpTestSupport::picturePath(picture, 900, 600)});
        QList<int> modified;
        QVERIFY(plugin->undo(modified));
        QVERIFY(plugin->redo(modified));
    };
    edit(line, fresh, QStringLiteral("first.jpg"));
    if (QTest::currentTestFailed())
        return;

    // The customer is back at the main window (the editor's progress dialog has gone).
    const auto backAtTheWindow = [mw] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mw->activateWindow();
        return QTest::qWaitForWindowActive(mw);
    };
    QVERIFY(backAtTheWindow());
    // A restart is only recorded here; the data folder is put back afterwards.
    QVERIFY(QDir().mkpath(newDataRoot()));
    const QString dataRoot = KpConfig::instance()->rootDirectory();
    const auto configFiles = [] {
        return QDir(KpConfig::instance()->configDirectory()).entryList(QDir::Files);
    };
    const QStringList configBefore = configFiles();
    QStringList restartArguments;
    KpMainWindow::setProcessStarter([&restartArguments](const QString&, const QStringList& arguments) {
        restartArguments = arguments;
        return true;
    });
    auto restart = qScopeGuard([dataRoot] {
        KpMainWindow::resetRestartRequest();
        KpMainWindow::setProcessStarter(KpMainWindow::ProcessStarter());
        KpConfig::instance()->setRootDirectory(dataRoot);
        KpConfig::instance()->saveSettings();
    });
    const QString cartFile = QDir(KpConfig::instance()->orderDirectory())
                                 .absoluteFilePath(KpAbstractOrder::currentOrderName());
    QVERIFY(QFileInfo::exists(cartFile));
    {
        Customer customer(answers);
        if (wizardRoads.contains(entry))
            wizardRoads.value(entry)();
        else if (typed)
            QTest::keyClick(mw, chosen->shortcut()[0].key(), Qt::ControlModifier);
        else
            chosen->trigger();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(customer.seen, boxes);
    }
    if (withServer) {
        // Nothing is asked of the server while the book stays in the editor.
        QCOMPARE(server.calls().count(QStringLiteral("prepareReorder")), ends ? 1 : 0);
    }
    QVERIFY(backAtTheWindow());
    QCOMPARE(!KpPlugin::activePlugin(), ends);
    QCOMPARE(productsOf(cart), products);
    QCOMPARE(savedCarts(), saved);
    QVERIFY(mw->isVisible());
    const bool newFolderChosen = answers.contains(QStringLiteral("New data directory=") + newDataRoot());
    const bool countryReset = entry == QLatin1String("help.resetCountry") && ends;
    const bool restarts =
        ends && (newFolderChosen || countryReset || entry == QLatin1String("wizard.restart"));
    QCOMPARE(KpMainWindow::restartRequested(), restarts);
    QCOMPARE(KpConfig::instance()->rootDirectory() != dataRoot, newFolderChosen && ends);
    // A reset that did not go ahead left the data folder and its configuration as they were.
    QVERIFY(QFileInfo(dataRoot).isDir());
    if (!countryReset)
        QCOMPARE(configFiles(), configBefore);
    if (restarts) {
        // Nothing is cleaned up: the next run finds the cart with its lines.
        QVERIFY2(QFileInfo::exists(cartFile), "the current cart was removed by the restart");
        QCOMPARE(KpTestSupport::readText(cartFile).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
                 products.size() + 1);
        QVERIFY(KpMainWindow::runRequestedRestart());
        QCOMPARE(restartArguments, entry == QLatin1String("wizard.restart")
                                       ? QStringList({QStringLiteral("-C"), QStringLiteral("orderinternet")})
                                       : QStringList{QStringLiteral("-restart")});
    }
    if (ends) {
        QVERIFY(!editor->editedLine());
        QCOMPARE(mw->currentMode()->objectName(), QStringLiteral("shoppingCartMode"));
        QVERIFY(fx.modeMenu()->menuAction()->isEnabled());
        QVERIFY(mw->albumPopup()->menuAction()->isEnabled());
    } else {
        // The book stays in the editor, its line in the cart.
        QCOMPARE(editor->editedLine(), line);
        QVERIFY(cart->orderItems().contains(line));
        QCOMPARE(mw->currentMode()->number(), 7);
        QCOMPARE(stack->currentWidget(), editor->page());
        QVERIFY(!fx.modeMenu()->menuAction()->isEnabled());
    }

    // The editor is reached again: a book of the cart (or a new one) opens and is changed, and
    // the Order menu asks again before it saves the cart under a name.
    if (ends) {
        KpOrderItem* again = nullptr;
        for (KpOrderItem* l : cart->orderItems()) {
            if (l->productID() == QLatin1String("5001"))
                again = l;
        }
        line = again ? again : addBook();
        edit(line, !again, QStringLiteral("second.jpg"));
        if (QTest::currentTestFailed())
            return;
    }
    const QStringList before = productsOf(cart);
    const QStringList savedBefore = savedCarts();
    QVERIFY(backAtTheWindow());
    const QString nameAsked = QStringLiteral("Please select a name for the order.");
    Customer customer({nameAsked + QStringLiteral("=Again"), QStringLiteral("Dismiss changes.=Cancel")});
    mw->action(QStringLiteral("order.saveAs"))->trigger();
    QCoreApplication::sendPostedEvents();
    // Nothing saved, and the customer is told so.
    QCOMPARE(customer.seen, (QStringList{nameAsked, QStringLiteral("Dismiss changes."),
                                         QStringLiteral("The order was not saved.")}));
    QCOMPARE(editor->editedLine(), line);
    QCOMPARE(productsOf(cart), before);
    QCOMPARE(savedCarts(), savedBefore);
    QCOMPARE(stack->currentWidget(), editor->page());
}

void TestProgramModes::totalWhenAnUntouchedBookIsDropped_data()
{
    // Every way out of the editor: "end" the editor asked to end by the host, "mode" the
    // cart mode's changeTo() (the mode menu, a button), "menu" an Order menu entry, "command"
    // a command of the button panel.
    // answers: the customer's answers to the saved-cart dialogs (as in menusWhileABookIsEdited).
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("answers");

    // The saved cart of the two prints opened in place of the cart, or the cart saved.
    const QStringList replace{QStringLiteral("Select order.=Two prints"),
                              QStringLiteral("Open Order.=Replace")};
    const QStringList saveAs{QStringLiteral("Please select a name for the order.=Second")};
    QTest::newRow("the editor asked to end") << "end" << QString() << QStringList();
    QTest::newRow("the cart mode entered") << "mode" << QString() << QStringList();
    QTest::newRow("Order > Open Order..., Replace") << "menu" << "order.open" << replace;
    QTest::newRow("Order > Save Order As..., saved") << "menu" << "order.saveAs" << saveAs;
    QTest::newRow("command showcart") << "command" << "showcart" << QStringList();
    QTest::newRow("command loadorder, Replace") << "command" << "loadorder" << replace;
}

// Two 9x13 prints of the demo lab (0.17 EUR each in an unmixed cart, 0.19 EUR in a mixed one)
// and a new photo book in the editor: the untouched book is dropped as the editing ends, and
// the cart's total at once is that of the two prints alone, unmixed.
void TestProgramModes::totalWhenAnUntouchedBookIsDropped()
{
    QFETCH(QString, way);
    QFETCH(QString, what);
    QFETCH(QStringList, answers);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    // A saved cart of the two prints alone.
    KpOrder* cart = KpTestSupport::freshCart(true);
    for (const char* picture : {"one.jpg", "two.jpg"})
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                       KpImage::findOrCreateImage(KpTestSupport::picturePath(
                                           QString::fromLatin1(picture)))));
    QVERIFY(cart->save(QStringLiteral("Two prints")));
    // The cart panel follows the cart there is when it is made.
    cart = KpTestSupport::freshCart();
    AlbumEdition fx;
    QCOMPARE(fx.shipped.loadState(), KpApplicationConfig::Loaded);
    KpMainWindow* mw = fx.window;
    QVERIFY(fx.showActive());
    QLabel* total = mw->findChild<QLabel*>(QStringLiteral("totalValueLabel"));
    QVERIFY(total);
    const auto shown = [total] {
        QCoreApplication::processEvents();
        return total->text();
    };

    for (const char* picture : {"one.jpg", "two.jpg"})
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                       KpImage::findOrCreateImage(KpTestSupport::picturePath(
                                           QString::fromLatin1(picture)))));
    const QString twoPrints = fx.factory->priceDisplay(2 * 17 + cart->transferFee());
    QCOMPARE(shown(), twoPrints);

    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
    QVERIFY(book);
    KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1,
                                       false, -1);
    QVERIFY(line);
    KpCPRContainer container;
    line->setContainer(container.filename());
    line->setProductID(book->productID());
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    KpProductPluginMode* editor = KpProductPluginMode::instance();
    auto cleanup = qScopeGuard(leaveTheEditor);
    KpPLUGIN::KpNewComplexProductParameter parameter;
    QVERIFY(editor->editOrderItem(line, &parameter));
    editor->setFreshlyCreated(true);
    QVERIFY(KpPlugin::activePlugin());
    // The book makes the cart a mixed one: the prints cost more.
    QVERIFY2(shown() != twoPrints, qPrintable(shown()));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mw->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mw));
    {
        // The untouched book ends without a question, as the cart is replaced or saved.
        Customer customer(answers);
        if (way == QLatin1String("end"))
            QVERIFY(KpPlugin::endEdit(true));
        else if (way == QLatin1String("mode"))
            mw->findChild<KpProgramMode*>(QStringLiteral("shoppingCartMode"))->changeTo();
        else if (way == QLatin1String("menu"))
            mw->action(what)->trigger();
        else
            KpLumoraController::instance()->genericFunction(what);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!customer.seen.contains(QStringLiteral("Dismiss changes.")));
    }
    QVERIFY(!KpPlugin::activePlugin());
    QCOMPARE(productsOf(cart), (QStringList{QStringLiteral("1001"), QStringLiteral("1001")}));
    QCOMPARE(shown(), twoPrints);
}

void TestProgramModes::cartChangesWhileABookIsEdited_data()
{
    // layout: the cart layout of edition 10004; fresh: a new book is edited (else the cart's
    // book, opened from its line); way: what changes the cart ("button" the middle column's
    // "Remove all", "changeAll"/"changeSelected" the cart panel's "Change" with no line or
    // the print and the book selected, "openOrder" Order > Open Order..., else a call of the
    // cart); answers, boxes: as in menusWhileABookIsEdited;
    // ends: the editing ends; products: the cart's lines afterwards.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("products");

    const QString dismiss = QStringLiteral("Dismiss changes.");
    const QString keep = dismiss + QStringLiteral("=Cancel");
    const QString confirm = dismiss + QStringLiteral("=Dismiss changes");
    const QString removeBox = QStringLiteral("Delete item(s) from shoppingcart.");
    const QString removeAll = removeBox + QStringLiteral("=Remove all items");
    const QString removeChosen = removeBox + QStringLiteral("=Remove selected items");
    const QStringList cart{QStringLiteral("1001"), QStringLiteral("5001")};
    const QStringList print{QStringLiteral("1001")};
    const QStringList none;
    // The "Change" dialog (titled with the program's name): 10x15 chosen, then OK; its report
    // of the line that refused.
    const QString changeTitle = QStringLiteral("Test Lab");
    const QString changeDialog = changeTitle + QStringLiteral("=choose:10x15|OK");
    const QString incomplete = QStringLiteral("Incomplete change.");
    const QString incompleteOK = incomplete + QStringLiteral("=OK");
    const QStringList tenByFifteen{QStringLiteral("1011"), QStringLiteral("5001")};
    const QString choose = QStringLiteral("Select order.");
    const QString chooseSaved = choose + QStringLiteral("=Saved one");
    const QString openBox = QStringLiteral("Open Order.");
    const QString nameBox = QStringLiteral("Please select a name for the order.");
    const QString notSaved = QStringLiteral("The order was not saved.");

    // The ways that take the book's line away (or give it another product), and the cart
    // they leave once the editing has ended.
    struct Way
    {
        const char* name;
        const char* what;
        QStringList afterNewBook;
        QStringList afterCartBook;
    };
    const QList<Way> ways{
        {"removeAll", "the cart emptied", none, none},
        {"removeRows", "the book's line removed", print, print},
        {"removeSelected", "the book's line removed as selected", print, print},
        {"load", "a saved cart loaded in its place", print, print},
        {"productID", "the book's line given another product", print,
         {QStringLiteral("1001"), QStringLiteral("5002")}},
        {"productAll", "every line of the book given another product", print,
         {QStringLiteral("1001"), QStringLiteral("5002")}},
    };

    for (const char* layout : {"3", "4"}) {
        for (const bool fresh : {true, false}) {
            const char* book = fresh ? "a new book" : "the cart's book";
            QTest::addRow("layout %s, %s: Remove all, editing kept", layout, book)
                << layout << fresh << "button" << QStringList{removeAll, keep}
                << QStringList{removeBox, dismiss} << false << cart;
            QTest::addRow("layout %s, %s: Remove all, the editing ends first", layout, book)
                << layout << fresh << "button" << QStringList{removeAll, confirm}
                << QStringList{removeBox, dismiss} << true << none;
            QTest::addRow("layout %s, %s: Remove all cancelled: the editor is not asked", layout,
                          book)
                << layout << fresh << "button" << QStringList{removeBox + QStringLiteral("=Cancel")}
                << QStringList{removeBox} << false << cart;
            // Started with the core API (server mode), where the program's own boxes close by
            // themselves: the question of the customer's click waits for the answer; the
            // editor ends without its question (it saves the book), as in server mode.
            QTest::addRow("layout %s, %s, server mode: Remove all", layout, book)
                << layout << fresh << "buttonServer" << QStringList{removeAll} << QStringList{removeBox}
                << true << none;
            QTest::addRow("layout %s, %s, server mode: Remove all cancelled", layout, book)
                << layout << fresh << "buttonServer" << QStringList{removeBox + QStringLiteral("=Cancel")}
                << QStringList{removeBox} << false << cart;
            // Order > Save Order As... in server mode: the editor would end without its
            // question, and a new book would go with the dismissed editing. The order is not
            // saved, the book stays in the editor and in the cart, and the customer is told
            // why in a box that waits to be read.
            QTest::addRow("layout %s, %s, server mode: Save Order As, nothing saved and the customer told why",
                          layout, book)
                << layout << fresh << "saveAsServer"
                << QStringList{nameBox + QStringLiteral("=Second"), notSaved + QStringLiteral("=OK")}
                << QStringList{nameBox, notSaved} << false << cart;
            // The editor's own "Shopping cart" button, clicked by the customer while the
            // program serves the core API: the book is incomplete, and the editor's question
            // waits for the answer. "Put in Basket" ends the editing with the book in the
            // cart; Cancel keeps editing.
            const QString checkBox = QStringLiteral("Photobook is incomplete.");
            QTest::addRow("layout %s, %s, server mode: the editor's Shopping cart, Put in Basket",
                          layout, book)
                << layout << fresh << "cartButtonServer"
                << QStringList{checkBox + QStringLiteral("=Put in Basket")}
                << QStringList{checkBox} << true << cart;
            QTest::addRow("layout %s, %s, server mode: the editor's Shopping cart, Cancel keeps editing",
                          layout, book)
                << layout << fresh << "cartButtonServer"
                << QStringList{checkBox + QStringLiteral("=Cancel")} << QStringList{checkBox}
                << false << cart;
            QTest::addRow("layout %s, %s: the editor's Shopping cart, Put in Basket", layout, book)
                << layout << fresh << "cartButton"
                << QStringList{checkBox + QStringLiteral("=Put in Basket")}
                << QStringList{checkBox} << true << cart;
            for (const Way& way : ways) {
                QTest::addRow("layout %s, %s: %s, editing kept", layout, book, way.what)
                    << layout << fresh << way.name << QStringList{keep} << QStringList{dismiss}
                    << false << cart;
                QTest::addRow("layout %s, %s: %s, the editing ends first", layout, book, way.what)
                    << layout << fresh << way.name << QStringList{confirm} << QStringList{dismiss}
                    << true << (fresh ? way.afterNewBook : way.afterCartBook);
            }
            // A line that is not the book goes without asking; the book stays in the editor.
            QTest::addRow("layout %s, %s: the print removed", layout, book)
                << layout << fresh << "removePrint" << none << none << false
                << QStringList{QStringLiteral("5001")};
            // The middle column's button with a line chosen in the cart's list before the
            // editing began: the print goes without asking; the book is asked for.
            QTest::addRow("layout %s, %s: Remove selected, the print chosen", layout, book)
                << layout << fresh << "buttonPrint" << QStringList{removeChosen}
                << QStringList{removeBox} << false << QStringList{QStringLiteral("5001")};
            QTest::addRow("layout %s, %s: Remove selected, the book chosen, editing kept", layout,
                          book)
                << layout << fresh << "buttonBook" << QStringList{removeChosen, keep}
                << QStringList{removeBox, dismiss} << false << cart;
            QTest::addRow("layout %s, %s: Remove selected, the book chosen, the editing ends first",
                          layout, book)
                << layout << fresh << "buttonBook" << QStringList{removeChosen, confirm}
                << QStringList{removeBox, dismiss} << true << print;

            // The cart's "Change" dialog, "Change product" to 10x15: a book takes no other
            // product, so the editor is not asked; the print changes, the book refuses.
            QTest::addRow("layout %s, %s: Change all items, Change product", layout, book)
                << layout << fresh << "changeAll" << QStringList{changeDialog, incompleteOK}
                << QStringList{changeTitle, incomplete} << false << tenByFifteen;
            QTest::addRow("layout %s, %s: Change selected items, Change product", layout, book)
                << layout << fresh << "changeSelected" << QStringList{changeDialog, incompleteOK}
                << QStringList{changeTitle, incomplete} << false << tenByFifteen;
            // Another surface for the whole cart: the print follows, the book has no surface.
            QTest::addRow("layout %s, %s: global properties, the other surface", layout, book)
                << layout << fresh << "globalProperties" << none << none << false
                << QStringList{QStringLiteral("1002"), QStringLiteral("5001")};
            // The book and a second book after it given another product: the editor is asked
            // once; Cancel changes neither, "Dismiss changes" changes the second book too
            // (a new book has left the cart by then).
            QTest::addRow("layout %s, %s: two books given another product, editing kept",
                          layout, book)
                << layout << fresh << "productTwoBooks" << QStringList{keep}
                << QStringList{dismiss} << false
                << QStringList{QStringLiteral("1001"), QStringLiteral("5001"), QStringLiteral("5001")};
            QTest::addRow("layout %s, %s: two books given another product, the editing ends first",
                          layout, book)
                << layout << fresh << "productTwoBooks" << QStringList{confirm}
                << QStringList{dismiss} << true
                << (fresh ? QStringList{QStringLiteral("1001"), QStringLiteral("5002")}
                          : QStringList{QStringLiteral("1001"), QStringLiteral("5002"),
                                        QStringLiteral("5002")});
            // Order > Open Order...: the saved cart is chosen first; the editor is asked only
            // when the cart is replaced, and a choice closed or cancelled changes nothing.
            QTest::addRow("layout %s, %s: Open Order, the choice closed", layout, book)
                << layout << fresh << "openOrder" << none << QStringList{choose} << false << cart;
            QTest::addRow("layout %s, %s: Open Order, Replace or Add cancelled", layout, book)
                << layout << fresh << "openOrder"
                << QStringList{chooseSaved, openBox + QStringLiteral("=Cancel")}
                << QStringList{choose, openBox} << false << cart;
            QTest::addRow("layout %s, %s: Open Order, Replace, editing kept", layout, book)
                << layout << fresh << "openOrder"
                << QStringList{chooseSaved, openBox + QStringLiteral("=Replace"), keep}
                << QStringList{choose, openBox, dismiss} << false << cart;
            QTest::addRow("layout %s, %s: Open Order, Replace, the editing ends first", layout, book)
                << layout << fresh << "openOrder"
                << QStringList{chooseSaved, openBox + QStringLiteral("=Replace"), confirm}
                << QStringList{choose, openBox, dismiss} << true << print;
            QTest::addRow("layout %s, %s: Open Order, Add: the book stays in the editor", layout,
                          book)
                << layout << fresh << "openOrder"
                << QStringList{chooseSaved, openBox + QStringLiteral("=Add")}
                << QStringList{choose, openBox} << false
                << QStringList{QStringLiteral("1001"), QStringLiteral("5001"), QStringLiteral("1001")};
        }
    }
}

// Edition 10004 with the cart beside the editor (layouts 3 and 4), a print and a photo book
// in the cart, and the book (or a new one) changed in the program's own product editor: every
// way that takes the book's line out of the cart or gives it another product asks the editor
// to end first.  Cancel there keeps the book in the editor and its line in the cart, nothing
// changes; "Dismiss changes" ends the editing, then the change is made.
void TestProgramModes::cartChangesWhileABookIsEdited()
{
    QFETCH(QString, layout);
    QFETCH(bool, fresh);
    QFETCH(QString, way);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, ends);
    QFETCH(QStringList, products);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");

    // A saved cart of one print; the cart of a print (and of a photo book when the cart's book
    // is edited), made before the cart panel, which follows the cart there is.
    KpOrder* cart = KpTestSupport::freshCart(true);
    const auto print = [&cart](const QString& picture) {
        return KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                      KpImage::findOrCreateImage(
                                          KpTestSupport::picturePath(picture)));
    };
    QVERIFY(print(QStringLiteral("saved.jpg")));
    QVERIFY(cart->save(QStringLiteral("Saved one")));
    cart = KpTestSupport::freshCart();
    QVERIFY(print(QStringLiteral("print.jpg")));

    EditionFixture fx({{QStringLiteral("designID"), QStringLiteral("10004")},
                       {QStringLiteral("shoppingcartlayout"), layout}},
                      true);
    KpMainWindow* mw = fx.window;
    QStackedWidget* stack = mw->findChild<QStackedWidget*>(QStringLiteral("rightBox"));
    QVERIFY(stack);
    mw->show();
    QVERIFY(QTest::qWaitForWindowActive(mw));

    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
    QVERIFY(book);
    KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1,
                                       false, -1);
    QVERIFY(line);
    KpCPRContainer container;
    line->setContainer(container.filename());
    line->setProductID(book->productID());
    QCOMPARE(productsOf(cart), (QStringList{QStringLiteral("1001"), QStringLiteral("5001")}));

    // Each box is answered by the customer; the host answers none itself.
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    KpProductPluginMode* editor = KpProductPluginMode::instance();
    auto cleanup = qScopeGuard(leaveTheEditor);
    // The book opens in the editor and gets a picture, so that ending the editing asks.
    KpPLUGIN::KpNewComplexProductParameter parameter;
    QVERIFY(editor->editOrderItem(line, fresh ? &parameter : nullptr));
    editor->setFreshlyCreated(fresh);
    KpProductPluginInterface* plugin = KpPlugin::activePlugin();
    QVERIFY(plugin);
    QCOMPARE(stack->currentWidget(), editor->page());
    plugin->addImages({KpTestSupport::picturePath(QStringLiteral("first.jpg"), 900, 600)});
    QList<int> modified;
    QVERIFY(plugin->undo(modified));
    QVERIFY(plugin->redo(modified));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mw->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mw));

    // The middle column's "Remove all" (outside the cart panel) stays usable beside the editor.
    auto* removeAllButton = KpMainSplitter::instance()->findChild<QAbstractButton*>(
        QStringLiteral("trashcan_all"));
    QVERIFY(removeAllButton);
    QWidget* panel = mw->findChild<QWidget*>(QStringLiteral("order_table"));
    QVERIFY(panel);
    QVERIFY(!panel->isAncestorOf(removeAllButton));
    QVERIFY(removeAllButton->isEnabled());

    const int bookRow = cart->orderItems().indexOf(line);
    const int printRow = 1 - bookRow;
    // The cart panel's "Change" and its list of lines.
    auto* changeButton = panel->findChild<QAbstractButton*>(QStringLiteral("change_all"));
    QVERIFY(changeButton);
    QVERIFY(changeButton->isEnabled());
    auto* view = panel->findChild<QAbstractItemView*>(QStringLiteral("orderTable"));
    QVERIFY(view);
    // A second book of the cart after the edited one.
    int secondBookRow = -1;
    if (way == QLatin1String("productTwoBooks")) {
        KpOrderItem* second = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(),
                                             nullptr, 1, false, -1);
        QVERIFY(second);
        KpCPRContainer secondContainer;
        second->setContainer(secondContainer.filename());
        second->setProductID(book->productID());
        secondBookRow = cart->orderItems().indexOf(second);
        QCOMPARE(secondBookRow, 2);
    }
    // The whole cart's surface is put back for the next rows.
    KpProductList* catalogue = KpProductList::productList();
    const QString surface = catalogue->globalPropertyValue(QStringLiteral("surface"));
    auto surfaceBack = qScopeGuard([catalogue, surface] {
        catalogue->setGlobalPropertyValue(QStringLiteral("surface"), surface);
    });
    // Each row starts glossy, whatever an earlier test left: the print's formats follow it.
    catalogue->setGlobalPropertyValue(QStringLiteral("surface"), QStringLiteral("glossy"));
    const QString otherSurface = QStringLiteral("matt");
    QLabel* total = mw->findChild<QLabel*>(QStringLiteral("totalValueLabel"));
    QVERIFY(total);
    QCoreApplication::processEvents();
    const QString totalBefore = total->text();
    // The editor's own "Shopping cart" button.
    auto* editorCartButton = editor->page()->findChild<QAbstractButton*>(QStringLiteral("back2basket"));
    {
        const bool serverMode = way == QLatin1String("buttonServer") || way == QLatin1String("saveAsServer")
                                || way == QLatin1String("cartButtonServer");
        // In server mode the customer takes the time a person needs to read the question.
        Customer customer(answers, serverMode ? 300 : 0);
        if (way == QLatin1String("button"))
            removeAllButton->click();
        else if (serverMode) {
            // As in the program started with the core API: the boxes follow the server mode.
            KpPLUGIN::KpMessageBox::setDaemonModeQuery([] { return KpConfig::instance()->inDeamonMode(); });
            KpConfig::instance()->setInDeamonMode(true);
            if (way == QLatin1String("saveAsServer"))
                mw->action(QStringLiteral("order.saveAs"))->trigger();
            else if (way == QLatin1String("cartButtonServer")) {
                QVERIFY(editorCartButton);
                // The customer's own click at the window.
                QTest::mouseClick(editorCartButton, Qt::LeftButton);
            } else
                removeAllButton->click();
            KpConfig::instance()->setInDeamonMode(false);
            KpPLUGIN::KpMessageBox::setDaemonModeQuery({});
        }
        else if (way == QLatin1String("buttonPrint") || way == QLatin1String("buttonBook")) {
            const int chosen = way == QLatin1String("buttonPrint") ? printRow : bookRow;
            view->selectionModel()->select(cart->index(chosen), QItemSelectionModel::Select);
            removeAllButton->click();
        }
        else if (way == QLatin1String("removeAll"))
            cart->removeAllOrderItems(true);
        else if (way == QLatin1String("removeRows"))
            cart->removeRows(bookRow, 1, QModelIndex());
        else if (way == QLatin1String("removeSelected"))
            cart->removeSelectedOrderItems({cart->index(bookRow)});
        else if (way == QLatin1String("removePrint"))
            cart->removeSelectedOrderItems({cart->index(printRow)});
        else if (way == QLatin1String("load"))
            cart->load(QStringLiteral("Saved one"), true);
        else if (way == QLatin1String("productID"))
            cart->setData(cart->index(bookRow), QStringLiteral("5002"), KpOrderItem::ProductIDRole);
        else if (way == QLatin1String("productAll"))
            cart->updatePropertiesOfAllProductsWithSameName(QStringLiteral("5002"));
        else if (way == QLatin1String("changeAll"))
            changeButton->click();
        else if (way == QLatin1String("changeSelected")) {
            view->selectionModel()->select(cart->index(printRow), QItemSelectionModel::Select);
            view->selectionModel()->select(cart->index(bookRow), QItemSelectionModel::Select);
            changeButton->click();
        } else if (way == QLatin1String("globalProperties")) {
            KpProductList::productList()->setGlobalPropertyValue(QStringLiteral("surface"), otherSurface);
            QVERIFY(cart->updateGlobalProperties());
        } else if (way == QLatin1String("productTwoBooks"))
            cart->setData(QModelIndexList{cart->index(bookRow), cart->index(secondBookRow)},
                          QStringLiteral("5002"), KpOrderItem::ProductIDRole);
        else if (way == QLatin1String("openOrder"))
            mw->action(QStringLiteral("order.open"))->trigger();
        else if (way == QLatin1String("cartButton")) {
            QVERIFY(editorCartButton);
            editorCartButton->click();
        } else
            QFAIL(qPrintable(way));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(customer.seen, boxes);
        // The "Change" dialog names the line that refused: the book.
        if (boxes.contains(QStringLiteral("Incomplete change.")))
            QVERIFY2(customer.details.contains(
                         QStringLiteral("Incomplete change.|1 items of 2 items in the shopping cart "
                                        "changed. The other items could not be changed "
                                        "(completely).")),
                     qPrintable(customer.details.join(QLatin1Char('\n'))));
    }
    QCOMPARE(productsOf(cart), products);
    // Save Order As in server mode wrote no saved order.
    if (way == QLatin1String("saveAsServer")) {
        const std::unique_ptr<QStringList> orders(KpAbstractOrder::getOrders());
        QVERIFY2(!orders->contains(QStringLiteral("Second")), qPrintable(orders->join(QLatin1Char(','))));
    }
    QCOMPARE(!KpPlugin::activePlugin(), ends);
    if (ends) {
        QVERIFY(!editor->editedLine());
        QCOMPARE(mw->currentMode()->objectName(), QStringLiteral("shoppingCartMode"));
    } else {
        // The book stays in the editor and its line in the cart, with its product.
        QCOMPARE(editor->editedLine(), line);
        QVERIFY(cart->orderItems().contains(line));
        QCOMPARE(line->productID(), QStringLiteral("5001"));
        QCOMPARE(stack->currentWidget(), editor->page());
        // Nothing changed: the total stays as it was.
        if (products == QStringList{QStringLiteral("1001"), QStringLiteral("5001")}) {
            QCoreApplication::processEvents();
            QCOMPARE(total->text(), totalBefore);
        }
    }
    // The next start reads the cart as it now is from the current-cart file.
    KpTestSupport::TestCart next;
    next.load(QString(), false);
    QCOMPARE(productsOf(&next), products);
}

// A new photo book of the demo lab in the editor plug-in, with this program as its host: the
// empty picture box on the cover shows its yellow hatched fill, not a blank box.
namespace {

// The demo lab's edition with a new 24-page photo book (5001) of its list in the real editor
// plug-in, the program in server mode (started with a core-API port); the editing and server
// mode end when it goes.
class DemoBookInServerMode
{
public:
    DemoBookInServerMode() : cart(KpTestSupport::freshCart()) {}
    ~DemoBookInServerMode() { leaveTheEditor(); }

    // Shows the main window and opens the book in the editor; false when it could not.
    bool open()
    {
        if (fx.shipped.loadState() != KpApplicationConfig::Loaded)
            return false;
        KpMainWindow* mw = fx.window;
        mw->resize(1400, 1000);
        mw->show();
        if (!QTest::qWaitForWindowExposed(mw))
            return false;
        // The main page, as "Order prints" on the start page shows it.
        KpLumoraController::instance()->changeToMainWindow();
        KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
        if (!book)
            return false;
        line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1, false, -1);
        if (!line)
            return false;
        line->setContainer(container.filename());
        line->setProductID(book->productID());
        KpConfig::instance()->setInDeamonMode(true);
        KpPLUGIN::KpNewComplexProductParameter parameter;
        if (!editor->editOrderItem(line, &parameter))
            return false;
        editor->setFreshlyCreated(true);
        return KpPlugin::activePlugin() != nullptr;
    }

    KpOrder* cart;
    AlbumEdition fx;
    KpCPRContainer container;
    KpOrderItem* line = nullptr;
    KpProductPluginMode* editor = KpProductPluginMode::instance();
};

} // namespace

void TestProgramModes::emptyPictureBoxIsFilledInTheEditor()
{
    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    DemoBookInServerMode book;
    QVERIFY(book.open());
    KpProductPluginMode* editor = book.editor;

    // The editor's page view: the widest graphics view shown on the editor's page.
    QGraphicsView* pageView = nullptr;
    const auto findPageView = [&pageView, editor] {
        QCoreApplication::processEvents();
        for (QGraphicsView* view : editor->page()->findChildren<QGraphicsView*>()) {
            if (view->isVisible() && view->scene() && (!pageView || view->width() > pageView->width()))
                pageView = view;
        }
        return pageView != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findPageView(), 10000);
    // The cover's spread: its left half is the bare cover, its right half holds an empty box.
    // The box's fill is yellow at alpha 100 over the cover's colour.
    const auto yellowFill = [pageView] {
        QCoreApplication::processEvents();
        const QImage shot = pageView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor cover = shot.pixelColor(shot.width() / 4, shot.height() / 2);
        const auto over = [](int page, int fill) { return (fill * 100 + page * 155) / 255; };
        const QColor fill(over(cover.red(), 255), over(cover.green(), 255), over(cover.blue(), 0));
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                if (qAbs(p.red() - fill.red()) <= 3 && qAbs(p.green() - fill.green()) <= 3
                    && qAbs(p.blue() - fill.blue()) <= 3)
                    ++count;
            }
        }
        return count;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(yellowFill() > 1000,
                              qPrintable(QStringLiteral("%1 pixels of the yellow fill").arg(yellowFill())),
                              10000);
}

void TestProgramModes::boxesAtTheCustomersInputWaitInServerMode_data()
{
    // way: how the work that shows the box starts; results: what each box the work shows
    // answered, in turn; boxes: the boxes the customer saw and answered.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("boxes");

    const QString question = QStringLiteral("Remove the picture?");
    const int yes = QMessageBox::Yes;
    const int closedByItself = 1;
    QTest::newRow("a click of the customer: the box waits for the answer")
        << "click" << QList<int>{yes} << QStringList{question};
    QTest::newRow("a key of the customer: the box waits for the answer")
        << "key" << QList<int>{yes} << QStringList{question};
    // The button's shortcut, as the editor's "Remove" has Backspace: the shortcut map takes
    // the key before any key press is delivered.
    QTest::newRow("a shortcut key of the customer: the box waits for the answer")
        << "shortcut" << QList<int>{yes} << QStringList{question};
    // The window system's close of the window (its close button) and a drop the window
    // system hands over (from another program) are the customer's too.
    QTest::newRow("the window's close button: the box waits for the answer")
        << "closeButton" << QList<int>{yes} << QStringList{question};
    QTest::newRow("a drop from another program: the box waits for the answer")
        << "drop" << QList<int>{yes} << QStringList{question};
    QTest::newRow("a close the program makes: the box closes by itself")
        << "programClose" << QList<int>{closedByItself} << QStringList{};
    QTest::newRow("a timer: the box closes by itself")
        << "timer" << QList<int>{closedByItself} << QStringList{};
    // Work that reports back later while a dialog waits for the customer (an order wizard
    // whose sending ends): the customer is in that dialog.
    QTest::newRow("a timer while a dialog waits for the customer: the box waits")
        << "timerOverDialog" << QList<int>{yes} << QStringList{question};
    // A progress display waits for nobody.
    QTest::newRow("a timer while a progress display is up: the box closes by itself")
        << "timerOverProgress" << QList<int>{closedByItself} << QStringList{};
    QTest::newRow("a queued call, as a request of the core API: the box closes by itself")
        << "queued" << QList<int>{closedByItself} << QStringList{};
    // While the customer reads the box of the click, a request shows its own box: that one
    // closes by itself, and the next box of the click waits again.
    QTest::newRow("a request during the customer's box, then the click's next box")
        << "clickWithRequest" << QList<int>{closedByItself, yes, yes}
        << QStringList{question, question};
}

// In server mode (started with a core-API port) nobody waits for the program's boxes, so they
// close by themselves; but a box shown at the customer's own click or key at the window is
// there for the customer, who answers it.
void TestProgramModes::boxesAtTheCustomersInputWaitInServerMode()
{
    QFETCH(QString, way);
    QFETCH(QList<int>, results);
    QFETCH(QStringList, boxes);

    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Remove"), &window);
    button->setShortcut(QKeySequence(Qt::Key_Backspace));
    window.resize(300, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus();

    QList<int> answered;
    const auto ask = [&answered] {
        answered << KpPLUGIN::KpMessageBox::msgBox(
            QMessageBox::Question, QStringLiteral("Remove the picture?"),
            QStringLiteral("The picture is removed from the page."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    };
    bool done = false;
    // The window asks when it is asked to close, and when something is dropped on it.
    window.setAcceptDrops(true);
    EventHook hook(&window, [&](QEvent* event) {
        if (event->type() == QEvent::DragEnter)
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        if (event->type() == QEvent::Close || event->type() == QEvent::Drop) {
            ask();
            done = true;
        }
        if (event->type() == QEvent::Close)
            event->ignore();
    });
    QObject::connect(button, &QPushButton::clicked, &window, [&] {
        if (way == QLatin1String("clickWithRequest"))
            QTimer::singleShot(20, &window, ask);
        ask();
        if (way == QLatin1String("clickWithRequest"))
            ask();
        done = true;
    });

    KpConfig::instance()->setInDeamonMode(true);
    // The message box asks the program's settings, as the program's start has it do.
    KpPLUGIN::KpMessageBox::setDaemonModeQuery([] { return KpConfig::instance()->inDeamonMode(); });
    auto serverModeEnds = qScopeGuard([] {
        KpConfig::instance()->setInDeamonMode(false);
        KpPLUGIN::KpMessageBox::setDaemonModeQuery({});
    });
    // The customer takes the time a person needs to read a box.
    Customer customer({QStringLiteral("Remove the picture?=Yes")}, 300);
    if (way == QLatin1String("click") || way == QLatin1String("clickWithRequest"))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (way == QLatin1String("key"))
        QTest::keyClick(button, Qt::Key_Space);
    else if (way == QLatin1String("shortcut"))
        QTest::keyClick(&window, Qt::Key_Backspace);
    else if (way == QLatin1String("closeButton"))
        window.windowHandle()->close();
    else if (way == QLatin1String("programClose"))
        QTimer::singleShot(0, &window, &QWidget::close);
    else if (way == QLatin1String("drop")) {
        // As the window system hands a drop to the window, outside the program's own work.
        QMimeData data;
        data.setText(QStringLiteral("picture.jpg"));
        const QPointF free(window.width() - 10, window.height() - 10);
        QDragEnterEvent enter(free.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &enter);
        QDropEvent drop(free, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &drop);
    } else if (way == QLatin1String("timer"))
        QTimer::singleShot(0, button, &QPushButton::click);
    else if (way == QLatin1String("timerOverDialog") || way == QLatin1String("timerOverProgress")) {
        QDialog* dialog = way == QLatin1String("timerOverDialog") ? new QDialog(&window)
                                                                  : new QProgressDialog(&window);
        dialog->setModal(true);
        dialog->show();
        QTimer::singleShot(0, button, &QPushButton::click);
        // Closed once the click's work is done.
        QObject::connect(button, &QPushButton::clicked, dialog, &QObject::deleteLater);
    }
    else
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(answered, results);
    QCOMPARE(customer.seen, boxes);
}

void TestProgramModes::editorBoxesAtTheCustomersInputWaitInServerMode_data()
{
    // way: "click" the customer clicks the editor's "Remove all ..." button, "queued" the same
    // click arrives as a queued call; answers, boxes: as in menusWhileABookIsEdited (the
    // editor's choice of what to remove has no title); removed: the backgrounds are gone.
    QTest::addColumn<QString>("way");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("boxes");

    // The choice's first entry, "Remove all Backgrounds", is chosen; the new book has 14
    // backgrounds that may be removed.
    const QString removed = QStringLiteral("14 backgrounds are removed.");
    QTest::newRow("the customer's click: the report waits for the customer")
        << "click" << QStringList{QStringLiteral("=OK"), removed + QStringLiteral("=OK")}
        << QStringList{QString(), removed};
    QTest::newRow("a queued call: the report closes by itself")
        << "queued" << QStringList{QStringLiteral("=OK"), removed + QStringLiteral("=OK")}
        << QStringList{QString()};
}

// The editor plug-in's boxes in server mode: shown at the customer's own click they wait for
// the customer.
void TestProgramModes::editorBoxesAtTheCustomersInputWaitInServerMode()
{
    QFETCH(QString, way);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boxes);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    DemoBookInServerMode book;
    QVERIFY(book.open());
    KpPLUGIN::KpMessageBox::setDaemonModeQuery([] { return KpConfig::instance()->inDeamonMode(); });
    auto queryEnds = qScopeGuard([] { KpPLUGIN::KpMessageBox::setDaemonModeQuery({}); });
    // The editor's "Remove all ..." button, as the host made it for the editor.
    QAbstractButton* removeAll = nullptr;
    const auto findRemoveAll = [&removeAll, &book] {
        QCoreApplication::processEvents();
        for (QAbstractButton* b : book.editor->page()->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && (b->text() == QLatin1String("Remove all ...")
                                   || b->toolTip() == QLatin1String("Remove all ...")))
                removeAll = b;
        }
        return removeAll != nullptr;
    };
    if (!QTest::qWaitFor(findRemoveAll, 10000)) {
        for (QAbstractButton* b : book.editor->page()->findChildren<QAbstractButton*>())
            qDebug() << b->objectName() << b->text() << b->toolTip() << b->isVisible();
    }
    QVERIFY(removeAll);
    {
        Customer customer(answers, 300);
        if (way == QLatin1String("click"))
            QTest::mouseClick(removeAll, Qt::LeftButton);
        else
            QMetaObject::invokeMethod(removeAll, &QAbstractButton::click, Qt::QueuedConnection);
        // The choice, the report answered or closed, and the editor's work after them.
        QTRY_COMPARE_WITH_TIMEOUT(customer.seen.size(), boxes.size(), 10000);
        QTest::qWait(1000);
        QCOMPARE(customer.seen, boxes);
    }
    QVERIFY(KpPlugin::activePlugin());
}

void TestProgramModes::newBookLineHasTheChosenPagesFromTheStart_data()
{
    // print: a 10x15 print is in the cart before (a book then makes the order mixed, and the
    // cart panel brings its notice); before: a book added first, without the editor (its
    // product ID); chosen: the book the customer settled on in the product's wizard; price:
    // the demo lab's price of that book; properties: the values the line shows below its name;
    // notices: the notices of a mixed order the add brought.
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("price");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<int>("notices");

    QTest::newRow("first add, 36 pages, with the notice")
        << true << QString() << "5002" << 3695 << "hard,36" << 1;
    QTest::newRow("first add, 24 pages, with the notice")
        << true << QString() << "5001" << 2995 << "hard,24" << 1;
    QTest::newRow("first add, 36 pages, without the notice")
        << false << QString() << "5002" << 3695 << "hard,36" << 0;
    QTest::newRow("second add, 36 pages after a 24-page book and the notice")
        << true << "5001" << "5002" << 3695 << "hard,36" << 0;
    QTest::newRow("second add, 24 pages after a 36-page book and the notice")
        << true << "5002" << "5001" << 2995 << "hard,24" << 0;
    QTest::newRow("second add, 36 pages after a 36-page book, no print")
        << false << "5002" << "5002" << 3695 << "hard,36" << 0;
}

// A new photo book comes into the cart as the book the customer chose in its wizard: the
// line's price, its page count and the book the editor makes are that book's from the moment
// the line appears, also while the notice of a mixed order holds the program.
void TestProgramModes::newBookLineHasTheChosenPagesFromTheStart()
{
    QFETCH(bool, print);
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(int, price);
    QFETCH(QString, properties);
    QFETCH(int, notices);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    KpOrder* cart = KpTestSupport::freshCart(true);
    AlbumEdition fx;
    QCOMPARE(fx.shipped.loadState(), KpApplicationConfig::Loaded);
    KpMainWindow* mw = fx.window;
    QVERIFY(fx.showActive());
    auto cleanup = qScopeGuard([] {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        leaveTheEditor();
    });

    // What the customer could see of the newest line: as it appears, and while a box is up.
    struct Seen
    {
        QString productID;
        int price;
        QString properties;
    };
    const auto newest = [cart] {
        const QModelIndex last = cart->index(cart->rowCount() - 1);
        return Seen{last.data(KpOrderItem::ProductIDRole).toString(),
                    last.data(KpOrderItem::PriceRole).toInt(),
                    last.data(KpOrderItem::PropertiesRole).toString()};
    };
    QList<Seen> appeared;
    QList<Seen> underNotice;
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxes << box->text();
        if (box->text().startsWith(QStringLiteral("If you order items with different products")))
            underNotice << newest();
        return box->defaultButton();
    });

    if (print)
        QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1011"), 1,
                                       KpImage::findOrCreateImage(KpTestSupport::picturePath(
                                           QStringLiteral("print.jpg"), 1800, 1200))));
    if (!before.isEmpty()) {
        KpPLUGIN::KpNewComplexProductParameter parameter;
        QVERIFY(cart->addComplexProduct(KpProductList::productList()->findProductByID(before),
                                        nullptr, false, parameter, false));
        QCOMPARE(boxes.size(), print ? 1 : 0);
        boxes.clear();
        underNotice.clear();
    }
    const int rows = cart->rowCount();
    QObject::connect(cart, &QAbstractItemModel::rowsInserted, mw,
                     [&] { appeared << newest(); });

    // Done in the product's wizard: the controller adds the chosen product and opens the
    // editor on it.
    QVERIFY(KpLumoraController::instance()->addComplexProduct(chosen));
    QCOMPARE(cart->rowCount(), rows + 1);
    QCOMPARE(boxes.size(), notices);
    QCOMPARE(underNotice.size(), notices);
    QCOMPARE(appeared.size(), 1);
    for (const Seen& seen : appeared + underNotice) {
        QCOMPARE(seen.productID, chosen);
        QCOMPARE(seen.price, price);
        QCOMPARE(seen.properties, properties);
    }
    KpOrderItem* line = cart->orderItems().last();
    QCOMPARE(KpProductPluginMode::instance()->editedLine(), line);
    QCOMPARE(line->productID(), chosen);
    QCOMPARE(line->price(cart->isGenuine()), price);
    // The editor makes the book with the chosen pages.
    QVERIFY(line->container());
    const QString layout = line->container()->path() + QStringLiteral("/layout.xml");
    QTRY_VERIFY(QFileInfo::exists(layout));
    const QString pages = properties.section(QLatin1Char(','), 1);
    QVERIFY2(KpTestSupport::readText(layout).contains(
                 QStringLiteral("page_count=\"%1\"").arg(pages)),
             qPrintable(layout));
}

void TestProgramModes::bookLineOfEveryRoadHasItsPagesFromTheStart_data()
{
    // road: how the 36-page book's line comes into the cart that holds a 10x15 print
    // ("duplicate": the line's copy; "open": Open Order of the saved cart of the print and the
    // book; "start": the next start reads the current cart); notices: the notices of a mixed
    // order that road brings.
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("notices");

    QTest::newRow("a 36-page book duplicated") << "duplicate" << 0;
    QTest::newRow("a saved cart with a 36-page book opened") << "open" << 1;
    QTest::newRow("the next start with a 36-page book in the cart") << "start" << 0;
}

// A book's line that comes into the cart another way than from the product's wizard is its own
// book from the moment it appears as well: 36 pages at 36.95 EUR.
void TestProgramModes::bookLineOfEveryRoadHasItsPagesFromTheStart()
{
    QFETCH(QString, road);
    QFETCH(int, notices);

    const QString folder = QStringLiteral(KP_SOURCE_DIR "/resources/config/");
    const KpApplicationConfig shipped(folder + QStringLiteral("default.xml"));
    QCOMPARE(shipped.loadState(), KpApplicationConfig::Loaded);
    const QMap<QString, QString> edition{
        {QStringLiteral("designID"), QString::number(shipped.designID())},
        {QStringLiteral("has_album"), QStringLiteral("true")}};
    KpOrder* cart = KpTestSupport::freshCart(true);
    auto cleanup = qScopeGuard([] { KpPLUGIN::KpMessageBox::setAnswerPolicy({}); });
    const auto printAndBook = [](KpOrder* into) {
        KpOrderItem* print = KpTestSupport::addLine(
            into, QStringLiteral("1011"), 1,
            KpImage::findOrCreateImage(KpTestSupport::picturePath(QStringLiteral("print.jpg"),
                                                                  1800, 1200)));
        KpPLUGIN::KpNewComplexProductParameter parameter;
        KpOrderItem* book = into->addComplexProduct(
            KpProductList::productList()->findProductByID(QStringLiteral("5002")), nullptr, false,
            parameter, false);
        return print && book && book->productID() == QLatin1String("5002");
    };
    if (road != QLatin1String("duplicate")) {
        // The customer's earlier run left the print and the book as a saved and the current cart.
        EditionFixture earlier(edition, true);
        QVERIFY(printAndBook(cart));
        QVERIFY(cart->save(QStringLiteral("Print and book")));
        QVERIFY(cart->save(QString()));
        if (road == QLatin1String("open"))
            cart->removeAllOrderItems(true);
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    }
    cart = KpTestSupport::freshCart();
    EditionFixture fx(edition, true);
    fx.window->show();
    QVERIFY(QTest::qWaitForWindowActive(fx.window));
    if (road == QLatin1String("duplicate"))
        QVERIFY(printAndBook(cart));

    struct Seen
    {
        QString productID;
        int price;
        QString properties;
    };
    const auto row = [cart](int r) {
        const QModelIndex index = cart->index(r);
        return Seen{index.data(KpOrderItem::ProductIDRole).toString(),
                    index.data(KpOrderItem::PriceRole).toInt(),
                    index.data(KpOrderItem::PropertiesRole).toString()};
    };
    QList<Seen> appeared;
    QList<Seen> underNotice;
    QStringList boxes;
    QObject::connect(cart, &QAbstractItemModel::rowsInserted, fx.window,
                     [&](const QModelIndex&, int first, int) {
                         if (cart->index(first).data(KpOrderItem::ProductIDRole).toString()
                             != QLatin1String("1011"))
                             appeared << row(first);
                     });
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxes << box->text();
        if (box->text().startsWith(QStringLiteral("If you order items with different products")))
            underNotice << row(cart->rowCount() - 1);
        return box->defaultButton();
    });

    if (road == QLatin1String("duplicate"))
        QVERIFY(cart->duplicateItem(1));
    else if (road == QLatin1String("open"))
        QVERIFY(cart->load(QStringLiteral("Print and book"), true));
    else
        QVERIFY(cart->load(QString(), false)); // what the start does

    QCOMPARE(boxes.size(), notices);
    QCOMPARE(underNotice.size(), notices);
    QCOMPARE(appeared.size(), 1);
    for (const Seen& seen : appeared + underNotice) {
        QCOMPARE(seen.productID, QStringLiteral("5002"));
        QCOMPARE(seen.price, 3695);
        QCOMPARE(seen.properties, QStringLiteral("hard,36"));
    }
    const KpOrderItem* book = cart->orderItems().last();
    QCOMPARE(book->productID(), QStringLiteral("5002"));
    QCOMPARE(book->price(cart->isGenuine()), 3695);
}

// The program's own application object, which follows whether an event is the customer's input.
#undef QTEST_MAIN_SETUP
#define QTEST_MAIN_SETUP() QTEST_QAPP_SETUP(KpLumoraApplication) QTEST_DISABLE_KEYPAD_NAVIGATION
QTEST_MAIN(TestProgramModes)
#include "tst_programmodes.moc"

void TestProgramModes::bookNoLongerSoldAskedForByItsID_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("twinSold");
    for (const char* road : { "portal addcomplexproduct(5001)", "saved book opened" }) {
        QTest::addRow("%s, the 36-page book sold", road) << QString::fromLatin1(road) << true;
        QTest::addRow("%s, no book of the name sold", road) << QString::fromLatin1(road) << false;
    }
}

// The lab lists its 24-page photo book (5001) but no longer sells it.  Asked for by its ID (a
// portal button, a saved book opened), the book opens in the real editor as the 36-page book of
// its name the lab sells, and a box says which; where the lab sells no book of the name, no
// editor opens and the box names the book.  Twice in one run, the same.
void TestProgramModes::bookNoLongerSoldAskedForByItsID()
{
    QFETCH(QString, road);
    QFETCH(bool, twinSold);

    if (!editorIsBuilt())
        QSKIP("the product editor is not built");
    const QString listPath = KpTestSupport::configPath(QStringLiteral("productlist.xml"));
    const QByteArray listBefore = KpTestSupport::readFile(listPath);
    QString xml = KpTestSupport::readText(QStringLiteral(KP_SOURCE_DIR "/resources/config/productlist.xml"));
    const auto stopSelling = [&xml](const QString& id) {
        const int at = xml.indexOf(QStringLiteral("<productID>%1</productID>").arg(id));
        const int flag = xml.indexOf(QStringLiteral("<isPurchasable>1</isPurchasable>"), at);
        xml.replace(flag, int(qstrlen("<isPurchasable>1</isPurchasable>")), QStringLiteral("<isPurchasable>0</isPurchasable>"));
    };
    stopSelling(QStringLiteral("5001"));
    if (!twinSold)
        stopSelling(QStringLiteral("5002"));
    KpTestSupport::readCatalogue(xml);
    QVERIFY(!KpProductList::productList()->offeredProduct(QStringLiteral("5001")));

    KpOrder* cart = KpTestSupport::freshCart(true);
    AlbumEdition fx;
    QCOMPARE(fx.shipped.loadState(), KpApplicationConfig::Loaded);
    KpMainWindow* mw = fx.window;
    QVERIFY(fx.showActive());
    auto cleanup = qScopeGuard([&] {
        KpPLUGIN::KpMessageBox::setAnswerPolicy({});
        leaveTheEditor();
        KpTestSupport::writeFile(listPath, listBefore);
        KpProductList::resetInstance();
    });
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxes << box->text() + QLatin1Char('|') + box->informativeText();
        return box->defaultButton();
    });
    const QString told = twinSold
        ? QStringLiteral("Product chosen.|<qt>The lab no longer sells \"Photo book A4 (cover: hard, pages: 24)\". The "
                         "shopping cart takes \"Photo book A4 (cover: hard, pages: 36)\" instead, the product of that "
                         "name the lab sells; the design is kept.</qt>")
        : QStringLiteral("Product not offered.|<qt>The lab no longer sells \"Photo book A4 (cover: hard, pages: 24)\", "
                         "nor another product of that name. It cannot be put into the shopping cart; please choose "
                         "another product.</qt>");

    for (int attempt = 1; attempt <= 2; ++attempt) {
        boxes.clear();
        const int rows = cart->rowCount();
        if (road.startsWith(QLatin1String("portal"))) {
            KpLumoraController::instance()->genericFunction(QStringLiteral("addcomplexproduct(5001)"));
        } else {
            auto* saved = new KpCPRContainer();
            QVERIFY(KpTestSupport::writeFile(saved->path() + QStringLiteral("/productid.txt"), "5001\n"));
            const bool opened = KpLumoraController::instance()->loadContainer(saved, true);
            QCOMPARE(opened, twinSold);
        }
        // Only the box that says what became of the book (the editor's own boxes aside).
        QCOMPARE(boxes.filter(QRegularExpression(QStringLiteral("^Product (chosen|not offered)\\."))),
                 QStringList{ told });
        KpOrderItem* edited = KpProductPluginMode::instance()->editedLine();
        if (!twinSold) {
            QCOMPARE(cart->rowCount(), rows);
            QVERIFY(!edited);
            QVERIFY(!KpPlugin::activePlugin());
            continue;
        }
        QCOMPARE(cart->rowCount(), rows + 1);
        QVERIFY(edited);
        QCOMPARE(edited, cart->orderItems().constLast());
        QCOMPARE(edited->productID(), QStringLiteral("5002"));
        QVERIFY(edited->isOffered());
        QCOMPARE(edited->price(cart->isGenuine()), 3695);
        QVERIFY(KpPlugin::activePlugin());
        // The editor makes the book it was given: the 36-page book.
        const QString productFile = edited->container()->path() + QStringLiteral("/productid.txt");
        QTRY_COMPARE(KpTestSupport::readText(productFile).trimmed(), QStringLiteral("5002"));
        leaveTheEditor();
    }
}
