#include "KpZIP.h"

#include "KpCPRContainer.h"
#include "KpConfig.h"
#include "KpOfflineClientFactory.h"
#include "KpTR.h"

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

#include <unzip.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

qint64 byteLimit = -1;   // negative: the user setting
int entryLimit = 100000;
const qint64 defaultByteLimit = Q_INT64_C(2) * 1024 * 1024 * 1024;
// An entry may unpack to at most 200 times its compressed size once it is past 1 MiB.
const qint64 ratioFreeBytes = 1024 * 1024;
const qint64 maximumRatio = 200;
// Unpacking stops this far before the target's file system is full.
const qint64 spaceReserve = 1024 * 1024;
std::function<qint64(const QString&)> freeSpaceQuery;

const unsigned long utf8NameFlag = 0x800;
const quint32 sizeInZip64Field = 0xffffffffu;

// The upper half of code page 437, the code page of entry names without the UTF-8 flag.
const char16_t codePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

QString decodeEntryName(const QByteArray& raw, unsigned long flag)
{
    if (flag & utf8NameFlag)
        return QString::fromUtf8(raw);
    QString name;
    name.reserve(raw.size());
    for (const char c : raw) {
        const uchar byte = uchar(c);
        name += byte < 0x80 ? QChar(byte) : QChar(codePage437[byte - 0x80]);
    }
    return name;
}

quint64 littleEndian(const QByteArray& bytes, int pos, int length)
{
    quint64 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(pos + i));
    return value;
}

// Sizes of 4 GiB and more, and sizes that an archiver moved there anyway, stand in the ZIP64
// extra field of the central directory; the 32-bit fields then hold 0xFFFFFFFF.
void takeZip64Sizes(unz_file_info64& info, const QByteArray& extra)
{
    int pos = 0;
    while (pos + 4 <= extra.size()) {
        const int id = int(littleEndian(extra, pos, 2));
        const int length = int(littleEndian(extra, pos + 2, 2));
        pos += 4;
        if (pos + length > extra.size())
            return;
        if (id == 0x0001) {
            int field = pos;
            if (info.uncompressed_size == sizeInZip64Field && field + 8 <= pos + length) {
                info.uncompressed_size = littleEndian(extra, field, 8);
                field += 8;
            }
            if (info.compressed_size == sizeInZip64Field && field + 8 <= pos + length)
                info.compressed_size = littleEndian(extra, field, 8);
            return;
        }
        pos += length;
    }
}

qint64 freeSpace(const QString& folder)
{
    if (freeSpaceQuery)
        return freeSpaceQuery(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

const unsigned long unixHost = 3;
const unsigned long typeMask = 0170000;
const unsigned long linkType = 0120000;

void warn(const QString& text)
{
    qWarning().noquote() << QStringLiteral("KpZIP::unzip --- WARNING: ") + text;
}

struct ZipCloser
{
    void operator()(void* file) const
    {
        if (file)
            unzClose(file);
    }
};

// Reads every entry of the archive into the folder; false with a warning on the first entry
// that is refused or cannot be read.  The unpacked total stays within the limit and within
// the free space of the target (known: at least 0).
bool unpackInto(unzFile archive, const QString& root, const QString& archiveName, qint64 available)
{
    const qint64 limit = KpZIP::maximumBytes();
    const qint64 room = available < 0 ? std::numeric_limits<qint64>::max() : available - spaceReserve;
    auto tooBig = [&](qint64 bytes) {
        if (bytes > limit) {
            warn(QStringLiteral("%1 unpacks to more than %2 bytes; archive refused.")
                     .arg(archiveName).arg(limit));
            return true;
        }
        if (bytes > room) {
            warn(QStringLiteral("%1 does not fit into the free space of the target folder (%2 bytes); "
                                "archive refused.").arg(archiveName).arg(available));
            return true;
        }
        return false;
    };
    QHash<QString, bool> seen;   // decoded names so far, and whether each is a folder
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        warn(QStringLiteral("%1 is damaged.").arg(archiveName));
        return false;
    }
    if (global.number_entry > quint64(entryLimit)) {
        warn(QStringLiteral("%1 has too many entries (%2).").arg(archiveName).arg(global.number_entry));
        return false;
    }
    qint64 total = 0;
    QByteArray buffer(65536, Qt::Uninitialized);
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        unz_file_info64 info;
        char nameBuffer[4096];
        QByteArray extra(65535, Qt::Uninitialized);
        if (unzGetCurrentFileInfo64(archive, &info, nameBuffer, sizeof(nameBuffer), extra.data(),
                                    uLong(extra.size()), nullptr, 0)
                != UNZ_OK
            || info.size_filename >= sizeof(nameBuffer)) {
            warn(QStringLiteral("%1 is damaged.").arg(archiveName));
            return false;
        }
        extra.truncate(int(qMin<uLong>(info.size_file_extra, uLong(extra.size()))));
        takeZip64Sizes(info, extra);
        const QByteArray rawName(nameBuffer, int(info.size_filename));
        QString name = decodeEntryName(rawName, info.flag);
        const bool isFolder = name.endsWith(QLatin1Char('/'));
        if (isFolder)
            name.chop(1);
        const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (rawName.contains('\0') || !KpCPRContainer::isSafeRelativePath(name)
            || !cleaned.startsWith(root + QLatin1Char('/'))) {
            warn(QStringLiteral("entry '%1' of %2 leads out of the target folder; archive "
                                "refused.").arg(name, archiveName));
            return false;
        }
        // Two entries must not end in one file (the second would replace the first).
        const auto earlier = seen.constFind(name);
        if (earlier != seen.constEnd() && !(isFolder && earlier.value())) {
            warn(QStringLiteral("entry '%1' of %2 appears twice; archive refused.").arg(name, archiveName));
            return false;
        }
        seen.insert(name, isFolder);
        // A file and a folder of one name: the archive's entries are named, not the working
        // folder they are unpacked into.
        auto folderBlocked = [&](const QString& folder) {
            warn(QStringLiteral("entry '%1' of %2 needs the folder '%3', which the archive holds as a "
                                "file; archive refused.").arg(name, archiveName, folder));
            return false;
        };
        const unsigned long host = (info.version >> 8) & 0xff;
        const bool isLink = host == unixHost && ((info.external_fa >> 16) & typeMask) == linkType;
        if (isLink) {
            warn(QStringLiteral("link '%1' of %2 skipped.").arg(name, archiveName));
        } else if (isFolder) {
            if (!QDir(root).mkpath(name))
                return folderBlocked(name);
        } else {
            if (qint64(info.uncompressed_size) < 0 || tooBig(total + qint64(info.uncompressed_size)))
                return false;
            const int slash = int(name.lastIndexOf(QLatin1Char('/')));
            if (slash > 0 && !QDir(root).mkpath(name.left(slash)))
                return folderBlocked(name.left(slash));
            const QFileInfo existing(cleaned);
            if (existing.isDir() || existing.isSymLink()) {
                warn(QStringLiteral("entry '%1' of %2 is a file where the archive holds a folder of "
                                    "that name; archive refused.").arg(name, archiveName));
                return false;
            }
            if (unzOpenCurrentFile(archive) != UNZ_OK) {
                warn(QStringLiteral("entry '%1' of %2 cannot be read.").arg(name, archiveName));
                return false;
            }
            QFile out(cleaned);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                unzCloseCurrentFile(archive);
                warn(QStringLiteral("could not write %1.").arg(cleaned));
                return false;
            }
            bool ok = true;
            qint64 written = 0;
            const qint64 compressed = qMax<qint64>(1, qint64(info.compressed_size));
            for (;;) {
                const int got = unzReadCurrentFile(archive, buffer.data(), unsigned(buffer.size()));
                if (got < 0) {
                    warn(QStringLiteral("entry '%1' of %2 is damaged.").arg(name, archiveName));
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;
                // The sizes in the archive may lie: the bytes really written count.
                total += got;
                written += got;
                if (tooBig(total)) {
                    ok = false;
                    break;
                }
                if (written > ratioFreeBytes && written > maximumRatio * compressed) {
                    warn(QStringLiteral("entry '%1' of %2 unpacks to more than %3 times its packed "
                                        "size; archive refused.").arg(name, archiveName).arg(maximumRatio));
                    ok = false;
                    break;
                }
                if (out.write(buffer.constData(), got) != got) {
                    warn(QStringLiteral("could not write %1.").arg(cleaned));
                    ok = false;
                    break;
                }
            }
            out.close();
            if (unzCloseCurrentFile(archive) != UNZ_OK && ok) {
                warn(QStringLiteral("entry '%1' of %2 is damaged (checksum).").arg(name, archiveName));
                ok = false;
            }
            if (!ok)
                return false;
        }
        status = unzGoToNextFile(archive);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        warn(QStringLiteral("%1 is damaged.").arg(archiveName));
        return false;
    }
    return true;
}

// Moves the unpacked tree into the target, replacing files of the same name.
bool moveInto(const QString& from, const QString& to)
{
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDir::NoSort);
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
            if (!existing.exists()) {
                if (!QDir().rename(entry.absoluteFilePath(), target)) {
                    warn(QStringLiteral("could not move %1.").arg(target));
                    ok = false;
                }
                continue;
            }
            ok = moveInto(entry.absoluteFilePath(), target) && ok;
        } else {
            if (existing.isDir() && !existing.isSymLink()) {
                warn(QStringLiteral("%1 exists and is a folder.").arg(target));
                ok = false;
                continue;
            }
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
    return KpConfig::hasInstance() ? KpConfig::instance()->maximumUnpackedBytes() : defaultByteLimit;
}

void KpZIP::setFreeSpaceQuery(std::function<qint64(const QString&)> query)
{
    freeSpaceQuery = std::move(query);
}

bool KpZIP::hasRoomFor(const QString& folder, qint64 bytes)
{
    const qint64 available = freeSpace(folder);
    return bytes <= maximumBytes() && (available < 0 || bytes <= available - spaceReserve);
}

int KpZIP::maximumEntries()
{
    return entryLimit;
}

bool KpZIP::unzip(const QString& zipFile, const QString& targetFolder, bool showProgress)
{
    std::unique_ptr<QProgressDialog> progress;
    if (showProgress) {
        const QString label = KpTR::TRANSLATE(QCoreApplication::translate("KpZIP", "Unpacking ..."),
                                              QCoreApplication::translate("KpZIP", "@Auspacken ..."));
        if (myFactory) {
            progress.reset(myFactory->createProgressDialog(QString(), 0, QApplication::activeWindow()));
        } else {
            progress.reset(new QProgressDialog(QString(), QString(), 0, 0,
                                               QApplication::activeWindow()));
            progress->setMinimumDuration(0);
        }
        progress->setLabelText(label);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<void, ZipCloser> archive(unzOpen64(zipFile.toUtf8().constData()));
    QString archiveName = zipFile;
    if (!archive) {
        archiveName = zipFile + QStringLiteral(".zip");
        archive.reset(unzOpen64(archiveName.toUtf8().constData()));
    }
    if (!archive) {
        warn(QStringLiteral("%1 cannot be opened.").arg(zipFile));
        return false;
    }

    if (!QDir().mkpath(targetFolder)) {
        warn(QStringLiteral("the folder %1 cannot be created.").arg(targetFolder));
        return false;
    }
    const QString root = QDir::cleanPath(QDir(targetFolder).absolutePath());
    QTemporaryDir work(root + QStringLiteral("/.unzip-XXXXXX"));
    if (!work.isValid()) {
        warn(QStringLiteral("no working folder in %1.").arg(root));
        return false;
    }
    const QString workRoot = QDir::cleanPath(work.path());
    bool ok = unpackInto(archive.get(), workRoot, archiveName, freeSpace(root));
    archive.reset();
    QCoreApplication::processEvents();
    if (ok)
        ok = moveInto(workRoot, root);
    return ok;
}
