#ifndef KPZIPARCHIVE_H
#define KPZIPARCHIVE_H

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace KpPLUGIN {

// One entry of an archive's central directory, with the sizes and offset of its ZIP64 field
// applied.
struct KpZipEntry
{
    QByteArray rawName;
    quint16 madeBy = 0;
    quint16 flag = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 externalAttributes = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 localOffset = 0;

    // The name as the program reads it (KpZipArchive::decodeName); folders end in "/".
    QString name() const;
    // The entry was written on Unix and carries a Unix mode (type and permission bits).
    bool hasUnixMode() const;
    quint32 unixMode() const;
    bool isLink() const;
    // The name keeps the program's one rule for entry names (KpZipArchive::isSafeEntryName)
    // and holds no NUL byte.
    bool hasSafeName() const;
};

// The program's one reader of ZIP archives, shared by the main library and the editor plug-in,
// so that what an archive is checked for and what is unpacked from it are read alike: the end
// record (and its ZIP64 form), the central directory, and for each entry its local header and
// data (stored or deflated).  Data that precedes the archive (self-extracting archives) is
// allowed.  Sizes come from the central directory, so entries written with a data descriptor
// (sizes after the data) read as any other.
class KpZipArchive
{
public:
    // Why an entry could not be unpacked.  Refused: the caller's write bound said no.
    enum class Failure { Unreadable, Damaged, Checksum, Write, Refused };
    static const int defaultMaximumEntries = 100000;

    explicit KpZipArchive(const QString& path);
    ~KpZipArchive();
    KpZipArchive(const KpZipArchive&) = delete;
    KpZipArchive& operator=(const KpZipArchive&) = delete;

    bool open();
    qint64 size() const;

    // The entries of the central directory; false when the archive is damaged or has more
    // entries than allowed (tooMany set, count tells how many it declares).
    bool readDirectory(QList<KpZipEntry>& entries, int maximumEntries, bool& tooMany, quint64& count);
    // Unpacks one entry into the device, each piece announced to mayWrite first; when it
    // fails, failure tells why.  The entry must not give more bytes than it declares.
    bool extract(const KpZipEntry& entry, QIODevice& out, const std::function<bool(qint64)>& mayWrite,
                 Failure& failure);

    // Names with the UTF-8 flag are UTF-8; without it, valid UTF-8 is read as UTF-8 and
    // anything else in code page 437.
    static QString decodeName(const QByteArray& raw, quint16 flag);
    // The one rule for entry names (without the "/" that ends a folder's name): a relative
    // path, no drive, no backslash, no empty, "." or ".." part, no control character.
    static bool isSafeEntryName(const QString& name);

private:
    bool readAt(qint64 pos, qint64 length, QByteArray& bytes);

    QFile m_file;
    qint64 m_shift = 0;   // bytes before the archive
};

} // namespace KpPLUGIN

#endif // KPZIPARCHIVE_H
