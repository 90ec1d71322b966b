#ifndef KPBENCHTIFF_H
#define KPBENCHTIFF_H

// The camera-like 16-bit TIFF the picture benchmarks share (with the picture tests' writer).

#include "KpBenchSupport.h"
#include "TiffWriting.h"

#include <random>
#include <vector>

namespace KpBench {

// A 16-bit RGB TIFF of photoSample in strips of 16 rows, deflated.
inline bool writeTiff16(const QString& path, quint32 width, quint32 height)
{
    TiffWriting::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerSample = 16;
    layout.samplesPerPixel = 3;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    layout.rowsPerStrip = 16;
    TIFF* tif = TiffWriting::open(path, layout);
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
    std::vector<quint16> row(size_t(width) * 3);
    std::minstd_rand noise(11);
    return TiffWriting::writeRows(tif, [&](quint32 y) {
        for (quint32 x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[size_t(x) * 3 + c] = KpBench::photoSample(x, y, c, noise);
        return static_cast<const void*>(row.data());
    });
}

} // namespace KpBench

#endif // KPBENCHTIFF_H
