#ifndef KPTESTZIPWRITER_H
#define KPTESTZIPWRITER_H

// Test archives written with minizip, shared by the tests of the program and of the editor
// (their support libraries cannot link each other, so this lives in a header of its own).

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

#include <zip.h>

namespace KpTestZip {

// One entry: a name ending in "/" is a folder; the mode is the Unix mode kept in the entry's
// external attributes (0120777 marks a symbolic link to its data, 040755 a folder).
struct Entry
{
    QByteArray name;
    QByteArray data;
    unsigned mode = 0100644;
    bool utf8 = true;   // the name carries the UTF-8 flag
};

// Writes the entries deflated into a new archive at path; false on failure.
inline bool write(const QString& path, const QList<Entry>& entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    for (const Entry& e : entries) {
        zip_fileinfo info = {};
        info.external_fa = uLong(e.mode) << 16;
        if (zipOpenNewFileInZip4_64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20,
                                    e.utf8 ? 0x800 : 0, 0)
            != ZIP_OK) {
            zipClose(zf, nullptr);
            return false;
        }
        if (!e.data.isEmpty())
            zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size()));
        zipCloseFileInZip(zf);
    }
    return zipClose(zf, nullptr) == ZIP_OK;
}

} // namespace KpTestZip

#endif // KPTESTZIPWRITER_H
