#include "KpMapReaders.h"

#include "KpImageLoader.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <cstring>
#include <memory>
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

// What follows a header that gives the picture's size: the size told (pictureSize; with
// header, the size alone and nothing more), the picture admitted by the size rule (rowBytes:
// the bytes a row takes in the file, 0 where they vary) and the target of its rows made. The
// target where the rows are to be read next; else null, and what to answer in *result.
std::unique_ptr<KpRowTarget> startPicture(const QString& path, quint64 width, quint64 height,
                                          quint64 rowBytes, const QSize& box, QSize* pictureSize,
                                          Header* header, Result* result)
{
    const QSize size = sizeOf(width, height);
    if (pictureSize)
        *pictureSize = size;
    *result = Result::Read;
    if (header) {
        header->size = size;
        header->alpha = false;
        return nullptr;
    }
    if (!KpImageLoader::admitSize("KpMapReaders", path, width, height, rowBytes)) {
        *result = Result::Oversized;
        return nullptr;
    }
    auto rows = std::make_unique<KpRowTarget>(size, box, opaqueBlack, false);
    if (!rows->isValid()) {
        *result = Result::Broken;
        return nullptr;
    }
    return rows;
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
    Result started = Result::Read;
    const std::unique_ptr<KpRowTarget> rows =
        startPicture(path, h.width, h.height, h.raw() ? h.rowBytes() : 0, box, pictureSize, header, &started);
    if (!rows)
        return started;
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
        complete = c >= 0 && readRawRows(in, h, rows.get(), scale.data());
    } else {
        complete = readPlainRows(in, h, rows.get(), scale.data());
    }
    if (!complete)
        noteCut(path, "the picture data ends early or breaks off");
    *image = rows->take();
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
    Result started = Result::Read;
    const std::unique_ptr<KpRowTarget> rows =
        startPicture(path, h.width, h.height, h.rowBytes(), box, pictureSize, header, &started);
    if (!rows)
        return started;
    const bool complete = readXbmRows(in, h, rows.get());
    if (!complete)
        noteCut(path, h.dataFollows ? "the list of values ends early or breaks off" : "the file ends before its values");
    *image = rows->take();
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

// The strings of a pixmap, in order: the text between each pair of double quotes (a quote
// after a backslash does not end one).  cut: the file ends inside the last of them.
QList<QByteArray> xpmStrings(const QByteArray& text, bool* cut)
{
    QList<QByteArray> strings;
    *cut = false;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = text.indexOf('"', at);
        if (open < 0)
            return strings;
        qsizetype close = open + 1;
        while (close < text.size() && text[close] != '"')
            close += text[close] == '\\' ? 2 : 1;
        if (close >= text.size()) {
            *cut = true;
            strings.append(text.mid(open + 1));
            return strings;
        }
        strings.append(text.mid(open + 1, close - open - 1));
        at = close + 1;
    }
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

QByteArray completedXpm(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || formatOf(file.peek(1024)) != Format::Xpm)
        return QByteArray();
    // The text is held whole, as the toolkit's reader reads it; no more than a band of it.
    if (quint64(file.size()) > KpImageLoader::maxBandBytes())
        return QByteArray();
    bool cutString = false;
    const QList<QByteArray> strings = xpmStrings(file.readAll(), &cutString);
    if (strings.isEmpty())
        return QByteArray();
    const QList<QByteArray> values = strings[0].simplified().split(' ');
    if (values.size() < 4)
        return QByteArray();
    bool ok[4];
    const int width = values[0].toInt(&ok[0]);
    const int height = values[1].toInt(&ok[1]);
    const int colours = values[2].toInt(&ok[2]);
    const int perPixel = values[3].toInt(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || width <= 0 || height <= 0 || colours <= 0 || perPixel <= 0
        || perPixel > 4 || width > 32767 || height > 32767
        || !KpImageLoader::withinSizeRule(quint64(width), quint64(height), quint64(width) * quint64(perPixel)))
        return QByteArray();
    // Every colour must be there, whole: a pixmap cut before its rows begin is complete up to
    // its colours at least.
    if (strings.size() < 1 + colours + (cutString ? 1 : 0))
        return QByteArray();
    const qsizetype rowsHeld = strings.size() - 1 - colours;
    const qsizetype rowBytes = qsizetype(width) * perPixel;
    if (rowsHeld >= height && !cutString && strings[colours + height].size() >= rowBytes)
        return QByteArray();   // whole: what the toolkit refuses of it is damage
    // A key no colour has.
    QSet<QByteArray> keys;
    for (int i = 1; i <= colours; ++i)
        keys.insert(strings[i].left(perPixel));
    QByteArray fillKey;
    for (int c = 0x23; c < 0x7f && fillKey.isEmpty(); ++c) {
        const QByteArray key(perPixel, char(c));
        if (c != '\\' && !keys.contains(key))
            fillKey = key;
    }
    if (fillKey.isEmpty())
        return QByteArray();
    QByteArray out("/* XPM */\nstatic char *completed[] = {\n\"");
    out += QByteArray::number(width) + ' ' + QByteArray::number(height) + ' ' + QByteArray::number(colours + 1)
           + ' ' + QByteArray::number(perPixel) + "\",\n";
    for (int i = 1; i <= colours; ++i)
        out += '"' + strings[i] + "\",\n";
    out += '"' + fillKey + " c #000000\",\n";
    for (int y = 0; y < height; ++y) {
        const qsizetype from = 1 + colours + y;
        QByteArray row = from < strings.size() ? strings[from].left(rowBytes) : QByteArray();
        row.truncate(row.size() / perPixel * perPixel);
        while (row.size() < rowBytes)
            row += fillKey;
        out += '"' + row + (y + 1 < height ? "\",\n" : "\"};\n");
    }
    return out;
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
