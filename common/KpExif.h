#ifndef KPEXIF_H
#define KPEXIF_H

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace KpPLUGIN {

// Reads the EXIF block of a picture file and answers questions about single tags.  Callers
// get a reader from tryNew, give it a file with setContent and then ask; a reader without
// content answers every question as for a missing tag.
class KpExif
{
public:
    virtual ~KpExif();

    virtual bool setContent(const QString& path);
    virtual bool hasExif();
    virtual bool matches(unsigned long tag, const QString& expression);
    virtual bool matches(const QString& tagName, const QString& expression);
    virtual unsigned int orientation();
    virtual QVariant data(unsigned long tag) = 0;
    virtual QString value(unsigned long tag);

    // Tag 36867 parsed with "yyyy:MM:dd HH:mm:ss"; invalid when missing or malformed.
    QDateTime dateTimeOriginal();

    static bool isEnabled();
    // A new reader without content, owned by the caller.
    static KpExif* tryNew();
    // "ExifEntryExisting" for true, "ExifEntryNotExisting" for false.
    static QString existPattern(bool existing);
    static void warnNonAscii(const QString& caller, unsigned long tag, int format,
                             const QString& expression);

    static const unsigned long tagDateTimeOriginal = 36867;
    static const unsigned long tagOrientation = 274;

protected:
    KpExif();
};

} // namespace KpPLUGIN

#endif // KPEXIF_H
