#include "KpRowTarget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The most rows whose samples (up to 255 each) 16 bits sum without overflow.
const int maxColumnRows = 257;

// How many times wider than its thumbnail a picture is whose single rows are summed across
// (putSampleRowAcross) rather than into column sums.
const int acrossFactor = 8;

#if defined(__GNUC__) && defined(__x86_64__)
// addBytes, 32 bytes at a time.
__attribute__((target("avx2"))) void addBytesAvx2(quint16* sums, const uchar* bytes, size_t n)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i* v = reinterpret_cast<const __m128i*>(bytes + i);
        __m256i* s = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(s, _mm256_add_epi16(_mm256_loadu_si256(s), _mm256_cvtepu8_epi16(_mm_loadu_si128(v))));
        _mm256_storeu_si256(s + 1, _mm256_add_epi16(_mm256_loadu_si256(s + 1), _mm256_cvtepu8_epi16(_mm_loadu_si128(v + 1))));
    }
    for (; i < n; ++i)
        sums[i] = quint16(sums[i] + bytes[i]);
}
#endif

// Adds n bytes to n sums of 16 bits, one to each.
void addBytes(quint16* sums, const uchar* bytes, size_t n)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        addBytesAvx2(sums, bytes, n);
        return;
    }
#endif
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        __m128i* s = reinterpret_cast<__m128i*>(sums + i);
        _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; i < n; ++i)
        sums[i] = quint16(sums[i] + bytes[i]);
}

// A sample multiplied by alpha / 255, rounded as qPremultiply rounds it.
inline quint32 premultiplied(quint32 sample, quint32 alpha)
{
    const quint32 t = sample * alpha;
    return (t + (t >> 8) + 0x80) >> 8;
}

// Rows of the same pixels, stride bytes apart, as the rows that differ from the one before
// (a flat area, a repeated row) and how many times each stands in a row: offset of each from
// the first, times.  At most maxColumnRows rows.
struct RowRepeats
{
    int count = 0;
    ptrdiff_t offset[maxColumnRows];
    quint16 times[maxColumnRows];

    RowRepeats(const uchar* bytes, size_t rowBytes, int rows, ptrdiff_t stride)
    {
        for (int r = 0; r < rows; ++r) {
            const ptrdiff_t at = ptrdiff_t(r) * stride;
            if (count > 0 && std::memcmp(bytes + offset[count - 1], bytes + at, rowBytes) == 0) {
                ++times[count - 1];
                continue;
            }
            offset[count] = at;
            times[count] = 1;
            ++count;
        }
    }
};

#if defined(__SSE2__)
// Eight lanes of 16 bits, two pixels of blue, green, red and alpha (or red, green, blue and
// alpha) of 0 to 255: the colour lanes premultiplied with the alpha lane (rounded as above);
// alpha times 255 is alpha, so the alpha lanes stay as they are.
inline __m128i premultiplyLanes(__m128i p)
{
    const __m128i alphaLanes = _mm_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0);
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_or_si128(a, alphaLanes);
    const __m128i t = _mm_mullo_epi16(p, a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Sixteen lanes of 16 bits, four such pixels, each lane 0 to 255, of which the alpha lanes are
// a; the colour lanes premultiplied as above.
__attribute__((target("avx2"))) inline __m256i premultiplyLanesAvx2(__m256i p, __m256i a)
{
    const __m256i t = _mm256_mullo_epi16(p, a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

// Eight pixels of four samples (alpha the fourth) premultiplied, as sixteen lanes of 16 bits
// each of p0 (the first four pixels) and p1: opaque pixels as they are, pixels the same as
// the last ones premultiplied (seen) as what those gave.
struct PremultipliedAvx2
{
    bool wide;
    // The colour already multiplied by alpha: each colour sample kept no larger than alpha.
    bool clamp;
    __m256i spread;
    __m256i alphaLanes;
    __m256i seen0, seen1, gave0, gave1;
    // The bits set in every pixel stepped over since it was last set (its alpha lanes all
    // 255: they were all opaque).
    __m256i common;

    // grey: pixels of grey and alpha, two to the four lanes of a pixel of colour.
    __attribute__((target("avx2"))) PremultipliedAvx2(bool w, bool c, bool grey = false)
        : wide(w), clamp(c)
    {
        if (grey) {
            // Each pixel's alpha (the low byte of its second lane, of a wide sample the high
            // byte) into its grey lane, the alpha lane 255.
            const int at = wide ? 3 : 2;
            spread = _mm256_setr_epi8(at, -1, -1, -1, at + 4, -1, -1, -1, at + 8, -1, -1, -1, at + 12, -1, -1, -1,
                                      at, -1, -1, -1, at + 4, -1, -1, -1, at + 8, -1, -1, -1, at + 12, -1, -1, -1);
            alphaLanes = _mm256_set1_epi32(0x00ff0000);
        } else {
            // Each pixel's alpha (the low byte of its fourth lane, of a wide sample the high
            // byte, which is at the low byte's place once the lanes are shifted) into its
            // colour lanes, the alpha lane 255.
            const int at = wide ? 7 : 6;
            spread = _mm256_setr_epi8(at, -1, at, -1, at, -1, -1, -1, at + 8, -1, at + 8, -1, at + 8, -1, -1, -1,
                                      at, -1, at, -1, at, -1, -1, -1, at + 8, -1, at + 8, -1, at + 8, -1, -1, -1);
            alphaLanes = _mm256_set_epi16(0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0, 0xff, 0, 0, 0);
        }
        // No alpha premultiplies to nothing.
        seen0 = seen1 = gave0 = gave1 = _mm256_setzero_si256();
        common = _mm256_set1_epi8(-1);
    }

    __attribute__((target("avx2"), always_inline)) inline void step(const uchar* at, __m256i& p0, __m256i& p1)
    {
        __m256i raw0, raw1;
        if (wide) {
            const __m256i* v = reinterpret_cast<const __m256i*>(at);
            raw0 = _mm256_loadu_si256(v);
            raw1 = _mm256_loadu_si256(v + 1);
            p0 = _mm256_srli_epi16(raw0, 8);
            p1 = _mm256_srli_epi16(raw1, 8);
        } else {
            const __m128i* v = reinterpret_cast<const __m128i*>(at);
            p0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(v));
            p1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(v + 1));
            raw0 = p0;
            raw1 = p1;
        }
        // Opaque: every alpha lane of both 255 (its eight bits set).
        const __m256i both = _mm256_and_si256(p0, p1);
        common = _mm256_and_si256(common, both);
        if (_mm256_testc_si256(both, alphaLanes))
            return;
        const __m256i differ = _mm256_or_si256(_mm256_xor_si256(p0, seen0), _mm256_xor_si256(p1, seen1));
        if (!_mm256_testz_si256(differ, differ)) {
            seen0 = p0;
            seen1 = p1;
            const __m256i a0 = _mm256_or_si256(_mm256_shuffle_epi8(raw0, spread), alphaLanes);
            const __m256i a1 = _mm256_or_si256(_mm256_shuffle_epi8(raw1, spread), alphaLanes);
            gave0 = clamp ? _mm256_min_epu16(p0, a0) : premultiplyLanesAvx2(p0, a0);
            gave1 = clamp ? _mm256_min_epu16(p1, a1) : premultiplyLanesAvx2(p1, a1);
        }
        p0 = gave0;
        p1 = gave1;
    }
};

// addPremultiplied, eight pixels a step, of rows rows stride bytes apart: the sums of eight
// pixels are kept in registers while the rows are added to them.  The pixels of a step that
// are all opaque are added as they are (premultiplied with an alpha of 255 a sample is
// itself); those that are the same as the last ones premultiplied (a flat or clear area, down
// the rows) take what those gave.  Returns the pixels done (a multiple of eight).
__attribute__((target("avx2"))) size_t addPremultipliedAvx2(quint16* sums, const uchar* bytes, size_t n, bool wide,
                                                             bool clamp, bool grey, const RowRepeats& rows)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* s = reinterpret_cast<__m256i*>(sums + i * 4);
        __m256i s0 = _mm256_loadu_si256(s);
        __m256i s1 = _mm256_loadu_si256(s + 1);
        PremultipliedAvx2 pixels(wide, clamp, grey);
        const uchar* first = bytes + i * (wide ? 8 : 4);
        for (int r = 0; r < rows.count; ++r) {
            __m256i p0, p1;
            pixels.step(first + rows.offset[r], p0, p1);
            if (rows.times[r] != 1) {
                const __m256i times = _mm256_set1_epi16(short(rows.times[r]));
                p0 = _mm256_mullo_epi16(p0, times);
                p1 = _mm256_mullo_epi16(p1, times);
            }
            s0 = _mm256_add_epi16(s0, p0);
            s1 = _mm256_add_epi16(s1, p1);
        }
        _mm256_storeu_si256(s, s0);
        _mm256_storeu_si256(s + 1, s1);
    }
    return i;
}

// steps steps of eight pixels (of four samples, alpha the fourth, of 8 bits or wide) summed as
// they lie, as if opaque: the sums of the first four pixels' lanes in s0, of the last four's in
// s1 (at most maxColumnRows steps: 16 bits hold them).  Whether they were all opaque: every
// alpha lane sums to 255 times the steps (no alpha is more than 255).
__attribute__((target("avx2"))) inline bool sumOpaqueAvx2(const uchar* bytes, size_t steps, bool wide, __m256i& s0,
                                                   __m256i& s1)
{
    __m256i a0 = _mm256_setzero_si256(), a1 = a0;
    if (wide) {
        const __m256i* v = reinterpret_cast<const __m256i*>(bytes);
        for (const __m256i* end = v + 2 * steps; v != end; v += 2) {
            a0 = _mm256_add_epi16(a0, _mm256_srli_epi16(_mm256_loadu_si256(v), 8));
            a1 = _mm256_add_epi16(a1, _mm256_srli_epi16(_mm256_loadu_si256(v + 1), 8));
        }
    } else {
        const __m128i* v = reinterpret_cast<const __m128i*>(bytes);
        for (const __m128i* end = v + 2 * steps; v != end; v += 2) {
            a0 = _mm256_add_epi16(a0, _mm256_cvtepu8_epi16(_mm_loadu_si128(v)));
            a1 = _mm256_add_epi16(a1, _mm256_cvtepu8_epi16(_mm_loadu_si128(v + 1)));
        }
    }
    s0 = a0;
    s1 = a1;
    const __m256i full = _mm256_set1_epi16(short(255 * steps));
    const __m256i alphaWords = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    return _mm256_testz_si256(_mm256_or_si256(_mm256_xor_si256(s0, full), _mm256_xor_si256(s1, full)), alphaWords);
}

using Span = KpRowTarget::PixelSpan;

// Adds lanes of 32 bits, two pixels' four sums, to the four sums, and clears them.
__attribute__((target("avx2"))) inline void addGathered(quint64* sums, __m256i& gathered)
{
    alignas(32) quint32 v[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), gathered);
    for (int c = 0; c < 4; ++c)
        sums[c] += quint64(v[c]) + v[c + 4];
    gathered = _mm256_setzero_si256();
}

// sumSpans, eight pixels a step: their sums kept in lanes of 16 bits for as many steps as those
// hold, gathered in lanes of 32 bits, and added to the span's four sums at its end.  Pixels that
// do not fill a step are added one by one.
__attribute__((target("avx2"))) void sumSpansAvx2(quint64* sums, const uchar* bytes, const Span* spans, size_t n,
                                                  bool wide, bool clamp)
{
    PremultipliedAvx2 pixels(wide, clamp);
    const size_t pixelBytes = wide ? 8 : 4;
    const size_t high = wide && Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
    const size_t sample = pixelBytes / 4;
    // Whether the last piece was opaque: a piece is then first summed as it lies, and was
    // opaque when its alpha sums are 255 times its steps (most pictures with alpha are opaque
    // almost everywhere).
    bool opaque = true;
    for (size_t k = 0; k < n; ++k, sums += 4) {
        const uchar* row = bytes + spans[k].first * pixelBytes;
        const size_t count = spans[k].count;
        // Lanes of 32 bits: two pixels' four sums; taken into the sums every 64 pieces.
        __m256i gathered = _mm256_setzero_si256();
        size_t i = 0;
        for (int pieces = 1; i + 8 <= count; ++pieces) {
            const size_t steps = qMin<size_t>((count - i) / 8, size_t(maxColumnRows));
            __m256i s0, s1;
            if (opaque && !sumOpaqueAvx2(row + i * pixelBytes, steps, wide, s0, s1))
                opaque = false;
            if (!opaque) {
                s0 = s1 = _mm256_setzero_si256();
                pixels.common = _mm256_set1_epi8(-1);
                for (size_t j = 0; j < steps; ++j) {
                    __m256i p0, p1;
                    pixels.step(row + (i + j * 8) * pixelBytes, p0, p1);
                    s0 = _mm256_add_epi16(s0, p0);
                    s1 = _mm256_add_epi16(s1, p1);
                }
                opaque = _mm256_testc_si256(pixels.common, pixels.alphaLanes);
            }
            const __m256i t0 = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(s0)),
                                                _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s0, 1)));
            const __m256i t1 = _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(s1)),
                                                _mm256_cvtepu16_epi32(_mm256_extracti128_si256(s1, 1)));
            gathered = _mm256_add_epi32(gathered, _mm256_add_epi32(t0, t1));
            i += steps * 8;
            if (pieces % 64 == 0)
                addGathered(sums, gathered);
        }
        addGathered(sums, gathered);
        for (; i < count; ++i) {
            const uchar* p = row + i * pixelBytes + high;
            const quint32 a = p[3 * sample];
            for (size_t c = 0; c < 3; ++c)
                sums[c] += clamp ? qMin<quint32>(p[c * sample], a) : premultiplied(p[c * sample], a);
            sums[3] += a;
        }
    }
}
#endif

// Adds n pixels of four samples, alpha the fourth, to their sums of 16 bits (four a pixel):
// the other three premultiplied with alpha, alpha as it is.  Samples of a byte, or (wide) of
// two bytes in the machine's byte order of which the more significant one is taken.  The same
// pixels of count rows (at most maxColumnRows), stride bytes apart, are added to the same sums.
void addPremultiplied(quint16* sums, const uchar* bytes, size_t n, bool wide = false, int count = 1, ptrdiff_t stride = 0,
                      bool clamp = false)
{
    size_t done = 0;
    const size_t pixelBytes = wide ? 8 : 4;
    // A row the same as the one before it is added with it, multiplied.
    const RowRepeats rows(bytes, n * pixelBytes, qMin(count, maxColumnRows), stride);
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && (!wide || Q_BYTE_ORDER == Q_LITTLE_ENDIAN))
        done = addPremultipliedAvx2(sums, bytes, n, wide, clamp, false, rows);
#endif
    for (int r = 0; r < rows.count; ++r) {
        const uchar* row = bytes + rows.offset[r];
        const quint16 times = rows.times[r];
        size_t i = done;
#if defined(__SSE2__)
        const __m128i repeat = _mm_set1_epi16(short(times));
        if (clamp) {
            // One by one below (where the processor has no AVX2).
        } else if (wide && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            for (; i + 2 <= n; i += 2) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 8));
                __m128i* s = reinterpret_cast<__m128i*>(sums + i * 4);
                const __m128i p = _mm_mullo_epi16(premultiplyLanes(_mm_srli_epi16(v, 8)), repeat);
                _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), p));
            }
        } else if (!wide) {
            const __m128i zero = _mm_setzero_si128();
            for (; i + 4 <= n; i += 4) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
                __m128i* s = reinterpret_cast<__m128i*>(sums + i * 4);
                const __m128i low = _mm_mullo_epi16(premultiplyLanes(_mm_unpacklo_epi8(v, zero)), repeat);
                const __m128i high = _mm_mullo_epi16(premultiplyLanes(_mm_unpackhi_epi8(v, zero)), repeat);
                _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), low));
                _mm_storeu_si128(s + 1, _mm_add_epi16(_mm_loadu_si128(s + 1), high));
            }
        }
#endif
        const size_t high = wide && Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
        const size_t sample = pixelBytes / 4;
        for (; i < n; ++i) {
            const uchar* p = row + i * pixelBytes + high;
            quint16* s = sums + i * 4;
            const quint32 a = p[3 * sample];
            for (size_t c = 0; c < 3; ++c)
                s[c] = quint16(s[c] + (clamp ? qMin<quint32>(p[c * sample], a) : premultiplied(p[c * sample], a)) * times);
            s[3] = quint16(s[3] + a * times);
        }
    }
}

// addPremultiplied of n pixels of grey and alpha (alpha the second sample), two sums a pixel:
// grey premultiplied with alpha (or, clamp, kept no larger than alpha), alpha as it is.
void addGreyPremultiplied(quint16* sums, const uchar* bytes, size_t n, bool wide, int count, ptrdiff_t stride, bool clamp)
{
    size_t done = 0;
    const size_t pixelBytes = wide ? 4 : 2;
    const RowRepeats rows(bytes, n * pixelBytes, qMin(count, maxColumnRows), stride);
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Two pixels of grey and alpha lie as one of four samples.
    if (avx2 && (!wide || Q_BYTE_ORDER == Q_LITTLE_ENDIAN))
        done = addPremultipliedAvx2(sums, bytes, n / 2, wide, clamp, true, rows) * 2;
#endif
    const size_t high = wide && Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
    const size_t sample = pixelBytes / 2;
    for (int r = 0; r < rows.count; ++r) {
        const uchar* row = bytes + rows.offset[r];
        const quint16 times = rows.times[r];
        for (size_t i = done; i < n; ++i) {
            const uchar* p = row + i * pixelBytes + high;
            quint16* s = sums + i * 2;
            const quint32 a = p[sample];
            s[0] = quint16(s[0] + (clamp ? qMin<quint32>(p[0], a) : premultiplied(p[0], a)) * times);
            s[1] = quint16(s[1] + a * times);
        }
    }
}

// The sums of the pixels of each of n spans of a row of pixels of four samples as
// addPremultiplied takes them: four sums a span (the four samples, three premultiplied with
// alpha), added to sums.
void sumSpans(quint64* sums, const uchar* bytes, const Span* spans, size_t n, bool wide, bool clamp)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && (!wide || Q_BYTE_ORDER == Q_LITTLE_ENDIAN)) {
        sumSpansAvx2(sums, bytes, spans, n, wide, clamp);
        return;
    }
#endif
    const size_t pixelBytes = wide ? 8 : 4;
    const size_t high = wide && Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
    const size_t sample = pixelBytes / 4;
    for (size_t k = 0; k < n; ++k, sums += 4) {
        const uchar* p = bytes + spans[k].first * pixelBytes + high;
        for (size_t i = 0; i < spans[k].count; ++i, p += pixelBytes) {
            const quint32 a = p[3 * sample];
            for (size_t c = 0; c < 3; ++c)
                sums[c] += clamp ? qMin<quint32>(p[c * sample], a) : premultiplied(p[c * sample], a);
            sums[3] += a;
        }
    }
}

// The set bits of words 64-bit words (8 bytes each, in any order).
quint64 wordOnesPlain(const uchar* bytes, size_t words)
{
    quint64 n = 0;
    for (size_t i = 0; i < words; ++i) {
        quint64 w;
        std::memcpy(&w, bytes + i * 8, 8);
        n += quint64(__builtin_popcountll(w));
    }
    return n;
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("popcnt"))) quint64 wordOnesPopcnt(const uchar* bytes, size_t words)
{
    quint64 n = 0;
    for (size_t i = 0; i < words; ++i) {
        quint64 w;
        std::memcpy(&w, bytes + i * 8, 8);
        n += quint64(__builtin_popcountll(w));
    }
    return n;
}
#endif

// The processor's own bit count where it has one.
quint64 wordOnes(const uchar* bytes, size_t words)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt)
        return wordOnesPopcnt(bytes, words);
#endif
    return wordOnesPlain(bytes, words);
}

// The set bits of the columns [from, to) of a row of one bit a pixel, the first column in the
// most significant bit of the first byte.
quint64 onesIn(const uchar* bits, int from, int to)
{
    if (from >= to)
        return 0;
    const int first = from >> 3;
    const int last = (to - 1) >> 3;
    const unsigned head = 0xffu >> (from & 7);
    const unsigned tail = (0xff00u >> (((to - 1) & 7) + 1)) & 0xffu;
    if (first == last)
        return quint64(__builtin_popcount(bits[first] & head & tail));
    quint64 n = quint64(__builtin_popcount(bits[first] & head)) + quint64(__builtin_popcount(bits[last] & tail));
    const uchar* middle = bits + first + 1;
    const size_t bytes = size_t(last - first - 1);
    n += wordOnes(middle, bytes / 8);
    for (size_t i = bytes & ~size_t(7); i < bytes; ++i)
        n += quint64(__builtin_popcount(middle[i]));
    return n;
}

// Whether the bytes are all clear: four lanes side by side, so that no OR waits for another.
bool noByteSetPlain(const uchar* bytes, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
    for (; i + 64 <= n; i += 64) {
        const __m128i* p = reinterpret_cast<const __m128i*>(bytes + i);
        a = _mm_or_si128(a, _mm_loadu_si128(p));
        b = _mm_or_si128(b, _mm_loadu_si128(p + 1));
        c = _mm_or_si128(c, _mm_loadu_si128(p + 2));
        d = _mm_or_si128(d, _mm_loadu_si128(p + 3));
    }
    const __m128i all = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(all, _mm_setzero_si128())) != 0xffff)
        return false;
#endif
    uchar rest = 0;
    for (; i < n; ++i)
        rest |= bytes[i];
    return rest == 0;
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) bool noByteSetAvx2(const uchar* bytes, size_t n)
{
    size_t i = 0;
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    for (; i + 128 <= n; i += 128) {
        const __m256i* p = reinterpret_cast<const __m256i*>(bytes + i);
        a = _mm256_or_si256(a, _mm256_loadu_si256(p));
        b = _mm256_or_si256(b, _mm256_loadu_si256(p + 1));
        c = _mm256_or_si256(c, _mm256_loadu_si256(p + 2));
        d = _mm256_or_si256(d, _mm256_loadu_si256(p + 3));
    }
    const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (!_mm256_testz_si256(all, all))
        return false;
    uchar rest = 0;
    for (; i < n; ++i)
        rest |= bytes[i];
    return rest == 0;
}
#endif

// Whether the first count bits of a row are all clear.
bool noBitSet(const uchar* bits, int count)
{
    const size_t whole = size_t(count) / 8;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!(avx2 ? noByteSetAvx2(bits, whole) : noByteSetPlain(bits, whole)))
        return false;
#else
    if (!noByteSetPlain(bits, whole))
        return false;
#endif
    const int rest = count & 7;
    return rest == 0 || (bits[whole] & (0xff00u >> rest) & 0xffu) == 0;
}

// Where blue, green, red and alpha lie in the bytes of a QRgb.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const KpRowTarget::Samples qrgbSamples{ 4, 2, 1, 0, 3 };
#else
const KpRowTarget::Samples qrgbSamples{ 4, 1, 2, 3, 0 };
#endif

// The share of the span [from, to) that falls into [cellFrom, cellTo): every length in units
// in which a picture pixel is as long as the small side and a small pixel as the picture's.
quint64 overlap(quint64 from, quint64 to, quint64 cellFrom, quint64 cellTo)
{
    const quint64 low = qMax(from, cellFrom);
    const quint64 high = qMin(to, cellTo);
    return high > low ? high - low : 0;
}

// Adds sums of blue, green, red, alpha and of the pixels counted, each weighed by weight, to
// the sums of a small pixel (s).  Inlined in every build: it is on the road of every pixel
// that straddles a border and of every run.
Q_ALWAYS_INLINE void addWeighed(quint64* s, quint64 b, quint64 g, quint64 r, quint64 a, quint64 n, quint64 weight)
{
    s[0] += b * weight;
    s[1] += g * weight;
    s[2] += r * weight;
    s[3] += a * weight;
    s[4] += n * weight;
}

} // namespace

void KpRowTarget::FreeSums::operator()(quint64* p) const
{
    std::free(p);
}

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

QImage KpRowTarget::reduced(const QImage& picture, const QSize& thumbBox)
{
    if (picture.isNull() || !thumbBox.isValid() || thumbBox.isEmpty())
        return picture;
    const QSize small = picture.size().scaled(thumbBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (small.width() >= picture.width() && small.height() >= picture.height())
        return picture;
    // A band of rows at a time: converting the picture whole would first make a 32-bit copy of
    // all of it (a grey or indexed picture, one with alpha).
    const bool alpha = picture.hasAlphaChannel();
    KpRowTarget target(picture.size(), thumbBox, 0xff000000u, alpha);
    if (!target.isValid())
        return QImage();
    const QImage::Format rows = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const int band = 64;
    for (int y = 0; y < picture.height(); y += band) {
        const int count = qMin(band, picture.height() - y);
        const QImage part = picture.format() == rows
                                ? QImage(picture.constScanLine(y), picture.width(), count,
                                         picture.bytesPerLine(), rows)
                                : picture.copy(0, y, picture.width(), count).convertToFormat(rows);
        if (part.isNull())
            return QImage();
        for (int i = 0; i < count; ++i)
            target.putRow(y + i, reinterpret_cast<const QRgb*>(part.constScanLine(i)), 0, part.width());
    }
    return target.take();
}

KpRowTarget::KpRowTarget(const QSize& pictureSize, const QSize& thumbBox, QRgb fill, bool alpha)
    : size(pictureSize), fillColour(fill), withAlpha(alpha)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (thumbBox.isValid() && !thumbBox.isEmpty()) {
        thumbnail = true;
        // The size the picture has in the box; a picture no larger than that keeps its own
        // (the caller enlarges it).
        small = size.scaled(thumbBox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (small.width() > size.width() || small.height() > size.height())
            small = size;
        const size_t cells = size_t(small.width()) * size_t(small.height()) * 5;
        sums.reset(static_cast<quint64*>(std::calloc(cells, sizeof(quint64))));
        rowSums.reset(new (std::nothrow) quint64[size_t(small.width()) * 5]());
        if (!rowSums)
            sums.reset();
        return;
    }
    full = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!full.isNull())
        full.fill(fill);
}

bool KpRowTarget::isValid() const
{
    return thumbnail ? sums != nullptr : !full.isNull();
}

QRgb* KpRowTarget::rowToWrite(int y)
{
    if (thumbnail || full.isNull() || y < 0 || y >= size.height())
        return nullptr;
    return reinterpret_cast<QRgb*>(full.scanLine(y));
}

bool KpRowTarget::wantsRow(int) const
{
    return true;
}

int KpRowTarget::nextWantedRow(int y) const
{
    return y;
}

void KpRowTarget::putRow(int y, const QRgb* pixels, int x, int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || step < 1)
        return;
    if (thumbnail && x == 0 && step == 1 && count >= size.width()) {
        // A whole row: summed column by column.
        const uchar* bytes = reinterpret_cast<const uchar*>(pixels);
        const int width = size.width();
        if (!withAlpha) {
            Columns c;
            c.samples = qrgbSamples;
            c.samples.alpha = -1;
            c.count = width;
            int clipped = 0;
            if (startColumns(y, c, &clipped)) {
                addBytes(columnSums.data(), bytes, size_t(clipped) * 4);
                endColumns();
            }
            return;
        }
        if (qrgbSamples.alpha == 3) {
            Columns c;
            c.samples = qrgbSamples;
            c.count = width;
            int clipped = 0;
            if (startColumns(y, c, &clipped)) {
                addPremultiplied(columnSums.data(), bytes, size_t(clipped));
                endColumns();
            }
            return;
        }
        putSamples(y, bytes, qrgbSamples, 0, width, 1);
        return;
    }
    // Only the columns inside the picture.
    const qint64 room = (qint64(size.width()) - x + step - 1) / step;
    count = int(qBound<qint64>(0, qint64(count), room));
    if (count == 0)
        return;
    if (!thumbnail) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        if (step == 1) {
            std::memcpy(row + x, pixels, size_t(count) * sizeof(QRgb));
        } else {
            for (int i = 0; i < count; ++i)
                row[x + i * step] = pixels[i];
        }
        return;
    }
    // Across, pixel x spans [x * small width, (x + 1) * small width) and small pixel c spans
    // [c * width, (c + 1) * width): a pixel falls into one small pixel, or into two at a border.
    // The pixels lying wholly in a small pixel are summed in one tight loop and weighed once;
    // a pixel straddling a border is weighed at once.  This is every pixel's road.
    const quint64 across = quint64(small.width());
    const quint64 width = quint64(size.width());
    const quint64 advance = quint64(step) * across;
    quint64 at = quint64(x) * across;
    int cell = int(at / width);
    quint64 border = quint64(cell + 1) * width;
    const int first = cell;
    quint64* cells = rowSums.get();
    for (int i = 0; i < count;) {
        while (at >= border) {
            ++cell;
            border += width;
        }
        // The pixels from i on that end inside this small pixel.
        const quint64 inside = at + across <= border ? (border - at - across) / advance + 1 : 0;
        const int whole = int(qMin<quint64>(inside, quint64(count - i)));
        if (whole > 0) {
            sumInto(cells + size_t(cell) * 5, pixels + i, whole, across);
            i += whole;
            at += quint64(whole) * advance;
            continue;
        }
        // Across a border: its shares go to this small pixel and the next.
        const QRgb p = withAlpha ? qPremultiply(pixels[i]) : (pixels[i] | 0xff000000u);
        const quint64 shares[2] = { border - at, across - (border - at) };
        for (int k = 0; k < 2; ++k)
            addWeighed(cells + size_t(cell + k) * 5, p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, p >> 24, 1,
                       shares[k]);
        ++i;
        at += advance;
    }
    addRowSums(y, first, qMin(cell + 1, small.width() - 1));
}

void KpRowTarget::putSamples(int y, const uchar* bytes, const Samples& samples, int x, int count, int step)
{
    putSampleRun(y, 1, bytes, 0, samples, x, count, step);
}

void KpRowTarget::putSampleRows(int y, int rows, const uchar* bytes, ptrdiff_t stride, const Samples& samples, int x,
                                int count)
{
    for (int r = 0; r < rows;)
        r += putSampleRun(y + r, rows - r, bytes + ptrdiff_t(r) * stride, stride, samples, x, count, 1);
}

int KpRowTarget::putSampleRun(int y, int rows, const uchar* bytes, ptrdiff_t stride, const Samples& samples, int x,
                              int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || step < 1 || count <= 0)
        return 1;
    const int p = samples.bytesPerPixel;
    const bool alpha = withAlpha && samples.alpha >= 0;
    if (!thumbnail) {
        const qint64 room = (qint64(size.width()) - x + step - 1) / step;
        count = int(qMin<qint64>(count, room));
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        for (int i = 0; i < count; ++i) {
            const uchar* s = bytes + size_t(i) * size_t(p);
            const QRgb colour = qRgba(s[samples.red], s[samples.green], s[samples.blue], alpha ? s[samples.alpha] : 255);
            row[x + i * step] = alpha && samples.premultiplied ? qUnpremultiply(colour) : colour;
        }
        return 1;
    }
    Columns c;
    c.samples = samples;
    c.x = x;
    c.count = count;
    c.step = step;
    if (!alpha) {
        // Opaque: the row's bytes are summed as they lie, whatever their order.
        c.samples.alpha = -1;
        int clipped = 0;
        if (startColumns(y, c, &clipped)) {
            addBytes(columnSums.data(), bytes, size_t(clipped) * size_t(p));
            endColumns();
        }
        return 1;
    }
    // Samples of 16 bits, four a pixel, alpha the fourth: their more significant bytes summed
    // as they lie.
    const int high = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
    // Grey and alpha, of 8 or 16 bits: two sums a pixel.
    const bool greyAlpha = samples.red == samples.green && samples.red == samples.blue
                           && ((p == 2 && samples.red == 0 && samples.alpha == 1)
                               || (p == 4 && samples.red == high && samples.alpha == 2 + high));
    if (greyAlpha) {
        c.samples = Samples{ 2, 0, 0, 0, 1, samples.premultiplied };
        int clipped = 0;
        if (!startColumns(y, c, &clipped))
            return 1;
        const int together = rowsTogether(y, rows, qint64(clipped) * p);
        addGreyPremultiplied(columnSums.data(), bytes, size_t(clipped), p == 4, together, stride, samples.premultiplied);
        columnRows += together - 1;
        endColumns();
        return together;
    }
    auto wideLane = [high](int at) { return at >= high && at <= 4 + high && (at - high) % 2 == 0; };
    const bool wide = p == 8 && samples.alpha == 6 + high && wideLane(samples.red) && wideLane(samples.green)
                      && wideLane(samples.blue);
    if (wide) {
        c.samples = Samples{ 4, (samples.red - high) / 2, (samples.green - high) / 2, (samples.blue - high) / 2, 3,
                             samples.premultiplied };
    } else if (p != 4 || samples.alpha != 3) {
        // Made into red, green, blue and alpha of 8 bits first (a row at a time).
        rows = 1;
        const qint64 room = (qint64(size.width()) - x + step - 1) / step;
        const int n = int(qMin<qint64>(count, room));
        converted.resize(size_t(n) * 4);
        for (int i = 0; i < n; ++i) {
            const uchar* s = bytes + size_t(i) * size_t(p);
            uchar* d = converted.data() + size_t(i) * 4;
            d[0] = s[samples.red];
            d[1] = s[samples.green];
            d[2] = s[samples.blue];
            d[3] = s[samples.alpha];
        }
        bytes = converted.data();
        c.samples = Samples{ 4, 0, 1, 2, 3, samples.premultiplied };
    }
    // A single row many times wider than the thumbnail (a strip of one row): summed across,
    // its bytes read once, where column sums would cost a read and a write of as many bytes.
    if (rows == 1 && step == 1 && quint64(size.width()) >= quint64(small.width()) * acrossFactor) {
        putSampleRowAcross(y, bytes, c.samples, wide, x, count);
        return 1;
    }
    int clipped = 0;
    if (!startColumns(y, c, &clipped))
        return 1;
    // The rows that follow in the band, as many as the sums take, summed with this one.
    const int together = rowsTogether(y, rows, qint64(clipped) * p);
    addPremultiplied(columnSums.data(), bytes, size_t(clipped), wide, together, stride, c.samples.premultiplied);
    columnRows += together - 1;
    endColumns();
    return together;
}

int KpRowTarget::rowsTogether(int y, int rows, qint64 rowBytes) const
{
    if (rows <= 1 || y < columnWholeFrom || y >= columnWholeTo)
        return 1;
    // At most a quarter of a megabyte of rows at a time, so that they stay in the cache while
    // their sums are kept in registers (a row longer than that alone).
    const qint64 fit = qMax(qint64(1), (qint64(1) << 18) / qMax(rowBytes, qint64(1)));
    return int(qBound(qint64(1), qint64(qMin(qMin(rows, columnWholeTo - y), maxColumnRows - columnRows)), fit));
}

void KpRowTarget::putSampleRowAcross(int y, const uchar* bytes, const Samples& lanes, bool wide, int x, int count)
{
    count = int(qMin<qint64>(count, qint64(size.width()) - x));
    const quint64 across = quint64(small.width());
    if (x != acrossX || count != acrossCount || wide != acrossWide || lanes.red != acrossLanes.red
        || lanes.green != acrossLanes.green || lanes.blue != acrossLanes.blue
        || lanes.premultiplied != acrossLanes.premultiplied) {
        flushAcross();
        // As putRow: pixel x spans [x * small width, (x + 1) * small width) across, small
        // pixel c spans [c * width, (c + 1) * width).
        const quint64 width = quint64(size.width());
        quint64 at = quint64(x) * across;
        int cell = int(at / width);
        quint64 border = quint64(cell + 1) * width;
        acrossSpans.clear();
        acrossCell.clear();
        acrossShare.clear();
        for (int i = 0; i < count;) {
            while (at >= border) {
                ++cell;
                border += width;
            }
            const quint64 inside = at + across <= border ? (border - at - across) / across + 1 : 0;
            const int whole = int(qMin<quint64>(inside, quint64(count - i)));
            acrossSpans.push_back(PixelSpan{ size_t(i), size_t(qMax(whole, 1)) });
            acrossCell.push_back(cell);
            acrossShare.push_back(whole > 0 ? 0 : border - at);
            i += qMax(whole, 1);
            at += quint64(qMax(whole, 1)) * across;
        }
        acrossSums.assign(acrossSpans.size() * 4, 0);
        acrossX = x;
        acrossCount = count;
        acrossWide = wide;
        acrossLanes = lanes;
    }
    // Down, row y spans [y * small height, (y + 1) * small height): in one band, or across two.
    const quint64 down = quint64(small.height());
    const quint64 height = quint64(size.height());
    const quint64 top = quint64(y) * down;
    const int band = int(top / height);
    const quint64 upper = qMin(down, quint64(band + 1) * height - top);
    if (acrossRows > 0 && band != acrossBand)
        flushAcross();
    if (upper == down) {
        sumSpans(acrossSums.data(), bytes, acrossSpans.data(), acrossSpans.size(), wide, lanes.premultiplied);
        acrossBand = band;
        ++acrossRows;
        return;
    }
    // Across two bands: weighed into the row sums at once.
    acrossRowSums.assign(acrossSpans.size() * 4, 0);
    sumSpans(acrossRowSums.data(), bytes, acrossSpans.data(), acrossSpans.size(), wide, lanes.premultiplied);
    quint64* cells = rowSums.get();
    for (size_t k = 0; k < acrossSpans.size(); ++k) {
        const quint64* v = acrossRowSums.data() + k * 4;
        const quint64 b = v[lanes.blue], g = v[lanes.green], r = v[lanes.red], a = v[3];
        const quint64 share = acrossShare[k];
        quint64* s = cells + size_t(acrossCell[k]) * 5;
        if (share == 0) {
            addWeighed(s, b, g, r, a, quint64(acrossSpans[k].count), across);
        } else {
            addWeighed(s, b, g, r, a, 1, share);
            addWeighed(s + 5, b, g, r, a, 1, across - share);
        }
    }
    addRowSums(y, acrossCell.front(), qMin(acrossCell.back() + 1, small.width() - 1));
}

void KpRowTarget::flushAcross()
{
    if (acrossRows == 0)
        return;
    // Every row summed lies wholly in the band: each weighs the small height.
    const quint64 across = quint64(small.width());
    const quint64 down = quint64(small.height());
    quint64* cells = sums.get() + size_t(acrossBand) * size_t(small.width()) * 5;
    for (size_t k = 0; k < acrossSpans.size(); ++k) {
        const quint64* v = acrossSums.data() + k * 4;
        const quint64 b = v[acrossLanes.blue], g = v[acrossLanes.green], r = v[acrossLanes.red], a = v[3];
        const quint64 share = acrossShare[k];
        quint64* s = cells + size_t(acrossCell[k]) * 5;
        if (share == 0) {
            addWeighed(s, b, g, r, a, quint64(acrossSpans[k].count) * acrossRows, across * down);
        } else {
            addWeighed(s, b, g, r, a, acrossRows, share * down);
            addWeighed(s + 5, b, g, r, a, acrossRows, (across - share) * down);
        }
    }
    std::fill(acrossSums.begin(), acrossSums.end(), quint64(0));
    acrossRows = 0;
}

void KpRowTarget::putIndexed(int y, const uchar* indices, const QRgb* colours, int x, int count, int step)
{
    if (!isValid() || y < 0 || y >= size.height() || x < 0 || x >= size.width() || step < 1 || count <= 0)
        return;
    if (!thumbnail) {
        const qint64 room = (qint64(size.width()) - x + step - 1) / step;
        count = int(qMin<qint64>(count, room));
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        for (int i = 0; i < count; ++i)
            row[x + i * step] = colours[indices[i]];
        return;
    }
    Columns c;
    c.samples = Samples{ 4, 2, 1, 0, withAlpha ? 3 : -1 };
    c.x = x;
    c.count = count;
    c.step = step;
    int clipped = 0;
    if (!startColumns(y, c, &clipped))
        return;
    // Each colour as the four sums of 16 bits it adds to (blue, green, red, alpha), so that a
    // pixel costs one addition.
    quint64 lanes[256];
    for (int k = 0; k < 256; ++k) {
        const QRgb p = withAlpha ? qPremultiply(colours[k]) : (colours[k] | 0xff000000u);
        const quint16 v[4] = { quint16(qBlue(p)), quint16(qGreen(p)), quint16(qRed(p)), quint16(qAlpha(p)) };
        std::memcpy(&lanes[k], v, sizeof(v));
    }
    quint16* s = columnSums.data();
    for (int i = 0; i < clipped; ++i, s += 4) {
        quint64 sum;
        std::memcpy(&sum, s, sizeof(sum));
        sum += lanes[indices[i]];
        std::memcpy(s, &sum, sizeof(sum));
    }
    endColumns();
}

void KpRowTarget::startBits(QRgb zero, QRgb one)
{
    const int cells = small.width();
    const int width = size.width();
    if (bitFirst.empty()) {
        // Across, column x spans [x * cells, (x + 1) * cells) and small pixel c spans
        // [c * width, (c + 1) * width).
        const quint64 across = quint64(cells);
        bitFirst.resize(size_t(cells));
        bitEnd.resize(size_t(cells));
        bitBorderShare.resize(size_t(cells));
        for (int c = 0; c < cells; ++c) {
            const quint64 from = quint64(c) * quint64(width);
            const quint64 to = from + quint64(width);
            bitFirst[size_t(c)] = int((from + across - 1) / across);
            bitEnd[size_t(c)] = int(to / across);
            bitBorderShare[size_t(c)] = to % across == 0 ? 0 : to - quint64(bitEnd[size_t(c)]) * across;
        }
        bitRowOnes.assign(size_t(cells), 0);
        bitRowBorder.assign(size_t(cells), 0);
        for (BitBand& b : bitBands) {
            b.ones.assign(size_t(cells), 0);
            b.border.assign(size_t(cells), 0);
            b.partOnes.assign(size_t(cells), 0);
            b.partBorder.assign(size_t(cells), 0);
        }
        bitZero = zero;
        bitOne = one;
    }
    if (zero != bitZero || one != bitOne) {
        for (BitBand& b : bitBands)
            flushBitBand(b);
        bitZero = zero;
        bitOne = one;
    }
}

void KpRowTarget::putClearBits(int y, int rows, QRgb zero, QRgb one)
{
    if (!isValid() || rows <= 0 || y >= size.height() || y + qint64(rows) <= 0)
        return;
    const int from = qMax(y, 0);
    const int to = int(qMin<qint64>(qint64(y) + rows, size.height()));
    if (!thumbnail) {
        for (int r = from; r < to; ++r) {
            QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(r));
            std::fill(row, row + size.width(), zero);
        }
        return;
    }
    startBits(zero, one);
    // Rows without a set bit add only to the units each band covers (a whole row, the small
    // height; a row across two bands, its share of it in each): the span [from, to) of rows is
    // [from * small height, to * small height) in those units, and band b is [b * height,
    // (b + 1) * height) of them.
    const quint64 down = quint64(small.height());
    const quint64 height = quint64(size.height());
    const quint64 top = quint64(from) * down;
    const quint64 bottom = quint64(to) * down;
    for (quint64 band = top / height; band * height < bottom; ++band) {
        const quint64 low = qMax(top, band * height);
        const quint64 high = qMin(bottom, (band + 1) * height);
        bitBandFor(int(band)).partUnits += high - low;
    }
}

void KpRowTarget::putBits(int y, const uchar* bits, QRgb zero, QRgb one)
{
    if (!isValid() || y < 0 || y >= size.height())
        return;
    const int width = size.width();
    if (!thumbnail) {
        QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (bits[x >> 3] & (0x80u >> (x & 7))) ? one : zero;
        return;
    }
    startBits(zero, one);
    const int cells = small.width();
    // Down, row y spans [y * small height, (y + 1) * small height): in one band, or across two.
    const quint64 down = quint64(small.height());
    const quint64 height = quint64(size.height());
    const quint64 top = quint64(y) * down;
    const int band = int(top / height);
    const quint64 upper = qMin(down, quint64(band + 1) * height - top);
    const quint64 lower = down - upper;
    const bool clear = noBitSet(bits, width);
    // The set bits of each small pixel's columns, into ones and border.
    auto count = [&](quint64* ones, quint64* border) {
        for (int c = 0; c < cells; ++c) {
            ones[c] += onesIn(bits, bitFirst[size_t(c)], bitEnd[size_t(c)]);
            if (bitBorderShare[size_t(c)] != 0) {
                const int x = bitEnd[size_t(c)];
                border[c] += (bits[x >> 3] >> (7 - (x & 7))) & 1u;
            }
        }
    };
    if (lower == 0) {
        BitBand& b = bitBandFor(band);
        ++b.rows;
        if (!clear)
            count(b.ones.data(), b.border.data());
        return;
    }
    if (!clear) {
        std::fill(bitRowOnes.begin(), bitRowOnes.end(), 0);
        std::fill(bitRowBorder.begin(), bitRowBorder.end(), 0);
        count(bitRowOnes.data(), bitRowBorder.data());
    }
    const std::pair<int, quint64> parts[2] = { { band, upper }, { band + 1, lower } };
    for (const auto& part : parts) {
        BitBand& b = bitBandFor(part.first);
        b.partUnits += part.second;
        if (clear)
            continue;
        for (int c = 0; c < cells; ++c) {
            b.partOnes[size_t(c)] += bitRowOnes[size_t(c)] * part.second;
            b.partBorder[size_t(c)] += bitRowBorder[size_t(c)] * part.second;
        }
    }
}

KpRowTarget::BitBand& KpRowTarget::bitBandFor(int band)
{
    for (BitBand& b : bitBands)
        if (b.band == band)
            return b;
    for (BitBand& b : bitBands)
        if (b.band < 0) {
            b.band = band;
            return b;
        }
    // Both hold other bands: the one farther from this band is weighed in and takes it.
    BitBand& far = qAbs(bitBands[0].band - band) >= qAbs(bitBands[1].band - band) ? bitBands[0] : bitBands[1];
    flushBitBand(far);
    far.band = band;
    return far;
}

void KpRowTarget::flushBitBand(BitBand& slot)
{
    if (slot.band < 0)
        return;
    const QRgb p0 = withAlpha ? qPremultiply(bitZero) : (bitZero | 0xff000000u);
    const QRgb p1 = withAlpha ? qPremultiply(bitOne) : (bitOne | 0xff000000u);
    const int cells = small.width();
    const quint64 across = quint64(cells);
    const quint64 down = quint64(small.height());
    // Every row covers each small pixel across its whole width (width units), weighed by the
    // share of it in the band.
    const quint64 units = (slot.rows * down + slot.partUnits) * quint64(size.width());
    quint64* row = sums.get() + size_t(slot.band) * size_t(cells) * 5;
    auto borderOf = [&](int c) { return slot.border[size_t(c)] * down + slot.partBorder[size_t(c)]; };
    for (int c = 0; c < cells; ++c) {
        // The units of the small pixel whose bit is set.
        quint64 set = (slot.ones[size_t(c)] * down + slot.partOnes[size_t(c)]) * across
                      + borderOf(c) * bitBorderShare[size_t(c)];
        if (c > 0 && bitBorderShare[size_t(c - 1)] != 0)
            set += borderOf(c - 1) * (across - bitBorderShare[size_t(c - 1)]);
        const quint64 unset = units - set;
        addWeighed(row + size_t(c) * 5, qBlue(p0) * unset + qBlue(p1) * set, qGreen(p0) * unset + qGreen(p1) * set,
                   qRed(p0) * unset + qRed(p1) * set, qAlpha(p0) * unset + qAlpha(p1) * set, units, 1);
    }
    for (auto* v : { &slot.ones, &slot.border, &slot.partOnes, &slot.partBorder })
        std::fill(v->begin(), v->end(), 0);
    slot.rows = 0;
    slot.partUnits = 0;
    slot.band = -1;
}

bool KpRowTarget::startColumns(int y, Columns c, int* clipped)
{
    if (c.x < 0 || c.x >= size.width() || c.step < 1)
        return false;
    const qint64 room = c.step == 1 ? qint64(size.width()) - c.x : (qint64(size.width()) - c.x + c.step - 1) / c.step;
    c.count = int(qBound<qint64>(0, qint64(c.count), room));
    if (c.count == 0)
        return false;
    // Another row of the band the sums are for, wholly inside it, of the same layout (most
    // rows): nothing to weigh in.
    if (columnRows > 0 && y >= columnWholeFrom && y < columnWholeTo && c == columns) {
        *clipped = c.count;
        return true;
    }
    // Down, row y spans [y * small height, (y + 1) * small height): in one band, or across two.
    const quint64 down = quint64(small.height());
    const quint64 height = quint64(size.height());
    const quint64 top = quint64(y) * down;
    const int band = int(top / height);
    const quint64 upper = qMin(down, quint64(band + 1) * height - top);
    const quint64 lower = down - upper;
    if (columnRows > 0 && !(c == columns && band == columnBand && upper == columnUpper && lower == 0))
        flushColumns();
    if (columnRows == 0) {
        columns = c;
        columnBand = band;
        columnUpper = upper;
        columnLower = lower;
        // The rows that lie wholly in the band: [band * height, (band + 1) * height) holds
        // [y * small height, (y + 1) * small height).
        columnWholeFrom = int((quint64(band) * height + down - 1) / down);
        columnWholeTo = lower == 0 ? int(quint64(band + 1) * height / down) : columnWholeFrom;
        const size_t n = size_t(c.count) * size_t(c.samples.bytesPerPixel);
        if (columnSums.size() < n)
            columnSums.resize(n, 0);
    }
    *clipped = c.count;
    return true;
}

void KpRowTarget::endColumns()
{
    ++columnRows;
    if (columnLower != 0 || columnRows >= maxColumnRows)
        flushColumns();
}

void KpRowTarget::flushColumns()
{
    if (columnRows == 0)
        return;
    const Samples& f = columns.samples;
    const size_t p = size_t(f.bytesPerPixel);
    const quint64 n = quint64(columnRows);
    const quint64 across = quint64(small.width());
    const quint64 width = quint64(size.width());
    const quint64 advance = quint64(columns.step) * across;
    quint64* upperRow = sums.get() + size_t(columnBand) * size_t(small.width()) * 5;
    quint64* lowerRow = columnLower ? upperRow + size_t(small.width()) * 5 : nullptr;
    auto weigh = [&](int cell, quint64 share, quint64 b, quint64 g, quint64 r, quint64 a) {
        addWeighed(upperRow + size_t(cell) * 5, b, g, r, a, n, share * columnUpper);
        if (lowerRow)
            addWeighed(lowerRow + size_t(cell) * 5, b, g, r, a, n, share * columnLower);
    };
    // Across, column x spans [x * small width, (x + 1) * small width): in one small pixel,
    // or across two.
    quint64 at = quint64(columns.x) * across;
    int cell = int(at / width);
    quint64 border = quint64(cell + 1) * width;
    // The columns wholly inside one small pixel are added up first and weighed once, together.
    quint64 runB = 0, runG = 0, runR = 0, runA = 0, runColumns = 0;
    int runCell = cell;
    auto endRun = [&] {
        if (runColumns == 0)
            return;
        addWeighed(upperRow + size_t(runCell) * 5, runB, runG, runR, runA, n * runColumns, across * columnUpper);
        if (lowerRow)
            addWeighed(lowerRow + size_t(runCell) * 5, runB, runG, runR, runA, n * runColumns, across * columnLower);
        runB = runG = runR = runA = runColumns = 0;
    };
    const quint16* c = columnSums.data();
    for (int i = 0; i < columns.count;) {
        while (at >= border) {
            ++cell;
            border += width;
        }
        if (at + across <= border) {
            // The columns from i on that lie wholly inside this small pixel, in one loop.
            const int whole = int(qMin<quint64>((border - at - across) / advance + 1, quint64(columns.count - i)));
            if (cell != runCell) {
                endRun();
                runCell = cell;
            }
            quint64 b = 0, g = 0, r = 0, a = 0;
            const quint16* end = c + size_t(whole) * p;
            if (p == 4) {
                // Four lanes summed as they lie (no column sum exceeds 16 bits: 65536 of
                // them fit in 32), then taken by their meaning.
                quint32 lanes[4] = {};
                for (; c != end; c += 4)
                    for (int k = 0; k < 4; ++k)
                        lanes[k] += c[k];
                b = lanes[f.blue];
                g = lanes[f.green];
                r = lanes[f.red];
                a = f.alpha >= 0 ? quint64(lanes[f.alpha]) : 255 * n * quint64(whole);
            } else if (f.alpha >= 0) {
                for (; c != end; c += p) {
                    b += c[f.blue];
                    g += c[f.green];
                    r += c[f.red];
                    a += c[f.alpha];
                }
            } else {
                for (; c != end; c += p) {
                    b += c[f.blue];
                    g += c[f.green];
                    r += c[f.red];
                }
                a = 255 * n * quint64(whole);
            }
            runB += b;
            runG += g;
            runR += r;
            runA += a;
            runColumns += quint64(whole);
            i += whole;
            at += quint64(whole) * advance;
            continue;
        }
        const quint64 b = c[f.blue], g = c[f.green], r = c[f.red];
        const quint64 a = f.alpha >= 0 ? quint64(c[f.alpha]) : 255 * n;
        weigh(cell, border - at, b, g, r, a);
        weigh(cell + 1, across - (border - at), b, g, r, a);
        ++i;
        c += p;
        at += advance;
    }
    endRun();
    std::fill(columnSums.begin(), columnSums.begin() + qsizetype(size_t(columns.count) * p), quint16(0));
    columnRows = 0;
}

void KpRowTarget::sumInto(quint64* s, const QRgb* pixels, int count, quint64 weight) const
{
    // Sums of at most 65536 pixels of 8 bits fit in 32 bits; four of them side by side keep
    // the loop free of carried dependencies.
    quint64 b = 0, g = 0, r = 0, a = 0;
    for (int done = 0; done < count;) {
        const int n = qMin(count - done, 65536);
        const QRgb* p = pixels + done;
        quint32 sb[4] = {}, sg[4] = {}, sr[4] = {}, sa[4] = {};
        int i = 0;
        if (withAlpha) {
            for (; i + 4 <= n; i += 4) {
                for (int k = 0; k < 4; ++k) {
                    const QRgb q = qPremultiply(p[i + k]);
                    sb[k] += q & 0xff;
                    sg[k] += (q >> 8) & 0xff;
                    sr[k] += (q >> 16) & 0xff;
                    sa[k] += q >> 24;
                }
            }
            for (; i < n; ++i) {
                const QRgb q = qPremultiply(p[i]);
                sb[0] += q & 0xff;
                sg[0] += (q >> 8) & 0xff;
                sr[0] += (q >> 16) & 0xff;
                sa[0] += q >> 24;
            }
        } else {
            for (; i + 4 <= n; i += 4) {
                for (int k = 0; k < 4; ++k) {
                    const QRgb q = p[i + k];
                    sb[k] += q & 0xff;
                    sg[k] += (q >> 8) & 0xff;
                    sr[k] += (q >> 16) & 0xff;
                }
            }
            for (; i < n; ++i) {
                const QRgb q = p[i];
                sb[0] += q & 0xff;
                sg[0] += (q >> 8) & 0xff;
                sr[0] += (q >> 16) & 0xff;
            }
            sa[0] = quint32(n) * 255u;
        }
        for (int k = 0; k < 4; ++k) {
            b += sb[k];
            g += sg[k];
            r += sr[k];
            a += sa[k];
        }
        done += n;
    }
    addWeighed(s, b, g, r, a, quint64(count), weight);
}

void KpRowTarget::addRowSums(int y, int first, int last)
{
    // Down, row y spans [y * small height, (y + 1) * small height): one row of small pixels,
    // or two at a border.
    const quint64 down = quint64(small.height());
    const quint64 height = quint64(size.height());
    const quint64 top = quint64(y) * down;
    const int band = int(top / height);
    const quint64 upper = qMin(down, quint64(band + 1) * height - top);
    const quint64 lower = down - upper;
    quint64* row = rowSums.get() + size_t(first) * 5;
    quint64* s = sums.get() + (size_t(band) * size_t(small.width()) + size_t(first)) * 5;
    quint64* t = lower ? s + size_t(small.width()) * 5 : nullptr;
    for (int c = first; c <= last; ++c) {
        for (int k = 0; k < 5; ++k, ++row, ++s) {
            *s += *row * upper;
            if (t)
                *t++ += *row * lower;
            *row = 0;
        }
    }
}

void KpRowTarget::putRun(int y, QRgb colour, int x, int count)
{
    if (y < 0 || y >= size.height())
        return;
    putRuns(y, y, colour, x, count);
}

void KpRowTarget::putRuns(int top, int bottom, QRgb colour, int x, int count)
{
    top = qMax(top, 0);
    bottom = qMin(bottom, size.height() - 1);
    if (!isValid() || top > bottom || x < 0 || x >= size.width())
        return;
    count = int(qMin<qint64>(count, qint64(size.width()) - x));
    if (count <= 0)
        return;
    if (!thumbnail) {
        for (int y = top; y <= bottom; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(full.scanLine(y)) + x;
            std::fill(row, row + count, colour);
        }
        return;
    }
    // The rectangle of the run's pixels, each small pixel taking the area of it it covers.
    const QRgb p = withAlpha ? qPremultiply(colour) : (colour | 0xff000000u);
    const quint64 b = qBlue(p), g = qGreen(p), r = qRed(p), a = qAlpha(p);
    const quint64 across = quint64(small.width());
    const quint64 down = quint64(small.height());
    const quint64 width = quint64(size.width());
    const quint64 height = quint64(size.height());
    const quint64 left = quint64(x) * across;
    const quint64 right = quint64(x + count) * across;
    const quint64 upper = quint64(top) * down;
    const quint64 lower = quint64(bottom + 1) * down;
    const int lastBand = int((lower - 1) / height);
    const int lastCell = int((right - 1) / width);
    for (int band = int(upper / height); band <= lastBand; ++band) {
        const quint64 rows = overlap(upper, lower, quint64(band) * height, quint64(band + 1) * height);
        quint64* s = sums.get() + (size_t(band) * size_t(small.width()) + size_t(left / width)) * 5;
        for (int cell = int(left / width); cell <= lastCell; ++cell, s += 5) {
            const quint64 weight = rows * overlap(left, right, quint64(cell) * width, quint64(cell + 1) * width);
            addWeighed(s, b, g, r, a, 1, weight);
        }
    }
}

QImage KpRowTarget::take()
{
    if (!thumbnail)
        return std::move(full);
    if (!sums)
        return QImage();
    flushColumns();
    flushAcross();
    for (BitBand& b : bitBands)
        flushBitBand(b);
    QImage out(small, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const QRgb none = withAlpha ? qPremultiply(fillColour) : (fillColour | 0xff000000u);
    // Every small pixel stands for an area of width x height units of the picture; the part
    // of it no row reached (beside a GIF's frame, after the end of a cut file) is the fill, as
    // it is in the whole picture.
    const quint64 area = quint64(size.width()) * quint64(size.height());
    // Nearly every small pixel is divided by the area: by its reciprocal, each quotient then
    // put right by one where the rounding of the product left it (exact while the sums stay
    // below 2^52, where a double holds them as they are); any other by the processor's division.
    const double inverse = 1.0 / double(area);
    const quint64 exactBelow = quint64(1) << 52;
    auto divide = [&](quint64 v, quint64 n) {
        if (n != area || v >= exactBelow)
            return v / n;
        quint64 q = quint64(double(v) * inverse);
        if (q * n > v)
            --q;
        else if ((q + 1) * n <= v)
            ++q;
        return q;
    };
    for (int y = 0; y < small.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const quint64* s = sums.get() + size_t(y) * size_t(small.width()) * 5;
        for (int x = 0; x < small.width(); ++x, s += 5) {
            const quint64 missing = s[4] < area ? area - s[4] : 0;
            const quint64 n = s[4] + missing;
            const quint64 half = n / 2;
            const quint64 b = s[0] + qBlue(none) * missing;
            const quint64 g = s[1] + qGreen(none) * missing;
            const quint64 r = s[2] + qRed(none) * missing;
            const quint64 a = s[3] + qAlpha(none) * missing;
            row[x] = qRgba(int(divide(r + half, n)), int(divide(g + half, n)), int(divide(b + half, n)),
                           withAlpha ? int(divide(a + half, n)) : 255);
        }
    }
    sums.reset();
    rowSums.reset();
    return out;
}
