#include "KpMainSplitter.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {
QPointer<KpMainSplitter> theSplitter;
}

KpMainSplitter* KpMainSplitter::instance()
{
    if (!theSplitter)
        theSplitter = new KpMainSplitter();
    return theSplitter;
}

bool KpMainSplitter::hasInstance()
{
    return !theSplitter.isNull();
}

KpMainSplitter::KpMainSplitter()
    : QWidget(nullptr)
    , box(new QHBoxLayout(this))
{
    box->setContentsMargins(0, 0, 0, 0);
}

KpMainSplitter::~KpMainSplitter() = default;

void KpMainSplitter::addWidget(QWidget* w)
{
    if (!w)
        return;
    if (!left)
        left = w;
    box->addWidget(w);
}

void KpMainSplitter::setMargin(int m)
{
    box->setContentsMargins(m, m, m, m);
}

void KpMainSplitter::setSpacing(int s)
{
    box->setSpacing(s);
}

int KpMainSplitter::margin() const
{
    return box->contentsMargins().left();
}

int KpMainSplitter::spacing() const
{
    return box->spacing();
}

void KpMainSplitter::addTabLeft(QWidget* w)
{
    // TODO(main/ui): show the widget as a tab page on the left side.
    if (!w || !left)
        return;
    tabPage = w;
    left->hide();
    box->insertWidget(0, w);
    w->show();
}

void KpMainSplitter::removeTabLeft()
{
    if (tabPage) {
        box->removeWidget(tabPage);
        tabPage->hide();
        tabPage = nullptr;
    }
    if (left)
        left->show();
}

void KpMainSplitter::activateRightSide()
{
    if (box->count() > 0)
        box->setStretch(box->count() - 1, 1);
}

void KpMainSplitter::activateLeftSide()
{
    if (box->count() > 0)
        box->setStretch(0, 1);
}
