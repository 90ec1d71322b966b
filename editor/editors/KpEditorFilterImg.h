#ifndef KPEDITORFILTERIMG_H
#define KPEDITORFILTERIMG_H

// The image filter dialog ("Edit image filter"): transparency, colour tint and monochrome,
// each group switched on by its check box, with the sample picture filtered as preview.

#include "KpEditorDataResource.h"

class QSlider;

namespace fun_040904 {

class KpFilterImg;
class KpGIImg;

class KpEditorFilterImg : public KpEditorDataResource
{
    Q_OBJECT

public:
    explicit KpEditorFilterImg(const KpFilterImg& filter);
    // The box's filter, or, without box or filter, a default filter.
    explicit KpEditorFilterImg(const KpGIImg* box);
    ~KpEditorFilterImg() override;

    // The edited filter; null (with a warning) when the data is no filter.
    KpFilterImg* currentFilter() const;
    // A new copy of the edited filter; the caller owns it.
    KpFilterImg* createFilter() const;
    KpDataResource* createData() const override;
    QString windowTitle() const override;

    QSlider* opacitySlider() const { return myOpacitySlider; }
    QSlider* tintOpacitySlider() const { return myTintOpacitySlider; }

public slots:
    void setHasOpacity(bool on);
    void setHasColorTint(bool on);
    void setIsMonochrome(bool on);
    void setOpacity(int value);
    void setColorTintOpacity(int value);
    void setColorTint();
    void setMonochromeColorBlack();
    void setMonochromeColorWhite();

protected:
    void fillControl(QVBoxLayout* layout) override;

private:
    QSlider* myOpacitySlider = nullptr;
    QSlider* myTintOpacitySlider = nullptr;
};

} // namespace fun_040904

#endif // KPEDITORFILTERIMG_H
