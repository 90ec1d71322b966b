/*
 * Lets the user pick a brightness and a contrast value on a scaled-down copy of a picture. One
 * shared dialog serves every call: setImage loads the copy and zeroes both values, the slider
 * signals then drive setBrightness and setContrast, and each of these renders a new preview. The
 * full picture is not altered here; the caller reads the values and factors afterwards. Cancel
 * leaves the chosen values in the fields, so the dialog's result has to be checked before they are
 * used.
 */
#include "KpBrightnessDialog.h"

#include "KpImageManipulator.h"
#include "KpTR.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>

namespace {

// The preview source and the manipulator of the previews.
QImage anImage;
KpImageManipulator imageManip;

// These limits bound the sliders and are also what the two slots check against.
const int kSliderMin = -40;
const int kSliderMax = 40;

QWidget* editorParent()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops) {
        // The window itself is tested first because findChild looks only at descendants.
        if (top->objectName() == QLatin1String("OrderImageEditor"))
            return top;
        if (QWidget* editor = top->findChild<QWidget*>(QStringLiteral("OrderImageEditor")))
            return editor;
    }
    return nullptr;
}

QSlider* makeSlider(const char* name, QWidget* parent)
{
    QSlider* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(kSliderMin, kSliderMax);
    slider->setPageStep(2);
    slider->setValue(0);
    // With tracking on, valueChanged fires during a drag, which keeps the preview live.
    slider->setTracking(true);
    slider->setTickPosition(QSlider::TicksBothSides);
    return slider;
}

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    QLabel* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

KpBrightnessDialog* KpBrightnessDialog::theInstance = nullptr;

KpBrightnessDialog* KpBrightnessDialog::instance()
{
    // The parent is looked up only when the dialog is created; later calls return the same dialog.
    if (!theInstance)
        theInstance = new KpBrightnessDialog(editorParent());
    return theInstance;
}

KpBrightnessDialog::KpBrightnessDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TheBrightnessDialog"));
    setModal(true);

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    layout->addWidget(centredLabel(
        KpTR::TRANSLATE(tr("Brightness and contrast"), tr("@Helligkeit und Kontrast")), this));

    previewLabel = new QLabel(this);
    previewLabel->setObjectName(QStringLiteral("BritenessPreview"));
    previewLabel->setMinimumSize(300, 300);
    previewLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(previewLabel, 0, Qt::AlignCenter);
    layout->addSpacing(5);

    layout->addWidget(centredLabel(KpTR::TRANSLATE(tr("Contrast"), tr("@Kontrast")), this));
    contrastSlider = makeSlider("contrastSlider", this);
    layout->addWidget(contrastSlider);

    layout->addWidget(centredLabel(KpTR::TRANSLATE(tr("Brightness"), tr("@Helligkeit")), this));
    briteSlider = makeSlider("briteSlider", this);
    layout->addWidget(briteSlider);
    layout->addSpacing(10);

    QDialogButtonBox* buttons =
        new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->addSpacing(10);

    connect(contrastSlider, &QSlider::valueChanged, this, &KpBrightnessDialog::setContrast);
    connect(briteSlider, &QSlider::valueChanged, this, &KpBrightnessDialog::setBrightness);
}

KpBrightnessDialog::~KpBrightnessDialog()
{
    // A parent deletes its child dialogs, so the pointer is cleared here and the next instance()
    // call builds a new dialog.
    if (theInstance == this)
        theInstance = nullptr;
}

void KpBrightnessDialog::setImage(const QImage& image)
{
    // The aspect ratio is kept, so 600 x 400 becomes 300 x 200; a smaller picture is enlarged to
    // fit the box as well.
    previewSource = image.scaled(300, 300, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    anImage = previewSource;
    brightness = 0;
    contrast = 0;
    // setValue emits valueChanged when a slider moves. The flags make both slots return at once,
    // so the fields are zeroed directly above and the preview is drawn once, below.
    updatingBrightness = updatingContrast = true;
    briteSlider->setValue(0);
    contrastSlider->setValue(0);
    updatingBrightness = updatingContrast = false;
    showPreview(previewSource);
}

float KpBrightnessDialog::brightnessFactor() const
{
    // The factor carries only the strength: -10 and 10 give the same one, and the sign of
    // brightness tells the direction.
    return brightness == 0 ? 1.0f : KpImageManipulator::calcFactor(std::abs(brightness));
}

float KpBrightnessDialog::contrastFactor() const
{
    return contrast == 0 ? 1.0f : KpImageManipulator::calcFactor(std::abs(contrast));
}

QImage KpBrightnessDialog::withBrightness(const QImage& image) const
{
    // The sign picks the operation and the magnitude the factor: -10 darkens with calcFactor(10),
    // and 0 returns the image untouched.
    if (brightness > 0)
        return imageManip.lighten(image, KpImageManipulator::calcFactor(brightness));
    if (brightness < 0)
        return imageManip.darken(image, KpImageManipulator::calcFactor(-brightness));
    return image;
}

QImage KpBrightnessDialog::withContrast(const QImage& image) const
{
    if (contrast > 0)
        return imageManip.contrastIncr(image, KpImageManipulator::calcFactor(contrast));
    if (contrast < 0)
        return imageManip.contrastDecr(image, KpImageManipulator::calcFactor(-contrast));
    return image;
}

void KpBrightnessDialog::setContrast(int value)
{
    // As a public slot this can be called without the slider, so a value such as 41 is ignored,
    // leaving field and preview as they were.
    if (updatingContrast || value < kSliderMin || value > kSliderMax)
        return;
    updatingContrast = true;
    contrast = value;
    // Rendering starts from the unedited source, so moving from 10 to 20 applies 20 once instead
    // of adding to the earlier result.
    showPreview(withBrightness(withContrast(anImage)));
    updatingContrast = false;
}

void KpBrightnessDialog::setBrightness(int value)
{
    if (updatingBrightness || value < kSliderMin || value > kSliderMax)
        return;
    updatingBrightness = true;
    brightness = value;
    showPreview(withContrast(withBrightness(anImage)));
    updatingBrightness = false;
}

void KpBrightnessDialog::showPreview(const QImage& image)
{
    // The pixmap is kept as a member because previewImage() converts it back for callers.
    previewPixmap = QPixmap::fromImage(image);
    previewLabel->setPixmap(previewPixmap);
}
