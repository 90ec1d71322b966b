#include "KpEditorFrame.h"

#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDial>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "KpDialogs.h"
#include "KpFrame.h"
#include "KpGIFrame.h"
#include "KpPointF.h"

namespace fun_040904 {

namespace {

// The fewest decimals (one to three) that show a width as it is.
int decimalsOf(double width)
{
    for (int decimals = 1; decimals < 3; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        if (std::abs(std::round(width * scale) / scale - width) < 1e-9)
            return decimals;
    }
    return 3;
}

} // namespace

KpEditorFrame::KpEditorFrame(const KpFrame& frame) : KpEditorDataResource(new KpFrame(frame))
{
    init();
}

KpEditorFrame::KpEditorFrame(const KpGIFrame* item)
    : KpEditorDataResource(item && item->frame() ? new KpFrame(*item->frame())
                                                 : new KpFrame(QColor(0, 0, 0), 1.0))
{
    init();
}

KpEditorFrame::~KpEditorFrame() = default;

KpFrame* KpEditorFrame::currentFrame() const
{
    auto* frame = dynamic_cast<KpFrame*>(myData);
    if (!frame)
        qWarning("KpEditorFrame::currentFrame WARNING there is no current Frame.");
    return frame;
}

KpFrame* KpEditorFrame::createFrame() const
{
    const KpFrame* frame = currentFrame();
    return frame ? new KpFrame(*frame) : nullptr;
}

KpDataResource* KpEditorFrame::createData() const
{
    return createFrame();
}

QString KpEditorFrame::windowTitle() const
{
    return tr2("Edit frame", "@Rahmen bearbeiten");
}

void KpEditorFrame::fillControl(QVBoxLayout* layout)
{
    KpFrame* frame = currentFrame();
    if (!frame)
        return;

    QVBoxLayout* main = createCheckableGroupBox(layout, SLOT(setMainFrame(bool)),
                                                tr2("Main Frame", "@Hauptrahmen"),
                                                frame->hasMainFrame());
    QAbstractButton* color = createColorButton(tr2("Color", "@Farbe"), SLOT(setFrameColor()));
    main->addWidget(createLabeledControl(color, tr2("Color", "@Farbe"), Qt::Vertical));

    myWidthBox = new QDoubleSpinBox;
    myWidthBox->setAlignment(Qt::AlignRight);
    myWidthBox->setMaximumWidth(90);
    // The box shows the frame's own width (also one beyond the offered range, or with more
    // than one decimal); only a change by the customer writes a width into the frame.
    const double width = frame->width;
    const bool ownWidth = width > 0 && std::isfinite(width);
    myWidthBox->setDecimals(ownWidth ? decimalsOf(width) : 1);
    myWidthBox->setSingleStep(0.1);
    myWidthBox->setRange(ownWidth ? qMin(0.1, width) : 0.1, ownWidth ? qMax(10.0, width) : 10.0);
    myWidthBox->setValue(ownWidth ? width : 0.1);
    myWidthBox->setSuffix(tr2(" mm", "@ mm"));
    connect(myWidthBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &KpEditorFrame::setFrameWidth);
    main->addWidget(createLabeledControl(myWidthBox, tr2("Width", "@Breite"), Qt::Vertical));

    QVBoxLayout* shadow = createCheckableGroupBox(layout, SLOT(setShadow(bool)),
                                                  tr2("Shadow", "@Schatten"), frame->hasShadow);
    mySharpnessSlider = createSlider();
    mySharpnessSlider->setRange(0, 100);
    mySharpnessSlider->setValue(int(std::sqrt(frame->shadowBlurWidth * 200.0)));
    connect(mySharpnessSlider, &QSlider::valueChanged, this, &KpEditorFrame::setShadowSharpness);
    shadow->addWidget(
        createLabeledControl(mySharpnessSlider, tr2("Sharpness", "@Schärfe"), Qt::Vertical));

    const KpPointF offset(frame->shadowX, frame->shadowY);
    myDistanceSlider = createSlider();
    myDistanceSlider->setRange(0, 100);
    myDistanceSlider->setValue(int(std::sqrt(offset.norm2() * 200.0)));
    connect(myDistanceSlider, &QSlider::valueChanged, this, &KpEditorFrame::setShadowDistance);
    shadow->addWidget(
        createLabeledControl(myDistanceSlider, tr2("Distance", "@Distanz"), Qt::Vertical));

    myOpacitySlider = createSlider();
    myOpacitySlider->setRange(0, 255);
    myOpacitySlider->setValue(frame->shadowOpacity);
    connect(myOpacitySlider, &QSlider::valueChanged, this, &KpEditorFrame::setShadowOpacity);
    shadow->addWidget(
        createLabeledControl(myOpacitySlider, tr2("Opacity", "@Intensität"), Qt::Vertical));

    myShadowDirection = int(offset.argDeg() + 0.5);
    myDirectionDial = new QDial;
    myDirectionDial->setMaximumSize(50, 50);
    myDirectionDial->setWrapping(true);
    myDirectionDial->setRange(0, 360);
    myDirectionDial->setValue((myShadowDirection + 270) % 360);
    connect(myDirectionDial, &QDial::valueChanged, this, &KpEditorFrame::setShadowDirection);
    shadow->addWidget(
        createLabeledControl(myDirectionDial, tr2("Direction", "@Richtung"), Qt::Vertical));

    layout->addStretch(1);
}

void KpEditorFrame::setMainFrame(bool on)
{
    if (KpFrame* frame = currentFrame()) {
        frame->setMainFrame(on);
        // Ticked on a frame without width, the main frame takes the width its box shows.
        if (on && myWidthBox && !(frame->width > 0))
            frame->width = myWidthBox->value();
        updateThumb();
    }
}

void KpEditorFrame::setShadow(bool on)
{
    if (KpFrame* frame = currentFrame()) {
        frame->hasShadow = on;
        updateThumb();
    }
}

void KpEditorFrame::setFrameWidth(double width)
{
    if (KpFrame* frame = currentFrame()) {
        frame->width = width;
        updateThumb();
    }
}

void KpEditorFrame::setFrameColor()
{
    KpFrame* frame = currentFrame();
    if (!frame)
        return;
    const QColor chosen = KpDialogs::color(frame->color, this, QString());
    if (!chosen.isValid())
        return;
    frame->color = chosen;
    updateThumb();
}

void KpEditorFrame::setShadowSharpness(int value)
{
    if (KpFrame* frame = currentFrame()) {
        frame->shadowBlurWidth = double(value) * value / 200.0;
        updateThumb();
    }
}

void KpEditorFrame::setShadowDistance(int value)
{
    if (KpFrame* frame = currentFrame()) {
        const KpPointF offset =
            KpPointF::fromPolarCoordsDeg(myShadowDirection, double(value) * value / 200.0);
        frame->shadowX = offset.x();
        frame->shadowY = offset.y();
        updateThumb();
    }
}

void KpEditorFrame::setShadowOpacity(int value)
{
    if (KpFrame* frame = currentFrame()) {
        frame->shadowOpacity = value;
        updateThumb();
    }
}

void KpEditorFrame::setShadowDirection(int value)
{
    KpFrame* frame = currentFrame();
    if (!frame)
        return;
    myShadowDirection = (value + 90) % 360;
    const double length = KpPointF(frame->shadowX, frame->shadowY).norm2();
    const KpPointF offset = KpPointF::fromPolarCoordsDeg(myShadowDirection, length);
    frame->shadowX = offset.x();
    frame->shadowY = offset.y();
    updateThumb();
}

} // namespace fun_040904
