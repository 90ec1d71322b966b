// The drawer area of several panels in one tab and the page-template panel.

#include "BrowsingFixture.h"
#include "KpBrowserResource.h"
#include "KpBrowserResourceSwitcher.h"
#include "KpBrowserTemplate.h"
#include "KpFunLayoutWidget.h"
#include "KpTemplateModel.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace fun_040904;
using namespace BrowsingFixture;

namespace {

// A drawer area as the factory builds it: panels with title, drawer tools, category box and
// a list inside its frame in a splitter, their drop-action rows below.
struct Drawer
{
    explicit Drawer(const QStringList& titles, int minimumListHeight = 0)
    {
        page.resize(300, 400);
        auto* box = new QVBoxLayout(&page);
        splitter = new QSplitter(Qt::Vertical);
        splitter->setChildrenCollapsible(false);
        box->addWidget(splitter);
        switcher = new KpBrowserResourceSwitcher(&page);
        switcher->setSplitter(splitter);
        int type = KpTemplateModel::cliparts;
        for (const QString& title : titles) {
            auto* panel = new KpBrowserResource(type++);
            panel->myTitle = title;
            auto* layout = new QVBoxLayout(panel);
            layout->setContentsMargins(0, 0, 0, 0);
            panel->myDrawerButton = new QToolButton(panel);
            panel->myDrawerOpenButton = new QToolButton(panel);
            panel->myDrawerCloseButton = new QToolButton(panel);
            panel->myCategoryBox = new QComboBox(panel);
            auto* frame = new QWidget(panel);
            auto* frameLayout = new QVBoxLayout(frame);
            frameLayout->setContentsMargins(0, 0, 0, 0);
            auto* list = new KpListView(frame);
            list->setMaximumHeight(20);
            list->setMinimumHeight(minimumListHeight);
            frameLayout->addWidget(list);
            panel->setListView(list);
            for (QWidget* w : {static_cast<QWidget*>(panel->myDrawerButton),
                               static_cast<QWidget*>(panel->myDrawerOpenButton),
                               static_cast<QWidget*>(panel->myDrawerCloseButton),
                               static_cast<QWidget*>(panel->myCategoryBox), frame})
                layout->addWidget(w);
            panel->myDropActionWidget = new QWidget(&page);
            panel->mySwitcher = switcher;
            panels << panel;
            splitter->addWidget(panel);
            switcher->addBrowser(panel);
        }
        for (KpBrowserResource* panel : qAsConst(panels))
            box->addWidget(panel->myDropActionWidget);
        if (!panels.isEmpty())
            switcher->setActiveBrowser(panels.last());
        page.show();
        switcher->setOptimalSplitterSize();
        QCoreApplication::processEvents();
    }
    // Runs the animation's steps without waiting for its timer; answers the steps taken.
    int run()
    {
        int steps = 0;
        while (switcher->isSwitching() && steps < 10000) {
            switcher->switchBrowserUpdate();
            QCoreApplication::processEvents();
            ++steps;
        }
        return steps;
    }
    QStringList names() const
    {
        QStringList result;
        for (KpBrowserResource* panel : panels)
            result << panel->myDrawerButton->objectName();
        return result;
    }
    QWidget page;
    QSplitter* splitter = nullptr;
    KpBrowserResourceSwitcher* switcher = nullptr;
    QList<KpBrowserResource*> panels;
};

} // namespace

class tst_KpBrowserSwitcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addingPanels();
    void switchEnds_data();
    void switchEnds();
    void clickOnActiveTitleChangesNothing();
    void tabChangeReappliesSizes();
    void templateFolderOfTheProduct();
    void productIDsThatAreOnePathSegment_data();
    void productIDsThatAreOnePathSegment();

private:
    std::unique_ptr<KpEditorHost> myEnv;
};

void tst_KpBrowserSwitcher::initTestCase()
{
    isolateSettings();
}

void tst_KpBrowserSwitcher::init()
{
    myEnv = std::make_unique<KpEditorHost>(false);
}

void tst_KpBrowserSwitcher::cleanup()
{
    myEnv.reset();
}

void tst_KpBrowserSwitcher::addingPanels()
{
    Drawer drawer({"Clipart", "", "Frame"});
    // The panel without a title is not part of the drawer area.
    QCOMPARE(drawer.switcher->browsers().size(), 2);
    QCOMPARE(drawer.switcher->activeBrowser(), drawer.panels.at(2));
    QCOMPARE(drawer.splitter->handleWidth(), 2);
    QCOMPARE(drawer.panels.at(0)->listView()->maximumHeight(), 16777215);
    QCOMPARE(drawer.panels.at(1)->listView()->maximumHeight(), 20);
    QCOMPARE(drawer.panels.at(0)->myDrawerButton->objectName(),
             QStringLiteral("inactiveDrawerButton"));
    QCOMPARE(drawer.panels.at(2)->myDrawerButton->objectName(),
             QStringLiteral("activeDrawerButton"));
    // Only the active panel shows its elements.
    QVERIFY(drawer.panels.at(2)->myElementsEnabled);
    QVERIFY(!drawer.panels.at(0)->myElementsEnabled);
    QVERIFY(!drawer.panels.at(0)->myCategoryBox->isVisible());
    QVERIFY(!drawer.panels.at(0)->listView()->parentWidget()->isVisible());
    QVERIFY(drawer.panels.at(0)->myDrawerCloseButton->isVisible());
    QVERIFY(!drawer.panels.at(0)->myDrawerOpenButton->isVisible());
    QVERIFY(drawer.panels.at(2)->myDropActionWidget->isVisible());
    QVERIFY(!drawer.panels.at(0)->myDropActionWidget->isVisible());
}

void tst_KpBrowserSwitcher::switchEnds_data()
{
    QTest::addColumn<int>("minimumListHeight");
    QTest::newRow("plain") << 0;
    QTest::newRow("list with a minimum height") << 60;
}

void tst_KpBrowserSwitcher::switchEnds()
{
    QFETCH(int, minimumListHeight);
    Drawer drawer({"Clipart", "Filter", "Frame"}, minimumListHeight);
    KpBrowserResource* first = drawer.panels.at(0);
    KpBrowserResource* last = drawer.panels.at(2);
    QVERIFY(last->listView()->height() > 0);
    const int height = drawer.splitter->height();

    first->uncheckedButtonClicked(); // its title or close button
    QVERIFY(drawer.switcher->isSwitching());
    QCOMPARE(drawer.switcher->timer()->interval(), 4);
    QCOMPARE(drawer.switcher->activeBrowser(), first);
    QCOMPARE(drawer.names(), (QStringList{"activeDrawerButton", "inactiveDrawerButton",
                                          "inactiveDrawerButton"}));
    const int steps = drawer.run();
    QVERIFY(!drawer.switcher->isSwitching());
    QVERIFY2(steps <= height / 12 + 2, qPrintable(QString::number(steps)));

    const QList<int> sizes = drawer.splitter->sizes();
    // The incoming panel took the height; the others keep only what they must show.
    QVERIFY(sizes.at(0) > sizes.at(1));
    QVERIFY(sizes.at(0) > sizes.at(2));
    QVERIFY(first->myCategoryBox->isVisible());
    QVERIFY(first->myDropActionWidget->isVisible());
    QVERIFY(first->listView()->parentWidget()->isVisible());
    QVERIFY(!last->myCategoryBox->isVisible());
    QVERIFY(!last->myDropActionWidget->isVisible());
    QVERIFY(!last->listView()->parentWidget()->isVisible());
    // The drawer tools swapped on both panels.
    QVERIFY(first->myDrawerOpenButton->isVisible());
    QVERIFY(!first->myDrawerCloseButton->isVisible());
    QVERIFY(last->myDrawerCloseButton->isVisible());
    QVERIFY(!last->myDrawerOpenButton->isVisible());
}

void tst_KpBrowserSwitcher::clickOnActiveTitleChangesNothing()
{
    Drawer drawer({"Clipart", "Frame"});
    const QList<int> sizes = drawer.splitter->sizes();
    drawer.panels.at(1)->uncheckedButtonClicked();
    drawer.panels.at(1)->checkedButtonClicked();
    QVERIFY(!drawer.switcher->isSwitching());
    QCOMPARE(drawer.splitter->sizes(), sizes);
    QCOMPARE(drawer.names(), (QStringList{"inactiveDrawerButton", "activeDrawerButton"}));
    // A panel without switcher ignores its buttons.
    KpBrowserResource alone(KpTemplateModel::colors);
    alone.uncheckedButtonClicked();
    alone.checkedButtonClicked();
}

void tst_KpBrowserSwitcher::tabChangeReappliesSizes()
{
    Drawer drawer({"Clipart", "Frame"});
    drawer.splitter->setSizes({200, 200});
    drawer.switcher->currentTabChanged(3);
    const QList<int> sizes = drawer.splitter->sizes();
    // The closed panel keeps only what it must show (its title row).
    QVERIFY(sizes.at(0) < 200);
    QVERIFY(sizes.at(1) > 200);
}

void tst_KpBrowserSwitcher::templateFolderOfTheProduct()
{
    const QString kind = mkdir(myEnv->tree.resources("pagetemplates"));
    const QString inlet = mkdir(kind + "/inlet");
    const QString product = mkdir(inlet + "/5001-inlet");
    resource(category(product, "classic", "Classic"), "t1", "T1", false);
    category(product, "modern", "Modern");
    myEnv->host.standardFiles["5001-inlet"] = QStringList{kind + "/nowhere", product};
    myEnv->host.standardFiles["6001-inlet"] = QStringList{kind + "/nowhere"};

    KpBrowserTemplate panel(KpTemplateModel::pagetemplates);
    panel.myCategoryBox = new QComboBox(&panel);
    connect(panel.myCategoryBox, &QComboBox::currentTextChanged, &panel,
            &KpBrowserResource::changeSelectedCategory);
    QVERIFY(panel.myIsTemplateBrowser);
    panel.changeLayoutType(QStringLiteral("inlet"));
    // No product ID yet: nothing listed, nothing asked.
    QCOMPARE(panel.myCategoryBox->count(), 0);
    QCOMPARE(myEnv->host.calls("pathsOfStandardProductFileResearch"), 0);

    panel.setProductID("5001");
    panel.setProductID("5001"); // the same ID refreshes once
    QCOMPARE(myEnv->host.calls("pathsOfStandardProductFileResearch"), 1);
    QCOMPARE(myEnv->host.argumentsOf("pathsOfStandardProductFileResearch").last(),
             QStringLiteral("5001|-inlet"));
    QCOMPARE(panel.browserDir().absolutePath(), QDir(product).absolutePath());
    QCOMPARE(panel.myCategoryBox->count(), 3);
    QCOMPARE(panel.myCategoryBox->currentText(), QStringLiteral("All"));

    // A product without a template folder of the layout type: empty box, empty list.
    panel.setProductID("6001");
    QCOMPARE(panel.myCategoryBox->count(), 0);
    QCOMPARE(panel.model()->rowCount(), 0);
    QCOMPARE(panel.browserDir().absolutePath(), QDir(inlet).absolutePath());

    // Product IDs that would climb out are not asked for.
    const int asked = myEnv->host.calls("pathsOfStandardProductFileResearch");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused the product ID"));
    panel.setProductID("../5001");
    QCOMPARE(myEnv->host.calls("pathsOfStandardProductFileResearch"), asked);
}

void tst_KpBrowserSwitcher::productIDsThatAreOnePathSegment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("productID");
    QTest::addColumn<bool>("asked");
    const int pages = KpTemplateModel::pagetemplates;
    const int dice = KpTemplateModel::dicetemplates;
    QTest::newRow("blanks") << pages << "Photo book A4" << true;
    QTest::newRow("umlauts and brackets") << pages << QString::fromUtf8("Fotobuch Grün (A4)") << true;
    QTest::newRow("dice, blanks") << dice << "Photo book A4" << true;
    QTest::newRow("dots inside") << pages << "a..b" << true;
    QTest::newRow("slash") << pages << "a/b" << false;
    QTest::newRow("backslash") << pages << "a\\b" << false;
    QTest::newRow("colon") << pages << "C:x" << false;
    QTest::newRow("dot dot") << dice << ".." << false;
    QTest::newRow("dot") << pages << "." << false;
    QTest::newRow("control character") << pages << QString("a") + QChar(0x0b) + "b" << false;
}

// The template panels list the templates of any product ID that stays one path segment.
void tst_KpBrowserSwitcher::productIDsThatAreOnePathSegment()
{
    QFETCH(int, type);
    QFETCH(QString, productID);
    QFETCH(bool, asked);
    const QString kind = mkdir(myEnv->tree.resources(KpTemplateModel::name(type)));
    const QString inlet = mkdir(kind + "/inlet");
    QString product;
    if (asked) {
        product = mkdir(inlet + "/" + productID + "-inlet");
        resource(category(product, "classic", "Classic"), "t1", "T1", false);
        myEnv->host.standardFiles[productID + "-inlet"] = QStringList{product};
    }
    KpBrowserTemplate panel(type);
    panel.myCategoryBox = new QComboBox(&panel);
    panel.changeLayoutType(QStringLiteral("inlet"));
    if (!asked)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused the product ID"));
    panel.setProductID(productID);
    QCOMPARE(myEnv->host.calls("pathsOfStandardProductFileResearch"), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(panel.browserDir().absolutePath(), QDir(product).absolutePath());
        QCOMPARE(panel.myCategoryBox->count(), 1);
    } else {
        QCOMPARE(panel.myCategoryBox->count(), 0);
    }
}

QTEST_MAIN(tst_KpBrowserSwitcher)
#include "tst_KpBrowserSwitcher.moc"
