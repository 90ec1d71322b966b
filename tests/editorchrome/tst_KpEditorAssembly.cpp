// The assembled editor widget: the fun editor's widget tree with both thumbnail layouts, the
// thumbnail row, hidden touch bars, the debug panel, the touch tool bar and the selectors.

#include <QtCore/QFile>
#include <QtTest/QtTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <memory>

#include "KpChromeTestSupport.h"
#include "KpFunLayoutWidget.h"
#include "KpGView.h"
#include "KpLayoutWidget.h"
#include "KpTouchBrowserWidget.h"

using namespace fun_040904;

class tst_KpEditorAssembly : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widgetTree_data();
    void widgetTree();
    void debugPanel();
    void touchToolBar();
    void layoutModesInOrder();
    void pageCountOnlyWithPagesPopup();
    void funSelectorsNeedTheFunEditor();

private:
    KpLayoutWidget* editor();
    std::unique_ptr<KpEditorHost> myEnv;
    std::unique_ptr<KpLayoutWidget> myWidget;
};

void tst_KpEditorAssembly::init()
{
    myEnv = std::make_unique<KpEditorHost>();
    // The built-in bars: the demo lab's own bar layout is left out of the scratch tree.
    QFile::remove(myEnv->tree.resources("config/layout.xml"));
}

void tst_KpEditorAssembly::cleanup()
{
    myWidget.reset();
    myEnv.reset();
}

KpLayoutWidget* tst_KpEditorAssembly::editor()
{
    if (!myWidget)
        myWidget.reset(static_cast<KpLayoutWidget*>(myEnv->facade->layoutWidget(nullptr)));
    return myWidget.get();
}

void tst_KpEditorAssembly::widgetTree_data()
{
    QTest::addColumn<bool>("thumbsOnTop");
    QTest::addColumn<bool>("thumbs");
    QTest::newRow("fun editor, tools at full height") << false << false;
    QTest::newRow("fun editor, thumbsontop") << true << false;
    QTest::newRow("thumbnails, tools at full height") << false << true;
    QTest::newRow("thumbnails on top of all") << true << true;
}

void tst_KpEditorAssembly::widgetTree()
{
    QFETCH(bool, thumbsOnTop);
    QFETCH(bool, thumbs);
    QVERIFY(setConfig(*myEnv, thumbsOnTop ? "<thumblayout>thumbsontop</thumblayout>"
                                          : "<thumblayout>right</thumblayout>"));
    if (thumbs) {
        delete KpProductPluginFactory::instance();
        (new KpFlagFactory())->thumbs = true;
    }
    KpLayoutWidget* w = editor();
    auto* outer = qobject_cast<QVBoxLayout*>(w->layout());
    QVERIFY(outer);
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins());
    // Background frame, separator, bottom bar, touch switcher; no debug panel.
    QCOMPARE(outer->count(), 4);
    QWidget* background = outer->itemAt(0)->widget();
    QCOMPARE(background->objectName(), QStringLiteral("editorBackgroundFrame"));
    QCOMPARE(outer->itemAt(1)->widget()->objectName(), QStringLiteral("horizontalLine"));
    QCOMPARE(outer->itemAt(2)->widget(), w->myBottomButtons);
    QCOMPARE(outer->itemAt(3)->widget(), static_cast<QWidget*>(w->myTouchBrowserWidget));
    QVERIFY(w->myTouchBrowserWidget->isHidden());

    auto* backgroundRow = qobject_cast<QHBoxLayout*>(background->layout());
    QCOMPARE(backgroundRow->count(), thumbsOnTop ? 1 : 2);
    QCOMPARE(backgroundRow->stretch(0), 100);
    if (!thumbsOnTop)
        QCOMPARE(backgroundRow->itemAt(1)->widget(), w->myToolsWidget);
    QLayout* mainColumn = backgroundRow->itemAt(0)->layout();
    QCOMPARE(mainColumn->count(), thumbs ? 2 : 1);
    if (thumbs) {
        QLayout* thumbRow = mainColumn->itemAt(0)->layout();
        QVERIFY(w->myThumbsView);
        QCOMPARE(thumbRow->itemAt(0)->widget(), static_cast<QWidget*>(w->myThumbsView));
    } else {
        QVERIFY(!w->myThumbsView);
    }
    auto* viewRow = qobject_cast<QHBoxLayout*>(mainColumn->itemAt(mainColumn->count() - 1)->layout());
    QVERIFY(viewRow);
    QCOMPARE(viewRow->count(), thumbsOnTop ? 3 : 2);
    QCOMPARE(viewRow->stretch(0), 100);
    QCOMPARE(viewRow->itemAt(1)->widget(), w->myTouchToolsWidget);
    QVERIFY(w->myTouchToolsWidget->isHidden());
    if (thumbsOnTop)
        QCOMPARE(viewRow->itemAt(2)->widget(), w->myToolsWidget);
    auto* viewColumn = qobject_cast<QVBoxLayout*>(viewRow->itemAt(0)->layout());
    QCOMPARE(viewColumn->itemAt(0)->widget(), static_cast<QWidget*>(w->myView));
    QCOMPARE(viewColumn->stretch(0), 100);
    QCOMPARE(viewColumn->itemAt(1)->widget()->objectName(), QStringLiteral("scrollWidget"));
    QVERIFY(w->myView->transform().isIdentity());
    QVERIFY(!w->myToolsWidget->isHidden());
}

void tst_KpEditorAssembly::debugPanel()
{
    myEnv->host.godmode = true;
    KpLayoutWidget* w = editor();
    auto* outer = qobject_cast<QVBoxLayout*>(w->layout());
    QCOMPARE(outer->count(), 5);
    QWidget* panel = outer->itemAt(4)->widget();
    QCOMPARE(panel->layout()->contentsMargins(), QMargins(3, 1, 3, 1));
    QStringList buttons;
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        buttons << b->objectName() + "=" + b->text();
    QCOMPARE(buttons, (QStringList{"print=Print", "saveproducttemplate=Save Product Template",
                                   "savepagetemplate=Save Page Template"}));
    auto* ignore = panel->findChild<QCheckBox*>();
    QVERIFY(ignore);
    QCOMPARE(ignore->text(), QStringLiteral("Ignore Restrictions"));
    QVERIFY(!ignore->isChecked());
    // The item-properties tool exists in debug mode.
    bool properties = false;
    for (QPushButton* b : w->myToolsWidget->findChildren<QPushButton*>())
        properties = properties || b->toolTip() == QLatin1String("Properties");
    QVERIFY(properties);
}

void tst_KpEditorAssembly::touchToolBar()
{
    myEnv->host.languageCode = "de";
    KpLayoutWidget* w = editor();
    auto* grid = qobject_cast<QGridLayout*>(w->myTouchToolsWidget->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowStretch(0), 1);
    QCOMPARE(grid->contentsMargins(), QMargins(5, 5, 5, 5));
    auto* cart = qobject_cast<QPushButton*>(grid->itemAtPosition(1, 0)->widget());
    auto* mouse = qobject_cast<QPushButton*>(grid->itemAtPosition(2, 0)->widget());
    QVERIFY(cart && mouse);
    QCOMPARE(cart->objectName(), QStringLiteral("back2basket"));
    QCOMPARE(cart->text(), QStringLiteral("Zum Warenkorb"));
    QCOMPARE(mouse->objectName(), QStringLiteral("mouse_mode"));
    QCOMPARE(mouse->text(), QStringLiteral("Maus Betrieb"));
    // The mouse-mode button leaves touch mode.
    w->setTouchMode(true);
    QVERIFY(!w->myTouchToolsWidget->isHidden());
    mouse->click();
    QVERIFY(!w->isInTouchMode());
    QVERIFY(w->myTouchToolsWidget->isHidden());
}

void tst_KpEditorAssembly::layoutModesInOrder()
{
    KpLayoutWidget* w = editor();
    KpPluginConfig* config = KpPluginConfig::instance();
    QStringList expected;
    for (KpPluginConfig::LayoutMode mode : config->layoutModes())
        expected << config->layoutModeName(mode);
    QVERIFY(!expected.isEmpty());
    QStringList shown;
    for (int i = 0; i < w->myLayoutModeBox->count(); ++i)
        shown << w->myLayoutModeBox->itemText(i);
    QCOMPARE(shown, expected);
    QVERIFY(!w->myLayoutModeBox->itemData(0).isValid());
    QCOMPARE(w->myLayoutModeBox->sizeAdjustPolicy(), QComboBox::AdjustToContents);
}

void tst_KpEditorAssembly::pageCountOnlyWithPagesPopup()
{
    delete KpProductPluginFactory::instance();
    (new KpFlagFactory())->pagesPopup = true;
    KpLayoutWidget* w = editor();
    QVERIFY(w->myNumPagesBox);
    QCOMPARE(w->myNumPagesLabel->text(), QStringLiteral("Pages:"));
    // "attributes": the page count first, then layout mode and orientation, in the row of its
    // own that leads the bar.
    auto* bottom = w->myBottomButtons->findChild<QBoxLayout*>(QStringLiteral("attributes"));
    QVERIFY(bottom);
    QCOMPARE(w->myBottomButtons->layout()->itemAt(0)->layout(), static_cast<QLayout*>(bottom));
    QCOMPARE(bottom->itemAt(0)->widget(), static_cast<QWidget*>(w->myNumPagesLabel));
    QCOMPARE(bottom->itemAt(0)->alignment(), Qt::AlignHCenter);
    QCOMPARE(bottom->itemAt(1)->widget(), static_cast<QWidget*>(w->myNumPagesBox));
    QCOMPARE(bottom->itemAt(1)->alignment(), Qt::AlignJustify);
    QCOMPARE(bottom->itemAt(2)->widget(), static_cast<QWidget*>(w->myLayoutModeLabel));
}

void tst_KpEditorAssembly::funSelectorsNeedTheFunEditor()
{
    KpLayoutWidget plain;
    QHBoxLayout row;
    QTest::ignoreMessage(QtWarningMsg, "KpFunPluginFactory::insertOrientationGUI --- WARNING "
                                       "Cannot cast layout widget to KpFunLayoutWidget. "
                                       "Aborting...");
    KpProductPluginFactory::instance()->insertOrientationGUI(&row, &plain);
    QTest::ignoreMessage(QtWarningMsg, "KpFunPluginFactory::insertPageSizeGUI --- WARNING "
                                       "Cannot cast layout widget to KpFunLayoutWidget. "
                                       "Aborting...");
    KpProductPluginFactory::instance()->insertPageSizeGUI(&row, &plain);
    QCOMPARE(row.count(), 0);
}

QTEST_MAIN(tst_KpEditorAssembly)
#include "tst_KpEditorAssembly.moc"
