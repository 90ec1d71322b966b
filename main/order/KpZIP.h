#ifndef KPZIP_H
#define KPZIP_H

#include <QtCore/QString>

#include <functional>

// Unpacks ZIP archives (downloaded plug-ins and themes, the older form of saved products).
//
// Every entry name is checked before anything is written: no absolute path, no drive, no
// "..", no empty part, no backslash, no two entries of one name.  Names without the UTF-8
// flag are read as UTF-8 when they are valid UTF-8, else in code page 437.  ZIP64 archives and
// entries with data descriptors are read; links are skipped.  Before anything is written, the
// sizes the archive declares are bounded: the total by the user's limit (default 2 GiB) and
// the free space of the target; an entry past 1 MiB by 200 times its packed size, except one
// entry of up to 256 MiB; the total without that entry by 200 times the archive's size (at
// least 16 MiB).  No entry may unpack to more than it declares.  The archive is unpacked into
// a fresh hidden folder inside the target first and moved into place only when every entry
// was read; an archive that is refused or damaged leaves the target as it was.
class KpZIP
{
public:
    // Unpacks the archive (or, when it cannot be opened, the name with ".zip" appended) into
    // the folder, replacing existing files.  False when the archive cannot be opened or is
    // refused.  With showProgress a busy dialog "Unpacking ..." is shown meanwhile.
    static bool unzip(const QString& zipFile, const QString& targetFolder,
                      bool showProgress = true);

    // Bounds of one unpacking run: the sum of the unpacked sizes (negative: the user's
    // setting) and the number of entries.
    static void setLimits(qint64 maximumBytes, int maximumEntries);
    static qint64 maximumBytes();
    static int maximumEntries();
    // True when that many bytes may be unpacked into the folder: within the limit and the
    // free space of its file system (less a small reserve).
    static bool hasRoomFor(const QString& folder, qint64 bytes);
    // Why the last unzip refused the archive for its size, for the user (bilingual): the
    // bound it went past, with its value.  Empty when the last unzip succeeded or failed for
    // another reason (an archive that cannot be opened, a damaged or hostile one).
    static QString lastSizeRefusal();
    // Test seam: the free space of a folder's file system (null: asked of the system).
    static void setFreeSpaceQuery(std::function<qint64(const QString&)> query);
};

#endif // KPZIP_H
