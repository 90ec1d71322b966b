/*
 * Turns a product's first two page groups into pictures and feeds them, cut into panels, to the GL
 * widget. A dataChanged from the product goes through requestRefresh, a posted event and event()
 * to refresh(), which renders with cardImage and passes the panels on. Slider and mouse only
 * affect the rotation, so they need no new rendering.
 */
#include "KpOpenGLView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSlider>

#include "KpCardFolding.h"
#include "KpCardPanels.h"
#include "KpComplexProduct.h"
#include "KpGIPageGroup.h"
#include "KpGScene.h"
#include "KpOpenGLWidget.h"

namespace fun_040904 {

KpOpenGLView::KpOpenGLView(QWidget* parent)
    : QWidget(parent), myRefreshEventType(QEvent::Type(QEvent::registerEventType()))
{
    setMinimumSize(400, 400);
    myGLWidget = new KpOpenGLWidget();
    mySlider = new QSlider();
    // The values are rotation steps, not degrees: at 3600 the first card stands at 3600 * 0.0625 =
    // 225 degrees, the second at 3600 / 12 = 300.
    mySlider->setRange(0, 3600);
    connect(mySlider, &QSlider::valueChanged, myGLWidget, &KpOpenGLWidget::setRot);
    myLayout = new QHBoxLayout(this);
    myLayout->addWidget(myGLWidget);
    myLayout->addWidget(mySlider);
}

KpOpenGLView::~KpOpenGLView() = default;

void KpOpenGLView::setComplexProduct(KpComplexProduct* product)
{
    myProduct = product;
    if (myGLWidget && myProduct) {
        // UniqueConnection keeps one connection when the same product is set again.
        connect(myProduct, &QAbstractItemModel::dataChanged, this, &KpOpenGLView::requestRefresh,
                Qt::UniqueConnection);
        refresh();
    }
}

void KpOpenGLView::requestRefresh()
{
    myRefreshPending = true;
    QCoreApplication::postEvent(this, new QEvent(myRefreshEventType));
}

bool KpOpenGLView::event(QEvent* event)
{
    if (event->type() == myRefreshEventType) {
        // Five changes in a row post five events; the first one refreshes and clears the flag, the
        // other four find it false and do nothing.
        if (myRefreshPending)
            refresh();
        myRefreshPending = false;
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KpOpenGLView::mouseReleaseEvent(QMouseEvent* event)
{
    myGLWidget->toggleAnimation();
    QWidget::mouseReleaseEvent(event);
}

void KpOpenGLView::keyPressEvent(QKeyEvent* event)
{
    qDebug() << "Keypress " << event->key();
}

QImage KpOpenGLView::cardImage(int index)
{
    KpGIPageGroup* group = myProduct ? myProduct->pageGroupAt(index) : nullptr;
    KpGScene* scene = group ? group->kpgscene() : nullptr;
    if (!scene) {
        qDebug() << "KpOpenGLView::cardImage No pageGroup for pageGroupID " << index;
        return QImage();
    }
    // A selection must not show up in the picture, so it is dropped and not restored; the pixmap
    // quality below is put back after rendering.
    scene->clearSelection();
    const int quality = scene->pixmapQuality();
    scene->setPixmapQuality(2);
    const QRect rect = group->rect().toRect();
    // At least 1 × 1, because an image of size zero is null and cannot be painted on.
    QImage image(rect.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&image);
        painter.setWindow(0, 0, image.width(), image.height());
        scene->render(&painter, QRectF(image.rect()), group->rect(), Qt::KeepAspectRatio);
    }
    scene->setPixmapQuality(quality);
    return image;
}

void KpOpenGLView::refresh()
{
    qDebug("KpOpenGLView::refresh -- begin");
    ++myRefreshCount;
    const QImage front = frontImage();
    const QImage back = backImage();
    const KpCardFolding folding(myProduct ? myProduct->getProperties().value(QStringLiteral("folds"))
                                          : QString());
    const KpCardPanels panels = KpCardPanels::split(front, back, folding);
    myGLWidget->setImages(panels.fronts, panels.backs);
    qDebug("KpOpenGLView::refresh -- end");
}

} // namespace fun_040904
