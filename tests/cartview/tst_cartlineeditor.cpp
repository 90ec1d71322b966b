// The cart line editor row: clicks replayed on its controls, changes of amount and product,
// and actions that act on the clicked line wherever it has moved.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTest>

#include "CartViewSupport.h"
#include "KpAbstractProduct.h"
#include "KpCropRatio.h"
#include "KpCropRatioComboBox.h"
#include "KpConfig.h"
#include "KpCustomersInput.h"
#include "KpFullDisc.h"
#include "KpGroupSetList.h"
#include "KpImageCropFactory.h"
#include "KpMainWindow.h"
#include "KpMessageBox.h"
#include "KpOfflineClientFactory.h"
#include "KpOrder.h"
#include "KpOrderItem.h"
#include "KpOrderListView.h"
#include "KpOrderListViewDelegate.h"
#include "KpOrderListViewItem.h"
#include "KpOrderWidget.h"
#include "KpProductList.h"
#include "KpTR.h"

using namespace CartView;

namespace {

QStringList productNames(KpOrder* cart)
{
    QStringList names;
    for (int row = 0; row < cart->rowCount(); ++row)
        names << cart->index(row, 0).data(KpOrderItem::ProductNameRole).toString();
    return names;
}

// Opens the editor row of a line without a click (nothing is replayed).
KpOrderListViewItem* openEditor(Panel& panel, int row)
{
    panel.view->edit(panel.cart->index(row, 0));
    const auto rows = panel.view->viewport()->findChildren<KpOrderListViewItem*>();
    for (KpOrderListViewItem* item : rows) {
        if (item->row() == row && !item->isHidden())
            return item;
    }
    return nullptr;
}

KpOrderListViewItem* openRow(Panel& panel)
{
    for (KpOrderListViewItem* item : panel.view->viewport()->findChildren<KpOrderListViewItem*>()) {
        if (!item->isHidden())
            return item;
    }
    return nullptr;
}

// The point of the spin box's up or down arrow in the viewport, for the line of that row.
QPoint amountArrow(Panel& panel, int row, QStyle::SubControl arrow)
{
    const QRect amount = myFactory->amountRect(QSize(300, 70));
    QSpinBox probe;
    probe.resize(amount.size());
    QStyleOptionSpinBox option;
    option.initFrom(&probe);
    option.rect = probe.rect();
    option.subControls = QStyle::SC_All;
    option.frame = probe.hasFrame();
    option.buttonSymbols = probe.buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect part = probe.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &probe);
    return panel.view->visualRect(panel.cart->index(row, 0)).topLeft() + amount.topLeft() + part.center();
}

void installGroupSets(bool on)
{
    const QString path = KpConfig::instance()->addConfigPath(QStringLiteral("groupsets.xml"));
    if (on) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("<content><groupset><groupsetID>1</groupsetID><productGroups><productGroup><name>g1</name>"
                   "</productGroup></productGroups></groupset><groupset><groupsetID>2</groupsetID>"
                   "<productGroups><productGroup><name>g2</name></productGroup></productGroups></groupset></content>");
    } else {
        QFile::remove(path);
    }
    KpGroupSetList::resetInstance();
}

// The fixture catalogue with 9x13 in group g1 and 10x15 in group g2, and group sets that keep
// the two groups apart.
// With onlyThreeTwo, 10x15 offers the 3:2 ratio only (its crop filters leave out the others).
void useGroupedCatalogue(bool onlyThreeTwo = false)
{
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    xml.replace(QStringLiteral("<productID>101</productID>"),
                QStringLiteral("<productID>101</productID><productGroups><productGroup><name>g1</name></productGroup></productGroups>"));
    xml.replace(QStringLiteral("<productID>102</productID>"),
                QStringLiteral("<productID>102</productID><productGroups><productGroup><name>g2</name></productGroup></productGroups>")
                    + (onlyThreeTwo ? QStringLiteral("<cropFilters><cropFilter><name>ratio43</name></cropFilter>"
                                                     "<cropFilter><name>free</name></cropFilter></cropFilters>")
                                    : QString()));
    useCatalogue(xml);
    installGroupSets(true);
}

} // namespace

class TestCartLineEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initEnvironment();
        KpConfig::instance()->setWarnSimpleOrderLineDelete(false);
    }
    void cleanup()
    {
        KpConfig::instance()->setWarnSimpleOrderLineDelete(false);
        answerBoxes(QMessageBox::Ok);
        installGroupSets(false);
        useConfig();
        useCatalogue();
    }

    void clickOnAmountArrowsChangesTheClickedLine();
    void amountTypedOnAFullDiscIsToldOnceTypingEnds_data();
    void amountTypedOnAFullDiscIsToldOnceTypingEnds();
    void amountStopsAtTheMaximum();
    void clicksOutsideActiveAreasOpenNothing();
    void productChangeRefillsRatiosAndWrites();
    void productRefusedByGroupSets();
    void amountAboveTheMaximumIsKept();
    void propertyWizardResultPassesTheSameCheck();
    void actionsFollowTheClickedLine();
    void actionsOnAVanishedLineDoNothing();
    void removeIsDoneOnce();
    void removeQuestion_data();
    void removeQuestion();
    void replayedClickIsTheCustomers_data();
    void replayedClickIsTheCustomers();
    void cropGoesToTheClickedLine();
    void editorOfAVanishedProduct();
    void modelDataFromForeignEditorsIsIgnored();
};

void TestCartLineEditor::clickOnAmountArrowsChangesTheClickedLine()
{
    Panel panel;
    for (const char* id : {"101", "102", "103"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id), 2));
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(2, 0)).height() == 70);

    QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      amountArrow(panel, 1, QStyle::SC_SpinBoxUp));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AmountRole).toInt(), 3);
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 2);
    // The row stays open over the clicked line and the totals follow.
    KpOrderListViewItem* row = openRow(panel);
    QVERIFY(row);
    QCOMPARE(row->row(), 1);
    QCOMPARE(panel.labelText("totalValueLabel"), myFactory->priceDisplay(panel.cart->totalPrice(true)));

    QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      amountArrow(panel, 2, QStyle::SC_SpinBoxDown));
    QCOMPARE(panel.cart->index(2, 0).data(KpOrderItem::AmountRole).toInt(), 1);
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AmountRole).toInt(), 3);
}

void TestCartLineEditor::amountTypedOnAFullDiscIsToldOnceTypingEnds_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<int>("amount");
    QTest::newRow("12, Enter") << "en" << "12" << int(Qt::Key_Return) << 12;
    QTest::newRow("12, Tab") << "en" << "12" << int(Qt::Key_Tab) << 12;
    QTest::newRow("345, Enter") << "en" << "345" << int(Qt::Key_Enter) << 345;
    QTest::newRow("German, 12, Enter") << "de" << "12" << int(Qt::Key_Return) << 12;
}

// A number typed into a line's amount on a full disc: the customer's keys go on reaching the
// field while the number is typed, and only the finished number changes the line. A box that
// opened at the first digit would take the next digit or the Enter that ends the typing, and
// close before it was read.
void TestCartLineEditor::amountTypedOnAFullDiscIsToldOnceTypingEnds()
{
    QFETCH(QString, language);
    QFETCH(QString, typed);
    QFETCH(int, endKey);
    QFETCH(int, amount);
    Panel panel(QStringLiteral("<max_number_of_items_shopping_cart>999</max_number_of_items_shopping_cart>"));
    KpTR::setSourceLanguage(language);
    auto english = qScopeGuard([] { KpTR::setSourceLanguage(QStringLiteral("en")); });
    QVERIFY(addLine(panel.cart, QStringLiteral("101"), 1));
    QVERIFY(addLine(panel.cart, QStringLiteral("102"), 2));
    QVERIFY(panel.cart->save(QString()));
    KpOrderListViewItem* row = openEditor(panel, 0);
    QVERIFY(row);
    auto* spinBox = row->findChild<QSpinBox*>(QStringLiteral("amountSpinBox"));
    QVERIFY(spinBox);
    spinBox->setFocus();
    spinBox->selectAll();
    boxTexts().clear();

    const QString folder = QDir::toNativeSeparators(QFileInfo(KpConfig::instance()->orderDirectory()).absolutePath());
    const QString box = language == QLatin1String("de")
        ? QStringLiteral("Warenkorb nicht gespeichert.|<qt>Der Warenkorb konnte nicht gespeichert werden: Im "
                         "Datenverzeichnis %1 ist nicht genug Speicherplatz frei, oder seine Datei konnte nicht "
                         "geschrieben werden. Die angezeigten Positionen bleiben im Warenkorb, solange das "
                         "Programm läuft; der nächste Start findet den Warenkorb aber so, wie er zuletzt "
                         "gespeichert wurde. Bitte schaffen Sie Speicherplatz; der Warenkorb wird bei seiner "
                         "nächsten Änderung und beim Beenden des Programms erneut gespeichert.</qt>").arg(folder)
        : QStringLiteral("Shopping cart not saved.|<qt>The shopping cart could not be saved: there is not enough "
                         "free disc space in the data folder %1, or its file could not be written. The lines "
                         "shown stay in the shopping cart while the program runs, but the next start finds the "
                         "shopping cart as it was last saved. Please free some disc space; the shopping cart is "
                         "saved again with its next change and when the program ends.</qt>").arg(folder);
    QStringList whileTyping;
    QVERIFY(KpTestSupport::onAFullDisc(10, [&] {
        QTest::keyClicks(spinBox, typed);
        whileTyping = boxTexts();
        QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 1);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : spinBox,
                        Qt::Key(endKey));
    }));
    // Nothing opened while the digits were typed; the finished number is the line's, and its
    // failed writing is told once.
    QCOMPARE(whileTyping, QStringList());
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), amount);
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AmountRole).toInt(), 2);
    QCOMPARE(boxTexts(), QStringList{ box });

    // Room again: the next change writes the cart as shown, with no further box.
    QVERIFY(panel.cart->index(1, 0).isValid());
    panel.cart->setData(panel.cart->index(1, 0), 3, KpOrderItem::AmountRole);
    QCOMPARE(boxTexts(), QStringList{ box });
    QFile file(QDir(KpConfig::instance()->orderDirectory()).absoluteFilePath(panel.cart->currentOrderName()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].split('\t').value(3), QByteArray::number(amount));
    QCOMPARE(lines[2].split('\t').value(3), QByteArray("3"));
}

void TestCartLineEditor::amountStopsAtTheMaximum()
{
    Panel panel(QStringLiteral("<max_number_of_items_shopping_cart>3</max_number_of_items_shopping_cart>"));
    QVERIFY(addLine(panel.cart, QStringLiteral("101"), 3));
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(0, 0)).height() == 70);
    QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      amountArrow(panel, 0, QStyle::SC_SpinBoxUp));
    QVERIFY(openRow(panel));
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 3);
}

void TestCartLineEditor::clicksOutsideActiveAreasOpenNothing()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(0, 0)).height() == 70);
    const QPoint top = panel.view->visualRect(panel.cart->index(0, 0)).topLeft();

    QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier, top + QPoint(140, 60));
    QVERIFY(!openRow(panel));
    // One click on the thumbnail opens nothing either.
    QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier, top + QPoint(20, 20));
    QVERIFY(!openRow(panel));
}

void TestCartLineEditor::productChangeRefillsRatiosAndWrites()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    QPointer<KpOrderListViewItem> row = openEditor(panel, 1);
    QVERIFY(row);
    QVERIFY(row->productNameBox);
    auto* ratios = row->findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"));
    QVERIFY(ratios);
    QCOMPARE(row->productNameBox->currentText(), QStringLiteral("10x15"));

    const int index = row->productNameBox->findText(QStringLiteral("13x18"));
    QVERIFY(index >= 0);
    row->productNameBox->setCurrentIndex(index);
    emit row->productNameBox->textActivated(QStringLiteral("13x18"));

    // The ratio box was refilled with the new product's ratios before the line was written,
    // and the written ratio is the refilled box's choice.
    QVERIFY(row); // released later by the view
    QStringList offered;
    for (int i = 0; i < ratios->count(); ++i)
        offered << ratios->itemText(i);
    QStringList expected;
    for (KpAspectRatio* ratio : KpProductList::instance()->findProductByID(QStringLiteral("103"))->getAspectRatioList())
        expected << ratio->caption();
    QCOMPARE(offered, expected);
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::ProductNameRole).toString(), QStringLiteral("13x18"));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AspectRatioRole).toString(), ratios->currentText());
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::ProductNameRole).toString(), QStringLiteral("9x13"));
    // The row closes after the change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!openRow(panel));
}

void TestCartLineEditor::productRefusedByGroupSets()
{
    // 9x13 belongs to group g1, 10x15 to g2; sets may not be mixed.
    Panel panel(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
    useGroupedCatalogue(true);
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("103")));
    QVERIFY(panel.cart->setData(panel.cart->index(1, 0), QStringLiteral("4:3"), KpOrderItem::AspectRatioRole));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AspectRatioRole).toString(), QStringLiteral("4:3"));

    KpOrderListViewItem* row = openEditor(panel, 1);
    QVERIFY(row && row->productNameBox);
    boxTexts().clear();
    row->productNameBox->setCurrentIndex(row->productNameBox->findText(QStringLiteral("10x15")));
    emit row->productNameBox->textActivated(QStringLiteral("10x15"));

    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(boxTexts().first().startsWith(QStringLiteral("Invalid Product.")));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::ProductNameRole).toString(), QStringLiteral("13x18"));
    QCOMPARE(row->productNameBox->currentText(), QStringLiteral("13x18"));
    // The ratio box is back with the line's product: its ratios and the line's ratio, so that
    // a later write of the row keeps the line's crop ratio.
    auto* ratios = row->findChild<KpAspectRatioComboBox*>(QStringLiteral("aspectRatioComboBox"));
    QVERIFY(ratios);
    QStringList offered;
    for (int i = 0; i < ratios->count(); ++i)
        offered << ratios->itemText(i);
    QStringList expected;
    for (KpAspectRatio* ratio : KpProductList::instance()->findProductByID(QStringLiteral("103"))->getAspectRatioList())
        expected << ratio->caption();
    QCOMPARE(offered, expected);
    QCOMPARE(ratios->currentText(), QStringLiteral("4:3"));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::AspectRatioRole).toString(), QStringLiteral("4:3"));
}

// A line may hold more than the amount box's maximum (a saved cart): its row shows the amount
// and writing the row back keeps it.
void TestCartLineEditor::amountAboveTheMaximumIsKept()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101"), 150));
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 150);
    KpOrderListViewItem* row = openEditor(panel, 0);
    QVERIFY(row);
    auto* amount = row->findChild<QSpinBox*>(QStringLiteral("amountSpinBox"));
    QVERIFY(amount);
    QCOMPARE(amount->value(), 150);
    panel.view->itemDelegate()->setModelData(row, panel.cart, panel.cart->index(0, 0));
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 150);
}

void TestCartLineEditor::propertyWizardResultPassesTheSameCheck()
{
    Panel panel(QStringLiteral("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>"));
    useGroupedCatalogue();
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("103")));
    QVERIFY(addLine(panel.cart, QStringLiteral("103")));

    KpOrderListViewItem* row = openEditor(panel, 1);
    QVERIFY(row);
    boxTexts().clear();
    QVERIFY(!row->applyNewProductID(QStringLiteral("102"), false));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::ProductIDRole).toString(), QStringLiteral("103"));
    QCOMPARE(boxTexts().size(), 1);
    QVERIFY(!row->applyNewProductID(QStringLiteral("424242"), false));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::ProductIDRole).toString(), QStringLiteral("103"));

    QVERIFY(row->applyNewProductID(QStringLiteral("101"), false));
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::ProductIDRole).toString(), QStringLiteral("101"));
    QCOMPARE(panel.cart->index(2, 0).data(KpOrderItem::ProductIDRole).toString(), QStringLiteral("103"));
}

void TestCartLineEditor::actionsFollowTheClickedLine()
{
    Panel panel;
    for (const char* id : {"101", "102", "103"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));

    // The row of the 10x15 is open; before its delayed action runs, a line is added on top.
    QPointer<KpOrderListViewItem> row = openEditor(panel, 1);
    QVERIFY(row);
    QVERIFY(addLine(panel.cart, QStringLiteral("201"), 1, 300, 200, 0));
    QCOMPARE(productNames(panel.cart), (QStringList{"9x13", "Poster", "10x15", "13x18"}));
    QVERIFY(row);
    QCOMPARE(row->row(), 2);

    row->copyRow();
    QCOMPARE(productNames(panel.cart), (QStringList{"9x13", "Poster", "10x15", "10x15", "13x18"}));
    // Mark the copy, then remove the clicked line: the copy stays.
    panel.cart->setData(panel.cart->index(3, 0), 9, KpOrderItem::AmountRole);
    row->removeRow();
    QCOMPARE(productNames(panel.cart), (QStringList{"9x13", "Poster", "10x15", "13x18"}));
    QCOMPARE(panel.cart->index(2, 0).data(KpOrderItem::AmountRole).toInt(), 9);
}

void TestCartLineEditor::actionsOnAVanishedLineDoNothing()
{
    Panel panel;
    for (const char* id : {"101", "102"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));
    QPointer<KpOrderListViewItem> row = openEditor(panel, 1);
    QVERIFY(row);
    panel.cart->removeRows(1, 1, QModelIndex());
    QVERIFY(row); // released later by the view
    QCOMPARE(row->row(), -1);
    row->copyRow();
    row->removeRow();
    row->amountChanged(5);
    QCOMPARE(productNames(panel.cart), QStringList{"9x13"});
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 1);
}

void TestCartLineEditor::removeIsDoneOnce()
{
    Panel panel;
    for (const char* id : {"101", "102", "103"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));
    QPointer<KpOrderListViewItem> row = openEditor(panel, 0);
    QVERIFY(row);
    row->removeRow();
    if (row)
        row->removeRow(); // a second click reaching the same row
    QCOMPARE(productNames(panel.cart), (QStringList{"10x15", "13x18"}));
}

void TestCartLineEditor::removeQuestion_data()
{
    QTest::addColumn<bool>("serverMode");
    QTest::newRow("a program with a window") << false;
    // Started with a core-API port: the customer at the window clicked the trash can, and the
    // question waits for the answer all the same.
    QTest::newRow("server mode") << true;
}

void TestCartLineEditor::removeQuestion()
{
    QFETCH(bool, serverMode);
    Panel panel;
    for (const char* id : {"101", "102"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));
    KpConfig::instance()->setWarnSimpleOrderLineDelete(true);
    KpPLUGIN::KpMessageBox::setDaemonMode(serverMode);
    auto serverModeEnds = qScopeGuard([] { KpPLUGIN::KpMessageBox::setDaemonMode(false); });

    struct Answer
    {
        bool dontAsk;
        const char* button;
        int remaining;
        bool stillAsking;
    };
    for (const Answer a : {Answer{false, "cancelButton", 2, true}, Answer{true, "cancelButton", 2, true},
                           Answer{true, "deleteButton", 1, false}}) {
        QPointer<KpOrderListViewItem> row = openEditor(panel, 0);
        QVERIFY(row);
        QString question;
        onNextModal([&](QWidget* dialog) {
            if (auto* label = dialog->findChild<QLabel*>())
                question = label->text();
            if (auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("dontAskAgain")))
                box->setChecked(a.dontAsk);
            if (auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(a.button)))
                button->click();
        });
        row->removeRow();
        QCOMPARE(question, QStringLiteral("Do you really want to remove shopping cart item?"));
        QCOMPARE(panel.cart->rowCount(), a.remaining);
        QCOMPARE(KpConfig::instance()->warnSimpleOrderLineDelete(), a.stillAsking);
    }
}

void TestCartLineEditor::replayedClickIsTheCustomers_data()
{
    // customers: the click that opens the line's row is the customer's own (at the window);
    // else the program makes it.
    QTest::addColumn<bool>("customers");
    QTest::newRow("the customer's click on the trash can") << true;
    QTest::newRow("a click the program makes") << false;
}

// The click that opens a line's row is replayed on the control under it a moment later: the
// action it runs is the customer's as the click was, so a box it shows in server mode waits
// for the customer (a click the program makes stays the program's).
void TestCartLineEditor::replayedClickIsTheCustomers()
{
    QFETCH(bool, customers);
    // The application object's record of the customer's input (the program's own application
    // object keeps it up to date at every event).
    KpCustomersInput::Tracker input(qApp);
    auto forget = qScopeGuard([] { qApp->setProperty(KpCustomersInput::property, QVariant()); });

    Panel panel;
    for (const char* id : {"101", "102"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));
    KpConfig::instance()->setWarnSimpleOrderLineDelete(true);
    QTRY_VERIFY(panel.view->visualRect(panel.cart->index(1, 0)).height() == 70);
    auto* delegate = qobject_cast<KpOrderListViewDelegate*>(panel.view->itemDelegate());
    QVERIFY(delegate);
    const QPoint trashcan = panel.view->visualRect(panel.cart->index(1, 0)).topLeft()
                            + myFactory->trashcanRect(delegate->trashcanIconSize()).center();

    bool asked = false;
    bool askedAtCustomersInput = !customers;
    onNextModal([&](QWidget* dialog) {
        asked = true;
        askedAtCustomersInput = KpCustomersInput::active();
        if (auto* button = dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")))
            button->click();
    });
    {
        const KpCustomersInput::Continued click(customers);
        QTest::mouseClick(panel.view->viewport(), Qt::LeftButton, Qt::NoModifier, trashcan);
    }
    QVERIFY(!KpCustomersInput::active());
    QTRY_VERIFY(asked);
    QCOMPARE(askedAtCustomersInput, customers);
    QCOMPARE(productNames(panel.cart), QStringList{"9x13"});
}

void TestCartLineEditor::cropGoesToTheClickedLine()
{
    KpMainWindow* window = mainWindow();
    static KpImageCropDialog* dialog = nullptr;
    if (!dialog) {
        QVERIFY(window->findChild<QDialog*>(QStringLiteral("cropDialog")) == nullptr);
        dialog = qobject_cast<KpImageCropDialog*>(KpImageCropFactory().addDialog());
        QVERIFY(dialog);
    }

    Panel panel;
    for (const char* id : {"101", "102"})
        QVERIFY(addLine(panel.cart, QString::fromLatin1(id)));
    panel.view->selectionModel()->setCurrentIndex(panel.cart->index(0, 0), QItemSelectionModel::ClearAndSelect);
    KpOrderListViewItem* row = openEditor(panel, 1);
    QVERIFY(row);
    QCOMPARE(panel.view->currentIndex().row(), 0);

    int currentRowDuringExec = -1;
    int dialogRow = -1;
    QRect startRect;
    bool removeButtonShown = true;
    KpAbstractProduct* product = nullptr;
    auto cropAndConfirm = [&](QWidget*) {
        currentRowDuringExec = panel.view->currentIndex().row();
        dialogRow = dialog->currentRow();
        startRect = dialog->cropRect();
        removeButtonShown = dialog->removeButtonStatus();
        product = dialog->currentProduct();
        dialog->setCropRect(QRect(10, 10, 120, 80));
        dialog->findChild<QPushButton*>(QStringLiteral("acceptbtn"))->click();
    };
    onNextModal(cropAndConfirm);
    row->cropImage();
    QCOMPARE(dialogRow, 1);
    QCOMPARE(currentRowDuringExec, 1);
    QVERIFY(!removeButtonShown);
    QCOMPARE(product, KpProductList::instance()->findProductByID(QStringLiteral("102")));
    // No crop yet: the largest centred area of 3:2 in the 300 x 200 picture.
    QCOMPARE(startRect, QRect(0, 0, 300, 200));
    QVERIFY(panel.cart->index(1, 0).data(KpOrderItem::CropIsSetRole).toBool());
    QCOMPARE(panel.cart->index(1, 0).data(KpOrderItem::CropRectRole).toRect(), QRect(10, 10, 120, 80));
    QVERIFY(!panel.cart->index(0, 0).data(KpOrderItem::CropIsSetRole).toBool());

    // With a crop set, the dialog starts from it (the line's editor may have been replaced
    // while the dialog ran: the line is opened again).
    row = openEditor(panel, 1);
    QVERIFY(row);
    onNextModal(cropAndConfirm);
    row->cropImage();
    QCOMPARE(startRect, QRect(10, 10, 120, 80));
}

void TestCartLineEditor::editorOfAVanishedProduct()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101")));
    QVERIFY(addLine(panel.cart, QStringLiteral("102")));
    QString xml = fixtureText(QStringLiteral("productlist.xml"));
    xml.replace(QStringLiteral("<productID>102</productID>"), QStringLiteral("<productID>999999</productID>"));
    replaceCatalogueKeepingOldProducts(xml);

    KpOrderListViewItem* row = openEditor(panel, 1);
    QVERIFY(row);
    QStringList controls;
    for (QWidget* w : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        controls << w->objectName();
    controls.sort();
    QCOMPARE(controls, (QStringList{"info", "trashcan"}));
    QVERIFY(!row->productNameBox);

    // It can be removed.
    row->removeRow();
    QCOMPARE(productNames(panel.cart), QStringList{"9x13"});
}

void TestCartLineEditor::modelDataFromForeignEditorsIsIgnored()
{
    Panel panel;
    QVERIFY(addLine(panel.cart, QStringLiteral("101"), 4));
    KpOrderListViewDelegate* d = panel.view->orderDelegate();
    QSpinBox foreign;
    foreign.setObjectName(QStringLiteral("amountSpinBox"));
    foreign.setValue(9);
    d->setModelData(&foreign, panel.cart, panel.cart->index(0, 0));
    d->setModelData(&foreign, panel.cart, QModelIndex());
    QCOMPARE(panel.cart->index(0, 0).data(KpOrderItem::AmountRole).toInt(), 4);
}

QTEST_MAIN(TestCartLineEditor)
#include "tst_cartlineeditor.moc"
