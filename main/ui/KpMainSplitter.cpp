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
    // No margins unless the edition gives it some (setMargin).
    box->setContentsMargins(0, 0, 0, 0);
}

KpMainSplitter::~KpMainSplitter() = default;

void KpMainSplitter::addWidget(QWidget* w)
{
    if (!w)
        return;
    if (box->count() == 0)
        left = w;
    if (box->count() < 3) {
        box->addWidget(w, 1000);
        if (w != left)
            right = w;
    }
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
    inPlaceOfLeft = w;
}

void KpMainSplitter::removeTabLeft()
{
    if (qobject_cast<QTabWidget*>(widgetAt(box, 0)))
        box->removeWidget(widgetAt(box, 0));
    // A widget that is not a tab widget stays in the layout, behind the left content: it no
    // longer stands in the left column.
    inPlaceOfLeft = nullptr;
    if (left) {
        left->setParent(this);
        box->insertWidget(0, left, 0);
        left->show();
    }
}

QWidget* KpMainSplitter::leftColumn() const
{
    if (inPlaceOfLeft && box->indexOf(inPlaceOfLeft) >= 0)
        return inPlaceOfLeft;
    if (left && box->indexOf(left) >= 0)
        return left;
    return nullptr;
}

namespace {
// The stretch of one column, found where it stands now.
void setColumnStretch(QHBoxLayout* box, QWidget* column, int stretch)
{
    const int position = column ? box->indexOf(column) : -1;
    if (position >= 0)
        box->setStretch(position, stretch);
}
} // namespace

// Both act on the left column and the right side by what they are: with the middle column of
// the transfer buttons the right side is the third column, and the middle one keeps the width
// its maker gave it.
void KpMainSplitter::activateLeftSide()
{
    QWidget* first = leftColumn();
    QWidget* second = right && box->indexOf(right) >= 0 ? right.data() : nullptr;
    setColumnStretch(box, first, 1);
    setColumnStretch(box, second, 0);
    if (first)
        first->setMaximumWidth(QWIDGETSIZE_MAX);
    if (second && myFactory)
        myFactory->setRightSideSize(second);
}

void KpMainSplitter::activateRightSide()
{
    QWidget* first = leftColumn();
    QWidget* second = right && box->indexOf(right) >= 0 ? right.data() : nullptr;
    setColumnStretch(box, first, 0);
    setColumnStretch(box, second, 1);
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
