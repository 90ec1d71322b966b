#include "KpRowTarget.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

int KpRowTarget::reductionFor(const QSize& pictureSize, const QSize& thumbBox)
{
    // The picture is scaled into the box keeping its proportions, by the larger of the two
    // ratios: reduced by a whole factor no larger than that, it stays at least as large as
    // what the box shows of it.
    if (thumbBox.width() <= 0 || thumbBox.height() <= 0)
        return 1;
    const quint64 across = quint64(qMax(0, pictureSize.width())) / quint64(thumbBox.width());
    const quint64 down = quint64(qMax(0, pictureSize.height())) / quint64(thumbBox.height());
    return int(qBound<quint64>(1, qMax(across, down), 0x7fffffff));
}

KpRowTarget::KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha)
    : size(pictureSize), fillColour(fill), withAlpha(alpha)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (thumbBox.isValid() && !thumbBox.isEmpty()) {
        factor = reductionFor(size, thumbBox);
        sample = qMax(1, factor / 4);
        small = QSize(int((qint64(size.width()) + factor - 1) / factor),
                      int((qint64(size.height()) + factor - 1) / factor));
        const size_t cells = size_t(small.width()) * size_t(small.height()) * 5;
        sums.reset(new (std::nothrow) quint64[cells]());
        return;
    }
    full = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!full.isNull())
        full.fill(fill);
}

bool KpRowTarget::isValid() const
{
    return factor > 0 ? sums != nullptr : !full.isNull();
}

QRgb* KpRowTarget::rowToWrite(int y)
{
    if (factor > 0 || full.isNull() || y < 0 || y >= size.height())
        return nullptr;
    return reinterpret_cast<QRgb*>(full.scanLine(y));
}

bool KpRowTarget::wantsRow(int y) const
{
    return factor == 0 || (y % factor) % sample == 0;
}

int KpRowTarget::nextWantedRow(int y) const
{
    if (factor == 0 || y < 0)
        return y;
    const qint64 offset = y % factor;
    const qint64 taken = (offset + sample - 1) / sample * sample;
    const qint64 next = qint64(y) - offset + (taken < factor ? taken : factor);
    return int(qMin<qint64>(next, std::numeric_limits<int>::max()));
}

void KpRowTarget::putRow(int y, const QRgb* pixels, int x, int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || step < 1
        || !wantsRow(y))
        return;
    // Only the columns inside the picture.
    const qint64 room = (qint64(size.width()) - x + step - 1) / step;
    count = int(qBound<qint64>(0, qint64(count), room));
    if (factor == 0) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        if (step == 1) {
            std::memcpy(row + x, pixels, size_t(count) * sizeof(QRgb));
        } else {
            for (int i = 0; i < count; ++i)
                row[x + i * step] = pixels[i];
        }
        return;
    }
    quint64* cells = sums.get() + size_t(y / factor) * size_t(small.width()) * 5;
    int column = x;
    for (int i = 0; i < count;) {
        const int cell = column / factor;
        // The pixels of the row that fall into this small pixel.
        const int boundary = (cell + 1) * factor;
        const int n = qMin(count - i, (boundary - column + step - 1) / step);
        // Of a row given pixel by pixel, the columns of the small pixel's sample.
        const int first = step == 1 ? (sample - (column - cell * factor) % sample) % sample : 0;
        const int stride = step == 1 ? sample : 1;
        quint64 b = 0, g = 0, r = 0, a = 0, taken = 0;
        for (int k = first; k < n; k += stride) {
            // Pixels handed over step columns apart (a pass of an interlaced PNG) count where
            // the same columns of a row given whole would: one of every sample.
            if (step > 1 && (column + k * step - cell * factor) % sample != 0)
                continue;
            const QRgb p = withAlpha ? qPremultiply(pixels[i + k]) : pixels[i + k];
            b += qBlue(p);
            g += qGreen(p);
            r += qRed(p);
            a += qAlpha(p);
            ++taken;
        }
        quint64* s = cells + size_t(cell) * 5;
        s[0] += b;
        s[1] += g;
        s[2] += r;
        s[3] += a;
        s[4] += taken;
        i += n;
        column += n * step;
    }
}

void KpRowTarget::putRun(int y, QRgb colour, int x, int count)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || !wantsRow(y))
        return;
    count = int(qMin<qint64>(count, qint64(size.width()) - x));
    if (count <= 0)
        return;
    if (factor == 0) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y)) + x;
        std::fill(row, row + count, colour);
        return;
    }
    const QRgb p = withAlpha ? qPremultiply(colour) : colour;
    quint64* cells = sums.get() + size_t(y / factor) * size_t(small.width()) * 5;
    for (int column = x; column < x + count;) {
        const int cell = column / factor;
        const int n = qMin(x + count, (cell + 1) * factor) - column;
        quint64* s = cells + size_t(cell) * 5;
        s[0] += quint64(qBlue(p)) * quint64(n);
        s[1] += quint64(qGreen(p)) * quint64(n);
        s[2] += quint64(qRed(p)) * quint64(n);
        s[3] += quint64(qAlpha(p)) * quint64(n);
        s[4] += quint64(n);
        column += n;
    }
}

QImage KpRowTarget::take()
{
    if (factor == 0)
        return std::move(full);
    if (!sums)
        return QImage();
    QImage out(small, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRgb none = withAlpha ? qPremultiply(fillColour) : (fillColour | 0xff000000u);
    for (int y = 0; y < small.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const quint64* s = sums.get() + size_t(y) * size_t(small.width()) * 5;
        for (int x = 0; x < small.width(); ++x, s += 5) {
            const quint64 n = s[4];
            if (n == 0) {
                row[x] = none;
                continue;
            }
            const quint64 half = n / 2;
            row[x] = qRgba(int((s[2] + half) / n), int((s[1] + half) / n), int((s[0] + half) / n),
                           withAlpha ? int((s[3] + half) / n) : 255);
        }
    }
    sums.reset();
    return out;
}
