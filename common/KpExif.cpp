/*
 * Supplies the answers of a reader that has no Exif data, and the factory that hands out the
 * libexif-based one. The orientation and the date are derived here from data and value, so a
 * derived class that supplies those lookups gets both conversions with them. With the value
 * defined here, the date stays invalid.
 */
#include "KpExif.h"

#include "KpExifLibExif.h"

#include <QtCore/QDebug>

namespace KpPLUGIN {

KpExif::KpExif() = default;
KpExif::~KpExif() = default;

bool KpExif::setContent(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

bool KpExif::hasExif()
{
    return false;
}

bool KpExif::matches(unsigned long tag, const QString& expression)
{
    Q_UNUSED(tag);
    Q_UNUSED(expression);
    qWarning() << "KpExif::matches <-> WARN fails automatically";
    return false;
}

bool KpExif::matches(const QString& tagName, const QString& expression)
{
    Q_UNUSED(tagName);
    Q_UNUSED(expression);
    return false;
}

unsigned int KpExif::orientation()
{
    const QVariant v = data(tagOrientation);
    if (!v.isValid())
        return 0;
    // Exif numbers its orientations 1 to 8, so the 0 returned above cannot be mistaken for one.
    return v.toUInt();
}

QString KpExif::value(unsigned long tag)
{
    Q_UNUSED(tag);
    qWarning() << "KpExif::value <-> WARN returns empty string automatically. Should be overwritten.";
    return QString();
}

QDateTime KpExif::dateTimeOriginal()
{
    const QString text = value(tagDateTimeOriginal);
    if (text.isEmpty())
        return QDateTime();
    // Exif separates the date with colons too, as in "2024:03:09 14:05:00"; text of another shape
    // gives an invalid QDateTime, just as a missing tag does.
    return QDateTime::fromString(text, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

bool KpExif::isEnabled()
{
    return KpExifLibExif::isEnabled();
}

KpExif* KpExif::tryNew()
{
    // Each call makes a new object, which the caller has to delete.
    return new KpExifLibExif;
}

QString KpExif::existPattern(bool existing)
{
    return existing ? QStringLiteral("ExifEntryExisting") : QStringLiteral("ExifEntryNotExisting");
}

void KpExif::warnNonAscii(const QString& caller, unsigned long tag, int format,
                          const QString& expression)
{
    // The tag is printed in hex and decimal, for example 0x9003/36867, and noquote keeps the
    // joined pieces free of quotation marks.
    qWarning().noquote() << QStringLiteral("KpExif::warnNonAscii [from ") + caller
                                + QStringLiteral("] WARN non Ascii Exif tag")
                         << QStringLiteral("0x") + QString::number(qulonglong(tag), 16)
                                + QStringLiteral("/") + QString::number(qulonglong(tag))
                                + QStringLiteral("(Format=") + QString::number(format)
                                + QStringLiteral(") comparing with expression ") + expression
                                + QStringLiteral(" failes automatically.");
    qWarning() << "You can test non Ascii Exif tags only on" << existPattern(true) << "or"
               << existPattern(false);
}

} // namespace KpPLUGIN
