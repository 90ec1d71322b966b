#include "KpWholeFile.h"

#include <QtCore/QSaveFile>

namespace KpPLUGIN {

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (a disc that took only part of the bytes) is seen here:
    // the buffered flush at commit() takes a short write for success and puts a cut or empty
    // file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        // Cancelled: commit() only removes the temporary file and keeps the old one.
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace KpPLUGIN
