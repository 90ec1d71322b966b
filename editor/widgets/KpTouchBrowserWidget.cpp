#include "KpTouchBrowserWidget.h"

#include "KpLayoutWidget.h"
#include "KpLumoraInterface.h"
#include "KpProductPluginFacade.h"

#include <QtCore/QDebug>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

namespace fun_040904 {

class KpTouchBrowserWidgetPrivate
{
public:
    KpLayoutWidget* myLayoutWidget = nullptr;
    QStackedWidget* myStack = nullptr;
    QList<int> myBrowserTypes;
    int myCurrent = 0;
};

KpTouchBrowserWidget::KpTouchBrowserWidget(KpLayoutWidget* layoutWidget, QWidget* parent)
    : QWidget(parent), d(new KpTouchBrowserWidgetPrivate)
{
    d->myLayoutWidget = layoutWidget;
    d->myStack = new QStackedWidget(this);
    if (layoutWidget)
        d->myBrowserTypes = layoutWidget->browserTypes();

    KpLumoraInterface* host = KpProductPluginFacade::lumoraInterface();
    auto* row = new QHBoxLayout(this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(host->createToolWithEnabler(
        QStringLiteral("touchlastmenu_icon"),
        host->TRANSLATE(tr("Previous"), tr("@Letzter")), this, SLOT(showLastBrowser()),
        nullptr, nullptr, nullptr));
    buttons->addWidget(host->createToolWithEnabler(
        QStringLiteral("touchnextmenu_icon"), host->TRANSLATE(tr("Next"), tr("Naechster")),
        this, SLOT(showNextBrowser()), nullptr, nullptr, nullptr));
    row->addLayout(buttons);
    row->addWidget(d->myStack);
}

KpTouchBrowserWidget::~KpTouchBrowserWidget()
{
    delete d;
}

int KpTouchBrowserWidget::current() const
{
    return d->myCurrent;
}

QWidget* KpTouchBrowserWidget::currentView() const
{
    return d->myStack->currentWidget();
}

QWidget* KpTouchBrowserWidget::touchBrowser(int type) const
{
    if (!d->myLayoutWidget)
        return nullptr;
    return d->myLayoutWidget->touchViewOfBrowser(type);
}

bool KpTouchBrowserWidget::setCurrentBrowserType(int type)
{
    QWidget* view = touchBrowser(type);
    const bool found = view != nullptr;
    if (!view) {
        if (d->myStack->count() > 0 || d->myBrowserTypes.isEmpty())
            return false;
        view = touchBrowser(d->myBrowserTypes.first());
        if (!view)
            return false;
    }
    if (d->myStack->indexOf(view) < 0)
        d->myStack->addWidget(view);
    d->myStack->setCurrentWidget(view);
    return found;
}

void KpTouchBrowserWidget::showNextBrowser()
{
    const int n = d->myBrowserTypes.size();
    if (n == 0 || !d->myLayoutWidget)
        return;
    d->myCurrent = (d->myCurrent + 1) % n;
    d->myLayoutWidget->setCurrentTab(d->myBrowserTypes.at(d->myCurrent));
}

void KpTouchBrowserWidget::showLastBrowser()
{
    const int n = d->myBrowserTypes.size();
    if (n == 0 || !d->myLayoutWidget)
        return;
    d->myCurrent = (d->myCurrent - 1 + n) % n;
    d->myLayoutWidget->setCurrentTab(d->myBrowserTypes.at(d->myCurrent));
}

void KpTouchBrowserWidget::sync()
{
    if (!d->myLayoutWidget)
        return;
    d->myBrowserTypes = d->myLayoutWidget->browserTypes();
    const QList<int> onTab = d->myLayoutWidget->browserTypesOfCurrentTab();
    for (int type : onTab)
        if (setCurrentBrowserType(type))
            return;
    setCurrentBrowserType(0);
    qWarning() << "KpTouchBrowserWidget::sync WARNING setCurrentBrowserType failed";
}

} // namespace fun_040904
