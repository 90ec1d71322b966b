// The cart panel: totals, discount and shipping rows, the order buttons, the remove question,
// the server questions and what their answers may put into rich text.

#include <QAbstractButton>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "CartViewSupport.h"
#include "KpApplicationConfig.h"
#include "KpConfig.h"
#include "KpCustomersInput.h"
#include "KpImage.h"
#include "KpInfoWindow.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewDelegate.h"
#include "KpOrderWidget.h"
#include "KpProductList.h"
#include "KpSafeTextBrowser.h"
#include "KpTR.h"

using namespace CartView;

namespace {

// Expected prices go through the same factory that formats the panel's labels, so the comparisons
// hold whatever currency sign or decimal separator the factory uses. The argument is in cents and
// may be negative, as for the rebate row.
QString money(int cents)
{
    return myFactory->priceDisplay(cents);
}

// An entry is a product ID, optionally followed by a colon and an amount: "101:2" adds product 101
// twice, while "101" alone falls back to an amount of 1. Lines are added in list order, which
// tests that address rows by number rely on. A line that cannot be added is reported with its
// text; QVERIFY2 then returns from this helper, not from the test that called it.
void fill(KpOrder* cart, const QStringList& lines)
{
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(':'));
        QVERIFY2(addLine(cart, parts.at(0), parts.value(1, QStringLiteral("1")).toInt()), qPrintable(line));
    }
}

// Runs the action while the next information window is answered: its title and text are kept.
void captureInfoWindow(const std::function<void()>& action, QString* title, QString* text)
{
    // The handler has to be registered before the action runs, because a modal window does not
    // give control back to the action until it is closed. The flag tells an action that opened no
    // information window apart from one whose window had empty texts.
    bool seen = false;
    onNextModal([&](QWidget* dialog) {
        if (auto* window = qobject_cast<KpInfoWindow*>(dialog)) {
            *title = window->windowTitle();
            *text = window->text();
            seen = true;
        }
        // A dialog of another kind is closed as well. Otherwise it would hold the action in its
        // modal loop and the test would hang rather than fail at the check below.
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->reject();
    });
    action();
    QVERIFY(seen);
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in the order of
// declaration. A slot whose name ends in _data is not a test of its own: it fills the table for
// the slot without that ending, which then runs once per row. A new test therefore has to be
// declared here, not just defined below.
class TestCartPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    // QtTest calls this after each test function and each data row, also when a check failed and
    // the function returned early. It replaces the networking creator and resets the box answers
    // and the catalogue, which tests change for the whole process. Several creators and answer
    // policies capture a test's local variables by reference, so they must not outlive it.
    void cleanup()
    {
        KpOrderWidget::setNetworkingCreator({});
        answerBoxes(QMessageBox::Ok);
        useCatalogue();
    }

    void totalsWithCategoryShipping_data();
    void totalsWithCategoryShipping();
    void noShippingRowWithoutShipmentBase();
    void pricesAndTaxesSwitchedOff();
    void vatIsRoundedHalfUp_data();
    void vatIsRoundedHalfUp();
    void orderButtonsFollowTheCart();
    void lineOfVanishedProductBlocksOrdering_data();
    void lineOfVanishedProductBlocksOrdering();
    void removeQuestion_data();
    void removeQuestion();
    void serverShippingShownOnlyInItsWindow();
    void serverShippingFailureShowsTheError();
    void serverRebate();
    void explanationEscapesProductNames();
    void explanationInServerMode_data();
    void explanationInServerMode();
    void infoWindowLoadsNoOutsideResources_data();
    void infoWindowLoadsNoOutsideResources();
    void captionsFollowTheLineWidth();
    void narrowCartKeepsAreasApart_data();
    void narrowCartKeepsAreasApart();
    void captionsOfTheLabsCartStandApart_data();
    void captionsOfTheLabsCartStandApart();
    void filesAreAddedOnlyWhileVisible();
    void mixedOrderNoticeOnce();
    void mixedOrderNoticeAfterTheTotal();
    void mixedOrderNoticeFollowsChangesNotStarts_data();
    void mixedOrderNoticeFollowsChangesNotStarts();
    void addItemFollowsThePriceList();
};

void TestCartPanel::totalsWithCategoryShipping_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("shipping");
    QTest::addColumn<bool>("compound");
    QTest::addColumn<int>("rebate");
    QTest::addColumn<int>("vat");

    // 9x13 at 30 and 10x15 at 50 (category 1, letter 150); 13x18 at 100, 70 from 5 pieces
    // (category 2, parcel 595). VAT 19 % contained in goods and shipping.
    QTest::newRow("empty") << QStringList() << 0 << 0 << false << 0 << 0;
    // Goods are 2 x 30 + 50 = 110. Both prints belong to category 1, so the letter is charged
    // once: 110 + 150 = 260. The tax contained in that is 260 x 19 / 119 = 41.5, shown as 42.
    QTest::newRow("two prints") << QStringList{"101:2", "102:1"} << 260 << 150 << false << 0 << 42;
    // Six pieces reach the limit of five, so the goods cost 6 x 70 = 420 and the total is 420 +
    // 595 = 1015. The rebate is the difference to the full price, 6 x (100 - 70) = 180. The tax is
    // 1015 x 19 / 119 = 162.06, shown as 162.
    QTest::newRow("quantity discount") << QStringList{"103:6"} << 1015 << 595 << false << 180 << 162;
    // Two categories need two shipment products, so their fees add up: 150 + 595 = 745. With goods
    // of 30 + 100 = 130 the total is 875, and the contained tax of 139.7 is shown as 140. This is
    // the row in which the fee is compound and has to be explained.
    QTest::newRow("two shipment products") << QStringList{"101:1", "103:1"} << 875 << 745 << true << 0 << 140;
}

void TestCartPanel::totalsWithCategoryShipping()
{
    QFETCH(QStringList, lines);
    QFETCH(int, total);
    QFETCH(int, shipping);
    QFETCH(bool, compound);
    QFETCH(int, rebate);
    QFETCH(int, vat);

    // The explanation of compound fees is switched on in every row, so whether the info button
    // shows depends on the cart's contents alone.
    Panel panel(QStringLiteral("<shipmentbase>category</shipmentbase><explaincompoundshippingfee>true</explaincompoundshippingfee>"));
    fill(panel.cart, lines);

    // The total includes shipping. For the empty cart the rows hold a formatted zero, not an empty
    // text; empty texts are what switched-off prices give.
    QCOMPARE(panel.labelText("totalValueLabel"), money(total));
    QCOMPARE(panel.labelText("shippingValueLabel"), money(shipping));
    QCOMPARE(panel.labelText("totalLabel"), QStringLiteral("All round price (Sales Tax: %1)").arg(money(vat)));
    QCOMPARE(panel.labelText("shippingLabel"),
             compound ? QStringLiteral("Total shipping costs based on single shipping costs.")
                      : QStringLiteral("Shipping cost"));
    QCOMPARE(panel.isVisible("info"), compound);
    QCOMPARE(panel.isVisible("rebateLabel"), rebate != 0);
    QCOMPARE(panel.isVisible("rebateValueLabel"), rebate != 0);
    // The rebate is stored as a positive amount in the table but shown with a minus sign. Without
    // a rebate both of its labels are hidden, so their text is not checked.
    if (rebate)
        QCOMPARE(panel.labelText("rebateValueLabel"), money(-rebate));
    QVERIFY(!panel.isVisible("rebate_info"));

    // Changing an amount through the cart model updates the rows at once.
    if (!lines.isEmpty()) {
        // The expected total is taken from the cart, not from the table. In the quantity discount
        // row, for example, going from 6 to 7 pieces changes 1015 to 7 x 70 + 595 = 1085. The
        // check that the value differs makes sure that a label left at the old total cannot pass.
        const int before = panel.cart->totalPrice(true) + panel.cart->transferFee();
        panel.cart->setData(panel.cart->index(0, 0), 7, KpOrderItem::AmountRole);
        const int after = panel.cart->totalPrice(true) + panel.cart->transferFee();
        QVERIFY(after != before);
        QCOMPARE(panel.labelText("totalValueLabel"), money(after));
    }
}

void TestCartPanel::noShippingRowWithoutShipmentBase()
{
    Panel panel(QStringLiteral("<shipmentbase>none</shipmentbase>"));
    fill(panel.cart, {"101:2"});
    // Without a shipment base the shipping widgets are not created at all, which is why the test
    // looks for a null pointer and not for a hidden widget. Code that uses these widgets has to
    // cope with their absence. The total is then the goods alone, 2 x 30 = 60.
    QVERIFY(!panel.widget->findChild<QLabel*>("shippingValueLabel"));
    QVERIFY(!panel.widget->findChild<QWidget*>("shipmentfee_info"));
    QCOMPARE(panel.labelText("totalValueLabel"), money(60));
}

void TestCartPanel::pricesAndTaxesSwitchedOff()
{
    {
        // With prices off the value labels still exist but are empty, unlike the missing shipping
        // row without a shipment base. The total's caption also loses its tax part, since that
        // would show an amount.
        Panel panel(QStringLiteral("<shipmentbase>category</shipmentbase><netimageprices>off</netimageprices>"));
        fill(panel.cart, {"101:2"});
        QCOMPARE(panel.labelText("totalValueLabel"), QString());
        QCOMPARE(panel.labelText("shippingValueLabel"), QString());
        QCOMPARE(panel.labelText("shippingLabel"), QStringLiteral("Shipping cost"));
        QCOMPARE(panel.labelText("totalLabel"), QStringLiteral("All round price"));
    }
    {
        // Switching off the taxes changes the caption alone: the total stays 60, because the tax
        // is contained in the prices and not added to them.
        Panel panel(QStringLiteral("<shipmentbase>none</shipmentbase><showtaxes>off</showtaxes>"));
        fill(panel.cart, {"101:2"});
        QCOMPARE(panel.labelText("totalLabel"), QStringLiteral("All round price"));
        QCOMPARE(panel.labelText("totalValueLabel"), money(60));
    }
}

void TestCartPanel::vatIsRoundedHalfUp_data()
{
    QTest::addColumn<double>("cents");
    QTest::addColumn<int>("rounded");
    QTest::newRow("half up") << 1234.5 << 1235;
    QTest::newRow("below half") << 1234.49 << 1234;
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("negative") << -1.7 << -2;
    // Halves go towards the larger number, not away from zero, so -0.5 gives 0 and not -1. The
    // rows agree with adding 0.5 and rounding down: -1.7 gives -1.2 and then -2, and -2.51 gives
    // -2.01 and then -3. A plain qRound or a cast to int would not be a matching replacement for
    // every row.
    QTest::newRow("negative half") << -0.5 << 0;
    QTest::newRow("negative below half") << -2.51 << -3;
}

void TestCartPanel::vatIsRoundedHalfUp()
{
    QFETCH(double, cents);
    QFETCH(int, rounded);
    QCOMPARE(KpOrderWidget::roundedVAT(cents), rounded);
}

void TestCartPanel::orderButtonsFollowTheCart()
{
    KpMainWindow* window = mainWindow();
    // This button stands in the main window, outside the panel, and carries one of the object
    // names the order buttons are known by. It exists before the panel and starts enabled, so that
    // finding it disabled later shows that the panel's empty cart reached it.
    auto* net = new QPushButton(QStringLiteral("Online"), window);
    net->setObjectName(QStringLiteral("startwizardnet"));
    net->setEnabled(true);

    {
        Panel panel(QStringLiteral("<orderchannel>online</orderchannel>"));
        auto* order = panel.widget->findChild<QPushButton*>("startwizard");
        auto* change = panel.widget->findChild<QPushButton*>("change_all");
        QVERIFY(order && change);
        QVERIFY(!order->isEnabled());
        QVERIFY(!change->isEnabled());
        QVERIFY(!net->isEnabled());

        fill(panel.cart, {"101:1"});
        QVERIFY(order->isEnabled());
        QVERIFY(change->isEnabled());
        QVERIFY(net->isEnabled());

        // A button that a panel builds later starts with the cart's state.
        panel.cart->removeAllOrderItems(true);
        QVERIFY(!order->isEnabled());
        auto* cd = new QPushButton(QStringLiteral("CD"), window);
        cd->setObjectName(QStringLiteral("startwizardcd"));
        // Polishing normally happens when a widget is first shown. Asking for it here gives the
        // new button its state without showing the window. The cart is empty at this point, so a
        // button that kept Qt's default of being enabled would fail the next check.
        cd->ensurePolished();
        QVERIFY(!cd->isEnabled());
        // Both extra buttons are children of the main window, which outlives this test. They are
        // deleted by hand so that later tests do not find them there.
        delete cd;
    }
    delete net;
}

// Every order button says why it is off while a line's product is no longer offered: the
// cart's Order online and on CD, and an edition's own "Write on CD" and "Order via Internet".
void TestCartPanel::lineOfVanishedProductBlocksOrdering_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("onCD");
    QTest::addColumn<QString>("ownTip"); // the tip once the cart can be ordered again
    QTest::newRow("cart's Order, online") << "startwizard" << false << "Order";
    QTest::newRow("cart's Order, on CD") << "startwizard" << true << "Order";
    QTest::newRow("Write on CD") << "startwizardcd" << true << "";
    QTest::newRow("Order via Internet") << "startwizardnet" << false << "Orders online";
}

void TestCartPanel::lineOfVanishedProductBlocksOrdering()
{
    QFETCH(QString, button);
    QFETCH(bool, onCD);
    QFETCH(QString, ownTip);
    // The button is declared before the panel and is therefore destroyed after it, so the panel
    // does not lose a button it controls while it is still alive. For the cart's own Order button
    // the pointer stays empty and the button is looked up in the panel instead.
    std::unique_ptr<QPushButton> edition;
    if (button != QLatin1String("startwizard")) {
        // An edition's own order button in the main window, as edition 10004 builds them.
        edition.reset(new QPushButton(QStringLiteral("Order"), mainWindow()));
        edition->setObjectName(button);
        edition->setToolTip(ownTip);
    }
    Panel panel(QStringLiteral("<shipmentbase>none</shipmentbase>"));
    // The order type is switched before the lines are added, so the CD rows check the blocking in
    // a cart that was already set to CD when it was filled.
    if (onCD)
        panel.widget->orderTypeChanged(1);
    fill(panel.cart, {"101:2", "102:1"});
    QWidget* order = edition ? static_cast<QWidget*>(edition.get())
                             : panel.widget->findChild<QPushButton*>("startwizard");
    QVERIFY(order);
    QVERIFY(order->isEnabled());
    // The starting tip is checked as well, because the button has to return to exactly this text
    // at the end. For "Write on CD" that is an empty tip, so the blocking message must not simply
    // remain.
    QCOMPARE(order->toolTip(), ownTip);

    // A new price list no longer offers the 10x15 (ID 102).
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    // Changing the ID takes product 102 out of the list while its line stays in the cart. Product
    // 101 is untouched, so the cart then holds one line that can be ordered and one that cannot,
    // and the single unknown line is enough to block the order.
    xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
    replaceCatalogueKeepingOldProducts(xml);
    panel.widget->refresh();

    QVERIFY(!order->isEnabled());
    QCOMPARE(order->toolTip(), QStringLiteral("The shopping cart holds products that are no longer offered. "
                                              "Please remove them before ordering."));
    // The vanished product no longer counts: of 2 x 30 + 50 what remains is the 60 for the two
    // prints of product 101. The amount is compared for online orders only.
    if (!onCD)
        QCOMPARE(panel.labelText("totalValueLabel"), money(60));
    // Painting the unknown line must work.
    QVERIFY(!panel.view->grab().isNull());

    // Removing the line makes the cart orderable again.
    panel.cart->removeRows(1, 1, QModelIndex());
    QVERIFY(order->isEnabled());
    QCOMPARE(order->toolTip(), ownTip);
}

void TestCartPanel::removeQuestion_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("offersSelected");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("remaining");

    QTest::newRow("none selected, cancel") << QList<int>{} << false << "Cancel" << 3;
    QTest::newRow("none selected, all") << QList<int>{} << false << "Remove all items" << 0;
    // With every line selected, removing the selection would be the same as removing everything,
    // so the question leaves out the choice for selected items, just as it does with no selection.
    QTest::newRow("every line selected") << QList<int>{0, 1, 2} << false << "Remove all items" << 0;
    QTest::newRow("one selected") << QList<int>{1} << true << "Remove selected items" << 2;
    QTest::newRow("two selected") << QList<int>{0, 2} << true << "Remove selected items" << 1;
    QTest::newRow("two selected, all") << QList<int>{0, 2} << true << "Remove all items" << 0;
}

void TestCartPanel::removeQuestion()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, offersSelected);
    QFETCH(QString, answer);
    QFETCH(int, remaining);

    Panel panel;
    // An empty cart asks nothing.
    int asked = 0;
    // The policy counts the boxes that ask for an answer, which shows that an empty cart does not
    // bring up the question at all, rather than bringing it up and having it closed.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox*) -> QAbstractButton* {
        ++asked;
        return nullptr;
    });
    panel.widget->removeAllOrderItems();
    QCOMPARE(asked, 0);

    fill(panel.cart, {"101:1", "102:1", "103:1"});
    for (int row : selected)
        panel.view->selectionModel()->select(panel.cart->index(row, 0), QItemSelectionModel::Select);

    QStringList offered;
    QString defaultText;
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        QAbstractButton* chosen = nullptr;
        // The loop visits all buttons even after a match, because the list of offered texts is
        // checked in full below. If the wanted button is missing, the null pointer is returned and
        // the checks on the offered texts report it.
        for (QAbstractButton* button : box->buttons()) {
            offered << button->text();
            if (button->text() == answer)
                chosen = button;
        }
        if (box->defaultButton())
            defaultText = box->defaultButton()->text();
        return chosen;
    });
    panel.widget->removeAllOrderItems();

    QCOMPARE(offered.contains(QStringLiteral("Remove selected items")), offersSelected);
    QVERIFY(offered.contains(QStringLiteral("Remove all items")));
    QVERIFY(offered.contains(QStringLiteral("Cancel")));
    // The default button is the narrower choice where there is one. Pressing Enter with lines
    // selected then removes these lines and keeps the rest of the cart.
    QCOMPARE(defaultText, offersSelected ? QStringLiteral("Remove selected items") : QStringLiteral("Remove all items"));
    QCOMPARE(panel.cart->rowCount(), remaining);
}

void TestCartPanel::serverShippingShownOnlyInItsWindow()
{
    Panel panel(QStringLiteral("<shipmentbase>server</shipmentbase>"));
    fill(panel.cart, {"101:2"});
    auto* button = panel.widget->findChild<QPushButton*>("shipmentfee_info");
    QVERIFY(button && button->isEnabled());
    QCOMPARE(panel.labelText("shippingValueLabel"), QString());

    // The fake answers in place of an order server. Its text mixes markup, an ampersand and a line
    // break, so that one answer covers the escaping and the one conversion that is wanted.
    KpOrderWidget::setNetworkingCreator([] {
        auto* fake = new FakeNetworking;
        fake->price = 495;
        fake->vat = 1900;
        fake->info = QStringLiteral("<b>Express</b> & <img src=\"http://tracker.example/p.png\"> <script>x()</script>\nsecond");
        return fake;
    });
    QString title;
    QString text;
    captureInfoWindow([&] { panel.widget->infoShipmentBaseServer(); }, &title, &text);

    QCOMPARE(title, QStringLiteral("Shipping cost"));
    // The server's text has to arrive as visible characters, not as markup: the angle brackets and
    // the ampersand are escaped. The line break is turned into a br tag, which must happen after
    // the escaping, or the tag itself would be escaped and shown as text.
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;Express&lt;/b&gt; &amp; &lt;img")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("<img")));
    QVERIFY(!text.contains(QStringLiteral("<script")));
    QVERIFY(text.contains(QStringLiteral("<br/>second")));

    // What the rows show is what the cart holds: no server amount in either.
    QVERIFY(!button->isEnabled());
    QCOMPARE(panel.cart->transferFee(), 0);
    QCOMPARE(panel.labelText("shippingValueLabel"), QString());
    QCOMPARE(panel.labelText("totalValueLabel"), money(60));

    // The next change of the cart offers the question again.
    panel.cart->setData(panel.cart->index(0, 0), 3, KpOrderItem::AmountRole);
    QVERIFY(button->isEnabled());

    // Without an information text the window shows the amount.
    KpOrderWidget::setNetworkingCreator([] {
        auto* fake = new FakeNetworking;
        fake->price = 495;
        return fake;
    });
    captureInfoWindow([&] { panel.widget->infoShipmentBaseServer(); }, &title, &text);
    QVERIFY2(text.contains(QStringLiteral("Current shipment costs calculated: <b>%1</b>").arg(money(495))),
             qPrintable(text));
}

void TestCartPanel::serverShippingFailureShowsTheError()
{
    Panel panel(QStringLiteral("<shipmentbase>server</shipmentbase>"));
    fill(panel.cart, {"101:1"});

    // Each case lets one step fail while the other two succeed: opening the session, getting the
    // answer, closing the session. A failed close counts as a failure of the whole question,
    // although an answer was received.
    struct Case
    {
        bool session, answer, close;
    };
    for (const Case c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        int sessions = 0;
        // The creator captures the loop's local variables by reference and is valid for this round
        // only. The next round replaces it, and the reset after the loop drops the last one.
        KpOrderWidget::setNetworkingCreator([&] {
            auto* fake = new FakeNetworking;
            fake->session = c.session;
            fake->answer = c.answer;
            fake->close = c.close;
            fake->error = QStringLiteral("Server unreachable");
            fake->sessionCalls = &sessions;
            return fake;
        });
        boxTexts().clear();
        panel.widget->infoShipmentBaseServer();
        // One session per question: a failure is reported at once and not followed by a silent
        // second try. The button stays enabled, unlike after a successful answer, so that the
        // customer can ask again.
        QCOMPARE(sessions, 1);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("Shipping cost.|Server unreachable")});
        QVERIFY(panel.widget->findChild<QPushButton*>("shipmentfee_info")->isEnabled());
    }

    // The interface's defaults (no order-server client yet) give a readable message.
    KpOrderWidget::setNetworkingCreator({});
    boxTexts().clear();
    panel.widget->infoShipmentBaseServer();
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().startsWith(QStringLiteral("Shipping cost.|")));
    // The exact wording is left open. The check asks that something follows the heading and the
    // bar, so that the customer does not get a box with an empty message.
    QVERIFY(boxTexts().first().size() > QStringLiteral("Shipping cost.|").size());
}

void TestCartPanel::serverRebate()
{
    Panel panel(QStringLiteral("<shipmentbase>none</shipmentbase>"));
    fill(panel.cart, {"101:1"});
    QVERIFY(!panel.isVisible("rebate_info"));

    // Adding product 301 is what brings up the rebate question; product 101 alone does not. The
    // ordinary rebate row stays hidden with an empty value, because the amount is not known before
    // the server has been asked.
    fill(panel.cart, {"301:2"});
    auto* button = panel.widget->findChild<QPushButton*>("rebate_info");
    QVERIFY(panel.isVisible("rebate_info"));
    QVERIFY(button->isEnabled());
    QVERIFY(!panel.isVisible("rebateLabel"));
    QCOMPARE(panel.labelText("rebateValueLabel"), QString());

    KpOrderWidget::setNetworkingCreator([] {
        auto* fake = new FakeNetworking;
        fake->price = 40;
        fake->vat = 1900;
        return fake;
    });
    const int totalBefore = panel.cart->totalPrice(true);
    QString title;
    QString text;
    captureInfoWindow([&] { panel.widget->infoRabateBaseServer(); }, &title, &text);
    QCOMPARE(title, QStringLiteral("Rebate"));
    QVERIFY2(text.contains(QStringLiteral("Calculated rebate: <b>%1</b>").arg(money(40))), qPrintable(text));
    QVERIFY(!button->isEnabled());
    // As with server shipping, the rebate of 40 appears in the window and does not reach the cart:
    // its total and the label are the same before and after the question.
    QCOMPARE(panel.cart->totalPrice(true), totalBefore);
    QCOMPARE(panel.labelText("totalValueLabel"), money(totalBefore));

    KpOrderWidget::setNetworkingCreator([] {
        auto* fake = new FakeNetworking;
        fake->info = QStringLiteral("Club <a href=\"file:///etc/passwd\">rebate</a>");
        return fake;
    });
    panel.widget->refresh();
    captureInfoWindow([&] { panel.widget->infoRabateBaseServer(); }, &title, &text);
    // Quotation marks are escaped along with the angle brackets, so the link is shown as plain
    // text and cannot be clicked.
    QVERIFY(text.contains(QStringLiteral("Club &lt;a href=&quot;file:///etc/passwd&quot;&gt;rebate&lt;/a&gt;")));
}

void TestCartPanel::explanationEscapesProductNames()
{
    Panel panel(QStringLiteral("<shipmentbase>category</shipmentbase><explaincompoundshippingfee>true</explaincompoundshippingfee>"));
    fill(panel.cart, {"101:1", "103:1"});
    QString title;
    QString text;
    captureInfoWindow([&] { panel.widget->explainCompoundFee(); }, &title, &text);
    QCOMPARE(title, QStringLiteral("Explanation of shipping costs"));
    // The letter's catalogue name is "Letter <b>&".
    QVERIFY2(text.contains(QStringLiteral("<tr><td>Letter &lt;b&gt;&amp;</td><td align=\"right\">%1</td></tr>").arg(money(150))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("<tr><td>Parcel</td><td align=\"right\">%1</td></tr>").arg(money(595))));
    QVERIFY(text.startsWith(QStringLiteral("<table>\n")));
    QVERIFY(text.endsWith(QStringLiteral("</table>\n")));
}

void TestCartPanel::explanationInServerMode_data()
{
    // customers: the customer at the window clicked the button; shown: the window comes.
    QTest::addColumn<bool>("customers");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the customer's click") << true << true;
    QTest::newRow("work nobody at the window asked for") << false << false;
}

// Started with a core-API port, the program shows no window nobody waits for; the explanation
// the customer clicks for is shown.
void TestCartPanel::explanationInServerMode()
{
    QFETCH(bool, customers);
    QFETCH(bool, shown);
    // The tracker and the daemon mode act on the whole application. The guards undo both on every
    // way out, including a failed check, as later tests expect windows to open normally.
    KpCustomersInput::Tracker input(qApp);
    auto forget = qScopeGuard([] { qApp->setProperty(KpCustomersInput::property, QVariant()); });
    KpPLUGIN::KpMessageBox::setDaemonMode(true);
    auto serverModeEnds = qScopeGuard([] { KpPLUGIN::KpMessageBox::setDaemonMode(false); });

    Panel panel(QStringLiteral("<shipmentbase>category</shipmentbase><explaincompoundshippingfee>true</explaincompoundshippingfee>"));
    fill(panel.cart, {"101:1", "103:1"});
    QString title;
    QObject watch;
    // The usual helper for information windows cannot be used here, since it fails when no window
    // comes, which is the wanted result in one row. A repeating timer looks for a modal window
    // every 10 ms instead. It also fires inside the window's own event loop and can therefore
    // close it; without a window the title stays empty.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, &watch, [&title] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        }
    });
    answer.start(10);
    {
        // The mark for the customer's click holds as long as this object lives, so the call has to
        // stay in the same block. The daemon mode is on in both rows, and this flag alone decides
        // whether the window comes.
        const KpCustomersInput::Continued click(customers);
        panel.widget->explainCompoundFee();
    }
    QCOMPARE(title, shown ? QStringLiteral("Explanation of shipping costs") : QString());
}

void TestCartPanel::infoWindowLoadsNoOutsideResources_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("http") << "http://tracker.example/pixel.png" << false;
    QTest::newRow("https") << "https://tracker.example/pixel.png" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // Addresses without a scheme are refused too, as they could be resolved against a local
    // folder. Data addresses are refused although they fetch nothing. What remains allowed is what
    // is compiled into the program, in both spellings Qt knows.
    QTest::newRow("relative") << "pixel.png" << false;
    QTest::newRow("absolute path") << "/etc/passwd" << false;
    QTest::newRow("data") << "data:image/png;base64,AAAA" << false;
    QTest::newRow("compiled-in") << "qrc:/icons/logo.png" << true;
    QTest::newRow("compiled-in short") << ":/icons/logo.png" << true;
}

void TestCartPanel::infoWindowLoadsNoOutsideResources()
{
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    QCOMPARE(KpSafeTextBrowser::isAllowedResource(QUrl(address)), allowed);
    // A refused address is also loaded through the browser itself, to show that the browser
    // applies the rule and not just offers it as a function. An allowed address is checked by the
    // rule alone, so the picture does not have to exist in the test program.
    if (!allowed) {
        KpSafeTextBrowser browser;
        QVERIFY(browser.loadResource(QTextDocument::ImageResource, QUrl(address)).isNull());
        QVERIFY(!browser.openExternalLinks());
        QVERIFY(!browser.openLinks());
    }
}

void TestCartPanel::captionsFollowTheLineWidth()
{
    Panel panel;
    auto* unit = panel.widget->findChild<QLabel*>("unitPriceHeader");
    auto* sum = panel.widget->findChild<QLabel*>("sumHeader");
    QVERIFY(unit && sum);
    // Before any line is painted: the line as wide as the list, where the first line will be.
    QTRY_COMPARE(sum->x() + sum->width(),
                 myFactory->priceAmountRect(QSize(panel.view->viewport()->width(), 70)).right());
    QVERIFY(sum->geometry().right() < sum->parentWidget()->width());

    // The width grows and then returns to its first value, so the captions have to follow in both
    // directions and must not keep the widest position they once had.
    for (int width : {700, 900, 700}) {
        panel.widget->rearrangeHeadLineIfNeeded(QSize(width, 70));
        QCOMPARE(sum->x() + sum->width(), myFactory->priceAmountRect(QSize(width, 70)).right());
        QCOMPARE(unit->x() + unit->width(), myFactory->singlePriceRect(QSize(width, 70)).right());
    }

    // Painting lines aligns the captions to the painted width.
    fill(panel.cart, {"101:1"});
    panel.view->viewport()->update();
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(0, 0)).width() > 0);
    // The width is read after the line has been laid out, because a scroll bar or the resize of
    // the view may make it differ from the width used for the empty list.
    const int lineWidth = panel.view->visualRect(panel.cart->index(0, 0)).width();
    QTRY_COMPARE(sum->x() + sum->width(), myFactory->priceAmountRect(QSize(lineWidth, 70)).right());
}

void TestCartPanel::narrowCartKeepsAreasApart_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("layout 1") << QStringLiteral("1");
    QTest::newRow("layout 3") << QStringLiteral("3");
}

void TestCartPanel::narrowCartKeepsAreasApart()
{
    QFETCH(QString, layout);
    Panel panel(QStringLiteral("<shoppingcartlayout>%1</shoppingcartlayout>").arg(layout));
    fill(panel.cart, {"101:1"});
    // A window far narrower than a cart line needs.
    panel.host->resize(250, 600);
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(0, 0)).width() > 0);
    const QSize line = panel.view->visualRect(panel.cart->index(0, 0)).size();
    // The line shrinks with the view instead of keeping a minimum width and scrolling sideways.
    // Without this the checks below would measure a wide line and would not test the narrow case.
    QCOMPARE(line.width(), panel.view->viewport()->width());

    // The areas placed from the left end before the unit price, which is placed from the right.
    KpOrderListViewDelegate* delegate = panel.view->orderDelegate();
    // An icon size that is not valid would give a rectangle of no use, and the comparison for the
    // info area further down could pass without testing anything.
    QVERIFY(delegate->productInfoIconSize().isValid());
    const int unitPrice = myFactory->singlePriceRect(line).left();
    QVERIFY(myFactory->productNameRect(line).right() < unitPrice);
    QVERIFY(myFactory->aspectRatioRect(line).right() < unitPrice);
    QVERIFY(myFactory->productInfoRect(delegate->productInfoIconSize()).right() < unitPrice);
    QVERIFY(myFactory->productPropertiesButtonRect(delegate->editProductPropertiesButtonSize()).right()
            < unitPrice);
    QVERIFY(myFactory->singlePriceRect(line).right() < myFactory->priceAmountRect(line).left());

    // The captions stand apart and inside the caption row.
    auto* info = panel.widget->findChild<QLabel*>("infoHeader");
    auto* unit = panel.widget->findChild<QLabel*>("unitPriceHeader");
    auto* sum = panel.widget->findChild<QLabel*>("sumHeader");
    QVERIFY(info && unit && sum);
    QTRY_COMPARE(sum->x() + sum->width(), myFactory->priceAmountRect(line).right());
    QVERIFY(info->geometry().right() < unit->x());
    QVERIFY(unit->geometry().right() < sum->x());
    QVERIFY(sum->geometry().right() < sum->parentWidget()->width());
}

void TestCartPanel::captionsOfTheLabsCartStandApart_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<double>("fontScale");
    // The toolkit's own font, and one a fifth larger (the desktop's font on many systems).
    QTest::newRow("English") << "en" << "Unit price" << 1.0;
    QTest::newRow("German") << "de" << "Einzelpreis" << 1.0;
    QTest::newRow("English, larger font") << "en" << "Unit price" << 1.2;
    QTest::newRow("German, larger font") << "de" << "Einzelpreis" << 1.2;
}

// The demo lab's cart (layout 2) in its right-hand side of 570 pixels: "Info" and the unit
// price's caption, which ends at its column's right edge, stand at least a space apart, and
// "Info" stays clear of the product's caption.
void TestCartPanel::captionsOfTheLabsCartStandApart()
{
    QFETCH(QString, language);
    QFETCH(QString, unitPrice);
    QFETCH(double, fontScale);
    // The font and the language are set before the panel is built, so its captions are created
    // with them. At 10 points, for example, the scale of 1.2 gives 12 points. The guard puts back
    // the font for the rows and tests that follow.
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(larger);
    auto fontBack = qScopeGuard([font] { QApplication::setFont(font); });
    KpTR::setSourceLanguage(language);
    // The cart this row writes in its language is not the next rows' current cart.
    auto english = qScopeGuard([] {
        const QDir orders(KpConfig::instance()->orderDirectory());
        for (const QString& name : KpAbstractOrder::currentOrderNames())
            QFile::remove(orders.filePath(name));
        KpTR::setSourceLanguage(QStringLiteral("en"));
    });
    Panel panel(QStringLiteral("<shoppingcartlayout>2</shoppingcartlayout>"));
    panel.host->resize(570, 600);
    fill(panel.cart, {"101:1"});
    panel.view->viewport()->update();
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(0, 0)).width() > 0);
    QTRY_COMPARE(panel.view->visualRect(panel.cart->index(0, 0)).width(),
                 panel.view->viewport()->width());

    auto* product = panel.widget->findChild<QLabel*>("productHeader");
    auto* info = panel.widget->findChild<QLabel*>("infoHeader");
    auto* unit = panel.widget->findChild<QLabel*>("unitPriceHeader");
    QVERIFY(product && info && unit);
    QCOMPARE(unit->text(), unitPrice);
    const QSize line = panel.view->visualRect(panel.cart->index(0, 0)).size();
    QTRY_COMPARE(unit->x() + unit->width(), myFactory->singlePriceRect(line).right());
    // The space is measured in the caption's current font, so the gap asked for grows with the
    // larger font. If the space is 4 pixels wide and "Info" ends at pixel 300, the next caption
    // has to begin at 305 or later.
    const int space = info->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    QVERIFY2(info->geometry().right() + space < unit->x(),
             qPrintable(QStringLiteral("Info ends at %1, %2 begins at %3")
                            .arg(info->geometry().right()).arg(unitPrice).arg(unit->x())));
    QVERIFY(product->geometry().right() + space < info->x());
}

void TestCartPanel::filesAreAddedOnlyWhileVisible()
{
    // The move action hands the store names of the selected album pictures.
    const QFileInfo file(picturePath(QStringLiteral("visible.jpg")));
    KpImagePtr stored = KpImage::newImage(file.absolutePath(), file.fileName());
    QVERIFY(stored);
    const QString name = stored->getInternalName();
    {
        Panel panel(QString(), false);
        panel.widget->addFiles({name});
        QCOMPARE(panel.cart->rowCount(), 0);
    }
    {
        Panel panel;
        panel.widget->addFiles({name});
        QCOMPARE(panel.cart->rowCount(), 1);
    }
}

void TestCartPanel::mixedOrderNoticeOnce()
{
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    // This gives one product a lower price for unmixed orders, 45 instead of 50. The notice
    // matters when the two prices differ, and the check below confirms that the replacement found
    // its text in the fixture; otherwise the test would run on an unchanged list.
    xml.replace(QStringLiteral("<amount>50</amount><genuineAmount>50</genuineAmount>"),
                QStringLiteral("<amount>50</amount><genuineAmount>45</genuineAmount>"));
    useCatalogue(xml);
    QVERIFY(KpProductList::instance()->genuineHasDifferentPrice());
    Panel panel;
    panel.widget->isGenuineChanged(true);
    QCOMPARE(boxTexts().size(), 0);
    // The second call reports the same state again and must not bring a second box. Becoming
    // unmixed, the call with true above, brings none either.
    panel.widget->isGenuineChanged(false);
    panel.widget->isGenuineChanged(false);
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().startsWith(QStringLiteral("If you order items with different products")));
}

// The notice that the order is no longer unmixed comes over a cart panel that already shows
// the mixed order's total.
void TestCartPanel::mixedOrderNoticeAfterTheTotal()
{
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    xml.replace(QStringLiteral("<amount>50</amount><genuineAmount>50</genuineAmount>"),
                QStringLiteral("<amount>50</amount><genuineAmount>45</genuineAmount>"));
    useCatalogue(xml);
    Panel panel;
    fill(panel.cart, {QStringLiteral("102:2")});
    QVERIFY(panel.cart->isGenuine());
    QString shownWithTheNotice;
    // The policy runs while the notice is open, which is the moment at which the label has to be
    // read; after the box is closed the label would be right in any case. If no notice came, the
    // text would stay empty and the last comparison would fail.
    KpPLUGIN::KpMessageBox::setAnswerPolicy([&](KpPLUGIN::KpMessageBox* box) -> QAbstractButton* {
        shownWithTheNotice = panel.labelText("totalValueLabel");
        return box->button(QMessageBox::Ok);
    });
    fill(panel.cart, {QStringLiteral("101:1")});
    // The policy refers to local variables of this test, so it is taken out as soon as the change
    // is done.
    KpPLUGIN::KpMessageBox::setAnswerPolicy({});
    QVERIFY(!panel.cart->isGenuine());
    // The expected total is worked out from the cart after it became mixed, and so without the
    // lower price for unmixed orders.
    const QString mixed = money(panel.cart->totalPrice(true) + panel.cart->transferFee());
    QCOMPARE(panel.labelText("totalValueLabel"), mixed);
    QCOMPARE(shownWithTheNotice, mixed);
}

// The mixed-order notice comes when the cart becomes mixed through a change: not when the start
// reads back the mixed cart the customer left, but when the customer opens a saved mixed cart
// or mixes the cart again.
void TestCartPanel::mixedOrderNoticeFollowsChangesNotStarts_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("notices");

    QTest::newRow("start reads the current cart") << "start" << 0;
    QTest::newRow("second start") << "start twice" << 0;
    QTest::newRow("start, then unmixed and mixed again") << "start, remix" << 1;
    QTest::newRow("saved mixed cart opened") << "open saved" << 1;
    QTest::newRow("another product added") << "add" << 1;
}

void TestCartPanel::mixedOrderNoticeFollowsChangesNotStarts()
{
    QFETCH(QString, change);
    QFETCH(int, notices);

    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    xml.replace(QStringLiteral("<amount>50</amount><genuineAmount>50</genuineAmount>"),
                QStringLiteral("<amount>50</amount><genuineAmount>45</genuineAmount>"));
    useCatalogue(xml);
    {
        // The customer's earlier run: a mixed cart, kept as the current cart and as a saved one.
        Panel earlier(QString(), false);
        fill(earlier.cart, {QStringLiteral("102:2"), QStringLiteral("101:1")});
        QVERIFY(!earlier.cart->isGenuine());
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(earlier.cart->save(QStringLiteral("Mixed prints")));
        // For this row the current cart is emptied after the named one was saved, so the start
        // begins without lines and the cart becomes mixed through the additions below.
        if (change == QLatin1String("add"))
            earlier.cart->removeAllOrderItems(true);
    }
    const int starts = change == QLatin1String("start twice") ? 2 : 1;
    QStringList shown;
    for (int start = 0; start < starts; ++start) {
        Panel panel(QString(), false);
        // The second argument sets the two ways of loading apart: with false a mixed cart is read
        // without a notice, with true, as for the saved cart opened by the customer, the notice
        // comes.
        panel.cart->load(QString(), false); // what the start does
        if (change == QLatin1String("open saved"))
            panel.cart->load(QStringLiteral("Mixed prints"), true);
        if (change == QLatin1String("add"))
            fill(panel.cart, {QStringLiteral("102:1"), QStringLiteral("101:1")});
        if (change == QLatin1String("start, remix")) {
            QVERIFY(!panel.cart->isGenuine());
            QCOMPARE(boxTexts().size(), 0);
            // The last line is product 101; without it the cart holds product 102 alone and is
            // unmixed again. Adding product 101 once more is a real change from unmixed to mixed,
            // so it brings the notice that the start did not.
            panel.cart->removeImageWrapper(panel.cart->orderItems().last(), true);
            QVERIFY(panel.cart->isGenuine());
            fill(panel.cart, {QStringLiteral("101:1")});
        }
        QVERIFY(!panel.cart->isGenuine());
        // The texts of all starts are collected, so the count below covers the whole run. In the
        // row with two starts a notice at either of them would be found.
        shown << boxTexts();
    }
    QCOMPARE(shown.size(), notices);
    for (const QString& text : shown)
        QVERIFY(text.startsWith(QStringLiteral("If you order items with different products")));
}

// With the widgets module the macro's main function creates a QApplication, which the panels need.
// The moc file has to be included because the class with Q_OBJECT is defined in this source file
// and not in a header. A test function may be defined after these lines, as its declaration in the
// class is enough.
QTEST_MAIN(TestCartPanel)
#include "tst_cartpanel.moc"

// "Add item" is offered while the price list has a product of an editor, also after a price
// update brought the first one or took the last away.
void TestCartPanel::addItemFollowsThePriceList()
{
    const QString full = fixtureText(QStringLiteral("productlist.xml"));
    QString withoutEditor = full;
    // The dot does not match a line break, so an element has to stand on one line of the fixture
    // to be removed. The check that the text has changed fails if the fixture no longer fits the
    // pattern, instead of letting the test go on with the editor still in the list.
    withoutEditor.remove(QRegularExpression(QStringLiteral("<pluginData>.*</pluginData>")));
    QVERIFY(withoutEditor != full);
    useCatalogue(withoutEditor);
    Panel panel;
    QVERIFY(!panel.isVisible("new_complex_product"));

    // The order matters: the panel starts without the button, the full list has to bring it, and
    // the second list has to take it away again. The panel is not rebuilt or refreshed in between,
    // so the product list's update alone must reach it.
    for (const QString& text : { full, withoutEditor }) {
        QVERIFY(KpTestSupport::writeFile(KpTestSupport::configPath(QStringLiteral("productlist.xml")),
                                         text.toUtf8()));
        KpProductList::instance()->updateProducts();
        QCOMPARE(panel.isVisible("new_complex_product"), text == full);
    }
}
