#ifndef TIFFWRITING_H
#define TIFFWRITING_H

// The TIFF writer of the picture tests and the benchmarks: a file opened with the tags of its
// layout, then its rows (or its one strip or tile) written and the file closed. Header only,
// so that a benchmark uses it without linking the tests' support.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <functional>

#include <tiffio.h>

namespace TiffWriting {

struct Layout
{
    quint32 width = 0;
    quint32 height = 0;
    quint16 bitsPerSample = 8;
    quint16 samplesPerPixel = 3;
    quint16 photometric = PHOTOMETRIC_RGB;
    quint16 compression = COMPRESSION_NONE;
    quint32 rowsPerStrip = 0;   // 0: the whole picture in one strip
    quint16 orientation = 0;    // 0: no orientation tag
    bool oneTile = false;       // the whole picture in one tile instead of strips
};

// The file opened for writing with the tags of the layout (the samples of a pixel side by side
// where there are more than one); null where it cannot be opened. Tags of a coding (JPEG
// quality, colour mode) and any others are set by the caller before the pixels are written.
inline TIFF* open(const QString& path, const Layout& layout)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return nullptr;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
    if (layout.samplesPerPixel > 1)
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
    if (layout.orientation)
        TIFFSetField(tif, TIFFTAG_ORIENTATION, layout.orientation);
    if (layout.oneTile) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, layout.width);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, layout.height);
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip ? layout.rowsPerStrip : layout.height);
    }
    return tif;
}

// Writes the rows top down, each as row(y) gives it, and closes the file; false where the file
// could not be opened or a row not be written.
inline bool writeRows(TIFF* tif, const std::function<const void*(quint32 y)>& row)
{
    if (!tif)
        return false;
    quint32 height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    bool ok = true;
    for (quint32 y = 0; y < height && ok; ++y)
        ok = TIFFWriteScanline(tif, const_cast<void*>(row(y)), y, 0) >= 0;
    TIFFClose(tif);
    return ok;
}

// Writes the picture as its first strip (or tile) and closes the file: its pixels to be coded,
// or, raw, data coded already.
inline bool writeWhole(TIFF* tif, const QByteArray& data, bool raw)
{
    if (!tif)
        return false;
    void* bytes = const_cast<char*>(data.constData());
    const tmsize_t size = tmsize_t(data.size());
    tmsize_t written = 0;
    if (TIFFIsTiled(tif))
        written = raw ? TIFFWriteRawTile(tif, 0, bytes, size) : TIFFWriteEncodedTile(tif, 0, bytes, size);
    else
        written = raw ? TIFFWriteRawStrip(tif, 0, bytes, size) : TIFFWriteEncodedStrip(tif, 0, bytes, size);
    TIFFClose(tif);
    return raw ? written == size : written >= 0;
}

} // namespace TiffWriting

#endif // TIFFWRITING_H
