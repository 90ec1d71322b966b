// The demo lab's main window on a 1400x1000 screen at 150 % text: Qt scales every window by
// 1.5 there, so the window may ask for at most 1400 / 1.5 = 933 pixels of width, in English and
// in German, or its right-hand side (line totals, total price, the order button) lies off the
// screen.

#include "KpApplicationConfig.h"
#include "KpLumoraController.h"
#include "KpLumoraExec.h"
#include "KpMainSplitter.h"
#include "KpInfoDialogOrderHistory.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpModeFactory.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpTestSupport.h"
#include "StartupWindow.h"

#include "KpAbstractProduct.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpNewComplexProductParameter.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpPlugin.h"
#include "KpProductList.h"
#include "KpProductPluginMode.h"
#include "KpProgramMode.h"
#include "KpTestCart.h"

#include <QtCore/QTemporaryDir>

#include <memory>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

// The widest a window may be on a 1400 pixels wide screen at 150 %.
const int widest = 1400 * 2 / 3;

// Every window that opens while it runs, measured once by its title (or its class) and then
// closed: modal ones rejected, others closed.  "title: width / minimum width" per window.
class WindowMeter : public QObject
{
public:
    explicit WindowMeter(QWidget* mainWindow) : mainWindow(mainWindow)
    {
        connect(&timer, &QTimer::timeout, this, &WindowMeter::measure);
        timer.start(20);
    }

    QStringList measured;
    QStringList tooWide;

private:
    void measure()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == mainWindow || !w->isVisible() || qobject_cast<QMenu*>(w)
                || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                continue;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != w)
                continue;
            const QString name = w->windowTitle().isEmpty()
                ? QString::fromLatin1(w->metaObject()->className())
                : w->windowTitle();
            const int width = qMax(w->width(), w->minimumSizeHint().width());
            measured << QStringLiteral("%1: %2 / %3").arg(name).arg(w->width()).arg(w->minimumSizeHint().width());
            if (width > widest || w->minimumWidth() > widest)
                tooWide << measured.last();
            if (auto* dialog = qobject_cast<QDialog*>(w))
                dialog->reject();
            else
                w->close();
            return;
        }
    }

    QWidget* mainWindow;
    QTimer timer;
};

// The demo lab's program with its shipped configuration in a language: the main window as
// the program builds it at its start; everything is taken back at the end.
class LabWindow
{
public:
    // elements: elements of the shipped configuration given other values ("designID",
    // "shoppingcartlayout").
    explicit LabWindow(const QString& language, const QList<QPair<QString, QString>>& elements = {})
    {
        QString xml = KpTestSupport::readText(QStringLiteral(KP_APP_DIR "/Resources/config/default.xml"));
        if (!xml.contains(QStringLiteral("<shoppingcartlayout>2</shoppingcartlayout>")))
            return;
        for (const auto& element : elements) {
            const QRegularExpression shipped(QStringLiteral("<%1>[^<]*</%1>").arg(element.first));
            if (!xml.contains(shipped))
                return;
            xml.replace(shipped, QStringLiteral("<%1>%2</%1>").arg(element.first, element.second));
        }
        for (const char* element : { "language", "qtlanguage", "trsourcelanguage" }) {
            const QString name = QString::fromLatin1(element);
            xml.replace(QRegularExpression(QStringLiteral("<%1>[a-z]*</%1>").arg(name)),
                        QStringLiteral("<%1>%2</%1>").arg(name, language));
        }
        const QString path = dir.filePath(QStringLiteral("default.xml"));
        if (!KpTestSupport::writeFile(path, xml.toUtf8()))
            return;
        KpApplicationConfig::setInstance(new KpApplicationConfig(path));
        KpTR::setSourceLanguage(language);
        main = std::make_unique<StartupWindow>();
        window = main->window;
        factory = main->factory;
    }
    ~LabWindow()
    {
        main.reset();
        KpTR::setSourceLanguage(QStringLiteral("en"));
    }

    QTemporaryDir dir;
    std::unique_ptr<StartupWindow> main;
    KpOfflineClientFactory* factory = nullptr;
    KpMainWindow* window = nullptr;
};

// The main window's own size on a screen large enough for it.
const QSize defaultSize(1024, 725);
// The whole screen of 1400 x 1000 pixels at 150 %.
const QSize wholeScreen(widest, 1000 * 2 / 3);

// The part of a widget that its window shows: its rectangle cut by every widget around it.
QRect seenPart(QWidget* w, QWidget* window)
{
    QRect seen = w->rect();
    for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
        seen.translate(p->pos());
        seen &= p->parentWidget()->rect();
    }
    return seen;
}

QString described(QWidget* w)
{
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text();
    return text.isEmpty() ? w->objectName() : text;
}

// What does not fit when the main window has the given size: the window asking for more room,
// a column of the splitter outside the window or over its neighbour, a middle column that
// changed its width, a button or label of the splitter cut off, cart captions over each
// other.  Empty when everything fits.
QStringList misfits(QWidget* window, QSize size, int middleWidth)
{
    QStringList found;
    // Once the layouts have settled: the product editor lays itself out in steps, later
    // than its page is shown when the machine is busy.
    QTest::qWaitFor([window, size] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return window->minimumSizeHint().width() <= size.width();
    }, 3000);
    const int asked = window->minimumSizeHint().width();
    if (asked > size.width())
        found << QStringLiteral("the window asks for %1 pixels").arg(asked);
    window->resize(size);
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    KpMainSplitter* splitter = KpMainSplitter::instance();
    QBoxLayout* columns = splitter->columns();
    QRect before;
    QStringList widths;
    for (int i = 0; i < columns->count(); ++i) {
        QWidget* column = columns->itemAt(i)->widget();
        if (!column || column->isHidden())
            continue;
        const QRect inWindow(column->mapTo(window, QPoint(0, 0)), column->size());
        widths << QStringLiteral("%1 %2 (asks %3)").arg(column->objectName()).arg(column->width())
                      .arg(qMax(column->minimumWidth(), column->minimumSizeHint().width()));
        if (!window->rect().contains(inWindow))
            found << QStringLiteral("column %1 lies at %2 to %3 of %4").arg(column->objectName())
                         .arg(inWindow.left()).arg(inWindow.right()).arg(window->width());
        if (before.isValid() && inWindow.left() <= before.right())
            found << QStringLiteral("column %1 starts at %2, over its neighbour ending at %3")
                         .arg(column->objectName()).arg(inWindow.left()).arg(before.right());
        before = inWindow;
    }
    if (QWidget* middle = window->findChild<QWidget*>(QStringLiteral("middleColumn"))) {
        if (middle->width() != middleWidth)
            found << QStringLiteral("the middle column is %1 pixels wide, was %2").arg(middle->width()).arg(middleWidth);
        for (QAbstractButton* button : middle->findChildren<QAbstractButton*>()) {
            if (button->width() < button->sizeHint().width())
                found << QStringLiteral("\"%1\" is %2 pixels wide, its text %3").arg(button->text())
                             .arg(button->width()).arg(button->sizeHint().width());
        }
    }
    // Buttons and texts of the splitter are seen whole (not those scrolled in a view).
    QList<QWidget*> shown;
    for (QWidget* w : splitter->findChildren<QWidget*>()) {
        if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)) && w->isVisible()
            && !described(w).isEmpty())
            shown << w;
    }
    for (QWidget* w : std::as_const(shown)) {
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != splitter; p = p->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
            scrolled |= area && area->viewport() == p;
        }
        if (scrolled)
            continue;
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (seenPart(w, window) != inWindow)
            found << QStringLiteral("\"%1\" cut off (%2 to %3 of %4)").arg(described(w))
                         .arg(inWindow.left()).arg(inWindow.right()).arg(window->width());
    }
    // The cart's column captions stand apart.
    if (QWidget* head = window->findChild<QWidget*>(QStringLiteral("headLine")); head && head->isVisible()) {
        const QList<QLabel*> captions = head->findChildren<QLabel*>();
        for (int i = 0; i < captions.size(); ++i) {
            for (int j = i + 1; j < captions.size(); ++j) {
                if (captions[i]->isVisible() && captions[j]->isVisible()
                    && captions[i]->geometry().intersects(captions[j]->geometry()))
                    found << QStringLiteral("captions \"%1\" and \"%2\" over each other")
                                 .arg(captions[i]->text(), captions[j]->text());
            }
        }
    }
    if (!found.isEmpty())
        found << QStringLiteral("(columns: %1)").arg(widths.join(QStringLiteral(", ")));
    return found;
}

// The editor's own boxes close themselves (server mode) until the guard ends; the guard then
// leaves a product still in the editor, ends server mode and unloads the editor.
auto editorBoxesCloseThemselves()
{
    KpConfig::instance()->setInDeamonMode(true);
    return qScopeGuard([] {
        if (KpProductPluginMode::instance()->editedLine())
            KpProductPluginMode::instance()->prepareLeave(false);
        KpConfig::instance()->setInDeamonMode(false);
        KpPlugin::unloadAll();
    });
}

} // namespace

class TestMainWindowWidth : public QObject
{
    Q_OBJECT

public:
    // The virtual screen is 1400 x 1000 pixels at 150 %: 933 x 667 for the windows.
    static void initMain()
    {
        KpTestSupport::useOffscreenScreen(1400, 1000);
        qputenv("QT_SCALE_FACTOR", "1.5");
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), widest);
        // The demo lab's installed resources (start page, icons, texts).
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
        QVERIFY(home.isValid());
        KpTestSupport::useTestHome(home.path());
        KpTestSupport::useInstallRoot(QStringLiteral(KP_APP_DIR));
    }

    void everyWindowFitsInGerman_data();
    void everyWindowFitsInGerman();

    void fitsTheScreenAtLargeText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("addAll");
        QTest::addColumn<double>("fontScale");
        // The toolkit's own font, and one a fifth larger (the desktop's font on many systems).
        QTest::newRow("English") << "en" << "Add all" << 1.0;
        QTest::newRow("German") << "de" << "Alle Hinzufügen" << 1.0;
        QTest::newRow("English, larger font") << "en" << "Add all" << 1.2;
        QTest::newRow("German, larger font") << "de" << "Alle Hinzufügen" << 1.2;
    }

    void fitsTheScreenAtLargeText()
    {
        QFETCH(QString, language);
        QFETCH(QString, addAll);
        QFETCH(double, fontScale);
        const QFont font = QApplication::font();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(larger);
        auto fontBack = qScopeGuard([font] { QApplication::setFont(font); });
        // The shipped configuration in the language asked for.
        LabWindow lab(language);
        QVERIFY(lab.window);
        KpMainWindow* window = lab.window;
        KpPLUGIN::KpMessageBox::setAnswerPolicy(
            [](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* { return box->defaultButton(); });
        lab.factory->createMainScreen(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // From the start page to the pictures and the cart, as "Order prints" does.
        KpLumoraController::instance()->changeToMainWindow();
        QVERIFY(window->findChild<QWidget*>(QStringLiteral("mainPage"))->isVisible());

        auto* copyAll = window->findChild<QPushButton*>(QStringLiteral("copy_all"));
        QVERIFY(copyAll);
        QCOMPARE(copyAll->text(), addAll);
        const int width = window->minimumSizeHint().width();
        QVERIFY2(width <= 1400 * 2 / 3, qPrintable(QStringLiteral("the main window asks for %1 pixels").arg(width)));

        // Made as narrow as it allows, the window keeps every button of the picture side's row
        // whole and inside the side.
        window->resize(window->minimumSizeHint().width(), window->height());
        QTest::qWait(50);
        auto* markMove = window->findChild<QPushButton*>(QStringLiteral("mark_move"));
        QVERIFY(markMove);
        for (QPushButton* button : { copyAll, markMove }) {
            QVERIFY2(button->width() >= button->minimumSizeHint().width(), qPrintable(button->text()));
            const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
            QVERIFY2(window->rect().contains(inWindow), qPrintable(button->text()));
        }
    }

    void columnsFitTheirWindowOverEditorRoundTrips_data();
    void columnsFitTheirWindowOverEditorRoundTrips();

private:
    QTemporaryDir home;
};

void TestMainWindowWidth::everyWindowFitsInGerman_data()
{
    // A menu entry of the main window ("menu") or a command of the portal's buttons
    // ("command"), and the window it opens.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("road");
    QTest::newRow("Open Order...") << "menu" << "order.open";
    QTest::newRow("Save Order As...") << "menu" << "order.saveAs";
    QTest::newRow("Delete Order...") << "menu" << "order.delete";
    QTest::newRow("Order History: the login") << "menu" << "order.history";
    QTest::newRow("Order History: the list") << "history" << QString();
    QTest::newRow("Preferences") << "menu" << "update.preferences";
    QTest::newRow("Price List") << "menu" << "help.priceList";
    QTest::newRow("Shipping cost") << "menu" << "help.shippingCost";
    QTest::newRow("Terms and conditions") << "menu" << "help.terms";
    QTest::newRow("Help") << "menu" << "help.help";
    QTest::newRow("Configuration") << "menu" << "help.configuration";
    QTest::newRow("About") << "menu" << "help.about";
    QTest::newRow("Report error...") << "menu" << "help.reportError";
    QTest::newRow("Reset application") << "menu" << "help.resetApplication";
    QTest::newRow("Open > Product...") << "menu" << "file.open.product";
    QTest::newRow("Open > Directory...") << "menu" << "file.open.directory";
    QTest::newRow("Open > File...") << "menu" << "file.open.file";
    QTest::newRow("Open > Album...") << "menu" << "file.open.album";
    QTest::newRow("New Album...") << "menu" << "album.new";
    QTest::newRow("stores") << "command" << "dealerlist";
    QTest::newRow("image quality") << "command" << "qualityInfo";
    QTest::newRow("contact") << "command" << "contact";
    QTest::newRow("privacy") << "command" << "privacy";
    QTest::newRow("imprint") << "command" << "imprint";
    QTest::newRow("order online: the order wizard") << "command" << "orderinternet";
    QTest::newRow("order on CD: the CD wizard") << "command" << "ordercd";
    QTest::newRow("add a product") << "command" << "addcomplexproductdialog";
    QTest::newRow("a photo book's properties") << "command" << "addcomplexproductwizard(5001)";
    // The main window itself with a photo book open in the product editor.
    QTest::newRow("the product editor") << "editor" << "5001";
}

// The demo lab's program in German on a 1400 pixels wide screen at 150 %: every window and
// dialog its menus and buttons open is at most 933 pixels wide, and can be made so.
void TestMainWindowWidth::everyWindowFitsInGerman()
{
    QFETCH(QString, kind);
    QFETCH(QString, road);
    LabWindow lab(QStringLiteral("de"));
    QVERIFY(lab.window);
    KpMainWindow* window = lab.window;
    // With the lab's style sheets, as the program applies them at its start.
    KpLumoraExec::applyStyleSheets();
    QVERIFY(!qApp->styleSheet().isEmpty());
    auto sheetsBack = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    lab.factory->createMainScreen(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // A cart of one print, so that the order wizards open.
    KpOrder* cart = KpTestSupport::freshCart();
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                   KpImage::findOrCreateImage(KpTestSupport::picturePath(QStringLiteral("print.jpg")))));

    if (kind == QLatin1String("editor")) {
        if (!QFileInfo::exists(QStringLiteral(KP_APP_DIR "/Plugins/Kpfun/version.txt")))
            QSKIP("the product editor is not built");
        KpAbstractProduct* book = KpProductList::productList()->findProductByID(road);
        QVERIFY(book);
        KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr,
                                           1, false, -1);
        KpCPRContainer container;
        line->setContainer(container.filename());
        line->setProductID(road);
        // The editor's own boxes close themselves.
        const auto editorClosed = editorBoxesCloseThemselves();
        // From the start page, as its "Photo book" button does.
        KpLumoraController::instance()->changeToMainWindow();
        KpPLUGIN::KpNewComplexProductParameter parameter;
        QVERIFY(KpProductPluginMode::instance()->editOrderItem(line, &parameter));
        QCOMPARE(window->currentMode()->number(), 7);
        QTest::qWait(50);
        // Once its layouts have settled.
        QTRY_VERIFY2_WITH_TIMEOUT(window->minimumSizeHint().width() <= widest,
                                  qPrintable(QStringLiteral("the main window with the editor asks for %1 pixels")
                                                 .arg(window->minimumSizeHint().width())),
                                  2000);
        const int width = window->minimumSizeHint().width();
        QVERIFY2(width <= widest, qPrintable(QStringLiteral("the main window with the editor asks for %1 pixels").arg(width)));
        // Made as narrow as it allows, every button and tool button of the editor is seen
        // whole: inside the window and inside every widget around it (a panel wider than its
        // place is cut off by the one that holds it).
        window->resize(width, window->height());
        QTest::qWait(50);
        QStringList outside;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible())
                continue;
            QRect seen = button->rect();
            for (QWidget* w = button; w && w != window; w = w->parentWidget()) {
                seen.translate(w->pos());
                seen &= w->parentWidget()->rect();
            }
            const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
            if (seen != inWindow)
                outside << QStringLiteral("%1 (%2 to %3 of %4)")
                               .arg(button->text().isEmpty() ? (button->toolTip().isEmpty() ? button->objectName() : button->toolTip()) : button->text())
                               .arg(inWindow.left()).arg(inWindow.right()).arg(window->width());
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
        return;
    }

    if (kind == QLatin1String("history")) {
        // The list as it opens after the login (the login itself is the row before).
        KpInfoDialogOrderHistory history(window);
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        QTest::qWait(50);
        const QRect screen = history.screen()->availableGeometry();
        QVERIFY2(screen.contains(history.frameGeometry()),
                 qPrintable(QStringLiteral("the order history lies at %1,%2, %3 x %4")
                                .arg(history.frameGeometry().x()).arg(history.frameGeometry().y())
                                .arg(history.frameGeometry().width()).arg(history.frameGeometry().height())));
        QVERIFY2(history.minimumSizeHint().width() <= widest,
                 qPrintable(QStringLiteral("the order history asks for %1 pixels").arg(history.minimumSizeHint().width())));
        return;
    }

    WindowMeter meter(window);
    if (kind == QLatin1String("menu")) {
        QAction* entry = window->action(road);
        QVERIFY2(entry, qPrintable(road));
        entry->trigger();
    } else {
        KpLumoraController::instance()->genericFunction(road);
    }
    // Windows that are not modal are measured once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(!meter.measured.isEmpty(), 5000);
    QTest::qWait(100);
    qDebug().noquote() << meter.measured.join(QStringLiteral(" | "));
    QVERIFY2(meter.tooWide.isEmpty(), qPrintable(meter.tooWide.join(QStringLiteral(" | "))));
}

void TestMainWindowWidth::columnsFitTheirWindowOverEditorRoundTrips_data()
{
    QTest::addColumn<QString>("designID");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("language");
    // Whether the edition has the product-editor mode (else the editor is refused with a box).
    QTest::addColumn<bool>("editor");
    // The window's size: its own, or the whole screen of 1400 pixels at 150 %.
    QTest::addColumn<QSize>("size");
    // Layout 3 and 4: the middle column of "Add selected" and "Add all" between the pictures
    // and the cart.
    QTest::newRow("standard, layout 3") << "-1" << "3" << "en" << false << defaultSize;
    QTest::newRow("standard, layout 3, German") << "-1" << "3" << "de" << false << defaultSize;
    QTest::newRow("10003, layout 3") << "10003" << "3" << "en" << true << defaultSize;
    QTest::newRow("10004, layout 3") << "10004" << "3" << "en" << true << defaultSize;
    QTest::newRow("10004, layout 3, German") << "10004" << "3" << "de" << true << defaultSize;
    QTest::newRow("10002, layout 3") << "10002" << "3" << "en" << true << defaultSize;
    QTest::newRow("10004, layout 4") << "10004" << "4" << "en" << true << defaultSize;
    QTest::newRow("10004, layout 4, German") << "10004" << "4" << "de" << true << defaultSize;
    QTest::newRow("standard, layout 4") << "-1" << "4" << "en" << false << defaultSize;
    // Two columns.
    QTest::newRow("10003, layout 1") << "10003" << "1" << "en" << true << defaultSize;
    QTest::newRow("10003, layout 2") << "10003" << "2" << "en" << true << defaultSize;
    QTest::newRow("10004, layout 2, German") << "10004" << "2" << "de" << true << defaultSize;
    QTest::newRow("10004, layout 1") << "10004" << "1" << "en" << true << defaultSize;
    QTest::newRow("10002, layout 2") << "10002" << "2" << "en" << true << defaultSize;
    QTest::newRow("standard, layout 1") << "-1" << "1" << "en" << false << defaultSize;
    QTest::newRow("standard, layout 2, German") << "-1" << "2" << "de" << false << defaultSize;
    // The whole screen of 1400 pixels at 150 % in German, three columns in every edition;
    // two columns and English alongside.
    const struct {
        const char* edition;
        const char* designID;
        bool editor;
    } editions[] = {{"standard", "-1", false}, {"10002", "10002", true}, {"10003", "10003", true},
                    {"10004", "10004", true},
                    {"10000", "10000", false}, {"10001", "10001", false}, {"10005", "10005", false}};
    for (const auto& edition : editions) {
        for (const char* layout : {"3", "4"}) {
            QTest::addRow("%s, layout %s, German, whole screen", edition.edition, layout)
                << edition.designID << layout << "de" << edition.editor << wholeScreen;
        }
    }
    QTest::newRow("10004, layout 3, whole screen") << "10004" << "3" << "en" << true << wholeScreen;
    QTest::newRow("10004, layout 2, German, whole screen") << "10004" << "2" << "de" << true << wholeScreen;
}

// The main screen at the window's own size of 1024 pixels or on the whole screen, before the
// product editor, while a photo book is edited and after leaving it ("Put in Basket", then a
// second book cancelled): the columns stay inside the window and apart, the middle column
// keeps its width, every button and text is seen whole.
void TestMainWindowWidth::columnsFitTheirWindowOverEditorRoundTrips()
{
    QFETCH(QString, designID);
    QFETCH(QString, layout);
    QFETCH(QString, language);
    QFETCH(bool, editor);
    QFETCH(QSize, size);
    if (editor && !QFileInfo::exists(QStringLiteral(KP_APP_DIR "/Plugins/Kpfun/version.txt")))
        QSKIP("the product editor is not built");
    LabWindow lab(language, {{QStringLiteral("designID"), designID}, {QStringLiteral("shoppingcartlayout"), layout}});
    QVERIFY(lab.window);
    KpMainWindow* window = lab.window;
    KpLumoraExec::applyStyleSheets();
    auto sheetsBack = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QStringList boxes;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&boxes](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        boxes << box->text();
        return box->defaultButton();
    });
    lab.factory->createMainScreen(window);
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    KpLumoraController::instance()->changeToMainWindow();
    KpOrder* cart = KpTestSupport::freshCart();
    QVERIFY(KpTestSupport::addLine(cart, QStringLiteral("1001"), 1,
                                   KpImage::findOrCreateImage(KpTestSupport::picturePath(QStringLiteral("print.jpg")))));
    QWidget* middle = window->findChild<QWidget*>(QStringLiteral("middleColumn"));
    QCOMPARE(middle != nullptr, layout.toInt() >= 3);
    QTest::qWait(50);
    const int middleWidth = middle ? middle->width() : 0;
    QStringList found = misfits(window, size, middleWidth);
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("before the editor: ") + found.join(QStringLiteral("; "))));

    const auto editorClosed = editorBoxesCloseThemselves();
    KpAbstractProduct* book = KpProductList::productList()->findProductByID(QStringLiteral("5001"));
    QVERIFY(book);
    for (int trip = 1; trip <= 2; ++trip) {
        KpOrderItem* line = cart->addImage(true, KpImagePtr(), book->name(), KpCropRect(), nullptr, 1, false, -1);
        KpCPRContainer container;
        line->setContainer(container.filename());
        line->setProductID(QStringLiteral("5001"));
        KpPLUGIN::KpNewComplexProductParameter parameter;
        boxes.clear();
        const bool opened = KpProductPluginMode::instance()->editOrderItem(line, &parameter);
        if (!editor) {
            QVERIFY(!opened);
            QCOMPARE(boxes, QStringList{language == QLatin1String("de")
                                            ? QStringLiteral("Dieses Produkt kann in dieser Programmversion nicht bearbeitet werden.")
                                            : QStringLiteral("This product cannot be edited in this version of the program.")});
            cart->removeImageWrapper(line, true);
        } else {
            QVERIFY(opened);
            KpProductPluginMode::instance()->setFreshlyCreated(true);
            QCOMPARE(window->currentMode()->number(), 7);
            QTest::qWait(200);
            found = misfits(window, size, middleWidth);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("in the editor, round trip %1: ").arg(trip)
                                                 + found.join(QStringLiteral("; "))));
            // Out through "Put in Basket", the second time cancelled. The editor's own boxes
            // (its library answers to no policy of the host's) are answered as a user would:
            // the content check with its default button "Put in Basket", the question on
            // cancelling with "Dismiss changes".
            KpConfig::instance()->setInDeamonMode(false);
            QStringList editorBoxes;
            QTimer answerer;
            QObject::connect(&answerer, &QTimer::timeout, [&editorBoxes] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible())
                    return;
                editorBoxes << box->text();
                QAbstractButton* choice = box->defaultButton();
                for (QAbstractButton* b : box->buttons()) {
                    if (box->buttonRole(b) == QMessageBox::DestructiveRole)
                        choice = b;
                }
                if (choice)
                    choice->click();
                else
                    box->reject();
            });
            answerer.start(20);
            const bool left = KpPlugin::endEdit(trip == 2);
            answerer.stop();
            KpConfig::instance()->setInDeamonMode(true);
            QVERIFY2(left, qPrintable(editorBoxes.join(QStringLiteral(" | "))));
            // The empty book is reported incomplete on "Put in Basket"; the untouched book
            // is cancelled without a question; the host showed no box of its own.
            const bool german = language == QLatin1String("de");
            QCOMPARE(editorBoxes, trip == 1 ? QStringList{german ? QStringLiteral("Fotobuch ist unvollständig.")
                                                                 : QStringLiteral("Photobook is incomplete.")}
                                            : QStringList());
            QCOMPARE(boxes, QStringList());
            QCoreApplication::sendPostedEvents(window);
            QVERIFY(!KpPlugin::activePlugin());
            QCOMPARE(window->currentMode()->objectName(), QStringLiteral("shoppingCartMode"));
        }
        found = misfits(window, size, middleWidth);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("after round trip %1: ").arg(trip)
                                             + found.join(QStringLiteral("; "))));
    }
}

QTEST_MAIN(TestMainWindowWidth)
#include "tst_mainwindowwidth.moc"
