// Button panels built from the design file: the grammar of a panel, the commands the buttons
// hand to the command interpreter, picture and image buttons, hover rules, backgrounds and
// price tags.

#include "PanelsFixture.h"

#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpControllerWidget.h"
#include "KpLumoraController.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpProductList.h"
#include "KpPushButton.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QLineEdit>
#include <QtTest>

namespace {

// The layout tree of a panel as a text: H[...] and V[...] for rows and columns, b:name for
// a button, sp:n for a spacing, st:n for a stretch.
QString describe(QLayout* layout)
{
    // A null layout gives "-", which tells a panel with no layout at all from one whose layout is
    // empty, "H[]".
    if (!layout)
        return QStringLiteral("-");
    QStringList parts;
    QBoxLayout* box = qobject_cast<QBoxLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // An item is a widget, a layout or a spacer. Images get "b:" as well, since the text takes
        // any widget by its object name.
        if (item->widget()) {
            parts << QStringLiteral("b:") + item->widget()->objectName();
        } else if (item->layout()) {
            parts << describe(item->layout());
        } else if (QSpacerItem* spacer = item->spacerItem()) {
            // A box layout keeps a spacing as the width of its spacer in a row and as its height
            // in a column, so the direction decides which side is read. A layout that is no box
            // counts as a row.
            const bool horizontal = !box || box->direction() == QBoxLayout::LeftToRight;
            // A stretch is a spacer that may expand along the box, a spacing has a fixed size
            // there. The factor of a stretch is not in the spacer; the box keeps it by item index.
            const bool expanding = (horizontal ? spacer->sizePolicy().horizontalPolicy()
                                               : spacer->sizePolicy().verticalPolicy())
                                   & QSizePolicy::ExpandFlag;
            if (expanding)
                parts << QStringLiteral("st:%1").arg(box ? box->stretch(i) : 0);
            else
                parts << QStringLiteral("sp:%1").arg(horizontal ? spacer->sizeHint().width()
                                                                : spacer->sizeHint().height());
        }
    }
    // A column with a stretch of 2 above a row of the buttons a and b reads "V[st:2,H[b:a,b:b]]".
    const bool vertical = box && box->direction() == QBoxLayout::TopToBottom;
    return (vertical ? QStringLiteral("V[") : QStringLiteral("H[")) + parts.join(QLatin1Char(','))
           + QLatin1Char(']');
}

// The names come in the order of panelButtons(), so a comparison with a list checks the order of
// the buttons too.
QStringList buttonNames(const KpControllerWidget& panel)
{
    QStringList names;
    for (const KpPlainPushButton* b : panel.panelButtons())
        names << b->objectName();
    return names;
}

// Returns the first button of that name, or null if there is none. Several callers use the result
// unchecked, so the name must be in the panel's present content. Fetch the button again after a
// command or setContent() has refilled the panel, because the old one is deleted later.
KpPlainPushButton* button(const KpControllerWidget& panel, const QString& name)
{
    for (KpPlainPushButton* b : panel.panelButtons()) {
        if (b->objectName() == name)
            return b;
    }
    return nullptr;
}

// Moves the mouse onto a button: the button gets its enter event.
void hover(QWidget* widget)
{
    // The event goes straight to the widget and is handled before sendEvent() returns, so a test
    // can check the effect on its next line. The real mouse pointer plays no part.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &enter);
}

} // namespace

class TestButtonPanels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void grammar_data();
    void grammar();
    void emptyNameMeansPortal();
    void missingPanelLeavesThePanelAsItIs();
    void nestingLimit_data();
    void nestingLimit();
    void rebuildKeepsTheInstalledLayout();
    void commandsRunThroughTheInterpreter();
    void unknownCommandsAreRefused();
    void imageButtonsNeverClick();
    void imageButtonsTakeNoKey_data();
    void imageButtonsTakeNoKey();
    void iconButtonsShowOnlyTheirPicture();
    void hoverRetargetsAnotherButton();
    void hoverKeepsForeignConnectionsAndAddsNoObjects();
    void backgrounds();
    void portalPicturePosition();
    void priceTagText_data();
    void priceTagText();
    void priceTagOnTheButtonPicture();

private:
    // Made first in init() and deleted last in cleanup(), so the pages live wholly within its
    // lifetime.
    PanelsEnvironment* env = nullptr;
    // Owns its pages as their parent, so deleting it deletes mainPage and, where a test made one,
    // portal.
    QStackedWidget* stack = nullptr;
    QWidget* mainPage = nullptr;
    // Set only by the tests that install their panel as the controller's portal. The stack is its
    // parent and deletes it; the pointer stays null in the other tests.
    KpControllerWidget* portal = nullptr;
};

void TestButtonPanels::init()
{
    env = new PanelsEnvironment();
    // The pages the interpreter switches between, as the main screen sets them.
    stack = new QStackedWidget();
    mainPage = new QWidget(stack);
    stack->addWidget(mainPage);
    // The controller is one shared instance that outlives each test. It gets plain pointers to the
    // pages here, which cleanup() has to take back.
    KpLumoraController* controller = KpLumoraController::instance();
    controller->pageStack = stack;
    controller->mainPage = mainPage;
}

// Qt Test calls this after every test function, also after one that a failed check has ended
// early. Whatever a test leaves on the heap in these fields is therefore freed here and not in the
// test.
void TestButtonPanels::cleanup()
{
    KpLumoraController* controller = KpLumoraController::instance();
    // The controller's pointers are cleared before the stack goes, otherwise it would hold
    // pointers to deleted pages until the next init().
    controller->pageStack = nullptr;
    controller->mainPage = nullptr;
    controller->portalWidget = nullptr;
    delete stack;
    stack = nullptr;
    portal = nullptr;
    delete env;
    env = nullptr;
}

// Each row gives the panels of the design file, the expected layout in the notation of describe(),
// the button names in document order and the expected isEmpty().
void TestButtonPanels::grammar_data()
{
    QTest::addColumn<QString>("panels");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("empty");

    // The outer H is the panel itself. Its column holds the stretch of 2, a row with a, 20 pixels
    // and b, and a row whose only item is a column with the image c. The image is listed among the
    // buttons.
    QTest::newRow("nesting")
        << "<portal><column><element type=\"stretch\" size=\"2\"/>"
           "<row><element type=\"button\" name=\"a\" tooltip=\"A\"/><element type=\"spacing\" size=\"20\"/>"
           "<element type=\"button\" name=\"b\" tooltip=\"B\"/></row>"
           "<row><column><element type=\"image\" name=\"c\"/></column></row></column></portal>"
        << "H[V[st:2,H[b:a,sp:20,b:b],H[V[b:c]]]]" << QStringList{"a", "b", "c"} << false;
    // An unknown node takes its content with it: the button inside the frame does not show up.
    // Elements of an unknown type or of none leave no item in the layout either.
    QTest::newRow("unknown nodes are passed over")
        << "<portal><!-- a comment -->text<frame><element type=\"button\" name=\"hidden\"/></frame>"
           "<element type=\"slider\" name=\"s\"/><element name=\"typeless\"/>"
           "<element type=\"button\" name=\"a\"/></portal>"
        << "H[b:a]" << QStringList{"a"} << false;
    // "12px" counts as 0 and not as 12, and an absent size is 0 too. The items themselves stay in
    // the layout, so a bad number never shifts the positions of the others.
    QTest::newRow("malformed numbers count as 0")
        << "<portal><element type=\"spacing\" size=\"12px\"/><element type=\"stretch\" size=\"x\"/>"
           "<element type=\"spacing\"/><element type=\"button\" name=\"a\"/></portal>"
        << "H[sp:0,st:0,sp:0,b:a]" << QStringList{"a"} << false;
    // A panel that is there but has no content still gets a layout, "H[]". Only a panel that is
    // not found leaves the widget without one.
    QTest::newRow("empty panel") << "<portal/>" << "H[]" << QStringList() << true;
    // Empty means without buttons, not without layout items: this panel has a spacing and a row
    // and still counts as empty. The background adds no item.
    QTest::newRow("spacings, stretches and backgrounds only")
        << "<portal><background window=\"\" portal=\"\"/><element type=\"spacing\" size=\"5\"/>"
           "<row><element type=\"stretch\" size=\"1\"/></row></portal>"
        << "H[sp:5,H[st:1]]" << QStringList() << true;
    QTest::newRow("the first panel of the name wins; the root's own name is not compared")
        << "<portal><element type=\"button\" name=\"first\"/></portal>"
           "<portal><element type=\"button\" name=\"second\"/></portal>"
        << "H[b:first]" << QStringList{"first"} << false;
}

void TestButtonPanels::grammar()
{
    QFETCH(QString, panels);
    QFETCH(QString, layout);
    QFETCH(QStringList, buttons);
    QFETCH(bool, empty);

    env->writePortal(panels);
    KpControllerWidget panel(QStringLiteral("portal"));
    QCOMPARE(panel.objectName(), QStringLiteral("portal"));
    // The layout installed on the widget and the one the panel hands out have to be the same
    // object, because rebuildKeepsTheInstalledLayout() relies on that pointer staying valid.
    QCOMPARE(panel.layout(), panel.layoutOfPanel());
    QCOMPARE(describe(panel.layout()), layout);
    QCOMPARE(buttonNames(panel), buttons);
    QCOMPARE(panel.isEmpty(), empty);
    // Rows and columns are layouts and no widgets, so a button has the panel as its parent however
    // deep it is nested.
    for (KpPlainPushButton* b : panel.panelButtons())
        QCOMPARE(b->parentWidget(), &panel);
    // The top layout adds no gaps or margins of its own, which leaves the spacings of the design
    // file as the distances between its items.
    const QBoxLayout* top = panel.layoutOfPanel();
    QCOMPARE(top->spacing(), 0);
    QCOMPARE(top->contentsMargins(), QMargins(0, 0, 0, 0));
}

void TestButtonPanels::emptyNameMeansPortal()
{
    env->writePortal("<portal><element type=\"button\" name=\"p\"/></portal>"
                     "<footer><element type=\"button\" name=\"f\"/></footer>");
    // The braces are needed: with round brackets, KpControllerWidget panel(QString()) would
    // declare a function and not an object.
    KpControllerWidget panel{QString()};
    QCOMPARE(buttonNames(panel), QStringList{"p"});
    // The object name is "portal" whatever the content.
    KpControllerWidget footer(QStringLiteral("footer"));
    QCOMPARE(footer.objectName(), QStringLiteral("portal"));
    QCOMPARE(buttonNames(footer), QStringList{"f"});
}

void TestButtonPanels::missingPanelLeavesThePanelAsItIs()
{
    env->writePortal("<portal><element type=\"button\" name=\"p\"/></portal>");
    KpControllerWidget missing(QStringLiteral("order"));
    // No layout is installed when the constructor finds no panel of the name, and isEmpty() must
    // cope with that null layout.
    QVERIFY(!missing.layout());
    QVERIFY(missing.isEmpty());

    KpControllerWidget panel(QStringLiteral("portal"));
    // A failed setContent() returns null and keeps the old buttons, so a wrong panel name in a
    // command does not wipe what the user sees.
    QVERIFY(!panel.setContent(QStringLiteral("nosuchpanel")));
    QCOMPARE(buttonNames(panel), QStringList{"p"});

    // A design file that cannot be read changes nothing either.
    env->writeResource(QStringLiteral("config/portal.xml"), "<portal><unclosed>");
    QVERIFY(!panel.setContent(QStringLiteral("portal")));
    QCOMPARE(buttonNames(panel), QStringList{"p"});
}

void TestButtonPanels::nestingLimit_data()
{
    QTest::addColumn<int>("levels"); // the depth of the button below the panel
    QTest::addColumn<bool>("built");
    // The limit is inclusive: a button exactly maxPortalNesting levels below the panel is still
    // built, one level more is refused.
    QTest::newRow("at the limit") << KpApplicationConfig::maxPortalNesting << true;
    QTest::newRow("one level deeper") << KpApplicationConfig::maxPortalNesting + 1 << false;
    QTest::newRow("thousands of levels") << 3000 << false;
}

void TestButtonPanels::nestingLimit()
{
    QFETCH(int, levels);
    QFETCH(bool, built);
    // Rows and columns in turn, the button at the bottom, a second branch beside them.
    QString open;
    QString close;
    // The loop adds levels - 1 wrappers, which puts the button itself on the wanted level. For
    // levels = 3 it gives "<row><column>" and "</column></row>"; the closing tags are prepended
    // because they have to come in reverse order.
    for (int i = 1; i < levels; ++i) {
        const QString tag = i % 2 ? QStringLiteral("row") : QStringLiteral("column");
        open += QLatin1Char('<') + tag + QLatin1Char('>');
        close.prepend(QStringLiteral("</") + tag + QLatin1Char('>'));
    }
    // The row with "beside" is well within the limit. It shows that one branch that is too deep
    // refuses the whole panel, not just that branch.
    env->writePortal("<portal><element type=\"button\" name=\"p\"/></portal><footer>" + open
                     + "<element type=\"button\" name=\"deep\"/>" + close
                     + "<row><element type=\"button\" name=\"beside\"/></row></footer>");
    KpControllerWidget panel(QStringLiteral("portal"));
    if (!built) {
        // The expected warning has to be announced before the call that prints it. The test also
        // fails if the warning does not come, so this line checks the message as well as hiding
        // it.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("KpApplicationConfig::portalButtons --- WARNING: panel \"footer\" "
                                                       "of portal.xml nests deeper than %1 levels and is not built.")
                                            .arg(KpApplicationConfig::maxPortalNesting)));
    }
    QBoxLayout* layout = panel.setContent(QStringLiteral("footer"));
    QCOMPARE(layout != nullptr, built);
    // A refused panel leaves the panel as it was.
    QCOMPARE(buttonNames(panel), built ? (QStringList{"deep", "beside"}) : QStringList{"p"});
}

void TestButtonPanels::rebuildKeepsTheInstalledLayout()
{
    env->writePortal("<portal><element type=\"button\" name=\"p\"/></portal>"
                     "<footer><row><element type=\"button\" name=\"f1\"/><element type=\"button\" name=\"f2\"/></row></footer>");
    KpControllerWidget panel(QStringLiteral("portal"));
    // A QPointer turns null when its object is deleted, so the end of the old button can be
    // observed without touching freed memory.
    QPointer<KpPlainPushButton> old = button(panel, "p");
    QBoxLayout* layout = panel.layoutOfPanel();
    // A refill reuses the layout already installed on the widget; its items are replaced, the
    // object and its address stay.
    QCOMPARE(panel.setContent(QStringLiteral("footer")), layout);
    QCOMPARE(panel.layout(), layout);
    QCOMPARE(describe(layout), QStringLiteral("H[H[b:f1,b:f2]]"));
    QCOMPARE(buttonNames(panel), (QStringList{"f1", "f2"}));
    // The old button goes once the event loop runs.
    QVERIFY(old);
    // The deletion has to wait for the event loop. A button whose command refills its own panel,
    // such as toFooter in commandsRunThroughTheInterpreter(), is still inside its clicked signal
    // when it is replaced.
    QTRY_VERIFY(!old);
}

void TestButtonPanels::commandsRunThroughTheInterpreter()
{
    env->writePortal("<portal><element type=\"button\" name=\"toFooter\" function=\"portal(footer)\"/></portal>"
                     "<footer><element type=\"button\" name=\"back\" function=\"mainwindow\"/>"
                     "<element type=\"button\" name=\"twice\" function=\"portal(portal);mainwindow\"/></footer>");
    // Created on the heap with the stack as parent, so cleanup() frees it even if a check below
    // ends the test early.
    portal = new KpControllerWidget(QStringLiteral("portal"), stack);
    stack->addWidget(portal);
    KpLumoraController::instance()->portalWidget = portal;
    stack->setCurrentWidget(portal);

    QCOMPARE(portal->functionOf(button(*portal, "toFooter")), QStringLiteral("portal(footer)"));
    // click() runs the command before it returns. The command refills the panel that holds the
    // clicked button, and the page shown stays the portal.
    button(*portal, "toFooter")->click();
    QCOMPARE(buttonNames(*portal), (QStringList{"back", "twice"}));
    QCOMPARE(stack->currentWidget(), portal);

    // Leaving for the main page does not touch the portal's content, which is why "twice" can
    // still be fetched and clicked afterwards.
    button(*portal, "back")->click();
    QCOMPARE(stack->currentWidget(), mainPage);

    // Several commands separated by ";" run in order.
    button(*portal, "twice")->click();
    // The first command of "twice" has put the portal panel back, which replaces the very button
    // that is being clicked.
    QCOMPARE(buttonNames(*portal), QStringList{"toFooter"});
    QCOMPARE(stack->currentWidget(), mainPage);
}

void TestButtonPanels::unknownCommandsAreRefused()
{
    env->writePortal("<portal><element type=\"button\" name=\"evil\" function=\"rm(-rf)\"/>"
                     "<element type=\"button\" name=\"silent\"/></portal>");
    portal = new KpControllerWidget(QStringLiteral("portal"), stack);
    stack->addWidget(portal);
    KpLumoraController::instance()->portalWidget = portal;
    stack->setCurrentWidget(portal);

    // The message names only the part before the bracket: "rm(-rf)" is reported as 'rm'. A refused
    // command leaves both the page and the buttons as they were.
    QTest::ignoreMessage(QtWarningMsg, "Unknown method 'rm'");
    button(*portal, "evil")->click();
    QCOMPARE(stack->currentWidget(), portal);
    QCOMPARE(buttonNames(*portal), (QStringList{"evil", "silent"}));

    // A button without a function sends the empty text, which runs nothing.
    QCOMPARE(portal->functionOf(button(*portal, "silent")), QString());
    QTest::ignoreMessage(QtWarningMsg, "Unknown method ''");
    button(*portal, "silent")->click();
    QCOMPARE(stack->currentWidget(), portal);
}

void TestButtonPanels::imageButtonsNeverClick()
{
    env->writePortal("<portal><element type=\"image\" name=\"logo\" tooltip=\"Logo\" function=\"mainwindow\"/></portal>");
    // A local panel with the stack as its parent. It dies at the end of the function, before
    // cleanup() deletes the stack, so it is not deleted twice.
    KpControllerWidget panel(QStringLiteral("portal"), stack);
    stack->addWidget(&panel);
    stack->setCurrentWidget(&panel);
    // Showing the stack lays out the panel, so that the click, which goes to the centre of the
    // button, has a real place to land.
    stack->show();
    KpPlainPushButton* logo = button(panel, "logo");
    QVERIFY(logo->isImage);
    QSignalSpy clicked(logo, &QAbstractButton::clicked);
    QTest::mouseClick(logo, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!logo->isDown());
    // The image carries the function "mainwindow", so an unchanged page shows that its command did
    // not run.
    QCOMPARE(stack->currentWidget(), &panel);
    stack->removeWidget(&panel);
}

void TestButtonPanels::imageButtonsTakeNoKey_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("takesFocus");
    QTest::addColumn<int>("clicks");

    // The ordinary button is the counterpart of the image: same markup, same steps, only the type
    // differs. It shows that Tab and Space do work here where they should.
    QTest::newRow("button") << "button" << true << 1;
    QTest::newRow("image") << "image" << false << 0;
}

// An image of a panel is no button for the keyboard either: Tab passes it by and Space runs
// no command.
void TestButtonPanels::imageButtonsTakeNoKey()
{
    QFETCH(QString, type);
    QFETCH(bool, takesFocus);
    QFETCH(int, clicks);

    env->writePortal(QStringLiteral("<portal><element type=\"%1\" name=\"logo\" tooltip=\"Logo\" "
                                    "function=\"mainwindow\"/></portal>")
                         .arg(type));
    KpControllerWidget panel(QStringLiteral("portal"), stack);
    stack->addWidget(&panel);
    stack->setCurrentWidget(&panel);
    stack->show();
    // A widget has the keyboard focus only in an active window, so the focus checks below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(stack->window()));
    KpPlainPushButton* logo = button(panel, "logo");
    QCOMPARE(logo->focusPolicy() != Qt::NoFocus, takesFocus);
    // Tab from a field before it.
    auto* field = new QLineEdit(&panel);
    panel.layout()->addWidget(field);
    // The field was created after the button and would follow it in the tab order. This puts it
    // directly before the button, so one Tab reaches the button if it takes focus at all.
    QWidget::setTabOrder(field, logo);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(logo->hasFocus(), takesFocus);

    QSignalSpy clicked(logo, &QAbstractButton::clicked);
    // The key is sent to the button itself, with or without focus. The image must therefore ignore
    // Space even when the key reaches it.
    QTest::keyClick(logo, Qt::Key_Space);
    QCOMPARE(clicked.count(), clicks);
    // One click runs "mainwindow" and leaves the panel's page; with no click the panel stays the
    // current page.
    QCOMPARE(stack->currentWidget() == &panel, clicks == 0);
    stack->removeWidget(&panel);
}

void TestButtonPanels::iconButtonsShowOnlyTheirPicture()
{
    // The picture is found by the button's name: cart uses cart_button_icon.png, and the variant
    // with _active is shown on hover. Both must exist before the panel is built.
    env->writePicture(QStringLiteral("icons/cart_button_icon.png"), QSize(40, 30), Qt::white);
    env->writePicture(QStringLiteral("icons/cart_button_icon_active.png"), QSize(40, 30), Qt::red);
    env->writePortal("<portal><element type=\"button\" name=\"cart\" tooltip=\"Cart\"/>"
                     "<element type=\"button\" name=\"text\" tooltip=\"Just text\"/></portal>");
    KpControllerWidget panel(QStringLiteral("portal"));

    KpPushButton* cart = qobject_cast<KpPushButton*>(button(panel, "cart"));
    QVERIFY(cart);
    // With a picture the tooltip attribute is only a tooltip. Without one, as for the button
    // "text" below, it is also the label.
    QCOMPARE(cart->text(), QString());
    QCOMPARE(cart->toolTip(), QStringLiteral("Cart"));
    QCOMPARE(cart->sizeHint(), QSize(40, 30));
    QCOMPARE(cart->focusPolicy(), Qt::NoFocus);
    QVERIFY(cart->isFlat());

    // The hover picture while the mouse is over it, the normal one after it left.
    hover(cart);
    // The icon is asked for in the size of its picture, so no scaling blurs the colour of the
    // tested pixel.
    QCOMPARE(cart->icon().pixmap(QSize(40, 30)).toImage().pixelColor(5, 5), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cart, &leave);
    QCOMPARE(cart->icon().pixmap(QSize(40, 30)).toImage().pixelColor(5, 5), QColor(Qt::white));

    KpPlainPushButton* text = button(panel, "text");
    // Only a button that has a picture is a KpPushButton; the others are plain ones, so a cast to
    // KpPushButton can give null.
    QVERIFY(!qobject_cast<KpPushButton*>(text));
    QCOMPARE(text->text(), QStringLiteral("Just text"));
    QCOMPARE(text->toolTip(), QStringLiteral("Just text"));
}

void TestButtonPanels::hoverRetargetsAnotherButton()
{
    env->writePicture(QStringLiteral("icons/b_button_icon.png"), QSize(20, 20), Qt::white);
    env->writePicture(QStringLiteral("icons/other_button_icon.png"), QSize(20, 20), Qt::blue);
    // Hovering a gives b the picture of "other" and the command "portal(footer)". The rule of b
    // points back at a, to test what becomes of it once b has been retargeted.
    env->writePortal(
        "<footer><element type=\"button\" name=\"x\" function=\"mainwindow\"/></footer>"
        "<portal><element type=\"button\" name=\"a\" function=\"portal(portal)\" mouseEnterTarget=\"b\""
        " mouseEnterName=\"other\" mouseEnterFunction=\"portal(footer)\"/>"
        "<element type=\"button\" name=\"b\" function=\"mainwindow\" mouseEnterTarget=\"a\""
        " mouseEnterName=\"none\" mouseEnterFunction=\"mainwindow\"/></portal>");
    portal = new KpControllerWidget(QStringLiteral("portal"), stack);
    stack->addWidget(portal);
    KpLumoraController::instance()->portalWidget = portal;
    stack->setCurrentWidget(portal);

    KpPlainPushButton* a = button(*portal, "a");
    KpPushButton* b = qobject_cast<KpPushButton*>(button(*portal, "b"));
    QVERIFY(b);
    // The rules are kept under the name of the button that is hovered, not under that of the
    // target.
    QCOMPARE(portal->hoverRules().value("a").target, QStringLiteral("b"));

    hover(a);
    QCOMPARE(portal->functionOf(b), QStringLiteral("portal(footer)"));
    QVERIFY(b->iconSetShown());
    QCOMPARE(b->icon().pixmap(QSize(20, 20)).toImage().pixelColor(3, 3), QColor(Qt::blue));

    // Leaving restores nothing; B now sends A's hover command.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &leave);
    QCOMPARE(portal->functionOf(b), QStringLiteral("portal(footer)"));

    // B's own hover rule no longer works: hovering B leaves A as it was.
    hover(b);
    QCOMPARE(portal->functionOf(a), QStringLiteral("portal(portal)"));

    // The click sends the command taken over from a, not the "mainwindow" of b's own. It refills
    // the portal from the footer, so a and b must not be used after this line.
    b->click();
    QCOMPARE(buttonNames(*portal), QStringList{"x"});
    QCOMPARE(stack->currentWidget(), portal);
}

void TestButtonPanels::hoverKeepsForeignConnectionsAndAddsNoObjects()
{
    env->writePortal("<portal><element type=\"button\" name=\"a\" mouseEnterTarget=\"trashcan_all\""
                     " mouseEnterName=\"\" mouseEnterFunction=\"mainwindow\"/>"
                     "<element type=\"button\" name=\"trashcan_all\" function=\"portal(portal)\"/></portal>");
    KpControllerWidget panel(QStringLiteral("portal"));
    KpPlainPushButton* a = button(panel, "a");
    KpPlainPushButton* trash = button(panel, "trashcan_all");

    // Another part of the program listens to the button (the main screen does so).
    int foreignClicks = 0;
    connect(trash, &QAbstractButton::clicked, this, [&foreignClicks]() { ++foreignClicks; });
    // Counted before the hovering: 50 enter events that each left a helper object on the target
    // would show up as 50 more children.
    const int childrenBefore = trash->children().size();
    for (int i = 0; i < 50; ++i)
        hover(a);
    QCOMPARE(trash->children().size(), childrenBefore);
    QCOMPARE(panel.functionOf(trash), QStringLiteral("mainwindow"));

    stack->setCurrentWidget(mainPage);
    trash->click();
    // Exactly one click arrives: changing the command neither cuts the connections of others nor
    // doubles them.
    QCOMPARE(foreignClicks, 1);
    QCOMPARE(stack->currentWidget(), mainPage);
}

void TestButtonPanels::backgrounds()
{
    // The three pictures differ in size and colour, so the checks can tell which one was taken: 8
    // x 8 and 50 x 20 are the defaults, 4 x 4 is the one named by the panel.
    env->writePicture(QStringLiteral("keyaccount/splitter_background.jpg"), QSize(8, 8), Qt::green);
    env->writePicture(QStringLiteral("keyaccount/portal_background.jpg"), QSize(50, 20), Qt::yellow);
    env->writePicture(QStringLiteral("pictures/window.png"), QSize(4, 4), Qt::blue);
    env->writePortal("<portal><background window=\"pictures/window.png\" portal=\"\"/></portal>"
                     "<footer><background window=\"pictures/missing.png\"/></footer>"
                     "<header/>");

    KpControllerWidget panel(QStringLiteral("portal"));
    QVERIFY(panel.windowBackgroundPicture());
    QCOMPARE(panel.windowBackgroundPicture()->size(), QSize(4, 4));
    // An empty value leaves the picture to the default.
    QVERIFY(panel.portalBackgroundPicture());
    QCOMPARE(panel.portalBackgroundPicture()->size(), QSize(50, 20));

    // A picture that cannot be found falls back to the default as well.
    KpControllerWidget footer(QStringLiteral("footer"));
    QCOMPARE(footer.windowBackgroundPicture()->size(), QSize(8, 8));

    // The panel paints its pictures: the portal picture centred over the tiled one.
    panel.resize(101, 40);
    // In 101 x 40 pixels the 50 x 20 picture lies at (25, 10) and covers x 25 to 74 and y 10 to
    // 29. The point (2, 2) is outside it and shows the tiles, (30, 15) is inside.
    const QImage shot = panel.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::blue));
    const QColor centre = shot.pixelColor(30, 15);
    // The yellow picture is a JPEG, which does not keep colours exactly, hence a range here and an
    // exact comparison for the PNG above.
    QVERIFY(centre.red() > 240 && centre.green() > 240 && centre.blue() < 20);

    QFile::remove(env->resources() + "/keyaccount/splitter_background.jpg");
    QFile::remove(env->resources() + "/keyaccount/portal_background.jpg");
    // With no picture named and the default files gone, the pointers are null, so callers have to
    // check them before use.
    KpControllerWidget plain(QStringLiteral("header"));
    QVERIFY(!plain.windowBackgroundPicture());
    QVERIFY(!plain.portalBackgroundPicture());
}

void TestButtonPanels::portalPicturePosition()
{
    // Half of what is left over, rounded down: (101 - 50) / 2 = 25 and (40 - 20) / 2 = 10.
    QCOMPARE(KpControllerWidget::portalPicturePosition(QSize(101, 40), QSize(50, 20)), QPoint(25, 10));
    // A picture larger than the panel gets a negative position, (40 - 50) / 2 = -5, and so sticks
    // out evenly on both sides.
    QCOMPARE(KpControllerWidget::portalPicturePosition(QSize(40, 10), QSize(50, 20)), QPoint(-5, -5));
}

void TestButtonPanels::priceTagText_data()
{
    QTest::addColumn<int>("cents");
    QTest::addColumn<bool>("differ");
    QTest::addColumn<bool>("alwaysFrom");
    QTest::addColumn<bool>("from");
    // The word "from" is expected if the prices differ or if the caller asks for it; a single
    // price stands alone.
    QTest::newRow("one price") << 1995 << false << false << false;
    QTest::newRow("prices differ") << 45 << true << false << true;
    QTest::newRow("asked for") << 45 << false << true << true;
}

void TestButtonPanels::priceTagText()
{
    QFETCH(int, cents);
    QFETCH(bool, differ);
    QFETCH(bool, alwaysFrom);
    QFETCH(bool, from);
    // The price text comes from the factory, so the test does not depend on how an amount is
    // written.
    const QString price = env->factory->priceDisplay(cents);
    QCOMPARE(KpControllerWidget::priceTagText(cents, differ, alwaysFrom),
             from ? QStringLiteral("from ") + price : price);
}

void TestButtonPanels::priceTagOnTheButtonPicture()
{
    // The catalogue: two products named "10x15" with different prices.
    const QString catalogue = KpConfig::instance()->addConfigPath(QStringLiteral("productlist.xml"));
    // QFile::copy() does not overwrite, it fails if the target exists, so an earlier catalogue has
    // to go first.
    QFile::remove(catalogue);
    QVERIFY(QFile::copy(QStringLiteral(KP_FIXTURE_DIR "/catalogue/catalogue.xml"), catalogue));
    QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
    // The product list is a shared instance. It is reset so that the next access reads the new
    // catalogue, and again at the end so that later tests do not see these products.
    KpProductList::resetInstance();
    QVERIFY(KpProductList::productList()->findProductByID("101"));

    env->writePicture(QStringLiteral("icons/tagged_button_icon.png"), QSize(120, 60), Qt::white);
    env->writePortal("<portal><element type=\"button\" name=\"tagged\" tooltip=\"Prints\" tagProductID=\"101\""
                     " tagWidth=\"100\" tagHeight=\"40\" tagFont=\"Sans\" tagFontSize=\"14\" tagFontColor=\"red\"/>"
                     "<element type=\"button\" name=\"unknown\" tooltip=\"Unknown\" tagProductID=\"999\"/></portal>");
    KpControllerWidget panel(QStringLiteral("portal"));
    KpPushButton* tagged = qobject_cast<KpPushButton*>(button(panel, "tagged"));
    QVERIFY(tagged);
    const QImage picture = tagged->iconSetShown()->pixmap(QSize(120, 60)).toImage();
    QCOMPARE(picture.size(), QSize(120, 60));
    // Red text in the tag's area at the top left, nothing of it outside that area.
    int redInside = 0;
    int redOutside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Glyph edges blend into the white picture. A half blended pixel is about (255, 128,
            // 128) and is not counted; only pixels that are mostly red are.
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                (x < 100 && y < 40 ? redInside : redOutside)++;
        }
    }
    // Only the presence of red is checked, since the number of pixels depends on the fonts
    // installed.
    QVERIFY(redInside > 0);
    QCOMPARE(redOutside, 0);

    // An unknown product gives no tag and no failure.
    QVERIFY(button(panel, "unknown"));
    KpProductList::resetInstance();
}

QTEST_MAIN(TestButtonPanels)
#include "tst_buttonpanels.moc"
