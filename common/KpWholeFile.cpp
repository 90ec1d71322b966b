#include "KpWholeFile.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cerrno>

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

namespace {

const qint64 kCopyBlock = 64 * 1024;

bool lacksRoom(int error)
{
    return error == ENOSPC || error == EFBIG
#ifdef EDQUOT
           || error == EDQUOT
#endif
        ;
}

} // namespace

bool copyWholeFile(const QString& from, const QString& to, bool* noRoom)
{
    if (noRoom)
        *noRoom = false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    // The error number of the failing call is read at once, before anything else may set it.
    auto noteRoom = [&target, noRoom](int error) {
        if (noRoom)
            *noRoom = lacksRoom(error) || target.error() == QFileDevice::ResourceError;
    };
    errno = 0;
    // Unbuffered, as in writeWholeFile: a short write is seen at the block that did not fit.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        noteRoom(errno);
        return false;
    }
    QByteArray block;
    while (!(block = source.read(kCopyBlock)).isEmpty()) {
        errno = 0;
        if (target.write(block) != block.size()) {
            noteRoom(errno);
            target.cancelWriting();
            target.commit();
            return false;
        }
    }
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        target.commit();
        return false;
    }
    errno = 0;
    if (!target.commit()) {
        noteRoom(errno);
        return false;
    }
    return true;
}

} // namespace KpPLUGIN
