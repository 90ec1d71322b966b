/*
 * Unpacks an archive in two stages: unpackInto checks the declared sizes and writes the entries
 * into a temporary folder inside the target, then moveInto renames the result into place. unzip
 * drives both and skips the second stage when the first fails. The limits, the free-space query
 * and the text of the last size refusal are variables of this file, shared by all calls, so
 * setLimits and setFreeSpaceQuery must run before the unzip they are meant for. Technical reasons
 * go to the log through warn; only refusals for size also leave a text for the user.
 */
#include "KpZIP.h"

#include "KpConfig.h"
#include "KpMessageText.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"
#include "KpWholeFile.h"
#include "KpZipArchive.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Zero is a real limit, not a request for the user setting.
qint64 byteLimit = -1;   // negative: the user setting
int entryLimit = KpPLUGIN::KpZipArchive::defaultMaximumEntries;
const qint64 defaultByteLimit = Q_INT64_C(2) * 1024 * 1024 * 1024;
const qint64 mebibyte = 1024 * 1024;
// An entry past 1 MiB may unpack to at most 200 times its packed size; one entry of an archive
// may pack better (a white background, an archive in the archive) when it stays below 256 MiB.
const qint64 ratioFreeBytes = mebibyte;
const qint64 maximumRatio = 200;
const qint64 largestDenseEntry = 256 * mebibyte;
// The archive as a whole (without that one entry) unpacks to at most 200 times its own size,
// or 16 MiB when that is more.
const qint64 archiveRatioFreeBytes = 16 * mebibyte;
// Unpacking stops this far before the target's file system is full.
const qint64 spaceReserve = mebibyte;
// When set, it replaces the system's answer in freeSpace, and so affects both unzip and
// hasRoomFor.
std::function<qint64(const QString&)> freeSpaceQuery;
// Cleared at the start of each unzip and set only by the three refuseBeyond functions.
QString sizeRefusal;   // of the last run

QString tr2(const char* english, const char* german)
{
    return KpTR::TRANSLATE(QCoreApplication::translate("KpZIP", english),
                           QCoreApplication::translate("KpZIP", german));
}

// A size as the user reads it: whole mebibytes from 1 MB on, bytes below.
QString sizeText(qint64 bytes)
{
    // The division cuts off the fraction: 1572864 bytes read as 1 MB, while 1048575 bytes are
    // still shown in bytes. A negative size is shown as 0 bytes.
    if (bytes >= mebibyte)
        return tr2("%1 MB", "@%1 MB").arg(bytes / mebibyte);
    return tr2("%1 bytes", "@%1 Bytes").arg(qMax<qint64>(bytes, 0));
}

void refuseBeyondLimit(const QString& archiveName, qint64 limit)
{
    // The two-argument form of arg fills both places in one pass, so a file name that itself
    // contains %2 is left as it is.
    sizeRefusal = tr2("The archive %1 is too large: it unpacks to more than %2, the limit for "
                      "unpacking an archive. Nothing was unpacked.",
                      "@Das Archiv %1 ist zu groß: Ausgepackt ist es größer als %2, die Grenze "
                      "für das Auspacken eines Archivs. Es wurde nichts ausgepackt.")
                      .arg(QFileInfo(archiveName).fileName(), sizeText(limit));
}

// Serves both ratio checks, so the user reads about the archive even when a single entry went past
// the ratio; the log names the entry.
void refuseBeyondRatio(const QString& archiveName)
{
    sizeRefusal = KpPLUGIN::KpMessageText::fill(
        tr2("The archive %1 is too large: it unpacks to more than %2 times its own "
            "size, the limit for unpacking an archive. Nothing was unpacked.",
            "@Das Archiv %1 ist zu groß: Ausgepackt ist es mehr als %2-mal so groß "
            "wie das Archiv, die Grenze für das Auspacken eines Archivs. Es wurde "
            "nichts ausgepackt."),
        QFileInfo(archiveName).fileName(), maximumRatio).text();
}

// Shows the free space as measured, without taking off the reserve. With 10 MiB free, an archive
// of 9.5 MiB is refused because only 9 MiB may be used, and the text still says 10 MB free.
void refuseBeyondFreeSpace(const QString& archiveName, qint64 available)
{
    sizeRefusal = tr2("The archive %1 is too large: it does not fit into the free space of the "
                      "disk (%2 free). Nothing was unpacked.",
                      "@Das Archiv %1 ist zu groß: Es passt nicht in den freien Platz der "
                      "Festplatte (%2 frei). Es wurde nichts ausgepackt.")
                      .arg(QFileInfo(archiveName).fileName(), sizeText(available));
}

qint64 freeSpace(const QString& folder)
{
    if (freeSpaceQuery)
        return freeSpaceQuery(folder);
    const QStorageInfo storage(folder);
    // -1 stands for unknown; callers then leave out the free-space bound instead of refusing.
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

void warn(const QString& text)
{
    qWarning().noquote() << QStringLiteral("KpZIP::unzip --- WARNING: ") + text;
}

// Reads every entry of the archive into the folder; false with a warning on the first entry
// that is refused or cannot be read.  Before anything is written the sizes the directory
// declares are checked: the total within the user's limit and the free space of the target
// (known: at least 0), the packing ratio of each entry and of the archive as a whole.  While
// writing, no entry may unpack to more than it declares.
bool unpackInto(KpPLUGIN::KpZipArchive& archive, const QString& root, const QString& archiveName, qint64 available)
{
    // Read once, so the declared sizes and the bytes counted while writing are held to the same
    // limit.
    const qint64 limit = KpZIP::maximumBytes();
    // Unknown free space becomes the largest number, so the comparisons with room cannot fail.
    // With less than the reserve free, room is negative and even an archive that declares 0 bytes
    // is refused.
    const qint64 room = available < 0 ? std::numeric_limits<qint64>::max() : available - spaceReserve;
    QList<KpPLUGIN::KpZipEntry> entries;
    bool tooMany = false;
    quint64 count = 0;
    if (!archive.readDirectory(entries, entryLimit, tooMany, count)) {
        if (tooMany)
            warn(QStringLiteral("%1 has too many entries (%2).").arg(archiveName).arg(count));
        else
            warn(QStringLiteral("%1 is damaged.").arg(archiveName));
        return false;
    }

    // The bounds, from the sizes the directory declares.
    quint64 total = 0;
    quint64 denseEntry = 0;   // the one entry that may pack better than 1:200
    for (const KpPLUGIN::KpZipEntry& entry : entries) {
        // Links are never written, so their sizes count towards no bound.
        if (entry.isLink())
            continue;
        // Checked for each entry before it is added, so that one huge declared size cannot distort
        // the sum.
        if (entry.uncompressedSize > quint64(limit)) {
            warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.").arg(archiveName).arg(limit));
            refuseBeyondLimit(archiveName, limit);
            return false;
        }
        total += entry.uncompressedSize;
        // Dividing the unpacked size avoids a product that could overflow. An entry of 2 MiB gives
        // 2097152 / 200 = 10485, so it counts as dense when it is packed into 10485 bytes or
        // fewer. The qmax with 1 treats a packed size of 0 as 1.
        if (entry.uncompressedSize > quint64(ratioFreeBytes)
            && entry.uncompressedSize / quint64(maximumRatio) >= qMax<quint64>(1, entry.compressedSize)) {
            // A second dense entry is refused whatever its size. denseEntry can serve as the flag
            // because a dense entry is larger than 1 MiB and so never 0.
            if (denseEntry || entry.uncompressedSize > quint64(largestDenseEntry)) {
                warn(QStringLiteral("entry '%1' of %2 unpacks to more than %3 times its packed "
                                    "size; archive refused.")
                         .arg(entry.name(), archiveName)
                         .arg(maximumRatio));
                refuseBeyondRatio(archiveName);
                return false;
            }
            denseEntry = entry.uncompressedSize;
        }
    }
    if (total > quint64(limit)) {
        warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.").arg(archiveName).arg(limit));
        refuseBeyondLimit(archiveName, limit);
        return false;
    }
    // The total has passed the limit check by now, so it fits the signed type it is converted to
    // here.
    if (qint64(total) > room) {
        warn(QStringLiteral("%1 does not fit into the free space of the target folder (%2 bytes); "
                            "archive refused.").arg(archiveName).arg(available));
        refuseBeyondFreeSpace(archiveName, available);
        return false;
    }
    // An archive of 50000 bytes would get 10000000 bytes by the ratio, so the floor of 16 MiB
    // applies; one of 1 MiB gets 200 MiB.
    const qint64 archiveAllowance = qMax(archiveRatioFreeBytes, maximumRatio * archive.size());
    // The subtraction cannot go below zero, because denseEntry is one of the sizes added to total.
    if (qint64(total - denseEntry) > archiveAllowance) {
        warn(QStringLiteral("%1 unpacks to more than %2 times its own size; archive refused.")
                 .arg(archiveName).arg(maximumRatio));
        refuseBeyondRatio(archiveName);
        return false;
    }

    QHash<QString, bool> seen;   // decoded names so far, and whether each is a folder
    qint64 written = 0;
    // Passed to extract for every entry, with one running sum across the whole archive: it bounds
    // the bytes reported while unpacking, where the checks above relied on declared sizes.
    // Returning false asks extract to stop. The reason is logged and kept for the user here, while
    // archiveName, limit and available are at hand.
    auto mayWrite = [&](qint64 bytes) {
        written += bytes;
        if (written > limit || written > room) {
            warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.").arg(archiveName).arg(limit));
            if (written > limit)
                refuseBeyondLimit(archiveName, limit);
            else
                refuseBeyondFreeSpace(archiveName, available);
            return false;
        }
        return true;
    };
    for (const KpPLUGIN::KpZipEntry& entry : entries) {
        QString name = entry.name();
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        // Without its slash a folder has the same key in seen as a file of that name, so the clash
        // between a/ and a is found.
        if (isFolder)
            name.chop(1);
        // cleanPath resolves any dot parts before the prefix is compared. The slash after root
        // matters: without it, /t/work2 would pass as lying inside /t/work. An empty name cleans
        // to root itself and is refused as well.
        const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!entry.hasSafeName() || !cleaned.startsWith(root + QLatin1Char('/'))) {
            warn(QStringLiteral("entry '%1' of %2 leads out of the target folder; archive "
                                "refused.").arg(name, archiveName));
            return false;
        }
        // Two entries must not end in one file (the second would replace the first).
        const auto earlier = seen.constFind(name);
        // Only a folder listed again as a folder may repeat. A file after a folder of the same
        // name, a folder after a file, and a second file are refused.
        if (earlier != seen.constEnd() && !(isFolder && earlier.value())) {
            warn(QStringLiteral("entry '%1' of %2 appears twice; archive refused.").arg(name, archiveName));
            return false;
        }
        // Links are recorded too, so a later entry with the name of a skipped link is refused.
        seen.insert(name, isFolder);
        // A file and a folder of one name: the archive's entries are named, not the working
        // folder they are unpacked into.
        auto folderBlocked = [&](const QString& folder) {
            // Returns false so that callers can log and leave in one statement. Typical case: the
            // file a was unpacked first and then a/b needs a folder a, so mkpath fails.
            warn(QStringLiteral("entry '%1' of %2 needs the folder '%3', which the archive holds as a "
                                "file; archive refused.").arg(name, archiveName, folder));
            return false;
        };
        if (entry.isLink()) {
            warn(QStringLiteral("link '%1' of %2 skipped.").arg(name, archiveName));
            continue;
        }
        if (isFolder) {
            if (!QDir(root).mkpath(name))
                return folderBlocked(name);
            continue;
        }
        const int slash = int(name.lastIndexOf(QLatin1Char('/')));
        // Archives need not list their folders, so the parents are made here: a/b/c.txt has its
        // last slash at 3 and needs a/b. A name without a slash gives -1 and goes straight into
        // root.
        if (slash > 0 && !QDir(root).mkpath(name.left(slash)))
            return folderBlocked(name.left(slash));
        // The reverse of folderBlocked: a/b came first and created the folder a, then a file a
        // follows. seen cannot find this, as it holds only names that were listed, not parents
        // made on the way.
        const QFileInfo existing(cleaned);
        if (existing.isDir() || existing.isSymLink()) {
            warn(QStringLiteral("entry '%1' of %2 is a file where the archive holds a folder of "
                                "that name; archive refused.").arg(name, archiveName));
            return false;
        }
        // Written whole or not at all: a file the disc did not take whole (a full disc) fails
        // the unpacking, not a cut file taken for unpacked.
        KpPLUGIN::WholeFileWriter out(cleaned);
        if (!out.open()) {
            warn(QStringLiteral("could not write %1.").arg(cleaned));
            return false;
        }
        // The value reported if extract fails without setting a reason of its own.
        KpPLUGIN::KpZipArchive::Failure failure = KpPLUGIN::KpZipArchive::Failure::Unreadable;
        const bool extracted = archive.extract(entry, out.device(), mayWrite, failure);
        // Commit only after a complete extraction; a commit that fails is reported as a write
        // error, although the entry itself was read.
        if (extracted && !out.commit())
            failure = KpPLUGIN::KpZipArchive::Failure::Write;
        if (!extracted || out.failed()) {
            out.cancel();
            switch (failure) {
            case KpPLUGIN::KpZipArchive::Failure::Unreadable:
                warn(QStringLiteral("entry '%1' of %2 cannot be read.").arg(name, archiveName));
                break;
            case KpPLUGIN::KpZipArchive::Failure::Damaged:
                warn(QStringLiteral("entry '%1' of %2 is damaged.").arg(name, archiveName));
                break;
            case KpPLUGIN::KpZipArchive::Failure::Checksum:
                warn(QStringLiteral("entry '%1' of %2 is damaged (checksum).").arg(name, archiveName));
                break;
            case KpPLUGIN::KpZipArchive::Failure::Write:
                warn(QStringLiteral("could not write %1.").arg(cleaned));
                break;
            // mayWrite has already logged the reason, so a second warning would only repeat it.
            case KpPLUGIN::KpZipArchive::Failure::Refused:
                break;
            }
            return false;
        }
    }
    return true;
}

// Moves the unpacked tree into the target, replacing files of the same name.
bool moveInto(const QString& from, const QString& to)
{
    const QDir source(from);
    // Hidden must be asked for, or dot files would be left behind and deleted with the working
    // folder.
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDir::NoSort);
    // A failure does not end the loop: the remaining entries are still moved, those already moved
    // stay, and the result is false.
    bool ok = true;
    for (const QFileInfo& entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        const QFileInfo existing(target);
        if (entry.isDir()) {
            if (existing.isSymLink() || (existing.exists() && !existing.isDir())) {
                warn(QStringLiteral("%1 exists and is not a folder.").arg(target));
                ok = false;
                continue;
            }
            // A folder the target does not have yet moves in one rename with everything in it.
            // Only folders present on both sides are merged entry by entry, which keeps the
            // target's other files.
            if (!existing.exists()) {
                if (!QDir().rename(entry.absoluteFilePath(), target)) {
                    warn(QStringLiteral("could not move %1.").arg(target));
                    ok = false;
                }
                continue;
            }
            // The call stands before ok, so that && does not skip the subfolder after an earlier
            // failure.
            ok = moveInto(entry.absoluteFilePath(), target) && ok;
        } else {
            if (existing.isDir() && !existing.isSymLink()) {
                warn(QStringLiteral("%1 exists and is a folder.").arg(target));
                ok = false;
                continue;
            }
            // QFile::rename does not overwrite, so the old file must go first. isSymLink is asked
            // as well because exists is false for a link whose target is gone.
            if (existing.exists() || existing.isSymLink())
                QFile::remove(target);
            if (!QFile::rename(entry.absoluteFilePath(), target)) {
                warn(QStringLiteral("could not move %1.").arg(target));
                ok = false;
            }
        }
    }
    return ok;
}

} // namespace

void KpZIP::setLimits(qint64 maximumBytes, int maximumEntries)
{
    byteLimit = maximumBytes;
    entryLimit = maximumEntries;
}

qint64 KpZIP::maximumBytes()
{
    if (byteLimit >= 0)
        return byteLimit;
    // Without a configuration object the fixed default applies, so unpacking does not depend on
    // one having been created.
    return KpConfig::hasInstance() ? KpConfig::instance()->maximumUnpackedBytes() : defaultByteLimit;
}

void KpZIP::setFreeSpaceQuery(std::function<qint64(const QString&)> query)
{
    freeSpaceQuery = std::move(query);
}

bool KpZIP::hasRoomFor(const QString& folder, qint64 bytes)
{
    // Uses the same bounds as unpackInto, including the reserve: with 10 MiB free, up to 9 MiB are
    // accepted. Unknown free space leaves only the limit.
    const qint64 available = freeSpace(folder);
    return bytes <= maximumBytes() && (available < 0 || bytes <= available - spaceReserve);
}

QString KpZIP::lastSizeRefusal()
{
    return sizeRefusal;
}

int KpZIP::maximumEntries()
{
    return entryLimit;
}

bool KpZIP::unzip(const QString& zipFile, const QString& targetFolder, bool showProgress)
{
    sizeRefusal.clear();
    std::unique_ptr<QProgressDialog> progress;
    if (showProgress) {
        const QString label = KpTR::TRANSLATE(QCoreApplication::translate("KpZIP", "Unpacking ..."),
                                              QCoreApplication::translate("KpZIP", "@Auspacken ..."));
        if (myFactory) {
            progress.reset(myFactory->createProgressDialog(QString(), 0, QApplication::activeWindow()));
        } else {
            // Minimum and maximum both 0 make a busy indicator without a percentage, and the null
            // button text leaves out the cancel button.
            progress.reset(new QProgressDialog(QString(), QString(), 0, 0,
                                               QApplication::activeWindow()));
            // Otherwise the dialog would wait for its default delay before it appears.
            progress->setMinimumDuration(0);
        }
        progress->setLabelText(label);
        // Lets the dialog paint now, since the unpacking below runs in this thread without
        // returning to the event loop.
        QCoreApplication::processEvents();
    }

    // Holds the name that was really opened, for use in later messages; the warning for a failed
    // opening gives the name the caller passed.
    QString archiveName = zipFile;
    auto archive = std::make_unique<KpPLUGIN::KpZipArchive>(zipFile);
    if (!archive->open()) {
        archiveName = zipFile + QStringLiteral(".zip");
        archive = std::make_unique<KpPLUGIN::KpZipArchive>(archiveName);
        if (!archive->open()) {
            warn(QStringLiteral("%1 cannot be opened.").arg(zipFile));
            return false;
        }
    }

    if (!QDir().mkpath(targetFolder)) {
        warn(QStringLiteral("the folder %1 cannot be created.").arg(targetFolder));
        return false;
    }
    const QString root = QDir::cleanPath(QDir(targetFolder).absolutePath());
    // Lies inside the target so that its files are on the file system whose free space is
    // measured, and moving them is normally a plain rename. The object deletes the folder with
    // whatever is left in it on every return from here on.
    QTemporaryDir work(root + QStringLiteral("/.unzip-XXXXXX"));
    if (!work.isValid()) {
        warn(QStringLiteral("no working folder in %1.").arg(root));
        return false;
    }
    const QString workRoot = QDir::cleanPath(work.path());
    bool ok = unpackInto(*archive, workRoot, archiveName, freeSpace(root));
    // Releases the archive before the move begins; entries must not be read after this point.
    archive.reset();
    QCoreApplication::processEvents();
    if (ok)
        ok = moveInto(workRoot, root);
    return ok;
}
