#include "KpWholeFile.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QDebug>
#include <QtGui/QImage>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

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

namespace {

// Whether two readings of an INI file hold the same values: a value read back may come as text
// where it was held as a number or a truth value, which is the same in the file.
bool sameSettings(const QSettings& held, const QSettings& read)
{
    const QStringList keys = held.allKeys();
    if (read.allKeys().size() != keys.size())
        return false;
    for (const QString& key : keys) {
        const QVariant a = held.value(key);
        const QVariant b = read.value(key);
        if (a != b && a.toString() != b.toString() && a.toStringList() != b.toStringList())
            return false;
    }
    return true;
}

} // namespace

bool syncSettingsWhole(QSettings& settings)
{
    const QString path = settings.fileName();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray kept = file + ".kept";
    // A name of its own for each reading: the process keeps what it read under a name, and a
    // second reading under the same name within the same instant could be that kept one.
    static quint64 readings = 0;
    const QByteArray check = file + ".check" + QByteArray::number(++readings);
    // A second name for the old bytes costs no room on the disc. Where the file system has no
    // second names, the file is written as QSettings writes it.
    const bool existed = QFileInfo::exists(path);
    ::unlink(kept.constData());
    const bool hadFile = existed && ::link(file.constData(), kept.constData()) == 0;
    settings.sync();
    bool whole = settings.status() == QSettings::NoError;
    // Read back through a name of its own: a QSettings on the same name would share the
    // process's cached reading instead of reading the file.
    ::unlink(check.constData());
    if (whole && ::link(file.constData(), check.constData()) == 0) {
        {
            const QSettings written(QFile::decodeName(check), QSettings::IniFormat);
            whole = written.status() == QSettings::NoError && sameSettings(settings, written);
        }
        ::unlink(check.constData());
    }
    if (whole) {
        if (hadFile)
            ::unlink(kept.constData());
        return true;
    }
    if (hadFile)
        std::rename(kept.constData(), file.constData());
    else if (!existed)
        ::unlink(file.constData());
    qWarning().noquote() << "syncSettingsWhole --- WARNING: the settings could not be written whole to"
                         << path << "- the file is kept as it was.";
    return false;
}

} // namespace KpPLUGIN
