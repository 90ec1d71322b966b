#include "KpOrderWidget.h"

#include <QDebug>
#include <QVBoxLayout>

KpOrderWidget::KpOrderWidget(QWidget* parent, Qt::WindowFlags f)
    : QWidget(parent, f)
{
    setObjectName(QStringLiteral("orderWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new KpOrderListView(this));
}

void KpOrderWidget::refresh()
{
    update();
}

void KpOrderWidget::viewScrollToBottom()
{
    // TODO(main/ui): scroll the cart-line list to its last line.
}

void KpOrderWidget::addFiles(QStringList files)
{
    // TODO(main/ui): KpOrder::addFiles through the cart panel.
    qWarning() << "KpOrderWidget::addFiles --- WARNING: the cart panel is not built yet;"
               << files.size() << "picture(s) not added.";
}

KpOrderListView::KpOrderListView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("order_table"));
}

void KpOrderListView::removeAllOrderItems()
{
    // TODO(main/ui): ask, then KpOrder::removeAllOrderItems(true).
    qWarning() << "KpOrderListView::removeAllOrderItems --- WARNING: the cart line view is not built yet.";
}
