/*
 * Fits widths and heights to a proportion x:y, applies the fit to crop rectangles and checks
 * rectangles against the proportion. createAspectRatio picks one of four subclasses; setProduct
 * can then replace x:y or the minimum ratio with the product's values, so fits made before and
 * after it may differ. The arithmetic sits in the four-argument fitCoordinates. Standard and
 * productsize crops reach it through centredFit, which calls the subclass's own fitCoordinates,
 * while freehand and maximized ratios go through limitFit and leave crop rectangles as they are.
 */
#include "KpCropRatio.h"

#include "KpAbstractProduct.h"
#include "KpCropRect.h"
#include "KpFatal.h"
#include "KpImageSettings.h"

#include <QtCore/QDebug>

#include <cmath>

// All fits are done in single precision and cut toward zero, as the crop views expect: a
// borderline size may come out one pixel different in double precision.

KpAspectRatio* KpAspectRatio::createAspectRatio(const QString& algorithm, bool constrained,
                                                int x, int y, const QString& name,
                                                const QString& caption, bool fixed)
{
    KpAspectRatio* ratio = nullptr;
    if (algorithm == QLatin1String("standard"))
        ratio = new KpAspectRatioStandard;
    else if (algorithm == QLatin1String("freehand"))
        ratio = new KpAspectRatioFreehand;
    else if (algorithm == QLatin1String("productsize"))
        ratio = new KpAspectRatioProductSize;
    else if (algorithm == QLatin1String("maximized"))
        ratio = new KpAspectRatioMaximized;
    else
        KpFatal::stop(QStringLiteral("Unknown AspectRatio algorithm %1").arg(algorithm));

    // stop() ends the program for an unknown word, so ratio is not null from here on.
    ratio->m_constrained = constrained;
    // The minimum starts equal to x:y. A product given to a standard, freehand or productsize
    // ratio replaces it later; the maximized kind keeps it.
    ratio->m_minRatioX = ratio->m_x = x;
    ratio->m_minRatioY = ratio->m_y = y;
    ratio->m_name = name;
    ratio->m_caption = caption;
    ratio->m_fixedRatio = fixed;
    ratio->m_product = nullptr;
    ratio->m_algorithm = algorithm;
    return ratio;
}

KpAspectRatio::KpAspectRatio() = default;
KpAspectRatio::~KpAspectRatio() = default;

// Stores the pointer without taking ownership. isFixedRatio() calls through it on later fits, so
// the product must stay alive until another one, or null, is set.
void KpAspectRatio::setProduct(KpAbstractProduct* product)
{
    m_product = product;
}

bool KpAspectRatio::isFreehand() const
{
    return false;
}

QSize KpAspectRatio::fitCoordinates(int width, int height, bool sameArea)
{
    const float q = m_y == 0 ? 0.0f : float(m_x) / float(m_y);
    return KpAspectRatio::fitCoordinates(width, height, q, sameArea);
}

QSize KpAspectRatio::fitCoordinates(int width, int height, float quotient, bool sameArea)
{
    const float w = float(width);
    const float h = float(height);
    // A zero height counts as a square picture, and a quotient of 0, which y = 0 yields, counts as
    // 1:1, so no division here meets a zero.
    const float c = height == 0 ? 1.0f : w / h;
    float q = quotient == 0.0f ? 1.0f : quotient;

    // Unless the orientation is fixed, the ratio turns to match the picture: 1:2 on 400x100 has c
    // = 4 and q = 0.5, so q becomes 2 and the inside fit is 200x100. With a fixed ratio q stays
    // 0.5 and the fit is 50x100. A square picture has c = 1 and turns nothing.
    if (!isFixedRatio() && ((c > 1.0f && q < 1.0f) || (c < 1.0f && q > 1.0f)))
        q = 1.0f / q;

    float newWidth;
    float newHeight;
    // The inside fit keeps the side that limits it: the full width when the picture is relatively
    // narrower than the ratio, otherwise the full height.
    if (!sameArea) {
        if (c <= q) {
            newWidth = w;
            newHeight = w / q;
        } else {
            newHeight = h;
            newWidth = q * h;
        }
    } else {
        // Solves width * height = w * h with width / height = q. A 100x100 crop at 4:1 becomes
        // 200x50, so the result can be longer than the original side and callers must check the
        // picture's bounds.
        newWidth = std::sqrt(q * w * h);
        newHeight = newWidth / q;
    }
    return QSize(int(newWidth), int(newHeight));
}

bool KpAspectRatio::modifyCropRectSameArea(KpCropRect* crop, const QSize& pictureSize)
{
    Q_UNUSED(pictureSize);
    return modifyCropRect(crop);
}

// Compares proportions folded to at most 1, in whole thousandths, so orientation does not matter
// and tiny rounding differences vanish. A constrained ratio needs equal thousandths; an
// unconstrained one accepts everything from its own proportion up to square. For 3:4 the value is
// 750: 100x133 gives 751, which passes only when unconstrained.
bool KpAspectRatio::isValidRect(const QRect& rect)
{
    const float w = float(rect.width());
    const float h = float(rect.height());
    float r = h == 0.0f ? 0.0f : std::fabs(w / h);
    if (r > 1.0f)
        r = 1.0f / r;
    const int r1000 = int(r * 1000.0f);
    const int o1000 = int(float(normalizedQuotient()) * 1000.0f);
    const int upper1000 = m_constrained ? o1000 : 1000;
    return upper1000 >= r1000 && r1000 >= o1000;
}

bool KpAspectRatio::isFixedRatio() const
{
    // A product with a fixed orientation forbids turning the ratio even if the ratio itself was
    // made as not fixed.
    if (m_product)
        return m_fixedRatio || m_product->isFixedOrientation();
    return m_fixedRatio;
}

double KpAspectRatio::quotient() const
{
    return m_y == 0 ? 0.0 : double(m_x) / double(m_y);
}

// Folds the quotient to at most 1, so 4:3 and 3:4 both give 0.75; y = 0 gives 0, which acts as no
// lower limit in the comparisons.
double KpAspectRatio::normalizedQuotient() const
{
    if (m_y == 0)
        return 0.0;
    const double q = quotient();
    return (q >= 1.0 && q != 0.0) ? 1.0 / q : q;
}

double KpAspectRatio::minQuotient() const
{
    return 1.0;
}

double KpAspectRatio::minNormalizedQuotient() const
{
    return 1.0;
}

double KpAspectRatio::nearestQuotient(double q) const
{
    if (m_constrained)
        return quotient();
    // Folds q to at most 1, then raises it to the ratio's own quotient if it lies below: for 3:4,
    // a q of 2 becomes 0.5 and then 0.75.
    double folded = q;
    if (folded > 1.0)
        folded = 1.0 / folded;
    return qMax(folded, quotient());
}

// Identity is the name alone, so separately created objects from different lists match. The combo
// box relies on this to find a ratio again after its entries were replaced.
bool KpAspectRatio::equals(const KpAspectRatio* other) const
{
    return other && other->m_name == m_name;
}

void KpAspectRatio::updateQuotient()
{
}

QSize KpAspectRatio::limitFit(int width, int height)
{
    float c = height == 0 ? 1.0f : float(width) / float(height);
    if (c > 1.0f)
        c = 1.0f / c;
    // 0x0 tells the caller that no fit is needed. For a constrained 1:2, a square picture (1 >
    // 0.5) gets 0x0, while 400x100 (0.25) is fitted to 200x100 if the ratio may turn.
    if (c > float(normalizedQuotient()) || !m_constrained)
        return QSize(0, 0);
    // The call is qualified on purpose: a virtual call would land in the freehand or maximized
    // override, which calls limitFit again without end.
    return KpAspectRatio::fitCoordinates(width, height, false);
}

bool KpAspectRatio::centredFit(KpCropRect* crop, bool sameArea)
{
    if (!crop || !crop->isSet())
        return false;
    const int w = crop->rect.width();
    const int h = crop->rect.height();
    // This call is virtual, so the subclass decides whether sameArea has an effect.
    const QSize fit = fitCoordinates(w, h, sameArea);
    // The offsets turn negative when a same-area fit outgrows the crop: 100x100 fitted to 200x50
    // moves left by 50 and down by 25, keeping the centre.
    const int dx = (w - fit.width()) / 2;
    const int dy = (h - fit.height()) / 2;
    crop->rect = QRect(crop->rect.left() + dx, crop->rect.top() + dy, fit.width(), fit.height());
    return true;
}

// Dereferences product unchecked; the setProduct overrides call it only after their null test.
void KpAspectRatio::takeMinimumRatio(const KpAbstractProduct* product)
{
    if (m_constrained) {
        m_minRatioX = product->minimumAspectRatioWidth();
        m_minRatioY = product->minimumAspectRatioHeight();
    } else {
        m_minRatioX = 1;
        m_minRatioY = 0;
    }
}

// ---- standard ---------------------------------------------------------------------------

void KpAspectRatioStandard::setProduct(KpAbstractProduct* product)
{
    if (product)
        takeMinimumRatio(product);
    KpAspectRatio::setProduct(product);
}

QSize KpAspectRatioStandard::fitCoordinates(int width, int height, bool sameArea)
{
    Q_UNUSED(sameArea);
    return KpAspectRatio::fitCoordinates(width, height, false);
}

bool KpAspectRatioStandard::modifyCropRect(KpCropRect* crop)
{
    return centredFit(crop);
}

// ---- freehand ---------------------------------------------------------------------------

void KpAspectRatioFreehand::setProduct(KpAbstractProduct* product)
{
    // A null product keeps the last x:y and minimum ratio; only the stored pointer is cleared.
    if (product) {
        m_x = product->maximumAspectRatioWidth();
        m_y = product->maximumAspectRatioHeight();
        m_minRatioX = 1;
        m_minRatioY = 0;
    }
    KpAspectRatio::setProduct(product);
}

bool KpAspectRatioFreehand::isFreehand() const
{
    return true;
}

QSize KpAspectRatioFreehand::fitCoordinates(int width, int height, bool sameArea)
{
    Q_UNUSED(sameArea);
    return limitFit(width, height);
}

// False reports that the crop was not touched; a freehand crop keeps the shape it has.
bool KpAspectRatioFreehand::modifyCropRect(KpCropRect* crop)
{
    Q_UNUSED(crop);
    return false;
}

bool KpAspectRatioFreehand::isValidRect(const QRect& rect)
{
    // Unlike the base check, a constrained freehand ratio accepts a range: x:y is the most
    // elongated shape allowed, and anything from there to square passes. For 1:2 that is 500 to
    // 1000 thousandths.
    if (!m_constrained)
        return true;
    const float w = float(rect.width());
    const float h = float(rect.height());
    float r = h == 0.0f ? 0.0f : std::fabs(w / h);
    if (r > 1.0f)
        r = 1.0f / r;
    const int r1000 = int(r * 1000.0f);
    const int o1000 = int(float(normalizedQuotient()) * 1000.0f);
    return o1000 <= r1000 && r1000 <= 1000;
}

// ---- productsize ------------------------------------------------------------------------

void KpAspectRatioProductSize::setProduct(KpAbstractProduct* product)
{
    if (product) {
        m_x = product->widthCM();
        m_y = product->heightCM();
        takeMinimumRatio(product);
    }
    KpAspectRatio::setProduct(product);
}

QSize KpAspectRatioProductSize::fitCoordinates(int width, int height, bool sameArea)
{
    return KpAspectRatio::fitCoordinates(width, height, sameArea);
}

bool KpAspectRatioProductSize::modifyCropRect(KpCropRect* crop)
{
    return centredFit(crop, sameAreaMode);
}

bool KpAspectRatioProductSize::modifyCropRectSameArea(KpCropRect* crop, const QSize& pictureSize)
{
    if (!crop || !crop->isSet())
        return false;

    if (KpImageSettings::printMode() == QLatin1String("printtofix")) {
        // In this mode the old crop's position and size are dropped: the new crop is the largest
        // inside fit of the whole picture, centred in it.
        const int w = pictureSize.width();
        const int h = pictureSize.height();
        const QSize fit = KpAspectRatio::fitCoordinates(w, h, false);
        crop->rect = QRect((w - fit.width()) / 2, (h - fit.height()) / 2, fit.width(),
                           fit.height());
        return true;
    }

    // centredFit overwrites the rectangle, so it has to be copied before the first attempt.
    const QRect remembered = crop->rect;
    // modifyCropRect has no parameter for the mode and reads this member instead. It must be
    // cleared at once, or the retry below and later plain fits would also keep the area.
    sameAreaMode = true;
    bool changed = modifyCropRect(crop);
    sameAreaMode = false;
    const QRect& r = crop->rect;
    // QRect's right() and bottom() are the last pixels inside, hence the + 1. Example: a 100x100
    // crop at 0,0 in a 150x100 picture at 4:1 would start at left -50, so it is restored and
    // fitted inside itself as 100x25 at top 37.
    if (r.top() < 0 || r.left() < 0 || r.right() + 1 > pictureSize.width()
        || r.bottom() + 1 > pictureSize.height()) {
        crop->rect = remembered;
        changed = modifyCropRect(crop);
    }
    return changed;
}

// ---- maximized --------------------------------------------------------------------------

void KpAspectRatioMaximized::setProduct(KpAbstractProduct* product)
{
    // Only x:y follows the product's maximum; the minimum ratio keeps its value from creation.
    if (product) {
        m_x = product->maximumAspectRatioWidth();
        m_y = product->maximumAspectRatioHeight();
    }
    KpAspectRatio::setProduct(product);
}

QSize KpAspectRatioMaximized::fitCoordinates(int width, int height, bool sameArea)
{
    Q_UNUSED(sameArea);
    return limitFit(width, height);
}

bool KpAspectRatioMaximized::modifyCropRect(KpCropRect* crop)
{
    Q_UNUSED(crop);
    return false;
}

// Accepts every rectangle, even when constrained; the proportion acts only through limitFit.
bool KpAspectRatioMaximized::isValidRect(const QRect& rect)
{
    Q_UNUSED(rect);
    return true;
}
