/*
 * Turns, flattens, recolours and scales QImage pictures, working mostly on 32-bit pixels that as32
 * supplies, while quarter turns keep palette pictures as palette pictures. Turning, mirroring,
 * inverting and cropping return a new image that the caller owns; grey conversion, red-eye removal
 * and automatic levels change the image passed in and return that same pointer. Automatic levels
 * keep state between calls: defaultNull clears the three histograms, getColor adds a picture to
 * them, and stretchLevels trims them and maps the pixels. The remaining adjustments leave their
 * source alone and return a picture by value.
 */
#include "KpImageManipulator.h"

#include <QtCore/QThread>
#include <QtGui/QColor>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Shows the wait cursor while an operation runs (only where there is a GUI, and only from
// its thread: thumbnails are turned on worker threads too).
class WaitCursor
{
public:
    // The cast gives null without an application or with a console-only one, and the && then stops
    // before instance()->thread() is called.
    WaitCursor()
        : active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                 && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        // Override cursors form a stack, so each set needs one restore; active is settled once in
        // the constructor so that both ends agree.
        if (active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (active)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool active;
};

// Tests the depth only, so ARGB, premultiplied ARGB and RGB pictures of 32 bits all count.
bool is32(const QImage& image)
{
    return image.depth() == 32;
}

// The picture as 32-bit pixels (the same image when it already is).
QImage as32(const QImage& image)
{
    if (is32(image))
        return image;
    // The alpha channel decides the target format, so transparency survives the conversion.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

// A quarter turn; clockwise maps (x, y) to (h - 1 - y, x), counter-clockwise to (y, w - 1 - x).
QImage* turn(const QImage& src, bool clockwise)
{
    const int w = src.width();
    const int h = src.height();
    // Palette pictures are turned by moving the indexes and copying the colour table, which keeps
    // them at one byte per pixel.
    if (src.format() == QImage::Format_Indexed8) {
        QImage* out = new QImage(h, w, QImage::Format_Indexed8);
        out->setColorTable(src.colorTable());
        for (int y = 0; y < h; ++y) {
            const uchar* row = src.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                // In a picture 3 wide and 2 high, the pixel at (0, 0) goes to (1, 0) clockwise and
                // to (0, 2) counter-clockwise, in a result 2 wide and 3 high.
                if (clockwise)
                    out->scanLine(x)[h - 1 - y] = row[x];
                else
                    out->scanLine(w - 1 - x)[y] = row[x];
            }
        }
        return out;
    }
    const QImage s = as32(src);
    // Width and height change places, and the format comes from s, so alpha is carried over with
    // the pixels.
    QImage* out = new QImage(h, w, s.format());
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (clockwise)
                reinterpret_cast<QRgb*>(out->scanLine(x))[h - 1 - y] = row[x];
            else
                reinterpret_cast<QRgb*>(out->scanLine(w - 1 - x))[y] = row[x];
        }
    }
    return out;
}

// Lowest level still counted in the histogram. An empty histogram gives 0 here and in maxBorder,
// so the spread is 0 and stretch leaves the channel alone.
int minBorder(const unsigned int* hist)
{
    for (int i = 0; i < 256; ++i)
        if (hist[i])
            return i;
    return 0;
}

int maxBorder(const unsigned int* hist)
{
    for (int i = 255; i >= 0; --i)
        if (hist[i])
            return i;
    return 0;
}

// Empties levels with nine pixels or fewer, so a few stray pixels cannot hold a border in place:
// with three pixels at level 0 and the rest from 40 up, the lower border becomes 40. The limit
// does not grow with the picture, so a tiny picture may lose its whole histogram and stay
// unchanged.
void cut(unsigned int* hist)
{
    for (int i = 0; i < 256; ++i)
        if (hist[i] <= 9)
            hist[i] = 0;
}

// One channel of the automatic levels; a channel without a spread stays as it is.
int stretch(int level, int min, int max, float factor)
{
    if (max - min < 1)
        return level;
    // Pixels outside the borders still exist, because cut drops only their counts; they are
    // clamped here. With borders 50 and 200 the factor is 1.7, so level 30 gives 0, 100 gives 85
    // and 220 gives 255.
    if (level < min)
        return 0;
    if (level > max)
        return 255;
    return int(float(level - min) * factor);
}

} // namespace

KpImageManipulator::KpImageManipulator()
{
    defaultNull();
}

KpImageManipulator::~KpImageManipulator() = default;

// Turns a linear setting into a multiplier: 0 gives 1.0, 40 gives 1.2, 80 gives 1.44 and -40 about
// 0.83. Equal steps therefore change the factor by equal proportions.
float KpImageManipulator::calcFactor(int n)
{
    return float(std::pow(1.2, double(n) / 40.0));
}

// Draws the picture over an opaque white one of the same size. A null picture or one without alpha
// comes back as it is, and a failed allocation gives a null image.
QImage KpImageManipulator::overWhite(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    // A new image starts with a default resolution, so the source's is copied to keep its physical
    // size.
    flat.setDotsPerMeterX(image.dotsPerMeterX());
    flat.setDotsPerMeterY(image.dotsPerMeterY());
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

namespace {

// The colour multiplied by its alpha, each sample rounded to the nearest level (the toolkit's
// qPremultiply rounds some pairs down, a level darker on white than the picture is).
QRgb straightTimesAlpha(QRgb p)
{
    const uint a = uint(qAlpha(p));
    // Adding 127, half the divisor, rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
    // The result never exceeds a, which leaves room for the white added in layOnWhite.
    auto times = [a](uint c) { return (c * a + 127) / 255; };
    return qRgba(int(times(uint(qRed(p)))), int(times(uint(qGreen(p)))), int(times(uint(qBlue(p)))), int(a));
}

} // namespace

// Flattens in place, without a second picture in memory, for the two ARGB32 formats; other formats
// with alpha take the detour through overWhite.
void KpImageManipulator::layOnWhite(QImage& picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return;
    const QImage::Format format = picture.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        picture = overWhite(picture);
        return;
    }
    const bool premultiplied = format == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = premultiplied ? row[x] : straightTimesAlpha(row[x]);
            // White shows through by whatever alpha leaves over. A straight sample of 200 at alpha
            // 128 becomes 100 + 127 = 227, and a fully transparent pixel becomes 255.
            const int white = 255 - qAlpha(p);
            row[x] = qRgb(qRed(p) + white, qGreen(p) + white, qBlue(p) + white);
        }
    }
    // Every pixel already has alpha 255 from qRgb, so changing the format label is enough and
    // nothing has to be converted.
    picture.reinterpretAsFormat(QImage::Format_RGB32);
}

// Applies an Exif orientation value. 1 means already upright, and it and values outside 2 to 8
// return the picture untouched.
QImage KpImageManipulator::upright(const QImage& image, unsigned int orientation)
{
    if (image.isNull() || orientation < 2 || orientation > 8)
        return image;
    // 2, 4, 5 and 7 are mirrored first (left to right), then turned like 1, 3, 8 and 6:
    // 6 and 7 a quarter clockwise, 8 and 5 a quarter counter-clockwise, 3 and 4 by half.
    QImage work = image;
    // The mirroring must come before the turn: a clockwise turn followed by the mirror would give
    // the result for 5 instead of 7.
    if (orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7) {
        std::unique_ptr<QImage> mirrored(mirror(&work));
        work = *mirrored;
    }
    switch (orientation) {
    case 3:
    case 4: {
        // Two quarter turns make the half turn, taking (x, y) to (w - 1 - x, h - 1 - y). After the
        // mirroring for 4, only top and bottom end up exchanged.
        std::unique_ptr<QImage> once(turnRight(&work));
        std::unique_ptr<QImage> twice(turnRight(once.get()));
        return *twice;
    }
    case 6:
    case 7: {
        std::unique_ptr<QImage> turned(turnRight(&work));
        return *turned;
    }
    case 5:
    case 8: {
        std::unique_ptr<QImage> turned(turnLeft(&work));
        return *turned;
    }
    // Only orientation 2 arrives here, and its mirroring is already done.
    default:
        return work;
    }
}

QImage* KpImageManipulator::turnLeft(QImage* image)
{
    WaitCursor wait;
    return turn(*image, false);
}

QImage* KpImageManipulator::turnRight(QImage* image)
{
    WaitCursor wait;
    return turn(*image, true);
}

QImage* KpImageManipulator::mirror(QImage* image)
{
    WaitCursor wait;
    return new QImage(image->mirrored(true, false));
}

QImage* KpImageManipulator::invert(QImage* image)
{
    WaitCursor wait;
    // The copy gives the result pixels of its own, since as32 may return an image that shares the
    // caller's.
    QImage* out = new QImage(as32(*image).copy());
    for (int y = 0; y < out->height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (int x = 0; x < out->width(); ++x) {
            const QRgb p = row[x];
            row[x] = qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), qAlpha(p));
        }
    }
    return out;
}

// Changes the caller's image and returns the same pointer, so it must not be deleted twice.
QImage* KpImageManipulator::toGrayscale(QImage* image)
{
    WaitCursor wait;
    if (!is32(*image))
        *image = as32(*image);
    for (int y = 0; y < image->height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = row[x];
            // The weights add up to 32, so white stays 255 and grey keeps its level; pure red
            // becomes 2805 / 32 = 87. qRgb then makes the pixel opaque.
            const int g = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
            row[x] = qRgb(g, g, g);
        }
    }
    return image;
}

QImage* KpImageManipulator::crop(QImage* image, const QRect& rect)
{
    // normalized() puts the corners in order for a rectangle drawn upwards or to the left. Any
    // part beyond the picture is filled with zero pixels.
    return new QImage(as32(*image).copy(rect.normalized()));
}

QImage* KpImageManipulator::removeRedEyes(QImage* image, const QRect& rect)
{
    WaitCursor wait;
    const QRect r = rect.normalized();
    // QRect's right() is left() + width() - 1, so this is one less than the width: 19 for a
    // rectangle 20 wide. One that is a single pixel wide or high is therefore ignored.
    const int maskWidth = r.right() - r.left();
    const int maskHeight = r.bottom() - r.top();
    if (maskWidth <= 0 || maskHeight <= 0 || image->isNull())
        return image;
    if (!is32(*image))
        *image = as32(*image);

    // Only the part of the rectangle inside the picture is touched, and only that part of the
    // ellipse is drawn: a band of rows of a large picture gets a mask of its own few rows, not
    // one of the whole rectangle.
    const QRect area = QRect(r.left(), r.top(), maskWidth, maskHeight) & image->rect();
    if (area.isEmpty())
        return image;
    QImage mask(area.size(), QImage::Format_RGB32);
    if (mask.isNull())
        return image;
    mask.fill(Qt::white);
    {
        // The inner block ends the painter before the mask is read below.
        QPainter painter(&mask);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        // Shifts the full ellipse into the clipped mask: with the rectangle starting at -5 and the
        // area at 0, it is drawn 5 pixels further left, so its visible part lines up with the
        // picture.
        painter.translate(r.left() - area.left(), r.top() - area.top());
        painter.drawEllipse(0, 0, maskWidth - 1, maskHeight - 1);
    }

    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        const QRgb* maskRow = reinterpret_cast<const QRgb*>(mask.constScanLine(y - area.top()));
        for (int x = area.left(); x <= area.right(); ++x) {
            // White in the mask is outside the ellipse. The top byte is masked off because only
            // the colour matters.
            if ((maskRow[x - area.left()] & 0x00ffffff) == 0x00ffffff)
                continue;
            const QRgb p = row[x];
            const int red = qRed(p);
            const int green = qGreen(p);
            const int blue = qBlue(p);
            // Red must be the largest sample and clearly outweigh the others. (200, 100, 120)
            // passes, as 200 > 154, and becomes (80, 80, 96); a skin tone such as (200, 160, 140)
            // stays, as 200 < 210.
            if (green < red && blue < red && red > 0.7 * (green + blue))
                row[x] = qRgb(int(red * 0.4), int(green * 0.8), int(blue * 0.8));
        }
    }
    return image;
}

QImage KpImageManipulator::lighten(const QImage& image, float factor)
{
    // QColor takes whole percentages, so 1.2 becomes 120; rounding keeps float error from losing
    // one percent.
    const int f = int(std::lround(factor * 100.0f));
    // The result is opaque. It may share pixels with the source at first, but scanLine detaches it
    // before the first write.
    QImage out = as32(image).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = QColor(row[x]).lighter(f).rgb() | 0xff000000u;
    }
    return out;
}

QImage KpImageManipulator::darken(const QImage& image, float factor)
{
    // The percentage works as a divisor in darker(): at 125 a grey of 200 falls to 160, and 100
    // changes nothing.
    const int f = int(std::lround(factor * 100.0f));
    QImage out = as32(image).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = QColor(row[x]).darker(f).rgb() | 0xff000000u;
    }
    return out;
}

// Adds up the largest sample of each pixel, the value in HSV terms. The sum is 64-bit because a
// white picture of about 8.4 million pixels would already overflow an int.
qint64 KpImageManipulator::lumSum(const QImage& image)
{
    const QImage s = as32(image);
    qint64 sum = 0;
    for (int y = 0; y < s.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < s.width(); ++x)
            sum += qMax(qRed(row[x]), qMax(qGreen(row[x]), qBlue(row[x])));
    }
    return sum;
}

int KpImageManipulator::getLumAverage(const QImage& image) const
{
    const qint64 count = qint64(image.width()) * image.height();
    // An empty picture has no average, and this avoids dividing by zero.
    if (count == 0)
        return 0;
    return int(lumSum(image) / count);
}

QImage KpImageManipulator::contrastIncr(const QImage& image, float factor)
{
    return contrastIncr(image, factor, getLumAverage(image));
}

// Takes the average from the caller, so parts of one picture can be processed separately against
// the same middle level.
QImage KpImageManipulator::contrastIncr(const QImage& image, float factor, int average)
{
    const int a = average;
    const int f = int(std::lround(factor * 100.0f));
    QImage out = as32(image).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            int channel;
            if (r > g && r > b)
                channel = r;
            else if (g > r && g > b)
                channel = g;
            else
                channel = b;
            // The push upwards is five points weaker than the one downwards: a factor of 1.2 gives
            // 115 percent here and 120 below. Pixels whose channel equals the average are left
            // alone.
            if (channel > a)
                row[x] = QColor(p).lighter(f - 5).rgb() | 0xff000000u;
            else if (channel < a)
                row[x] = QColor(p).darker(f).rgb() | 0xff000000u;
        }
    }
    return out;
}

QImage KpImageManipulator::contrastDecr(const QImage& image, float factor)
{
    return contrastDecr(image, factor, getLumAverage(image));
}

QImage KpImageManipulator::contrastDecr(const QImage& image, float factor, int average)
{
    const int a = average;
    // Half of the factor's excess over 1 is the share by which each sample moves towards the
    // average. Factor 1.5 gives k = 0.25, so with an average of 100 a sample of 200 becomes 175
    // and 40 becomes 55.
    const float k = (factor - 1.0f) * 0.5f;
    const float o = k * float(a);
    QImage out = as32(image).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = row[x];
            // With k between 0 and 1 the result lies between the sample and the average; the bound
            // matters for factors beyond that range.
            auto move = [k, o](int c) { return qBound(0, int((1.0f - k) * float(c) + o), 255); };
            row[x] = qRgb(move(qRed(p)), move(qGreen(p)), move(qBlue(p)));
        }
    }
    return out;
}

// ---- automatic levels -------------------------------------------------------------------

void KpImageManipulator::defaultNull()
{
    std::memset(histR, 0, sizeof(histR));
    std::memset(histG, 0, sizeof(histG));
    std::memset(histB, 0, sizeof(histB));
}

// Only adds to the counts. Several parts of a picture can thus share one histogram, but an
// unrelated picture needs defaultNull first.
void KpImageManipulator::getColor(const QImage& image)
{
    const QImage s = as32(image);
    for (int y = 0; y < s.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(s.constScanLine(y));
        for (int x = 0; x < s.width(); ++x) {
            ++histR[qRed(row[x])];
            ++histG[qGreen(row[x])];
            ++histB[qBlue(row[x])];
        }
    }
}

void KpImageManipulator::cutR() { cut(histR); }
void KpImageManipulator::cutG() { cut(histG); }
void KpImageManipulator::cutB() { cut(histB); }

void KpImageManipulator::cutColors()
{
    for (int i = 0; i < 256; ++i) {
        if (histR[i] <= 9)
            histR[i] = 0;
        else if (histG[i] <= 9)
            histG[i] = 0;
        else if (histB[i] <= 9)
            histB[i] = 0;
    }
}

int KpImageManipulator::minBorderXr() const { return minBorder(histR); }
int KpImageManipulator::minBorderXg() const { return minBorder(histG); }
int KpImageManipulator::minBorderXb() const { return minBorder(histB); }
int KpImageManipulator::maxBorderXr() const { return maxBorder(histR); }
int KpImageManipulator::maxBorderXg() const { return maxBorder(histG); }
int KpImageManipulator::maxBorderXb() const { return maxBorder(histB); }

float KpImageManipulator::getFactorR() const
{
    // Scales the spread to the full 255 levels, so a spread of 100 gives 2.55. Without a spread
    // the factor is 1, which also avoids a division by zero.
    const int d = maxBorderXr() - minBorderXr();
    return d < 1 ? 1.0f : 255.0f / float(d);
}

float KpImageManipulator::getFactorG() const
{
    const int d = maxBorderXg() - minBorderXg();
    return d < 1 ? 1.0f : 255.0f / float(d);
}

float KpImageManipulator::getFactorB() const
{
    const int d = maxBorderXb() - minBorderXb();
    return d < 1 ? 1.0f : 255.0f / float(d);
}

QImage* KpImageManipulator::optimization(QImage* image)
{
    if (image->isNull())
        return image;
    if (!is32(*image))
        *image = as32(*image);

    // Old counts must go first, or an earlier picture would shift the borders of this one.
    defaultNull();
    getColor(*image);
    return stretchLevels(image);
}

// Relies on counts gathered beforehand by getColor and does not count the image itself. Cutting
// again changes nothing, so one histogram can serve several parts of a picture in successive
// calls.
QImage* KpImageManipulator::stretchLevels(QImage* image)
{
    if (image->isNull())
        return image;
    if (!is32(*image))
        *image = as32(*image);
    // The cuts must precede the borders and factors, which read the histograms as they stand.
    cutR();
    cutG();
    cutB();
    const int minR = minBorderXr(), maxR = maxBorderXr();
    const int minG = minBorderXg(), maxG = maxBorderXg();
    const int minB = minBorderXb(), maxB = maxBorderXb();
    const float fR = getFactorR(), fG = getFactorG(), fB = getFactorB();

    for (int y = 0; y < image->height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            const QRgb p = row[x];
            // Each channel has its own borders, so the colour balance can shift along with the
            // contrast. The result is opaque.
            row[x] = qRgb(stretch(qRed(p), minR, maxR, fR), stretch(qGreen(p), minG, maxG, fG),
                          stretch(qBlue(p), minB, maxB, fB));
        }
    }
    return image;
}

// ---- scaling and estimates --------------------------------------------------------------

QImage KpImageManipulator::scaleTo(const QImage& image, float dpi, float width, float height,
                                   float leastQuality)
{
    const float qx = estimateQuality(image.width(), dpi, width);
    const float qy = estimateQuality(image.height(), dpi, height);
    // Scales only when both directions have more pixels per printed dot than asked for; otherwise
    // a full-size copy is returned. 3000 pixels over 4 inches at 300 dpi give 2.5.
    if (qx > leastQuality && qy > leastQuality) {
        const QSize box(int(std::lround(width * dpi)), int(std::lround(height * dpi)));
        // The box is an upper limit: the picture keeps its proportions and may fall short of it in
        // one direction.
        return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image.copy();
}

QImage KpImageManipulator::scaleTo(const QImage& image, const QSize& size, float leastRatio)
{
    // Same rule as above with the target given in pixels: 3000 pixels for a target of 1000 give a
    // ratio of 3.
    const float rx = estimateQuality(image.width(), size.width());
    const float ry = estimateQuality(image.height(), size.height());
    if (rx > leastRatio && ry > leastRatio)
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.copy();
}

float KpImageManipulator::estimateQuality(int pixels, float dpi, float inches)
{
    return float(pixels) / (dpi * inches);
}

float KpImageManipulator::estimateQuality(int pixels, int targetPixels)
{
    return float(pixels) / float(targetPixels);
}

float KpImageManipulator::estimateWidthHeightRatio(float width, float height, float targetWidth,
                                                   float targetHeight)
{
    // Compares two shapes: 1 means the same proportions, more than 1 that the picture is
    // relatively wider. 3000 by 2000 against a square target gives 1.5.
    return (width / height) / (targetWidth / targetHeight);
}
