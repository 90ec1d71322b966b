#ifndef KPZIP_H
#define KPZIP_H

#include <QtCore/QString>

// Unpacks ZIP archives (downloaded plug-ins and themes, the older form of saved products).
//
// Every entry name is checked before anything is written: no absolute path, no drive, no
// "..", no empty part, no backslash.  Links are skipped.  The archive is unpacked into a fresh
// hidden folder inside the target first and moved into place only when every entry was read;
// an archive that is refused or damaged leaves the target as it was.
class KpZIP
{
public:
    // Unpacks the archive (or, when it cannot be opened, the name with ".zip" appended) into
    // the folder, replacing existing files.  False when the archive cannot be opened or is
    // refused.  With showProgress a busy dialog "Unpacking ..." is shown meanwhile.
    static bool unzip(const QString& zipFile, const QString& targetFolder,
                      bool showProgress = true);

    // Bounds of one unpacking run: the sum of the unpacked sizes and the number of entries.
    static void setLimits(qint64 maximumBytes, int maximumEntries);
    static qint64 maximumBytes();
    static int maximumEntries();
};

#endif // KPZIP_H
