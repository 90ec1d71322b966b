/*
 * Builds image data for tests: plain, patterned and oriented pictures, and hand-assembled JPEG,
 * PNG, GIF, BMP and TIFF files whose bytes are known exactly. JPEG metadata starts as a bare
 * payload, gets its marker and length from segment(), and is spliced into an encoded picture by
 * insertAfterSoi(). The flat PNG, GIF, BMP and TIFF makers generate repetitive compressed data
 * directly, without holding the decoded picture in memory. Orientation helpers share one
 * coordinate mapping, seenPosition(), so that turning a picture and undoing the turn cannot drift
 * apart. Most functions return bytes or images; the TIFF writers and writeAll() put files on disk.
 */
#include "ImageFixtures.h"
#include "TiffWriting.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <vector>

namespace ImageFixtures {

namespace {

// Appends TIFF fields to a byte array in one fixed byte order, so the same layout code serves both
// "II" and "MM" blocks. It holds no position: offsets are the caller's to work out.
class TiffWriter
{
public:
    explicit TiffWriter(bool bigEndian) : big(bigEndian) {}
    void u16(QByteArray& b, quint16 v) const
    {
        // The tag 0x0112 becomes the bytes 01 12 when big, 12 01 otherwise.
        if (big) { b.append(char(v >> 8)); b.append(char(v & 0xff)); }
        else { b.append(char(v & 0xff)); b.append(char(v >> 8)); }
    }
    void u32(QByteArray& b, quint32 v) const
    {
        if (big) { for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xff)); }
        else { for (int s = 0; s <= 24; s += 8) b.append(char((v >> s) & 0xff)); }
    }
    // One 12-byte directory entry. The last field is written as a 32-bit number, which suits
    // offsets and LONG values; a SHORT needs shortEntry().
    void entry(QByteArray& b, quint16 tag, quint16 type, quint32 count, quint32 value) const
    {
        u16(b, tag); u16(b, type); u32(b, count); u32(b, value);
    }
    // A SHORT value left-justified in the value field.
    void shortEntry(QByteArray& b, quint16 tag, quint16 value) const
    {
        // The value takes the first two of the four bytes and zeros fill the rest. Written with
        // u32() in big endian, 6 would become 00 00 00 06, and a reader taking the first two bytes
        // would see 0.
        u16(b, tag); u16(b, 3); u32(b, 1); u16(b, value); u16(b, 0);
    }
    bool big;
};

} // namespace

QString fixtureDir()
{
    // The macro must expand to a string literal, since it is joined to "/images" at compile time.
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

// Red rises from left to right and green from top to bottom, each from 0 to 255, over a constant
// blue of 96. In a picture 64 wide, x = 32 gives 32 * 255 / 63 = 129. The qMax keeps the divisor
// at 1 for a single column or row, which then gets 0.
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

// Encodes in memory with the writer Qt has for the format. A failed save is not reported
// separately; the caller gets whatever bytes reached the buffer.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Wraps a payload as a JPEG marker segment: FF, the marker, a big endian length, the data.
QByteArray segment(int marker, const QByteArray& data)
{
    QByteArray s;
    // The length counts its own two bytes but not the marker. A payload of 1014 bytes gives 1016,
    // stored as 03 F8; the 16-bit field limits the payload to 65533 bytes.
    const int length = int(data.size()) + 2;
    s.append(char(0xFF));
    s.append(char(marker));
    s.append(char((length >> 8) & 0xff));
    s.append(char(length & 0xff));
    s.append(data);
    return s;
}

// Splits the file after its first two bytes, the SOI marker, and puts the segments there in list
// order, ahead of everything the encoder wrote. The input must therefore begin with SOI.
QByteArray insertAfterSoi(const QByteArray& jpeg, const QList<QByteArray>& segments)
{
    QByteArray out = jpeg.left(2);
    for (const QByteArray& s : segments)
        out.append(s);
    out.append(jpeg.mid(2));
    return out;
}

// Assembles an Exif payload, without its JPEG marker, around a TIFF structure in the chosen byte
// order. Offsets are fixed numbers counted from the "II" or "MM", not from the "Exif" prefix, so
// adding an entry or changing the length of Make means recalculating each later offset. The date
// comes last so that its length can vary without moving anything else.
QByteArray exifBlock(bool bigEndian, const QString& dateTimeOriginal)
{
    const TiffWriter w(bigEndian);
    const QByteArray make("Canon", 6);   // with its terminating zero
    QByteArray date = dateTimeOriginal.toLatin1();
    // The terminating zero belongs to the ASCII count: "2009:07:15" is stored with a count of 11.
    // The date needs at least four characters, because TIFF keeps values of up to four bytes
    // inside the entry rather than at an offset.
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
    // Tag 0x8769 points to the EXIF directory, which starts at 76, directly after the eight bytes
    // of XResolution.
    w.entry(t, 0x8769, 4, 1, 76);
    w.u32(t, 0);
    t.append(make);
    // XResolution is a rational, numerator first: 72 over 1.
    w.u32(t, 72);
    w.u32(t, 1);
    w.u16(t, 2);
    w.entry(t, 0x829A, 5, 1, 106);
    w.entry(t, 0x9003, 2, quint32(date.size()), 114);
    w.u32(t, 0);
    // ExposureTime is written as 1 over 0, so a reader of this block meets a zero denominator.
    w.u32(t, 1);
    w.u32(t, 0);
    t.append(date);

    return QByteArray("Exif\0\0", 6) + t;
}

QByteArray xmpBlock()
{
    // The explicit length of 29 keeps the zero that ends the identifier; without a length the
    // array would stop before it.
    return QByteArray("http://ns.adobe.com/xap/1.0/\0", 29)
           + QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>");
}

// Pseudo-random bytes from a linear congruential generator, not a valid ICC profile. The same size
// and seed give the same bytes on every run, so a test can rebuild the profile and compare it. The
// arithmetic is unsigned, so overflow simply wraps.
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

// An ICC payload for a JPEG marker: the 12-byte identifier including its zero, the part's number
// counted from 1, the number of parts, then the bytes. These 14 bytes of overhead leave room for
// 65519 profile bytes in one segment.
QByteArray iccMarkerData(int sequence, int count, const QByteArray& part)
{
    QByteArray d("ICC_PROFILE\0", 12);
    d.append(char(sequence));
    d.append(char(count));
    d.append(part);
    return d;
}

// Cuts the profile into consecutive parts and emits them in the given order, each still carrying
// its true number. With sizes 1000, 1000, 1000 and order 2, 3, 1, the first segment holds bytes
// 1000 to 1999 and is numbered 2.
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
    // Numbers in the order list start at 1 and must not exceed the number of parts. The count
    // written is that of the parts cut, even if the order leaves some out or repeats them.
    for (int seq : order)
        segments.append(segment(0xE2, iccMarkerData(seq, int(parts.size()), parts.at(seq - 1))));
    return segments;
}

// Uses libjpeg directly to get a four-component file of one colour. The samples go in exactly as
// passed, with no inversion. The standard error manager ends the process on a fatal libjpeg error,
// so there is no failure result to check.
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
    // The defaults depend on the input colour space, so that has to be set first; the quality is
    // then applied over the defaults.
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
    // Finishing flushes the last data and stores the final buffer address and size in out and
    // outSize, so neither may be read earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied before the release: libjpeg allocated this buffer and destroying the
    // compressor does not free it.
    QByteArray data(reinterpret_cast<const char*>(out), int(outSize));
    std::free(out);
    return data;
}

// Writes an RGBA TIFF whose first row is red and whose other rows are green, with alternating
// alpha. The profile is embedded only if it is not empty.
bool writeTiff(const QString& path, int width, int height, const QByteArray& profile)
{
    TiffWriting::Layout layout;
    layout.width = quint32(width);
    layout.height = quint32(height);
    layout.samplesPerPixel = 4;
    layout.orientation = ORIENTATION_TOPLEFT;
    TIFF* tif = TiffWriting::open(path, layout);
    if (!tif)
        return false;
    // Unassociated alpha means the colours are not multiplied by alpha, so a fully transparent
    // pixel still stores full red or green.
    uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    if (!profile.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.constData());
    QByteArray row(width * 4, '\0');
    // One buffer is refilled for each row, so the pointer returned is good only until the next
    // call.
    return TiffWriting::writeRows(tif, [&](quint32 y) {
        for (int x = 0; x < width; ++x) {
            const bool top = y == 0;
            row[4 * x] = char(top ? 255 : 0);
            row[4 * x + 1] = char(top ? 0 : 255);
            row[4 * x + 2] = 0;
            // A checkerboard: (0,0) is opaque, (1,0) and (0,1) are transparent, (1,1) is opaque.
            row[4 * x + 3] = char((x + int(y)) % 2 ? 0 : 255);   // half the pixels transparent
        }
        return row.constData();
    });
}

// Red top left, green top right, blue bottom left, white bottom right: four different corners, so
// any turn or mirroring shows. With an odd size the extra column or row goes to the right or
// bottom; a width of 5 splits into 2 and 3.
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

// Maps a pixel's position in the file to where a viewer sees it under an Exif orientation.
// fileSize is the size as stored, before any turn. For orientation 6 and a 4 x 3 file, (0,0) goes
// to (2,0) and (3,2) to (0,3), inside a 3 x 4 picture. Values outside 2 to 8 leave the position
// unchanged.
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

// Turns stored rows into the picture as seen. The mapping is one to one, so each output pixel is
// set exactly once and the uninitialised image ends up completely filled.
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

// The inverse of seenFrom(): for each file position it fetches the upright pixel that would be
// seen there, which avoids a second table of inverse formulas.
QImage fileRowsFor(const QImage& upright, int orientation)
{
    // Orientations 5 to 8 swap the sides. The mapping needs the file's size, so the transposed
    // size is passed on, not that of the upright picture.
    const QSize size = orientation >= 5 && orientation <= 8 ? upright.size().transposed()
                                                            : upright.size();
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, upright.pixel(seenPosition(orientation, x, y, size)));
    return out;
}

// Returns only the payload; for a JPEG it still has to go through segment(). The directory offset
// of 8 counts from "II", as in exifBlock().
QByteArray orientationExif(int orientation)
{
    // Little endian: header, IFD0 at 8 with one entry (274, SHORT, 1, value), no next IFD.
    QByteArray b("Exif\0\0II*\0", 10);
    const char rest[] = { 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                          char(orientation), 0, 0, 0, 0, 0, 0, 0 };
    b.append(rest, int(sizeof(rest)));
    return b;
}

// Stores the rows as given and only records the orientation in the tag; nothing is turned here.
// Pass the result of fileRowsFor() to get a file that looks upright once the tag is applied.
bool writeOrientedTiff(const QString& path, const QImage& fileRows, int orientation)
{
    TiffWriting::Layout layout;
    layout.width = quint32(fileRows.width());
    layout.height = quint32(fileRows.height());
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    layout.orientation = quint16(orientation);
    layout.rowsPerStrip = 64;
    QByteArray row(fileRows.width() * 3, '\0');
    return TiffWriting::writeRows(TiffWriting::open(path, layout), [&](quint32 y) {
        for (int x = 0; x < fileRows.width(); ++x) {
            const QRgb p = fileRows.pixel(x, int(y));
            row[3 * x] = char(qRed(p));
            row[3 * x + 1] = char(qGreen(p));
            row[3 * x + 2] = char(qBlue(p));
        }
        return row.constData();
    });
}

namespace {

void appendBig32(QByteArray& out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xff));
}

// Writes the lowest bytes of v, least significant first. Higher bits are dropped silently, so a
// two-byte field holds at most 65535.
void appendLittle(QByteArray& out, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

} // namespace

// Frames data as a PNG chunk. type must supply four characters.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    appendBig32(chunk, quint32(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    // The checksum covers the type and the data but not the length, hence the skip of four bytes.
    // An empty chunk such as IEND still has a checksum over its type.
    const uLong crc = crc32(crc32(0L, nullptr, 0),
                            reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4));
    appendBig32(chunk, quint32(crc));
    return chunk;
}

// The zlib state and a 64 KiB output buffer, kept on the heap. zlib's internal state points back
// at its z_stream, so the structure must stay at one address between calls.
struct RowDeflater::Stream
{
    z_stream z = {};
    std::vector<unsigned char> out = std::vector<unsigned char>(1 << 16);
};

RowDeflater::RowDeflater(int level) : stream(new Stream)
{
    deflateInit(&stream->z, level);
}

RowDeflater::~RowDeflater()
{
    deflateEnd(&stream->z);
    delete stream;
}

// Compresses one piece of input and appends the output to data. The input is used up before
// returning, so the caller may reuse its buffer. Exactly one call, the final one, must set last.
void RowDeflater::add(const unsigned char* row, size_t size, bool last)
{
    z_stream& z = stream->z;
    z.next_in = const_cast<unsigned char*>(row);
    z.avail_in = uInt(size);
    const int flush = last ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
        z.next_out = stream->out.data();
        z.avail_out = uInt(stream->out.size());
        result = deflate(&z, flush);
        data.append(reinterpret_cast<const char*>(stream->out.data()), int(stream->out.size() - z.avail_out));
    } while (z.avail_out == 0 || (last && result != Z_STREAM_END && result != Z_STREAM_ERROR));
}

QRgb flatColour()
{
    return qRgb(200, 120, 60);
}

// A PNG of one colour at any size: flatColour() in RGB, or black when bilevel. height must be at
// least 1, because the block that reaches the last row is what ends the compressed stream.
QByteArray flatPng(int width, int height, bool bilevel, int level)
{
    QByteArray header;
    appendBig32(header, quint32(width));
    appendBig32(header, quint32(height));
    header.append(char(bilevel ? 1 : 8));   // bit depth
    header.append(char(bilevel ? 0 : 2));   // grey or RGB
    header.append(3, '\0');                 // deflate, adaptive filters, no interlace
    // The rows: filter byte 0 and the samples, deflated a row at a time.
    std::vector<unsigned char> row(1 + (bilevel ? size_t(width + 7) / 8 : size_t(width) * 3), 0);
    if (!bilevel) {
        for (int x = 0; x < width; ++x) {
            row[1 + size_t(x) * 3] = uchar(qRed(flatColour()));
            row[2 + size_t(x) * 3] = uchar(qGreen(flatColour()));
            row[3 + size_t(x) * 3] = uchar(qBlue(flatColour()));
        }
    }
    // Narrow rows are handed to the deflater many at a time: a picture of millions of rows
    // one pixel wide is made in a moment too.
    const size_t perBlock = qMax<size_t>(1, (size_t(1) << 16) / row.size());
    std::vector<unsigned char> block;
    block.reserve(perBlock * row.size());
    for (size_t i = 0; i < perBlock; ++i)
        block.insert(block.end(), row.begin(), row.end());
    RowDeflater packed(level);
    for (qint64 y = 0; y < height;) {
        const qint64 n = qMin<qint64>(qint64(perBlock), height - y);
        y += n;
        packed.add(block.data(), size_t(n) * row.size(), y == height);
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
           + pngChunk("IDAT", packed.packed()) + pngChunk("IEND", QByteArray());
}

namespace {

// The codes of an LZW stream packed into bytes, least significant bit first, and then cut into
// the data blocks of a GIF picture.
class GifCodes
{
public:
    // Fewer than 8 bits are left over between calls, so a 12-bit code fits easily. Codes 4, 0 and
    // 6 at 3 bits each make 0x184: the byte 0x84 goes out and a single 1 bit waits.
    void put(int code, int bits)
    {
        bitBuffer |= quint32(code) << bitCount;
        bitCount += bits;
        while (bitCount >= 8) {
            codes.append(char(bitBuffer & 0xff));
            bitBuffer >>= 8;
            bitCount -= 8;
        }
    }
    // The codes in blocks of up to 255 bytes, each after its length, and the empty block that
    // ends them.
    void appendBlocks(QByteArray& gif)
    {
        // Leftover bits go out in a last byte padded with zeros. The bit state is not reset, so
        // call this once, after the final code. 300 bytes become blocks of 255 and 45, then the
        // empty one.
        if (bitCount > 0)
            codes.append(char(bitBuffer & 0xff));
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const int length = int(qMin<qsizetype>(255, codes.size() - at));
            gif.append(char(length));
            gif.append(codes.mid(at, length));
        }
        gif.append(char(0));
    }

private:
    QByteArray codes;
    quint32 bitBuffer = 0;
    int bitCount = 0;
};

} // namespace

QByteArray flatGif(int width, int height)
{
    QByteArray gif("GIF89a");
    appendLittle(gif, quint32(width), 2);
    appendLittle(gif, quint32(height), 2);
    gif.append(char(0x91));   // a global table of 4 colours
    gif.append(char(0));
    gif.append(char(0));
    gif.append(char(qRed(flatColour()))).append(char(qGreen(flatColour()))).append(char(qBlue(flatColour())));
    // Three more entries, all black, fill the table to the 4 colours its flags announce.
    gif.append(9, '\0');
    gif.append(char(0x2c));
    appendLittle(gif, 0, 4);
    appendLittle(gif, quint32(width), 2);
    appendLittle(gif, quint32(height), 2);
    gif.append(char(0));
    const int minimumCodeSize = 2;
    gif.append(char(minimumCodeSize));

    // LZW of pixels that are all colour 0: after a clear the table holds the runs of 1 (the
    // colour itself), 2, 3 ... pixels, so each code takes the longest run known and adds the
    // run one longer; the code sizes grow as giflib's encoder grows them.
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    GifCodes codes;
    int bits = minimumCodeSize + 1;
    int next = end + 1;
    auto put = [&](int code) {
        // The code is written at the present width before the width grows. Codes start at 3 bits;
        // after 0, 6 and 7 the width becomes 4, just in time for code 8.
        codes.put(code, bits);
        if (next >= (1 << bits) && code <= 4095)
            ++bits;
    };
    put(clear);
    // The product is formed in 64 bits, since the largest GIF sides multiply to nearly 2^32.
    quint64 remaining = quint64(width) * quint64(height);
    quint64 longest = 1;
    while (remaining > 0) {
        const quint64 run = qMin(longest, remaining);
        // Runs of 2, 3, 4 pixels have codes 6, 7, 8, as 4 and 5 are taken by clear and end. Ten
        // pixels are covered by runs of 1, 2, 3 and 4, that is codes 0, 6, 7, 8.
        put(run == 1 ? 0 : int(end + 1 + (run - 2)));
        remaining -= run;
        if (remaining == 0)
            break;
        if (next >= 4095) {
            // The clear code must go out at the old width; only then do the width, the table and
            // the run length start again.
            put(clear);
            bits = minimumCodeSize + 1;
            next = end + 1;
            longest = 1;
        } else {
            ++next;
            ++longest;
        }
    }
    put(end);
    codes.appendBlocks(gif);
    gif.append(char(0x3b));
    return gif;
}

namespace {

void appendColourTable(QByteArray& gif, const QList<QRgb>& colours)
{
    for (QRgb c : colours)
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
}

// The size field of a colour table's flags: 2 << n entries.
int colourTableBits(const QList<QRgb>& colours)
{
    // The table must have a power of two entries from 2 up: 4 colours give 1, 256 give 7. Callers
    // deal with an empty table themselves.
    int bits = 0;
    while ((2 << bits) < colours.size())
        ++bits;
    Q_ASSERT((2 << bits) == colours.size());
    return bits;
}

} // namespace

// Assembles a GIF from explicit pictures, each with its own place, optional colour table,
// transparency and interlacing. Every pixel is sent as a literal code, which forgoes compression
// but keeps the coding simple.
QByteArray gifFile(const QSize& screen, const QList<QRgb>& globalColours, int background,
                   const QList<GifPicture>& pictures)
{
    QByteArray gif("GIF89a");
    appendLittle(gif, quint32(screen.width()), 2);
    appendLittle(gif, quint32(screen.height()), 2);
    gif.append(char(globalColours.isEmpty() ? 0 : 0xf0 | colourTableBits(globalColours)));
    gif.append(char(background));
    gif.append(char(0));
    appendColourTable(gif, globalColours);
    for (const GifPicture& picture : pictures) {
        if (picture.transparent >= 0) {
            gif.append("\x21\xf9\x04\x01", 4);   // graphic control: a transparent index
            appendLittle(gif, 0, 2);
            gif.append(char(picture.transparent)).append(char(0));
        }
        gif.append(char(0x2c));
        appendLittle(gif, quint32(picture.place.x()), 2);
        appendLittle(gif, quint32(picture.place.y()), 2);
        appendLittle(gif, quint32(picture.place.width()), 2);
        appendLittle(gif, quint32(picture.place.height()), 2);
        int flags = picture.interlaced ? 0x40 : 0;
        if (!picture.colours.isEmpty())
            flags |= 0x80 | colourTableBits(picture.colours);
        gif.append(char(flags));
        appendColourTable(gif, picture.colours);

        // The rows in the order the file holds them.
        const int width = picture.place.width();
        const int height = picture.place.height();
        // For 10 interlaced rows this gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. Only the
        // order of writing changes; picture.indices stays in rows from top to bottom.
        QList<int> order;
        if (picture.interlaced) {
            static const int start[4] = {0, 4, 2, 1};
            static const int step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < height; y += step[pass])
                    order.append(y);
        } else {
            for (int y = 0; y < height; ++y)
                order.append(y);
        }
        // After a clear code the table grows by one entry with every code but the first; the
        // codes widen when it reaches 2 << codeSize entries, so a clear follows every
        // 2^codeSize - 2 pixels and every code keeps codeSize + 1 bits.
        const int m = picture.codeSize;
        const int clear = 1 << m;
        const int bits = m + 1;
        // With a code size of 2, entries begin at 6 and two pixels add one, leaving the count at
        // 7, below the 8 that would widen the codes.
        const int perClear = qMax(1, clear - 2);
        GifCodes codes;
        auto put = [&](int code) { codes.put(code, bits); };
        // Starting at the limit forces a clear code before the first pixel.
        int sinceClear = perClear;
        for (int y : order) {
            for (int x = 0; x < width; ++x) {
                if (sinceClear == perClear) {
                    put(clear);
                    sinceClear = 0;
                }
                // Indices must be below the clear code, or they would be read as control or table
                // codes.
                put(uchar(picture.indices.at(qsizetype(y) * width + x)));
                ++sinceClear;
            }
        }
        put(clear + 1);
        gif.append(char(m));
        codes.appendBlocks(gif);
    }
    gif.append(char(0x3b));
    return gif;
}

QByteArray flatBmp(int width, int height, bool topDown, int rowsOfRuns)
{
    // Each row: runs of up to 255 pixels of colour 0, then the end of the line; the end of
    // the picture after the last.
    QByteArray row;
    // A width of 600 becomes runs of 255, 255 and 90.
    for (int left = width; left > 0; left -= 255)
        row.append(char(qMin(left, 255))).append(char(0));
    row.append(char(0)).append(char(0));
    // A negative rowsOfRuns means every row. A smaller number than the height ends the picture
    // early, although the header still gives the full height.
    const int rows = rowsOfRuns < 0 ? height : qMin(rowsOfRuns, height);
    QByteArray data;
    data.reserve(row.size() * rows + 2);
    for (int y = 0; y < rows; ++y)
        data.append(row);
    data.append(char(0)).append(char(1));

    return bmpFile(width, topDown ? -height : height, 8, 1, {flatColour(), 0u}, QByteArray(), data);
}

// Compresses a one-byte-per-pixel grey picture into a single zlib stream and stores that as it is,
// so memory use follows the packed size rather than width times height.
bool writeFlatTiff(const QString& path, quint32 width, quint32 height)
{
    QByteArray packed;
    z_stream z = {};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    std::vector<unsigned char> grey(size_t(1) << 20, 0x60);
    std::vector<unsigned char> out(size_t(1) << 16);
    quint64 left = quint64(width) * height;
    int result = Z_OK;
    do {
        const quint64 n = qMin<quint64>(left, grey.size());
        left -= n;
        // Each round feeds the same 1 MiB of grey from its start. 2500000 pixels take two full
        // rounds and one of 402848, and the last one finishes the stream.
        z.next_in = grey.data();
        z.avail_in = uInt(n);
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            result = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(reinterpret_cast<const char*>(out.data()), int(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return false;
    TiffWriting::Layout layout;
    layout.width = width;
    layout.height = height;
    layout.samplesPerPixel = 1;
    layout.photometric = PHOTOMETRIC_MINISBLACK;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    return TiffWriting::writeWhole(TiffWriting::open(path, layout), packed, true);
}

// Writes the file header, the 40-byte information header, afterHeader, the colour table and then
// data, unchanged. Any row padding or run coding must already be in data. A negative height, kept
// as two's complement, marks rows stored from the top down.
QByteArray bmpFile(int width, int height, int bits, int compression, const QList<QRgb>& table,
                   const QByteArray& afterHeader, const QByteArray& data)
{
    // Where the pixels begin: with two colours and nothing after the header, 14 + 40 + 8 = 62.
    const quint32 offset = 14 + 40 + quint32(afterHeader.size()) + quint32(table.size()) * 4;
    QByteArray bmp("BM");
    appendLittle(bmp, offset + quint32(data.size()), 4);
    appendLittle(bmp, 0, 4);
    appendLittle(bmp, offset, 4);
    appendLittle(bmp, 40, 4);
    appendLittle(bmp, quint32(width), 4);
    appendLittle(bmp, quint32(height), 4);
    appendLittle(bmp, 1, 2);
    appendLittle(bmp, quint32(bits), 2);
    appendLittle(bmp, quint32(compression), 4);
    appendLittle(bmp, quint32(data.size()), 4);
    appendLittle(bmp, 2835, 4);
    appendLittle(bmp, 2835, 4);
    appendLittle(bmp, quint32(table.size()), 4);
    appendLittle(bmp, 0, 4);
    bmp.append(afterHeader);
    for (QRgb c : table)
        appendLittle(bmp, c & 0xffffffu, 4);
    return bmp + data;
}

// Writes the standard set of files into dir, creating it if needed. Results are combined with &=,
// which does not short-circuit, so one failure does not stop the later files and still makes the
// result false.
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
    // The Exif segment goes in front, so a reader passes it before the ICC parts.
    segs.prepend(segment(0xE1, exifBlock(false, QStringLiteral("2011:11:11 11:11:11"))));
    ok &= writeFile(path("icc_multi.jpg"), insertAfterSoi(red, segs));

    const QByteArray exif = segment(0xE1, exifBlock(false, QStringLiteral("2012:12:12 12:12:12")));
    // Two complete JPEGs one after the other, red then blue, so the colour tells which one was
    // decoded.
    ok &= writeFile(path("pair.mpo"), insertAfterSoi(red, {exif}) + insertAfterSoi(blue, {exif}));

    ok &= writeTiff(path("profile.tif"), 8, 6, fakeProfile(500, 3));

    const QByteArray full = encodeJpeg(gradient(64, 48));
    // Keeps the first 60 percent of the bytes; the headers come first in a JPEG, so it is the end
    // of the file that is lost.
    ok &= writeFile(path("truncated.jpg"), full.left(full.size() * 6 / 10));

    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    ok &= writeFile(path("grey.jpg"), encodeJpeg(grey));
    return ok;
}

} // namespace ImageFixtures
