#ifndef KPEDITORFRAME_H
#define KPEDITORFRAME_H

// The frame dialog ("Edit frame"): the main frame's colour and width, and the shadow's
// sharpness, distance, opacity and direction, each group switched on by its check box.
// The frame keeps only the shadow's offset vector; the dialog keeps the direction in degrees
// so that distance and direction can be changed one at a time.

#include "KpEditorDataResource.h"

class QDial;
class QDoubleSpinBox;
class QSlider;

namespace fun_040904 {

class KpFrame;
class KpGIFrame;

class KpEditorFrame : public KpEditorDataResource
{
    Q_OBJECT

public:
    explicit KpEditorFrame(const KpFrame& frame);
    // The item's frame, or, without item or frame, an opaque black frame 1.0 wide.
    explicit KpEditorFrame(const KpGIFrame* item);
    ~KpEditorFrame() override;

    // The edited frame; null (with a warning) when the data is no frame.
    KpFrame* currentFrame() const;
    // A new copy of the edited frame; the caller owns it.
    KpFrame* createFrame() const;
    KpDataResource* createData() const override;
    QString windowTitle() const override;

    int shadowDirection() const { return myShadowDirection; }
    QDoubleSpinBox* widthBox() const { return myWidthBox; }
    QSlider* sharpnessSlider() const { return mySharpnessSlider; }
    QSlider* distanceSlider() const { return myDistanceSlider; }
    QSlider* opacitySlider() const { return myOpacitySlider; }
    QDial* directionDial() const { return myDirectionDial; }

public slots:
    void setMainFrame(bool on);
    void setShadow(bool on);
    void setFrameWidth(double width);
    void setFrameColor();
    void setShadowSharpness(int value);
    void setShadowDistance(int value);
    void setShadowOpacity(int value);
    void setShadowDirection(int value);

protected:
    void fillControl(QVBoxLayout* layout) override;

private:
    int myShadowDirection = 0;
    QDoubleSpinBox* myWidthBox = nullptr;
    QSlider* mySharpnessSlider = nullptr;
    QSlider* myDistanceSlider = nullptr;
    QSlider* myOpacitySlider = nullptr;
    QDial* myDirectionDial = nullptr;
};

} // namespace fun_040904

#endif // KPEDITORFRAME_H
