#include "KpGScene.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include "KpComplexProduct.h"

namespace fun_040904 {

KpGScene::KpGScene(KpComplexProduct& product, KpGIPageGroup* pageGroup, const QRectF& sceneRect)
    : QGraphicsScene(sceneRect, &product), myProduct(&product), myPageGroup(pageGroup)
{
}

KpGScene::~KpGScene()
{
    delete myIcon;
}

void KpGScene::contentsChanged()
{
    invalidateIcon();
    if (myProduct)
        myProduct->contentsChanged(myPageGroup);
}

void KpGScene::invalidateIcon()
{
    delete myIcon;
    myIcon = nullptr;
}

QIcon* KpGScene::asIcon()
{
    if (!myIcon) {
        QPixmap pixmap(sceneRect().size().toSize().boundedTo(QSize(256, 256)).expandedTo(QSize(1, 1)));
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        render(&painter);
        painter.end();
        myIcon = new QIcon(pixmap);
    }
    return myIcon;
}

void KpGScene::setLayoutEditable(bool editable)
{
    myLayoutEditable = editable;
    if (!editable)
        clearSelection();
}

} // namespace fun_040904
