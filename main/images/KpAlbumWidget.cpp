/*
 * Passes drags and drops on the page on to a target widget and lets the style draw the page.
 * setIconView sets both the view and the target, while a later setDropTarget replaces the target
 * alone. Both are QPointers, so a destroyed widget reads as null and the handlers then return
 * without forwarding.
 */
#include "KpAlbumWidget.h"

#include "KpImageIconView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

KpAlbumWidget::KpAlbumWidget(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
    setAcceptDrops(true);
}

KpAlbumWidget::KpAlbumWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setAcceptDrops(true);
}

void KpAlbumWidget::setIconView(KpImageIconView* view)
{
    iconView = view;
    dropTarget = view;
}

void KpAlbumWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (!dropTarget)
        return;
    if (KpImageIconView* view = qobject_cast<KpImageIconView*>(dropTarget.data()))
        view->dragEnterEvent(e);
    else
        QCoreApplication::sendEvent(dropTarget, e);
}

void KpAlbumWidget::dropEvent(QDropEvent* e)
{
    if (!dropTarget)
        return;
    if (KpImageIconView* view = qobject_cast<KpImageIconView*>(dropTarget.data()))
        view->dropEvent(e);
    else
        QCoreApplication::sendEvent(dropTarget, e);
}

void KpAlbumWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass has to draw PE_Widget itself for a style sheet background to appear.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

KpImageIconView* KpAlbumWidget::view() const
{
    return iconView;
}
