#ifndef KPWHOLEFILE_H
#define KPWHOLEFILE_H

#include <QtCore/QByteArray>
#include <QtCore/QSaveFile>
#include <QtCore/QString>

class QImage;
class QSettings;

namespace KpPLUGIN {

// Writes the bytes as the whole new content of the file at path. They go to a temporary file
// beside it that replaces the old file only when every byte was written: on any failure (a full
// disc among them) the old file stays whole and no temporary file is left. False on failure,
// with the reason in error when given. Shared by the main library and the editor plug-in.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes the picture in the format (as QImage::save names it; empty: by the path's suffix)
// as the whole new content of the file at path, as writeWholeFile does: a picture the disc
// did not take whole is a failure and leaves the old file as it was. Quality as QImage::save.
bool writeWholeImage(const QString& path, const QImage& picture, const char* format = nullptr,
                     int quality = -1, QString* error = nullptr);

// A file written in pieces as a whole: the pieces go to a temporary file beside it, which
// replaces the old file only at commit() and only when every piece was written. A failed open
// or a short write (a full disc) makes the whole a failure: commit() then answers false, and
// the old file stays whole; so it does when the writer ends without commit(). The temporary
// file is written unbuffered, so a short write is seen at its piece: a buffered one would
// surface only in the flush at commit(), which takes it for success.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString& path);
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Opens the temporary file; false (and the writer failed) when it cannot be made.
    bool open();
    // Writes a piece; false (and the writer failed) unless every byte of it was written.
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // The open file for writers that take a device; write counts there are the real ones.
    // What is written there counts for commit() only through the caller's own checks: a caller
    // that sees a short count calls cancel().
    QIODevice& device() { return myFile; }
    // Drops what was written: the old file stays.
    void cancel();
    bool failed() const { return myFailed; }
    // Puts the written file in place of the old one; false when anything failed before or the
    // file cannot be put in place.
    bool commit();
    // Why the writer failed (the system's text), empty while it did not.
    QString errorString() const { return myError; }
    // Whether it failed for lack of room on the disc (full, the user's share used up, or files
    // may not grow that large), not for a folder that cannot be written.
    bool noRoom() const { return myNoRoom; }

private:
    void fail(int systemError);

    QSaveFile myFile;
    bool myFailed = false;
    bool myNoRoom = false;
    QString myError;
};

// Copies the file at from to to as a whole, as WholeFileWriter writes: the old target stays
// unless every byte was copied. noRoom, when given, tells whether a failure was the disc's lack
// of room and not a source that could not be read or a folder that cannot be written.
bool copyWholeFile(const QString& from, const QString& to, bool* noRoom = nullptr);

// Writes the settings to their file (QSettings::sync) so that a disc that takes only part
// of the file never leaves a cut one: QSettings writes its file buffered and takes a short
// write for success. The old file is kept under a second name while the new one is written
// and put back when the new one does not read back as the settings held (a file that was
// not there is removed again). False when the settings could not be written. The program and
// the editor plug-in share one settings file, so both write it through here.
bool syncSettingsWhole(QSettings& settings);

} // namespace KpPLUGIN

#endif // KPWHOLEFILE_H
