#include "KpWholeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

namespace KpPLUGIN {

WholeFileWriter::WholeFileWriter(const QString& path) : myFile(path) {}

bool WholeFileWriter::open()
{
    // Unbuffered, so that a short write (a disc that took only part of the bytes) is seen at
    // its piece: the buffered flush at commit() takes a short write for success and puts a cut
    // or empty file in place of the old one.
    if (!myFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail();
        return false;
    }
    return true;
}

bool WholeFileWriter::write(const char* data, qint64 size)
{
    if (myFailed || !myFile.isOpen())
        return false;
    if (size > 0 && myFile.write(data, size) != size) {
        fail();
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
    if (!myFile.commit()) {
        fail();
        return false;
    }
    return true;
}

void WholeFileWriter::fail()
{
    if (myError.isEmpty())
        myError = myFile.errorString();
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

} // namespace KpPLUGIN
