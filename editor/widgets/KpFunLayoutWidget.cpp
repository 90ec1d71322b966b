#include "KpFunLayoutWidget.h"

#include <QtCore/QDebug>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>

#include "KpComplexProduct.h"
#include "KpFunGScene.h"
#include "KpFunProduct.h"

namespace fun_040904 {

namespace {

double difference(const QSizeF& a, const QSizeF& b)
{
    const double dw = a.width() - b.width();
    return dw > 0 ? dw : a.height() - b.height();
}

} // namespace

KpFunLayoutWidget::KpFunLayoutWidget(QWidget* parent) : KpLayoutWidget(parent) {}

KpFunLayoutWidget::~KpFunLayoutWidget() = default;

KpFunProduct* KpFunLayoutWidget::funProduct() const
{
    return qobject_cast<KpFunProduct*>(myProduct);
}

KpFunGScene* KpFunLayoutWidget::currentFunGScene() const
{
    return qobject_cast<KpFunGScene*>(getCurrentScene());
}

KpFunGView* KpFunLayoutWidget::editFunView() const
{
    if (!myView)
        return nullptr;
    auto* view = qobject_cast<KpFunGView*>(myView);
    if (!view) {
        qWarning("KpFunLayoutWidget::editFunView WARNING Cast from KpGView to KpFunGView failed.");
        qWarning() << "KpFunLayoutWidget::editFunView WARNING Class name of view: "
                   << myView->metaObject()->className();
    }
    return view;
}

void KpFunLayoutWidget::setOrientationName(Qt::Orientation orientation, const QString& name)
{
    myOrientationNames.insert(orientation, name);
}

void KpFunLayoutWidget::setOrientationSelector(QComboBox* box)
{
    myOrientationBox = box;
    if (box)
        connect(box, &QComboBox::currentTextChanged, this, &KpFunLayoutWidget::setOrientation);
}

void KpFunLayoutWidget::setPageSizeSlider(QSlider* slider, QLabel* label)
{
    myPageSizeSlider = slider;
    myPageSizeLabel = label;
    if (!slider)
        return;
    connect(slider, &QSlider::valueChanged, this, &KpFunLayoutWidget::setPageSize);
    connect(slider, &QSlider::sliderReleased, this, &KpFunLayoutWidget::endPageSizeChange);
}

void KpFunLayoutWidget::setProduct(KpComplexProduct* product)
{
    KpLayoutWidget::setProduct(product);
    KpFunGScene* scene = currentFunGScene();
    // A product without a sheet of variable size (a photo book) has no use for the slider.
    if (myPageSizeSlider && product && (!funProduct() || !scene)) {
        myPageSizeSlider->setVisible(false);
        if (myPageSizeLabel)
            myPageSizeLabel->setVisible(false);
    }
    if (!myPageSizeSlider || !funProduct() || !scene)
        return;
    const QSizeF biggest = scene->biggestPageSize();
    const QSizeF minimal = scene->minimalPageSize();
    const QSizeF maximal = scene->maximalPageSize();
    const double d1 = difference(biggest, minimal);
    const double d2 = difference(biggest, maximal);
    myPageSizeSlider->blockSignals(true);
    myPageSizeSlider->setRange(int(-100 * d1), int(100 * d2));
    myPageSizeSlider->blockSignals(false);
    const bool show = (biggest - minimal) != (biggest - maximal);
    myPageSizeSlider->setVisible(show);
    if (myPageSizeLabel)
        myPageSizeLabel->setVisible(show);
}

void KpFunLayoutWidget::updateOrientationAPI()
{
    KpFunProduct* fun = funProduct();
    if (myOrientationBox && fun) {
        const int index = myOrientationBox->findText(myOrientationNames.value(fun->orientation()),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            myOrientationBox->setCurrentIndex(index);
        myOrientationBox->setVisible(!fun->isFixedOriented());
    }
    if (myOrientationLabel && fun)
        myOrientationLabel->setVisible(!fun->isFixedOriented());
    // Nor has it a sheet to turn.
    if (!fun && myProduct) {
        if (myOrientationBox)
            myOrientationBox->setVisible(false);
        if (myOrientationLabel)
            myOrientationLabel->setVisible(false);
    }
    rescaleView();
}

void KpFunLayoutWidget::rescaleView()
{
    if (myView && myProduct)
        KpLayoutWidget::rescaleView();
}

void KpFunLayoutWidget::setOrientation(const QString& text)
{
    KpFunProduct* fun = funProduct();
    if (!fun)
        return;
    Qt::Orientation orientation = Qt::Horizontal;
    for (auto it = myOrientationNames.cbegin(); it != myOrientationNames.cend(); ++it) {
        if (it.value() == text) {
            orientation = it.key();
            break;
        }
    }
    fun->setOrientation(orientation);
}

void KpFunLayoutWidget::setPageSize(int value)
{
    KpFunGScene* scene = currentFunGScene();
    if (!scene)
        return;
    scene->setPageSize(value > 0, std::abs(value) * 0.01);
    // Keys, the wheel and clicks on the groove are no drag: the change ends at once, one
    // undo step per change.
    if (!myPageSizeSlider || !myPageSizeSlider->isSliderDown())
        scene->endPageSizeChange();
}

void KpFunLayoutWidget::endPageSizeChange()
{
    if (KpFunGScene* scene = currentFunGScene())
        scene->endPageSizeChange();
}

// ---- KpListView -----------------------------------------------------------------------------------

void KpListView::startDrag(Qt::DropActions supportedActions)
{
    // The generic item-view drag, not the list view's own (which moves items in icon mode).
    QAbstractItemView::startDrag(supportedActions);
}

// ---- KpGridLayout ---------------------------------------------------------------------------------

KpGridLayout::KpGridLayout(int columns) : QGridLayout(), myColumns(columns) {}

void KpGridLayout::add(QWidget* widget)
{
    if (widget) {
        addWidget(widget, myRow, myColumn);
        if (myFirstWidth == 0)
            myFirstWidth = widget->sizeHint().width();
    }
    if (++myColumn >= myColumns) {
        myColumn = 0;
        ++myRow;
    }
}

} // namespace fun_040904
