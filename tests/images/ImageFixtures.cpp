#include "ImageFixtures.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <tiffio.h>

namespace ImageFixtures {

namespace {

class TiffWriter
{
public:
    explicit TiffWriter(bool bigEndian) : big(bigEndian) {}
    void u16(QByteArray& b, quint16 v) const
    {
        if (big) { b.append(char(v >> 8)); b.append(char(v & 0xff)); }
        else { b.append(char(v & 0xff)); b.append(char(v >> 8)); }
    }
    void u32(QByteArray& b, quint32 v) const
    {
        if (big) { for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xff)); }
        else { for (int s = 0; s <= 24; s += 8) b.append(char((v >> s) & 0xff)); }
    }
    void entry(QByteArray& b, quint16 tag, quint16 type, quint32 count, quint32 value) const
    {
        u16(b, tag); u16(b, type); u32(b, count); u32(b, value);
    }
    // A SHORT value left-justified in the value field.
    void shortEntry(QByteArray& b, quint16 tag, quint16 value) const
    {
        u16(b, tag); u16(b, 3); u32(b, 1); u16(b, value); u16(b, 0);
    }
    bool big;
};

} // namespace

QString fixtureDir()
{
    return QStringLiteral(KP_FIXTURE_DIR "/images");
}

QString fixture(const QString& name)
{
    return fixtureDir() + QLatin1Char('/') + name;
}

QImage solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 255) / qMax(1, width - 1), (y * 255) / qMax(1, height - 1), 96);
    }
    return image;
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return data;
}

QByteArray segment(int marker, const QByteArray& data)
{
    QByteArray s;
    const int length = int(data.size()) + 2;
    s.append(char(0xFF));
    s.append(char(marker));
    s.append(char((length >> 8) & 0xff));
    s.append(char(length & 0xff));
    s.append(data);
    return s;
}

QByteArray insertAfterSoi(const QByteArray& jpeg, const QList<QByteArray>& segments)
{
    QByteArray out = jpeg.left(2);
    for (const QByteArray& s : segments)
        out.append(s);
    out.append(jpeg.mid(2));
    return out;
}

QByteArray exifBlock(bool bigEndian, const QString& dateTimeOriginal)
{
    const TiffWriter w(bigEndian);
    const QByteArray make("Canon", 6);   // with its terminating zero
    QByteArray date = dateTimeOriginal.toLatin1();
    date.append('\0');

    // Layout: header 8, IFD0 (4 entries) 54 -> 62, Make 6 -> 68, XResolution 8 -> 76,
    // EXIF IFD (2 entries) 30 -> 106, ExposureTime 8 -> 114, DateTimeOriginal.
    QByteArray t;
    t.append(bigEndian ? "MM" : "II");
    w.u16(t, 42);
    w.u32(t, 8);
    w.u16(t, 4);
    w.entry(t, 0x010F, 2, quint32(make.size()), 62);
    w.shortEntry(t, 0x0112, 6);
    w.entry(t, 0x011A, 5, 1, 68);
    w.entry(t, 0x8769, 4, 1, 76);
    w.u32(t, 0);
    t.append(make);
    w.u32(t, 72);
    w.u32(t, 1);
    w.u16(t, 2);
    w.entry(t, 0x829A, 5, 1, 106);
    w.entry(t, 0x9003, 2, quint32(date.size()), 114);
    w.u32(t, 0);
    w.u32(t, 1);
    w.u32(t, 0);
    t.append(date);

    return QByteArray("Exif\0\0", 6) + t;
}

QByteArray xmpBlock()
{
    return QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
           + QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
}

QByteArray fakeProfile(int size, int seed)
{
    QByteArray p(size, '\0');
    quint32 v = quint32(seed);
    for (int i = 0; i < size; ++i) {
        v = v * 1103515245u + 12345u;
        p[i] = char((v >> 16) & 0xff);
    }
    return p;
}

QByteArray iccMarkerData(int sequence, int count, const QByteArray& part)
{
    QByteArray d("ICC_PROFILE\0", 12);
    d.append(char(sequence));
    d.append(char(count));
    d.append(part);
    return d;
}

QList<QByteArray> iccSegments(const QByteArray& profile, const QList<int>& partSizes,
                              const QList<int>& order)
{
    QList<QByteArray> parts;
    int offset = 0;
    for (int size : partSizes) {
        parts.append(profile.mid(offset, size));
        offset += size;
    }
    QList<QByteArray> segments;
    for (int seq : order)
        segments.append(segment(0xE2, iccMarkerData(seq, int(parts.size()), parts.at(seq - 1))));
    return segments;
}

QByteArray cmykJpeg(int width, int height, int c, int m, int y, int k)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    QByteArray row;
    for (int x = 0; x < width; ++x) {
        row.append(char(c)); row.append(char(m)); row.append(char(y)); row.append(char(k));
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray data(reinterpret_cast<const char*>(out), int(outSize));
    std::free(out);
    return data;
}

bool writeTiff(const QString& path, int width, int height, const QByteArray& profile)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    if (!profile.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    QByteArray row(width * 4, '\0');
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool top = y == 0;
            row[4 * x] = char(top ? 255 : 0);
            row[4 * x + 1] = char(top ? 0 : 255);
            row[4 * x + 2] = 0;
            row[4 * x + 3] = char((x + y) % 2 ? 0 : 255);   // half the pixels transparent
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y, bottom ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255))
                                        : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

QPoint seenPosition(int orientation, int fx, int fy, const QSize& fileSize)
{
    const int w = fileSize.width();
    const int h = fileSize.height();
    switch (orientation) {
    case 2: return QPoint(w - 1 - fx, fy);
    case 3: return QPoint(w - 1 - fx, h - 1 - fy);
    case 4: return QPoint(fx, h - 1 - fy);
    case 5: return QPoint(fy, fx);
    case 6: return QPoint(h - 1 - fy, fx);
    case 7: return QPoint(h - 1 - fy, w - 1 - fx);
    case 8: return QPoint(fy, w - 1 - fx);
    default: return QPoint(fx, fy);
    }
}

QImage seenFrom(const QImage& fileRows, int orientation)
{
    const QImage in = fileRows.convertToFormat(QImage::Format_RGB32);
    QImage out(orientation >= 5 && orientation <= 8 ? in.size().transposed() : in.size(),
               QImage::Format_RGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            out.setPixel(seenPosition(orientation, x, y, in.size()), in.pixel(x, y));
    return out;
}

QImage fileRowsFor(const QImage& upright, int orientation)
{
    const QSize size = orientation >= 5 && orientation <= 8 ? upright.size().transposed()
                                                            : upright.size();
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, upright.pixel(seenPosition(orientation, x, y, size)));
    return out;
}

QByteArray orientationExif(int orientation)
{
    // Little endian: header, IFD0 at 8 with one entry (274, SHORT, 1, value), no next IFD.
    QByteArray b("Exif\0\0II*\0", 10);
    const char rest[] = { 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                          char(orientation), 0, 0, 0, 0, 0, 0, 0 };
    b.append(rest, int(sizeof(rest)));
    return b;
}

bool writeOrientedTiff(const QString& path, const QImage& fileRows, int orientation)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return false;
    const int width = fileRows.width();
    const int height = fileRows.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(64));
    QByteArray row(width * 3, '\0');
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = fileRows.pixel(x, y);
            row[3 * x] = char(qRed(p));
            row[3 * x + 1] = char(qGreen(p));
            row[3 * x + 2] = char(qBlue(p));
        }
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

bool writeAll(const QString& dir)
{
    QDir().mkpath(dir);
    auto path = [&dir](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    const QByteArray red = encodeJpeg(solid(32, 24, QColor(255, 0, 0)));
    const QByteArray blue = encodeJpeg(solid(32, 24, QColor(0, 0, 255)));
    bool ok = true;

    ok &= writeFile(path("exif_intel.jpg"),
                    insertAfterSoi(red, {segment(0xE1, exifBlock(false, QStringLiteral("2009:07:15 14:30:05")))}));
    ok &= writeFile(path("exif_motorola.jpg"),
                    insertAfterSoi(red, {segment(0xE1, exifBlock(true, QStringLiteral("2009:07:15")))}));
    ok &= writeFile(path("xmp_exif.jpg"),
                    insertAfterSoi(red, {segment(0xE1, xmpBlock()),
                                         segment(0xE1, exifBlock(false, QStringLiteral("2010:01:02 03:04:05")))}));
    ok &= writeFile(path("cmyk.jpg"), cmykJpeg(16, 16, 200, 100, 50, 255));

    // A 3000-byte profile spread over three markers stored in the order 2, 3, 1.
    QList<QByteArray> segs = iccSegments(fakeProfile(3000), {1000, 1000, 1000}, {2, 3, 1});
    segs.prepend(segment(0xE1, exifBlock(false, QStringLiteral("2011:11:11 11:11:11"))));
    ok &= writeFile(path("icc_multi.jpg"), insertAfterSoi(red, segs));

    const QByteArray exif = segment(0xE1, exifBlock(false, QStringLiteral("2012:12:12 12:12:12")));
    ok &= writeFile(path("pair.mpo"), insertAfterSoi(red, {exif}) + insertAfterSoi(blue, {exif}));

    ok &= writeTiff(path("profile.tif"), 8, 6, fakeProfile(500, 3));

    const QByteArray full = encodeJpeg(gradient(64, 48));
    ok &= writeFile(path("truncated.jpg"), full.left(full.size() * 6 / 10));

    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    ok &= writeFile(path("grey.jpg"), encodeJpeg(grey));
    return ok;
}

} // namespace ImageFixtures
