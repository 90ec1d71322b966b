#include "KpMainSplitter.h"

#include "KpOfflineClientFactory.h"
#include "KpPlatformIndependent.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>

namespace {
// The main window owns the splitter once it is placed; the pointer forgets it when the
// window goes, so that a later main screen gets a new one.
QPointer<KpMainSplitter> thisSplitter;

QWidget* widgetAt(QHBoxLayout* box, int position)
{
    QLayoutItem* item = box->itemAt(position);
    return item ? item->widget() : nullptr;
}
} // namespace

KpMainSplitter* KpMainSplitter::instance()
{
    if (!thisSplitter)
        thisSplitter = new KpMainSplitter();
    return thisSplitter;
}

bool KpMainSplitter::hasInstance()
{
    return !thisSplitter.isNull();
}

KpMainSplitter::KpMainSplitter()
    : QWidget(nullptr)
{
    if (QPixmap* picture = KpPlatformIndependent::loadPixmap(QStringLiteral("keyaccount/splitter_background.jpg"))) {
        if (!picture->isNull()) {
            QPalette palette;
            palette.setBrush(backgroundRole(), QBrush(*picture));
            setPalette(palette);
            // A plain widget draws no background of its own: without this its gaps and
            // margins would show the window behind it.
            setAutoFillBackground(true);
        }
        delete picture;
    }
    box = new QHBoxLayout(this);
}

KpMainSplitter::~KpMainSplitter() = default;

void KpMainSplitter::addWidget(QWidget* w)
{
    if (!w)
        return;
    if (box->count() == 0)
        left = w;
    if (box->count() < 3)
        box->addWidget(w, 1000);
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
    if (!w)
        return;
    if (left) {
        // It stays a child of the splitter, covered by the editor's widget; a left content
        // that the given widget took in (the editor's tabs show the picture browser as their
        // first page) stays visible there.
        box->removeWidget(left);
        if (left->parentWidget() == this)
            left->hide();
    }
    box->insertWidget(0, w, 0);
    w->show();
}

void KpMainSplitter::removeTabLeft()
{
    if (qobject_cast<QTabWidget*>(widgetAt(box, 0)))
        box->removeWidget(widgetAt(box, 0));
    if (left) {
        left->setParent(this);
        box->insertWidget(0, left, 0);
        left->show();
    }
}

void KpMainSplitter::activateLeftSide()
{
    QWidget* first = widgetAt(box, 0);
    QWidget* second = widgetAt(box, 1);
    if (first)
        box->setStretch(0, 1);
    if (second)
        box->setStretch(1, 0);
    if (first)
        first->setMaximumWidth(QWIDGETSIZE_MAX);
    if (second && myFactory)
        myFactory->setRightSideSize(second);
}

void KpMainSplitter::activateRightSide()
{
    QWidget* first = widgetAt(box, 0);
    QWidget* second = widgetAt(box, 1);
    if (first)
        box->setStretch(0, 0);
    if (second)
        box->setStretch(1, 1);
    if (first)
        first->setMinimumWidth(355);
    // The right side grows, and no longer keeps the cart's fixed width as its minimum: what
    // it shows now (the product editor) asks for its own room, so that both sides fit on a
    // screen of 1400 pixels at 150 %.
    if (second) {
        second->setMinimumWidth(0);
        second->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}
