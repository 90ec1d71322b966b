/*
 * Looks up single tags in a picture's EXIF block through libexif and turns them into text, typed
 * values or yes/no answers. setContent loads a file into exifData, the one piece of state; entry
 * finds a tag in it, and value, data and matches build on that lookup. Without loaded data entry
 * returns null, so a question is answered as for a missing tag. libexif is loaded on demand, so
 * KpOnDemandLibraries::ensure has to succeed before the first call into it.
 */
#include "KpExifLibExif.h"

#include "KpOnDemandLibraries.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-tag.h>
#include <libexif/exif-utils.h>

#include <cstring>

namespace KpPLUGIN {

namespace {

// The first hit wins, so the order matters where directories reuse a number: tag 1 exists in both
// GPS and interoperability, and the GPS entry is the one returned.
const ExifIfd kSearchOrder[] = {EXIF_IFD_0, EXIF_IFD_1, EXIF_IFD_EXIF, EXIF_IFD_GPS,
                                EXIF_IFD_INTEROPERABILITY};

void countEntry(ExifEntry* entry, void* user)
{
    Q_UNUSED(entry);
    ++*static_cast<int*>(user);
}

// The user pointer carries hasExif's int counter through both callback levels.
void countContent(ExifContent* content, void* user)
{
    exif_content_foreach_entry(content, countEntry, user);
}

} // namespace

KpExifLibExif::KpExifLibExif() = default;

KpExifLibExif::~KpExifLibExif()
{
    clear();
}

bool KpExifLibExif::isEnabled()
{
    return true;
}

void KpExifLibExif::clear()
{
    // The null check also keeps the destructor away from libexif when no file was ever loaded.
    if (exifData) {
        exif_data_unref(exifData);
        exifData = nullptr;
    }
}

bool KpExifLibExif::setContent(const QString& path)
{
    // The old data goes first, so after a failed load the reader is empty instead of still
    // answering for the previous file.
    clear();
    if (!KpOnDemandLibraries::ensure(KpOnDemandLibraries::Exif))
        return false;
    exifData = exif_data_new_from_file(QFile::encodeName(path).constData());
    return exifData != nullptr;
}

bool KpExifLibExif::hasExif()
{
    if (!exifData)
        return false;
    int count = 0;
    // Entries are counted because a loaded block may hold none, which counts as no EXIF.
    exif_data_foreach_content(exifData, countContent, &count);
    return count > 0;
}

ExifEntry* KpExifLibExif::entry(unsigned long tag) const
{
    if (!exifData)
        return nullptr;
    for (ExifIfd ifd : kSearchOrder) {
        ExifEntry* e = exif_content_get_entry(exifData->ifd[ifd], ExifTag(tag));
        if (e)
            return e;
    }
    return nullptr;
}

QString KpExifLibExif::value(unsigned long tag)
{
    ExifEntry* e = entry(tag);
    if (!e)
        return QString();
    char buffer[1000];
    buffer[0] = '\0';
    // libexif formats the text for reading; what does not fit the buffer is cut off.
    const char* text = exif_entry_get_value(e, buffer, sizeof(buffer));
    if (!text)
        return QString();
    return QString::fromLatin1(text);
}

// Converts the first component of the entry by its format. The result is invalid when the tag is
// missing or its data is shorter than the format needs.
QVariant KpExifLibExif::data(unsigned long tag)
{
    ExifEntry* e = entry(tag);
    if (!e || !e->data)
        return QVariant();
    // Numbers keep the byte order the file declares: the bytes 00 06 are 6 in Motorola order but
    // 1536 in Intel order.
    const ExifByteOrder order = exif_data_get_byte_order(exifData);
    const unsigned char* d = e->data;
    const unsigned int size = e->size;
    auto need = [size](unsigned int n) { return size >= n; };

    switch (e->format) {
    case EXIF_FORMAT_BYTE:
        if (!need(1))
            return QVariant();
        return QVariant(QChar(d[0]));
    case EXIF_FORMAT_ASCII:
        // The stored text need not end in a null byte, so the length is bounded by the entry's
        // size.
        return QVariant(QString::fromLatin1(reinterpret_cast<const char*>(d),
                                            int(strnlen(reinterpret_cast<const char*>(d), size))));
    case EXIF_FORMAT_SHORT:
        if (!need(2))
            return QVariant();
        return QVariant(int(exif_get_short(d, order)));
    case EXIF_FORMAT_LONG:
        if (!need(4))
            return QVariant();
        return QVariant(static_cast<unsigned int>(exif_get_long(d, order)));
    case EXIF_FORMAT_RATIONAL: {
        if (!need(8))
            return QVariant();
        const ExifRational r = exif_get_rational(d, order);
        if (r.denominator == 0)
            return QVariant();   // no defined value
        // For example 1/200 gives 0.005.
        return QVariant(double(r.numerator) / double(r.denominator));
    }
    case EXIF_FORMAT_SSHORT:
        if (!need(2))
            return QVariant();
        return QVariant(int(exif_get_sshort(d, order)));
    case EXIF_FORMAT_SLONG:
        if (!need(4))
            return QVariant();
        return QVariant(int(exif_get_slong(d, order)));
    case EXIF_FORMAT_SRATIONAL: {
        if (!need(8))
            return QVariant();
        const ExifSRational r = exif_get_srational(d, order);
        if (r.denominator == 0)
            return QVariant();
        return QVariant(double(r.numerator) / double(r.denominator));
    }
    default:
        qDebug().noquote() << QStringLiteral("KpExifLibExif::entry --- Unsupported format ")
                                  + QString::fromLatin1(exif_format_get_name(e->format));
        // The tag is there but has no conversion here; true tells the caller so, unlike the
        // invalid value of a missing tag.
        return QVariant(true);
    }
}

QString KpExifLibExif::dataString(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
        // 1.0/200 becomes "0.005", but 4000000.0 becomes "4e+06", because six digits no longer
        // hold it.
        return QString::number(value.toDouble(), 'g', 6);
    case QMetaType::QString:
        return value.toString();
    default:
        qDebug() << "KpExifLibExif::dataString ---unexpected format";
        return QString();
    }
}

bool KpExifLibExif::matches(unsigned long tag, const QString& expression)
{
    ExifEntry* e = entry(tag);
    // The two existence patterns are compared before anything else, as they apply to every format
    // and must not be taken for regular expressions.
    if (expression == existPattern(true))
        return e != nullptr;
    if (expression == existPattern(false))
        return e == nullptr;
    if (!e)
        return false;
    if (e->format != EXIF_FORMAT_ASCII) {
        warnNonAscii(QStringLiteral("KpExifLibExif::matches"), tag, int(e->format), expression);
        return false;
    }
    const QString text = data(tag).toString();
    if (text.isEmpty())
        return false;
    // The expression has to cover the whole text: "abc" does not match "abcdef", while "abc.*"
    // does.
    const QRegularExpression re(QRegularExpression::anchoredPattern(expression));
    if (!re.isValid())
        return false;
    return re.match(text).hasMatch();
}

bool KpExifLibExif::matches(const QString& tagName, const QString& expression)
{
    // Without the library there is no picture data either: the tag is then none.
    const ExifTag tag = KpOnDemandLibraries::ensure(KpOnDemandLibraries::Exif)
                            ? exif_tag_from_name(tagName.toLatin1().constData())
                            : ExifTag(0);
    return matches(static_cast<unsigned long>(tag), expression);
}

} // namespace KpPLUGIN
