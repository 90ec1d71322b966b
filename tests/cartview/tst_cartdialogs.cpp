// The cart dialogs: global properties, changing many cart lines (summary, the check boxes that
// check themselves, lines that refuse a change), and the add-item dialog (new product through
// the property wizard, saved products, product information).

#include "CartViewSupport.h"

#include "KpCropRatioComboBox.h"
#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpGroupSetList.h"
#include "KpInfoDialogGlobalProperties.h"
#include "KpInfoDialogNewComplexProduct.h"
#include "KpInfoDialogUpdateOrderLines.h"
#include "KpOrderItem.h"
#include "KpProductList.h"
#include "KpTR.h"
#include "KpWizardProductProperty.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace CartView;

namespace {

QModelIndexList rows(KpOrder* cart, const QList<int>& numbers)
{
    QModelIndexList list;
    for (int row : numbers)
        list << cart->index(row, 0);
    return list;
}

QList<int> amounts(KpOrder* cart)
{
    QList<int> list;
    for (const KpOrderItem* item : cart->orderItems())
        list << item->amount();
    return list;
}

QString surfaceCatalogue(const QString& glossy = QStringLiteral("glossy"))
{
    QString xml = "<content lastchange=\"2024-05-02\">";
    const QList<QStringList> products = { { "111", "9x13", "matt" }, { "112", "9x13", glossy.toHtmlEscaped() },
                                          { "121", "10x15", "matt" }, { "122", "10x15", glossy.toHtmlEscaped() } };
    for (const QStringList& p : products)
        xml += QStringLiteral("<product><productID>%1</productID><type>image</type><isPurchasable>1</isPurchasable>"
                              "<sort>%1</sort><description>%2</description><heightPixel>1200</heightPixel>"
                              "<widthPixel>1800</widthPixel><prices><price><quantity>0</quantity><amount>30</amount>"
                              "<genuineAmount>30</genuineAmount></price></prices><vatpercent>1900</vatpercent>"
                              "<defaultAspectRatio>ratio32</defaultAspectRatio><properties><property><name>Surface"
                              "</name><value>%3</value><isGlobal>1</isGlobal><sort>1</sort></property></properties>"
                              "</product>")
                   .arg(p[0], p[1], p[2]);
    return xml + "</content>";
}

// Calls the action once a visible top-level widget of that kind appears.
template <typename T>
void whenShown(std::function<void(T*)> action)
{
    QTimer* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action]() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (T* found = qobject_cast<T*>(widget); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(found);
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class TestCartDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initEnvironment(); }
    void init()
    {
        useConfig();
        useCatalogue();
        KpTestSupport::answerBoxes(QMessageBox::Ok);
        KpTR::setSourceLanguage("en");
    }
    void summary_data();
    void summary();
    void boxesCheckThemselves();
    void productTheCartDoesNotAllow();
    void changeAllLines();
    void summaryNamesTheRatioApplied();
    void ratioSomeLinesLack_data();
    void ratioSomeLinesLack();
    void changeSelectedLinesAndCancel();
    void globalProperties();
    void globalPropertyValueTakenAsItIs_data();
    void globalPropertyValueTakenAsItIs();
    void noOptimisationSwitch();
    void addItemNewProduct();
    void addItemSavedProduct_data();
    void addItemSavedProduct();
    void addItemProductInformation();
};

void TestCartDialogs::summary_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    QTest::newRow("three, en") << "en" << true << "Change selected items in shopping cart"
                               << "3 items will be changed:\nNo changes";
    QTest::newRow("all, en") << "en" << false << "Change all items in shopping cart"
                             << "All items will be changed:\nNo changes";
    QTest::newRow("all, de") << "de" << false << "Alle Posten im Warenkorb ändern"
                             << "Folgende Änderungen werden für alle Posten durchgeführt:\nKeine Änderungen";
}

void TestCartDialogs::summary()
{
    QFETCH(QString, language);
    QFETCH(bool, selected);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    KpOrder* cart = freshCart();
    for (int i = 0; i < 4; ++i)
        QVERIFY(addLine(cart, "101", 1));
    KpTR::setSourceLanguage(language);
    // A selection that names a line once per column counts the line once.
    QList<QModelIndex> lines = rows(cart, { 0, 1, 3, 3 });
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", selected ? &lines : nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("dialogUpdateOrderLines"));
    QCOMPARE(dialog.findChild<QLabel*>("changeLabel")->text(), heading);
    QCOMPARE(dialog.summary()->text(), text);
    QCOMPARE(dialog.findChildren<QPushButton*>().size(), 2);
}

void TestCartDialogs::boxesCheckThemselves()
{
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, "101", 1));
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", nullptr);
    QVERIFY(!dialog.amountCheck()->isChecked() && !dialog.productCheck()->isChecked()
            && !dialog.cropCheck()->isChecked());
    QCOMPARE(dialog.amountBox()->value(), 1);
    QCOMPARE(dialog.productBox()->currentText(), KpProductList::instance()->productNames().first());
    QCOMPARE(dialog.aspectRatioBox()->objectName(), QStringLiteral("aspectRatioComboBox"));

    dialog.amountBox()->setValue(4);
    QVERIFY(dialog.amountCheck()->isChecked());
    QVERIFY(dialog.summary()->text().contains("Amount will be canged to '4'. "));

    emit dialog.aspectRatioBox()->activated(0);
    QVERIFY(dialog.cropCheck()->isChecked());
    dialog.cropCheck()->setChecked(false);

    dialog.productBox()->setCurrentIndex(1);
    QVERIFY(dialog.productCheck()->isChecked());
    // Checking the product checks and locks the crop; unchecking unlocks it, still checked.
    QVERIFY(dialog.cropCheck()->isChecked());
    QVERIFY(!dialog.cropCheck()->isEnabled());
    QVERIFY(dialog.summary()->text().contains(
        QStringLiteral("Ordered products will be changed to '%1' . ").arg(dialog.productBox()->currentText())));
    dialog.productCheck()->setChecked(false);
    QVERIFY(dialog.cropCheck()->isEnabled());
    QVERIFY(dialog.cropCheck()->isChecked());
    QVERIFY(KpTestSupport::boxTexts().isEmpty());
}

void TestCartDialogs::productTheCartDoesNotAllow()
{
    // 9x13 and 10x15 belong to one group set, 13x18 to another: they cannot be combined.
    useConfig("<prohibitusersfrommixinggroupsets>true</prohibitusersfrommixinggroupsets>");
    QString xml = "<content lastchange=\"2024-05-02\">";
    const QList<QStringList> products = { { "101", "9x13", "g1" }, { "102", "10x15", "g2" }, { "103", "13x18", "g3" } };
    for (const QStringList& p : products)
        xml += QStringLiteral("<product><productID>%1</productID><type>image</type><isPurchasable>1</isPurchasable>"
                              "<sort>%1</sort><description>%2</description><heightPixel>1200</heightPixel>"
                              "<widthPixel>1800</widthPixel><prices><price><quantity>0</quantity><amount>30</amount>"
                              "<genuineAmount>30</genuineAmount></price></prices><vatpercent>1900</vatpercent>"
                              "<defaultAspectRatio>ratio32</defaultAspectRatio><productGroups><productGroup><name>%3"
                              "</name></productGroup></productGroups></product>")
                   .arg(p[0], p[1], p[2]);
    useCatalogue(xml + "</content>");
    QVERIFY(KpTestSupport::installConfigFile(KpTestSupport::fixturePath("masterdata/groupsets.xml"), "groupsets.xml"));
    KpGroupSetList::resetInstance();
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, "101", 1));
    QVERIFY(addLine(cart, "101", 1));
    QList<QModelIndex> second = rows(cart, { 1 });
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", &second);
    dialog.productBox()->setCurrentIndex(dialog.productBox()->findText("13x18"));
    QVERIFY(!dialog.productCheck()->isChecked());
    QVERIFY(!dialog.cropCheck()->isChecked());
    QCOMPARE(KpTestSupport::boxTexts().size(), 1);
    QVERIFY(KpTestSupport::boxTexts().first().startsWith("Invalid Product."));
    // A product the rest of the cart allows is taken.
    dialog.productBox()->setCurrentIndex(dialog.productBox()->findText("10x15"));
    QVERIFY(dialog.productCheck()->isChecked());
    dialog.accept();
    QCOMPARE(cart->orderItems().at(1)->product(), QStringLiteral("10x15"));
    QCOMPARE(cart->orderItems().at(0)->product(), QStringLiteral("9x13"));
    KpGroupSetList::resetInstance();
}

void TestCartDialogs::changeAllLines()
{
    KpOrder* cart = freshCart();
    QAbstractItemModelTester tester(cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* id : { "101", "101", "102" })
        QVERIFY(addLine(cart, id, 1));
    // Two lines of the photo book: neither a product change nor a crop.
    KpOrderItem* book1 = addLine(cart, "501", 1);
    KpOrderItem* book2 = addLine(cart, "501", 1);
    QVERIFY(book1 && book2);
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", nullptr);
    dialog.amountBox()->setValue(3);
    dialog.productBox()->setCurrentIndex(dialog.productBox()->findText("13x18"));
    dialog.aspectRatioBox()->productChanged("13x18");
    QVERIFY(dialog.productCheck()->isChecked());
    QVERIFY(dialog.cropCheck()->isChecked());
    const QString ratio = dialog.aspectRatioBox()->currentText();
    QVERIFY(!ratio.isEmpty());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(amounts(cart), (QList<int>{ 3, 3, 3, 3, 3 }));
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(cart->orderItems().at(row)->product(), QStringLiteral("13x18"));
        QCOMPARE(cart->data(cart->index(row, 0), KpOrderItem::AspectRatioRole).toString(), ratio);
    }
    QCOMPARE(book1->productID(), QStringLiteral("501"));
    QCOMPARE(KpTestSupport::boxTexts(),
             QStringList{ "Incomplete change.|3 items of 5 items in the shopping cart changed. The other items "
                          "could not be changed (completely)." });
}

// A product picked as a user picks it (the box's own signals, in Qt's order: the index changes
// before the activation refills the ratio box): the summary names the crop ratio that OK then
// applies.
void TestCartDialogs::summaryNamesTheRatioApplied()
{
    KpOrder* cart = freshCart();
    for (const char* id : { "101", "101" })
        QVERIFY(addLine(cart, id, 1));
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The keyboard walks a closed box as a user does, each step a real activation.
    auto pick = [](QComboBox* box, const QString& text) {
        const int target = box->findText(text);
        QVERIFY2(target >= 0, qPrintable(text));
        box->setFocus();
        const Qt::Key key = target > box->currentIndex() ? Qt::Key_Down : Qt::Key_Up;
        for (int guard = 0; box->currentIndex() != target && guard < 50; ++guard)
            QTest::keyClick(box, key);
        QCOMPARE(box->currentText(), text);
    };
    // 10x15 cut 4:3, then 9x13, which has no 4:3.
    pick(dialog.productBox(), QStringLiteral("10x15"));
    pick(dialog.aspectRatioBox(), QStringLiteral("4:3"));
    pick(dialog.productBox(), QStringLiteral("9x13"));
    const QString ratio = dialog.aspectRatioBox()->currentText();
    QCOMPARE(dialog.aspectRatioBox()->findText(QStringLiteral("4:3")), -1);
    QCOMPARE(ratio, QStringLiteral("3:2"));
    QVERIFY(dialog.cropCheck()->isChecked());
    QVERIFY2(dialog.summary()->text().contains(QStringLiteral("Crop of products will be changed to '3:2'. ")),
             qPrintable(dialog.summary()->text()));
    dialog.accept();
    for (int row = 0; row < 2; ++row)
        QCOMPARE(cart->data(cart->index(row, 0), KpOrderItem::AspectRatioRole).toString(), ratio);
}

void TestCartDialogs::ratioSomeLinesLack_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("all lines") << false;
    QTest::newRow("both lines selected") << true;
}

// "Change crop" to 4:3 on a 9x13 line (3:2 only) and a 10x15 line (also 4:3): the 9x13 line
// keeps its ratio and crop, counts as not changed, and the box says so.
void TestCartDialogs::ratioSomeLinesLack()
{
    QFETCH(bool, selected);
    KpOrder* cart = freshCart();
    KpOrderItem* small = addLine(cart, "101", 1);
    KpOrderItem* large = addLine(cart, "102", 1);
    QVERIFY(small && large);
    const QString smallRatio = cart->data(cart->index(0, 0), KpOrderItem::AspectRatioRole).toString();
    const KpCropRect smallCrop = small->cropRect();
    QCOMPARE(smallRatio, QStringLiteral("3:2"));
    QList<QModelIndex> lines = rows(cart, { 0, 1 });
    KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", selected ? &lines : nullptr);
    dialog.aspectRatioBox()->productChanged("10x15");
    const int fourThirds = dialog.aspectRatioBox()->findText(QStringLiteral("4:3"));
    QVERIFY(fourThirds >= 0);
    dialog.aspectRatioBox()->setCurrentIndex(fourThirds);
    dialog.enableAspectRatioCheck(fourThirds);
    QVERIFY(dialog.cropCheck()->isChecked());
    QVERIFY(!dialog.productCheck()->isChecked());
    QVERIFY2(dialog.summary()->text().contains(QStringLiteral("Crop of products will be changed to '4:3'. ")),
             qPrintable(dialog.summary()->text()));
    dialog.accept();
    QCOMPARE(cart->data(cart->index(1, 0), KpOrderItem::AspectRatioRole).toString(), QStringLiteral("4:3"));
    QCOMPARE(cart->data(cart->index(0, 0), KpOrderItem::AspectRatioRole).toString(), smallRatio);
    QCOMPARE(small->cropRect().rect, smallCrop.rect);
    QCOMPARE(KpTestSupport::boxTexts(),
             QStringList{ "Incomplete change.|1 items of 2 items in the shopping cart changed. The other items "
                          "could not be changed (completely)." });
}

void TestCartDialogs::changeSelectedLinesAndCancel()
{
    KpOrder* cart = freshCart();
    QAbstractItemModelTester tester(cart, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 4; ++i)
        QVERIFY(addLine(cart, "101", 1));
    QList<QModelIndex> lines = rows(cart, { 1, 2 });
    {
        KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", &lines);
        dialog.amountBox()->setValue(7);
        dialog.reject();
    }
    QCOMPARE(amounts(cart), (QList<int>{ 1, 1, 1, 1 }));
    {
        KpInfoDialogUpdateOrderLines dialog(nullptr, "dummy", &lines);
        dialog.amountBox()->setValue(7);
        dialog.accept();
    }
    QCOMPARE(amounts(cart), (QList<int>{ 1, 7, 7, 1 }));
    QVERIFY(KpTestSupport::boxTexts().isEmpty());
}

void TestCartDialogs::globalProperties()
{
    useCatalogue(surfaceCatalogue());
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, "111", 1));
    QVERIFY(addLine(cart, "121", 2));
    KpProductList* catalogue = KpProductList::instance();
    catalogue->setGlobalPropertyValue("Surface", "matt");
    cart->setOptimize(false);
    {
        KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Global product properties"));
        QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>("InfoDialogGroupBox");
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first()->title(), QStringLiteral("Surface"));
        QCOMPARE(dialog.propertyButtons().size(), 2);
        QRadioButton* glossy = nullptr;
        for (QRadioButton* b : dialog.propertyButtons()) {
            QCOMPARE(b->isChecked(), b->text() == "matt");
            if (b->text() == "glossy")
                glossy = b;
        }
        QCOMPARE(glossy->property("key").toString(), QStringLiteral("Surface/glossy"));
        glossy->setChecked(true);
        dialog.optimizeBox()->setChecked(true);
        dialog.reject();
    }
    // Cancel leaves everything as it was.
    QCOMPARE(catalogue->globalPropertyValue("Surface"), QStringLiteral("matt"));
    QCOMPARE(cart->orderItems().at(0)->productID(), QStringLiteral("111"));
    QVERIFY(!cart->optimize());
    {
        KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
        QVERIFY(dialog.findChild<QLabel*>("optimizeExplanationLabel"));
        for (QRadioButton* b : dialog.propertyButtons())
            if (b->text() == "glossy")
                b->setChecked(true);
        dialog.optimizeBox()->setChecked(true);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(catalogue->globalPropertyValue("Surface"), QStringLiteral("glossy"));
    QCOMPARE(cart->orderItems().at(0)->productID(), QStringLiteral("112"));
    QCOMPARE(cart->orderItems().at(1)->productID(), QStringLiteral("122"));
    QVERIFY(cart->optimize());
}

void TestCartDialogs::globalPropertyValueTakenAsItIs_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("a slash") << "glossy/satin";
    QTest::newRow("two slashes") << "glossy/satin/silk";
    QTest::newRow("an ampersand") << "glossy & satin";
    QTest::newRow("umlauts") << "Glänzend über";
}

// The value the customer ticks is the value the cart lines get, whatever it holds, and its
// button shows it as it is.
void TestCartDialogs::globalPropertyValueTakenAsItIs()
{
    QFETCH(QString, value);
    useCatalogue(surfaceCatalogue(value));
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, "111", 1));
    QVERIFY(addLine(cart, "121", 2));
    KpProductList* catalogue = KpProductList::instance();
    QStringList values = catalogue->valuesForGlobalProperty("Surface");
    values.sort();
    QStringList expected{ "matt", value };
    expected.sort();
    QCOMPARE(values, expected);
    catalogue->setGlobalPropertyValue("Surface", "matt");
    KpTestSupport::boxTexts().clear();
    {
        KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
        QRadioButton* ticked = nullptr;
        for (QRadioButton* b : dialog.propertyButtons())
            if (b->text().replace("&&", "&") == value && QKeySequence::mnemonic(b->text()).isEmpty())
                ticked = b;
        QVERIFY2(ticked, qPrintable(value));
        ticked->setChecked(true);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(catalogue->globalPropertyValue("Surface"), value);
    QCOMPARE(cart->orderItems().at(0)->productID(), QStringLiteral("112"));
    QCOMPARE(cart->orderItems().at(1)->productID(), QStringLiteral("122"));
    QCOMPARE(cart->orderItems().at(1)->amount(), 2);
    QVERIFY(KpTestSupport::boxTexts().isEmpty());
    // Shown again, the value the cart took is the one ticked; back to matt, the lines follow.
    {
        KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
        for (QRadioButton* b : dialog.propertyButtons()) {
            QCOMPARE(b->isChecked(), b->text() != QLatin1String("matt"));
            if (b->text() == QLatin1String("matt"))
                b->setChecked(true);
        }
        dialog.accept();
    }
    QCOMPARE(catalogue->globalPropertyValue("Surface"), QStringLiteral("matt"));
    QCOMPARE(cart->orderItems().at(0)->productID(), QStringLiteral("111"));
    QCOMPARE(cart->orderItems().at(1)->productID(), QStringLiteral("121"));
}

void TestCartDialogs::noOptimisationSwitch()
{
    useConfig("<global_optimize>false</global_optimize>");
    KpOrder* cart = freshCart();
    QVERIFY(addLine(cart, "101", 1));
    cart->setOptimize(true);
    KpInfoDialogGlobalProperties dialog(nullptr, nullptr);
    QVERIFY(!dialog.optimizeBox());
    QVERIFY(dialog.propertyButtons().isEmpty());
    KpConfig::instance()->setOptimization(false);
    dialog.accept();
    // Not touched: the order's flag and the setting it would write.
    QVERIFY(cart->optimize());
    QVERIFY(!KpConfig::instance()->optimization());
}

void TestCartDialogs::addItemNewProduct()
{
    freshCart();
    KpInfoDialogNewComplexProduct dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("addProductWindow"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add item"));
    QCOMPARE(dialog.productBox()->count(), KpProductList::instance()->complexProductNames().size());
    QVERIFY(dialog.findChild<QPushButton*>("info"));
    QVERIFY(dialog.findChild<QPushButton*>("open_cpr"));
    dialog.show();
    // OK closes the dialog first; a cancelled property wizard chooses nothing.
    bool hiddenWhenWizardShown = false;
    bool wizardShown = false;
    whenShown<KpWizardProductProperty>([&](KpWizardProductProperty* wizard) {
        wizardShown = true;
        hiddenWhenWizardShown = !dialog.isVisible();
        wizard->reject();
    });
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(wizardShown);
    QVERIFY(hiddenWhenWizardShown);
    QVERIFY(!dialog.chosenProduct());
    QVERIFY(!dialog.container());
}

void TestCartDialogs::addItemSavedProduct_data()
{
    QTest::addColumn<QByteArray>("productID");
    QTest::addColumn<bool>("hostile");
    QTest::addColumn<bool>("opened");
    QTest::newRow("known product") << QByteArray("501") << false << true;
    QTest::newRow("product no longer offered") << QByteArray("777") << false << false;
    QTest::newRow("entry outside the folder") << QByteArray("501") << true << false;
}

void TestCartDialogs::addItemSavedProduct()
{
    QFETCH(QByteArray, productID);
    QFETCH(bool, hostile);
    QFETCH(bool, opened);
    freshCart();
    const QString file = KpTestSupport::scratchPath("saved/book.cpr");
    QList<KpTestSupport::ZipEntry> entries = { { "productid.txt", productID } };
    if (hostile)
        entries.append(KpTestSupport::ZipEntry{ "../escape.txt", "outside" });
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(KpTestSupport::writeZip(file, entries));
    const QDir containers(KpConfig::cprDir());
    const QStringList before = containers.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QString answer = file;
    KpCPRContainer::setFileNameQuery([&answer](bool, const QString&, const QString&, const QString&) { return answer; });

    KpInfoDialogNewComplexProduct dialog(nullptr);
    dialog.show();
    dialog.findChild<QPushButton*>("open_cpr")->click();
    if (opened) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.chosenProduct());
        QCOMPARE(dialog.chosenProduct()->productID(), QStringLiteral("501"));
        QVERIFY(dialog.container());
        QCOMPARE(dialog.container()->productID(), QStringLiteral("501"));
        dialog.container()->remove();
        delete dialog.container();
    } else {
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.chosenProduct());
        QVERIFY(!dialog.container());
        QVERIFY(KpTestSupport::boxTexts().last().startsWith("Open failed.|"));
        // Nothing is left behind, inside or outside the container folder.
        QCOMPARE(containers.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        QVERIFY(!QFileInfo::exists(containers.absoluteFilePath("../escape.txt")));
        QVERIFY(!QFileInfo::exists(KpTestSupport::scratchPath("escape.txt")));

        // Cancelling the file dialog leaves the dialog open and unchanged.
        KpTestSupport::boxTexts().clear();
        answer.clear();
        dialog.findChild<QPushButton*>("open_cpr")->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(KpTestSupport::boxTexts().isEmpty());
    }
    KpCPRContainer::setFileNameQuery(KpCPRContainer::FileNameQuery());
}

void TestCartDialogs::addItemProductInformation()
{
    freshCart();
    KpProductList* catalogue = KpProductList::instance();
    const QString name = catalogue->complexProductNames().value(0);
    KpAbstractProduct* product = catalogue->findProduct(name);
    QVERIFY(product);
    QVERIFY(KpTestSupport::writeFile(KpConfig::instance()->specialinfosDirectory() + "/" + product->productID()
                                         + ".txt",
                                     "https://lab.example.com/products?name="));
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    KpInfoDialogNewComplexProduct dialog(nullptr);
    dialog.show();
    dialog.productBox()->setCurrentText(name);
    dialog.findChild<QPushButton*>("info")->click();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(recorder.opened.size(), 1);
    QVERIFY(recorder.opened.first().toString().startsWith("https://lab.example.com/products?name="));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestCartDialogs)
#include "tst_cartdialogs.moc"
