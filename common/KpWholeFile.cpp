#include "KpWholeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <cerrno>

namespace KpPLUGIN {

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

WholeFileWriter::WholeFileWriter(const QString& path) : myFile(path) {}

bool WholeFileWriter::open()
{
    // Unbuffered, so that a short write (a disc that took only part of the bytes) is seen at
    // its piece: the buffered flush at commit() takes a short write for success and puts a cut
    // or empty file in place of the old one.
    errno = 0;
    if (!myFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(errno);
        return false;
    }
    return true;
}

bool WholeFileWriter::write(const char* data, qint64 size)
{
    if (myFailed || !myFile.isOpen())
        return false;
    errno = 0;
    if (size > 0 && myFile.write(data, size) != size) {
        fail(errno);
        return false;
    }
    return true;
}

void WholeFileWriter::cancel()
{
    myFailed = true;
    if (myFile.isOpen()) {
        // Cancelled: commit() only removes the temporary file and keeps the old one.
        myFile.cancelWriting();
        myFile.commit();
    }
}

bool WholeFileWriter::commit()
{
    if (myFailed || !myFile.isOpen()) {
        cancel();
        return false;
    }
    errno = 0;
    if (!myFile.commit()) {
        fail(errno);
        return false;
    }
    return true;
}

void WholeFileWriter::fail(int systemError)
{
    // The error number of the failing call is read by the caller at once, before anything
    // else may set it.
    if (!myFailed && myError.isEmpty()) {
        myError = myFile.errorString();
        myNoRoom = lacksRoom(systemError) || myFile.error() == QFileDevice::ResourceError;
    }
    cancel();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    WholeFileWriter file(path);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool writeWholeImage(const QString& path, const QImage& picture, const char* format, int quality,
                     QString* error)
{
    // The picture is encoded in memory first: QImage::save() writes buffered into the file
    // itself, so a full disc leaves a cut file that it reports as saved, in place of the old one.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QByteArray suffix = format ? QByteArray(format) : QFileInfo(path).suffix().toLatin1();
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly)
        || !picture.save(&buffer, suffix.isEmpty() ? nullptr : suffix.constData(), quality)) {
        if (error)
            *error = QStringLiteral("The picture cannot be written as %1.")
                         .arg(QString::fromLatin1(suffix));
        return false;
    }
    return writeWholeFile(path, bytes, error);
}

bool copyWholeFile(const QString& from, const QString& to, bool* noRoom)
{
    if (noRoom)
        *noRoom = false;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    WholeFileWriter target(to);
    bool ok = target.open();
    QByteArray block;
    while (ok && !(block = source.read(kCopyBlock)).isEmpty())
        ok = target.write(block);
    if (ok && source.error() != QFileDevice::NoError) {
        target.cancel();
        ok = false;
    }
    ok = ok && target.commit();
    if (!ok && noRoom)
        *noRoom = target.noRoom();
    return ok;
}

} // namespace KpPLUGIN
