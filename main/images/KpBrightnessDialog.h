#ifndef KPBRIGHTNESSDIALOG_H
#define KPBRIGHTNESSDIALOG_H

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>

class QLabel;
class QSlider;

// The modal dialog in which the user chooses brightness and contrast with two sliders and a
// live preview.  The editor reads brightness and contrast (-40 to 40, 0 = unchanged) and
// the two factors after the dialog was accepted.
class KpBrightnessDialog : public QDialog
{
    Q_OBJECT

public:
    // Created on first use as a child of the picture editor ("OrderImageEditor").
    static KpBrightnessDialog* instance();
    ~KpBrightnessDialog() override;

    // The preview source becomes the picture scaled into 300 x 300; both values return to 0.
    void setImage(const QImage& image);

    float brightnessFactor() const;
    float contrastFactor() const;

    // The preview as it is shown.
    QImage previewImage() const { return previewPixmap.toImage(); }
    QSlider* brightnessSlider() const { return briteSlider; }
    QSlider* contrastSliderWidget() const { return contrastSlider; }

    int brightness = 0;
    int contrast = 0;

public slots:
    void setBrightness(int value);
    void setContrast(int value);

private:
    explicit KpBrightnessDialog(QWidget* parent);
    void showPreview(const QImage& image);
    QImage withBrightness(const QImage& image) const;
    QImage withContrast(const QImage& image) const;

    static KpBrightnessDialog* theInstance;

    QPixmap previewPixmap;
    QLabel* previewLabel = nullptr;
    QImage previewSource;
    QSlider* briteSlider = nullptr;
    QSlider* contrastSlider = nullptr;
    bool updatingBrightness = false;
    bool updatingContrast = false;
};

#endif // KPBRIGHTNESSDIALOG_H
