#include "KpAveragedPixmap.h"

#include <QtCore/QtMath>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KpPLUGIN {

namespace {

// The threads that share the rows of a reduction with the drawing thread: their own, not the
// global pool, which a folder's thumbnails keep busy.
QThreadPool* helperThreads()
{
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return threads;
}

// The device pixels one picture pixel spans along one side, scale s of n pixels: at least one.
int coveredPixels(int n, double s)
{
    // A scale that is 1 up to rounding keeps the side.
    const double v = double(n) * s;
    return qMax(1, qCeil(v - 1e-6));
}

// Which pixels of a side of n pixels make up each of the m pixels it is reduced to, and with
// which weights. Pixel j stands for the stretch of the side around its centre that is as long
// as the n / m pixels it replaces, but never shorter than two of them, weighed evenly in its
// middle and falling off over two pixels at its ends (an even average over two pixels,
// averaged again along the stretch). Each pixel of a pair then counts as much as the other
// wherever the stretch lies: a pattern of single pixels comes out as its mean, where a plain
// average of the stretch takes one pixel more of the one kind (a third more over three
// pixels) and shows bands and moire, and more so the shorter the stretch is. A side that keeps
// its length keeps its pixels.
struct Taps
{
    std::vector<int> first;      // per pixel of the result: the first pixel it takes
    std::vector<int> count;      // and how many
    std::vector<int> at;         // where its weights begin in weights
    std::vector<float> weights;  // summing to one per pixel of the result
};

// The integral up to x of the share of an even stretch of length a around 0 that lies below
// a point: 0 before the stretch, x after it (a = 0: a single point).
double rampIntegral(double x, double a)
{
    if (a <= 0.0)
        return qMax(x, 0.0);
    if (x <= -a / 2.0)
        return 0.0;
    if (x >= a / 2.0)
        return x;
    const double d = x + a / 2.0;
    return d * d / (2.0 * a);
}

// The share of the weight of a pixel whose centre lies at 0 that falls below x: the even
// stretch of length a averaged over two pixels.
double weightBelow(double x, double a)
{
    return (rampIntegral(x + 1.0, a) - rampIntegral(x - 1.0, a)) / 2.0;
}

// Enlarged to twice its length or more, every picture pixel spans two result pixels at least:
// each result pixel is the average of the picture it covers, so that every pixel of the
// picture keeps its own colour in the middle of its span (the result pixels across the border
// of two picture pixels take both, by their shares).
Taps coveringTapsFor(int n, int m)
{
    Taps t;
    t.first.resize(size_t(m));
    t.count.resize(size_t(m));
    t.at.resize(size_t(m));
    const double span = double(n) / double(m);
    for (int j = 0; j < m; ++j) {
        const double from = j * span;
        const double to = (j + 1) * span;
        const int first = qBound(0, int(std::floor(from)), n - 1);
        const int end = qBound(first + 1, int(std::ceil(to - 1e-9)), n);
        t.at[size_t(j)] = int(t.weights.size());
        t.first[size_t(j)] = first;
        t.count[size_t(j)] = end - first;
        double total = 0.0;
        std::vector<double> w;
        for (int p = first; p < end; ++p) {
            const double v = qMax(0.0, qMin(to, p + 1.0) - qMax(from, double(p)));
            w.push_back(v);
            total += v;
        }
        for (double v : w)
            t.weights.push_back(total > 0.0 ? float(v / total) : 1.0f / float(end - first));
    }
    return t;
}

Taps tapsFor(int n, int m)
{
    if (m >= 2 * n)
        return coveringTapsFor(n, m);
    Taps t;
    t.first.resize(size_t(m));
    t.count.resize(size_t(m));
    t.at.resize(size_t(m));
    // Reduced, or enlarged by less than two (span below one): the stretch is two pixels long,
    // so that a pattern of single pixels, which the result's pixels cannot show one by one,
    // comes out as its mean and not as bands where the pixels fall in and out of step.
    const double span = double(n) / double(m);
    const double flat = qMax(span - 2.0, 0.0);
    const double half = (flat + 2.0) / 2.0;
    for (int j = 0; j < m; ++j) {
        t.at[size_t(j)] = int(t.weights.size());
        if (m == n) {
            t.first[size_t(j)] = j;
            t.count[size_t(j)] = 1;
            t.weights.push_back(1.0f);
            continue;
        }
        // At the picture's edges the stretch is moved inside it rather than cut (by less than a
        // pixel of the result), so that it still weighs the pixels of a pair alike.
        double centre = (j + 0.5) * span;
        if (n >= 2.0 * half)
            centre = qBound(half, centre, n - half);
        const int first = qBound(0, int(std::floor(centre - half)), n - 1);
        const int end = qBound(first + 1, int(std::ceil(centre + half)), n);
        // A picture shorter than the stretch: the part of it inside counts alone.
        double total = 0.0;
        std::vector<double> w;
        w.reserve(size_t(end - first));
        for (int p = first; p < end; ++p) {
            const double v = qMax(0.0, weightBelow(p + 1.0 - centre, flat) - weightBelow(p - centre, flat));
            w.push_back(v);
            total += v;
        }
        t.first[size_t(j)] = first;
        t.count[size_t(j)] = end - first;
        for (double v : w)
            t.weights.push_back(total > 0.0 ? float(v / total) : 1.0f / float(end - first));
    }
    return t;
}

// The taps of a side in whole numbers, for the pixel loops: each pixel's weights in 16384ths,
// summing to exactly 16384 (a picture of one colour keeps it to the level), and an even count of
// them (a last weight of 0 where the count was odd, its pixel the one after the last: the last
// row again down, a pixel past the row's end across, which is never weighed).
struct FixedTaps
{
    std::vector<int> first;
    std::vector<int> count;
    std::vector<int> at;
    std::vector<qint16> weights;
};

const int weightBits = 14;

FixedTaps fixedTaps(const Taps& t, int n)
{
    Q_UNUSED(n);
    FixedTaps f;
    const size_t m = t.first.size();
    f.first = t.first;
    f.count.resize(m);
    f.at.resize(m);
    for (size_t j = 0; j < m; ++j) {
        const int count = t.count[j];
        const float* w = t.weights.data() + t.at[j];
        f.at[j] = int(f.weights.size());
        int total = 0;
        int largest = 0;
        for (int k = 0; k < count; ++k) {
            const int v = int(std::lround(double(w[k]) * (1 << weightBits)));
            f.weights.push_back(qint16(v));
            total += v;
            if (v > f.weights[size_t(f.at[j] + largest)])
                largest = k;
        }
        // What rounding left over goes to the largest weight.
        f.weights[size_t(f.at[j] + largest)] = qint16(f.weights[size_t(f.at[j] + largest)] + (1 << weightBits) - total);
        if (count % 2)
            f.weights.push_back(0);
        f.count[j] = count + count % 2;
    }
    return f;
}

// One row of the result summed down: bytes bytes of each of count lines (count even), weighed,
// into 128ths of a level.
void sumDown(const uchar* const* lines, const qint16* weights, int count, size_t bytes, qint16* row)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(1 << (weightBits - 7 - 1));
    for (; i + 16 <= bytes; i += 16) {
        __m128i sum0 = _mm_setzero_si128();
        __m128i sum1 = _mm_setzero_si128();
        __m128i sum2 = _mm_setzero_si128();
        __m128i sum3 = _mm_setzero_si128();
        for (int k = 0; k < count; k += 2) {
            // Two lines' bytes interleaved as words, times the two weights, pair by pair.
            const __m128i pair = _mm_set1_epi32(int(quint32(quint16(weights[k])) | (quint32(quint16(weights[k + 1])) << 16)));
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[k] + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines[k + 1] + i));
            const __m128i aLow = _mm_unpacklo_epi8(a, zero);
            const __m128i bLow = _mm_unpacklo_epi8(b, zero);
            const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
            const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
            sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), pair));
            sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), pair));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), pair));
            sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), pair));
        }
        const int shift = weightBits - 7;
        sum0 = _mm_srai_epi32(_mm_add_epi32(sum0, half), shift);
        sum1 = _mm_srai_epi32(_mm_add_epi32(sum1, half), shift);
        sum2 = _mm_srai_epi32(_mm_add_epi32(sum2, half), shift);
        sum3 = _mm_srai_epi32(_mm_add_epi32(sum3, half), shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packs_epi32(sum0, sum1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 8), _mm_packs_epi32(sum2, sum3));
    }
#endif
    for (; i < bytes; ++i) {
        int sum = 0;
        for (int k = 0; k < count; ++k)
            sum += int(weights[k]) * int(lines[k][i]);
        row[i] = qint16((sum + (1 << (weightBits - 7 - 1))) >> (weightBits - 7));
    }
}

// The pixels of a row of the result summed across a row summed down (sumDown), rounded to levels.
void sumAcross(const qint16* row, const FixedTaps& taps, int width, uchar* target)
{
    const int shift = weightBits + 7;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi32(1 << (shift - 1));
    for (int x = 0; x < width; ++x) {
        const size_t xi = size_t(x);
        const qint16* ws = taps.weights.data() + taps.at[xi];
        const qint16* p = row + size_t(taps.first[xi]) * 4;
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < taps.count[xi]; k += 2, p += 8) {
            // Two pixels' channels interleaved, times their two weights.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i pair = _mm_set1_epi32(int(quint32(quint16(ws[k])) | (quint32(quint16(ws[k + 1])) << 16)));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)), pair));
        }
        sum = _mm_srai_epi32(_mm_add_epi32(sum, half), shift);
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), _mm_setzero_si128());
        const int pixel = _mm_cvtsi128_si32(packed);
        std::memcpy(target + xi * 4, &pixel, 4);
    }
#else
    for (int x = 0; x < width; ++x) {
        const size_t xi = size_t(x);
        const qint16* ws = taps.weights.data() + taps.at[xi];
        const qint16* p = row + size_t(taps.first[xi]) * 4;
        int sum[4] = { 0, 0, 0, 0 };
        for (int k = 0; k < taps.count[xi]; ++k, p += 4)
            for (int c = 0; c < 4; ++c)
                sum[c] += int(ws[k]) * int(p[c]);
        for (int c = 0; c < 4; ++c)
            target[xi * 4 + size_t(c)] = uchar(qBound(0, (sum[c] + (1 << (shift - 1))) >> shift, 255));
    }
#endif
}

} // namespace

QImage KpAveragedPixmap::reducedImage(const QImage& picture, const QSize& size)
{
    return shownImage(picture, size);
}

QImage KpAveragedPixmap::shownImage(const QImage& picture, const QSize& size)
{
    if (picture.isNull() || size.isEmpty())
        return QImage();
    const QImage::Format format =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage source = picture.format() == format ? picture : picture.convertToFormat(format);
    if (source.isNull())
        return QImage();
    if (size == source.size())
        return source;
    QImage out(size, format);
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(source.dotsPerMeterX());
    out.setDotsPerMeterY(source.dotsPerMeterY());
    const int width = source.width();
    const FixedTaps across = fixedTaps(tapsFor(width, size.width()), width);
    const FixedTaps down = fixedTaps(tapsFor(source.height(), size.height()), source.height());
    // Down first, one row of the result at a time (the bytes of a pixel summed as they lie,
    // premultiplied, so transparency is weighed in), then across. The row summed down holds
    // 128ths of a level; one pixel more of them past its end is never weighed (see fixedTaps).
    const size_t bytes = size_t(width) * 4;
    uchar* const target = out.bits();
    const qsizetype targetLine = out.bytesPerLine();
    const auto reduceRows = [&](int from, int to) {
        std::vector<qint16> row(bytes + 8, 0);
        std::vector<const uchar*> lines;
        for (int y = from; y < to; ++y) {
            const size_t yi = size_t(y);
            lines.clear();
            for (int k = 0; k < down.count[yi]; ++k)
                lines.push_back(source.constScanLine(qMin(down.first[yi] + k, source.height() - 1)));
            sumDown(lines.data(), down.weights.data() + down.at[yi], down.count[yi], bytes, row.data());
            sumAcross(row.data(), across, size.width(), target + qsizetype(y) * targetLine);
        }
    };
    // The rows of the result are independent of one another: a large picture is reduced in
    // parts on all processors, as the toolkit scales one, so that a change of zoom costs about
    // what the toolkit's own smooth scaling costs.
    const qint64 work = qint64(width) * source.height();
    const int parts = int(qMin<qint64>(qMin<qint64>(work / (qint64(1) << 18), QThread::idealThreadCount()),
                                       size.height()));
    if (parts <= 1) {
        reduceRows(0, size.height());
        return out;
    }
    std::atomic<int> next(0);
    const int step = qMax(1, size.height() / (parts * 4));
    const auto takeRows = [&] {
        for (int from = next.fetch_add(step); from < size.height(); from = next.fetch_add(step))
            reduceRows(from, qMin(from + step, size.height()));
    };
    // The helpers are threads kept waiting between draws: a thread made anew for each draw
    // waits its turn behind everything else running on a busy machine, and the draw with it.
    QSemaphore finished;
    for (int i = 1; i < parts; ++i)
        helperThreads()->start([&takeRows, &finished] {
            takeRows();
            finished.release();
        });
    takeRows();
    finished.acquire(parts - 1);
    return out;
}

QSize KpAveragedPixmap::reducedSize(const QSize& pictureSize, const QTransform& toDevice)
{
    // The length a picture pixel's edge has on the device, along the picture's rows and
    // columns (also when the picture is turned).
    const double sx = std::hypot(toDevice.m11(), toDevice.m12());
    const double sy = std::hypot(toDevice.m21(), toDevice.m22());
    QSize size = pictureSize;
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return size;
    if (sx < 1.0)
        size.setWidth(qMin(pictureSize.width(), coveredPixels(pictureSize.width(), sx)));
    if (sy < 1.0)
        size.setHeight(qMin(pictureSize.height(), coveredPixels(pictureSize.height(), sy)));
    return size;
}

QSize KpAveragedPixmap::shownSize(const QSize& pictureSize, const QTransform& toDevice)
{
    const double sx = std::hypot(toDevice.m11(), toDevice.m12());
    const double sy = std::hypot(toDevice.m21(), toDevice.m22());
    QSize size = reducedSize(pictureSize, toDevice);
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy))
        return size;
    // Enlarged by less than two: drawn from a copy of the device's size (at most four times the
    // picture's pixels), which gives every device pixel two picture pixels.
    if (sx > 1.0 && sx < 2.0)
        size.setWidth(coveredPixels(pictureSize.width(), sx));
    if (sy > 1.0 && sy < 2.0)
        size.setHeight(coveredPixels(pictureSize.height(), sy));
    // A copy beyond 32 megapixels is not made: such a picture is drawn as the painter draws it.
    if (size != pictureSize && qint64(size.width()) * size.height() > (qint64(1) << 25)
        && qint64(size.width()) * size.height() > qint64(pictureSize.width()) * pictureSize.height())
        return reducedSize(pictureSize, toDevice);
    return size;
}

bool KpAveragedPixmap::averagesOn(const QPainter* painter)
{
    // Screens and pictures are drawn by the raster engine; a PDF or a printer keeps the
    // picture's own pixels.
    const QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    return engine && engine->type() == QPaintEngine::Raster;
}

QPixmap KpAveragedPixmap::reduced(const QPixmap& pixmap, const QSize& size)
{
    return QPixmap::fromImage(shownImage(pixmap.toImage(), size));
}

void KpAveragedPixmap::clear()
{
    myKey = 0;
    mySize = QSize();
    myReduced = QPixmap();
}

void KpAveragedPixmap::draw(QPainter* painter, const QRectF& target, const QPixmap& pixmap,
                            const QRectF& source)
{
    if (!painter || pixmap.isNull() || target.isEmpty() || source.isEmpty())
        return;
    if (!averagesOn(painter)) {
        painter->drawPixmap(target, pixmap, source);
        return;
    }
    // The painter's transformation already holds the screen's scale (a device pixel ratio of
    // 1.5 at 150 %): it is what maps to the device's own pixels.
    const QTransform toDevice =
        QTransform::fromScale(target.width() / source.width(), target.height() / source.height()) *
        painter->combinedTransform();
    const QSize size = shownSize(pixmap.size(), toDevice);
    if (size == pixmap.size()) {
        painter->drawPixmap(target, pixmap, source);
        return;
    }
    if (myKey != pixmap.cacheKey() || mySize != size || myReduced.isNull()) {
        myReduced = reduced(pixmap, size);
        myKey = pixmap.cacheKey();
        mySize = size;
    }
    const double fx = double(size.width()) / pixmap.width();
    const double fy = double(size.height()) / pixmap.height();
    const QRectF part(source.x() * fx, source.y() * fy, source.width() * fx, source.height() * fy);
    // What remains is a placement at about one to one, which filtering keeps in place.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    if (!smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawPixmap(target, myReduced, part);
    if (!smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

} // namespace KpPLUGIN
