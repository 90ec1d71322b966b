/*
 * Reads ZIP archives: it finds the central directory from the end of the file, turns its records
 * into entries and unpacks one entry at a time into a device. The file has to be opened first, and
 * the directory read before an entry is extracted, because that step sets the shift added to every
 * local offset. Sizes and checksum are taken from the central directory; the local header only
 * tells where the data begins. Names stay raw bytes in an entry and are decoded on request.
 * Extraction looks at neither name nor link type, so those questions are the caller's to ask.
 */
#include "KpZipArchive.h"

#include <QtCore/QStringDecoder>

#include <zlib.h>

namespace KpPLUGIN {

namespace {

const quint16 utf8NameFlag = 0x800;
const quint16 encryptedFlag = 0x1;
const quint32 inZip64Field = 0xffffffffu;
const quint16 storedMethod = 0;
const quint16 deflatedMethod = 8;
const unsigned unixHost = 3;
// Octal, as Unix file modes are written: the mask keeps the file type bits, and the second value
// is the type of a symbolic link.
const quint32 typeMask = 0170000;
const quint32 linkType = 0120000;
// The central directory of an archive is read whole; more than this is not a real archive.
const qint64 largestDirectory = 256 * 1024 * 1024;

// The upper half of code page 437, the code page of entry names without the UTF-8 flag.
const char16_t codePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Goes from the last byte to the first, so the bytes 50 4B give 0x4B50. The cast to uchar keeps
// bytes from 0x80 up from being sign-extended. The result has room for 8 bytes at most.
quint64 littleEndian(const char* bytes, int length)
{
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes[i]);
    return value;
}

// The ZIP64 extended information field (0x0001) holds 64-bit values for the size and offset
// fields that do not fit; their order is fixed (uncompressed size, compressed size, local header
// offset).  Writers differ in which of them they put there: a field marked 0xFFFFFFFF must be
// there, and when the field holds more values than marked fields, the values stand for all
// fields in the fixed order (some writers always write them).  False when a marked field has
// no value.
bool applyZip64Field(KpZipEntry& entry, const QByteArray& extra)
{
    bool needUncompressed = entry.uncompressedSize == inZip64Field;
    bool needCompressed = entry.compressedSize == inZip64Field;
    bool needOffset = entry.localOffset == inZip64Field;
    int pos = 0;
    while (pos + 4 <= extra.size()) {
        const int id = int(littleEndian(extra.constData() + pos, 2));
        const int length = int(littleEndian(extra.constData() + pos + 2, 2));
        pos += 4;
        // A field that runs past the end stops the walk; the entry is still accepted if no marked
        // value is missing.
        if (pos + length > extra.size())
            break;
        if (id == 0x0001) {
            // Whole 8-byte values only: a field of 28 bytes gives 3 values, and its last 4 bytes
            // are ignored.
            const int values = length / 8;
            const int marked = int(needUncompressed) + int(needCompressed) + int(needOffset);
            // With only the offset marked, a field of 8 bytes gives 1 value for 1 mark, and it
            // goes to the offset. A field of 24 bytes gives 3 values, so all three fields are set
            // and the offset takes the third.
            const bool all = values > marked;
            quint64* const fields[3] = { &entry.uncompressedSize, &entry.compressedSize, &entry.localOffset };
            bool* const wanted[3] = { &needUncompressed, &needCompressed, &needOffset };
            int next = 0;
            for (int i = 0; i < 3 && next < values; ++i) {
                if (all || *wanted[i]) {
                    *fields[i] = littleEndian(extra.constData() + pos + 8 * next, 8);
                    *wanted[i] = false;
                    // Moves on only when a value was used, so an unmarked field does not consume
                    // one.
                    ++next;
                }
            }
            break;
        }
        pos += length;
    }
    return !needUncompressed && !needCompressed && !needOffset;
}

} // namespace

KpZipArchive::KpZipArchive(const QString& path) : m_file(path) {}

KpZipArchive::~KpZipArchive() = default;

bool KpZipArchive::open()
{
    return m_file.open(QIODevice::ReadOnly);
}

qint64 KpZipArchive::size() const
{
    return m_file.size();
}

// Appends to the entries without clearing them, and a damaged record leaves those before it in the
// list. When tooMany is set, count holds the number the archive states.
bool KpZipArchive::readDirectory(QList<KpZipEntry>& entries, int maximumEntries, bool& tooMany, quint64& count)
{
    tooMany = false;
    const qint64 fileSize = m_file.size();
    if (fileSize < 22)
        return false;
    // The end record has 22 fixed bytes and a comment of at most 65535, so it must start within
    // this tail.
    const qint64 tailSize = qMin<qint64>(fileSize, 22 + 65535);
    QByteArray tail;
    if (!readAt(fileSize - tailSize, tailSize, tail))
        return false;
    qint64 endPos = -1;
    // Searched backwards, because a comment of unknown length may follow the record; the signature
    // nearest the end wins.
    for (qint64 i = tailSize - 22; i >= 0; --i) {
        if (littleEndian(tail.constData() + i, 4) == 0x06054b50u) {
            endPos = fileSize - tailSize + i;
            break;
        }
    }
    if (endPos < 0)
        return false;
    const char* end = tail.constData() + (endPos - (fileSize - tailSize));
    count = littleEndian(end + 10, 2);
    quint64 directorySize = littleEndian(end + 12, 4);
    quint64 directoryOffset = littleEndian(end + 16, 4);
    qint64 directoryEnd = endPos;
    // A ZIP64 end record, when its locator stands before the end record, holds the true
    // values, whatever the 16- and 32-bit fields say.
    QByteArray locator;
    if (endPos >= 20 && readAt(endPos - 20, 20, locator)
        && littleEndian(locator.constData(), 4) == 0x07064b50u) {
        const quint64 recordOffset = littleEndian(locator.constData() + 8, 8);
        QByteArray record;
        qint64 recordPos = -1;
        // At its stated place, or (data before the archive) right before the locator.
        for (const quint64 candidate : { recordOffset, quint64(endPos - 20 - 56) }) {
            // The record must fit before the locator. With fewer than 76 bytes in front of the end
            // record the second candidate wraps to a huge number, which readAt() refuses as a
            // negative position.
            if (candidate <= quint64(endPos - 20 - 56) && readAt(qint64(candidate), 56, record)
                && littleEndian(record.constData(), 4) == 0x06064b50u) {
                recordPos = qint64(candidate);
                break;
            }
        }
        // A locator without its record fails the archive; the 16- and 32-bit fields are not used
        // instead.
        if (recordPos < 0)
            return false;
        count = littleEndian(record.constData() + 32, 8);
        directorySize = littleEndian(record.constData() + 40, 8);
        directoryOffset = littleEndian(record.constData() + 48, 8);
        // The directory now has to end where the ZIP64 record begins, not at the end record.
        directoryEnd = recordPos;
    }
    // Tested before the directory is read, so a huge count costs no memory. A negative maximum
    // counts as 0.
    if (count > quint64(qMax(0, maximumEntries))) {
        tooMany = true;
        return false;
    }
    // The size is tested first so that the subtraction cannot wrap, and no sum is formed that
    // could overflow.
    if (directorySize > quint64(directoryEnd) || directoryOffset > quint64(directoryEnd) - directorySize
        || qint64(directorySize) > largestDirectory)
        return false;
    // Data in front of the archive moves everything by the same distance. With a directory that
    // ends at 1500, a stated offset of 900 and a size of 100, the shift is 500 and the directory
    // is read at 1400. The test above keeps it from being negative.
    m_shift = directoryEnd - qint64(directoryOffset + directorySize);
    QByteArray directory;
    if (!readAt(qint64(directoryOffset) + m_shift, qint64(directorySize), directory))
        return false;
    int pos = 0;
    for (quint64 n = 0; n < count; ++n) {
        if (pos + 46 > directory.size() || littleEndian(directory.constData() + pos, 4) != 0x02014b50u)
            return false;
        const char* h = directory.constData() + pos;
        KpZipEntry entry;
        entry.madeBy = quint16(littleEndian(h + 4, 2));
        entry.flag = quint16(littleEndian(h + 8, 2));
        entry.method = quint16(littleEndian(h + 10, 2));
        entry.crc = quint32(littleEndian(h + 16, 4));
        entry.compressedSize = littleEndian(h + 20, 4);
        entry.uncompressedSize = littleEndian(h + 24, 4);
        const int nameLength = int(littleEndian(h + 28, 2));
        const int extraLength = int(littleEndian(h + 30, 2));
        const int commentLength = int(littleEndian(h + 32, 2));
        entry.externalAttributes = quint32(littleEndian(h + 38, 4));
        entry.localOffset = littleEndian(h + 42, 4);
        // Each of the three lengths is at most 65535 and the directory is limited in size, so the
        // sum fits an int.
        if (pos + 46 + nameLength + extraLength + commentLength > directory.size())
            return false;
        entry.rawName = directory.mid(pos + 46, nameLength);
        if (!applyZip64Field(entry, directory.mid(pos + 46 + nameLength, extraLength)))
            return false;
        entries.append(entry);
        pos += 46 + nameLength + extraLength + commentLength;
    }
    return true;
}

// The failure is set ahead of each stage, so a plain "return false" reports the stage it stands
// in. It means something only when the answer is false. The device may already hold part of the
// entry by then.
bool KpZipArchive::extract(const KpZipEntry& entry, QIODevice& out, const std::function<bool(qint64)>& mayWrite,
                       Failure& failure)
{
    failure = Failure::Unreadable;
    if ((entry.flag & encryptedFlag) || (entry.method != storedMethod && entry.method != deflatedMethod))
        return false;
    QByteArray local;
    // Compared while still unsigned, so the conversion to a signed position below cannot turn
    // negative.
    if (entry.localOffset > quint64(m_file.size()))
        return false;
    const qint64 localPos = m_shift + qint64(entry.localOffset);
    if (!readAt(localPos, 30, local)
        || littleEndian(local.constData(), 4) != 0x04034b50u)
        return false;
    // The name and extra lengths are read from the local header, since its extra field may differ
    // in length from the one in the directory.
    qint64 dataPos = localPos + 30 + qint64(littleEndian(local.constData() + 26, 2))
                     + qint64(littleEndian(local.constData() + 28, 2));
    if (entry.compressedSize > quint64(m_file.size()) || dataPos > m_file.size() - qint64(entry.compressedSize))
        return false;
    failure = Failure::Damaged;
    if (!m_file.seek(dataPos))
        return false;
    if (entry.method == storedMethod && entry.compressedSize != entry.uncompressedSize)
        return false;
    z_stream stream = {};
    // Negative window bits tell zlib to expect raw deflate data, without a zlib header, as ZIP
    // stores it.
    if (entry.method == deflatedMethod && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    // Frees the inflate state on every way out of the method. It is inactive for stored entries,
    // for which no state was set up.
    struct StreamEnd
    {
        z_stream* stream;
        bool active;
        ~StreamEnd()
        {
            if (active)
                inflateEnd(stream);
        }
    } streamEnd{ &stream, entry.method == deflatedMethod };
    QByteArray in(65536, Qt::Uninitialized);
    QByteArray outBuffer(65536, Qt::Uninitialized);
    quint64 left = entry.compressedSize;
    quint64 produced = 0;
    uLong crc = crc32(0, nullptr, 0);
    // An empty stored entry is complete at once; in the loop it would be taken for data that ends
    // early.
    bool finished = entry.method == storedMethod && left == 0;
    // Both methods pass their output through here. A piece is counted, then put to the caller,
    // then added to the checksum and written, so a refused piece never reaches the device.
    auto deliver = [&](const char* data, qint64 length) {
        // The sizes in the directory were checked against the limits: no entry writes more.
        produced += quint64(length);
        if (produced > entry.uncompressedSize) {
            failure = Failure::Damaged;
            return false;
        }
        // The caller is given the length of this piece, not the running total.
        if (!mayWrite(length)) {
            failure = Failure::Refused;
            return false;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(length));
        if (out.write(data, length) != length) {
            failure = Failure::Write;
            return false;
        }
        return true;
    };
    while (!finished) {
        if (left == 0)
            return false;   // the deflated data ends before its end mark
        const qint64 chunk = qint64(qMin<quint64>(left, quint64(in.size())));
        if (m_file.read(in.data(), chunk) != chunk)
            return false;
        left -= quint64(chunk);
        if (entry.method == storedMethod) {
            if (!deliver(in.constData(), chunk))
                return false;
            finished = left == 0;
            continue;
        }
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(chunk);
        // One chunk can unpack to many buffers. The loop goes on while input is left or the buffer
        // came back full, since zlib may then hold more output.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(outBuffer.data());
            stream.avail_out = uInt(outBuffer.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            const qint64 got = outBuffer.size() - qint64(stream.avail_out);
            if (got > 0 && !deliver(outBuffer.constData(), got))
                return false;
            if (status == Z_STREAM_END) {
                finished = true;
                break;
            }
            // No progress without more input, for instance when the last output filled the buffer
            // exactly: not an error, the next chunk is read.
            if (status == Z_BUF_ERROR && got == 0)
                break;
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    }
    // Catches an entry that unpacks to too little; too much was already stopped in deliver.
    if (produced != entry.uncompressedSize)
        return false;
    if (crc != entry.crc) {
        failure = Failure::Checksum;
        return false;
    }
    return true;
}

// Gives the whole range or false. The length is compared with what remains after pos, so no sum
// can overflow.
bool KpZipArchive::readAt(qint64 pos, qint64 length, QByteArray& bytes)
{
    if (pos < 0 || length < 0 || pos > m_file.size() || length > m_file.size() - pos || !m_file.seek(pos))
        return false;
    bytes = m_file.read(length);
    return bytes.size() == length;
}

// Names with the UTF-8 flag are UTF-8.  Archivers that leave the flag out (macOS, many Unix
// tools) still write UTF-8, so a name whose bytes are valid UTF-8 is read so; anything else is
// code page 437, the old default of the format (a byte sequence of code page 437 letters is
// hardly ever valid UTF-8).
QString KpZipArchive::decodeName(const QByteArray& raw, quint16 flag)
{
    if (flag & utf8NameFlag)
        return QString::fromUtf8(raw);
    // Stateless makes a sequence cut off at the end of the name an error, instead of being held
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(raw);
    if (!utf8.hasError())
        return asUtf8;
    QString name;
    name.reserve(raw.size());
    for (const char c : raw) {
        const uchar byte = uchar(c);
        // The table starts at 0x80: byte 0x81 takes index 1, U+00FC.
        name += byte < 0x80 ? QChar(byte) : QChar(codePage437[byte - 0x80]);
    }
    return name;
}

bool KpZipArchive::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // A drive prefix such as "C:".
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // Empty parts are kept by the split, so "a//b" and "a/" are both refused.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return false;
        }
    }
    return true;
}

QString KpZipEntry::name() const
{
    return KpZipArchive::decodeName(rawName, flag);
}

bool KpZipEntry::hasUnixMode() const
{
    // The high byte names the system that made the entry: 0x031E gives 3.
    return (madeBy >> 8) == unixHost;
}

quint32 KpZipEntry::unixMode() const
{
    // The mode is in the upper 16 bits: 0xA1FF0000 gives 0xA1FF, octal 120777, a link. Entries
    // from other systems answer 0.
    return hasUnixMode() ? externalAttributes >> 16 : 0;
}

bool KpZipEntry::isLink() const
{
    return hasUnixMode() && (unixMode() & typeMask) == linkType;
}

bool KpZipEntry::hasSafeName() const
{
    QString decoded = name();
    // A folder entry ends in a slash, which would count as an empty last part. Only one is taken
    // off: "a/" passes as "a", while "a//" is still refused.
    if (decoded.endsWith(QLatin1Char('/')))
        decoded.chop(1);
    return !rawName.contains('\0') && KpZipArchive::isSafeEntryName(decoded);
}

} // namespace KpPLUGIN
