#include "KpMapReaders.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <cstring>
#include <vector>

namespace KpMapReaders {
namespace {

using KpRowReaders::Header;
using KpRowReaders::Result;

const QRgb opaqueBlack = 0xff000000u;
const QRgb opaqueWhite = 0xffffffffu;
// Numbers of a header are kept up to this value; a larger one is as far beyond the size rule.
const quint64 numberCap = quint64(1) << 40;
// The text of an X bitmap or pixmap before its data is at most this long.
const int textHeaderLimit = 65536;

void noteCut(const QString& path, const char* why)
{
    qWarning().noquote() << QStringLiteral("KpMapReaders --- WARNING: %1 is damaged (%2); the part "
                                           "it lacks is filled.")
                                .arg(path, QString::fromLatin1(why));
}

QSize sizeOf(quint64 width, quint64 height)
{
    return QSize(int(qMin<quint64>(width, 0x7fffffff)), int(qMin<quint64>(height, 0x7fffffff)));
}

bool isBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

int hexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a file, buffered.
class Source
{
public:
    explicit Source(QIODevice* device) : myDevice(device) {}
    // The next byte without taking it, or -1 at the end of the file.
    int peek()
    {
        if (at == filled && !fill())
            return -1;
        return uchar(buffer[at]);
    }
    int next()
    {
        const int c = peek();
        if (c >= 0)
            ++at;
        return c;
    }
    // Up to n bytes into out; fewer at the end of the file.
    qint64 read(uchar* out, qint64 n)
    {
        qint64 done = 0;
        while (done < n) {
            if (at == filled && !fill())
                break;
            const qint64 part = qMin(n - done, filled - at);
            std::memcpy(out + done, buffer + at, size_t(part));
            at += part;
            done += part;
        }
        return done;
    }

private:
    bool fill()
    {
        filled = myDevice->read(buffer, sizeof(buffer));
        at = 0;
        if (filled <= 0) {
            filled = 0;
            return false;
        }
        return true;
    }

    QIODevice* myDevice;
    char buffer[65536];
    qint64 filled = 0;
    qint64 at = 0;
};

// ---- portable maps ---------------------------------------------------------------------------

// Skips blanks and comments ("#" to the end of the line); the next byte, not taken, or -1.
int skipBlanks(Source& in)
{
    for (;;) {
        int c = in.peek();
        if (c < 0)
            return c;
        if (isBlank(c)) {
            in.next();
            continue;
        }
        if (c != '#')
            return c;
        do
            c = in.next();
        while (c >= 0 && c != '\n' && c != '\r');
    }
}

enum class Number { Read, End, Bad };

// A decimal number after blanks and comments; the byte after it is not taken.
Number number(Source& in, quint64* value)
{
    int c = skipBlanks(in);
    if (c < 0)
        return Number::End;
    if (!isDigit(c))
        return Number::Bad;
    quint64 v = 0;
    while (isDigit(c = in.peek())) {
        in.next();
        v = qMin(v * 10 + quint64(c - '0'), numberCap);
    }
    *value = v;
    return Number::Read;
}

struct PnmHeader
{
    int kind = 0;          // 1 to 6, as the magic number says
    quint64 width = 0;
    quint64 height = 0;
    quint32 maxval = 1;
    bool raw() const { return kind >= 4; }
    bool bilevel() const { return kind == 1 || kind == 4; }
    bool colour() const { return kind == 3 || kind == 6; }
    int sampleBytes() const { return maxval > 255 ? 2 : 1; }
    // A row as a raw file stores it.
    quint64 rowBytes() const
    {
        if (bilevel())
            return (width + 7) / 8;
        return width * quint64(colour() ? 3 : 1) * quint64(sampleBytes());
    }
};

// The header up to the first byte of the pixels; Broken when it is damaged or cut.
Result readPnmHeader(Source& in, PnmHeader* h)
{
    if (in.next() != 'P')
        return Result::Unsupported;
    const int kind = in.next() - '0';
    if (kind < 1 || kind > 6)
        return Result::Unsupported;
    h->kind = kind;
    quint64 maxval = 1;
    if (number(in, &h->width) != Number::Read || number(in, &h->height) != Number::Read)
        return Result::Broken;
    if (!h->bilevel() && number(in, &maxval) != Number::Read)
        return Result::Broken;
    if (h->width == 0 || h->height == 0 || maxval == 0 || maxval > 65535)
        return Result::Broken;
    h->maxval = quint32(maxval);
    return Result::Read;
}

// The rows of a raw map; false when the file ends before the last.
bool readRawRows(Source& in, const PnmHeader& h, KpRowTarget* target, const uchar* scale)
{
    const int width = int(h.width);
    const int height = int(h.height);
    const qint64 rowBytes = qint64(h.rowBytes());
    std::vector<uchar> bytes(static_cast<size_t>(rowBytes));
    std::vector<QRgb> pixels(static_cast<size_t>(width));
    const int channels = h.colour() ? 3 : 1;
    const int sampleBytes = h.sampleBytes();
    const int pixelBytes = channels * sampleBytes;
    for (int y = 0; y < height; ++y) {
        const qint64 got = in.read(bytes.data(), rowBytes);
        int whole = 0;
        if (h.bilevel()) {
            whole = int(qMin<qint64>(width, got * 8));
            for (int x = 0; x < whole; ++x)
                pixels[size_t(x)] = (bytes[size_t(x >> 3)] & (0x80 >> (x & 7))) ? opaqueBlack : opaqueWhite;
        } else {
            whole = int(got / pixelBytes);
            const uchar* p = bytes.data();
            auto sample = [&p, sampleBytes, &h, scale]() {
                quint32 v = *p++;
                if (sampleBytes == 2)
                    v = (v << 8) | *p++;
                return scale[qMin(v, h.maxval)];
            };
            for (int x = 0; x < whole; ++x) {
                if (channels == 3) {
                    const int r = sample();
                    const int g = sample();
                    const int b = sample();
                    pixels[size_t(x)] = qRgb(r, g, b);
                } else {
                    const int v = sample();
                    pixels[size_t(x)] = qRgb(v, v, v);
                }
            }
        }
        if (whole > 0)
            target->putRow(y, pixels.data(), 0, whole);
        if (got < rowBytes)
            return false;
    }
    return true;
}

// The rows of a plain map (numbers as text); false when the file ends, or holds what is no
// number, before the last.
bool readPlainRows(Source& in, const PnmHeader& h, KpRowTarget* target, const uchar* scale)
{
    const int width = int(h.width);
    const int height = int(h.height);
    std::vector<QRgb> pixels(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool ok = true;
            if (h.bilevel()) {
                // One digit a pixel, blanks between them or not.
                const int c = skipBlanks(in);
                ok = c == '0' || c == '1';
                if (ok) {
                    in.next();
                    pixels[size_t(x)] = c == '1' ? opaqueBlack : opaqueWhite;
                }
            } else {
                int v[3] = {0, 0, 0};
                const int channels = h.colour() ? 3 : 1;
                for (int i = 0; ok && i < channels; ++i) {
                    quint64 value = 0;
                    ok = number(in, &value) == Number::Read;
                    v[i] = scale[qMin<quint64>(value, h.maxval)];
                }
                if (ok)
                    pixels[size_t(x)] = channels == 3 ? qRgb(v[0], v[1], v[2]) : qRgb(v[0], v[0], v[0]);
            }
            if (!ok) {
                if (x > 0)
                    target->putRow(y, pixels.data(), 0, x);
                return false;
            }
        }
        target->putRow(y, pixels.data(), 0, width);
    }
    return true;
}

Result readPnm(Source& in, const QString& path, const QSize& box, QImage* image, QSize* pictureSize,
               Header* header)
{
    PnmHeader h;
    const Result head = readPnmHeader(in, &h);
    if (head != Result::Read)
        return head;
    const QSize size = sizeOf(h.width, h.height);
    if (pictureSize)
        *pictureSize = size;
    if (header) {
        header->size = size;
        header->alpha = false;
        return Result::Read;
    }
    if (!KpImageLoader::admitSize("KpMapReaders", path, h.width, h.height, h.raw() ? h.rowBytes() : 0))
        return Result::Oversized;
    KpRowTarget rows(size, box, opaqueBlack, false);
    if (!rows.isValid())
        return Result::Broken;
    // Every sample brought to 8 bits, rounded.
    std::vector<uchar> scale(size_t(h.maxval) + 1);
    for (quint32 v = 0; v <= h.maxval; ++v)
        scale[v] = uchar((v * 255 + h.maxval / 2) / h.maxval);
    bool complete = false;
    if (h.raw()) {
        // A single blank ends the header.
        const int c = in.next();
        if (c >= 0 && !isBlank(c))
            return Result::Broken;
        complete = c >= 0 && readRawRows(in, h, &rows, scale.data());
    } else {
        complete = readPlainRows(in, h, &rows, scale.data());
    }
    if (!complete)
        noteCut(path, "the picture data ends early or breaks off");
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

// ---- X bitmaps -------------------------------------------------------------------------------

// Skips blanks and C comments; the next byte, not taken, or -1.  A comment that does not end
// ends the file.
int skipCode(Source& in)
{
    for (;;) {
        const int c = in.peek();
        if (c < 0)
            return c;
        if (isBlank(c)) {
            in.next();
            continue;
        }
        if (c != '/')
            return c;
        in.next();
        if (in.peek() != '*')
            return '/';
        in.next();
        int last = 0;
        for (int d = in.next();; d = in.next()) {
            if (d < 0)
                return -1;
            if (last == '*' && d == '/')
                break;
            last = d;
        }
    }
}

struct XbmHeader
{
    quint64 width = 0;
    quint64 height = 0;
    bool dataFollows = false; // the text reached the opening brace of the values
    quint64 rowBytes() const { return (width + 7) / 8; }
};

// The decimal number a #define gives, or 0.
quint64 defineValue(const QByteArray& text)
{
    quint64 v = 0;
    for (char c : text) {
        if (!isDigit(c))
            return 0;
        v = qMin(v * 10 + quint64(c - '0'), numberCap);
    }
    return v;
}

// The #define lines and the declaration up to the opening brace of the values.  Broken when
// the width or the height is missing, or the text before the values is too long.
Result readXbmHeader(Source& in, XbmHeader* h)
{
    QByteArray text;
    for (;;) {
        const int c = in.next();
        if (c < 0)
            break;
        if (c == '{') {
            h->dataFollows = true;
            break;
        }
        if (text.size() >= textHeaderLimit)
            return Result::Broken;
        text.append(char(c));
    }
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 3 || words[0] != "#define")
            continue;
        const QByteArray& name = words[1];
        if (name == "width" || name.endsWith("_width"))
            h->width = defineValue(words[2]);
        else if (name == "height" || name.endsWith("_height"))
            h->height = defineValue(words[2]);
    }
    if (h->width == 0 || h->height == 0)
        return Result::Broken;
    return Result::Read;
}

enum class Value { Read, End, Bad };

// The next value of the list: a hexadecimal ("0x..") or decimal number after blanks, comments
// and commas; End at the closing brace.
Value xbmValue(Source& in, quint32* value)
{
    int c = 0;
    for (;;) {
        c = skipCode(in);
        if (c != ',')
            break;
        in.next();
    }
    if (c < 0)
        return Value::Bad;
    if (c == '}')
        return Value::End;
    if (!isDigit(c))
        return Value::Bad;
    in.next();
    quint32 v = 0;
    int digits = 0;
    if (c == '0' && (in.peek() == 'x' || in.peek() == 'X')) {
        in.next();
        for (int d; (d = hexValue(in.peek())) >= 0; ++digits) {
            in.next();
            v = ((v << 4) | quint32(d)) & 0xffu;
        }
        if (digits == 0)
            return Value::Bad;
    } else {
        v = quint32(c - '0');
        while (isDigit(c = in.peek())) {
            in.next();
            v = (v * 10 + quint32(c - '0')) & 0xffu;
        }
    }
    *value = v;
    return Value::Read;
}

bool readXbmRows(Source& in, const XbmHeader& h, KpRowTarget* target)
{
    const int width = int(h.width);
    const int height = int(h.height);
    const int rowBytes = int(h.rowBytes());
    std::vector<uchar> bytes(static_cast<size_t>(rowBytes));
    std::vector<QRgb> pixels(static_cast<size_t>(width));
    auto put = [&](int y, int count) {
        for (int x = 0; x < count; ++x)
            pixels[size_t(x)] = (bytes[size_t(x >> 3)] & (1 << (x & 7))) ? opaqueBlack : opaqueWhite;
        if (count > 0)
            target->putRow(y, pixels.data(), 0, count);
    };
    if (!h.dataFollows)
        return false;
    for (int y = 0; y < height; ++y) {
        int got = 0;
        while (got < rowBytes) {
            quint32 v = 0;
            if (xbmValue(in, &v) != Value::Read) {
                put(y, qMin(width, got * 8));
                return false;
            }
            bytes[size_t(got++)] = uchar(v);
        }
        put(y, width);
    }
    return true;
}

Result readXbm(Source& in, const QString& path, const QSize& box, QImage* image, QSize* pictureSize,
               Header* header)
{
    XbmHeader h;
    const Result head = readXbmHeader(in, &h);
    if (head != Result::Read)
        return head;
    const QSize size = sizeOf(h.width, h.height);
    if (pictureSize)
        *pictureSize = size;
    if (header) {
        header->size = size;
        header->alpha = false;
        return Result::Read;
    }
    if (!KpImageLoader::admitSize("KpMapReaders", path, h.width, h.height, h.rowBytes()))
        return Result::Oversized;
    KpRowTarget rows(size, box, opaqueBlack, false);
    if (!rows.isValid())
        return Result::Broken;
    const bool complete = readXbmRows(in, h, &rows);
    if (!complete)
        noteCut(path, h.dataFollows ? "the list of values ends early or breaks off" : "the file ends before its values");
    *image = rows.take();
    return complete ? Result::Read : Result::Cut;
}

// ---- X pixmaps: the size alone -----------------------------------------------------------------

// "<width> <height> <colours> <characters a pixel>" in the first string of the file.
Result readXpm(Source& in, const QString& path, Header* header)
{
    if (header)
        return Result::Unsupported;
    int c = 0;
    for (int n = 0; (c = in.next()) >= 0 && c != '"'; ++n) {
        if (n >= textHeaderLimit)
            return Result::Unsupported;
    }
    quint64 values[4] = {0, 0, 0, 0};
    for (quint64& value : values) {
        while (in.peek() == ' ' || in.peek() == '\t')
            in.next();
        if (!isDigit(in.peek()))
            return Result::Unsupported;   // the toolkit tells what is wrong with it
        while (isDigit(c = in.peek())) {
            in.next();
            value = qMin(value * 10 + quint64(c - '0'), numberCap);
        }
    }
    if (values[0] == 0 || values[1] == 0)
        return Result::Unsupported;
    if (!KpImageLoader::admitSize("KpMapReaders", path, values[0], values[1],
                                  values[0] * qMax<quint64>(values[3], 1)))
        return Result::Oversized;
    // The toolkit's reader takes no pixmap of more than 32767 pixels a side: such a picture is
    // too large for this program, as one beyond the size rule is.
    if (values[0] > 32767 || values[1] > 32767) {
        qWarning().noquote() << QStringLiteral("KpMapReaders --- WARNING: refusing %1 x %2 pixels in %3 "
                                               "(more than 32767 a side)")
                                    .arg(values[0]).arg(values[1]).arg(path);
        KpImageLoader::noteOversized(values[0], values[1]);
        return Result::Oversized;
    }
    return Result::Unsupported;
}

Result readAny(const QString& path, const QSize& box, QImage* image, QSize* pictureSize, Header* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::Unsupported;
    const Format format = formatOf(file.peek(1024));
    if (format == Format::None)
        return Result::Unsupported;
    Source in(&file);
    switch (format) {
    case Format::Pnm:
        return readPnm(in, path, box, image, pictureSize, header);
    case Format::Xbm:
        return readXbm(in, path, box, image, pictureSize, header);
    case Format::Xpm:
        return readXpm(in, path, header);
    case Format::None:
        break;
    }
    return Result::Unsupported;
}

} // namespace

Format formatOf(const QByteArray& head)
{
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
        && (isBlank(uchar(head[2])) || head[2] == '#'))
        return Format::Pnm;
    // Blanks and comments may come first in the text formats.
    qsizetype at = 0;
    for (;;) {
        while (at < head.size() && isBlank(uchar(head[at])))
            ++at;
        if (head.mid(at).startsWith("/* XPM */"))
            return Format::Xpm;
        if (head.mid(at).startsWith("/*")) {
            const qsizetype end = head.indexOf("*/", at + 2);
            if (end < 0)
                return Format::None;
            at = end + 2;
            continue;
        }
        break;
    }
    if (head.mid(at).startsWith("#define"))
        return Format::Xbm;
    return Format::None;
}

Format formatOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Format::None;
    return formatOf(file.read(1024));
}

KpRowReaders::Result readHeader(const QString& path, KpRowReaders::Header* header)
{
    return readAny(path, QSize(), nullptr, nullptr, header);
}

KpRowReaders::Result read(const QString& path, const QSize& thumbBox, QImage* image, QSize* pictureSize)
{
    return readAny(path, thumbBox, image, pictureSize, nullptr);
}

} // namespace KpMapReaders
