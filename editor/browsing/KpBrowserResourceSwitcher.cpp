/*
 * Slides a splitter from one resource panel to another and keeps the panels' buttons, list frames
 * and extra widgets in step with it. A click reaches uncheckedButtonClicked, which records the
 * outgoing and incoming panels and starts a timer through switchBrowser; the ticks move height in
 * switchBrowserUpdate until finishSwitch settles the end state. Both panels have to be recorded
 * before the timer starts, because a tick that lacks one of them, or the splitter, ends the switch
 * at once.
 */
#include "KpBrowserResourceSwitcher.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>

#include <cmath>

#include "KpBrowserResource.h"
#include "KpFunLayoutWidget.h"

namespace fun_040904 {

namespace {

// Showing or hiding the list's parent takes everything placed in that frame along. Null when the
// browser, its list or the parent is missing, which setVisibleIf accepts.
QWidget* listFrameOf(KpBrowserResource* browser)
{
    QListView* list = browser ? browser->listView() : nullptr;
    return list ? list->parentWidget() : nullptr;
}

void setVisibleIf(QWidget* widget, bool visible)
{
    if (widget)
        widget->setVisible(visible);
}

} // namespace

KpBrowserResourceSwitcher::KpBrowserResourceSwitcher(QObject* parent) : QObject(parent) {}

void KpBrowserResourceSwitcher::setSplitter(QSplitter* splitter)
{
    // Null is ignored, so an earlier splitter stays in use. The QPointer turns null when the
    // splitter is destroyed, hence the tests before each use.
    if (!splitter)
        return;
    mySplitter = splitter;
    mySplitter->setHandleWidth(2);
}

QSplitter* KpBrowserResourceSwitcher::splitter() const
{
    return mySplitter;
}

void KpBrowserResourceSwitcher::addBrowser(KpBrowserResource* browser)
{
    if (!browser || browser->myTitle.isEmpty())
        return;
    // 16777215 is Qt's QWIDGETSIZE_MAX: it lifts an earlier height limit that would keep the list
    // from filling the splitter.
    if (browser->listView())
        browser->listView()->setMaximumHeight(16777215);
    // Plain pointers that nothing here removes, so a browser has to stay alive while the switcher
    // uses it. The one added last becomes active.
    myBrowsers << browser;
    myActiveBrowser = browser;
    setObjectnameForActiveBrowser(browser);
}

void KpBrowserResourceSwitcher::setActiveBrowser(KpBrowserResource* browser)
{
    for (KpBrowserResource* each : qAsConst(myBrowsers))
        enableBrowserElements(each == browser, each);
}

void KpBrowserResourceSwitcher::enableBrowserElements(bool enable, KpBrowserResource* browser)
{
    if (!browser)
        return;
    showBrowserElements(enable, browser);
    browser->myElementsEnabled = enable;
    setVisibleIf(listFrameOf(browser), enable);
    setVisibleIf(browser->myDrawerCloseButton, !enable);
    setVisibleIf(browser->myDrawerOpenButton, enable);
}

void KpBrowserResourceSwitcher::showBrowserElements(bool show, KpBrowserResource* browser)
{
    if (!browser)
        return;
    setVisibleIf(browser->myCategoryBox, show);
    setVisibleIf(browser->myDropActionWidget, show);
}

void KpBrowserResourceSwitcher::setObjectnameForActiveBrowser(KpBrowserResource* browser)
{
    if (myBrowsers.isEmpty())
        return;
    for (KpBrowserResource* each : qAsConst(myBrowsers)) {
        if (each->myDrawerButton)
            each->myDrawerButton->setObjectName(each == browser
                                                    ? QStringLiteral("activeDrawerButton")
                                                    : QStringLiteral("inactiveDrawerButton"));
    }
    // The style sheet selects by object name: polish again so the new names take effect.
    for (KpBrowserResource* each : qAsConst(myBrowsers)) {
        if (QAbstractButton* button = each->myDrawerButton) {
            button->style()->unpolish(button);
            button->style()->polish(button);
            button->update();
        }
    }
}

void KpBrowserResourceSwitcher::setOptimalSplitterSize()
{
    if (!mySplitter)
        return;
    QList<int> sizes;
    // With three panels and the second active this gives {0, 32767, 0}. QSplitter scales the sizes
    // to its real height, so the active panel gets whatever the others' minimum heights leave.
    for (int i = 0; i < mySplitter->count(); ++i)
        sizes << (mySplitter->widget(i) == myActiveBrowser ? 32767 : 0);
    mySplitter->setSizes(sizes);
}

void KpBrowserResourceSwitcher::currentTabChanged(int)
{
    setOptimalSplitterSize();
}

void KpBrowserResourceSwitcher::uncheckedButtonClicked(KpBrowserResource* browser)
{
    if (!browser || browser == myActiveBrowser)
        return;
    setObjectnameForActiveBrowser(browser);
    // Saved before myActiveBrowser changes below; afterwards the panel to be closed would no
    // longer be known.
    myOutgoing = myActiveBrowser;
    toggleDrawerButton(myOutgoing);
    myIncoming = browser;
    toggleDrawerButton(browser);
    myActiveBrowser = browser;
    switchBrowser(browser);
}

void KpBrowserResourceSwitcher::checkedButtonClicked(KpBrowserResource*) {}

void KpBrowserResourceSwitcher::toggleDrawerButton(KpBrowserResource* browser)
{
    if (!browser)
        return;
    // Flips the present state, so it has to run once per panel and switch; a second call would
    // undo the first.
    if (browser->myDrawerCloseButton)
        browser->myDrawerCloseButton->setVisible(!browser->myDrawerCloseButton->isVisible());
    if (browser->myDrawerOpenButton)
        browser->myDrawerOpenButton->setVisible(!browser->myDrawerOpenButton->isVisible());
}

void KpBrowserResourceSwitcher::switchBrowser(KpBrowserResource* browser)
{
    setVisibleIf(listFrameOf(browser), true);
    setVisibleIf(browser ? browser->myDropActionWidget : nullptr, true);
    setVisibleIf(myOutgoing ? myOutgoing->myDropActionWidget : nullptr, false);
    // Enough steps to move the whole height, and one more.
    const int height = mySplitter ? mySplitter->height() : 0;
    // A height of 600 gives 600 / 12 = 50 and so 51 steps; 605 gives 50.4, rounded up to 51, and
    // so 52.
    myStepsLeft = int(std::ceil(double(qMax(0, height)) / myStep)) + 1;
    if (!myTimer) {
        myTimer = new QTimer(this);
        connect(myTimer, &QTimer::timeout, this, &KpBrowserResourceSwitcher::switchBrowserUpdate);
    }
    myTimer->setInterval(4);
    myTimer->setSingleShot(false);
    myTimer->start();
}

bool KpBrowserResourceSwitcher::isSwitching() const
{
    return myTimer && myTimer->isActive();
}

void KpBrowserResourceSwitcher::switchBrowserUpdate()
{
    if (!mySplitter || !myIncoming || !myOutgoing) {
        finishSwitch();
        return;
    }
    const QList<int> before = mySplitter->sizes();
    const int out = mySplitter->indexOf(myOutgoing);
    const int in = mySplitter->indexOf(myIncoming);
    QListView* outgoingList = myOutgoing->listView();
    const bool open = outgoingList && outgoingList->isVisible() && outgoingList->height() > 0;
    // indexOf() answers -1 for a widget outside the splitter, so both indexes are tested before
    // they are used on the sizes.
    if (!open || out < 0 || in < 0 || myStepsLeft <= 0) {
        finishSwitch();
        return;
    }
    --myStepsLeft;
    QList<int> sizes = before;
    // What one panel loses the other gains, so the sum stays the same: {500, 0} becomes {488, 12}.
    // When only 8 pixels are left, the step is 8 and no size turns negative.
    const int step = qMin(myStep, sizes.at(out));
    sizes[in] += step;
    sizes[out] -= step;
    mySplitter->setSizes(sizes);
    // A splitter that no longer moves (minimum heights, margins) ends the switch.
    if (step <= 0 || mySplitter->sizes() == before)
        finishSwitch();
}

void KpBrowserResourceSwitcher::finishSwitch()
{
    showBrowserElements(true, myIncoming);
    showBrowserElements(false, myOutgoing);
    setVisibleIf(listFrameOf(myIncoming), true);
    setVisibleIf(listFrameOf(myOutgoing), false);
    if (myTimer)
        myTimer->stop();
    if (mySplitter)
        mySplitter->update();
    // Relies on myActiveBrowser being the incoming panel already, and hands it the height the
    // steps have not moved.
    setOptimalSplitterSize();
}

} // namespace fun_040904
