#ifndef KPEXIFLIBEXIF_H
#define KPEXIFLIBEXIF_H

#include "KpExif.h"

struct _ExifData;
struct _ExifEntry;

namespace KpPLUGIN {

// The EXIF reader on libexif.
class KpExifLibExif : public KpExif
{
public:
    KpExifLibExif();
    ~KpExifLibExif() override;

    bool setContent(const QString& path) override;
    bool hasExif() override;
    bool matches(unsigned long tag, const QString& expression) override;
    bool matches(const QString& tagName, const QString& expression) override;
    QVariant data(unsigned long tag) override;
    QString value(unsigned long tag) override;

    static bool isEnabled();
    // The text of a value for matching: integers in decimal, doubles with six significant
    // digits, text as it is; a null string (and a log line) for anything else.
    static QString dataString(const QVariant& value);

private:
    KpExifLibExif(const KpExifLibExif&) = delete;
    KpExifLibExif& operator=(const KpExifLibExif&) = delete;

    _ExifEntry* entry(unsigned long tag) const;
    void clear();

    _ExifData* exifData = nullptr;
};

} // namespace KpPLUGIN

#endif // KPEXIFLIBEXIF_H
