#ifndef KPWHOLEFILE_H
#define KPWHOLEFILE_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace KpPLUGIN {

// Writes the bytes as the whole new content of the file at path. They go to a temporary file
// beside it that replaces the old file only when every byte was written: on any failure (a full
// disc among them) the old file stays whole and no temporary file is left. False on failure,
// with the reason in error when given. Shared by the main library and the editor plug-in.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Copies the file at from to to in the same way: the old target stays unless every byte was
// copied. noRoom, when given, tells whether a failure was the disc's lack of room (full, the
// user's share used up, or files may not grow that large) and not a source that could not be
// read or a folder that cannot be written.
bool copyWholeFile(const QString& from, const QString& to, bool* noRoom = nullptr);

} // namespace KpPLUGIN

#endif // KPWHOLEFILE_H
