#include "KpEditorFilterImg.h"

#include <QtCore/QDebug>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include "KpDialogs.h"
#include "KpFilterImg.h"
#include "KpGIImg.h"

namespace fun_040904 {

KpEditorFilterImg::KpEditorFilterImg(const KpFilterImg& filter)
    : KpEditorDataResource(new KpFilterImg(filter))
{
    init();
}

KpEditorFilterImg::KpEditorFilterImg(const KpGIImg* box)
    : KpEditorDataResource(box && box->filter() ? new KpFilterImg(*box->filter())
                                                : new KpFilterImg)
{
    init();
}

KpEditorFilterImg::~KpEditorFilterImg() = default;

KpFilterImg* KpEditorFilterImg::currentFilter() const
{
    auto* filter = dynamic_cast<KpFilterImg*>(myData);
    if (!filter)
        qWarning("KpEditorFilterImg::currentFilter WARNING there is no current Filter.");
    return filter;
}

KpFilterImg* KpEditorFilterImg::createFilter() const
{
    const KpFilterImg* filter = currentFilter();
    return filter ? new KpFilterImg(*filter) : nullptr;
}

KpDataResource* KpEditorFilterImg::createData() const
{
    return createFilter();
}

QString KpEditorFilterImg::windowTitle() const
{
    return tr2("Edit image filter", "@Bildfilter bearbeiten");
}

void KpEditorFilterImg::fillControl(QVBoxLayout* layout)
{
    KpFilterImg* filter = currentFilter();
    if (!filter)
        return;

    QVBoxLayout* transparency =
        createCheckableGroupBox(layout, SLOT(setHasOpacity(bool)),
                                tr2("Transparency", "@Transparenz"), filter->hasOpacity);
    myOpacitySlider = createSlider();
    myOpacitySlider->setRange(0, 255);
    myOpacitySlider->setValue(filter->opacity);
    connect(myOpacitySlider, &QSlider::valueChanged, this, &KpEditorFilterImg::setOpacity);
    transparency->addWidget(
        createLabeledControl(myOpacitySlider, tr2("Opacity", "@Deckkraft"), Qt::Vertical));

    QVBoxLayout* tint =
        createCheckableGroupBox(layout, SLOT(setHasColorTint(bool)),
                                tr2("Color tint", "@Einfärbung"), filter->hasColorTint);
    tint->addWidget(createLabeledControl(
        createColorButton(tr2("Color tint", "@Einfärbung"), SLOT(setColorTint())),
        tr2("Color", "@Farbe"), Qt::Vertical));
    myTintOpacitySlider = createSlider();
    myTintOpacitySlider->setRange(0, 255);
    myTintOpacitySlider->setValue(filter->colorTint.alpha());
    connect(myTintOpacitySlider, &QSlider::valueChanged, this,
            &KpEditorFilterImg::setColorTintOpacity);
    tint->addWidget(
        createLabeledControl(myTintOpacitySlider, tr2("Intensity", "@Intensität"), Qt::Vertical));

    QVBoxLayout* monochrome =
        createCheckableGroupBox(layout, SLOT(setIsMonochrome(bool)),
                                tr2("Monochrome", "@Monochrom"), filter->isMonochrome);
    monochrome->addWidget(createLabeledControl(
        createColorButton(tr2("Monochrome Color for dark", "@Monochrome Farbe für dunkel"),
                          SLOT(setMonochromeColorBlack())),
        tr2("Color for dark", "@Farbe für dunkel"), Qt::Vertical));
    monochrome->addWidget(createLabeledControl(
        createColorButton(tr2("Monochrome Color for bright", "@Monochrome Farbe für hell"),
                          SLOT(setMonochromeColorWhite())),
        tr2("Color for bright", "@Farbe für hell"), Qt::Vertical));
}

void KpEditorFilterImg::setHasOpacity(bool on)
{
    if (KpFilterImg* filter = currentFilter()) {
        filter->hasOpacity = on;
        updateThumb();
    }
}

void KpEditorFilterImg::setHasColorTint(bool on)
{
    if (KpFilterImg* filter = currentFilter()) {
        filter->hasColorTint = on;
        updateThumb();
    }
}

void KpEditorFilterImg::setIsMonochrome(bool on)
{
    if (KpFilterImg* filter = currentFilter()) {
        filter->isMonochrome = on;
        updateThumb();
    }
}

void KpEditorFilterImg::setOpacity(int value)
{
    if (KpFilterImg* filter = currentFilter()) {
        filter->opacity = static_cast<unsigned char>(qBound(0, value, 255));
        updateThumb();
    }
}

void KpEditorFilterImg::setColorTintOpacity(int value)
{
    if (KpFilterImg* filter = currentFilter()) {
        filter->colorTint.setAlpha(qBound(0, value, 255));
        updateThumb();
    }
}

void KpEditorFilterImg::setColorTint()
{
    KpFilterImg* filter = currentFilter();
    if (!filter)
        return;
    QColor chosen = KpDialogs::color(filter->colorTint, this, tr2("Color tint", "@Einfärbung"));
    if (!chosen.isValid())
        return;
    // The intensity stays what its slider says.
    chosen.setAlpha(filter->colorTint.alpha());
    filter->colorTint = chosen;
    updateThumb();
}

void KpEditorFilterImg::setMonochromeColorBlack()
{
    KpFilterImg* filter = currentFilter();
    if (!filter)
        return;
    const QColor chosen = KpDialogs::color(filter->colorDark, this, QString());
    if (!chosen.isValid())
        return;
    filter->colorDark = chosen;
    updateThumb();
}

void KpEditorFilterImg::setMonochromeColorWhite()
{
    KpFilterImg* filter = currentFilter();
    if (!filter)
        return;
    const QColor chosen = KpDialogs::color(filter->colorBright, this, QString());
    if (!chosen.isValid())
        return;
    filter->colorBright = chosen;
    updateThumb();
}

} // namespace fun_040904
