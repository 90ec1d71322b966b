// The touch-mode browser switcher: Previous and Next run through the editor widget's browser
// kinds, sync follows the current tab.

#include "KpEditorTestSupport.h"
#include "KpLayoutWidget.h"
#include "KpTouchBrowserWidget.h"

#include <QtTest/QTest>

#include <map>

using namespace fun_040904;

namespace {

// An editor widget with three browser kinds, each with a touch view.
class BrowsingWidget : public KpLayoutWidget
{
public:
    QList<int> browserTypes() const override { return {10, 11, 12}; }
    QWidget* touchViewOfBrowser(int type) override
    {
        if (!browserTypes().contains(type))
            return nullptr;
        QWidget*& view = views[type];
        if (!view)
            view = new QWidget(this);
        return view;
    }
    QList<int> browserTypesOfCurrentTab() const override { return tab; }
    void setCurrentTab(int type) override
    {
        tabs << type;
        // The editor widget has no browser of these kinds: the switcher is driven directly.
        if (myTouchBrowserWidget)
            myTouchBrowserWidget->setCurrentBrowserType(type);
    }
    std::map<int, QWidget*> views;
    QList<int> tab;
    QList<int> tabs;
};

} // namespace

class tst_KpTouchBrowserWidget : public QObject
{
    Q_OBJECT

private slots:
    void nextAndPrevious();
    void syncFollowsTheTab();
};

void tst_KpTouchBrowserWidget::nextAndPrevious()
{
    KpEditorHost env;
    BrowsingWidget widget;
    auto* switcher = new KpTouchBrowserWidget(&widget, &widget);
    widget.myTouchBrowserWidget = switcher;
    QVERIFY(switcher->setCurrentBrowserType(12));
    QCOMPARE(switcher->currentView(), widget.views[12]);
    switcher->showNextBrowser();
    switcher->showNextBrowser();
    QCOMPARE(switcher->current(), 2);
    QCOMPARE(switcher->currentView(), widget.views[12]);
    switcher->showNextBrowser(); // from C to A
    QCOMPARE(switcher->current(), 0);
    QCOMPARE(switcher->currentView(), widget.views[10]);
    switcher->showLastBrowser(); // from A back to C
    QCOMPARE(switcher->current(), 2);
    QCOMPARE(switcher->currentView(), widget.views[12]);
    QCOMPARE(widget.tabs, (QList<int>{11, 12, 10, 12}));
    // An unknown kind with views already shown changes nothing.
    QVERIFY(!switcher->setCurrentBrowserType(42));
    QCOMPARE(switcher->currentView(), widget.views[12]);
}

void tst_KpTouchBrowserWidget::syncFollowsTheTab()
{
    KpEditorHost env;
    BrowsingWidget widget;
    auto* switcher = new KpTouchBrowserWidget(&widget, &widget);
    widget.myTouchBrowserWidget = switcher;
    // Nothing shown yet: an unknown kind falls back to the first kind's view.
    QVERIFY(!switcher->setCurrentBrowserType(42));
    QCOMPARE(switcher->currentView(), widget.views[10]);
    widget.tab = {99, 11};
    switcher->sync();
    QCOMPARE(switcher->currentView(), widget.views[11]);
    widget.tab = {99};
    QTest::ignoreMessage(QtWarningMsg, "KpTouchBrowserWidget::sync WARNING setCurrentBrowserType failed");
    switcher->sync();
    QCOMPARE(switcher->currentView(), widget.views[11]);
}

QTEST_MAIN(tst_KpTouchBrowserWidget)
#include "tst_KpTouchBrowserWidget.moc"
